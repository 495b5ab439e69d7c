#pragma once

// The desktop's choice between animated and still transitions (reduced motion), followed live: a
// watcher thread asks the desktop portal's settings over the session bus, listens for changes,
// and reads the desktop's configuration files when no portal answers. The interface reads one
// shared byte.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace calvera::ui {

enum class Animations : std::uint8_t { On, Off, Unknown };

// 0: no desktop preference known, 1: animations on, 2: off.
using DesktopAnimations = std::shared_ptr<std::atomic<std::uint8_t>>;

// The part of a portal setting's value the watcher uses: a boolean, a number (every D-Bus integer
// type and double), or a text.
using PortalValue = std::variant<bool, double, std::string>;

// "1" and "true" are on, "0" and "false" off (trimmed, ASCII case ignored); else unknown.
[[nodiscard]] Animations parse_setting_bool(std::string_view text);
// The value of `key` in `section` of an INI text; the last occurrence wins.
[[nodiscard]] std::optional<std::string> ini_value(std::string_view text, std::string_view section,
                                                   std::string_view key);
// The answer of each watched setting from its value.
[[nodiscard]] Animations reduced_motion_answer(const std::optional<PortalValue>& value);
[[nodiscard]] Animations gnome_animations_answer(const std::optional<PortalValue>& value);
[[nodiscard]] Animations kde_factor_answer(const std::optional<PortalValue>& value);
// The first off wins; else on when any is on; else unknown.
[[nodiscard]] Animations combine_answers(std::initializer_list<Animations> answers);
// From "kdeglobals", "gtk-4.0/settings.ini" and "gtk-3.0/settings.ini" of the configuration folder.
[[nodiscard]] Animations read_desktop_animation_files();

// Runs the portal watch on the calling thread, reporting the first answer and one per change of
// a watched setting; false when the portal cannot be reached, true when its signal stream ended.
bool watch_portal_animations(const std::function<void(Animations)>& report);

// Stores the answer; true (and the repaint asked for) only when the byte changed.
bool store_animation_setting(std::atomic<std::uint8_t>& value, Animations answer, const std::function<void()>& repaint);

// Starts the "animation-setting" watcher; the shared value is 0 until it knows.
[[nodiscard]] DesktopAnimations spawn_animation_watcher(std::function<void()> repaint);
// On, off, or none for no desktop preference.
[[nodiscard]] std::optional<bool> desktop_animations_enabled(const DesktopAnimations& value);

}
