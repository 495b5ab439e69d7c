/*
 * Builds the layouts that exports and pictures draw from, and frees them on side threads. The
 * session functions choose the options and end in fresh_layout, which runs the layout engine with
 * a context of its own. A caller with a ReleaseAside has the context, and later the pages, handed
 * to it, and is held in its destructor until those threads are done.
 */
#include "engine/cmd/file/export.h"

#include "engine/cmd/file/export_internal.h"

#include "base/thread.h"
#include "engine/layout_caret_geometry.h"
#include "engine/picture_alpha.h"
#include "engine/session.h"
#include "layout/layout_context.h"
#include "layout/page_driver.h"
#include "layout/page_stream.h"
#include "layout/paragraph_prefill.h"
#include "layout/position_geometry.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace calvera::engine {

using namespace export_detail;

namespace {

// Pages per thread below which a layout is freed where it is.
constexpr std::size_t kMinPagesPerRelease = 32;
constexpr std::size_t kMaxReleaseThreads = 4;

}

namespace export_detail {

ReleaseAside::ReleaseAside() = default;

ReleaseAside::~ReleaseAside()
{
    // Nothing is ever sent: each release thread holds a copy of the sender, and recv returns empty
    // once the last copy is gone. This object's own copy has to go first or the loop would wait
    // forever.
    m_channel.sender.reset();
    while (m_channel.receiver.recv()) {
    }
}

void ReleaseAside::release(std::shared_ptr<const void> held)
{
    (void)base::spawn_thread("export release", [held = std::move(held), sender = m_channel.sender]() mutable {
        // The memory goes before the sender, so the destructor can't finish while a block is still
        // being freed.
        held.reset();
        sender.reset();
    });
}

void release_layout(ReleaseAside& aside, layout::SharedDocLayout laid_out)
{
    // With another owner the pages must live on, so only this reference is dropped.
    if (!laid_out || laid_out.use_count() != 1)
        return;
    const layout::PageList& pages = laid_out->pages;
    // 31 pages give 0 groups, 100 give 3, and 128 or more give 4.
    const std::size_t groups = std::min(kMaxReleaseThreads, pages.size() / kMinPagesPerRelease);
    if (groups == 0)
        return;
    using Handles = std::vector<base::Cow<layout::LayoutPage>>;
    std::vector<std::shared_ptr<Handles>> held;
    for (std::size_t g = 0; g < groups; ++g) {
        auto handles = std::make_shared<Handles>();
        // Even shares without gaps: 100 pages in 3 groups split into indexes 0-32, 33-65 and
        // 66-99.
        for (std::size_t i = pages.size() * g / groups; i < pages.size() * (g + 1) / groups; ++i)
            handles->push_back(pages.handle(i));
        held.push_back(std::move(handles));
    }
    // Drops the layout's own hold first, leaving the handles to free the pages; otherwise the
    // threads could merely lower counts. `pages` refers into the layout and must not be used from
    // here on.
    laid_out.reset();
    for (auto& handles : held)
        aside.release(std::move(handles));
}

layout::SharedDocLayout fresh_layout(const doc::Document& document, const layout::LayoutOptions& options,
                                     ReleaseAside* aside, std::optional<std::size_t> last)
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
    // The final text and the markup exclude each other; callers pass `comments` only together with
    // `markup`.
    options.final_view = markup ? 0 : 1;
    options.markup_balloons = comments ? 1 : 0;
    return options;
}

}

// --- Layouts --------------------------------------------------------------------------------------------

layout::SharedDocLayout session_layout(const Session& session)
{
    // No balloons here, whatever the session's comment option says, unlike export_layout.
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
    // The last page is never before the first. With the start on page 4, an end on page 6 gives 4
    // and 6, and an end with no box gives 4 and 4.
    const std::size_t last =
        end_box && static_cast<std::size_t>(end_box->page) >= first ? static_cast<std::size_t>(end_box->page) : first;
    return {first, last};
}

}
