/*
 * Draws the About page of the file tab anew on each frame, as a summary, a sortable table of
 * components or a page of licence texts. What is shown is decided by the file tab's state, which
 * the buttons change and which also keeps the filter, the sort order, the selected licence and the
 * results of copying. A PageArea carries width, reading direction and the last drawn rectangle
 * through the helpers. Much of the text is drawn at computed positions rather than as toolkit
 * items, so the helpers claim the space themselves and append rectangles to the application's
 * widget list.
 */
#include "ui/filetab/about_page.h"

#include "base/utf8.h"
#include "ui/filetab/component_catalog.h"
#include "ui/filetab/file_tab.h"
#include "ui/filetab/licence_documents.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/shell.h"
#include "ui/system/clipboard.h"
#include "ui/widgets/item_rect.h"
#include "ui/widgets/tooltip.h"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace calvera::ui::filetab {

namespace {

constexpr std::string_view kStage = tr_noop("Alpha");
constexpr std::string_view kBuildDate = "2026-11-28";
constexpr std::string_view kProductPage = "https://www.norvel.example/calvera";
constexpr std::string_view kContributions = tr_noop("Arabic interface and right-to-left editing improvements, header and table controls, and document tabs with recovery.");

// The columns' shares of the table's free width, and the least width of the table, below which it
// scrolls sideways rather than squeeze its columns.
constexpr std::array<float, kComponentColumns> kColumnShares = {0.20f, 0.08f, 0.12f, 0.08f, 0.10f, 0.15f, 0.06f, 0.21f};
constexpr float kTableLeastWidth = 1050;  // points
// The least height of the header; a taller header button raises it.
constexpr float kHeaderHeight = 30;       // points
constexpr float kCellPoints = 10.5f;

// Serves both as the gate before an address is opened and as the test for drawing a link button,
// so a button appears just for addresses that open_address will pass on.
bool is_web_address(std::string_view text) { return text.size() >= 8 && text.starts_with("https://"); }

// Only our own catalogue's addresses reach here, and only https ones; the system's browser opens them.
void open_address(std::string_view address)
{
    if (is_web_address(address))
        (void)SDL_OpenURL(std::string(address).c_str());
}

// The lines a text wraps to at `width` pixels: words joined by single spaces while they fit, a
// word wider than the width alone on its line; the text's own line breaks kept.
std::vector<std::string> wrap_words(std::string_view text, float px, float width, bool rtl)
{
    std::vector<std::string> lines;
    width = std::max(width, 1.0f);
    std::size_t at = 0;
    // The comparison includes the end of the text, so an empty text still gives one empty line and
    // a final line break gives an empty last line: "a b" followed by a break becomes "a b" and "".
    while (at <= text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        std::string current;
        std::size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && line[i] == ' ')
                ++i;
            const std::size_t word_end = std::min(line.find(' ', i), line.size());
            // Reached when only spaces were left on the line; stopping here keeps trailing spaces
            // from adding an empty word.
            if (word_end == i)
                break;
            const std::string_view word = line.substr(i, word_end - i);
            i = word_end;
            const std::string joined = current.empty() ? std::string(word) : current + " " + std::string(word);
            // The joined text is measured as a whole, just as it will be drawn, rather than as a
            // sum of word widths. The test for an empty current line lets a word wider than the
            // column stand alone without a blank line before it.
            if (!current.empty() && shaped_text_size(px, joined, rtl).width > width) {
                lines.push_back(std::move(current));
                current = std::string(word);
            } else {
                current = joined;
            }
        }
        // Pushed even when empty, which is what keeps blank lines between paragraphs.
        lines.push_back(std::move(current));
        if (end == text.size())
            break;
    }
    return lines;
}

// A wrapped text at `top`, each line at the start edge of the column [x0, x0 + width); the height
// it took.
float wrapped_text(float x0, float top, float width, std::string_view text, float px,
                   std::uint32_t colour, bool rtl)
{
    // The text is noted once and unbroken, not as the pieces it is wrapped into.
    note_drawn_text(text);
    float y = top;
    for (const std::string& line : wrap_words(text, px, width, rtl)) {
        const TextSize size = shaped_text_size(px, line, rtl);
        const float x = rtl ? x0 + width - size.width : x0;
        if (!line.empty())
            shaped_text(px, Point2{x, y}, colour, line, rtl);
        // The step has a floor of 1.25 times the text size, so an empty line takes up room too: at
        // 20 pixels it is at least 25.
        y += std::max(size.height, px * 1.25f);
    }
    return y - top;
}

