/*
 * Works out what the markup margin holds: whether it is needed, which tracked changes get a
 * balloon, and the label, colour and position of each. change_notes turns the session's revision
 * items into notes, joining touching pieces of one change, and the label and colour functions then
 * read those notes. The margin depends on the view, the markup options and facts gathered by
 * walking the document; the overload that takes the facts lets a caller gather them once and reuse
 * them. Nothing here changes the session or the document.
 */
#include "ui/canvas/balloons.h"
#include "ui/canvas/balloons_internal.h"
#include "ui/canvas/canvas_placement.h"
#include "ui/i18n/i18n.h"

#include "doc/edit/fragment.h"
#include "doc/story.h"
#include "engine/cmd/review/review.h"
#include "layout/paint/paragraph_painter.h"
#include "ui/shell/control_dispatch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
namespace calvera::ui {

namespace {

// Packs red into the high byte of three: 1, 2, 3 gives 0x010203.
std::uint32_t rgb_value(doc::Rgb c) { return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b; }

// The deleted text on one line: paragraph breaks as pilcrows, tabs as spaces, cut after
// kMaxDeletedTextInBalloon characters.
std::string deleted_text_for_balloon(std::string_view text)
{
    std::string out;
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size();) {
        const base::utf8::Decoded decoded = base::utf8::decode(text, i);
        // A length of zero from the decoder would leave the loop standing still, so at least one
        // byte is taken.
        const std::size_t length = std::max<std::size_t>(decoded.length, 1);
        // Tested before a character is added, so the ellipsis appears only when text remains; a
        // text of exactly the limit is shown whole.
        if (count == kMaxDeletedTextInBalloon) {
            out += "\u2026";
            break;
        }
        const char c = text[i];
        if (c == '\n' || c == '\r')
            out += "\u00B6";
        else if (c == '\t')
            out += ' ';
        else
            out.append(text.substr(i, length));
        // A CR LF pair is one break.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        i += length;
        ++count;
    }
    return out;
}

// Kinds not listed here give no value, and change_notes passes over such items.
std::optional<ChangeNoteKind> note_kind(std::string_view kind)
{
    if (kind == "format")
        return ChangeNoteKind::Formatted;
    if (kind == "moveFrom")
        return ChangeNoteKind::MovedFrom;
    if (kind == "moveTo")
        return ChangeNoteKind::MovedTo;
    if (kind == "delete")
        return ChangeNoteKind::Deleted;
    return std::nullopt;
}

// Whether the body holds tracked insertions or deletions, and deletions, in runs, marks or rows.
void tracked_text_changes(const doc::Document& document, MarkupDocFacts& facts)
{
    const auto body = doc::StoryRef::body();
    const auto note = [&](const doc::CharProps& props) {
        // The flags are only ever turned on, so the order in which marks and runs are visited does
        // not matter.
        facts.insertions_deletions = facts.insertions_deletions || props.ins || props.del;
        facts.deletions = facts.deletions || props.del;
    };
    for (const auto& path : doc::story_paragraph_paths(document, body)) {
        const auto* paragraph = doc::paragraph_at(document, body, path);
        if (!paragraph)
            continue;
        note(paragraph->mark());
        for (const auto& run : paragraph->runs())
            note(*run.props);
        // A deletion sets both flags, so nothing further can change the result and the rest of the
        // body need not be read.
        if (facts.deletions)
            return;
    }
}

// The pages show with all their markup, where balloons belong.
bool markup_view_shows_balloons(const engine::Session& session)
{
    const engine::ViewState& view = session.view;
    return view.showMarkup && !view.commentsPane && !view.readMode && !view.multiPage &&
           view.mode == engine::ViewMode::Print && session.options.markup.balloons != engine::BalloonMode::Inline;
}

}

namespace balloons_detail {

// Tells whether the display mode and the document allow such a comment; it does not check that one
// is selected.
bool selected_comment_shows(const engine::Session& session)
{
    const engine::MarkupOptions& markup = session.options.markup;
    return markup_view_shows_balloons(session) && markup.comments &&
           markup.commentDisplay == engine::CommentDisplay::Selected && !session.document.comments->empty();
}

}

using namespace balloons_detail;

MarkupDocFacts markup_doc_facts(const doc::Document& document)
{
    MarkupDocFacts facts;
    facts.comments = !document.comments->empty();
    facts.formatting_changes = engine::body_has_format_changes(document);
    tracked_text_changes(document, facts);
    return facts;
}

float markup_margin_width(const engine::Session& session, const MarkupDocFacts& facts)
{
    if (!markup_view_shows_balloons(session))
        return 0;
    const engine::MarkupOptions& markup = session.options.markup;
    const bool comments = markup.comments && facts.comments && markup.commentDisplay == engine::CommentDisplay::Margin;
    const bool formatting = markup.formatting && facts.formatting_changes;
    const bool changes = markup.insertionsDeletions && facts.insertions_deletions;
    const bool deletions =
        markup.insertionsDeletions && markup.balloons == engine::BalloonMode::Revisions && facts.deletions;
    // The margin is all or nothing: one reason is enough for the full width, and further reasons
    // do not widen it.
    return comments || formatting || changes || deletions ? kMarkupMarginWidth : 0;
}

float markup_margin_width(const engine::Session& session)
{
    return markup_margin_width(session, markup_doc_facts(session.document));
}

bool markup_balloons_float(const engine::Session& session)
{
    // Balloons float only if no margin is reserved, for instance when comments show on selection
    // and no tracked change asks for room.
    return selected_comment_shows(session) && markup_margin_width(session) <= 0;
}

