/*
 * Checks how faces are built from font bytes and then found by style name. make_face settles
 * weight and slant from the font's tables, the style name and the variation axes, and missing
 * letter heights are derived from the ascent. For variable fonts, describe_faces lists the named
 * instances, add_font_files enters the new ones in the database, and find_face can also make an
 * instance from axis values written in braces after the style.
 */
#include "fonts/font_face.h"

#include "fixtures.h"
#include "fonts/font_db.h"
#include "fonts/matching.h"
#include "fonts/names.h"

#include <gtest/gtest.h>

namespace calvera::fonts {
namespace {

constexpr std::uint32_t kWght = make_tag('w', 'g', 'h', 't');
constexpr std::uint32_t kWdth = make_tag('w', 'd', 't', 'h');
constexpr std::uint32_t kItal = make_tag('i', 't', 'a', 'l');
constexpr std::uint32_t kSlnt = make_tag('s', 'l', 'n', 't');

TEST(MakeFace, WeightAndSlantFromTablesNamesAndAxes)
{
    struct Case {
        std::size_t builtin;
        std::string_view style;
        std::vector<Variation> variations;
        float weight;
        bool italic;
    };
    // A property's own axis decides first: 'wght' 650 beats the 600 that "SemiBold" gives, and
    // 'ital' 0.4 means upright despite "Italic". An axis for something else, such as 'wdth',
    // leaves the weight to the name. A slant of -12 makes the face italic; -0.05 is too slight.
    const Case cases[] = {
        {10, "Medium", {}, 500, false},                  // OS/2 weight class of a static font
        {3, "Regular", {}, 400, true},                   // its OS/2 selection says italic
        {0, "Oblique", {}, 400, true},                   // the name says so when the tables say upright
        {0, "SemiBold", {{kWdth, 100}}, 600, false},     // an instance without 'wght': from its name
        {0, "SemiBold", {{kWght, 650}}, 650, false},
        {0, "Italic", {{kItal, 0.4f}}, 400, false},      // 'ital' wins over the name
        {0, "Regular", {{kSlnt, -12}}, 400, true},
        {0, "Regular", {{kSlnt, -0.05f}}, 400, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        auto face = make_face(FontData::from_static(builtin_fonts()[c.builtin].data), 0, "F", std::string(c.style), "F",
                              c.variations);
        ASSERT_TRUE(face);
        EXPECT_EQ(face->weight, c.weight);
        EXPECT_EQ(face->italic, c.italic);
        EXPECT_EQ(face->variations, c.variations);
    }
}

TEST(MakeFace, CapAndXHeightFallBackOnTheAscent)
{
    auto bytes = fixtures::builtin_bytes(0);
    auto plain = fixtures::face_from(bytes);
    EXPECT_GT(plain->cap_height, 0);
    // The untouched font must not happen to match the fallback, or the check after patching would
    // prove nothing.
    EXPECT_NE(plain->cap_height, plain->ascent * 0.72);
    fixtures::patch16(bytes, "OS/2", 86, 0);  // sxHeight
    fixtures::patch16(bytes, "OS/2", 88, 0);  // sCapHeight
    auto face = fixtures::face_from(bytes);
    ASSERT_TRUE(face);
    EXPECT_DOUBLE_EQ(face->cap_height, face->ascent * 0.72);
    EXPECT_DOUBLE_EQ(face->x_height, face->ascent * 0.5);
    EXPECT_EQ(debug_string(*face), "FontFace(Fixture Regular)");
}

TEST(NamedInstances, DescribedOncePerNameAndMadeFromBraces)
{
    // Name 2 is "Regular" and name 1 "Source Sans 3": the second "Regular" instance is a duplicate.
    auto font = fixtures::add_table(fixtures::builtin_bytes(0), "fvar",
                                    fixtures::fvar_table({{2, 400}, {2, 700}, {1, 900}}));
    auto described = describe_faces(font, 0);
    ASSERT_EQ(described.size(), 2u);
    EXPECT_EQ(described[0].style, "Regular");
    EXPECT_EQ(described[0].variations, (std::vector<Variation>{{kWght, 400}}));
    EXPECT_EQ(described[1].style, "Source Sans 3");
    EXPECT_EQ(described[1].variations, (std::vector<Variation>{{kWght, 900}}));

    // Opened without directories, the database still holds the built-in fonts, Source Sans 3
    // Regular among them.
    auto db = open_font_db({});
    // The "Regular" instance is dropped as a face the table already has; the other is new.
    EXPECT_EQ(add_font_files(*db, {base::make_bytes(font)}), 1u);
    auto black = find_face(*db, "Source Sans 3", "Source Sans 3");
    ASSERT_TRUE(black);
    EXPECT_EQ(black->weight, 900);
    EXPECT_EQ(black->coords.size(), 1u);

    auto made = find_face(*db, "Source Sans 3", "Source Sans 3{wght:650}");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->weight, 650);
    EXPECT_EQ(made->style, "Source Sans 3{wght:650}");
    // A face made from braces is kept, so asking again gives the same one.
    EXPECT_EQ(find_face(*db, "Source Sans 3", "Source Sans 3{wght:650}"), made);
    // Spaces around tags and values are ignored, and when an axis is given twice the last value
    // wins, 300 over 700.
    auto twice = find_face(*db, "Source Sans 3", "Source Sans 3{ wght : 700 , wght:300}");
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->weight, 300);
    // One fault is enough to get no face at all: a tag without a value, a two-letter tag, a value
    // that is no number, or a trailing comma.
    for (std::string_view bad : {"Source Sans 3{wght}", "Source Sans 3{wg:700}", "Source Sans 3{wght:heavy}",
                                 "Source Sans 3{wght:700,}", "Plain{wght:700}"}) {  // the base face, Regular, is no variable face
        SCOPED_TRACE(bad);
        auto got = find_face(*db, "Source Sans 3", bad);
        EXPECT_FALSE(got) << (got ? debug_string(*got) : "");
    }
}

}
}
