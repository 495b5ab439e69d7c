/*
 * Checks when fonts found in the system's directories are really loaded into a database, for a
 * character or for a family, and that nothing is loaded twice. Most tests open a fresh database,
 * make a lookup and compare the face count or the order of the families with what was there
 * before. Expected counts start from the 13 faces a new database holds, since opening it over the
 * directories only makes their families known. The last test runs lookups from several threads on
 * one shared database.
 */
#include "fonts/matching.h"

#include "fixtures.h"
#include "fonts/fallback.h"
#include "fonts/font_db.h"
#include "fonts/font_files.h"
#include "fonts/glyphs.h"
#include "fonts/internal.h"
#include "fonts/resolve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace calvera::fonts {
namespace {

// Only neighbouring repeats are dropped, so the names keep the order of the face table. A family
// whose faces stand apart would be listed twice.
std::vector<std::string> loaded_families(const FontDb& db)
{
    std::vector<std::string> out;
    for (const auto& f : all_faces(db))
        if (out.empty() || out.back() != f->family)
            out.push_back(f->family);
    return out;
}

TEST(LoadFontsForChar, SpacesAndControlsLoadNothing)
{
    auto db = open_font_db(font_directories());
    for (char32_t c : {U'\u00A0', U'\u3000', U' ', U'\n', U'\u0085'})
        EXPECT_FALSE(load_fonts_for_char(*db, c));
    // Still the count of a newly opened database: none of the five characters added a face.
    EXPECT_EQ(face_count(*db), 13u);
    // Nothing maps a private-use code point: the second try is answered from the tried set.
    EXPECT_FALSE(load_fonts_for_char(*db, 0x10FFFD));
    EXPECT_TRUE(db->state().tried_chars.contains(0x10FFFD));
    EXPECT_FALSE(load_fonts_for_char(*db, 0x10FFFD));
}

TEST(LoadFontsForChar, ScriptFamiliesComeBeforeTheGeneralList)
{
    struct Case {
        char32_t c;
        std::string_view first_loaded;
    };
    const Case cases[] = {
        {0x0627, "Noto Naskh Arabic"},
        {0x0E01, "Noto Sans Thai"},
        {0x0915, "Noto Sans Devanagari"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first_loaded);
        auto db = open_font_db(font_directories());
        if (!family_is_known(*db, c.first_loaded))
            GTEST_SKIP() << c.first_loaded << " is not installed (scripts/setup installs it)";
        EXPECT_TRUE(load_fonts_for_char(*db, c.c));
        auto families = loaded_families(*db);
        // The four built-in families come first in the table, so index 4 is the first family the
        // load added.
        ASSERT_GT(families.size(), 4u);
        EXPECT_EQ(families[4], c.first_loaded);
    }
}

TEST(LoadFontsForChar, TheTriedSetIsEmptiedWhenFull)
{
    // An empty directory offers no font to load, so the lookup below must fail and be recorded as
    // tried.
    fixtures::TempDir empty;
    auto db = open_font_db({empty.str()});
    auto& s = db->state();
    // Fills the set to 65,536 entries with 0xF0000 to 0xFFFFF, none of which is the alef looked up
    // next.
    for (char32_t c = 0xF0000; s.tried_chars.size() < 65'536; ++c)
        s.tried_chars.insert(c);
    EXPECT_FALSE(load_fonts_for_char(*db, 0x0627));
    // The full set was cleared before alef went in. Without the clearing it would hold 65,537
    // entries.
    EXPECT_EQ(s.tried_chars.size(), 1u);
    EXPECT_TRUE(s.tried_chars.contains(0x0627));
}

TEST(LoadFamilyOnDemand, LoadsEveryStyleOfTheFamilyOnce)
{
    auto db = open_font_db(font_directories());
    if (!family_is_known(*db, "Liberation Serif"))
        GTEST_SKIP() << "Liberation Serif is not installed (scripts/setup installs it)";
    load_family_on_demand(*db, "liberation serif");
    std::size_t count = face_count(*db);
    // The 13 faces of a new database and the family's four styles. The request was in lower case,
    // so family names match in any case.
    EXPECT_EQ(count, 17u);
    load_family_on_demand(*db, "Liberation Serif");
    EXPECT_EQ(face_count(*db), count);
    auto bold_italic = find_face(*db, "Liberation Serif", "Bold Italic");
    ASSERT_TRUE(bold_italic);
    EXPECT_EQ(bold_italic->weight, 700);
    EXPECT_TRUE(bold_italic->italic);
    // A catalogued family's regular face can be made without adding it to the table.
    auto carlito = face_for_family(*db, "Carlito");
    if (carlito) {
        EXPECT_EQ(carlito->style, "Regular");
        EXPECT_EQ(face_count(*db), count);
    }
    auto pickers = picker_family_names(*db, "en");
    // The picker names a family once, however many faces it has and whether it is built in or
    // loaded.
    EXPECT_EQ(std::count(pickers.begin(), pickers.end(), "Inter"), 1);
    EXPECT_EQ(std::count(pickers.begin(), pickers.end(), "Liberation Serif"), 1);
}

TEST(FontDb, AnswersFromManyThreadsAtOnce)
{
    auto db = open_font_db(font_directories());
    auto sans = find_face(*db, "Source Sans 3", "Regular");
    std::vector<std::thread> threads;
    const char32_t chars[] = {'A', 0x0627, 0x05D0, 0x0915, 0x4E2D, 0x1F600, 0x0E01, 0x10FFFD};
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round) {
                for (std::size_t i = 0; i < std::size(chars); ++i) {
                    // Each thread starts at its own place in the list, so different characters are
                    // asked for at once: thread 0 begins with 'A', thread 1 with 0x0627, and
                    // thread 7 with 0x10FFFD, wrapping round to 'A' next.
                    char32_t c = chars[(i + std::size_t(t)) % std::size(chars)];
                    auto face = fallback_face(*db, c, sans->id, t % 2 == 0, false);
                    if (face)
                        (void)glyph_outline(*db, *face, glyph_for_char(*face, c));
                    const char32_t pair[] = {c, 'a'};
                    (void)fallback_face_for_chars(*db, pair, sans->id, false, false);
                }
                (void)resolve_family(*db, t % 2 ? "Calibri" : "Times New Roman CYR", true, false);
            }
        });
    }
    // The threads use the database and the locals by reference, so all must end before these go
    // out of scope. Joining also keeps the last lookup free of concurrent loads.
    for (auto& t : threads)
        t.join();
    auto again = fallback_face(*db, 0x0627, sans->id, false, false);
    ASSERT_TRUE(again);
    EXPECT_TRUE(face_covers_char(*again, 0x0627));
}

}
}
