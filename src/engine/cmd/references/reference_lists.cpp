// Reference lists (tables of figures and authorities, the index and the bibliography), the index
// entry commands and the citation commands.

#include "engine/cmd/references/references.h"
#include "engine/cmd/references/reference_lists_internal.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/citation.h"
#include "doc/text/collation.h"
#include "doc/construct.h"
#include "doc/edit/edit.h"
#include "doc/edit/story_walks.h"
#include "doc/lists/number_format.h"
#include "doc/props/resolve.h"
#include "doc/section.h"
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

std::string_view style_of(const doc::Paragraph& paragraph)
{
    // An unset style reads as an empty view, so callers can compare with a style id without
    // testing for absence first.
    const auto& style = paragraph.props().style;
    return style ? style.view() : std::string_view();
}

const doc::Paragraph* top_paragraph(const doc::Document& doc, std::size_t block)
{
    // Null past the end of the body lets loops probe the block below a list without a bounds
    // check. After an edit the callers fetch the pointer again instead of keeping it.
    return block < doc.body.size() ? doc.body[block]->paragraph() : nullptr;
}

// The entry style is the mark by which an update knows the lines it wrote earlier. An unbroken run
// of such paragraphs right below a list counts as its old content and is replaced.
bool is_list_entry(const doc::Document& doc, std::size_t block)
{
    const auto* paragraph = top_paragraph(doc, block);
    return paragraph && style_of(*paragraph) == kListEntry;
}

namespace {

doc::SectionProps section_at_caret(const Session& session)
{
    // The first path element is the top-level block, which also serves a caret deeper inside that
    // block. A caret in another story, or with an empty path, falls back to the section of block
    // 0.
    const auto& focus = session.selection.focus;
    return section_holding_block(session.document, focus.story.is_body() && !focus.path.empty() ? focus.path[0] : 0);
}

}

std::optional<std::string> sort_language(const doc::Document& doc)
{
    // The Normal style, resolved on top of the sheet's default character properties, decides
    // first, then those defaults alone. With neither, the collation is given no language.
    const auto normal = doc::apply_style_chain(*doc.styles, doc::kNormalStyleId, {}, doc.styles->defaultChr);
    if (normal.chr.lang)
        return std::string(normal.chr.lang.view());
    if (doc.styles->defaultChr.lang)
        return std::string(doc.styles->defaultChr.lang.view());
    return std::nullopt;
}

namespace {

// The text between the first double quote and the next (or the end); none without a quote.
std::optional<std::string> quoted_text(std::string_view code)
{
    const auto open = code.find('"');
    if (open == std::string_view::npos)
        return std::nullopt;
    // An unclosed quote takes the rest of the code. In TA \l "Roe" the quotes stand at 6 and 10,
    // so three characters are taken from 7.
    const auto close = code.find('"', open + 1);
    return std::string(code.substr(open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1));
}

// A contents field naming a caption label, by \c or (captions shown without label and number) by
// \a, wherever among its switches, lists captions: Word writes `TOC \h \z \c "Figure"`.
bool is_figure_table_code(std::string_view trimmed)
{
    if (!trimmed.starts_with("TOC"))
        return false;
    // The plain form that table_of_figures writes is answered here without parsing the
    // instruction.
    if (trimmed.starts_with("TOC \\c"))
        return true;
    // The parse finds the switches wherever they stand and checks the whole field name, not just
    // its first letters. A contents field with neither switch is an ordinary table of contents and
    // is left alone.
    const auto parsed = doc::parse_field_instruction(trimmed);
    return parsed.name == "TOC" && (doc::has_switch(parsed, U'c') || doc::has_switch(parsed, U'a'));
}

std::optional<ListKind> list_kind_of(std::string_view code)
{
    // Only leading whitespace could hide the field name, so the code is trimmed before the prefix
    // tests, which are case-sensitive. Fields that match none, such as SEQ or TA, give no kind and
    // are passed over by the update.
    const std::string_view trimmed = base::trim_whitespace(code);
    if (trimmed.starts_with("BIBLIOGRAPHY"))
        return ListKind::Bibliography;
    if (trimmed.starts_with("INDEX"))
        return ListKind::Index;
    if (trimmed.starts_with("TOA"))
        return ListKind::Authorities;
    if (is_figure_table_code(trimmed))
        return ListKind::Figures;
    return std::nullopt;
}

// Holds its own copy of the field code, because the update edits the document between finding the
// list and reading the code.
struct ListField {
    ListKind kind;
    std::string code;
};

std::optional<ListField> list_field_of(const doc::Paragraph& paragraph)
{
    // The first list field decides, so a paragraph counts as one list at most. Live fields, kept
    // as separate start and end marks, are not seen here; settle_live_list turns them into this
    // form first.
    for (const auto& object : paragraph.objects()) {
        if (const auto* field = std::get_if<doc::InlineObject::Field>(&object.value)) {
            if (const auto kind = list_kind_of(field->instr))
                return ListField{*kind, field->instr};
        }
    }
    return std::nullopt;
}

// Word processors save a list with the result it showed: the rest of the field's paragraph and the
// paragraphs below it in their own entry styles. A list read from a file carries that result until
// its first update, which must replace it rather than add the new lines above it.
bool is_saved_entry_style(ListKind kind, std::string_view id)
{
    switch (kind) {
    case ListKind::Index:
        // Accepts IndexHeading and Index1 to Index9. The length test keeps out longer ids: Index10
        // has seven characters and fails.
        return id == "IndexHeading" || (id.size() == 6 && id.starts_with("Index") && id[5] >= '1' && id[5] <= '9');
    case ListKind::Authorities:
        return id == "TableofAuthorities" || id == "TOAHeading";
    case ListKind::Figures:
        return id == "TableofFigures";
    case ListKind::Bibliography:
        // No paragraph below a bibliography is taken for its saved result, so only the rest of the
        // field's own paragraph is dropped.
        return false;
    }
    return false;
}

}

