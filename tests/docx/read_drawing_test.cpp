// The DrawingML drawing reader: frames, pictures, shapes and text boxes, with the bounds and
// defaults of their values.

#include "docx/read/read_docx.h"

#include "doc/paragraph.h"
#include "drawing_fixture.h"
#include "test_package.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::docx {
namespace {

using IO = doc::InlineObject;

// Wraps a body fragment in a complete package and reads it. The package has one image
// relationship, rId5, the id that kBlip embeds, so a fragment can use that picture without further
// setup. The media bytes are no real PNG, so these tests do not depend on decoding one.
doc::Document read_drawing_body(const std::string& body)
{
    const std::string document = "<w:document" + test::story_namespaces() + "><w:body>" + body + "</w:body></w:document>";
    const auto bytes = test::make_zip({
        {"[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
        {"_rels/.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
         "officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
        {"word/_rels/document.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId5\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
         "Target=\"media/a.png\"/></Relationships>"},
        {"word/media/a.png", "png bytes"},
        {"word/document.xml", document},
    });
    auto doc = read_docx(bytes);
    EXPECT_TRUE(doc) << (doc ? "" : doc.error().message());
    // A failed read is recorded and yields an empty document, so the caller goes on and
    // only_object then reports that there is no object.
    return doc ? std::move(*doc) : doc::Document{};
}

// The inside argument is pasted into the wp:docPr tag as further attributes, not as child
// elements, so it must start with a space.
std::string frame(const std::string& attrs, const std::string& data, const std::string& inside = "")
{
    return "<w:p><w:r><w:drawing><wp:inline><wp:extent " + attrs + "/><wp:docPr id=\"1\" name=\"n\"" + inside +
           "/><a:graphic><a:graphicData>" + data + "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>";
}

// Crop edges are in thousandths of a percent, 100000 being the whole side. So 150000 is held to 1,
// -1 to 0, 25000 becomes 0.25, and the absent bottom edge counts as 0.
const std::string kBlip =
    "<pic:pic><pic:blipFill><a:blip r:embed=\"rId5\"/><a:srcRect l=\"150000\" t=\"-1\" r=\"25000\"/></pic:blipFill>"
    "<pic:spPr/></pic:pic>";

// The returned reference points into d, so the document has to outlive it. On failure it refers to
// a static empty object instead, which keeps the reference valid.
const IO& only_object(const doc::Document& d)
{
    static const IO none;
    if (d.body.empty() || !d.body.front()->paragraph() || d.body.front()->paragraph()->objects().size() != 1) {
        ADD_FAILURE() << "not one object";
        return none;
    }
    return d.body.front()->paragraph()->objects().front();
}

TEST(ReadDrawing, PictureSizesCropsAndAlternativeText)
{
    struct Case {
        const char* extent;
        float w;
        float h;
    };
    // Extents are in EMU, 12700 to a point. A negative width becomes 0, a value with a unit is
    // accepted (2in is 2 * 72 = 144 points), and an oversized height is limited to 14400 points.
    const Case cases[] = {
        {"cx=\"-5\" cy=\"12700\"", 0, 1},
        {"cx=\"2in\" cy=\"999999999999\"", 144, 14400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extent);
        // With a title and no description, the title also serves as the alternative text.
        const doc::Document d = read_drawing_body(frame(c.extent, kBlip, " title=\"T\" hidden=\"off\""));
        const auto* image = std::get_if<IO::Image>(&only_object(d).value);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->w, c.w);
        EXPECT_EQ(image->h, c.h);
        EXPECT_EQ(image->crop, (std::array<float, 4>{1, 0, 0.25f, 0}));
        EXPECT_EQ(image->alt, "T");
        EXPECT_EQ(image->placement.alt.title, "T");
        EXPECT_FALSE(image->placement.hidden);
    }
    // One drawing holds both an anchored and an inline frame, the anchored one first. Their sizes
    // differ, 1 point against 2, so the width tells which frame was used.
    const doc::Document both = read_drawing_body(
        "<w:p><w:r><w:drawing><wp:anchor><wp:extent cx=\"12700\" cy=\"12700\"/><a:graphic><a:graphicData>" + kBlip +
        "</a:graphicData></a:graphic></wp:anchor><wp:inline><wp:extent cx=\"25400\" cy=\"25400\"/>"
        "<wp:docPr id=\"2\" name=\"x\" hidden=\"yes\"/><a:graphic><a:graphicData>" + kBlip +
        "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>");
    const auto& picture = std::get<IO::Image>(only_object(both).value);
    EXPECT_EQ(picture.w, 2) << "the inline frame wins";
    EXPECT_EQ(picture.placement.wrap, doc::WrapKind::Inline);
    EXPECT_TRUE(picture.placement.hidden);
}

TEST(ReadDrawing, KeepsTheNamesAuthorsGaveButNotTheWritersNumbering)
{
    struct Case {
        std::string name;
        std::optional<std::string> kept;
    };
    // A name is dropped when it is a word such as Picture, Shape or Group followed by a number and
    // nothing else. Blanks at the ends are trimmed, a control character discards the whole name,
    // and 300 characters are cut to 255.
    const Case cases[] = {
        {"Logo", "Logo"},
        {"  Logo \t", "Logo"},
        {"Rechteck 3", "Rechteck 3"},  // another program's numbering in its own language stays
        {"Picture 3", std::nullopt},
        {"Shape 12", std::nullopt},
        {"Group 4", std::nullopt},
        {"Picture", "Picture"},
        {"Picture 3b", "Picture 3b"},
        {"", std::nullopt},
        {"a&#x1;b", std::nullopt},
        {std::string(300, 'x'), std::string(255, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string body =
            "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"12700\" cy=\"12700\"/><wp:docPr id=\"3\" name=\"" + c.name +
            "\"/><a:graphic><a:graphicData>" + kBlip + "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>";
        const doc::Document d = read_drawing_body(body);
        const auto* image = std::get_if<IO::Image>(&only_object(d).value);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->placement.name.has_value(), c.kept.has_value());
        // Braced: the assertion macro ends in an if-else of its own.
        if (c.kept) {
            EXPECT_EQ(image->placement.name.view(), *c.kept);
        }
    }
}

// Returns a copy because the document dies with this call. The story key in the copy then refers
// to parts that are gone, so callers can test whether it is set but cannot look it up.
IO::Shape shape_of(const std::string& wsp)
{
    const doc::Document d = read_drawing_body(frame("cx=\"12700\" cy=\"12700\"", wsp));
    const auto* shape = std::get_if<IO::Shape>(&only_object(d).value);
    EXPECT_NE(shape, nullptr);
    return shape ? *shape : IO::Shape{};
}

TEST(ReadDrawing, ShapeKindsFillsAndEnds)
{
    using K = doc::ShapeKind;
    const std::string text = "<wps:txbx><w:txbxContent><w:p/></w:txbxContent></wps:txbx>";
    struct Case {
        const char* what;
        std::string wsp;
        K kind;
        bool story;
    };
    // A plain rectangle with text becomes a text box, while an ellipse or a custom outline keeps
    // its kind and still has a story. The txBox flag overrides the preset shape for the value 1
    // but not for "yes". A wps:linkedTxbx makes a text box in all three cases, yet sequence 0 or a
    // negative id leaves it without a story, while " 7 " and "+2" are accepted.
    const Case cases[] = {
        {"no properties", "<wps:wsp/>", K::Rectangle, false},
        {"rectangle with text", "<wps:wsp>" + text + "</wps:wsp>", K::TextBox, true},
        {"ellipse with text", "<wps:wsp><wps:spPr><a:prstGeom prst=\"ellipse\"/></wps:spPr>" + text + "</wps:wsp>",
         K::Ellipse, true},
        {"text box flag", "<wps:wsp><wps:cNvSpPr txBox=\"1\"/><wps:spPr><a:prstGeom prst=\"ellipse\"/></wps:spPr></wps:wsp>",
         K::TextBox, false},
        {"text box flag yes", "<wps:wsp><wps:cNvSpPr txBox=\"yes\"/><wps:spPr><a:prstGeom prst=\"ellipse\"/></wps:spPr></wps:wsp>",
         K::Ellipse, false},
        {"continuation with sequence 0", "<wps:wsp><wps:linkedTxbx id=\"7\" seq=\"0\"/></wps:wsp>", K::TextBox, false},
        {"continuation with a negative id", "<wps:wsp><wps:linkedTxbx id=\"-1\" seq=\"1\"/></wps:wsp>", K::TextBox, false},
        {"continuation", "<wps:wsp><wps:linkedTxbx id=\" 7 \" seq=\"+2\"/></wps:wsp>", K::TextBox, true},
        {"custom geometry with text",
         "<wps:wsp><wps:spPr><a:custGeom><a:pathLst><a:path w=\"100\" h=\"100\"><a:moveTo><a:pt x=\"0\" y=\"0\"/></a:moveTo>"
         "<a:lnTo><a:pt x=\"100\" y=\"0\"/></a:lnTo><a:close/></a:path></a:pathLst></a:custGeom></wps:spPr>" + text + "</wps:wsp>",
         K::Freeform, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const IO::Shape shape = shape_of(c.wsp);
        EXPECT_EQ(shape.kind, c.kind);
        EXPECT_EQ(shape.story.has_value(), c.story);
    }

    // A line gets no fill even if the file gives one. Rotation is in 60000ths of a degree, so
    // -5400000 is -90, which is normalised to 270.
    const IO::Shape line = shape_of(
        "<wps:wsp><wps:spPr><a:xfrm rot=\"-5400000\"/><a:prstGeom prst=\"line\"/><a:solidFill><a:srgbClr val=\"FF0000\"/>"
        "</a:solidFill><a:ln><a:headEnd type=\"none\"/><a:tailEnd type=\"triangle\"/></a:ln></wps:spPr></wps:wsp>");
    EXPECT_FALSE(line.fill);
    EXPECT_FALSE(line.extra.arrowStart);
    EXPECT_TRUE(line.extra.arrowEnd);
    EXPECT_EQ(line.placement.rot, 270);

    // The corner adjustment is capped at 50000. The check after it uses another rounded preset
    // whose adjustment has the same name but is not taken as a corner.
    const IO::Shape rounded = shape_of(
        "<wps:wsp><wps:spPr><a:prstGeom prst=\"roundRect\"><a:avLst><a:gd name=\"adj\" fmla=\"val 70000\"/></a:avLst>"
        "</a:prstGeom></wps:spPr></wps:wsp>");
    EXPECT_EQ(rounded.extra.corner, 50000u);
    EXPECT_FALSE(shape_of("<wps:wsp><wps:spPr><a:prstGeom prst=\"round2SameRect\"><a:avLst><a:gd name=\"adj\" "
                          "fmla=\"val 7\"/></a:avLst></a:prstGeom></wps:spPr></wps:wsp>")
                     .extra.corner);

    // The connection to shape id 0 is dropped, while the one to id 5 is kept with its site number
    // limited from 100 to 64.
    const IO::Shape connector = shape_of(
        "<wps:wsp><wps:cNvCnPr><a:stCxn id=\"0\" idx=\"1\"/><a:endCxn id=\"5\" idx=\"100\"/></wps:cNvCnPr>"
        "<wps:spPr><a:prstGeom prst=\"bentConnector3\"/></wps:spPr></wps:wsp>");
    EXPECT_FALSE(connector.extra.start);
    ASSERT_TRUE(connector.extra.end);
    EXPECT_EQ(connector.extra.end->site, 64u);
}

TEST(ReadDrawing, TextBoxBodies)
{
    // Values that are not recognised fall back to defaults: upper-case VERT gives horizontal text
    // and "just" gives the top anchor. The insets are ordered left, top, right, bottom and stay in
    // EMU, with the negative one raised to 0.
    const doc::Document d = read_drawing_body(frame(
        "cx=\"12700\" cy=\"12700\"",
        "<wps:wsp><wps:txbx><w:txbxContent><w:p/></w:txbxContent></wps:txbx>"
        "<wps:bodyPr vert=\"VERT\" anchor=\"just\" lIns=\"-5\" tIns=\"45720\" rIns=\"91440\" bIns=\"45720\"><a:spAutoFit/>"
        "</wps:bodyPr></wps:wsp>"));
    const auto& shape = std::get<IO::Shape>(only_object(d).value);
    ASSERT_TRUE(shape.story);
    // The shape holds just a key; its text and body settings are kept in the document's parts.
    const doc::TextBody& body = d.parts->find(*shape.story)->second.body;
    EXPECT_EQ(body.vert, doc::TextBodyVert::Horz);
    EXPECT_EQ(body.anchor, doc::TextBodyAnchor::Top);
    EXPECT_EQ(body.inset, (std::array<std::uint32_t, 4>{0, 45720, 91440, 45720}));
    EXPECT_TRUE(body.autoFit);
}

// Hostile nesting is cut where the reader's bounds say, not at the first level or never.
TEST(ReadDrawing, GroupsAndTextBoxesStopAtTheirBounds)
{
    const std::string box = "<wps:wsp><wps:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"12700\" cy=\"12700\"/>"
                            "</a:xfrm><a:prstGeom prst=\"rect\"/></wps:spPr><wps:bodyPr/></wps:wsp>";
    const auto group_of = [](const std::string& inside) {
        return "<wpg:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"12700\" cy=\"12700\"/></a:xfrm></wpg:grpSpPr>" +
               inside;
    };
    struct Case {
        const char* what;
        std::string group;  // the top group's content
        std::size_t children;
    };
    std::string many;
    for (int i = 0; i < 1001; ++i)
        many += box;
    // One shape at each of ten group levels: the groups nested below the top one are read down to nine levels.
    std::string nested = box;
    // Each pass puts a shape next to a group that holds the levels built so far, so nine passes
    // make ten levels with one shape each. The top group has two direct members, yet nine children
    // are expected: shapes from nested groups land in one flat list, and the tenth level is cut
    // off.
    for (int level = 0; level < 9; ++level)
        nested = box + "<wpg:grpSp>" + group_of(nested) + "</wpg:grpSp>";
    const Case cases[] = {
        {"a thousand and one members", group_of(many), 1000},
        {"ten levels of groups", group_of(nested), 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const doc::Document d = read_drawing_body(frame("cx=\"12700\" cy=\"12700\"", "<wpg:wgp>" + c.group + "</wpg:wgp>"));
        const auto* group = std::get_if<IO::Group>(&only_object(d).value);
        ASSERT_TRUE(group);
        EXPECT_EQ(group->children.size(), c.children);
    }

    // Five text boxes each inside the one before: the fifth, inside four, keeps its shape but not its text.
    std::string inner = "<w:p><w:r><w:t>deepest</w:t></w:r></w:p>";
    for (int level = 0; level < 5; ++level)
        inner = frame("cx=\"12700\" cy=\"12700\"",
                      "<wps:wsp><wps:txbx><w:txbxContent>" + inner + "</w:txbxContent></wps:txbx><wps:bodyPr/></wps:wsp>");
    const doc::Document d = read_drawing_body(inner);
    const IO* object = &only_object(d);
    // Goes down one box at a time by looking up each story in the same d.parts, since nested
    // stories sit there side by side. The object pointer stays valid because d lives until the end
    // of the test.
    for (int level = 1; level <= 5; ++level) {
        SCOPED_TRACE(level);
        const auto* shape = std::get_if<IO::Shape>(&object->value);
        ASSERT_TRUE(shape);
        if (level == 5) {
            EXPECT_FALSE(shape->story);
            break;
        }
        ASSERT_TRUE(shape->story);
        const doc::BlockList& blocks = d.parts->find(*shape->story)->second.blocks;
        ASSERT_FALSE(blocks.empty());
        const doc::Paragraph* p = blocks.front()->paragraph();
        ASSERT_TRUE(p && p->objects().size() == 1);
        object = &p->objects().front();
    }
}

}
}
