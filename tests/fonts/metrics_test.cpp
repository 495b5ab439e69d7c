/*
 * Checks the ascent and descent that line heights are built from, first on installed fonts and
 * then on patched copies of a built-in one. The patched cases follow the order of the sources: the
 * hhea values, then the OS/2 win values, then what the face itself stored when it was read. Each
 * patched font is made into a face before it is measured, so the stored values come from the
 * patched bytes too.
 */
#include "fonts/metrics.h"

#include "fonts/font_db.h"
#include "fonts/resolve.h"
#include "fixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace calvera::fonts {
namespace {

// Page counts against other word processors rest on these figures.
TEST(FaceVerticalMetrics, LinePitchOfThePageParityFaces)
{
    struct Case {
        std::string_view family;
        double size;
        double pitch;
    };
    const Case cases[] = {
        {"Liberation Serif", 12, 13.80},
        {"Carlito", 11, 13.43},
        {"Noto Naskh Arabic", 14, 23.84},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.family);
        if (!family_installed(c.family))
            GTEST_SKIP() << c.family << " is not installed (scripts/setup installs it)";
        auto resolved = resolve_family(c.family, false, false);
        // A substitute would put another font's figures under this family's name.
        ASSERT_FALSE(resolved.substituted);
        auto m = face_vertical_metrics(*resolved.face);
        // Font units are scaled to the text size: Liberation Serif's 13.80 at size 12 is 1.15 em.
        // The lower bound of 1 keeps a face with zero units per em from dividing by zero.
        double pitch = (m.ascent + m.descent) * c.size / std::max(resolved.face->units_per_em, 1.0);
        EXPECT_NEAR(pitch, c.pitch, 0.005);
    }
}

}
}

namespace calvera::fonts {
namespace {

// Source Sans 3 Regular has 1000 units per em; each case patches its hhea and OS/2 fields.
TEST(FaceVerticalMetrics, HheaThenWinValuesThenStoredValues)
{
    struct Case {
        std::string_view name;
        std::int16_t ascender;
        std::int16_t descender;
        std::int16_t line_gap;
        std::uint16_t win_ascent;
        std::uint16_t win_descent;
        std::uint32_t os2_length;  // 0 keeps the table's own
        // A negative value here marks a case where neither source is usable and the face's stored
        // values are expected.
        double ascent;
        double descent;
    };
    // With 1000 units per em the limit of two em is 2000, so 2100 is implausible in either table.
    // In the first case the gap of 90 is added to the ascent alone, 800 + 90 = 890, and the
    // descent stays 200.
    const Case cases[] = {
        {"positive line gap goes above the text", 800, -200, 90, 1000, 300, 0, 890, 200},
        {"negative line gap is ignored", 800, -200, -50, 1000, 300, 0, 800, 200},
        {"zero ascender falls to the win values", 0, -200, 0, 900, 300, 0, 900, 300},
        {"more than two em falls to the win values", 2100, 0, 0, 900, 300, 0, 900, 300},
        {"implausible win values too", 2100, 0, 0, 2100, 300, 0, -1, -1},
        {"short OS/2 table", 0, -200, 0, 900, 300, 70, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so no patch carries over to the next.
        auto bytes = fixtures::builtin_bytes(0);
        fixtures::patch16(bytes, "hhea", 4, std::uint16_t(c.ascender));
        fixtures::patch16(bytes, "hhea", 6, std::uint16_t(c.descender));
        fixtures::patch16(bytes, "hhea", 8, std::uint16_t(c.line_gap));
        // The win ascent and descent are at bytes 74 and 76 of OS/2. A table length of 70 ends
        // before both, so they can't be used even though their bytes are still in the file.
        fixtures::patch16(bytes, "OS/2", 74, c.win_ascent);
        fixtures::patch16(bytes, "OS/2", 76, c.win_descent);
        if (c.os2_length)
            fixtures::set_table_length(bytes, "OS/2", c.os2_length);
        auto face = fixtures::face_from(bytes);
        ASSERT_TRUE(face);
        ASSERT_EQ(face->units_per_em, 1000);
        auto m = face_vertical_metrics(*face);
        if (c.ascent < 0) {
            // The face's stored values, the ascent at least 1.
            EXPECT_EQ(m.ascent, std::max(face->ascent, 1.0));
            // The stored descent may be negative, below the baseline, while the metrics give it as
            // a positive distance.
            EXPECT_EQ(m.descent, std::fabs(face->descent));
        } else {
            EXPECT_EQ(m.ascent, c.ascent);
            EXPECT_EQ(m.descent, c.descent);
        }
    }
}

TEST(FaceVerticalMetrics, StoredAscentOfZeroGivesOne)
{
    auto bytes = fixtures::builtin_bytes(0);
    // Nothing plausible anywhere: hhea, OS/2 typographic and win values all zero.
    fixtures::patch16(bytes, "hhea", 4, 0);
    fixtures::patch16(bytes, "hhea", 6, 0);
    fixtures::patch16(bytes, "hhea", 8, 0);
    // The typographic values are cleared as well, because the stored ascent would otherwise not be
    // 0.
    fixtures::patch16(bytes, "OS/2", 68, 0);
    fixtures::patch16(bytes, "OS/2", 70, 0);
    fixtures::patch16(bytes, "OS/2", 74, 0);
    fixtures::patch16(bytes, "OS/2", 76, 0);
    auto face = fixtures::face_from(bytes);
    ASSERT_TRUE(face);
    EXPECT_EQ(face->ascent, 0);
    auto m = face_vertical_metrics(*face);
    EXPECT_EQ(m.ascent, 1.0);
    EXPECT_EQ(m.descent, 0.0);
}

}
}
