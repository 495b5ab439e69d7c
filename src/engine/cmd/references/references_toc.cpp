/*
 * Builds, refreshes and removes the table of contents, which is kept as a title paragraph holding
 * the TOC field, followed by one ordinary paragraph for each entry. Inserting and updating both
 * end in rebuild_toc, which throws the entry paragraphs away and writes them again from the
 * headings and the field's instruction. Before that, a contents field that spans a stretch of text
 * is brought into this shape. Block indexes shift with each removal and insertion, so the order of
 * the steps matters throughout.
 */
#include "engine/cmd/references/references.h"
#include "engine/cmd/references/references_internal.h"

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
#include "engine/cmd/fields/fields.h"
#include "engine/cmd/para/para.h"
#include "engine/cmd/routines.h"
#include "engine/cmd/table/table_formula.h"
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

// --- Table of contents ----------------------------------------------------------------------------

// A TOC naming a caption label (\c, or \a for captions without their label and number) is a
// table of figures, which the reference lists build.
bool is_contents_code(const doc::FieldInstruction& parsed)
{
    return parsed.name == "TOC" && !doc::has_switch(parsed, U'c') && !doc::has_switch(parsed, U'a');
}

}

// The first contents field wins. Its instruction is returned as stored, not parsed, so callers
// that need the switches parse it again.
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

namespace {

// Does nothing when find_toc already finds a table. Otherwise it takes the first contents field in
// the body whose two ends lie in top-level paragraphs, deletes all it spans and puts a single
// field object with the same instruction in its place. The old entries go with the span;
// rebuild_toc writes new ones.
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
        // The end position lies before the closing object, so the object's three bytes are added
        // to delete it too: an end at offset 12 becomes 15.
        doc::Pos end = span.end;
        end.off += kObjectBytes;
        doc::Pos at = TRY(delete_range(doc, span.start, end));
        const auto* paragraph = body_paragraph(doc, at.path[0]);
        // If the deletion leaves an empty paragraph right below a TOCHeading title, that paragraph
        // goes and the field moves to the end of the title, so that title and field share one
        // paragraph.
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
        // Text that followed the field in its paragraph is split off, or it would stay part of the
        // title paragraph above the entries.
        if (holder && after.off < holder->text().size())
            (void)TRY(doc::split_paragraph_at(doc, after));
        clamp_selection(session);
        return {};
    }
    return {};
}

// The codes are cast to doc::TabLeader in rebuild_toc, so they have to match its values. Any other
// name, "dot" included, gives 1.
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

// Reads the last tab stop of the first entry, since rebuild_toc adds the page number's stop last.
// This is how an update without a leader of its own keeps the one chosen earlier. A table without
// entries, or a first entry without tab stops, gives 1.
std::uint8_t toc_leader_of_entries(const doc::Document& doc, std::size_t first, std::size_t last)
{
    if (first + 1 <= last) {
        if (const auto* p = body_paragraph(doc, first + 1); p && p->props().tabs && !p->props().tabs->empty())
            return static_cast<std::uint8_t>(p->props().tabs->back().leader);
    }
    return 1;
}

}

