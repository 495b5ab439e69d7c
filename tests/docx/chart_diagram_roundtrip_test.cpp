// Charts and SmartArt graphics made in the model: saved as DOCX they read back equal, field by
// field, and LibreOffice finds every one of them in what it converts.

#include "docx/chart_picture.h"
#include "docx/diagram_drawing.h"
#include "docx/package.h"
#include "docx/smart_art_parts.h"
#include "docx/read_docx.h"
#include "docx/write_docx.h"

#include "doc/construct.h"
#include "doc/paragraph.h"

#include "drawing_fixture.h"
#include "read_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace calvera::docx {
namespace {

namespace fs = std::filesystem;
using IO = doc::InlineObject;

constexpr std::size_t kChartKinds = 9;
constexpr std::size_t kLayouts = 8;

doc::ChartSpec chart_spec(std::size_t kind)
{
    doc::ChartSpec spec;
    spec.type = static_cast<doc::ChartKind>(kind);
    spec.categories = spec.type == doc::ChartKind::Scatter ? std::vector<std::string>{"1", "2", "4"}
                                                           : std::vector<std::string>{"North", "South", "East"};
    const std::size_t series = spec.type == doc::ChartKind::Pie || spec.type == doc::ChartKind::Doughnut ? 1 : 1 + kind % 3;
    for (std::size_t s = 0; s < series; ++s)
        spec.series.push_back({"Series " + std::to_string(s + 1), {1.0 + s, std::nullopt, 3.5 * (s + 1)}});
    spec.title = "Chart " + std::to_string(kind);
    spec.legend = static_cast<doc::LegendPos>(kind % 4);
    spec.dataLabels = kind % 2 == 0;
    return spec;
}

doc::SmartArtSpec smart_art_spec(std::size_t layout)
{
    doc::SmartArtSpec spec;
    spec.layout = static_cast<doc::SmartArtLayout>(layout);
    spec.colors = static_cast<doc::SmartArtColors>(layout % 7);
    const std::string stem = "Layout" + std::to_string(layout);
    spec.items = {{stem + "Alpha", 0}, {stem + "Beta", 1}, {stem + "Gamma", 0}};
    return spec;
}

IO graphic_object(doc::Graphic graphic, std::string alt)
{
    IO::Graphic g;
    g.w = graphic.w;
    g.h = graphic.h;
    g.alt = std::move(alt);
    g.graphic = doc::Shared<doc::Graphic>(std::move(graphic));
    return IO{std::move(g)};
}

doc::Document graphics_document()
{
    doc::Document d = doc::new_document();
    d.body.clear();
    const auto add = [&](IO object) {
        doc::Paragraph para = doc::new_paragraph();
        EXPECT_TRUE(doc::insert_object_in_paragraph(para, 0, std::move(object), {}));
        d.body.push_back(doc::share_block(std::move(para)));
    };
    for (std::size_t k = 0; k < kChartKinds; ++k) {
        doc::Graphic g;
        g.kind = doc::GraphicKind::Chart;
        g.w = 360;
        g.h = 216;
        g.chart = chart_spec(k);
        g.items = chart_graphic_from_spec(*g.chart, {}, g.w, g.h);
        add(graphic_object(std::move(g), "chart " + std::to_string(k)));
    }
    for (std::size_t l = 0; l < kLayouts; ++l) {
        doc::Graphic g;
        g.kind = doc::GraphicKind::Diagram;
        g.w = 432;
        g.h = 252;
        g.smartArt = smart_art_spec(l);
        g.items = smart_art_graphic_items(*g.smartArt, {}, g.w, g.h);
        add(graphic_object(std::move(g), ""));
    }
    return d;
}

std::vector<const IO::Graphic*> graphics_of(const doc::Document& d)
{
    std::vector<const IO::Graphic*> out;
    for (const auto& block : d.body)
        if (const doc::Paragraph* p = block->paragraph())
            for (const IO& object : p->objects())
                if (const auto* g = std::get_if<IO::Graphic>(&object.value))
                    out.push_back(g);
    return out;
}

TEST(ChartDiagramRoundTrip, EveryKindAndLayoutReadsBackEqual)
{
    const doc::Document d = graphics_document();
    const auto bytes = write_docx(d);
    ASSERT_TRUE(bytes) << bytes.error().message();
    const auto back = read_docx(*bytes);
    ASSERT_TRUE(back) << back.error().message();
    const auto before = graphics_of(d);
    const auto after = graphics_of(*back);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(i);
        const IO::Graphic& a = *before[i];
        const IO::Graphic& b = *after[i];
        EXPECT_NEAR(b.w, a.w, 0.01);
        EXPECT_NEAR(b.h, a.h, 0.01);
        EXPECT_EQ(b.alt, a.alt);
        EXPECT_EQ(b.graphic->kind, a.graphic->kind);
        EXPECT_EQ(b.graphic->chart, a.graphic->chart);
        EXPECT_EQ(b.graphic->smartArt, a.graphic->smartArt);
        EXPECT_FALSE(b.graphic->source);
        // What the canvas shows is what the save holds.
        EXPECT_EQ(b.graphic->items, a.graphic->items);
    }
    // A second save of what was read writes the same parts again.
    const auto again = write_docx(*back);
    ASSERT_TRUE(again);
    const auto third = read_docx(*again);
    ASSERT_TRUE(third);
    const auto last = graphics_of(*third);
    ASSERT_EQ(last.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(last[i]->graphic->chart, before[i]->graphic->chart);
        EXPECT_EQ(last[i]->graphic->smartArt, before[i]->graphic->smartArt);
    }
}

