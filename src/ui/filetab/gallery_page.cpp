/*
 * Draws the template gallery with Dear ImGui and turns a choice made there into a new document.
 * template_gallery runs the page: it polls downloads, draws the search field and creation options,
 * then places a tree, the cards and the details of the selected template side by side. The parts
 * share one GalleryState and change it in place, so a click in one column reaches the others
 * through that state, at the latest on the next pass. reload_gallery fills the state from disk,
 * select_template fits the options to a template, and creation_params turns them into the command
 * that details_column dispatches. Favourites and recents are held both in the catalog's
 * preferences and in the context, and both copies must change together.
 */
#include "ui/filetab/gallery_page.h"

#include "engine/cmd/file/template_documents.h"
#include "base/utf8.h"
#include "templates/categories.h"
#include "templates/search.h"
#include "ui/filetab/gallery_downloads.h"
#include "ui/filetab/gallery_rail.h"
#include "ui/filetab/hover_cards.h"
#include "ui/filetab/palette_choosers.h"
#include "ui/filetab/template_feedback.h"
#include "ui/dialogs/feedback/feedback_dialog.h"
#include "ui/filetab/template_previews.h"
#include "ui/widgets/tooltip.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/filetab/file_tab.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace calvera::ui::filetab {

namespace {

// The engine refuses with the same text when a typed value has no control to go to.
constexpr std::string_view kBrandingHint = tr_noop("Branding fields require matching template controls.");
// string_view compares the characters, so a change to either text stops the build until both agree
// again.
static_assert(kBrandingHint == templates::kBrandingNeedsControls);
// Passed through pt() before use, like the card and preview sizes below; gaps and small insets in
// the drawing code are plain pixels.
constexpr float kTreeWidth = 230;
// A card holds the first page's picture at its leading side, the name and the category beside it:
// low enough that the gallery's first rows stay in sight under the page's other rows.
constexpr float kCardWidth = 168, kCardHeight = 96;
// A 72 high picture in a 96 high card leaves 24, which cards_column splits evenly above and below.
constexpr float kCardPreviewWidth = 54, kCardPreviewHeight = 72;
// details_column caps the width at its column's width, but takes the height as it stands.
constexpr float kDetailsPreviewWidth = 198, kDetailsPreviewHeight = 262;

}

// Names one tree node. The fixed kinds go through tr, while groups and categories carry their own
// Arabic and English names, picked by the arabic flag. A node whose id is not found in its table
// is shown by the raw id or key.
std::string gallery_node_label(const GalleryState& gallery, const GalleryNode& node, bool arabic)
{
    switch (node.kind) {
    case GalleryNodeKind::All:
        return std::string(tr("All templates"));
    case GalleryNodeKind::Recent:
        return std::string(tr("Recently used"));
    case GalleryNodeKind::Favourites:
        return std::string(tr("Favourites"));
    case GalleryNodeKind::User:
        return std::string(tr("My templates"));
    case GalleryNodeKind::SuperGroup:
        for (const SuperGroup& g : super_groups()) {
            if (g.id == node.id)
                return std::string(arabic ? g.name_ar : g.name_en);
        }
        return node.id;
    case GalleryNodeKind::Category:
        // The lookup may come back empty for a code the category table lacks; the code itself is
        // the label then.
        if (const auto c = templates::template_category_by_code(node.id))
            return std::string(arabic ? c->name_ar : c->name_en);
        return node.id;
    case GalleryNodeKind::SubGroup:
        // A subgroup takes two keys: node.id finds the group's list and node.sub the entry within
        // it. A miss on either falls through to the bare sub key.
        if (const auto subs = gallery.context.groups.find(node.id); subs != gallery.context.groups.end()) {
            for (const SubGroup& s : subs->second) {
                if (s.key == node.sub)
                    return arabic ? s.name_ar : s.name_en;
            }
        }
        return node.sub;
    }
    // Reached only by a kind outside the cases above. With no default label in the switch, a
    // compiler can warn when a new kind is added without a name.
    return {};
}

