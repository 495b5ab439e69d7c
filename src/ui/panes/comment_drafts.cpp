/*
 * Keeps the text a user is typing into a comment or a reply apart from the document until the
 * field loses the keyboard. The editor looks up a stored draft or makes one from the comment,
 * shows it as plain shaped text or as an input field, and stores it again when it changes. When
 * editing ends, the draft leaves the store and becomes a review command if it still matches the
 * document. Drafts and editing states live in the pane memory; drafts are keyed by interface
 * context, document revision, comment and mode, so a new revision leaves the old ones unreachable.
 */
#include "ui/panes/comment_drafts.h"

#include "base/utf8.h"
#include "doc/story.h"
#include "ui/chrome/chrome_text.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/panes/navigation_outline.h"
#include "ui/panes/pane_drawing.h"
#include "ui/panes/pane_memory.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/appearance.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <string>

namespace calvera::ui {
namespace {

const doc::Comment* find_comment(const doc::Document& document, std::uint32_t id) { return document.comments->get(id); }

// Null when the document has no part for the comment; making a draft and validating one both treat
// that as failure.
const doc::BlockList* comment_story(const doc::Document& document, const doc::Comment& comment)
{
    const doc::Part* part = document.parts->get(comment.part);
    return part ? &part->blocks : nullptr;
}

ImVec2 im_point(Point2 p) { return ImVec2(p.x, p.y); }

// Pairs the blocks by position and asks whether they are shared, without comparing contents
// itself. Equal text in a replaced block therefore need not pass.
bool same_handles(const doc::BlockList& a, const doc::BlockList& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!a[i].shares_with(b[i]))
            return false;
    }
    return true;
}

// The text without the white space at its end; what stands before the first word is kept.
std::string_view without_trailing_space(std::string_view text)
{
    // Marks the byte after the last character that is not white space. "  a b " gives 5 and so "
    // a b"; text of white space alone leaves 0 and gives an empty view.
    std::size_t end = 0;
    for (std::size_t at = 0; at < text.size();) {
        const base::utf8::Decoded decoded = base::utf8::decode(text, at);
        at += decoded.length;
        if (!base::is_unicode_whitespace(decoded.scalar))
            end = at;
    }
    return text.substr(0, end);
}

std::string plain_text(const doc::Document& document, const doc::Comment& comment)
{
    return doc::story_plain_text(document, doc::StoryRef::part(comment.part), doc::PlainTextMode::Visible);
}

}

// The pointer serves purely as an identity that ties drafts to the ImGui context they were typed
// in; it is compared and not followed.
const void* interface_context() { return ImGui::GetCurrentContext(); }

// One stamp per paragraph, in the order the paths come. Comparing two such lists shows a changed
// stamp as well as a paragraph added, removed or moved.
std::vector<std::uint64_t> story_change_stamps(const doc::Document& document, std::uint32_t story)
{
    std::vector<std::uint64_t> out;
    const doc::StoryRef ref = doc::StoryRef::part(story);
    for (const doc::BlockPath& path : doc::story_paragraph_paths(document, ref)) {
        if (const doc::Paragraph* paragraph = doc::paragraph_at(document, ref, path))
            out.push_back(paragraph->stamp());
    }
    return out;
}

CommentDraftKey comment_draft_key(const AppState& state, std::uint32_t id, DraftMode mode)
{
    return CommentDraftKey{interface_context(), state.session.revision, id, mode};
}

std::optional<CommentDraft> make_comment_draft(const AppState& state, std::uint32_t id, DraftMode mode)
{
    const doc::Document& document = state.session.document;
    const doc::Comment* comment = find_comment(document, id);
    if (!comment)
        return std::nullopt;
    const doc::BlockList* story = comment_story(document, *comment);
    if (!story)
        return std::nullopt;
    CommentDraft draft;
    draft.stamps = story_change_stamps(document, comment->part);
    draft.blocks = *story;
    draft.comment = *comment;
    draft.base_text = plain_text(document, *comment);
    // A reply starts empty but still carries the comment's text in base_text, because the validity
    // check compares that text in both modes.
    if (mode == DraftMode::Comment)
        draft.text = draft.base_text;
    draft.context = interface_context();
    draft.revision = state.session.revision;
    return draft;
}

// Every check must hold for the draft to be used. The context and revision comparisons come first
// since they need no lookup; the stamps, block handles and visible text follow, so a story altered
// in one of those ways is refused even when the revision number is the same.
bool comment_draft_valid(const CommentDraft& draft, const AppState& state, std::uint32_t id)
{
    if (draft.context != interface_context() || draft.revision != state.session.revision)
        return false;
    const doc::Document& document = state.session.document;
    const doc::Comment* comment = find_comment(document, id);
    // Field by field, the record's own equality: done flag, story, texts, parent, identities.
    if (!comment || !(*comment == draft.comment))
        return false;
    if (story_change_stamps(document, comment->part) != draft.stamps)
        return false;
    const doc::BlockList* story = comment_story(document, *comment);
    return story && same_handles(*story, draft.blocks) && plain_text(document, *comment) == draft.base_text;
}