// Without a `leader_code` the leader of the present entries is kept. A document without a contents
// table is no error: the call returns with nothing rebuilt.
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
        for (auto& object : edit.objects()) {
            if (auto* field = std::get_if<doc::InlineObject::Field>(&object.value)) {
                const auto parsed = doc::parse_field_instruction(field->instr);
                if (is_contents_code(parsed))
                    field->result.clear();
            }
        }
    }
    const auto parsed = doc::parse_field_instruction(*instr);
    // Has to be read before the next step removes the entries it comes from.
    const auto leader = static_cast<doc::TabLeader>(leader_code.value_or(toc_leader_of_entries(doc, first, last)));
    // `last` is inclusive, so with blocks 2 to 5 the title at 2 stays and three blocks go. The
    // headings are collected only afterwards, so the old entries can't be among them and the paths
    // count blocks without the table.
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
    std::vector<std::string> links(entries.size());
    if (doc::has_switch(parsed, U'h')) {
        for (std::size_t k = 0; k < entries.size(); ++k) {
            const auto* p = body_paragraph(doc, entries[k].path[0]);
            const std::uint64_t anchor = p ? leading_form_feeds(*p) : 0;
            links[k] = "#" + TRY(ensure_heading_bookmark(session, entries[k].path[0], anchor));
        }
    }
    // \n leaves out page numbers: for levels 1 to 9 when it has no argument or one that can't be
    // read, else for the range it names. Entry levels count from 0, so with "2-3" the entries of
    // level 1 and 2 lose their numbers.
    std::pair<std::uint8_t, std::uint8_t> omitted{1, 9};
    const auto* n_switch = doc::find_switch(parsed, U'n');
    if (n_switch && n_switch->arg) {
        if (auto r = doc::parse_level_range(*n_switch->arg))
            omitted = *r;
    }
    const auto* p_switch = doc::find_switch(parsed, U'p');
    const std::string separator = p_switch && p_switch->arg ? *p_switch->arg : std::string("\t");
    // Two passes: the second looks the headings up with the new entries in place, so their pages
    // count the pages the table itself takes.
    for (int pass = 0; pass < 2; ++pass) {
        // Takes out the lines of the first pass; there is one for each entry, so the count is the
        // same.
        if (pass == 1)
            TRY(remove_body_blocks(doc, first + 1, entries.size()));
        std::vector<doc::Block> lines;
        lines.reserve(entries.size());
        for (std::size_t k = 0; k < entries.size(); ++k) {
            const auto& entry = entries[k];
            std::uint32_t heading_block = entry.path[0];
            // The paths were collected while the table had no entries. With the title at block 2
            // and five entries, a heading collected at block 8 stands at 13 once they are in;
            // headings above the table don't move.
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
                edit.props().style = "TOC" + std::to_string(entry.level + 1);
                if (shows_page && separator.find('\t') != std::string::npos) {
                    std::vector<doc::TabStop> tabs;
                    // A tab before the page number would halt at the first stop the style sets, so
                    // the stops left of the text edge are cleared and the number reaches the right
                    // stop: at a width of 468, a left stop at 22 is cleared and the new one stands
                    // at 467.5. An entry whose own text has a tab keeps the style's stops, which
                    // that tab needs.
                    if (entry.text.find('\t') == std::string::npos) {
                        const auto resolved = doc::resolve_para_style(doc.styles.get(), edit.paragraph().props());
                        for (const auto& stop : resolved.tabs) {
                            if (stop.pos < width - 1.0f && stop.align != doc::TabAlign::Right &&
                                stop.align != doc::TabAlign::Bar)
                                tabs.push_back({stop.pos, doc::TabAlign::Clear, doc::TabLeader::None});
                        }
                    }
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

// Called without parameters on a document that has a table, it only refreshes it. In other cases
// it writes a new title and field, in place of the old table or at the insertion point, and lets
// rebuild_toc fill in the entries.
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
        if (!at.story.is_body() || at.path.size() != 1)
            return tl::make_unexpected(CommandError::failed("a table of contents goes in the main text"));
    } else {
        // Counts down from the last block to the first, so a removal doesn't shift the blocks
        // still to go.
        for (std::size_t b = existing->second + 1; b-- > existing->first;)
            (void)TRY(doc::remove_block_at(doc, kBody, {static_cast<std::uint32_t>(b)}));
        // An empty paragraph holds the table's place until the new title is ready; the caret goes
        // there because its old position may have been in a removed block.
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
    // The placeholder of a replaced table is dropped, while an empty paragraph the caret stood in
    // stays below the table. In a paragraph with text, the split makes room and the title goes in
    // before the second half.
    if (here && here->text().empty()) {
        if (replace)
            (void)TRY(doc::remove_block_at(doc, kBody, at.path));
        TRY(doc::insert_block_at(doc, kBody, at.path, std::move(heading)));
    } else {
        const doc::Pos second = TRY(doc::split_paragraph_at(doc, at));
        TRY(doc::insert_block_at(doc, kBody, second.path, std::move(heading)));
    }
    TRY(rebuild_toc(session, parse_tab_leader(param_str(params, "tabLeader").value_or("dot"))));
    clamp_selection(session);
    return selection_to_json(session);
}

[[nodiscard]] Result<json::Value> references_update_toc(Session& session, const json::Value&)
{
    TRY(rebuild_toc(session, std::nullopt));
    return selection_to_json(session);
}

// Removes the title along with the entries, last block first so the indexes still to come hold.
// Without a table it just returns the selection.
[[nodiscard]] Result<json::Value> references_remove_toc(Session& session, const json::Value&)
{
    if (const auto range = find_toc(session.document)) {
        for (std::size_t b = range->second + 1; b-- > range->first;)
            (void)TRY(doc::remove_block_at(session.document, kBody, {static_cast<std::uint32_t>(b)}));
    }
    clamp_selection(session);
    return selection_to_json(session);
}

[[nodiscard]] Result<json::Value> references_add_text(Session& session, const json::Value& params)
{
    // The outline level is stored counting from 0: level 1 gives 0, and 12 is cut to 9 and gives
    // 8. Level 0 or a missing one gives 9, one past those that stand for levels 1 to 9.
    const std::uint64_t level = std::min<std::uint64_t>(level_count_param(params, "level").value_or(0), 9);
    const auto outline = static_cast<std::uint8_t>(level == 0 ? 9 : level - 1);
    return update_selected_paragraphs(session, [&](doc::ParaProps& props) { props.outlineLevel = outline; });
}

}
