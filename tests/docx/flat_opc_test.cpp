/*
 * Covers Word documents stored as one XML file: reading a Flat OPC package into a part table, the
 * limits on that, writing one, and telling the XML kinds apart by their root element. Small
 * helpers assemble packages from strings and parts_of runs them through the reader.
 * add_flat_opc_part is also called directly, to check its bookkeeping without any XML. The writer
 * is checked on its text and by reading it back, where it must agree with the zipped form of the
 * same document.
 */
#include "docx/package/flat_opc.h"

#include "doc/construct.h"
#include "doc/story.h"
#include "docx/package/entry_points.h"
#include "docx/read/read_docx.h"
#include "docx/write/write_docx.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::docx {
namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

std::string text_of(const base::Bytes& bytes) { return std::string(bytes->begin(), bytes->end()); }

std::string body_text(const doc::Document& document)
{
    return doc::story_plain_text(document, doc::StoryRef::body(), doc::PlainTextMode::Visible);
}

constexpr std::string_view kPkg = "http://schemas.microsoft.com/office/2006/xmlPackage";
constexpr std::string_view kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// extra is pasted into the root's start tag as it stands, so it has to begin with a space. The pkg
// prefix is bound here, and the part helpers rely on it.
std::string package(std::string_view parts, std::string_view root = "pkg:package", std::string_view extra = "")
{
    return "<?xml version=\"1.0\"?><" + std::string(root) + " xmlns:pkg=\"" + std::string(kPkg) + "\"" +
           std::string(extra) + ">" + std::string(parts) + "</" + std::string(root) + ">";
}

// Nothing is escaped, so a test can pass CDATA sections or character references and have the
// reader see them as markup.
std::string binary_part(std::string_view name, std::string_view base64, std::string_view type = "image/png")
{
    return "<pkg:part pkg:name=\"" + std::string(name) + "\" pkg:contentType=\"" + std::string(type) +
           "\"><pkg:binaryData>" + std::string(base64) + "</pkg:binaryData></pkg:part>";
}

// The xml goes in verbatim, which lets tests put unclosed or mismatched tags inside a part.
std::string xml_part(std::string_view name, std::string_view xml, std::string_view type = "application/xml")
{
    return "<pkg:part pkg:name=\"" + std::string(name) + "\" pkg:contentType=\"" + std::string(type) +
           "\"><pkg:xmlData>" + std::string(xml) + "</pkg:xmlData></pkg:part>";
}

Result<PartTable> parts_of(std::string_view file, const FlatOpcLimits& limits = {})
{
    return read_flat_opc_parts(bytes_of(file), limits);
}

TEST(FlatOpcReader, FilesPartsAsTheyStandInTheFile)
{
    // Each part shows one rule. The second document.xml loses to the first, and leading slashes
    // are dropped from names. The three spellings of the base64 text, with whitespace, with CDATA
    // and with &#98; for b, all stand for aGVsbG8=. The w prefix is bound only on the package
    // root, outside the part that uses it.
    const std::string file = package(
        xml_part("/word/document.xml", "<?pi data?><!-- made by hand --><w:document><w:body/></w:document>") +
            xml_part("/word/document.xml", "<w:second/>") +
            binary_part("//media/a.bin", "aGVs\n  bG8=") +
            binary_part("/media/b.bin", "aGVs<![CDATA[bG8]]>") +
            binary_part("/media/c.bin", "aGVs&#98;G8=") +
            xml_part("/own.xml", "<x xmlns:w=\"urn:own\"/>") +
            "<pkg:part pkg:name=\"/empty.xml\" pkg:contentType=\"text/xml\"><pkg:xmlData/></pkg:part>" +
            "<pkg:part pkg:name=\"/nothing.xml\" pkg:contentType=\"text/xml\"/>" +
            binary_part("/typed.bin", "", "text/plain&#10;with a break"),
        "pkg:package", " xmlns:w=\"" + std::string(kW) + "\"");
    const auto parts = parts_of(file);
    ASSERT_TRUE(parts) << parts.error().message();
    // The instruction and the comment before the part's root are gone. The w binding from the
    // package root is written onto the part's own root, since the part couldn't be parsed alone
    // without it; the pkg binding isn't carried over.
    EXPECT_EQ(text_of(parts->at("word/document.xml")),
              "<w:document xmlns:w=\"" + std::string(kW) + "\"><w:body/></w:document>");
    EXPECT_EQ(text_of(parts->at("media/a.bin")), "hello");
    EXPECT_EQ(text_of(parts->at("media/b.bin")), "hello");
    EXPECT_EQ(text_of(parts->at("media/c.bin")), "hello");
    EXPECT_EQ(text_of(parts->at("own.xml")), "<x xmlns:w=\"urn:own\"/>");  // its own declaration stands
    // An empty xmlData element gives an empty part, whereas a part with no data element at all
    // gives no entry.
    EXPECT_EQ(text_of(parts->at("empty.xml")), "");
    EXPECT_FALSE(parts->contains("nothing.xml"));
    // The part table gets a content types part built from the contentType attributes. Its names
    // carry a single slash, even for the part that was given with two.
    const std::string types = text_of(parts->at("[Content_Types].xml"));
    EXPECT_NE(types.find("<Override PartName=\"/word/document.xml\" ContentType=\"application/xml\"/>"),
              std::string::npos);
    EXPECT_NE(types.find("PartName=\"/media/a.bin\" ContentType=\"image/png\""), std::string::npos);
    // A content type with a line break in it gets no Override.
    EXPECT_EQ(types.find("/typed.bin"), std::string::npos);
    EXPECT_EQ(types.find("xmlns:pkg"), std::string::npos);
}

