#pragma once

// What the PDF writer's units share: pdf_writer.cpp takes the pages to export and the bookmarks'
// destinations and finishes the file, pdf_writer_parts.cpp splits a long document among writers
// and joins their files, pdf_writer_pages.cpp writes one writer's pages as a file,
// pdf_writer_draw.cpp and pdf_writer_links.cpp draw a page's items and links through the 2D
// library, pdf_writer_structure.cpp tags them, and pdf_repack.cpp packs the file's pictures.
// Only units of this folder and their tests include it.

#include "pdf/pdf_export.h"

#include "base/cow.h"
#include "doc/props/resolve.h"
#include "pdf/pdf_finish.h"
#include "render/cairo_draw.h"
#include "render/cairo_fonts.h"
#include "render/glyph_cache_gate.h"

#include <cairo.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace calvera::pdf::detail {

namespace paint = layout::paint;
using layout::paint::PathMatrix;

inline bool usable(double v) { return std::isfinite(v) && std::abs(v) < 1'000'000; }

inline constexpr std::string_view kProducer = "Norvel Calvera";

[[nodiscard]] bool is_noncharacter(char32_t c);

// The text as the 2D library takes it: it refuses a whole text for one noncharacter or malformed
// sequence, and a NUL would end a tag's attributes early, so each of these becomes U+FFFD.
[[nodiscard]] std::string cairo_text(std::string_view text);

struct OutlineEntry {
    std::string title;
    std::uint32_t page = 0;  // output page index
    float x = 0;
    float y = 0;
    std::uint8_t level = 0;
};

// A clickable area of linked text, in the PDF page's points.
struct LinkArea {
    float x0 = 0;
    float y0 = 0;
    float x1 = 0;
    float y1 = 0;
    std::string target;
};

inline constexpr std::size_t kMaxLinkAreas = 10'000;

// The pixels of pictures a writer keeps between pages, so that a picture shown on page after page
// (a logo in a header) is not decoded for each; beyond it the least recently drawn are let go.
// Writers run side by side, so this is counted once for each.
inline constexpr std::size_t kPictureBudget = 2 * 1024 * 1024;

// Where a bookmark lands: the output page (from 0) and the point at its start.
struct Destination {
    std::uint32_t page = 0;
    float x = 0;
    float y = 0;
};

struct Destinations {
    std::map<std::string, Destination, std::less<>> by_name;
    std::vector<std::vector<std::string>> names_of_page;  // by output page, in name order
};

// A stretch of a paragraph's text that a HYPERLINK field shows, with the field's target.
struct FieldLink {
    std::size_t start = 0;
    std::size_t end = 0;
    std::string target;
};

// A page's items as draw lists: for a tagged file one list per header and footer item and one per
// body item, as each body item is a structure element of its own; else the whole page in one.
struct ConvertedPage {
    paint::DrawList overlay;
    std::vector<paint::DrawList> furniture;
    std::vector<paint::DrawList> body;
};

struct PageSource {
    const layout::LayoutPage* page = nullptr;  // or the items below
    const ItemsPage* items = nullptr;
};

// A page on its way to a writer: its output index, what to draw, and for a page handed out by a
// streamed layout the handle that keeps it until it is drawn.
struct FedPage {
    std::uint32_t index = 0;
    PageSource source;
    std::optional<base::Cow<layout::LayoutPage>> held;
};

// The writer's next page in output order, asked for on the writer's converting thread; none once
// there is no more.
using PageFeed = std::function<std::optional<FedPage>()>;

// A fed page with its draw lists, between the converting thread and the drawing one.
struct ReadyPage {
    FedPage fed;
    ConvertedPage items;
};

struct DocumentMetadata {
    std::optional<std::string> title;
    std::optional<std::string> author;
};

// One top-level structure element as the writer opened it: its place in reading order (see
// Writer::structure_keys), the paragraph it shows a piece of (0 for none) and whether that piece
// continues one shown before it.
struct StructureKey {
    std::uint64_t order = 0;
    std::uint64_t piece = 0;
    std::uint8_t continues = kPieceStarts;  // a PieceJoin
};

// Output pages [begin, end) written by the 2D library as a file of their own.
struct DrawnPages {
    std::vector<std::uint8_t> bytes;
    cairo_status_t status = CAIRO_STATUS_SUCCESS;
    DocumentMetadata meta;
    std::vector<OutlineEntry> outline;  // by output page index, counted from the first page of all
    std::vector<std::string> warnings;
    std::vector<std::string> figure_alts;
    std::vector<std::string> span_languages;
    std::vector<StructureKey> structure_keys;  // see Writer::structure_keys
};

enum class WriteOutline : std::uint8_t { No, Yes };

