#pragma once

// The file and agent commands: new, open, save, rename, password, print and export requests,
// properties and author, privacy settings, and the read-only questions of the "document." area.

#include "doc/document.h"
#include "engine/command_error.h"
#include "engine/command_spec.h"
#include "engine/io/format_dispatch.h"
#include "json/value.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::engine {

struct Session;

inline constexpr std::size_t kMaxPasswordChars = 255;
inline constexpr std::size_t kMaxDocumentNameChars = 200;

// The blank document of empty files opened.
[[nodiscard]] doc::Document blank_session_document(const Session& session);
// The blank document of file.new and of the desktop's start: as above, with the session's author as
// its creator and last editor.
[[nodiscard]] doc::Document new_blank_document(const Session& session);
// The output options a save or export command asks for, with the session's Print Markup setting
// and markup view as defaults.
[[nodiscard]] SaveOptions markup_param(const Session& session, const json::Value& params);
// The last path component's text after its last "."; none when it has no ".", when its only "."
// is its first character, or when it is "..". Not lower-cased.
[[nodiscard]] std::optional<std::string> file_extension(std::string_view path);
// A name file.rename accepts, already trimmed.
[[nodiscard]] bool is_valid_document_name(std::string_view name);

// The 24 file and agent commands in their fixed order, less those whose machinery is missing.
[[nodiscard]] std::span<const CommandSpec> file_commands();

}
