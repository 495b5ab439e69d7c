#pragma once

// "Load System Installed Fonts…": the font folders are read again on a worker, so that a font file
// put into one after start-up joins the font lists; the status area says it is under way when it
// takes a while, and how many families the lists hold once it is done.

namespace calvera::ui {

struct AppState;

// Takes the session's requests for the reload ("font.loadSystem" asks for it) and starts the
// worker ("font-folder-rescan") unless one runs; requests made meanwhile are served by that one.
void take_font_reload_requests(AppState& state, double now_ms);

// Each frame: once the reload has run longer than a glance, the status area says so (again while
// it goes on, so that the notice does not fade); when it has ended, the status area gives the number
// of font families the lists offer now. Returns whether it still runs.
bool poll_font_reload(AppState& state, double now_ms);

// A reload is under way: the window looks again shortly, since the worker wakes no frame.
[[nodiscard]] bool font_reload_running();

// After this long the status area says the reload is under way; the notice is renewed this often.
inline constexpr double kFontReloadProgressAfterMs = 300;
inline constexpr double kFontReloadProgressRenewMs = 4000;

}