// Finds the first field of the given kind in the block, clears its stored result, cuts the text
// behind it and removes the saved entry paragraphs below. A block that is no paragraph, or has no
// such field, is left unchanged and counts as success.
[[nodiscard]] Result<void> drop_saved_result(doc::Document& doc, std::size_t at, ListKind kind)
{
    const auto* paragraph = top_paragraph(doc, at);
    if (!paragraph)
        return {};
    // The offsets run parallel to the objects, giving each object's byte position in the text; the
    // loop stays within the shorter of the two.
    const auto offsets = object_char_offsets(*paragraph);
    std::optional<std::size_t> index;
    for (std::size_t i = 0; i < paragraph->objects().size() && i < offsets.size(); ++i) {
        const auto* field = std::get_if<doc::InlineObject::Field>(&paragraph->objects()[i].value);
        if (field && list_kind_of(field->instr) == kind) {
            index = i;
            break;
        }
    }
    if (!index)
        return {};
    // Text before the field, such as a title, is kept. With the 20-byte title Table of Authorities
    // the field stands at 20 and the cut starts at 23; if the text also ends at 23, nothing is
    // deleted. Both numbers are read before the edit, so the paragraph pointer is not needed once
    // the document changes.
    const std::uint64_t after = offsets[*index] + kObjectBytes;
    const std::uint64_t length = paragraph->text().size();
    {
        // The writable handle and its edit live in their own scope, so they are finished before
        // delete_range works on the same paragraph.
        auto writable = TRY(doc::paragraph_mut_at(doc, kBody, {static_cast<std::uint32_t>(at)}));
        auto edit = writable->edit();
        std::get<doc::InlineObject::Field>(edit.objects()[*index].value).result.clear();
    }
    const auto block = static_cast<std::uint32_t>(at);
    if (after < length)
        (void)TRY(delete_range(doc, doc::body_pos(block, after), doc::body_pos(block, length)));
    // Each removal moves the next block up, so the same index is tested again. The loop ends at
    // the first block that is not a paragraph or has a style outside the kind's saved ones.
    while (const auto* next = top_paragraph(doc, at + 1)) {
        if (!is_saved_entry_style(kind, style_of(*next)))
            break;
        const auto next_block = static_cast<std::uint32_t>(at + 1);
        if (next->section()) {
            // The paragraph closes a section (often the list's own columns): keep it, empty.
            if (!next->text().empty())
                (void)TRY(delete_range(doc, doc::body_pos(next_block, 0), doc::body_pos(next_block, next->text().size())));
            // The kept paragraph still stands at the tested index, so going round again would meet
            // it without end.
            break;
        }
        (void)TRY(doc::remove_block_at(doc, kBody, {next_block}));
    }
    return {};
}

