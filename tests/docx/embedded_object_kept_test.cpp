// Embedded objects: a "w:object" reads as the picture that shows it with the object kept on it, and
// a save puts the object back with its parts, content types and relationships, fitted to the
// picture's frame today.

#include "embedded_object_fixtures.h"

#include "read_fixture.h"

#include "docx/package/package.h"
#include "docx/read/read_docx.h"
#include "docx/read/read_passthrough.h"
#include "docx/write/write_context.h"
#include "docx/write/write_docx.h"
#include "docx/drawing/write_embedded.h"
#include "docx/write/write_passthrough.h"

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

using namespace embedded_object_fixtures;

namespace fs = std::filesystem;

// The drawing starts with extents of 1 and a turn and flip of its own, so each expected value must
// come from the frame. At 12700 units a point, 100 by 50 points is 1270000 by 635000, and both the
// outer extent and the one inside the transform must take it.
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
    // Turns are written in 60000ths of a degree, so 90 gives 5400000. A full turn of 360 is
    // written like 0, with no rot at all. The old rot and flipV must be gone in each case: the
    // frame's values replace them and are not added to them.
    const Case cases[] = {
        {0, false, "<a:xfrm flipH=\"1\">"},
        {90, true, "<a:xfrm rot=\"5400000\" flipH=\"1\">"},
        {360, false, "<a:xfrm flipH=\"1\">"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rot);
        // The fit changes the node in place, so each case parses the drawing again.
        XmlNode node = parse_xml(drawing).value();
        doc::Float placement;
        placement.rot = c.rot;
        placement.flipH = true;
        const doc::Document d = doc::new_document();
        // A fresh context for each case is why the drawing's id 9 becomes 1 every time.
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
        // The search starts at the wp:extent, so the effect extent counts only when it follows
        // directly. The turned box is 50 wide and 100 high about the same centre, which leaves
        // (100 - 50) / 2 = 25 points at top and bottom, or 317500.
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
    // Searching backwards from the object's own attribute finds the declaration nearest before it,
    // so this also shows that the declarations come ahead of the attributes the element had.
    const std::size_t last = fragment->rfind(" xmlns:", own);
    EXPECT_EQ(fragment->compare(last, 11, " xmlns:cx8="), 0) << "the last declaration is cx8's";
    EXPECT_TRUE(parse_xml(*fragment)) << "the fragment parses on its own";

    XmlNode unknown;
    // No namespace is known for this prefix, so there is nothing to declare and no fragment comes
    // back.
    unknown.name = "?:thing";
    EXPECT_FALSE(standalone_fragment(unknown));
    XmlNode huge = object;
    // The text alone is exactly 1 MiB; the tags and declarations around it take the fragment over
    // the limit.
    huge.children.emplace_back(std::string(1u << 20, 'x'));
    EXPECT_FALSE(standalone_fragment(huge)) << "over 1 MiB";
}

// --- LibreOffice ---------------------------------------------------------------------------------

bool have_soffice() { return std::system("command -v soffice >/dev/null 2>&1") == 0; }

// Converts the bytes with soffice and returns the content.xml of the result, or nothing when the
// conversion or the unpacking fails. The stem names the input, the output and the folder unpacked
// into, so two calls on one directory need different stems.
std::optional<std::string> odt_content(const fs::path& dir, const std::string& stem, const std::vector<std::uint8_t>& docx)
{
    const fs::path input = dir / (stem + ".docx");
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before soffice opens it.
    std::ofstream(input, std::ios::binary).write(reinterpret_cast<const char*>(docx.data()),
                                                 static_cast<std::streamsize>(docx.size()));
    // The profile lies in the test's own directory, apart from the user's settings and from any
    // soffice already running. The commands are joined by &&, so a failed conversion is never
    // followed by unpacking.
    const std::string cmd = "cd '" + dir.string() + "' && TMPDIR='" + dir.string() + "' soffice -env:UserInstallation=file://" + (dir / "profile").string() +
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
        // The character after the name decides, because "draw:object" also begins
        // "draw:object-ole": there the next character is "-", and the tag is counted only under
        // its longer name.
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
    // The process id keeps test processes running at once apart; what an ended process with the
    // same id left behind is removed first.
    const fs::path dir = fs::temp_directory_path() / ("calvera_embedded_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const auto original = object_package({object_markup("rId1", "rId2")});
    const auto saved = write_docx(test::read_package_ok(original)).value();
    // Both files go through the same converter, so our save is measured against what LibreOffice
    // makes of the original and not against fixed counts.
    const auto a = odt_content(dir, "original", original);
    const auto b = odt_content(dir, "saved", saved);
    ASSERT_TRUE(a && b) << "LibreOffice did not convert the documents";
    const auto objects = [](const std::string& xml) { return count(xml, "draw:object") + count(xml, "draw:object-ole"); };
    // Without this the comparisons below would also hold if neither file showed an object. Either
    // element will do, as the sum covers both.
    EXPECT_GE(objects(*a), 1u) << *a;
    for (const char* tag : {"draw:frame", "draw:object", "draw:object-ole", "draw:image"}) {
        SCOPED_TRACE(tag);
        EXPECT_EQ(count(*a, tag), count(*b, tag));
    }
    fs::remove_all(dir);
}

}  // namespace
}
