/*
 * Builds and refreshes the generated parts of a document: the table of contents, caption numbers,
 * footnotes and endnotes, cross-references and other field results. Handlers take the session and
 * JSON parameters, edit the document through the doc helpers, and mostly answer with the new
 * selection. A table of contents is a title paragraph holding a TOC field, followed by paragraphs
 * in TOC styles; find_toc recognises that shape, so whatever writes a table has to keep it. Links
 * and cross-references rest on numbered bookmarks, and inserting one shifts later byte offsets in
 * its paragraph. Updating fields runs in a fixed order, sequence numbers first and the table of
 * contents last, because later steps read text that earlier ones write.
 */
#include "engine/cmd/references.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/citation.h"
#include "doc/construct.h"
#include "doc/edit/edit.h"
#include "doc/edit/story_walks.h"
#include "doc/edit/fragment.h"
#include "doc/lists/numbering.h"
#include "doc/props/resolve.h"
#include "doc/story.h"
#include "doc/styles/style_sheet.h"
#include "engine/availability.h"
#include "engine/cmd/fields.h"
#include "engine/cmd/para.h"
#include "engine/cmd/routines.h"
#include "engine/cmd/table_formula.h"
#include "engine/params.h"
#include "engine/session.h"
#include "layout/para/field_results.h"
#include "layout/run_preparation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