TEST(ChartDiagramRoundTrip, DrawingsOfOnePartAtOneSizeShareTheirGraphic)
{
    doc::Document d = graphics_document();
    d.body.resize(1);
    DocxParts parts = write_story(d).value();
    for (auto& part : parts) {
        if (part.name != "word/document.xml")
            continue;
        std::string xml(part.bytes.begin(), part.bytes.end());
        const std::size_t from = xml.find("<w:r><w:drawing>");
        const std::size_t to = xml.find("</w:drawing></w:r>") + 18;
        const std::string run = xml.substr(from, to - from);
        std::string wider = run;
        wider.replace(wider.find("cx=\""), 4, "cx=\"1");
        xml.insert(to, run + wider);
        part.bytes.assign(xml.begin(), xml.end());
    }
    const auto back = read_docx(pack_parts(parts).value()).value();
    const auto graphics = graphics_of(back);
    ASSERT_EQ(graphics.size(), 3u);
    EXPECT_TRUE(graphics[0]->graphic.shares_with(graphics[1]->graphic));
    EXPECT_FALSE(graphics[0]->graphic.shares_with(graphics[2]->graphic));
    EXPECT_EQ(graphics[2]->graphic->chart, graphics[0]->graphic->chart);
}

TEST(ChartDiagramRoundTrip, ChartsAndPicturesTakeDistinctDrawingIds)
{
    doc::Document d = graphics_document();
    d.body.resize(2);
    // A picture between the charts draws its id from the same sequence as they do.
    static const std::vector<std::uint8_t> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    IO::Image picture;
    picture.media = doc::add_media(d, std::make_shared<const std::vector<std::uint8_t>>(kPngSignature), "png");
    picture.w = 72;
    picture.h = 72;
    doc::Paragraph para = doc::new_paragraph();
    ASSERT_TRUE(doc::insert_object_in_paragraph(para, 0, IO(std::move(picture)), {}));
    d.body.insert(d.body.begin() + 1, doc::share_block(std::move(para)));
    const DocxParts parts = write_story(d).value();
    std::vector<std::string> ids;
    for (const auto& part : parts) {
        if (part.name != "word/document.xml")
            continue;
        const std::string xml(part.bytes.begin(), part.bytes.end());
        for (std::size_t at = xml.find("<wp:docPr id=\""); at != std::string::npos;
             at = xml.find("<wp:docPr id=\"", at + 1)) {
            const std::size_t from = at + 14;
            ids.push_back(xml.substr(from, xml.find('"', from) - from));
        }
    }
    ASSERT_EQ(ids.size(), 3u);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
}