std::vector<ChangeNote> change_notes(const engine::Session& session)
{
    const doc::Document& document = session.document;
    std::vector<ChangeNote> notes;
    // Each note's range, and per kind the last note made: the runs of one change, split by their
    // formatting or by a paragraph mark, make one balloon even with a formatting change between.
    std::vector<std::pair<doc::Pos, doc::Pos>> ranges;
    // One slot for each of the four kinds, indexed by the enum's value. The slots hold indices,
    // not pointers, because notes may move in memory as the vector grows.
    std::array<std::optional<std::size_t>, 4> last{};
    std::size_t formatted = 0, moves = 0;
    for (const engine::RevisionItem& item : engine::revision_items(session)) {
        const std::optional<ChangeNoteKind> kind = note_kind(item.kind);
        if (!kind)
            continue;
        std::optional<std::size_t>& open = last[static_cast<std::size_t>(*kind)];
        // A piece joins the last note of its kind if the revision is the same and it starts where
        // that note ends: deletions at 3 to 5 and 5 to 9 become one from 3 to 9. Formatting items
        // stay separate, as each carries its own properties.
        if (*kind != ChangeNoteKind::Formatted && open && notes[*open].revision == item.revision &&
            ranges[*open].second == item.start) {
            ranges[*open].second = item.end;
            continue;
        }
        if (*kind != ChangeNoteKind::Deleted) {
            // Both directions of a move share one counter, while formatting has its own. Deletions
            // are not counted and so have no limit here.
            std::size_t& counted = *kind == ChangeNoteKind::Formatted ? formatted : moves;
            if (counted >= kMaxChangeBalloons)
                continue;
            ++counted;
        }
        ChangeNote note;
        note.kind = *kind;
        note.pos = item.start;
        note.revision = item.revision;
        // A missing revision or an index past the table leaves the author at its default instead
        // of reading out of bounds.
        if (item.revision && *item.revision < document.revisions->size())
            note.author = (*document.revisions)[*item.revision].author;
        for (const json::Value& entry : item.props)
            note.properties.push_back(engine::describe_prop_change(entry));
        // Taken before the push, the size is the new note's index. notes and ranges must grow
        // together, since one index serves both.
        open = notes.size();
        notes.push_back(std::move(note));
        ranges.emplace_back(item.start, item.end);
    }
    // Deleted text is copied after the loop because a range may still grow while items are being
    // joined.
    for (std::size_t i = 0; i < notes.size(); ++i) {
        if (notes[i].kind == ChangeNoteKind::Deleted)
            notes[i].deleted = deleted_text_for_balloon(
                doc::fragment_plain_text(doc::copy_range(document, ranges[i].first, ranges[i].second).blocks));
    }
    return notes;
}

bool change_note_shown(const engine::MarkupOptions& markup, ChangeNoteKind kind)
{
    switch (kind) {
    case ChangeNoteKind::Formatted:
        return markup.formatting;
    case ChangeNoteKind::MovedFrom:
    case ChangeNoteKind::MovedTo:
        return markup.insertionsDeletions;
    case ChangeNoteKind::Deleted:
        return markup.insertionsDeletions && markup.balloons == engine::BalloonMode::Revisions;
    }
    return false;
}

std::string change_note_label(const ChangeNote& note)
{
    switch (note.kind) {
    case ChangeNoteKind::Formatted: {
        std::string label(tr("Formatted"));
        // Two properties read as "Formatted: first, second"; with none the label is the bare word.
        for (std::size_t i = 0; i < note.properties.size(); ++i)
            label += (i == 0 ? ": " : ", ") + note.properties[i];
        return label;
    }
    case ChangeNoteKind::MovedFrom:
        return std::string(tr("Moved from"));
    case ChangeNoteKind::MovedTo:
        return std::string(tr("Moved to"));
    case ChangeNoteKind::Deleted:
        return std::string(tr("Deleted")) + ": " + note.deleted;
    }
    return {};
}

std::uint32_t change_note_colour(const ChangeNote& note, std::uint32_t author_colour,
                                 const engine::MarkupOptions& markup)
{
    if (note.kind == ChangeNoteKind::MovedFrom || note.kind == ChangeNoteKind::MovedTo)
        return rgb_value(layout::paint::kMovedTextColour);
    // Without a set deletion colour, a deletion falls through to its author's colour, as
    // formatting does.
    if (note.kind == ChangeNoteKind::Deleted && markup.deleteColor)
        return rgb_value(*markup.deleteColor);
    return author_colour;
}

// Each balloon sits slightly above its anchor unless the one before reaches that far, in which
// case it moves down. With anchors at 100 and 110 and a first height of 40, the second starts
// below the first plus the gap. Anchors should come in order from the top, since the next free
// position never moves back up. The shorter span ends the list.
std::vector<float> stack_balloon_tops(std::span<const float> anchor_y, std::span<const float> heights, float page_top)
{
    std::vector<float> tops;
    float next_top = page_top;
    for (std::size_t i = 0; i < anchor_y.size() && i < heights.size(); ++i) {
        const float top = std::max(anchor_y[i] - kBalloonAboveAnchor, next_top);
        tops.push_back(top);
        next_top = top + heights[i] + kBalloonGap;
    }
    return tops;
}

std::uint32_t balloon_author_colour(std::size_t index)
{
    return rgb_value(layout::paint::author_palette_colour(static_cast<std::uint32_t>(index)));
}

float balloon_font_size(float scale)
{
    const float f = scale * 11 * 3 / 4;
    // A scale of 1 gives 8.25, while 2 gives 16.5 and is held at 16. The finite test is needed
    // because clamping does not remove a NaN.
    return std::isfinite(f) ? std::clamp(f, 8.0f, 16.0f) : 11.0f;
}

}
