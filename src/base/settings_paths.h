#pragma once

// Where the per-user files live: "ui.json", "logs", "fonts", "recovery" and the control key file.
// Nothing here creates a file or a folder; callers do.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace calvera::base {

// XDG_CONFIG_HOME/calvera when that is set and not empty, else HOME/.config/calvera, else none.
// Values are taken as they are (HOME="" gives the relative ".config/calvera").
[[nodiscard]] std::optional<std::string> settings_dir();

// The sandbox instance id from the "instance-id=" line of the sandbox file: trimmed, non-empty,
// ASCII letters, digits, "-" and "_" only; otherwise none.
[[nodiscard]] std::optional<std::string> flatpak_instance_id(std::string_view info_path = "/.flatpak-info");
[[nodiscard]] std::optional<std::string> instance_id_from_text(std::string_view text);

// "control-key.{instance}" inside a sandbox, else "control-key.local-{port}", in the settings folder.
[[nodiscard]] std::string control_key_path(std::string_view settings_folder, std::uint16_t port,
                                           const std::optional<std::string>& instance_id);
[[nodiscard]] std::string control_key_path(std::string_view settings_folder, std::uint16_t port);

[[nodiscard]] std::string join_path(std::string_view folder, std::string_view name);

}
