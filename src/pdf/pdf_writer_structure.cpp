// The structure of a page in a tagged file: the elements of its body items in reading order,
// tables, lists, headings, notes and figures, and the keys by which the finishing pass puts the
// writers' trees in order.

#include "pdf/pdf_writer_internal.h"

#include "base/utf8.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "layout/table_flow.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <map>

namespace calvera::pdf::detail {

namespace {

constexpr std::size_t kMaxTitleChars = 200;

// White space runs become one space, the ends are trimmed, and the title is cut to 200 characters.
std::string tidy_title(std::string_view text)
{
    std::string out;
    bool space = false;
    std::size_t chars = 0;
    for (std::size_t at = 0; at < text.size() && chars < kMaxTitleChars;) {
        const auto d = base::utf8::decode(text, at);
        if (base::is_unicode_whitespace(d.scalar)) {
            space = !out.empty();
        } else {
            if (space) {
                out += ' ';
                ++chars;
                space = false;
                if (chars >= kMaxTitleChars)
                    break;
            }
            out.append(text.substr(at, d.length));
            ++chars;
        }
        at += d.length;
    }
    return cairo_text(out);
}

}

bool Writer::has_picture(const paint::DrawList& items)
{
    for (const auto& it : items) {
        if (it.get_if<paint::Picture>())
            return true;
    }
    return false;
}

std::optional<std::uint8_t> Writer::outline_level(const layout::LineRun& run) const
{
    const doc::Paragraph* para = doc::paragraph_at(doc, run.story, run.path);
    if (!para)
        return std::nullopt;
    return doc::resolve_para_style(*doc.styles, para->props()).outlineLevel;
}

std::string Writer::heading_title(const layout::LineRun& run) const
{
    const doc::Paragraph* para = doc::paragraph_at(doc, run.story, run.path);
    return para ? tidy_title(para->text()) : std::string();
}

namespace {

const layout::PictureBox* first_picture_box(const layout::PageItem& item)
{
    if (const auto* box = std::get_if<layout::PictureBox>(&item.value))
        return box;
    if (const auto* group = std::get_if<layout::Group>(&item.value)) {
        for (const auto& child : group->children) {
            if (const auto* box = first_picture_box(child))
                return box;
        }
    }
    return nullptr;
}

}

namespace {

// The block path of a body item, for the items that belong to a block.
const doc::BlockPath* body_item_path(const layout::PageItem& item)
{
    return std::visit(
        [](const auto& v) -> const doc::BlockPath* {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, layout::LineRun> || std::is_same_v<T, layout::CellBox> ||
                          std::is_same_v<T, layout::PictureBox> || std::is_same_v<T, layout::ObjectFrame>)
                return &v.path;
            else
                return nullptr;
        },
        item.value);
}

std::optional<doc::StoryRef> body_item_story(const layout::PageItem& item)
{
    return std::visit(
        [](const auto& v) -> std::optional<doc::StoryRef> {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, layout::LineRun> || std::is_same_v<T, layout::CellBox> ||
                          std::is_same_v<T, layout::PictureBox> || std::is_same_v<T, layout::ObjectFrame>)
                return v.story;
            else
                return std::nullopt;
        },
        item.value);
}

// A table whose heading rows the page draws again above rows continued from an earlier page.
struct RepeatedHeadings {
    doc::StoryRef story;
    std::uint32_t table = 0;
    std::uint32_t rows = 0;  // the heading rows
};

// The page that starts a table draws its first row under the headings from that row's beginning
// in every cell; a page that continues it draws a later row, or the rest of a divided one.
std::vector<RepeatedHeadings> repeated_headings(const doc::Document& doc, const layout::LayoutPage& page)
{
    struct Seen {
        RepeatedHeadings table;
        bool headings_drawn = false;
        std::uint32_t first_body = std::numeric_limits<std::uint32_t>::max();
        // Per cell of that row, its earliest block and line on the page.
        std::map<std::uint32_t, std::pair<std::uint32_t, std::uint64_t>> starts;
    };
    std::vector<Seen> seen;
    for (const layout::PageItem& item : page.body) {
        const doc::BlockPath* path = body_item_path(item);
        const std::optional<doc::StoryRef> story = body_item_story(item);
        if (!path || path->size() < 3 || !story)
            continue;
        auto it = std::find_if(seen.begin(), seen.end(), [&](const Seen& s) {
            return s.table.story == *story && s.table.table == (*path)[0];
        });
        if (it == seen.end()) {
            const doc::Table* table = doc::table_at(doc, *story, doc::BlockPath{(*path)[0]});
            if (!table)
                continue;
            const auto rows = std::uint32_t(std::min(layout::header_rows(*table).size(), table->rows.size()));
            it = seen.insert(seen.end(), Seen{{*story, (*path)[0], rows}});
        }
        const std::uint32_t row = (*path)[1];
        if (row < it->table.rows) {
            it->headings_drawn = true;
            continue;
        }
        if (row < it->first_body) {
            it->first_body = row;
            it->starts.clear();
        }
        const auto* run = std::get_if<layout::LineRun>(&item.value);
        if (row == it->first_body && run && path->size() >= 4) {
            const std::pair<std::uint32_t, std::uint64_t> at{(*path)[3], run->first_line};
            auto [start, added] = it->starts.emplace((*path)[2], at);
            if (!added)
                start->second = std::min(start->second, at);
        }
    }
    std::vector<RepeatedHeadings> out;
    for (const Seen& s : seen) {
        if (!s.headings_drawn || s.table.rows == 0 || s.first_body == std::numeric_limits<std::uint32_t>::max())
            continue;
        const bool divided = std::any_of(s.starts.begin(), s.starts.end(), [](const auto& cell) {
            return cell.second != std::pair<std::uint32_t, std::uint64_t>{0, 0};
        });
        if (s.first_body > s.table.rows || divided)
            out.push_back(s.table);
    }
    return out;
}

}

