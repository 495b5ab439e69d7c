#pragma once

// Pages out of the session: the layouts that PDF and pictures are made from, the print page
// choice, and the PDF and page-picture exports that the file commands, printing and the save
// dispatch share, so that every way of writing a page goes through one path.

#include "doc/document.h"
#include "engine/command_error.h"
#include "engine/io/format_dispatch.h"
#include "json/value.h"
#include "layout/doc_layout.h"
#include "render/pixmap.h"
#include "render/render_options.h"

#include <tl/expected.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::engine {

struct Session;

inline constexpr std::size_t kMaxPageRangeChars = 500;
inline constexpr std::uint32_t kMaxPrintCopies = 999;
inline constexpr std::uint64_t kMaxPrintJobPages = 5000;
inline constexpr std::uint32_t kMaxPicturePixels = 16000;
inline constexpr float kMaxPicturePageHeight = 1000000;

struct PrintPlan {
    std::vector<std::size_t> sequence;  // page indexes in print order, copies included
    std::size_t pages = 0;              // distinct pages chosen
    std::uint32_t copies = 1;

    friend bool operator==(const PrintPlan&, const PrintPlan&) = default;
};

// How printed pages stand: each section as the document sets it, or every page turned one way.
enum class PrintOrientation : std::uint8_t { Auto, Portrait, Landscape };
inline constexpr std::array<std::string_view, 3> kPrintOrientationNames = {"auto", "portrait", "landscape"};

// The "orientation" of print parameters, auto when there is none; the text that tells the user
// what is wrong with an unknown one.
[[nodiscard]] tl::expected<PrintOrientation, std::string> print_orientation(const json::Value& params);
// The document with the page of every section turned to the orientation, its margins turned with
// the paper; auto gives the document as it stands. Blocks stay shared with `document`.
[[nodiscard]] doc::Document oriented_for_print(const doc::Document& document, PrintOrientation orientation);

// The page indexes a typed range text ("1-3, 5") names, ascending and without repeats, or the text
// that tells the user what is wrong with it.
[[nodiscard]] tl::expected<std::vector<std::size_t>, std::string> parse_page_ranges(std::string_view text,
                                                                                  std::size_t page_count);
// The pages to print and their order from the print parameters; `start_page` and `end_page` are
// the selection's pages, ordered. An unknown orientation is refused here too, so that what counts
// the pages says so before anything prints.
[[nodiscard]] tl::expected<PrintPlan, std::string> print_plan(const json::Value& params, std::size_t page_count,
                                                              std::size_t start_page, std::size_t end_page);

// The view's layout of the session's document.
[[nodiscard]] layout::SharedDocLayout session_layout(const Session& session);
// The layout PDF and pictures are made from: the final text, or the markup with the comments when
// the session shows them.
[[nodiscard]] layout::SharedDocLayout export_layout(const Session& session, bool markup);
// The same for `document`, the session's own or a copy of it such as oriented_for_print gives.
[[nodiscard]] layout::SharedDocLayout export_layout(const Session& session, const doc::Document& document, bool markup);
// The pages of the selection's ordered start and end in the layout.
[[nodiscard]] std::pair<std::size_t, std::size_t> selection_pages(const Session& session,
                                                                  const layout::DocLayout& layout);

struct PageExport {
    std::vector<std::uint8_t> bytes;
    std::uint64_t pages = 0;   // pages in the file, copies included
    std::uint64_t chosen = 0;  // distinct pages chosen
    std::uint32_t copies = 1;
};

// The planned pages of the print parameters as PDF bytes, turned to their orientation.
[[nodiscard]] Result<PageExport> export_pages(Session& session, const json::Value& params);

// The save dispatch's page outputs: a fresh layout of the document, all pages as PDF, or the first
// page as a picture at two pixels per point.
[[nodiscard]] Result<std::vector<std::uint8_t>> save_as_pdf(const doc::Document& document, const SaveOptions& options);
[[nodiscard]] Result<std::vector<std::uint8_t>> save_as_png(const doc::Document& document, const SaveOptions& options);

// The pixel size of a page at `scale` pixels per point: rounded up, the height cut to a million
// points first, each side 1 to 16000.
struct PixelSize {
    std::uint32_t width = 1;
    std::uint32_t height = 1;

    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};
[[nodiscard]] PixelSize page_pixel_size(float width, float height, float scale);

// Page `page_index` (from 0) of the session's view layout at `scale` pixels per point, with the
// drawing of the picture export; fails with "no page {n}" (1-based) past the last page.
struct PagePicture {
    std::vector<std::uint8_t> png;
    PixelSize size;
    std::uint64_t pages = 0;  // of the layout the page came from
};
// One page in pixels at `scale` pixels per point, drawn as the picture export draws it.
[[nodiscard]] render::Pixmap page_pixmap(const doc::Document& document, const layout::LayoutPage& page, float scale,
                                         bool markup, PixelSize& size);
// The options page_pixmap draws with, for a caller that draws a page in pieces of the same pixels.
[[nodiscard]] render::RenderOptions picture_render_options(bool markup);

[[nodiscard]] Result<PagePicture> session_page_picture(const Session& session, std::uint64_t page_index, float scale);

// Handlers of the file list.
[[nodiscard]] Result<json::Value> file_export_pdf(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> file_export_png(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> file_print_pdf(Session& session, const json::Value& params);
[[nodiscard]] Result<json::Value> document_layout(Session& session, const json::Value& params);

}
