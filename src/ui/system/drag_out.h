#pragma once

// Dragging documents out of the window into another program: the code that prepared copies of
// them in one folder asks the interface thread, through a queue of one place, to hand them to the
// desktop as a drag of files. The interface thread checks the request against the pointer and the
// file system and answers with a code. The desktop is never given the drag itself: a request that
// passes every check is answered Unavailable, and the interface advises Save As.

#include "base/chan.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace calvera::ui {

inline constexpr std::size_t kMaxDragOutFiles = 64;
inline constexpr std::uint64_t kMaxDragOutBytes = 256ull * 1024 * 1024;

struct DragOutRequest {
    std::string folder;               // the folder that holds the prepared copies
    std::vector<std::string> files;  // the copies' paths
};

// The codes are the answer's byte.
enum class DragOutcome : std::uint8_t {
    Dropped = 0,      // the desktop took the drop
    Cancelled = 1,    // the gesture is over, or the interface is gone
    Unavailable = 2,  // a valid request; dragging out is not available here
    Busy = 3,         // another request still waits
    Failed = 4,       // the request was refused
};

// What the interface says for an answer (English; shown through `tr`).
[[nodiscard]] std::string_view drag_outcome_text(DragOutcome outcome);

struct DragOutWaiting {
    DragOutRequest request;
    base::chan::Sender<DragOutcome> answer;
};

// The requesting side: any thread, never waits.
class DragOutRequester {
public:
    explicit DragOutRequester(base::chan::Sender<DragOutWaiting> queue) : m_queue(std::move(queue)) {}
    // Exactly one answer arrives on the returned channel.
    [[nodiscard]] base::chan::Receiver<DragOutcome> request(DragOutRequest request) const;

private:
    base::chan::Sender<DragOutWaiting> m_queue;
};

struct DragOutBridge {
    DragOutRequester requester;
    base::chan::Receiver<DragOutWaiting> requests;
    std::thread::id owner;  // the thread that made the bridge: the interface thread
};

// Made once, on the interface thread.
[[nodiscard]] DragOutBridge create_drag_out_bridge();

// Interface thread, once a frame: answers at most one waiting request. `button_held`: the pointer's
// primary button is down, so the drag gesture goes on. True when a request passed its checks and
// the window is to repaint.
bool serve_drag_out_requests(DragOutBridge& bridge, bool button_held);

// The file-system checks of a request: Unavailable when it passes them all, else Failed.
[[nodiscard]] DragOutcome check_drag_out_request(const DragOutRequest& request);

}
