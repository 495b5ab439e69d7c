/*
 * Builds and draws the menu that opens on the canvas, and tells which picture lies under a point.
 * draw_canvas_context_menu runs each frame: it takes a pending anchor to open the popup, then
 * rebuilds the entries from the session, so they follow the current selection. Entries are plain
 * data, a label with a command and its parameters; draw_entries draws them level by level and
 * hands back the chosen one, and run_entry dispatches it after the popup has been ended. While an
 * equation is edited its own entries replace the proofing, synonym and general sections.
 */
#include "ui/canvas/context_menu.h"

#include "ui/canvas/canvas.h"
#include "ui/canvas/context_menu_proofing.h"

#include "doc/inline_object.h"
#include "doc/paragraph.h"
#include "engine/caret_geometry.h"
#include "doc/story.h"
#include "doc/table.h"
#include "engine/cmd/fields/fields.h"
#include "engine/cmd/objects/object_refs.h"
#include "engine/cmd/references/references.h"
#include "engine/command_table.h"
#include "engine/executor.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "ui/frame/app_state.h"
#include "ui/panes/diacritics_review.h"
#include "ui/panes/irab_word_popup.h"
#include "ui/panes/language/synonyms.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/ribbon/contextual_tabs.h"
#include "ui/ribbon/ribbon.h"
#include "ui/shell/control_dispatch.h"
#include "ui/widgets/item_rect.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <optional>
#include <string>

