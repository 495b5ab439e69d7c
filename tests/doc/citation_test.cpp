/*
 * Pins the exact text that citation formatting, code parsing and bibliography ordering give. The
 * formatting tests build sources in memory and hand them, with a style name and a number, to a
 * formatter, then compare the whole string, so punctuation and spacing count too. The last test
 * goes through a document instead: its citation fields name sources by tag, and those tags decide
 * which sources are listed and in what order.
 */
#include "doc/citation.h"

#include "doc/construct.h"
#include "doc/edit/edit.h"
#include "doc/model_fields.h"

#include <gtest/gtest.h>

namespace calvera::doc {
namespace {

// Fields not passed here keep their defaults, so an entry shows a publisher, journal or address
// only when the test sets one afterwards.
Source source(std::string author, std::string year, std::string title)
{
    Source s;
    s.author = std::move(author);
    s.year = std::move(year);
    s.title = std::move(title);
    return s;
}

TEST(Citation, LooksStylesUpByNameAliasAndFileName)
{
    // Lookup ignores case and outer blanks, and takes the display name, a short alias or a style
    // sheet's file name. Plain "GOST" has to settle on one of two styles, the name sort. The row
    // spelled "ISO690Nmerical.XSL" pins that spelling as accepted, so keep it as it stands.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"APA", "APA"},
        {" apa ", "APA"},
        {"APASixthEditionOfficeOnline.xsl", "APA"},
        {"GOST", "GOST (name sort)"},
        {"gostname", "GOST (name sort)"},
        {"GOSTTitle.XSL", "GOST (title sort)"},
        {"Harvard (Anglia)", "Harvard (Anglia)"},
        {"HarvardAnglia2008OfficeOnline.xsl", "Harvard (Anglia)"},
        {"iso690numerical", "ISO 690 (numerical)"},
        {"ISO690Nmerical.XSL", "ISO 690 (numerical)"},
        {"iso690", "ISO 690 (author-date)"},
        {"GB7714", "GB/T 7714"},
        {"ieee", "IEEE"},
    };
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(std::string(name));
        const auto found = citation_style_by_name(name);
        // Stops the test before an empty result is dereferenced on the next line.
        ASSERT_TRUE(found);
        EXPECT_EQ((*found)->name, expected);
    }
    // A bare extension, an empty name and an unlisted style give an empty result, not a default
    // style.
    for (std::string_view name : {"xsl", "", "Vancouver"})
        EXPECT_FALSE(citation_style_by_name(name)) << name;
    EXPECT_EQ(citation_styles().size(), 12U);
}

TEST(Citation, FormatsNames)
{
    // The number picks order, initials and capitals together: 2 gives "Smith, J. R.", while 6
    // gives "SMITH J R", with a capital family name and no comma or dots.
    const std::pair<std::uint8_t, std::string_view> cases[] = {
        {0, "Smith, John Ronald"}, {1, "John Ronald Smith"}, {2, "Smith, J. R."}, {3, "J. R. Smith"},
        {4, "Smith J. R."},        {5, "SMITH, John Ronald"}, {6, "SMITH J R"},
    };
    for (const auto& [format, expected] : cases)
        EXPECT_EQ(format_person_name(format, "Smith", "John Ronald"), expected) << int(format);
    // With one half of the name missing, the separator goes too. Format 5 capitalises just the
    // family name, so a lone "Kate" stays as it is.
    EXPECT_EQ(format_person_name(2, "Smith", ""), "Smith");
    EXPECT_EQ(format_person_name(5, "", "Kate"), "Kate");
    // Capitals have to work beyond ASCII.
    EXPECT_EQ(format_person_name(5, "Øre", ""), "ØRE");
    // Without a comma the last word becomes the family name, so "Jr" is taken for one. PersonName
    // lists the family name first.
    EXPECT_EQ(parse_author_names("Ronald Smith Jr"), (std::vector<PersonName>{{"Jr", "Ronald Smith"}}));
    // Semicolons part the authors, the blank piece between two of them is skipped, and a single
    // word is a family name with no given name.
    EXPECT_EQ(parse_author_names(" Smith, J. R. ;; Plato "),
              (std::vector<PersonName>{{"Smith", "J. R."}, {"Plato", ""}}));
    EXPECT_EQ(name_initials("John Ronald", false), "J R");
    EXPECT_EQ(name_initials("", true), "");
}

