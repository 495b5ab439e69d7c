/*
 * Paints a horizontal and a vertical ruler for the canvas's current page and turns drags on their
 * markers into document commands. Each frame, draw_canvas_rulers picks the page, its screen
 * rectangle and its scale, then submits the handles in order of priority, since ImGui gives an
 * overlapped spot to the item submitted first. Table borders, indents and margins send a command
 * whenever the dragged value changes, joined into one undo step through the shared `drag_sent`
 * flag. A tab stop's drag lives in `ruler.tab_drag` instead and changes the document only on
 * release.
 */
#include "ui/canvas/ruler.h"

#include "doc/props/resolve.h"
#include "doc/story.h"
#include "engine/cmd/routines.h"
#include "engine/cmd/table/table_pointer.h"
#include "engine/locale.h"
#include "engine/options.h"
#include "engine/session.h"
#include "layout/doc_layout.h"
#include "layout/table/table_grid.h"
#include "layout/units.h"
#include "ui/canvas/canvas.h"
#include "ui/frame/app_state.h"
#include "ui/frame/interface_commands.h"
#include "ui/i18n/i18n.h"
#include "ui/ribbon/ribbon.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/appearance.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace calvera::ui {

namespace {

constexpr float kLabelSize = 9.5f;
constexpr float kMarkerWidth = 9;
constexpr float kMarkerHeight = 5;
// Indent markers are drawn 9 points wide but can be grabbed over 12, half of that to each side of
// their position.
constexpr float kIndentZone = 12;
constexpr float kKindBoxSize = 14;

ImVec2 iv(Point2 p) { return ImVec2(p.x, p.y); }

Rect rect_of(float x0, float y0, float x1, float y1) { return Rect{{x0, y0}, {x1, y1}}; }

// The colours of the rulers, from the interface palette.
struct RulerColours {
    // ruler_colours fills these by position, so a new or moved field needs the same change in its
    // list of values.
    ImU32 band, page, text_area, tick, marker, outline, muted, hover, raised;
};

RulerColours ruler_colours(const ThemePalette& p)
{
    // The text area stands out of the margins as the page's paper does of the canvas behind it.
    const ImU32 text_area = p.dark ? p.bg_alt : p.bright_fill;
    return RulerColours{p.panel_fill, p.bg_sunken, text_area, p.text_muted, p.raised_fill,
                        p.text,       p.text_muted, p.hover_fill, p.raised_fill};
}

// The section properties of a laid-out page, looked up only when a margin drag asks for them:
// the section list walks the whole body. The defaults beyond the document's list.
class LazySection {
public:
    LazySection(const doc::Document& document, std::uint64_t index) : m_document(document), m_index(index) {}
    const doc::SectionProps& get()
    {
        if (!m_props) {
            const std::vector<doc::SectionEntry> sections = doc::section_list(m_document);
            // An index past the end of the list gives default properties rather than a failure.
            m_props = m_index < sections.size() ? sections[m_index].props : doc::SectionProps{};
        }
        return *m_props;
    }

private:
    // A reference, so the object must not outlive the document; it is made anew for each ruler in
    // each frame.
    const doc::Document& m_document;
    std::uint64_t m_index = 0;
    // A copy taken at the first get(). It keeps showing the section as it was then, even if a
    // command changes the document later in the frame.
    std::optional<doc::SectionProps> m_props;
};

// The text area of the table cell holding the caret on the page, its left edge and width in page
// points: the cell's box less its left and right margins.
std::optional<std::pair<float, float>> caret_cell_area(const doc::Document& document, const layout::LayoutPage& page,
                                                       const doc::Pos& focus)
{
    // A caret inside a cell has at least four path entries: the table, the row, the cell and the
    // paragraph. With {5, 2, 1, 0} the cell's path is {5, 2, 1}, the table's is {5}, the row is 2
    // and the cell 1. In a nested table the same last three entries are counted from the end,
    // which finds the innermost one.
    if (focus.path.size() < 4)
        return std::nullopt;
    const doc::BlockPath cell(focus.path.begin(), focus.path.end() - 1);
    std::optional<layout::Rect> found;
    // A lambda cannot name itself, so it is handed itself as `self`; the written return type is
    // what lets it call itself before its body has been deduced. The walk does not stop at a
    // match, so the last matching box on the page wins.
    const auto visit = [&](const auto& self, const std::vector<layout::PageItem>& items) -> void {
        for (const layout::PageItem& item : items) {
            if (const auto* box = item.get_if<layout::CellBox>(); box && box->story == focus.story && box->path == cell)
                found = box->rect;
            else if (const auto* group = item.get_if<layout::Group>())
                self(self, group->children);
        }
    };
    visit(visit, page.body);
    if (!found)
        return std::nullopt;
    const doc::BlockPath table_path(focus.path.begin(), focus.path.end() - 3);
    const doc::Table* table = doc::table_at(document, focus.story, table_path);
    // The default margins stand in when no table is found at the path, so the area can still be
    // worked out from the laid-out box.
    const layout::CellMargins margins =
        table ? layout::cell_margins(document, *table, focus.path[focus.path.size() - 3], focus.path[focus.path.size() - 2])
              : layout::kDefaultCellMargins;
    // Entry 1 is the left margin and entry 3 the right. A box at 72 that is 200 wide, with 5.4 on
    // both sides, gives a text area at 77.4 that is 189.2 wide. Margins wider than the box give a
    // width of zero, not a negative one.
    const float width = std::max(found->w - margins[1] - margins[3], 0.0f);
    return std::pair{found->x + margins[1], width};
}

// The table at the caret as laid out on the page: the innermost table of the caret's path.
std::optional<engine::TableDragGeometry> caret_table(const doc::Document& document, const layout::LayoutPage& page,
                                                     const doc::Pos& focus)
{
    if (focus.path.size() < 4)
        return std::nullopt;
    const doc::BlockPath table_path(focus.path.begin(), focus.path.end() - 3);
    for (engine::TableDragGeometry& table : engine::tables_on_page(page, document)) {
        // Both the story and the path must match, since equal paths can occur in different
        // stories. The match is moved out because the list is not used again.
        if (table.story == focus.story && table.path == table_path)
            return std::move(table);
    }
    return std::nullopt;
}

// A control of the ruler: an invisible button over the rectangle, kept in the frame's widget list
// under its id.
struct Handle {
    bool hovered = false;
    bool active = false;
    // Set only in the frame in which the press begins. Callers use it to clear what they remember
    // of the previous drag, before `active` leads to the first command.
    bool activated = false;
    // Set when the button is let go over the control, so a press that ends elsewhere is no click.
    bool clicked = false;
};

Handle ruler_handle(AppState& state, const char* id, const Rect& r)
{
    Handle h;
    // Written as a negation so that a width or height that is not a number is refused too. ImGui
    // asserts on an invisible button without a size. The caller gets a handle with every flag
    // false, and no widget is recorded.
    if (!(r.width() > 0) || !(r.height() > 0))
        return h;
    ImGui::SetCursorScreenPos(iv(r.min));
    h.clicked = ImGui::InvisibleButton(id, ImVec2(r.width(), r.height()));
    h.hovered = ImGui::IsItemHovered();
    h.active = ImGui::IsItemActive();
    h.activated = ImGui::IsItemActivated();
    state.widgets.push_back({id, r, true, h.active});
    if (h.activated)
        state.canvas_focus_request = true;  // the keyboard stays with the document
    return h;
}

// Hover texts go through the interface's text layer, which shapes Arabic as the toolkit cannot.
void tooltip_text(std::string_view text)
{
    ImGui::BeginTooltip();
    interface_text(text);
    ImGui::EndTooltip();
}

void tooltip(std::string_view english) { tooltip_text(tr(english)); }

// Sends one command of a drag: every one after the first joins the first's undo step.
void send_drag_step(AppState& state, bool& sent, std::string_view id, const json::Value& params)
{
    // `sent` belongs to the caller, who must clear it when the handle is pressed. A drag that
    // sends five commands sets `join_next` before the last four, so one undo takes back all five;
    // without the reset, a new drag would join the previous one's step.
    if (sent)
        state.session.join_next = true;
    (void)dispatch_command(state, id, params);
    sent = true;
    // This replaces the canvas's layout in the middle of a frame. Callers that still read pages
    // from the earlier layout must hold it themselves, as draw_canvas_rulers does.
    refresh_canvas_layout(state);
}

// The point (x, y) is the foot of the marker's stem, and x is the stop's exact position. Left and
// Right differ only in the side on which the foot reaches out.
void paint_tab_marker(ImDrawList* list, doc::TabAlign align, bool rtl, float width, ImU32 colour, float x, float y)
{
    // Mirrors the sided shapes for right-to-left text: a Left marker at x 100 has its foot from
    // 100 to 104, or from 96 to 100 when `rtl` is set.
    const float d = rtl ? -4.0f : 4.0f;
    switch (align) {
    case doc::TabAlign::Clear:
        return;
    case doc::TabAlign::Bar:
        // A bar stop is a lone, taller stem without a foot, so it returns before the common stem
        // is drawn.
        list->AddLine(ImVec2(x, y - 7), ImVec2(x, y), colour, width);
        return;
    case doc::TabAlign::Left:
        list->AddLine(ImVec2(x, y), ImVec2(x + d, y), colour, width);
        break;
    case doc::TabAlign::Right:
        list->AddLine(ImVec2(x - d, y), ImVec2(x, y), colour, width);
        break;
    case doc::TabAlign::Center:
        list->AddLine(ImVec2(x - 4, y), ImVec2(x + 4, y), colour, width);
        break;
    case doc::TabAlign::Decimal:
        list->AddLine(ImVec2(x - 4, y), ImVec2(x + 4, y), colour, width);
        // The dot sits 2.8 points beside the stem, on the side towards which the text runs.
        list->AddCircleFilled(ImVec2(x + 0.7f * d, y - 3.5f), 1.1f, colour);
        break;
    }
    list->AddLine(ImVec2(x, y - 5), ImVec2(x, y), colour, width);
}

std::string tab_tip(const AppState& state, doc::TabAlign kind, float pos)
{
    const bool metric = engine::default_measurement(state.session.locale) == engine::Measurement::Metric;
    const layout::LengthUnit unit = metric ? layout::LengthUnit::Centimeters : layout::LengthUnit::Inches;
    return std::string(tr(tab_kind_name(kind))) + " " + layout::format_length(pos, unit, U'.');
}

void draw_marks(ImDrawList* list, const std::vector<RulerMark>& marks, bool vertical, float strip_mid,
                const auto& to_screen, const RulerColours& colours)
{
    ImFont* font = ImGui::GetFont();
    for (const RulerMark& mark : marks) {
        // `to_screen` maps along the ruler and `strip_mid` is the fixed coordinate across it,
        // which lets one loop serve both rulers.
        const float at = to_screen(mark.at);
        // A negative number marks a plain tick, drawn `length` long about the strip's middle. Zero
        // and above are labels, so the origin's 0 can be written out.
        if (mark.number < 0) {
            const float half = mark.length / 2;
            if (vertical)
                list->AddLine(ImVec2(strip_mid - half, at), ImVec2(strip_mid + half, at), colours.tick, 1);
            else
                list->AddLine(ImVec2(at, strip_mid - half), ImVec2(at, strip_mid + half), colours.tick, 1);
            continue;
        }
        const std::string text = std::to_string(mark.number);
        // The text is measured so that its centre falls on the mark: a label 12 wide at 100 runs
        // from 94 to 106.
        const ImVec2 size = font->CalcTextSizeA(kLabelSize, FLT_MAX, 0, text.c_str());
        const ImVec2 at_text = vertical ? ImVec2(strip_mid - size.x / 2, at - size.y / 2)
                                        : ImVec2(at - size.x / 2, strip_mid - size.y / 2);
        list->AddText(font, kLabelSize, at_text, colours.outline, text.c_str());
    }
}

// The tab kind box in the corner: a click moves the kind a new tab stop gets forward, a
// secondary click back.
void ruler_tab_kind_box(AppState& state, ImDrawList* list, const Rect& corner, const RulerColours& colours)
{
    // A corner this small gets neither the box nor its handle, and the kind for new stops stays as
    // it was.
    if (corner.width() < 12 || corner.height() < 12)
        return;
    const Handle h = ruler_handle(state, "ruler_tab_kind", corner);
    int step = h.clicked ? 1 : 0;
    // The invisible button answers to the left button only, so the secondary click is read from
    // the mouse itself while the pointer is over the box.
    if (h.hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Right))
        step = -1;
    // The kind changes before the box is painted, so the marker and the tooltip already show the
    // new one in this frame.
    if (step != 0)
        state.ruler.new_tab_align = next_tab_kind(state.ruler.new_tab_align, step);
    const float cx = (corner.min.x + corner.max.x) / 2, cy = (corner.min.y + corner.max.y) / 2;
    const ImVec2 lo(cx - kKindBoxSize / 2, cy - kKindBoxSize / 2), hi(cx + kKindBoxSize / 2, cy + kKindBoxSize / 2);
    list->AddRectFilled(lo, hi, h.hovered ? colours.hover : colours.raised, 2);
    list->AddRect(lo, hi, colours.muted, 2, 0, 1);
    const doc::TabAlign kind = state.ruler.new_tab_align;
    // A Left marker reaches 4 points to the right of its stem, so moving the stem 2 points left
    // centres the shape in the box. Right is the reverse; the other kinds are placed without a
    // shift.
    const float shift = kind == doc::TabAlign::Left ? -2.0f : kind == doc::TabAlign::Right ? 2.0f : 0.0f;
    paint_tab_marker(list, kind, false, 1.5f, colours.outline, cx + shift, hi.y - 4);
    if (h.hovered)
        tooltip_text(std::string(tr("Tabs")) + ": " + std::string(tr(tab_kind_name(kind))));
}

