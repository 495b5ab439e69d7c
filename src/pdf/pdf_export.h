#pragma once

// Laid-out pages as a PDF file: embedded, subset fonts, text that extracts in logical order,
// pictures, an outline from the headings, metadata and structure tags.

#include "doc/document.h"
#include "layout/doc_layout.h"
#include "layout/layout_context.h"
#include "layout/layout_options.h"
#include "layout/paint/draw_item.h"

#include <tl/expected.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::pdf {

struct PdfOptions {
    // 0-based page indices in output order, repeats allowed; none: every page.
    std::optional<std::vector<std::uint32_t>> pages;
    std::optional<std::string> title;   // else the document's title
    std::optional<std::string> author;  // else the document's creator
    bool tagged = true;
    bool show_markup = false;
    std::uint8_t markup_mode = 0;
    bool compress = true;
    bool compact = false;
    // Writers drawing consecutive stretches of the pages side by side, their files joined into one;
    // 0: as many as the document's length and the machine suit. A document with named
    // destinations is always drawn by one.
    std::uint8_t writers = 0;
};

enum class PdfErrorKind : std::uint8_t { NoPages, InvalidPage, Failed };

class PdfError {
public:
    static PdfError no_pages() { return PdfError(PdfErrorKind::NoPages, 0, {}); }
    static PdfError invalid_page(std::uint64_t number) { return PdfError(PdfErrorKind::InvalidPage, number, {}); }
    static PdfError failed(std::string message) { return PdfError(PdfErrorKind::Failed, 0, std::move(message)); }

    PdfErrorKind kind() const { return m_kind; }
    std::uint64_t page_number() const { return m_page; }  // 1-based, for InvalidPage
    const std::string& detail() const { return m_detail; }
    // "the document has no pages to export", "page {} does not exist", "PDF writing failed: {}".
    std::string message() const;

    friend bool operator==(const PdfError&, const PdfError&) = default;

private:
    PdfError(PdfErrorKind kind, std::uint64_t page, std::string detail)
        : m_kind(kind), m_page(page), m_detail(std::move(detail))
    {
    }
    PdfErrorKind m_kind;
    std::uint64_t m_page;
    std::string m_detail;
};

template <typename T>
using Result = tl::expected<T, PdfError>;

struct PdfOutput {
    std::vector<std::uint8_t> bytes;
    // What was drawn in a lesser way, for the log: faces drawn as outlines, pictures not decoded.
    std::vector<std::string> warnings;
};

// Writes an existing layout. The first selected index past the page count fails with
// InvalidPage (index + 1); an empty layout or selection with NoPages.
[[nodiscard]] Result<PdfOutput> write_pdf(const doc::Document& doc, const layout::DocLayout& layout,
                                          const PdfOptions& options);

// The document laid out and written in one go, a window of pages at a time: each page is drawn once
// the layout has finished it and let go once it is written, so a long document costs a few pages'
// items and paragraph layouts rather than all of them. Several writers take the pages in turns, and
// their files are joined. None, with nothing written, where a whole layout is needed first (a page
// selection, bookmarks as link targets, footnotes numbered per page, a view other than print
// layout) or the writers' files cannot be joined: write_pdf over layout_document does those.
[[nodiscard]] std::optional<Result<PdfOutput>> stream_pdf(const doc::Document& doc, layout::LayoutContext& context,
                                                          const layout::LayoutOptions& layout_options,
                                                          const PdfOptions& options);

// The layout workers to start beside the page driver for stream_pdf. A streamed export's threads
// come out of the process's worker count (base::worker_count) together: the layout's look-ahead
// takes about half of those beside the driver, the writers the rest; at least one writer runs.
[[nodiscard]] unsigned stream_prefill_threads();

// A page given as its draw list rather than as laid-out items (previews, pages assembled by
// other writers): no outline entries and no structure tags come from it.
struct ItemsPage {
    float width = 612;
    float height = 792;
    std::vector<layout::paint::DrawItem> items;
};

[[nodiscard]] Result<PdfOutput> write_pdf_items(const doc::Document& doc, const std::vector<ItemsPage>& pages,
                                                const PdfOptions& options);

// The file is written beside the destination and moved into place, so a failed export leaves
// nothing behind and never a partial file.
[[nodiscard]] Result<void> save_pdf(std::string_view dest, const std::vector<std::uint8_t>& bytes);

// The creation date handed to the writer, "YYYY-MM-DDThh:mm:ss", from a W3CDTF text; none when
// the text does not give a usable date (the writer then uses the current time).
[[nodiscard]] std::optional<std::string> pdf_creation_date(std::string_view created);

// The keywords split at ',' and ';', trimmed, empty pieces dropped.
[[nodiscard]] std::vector<std::string> pdf_keywords(std::string_view keywords);

}
