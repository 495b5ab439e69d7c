// VML: the style and value readers, shape kinds of type numbers, placement, watermarks both ways,
// and the rewriting of kept VML styles and relationship ids.

#include "docx/drawing/read_vml.h"
#include "docx/drawing/write_vml.h"

#include "drawing_fixture.h"
#include "read_fixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace calvera::docx {
namespace {

using doc::Rgb;

XmlNode el(std::string_view xml) { return test::drawing_element(xml); }

TEST(VmlValues, StylesColoursAndFractions)
{
    // Names match whatever their case and the spaces around them, and the value comes back
    // trimmed. An entry without a colon is not found even under its own name.
    EXPECT_EQ(vml_style_value("position:absolute;LEFT : 10pt;broken;top:2pt", "left"), std::optional<std::string_view>("10pt"));
    EXPECT_EQ(vml_style_value("broken;top:2pt", "broken"), std::nullopt);
    EXPECT_EQ(vml_style_value("a:1", "b"), std::nullopt);

    // Three digits are doubled, so "#f00" is FF0000, while five digits are refused. The bracketed
    // index after a colour name is ignored. "auto" and an empty text give no colour rather than
    // black, which leaves the choice to the caller.
    const std::pair<const char*, std::optional<Rgb>> colors[] = {
        {"#f00", Rgb{0xFF, 0, 0}},   {"#ff000", std::nullopt},      {"red [10]", Rgb{0xFF, 0, 0}},
        {"#0080ff", Rgb{0, 0x80, 0xFF}}, {"auto", std::nullopt},    {"", std::nullopt},
    };
    for (const auto& [text, expected] : colors) {
        SCOPED_TRACE(text);
        EXPECT_EQ(vml_color(text), expected);
    }
    // The suffix "f" counts in 65536ths, so 32768f is 32768 / 65536 = 0.5. Results are held
    // between 0 and 1, which turns 150% into 1 and -1 into 0; a word gives no value at all.
    const std::pair<const char*, std::optional<float>> fractions[] = {
        {"50%", 0.5f}, {"32768f", 0.5f}, {"150%", 1.0f}, {".25", 0.25f}, {"-1", 0.0f}, {"half", std::nullopt},
    };
    for (const auto& [text, expected] : fractions) {
        SCOPED_TRACE(text);
        EXPECT_EQ(vml_fraction(text), expected);
    }
}

TEST(VmlValues, ShapeTypesAndRotation)
{
    using K = doc::ShapeKind;
    // Several numbers may share a kind, as 1 and 7 do. The numbers 0, 75, 136 and 203 have none,
    // so a caller must be ready for an empty result.
    const std::pair<std::uint32_t, std::optional<K>> kinds[] = {
        {202, K::TextBox}, {136, std::nullopt}, {1, K::Rectangle}, {7, K::Rectangle}, {0, std::nullopt},
        {75, std::nullopt}, {203, std::nullopt}, {3, K::Ellipse}, {32, K::Line}, {34, K::ElbowConnector},
        {38, K::CurvedConnector}, {74, K::Heart}, {187, K::Star}, {110, K::Diamond},
    };
    for (const auto& [spt, kind] : kinds) {
        SCOPED_TRACE(spt);
        EXPECT_EQ(vml_spt_shape_kind(spt), kind);
    }
    const XmlNode shape = el("<v:shape/>");
    const XmlNode typed = el("<v:shapetype o:spt=\" +202 \"/>");
    // The shapetype's o:spt gives the number, read here despite its plus sign and spaces.
    EXPECT_EQ(vml_shape_type(shape, &typed, ""), 202u);
    // Without a shapetype element the number comes from the id of the type, after "_x0000_t". The
    // next check shows that a bare "t5" is not enough.
    EXPECT_EQ(vml_shape_type(shape, nullptr, "_x0000_t5"), 5u);
    EXPECT_EQ(vml_shape_type(shape, nullptr, "t5"), std::nullopt);

    // The suffix "fd" means 65536ths of a degree: 2949120 / 65536 = 45. Angles are brought into
    // one turn, so -90 becomes 270 and 720 becomes 0. An unreadable angle counts as no rotation.
    const std::pair<const char*, float> rotations[] = {
        {"rotation:45", 45}, {"rotation:2949120fd", 45}, {"rotation:-90", 270}, {"rotation:720", 0}, {"rotation:x", 0},
    };
    for (const auto& [style, rot] : rotations) {
        SCOPED_TRACE(style);
        EXPECT_EQ(vml_rotation_flip(style).rot, rot);
    }
    const VmlRotation flips = vml_rotation_flip("flip:x y");
    EXPECT_TRUE(flips.flipH && flips.flipV);
}

// A shape without an absolute position stays inline, with both references at Column. A floating
// one measures from the column and the paragraph unless its style names other references. An
// explicit wrap element wins over the z-index, and without one a negative z-index puts the shape
// behind the text.
TEST(VmlValues, Placement)
{
    using W = doc::WrapKind;
    using R = doc::RelFrom;
    struct Case {
        const char* what;
        const char* xml;
        W wrap;
        R hRel;
        R vRel;
        // In points: one inch gives 72, and left and margin-left add up, 2 + 3 = 5.
        float x;
    };
    const Case cases[] = {
        {"inline", "<v:shape style=\"width:10pt\"/>", W::Inline, R::Column, R::Column, 0},
        {"behind", "<v:shape style=\"position:absolute;z-index:-3\"/>", W::BehindText, R::Column, R::Paragraph, 0},
        {"square beats the z-index", "<v:shape style=\"position:absolute;z-index:-3\"><w10:wrap type=\"square\"/></v:shape>",
         W::Square, R::Column, R::Paragraph, 0},
        {"in front, margin-left in inches", "<v:shape style=\"position:absolute;margin-left:1in\"/>", W::InFrontOfText,
         R::Column, R::Paragraph, 72},
        {"relative to the page", "<v:shape style=\"position:absolute;left:2pt;margin-left:3pt;"
                                 "mso-position-horizontal-relative:page;mso-position-vertical-relative:line\"/>",
         W::InFrontOfText, R::Page, R::Line, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const XmlNode shape = el(c.xml);
        const doc::Float f = read_vml_placement(shape, shape.attr("style").value_or(""));
        EXPECT_EQ(f.wrap, c.wrap);
        EXPECT_EQ(f.hRel, c.hRel);
        EXPECT_EQ(f.vRel, c.vRel);
        EXPECT_EQ(f.x, c.x);
    }
}

// Two signs mark a shape as a watermark: an id like PowerPlusWaterMarkObject1, or centring on both
// axes. In either case it also needs a textpath that is switched on and has visible text.
TEST(VmlWatermarks, Recognised)
{
    const auto mark = [](const std::string& xml) { return read_vml_watermark(el(xml)); };
    const auto plain = mark("<v:shape id=\"PowerPlusWaterMarkObject1\" style=\"rotation:315\"><v:textpath string=\"SECRET\"/></v:shape>");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->text, "SECRET");
    // The shape names neither font nor fill colour, so this and the next check pin the reader's
    // defaults.
    EXPECT_EQ(plain->font, "Aptos");
    EXPECT_EQ(plain->color, (Rgb{0xC0, 0xC0, 0xC0}));
    // The rotation of 315 degrees makes it diagonal; the centred shape below has no rotation and
    // is not.
    EXPECT_TRUE(plain->diagonal);
    EXPECT_FALSE(plain->semitransparent);

    // This shape has no id, so it is recognised by its centring alone, and "Center" matches
    // despite its capital. The text keeps its outer spaces, the font loses its quotes, and the
    // opacity of .5 makes it semitransparent.
    const auto centred = mark("<v:shape fillcolor=\"#0080ff\" style=\"position:absolute;mso-position-horizontal:Center;"
                              "mso-position-vertical:center\"><v:fill opacity=\".5\"/>"
                              "<v:textpath style=\"font-family:&quot;Times Roman&quot;\" string=\" Draft \"/></v:shape>");
    ASSERT_TRUE(centred);
    EXPECT_EQ(centred->text, " Draft ");
    EXPECT_EQ(centred->font, "Times Roman");
    EXPECT_EQ(centred->color, (Rgb{0, 0x80, 0xFF}));
    EXPECT_TRUE(centred->semitransparent);
    EXPECT_FALSE(centred->diagonal);

    // The three refusals are text of spaces only, a textpath switched off, and a shape with
    // neither the id nor the centring.
    EXPECT_FALSE(mark("<v:shape id=\"PowerPlusWaterMarkObject1\"><v:textpath string=\"   \"/></v:shape>"));
    EXPECT_FALSE(mark("<v:shape id=\"PowerPlusWaterMarkObject1\"><v:textpath on=\"f\" string=\"x\"/></v:shape>"));
    EXPECT_FALSE(mark("<v:shape id=\"other\"><v:textpath string=\"x\"/></v:shape>"));
}

TEST(VmlWatermarks, Written)
{
    doc::Watermark mark;
    mark.text = "HELLO";
    mark.diagonal = false;
    mark.semitransparent = false;
    mark.color = {0, 128, 255};
    mark.font = "Times\"; Roman";
    const std::string run = write_text_watermark(mark, 2, 450, 600).value();
    // The width is half of the 450 passed in. In both boxes of this test the width is 0.55 of the
    // height per character: five letters give 225 / (5 x 0.55) = 81.8.
    EXPECT_NE(run.find("width:225.0pt;height:81.8pt;z-index"), std::string::npos) << run;
    EXPECT_NE(run.find("id=\"PowerPlusWaterMarkObject2\""), std::string::npos);
    EXPECT_NE(run.find("fillcolor=\"#0080FF\""), std::string::npos);
    // The quote and the semicolon are dropped from the font name, since either could end the value
    // early and let the rest be read as further style.
    EXPECT_NE(run.find("font-family:&quot;Times Roman&quot;;font-size:1pt"), std::string::npos) << run;
    // An opaque mark gets no fill element; the attribute fillcolor does not match this search.
    EXPECT_EQ(run.find("v:fill"), std::string::npos);

    mark.diagonal = true;
    mark.semitransparent = true;
    mark.text = "<&>";
    const std::string diagonal = write_text_watermark(mark, 1, 468, 648).value();
    // The box is measured on the three characters of the text and not on their longer escaped
    // form: 399.7 / (3 x 0.55) = 242.2.
    EXPECT_NE(diagonal.find("width:399.7pt;height:242.2pt;rotation:315;z-index"), std::string::npos) << diagonal;
    EXPECT_NE(diagonal.find("<v:fill opacity=\".5\"/>"), std::string::npos);
    EXPECT_NE(diagonal.find("string=\"&lt;&amp;&gt;\""), std::string::npos);

    mark.text = "  ";
    // Blank text gives no markup, matching the reader, which refuses a blank textpath.
    EXPECT_FALSE(write_text_watermark(mark, 1, 468, 648));

    // What is written reads back as the same watermark.
    mark.text = "DRAFT COPY";
    // The earlier font name would not survive the round trip, as the writer strips characters from
    // it. The colour, the diagonal and the transparency set above are still in place and are
    // compared too.
    mark.font = "Carlito";
    const XmlNode pict = el(write_text_watermark(mark, 1, 468, 648).value());
    const XmlNode* shape = pict.find("v:shape");
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(read_vml_watermark(*shape), mark);
}

TEST(VmlRewrite, Styles)
{
    // In order: the x and y offsets in points, the rotation, and the horizontal and vertical
    // flips.
    const VmlPlacement at{12, 8, 0, false, false};
    // The old left, top and width are removed, entries the writer does not manage keep their
    // order, and the new values follow at the end. The position comes back as margin-left and
    // margin-top.
    EXPECT_EQ(rewrite_vml_style("position:absolute;left:10pt;top:5pt;width:20pt;z-index:3;mso-position-horizontal:center",
                                at, 100, 50),
              "position:absolute;z-index:3;mso-position-horizontal:center;margin-left:12pt;margin-top:8pt;width:100pt;"
              "height:50pt");
    // Without an absolute position the offsets 12 and 8 are not written, and the old left and top
    // stay; only the size changes.
    EXPECT_EQ(rewrite_vml_style("position:relative;left:10pt;top:5pt", at, 100, 50),
              "position:relative;left:10pt;top:5pt;width:100pt;height:50pt");
    // Property names are matched without regard to case, so "Width" is replaced, but a kept entry
    // retains its own spelling and inner spaces.
    EXPECT_EQ(rewrite_vml_style(" POSITION : Absolute ;Width:3pt", at, 1, 1),
              "POSITION : Absolute;margin-left:12pt;margin-top:8pt;width:1pt;height:1pt");
    // A negative size is raised to 0 and -90 is written as 270. In the next check 720 degrees
    // comes to no rotation, so that entry is left out.
    EXPECT_EQ(rewrite_vml_style("", {0, 0, -90, true, true}, 0, -1), "width:0pt;height:0pt;rotation:270;flip:x y");
    EXPECT_EQ(rewrite_vml_style("", {0, 0, 720, false, true}, 1, 1), "width:1pt;height:1pt;flip:y");

    // Trailing zeros are dropped, a value too small for the printed decimals becomes "0", and
    // 20000 is cut to the upper limit of 14400.
    const std::pair<double, const char*> numbers[] = {{72, "72"}, {12.5, "12.5"}, {-3.25, "-3.25"}, {0.001, "0"}, {20000, "14400"}};
    for (const auto& [value, text] : numbers)
        EXPECT_EQ(vml_number(value), text);
}

TEST(VmlRewrite, RelationshipIdsAndExtents)
{
    // The ids stand under both r:id and o:relid. rId2 occurs twice but is collected once, in the
    // order of first appearance.
    XmlNode node = el("<w:object><v:shape><v:imagedata r:id=\"rId2\" o:title=\"t\"/></v:shape>"
                      "<o:OLEObject r:id=\"rId3\"/><v:fill o:relid=\"rId2\"/><a:ext cx=\"1\" cy=\"2\"/></w:object>");
    std::vector<std::string> ids;
    collect_rel_ids(node, ids, 0);
    EXPECT_EQ(ids, (std::vector<std::string>{"rId2", "rId3"}));
    // Both uses of rId2 change; rId3 has no entry in the map and stays as it is.
    remap_rel_ids(node, {{"rId2", "rId7"}}, 0);
    ids.clear();
    collect_rel_ids(node, ids, 0);
    EXPECT_EQ(ids, (std::vector<std::string>{"rId7", "rId3"}));

    EXPECT_EQ(remap_rel_id_text("<x relId=\"rId4\"/><y relId=\"rId5\"/>", {{"rId4", "rId9"}}),
              "<x relId=\"rId9\"/><y relId=\"rId5\"/>");
    // The text form works on raw markup, so it must cope with a value whose closing quote never
    // comes: the id is still replaced and the text ends there.
    EXPECT_EQ(remap_rel_id_text("<x relId=\"rId4", {{"rId4", "rId9"}}), "<x relId=\"rId9");

    XmlNode ext = el("<a:ext cx=\"1\" cy=\"2\"/>");
    set_extent_emu(ext, 1, 20000);
    // A point is 12700 EMU. The height of 20000 is first cut to 14400, and 14400 x 12700 =
    // 182880000.
    EXPECT_EQ(ext.attr("cx"), std::optional<std::string_view>("12700"));
    EXPECT_EQ(ext.attr("cy"), std::optional<std::string_view>("182880000"));
    XmlNode bare = el("<a:off/>");
    // The extent is written only over cx and cy that already exist, so an element such as a:off
    // gains no attributes.
    set_extent_emu(bare, 1, 1);
    EXPECT_TRUE(bare.attrs.empty());
    // An empty value does not create an attribute that was absent.
    set_attr(bare, "x", "");
    EXPECT_TRUE(bare.attrs.empty());
    set_attr(bare, "x", "5");
    EXPECT_EQ(bare.attr("x"), std::optional<std::string_view>("5"));
}

}
}

