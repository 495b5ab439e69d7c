#pragma once

// Documents named on the command line that could not be opened: each failure becomes the status
// line's message and waits in a queue, shown one at a time in a small window once the first
// frames are drawn, so a start with several bad files tells about every one of them.

#include <string>

namespace calvera::ui {

struct AppState;

// The status notice, and the message at the back of the queue as it was given.
void post_status_message(AppState& state, std::string message);

// The front message in the window "Open" (480 wide); closing or confirming it shows the next.
// True when the window needs another frame to settle at its new message's size.
[[nodiscard]] bool draw_startup_open_errors(AppState& state);

}
