// The background spelling pass: when to hand the document to the spelling engines, and in which
// order.

#include "ui/panes/language/background_spelling.h"

#include "doc/story.h"
#include "engine/cmd/review/review_proofing.h"
#include "engine/session.h"
#include "layout/item_extent.h"
#include "proof/hunspell/hunspell_engine.h"
#include "proof/paragraph_spelling.h"
#include "ui/canvas/canvas.h"
#include "ui/frame/app_state.h"
#include "ui/panes/review_pane.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>
#include <tuple>
#include <utility>

namespace calvera::ui {

namespace {

constexpr int kMaxGroupDepth = 31;
// The language of text whose runs name none, as the page's own marks take it.
constexpr std::string_view kDefaultLanguage = "en-US";

bool meets(float top, float bottom, const layout::Rect& filter)
{
    return bottom >= filter.y && top <= filter.y + filter.h;
}

bool full(const std::vector<ParagraphRef>& out) { return out.size() >= kMaxPassParagraphs; }

bool engines_idle()
{
    for (const auto& engine : proof::hunspell::hunspell_engines()) {
        if (proof::hunspell::hunspell_engine_busy(*engine))
            return false;
    }
    return true;
}

// Asks the engines about every word of the paragraph; the words they have not answered yet go to
// their workers. True when every word already has its answer.
bool submit_paragraph(const engine::Session& session, const ParagraphRef& ref)
{
    const doc::Paragraph* paragraph = doc::paragraph_at(session.document, ref.story, ref.path);
    if (!paragraph)
        return true;
    return !proof::proof_paragraph_spelling(paragraph->text(), engine::paragraph_language_runs(*paragraph),
                                            kDefaultLanguage, engine::session_spelling_options(session))
                .pending;
}

}

namespace {

// References compared as the pass compares them, kept ordered so that a long document's thousands
// of paragraphs are not each compared with all those before them.
using RefKey = std::tuple<std::uint8_t, std::uint32_t, doc::BlockPath>;
RefKey key_of(const ParagraphRef& ref)
{
    return {static_cast<std::uint8_t>(ref.story.kind), ref.story.is_part() ? ref.story.id : 0, ref.path};
}

void collect_into(std::span<const layout::PageItem> items, const std::optional<layout::Rect>& filter,
                  std::vector<ParagraphRef>& out, std::set<RefKey>& seen, int depth)
{
    for (const layout::PageItem& item : items) {
        if (full(out))
            return;
        if (const auto* group = item.get_if<layout::Group>()) {
            if (depth >= kMaxGroupDepth)
                continue;
            if (!filter || meets(group->rect.y, group->rect.y + group->rect.h, *filter))
                collect_into(group->children, filter, out, seen, depth + 1);
        } else if (const auto* run = item.get_if<layout::LineRun>()) {
            const layout::VerticalExtent extent = layout::item_vertical_extent(item);
            if (filter && !meets(extent.top, extent.bottom, *filter))
                continue;
            ParagraphRef ref{run->story, run->path};
            if (seen.insert(key_of(ref)).second)
                out.push_back(std::move(ref));
        }
    }
}

}

void collect_paragraph_refs(std::span<const layout::PageItem> items, const std::optional<layout::Rect>& filter,
                            std::vector<ParagraphRef>& out, int depth)
{
    std::set<RefKey> seen;
    for (const ParagraphRef& ref : out)
        seen.insert(key_of(ref));
    collect_into(items, filter, out, seen, depth);
}

bool append_paragraph_text(const doc::Document& document, const ParagraphRef& ref, std::string& out,
                           std::size_t budget)
{
    const doc::Paragraph* paragraph = doc::paragraph_at(document, ref.story, ref.path);
    if (!paragraph)
        return false;
    const std::string& text = paragraph->text();
    if (out.size() + text.size() + 1 > budget)
        return false;
    out += text;
    out += '\n';
    return true;
}

SpellingPassPlan plan_spelling_pass(const doc::Document& document, const layout::DocLayout& layout,
                                    std::span<const VisiblePageArea> visible)
{
    auto collect_page = [](const layout::LayoutPage& page, const std::optional<layout::Rect>& filter,
                           std::vector<ParagraphRef>& out, std::set<RefKey>& seen) {
        collect_into(page.body, filter, out, seen, 0);
        collect_into(page.header, filter, out, seen, 0);
        collect_into(page.footer, filter, out, seen, 0);
    };
    std::vector<ParagraphRef> on_screen;
    std::set<RefKey> shown;
    for (const VisiblePageArea& area : visible) {
        if (area.page < layout.pages.size())
            collect_page(layout.pages[area.page], area.rect, on_screen, shown);
    }
    std::vector<ParagraphRef> all;
    std::set<RefKey> listed;
    for (const layout::LayoutPage& page : layout.pages) {
        if (all.size() > kMaxPassParagraphs - 1)
            break;
        collect_page(page, std::nullopt, all, listed);
    }

    SpellingPassPlan plan;
    for (const ParagraphRef& ref : on_screen) {
        if (append_paragraph_text(document, ref, plan.visible_text, kPassTextBudget))
            plan.visible.push_back(ref);
    }
    const std::size_t left = kPassTextBudget - std::min(kPassTextBudget, plan.visible_text.size());
    for (ParagraphRef& ref : all) {
        // A paragraph on screen went with the first text; the engines see it once.
        if (shown.contains(key_of(ref)))
            continue;
        if (append_paragraph_text(document, ref, plan.rest_text, left))
            plan.rest.push_back(std::move(ref));
    }
    return plan;
}

PassDecision spelling_pass_step(SpellingPassState& pass, const PassFrame& frame)
{
    const bool same = pass.started && pass.generation == frame.generation && pass.revision == frame.revision &&
                      pass.visible == frame.visible && !frame.pointer_released;
    if (!same) {
        // Typing, scrolling or a click: the half second starts again and nothing is sent meanwhile.
        pass.started = true;
        pass.generation = frame.generation;
        pass.revision = frame.revision;
        pass.visible = frame.visible;
        pass.due = frame.now + kPassQuietSeconds;
        pass.submitted = false;
        pass.plan.reset();
        return {false, true};
    }
    if (pass.submitted)
        return {false, !frame.engines_idle};
    // A pass under way goes on whether or not its earlier slices keep the engines busy.
    if (pass.plan)
        return {true, true};
    if (frame.now < pass.due)
        return {false, true};
    // Words the engines could not take yet (their queues were full) go again once they are idle.
    return {frame.engines_idle, true};
}

void spelling_pass_ran(SpellingPassState& pass, bool settled) { pass.submitted = settled; }

bool continue_spelling_pass(SpellingPassState& pass, const std::function<bool(const ParagraphRef&)>& submit,
                            const std::function<bool()>& out_of_time)
{
    if (!pass.plan)
        return true;
    const SpellingPassPlan& plan = *pass.plan;
    const std::size_t total = plan.visible.size() + plan.rest.size();
    while (pass.next < total) {
        const std::size_t i = pass.next++;
        const ParagraphRef& ref = i < plan.visible.size() ? plan.visible[i] : plan.rest[i - plan.visible.size()];
        pass.answered = submit(ref) && pass.answered;
        if (pass.next < total && out_of_time())
            return false;
    }
    return true;
}

std::vector<VisiblePageArea> visible_page_areas(const AppState& state)
{
    std::vector<VisiblePageArea> out;
    const CanvasState& canvas = *state.canvas;
    if (!canvas.view_rect)
        return out;
    const Rect& view = *canvas.view_rect;
    for (std::size_t i = 0; i < state.page_screen_rects.size() && i < canvas.pages.size(); ++i) {
        const Rect& page = state.page_screen_rects[i];
        const float width = page.max.x - page.min.x;
        if (!(width > 0) || !(canvas.pages[i].width > 0))
            continue;
        const float scale = width / canvas.pages[i].width;
        const float x0 = std::max(page.min.x, view.min.x), x1 = std::min(page.max.x, view.max.x);
        const float y0 = std::max(page.min.y, view.min.y), y1 = std::min(page.max.y, view.max.y);
        if (x1 <= x0 || y1 <= y0)
            continue;
        out.push_back({static_cast<std::uint32_t>(i),
                       layout::Rect{(x0 - page.min.x) / scale, (y0 - page.min.y) / scale, (x1 - x0) / scale,
                                    (y1 - y0) / scale}});
    }
    return out;
}

void background_spelling_frame(AppState& state, double now_seconds, bool pointer_released)
{
    engine::Session& session = state.session;
    // With checking off (or nothing laid out) a pass under way stops, so that it asks for no more frames.
    if (!session.view.proofing || !state.canvas->layout) {
        if (state.proofing_ui)
            state.proofing_ui->spelling_pass.plan.reset();
        return;
    }
    SpellingPassState& pass = proofing_ui(state).spelling_pass;
    PassFrame frame{session.generation, session.revision, visible_page_areas(state), now_seconds, pointer_released,
                    engines_idle()};
    PassDecision decision = spelling_pass_step(pass, frame);
    if (decision.run) {
        const auto started = std::chrono::steady_clock::now();
        if (!pass.plan) {
            pass.plan = plan_spelling_pass(session.document, *state.canvas->layout, frame.visible);
            pass.next = 0;
            pass.answered = true;
            pass.queued = false;
        }
        const bool done = continue_spelling_pass(
            pass, [&](const ParagraphRef& ref) { return submit_paragraph(session, ref); },
            [&] {
                return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() >=
                       kPassSliceSeconds;
            });
        const bool idle = engines_idle();
        pass.queued = pass.queued || !idle;
        pass.goes_on = !done;
        if (done) {
            // Engines that never took any of the pass's words while it went: what is left
            // unanswered never will be (no engine for the language, or one that does not work), so
            // the pass does not go round. Words they took may have been answered by now, and those
            // they could not take (a full queue) go again once they are idle.
            const bool settled = pass.answered || !pass.queued;
            pass.plan.reset();
            spelling_pass_ran(pass, settled);
            decision.look_again = !idle || !settled;
        }
    }
    // The engines' answers wake no frame; the flag keeps the window looking again shortly.
    if (decision.look_again)
        state.canvas->proofing_unsettled = true;
}

bool background_spelling_wants_frame(AppState& state)
{
    return state.proofing_ui && std::exchange(state.proofing_ui->spelling_pass.goes_on, false);
}

}