void commit_comment_draft(AppState& state, CommentDraftStore& drafts, std::uint32_t id, DraftMode mode)
{
    const auto found = drafts.find(comment_draft_key(state, id, mode));
    if (found == drafts.end())
        return;
    // Moved out and erased before anything is checked or sent, so the draft is gone whatever the
    // outcome, and the command below runs on a local copy that no change to the store can touch.
    const CommentDraft draft = std::move(found->second);
    drafts.erase(found);
    if (!comment_draft_valid(draft, state, id))
        return;
    // A reply loses its trailing white space, and one with nothing left sends no command. An
    // edited comment is sent as typed, so clearing "Hi" sends an empty text, while restoring "Hi"
    // sends nothing.
    if (mode == DraftMode::Reply) {
        const std::string_view text = without_trailing_space(draft.text);
        if (text.empty())
            return;
        // A reply to a reply joins the thread of the comment that opened it, while that one exists.
        std::uint32_t parent = id;
        if (draft.comment.parent && find_comment(state.session.document, *draft.comment.parent))
            parent = *draft.comment.parent;
        (void)dispatch_command(state, "review.reply",
                               json::Value::object({{"id", static_cast<std::uint64_t>(parent)}, {"text", std::string(text)}}));
        return;
    }
    if (draft.text == draft.base_text)
        return;
    (void)dispatch_command(state, "review.editComment",
                           json::Value::object({{"id", static_cast<std::uint64_t>(id)}, {"text", draft.text}}));
}

// Drops drafts of another revision or context without committing them. The editing states in the
// pane memory are left alone.
void forget_stale_drafts(const AppState& state, CommentDraftStore& drafts)
{
    std::erase_if(drafts, [&](const auto& entry) {
        return entry.first.revision != state.session.revision || entry.first.context != interface_context();
    });
}

