#include "pdf/pdf_export.h"

#include "doc/block.h"
#include "doc/paragraph.h"

#include "../layout/paint/paint_fixture.h"
#include "fonts/glyphs.h"
#include "fonts/harfbuzz_face.h"
#include "fonts/resolve.h"

#include "run_tool.h"

#include <gtest/gtest.h>
#include <hb.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

using namespace calvera;
using namespace calvera::pdf;
namespace paint = calvera::layout::paint;

namespace {

using calvera::pdf::tools::run_tool;

// A page of one shaped line: HarfBuzz glyphs in visual order with their cluster ranges.
paint::Glyphs shaped_run(const fonts::FontFace& face, std::string_view text, float x, float y, float size,
                         hb_direction_t direction)
{
    hb_buffer_t* buf = hb_buffer_create();
    hb_buffer_add_utf8(buf, text.data(), int(text.size()), 0, int(text.size()));
    hb_buffer_guess_segment_properties(buf);
    hb_buffer_set_direction(buf, direction);
    hb_shape(fonts::face_hb_font(face), buf, nullptr, 0);
    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, nullptr);
    paint::Glyphs run;
    run.face = &face;
    run.size = size;
    run.text = std::string(text);
    const double scale = size / face.units_per_em;
    double pen = x;
    for (unsigned i = 0; i < n; ++i) {
        run.glyphs.push_back({info[i].codepoint, float(pen + pos[i].x_offset * scale), float(y - pos[i].y_offset * scale)});
        pen += pos[i].x_advance * scale;
    }
    // Cluster ends: the next larger cluster start in logical order, or the text's end.
    for (unsigned i = 0; i < n; ++i) {
        std::uint32_t end = std::uint32_t(text.size());
        for (unsigned k = 0; k < n; ++k) {
            if (info[k].cluster > info[i].cluster)
                end = std::min(end, info[k].cluster);
        }
        run.clusters.push_back({info[i].cluster, end, 0, 0});
    }
    hb_buffer_destroy(buf);
    return run;
}

// Where the run's last glyph ends.
float right_edge(const paint::Glyphs& run)
{
    const auto& g = run.glyphs.back();
    return g.x + float(fonts::glyph_advance(*run.face, g.glyph) * run.size / run.face->units_per_em);
}

const fonts::FontFace& latin() { return *fonts::resolve_family("Liberation Serif", false, false).face; }
const fonts::FontFace& arabic() { return *fonts::resolve_family("Noto Naskh Arabic", false, false).face; }

std::string temp_pdf(const std::vector<std::uint8_t>& bytes, std::string_view name)
{
    const auto path = std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "-" + std::string(name));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path.string();
}

// pdftotext marks right-to-left text with the embedding controls U+202A-U+202E; the words are what count.
std::string strip_controls_and_space(std::string text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (i + 2 < text.size() && (unsigned char)text[i] == 0xE2 && (unsigned char)text[i + 1] == 0x80 &&
            (unsigned char)text[i + 2] >= 0xAA && (unsigned char)text[i + 2] <= 0xAE) {
            i += 3;
            continue;
        }
        if (text[i] != '\n' && text[i] != '\f')
            out += text[i];
        ++i;
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

}

std::string without_spaces(const std::string& text)
{
    std::istringstream in(text);
    std::string out;
    for (std::string w; in >> w;)
        out += w;
    return out;
}

class PdfFiles : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (const auto& f : m_files)
            std::filesystem::remove(f);
    }
    std::string keep(const std::vector<std::uint8_t>& bytes, std::string_view name)
    {
        m_files.push_back(temp_pdf(bytes, name));
        return m_files.back();
    }
    // Every file the tests write must pass the structural check.
    void expect_sound(const std::string& path)
    {
        auto check = run_tool({"qpdf", "--check", path});
        EXPECT_EQ(check.status, 0) << check.out;
        auto fonts = run_tool({"pdffonts", path});
        ASSERT_EQ(fonts.status, 0);
        std::istringstream lines(fonts.out);
        std::string line;
        int listed = 0;
        for (int n = 0; std::getline(lines, line); ++n) {
            if (n < 2 || line.empty())
                continue;
            ++listed;
            // name type encoding emb sub uni: the face is embedded and subset.
            EXPECT_NE(line.find('+'), std::string::npos) << line;
            EXPECT_NE(line.find(" yes yes "), std::string::npos) << line;
        }
        EXPECT_GT(listed, 0);
    }
    std::string text_of(const std::string& path, int page = 0)
    {
        std::vector<std::string> args = {"pdftotext", "-enc", "UTF-8"};
        if (page > 0) {
            args.insert(args.end(), {"-f", std::to_string(page), "-l", std::to_string(page)});
        }
        args.insert(args.end(), {path, "-"});
        auto r = run_tool(args);
        EXPECT_EQ(r.status, 0);
        return strip_controls_and_space(r.out);
    }