namespace {

// Prefers the asked language and falls back to the other when that name is empty, so the result is
// empty only if both are. The reference points into the template itself and must not outlive it.
const std::string& template_name(const templates::Template& t, bool arabic)
{
    return arabic && !t.name_ar.empty() ? t.name_ar : t.name_en.empty() ? t.name_ar : t.name_en;
}

// Reads the catalog's preferences, the copy that the favourite button toggles first, and not the
// copy in gallery.context.
bool is_favourite(const GalleryState& gallery, std::string_view id)
{
    const auto& f = gallery.catalog.prefs.favourites;
    return std::find(f.begin(), f.end(), id) != f.end();
}

// Draws one row per visible node from rows, which were computed before this call. A click is only
// remembered inside the loop and applied after it, so every row of this pass is drawn against the
// same selected node.
void tree_column(PageArea& area, GalleryState& gallery, const std::vector<GalleryTreeRow>& rows)
{
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float width = pt(kTreeWidth) - 12;
    std::optional<GalleryTreeRow> clicked;
    for (const GalleryTreeRow& row : rows) {
        // The same key names the ImGui item, the recorded widget and the entry in
        // gallery.expanded, so it has to be distinct for each node.
        const std::string key = gallery_node_key(row.node);
        const std::string id = "filetab.gallery.node." + key;
        // Every button here is called "row"; the pushed key is what keeps their ImGui ids apart.
        ImGui::PushID(key.c_str());
        const bool hit = ImGui::InvisibleButton("row", ImVec2(width, pt(22)));
        ImGui::PopID();
        const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
        const bool selected = row.node == gallery.node;
        if (selected)
            dl->AddRectFilled(a, b, area.palette.accent_tint, 4);
        else if (ImGui::IsItemHovered())
            dl->AddRectFilled(a, b, area.palette.hover_fill, 4);
        // With pt(14) equal to 14, a row at depth 2 is indented 2 * 14 + 6 = 34 and its label
        // starts at 34 + 16 = 50. From right to left the same distances are taken from the right
        // edge.
        const float indent = pt(14) * static_cast<float>(row.depth) + 6;
        const float px = pt(11);
        // The disclosure mark of a node that opens, pointing toward the text it opens into.
        if (row.expandable) {
            // The mark's centre sits 5 pixels past the indent, inside the 16 pixels left free
            // before the label.
            const float cx = area.rtl ? b.x - indent - 5 : a.x + indent + 5, cy = (a.y + b.y) / 2;
            if (row.expanded)
                dl->AddTriangleFilled(ImVec2(cx - 4, cy - 2), ImVec2(cx + 4, cy - 2), ImVec2(cx, cy + 3), area.palette.text_muted);
            else if (area.rtl)
                dl->AddTriangleFilled(ImVec2(cx + 2, cy - 4), ImVec2(cx + 2, cy + 4), ImVec2(cx - 3, cy), area.palette.text_muted);
            else
                dl->AddTriangleFilled(ImVec2(cx - 2, cy - 4), ImVec2(cx - 2, cy + 4), ImVec2(cx + 3, cy), area.palette.text_muted);
        }
        const std::string label = gallery_node_label(gallery, row.node, area.rtl);
        const std::string count = std::to_string(row.count);
        note_drawn_text(label);
        note_drawn_text(count);
        // The count is measured and drawn left to right in both directions, since it holds only
        // digits.
        const TextSize ls = shaped_text_size(px, label, area.rtl), cs = shaped_text_size(px, count, false);
        const float text_y = (a.y + b.y - ls.height) / 2;
        // Keeps a long label inside its own row; the clip rectangle is also cut by the one already
        // in force.
        dl->PushClipRect(a, b, true);
        // The 16 pixels are kept even on rows without a mark, so labels of the same depth line up.
        const float start = indent + 16;
        shaped_text(px, Point2{area.rtl ? b.x - start - ls.width : a.x + start, text_y}, area.palette.text, label, area.rtl);
        shaped_text(px, Point2{area.rtl ? a.x + 6 : b.x - 6 - cs.width, text_y}, area.palette.text_muted, count, false);
        dl->PopClipRect();
        // Records the row's screen rectangle and selected state under its stable id, as the cards,
        // the search field and the preview do.
        area.state.widgets.push_back({id, Rect{{a.x, a.y}, {b.x, b.y}}, true, selected});
        if (hit)
            clicked = row;
    }
    // Applied once all rows are drawn. The cards were picked before the tree was drawn, so they
    // follow this click on the next pass.
    if (clicked) {
        gallery.node = clicked->node;
        // A click on an opening node opens or closes it as well.
        if (clicked->expandable) {
            const std::string key = gallery_node_key(clicked->node);
            // clicked is a copy of the row as it was drawn, so the toggle reverses exactly what
            // the user saw. tree_keys edits the same set.
            if (clicked->expanded)
                gallery.expanded.erase(key);
            else
                gallery.expanded.insert(key);
        }
    }
}

// Lays the entries out as a grid of fixed-size cards within width. The pointers in shown lead into
// gallery.catalog, so nothing in this loop may replace the catalog.
void cards_column(PageArea& area, GalleryState& gallery, const std::vector<const templates::TemplateEntry*>& shown,
                  float width)
{
    if (shown.empty()) {
        // A search of spaces alone counts as no search, the same test templates_for_node uses, so
        // the message matches what was really filtered.
        page_label(area, base::trim_whitespace(gallery.search).empty() ? tr("No templates here yet.") : tr("No matching templates."),
                    11, area.palette.text_muted);
        return;
    }
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float card_w = pt(kCardWidth), card_h = pt(kCardHeight), gap = 10;
    // n cards need n widths but only n - 1 gaps, hence the extra gap in the dividend. With 168
    // wide cards, a gap of 10 and a width of 350, 360 / 178 gives 2 cards that take 346. The lower
    // bound of 1 keeps a narrow column from dividing by zero below.
    const std::size_t per_line = std::max<std::size_t>(1, static_cast<std::size_t>((width + gap) / (card_w + gap)));
    // Taken before the loop because the cursor moves with every card, while the right to left
    // positions are all measured from this one edge.
    const float left = ImGui::GetCursorScreenPos().x;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const templates::Template& t = shown[i]->record;
        // From right to left, with cards of 168 and a gap of 10, column 0 starts at left + width -
        // 168 and column 1 at left + width - 346. In column 0 SameLine is skipped, which lets the
        // card fall to a new line.
        const std::size_t column = i % per_line;
        if (column != 0)
            ImGui::SameLine(0, gap);
        // Right to left, the first card of a line stands at the right edge.
        if (area.rtl)
            ImGui::SetCursorScreenPos(ImVec2(left + width - static_cast<float>(column + 1) * (card_w + gap) + gap,
                                             ImGui::GetCursorScreenPos().y));
        // The template's id keeps the equally named "card" buttons apart; two cards with one id
        // would clash in ImGui.
        ImGui::PushID(t.id.c_str());
        const bool hit = ImGui::InvisibleButton("card", ImVec2(card_w, card_h));
        ImGui::PopID();
        const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
        const bool selected = gallery.selected == t.id;
        dl->AddRectFilled(a, b, selected ? area.palette.accent_tint : IM_COL32(255, 255, 255, 255), 6);
        dl->AddRect(a, b, selected || ImGui::IsItemHovered() ? area.palette.accent : area.palette.border, 6, 0,
                    selected ? 2.0f : 1.0f);
        const std::string& name = template_name(t, area.rtl);
        // A category code that is not in the table is shown as it is.
        const auto category = templates::template_category_by_code(t.category);
        const std::string kind = category ? std::string(area.rtl ? category->name_ar : category->name_en) : t.category;
        note_drawn_text(name);
        note_drawn_text(kind);
        // Centres the picture vertically by splitting the height the card has left over.
        const float preview_w = pt(kCardPreviewWidth), preview_y = a.y + (card_h - pt(kCardPreviewHeight)) / 2;
        const float preview_x = area.rtl ? b.x - 10 - preview_w : a.x + 10;
        const Rect preview_box{{preview_x, preview_y}, {preview_x + preview_w, preview_y + pt(kCardPreviewHeight)}};
        // Until a picture is at hand (or for a template without one) the card shows a page.
        if (!template_preview(area, gallery.previews, *shown[i], gallery.language_filter, preview_box))
            gallery_page_glyph(dl, preview_box, area.palette.text_faint, selected);
        // The texts take the rest of the card, clipped at its far edge.
        const float text_start = area.rtl ? preview_box.min.x - 8 : preview_box.max.x + 8;
        // text_start is the edge the text grows away from: its left edge in left to right layout,
        // its right edge otherwise. The two clip sides therefore swap with the direction, and the
        // lines below subtract their own width.
        dl->PushClipRect(ImVec2(area.rtl ? a.x + 6 : text_start, a.y), ImVec2(area.rtl ? text_start : b.x - 6, b.y), true);
        const TextSize ns = shaped_text_size(pt(12), name, area.rtl), ks = shaped_text_size(pt(10), kind, area.rtl);
        shaped_text(pt(12), Point2{area.rtl ? text_start - ns.width : text_start, a.y + 12}, area.palette.text, name, area.rtl);
        shaped_text(pt(10), Point2{area.rtl ? text_start - ks.width : text_start, a.y + 40}, area.palette.text_muted, kind,
                    area.rtl);
        // The favourite mark at the card's far bottom corner.
        if (is_favourite(gallery, t.id)) {
            // The UTF-8 bytes of U+2605, a filled star, written as escapes so the source file's
            // encoding does not matter.
            const std::string_view star = "\xE2\x98\x85";
            shaped_text(pt(12), Point2{area.rtl ? a.x + 10 : b.x - 24, b.y - 26}, area.palette.accent, star, false);
        }
        // Popped only after the star, so the mark is clipped to the same area as the texts.
        dl->PopClipRect();
        area.state.widgets.push_back({"filetab.gallery.card." + t.id, Rect{{a.x, a.y}, {b.x, b.y}}, true, selected});
        // Selecting in the middle of the loop is possible because select_template changes the
        // selection, page size and orientation but leaves the catalog alone, so the pointers in
        // shown stay good.
        if (hit)
            select_template(gallery, t.id);
    }
}

