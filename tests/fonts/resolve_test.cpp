#include "fonts/resolve.h"

#include "fixtures.h"
#include "fonts/font_db.h"
#include "fonts/font_files.h"
#include "fonts/fallback.h"
#include "fonts/matching.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace calvera::fonts {
namespace {

TEST(StripFamilyScriptSuffix, OneTrailingSuffixInAnyCase)
{
    struct Case {
        std::string_view name;
        std::string_view stripped;
    };
    const Case cases[] = {
        {"Times New Roman CYR", "Times New Roman"},
        {"Arial (Arabic)", "Arial"},
        {"Tahoma  (Hebrew) ", "Tahoma"},
        {"Courier", "Courier"},
        {"Courier ", "Courier "},  // nothing stripped keeps the name as given
        {"Arial Greek CE", "Arial Greek"},
        {" CE", " CE"},  // the suffix alone is no family
        {"Calibri (vietnamese)", "Calibri"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(strip_family_script_suffix(c.name), c.stripped);
    }
}

// A database of the built-in faces and faces of the given families (copies of the built-in serif
// under other names): what a request resolves to does not depend on what this machine has installed.
std::unique_ptr<FontDb> db_with_families(const std::vector<std::string_view>& families)
{
    auto db = open_font_db({});
    std::vector<base::Bytes> files;
    for (std::string_view family : families)
        files.push_back(base::make_bytes(fixtures::renamed_font(fixtures::builtin_bytes(4), family)));
    EXPECT_EQ(add_font_files(*db, std::move(files)), families.size());
    return db;
}

// The families scripts/setup installs that the substitution lists name.
const std::vector<std::string_view> kSetupFamilies = {
    "Liberation Serif", "Liberation Sans",  "Liberation Mono",  "Carlito",    "Caladea",
    "Noto Naskh Arabic", "Noto Sans Arabic", "Noto Sans Hebrew", "DejaVu Sans", "Noto Serif"};

TEST(ResolveFamily, SubstitutesByTheRequestedName)
{
    auto db = db_with_families(kSetupFamilies);
    struct Case {
        std::string_view request;
        std::string_view family;
        bool substituted;
    };
    const Case cases[] = {
        {"Liberation Serif", "Liberation Serif", false},
        {"liberation serif", "Liberation Serif", false},
        {"Liberation Serif CYR", "Liberation Serif", false},
        // Each family's metric twin before any list of its kind.
        {"Times New Roman CYR", "Liberation Serif", true},
        {"Times New Roman", "Liberation Serif", true},
        {"Arial", "Liberation Sans", true},
        {"Courier New", "Liberation Mono", true},
        {"Calibri", "Carlito", true},
        {"Cambria", "Caladea", true},
        {"Georgia", "Caladea", true},
        {"B Nazanin", "Noto Naskh Arabic", true},
        {"Traditional Arabic", "Noto Naskh Arabic", true},
        {"IRANSans Medium", "Noto Sans Arabic", true},  // Persian by its prefix
        {"B Yekan", "Noto Sans Arabic", true},
        {"David", "Noto Sans Hebrew", true},
        {"Arial (Hebrew) Bold", "Noto Sans Hebrew", true},
        {"Fira Code", "Liberation Mono", true},
        {"Source Code Pro", "Liberation Mono", true},
        {"Ubuntu Mono", "Liberation Mono", true},
        {"PT Serif", "Caladea", true},
        {"Serif Sans Thing", "Carlito", true},  // "serif" and "sans": sans
        {"Lucida Sans Unicode", "Carlito", true},  // "unicode" is no "code"
        {"Fira Unicode Code", "Liberation Mono", true},
        {"   ", "Carlito", true},
        {"Wingdings", "DejaVu Sans", true},
        // None of the Palatino family's own stand-ins: the serif list.
        {"Palatino Linotype", "Caladea", true},
        {"Source Sans 3", "Source Sans 3", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        auto r = resolve_family(*db, c.request, false, false);
        ASSERT_NE(r.face, nullptr);
        EXPECT_EQ(r.face->family, c.family);
        EXPECT_EQ(r.substituted, c.substituted);
        EXPECT_FALSE(r.synthetic_bold);
        EXPECT_FALSE(r.synthetic_italic);
        // A second call is served from the memo with the same record.
        EXPECT_EQ(resolve_family(*db, c.request, false, false), r);
    }
}

// The Palatino family's stand-ins come before the serif list, in their order, whichever of them
// are installed (URW's and TeX Gyre's faces come with other packages).
TEST(ResolveFamily, PalatinoTakesItsOwnStandInsFirst)
{
    struct Case {
        std::initializer_list<std::string_view> extra;
        std::string_view family;
    };
    const Case cases[] = {
        {{}, "Caladea"},
        {{"P052"}, "P052"},
        {{"P052", "TeX Gyre Pagella"}, "TeX Gyre Pagella"},
        {{"URW Palladio L", "Book Antiqua"}, "Book Antiqua"},
    };
    for (const auto& c : cases) {
        std::vector<std::string_view> families(kSetupFamilies);
        families.insert(families.end(), c.extra);
        SCOPED_TRACE(std::string(c.family));
        auto db = db_with_families(families);
        for (std::string_view request : {"Palatino Linotype", "palatino", "Book Antiqua CE"}) {
            SCOPED_TRACE(request);
            auto r = resolve_family(*db, request, false, false);
            if (request == "Book Antiqua CE" && c.family == "Book Antiqua") {
                EXPECT_FALSE(r.substituted);  // the family itself, by its suffix-stripped name
            } else {
                EXPECT_TRUE(r.substituted);
            }
            EXPECT_EQ(r.face->family, c.family);
        }
    }
}

// On the machine's own fonts: whatever else is installed, a family resolves to itself or to its
// metric twin, which scripts/setup installs.
TEST(ResolveFamily, InstalledMetricTwins)
{
    struct Case {
        std::string_view request;
        std::string_view twin;
    };
    const Case cases[] = {{"Times New Roman", "Liberation Serif"}, {"Arial", "Liberation Sans"},
                          {"Courier New", "Liberation Mono"},      {"Calibri", "Carlito"},
                          {"Cambria", "Caladea"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        if (!family_installed(c.twin))
            GTEST_SKIP() << c.twin << " is not installed (scripts/setup installs it)";
        auto r = resolve_family(c.request, false, false);
        if (family_installed(c.request)) {
            EXPECT_FALSE(r.substituted);
        } else {
            EXPECT_EQ(r.face->family, c.twin);
            EXPECT_TRUE(r.substituted);
        }
    }
}

TEST(HasNamedSubstitutes, OnlyNamesNoRuleKnowsTakeTheGeneralList)
{
    for (std::string_view name : {"Times New Roman", "Times New Roman CYR", "arial", "Courier", "Cambria",
                                  "B Nazanin", "IRANSans Light", "David", "Ubuntu Mono", "PT Serif", "Wingdings"})
        EXPECT_TRUE(has_named_substitutes(name)) << name;
    for (std::string_view name : {"Calibri", "Mongolian Baiti", "Serif Sans Thing", ""})
        EXPECT_FALSE(has_named_substitutes(name)) << name;
}

TEST(ResolveFamily, StylesAndSyntheticBoldBelowSixHundred)
{
    auto db = open_font_db({});
    struct Case {
        std::string_view request;
        bool bold;
        bool italic;
        std::string_view family;
        std::string_view style_of;  // what the face's weight and slant must be
        float weight;
        bool face_italic;
        bool synthetic_bold;
        bool synthetic_italic;
    };
    const Case cases[] = {
        {"Source Sans 3", true, false, "Source Sans 3", "Bold", 700, false, false, false},
        {"Source Sans 3", false, true, "Source Sans 3", "Italic", 400, true, false, false},
        {"Source Serif 4", true, true, "Source Serif 4", "Bold Italic", 700, true, false, false},
        // Inter's nearest face to Bold is its SemiBold: 600 is bold enough.
        {"Inter", true, false, "Inter", "SemiBold", 600, false, false, false},
        {"Inter", false, true, "Inter", "Regular", 400, false, false, true},
        {"JetBrains Mono", true, true, "JetBrains Mono", "Regular", 400, false, true, true},
        // Not installed: the sans list ends in the built-in interface family.
        {"Calibri", true, false, "Source Sans 3", "Bold", 700, false, false, false},
        {"B Nazanin", false, false, "Source Serif 4", "Regular", 400, false, false, false},
        {"Courier New", false, false, "JetBrains Mono", "Regular", 400, false, false, false},
        {"Times New Roman CYR", false, true, "Source Serif 4", "Italic", 400, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.request) + (c.bold ? " bold" : "") + (c.italic ? " italic" : ""));
        auto r = resolve_family(*db, c.request, c.bold, c.italic);
        EXPECT_EQ(r.face->family, c.family);
        EXPECT_EQ(r.face->weight, c.weight);
        EXPECT_EQ(r.face->italic, c.face_italic);
        EXPECT_EQ(r.synthetic_bold, c.synthetic_bold);
        EXPECT_EQ(r.synthetic_italic, c.synthetic_italic);
    }
    // Every family name, in any script, still gets a face from the built-ins.
    for (std::string_view name : {"Noto Naskh Arabic", "Noto Sans Devanagari", "SimSun", "Noto Color Emoji",
                                  "Noto Sans Hebrew", "Meiryo", ""}) {
        SCOPED_TRACE(name);
        auto r = resolve_family(*db, name, false, false);
        ASSERT_NE(r.face, nullptr);
        EXPECT_TRUE(r.substituted);
    }
}

TEST(ResolveFamily, AddedFacesRefreshTheMemo)
{
    auto db = open_font_db({});
    auto before = resolve_family(*db, "Liberation Serif", false, false);
    EXPECT_EQ(before.face->family, "Source Serif 4");
    EXPECT_TRUE(before.substituted);
    auto bytes = read_font_file("/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf");
    if (!bytes)
        GTEST_SKIP() << "Liberation Serif is not installed (scripts/setup installs it)";
    auto generation = font_generation(*db);
    EXPECT_EQ(add_font_files(*db, {base::make_bytes(std::move(*bytes))}), 1u);
    EXPECT_NE(font_generation(*db), generation);
    auto after = resolve_family(*db, "Liberation Serif", false, false);
    EXPECT_EQ(after.face->family, "Liberation Serif");
    EXPECT_FALSE(after.substituted);
}

TEST(FindFace, FamilyAndStyleMatching)
{
    auto db = open_font_db({});
    struct Case {
        std::string_view family;
        std::string_view style;
        std::string_view want_family;
        float weight;
        bool italic;
    };
    const Case cases[] = {
        {"source sans 3", "BOLD", "Source Sans 3", 700, false},
        {"Inter", "Semi Bold", "Inter", 600, false},
        {"Inter", "semibold", "Inter", 600, false},
        {"Source Sans 3", "Black", "Source Sans 3", 700, false},  // nearest weight
        {"Source Serif 4", "Medium Italic", "Source Serif 4", 400, true},
        {"JetBrains Mono", "Italic", "JetBrains Mono", 400, false},  // upright only
        {"Source Sans 3 Semibold", "Regular", "Source Sans 3", 600, false},  // by the second family name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.family) + " / " + std::string(c.style));
        auto f = find_face(*db, c.family, c.style);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->family, c.want_family);
        EXPECT_EQ(f->weight, c.weight);
        EXPECT_EQ(f->italic, c.italic);
    }
    EXPECT_FALSE(find_face(*db, "Nothing Like It", "Regular"));
    // Axis settings on a face that is no variable font give nothing, and so do malformed ones.
    EXPECT_FALSE(find_face(*db, "Inter", "Regular{wght:700}"));
    EXPECT_FALSE(find_face(*db, "Inter", "Regular{wght700}"));
    auto f = resolve_face(*db, "Nothing Like It", "Bold");
    EXPECT_EQ(f->family, "Source Sans 3");
    EXPECT_EQ(f->weight, 700);
}

TEST(FamilyNames, ListedOnceInListOrder)
{
    auto db = open_font_db({});
    auto names = all_family_names(*db);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Inter"), 1);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](const auto& a, const auto& b) {
        return fonts::family_list_order(a, b);
    }));
}

}
}
