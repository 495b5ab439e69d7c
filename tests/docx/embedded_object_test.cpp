// Embedded objects: a "w:object" reads as the picture that shows it with the object kept on it, and
// a save puts the object back with its parts, content types and relationships, fitted to the
// picture's frame today.

#include "embedded_object_fixtures.h"

#include "read_fixture.h"

#include "docx/package/package.h"
#include "docx/read/read_docx.h"
#include "docx/write/write_docx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace calvera::docx {
namespace {

using namespace embedded_object_fixtures;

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

}  // namespace
}