// A text broken into lines at spaces to the column's width, each line shaped on its own so that
// Arabic reads right to left on every line.
void wrapped_label(PageArea& area, const std::string& text, float points, std::optional<std::uint32_t> colour = std::nullopt)
{
    const std::uint32_t ink = colour.value_or(area.palette.text);
    note_drawn_text(text);
    // Holds the words that fit so far; it is drawn only when the next word would overflow or the
    // text ends.
    std::string line;
    std::size_t at = 0;
    // The loop steps from space to space, and a missing space counts as the end of the text. For
    // "a bc" the words start at 0 and 2; after the second, at becomes 5, past the size of 4, and
    // the loop stops. An empty text makes one pass and draws nothing.
    while (at <= text.size()) {
        const std::size_t space = std::min(text.find(' ', at), text.size());
        const std::string word = text.substr(at, space - at);
        // The whole candidate line is measured instead of adding up word widths, since shaped text
        // need not be as wide as the sum of its pieces.
        const std::string longer = line.empty() ? word : line + " " + word;
        // The check for an empty line lets a single word wider than the column through on a line
        // of its own, where it would otherwise cause an empty label first.
        if (!line.empty() && shaped_text_size(pt(points), longer, area.rtl).width > area.width) {
            page_label(area, line, points, ink);
            line = word;
        } else {
            line = longer;
        }
        at = space + 1;
    }
    if (!line.empty())
        page_label(area, line, points, ink);
}