namespace {

// A list read from a file may stand as a live field: its start mark, the result it showed over
// whole paragraphs, its end mark. Its extent is exactly the result, so the result goes and the
// field takes the place of its start mark as a list field; what followed the end mark in its
// paragraph begins the next paragraph, where it stays below the new lines. Answers whether a list
// starting in the block was settled; a locked one keeps its result.
bool starts_live_list(const doc::Paragraph& paragraph)
{
    // A look at this one paragraph's objects, made first so that the walk over all fields of the
    // story is spent only on blocks that hold the start of a live list.
    return std::any_of(paragraph.objects().begin(), paragraph.objects().end(), [](const doc::InlineObject& object) {
        const auto* start = std::get_if<doc::InlineObject::FieldStart>(&object.value);
        return start && list_kind_of(start->instr);
    });
}

[[nodiscard]] Result<bool> settle_live_list(doc::Document& doc, std::size_t block)
{
    const auto* paragraph = top_paragraph(doc, block);
    if (!paragraph || !starts_live_list(*paragraph))
        return false;
    for (const auto& span : doc::story_fields(doc, kBody)) {
        // Both marks must sit in top-level paragraphs, the start in this very block, and the field
        // must be outermost, unlocked and of a list kind. Other spans are passed over, so a block
        // without a fitting span answers false and stays as it was.
        if (span.start.path.size() != 1 || span.start.path[0] != block || span.end.path.size() != 1 ||
            span.depth != 0 || span.locked || !list_kind_of(span.instr))
            continue;
        // The span ends at the offset of the end mark; stepping over the mark's bytes takes it
        // into the deletion, or it would be left behind without its start.
        doc::Pos end = span.end;
        end.off += kObjectBytes;
        const doc::Pos at = TRY(delete_range(doc, span.start, end));
        doc::InlineObject::Field field;
        // The new field gets the old instruction and no result, since the update writes the lines
        // as paragraphs below it.
        field.instr = std::string(base::trim_whitespace(span.instr));
        const doc::Pos after = TRY(doc::insert_object_at(doc, at, doc::InlineObject(std::move(field)), {}));
        const auto* holder = top_paragraph(doc, after.path[0]);
        // Splitting only when text follows the field avoids leaving an empty paragraph below a
        // list that ended its paragraph.
        if (holder && after.off < holder->text().size())
            (void)TRY(doc::split_paragraph_at(doc, after));
        // The remaining spans describe the document as it was before these edits, so the walk must
        // end with the first list settled.
        return true;
    }
    return false;
}

// One generated entry before it becomes a paragraph. A tab in the text parts the entry from its
// page numbers and makes insert_lines add the right-hand stop; hanging asks for the first line to
// stand out to the left.
struct Line {
    std::string text;
    bool hanging = false;
};

}

void ensure_list_entry_style(doc::Document& doc)
{
    // A style already present under this id is left as it is, so changes made to it survive an
    // update.
    if (doc::style_by_exact_id(*doc.styles, kListEntry))
        return;
    doc::Style style;
    style.id = kListEntry;
    style.name = "List Entry";
    style.basedOn = doc::kNormalStyleId;
    style.para.spaceAfter = 4.0f;
    doc::upsert_style(doc.styles.make_mut(), std::move(style));
}

