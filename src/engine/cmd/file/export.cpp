/*
 * Lays out and draws pages as PDF bytes or PNG pictures. The session exports take their choices
 * from the parameters and the session's options, while the save routines get a document and
 * SaveOptions and touch no session. Each export hands its layout, with the same document it was
 * made from, to the PDF writer or the page renderer and returns bytes or an error, so writing a
 * file is left to the caller.
 */
#include "engine/cmd/file/export.h"

#include "engine/cmd/file/export_internal.h"

#include "base/try.h"
#include "engine/params.h"
#include "engine/picture_alpha.h"
#include "engine/session.h"
#include "layout/layout_context.h"
#include "layout/paragraph_prefill.h"
#include "pdf/pdf_export.h"
#include "render/pixmap.h"
#include "render/render_page.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace calvera::engine {

using namespace export_detail;

namespace export_detail {

CommandError bad(std::string text) { return CommandError::bad_params(std::move(text)); }

bool markup_choice(const Session& session, const json::Value& params)
{
    return param_bool(params, "markup").value_or(session.options.printMarkup);
}

CommandError pdf_failure(const pdf::PdfError& error) { return CommandError::failed(error.message()); }

[[nodiscard]] Result<std::vector<std::uint8_t>> page_png(const doc::Document& document,
                                                         const layout::LayoutPage& page, float scale, bool markup,
                                                         PixelSize& size, bool proofing)
{
    size = page_pixel_size(page.width, page.height, scale);
    // A plain scale with no shift. It isn't reduced when page_pixel_size caps a side: a page 3000
    // points high at scale 8 wants 24000 pixels, gets 16000, and the picture covers its top 2000
    // points.
    const render::PageTransform transform{scale, 0, 0, scale, 0, 0};
    render::RenderOptions options = picture_render_options(markup);
    options.draw.proofing_marks = proofing;
    const render::Pixmap pixmap = render::render_page(document, page, size.width, size.height, transform, options);
    std::string error;
    auto bytes = render::encode_png(pixmap, &error);
    if (bytes.empty())
        return tl::make_unexpected(CommandError::failed("PNG writing failed: " + error));
    return bytes;
}

}

PixelSize page_pixel_size(float width, float height, float scale)
{
    const auto side = [](float pixels_wanted) {
        // A double holds the 32-bit maximum exactly, where a float would round it up to
        // 4294967296.
        const double pixels = std::ceil(double(pixels_wanted));
        std::uint32_t n = 0;
        // The range is tested before the cast, which is undefined for a value that does not fit.
        // NaN fails both tests and, like zero or a negative size, ends as 1 pixel.
        if (pixels >= double(std::numeric_limits<std::uint32_t>::max()))
            n = std::numeric_limits<std::uint32_t>::max();
        else if (pixels > 0)
            n = static_cast<std::uint32_t>(pixels);
        return std::clamp<std::uint32_t>(n, 1, kMaxPicturePixels);
    };
    // 612 by 792 points at scale 2 give 1224 by 1584. The height cut shows at small scales:
    // 2000000 points at 0.01 give 10000 pixels, not 16000.
    return PixelSize{side(width * scale), side(std::min(height, kMaxPicturePageHeight) * scale)};
}

// --- Exports --------------------------------------------------------------------------------------------

Result<PageExport> export_pages(Session& session, const json::Value& params)
{
    const bool markup = markup_choice(session, params);
    const bool comments = markup && session.options.markup.comments;
    const auto orientation = print_orientation(params);
    if (!orientation)
        return tl::make_unexpected(bad(orientation.error()));
    // The turned copy is what is laid out and drawn, so the pages and the text on them agree.
    const doc::Document document = oriented_for_print(session.document, *orientation);
    const layout::SharedDocLayout laid_out = export_layout(session, document, markup);
    // The selection's pages are looked up in the turned layout, since turning the paper can move
    // text to other pages.
    const auto [start_page, end_page] = selection_pages(session, *laid_out);
    auto plan = print_plan(params, laid_out->pages.size(), start_page, end_page);
    if (!plan)
        return tl::make_unexpected(bad(plan.error()));
    pdf::PdfOptions options;
    options.pages = std::vector<std::uint32_t>(plan->sequence.begin(), plan->sequence.end());
    options.show_markup = markup;
    options.markup_mode = comments ? 1 : 0;
    auto written = pdf::write_pdf(document, *laid_out, options);
    if (!written)
        return tl::make_unexpected(pdf_failure(written.error()));
    // Three pages chosen with two copies give 6, 3 and 2 here.
    return PageExport{std::move(written->bytes), plan->sequence.size(), plan->pages, plan->copies};
}

