/*
 * Builds the documents and parts that the drawing round trip tests save and read again.
 * drawings_document combines the smaller helpers into one document with pictures, shapes,
 * connectors, freeforms, ink, linked text boxes, a group, a canvas and a watermark. body_objects
 * then lists the drawings of a document in body order, so a test can compare those before a save
 * with those after it. Values differ from shape to shape so that a mixed-up or lost property
 * shows.
 */
#include "drawing_roundtrip_fixtures.h"

namespace calvera::docx {
namespace drawing_roundtrip_fixtures {

doc::Paragraph paragraph_of(const std::vector<IO>& objects, std::string_view text)
{
    doc::Paragraph para = doc::new_paragraph();
    if (!text.empty())
        (void)doc::insert_text_in_paragraph(para, 0, text, {}).value();
    // The end of the text is read again for each object, so every one lands behind the one before
    // it and the order of the list is kept.
    for (const IO& object : objects)
        EXPECT_TRUE(doc::insert_object_in_paragraph(para, para.text().size(), object, {}));
    return para;
}

doc::BlockList story_of(std::string_view text)
{
    doc::BlockList blocks;
    blocks.push_back(doc::share_block(paragraph_of({}, text)));
    return blocks;
}

doc::Float anchored()
{
    doc::Float f;
    f.wrap = doc::WrapKind::Tight;
    f.wrapText = doc::WrapSide::Largest;
    f.hRel = doc::RelFrom::Page;
    f.vRel = doc::RelFrom::Paragraph;
    f.x = 72;
    f.vAlign = doc::ObjAlign::Center;  // the offset of an aligned axis is not kept
    f.dist = 9;
    f.distTop = 4;
    f.distBottom = 2;
    // A triangle in outline units, where 21600 is the full side: two top corners and the middle of
    // the bottom edge. It differs from the plain box, which would be dropped on reading.
    f.wrapPolygon = doc::WrapPolygon{true, {{0, 0}, {21600, 0}, {10800, 21600}}};
    f.alt = {"Sunset over the sea", "Sunset", false};
    return f;
}

// Every shape gets a fill and a stroke here, so callers whose shape has no inside, such as
// connectors and ink, must reset the fill.
IO::Shape plain_shape(doc::ShapeKind kind, float w, float h)
{
    IO::Shape shape;
    shape.kind = kind;
    shape.w = w;
    shape.h = h;
    shape.fill = Rgb{0x44, 0x72, 0xC4};
    shape.stroke = Rgb{0x11, 0x22, 0x33};
    shape.stroke_width = 1;
    return shape;
}

doc::Document drawings_document()
{
    doc::Document d = doc::new_document();
    const std::string media = doc::add_media(d, std::make_shared<const std::vector<std::uint8_t>>(kPng), "png");

    IO::Image inline_picture;
    inline_picture.media = media;
    inline_picture.w = 144;
    inline_picture.h = 72;
    inline_picture.alt = "A red square";
    inline_picture.crop = {0.25f, 0, 0.125f, 0.5f};

    IO::Image floating = inline_picture;
    floating.w = 100;
    floating.h = 50;
    floating.crop = {};
    floating.alt = "Sunset over the sea";
    floating.placement = anchored();
    // The description is already in floating.alt with the same wording, so only the title stays in
    // the placement.
    floating.placement.alt.text.clear();
    floating.placement.name = "\u063a\u0631\u0648\u0628 \u0627\u0644\u0634\u0645\u0633";

    IO::Shape target = plain_shape(doc::ShapeKind::Ellipse, 50, 40);
    // The connector below refers to this shape by the id 7 and to the next one by 8, so the
    // numbers must change together.
    target.extra.id = 7;
    target.placement.rot = 90;
    target.effects.shadow = doc::Shadow{{0, 0, 0}, 40, 4, 3, 45, true};
    target.effects.glow = doc::Glow{{0xFF, 0, 0}, 5, 60};
    target.effects.softEdge = 2;
    IO::Shape other = plain_shape(doc::ShapeKind::RoundedRectangle, 60, 30);
    other.extra.id = 8;
    other.extra.corner = 25000;
    other.placement.alt = {"Box", "", true};
    // Holds characters that XML has to escape in an attribute, which would break the file or the
    // name if written as they are.
    other.placement.name = "Callout <1> & \"note\"";
    other.placement.hidden = true;
    IO::Shape connector = plain_shape(doc::ShapeKind::ElbowConnector, 80, 20);
    connector.fill.reset();
    connector.extra.start = doc::ConnEnd{7, 2};
    connector.extra.end = doc::ConnEnd{8, 0};
    connector.extra.arrowEnd = true;
    connector.placement.flipV = true;
    // A level line has no height, so a size of 0 has to survive the save.
    IO::Shape straight = plain_shape(doc::ShapeKind::StraightConnector, 30, 0);
    straight.fill.reset();
    straight.extra.arrowStart = true;

    IO::Shape freeform = plain_shape(doc::ShapeKind::Freeform, 40, 40);
    doc::Freeform outline;
    outline.w = 40;
    outline.h = 40;
    outline.paths = {{{{0, 0}, {40, 0}, {20, 40}}, true}, {{{5, 5}, {35, 5}}, false}};
    freeform.freeform = outline;
    freeform.extra.warp = doc::TextWarp{"textWave1", {{"adj1", 12500}}};

    IO::Shape ink = plain_shape(doc::ShapeKind::Freeform, 30, 10);
    ink.fill.reset();
    doc::Freeform stroke;
    stroke.w = 30;
    stroke.h = 10;
    stroke.paths = {{{{0, 0}, {10, 10}, {30, 0}}, false}};
    stroke.alpha = 0.5f;
    stroke.ink = doc::InkTool::Highlighter;
    stroke.order = 2;
    ink.freeform = stroke;

    // Both stories are added before they are linked, because next needs the number of the second
    // one. The second starts empty, as the text belongs to the first.
    const std::uint32_t first_box = doc::add_part(d, doc::PartKind::TextBox, story_of("Linked text")).value();
    const std::uint32_t second_box = doc::add_part(d, doc::PartKind::TextBox, {}).value();
    {
        // The references into d.parts are confined to this block, so none is still held when the
        // document is changed further down.
        auto& parts = d.parts.make_mut();
        doc::TextBody& body = parts.get(first_box)->body;
        body.next = second_box;
        body.anchor = doc::TextBodyAnchor::Center;
        body.inset = std::array<std::uint32_t, 4>{0, 12700, 0, 12700};
        body.autoFit = true;
        parts.get(second_box)->body.vert = doc::TextBodyVert::Vert270;
    }
    IO::Shape box1 = plain_shape(doc::ShapeKind::TextBox, 120, 60);
    box1.story = first_box;
    IO::Shape box2 = box1;
    box2.story = second_box;
    // Text in front of which the box lies has no outline and no side to wrap on, so both are taken
    // out of the anchored placement again.
    box2.placement = anchored();
    box2.placement.alt = {};
    box2.placement.wrapPolygon.reset();
    box2.placement.wrap = doc::WrapKind::InFrontOfText;
    box2.placement.wrapText = doc::WrapSide::BothSides;

    IO::Group group;
    group.w = 200;
    group.h = 100;
    // The children are placed in a space twice the size of the group, so the star at 200, 100
    // lands at 100, 50 and is drawn at half its size. The canvas below uses equal sizes and so
    // doesn't scale.
    group.ch_w = 400;
    group.ch_h = 200;
    group.placement.rot = 180;
    group.placement.name = "Group of two";
    IO::Image member = inline_picture;
    member.crop = {};
    member.alt = "member picture";
    group.children.push_back({10, 20, IO{member}});
    group.children.push_back({200, 100, IO{plain_shape(doc::ShapeKind::Star, 100, 80)}});

    IO::Group canvas;
    canvas.w = 300;
    canvas.h = 150;
    canvas.ch_w = 300;
    canvas.ch_h = 150;
    canvas.canvas = doc::CanvasStyle{Rgb{0xFF, 0xFF, 0xEE}, Rgb{0, 0, 0xFF}, 2};
    canvas.placement.flipH = true;
    canvas.children.push_back({30, 40, IO{plain_shape(doc::ShapeKind::Heart, 60, 60)}});

    // Removes what a new document starts with, so the body holds just these paragraphs in this
    // order.
    d.body.clear();
    d.body.push_back(doc::share_block(paragraph_of({IO{inline_picture}, IO{floating}}, "Pictures ")));
    d.body.push_back(doc::share_block(paragraph_of({IO{target}, IO{other}, IO{connector}, IO{straight}}, "Shapes ")));
    d.body.push_back(doc::share_block(paragraph_of({IO{freeform}, IO{ink}}, "Free ")));
    d.body.push_back(doc::share_block(paragraph_of({IO{box1}, IO{box2}}, "Boxes ")));
    d.body.push_back(doc::share_block(paragraph_of({IO{group}, IO{canvas}}, "Groups ")));
    d.body.push_back(doc::share_block(paragraph_of({read_ink(d)}, "Ink ")));

    doc::Watermark mark;
    mark.text = "CONFIDENTIAL";
    mark.font = "Carlito";
    mark.color = {0xC0, 0x40, 0x40};
    // The watermark is kept in the settings, so body_objects doesn't return it and a test has to
    // compare it separately.
    d.settings.make_mut().watermark = mark;
    return d;
}

// Looks only at paragraphs directly in the body. Members of a group stay inside their group
// object, and drawings in other kinds of block or in text box stories are not listed.
std::vector<IO> body_objects(const doc::Document& d)
{
    std::vector<IO> out;
    for (const auto& block : d.body)
        if (const doc::Paragraph* p = block->paragraph())
            for (const IO& object : p->objects())
                out.push_back(object);
    return out;
}

}
}
