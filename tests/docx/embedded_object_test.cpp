// Embedded objects: a "w:object" reads as the picture that shows it with the object kept on it, and
// a save puts the object back with its parts, content types and relationships, fitted to the
// picture's frame today.

#include "read_fixture.h"

#include "docx/package.h"
#include "docx/read_docx.h"
#include "docx/read_passthrough.h"
#include "docx/write_context.h"
#include "docx/write_docx.h"
#include "docx/write_embedded.h"
#include "docx/write_passthrough.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace calvera::docx {
namespace {

namespace fs = std::filesystem;
using IO = doc::InlineObject;
using test::ZipEntry;

constexpr std::string_view kOleType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/oleObject";
constexpr std::string_view kImageType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
constexpr std::string_view kOleContentType = "application/vnd.openxmlformats-officedocument.oleObject";
constexpr std::string_view kOfficeNs = "urn:schemas-microsoft-com:office:office";

// A 1 by 1 pixel PNG, so a peer that decodes the preview finds a picture.
std::string png_bytes()
{
    static constexpr unsigned char kPng[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
        0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00,
        0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x00, 0x05, 0x00, 0x01, 0xff,
        0x89, 0x99, 0x3d, 0x1d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    return std::string(reinterpret_cast<const char*>(kPng), sizeof kPng);
}

// The object's own bytes: a compound file, as the programs that embed objects write them.
std::string ole_bytes()
{
    const std::vector<std::uint8_t> native = {8, 0, 0, 0, 2, 0, 'a', 0, 0, 0};
    const auto file = test::make_compound_file_with({{"\x01Ole10Native", native}});
    return std::string(file.begin(), file.end());
}

std::string object_markup(std::string_view picture_id, std::string_view object_id, std::string_view shape = "1025")
{
    return "<w:object xmlns:o=\"" + std::string(kOfficeNs) +
           "\" w:dxaOrig=\"2000\" w:dyaOrig=\"1000\"><v:shape id=\"_x0000_i" + std::string(shape) +
           "\" type=\"#_x0000_t75\" style=\"width:100pt;height:50pt\" o:ole=\"\"><v:imagedata r:id=\"" +
           std::string(picture_id) + "\" o:title=\"\"/></v:shape><o:OLEObject Type=\"Embed\" ProgID=\"Package\" ShapeID=\"_x0000_i" +
           std::string(shape) + "\" DrawAspect=\"Content\" ObjectID=\"_1" + std::string(shape) + "\" r:id=\"" +
           std::string(object_id) + "\"/></w:object>";
}

// A package whose body holds `runs` (each the content of one run) and whose main part relates
// rId1 to the preview picture and rId2 to the object's part.
std::vector<std::uint8_t> object_package(const std::vector<std::string>& runs, std::string_view extra_rels = "")
{
    std::string body;
    for (const std::string& run : runs)
        body += "<w:p><w:r>" + run + "</w:r></w:p>";
    const std::string rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" + std::string(kImageType) + "\" Target=\"media/image1.png\"/>"
        "<Relationship Id=\"rId2\" Type=\"" + std::string(kOleType) + "\" Target=\"embeddings/oleObject1.bin\"/>" +
        std::string(extra_rels) + "</Relationships>";
    return test::make_zip({
        {"[Content_Types].xml",
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Default Extension=\"png\" ContentType=\"image/png\"/>"
         "<Default Extension=\"bin\" ContentType=\"" + std::string(kOleContentType) + "\"/>"
         "<Override PartName=\"/word/document.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
         "</Types>"},
        {"_rels/.rels", test::relationships_xml({{"officeDocument", "word/document.xml"}})},
        {"word/document.xml",
         "<w:document " + std::string(test::kReadNs) + "><w:body>" + body + "</w:body></w:document>"},
        {"word/_rels/document.xml.rels", rels},
        {"word/media/image1.png", png_bytes()},
        {"word/embeddings/oleObject1.bin", ole_bytes()},
    });
}

bool has_warning(const test::ReadWarnings& warnings, std::string_view message)
{
    return std::any_of(warnings.seen().begin(), warnings.seen().end(),
                       [&](const std::string& seen) { return seen.ends_with(message); });
}

std::vector<const IO*> objects_of(const doc::Document& d)
{
    std::vector<const IO*> out;
    for (const auto& block : d.body)
        if (const doc::Paragraph* p = block->paragraph())
            for (const IO& object : p->objects())
                out.push_back(&object);
    return out;
}

std::string part_text(const PartTable& table, std::string_view name)
{
    const base::Bytes* bytes = find_part(table, name);
    return bytes ? std::string((*bytes)->begin(), (*bytes)->end()) : std::string();
}

// The part each relationship of that type from the main part leads to.
std::vector<std::string> targets_of_type(const PartTable& table, std::string_view type)
{
    std::vector<std::string> out;
    for (const Relationship& rel : read_relationships(table, "word/document.xml"))
        if (rel.rel_type == type)
            out.push_back(rel.target);
    return out;
}

TEST(EmbeddedObject, ReadsAsItsPictureWithTheObjectKept)
{
    const doc::Document d = test::read_package_ok(object_package({object_markup("rId1", "rId2")}));
    const auto objects = objects_of(d);
    ASSERT_EQ(objects.size(), 1u);
    const auto* image = std::get_if<IO::Image>(&objects[0]->value);
    ASSERT_NE(image, nullptr) << "the object reads as its picture";
    EXPECT_FLOAT_EQ(image->w, 100);
    EXPECT_FLOAT_EQ(image->h, 50);
    ASSERT_TRUE(image->ole);
    EXPECT_TRUE(image->ole->xml.starts_with("<w:object xmlns:w=")) << image->ole->xml;
    std::vector<std::string> kinds;
    for (const doc::EmbeddedRef& ref : image->ole->refs)
        kinds.push_back(ref.id + " " + ref.target);
    EXPECT_EQ(kinds, (std::vector<std::string>{"rId1 word/media/image1.png", "rId2 word/embeddings/oleObject1.bin"}));
}

TEST(EmbeddedObject, SavesBackWithItsPartContentTypeAndRelationship)
{
    const doc::Document d = test::read_package_ok(object_package({object_markup("rId1", "rId2")}));
    const auto written = write_docx(d);
    ASSERT_TRUE(written) << written.error().message();
    const PartTable table = open_package(*written).value();
    const std::string main = part_text(table, "word/document.xml");
    ASSERT_NE(main.find("<w:object "), std::string::npos) << main;
    EXPECT_EQ(main.find("<w:drawing>"), std::string::npos) << "the object is written, not its picture";

    const auto objects = targets_of_type(table, kOleType);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(part_text(table, objects[0]), ole_bytes());
    const std::string types = part_text(table, "[Content_Types].xml");
    const bool typed = types.find("PartName=\"/" + objects[0] + "\" ContentType=\"" + std::string(kOleContentType)) !=
                           std::string::npos ||
                       types.find("Extension=\"bin\" ContentType=\"" + std::string(kOleContentType)) != std::string::npos;
    EXPECT_TRUE(typed) << types;
    // The markup names the relationships the new package has.
    for (const Relationship& rel : read_relationships(table, "word/document.xml"))
        if (rel.rel_type == kOleType) {
            EXPECT_NE(main.find("r:id=\"" + rel.id + "\""), std::string::npos) << main;
        }

    // Read again it is the same picture with the same object.
    const doc::Document again = test::read_package_ok(*written);
    const auto before = objects_of(d), after = objects_of(again);
    ASSERT_EQ(after.size(), 1u);
    const auto& a = std::get<IO::Image>(before[0]->value);
    const auto* b = std::get_if<IO::Image>(&after[0]->value);
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(b->w, a.w);
    EXPECT_FLOAT_EQ(b->h, a.h);
    ASSERT_TRUE(b->ole);
    ASSERT_EQ(b->ole->refs.size(), 2u);
    EXPECT_EQ(b->ole->refs[1].kind, kOleType);
    // A second save holds the same parts: the preview is not copied again beside the picture.
    const PartTable twice = open_package(write_docx(again).value()).value();
    std::vector<std::string> names, names_twice;
    for (const auto& [name, bytes] : table)
        names.push_back(name);
    for (const auto& [name, bytes] : twice)
        names_twice.push_back(name);
    EXPECT_EQ(names_twice, names);
    EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.starts_with("word/media/"); }),
              1);
    EXPECT_EQ(part_text(twice, "word/embeddings/oleObject1.bin"), ole_bytes());
}