// The tab stops of the caret's paragraph on the horizontal ruler.
void ruler_tabs(AppState& state, ImDrawList* list, const RulerGeometry& g, const std::vector<doc::TabStop>& stops,
                const RulerColours& colours, bool escape)
{
    // Two fields carry a press from frame to frame. `tab_drag` exists from the first real movement
    // until release or cancel. `press_used` stays set until the next press, so that after Escape
    // the button still held down can neither start the drag again nor add a stop when it is let
    // go.
    RulerState& ruler = state.ruler;
    const ImGuiIO& io = ImGui::GetIO();
    const bool alt = io.KeyAlt;
    const doc::Pos caret = state.session.selection.focus;
    bool started = false;
    bool double_clicked = false;
    // The markers come first: a press on one moves it rather than adding a stop beside it.
    for (std::size_t i = 0; i < stops.size(); ++i) {
        const doc::TabStop& stop = stops[i];
        const float x = g.to_screen(stop.pos);
        // Numbered by place in the list passed in, from which the caller has already left out the
        // Clear entries.
        const std::string id = "ruler_tab:" + std::to_string(i);
        const Handle h =
            ruler_handle(state, id.c_str(), rect_of(x - 4.5f, g.ruler_rect.max.y - 9, x + 4.5f, g.ruler_rect.max.y + 1));
        if (h.activated)
            ruler.press_used = false;
        // ImGui reports dragging only once the pointer has moved past its threshold, so a click or
        // double click on a marker does not move the stop.
        if (h.active && ImGui::IsMouseDragging(ImGuiMouseButton_Left) && !ruler.tab_drag && !ruler.press_used) {
            // The old and the new position start out equal; the new one follows the pointer in the
            // drag block below. Leader and alignment are carried along so that the moved stop
            // keeps them.
            ruler.tab_drag = RulerTabDrag{caret, stop.pos, stop.pos, false, stop.leader, stop.align};
            ruler.press_used = true;
            started = true;
            continue;
        }
        // The document keeps the stop at its old place until release, so its marker is left out
        // here and only the one under the pointer is seen. A drag of a new stop has no old
        // position and hides nothing.
        const bool moving_this = ruler.tab_drag && ruler.tab_drag->old_pos &&
                                 std::abs(*ruler.tab_drag->old_pos - stop.pos) <= 0.5f;
        if (!moving_this)
            paint_tab_marker(list, stop.align, g.right_to_left, 1.5f, colours.outline, x, g.ruler_rect.max.y - 1);
        if (h.hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
            double_clicked = true;
        // During a drag the tooltip belongs to the dragged stop, which shows its own text below.
        if (h.hovered && !ruler.tab_drag)
            tooltip_text(tab_tip(state, stop.align, stop.pos));
    }
    // The strip, narrowed at both ends.
    const Rect strip = rect_of(g.strip_rect.min.x + 4, g.strip_rect.min.y, g.strip_rect.max.x - 4, g.strip_rect.max.y);
    // Covers the whole usable strip, so it is submitted after the markers and gets only the
    // presses they leave.
    const Handle add = ruler_handle(state, "ruler_tab_add", strip);
    if (add.activated)
        ruler.press_used = false;
    // A click is reported on release. A press that never turned into a drag adds a stop at the
    // pointer, of the kind chosen in the corner box.
    if (add.clicked && !ruler.tab_drag && !started && !ruler.press_used) {
        const float pos = ruler_pos_from_screen(g, alt, io.MousePos.x);
        (void)dispatch_command(
            state, "para.tabs",
            *ruler_tab_params(RulerTabDrag{caret, std::nullopt, pos, false, doc::TabLeader::None, ruler.new_tab_align}));
        refresh_canvas_layout(state);
    } else if (add.active && ImGui::IsMouseDragging(ImGuiMouseButton_Left) && !ruler.tab_drag && !started &&
               !ruler.press_used) {
        ruler.press_used = true;
        // Without an old position the drag stands for a new stop. Nothing is added to the document
        // until the release below.
        ruler.tab_drag = RulerTabDrag{caret, std::nullopt, ruler_pos_from_screen(g, alt, io.MousePos.x), false,
                                      doc::TabLeader::None, ruler.new_tab_align};
    }

    if (ruler.tab_drag) {
        RulerTabDrag& drag = *ruler.tab_drag;
        // The drag is simply forgotten. As no command has been sent yet, there is nothing to undo.
        if (escape || left_paragraph(drag.caret_place, caret)) {
            ruler.tab_drag.reset();
        } else if (ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
            const ImVec2 p = io.MousePos;
            drag.new_pos = ruler_pos_from_screen(g, alt, p.x);
            // Worked out anew in each frame, so pulling the pointer away from the ruler marks the
            // stop for removal and bringing it back before release keeps it.
            drag.remove_on_release = p.y > g.ruler_rect.max.y + kTabRemoveDistance ||
                                     p.y < g.ruler_rect.min.y - kTabRemoveDistance;
            std::string tip;
            if (drag.remove_on_release) {
                tip = std::string(tr("Clear"));
            } else {
                const float x = g.to_screen(drag.new_pos);
                paint_tab_marker(list, drag.align, g.right_to_left, 1.5f, colours.outline, x, g.ruler_rect.max.y - 1);
                if (const auto& view = state.canvas->view_rect) {
                    // The ruler's own draw list is clipped to its band, so the guide down the page
                    // goes to the background list, clipped to the canvas view instead.
                    ImDrawList* guide = ImGui::GetBackgroundDrawList();
                    guide->PushClipRect(iv(view->min), iv(view->max), true);
                    // Dashes of 3 points with gaps of 3. The last one is cut at the view's bottom
                    // edge.
                    for (float y = view->min.y; y < view->max.y; y += 6)
                        guide->AddLine(ImVec2(x, y), ImVec2(x, std::min(y + 3, view->max.y)), colours.muted, 1);
                    guide->PopClipRect();
                }
                tip = tab_tip(state, drag.align, drag.new_pos);
            }
            tooltip_text(tip);
        } else {
            // A copy, because `drag` refers into the optional that the next line empties.
            const RulerTabDrag done = drag;
            ruler.tab_drag.reset();
            // Only the frame of a real release commits. If the button is found up without one, the
            // drag is dropped and the document stays as it was.
            if (ImGui::IsMouseReleased(ImGuiMouseButton_Left)) {
                // An empty result means that the drag leaves nothing to change, so no command is
                // sent.
                if (const auto params = ruler_tab_params(done)) {
                    (void)dispatch_command(state, "para.tabs", *params);
                    refresh_canvas_layout(state);
                }
            }
        }
    }
    // Acted on after the loop and the drag handling, so the stops are not touched while they are
    // still being walked.
    if (double_clicked) {
        // Without parameters the command stands for its dialog, the Tabs dialog.
        const json::Value none = json::Value::object();
        if (const auto dialog = dialog_for_command("para.tabs", none))
            state.session.interface_requests.push_back(json::Value::object({{"open", std::string(*dialog)}}));
        else
            (void)dispatch_command(state, "para.tabs", none);
    }
}

// A grip on the ruler at a table's column border (across the horizontal band) or row border.
void paint_ruler_grip(ImDrawList* list, bool column, float at, const Rect& band, const RulerColours& colours)
{
    if (column) {
        // The box is 7 points wide about the border and keeps 1 point clear of the band's edges.
        // Three short bars, 3 points apart, mark it as something to drag. The row grip below is
        // the same shape turned by a quarter.
        const float top = band.min.y + 1, bottom = band.max.y - 1, mid = (top + bottom) / 2;
        list->AddRectFilled(ImVec2(at - 3.5f, top), ImVec2(at + 3.5f, bottom), colours.marker);
        list->AddRect(ImVec2(at - 3.5f, top), ImVec2(at + 3.5f, bottom), colours.muted, 0, 0, 1);
        for (const float y : {mid - 3, mid, mid + 3})
            list->AddLine(ImVec2(at - 1.5f, y), ImVec2(at + 1.5f, y), colours.outline, 1);
        return;
    }
    const float left = band.min.x + 1, right = band.max.x - 1, mid = (left + right) / 2;
    list->AddRectFilled(ImVec2(left, at - 3.5f), ImVec2(right, at + 3.5f), colours.marker);
    list->AddRect(ImVec2(left, at - 3.5f), ImVec2(right, at + 3.5f), colours.muted, 0, 0, 1);
    for (const float x : {mid - 3, mid, mid + 3})
        list->AddLine(ImVec2(x, at - 1.5f), ImVec2(x, at + 1.5f), colours.outline, 1);
}

// The markers of the caret's table on one ruler: a grip at every column border (horizontal) or
// under every row (vertical). Dragging one moves that border through the table's own drag
// command, from where the border is in this frame to the pointer; the drag is one undo step.
void table_markers(AppState& state, ImDrawList* list, bool columns, const engine::TableDragGeometry& table,
                   std::size_t page, const Rect& band, float offset, float scale, const RulerColours& colours)
{
    // Two borders are needed for the middle of the first column, and one row for the fallback
    // further down. The scale divides the pointer's position later, so zero and not-a-number are
    // refused here.
    if (table.columns.size() < 2 || table.rows.empty() || !(scale > 0))
        return;
    list->PushClipRect(ImVec2(band.min.x - 1, band.min.y - 1), ImVec2(band.max.x + 1, band.max.y + 1), true);
    // Where along the other axis a drag starts: inside the first column, or the middle of a row.
    const float first_column_mid = (table.columns[0] + table.columns[1]) / 2;
    // Columns have one border more than there are columns, so a table of three gets four grips.
    // Rows are gripped at their bottoms only, which leaves the table's top edge without one.
    const std::size_t count = columns ? table.columns.size() : table.rows.size();
    for (std::size_t i = 0; i < count; ++i) {
        const float pos = columns ? table.columns[i] : table.rows[i].bottom;
        // `offset` is where the page's zero lies on the screen. A border at 100 points with scale
        // 1.5 and offset 200 is drawn at 350; a pointer at 365 then converts back to a target of
        // 110.
        const float at = pos * scale + offset;
        // A row's id takes the number stored in its band rather than its place in this list.
        const std::string id = std::string(columns ? "ruler_column:" : "ruler_row:") +
                               std::to_string(columns ? i : table.rows[i].row);
        const Rect zone = columns ? rect_of(at - 4, band.min.y, at + 4, band.max.y)
                                  : rect_of(band.min.x, at - 4, band.max.x, at + 4);
        const Handle h = ruler_handle(state, id.c_str(), zone);
        paint_ruler_grip(list, columns, at, band, colours);
        if (h.hovered || h.active)
            ImGui::SetMouseCursor(columns ? ImGuiMouseCursor_ResizeEW : ImGuiMouseCursor_ResizeNS);
        if (h.hovered && !h.active)
            tooltip(columns ? tr_noop("Table Column Width") : tr_noop("Table Row Height"));
        if (h.activated)
            state.ruler.drag_sent = false;
        const ImVec2 p = ImGui::GetIO().MousePos;
        if (!h.active || !std::isfinite(p.x) || !std::isfinite(p.y))
            continue;
        const float target = ((columns ? p.x : p.y) - offset) / scale;
        // Moves under half a page point send nothing, so holding the pointer still does not fill
        // the session with commands. `pos` comes from the layout of this frame, so each new
        // command covers only the distance still left.
        if (!std::isfinite(target) || std::abs(target - pos) < 0.5f)
            continue;
        float across = first_column_mid;
        if (columns) {
            // The middle of the first row the border runs through.
            const auto row = std::ranges::find_if(table.rows, [&](const engine::RowBand& band_row) {
                return std::ranges::find(band_row.borders, static_cast<std::uint32_t>(i)) != band_row.borders.end();
            });
            const engine::RowBand& through = row != table.rows.end() ? *row : table.rows.front();
            across = (through.top + through.bottom) / 2;
        }
        // The start lies on the border itself and the end differs from it along the dragged axis
        // only. A column border at 100 dragged to 110 in a row centred on 300 goes from (100, 300)
        // to (110, 300).
        const double x = columns ? pos : across, y = columns ? across : pos;
        const double to_x = columns ? target : across, to_y = columns ? across : target;
        send_drag_step(state, state.ruler.drag_sent, "table.resizeDrag",
                       json::Value::object({{"page", static_cast<std::uint64_t>(page)},
                                            {"x", x},
                                            {"y", y},
                                            {"toX", to_x},
                                            {"toY", to_y}}));
    }
    // The loop skips with `continue` and never returns, so this pop always pairs with the push
    // above it.
    list->PopClipRect();
}

// One margin handle: the resize cursor and tooltip on hover, and the drag sending the margin.
void margin_handle(AppState& state, MarginSide side, const Rect& zone, const RulerAxis& axis, float page_top,
                   LazySection& lazy_section)
{
    const std::string id = "ruler_margin:" + std::to_string(static_cast<int>(side));
    const Handle h = ruler_handle(state, id.c_str(), zone);
    const bool vertical = side == MarginSide::Top || side == MarginSide::Bottom;
    if (h.hovered || h.active)
        ImGui::SetMouseCursor(vertical ? ImGuiMouseCursor_ResizeNS : ImGuiMouseCursor_ResizeEW);
    if (h.hovered && !h.active)
        tooltip(margin_tooltip(side));
    // A new press opens a new undo step: the first margin sent after this does not join an earlier
    // drag.
    if (h.activated)
        state.ruler.drag_sent = false;
    if (!h.active)
        return;
    const ImVec2 p = ImGui::GetIO().MousePos;
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
        return;
    // Margins are the page's own: measured from its left edge whatever the paragraph's direction.
    const Point2 local{(p.x - axis.page_left) / axis.scale, (p.y - page_top) / axis.scale};
    // Reached only while the handle is held, which keeps the walk over the section list out of
    // ordinary frames.
    const doc::SectionProps& section = lazy_section.get();
    const float margin = margin_from_drag(side, local, section);
    const float current = side == MarginSide::Left    ? section.marginLeft
                          : side == MarginSide::Right ? section.marginRight
                          : side == MarginSide::Top   ? section.marginTop
                                                      : section.marginBottom;
    // The margin is sent only when it differs from the stored one, so a pointer at rest, or one
    // whose position gives the same margin, adds no command.
    if (std::abs(margin - current) < 0.01f)
        return;
    send_drag_step(state, state.ruler.drag_sent, "layout.margins",
                   json::Value::object({{std::string(margin_key(side)), engine::finite_or_null(margin)}}));
}

}

