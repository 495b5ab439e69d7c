// Reference lists (tables of figures and authorities, the index and the bibliography), the index
// entry commands and the citation commands.

#include "engine/cmd/references.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/citation.h"
#include "doc/text/collation.h"
#include "doc/construct.h"
#include "doc/edit/edit.h"
#include "doc/edit/story_walks.h"
#include "doc/props/resolve.h"
#include "doc/story.h"
#include "doc/styles/style_sheet.h"
#include "engine/availability.h"
#include "engine/cmd/fields.h"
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

// Rebuilds the generated lists of the main text from the fields that stand for them. A list is one
// field in a top-level paragraph, followed by lines in the ListEntry style that an update throws
// away and makes again. update_reference_lists finds those fields, clears out a result that came
// with a file, and hands over to the line builder for the kind of list, or to build_index. The
// marking commands insert the XE and TA fields that the builders collect. Citation texts and
// bibliography entries take their numbers from the same source order, so a changed source or style
// refreshes both.
constexpr std::uint64_t kObjectBytes = 3;
const doc::StoryRef kBody = doc::StoryRef::body();
// Marks a paragraph as a generated line. An update deletes the unbroken run of paragraphs in this
// style below the list's field, so text typed there in this style goes with it.
constexpr std::string_view kListEntry = "ListEntry";
// Stands for "no leader asked for". It lies outside the codes 0 to 4 that leader_param gives, and
// build_index must test for it before it caps the code at 4.
constexpr std::uint8_t kKeepLeader = 255;

// An unstyled paragraph gives an empty view, so callers can compare the result with a style id
// without a separate test.
std::string_view style_of(const doc::Paragraph& paragraph)
{
    const auto& style = paragraph.props().style;
    return style ? style.view() : std::string_view();
}

// Null both past the end of the body and for a block that is not a paragraph. Callers count on
// this when they probe the block after a list without checking the size first.
const doc::Paragraph* top_paragraph(const doc::Document& doc, std::size_t block)
{
    return block < doc.body.size() ? doc.body[block]->paragraph() : nullptr;
}

bool is_list_entry(const doc::Document& doc, std::size_t block)
{
    const auto* paragraph = top_paragraph(doc, block);
    return paragraph && style_of(*paragraph) == kListEntry;
}

// A caret outside the body, or one without a path, counts as standing in block 0, so there is a
// section to measure even while a note or header is being edited.
doc::SectionProps section_at_caret(const Session& session)
{
    const auto& focus = session.selection.focus;
    return section_holding_block(session.document, focus.story.is_body() && !focus.path.empty() ? focus.path[0] : 0);
}

// The language whose rules order the entries: first what the Normal style's chain resolves to,
// then the document's default character properties. Without either, the collation gets no
// language.
std::optional<std::string> sort_language(const doc::Document& doc)
{
    const auto normal = doc::apply_style_chain(*doc.styles, doc::kNormalStyleId, {}, doc.styles->defaultChr);
    if (normal.chr.lang)
        return std::string(normal.chr.lang.view());
    if (doc.styles->defaultChr.lang)
        return std::string(doc.styles->defaultChr.lang.view());
    return std::nullopt;
}

// The text between the first double quote and the next (or the end); none without a quote.
std::optional<std::string> quoted_text(std::string_view code)
{
    const auto open = code.find('"');
    if (open == std::string_view::npos)
        return std::nullopt;
    const auto close = code.find('"', open + 1);
    // The length leaves out both quotes: with quotes at 6 and 10 it is 10 - 6 - 1 = 3 characters.
    // Without a closing quote the rest of the text is taken.
    return std::string(code.substr(open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1));
}

enum class ListKind : std::uint8_t { Bibliography, Index, Authorities, Figures };

// A contents field naming a caption label, by \c or (captions shown without label and number) by
// \a, wherever among its switches, lists captions: Word writes `TOC \h \z \c "Figure"`.
bool is_figure_table_code(std::string_view trimmed)
{
    if (!trimmed.starts_with("TOC"))
        return false;
    // The plain form that table_of_figures writes is settled here without parsing; other orders of
    // switches need the parser below.
    if (trimmed.starts_with("TOC \\c"))
        return true;
    const auto parsed = doc::parse_field_instruction(trimmed);
    return parsed.name == "TOC" && (doc::has_switch(parsed, U'c') || doc::has_switch(parsed, U'a'));
}

// Tells a list field from other fields by how its trimmed instruction starts, case sensitive. An
// ordinary table of contents gives none, since it has neither \c nor \a, and so the updates here
// leave it alone.
std::optional<ListKind> list_kind_of(std::string_view code)
{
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

// Holds a copy of the instruction, because the update edits the field's paragraph before the line
// builder reads the code.
struct ListField {
    ListKind kind;
    std::string code;
};

// The first list field of the paragraph decides; a second one in the same paragraph is not looked
// at. Start marks of live fields are not seen here, which is why settle_live_list has to run
// before.
std::optional<ListField> list_field_of(const doc::Paragraph& paragraph)
{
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
        // Accepts Index1 to Index9 and nothing longer, so a style such as Index10 or IndexNote
        // does not count as a saved entry.
        return id == "IndexHeading" || (id.size() == 6 && id.starts_with("Index") && id[5] >= '1' && id[5] <= '9');
    case ListKind::Authorities:
        return id == "TableofAuthorities" || id == "TOAHeading";
    case ListKind::Figures:
        return id == "TableofFigures";
    case ListKind::Bibliography:
        // A bibliography has no entry style to go by, so the paragraphs below its field are kept;
        // only the rest of the field's own paragraph is dropped.
        return false;
    }
    return false;
}

// Clears what a file saved as the result of the list in block `at`: the field's stored result, the
// text after the field in its paragraph, and the following paragraphs in an entry style of that
// kind. It does nothing when the block holds no list field of the kind.
[[nodiscard]] Result<void> drop_saved_result(doc::Document& doc, std::size_t at, ListKind kind)
{
    const auto* paragraph = top_paragraph(doc, at);
    if (!paragraph)
        return {};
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
    // An inline object takes kObjectBytes in the paragraph's text, so the saved result starts that
    // far behind the field's offset. Text before the field, such as the list's title, stays.
    const std::uint64_t after = offsets[*index] + kObjectBytes;
    const std::uint64_t length = paragraph->text().size();
    {
        // Both offsets were taken before this edit. They still hold after it, because the field's
        // result is kept beside the text and clearing it moves nothing.
        auto writable = TRY(doc::paragraph_mut_at(doc, kBody, {static_cast<std::uint32_t>(at)}));
        auto edit = writable->edit();
        std::get<doc::InlineObject::Field>(edit.objects()[*index].value).result.clear();
    }
    const auto block = static_cast<std::uint32_t>(at);
    if (after < length)
        (void)TRY(delete_range(doc, doc::body_pos(block, after), doc::body_pos(block, length)));
    // Looks at the same position each round: removing a block brings the next one up to at + 1.
    // The first paragraph in another style, a block that is no paragraph, or the end of the body
    // stops it.
    while (const auto* next = top_paragraph(doc, at + 1)) {
        if (!is_saved_entry_style(kind, style_of(*next)))
            break;
        const auto next_block = static_cast<std::uint32_t>(at + 1);
        if (next->section()) {
            // The paragraph closes a section (often the list's own columns): keep it, empty.
            if (!next->text().empty())
                (void)TRY(delete_range(doc, doc::body_pos(next_block, 0), doc::body_pos(next_block, next->text().size())));
            break;
        }
        (void)TRY(doc::remove_block_at(doc, kBody, {next_block}));
    }
    return {};
}

