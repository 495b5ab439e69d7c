// The gestures that open the suggestions of a misspelt word without the secondary button: the word
// selected exactly (a double click or a drag over it), or a click into it and a rest of 0.4 s.
// They read what the canvas made of the pointer in the frame before: its last press, whether a
// drag is under way and the selection.

#include "ui/panes/review_pane.h"

#include "base/utf8.h"
#include "doc/story.h"
#include "engine/cmd/routines.h"
#include "engine/executor.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "ui/canvas/canvas.h"
#include "ui/frame/app_state.h"

#include <imgui.h>

#include <cmath>

namespace calvera::ui {
namespace {

constexpr double kRestSeconds = 0.4;
// Further than this from the press, the release ended a drag rather than a click.
constexpr float kDragDistance = 4;

bool is_space(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool spelling_answer(const json::Value& answer)
{
    const json::Value* kind = answer.get("kind");
    return kind && kind->is_string() && kind->str() == "spelling";
}

bool any_modifier()
{
    const ImGuiIO& io = ImGui::GetIO();
    return io.KeyCtrl || io.KeyShift || io.KeyAlt || io.KeySuper;
}

// The canvas may take a gesture: no equation is edited, the reader view is off, no menu or popup
// is open over the page and no transient panel owns the screen. A press on the page beside a
// report window keeps the window, and a menu opened by that press would be a second panel over
// the page, one that takes the next press meant for the window.
bool gates_hold(const AppState& state)
{
    const engine::Session& session = state.session;
    return !session.view.immersive && !session.equation_edit && !state.canvas->context_menu_anchor &&
           state.popup_surface.owner == PopupOwner::None && !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId);
}

bool moved_from(Point2 at, Point2 from) { return std::hypot(at.x - from.x, at.y - from.y) > kDragDistance; }

// The canvas's context menu, whose proofing section then shows the word's suggestions.
void open_menu(AppState& state, Point2 at) { state.canvas->context_menu_anchor = at; }

}

bool open_flagged_word_menu(AppState& state, bool double_click, Point2 pointer)
{
    engine::Session& session = state.session;
    const auto [start, end] = engine::selection_range(session.selection);
    const doc::Paragraph* paragraph = doc::paragraph_at(session.document, start.story, start.path);
    if (!paragraph)
        return false;
    const std::string& text = paragraph->text();
    if (start.off >= text.size() || !base::utf8::is_char_boundary(text, start.off))
        return false;
    const std::size_t length = base::utf8::decode(text, start.off).length;
    if (!(start.story == end.story) || start.path != end.path || start.off + length > end.off)
        return false;
    // Asked one character into the selection, so that a word ending where the selection starts is
    // not the one found.
    doc::Pos query = start;
    query.off += length;
    const auto answer =
        engine::execute(session, "review.suggestions", json::Value::object({{"pos", engine::pos_value(query)}}));
    if (!answer || !spelling_answer(*answer))
        return false;
    if (const json::Value* from = answer->get("start"); from && !(*from == engine::pos_value(start)))
        return false;
    const json::Value* to = answer->get("end");
    const std::optional<doc::Pos> word_end = to ? engine::pos_from_json(*to) : std::nullopt;
    if (!word_end)
        return false;
    bool fits = *word_end == end;
    // A double click takes the space after the word in as well.
    if (!fits && double_click && word_end->story == end.story && word_end->path == end.path && word_end->off < end.off) {
        fits = true;
        for (std::size_t at = word_end->off; at < end.off && fits;) {
            const auto d = base::utf8::decode(text, at);
            fits = is_space(d.scalar);
            at += d.length;
        }
    }
    if (!fits)
        return false;
    session.selection = engine::Selection{start, *word_end};
    open_menu(state, pointer);
    return true;
}

void flagged_word_gestures(AppState& state, double now_seconds)
{
    ProofingUiState& ui = proofing_ui(state);
    const CanvasState& canvas = *state.canvas;
    const bool was_dragging = std::exchange(ui.canvas_was_dragging, canvas.dragging);
    // Presses of one frame share their time: a press is new when any of its record changed.
    const auto& seen = ui.seen_press;
    const auto& press_now = canvas.last_press;
    const bool new_press = press_now && !(seen && seen->ms == press_now->ms && seen->count == press_now->count &&
                                          seen->pos.x == press_now->pos.x && seen->pos.y == press_now->pos.y);
    if (press_now)
        ui.seen_press = ProofingUiState::SeenPress{press_now->ms, press_now->count, press_now->pos};
    if (!state.session.view.proofing) {
        ui.pending_click.reset();
        return;
    }
    // The menu the canvas opened itself (the secondary button, Shift+F10) wins.
    if (canvas.context_menu_anchor) {
        ui.pending_click.reset();
        return;
    }
    const bool released = !canvas.dragging && (new_press || was_dragging);
    if (canvas.dragging || (new_press && canvas.last_press->count > 1))
        ui.pending_click.reset();
    if (released && canvas.last_press) {
        const PressRecord& press = *canvas.last_press;
        const Point2 at = canvas.pointer.value_or(press.pos);
        const bool moved = moved_from(at, press.pos);
        const bool gestured = !any_modifier() && !state.session.selection.collapsed() && gates_hold(state) &&
                              (press.count == 2 || (moved && press.count == 1));
        if (gestured) {
            if (open_flagged_word_menu(state, press.count == 2, press.count == 2 ? press.pos : at))
                ui.pending_click.reset();
            return;
        }
        if (press.count == 1 && !moved) {
            // The rest starts now: 0.4 s later the word under the caret offers its suggestions.
            if (state.session.selection.collapsed() && gates_hold(state))
                ui.pending_click = PendingClick{state.session.selection.anchor, state.session.generation,
                                                state.session.revision, now_seconds, press.pos};
            else
                ui.pending_click.reset();
            state.canvas->proofing_unsettled = true;
            return;
        }
    }
    if (!ui.pending_click)
        return;
    const PendingClick click = *ui.pending_click;
    if (click.generation != state.session.generation || click.revision != state.session.revision) {
        ui.pending_click.reset();
        return;
    }
    // A rest is the pointer staying where it pressed: once it leaves (for a button of another
    // window, say), the menu would open where nothing asked for it.
    if (canvas.pointer && moved_from(*canvas.pointer, click.pointer)) {
        ui.pending_click.reset();
        return;
    }
    if (now_seconds - click.time < kRestSeconds) {
        // Nothing moves while the pointer rests; the window looks again shortly by itself.
        state.canvas->proofing_unsettled = true;
        return;
    }
    ui.pending_click.reset();
    const engine::Selection& selection = state.session.selection;
    if (!(selection.anchor == click.caret) || !(selection.focus == click.caret) || any_modifier() || !gates_hold(state))
        return;
    const auto answer = engine::execute(state.session, "review.suggestions", json::Value::object());
    if (answer && spelling_answer(*answer))
        open_menu(state, click.pointer);
}

}