TEST(Citation, GivesTheInTextCitationOfEveryStyle)
{
    const Source two = source("Smith, John; Jones, Kate", "2020", "Deep Water");
    // The same source, number 3 and page 12 go through each style. Numeric styles print the 3 and
    // leave out the authors, author-date styles do the reverse, IEEE drops the page and MLA drops
    // the year.
    const std::pair<std::string_view, std::string_view> with_pages[] = {
        {"APA", "(Smith & Jones, 2020, p. 12)"},
        {"Chicago", "(Smith and Jones 2020, 12)"},
        {"GB/T 7714", "[3, 12]"},
        {"GOST (name sort)", "[3, p. 12]"},
        {"GOST (title sort)", "[3, p. 12]"},
        {"Harvard (Anglia)", "(Smith and Jones, 2020, p. 12)"},
        {"IEEE", "[3]"},
        {"ISO 690 (author-date)", "(Smith and Jones 2020, p. 12)"},
        {"ISO 690 (numerical)", "(3, p. 12)"},
        {"MLA", "(Smith and Jones 12)"},
        {"SIST02", "(3, p. 12)"},
        {"Turabian", "(Smith and Jones 2020, 12)"},
    };
    for (const auto& [style, expected] : with_pages) {
        SCOPED_TRACE(std::string(style));
        EXPECT_EQ(format_citation_text(two, style, 3, "12"), expected);
    }
    // Empty pages take their separator and "p." with them.
    EXPECT_EQ(format_citation_text(two, "IEEE", 3, ""), "[3]");
    EXPECT_EQ(format_citation_text(two, "APA", 1, ""), "(Smith & Jones, 2020)");
    // Without an author the title stands in, so the citation still points at something.
    EXPECT_EQ(format_citation_text(source("", "2020", "Deep Water"), "APA", 1, ""), "(Deep Water, 2020)");
    // Three authors part the styles: APA shortens to "et al.", while Harvard still names each of
    // them.
    const Source three = source("Smith, A; Jones, B; Brown, C", "2020", "T");
    EXPECT_EQ(format_citation_text(three, "APA", 1, ""), "(Smith et al., 2020)");
    EXPECT_EQ(format_citation_text(three, "Harvard", 1, ""), "(Smith, Jones and Brown, 2020)");
    // An unknown style formats as APA here, although citation_style_by_name gives nothing for an
    // unknown name.
    EXPECT_EQ(format_citation_text(two, "unknown style", 1, ""), "(Smith & Jones, 2020)");
}

TEST(Citation, GivesBibliographyEntries)
{
    Source book = source("Smith, John", "2020", "Deep Water");
    book.publisher = "Harbor";
    EXPECT_EQ(format_bibliography_entry(book, "APA", 1), "Smith, J. (2020). Deep Water. Harbor.");
    // Unlike the in-text form, the entry doesn't move the title to the front; it simply begins
    // with the year.
    Source anonymous = book;
    anonymous.author.clear();
    EXPECT_EQ(format_bibliography_entry(anonymous, "APA", 1), "(2020). Deep Water. Harbor.");
    Source undated = book;
    undated.year.clear();
    EXPECT_EQ(format_bibliography_entry(undated, "APA", 1), "Smith, J. (n.d.). Deep Water. Harbor.");
    // A title that ends in a full stop doesn't get a second one.
    Source dotted = book;
    dotted.title = "Deep Water.";
    EXPECT_EQ(format_bibliography_entry(dotted, "APA", 1), "Smith, J. (2020). Deep Water. Harbor.");

    // Four authors show where styles cut the list: GB/T 7714 names three and adds "et al.", IEEE
    // names all four. The address adds "/OL" to the GB/T mark.
    Source article = source("Smith, John; Jones, Kate; Brown, Lee; Green, Ann", "2019", "Waves");
    article.journal = "Sea Review";
    article.pages = "3-9";
    article.url = "http://x.example";
    EXPECT_EQ(format_bibliography_entry(article, "GB/T 7714", 4),
              "[4] SMITH J, JONES K, BROWN L, et al. Waves[J/OL]. Sea Review, 2019: 3-9. http://x.example.");
    EXPECT_EQ(format_bibliography_entry(article, "IEEE", 2),
              "[2] J. Smith, K. Jones, L. Brown, A. Green, \u201CWaves,\u201D Sea Review, 3-9, 2019. http://x.example");
    Source pair = source("Smith, John; Jones, Kate", "2019", "Waves");
    // MLA shortens to "et al." from two authors on. Chicago, below, names both but inverts just
    // the first.
    EXPECT_EQ(format_bibliography_entry(pair, "MLA", 1), "Smith, John, et al. \u201CWaves.\u201D 2019.");
    pair.city = "Oslo";
    pair.publisher = "Fjord";
    EXPECT_EQ(format_bibliography_entry(pair, "Chicago", 1), "Smith, John, and Kate Jones. 2019. Waves. Oslo: Fjord.");
    // With author, year and address empty, the entry still has its number, its type mark and
    // "n.d.".
    Source web = source("", "", "Site");
    web.kind = "Website";
    EXPECT_EQ(format_bibliography_entry(web, "GB/T 7714", 1), "[1] Site[EB/OL]. n.d.");
}