// A list read from a file may stand as a live field: its start mark, the result it showed over
// whole paragraphs, its end mark. Its extent is exactly the result, so the result goes and the
// field takes the place of its start mark as a list field; what followed the end mark in its
// paragraph begins the next paragraph, where it stays below the new lines. Answers whether a list
// starting in the block was settled; a locked one keeps its result.
bool starts_live_list(const doc::Paragraph& paragraph)
{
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
    // The tests pick a field that starts in this very block, ends in a top-level paragraph too,
    // lies inside no other field and is not locked. A field reaching into or out of nested content
    // is passed over, since its extent is not a run of whole body blocks.
    for (const auto& span : doc::story_fields(doc, kBody)) {
        if (span.start.path.size() != 1 || span.start.path[0] != block || span.end.path.size() != 1 ||
            span.depth != 0 || span.locked || !list_kind_of(span.instr))
            continue;
        doc::Pos end = span.end;
        // The span's end is the offset of the end mark itself; adding the mark's width makes the
        // deletion take the mark along with the result.
        end.off += kObjectBytes;
        const doc::Pos at = TRY(delete_range(doc, span.start, end));
        doc::InlineObject::Field field;
        // The instruction is carried over without its outer spaces, so the new field still answers
        // to list_kind_of and list_field_of.
        field.instr = std::string(base::trim_whitespace(span.instr));
        const doc::Pos after = TRY(doc::insert_object_at(doc, at, doc::InlineObject(std::move(field)), {}));
        const auto* holder = top_paragraph(doc, after.path[0]);
        // Splits only when something is left behind the field. Without the split, that text would
        // share the field's paragraph and end up above the new lines.
        if (holder && after.off < holder->text().size())
            (void)TRY(doc::split_paragraph_at(doc, after));
        // Returns at once, because the edits have made the remaining spans out of date.
        return true;
    }
    return false;
}

// One finished line of a list other than the index. A tab in the text parts the entry from its
// pages and makes insert_lines set a tab stop; `hanging` asks for a hanging indent.
struct Line {
    std::string text;
    bool hanging = false;
};

// Adds the style only when the document lacks it, so one that was changed by hand keeps its look
// through later updates.
void ensure_list_entry_style(doc::Document& doc)
{
    if (doc::style_by_exact_id(*doc.styles, kListEntry))
        return;
    doc::Style style;
    style.id = kListEntry;
    style.name = "List Entry";
    style.basedOn = doc::kNormalStyleId;
    style.para.spaceAfter = 4.0f;
    doc::upsert_style(doc.styles.make_mut(), std::move(style));
}

template <typename Fn>
void for_each_body_paragraph(const doc::Document& doc, Fn&& fn)
{
    for (const auto& path : doc::story_paragraph_paths(doc, kBody)) {
        if (const auto* paragraph = doc::paragraph_at(doc, kBody, path))
            fn(path, *paragraph);
    }
}

struct FigureLabel {
    std::string text;
    bool without_number = false;  // \a: the caption's text after its label and number
};

FigureLabel figure_label(std::string_view code)
{
    const std::string_view trimmed = base::trim_whitespace(code);
    const auto parsed = doc::parse_field_instruction(trimmed);
    // \c wins when both switches are given. A switch without an argument falls back to "Figure",
    // and so does a code with neither switch nor quoted text.
    if (const auto* c = doc::find_switch(parsed, U'c'))
        return {c->arg.value_or("Figure"), false};
    if (const auto* a = doc::find_switch(parsed, U'a'))
        return {a->arg.value_or("Figure"), true};
    return {quoted_text(trimmed).value_or("Figure"), false};
}

// A caption's label is its SEQ field's identifier, spaces written as underscores.
bool names_label(std::string_view identifier, std::string_view label)
{
    // An underscore stands for exactly one space, so the lengths must agree: Source_Code names
    // "Source Code". Case counts.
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
        // SEQ fields without an identifier are passed over; the first one that has an identifier
        // decides, even when it counts another label.
        if (parsed.name != "SEQ" || parsed.args.empty())
            continue;
        // Works on a copy: everything up to and including the number is cut from it to read what
        // remains, while the caption in the document stays as it is.
        doc::Paragraph rest = paragraph;
        if (!doc::delete_in_paragraph(rest, 0, offsets[i] + kObjectBytes))
            return std::nullopt;
        const std::string text = doc::visible_text(rest);
        // Skips the separator behind the number: "Figure 2: Sales" leaves ": Sales" after the cut
        // and "Sales" here. A caption that ends at its number gives an empty text.
        const auto start = text.find_first_not_of(" :.-\t");
        return CaptionNumber{names_label(parsed.args[0], label),
                             start == std::string::npos ? std::string() : text.substr(start)};
    }
    return std::nullopt;
}

// Makes a line for each caption of the label in story order, as its text, a tab and its page.
std::vector<Line> figure_lines(const Session& session, std::string_view code)
{
    const FigureLabel label = figure_label(code);
    std::vector<Line> lines;
    for_each_body_paragraph(session.document, [&](const doc::BlockPath& path, const doc::Paragraph& paragraph) {
        if (style_of(paragraph) != "Caption")
            return;
        std::string text = doc::visible_text(paragraph);
        const auto number = caption_number(paragraph, label.text);
        // A caption belongs to the list when its SEQ field counts the label or its text begins
        // with the label. The second test takes in captions whose number was typed by hand.
        if (!(number && number->of_label) && !text.starts_with(label.text))
            return;
        if (label.without_number) {
            if (number) {
                text = number->after;
            } else {
                // Without a SEQ field the number is plain text, so digits and separators after the
                // label are skipped: for "Figure 12. Map" the search starts at 6 and leaves "Map".
                const auto start = text.find_first_not_of(" 0123456789:.-\t", label.text.size());
                text = start == std::string::npos ? std::string() : text.substr(start);
            }
        }
        lines.push_back({text + "\t" + page_text_at(session, doc::Pos{kBody, path, 0}), false});
    });
    return lines;
}

