// Charts and SmartArt graphics made in the model: saved as DOCX they read back equal, field by
// field, and LibreOffice finds every one of them in what it converts.

#include "docx/chart_picture.h"
#include "docx/diagram_drawing.h"
#include "docx/read_docx.h"
#include "docx/write_docx.h"

#include "doc/construct.h"
#include "doc/paragraph.h"

#include <gtest/gtest.h>

#include <algorithm>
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

}
}
