// The accessibility check over a 300-page document (about 6,000 paragraphs with headings, coloured
// runs, a picture every 20 paragraphs and a table every 50), the size the check must stay quick at,
// as it runs inside a command and for the interface's pane.

#include "doc/construct.h"
#include "doc/inline_object.h"
#include "doc/paragraph.h"
#include "doc/table.h"
#include "engine/cmd/file/accessibility_check.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace calvera;

doc::Document long_document()
{
    doc::Document document = doc::new_document();
    // Whatever blocks a new document starts with are dropped, so the body holds exactly what the
    // loop adds: 6,000 paragraphs and 120 tables.
    document.body.clear();
    for (int i = 0; i < 6000; ++i) {
        doc::Paragraph paragraph =
            doc::paragraph_from_text("Paragraph " + std::to_string(i) + " of the long report, with some words in it",
                                     doc::CharProps{});
        // Every 25th paragraph gets an outline level, and the levels cycle through 0, 1 and 2:
        // paragraph 25 gets 1, paragraph 50 gets 2 and paragraph 75 gets 0 again. That makes 240
        // headings.
        if (i % 25 == 0)
            paragraph.edit().props().outlineLevel = static_cast<std::uint8_t>((i / 25) % 3);
        // The range 0 to 9 covers the nine letters of "Paragraph". The colour is applied before a
        // picture goes in at offset 0, while these offsets still point at that word.
        if (i % 7 == 0)
            (void)doc::apply_char_props(paragraph, 0, 9, [](doc::CharProps& p) {
                p.color = doc::Color::rgb(doc::Rgb{0x55, 0x55, 0x55});
            });
        // The image is default-built with none of its details filled in. There are 300 of these,
        // at paragraphs 0, 20, 40 and so on.
        if (i % 20 == 0)
            (void)doc::insert_object_in_paragraph(paragraph, 0, doc::InlineObject{doc::InlineObject::Image{}}, {});
        document.body.push_back(doc::share_block(doc::Block(std::move(paragraph))));
        // The table follows its paragraph as a separate block, so from here on a block's index in
        // the body is no longer i.
        if (i % 50 == 0) {
            doc::Table table;
            for (int r = 0; r < 4; ++r) {
                doc::Row row;
                for (int c = 0; c < 3; ++c) {
                    doc::Cell cell;
                    // The third of the four rows has empty text in all three cells, yet each cell
                    // still holds one paragraph.
                    cell.blocks.push_back(doc::share_block(doc::Block(
                        doc::paragraph_from_text(r == 2 ? "" : "cell", doc::CharProps{}))));
                    row.cells.push_back(std::move(cell));
                }
                table.rows.push_back(std::move(row));
            }
            document.body.push_back(doc::share_block(doc::Block(std::move(table))));
        }
    }
    return document;
}

void BM_AccessibilityCheck300Pages(benchmark::State& state)
{
    // Built once outside the loop and const, so each pass checks the same unchanged document.
    const doc::Document document = long_document();
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::run_accessibility_check(document));
}
BENCHMARK(BM_AccessibilityCheck300Pages)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
