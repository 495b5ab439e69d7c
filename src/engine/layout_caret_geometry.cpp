/*
 * Answers caret, hit-test and line questions from a finished page layout, and keeps a session's
 * layout up to date. The geometry methods pass each question to the layout functions and repack
 * the answer, with an empty or not-laid-out result while there is no layout. The view cache lays
 * the document out again only when its revision, the options or the proofing generation changed;
 * otherwise it at most refreshes the proofing marks. session_layout joins the parts: options come
 * from the session's view, the refresh order from its selection and from the shown pages kept in
 * the cache.
 */
#include "engine/layout_caret_geometry.h"

#include "engine/io/format_dispatch.h"
#include "engine/picture_alpha.h"
#include "engine/proofing_readings.h"
#include "layout/page_driver.h"
#include "layout/position_geometry.h"
#include "layout/proof_refresh.h"
#include "proof/hunspell/hunspell_engine.h"
#include "proof/proofing_generation.h"
#include "proof/script_language.h"

#include <variant>

namespace calvera::engine {

std::size_t LayoutCaretGeometry::page_count() const { return m_layout ? m_layout->pages.size() : 0; }

// Without a layout, or past its last page, the base class's numbering answers, so the caller gets
// a number in every case.
std::uint32_t LayoutCaretGeometry::page_number(std::size_t page) const
{
    if (!m_layout || page >= m_layout->pages.size())
        return CaretGeometry::page_number(page);
    return m_layout->pages[page].number;
}

std::optional<std::size_t> LayoutCaretGeometry::page_section(std::size_t page) const
{
    if (!m_layout || page >= m_layout->pages.size())
        return std::nullopt;
    return m_layout->pages[page].section;
}

std::optional<CaretRect> LayoutCaretGeometry::caret_rect(const doc::Pos& pos, std::size_t page) const
{
    if (!m_layout)
        return std::nullopt;
    const auto box = layout::caret_box(*m_layout, pos, page);
    if (!box)
        return std::nullopt;
    // A caret across a turned run is reported by its length all the same.
    const float length = box->height > 0 ? box->height : box->width;
    // A box 0 high and 14 wide is thus reported with length 14; x and y are passed on unchanged.
    return CaretRect{static_cast<std::size_t>(box->page), box->x, box->y, length};
}

std::optional<doc::Pos> LayoutCaretGeometry::hit_test_page(std::size_t page, doc::StoryRef story, float x,
                                                           float y) const
{
    if (!m_layout)
        return std::nullopt;
    return layout::hit_test_page(*m_layout, page, story, x, y);
}

VisualStep LayoutCaretGeometry::visual_caret_step(const doc::Pos& pos, CaretDirection direction,
                                                  std::size_t page) const
{
    if (!m_layout)
        return VisualStep{VisualStep::NotLaidOut{}};
    const auto step = layout::visual_step(*m_layout, pos, direction == CaretDirection::Left, page);
    // OnLine carries just the new offset, not the whole position.
    if (const auto* moved = std::get_if<layout::VisualMoved>(&step))
        return VisualStep{VisualStep::OnLine{moved->pos.off}};
    if (const auto* edge = std::get_if<layout::VisualAtLineEdge>(&step))
        return VisualStep{VisualStep::LineEdge{edge->start, edge->end, edge->last_line, edge->rtl}};
    // Any other answer of the layout is treated like having no layout at all.
    return VisualStep{VisualStep::NotLaidOut{}};
}

std::optional<VerticalTarget> LayoutCaretGeometry::vertical_caret_target(const doc::Pos& pos, GoalColumn goal,
                                                                         int direction, std::size_t page) const
{
    if (!m_layout)
        return std::nullopt;
    const auto move = layout::vertical_move(*m_layout, pos, goal.set, direction, page, goal.x);
    if (!move)
        return std::nullopt;
    // The goal column goes back with the position, so the caller can hand it in again and keep its
    // column over several moves.
    return VerticalTarget{move->pos, move->goal_x};
}

std::optional<LineBounds> LayoutCaretGeometry::line_bounds_at(const doc::Pos& pos, std::size_t page) const
{
    if (!m_layout)
        return std::nullopt;
    const auto range = layout::line_range_at(*m_layout, pos, page);
    if (!range)
        return std::nullopt;
    return LineBounds{range->start, range->end};
}

std::vector<ColumnRow> LayoutCaretGeometry::column_rows(const doc::Document& document, const doc::Pos& a, const doc::Pos& b,
                                                        float x1, float x2, std::size_t page, std::size_t limit) const
{
    std::vector<ColumnRow> out;
    if (!m_layout)
        return out;
    for (auto& range : layout::column_ranges(*m_layout, document, a, b, x1, x2, page, limit))
        out.push_back(ColumnRow{std::move(range.start), std::move(range.end)});
    return out;
}

// The decoder is put into the context once, because every layout and refresh of this cache works
// with that same context.
ViewLayoutCache::ViewLayoutCache() { m_context.picture_contours.alpha = picture_alpha_decoder(); }

// Works on two levels: a full layout, or a refresh of the marks on the kept one. If revision 7 was
// laid out at proofing revision 3, asking for 7 at proofing revision 4 only refreshes marks, while
// asking for revision 8 lays everything out again.
layout::SharedDocLayout ViewLayoutCache::layout_for(const doc::Document& document, std::uint64_t revision,
                                                    const layout::LayoutOptions& options,
                                                    const layout::RefreshFocus& focus)
{
    // Both counters are taken as 0 while proofing is off, so news from the checkers causes no work
    // for a view that shows no marks.
    const std::uint64_t generation = options.show_proofing ? proof::proofing_generation() : 0;
    // Read before the marks are brought up to it, so an answer arriving meanwhile is taken next time.
    const std::uint64_t proofing = options.show_proofing ? proof::proofing_revision() : 0;
    if (m_layout && m_revision == revision && m_options == options && m_proofing_generation == generation) {
        if (m_proofing_revision != proofing || m_marks_pending) {
            // Until a step leaves nothing queued the view counts as unsettled and asks again.
            m_marks_pending = layout::refresh_proof_marks(m_layout, document, m_context, options, focus).more;
            m_proofing_revision = proofing;
        }
        return m_layout;
    }
    auto fresh = std::make_shared<layout::DocLayout>();
    layout::layout_document(*fresh, document, m_context, options);
    layout::SharedDocLayout laid_out = std::move(fresh);
    // Answers that arrived while the layout ran, after the paragraphs waiting for them were
    // marked, are brought in here, or over the next calls.
    m_marks_pending = layout::refresh_proof_marks(laid_out, document, m_context, options, focus).more;
    // The layout and its keys are replaced only after both calls above have returned. If one
    // throws, the old layout is still paired with the revision and options it was made from.
    m_layout = std::move(laid_out);
    m_revision = revision;
    m_options = options;
    m_proofing_generation = generation;
    m_proofing_revision = proofing;
    return m_layout;
}

// The proofing counters can keep their old values: without a layout the next layout_for takes the
// full path and sets them anew. The shown pages and the plain wrap aren't touched here.
void ViewLayoutCache::reset()
{
    layout::reset_layout_caches(m_context);
    m_layout.reset();
    m_revision.reset();
    m_options.reset();
    m_marks_pending = false;
}

SessionLayoutCache::SessionLayoutCache() = default;
// A copy starts without a cache and gets its own at the first get(), so two sessions never share
// one.
SessionLayoutCache::SessionLayoutCache(const SessionLayoutCache&) {}
SessionLayoutCache::SessionLayoutCache(SessionLayoutCache&& other) noexcept = default;
SessionLayoutCache::~SessionLayoutCache() = default;

// The own cache has to go, since layout_for compares revision numbers and not documents: a layout
// of the old content could pass for the newly assigned one if the numbers happened to match.
// Self-assignment keeps it.
SessionLayoutCache& SessionLayoutCache::operator=(const SessionLayoutCache& other)
{
    if (this != &other)
        m_cache.reset();
    return *this;
}

SessionLayoutCache& SessionLayoutCache::operator=(SessionLayoutCache&& other) noexcept = default;

// Creates the cache at first use. The reference holds until this object is assigned to, moved from
// or destroyed.
ViewLayoutCache& SessionLayoutCache::get()
{
    if (!m_cache)
        m_cache = std::make_unique<ViewLayoutCache>();
    return *m_cache;
}

// Empties the cache but keeps the object, so references from get() stay valid. With no cache yet
// there is nothing to do.
void SessionLayoutCache::reset()
{
    if (m_cache)
        m_cache->reset();
}

layout::SharedDocLayout session_layout(Session& session, const layout::LayoutOptions& options)
{
    ViewLayoutCache& cache = session.layout_cache.get();
    // The caret's paragraph first, then the other end of the selection, then the pages on screen.
    const Selection& selection = session.selection;
    layout::RefreshFocus focus;
    focus.first = layout::ParagraphPosition{selection.anchor.story, selection.anchor.path};
    // Set only when the selection ends in another paragraph; for a plain caret it would name the
    // first paragraph again.
    if (selection.focus.story != selection.anchor.story || selection.focus.path != selection.anchor.path)
        focus.second = layout::ParagraphPosition{selection.focus.story, selection.focus.path};
    focus.priority_pages = cache.shown_pages();
    return cache.layout_for(session.document, session.revision, options, focus);
}

// session_layout reads these pages when it builds the focus, so they have to be set before the
// call they are meant to steer.
void set_proofing_shown_pages(Session& session, std::vector<std::size_t> pages)
{
    session.layout_cache.get().set_shown_pages(std::move(pages));
}

// Besides building the options this sets process-wide proofing state, so it must run before the
// layout that uses its result. The one-argument session_layout ensures that by calling it for its
// argument.
layout::LayoutOptions view_layout_options(Session& session)
{
    layout::LayoutOptions options = layout::print_layout_options(session_numeral_mode(session));
    options.show_proofing = session.view.proofing ? 1 : 0;
    options.proof_kinds[1] = session.options.markGrammar ? 1 : 0;
    // The paragraph checker layout calls has no session; it reads the switch from proofing.
    proof::set_automatic_language_detection(session.options.detectLanguage);
    // Before the first Arabic paragraph asks the readings worker for verdicts.
    install_arabic_readings_opener();
    // With all markup shown, deleted text stands on the page struck through; where deletions go
    // to the balloons beside the page instead, the body shows its final text.
    const MarkupOptions& markup = session.options.markup;
    const ViewState& view = session.view;
    if (view.showMarkup && markup.insertionsDeletions && markup.deleteMark != DeleteMark::Hidden) {
        options.final_view = 0;
        // Deletions leave the body only in Print mode with read mode, multiple pages and the
        // comments pane all off. Anywhere else final_body is 0 and deleted text stays in the body,
        // whatever the balloon setting says.
        const bool margin = view.mode == ViewMode::Print && !view.readMode && !view.multiPage && !view.commentsPane;
        options.final_body = margin && markup.balloons == BalloonMode::Revisions ? 1 : 0;
    }
    // Read mode takes precedence over Plain. Width and padding come from the session's cache,
    // where set_plain_view_wrap puts them, so a new wrap must be set before the options are built.
    if (session.view.mode == ViewMode::Plain && !session.view.readMode) {
        const PlainViewWrap wrap = plain_view_wrap(session);
        options.view_mode = layout::ViewMode::PlainView;
        options.page_width = wrap.width;
        options.plain_margin = wrap.padding;
        // Pictures wider than the column shrink to it.
        options.plain_view = 1;
    }
    return options;
}

layout::SharedDocLayout session_layout(Session& session) { return session_layout(session, view_layout_options(session)); }

void set_plain_view_wrap(Session& session, PlainViewWrap wrap) { session.layout_cache.get().set_plain_wrap(wrap); }

PlainViewWrap plain_view_wrap(Session& session) { return session.layout_cache.get().plain_wrap(); }

// Tells whether the marks may still change, so that a caller knows to ask for the layout again.
// With proofing off the answer is false at once.
bool session_proofing_unsettled(Session& session)
{
    if (!session.view.proofing)
        return false;
    const ViewLayoutCache& cache = session.layout_cache.get();
    // Marks still queued, or counters that moved on since the last layout, mean there are answers
    // the layout doesn't show yet.
    if (cache.marks_pending() || cache.proofing_generation() != proof::proofing_generation() ||
        cache.proofing_revision() != proof::proofing_revision())
        return true;
    // Even with matching counters, an engine still at work may bring further answers.
    for (const auto& engine : proof::hunspell::hunspell_engines()) {
        if (proof::hunspell::hunspell_engine_busy(*engine))
            return true;
    }
    return false;
}

// A numeral setting that can't be parsed counts as Arabic. An empty system locale is passed as
// nullopt, so the resolver sees no locale and not one with an empty name.
layout::NumeralMode session_numeral_mode(const Session& session)
{
    const layout::NumeralMode chosen =
        layout::parse_numeral_mode(session.view.numeral).value_or(layout::NumeralMode::Arabic);
    const std::string_view locale = system_locale();
    return layout::resolve_numeral_mode(chosen, locale.empty() ? std::nullopt : std::optional(locale));
}

// Forces a full layout at the next request, even if revision and options are unchanged.
void reset_layout_caches(Session& session) { session.layout_cache.reset(); }

}
