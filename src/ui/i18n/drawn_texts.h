#pragma once

// The interface texts one frame drew, in drawing order, so that the control channel can say what
// the window shows. Drawing code notes each text it draws; the frame host starts each frame.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {

// A frame keeps at most this many texts, each cut to at most kMaxDrawnTextBytes bytes (on a
// character boundary): the list is for inspection, and a huge document name must not grow it.
inline constexpr std::size_t kMaxDrawnTexts = 2048;
inline constexpr std::size_t kMaxDrawnTextBytes = 512;

// The texts noted since the last call become the finished frame's list.
void begin_drawn_texts();
void note_drawn_text(std::string_view text);
// The list of the last finished frame.
[[nodiscard]] std::vector<std::string> last_drawn_texts();

}
