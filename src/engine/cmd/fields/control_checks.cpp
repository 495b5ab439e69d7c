/*
 * Guards ordinary editing around content controls and keeps their placeholder text in step with
 * those edits. Text entry goes through content_control_edit_check, which may move or widen the
 * session's selection before it answers; the range checks compare a start and an end position with
 * the controls of one story; restore_control_placeholder is meant to run after a deletion. Offsets
 * count bytes in a paragraph, and a control is a start marker, its contents and an end marker, so
 * contents begin three bytes after the control's start. Refusals come back as failed command
 * errors.
 */
#include "engine/cmd/fields/control_checks.h"

#include "doc/control.h"
#include "doc/edit/edit.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/selection.h"
#include "engine/cmd/routines.h"
#include "engine/session.h"

#include <variant>

namespace calvera::engine {

namespace {

// A control marker is one U+FFFC.
constexpr std::uint64_t kMarkerBytes = 3;

constexpr std::string_view kCheckBoxRefusal = "Click the check box (or use Toggle Check Box) to change it.";
constexpr std::string_view kDropDownRefusal = "Choose an entry from the list.";
constexpr std::string_view kPictureRefusal = "This content control holds a picture.";

bool has_delete_lock(doc::ControlLock lock)
{
    return lock == doc::ControlLock::SdtLocked || lock == doc::ControlLock::SdtContentLocked;
}

template <typename Kind>
bool is_kind(const doc::ContentControl& control)
{
    return std::holds_alternative<Kind>(control.kind.value);
}

// Check boxes, drop-down lists and pictures change only through their own commands.
bool takes_no_typing(const doc::ContentControl& control)
{
    // Combo boxes and dates are not in this list, so typing into them passes; their commands are
    // one way to fill them, not the only one.
    return is_kind<doc::ControlKind::CheckBox>(control) || is_kind<doc::ControlKind::DropDown>(control) ||
           is_kind<doc::ControlKind::Picture>(control);
}

doc::Pos content_start(const doc::ControlEntry& entry)
{
    doc::Pos pos = entry.start;
    pos.off += kMarkerBytes;
    return pos;
}

// Built from the strict order: a is at or before b exactly when b does not come before a, so equal
// positions count as true.
bool at_or_before(const doc::Pos& a, const doc::Pos& b) { return !pos_before(b, a); }

CommandError refuse(std::string_view text) { return CommandError::failed(std::string(text)); }

}

// The run properties at the start of the contents (at the start marker of an empty control), or
// the mark's where no run holds that character, without the placeholder's style.
doc::CharProps control_content_props(const Session& session, const doc::ControlEntry& entry)
{
    const auto* paragraph = doc::paragraph_at(session.document, entry.start.story, entry.start.path);
    if (!paragraph)
        return {};
    const bool empty = entry.end.path == entry.start.path && entry.end.off == entry.start.off + kMarkerBytes;
    // With a start marker at 5, contents begin at 8. A filled control looks up byte 8; an empty
    // one has its own end marker there, so the start marker's byte 5 is used instead.
    const std::uint64_t offset = empty ? entry.start.off : entry.start.off + kMarkerBytes;
    doc::CharProps props = paragraph->mark();
    std::uint64_t run_end = 0;
    for (const auto& run : paragraph->runs()) {
        run_end += run.len;
        // run_end is the exclusive end of the run, so the first run to pass the offset holds it:
        // with lengths 5 and 10, offset 8 is not reached at 5 and is passed at 15. An empty run
        // adds nothing and can't be picked.
        if (run_end > offset) {
            props = *run.props;
            break;
        }
    }
    if (props.style && *props.style == "PlaceholderText")
        props.style.reset();
    return props;
}

Result<std::optional<doc::CharProps>> content_control_edit_check(Session& session)
{
    const doc::Document& document = session.document;
    if (session.selection.collapsed()) {
        const doc::Pos moved = doc::caret_inside_block_controls(document, session.selection.focus);
        if (!(moved == session.selection.focus))
            session.selection = selection_caret(moved);
    }
    // A caret at the inner edge of a protected control steps outside it, through nested ones
    // whose edges coincide; the bound keeps a malformed nesting from looping.
    for (int pass = 0; pass < 16 && session.selection.collapsed(); ++pass) {
        const auto entry = doc::content_control_at(document, session.selection.focus);
        if (!entry)
            break;
        if (doc::control_content_editable(entry->control.lock) && !takes_no_typing(entry->control))
            break;
        const doc::Pos& caret = session.selection.focus;
        // The end test comes first, so in an empty protected control, where the contents' start
        // and end coincide, the caret leaves to the right. entry->end is where the end marker
        // begins, hence the three bytes to get past it.
        if (caret == entry->end) {
            doc::Pos after = entry->end;
            after.off += kMarkerBytes;
            session.selection = selection_caret(after);
        } else if (caret == content_start(*entry)) {
            session.selection = selection_caret(entry->start);
        } else {
            // Deeper inside a protected control the caret stays where it is, and the checks below
            // refuse the edit.
            break;
        }
    }

    const auto [start, end] = selection_range(session.selection);
    const auto entry = doc::content_control_at(document, start);
    if (!entry)
        return std::nullopt;
    const doc::ContentControl& control = entry->control;
    // The lock is tested before the kind, so a locked check box reports its lock rather than how
    // to toggle it.
    if (!doc::control_content_editable(control.lock))
        return tl::make_unexpected(refuse(kControlContentsLocked));
    if (is_kind<doc::ControlKind::CheckBox>(control))
        return tl::make_unexpected(refuse(kCheckBoxRefusal));
    if (is_kind<doc::ControlKind::DropDown>(control))
        return tl::make_unexpected(refuse(kDropDownRefusal));
    if (is_kind<doc::ControlKind::Picture>(control))
        return tl::make_unexpected(refuse(kPictureRefusal));

    const doc::Pos contents = content_start(*entry);
    // The start was already found in this control, so testing the end is enough to know that the
    // selection stays between the markers.
    if (control.showingPlaceholder && end.story == entry->start.story && at_or_before(contents, end) &&
        at_or_before(end, entry->end)) {
        doc::CharProps props = control_content_props(session, *entry);
        // Selecting up to the end marker makes the coming insertion replace the whole placeholder,
        // even when the caret stood in the middle of it.
        session.selection = Selection{contents, entry->end};
        // The flag goes before any text arrives, so a caller that gets properties back has to go
        // on and insert; otherwise the placeholder would be left standing as real contents.
        if (doc::ContentControl* record = doc::control_at_mut(session.document, entry->start))
            record->showingPlaceholder = false;
        return std::optional<doc::CharProps>(std::move(props));
    }
    return std::nullopt;
}

bool control_refuses_line_break(const Session& session)
{
    const auto entry = doc::content_control_at(session.document, session.selection.focus);
    if (!entry)
        return false;
    // Kinds that neither this test nor the one below names, such as rich text, combo boxes and
    // dates, accept a break.
    if (const auto* text = std::get_if<doc::ControlKind::Text>(&entry->control.kind.value))
        return !text->multiLine;
    return is_kind<doc::ControlKind::CheckBox>(entry->control) || is_kind<doc::ControlKind::DropDown>(entry->control);
}

Result<void> check_content_control_locks(const Session& session, const doc::Pos& start, const doc::Pos& end)
{
    if (!(start.story == end.story))
        return {};
    for (const doc::ControlEntry& entry : doc::content_controls_in_story(session.document, start.story)) {
        doc::Pos after_end = entry.end;
        after_end.off += kMarkerBytes;
        // A control goes as a whole when the range takes in both markers. With the start marker at
        // 5, contents from 8 to 12 and the end marker at 12, the range must reach from 5 or before
        // to 15 or after. Whole removal asks for the delete lock alone, so a control with only its
        // contents locked can still be removed.
        const bool covers_whole = at_or_before(start, entry.start) && at_or_before(after_end, end);
        if (covers_whole) {
            if (has_delete_lock(entry.control.lock))
                return tl::make_unexpected(refuse(kControlNotDeletable));
            continue;
        }
        // Both comparisons are strict: for contents from 8 to 12, the ranges 3 to 8 and 12 to 20
        // pass, while 3 to 9 counts as touching.
        const bool touches_contents = pos_before(start, entry.end) && pos_before(content_start(entry), end);
        if (touches_contents && !doc::control_content_editable(entry.control.lock))
            return tl::make_unexpected(refuse(kControlContentsLocked));
    }
    return {};
}

std::string_view default_placeholder(const doc::ContentControl& control)
{
    if (is_kind<doc::ControlKind::ComboBox>(control) || is_kind<doc::ControlKind::DropDown>(control))
        return "Pick an option.";
    if (is_kind<doc::ControlKind::Date>(control))
        return "Pick a date.";
    if (is_kind<doc::ControlKind::RichText>(control) || is_kind<doc::ControlKind::Text>(control) ||
        is_kind<doc::ControlKind::Gallery>(control))
        return "Type here.";
    // Check boxes, pictures and repeating sections end up here; the empty answer makes
    // restore_control_placeholder leave such a control empty unless it has a text of its own.
    return {};
}

// The properties in the placeholder's character style, which the sheet gains when it lacks it.
doc::CharProps placeholder_props(Session& session, doc::CharProps props)
{
    const auto& styles = session.document.styles->styles;
    const bool present =
        std::any_of(styles.begin(), styles.end(), [](const doc::Style& style) { return style.id == "PlaceholderText"; });
    // make_mut is reached only when the style is missing, so a sheet that has it is left
    // untouched. Don't read `styles` after that call; it refers to the sheet as it was before.
    if (!present) {
        doc::Style style;
        style.id = "PlaceholderText";
        style.name = "Placeholder Text";
        style.kind = doc::StyleKind::Character;
        style.basedOn = base::OptStr("DefaultParagraphFont");
        style.chr.color = doc::Color::rgb(doc::Rgb{0x66, 0x66, 0x66});
        style.priority = 99;
        style.builtin = true;
        session.document.styles.make_mut().styles.push_back(std::move(style));
    }
    props.style = base::OptStr("PlaceholderText");
    // Without this the placeholder would carry on the link of the run whose properties it started
    // from.
    props.link.reset();
    return props;
}

Result<void> restore_control_placeholder(Session& session)
{
    const auto entry = doc::content_control_at(session.document, session.selection.focus);
    if (!entry)
        return {};
    const bool empty = entry->end.story == entry->start.story && entry->end.path == entry->start.path &&
                       entry->end.off == entry->start.off + kMarkerBytes;
    if (!empty || entry->control.showingPlaceholder)
        return {};
    std::string text = entry->control.placeholderText;
    if (text.empty())
        text = std::string(default_placeholder(entry->control));
    if (text.empty())
        return {};
    const doc::CharProps props = placeholder_props(session, control_content_props(session, *entry));
    const doc::Pos contents = content_start(*entry);
    auto inserted = doc::insert_text_at(session.document, contents, text, props);
    if (!inserted)
        return tl::make_unexpected(command_error_from_doc(inserted.error()));
    // The flag is set only once the text is in. entry->start still finds the record, because the
    // insertion happened behind it.
    if (doc::ContentControl* record = doc::control_at_mut(session.document, entry->start))
        record->showingPlaceholder = true;
    session.selection = selection_caret(contents);
    return {};
}

Result<void> check_control_contents_locked(const Session& session, const doc::Pos& start, const doc::Pos& end)
{
    if (!(start.story == end.story))
        return {};
    for (const doc::ControlEntry& entry : doc::content_controls_in_story(session.document, start.story)) {
        if (doc::control_content_editable(entry.control.lock))
            continue;
        // There is no exemption here for a range that covers the control whole, unlike in
        // check_content_control_locks: a rewrite that takes in both markers of a locked control is
        // refused too.
        if (pos_before(start, entry.end) && pos_before(content_start(entry), end))
            return tl::make_unexpected(refuse(kControlContentsLocked));
    }
    return {};
}

}
