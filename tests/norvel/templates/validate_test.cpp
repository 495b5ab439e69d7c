/*
 * Checks the rules that template metadata must pass, from single values (text, ids, paths,
 * digests, page defaults) up to whole templates and manifests that are built from them. Most tests
 * are tables whose rows give an input and the exact message expected, with ok for success. The
 * rows therefore fix the limits and also which rule answers first when an input breaks two.
 * Template cases start from one valid template and change a single aspect, so a refusal can be
 * traced to that change.
 */
#include "templates/validate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace calvera::templates {
namespace {

std::string error_of(const Result<void>& r) { return r ? std::string("ok") : r.error().message(); }

// Has the form of a SHA-256 digest, 64 hex digits. The validators look at the form, so no file
// needs to match it.
const std::string kDigest(64, 'a');

// The smallest template the tests need to pass. The id starts with the category, and A4 portrait
// has to be offered because the untouched page defaults ask for it.
Template valid_template()
{
    Template t;
    t.id = "C03-12";
    t.category = "C03";
    t.page_sizes = {PageSize::A4};
    t.orientations = {Orientation::Portrait};
    t.variants = {Variant{Language::Ar, "docs/a.docx", kDigest, 10, {}, {}, {}, {}}};
    return t;
}

TEST(ValidateMetadataText, BoundsAndControls)
{
    struct Case {
        std::string text;
        bool ok;
    };
    // The limit counts bytes: 16384 pass and 16385 do not. Tab, line feed and carriage return are
    // allowed among the control characters tried here. The row with a NUL gives its length, since
    // a plain literal would end at the NUL and leave a valid "a". The byte 0xff can never occur in
    // UTF-8.
    const Case cases[] = {
        {std::string(16384, 'x'), true},
        {std::string(16385, 'x'), false},
        {"a\tb\nc\rd", true},
        {std::string("a\0b", 3), false},
        {"\x1b", false},
        {"\x7f", false},
        {"\xc2\x85", false},       // U+0085, a C1 control
        {"\xc2\xa0", true},        // U+00A0, no control
        {"رسالة رسمية", true},
        {"", true},
        {"\xff", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.size());
        EXPECT_EQ(error_of(validate_metadata_text(c.text)), c.ok ? "ok" : "Oversized or invalid metadata text");
    }
    // A list has its own limit of 256 entries, and its entries must also pass the text rule.
    EXPECT_EQ(error_of(validate_metadata_list(std::vector<std::string>(256, "k"))), "ok");
    EXPECT_EQ(error_of(validate_metadata_list(std::vector<std::string>(257, "k"))), "Oversized metadata list");
    EXPECT_EQ(error_of(validate_metadata_list(std::vector<std::string>{"k", "\x01"})),
              "Oversized or invalid metadata text");
}

TEST(ValidateIds, CategoriesAndTemplateIds)
{
    // Codes run from C01 to C24 with a capital C and exactly two digits.
    for (auto code : {"C01", "C24", "C07"})
        EXPECT_TRUE(is_valid_category_code(code)) << code;
    for (auto code : {"C00", "C25", "c01", "C1", "C011", "D01"})
        EXPECT_FALSE(is_valid_category_code(code)) << code;
    // An id is a valid category code, a hyphen and two digits from 01 to 99.
    for (auto id : {"C07-01", "C07-99", "C24-10"})
        EXPECT_TRUE(is_valid_template_id(id)) << id;
    for (auto id : {"C07-00", "c07-01", "C25-01", "C07_01", "C07-1", "C07-011"})
        EXPECT_FALSE(is_valid_template_id(id)) << id;

    struct Case {
        const char* id;
        const char* category;
        const char* want;
    };
    // The two fields must agree and also be valid by themselves: C25-01 in C25 agrees but lies
    // outside the range.
    const Case cases[] = {
        {"C03-12", "C03", "ok"},
        {"C03-12", "C04", "Invalid template id/category"},
        {"C03-00", "C03", "Invalid template id/category"},
        {"C25-01", "C25", "Invalid template id/category"},
        {"c03-12", "C03", "Invalid template id/category"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        auto t = valid_template();
        t.id = c.id;
        t.category = c.category;
        EXPECT_EQ(error_of(validate_template(t)), c.want);
    }
}

TEST(ValidateAssetPath, PortableRelativeSegments)
{
    struct Case {
        std::string path;
        const char* want;
    };
    // Device names are matched on the stem before the extension, in either case: x/Com1.docx is
    // refused, while COM10, console and a bare COM pass. A leading dot segment or a parent segment
    // gets the relative message, but a dot segment further in counts as an unsafe component. The
    // length limit is 1024 bytes.
    const Case cases[] = {
        {"docs/a.docx", "ok"},
        {".hidden/a.docx", "ok"},
        {"COM10.docx", "ok"},
        {"console.docx", "ok"},
        {"CONTRACT.docx", "ok"},
        {"COM", "ok"},
        {"docs/a.", "Unsafe asset path component"},
        {"docs//a", "Unsafe asset path component"},
        {"docs/", "Unsafe asset path component"},
        {"docs/./a", "Unsafe asset path component"},
        {"nul", "Unsafe asset path component"},
        {"x/Com1.docx", "Unsafe asset path component"},
        {"LPT9.txt", "Unsafe asset path component"},
        {"a /b", "Unsafe asset path component"},
        {"a?b", "Unsafe asset path component"},
        {"/etc/passwd", "Asset path must be relative"},
        {"./a", "Asset path must be relative"},
        {"a/../b", "Asset path must be relative"},
        {"..", "Asset path must be relative"},
        {"c:a", "Unsafe asset path"},
        {"a\\b", "Unsafe asset path"},
        {"a\nb", "Unsafe asset path"},
        {"", "Unsafe asset path"},
        {std::string(1025, 'a'), "Unsafe asset path"},
        {std::string(1024, 'a'), "ok"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(error_of(validate_asset_path(c.path)), c.want);
    }
}

TEST(ValidateFileDigest, FormAndSize)
{
    // Capital hex digits are accepted, while a wrong length or a letter past f is not. The size
    // runs from 1 to 67108864 bytes, which is 64 MiB; zero is refused.
    EXPECT_EQ(error_of(validate_file_digest(std::string(64, 'F'), 1)), "ok");
    EXPECT_EQ(error_of(validate_file_digest(std::string(63, 'a'), 1)), "Invalid file hash or size");
    EXPECT_EQ(error_of(validate_file_digest(std::string(63, 'a') + "g", 1)), "Invalid file hash or size");
    EXPECT_EQ(error_of(validate_file_digest(kDigest, 0)), "Invalid file hash or size");
    EXPECT_EQ(error_of(validate_file_digest(kDigest, 67108864)), "ok");
    EXPECT_EQ(error_of(validate_file_digest(kDigest, 67108865)), "Invalid file hash or size");
}

TEST(ValidatePageDefaults, PaperAndMargins)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        PageDefaults d;
        const char* want;
    };
    // Applies one change to fresh defaults and returns them, so a row shows just what differs. The
    // comma operators in the rows join several assignments into one statement.
    const auto with = [](auto change) {
        PageDefaults d;
        change(d);
        return d;
    };
    // Custom paper needs both dimensions, finite, above zero and at most 1000 mm; other sizes may
    // carry none. The first two margins are the vertical pair. Landscape swaps the sides, so A4 is
    // then about 210.0086 mm high: 105 + 105 still fits, 105 + 106 does not. The fractional
    // margins are checked even when millimetre margins are given, as the last row shows.
    const Case cases[] = {
        {"default", PageDefaults{}, "ok"},
        {"custom", with([](auto& d) { d.size = PageSize::Custom, d.width_mm = 1000, d.height_mm = 1000; }), "ok"},
        {"custom wide", with([](auto& d) { d.size = PageSize::Custom, d.width_mm = 1000.5, d.height_mm = 10; }),
         "Custom stock requires bounded width_mm and height_mm"},
        {"custom zero", with([](auto& d) { d.size = PageSize::Custom, d.width_mm = 0, d.height_mm = 10; }),
         "Custom stock requires bounded width_mm and height_mm"},
        {"custom no height", with([](auto& d) { d.size = PageSize::Custom, d.width_mm = 10; }),
         "Custom stock requires bounded width_mm and height_mm"},
        {"custom inf", with([&](auto& d) { d.size = PageSize::Custom, d.width_mm = inf, d.height_mm = 10; }),
         "Custom stock requires bounded width_mm and height_mm"},
        {"a4 width", with([](auto& d) { d.width_mm = 100; }), "Physical dimensions require Custom stock"},
        // A4 is 297.0036 mm high: 297 of margins still leaves a sliver, 298 does not.
        {"a4 297", with([](auto& d) { d.margins_mm = Margins{150, 147, 10, 10}; }), "ok"},
        {"a4 298", with([](auto& d) { d.margins_mm = Margins{150, 148, 10, 10}; }),
         "Physical margins leave no content area"},
        {"a4 landscape 210",
         with([](auto& d) { d.orientation = Orientation::Landscape, d.margins_mm = Margins{105, 105, 10, 10}; }), "ok"},
        {"a4 landscape 211",
         with([](auto& d) { d.orientation = Orientation::Landscape, d.margins_mm = Margins{105, 106, 10, 10}; }),
         "Physical margins leave no content area"},
        {"zero margin", with([](auto& d) { d.margins_mm = Margins{0, 10, 10, 10}; }),
         "Physical margins leave no content area"},
        {"fraction 0.25", with([](auto& d) { d.margins.top = 0.25; }), "ok"},
        {"fraction above", with([](auto& d) { d.margins.top = 0.2500001; }),
         "Margins must be positive fractions <= 0.25"},
        {"fraction 0", with([](auto& d) { d.margins.end = 0; }), "Margins must be positive fractions <= 0.25"},
        {"fraction negative", with([](auto& d) { d.margins.start = -0.1; }),
         "Margins must be positive fractions <= 0.25"},
        {"fraction bad beside mm", with([](auto& d) { d.margins_mm = Margins{10, 10, 10, 10}, d.margins.top = 0; }),
         "Margins must be positive fractions <= 0.25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(error_of(validate_page_defaults(c.d)), c.want);
    }
}

TEST(ValidateTemplate, VariantsAndPageChoices)
{
    // Each row gets its own copy of the valid template, so changes do not carry over from one row
    // to the next.
    const auto with = [](auto change) {
        auto t = valid_template();
        change(t);
        return t;
    };
    const Variant en{Language::En, "b.docx", kDigest, 1, {}, {}, {}, {}};
    const Variant bi{Language::Bi, "c.docx", kDigest, 1, {}, {}, {}, {}};
    struct Case {
        const char* name;
        Template t;
        const char* want;
    };
    // The row with four variants also repeats English, yet the count is what gets reported, so it
    // is checked before duplicates. Page choices are compared with the defaults when there are
    // variants; without variants an empty size list passes.
    const Case cases[] = {
        {"valid", valid_template(), "ok"},
        {"three", with([&](auto& t) { t.variants.push_back(en), t.variants.push_back(bi); }), "ok"},
        {"four", with([&](auto& t) { t.variants = {t.variants[0], en, bi, en}; }),
         "Expected at most 3 language variants"},
        {"two ar", with([](auto& t) { t.variants.push_back(t.variants[0]); }), "Duplicate language variant"},
        {"example partial", with([](auto& t) { t.variants[0].example_file = "e.docx"; }),
         "Incomplete example integrity metadata"},
        {"example hash only", with([&](auto& t) { t.variants[0].example_sha256 = kDigest; }),
         "Incomplete example integrity metadata"},
        {"example whole", with([&](auto& t) {
             // File, digest and size of the example belong together: all three or none. The two
             // rows before set just one of them and fail.
             t.variants[0].example_file = "e.docx", t.variants[0].example_sha256 = kDigest,
             t.variants[0].example_size = 5;
         }),
         "ok"},
        {"bad file", with([](auto& t) { t.variants[0].file = "../a.docx"; }), "Asset path must be relative"},
        {"bad preview", with([](auto& t) { t.variants[0].preview = "p:x"; }), "Unsafe asset path"},
        {"bad size", with([](auto& t) { t.variants[0].size = 0; }), "Invalid file hash or size"},
        {"letter landscape missing",
         with([](auto& t) {
             // The template still offers A4 and portrait, so defaults of Letter and landscape are
             // not among its choices.
             t.page_defaults.size = PageSize::Letter, t.page_defaults.orientation = Orientation::Landscape;
         }),
         "Page choices must include authored defaults"},
        {"letter landscape offered", with([](auto& t) {
             t.page_defaults.size = PageSize::Letter, t.page_defaults.orientation = Orientation::Landscape;
             // The same defaults pass once both lists contain them.
             t.page_sizes = {PageSize::Letter}, t.orientations = {Orientation::Landscape};
         }),
         "ok"},
        {"no sizes", with([](auto& t) { t.page_sizes.clear(); }), "Page choices must include authored defaults"},
        {"no sizes without variants", with([](auto& t) { t.page_sizes.clear(), t.variants.clear(); }), "ok"},
        {"bad keyword", with([](auto& t) { t.keywords_en = {"\x02"}; }), "Oversized or invalid metadata text"},
        {"bad family", with([](auto& t) { t.family = "\x7f"; }), "Oversized or invalid metadata text"},
        {"many tags", with([](auto& t) { t.branding_tags.assign(257, "x"); }), "Oversized metadata list"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(error_of(validate_template(c.t)), c.want);
    }
}

TEST(ValidateManifest, SchemaCountAndDuplicateIds)
{
    // A manifest with no templates is valid as long as the schema is 1.
    Manifest m{1, {}};
    EXPECT_EQ(error_of(validate_manifest(m)), "ok");
    m.schema = 2;
    EXPECT_EQ(error_of(validate_manifest(m)), "Unsupported or oversized manifest");
    m.schema = 1;
    // These copies share one id, but the count is refused before duplicates are looked for.
    m.templates.assign(4097, valid_template());
    EXPECT_EQ(error_of(validate_manifest(m)), "Unsupported or oversized manifest");

    m.templates.clear();
    for (int i = 0; i < 4096; ++i) {
        auto t = valid_template();
        // Each category takes 99 ids: i = 98 gives C01-99 and i = 99 gives C02-01. At i = 2376 the
        // category would be 25, so the loop ends with 24 * 99 = 2376 templates, below the limit of
        // 4096.
        const int category = i / 99 + 1;
        if (category > 24)
            break;
        char id[32];
        std::snprintf(id, sizeof id, "C%02d-%02d", category, i % 99 + 1);
        t.id = id;
        // The first three characters of the id are the category, which keeps the pair in
        // agreement.
        t.category = t.id.substr(0, 3);
        m.templates.push_back(t);
    }
    // Holds each id the format allows once, so a full set is neither oversized nor taken for
    // duplicates.
    EXPECT_EQ(error_of(validate_manifest(m)), "ok");

    m.templates = {valid_template(), valid_template()};
    EXPECT_EQ(error_of(validate_manifest(m)), "Duplicate template id");
    // The second template's own fault comes first: the id is recorded only after it passed.
    m.templates[1].variants[0].size = 0;
    EXPECT_EQ(error_of(validate_manifest(m)), "Invalid file hash or size");
}

TEST(PaperSizes, TwipsToMillimetres)
{
    // A twip is 1/1440 inch, and whole twips cannot give exactly 210 mm: 11906 * 25.4 / 1440 =
    // 210.0086. Letter is 8.5 by 11 inches and converts without such a remainder, hence the
    // stricter comparison.
    EXPECT_NEAR(paper_mm(PageSize::A4).width, 210.0086, 1e-4);
    EXPECT_NEAR(paper_mm(PageSize::A4).height, 297.0036, 1e-4);
    EXPECT_DOUBLE_EQ(paper_mm(PageSize::Letter).width, 215.9);
    EXPECT_DOUBLE_EQ(paper_mm(PageSize::Letter).height, 279.4);
    EXPECT_NEAR(paper_mm(PageSize::DL).height, 219.9922, 1e-4);
    EXPECT_NEAR(paper_mm(PageSize::C5).width, 161.9956, 1e-4);
}

}
}
