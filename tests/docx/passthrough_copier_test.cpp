/*
 * Tests KeptPartCopier, which carries parts kept with a document over into the written package.
 * What it may copy is described by tab-separated records stored under keys: "P" lines of the
 * manifest give a part and its content type, "R" lines its relationships, and root records say
 * whether the main document ("D") or the package ("P") relates to a part. The copier follows those
 * relationships, picks free names, rewrites targets relative to each copy and gathers the result
 * for take_output_parts. Taken names and finished copies are remembered between calls, so the
 * order of calls decides names and ids.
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

// --- The copier ---------------------------------------------------------------------------------

TEST(KeptPartCopier, GivesEveryCopyAFreeName)
{
    // One copier serves all the rows, and each answer takes its name, so the rows depend on their
    // order.
    KeptPartCopier copier(doc::new_document());
    // The number goes before the last dot of the file name: archive.tar.gz becomes
    // archive.tar_2.gz. A leading dot, as in .hidden, or a dot in a folder starts no extension.
    // Word/Styles.xml collides with a name already reserved in another case but keeps its own
    // spelling. Requests such as word/header3.xml are moved to word/embeddings/part.xml, which is
    // then numbered like other names.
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
    // The five names share one number. Only layout1.xml is taken, but that rules out 1 for the
    // whole group and all of them get 2.
    EXPECT_EQ(copier.reserve_numbered_names(prefixes, ".xml"),
              (std::vector<std::string>{"word/diagrams/data2.xml", "word/diagrams/layout2.xml",
                                        "word/diagrams/quickStyle2.xml", "word/diagrams/colors2.xml",
                                        "word/diagrams/drawing2.xml"}));
    EXPECT_EQ(copier.reserve_numbered_name("word/charts/chart", ".xml"), "word/charts/chart1.xml");
    // The call before reserved chart1.xml as well as returning it, so the same request now gives
    // 2.
    EXPECT_EQ(copier.reserve_numbered_name("word/charts/chart", ".xml"), "word/charts/chart2.xml");
}

// Nothing checks the manifest against the parts, which lets a test list a part without bytes or
// keep bytes that no line names.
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
    // A relates to B, to an external address and to a part that doesn't exist, and B relates back
    // to A. The cycle would never end if finished parts were not remembered.
    const doc::Document d = with_kept_parts(
        "P\tword/a/A.xml\ttext/a\nP\tword/b/B.xml\t\n"
        "R\tword/a/A.xml\trX\turn:t\tword/b/B.xml\tI\nR\tword/a/A.xml\trW\turn:w\thttp://x.test/\tE\n"
        "R\tword/a/A.xml\trM\turn:t\tword/missing.xml\tI\nR\tword/b/B.xml\trY\turn:t\tword/a/A.xml\tI\n",
        {{"word/a/A.xml", "A"}, {"word/b/B.xml", "B"}});
    KeptPartCopier copier(d);
    KeptVisitedMap visited;
    std::vector<std::size_t> produced;
    EXPECT_EQ(copier.copy_kept_part("word/a/A.xml", visited, produced), "word/a/A.xml");
    // B was already copied as a relation of A, so this call returns the name it got then and adds
    // no third part.
    EXPECT_EQ(copier.copy_kept_part("word/b/B.xml", visited, produced), "word/b/B.xml");
    EXPECT_EQ(copier.copy_kept_part("word/missing.xml", visited, produced), std::nullopt);
    const auto out = copier.take_output_parts();
    ASSERT_EQ(out.size(), 2u);
    // Holds the indexes of the new parts in the output list, each once.
    EXPECT_EQ(produced, (std::vector<std::size_t>{0, 1}));
    // The ids stay as recorded. The internal target is rewritten from the folder of A, word/a, to
    // ../b/B.xml, the external one is untouched, and rM is gone because its part is missing.
    EXPECT_EQ(out[0].rels.entries(), (std::vector<RelationshipEntry>{{"rX", "urn:t", "../b/B.xml", false},
                                                                     {"rW", "urn:w", "http://x.test/", true}}));
    EXPECT_EQ(out[1].rels.entries(), (std::vector<RelationshipEntry>{{"rY", "urn:t", "../a/A.xml", false}}));
    // The manifest line of B has an empty content type, and this is the fallback.
    EXPECT_EQ(out[1].contentType, "application/octet-stream");
}

TEST(KeptPartCopier, RelatesRootsFromTheirOwner)
{
    doc::Document d = with_kept_parts("P\tcustomXml/item2.xml\tapplication/xml\n", {{"customXml/item2.xml", "<x/>"}});
    const std::string type = office("customXml");
    // Of the five lines two are not used: the owner "d" is in lower case, and the type ending in
    // customXmlProps is not customXml. The type urn:x/customXml is accepted for its last segment.
    keep(d, kCustomXmlRootsKey,
         "P\t" + type + "\tcustomXml/item2.xml\nD\t" + type + "\tcustomXml/item2.xml\n" + "d\t" + type +
             "\tcustomXml/item2.xml\nP\t" + type + "Props\tcustomXml/item2.xml\nP\turn:x/customXml\tcustomXml/item2.xml\n");
    KeptPartCopier copier(d);
    RelationshipRegistry package_rels;
    RelationshipRegistry main_rels;
    copier.copy_custom_xml_roots("D", main_rels);
    copier.copy_custom_xml_roots("P", package_rels);
    // Three roots name the part, from two owners, and they share one copy.
    EXPECT_EQ(copier.take_output_parts().size(), 1u);
    // Main document targets are relative to word, hence the "..", while package targets start at
    // the root. Each registry counts its own ids from rId1.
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
    // Each part counts its bytes plus a flat 4096, here 10 + 4096 + 2 + 4096 = 8204. The parts
    // relate to each other, yet each is counted once.
    EXPECT_EQ(copier.kept_parts_size(one), 10u + 4096u + 2u + 4096u);
    // A part that isn't there still costs the flat amount.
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
    // The customXml/item1.xml names are taken only when the document has sources. Reserved names
    // are compared without regard to case, so word/VBAdata.xml blocks word/vbaData.xml. In the
    // last two rows the name stands in the first field, which reserves nothing for it.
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
    // Puts the given line at one position among filler lines. The fillers name a part that doesn't
    // exist and so copy nothing, which leaves the position as the one thing that decides the
    // result.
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
    // A root line needs exactly three fields and an owner in upper case, and its part needs both a
    // "P" line in the manifest and kept bytes. If one of these fails, the line adds neither a part
    // nor a relationship. Reading stops after 2048 lines, so the same line works at 2048 and is
    // ignored at 2049.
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
        // The same bytes are kept for every row, so results differ through the manifest and the
        // root records alone.
        doc::Document d = with_kept_parts(c.manifest, {{"customXml/item2.xml", "<x/>"}, {"w/u.bin", "u"}});
        // An empty text means that the record is absent, not that an empty one is kept.
        if (!c.custom_roots.empty())
            keep(d, kCustomXmlRootsKey, c.custom_roots);
        if (!c.unmodelled_roots.empty())
            keep(d, kUnmodelledRootsKey, c.unmodelled_roots);
        KeptPartCopier copier(d);
        RelationshipRegistry main_rels;
        RelationshipRegistry package_rels;
        // Both kinds of roots go through one copier, so a part copied as custom XML is related
        // again by the unmodelled roots under the same name instead of being copied twice.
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
    // Runs first, so the font table gets rId1 and its font keeps the name font1.odttf. The root
    // copied next finds that name taken and ends up with font1_2.odttf and rId2.
    copier.copy_kept_font_table(main_rels);
    copier.copy_unmodelled_roots("D", main_rels);
    std::vector<std::pair<std::string, std::vector<RelationshipEntry>>> parts;
    for (const KeptOutputPart& part : copier.take_output_parts())
        parts.emplace_back(part.name, part.rels.entries());
    // The second copy of the font comes last, as parts are listed in the order they were copied.
    EXPECT_EQ(parts, (std::vector<std::pair<std::string, std::vector<RelationshipEntry>>>{
                         {"word/fontTable.xml", {{"rId1", "urn:font", "fonts/font1.odttf", false}}},
                         {"word/fonts/font1.odttf", {}},
                         {"word/fonts/font1_2.odttf", {}}}));
    // The root's target follows the new name of its copy, and both targets are relative to the
    // folder word.
    EXPECT_EQ(main_rels.entries(),
              (std::vector<RelationshipEntry>{
                  {"rId1", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/fontTable",
                   "fontTable.xml", false},
                  {"rId2", "urn:u", "fonts/font1_2.odttf", false}}));
}

}  // namespace
}