// The Table, TR and TD elements around the items of a body table, opened and closed as the items
// move from cell to cell; items of no block (a cell's borders) stay in the element open. Tables
// inside cells stay part of their cell's content.
void TableTags::enter(cairo_t* cr, const doc::BlockPath* path)
{
    // A path of a table, row and cell triple and a block index lies in a body table; a cell's own
    // box has the triple alone.
    const bool in_table = path && path->size() >= 3;
    if (!in_table || (open && (*path)[0] != table)) {
        close(cr);
        if (!in_table)
            return;
    }
    const std::uint32_t t = (*path)[0], r = (*path)[1], c = (*path)[2];
    if (!open) {
        cairo_tag_begin(cr, "Table", nullptr);
        open = true, table = t;
        row_open = cell_open = false;
    }
    if (row_open && r != row) {
        if (cell_open)
            cairo_tag_end(cr, cell_tag);
        cairo_tag_end(cr, "TR");
        row_open = cell_open = false;
    }
    if (!row_open) {
        cairo_tag_begin(cr, "TR", nullptr);
        row_open = true, row = r;
    }
    if (cell_open && c != cell) {
        cairo_tag_end(cr, cell_tag);
        cell_open = false;
    }
    if (!cell_open) {
        // Cells of the rows that repeat at the top of each page head their columns.
        cell_tag = header_row && header_row(t, r) ? "TH" : "TD";
        cairo_tag_begin(cr, cell_tag, nullptr);
        cell_open = true, cell = c;
    }
}

void TableTags::close(cairo_t* cr)
{
    if (cell_open)
        cairo_tag_end(cr, cell_tag);
    if (row_open)
        cairo_tag_end(cr, "TR");
    if (open)
        cairo_tag_end(cr, "Table");
    open = row_open = cell_open = false;
}

// The L, LI, Lbl and LBody elements of the list paragraphs that follow one another in one story
// and cell: the label's glyph runs (those without a source in the text, showing a label run's
// text) go in Lbl, the rest of the paragraph in LBody.
bool ListTags::same_list(const doc::BlockPath& path) const
{
    return open && path.size() == prefix.size() + 1 && std::equal(prefix.begin(), prefix.end(), path.begin());
}

void ListTags::item(cairo_t* cr, const doc::BlockPath& path, const paint::DrawList& items, const layout::LineRun& run,
                    const std::function<void(const paint::DrawList&)>& draw)
{
    if (!open) {
        cairo_tag_begin(cr, "L", nullptr);
        open = true;
        prefix.assign(path.begin(), path.end() - 1);
    }
    const auto& label = *run.para->label;
    paint::DrawList label_items, body_items;
    for (const auto& it : items) {
        const auto* glyphs = it.get_if<paint::Glyphs>();
        const bool is_label = run.first_line == 0 && glyphs && !glyphs->source &&
                              std::any_of(label.runs.begin(), label.runs.end(),
                                          [&](const layout::LabelRun& lr) { return lr.text == glyphs->text; });
        (is_label ? label_items : body_items).push_back(it);
    }
    cairo_tag_begin(cr, "LI", nullptr);
    if (!label_items.empty()) {
        cairo_tag_begin(cr, "Lbl", nullptr);
        draw(label_items);
        cairo_tag_end(cr, "Lbl");
    }
    cairo_tag_begin(cr, "LBody", nullptr);
    draw(body_items);
    cairo_tag_end(cr, "LBody");
    cairo_tag_end(cr, "LI");
}

void ListTags::close(cairo_t* cr)
{
    if (open)
        cairo_tag_end(cr, "L");
    open = false;
    prefix.clear();
}