namespace calvera::docx {
namespace {

// Child positions are counted from the group's coordorigin and stay in its coordsize units, not in
// points. Only the outer group has a size and place on the page.
TEST(VmlShapes, GroupsKeepTheirMembers)
{
    const doc::Document d = test::read_body(
        "<w:p><w:r><w:pict><v:group style=\"position:absolute;margin-left:10pt;width:100pt;height:50pt\" "
        "coordsize=\"1000,1000\" coordorigin=\"100,0\">"
        "<v:rect style=\"position:absolute;left:600;top:0;width:500;height:500\" fillcolor=\"red\"/>"
        "<v:group style=\"position:absolute;left:100;top:500;width:500;height:500\" coordsize=\"100,100\">"
        "<v:oval style=\"position:absolute;left:50;top:50;width:50;height:50\" stroked=\"f\"/></v:group>"
        "<v:line from=\"100,100\" to=\"300,50\"/></v:group></w:pict></w:r></w:p>");
    const auto& objects = d.body.front()->paragraph()->objects();
    ASSERT_EQ(objects.size(), 1u);
    const auto* group = std::get_if<doc::InlineObject::Group>(&objects[0].value);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->w, 100);
    EXPECT_EQ(group->ch_w, 1000);
    EXPECT_EQ(group->placement.x, 10);
    // The nested group does not appear as a member; its oval takes its place in the outer list.
    ASSERT_EQ(group->children.size(), 3u);
    const auto& rect = std::get<doc::InlineObject::Shape>(group->children[0].obj.value);
    // Left 600 less the origin 100.
    EXPECT_EQ(group->children[0].x, 500);
    EXPECT_EQ(rect.w, 500);
    EXPECT_EQ(rect.fill, (doc::Rgb{0xFF, 0, 0}));
    // Inside a group an absolute position only places the member, so it must not turn into a
    // floating object of its own.
    EXPECT_EQ(rect.placement.wrap, doc::WrapKind::Inline);
    // The nested group scales its member by five into the outer coordinates.
    const auto& oval = std::get<doc::InlineObject::Shape>(group->children[1].obj.value);
    EXPECT_EQ(oval.kind, doc::ShapeKind::Ellipse);
    // The scale is 500 / 100 = 5. So x is 100 - 100 + 50 x 5 = 250, y is 500 + 50 x 5 = 750, and
    // the width is 50 x 5 = 250.
    EXPECT_EQ(group->children[1].x, 250);
    EXPECT_EQ(group->children[1].y, 750);
    EXPECT_EQ(oval.w, 250);
    const auto& line = std::get<doc::InlineObject::Shape>(group->children[2].obj.value);
    EXPECT_EQ(line.kind, doc::ShapeKind::Line);
    // The box starts at the smaller of each pair of coordinates: 100 - 100 = 0 across and 50 down.
    // The line runs upwards, from 100 to 50, which is kept as a vertical flip.
    EXPECT_EQ(group->children[2].x, 0);
    EXPECT_EQ(group->children[2].y, 50);
    EXPECT_TRUE(line.placement.flipV);
}

}
}