// Tests a plain rectangle instead of asking for the hovered item, because the wrapped texts are
// drawn straight to the draw list and are no items to the toolkit. An empty text shows no tooltip.
void hover_text(const Rect& r, std::string_view text)
{
    if (!text.empty() && ImGui::IsMouseHoveringRect(ImVec2(r.min.x, r.min.y), ImVec2(r.max.x, r.max.y)))
        show_tooltip(text, ui_language().code == "ar");
}

// Gives the recorded reason why a member of the component is unknown, or an empty string when
// there is none; as hover text, an empty string means no tooltip.
std::string reason(const Component& row, std::string_view member)
{
    const auto it = row.unknown_reasons.find(member);
    return it == row.unknown_reasons.end() ? std::string() : it->second;
}

// The lines shown over a row's version: what the catalogue document records of its make.
std::string version_hover(const Component& row)
{
    // The details come from the catalogue's JSON document, so the row has to be found there again
    // by its name. The display list is searched before the general one and the first match wins;
    // without a match only the reason for an unknown version can still be shown.
    const json::Value& document = component_catalog_document();
    const json::Value* object = nullptr;
    for (const std::string_view list : {"display_components", "components"}) {
        const json::Value* rows = document.get(list);
        if (!rows || !rows->as_array())
            continue;
        for (const json::Value& item : *rows->as_array()) {
            const json::Value* n = item.get("name");
            if (n && n->is_string() && n->str() == row.name) {
                object = &item;
                break;
            }
        }
        if (object)
            break;
    }
    std::string out;
    // Puts a line break before each line but the first and skips empty texts, so missing details
    // leave no gaps.
    auto line = [&](std::string_view text) {
        if (!text.empty())
            out += (out.empty() ? "" : "\n") + std::string(text);
    };
    if (object) {
        for (const std::string_view key : {"version_note", "pin", "sha256"}) {
            if (const json::Value* v = object->get(key); v && v->is_string())
                line(v->str());
        }
        // A file without a usable hash is passed over. One with a hash but no path is labelled
        // "SHA-256" instead of by its path.
        if (const json::Value* files = object->get("files"); files && files->as_array()) {
            for (const json::Value& f : *files->as_array()) {
                const json::Value* sha = f.get("sha256");
                if (!sha || !sha->is_string() || sha->str().empty())
                    continue;
                const json::Value* path = f.get("path");
                line((path && path->is_string() ? std::string(path->str()) : std::string("SHA-256")) + ": " +
                     std::string(sha->str()));
            }
        }
    }
    const std::string why = reason(row, "version");
    if (!why.empty())
        line(why);
    return out;
}

// A button inside a cell, at (x, y) from the cell's start edge.
bool cell_button(PageArea& cell, float x0, float y, const std::string& id, std::string_view caption)
{
    // The position is in screen coordinates: callers pass the x of a column's band, which already
    // allows for the reading direction.
    ImGui::SetCursorScreenPos(ImVec2(x0, y));
    return page_button(cell, id, caption, kCellPoints);
}

// One column's place: x is its left edge on the screen in both reading directions, and the width
// leaves out the spacing to the next column.
struct ColumnBand {
    float x = 0;
    float width = 0;
};

// Shares out the width that remains after the gaps, rounding each column down to whole pixels.
// With eight columns, a table 1070 wide and a spacing of 10, 1000 are free: the first column is
// 200 wide at offset 0, the second 80 wide at 210. Right to left the same offsets count from the
// right edge, giving 870 and 780.
std::array<ColumnBand, kComponentColumns> column_bands(float left, float table_width, float spacing, bool rtl)
{
    const float free = std::max(1.0f, table_width - spacing * static_cast<float>(kComponentColumns - 1));
    std::array<ColumnBand, kComponentColumns> bands{};
    float x = 0;
    for (std::size_t i = 0; i < kComponentColumns; ++i) {
        const float w = std::floor(kColumnShares[i] * free);
        bands[i] = {rtl ? left + table_width - x - w : left + x, w};
        x += w + spacing;
    }
    return bands;
}

