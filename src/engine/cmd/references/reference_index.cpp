// The index: its entries, marked with XE fields, gathered, sorted and laid out as the INDEX field asks.

#include "engine/cmd/references/reference_lists_internal.h"
#include "engine/cmd/references/references.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/citation.h"
#include "doc/text/collation.h"
#include "doc/construct.h"
#include "doc/edit/edit.h"
#include "doc/edit/story_walks.h"
#include "doc/props/resolve.h"
#include "doc/story.h"
#include "doc/styles/style_sheet_fields.h"
#include "engine/availability.h"
#include "engine/cmd/fields/fields.h"
#include "engine/cmd/routines.h"
#include "engine/params.h"
#include "engine/session.h"
#include "jsonform/members_json.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace calvera::engine {

namespace {

// --- Index ----------------------------------------------------------------------------------------

struct PageRef {
    // The page as shown, either one page or a range. It also serves as the identity of the
    // reference when build_index merges duplicates.
    std::string text;
    bool bold = false;
    bool italic = false;
};

// One entry or subentry of the index, with everything its XE fields contributed.
struct IndexNode {
    // The path from the main entry down to this one, never empty: {"Fruit", "Apple"} for the
    // subentry Apple. Its size less one is the indent level.
    std::vector<std::string> levels;
    std::vector<PageRef> pages;
    std::vector<std::string> cross_refs;
};

// A stretch of text in one format. An unset bold or italic sets nothing on the text, whereas false
// sets it off explicitly.
struct Piece {
    std::string text;
    std::optional<bool> bold;
    std::optional<bool> italic;
};

struct IndexLine {
    std::size_t level = 0;
    std::vector<Piece> pieces;
};

// Appends the pages and cross-references to a line that already holds the entry's text. With
// separator ", " and pages 3 and 7, "Apple" becomes "Apple, 3, 7".
void index_line_pieces(IndexLine& line, const IndexNode& node, std::string_view separator)
{
    if (!node.pages.empty()) {
        line.pieces.push_back({std::string(separator), {}, {}});
        for (std::size_t k = 0; k < node.pages.size(); ++k) {
            if (k > 0)
                line.pieces.push_back({", ", {}, {}});
            line.pieces.push_back({node.pages[k].text, node.pages[k].bold, node.pages[k].italic});
        }
    }
    for (std::size_t k = 0; k < node.cross_refs.size(); ++k) {
        // The first cross-reference follows a full stop when there are no pages, as in "Apple. See
        // Pear"; after pages or another cross-reference it follows a semicolon.
        line.pieces.push_back({node.pages.empty() && k == 0 ? ". " : "; ", {}, {}});
        line.pieces.push_back({node.cross_refs[k], {}, true});
    }
}

// Splits an entry at its colons and trims each part, so "Fruit: Apple" gives {"Fruit", "Apple"}.
// Empty text still gives one empty level, which build_index relies on to have a node. At most nine
// levels are kept, and text after the ninth is dropped.
std::vector<std::string> split_levels(std::string_view text)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    while (out.size() < 9) {
        const auto colon = text.find(':', start);
        out.emplace_back(base::trim_whitespace(text.substr(start, colon == std::string_view::npos ? std::string_view::npos
                                                                                                   : colon - start)));
        if (colon == std::string_view::npos)
            break;
        start = colon + 1;
    }
    return out;
}

// The sorting language is that of the first run in the field's paragraph. Later runs are not
// consulted, and without a language there the document's sort language is used.
std::optional<std::string> index_language(const Session& session, std::size_t block)
{
    if (const auto* paragraph = top_paragraph(session.document, block)) {
        for (const auto& run : paragraph->runs()) {
            if (run.props->lang)
                return std::string(run.props->lang.view());
            break;
        }
    }
    return sort_language(session.document);
}

