#pragma once

// The folder of the program's own installed data (template packs, dictionaries and proofing data,
// the Arabic lexicon and diacritization model, OCR data): the executable's folder, or, when the
// program is installed as an application bundle (".../Name.app/Contents/MacOS/program"), the
// bundle's "Contents/Resources/clv". Every reader of installed data joins its own relative path
// to it.

#include <optional>
#include <string>
#include <string_view>

namespace calvera::base {

// The resource folder of an executable at `exe`; the empty path for a bare name, the empty path
// or a root. Components are compared exactly: repeated separators, a trailing one and "." steps
// other than a leading one do not count.
[[nodiscard]] std::string resource_dir_for_exe(std::string_view exe);

// The path's last component is a name with a stem and the extension "app".
[[nodiscard]] bool has_app_extension(std::string_view path);

// The running program's own path as the system reports it; none when it cannot.
[[nodiscard]] std::optional<std::string> running_program_path();

// The resource folder of the running program; none when its path cannot be had.
[[nodiscard]] std::optional<std::string> current_resource_dir();

}