private:
    std::vector<std::string> m_files;
};

TEST_F(PdfFiles, TextExtractsInLogicalOrderForLatinArabicAndMixedLines)
{
    doc::Document doc;
    struct Case {
        std::string name;
        std::vector<paint::Glyphs> runs;
        std::string want;
    };
    const std::string ar = "\u0645\u0631\u062d\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645";
    std::vector<Case> cases;
    cases.push_back({"latin", {shaped_run(latin(), "Hello, world of pages", 72, 100, 14, HB_DIRECTION_LTR)},
                     "Hello, world of pages"});
    cases.push_back({"arabic", {shaped_run(arabic(), ar, 72, 100, 16, HB_DIRECTION_RTL)}, ar});
    // An Arabic line with a Latin word inside: the first Arabic word at the right, the Latin word
    // in the middle, the last Arabic word at the left.
    const std::string ar1 = "\u0645\u0631\u062d\u0628\u0627", ar2 = "\u0628\u0627\u0644\u0639\u0627\u0644\u0645";
    // The spaces go with the Latin run: pdftotext moves a space at the edge of an Arabic run to
    // the other side of a neighbouring Latin word.
    auto left = shaped_run(arabic(), ar2, 72, 100, 14, HB_DIRECTION_RTL);
    auto middle = shaped_run(latin(), " Calvera ", right_edge(left), 100, 14, HB_DIRECTION_LTR);
    auto right = shaped_run(arabic(), ar1, right_edge(middle), 100, 14, HB_DIRECTION_RTL);
    cases.push_back({"mixed", {right, middle, left}, ar1 + " Calvera " + ar2});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ItemsPage page;
        for (const auto& r : c.runs)
            page.items.emplace_back(r);
        auto out = write_pdf_items(doc, {page}, PdfOptions{});
        ASSERT_TRUE(out) << out.error().message();
        const auto path = keep(out->bytes, c.name + ".pdf");
        expect_sound(path);
        // pdftotext re-spaces the words around a left-to-right word inside right-to-left text
        // on its own judgement (a space can move to the other side of the Latin word), so the
        // characters and their order are compared without the spaces.
        EXPECT_EQ(without_spaces(text_of(path)), without_spaces(c.want));
    }
}