bool Writer::is_note(doc::StoryRef story) const
{
    if (!story.is_part())
        return false;
    const doc::Part* part = doc.parts->get(story.id);
    return part && (part->kind == doc::PartKind::Footnote || part->kind == doc::PartKind::Endnote);
}

std::string Writer::figure_alt(const layout::PageItem& item) const
{
    // The description a reader hears, else the picture's short alternative text, else its title.
    if (const layout::PictureBox* box = first_picture_box(item)) {
        if (const doc::Paragraph* para = doc::paragraph_at(doc, box->story, box->path)) {
            if (const doc::InlineObject* object = doc::object_at(*para, box->offset)) {
                if (const auto* image = std::get_if<doc::InlineObject::Image>(&object->value)) {
                    for (const std::string* text : {&image->placement.alt.text, &image->alt, &image->placement.alt.title}) {
                        if (!base::trim_whitespace(*text).empty())
                            return *text;
                    }
                }
            }
        }
    }
    return "picture";
}

void Writer::draw_page(cairo_t* cr, const layout::LayoutPage& page, const ConvertedPage& converted,
                       const PathMatrix& m)
{
    if (!options.tagged) {
        draw_items(cr, converted.overlay, m);
        return;
    }
    for (const auto& items : converted.furniture)
        draw_items(cr, items, m);
    TableTags tables;
    doc::StoryRef table_story;
    tables.header_row = [&](std::uint32_t table, std::uint32_t row) {
        const doc::Table* t = doc::table_at(doc, table_story, doc::BlockPath{table});
        return t && row < t->rows.size() && t->rows[row].props.header;
    };
    ListTags lists;
    const std::vector<std::uint32_t> ranks = reading_ranks(page);
    const std::vector<RepeatedHeadings> repeats = repeated_headings(doc, page);
    for (std::size_t i = 0; i < page.body.size() && i < converted.body.size(); ++i) {
        const layout::PageItem& item = page.body[i];
        const paint::DrawList& items = converted.body[i];
        const doc::BlockPath* path = body_item_path(item);
        if (const auto story = body_item_story(item))
            table_story = *story;
        // Headings drawn again on a page the table goes on to are the page's furniture, as running
        // headers are: the table's element has them once.
        if (path && path->size() >= 3 && std::any_of(repeats.begin(), repeats.end(), [&](const RepeatedHeadings& r) {
                return r.story == table_story && r.table == (*path)[0] && (*path)[1] < r.rows;
            })) {
            lists.close(cr);
            tables.close(cr);
            draw_items(cr, items, m);
            check(cr);
            continue;
        }
        const auto* list_run = std::get_if<layout::LineRun>(&item.value);
        if (list_run && !(list_run->para && list_run->para->label && !outline_level(*list_run)))
            list_run = nullptr;
        // A list lies in one cell or outside tables; its element closes before the table's change.
        if (path && (!list_run || !lists.same_list(*path)))
            lists.close(cr);
        if (path) {
            const bool table_was_open = tables.open;
            tables.enter(cr, path);
            // A table has one element however many pages or columns it runs over.
            if (!table_was_open && tables.open)
                top_element(ranks[i], table_piece(table_story, *path), kPieceJoinsLast);
        }
        if (list_run) {
            if (!lists.open && !tables.open)
                top_element(ranks[i], list_piece(list_run->story, *path), kPieceJoinsAdjacent);
            lists.item(cr, *path, items, *list_run, [&](const paint::DrawList& part) {
                language_spans = true;
                draw_items(cr, part, m);
                close_language_span(cr);
                language_spans = false;
            });
            check(cr);
            continue;
        }
        std::string tag;
        if (const auto* run = std::get_if<layout::LineRun>(&item.value)) {
            const auto level = outline_level(*run);
            tag = level && *level < 6 ? fmt::format("H{}", *level + 1) : is_note(run->story) ? "Note" : "P";
        } else if (has_picture(items)) {
            tag = "Figure";
            figure_alts.push_back(figure_alt(item));
        }
        if (!tag.empty()) {
            if (!tables.open && !lists.open) {
                // A paragraph broken over pages or columns is drawn as one element a piece; the
                // finishing pass makes the pieces one element again.
                const auto* run = std::get_if<layout::LineRun>(&item.value);
                if (run && tag != "Figure")
                    top_element(ranks[i], paragraph_piece(*run), run->first_line > 0 ? kPieceJoinsLast : kPieceStarts);
                else
                    top_element(ranks[i]);
            }
            cairo_tag_begin(cr, tag.c_str(), nullptr);
        }
        language_spans = tag != "Figure" && !tag.empty();
        draw_items(cr, items, m);
        close_language_span(cr);
        language_spans = false;
        if (!tag.empty())
            cairo_tag_end(cr, tag.c_str());
        check(cr);
    }
    lists.close(cr);
    tables.close(cr);
}