TEST(EmbeddedObject, TakesTheFrameThePictureHasNow)
{
    doc::Document d = test::read_package_ok(object_package({object_markup("rId1", "rId2")}));
    auto& image = std::get<IO::Image>(doc::make_block_mut(d.body[0]).paragraph()->edit().objects()[0].value);
    image.w = 144;
    image.h = 72;
    image.alt = "A sheet";
    const std::string main = part_text(open_package(write_docx(d).value()).value(), "word/document.xml");
    EXPECT_NE(main.find("style=\"width:144pt;height:72pt\""), std::string::npos) << main;
    EXPECT_NE(main.find("alt=\"A sheet\""), std::string::npos) << main;
}

TEST(EmbeddedObject, FallsBackToThePictureWhenItsPartIsGone)
{
    // The object names rId7, which the file does not have: the object cannot go back, the picture can.
    test::ReadWarnings warnings;
    doc::Document d = test::read_package_ok(object_package({object_markup("rId1", "rId2")}));
    auto& image = std::get<IO::Image>(doc::make_block_mut(d.body[0]).paragraph()->edit().objects()[0].value);
    doc::Embedded kept = *image.ole;
    kept.refs.pop_back();
    image.ole = doc::Shared<doc::Embedded>(std::move(kept));
    const std::string main = part_text(open_package(write_docx(d).value()).value(), "word/document.xml");
    EXPECT_EQ(main.find("<w:object"), std::string::npos);
    EXPECT_NE(main.find("<w:drawing>"), std::string::npos) << main;
    EXPECT_TRUE(has_warning(warnings, "docx: an embedded object's parts are missing; it is left out"));
}