// Gathers the TA fields by their quoted text and makes one line per text with its pages. Marks on
// the same page with the same number format count once: marks on pages 3, 3 and 5 give "3, 5".
std::vector<Line> authority_lines(const Session& session)
{
    const auto language = sort_language(session.document);
    // By number first, so that the pages read in ascending order whatever their format.
    using Pages = std::set<std::pair<std::uint32_t, doc::NumFormat>>;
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
            const ShownPage page = shown_page_at(session, doc::Pos{kBody, path, offsets[i]});
            // A TA field without a quoted text is not dropped; its page goes under an empty entry.
            groups[quoted_text(code).value_or("")].insert({page.number, page.format});
        }
    });
    // The pointers lead into `groups`, which must not change from here on. The map itself is
    // ordered by bytes, so a second ordering by the language's collation is needed for the reader.
    std::vector<std::pair<doc::CollationKey, const std::pair<const std::string, Pages>*>> sorted;
    for (const auto& group : groups)
        sorted.emplace_back(doc::collation_key(group.first, language), &group);
    // Entries with equal collation keys keep the map's byte order, so repeated updates give the
    // same list.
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

// Formats the sources in the order the citation style asks for. An order entry beyond the source
// list is skipped, and so is a source that formats to nothing.
std::vector<Line> bibliography_lines(const Session& session)
{
    const auto& style = doc::citation_style_or_default(session.citation_style);
    const auto order = doc::bibliography_order(session.document, style.order, sort_language(session.document));
    const auto& sources = *session.document.sources;
    std::vector<Line> lines;
    for (std::size_t n = 0; n < order.size(); ++n) {
        if (order[n] >= sources.size())
            continue;
        // The number is the place in the order plus one, counted over skipped entries too.
        // citation_number counts the same way, so entry 3 here is the source cited as 3.
        std::string text = doc::format_bibliography_entry(sources[order[n]], style.name, n + 1);
        // Styles that do not number their entries get a hanging indent, which lets the start of
        // each entry stand out.
        if (!text.empty())
            lines.push_back({std::move(text), style.kind != doc::CitationKind::Numbered});
    }
    return lines;
}

[[nodiscard]] Result<void> insert_lines(Session& session, std::size_t at, const std::vector<Line>& lines)
{
    // The right tab stands 0.5 inside the text width, so that it does not fall on or past the edge
    // of the text. The width is that of the caret's section.
    const float tab = doc::section_text_width(section_at_caret(session)) - 0.5f;
    std::vector<doc::Block> blocks;
    blocks.reserve(lines.size());
    for (std::size_t k = 0; k < lines.size(); ++k) {
        doc::Paragraph paragraph = doc::paragraph_from_text(lines[k].text, {});
        {
            auto edit = paragraph.edit();
            edit.props().style = kListEntry;
            if (lines[k].hanging) {
                edit.props().indentLeft = 36.0f;
                edit.props().indentFirst = -36.0f;
            }
            // Bibliography lines normally hold no tab and so get no stop; figures and authorities
            // are made with one, which puts their pages at the right edge behind dots.
            if (lines[k].text.find('\t') != std::string::npos)
                edit.props().tabs = std::vector<doc::TabStop>{{tab, doc::TabAlign::Right, doc::TabLeader::Dot}};
        }
        blocks.emplace_back(std::move(paragraph));
    }
    return insert_body_blocks(session.document, at, std::move(blocks));
}

// --- Index ----------------------------------------------------------------------------------------

struct PageRef {
    std::string text;
    bool bold = false;
    bool italic = false;
};

// One entry of the index at one level. `levels` is the full way down to it, so "Fruit:Apple" is
// {Fruit, Apple}, and its size gives the depth. A parent that was never marked itself has no pages
// and no cross-references.
struct IndexNode {
    std::vector<std::string> levels;
    std::vector<PageRef> pages;
    std::vector<std::string> cross_refs;
};

// A stretch of an index line with its own look. An empty bold or italic leaves the matter to the
// paragraph's style, while false switches it off.
struct Piece {
    std::string text;
    std::optional<bool> bold;
    std::optional<bool> italic;
};

struct IndexLine {
    std::size_t level = 0;
    std::vector<Piece> pieces;
};

// Appends pages, then cross-references. An entry with pages reads "Cars, 3, 7; See Vehicles"; one
// without pages reads "Cars. See Vehicles", since only the first reference of a pageless entry
// follows a full stop.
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
        line.pieces.push_back({node.pages.empty() && k == 0 ? ". " : "; ", {}, {}});
        line.pieces.push_back({node.cross_refs[k], {}, true});
    }
}

// Splits "Fruit:Apple" into trimmed levels. At least one level comes back, an empty one for an
// empty text, and build_index relies on that when it uses the first level. After nine levels the
// rest of the text is dropped.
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

// The first run of the field's paragraph sets the language, so the index can be sorted by other
// rules than the rest of the document. Later runs are not asked; without a language there,
// sort_language decides.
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

