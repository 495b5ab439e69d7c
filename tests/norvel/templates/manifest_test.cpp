/*
 * Tests the reading and writing of template manifests as JSON, both whole and for the page
 * defaults alone. Refused texts are matched by a part of their message, since a position can
 * follow it; accepted ones are compared with default-built or filled records. The last test joins
 * both directions: what the writer produces must parse back to an equal Manifest. Parsing checks
 * form rather than meaning, so empty digests and zero sizes get through here.
 */
#include "templates/manifest.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace calvera::templates {
namespace {

std::string error_of(std::string_view text)
{
    auto r = parse_manifest(text);
    return r ? std::string("ok") : r.error().message();
}

TEST(ParseManifest, ReadsDefaultsAndAnyKeyOrder)
{
    // The templates key comes before schema, and the single template is an empty object, so the
    // template values checked below are defaults.
    auto m = parse_manifest(R"({"templates": [{}], "schema": 1})");
    ASSERT_TRUE(m) << m.error().message();
    EXPECT_EQ(m->schema, 1u);
    ASSERT_EQ(m->templates.size(), 1u);
    EXPECT_EQ(m->templates[0], Template{});
    const auto& d = m->templates[0].page_defaults;
    EXPECT_EQ(d.size, PageSize::A4);
    EXPECT_EQ(d.orientation, Orientation::Portrait);
    EXPECT_EQ(d.margins, (Margins{0.065, 0.065, 0.1, 0.1}));
    EXPECT_FALSE(d.width_mm || d.height_mm || d.margins_mm);

    // A null width reads the same as a missing one, and the writer then leaves the key out. The
    // whole number 1 is accepted for a margin, whereas 1.0 for schema is refused in the next test.
    auto pd = parse_page_defaults(R"({"width_mm": null, "margins": {"top": 1, "bottom": 0.1, "start": 0.1, "end": 0.1}})");
    ASSERT_TRUE(pd) << pd.error().message();
    EXPECT_FALSE(pd->width_mm);
    EXPECT_EQ(pd->margins.top, 1.0);
    EXPECT_EQ(page_defaults_to_pretty_json(*pd).find("width_mm"), std::string::npos);
}

TEST(ParseManifest, RefusesWithTheFaultNamed)
{
    struct Case {
        const char* text;
        const char* part;  // in the message
    };
    // The schema is refused at -1 and at 4294967296, which is 2^32 and one more than 32 unsigned
    // bits can hold; 1.0 fails for being written as a decimal. Variant names are matched by case,
    // so a4 is unknown although A4 exists. Null is refused for family, though width_mm accepts it.
    // A byte order mark before the brace counts as an unexpected character.
    const Case cases[] = {
        {R"({"schema": 1})", "missing field `templates`"},
        {R"({})", "missing field `schema`"},
        {R"({"schema": 1, "templates": [], "version": 2})", "unknown field `version`, expected one of `schema`, `templates`"},
        {R"({"schema": -1, "templates": []})", "invalid"},
        {R"({"schema": 4294967296, "templates": []})", "invalid"},
        {R"({"schema": 1.0, "templates": []})", "invalid type"},
        {R"({"schema": 1, "templates": [{"page_defaults": {}, "page_defaults": {}}]})", "duplicate field `page_defaults`"},
        {R"({"schema": 1, "templates": [{"version": 1}]})", "unknown field `version`"},
        {R"({"schema": 1, "templates": [{"priority": 1}]})", "invalid type"},
        {R"({"schema": 1, "templates": [{"page_defaults": {"size": "a4"}}]})", "unknown variant `a4`"},
        {R"({"schema": 1, "templates": [{"page_defaults": {"orientation": "Portrait"}}]})", "unknown variant `Portrait`"},
        {R"({"schema": 1, "templates": [{"page_defaults": {"margins": {"top": 1, "bottom": 1, "start": 1}}}]})",
         "missing field `end`"},
        {R"({"schema": 1, "templates": [{"page_defaults": {"margins_mm": {"top": 1, "bottom": 1, "start": 1, "end": 1, "x": 1}}}]})",
         "unknown field `x`"},
        {R"({"schema": 1, "templates": [{"variants": [{"language": "ar", "file": "a", "size": 1}]}]})",
         "missing field `sha256`"},
        {R"({"schema": 1, "templates": [{"variants": [{"language": "ar", "file": "a", "sha256": "", "size": 1.5}]}]})",
         "invalid type"},
        {R"({"schema": 1, "templates": [{"variants": [{"language": "ar", "file": "a", "sha256": "", "size": -1}]}]})",
         "invalid"},
        {R"({"schema": 1, "templates": [{"family": null}]})", "invalid type"},
        {R"({"schema": 1, "templates": []} x)", "trailing characters"},
        {"\xEF\xBB\xBF{\"schema\": 1, \"templates\": []}", "expected value"},
        {R"([1, []])", "invalid type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_NE(error_of(c.text).find(c.part), std::string::npos) << error_of(c.text);
    }
    // Whitespace after the closing brace is allowed, in contrast with the stray x in the table
    // above.
    EXPECT_EQ(error_of("{\"schema\": 1, \"templates\": []} \n\t\r"), "ok");
    EXPECT_EQ(error_of(R"({"schema": 1, "templates": [{"priority": "12"}]})"), "ok");
    // A zero size reads; validation refuses it later.
    EXPECT_EQ(error_of(R"({"schema": 1, "templates": [{"variants": [{"language": "ar", "file": "a", "sha256": "", "size": 0}]}]})"),
              "ok");
}

TEST(ParseManifest, EnumerationsReadAsANameOrAsAOneMemberObject)
{
    struct Case {
        const char* defaults;
        std::optional<PageSize> size;
        std::optional<Orientation> orientation;
        const char* error;  // part of the message when refused
    };
    // The object form must have exactly one member, the name, with null as its value: {"A4": 1}
    // and a second member are both refused. Rows that expect an error leave size and orientation
    // empty because the loop never reads them.
    const Case cases[] = {
        {R"({"size": "Letter"})", PageSize::Letter, std::nullopt, nullptr},
        {R"({"size": {"Letter": null}})", PageSize::Letter, std::nullopt, nullptr},
        {R"({"size": {"C5": null}, "orientation": {"landscape": null}})", PageSize::C5, Orientation::Landscape, nullptr},
        {R"({"size": "letter"})", std::nullopt, std::nullopt, "unknown variant `letter`, expected one of `A4`, `Letter`, `DL`, `C5`, `Custom`"},
        {R"({"size": {"letter": null}})", std::nullopt, std::nullopt, "unknown variant `letter`"},
        {R"({"size": {"A4": 1}})", std::nullopt, std::nullopt, "invalid type"},
        {R"({"size": {"A4": null, "DL": null}})", std::nullopt, std::nullopt, "expected"},
        {R"({"size": 0})", std::nullopt, std::nullopt, "expected value"},
        {R"({"margins": {"top": 0.1, "bottom": 0.1, "left": 0.1, "end": 0.1}})", std::nullopt, std::nullopt,
         "unknown field `left`, expected one of `top`, `bottom`, `start`, `end`"},
        {R"({"size": "A4", "colour": "blue"})", std::nullopt, std::nullopt,
         "unknown field `colour`, expected one of `size`, `orientation`, `margins`, `width_mm`, `height_mm`, `margins_mm`"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.defaults);
        // Each row is just the page_defaults object, so it is wrapped in a small manifest and goes
        // through the full parser.
        const std::string text = std::string(R"({"schema": 1, "templates": [{"page_defaults": )") + c.defaults + "}]}";
        auto m = parse_manifest(text);
        if (c.error) {
            ASSERT_FALSE(m);
            EXPECT_NE(m.error().message().find(c.error), std::string::npos) << m.error().message();
            continue;
        }
        ASSERT_TRUE(m) << m.error().message();
        const PageDefaults& d = m->templates.at(0).page_defaults;
        EXPECT_EQ(d.size, *c.size);
        EXPECT_EQ(d.orientation, c.orientation.value_or(Orientation::Portrait));
    }
    // A bilingual variant is one of the three languages; any other code is refused.
    const auto variant = [](const char* language) {
        return error_of(std::string(R"({"schema": 1, "templates": [{"variants": [{"language": ")") + language +
                        R"(", "file": "a", "sha256": "", "size": 1}]}]})");
    };
    EXPECT_EQ(variant("bi"), "ok");
    EXPECT_NE(variant("fr").find("unknown variant `fr`, expected one of `ar`, `en`, `bi`"), std::string::npos)
        << variant("fr");
}