// Lays the table out by hand from one screen origin: first the header buttons, then row after row,
// with y moving down by the height of the tallest cell. Clicks go straight into the view state,
// which holds the sort order and the licence file to show.
void components_table(PageArea& area, const ComponentCatalog& catalog, ComponentsViewState& view)
{
    AppState& state = area.state;
    const bool rtl = area.rtl;
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    // When less than the least width is available, the table is wider than its scroll area, which
    // then scrolls sideways.
    const float table_width = std::max(ImGui::GetContentRegionAvail().x, pt(kTableLeastWidth));
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const auto bands = column_bands(origin.x, table_width, spacing, rtl);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float px = pt(kCellPoints);

    // The header: a button per column; a click sorts by it, a second click reverses the order.
    float header_height = pt(kHeaderHeight);
    for (std::size_t i = 0; i < kComponentColumns; ++i) {
        PageArea cell{state, area.palette, rtl, bands[i].width};
        const std::string_view title = tr_for_direction(component_column_title(i));
        // The click is handled before the arrow and the rows are drawn, so the new order shows in
        // the same frame. A newly chosen column starts ascending.
        if (cell_button(cell, bands[i].x, origin.y, "filetab.about.header." + std::to_string(i), title)) {
            if (view.sort_column == i)
                view.descending = !view.descending;
            else {
                view.sort_column = i;
                view.descending = false;
            }
        }
        if (view.sort_column == i) {
            // The order's arrow beside the title, at its end edge.
            const Rect b = cell.last;
            // The sign of d turns the triangle over. Descending, d is 4: the base lies 2 above the
            // middle and the tip 2 below, so it points down. Ascending, d is -4 and it points up.
            const float ax = rtl ? b.min.x - 10 : b.max.x + 10, ay = (b.min.y + b.max.y) / 2;
            const float d = view.descending ? 4 : -4;
            dl->AddTriangleFilled(ImVec2(ax - 4, ay - d / 2), ImVec2(ax + 4, ay - d / 2), ImVec2(ax, ay + d / 2),
                                  area.palette.text_muted);
            // This marks the header button's own entry, so nothing else may be added to the widget
            // list between drawing the button and this line.
            state.widgets.back().checked = true;
        }
        header_height = std::max(header_height, cell.last.height());
    }
    float y = origin.y + header_height + 4;

    // The rows are asked for again on each frame with the current view, after the header has had
    // its chance to change it.
    for (const Component* row : component_rows(catalog, view, true)) {
        dl->AddLine(ImVec2(origin.x, y), ImVec2(origin.x + table_width, y), area.palette.border);
        const float top = y + 3;
        float bottom = top;
        // Draws one wrapped text at the height given by at and returns how tall it became, so the
        // caller can put something beneath it. It also pushes bottom down, which ends up as the
        // lower edge of the row's tallest cell.
        auto text_cell = [&](std::size_t column, std::string_view text, float at, std::string_view hover,
                             std::uint32_t colour) {
            const float h = wrapped_text(bands[column].x, at, bands[column].width, text, px, colour, rtl);
            hover_text(Rect{{bands[column].x, at}, {bands[column].x + bands[column].width, at + h}}, hover);
            bottom = std::max(bottom, at + h);
            return h;
        };
        // Name, and under it whether the component is optional.
        float h = text_cell(0, component_cell_text(*row, 0), top, {}, area.palette.text);
        if (row->availability == "optional")
            text_cell(0, tr_for_direction("Optional"), top + h, {}, area.palette.text_muted);
        text_cell(1, component_cell_text(*row, 1), top, {}, area.palette.text);
        text_cell(2, component_cell_text(*row, 2), top, version_hover(*row), area.palette.text);
        // The hover gives the exact number of bytes when the size is known, and otherwise the
        // reason why it is not.
        text_cell(3, component_cell_text(*row, 3), top,
                  row->size_bytes ? std::to_string(*row->size_bytes) : reason(*row, "size_bytes"), area.palette.text);
        text_cell(4, component_cell_text(*row, 4), top, reason(*row, "release_date"), area.palette.text);
        // Licence: its label with the expression as hover, and the first of its files with a text.
        h = text_cell(5, component_cell_text(*row, 5), top, row->licence, area.palette.text);
        // Only a file whose text is in the catalogue can be shown, so the first such key is taken;
        // a row without one gets no licence button. The click stores the key, and the window is
        // drawn after the table.
        const auto file = std::find_if(row->licence_files.begin(), row->licence_files.end(),
                                       [&](const std::string& key) { return catalog.licence_texts.contains(key); });
        if (file != row->licence_files.end()) {
            PageArea cell{state, area.palette, rtl, bands[5].width};
            if (cell_button(cell, bands[5].x, top + h + 2, "filetab.about.licence." + row->name, tr("Licence text")))
                view.selected_licence = *file;
            bottom = std::max(bottom, cell.last.max.y);
        }
        // A web address gets a button with the address as its hover text. Anything else falls back
        // to the cell's text, with the reason for a missing link as the hover.
        if (is_web_address(row->link)) {
            PageArea cell{state, area.palette, rtl, bands[6].width};
            if (cell_button(cell, bands[6].x, top, "filetab.about.link." + row->name, tr("Link")))
                open_address(row->link);
            hover_text(cell.last, row->link);
            bottom = std::max(bottom, cell.last.max.y);
        } else {
            text_cell(6, component_cell_text(*row, 6), top, reason(*row, "link"), area.palette.text);
        }
        h = text_cell(7, component_cell_text(*row, 7), top, {}, area.palette.text);
        // Stands below the cell's text, h being the height just returned for it; bottom has to be
        // raised by hand because a button does not go through text_cell.
        if (is_web_address(row->reference_url)) {
            PageArea cell{state, area.palette, rtl, bands[7].width};
            if (cell_button(cell, bands[7].x, top + h + 2, "filetab.about.reference." + row->name, tr("Reference")))
                open_address(row->reference_url);
            hover_text(cell.last, row->reference_url);
            bottom = std::max(bottom, cell.last.max.y);
        }
        // The recorded row reaches from its separating line to 4 pixels below its tallest cell,
        // which is where the next row begins.
        state.widgets.push_back({"filetab.about.row." + row->name, Rect{{origin.x, y}, {origin.x + table_width, bottom + 4}},
                                 true, false});
        y = bottom + 4;
    }
    // The table claims its whole extent, so the scroll area knows how far it reaches.
    ImGui::SetCursorScreenPos(origin);
    ImGui::Dummy(ImVec2(table_width, std::max(1.0f, y - origin.y)));
}

