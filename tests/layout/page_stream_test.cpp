// Pages handed out as the driver finishes them must be the pages a whole layout makes, headers,
// footers and page counts included, and a layout that stops at a page must show that page as the
// whole layout does.

#include "layout/page_stream.h"

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "fonts/resolve.h"
#include "layout/layout_context.h"
#include "layout/page_driver.h"
#include "layout/paint/display_list.h"
#include "layout/para/para_layout.h"
#include "layout/paragraph_prefill.h"
#include "page_driver_fixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace calvera::layout {
namespace {

using page_driver_fixtures::add;
using page_driver_fixtures::add_part;
using page_driver_fixtures::field_para;
using page_driver_fixtures::kFace;

// Eighteen words of differing length; prose steps through them by 3, so a paragraph repeats after
// six words.
const char* const kWords[] = {"survey", "team", "visited", "four", "sites", "this", "quarter", "and", "found",
                              "northern", "wells", "in", "good", "order", "while", "water", "levels", "rose"};

doc::CharProps text_props()
{
    doc::CharProps props;
    props.font = doc::OptStr(kFace);
    props.size = 11;
    return props;
}

// The text depends on the arguments alone, so a document can be built again identically. The seed
// shifts the first word: prose(0, 4) gives "survey four quarter northern", and prose(1, 4) starts
// at index 7 with "and".
doc::Paragraph prose(int seed, int words)
{
    std::string text;
    for (int i = 0; i < words; ++i)
        text += std::string(i > 0 ? " " : "") + kWords[static_cast<std::size_t>(seed * 7 + i * 3) % std::size(kWords)];
    return doc::paragraph_from_text(text, text_props());
}

// What a test document has beyond the common body. With all flags false it is that body alone, and
// the flags can be combined.
struct Shape {
    bool columns_balanced = false;  // a two-column section closed by a continuous break midway
    bool mirrored = false;
    bool page_footer = false;    // a footer with the page number
    bool count_footer = false;   // a header with the page count
    bool count_in_body = false;  // NUMPAGES fields in the body
};

// Wrapping paragraphs with keep rules, a numbered list and a table, over a few dozen pages.
doc::Document document_of(const Shape& shape)
{
    doc::Document document = page_driver_fixtures::letter();
    auto& numbering = document.numbering.make_mut();
    doc::AbstractNum abstract;
    abstract.id = 10;
    abstract.levels.push_back(doc::Level{});
    numbering.abstracts.push_back(std::move(abstract));
    // Numbered paragraphs refer to num 1, which leads to the abstract with id 10; both must exist
    // for the reference to resolve.
    numbering.nums.push_back(doc::Num{.id = 1, .abstractId = 10});
    for (int i = 0; i < 240; ++i) {
        // Lengths run from 8 to 97 words, and 13 shares no factor with 90, so 90 paragraphs in a
        // row all differ in length. For i = 7 it is 8 + 91 % 90 = 9 words.
        doc::Paragraph paragraph = prose(i, 8 + (i * 13) % 90);
        {
            // The inner scope ends the edit before the paragraph is moved into the document.
            auto e = paragraph.edit();
            e.props().spaceAfter = 6;
            e.props().widowControl = true;
            if (i % 9 == 4)
                e.props().keepNext = true;
            // Three neighbours out of eleven are numbered, so list items follow one another and
            // lists are broken by plain text.
            if (i % 11 >= 8)
                e.props().numbering = doc::NumRef{1, 0};
        }
        add(document, std::move(paragraph));
        // Fields follow paragraphs 30, 90, 150 and 210, so counts appear well before the layout
        // can know the total.
        if (shape.count_in_body && i % 60 == 30)
            add(document, field_para("NUMPAGES"));
        if (i == 120) {
            doc::Table table;
            table.grid = {200, 200};
            for (int r = 0; r < 40; ++r) {
                doc::Row row;
                for (int c = 0; c < 2; ++c) {
                    doc::Cell cell;
                    cell.blocks.push_back(doc::share_block(doc::Block(prose(r + c, 4 + r % 9))));
                    row.cells.push_back(std::move(cell));
                }
                table.rows.push_back(std::move(row));
            }
            document.body.push_back(doc::share_block(doc::Block(std::move(table))));
        }
        if (shape.columns_balanced && i == 90) {
            // Blocks 0..90 form a section of two columns; a continuous one follows it, so the
            // section's last page is balanced.
            doc::Paragraph end = prose(i, 5);
            // Copied before lastSection becomes continuous below, so the two-column section keeps
            // the original start and differs only in its columns.
            doc::SectionProps section = document.lastSection;
            section.columns.count = 2;
            end.edit().section() = base::Box<doc::SectionProps>(section);
            add(document, std::move(end));
            document.lastSection.start = doc::SectionStart::Continuous;
        }
    }
    // Footers, headers and margins go on the last section alone. The two-column section was copied
    // earlier, so combining it with these flags leaves its pages without them.
    if (shape.page_footer)
        document.lastSection.footers.primary = add_part(document, doc::PartKind::Footer, field_para("PAGE"));
    if (shape.count_footer)
        document.lastSection.headers.primary = add_part(document, doc::PartKind::Header, field_para("NUMPAGES"));
    if (shape.mirrored) {
        document.settings.make_mut().mirrorMargins = true;
        // Swapping the margins shows only where left and right differ, hence the left one is set
        // too.
        document.lastSection.marginLeft = 90;
    }
    return document;
}

// A page as a writer sees it: its place in the flow, which lines of which paragraphs it shows, and
// the draw list of body, header and footer with every glyph and position.
std::string page_text(const doc::Document& document, const LayoutPage& page)
{
    // The list sizes come first, so pages that draw alike but hold different items still compare
    // unequal.
    std::string out = std::to_string(page.number) + " " + std::to_string(page.section) + " " +
                      std::to_string(page.first_block) + " " + std::to_string(page.body.size()) + " " +
                      std::to_string(page.header.size()) + " " + std::to_string(page.footer.size()) + "\n";
    for (const auto& item : page.body) {
        // The paragraph's line total is read through run->para, so a page must still hold its
        // paragraph layouts when it reaches the sink.
        if (const auto* run = item.get_if<LineRun>())
            out += std::to_string(run->first_line) + "-" + std::to_string(run->end_line) + " of " +
                   std::to_string(run->para->lines.size()) + "\n";
    }
    return out + paint::debug_dump(paint::page_overlay_items(document, page, paint::PageDrawOptions{}));
}

// The reference for both comparisons. It uses its own context, so nothing laid out here is carried
// into the run under test.
std::vector<std::string> whole_pages(const doc::Document& document, const LayoutOptions& options)
{
    LayoutContext context;
    DocLayout layout;
    layout_document(layout, document, context, options);
    std::vector<std::string> out;
    for (const auto& page : layout.pages)
        out.push_back(page_text(document, page));
    return out;
}

// Each document is laid out twice, once whole and once through the sink, and the pages are
// compared as text.
TEST(PageStream, HandsOutThePagesAWholeLayoutMakes)
{
    if (!fonts::family_installed(kFace))
        GTEST_SKIP() << "Liberation Serif is not installed";
    struct Case {
        const char* name;
        Shape shape;
        unsigned threads;  // laying paragraphs out ahead
    };
    const Case cases[] = {
        {"plain", {}, 0},
        {"laid out ahead", {}, 3},
        {"balanced columns", {.columns_balanced = true}, 0},
        {"page numbers in the footer", {.page_footer = true}, 2},
        {"page count in the header", {.count_footer = true}, 0},
        {"page count in the body", {.count_in_body = true}, 0},
        {"mirrored margins", {.mirrored = true, .page_footer = true}, 0},
    };
    const LayoutOptions options = print_layout_options(NumeralMode::Arabic);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const doc::Document document = document_of(c.shape);
        const std::vector<std::string> whole = whole_pages(document, options);
        // Guards against a document so short that handing out pages one by one would prove little.
        ASSERT_GT(whole.size(), 10u);

        LayoutContext context;
        // The prefill has to be in the context before streaming starts, and it is made with the
        // same document and options as the layout. Cases with 0 threads go without it.
        if (c.threads > 0)
            context.prefill = std::make_shared<ParagraphPrefill>(document, options, c.threads);
        std::vector<std::string> streamed;
        // The index must equal the number of pages received so far, which rules out gaps, repeats
        // and pages out of order. The page is turned into text at once, so no reference to it
        // outlives the call. Returning true asks for the next page.
        const PageSink sink = [&](std::size_t index, const base::Cow<LayoutPage>& page) {
            EXPECT_EQ(index, streamed.size());
            streamed.push_back(page_text(document, *page));
            return true;
        };
        const auto result = stream_document(document, context, options, sink);
        ASSERT_TRUE(result.has_value());
        EXPECT_FALSE(result->stopped);
        EXPECT_EQ(result->pages, whole.size());
        ASSERT_EQ(streamed.size(), whole.size());
        // Comparing inside EXPECT_TRUE leaves the printing of both pages to the message, with page
        // numbers counted from 1.
        for (std::size_t p = 0; p < whole.size(); ++p)
            EXPECT_TRUE(streamed[p] == whole[p]) << "page " << p + 1 << ":\n" << streamed[p] << "\nwhole:\n" << whole[p];
    }
}