// A cluster of a glyph run on its way to the writer: the run's glyphs [begin, end), the bytes of
// the run's text [start, stop) they show, and their horizontal extent.
struct ShownCluster {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::uint32_t start = 0;
    std::uint32_t stop = 0;
    float left = 0;
    float right = 0;
};

// Draws display items on a PDF surface, one page at a time, and keeps what the pages leave for
// the file: warnings, figure texts and the first failure of the 2D library.
// The structure elements of the body table a page's items are in.
struct TableTags {
    bool open = false;
    bool row_open = false;
    bool cell_open = false;
    std::uint32_t table = 0;
    std::uint32_t row = 0;
    std::uint32_t cell = 0;
    const char* cell_tag = "TD";
    // Whether the row of the table (its block index in the story of the items) heads it.
    std::function<bool(std::uint32_t table, std::uint32_t row)> header_row;

    // `path` is the block path of the next item; null closes every element.
    void enter(cairo_t* cr, const doc::BlockPath* path);
    void close(cairo_t* cr);
};

// The structure elements of the list a page's paragraphs are in.
struct ListTags {
    bool open = false;
    doc::BlockPath prefix;  // the list's paragraphs' path without the block index

    [[nodiscard]] bool same_list(const doc::BlockPath& path) const;
    void item(cairo_t* cr, const doc::BlockPath& path, const paint::DrawList& items, const layout::LineRun& run,
              const std::function<void(const paint::DrawList&)>& draw);
    void close(cairo_t* cr);
};

// Glyph runs drawn one after another in one state (face, size, colour, opacity and transform) go
// to the 2D library as one call: its PDF surface records each call and replays it twice, and what
// a call costs there (state, clip and font lookups) does not depend on its glyphs. The file is the
// same either way: the surface keeps its text object open across calls of one state. Not so near
// the page's edges: a call whose extent (its glyphs' origins padded by the font's largest glyph)
// crosses them is clipped to the part on the page, so there each run keeps a call of its own. Nor
// for a run whose glyphs all draw nothing (spaces, controls): the library may leave such a call
// out, and joined to others its glyphs would reach the file.
struct TextBatch {
    const fonts::FontFace* face = nullptr;  // null: nothing waiting
    cairo_font_face_t* font = nullptr;
    float size = 0;
    doc::Rgb color;
    double opacity = 1;
    PathMatrix matrix;
    double pad = 0;                           // around each glyph's origin, in the page's units
    const paint::Glyphs* expected = nullptr;  // the run the last one said would join next
    std::vector<cairo_glyph_t> glyphs;
    std::vector<cairo_text_cluster_t> clusters;
    std::string text;
};

struct Writer {
    const doc::Document& doc;
    const PdfOptions& options;
    const Destinations* destinations = nullptr;
    std::vector<LinkArea> links;  // of the page being drawn
    std::vector<std::string> warnings;
    std::unordered_map<std::uint32_t, bool> excluded;  // face id -> drawn as outlines
    std::unordered_map<std::uint32_t, bool> warned;
    std::vector<std::string> figure_alts;
    // The language of each Span element, in the order they were opened.
    std::vector<std::string> span_languages;
    // Where each top-level structure element goes in reading order, in the order they were opened:
    // the output page in the high 32 bits, the element's place among the page's in the low. The
    // writer opens elements in drawing order, which the page's stacking decides; the finishing pass
    // puts the tree in this order.
    std::vector<StructureKey> structure_keys;
    std::uint32_t page_index = 0;  // the output page being drawn
    // The glyph runs being drawn belong to a text element and may open Spans of their language.
    bool language_spans = false;
    std::string open_span_language;  // empty: no Span open
    std::optional<doc::StyleResolver> style_resolver;
    // The paragraph of the last glyph run asked about, with its style's text base.
    const doc::Paragraph* span_para = nullptr;
    const doc::CharProps* span_base = nullptr;
    doc::StoryRef span_story;
    doc::BlockPath span_path;
    cairo_status_t failure = CAIRO_STATUS_SUCCESS;
    // Released beyond kPictureBudget after each page (see PictureSurfaces).
    render::PictureSurfaces pictures;
    // Colour glyph pictures by face id, glyph and size in hundredths of a point, each written once.
    struct ColourGlyph {
        cairo_surface_t* image = nullptr;  // null: the glyph draws nothing
        double x = 0;  // the picture's top-left corner from the glyph's origin, in the enlarged units
        double y = 0;
    };
    std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>, ColourGlyph> colour_glyphs;
    std::set<std::string, std::less<>> failed_pictures;
    std::unordered_map<const doc::Paragraph*, std::vector<FieldLink>> field_links;