// The floating window with the licence texts of the selected file's component.
void licence_window(PageArea& area, const ComponentCatalog& catalog, ComponentsViewState& view)
{
    // Needs a selected licence: the selection is dereferenced below without a test, so the caller
    // has to check it first.
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const float width = std::min(pt(640), viewport->Size.x - 40);
    // Size and position are set only when the window appears, so the user can move and resize it
    // afterwards. Both sizes are held within the viewport, less a margin.
    ImGui::SetNextWindowSize(ImVec2(width, std::min(pt(560), viewport->Size.y - 80)), ImGuiCond_Appearing);
    ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x + (viewport->Size.x - width) / 2, viewport->Pos.y + 60),
                            ImGuiCond_Appearing);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, area.palette.raised_fill);
    bool close = false;
    // The toolkit's title bar cannot draw Arabic, so the window draws its own title.
    if (ImGui::Begin("##nv_licence_text", nullptr,
                     ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings)) {
        PageArea inner{area.state, area.palette, area.rtl, ImGui::GetContentRegionAvail().x};
        page_label(inner, tr("Licence text"), 14, area.palette.text);
        close = page_button(inner, "filetab.about.licenceClose", tr("Close"), 11);
        page_space(6);
        ImGui::BeginChild("nv_licence_texts", ImVec2(0, std::min(pt(450), ImGui::GetContentRegionAvail().y)), false,
                          ImGuiWindowFlags_HorizontalScrollbar);
        // The selection is one file's key, from which the list of files to show is worked out;
        // files whose text is not in the catalogue are left out.
        for (const std::string& key : licence_window_files(catalog, *view.selected_licence)) {
            const auto text = catalog.licence_texts.find(key);
            if (text == catalog.licence_texts.end())
                continue;
            // Passing begin and end prints the text as it stands, with no format string in which a
            // percent sign would have a meaning.
            ImGui::TextUnformatted(text->second.data(), text->second.data() + text->second.size());
            ImGui::Separator();
            area.state.widgets.push_back({"filetab.about.licenceText." + key, last_item_rect(), true, false});
        }
        ImGui::EndChild();
        const ImVec2 a = ImGui::GetWindowPos(), s = ImGui::GetWindowSize();
        area.state.widgets.push_back({"filetab.about.licenceWindow", Rect{{a.x, a.y}, {a.x + s.x, a.y + s.y}}, true, false});
    }
    // ImGui wants End after every Begin, also when Begin returned false and nothing was drawn; the
    // pushed colour has to be taken off on both paths too.
    ImGui::End();
    ImGui::PopStyleColor();
    // The selection is cleared only here, because the loop above still reads it in the frame in
    // which Close is clicked.
    if (close)
        view.selected_licence.reset();
}