// The markup of the first picture with an object in the document, written on its own.
struct Embedding {
    WriterContext ctx;
    RelationshipRegistry rels;
    explicit Embedding(const doc::Document& d) : ctx(d) {}
};

const doc::Embedded& ole_of(const doc::Document& d, std::size_t i)
{
    return *std::get<IO::Image>(objects_of(d).at(i)->value).ole;
}

TEST(EmbeddedObject, ASecondUseOfAPartGetsItsOwnCopyWhileTheBudgetLasts)
{
    const doc::Document d = test::read_package_ok(
        object_package({object_markup("rId1", "rId2", "1025"), object_markup("rId1", "rId2", "1026"),
                        object_markup("rId1", "rId2", "1027")}));
    ASSERT_EQ(objects_of(d).size(), 3u);
    Embedding e(d);
    const auto object_target = [&](const XmlNode& node) {
        const XmlNode* ole = node.find("o:OLEObject");
        const std::string id(ole ? ole->attr("r:id").value_or("") : "");
        for (const auto& rel : e.rels.entries())
            if (rel.id == id)
                return rel.target;
        return std::string("none");
    };
    const auto first = embed_object_markup(e.ctx, ole_of(d, 0), e.rels, std::nullopt);
    const auto second = embed_object_markup(e.ctx, ole_of(d, 1), e.rels, std::nullopt);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(object_target(*first), "embeddings/oleObject1.bin");
    EXPECT_EQ(object_target(*second), "embeddings/oleObject1_2.bin");
    // With the budget for duplicates spent, the third shares the first copy.
    kept_part_copier(e.ctx).duplicationBudget = 0;
    const auto third = embed_object_markup(e.ctx, ole_of(d, 2), e.rels, std::nullopt);
    ASSERT_TRUE(third);
    EXPECT_EQ(object_target(*third), "embeddings/oleObject1.bin");
}