namespace calvera::engine {

namespace {

// An inline object stands in the paragraph text as the object replacement character, which is
// three bytes long in UTF-8. Offsets are byte offsets, so stepping over one object, or making room
// for one, moves an offset by this amount.
constexpr std::uint64_t kObjectBytes = 3;
const doc::StoryRef kBody = doc::StoryRef::body();

// Gives null both for an index past the end and for a block that is not a paragraph, such as a
// table, so callers need one check. The pointer leads into the document, so fetch it again after
// an edit rather than carry it across.
const doc::Paragraph* body_paragraph(const doc::Document& doc, std::size_t block)
{
    if (block >= doc.body.size())
        return nullptr;
    return doc.body[block]->paragraph();
}

// Reads just the style set on the paragraph itself and gives an empty view when there is none. The
// view borrows from the paragraph and must not outlive it.
std::string_view style_id(const doc::Paragraph& paragraph)
{
    const auto& style = paragraph.props().style;
    return style ? style.view() : std::string_view();
}

doc::Paragraph styled_paragraph(std::string_view text, std::string_view style)
{
    doc::Paragraph paragraph = doc::paragraph_from_text(text, doc::CharProps{});
    if (!style.empty()) {
        // The edit object lives in this inner block so that it is finished before the paragraph is
        // returned.
        auto edit = paragraph.edit();
        edit.props().style = style;
    }
    return paragraph;
}

const doc::InlineObject::Field* as_field(const doc::InlineObject& object)
{
    return std::get_if<doc::InlineObject::Field>(&object.value);
}

// Gives one line of text for a table entry: tabs, line feeds and form feeds become one space
// apiece, then the ends are trimmed. Runs are not collapsed, so a tab followed by a line feed
// leaves two spaces. Removing tabs here matters because rebuild_toc takes a tab in an entry's text
// as the gap after a list label.
std::string visible_flat_text(const doc::Paragraph& paragraph)
{
    std::string text = doc::visible_text(paragraph);
    for (char& c : text) {
        if (c == '\t' || c == '\n' || c == '\f')
            c = ' ';
    }
    return std::string(base::trim_whitespace(text));
}

// A form feed is one byte, so the count is also the offset of the first character after them: two
// form feeds before a heading give 2. Table entries and heading bookmarks use that offset, which
// places them on the page after the break.
std::uint64_t leading_form_feeds(const doc::Paragraph& paragraph)
{
    std::uint64_t n = 0;
    while (n < paragraph.text().size() && paragraph.text()[n] == '\f')
        ++n;
    return n;
}

// The largest number after `prefix` among the document's bookmark names, 0 when none.
std::uint64_t largest_bookmark_number(const doc::Document& doc, std::string_view prefix)
{
    std::uint64_t largest = 0;
    for (const auto& bookmark : doc::bookmark_list(doc)) {
        std::string_view rest = bookmark.name;
        if (!rest.starts_with(prefix))
            continue;
        rest.remove_prefix(prefix.size());
        // One plus sign before the digits is tolerated. What remains must be 1 to 18 digits, so
        // with the prefix _Toc the name _Toc000000012 counts as 12 while _Toc12a is passed over.
        // Eighteen digits fit in 64 bits, which keeps stoull from throwing on a long name.
        if (!rest.empty() && rest.front() == '+')
            rest.remove_prefix(1);
        if (rest.empty() || rest.size() > 18 ||
            !std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        largest = std::max<std::uint64_t>(largest, std::stoull(std::string(rest)));
    }
    return largest;
}

// Pads to nine digits, so the prefix _Ref and the number 42 give _Ref000000042. A number with more
// than nine digits is written in full, not cut.
std::string numbered_name(std::string_view prefix, std::uint64_t number)
{
    std::string digits = std::to_string(number);
    while (digits.size() < 9)
        digits.insert(digits.begin(), '0');
    return std::string(prefix) + digits;
}

// Both marks of a new bookmark around [start, end) of one paragraph, end first.
[[nodiscard]] Result<void> insert_bookmark_pair(doc::Document& doc, const doc::Pos& start, std::uint64_t end,
                                               const std::string& name)
{
    doc::Pos at_end = start;
    at_end.off = end;
    // The end mark goes in first because the start mark would push it along. For the range 0 to 7,
    // the end mark lands at 7, then the start mark at 0 moves it to 10. In the other order the end
    // offset would be three bytes short.
    TRY(doc::insert_object_at(doc, at_end, doc::InlineObject(doc::InlineObject::BookmarkEnd{name}), {}));
    TRY(doc::insert_object_at(doc, start, doc::InlineObject(doc::InlineObject::BookmarkStart{name}), {}));
    return {};
}

// --- Table of contents ----------------------------------------------------------------------------

// A TOC naming a caption label (\c, or \a for captions without their label and number) is a
// table of figures, which the reference lists build.
bool is_contents_code(const doc::FieldInstruction& parsed)
{
    return parsed.name == "TOC" && !doc::has_switch(parsed, U'c') && !doc::has_switch(parsed, U'a');
}

// Returns the instruction of the first contents field in the paragraph, untouched, so its switches
// can be parsed again later. Fields of other kinds and tables of figures are skipped.
std::optional<std::string> toc_field_instruction(const doc::Paragraph& paragraph)
{
    for (const auto& object : paragraph.objects()) {
        const auto* field = as_field(object);
        if (!field)
            continue;
        const auto parsed = doc::parse_field_instruction(field->instr);
        if (is_contents_code(parsed))
            return field->instr;
    }
    return std::nullopt;
}

std::uint8_t clamp_level(std::uint64_t value) { return static_cast<std::uint8_t>(std::clamp<std::uint64_t>(value, 1, 9)); }

std::optional<std::uint64_t> level_count_param(const json::Value& params, std::string_view key)
{
    const json::Value* value = param_member(params, key);
    if (!value || !value->is_number())
        return std::nullopt;
    if (const auto u = value->as_u64())
        return *u;
    const double d = *value->as_f64();
    if (!std::isfinite(d) || d < 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(std::min(d, 1e18));
}

// Walks the whole style chain and lets the last style that sets a level win. Levels here start at
// 0, so callers add one to get the level a reader sees.
std::optional<std::uint8_t> style_outline_level(const doc::StyleSheet& sheet, std::string_view id)
{
    std::optional<std::uint8_t> out;
    for (const auto& style : doc::style_chain(sheet, id)) {
        if (style->para.outlineLevel)
            out = style->para.outlineLevel;
    }
    return out;
}

// Turns a contents field that spans a range of text into the single field object the rest of the
// code expects. It does nothing when find_toc already sees a table. Otherwise it takes the first
// matching span whose two ends lie in top-level body paragraphs, deletes it along with its old
// entries, and puts one field in its place. It returns straight after that one edit, since the
// remaining spans were measured before it.
[[nodiscard]] Result<void> normalise_toc_field(Session& session)
{
    if (find_toc(session.document))
        return {};
    auto& doc = session.document;
    for (const auto& span : doc::story_fields(doc, kBody)) {
        const auto parsed = doc::parse_field_instruction(span.instr);
        if (!is_contents_code(parsed) || span.start.path.size() != 1 ||
            span.end.path.size() != 1)
            continue;
        doc::Pos end = span.end;
        // The span's end is the offset of its closing object, so the deletion has to reach three
        // bytes further to take that object too.
        end.off += kObjectBytes;
        doc::Pos at = TRY(delete_range(doc, span.start, end));
        const auto* paragraph = body_paragraph(doc, at.path[0]);
        // If the deletion leaves an empty paragraph right below a TOCHeading paragraph, that
        // paragraph goes and the field moves to the end of the heading. The title and the field
        // then share one paragraph, the same shape references_toc builds.
        if (paragraph && paragraph->text().empty() && at.path[0] > 0) {
            const auto* before = body_paragraph(doc, at.path[0] - 1);
            if (before && style_id(*before) == "TOCHeading") {
                TRY(doc::remove_block_at(doc, kBody, at.path));
                at = doc::body_pos(at.path[0] - 1, before->text().size());
            }
        }
        doc::InlineObject::Field field;
        field.instr = std::string(base::trim_whitespace(span.instr));
        const doc::Pos after = TRY(doc::insert_object_at(doc, at, doc::InlineObject(std::move(field)), {}));
        const auto* holder = body_paragraph(doc, after.path[0]);
        // Text that followed the old field is split off into its own paragraph, so the paragraph
        // holding the field ends with it and the entries can be placed directly below.
        if (holder && after.off < holder->text().size())
            (void)TRY(doc::split_paragraph_at(doc, after));
        clamp_selection(session);
        return {};
    }
    return {};
}

// Maps a parameter name to the number that rebuild_toc casts to a tab leader. Both dot and an
// unknown name fall through to 1.
std::uint8_t parse_tab_leader(std::string_view name)
{
    if (name == "none")
        return 0;
    if (name == "hyphen")
        return 2;
    if (name == "underscore")
        return 3;
    if (name == "middleDot")
        return 4;
    return 1;
}

// Recovers the leader from the last tab stop of the first entry line, which is where rebuild_toc
// puts its right-hand stop. It must be called while the old entries are still in the document. A
// table without entries, or a first entry without tab stops, gives 1.
std::uint8_t toc_leader_of_entries(const doc::Document& doc, std::size_t first, std::size_t last)
{
    if (first + 1 <= last) {
        if (const auto* p = body_paragraph(doc, first + 1); p && p->props().tabs && !p->props().tabs->empty())
            return static_cast<std::uint8_t>(p->props().tabs->back().leader);
    }
    return 1;
}

// Replaces the lines below the title with fresh ones made from the field's own instruction, and
// does nothing if there is no table. With no leader code the leader of the existing lines is kept,
// so a plain update does not change the look. The title paragraph stays, so its wording and the
// user's formatting survive.
[[nodiscard]] Result<void> rebuild_toc(Session& session, std::optional<std::uint8_t> leader_code)
{
    TRY(normalise_toc_field(session));
    auto& doc = session.document;
    const auto range = find_toc(doc);
    if (!range)
        return {};
    const auto [first, last] = *range;
    const auto instr = toc_field_instruction(*body_paragraph(doc, first));
    if (!instr)
        return {};
    {
        auto title = TRY(doc::paragraph_mut_at(doc, kBody, {static_cast<std::uint32_t>(first)}));
        auto edit = title->edit();
        // Entries live in the paragraphs below the title, so any result text held in the field
        // itself is emptied and not shown a second time.
        for (auto& object : edit.objects()) {
            if (auto* field = std::get_if<doc::InlineObject::Field>(&object.value)) {
                const auto parsed = doc::parse_field_instruction(field->instr);
                if (is_contents_code(parsed))
                    field->result.clear();
            }
        }
    }
    const auto parsed = doc::parse_field_instruction(*instr);
    // The leader has to be worked out before the next step, which removes the lines it is read
    // from.
    const auto leader = static_cast<doc::TabLeader>(leader_code.value_or(toc_leader_of_entries(doc, first, last)));
    TRY(remove_body_blocks(doc, first + 1, last - first));
    const float width = doc::section_text_width(section_holding_block(doc, first));
    auto entries = collect_toc_entries(doc, parsed);
    // Read before the lines go in, while the entries' paths still name their headings.
    std::vector<doc::NumFormat> formats;
    {
        const BodySections sections(doc);
        for (const auto& entry : entries)
            formats.push_back(sections.holding(entry.path[0]).pageNumFormat);
    }
    // Links are made before any entry line is written, because ensure_heading_bookmark inserts
    // objects into the heading paragraphs. Without the h switch the strings stay empty and the
    // entries get no link.
    std::vector<std::string> links(entries.size());
    if (doc::has_switch(parsed, U'h')) {
        for (std::size_t k = 0; k < entries.size(); ++k) {
            const auto* p = body_paragraph(doc, entries[k].path[0]);
            // The bookmark begins after any leading form feeds, so a link lands on the page where
            // the heading text stands. Two entries from the same paragraph share one bookmark,
            // since the second call finds the mark the first one placed.
            const std::uint64_t anchor = p ? leading_form_feeds(*p) : 0;
            links[k] = "#" + TRY(ensure_heading_bookmark(session, entries[k].path[0], anchor));
        }
    }
    // Levels whose page numbers are left out, counted from 1. A bare n switch, or one with a range
    // that cannot be parsed, hides the numbers of all nine levels; the range 2-3 hides them for
    // levels 2 and 3.
    std::pair<std::uint8_t, std::uint8_t> omitted{1, 9};
    const auto* n_switch = doc::find_switch(parsed, U'n');
    if (n_switch && n_switch->arg) {
        if (auto r = doc::parse_level_range(*n_switch->arg))
            omitted = *r;
    }
    const auto* p_switch = doc::find_switch(parsed, U'p');
    // The p switch replaces the tab between text and page number. A separator without a tab also
    // means no tab stops are set below, so the number follows the text directly.
    const std::string separator = p_switch && p_switch->arg ? *p_switch->arg : std::string("\t");
    // Two passes: the second looks the headings up with the new entries in place, so their pages
    // count the pages the table itself takes.
    for (int pass = 0; pass < 2; ++pass) {
        // There is one line per entry, so the first pass left exactly entries.size() blocks after
        // the title.
        if (pass == 1)
            TRY(remove_body_blocks(doc, first + 1, entries.size()));
        std::vector<doc::Block> lines;
        lines.reserve(entries.size());
        for (std::size_t k = 0; k < entries.size(); ++k) {
            const auto& entry = entries[k];
            std::uint32_t heading_block = entry.path[0];
            // Entry paths were taken with the table's lines out of the body. A heading below the
            // title therefore moves down by one block per line: with the title at block 2 and five
            // entries, block 4 becomes 9. Headings above the title keep their index.
            if (pass == 1 && heading_block > first)
                heading_block += static_cast<std::uint32_t>(entries.size());
            const bool shows_page = !(n_switch && entry.level + 1 >= omitted.first && entry.level + 1 <= omitted.second);
            std::string text = entry.text;
            if (shows_page)
                text += separator + page_text({page_number_at(session, doc::body_pos(heading_block, entry.off)), formats[k]});
            doc::CharProps props;
            if (!links[k].empty())
                props.link = links[k];
            doc::Paragraph paragraph = doc::paragraph_from_text(text, props);
            {
                auto edit = paragraph.edit();
                // Entry levels start at 0 and style names at 1, so level 0 becomes TOC1. The TOC
                // prefix is also how find_toc tells which paragraphs belong to the table, so a
                // different style here would leave the lines behind on the next rebuild.
                edit.props().style = "TOC" + std::to_string(entry.level + 1);
                if (shows_page && separator.find('\t') != std::string::npos) {
                    std::vector<doc::TabStop> tabs;
                    // An entry with a tab in its text has a list label in front and needs the
                    // style's stops for that first tab. In an entry without one, the sole tab
                    // leads to the page number, so inherited stops short of the right edge are
                    // cleared, or the number would stop there. Right-aligned and bar stops are
                    // left alone.
                    if (entry.text.find('\t') == std::string::npos) {
                        const auto resolved = doc::resolve_para_style(doc.styles.get(), edit.paragraph().props());
                        for (const auto& stop : resolved.tabs) {
                            if (stop.pos < width - 1.0f && stop.align != doc::TabAlign::Right &&
                                stop.align != doc::TabAlign::Bar)
                                tabs.push_back({stop.pos, doc::TabAlign::Clear, doc::TabLeader::None});
                        }
                    }
                    // The page number stop sits half a unit inside the text width of the section
                    // that holds the title. It has to stay last in the list, because
                    // toc_leader_of_entries reads the leader from the last stop.
                    tabs.push_back({width - 0.5f, doc::TabAlign::Right, leader});
                    edit.props().tabs = std::move(tabs);
                }
            }
            lines.emplace_back(std::move(paragraph));
        }
        TRY(insert_body_blocks(doc, first + 1, std::move(lines)));
    }
    return {};
}

// Inserts a table, replaces the present one or refreshes it. Empty parameters with a table present
// mean refresh, which keeps the old instruction and leader. Any member at all means replace: the
// instruction is then built from the parameters alone, and omitted ones take their defaults
// instead of the old table's values.
[[nodiscard]] Result<json::Value> references_toc(Session& session, const json::Value& params)
{
    TRY(normalise_toc_field(session));
    const auto existing = find_toc(session.document);
    const bool has_members = params.is_object() && !params.as_object()->empty();
    if (existing && !has_members) {
        TRY(rebuild_toc(session, std::nullopt));
        clamp_selection(session);
        return selection_to_json(session);
    }
    auto& doc = session.document;
    doc::Pos at;
    bool replace = false;
    if (!existing) {
        at = TRY(insertion_point(session));
        // The title and entries are separate body blocks, so a caret in a header, a note or a
        // table cell is refused.
        if (!at.story.is_body() || at.path.size() != 1)
            return tl::make_unexpected(CommandError::failed("a table of contents goes in the main text"));
    } else {
        // Counts down so the indices still to come stay valid: a table over blocks 3 to 5 is
        // removed as 5, 4, 3. An empty paragraph then goes in at the old place, giving the code
        // below a block to work from.
        for (std::size_t b = existing->second + 1; b-- > existing->first;)
            (void)TRY(doc::remove_block_at(doc, kBody, {static_cast<std::uint32_t>(b)}));
        TRY(doc::insert_block_at(doc, kBody, {static_cast<std::uint32_t>(existing->first)}, doc::new_paragraph()));
        at = doc::body_pos(static_cast<std::uint32_t>(existing->first), 0);
        session.selection = selection_caret(at);
        replace = true;
    }
    const std::string title(param_str(params, "title").value_or("Contents"));
    doc::Paragraph heading = styled_paragraph(title, "TOCHeading");
    doc::InlineObject::Field field;
    field.instr = build_toc_instruction(params);
    TRY(doc::insert_object_in_paragraph(heading, heading.text().size(), doc::InlineObject(std::move(field)), {}));
    const auto* here = body_paragraph(doc, at.path[0]);
    if (here && here->text().empty()) {
        // On a replacement the empty paragraph was put in above as a placeholder and is dropped
        // again. On a fresh insertion it belongs to the user and stays below the table.
        if (replace)
            (void)TRY(doc::remove_block_at(doc, kBody, at.path));
        TRY(doc::insert_block_at(doc, kBody, at.path, std::move(heading)));
    } else {
        // With text at the caret, the paragraph is split and the title goes in before the second
        // half, so the table stands between the two parts.
        const doc::Pos second = TRY(doc::split_paragraph_at(doc, at));
        TRY(doc::insert_block_at(doc, kBody, second.path, std::move(heading)));
    }
    // So far only the title and its field exist. The leader is passed in because there are no
    // entry lines to read it from.
    TRY(rebuild_toc(session, parse_tab_leader(param_str(params, "tabLeader").value_or("dot"))));
    clamp_selection(session);
    return selection_to_json(session);
}

[[nodiscard]] Result<json::Value> references_update_toc(Session& session, const json::Value&)
{
    TRY(rebuild_toc(session, std::nullopt));
    return selection_to_json(session);
}

[[nodiscard]] Result<json::Value> references_remove_toc(Session& session, const json::Value&)
{
    if (const auto range = find_toc(session.document)) {
        // Removes from the last block up to the title, so that each index is still right when its
        // turn comes.
        for (std::size_t b = range->second + 1; b-- > range->first;)
            (void)TRY(doc::remove_block_at(session.document, kBody, {static_cast<std::uint32_t>(b)}));
    }
    clamp_selection(session);
    return selection_to_json(session);
}

// Level 0, or no level, stores outline level 9, which collect_toc_entries treats as left out of
// the table. Levels 1 to 9 are stored as 0 to 8, and larger values count as 9.
[[nodiscard]] Result<json::Value> references_add_text(Session& session, const json::Value& params)
{
    const std::uint64_t level = std::min<std::uint64_t>(level_count_param(params, "level").value_or(0), 9);
    const auto outline = static_cast<std::uint8_t>(level == 0 ? 9 : level - 1);
    return update_selected_paragraphs(session, [&](doc::ParaProps& props) { props.outlineLevel = outline; });
}

// --- Sequence fields and captions -----------------------------------------------------------------

struct SeqState {
    // The last number given out in this sequence.
    std::uint32_t counter = 0;
    // How many headings of the restart level had been passed when the counter last restarted. A
    // different count now means a new heading has come in between.
    std::uint32_t seen = 0;
};

// Recomputes SEQ and STYLEREF fields in one walk through the body, since each number depends on
// the fields and headings before it. Counters are kept per sequence name, and names differing in
// case count apart. Locked fields are passed over entirely, so they neither change nor advance
// their sequence.
[[nodiscard]] Result<void> update_sequence_fields(Session& session)
{
    auto& doc = session.document;
    std::array<std::uint32_t, 10> headings{};
    std::unordered_map<std::string, SeqState> states;
    for (const auto& path : doc::story_paragraph_paths(doc, kBody)) {
        const auto* paragraph = doc::paragraph_at(doc, kBody, path);
        if (!paragraph)
            continue;
        // Slots 1 to 9 count the headings seen at that level; slot 0 is unused. The count stops at
        // its maximum instead of wrapping to zero.
        if (const auto level = heading_level_from_style_id(paragraph->props()))
            headings[*level] = headings[*level] == UINT32_MAX ? UINT32_MAX : headings[*level] + 1;
        std::vector<std::pair<std::size_t, std::string>> results;
        const auto offsets = object_char_offsets(*paragraph);
        const auto& objects = paragraph->objects();
        for (std::size_t i = 0; i < objects.size(); ++i) {
            const auto* field = as_field(objects[i]);
            if (!field || field->locked)
                continue;
            const auto parsed = doc::parse_field_instruction(field->instr);
            if (parsed.name == "STYLEREF") {
                if (i < offsets.size())
                    results.emplace_back(i, layout::style_ref_text(doc, field->instr, doc::Pos{kBody, path, offsets[i]}));
                continue;
            }
            if (parsed.name != "SEQ" || parsed.args.empty())
                continue;
            SeqState& state = states[parsed.args[0]];
            if (const auto* s = doc::find_switch(parsed, U's'); s && s->arg) {
                const auto level = doc::parse_small_number(*s->arg);
                // With the s switch the sequence restarts after a heading of the given level. Two
                // captions under the first level 1 heading get 1 and 2; the next such heading
                // raises the count from 1 to 2, which differs from seen, so the counter drops to 0
                // and the caption there becomes 1.
                if (level && *level >= 1 && *level <= 9 && headings[*level] != state.seen) {
                    state.counter = 0;
                    state.seen = headings[*level];
                }
            }
            const auto* r = doc::find_switch(parsed, U'r');
            std::optional<std::uint32_t> reset;
            // Ten digits at most keep stoull from overflowing, and the value must also fit in 32
            // bits. Anything else is treated as if no r switch were there, so the counter simply
            // moves on.
            if (r && r->arg && !r->arg->empty() && r->arg->size() <= 10 &&
                std::all_of(r->arg->begin(), r->arg->end(), [](char c) { return c >= '0' && c <= '9'; })) {
                const auto value = std::stoull(*r->arg);
                if (value <= UINT32_MAX)
                    reset = static_cast<std::uint32_t>(value);
            }
            // A reset value is the number shown, not the one before it: r 5 gives 5 and the next
            // field 6. The c switch repeats the current number without counting.
            if (reset)
                state.counter = *reset;
            else if (!doc::has_switch(parsed, U'c') && state.counter != UINT32_MAX)
                ++state.counter;
            const auto format = layout::field_number_format(field->instr).value_or(doc::NumFormat::Decimal);
            // The h switch hides the number, yet the field has counted already, so later captions
            // still move on by one.
            results.emplace_back(i, doc::has_switch(parsed, U'h') ? std::string()
                                                                   : doc::format_list_number(format, state.counter));
        }
        if (results.empty())
            continue;
        // Results are gathered first, and the paragraph is made writable only when there is
        // something to store. Writing changes results and not the number of objects, so the
        // collected indices still fit.
        auto writable = TRY(doc::paragraph_mut_at(doc, kBody, path));
        auto edit = writable->edit();
        for (auto& [index, text] : results) {
            if (auto* field = std::get_if<doc::InlineObject::Field>(&edit.objects()[index].value)) {
                field->result = std::move(text);
                field->dirty = false;
            }
        }
    }
    return {};
}

// Makes a label fit to stand inside a field instruction. Control characters, quotation marks and
// backslashes are dropped, since the last two have meaning in instruction syntax. The limit of 40
// counts decoded characters, not bytes, so a multi-byte character is not cut in half. If nothing
// is left, Figure is used.
std::string clean_caption_label(std::string_view given)
{
    std::string kept;
    std::size_t count = 0;
    for (std::size_t i = 0; i < given.size() && count < 40;) {
        const auto d = base::utf8::decode(given, i);
        const bool control = d.scalar < 0x20 || (d.scalar >= 0x7F && d.scalar <= 0x9F);
        if (!control && d.scalar != '"' && d.scalar != '\\') {
            kept.append(given.substr(i, d.length));
            ++count;
        }
        i += d.length;
    }
    std::string out(base::trim_whitespace(kept));
    return out.empty() ? std::string("Figure") : out;
}

// Accepts both the names used for list formats and the field switch spellings, and answers with
// the switch spelling. Case matters, since roman and ROMAN are different formats. Anything unknown
// becomes ARABIC.
std::string caption_number_format(std::string_view name)
{
    if (name == "lowerLetter" || name == "alphabetic")
        return "alphabetic";
    if (name == "upperLetter" || name == "ALPHABETIC")
        return "ALPHABETIC";
    if (name == "lowerRoman" || name == "roman")
        return "roman";
    if (name == "upperRoman" || name == "ROMAN")
        return "ROMAN";
    return "ARABIC";
}

std::vector<std::string> white_space_words(std::string_view text)
{
    std::vector<std::string> words;
    std::string current;
    for (std::size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        if (base::is_unicode_whitespace(d.scalar)) {
            if (!current.empty())
                words.push_back(std::move(current));
            // The string may just have been moved from, so it is cleared to give the next word a
            // known empty start. Runs of white space add no empty words.
            current.clear();
        } else {
            current.append(text.substr(i, d.length));
        }
        i += d.length;
    }
    if (!current.empty())
        words.push_back(std::move(current));
    return words;
}

[[nodiscard]] Result<void> append_field(doc::Paragraph& paragraph, std::string instr)
{
    doc::InlineObject::Field field;
    field.instr = std::move(instr);
    TRY(doc::insert_object_in_paragraph(paragraph, paragraph.text().size(), doc::InlineObject(std::move(field)), {}));
    return {};
}

[[nodiscard]] Result<void> append_text(doc::Paragraph& paragraph, std::string_view text)
{
    (void)TRY(doc::insert_text_in_paragraph(paragraph, paragraph.text().size(), text, {}));
    return {};
}

// Builds a Caption paragraph from literal text and fields, then numbers the whole document. For
// the label Figure with chapter 2 the pieces are the text Figure and a space, a STYLEREF 2 field,
// a hyphen, and a SEQ Figure field that restarts at level 2 headings. Text, when given, follows
// after a colon.
[[nodiscard]] Result<json::Value> insert_caption(Session& session, const json::Value& params)
{
    const std::string label = clean_caption_label(param_str(params, "label").value_or("Figure"));
    std::string identifier;
    // A SEQ name ends at white space, so the words of a label are joined with underscores: My
    // Chart counts under My_Chart while the caption still reads My Chart.
    for (const auto& word : white_space_words(label))
        identifier += (identifier.empty() ? "" : "_") + word;
    const std::string format = caption_number_format(param_str(params, "format").value_or(""));
    const auto chapter = level_count_param(params, "chapter");
    const bool numbered_by_chapter = chapter && *chapter >= 1 && *chapter <= 9;
    std::string separator = "-";
    if (const auto given = param_str(params, "separator")) {
        // Only these five separators are accepted; any other value leaves the hyphen.
        for (std::string_view allowed : {"-", ".", ":", "\u2014", "\u2013"}) {
            if (*given == allowed)
                separator = std::string(allowed);
        }
    }
    const std::string text(param_str(params, "text").value_or(""));
    doc::Paragraph caption = styled_paragraph("", "Caption");
    if (param_bool(params, "excludeLabel") != std::optional<bool>(true))
        TRY(append_text(caption, label + " "));
    std::string seq = "SEQ " + identifier + " \\* " + format;
    if (numbered_by_chapter) {
        TRY(append_field(caption, "STYLEREF " + std::to_string(*chapter) + " \\s"));
        TRY(append_text(caption, separator));
        seq += " \\s " + std::to_string(*chapter);
    }
    TRY(append_field(caption, seq));
    if (!text.empty())
        TRY(append_text(caption, ": " + text));
    const doc::StoryRef story = session.selection.anchor.story;
    // Takes the top-level block that holds the anchor, so with the caret inside a table the
    // caption goes beside the whole table and not into the cell.
    const std::uint32_t block = session.selection.anchor.path.empty() ? 0 : session.selection.anchor.path[0];
    const bool above = param_str(params, "position") == std::optional<std::string_view>("above");
    const std::uint32_t index = above ? block : block + 1;
    // Measured before the paragraph is moved into the document. The field update that follows
    // writes results into field objects and leaves the paragraph's own text as long as it was, so
    // this still marks the caption's end for the caret.
    const std::uint64_t length = caption.text().size();
    TRY(doc::insert_block_at(session.document, story, {index}, std::move(caption)));
    // The new fields have no results yet, and a caption placed before others shifts their numbers,
    // so all sequences are recomputed.
    TRY(update_sequence_fields(session));
    session.selection = selection_caret(doc::Pos{story, {index}, length});
    return selection_to_json(session);
}

// --- Notes ----------------------------------------------------------------------------------------

std::string clean_note_mark(std::string_view given)
{
    std::string kept;
    std::size_t count = 0;
    // Trimming comes before counting, so blanks around the mark do not use up its ten characters.
    // An empty result leaves the note without a custom mark.
    const std::string_view trimmed = base::trim_whitespace(given);
    for (std::size_t i = 0; i < trimmed.size() && count < 10;) {
        const auto d = base::utf8::decode(trimmed, i);
        if (!(d.scalar < 0x20 || (d.scalar >= 0x7F && d.scalar <= 0x9F))) {
            kept.append(trimmed.substr(i, d.length));
            ++count;
        }
        i += d.length;
    }
    return kept;
}

// Creates the note's own story and the reference in the text, joined by the part's id. The part is
// added empty first because the reference inside the note needs that id. The same reference object
// goes into both places, the note's content is stored before the text points to it, and the caret
// ends up at the end of the note, ready for typing.
[[nodiscard]] Result<json::Value> insert_note(Session& session, const json::Value& params, doc::NoteKind kind)
{
    const bool foot = kind == doc::NoteKind::Footnote;
    const std::string text(param_str(params, "text").value_or(""));
    const std::string mark = clean_note_mark(param_str(params, "mark").value_or(""));
    const std::uint32_t id = TRY(doc::add_part(session.document, foot ? doc::PartKind::Footnote : doc::PartKind::Endnote, {}));
    doc::CharProps ref_props;
    ref_props.style = foot ? "FootnoteReference" : "EndnoteReference";
    const doc::InlineObject reference(doc::InlineObject::NoteRef{kind, id, mark});
    doc::Paragraph note = styled_paragraph("", foot ? "FootnoteText" : "EndnoteText");
    TRY(doc::insert_object_in_paragraph(note, 0, reference, ref_props));
    TRY(append_text(note, " " + text));
    const std::uint64_t end = note.text().size();
    doc::BlockList blocks;
    blocks.push_back(doc::share_block(doc::Block(std::move(note))));
    TRY(doc::set_story_blocks(session.document, doc::StoryRef::part(id), std::move(blocks)));
    const doc::Pos at = TRY(insertion_point(session));
    TRY(doc::insert_object_at(session.document, at, reference, ref_props));
    session.selection = selection_caret(doc::Pos{doc::StoryRef::part(id), {0}, end});
    return json::Value::object({{"id", id}});
}

[[nodiscard]] Result<json::Value> insert_footnote(Session& session, const json::Value& params)
{
    return insert_note(session, params, doc::NoteKind::Footnote);
}
[[nodiscard]] Result<json::Value> insert_endnote(Session& session, const json::Value& params)
{
    return insert_note(session, params, doc::NoteKind::Endnote);
}

// The position in the names table is taken as the enumerator's value, so the table must list the
// names in declaration order, starting at zero and without gaps. The comparison is exact.
template <typename E>
std::optional<E> enum_by_name(std::string_view name)
{
    const auto& names = json::Enum<E>::names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name)
            return static_cast<E>(i);
    }
    return std::nullopt;
}

// Tells apart a format that was not given, which is an empty value, and one that is not known,
// which is an error.
[[nodiscard]] Result<std::optional<doc::NumFormat>> note_format_param(const json::Value& params, std::string_view key)
{
    const auto name = param_str(params, key);
    if (!name)
        return std::optional<doc::NumFormat>();
    const auto format = enum_by_name<doc::NumFormat>(*name);
    if (!format)
        return tl::make_unexpected(CommandError::bad_params("unknown number format " + std::string(*name)));
    return format;
}

json::Value note_settings_json(const layout::NoteSettings& settings)
{
    return json::Value::object({{"start", settings.start},
                                {"format", json::Enum<doc::NumFormat>::names[static_cast<std::size_t>(settings.format)]},
                                {"position", json::Enum<doc::NotePos>::names[static_cast<std::size_t>(settings.position)]},
                                {"restart", json::Enum<doc::NoteRestart>::names[static_cast<std::size_t>(settings.restart)]}});
}

// Changes note numbering and position, and answers with the settings now in force where the caret
// stands; without options it just reports. Parameters are checked before the first change, so a
// bad value leaves the document as it was. Document scope writes the shared settings, section
// scope writes to the sections the selection touches.
[[nodiscard]] Result<json::Value> note_options(Session& session, const json::Value& params)
{
    const auto footnote_format = TRY(note_format_param(params, "footnoteFormat"));
    const auto endnote_format = TRY(note_format_param(params, "endnoteFormat"));
    const std::string_view kind_name = param_str(params, "kind").value_or("footnote");
    if (kind_name != "footnote" && kind_name != "endnote")
        return tl::make_unexpected(CommandError::bad_params("unknown `kind` " + std::string(kind_name) + "; use footnote or endnote"));
    const bool foot = kind_name == "footnote";
    std::optional<doc::NotePos> pos;
    if (const auto name = param_str(params, "pos")) {
        pos = enum_by_name<doc::NotePos>(*name);
        // Relies on the order of the enumerators: footnote positions run up to BeneathText and
        // endnote positions start at SectEnd. A new position has to be added on the right side of
        // that divide.
        const bool fits = pos && (foot ? *pos <= doc::NotePos::BeneathText : *pos >= doc::NotePos::SectEnd);
        if (!fits)
            return tl::make_unexpected(CommandError::bad_params("`pos` " + std::string(*name) + " doesn't apply here; use " +
                                                                (foot ? "pageBottom or beneathText" : "sectEnd or docEnd")));
    }
    std::optional<doc::NoteRestart> restart;
    if (const auto name = param_str(params, "numRestart")) {
        restart = enum_by_name<doc::NoteRestart>(*name);
        if (restart == doc::NoteRestart::EachPage && !foot)
            return tl::make_unexpected(CommandError::bad_params("endnotes can't start again on each page"));
        if (!restart)
            return tl::make_unexpected(CommandError::bad_params("unknown `numRestart` " + std::string(*name) +
                                                                "; use continuous, eachSect or eachPage"));
    }
    const auto num_format = TRY(note_format_param(params, "numFmt"));
    std::optional<std::uint32_t> start;
    // Rounds to a whole number and holds it between 1 and 32767, so 0 gives 1, 2.5 gives 3 and
    // 40000 gives 32767.
    if (const auto value = param_f32(params, "numStart"))
        start = static_cast<std::uint32_t>(std::clamp(std::round(static_cast<double>(*value)), 1.0, 32767.0));
    const std::string_view scope = param_str(params, "scope").value_or("document");
    if (scope != "document" && scope != "section")
        return tl::make_unexpected(CommandError::bad_params("unknown `scope` " + std::string(scope) + "; use document or section"));

    auto& doc = session.document;
    // Sets the given options and leaves the others as they are. The number format is handled apart
    // because, for the whole document, it is kept in a field of the settings and not in these note
    // properties.
    const auto apply = [&](doc::NoteProps& props, bool with_format) {
        if (pos)
            props.pos = pos;
        if (restart)
            props.numRestart = restart;
        if (start)
            props.numStart = start;
        if (with_format && num_format)
            props.numFmt = num_format;
    };
    // Removes from a section just the options now being set for the whole document. A value left
    // in the section would otherwise override the new one there, while options not mentioned keep
    // their section values.
    const auto clear = [&](doc::NoteProps& props) {
        if (pos)
            props.pos.reset();
        if (restart)
            props.numRestart.reset();
        if (start)
            props.numStart.reset();
        if (num_format)
            props.numFmt.reset();
    };
    // Runs fn on the properties of the sections in scope. A section reaches from the block after
    // the previous break to its own break. With breaks at blocks 4 and 9 and a selection over
    // blocks 5 and 6, the first section ends too early and the second matches. A selection outside
    // the body has no section of its own here, so all of them are taken.
    const auto for_sections = [&](auto&& fn) -> Result<void> {
        const auto sections = doc::section_list(doc);
        const auto [a, b] = selection_range(session.selection);
        const std::size_t lo = a.path.empty() ? 0 : a.path[0];
        const std::size_t hi = b.path.empty() ? 0 : b.path[0];
        const bool whole = scope == "document";
        std::size_t previous_end = 0;
        for (std::size_t s = 0; s < sections.size(); ++s) {
            const std::size_t first = s == 0 ? 0 : previous_end + 1;
            // Must be updated before a section is skipped, or the next one would appear to start
            // too early.
            previous_end = sections[s].block;
            const bool touched = whole || (sections[s].block >= lo && first <= hi) || !a.story.is_body();
            if (!touched)
                continue;
            // The last section has no break paragraph; its properties are held by the document
            // itself.
            if (s + 1 == sections.size()) {
                fn(doc.lastSection);
            } else {
                auto paragraph = TRY(doc::paragraph_mut_at(doc, kBody, {static_cast<std::uint32_t>(sections[s].block)}));
                auto edit = paragraph->edit();
                if (edit.section())
                    fn(*edit.section());
            }
        }
        return {};
    };
    if (pos || restart || num_format || start) {
        if (scope == "section") {
            TRY(for_sections([&](doc::SectionProps& section) { apply(foot ? section.footnotePr : section.endnotePr, true); }));
        } else {
            auto& settings = doc.settings.make_mut();
            apply(foot ? settings.footnotePr : settings.endnotePr, false);
            if (num_format)
                (foot ? settings.footnoteFormat : settings.endnoteFormat) = *num_format;
            TRY(for_sections([&](doc::SectionProps& section) { clear(foot ? section.footnotePr : section.endnotePr); }));
        }
    }
    // These two apply to the whole document whatever kind and scope say. They come after the
    // general format, so they win when both address the same kind of note.
    if (footnote_format)
        doc.settings.make_mut().footnoteFormat = *footnote_format;
    if (endnote_format)
        doc.settings.make_mut().endnoteFormat = *endnote_format;
    const std::size_t caret_block = session.selection.focus.story.is_body() && !session.selection.focus.path.empty()
                                        ? session.selection.focus.path[0]
                                        : 0;
    const doc::SectionProps section = section_holding_block(doc, caret_block);
    // Read after the writes above, because make_mut may put a new settings object in place of a
    // shared one.
    const auto& settings = *doc.settings;
    return json::Value::object(
        {{"footnote", note_settings_json(layout::note_settings_for_section(doc, section, layout::NoteKindIndex::Footnote))},
         {"endnote", note_settings_json(layout::note_settings_for_section(doc, section, layout::NoteKindIndex::Endnote))},
         {"footnoteFormat", json::Enum<doc::NumFormat>::names[static_cast<std::size_t>(settings.footnoteFormat)]},
         {"endnoteFormat", json::Enum<doc::NumFormat>::names[static_cast<std::size_t>(settings.endnoteFormat)]}});
}

[[nodiscard]] Result<json::Value> convert_notes(Session& session, const json::Value& params)
{
    const json::Value* to = param_member(params, "to");
    if (!to || !to->is_string())
        return tl::make_unexpected(CommandError::bad_params("`to` (string) is required"));
    const std::string_view value = to->str();
    bool to_end = false;
    bool to_foot = false;
    if (value == "endnote" || value == "endnotes")
        to_end = true;
    else if (value == "footnote" || value == "footnotes")
        to_foot = true;
    else if (value == "swap")
        to_end = to_foot = true;
    else
        return tl::make_unexpected(
            CommandError::bad_params("unknown `to` " + to->to_compact() + "; use endnote, footnote or swap"));
    return json::Value::object({{"converted", doc::convert_notes(session.document, to_end, to_foot)}});
}

// Gathers footnote and endnote references alike, in body order, and moves the caret to the first
// one after it. Past the last reference it goes round to the first. With no notes the selection
// stays as it is.
[[nodiscard]] Result<json::Value> next_footnote(Session& session, const json::Value&)
{
    std::vector<doc::Pos> refs;
    for (const auto& path : doc::story_paragraph_paths(session.document, kBody)) {
        const auto* paragraph = doc::paragraph_at(session.document, kBody, path);
        if (!paragraph)
            continue;
        const auto offsets = object_char_offsets(*paragraph);
        for (std::size_t i = 0; i < paragraph->objects().size() && i < offsets.size(); ++i) {
            if (std::holds_alternative<doc::InlineObject::NoteRef>(paragraph->objects()[i].value))
                refs.push_back(doc::Pos{kBody, path, offsets[i]});
        }
    }
    if (!refs.empty()) {
        const doc::Pos& focus = session.selection.focus;
        const auto next = std::find_if(refs.begin(), refs.end(), [&](const doc::Pos& p) { return pos_before(focus, p); });
        session.selection = selection_caret(next == refs.end() ? refs.front() : *next);
    }
    return selection_to_json(session);
}

[[nodiscard]] Result<json::Value> list_notes(Session& session, const json::Value&)
{
    auto out = json::Value::array();
    for (const auto& [id, part] : *session.document.parts) {
        if (part.kind != doc::PartKind::Footnote && part.kind != doc::PartKind::Endnote)
            continue;
        out.push(json::Value::object(
            {{"id", id},
             {"kind", part.kind == doc::PartKind::Footnote ? "footnote" : "endnote"},
             {"text", doc::story_plain_text(session.document, doc::StoryRef::part(id), doc::PlainTextMode::Visible)}}));
    }
    return out;
}

// --- Field update ---------------------------------------------------------------------------------

std::string second_piece(std::string_view instruction)
{
    // Split at every white-space character, so two adjacent blanks give an empty second piece.
    std::size_t i = 0;
    // Counts the pieces passed so far. For REF _Ref000000001 followed by a switch, the first blank
    // ends piece 0 and the second ends piece 1, which is the bookmark name. A single word has no
    // second piece and gives an empty string.
    std::size_t piece = 0;
    std::size_t start = 0;
    while (i <= instruction.size()) {
        const bool at_end = i == instruction.size();
        const auto d = at_end ? base::utf8::Decoded{} : base::utf8::decode(instruction, i);
        if (at_end || base::is_unicode_whitespace(d.scalar)) {
            if (piece == 1)
                return std::string(instruction.substr(start, i - start));
            ++piece;
            if (at_end)
                break;
            i += d.length;
            start = i;
            continue;
        }
        i += d.length;
    }
    return {};
}

// Computes the fields that need nothing but their instruction, the document's data and the page
// table. No value means the field keeps its present result; this covers unknown field names,
// references to missing bookmarks, and the SEQ and STYLEREF fields that update_sequence_fields has
// already filled.
std::optional<std::string> simple_field_result(Session& session, const doc::InlineObject::Field& field,
                                               const std::unordered_map<std::string, ShownPage>& pages)
{
    const std::string name = layout::field_instruction_name(field.instr);
    const auto& doc = session.document;
    if (name == "REF")
        return bookmark_text(doc, second_piece(field.instr));
    if (name == "PAGEREF") {
        const auto found = pages.find(second_piece(field.instr));
        if (found == pages.end())
            return std::nullopt;
        // A format named in the instruction wins; otherwise the page is written in the numbering
        // style recorded for it.
        return page_text(found->second, layout::field_number_format(field.instr));
    }
    if (name == "DATE" || name == "SAVEDATE" || name == "PRINTDATE" || name == "CREATEDATE")
        return format_current_date(date_picture_switch(field.instr).value_or("M/d/yyyy"));
    if (name == "TIME")
        return format_current_date(date_picture_switch(field.instr).value_or("h:mm am/pm"));
    if (name == "TITLE")
        return doc.core->title;
    if (name == "AUTHOR")
        return doc.core->creator;
    if (name == "NUMWORDS")
        return std::to_string(doc::story_word_count(doc, kBody));
    return std::nullopt;
}

[[nodiscard]] Result<json::Value> references_update_fields(Session& session, const json::Value&)
{
    TRY(update_fields(session));
    TRY(show_field_results(session));
    return selection_to_json(session);
}

// --- Cross-references -----------------------------------------------------------------------------

struct ReferenceTarget {
    // The text offered to the user, and also what match_target compares with.
    std::string text;
    doc::Pos position;
    // Set only for targets that are bookmarks already. When empty, insert_cross_reference has to
    // find or make one.
    std::string bookmark;
};

// Lists what can be referred to, in body order except for bookmarks, which come as the document
// lists them. Figures, tables and equations are Caption paragraphs whose visible text begins with
// the label, case included. Any other kind is treated as headings.
std::vector<ReferenceTarget> reference_targets(const doc::Document& doc, std::string_view kind)
{
    std::vector<ReferenceTarget> out;
    if (kind == "bookmark") {
        for (const auto& bookmark : doc::bookmark_list(doc))
            out.push_back({bookmark.name, bookmark.pos, bookmark.name});
        return out;
    }
    const std::string_view label = kind == "figure"     ? "Figure"
                                   : kind == "table"    ? "Table"
                                   : kind == "equation" ? "Equation"
                                                        : "";
    for (const auto& path : doc::story_paragraph_paths(doc, kBody)) {
        const auto* paragraph = doc::paragraph_at(doc, kBody, path);
        if (!paragraph)
            continue;
        if (!label.empty()) {
            if (style_id(*paragraph) != "Caption")
                continue;
            std::string text = doc::visible_text(*paragraph);
            if (text.starts_with(label))
                out.push_back({std::move(text), doc::Pos{kBody, path, 0}, {}});
            continue;
        }
        // A heading is recognised by the outline level its style chain gives. A level set directly
        // on the paragraph is not looked at here, and a heading without visible text is left out.
        const auto outline = style_outline_level(*doc.styles, doc::paragraph_style_id(paragraph->props()));
        if (!outline)
            continue;
        std::string text(base::trim_whitespace(doc::visible_text(*paragraph)));
        if (!text.empty())
            out.push_back({std::move(text), doc::Pos{kBody, path, 0}, {}});
    }
    return out;
}

// A prefix is enough, and the first match in list order wins, so the caller must give more of the
// text to reach a later target that opens the same way. The pointer refers into the vector and
// dies with it or when it is reassigned.
const ReferenceTarget* match_target(const std::vector<ReferenceTarget>& targets, std::string_view given)
{
    for (const auto& target : targets) {
        if (std::string_view(target.text).starts_with(given))
            return &target;
    }
    return nullptr;
}

// Without a target it answers with the list of possible ones and changes nothing. With one, it
// works out the text to show, makes sure the target carries a bookmark, and inserts a field naming
// that bookmark.
[[nodiscard]] Result<json::Value> insert_cross_reference(Session& session, const json::Value& params)
{
    const std::string kind(param_str(params, "to").value_or("heading"));
    auto targets = reference_targets(session.document, kind);
    const auto given = param_str(params, "target");
    if (!given) {
        auto out = json::Value::array();
        for (const auto& target : targets)
            out.push(target.text);
        return out;
    }
    const std::string wanted(*given);
    const auto no_target = [&] { return CommandError::bad_params("no " + kind + " `" + wanted + "`"); };
    const ReferenceTarget* target = match_target(targets, wanted);
    if (!target)
        return tl::make_unexpected(no_target());
    const std::string show(param_str(params, "show").value_or("text"));
    std::string shown;
    if (show == "page") {
        shown = page_text_at(session, target->position);
    } else if (show == "number") {
        const std::string_view text = target->text;
        // The number is everything before the first colon, so Figure 2: Map gives Figure 2.
        // Without a colon the whole text is used.
        shown = std::string(base::trim_whitespace(text.substr(0, text.find(':'))));
    } else if (show == "aboveBelow") {
        shown = pos_before(target->position, session.selection.focus) ? "above" : "below";
    } else {
        shown = target->bookmark.empty() ? target->text : bookmark_text(session.document, target->bookmark).value_or("");
    }
    const bool is_bookmark = kind == "bookmark";
    // Copied because the target list is reassigned further down, which would leave the old pointer
    // dangling.
    const std::string target_bookmark = target->bookmark;
    const doc::CharProps props = typing_char_props(session);
    doc::Pos at = TRY(insertion_point(session));
    std::string name = target_bookmark;
    if (!is_bookmark) {
        // The list is built again after the insertion point is settled, so the position used for
        // the bookmark comes from the document as it is now. The target has to be matched anew and
        // may no longer be there.
        targets = reference_targets(session.document, kind);
        target = match_target(targets, wanted);
        if (!target)
            return tl::make_unexpected(no_target());
        const doc::Pos place = target->position;
        const auto* paragraph = doc::paragraph_at(session.document, place.story, place.path);
        if (!paragraph)
            return tl::make_unexpected(CommandError::bad_params("cross-reference target is gone"));
        const std::string& text = paragraph->text();
        // The bookmark runs from the paragraph's start to its end or, for a number reference, to
        // just before the first colon, so the field covers Figure 2 and not the caption's text.
        const std::uint64_t ref_end = show == "number" ? std::min(text.find(':'), text.size()) : text.size();
        // A "_Ref" bookmark already around the same text is reused.
        const auto* first = doc::object_at(*paragraph, 0);
        const auto* start_mark = first ? std::get_if<doc::InlineObject::BookmarkStart>(&first->value) : nullptr;
        // Reuse needs a _Ref start mark as the very first object and its own end mark finishing
        // exactly at ref_end. A heading of 7 bytes is 13 bytes long with its marks, so the end
        // mark is looked for at 13 minus 3, which is 10. The size check keeps that unsigned
        // subtraction from wrapping.
        if (start_mark && start_mark->name.starts_with("_Ref") && ref_end >= kObjectBytes) {
            const auto* last = doc::object_at(*paragraph, ref_end - kObjectBytes);
            const auto* end_mark = last ? std::get_if<doc::InlineObject::BookmarkEnd>(&last->value) : nullptr;
            if (end_mark && end_mark->name == start_mark->name)
                name = start_mark->name;
        }
        if (name.empty()) {
            name = numbered_name("_Ref", largest_bookmark_number(session.document, "_Ref") + 1);
            TRY(insert_bookmark_pair(session.document, place, ref_end, name));
            // When the caret is in the target paragraph, the new marks move it. With ref_end 7, a
            // caret at 4 passes just the start mark and becomes 7, while one at 7 passes both and
            // becomes 13. A caret at 0 stays in front of the start mark.
            if (at.story == place.story && at.path == place.path && at.off > 0)
                at.off += at.off >= ref_end ? 2 * kObjectBytes : kObjectBytes;
        }
    }
    doc::InlineObject::Field field;
    field.instr = std::string(show == "page" ? "PAGEREF " : "REF ") + name + " \\h";
    // The result is stored right away, so the reference reads correctly before the next field
    // update.
    field.result = shown;
    const doc::Pos after = TRY(doc::insert_object_at(session.document, at, doc::InlineObject(std::move(field)), props));
    session.selection = selection_caret(after);
    return json::Value::object({{"inserted", shown}});
}

constexpr std::string_view kTocGroup = "References › Table of Contents";
constexpr std::string_view kNotesGroup = "References › Footnotes";

// The last value is false for the two commands that leave the document's content alone, moving to
// the next note and listing notes, and true for those that can change it. Note options and
// cross-references are not listed here; they are reached through the two functions below.
constexpr CommandSpec kReferenceCommands[] = {
    {"references.toc", "Table of Contents", kTocGroup, "",
     R"({"levels"?: 1-9, "title"?: string, "pageNumbers"?: bool, "rightAlign"?: bool, "tabLeader"?: "dot|hyphen|underscore|none", "hyperlinks"?: bool, "headingStyles"?: bool, "outlineLevels"?: bool, "tcFields"?: bool, "styleLevels"?: {style name: 1-9}} (replaces an existing table; {} updates it))",
     always_available, references_toc, true},
    {"references.updateToc", "Update Table", kTocGroup, "", "{}", always_available, references_update_toc, true},
    {"references.removeToc", "Remove Table of Contents", kTocGroup, "", "{}", always_available, references_remove_toc,
     true},
    {"references.addText", "Add Text", kTocGroup, "", R"({"level": 0 (do not show) | 1-9})", always_available,
     references_add_text, true},
    {"references.footnote", "Insert Footnote", kNotesGroup, "Mod+Alt+F",
     R"({"text"?: string, "mark"?: string (a custom mark instead of the number)})", always_available, insert_footnote,
     true},
    {"references.endnote", "Insert Endnote", kNotesGroup, "Mod+Alt+D",
     R"({"text"?: string, "mark"?: string (a custom mark instead of the number)})", always_available, insert_endnote,
     true},
    {"references.convertNotes", "Convert Notes", kNotesGroup, "",
     R"({"to": "endnote" (footnotes become endnotes) | "footnote" (endnotes become footnotes) | "swap"})",
     always_available, convert_notes, true},
    {"references.nextFootnote", "Next Footnote", kNotesGroup, "Alt+Shift+> / Alt+Shift+.", "{}", always_available,
     next_footnote, false},
    {"references.notes", "Show Notes", kNotesGroup, "", "{}", always_available, list_notes, false},
    {"references.caption", "Insert Caption", "References › Captions", "",
     R"({"label"?: "Figure|Table|Equation|any label", "text"?: string, "position"?: "below|above", "excludeLabel"?: bool, "format"?: "ARABIC|alphabetic|ALPHABETIC|roman|ROMAN", "chapter"?: heading level 1-9, "separator"?: "-|.|:|—|–"})",
     always_available, insert_caption, true},
    {"references.updateFields", "Update Field", "References", "F9", "{}", always_available, references_update_fields,
     true},
};

}

// Shared with the citation list, whose records the reference lists keep.
Result<json::Value> references_note_options(Session& session, const json::Value& params) { return note_options(session, params); }
Result<json::Value> references_cross_reference(Session& session, const json::Value& params)
{
    return insert_cross_reference(session, params);
}

namespace {

// The section break at or after the block; none when only the document's last section follows.
const doc::SectionProps* section_break_from(const doc::BlockList& body, std::size_t block)
{
    // A break sits on the last paragraph of its section, so the first one met going forward
    // belongs to the section that holds the starting block. Breaks are looked for in top-level
    // paragraphs, so tables are stepped over.
    for (std::size_t i = block; i < body.size(); ++i) {
        if (const doc::Paragraph* paragraph = body[i]->paragraph(); paragraph && paragraph->section())
            return paragraph->section();
    }
    return nullptr;
}

}

// Returns a copy, which stays valid when the document is edited afterwards. With breaks at blocks
// 4 and 9 in a body of 15, block 5 gets the properties stored at 9, and block 12 gets the
// document's last section. For many lookups BodySections avoids walking the body again each time.
doc::SectionProps section_holding_block(const doc::Document& doc, std::size_t block)
{
    // Only the section that answers is copied, and the walk stops at its end.
    if (doc.body.empty() || block < doc.body.size()) {
        const auto* found = section_break_from(doc.body, block);
        return found ? *found : doc.lastSection;
    }
    // Past the body's end: the first section.
    const auto* first = section_break_from(doc.body, 0);
    return first ? *first : doc.lastSection;
}

// Takes a snapshot of where each section ends along with its properties. It does not follow later
// edits, so build it after the blocks have settled and drop it before they move.
BodySections::BodySections(const doc::Document& doc)
{
    for (auto& entry : doc::section_list(doc))
        m_ends.emplace_back(entry.block, std::move(entry.props));
}

// Finds the first section whose end is at or after the block: with ends at 4, 9 and 14, block 4
// belongs to the first section and block 5 to the second. A block past the last end gets the first
// section, as section_holding_block does for one past the body.
const doc::SectionProps& BodySections::holding(std::size_t block) const
{
    // section_list always ends with the document's last section.
    const auto found = std::lower_bound(m_ends.begin(), m_ends.end(), block,
                                        [](const auto& end, std::size_t b) { return end.first < b; });
    return found != m_ends.end() ? found->second : m_ends.front().second;
}

// Removes count blocks starting at from, in a single splice when blocks remain behind them and the
// body does not end in a table.
Result<void> remove_body_blocks(doc::Document& doc, std::size_t from, std::size_t count)
{
    auto& body = doc.body;
    // Removal leaves an empty paragraph behind only where the body would end in a table or be
    // empty; away from the body's end, one splice is exactly the blocks removed one by one.
    if (from + count < body.size() && !body.back()->is_table()) {
        const auto first = body.begin() + static_cast<std::ptrdiff_t>(from);
        body.erase(first, first + static_cast<std::ptrdiff_t>(count));
        return {};
    }
    // The index stays the same on purpose, since the following block moves into the gap after each
    // removal.
    for (std::size_t k = 0; k < count; ++k)
        (void)TRY(doc::remove_block_at(doc, kBody, {static_cast<std::uint32_t>(from)}));
    return {};
}

// Puts the blocks in with one insertion and keeps their order. An index equal to the body's size
// appends them.
Result<void> insert_body_blocks(doc::Document& doc, std::size_t at, std::vector<doc::Block> blocks)
{
    if (blocks.empty())
        return {};
    if (at > doc.body.size()) {
        TRY(doc::insert_block_at(doc, kBody, {static_cast<std::uint32_t>(at)}, std::move(blocks.front())));
        return {};
    }
    doc::BlockList shared;
    shared.reserve(blocks.size());
    for (auto& block : blocks)
        shared.push_back(doc::share_block(std::move(block)));
    doc.body.insert(doc.body.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(shared.begin()),
                    std::make_move_iterator(shared.end()));
    return {};
}

namespace {

// The laid-out page that shows the position. A header, footer or note stands on several pages: in
// the caret's own story it is the page the caret is drawn on, elsewhere the first.
std::optional<std::size_t> laid_page_at(const Session& session, const doc::Pos& pos)
{
    const auto* geometry = session.caret.geometry;
    if (!geometry)
        return std::nullopt;
    // The page hint means something only for the story the caret is in, and body positions do not
    // need it since they are drawn in one place.
    const bool caret_story = !pos.story.is_body() && pos.story == session.selection.focus.story;
    const auto rect = geometry->caret_rect(pos, caret_story ? session.caret.page_hint : 0);
    return rect ? std::optional(rect->page) : std::nullopt;
}

}

// Turns the laid-out page into the number shown on it, which can differ from its position in the
// document. Before there is a layout, or when the position has no place in it, the answer is 1.
std::uint32_t page_number_at(const Session& session, const doc::Pos& pos)
{
    const auto page = laid_page_at(session, pos);
    return page ? session.caret.geometry->page_number(*page) : 1;
}

// Pairs the page number from the layout with the number format of the section the position belongs
// to. The format for body positions comes from the document, so it is right even without a layout.
ShownPage shown_page_at(const Session& session, const doc::Pos& pos)
{
    const auto& doc = session.document;
    const auto page = laid_page_at(session, pos);
    ShownPage shown{page ? session.caret.geometry->page_number(*page) : 1, doc::NumFormat::Decimal};
    if (pos.story.is_body()) {
        if (!pos.path.empty())
            shown.format = section_holding_block(doc, pos.path[0]).pageNumFormat;
        return shown;
    }
    // Outside the body the position takes the numbering of the page it is seen on; not laid out,
    // that is the first page, in the first section.
    const auto section = page ? session.caret.geometry->page_section(*page) : std::nullopt;
    const auto sections = doc::section_list(doc);
    if (section && *section < sections.size())
        shown.format = sections[*section].props.pageNumFormat;
    else
        shown.format = section_holding_block(doc, 0).pageNumFormat;
    return shown;
}

// For many lookups in a row, with the sections gathered once by the caller. Positions outside the
// body keep the decimal format here.
ShownPage shown_page_at(const Session& session, const doc::Pos& pos, const BodySections& sections)
{
    ShownPage page{page_number_at(session, pos), doc::NumFormat::Decimal};
    if (pos.story.is_body() && !pos.path.empty())
        page.format = sections.holding(pos.path[0]).pageNumFormat;
    return page;
}

// A format passed in overrides the one from the section, which is how a field's own format switch
// takes effect.
std::string page_text(const ShownPage& page, std::optional<doc::NumFormat> format)
{
    return doc::format_list_number(format.value_or(page.format), page.number);
}

std::string page_text_at(const Session& session, const doc::Pos& pos) { return page_text(shown_page_at(session, pos)); }

std::string build_toc_instruction(const json::Value& params)
{
    const auto flag = [&](std::string_view key) { return param_bool(params, key); };
    std::uint64_t n = 3;
    if (const auto given = level_count_param(params, "levels"))
        n = clamp_level(*given);
    const std::string range = "\"1-" + std::to_string(n) + "\"";
    std::string out = "TOC";
    if (flag("headingStyles") != std::optional<bool>(false))
        out += " \\o " + range;
    if (flag("hyperlinks") != std::optional<bool>(false))
        out += " \\h";
    out += " \\z";
    if (flag("outlineLevels") != std::optional<bool>(false))
        out += " \\u";
    // Separate entry fields are collected only on request, while heading styles, links and outline
    // levels are on unless switched off.
    if (flag("tcFields") == std::optional<bool>(true))
        out += " \\f \\l " + range;
    // Alignment matters only when page numbers are shown, so it is looked at second. A space as
    // separator makes rebuild_toc leave out the right-hand tab stop.
    if (flag("pageNumbers") == std::optional<bool>(false))
        out += " \\n " + range;
    else if (flag("rightAlign") == std::optional<bool>(false))
        out += " \\p \" \"";
    if (const json::Value* levels = param_member(params, "styleLevels"); levels && levels->is_object()) {
        std::vector<std::pair<std::string, std::uint64_t>> items;
        for (const auto& member : *levels->as_object()) {
            const auto& name = member.key;
            const auto& value = member.value;
            const auto level = value.as_u64();
            if (!value.is_number() || !level)
                continue;
            std::string cleaned;
            // Quotation marks and backslashes would upset the quoted argument, and a comma would
            // be taken for the divider between names and levels when the list is read back.
            for (char c : name) {
                if (c != '"' && c != ',' && c != '\\')
                    cleaned += c;
            }
            cleaned = std::string(base::trim_whitespace(cleaned));
            if (!cleaned.empty())
                items.emplace_back(std::move(cleaned), clamp_level(*level));
        }
        // Sorting by name makes the instruction independent of the order of the members, so Quote
        // 2 and Aside 1 become "Aside,1,Quote,2". The sort is stable, so names that are equal
        // after cleaning keep their order, and the first of them is the one that counts when read
        // back.
        std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        if (!items.empty()) {
            std::string joined;
            for (const auto& [name, level] : items)
                joined += (joined.empty() ? "" : ",") + name + "," + std::to_string(level);
            out += " \\t \"" + joined + "\"";
        }
    }
    return out;
}

// Reads the level from the style id itself, not from the style's properties. Heading2 gives 2,
// blanks before the digit are allowed, and a number outside 1 to 9 is not a heading level.
std::optional<std::uint8_t> heading_level_from_style_id(const doc::ParaProps& props)
{
    if (!props.style)
        return std::nullopt;
    const std::string_view id = props.style.view();
    if (id.size() <= 6 || !id.starts_with("Heading"))
        return std::nullopt;
    const auto level = doc::parse_small_number(base::trim_whitespace(id.substr(7)));
    if (!level || *level < 1 || *level > 9)
        return std::nullopt;
    return level;
}

// Finds the paragraphs and TC fields a contents instruction asks for, in body order, with levels
// counted from 0. A paragraph's level comes from the first rule that fits: a style named in the t
// switch, then its own outline level under the u switch, then its heading style under the o
// switch. It changes nothing, and the paths hold until blocks move.
std::vector<TocEntry> collect_toc_entries(const doc::Document& doc, const doc::FieldInstruction& toc)
{
    std::optional<std::pair<std::uint8_t, std::uint8_t>> by_heading;
    if (const auto* o = doc::find_switch(toc, U'o')) {
        // A bare o switch, or one with a range that cannot be parsed, means all nine levels.
        by_heading = std::pair<std::uint8_t, std::uint8_t>{1, 9};
        if (o->arg) {
            if (auto r = doc::parse_level_range(*o->arg))
                by_heading = r;
        }
    }
    std::vector<std::pair<std::string, std::uint8_t>> style_levels;
    if (const auto* t = doc::find_switch(toc, U't'); t && t->arg) {
        std::vector<std::string> pieces;
        std::string current;
        for (char c : *t->arg) {
            if (c == ',' || c == ';') {
                pieces.emplace_back(base::trim_whitespace(current));
                current.clear();
            } else {
                current += c;
            }
        }
        pieces.emplace_back(base::trim_whitespace(current));
        // Pieces are read in pairs of name and level, so "Aside,1,Quote,2" gives two rules. A name
        // left over at the end without a level is ignored.
        for (std::size_t k = 0; k + 1 < pieces.size(); k += 2) {
            if (const auto level = doc::parse_small_number(pieces[k + 1]))
                style_levels.emplace_back(pieces[k], clamp_level(*level));
        }
    }
    const bool by_outline = doc::has_switch(toc, U'u');
    const auto* f = doc::find_switch(toc, U'f');
    std::optional<std::string> tc_type;
    if (f && f->arg)
        tc_type = base::to_ascii_lower(*f->arg);
    std::pair<std::uint8_t, std::uint8_t> tc_levels{1, 9};
    if (const auto* l = doc::find_switch(toc, U'l'); l && l->arg) {
        if (auto r = doc::parse_level_range(*l->arg))
            tc_levels = *r;
    }
    // The upper end of the o range also limits levels set directly on a paragraph: with 1-3, a
    // paragraph whose own level is 4 is not taken by that rule.
    const std::uint8_t hi = by_heading ? by_heading->second : 9;

    std::vector<TocEntry> out;
    doc::ListCounters counters;
    for (std::size_t b = 0; b < doc.body.size(); ++b) {
        const auto* paragraph = doc.body[b]->paragraph();
        if (!paragraph)
            continue;
        const std::string_view sid = doc::paragraph_style_id(paragraph->props());
        // The label is counted for every numbered paragraph, so entries show the numbers the text has.
        std::optional<doc::ListLabel> label;
        std::optional<doc::NumRef> numbering = paragraph->props().numbering;
        // Numbering set on the paragraph wins over its styles. Number 0 on the paragraph therefore
        // switches off numbering that the style would bring, because the styles are not asked and
        // 0 is skipped below.
        if (!numbering) {
            for (const auto& style : doc::style_chain(*doc.styles, sid)) {
                if (style->para.numbering)
                    numbering = style->para.numbering;
            }
        }
        if (numbering && numbering->num != 0)
            label = doc::list_label(counters, *doc.numbering, numbering->num, numbering->level);
        // Keeps the table's own title and lines out of the table. The test stands after the label
        // has been counted, so a numbered paragraph in such a style still moves the numbers on.
        if (sid.starts_with("TOC"))
            continue;
        const doc::BlockPath path{static_cast<std::uint32_t>(b)};
        std::optional<std::uint8_t> level;
        bool excluded = false;
        for (const auto& [name, pair_level] : style_levels) {
            const auto* style = doc::style_by_exact_id(*doc.styles, sid);
            // The t switch may name a style by its display name in any letter case, or by its
            // exact id. The first matching rule wins.
            if ((style && base::equals_ignore_ascii_case(style->name, name)) || name == sid) {
                level = pair_level;
                break;
            }
        }
        // A stored level of 9 marks text that is not to appear. It also blocks the heading rule
        // below, so a Heading1 paragraph set that way by references_add_text drops out, though a
        // style named in the t switch still brings it in.
        const auto& direct = paragraph->props().outlineLevel;
        if (!level && by_outline && direct) {
            if (*direct < 9 && *direct + 1 <= hi)
                level = static_cast<std::uint8_t>(*direct + 1);
            else if (*direct == 9)
                excluded = true;
        } else if (by_outline && direct && *direct == 9) {
            excluded = true;
        }
        if (!level && by_heading && !excluded) {
            auto heading = heading_level_from_style_id(paragraph->props());
            if (!heading) {
                // A style without a heading id still counts when its chain sets an outline level,
                // which is how custom heading styles get into the table.
                if (const auto outline = style_outline_level(*doc.styles, sid))
                    heading = static_cast<std::uint8_t>(*outline + 1);
            }
            if (heading && *heading >= by_heading->first && *heading <= by_heading->second)
                level = heading;
        }
        if (level) {
            std::string text = visible_flat_text(*paragraph);
            if (!text.empty()) {
                // Numbers are part of the entry but bullets are not. The gap follows the list
                // level's own suffix, so a label 1.2 with a tab suffix gives 1.2, a tab and the
                // heading text; rebuild_toc looks for that tab when it sets the stops.
                if (label && !label->text.empty() && label->level.format != doc::NumFormat::Bullet &&
                    label->level.format != doc::NumFormat::None) {
                    const std::string_view gap = label->level.suffix == doc::LevelSuffix::Tab     ? "\t"
                                                 : label->level.suffix == doc::LevelSuffix::Space ? " "
                                                                                                  : "";
                    text = label->text + std::string(gap) + text;
                }
                out.push_back({path, std::move(text), leading_form_feeds(*paragraph), static_cast<std::uint8_t>(*level - 1)});
            }
        }
        // A paragraph can give a heading entry and entries from its TC fields as well. Those
        // fields are looked at only when the instruction has the f switch.
        if (!f)
            continue;
        const auto offsets = object_char_offsets(*paragraph);
        for (std::size_t i = 0; i < paragraph->objects().size() && i < offsets.size(); ++i) {
            const auto* field = as_field(paragraph->objects()[i]);
            if (!field)
                continue;
            const auto tc = doc::parse_field_instruction(field->instr);
            if (tc.name != "TC")
                continue;
            const auto* type = doc::find_switch(tc, U'f');
            const std::string this_type = type ? base::to_ascii_lower(type->arg.value_or("")) : std::string("c");
            // A TC field without a type counts as type c. When the f switch of the table names no
            // type, all of them are accepted; otherwise the types must be equal apart from letter
            // case.
            if (tc_type && *tc_type != this_type)
                continue;
            // The level stays 1 when none is given, or when it is 0 or cannot be read, and larger
            // values are held at 9.
            std::uint8_t tc_level = 1;
            if (const auto* l = doc::find_switch(tc, U'l'); l && l->arg) {
                if (const auto v = doc::parse_small_number(*l->arg); v && *v > 0)
                    tc_level = std::min<std::uint8_t>(*v, 9);
            }
            if (tc_level < tc_levels.first || tc_level > tc_levels.second)
                continue;
            const std::string text(tc.args.empty() ? std::string_view() : base::trim_whitespace(tc.args[0]));
            if (!text.empty())
                out.push_back({path, text, offsets[i], static_cast<std::uint8_t>(tc_level - 1)});
        }
    }
    return out;
}

// Uses the table's own collector with all nine heading levels and direct outline levels, so link
// targets follow the same rules as table entries.
std::vector<TocEntry> heading_link_targets(const doc::Document& doc)
{
    return collect_toc_entries(doc, doc::parse_field_instruction("TOC \\o \"1-9\" \\u"));
}

// Gives the first table as a pair of block indices, both included: the paragraph with the field,
// and the last entry line. Both are equal when there are no entries. Entries run on while the
// style id begins with TOC; a TOCHeading paragraph starts another table, so it ends this one, as
// does a block that is not a paragraph.
std::optional<std::pair<std::size_t, std::size_t>> find_toc(const doc::Document& doc)
{
    for (std::size_t b = 0; b < doc.body.size(); ++b) {
        const auto* paragraph = doc.body[b]->paragraph();
        if (!paragraph || !toc_field_instruction(*paragraph))
            continue;
        std::size_t last = b;
        while (last + 1 < doc.body.size()) {
            const auto* next = doc.body[last + 1]->paragraph();
            const std::string_view id = next ? style_id(*next) : std::string_view();
            if (!next || id.size() < 3 || !id.starts_with("TOC") || id == "TOCHeading")
                break;
            ++last;
        }
        return std::pair{b, last};
    }
    return std::nullopt;
}

// Returns the name of a _Toc bookmark starting at the offset and makes one when there is none, so
// repeated rebuilds do not pile up marks. A new one gets the next free number and covers the rest
// of the paragraph.
Result<std::string> ensure_heading_bookmark(Session& session, std::size_t block, std::uint64_t off)
{
    const auto* paragraph = body_paragraph(session.document, block);
    if (!paragraph)
        return tl::make_unexpected(CommandError::failed("heading is gone"));
    if (const auto* object = doc::object_at(*paragraph, off)) {
        if (const auto* start = std::get_if<doc::InlineObject::BookmarkStart>(&object->value);
            start && start->name.size() > 3 && start->name.starts_with("_Toc"))
            return start->name;
    }
    const std::string name = numbered_name("_Toc", largest_bookmark_number(session.document, "_Toc") + 1);
    const std::uint64_t old_end = paragraph->text().size();
    TRY(insert_bookmark_pair(session.document, doc::body_pos(static_cast<std::uint32_t>(block), off), old_end, name));
    // The new marks lengthen the paragraph, so a selection end inside it has to move along. With
    // the bookmark from 0 to 7, a caret at 7 becomes 10, just before the end mark, and stays at
    // the end of the heading. A caret at 0 stays put.
    for (doc::Pos* end : {&session.selection.anchor, &session.selection.focus}) {
        if (!end->story.is_body() || end->path.size() != 1 || end->path[0] != block)
            continue;
        if (end->off > old_end)
            end->off += 2 * kObjectBytes;
        else if (end->off != 0 && end->off >= off)
            end->off += kObjectBytes;
    }
    return name;
}

// Gives the text between a bookmark's marks, using the first bookmark of that name. Only the
// paragraph where it starts is read; if the end mark is not found there, the text runs to the
// paragraph's end. A missing bookmark gives no value, which lets a field keep its old result.
std::optional<std::string> bookmark_text(const doc::Document& doc, std::string_view name)
{
    for (const auto& bookmark : doc::bookmark_list(doc)) {
        if (bookmark.name != name)
            continue;
        const auto* paragraph = doc::paragraph_at(doc, bookmark.pos.story, bookmark.pos.path);
        if (!paragraph)
            return std::nullopt;
        std::uint64_t end = paragraph->text().size();
        const auto offsets = object_char_offsets(*paragraph);
        for (std::size_t i = 0; i < paragraph->objects().size() && i < offsets.size(); ++i) {
            const auto* mark = std::get_if<doc::InlineObject::BookmarkEnd>(&paragraph->objects()[i].value);
            if (mark && mark->name == name && offsets[i] > bookmark.pos.off) {
                end = offsets[i];
                break;
            }
        }
        // The covered text as plain text: field results and other objects' visible text included.
        std::string text;
        std::size_t object = 0;
        // Objects are matched to their placeholder characters by count, so the objects before the
        // start have to be counted off first. Without this the text would show the results of
        // earlier objects.
        for (std::size_t i = 0; i < offsets.size() && offsets[i] < bookmark.pos.off; ++i)
            ++object;
        for (std::uint64_t i = bookmark.pos.off; i < end;) {
            if (paragraph->text().compare(i, kObjectBytes, doc::kObjectReplacementUtf8) == 0) {
                if (object < paragraph->objects().size())
                    text += doc::object_visible_text(paragraph->objects()[object]);
                ++object;
                i += kObjectBytes;
            } else {
                // Copying single bytes does not harm multi-byte characters, since only the full
                // three-byte placeholder is treated differently and the other bytes go across in
                // order.
                text += paragraph->text()[i];
                ++i;
            }
        }
        return std::string(base::trim_whitespace(text));
    }
    return std::nullopt;
}

// A formula field inside a table cell is computed over its table, as the table commands compute
// it; one outside any table, or one the evaluator cannot read, keeps the result it has.
std::optional<std::string> table_formula_result(const Session& session, const doc::BlockPath& path,
                                                std::string_view instr)
{
    // A paragraph in a cell has at least four path parts. The path 7, 2, 1, 0 means paragraph 0 in
    // cell 1 of row 2 of the table at block 7. Taking off the last three leaves the table's path,
    // and in a nested table that is the innermost one.
    if (path.size() < 4)
        return std::nullopt;
    const doc::BlockPath table_path(path.begin(), path.end() - 3);
    const auto* table = doc::table_at(session.document, kBody, table_path);
    const std::size_t row = path[path.size() - 3];
    const std::size_t cell = path[path.size() - 2];
    if (!table || row >= table->rows.size() || cell >= table->rows[row].cells.size())
        return std::nullopt;
    const auto language = cell_language(table->rows[row].cells[cell], *session.document.styles);
    auto result = table_formula_eval(*table, *session.document.styles,
                                     language ? std::optional<std::string_view>(*language) : std::nullopt, row, cell,
                                     base::trim_whitespace(instr));
    if (!result)
        return std::nullopt;
    return std::move(*result);
}

// Recomputes the fields of the body and everything generated from them. Sequence numbers come
// first because a REF to a caption copies its number. Citations, reference lists and the table of
// contents follow, so the contents lines are built from headings whose fields are already up to
// date.
Result<void> update_fields(Session& session)
{
    TRY(update_sequence_fields(session));
    // Pages are looked up once for all bookmarks, before the fields are rewritten. If a name
    // occurs twice, emplace keeps the first, the same one bookmark_text uses.
    std::unordered_map<std::string, ShownPage> pages;
    {
        const BodySections sections(session.document);
        for (const auto& bookmark : doc::bookmark_list(session.document))
            pages.emplace(bookmark.name, shown_page_at(session, bookmark.pos, sections));
    }
    for (const auto& path : doc::story_paragraph_paths(session.document, kBody)) {
        const auto* paragraph = doc::paragraph_at(session.document, kBody, path);
        if (!paragraph || paragraph->objects().empty())
            continue;
        std::vector<std::pair<std::size_t, std::string>> results;
        const auto& objects = paragraph->objects();
        for (std::size_t i = 0; i < objects.size(); ++i) {
            const auto* field = as_field(objects[i]);
            if (!field || field->locked)
                continue;
            // Formula fields go to the table evaluator and no further. When it gives no value the
            // field is left untouched, including its dirty flag.
            if (base::trim_whitespace(field->instr).starts_with("=")) {
                if (auto value = table_formula_result(session, path, field->instr))
                    results.emplace_back(i, std::move(*value));
                continue;
            }
            if (auto result = simple_field_result(session, *field, pages))
                results.emplace_back(i, std::move(*result));
        }
        if (results.empty())
            continue;
        // New results are collected before the paragraph is opened for writing, so the loop above
        // does not read objects while they change, and paragraphs without new results are not
        // touched.
        auto writable = TRY(doc::paragraph_mut_at(session.document, kBody, path));
        auto edit = writable->edit();
        for (auto& [index, text] : results) {
            if (auto* field = std::get_if<doc::InlineObject::Field>(&edit.objects()[index].value)) {
                field->result = std::move(text);
                field->dirty = false;
            }
        }
    }
    TRY(refresh_citations(session));
    TRY(update_reference_lists(session));
    TRY(rebuild_toc(session, std::nullopt));
    return {};
}

std::span<const CommandSpec> references_command_list() { return kReferenceCommands; }

}
