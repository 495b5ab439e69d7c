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

}  // namespace
}
