#pragma once

// The desktop's colour-scheme preference, watched on the thread "scribova-desktop-theme" and sent
// to the interface on start and on every change.

#include "base/chan.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace calvera::ui {

// In the order of the interface theme setting: light, dark, follow the system.
enum class ColourScheme : std::uint8_t { Light = 0, Dark = 1, NoPreference = 2 };

// "prefer-light", "prefer-dark"; anything else is no preference.
[[nodiscard]] ColourScheme colour_scheme_from_name(std::string_view name);
// The desktop portal's number: 1 prefers dark, 2 prefers light, anything else no preference.
[[nodiscard]] ColourScheme colour_scheme_from_portal(std::uint32_t value);

// The watcher's session-bus connection, kept across queries and opened again only after a query in
// which the bus answered nothing at all.
class DesktopBusSlot {
public:
    DesktopBusSlot();
    ~DesktopBusSlot();
    DesktopBusSlot(const DesktopBusSlot&) = delete;
    DesktopBusSlot& operator=(const DesktopBusSlot&) = delete;
    [[nodiscard]] bool connected() const;

    struct Connection;
    std::unique_ptr<Connection> connection;
};

// Asks the desktop portal's settings over the session bus: GNOME's "color-scheme" text, then the
// freedesktop interface namespace's, then the portal's own appearance number. Every failure (no
// bus, no portal, unknown setting, a value of another type) is no preference.
[[nodiscard]] ColourScheme desktop_color_scheme(DesktopBusSlot& slot);
// One query on a connection of its own.
[[nodiscard]] ColourScheme read_desktop_colour_scheme();

// The watcher's body: sends the first reading, then every change, reading again after each
// pause; ends when a send fails.
void desktop_theme_loop(const base::chan::Sender<ColourScheme>& sender, const std::function<void()>& repaint,
                        const std::function<ColourScheme()>& read, const std::function<void()>& pause);

// Starts the watcher (4 seconds between readings); none when the thread cannot be started.
[[nodiscard]] std::optional<base::chan::Receiver<ColourScheme>> spawn_desktop_theme_watcher(
    std::function<void()> repaint);

// The last value waiting in the channel, without waiting; none when it held none.
[[nodiscard]] std::optional<ColourScheme> desktop_scheme_latest(base::chan::Receiver<ColourScheme>& receiver);

}
