/*
 * Answers questions about an open document as JSON: a summary of the whole, one paragraph in
 * detail, and the formatting at the selection. The summary is put together from small builders for
 * blocks, parts and sections, with limits on blocks and runs. Formatting is gathered as a list of
 * resolved run formats and reduced to one value per property. The code reads the session and
 * changes nothing in the document.
 */
#include "engine/cmd/file/agents.h"

#include "doc/block.h"
#include "doc/construct.h"
#include "doc/paragraph_fields.h"
#include "doc/props/overlay.h"
#include "doc/props/resolve.h"
#include "doc/story.h"
#include "doc/styles/style_sheet_fields.h"
#include "doc/table_fields.h"
#include "engine/cmd/file/document_info.h"
#include "engine/cmd/text/format_char.h"
#include "engine/cmd/styles/resolved_format_json.h"
#include "engine/cmd/routines.h"
#include "engine/params.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "json/record_io.h"
#include "jsonform/instances.h"
#include "jsonform/paragraph_json.h"
#include "jsonform/props_json.h"
#include "layout/doc_layout.h"
#include "layout/layout_context.h"
#include "layout/layout_options.h"
#include "layout/page_driver.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace calvera::engine {

namespace {

constexpr std::string_view kNoParagraph = "no paragraph there";

CommandError bad(std::string text) { return CommandError::bad_params(std::move(text)); }

// The return after the switch answers for a value that matches no case.
std::string_view part_kind_name(doc::PartKind kind)
{
    switch (kind) {
    case doc::PartKind::Header:
        return "header";
    case doc::PartKind::Footer:
        return "footer";
    case doc::PartKind::Footnote:
        return "footnote";
    case doc::PartKind::Endnote:
        return "endnote";
    case doc::PartKind::Comment:
        return "comment";
    case doc::PartKind::TextBox:
        return "textBox";
    }
    return "header";
}

// The view points into the paragraph's properties or at a literal, so it must not be kept across
// an edit of the paragraph.
std::string_view style_or_normal(const doc::Paragraph& paragraph)
{
    const auto& style = paragraph.props().style;
    return style ? std::string_view(*style) : std::string_view("Normal");
}

// The runs with a property of their own, in order; the walk stops at the limit, so a paragraph of
// a million runs costs no more than the first qualifying ones and the plain runs between them.
json::Array formatted_runs(const doc::Paragraph& paragraph)
{
    json::Array runs;
    std::uint64_t start = 0;
    for (const auto& run : paragraph.runs()) {
        // The limit counts entries written, not runs passed, so plain runs don't use it up.
        if (runs.size() == kMaxInspectedRuns)
            break;
        const std::uint64_t end = start + run.len;
        if (!doc::props_are_default(*run.props))
            runs.push_back(json::Value::object(
                {{"start", start}, {"end", end}, {"props", jsonform::char_props_to_json(*run.props)}}));
        // Plain runs move the offset on too. A plain run of 5 bytes followed by a bold one of 4
        // gives a single entry with start 5 and end 9.
        start = end;
    }
    return runs;
}

// Members that would say nothing, such as default properties or an empty run list, are left out,
// so a reader must take absence as the default. "len" measures the stored text in bytes while
// "text" is the visible text, so the two needn't agree.
json::Value paragraph_entry(std::size_t index, const doc::Paragraph& paragraph, bool with_text)
{
    json::Object entry;
    entry.set("index", static_cast<std::uint64_t>(index));
    entry.set("type", "paragraph");
    entry.set("style", style_or_normal(paragraph));
    entry.set("len", static_cast<std::uint64_t>(paragraph.text().size()));
    if (with_text)
        entry.set("text", doc::visible_text(paragraph));
    // A numbering with num 0 is treated as no list at all.
    if (const auto& list = paragraph.props().numbering; list && list->num != 0)
        entry.set("list", json::Value::object({{"num", list->num}, {"level", list->level}}));
    if (!(paragraph.props() == doc::ParaProps{}))
        entry.set("props", jsonform::para_props_to_json(paragraph.props()));
    if (auto runs = formatted_runs(paragraph); !runs.empty())
        entry.set("runs", json::Value(std::move(runs)));
    if (!paragraph.objects().empty())
        entry.set("objects", json::to_tree(paragraph.objects()));
    if (paragraph.section())
        entry.set("sectionBreak", true);
    return json::Value(std::move(entry));
}

// The paragraphs directly in the cell, one line each; a table nested in the cell adds nothing.
std::string cell_text(const doc::Cell& cell)
{
    std::string text;
    bool first = true;
    for (const auto& block : cell.blocks) {
        const doc::Paragraph* paragraph = block->paragraph();
        if (!paragraph)
            continue;
        // A flag is used, not a test for empty text, so that a leading empty paragraph keeps its
        // line: "" and "a" give "\na".
        if (!first)
            text += '\n';
        first = false;
        text += doc::visible_text(*paragraph);
    }
    return text;
}

// "rows" is a count, and the texts are in "cells", row by row. "cols" counts spans, so it can be
// larger than the number of texts in a row.
json::Value table_entry(std::size_t index, const doc::Table& table)
{
    json::Array rows;
    rows.reserve(table.rows.size());
    for (const auto& row : table.rows) {
        json::Array cells;
        cells.reserve(row.cells.size());
        for (const auto& cell : row.cells)
            cells.emplace_back(cell_text(cell));
        rows.emplace_back(std::move(cells));
    }
    const auto& style = table.props.style;
    return json::Value::object({
        {"index", static_cast<std::uint64_t>(index)},
        {"type", "table"},
        {"rows", static_cast<std::uint64_t>(table.rows.size())},
        {"cols", table_column_count(table)},
        {"style", style ? json::Value(std::string_view(*style)) : json::Value()},
        {"cells", json::Value(std::move(rows))},
    });
}

// The index given is the block's place in the body, usable as the first step of a path. Blocks
// past the limit are left out without a mark in the result. Leaving out text affects paragraphs
// only; table cells keep theirs.
json::Value block_entries(const doc::Document& document, bool with_text)
{
    json::Array blocks;
    const std::size_t count = std::min(document.body.size(), kMaxInspectedBlocks);
    blocks.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const doc::Block& block = *document.body[i];
        if (const doc::Paragraph* paragraph = block.paragraph())
            blocks.push_back(paragraph_entry(i, *paragraph, with_text));
        else if (const doc::Table* table = block.table())
            blocks.push_back(table_entry(i, *table));
    }
    return json::Value(std::move(blocks));
}