// Floating placements a chart or a diagram takes, each field away from its default somewhere.
std::vector<doc::Float> floating_placements()
{
    using W = doc::WrapKind;
    using R = doc::RelFrom;
    std::vector<doc::Float> out;
    doc::Float square;
    square.wrap = W::Square;
    square.wrapText = doc::WrapSide::Left;
    square.hRel = R::Page;
    square.vRel = R::Paragraph;
    square.x = 72;
    square.y = 18;
    square.dist = 9;
    square.distTop = 4;
    square.distBottom = 2;
    square.alt.title = "Quarterly sales";
    out.push_back(square);
    doc::Float tight;
    tight.wrap = W::Tight;
    tight.wrapText = doc::WrapSide::Largest;
    tight.hRel = R::Margin;
    tight.hAlign = doc::ObjAlign::End;
    tight.vRel = R::Page;
    tight.y = 144;
    tight.wrapPolygon = doc::WrapPolygon{true, {{0, 0}, {21600, 0}, {10800, 21600}}};
    out.push_back(tight);
    doc::Float behind;
    behind.wrap = W::BehindText;
    behind.hRel = R::Column;
    behind.vRel = R::TopMargin;
    behind.vAlign = doc::ObjAlign::Center;
    behind.alt.decorative = true;
    behind.hidden = true;
    out.push_back(behind);
    doc::Float in_front;
    in_front.wrap = W::InFrontOfText;
    in_front.hRel = R::Character;
    in_front.vRel = R::Line;
    in_front.x = -12;
    in_front.y = 6;
    in_front.effect = {1, 2, 3, 4};
    out.push_back(in_front);
    doc::Float top_and_bottom;
    top_and_bottom.wrap = W::TopAndBottom;
    top_and_bottom.vRel = R::Margin;
    top_and_bottom.vAlign = doc::ObjAlign::Start;
    top_and_bottom.distTop = 12;
    top_and_bottom.distBottom = 12;
    out.push_back(top_and_bottom);
    return out;
}

// A chart and a diagram in each floating placement, alternately.
doc::Document floating_graphics_document()
{
    doc::Document d = graphics_document();
    const std::vector<doc::Float> placements = floating_placements();
    doc::BlockList blocks;
    for (std::size_t i = 0; i < placements.size() * 2; ++i) {
        const bool chart = i % 2 == 0;
        const doc::Paragraph& source = *d.body[chart ? i % kChartKinds : kChartKinds + i % kLayouts]->paragraph();
        IO object = source.objects().front();
        auto& g = std::get<IO::Graphic>(object.value);
        g.placement = placements[i / 2];
        g.alt = (chart ? "floating chart " : "floating diagram ") + std::to_string(i);
        doc::Paragraph para = doc::new_paragraph();
        EXPECT_TRUE(doc::insert_text_in_paragraph(para, 0, "Text beside a floating graphic.", {}));
        EXPECT_TRUE(doc::insert_object_in_paragraph(para, 0, std::move(object), {}));
        blocks.push_back(doc::share_block(std::move(para)));
    }
    d.body = std::move(blocks);
    return d;
}

TEST(ChartDiagramRoundTrip, FloatingChartsAndDiagramsKeepTheirPlacement)
{
    const doc::Document d = floating_graphics_document();
    const auto before = graphics_of(d);
    ASSERT_EQ(before.size(), floating_placements().size() * 2);
    doc::Document current = d;
    // Read back twice: what a save wrote is what the next save writes again.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("save " + std::to_string(round));
        const auto bytes = write_docx(current);
        ASSERT_TRUE(bytes) << bytes.error().message();
        auto back = read_docx(*bytes);
        ASSERT_TRUE(back) << back.error().message();
        const auto after = graphics_of(*back);
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            SCOPED_TRACE(i);
            const IO::Graphic& a = *before[i];
            const IO::Graphic& b = *after[i];
            EXPECT_EQ(b.placement, a.placement);
            EXPECT_EQ(b.alt, a.alt);
            EXPECT_NEAR(b.w, a.w, 0.01);
            EXPECT_NEAR(b.h, a.h, 0.01);
            EXPECT_EQ(b.graphic->kind, a.graphic->kind);
            EXPECT_EQ(b.graphic->chart, a.graphic->chart);
            EXPECT_EQ(b.graphic->smartArt, a.graphic->smartArt);
            EXPECT_FALSE(b.graphic->source);
        }
        current = std::move(*back);
    }
}

