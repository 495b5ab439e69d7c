/*
 * Turns one page's sorted items into measured balloons and draws nothing. lay_page_balloons builds
 * the rows of a comment thread or a change, wraps them to the given width and adds up their
 * heights, while the open comment takes the height its card last had. The anchors, heights and
 * laid balloons it returns run in step, so one index serves for the three, and the caller stacks
 * and paints from them.
 */
#include "ui/canvas/balloons_internal.h"

#include "ui/chrome/chrome_text.h"
#include "ui/i18n/i18n.h"
#include "ui/panes/navigation_outline.h"
#include "ui/panes/pane_drawing.h"

#include <algorithm>

namespace calvera::ui::balloons_detail {

namespace {

// A balloon's rows: the author's name, the text 4 points under it, a reply 9 points under the row
// before it; the text starts 6 points inside the top and the balloon ends 6 points under it.
constexpr float kTextUnderAuthor = 4;
constexpr float kReplyGap = 9;
constexpr float kRowsPadding = 12;

Wrapped wrap_row(const Row& row, float size, float width)
{
    Wrapped out;
    out.rtl = heading_is_rtl(row.text);
    out.lines = panes_detail::wrap_lines(row.text, size, width, out.rtl);
    // An empty text keeps one blank line, so its row still has a height.
    if (out.lines.empty())
        out.lines.emplace_back();
    // Measured on fixed letters, so rows of one size step evenly whatever their text holds.
    out.line_height = chrome_text_size(size, "Ag", false).height;
    return out;
}

float rows_height(const std::vector<Wrapped>& wrapped, const std::vector<Row>& rows)
{
    float h = kRowsPadding;
    for (std::size_t i = 0; i < rows.size(); ++i)
        h += rows[i].space_above + wrapped[i].line_height * static_cast<float>(wrapped[i].lines.size());
    return h;
}

}

std::string author_of(const doc::Comment& comment)
{
    return comment.author.empty() ? std::string(tr("Author")) : comment.author;
}

LaidBalloons lay_page_balloons(const doc::Document& document, const std::vector<ChangeNote>& notes,
                               const std::vector<Item>& items,
                               const std::map<std::uint32_t, std::vector<std::uint32_t>>& replies,
                               std::optional<std::uint32_t> active_comment, float active_height, float f,
                               float text_width, bool over_page)
{
    LaidBalloons out;
    // Each LaidBalloon points at its item, so the caller's vector must stay unchanged while the
    // result is in use.
    for (const Item& item : items) {
        if (item.change) {
            const ChangeNote& note = notes[*item.change];
            LaidBalloon one{&item, nullptr, {}, {}};
            one.rows.push_back({note.author.empty() ? std::string(tr("Author")) : note.author, true, 0});
            one.rows.push_back({change_note_label(note), false, kTextUnderAuthor, true});
            for (const Row& row : one.rows)
                one.wrapped.push_back(wrap_row(row, f, text_width));
            out.anchors.push_back(item.anchor.y);
            out.heights.push_back(rows_height(one.wrapped, one.rows));
            out.laid.push_back(std::move(one));
            continue;
        }
        const doc::Comment* comment = document.comments->get(item.id);
        // Skipped before anything is pushed, which keeps the three vectors in step.
        if (!comment)
            continue;
        LaidBalloon one{&item, comment, {}, {}};
        // A card just opened has height 0 here, so the minimum holds its place until it has been
        // drawn once.
        float height = std::max(active_height, kCardMinHeight);
        if (active_comment != item.id) {
            one.rows.push_back({author_of(*comment), true, 0});
            one.rows.push_back({comment_text(document, *comment), false, kTextUnderAuthor});
            if (const auto thread = replies.find(item.id); thread != replies.end()) {
                for (const std::uint32_t id : thread->second) {
                    if (const doc::Comment* reply = document.comments->get(id)) {
                        one.rows.push_back({author_of(*reply), true, kReplyGap});
                        one.rows.push_back({comment_text(document, *reply), false, kTextUnderAuthor});
                    }
                }
            }
            for (const Row& row : one.rows)
                one.wrapped.push_back(wrap_row(row, f, text_width));
            height = rows_height(one.wrapped, one.rows);
        }
        // Over the page the balloon hangs just below its line instead.
        out.anchors.push_back(over_page ? item.anchor.y + kBalloonAboveAnchor + kBalloonBelowLine : item.anchor.y);
        out.heights.push_back(height);
        out.laid.push_back(std::move(one));
    }
    return out;
}

}
