/*
 * Pins the set of built-in faces: a database opened with no folders must list these 13, in this
 * order, with weights and slants that agree with their style names. Other tests pick faces by
 * their place in the list, so a change of order here reaches them too.
 */
#include "fonts/font_db.h"

#include "fonts/fallback.h"
#include "fonts/glyphs.h"
#include "fonts/matching.h"
#include "fonts/names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::fonts {
namespace {

TEST(FontDb, HoldsExactlyTheBuiltInFacesWithoutSystemFonts)
{
    auto db = open_font_db({});
    auto faces = all_faces(*db);
    struct Expected {
        std::string_view family;
        float weight;
        bool italic;
    };
    const Expected expected[] = {
        {"Source Sans 3", 400, false},  {"Source Sans 3", 600, false},  {"Source Sans 3", 700, false},
        {"Source Sans 3", 400, true},   {"Source Serif 4", 400, false}, {"Source Serif 4", 400, true},
        {"Source Serif 4", 600, false}, {"Source Serif 4", 700, false}, {"Source Serif 4", 700, true},
        {"Inter", 400, false},          {"Inter", 500, false},          {"Inter", 600, false},
        {"JetBrains Mono", 400, false},
    };
    // Ends the test on a different count, since the loop uses one index for both lists.
    ASSERT_EQ(faces.size(), std::size(expected));
    for (std::size_t i = 0; i < faces.size(); ++i) {
        SCOPED_TRACE(debug_string(*faces[i]));
        EXPECT_EQ(faces[i]->family, expected[i].family);
        EXPECT_EQ(faces[i]->weight, expected[i].weight);
        EXPECT_EQ(faces[i]->italic, expected[i].italic);
        // The style names are the files' own; the rules derived from them must agree with the tables.
        EXPECT_EQ(style_weight(faces[i]->style), expected[i].weight);
        EXPECT_EQ(style_is_italic(faces[i]->style), expected[i].italic);
        EXPECT_GT(faces[i]->units_per_em, 0);
        EXPECT_GT(faces[i]->ascent, 0);
        // Ids must rise strictly along the list, which also rules out two faces with the same id.
        if (i > 0) {
            EXPECT_GT(faces[i]->id, faces[i - 1]->id);
        }
    }
    // With no folders to walk, the scan finds nothing and adds no face.
    EXPECT_EQ(scan_system_fonts(*db), 0u);
    EXPECT_EQ(face_count(*db), 13u);
}

}
}
