// One writer's file: its pages' draw lists made on a worker a few pages ahead, each page drawn,
// the outline of its headings and the document's metadata.

#include "pdf/pdf_writer_internal.h"

#include "base/chan.h"
#include "base/utf8.h"
#include "base/worker_pool.h"
#include "fonts/document_fonts.h"

#include <cairo-pdf.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <new>

namespace calvera::pdf::detail {

namespace {

// Pages converted to draw lists ahead of the one being drawn.
constexpr std::size_t kPagesAhead = 4;

// Called from inside the 2D library, which an exception must not cross: running out of memory
// here is the library's own error, which it keeps and reports.
cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
    try {
        out->insert(out->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        return CAIRO_STATUS_NO_MEMORY;
    }
    return CAIRO_STATUS_SUCCESS;
}

std::optional<std::string> non_blank(std::string_view text)
{
    if (base::trim_whitespace(text).empty())
        return std::nullopt;
    return cairo_text(text);
}

// Headings deeper by more than one still nest under the previous shallower heading.
void add_outline_level(cairo_surface_t* surface, const std::vector<OutlineEntry>& entries, std::size_t& cursor,
                       int parent, std::uint8_t min_level)
{
    while (cursor < entries.size()) {
        const OutlineEntry& e = entries[cursor];
        if (e.level < min_level)
            return;
        ++cursor;
        const std::string dest = fmt::format("page={} pos=[{:.2f} {:.2f}]", e.page + 1, e.x, e.y);
        const int id = cairo_pdf_surface_add_outline(surface, parent, e.title.c_str(), dest.c_str(),
                                                     cairo_pdf_outline_flags_t(0));
        if (cursor < entries.size() && entries[cursor].level > e.level)
            add_outline_level(surface, entries, cursor, id, std::uint8_t(e.level + 1));
    }
}

DocumentMetadata set_metadata(cairo_surface_t* surface, const doc::Document& doc, const PdfOptions& options)
{
    DocumentMetadata meta;
    meta.title = options.title ? non_blank(*options.title) : non_blank(doc.core->title);
    meta.author = options.author ? non_blank(*options.author) : non_blank(doc.core->creator);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, std::string(kProducer).c_str());
    if (meta.title)
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, meta.title->c_str());
    if (meta.author)
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_AUTHOR, meta.author->c_str());
    if (auto subject = non_blank(doc.core->subject).or_else([&] { return non_blank(doc.core->description); }))
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_SUBJECT, subject->c_str());
    if (auto words = pdf_keywords(doc.core->keywords); !words.empty()) {
        std::string joined;
        for (const auto& k : words)
            joined += (joined.empty() ? "" : ", ") + cairo_text(k);
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_KEYWORDS, joined.c_str());
    }
    if (auto date = pdf_creation_date(doc.core->created))
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, date->c_str());
    return meta;
}

}

DrawnPages draw_pages(const doc::Document& doc, const std::vector<PageSource>& pages, std::size_t begin,
                      std::size_t end, const PdfOptions& options, const Destinations* destinations,
                      WriteOutline write_outline)
{
    std::size_t next = begin;
    const PageFeed feed = [&]() -> std::optional<FedPage> {
        if (next >= end)
            return std::nullopt;
        const std::size_t index = next++;
        return FedPage{std::uint32_t(index), pages[index], std::nullopt};
    };
    // A process of one worker converts each page on the drawing thread.
    return draw_feed(doc, feed, options, destinations, [write_outline] { return write_outline == WriteOutline::Yes; },
                     base::worker_count() > 1 ? kPagesAhead : 0);
}

