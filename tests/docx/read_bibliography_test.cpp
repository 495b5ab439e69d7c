/*
 * Reads bibliography sources out of Word packages built in memory and checks the fields, kinds,
 * citation style and duplicates that result. The XML helpers nest: person() goes into source(),
 * source() into sources_xml(), and read_items() packs the finished parts and runs read_docx on
 * them. Sources arrive in doc.sources and the style name in doc.settings. Two tests take another
 * path: the kind mapping is called directly, and a saved bibliography field is read, written and
 * read again.
 */
#include "docx/read/read_bibliography.h"
#include "read_fixture.h"

#include "doc/construct.h"
#include "docx/read/read_docx.h"
#include "docx/write/write_docx.h"
#include "doc/story.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace calvera::docx {
namespace {

// The attributes land in the root's start tag, where the style test puts StyleName. Nothing is
// escaped, so callers must pass well-formed XML unless they want a broken part.
std::string sources_xml(std::string_view inner, std::string_view attrs = "")
{
    return "<b:Sources xmlns:b=\"http://schemas.openxmlformats.org/officeDocument/2006/bibliography\" " + std::string(attrs) +
           ">" + std::string(inner) + "</b:Sources>";
}

// An empty name piece leaves its element out; person("") gives a b:Person without any name, which
// the reader is expected to skip.
std::string person(std::string_view last, std::string_view first = "", std::string_view middle = "")
{
    std::string out = "<b:Person>";
    if (!last.empty())
        out += "<b:Last>" + std::string(last) + "</b:Last>";
    if (!first.empty())
        out += "<b:First>" + std::string(first) + "</b:First>";
    if (!middle.empty())
        out += "<b:Middle>" + std::string(middle) + "</b:Middle>";
    return out + "</b:Person>";
}

std::string source(std::string_view inner) { return "<b:Source>" + std::string(inner) + "</b:Source>"; }

// The sources of a package whose custom XML parts are the given items ("customXml/item{n}.xml").
doc::Document read_items(const std::vector<std::string>& items, const std::vector<test::Related>& package_related = {})
{
    std::vector<test::ZipEntry> extra;
    // Parts are numbered from 1 in list order, so items[0] becomes customXml/item1.xml. The tests
    // on precedence between parts rely on this.
    for (std::size_t i = 0; i < items.size(); ++i)
        extra.push_back({"customXml/item" + std::to_string(i + 1) + ".xml", items[i]});
    auto doc = read_docx(test::make_word_package("<w:p/>", {}, package_related, extra));
    // An ASSERT macro cannot be used in a function that returns a value, so a failed read is
    // recorded here and an empty document goes back to the caller.
    EXPECT_TRUE(doc) << (doc ? "" : doc.error().message());
    return doc ? std::move(*doc) : doc::Document{};
}

TEST(ReadBibliography, SourceFields)
{
    // There is no b:DOI here, so the standard number is expected to fill the doi field. The
    // authors sit in a b:Author inside a b:Author, with the editor beside the inner one.
    auto doc = read_items({sources_xml(source(
        "<b:Tag>Smi24</b:Tag><b:SourceType>JournalArticle</b:SourceType><b:Title>On Things</b:Title>"
        "<b:Year>2024</b:Year><b:Month>May</b:Month><b:Day>3</b:Day><b:City>Cairo</b:City><b:Publisher>P</b:Publisher>"
        "<b:JournalName>J</b:JournalName><b:Edition>2</b:Edition><b:Volume>7</b:Volume><b:Issue>1</b:Issue>"
        "<b:Pages>1-9</b:Pages><b:URL>http://x</b:URL><b:Accessed>yesterday</b:Accessed><b:StandardNumber>ISBN</b:StandardNumber>"
        "<b:Author><b:Author><b:NameList>" + person("Smith", "John") + person("Doe", "Jane", "Q") +
        "</b:NameList></b:Author><b:Editor><b:NameList>" + person("Ed") + "</b:NameList></b:Editor></b:Author>"))});
    // Has to be fatal, since front() on an empty list is undefined.
    ASSERT_EQ(doc.sources->size(), 1u);
    const doc::Source& s = doc.sources->front();
    EXPECT_EQ(s.tag, "Smi24");
    EXPECT_EQ(s.kind, "article");
    // Persons are joined with "; ", and each reads as last name, comma, first name, then middle
    // name.
    EXPECT_EQ(s.author, "Smith, John; Doe, Jane Q");
    EXPECT_EQ(s.editor, "Ed");
    EXPECT_EQ(s.title, "On Things");
    EXPECT_EQ(s.year, "2024");
    EXPECT_EQ(s.month, "May");
    EXPECT_EQ(s.day, "3");
    EXPECT_EQ(s.city, "Cairo");
    EXPECT_EQ(s.publisher, "P");
    EXPECT_EQ(s.journal, "J");
    EXPECT_EQ(s.edition, "2");
    EXPECT_EQ(s.volume, "7");
    EXPECT_EQ(s.issue, "1");
    EXPECT_EQ(s.pages, "1-9");
    EXPECT_EQ(s.url, "http://x");
    EXPECT_EQ(s.accessed, "yesterday");
    EXPECT_EQ(s.doi, "ISBN");
}

TEST(ReadBibliography, PersonNames)
{
    struct Case {
        std::string name;
        std::string author;
        std::string expected;
    };
    // The comma belongs to the first name, not to the last: a first name alone gives ", Ann". A
    // person without names adds no separator, so the empty one followed by Lee gives "Lee" and not
    // "; Lee". A corporate author leaves the author field empty.
    const Case cases[] = {
        {"last name only", "<b:Author><b:NameList>" + person("Lee") + "</b:NameList></b:Author>", "Lee"},
        {"last, first and middle", "<b:Author><b:NameList>" + person("Lee", "Ann", "B") + "</b:NameList></b:Author>", "Lee, Ann B"},
        {"first name only", "<b:Author><b:NameList>" + person("", "Ann") + "</b:NameList></b:Author>", ", Ann"},
        {"empty persons left out", "<b:Author><b:NameList>" + person("") + person("Lee") + "</b:NameList></b:Author>", "Lee"},
        {"persons without a name list", "<b:Author>" + person("Lee") + person("Kim") + "</b:Author>", "Lee; Kim"},
        {"nested author list", "<b:Author><b:Author><b:NameList>" + person("In") + "</b:NameList></b:Author></b:Author>", "In"},
        {"corporate author only", "<b:Author><b:Author><b:Corporate>ACME</b:Corporate></b:Author></b:Author>", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The tag keeps the source from being empty, so it is still listed when no author comes
        // out.
        auto doc = read_items({sources_xml(source("<b:Tag>t</b:Tag>" + c.author))});
        ASSERT_EQ(doc.sources->size(), 1u);
        EXPECT_EQ(doc.sources->front().author, c.expected);
    }
}

TEST(ReadBibliography, AccessedDateAndIdentifier)
{
    struct Case {
        std::string inner;
        std::string accessed;
        std::string doi;
    };
    // The date is joined with hyphens from the year downwards and stops at the first gap. Year
    // 2024 and day 7 without a month give "2024", and a month without a year gives nothing. The
    // digits stay as written, so "5" is not padded while "05" keeps its zero. When both
    // identifiers are present, the DOI wins over the standard number.
    const Case cases[] = {
        {"<b:YearAccessed>2024</b:YearAccessed><b:MonthAccessed>5</b:MonthAccessed>", "2024-5", ""},
        {"<b:YearAccessed>2024</b:YearAccessed><b:MonthAccessed>05</b:MonthAccessed><b:DayAccessed>7</b:DayAccessed>",
         "2024-05-7", ""},
        {"<b:YearAccessed>2024</b:YearAccessed><b:DayAccessed>7</b:DayAccessed>", "2024", ""},
        {"<b:MonthAccessed>5</b:MonthAccessed>", "", ""},
        {"<b:DOI>10.1/x</b:DOI><b:StandardNumber>ISBN</b:StandardNumber>", "", "10.1/x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inner);
        auto doc = read_items({sources_xml(source("<b:Tag>t</b:Tag>" + c.inner))});
        ASSERT_EQ(doc.sources->size(), 1u);
        EXPECT_EQ(doc.sources->front().accessed, c.accessed);
        EXPECT_EQ(doc.sources->front().doi, c.doi);
    }
}

// Repeats are recognised across parts, not just within one, and the earlier source is the one
// kept.
TEST(ReadBibliography, DropsEmptyAndRepeatedSources)
{
    const std::string smith = "<b:Author><b:Author><b:NameList>" + person("Smith", "John") + "</b:NameList></b:Author></b:Author>";
    const std::string smith_editor = "<b:Editor><b:NameList>" + person("Smith", "John") + "</b:NameList></b:Editor>";
    // Six sources leave three. The second A falls to the first by its tag, although the titles
    // differ. The source with nothing but a year is dropped. The untagged ones titled "Same" stay
    // apart when one has an author and the other has none, so that title appears twice.
    auto doc = read_items({
        sources_xml(source("<b:Tag>A</b:Tag><b:Title>First A</b:Title>") + source("<b:Year>1999</b:Year>") +
                    source("<b:Title>Same</b:Title>" + smith)),
        sources_xml(source("<b:Tag>A</b:Tag><b:Title>Second A</b:Title>") + source("<b:Title>Same</b:Title>" + smith_editor) +
                    source("<b:Title>Same</b:Title>")),
    });
    // Joins title, author and editor into one string each, so a single comparison covers content,
    // count and order.
    std::vector<std::string> titles;
    for (const auto& s : *doc.sources)
        titles.push_back(s.title + "/" + s.author + "/" + s.editor);
    EXPECT_EQ(titles, (std::vector<std::string>{"First A//", "Same/Smith, John/", "Same//"}));
}

TEST(ReadBibliography, ReadsEachCandidatePartOnce)
{
    const std::string part = sources_xml(source("<b:Title>Only</b:Title>"));
    // The same part is also named by a package relation, giving the reader two ways to reach it;
    // its one source must still be listed once.
    auto doc = read_items({part}, {{"customXml", "customXml/item1.xml", ""}});
    EXPECT_EQ(doc.sources->size(), 1u);
}

TEST(ReadBibliography, SkipsOtherAndUnreadableParts)
{
    // Has to exist before the read, so that it is there to collect the warnings the read gives.
    test::ReadWarnings warnings;
    // The first part is well-formed XML with another root, the second breaks off inside its start
    // tag, and the third is good. One bad part must not stop the later ones from being read.
    auto doc = read_items({"<root>not sources</root>", "<b:Sources", sources_xml(source("<b:Tag>x</b:Tag>"))});
    EXPECT_EQ(doc.sources->size(), 1u);
    const auto bibliography_warnings =
        std::count_if(warnings.seen().begin(), warnings.seen().end(), [](const std::string& w) {
            return w.starts_with("scribova_docx::read docx: ignoring unreadable customXml bibliography: ");
        });
    // The broken part accounts for the single warning; a part with a foreign root is passed over
    // without this message.
    EXPECT_EQ(bibliography_warnings, 1);
}

TEST(ReadBibliography, StyleName)
{
    struct Case {
        std::string name;
        std::vector<std::string> attrs;
        std::optional<std::string> expected;
    };
    // The first name that is not blank after trimming wins, so a part holding only spaces lets a
    // later one supply the style. A name of 100 characters is cut to 64. Without any StyleName the
    // setting stays unset rather than becoming an empty string.
    const Case cases[] = {
        {"trimmed", {"StyleName=\" APA \""}, "APA"},
        {"blank, then a later part", {"StyleName=\"   \"", "StyleName=\"MLA\""}, "MLA"},
        {"first part wins", {"StyleName=\"APA\"", "StyleName=\"MLA\""}, "APA"},
        {"cut to 64 characters", {"StyleName=\"" + std::string(100, 's') + "\""}, std::string(64, 's')},
        {"none", {"Version=\"6\""}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> items;
        // These parts hold no sources at all: the style has to be read even from an empty list.
        for (const auto& a : c.attrs)
            items.push_back(sources_xml("", a));
        auto doc = read_items(items);
        const auto& style = doc.settings->bibStyle;
        // Copies the style into a std::string, so that both sides of the comparison are the same
        // kind of optional.
        EXPECT_EQ(style ? std::optional<std::string>(std::string(*style)) : std::nullopt, c.expected);
    }
}

TEST(ReadBibliography, SourceKinds)
{
    struct Case {
        std::string type;
        std::string kind;
    };
    // Known names map to a fixed kind, several of them to the same one, and "booksection" still
    // gives "bookSection". Other names are kept in lower case, as "SoundRecording" becomes
    // "soundrecording". Blanks around the name are ignored, and a blank type counts as a book.
    const Case cases[] = {
        {"", "book"},           {"  ", "book"},        {"Book", "book"},
        {"book", "book"},       {"Misc", "other"},     {"misc", "other"},
        {"BookSection", "bookSection"}, {"booksection", "bookSection"},
        {"InternetSite", "website"}, {"DocumentFromInternetSite", "website"}, {"website", "website"},
        {"JournalArticle", "article"}, {"article", "article"}, {"ArticleInAPeriodical", "periodical"},
        {"ConferenceProceedings", "conference"}, {" Report ", "report"}, {"SoundRecording", "soundrecording"},
        {"BOOK", "book"},       {"Art", "art"},        {"CaseStudy", "casestudy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(source_kind_from_type(c.type), c.kind);
    }
}

// A bibliography's saved result runs over paragraphs inside its content controls; it is read as a
// live field and goes back out with its start and end marks where they stood.
TEST(ReadBibliography, TheSavedListRoundTripsBetweenItsMarks)
{
    // Four paragraphs: the heading is block 0, the field begins in block 1 and ends in block 2,
    // and "After" stands outside the control. The end mark shares a run with the text before it.
    const std::string body =
        R"(<w:sdt><w:sdtPr><w:docPartObj><w:docPartGallery w:val="Bibliographies"/></w:docPartObj></w:sdtPr><w:sdtContent>)"
        R"(<w:p><w:r><w:t>References</w:t></w:r></w:p>)"
        R"(<w:p><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText> BIBLIOGRAPHY </w:instrText></w:r>)"
        R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>Doe, J. (2001).</w:t></w:r></w:p>)"
        R"(<w:p><w:r><w:t>Roe, R. (2002).</w:t><w:fldChar w:fldCharType="end"/></w:r></w:p>)"
        R"(</w:sdtContent></w:sdt><w:p><w:r><w:t>After</w:t></w:r></w:p>)";
    const doc::Document first = test::read_body(body);
    // Lists each field mark with the index of its block. Blocks that are not paragraphs are
    // skipped, and so are other inline objects, such as the markers of the surrounding content
    // control.
    const auto markers = [](const doc::Document& d) {
        std::vector<std::pair<std::size_t, doc::InlineObjectKind>> out;
        for (std::size_t b = 0; b < d.body.size(); ++b) {
            if (const auto* p = d.body[b]->paragraph()) {
                for (const auto& object : p->objects()) {
                    if (object.kind() == doc::InlineObjectKind::FieldStart || object.kind() == doc::InlineObjectKind::FieldEnd)
                        out.emplace_back(b, object.kind());
                }
            }
        }
        return out;
    };
    const std::vector<std::pair<std::size_t, doc::InlineObjectKind>> expected = {
        {1, doc::InlineObjectKind::FieldStart}, {2, doc::InlineObjectKind::FieldEnd}};
    EXPECT_EQ(markers(first), expected);
    const auto bytes = write_docx(first);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().message();
    const doc::Document back = test::read_package_ok(*bytes);
    // The marks must keep their paragraphs after writing; a field closed early in block 1 would
    // show up here.
    EXPECT_EQ(markers(back), expected);
    // The positions say nothing about the words, so the visible text is compared as well to catch
    // a saved result that is lost or doubled.
    EXPECT_EQ(doc::story_plain_text(back, doc::StoryRef::body(), doc::PlainTextMode::Visible),
              doc::story_plain_text(first, doc::StoryRef::body(), doc::PlainTextMode::Visible));
}

}
}