void components_page(PageArea& area, float body_height)
{
    AppState& state = area.state;
    FileTabState& tab = file_tab_state(state);
    ComponentsViewState& view = tab.components_view;
    const CatalogResult& catalog = component_catalog();
    // Without a catalogue there is nothing to filter, copy or list, so one message takes the place
    // of the whole view.
    if (!catalog) {
        page_label(area, tr_for_direction("Component catalog unavailable"), 11, area.palette.text_muted);
        return;
    }
    // The toolbar: the filter's label and field, then "Copy all", from the reading start.
    const std::string_view filter_label = tr_for_direction("Filter components");
    page_label(area, filter_label, 11, area.palette.text);
    same_line(area, 10);
    std::array<char, 256> buffer{};
    // The input field edits a fixed buffer. At most 255 bytes are copied, and the zero-filled rest
    // ends the string. The stored query changes only when the field reports an edit.
    std::copy_n(view.query.data(), std::min(view.query.size(), buffer.size() - 1), buffer.data());
    const float field = pt(220);
    // The input field is a toolkit item and does not place itself from the right, so its left edge
    // is computed: the label's left edge less a gap of 10 and the field's width.
    if (area.rtl) {
        const Rect label = area.last;
        ImGui::SetCursorScreenPos(ImVec2(label.min.x - 10 - field, label.min.y));
        area.rtl_row.reset();
    }
    ImGui::SetNextItemWidth(field);
    // The toolkit's font has no Arabic: right to left the field's own text is drawn invisible and
    // the query is drawn over it through the shaped text layer, at the field's end edge.
    if (area.rtl)
        ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(0, 0, 0, 0));
    if (ImGui::InputText("##nv_components_filter", buffer.data(), buffer.size()))
        view.query = buffer.data();
    if (area.rtl)
        ImGui::PopStyleColor();
    const Rect field_rect = last_item_rect();
    // Drawn after the edit has been taken over, so a typed letter shows at once. The clip
    // rectangle keeps a query longer than the field inside its padding.
    if (area.rtl && !view.query.empty()) {
        const float px = ImGui::GetFontSize();
        const float pad = ImGui::GetStyle().FramePadding.x;
        const TextSize size = shaped_text_size(px, view.query, true);
        ImDrawList* dl = ImGui::GetWindowDrawList();
        dl->PushClipRect(ImVec2(field_rect.min.x + pad, field_rect.min.y), ImVec2(field_rect.max.x - pad, field_rect.max.y), true);
        shaped_text(px, Point2{field_rect.max.x - pad - size.width, (field_rect.min.y + field_rect.max.y - size.height) / 2},
                    area.palette.text, view.query, true);
        dl->PopClipRect();
    }
    // IsItemActive still refers to the input field here, as only draw-list calls came after it; an
    // item drawn before this line would change the answer.
    state.widgets.push_back({"filetab.about.filter", field_rect, true, ImGui::IsItemActive()});
    // Set by hand because the field was not drawn by a page helper; the next button takes its
    // place beside this rectangle.
    area.last = field_rect;
    same_line(area, 10);
    if (page_button(area, "filetab.about.copyAll", tr("Copy all")))
        tab.components_copied = set_clipboard_text(components_tsv(*catalog, component_catalog_document(), view));
    // The result is unset until the first copy. After that, each frame marks the button, which is
    // the newest entry in the widget list, with whether the last copy succeeded.
    if (tab.components_copied)
        state.widgets.back().checked = *tab.components_copied;
    page_space(8);

    // Leaves 220 points of the page for what stands around the table, but gives the table at least
    // 160: a page of 700 points gives 480, one of 300 gives 160.
    const float height = std::max(body_height - pt(220), pt(160));
    ImGui::BeginChild("nv_components_scroll", ImVec2(0, height), false, ImGuiWindowFlags_HorizontalScrollbar);
    {
        const ImVec2 a = ImGui::GetWindowPos(), s = ImGui::GetWindowSize();
        state.widgets.push_back({"filetab.about.table", Rect{{a.x, a.y}, {a.x + s.x, a.y + s.y}}, true, false});
    }
    components_table(area, *catalog, view);
    // Right to left the table starts at its right edge, so the names are in view.
    if (tab.components_rtl != area.rtl) {
        // A change of direction asks for the scroll position to be set on two frames in a row,
        // since ImGui works out the scroll range from the content size of the frame before. After
        // that the user scrolls freely.
        tab.components_rtl = area.rtl;
        tab.components_scroll_frames = 2;
    }
    if (tab.components_scroll_frames > 0) {
        // Must come before EndChild, as it scrolls the window that is current.
        ImGui::SetScrollX(area.rtl ? ImGui::GetScrollMaxX() : 0.0f);
        --tab.components_scroll_frames;
    }
    ImGui::EndChild();
    // Drawn after the table has handled its buttons, so a click on a licence opens the window in
    // the same frame.
    if (view.selected_licence)
        licence_window(area, *catalog, view);
}