bool rulers_shown(const AppState& state)
{
    // Both the canvas area and the drawing ask this function, so the bands take up room in exactly
    // the views in which they are painted.
    const engine::ViewState& view = state.session.view;
    return view.ruler && view.mode == engine::ViewMode::Print && !view.readMode;
}

RulerBands ruler_bands(const Rect& area, bool rtl_interface)
{
    RulerBands bands;
    // The band shrinks with a small area: one 10 points high gives a band no higher than 10, and a
    // negative height gives zero.
    const float band = std::min(kRulerBand, std::max(area.height(), 0.0f));
    bands.horizontal = rect_of(area.min.x, area.min.y, area.max.x, area.min.y + band);
    const float side = std::min(kRulerBand, std::max(area.width(), 0.0f));
    // The vertical ruler and the corner move to the right edge in a right-to-left interface; the
    // horizontal ruler keeps the full width in both cases.
    const float x0 = rtl_interface ? area.max.x - side : area.min.x;
    // Starts below the horizontal band. The larger of the two values keeps the bottom from rising
    // above the top when the area is low.
    bands.vertical = rect_of(x0, area.min.y + band, x0 + side, std::max(area.max.y, area.min.y + band));
    // The corner lies inside the horizontal band, not beside it, so the drawing has to clip the
    // strip to keep it off the kind box.
    bands.corner = rect_of(x0, area.min.y, x0 + side, area.min.y + band);
    return bands;
}

