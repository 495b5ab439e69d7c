#pragma once

// What a display server's clipboard worker shares with the threads that copy: the flavours handed
// over, how far the worker has dealt with them, and what it holds now. The X11 and the Wayland
// worker each keep one of these, and copy through the same handshake.

#include "ui/system/x11_clipboard.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace calvera::ui {

struct ClipboardOwnerState {
    std::mutex mutex;
    std::condition_variable changed;
    std::string display_name;  // the display (or runtime folder and socket) it connected to
    bool reported = false;     // the worker said whether it reached the display server
    bool alive = false;        // the connection is open and the worker serves it
    bool stop = false;         // asked to end (a newer worker took over)
    int wake = -1;             // an eventfd the worker polls beside the connection
    std::uint64_t offers = 0;  // offers handed over
    std::uint64_t answered = 0;  // offers the worker has dealt with
    bool last_taken = false;     // whether the last offer took the clipboard
    std::vector<ClipboardFlavour> pending;
    std::vector<ClipboardFlavour> owned;
    bool owns = false;

    ClipboardOwnerState() = default;
    ClipboardOwnerState(const ClipboardOwnerState&) = delete;
    ClipboardOwnerState& operator=(const ClipboardOwnerState&) = delete;
    ~ClipboardOwnerState();
};

// Hands the flavours to the worker, wakes it, and waits up to `wait` for its answer: true when it
// took the clipboard with them.
[[nodiscard]] bool offer_to_clipboard_owner(ClipboardOwnerState& state, std::vector<ClipboardFlavour> flavours,
                                            std::chrono::milliseconds wait);

// What the worker holds, while it holds the clipboard and serves it.
[[nodiscard]] std::optional<std::vector<ClipboardFlavour>> clipboard_owner_flavours(
    const std::shared_ptr<ClipboardOwnerState>& state);

}
