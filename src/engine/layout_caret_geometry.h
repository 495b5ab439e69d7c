#pragma once

// The caret queries answered from a laid-out document, and the layout a view keeps for them: one
// layout context across layouts, so that after an edit only the changed paragraphs are laid out
// again, and the layout of the last document state, handed out shared so that the view, the caret
// and the exporters use one layout per state.

#include "engine/caret_geometry.h"
#include "engine/session.h"
#include "layout/doc_layout.h"
#include "layout/layout_context.h"
#include "layout/layout_options.h"
#include "layout/proof_refresh.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace calvera::engine {

class LayoutCaretGeometry final : public CaretGeometry {
public:
    explicit LayoutCaretGeometry(layout::SharedDocLayout layout) : m_layout(std::move(layout)) {}

    [[nodiscard]] const layout::SharedDocLayout& layout() const { return m_layout; }

    [[nodiscard]] std::size_t page_count() const override;
    [[nodiscard]] std::uint32_t page_number(std::size_t page) const override;
    [[nodiscard]] std::optional<std::size_t> page_section(std::size_t page) const override;
    [[nodiscard]] std::optional<CaretRect> caret_rect(const doc::Pos& pos, std::size_t page) const override;
    [[nodiscard]] std::optional<doc::Pos> hit_test_page(std::size_t page, doc::StoryRef story, float x,
                                                        float y) const override;
    [[nodiscard]] VisualStep visual_caret_step(const doc::Pos& pos, CaretDirection direction,
                                               std::size_t page) const override;
    [[nodiscard]] std::optional<VerticalTarget> vertical_caret_target(const doc::Pos& pos, GoalColumn goal,
                                                                      int direction, std::size_t page) const override;
    [[nodiscard]] std::optional<LineBounds> line_bounds_at(const doc::Pos& pos, std::size_t page) const override;
    [[nodiscard]] std::vector<ColumnRow> column_rows(const doc::Document& document, const doc::Pos& a, const doc::Pos& b,
                                                     float x1, float x2, std::size_t page,
                                                     std::size_t limit) const override;

private:
    layout::SharedDocLayout m_layout;
};

// Plain view's text column: the width the document wraps at and the padding inside it on either
// side, points. Zero until a window measured them; the layout then takes its own screen width.
struct PlainViewWrap {
    float width = 0;
    float padding = 0;

    friend bool operator==(const PlainViewWrap&, const PlainViewWrap&) = default;
};

// A view's layout caches. `layout_for` lays the document out again only when the revision or the
// options changed since the last call; the context's paragraph cache carries over either way.
class ViewLayoutCache {
public:
    ViewLayoutCache();

    // `focus` names the paragraphs whose marks are refreshed first when answers arrive; the
    // refresh is spread over calls, a few paragraphs each.
    [[nodiscard]] layout::SharedDocLayout layout_for(const doc::Document& document, std::uint64_t revision,
                                                     const layout::LayoutOptions& options,
                                                     const layout::RefreshFocus& focus = {});
    // After option, font, view or script changes that the options record does not show.
    void reset();

    [[nodiscard]] const layout::LayoutContext& context() const { return m_context; }
    // The proofing generation the last layout marked its words with; 0 without proofing shown.
    [[nodiscard]] std::uint64_t proofing_generation() const { return m_proofing_generation; }
    // The proofing revision the marks of the layout last handed out were brought up to.
    [[nodiscard]] std::uint64_t proofing_revision() const { return m_proofing_revision; }
    // Waiting paragraphs the last refresh step left for the next call.
    [[nodiscard]] bool marks_pending() const { return m_marks_pending; }

    // The pages the window shows, whose marks are refreshed before those of other pages.
    [[nodiscard]] const std::vector<std::size_t>& shown_pages() const { return m_shown_pages; }
    void set_shown_pages(std::vector<std::size_t> pages) { m_shown_pages = std::move(pages); }

    // Kept across `reset`: the window's measure, not a cached result.
    [[nodiscard]] PlainViewWrap plain_wrap() const { return m_plain_wrap; }
    void set_plain_wrap(PlainViewWrap wrap) { m_plain_wrap = wrap; }

private:
    layout::LayoutContext m_context;
    PlainViewWrap m_plain_wrap;
    layout::SharedDocLayout m_layout;
    std::optional<std::uint64_t> m_revision;
    // With proofing shown, marks change when spelling answers arrive, the document unchanged.
    std::uint64_t m_proofing_generation = 0;
    // Answers that change marks only move the revision: the layout is kept and its marks refreshed.
    std::uint64_t m_proofing_revision = 0;
    bool m_marks_pending = false;
    std::optional<layout::LayoutOptions> m_options;
    std::vector<std::size_t> m_shown_pages;
};

// The view's layout of the session's document, shared: the same layout until the document (its
// revision) or the options change; after an edit only the changed paragraphs are laid out again.
[[nodiscard]] layout::SharedDocLayout session_layout(Session& session, const layout::LayoutOptions& options);
// The view's layout: the print layout, with misspelt words marked while the view checks spelling
// as you type; in Plain view one endless page at the column the window set.
[[nodiscard]] layout::SharedDocLayout session_layout(Session& session);
[[nodiscard]] layout::LayoutOptions view_layout_options(Session& session);
// Plain view's column, which the window measures; every caller of `session_layout` then sees the
// document laid out at it, so that positions on the canvas and in commands agree.
void set_plain_view_wrap(Session& session, PlainViewWrap wrap);
[[nodiscard]] PlainViewWrap plain_view_wrap(Session& session);
// True while the view's spelling marks may still change with the document unchanged: a spelling
// engine has words still to answer, or answers came since the view's layout was made. A window
// that waits for input polls it, so that the marks show once the answers are in.
[[nodiscard]] bool session_proofing_unsettled(Session& session);
// The pages on screen, by index in the view's layout: their marks are refreshed first.
void set_proofing_shown_pages(Session& session, std::vector<std::size_t> pages);
// The digits the session's numeral setting ("view.numeral") asks layout for, "system" decided by
// the locale the program started in.
[[nodiscard]] layout::NumeralMode session_numeral_mode(const Session& session);
// Drops the layout and every cache inside its context: after option, font, view, script and
// language changes, and when another document is installed.
void reset_layout_caches(Session& session);

}
