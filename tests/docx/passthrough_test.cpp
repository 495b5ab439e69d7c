#include "doc/construct.h"
#include "docx/kept_parts.h"
#include "docx/read_docx.h"
#include "docx/read_passthrough.h"
#include "docx/warnings.h"
#include "docx/write_docx.h"
#include "docx/write_passthrough.h"
#include "test_package.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace calvera::docx {
namespace {

constexpr std::string_view kOfficeRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr std::string_view kVbaRel = "http://schemas.microsoft.com/office/2006/relationships/vbaProject";
constexpr std::string_view kVbaDataRel = "http://schemas.microsoft.com/office/2006/relationships/wordVbaData";
constexpr std::string_view kExtraRel = "http://example.com/relationships/extra";
constexpr std::string_view kItemPropsType = "application/vnd.openxmlformats-officedocument.customXmlProperties+xml";
// Not valid UTF-8 and holding a NUL, as a real project part does.
const std::string kProjectBytes("\xD0\xCF\x11\xE0\x00\x01project\xFF", 15);
const std::string kBlobBytes("\x00\x01\x02 blob \xFE", 10);

struct Rel {
    std::string id;
    std::string type;
    std::string target;
    bool external = false;
};

std::string rels_xml(const std::vector<Rel>& rels)
{
    std::string out = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (const Rel& rel : rels)
        out += "<Relationship Id=\"" + rel.id + "\" Type=\"" + rel.type + "\" Target=\"" + rel.target + "\"" +
               (rel.external ? " TargetMode=\"External\"" : "") + "/>";
    return out + "</Relationships>";
}

std::string document_xml(std::string_view body)
{
    return "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><w:body>" +
           std::string(body) + "</w:body></w:document>";
}

std::string office(std::string_view word) { return std::string(kOfficeRel) + std::string(word); }

// A macro-enabled package with a VBA project and its data part, a custom XML part with its item
// properties, and a part related from the package by a relationship type nobody reads.
std::vector<test::ZipEntry> macro_package()
{
    return {
        {"[Content_Types].xml",
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Default Extension=\"bin\" ContentType=\"application/vnd.ms-office.vbaProject\"/>"
         "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.ms-word.document.macroEnabled.main+xml\"/>"
         "<Override PartName=\"/word/vbaData.xml\" ContentType=\"application/vnd.ms-word.vbaData+xml\"/>"
         "<Override PartName=\"/customXml/itemProps1.xml\" ContentType=\"" +
             std::string(kItemPropsType) +
             "\"/>"
             "<Override PartName=\"/extra/blob.dat\" ContentType=\"application/x-test-blob\"/>"
             "</Types>"},
        {"_rels/.rels", rels_xml({{"rId1", office("officeDocument"), "word/document.xml"},
                                  {"rId2", std::string(kExtraRel), "extra/blob.dat"}})},
        {"word/document.xml", document_xml("<w:p><w:r><w:t>Hello</w:t></w:r></w:p>")},
        {"word/_rels/document.xml.rels", rels_xml({{"rId1", std::string(kVbaRel), "vbaProject.bin"},
                                                   {"rId2", office("customXml"), "../customXml/item1.xml"}})},
        {"word/vbaProject.bin", kProjectBytes},
        {"word/_rels/vbaProject.bin.rels", rels_xml({{"rId1", std::string(kVbaDataRel), "vbaData.xml"}})},
        {"word/vbaData.xml", "<wne:vbaSuppData xmlns:wne=\"http://schemas.microsoft.com/office/word/2006/wordml\"/>"},
        {"customXml/item1.xml", "<root xmlns=\"urn:calvera:test\">kept data</root>"},
        {"customXml/_rels/item1.xml.rels", rels_xml({{"rId1", office("customXmlProps"), "itemProps1.xml"}})},
        {"customXml/itemProps1.xml",
         "<ds:datastoreItem ds:itemID=\"{6E1A7C55-0000-4000-8000-000000000001}\" "
         "xmlns:ds=\"http://schemas.openxmlformats.org/officeDocument/2006/customXml\"/>"},
        {"extra/blob.dat", kBlobBytes},
    };
}

std::string kept_text(const doc::Document& d, std::string_view key)
{
    const base::Bytes* bytes = d.passthrough->get(std::string(key));
    return bytes && *bytes ? std::string(bytes_text(*bytes)) : std::string();
}

const PackagePart* find_written(const DocxParts& parts, std::string_view name)
{
    for (const auto& part : parts)
        if (part.name == name)
            return &part;
    return nullptr;
}

std::string written_text(const DocxParts& parts, std::string_view name)
{
    const PackagePart* part = find_written(parts, name);
    return part ? std::string(part->bytes.begin(), part->bytes.end()) : std::string();
}

bool contains(std::string_view haystack, std::string_view needle) { return haystack.find(needle) != std::string_view::npos; }

class Warnings {
public:
    Warnings()
    {
        store().clear();
        set_warning_sink([](std::string_view target, std::string_view message) {
            store().push_back(std::string(target) + " " + std::string(message));
        });
    }
    ~Warnings() { set_warning_sink(nullptr); }
    Warnings(const Warnings&) = delete;
    Warnings& operator=(const Warnings&) = delete;
    const std::vector<std::string>& seen() const { return store(); }
    std::vector<std::string> about(std::string_view word) const
    {
        std::vector<std::string> out;
        for (const auto& line : store())
            if (line.find(word) != std::string::npos)
                out.push_back(line);
        return out;
    }

private:
    static std::vector<std::string>& store()
    {
        static std::vector<std::string> seen;
        return seen;
    }
};

doc::Document read(const std::vector<test::ZipEntry>& entries)
{
    auto document = read_docx(test::make_zip(entries));
    EXPECT_TRUE(document.has_value()) << (document ? "" : document.error().message());
    return document ? std::move(*document) : doc::new_document();
}

// --- Reading ----------------------------------------------------------------------------------

TEST(ReadPassthrough, KeepsTheMacroProjectWithItsRelatedParts)
{
    const doc::Document d = read(macro_package());
    EXPECT_EQ(kept_text(d, "word/vbaProject.bin"), kProjectBytes);
    EXPECT_EQ(kept_text(d, "word/vbaData.xml"),
              "<wne:vbaSuppData xmlns:wne=\"http://schemas.microsoft.com/office/word/2006/wordml\"/>");
    EXPECT_EQ(kept_text(d, kVbaRelatedKey),
              std::string(kVbaDataRel) + "\tword/vbaData.xml\tapplication/vnd.ms-word.vbaData+xml\n");
}

TEST(ReadPassthrough, KeepsCustomXmlRootsWithTheirItemProperties)
{
    const doc::Document d = read(macro_package());
    EXPECT_EQ(kept_text(d, kCustomXmlRootsKey), "D\t" + office("customXml") + "\tcustomXml/item1.xml\n");
    EXPECT_EQ(kept_text(d, "customXml/item1.xml"), "<root xmlns=\"urn:calvera:test\">kept data</root>");
    const KeptParts registry = parse_embedded_parts_manifest(kept_text(d, kEmbeddedPartsKey));
    ASSERT_TRUE(registry.contains("customXml/item1.xml"));
    ASSERT_TRUE(registry.contains("customXml/itemProps1.xml"));
    EXPECT_EQ(registry.at("customXml/item1.xml").contentType, "application/xml");
    EXPECT_EQ(registry.at("customXml/itemProps1.xml").contentType, kItemPropsType);
    EXPECT_EQ(registry.at("customXml/item1.xml").rels,
              (std::vector<Relationship>{{"rId1", office("customXmlProps"), "customXml/itemProps1.xml", false}}));
}

TEST(ReadPassthrough, KeepsPartsOfUnknownRelationshipTypes)
{
    const doc::Document d = read(macro_package());
    EXPECT_EQ(kept_text(d, kUnmodelledRootsKey), "P\t" + std::string(kExtraRel) + "\textra/blob.dat\n");
    EXPECT_EQ(kept_text(d, "extra/blob.dat"), kBlobBytes);
    EXPECT_EQ(parse_embedded_parts_manifest(kept_text(d, kEmbeddedPartsKey)).at("extra/blob.dat").contentType,
              "application/x-test-blob");
}

TEST(ReadPassthrough, LeavesMainDocumentRelationshipsTheBodyNamesToTheBodyReaders)
{
    auto entries = macro_package();
    for (auto& entry : entries) {
        if (entry.name == "word/document.xml")
            entry.data = document_xml("<w:p><w:customXml w:element=\"x\" r:id=\"rId9\"/></w:p>");
        if (entry.name == "word/_rels/document.xml.rels")
            entry.data = rels_xml({{"rId9", std::string(kExtraRel), "../extra/blob.dat"},
                                   {"rId10", std::string(kExtraRel) + "2", "../extra/other.dat"}});
    }
    entries.push_back({"extra/other.dat", "other"});
    const doc::Document d = read(entries);
    EXPECT_EQ(kept_text(d, kUnmodelledRootsKey), "P\t" + std::string(kExtraRel) + "\textra/blob.dat\nD\t" +
                                                     std::string(kExtraRel) + "2\textra/other.dat\n");
}

TEST(ReadPassthrough, ChecksEachVbaRelatedPart)
{
    struct Case {
        std::string target;     // as the project's relationship gives it
        std::string stored_as;  // the part in the package, if any
        std::string line;       // the manifest line expected, if any
        std::string warning;
    };
    const std::string type(kVbaDataRel);
    const Case cases[] = {
        {"vbaData.xml", "word/vbaData.xml", type + "\tword/vbaData.xml\tapplication/xml\n", ""},
        {"/Word/vbaData.xml", "Word/vbaData.xml", type + "\tword/vbaData.xml\tapplication/xml\n", ""},
        {"../media/x.bin", "media/x.bin", "", "docx: not carrying VBA-related part \"media/x.bin\""},
        {"_rels/x.xml.rels", "word/_rels/x.xml.rels", "",
         "docx: not carrying VBA-related part \"word/_rels/x.xml.rels\""},
        {"VBAPROJECT.BIN", "", "", "docx: not carrying VBA-related part \"word/VBAPROJECT.BIN\""},
        {"gone.xml", "", "", "docx: VBA-related part word/gone.xml is missing; keeping the project without it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        std::vector<test::ZipEntry> entries = {
            {"[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                                    "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>"},
            {"_rels/.rels", rels_xml({{"rId1", office("officeDocument"), "word/document.xml"}})},
            {"word/document.xml", document_xml("<w:p/>")},
            {"word/_rels/document.xml.rels", rels_xml({{"rId1", std::string(kVbaRel), "vbaProject.bin"}})},
            {"word/vbaProject.bin", kProjectBytes},
            {"word/_rels/vbaProject.bin.rels", rels_xml({{"rId1", type, c.target}})},
        };
        if (!c.stored_as.empty())
            entries.push_back({c.stored_as, "<data/>"});
        Warnings warnings;
        const doc::Document d = read(entries);
        EXPECT_EQ(kept_text(d, kVbaRelatedKey), c.line);
        EXPECT_EQ(kept_text(d, "word/vbaProject.bin"), kProjectBytes);
        if (c.warning.empty())
            EXPECT_TRUE(warnings.about("VBA").empty());
        else
            EXPECT_EQ(warnings.about("VBA"), std::vector<std::string>{"scribova_docx::read " + c.warning});
    }
}

TEST(ReadPassthrough, StoresAProjectOfAnotherNameUnderTheUsualName)
{
    const doc::Document d = read({
        {"_rels/.rels", rels_xml({{"rId1", office("officeDocument"), "word/document.xml"}})},
        {"word/document.xml", document_xml("<w:p/>")},
        {"word/_rels/document.xml.rels", rels_xml({{"rId1", std::string(kVbaRel), "macros/project.bin"}})},
        {"word/macros/project.bin", kProjectBytes},
    });
    EXPECT_EQ(kept_text(d, "word/vbaProject.bin"), kProjectBytes);
    EXPECT_FALSE(d.passthrough->contains("word/macros/project.bin"));
}

TEST(ReadPassthrough, CarriesAtMost64VbaRelatedParts)
{
    std::vector<Rel> rels;
    std::vector<test::ZipEntry> entries = {
        {"_rels/.rels", rels_xml({{"rId1", office("officeDocument"), "word/document.xml"}})},
        {"word/document.xml", document_xml("<w:p/>")},
        {"word/_rels/document.xml.rels", rels_xml({{"rId1", std::string(kVbaRel), "vbaProject.bin"}})},
        {"word/vbaProject.bin", kProjectBytes},
    };
    for (int i = 1; i <= 70; ++i) {
        rels.push_back({"rId" + std::to_string(i), std::string(kVbaDataRel), "part" + std::to_string(i) + ".xml"});
        entries.push_back({"word/part" + std::to_string(i) + ".xml", "<p/>"});
    }
    entries.push_back({"word/_rels/vbaProject.bin.rels", rels_xml(rels)});
    Warnings warnings;
    const doc::Document d = read(entries);
    const std::vector<std::string> lines = record_lines(kept_text(d, kVbaRelatedKey));
    ASSERT_EQ(lines.size(), 64u);
    EXPECT_EQ(lines.back(), std::string(kVbaDataRel) + "\tword/part64.xml\tapplication/octet-stream");
    EXPECT_TRUE(d.passthrough->contains("word/part64.xml"));
    EXPECT_FALSE(d.passthrough->contains("word/part65.xml"));
    EXPECT_EQ(warnings.about("VBA"), std::vector<std::string>{
                                         "scribova_docx::read docx: more than 64 VBA-related parts; the rest are dropped"});
}

// --- Embedded parts -----------------------------------------------------------------------------

PartTable table_of(std::initializer_list<std::pair<std::string, std::string>> parts)
{
    PartTable table;
    for (const auto& [name, text] : parts)
        table.emplace(name, base::make_bytes(std::vector<std::uint8_t>(text.begin(), text.end())));
    return table;
}

TEST(EmbedPart, FollowsRelationshipsOnceThroughCycles)
{
    const PartTable package = table_of({
        {"word/document.xml", "<w:document/>"},
        {"word/a.xml", "<a/>"},
        {"word/b.xml", "<b/>"},
        {"word/_rels/a.xml.rels", rels_xml({{"rIdB", "urn:t", "b.xml"}, {"rIdW", "urn:w", "http://x.test/", true}})},
        {"word/_rels/b.xml.rels", rels_xml({{"rIdA", "urn:t", "a.xml"}})},
    });
    ReaderContext ctx(package, doc::new_document());
    ctx.mainPart = "word/document.xml";
    EXPECT_TRUE(embed_part(ctx, "word/a.xml"));
    EXPECT_TRUE(embed_part(ctx, "word/b.xml"));
    ASSERT_EQ(ctx.embedded.registry.size(), 2u);
    EXPECT_EQ(ctx.embedded.registry.at("word/a.xml").rels,
              (std::vector<Relationship>{{"rIdB", "urn:t", "word/b.xml", false}, {"rIdW", "urn:w", "http://x.test/", true}}));
    EXPECT_EQ(ctx.embedded.registry.at("word/b.xml").rels,
              (std::vector<Relationship>{{"rIdA", "urn:t", "word/a.xml", false}}));
    EXPECT_EQ(ctx.embedded.registry.at("word/a.xml").contentType, "application/octet-stream");
}

TEST(EmbedPart, RefusesPartsTheWriterMakesItself)
{
    const PartTable package = table_of({
        {"word/document.xml", "<w:document/>"},
        {"[Content_Types].xml", "<Types/>"},
        {"word/_rels/document.xml.rels", rels_xml({})},
    });
    for (std::string_view name : {"word/_rels/document.xml.rels", "[Content_Types].xml", "WORD/Document.xml"}) {
        SCOPED_TRACE(name);
        ReaderContext ctx(package, doc::new_document());
        ctx.mainPart = "word/document.xml";
        Warnings warnings;
        EXPECT_FALSE(embed_part(ctx, name));
        EXPECT_EQ(warnings.seen(), std::vector<std::string>{"scribova_docx::read::embed docx: not carrying part " +
                                                            std::string(name) + " for an embedded object"});
        EXPECT_TRUE(ctx.doc.passthrough->empty());
    }
}

TEST(CaptureGraphicXml, NeedsEveryRelationshipItNames)
{
    const PartTable package = table_of({{"word/document.xml", "<w:document/>"}, {"word/media/p.png", "png"}});
    const std::vector<Relationship> rels = {{"rId1", std::string(kRelImage), "word/media/p.png", false}};
    auto element_with = [](std::vector<std::string> ids) {
        XmlNode node{"a:blip", {}, {}};
        for (const auto& id : ids)
            node.children.push_back(XmlNode{"a:ext", {{"r:embed", id}}, {}});
        return node;
    };
    ReaderContext ctx(package, doc::new_document());
    ctx.mainPart = "word/document.xml";
    auto captured = capture_graphic_xml(ctx, element_with({"rId1"}), rels);
    ASSERT_TRUE(captured);
    EXPECT_TRUE(captured->xml.starts_with("<a:blip xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""));
    EXPECT_TRUE(captured->xml.ends_with("><a:ext r:embed=\"rId1\"/></a:blip>"));
    EXPECT_EQ(captured->refs, (std::vector<doc::EmbeddedRef>{{"rId1", std::string(kRelImage), "word/media/p.png", false}}));
    EXPECT_TRUE(ctx.embedded.registry.contains("word/media/p.png"));

    EXPECT_FALSE(capture_graphic_xml(ctx, element_with({"rId1", "rId2"}), rels));

    std::vector<Relationship> many;
    std::vector<std::string> ids;
    for (int i = 0; i < 65; ++i) {
        ids.push_back("x" + std::to_string(i));
        many.push_back({ids.back(), "urn:link", "http://x.test/" + std::to_string(i), true});
    }
    EXPECT_FALSE(capture_graphic_xml(ctx, element_with(ids), many));
    ids.pop_back();
    EXPECT_TRUE(capture_graphic_xml(ctx, element_with(ids), many));
}

// --- The record of kept parts -------------------------------------------------------------------

TEST(EmbeddedPartsManifest, ReadsBackWhatItWrites)
{
    const KeptParts parts = {
        {"word/a.xml", {"application/xml", {{"rId1", "urn:t", "word/b.xml", false}, {"rId2", "urn:l", "http://x/", true}}}},
        {"word/b.xml", {"text/plain", {}}},
    };
    const std::string text = embedded_parts_manifest(parts);
    EXPECT_EQ(text, "P\tword/a.xml\tapplication/xml\nP\tword/b.xml\ttext/plain\n"
                    "R\tword/a.xml\trId1\turn:t\tword/b.xml\tI\nR\tword/a.xml\trId2\turn:l\thttp://x/\tE\n");
    EXPECT_EQ(parse_embedded_parts_manifest(text), parts);
}

TEST(EmbeddedPartsManifest, LeavesOutFieldsALineCannotCarry)
{
    const KeptParts parts = {
        {"word/a.xml", {"", {{"rId1", "urn:t", "word/b.xml", false}}}},
        {"word/b.xml", {"text/plain", {{"rId1", "urn:t", "bad\ntarget", false}, {"rId2", "urn:t", "word/a.xml", false}}}},
    };
    EXPECT_EQ(embedded_parts_manifest(parts),
              "P\tword/b.xml\ttext/plain\nR\tword/a.xml\trId1\turn:t\tword/b.xml\tI\nR\tword/b.xml\trId2\turn:t\tword/a.xml\tI\n");
}

TEST(EmbeddedPartsManifest, ParsesOnlyWellFormedLines)
{
    struct Case {
        std::string label;
        std::string text;
        KeptParts expected;
    };
    const Case cases[] = {
        {"windows line ends", "P\tw/a\tt\r\nR\tw/a\tr1\tT\tw/b\tI\r\n", {{"w/a", {"t", {{"r1", "T", "w/b", false}}}}}},
        {"relationship before its part", "R\tw/a\tr1\tT\tw/b\tI\nP\tw/a\tt\n", {{"w/a", {"t", {}}}}},
        {"lower-case e is internal", "P\tw/a\tt\nR\tw/a\tr1\tT\tw/b\te\n", {{"w/a", {"t", {{"r1", "T", "w/b", false}}}}}},
        {"first part line wins", "P\tw/a\tt\nP\tw/a\tu\n", {{"w/a", {"t", {}}}}},
        {"duplicate id dropped", "P\tw/a\tt\nR\tw/a\tr1\tT\tw/b\tI\nR\tw/a\tr1\tT\tw/c\tI\n",
         {{"w/a", {"t", {{"r1", "T", "w/b", false}}}}}},
        {"wrong field counts", "P\tw/a\nP\tw/a\tt\tx\nR\tw/a\tr1\tT\tw/b\nX\ty\tz\n\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(parse_embedded_parts_manifest(c.text), c.expected);
    }
}

TEST(EmbeddedPartsManifest, StopsAtItsBounds)
{
    std::string text;
    for (int i = 0; i < 4097; ++i)
        text += "P\tp" + std::to_string(i) + "\tt\n";
    for (int i = 0; i < 1025; ++i)
        text += "R\tp0\tr" + std::to_string(i) + "\tT\tq\tI\n";
    const KeptParts parts = parse_embedded_parts_manifest(text);
    EXPECT_EQ(parts.size(), 4096u);
    EXPECT_FALSE(parts.contains("p4096"));
    EXPECT_EQ(parts.at("p0").rels.size(), 1024u);
}

// --- Writing ------------------------------------------------------------------------------------

TEST(WritePassthrough, PutsKeptPartsBackUnchangedInAMacroDocument)
{
    const doc::Document d = read(macro_package());
    const DocxParts parts = write_story(d, DocxKind::MacroDocument).value();
    for (const auto& entry : macro_package()) {
        if (entry.name.ends_with(".rels") || entry.name.ends_with("].xml") || entry.name == "word/document.xml")
            continue;
        SCOPED_TRACE(entry.name);
        const PackagePart* part = find_written(parts, entry.name);
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(std::string(part->bytes.begin(), part->bytes.end()), entry.data);
    }
    const std::string main_rels = written_text(parts, "word/_rels/document.xml.rels");
    EXPECT_TRUE(contains(main_rels, "Type=\"" + std::string(kVbaRel) + "\" Target=\"vbaProject.bin\""));
    EXPECT_TRUE(contains(main_rels, "Type=\"" + office("customXml") + "\" Target=\"../customXml/item1.xml\""));
    EXPECT_EQ(written_text(parts, "word/_rels/vbaProject.bin.rels"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n" +
                  rels_xml({{"rId1", std::string(kVbaDataRel), "vbaData.xml"}}));
    EXPECT_EQ(written_text(parts, "customXml/_rels/item1.xml.rels"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n" +
                  rels_xml({{"rId1", office("customXmlProps"), "itemProps1.xml"}}));
    // Kept package-level roots come before the relationships every package has.
    EXPECT_TRUE(written_text(parts, "_rels/.rels")
                    .starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                 "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                 "<Relationship Id=\"rId1\" Type=\"" +
                                 std::string(kExtraRel) + "\" Target=\"extra/blob.dat\"/>"));
    const std::string types = written_text(parts, "[Content_Types].xml");
    for (std::string_view override_entry :
         {"<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.ms-word.document.macroEnabled.main+xml\"/>",
          "<Override PartName=\"/word/vbaProject.bin\" ContentType=\"application/vnd.ms-office.vbaProject\"/>",
          "<Override PartName=\"/word/vbaData.xml\" ContentType=\"application/vnd.ms-word.vbaData+xml\"/>",
          "<Override PartName=\"/customXml/item1.xml\" ContentType=\"application/xml\"/>",
          "<Override PartName=\"/customXml/itemProps1.xml\" "
          "ContentType=\"application/vnd.openxmlformats-officedocument.customXmlProperties+xml\"/>",
          "<Override PartName=\"/extra/blob.dat\" ContentType=\"application/x-test-blob\"/>"}) {
        SCOPED_TRACE(override_entry);
        EXPECT_TRUE(contains(types, override_entry));
    }
}

TEST(WritePassthrough, KeepsTheSameContentOverASecondRoundTrip)
{
    const doc::Document first = read(macro_package());
    const auto bytes = write_docx(first, DocxKind::MacroDocument).value();
    const doc::Document second = read_docx(bytes).value();
    for (std::string_view key : {kVbaRelatedKey, kCustomXmlRootsKey, kUnmodelledRootsKey, kEmbeddedPartsKey,
                                 std::string_view("word/vbaProject.bin"), std::string_view("extra/blob.dat")}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(kept_text(second, key), kept_text(first, key));
    }
}

TEST(WritePassthrough, LeavesTheMacrosOutOfAPlainDocument)
{
    const doc::Document d = read(macro_package());
    for (DocxKind kind : {DocxKind::Document, DocxKind::Template}) {
        SCOPED_TRACE(docx_kind_debug_text(kind));
        Warnings warnings;
        const DocxParts parts = write_story(d, kind).value();
        EXPECT_EQ(find_written(parts, "word/vbaProject.bin"), nullptr);
        EXPECT_EQ(find_written(parts, "word/vbaData.xml"), nullptr);
        EXPECT_FALSE(contains(written_text(parts, "word/_rels/document.xml.rels"), "vbaProject"));
        EXPECT_FALSE(contains(written_text(parts, "[Content_Types].xml"), "vba"));
        EXPECT_NE(find_written(parts, "customXml/item1.xml"), nullptr);
        EXPECT_EQ(warnings.about("macros"), std::vector<std::string>{"scribova_docx::write docx: " +
                                                            std::string(docx_kind_debug_text(kind)) +
                                                            " can't hold macros; the VBA project is left out"});
    }
}

void keep(doc::Document& d, std::string_view key, std::string_view text)
{
    d.passthrough.make_mut().insert_or_assign(std::string(key),
                                              base::make_bytes(std::vector<std::uint8_t>(text.begin(), text.end())));
}

TEST(WritePassthrough, UsesOnlyUsableVbaRelatedLines)
{
    struct Case {
        std::string label;
        std::string lines;
        std::vector<std::string> parts;  // related parts written, in order
        std::string rels;                // the project's relationships, as Relationship elements
    };
    const std::string t = "urn:vba";
    const Case cases[] = {
        {"a usable line", t + "\tword/a.xml\ttext/a\n", {"word/a.xml"},
         "<Relationship Id=\"rId1\" Type=\"urn:vba\" Target=\"a.xml\"/>"},
        {"two fields", t + "\tword/a.xml\n", {}, ""},
        {"outside word", t + "\tmedia/a.xml\ttext/a\n", {}, ""},
        {"no kept bytes", t + "\tword/none.xml\ttext/a\n", {}, ""},
        {"a relationships part", t + "\tword/_rels/a.xml.rels\ttext/a\n", {}, ""},
        {"the main part", t + "\tword/Document.xml\ttext/a\n", {}, ""},
        {"a part the package has", t + "\tword/STYLES.xml\ttext/a\n", {}, ""},
        {"one part, two types", t + "\tword/a.xml\ttext/a\nurn:other\tword/A.xml\ttext/a\n", {"word/a.xml"},
         "<Relationship Id=\"rId1\" Type=\"urn:vba\" Target=\"a.xml\"/>"
         "<Relationship Id=\"rId2\" Type=\"urn:other\" Target=\"A.xml\"/>"},
        {"a colon in the first segment", t + "\tword/x:y/a.xml\ttext/a\n", {"word/x:y/a.xml"},
         "<Relationship Id=\"rId1\" Type=\"urn:vba\" Target=\"./x:y/a.xml\"/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        doc::Document d = doc::new_document();
        keep(d, "word/vbaProject.bin", kProjectBytes);
        for (std::string_view name : {"word/a.xml", "word/A.xml", "media/a.xml", "word/_rels/a.xml.rels",
                                      "word/Document.xml", "word/STYLES.xml", "word/x:y/a.xml"})
            keep(d, name, "<kept/>");
        keep(d, kVbaRelatedKey, c.lines);
        const DocxParts parts = write_story(d, DocxKind::MacroTemplate).value();
        std::vector<std::string> related;
        for (const auto& part : parts)
            if (part.name != "word/vbaProject.bin" && d.passthrough->contains(part.name) && part.name != "word/STYLES.xml")
                related.push_back(part.name);
        EXPECT_EQ(related, c.parts);
        EXPECT_EQ(written_text(parts, "word/vbaProject.bin"), kProjectBytes);
        const std::string rels = written_text(parts, "word/_rels/vbaProject.bin.rels");
        if (c.rels.empty())
            EXPECT_EQ(find_written(parts, "word/_rels/vbaProject.bin.rels"), nullptr);
        else
            EXPECT_TRUE(contains(rels, c.rels + "</Relationships>")) << rels;
    }
}

TEST(WritePassthrough, WritesCustomProperties)
{
    doc::Document d = doc::new_document();
    d.customProps.make_mut() = {{"Client", "lpwstr", "A & B"},
                                {"", "lpwstr", "nameless"},
                                {"Count", "i4", "3"},
                                {"Blob", "raw", "<vt:vector size=\"0\" baseType=\"lpwstr\"/>"}};
    const DocxParts parts = write_story(d).value();
    EXPECT_EQ(written_text(parts, "docProps/custom.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
              "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties\" "
              "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
              "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"2\" name=\"Client\">"
              "<vt:lpwstr>A &amp; B</vt:lpwstr></property>"
              "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"3\" name=\"Count\"><vt:i4>3</vt:i4></property>"
              "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"4\" name=\"Blob\">"
              "<vt:vector size=\"0\" baseType=\"lpwstr\"/></property></Properties>");
    EXPECT_TRUE(contains(written_text(parts, "_rels/.rels"),
                         "Target=\"docProps/app.xml\"/><Relationship Id=\"rId4\" "
                         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties\" "
                         "Target=\"docProps/custom.xml\"/>"));
    EXPECT_TRUE(contains(written_text(parts, "[Content_Types].xml"),
                         "<Override PartName=\"/docProps/custom.xml\" "
                         "ContentType=\"application/vnd.openxmlformats-officedocument.custom-properties+xml\"/>"));
    EXPECT_EQ(find_written(write_story(doc::new_document()).value(), "docProps/custom.xml"), nullptr);
}

// --- The copier ---------------------------------------------------------------------------------

TEST(KeptPartCopier, GivesEveryCopyAFreeName)
{
    KeptPartCopier copier(doc::new_document());
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"word/media/image9.png", "word/media/image9.png"},
        {"word/media/image9.png", "word/media/image9_2.png"},
        {"word/media/image9.png", "word/media/image9_3.png"},
        {"Word/Styles.xml", "Word/Styles_2.xml"},
        {"word/header3.xml", "word/embeddings/part.xml"},
        {"_rels/extra.rels", "word/embeddings/part_2.xml"},
        {"docProps/thumbnail.jpeg", "docProps/thumbnail.jpeg"},
        {"docProps/custom.xml", "word/embeddings/part_3.xml"},
        {"word/.hidden", "word/.hidden"},
        {"word/.hidden", "word/.hidden_2"},
        {"word/archive.tar.gz", "word/archive.tar.gz"},
        {"word/archive.tar.gz", "word/archive.tar_2.gz"},
        {"folder.old/file", "folder.old/file"},
        {"folder.old/file", "folder.old/file_2"},
    };
    for (const auto& [requested, expected] : cases) {
        SCOPED_TRACE(requested);
        EXPECT_EQ(copier.allocate_part_name(requested), expected);
    }
}

TEST(KeptPartCopier, NumbersGeneratedPartsPastTakenNames)
{
    KeptPartCopier copier(doc::new_document());
    copier.reserve_name("word/diagrams/layout1.xml");
    const std::string_view prefixes[] = {"word/diagrams/data", "word/diagrams/layout", "word/diagrams/quickStyle",
                                         "word/diagrams/colors", "word/diagrams/drawing"};
    EXPECT_EQ(copier.reserve_numbered_names(prefixes, ".xml"),
              (std::vector<std::string>{"word/diagrams/data2.xml", "word/diagrams/layout2.xml",
                                        "word/diagrams/quickStyle2.xml", "word/diagrams/colors2.xml",
                                        "word/diagrams/drawing2.xml"}));
    EXPECT_EQ(copier.reserve_numbered_name("word/charts/chart", ".xml"), "word/charts/chart1.xml");
    EXPECT_EQ(copier.reserve_numbered_name("word/charts/chart", ".xml"), "word/charts/chart2.xml");
}

doc::Document with_kept_parts(std::string_view manifest, std::initializer_list<std::pair<std::string, std::string>> parts)
{
    doc::Document d = doc::new_document();
    keep(d, kEmbeddedPartsKey, manifest);
    for (const auto& [name, text] : parts)
        keep(d, name, text);
    return d;
}

TEST(KeptPartCopier, CopiesRelatedPartsOnceAndRewritesTheirTargets)
{
    const doc::Document d = with_kept_parts(
        "P\tword/a/A.xml\ttext/a\nP\tword/b/B.xml\t\n"
        "R\tword/a/A.xml\trX\turn:t\tword/b/B.xml\tI\nR\tword/a/A.xml\trW\turn:w\thttp://x.test/\tE\n"
        "R\tword/a/A.xml\trM\turn:t\tword/missing.xml\tI\nR\tword/b/B.xml\trY\turn:t\tword/a/A.xml\tI\n",
        {{"word/a/A.xml", "A"}, {"word/b/B.xml", "B"}});
    KeptPartCopier copier(d);
    KeptVisitedMap visited;
    std::vector<std::size_t> produced;
    EXPECT_EQ(copier.copy_kept_part("word/a/A.xml", visited, produced), "word/a/A.xml");
    EXPECT_EQ(copier.copy_kept_part("word/b/B.xml", visited, produced), "word/b/B.xml");
    EXPECT_EQ(copier.copy_kept_part("word/missing.xml", visited, produced), std::nullopt);
    const auto out = copier.take_output_parts();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(produced, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(out[0].rels.entries(), (std::vector<RelationshipEntry>{{"rX", "urn:t", "../b/B.xml", false},
                                                                     {"rW", "urn:w", "http://x.test/", true}}));
    EXPECT_EQ(out[1].rels.entries(), (std::vector<RelationshipEntry>{{"rY", "urn:t", "../a/A.xml", false}}));
    EXPECT_EQ(out[1].contentType, "application/octet-stream");
}

TEST(KeptPartCopier, RelatesRootsFromTheirOwner)
{
    doc::Document d = with_kept_parts("P\tcustomXml/item2.xml\tapplication/xml\n", {{"customXml/item2.xml", "<x/>"}});
    const std::string type = office("customXml");
    keep(d, kCustomXmlRootsKey,
         "P\t" + type + "\tcustomXml/item2.xml\nD\t" + type + "\tcustomXml/item2.xml\n" + "d\t" + type +
             "\tcustomXml/item2.xml\nP\t" + type + "Props\tcustomXml/item2.xml\nP\turn:x/customXml\tcustomXml/item2.xml\n");
    KeptPartCopier copier(d);
    RelationshipRegistry package_rels;
    RelationshipRegistry main_rels;
    copier.copy_custom_xml_roots("D", main_rels);
    copier.copy_custom_xml_roots("P", package_rels);
    EXPECT_EQ(copier.take_output_parts().size(), 1u);
    EXPECT_EQ(main_rels.entries(), (std::vector<RelationshipEntry>{{"rId1", type, "../customXml/item2.xml", false}}));
    EXPECT_EQ(package_rels.entries(), (std::vector<RelationshipEntry>{{"rId1", type, "customXml/item2.xml", false},
                                                                      {"rId2", "urn:x/customXml", "customXml/item2.xml", false}}));
}

TEST(KeptPartCopier, EstimatesTheSizeOfWhatAPartReaches)
{
    const doc::Document d = with_kept_parts("P\tw/a\tt\nP\tw/b\tt\nR\tw/a\tr1\tT\tw/b\tI\nR\tw/b\tr1\tT\tw/a\tI\n",
                                            {{"w/a", std::string(10, 'a')}, {"w/b", "bb"}});
    KeptPartCopier copier(d);
    const std::vector<std::string> one = {"w/a"};
    const std::vector<std::string> missing = {"w/none"};
    EXPECT_EQ(copier.kept_parts_size(one), 10u + 4096u + 2u + 4096u);
    EXPECT_EQ(copier.kept_parts_size(missing), 4096u);
    EXPECT_EQ(copier.kept_parts_size({}), 0u);
}

TEST(KeptPartCopier, ReservesTheNamesTheWriterTakesForItself)
{
    struct Case {
        std::string vba_related;  // the record of the macro project's companion parts, if any
        bool with_sources = false;
        std::string requested;
        std::string expected;
    };
    const Case cases[] = {
        {"", false, "word/vbaProject.bin", "word/vbaProject_2.bin"},
        {"", false, "[Content_Types].xml", "[Content_Types]_2.xml"},
        {"", false, "word/commentsExtensible.xml", "word/commentsExtensible_2.xml"},
        {"", false, "customXml/item1.xml", "customXml/item1.xml"},
        {"", true, "customXml/item1.xml", "customXml/item1_2.xml"},
        {"", true, "customXml/itemProps1.xml", "customXml/itemProps1_2.xml"},
        // The second field names the part; the lines end at CR LF like at LF.
        {"x\tword/vbaData.xml\tmore\r\n", false, "word/vbaData.xml", "word/vbaData_2.xml"},
        {"x\tword/VBAdata.xml", false, "word/vbaData.xml", "word/vbaData_2.xml"},
        {"word/vbaData.xml\n", false, "word/vbaData.xml", "word/vbaData.xml"},
        {"word/vbaData.xml\tx\n", false, "word/vbaData.xml", "word/vbaData.xml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vba_related + " " + c.requested);
        doc::Document d = doc::new_document();
        if (!c.vba_related.empty())
            keep(d, kVbaRelatedKey, c.vba_related);
        if (c.with_sources)
            d.sources.make_mut().push_back(doc::Source{});
        KeptPartCopier copier(d);
        EXPECT_EQ(copier.allocate_part_name(c.requested), c.expected);
    }
}

TEST(KeptPartCopier, CopiesOnlyTheRootsItsRecordsNameWell)
{
    const std::string custom = office("customXml");
    const std::string manifest = "P\tcustomXml/item2.xml\tapplication/xml\nP\tw/u.bin\t\n";
    const auto lines_naming = [](std::size_t position, std::size_t total, const std::string& line) {
        std::string text;
        for (std::size_t i = 1; i <= total; ++i)
            text += i == position ? line + "\n" : "P\turn:t\tw/none.bin\n";
        return text;
    };
    struct Case {
        std::string name;
        std::string manifest;
        std::string custom_roots;
        std::string unmodelled_roots;
        std::vector<std::string> parts;  // output part names
        std::vector<RelationshipEntry> main_rels;
        std::vector<RelationshipEntry> package_rels;
    };
    const Case cases[] = {
        {"both owners relate one copy", manifest, "", "D\turn:u\tw/u.bin\nP\turn:u\tw/u.bin\n", {"w/u.bin"},
         {{"rId1", "urn:u", "../w/u.bin", false}},
         {{"rId1", "urn:u", "w/u.bin", false}}},
        {"lines may end in CR LF", manifest, "", "P\turn:u\tw/u.bin\r\n", {"w/u.bin"}, {},
         {{"rId1", "urn:u", "w/u.bin", false}}},
        {"a part named by both records is copied once", manifest, "D\t" + custom + "\tcustomXml/item2.xml\n",
         "P\turn:u\tcustomXml/item2.xml\n", {"customXml/item2.xml"},
         {{"rId1", custom, "../customXml/item2.xml", false}},
         {{"rId1", "urn:u", "customXml/item2.xml", false}}},
        {"four fields", manifest, "", "P\turn:u\tw/u.bin\textra\n", {}, {}, {}},
        {"two fields", manifest, "", "P\tw/u.bin\n", {}, {}, {}},
        {"owner in lower case", manifest, "", "p\turn:u\tw/u.bin\n", {}, {}, {}},
        {"bytes without a P line", "P\tcustomXml/item2.xml\tapplication/xml\n", "", "P\turn:u\tw/u.bin\n", {}, {}, {}},
        {"a P line without bytes", manifest + "P\tw/gone.bin\t\n", "", "P\turn:u\tw/gone.bin\n", {}, {}, {}},
        {"the 2048th line is read", manifest, "", lines_naming(2048, 3000, "P\turn:u\tw/u.bin"), {"w/u.bin"}, {},
         {{"rId1", "urn:u", "w/u.bin", false}}},
        {"the 2049th line is not", manifest, "", lines_naming(2049, 3000, "P\turn:u\tw/u.bin"), {}, {}, {}},
        {"custom XML roots need the custom XML type", manifest, "P\turn:x/customXmlProps\tcustomXml/item2.xml\n", "",
         {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc::Document d = with_kept_parts(c.manifest, {{"customXml/item2.xml", "<x/>"}, {"w/u.bin", "u"}});
        if (!c.custom_roots.empty())
            keep(d, kCustomXmlRootsKey, c.custom_roots);
        if (!c.unmodelled_roots.empty())
            keep(d, kUnmodelledRootsKey, c.unmodelled_roots);
        KeptPartCopier copier(d);
        RelationshipRegistry main_rels;
        RelationshipRegistry package_rels;
        copier.copy_custom_xml_roots("D", main_rels);
        copier.copy_custom_xml_roots("P", package_rels);
        copier.copy_unmodelled_roots("D", main_rels);
        copier.copy_unmodelled_roots("P", package_rels);
        std::vector<std::string> parts;
        for (const KeptOutputPart& part : copier.take_output_parts())
            parts.push_back(part.name);
        EXPECT_EQ(parts, c.parts);
        EXPECT_EQ(main_rels.entries(), c.main_rels);
        EXPECT_EQ(package_rels.entries(), c.package_rels);
    }
}

TEST(KeptPartCopier, CopiesTheKeptFontTableOnItsOwn)
{
    // The font table and an unmodelled root share a part: the font table's copies are its own, so
    // the root gets a second copy under a new name.
    const doc::Document d = with_kept_parts(
        "P\tword/fontTable.xml\tapplication/xml\nP\tword/fonts/font1.odttf\t\n"
        "R\tword/fontTable.xml\trId1\turn:font\tword/fonts/font1.odttf\tI\n",
        {{"word/fontTable.xml", "<w:fonts/>"}, {"word/fonts/font1.odttf", "font"}});
    doc::Document with_root = d;
    keep(with_root, kUnmodelledRootsKey, "D\turn:u\tword/fonts/font1.odttf\n");
    KeptPartCopier copier(with_root);
    RelationshipRegistry main_rels;
    copier.copy_kept_font_table(main_rels);
    copier.copy_unmodelled_roots("D", main_rels);
    std::vector<std::pair<std::string, std::vector<RelationshipEntry>>> parts;
    for (const KeptOutputPart& part : copier.take_output_parts())
        parts.emplace_back(part.name, part.rels.entries());
    EXPECT_EQ(parts, (std::vector<std::pair<std::string, std::vector<RelationshipEntry>>>{
                         {"word/fontTable.xml", {{"rId1", "urn:font", "fonts/font1.odttf", false}}},
                         {"word/fonts/font1.odttf", {}},
                         {"word/fonts/font1_2.odttf", {}}}));
    EXPECT_EQ(main_rels.entries(),
              (std::vector<RelationshipEntry>{
                  {"rId1", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/fontTable",
                   "fontTable.xml", false},
                  {"rId2", "urn:u", "fonts/font1_2.odttf", false}}));
}

}  // namespace
}
