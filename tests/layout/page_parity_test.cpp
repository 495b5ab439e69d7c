// Lines per page against the figures another word processor gave for the same files: each document
// goes through the DOCX writer and reader first, so what is laid out is what was measured.

#include "parity_fixture.h"

#include "docx/read/read_docx.h"
#include "docx/write/write_docx.h"
#include "fonts/resolve.h"
#include "layout/page_driver.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

namespace calvera::layout {
namespace {

using tests::kParityFigures;
using tests::ParityCase;

// Lines per page as shown: a line run contributes its line count.
std::vector<int> lines_per_page(const DocLayout& layout)
{
    std::vector<int> out;
    for (const auto& page : layout.pages) {
        int lines = 0;
        for (const auto& item : page.body) {
            if (const auto* run = item.get_if<LineRun>())
                lines += static_cast<int>(run->end_line - run->first_line);
        }
        out.push_back(lines);
    }
    return out;
}

std::string case_name(const ParityCase& c)
{
    return fmt::format("{}{}", tests::parity_face_name(c.face), c.widow_control ? " widow" : "");
}

std::string join(const std::vector<int>& values)
{
    std::string out;
    for (const int v : values)
        out += (out.empty() ? "" : " ") + std::to_string(v);
    return out;
}

// Cases whose figures this layout does not reach yet, with what it gives instead. They are checked to
// still give exactly that, so an improvement or a regression shows.
struct KnownMismatch {
    ParityCase c;
    std::vector<int> observed;
};

const std::vector<KnownMismatch>& known_mismatches()
{
    static const std::vector<KnownMismatch> list = {};
    return list;
}

TEST(PageParity, LinesPerPageMatchTheMeasuredFigures)
{
    for (const auto& figures : kParityFigures) {
        const std::string name = case_name(figures.c);
        SCOPED_TRACE(name);
        if (!fonts::family_installed(tests::parity_face_name(figures.c.face))) {
            ADD_FAILURE() << name << ": the face is not installed";
            continue;
        }
        const doc::Document source = tests::parity_document(figures.c);
        auto bytes = docx::write_docx(source);
        ASSERT_TRUE(bytes) << bytes.error().message();
        auto document = docx::read_docx(*bytes);
        ASSERT_TRUE(document) << document.error().message();

        LayoutContext context;
        DocLayout layout;
        layout_document(layout, *document, context, print_layout_options(NumeralMode::Arabic));
        const std::vector<int> observed = lines_per_page(layout);
        const std::vector<int> expected(figures.lines_per_page);

        const KnownMismatch* known = nullptr;
        for (const auto& entry : known_mismatches()) {
            if (entry.c.face == figures.c.face && entry.c.widow_control == figures.c.widow_control)
                known = &entry;
        }
        if (known) {
            EXPECT_EQ(observed, known->observed) << name << " changed: now " << join(observed) << ", measured "
                                                 << join(expected);
            continue;
        }
        EXPECT_EQ(observed, expected) << name << ": " << join(observed) << " against " << join(expected);
    }
}

TEST(PageParity, TableAndFootnoteDocumentsTakeTheMeasuredPages)
{
    if (!fonts::family_installed("Liberation Serif"))
        GTEST_SKIP() << "Liberation Serif is not installed";
    for (const auto& figures : tests::kParityFlowFigures) {
        SCOPED_TRACE(static_cast<int>(figures.flow));
        auto bytes = docx::write_docx(tests::parity_flow_document(figures.flow));
        ASSERT_TRUE(bytes) << bytes.error().message();
        auto document = docx::read_docx(*bytes);
        ASSERT_TRUE(document) << document.error().message();
        LayoutContext context;
        DocLayout layout;
        layout_document(layout, *document, context, print_layout_options(NumeralMode::Arabic));
        EXPECT_EQ(layout.pages.size(), figures.pages) << join(lines_per_page(layout));
    }
}

}
}