json::Value part_entries(const doc::Document& document)
{
    json::Array parts;
    parts.reserve(document.parts->size());
    for (const auto& [id, part] : *document.parts)
        parts.push_back(json::Value::object({
            {"id", id},
            {"kind", part_kind_name(part.kind)},
            {"text", doc::story_plain_text(document, doc::StoryRef::part(id), doc::PlainTextMode::Visible)},
        }));
    return json::Value(std::move(parts));
}

// Each section is identified by the block index the section list gives for it, next to its
// properties.
json::Value section_entries(const doc::Document& document)
{
    json::Array sections;
    for (const auto& section : doc::section_list(document))
        sections.push_back(json::Value::object({{"endBlock", static_cast<std::uint64_t>(section.block)},
                                                {"props", jsonform::section_props_to_json(section.props)}}));
    return json::Value(std::move(sections));
}

// The pages of the print layout. The session keeps no layout of its own, so each inspection lays
// the document out once; the paragraph cache is not worth keeping for a single question.
std::uint64_t page_count(const Session& session)
{
    layout::DocLayout pages;
    layout::LayoutContext context;
    layout::layout_document(pages, session.document, context, layout::print_layout_options(layout::NumeralMode::Arabic));
    return pages.pages.size();
}

// Six upper-case hexadecimal digits.
std::string hex_rgb(const doc::Rgb& rgb)
{
    // Each byte gives its high four bits and then its low four, so red 255, green 128, blue 0
    // becomes "FF8000".
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const std::uint8_t byte : {rgb.r, rgb.g, rgb.b}) {
        out += kDigits[byte >> 4];
        out += kDigits[byte & 0xF];
    }
    return out;
}


json::Value text_or_null(const base::OptStr& text) { return text ? json::Value(text.view()) : json::Value(); }

using FormatValue = json::Value (*)(const doc::ResolvedRunFormat&);
using FormatFlag = bool (*)(const doc::ResolvedRunFormat&);

}

namespace {

// The value of the first format when every format gives the same, else null.
json::Value common_value(std::span<const doc::ResolvedRunFormat> formats, const FormatValue& value_of)
{
    // An empty list has no first element to read, so it is answered before front() is called.
    if (formats.empty())
        return json::Value();
    json::Value first = value_of(formats.front());
    // The comparison is made on the JSON values, so formats that differ in some other property
    // still count as the same here. A null result can mean either mixed values or a null that they
    // share.
    for (const auto& format : formats.subspan(1)) {
        if (!(value_of(format) == first))
            return json::Value();
    }
    return first;
}

}

