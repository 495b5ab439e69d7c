#include "engine/cmd/file/export.h"

#include "base/chan.h"
#include "base/files.h"
#include "base/thread.h"
#include "base/try.h"
#include "base/utf8.h"
#include "engine/cmd/page/page.h"
#include "engine/cmd/review/review_proofing.h"
#include "engine/cmd/routines.h"
#include "engine/file_access.h"
#include "engine/layout_caret_geometry.h"
#include "engine/params.h"
#include "engine/picture_alpha.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "layout/layout_context.h"
#include "layout/layout_options.h"
#include "layout/page_driver.h"
#include "layout/page_stream.h"
#include "layout/paragraph_prefill.h"
#include "layout/position_geometry.h"
#include "pdf/pdf_export.h"
#include "render/pixmap.h"
#include "render/render_page.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace calvera::engine {

namespace {

CommandError bad(std::string text) { return CommandError::bad_params(std::move(text)); }

bool markup_choice(const Session& session, const json::Value& params)
{
    return param_bool(params, "markup").value_or(session.options.printMarkup);
}

// The background spelling engines answer words the first pass asked about; this waits, within a
// bound, until no body paragraph has a word still waiting. A checker that never answers costs the
// bound and leaves those words unmarked rather than failing the export.
constexpr auto kProofingSettleLimit = std::chrono::seconds(20);
constexpr auto kProofingPollStep = std::chrono::milliseconds(5);

void wait_for_proofing_verdicts(const Session& session)
{
    const auto deadline = std::chrono::steady_clock::now() + kProofingSettleLimit;
    for (std::uint32_t block = 0; block < session.document.body.size(); ++block) {
        if (!session.document.body[block]->paragraph())
            continue;
        while (paragraph_proof_issues(session, doc::StoryRef::body(), {block}).pending) {
            if (std::chrono::steady_clock::now() >= deadline)
                return;
            std::this_thread::sleep_for(kProofingPollStep);
        }
    }
}

// Frees what an export made on threads of its own, and waits for them when it goes. A long
// document's layout and the caches made with it are many small blocks: freed one by one on the
// exporting thread they cost it tens of milliseconds, which side by side with the drawing or with
// each other cost it next to nothing.
class ReleaseAside {
public:
    ReleaseAside() = default;
    ReleaseAside(const ReleaseAside&) = delete;
    ReleaseAside& operator=(const ReleaseAside&) = delete;
    ~ReleaseAside()
    {
        m_channel.sender.reset();
        while (m_channel.receiver.recv()) {
        }
    }

