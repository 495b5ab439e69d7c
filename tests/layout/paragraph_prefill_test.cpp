// Paragraphs laid out ahead on other threads must leave the pages exactly as a layout on one
// thread makes them, whatever the view options, list labels, columns, tables, fields and fonts
// loaded on the way.

#include "layout/paragraph_prefill.h"

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "fonts/resolve.h"
#include "layout/layout_context.h"
#include "layout/page_driver.h"
#include "layout/paint/display_list.h"
#include "layout/para/para_layout.h"
#include "relayout_fixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace calvera::layout {
namespace {

using relayout_fixtures::block_of;
using relayout_fixtures::page_field;

constexpr std::string_view kFace = "Liberation Serif";

const char* const kLatin[] = {"survey", "team", "visited", "four", "sites", "this", "quarter", "and", "found",
                              "northern", "wells", "in", "good", "order", "while", "water", "levels", "rose"};
// Arabic text needs a face the Latin one lacks, so fallback loads fonts while the pages are poured.
const char* const kArabic[] = {"زار", "فريق", "المسح", "أربعة", "مواقع",
                               "هذا", "الربع", "ووجد", "الآبار"};

doc::CharProps text_props(bool bold = false, bool italic = false)
{
    doc::CharProps props;
    props.font = doc::OptStr(kFace);
    props.size = 11;
    if (bold)
        props.bold = true;
    if (italic)
        props.italic = true;
    return props;
}

std::string words(const char* const* list, std::size_t count, int n, int seed)
{
    std::string text;
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            text += ' ';
        text += list[static_cast<std::size_t>(seed * 7 + i * 3) % count];
    }
    return text;
}

// Wrapping Latin and Arabic paragraphs in bold and italic, headings kept with the next paragraph,
// a numbered list, PAGE fields and a table with numbered cells among them.
doc::Document mixed_document(int paragraphs, std::uint32_t columns)
{
    doc::Document document = doc::new_document();
    document.lastSection.pageW = 612;
    document.lastSection.pageH = 792;
    document.lastSection.marginTop = 72;
    document.lastSection.marginBottom = 72;
    document.lastSection.marginLeft = 72;
    document.lastSection.marginRight = 72;
    document.lastSection.columns.count = columns;
    auto& numbering = document.numbering.make_mut();
    doc::AbstractNum abstract;
    abstract.id = 10;
    abstract.levels.push_back(doc::Level{});
    numbering.abstracts.push_back(std::move(abstract));
    numbering.nums.push_back(doc::Num{.id = 1, .abstractId = 10});
    document.body.clear();
    for (int i = 0; i < paragraphs; ++i) {
        const bool arabic = i % 5 == 2;
        std::string text = arabic ? words(kArabic, std::size(kArabic), 30 + i % 40, i)
                                  : words(kLatin, std::size(kLatin), 10 + (i * 13) % 90, i);
        doc::Paragraph paragraph = doc::paragraph_from_text(text, text_props(i % 3 == 1, i % 4 == 3));
        {
            auto e = paragraph.edit();
            e.props().spaceAfter = 6;
            e.props().widowControl = true;
            if (arabic)
                e.props().bidi = true;
            if (i % 9 == 4)
                e.props().keepNext = true;
            if (i % 11 >= 8)
                e.props().numbering = doc::NumRef{1, 0};
        }
        if (i % 17 == 6) {
            EXPECT_TRUE(doc::insert_object_in_paragraph(paragraph, 0, page_field(), text_props()));
        }
        document.body.push_back(block_of(std::move(paragraph)));
    }
    doc::Table table;
    table.grid = {200, 200};
    for (int r = 0; r < 12; ++r) {
        doc::Row row;
        for (int c = 0; c < 2; ++c) {
            doc::Cell cell;
            doc::Paragraph paragraph =
                doc::paragraph_from_text(words(kLatin, std::size(kLatin), 6 + r + c, r), text_props());
            // Numbered cells count in the body's list too: the labels after the table are not the
            // ones a walk over the body alone gives.
            if (r % 4 == 1)
                paragraph.edit().props().numbering = doc::NumRef{1, 0};
            cell.blocks.push_back(block_of(std::move(paragraph)));
            row.cells.push_back(std::move(cell));
        }
        table.rows.push_back(std::move(row));
    }
    document.body.insert(document.body.begin() + paragraphs / 2, doc::share_block(doc::Block(std::move(table))));
    return document;
}