TEST(ChartDiagramRoundTrip, ChartsAndDiagramsOfferedAsAChoiceReadFromTheChosenBranch)
{
    // An inline chart, an inline diagram and a floating chart, each saved and then wrapped in
    // alternate content the way other programs offer drawings beside an older form.
    const doc::Document inline_graphics = graphics_document();
    const doc::Document floating = floating_graphics_document();
    doc::Document d = inline_graphics;
    d.body = {inline_graphics.body[0], inline_graphics.body[kChartKinds], floating.body[0]};
    const auto before = graphics_of(d);
    ASSERT_EQ(before.size(), 3u);
    struct Case {
        const char* what;
        bool lose_parts;  // the chosen drawings name relationships the package does not have
    };
    const Case cases[] = {{"parts found", false}, {"parts missing", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DocxParts parts = write_story(d).value();
        for (auto& part : parts) {
            if (part.name != "word/document.xml")
                continue;
            std::string xml(part.bytes.begin(), part.bytes.end());
            std::size_t wrapped = 0;
            for (std::size_t from = xml.find("<w:drawing>"); from != std::string::npos;
                 from = xml.find("<w:drawing>", from + 1)) {
                const std::size_t to = xml.find("</w:drawing>", from) + 12;
                std::string drawing = xml.substr(from, to - from);
                if (c.lose_parts)
                    for (std::size_t at = drawing.find("r:"); at != std::string::npos; at = drawing.find("r:", at + 1))
                        if (drawing.compare(at, 6, "r:id=\"") == 0 || drawing.compare(at, 6, "r:dm=\"") == 0)
                            drawing.insert(at + 6, "gone");
                const std::string alternate = "<mc:AlternateContent><mc:Choice Requires=\"wps\">" + drawing +
                                              "</mc:Choice><mc:Fallback><w:t>older form</w:t></mc:Fallback>"
                                              "</mc:AlternateContent>";
                xml.replace(from, to - from, alternate);
                from += alternate.size() - 1;
                ++wrapped;
            }
            ASSERT_EQ(wrapped, 3u);
            part.bytes.assign(xml.begin(), xml.end());
        }
        const auto back = read_docx(pack_parts(parts).value());
        ASSERT_TRUE(back) << back.error().message();
        const auto after = graphics_of(*back);
        if (c.lose_parts) {
            // Nothing to show and nothing a save could carry: kept whole with the alternatives.
            EXPECT_TRUE(after.empty());
            std::size_t kept = 0;
            for (const auto& block : back->body)
                for (const IO& object : block->paragraph()->objects())
                    kept += object.kind() == doc::InlineObjectKind::Opaque;
            EXPECT_EQ(kept, 3u);
            continue;
        }
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(after[i]->placement, before[i]->placement);
            EXPECT_EQ(after[i]->alt, before[i]->alt);
            EXPECT_EQ(after[i]->graphic->chart, before[i]->graphic->chart);
            EXPECT_EQ(after[i]->graphic->smartArt, before[i]->graphic->smartArt);
            EXPECT_EQ(after[i]->graphic->items, before[i]->graphic->items);
        }
    }
}