// Finds the end mark that belongs to a bookmark by its name, first in the bookmark's own paragraph
// and then in the ones after it. None means that the caller treats the bookmark as one place.
std::optional<doc::Pos> bookmark_end_pos(const doc::Document& doc, const doc::BookmarkEntry& start)
{
    const auto* paragraph = doc::paragraph_at(doc, start.pos.story, start.pos.path);
    if (!paragraph)
        return std::nullopt;
    const auto offsets = object_char_offsets(*paragraph);
    for (std::size_t i = 0; i < paragraph->objects().size() && i < offsets.size(); ++i) {
        const auto* end = std::get_if<doc::InlineObject::BookmarkEnd>(&paragraph->objects()[i].value);
        // In the starting paragraph an end mark before the start does not count; in later
        // paragraphs the offset no longer matters.
        if (end && end->name == start.name && offsets[i] >= start.pos.off)
            return doc::Pos{start.pos.story, start.pos.path, offsets[i]};
    }
    // Later paragraphs of the story.
    auto path = doc::next_paragraph_path(doc, start.pos.story, start.pos.path);
    // The guard bounds the walk to 100000 paragraphs, after which the end counts as not found.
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

// Gives the index its columns by making it a section of its own, or takes that section away again.
// `a` is the block of the field, `n` the number of lines below it, `c` the columns wanted, and
// `remembered` the section that the old lines closed. A section's properties sit on its last
// paragraph, so a break before the index goes on block a and the index's own on block a + n.
[[nodiscard]] Result<void> set_index_columns(doc::Document& doc, std::size_t a, std::size_t n, std::uint32_t c,
                                             const std::optional<doc::SectionProps>& remembered)
{
    if (c > 1 && n > 0) {
        // The first block after the index. With the field in block 4 and 10 lines, the last line
        // is block 14 and h is 15.
        const std::size_t h = a + n + 1;
        // The index's section ends in its last line, so the body needs a paragraph after it to
        // hold the section that follows.
        if (h >= doc.body.size())
            TRY(doc::insert_block_at(doc, kBody, {static_cast<std::uint32_t>(doc.body.size())}, doc::new_paragraph()));
        // Read before any break is set: the new breaks would change which section block h is found
        // in.
        const doc::SectionProps following = section_holding_block(doc, h);
        bool added_break = false;
        {
            auto field = TRY(doc::paragraph_mut_at(doc, kBody, {static_cast<std::uint32_t>(a)}));
            // A field paragraph that already closes a section is left alone; this is how a
            // repeated update finds it. Otherwise it closes the text above the index with the
            // properties that text had so far.
            if (!field->section()) {
                auto edit = field->edit();
                edit.section() = base::Box<doc::SectionProps>(following);
                added_break = true;
            }
        }
        // Starts from the section of the old lines, so margins or spacing set there survive the
        // update. Column widths go, as they belong to the earlier count, and the section must
        // neither start a new page nor restart the page numbers.
        doc::SectionProps own = remembered.value_or(following);
        own.columns.count = c;
        own.columns.widths.clear();
        own.start = doc::SectionStart::Continuous;
        own.pageNumStart.reset();
        {
            auto last = TRY(doc::paragraph_mut_at(doc, kBody, {static_cast<std::uint32_t>(a + n)}));
            auto edit = last->edit();
            edit.section() = base::Box<doc::SectionProps>(own);
        }
        // Only a fresh break cuts one section in two. The rest after the index must then run on
        // without a new page or restarted numbers, since its old start now belongs to the part
        // above the field.
        if (added_break) {
            const auto sections = doc::section_list(doc);
            for (const auto& entry : sections) {
                if (entry.block < h)
                    continue;
                // The last section of the document has no closing paragraph; its properties are
                // held in lastSection.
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
                // Only the first section that ends at or after h is changed; those behind it were
                // not split.
                break;
            }
        }
        return {};
    }
    const auto* field = top_paragraph(doc, a);
    // Reached with one column or no lines. There is a break to undo only if the old lines closed a
    // section and the field's paragraph still closes the one above.
    if (!remembered || !field || !field->section())
        return {};
    // A copy, because the next step empties the section it is read from.
    const doc::SectionProps removed = *field->section();
    {
        auto writable = TRY(doc::paragraph_mut_at(doc, kBody, {static_cast<std::uint32_t>(a)}));
        auto edit = writable->edit();
        edit.section() = base::Box<doc::SectionProps>();
    }
    // With the break gone, the text above the index joins the section that ends next. That section
    // takes over the start kind and page numbering of the removed one, or the joined text would
    // begin as the part after the index did.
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

// Replaces the lines below the INDEX field in block `at` with new ones made from the XE fields of
// the body. The tab leader and the section of the old lines are read before they are removed. The
// ListEntry style must exist already, as it is only named here. A block without an INDEX field is
// left as it is.
[[nodiscard]] Result<void> build_index(Session& session, std::size_t at, std::uint8_t leader_code)
{
    auto& doc = session.document;
    const auto* field_paragraph = top_paragraph(doc, at);
    if (!field_paragraph)
        return {};
    // A copy of the instruction, as the edits below may replace the paragraph it came from.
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
    for (; is_list_entry(doc, at + 1 + old_lines); ++old_lines) {
        const auto* paragraph = top_paragraph(doc, at + 1 + old_lines);
        // The first line with tab stops gives the leader; for the section, the last line that
        // closes one counts.
        if (!remembered_leader && paragraph->props().tabs && !paragraph->props().tabs->empty())
            remembered_leader = paragraph->props().tabs->back().leader;
        if (paragraph->section())
            remembered_section = *paragraph->section();
    }
    TRY(remove_body_blocks(doc, at + 1, old_lines));
    // A code above 4 is capped at 4. When the old leader is to be kept and no old line had a tab,
    // dots are used.
    const doc::TabLeader leader = leader_code != kKeepLeader ? static_cast<doc::TabLeader>(std::min<std::uint8_t>(leader_code, 4))
                                                             : remembered_leader.value_or(doc::TabLeader::Dot);
    const auto parsed = doc::parse_field_instruction(*instr);
    std::uint32_t columns = 1;
    if (const auto* c = doc::find_switch(parsed, U'c'); c && c->arg) {
        std::string_view digits = *c->arg;
        // A leading plus sign is allowed, so "+3" gives 3 columns.
        if (!digits.empty() && digits.front() == '+')
            digits.remove_prefix(1);
        // Nine digits at most keep the number within 32 bits, since 999999999 still fits. The
        // result is held between 1 and 4: "12" gives 4 and "0" gives 1. Anything else leaves one
        // column.
        if (!digits.empty() && digits.size() <= 9 &&
            std::all_of(digits.begin(), digits.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
            columns = std::clamp<std::uint32_t>(static_cast<std::uint32_t>(std::stoul(std::string(digits))), 1, 4);
    }
    const auto* e = doc::find_switch(parsed, U'e');
    const std::string separator = e && e->arg ? *e->arg : std::string(", ");
    const bool run_in = doc::has_switch(parsed, U'r');
    const auto* h = doc::find_switch(parsed, U'h');
    const auto language = index_language(session, at);

    // Keyed by the collation keys of all levels, so the map's own order is the order of the index:
    // a main entry comes right before its subentries. Spellings with equal keys share a node and
    // show the spelling met first.
    std::map<std::vector<doc::CollationKey>, IndexNode> nodes;
    const auto bookmarks = doc::bookmark_list(doc);
    // Worked out once for the whole pass and handed to each page lookup.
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
                // Makes a node for each level on the way down, so "Fruit:Apple" alone also yields
                // a "Fruit" line to stand above it. After the loop `node` is the deepest level,
                // which takes the page or the reference.
                auto [it, inserted] = nodes.try_emplace(key);
                if (inserted)
                    it->second.levels.assign(levels.begin(), levels.begin() + static_cast<std::ptrdiff_t>(key.size()));
                node = &it->second;
            }
            // An entry with \t points to another entry instead of a page, so no page is noted. The
            // same reference marked twice shows once.
            if (const auto* t = doc::find_switch(entry, U't')) {
                const std::string text = t->arg.value_or("");
                if (std::find(node->cross_refs.begin(), node->cross_refs.end(), text) == node->cross_refs.end())
                    node->cross_refs.push_back(text);
                continue;
            }
            std::string page = page_text(shown_page_at(session, doc::Pos{kBody, path, offsets[i]}, sections));
            // With \r the pages of the bookmark replace the page of the mark. A name that no
            // bookmark bears keeps the mark's own page.
            if (const auto* r = doc::find_switch(entry, U'r'); r && r->arg) {
                const auto found = std::find_if(bookmarks.begin(), bookmarks.end(),
                                                [&](const doc::BookmarkEntry& b) { return b.name == *r->arg; });
                if (found != bookmarks.end()) {
                    const ShownPage first = shown_page_at(session, found->pos, sections);
                    const auto end = bookmark_end_pos(doc, *found);
                    const ShownPage last = end ? shown_page_at(session, *end, sections) : first;
                    // A range is written only when the end lies on a higher page number: from 4 to
                    // 7 gives "4–7", while a bookmark within page 4 gives "4".
                    page = last.number > first.number ? page_text(first) + "\u2013" + page_text(last) : page_text(first);
                }
            }
            const bool bold = doc::has_switch(entry, U'b');
            const bool italic = doc::has_switch(entry, U'i');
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
    // \h with a text prints the letter itself above each group; \h without one, or with an empty
    // one, only puts an empty line between groups.
    const bool letters = h && h->arg && !h->arg->empty();
    const std::vector<doc::CollationKey>* run_key = nullptr;
    std::size_t run_subentries = 0;
    for (const auto& [key, node] : nodes) {
        if (h) {
            const auto letter = doc::index_letter(node.levels.front(), language);
            const bool differs = have_current && letter != current;
            // Entries starting with A, A and B get "A" above the first and "B" above the third. In
            // the empty-line form only the change to B adds a line, so the index does not begin
            // with a gap.
            if (differs || (!have_current && letter && letters)) {
                lines.push_back({0, {{letters && letter ? *letter : std::string(), {}, {}}}});
            }
            if (differs || !have_current) {
                current = letter;
                // Stays false while the entries so far have no letter, so these add no heading and
                // the first real letter still counts as the first group.
                have_current = have_current || letter.has_value() || differs;
            }
        }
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
            // Points to a key of `nodes`, which does not change during this loop. It tells the
            // subentries that follow which main entry the last line belongs to.
            run_key = &key;
            run_subentries = 0;
            continue;
        }
        // In the run-in form subentries join the line of their main entry: "Fruit, 3: Apple, 4;
        // Pear, 5". Comparing the first key ensures that a subentry is not hung on another main
        // entry.
        if (run_key && !lines.empty() && key.front() == run_key->front()) {
            IndexLine& line = lines.back();
            line.pieces.push_back({run_subentries == 0 ? ": " : "; ", {}, {}});
            // Deeper levels are joined with commas, without the main entry: {Fruit, Apple, Red}
            // becomes "Apple, Red".
            std::string joined;
            for (std::size_t k = 1; k < node.levels.size(); ++k)
                joined += (k > 1 ? ", " : "") + node.levels[k];
            line.pieces.push_back({joined, {}, {}});
            // Subentries take a comma before their pages whatever \e says, since a tab in the
            // middle of a run-in line would break it apart.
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

    // The old lines are gone by now, so at + 1 is the block the new lines will stand before, and
    // its section gives the text width to divide.
    const doc::SectionProps section = section_holding_block(doc, at + 1);
    const float spacing = remembered_section ? remembered_section->columns.space : section.columns.space;
    const float width = doc::section_text_width(section);
    // With a width of 468, a spacing of 36 and 2 columns this is (468 - 36) / 2 - 0.5 = 215.5. The
    // lower bound of 18 keeps the tab usable when the columns leave hardly any room.
    const float column = std::max((width - spacing * static_cast<float>(columns - 1)) / static_cast<float>(columns) - 0.5f, 18.0f);
    std::vector<doc::Block> blocks;
    blocks.reserve(lines.size());
    for (std::size_t k = 0; k < lines.size(); ++k) {
        doc::Paragraph paragraph = doc::new_paragraph();
        {
            auto edit = paragraph.edit();
            edit.props().style = kListEntry;
            // The left indent grows by 18 with each level while the first line hangs back by 18:
            // level 0 starts at 0 and level 1 at 18, and wrapped lines stand 18 further in.
            edit.props().indentLeft = static_cast<float>(lines[k].level + 1) * 18.0f;
            edit.props().indentFirst = -18.0f;
        }
        for (const auto& piece : lines[k].pieces) {
            doc::CharProps props;
            props.bold = piece.bold;
            props.italic = piece.italic;
            (void)TRY(doc::insert_text_in_paragraph(paragraph, paragraph.text().size(), piece.text, props));
        }
        // A tab is there when \e gave one as the separator, as the right-aligned form does; only
        // then does the leader matter.
        if (paragraph.text().find('\t') != std::string::npos) {
            auto edit = paragraph.edit();
            edit.props().tabs = std::vector<doc::TabStop>{{column, doc::TabAlign::Right, leader}};
        }
        blocks.emplace_back(std::move(paragraph));
    }
    TRY(insert_body_blocks(doc, at + 1, std::move(blocks)));
    // Comes after the lines are in, because the section break is put on the last of them.
    TRY(set_index_columns(doc, at, lines.size(), columns, remembered_section));
    return {};
}

// Gives the block and instruction of the first INDEX field in a top-level paragraph. Copies are
// returned, so the caller may edit the document afterwards.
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

// Makes a text fit to stand between quotes in a field instruction: control characters and double
// quotes are dropped, as a quote would end the argument early. At most 200 characters are kept,
// counted as code points and not bytes, and the ends are trimmed last.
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

// None when no leader was given, so insert_index can keep the present one. An unknown name counts
// as dots. The codes must match the values of doc::TabLeader, as build_index casts them.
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

// Writes the options as switches that build_index reads back, so a later update needs nothing but
// the field.
std::string index_field_instruction(const json::Value& params)
{
    std::string out = "INDEX";
    const json::Value* headings = param_member(params, "headings");
    // Letter headings are on unless `headings` is plainly false; a value of another type counts as
    // absent.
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
    if (columns != 1)
        out += " \\c \"" + std::to_string(columns) + "\"";
    if (param_bool(params, "rightAlign") == std::optional<bool>(true))
        out += " \\e \"\t\"";
    if (param_str(params, "type") == std::optional<std::string_view>("runIn"))
        out += " \\r";
    return out;
}

// Looks at the character that ends at `offset` or, with `before` false, at the one that starts
// there. The ends of the text and bytes that do not decode count as no letter, so a word may touch
// them.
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

// Builds an XE instruction and inserts it once behind the selection or, with `all`, behind a
// whole-word match in each fitting paragraph. The index itself is not rebuilt here; that is left
// to the next update.
[[nodiscard]] Result<json::Value> mark_index_entry(Session& session, const json::Value& params)
{
    const auto given_entry = param_str(params, "entry");
    const std::string entry = clean_index_text(given_entry ? std::string(*given_entry) : selected_text(session));
    if (entry.empty())
        return tl::make_unexpected(CommandError::bad_params("select a word or give `entry`"));
    std::string instr = "XE \"" + entry;
    if (const auto sub = param_str(params, "subentry")) {
        if (const std::string cleaned = clean_index_text(*sub); !cleaned.empty())
            instr += ":" + cleaned;
    }
    instr += "\"";
    const std::string cross = clean_index_text(param_str(params, "crossReference").value_or(""));
    // A cross-reference leaves no room for a page range, so `bookmark` is not even checked when
    // both are given.
    if (!cross.empty()) {
        instr += " \\t \"" + cross + "\"";
    } else if (const auto bookmark = param_str(params, "bookmark")) {
        const std::string name(base::trim_whitespace(*bookmark));
        if (!name.empty()) {
            const auto bookmarks = doc::bookmark_list(session.document);
            // Checked now, because build_index would quietly show the mark's own page for an
            // unknown name.
            if (std::none_of(bookmarks.begin(), bookmarks.end(), [&](const auto& b) { return b.name == name; }))
                return tl::make_unexpected(CommandError::bad_params("no bookmark `" + std::string(*bookmark) + "`"));
            instr += " \\r " + name;
        }
    }
    if (param_bool(params, "bold") == std::optional<bool>(true))
        instr += " \\b";
    if (param_bool(params, "italic") == std::optional<bool>(true))
        instr += " \\i";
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
    std::string wanted;
    // The text to look for is `text`, else the selection, else the entry. A `text` that is given
    // but empty is refused and does not fall back to the others.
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
        // Tables of contents and generated lists repeat words of the text; marking them there
        // would index the lists themselves.
        if (style.starts_with("TOC") || style == kListEntry)
            continue;
        // A paragraph that already has this very mark is skipped, so running the command again
        // adds no second one.
        if (std::any_of(paragraph->objects().begin(), paragraph->objects().end(), [&](const doc::InlineObject& o) {
                const auto* field = std::get_if<doc::InlineObject::Field>(&o.value);
                return field && field->instr == instr;
            }))
            continue;
        const std::string& text = paragraph->text();
        for (auto at = text.find(wanted); at != std::string::npos; at = text.find(wanted, at + 1)) {
            const std::size_t end = at + wanted.size();
            // Only whole words count: "art" is not marked in "party", and the search goes on one
            // byte further to find a later match in the same paragraph.
            if (is_alnum_at(text, at, true) || is_alnum_at(text, end, false))
                continue;
            TRY(doc::insert_object_at(session.document, doc::Pos{kBody, path, end}, make_field(), {}));
            ++count;
            // One mark per paragraph is enough. The search must stop here in any case, as the
            // insertion has changed the paragraph that `text` refers to.
            break;
        }
    }
    clamp_selection(session);
    return json::Value::object({{"entry", entry}, {"marked", count}});
}

// Puts a paragraph with the title and the list's field at the insertion point, then lets
// update_reference_lists fill it in along with the document's other lists. Only top-level
// paragraphs of the body will do, since the lines are body blocks below the field.
[[nodiscard]] Result<void> insert_reference_list(Session& session, std::string code, std::string_view title)
{
    const doc::Pos at = TRY(insertion_point(session));
    if (!at.story.is_body() || at.path.size() != 1)
        return tl::make_unexpected(CommandError::failed("lists go in the main text"));
    doc::Paragraph list = doc::paragraph_from_text(title, {});
    // Without a title the paragraph holds just the field and keeps no heading style.
    if (!title.empty()) {
        auto edit = list.edit();
        edit.props().style = "Heading1";
    }
    doc::InlineObject::Field field;
    field.instr = std::move(code);
    TRY(doc::insert_object_in_paragraph(list, list.text().size(), doc::InlineObject(std::move(field)), {}));
    const auto* here = top_paragraph(session.document, at.path[0]);
    // In an empty paragraph the list goes above it, and the empty one stays below the list.
    // Otherwise the paragraph is split at the caret and the list goes between the halves.
    if (here && here->text().empty()) {
        TRY(doc::insert_block_at(session.document, kBody, at.path, std::move(list)));
    } else {
        const doc::Pos second = TRY(doc::split_paragraph_at(session.document, at));
        TRY(doc::insert_block_at(session.document, kBody, second.path, std::move(list)));
    }
    return update_reference_lists(session);
}

// Changes the document's first index when there is one and inserts a new one otherwise, so asking
// again alters the options and adds no second index.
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
    // Looked up again, because the insertion has only now made the field. The index is then built
    // with the leader asked for, as the general update keeps the old leader.
    if (const auto found = find_index_field(session.document)) {
        ensure_list_entry_style(session.document);
        TRY(build_index(session, found->first, leader_param(params).value_or(kKeepLeader)));
    }
    clamp_selection(session);
    return selection_to_json(session);
}

[[nodiscard]] Result<json::Value> update_lists_command(Session& session, const json::Value&)
{
    TRY(update_reference_lists(session));
    return selection_to_json(session);
}

// --- Citations ------------------------------------------------------------------------------------

[[nodiscard]] Result<void> add_source(Session& session, const json::Value& value)
{
    auto source = jsonform::read_source_value(value);
    if (!source)
        return tl::make_unexpected(CommandError::bad_params(source.error().message()));
    if (source->tag.empty())
        source->tag = doc::source_tag_for(*source);
    auto& list = session.document.sources.make_mut();
    const auto same = std::find_if(list.begin(), list.end(), [&](const doc::Source& s) { return s.tag == source->tag; });
    if (same == list.end()) {
        list.push_back(*std::move(source));
        return {};
    }
    *same = *std::move(source);
    // A replaced source may already be cited, so the citation texts and the lists are made anew.
    TRY(refresh_citations(session));
    TRY(update_reference_lists(session));
    return {};
}

json::Value sources_json(const Session& session)
{
    auto out = json::Value::array();
    for (const auto& source : *session.document.sources)
        out.push(jsonform::source_to_json(source));
    return out;
}

[[nodiscard]] Result<json::Value> references_sources(Session& session, const json::Value& params)
{
    // Adding comes before removing, so one call that names the same tag in both leaves the source
    // out.
    if (const json::Value* add = param_member(params, "add"))
        TRY(add_source(session, *add));
    if (const auto remove = param_str(params, "remove")) {
        auto& list = session.document.sources.make_mut();
        // Touches the list alone. Citations of the removed tag keep the text they show, as
        // refresh_citations passes over unknown tags.
        std::erase_if(list, [&](const doc::Source& s) { return s.tag == *remove; });
    }
    return sources_json(session);
}

// The 1-based place of the tag in the order. A tag that is not in it gets the number after the
// last: with two sources in the order it is 3.
std::uint64_t citation_number(const std::vector<doc::Source>& sources, const std::vector<std::size_t>& order,
                              std::string_view tag)
{
    for (std::size_t k = 0; k < order.size(); ++k) {
        if (order[k] < sources.size() && sources[order[k]].tag == tag)
            return k + 1;
    }
    return order.size() + 1;
}

const doc::Source* source_by_tag(const std::vector<doc::Source>& sources, std::string_view tag)
{
    for (const auto& source : sources) {
        if (source.tag == tag)
            return &source;
    }
    return nullptr;
}

// Inserts a CITATION field at the caret with its text already worked out. A new source can be
// handed in along with it and is stored first, so the lookup by tag finds it.
[[nodiscard]] Result<json::Value> references_citation(Session& session, const json::Value& params)
{
    if (!params.is_object())
        return tl::make_unexpected(CommandError::bad_params("give `tag` or `source`"));
    const json::Value* source_value = param_member(params, "source");
    if (source_value)
        TRY(add_source(session, *source_value));
    std::string tag;
    // A given `tag` decides even when a `source` came with it.
    if (const auto given = param_str(params, "tag"))
        tag = std::string(*given);
    else if (source_value && !session.document.sources->empty())
        tag = session.document.sources->back().tag;
    else
        return tl::make_unexpected(CommandError::bad_params("give `tag` or `source`"));
    const auto& sources = *session.document.sources;
    const doc::Source* source = source_by_tag(sources, tag);
    if (!source)
        return tl::make_unexpected(CommandError::bad_params("no source `" + tag + "`"));
    const std::string pages(param_str(params, "pages").value_or(""));
    const auto& style = doc::citation_style_or_default(session.citation_style);
    const auto order = doc::bibliography_order(session.document, style.order, sort_language(session.document));
    doc::InlineObject::Field field;
    // The pages go into the instruction too, so that refresh_citations can build the same text
    // again from the field alone.
    field.instr = pages.empty() ? "CITATION " + tag : "CITATION " + tag + " \\p " + pages;
    field.result = doc::format_citation_text(*source, style.name, citation_number(sources, order, tag), pages);
    const doc::CharProps props = typing_char_props(session);
    const doc::Pos at = TRY(insertion_point(session));
    const doc::Pos after = TRY(doc::insert_object_at(session.document, at, doc::InlineObject(std::move(field)), props));
    session.selection = selection_caret(after);
    // A numbered citation placed before others can shift their numbers, and the one just inserted
    // was numbered before it was in the text. The other styles do not need this pass.
    if (style.kind == doc::CitationKind::Numbered)
        TRY(refresh_citations(session));
    return json::Value::object({{"tag", tag}});
}

[[nodiscard]] Result<json::Value> references_citation_style(Session& session, const json::Value& params)
{
    const std::string_view name = param_str(params, "style").value_or("APA");
    const auto style = doc::citation_style_by_name(name);
    // An unknown name changes nothing and answers with the names that are accepted. A missing one
    // means APA.
    if (!style) {
        std::string text = "style must be one of [";
        bool first = true;
        for (const auto& row : doc::citation_styles()) {
            text += (first ? "\"" : ", \"") + std::string(row.name) + "\"";
            first = false;
        }
        return tl::make_unexpected(CommandError::bad_params(text + "]"));
    }
    // Kept in the session, which the formatting here reads, and in the document's settings, so
    // that the choice belongs to the document as well.
    session.citation_style = std::string((*style)->name);
    session.document.settings.make_mut().bibStyle = (*style)->name;
    TRY(refresh_citations(session));
    TRY(update_reference_lists(session));
    return json::Value::object({{"style", (*style)->name}});
}

[[nodiscard]] Result<json::Value> references_bibliography(Session& session, const json::Value& params)
{
    const std::string title(
        param_str(params, "title").value_or(doc::citation_style_or_default(session.citation_style).heading));
    TRY(insert_reference_list(session, "BIBLIOGRAPHY", title));
    return selection_to_json(session);
}

// --- Figures and authorities ----------------------------------------------------------------------

[[nodiscard]] Result<json::Value> table_of_figures(Session& session, const json::Value& params)
{
    const std::string label(param_str(params, "label").value_or("Figure"));
    // No title: the list starts with an unstyled paragraph that holds only the field, and the
    // label reaches figure_lines through \c.
    TRY(insert_reference_list(session, "TOC \\c \"" + label + "\"", ""));
    return selection_to_json(session);
}

[[nodiscard]] Result<json::Value> table_of_authorities(Session& session, const json::Value&)
{
    TRY(insert_reference_list(session, "TOA", "Table of Authorities"));
    return selection_to_json(session);
}

// Marks a citation for the table of authorities with a TA field behind the selection. The table
// shows it after its next update.
[[nodiscard]] Result<json::Value> mark_citation(Session& session, const json::Value& params)
{
    const auto given = param_str(params, "entry");
    const std::string entry = given ? std::string(*given) : std::string(base::trim_whitespace(selected_text(session)));
    if (entry.empty())
        return tl::make_unexpected(CommandError::bad_params("select a citation or give `entry`"));
    std::string cleaned = entry;
    // Quotes would end the \l argument early. They go from the instruction only; the answer gives
    // the entry as it was passed.
    std::erase(cleaned, '"');
    doc::InlineObject::Field field;
    field.instr = "TA \\l \"" + cleaned + "\"";
    const auto [start, end] = selection_range(session.selection);
    TRY(doc::insert_object_at(session.document, end, doc::InlineObject(std::move(field)), {}));
    return json::Value::object({{"entry", entry}});
}

[[nodiscard]] Result<json::Value> researcher(Session& session, const json::Value&)
{
    session.status_message = "Researcher needs an online service; Norvel Calvera keeps your documents offline.";
    return json::Value::object({{"available", false}});
}

constexpr std::string_view kCitationsGroup = "References › Citations & Bibliography";

// The update commands for figures and authorities share one handler, which rebuilds the lists of
// all kinds and not just the one named.
constexpr CommandSpec kCitationCommands[] = {
    {"references.sources", "Manage Sources", kCitationsGroup, "", R"({"add"?: Source, "remove"?: tag} → list)",
     always_available, references_sources, true},
    {"references.citation", "Insert Citation", kCitationsGroup, "",
     R"({"tag"?: string, "source"?: Source (added if new), "pages"?: string})", always_available, references_citation,
     true},
    {"references.citationStyle", "Style", kCitationsGroup, "",
     R"({"style": "APA|Chicago|GB/T 7714|GOST (name sort)|GOST (title sort)|Harvard (Anglia)|IEEE|ISO 690 (author-date)|ISO 690 (numerical)|MLA|SIST02|Turabian" (Word's style names work too)})",
     always_available, references_citation_style, true},
    {"references.bibliography", "Bibliography", kCitationsGroup, "", R"({"title"?: string})", always_available,
     references_bibliography, true},
    {"references.tableOfFigures", "Insert Table of Figures", "References › Captions", "",
     R"({"label"?: "Figure|Table|Equation"})", always_available, table_of_figures, true},
    {"references.updateFigures", "Update Table", "References › Captions", "", "{}", always_available,
     update_lists_command, true},
    {"references.markCitation", "Mark Citation", "References › Table of Authorities", "Alt+Shift+I",
     R"({"entry"?: string})", always_available, mark_citation, true},
    {"references.tableOfAuthorities", "Insert Table of Authorities", "References › Table of Authorities", "", "{}",
     always_available, table_of_authorities, true},
    {"references.updateAuthorities", "Update Table", "References › Table of Authorities", "", "{}", always_available,
     update_lists_command, true},
    {"insert.crossReference", "Cross-reference", "Insert › Links", "",
     R"({"to": "heading|bookmark|figure|table|equation", "target": string (text / name / number), "show"?: "text|page|number|aboveBelow"} or {} to list targets)",
     always_available, references_cross_reference, true},
    {"references.noteOptions", "Footnote and Endnote", "References › Footnotes", "",
     R"({"kind"?: "footnote|endnote", "pos"?: "pageBottom|beneathText" (footnotes) | "sectEnd|docEnd" (endnotes), "numFmt"?: "decimal|lowerRoman|upperRoman|lowerLetter|upperLetter|…", "numStart"?: 1-32767, "numRestart"?: "continuous|eachSect|eachPage" (each page: footnotes only), "scope"?: "document|section", "footnoteFormat"?: …, "endnoteFormat"?: …} — no settings: the options in effect at the caret)",
     always_available, references_note_options, true},
    {"references.researcher", "Researcher", "References › Research", "", "{}", always_available, researcher, false},
};

// Updating the index runs that same handler, so it refreshes the other lists too.
constexpr CommandSpec kIndexCommands[] = {
    {"references.markEntry", "Mark Entry", "References › Index", "Alt+Shift+X",
     R"({"entry"?: string, "subentry"?: string, "crossReference"?: string, "bookmark"?: string, "bold"?: bool, "italic"?: bool, "all"?: bool, "text"?: string})",
     always_available, mark_index_entry, true},
    {"references.index", "Insert Index", "References › Index", "",
     R"({"type"?: "indented|runIn", "columns"?: 1-4, "rightAlign"?: bool, "tabLeader"?: "dot|hyphen|underscore|middleDot|none", "headings"?: bool})",
     always_available, insert_index, true},
    {"references.updateIndex", "Update Index", "References › Index", "", "{}", always_available, update_lists_command,
     true},
};

}

Result<void> update_reference_lists(Session& session)
{
    auto& doc = session.document;
    // The body grows and shrinks during the loop, so its size is read anew each time. The lines
    // just inserted are visited next and passed over, as they hold no objects.
    for (std::size_t i = 0; i < doc.body.size(); ++i) {
        const auto* paragraph = top_paragraph(doc, i);
        if (!paragraph || paragraph->objects().empty())
            continue;
        // Must come before the search for a list field, as it turns a live list into such a field.
        // A locked live list stays as it is and is therefore not found.
        const bool settled = TRY(settle_live_list(doc, i));
        // Settling may have replaced the paragraph, so the earlier pointer must not be used
        // further.
        paragraph = top_paragraph(doc, i);
        const auto list = list_field_of(*paragraph);
        if (!list)
            continue;
        ensure_list_entry_style(doc);
        if (list->kind == ListKind::Index) {
            TRY(build_index(session, i, kKeepLeader));
            continue;
        }
        // A settled list's extent is known: what follows it is not its result, whatever its style.
        if (!settled)
            TRY(drop_saved_result(doc, i, list->kind));
        std::size_t old_lines = 0;
        while (is_list_entry(doc, i + 1 + old_lines))
            ++old_lines;
        // The old lines go before the new ones are made, so that two updates in a row do not pile
        // up.
        TRY(remove_body_blocks(doc, i + 1, old_lines));
        const auto lines = list->kind == ListKind::Figures       ? figure_lines(session, list->code)
                           : list->kind == ListKind::Authorities ? authority_lines(session)
                                                                 : bibliography_lines(session);
        TRY(insert_lines(session, i + 1, lines));
    }
    return {};
}

// Writes the text of the body's citation fields anew for the current style and source order. Only
// the fields' results change, so positions in the text, the caret among them, stay valid.
Result<void> refresh_citations(Session& session)
{
    const auto& style = doc::citation_style_or_default(session.citation_style);
    const auto order = doc::bibliography_order(session.document, style.order, sort_language(session.document));
    const auto sources = session.document.sources;  // a shared handle: the paragraphs change, not the list
    for (const auto& path : doc::story_paragraph_paths(session.document, kBody)) {
        const auto* paragraph = doc::paragraph_at(session.document, kBody, path);
        if (!paragraph)
            continue;
        std::vector<std::pair<std::size_t, std::string>> results;
        for (std::size_t i = 0; i < paragraph->objects().size(); ++i) {
            const auto* field = std::get_if<doc::InlineObject::Field>(&paragraph->objects()[i].value);
            const auto code = field ? doc::parse_citation_code(field->instr) : std::nullopt;
            if (!code)
                continue;
            const doc::Source* source = source_by_tag(*sources, code->tag);
            // A citation whose source is gone keeps its last text.
            if (!source)
                continue;
            results.emplace_back(i, doc::format_citation_text(*source, style.name,
                                                              citation_number(*sources, order, code->tag),
                                                              code->pages.value_or("")));
        }
        // The texts are gathered first and the paragraph is opened for writing only when there are
        // some, so paragraphs without citations are not touched.
        if (results.empty())
            continue;
        auto writable = TRY(doc::paragraph_mut_at(session.document, kBody, path));
        auto edit = writable->edit();
        for (auto& [index, text] : results) {
            if (auto* field = std::get_if<doc::InlineObject::Field>(&edit.objects()[index].value))
                field->result = std::move(text);
        }
    }
    return {};
}

// The span refers to a constant table that lasts as long as the program, so callers may keep it.
std::span<const CommandSpec> citation_commands() { return kCitationCommands; }
std::span<const CommandSpec> index_commands() { return kIndexCommands; }

}