TEST(PageStream, AViewOfOnePageLaysOutNoFurtherThanNeeded)
{
    if (!fonts::family_installed(kFace))
        GTEST_SKIP() << "Liberation Serif is not installed";
    struct Case {
        const char* name;
        Shape shape;
        std::size_t page;
        bool stops_early;
    };
    // A page number depends on what comes before it, so the layout can stop at the page asked for.
    // A page count needs the last page, so the layout has to run to the end even for page 3.
    const Case cases[] = {
        {"first page", {.page_footer = true}, 0, true},
        {"a middle page", {.page_footer = true}, 12, true},
        {"a page count in the footer", {.count_footer = true}, 3, false},
        {"a page count in the body", {.count_in_body = true}, 3, false},
    };
    const LayoutOptions options = print_layout_options(NumeralMode::Arabic);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const doc::Document document = document_of(c.shape);
        const std::vector<std::string> whole = whole_pages(document, options);
        // At least one page must follow the requested one, or stopping early and finishing would
        // look the same.
        ASSERT_GT(whole.size(), c.page + 1);
        LayoutContext context;
        DocLayout until;
        layout_document_until(until, document, context, options, c.page);
        ASSERT_GT(until.pages.size(), c.page);
        // Page 12 with an early stop means exactly 13 pages; with a page count there must be more
        // than c.page + 1.
        EXPECT_EQ(until.pages.size() == c.page + 1, c.stops_early) << until.pages.size() << " pages";
        // Earlier pages are compared too, since they are part of the result.
        for (std::size_t p = 0; p <= c.page; ++p)
            EXPECT_TRUE(page_text(document, until.pages[p]) == whole[p]) << "page " << p + 1;
    }
}

