#pragma once

// Running LibreOffice over a folder of files, once, and reading the plain text it wrote for each.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace calvera::docx::corpus {

[[nodiscard]] bool have_soffice();

// Converts every file of `dir` matching `pattern` (a shell glob such as "*.docx") to text in
// `dir`/txt with one LibreOffice process; a file it cannot open gives no text.
[[nodiscard]] bool convert_folder_to_text(const std::filesystem::path& dir, const std::filesystem::path& profile,
                                          std::string_view pattern);

// Converts every file of `dir` matching `pattern` to ODT in `dir`/odt with one LibreOffice process.
[[nodiscard]] bool convert_folder_to_odt(const std::filesystem::path& dir, const std::filesystem::path& profile,
                                         std::string_view pattern);
// The content part of the ODT LibreOffice wrote for a file; none when it wrote none.
[[nodiscard]] std::optional<std::string> converted_odt_content(const std::filesystem::path& dir, const std::string& file);

// The text LibreOffice wrote for a file, without its byte-order mark and carriage returns; none when
// it wrote nothing.
[[nodiscard]] std::optional<std::string> converted_text(const std::filesystem::path& dir, const std::string& file);

}
