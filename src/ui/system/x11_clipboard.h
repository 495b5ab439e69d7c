#pragma once

// The X11 clipboard held by a worker of our own. A program that owns the CLIPBOARD selection must
// answer every other program's request for it; doing that on a thread with its own display
// connection means a copy costs the interface thread only the hand-over, a large paste into
// another program never waits for a frame, and the selection can offer every format of a copy at
// once (the clipboard programs of the desktop offer one type per process).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace calvera::ui {

// One type of the clipboard's content: its MIME type (or X11 target name) and its bytes.
struct ClipboardFlavour {
    std::string type;
    std::shared_ptr<const std::string> bytes;
};

// Takes the CLIPBOARD selection with these flavours, in order of preference, and waits (at most a
// second) until the worker holds it. False when there is no X display, the worker cannot start or
// the display refused the selection.
[[nodiscard]] bool x11_offer_clipboard(std::vector<ClipboardFlavour> flavours);

// What the selection offers while the worker owns it; none once another program took it (or it
// never held it).
[[nodiscard]] std::optional<std::vector<ClipboardFlavour>> x11_owned_clipboard();

// A picture another program offers as an X pixmap (the "PIXMAP" target, which older programs
// offer instead of a picture file): its size and its pixels as 8-bit RGBA, rows top to bottom.
// The pixels are left empty when the pixmap has more than `max_pixels`.
struct X11Pixels {
    std::size_t width = 0;
    std::size_t height = 0;
    std::vector<std::uint8_t> rgba;
};
// Reads it on a display connection of its own, at most three seconds; none when the clipboard's
// owner does not give a pixmap or it cannot be read.
[[nodiscard]] std::optional<X11Pixels> x11_clipboard_pixmap(std::size_t max_pixels);

}