// Draws the selected template from top to bottom and carries out its actions. The Create button
// and a click on the picture only set a flag; the creation itself runs once at the end, after
// everything is drawn.
void details_column(PageArea& area, GalleryState& gallery)
{
    // Looked up by id on every pass, because a reload replaces the entries and a kept pointer
    // would dangle.
    const templates::TemplateEntry* chosen = nullptr;
    for (const templates::TemplateEntry& e : gallery.catalog.templates) {
        if (gallery.selected == e.record.id)
            chosen = &e;
    }
    section_heading(area, "Details", 14);
    // Covers both no selection and a selected id that the catalog does not hold.
    if (!chosen) {
        page_label(area, tr("Choose a template to see what it holds."), 11, area.palette.text_muted);
        return;
    }
    const templates::Template& t = chosen->record;
    page_label(area, template_name(t, area.rtl), 15, area.palette.text);
    bool create = false;
    // An empty Arabic text gives way to the English one. If that is empty too, the line is left
    // out below.
    const std::string& subject = area.rtl && !t.subject_ar.empty() ? t.subject_ar : t.subject_en;
    const std::string& details = area.rtl && !t.details_ar.empty() ? t.details_ar : t.details_en;
    if (!subject.empty())
        page_label(area, subject, 11, area.palette.text_muted);
    if (!details.empty())
        wrapped_label(area, details, 11);
    page_space(10);
    if (page_button(area, "filetab.gallery.create", tr("Create"), 13, false, true, FixedAccessName::Create))
        create = true;
    same_line(area);
    // Read before the button is drawn, so its text and its marked state both describe the
    // situation before this click.
    const bool favourite = is_favourite(gallery, t.id);
    if (page_button(area, "filetab.gallery.favourite", tr(favourite ? tr_noop("Remove from favourites") : tr_noop("Add to favourites")),
                    11, favourite)) {
        // The preferences change first and are then copied to the context, which the tree and its
        // counts are built from. Without the copy the Favourites node would keep its old contents
        // until a reload.
        templates::toggle_favourite_template(gallery.catalog.prefs, t.id);
        gallery.context.favourites = gallery.catalog.prefs.favourites;
        // A failed save is reported but not undone: the favourite stays changed in memory.
        if (auto saved = templates::save_gallery_prefs(gallery.catalog.prefs, gallery.catalog.prefs_folder); !saved)
            gallery.status = saved.error().message();
    }
    // The language the user asked for, which a count and a report name even when the template
    // had to give another variant.
    const templates::Language asked = gallery.language_filter.value_or(
        area.state.interface_language == "ar" ? templates::Language::Ar : templates::Language::En);
    if (feedback_enabled(area.state)) {
        if (page_button(area, "filetab.gallery.wording", tr("Wording is odd"), 10))
            (void)report_template_wording(area.state, t.id, asked);
    }
    // The message of the last failed creation. It goes away when a creation succeeds or another
    // template is selected.
    if (gallery.creation_status)
        wrapped_label(area, *gallery.creation_status, 11, area.palette.status_red);
    page_space(8);
    // Drawn before the creation below runs, so text typed on this pass is already in
    // gallery.branding when the parameters are built.
    branding_section(area, gallery);
    page_space(10);
    // The picture is the quickest way to make the document: a click on it creates one.
    {
        // The width shrinks with a narrow column, the height does not; template_preview reports
        // where in this box the picture was really drawn.
        const float w = std::min(pt(kDetailsPreviewWidth), area.width), h = pt(kDetailsPreviewHeight);
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const float x = area.rtl ? at.x + area.width - w : at.x;
        ImGui::SetCursorScreenPos(ImVec2(x, at.y));
        // The invisible button reserves the box in the layout and takes the click; the picture and
        // its frame are then painted over the same rectangle.
        const bool clicked = ImGui::InvisibleButton("gallery-details-preview-click", ImVec2(w, h));
        const bool hovered = ImGui::IsItemHovered();
        const Rect box{{x, at.y}, {x + w, at.y + h}};
        const std::optional<Rect> drawn = template_preview(area, gallery.previews, *chosen, gallery.language_filter, box);
        // Without a picture the whole box stands in for it, as the frame, the recorded widget and
        // the click area.
        const Rect target = drawn.value_or(box);
        ImGui::GetWindowDrawList()->AddRect(ImVec2(target.min.x, target.min.y), ImVec2(target.max.x, target.max.y),
                                            area.palette.text_faint);
        area.state.widgets.push_back({"filetab.gallery.preview", target, drawn.has_value(), false});
        if (hovered)
            show_tooltip(tr_for_direction("Create a document from this template"), area.rtl);
        // Only the picture itself answers, or the whole box when there is none.
        const ImVec2 mouse = ImGui::GetIO().MousePos;
        // The button covers the full box, so the position is tested again: a click in the empty
        // margin beside a narrower picture creates nothing.
        if (clicked && mouse.x >= target.min.x && mouse.x <= target.max.x && mouse.y >= target.min.y && mouse.y <= target.max.y)
            create = true;
    }
    page_label(area, tr_for_direction("Click the preview to create a document."), 10, area.palette.text_muted);
    // The colours come last, so the page keeps the branding fields and the picture where they were.
    page_space(10);
    section_heading(area, "Colors", 12);
    (void)palette_picker(area, gallery);
    // Both ways of creating end here and share the same parameters, error handling and
    // bookkeeping.
    if (create) {
        // The language comes from the interface setting, not from area.rtl, and it only matters
        // while no language filter is set.
        auto made = dispatch_command(area.state, "file.newFromTemplate", creation_params(gallery, t, area.state.interface_language == "ar"));
        // On failure the gallery stays open and the message is kept twice: for the line at the
        // foot of the page and for the red text beside the Create button.
        if (!made) {
            gallery.status = std::string(tr(made.error()));
            gallery.creation_status = gallery.status;
        } else {
            // Clears an earlier failure so that it does not greet the user when the gallery is
            // opened again.
            gallery.creation_status.reset();
            count_template_use(area.state, t.id, asked);
            templates::push_recent_template(gallery.catalog.prefs, t.id);
            // The Recently used node is matched and ordered from this copy, so it has to follow
            // the preferences. The save after it ignores its result: the document exists already,
            // and a failure there costs only the stored list.
            gallery.context.recents = gallery.catalog.prefs.recents;
            (void)templates::save_gallery_prefs(gallery.catalog.prefs, gallery.catalog.prefs_folder);
            // Only a successful creation leaves the backstage.
            area.state.backstage = false;
        }
    }
}

