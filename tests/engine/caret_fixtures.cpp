/*
 * Builds small documents, one-row tables and sessions for caret tests, and breaks a story's
 * paragraphs into lines of fixed-width stops. A test makes a document, calls `lay_out` for each
 * story it needs, and then queries the filled `LineTable`. Lines are appended, so the table should
 * start empty and be laid out again after the text changes.
 */
#include "caret_fixtures.h"

namespace calvera::engine {
namespace caret_fixtures {

doc::Paragraph paragraph(const Para& spec)
{
    auto made = doc::paragraph_from_text(spec.text, doc::CharProps{});
    // A left-to-right paragraph leaves the property unset rather than setting it to false, so it
    // can still take a direction from its styles.
    if (spec.rtl)
        made.edit().props().bidi = true;
    return made;
}

doc::BlockList blocks_of(const std::vector<Para>& paragraphs)
{
    doc::BlockList blocks;
    for (const auto& spec : paragraphs)
        blocks.push_back(doc::share_block(doc::Block(paragraph(spec))));
    return blocks;
}

doc::Document document_of(const std::vector<Para>& paragraphs)
{
    auto document = doc::new_document();
    document.body = blocks_of(paragraphs);
    return document;
}

doc::Block table_of(const std::vector<std::string>& cells)
{
    doc::Row row;
    for (const auto& text : cells) {
        doc::Cell cell;
        cell.blocks = blocks_of({{text}});
        row.cells.push_back(std::move(cell));
    }
    doc::Table table;
    table.rows.push_back(std::move(row));
    // The grid needs one width per cell; all columns are equal.
    table.grid.assign(cells.size(), 72.0f);
    return doc::Block(std::move(table));
}

Session session_at(doc::Document document, const doc::Pos& caret)
{
    auto session = session_new(std::move(document));
    session.selection = selection_caret(caret);
    return session;
}

doc::Pos part_pos(std::uint32_t part, std::uint32_t block, std::uint64_t off)
{
    // The path has a single index, so this reaches top-level blocks of the part, not paragraphs
    // inside a table.
    return doc::Pos{doc::StoryRef::part(part), {block}, off};
}

json::Value extending() { return json::Value::object({{"extend", true}}); }

json::Value run(Session& session, std::string_view id, const json::Value& params)
{
    auto result = execute(session, id, params);
    // A failed command is reported with its id and message, and the caller gets an empty value, so
    // the test carries on.
    EXPECT_TRUE(result.has_value()) << id << ": " << (result ? std::string() : result.error().message());
    return result ? *result : json::Value();
}

void lay_out(LineTable& table, const doc::Document& document, doc::StoryRef story, std::size_t columns,
             std::size_t per_page, std::size_t first_page)
{
    // Counts lines across the whole story, so each paragraph continues below the one before.
    std::size_t row = 0;
    for (const auto& path : doc::story_paragraph_paths(document, story)) {
        const auto* paragraph = doc::paragraph_at(document, story, path);
        const auto& text = paragraph->text();
        auto offsets = doc::grapheme_boundaries(text);
        // The text's end is added as a final stop: three clusters give four offsets. A text with
        // no boundaries keeps the single offset 0 and still gets one line.
        offsets.push_back(text.size());
        const std::size_t clusters = offsets.size() - 1;
        const bool rtl = paragraph_is_rtl(document, *paragraph);
        // The loop ends only at a paragraph's last line, so `columns` must be above zero, as must
        // `per_page`, which is a divisor.
        for (std::size_t first = 0;; first += columns, ++row) {
            Line line;
            line.story = story;
            line.path = path;
            line.page = first_page + row / per_page;
            line.y = kTop + static_cast<float>(row % per_page) * kLineHeight;
            line.last = first + columns >= clusters;
            // The end of a wrapped line belongs to the next line, so just the last line has a stop
            // there. Five clusters in three columns give stops 0, 1, 2 and then 3, 4, 5.
            const std::size_t stop_end = line.last ? clusters + 1 : first + columns;
            line.start = offsets[first];
            line.end = offsets[std::min(first + columns, clusters)];
            line.rtl = rtl;
            for (std::size_t i = first; i < stop_end; ++i) {
                const float x = static_cast<float>(i - first) * kCharWidth;
                line.stops.push_back({offsets[i], rtl ? kRightEdge - x : x});
            }
            table.lines.push_back(std::move(line));
            if (table.lines.back().last) {
                // Leaving by `break` skips the loop's own increment, so the row is advanced here
                // for the next paragraph.
                ++row;
                break;
            }
        }
    }
    // Rounds up to whole pages: five rows at two per page take three. The maximum keeps a longer
    // story's count when a shorter one is laid out later.
    table.pages = std::max(table.pages, first_page + (row + per_page - 1) / per_page);
}

}
}
