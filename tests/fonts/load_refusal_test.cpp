// Under a FontLoadRefusal a lookup loads nothing, says so, and leaves no answer in the caches that
// a lookup free to load would then find instead of loading.

#include "fonts/font_db.h"

#include "fonts/fallback.h"
#include "fonts/internal.h"
#include "fonts/matching.h"
#include "fonts/resolve.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

namespace calvera::fonts {
namespace {

constexpr std::string_view kArabicFamily = "Noto Naskh Arabic";
constexpr char32_t kAlef = 0x0627;

// An empty face counts as not covering, so a lookup that finds nothing gives false here instead of
// dereferencing null.
bool covers(const FaceRef& face, char32_t c) { return face && face_covers_char(*face, c); }

bool has_family(const FontDb& db, std::string_view family)
{
    for (const auto& face : all_faces(db)) {
        if (face->family == family)
            return true;
    }
    return false;
}

TEST(FontLoadRefusal, LookupsThatWouldLoadLoadNothingAndAreNotRemembered)
{
    // A lookup takes the database as its argument because the test runs it twice on the same one,
    // first refused and then free, and expects false, then true.
    struct Case {
        const char* name;
        // The lookup; true when its answer is the one a loaded font gives.
        std::function<bool(FontDb&)> lookup;
    };
    const Case cases[] = {
        {"a character's fonts", [](FontDb& db) { return load_fonts_for_char(db, kAlef); }},
        {"a family", [](FontDb& db) {
             load_family_on_demand(db, kArabicFamily);
             return has_family(db, kArabicFamily);
         }},
        {"fallback for a character",
         [](FontDb& db) { return covers(fallback_face(db, kAlef, all_faces(db).front()->id, false, false), kAlef); }},
        {"fallback for a cluster", [](FontDb& db) {
             // Alef and lam together form the cluster, though only alef's coverage is checked in
             // the answer.
             const char32_t chars[] = {kAlef, 0x0644};
             return covers(fallback_face_for_chars(db, chars, all_faces(db).front()->id, false, false), kAlef);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a database of its own: the case ends by loading the font, and a later
        // lookup would then be answered from the loaded faces without wanting to load.
        auto db = open_font_db(font_directories());
        // The skip leaves the whole test, not just this case, so no later case runs either.
        if (!family_is_known(*db, kArabicFamily))
            GTEST_SKIP() << kArabicFamily << " is not installed (scripts/setup installs it)";
        const std::size_t faces = face_count(*db);
        const std::uint64_t generation = font_generation(*db);
        {
            // The refusal lasts as long as this object. The inner block ends it before the second
            // lookup, which must be free to load.
            const FontLoadRefusal refusal;
            // Creating the refusal doesn't set the flag; a lookup has to be turned down first.
            EXPECT_FALSE(refusal.refused());
            EXPECT_FALSE(c.lookup(*db));
            EXPECT_TRUE(refusal.refused());
        }
        EXPECT_EQ(face_count(*db), faces);
        EXPECT_EQ(font_generation(*db), generation);
        // Were alef recorded as tried, the free lookup below would take the recorded failure as
        // its answer and never load the font.
        EXPECT_FALSE(db->state().tried_chars.contains(kAlef));
        // Free to load again, the same lookup loads and answers with the loaded face.
        EXPECT_TRUE(c.lookup(*db));
        EXPECT_GT(face_count(*db), faces);
    }
}

TEST(FontLoadRefusal, LookupsOverLoadedFacesAreNotRefused)
{
    auto db = open_font_db(font_directories());
    if (!family_is_known(*db, kArabicFamily))
        GTEST_SKIP() << kArabicFamily << " is not installed (scripts/setup installs it)";
    const std::uint32_t primary = all_faces(*db).front()->id;
    // Loads the Arabic face before any refusal exists, so that the same request under the refusal
    // can be met from the table.
    const FaceRef loaded = fallback_face(*db, kAlef, primary, false, false);
    ASSERT_TRUE(covers(loaded, kAlef));
    // A character no font maps, tried once: later tries are answered from the tried set.
    EXPECT_FALSE(load_fonts_for_char(*db, 0x10FFFD));
    const std::size_t faces = face_count(*db);
    // Made only after the loading and the face count, so whatever it reports comes from the three
    // lookups below.
    const FontLoadRefusal refusal;
    EXPECT_EQ(fallback_face(*db, kAlef, primary, false, false), loaded);
    EXPECT_FALSE(load_fonts_for_char(*db, 0x10FFFD));
    load_family_on_demand(*db, kArabicFamily);
    EXPECT_EQ(face_count(*db), faces);
    EXPECT_FALSE(refusal.refused());
}

TEST(FontLoadRefusal, NestedRefusalsKeepTheOuterOnesAnswer)
{
    auto db = open_font_db(font_directories());
    if (!family_is_known(*db, kArabicFamily))
        GTEST_SKIP() << kArabicFamily << " is not installed (scripts/setup installs it)";
    // Both refusals are in force when the load is turned down. The inner one's end must neither
    // clear the flag nor keep it from the outer one.
    const FontLoadRefusal outer;
    {
        const FontLoadRefusal inner;
        EXPECT_FALSE(load_fonts_for_char(*db, kAlef));
        EXPECT_TRUE(inner.refused());
    }
    EXPECT_TRUE(outer.refused());
}

}
}
