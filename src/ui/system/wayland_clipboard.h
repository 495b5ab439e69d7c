#pragma once

// The Wayland clipboard held by a worker of our own. The window system's toolkit puts only plain
// text on a Wayland clipboard, and the desktop's clipboard program offers one type per process, so
// a copy's HTML, RTF, picture and our own form would never stand beside its text. The worker has
// a connection of its own to the compositor and sets the selection through the compositor's
// data-control interface (which needs no window and no input serial), then answers every other
// program's request for one of the types while it owns the selection.

#include "ui/system/x11_clipboard.h"

#include <optional>
#include <vector>

namespace calvera::ui {

// Takes the clipboard with these flavours, in order of preference, and waits (at most a second)
// until the worker holds it. False without a Wayland session, when the compositor offers no
// data-control interface or no seat, when the worker cannot start or the selection was refused.
[[nodiscard]] bool wayland_offer_clipboard(std::vector<ClipboardFlavour> flavours);

// What the selection offers while the worker owns it; none once another program took it (or it
// never held it).
[[nodiscard]] std::optional<std::vector<ClipboardFlavour>> wayland_owned_clipboard();

}