TEST(PageStream, OnlyPrintLayoutWithoutPerPageNoteNumbersStreams)
{
    const doc::Document document = page_driver_fixtures::letter();
    LayoutOptions options = print_layout_options(NumeralMode::Arabic);
    EXPECT_TRUE(can_stream_pages(document, options));
    options.view_mode = ViewMode::Outline;
    EXPECT_FALSE(can_stream_pages(document, options));
    LayoutContext context;
    // The sink would accept every page, so the missing result comes from the refusal to stream and
    // not from a stop.
    EXPECT_FALSE(stream_document(document, context, options, [](std::size_t, const base::Cow<LayoutPage>&) {
                     return true;
                 }).has_value());

    // A fresh document and fresh print options, so the restart of note numbers on each page is the
    // one reason left to refuse.
    doc::Document per_page = page_driver_fixtures::letter();
    per_page.settings.make_mut().footnotePr.numRestart = doc::NoteRestart::EachPage;
    EXPECT_FALSE(can_stream_pages(per_page, print_layout_options(NumeralMode::Arabic)));

    // Fields in a header count as well as those in the body.
    EXPECT_FALSE(shows_page_counts(document_of({})));
    EXPECT_TRUE(shows_page_counts(document_of({.count_footer = true})));
    EXPECT_TRUE(shows_page_counts(document_of({.count_in_body = true})));
}

}
}