    // Drops `held` on a thread of its own; here when no thread starts.
    void release(std::shared_ptr<const void> held)
    {
        (void)base::spawn_thread("export release", [held = std::move(held), sender = m_channel.sender]() mutable {
            held.reset();
            sender.reset();
        });
    }

private:
    base::chan::Channel<char> m_channel = base::chan::unbounded<char>();
};

// Pages per thread below which a layout is freed where it is.
constexpr std::size_t kMinPagesPerRelease = 32;
constexpr std::size_t kMaxReleaseThreads = 4;

// The layout's pages dropped on a few threads side by side; the layout itself goes here.
void release_layout(ReleaseAside& aside, layout::SharedDocLayout laid_out)
{
    if (!laid_out || laid_out.use_count() != 1)
        return;
    const layout::PageList& pages = laid_out->pages;
    const std::size_t groups = std::min(kMaxReleaseThreads, pages.size() / kMinPagesPerRelease);
    if (groups == 0)
        return;
    using Handles = std::vector<base::Cow<layout::LayoutPage>>;
    std::vector<std::shared_ptr<Handles>> held;
    for (std::size_t g = 0; g < groups; ++g) {
        auto handles = std::make_shared<Handles>();
        for (std::size_t i = pages.size() * g / groups; i < pages.size() * (g + 1) / groups; ++i)
            handles->push_back(pages.handle(i));
        held.push_back(std::move(handles));
    }
    laid_out.reset();
    for (auto& handles : held)
        aside.release(std::move(handles));
}

// `last`: the layout stops once that page (from 0) is finished, where no page before it depends on
// the pages after it.
layout::SharedDocLayout fresh_layout(const doc::Document& document, const layout::LayoutOptions& options,
                                     ReleaseAside* aside = nullptr, std::optional<std::size_t> last = std::nullopt)
{
    // Exports get a context of their own so that the view's caches stay as the view left them.
    auto context = std::make_shared<layout::LayoutContext>();
    context->picture_contours.alpha = picture_alpha_decoder();
    // The body's paragraphs are laid out on a few more threads while the driver pours them; the
    // prefill is gone, its workers stopped, before the document can change.
    context->prefill = std::make_shared<layout::ParagraphPrefill>(document, options, layout::prefill_threads());
    auto laid_out = std::make_shared<layout::DocLayout>();
    if (last)
        layout::layout_document_until(*laid_out, document, *context, options, *last);
    else
        layout::layout_document(*laid_out, document, *context, options);
    context->prefill.reset();
    if (aside)
        aside->release(std::move(context));
    return laid_out;
}

layout::LayoutOptions export_layout_options(bool markup, bool comments, layout::NumeralMode numerals)
{
    layout::LayoutOptions options = layout::print_layout_options(numerals);
    options.final_view = markup ? 0 : 1;
    options.markup_balloons = comments ? 1 : 0;
    return options;
}


CommandError pdf_failure(const pdf::PdfError& error) { return CommandError::failed(error.message()); }

// The export writer: the automation write check, then an atomic replacement of the destination.
[[nodiscard]] Result<void> write_export_file(std::string_view destination, std::span<const std::uint8_t> bytes)
{
    TRY(automation_write_path(destination));
    if (auto written = automation_write_file(destination, bytes, base::kDocumentSave); !written)
        return tl::make_unexpected(CommandError::failed(std::string(destination) + ": " + written.error().message(),
                                                        written.error().kind()));
    return {};
}

[[nodiscard]] Result<std::vector<std::uint8_t>> page_png(const doc::Document& document,
                                                         const layout::LayoutPage& page, float scale, bool markup,
                                                         PixelSize& size, bool proofing = false)
{
    size = page_pixel_size(page.width, page.height, scale);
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

// "pdf" ending in any letter case, after more than three bytes: "pdf" alone is a name, not an
// extension.
std::string pdf_destination(std::string_view path)
{
    if (path.size() > 3 && base::to_ascii_lower(path.substr(path.size() - 4)) == ".pdf")
        return std::string(path);
    return std::string(path) + ".pdf";
}

// --- Layout summary -----------------------------------------------------------------------------------

std::uint64_t count_lines(const std::vector<layout::PageItem>& items)
{
    std::uint64_t lines = 0;
    for (const auto& item : items) {
        if (const auto* run = item.get_if<layout::LineRun>()) {
            lines += run->end_line > run->first_line ? run->end_line - run->first_line : 0;
        } else if (const auto* group = item.get_if<layout::Group>()) {
            lines += count_lines(group->children);
        }
    }
    return lines;
}

json::Value part_id(const std::optional<std::uint32_t>& part)
{
    return part ? json::Value(static_cast<std::uint64_t>(*part)) : json::Value();
}

json::Value page_summary(const layout::LayoutPage& page)
{
    return json::Value::object({
        {"number", static_cast<std::uint64_t>(page.number)},
        {"w", finite_or_null(page.width)},
        {"h", finite_or_null(page.height)},
        {"section", page.section},
        {"lines", count_lines(page.body)},
        {"firstBlock", page.first_block},
        {"header", part_id(page.header_part)},
        {"footer", part_id(page.footer_part)},
    });
}

}

// --- Layouts --------------------------------------------------------------------------------------------

layout::SharedDocLayout session_layout(const Session& session)
{
    return fresh_layout(session.document,
                        export_layout_options(session.options.printMarkup, false, session_numeral_mode(session)));
}

layout::SharedDocLayout export_layout(const Session& session, bool markup)
{
    return export_layout(session, session.document, markup);
}

layout::SharedDocLayout export_layout(const Session& session, const doc::Document& document, bool markup)
{
    return fresh_layout(document, export_layout_options(markup, markup && session.options.markup.comments,
                                                        session_numeral_mode(session)));
}

std::pair<std::size_t, std::size_t> selection_pages(const Session& session, const layout::DocLayout& layout)
{
    const auto [start, end] = selection_range(session.selection);
    const auto start_box = layout::caret_box(layout, start, 0);
    const std::size_t first = start_box ? static_cast<std::size_t>(start_box->page) : 0;
    const auto end_box = layout::caret_box(layout, end, first);
    const std::size_t last =
        end_box && static_cast<std::size_t>(end_box->page) >= first ? static_cast<std::size_t>(end_box->page) : first;
    return {first, last};
}

PixelSize page_pixel_size(float width, float height, float scale)
{
    const auto side = [](float pixels_wanted) {
        const double pixels = std::ceil(double(pixels_wanted));
        std::uint32_t n = 0;
        if (pixels >= double(std::numeric_limits<std::uint32_t>::max()))
            n = std::numeric_limits<std::uint32_t>::max();
        else if (pixels > 0)
            n = static_cast<std::uint32_t>(pixels);
        return std::clamp<std::uint32_t>(n, 1, kMaxPicturePixels);
    };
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
    return PageExport{std::move(written->bytes), plan->sequence.size(), plan->pages, plan->copies};
}

Result<std::vector<std::uint8_t>> save_as_pdf(const doc::Document& document, const SaveOptions& save)
{
    const bool comments = save.markup && save.comments;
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
        context->prefill.reset();
        aside.release(std::move(context));
        if (streamed) {
            if (!*streamed)
                return tl::make_unexpected(pdf_failure(streamed->error()));
            return std::move((*streamed)->bytes);
        }
    }
    layout::SharedDocLayout laid_out = fresh_layout(document, layout_options, &aside);
    auto written = pdf::write_pdf(document, *laid_out, options);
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

render::Pixmap page_pixmap(const doc::Document& document, const layout::LayoutPage& page, float scale, bool markup,
                          PixelSize& size)
{
    size = page_pixel_size(page.width, page.height, scale);
    const render::PageTransform transform{scale, 0, 0, scale, 0, 0};
    return render::render_page(document, page, size.width, size.height, transform, picture_render_options(markup));
}

// --- Handlers -------------------------------------------------------------------------------------------

Result<json::Value> file_export_pdf(Session& session, const json::Value& params)
{
    const std::string destination = pdf_destination(TRY(param_str_required(params, "path")));
    const bool markup = markup_choice(session, params);
    const json::Value* compact = params.get("compactPdf");
    const bool compact_wanted = compact && compact->is_bool() && compact->boolean();
    TRY(automation_write_path(destination));

    const layout::SharedDocLayout laid_out = export_layout(session, markup);
    pdf::PdfOptions options;
    options.show_markup = markup;
    options.markup_mode = markup && session.options.markup.comments ? 1 : 0;
    auto written = pdf::write_pdf(session.document, *laid_out, options);
    if (!written)
        return tl::make_unexpected(pdf_failure(written.error()));
    std::vector<std::uint8_t> bytes = std::move(written->bytes);
    if (compact_wanted) {
        options.compact = true;
        auto smaller = pdf::write_pdf(session.document, *laid_out, options);
        if (!smaller)
            return tl::make_unexpected(pdf_failure(smaller.error()));
        if (smaller->bytes.size() < bytes.size())
            bytes = std::move(smaller->bytes);
    }
    TRY(write_export_file(destination, bytes));
    return json::Value::object({{"path", destination}, {"markup", markup}});
}

Result<json::Value> file_export_png(Session& session, const json::Value& params)
{
    const std::string path(TRY(param_str_required(params, "path")));
    std::uint64_t page = 1;
    if (const json::Value* given = params.get("page")) {
        const auto number = given->as_f64();
        if (number && std::isfinite(*number) && *number >= 0) {
            const double whole = std::trunc(*number);
            page = whole >= 18446744073709551615.0 ? std::numeric_limits<std::uint64_t>::max()
                                                    : static_cast<std::uint64_t>(whole);
            page = std::max<std::uint64_t>(page, 1);
        }
    }
    float scale = 2;
    if (const json::Value* given = params.get("scale")) {
        const auto number = given->as_f64();
        if (number && std::isfinite(static_cast<float>(*number)))
            scale = static_cast<float>(*number);
    }
    scale = std::clamp(scale, 0.1F, 8.0F);
    const bool markup = markup_choice(session, params);
    const bool proofing = param_bool(params, "proofing").value_or(false);

    layout::LayoutOptions options =
        export_layout_options(markup, markup && session.options.markup.comments, session_numeral_mode(session));
    if (proofing) {
        options.show_proofing = 1;
        options.proof_kinds[1] = session.options.markGrammar ? 1 : 0;
        // A picture is taken once: the marks it shows are the checkers' final answers, not the
        // first pass that only queued the words.
        wait_for_proofing_verdicts(session);
    }
    // Pages after the one asked for are laid out only when a page before it depends on them.
    const layout::SharedDocLayout laid_out = fresh_layout(session.document, options, nullptr, page - 1);
    if (page > laid_out->pages.size())
        return tl::make_unexpected(bad("no page " + std::to_string(page)));
    PixelSize size;
    const auto bytes = TRY(page_png(session.document, laid_out->pages[page - 1], scale, markup, size, proofing));
    TRY(write_export_file(path, bytes));
    return json::Value::object({{"path", path},
                                {"width", static_cast<std::uint64_t>(size.width)},
                                {"height", static_cast<std::uint64_t>(size.height)},
                                {"bytes", static_cast<std::uint64_t>(bytes.size())}});
}

Result<json::Value> file_print_pdf(Session& session, const json::Value& params)
{
    const std::string_view path = TRY(param_str_required(params, "path"));
    std::string destination(path);
    if (!base::to_ascii_lower(path).ends_with(".pdf"))
        destination += ".pdf";
    const PageExport exported = TRY(export_pages(session, params));
    TRY(write_export_file(destination, exported.bytes));
    return json::Value::object({{"path", destination},
                                {"pages", exported.pages},
                                {"chosen", exported.chosen},
                                {"copies", static_cast<std::uint64_t>(exported.copies)},
                                {"bytes", static_cast<std::uint64_t>(exported.bytes.size())}});
}

Result<json::Value> document_layout(Session& session, const json::Value&)
{
    const layout::SharedDocLayout laid_out = session_layout(session);
    json::Array pages;
    pages.reserve(laid_out->pages.size());
    for (const auto& page : laid_out->pages)
        pages.push_back(page_summary(page));
    json::Value caret;
    if (const auto box = layout::caret_box(*laid_out, session.selection.focus, 0)) {
        const float length = box->height > 0 ? box->height : box->width;
        caret = json::Value::object({{"page", box->page},
                                     {"x", finite_or_null(box->x)},
                                     {"y", finite_or_null(box->y)},
                                     {"h", finite_or_null(length)}});
    }
    return json::Value::object(
        {{"pages", json::Value(std::move(pages))}, {"caret", std::move(caret)}, {"ms", finite_or_null(laid_out->layout_ms)}});
}

}