TEST(ParseManifest, PositionAndNestingBudget)
{
    auto r = parse_manifest("{\"schema\": 1,\n \"templates\": 5}");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), TemplateErrorKind::Json);
    EXPECT_NE(r.error().message().find(" at line 2 column"), std::string::npos) << r.error().message();

    // Deep nesting under a key no record knows: it must still hit the budget, not pass as skipped.
    std::string deep = R"({"schema": 1, "templates": [], "x": )" + std::string(130, '[') + std::string(130, ']') + "}";
    // The 130 arrays inside the outer object make 131 levels. The brackets are balanced, so the
    // message must come from the depth and not from broken syntax.
    auto d = parse_manifest(deep);
    ASSERT_FALSE(d);
    EXPECT_NE(d.error().message().find("recursion limit exceeded"), std::string::npos) << d.error().message();
}

TEST(ManifestJson, WritesEveryKeyAndReadsBackEqual)
{
    Manifest m{1, {Template{}}};
    const std::string text = manifest_to_pretty_json(m);
    EXPECT_NE(text.find("  \"templates\": [\n    {\n      \"id\": \"\",\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"keywords_ar\": [],"), std::string::npos);
    EXPECT_NE(text.find("\"page_lock\": false,"), std::string::npos);
    EXPECT_NE(text.find("\"top\": 0.065,"), std::string::npos);
    // An unset width is left out, whereas empty lists and false are written; the text ends without
    // a newline.
    EXPECT_EQ(text.find("width_mm"), std::string::npos);
    EXPECT_NE(text.back(), '\n');

    Template t;
    t.id = "C01-01";
    t.name_ar = "خطاب \"رسمي\"\t\x01";
    t.page_sizes = {PageSize::Custom, PageSize::DL};
    t.orientations = {Orientation::Landscape};
    t.page_defaults.size = PageSize::Custom;
    t.page_defaults.width_mm = 100;
    t.page_defaults.height_mm = 150.25;
    t.page_defaults.margins_mm = Margins{10, 10, 12.5, 12.5};
    // The two variants leave different optional members empty, so both the filled and the empty
    // form of each makes the round trip. The upper-case digest must come back unchanged too.
    t.variants = {Variant{Language::Bi, "d/a.docx", std::string(64, 'A'), 99, "p.png", {}, {}, {}},
                  Variant{Language::En, "d/b.docx", std::string(64, 'b'), 1, {}, "e.docx", std::string(64, 'c'), 7}};
    t.branding_tags = {"org_name"};
    m.templates = {t, Template{}};
    const std::string written = manifest_to_pretty_json(m);
    // The whole width 100 is written as 100.0, which keeps it a decimal number in the text. An
    // empty preview is written as null, unlike the unset width above, so the reader must take null
    // back as empty.
    EXPECT_NE(written.find("\"width_mm\": 100.0"), std::string::npos) << written;
    EXPECT_NE(written.find("\"preview\": null"), std::string::npos);
    EXPECT_NE(written.find("\\u0001"), std::string::npos);
    auto back = parse_manifest(written);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(*back, m);
}

}
}
