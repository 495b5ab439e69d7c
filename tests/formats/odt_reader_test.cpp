// The ODT reader on packages zipped in the test: the package level and metadata.

#include "odt_reader_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::formats::odt {
namespace {

using namespace odt_reader_fixtures;

using testing::content_xml;
using testing::text_package;
using testing::zip_entries;

// ---- package and metadata ----

TEST(odt_package, failures_carry_the_three_texts_and_the_encrypted_one)
{
    // Readable content, so that the spreadsheet case can fail only because of its mimetype.
    const std::string content = content_xml("<text:p>a</text:p>");
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        // Only the start is compared, because the text in brackets after "not a valid package" is
        // detail this test does not fix.
        std::string message_start;
        FormatErrorKind kind = FormatErrorKind::Unreadable;
    };
    // The encrypted case has a content.xml that is not XML. It must still be reported as
    // encrypted, so the manifest has to be consulted before a parse error of the content decides
    // the result.
    const std::vector<Case> cases = {
        {"not a zip", {'h', 'e', 'l', 'l', 'o'}, "ODT: not a valid package ("},
        {"spreadsheet",
         zip_entries({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", content}}),
         "ODT: not a text document (application/vnd.oasis.opendocument.spreadsheet)", FormatErrorKind::Unsupported},
        {"no body", zip_entries({{"mimetype", "application/vnd.oasis.opendocument.text"}, {"styles.xml", "<x/>"}}),
         "ODT: content.xml is missing"},
        {"encrypted",
         zip_entries({{"mimetype", "application/vnd.oasis.opendocument.text"},
                      {"META-INF/manifest.xml",
                       "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
                       "<manifest:file-entry manifest:full-path=\"content.xml\"><manifest:encryption-data/>"
                       "</manifest:file-entry></manifest:manifest>"},
                      {"content.xml", "\x01\x02garbage"}}),
         "ODT: this document is protected with a password", FormatErrorKind::Encrypted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = read_odt(c.bytes);
        // error() may be read only on a failed result, so a success has to end the test here.
        ASSERT_FALSE(result.has_value());
        EXPECT_TRUE(result.error().message.starts_with(c.message_start)) << result.error().message;
        // The kind decides what a caller does (ask for a password, name an unsupported format).
        EXPECT_EQ(result.error().kind, c.kind);
        // An expected start that ends in an open bracket means detail follows; the message has to
        // close that bracket.
        if (c.message_start.ends_with("(")) {
            EXPECT_TRUE(result.error().message.ends_with(")"));
        }
    }
}

// The mimetype is not compared strictly: the template type is accepted, spaces and line breaks
// around the type are ignored, and a package without the entry is read from its content.xml alone.
TEST(odt_package, templates_and_packages_without_mimetype_open)
{
    const std::string content = content_xml("<text:p>a</text:p>");
    for (const auto& entries : std::vector<std::vector<testing::PackageEntry>>{
             {{"mimetype", "application/vnd.oasis.opendocument.text-template"}, {"content.xml", content}},
             {{"mimetype", "  application/vnd.oasis.opendocument.text\n"}, {"content.xml", content}},
             {{"content.xml", content}},
         }) {
        const auto result = read_odt_package(zip_entries(entries));
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(texts(result->blocks), std::vector<std::string>{"a"});
    }
}

// Damaged input should lose as little as possible: text read before the cut stays, even inside
// elements that were never closed. An empty body still gives one paragraph, so the result is not
// without blocks.
TEST(odt_package, an_empty_body_gives_one_empty_paragraph_and_a_cut_body_keeps_what_came_before)
{
    EXPECT_EQ(texts(read_body("").blocks), std::vector<std::string>{""});

    const std::string cut = content_xml("<text:p>one</text:p><text:p>two <text:span>thr");
    // Cuts right after "thr" (3 is its length), which also removes whatever content_xml puts after
    // the body. The span, the paragraph and the elements around them all stay open.
    auto result = read_odt_package(text_package(cut.substr(0, cut.find("thr") + 3)));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(texts(result->blocks), (std::vector<std::string>{"one", "two thr"}));

    const std::string table = content_xml("<table:table><table:table-row><table:table-cell><text:p>c</text:p>"
                                          "</table:table-cell></table:table-row><table:table-row><table:table-cell>");
    // rfind finds the cell of the second row, and 18 is the length of that tag, so the part ends
    // just inside an empty open cell.
    result = read_odt_package(text_package(table.substr(0, table.rfind("<table:table-cell>") + 18)));
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(result->blocks.size(), 1u);
    ASSERT_TRUE(result->blocks[0].table());
    // The finished first row survives; the second one, cut before it had any content, is not
    // counted.
    EXPECT_EQ(result->blocks[0].table()->rows.size(), 1u);
}

TEST(odt_meta, texts_keywords_and_dates)
{
    // The XML lives only inside the lambda, while the result is used after it returns, so the
    // metadata has to own its texts.
    const auto meta = [](const std::string& inner) {
        const std::string xml = std::string("<office:document-meta ") + testing::kNs + "><office:meta>" + inner +
                                "</office:meta></office:document-meta>";
        return read_odt_meta({reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size()});
    };
    struct Date {
        const char* in;
        const char* out;
    };
    // The fraction of a second is dropped, and a time without a zone is taken as UTC and gets a Z.
    // A stated offset is kept as written, not converted.
    for (const Date& d : {Date{"2024-05-01T10:20:30.123456789", "2024-05-01T10:20:30Z"},
                          Date{"2024-05-01T10:20:30Z", "2024-05-01T10:20:30Z"},
                          Date{"2024-05-01T10:20:30+02:00", "2024-05-01T10:20:30+02:00"}})
        EXPECT_EQ(meta(std::string("<meta:creation-date>") + d.in + "</meta:creation-date>").created, d.out);
    // Repeated keyword elements are joined into one text, in file order, with a comma and a space.
    EXPECT_EQ(meta("<meta:keyword>alpha</meta:keyword><meta:keyword>beta</meta:keyword>").keywords, "alpha, beta");
    EXPECT_EQ(meta("<dc:title>A &amp; B</dc:title>").title, "A & B");
    // The initial creator comes before dc:creator, which is used only when there is no initial
    // one, as the next check shows.
    EXPECT_EQ(meta("<meta:initial-creator>First</meta:initial-creator><dc:creator>Last</dc:creator>").creator, "First");
    EXPECT_EQ(meta("<dc:creator>Last</dc:creator>").creator, "Last");
    EXPECT_EQ(meta("<dc:subject>S</dc:subject><dc:description>D</dc:description>").description, "D");
}

// Checks the way from the parts of the package to the document: the title and creator from the
// metadata, and the tracking switch from an attribute in the body. The tracked-changes element is
// empty, so the switch has to work without any recorded change.
TEST(odt_package, metadata_and_tracking_reach_the_document)
{
    const std::string meta = std::string("<office:document-meta ") + testing::kNs +
                             "><office:meta><dc:title>T</dc:title><dc:creator>Ann</dc:creator></office:meta>"
                             "</office:document-meta>";
    // The empty second argument is the place of the styles part; the metadata comes third.
    const auto document = read_odt(text_package(
        content_xml("<text:tracked-changes text:track-changes=\"true\"/><text:p>x</text:p>"), "", meta));
    ASSERT_TRUE(document.has_value());
    EXPECT_EQ(document->core->title, "T");
    EXPECT_EQ(document->core->creator, "Ann");
    EXPECT_TRUE(document->settings->trackChanges);
}

}
}