// The arrow keys over the tree while no text field has the keyboard; the opening arrow points
// the way the text runs.
void tree_keys(GalleryState& gallery, const std::vector<GalleryTreeRow>& rows, bool rtl)
{
    // Otherwise Home, End and the arrows would move the tree's selection while the user edits the
    // search or a branding field.
    if (ImGui::GetIO().WantTextInput)
        return;
    // The second argument lets a held key repeat, so holding an arrow walks through the rows.
    auto pressed = [](ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), true); };
    // One key at most is taken per pass; when several are down, the earliest in this chain wins.
    std::optional<TreeKey> key;
    if (pressed(ImGuiKey_UpArrow))
        key = TreeKey::Previous;
    else if (pressed(ImGuiKey_DownArrow))
        key = TreeKey::Next;
    else if (pressed(ImGuiKey_RightArrow))
        key = rtl ? TreeKey::Close : TreeKey::Open;
    else if (pressed(ImGuiKey_LeftArrow))
        key = rtl ? TreeKey::Open : TreeKey::Close;
    else if (pressed(ImGuiKey_Home))
        key = TreeKey::First;
    else if (pressed(ImGuiKey_End))
        key = TreeKey::Last;
    if (!key)
        return;
    // The navigation only decides and this function applies the result, so rows are never edited
    // here. A changed selection shows on this pass, while an opened or closed node shows once the
    // rows are built anew.
    const GalleryTreeAction action = gallery_tree_navigate(rows, gallery.node, *key);
    if (const auto* select = std::get_if<TreeSelect>(&action))
        gallery.node = select->node;
    else if (const auto* open = std::get_if<TreeExpand>(&action))
        gallery.expanded.insert(gallery_node_key(open->node));
    else if (const auto* close = std::get_if<TreeCollapse>(&action))
        gallery.expanded.erase(gallery_node_key(close->node));
}

// The search field at the leading edge.
void search_field(PageArea& area, GalleryState& gallery)
{
    const float width = std::min(pt(220), area.width);
    // From right to left the field's right edge meets the area's right edge, so the cursor moves
    // by the unused width.
    if (area.rtl) {
        const ImVec2 at = ImGui::GetCursorScreenPos();
        ImGui::SetCursorScreenPos(ImVec2(at.x + area.width - width, at.y));
    }
    // ImGui edits a plain character buffer, so the string is copied in on each pass. The buffer
    // starts as zeros and takes at most 511 bytes, which leaves a terminator even for a 600 byte
    // search.
    std::array<char, 512> buffer{};
    std::memcpy(buffer.data(), gallery.search.data(), std::min(gallery.search.size(), buffer.size() - 1));
    ImGui::SetNextItemWidth(width);
    const std::string_view hint = tr("Search templates");
    note_drawn_text(hint);
    // Written back only when the user changed the text, up to the first terminator.
    if (ImGui::InputTextWithHint("##nv-gallery-search", std::string(hint).c_str(), buffer.data(), buffer.size()))
        gallery.search = buffer.data();
    // Taken at once, because these calls describe the last submitted item and the hover card may
    // submit others.
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    // The card stays away while the field is being edited, so it does not cover what is typed.
    if (ImGui::IsItemHovered() && !ImGui::IsItemActive())
        show_hover_card(area, gallery_hover_card(std::string(tr_for_direction("Search templates"))));
    area.state.widgets.push_back({"filetab.gallery.search", Rect{{a.x, a.y}, {b.x, b.y}}, true, ImGui::IsItemActive()});
    // creation_options reads this same member to learn where a button was just drawn; the field
    // sets it by hand because it is made with ImGui directly.
    area.last = Rect{{a.x, a.y}, {b.x, b.y}};
}


