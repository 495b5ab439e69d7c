#pragma once

// The frame host: the window, its GL context, the interface toolkit and the frame loop. Events
// from the window system and the control channel's synthetic input go through one list; frames
// are drawn only when something asks (an event, a waker, a deadline).

#include "ui/frame/desktop_app.h"
#include "ui/shell/shell.h"

#include <tl/expected.hpp>

#include <memory>
#include <optional>
#include <string>

namespace calvera::ui {

class FrameHost {
public:
    // Opens the 1440 × 920 window (or the restored size and position) with a GL 3.3 context.
    // Errors are the window system's texts.
    [[nodiscard]] static tl::expected<std::unique_ptr<FrameHost>, std::string> create(
        const std::optional<WindowGeometry>& restored);
    ~FrameHost();
    FrameHost(const FrameHost&) = delete;
    FrameHost& operator=(const FrameHost&) = delete;

    // Wakes the frame loop from any thread; harmless once the host is gone.
    [[nodiscard]] Waker waker() const;

    // The window's X11 handles, for dialogs that should sit on it; none on other window systems.
    [[nodiscard]] std::optional<ParentWindow> parent_window() const;

    // Runs frames until the app or the window system closes the window.
    void run(DesktopApp& app);

    // One frame now, presented as the frame loop would (for the frame benchmarks).
    void run_frame(DesktopApp& app);
    // One frame now, read back before it is presented (for tests and the start-up benchmark).
    [[nodiscard]] CapturedFrame run_frame_and_capture(DesktopApp& app);

private:
    struct Impl;
    explicit FrameHost(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

// The whole desktop run after the command line: window, app, frame loop, shutdown. When it returns,
// the process's background font work has ended.
[[nodiscard]] tl::expected<void, std::string> run_desktop(LaunchOptions options,
                                                          const std::optional<std::string>& settings_folder);

}