// A diagram another program made, of a layout the model does not edit, shown twice: its parts
// travel with its kept markup. The data part names its drawing part by a relationship of the
// story that shows the diagram ("rId7" here, beside "rId2" to "rId5" of the graphic itself).
std::vector<std::uint8_t> foreign_diagram_package()
{
    const std::string drawing =
        "<w:drawing><wp:inline><wp:extent cx=\"2540000\" cy=\"1270000\"/><wp:docPr id=\"1\" name=\"Diagram 1\"/>"
        "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\">"
        "<dgm:relIds xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" r:dm=\"rId2\" r:lo=\"rId3\" "
        "r:qs=\"rId4\" r:cs=\"rId5\"/></a:graphicData></a:graphic></wp:inline></w:drawing>";
    const std::string para = "<w:p><w:r>" + drawing + "</w:r></w:p>";
    const auto rel = [](std::string_view id, std::string_view type, std::string_view target) {
        return "<Relationship Id=\"" + std::string(id) + "\" Type=\"" + std::string(type) + "\" Target=\"" +
               std::string(target) + "\"/>";
    };
    const std::string rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
                             rel("rId2", kRelDiagramData, "diagrams/data1.xml") +
                             rel("rId3", kRelDiagramLayout, "diagrams/layout1.xml") +
                             rel("rId4", kRelDiagramQuickStyle, "diagrams/quickStyle1.xml") +
                             rel("rId5", kRelDiagramColors, "diagrams/colors1.xml") +
                             rel("rId7", kRelDiagramDrawing, "diagrams/drawing1.xml") + "</Relationships>";
    const std::string data =
        "<dgm:dataModel xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><dgm:ptLst>"
        "<dgm:pt modelId=\"{0}\" type=\"doc\"><dgm:prSet loTypeId=\"urn:example/layout/unknown\"/></dgm:pt>"
        "<dgm:pt modelId=\"{1}\"><dgm:t><a:p><a:r><a:t>Kept words</a:t></a:r></a:p></dgm:t></dgm:pt></dgm:ptLst>"
        "<dgm:extLst><a:ext uri=\"http://schemas.microsoft.com/office/drawing/2008/diagram\">"
        "<dsp:dataModelExt xmlns:dsp=\"http://schemas.microsoft.com/office/drawing/2008/diagram\" relId=\"rId7\" "
        "minVer=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\"/></a:ext></dgm:extLst></dgm:dataModel>";
    const std::string shapes =
        "<dsp:drawing xmlns:dsp=\"http://schemas.microsoft.com/office/drawing/2008/diagram\" "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><dsp:spTree><dsp:nvGrpSpPr/><dsp:grpSpPr/>"
        "<dsp:sp modelId=\"{2}\"><dsp:nvSpPr><dsp:cNvPr id=\"0\" name=\"\"/><dsp:cNvSpPr/></dsp:nvSpPr><dsp:spPr>"
        "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1270000\" cy=\"635000\"/></a:xfrm><a:prstGeom prst=\"rect\"/>"
        "<a:solidFill><a:srgbClr val=\"4472C4\"/></a:solidFill></dsp:spPr><dsp:txBody><a:bodyPr/><a:p><a:r>"
        "<a:t>Kept words</a:t></a:r></a:p></dsp:txBody></dsp:sp></dsp:spTree></dsp:drawing>";
    return test::make_zip({
        {"[Content_Types].xml",
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/word/document.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"},
        {"_rels/.rels", test::relationships_xml({{"officeDocument", "word/document.xml"}})},
        {"word/document.xml", "<w:document" + test::story_namespaces() + "><w:body>" + para + para + "</w:body></w:document>"},
        {"word/_rels/document.xml.rels", rels},
        {"word/diagrams/data1.xml", data},
        {"word/diagrams/layout1.xml", "<dgm:layoutDef xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\"/>"},
        {"word/diagrams/quickStyle1.xml", "<dgm:styleDef xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\"/>"},
        {"word/diagrams/colors1.xml", "<dgm:colorsDef xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\"/>"},
        {"word/diagrams/drawing1.xml", shapes},
    });
}

std::string part_text(const PartTable& table, std::string_view name)
{
    const base::Bytes* bytes = find_part(table, name);
    return bytes && *bytes ? std::string((*bytes)->begin(), (*bytes)->end()) : std::string();
}

std::string attribute_value(std::string_view xml, std::string_view name, std::size_t from = 0)
{
    const std::string key = " " + std::string(name) + "=\"";
    const std::size_t at = xml.find(key, from);
    if (at == std::string_view::npos)
        return {};
    const std::size_t start = at + key.size();
    return std::string(xml.substr(start, xml.find('"', start) - start));
}

TEST(ChartDiagramRoundTrip, AForeignDiagramsDataPartNamesItsCopiedDrawingPart)
{
    const doc::Document read = read_docx(foreign_diagram_package()).value();
    const auto first = graphics_of(read);
    ASSERT_EQ(first.size(), 2u);
    ASSERT_TRUE(first[0]->graphic->source) << "a layout the model does not edit is kept";
    ASSERT_FALSE(first[0]->graphic->items.empty());
    doc::Document current = read;
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("save " + std::to_string(round));
        const auto saved = write_docx(current).value();
        const PartTable table = open_package(saved).value();
        const std::vector<Relationship> rels = read_relationships(table, "word/document.xml");
        const auto target_of = [&](const std::string& id, std::string_view type) -> std::string {
            for (const Relationship& rel : rels)
                if (rel.id == id && rel.rel_type == type)
                    return rel.target;
            return {};
        };
        const std::string main = part_text(table, "word/document.xml");
        std::vector<std::string> data_parts;
        for (std::size_t at = main.find("<dgm:relIds "); at != std::string::npos; at = main.find("<dgm:relIds ", at + 1)) {
            const std::string data_part = target_of(attribute_value(main, "r:dm", at), kRelDiagramData);
            ASSERT_FALSE(data_part.empty()) << main;
            data_parts.push_back(data_part);
            // The data part's relId is a relationship of the story, and it leads to the shapes.
            const std::string data = part_text(table, data_part);
            const std::string drawing_part = target_of(attribute_value(data, "relId"), kRelDiagramDrawing);
            ASSERT_FALSE(drawing_part.empty()) << data;
            EXPECT_NE(part_text(table, drawing_part).find("<a:t>Kept words</a:t>"), std::string::npos);
        }
        ASSERT_EQ(data_parts.size(), 2u);
        EXPECT_NE(data_parts[0], data_parts[1]) << "each diagram has parts of its own";

        doc::Document back = read_docx(saved).value();
        const auto graphics = graphics_of(back);
        ASSERT_EQ(graphics.size(), 2u);
        for (const IO::Graphic* g : graphics)
            EXPECT_EQ(g->graphic->items, first[0]->graphic->items);
        current = std::move(back);
    }
}

