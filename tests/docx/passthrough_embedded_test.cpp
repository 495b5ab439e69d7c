/*
 * Exercises the carrying of package parts that embedded content refers to, and the text record
 * that lists them. The first tests build a PartTable in memory and a ReaderContext over it, set
 * mainPart, then call embed_part or capture_graphic_xml and look at ctx.embedded.registry, which
 * both fill. The later ones need no package: they pass KeptParts to embedded_parts_manifest, or
 * text to parse_embedded_parts_manifest, and compare the results.
 */
#include "passthrough_fixtures.h"

#include "doc/construct.h"
#include "docx/package/kept_parts.h"
#include "docx/read/read_docx.h"
#include "docx/read/read_passthrough.h"
#include "docx/warnings.h"
#include "docx/write/write_docx.h"
#include "docx/write/write_passthrough.h"
#include "test_package.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace calvera::docx {
namespace {

using namespace passthrough_fixtures;

// --- Embedded parts -----------------------------------------------------------------------------

PartTable table_of(std::initializer_list<std::pair<std::string, std::string>> parts)
{
    PartTable table;
    for (const auto& [name, text] : parts)
        table.emplace(name, base::make_bytes(std::vector<std::uint8_t>(text.begin(), text.end())));
    return table;
}

// a.xml and b.xml refer to each other, so a walk that kept no track of its visits would not end.
// After a call for each, the registry holds exactly two entries. Internal targets are resolved
// against the part's folder, b.xml to word/b.xml, while the external one stays as written.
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
    // The table has no [Content_Types].xml, so the type falls back to the general binary one.
    EXPECT_EQ(ctx.embedded.registry.at("word/a.xml").contentType, "application/octet-stream");
}

TEST(EmbedPart, RefusesPartsTheWriterMakesItself)
{
    const PartTable package = table_of({
        {"word/document.xml", "<w:document/>"},
        {"[Content_Types].xml", "<Types/>"},
        {"word/_rels/document.xml.rels", rels_xml({})},
    });
    // The last name differs from mainPart in letter case alone and is refused with the same
    // warning as the others.
    for (std::string_view name : {"word/_rels/document.xml.rels", "[Content_Types].xml", "WORD/Document.xml"}) {
        SCOPED_TRACE(name);
        // A fresh context for each name keeps the passthrough check below from seeing what another
        // name left.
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
    // Puts the ids on child elements, so capture has to look below the root to find them.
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

    // rId2 is absent from rels, and one unresolved id is enough to refuse the whole element.
    EXPECT_FALSE(capture_graphic_xml(ctx, element_with({"rId1", "rId2"}), rels));

    std::vector<Relationship> many;
    std::vector<std::string> ids;
    for (int i = 0; i < 65; ++i) {
        ids.push_back("x" + std::to_string(i));
        many.push_back({ids.back(), "urn:link", "http://x.test/" + std::to_string(i), true});
    }
    // 65 distinct ids are refused; once x64 is dropped, 64 are accepted. The list many still has
    // 65 entries then, so the limit is on the ids the element names. The links are external, so no
    // part has to exist for them.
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
    // word/a.xml has no content type, so its part line is left out though its relationship line
    // stays. A newline in a target would split the line, so rId1 of word/b.xml is dropped while
    // rId2 still goes out.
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
    // A relationship line counts once its part line has been read, so the order of lines matters.
    // For a repeated part or id the first line stands. A lower-case e doesn't make a target
    // external.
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
    // p0 to p4096 is one part too many, and r0 to r1024 one relationship too many; parsing keeps
    // 4096 and 1024. The relationships all name p0, which is within the part limit, so the two
    // limits are tested apart.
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

}  // namespace
}
