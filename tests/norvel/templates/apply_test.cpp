/*
 * Checks two steps that prepare a template for use: turning a page size, orientation and margins
 * into twips, and pairing the user's branding values with the template's tags. Tests start from
 * the template made by letter() and alter a detail at a time, then compare the full result or the
 * exact error message. Because the messages are compared as text, rewording one in the code under
 * test breaks these cases.
 */
#include "templates/apply.h"

#include <gtest/gtest.h>

namespace calvera::templates {
namespace {

// Folds success and failure into one string, so a table of cases can hold either outcome in a
// single column. The auto parameter lets it take the result of both functions.
std::string error_of(const auto& r) { return r ? std::string("ok") : r.error().message(); }

// Tests pick variants by position: index 0 is Arabic and index 1 is English. There are no branding
// tags and the margins keep their defaults, so a test that needs either sets it on its own copy.
Template letter()
{
    Template t;
    t.id = "C01-01";
    t.category = "C01";
    t.page_sizes = {PageSize::A4, PageSize::Letter};
    t.orientations = {Orientation::Portrait, Orientation::Landscape};
    t.variants = {Variant{Language::Ar, "ar.docx", std::string(64, 'a'), 1, {}, {}, {}, {}},
                  Variant{Language::En, "en.docx", std::string(64, 'b'), 1, {}, {}, {}, {}}};
    return t;
}

TEST(ApplyTemplatePageSetup, GeometryInTwips)
{
    auto t = letter();
    auto a4 = apply_template_page_setup(t, t.variants[1], PageSize::A4, Orientation::Portrait);
    ASSERT_TRUE(a4) << a4.error().message();
    // 210 mm × 1440 / 25.4 is 11905.5, rounded to 11906, and 297 mm gives 16838. The default
    // margins are fractions of the page: 0.065 × 16838 is 1094 and 0.1 × 11906 is 1191.
    EXPECT_EQ(*a4, (TemplatePageSetup{"en.docx", 11906, 16838, 1094, 1094, 1191, 1191, 1191, 1191, Language::En}));

    auto letter_landscape = apply_template_page_setup(t, t.variants[0], PageSize::Letter, Orientation::Landscape);
    ASSERT_TRUE(letter_landscape);
    // Landscape swaps the sides before the fractions are applied, so the top margin is taken from
    // the shorter side, 12240.
    EXPECT_EQ(letter_landscape->width, 15840u);
    EXPECT_EQ(letter_landscape->height, 12240u);
    EXPECT_EQ(letter_landscape->top, 796u);     // 0.065 × 12240 = 795.6
    EXPECT_EQ(letter_landscape->start, 1584u);  // 0.1 × 15840

    // Margins in millimetres take the place of the fractions. One inch, 25.4 mm, is 1440 twips;
    // the end margin alone is half that, so a mix-up of start and end would show.
    t.page_defaults.margins_mm = Margins{25.4, 25.4, 25.4, 12.7};
    auto physical = apply_template_page_setup(t, t.variants[0], PageSize::Letter, Orientation::Portrait);
    ASSERT_TRUE(physical);
    EXPECT_EQ(physical->top, 1440u);
    EXPECT_EQ(physical->start, 1440u);
    EXPECT_EQ(physical->end, 720u);
    EXPECT_EQ(physical->left, 720u);  // Arabic lines begin at the right
    EXPECT_EQ(physical->right, 1440u);
    // The same margins for the English variant: start now falls on the left, mirroring the Arabic
    // result above.
    auto english = apply_template_page_setup(t, t.variants[1], PageSize::Letter, Orientation::Portrait);
    EXPECT_EQ(english->left, 1440u);
    EXPECT_EQ(english->right, 720u);

    // A custom page has no built-in measures, so both sides must come from page_defaults in
    // millimetres.
    Template custom = letter();
    custom.page_sizes = {PageSize::Custom};
    custom.page_defaults.size = PageSize::Custom;
    custom.page_defaults.width_mm = 100;
    custom.page_defaults.height_mm = 200;
    auto c = apply_template_page_setup(custom, custom.variants[0], PageSize::Custom, Orientation::Portrait);
    ASSERT_TRUE(c) << c.error().message();
    // Rounding is to the nearest twip in both directions: 100 mm is 5669.3 and goes down, 200 mm
    // is 11338.6 and goes up.
    EXPECT_EQ(c->width, 5669u);
    EXPECT_EQ(c->height, 11339u);
    // Out-of-range lengths are clamped rather than wrapped: negative ones to 0, huge ones to the
    // largest 32-bit value.
    EXPECT_EQ(mm_to_twips(-5), 0u);
    EXPECT_EQ(mm_to_twips(1e12), 4294967295u);
}

TEST(ApplyTemplatePageSetup, Refusals)
{
    // Changes to t pile up through the test, so the portrait limit and the page lock, once set,
    // also hold for the later requests.
    auto t = letter();
    EXPECT_EQ(error_of(apply_template_page_setup(t, t.variants[0], PageSize::DL, Orientation::Portrait)),
              "Unsupported page setup");
    t.orientations = {Orientation::Portrait};
    EXPECT_EQ(error_of(apply_template_page_setup(t, t.variants[0], PageSize::A4, Orientation::Landscape)),
              "Unsupported page setup");
    // The request is the one just refused as unsupported; with the lock on, the lock's message
    // wins.
    t.page_lock = true;
    EXPECT_EQ(error_of(apply_template_page_setup(t, t.variants[0], PageSize::A4, Orientation::Landscape)),
              "Page geometry is locked for this template");
    auto other = t.variants[0];
    other.sha256 = std::string(64, 'A');  // the same digest in capitals is no match
    EXPECT_EQ(error_of(apply_template_page_setup(t, other, PageSize::A4, Orientation::Portrait)),
              "Variant does not belong to template");
    other = t.variants[0];
    other.file = "../x.docx";
    EXPECT_EQ(error_of(apply_template_page_setup(t, other, PageSize::A4, Orientation::Portrait)),
              "Asset path must be relative");
    // Listing Custom is not enough, since page_defaults still gives no width.
    t.page_sizes.push_back(PageSize::Custom);
    EXPECT_EQ(error_of(apply_template_page_setup(t, t.variants[0], PageSize::Custom, Orientation::Portrait)),
              "Missing custom width");
    // Custom remains listed without a width, but A4 is asked for and the margin, 0.3 against a
    // limit of 0.25, is what gets reported.
    t.page_defaults.margins.top = 0.3;
    EXPECT_EQ(error_of(apply_template_page_setup(t, t.variants[0], PageSize::A4, Orientation::Portrait)),
              "Margins must be positive fractions <= 0.25");
}

TEST(ResolveBrandingFields, TagsUnmatchedAndColour)
{
    auto t = letter();
    // Tags need a lower-case language prefix to be filled here: the bare name and the "AR:" one
    // get no replacement, and neither does the "bi:" one, which leaves the email without a place.
    t.branding_tags = {"en:sender_organization", "ar:organization_name", "sender_organization", "bi:email_address",
                       "AR:phone_number", "en:phone_number"};
    BrandingFields f;
    f.company_name = "شركة النور";
    f.email = "a@b.example";
    f.phone = "+966";
    auto plan = resolve_branding_fields(t, f);
    ASSERT_TRUE(plan) << plan.error().message();
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // One value may fill several tags, as the company name does, and the pairs come out sorted by
    // tag rather than in the template's order.
    EXPECT_EQ(plan->replacements, (Pairs{{"ar:organization_name", "شركة النور"},
                                         {"en:phone_number", "+966"},
                                         {"en:sender_organization", "شركة النور"}}));
    // Lists just the values that were supplied and found no tag; fields left unset, such as the
    // contact, do not appear.
    EXPECT_EQ(plan->unmatched, std::vector<std::string>{"email"});

    BrandingFields only_company;
    only_company.company_name = "X";
    EXPECT_EQ(resolve_branding_fields(letter(), only_company)->unmatched, std::vector<std::string>{"company_name"});

    struct Case {
        const char* colour;
        const char* want;
    };
    // The leading # is optional and letters may be of either case. The refusals are five digits,
    // seven digits, and six characters with a G among them.
    const Case cases[] = {{"#a1B2c3", "ok"},  {"a1B2c3", "ok"},
                          {"#a1b2c", "Brand colour must be six hexadecimal digits"},
                          {"a1b2c3d", "Brand colour must be six hexadecimal digits"},
                          {"a1b2cG", "Brand colour must be six hexadecimal digits"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colour);
        BrandingFields g;
        g.colour = c.colour;
        auto r = resolve_branding_fields(letter(), g);
        EXPECT_EQ(error_of(r), c.want);
        if (r) {
            // A well-formed colour is still reported as unmatched, because this template has no
            // tags.
            EXPECT_EQ(r->unmatched, std::vector<std::string>{"colour"});
        }
    }
    BrandingFields logo;
    logo.logo_image = std::vector<std::uint8_t>{1, 2};
    EXPECT_EQ(resolve_branding_fields(letter(), logo)->unmatched, std::vector<std::string>{"logo_image"});
    BrandingFields bell;
    // A control character is refused outright, even though no tag would have used the text.
    bell.contact = "\a";
    EXPECT_EQ(error_of(resolve_branding_fields(letter(), bell)), "Oversized or invalid metadata text");
}

}
}