// Every shown component and its version, two columns with striped rows, in name order.
void component_versions(PageArea& area)
{
    page_label(area, tr_for_direction("Component versions"), 13, area.palette.text);
    page_label(area, tr_for_direction("The versions this system provides, read from its installed packages."), 10.5f,
               area.palette.text_muted);
    page_space(4);
    const CatalogResult& catalog = component_catalog();
    if (!catalog) {
        page_label(area, tr_for_direction("Component catalog unavailable"), 11, area.palette.text_muted);
        return;
    }
    const float px = pt(10.5f), row_height = std::round(px * 1.6f);
    const float width = area.width, name_width = std::floor(width * 0.6f);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    float y = origin.y;
    // Draws one line at y and moves y on by a fixed row height, without wrapping. Index 0 is the
    // header; the odd indexes after it get the striped background.
    auto row = [&](std::string_view name, std::string_view version, std::uint32_t colour, std::size_t index) {
        if (index % 2 == 1)
            dl->AddRectFilled(ImVec2(origin.x, y), ImVec2(origin.x + width, y + row_height), area.palette.hover_fill);
        const TextSize n = shaped_text_size(px, name, area.rtl), v = shaped_text_size(px, version, area.rtl);
        const float ty = y + (row_height - n.height) / 2;
        const float name_x = area.rtl ? origin.x + width - 6 - n.width : origin.x + 6;
        // Right to left the version ends where the name column begins, 60 percent of the width in
        // from the right edge, which mirrors the left-to-right place.
        const float version_x = area.rtl ? origin.x + width - name_width - v.width : origin.x + name_width;
        shaped_text(px, Point2{name_x, ty}, colour, name, area.rtl);
        shaped_text(px, Point2{version_x, ty}, colour, version, area.rtl);
        note_drawn_text(name);
        note_drawn_text(version);
        y += row_height;
    };
    row(tr_for_direction("Component"), tr_for_direction(component_column_title(2)), area.palette.text, 0);
    std::size_t index = 1;
    // A fresh view state is passed, so the filter and sort order chosen on the components view do
    // not affect this list.
    for (const Component* c : component_rows(*catalog, ComponentsViewState{}, false))
        row(component_cell_text(*c, 0), component_cell_text(*c, 2), area.palette.text_muted, index++);
    area.state.widgets.push_back({"filetab.about.versions", Rect{{origin.x, origin.y}, {origin.x + width, y}}, true, false});
    ImGui::Dummy(ImVec2(std::max(1.0f, width), std::max(1.0f, y - origin.y)));
}