namespace {

struct FigureLabel {
    std::string text;
    bool without_number = false;  // \a: the caption's text after its label and number
};

// With both switches present \c wins and the caption keeps its number. A switch without an
// argument means Figure, and a code in which neither is found falls back to its first quoted text,
// then to Figure.
FigureLabel figure_label(std::string_view code)
{
    const std::string_view trimmed = base::trim_whitespace(code);
    const auto parsed = doc::parse_field_instruction(trimmed);
    if (const auto* c = doc::find_switch(parsed, U'c'))
        return {c->arg.value_or("Figure"), false};
    if (const auto* a = doc::find_switch(parsed, U'a'))
        return {a->arg.value_or("Figure"), true};
    return {quoted_text(trimmed).value_or("Figure"), false};
}

// A caption's label is its SEQ field's identifier, spaces written as underscores.
bool names_label(std::string_view identifier, std::string_view label)
{
    // The comparison is byte for byte and case-sensitive, with one exception: Sales_Chart names
    // the label Sales Chart, because an underscore may stand for a space. The reverse does not
    // hold.
    if (identifier.size() != label.size())
        return false;
    for (std::size_t i = 0; i < label.size(); ++i) {
        if (identifier[i] != label[i] && !(identifier[i] == '_' && label[i] == ' '))
            return false;
    }
    return true;
}

struct CaptionNumber {
    bool of_label = false;  // the SEQ field counts the label's captions
    std::string after;      // the visible text after it and the separator behind it
};

// The first SEQ field of the caption: whether it numbers the label, and what follows it.
std::optional<CaptionNumber> caption_number(const doc::Paragraph& paragraph, std::string_view label)
{
    const auto offsets = object_char_offsets(paragraph);
    for (std::size_t i = 0; i < paragraph.objects().size() && i < offsets.size(); ++i) {
        const auto* field = std::get_if<doc::InlineObject::Field>(&paragraph.objects()[i].value);
        if (!field)
            continue;
        const auto parsed = doc::parse_field_instruction(field->instr);
        // Other fields ahead of the numbering are skipped. The first SEQ field with an identifier
        // settles the answer, even when it counts another label.
        if (parsed.name != "SEQ" || parsed.args.empty())
            continue;
        // The cut is made in a copy, so the document's caption stays whole. Everything up to and
        // including the number goes: label, space and field.
        doc::Paragraph rest = paragraph;
        // A failed cut is reported like a caption without a number, and figure_lines then judges
        // it by its typed text.
        if (!doc::delete_in_paragraph(rest, 0, offsets[i] + kObjectBytes))
            return std::nullopt;
        const std::string text = doc::visible_text(rest);
        // For Figure 3: Sales, with the 3 held by the field, the rest is ": Sales" and the result
        // Sales. A rest made up of separators alone gives an empty text.
        const auto start = text.find_first_not_of(" :.-\t");
        return CaptionNumber{names_label(parsed.args[0], label),
                             start == std::string::npos ? std::string() : text.substr(start)};
    }
    return std::nullopt;
}

std::vector<Line> figure_lines(const Session& session, std::string_view code)
{
    const FigureLabel label = figure_label(code);
    std::vector<Line> lines;
    for_each_body_paragraph(session.document, [&](const doc::BlockPath& path, const doc::Paragraph& paragraph) {
        if (style_of(paragraph) != "Caption")
            return;
        std::string text = doc::visible_text(paragraph);
        const auto number = caption_number(paragraph, label.text);
        // Either sign is enough: a SEQ field counting the label, or visible text that begins with
        // it. The second catches captions whose number was typed by hand.
        if (!(number && number->of_label) && !text.starts_with(label.text))
            return;
        if (label.without_number) {
            if (number) {
                text = number->after;
            } else {
                // Without a SEQ field the test above has already shown that the text begins with
                // the label, so the search can start right behind it. Figure 12. Costs is searched
                // from 6, passes the space, digits and dot, and leaves Costs.
                const auto start = text.find_first_not_of(" 0123456789:.-\t", label.text.size());
                text = start == std::string::npos ? std::string() : text.substr(start);
            }
        }
        // The page is that of the caption paragraph's start.
        lines.push_back({text + "\t" + page_text_at(session, doc::Pos{kBody, path, 0}), false});
    });
    return lines;
}

// Collects the TA fields of the body by their quoted text, so that a citation marked in several
// places gets one line listing its pages, then orders the lines by the document's language.
std::vector<Line> authority_lines(const Session& session)
{
    const auto language = sort_language(session.document);
    // By number first, so that the pages read in ascending order whatever their format.
    using Pages = std::set<std::pair<std::uint32_t, doc::NumFormat>>;
    // The set drops repeated pages: marks on pages 4, 2 and 4 under the same text end up as 2, 4.
    std::map<std::string, Pages> groups;
    for_each_body_paragraph(session.document, [&](const doc::BlockPath& path, const doc::Paragraph& paragraph) {
        const auto offsets = object_char_offsets(paragraph);
        for (std::size_t i = 0; i < paragraph.objects().size() && i < offsets.size(); ++i) {
            const auto* field = std::get_if<doc::InlineObject::Field>(&paragraph.objects()[i].value);
            if (!field)
                continue;
            const std::string_view code = base::trim_whitespace(field->instr);
            if (!code.starts_with("TA"))
                continue;
            // The page is looked up at the field's own offset rather than the paragraph's start,
            // since a long paragraph can run over a page break.
            const ShownPage page = shown_page_at(session, doc::Pos{kBody, path, offsets[i]});
            groups[quoted_text(code).value_or("")].insert({page.number, page.format});
        }
    });
    std::vector<std::pair<doc::CollationKey, const std::pair<const std::string, Pages>*>> sorted;
    // The group must be bound by reference: the sorted list keeps pointers to the map's own
    // elements, which stay valid because the map is not changed afterwards.
    for (const auto& group : groups)
        sorted.emplace_back(doc::collation_key(group.first, language), &group);
    // Entries whose collation keys are equal keep the map's byte order, so the result is the same
    // at each update.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Line> lines;
    for (const auto& [key, group] : sorted) {
        std::string text = group->first + "\t";
        bool first = true;
        for (const auto& [number, format] : group->second) {
            text += (first ? "" : ", ") + page_text({number, format});
            first = false;
        }
        lines.push_back({std::move(text), false});
    }
    return lines;
}

// Formats the document's sources in the order the session's citation style asks for, falling back
// to a default style when the session's is not known.
std::vector<Line> bibliography_lines(const Session& session)
{
    const auto& style = doc::citation_style_or_default(session.citation_style);
    const auto order = doc::bibliography_order(session.document, style.order, sort_language(session.document));
    const auto& sources = *session.document.sources;
    std::vector<Line> lines;
    for (std::size_t n = 0; n < order.size(); ++n) {
        // The order holds indexes into the source list; one beyond its end is skipped instead of
        // read.
        if (order[n] >= sources.size())
            continue;
        // The number is the place in the bibliography order, counted from 1, not the count of
        // lines written. If the second entry is skipped or comes out empty, the third is still
        // formatted as 3.
        std::string text = doc::format_bibliography_entry(sources[order[n]], style.name, n + 1);
        if (!text.empty())
            lines.push_back({std::move(text), style.kind != doc::CitationKind::Numbered});
    }
    return lines;
}

[[nodiscard]] Result<void> insert_lines(Session& session, std::size_t at, const std::vector<Line>& lines)
{
    // The right tab stands half a unit inside the text width, so that it does not fall on the very
    // edge. The width is that of the section holding the caret.
    const float tab = doc::section_text_width(section_at_caret(session)) - 0.5f;
    std::vector<doc::Block> blocks;
    blocks.reserve(lines.size());
    for (std::size_t k = 0; k < lines.size(); ++k) {
        doc::Paragraph paragraph = doc::paragraph_from_text(lines[k].text, {});
        {
            auto edit = paragraph.edit();
            edit.props().style = kListEntry;
            if (lines[k].hanging) {
                // The two indents cancel on the first line, 36 - 36 = 0, so it starts at the
                // margin while the following lines start at 36.
                edit.props().indentLeft = 36.0f;
                edit.props().indentFirst = -36.0f;
            }
            // Only lines with a tab, those ending in page numbers, need the stop; the leader dots
            // fill the gap up to the right-aligned pages.
            if (lines[k].text.find('\t') != std::string::npos)
                edit.props().tabs = std::vector<doc::TabStop>{{tab, doc::TabAlign::Right, doc::TabLeader::Dot}};
        }
        blocks.emplace_back(std::move(paragraph));
    }
    return insert_body_blocks(session.document, at, std::move(blocks));
}

}

