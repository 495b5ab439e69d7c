// Charts and diagrams that another program offers as a choice beside an older form read from the
// chosen branch, or are kept whole when that branch names parts the package lacks.

#include "chart_diagram_roundtrip_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::docx {
namespace {

using namespace chart_diagram_roundtrip_fixtures;

TEST(ChartDiagramRoundTrip, ChartsAndDiagramsOfferedAsAChoiceReadFromTheChosenBranch)
{
    // An inline chart, an inline diagram and a floating chart, each saved and then wrapped in
    // alternate content the way other programs offer drawings beside an older form.
    const doc::Document inline_graphics = graphics_document();
    const doc::Document floating = floating_graphics_document();
    doc::Document d = inline_graphics;
    d.body = {inline_graphics.body[0], inline_graphics.body[kChartKinds], floating.body[0]};
    const auto before = graphics_of(d);
    ASSERT_EQ(before.size(), 3u);
    struct Case {
        const char* what;
        bool lose_parts;  // the chosen drawings name relationships the package does not have
    };
    const Case cases[] = {{"parts found", false}, {"parts missing", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DocxParts parts = write_story(d).value();
        for (auto& part : parts) {
            if (part.name != "word/document.xml")
                continue;
            std::string xml(part.bytes.begin(), part.bytes.end());
            std::size_t wrapped = 0;
            for (std::size_t from = xml.find("<w:drawing>"); from != std::string::npos;
                 from = xml.find("<w:drawing>", from + 1)) {
                const std::size_t to = xml.find("</w:drawing>", from) + 12;
                std::string drawing = xml.substr(from, to - from);
                if (c.lose_parts)
                    for (std::size_t at = drawing.find("r:"); at != std::string::npos; at = drawing.find("r:", at + 1))
                        if (drawing.compare(at, 6, "r:id=\"") == 0 || drawing.compare(at, 6, "r:dm=\"") == 0)
                            drawing.insert(at + 6, "gone");
                const std::string alternate = "<mc:AlternateContent><mc:Choice Requires=\"wps\">" + drawing +
                                              "</mc:Choice><mc:Fallback><w:t>older form</w:t></mc:Fallback>"
                                              "</mc:AlternateContent>";
                xml.replace(from, to - from, alternate);
                from += alternate.size() - 1;
                ++wrapped;
            }
            ASSERT_EQ(wrapped, 3u);
            part.bytes.assign(xml.begin(), xml.end());
        }
        const auto back = read_docx(pack_parts(parts).value());
        ASSERT_TRUE(back) << back.error().message();
        const auto after = graphics_of(*back);
        if (c.lose_parts) {
            // Nothing to show and nothing a save could carry: kept whole with the alternatives.
            EXPECT_TRUE(after.empty());
            std::size_t kept = 0;
            for (const auto& block : back->body)
                for (const IO& object : block->paragraph()->objects())
                    kept += object.kind() == doc::InlineObjectKind::Opaque;
            EXPECT_EQ(kept, 3u);
            continue;
        }
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(after[i]->placement, before[i]->placement);
            EXPECT_EQ(after[i]->alt, before[i]->alt);
            EXPECT_EQ(after[i]->graphic->chart, before[i]->graphic->chart);
            EXPECT_EQ(after[i]->graphic->smartArt, before[i]->graphic->smartArt);
            EXPECT_EQ(after[i]->graphic->items, before[i]->graphic->items);
        }
    }
}

}
}
