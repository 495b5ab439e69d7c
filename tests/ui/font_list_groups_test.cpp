/*
 * Checks how the font list is sorted into groups, how the coverage behind the groups is found, and
 * how a font name is drawn in its own face. Grouping takes the installed names, the recent ones
 * and a coverage lookup, which is a fixed table here, so those tests need no real fonts. The scan
 * tests read real faces and a cache shared by the whole process and tied to one font generation.
 * The picture tests draw names and inspect the pixels.
 */
#include "ui/widgets/font_list_groups.h"

#include "fonts/font_db.h"
#include "fonts/matching.h"
#include "ui/chrome/font_picker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace calvera::ui {
namespace {

using Kind = FontGroupKind;
using Names = std::vector<std::string>;

// Coverage as a scan would give it for the families of these tests.
FontCoverageLookup coverage_of_fixture()
{
    // An unknown family gives nullopt, which is not the same as a family known to cover nothing.
    // The first flag is Arabic coverage and the second Latin.
    return [](std::string_view family) -> std::optional<FontCoverage> {
        // Static, so the table outlives this function and the returned lookup can go on using it.
        // The string_view keys are good for as long, since they point at literals.
        static const std::map<std::string_view, FontCoverage> kKnown = {
            {"Arial", {false, true}}, {"Amiri", {true, true}},  {"Cairo", {true, true}},
            {"DejaVu Sans", {true, true}}, {"Noto Sans Arabic", {true, false}}, {"Times", {false, true}},
        };
        const auto found = kKnown.find(family);
        return found == kKnown.end() ? std::nullopt : std::optional<FontCoverage>(found->second);
    };
}

// The whole name has to match: a trailing space or the shorter "Noto Sans" is enough to miss,
// while lower case is not.
TEST(FontListGroups, KnownArabicFamiliesMatchWholeNamesInAnyCase)
{
    EXPECT_TRUE(is_arabic_font_family("Amiri"));
    EXPECT_TRUE(is_arabic_font_family("noto naskh arabic"));
    EXPECT_TRUE(is_arabic_font_family("IBM Plex Sans Arabic"));
    EXPECT_FALSE(is_arabic_font_family("Amiri "));
    EXPECT_FALSE(is_arabic_font_family("Noto Sans"));
    EXPECT_FALSE(is_arabic_font_family(""));
}

TEST(FontListGroups, GroupsInOrderWithTheirHeaders)
{
    const Names installed = {"Arial", "Amiri", "Cairo", "DejaVu Sans", "Noto Sans Arabic", "Times"};
    struct Case {
        const char* what;
        Names recent;
        bool arabic;
        bool complete;
        Names families;
        std::map<std::string, Kind> headers;
    };
    // A header is stored under the first family of its group, so moving a family to the front of a
    // group also changes the key. In the first case "Missing" is not installed and vanishes, and
    // Noto Sans Arabic comes last because it lacks Latin. In the second, Times is taken out of the
    // rest once it stands under Recent, and DejaVu Sans follows as a continuation because it
    // covers Arabic without being a known Arabic family.
    const Case cases[] = {
        {"a recent name in another case shows the installed spelling; Latin text after the scan: the Latin "
         "fonts follow without a label, the rest under Other",
         {"amiri", "Missing"}, false, true,
         {"Amiri", "Arial", "Cairo", "DejaVu Sans", "Times", "Noto Sans Arabic"},
         // The covering group takes the Arabic kind, whose label shows for Arabic text only.
         {{"Amiri", Kind::Recent}, {"Arial", Kind::Arabic}, {"Noto Sans Arabic", Kind::Other}}},
        {"Arabic text: the known Arabic families, then the others covering Arabic", {"Times"}, true, true,
         {"Times", "Amiri", "Cairo", "Noto Sans Arabic", "DejaVu Sans", "Arial"},
         {{"Times", Kind::Recent}, {"Amiri", Kind::Arabic}, {"DejaVu Sans", Kind::Continuation}, {"Arial", Kind::Other}}},
        {"before the scan is complete the rest follows the Arabic group under a bare rule", {}, true, false,
         {"Amiri", "Cairo", "Noto Sans Arabic", "Arial", "DejaVu Sans", "Times"},
         {{"Amiri", Kind::Arabic}, {"Arial", Kind::Continuation}}},
        {"no recent fonts, Latin text, scan running: one unnamed run", {}, false, false, installed,
         {{"Arial", Kind::Continuation}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FontGroups groups =
            group_font_families(installed, c.recent, coverage_of_fixture(), c.arabic, c.complete);
        EXPECT_EQ(groups.families, c.families);
        EXPECT_EQ(groups.headers, c.headers);
    }
}

TEST(FontListGroups, CoveringFontsTakeTheArabicLabelWhenNoKnownFamilyIsInstalled)
{
    const Names installed = {"Arial", "DejaVu Sans", "Times"};
    // No family here is a known Arabic one, so DejaVu Sans, which covers Arabic, opens the group
    // itself. It must get the Arabic header and not a continuation, which would have no group
    // above it to continue.
    const FontGroups groups = group_font_families(installed, {}, coverage_of_fixture(), true, true);
    EXPECT_EQ(groups.families, (Names{"DejaVu Sans", "Arial", "Times"}));
    EXPECT_EQ(groups.headers, (std::map<std::string, Kind>{{"DejaVu Sans", Kind::Arabic}, {"Arial", Kind::Other}}));
    EXPECT_EQ(font_group_label(Kind::Arabic, true), "Arabic");
    // The kind stays Arabic for Latin text and only its label is empty, so a caller has to expect
    // a header without words.
    EXPECT_EQ(font_group_label(Kind::Arabic, false), "");
    EXPECT_EQ(font_group_label(Kind::Continuation, true), "");
}

TEST(FontListGroups, AtMostEightRecentFamilies)
{
    Names installed;
    for (char c = 'A'; c <= 'J'; ++c)
        installed.push_back(std::string("Font ") + c);
    // Nine names in reverse, from "Font J" to "Font B". The first eight fill the recent group down
    // to "Font C", which leaves "Font A" and "Font B" to follow in installed order, so "Font A"
    // carries the header of the rest.
    const Names recent(installed.rbegin(), installed.rbegin() + 9);
    const FontGroups groups = group_font_families(installed, recent, {}, false, false);
    ASSERT_EQ(groups.families.size(), installed.size()) << "every family once";
    EXPECT_EQ(Names(groups.families.begin(), groups.families.begin() + 8), Names(recent.begin(), recent.begin() + 8));
    EXPECT_EQ(groups.families[8], "Font A") << "the ninth recent one stands among the rest";
    EXPECT_EQ(groups.headers.at("Font A"), Kind::Continuation);
}

// The scan reads the fonts' character maps: an Arabic face covers Arabic, a Latin one Latin only,
// and a family without a face counts as Latin.
TEST(FontListGroups, ScanReadsWhatTheFacesCover)
{
    fonts::FontDb& db = fonts::font_db();
    // Both fonts have to be present on the machine running the tests. Without this check a missing
    // Arabic font would show up only as Latin coverage, the answer for a family without a face.
    ASSERT_TRUE(fonts::family_is_known(db, "Noto Sans Arabic"));
    ASSERT_TRUE(fonts::family_is_known(db, "Liberation Serif"));
    EXPECT_EQ(scan_font_family(db, "Noto Sans Arabic").covers_arabic, true);
    EXPECT_EQ(scan_font_family(db, "Liberation Serif"), (FontCoverage{false, true}));
    EXPECT_EQ(scan_font_family(db, "No Such Family Anywhere"), (FontCoverage{false, true}));
}

// The background scan fills the cache for the generation it was started for; a new generation
// starts from nothing.
TEST(FontListGroups, BackgroundScanCompletesTheStatus)
{
    // The last name has no face, yet the scan has to record a result for it too, or the status
    // would never become complete.
    const Names families = {"Noto Sans Arabic", "Liberation Serif", "No Such Family Anywhere"};
    const std::uint64_t generation = fonts::font_generation(fonts::font_db());
    EXPECT_TRUE(font_scan_status(generation, {}).complete) << "nothing asked, nothing missing";
    FontScanStatus status = font_scan_status(generation, families);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The scan is started anew on each pass, so asking again while one is under way has to be
    // harmless. The loop ends after 30 seconds at the latest, and the assertion below then reports
    // it.
    while (!status.complete && std::chrono::steady_clock::now() < deadline) {
        start_font_scan(families, generation);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        status = font_scan_status(generation, families);
    }
    ASSERT_TRUE(status.complete);
    ASSERT_TRUE(font_scan_lookup(*status.results, "noto sans ARABIC"));
    EXPECT_TRUE(font_scan_lookup(*status.results, "noto sans ARABIC")->covers_arabic);
    EXPECT_EQ(font_scan_lookup(*status.results, "No Such Family Anywhere"), (FontCoverage{false, true}));
    // A name that was never scanned gives no result at all, unlike the missing family above, which
    // was scanned and counts as Latin.
    EXPECT_FALSE(font_scan_lookup(*status.results, "Never Asked"));

    // The snapshot taken stays as it was; the cache for another set of fonts starts empty.
    const FontScanStatus other = font_scan_status(generation + 1000, families);
    EXPECT_FALSE(other.complete);
    EXPECT_TRUE(font_scan_lookup(*status.results, "Liberation Serif"));
    // Back to the real generation so that other tests find the cache as the program would.
    (void)font_scan_status(generation, families);
}

TEST(FontPicker, LeadingCharactersCutOnCharacterBoundaries)
{
    EXPECT_EQ(leading_characters("abc", 2), "ab");
    EXPECT_EQ(leading_characters("abc", 10), "abc");
    // Each of the three letters takes two bytes in UTF-8, so two characters are four bytes.
    // Counting bytes would return only the first letter.
    EXPECT_EQ(leading_characters("\xD8\xA8\xD8\xAA\xD8\xAB", 2), "\xD8\xA8\xD8\xAA");
    EXPECT_EQ(leading_characters("", 3), "");
    EXPECT_EQ(leading_characters("x", 0), "");
}

// Red sits in the lowest byte and alpha in the highest, giving the bytes 200, 100, 50, 255 in
// memory on a little-endian machine.
constexpr std::uint32_t kInk = 200u | 100u << 8 | 50u << 16 | 255u << 24;

// A family's name is drawn in its own face: two families give different pictures of the same text.
TEST(FontPicker, NamePictureIsInTheFamilysFace)
{
    // The closing 2 is the pixel scale: a picture of 120 by 20 comes out as 240 by 40 pixels. The
    // flag before it chooses right alignment.
    const auto serif = render_font_name_picture("Liberation Serif", "Handgloves", 120, 20, 11, kInk, false, 2);
    const auto mono = render_font_name_picture("Liberation Mono", "Handgloves", 120, 20, 11, kInk, false, 2);
    ASSERT_TRUE(serif && mono);
    EXPECT_EQ(serif->width, 240u);
    EXPECT_EQ(serif->height, 40u);
    EXPECT_NE(serif->data, mono->data);
    // The ground is transparent and the glyphs in the ink.
    EXPECT_EQ(serif->data[3], 0);
    std::size_t opaque_ink = 0;
    for (std::size_t i = 0; i + 3 < serif->data.size(); i += 4) {
        // Only fully opaque pixels are held to the ink's red of 200; those on the edge of a glyph
        // are partly covered and need not show it.
        if (serif->data[i + 3] == 255) {
            ++opaque_ink;
            EXPECT_EQ(serif->data[i], 200);
        }
    }
    EXPECT_GT(opaque_ink, 0u);
    // Counts the pixels that are not fully transparent in the columns from x0 up to but not
    // including x1, over the full height. Alpha is the fourth byte, hence the + 3.
    const auto inked = [](const render::Pixmap& p, std::uint32_t x0, std::uint32_t x1) {
        std::size_t n = 0;
        for (std::uint32_t y = 0; y < p.height; ++y)
            for (std::uint32_t x = x0; x < x1; ++x)
                n += p.data[(std::size_t{y} * p.width + x) * 4 + 3] > 0;
        return n;
    };
    EXPECT_GT(inked(*serif, 0, 60), 0u) << "left-aligned: ink at the left";
    // The columns are in scaled pixels, so 0 to 60 is the left quarter of the 240 and 180 to 240
    // the right one. The shorter text leaves the left quarter empty when it is set against the
    // right edge.
    const auto right = render_font_name_picture("Liberation Serif", "Hand", 120, 20, 11, kInk, true, 2);
    ASSERT_TRUE(right);
    EXPECT_EQ(inked(*right, 0, 60), 0u) << "right-aligned for the Arabic interface";
    EXPECT_GT(inked(*right, 180, 240), 0u);
}

}
}