    // Text is drawn unhinted: the glyphs keep the positions and outlines of the layout.
    cairo_font_options_t* font_options = nullptr;
    render::FontSlot font_slot;
    // Entered for each page drawn and for finishing the file; every glyph run is admitted to it.
    render::GlyphCacheGate gate;
    // Scratch space of the glyph runs, kept across runs so that a page costs no allocation per run.
    std::vector<std::size_t> scratch_order;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> scratch_ranges;
    std::vector<cairo_glyph_t> scratch_glyphs;
    std::vector<cairo_text_cluster_t> scratch_clusters;
    std::vector<ShownCluster> scratch_shown;
    std::string scratch_text;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> scratch_next_ranges;
    TextBatch batch;
    double page_width = 0;  // of the page being drawn, in the file's units
    double page_height = 0;
    // The pad of a batch (see TextBatch) by face id and the bits of the size.
    std::map<std::pair<std::uint32_t, std::uint32_t>, double> batch_pads;
    // What each face (by id) draws with, asked once: the process's table of 2D library faces is
    // locked for every look-up, by every writer at once.
    struct FaceDrawing {
        const render::CairoFont* font = nullptr;  // null: the face does not load
        bool colour_layers = false;
        bool colour_glyphs = false;
    };
    std::unordered_map<std::uint32_t, FaceDrawing> face_drawing;
    // Whether a glyph has an outline, by face id in the high half and glyph id in the low.
    std::unordered_map<std::uint64_t, bool> inked_glyphs;
    // The language span_language gave for the run expected next, asked ahead of it.
    const paint::Glyphs* language_run = nullptr;
    std::string language_of_run;

    Writer(const doc::Document& d, const PdfOptions& o);
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    ~Writer();

    void check(cairo_t* cr);
    bool is_excluded(const fonts::FontFace& face);
    void fill_and_stroke_outlines(cairo_t* cr, const paint::Glyphs& run, bool bold);
    static void stroke_bold(cairo_t* cr, double size);
    static bool glyph_ranges(const paint::Glyphs& run, std::vector<std::pair<std::uint32_t, std::uint32_t>>& ranges);
    static void append_text_layer(std::string& out, std::string_view text, bool rtl);
    // Appends the run's glyphs, text and clusters to the batch.
    void show_with_text(const paint::Glyphs& run, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& ranges);
    // Whether `next`, drawn right after the batch's last run under the transform `m`, joins it.
    bool joins_batch(const paint::Glyphs& next, const PathMatrix& m);
    // Whether the run's glyphs, padded by the batch's pad, stand on the page.
    bool well_inside_page(const paint::Glyphs& run, const PathMatrix& m) const;
    // Whether any of the run's glyphs has an outline.
    bool has_ink(const paint::Glyphs& run);
    const FaceDrawing& drawing_of(const fonts::FontFace& face);
    void flush_batch(cairo_t* cr);
    // span_language, answered once for the run asked about ahead.
    const std::string& language_of(const paint::Glyphs& run);
    const std::vector<FieldLink>* fields_of(const paint::Glyphs& run);
    static const FieldLink* field_at(const std::vector<FieldLink>& fields, std::size_t at);
    void collect_link(const paint::Glyphs& run, const PathMatrix& m);
    void add_link_area(const paint::Glyphs& run, std::size_t begin, std::size_t end, std::string_view target,
                       const PathMatrix& m);
    void write_links(cairo_t* cr);
    void write_destinations(cairo_t* cr, std::uint32_t page);
    void draw_glyph_run(cairo_t* cr, const paint::Glyphs& run, const paint::Glyphs* next, const PathMatrix& m);
    void draw_items(cairo_t* cr, const paint::DrawList& items, const PathMatrix& m);
    static bool has_picture(const paint::DrawList& items);
    std::optional<std::uint8_t> outline_level(const layout::LineRun& run) const;
    // A run of a colour face, drawn so that its glyph pictures keep their detail.
    void show_colour_layers(cairo_t* cr, const paint::Glyphs& run, double opacity);
    bool show_colour_glyphs(cairo_t* cr, const paint::Glyphs& run, cairo_font_face_t* font);
    std::string heading_title(const layout::LineRun& run) const;
    // A footnote or endnote story, whose paragraphs are Note elements.
    bool is_note(doc::StoryRef story) const;
    // The alternative text of the figure a body item draws; "picture" when the document has none.
    std::string figure_alt(const layout::PageItem& item) const;
    [[nodiscard]] std::string_view document_language() const;
    // The language of a glyph run's text when it differs from the document's; empty otherwise.
    [[nodiscard]] std::string span_language(const paint::Glyphs& run);
    void close_language_span(cairo_t* cr);
    void draw_page(cairo_t* cr, const layout::LayoutPage& page, const ConvertedPage& converted, const PathMatrix& m);
    // Each body item's place in the page's reading order.
    [[nodiscard]] std::vector<std::uint32_t> reading_ranks(const layout::LayoutPage& page) const;
    void top_element(std::uint32_t rank, std::uint64_t piece = 0, std::uint8_t continues = kPieceStarts)
    {
        structure_keys.push_back({std::uint64_t(page_index) << 32 | rank, piece, continues});
    }
};