// Drawing follows the page's stacking: the drawings behind the text come first, and the notes
// after all the body text. Reading goes by the text: a drawing behind the text is read after the
// paragraph it is anchored in, and a note right after the paragraph that refers to it. Every
// other item keeps its place; the layout already places columns, tables and floats in front of
// the text in the order of the story.
std::vector<std::uint32_t> Writer::reading_ranks(const layout::LayoutPage& page) const
{
    const std::size_t n = page.body.size();
    std::vector<std::vector<std::size_t>> after(n);
    std::vector<bool> moved(n, false);
    const auto line_run = [&](std::size_t i) { return std::get_if<layout::LineRun>(&page.body[i].value); };
    const std::size_t behind = std::min<std::size_t>(page.behind_items, n);
    for (std::size_t i = 0; i < behind; ++i) {
        const layout::PageItem& item = page.body[i];
        const layout::PictureBox* box = first_picture_box(item);
        const doc::BlockPath* path = box ? &box->path : body_item_path(item);
        const std::optional<doc::StoryRef> story = box ? std::optional<doc::StoryRef>(box->story) : body_item_story(item);
        if (!path || !story)
            continue;
        // The anchor's last piece on the page: the drawing is read once its paragraph is.
        for (std::size_t j = n; j-- > behind;) {
            const auto* run = line_run(j);
            if (run && run->story == *story && run->path == *path) {
                after[j].push_back(i);
                moved[i] = true;
                break;
            }
        }
    }
    // The notes' items by note story, in the order of the page.
    std::map<std::uint32_t, std::vector<std::size_t>> notes;
    for (std::size_t i = behind; i < n; ++i) {
        if (const auto* run = line_run(i); run && is_note(run->story))
            notes[run->story.id].push_back(i);
    }
    for (std::size_t j = behind; j < n && !notes.empty(); ++j) {
        const auto* run = line_run(j);
        if (!run || is_note(run->story))
            continue;
        const doc::Paragraph* para = doc::paragraph_at(doc, run->story, run->path);
        if (!para)
            continue;
        for (const doc::InlineObject& object : para->objects()) {
            const auto* ref = std::get_if<doc::InlineObject::NoteRef>(&object.value);
            if (!ref)
                continue;
            const auto found = notes.find(ref->id);
            if (found == notes.end())
                continue;
            for (const std::size_t i : found->second) {
                after[j].push_back(i);
                moved[i] = true;
            }
            notes.erase(found);
        }
    }
    std::vector<std::uint32_t> ranks(n, 0);
    std::uint32_t next = 0;
    // A drawing anchored in a note follows the note; the depth is bounded by the items' count.
    std::vector<std::size_t> stack;
    for (std::size_t i = n; i-- > 0;) {
        if (!moved[i])
            stack.push_back(i);
    }
    while (!stack.empty()) {
        const std::size_t i = stack.back();
        stack.pop_back();
        ranks[i] = next++;
        for (auto k = after[i].rbegin(); k != after[i].rend(); ++k)
            stack.push_back(*k);
    }
    return ranks;
}

std::vector<StructureKey> tree_order(std::vector<StructureKey> keys)
{
    // Writers drawing pages in turns keep their own pages' keys; the joined file has the pages in
    // output order.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const StructureKey& a, const StructureKey& b) { return (a.order >> 32) < (b.order >> 32); });
    return keys;
}

namespace {

// `what` tells paragraphs, tables and lists apart; `steps` of the path are taken.
std::uint64_t piece_key(char what, doc::StoryRef story, const doc::BlockPath& path, std::size_t steps)
{
    std::uint64_t h = 0xcbf29ce484222325ULL;
    const auto mix = [&](std::uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            h = (h ^ (v & 0xFF)) * 0x100000001b3ULL;
            v >>= 8;
        }
    };
    mix(std::uint64_t(what));
    mix(std::uint64_t(story.kind));
    mix(story.id);
    steps = std::min(steps, path.size());
    mix(steps);
    for (std::size_t i = 0; i < steps; ++i)
        mix(path[i]);
    return h | 1;
}

}

std::uint64_t paragraph_piece(const layout::LineRun& run) { return piece_key('p', run.story, run.path, run.path.size()); }

// A body table's items have its index first.
std::uint64_t table_piece(doc::StoryRef story, const doc::BlockPath& path) { return piece_key('t', story, path, 1); }

// A list is the run of list paragraphs in one container: their path without the block index.
std::uint64_t list_piece(doc::StoryRef story, const doc::BlockPath& path)
{
    return piece_key('l', story, path, path.empty() ? 0 : path.size() - 1);
}


}
