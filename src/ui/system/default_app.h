#pragma once

// Making this program the desktop's default application for word-processing documents, through
// the desktop's MIME database ("xdg-mime default"). Refused inside a Flatpak sandbox and when the
// program's desktop entry is not installed.

#include <tl/expected.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {

inline constexpr std::string_view kDesktopEntry = "com.norvel.calvera.desktop";

// Blocks until xdg-mime has finished; the error is a text for the user.
[[nodiscard]] tl::expected<void, std::string> register_default_app();

// The rules, apart from the process: the folders searched for the desktop entry, in order, from
// XDG_DATA_HOME (or HOME), XDG_DATA_DIRS; and the failure text of xdg-mime's exit.
[[nodiscard]] std::vector<std::string> desktop_data_folders(std::optional<std::string> data_home,
                                                            std::optional<std::string> home,
                                                            std::optional<std::string> data_dirs);
[[nodiscard]] std::string xdg_mime_failure(std::string_view standard_error, int exit_code);

}