namespace calvera::ui {

namespace {

// OpenPopup and BeginPopup must get the same id at the same level of the id stack, or the menu
// would not open.
constexpr const char* kPopupId = "canvas.context";
// An object's character, U+FFFC, is three bytes of UTF-8.
constexpr std::uint64_t kObjectBytes = 3;
// Blanks wide enough for a check mark of the interface font's size and a gap after it.
constexpr std::string_view kCheckRoom = "     ";

// A paragraph in a table cell sits at a path of table, row, cell, paragraph: four entries at least.
bool in_table(const engine::Selection& selection) { return selection.focus.path.size() >= 4; }

// The label is given in English, marked for translation with tr_noop where it is a literal;
// draw_entries translates it when drawing, and the English form also goes into the widget record.
ContextMenuEntry item(std::string_view label, std::string_view command, json::Value params = json::Value::object())
{
    return ContextMenuEntry{label, command, std::move(params), false, {}, {}};
}

ContextMenuEntry separator() { return ContextMenuEntry{}; }

// Needs at least one entry: draw_entries recognises a submenu by its list not being empty, and has
// no command to run for it otherwise.
ContextMenuEntry submenu(std::string_view label, std::vector<ContextMenuEntry> entries)
{
    return ContextMenuEntry{label, {}, json::Value::object(), false, std::move(entries), {}};
}

// Columns of a table as the grid and its widest row count them, each span between 1 and 63.
std::uint32_t table_columns(const doc::Table& table)
{
    // A row can reach past the grid, so the larger count is taken. With 3 grid columns and a row
    // whose spans are 2, 1 and 1 the answer is 4; a span of 0 counts as 1.
    std::uint64_t widest = table.grid.size();
    for (const doc::Row& row : table.rows) {
        std::uint64_t sum = 0;
        for (const doc::Cell& cell : row.cells)
            sum += std::clamp<std::uint32_t>(cell.props.span, 1, 63);
        widest = std::max(widest, sum);
    }
    return static_cast<std::uint32_t>(widest);
}

// The insert and delete submenus, the text direction and the properties are offered for any shape;
// the rest depend on how much of the table is selected, so table_selection_shape decides what
// appears here.
void add_table_items(std::vector<ContextMenuEntry>& out, TableSelectionShape shape)
{
    out.push_back(separator());
    out.push_back(submenu(tr_noop("Insert"), {item(tr_noop("Insert Columns to the Left"), "table.insertColumnLeft"),
                                              item(tr_noop("Insert Columns to the Right"), "table.insertColumnRight"),
                                              item(tr_noop("Insert Rows Above"), "table.insertRowAbove"),
                                              item(tr_noop("Insert Rows Below"), "table.insertRowBelow")}));
    out.push_back(submenu(tr_noop("Delete"), {item(tr_noop("Delete Cells"), "table.deleteCells"),
                                              item(tr_noop("Delete Columns"), "table.deleteColumn"),
                                              item(tr_noop("Delete Rows"), "table.deleteRow"),
                                              item(tr_noop("Delete Table"), "table.deleteTable")}));
    using enum TableSelectionShape;
    // Merging needs more than one cell. A whole table is left out of this test, so it gets AutoFit
    // and the caption instead.
    if (shape == SeveralCells || shape == WholeRows || shape == WholeColumns)
        out.push_back(item(tr_noop("Merge Cells"), "table.merge"));
    if (shape == OneCell)
        out.push_back(item(tr_noop("Split Cells"), "table.split"));
    if (shape == WholeRows || shape == WholeColumns || shape == WholeTable) {
        out.push_back(item(tr_noop("Distribute Rows"), "table.distributeRows"));
        out.push_back(item(tr_noop("Distribute Columns"), "table.distributeColumns"));
    }
    // The three entries run one command and differ only in its mode.
    if (shape == WholeTable)
        out.push_back(submenu(
            tr_noop("AutoFit"),
            {item(tr_noop("AutoFit Contents"), "table.autofit", json::Value::object({{"mode", "contents"}})),
             item(tr_noop("AutoFit Window"), "table.autofit", json::Value::object({{"mode", "window"}})),
             item(tr_noop("Fixed Column Width"), "table.autofit", json::Value::object({{"mode", "fixed"}}))}));
    out.push_back(item(tr_noop("Text Direction"), "table.textDirection"));
    if (shape == WholeTable)
        out.push_back(item(tr_noop("Insert Caption…"), "references.caption"));
    out.push_back(item(tr_noop("Table Properties…"), "table.properties"));
}

// The fields in the selection, else the table of contents the caret stands in, can be updated
// from the menu.
void add_field_items(std::vector<ContextMenuEntry>& out, const engine::Session& session)
{
    // Fields in the selection come first, and the early return leaves out the table of contents,
    // so the menu holds at most one "Update Field".
    if (!engine::fields_in_selection(session).empty()) {
        out.push_back(separator());
        out.push_back(item(tr_noop("Update Field"), "references.updateFields"));
        out.push_back(item(tr_noop("Edit Field…"), "fields.setCode"));
        out.push_back(item(tr_noop("Toggle Field Codes"), "fields.toggleCode"));
        return;
    }
    const doc::Pos& focus = session.selection.focus;
    // A path of one to three entries is a place outside a table cell, since a cell's paragraph
    // needs four. path[0] is read below, so an empty path must be turned away here.
    if (!focus.story.is_body() || focus.path.empty() || focus.path.size() > 3)
        return;
    const auto toc = engine::find_toc(session.document);
    // Both ends of the range are included: for a table of contents over blocks 2 to 9, a caret in
    // block 9 gets the entry and one in block 10 does not.
    if (toc && toc->first <= focus.path[0] && focus.path[0] <= toc->second) {
        out.push_back(separator());
        out.push_back(item(tr_noop("Update Field"), "references.updateToc"));
    }
}

// checkable is set even when the entry is not checked, so that room for the mark is kept and the
// labels of the group line up.
ContextMenuEntry check_item(std::string_view label, std::string_view command, json::Value params, bool checked)
{
    ContextMenuEntry entry = item(label, command, std::move(params));
    entry.checkable = true;
    entry.checked = checked;
    return entry;
}

// A plain entry is drawn enabled without asking is_entry_enabled, and shows no shortcut.
ContextMenuEntry plain_item(std::string_view label, std::string_view command, json::Value params = json::Value::object())
{
    ContextMenuEntry entry = item(label, command, std::move(params));
    entry.plain = true;
    return entry;
}

void run_entry(AppState& state, const ContextMenuEntry& entry)
{
    // Failures reach the status line through the notices; the menu itself shows nothing.
    if (auto result = dispatch_command(state, entry.command, entry.params); !result)
        state.notices.push_back(result.error());
    // After other commands the canvas asks for the keyboard focus back, whether or not they
    // succeeded. The "ui." ones, such as ui.dialog, are left out so that the focus is not drawn
    // away from what they open.
    if (!entry.command.starts_with("ui."))
        state.canvas_focus_request = true;
}

std::string shortcut_of(const AppState& state, std::string_view command)
{
    // A session without a command table, or a command not found in it, gives an empty text, and
    // the row then shows no shortcut.
    const engine::CommandSpec* spec =
        state.session.commands ? engine::command_spec_by_id(*state.session.commands, command) : nullptr;
    if (!spec)
        return {};
    // Only the first of the alternatives is shown.
    const std::string_view keys = spec->shortcut;
    // When there is no " / ", find gives npos and substr keeps the whole text. "Mod+X /
    // Shift+Delete" becomes "Mod+X" here and "Ctrl+X" below.
    std::string first(keys.substr(0, keys.find(" / ")));
    // "Mod" is the command key of the platform, Ctrl here.
    if (first.starts_with("Mod"))
        first.replace(0, 3, "Ctrl");
    return first;
}

// The entries of one level; the chosen one, if any, this frame. Each is recorded as "menu:", its
// command, ":" and its English label (a submenu by its label alone), whatever the interface's language.
std::optional<ContextMenuEntry> draw_entries(AppState& state, const std::vector<ContextMenuEntry>& entries, bool rtl)
{
    std::optional<ContextMenuEntry> chosen;
    for (const ContextMenuEntry& entry : entries) {
        if (entry.separator()) {
            ImGui::Separator();
            continue;
        }
        const std::string label = std::string(tr(entry.english()));
        std::string shown = widget_label(label, rtl);
        // The check mark's room stands before the label, at the right in a right-to-left menu.
        if (entry.checkable)
            shown = rtl ? shown + std::string(kCheckRoom) : std::string(kCheckRoom) + shown;
        // The id comes from the translated label, so entries of one level need labels that differ.
        ImGui::PushID(label.c_str());
        if (!entry.submenu.empty()) {
            const bool open = ImGui::BeginMenu(shown.c_str());
            // Recorded before the inner entries are drawn, because each of those becomes the last
            // item in its turn.
            state.widgets.push_back({"menu:" + std::string(entry.english()), last_item_rect(), true, false});
            if (open) {
                // A choice at any depth is passed up through the levels, so the caller sees one
                // result and need not know where it was made.
                if (auto inner = draw_entries(state, entry.submenu, rtl))
                    chosen = std::move(inner);
                // EndMenu belongs only to a BeginMenu that returned true.
                ImGui::EndMenu();
            }
            ImGui::PopID();
            continue;
        }
        const bool enabled = entry.plain || is_entry_enabled(state, entry.command, entry.params);
        const std::string keys = entry.plain ? std::string() : shortcut_of(state, entry.command);
        // In a right-to-left interface the label starts at the right and the shortcut sits at the
        // left, mirroring the left-to-right row.
        ImGui::BeginDisabled(!enabled);
        // The row takes the full width available, so the shortcut can be set against its far edge.
        // The lower bound holds while the popup has little width of its own.
        const float row_width = std::max(ImGui::GetContentRegionAvail().x, kContextMenuMinWidth - 16);
        ImGui::PushStyleVar(ImGuiStyleVar_SelectableTextAlign, ImVec2(rtl ? 1.0f : 0.0f, 0.5f));
        if (ImGui::Selectable(shown.c_str(), false, ImGuiSelectableFlags_None, ImVec2(row_width, 0)) && enabled)
            chosen = entry;
        ImGui::PopStyleVar();
        // The mark is drawn over the blanks put before the label, 2 in from the row's edge. With a
        // font size of 15 it is 10.5 wide, so in a right-to-left row ending at x = 300 it starts
        // at 287.5.
        if (entry.checked) {
            const Rect row = last_item_rect();
            const float size = ImGui::GetFontSize() * 0.7f;
            const float x = rtl ? row.max.x - size - 2 : row.min.x + 2;
            ImGui::RenderCheckMark(ImGui::GetWindowDrawList(), ImVec2(x, row.min.y + (row.height() - size) / 2),
                                   ImGui::GetColorU32(ImGuiCol_Text), size);
        }
        // The shortcut goes straight to the draw list instead of being an item, so the last item
        // is still the row when its rectangle is recorded below.
        if (!keys.empty()) {
            const Rect row = last_item_rect();
            note_drawn_text(keys);
            const float keys_w = ImGui::CalcTextSize(keys.c_str()).x;
            const float y = row.min.y + (row.height() - ImGui::GetTextLineHeight()) / 2;
            ImGui::GetWindowDrawList()->AddText(ImVec2(rtl ? row.min.x : row.max.x - keys_w, y),
                                                ImGui::GetColorU32(ImGuiCol_TextDisabled), keys.c_str());
        }
        // Separators and submenus leave the loop body before BeginDisabled, so the pair stays
        // balanced on each path.
        ImGui::EndDisabled();
        state.widgets.push_back({"menu:" + std::string(entry.command) + ":" + std::string(entry.english()),
                                 last_item_rect(), enabled, entry.checked});
        ImGui::PopID();
    }
    return chosen;
}

}

std::optional<doc::Pos> picture_under(const engine::Session& session, const engine::CaretGeometry& geometry,
                                      const layout::DocLayout& layout, std::size_t page, Point2 point,
                                      const doc::Pos& nearest)
{
    // The page is used as an index below, so one past the layout's end is turned away first.
    if (page >= layout.pages.size())
        return std::nullopt;
    // Point, picture boxes and caret rectangles are all compared in the page's own coordinates; a
    // point on the edge counts as inside.
    const auto inside = [&](float x, float y, float w, float h) {
        return point.x >= x && point.x <= x + w && point.y >= y && point.y <= y + h;
    };
    // A floating picture is an item of the page's own.
    const auto& on = layout.pages[page];
    for (const auto* list : {&on.body, &on.header, &on.footer}) {
        // Searched from the back, so where pictures of one list overlap the later one is found.
        // The body's pictures are tried before those of the header and footer.
        for (auto it = list->rbegin(); it != list->rend(); ++it) {
            const auto* box = it->get_if<layout::PictureBox>();
            if (box && inside(box->rect.x, box->rect.y, box->rect.w, box->rect.h))
                return doc::Pos{box->story, box->path, box->offset};
        }
    }
    // An inline one stands in its line between the caret places before and after its character;
    // the nearest caret place to the point is on one side of it or the other.
    const doc::Paragraph* paragraph = doc::paragraph_at(session.document, nearest.story, nearest.path);
    if (!paragraph)
        return std::nullopt;
    // A picture whose character takes offsets 10 to 13 is found from either side: from 10 by going
    // back 0, from 13 by going back 3.
    for (const std::uint64_t back : {std::uint64_t{0}, kObjectBytes}) {
        // Offsets are unsigned; going back 3 from less than 3 would wrap to a huge value.
        if (nearest.off < back)
            continue;
        doc::Pos start = nearest;
        start.off -= back;
        const doc::InlineObject* object = doc::object_at(*paragraph, start.off);
        if (!object || !std::holds_alternative<doc::InlineObject::Image>(object->value))
            continue;
        doc::Pos end = start;
        end.off += kObjectBytes;
        const auto a = geometry.caret_rect(start, page), b = geometry.caret_rect(end, page);
        // The box is built from both caret places, so both must exist and be on the page that was
        // asked about.
        if (!a || !b || a->page != page || b->page != page)
            continue;
        const float top = std::min(a->y, b->y), bottom = std::max(a->y + a->height, b->y + b->height);
        // In right-to-left text the place after the picture lies to its left, so the sides are
        // ordered by position rather than by start and end.
        const float left = std::min(a->x, b->x), right = std::max(a->x, b->x);
        if (inside(left, top, right - left, bottom - top))
            return start;
    }
    return std::nullopt;
}

TableSelectionShape table_selection_shape(const engine::Session& session)
{
    using enum TableSelectionShape;
    if (const auto range = engine::cell_selection(session)) {
        const doc::Table* table = doc::table_at(session.document, range->story, range->table);
        // OneCell is the fallback whenever the shape cannot be worked out.
        if (!table || table->rows.empty())
            return OneCell;
        const std::uint32_t rows = static_cast<std::uint32_t>(table->rows.size());
        const std::uint32_t columns = table_columns(*table);
        // The last row and column are indices: in a table of 3 rows, first_row 0 and last_row 2
        // cover them all.
        const bool all_rows = range->first_row == 0 && range->last_row + 1 >= rows;
        const bool all_columns = range->first_col == 0 && range->last_col + 1 >= columns;
        // Must be tested first, since a whole table also satisfies both tests that follow.
        if (all_rows && all_columns)
            return WholeTable;
        // Every row but not every column means that complete columns are selected, and the other
        // way round below.
        if (all_rows)
            return WholeColumns;
        if (all_columns)
            return WholeRows;
        // Decided by the number of cells and not by the extent of the range, so a range that holds
        // a single cell still offers Split Cells.
        return engine::cells_in_cell_selection(*range, *table).size() > 1 ? SeveralCells : OneCell;
    }
    // Without a cell selection the two ends of the text selection are compared. Ends in different
    // stories, or with either one outside a table, give OneCell.
    const doc::Pos& a = session.selection.anchor;
    const doc::Pos& f = session.selection.focus;
    if (a.path.size() < 4 || f.path.size() < 4 || !(a.story == f.story))
        return OneCell;
    // The innermost table of each end: the path without its row, cell and paragraph.
    const auto table_of = [](const doc::Pos& p) { return std::span(p.path).first(p.path.size() - 3); };
    const auto ta = table_of(a), tf = table_of(f);
    // Ends in different tables, such as a cell and a table nested in it, are not taken as a
    // selection of several cells.
    if (!std::ranges::equal(ta, tf))
        return OneCell;
    // n is where the row stands in the path, with the column after it. For {4, 1, 2, 0} and {4, 1,
    // 3, 0} the table path is {4} and n is 1: the rows match, the columns 2 and 3 differ, so the
    // answer is SeveralCells.
    const std::size_t n = ta.size();
    const bool other_cell = a.path[n] != f.path[n] || a.path[n + 1] != f.path[n + 1];
    return other_cell ? SeveralCells : OneCell;
}

std::vector<ContextMenuEntry> context_menu_entries(const engine::Session& session)
{
    std::vector<ContextMenuEntry> out;
    const engine::Selection& selection = session.selection;
    // With nothing selected the ends coincide and there is nothing to read aloud.
    const bool collapsed = selection.anchor == selection.focus;
    if (!collapsed) {
        ContextMenuEntry read = item(tr_noop("Read Aloud"), "review.readAloud",
                                     json::Value::object({{"scope", "selection"}}));
        read.plain = true;
        out.push_back(std::move(read));
    }
    out.push_back(item(tr_noop("Cut"), "edit.cut"));
    out.push_back(item(tr_noop("Copy"), "edit.copy"));
    out.push_back(item(tr_noop("Paste"), "edit.paste"));
    out.push_back(separator());
    out.push_back(item(tr_noop("Font…"), "ui.dialog", json::Value::object({{"name", "font"}})));
    out.push_back(item(tr_noop("Paragraph…"), "ui.dialog", json::Value::object({{"name", "paragraph"}})));
    out.push_back(item(tr_noop("Link…"), "ui.dialog", json::Value::object({{"name", "link"}})));
    out.push_back(item(tr_noop("New Comment"), "review.newComment"));
    add_field_items(out, session);
    const bool picture = picture_is_selected(session);
    if (picture || !session.selected_objects.empty() || in_table(selection))
        out.push_back(item(tr_noop("View Alt Text…"), "view.altTextPane", json::Value::object({{"value", true}})));
    // Asked separately from the picture test because an object that is not a picture can be
    // wrapped too. One separator serves both groups.
    const bool object = engine::selected_inline_object(session).has_value();
    if (picture || object)
        out.push_back(separator());
    if (picture) {
        out.push_back(item(tr_noop("Change Picture…"), "ui.changePicture"));
        out.push_back(item(tr_noop("Reset Picture"), "picture.reset"));
        out.push_back(item(tr_noop("Size and Crop…"), "ui.tab", json::Value::object({{"tab", "Picture Format"}})));
    }
    if (object)
        out.push_back(submenu(tr_noop("Wrap Text"), wrap_text_entries(session)));
    // Added last, so the table's entries follow those for a picture or object inside a cell.
    if (in_table(selection))
        add_table_items(out, table_selection_shape(session));
    return out;
}

std::vector<ContextMenuEntry> wrap_text_entries(const engine::Session& session)
{
    // Left unset when no drawing object with a placement is selected. An unset value equals none
    // of the kinds, so no entry is checked then.
    std::optional<doc::WrapKind> wrap;
    std::optional<doc::RelFrom> base;
    // With several objects selected, the marks show the state of the first.
    if (const auto selected = engine::first_selected_object(session); selected && engine::is_drawing_object(selected->object)) {
        if (const doc::Float* placement = engine::placement_of(selected->object)) {
            wrap = placement->wrap;
            // The vertical base alone decides between moving with the text and staying fixed.
            base = placement->vRel;
        }
    }
    struct Kind {
        std::string_view label;
        std::string_view name;
        doc::WrapKind wrap;
    };
    static constexpr Kind kinds[] = {
        {tr_noop("In Line with Text"), "inline", doc::WrapKind::Inline},
        {tr_noop("Square"), "square", doc::WrapKind::Square},
        {tr_noop("Tight"), "tight", doc::WrapKind::Tight},
        {tr_noop("Through"), "through", doc::WrapKind::Through},
        {tr_noop("Top and Bottom"), "topAndBottom", doc::WrapKind::TopAndBottom},
        {tr_noop("Behind Text"), "behindText", doc::WrapKind::BehindText},
        {tr_noop("In Front of Text"), "inFrontOfText", doc::WrapKind::InFrontOfText},
    };
    std::vector<ContextMenuEntry> out;
    for (const Kind& kind : kinds)
        out.push_back(check_item(kind.label, "arrange.wrap", json::Value::object({{"wrap", kind.name}}), wrap == kind.wrap));
    out.push_back(separator());
    // Measured from the page or one of its margins, a floating object keeps its place on the page;
    // from its paragraph, line or column it moves with the text.
    using enum doc::RelFrom;
    // An inline object is part of its line, so neither of the two position entries is checked for
    // it.
    const bool floats = wrap && *wrap != doc::WrapKind::Inline;
    const bool fixed = floats && (base == Margin || base == Page || base == TopMargin || base == BottomMargin ||
                                  base == InsideMargin || base == OutsideMargin);
    // For a floating object exactly one of these two is checked. A square wrap measured from the
    // page gives floats and fixed both true, so the mark goes to "Fix Position on Page". Both run
    // the same command, with true or false.
    out.push_back(check_item(tr_noop("Move with Text"), "arrange.moveWithText", json::Value::object({{"value", true}}),
                             floats && !fixed));
    out.push_back(check_item(tr_noop("Fix Position on Page"), "arrange.moveWithText",
                             json::Value::object({{"value", false}}), fixed));
    return out;
}

// Takes the session as mutable because it asks the engine through commands. It is called on each
// frame the equation menu is open.
std::vector<ContextMenuEntry> equation_menu_entries(engine::Session& session)
{
    std::vector<ContextMenuEntry> out;
    // A failed query leaves out only the structure entries; the fixed ones below are still listed.
    if (auto actions = engine::execute(session, "equation.structureActions", json::Value::object())) {
        const json::Value* list = actions->get("actions");
        if (list && list->as_array()) {
            for (const json::Value& action : *list->as_array()) {
                const json::Value* label = action.get("label");
                const json::Value* id = action.get("action");
                // Skips an action without a usable label or id, since it could be neither shown
                // nor run.
                if (!label || !label->is_string() || label->str().empty() || !id || !id->is_string())
                    continue;
                json::Value params = json::Value::object({{"action", *id}});
                // The level is passed back only when the action came with one.
                if (const json::Value* level = action.get("level"))
                    params.set("level", *level);
                ContextMenuEntry entry = plain_item({}, "equation.structure", std::move(params));
                // This label comes from the engine at run time, so it is stored as the entry's own
                // text in place of a marked literal.
                entry.text = label->str();
                out.push_back(std::move(entry));
            }
        }
    }
    out.push_back(separator());
    // If the query fails or gives no boolean the equation is treated as inline, and the entry
    // offers the change to display.
    bool display = false;
    if (auto info = engine::execute(session, "equation.get", json::Value::object())) {
        const json::Value* shown = info->get("display");
        display = shown && shown->is_bool() && shown->boolean();
    }
    out.push_back(display ? plain_item(tr_noop("Change to Inline"), "equation.display", json::Value::object({{"value", false}}))
                          : plain_item(tr_noop("Change to Display"), "equation.display", json::Value::object({{"value", true}})));
    out.push_back(plain_item(tr_noop("Professional"), "equation.convert", json::Value::object({{"to", "professional"}})));
    out.push_back(plain_item(tr_noop("Linear"), "equation.convert", json::Value::object({{"to", "linear"}})));
    out.push_back(plain_item(tr_noop("Equation Number"), "equation.number"));
    out.push_back(plain_item(tr_noop("Close Equation"), "equation.exit"));
    return out;
}

void draw_canvas_context_menu(AppState& state, std::span<const InputEvent> events)
{
    CanvasState& canvas = *state.canvas;
    const bool rtl = interface_is_rtl(state);
    // Taking the anchor out of the canvas state makes each request open the menu once; left in
    // place, it would reopen and move the menu on each frame.
    if (const auto anchor = std::exchange(canvas.context_menu_anchor, std::nullopt)) {
        // The menu opens from the pointer toward the reading direction's end.
        ImGui::SetNextWindowPos(ImVec2(anchor->x, anchor->y), ImGuiCond_Always, ImVec2(rtl ? 1.0f : 0.0f, 0));
        ImGui::OpenPopup(kPopupId);
        note_menu_proofing_issue(state);
    }
    const bool equation = state.session.equation_edit.has_value();
    // The constraint applies to the next window only, so it is set again on each frame before
    // BeginPopup.
    ImGui::SetNextWindowSizeConstraints(ImVec2(equation ? kEquationMenuMinWidth : kContextMenuMinWidth, 0),
                                        ImVec2(FLT_MAX, FLT_MAX));
    if (!ImGui::BeginPopup(kPopupId, ImGuiWindowFlags_NoMove)) {
        // The popup is closed, however that came about, so the issue noted when it opened is let
        // go. EndPopup must not be called on this path.
        forget_menu_proofing_issue(state);
        return;
    }
    // Escape closes the menu, from the toolkit's keyboard or from the frame's own key events.
    const bool escape = ImGui::IsKeyPressed(ImGuiKey_Escape, false) ||
                        std::ranges::any_of(events, [](const InputEvent& e) {
                            const auto* key = std::get_if<KeyEvent>(&e);
                            return key && key->pressed && key->key.name == "Escape";
                        });
    // Handled before anything is drawn, so no entry can be chosen in the frame that closes the
    // menu.
    if (escape) {
        ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
        return;
    }
    // While an equation is being edited its own menu stands alone.
    if (equation) {
        // Here and in the sections below the popup is closed and ended before the choice runs, so
        // the command does its work outside the menu's window. Each path past BeginPopup calls
        // EndPopup once.
        if (auto chosen = draw_entries(state, equation_menu_entries(state.session), rtl)) {
            ImGui::CloseCurrentPopup();
            ImGui::EndPopup();
            run_entry(state, *chosen);
            return;
        }
        ImGui::EndPopup();
        return;
    }
    // The sections are drawn from top to bottom, and a choice in one returns at once, so at most
    // one action runs in a frame.
    if (auto proofing = draw_proofing_section(state, rtl)) {
        ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
        run_proofing_entry(state, *proofing);
        return;
    }
    if (synonyms_menu(state, rtl)) {
        ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
        run_synonyms_menu_choice(state);
        return;
    }
    irab_context_menus(state, rtl);
    // Unlike the other sections, this one needs only the menu closed when it reports a choice;
    // nothing further is run here.
    if (vowelize_selection_entry(state, rtl)) {
        ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
        return;
    }
    const std::vector<ContextMenuEntry> entries = context_menu_entries(state.session);
    // The chosen entry is a copy, so it does not depend on the list that is built anew each frame.
    if (auto chosen = draw_entries(state, entries, rtl)) {
        ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
        run_entry(state, *chosen);
        return;
    }
    ImGui::EndPopup();
}

}