// Finds where the bookmark ends, first in its own paragraph and then in the following ones of the
// same story. No result means that the end was not found, and the caller then treats the bookmark
// as lying on its first page.
std::optional<doc::Pos> bookmark_end_pos(const doc::Document& doc, const doc::BookmarkEntry& start)
{
    const auto* paragraph = doc::paragraph_at(doc, start.pos.story, start.pos.path);
    if (!paragraph)
        return std::nullopt;
    const auto offsets = object_char_offsets(*paragraph);
    for (std::size_t i = 0; i < paragraph->objects().size() && i < offsets.size(); ++i) {
        const auto* end = std::get_if<doc::InlineObject::BookmarkEnd>(&paragraph->objects()[i].value);
        // In the starting paragraph only an end at or after the start counts.
        if (end && end->name == start.name && offsets[i] >= start.pos.off)
            return doc::Pos{start.pos.story, start.pos.path, offsets[i]};
    }
    // Later paragraphs of the story.
    auto path = doc::next_paragraph_path(doc, start.pos.story, start.pos.path);
    // The guard bounds the walk to 100000 paragraphs.
    for (std::size_t guard = 0; path && guard < 100000; ++guard) {
        const auto* next = doc::paragraph_at(doc, start.pos.story, *path);
        if (!next)
            break;
        const auto next_offsets = object_char_offsets(*next);
        for (std::size_t i = 0; i < next->objects().size() && i < next_offsets.size(); ++i) {
            const auto* end = std::get_if<doc::InlineObject::BookmarkEnd>(&next->objects()[i].value);
            if (end && end->name == start.name)
                return doc::Pos{start.pos.story, *path, next_offsets[i]};
        }
        path = doc::next_paragraph_path(doc, start.pos.story, *path);
    }
    return std::nullopt;
}

// Puts the lines of the index into a section of their own when they need columns, and takes that
// section away again when they do not. The field is in block `a`, its `n` lines follow it, and
// `remembered` is the section found on the lines of the previous build, if any. A section's
// properties sit on its last paragraph, or in lastSection for the final one.
[[nodiscard]] Result<void> set_index_columns(doc::Document& doc, std::size_t a, std::size_t n, std::uint32_t c,
                                             const std::optional<doc::SectionProps>& remembered)
{
    if (c > 1 && n > 0) {
        // The first block after the index: with the field in block 5 and three lines, the last
        // line is block 8 and this is 9. An empty paragraph is added if the body ends with the
        // index, so that a section can follow it.
        const std::size_t h = a + n + 1;
        if (h >= doc.body.size())
            TRY(doc::insert_block_at(doc, kBody, {static_cast<std::uint32_t>(doc.body.size())}, doc::new_paragraph()));
        // Read before any break is set, since this is the layout that the text around the index
        // must keep.
        const doc::SectionProps following = section_holding_block(doc, h);
        bool added_break = false;
        {
            auto field = TRY(doc::paragraph_mut_at(doc, kBody, {static_cast<std::uint32_t>(a)}));
            // The break on the field's paragraph closes the section above the index with its old
            // layout. A break already there is kept as it is.
            if (!field->section()) {
                auto edit = field->edit();
                edit.section() = base::Box<doc::SectionProps>(following);
                added_break = true;
            }
        }
        // A rebuild starts from the section of the previous index, so settings such as the column
        // spacing survive. The individual widths are cleared because they may not fit the new
        // count.
        doc::SectionProps own = remembered.value_or(following);
        own.columns.count = c;
        own.columns.widths.clear();
        // The index continues on the same page and does not restart the page numbers.
        own.start = doc::SectionStart::Continuous;
        own.pageNumStart.reset();
        {
            auto last = TRY(doc::paragraph_mut_at(doc, kBody, {static_cast<std::uint32_t>(a + n)}));
            auto edit = last->edit();
            edit.section() = base::Box<doc::SectionProps>(own);
        }
        // The section after the index used to be one with the text above it. Its start and page
        // number restart now belong to the part above, so they are removed here, or the text after
        // the index would apply them a second time.
        if (added_break) {
            const auto sections = doc::section_list(doc);
            for (const auto& entry : sections) {
                if (entry.block < h)
                    continue;
                if (entry.block + 1 >= doc.body.size() && !top_paragraph(doc, entry.block)->section()) {
                    doc.lastSection.start = doc::SectionStart::Continuous;
                    doc.lastSection.pageNumStart.reset();
                } else {
                    auto paragraph = TRY(doc::paragraph_mut_at(doc, kBody, {static_cast<std::uint32_t>(entry.block)}));
                    auto edit = paragraph->edit();
                    if (edit.section()) {
                        edit.section()->start = doc::SectionStart::Continuous;
                        edit.section()->pageNumStart.reset();
                    }
                }
                // Only the first section that reaches past the index is changed.
                break;
            }
        }
        return {};
    }
    const auto* field = top_paragraph(doc, a);
    // The break on the field's paragraph is removed only if the previous lines carried a section
    // too, which marks it as part of a column layout. Otherwise it is left alone.
    if (!remembered || !field || !field->section())
        return {};
    // Copied before the break is cleared, because the start and page numbering are handed on
    // below.
    const doc::SectionProps removed = *field->section();
    {
        auto writable = TRY(doc::paragraph_mut_at(doc, kBody, {static_cast<std::uint32_t>(a)}));
        auto edit = writable->edit();
        edit.section() = base::Box<doc::SectionProps>();
    }
    // With the break gone, the text above belongs to the next section that ends at or after the
    // field. That section takes over the start and page numbering of the removed one.
    for (const auto& entry : doc::section_list(doc)) {
        if (entry.block < a)
            continue;
        const auto* holder = top_paragraph(doc, entry.block);
        if (holder && holder->section()) {
            auto writable = TRY(doc::paragraph_mut_at(doc, kBody, {static_cast<std::uint32_t>(entry.block)}));
            auto edit = writable->edit();
            edit.section()->start = removed.start;
            edit.section()->pageNumStart = removed.pageNumStart;
        } else {
            doc.lastSection.start = removed.start;
            doc.lastSection.pageNumStart = removed.pageNumStart;
        }
        break;
    }
    return {};
}

}

