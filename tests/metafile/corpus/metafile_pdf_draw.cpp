// A metafile picture in a PDF is vector drawing: its shapes become paths of the page and only its
// bitmaps become images. Poppler's tools read the file back.

#include "layout/paint/draw_item.h"
#include "pdf/pdf_export.h"

#include "../fixtures.h"
#include "../../support/temp_folder.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>

extern char** environ;

namespace calvera {
namespace {

namespace stdfs = std::filesystem;
using metafile::test::Bytes;
using metafile::test::Emf;

// The program's standard output; empty when it cannot run.
std::string run(std::vector<std::string> args)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        out.append(buf, std::size_t(n));
    close(fds[0]);
    if (rc == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
    }
    return out;
}

std::string write_page(const testing_support::TempFolder& folder, const std::vector<std::uint8_t>& emf,
                       const std::string& name)
{
    layout::paint::Picture picture;
    picture.media = "picture.emf";
    picture.data = base::make_bytes(emf);
    picture.frame = {100, 100, 200, 200};
    pdf::ItemsPage page;
    page.items.push_back(layout::paint::DrawItem{picture});
    auto out = pdf::write_pdf_items(doc::Document{}, {page}, pdf::PdfOptions{});
    EXPECT_TRUE(out);
    if (!out)
        return {};
    EXPECT_TRUE(out->warnings.empty());
    const stdfs::path path = folder / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out->bytes.data()),
                                                std::streamsize(out->bytes.size()));
    return path.string();
}

// Image rows of `pdfimages -list`, after its two heading lines.
int image_count(const std::string& listing)
{
    int lines = 0;
    for (char c : listing)
        lines += c == '\n';
    return std::max(lines - 2, 0);
}

TEST(MetafilePdf, ShapesArePathsAndBitmapsImages)
{
    const testing_support::TempFolder folder;
    // A red filled rectangle over the whole frame.
    Emf shapes;
    shapes.record(39, Bytes{}.i32s({1, 0, 0x0000FF})).record(37, Bytes{}.i32s({1}));
    shapes.record(37, Bytes{}.u32(0x80000008));  // no pen
    shapes.record(43, Bytes{}.i32s({0, 0, 100, 100}));
    const std::string vector_file = write_page(folder, shapes.finish(), "metafile_shapes.pdf");
    ASSERT_FALSE(vector_file.empty());
    EXPECT_EQ(image_count(run({"pdfimages", "-list", vector_file})), 0);

    // The middle of the frame is red when the page is rasterised: 150 pt at 72 dpi.
    const std::string ppm = run({"pdftoppm", "-r", "72", "-x", "150", "-y", "150", "-W", "1", "-H", "1", vector_file});
    ASSERT_GE(ppm.size(), 3U);
    const auto* px = reinterpret_cast<const unsigned char*>(ppm.data() + ppm.size() - 3);
    EXPECT_GT(px[0], 200);
    EXPECT_LT(px[1], 60);
    EXPECT_LT(px[2], 60);

    // The same with a bitmap record: one image.
    Emf bitmap;
    const Bytes bmp = metafile::test::dib(2, 1, 24, 0, {}, {0, 0, 255, 255, 0, 0, 0, 0});
    // STRETCHDIBITS: offsets of header and bits at +48 and +56, raster op +68, destination size +72.
    Bytes body = Bytes{}.zeros(16).i32s({0, 0, 0, 0, 2, 1}).u32(80).u32(40).u32(120).u32(std::uint32_t(bmp.size() - 40));
    body.u32(0).u32(0x00CC0020).i32(100).i32(100).bytes(bmp.b);
    bitmap.record(81, body);
    const std::string image_file = write_page(folder, bitmap.finish(), "metafile_bitmap.pdf");
    ASSERT_FALSE(image_file.empty());
    EXPECT_EQ(image_count(run({"pdfimages", "-list", image_file})), 1);
}

// The colour of one pixel of the page rasterised at 72 dpi, so that a pixel is a point.
std::array<int, 3> pixel_at(const std::string& file, int x, int y)
{
    const std::string ppm = run({"pdftoppm", "-r", "72", "-x", std::to_string(x), "-y", std::to_string(y), "-W", "1",
                                 "-H", "1", file});
    if (ppm.size() < 3)
        return {-1, -1, -1};
    const auto* px = reinterpret_cast<const unsigned char*>(ppm.data() + ppm.size() - 3);
    return {px[0], px[1], px[2]};
}

