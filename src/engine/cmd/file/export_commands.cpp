/*
 * Runs the commands that export or print to PDF, save one page as PNG, and report page sizes, line
 * counts and the caret's place. The three writing commands read their parameters, lay out and draw
 * in memory, and call write_export_file last, so an error on the way leaves the destination alone.
 * The PDF export and the picture ask for their layouts here, while printing leaves that to
 * export_pages. The layout report writes nothing and ignores its parameters.
 */
#include "engine/cmd/file/export.h"

#include "engine/cmd/file/export_internal.h"

#include "base/try.h"
#include "base/utf8.h"
#include "engine/cmd/review/review_proofing.h"
#include "engine/cmd/routines.h"
#include "engine/file_access.h"
#include "engine/layout_caret_geometry.h"
#include "engine/params.h"
#include "layout/position_geometry.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace calvera::engine {

using namespace export_detail;

namespace {

// The background spelling engines answer words the first pass asked about; this waits, within a
// bound, until no body paragraph has a word still waiting. A checker that never answers costs the
// bound and leaves those words unmarked rather than failing the export.
constexpr auto kProofingSettleLimit = std::chrono::seconds(20);
constexpr auto kProofingPollStep = std::chrono::milliseconds(5);

// One deadline covers the whole body, not each paragraph. The walk moves on from a paragraph once
// nothing in it is pending, so a single pass is enough. Blocks that aren't paragraphs are passed
// over without waiting on any text inside them.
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

// The export writer: the automation write check, then an atomic replacement of the destination.
[[nodiscard]] Result<void> write_export_file(std::string_view destination, std::span<const std::uint8_t> bytes)
{
    TRY(automation_write_path(destination));
    // The error keeps its kind and gains the destination, so the caller can still tell what sort
    // of failure it was.
    if (auto written = automation_write_file(destination, bytes, base::kDocumentSave); !written)
        return tl::make_unexpected(CommandError::failed(std::string(destination) + ": " + written.error().message(),
                                                        written.error().kind()));
    return {};
}

// "pdf" ending in any letter case, after more than three bytes: "pdf" alone is a name, not an
// extension.
std::string pdf_destination(std::string_view path)
{
    // The length test also keeps size() - 4 from wrapping. "Report.PDF" stays as it is and
    // "notes.txt" becomes "notes.txt.pdf".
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
            // Lines run from first_line up to but not including end_line: 3 to 7 counts 4, and an
            // empty or reversed range adds 0.
            lines += run->end_line > run->first_line ? run->end_line - run->first_line : 0;
        } else if (const auto* group = item.get_if<layout::Group>()) {
            lines += count_lines(group->children);
        }
    }
    return lines;
}

json::Value part_id(const std::optional<std::uint32_t>& part)
{
    // Null stands for no part, so that an id of 0 is still told apart.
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

// --- Handlers -------------------------------------------------------------------------------------------

Result<json::Value> file_export_pdf(Session& session, const json::Value& params)
{
    const std::string destination = pdf_destination(TRY(param_str_required(params, "path")));
    const bool markup = markup_choice(session, params);
    // Only a JSON true turns this on; a number, a text or a missing value leaves it off.
    const json::Value* compact = params.get("compactPdf");
    const bool compact_wanted = compact && compact->is_bool() && compact->boolean();
    // Asked before the layout so that a refused path costs no work; write_export_file asks again
    // just before writing.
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
        // The compact form is written from the same layout and kept only when strictly smaller:
        // 80000 bytes replace 100000, an equal size doesn't.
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
        // A negative, non-finite or non-numeric page is ignored and page 1 stays. 2.9 gives 2; 0
        // and 0.5 are raised to 1, which keeps the page - 1 below from wrapping.
        if (number && std::isfinite(*number) && *number >= 0) {
            const double whole = std::trunc(*number);
            // As a double this literal is 2 to the power 64, the first value that no longer fits,
            // so the cast is reached only by numbers that do.
            page = whole >= 18446744073709551615.0 ? std::numeric_limits<std::uint64_t>::max()
                                                    : static_cast<std::uint64_t>(whole);
            page = std::max<std::uint64_t>(page, 1);
        }
    }
    float scale = 2;
    if (const json::Value* given = params.get("scale")) {
        const auto number = given->as_f64();
        // Tested after narrowing, because a finite double such as 1e300 has no finite float.
        if (number && std::isfinite(static_cast<float>(*number)))
            scale = static_cast<float>(*number);
    }
    // A scale of 0 or less becomes 0.1, and 20 becomes 8.
    scale = std::clamp(scale, 0.1F, 8.0F);
    const bool markup = markup_choice(session, params);
    const bool proofing = param_bool(params, "proofing").value_or(false);

    layout::LayoutOptions options =
        export_layout_options(markup, markup && session.options.markup.comments, session_numeral_mode(session));
    // Set before the layout is made, as it takes these options; page_png gets the same flag for
    // the drawing.
    if (proofing) {
        options.show_proofing = 1;
        options.proof_kinds[1] = session.options.markGrammar ? 1 : 0;
        // A picture is taken once: the marks it shows are the checkers' final answers, not the
        // first pass that only queued the words.
        wait_for_proofing_verdicts(session);
    }
    // Pages after the one asked for are laid out only when a page before it depends on them.
    const layout::SharedDocLayout laid_out = fresh_layout(session.document, options, nullptr, page - 1);
    // The layout goes at least as far as the page asked for when there is one, so a shorter list
    // means the document ends before it.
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
    // Unknown orientations and bad ranges come back as errors here, before a file is touched.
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
    // The caret reported is the selection's focus; it stays null when the layout has no box for
    // it.
    if (const auto box = layout::caret_box(*laid_out, session.selection.focus, 0)) {
        // A box with no height gives its width as the length: 0 high and 14 wide reports 14.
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