TEST_F(PdfFiles, SelectionOrdersPagesAndMetadataIsWritten)
{
    doc::Document doc;
    doc.core.make_mut().title = "Quarterly report";
    doc.core.make_mut().creator = "Amina Haddad";
    std::vector<ItemsPage> pages;
    for (std::string_view word : {"first", "second", "third"}) {
        ItemsPage page;
        page.items.emplace_back(shaped_run(latin(), word, 72, 100, 12, HB_DIRECTION_LTR));
        paint::Rect r;
        r.x = 72;
        r.y = 120;
        r.w = 100;
        r.h = 2;
        page.items.emplace_back(r);
        pages.push_back(std::move(page));
    }
    PdfOptions options;
    options.pages = std::vector<std::uint32_t>{2, 0};
    auto out = write_pdf_items(doc, pages, options);
    ASSERT_TRUE(out) << out.error().message();
    const auto path = keep(out->bytes, "selection.pdf");
    expect_sound(path);
    EXPECT_EQ(text_of(path, 1), "third");
    EXPECT_EQ(text_of(path, 2), "first");
    auto info = run_tool({"pdfinfo", path});
    EXPECT_NE(info.out.find("Title:           Quarterly report"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Author:          Amina Haddad"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Producer:        Norvel Calvera"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Pages:           2"), std::string::npos) << info.out;
}

TEST(PdfExport, RefusesMissingPagesWithTheirTexts)
{
    doc::Document doc;
    std::vector<ItemsPage> three(3);
    PdfOptions options;
    options.pages = std::vector<std::uint32_t>{3};
    auto bad = write_pdf_items(doc, three, options);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().kind(), PdfErrorKind::InvalidPage);
    EXPECT_EQ(bad.error().message(), "page 4 does not exist");

    options.pages = std::vector<std::uint32_t>{};
    EXPECT_EQ(write_pdf_items(doc, three, options).error().message(), "the document has no pages to export");
    EXPECT_EQ(write_pdf(doc, layout::DocLayout{}, PdfOptions{}).error().message(),
              "the document has no pages to export");
    EXPECT_EQ(PdfError::failed("out of memory").message(), "PDF writing failed: out of memory");
}

TEST(PdfExport, KeywordsAndCreationDates)
{
    EXPECT_EQ(pdf_keywords("a, b;;c,  "), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(pdf_creation_date("2024-02-30T10:00:00Z"), "2024-02-30T10:00:00");
    EXPECT_EQ(pdf_creation_date("2024-05-06"), "2024-05-06T00:00:00");
    EXPECT_EQ(pdf_creation_date("2024-13-01"), std::nullopt);
    EXPECT_EQ(pdf_creation_date("24"), std::nullopt);
}

TEST(PdfExport, AFailedSaveLeavesNoFile)
{
    const auto folder = std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "-missing-folder");
    const auto dest = (folder / "out.pdf").string();
    auto saved = save_pdf(dest, {'%', 'P', 'D', 'F'});
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().kind(), PdfErrorKind::Failed);
    EXPECT_FALSE(std::filesystem::exists(dest));
}

namespace {

// Liberation Serif with its embedding permission set to "restricted licence".
const fonts::FontFace& locked_face()
{
    static const fonts::FontFace* face = [] {
        const fonts::FontFace& base = latin();
        std::vector<std::uint8_t> bytes(base.data.bytes().begin(), base.data.bytes().end());
        const std::size_t tables = std::size_t(bytes[4] << 8 | bytes[5]);
        for (std::size_t i = 0; i < tables; ++i) {
            const std::size_t rec = 12 + 16 * i;
            if (std::string_view(reinterpret_cast<const char*>(&bytes[rec]), 4) == "OS/2") {
                const std::size_t at = std::size_t(bytes[rec + 8]) << 24 | std::size_t(bytes[rec + 9]) << 16 |
                                       std::size_t(bytes[rec + 10]) << 8 | bytes[rec + 11];
                bytes[at + 8] = 0;
                bytes[at + 9] = 2;
            }
        }
        auto made = fonts::make_face(fonts::FontData::from_shared(base::make_bytes(std::move(bytes))), base.index,
                                     "Locked Serif", "Regular", "Locked Serif", {});
        return &fonts::face_by_id(made);
    }();
    return *face;
}

}

TEST_F(PdfFiles, AFaceThatMayNotBeEmbeddedIsDrawnAsOutlines)
{
    doc::Document doc;
    ItemsPage page;
    page.items.emplace_back(shaped_run(locked_face(), "Locked", 72, 100, 14, HB_DIRECTION_LTR));
    page.items.emplace_back(shaped_run(latin(), "Open", 72, 130, 14, HB_DIRECTION_LTR));
    auto out = write_pdf_items(doc, {page}, PdfOptions{});
    ASSERT_TRUE(out) << out.error().message();
    EXPECT_EQ(out->warnings, (std::vector<std::string>{"PDF: font Locked Serif Regular could not be embedded (its "
                                                       "licence forbids embedding); its text is drawn as outlines"}));
    const auto path = keep(out->bytes, "locked.pdf");
    expect_sound(path);  // the open face only
    EXPECT_EQ(text_of(path), "Open");
}