bool red(const std::array<int, 3>& px) { return px[0] > 200 && px[1] < 80 && px[2] < 80; }
bool white(const std::array<int, 3>& px) { return px[0] > 230 && px[1] > 230 && px[2] > 230; }

// The red brush and no pen, then the records, then a red rectangle over the whole 100-unit frame,
// which the page shows at 100..300 pt.
std::string clipped_page(const testing_support::TempFolder& folder,
                         const std::vector<std::pair<std::uint32_t, Bytes>>& clips, const std::string& name)
{
    Emf e;
    e.record(39, Bytes{}.i32s({1, 0, 0x0000FF})).record(37, Bytes{}.i32s({1}));
    e.record(37, Bytes{}.u32(0x80000008));
    // Two corner dots fix the frame to the 100 units whatever the clip leaves.
    e.record(43, Bytes{}.i32s({0, 0, 0, 0})).record(43, Bytes{}.i32s({100, 100, 100, 100}));
    for (const auto& [type, body] : clips)
        e.record(type, body);
    e.record(43, Bytes{}.i32s({0, 0, 100, 100}));
    return write_page(folder, e.finish(), name);
}

TEST(MetafilePdf, ClipRecordsKeepTheDrawingToTheirArea)
{
    const testing_support::TempFolder folder;
    struct Probe {
        int x, y;
        bool red;
    };
    struct Case {
        const char* name;
        std::vector<std::pair<std::uint32_t, Bytes>> records;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {"intersect: the left half", {{30, Bytes{}.i32s({0, 0, 50, 100})}}, {{150, 200, true}, {250, 200, false}}},
        {"exclude: a hole in the middle", {{29, Bytes{}.i32s({25, 25, 75, 75})}}, {{120, 120, true}, {200, 200, false}}},
        {"two intersections: the top left quarter",
         {{30, Bytes{}.i32s({0, 0, 50, 100})}, {30, Bytes{}.i32s({0, 0, 100, 50})}},
         {{150, 150, true}, {250, 150, false}, {150, 250, false}}},
        {"a removed clip draws everything",
         {{30, Bytes{}.i32s({0, 0, 50, 100})}, {75, Bytes{}.i32s({0, 5})}}, {{150, 200, true}, {250, 200, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = clipped_page(folder, c.records, "metafile_clip.pdf");
        ASSERT_FALSE(file.empty());
        for (const auto& p : c.probes) {
            SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
            const auto px = pixel_at(file, p.x, p.y);
            EXPECT_EQ(red(px), p.red);
            if (!p.red) {
                EXPECT_TRUE(white(px));
            }
        }
    }
}

TEST(MetafilePdf, AHatchedBrushDrawsItsLinesOverTheShape)
{
    const testing_support::TempFolder folder;
    // A horizontal hatch in red over a transparent background, no pen, on a 100-unit square: lines
    // 8 units apart, 16 pt on the page.
    Emf e;
    e.record(18, Bytes{}.i32s({1}));
    e.record(39, Bytes{}.i32s({1, 2, 0x0000FF, 0})).record(37, Bytes{}.i32s({1}));
    e.record(37, Bytes{}.u32(0x80000008));
    e.record(43, Bytes{}.i32s({0, 0, 100, 100}));
    const std::string file = write_page(folder, e.finish(), "metafile_hatch.pdf");
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(image_count(run({"pdfimages", "-list", file})), 0);
    // A column of the square, point by point: short runs of marked rows between wide white gaps.
    const std::string ppm = run({"pdftoppm", "-r", "72", "-gray", "-x", "200", "-y", "100", "-W", "1", "-H", "200", file});
    ASSERT_GE(ppm.size(), 200U);
    const auto* column = reinterpret_cast<const unsigned char*>(ppm.data() + ppm.size() - 200);
    int lines = 0, marked = 0;
    bool in_line = false;
    for (int y = 0; y < 200; ++y) {
        const bool dark = column[y] < 200;
        marked += dark;
        if (dark && !in_line)
            ++lines;
        in_line = dark;
    }
    EXPECT_GE(lines, 11);
    EXPECT_LE(lines, 14);
    EXPECT_LT(marked, 60);  // lines, not a filled square
}

}
}