bool comment_draft_editor(AppState& state, std::uint32_t id, float width, bool focus_request, DraftMode mode)
{
    PaneMemory& memory = pane_memory(state);
    const CommentDraftKey key = comment_draft_key(state, id, mode);
    std::optional<CommentDraft> draft;
    if (const auto stored = memory.drafts.find(key); stored != memory.drafts.end()) {
        if (comment_draft_valid(stored->second, state, id))
            draft = stored->second;
        else
            memory.drafts.erase(stored);
    }
    // Made afresh in each frame until the first change puts it in the store. A field that was
    // opened but not altered thus has no stored draft, and the commit at the end finds nothing to
    // send.
    if (!draft)
        draft = make_comment_draft(state, id, mode);
    if (!draft)
        return false;

    // A new widget, with fresh cursor state, whenever the comment's story changes.
    std::size_t stamps_hash = draft->stamps.size();
    // The multiplication binds before the exclusive or, so the order of the stamps counts. A
    // single stamp of 5 starts from 1 and gives 1000003 ^ 5 = 1000006; overflow simply wraps, as
    // the type is unsigned.
    for (const std::uint64_t stamp : draft->stamps)
        stamps_hash = stamps_hash * 1000003u ^ static_cast<std::size_t>(stamp);
    const std::string field_id = "##comment_field:" + std::to_string(draft->revision) + ":" + std::to_string(id) + ":" +
                                 std::to_string(draft->comment.part) + ":" + std::to_string(stamps_hash) +
                                 (mode == DraftMode::Reply ? ":reply" : ":comment");
    // The recorded name leaves out revision and stamps, so it stays the same while the ImGui id
    // above changes with the story.
    const std::string widget_id =
        (mode == DraftMode::Reply ? "comments.replyField:" : "comments.field:") + std::to_string(id);
    // Must come before the lookup below, so that a requested field is already in editing form in
    // this frame.
    if (focus_request)
        memory.editing.insert_or_assign(field_id, FieldEditing{});
    const auto editing = memory.editing.find(field_id);
    if (editing != memory.editing.end())
        editing->second.seen = true;

    const ThemePalette palette = current_palette(state);
    const bool mirrored = panes_detail::panes_mirrored(state);
    width = std::max(width, 40.0f);
    const float font_size = ImGui::GetFontSize();
    const ImVec2 padding = ImGui::GetStyle().FramePadding;
    const float line_height = ImGui::GetTextLineHeight();
    const ImVec2 at = ImGui::GetCursorScreenPos();

    if (editing == memory.editing.end()) {
        // Not being edited, the field shows its text wrapped and shaped by the text layer, which
        // the toolkit's own field cannot do for Arabic; a click starts editing in the next frame.
        const std::vector<std::string> lines =
            draft->text.empty() ? std::vector<std::string>{}
                                : panes_detail::wrap_lines(draft->text, font_size, width - 2 * padding.x,
                                                           heading_is_rtl(draft->text));
        // At least one line high, so an empty field still has room for its hint and can be
        // clicked.
        const float height = static_cast<float>(std::max<std::size_t>(1, lines.size())) * line_height + 2 * padding.y;
        const Rect rect{{at.x, at.y}, {at.x + width, at.y + height}};
        if (ImGui::InvisibleButton(field_id.c_str(), ImVec2(width, height)))
            memory.editing.insert_or_assign(field_id, FieldEditing{});
        if (ImGui::IsItemHovered())
            ImGui::SetMouseCursor(ImGuiMouseCursor_TextInput);
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const float rounding = ImGui::GetStyle().FrameRounding;
        dl->AddRectFilled(im_point(rect.min), im_point(rect.max), palette.input_fill, rounding);
        dl->AddRect(im_point(rect.min), im_point(rect.max), palette.input_border, rounding);
        if (draft->text.empty()) {
            const std::string_view hint = tr(mode == DraftMode::Reply ? "Write a reply" : "Add a comment");
            note_drawn_text(hint);
            const ChromeTextSize extent = chrome_text_size(font_size, hint, mirrored);
            const float x = mirrored ? rect.max.x - padding.x - extent.width : rect.min.x + padding.x;
            chrome_text(dl, font_size, ImVec2(x, rect.min.y + padding.y), palette.text_faint, hint, mirrored);
        }
        float y = rect.min.y + padding.y;
        for (const std::string& line : lines) {
            // Each line from the edge its own script reads from, whatever the interface.
            const bool rtl = heading_is_rtl(line);
            const ChromeTextSize extent = chrome_text_size(font_size, line, rtl);
            const float x = rtl ? rect.max.x - padding.x - extent.width : rect.min.x + padding.x;
            if (!line.empty())
                chrome_text(dl, font_size, ImVec2(x, y), palette.text, line, rtl);
            y += line_height;
        }
        if (!draft->text.empty())
            note_drawn_text(draft->text);
        state.widgets.push_back({widget_id, rect, true, false});
        return false;
    }

    // Counts line feeds, not wrapped lines: "a\nb" gives 2 rows, and a long line without a line
    // feed gives 1.
    const std::size_t rows = static_cast<std::size_t>(std::count(draft->text.begin(), draft->text.end(), '\n')) + 1;
    const float height = static_cast<float>(rows) * line_height + 2 * padding.y;
    const bool asking = editing->second.focus_frames > 0;
    // Applies to the next item submitted, so it has to stand before the input field.
    if (asking)
        ImGui::SetKeyboardFocusHere();
    // The same frame as when it is not being edited, with the accent's edge while it has the keyboard.
    ImGui::PushStyleColor(ImGuiCol_FrameBg, ImGui::ColorConvertU32ToFloat4(palette.input_fill));
    ImGui::PushStyleColor(ImGuiCol_Border, ImGui::ColorConvertU32ToFloat4(palette.accent));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1);
    const bool changed = ImGui::InputTextMultiline(field_id.c_str(), &draft->text, ImVec2(width, height),
                                                   ImGuiInputTextFlags_NoHorizontalScroll);
    ImGui::PopStyleVar();
    ImGui::PopStyleColor(2);
    const bool active = ImGui::IsItemActive();
    // Without the keyboard, the field stays open while it is still asking for it. With
    // focus_frames at 2 and no answer, two frames count down to 0 and the third ends the editing.
    // Once the keyboard arrives the count is cleared, so losing it ends the editing at once.
    const bool finished = ImGui::IsItemDeactivated() || (!active && !asking);
    if (active)
        editing->second.focus_frames = 0;
    else if (asking)
        --editing->second.focus_frames;
    state.widgets.push_back({widget_id, Rect{{at.x, at.y}, {at.x + width, at.y + height}}, true, true});
    // Stored before the commit below, which reads the draft from the store; in the other order a
    // change made in the closing frame would be lost.
    if (changed)
        memory.drafts.insert_or_assign(key, *draft);
    if (finished) {
        // Invalidates the "editing" iterator, so nothing after this may use it. The next frame
        // shows the field in its shaped form again.
        memory.editing.erase(field_id);
        commit_comment_draft(state, memory.drafts, id, mode);
        return true;
    }
    return false;
}

}
