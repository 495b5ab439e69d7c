/*
 * Tests template search from the parts up: the category table, the folding of text, then ranked
 * matching over small catalogues built by hand. The query and the searched fields have to meet in
 * the same folded form, which is why accents, letter variants and digit styles are tested first by
 * themselves. The helpers make one-variant templates and reduce each result to id and score, so a
 * comparison covers order and points together.
 */
#include "templates/search.h"

#include "templates/categories.h"
#include "templates/validate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::templates {
namespace {

TEST(TemplateCategories, LookupByExactCode)
{
    ASSERT_EQ(template_categories().size(), 24u);
    EXPECT_EQ(template_category_by_code("C01")->name_en, "Correspondence and office administration");
    EXPECT_EQ(template_category_by_code("C12")->name_en, "Strategy and entrepreneurship");
    EXPECT_EQ(template_category_by_code("C24")->name_en, "Planning and productivity");
    EXPECT_EQ(template_category_by_code("C24")->name_ar, "التخطيط والإنتاجية");
    for (auto code : {"C00", "C25", "c01", "", "C1", "C01 "})
        EXPECT_FALSE(template_category_by_code(code)) << code;
    // Every code validation accepts resolves, and no other.
    for (const auto& c : template_categories())
        EXPECT_TRUE(is_valid_category_code(c.code)) << c.code;
}

TEST(NormalizeSearchText, FoldsScriptsDigitsAndSpaces)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"  Hello   World\t", "hello world"},
        {"\xef\xac\x81le", "file"},          // the fi ligature
        {"Stra\xc3\x9f" "e", "strasse"},     // sharp s
        {"Caf\xc3\xa9", "cafe"},
        {"أحمد إلى آمال", "احمد الي امال"},  // hamza and madda on alef, alef maksura
        {"مُدَرِّسَة", "مدرسه"},             // diacritics and teh marbuta
        {"كـتـاب", "كتاب"},                  // tatweel
        {"ی", "ي"},                          // Farsi yeh
        {"٢٠٢٤ ۱۲", "2024 12"},
        {"a\xc2\xa0\xe3\x80\x80" "b", "a b"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(normalize_search_text(c.in), c.out);
    }
}

// The category is the first three characters of the id, C01 for "C01-02". The one Arabic variant
// is needed, since a template without variants is left out of the results.
Template make(std::string id, std::string name_en, std::string priority = "P2")
{
    Template t;
    t.id = std::move(id);
    t.category = t.id.substr(0, 3);
    t.name_en = std::move(name_en);
    t.priority = std::move(priority);
    t.variants = {Variant{Language::Ar, "a.docx", std::string(64, 'a'), 1, {}, {}, {}, {}}};
    return t;
}

std::vector<std::pair<std::string, std::uint32_t>> run(std::span<const Template> catalogue, TemplateQuery query)
{
    std::vector<std::pair<std::string, std::uint32_t>> out;
    for (const auto& m : search_templates(catalogue, query))
        out.emplace_back(m.item->id, m.score);
    return out;
}

using Hits = std::vector<std::pair<std::string, std::uint32_t>>;

TEST(SearchTemplates, ScoresByFieldAndRanks)
{
    std::vector<Template> catalogue = {make("C01-02", "Invoice letter"), make("C01-01", "Invoice"),
                                       make("C02-01", "Agenda"), make("C03-01", "Memo")};
    catalogue[2].details_en = "with an invoice table";
    catalogue[3].keywords_en = {"invoice"};
    // An exact name scores 105, a name that holds the word among others 100, a keyword 65 and the
    // details 20.
    EXPECT_EQ(run(catalogue, {"INVOICE", {}, {}}),
              (Hits{{"C01-01", 105}, {"C01-02", 100}, {"C03-01", 65}, {"C02-01", 20}}));
    // Words are scored apart and added: both are found in the details, so 20 + 20 = 40. In the
    // next query the exact name gives 105 and the details 20, which makes 125.
    EXPECT_EQ(run(catalogue, {"invoice table", {}, {}}), (Hits{{"C02-01", 40}}));
    EXPECT_EQ(run(catalogue, {"agenda table", {}, {}}), (Hits{{"C02-01", 125}}));  // exact name, then details
    // One word without a match drops the template, whatever the other word scored.
    EXPECT_EQ(run(catalogue, {"agenda nowhere", {}, {}}), Hits{});
    // Category names are searched too: "Meetings and collaboration" is C02's.
    EXPECT_EQ(run(catalogue, {"meetings", {}, {}}), (Hits{{"C02-01", 30}}));
    EXPECT_EQ(run(catalogue, {"invoice", std::string("C01"), {}}), (Hits{{"C01-01", 105}, {"C01-02", 100}}));
    // These templates have just an Arabic variant, so the English filter leaves none.
    EXPECT_EQ(run(catalogue, {"invoice", {}, Language::En}), Hits{});
}

TEST(SearchTemplates, EmptyQueryOrdersByPriorityThenId)
{
    std::vector<Template> catalogue = {make("C01-03", "c", "P2"), make("C01-02", "b", "P1"),
                                       make("C01-01", "a", "P2"), make("C01-04", "d", "P")};
    catalogue.push_back(make("C01-05", "no variants"));
    catalogue.back().variants.clear();
    // Spaces fold to an empty query, where each score is 0. Priority is compared as text, so "P"
    // comes before "P1"; the two P2 entries then follow by id, and the one without variants is
    // missing.
    EXPECT_EQ(run(catalogue, {"   ", {}, {}}), (Hits{{"C01-04", 0}, {"C01-02", 0}, {"C01-01", 0}, {"C01-03", 0}}));
    EXPECT_EQ(run(catalogue, {"variants", {}, {}}), Hits{});
}

TEST(SearchTemplates, FoldedArabicAndQueryBounds)
{
    std::vector<Template> catalogue = {make("C01-01", "")};
    catalogue[0].name_ar = "رسالة الى مدير 2024";
    for (auto q : {"رسالة", "رساله", "إلى", "إلي", "مُدير", "٢٠٢٤", "۲۰۲۴"}) {
        SCOPED_TRACE(q);
        EXPECT_EQ(run(catalogue, {q, {}, {}}).size(), 1u);
    }
    std::string words;
    for (int i = 0; i < 64; ++i)
        words += "ر ";
    // Each word is a letter found in the name. 64 words still match; the string ends in a space,
    // so the letter added below is a 65th word and the query finds nothing.
    EXPECT_EQ(run(catalogue, {words, {}, {}}).size(), 1u);
    EXPECT_EQ(run(catalogue, {words + "ر", {}, {}}).size(), 0u);
    EXPECT_EQ(run(catalogue, {std::string(16385, 'r'), {}, {}}).size(), 0u);
}

}
}
