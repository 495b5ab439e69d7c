// A document with one drawing of every kind the model describes (an inline and an anchored
// picture, connectors, a freeform, linked text boxes, a group, a canvas, ink and a watermark)
// saves and reads back equal field by field, and LibreOffice finds the same drawings in it.

#include "docx/package.h"
#include "docx/read_docx.h"
#include "docx/write_docx.h"
#include "drawing_fixture.h"
#include "read_fixture.h"
#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/story.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <charconv>
#include <algorithm>
#include <array>
#include <string>
#include <variant>
#include <vector>

namespace calvera::docx {
namespace {

namespace fs = std::filesystem;
using IO = doc::InlineObject;
using doc::Rgb;

// A 2 by 2 PNG, red.
const std::vector<std::uint8_t> kPng = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0xFD, 0xD4, 0x9A, 0x73, 0x00, 0x00, 0x00,
    0x12, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0x00, 0x42, 0x0C, 0x0C, 0x40, 0x00, 0x00,
    0x35, 0xEE, 0x03, 0xFD, 0x06, 0x39, 0x3D, 0x50, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42,
    0x60, 0x82,
};

doc::Paragraph paragraph_of(const std::vector<IO>& objects, std::string_view text = "")
{
    doc::Paragraph para = doc::new_paragraph();
    if (!text.empty())
        (void)doc::insert_text_in_paragraph(para, 0, text, {}).value();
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
    f.wrapPolygon = doc::WrapPolygon{true, {{0, 0}, {21600, 0}, {10800, 21600}}};
    f.alt = {"Sunset over the sea", "Sunset", false};
    return f;
}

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

// Ink comes only from files: it is read from a small package with its InkML part and the picture
// programs without ink show instead, and carried into `d` with the parts it keeps.
IO read_ink(doc::Document& d)
{
    constexpr std::string_view kDrawing =
        "<w:drawing><wp:inline><wp:extent cx=\"1016000\" cy=\"508000\"/><wp:docPr id=\"1\" name=\"Ink 1\" descr=\"A signature\"/>"
        "<a:graphic><a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingInk\">"
        "<w14:contentPart r:id=\"rId1\"><w14:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1016000\" cy=\"508000\"/></w14:xfrm>"
        "</w14:contentPart></a:graphicData></a:graphic></wp:inline></w:drawing>";
    constexpr std::string_view kFallback =
        "<w:pict><v:shape style=\"width:80pt;height:40pt\"><v:imagedata r:id=\"rId2\"/></v:shape></w:pict>";
    const std::string body = "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"wpi\">" + std::string(kDrawing) +
                             "</mc:Choice><mc:Fallback>" + std::string(kFallback) +
                             "</mc:Fallback></mc:AlternateContent></w:r></w:p>";
    const std::string rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml\" "
        "Target=\"ink/ink1.xml\"/>"
        "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
        "Target=\"media/ink_picture.png\"/></Relationships>";
    const auto package = test::make_zip({
        {"[Content_Types].xml",
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Default Extension=\"png\" ContentType=\"image/png\"/>"
         "<Override PartName=\"/word/document.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
         "<Override PartName=\"/word/ink/ink1.xml\" ContentType=\"application/inkml+xml\"/></Types>"},
        {"_rels/.rels", test::relationships_xml({{"officeDocument", "word/document.xml"}})},
        {"word/document.xml", "<w:document" + test::story_namespaces() + "><w:body>" + body + "</w:body></w:document>"},
        {"word/_rels/document.xml.rels", rels},
        {"word/ink/ink1.xml", "<inkml:ink xmlns:inkml=\"http://www.w3.org/2003/InkML\"><inkml:trace>0 0, 40 20, 80 0"
                              "</inkml:trace></inkml:ink>"},
        {"word/media/ink_picture.png", std::string(kPng.begin(), kPng.end())},
    });
    // Taken as this program saves it: a save writes the markup it keeps in a form of its own, which
    // every later save writes again.
    const doc::Document from = read_docx(write_docx(read_docx(package).value()).value()).value();
    EXPECT_TRUE(d.passthrough->empty()) << "the document keeps no parts of its own to merge with";
    d.passthrough = from.passthrough;
    IO object;
    for (const auto& block : from.body)
        if (const doc::Paragraph* p = block->paragraph())
            for (const IO& o : p->objects())
                object = o;
    auto& frame = std::get<IO::Graphic>(object.value);
    EXPECT_EQ(frame.graphic->kind, doc::GraphicKind::Ink);
    // The picture shown in its place moves into the document's media under a name of its own.
    doc::Graphic ink = *frame.graphic;
    for (doc::GraphicItem& item : ink.items)
        if (auto* image = std::get_if<doc::GraphicItem::Image>(&item.value))
            image->media = doc::add_media(d, *from.media->get(image->media), "png");
    frame.graphic = doc::Shared<doc::Graphic>(std::move(ink));
    return object;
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
    floating.placement.alt.text.clear();

    IO::Shape target = plain_shape(doc::ShapeKind::Ellipse, 50, 40);
    target.extra.id = 7;
    target.placement.rot = 90;
    target.effects.shadow = doc::Shadow{{0, 0, 0}, 40, 4, 3, 45, true};
    target.effects.glow = doc::Glow{{0xFF, 0, 0}, 5, 60};
    target.effects.softEdge = 2;
    IO::Shape other = plain_shape(doc::ShapeKind::RoundedRectangle, 60, 30);
    other.extra.id = 8;
    other.extra.corner = 25000;
    other.placement.alt = {"Box", "", true};
    IO::Shape connector = plain_shape(doc::ShapeKind::ElbowConnector, 80, 20);
    connector.fill.reset();
    connector.extra.start = doc::ConnEnd{7, 2};
    connector.extra.end = doc::ConnEnd{8, 0};
    connector.extra.arrowEnd = true;
    connector.placement.flipV = true;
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

    const std::uint32_t first_box = doc::add_part(d, doc::PartKind::TextBox, story_of("Linked text")).value();
    const std::uint32_t second_box = doc::add_part(d, doc::PartKind::TextBox, {}).value();
    {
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
    box2.placement = anchored();
    box2.placement.alt = {};
    box2.placement.wrapPolygon.reset();
    box2.placement.wrap = doc::WrapKind::InFrontOfText;
    box2.placement.wrapText = doc::WrapSide::BothSides;

    IO::Group group;
    group.w = 200;
    group.h = 100;
    group.ch_w = 400;
    group.ch_h = 200;
    group.placement.rot = 180;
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
    d.settings.make_mut().watermark = mark;
    return d;
}

std::vector<IO> body_objects(const doc::Document& d)
{
    std::vector<IO> out;
    for (const auto& block : d.body)
        if (const doc::Paragraph* p = block->paragraph())
            for (const IO& object : p->objects())
                out.push_back(object);
    return out;
}

const doc::Part* story_part(const doc::Document& d, std::optional<std::uint32_t> id)
{
    if (!id)
        return nullptr;
    auto it = d.parts->find(*id);
    return it == d.parts->end() ? nullptr : &it->second;
}

std::string story_text(const doc::Part* part)
{
    std::string out;
    if (part)
        for (const auto& block : part->blocks)
            if (const doc::Paragraph* p = block->paragraph())
                out += doc::visible_text(*p);
    return out;
}

// Story ids and media names are the file's own; the rest must be what was saved.
void expect_same_object(const doc::Document& a, const IO& x, const doc::Document& b, const IO& y)
{
    ASSERT_EQ(x.kind(), y.kind());
    if (const auto* sx = std::get_if<IO::Shape>(&x.value)) {
        IO::Shape left = *sx;
        IO::Shape right = std::get<IO::Shape>(y.value);
        const doc::Part* pa = story_part(a, left.story);
        const doc::Part* pb = story_part(b, right.story);
        ASSERT_EQ(pa == nullptr, pb == nullptr);
        if (pa) {
            EXPECT_EQ(story_text(pa), story_text(pb));
            doc::TextBody ba = pa->body, bb = pb->body;
            EXPECT_EQ(ba.next.has_value(), bb.next.has_value());
            ba.next.reset();
            bb.next.reset();
            EXPECT_EQ(ba, bb);
        }
        left.story.reset();
        right.story.reset();
        EXPECT_EQ(left, right);
        return;
    }
    if (const auto* gx = std::get_if<IO::Group>(&x.value)) {
        const auto& gy = std::get<IO::Group>(y.value);
        EXPECT_EQ(gx->w, gy.w);
        EXPECT_EQ(gx->h, gy.h);
        EXPECT_EQ(gx->ch_w, gy.ch_w);
        EXPECT_EQ(gx->ch_h, gy.ch_h);
        EXPECT_EQ(gx->placement, gy.placement);
        EXPECT_EQ(gx->canvas, gy.canvas);
        ASSERT_EQ(gx->children.size(), gy.children.size());
        for (std::size_t i = 0; i < gx->children.size(); ++i) {
            SCOPED_TRACE("member " + std::to_string(i));
            EXPECT_EQ(gx->children[i].x, gy.children[i].x);
            EXPECT_EQ(gx->children[i].y, gy.children[i].y);
            expect_same_object(a, gx->children[i].obj, b, gy.children[i].obj);
        }
        return;
    }
    if (const auto* ix = std::get_if<IO::Image>(&x.value)) {
        IO::Image left = *ix;
        IO::Image right = std::get<IO::Image>(y.value);
        EXPECT_EQ(*a.media->find(left.media)->second, *b.media->find(right.media)->second);
        left.media.clear();
        right.media.clear();
        EXPECT_EQ(left, right);
        return;
    }
    if (const auto* kx = std::get_if<IO::Graphic>(&x.value)) {
        // Kept ink: its markup names its parts by relationship ids the save chooses, and its
        // parts and shown picture by names the save chooses; their bytes must be what was read.
        const auto& ky = std::get<IO::Graphic>(y.value);
        EXPECT_EQ(kx->w, ky.w);
        EXPECT_EQ(kx->h, ky.h);
        EXPECT_EQ(kx->alt, ky.alt);
        EXPECT_EQ(kx->placement, ky.placement);
        const doc::Graphic& gx = *kx->graphic;
        const doc::Graphic& gy = *ky.graphic;
        EXPECT_EQ(gx.kind, gy.kind);
        EXPECT_EQ(gx.w, gy.w);
        EXPECT_EQ(gx.h, gy.h);
        ASSERT_EQ(gx.items.size(), gy.items.size());
        for (std::size_t i = 0; i < gx.items.size(); ++i) {
            const auto* ix = std::get_if<doc::GraphicItem::Image>(&gx.items[i].value);
            const auto* iy = std::get_if<doc::GraphicItem::Image>(&gy.items[i].value);
            ASSERT_EQ(ix == nullptr, iy == nullptr);
            if (!ix) {
                EXPECT_EQ(gx.items[i], gy.items[i]);
                continue;
            }
            EXPECT_EQ(ix->rect, iy->rect);
            EXPECT_EQ(**a.media->get(ix->media), **b.media->get(iy->media));
        }
        ASSERT_EQ(gx.source.has_value(), gy.source.has_value());
        if (!gx.source)
            return;
        const auto masked = [](const doc::Embedded& kept) {
            // The drawing's number is its place among the drawings of the save.
            std::string xml = kept.xml;
            for (std::string_view key : {"<wp:docPr id=\"", " name=\"Ink "})
                for (std::size_t at = xml.find(key); at != std::string::npos; at = xml.find(key, at + 1)) {
                    const std::size_t from = at + key.size();
                    xml.replace(from, xml.find('"', from) - from, "#");
                }
            for (std::size_t i = 0; i < kept.refs.size(); ++i) {
                const std::string id = "\"" + kept.refs[i].id + "\"";
                for (std::size_t at = xml.find(id); at != std::string::npos; at = xml.find(id, at + 1))
                    xml.replace(at, id.size(), "\"ref" + std::to_string(i) + "\"");
            }
            return xml;
        };
        EXPECT_EQ(masked(*gx.source), masked(*gy.source));
        ASSERT_EQ(gx.source->refs.size(), gy.source->refs.size());
        for (std::size_t i = 0; i < gx.source->refs.size(); ++i) {
            const doc::EmbeddedRef& rx = gx.source->refs[i];
            const doc::EmbeddedRef& ry = gy.source->refs[i];
            EXPECT_EQ(rx.kind, ry.kind);
            const base::Bytes* bx = a.passthrough->get(rx.target);
            const base::Bytes* by = b.passthrough->get(ry.target);
            ASSERT_TRUE(bx && by) << rx.target << " " << ry.target;
            EXPECT_EQ(**bx, **by) << rx.target;
        }
        return;
    }
    EXPECT_EQ(x, y);
}

TEST(DrawingRoundTrip, EveryKindSavesAndReadsBackEqual)
{
    const doc::Document original = drawings_document();
    const auto saved = write_docx(original);
    ASSERT_TRUE(saved) << saved.error().message();
    const auto read = read_docx(*saved);
    ASSERT_TRUE(read) << read.error().message();

    const std::vector<IO> before = body_objects(original);
    const std::vector<IO> after = body_objects(*read);
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE("object " + std::to_string(i));
        expect_same_object(original, before[i], *read, after[i]);
    }
    EXPECT_EQ(read->settings->watermark, original.settings->watermark);

    // The linked boxes stay one chain, the first box holding its text.
    const auto& first_box = std::get<IO::Shape>(after[8].value);
    const auto& second_box = std::get<IO::Shape>(after[9].value);
    EXPECT_EQ(story_part(*read, first_box.story)->body.next, second_box.story);

    // A second save of what was read gives the same objects again.
    const auto twice = read_docx(write_docx(*read).value()).value();
    const std::vector<IO> again = body_objects(twice);
    ASSERT_EQ(again.size(), after.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE("second save, object " + std::to_string(i));
        expect_same_object(*read, after[i], twice, again[i]);
    }
}

TEST(DrawingRoundTrip, TurnedDrawingsKeepTheirEffectExtentsAndWriteNoNegativeOnes)
{
    struct Case {
        const char* what;
        float w, h, rot;
        std::array<float, 4> effect;
    };
    const Case cases[] = {
        {"a wide picture turned a quarter", 100, 50, 90, {0, 0, 0, 0}},
        {"the same with effects around it", 100, 50, 90, {2, 3, 4, 5}},
        {"a tall picture turned three quarters", 40, 120, 270, {1, 0, 1, 0}},
        {"a wide picture turned an eighth", 100, 50, 45, {0, 6, 0, 6}},
    };
    doc::Document d = doc::new_document();
    const std::string media = doc::add_media(d, std::make_shared<const std::vector<std::uint8_t>>(kPng), "png");
    std::vector<IO> objects;
    for (const Case& c : cases) {
        IO::Image picture;
        picture.media = media;
        picture.w = c.w;
        picture.h = c.h;
        picture.placement = anchored();
        picture.placement.alt = {};
        picture.placement.rot = c.rot;
        picture.placement.effect = c.effect;
        objects.emplace_back(picture);
    }
    d.body.clear();
    d.body.push_back(doc::share_block(paragraph_of(objects, "Turned ")));
    const auto saved = write_docx(d).value();

    const PartTable table = open_package(saved).value();
    const base::Bytes* main = find_part(table, "word/document.xml");
    ASSERT_TRUE(main);
    const std::string xml((*main)->begin(), (*main)->end());
    std::size_t extents = 0;
    for (std::size_t at = xml.find("<wp:effectExtent "); at != std::string::npos; at = xml.find("<wp:effectExtent ", at + 1)) {
        const std::string tag = xml.substr(at, xml.find('>', at) - at);
        EXPECT_EQ(tag.find("\"-"), std::string::npos) << tag;
        ++extents;
    }
    EXPECT_EQ(extents, std::size(cases));

    const auto back = body_objects(read_docx(saved).value());
    ASSERT_EQ(back.size(), std::size(cases));
    for (std::size_t i = 0; i < back.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const auto& picture = std::get<IO::Image>(back[i].value);
        EXPECT_EQ(picture.placement.rot, cases[i].rot);
        for (std::size_t side = 0; side < 4; ++side)
            EXPECT_NEAR(picture.placement.effect[side], cases[i].effect[side], 1e-4) << "side " << side;
    }
}

// --- LibreOffice ---------------------------------------------------------------------------------

bool have_soffice() { return std::system("command -v soffice >/dev/null 2>&1") == 0; }

std::string read_text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The content and styles of the ODT LibreOffice makes of the file, unpacked with unzip.
struct Odt {
    std::string content;
    std::string styles;
};

std::optional<Odt> convert_to_odt(const fs::path& dir, const std::string& stem, const std::vector<std::uint8_t>& docx)
{
    const fs::path input = dir / (stem + ".docx");
    std::ofstream(input, std::ios::binary).write(reinterpret_cast<const char*>(docx.data()),
                                                 static_cast<std::streamsize>(docx.size()));
    const std::string cmd = "cd '" + dir.string() + "' && soffice -env:UserInstallation=file://" + (dir / "profile").string() +
                            " --headless --convert-to odt --outdir '" + dir.string() + "' '" + input.string() +
                            "' >/dev/null 2>&1 && unzip -o -q '" + stem + ".odt' content.xml styles.xml -d '" + stem + "'";
    if (std::system(cmd.c_str()) != 0)
        return std::nullopt;
    return Odt{read_text(dir / stem / "content.xml"), read_text(dir / stem / "styles.xml")};
}

std::size_t count(const std::string& xml, const std::string& tag)
{
    std::size_t n = 0;
    for (std::size_t at = xml.find("<" + tag); at != std::string::npos; at = xml.find("<" + tag, at + 1))
        if (at + tag.size() + 1 < xml.size() && (xml[at + tag.size() + 1] == ' ' || xml[at + tag.size() + 1] == '>' ||
                                                 xml[at + tag.size() + 1] == '/'))
            ++n;
    return n;
}

double length_points(std::string_view text)
{
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    const std::string_view unit(end, static_cast<std::size_t>(text.data() + text.size() - end));
    if (ec != std::errc())
        return -1;
    return unit == "in" ? value * 72 : unit == "cm" ? value * 72 / 2.54 : unit == "mm" ? value * 72 / 25.4 : value;
}

std::string attribute(std::string_view tag, std::string_view name)
{
    const std::size_t at = tag.find(" " + std::string(name) + "=\"");
    if (at == std::string_view::npos)
        return {};
    const std::size_t from = at + name.size() + 3;
    return std::string(tag.substr(from, tag.find('"', from) - from));
}

// The widths and heights of the frames whose first child is a picture, in points.
std::vector<std::pair<double, double>> picture_sizes(const std::string& xml)
{
    std::vector<std::pair<double, double>> out;
    for (std::size_t at = xml.find("<draw:frame "); at != std::string::npos; at = xml.find("<draw:frame ", at + 1)) {
        const std::size_t end = xml.find('>', at);
        if (end == std::string::npos || xml.compare(end + 1, 11, "<draw:image") != 0)
            continue;
        const std::string_view tag(xml.data() + at, end - at);
        out.emplace_back(length_points(attribute(tag, "svg:width")), length_points(attribute(tag, "svg:height")));
    }
    return out;
}

TEST(DrawingRoundTrip, LibreOfficeFindsTheSameDrawings)
{
    if (!have_soffice())
        GTEST_SKIP() << "soffice is not installed";
    const fs::path dir = fs::temp_directory_path() / ("calvera_drawings_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const doc::Document original = drawings_document();
    const auto first = write_docx(original).value();
    const auto second = write_docx(read_docx(first).value()).value();
    const auto a = convert_to_odt(dir, "first", first);
    const auto b = convert_to_odt(dir, "second", second);
    ASSERT_TRUE(a && b) << "LibreOffice did not convert the saved documents";

    for (const char* tag : {"draw:frame", "draw:image", "draw:custom-shape", "draw:g"}) {
        SCOPED_TRACE(tag);
        EXPECT_EQ(count(a->content, tag), count(b->content, tag));
    }
    EXPECT_EQ(count(a->content, "draw:image"), 4u)
        << "the inline, the floating and the grouped picture, and the one ink shows where ink is not read";
    EXPECT_GE(count(a->content, "draw:g"), 1u);
    EXPECT_GE(count(a->content, "draw:custom-shape"), 6u);

    const std::vector<std::pair<double, double>> expected = {{100, 50}, {144, 72}, {80, 40}};
    const auto sizes = picture_sizes(a->content);
    for (const auto& [w, h] : expected) {
        const bool found = std::any_of(sizes.begin(), sizes.end(), [&](const auto& s) {
            return std::fabs(s.first - w) <= 0.5 && std::fabs(s.second - h) <= 0.5;
        });
        EXPECT_TRUE(found) << "no picture of " << w << " by " << h << " points";
    }
    EXPECT_NE(a->styles.find("CONFIDENTIAL"), std::string::npos) << "the header shows the watermark";
    fs::remove_all(dir);
}

}
}
