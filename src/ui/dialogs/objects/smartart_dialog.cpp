/*
 * Draws and drives the gallery in which a SmartArt layout is picked and inserted. The choice lives
 * in the dialog's JSON form as a category name and an index into the layout table, so nothing is
 * kept here between frames. Each frame the body reads the form, draws categories, tiles and
 * preview from what it read, and writes clicks back for the next frame. OK or a double click sends
 * the layout's key to the insert command, and a failure is kept in the dialog's memory and shown
 * while the dialog stays open.
 */
#include "ui/dialogs/objects/smartart_dialog.h"

#include "ui/dialogs/customize/command_chooser.h"
#include "ui/dialogs/dialog_openers.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/dialogs/objects/smart_art_thumbnail.h"
#include "ui/dialogs/review/choice_combo.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/appearance.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/tooltip.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace calvera::ui {

namespace {

// The order of the rows matters: the form stores a row's index, and draw_thumbnail casts that same
// index to doc::SmartArtLayout. A row moved or inserted without the matching change in the enum
// would show another layout's picture. The category must be spelled as in kCategories, because the
// two are compared untranslated.
constexpr std::array<SmartArtLayoutRow, 8> kLayouts = {{
    {tr_noop("Basic List"), "List", tr_noop("Shows items of equal weight as blocks in rows."), "basicList"},
    {tr_noop("Basic Process"), "Process", tr_noop("Shows steps in order, left to right, with arrows between them."), "process"},
    {tr_noop("Basic Cycle"), "Cycle", tr_noop("Shows steps that repeat, around a circle."), "cycle"},
    {tr_noop("Hierarchy"), "Hierarchy", tr_noop("Shows a tree: each item below the item it belongs to."), "hierarchy"},
    {tr_noop("Basic Pyramid"), "Pyramid", tr_noop("Shows parts that build on each other, largest at the bottom."), "pyramid"},
    {tr_noop("Basic Radial"), "Relationship", tr_noop("Shows items around a central idea: the first item is the centre."), "radial"},
    {tr_noop("Basic Matrix"), "Matrix", tr_noop("Shows parts of a whole as quadrants."), "matrix"},
    {tr_noop("Basic Venn"), "Relationship", tr_noop("Shows overlapping ideas as overlapping circles."), "venn"},
}};

// These English names are what the form stores and what the rows are matched against; they are
// translated at drawing. "All" belongs to no row and is handled by name in smartart_layouts_of.
constexpr std::array<std::string_view, 8> kCategories = {
    tr_noop("All"),     tr_noop("List"),         tr_noop("Process"), tr_noop("Cycle"),
    tr_noop("Hierarchy"), tr_noop("Relationship"), tr_noop("Matrix"),  tr_noop("Pyramid"),
};

// A translated text as the toolkit draws it: shaped, without the id part of a widget label.
std::string shaped(std::string_view text, bool rtl)
{
    const std::string label = widget_label(text, rtl);
    // Without a "###" find gives npos, and substr then keeps the whole label.
    return label.substr(0, label.find("###"));
}

// A missing index, one of another JSON type or one past the table counts as 0, so callers can
// index kLayouts without a check: 7 stays 7, 8 becomes 0.
std::size_t layout_of(const json::Value& form)
{
    const json::Value* v = form.get("layout");
    return v && v->is_u64() && v->u64() < kLayouts.size() ? static_cast<std::size_t>(v->u64()) : 0;
}

// A layout's picture inside [lo, hi], as an inserted SmartArt of it first shows: in the
// document's theme, each shape in accent 1.
void draw_thumbnail(AppState& state, ImDrawList* dl, std::size_t layout, ImVec2 lo, ImVec2 hi, ImU32 line)
{
    const std::vector<doc::Rgb>& theme = state.session.document.settings->themeColors;
    paint_smart_art_thumbnail(dl, Rect{{lo.x, lo.y}, {hi.x, hi.y}}, static_cast<doc::SmartArtLayout>(layout),
                              doc::SmartArtColors::Accent1, theme, line);
}

}

const std::array<SmartArtLayoutRow, 8>& smartart_layouts() { return kLayouts; }
const std::array<std::string_view, 8>& smartart_categories() { return kCategories; }

// "Relationship" gives {5, 7}, the radial and the Venn rows. A name that no row carries gives an
// empty list.
std::vector<std::size_t> smartart_layouts_of(std::string_view category)
{
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < kLayouts.size(); ++i)
        if (category == "All" || kLayouts[i].category == category)
            out.push_back(i);
    return out;
}

void smartart_choose_category(json::Value& form, std::string_view category)
{
    form.set("category", category);
    const std::vector<std::size_t> listed = smartart_layouts_of(category);
    // With layout 1 chosen, a change to "Relationship" moves the choice to 5, while layout 7 would
    // stay. An empty list leaves the layout as it was, since there is no first entry to take.
    if (!listed.empty() && std::find(listed.begin(), listed.end(), layout_of(form)) == listed.end())
        form.set("layout", static_cast<std::uint64_t>(listed.front()));
}

Dialog smartart_dialog_open()
{
    // The index is stored as an unsigned 64-bit value because layout_of reads no other kind of
    // number.
    return Dialog{"insertSmartArt", json::Value::object({{"category", "All"}, {"layout", std::uint64_t{0}}}), json::Value::object()};
}