void summary(PageArea& area)
{
    page_label(area, kProductName, 18, area.palette.text);
    page_space(2);
    page_label(area, tr_for_direction("Give your words a structure readers can follow."), 12, area.palette.text);
    const std::string stage(tr_for_direction(kStage));
    // The values are filled into the sentence after it is translated, so each language can put
    // them in its own order.
    const std::array<FillArgument, 2> version{FillArgument{"version", kVersion}, FillArgument{"stage", stage}};
    page_label(area, tr_fill(tr_for_direction("{version} \xC2\xB7 {stage}"), version), 11, area.palette.text_muted);
    const std::string not_recorded(tr_for_direction("Not recorded"));
    const std::array<FillArgument, 1> local{FillArgument{"date", not_recorded}};
    page_label(area, tr_fill(tr_for_direction("Local release date: {date}"), local), 11, area.palette.text_muted);
    const std::array<FillArgument, 1> build{FillArgument{"date", kBuildDate}};
    page_label(area, tr_fill(tr_for_direction("Build date: {date}"), build), 11, area.palette.text_muted);
    page_space(8);
    page_label(area, tr_for_direction("Copyright \xC2\xA9 2026 Norvel. All rights reserved."), 11, area.palette.text);
    if (page_button(area, "filetab.about.productPage", "www.norvel.example/calvera", 10.5f))
        open_address(kProductPage);
    page_space(8);
    page_label(area, tr_for_direction("Norvel contributions"), 12, area.palette.text);
    // The wrapped text does not move the toolkit's cursor. The height it returns is claimed
    // afterwards, or the following section would be drawn over it.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float used =
        wrapped_text(at.x, at.y, area.width, tr_for_direction(kContributions), pt(11), area.palette.text_muted, area.rtl);
    ImGui::Dummy(ImVec2(std::max(1.0f, area.width), std::max(1.0f, used)));
    page_space(12);
    component_versions(area);
}

// The documents of the licences page, gathered on its first frame: the catalogue's licence texts
// and the data sources' notices.
const std::vector<NoticeDocument>& program_licence_documents()
{
    static const std::vector<NoticeDocument> documents = [] {
        // Runs once, and the result is kept until the program ends, so the returned reference
        // stays valid. If the catalogue could not be read, an empty one takes its place and the
        // data sources' notices are still gathered.
        const CatalogResult& catalog = component_catalog();
        return licence_documents(catalog ? *catalog : ComponentCatalog{}, installed_data_sources());
    }();
    return documents;
}

void centred_label(PageArea& area, std::string_view text, float points, std::uint32_t colour)
{
    note_drawn_text(text);
    const TextSize size = shaped_text_size(pt(points), text, area.rtl);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // Half of the unused width goes before the text: 150 for a text 100 wide in an area of 400. A
    // text wider than the area starts at its left edge.
    shaped_text(pt(points), Point2{at.x + std::max(0.0f, (area.width - size.width) / 2), at.y}, colour, text, area.rtl);
    ImGui::Dummy(ImVec2(std::max(1.0f, area.width), std::max(size.height, pt(points))));
}