// Puts a paragraph with the title and the list's field at the insertion point, then lets the
// common update write the lines, so inserting and refreshing share one path.
[[nodiscard]] Result<void> insert_reference_list(Session& session, std::string code, std::string_view title)
{
    const doc::Pos at = TRY(insertion_point(session));
    // A longer path means a place inside another block. The update looks for lists among the
    // top-level blocks of the body, so a list elsewhere would not be filled.
    if (!at.story.is_body() || at.path.size() != 1)
        return tl::make_unexpected(CommandError::failed("lists go in the main text"));
    doc::Paragraph list = doc::paragraph_from_text(title, {});
    if (!title.empty()) {
        auto edit = list.edit();
        edit.props().style = "Heading1";
    }
    doc::InlineObject::Field field;
    field.instr = std::move(code);
    // The field goes behind the title because drop_saved_result cuts what follows the field in its
    // paragraph; a title placed after it would be lost.
    TRY(doc::insert_object_in_paragraph(list, list.text().size(), doc::InlineObject(std::move(field)), {}));
    const auto* here = top_paragraph(session.document, at.path[0]);
    // On an empty paragraph the list goes in at that place without a split, and the empty
    // paragraph remains below it. Otherwise the paragraph is split and the list stands between the
    // halves: with the caret in ab|cd the order is ab, the list, cd.
    if (here && here->text().empty()) {
        TRY(doc::insert_block_at(session.document, kBody, at.path, std::move(list)));
    } else {
        const doc::Pos second = TRY(doc::split_paragraph_at(session.document, at));
        TRY(doc::insert_block_at(session.document, kBody, second.path, std::move(list)));
    }
    // This refreshes the other lists in the body too, not just the new one.
    return update_reference_lists(session);
}

