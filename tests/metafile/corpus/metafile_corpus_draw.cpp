// Every WMF and EMF picture of the shared corpus, drawn alone in a frame of its natural shape: it
// must leave marks, inside the frame, and where its geometry says: a file's frame may leave a
// margin around the drawing, so the marks are held to the box of the drawing's own geometry,
// cut to the frame.

#include "docx/read/read_docx.h"
#include "layout/paint/draw_item.h"
#include "metafile/metafile.h"
#include "render/picture.h"
#include "render/render_page.h"

#include "test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace calvera {
namespace {

namespace stdfs = std::filesystem;

std::vector<std::uint8_t> read_file(const stdfs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool empty() const { return x1 < 0; }
};

Box drawn_box(const render::Pixmap& p)
{
    Box b;
    for (std::uint32_t y = 0; y < p.height; ++y) {
        for (std::uint32_t x = 0; x < p.width; ++x) {
            if (p.data[(std::size_t(y) * p.width + x) * 4 + 3] > 24) {
                b.x0 = std::min(b.x0, int(x)), b.x1 = std::max(b.x1, int(x) + 1);
                b.y0 = std::min(b.y0, int(y)), b.y1 = std::max(b.y1, int(y) + 1);
            }
        }
    }
    return b;
}

// The box the ops cover on the target, strokes by half their width (a hairline is a pixel), cut to
// the frame. Paths that are only white on white leave no mark, so only coloured ops count.
std::optional<layout::paint::PathBounds> geometry_box(const metafile::MetafileDrawing& d, const layout::Rect& f)
{
    const auto ops = metafile::crop_picture(d, f.x, f.y, f.x + f.w, f.y + f.h, {0, 0, 0, 0});
    std::optional<layout::paint::PathBounds> all;
    auto add = [&](layout::paint::PathBounds b) {
        if (!all) {
            all = b;
            return;
        }
        all->x0 = std::min(all->x0, b.x0), all->y0 = std::min(all->y0, b.y0);
        all->x1 = std::max(all->x1, b.x1), all->y1 = std::max(all->y1, b.y1);
    };
    for (const auto& op : ops) {
        if (const auto* image = std::get_if<metafile::PictureOp::Image>(&op.value)) {
            add({image->x0, image->y0, image->x1, image->y1});
            continue;
        }
        const auto& path = std::get<metafile::PictureOp::Path>(op.value);
        auto b = layout::paint::path_bounds(path.path);
        if (!b)
            continue;
        const double grow = path.stroke ? std::max(path.stroke->width, 1.0) / 2 : 0;
        add({b->x0 - grow, b->y0 - grow, b->x1 + grow, b->y1 + grow});
    }
    if (all) {
        all->x0 = std::max<double>(all->x0, f.x), all->y0 = std::max<double>(all->y0, f.y);
        all->x1 = std::min<double>(all->x1, f.x + f.w), all->y1 = std::min<double>(all->y1, f.y + f.h);
    }
    return all;
}

TEST(MetafileCorpus, PicturesFillTheirFrames)
{
    const stdfs::path folder = stdfs::path(CALVERA_CORPUS_DIR) / "docx";
    if (!stdfs::is_directory(folder))
        GTEST_SKIP() << "the shared corpus is not beside this checkout";
    std::vector<stdfs::path> files;
    for (const auto& e : stdfs::directory_iterator(folder)) {
        if (e.path().extension() == ".docx")
            files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    int drawn = 0;
    for (const auto& file : files) {
        const auto bytes = read_file(file);
        auto document = docx::read_docx(bytes);
        if (!document)
            continue;
        for (const auto& [name, media] : *document->media) {
            if (!media || !render::is_metafile(*media))
                continue;
            SCOPED_TRACE(file.filename().string() + " " + name);
            auto played = metafile::play_metafile(*media);
            ASSERT_TRUE(played) << played.error().message();
            ASSERT_FALSE(played->items.empty()) << "nothing played";
            // The picture at its natural shape, 300 pixels on its long side, 20 pixels in.
            const double w = played->size[0], h = played->size[1];
            ASSERT_GT(w, 0);
            ASSERT_GT(h, 0);
            const double k = 300 / std::max(w, h);
            layout::paint::Picture picture;
            picture.media = name;
            picture.data = media;
            picture.frame = {20, 20, float(std::max(w * k, 1.0)), float(std::max(h * k, 1.0))};
            std::vector<layout::paint::DrawItem> items;
            items.push_back(layout::paint::DrawItem{picture});
            const auto pixmap = render::render_items_to_pixmap(*document, items, 340, 340, {}, {});
            const Box box = drawn_box(pixmap);
            ASSERT_FALSE(box.empty()) << "nothing drawn";
            const auto& f = picture.frame;
            const auto want = geometry_box(*played, f);
            if (!want)
                continue;
            EXPECT_GE(box.x0, f.x - 2);
            EXPECT_GE(box.y0, f.y - 2);
            EXPECT_LE(box.x1, f.x + f.w + 2);
            EXPECT_LE(box.y1, f.y + f.h + 2);
            EXPECT_NEAR(box.x0, want->x0, 2);
            EXPECT_NEAR(box.y0, want->y0, 2);
            EXPECT_NEAR(box.x1, want->x1, 2);
            EXPECT_NEAR(box.y1, want->y1, 2);
            ++drawn;
        }
    }
    std::cout << "metafile pictures drawn: " << drawn << "\n";
    EXPECT_GT(drawn, 0);
}

}
}
