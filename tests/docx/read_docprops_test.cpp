/*
 * Checks how the document property parts of a package reach the document: core properties in
 * doc.core, custom ones in doc.customProps, and some extended ones as bytes in doc.passthrough. A
 * test wraps its fragment with core_xml, app_xml or custom_xml and gives it to read_with, which
 * builds a package around an empty paragraph and runs the full read_docx. The cases therefore
 * cover finding the part through its relationship as well as parsing it.
 */
#include "docx/read/read_docprops.h"
#include "read_fixture.h"

#include "docx/read/read_docx.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::docx {
namespace {

// The core part's relationship type belongs to the package namespace, not the office document one.
// Tests pass it as a full type and leave the short type empty, while the extended and custom parts
// get by with the short type alone.
constexpr std::string_view kCoreRel = "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";

std::string core_xml(std::string_view inner)
{
    // The x prefix is bound to an unrelated namespace so that a test can offer an element with a
    // familiar local name that must be ignored.
    return "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
           "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
           "xmlns:x=\"urn:example\">" +
           std::string(inner) + "</cp:coreProperties>";
}

std::string app_xml(std::string_view inner)
{
    return "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">" +
           std::string(inner) + "</Properties>";
}

std::string custom_xml(std::string_view inner)
{
    return "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties\" "
           "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">" +
           std::string(inner) + "</Properties>";
}

// Reads a package holding these parts. A failed read is recorded with its message but does not
// stop the test, which then goes on with an empty document. In test::Related the external flag
// comes before the full type, the reverse of read_docx_fixtures::Related.
doc::Document read_with(const std::vector<test::Related>& package_related, std::vector<test::ZipEntry> extra = {})
{
    auto doc = read_docx(test::make_word_package("<w:p/>", {}, package_related, std::move(extra)));
    EXPECT_TRUE(doc) << (doc ? "" : doc.error().message());
    return doc ? std::move(*doc) : doc::Document{};
}

std::string kept_app(const doc::Document& doc)
{
    const auto* bytes = doc.passthrough->get("scribova:app.kept");
    // "(none)" tells a missing entry apart from one that exists but is empty.
    return bytes ? std::string((*bytes)->begin(), (*bytes)->end()) : std::string("(none)");
}

TEST(ReadDocumentProperties, CoreTexts)
{
    // Elements are matched by namespace and case, so dc:Title and x:title leave the title alone.
    // Of the two subjects the later wins. Dates are kept as the text found, which is why "not a
    // date" comes through unchanged, and the title loses its outer white space including the line
    // feed.
    auto doc = read_with({{"", "docProps/core.xml",
                           core_xml("<dc:title>  A Title \n</dc:title><dc:subject>S</dc:subject><dc:creator>C</dc:creator>"
                                    "<cp:keywords>k1, k2</cp:keywords><dc:description>D</dc:description>"
                                    "<cp:lastModifiedBy>M</cp:lastModifiedBy><cp:category>Cat</cp:category>"
                                    "<dcterms:created>2024-01-02T03:04:05Z</dcterms:created>"
                                    "<dcterms:modified>not a date</dcterms:modified>"
                                    "<dc:Title>Wrong case</dc:Title><x:title>Other namespace</x:title>"
                                    "<cp:lastPrinted>2020</cp:lastPrinted><dc:subject>Later</dc:subject>"),
                           false, std::string(kCoreRel)}});
    const doc::CoreProps& core = *doc.core;
    EXPECT_EQ(core.title, "A Title");
    EXPECT_EQ(core.subject, "Later");
    EXPECT_EQ(core.creator, "C");
    EXPECT_EQ(core.keywords, "k1, k2");
    EXPECT_EQ(core.description, "D");
    EXPECT_EQ(core.lastModifiedBy, "M");
    EXPECT_EQ(core.category, "Cat");
    EXPECT_EQ(core.created, "2024-01-02T03:04:05Z");
    EXPECT_EQ(core.modified, "not a date");
}

TEST(ReadDocumentProperties, CoreRevision)
{
    struct Case {
        std::string text;
        std::uint32_t expected;
    };
    // Negative numbers and text that is no number give 0. 4294967296 is one more than 32 bits hold
    // and is clamped to 4294967295 instead of wrapping round to 0.
    const Case cases[] = {{"0", 0}, {"-3", 0}, {"abc", 0}, {"4294967296", 4294967295u}, {" 12 ", 12}, {"7", 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto doc = read_with({{"", "docProps/core.xml", core_xml("<cp:revision>" + c.text + "</cp:revision>"), false,
                               std::string(kCoreRel)}});
        EXPECT_EQ(doc.core->revision, c.expected);
    }
}

TEST(ReadDocumentProperties, FindsTheCorePart)
{
    struct Case {
        std::string name;
        std::vector<test::Related> related;
        std::vector<test::ZipEntry> extra;
        std::string title;
    };
    // A relationship decides when there is one, even if a part with the usual name is also
    // present; the usual name is the fallback. A part that does not parse leaves the title empty
    // and the document still opens.
    const Case cases[] = {
        {"usual name without a relationship", {}, {{"docProps/core.xml", core_xml("<dc:title>Usual</dc:title>")}}, "Usual"},
        {"relationship to another name",
         {{"", "meta/props.xml", core_xml("<dc:title>Moved</dc:title>"), false, std::string(kCoreRel)}},
         {{"docProps/core.xml", core_xml("<dc:title>Usual</dc:title>")}},
         "Moved"},
        {"unreadable part", {}, {{"docProps/core.xml", "<cp:coreProperties"}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = read_with(c.related, c.extra);
        EXPECT_EQ(doc.core->title, c.title);
    }
}

TEST(ReadDocumentProperties, KeepsDescriptiveExtendedProperties)
{
    struct Case {
        std::string name;
        std::string inner;
        std::string expected;
    };
    // Kept elements are stored one per line as name, tab, text, line feed. A tab or line feed
    // inside the text would break that format, so such an element is dropped whole while its
    // neighbours stay. Text of 2048 characters is kept and 2049 is dropped, not cut. Statistics
    // such as Pages and Words are left out, and when nothing remains no entry is written at all.
    const Case cases[] = {
        {"in document order", "<Application>Word</Application><Manager>Ann</Manager><Pages>3</Pages><Company>ACME</Company>",
         "Manager\tAnn\nCompany\tACME\n"},
        {"a tab drops the element", "<Company>A\tB</Company><Template>Normal.dotm</Template>", "Template\tNormal.dotm\n"},
        {"a line feed drops the element", "<Manager>a\nb</Manager>", "(none)"},
        {"text kept untrimmed", "<HyperlinkBase> http://x/ </HyperlinkBase>", "HyperlinkBase\t http://x/ \n"},
        {"longest kept text", "<Template>" + std::string(2048, 't') + "</Template>", "Template\t" + std::string(2048, 't') + "\n"},
        {"too long", "<Template>" + std::string(2049, 't') + "</Template>", "(none)"},
        {"statistics only", "<Words>10</Words><TotalTime>5</TotalTime>", "(none)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = read_with({{"extended-properties", "docProps/app.xml", app_xml(c.inner)}});
        EXPECT_EQ(kept_app(doc), c.expected);
    }
}

TEST(ReadDocumentProperties, CustomProperties)
{
    // Of the five properties three survive: the one with an empty name and the one without a value
    // element are skipped. For a simple value the kind is the local name of its element, so vt:i4
    // gives "i4" and the value "42".
    auto doc = read_with({{"custom-properties", "docProps/custom.xml",
                           custom_xml("<property fmtid=\"{D5CDD505}\" pid=\"2\" name=\"Client\"><vt:lpwstr>ACME</vt:lpwstr></property>"
                                      "<property pid=\"3\" name=\"Count\"><vt:i4>42</vt:i4></property>"
                                      "<property pid=\"4\" name=\"\"><vt:bool>true</vt:bool></property>"
                                      "<property pid=\"5\" name=\"Empty\"/>"
                                      "<property pid=\"6\" name=\"List\"><vt:vector size=\"1\" baseType=\"lpwstr\">"
                                      "<vt:lpwstr>a</vt:lpwstr></vt:vector></property>")}});
    const auto& props = *doc.customProps;
    ASSERT_EQ(props.size(), 3u);
    EXPECT_EQ(props[0], (doc::CustomProp{"Client", "lpwstr", "ACME"}));
    EXPECT_EQ(props[1], (doc::CustomProp{"Count", "i4", "42"}));
    EXPECT_EQ(props[2].name, "List");
    EXPECT_EQ(props[2].kind, "raw");
    // A vector has no plain text form, so its XML is kept under the kind "raw". Checking the start
    // and the inner element, not the whole string, leaves open how the opening tag is written out.
    EXPECT_TRUE(props[2].value.starts_with("<vt:vector")) << props[2].value;
    EXPECT_NE(props[2].value.find("<vt:lpwstr>a</vt:lpwstr>"), std::string::npos) << props[2].value;
}

}
}
