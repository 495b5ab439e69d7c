/*
 * Lays out and draws a row of small command buttons with their popup menus and the undo history
 * list, and runs what the user picks. quick_access_buttons decides which commands appear, and both
 * the measuring functions and the drawing use its result with toolbar_width, so the reserved room
 * matches what is drawn. While the window is being built, a click only stores a request;
 * draw_quick_access_at dispatches the last one stored after the window is closed, and shows a
 * notice if it fails. Buttons and menu rows also append their rectangles to state.widgets as they
 * are submitted.
 */
#include "ui/chrome/quick_access.h"

#include "ui/chrome/chrome_text.h"
#include "ui/chrome/command_search.h"
#include "ui/dialogs/customize/customization_store.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/ribbon/ribbon.h"
#include "ui/theme/command_icons.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/icon_painter.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/tooltip.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <optional>

namespace calvera::ui {

namespace {

// Caps the undo history list, so a long session does not lay out an unlimited number of rows each
// frame. Older actions beyond the cap cannot be picked from the list.
constexpr std::size_t kMostLabels = 100;
constexpr float kButtonWidth = 26, kButtonHeight = 24, kArrowWidth = 12, kGap = 2, kEdge = 8;
constexpr float kMenuWidth = 230, kMenuRowHeight = 22, kCheckWidth = 22;
constexpr float kListWidth = 210, kListHeight = 360, kRowHeight = 20, kRowText = 6, kFontSize = 12;

ImVec2 im(Point2 p) { return ImVec2(p.x, p.y); }

// The commands the customise menu offers to put on the toolbar or take off it.
constexpr std::array<std::string_view, 10> kMenuCandidates = {
    "file.new",   "file.open", "file.save",       "file.print",    "edit.undo",
    "edit.redo",  "edit.repeat", "review.spelling", "view.readMode", "insert.table"};

// The bytes of the character starting `text`.
std::size_t utf8_char_length(std::string_view text)
{
    if (text.empty())
        return 0;
    const auto lead = static_cast<unsigned char>(text[0]);
    // The lead byte gives the length: 'A' (0x41) is 1 byte, an Arabic letter such as 0xD8 0xA7 is
    // 2. The min below keeps a character cut off at the end of the text from reaching past it.
    const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    return std::min(n, text.size());
}

// The toolbar's own window has no padding; its menus keep the toolkit's usual margins.
template <typename Begin>
bool begin_padded_popup(Begin begin)
{
    // ImGui takes a window's padding and border when the window begins, so the two values are
    // needed just around begin() and are popped whether or not the popup is open. As with ImGui's
    // own calls, the caller must call EndPopup when this returns true, and must not when it
    // returns false.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(8, 6));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1);
    const bool open = begin();
    ImGui::PopStyleVar(2);
    return open;
}

// The row's width for these buttons: each command, the list arrow after Undo, the menu button.
float toolbar_width(const std::vector<std::string>& ids)
{
    // Starts with the menu button, which has no gap after it; each command then adds its width and
    // one gap. New, Save, Undo and Redo give 26 + 4 × 28 + 14 = 152. The steps must match the
    // take() calls in draw_quick_access_at, or the last button would miss the window's edge.
    float total = kButtonWidth;
    for (const std::string& id : ids)
        total += kButtonWidth + kGap + (id == "edit.undo" ? kArrowWidth + kGap : 0);
    return total;
}

using Request = std::pair<std::string, json::Value>;

// Looks in the saved list, not in quick_access_buttons. A "file.new" that was merely added in
// front therefore counts as not on the toolbar, and its menu offers to add it.
bool on_toolbar(const AppState& state, std::string_view id)
{
    const std::vector<std::string> list = engine::qat_commands(saved_ribbon_customization(state));
    return std::find(list.begin(), list.end(), id) != list.end();
}

// Empty when the session has no command table or the table lacks the id; callers pass the empty
// text on without a special case.
std::string command_label(const AppState& state, std::string_view id)
{
    const engine::CommandSpec* spec =
        state.session.commands ? engine::command_spec_by_id(*state.session.commands, id) : nullptr;
    return spec ? std::string(tr(spec->label)) : std::string();
}

// What the pointer resting on a button shows: the command's name and its shortcut.
std::string button_tip(const AppState& state, std::string_view id)
{
    std::string tip;
    if (id == "file.new") {
        tip = tr("New blank document");
    } else if (id == "edit.undo") {
        const auto& stack = state.session.undo_stack;
        // The back of the stack is the newest action, the one a click would undo, so its label
        // goes into the tip. With nothing to undo the plain word is used, since the tip also shows
        // on a disabled button.
        if (stack.empty()) {
            tip = tr("Undo");
        } else {
            const std::string action(tr(stack.back()->label));
            const std::array<FillArgument, 1> args{FillArgument{"action", action}};
            tip = tr_fill(tr("Undo {action}"), args);
        }
    } else if (id == "edit.redo") {
        tip = tr("Redo");
    } else if (id == "file.save") {
        tip = tr("Save");
    } else {
        tip = command_label(state, id);
    }
    const engine::CommandSpec* spec =
        state.session.commands ? engine::command_spec_by_id(*state.session.commands, id) : nullptr;
    // New is left out because its button sends the blank template as a parameter and has its own
    // tip text. A command without a shortcut gets no empty parentheses.
    if (spec && id != "file.new") {
        if (const std::string keys = command_shortcut_text(spec->shortcut); !keys.empty())
            tip += " (" + keys + ")";
    }
    return tip;
}

// The drawing of a button: the command's ribbon icon, or the toolbar's own for the file commands
// the ribbon does not show.
std::string_view button_icon(std::string_view id)
{
    // An empty result tells the drawing code to fall back to the first letter of the command's
    // name. Undo and Redo never get here from the toolbar, because their arrows are painted first.
    if (id == "file.save")
        return "save";
    if (id == "file.new")
        return "blankPage";
    const std::string_view name = command_icon_name(id);
    return icon_is_drawn(name) ? name : std::string_view();
}

// Undo and Redo depend directly on their stacks, and Save can be clicked at any time; the other
// commands follow the general rule of is_command_enabled.
bool button_enabled(const AppState& state, std::string_view id)
{
    if (id == "edit.undo")
        return !state.session.undo_stack.empty();
    if (id == "edit.redo")
        return !state.session.redo_stack.empty();
    if (id == "file.save")
        return true;
    return is_command_enabled(state, id);
}

// A menu row recorded under `id` for the pointer's tests.
void record_item(AppState& state, const std::string& id, bool enabled)
{
    // Reads the rectangle of the item ImGui submitted last, so the call must directly follow that
    // item, before anything else is submitted.
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    state.widgets.push_back({id, Rect{{a.x, a.y}, {b.x, b.y}}, enabled, false});
}

// The customise menu under the "more" button: a check for every candidate on the toolbar; a click
// puts it there or takes it off and leaves the menu open, so several can be switched in a row.
std::optional<Request> customise_menu(AppState& state, bool rtl, ImU32 text, ImU32 check_colour)
{
    // Must run inside an open popup. It returns what was clicked in this frame and dispatches
    // nothing itself, so the caller can finish its windows first.
    std::optional<Request> request;
    const std::string heading(tr("Customize Quick Access Toolbar"));
    note_drawn_text(heading);
    ImGui::TextUnformatted(widget_label(heading, rtl).c_str());
    ImGui::Separator();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    for (const std::string_view id : quick_access_menu_candidates(state)) {
        // Read from the saved customisation again in each frame, so a switched row shows its new
        // state once the change has been saved. The same flag picks qatRemove or qatAdd for the
        // click.
        const bool on = on_toolbar(state, id);
        const std::string widget_id = "qat_menu_row:" + std::string(id);
        // Taken before the Selectable moves the cursor; the check and the label are painted over
        // the row from this corner.
        const ImVec2 at = ImGui::GetCursorScreenPos();
        // The "##" prefix gives the row an id without visible text, because the label is drawn by
        // hand below to control its side and its check column.
        if (ImGui::Selectable(("##" + widget_id).c_str(), on, ImGuiSelectableFlags_DontClosePopups,
                              ImVec2(kMenuWidth, kMenuRowHeight)))
            request = Request{"tools.customizeRibbon", json::Value::object({{on ? "qatRemove" : "qatAdd", std::string(id)}})};
        record_item(state, widget_id, true);
        const std::string label = command_label(state, id);
        note_drawn_text(label);
        const ChromeTextSize extent = chrome_text_size(kFontSize, label, rtl);
        const float mid = at.y + kMenuRowHeight / 2;
        // The check column is kept when the check is not drawn, so every label starts in one place.
        const float check_x = rtl ? at.x + kMenuWidth - kCheckWidth / 2 - 4 : at.x + kCheckWidth / 2 - 4;
        if (on) {
            // Two strokes form the check: 3 points down to the corner, then 6 points across and
            // up. In a left-to-right row it spans 7 to 16 points from the edge, inside the
            // 22-point column.
            dl->AddLine(ImVec2(check_x, mid), ImVec2(check_x + 3, mid + 3.5f), check_colour, 1.6f);
            dl->AddLine(ImVec2(check_x + 3, mid + 3.5f), ImVec2(check_x + 9, mid - 4), check_colour, 1.6f);
        }
        const float x = rtl ? at.x + kMenuWidth - kCheckWidth - extent.width : at.x + kCheckWidth;
        chrome_text(dl, kFontSize, ImVec2(x, mid - extent.height / 2), text, label, rtl);
    }
    ImGui::Separator();
    const std::string more(tr("More Commands…"));
    note_drawn_text(more);
    if (ImGui::Selectable(widget_label(more, rtl).c_str(), false, 0, ImVec2(kMenuWidth, kMenuRowHeight)))
        request = Request{"ui.dialog", json::Value::object({{"name", "customizeQuickAccess"}})};
    record_item(state, "qat_menu_more", true);
    return request;
}

// A curved arrow, turning back (undo) or forward (redo), drawn facing the way it acts.
void paint_turn_arrow(ImDrawList* dl, const Rect& r, bool back, ImU32 colour)
{
    const float cx = (r.min.x + r.max.x) / 2, cy = (r.min.y + r.max.y) / 2;
    const float s = back ? -1.0f : 1.0f;
    dl->PathArcTo(ImVec2(cx, cy + 1), 5.5f, back ? 3.4f : -0.25f, back ? 6.6f : 2.9f, 12);
    dl->PathStroke(colour, 0, 1.5f);
    const ImVec2 tip(cx + s * 5.5f, cy + 1);
    dl->AddTriangleFilled(ImVec2(tip.x - 3.5f, tip.y - 1), ImVec2(tip.x + 3.5f, tip.y - 1), ImVec2(tip.x, tip.y + 3.5f),
                          colour);
}

}

// Newest first, so the row at index i stands for undoing i + 1 actions. draw_quick_access_at
// relies on this order when it highlights rows and sends the count.
std::vector<std::string> undo_history_labels(const engine::Session& session)
{
    std::vector<std::string> labels;
    const auto& stack = session.undo_stack;
    for (std::size_t i = stack.size(); i-- > 0 && labels.size() < kMostLabels;)
        labels.push_back(stack[i]->label);
    return labels;
}

// Takes a number of actions, not a row index: 0 means no row is under the pointer, and the first
// row passes 1. One action has a text of its own because of the singular.
std::string undo_history_footer(std::size_t hovered)
{
    if (hovered == 0)
        return std::string(tr("Cancel"));
    if (hovered == 1)
        return std::string(tr("Undo 1 Action"));
    const std::string n = std::to_string(hovered);
    const std::array<FillArgument, 1> args{FillArgument{"n", n}};
    return tr_fill(tr("Undo {n} Actions"), args);
}

std::vector<std::string> quick_access_buttons(const AppState& state)
{
    std::vector<std::string> ids = engine::qat_commands(saved_ribbon_customization(state));
    std::erase_if(ids, [](const std::string& id) { return command_is_hidden(id); });
    // Runs after hidden commands are dropped, so New is present whatever the saved list holds. If
    // the list already has a visible New, it keeps its place there and no second one is added.
    if (std::find(ids.begin(), ids.end(), "file.new") == ids.end())
        ids.insert(ids.begin(), "file.new");
    return ids;
}

// The toolbar's width plus the 8-point margin that draw_quick_access leaves at the window's edge.
float quick_access_extent(const AppState& state) { return kEdge + toolbar_width(quick_access_buttons(state)); }

float quick_access_width(const AppState& state) { return toolbar_width(quick_access_buttons(state)); }

// Leaves out hidden commands and those the session's table lacks, so each row has a label to show;
// without a table the list is empty. The views refer to constant text and stay valid after the
// call.
std::vector<std::string_view> quick_access_menu_candidates(const AppState& state)
{
    std::vector<std::string_view> out;
    for (const std::string_view id : kMenuCandidates) {
        if (!command_is_hidden(id) && state.session.commands && engine::command_spec_by_id(*state.session.commands, id))
            out.push_back(id);
    }
    return out;
}

// Fills a popup the caller has already opened and returns the click, if there was one. An id that
// is neither on the toolbar, nor in the table, nor prefixed "ui." gets no add or remove row and no
// separator, just the two customise entries.
std::optional<std::pair<std::string, json::Value>> quick_access_item_menu(AppState& state, std::string_view id)
{
    const bool rtl = interface_is_rtl(state);
    std::optional<Request> request;
    const bool in_table = state.session.commands && engine::command_spec_by_id(*state.session.commands, id);
    bool shown = false;
    if (on_toolbar(state, id)) {
        const std::string text(tr("Remove from Quick Access Toolbar"));
        note_drawn_text(text);
        if (ImGui::MenuItem(widget_label(text, rtl).c_str()))
            request = Request{"tools.customizeRibbon", json::Value::object({{"qatRemove", std::string(id)}})};
        record_item(state, "qat_item_remove:" + std::string(id), true);
        shown = true;
    } else if (in_table || id.starts_with("ui.")) {
        // An interface command the table does not list cannot be kept on the toolbar yet: the entry
        // is offered and closes the menu without a request.
        const std::string text(tr("Add to Quick Access Toolbar"));
        note_drawn_text(text);
        if (ImGui::MenuItem(widget_label(text, rtl).c_str()) && in_table)
            request = Request{"tools.customizeRibbon", json::Value::object({{"qatAdd", std::string(id)}})};
        record_item(state, "qat_item_add:" + std::string(id), true);
        shown = true;
    }
    if (shown)
        ImGui::Separator();
    const std::string ribbon(tr("Customize the Ribbon…")), toolbar(tr("Customize Quick Access Toolbar…"));
    note_drawn_text(ribbon);
    note_drawn_text(toolbar);
    if (ImGui::MenuItem(widget_label(ribbon, rtl).c_str()))
        request = Request{"ui.dialog", json::Value::object({{"name", "customizeRibbon"}})};
    if (ImGui::MenuItem(widget_label(toolbar, rtl).c_str()))
        request = Request{"ui.dialog", json::Value::object({{"name", "customizeQuickAccess"}})};
    return request;
}

// Call it directly after the item it belongs to, because BeginPopupContextItem reacts to a
// right-click on the last submitted item. Unlike the toolbar's own loop, it dispatches the request
// itself, after the popup has ended.
void quick_access_context_menu(AppState& state, std::string_view id)
{
    std::optional<Request> request;
    const std::string menu_id = "qat_item_menu:" + std::string(id);
    if (begin_padded_popup([&] { return ImGui::BeginPopupContextItem(menu_id.c_str()); })) {
        request = quick_access_item_menu(state, id);
        ImGui::EndPopup();
    }
    if (request) {
        if (auto reply = dispatch_command(state, request->first, request->second); !reply)
            show_notice(state, reply.error());
    }
}

void draw_quick_access(AppState& state, float width, float row_height)
{
    const float total = quick_access_width(state);
    // In Arabic the row starts 8 points from the left edge; otherwise it ends 8 points before the
    // right one. With a width of 1000 and a total of 152 the left edge is 1000 - 8 - 152 = 840.
    draw_quick_access_at(state, state.interface_language == "ar" ? kEdge : width - kEdge - total, 0, row_height);
}

void draw_quick_access_at(AppState& state, float left, float row_top, float row_height)
{
    const bool rtl = state.interface_language == "ar";
    const bool dark = interface_is_dark(state);
    const ImU32 icon = dark ? IM_COL32(214, 215, 218, 255) : IM_COL32(60, 59, 58, 255);
    const ImU32 accent = dark ? IM_COL32(110, 160, 235, 255) : IM_COL32(43, 87, 154, 255);
    const ImU32 disabled = dark ? IM_COL32(100, 102, 106, 255) : IM_COL32(180, 178, 176, 255);
    const ImU32 hover = dark ? IM_COL32(60, 63, 68, 255) : IM_COL32(225, 223, 221, 255);
    const ImU32 highlight = dark ? IM_COL32(50, 80, 130, 255) : IM_COL32(204, 222, 245, 255);
    const ImU32 text = dark ? IM_COL32(225, 226, 228, 255) : IM_COL32(50, 49, 48, 255);
    const engine::Session& session = state.session;
    const bool can_undo = !session.undo_stack.empty();
    const std::vector<std::string> ids = quick_access_buttons(state);

    // The buttons read in the interface's direction: each command, the list arrow after Undo, then
    // the customise button.
    const float total = toolbar_width(ids);
    const float begin = left;
    const float top = row_top + (row_height - kButtonHeight) / 2;
    float cursor = rtl ? begin + total : begin;
    // Hands out the next rectangle and moves the cursor past it and one gap, leftwards in a
    // right-to-left interface. With New, Save, Undo and Redo the left-to-right offsets are 0, 28,
    // 56, the arrow at 84, Redo at 98 and the menu button at 126, which ends at 152, the full
    // width. Calls must follow the reading order.
    auto take = [&](float w) {
        const Rect r = rtl ? Rect{{cursor - w, top}, {cursor, top + kButtonHeight}} : Rect{{cursor, top}, {cursor + w, top + kButtonHeight}};
        cursor += rtl ? -(w + kGap) : w + kGap;
        return r;
    };

    ImGui::SetNextWindowPos(ImVec2(begin, top));
    ImGui::SetNextWindowSize(ImVec2(total, kButtonHeight));
    // Stays in force until after End(), so windows begun in between would inherit the zero
    // padding; the popups set their own values for that reason.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                   ImGuiWindowFlags_NoBackground;
    std::optional<Request> command;
    if (ImGui::Begin("norvel_quick_access", nullptr, flags)) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        // InvisibleButton reports clicks whatever the command's state, so the enabled flag is
        // applied to the result here. A disabled button still shows its tip, but no hover fill.
        auto button = [&](const std::string& id, const Rect& r, bool enabled, const std::string& tip) {
            ImGui::SetCursorScreenPos(im(r.min));
            const bool clicked = ImGui::InvisibleButton(id.c_str(), ImVec2(r.width(), r.height()));
            const bool hovered = ImGui::IsItemHovered();
            if (hovered && enabled)
                dl->AddRectFilled(im(r.min), im(r.max), hover, 4);
            if (hovered && !tip.empty())
                show_tooltip(tip, rtl);
            state.widgets.push_back({id, r, enabled, false});
            return clicked && enabled;
        };
        // Set when Undo is among the buttons. Without it there is no arrow to place the history
        // list under, and the list is skipped.
        std::optional<Rect> arrow;
        for (const std::string& id : ids) {
            const bool enabled = button_enabled(state, id);
            const Rect r = take(kButtonWidth);
            if (button("qat:" + id, r, enabled, button_tip(state, id)))
                command = Request{id, id == "file.new" ? json::Value::object({{"template", "blank"}}) : json::Value::object()};
            // Every button but the one added in front offers its own menu on a right-click.
            const std::string menu_id = "qat_item_menu:" + id;
            // Must come after button(), whose item the right-click is tested against. A request
            // from this menu replaces one stored earlier in the frame.
            if (begin_padded_popup([&] { return ImGui::BeginPopupContextItem(menu_id.c_str()); })) {
                if (auto asked = quick_access_item_menu(state, id))
                    command = std::move(asked);
                ImGui::EndPopup();
            }
            if (id == "edit.undo" || id == "edit.redo") {
                // Undo points back in a left-to-right interface; in a right-to-left one the
                // comparison swaps the two directions, so Undo takes the shape Redo has otherwise.
                paint_turn_arrow(dl, r, (id == "edit.undo") != rtl, enabled ? icon : disabled);
            } else if (const std::string_view name = button_icon(id); !name.empty()) {
                paint_icon(dl, Rect{{r.min.x + 5, r.min.y + 4}, {r.max.x - 5, r.max.y - 4}}, name,
                           enabled ? icon : disabled, enabled ? accent : disabled);
            } else {
                // A command without a drawing shows the first letter of its name.
                const std::string label = command_label(state, id);
                // Cuts after a whole UTF-8 character, since a single byte of an Arabic label would
                // not be valid text. An empty label gives an empty string, not an error.
                const std::string letter = label.substr(0, utf8_char_length(label));
                const ChromeTextSize extent = chrome_text_size(kFontSize + 1, letter, rtl);
                chrome_text(dl, kFontSize + 1,
                            ImVec2((r.min.x + r.max.x - extent.width) / 2, (r.min.y + r.max.y - extent.height) / 2),
                            enabled ? icon : disabled, letter, rtl);
            }
            if (id != "edit.undo")
                continue;
            arrow = take(kArrowWidth);
            if (button("qat_undo_list", *arrow, can_undo, std::string(tr("Undo History"))))
                ImGui::OpenPopup("qat_undo_history");
            paint_icon(dl, Rect{{arrow->min.x + 1.5f, arrow->min.y + 7.5f}, {arrow->max.x - 1.5f, arrow->max.y - 7.5f}},
                       "dropdown", can_undo ? icon : disabled, can_undo ? icon : disabled);
        }
        const Rect more = take(kButtonWidth);
        if (button("qat_menu_button", more, true, std::string(tr("Customize Quick Access Toolbar"))))
            ImGui::OpenPopup("qat_customise");
        paint_icon(dl, Rect{{more.min.x + 5, more.min.y + 4}, {more.max.x - 5, more.max.y - 4}}, "more", icon, accent);

        // The menu drops down under its button, its start edge on the button's.
        ImGui::SetNextWindowPos(ImVec2(rtl ? more.min.x : more.max.x - kMenuWidth - 16, more.max.y + 2));
        if (begin_padded_popup([] { return ImGui::BeginPopup("qat_customise"); })) {
            if (auto asked = customise_menu(state, rtl, text, accent)) {
                // Read before asked is moved from. Opening a dialog closes the menu, while
                // switching a command leaves it open for the next click.
                const bool leaves = asked->first == "ui.dialog";
                command = std::move(asked);
                if (leaves)
                    ImGui::CloseCurrentPopup();
            }
            ImGui::EndPopup();
        }

        // The list drops down under its arrow, its start edge on the arrow's.
        if (arrow)
            ImGui::SetNextWindowPos(ImVec2(rtl ? arrow->min.x : arrow->max.x - kListWidth, arrow->max.y + 2));
        if (arrow && begin_padded_popup([] { return ImGui::BeginPopup("qat_undo_history"); })) {
            const std::vector<std::string> labels = undo_history_labels(session);
            // Optionals, because index 0 is a real row and could not also mean that no row was
            // touched.
            std::optional<std::size_t> hovered, clicked;
            // Without spacing the rows touch, so the highlight has no stripes and the pointer does
            // not lose its row between two of them. The list's height below also counts on rows of
            // exactly 20 points.
            ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
            // Five actions make a list 100 points high; from 18 on it stays at 360 and the rest is
            // reached by scrolling.
            const float list_height = std::min(kListHeight, kRowHeight * static_cast<float>(labels.size()));
            if (ImGui::BeginChild("qat_undo_rows", ImVec2(kListWidth, list_height))) {
                ImDrawList* rows = ImGui::GetWindowDrawList();
                // Kept for a second pass: rows above the pointer need the highlight too, and which
                // row is hovered is not known until all have been submitted.
                std::vector<Rect> boxes;
                for (std::size_t i = 0; i < labels.size(); ++i) {
                    const ImVec2 at = ImGui::GetCursorScreenPos();
                    const std::string id = "qat_undo_row:" + std::to_string(i);
                    if (ImGui::InvisibleButton(id.c_str(), ImVec2(kListWidth, kRowHeight)))
                        clicked = i;
                    if (ImGui::IsItemHovered())
                        hovered = i;
                    const Rect box{{at.x, at.y}, {at.x + kListWidth, at.y + kRowHeight}};
                    boxes.push_back(box);
                    state.widgets.push_back({id, box, true, false});
                }
                // Every row from the newest to the one under the pointer is taken.
                for (std::size_t i = 0; i < boxes.size(); ++i) {
                    const Rect& box = boxes[i];
                    // With the pointer on row 2, rows 0, 1 and 2 are filled, the footer speaks of
                    // 3 actions, and a click sends a count of 3.
                    if (hovered && i <= *hovered)
                        rows->AddRectFilled(im(box.min), im(box.max), highlight);
                    note_drawn_text(labels[i]);
                    const ChromeTextSize extent = chrome_text_size(kFontSize, labels[i], rtl);
                    const float x = rtl ? box.max.x - kRowText - extent.width : box.min.x + kRowText;
                    // Clips to the row's inner margins, so a long action name is cut off instead
                    // of running over the edge.
                    rows->PushClipRect(ImVec2(box.min.x + kRowText, box.min.y), ImVec2(box.max.x - kRowText, box.max.y), true);
                    chrome_text(rows, kFontSize, ImVec2(x, (box.min.y + box.max.y - extent.height) / 2), text, labels[i], rtl);
                    rows->PopClipRect();
                }
            }
            ImGui::EndChild();
            ImGui::PopStyleVar();
            ImGui::Separator();
            const std::string footer = undo_history_footer(hovered ? *hovered + 1 : 0);
            note_drawn_text(footer);
            const ChromeTextSize extent = chrome_text_size(kFontSize, footer, rtl);
            const ImVec2 at = ImGui::GetCursorScreenPos();
            // Text painted through the draw list takes no space in the layout, so the Dummy
            // reserves it and lets the popup grow to hold the footer.
            ImGui::Dummy(ImVec2(kListWidth, extent.height + 4));
            chrome_text(ImGui::GetWindowDrawList(), kFontSize,
                        ImVec2(at.x + std::max(0.0f, (kListWidth - extent.width) / 2), at.y + 2), text, footer, rtl);
            if (clicked) {
                command = {"edit.undoTo", json::Value::object({{"count", *clicked + 1}})};
                ImGui::CloseCurrentPopup();
            }
            ImGui::EndPopup();
        }
    }
    // ImGui requires End() even when Begin() returned false, so it stands outside the condition,
    // followed by the pop of the two style values pushed before the window.
    ImGui::End();
    ImGui::PopStyleVar(2);
    // Runs after the window and its styles are closed, because a command may change the very state
    // drawn above, such as the undo stack that session refers to. One request at most is sent per
    // frame.
    if (command) {
        if (auto reply = dispatch_command(state, command->first, command->second); !reply)
            show_notice(state, reply.error());
    }
}

}