TEST_F(PdfFiles, HeadingsMakeTheOutlineAndTagsTheStructure)
{
    using namespace calvera::layout;
    doc::Document doc;
    const std::vector<std::pair<std::string, std::optional<std::uint8_t>>> paras = {
        {"Introduction", 0}, {"Body text here", std::nullopt}, {"Details", 1}};
    for (const auto& [text, level] : paras) {
        doc::Paragraph p;
        {
            auto edit = p.edit();
            edit.text() = text;
            edit.props().outlineLevel = level;
        }
        doc.body.push_back(doc::share_block(doc::Block(std::move(p))));
    }
    DocLayout layout;
    for (std::size_t page = 0; page < 2; ++page) {
        LayoutPage lp;
        lp.width = 612;
        lp.height = 792;
        layout.pages.push_back(lp);
    }
    auto run = [&](std::uint64_t block, float y) {
        LineRun r;
        r.path = {std::uint32_t(block)};
        r.origin = {72, y};
        const std::string& text = paras[block].first;
        r.para = paint::fixture::synthetic_para(text, {{text.size(), paint::fixture::plain_style()}});
        r.first_line = 0;
        r.end_line = 1;
        return r;
    };
    layout.pages[0].body = {run(0, 72), run(1, 100)};
    layout.pages[1].body = {run(2, 72)};
    auto out = write_pdf(doc, layout, PdfOptions{});
    ASSERT_TRUE(out) << out.error().message();
    const auto path = keep(out->bytes, "outline.pdf");
    auto check = run_tool({"qpdf", "--check", path});
    EXPECT_EQ(check.status, 0) << check.out;
    auto json = run_tool({"qpdf", "--json", "--json-key=outlines", path});
    EXPECT_NE(json.out.find("\"title\": \"Introduction\""), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"title\": \"Details\""), std::string::npos) << json.out;
    EXPECT_EQ(json.out.find("Body text"), std::string::npos);
    EXPECT_NE(json.out.find("\"destpageposfrom1\": 2"), std::string::npos) << json.out;
    auto info = run_tool({"pdfinfo", path});
    EXPECT_NE(info.out.find("Tagged:          yes"), std::string::npos) << info.out;
}

TEST_F(PdfFiles, PicturesAreEmbeddedOnceAndBrokenOnesLeaveTheGreyBox)
{
    doc::Document doc;
    // A 2 x 1 24-bit BMP: red, then blue.
    const std::vector<std::uint8_t> bmp = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0,
                                           1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0x13, 0x0b, 0, 0, 0x13,
                                           0x0b, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0};
    auto& media = doc.media.make_mut();
    media.insert_or_assign("media/logo.bmp", base::make_bytes(bmp));
    media.insert_or_assign("media/broken.png", base::make_bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1}));
    std::vector<ItemsPage> pages(3);
    for (auto& page : pages) {
        paint::Picture logo;
        logo.media = "media/logo.bmp";
        logo.frame = {72, 72, 100, 50};
        paint::Picture broken;
        broken.media = "media/broken.png";
        broken.frame = {72, 200, 100, 50};
        page.items = {logo, broken};
    }
    auto out = write_pdf_items(doc, pages, PdfOptions{});
    ASSERT_TRUE(out) << out.error().message();
    const auto path = keep(out->bytes, "pictures.pdf");
    auto check = run_tool({"qpdf", "--check", path});
    EXPECT_EQ(check.status, 0) << check.out;
    // pdfimages lists one line per use; the object number shows whether a use shares its image.
    auto list = run_tool({"pdfimages", "-list", path});
    std::istringstream lines(list.out);
    std::string line;
    std::set<std::string> objects;
    int uses = 0;
    for (int n = 0; std::getline(lines, line); ++n) {
        if (n < 2 || line.empty())
            continue;
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string x; fields >> x;)
            f.push_back(x);
        ASSERT_GE(f.size(), 12U);
        ++uses;
        objects.insert(f[10]);
    }
    EXPECT_EQ(uses, 3);
    EXPECT_EQ(objects.size(), 1U);
    EXPECT_EQ(out->warnings, (std::vector<std::string>{"PDF: picture `media/broken.png` could not be decoded"}));
}