// The choices a creation applies, beside the search field: the page size and language menus, the
// orientation and the example content.
void creation_options(PageArea& area, GalleryState& gallery)
{
    // Stays null when nothing is selected; the options then offer the general choices instead of
    // one template's own.
    const templates::TemplateEntry* chosen = nullptr;
    for (const templates::TemplateEntry& e : gallery.catalog.templates)
        if (gallery.selected == e.record.id)
            chosen = &e;
    // Two spaces and the UTF-8 bytes of U+25BE, a small downward triangle, which marks a button
    // that opens a menu.
    const std::string caret = "  \xE2\x96\xBE";
    // Only opens the popup; its contents are drawn after the whole row of buttons. The name must
    // be the same in OpenPopup and BeginPopup, under the same id stack.
    if (page_button(area, "filetab.gallery.pageSize", std::string(tr("Page size")) + caret, 11))
        ImGui::OpenPopup("nv-gallery-page-size");
    // Copied right away, as the next button overwrites area.last; the menu is placed under this
    // rectangle later.
    const Rect size_button = area.last;
    same_line(area, 6);
    using templates::Orientation;
    const std::vector<Orientation> orientations =
        chosen ? chosen->record.orientations : std::vector<Orientation>{Orientation::Portrait, Orientation::Landscape};
    // There are two orientations, so one button is enough: it shows the current one and switches
    // to the other.
    const Orientation other = gallery.orientation == Orientation::Portrait ? Orientation::Landscape : Orientation::Portrait;
    // A template that offers only Portrait, say, gives false here, and the button cannot switch to
    // Landscape.
    const bool can_turn = std::find(orientations.begin(), orientations.end(), other) != orientations.end();
    if (page_button(area, "filetab.gallery.orientation",
                    tr(gallery.orientation == Orientation::Portrait ? tr_noop("Portrait") : tr_noop("Landscape")), 11,
                    false, can_turn))
        gallery.orientation = other;
    same_line(area, 6);
    // The button keeps its name while a filter narrows the cards, and is marked then.
    if (page_button(area, "filetab.gallery.language", std::string(tr("All languages")) + caret, 11,
                    gallery.language_filter.has_value()))
        ImGui::OpenPopup("nv-gallery-language");
    const Rect language_button = area.last;
    same_line(area, 6);
    // True when at least one variant comes with an example file, or when no template is selected
    // to rule it out.
    const bool has_example =
        !chosen || std::any_of(chosen->record.variants.begin(), chosen->record.variants.end(),
                               [](const templates::Variant& v) { return v.example_file.has_value(); });
    if (page_button(area, "filetab.gallery.example", tr("Show example content"), 11, gallery.show_example, has_example))
        gallery.show_example = !gallery.show_example;
    same_line(area, 6);
    const std::string palette_name(palette_display_name(templates::palette_by_name(gallery.palette), area.rtl));
    if (page_button(area, "filetab.gallery.palette", palette_name + caret, 11))
        ImGui::OpenPopup("nv-gallery-palette");
    const Rect palette_button = area.last;

    using templates::PageSize;
    const std::vector<PageSize> sizes = chosen ? chosen->record.page_sizes : std::vector<PageSize>{PageSize::A4, PageSize::Letter};
    // Applies to the next window begun, so it has to come directly before its BeginPopup.
    ImGui::SetNextWindowPos(ImVec2(size_button.min.x, size_button.max.y + 2));
    if (ImGui::BeginPopup("nv-gallery-page-size")) {
        // The menu gets an area of its own with the popup's width, so its buttons are laid out for
        // the popup and not for the page.
        PageArea menu{area.state, area.palette, area.rtl, pt(150)};
        for (const PageSize size : sizes) {
            // The untranslated name goes into the widget's id, which therefore stays the same in
            // every interface language; only the label is translated.
            const std::string_view name = templates::page_size_name(size);
            const std::string label = size == PageSize::Letter ? std::string(tr_for_direction("US Letter"))
                                      : size == PageSize::Custom ? std::string(tr("Custom"))
                                                                 : std::string(name);
            if (page_button(menu, "filetab.gallery.pageSize." + std::string(name), label, 11, size == gallery.page_size)) {
                gallery.page_size = size;
                ImGui::CloseCurrentPopup();
            }
        }
        ImGui::EndPopup();
    }
    // The list opens under its button, its start edge on the button's.
    ImGui::SetNextWindowPos(ImVec2(area.rtl ? palette_button.max.x : palette_button.min.x, palette_button.max.y + 2),
                            ImGuiCond_Always, ImVec2(area.rtl ? 1.0f : 0.0f, 0.0f));
    // Fixes the content width; without it the popup would size itself to its contents.
    ImGui::SetNextWindowContentSize(ImVec2(pt(kPaletteMenuWidth), 0));
    if (ImGui::BeginPopup("nv-gallery-palette")) {
        PageArea menu{area.state, area.palette, area.rtl, pt(kPaletteMenuWidth)};
        palette_menu(menu, gallery);
        ImGui::EndPopup();
    }
    ImGui::SetNextWindowPos(ImVec2(language_button.min.x, language_button.max.y + 2));
    if (ImGui::BeginPopup("nv-gallery-language")) {
        PageArea menu{area.state, area.palette, area.rtl, pt(170)};
        using templates::Language;
        // One menu entry: key ends the widget's id, label is translated when drawn, and an empty
        // value means no filter.
        struct Choice {
            std::string_view key;
            std::string_view label;
            std::optional<Language> value;
        };
        const std::array<Choice, 4> choices = {{{"all", tr_noop("All languages"), std::nullopt},
                                                {"ar", tr_noop("Arabic"), Language::Ar},
                                                {"en", tr_noop("English"), Language::En},
                                                {"bi", tr_noop("Arabic + English"), Language::Bi}}};
        // An empty optional equals an empty optional, so the first entry is marked whenever no
        // filter is set.
        for (const Choice& c : choices) {
            if (page_button(menu, "filetab.gallery.language." + std::string(c.key), tr_for_direction(c.label), 11,
                            c.value == gallery.language_filter)) {
                gallery.language_filter = c.value;
                ImGui::CloseCurrentPopup();
            }
        }
        ImGui::EndPopup();
    }
}

}

// Creates and loads the gallery on first use, which reads the folders on disk. Later calls return
// the same object without reading again; reload_gallery is the way to refresh it.
GalleryState& gallery_state(AppState& state)
{
    FileTabState& tab = file_tab_state(state);
    if (!tab.gallery) {
        tab.gallery = std::make_shared<GalleryState>();
        reload_gallery(*tab.gallery);
    }
    return *tab.gallery;
}

// Builds a complete new state and then moves it over the old one. Folders, source and previews are
// carried across; what is not named here, such as the selection, the search and the opened nodes,
// returns to its default. Pointers and references to catalog entries taken earlier are no longer
// valid afterwards.
void reload_gallery(GalleryState& gallery)
{
    GalleryState fresh;
    // A folder that is already set wins, so a gallery pointed at other folders keeps them through
    // every reload.
    fresh.packs_folder = gallery.packs_folder.empty() ? engine::template_packs_folder() : gallery.packs_folder;
    fresh.prefs_folder = gallery.prefs_folder.empty() ? templates::template_prefs_folder() : gallery.prefs_folder;
    fresh.source = gallery.source;
    // The pictures are keyed by folder and file, so they stay good across a reread.
    fresh.previews = std::move(gallery.previews);
    fresh.catalog = templates::template_catalog_load(fresh.packs_folder, fresh.prefs_folder);
    // The stored preference goes through the palette lookup, so the state holds the id of a
    // palette that lookup returned and not the raw stored text.
    fresh.palette = std::string(templates::palette_by_name(templates::read_palette_preference(fresh.prefs_folder)).id);
    // Comes after the catalog is loaded, since the context is drawn from its entries and
    // preferences.
    fresh.context = gallery_context(fresh.catalog, load_template_groups(fresh.packs_folder));
    gallery = std::move(fresh);
}

// Reduces the catalog to what the tree needs: each template's id and category, the favourites, the
// recents and the subgroups. These are copies, so a later change to the preferences must be copied
// in again, as details_column does.
GalleryContext gallery_context(const templates::TemplateCatalog& catalog, SubGroupMap groups)
{
    GalleryContext context;
    for (const templates::TemplateEntry& e : catalog.templates)
        context.templates.push_back({e.record.id, e.record.category});
    context.favourites = catalog.prefs.favourites;
    context.recents = catalog.prefs.recents;
    context.groups = std::move(groups);
    return context;
}