json::Value formatting_state_json(const Session& session)
{
    const std::vector<doc::ResolvedRunFormat> formats = collect_selection_formats(session);
    // all_of is true for an empty list, so without the first test a selection with no formats
    // would report each flag as on.
    const auto every = [&](const FormatFlag& flag) {
        return !formats.empty() && std::all_of(formats.begin(), formats.end(), flag);
    };
    // The style comes from the paragraph at the selection's focus alone, unlike the values above
    // it, which cover the whole selection. With no paragraph there it falls back to "Normal".
    const doc::Paragraph* paragraph =
        doc::paragraph_at(session.document, session.selection.focus.story, session.selection.focus.path);
    const std::string_view style_id = paragraph ? style_or_normal(*paragraph) : std::string_view("Normal");
    // The style sheet may lack this id; "styleName" then repeats the id.
    const doc::Style* style = doc::style_by_exact_id(*session.document.styles, style_id);
    return json::Value::object({
        {"font", common_value(formats, [](const auto& f) { return json::Value(f.font); })},
        {"fontEastAsia", common_value(formats, [](const auto& f) { return text_or_null(f.fontEa); })},
        {"size", common_value(formats, [](const auto& f) { return finite_or_null(f.size); })},
        {"bold", every([](const auto& f) { return f.bold; })},
        {"italic", every([](const auto& f) { return f.italic; })},
        {"underline", every([](const auto& f) { return f.underline != doc::UnderlineKind::None; })},
        {"strike", every([](const auto& f) { return f.strike; })},
        {"border", every([](const auto& f) { return f.border.has_value(); })},
        {"subscript", every([](const auto& f) { return f.vertAlign == doc::VertAlign::Subscript; })},
        {"superscript", every([](const auto& f) { return f.vertAlign == doc::VertAlign::Superscript; })},
        {"smallCaps", every([](const auto& f) { return f.smallCaps; })},
        {"caps", every([](const auto& f) { return f.caps; })},
        {"hidden", every([](const auto& f) { return f.hidden; })},
        {"spacing", common_value(formats, [](const auto& f) { return finite_or_null(f.spacing); })},
        {"color", common_value(formats,
                               [](const auto& f) {
                                   // A colour that isn't explicit is reported as "auto", which
                                   // leaves null to mean that the colours are mixed.
                                   const auto rgb = f.color.explicit_rgb();
                                   return rgb ? json::Value(hex_rgb(*rgb)) : json::Value("auto");
                               })},
        {"highlight", common_value(formats,
                                   [](const auto& f) {
                                       // Null stands for no highlight here, so a caller can't tell
                                       // it from mixed highlights.
                                       return f.highlight ? json::Value(hex_rgb(*f.highlight)) : json::Value();
                                   })},
        {"style", style_id},
        {"styleName", style ? std::string_view(style->name) : style_id},
        {"lang", common_value(formats, [](const auto& f) { return text_or_null(f.lang); })},
        {"noProof", every([](const auto& f) { return f.noProof; })},
    });
}

// The widest of the grid and the rows, measured in spans. With a grid of 3 and a row whose cells
// span 1, 2 and 1, the answer is 4. A table with neither grid nor cells gives 0.
std::uint64_t table_column_count(const doc::Table& table)
{
    std::uint64_t widest = table.grid.size();
    for (const auto& row : table.rows) {
        std::uint64_t width = 0;
        // A span of 0 counts as one column, and the upper bound keeps one huge span from inflating
        // the sum.
        for (const auto& cell : row.cells)
            width += std::clamp<std::uint32_t>(cell.props.span, 1, kMaxCountedSpan);
        widest = std::max(widest, width);
    }
    return widest;
}

// Gathers the whole summary in one call. The page count lays the document out anew, so this costs
// far more than reading a single paragraph.
Result<json::Value> document_inspect(Session& session, const json::Value& params)
{
    // Only an explicit false turns the text off; a missing member or one of another type leaves it
    // on.
    const json::Value* text = param_member(params, "text");
    const bool with_text = !(text && text->is_bool() && !text->boolean());
    const doc::Document& document = session.document;
    // The selected text is added to the object that describes the selection, which therefore has
    // to be a JSON object.
    json::Value selection = selection_to_json(session);
    selection.as_object()->set("text", json::Value(selected_text(session)));
    return json::Value::object({
        {"blocks", block_entries(document, with_text)},
        {"parts", part_entries(document)},
        {"selection", std::move(selection)},
        {"pages", page_count(session)},
        {"words", doc::story_word_count(document, doc::StoryRef::body())},
        {"sections", section_entries(document)},
        {"comments", static_cast<std::uint64_t>(document.comments->size())},
        {"trackChanges", document.settings->trackChanges},
        {"properties", core_props_to_json(*document.core)},
        {"canUndo", !session.undo_stack.empty()},
        {"canRedo", !session.redo_stack.empty()},
    });
}

// Returns the paragraph twice over: as it is stored, and with its paragraph format resolved
// through the styles, so a caller can tell what is set directly from what is in effect.
Result<json::Value> document_paragraph(Session& session, const json::Value& params)
{
    // Without a "path" the first block of the story is meant.
    doc::BlockPath path{0};
    if (const json::Value* given = param_member(params, "path")) {
        // A path that can't be read is an error to the caller; it doesn't fall back to the
        // default.
        auto read = json::read_tree<doc::BlockPath>(*given);
        if (!read)
            return tl::make_unexpected(bad(read.error().text()));
        path = std::move(*read);
    }
    const doc::StoryRef story = param_story(session, params);
    const doc::Paragraph* paragraph = doc::paragraph_at(session.document, story, path);
    // Also the answer when the path is well formed but doesn't lead to a paragraph in the chosen
    // story.
    if (!paragraph)
        return tl::make_unexpected(bad(std::string(kNoParagraph)));
    const doc::ResolvedParaFormat resolved = doc::resolve_para_style(*session.document.styles, paragraph->props());
    return json::Value::object(
        {{"paragraph", jsonform::paragraph_to_json(*paragraph)}, {"resolved", resolved_para_format_to_json(resolved)}});
}

}