// Every licence and notice document, each under its title, opened one at a time; an open one is a
// read-only text field, so that its text can be selected and copied.
void licences_page(PageArea& area)
{
    // Replaces the usual About views while show_licences is set. A click on the back button only
    // clears that flag; the rest of this page is still drawn for the current frame.
    FileTabState& tab = file_tab_state(area.state);
    if (page_button(area, "filetab.about.back", tr("Back to About")))
        tab.show_licences = false;
    page_space(8);
    const std::vector<NoticeDocument>& documents = program_licence_documents();
    centred_label(area, tr_for_direction("Open-source licences"), 18, area.palette.text);
    page_space(4);
    page_label(area, tr_for_direction("Select text to copy."), 11, area.palette.text_muted);
    same_line(area);
    if (page_button(area, "filetab.about.licencesCopyAll", tr("Copy all")))
        tab.licences_copied = set_clipboard_text(licences_copy_text(documents));
    if (tab.licences_copied)
        area.state.widgets.back().checked = *tab.licences_copied;
    page_space(6);
    // Turned from pixels into points, because the height is worked out in points and converted
    // back on the next line.
    const float available = ImGui::GetContentRegionAvail().y / pt(1);
    const float height = pt(licences_area_height(available));
    ImGui::BeginChild("nv_licences_documents", ImVec2(std::max(1.0f, area.width), height), false);
    const float line = ImGui::GetTextLineHeight();
    for (std::size_t i = 0; i < documents.size(); ++i) {
        const NoticeDocument& d = documents[i];
        // The text fields all use the same label, so the document's index is what keeps their
        // identities, and with them scrolling and selection, apart.
        ImGui::PushID(static_cast<int>(i));
        page_space(pt(8));
        note_drawn_text(d.title);
        const bool open = ImGui::CollapsingHeader(d.title.c_str());
        area.state.widgets.push_back({"filetab.about.licences." + d.title, last_item_rect(), true, open});
        if (open) {
            // Counts the line breaks plus one, as the last line need not end in a break.
            const auto lines = static_cast<float>(std::count(d.text.begin(), d.text.end(), '\n') + 1);
            // Ten lines of 16 pixels with a vertical padding of 4 ask for 168; the field is held
            // between 60 and 360 points, and a longer text scrolls inside it.
            const float text_height = std::clamp(lines * line + 2 * ImGui::GetStyle().FramePadding.y, pt(60), pt(360));
            // Read-only: the field never writes through the pointer.
            ImGui::InputTextMultiline("##text", const_cast<char*>(d.text.c_str()), d.text.size() + 1,
                                      ImVec2(-1, text_height), ImGuiInputTextFlags_ReadOnly);
        }
        ImGui::PopID();
    }
    ImGui::EndChild();
}

}

void about_page(PageArea& area)
{
    FileTabState& tab = file_tab_state(area.state);
    // Read before the child window below is opened, since inside it the call would give the
    // child's height instead.
    const float body_height = ImGui::GetWindowHeight();
    const float window_width = ImGui::GetMainViewport()->Size.x;
    page_heading(area, "About");
    // The licences page takes the place of the tab row as well. The button that sets the flag
    // comes after this test, so the switch shows on the next frame.
    if (tab.show_licences) {
        licences_page(area);
        return;
    }
    // The tab row, from the reading start.
    if (page_button(area, "filetab.about.overview", tr("Overview"), 11, tab.about_view == 0))
        tab.about_view = 0;
    same_line(area);
    if (page_button(area, "filetab.about.components", tr("Components"), 11, tab.about_view == 1))
        tab.about_view = 1;
    same_line(area);
    // The licences page keeps the tab, so "Back to About" returns to it.
    if (page_button(area, "filetab.about.licences", tr("Open-source licences"), 11))
        tab.show_licences = true;
    page_space(4);
    ImGui::Separator();
    page_space(8);
    // Worked out after the tab buttons, so a click changes the content below them in the same
    // frame.
    const bool components = tab.about_view == 1;
    // The components table may use up to 1200 points, the summary 680 to keep its lines short.
    // With one pixel to the point, a window 1000 wide gives 920 and 680, which the width of the
    // area can narrow further.
    const float max_width = std::clamp(window_width - 80, pt(240), pt(components ? 1200 : 680));
    PageArea column{area.state, area.palette, area.rtl, std::min(area.width, max_width)};
    // A column narrower than the area is moved over by the difference, so that right to left it
    // touches the right edge.
    if (area.rtl && column.width < area.width)
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + area.width - column.width);
    ImGui::BeginGroup();
    ImGui::PushItemWidth(column.width);
    ImGui::BeginChild("nv_about_column", ImVec2(column.width, 0), false,
                      components ? ImGuiWindowFlags_None : ImGuiWindowFlags_None);
    // Measured again inside the child, where padding or a scroll bar can leave less width than was
    // asked for; the views lay themselves out by this value.
    column.width = ImGui::GetContentRegionAvail().x;
    if (components)
        components_page(column, body_height);
    else
        summary(column);
    ImGui::EndChild();
    ImGui::PopItemWidth();
    ImGui::EndGroup();
}

}