TEST(EmbeddedObject, RefusesWhatItCannotCarry)
{
    const doc::Document d = test::read_package_ok(object_package({object_markup("rId1", "rId2")}));
    const doc::Embedded& kept = ole_of(d, 0);
    struct Case {
        const char* name;
        doc::Embedded embedded;
        std::uint64_t budget;
        const char* warning;  // empty: none
    };
    doc::Embedded unrelated = kept;
    unrelated.refs.erase(unrelated.refs.begin());
    doc::Embedded unparsed = kept;
    unparsed.xml = "<w:object";
    doc::Embedded gone = kept;
    gone.refs[1].target = "word/embeddings/never.bin";
    const Case cases[] = {
        {"over the markup budget", kept, 10, "docx: too much embedded-object markup; the rest is left out"},
        {"an id without its relationship", unrelated, 1u << 20, "docx: an embedded object's parts are missing; it is left out"},
        {"a part the file never kept", gone, 1u << 20, "docx: an embedded object's parts are missing; it is left out"},
        {"markup that does not parse", unparsed, 1u << 20, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ReadWarnings warnings;
        Embedding e(d);
        kept_part_copier(e.ctx).markupBudget = c.budget;
        EXPECT_FALSE(embed_object_markup(e.ctx, c.embedded, e.rels, std::nullopt));
        if (*c.warning) {
            EXPECT_TRUE(has_warning(warnings, c.warning));
        }
        EXPECT_TRUE(e.rels.entries().empty()) << "nothing is related for an object left out before copying";
    }
    // A refused object leaves the budget to a smaller one after it.
    Embedding e(d);
    kept_part_copier(e.ctx).markupBudget = kept.xml.size();
    doc::Embedded bigger = kept;
    bigger.xml += std::string(16, ' ');
    EXPECT_FALSE(embed_object_markup(e.ctx, bigger, e.rels, std::nullopt));
    EXPECT_TRUE(embed_object_markup(e.ctx, kept, e.rels, std::nullopt));
}

TEST(EmbeddedObject, AnExternalTargetIsRelatedAsExternal)
{
    doc::Embedded linked;
    linked.xml = "<w:object xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                 "xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
                 "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                 "<o:OLEObject Type=\"Link\" r:id=\"rId5\"/></w:object>";
    linked.refs = {{"rId5", std::string(kOleType), "file:///far/away.xlsx", true}};
    const doc::Document d = doc::new_document();
    Embedding e(d);
    const auto node = embed_object_markup(e.ctx, linked, e.rels, std::nullopt);
    ASSERT_TRUE(node);
    ASSERT_EQ(e.rels.entries().size(), 1u);
    EXPECT_TRUE(e.rels.entries()[0].external);
    EXPECT_EQ(e.rels.entries()[0].target, "file:///far/away.xlsx");
    EXPECT_EQ(node->find("o:OLEObject")->attr("r:id"), e.rels.entries()[0].id);
    EXPECT_TRUE(kept_part_copier(e.ctx).take_output_parts().empty());
}

TEST(EmbeddedObject, FittingAKeptDrawingToItsFrame)
{
    const std::string drawing =
        "<w:drawing xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
        "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><wp:inline>"
        "<wp:extent cx=\"1\" cy=\"1\"/><wp:docPr id=\"9\" name=\"x\"/><a:graphic><a:graphicData>"
        "<a:xfrm rot=\"60000\" flipV=\"1\"><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1\" cy=\"1\"/></a:xfrm>"
        "</a:graphicData></a:graphic></wp:inline></w:drawing>";
    struct Case {
        float rot;
        bool effect_added;
        const char* xfrm;
    };
    const Case cases[] = {
        {0, false, "<a:xfrm flipH=\"1\">"},
        {90, true, "<a:xfrm rot=\"5400000\" flipH=\"1\">"},
        {360, false, "<a:xfrm flipH=\"1\">"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rot);
        XmlNode node = parse_xml(drawing).value();
        doc::Float placement;
        placement.rot = c.rot;
        placement.flipH = true;
        const doc::Document d = doc::new_document();
        WriterContext ctx(d);
        fit_embedded_frame(ctx, node, EmbedFrame{placement, 100, 50, "alt text"});
        const std::string xml = node.to_xml();
        EXPECT_NE(xml.find("<wp:extent cx=\"1270000\" cy=\"635000\"/>"), std::string::npos) << xml;
        EXPECT_NE(xml.find(c.xfrm), std::string::npos) << xml;
        EXPECT_NE(xml.find("<a:ext cx=\"1270000\" cy=\"635000\"/>"), std::string::npos) << xml;
        EXPECT_NE(xml.find("<wp:docPr id=\"1\" name=\"x\" descr=\"alt text\"/>"), std::string::npos) << xml;
        // Turned a quarter, the 100 by 50 box reaches 25 points beyond itself above and below; beside
        // it stays inside its box, which needs no extent there (never a negative one).
        const bool effect = xml.find("<wp:extent cx=\"1270000\" cy=\"635000\"/><wp:effectExtent l=\"0\" "
                                     "t=\"317500\" r=\"0\" b=\"317500\"/>") != std::string::npos;
        EXPECT_EQ(effect, c.effect_added) << xml;
    }
}

TEST(EmbeddedObject, StandaloneFragmentDeclaresEveryNamespace)
{
    const XmlNode object = test::parse_element("<w:object w:dxaOrig=\"1\"><w:r/></w:object>");
    const auto fragment = standalone_fragment(object);
    ASSERT_TRUE(fragment);
    EXPECT_TRUE(fragment->starts_with("<w:object xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""));
    const std::size_t own = fragment->find(" w:dxaOrig=\"1\"");
    ASSERT_NE(own, std::string::npos);
    const std::size_t last = fragment->rfind(" xmlns:", own);
    EXPECT_EQ(fragment->compare(last, 11, " xmlns:cx8="), 0) << "the last declaration is cx8's";
    EXPECT_TRUE(parse_xml(*fragment)) << "the fragment parses on its own";

    XmlNode unknown;
    unknown.name = "?:thing";
    EXPECT_FALSE(standalone_fragment(unknown));
    XmlNode huge = object;
    huge.children.emplace_back(std::string(1u << 20, 'x'));
    EXPECT_FALSE(standalone_fragment(huge)) << "over 1 MiB";
}

// --- LibreOffice ---------------------------------------------------------------------------------

bool have_soffice() { return std::system("command -v soffice >/dev/null 2>&1") == 0; }

std::optional<std::string> odt_content(const fs::path& dir, const std::string& stem, const std::vector<std::uint8_t>& docx)
{
    const fs::path input = dir / (stem + ".docx");
    std::ofstream(input, std::ios::binary).write(reinterpret_cast<const char*>(docx.data()),
                                                 static_cast<std::streamsize>(docx.size()));
    const std::string cmd = "cd '" + dir.string() + "' && soffice -env:UserInstallation=file://" + (dir / "profile").string() +
                            " --headless --convert-to odt --outdir '" + dir.string() + "' '" + input.string() +
                            "' >/dev/null 2>&1 && unzip -o -q '" + stem + ".odt' content.xml -d '" + stem + "'";
    if (std::system(cmd.c_str()) != 0)
        return std::nullopt;
    std::ifstream in(dir / stem / "content.xml", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::size_t count(const std::string& xml, const std::string& tag)
{
    std::size_t n = 0;
    for (std::size_t at = xml.find("<" + tag); at != std::string::npos; at = xml.find("<" + tag, at + 1)) {
        const char next = at + tag.size() + 1 < xml.size() ? xml[at + tag.size() + 1] : '\0';
        if (next == ' ' || next == '>' || next == '/')
            ++n;
    }
    return n;
}

TEST(EmbeddedObject, LibreOfficeStillFindsTheObjectInOurSave)
{
    if (!have_soffice())
        GTEST_SKIP() << "soffice is not installed";
    const fs::path dir = fs::temp_directory_path() / ("calvera_embedded_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const auto original = object_package({object_markup("rId1", "rId2")});
    const auto saved = write_docx(test::read_package_ok(original)).value();
    const auto a = odt_content(dir, "original", original);
    const auto b = odt_content(dir, "saved", saved);
    ASSERT_TRUE(a && b) << "LibreOffice did not convert the documents";
    const auto objects = [](const std::string& xml) { return count(xml, "draw:object") + count(xml, "draw:object-ole"); };
    EXPECT_GE(objects(*a), 1u) << *a;
    for (const char* tag : {"draw:frame", "draw:object", "draw:object-ole", "draw:image"}) {
        SCOPED_TRACE(tag);
        EXPECT_EQ(count(*a, tag), count(*b, tag));
    }
    fs::remove_all(dir);
}

}  // namespace
}
