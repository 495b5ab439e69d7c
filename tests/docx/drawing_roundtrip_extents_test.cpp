// Turned drawings keep the effect extents around them through a save, and the save writes none
// below zero.

#include "drawing_roundtrip_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::docx {
namespace {

using namespace drawing_roundtrip_fixtures;

// Saves four turned pictures, scans the written XML for negative extents, then reads the file back
// and compares rotation and effects with what was set.
TEST(DrawingRoundTrip, TurnedDrawingsKeepTheirEffectExtentsAndWriteNoNegativeOnes)
{
    struct Case {
        const char* what;
        float w, h, rot;
        std::array<float, 4> effect;
    };
    // A quarter turn makes the 100 by 50 picture 50 wide, so its bounds change by (50 - 100) / 2 =
    // -25 on the left and right. That is where a negative extent could arise; the eighth turn
    // grows on both axes instead.
    const Case cases[] = {
        {"a wide picture turned a quarter", 100, 50, 90, {0, 0, 0, 0}},
        {"the same with effects around it", 100, 50, 90, {2, 3, 4, 5}},
        {"a tall picture turned three quarters", 40, 120, 270, {1, 0, 1, 0}},
        {"a wide picture turned an eighth", 100, 50, 45, {0, 6, 0, 6}},
    };
    doc::Document d = doc::new_document();
    const std::string media = doc::add_media(d, std::make_shared<const std::vector<std::uint8_t>>(kPng), "png");
    std::vector<IO> objects;
    for (const Case& c : cases) {
        IO::Image picture;
        picture.media = media;
        picture.w = c.w;
        picture.h = c.h;
        picture.placement = anchored();
        picture.placement.alt = {};
        picture.placement.rot = c.rot;
        picture.placement.effect = c.effect;
        objects.emplace_back(picture);
    }
    d.body.clear();
    d.body.push_back(doc::share_block(paragraph_of(objects, "Turned ")));
    const auto saved = write_docx(d).value();

    const PartTable table = open_package(saved).value();
    const base::Bytes* main = find_part(table, "word/document.xml");
    ASSERT_TRUE(main);
    const std::string xml((*main)->begin(), (*main)->end());
    std::size_t extents = 0;
    // Cuts out each tag up to its closing bracket; a quote followed by a minus sign marks a
    // negative attribute value.
    for (std::size_t at = xml.find("<wp:effectExtent "); at != std::string::npos; at = xml.find("<wp:effectExtent ", at + 1)) {
        const std::string tag = xml.substr(at, xml.find('>', at) - at);
        EXPECT_EQ(tag.find("\"-"), std::string::npos) << tag;
        ++extents;
    }
    // One tag per picture is required, otherwise the check in the loop could pass without having
    // seen any.
    EXPECT_EQ(extents, std::size(cases));

    // The objects come back in the order they were inserted, which is what lets back[i] be
    // compared with cases[i].
    const auto back = body_objects(read_docx(saved).value());
    ASSERT_EQ(back.size(), std::size(cases));
    for (std::size_t i = 0; i < back.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const auto& picture = std::get<IO::Image>(back[i].value);
        EXPECT_EQ(picture.placement.rot, cases[i].rot);
        // Extents are stored as whole EMU, so a value can move by a fraction of 1 / 12700 point,
        // about 0.00008, which is below the tolerance.
        for (std::size_t side = 0; side < 4; ++side)
            EXPECT_NEAR(picture.placement.effect[side], cases[i].effect[side], 1e-4) << "side " << side;
    }
}

}
}
