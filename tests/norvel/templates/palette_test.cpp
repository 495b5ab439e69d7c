/*
 * Tests the choice of a palette by id, its use on the XML text of a document part, and the stored
 * choice. The palette named template is the common fallback: unknown ids, damaged preference files
 * and a missing file lead to it, and it leaves the XML as it was. The preference is kept in a
 * small JSON file in the folder that the caller names.
 */
#include "templates/palette.h"

#include "../../support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace calvera::templates {
namespace {

void put(const std::string& path, std::string_view text) { std::ofstream(path, std::ios::binary) << text; }

TEST(Palette, UnknownIdsAreTheTemplatesOwnColours)
{
    EXPECT_EQ(palette_by_name("green").colours.accent, 0x1E6B3Au);
    EXPECT_EQ(palette_by_name("slate").name_ar, "رمادي أردوازي");
    // "Green" differs from the known green by case alone, so the match is exact.
    for (const std::string_view id : {"", "Green", "none", "template"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(palette_by_name(id).id, "template");
        EXPECT_FALSE(palette_by_name(id).recolours());
    }
}

TEST(Palette, RecoloursOnlyWholeQuotedTemplateColours)
{
    struct Case {
        std::string_view palette;
        std::string_view xml;
        std::string_view want;
    };
    // Matching works on quoted text, not on attributes: in the corporate-blue row the quoted
    // 405497 inside a w:t changes while the bare one stays. Several template colours can share one
    // target, as 4D6375 and 653f91 both give 1E6B3A, and the original quote character is kept.
    const Case cases[] = {
        // Every accent becomes the accent, in either case and either quote.
        {"green", R"(<w:color w:val="4D6375"/><w:color w:val='653f91'/>)", R"(<w:color w:val="1E6B3A"/><w:color w:val='1E6B3A'/>)"},
        {"green", R"(<w:shd w:fill="F0F3F5"/><w:shd w:fill="F1ECF7"/>)", R"(<w:shd w:fill="E9F5EC"/><w:shd w:fill="E9F5EC"/>)"},
        {"green", R"(<w:top w:color="D3DFE4"/>)", R"(<w:top w:color="C3DCC9"/>)"},
        // Other colours, longer numbers, unclosed or mismatched quotes and bare digits stay.
        {"green", R"(<w:color w:val="405498"/>)", R"(<w:color w:val="405498"/>)"},
        {"corporate-blue", R"(<w:t>"405497" and 405497</w:t>)", R"(<w:t>"1F4E8C" and 405497</w:t>)"},
        {"green", R"(<a x="4054970"/><a y="405497'/>)", R"(<a x="4054970"/><a y="405497'/>)"},
        {"green", R"(<a x="405497)", R"(<a x="405497)"},
        {"template", R"(<w:color w:val="4D6375"/>)", R"(<w:color w:val="4D6375"/>)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        EXPECT_EQ(recolour_part_xml(c.xml, palette_by_name(c.palette)), c.want);
    }

    EXPECT_TRUE(is_recoloured_part("word/document.xml"));
    EXPECT_TRUE(is_recoloured_part("word/theme/theme1.xml"));
    EXPECT_FALSE(is_recoloured_part("word/_rels/document.xml.rels"));
    EXPECT_FALSE(is_recoloured_part("docProps/core.xml"));
    EXPECT_FALSE(is_recoloured_part("[Content_Types].xml"));
}

TEST(Palette, PreferenceRoundTripsAndFallsBackToTheTemplate)
{
    testing_support::TempFolder dir;
    EXPECT_EQ(read_palette_preference(dir.path()), "template");
    // Neither folder exists yet, so saving has to create both.
    const std::string folder = dir / "nested/templates";
    ASSERT_TRUE(save_palette_preference(folder, "teal"));
    EXPECT_EQ(read_palette_preference(folder), "teal");

    const std::string file = (std::filesystem::path(folder) / "template-palette.json").string();
    struct Case {
        std::string text;
        std::string_view want;
    };
    // The last row is well formed and names purple, but its padding takes it past 1024 bytes, and
    // it reads as template.
    const Case cases[] = {
        {R"({"schema": 1, "palette": "purple"})", "purple"},
        {R"({"palette": 3})", "template"},
        {R"(["palette", "purple"])", "template"},
        {R"({"palette": "purple")", "template"},
        {R"({"schema": 1})", "template"},
        {"{\"palette\": \"purple\", \"pad\": \"" + std::string(1024, 'x') + "\"}", "template"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        put(file, c.text);
        EXPECT_EQ(read_palette_preference(folder), c.want);
    }
}

TEST(Palette, SavingIntoAFileInPlaceOfTheFolderFails)
{
    testing_support::TempFolder dir;
    put(dir / "blocked", "not a folder");
    // A file stands where the folder should be, and the save must report this through its result.
    EXPECT_FALSE(save_palette_preference(dir / "blocked", "teal"));
}

}
}