DrawnPages draw_feed(const doc::Document& doc, const PageFeed& feed, const PdfOptions& options,
                     const Destinations* destinations, const std::function<bool()>& write_outline,
                     std::size_t pages_ahead)
{
    DrawnPages result;
    // Writers and their converting threads run outside the scope of the export's layout; a
    // metafile's text and the watermark may be set in a font the document carries.
    std::shared_ptr<const fonts::DocumentFonts> own = fonts::document_fonts_in(*doc.passthrough);
    const fonts::DocumentFontScope own_fonts(own);
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(append_bytes, &result.bytes, 612, 792);
    Writer w(doc, options);
    w.destinations = destinations;
    result.meta = set_metadata(surface, doc, options);

    // The pages' draw lists are made on a worker a few pages ahead of the drawing, which the 2D
    // library does on this thread alone. The receiver goes before the worker is joined, so a
    // worker waiting for room stops. Drawn pages go back to the worker to be freed there: their
    // many small blocks came from its allocator arena, and freeing them here would cost this
    // thread that arena's lock for each one.
    // What ends the converting thread early (running out of memory) is rethrown here once the
    // drawing is done, so that the caller sees it as it would on one thread.
    std::exception_ptr converter_failure;
    // Lent by the pool for the writer's whole file: it blocks on the channels beside the drawing.
    base::LentWorkers converter;
    auto channel = base::chan::bounded<ReadyPage>(std::max<std::size_t>(pages_ahead, 1));
    auto drawn_channel = base::chan::unbounded<ReadyPage>();
    base::chan::Receiver<ReadyPage> converted = std::move(channel.receiver);
    base::chan::Sender<ReadyPage> drawn = std::move(drawn_channel.sender);
    // With no pages to convert ahead (the process's worker count leaves no thread for it), this
    // thread converts each page itself before drawing it.
    bool ahead = pages_ahead > 0;
    if (ahead) {
        auto done = std::make_shared<base::chan::Receiver<ReadyPage>>(std::move(drawn_channel.receiver));
        ahead = converter.start("pdf convert", [&doc, &feed, &options, &converter_failure, &own,
                                                sender = std::move(channel.sender), done]() mutable {
            const fonts::DocumentFontScope converter_fonts(own);
            try {
                while (std::optional<FedPage> fed = feed()) {
                    ReadyPage ready;
                    if (fed->source.page)
                        ready.items = convert_page(doc, *fed->source.page, options);
                    ready.fed = std::move(*fed);
                    if (!sender.send(std::move(ready)))
                        return;
                    while (done->try_recv().value) {
                    }
                }
            } catch (...) {
                converter_failure = std::current_exception();
            }
            sender.reset();
            while (done->recv()) {
            }
        });
    }
    const auto next_ready = [&]() -> std::optional<ReadyPage> {
        if (ahead)
            return converted.recv();
        std::optional<FedPage> fed = feed();
        if (!fed)
            return std::nullopt;
        ReadyPage ready;
        if (fed->source.page)
            ready.items = convert_page(doc, *fed->source.page, options);
        ready.fed = std::move(*fed);
        return ready;
    };

    cairo_t* cr = cairo_create(surface);
    PictureRepacker repacker(&w.pictures);
    std::vector<OutlineEntry>& outline = result.outline;
    while (std::optional<ReadyPage> ready = next_ready()) {
        const PageSource& source = ready->fed.source;
        const std::uint32_t out_index = ready->fed.index;
        const ConvertedPage& page_items = ready->items;
        double width = source.page ? source.page->width : source.items->width;
        double height = source.page ? source.page->height : source.items->height;
        const double markup = source.page ? source.page->markup_width : 0;
        double s = 1, offset = 0;
        if (markup > 0 && markup < 1'000'000 && std::abs(width) < 1'000'000 && width - markup > 1) {
            s = (width - markup) / width;
            offset = (1 - s) * height * 0.5;
            width -= markup;
        }
        auto clamp_side = [](double v) { return std::isfinite(v) ? std::clamp(v, 3.0, 14'400.0) : 612.0; };
        width = clamp_side(width);
        height = clamp_side(height);
        cairo_pdf_surface_set_size(surface, width, height);
        const PathMatrix m{s, 0, 0, s, 0, offset};

        for (const auto& item : source.page ? source.page->body : std::vector<layout::PageItem>{}) {
            const auto* run = std::get_if<layout::LineRun>(&item.value);
            if (!run || !run->story.is_body() || run->first_line != 0)
                continue;
            const auto level = w.outline_level(*run);
            if (!level)
                continue;
            std::string heading = w.heading_title(*run);
            if (heading.empty())
                continue;
            outline.push_back({std::move(heading), out_index, float(run->origin.x * s),
                               float(run->origin.y * s + offset), std::min<std::uint8_t>(*level, 8)});
        }
        // The page is filled first, white when the document sets no colour. Beyond the colour this
        // matters for speed: the writer keeps a region of everything drawn on the page, and a first
        // rectangle over the whole page keeps that region one rectangle instead of one per run.
        const doc::Rgb paper = doc.settings->pageColor.value_or(doc::Rgb{255, 255, 255});
        // Writers drawing side by side share the library's glyph cache (see GlyphCacheGate): the
        // page is drawn and sent out within the gate, the next page waited for outside it.
        w.gate.enter();
        cairo_save(cr);
        cairo_set_source_rgb(cr, paper.r / 255.0, paper.g / 255.0, paper.b / 255.0);
        cairo_rectangle(cr, 0, 0, width, height);
        cairo_fill(cr);
        cairo_restore(cr);
        cairo_save(cr);
        w.page_index = out_index;
        w.page_width = width;
        w.page_height = height;
        if (source.page)
            w.draw_page(cr, *source.page, page_items, m);
        else
            w.draw_items(cr, source.items->items, m);
        cairo_restore(cr);
        w.write_destinations(cr, out_index);
        w.write_links(cr);
        cairo_show_page(cr);
        // After the page is written, so that the 2D library has let go of what it recorded.
        w.pictures.trim(kPictureBudget);
        w.check(cr);
        w.gate.leave();
        // Page by page, so that the pictures' pixels as the library writes them are never held
        // for long: the writers' files are held until they are joined.
        repacker.pack_written(result.bytes);
        if (ahead)
            (void)drawn.send(std::move(*ready));
    }
    drawn.reset();
    converter.join();
    if (converter_failure)
        std::rethrow_exception(converter_failure);
    if (write_outline()) {
        std::size_t cursor = 0;
        while (cursor < outline.size()) {
            const std::size_t before = cursor;
            add_outline_level(surface, outline, cursor, CAIRO_PDF_OUTLINE_ROOT, 0);
            if (cursor == before)
                ++cursor;
        }
    }
    {
        // Finishing subsets the fonts, and destroying the file drops its scaled fonts.
        w.gate.enter();
        cairo_destroy(cr);
        cairo_surface_finish(surface);
        result.status = cairo_surface_status(surface);
        cairo_surface_destroy(surface);
        w.gate.leave();
    }
    if (result.status == CAIRO_STATUS_SUCCESS)
        result.status = w.failure;
    if (result.status == CAIRO_STATUS_SUCCESS) {
        repacker.pack_written(result.bytes);
        // Objects packed have moved: a table that cannot be put right leaves no file at all.
        if (!repacker.finish(result.bytes))
            result.status = CAIRO_STATUS_WRITE_ERROR;
    }
    result.warnings = std::move(w.warnings);
    result.figure_alts = std::move(w.figure_alts);
    result.span_languages = std::move(w.span_languages);
    result.structure_keys = std::move(w.structure_keys);
    return result;
}

}