Rect canvas_area_beside_rulers(const AppState& state, const Rect& area)
{
    if (!rulers_shown(state))
        return area;
    const RulerBands bands = ruler_bands(area, interface_is_rtl(state));
    const bool rtl = interface_is_rtl(state);
    // Takes the same bands the drawing uses, so page and rulers meet without a gap. In a
    // right-to-left interface the free area ends where the vertical ruler begins. A low area gives
    // a height of zero rather than less.
    return rect_of(rtl ? area.min.x : bands.vertical.max.x, bands.horizontal.max.y,
                   rtl ? bands.vertical.min.x : area.max.x, std::max(area.max.y, bands.horizontal.max.y));
}

void draw_canvas_rulers(AppState& state, const Rect& area, std::span<const InputEvent> events)
{
    if (!rulers_shown(state)) {
        // A tab drag left over from before the rulers were hidden would otherwise go on, or
        // commit, when they come back.
        state.ruler.tab_drag.reset();
        return;
    }
    const bool rtl_interface = interface_is_rtl(state);
    const RulerBands bands = ruler_bands(area, rtl_interface);
    const RulerColours colours = ruler_colours(current_palette(state));
    const CanvasState& canvas = *state.canvas;

    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav |
                                   ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollWithMouse;
    // These three pushes are matched by the single pop of 3 at the end, so the function must not
    // return in between. The small minimum size is needed because ImGui's default one can exceed
    // the thickness of a band.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));

    // The page measured, its rectangle and scale.
    // Held for the frame: a command sent by a drag replaces the canvas's layout.
    const layout::SharedDocLayout held = canvas.layout;
    const layout::DocLayout* laid_out = held.get();
    // Stays empty when there is no layout, no page, or no screen rectangle for the page. Then only
    // the bands and the tab kind box are drawn.
    std::optional<std::size_t> page;
    if (laid_out && !laid_out->pages.empty()) {
        // The current page can lie beyond a layout that has become shorter: index 7 with five
        // pages is taken as 4.
        const std::size_t p = std::min<std::size_t>(canvas.current_page, laid_out->pages.size() - 1);
        if (p < state.page_screen_rects.size())
            page = p;
    }

    // ---- Horizontal ruler
    ImGui::SetNextWindowPos(iv(bands.horizontal.min));
    // At least 1 point each way, since ImGui reads a size of 0 as a request to fit the content.
    ImGui::SetNextWindowSize(ImVec2(std::max(bands.horizontal.width(), 1.0f), std::max(bands.horizontal.height(), 1.0f)));
    if (ImGui::Begin("canvas.ruler.horizontal", nullptr, flags)) {
        ImDrawList* list = ImGui::GetWindowDrawList();
        list->AddRectFilled(iv(bands.horizontal.min), iv(bands.horizontal.max), colours.band);
        list->AddRectFilled(iv(bands.corner.min), iv(bands.corner.max), colours.band);
        ruler_tab_kind_box(state, list, bands.corner, colours);
        state.widgets.push_back({"ruler.horizontal", bands.horizontal, true, false});
        if (page) {
            const layout::LayoutPage& shown = laid_out->pages[*page];
            const Rect& rect = state.page_screen_rects[*page];
            const float s = page_screen_scale(state.page_screen_rects, canvas.pages, *page, canvas.scale);
            LazySection section(state.session.document, shown.section);
            const doc::Pos& focus = state.session.selection.focus;
            const bool rtl = caret_paragraph_state(state.session).rtl;
            // Inside a table cell the indents and tab stops count from the cell's text area
            // instead of the page's text block.
            const auto cell = caret_cell_area(state.session.document, shown, focus);
            const float area_left = cell ? cell->first : shown.body_rect.x;
            const float area_width = cell ? cell->second : shown.body_rect.w;
            // The zero of the ruler, measured from the page edge at which the paragraph's lines
            // start. On a page 612 wide with an area at 90 that is 450 wide, it is 90 for
            // left-to-right text and 612 - 540 = 72 for right-to-left.
            const float origin = rtl ? shown.width - (area_left + area_width) : area_left;
            const RulerAxis axis{rect.min.x, s, shown.width, rtl};
            const RulerUnit unit = ruler_unit(engine::effective_units(state.session.options, state.session.locale));
            const float strip_top = bands.horizontal.min.y + kRulerStripStart;
            const float strip_bottom = bands.horizontal.max.y - kRulerStripEnd;
            const float strip_mid = (strip_top + strip_bottom) / 2;
            // The strip is clipped beside the corner so that it never covers the kind box.
            const float clip_left = rtl_interface ? bands.horizontal.min.x : bands.corner.max.x;
            const float clip_right = rtl_interface ? bands.corner.min.x : bands.horizontal.max.x;
            list->PushClipRect(ImVec2(clip_left, bands.horizontal.min.y), ImVec2(clip_right, bands.horizontal.max.y),
                               true);
            const float page_right = rect.min.x + shown.width * s;
            list->AddRectFilled(ImVec2(rect.min.x, strip_top), ImVec2(page_right, strip_bottom), colours.page);
            // The light area shows the page's text block in its true place, even when the origin
            // belongs to a cell or counts from the right.
            const float text_left = rect.min.x + shown.body_rect.x * s;
            const float text_right = rect.min.x + (shown.body_rect.x + shown.body_rect.w) * s;
            list->AddRectFilled(ImVec2(text_left, strip_top), ImVec2(text_right, strip_bottom), colours.text_area);
            draw_marks(list, ruler_marks(origin, shown.width, unit, s), false, strip_mid,
                       [&](float at) { return axis.to_screen(at); }, colours);
            // The table's grips come before the indent markers, which sit just inside the borders.
            const auto table = caret_table(state.session.document, shown, focus);
            // `table` is worked out from the layout held for this frame, so its borders match the
            // page as drawn.
            if (table)
                table_markers(state, list, true, *table, *page, bands.horizontal, rect.min.x, s, colours);

            // The caret paragraph's indents and tab stops.
            const doc::Paragraph* paragraph = doc::paragraph_at(state.session.document, focus.story, focus.path);
            // Without a paragraph at the caret this stays empty; indents and tab stops are then
            // left out, while the margin handles are still offered.
            std::optional<doc::ResolvedParaFormat> format;
            if (paragraph)
                format = doc::resolve_para_style(*state.session.document.styles, paragraph->props());
            if (format) {
                const float left = format->indentLeft, right = format->indentRight, first = format->indentFirst;
                // The first line indent is relative to the left one. With left 36 and first -18
                // the upper marker stands at 18 and the lower at 36, a hanging indent. Both
                // markers therefore shift together when only the left indent changes.
                const float xa = axis.to_screen(origin + left + first);
                const float xb = axis.to_screen(origin + left);
                // The right indent counts inwards from the far end of the area: an area 450 wide
                // with an indent of 20 puts the marker 430 after the origin.
                const float xc = axis.to_screen(origin + area_width - right);
                const float hw = kMarkerWidth / 2;
                const auto triangle = [&](float x, float tip_y, float base_y) {
                    list->AddTriangleFilled(ImVec2(x, tip_y), ImVec2(x + hw, base_y), ImVec2(x - hw, base_y),
                                            colours.marker);
                    list->AddTriangle(ImVec2(x, tip_y), ImVec2(x + hw, base_y), ImVec2(x - hw, base_y),
                                      colours.outline, 1);
                };
                // First line: hanging from the strip's top.
                triangle(xa, strip_top + kMarkerHeight, strip_top);
                // Left: a triangle standing 3 points above the strip's bottom on a small box.
                const float left_base = strip_bottom - 3 - 4;
                triangle(xb, left_base - kMarkerHeight, left_base);
                list->AddRectFilled(ImVec2(xb - hw, left_base), ImVec2(xb + hw, left_base + 4), colours.marker);
                list->AddRect(ImVec2(xb - hw, left_base), ImVec2(xb + hw, left_base + 4), colours.outline, 0, 0, 1);
                // Right: standing 1 point above the strip's bottom.
                triangle(xc, strip_bottom - 1 - kMarkerHeight, strip_bottom - 1);

                // `value` turns the pointer's distance into the parameter's name, the wanted
                // indent and the present one, so the three markers share one drag path.
                const auto indent_drag = [&](const char* id, const Rect& zone, std::string_view tip, auto value) {
                    const Handle h = ruler_handle(state, id, zone);
                    if (h.hovered && !h.active)
                        tooltip(tip);
                    if (h.activated)
                        state.ruler.drag_sent = false;
                    const float px = ImGui::GetIO().MousePos.x;
                    if (!h.active || !std::isfinite(px))
                        return;
                    // Measured from the ruler's zero in the paragraph's own direction, so the same
                    // helpers serve both directions of text.
                    const float d = axis.from_screen(px) - origin;
                    const auto [key, wanted, current] = value(d);
                    if (std::abs(wanted - current) < 0.01f)
                        return;
                    send_drag_step(state, state.ruler.drag_sent, "para.indents",
                                   json::Value::object({{key, engine::finite_or_null(wanted)}}));
                };
                const float zone = kIndentZone / 2;
                // With no first line indent this marker and the left one share an x and are told
                // apart by height alone: this zone hangs from the top of the strip, the other
                // stands near its bottom.
                indent_drag("ruler_first", rect_of(xa - zone, strip_top, xa + zone, strip_top + kMarkerHeight + 2),
                            tr_noop("First Line Indent"), [&](float d) {
                                return std::tuple{"firstLine", first_line_from_drag(d, left), first};
                            });
                indent_drag("ruler_left", rect_of(xb - zone, left_base - kMarkerHeight, xb + zone, left_base + 4),
                            tr_noop("Left Indent"), [&](float d) {
                                return std::tuple{"left", left_indent_from_drag(d, origin, area_width), left};
                            });
                indent_drag("ruler_right",
                            rect_of(xc - zone, strip_bottom - 1 - kMarkerHeight, xc + zone, strip_bottom),
                            tr_noop("Right Indent"), [&](float d) {
                                return std::tuple{"right", right_indent_from_drag(d, area_width), right};
                            });
            }
            // The margin handles, at the text block's edges whatever the paragraph's direction.
            margin_handle(state, MarginSide::Left, rect_of(text_left - 10, strip_top, text_left + 3, strip_bottom),
                          axis, rect.min.y, section);
            // Reaches 10 points into the margin but only 3 into the text, as on the left side. The
            // indent markers often sit right at this edge; being submitted earlier, they win where
            // the zones overlap.
            margin_handle(state, MarginSide::Right,
                          rect_of(text_right - 3, strip_top, text_right + 10, strip_bottom), axis, rect.min.y, section);
            if (format) {
                std::vector<doc::TabStop> stops;
                for (const doc::TabStop& stop : format->tabs) {
                    // A Clear entry cancels a stop instead of setting one, so it has no marker to
                    // show or drag.
                    if (stop.align != doc::TabAlign::Clear)
                        stops.push_back(stop);
                }
                RulerGeometry g;
                g.axis = axis;
                g.origin = origin;
                g.ruler_rect = bands.horizontal;
                // Only the part of the page that is visible beside the corner takes clicks. If the
                // page ends at 20 while the visible part begins at 30, the rectangle comes out
                // with a negative width, and ruler_handle then refuses it.
                g.strip_rect = rect_of(std::max(std::min(rect.min.x, page_right), clip_left), strip_top,
                                       std::min(std::max(rect.min.x, page_right), clip_right), strip_bottom);
                g.max_pos = area_width;
                // Half the distance between two ticks: a unit of 72 points with 8 ticks snaps to
                // 72 / 16 = 4.5 points.
                g.snap_step = unit.points / static_cast<float>(unit.ticks * 2);
                g.right_to_left = rtl;
                // Escape from the toolkit's keyboard or from the frame's own key events.
                const bool escape = ImGui::IsKeyPressed(ImGuiKey_Escape, false) ||
                                    std::ranges::any_of(events, [](const InputEvent& e) {
                                        const auto* key = std::get_if<KeyEvent>(&e);
                                        return key && key->pressed && key->key.name == "Escape";
                                    });
                // Comes last because its handle for adding stops spans the whole strip; submitted
                // earlier, it would take the presses meant for the indents and margins.
                ruler_tabs(state, list, g, stops, colours, escape);
            }
            list->PopClipRect();
        }
    }
    // ImGui needs this call after every Begin, even one that returned false, so it stands outside
    // the condition.
    ImGui::End();

    // ---- Vertical ruler
    ImGui::SetNextWindowPos(iv(bands.vertical.min));
    ImGui::SetNextWindowSize(ImVec2(std::max(bands.vertical.width(), 1.0f), std::max(bands.vertical.height(), 1.0f)));
    if (ImGui::Begin("canvas.ruler.vertical", nullptr, flags)) {
        ImDrawList* list = ImGui::GetWindowDrawList();
        list->AddRectFilled(iv(bands.vertical.min), iv(bands.vertical.max), colours.band);
        state.widgets.push_back({"ruler.vertical", bands.vertical, true, false});
        if (page) {
            const layout::LayoutPage& shown = laid_out->pages[*page];
            const Rect& rect = state.page_screen_rects[*page];
            // The same page and scale as on the horizontal ruler, still taken from the layout held
            // at the start of the frame, even if a drag above has already replaced the canvas's
            // own.
            const float s = page_screen_scale(state.page_screen_rects, canvas.pages, *page, canvas.scale);
            LazySection section(state.session.document, shown.section);
            const RulerUnit unit = ruler_unit(engine::effective_units(state.session.options, state.session.locale));
            const float strip_left = bands.vertical.min.x + kRulerStripStart;
            const float strip_right = bands.vertical.max.x - kRulerStripEnd;
            const float strip_mid = (strip_left + strip_right) / 2;
            list->PushClipRect(iv(bands.vertical.min), iv(bands.vertical.max), true);
            // A cap on very tall pages: it bounds the marks that have to be made and drawn in one
            // frame.
            const float height = std::min(shown.height, 20000.0f);
            list->AddRectFilled(ImVec2(strip_left, rect.min.y), ImVec2(strip_right, rect.min.y + height * s),
                                colours.page);
            const float text_top = rect.min.y + shown.body_rect.y * s;
            const float text_bottom = rect.min.y + (shown.body_rect.y + shown.body_rect.h) * s;
            list->AddRectFilled(ImVec2(strip_left, text_top), ImVec2(strip_right, text_bottom), colours.text_area);
            // Zero is the top of the page's text block, also when the caret is in a table cell;
            // the horizontal ruler moves its origin to the cell.
            draw_marks(list, ruler_marks(shown.body_rect.y, height, unit, s), true, strip_mid,
                       [&](float at) { return rect.min.y + at * s; }, colours);
            if (const auto table = caret_table(state.session.document, shown, state.session.selection.focus))
                table_markers(state, list, false, *table, *page, bands.vertical, rect.min.y, s, colours);
            // margin_handle reads only the left edge and the scale from this, so the direction is
            // left as left-to-right.
            const RulerAxis axis{rect.min.x, s, shown.width, false};
            // Reaches 4 points to both sides of the edge. The table's row grips were submitted
            // before it and keep their presses where a row ends close to the text block's edge.
            margin_handle(state, MarginSide::Top, rect_of(strip_left, text_top - 4, strip_right, text_top + 4), axis,
                          rect.min.y, section);
            margin_handle(state, MarginSide::Bottom,
                          rect_of(strip_left, text_bottom - 4, strip_right, text_bottom + 4), axis, rect.min.y,
                          section);
            list->PopClipRect();
        }
    }
    ImGui::End();
    ImGui::PopStyleVar(3);
}

}
