#include "pdf/pdf_export.h"

#include "pdf_export_fixtures.h"

#include <gtest/gtest.h>

using namespace pdf_export_fixtures;

namespace {

// Where the run's last glyph ends.
float right_edge(const paint::Glyphs& run)
{
    const auto& g = run.glyphs.back();
    return g.x + float(fonts::glyph_advance(*run.face, g.glyph) * run.size / run.face->units_per_em);
}

const fonts::FontFace& arabic() { return *fonts::resolve_family("Noto Naskh Arabic", false, false).face; }

std::string without_spaces(const std::string& text)
{
    std::istringstream in(text);
    std::string out;
    for (std::string w; in >> w;)
        out += w;
    return out;
}

TEST_F(PdfFiles, TextExtractsInLogicalOrderForLatinArabicAndMixedLines)
{
    doc::Document doc;
    struct Case {
        std::string name;
        std::vector<paint::Glyphs> runs;
        std::string want;
    };
    const std::string ar = "\u0645\u0631\u062d\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645";
    std::vector<Case> cases;
    cases.push_back({"latin", {shaped_run(latin(), "Hello, world of pages", 72, 100, 14, HB_DIRECTION_LTR)},
                     "Hello, world of pages"});
    cases.push_back({"arabic", {shaped_run(arabic(), ar, 72, 100, 16, HB_DIRECTION_RTL)}, ar});
    // An Arabic line with a Latin word inside: the first Arabic word at the right, the Latin word
    // in the middle, the last Arabic word at the left.
    const std::string ar1 = "\u0645\u0631\u062d\u0628\u0627", ar2 = "\u0628\u0627\u0644\u0639\u0627\u0644\u0645";
    // The spaces go with the Latin run: pdftotext moves a space at the edge of an Arabic run to
    // the other side of a neighbouring Latin word.
    auto left = shaped_run(arabic(), ar2, 72, 100, 14, HB_DIRECTION_RTL);
    auto middle = shaped_run(latin(), " Calvera ", right_edge(left), 100, 14, HB_DIRECTION_LTR);
    auto right = shaped_run(arabic(), ar1, right_edge(middle), 100, 14, HB_DIRECTION_RTL);
    cases.push_back({"mixed", {right, middle, left}, ar1 + " Calvera " + ar2});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ItemsPage page;
        for (const auto& r : c.runs)
            page.items.emplace_back(r);
        auto out = write_pdf_items(doc, {page}, PdfOptions{});
        ASSERT_TRUE(out) << out.error().message();
        const auto path = keep(out->bytes, c.name + ".pdf");
        expect_sound(path);
        // pdftotext re-spaces the words around a left-to-right word inside right-to-left text
        // on its own judgement (a space can move to the other side of the Latin word), so the
        // characters and their order are compared without the spaces.
        EXPECT_EQ(without_spaces(text_of(path)), without_spaces(c.want));
    }
}

}