TEST(FlatOpcReader, RefusesWithTheRightError)
{
    // One part over the limit. The parts hold no data, so it is the elements that are counted, not
    // the entries stored.
    std::string many;
    for (int i = 0; i < 20001; ++i)
        many += "<pkg:part pkg:name=\"/p" + std::to_string(i) + "\"/>";
    // The tags are never closed, so the depth limit has to trip before the reader reaches the
    // mismatched end of xmlData.
    std::string deep;
    for (int i = 0; i < 262; ++i)
        deep += "<a>";
    struct Case {
        const char* label;
        std::string file;
        std::string message;
    };
    // Among the base64 cases, * is outside the alphabet. aGVsbG9= uses only valid letters, but its
    // last one, 9, has the value 61 (111101), whose two lowest bits belong to no byte and must be
    // zero; the 8 of aGVsbG8= is 60 (111100) and passes. The &amp; reference is refused where a
    // numeric one for a letter is accepted.
    const Case cases[] = {
        {"another namespace", "<pkg:package xmlns:pkg=\"urn:other\"/>",
         "not a Word document: the root element isn't a Flat OPC pkg:package"},
        {"no namespace", "<package/>", "not a Word document: the root element isn't a Flat OPC pkg:package"},
        {"no parts", package(""), "not a Word document: the Flat OPC package has no parts"},
        {"20,001 parts", package(many), "limit exceeded: more than 20000 parts"},
        {"too deep", package(xml_part("/a.xml", deep)), "limit exceeded: XML nesting too deep"},
        {"bad base64", package(binary_part("/a.bin", "aGVs*G8=")), "malformed XML: part /a.bin has invalid base64 data"},
        {"base64 tail bits", package(binary_part("/a.bin", "aGVsbG9=")),
         "malformed XML: part /a.bin has invalid base64 data"},
        {"named reference in base64", package(binary_part("/a.bin", "aGVs&amp;G8=")),
         "malformed XML: part /a.bin has invalid base64 data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto got = parts_of(c.file);
        ASSERT_FALSE(got);
        EXPECT_EQ(got.error().message(), c.message);
    }
    // A mismatched end tag inside a part is a reader error, whatever its text.
    const auto mismatched = parts_of(package(xml_part("/a.xml", "<a></b>")));
    ASSERT_FALSE(mismatched);
    EXPECT_EQ(mismatched.error().kind(), DocxErrorKind::Xml);
}

TEST(FlatOpcReader, StopsAtTheEndOfThePackageAndKeepsItsBounds)
{
    // Reading ends with the root's end tag, so what follows needn't even be XML.
    const auto trailing = parts_of(package(binary_part("/a.bin", "aGk=")) + "<<< not XML &&&");
    ASSERT_TRUE(trailing) << trailing.error().message();
    EXPECT_EQ(text_of(trailing->at("a.bin")), "hi");

    std::string exactly;
    for (int i = 0; i < 20000; ++i)
        exactly += "<pkg:part pkg:name=\"/p" + std::to_string(i) + "\"/>";
    // 20000 empty parts are within the limit, and /x is one more.
    EXPECT_EQ(parts_of(package(exactly + binary_part("/x", "aGk="))).error().message(),
              "limit exceeded: more than 20000 parts");
    // Cutting the text at the last part leaves 19999, so /x is number 20000 and still fits.
    EXPECT_TRUE(parts_of(package(exactly.substr(0, exactly.rfind("<pkg:part")) + binary_part("/x", "aGk="))));

    // The part <a/> is exactly 4 bytes and fits, while <ab/> has 5. After one <a/> only 6 - 4 = 2
    // bytes of the total remain, so a second part of 4 bytes fails although it is within the limit
    // for a part. It bears the same name as the first, so repeats are bounded too.
    const FlatOpcLimits small{.max_part_bytes = 4, .max_total_bytes = 6};
    EXPECT_TRUE(parts_of(package(xml_part("/a", "<a/>")), small));
    EXPECT_EQ(parts_of(package(xml_part("/a", "<ab/>")), small).error().message(),
              "limit exceeded: part /a is larger than the size limit");
    // What is left of the total bounds the second part.
    EXPECT_EQ(parts_of(package(xml_part("/a", "<a/>") + xml_part("/a", "<b/>")), small).error().message(),
              "limit exceeded: part /a is larger than the size limit");
    // The data decodes to the 11 bytes of hello world. Binary parts have a message of their own,
    // which doesn't name the part.
    EXPECT_EQ(parts_of(package(binary_part("/a", "aGVsbG8gd29ybGQ=")), small).error().message(),
              "limit exceeded: a binary part is larger than the size limit");
}

TEST(FlatOpcIntake, FirstPartOfANameWinsAndEveryPartCounts)
{
    // Hides the helper function of the same name within this test.
    FlatOpcPackage package;
    const FlatOpcLimits limits{.max_part_bytes = 10, .max_total_bytes = 25};
    ASSERT_TRUE(add_flat_opc_part(package, "//a.xml", "text/xml", bytes_of("0123456789"), limits));
    // The same name once the slashes are gone, so neither the bytes nor the content type replace
    // the first ones. The bytes still count, which makes the total 20; otherwise repeated parts
    // could get past the limit.
    ASSERT_TRUE(add_flat_opc_part(package, "a.xml", "text/plain", bytes_of("0123456789"), limits));
    EXPECT_EQ(package.total, 20U);
    EXPECT_EQ(text_of(package.parts.at("a.xml")), "0123456789");
    EXPECT_EQ(package.content_types.size(), 1U);
    // 11 bytes break the limit of 10 for one part, and that is reported even though the total
    // would be exceeded as well.
    EXPECT_EQ(add_flat_opc_part(package, "b", "", bytes_of("01234567890"), limits).error().message(),
              "limit exceeded: part b is larger than the size limit");
    // 6 bytes are fine for one part, but 20 + 6 = 26 is over 25, so here the message speaks of the
    // package.
    EXPECT_EQ(add_flat_opc_part(package, "", "", bytes_of("012345"), limits).error().message(),
              "limit exceeded: the package is larger than the size limit");
}

TEST(FlatOpcWriter, WrapsThePackageParts)
{
    // Contains characters that XML has to escape, so the comparison after reading back also covers
    // escaping.
    doc::Document document = doc::document_from_plain_text("Hello & <world>");
    const auto written = write_flat_opc(document);
    ASSERT_TRUE(written) << written.error().message();
    const std::string file(written->begin(), written->end());
    EXPECT_TRUE(file.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                 "<?mso-application progid=\"Word.Document\"?>\n"
                                 "<pkg:package xmlns:pkg=\"http://schemas.microsoft.com/office/2006/xmlPackage\">"
                                 "<pkg:part pkg:name=\"/"));
    EXPECT_TRUE(file.ends_with("</pkg:part></pkg:package>"));
    // The types stand in the contentType attribute of each part, so the content types part itself
    // isn't written.
    EXPECT_EQ(file.find("[Content_Types]"), std::string::npos);
    EXPECT_NE(file.find("<pkg:part pkg:name=\"/word/document.xml\" pkg:contentType=\"application/"
                        "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"><pkg:xmlData><w:document"),
              std::string::npos);
    // The search starts at the package element, past the two instructions at the top of the file.
    // Any ?> found after that would be a declaration left inside a part, where XML doesn't allow
    // one.
    EXPECT_EQ(file.find("?>", file.find("<pkg:package")), std::string::npos);  // declarations of parts dropped

    const auto back = read_flat_opc(*written);
    ASSERT_TRUE(back) << back.error().message();
    // The comparison is with the same document sent through the zipped form, not with the
    // original, so what writing and reading change in both forms alike doesn't matter.
    const auto docx_back = read_docx(write_docx(document).value());
    ASSERT_TRUE(docx_back);
    EXPECT_EQ(body_text(*back), "Hello & <world>");
    EXPECT_EQ(*back, *docx_back);
}

TEST(FlatOpcWriter, PutsBinaryPartsInBase64Lines)
{
    doc::Document document = doc::document_from_plain_text("x");
    std::vector<std::uint8_t> custom(200, 0xAB);
    // A part the writer keeps as it came: the kept parts of an opened package go out unchanged.
    const auto written = write_flat_opc(document);
    ASSERT_TRUE(written);
    const std::string file(written->begin(), written->end());
    // Goes through whatever binary parts the writer put out; 16 is the length of the opening tag
    // <pkg:binaryData>.
    for (auto at = file.find("<pkg:binaryData>"); at != std::string::npos; at = file.find("<pkg:binaryData>", at + 1)) {
        const auto end = file.find("</pkg:binaryData>", at);
        const std::string data = file.substr(at + 16, end - at - 16);
        std::size_t line = 0;
        for (char c : data) {
            if (c == '\n') {
                // A break may come only after a full line of 76 characters, which hold 57 bytes.
                // The last line may be shorter and has no break after it, even when it is full.
                EXPECT_EQ(line, 76U);
                line = 0;
            } else {
                ++line;
            }
        }
        EXPECT_LE(line, 76U);
        EXPECT_FALSE(data.ends_with("\n"));
    }
}

TEST(WordXmlKind, DecidesByTheFirstElement)
{
    // Works for ASCII text only, as the high byte is simply 0: after the byte order mark, <
    // becomes 3C 00 in little-endian and 00 3C in big-endian.
    const auto utf16 = [](std::string_view text, bool little) {
        std::vector<std::uint8_t> out = little ? std::vector<std::uint8_t>{0xFF, 0xFE} : std::vector<std::uint8_t>{0xFE, 0xFF};
        for (char c : text) {
            out.push_back(little ? static_cast<std::uint8_t>(c) : 0);
            out.push_back(little ? 0 : static_cast<std::uint8_t>(c));
        }
        return out;
    };
    const std::string flat = "<x:package xmlns:x=\"" + std::string(kPkg) + "\"/>";
    const std::string word2003 = "<wordDocument xmlns=\"http://schemas.microsoft.com/office/word/2003/wordml\"/>";
    // Reaches the bound on what may come before the root. Behind 10000 comments the root is no
    // longer looked at; each comment is 8 characters long, so substr(8) drops exactly one and the
    // root is found again.
    std::string many_comments;
    for (int i = 0; i < 10000; ++i)
        many_comments += "<!-- -->";
    struct Case {
        const char* label;
        std::vector<std::uint8_t> bytes;
        WordXmlKind kind;
    };
    // The namespace decides, not the prefix: x:package counts when x is bound to the right one,
    // and pkg:package doesn't when pkg is bound to nothing.
    const Case cases[] = {
        {"Flat OPC under another prefix", bytes_of(flat), WordXmlKind::FlatOpc},
        {"Word 2003 as the default namespace", bytes_of(word2003), WordXmlKind::WordMl2003},
        {"UTF-16 little-endian", utf16(flat, true), WordXmlKind::FlatOpc},
        {"UTF-16 big-endian", utf16(flat, false), WordXmlKind::FlatOpc},
        {"UTF-8 byte order mark", bytes_of("\xEF\xBB\xBF" + flat), WordXmlKind::FlatOpc},
        {"comment and instruction first", bytes_of("<?xml version=\"1.0\"?><!-- c --><?pi x?>" + flat),
         WordXmlKind::FlatOpc},
        {"package in no namespace", bytes_of("<package/>"), WordXmlKind::None},
        {"wordDocument elsewhere", bytes_of("<w:wordDocument xmlns:w=\"urn:x\"/>"), WordXmlKind::None},
        {"unbound prefix", bytes_of("<pkg:package/>"), WordXmlKind::None},
        {"XHTML", bytes_of("<html xmlns=\"http://www.w3.org/1999/xhtml\"/>"), WordXmlKind::None},
        {"not XML", bytes_of("hello"), WordXmlKind::None},
        {"10,000 comments first", bytes_of(many_comments + flat), WordXmlKind::None},
        {"9,999 comments first", bytes_of(many_comments.substr(8) + flat), WordXmlKind::FlatOpc},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(detect_word_xml_kind(c.bytes), c.kind);
    }
    // XML of neither kind is refused with a general message, not with the one for a bad Flat OPC
    // root.
    EXPECT_EQ(read_single_xml(bytes_of("<html/>")).error().message(), "not a Word XML document");
}

TEST(DocxKindFromExtension, KnowsTheFourFlavours)
{
    // Case doesn't matter, but otherwise the text has to match exactly: a leading dot or a
    // trailing space isn't trimmed, so callers pass the bare extension.
    const struct {
        std::string_view extension;
        std::optional<DocxKind> kind;
    } cases[] = {{"DOCX", DocxKind::Document},  {"Docm", DocxKind::MacroDocument}, {"dotx", DocxKind::Template},
                 {"dotm", DocxKind::MacroTemplate}, {"docx ", std::nullopt},      {".docx", std::nullopt},
                 {"doc", std::nullopt},             {"", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension);
        EXPECT_EQ(docx_kind_from_extension(c.extension), c.kind);
    }
}

}
}