TEST(Citation, ReadsCodesAndMakesTags)
{
    // Blanks around the code and its page text are dropped.
    const auto code = parse_citation_code(R"(CITATION Smith2020 \p 12 )");
    ASSERT_TRUE(code);
    EXPECT_EQ(code->tag, "Smith2020");
    EXPECT_EQ(code->pages, std::optional<std::string>("12"));
    EXPECT_EQ(parse_citation_code(" CITATION Smith2020")->pages, std::nullopt);
    // The keyword has to match as a whole word, and a code without a tag is no citation.
    EXPECT_FALSE(parse_citation_code("CITATIONS x"));
    EXPECT_FALSE(parse_citation_code("CITATION"));
    // Page text runs from \p to the end, so the later \m switch stays in it, while the \l switch
    // before it is left out.
    EXPECT_EQ(parse_citation_code(R"(CITATION a \l 1033 \p 4 \m b)")->pages, std::optional<std::string>("4 \\m b"));
    // The tag joins family name and year, keeping letters of other scripts but dropping
    // apostrophes and hyphens. With both empty it falls back to "Source".
    EXPECT_EQ(source_tag_for(source("O'Brien, Pat", "2020", "")), "OBrien2020");
    EXPECT_EQ(source_tag_for(source("", "", "")), "Source");
    EXPECT_EQ(source_tag_for(source("Ибн-Сина, А", "1025", "")), "ИбнСина1025");
}

TEST(Citation, OrdersTheBibliography)
{
    Document doc = document_from_plain_text("cite");
    // Writes through this reference land in the document's own list, which bibliography_order
    // reads through doc.
    auto& sources = doc.sources.make_mut();
    sources = {source("Zeta, A", "1", "B"), source("alpha, B", "2", "C"), source("", "3", "Able")};
    sources[0].tag = "z";
    sources[1].tag = "a";
    sources[2].tag = "t";
    // With no citation in the text, each source is listed, in stored order. By name, "alpha" comes
    // before "Zeta", so case is ignored, and the source without an author comes first.
    EXPECT_EQ(bibliography_order(doc, BibliographyOrder::ByCitation, std::nullopt), (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(bibliography_order(doc, BibliographyOrder::ByNames, std::nullopt), (std::vector<std::size_t>{2, 1, 0}));
    EXPECT_EQ(bibliography_order(doc, BibliographyOrder::ByTitle, std::nullopt), (std::vector<std::size_t>{2, 0, 1}));
    for (std::string_view tag : {"t", "a", "t"}) {
        InlineObject::Field field;
        field.instr = "CITATION " + std::string(tag);
        ASSERT_TRUE(insert_object_at(doc, Pos{StoryRef::body(), {0}, 0}, InlineObject(field), {}));
    }
    // Objects go in at offset 0, so the text reads t, a, t from the start.
    EXPECT_EQ(bibliography_order(doc, BibliographyOrder::ByCitation, std::nullopt), (std::vector<std::size_t>{2, 1}));
    EXPECT_EQ(bibliography_order(doc, BibliographyOrder::ByNames, std::nullopt), (std::vector<std::size_t>{2, 1}));
}

}
}