// Rebuilds the lines below the INDEX field in block `at`. It notes the settings of the old lines
// and removes them, gathers the XE fields of the body into sorted nodes, turns the nodes into
// lines, and inserts these as paragraphs before the columns are set. A block without an INDEX
// field is left untouched and counts as success.
[[nodiscard]] Result<void> build_index(Session& session, std::size_t at, std::uint8_t leader_code)
{
    auto& doc = session.document;
    const auto* field_paragraph = top_paragraph(doc, at);
    if (!field_paragraph)
        return {};
    // A copy of the instruction, since the paragraph it comes from may change when the old result
    // is removed.
    std::optional<std::string> instr;
    for (const auto& object : field_paragraph->objects()) {
        const auto* field = std::get_if<doc::InlineObject::Field>(&object.value);
        if (field && doc::parse_field_instruction(field->instr).name == "INDEX") {
            instr = field->instr;
            break;
        }
    }
    if (!instr)
        return {};
    TRY(drop_saved_result(doc, at, ListKind::Index));
    std::optional<doc::TabLeader> remembered_leader;
    std::optional<doc::SectionProps> remembered_section;
    std::size_t old_lines = 0;
    // The old lines are the unbroken run of list entries right after the field. Their tab leader
    // and section must be read before they are removed, because they are stored nowhere else that
    // this rebuild looks.
    for (; is_list_entry(doc, at + 1 + old_lines); ++old_lines) {
        const auto* paragraph = top_paragraph(doc, at + 1 + old_lines);
        if (!remembered_leader && paragraph->props().tabs && !paragraph->props().tabs->empty())
            remembered_leader = paragraph->props().tabs->back().leader;
        if (paragraph->section())
            remembered_section = *paragraph->section();
    }
    TRY(remove_body_blocks(doc, at + 1, old_lines));
    // An explicit leader wins and is capped at 4. With kKeepLeader the old lines decide, and a
    // first build without a choice uses dots.
    const doc::TabLeader leader = leader_code != kKeepLeader ? static_cast<doc::TabLeader>(std::min<std::uint8_t>(leader_code, 4))
                                                             : remembered_leader.value_or(doc::TabLeader::Dot);
    const auto parsed = doc::parse_field_instruction(*instr);
    std::uint32_t columns = 1;
    if (const auto* c = doc::find_switch(parsed, U'c'); c && c->arg) {
        std::string_view digits = *c->arg;
        if (!digits.empty() && digits.front() == '+')
            digits.remove_prefix(1);
        // Nine digits at most keep the number within 32 bits before it is clamped to 1 to 4: "3"
        // and "+3" give 3, "12" gives 4 and "0" gives 1. Anything that is not a plain number
        // leaves one column.
        if (!digits.empty() && digits.size() <= 9 &&
            std::all_of(digits.begin(), digits.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
            columns = std::clamp<std::uint32_t>(static_cast<std::uint32_t>(std::stoul(std::string(digits))), 1, 4);
    }
    const auto* e = doc::find_switch(parsed, U'e');
    const std::string separator = e && e->arg ? *e->arg : std::string(", ");
    const bool run_in = doc::has_switch(parsed, U'r');
    const auto* h = doc::find_switch(parsed, U'h');
    const auto language = index_language(session, at);

    // The keys compare level by level, so a main entry comes directly before its subentries:
    // {Fruit}, {Fruit, Apple}, {Grain}. Entries with equal keys share a node, and the first one
    // met decides the spelling.
    std::map<std::vector<doc::CollationKey>, IndexNode> nodes;
    // Listed after the old lines are removed, so that the positions match the body as it is walked
    // below.
    const auto bookmarks = doc::bookmark_list(doc);
    const BodySections sections(doc);
    for_each_body_paragraph(doc, [&](const doc::BlockPath& path, const doc::Paragraph& paragraph) {
        const auto offsets = object_char_offsets(paragraph);
        for (std::size_t i = 0; i < paragraph.objects().size() && i < offsets.size(); ++i) {
            const auto* field = std::get_if<doc::InlineObject::Field>(&paragraph.objects()[i].value);
            if (!field)
                continue;
            const auto entry = doc::parse_field_instruction(field->instr);
            if (entry.name != "XE")
                continue;
            const auto levels = split_levels(entry.args.empty() ? std::string_view() : std::string_view(entry.args[0]));
            std::vector<doc::CollationKey> key;
            IndexNode* node = nullptr;
            for (const auto& level : levels) {
                key.push_back(doc::collation_key(level, language));
                // Each prefix of the path gets a node. A lone "Fruit:Apple" therefore also creates
                // "Fruit" without pages, and the subentry has a main entry to stand under. After
                // the loop `node` is the deepest level, which receives the page.
                auto [it, inserted] = nodes.try_emplace(key);
                if (inserted)
                    it->second.levels.assign(levels.begin(), levels.begin() + static_cast<std::ptrdiff_t>(key.size()));
                node = &it->second;
            }
            // A cross-reference takes the place of the page number for this mark. The same text is
            // listed only once for an entry.
            if (const auto* t = doc::find_switch(entry, U't')) {
                const std::string text = t->arg.value_or("");
                if (std::find(node->cross_refs.begin(), node->cross_refs.end(), text) == node->cross_refs.end())
                    node->cross_refs.push_back(text);
                continue;
            }
            std::string page = page_text(shown_page_at(session, doc::Pos{kBody, path, offsets[i]}, sections));
            if (const auto* r = doc::find_switch(entry, U'r'); r && r->arg) {
                const auto found = std::find_if(bookmarks.begin(), bookmarks.end(),
                                                [&](const doc::BookmarkEntry& b) { return b.name == *r->arg; });
                // A bookmark that does not exist leaves the page of the mark itself.
                if (found != bookmarks.end()) {
                    const ShownPage first = shown_page_at(session, found->pos, sections);
                    const auto end = bookmark_end_pos(doc, *found);
                    const ShownPage last = end ? shown_page_at(session, *end, sections) : first;
                    // A bookmark from page 3 to page 5 gives "3–5". One that starts and ends on
                    // the same page gives a single number.
                    page = last.number > first.number ? page_text(first) + "\u2013" + page_text(last) : page_text(first);
                }
            }
            const bool bold = doc::has_switch(entry, U'b');
            const bool italic = doc::has_switch(entry, U'i');
            // Several marks on the same page give one reference, which is bold or italic if at
            // least one of them is.
            auto same = std::find_if(node->pages.begin(), node->pages.end(), [&](const PageRef& p) { return p.text == page; });
            if (same != node->pages.end()) {
                same->bold = same->bold || bold;
                same->italic = same->italic || italic;
            } else {
                node->pages.push_back({page, bold, italic});
            }
        }
    });

    std::vector<IndexLine> lines;
    std::optional<std::string> current;
    bool have_current = false;
    // With a non-empty \h argument the groups get their letter as a heading; with an empty one
    // they are only set apart by a blank line.
    const bool letters = h && h->arg && !h->arg->empty();
    // Key of the main entry whose line is still being extended in run-in form.
    const std::vector<doc::CollationKey>* run_key = nullptr;
    std::size_t run_subentries = 0;
    for (const auto& [key, node] : nodes) {
        if (h) {
            const auto letter = doc::index_letter(node.levels.front(), language);
            // A heading line is added when the letter changes. The first group also gets one if it
            // has a letter and letters are shown, but no blank line is put above it.
            const bool differs = have_current && letter != current;
            if (differs || (!have_current && letter && letters)) {
                lines.push_back({0, {{letters && letter ? *letter : std::string(), {}, {}}}});
            }
            if (differs || !have_current) {
                current = letter;
                // Leading entries without a letter do not count as a group yet, so the first real
                // letter after them is still treated as the first.
                have_current = have_current || letter.has_value() || differs;
            }
        }
        // In the indented form each node has its own line, showing only its last level, as the
        // indent tells where it belongs.
        if (!run_in) {
            IndexLine line{node.levels.size() - 1, {{node.levels.back(), {}, {}}}};
            index_line_pieces(line, node, separator);
            lines.push_back(std::move(line));
            continue;
        }
        if (node.levels.size() == 1) {
            IndexLine line{0, {{node.levels[0], {}, {}}}};
            index_line_pieces(line, node, separator);
            lines.push_back(std::move(line));
            run_key = &key;
            run_subentries = 0;
            continue;
        }
        // In run-in form subentries are joined to the line of their main entry, which the sort
        // order has placed just before them. "Fruit" with Apple on page 3 and Pear on page 5
        // becomes "Fruit: Apple, 3; Pear, 5".
        if (run_key && !lines.empty() && key.front() == run_key->front()) {
            IndexLine& line = lines.back();
            line.pieces.push_back({run_subentries == 0 ? ": " : "; ", {}, {}});
            std::string joined;
            // Deeper levels are written out from the second one on, so {"Fruit", "Apple", "Green"}
            // adds "Apple, Green".
            for (std::size_t k = 1; k < node.levels.size(); ++k)
                joined += (k > 1 ? ", " : "") + node.levels[k];
            line.pieces.push_back({joined, {}, {}});
            index_line_pieces(line, node, ", ");
            ++run_subentries;
            continue;
        }
        // A subentry whose main entry has no line of its own starts one.
        run_key = nullptr;
        IndexLine line{0, {{node.levels.back(), {}, {}}}};
        index_line_pieces(line, node, separator);
        lines.push_back(std::move(line));
    }

    // Measured before the new lines go in, from the section that holds the block after the field.
    const doc::SectionProps section = section_holding_block(doc, at + 1);
    const float spacing = remembered_section ? remembered_section->columns.space : section.columns.space;
    const float width = doc::section_text_width(section);
    // The width of one column, where the right-aligned tab stop is placed. A text width of 468
    // with two columns 36 apart gives (468 - 36) / 2 - 0.5 = 215.5. The half point keeps the stop
    // just inside the column, and 18 is the least it can be.
    const float column = std::max((width - spacing * static_cast<float>(columns - 1)) / static_cast<float>(columns) - 0.5f, 18.0f);
    std::vector<doc::Block> blocks;
    blocks.reserve(lines.size());
    for (std::size_t k = 0; k < lines.size(); ++k) {
        doc::Paragraph paragraph = doc::new_paragraph();
        {
            auto edit = paragraph.edit();
            edit.props().style = kListEntry;
            // A hanging indent: level 0 starts at 0 and wraps at 18, level 1 starts at 18 and
            // wraps at 36.
            edit.props().indentLeft = static_cast<float>(lines[k].level + 1) * 18.0f;
            edit.props().indentFirst = -18.0f;
        }
        for (const auto& piece : lines[k].pieces) {
            doc::CharProps props;
            props.bold = piece.bold;
            props.italic = piece.italic;
            (void)TRY(doc::insert_text_in_paragraph(paragraph, paragraph.text().size(), piece.text, props));
        }
        // Only lines with a tab need the stop. The tab normally comes from the separator, as with
        // the \e switch that index_field_instruction writes for right-aligned pages.
        if (paragraph.text().find('\t') != std::string::npos) {
            auto edit = paragraph.edit();
            edit.props().tabs = std::vector<doc::TabStop>{{column, doc::TabAlign::Right, leader}};
        }
        blocks.emplace_back(std::move(paragraph));
    }
    // The lines must be in the body before the columns are set, because set_index_columns puts the
    // section on the last of them.
    TRY(insert_body_blocks(doc, at + 1, std::move(blocks)));
    TRY(set_index_columns(doc, at, lines.size(), columns, remembered_section));
    return {};
}

namespace {

// Finds the first INDEX field in the top-level paragraphs of the body and returns its block with a
// copy of its instruction.
std::optional<std::pair<std::size_t, std::string>> find_index_field(const doc::Document& doc)
{
    for (std::size_t b = 0; b < doc.body.size(); ++b) {
        const auto* paragraph = doc.body[b]->paragraph();
        if (!paragraph)
            continue;
        for (const auto& object : paragraph->objects()) {
            const auto* field = std::get_if<doc::InlineObject::Field>(&object.value);
            if (field && doc::parse_field_instruction(field->instr).name == "INDEX")
                return std::pair{b, field->instr};
        }
    }
    return std::nullopt;
}

// Makes text fit to stand between quotes in a field instruction. Control characters and double
// quotes are left out, since a quote would end the argument early. At most 200 characters are
// kept, counted as code points and not bytes, and the result is trimmed last, so it can be empty.
std::string clean_index_text(std::string_view text)
{
    std::string kept;
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size() && count < 200;) {
        const auto d = base::utf8::decode(text, i);
        if (!(d.scalar < 0x20 || (d.scalar >= 0x7F && d.scalar <= 0x9F) || d.scalar == '"')) {
            kept.append(text.substr(i, d.length));
            ++count;
        }
        i += d.length;
    }
    return std::string(base::trim_whitespace(kept));
}

// Translates the name into the leader code that build_index takes. No parameter gives no value, so
// the caller can keep the present leader; a name not listed here gives 1.
std::optional<std::uint8_t> leader_param(const json::Value& params)
{
    const auto name = param_str(params, "tabLeader");
    if (!name)
        return std::nullopt;
    if (*name == "none")
        return 0;
    if (*name == "hyphen")
        return 2;
    if (*name == "underscore")
        return 3;
    if (*name == "middleDot")
        return 4;
    return 1;
}

// Writes the options as switches that build_index reads back. Two columns with the other options
// left out give INDEX \h "A" \c "2".
std::string index_field_instruction(const json::Value& params)
{
    std::string out = "INDEX";
    const json::Value* headings = param_member(params, "headings");
    // Headings are on unless `headings` is explicitly false; a value of another type counts as on.
    if (!headings || !headings->is_bool() || headings->boolean())
        out += " \\h \"A\"";
    std::uint64_t columns = 1;
    if (const json::Value* value = param_member(params, "columns"); value && value->is_number()) {
        if (const auto u = value->as_u64())
            columns = *u;
        else if (const double d = *value->as_f64(); std::isfinite(d) && d > 0)
            columns = static_cast<std::uint64_t>(std::min(d, 1e9));
        else
            columns = 0;
        columns = std::clamp<std::uint64_t>(columns, 1, 4);
    }
    // One column is what build_index assumes without the switch, so it is not written.
    if (columns != 1)
        out += " \\c \"" + std::to_string(columns) + "\"";
    // The argument is a real tab character. As the separator before the pages it makes build_index
    // add the right-aligned tab stop.
    if (param_bool(params, "rightAlign") == std::optional<bool>(true))
        out += " \\e \"\t\"";
    if (param_str(params, "type") == std::optional<std::string_view>("runIn"))
        out += " \\r";
    return out;
}

// Tells whether a letter or digit touches `offset`, on its left with `before` and on its right
// otherwise. The edges of the text and invalid UTF-8 count as no letter, so a word there is still
// whole.
bool is_alnum_at(std::string_view text, std::size_t offset, bool before)
{
    if (before) {
        if (offset == 0)
            return false;
        const auto start = base::utf8::prev_boundary(text, offset);
        const auto d = base::utf8::decode(text, start);
        return d.valid && doc::is_unicode_alnum(d.scalar);
    }
    if (offset >= text.size())
        return false;
    const auto d = base::utf8::decode(text, offset);
    return d.valid && doc::is_unicode_alnum(d.scalar);
}

}

// Marks an entry with an XE field, either once at the end of the selection or, with `all`, at
// matching text throughout the body. Bad parameters are rejected before the first field is
// inserted. The visible index does not change until it is built again.
[[nodiscard]] Result<json::Value> mark_index_entry(Session& session, const json::Value& params)
{
    const auto given_entry = param_str(params, "entry");
    const std::string entry = clean_index_text(given_entry ? std::string(*given_entry) : selected_text(session));
    if (entry.empty())
        return tl::make_unexpected(CommandError::bad_params("select a word or give `entry`"));
    std::string instr = "XE \"" + entry;
    if (const auto sub = param_str(params, "subentry")) {
        // The colon joins the levels that split_levels takes apart again. Entry "Fruit" with
        // subentry "Apple" gives XE "Fruit:Apple".
        if (const std::string cleaned = clean_index_text(*sub); !cleaned.empty())
            instr += ":" + cleaned;
    }
    instr += "\"";
    const std::string cross = clean_index_text(param_str(params, "crossReference").value_or(""));
    // A cross-reference wins over a bookmark, since such an entry shows no page.
    if (!cross.empty()) {
        instr += " \\t \"" + cross + "\"";
    } else if (const auto bookmark = param_str(params, "bookmark")) {
        const std::string name(base::trim_whitespace(*bookmark));
        if (!name.empty()) {
            const auto bookmarks = doc::bookmark_list(session.document);
            if (std::none_of(bookmarks.begin(), bookmarks.end(), [&](const auto& b) { return b.name == name; }))
                return tl::make_unexpected(CommandError::bad_params("no bookmark `" + std::string(*bookmark) + "`"));
            instr += " \\r " + name;
        }
    }
    if (param_bool(params, "bold") == std::optional<bool>(true))
        instr += " \\b";
    if (param_bool(params, "italic") == std::optional<bool>(true))
        instr += " \\i";
    // Builds a fresh field for each place, as every insertion takes its own object.
    const auto make_field = [&] {
        doc::InlineObject::Field field;
        field.instr = instr;
        return doc::InlineObject(std::move(field));
    };
    if (param_bool(params, "all") != std::optional<bool>(true)) {
        const auto [start, end] = selection_range(session.selection);
        TRY(doc::insert_object_at(session.document, end, make_field(), {}));
        return json::Value::object({{"entry", entry}, {"marked", 1}});
    }
    // The text to look for can differ from the entry: `text` comes first, then the trimmed
    // selection, then the entry itself.
    std::string wanted;
    if (const auto text = param_str(params, "text"))
        wanted = std::string(*text);
    else if (const std::string selected(base::trim_whitespace(selected_text(session))); !selected.empty())
        wanted = selected;
    else
        wanted = entry;
    if (wanted.empty())
        return tl::make_unexpected(CommandError::bad_params("nothing to look for"));
    std::size_t count = 0;
    for (const auto& path : doc::story_paragraph_paths(session.document, kBody)) {
        const auto* paragraph = doc::paragraph_at(session.document, kBody, path);
        if (!paragraph)
            continue;
        const std::string_view style = style_of(*paragraph);
        // Tables of contents and the lines of the index itself repeat words from the text and must
        // not be marked.
        if (style.starts_with("TOC") || style == kListEntry)
            continue;
        // A paragraph that already holds exactly this mark is skipped, so running the command
        // again does not double it.
        if (std::any_of(paragraph->objects().begin(), paragraph->objects().end(), [&](const doc::InlineObject& o) {
                const auto* field = std::get_if<doc::InlineObject::Field>(&o.value);
                return field && field->instr == instr;
            }))
            continue;
        const std::string& text = paragraph->text();
        for (auto at = text.find(wanted); at != std::string::npos; at = text.find(wanted, at + 1)) {
            const std::size_t end = at + wanted.size();
            // Only whole words count: "cat" inside "concatenate" is passed over and the search
            // goes on from the next byte.
            if (is_alnum_at(text, at, true) || is_alnum_at(text, end, false))
                continue;
            TRY(doc::insert_object_at(session.document, doc::Pos{kBody, path, end}, make_field(), {}));
            ++count;
            // One mark per paragraph is enough. Stopping here also matters because the insertion
            // changes the paragraph that `text` refers to.
            break;
        }
    }
    clamp_selection(session);
    return json::Value::object({{"entry", entry}, {"marked", count}});
}

// Changes the index that is already there, or inserts one with the title "Index" if there is none,
// and then builds its lines.
[[nodiscard]] Result<json::Value> insert_index(Session& session, const json::Value& params)
{
    const std::string instr = index_field_instruction(params);
    if (const auto found = find_index_field(session.document)) {
        auto paragraph = TRY(doc::paragraph_mut_at(session.document, kBody, {static_cast<std::uint32_t>(found->first)}));
        auto edit = paragraph->edit();
        for (auto& object : edit.objects()) {
            if (auto* field = std::get_if<doc::InlineObject::Field>(&object.value);
                field && doc::parse_field_instruction(field->instr).name == "INDEX")
                field->instr = instr;
        }
    } else {
        TRY(insert_reference_list(session, instr, "Index"));
    }
    // Searched again because a newly inserted field has no known block yet. The entry style is
    // ensured before the build, which gives it to each line.
    if (const auto found = find_index_field(session.document)) {
        ensure_list_entry_style(session.document);
        // Without a `tabLeader` the build keeps the leader of the old lines.
        TRY(build_index(session, found->first, leader_param(params).value_or(kKeepLeader)));
    }
    clamp_selection(session);
    return selection_to_json(session);
}

}