namespace {

// Serves the update commands for figures, authorities and the index alike; whichever is called,
// lists of all kinds are refreshed.
[[nodiscard]] Result<json::Value> update_lists_command(Session& session, const json::Value&)
{
    TRY(update_reference_lists(session));
    return selection_to_json(session);
}

// --- Figures and authorities ----------------------------------------------------------------------

[[nodiscard]] Result<json::Value> table_of_figures(Session& session, const json::Value& params)
{
    const std::string label(param_str(params, "label").value_or("Figure"));
    // The label Table gives TOC \c "Table", the form is_figure_table_code knows by its prefix. The
    // empty title leaves the paragraph without a heading style.
    TRY(insert_reference_list(session, "TOC \\c \"" + label + "\"", ""));
    return selection_to_json(session);
}

[[nodiscard]] Result<json::Value> table_of_authorities(Session& session, const json::Value&)
{
    TRY(insert_reference_list(session, "TOA", "Table of Authorities"));
    return selection_to_json(session);
}

[[nodiscard]] Result<json::Value> mark_citation(Session& session, const json::Value& params)
{
    const auto given = param_str(params, "entry");
    // A given entry is used as it stands, while selected text is trimmed, so a selection of blanks
    // alone is refused like an empty one.
    const std::string entry = given ? std::string(*given) : std::string(base::trim_whitespace(selected_text(session)));
    if (entry.empty())
        return tl::make_unexpected(CommandError::bad_params("select a citation or give `entry`"));
    std::string cleaned = entry;
    // A quote inside the entry would end the quoted text early when authority_lines reads it back.
    // The answer to the caller still carries the entry with its quotes.
    std::erase(cleaned, '"');
    doc::InlineObject::Field field;
    field.instr = "TA \\l \"" + cleaned + "\"";
    const auto [start, end] = selection_range(session.selection);
    // Inserting at the end of the selection keeps the cited words in place, with the mark right
    // behind them.
    TRY(doc::insert_object_at(session.document, end, doc::InlineObject(std::move(field)), {}));
    return json::Value::object({{"entry", entry}});
}

[[nodiscard]] Result<json::Value> researcher(Session& session, const json::Value&)
{
    // The command succeeds and answers that the service is not available; the reason is given in
    // the status message, not as an error.
    session.status_message = "Researcher needs an online service; Norvel Calvera keeps your documents offline.";
    return json::Value::object({{"available", false}});
}

constexpr ParamSpec kSourcesParams[] = {
    {.name = "add", .type = ParamType::Object, .description = "a source to add"},
    {.name = "remove", .type = ParamType::String, .description = "the tag of a source to remove"},
};
// A tag, or a source (added when new); one is needed.
constexpr ParamSpec kCitationParams[] = {
    {.name = "tag", .type = ParamType::String},
    {.name = "source", .type = ParamType::Object},
    {.name = "pages", .type = ParamType::String},
};
// Other names are refused with the list of styles.
constexpr ParamSpec kCitationStyleParams[] = {
    {.name = "style", .type = ParamType::String, .fallback = "\"APA\"", .description = "APA, Chicago, IEEE, MLA, …"}};
constexpr ParamSpec kBibliographyParams[] = {
    {.name = "title", .type = ParamType::String, .description = "left out: the style's heading"}};
// The fallback is written as JSON text, hence the inner quotes. table_of_figures states the same
// default itself, so the two must be changed together.
constexpr ParamSpec kFiguresParams[] = {
    {.name = "label", .type = ParamType::String, .fallback = "\"Figure\"", .description = "Figure, Table, Equation, …"}};
constexpr ParamSpec kMarkCitationParams[] = {
    {.name = "entry", .type = ParamType::String, .description = "left out: the selected text"}};
constexpr std::string_view kCrossReferenceKinds[] = {"heading", "bookmark", "figure", "table", "equation"};
constexpr std::string_view kCrossReferenceShows[] = {"text", "page", "number", "aboveBelow"};
// With neither to nor target the command lists the targets.
// With no settings, the options in effect at the caret are answered.
constexpr std::array<std::string_view, 2> kNoteKinds = {"footnote", "endnote"};
constexpr std::array<std::string_view, 2> kNoteScopes = {"document", "section"};
// The choices for pos cover footnotes and endnotes together, so the list by itself does not tie a
// position to a kind; the description says which belong to which. The same goes for numRestart and
// eachPage.
constexpr ParamSpec kNoteOptionsParams[] = {
    {.name = "kind", .type = ParamType::Enum, .fallback = "\"footnote\"", .choices = kNoteKinds},
    {.name = "pos", .type = ParamType::Enum, .choices = json::Enum<doc::NotePos>::names,
     .description = "pageBottom or beneathText for footnotes, sectEnd or docEnd for endnotes"},
    {.name = "numFmt", .type = ParamType::Enum, .choices = json::Enum<doc::NumFormat>::names},
    {.name = "numStart", .type = ParamType::Number, .min = 1, .max = 32767, .description = "rounded to a whole number"},
    {.name = "numRestart", .type = ParamType::Enum, .choices = json::Enum<doc::NoteRestart>::names,
     .description = "eachPage for footnotes only"},
    {.name = "scope", .type = ParamType::Enum, .fallback = "\"document\"", .choices = kNoteScopes,
     .description = "the whole document or the sections the selection touches"},
    {.name = "footnoteFormat", .type = ParamType::Enum, .choices = json::Enum<doc::NumFormat>::names,
     .description = "the document's footnote number format"},
    {.name = "endnoteFormat", .type = ParamType::Enum, .choices = json::Enum<doc::NumFormat>::names,
     .description = "the document's endnote number format"},
};
// An empty object is a valid call that lists the targets, so neither to nor target may be treated
// as required.
constexpr ParamSpec kCrossReferenceParams[] = {
    {.name = "to", .type = ParamType::String, .choices = kCrossReferenceKinds},
    {.name = "target", .type = ParamType::String, .description = "the heading's text, the bookmark's name or the number"},
    {.name = "show", .type = ParamType::String, .choices = kCrossReferenceShows},
};
constexpr ParamSpec kMarkEntryParams[] = {
    {.name = "entry", .type = ParamType::String, .description = "left out: the selected text"},
    {.name = "subentry", .type = ParamType::String},
    {.name = "crossReference", .type = ParamType::String},
    {.name = "bookmark", .type = ParamType::String, .description = "a page range: the bookmark's pages"},
    {.name = "bold", .type = ParamType::Boolean},
    {.name = "italic", .type = ParamType::Boolean},
    {.name = "all", .type = ParamType::Boolean, .description = "mark every occurrence"},
    {.name = "text", .type = ParamType::String, .description = "with all: the text to look for"},
};
constexpr std::string_view kIndexTypes[] = {"indented", "runIn"};
constexpr std::string_view kIndexLeaders[] = {"dot", "hyphen", "underscore", "middleDot", "none"};
constexpr ParamSpec kIndexParams[] = {
    {.name = "type", .type = ParamType::String, .choices = kIndexTypes},
    {.name = "columns", .type = ParamType::Count, .min = 1, .max = 4},
    {.name = "rightAlign", .type = ParamType::Boolean},
    {.name = "tabLeader", .type = ParamType::String, .choices = kIndexLeaders},
    {.name = "headings", .type = ParamType::Boolean},
};

constexpr std::string_view kCitationsGroup = "References › Citations & Bibliography";

// Each entry's help text and its declared parameters describe the same input in two forms and must
// be changed together. The researcher entry is the one with false where the others have true; its
// handler sets a status message and leaves the document alone.
constexpr CommandSpec kCitationCommands[] = {
    {"references.sources", "Manage Sources", kCitationsGroup, "", R"({"add"?: Source, "remove"?: tag} → list)",
     always_available, references_sources, true, {}, declare_params(kSourcesParams)},
    {"references.citation", "Insert Citation", kCitationsGroup, "",
     R"({"tag"?: string, "source"?: Source (added if new), "pages"?: string})", always_available, references_citation,
     true, {}, declare_params(kCitationParams)},
    {"references.citationStyle", "Style", kCitationsGroup, "",
     R"({"style": "APA|Chicago|GB/T 7714|GOST (name sort)|GOST (title sort)|Harvard (Anglia)|IEEE|ISO 690 (author-date)|ISO 690 (numerical)|MLA|SIST02|Turabian" (Word's style names work too)})",
     always_available, references_citation_style, true, {}, declare_params(kCitationStyleParams)},
    {"references.bibliography", "Bibliography", kCitationsGroup, "", R"({"title"?: string})", always_available,
     references_bibliography, true, {}, declare_params(kBibliographyParams)},
    {"references.tableOfFigures", "Insert Table of Figures", "References › Captions", "",
     R"({"label"?: "Figure|Table|Equation"})", always_available, table_of_figures, true, {},
     declare_params(kFiguresParams)},
    {"references.updateFigures", "Update Table", "References › Captions", "", "{}", always_available,
     update_lists_command, true, {}, kNoParams},
    {"references.markCitation", "Mark Citation", "References › Table of Authorities", "Alt+Shift+I",
     R"({"entry"?: string})", always_available, mark_citation, true, {}, declare_params(kMarkCitationParams)},
    {"references.tableOfAuthorities", "Insert Table of Authorities", "References › Table of Authorities", "", "{}",
     always_available, table_of_authorities, true, {}, kNoParams},
    {"references.updateAuthorities", "Update Table", "References › Table of Authorities", "", "{}", always_available,
     update_lists_command, true, {}, kNoParams},
    {"insert.crossReference", "Cross-reference", "Insert › Links", "",
     R"({"to": "heading|bookmark|figure|table|equation", "target": string (text / name / number), "show"?: "text|page|number|aboveBelow"} or {} to list targets)",
     always_available, references_cross_reference, true, {}, declare_params(kCrossReferenceParams)},
    {"references.noteOptions", "Footnote and Endnote", "References › Footnotes", "",
     R"({"kind"?: "footnote|endnote", "pos"?: "pageBottom|beneathText" (footnotes) | "sectEnd|docEnd" (endnotes), "numFmt"?: "decimal|lowerRoman|upperRoman|lowerLetter|upperLetter|…", "numStart"?: 1-32767, "numRestart"?: "continuous|eachSect|eachPage" (each page: footnotes only), "scope"?: "document|section", "footnoteFormat"?: …, "endnoteFormat"?: …} — no settings: the options in effect at the caret)",
     always_available, references_note_options, true, {}, declare_params(kNoteOptionsParams)},
    {"references.researcher", "Researcher", "References › Research", "", "{}", always_available, researcher, false, {}, kNoParams},
};

// The handlers for marking and inserting are particular to the index, but Update Index shares
// update_lists_command with the figures and authorities.
constexpr CommandSpec kIndexCommands[] = {
    {"references.markEntry", "Mark Entry", "References › Index", "Alt+Shift+X",
     R"({"entry"?: string, "subentry"?: string, "crossReference"?: string, "bookmark"?: string, "bold"?: bool, "italic"?: bool, "all"?: bool, "text"?: string})",
     always_available, mark_index_entry, true, {}, declare_params(kMarkEntryParams)},
    {"references.index", "Insert Index", "References › Index", "",
     R"({"type"?: "indented|runIn", "columns"?: 1-4, "rightAlign"?: bool, "tabLeader"?: "dot|hyphen|underscore|middleDot|none", "headings"?: bool})",
     always_available, insert_index, true, {}, declare_params(kIndexParams)},
    {"references.updateIndex", "Update Index", "References › Index", "", "{}", always_available, update_lists_command,
     true, {}, kNoParams},
};

}