// Picks the entries for the cards: node and language filter first, then the search, then recency
// for the Recent node. The result points into gallery.catalog.templates and is good only until the
// catalog is replaced or changed.
std::vector<const templates::TemplateEntry*> templates_for_node(const GalleryState& gallery, const GalleryNode& node)
{
    std::vector<const templates::TemplateEntry*> out;
    // Languages must match exactly: with Arabic chosen, a template that has only a bilingual
    // variant is left out.
    const auto in_language = [&](const templates::Template& t) {
        return !gallery.language_filter ||
               std::any_of(t.variants.begin(), t.variants.end(),
                           [&](const templates::Variant& v) { return v.language == *gallery.language_filter; });
    };
    for (const templates::TemplateEntry& e : gallery.catalog.templates) {
        if (gallery_node_matches(gallery.context, node, {e.record.id, e.record.category}) && in_language(e.record))
            out.push_back(&e);
    }
    if (!base::trim_whitespace(gallery.search).empty()) {
        // The search takes plain records, so they are copied out of the entries. They stay in
        // scope until the matches have been read below.
        std::vector<templates::Template> records;
        records.reserve(gallery.catalog.templates.size());
        for (const templates::TemplateEntry& e : gallery.catalog.templates)
            records.push_back(e.record);
        // Runs over the whole catalog, not only this node's entries; the loop below narrows the
        // result.
        const std::vector<templates::TemplateMatch> found = templates::search_templates(records, {gallery.search, {}, {}});
        std::vector<const templates::TemplateEntry*> ranked;
        // Keeps the search's order and drops what is outside the node. If the node holds A, B and
        // C and the search finds C, X and A, the cards show C and then A.
        for (const templates::TemplateMatch& m : found) {
            const auto member = std::find_if(out.begin(), out.end(), [&](auto* e) { return e->record.id == m.item->id; });
            if (member != out.end())
                ranked.push_back(*member);
        }
        out = std::move(ranked);
    }
    // Runs last, so in the Recent node recency also overrides the order the search gave.
    if (node.kind == GalleryNodeKind::Recent) {
        const auto& recents = gallery.context.recents;
        // The rank is the position in the recents list. With recents c and a, c gets 0, a gets 1
        // and an id not listed gets 2, which puts it last.
        auto rank = [&](const templates::TemplateEntry* e) {
            return std::find(recents.begin(), recents.end(), e->record.id) - recents.begin();
        };
        // The stable sort keeps entries of equal rank in the order they had.
        std::stable_sort(out.begin(), out.end(), [&](auto* a, auto* b) { return rank(a) < rank(b); });
    }
    return out;
}

// Selects a template and adapts page size and orientation to what it offers, so creation_params
// does not ask for a format the template lacks. An id the catalog does not hold is still stored,
// but the options stay as they are.
void select_template(GalleryState& gallery, std::string_view id)
{
    // Compared before the new id is stored: selecting the same template again keeps its error
    // message in view.
    if (gallery.selected != id)
        gallery.creation_status.reset();
    gallery.selected = std::string(id);
    const auto entry = std::find_if(gallery.catalog.templates.begin(), gallery.catalog.templates.end(),
                                    [&](const templates::TemplateEntry& e) { return e.record.id == id; });
    if (entry == gallery.catalog.templates.end())
        return;
    const templates::Template& t = entry->record;
    // The user's page size survives if the template offers it. With Letter set and a template that
    // offers only A4, the size becomes A4; a template that lists no sizes gets A4 as well.
    if (t.page_sizes.empty())
        gallery.page_size = templates::PageSize::A4;
    else if (std::find(t.page_sizes.begin(), t.page_sizes.end(), gallery.page_size) == t.page_sizes.end())
        gallery.page_size = t.page_sizes.front();
    // The same rule for the orientation. An empty list also ends up here, because the search finds
    // nothing in it, and gives Portrait.
    if (std::find(t.orientations.begin(), t.orientations.end(), gallery.orientation) == t.orientations.end())
        gallery.orientation = t.orientations.empty() ? templates::Orientation::Portrait : t.orientations.front();
}

// Builds the parameters of file.newFromTemplate from the current options. Id, page size and
// orientation are always present; example, palette and the branding values are added only when
// they ask for something.
json::Value creation_params(const GalleryState& gallery, const templates::Template& t, bool arabic_interface)
{
    json::Value params = json::Value::object({{"id", t.id}});
    const templates::Language wanted = gallery.language_filter.value_or(
        arabic_interface ? templates::Language::Ar : templates::Language::En);
    // The wanted language is used only if the template has it; otherwise the first variant
    // decides. Asking for Arabic from a template with English and bilingual variants, in that
    // order, sends English. Without any variants no language is sent.
    const auto variant = std::find_if(t.variants.begin(), t.variants.end(),
                                      [&](const templates::Variant& v) { return v.language == wanted; });
    if (variant != t.variants.end())
        params.set("language", std::string(templates::language_name(wanted)));
    else if (!t.variants.empty())
        params.set("language", std::string(templates::language_name(t.variants.front().language)));
    params.set("pageSize", std::string(templates::page_size_name(gallery.page_size)));
    params.set("orientation", std::string(templates::orientation_name(gallery.orientation)));
    if (gallery.show_example)
        params.set("example", true);
    // A palette that would not recolour anything is left out of the parameters.
    if (templates::palette_by_name(gallery.palette).recolours())
        params.set("palette", gallery.palette);
    // The pairs below hold pointers to these strings, which avoids copying them and is sound
    // because the gallery outlives the loop.
    const templates::GalleryBranding& b = gallery.branding;
    // Only the values typed go: an empty one asks no control for anything.
    for (const auto& [key, value] : {std::pair<const char*, const std::string*>{"companyName", &b.company_name},
                                     {"logoWordmark", &b.logo_wordmark},
                                     {"contactDetails", &b.contact_details}})
        if (!value->empty())
            params.set(key, *value);
    return params;
}