bool have_soffice() { return std::system("command -v soffice >/dev/null 2>&1") == 0; }

fs::path private_dir(std::string_view name)
{
    const char* base = std::getenv("TEST_TMPDIR");
    fs::path dir = fs::path(base && *base ? base : fs::temp_directory_path().string()) /
                   ("calvera_chart_" + std::string(name) + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::string odt_content(const fs::path& dir, const std::vector<std::uint8_t>& docx)
{
    const fs::path input = dir / "graphics.docx";
    std::ofstream(input, std::ios::binary).write(reinterpret_cast<const char*>(docx.data()),
                                                 static_cast<std::streamsize>(docx.size()));
    const std::string cmd = "cd '" + dir.string() + "' && soffice -env:UserInstallation=file://" + (dir / "profile").string() +
                            " --headless --convert-to odt --outdir '" + dir.string() + "' '" + input.string() +
                            "' >/dev/null 2>&1 && unzip -o -q graphics.odt -d odt >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0)
        return {};
    std::string all;
    for (const auto& entry : fs::recursive_directory_iterator(dir / "odt")) {
        if (entry.path().filename() != "content.xml")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        all += std::string(std::istreambuf_iterator<char>(in), {});
        all += '\n';
    }
    return all;
}

std::size_t count_of(const std::string& text, std::string_view needle)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

TEST(ChartDiagramRoundTrip, LibreOfficeFindsTheChartsAndTheSmartArtTexts)
{
    if (!have_soffice())
        GTEST_SKIP() << "soffice is not installed; the peer check of charts and SmartArt is skipped";
    const doc::Document d = graphics_document();
    const fs::path dir = private_dir("soffice");
    const std::string content = odt_content(dir, write_docx(d).value());
    ASSERT_FALSE(content.empty()) << "soffice did not convert the document";
    // The main content.xml holds one draw:object per chart; each embedded chart's own content.xml
    // names its class and holds one chart:series per series.
    std::size_t objects = 0;
    {
        std::ifstream in(dir / "odt" / "content.xml", std::ios::binary);
        const std::string main(std::istreambuf_iterator<char>(in), {});
        objects = count_of(main, "<draw:object ");
    }
    EXPECT_EQ(objects, kChartKinds);
    std::vector<std::string> classes;
    std::size_t series = 0;
    // The class of each chart element, read from its start tag.
    for (std::size_t at = content.find("<chart:chart "); at != std::string::npos;
         at = content.find("<chart:chart ", at + 1)) {
        const std::size_t tag_end = content.find('>', at);
        const std::string_view tag = std::string_view(content).substr(at, tag_end - at);
        constexpr std::string_view key = "chart:class=\"chart:";
        if (const std::size_t k = tag.find(key); k != std::string_view::npos) {
            const std::string_view rest = tag.substr(k + key.size());
            classes.emplace_back(rest.substr(0, rest.find('"')));
        }
    }
    series = count_of(content, "<chart:series ");
    std::size_t expected_series = 0;
    for (std::size_t k = 0; k < kChartKinds; ++k)
        expected_series += chart_spec(k).series.size();
    EXPECT_EQ(series, expected_series);
    const std::vector<std::string> expected_classes = {"bar", "bar", "bar", "bar", "line", "area", "circle", "ring",
                                                       "scatter"};
    std::vector<std::string> sorted = classes;
    std::vector<std::string> want = expected_classes;
    std::sort(sorted.begin(), sorted.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(sorted, want);
    // LibreOffice keeps each SmartArt graphic as a group holding its rendering, a metafile whose
    // text actions carry the texts (as UTF-16 for text outside Latin-1's reach, as bytes otherwise).
    std::size_t groups = 0;
    {
        std::ifstream in(dir / "odt" / "content.xml", std::ios::binary);
        groups = count_of(std::string(std::istreambuf_iterator<char>(in), {}), "<draw:g ");
    }
    EXPECT_EQ(groups, kLayouts);
    std::string rendered;
    if (fs::exists(dir / "odt" / "Pictures"))
        for (const auto& entry : fs::directory_iterator(dir / "odt" / "Pictures")) {
            std::ifstream in(entry.path(), std::ios::binary);
            rendered += std::string(std::istreambuf_iterator<char>(in), {});
        }
    const auto utf16 = [](std::string_view ascii) {
        std::string out;
        for (char c : ascii) {
            out += c;
            out += '\0';
        }
        return out;
    };
    for (std::size_t l = 0; l < kLayouts; ++l)
        for (const auto& item : smart_art_spec(l).items) {
            SCOPED_TRACE(item.text);
            EXPECT_TRUE(content.find(item.text) != std::string::npos || rendered.find(item.text) != std::string::npos ||
                        rendered.find(utf16(item.text)) != std::string::npos);
        }
    if (!HasFailure())
        fs::remove_all(dir);
}

// A length of the ODT in points.
double odt_points(std::string_view text)
{
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc())
        return std::nan("");
    const std::string_view unit(end, static_cast<std::size_t>(text.data() + text.size() - end));
    return unit == "in" ? value * 72 : unit == "cm" ? value * 72 / 2.54 : unit == "mm" ? value * 72 / 25.4 : value;
}

TEST(ChartDiagramRoundTrip, LibreOfficeKeepsFloatingChartsAndDiagramsWhereTheyWerePlaced)
{
    if (!have_soffice())
        GTEST_SKIP() << "soffice is not installed; the peer check of floating charts is skipped";
    const doc::Document d = floating_graphics_document();
    const fs::path dir = private_dir("floating");
    ASSERT_FALSE(odt_content(dir, write_docx(d).value()).empty()) << "soffice did not convert the document";
    std::ifstream in(dir / "odt" / "content.xml", std::ios::binary);
    const std::string main(std::istreambuf_iterator<char>(in), {});
    // Charts come as frames holding an object, diagrams as groups; an inline one would be anchored
    // "as-char".
    struct Placed {
        std::string anchor;
        double x = std::nan(""), y = std::nan("");
    };
    std::vector<Placed> charts, diagrams;
    const auto placed = [&](std::size_t at) {
        const std::string_view tag = std::string_view(main).substr(at, main.find('>', at) - at);
        Placed p;
        p.anchor = attribute_value(tag, "text:anchor-type");
        if (const std::string x = attribute_value(tag, "svg:x"); !x.empty())
            p.x = odt_points(x);
        if (const std::string y = attribute_value(tag, "svg:y"); !y.empty())
            p.y = odt_points(y);
        return p;
    };
    for (std::size_t at = main.find("<draw:frame "); at != std::string::npos; at = main.find("<draw:frame ", at + 1))
        if (main.compare(main.find('>', at) + 1, 12, "<draw:object") == 0)
            charts.push_back(placed(at));
    for (std::size_t at = main.find("<draw:g "); at != std::string::npos; at = main.find("<draw:g ", at + 1))
        diagrams.push_back(placed(at));
    const std::vector<doc::Float> placements = floating_placements();
    ASSERT_EQ(charts.size(), placements.size());
    ASSERT_EQ(diagrams.size(), placements.size());
    for (std::size_t i = 0; i < placements.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(charts[i].anchor.empty() || charts[i].anchor == "as-char") << charts[i].anchor;
        EXPECT_FALSE(diagrams[i].anchor.empty() || diagrams[i].anchor == "as-char") << diagrams[i].anchor;
    }
    // Offsets from the page and from the line survive as positions.
    EXPECT_NEAR(charts[0].x, placements[0].x, 0.5);
    EXPECT_NEAR(charts[0].y, placements[0].y, 0.5);
    EXPECT_NEAR(charts[3].x, placements[3].x, 0.5);
    EXPECT_NEAR(charts[3].y, placements[3].y, 0.5);
    if (!HasFailure())
        fs::remove_all(dir);
}

}
}