Result<std::vector<std::uint8_t>> save_as_pdf(const doc::Document& document, const SaveOptions& save)
{
    const bool comments = save.markup && save.comments;
    // Declared before the context and the layout so that it is destroyed after them; each return
    // below waits in its destructor for the release threads.
    ReleaseAside aside;
    const layout::LayoutOptions layout_options = export_layout_options(save.markup, comments, save.numerals);
    pdf::PdfOptions options;
    options.show_markup = save.markup;
    options.markup_mode = comments ? 1 : 0;
    options.compact = save.compact_pdf;
    {
        // Laid out and written a window of pages at a time where the document allows it.
        auto context = std::make_shared<layout::LayoutContext>();
        context->picture_contours.alpha = picture_alpha_decoder();
        context->table_rows.keep = false;
        context->prefill =
            std::make_shared<layout::ParagraphPrefill>(document, layout_options, pdf::stream_prefill_threads());
        auto streamed = pdf::stream_pdf(document, *context, layout_options, options);
        // Ends the prefill on this thread, before the rest of the context goes to a release
        // thread, because it was built on the caller's document.
        context->prefill.reset();
        aside.release(std::move(context));
        // Two layers: an empty outer value sends the document on to the full layout below; a
        // filled one holds either the bytes or a PDF error.
        if (streamed) {
            if (!*streamed)
                return tl::make_unexpected(pdf_failure(streamed->error()));
            return std::move((*streamed)->bytes);
        }
    }
    layout::SharedDocLayout laid_out = fresh_layout(document, layout_options, &aside);
    auto written = pdf::write_pdf(document, *laid_out, options);
    // The pages are given up once the writer is done with them and before the result is tested, so
    // a failed write frees them the same way.
    release_layout(aside, std::move(laid_out));
    if (!written)
        return tl::make_unexpected(pdf_failure(written.error()));
    return std::move(written->bytes);
}

Result<std::vector<std::uint8_t>> save_as_png(const doc::Document& document, const SaveOptions& save)
{
    const bool comments = save.markup && save.comments;
    const layout::SharedDocLayout laid_out =
        fresh_layout(document, export_layout_options(save.markup, comments, save.numerals), nullptr, 0);
    if (laid_out->pages.empty())
        return tl::make_unexpected(CommandError::failed("no page 1"));
    PixelSize size;
    return page_png(document, laid_out->pages.front(), 2, save.markup, size);
}

Result<PagePicture> session_page_picture(const Session& session, std::uint64_t page_index, float scale)
{
    const layout::SharedDocLayout laid_out = session_layout(session);
    if (page_index >= laid_out->pages.size()) {
        // The message counts from 1; the largest index is left alone because adding 1 would wrap
        // it to 0.
        const std::uint64_t number = page_index == std::numeric_limits<std::uint64_t>::max() ? page_index : page_index + 1;
        return tl::make_unexpected(CommandError::failed("no page " + std::to_string(number)));
    }
    PagePicture picture;
    picture.pages = laid_out->pages.size();
    picture.png = TRY(page_png(session.document, laid_out->pages[page_index], scale,
                               session.options.printMarkup, picture.size));
    return picture;
}

render::RenderOptions picture_render_options(bool markup)
{
    render::RenderOptions options;
    options.draw.show_markup = markup;
    return options;
}

// Uses the same size, transform and options as page_png without proofing marks, so the unencoded
// pixels match its picture.
render::Pixmap page_pixmap(const doc::Document& document, const layout::LayoutPage& page, float scale, bool markup,
                          PixelSize& size)
{
    size = page_pixel_size(page.width, page.height, scale);
    const render::PageTransform transform{scale, 0, 0, scale, 0, 0};
    return render::render_page(document, page, size.width, size.height, transform, picture_render_options(markup));
}

}