// A header button that opens and closes three text fields. They write straight into
// gallery.branding, which creation_params reads. Closing the section only hides the fields: typed
// values are kept and still sent.
void branding_section(PageArea& area, GalleryState& gallery)
{
    const std::string_view title = tr("Branding");
    note_drawn_text(title);
    if (page_button(area, "filetab.gallery.branding", title, 12, gallery.branding_open))
        gallery.branding_open = !gallery.branding_open;
    page_space(4);
    if (!gallery.branding_open)
        return;
    // The values belong to the gallery and not to a template, so they stay when another template
    // is selected.
    labelled_text_field(area, "branding.companyName", tr_noop("Company name"), gallery.branding.company_name);
    labelled_text_field(area, "branding.logoWordmark", tr_noop("Logo wordmark"), gallery.branding.logo_wordmark);
    labelled_text_field(area, "branding.contactDetails", tr_noop("Contact details"), gallery.branding.contact_details);
    wrapped_label(area, std::string(tr_for_direction(kBrandingHint)), 10);
}

// Draws the whole page once and returns true while a download is in progress, either reported by
// the strip of the shown node or running anywhere else in the gallery.
bool template_gallery(PageArea& area)
{
    GalleryState& gallery = gallery_state(area.state);
    (void)poll_gallery_downloads(gallery);
    // Set from inside the cards column, where the download strip is drawn, and returned at the
    // end.
    bool busy = false;
    page_space(14);
    page_label(area, tr("Choose a template or start with a blank document."), 11, area.palette.text_muted);
    page_space(4);
    search_field(area, gallery);
    same_line(area, 16);
    creation_options(area, gallery);
    ImGui::Separator();
    page_space(6);
    gallery_rail(area, gallery);
    page_space(6);
    // Built after the polling, the search field and the options, so changes those make to the
    // state on this pass are already included.
    const std::vector<GalleryTreeRow> rows = gallery_tree_rows(gallery.context, gallery.expanded);
    // Comes before the cards are picked, so a selection moved by key shows its templates on the
    // same pass.
    tree_keys(gallery, rows, area.rtl);
    const std::vector<const templates::TemplateEntry*> shown = templates_for_node(gallery, gallery.node);
    // The details column leaves the cards two to a line at 1440 px, with or without a scroll bar.
    const float tree_w = pt(kTreeWidth), details_w = std::min(pt(260), area.width * 0.28f), gap = 16;
    // With pt() leaving sizes as they are and an area of 1000, the details take 260 and the cards
    // 1000 - 230 - 260 - 32 = 478. An area of 500 would leave only 98, so the width is held at one
    // card and the columns reach past the area.
    const float cards_w = std::max(area.width - tree_w - details_w - 2 * gap, pt(kCardWidth));
    // Tree, cards, details from the leading edge: mirrored in Arabic.
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    // For the same 1000 wide area starting at 0, tree, cards and details begin at 0, 246 and 740
    // from left to right, and at 770, 276 and 0 when mirrored.
    const float tree_x = area.rtl ? origin.x + area.width - tree_w : origin.x;
    const float cards_x = area.rtl ? tree_x - gap - cards_w : origin.x + tree_w + gap;
    const float details_x = area.rtl ? cards_x - gap - details_w : cards_x + cards_w + gap;
    // Grows to the lowest edge of the three columns, which end at different heights.
    float bottom = origin.y;
    // Draws one column from the shared top edge. The group makes new lines return to the column's
    // own x and turns everything inside into one item, and the column's area carries its own width
    // for the helpers to lay out against.
    auto column = [&](float x, float w, auto&& body) {
        ImGui::SetCursorScreenPos(ImVec2(x, origin.y));
        ImGui::BeginGroup();
        PageArea col{area.state, area.palette, area.rtl, w};
        body(col);
        ImGui::EndGroup();
        // Right after EndGroup the last item is the group itself, so this is the bottom of the
        // whole column.
        bottom = std::max(bottom, ImGui::GetItemRectMax().y);
    };
    column(tree_x, tree_w, [&](PageArea& col) { tree_column(col, gallery, rows); });
    column(cards_x, cards_w, [&](PageArea& col) {
        busy = category_download_strip(col, gallery, strip_inputs(gallery, gallery.node));
        cards_column(col, gallery, shown, cards_w);
    });
    column(details_x, details_w, [&](PageArea& col) { details_column(col, gallery); });
    // The cursor was left under the details, which may be the shortest column; what follows has to
    // start below the tallest.
    ImGui::SetCursorScreenPos(ImVec2(origin.x, bottom + 8));
    save_template_section(area, gallery);
    // A message from the user's own actions takes precedence over the one from loading the
    // catalog; only one of them is shown.
    if (gallery.status && !gallery.status->empty())
        page_label(area, *gallery.status, 11, area.palette.text);
    else if (!gallery.catalog.status_message.empty())
        page_label(area, tr(gallery.catalog.status_message), 11, area.palette.text_muted);
    // Looks at every job the gallery holds, so a download started under another node still counts.
    // Only the Running status does.
    const bool downloading = std::any_of(gallery.downloads.begin(), gallery.downloads.end(), [](const auto& entry) {
        return entry.second->view().status == templates::PackJobStatus::Running;
    });
    return busy || downloading;
}

}