DocLayout lay_out(const doc::Document& document, const LayoutOptions& options, unsigned threads,
                  std::uint64_t* taken = nullptr)
{
    LayoutContext context;
    if (threads > 0)
        context.prefill = std::make_shared<ParagraphPrefill>(document, options, threads);
    DocLayout out;
    layout_document(out, document, context, options);
    if (taken && context.prefill)
        *taken = context.prefill->taken();
    return out;
}

// A page as the writers see it: where it sits in the flow, which lines of which paragraphs it shows,
// and its draw list with every glyph, face and position.
std::string page_text(const doc::Document& document, const LayoutPage& page)
{
    std::string out = std::to_string(page.number) + " " + std::to_string(page.section) + " " +
                      std::to_string(page.first_block) + " " + std::to_string(page.body.size()) + "\n";
    for (const auto& item : page.body) {
        if (const auto* run = item.get_if<LineRun>())
            out += std::to_string(run->first_line) + "-" + std::to_string(run->end_line) + " of " +
                   std::to_string(run->para->lines.size()) + "\n";
    }
    return out + paint::debug_dump(paint::page_overlay_items(document, page, paint::PageDrawOptions{}));
}

TEST(ParagraphPrefill, PagesAreTheOnesOneThreadLaysOut)
{
    if (!fonts::family_installed(kFace))
        GTEST_SKIP() << "Liberation Serif is not installed";
    struct Case {
        const char* name;
        std::uint32_t columns;
        void (*adjust)(LayoutOptions&);
    };
    const Case cases[] = {
        {"print layout", 1, [](LayoutOptions&) {}},
        {"two columns", 2, [](LayoutOptions&) {}},
        {"markup shown", 1, [](LayoutOptions& o) { o.final_view = 0; }},
        {"marks shown", 1, [](LayoutOptions& o) { o.show_marks = 1; }},
        {"field codes", 1, [](LayoutOptions& o) { o.field_codes = 1; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const doc::Document document = mixed_document(160, c.columns);
        LayoutOptions options = print_layout_options(NumeralMode::Arabic);
        c.adjust(options);
        // The first layout with workers comes before the one without, so that the fonts the text
        // needs are first loaded while workers run.
        std::uint64_t taken = 0;
        const DocLayout first = lay_out(document, options, 3, &taken);
        const DocLayout alone = lay_out(document, options, 0);
        ASSERT_GT(alone.pages.size(), 3u);
        // A few rounds, so that the workers and the driver meet at different paragraphs.
        for (int round = 0; round < 3; ++round) {
            std::uint64_t round_taken = 0;
            const DocLayout again = lay_out(document, options, 3, &round_taken);
            const DocLayout& ahead = round == 0 ? first : again;
            taken += round_taken;
            ASSERT_EQ(ahead.pages.size(), alone.pages.size());
            for (std::size_t p = 0; p < alone.pages.size(); ++p)
                EXPECT_TRUE(page_text(document, ahead.pages[p]) == page_text(document, alone.pages[p]))
                    << "page " << p + 1 << ", round " << round;
        }
        EXPECT_GT(taken, 0u) << "no paragraph laid out ahead was used";
    }
}

// The prefill may go while its workers are in the middle of the body: it waits for them, so the
// document can go right after it.
TEST(ParagraphPrefill, GoesWhileItsWorkersRun)
{
    const LayoutOptions options = print_layout_options(NumeralMode::Arabic);
    for (unsigned threads : {1u, 3u}) {
        auto document = std::make_unique<doc::Document>(mixed_document(400, 1));
        auto prefill = std::make_unique<ParagraphPrefill>(*document, options, threads);
        prefill.reset();
        document.reset();
    }
    // No workers: nothing is laid out and nothing is handed out.
    const doc::Document document = mixed_document(20, 1);
    ParagraphPrefill idle(document, options, 0);
    EXPECT_EQ(idle.laid_out(), 0u);
    EXPECT_EQ(lay_out(document, options, 0).pages.size(), lay_out(document, options, 1).pages.size());
}

}
}