// Returns true when the dialog is done, by Cancel or by a successful insert, and false while it
// has to stay open.
bool smartart_dialog_body(AppState& state, Dialog& dialog)
{
    json::Value& form = dialog.form;
    const bool rtl = dialog_rtl();
    const ThemePalette palette = current_palette(state);
    // Category and layout are read once, before any widget runs. A click changes the form but not
    // these copies, so all three columns show the same choice whichever is drawn first, and the
    // new choice appears a frame later.
    const std::string category = json_string_or_empty(form, "category");
    const std::size_t layout = layout_of(form);
    bool activate = false;
    const auto categories = [&] {
        ImGui::BeginGroup();
        for (std::string_view name : kCategories) {
            const std::string id = "sa.category." + std::string(name);
            // The toolkit takes a widget's identity from what follows "###", so the entry keeps
            // its identity when the translated text changes.
            if (ImGui::Selectable((widget_label(tr(name), rtl) + "###" + id).c_str(), name == category, 0, ImVec2(120, 0)))
                smartart_choose_category(form, name);
            record_form_control(state, id, true, name == category);
        }
        ImGui::EndGroup();
    };
    const auto tiles = [&] {
        ImGui::BeginChild("smart_art_layouts", ImVec2(304, 200), false);
        // A form without a category lists all layouts, as "All" does.
        const std::vector<std::size_t> listed = smartart_layouts_of(category.empty() ? "All" : category);
        const float tile = 66;
        for (std::size_t n = 0; n < listed.size(); ++n) {
            const std::size_t i = listed[n];
            if (n % 4 != 0)
                ImGui::SameLine(0, 8);
            // In Arabic the first tile stands at the right of its row.
            const std::size_t column = n % 4;
            // Each column is 66 + 8 = 74 wide, so four tiles with their gaps take 288 of the 304.
            // Read left to right, column 1 starts at 74; in Arabic column 0 starts at 222 and
            // column 3 at 0.
            const float x = rtl ? (3 - static_cast<float>(column)) * (tile + 8) : static_cast<float>(column) * (tile + 8);
            ImGui::SetCursorPosX(x);
            const std::string id = "sa.layout." + std::string(kLayouts[i].key);
            // The label has no visible part, so the widget draws just its highlight and the
            // picture is painted over it afterwards.
            const bool clicked = ImGui::Selectable(("###" + id).c_str(), i == layout, ImGuiSelectableFlags_AllowDoubleClick,
                                                   ImVec2(tile, tile));
            if (clicked) {
                form.set("layout", static_cast<std::uint64_t>(i));
                // The first click of a double click has normally stored this layout in an earlier
                // frame, so the insert below, which uses the copy read at the start, takes the
                // tile that was clicked.
                activate = ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
            }
            const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
            draw_thumbnail(state, ImGui::GetWindowDrawList(), i, lo, hi, palette.text);
            record_form_control(state, id, true, i == layout);
            if (ImGui::IsItemHovered())
                show_tooltip(tr(kLayouts[i].name), rtl);
        }
        ImGui::EndChild();
    };
    const auto preview = [&] {
        ImGui::BeginGroup();
        // The empty item reserves the space in the layout; its rectangle then tells where to
        // paint.
        ImGui::Dummy(ImVec2(200, 150));
        const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
        ImDrawList* dl = ImGui::GetWindowDrawList();
        dl->AddRectFilled(lo, hi, palette.input_fill, 4);
        dl->AddRect(lo, hi, palette.border, 4, 0, 1);
        draw_thumbnail(state, dl, layout, lo, hi, palette.text);
        record_form_control(state, "sa.preview", true);
        ImGui::Dummy(ImVec2(0, 6));
        // The name, then the description broken into lines of the column's width; in Arabic each
        // line ends at the column's right edge.
        const auto line = [&](std::string_view text) {
            const std::string shown = shaped(text, rtl);
            if (rtl)
                ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, 200 - ImGui::CalcTextSize(shown.c_str()).x));
            ImGui::TextUnformatted(shown.c_str());
        };
        line(tr(kLayouts[layout].name));
        record_form_control(state, "sa.name", true);
        const std::string_view description = tr(kLayouts[layout].description);
        std::string current;
        // The bound includes size() and a missing space is taken as the end, so the last word is
        // handled too; at then becomes size() + 1 and the loop ends. An empty description makes
        // one pass and draws nothing.
        for (std::size_t at = 0; at <= description.size();) {
            const std::size_t space = std::min(description.find(' ', at), description.size());
            const std::string word(description.substr(at, space - at));
            const std::string longer = current.empty() ? word : current + " " + word;
            // The shaped text is measured because that is what gets drawn, and shaping can change
            // the width. A single word wider than the column still gets a line of its own,
            // unbroken.
            if (!current.empty() && ImGui::CalcTextSize(shaped(longer, rtl).c_str()).x > 200) {
                line(current);
                current = word;
            } else {
                current = longer;
            }
            at = space + 1;
        }
        // The loop draws a line when the next word no longer fits, so the last line is still
        // waiting here.
        if (!current.empty())
            line(current);
        record_form_control(state, "sa.description", true);
        ImGui::EndGroup();
    };
    mirrored_row("sa.row", {categories, tiles, preview});
    ImGui::Dummy(ImVec2(0, 6));
    form_message_label(state, json_string_or_empty(dialog.memory, "message"));
    const DialogButtons buttons = form_ok_cancel(state, "sa", true);
    if (buttons.confirm || activate) {
        const json::Value params = json::Value::object({{"layout", kLayouts[layout].key}});
        // On failure the message goes into the dialog's memory, which the label above reads on the
        // next frame, and the choice stays for another try.
        if (TabResult inserted = dispatch_command(state, "insert.smartArt", params); !inserted) {
            dialog.memory.set("message", inserted.error());
            return false;
        }
        return true;
    }
    return buttons.cancel;
}

}
