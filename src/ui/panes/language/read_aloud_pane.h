#pragma once

// The Read Aloud pane: while the session's reader is open it shows what to read, the transport
// buttons, where the reading is, the speed, the two reading options and a voice and speed for
// every language of the document. Everything it changes goes through the reader's commands; it
// only reads the reader's shared status. Once a frame it also moves the caret along with the
// spoken sentence and reports a speech error once.

#include "doc/document.h"
#include "engine/cmd/review/read_aloud_reader.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace calvera::ui {

struct AppState;

[[nodiscard]] bool read_aloud_pane_open(const AppState& state);
// The pane's body, drawn by the side-pane host. Records "readAloud:<action>" for its buttons and
// check boxes, "readAloud.speed" for the slider and "readAloud.voice:<tag>" for the voice boxes.
void read_aloud_pane(AppState& state);
// The pane's voices alone, "Refresh voices" and a voice and a speed for every language of the
// document, for the Options; nothing before the reader exists.
void read_aloud_voices_section(AppState& state);

// Once a frame: forgets the followed place when reading is off, reports a new speech error in the
// status line, and with "Follow text" on puts the caret at the start of each new spoken range.
void pump_read_aloud(AppState& state);
// Whether the window should look again soon: speech goes on, or a voice or language listing runs.
[[nodiscard]] bool read_aloud_wants_frame(const AppState& state);
// The range being spoken, both ends within the document, for the canvas to highlight.
[[nodiscard]] std::optional<std::pair<doc::Pos, doc::Pos>> spoken_range_for_canvas(const AppState& state);

// The status line: "Sentence 3 / 12" while speaking, "Finished" or "Stopped" when stopped,
// "Paused" otherwise. Translated.
[[nodiscard]] std::string reading_status_text(engine::ReadingStatus status, std::size_t count, std::size_t index);
// "No Arabic voice is installed. …", the language named in the interface's language.
[[nodiscard]] std::string missing_voice_text(std::string_view tag);

// The speed slider's memory: the value being dragged, kept apart from the reader's rate so that a
// drag sends one command when it ends. Committed values come back from `slider_commit`.
struct RateDrag {
    std::optional<float> dragging;
};
// One frame of the slider's logic: `shown` is what the slider shows before the user acts; after
// the toolkit's slider ran, `value` is its value, `active` whether it is held, `released` whether
// the hold ended this frame and `edited` whether the value changed this frame. The value to send,
// when there is one.
[[nodiscard]] std::optional<float> slider_commit(RateDrag& drag, float value, bool active, bool released, bool edited);

}
