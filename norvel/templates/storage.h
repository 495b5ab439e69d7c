#pragma once

// Every file the catalogue reads or writes outside the document goes through these routines:
// reads bounded by a cap, no symbolic link followed where a path is resolved, asset paths kept to
// a portable relative form, writes through a flushed temporary file that takes the name last.

#include "base/sha256.h"
#include "templates/manifest.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::templates {

inline constexpr std::uint64_t kPreferencesCapBytes = 1u << 20;
inline constexpr std::uint64_t kSidecarCapBytes = 1u << 20;
inline constexpr std::uint64_t kManifestCapBytes = 16u << 20;
inline constexpr std::uint64_t kPreferencesJsonCapBytes = 16u << 20;
inline constexpr std::uint64_t kTemplateFileCapBytes = 64u << 20;

enum class Replace : std::uint8_t { No, Yes };

// The whole regular file at `path` when it holds at most `cap` bytes; a link is refused.
[[nodiscard]] Result<std::vector<std::uint8_t>> read_capped(const std::string& path, std::uint64_t cap);
// Replace::No never overwrites, not even a file that appears meanwhile; Replace::Yes replaces only
// a regular file. A failure leaves the old destination (or none) and no temporary file.
[[nodiscard]] Result<void> write_file_atomic(const std::string& destination, std::span<const std::uint8_t> bytes,
                                             Replace replace);
// Every existing element of the path, from itself up to the root, is a real folder.
[[nodiscard]] Result<void> check_path_ancestors(const std::string& path);
// The canonical path of an existing regular file inside `root`, reached without a link.
[[nodiscard]] Result<std::string> resolve_asset(const std::string& root, std::string_view relative);
[[nodiscard]] bool is_template_file_name(std::string_view path);
using base::sha256_hex;
// Read, parsed and validated.
[[nodiscard]] Result<Manifest> load_template_manifest(const std::string& path);
enum class Which : std::uint8_t { Document, Example };
// The variant's document (or example) bytes, checked against the size and digest it records.
[[nodiscard]] Result<std::vector<std::uint8_t>> load_template_file(const std::string& root, const Variant& variant,
                                                                   Which which);

}