// Goes through the top-level blocks once. For each list it settles a live field, drops the result
// saved in the file, removes the old lines and writes new ones. The first error ends the walk.
Result<void> update_reference_lists(Session& session)
{
    auto& doc = session.document;
    // The size is read again at each step because lists grow and shrink on the way. Lines just
    // written are visited too, but they are plain text without objects and are passed over.
    for (std::size_t i = 0; i < doc.body.size(); ++i) {
        const auto* paragraph = top_paragraph(doc, i);
        if (!paragraph || paragraph->objects().empty())
            continue;
        const bool settled = TRY(settle_live_list(doc, i));
        // Settling may have rewritten the block, so the paragraph is fetched again before its list
        // field is read.
        paragraph = top_paragraph(doc, i);
        const auto list = list_field_of(*paragraph);
        if (!list)
            continue;
        ensure_list_entry_style(doc);
        if (list->kind == ListKind::Index) {
            // An index is built by its own routine, and the steps below are skipped for it. The
            // leader value passed means that an update leaves the list's tab leader as it is.
            TRY(build_index(session, i, kKeepLeader));
            continue;
        }
        // A settled list's extent is known: what follows it is not its result, whatever its style.
        if (!settled)
            TRY(drop_saved_result(doc, i, list->kind));
        std::size_t old_lines = 0;
        // Counting comes before removing: for a list in block 4 with entries in 5, 6 and 7 the
        // count is 3 and removal starts at 5. The first paragraph in another style ends the run.
        while (is_list_entry(doc, i + 1 + old_lines))
            ++old_lines;
        TRY(remove_body_blocks(doc, i + 1, old_lines));
        // An index has already been dealt with, so the last branch can only mean a bibliography.
        // The lines are gathered after the old ones are removed and before the new ones go in.
        const auto lines = list->kind == ListKind::Figures       ? figure_lines(session, list->code)
                           : list->kind == ListKind::Authorities ? authority_lines(session)
                                                                 : bibliography_lines(session);
        TRY(insert_lines(session, i + 1, lines));
    }
    return {};
}

// The span points at a constant table with static lifetime, so callers may keep it.
std::span<const CommandSpec> citation_commands() { return kCitationCommands; }
std::span<const CommandSpec> index_commands() { return kIndexCommands; }

}