// The key of the tree's top-level elements in the finished file, from the keys the writers
// recorded (see Writer::structure_keys): by output page, each page's in the order opened.
[[nodiscard]] std::vector<StructureKey> tree_order(std::vector<StructureKey> keys);

// The paragraph a run of lines shows, the table or the list at a block path, as keys that are never
// 0: pieces of one on several pages or in several columns share it.
[[nodiscard]] std::uint64_t paragraph_piece(const layout::LineRun& run);
[[nodiscard]] std::uint64_t table_piece(doc::StoryRef story, const doc::BlockPath& path);
[[nodiscard]] std::uint64_t list_piece(doc::StoryRef story, const doc::BlockPath& path);

// A page's items as draw lists, made ahead of the drawing.
ConvertedPage convert_page(const doc::Document& doc, const layout::LayoutPage& page, const PdfOptions& options);

// The output pages [begin, end) of `pages` drawn by one writer, on a surface of its own.
DrawnPages draw_pages(const doc::Document& doc, const std::vector<PageSource>& pages, std::size_t begin,
                      std::size_t end, const PdfOptions& options, const Destinations* destinations,
                      WriteOutline write_outline);

// The fed pages written by one writer on a surface of its own, with `pages_ahead` pages converted
// to draw lists ahead of the one being drawn; the outline goes into that file when `write_outline`
// says so once the last page is drawn.
DrawnPages draw_feed(const doc::Document& doc, const PageFeed& feed, const PdfOptions& options,
                     const Destinations* destinations, const std::function<bool()>& write_outline,
                     std::size_t pages_ahead);

// How many writers draw the pages side by side.
std::size_t part_count(std::size_t pages, const PdfOptions& options, const Destinations* destinations);

// The pages drawn in `parts` consecutive stretches by writers of their own; empty when one failed.
std::vector<DrawnPages> draw_in_parts(const doc::Document& doc, const std::vector<PageSource>& pages,
                                      const PdfOptions& options, const Destinations* destinations, std::size_t parts);

// Packs the pictures of a writer's file again, each row as its difference from the pixels before it
// as PNG does, which the 2D library does not do, while the library writes the file: the pictures'
// pixels as the library writes them were most of a long document's file, held until the writers'
// files are joined. Each call takes the objects written whole since the last; pictures packed
// move what follows them, so the library's cross-reference table is put right at the end. The
// markers that `pictures` handed the library in place of plain PNGs are written as the PNGs' rows.
class PictureRepacker {
public:
    explicit PictureRepacker(const render::PictureSurfaces* pictures = nullptr) : m_pictures(pictures) {}

    void pack_written(std::vector<std::uint8_t>& bytes);
    // Once the library has finished the file; false when its end is not of the shape it writes, or
    // when a marker is left in it: a file never shows a marker in place of its picture.
    [[nodiscard]] bool finish(std::vector<std::uint8_t>& bytes);

private:
    void fail();
    // Where the object the library put at `offset` is now.
    [[nodiscard]] std::size_t moved(std::uint32_t number, std::size_t offset) const;

    struct Shift {
        std::size_t from = 0;     // a library offset from which...
        std::ptrdiff_t delta = 0;  // ...objects are this much further on
    };
    const render::PictureSurfaces* m_pictures = nullptr;
    // How far objects written after the last packed picture are from where the library put them.
    [[nodiscard]] std::ptrdiff_t delta() const { return m_shifts.empty() ? 0 : m_shifts.back().delta; }

    std::size_t m_scanned = 0;
    std::vector<Shift> m_shifts;  // one for each picture written again, in file order
    std::unordered_map<std::uint32_t, std::size_t> m_offsets;  // length objects written again
    bool m_failed = false;
};

// The parts as one file with the outline of every part's headings; none when they cannot be joined.
// With `order`, the parts took pages in turns and the file has them in that order.
std::optional<DrawnPages> join_parts(std::vector<DrawnPages>& drawn, const std::vector<JoinedPage>& order = {});

// The finishing pass over the drawn file: what the 2D library cannot write itself.
[[nodiscard]] Result<PdfOutput> finish_drawn(const doc::Document& doc, DrawnPages& drawn);

}
