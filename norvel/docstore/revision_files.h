#pragma once

// Plain copies of stored revisions for the version history: the newest revision of each listed
// document gets a file of its own under the store's "files" folder (root/files/fileId/000007.rev),
// a byte-for-byte copy of its stored object, so that the history can hand it out without the store.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace calvera::docstore {

inline constexpr std::string_view kRevisionFilesFolder = "files";

// root/files/fileId/NNNNNN.rev, the number padded to at least six digits.
[[nodiscard]] std::string revision_file_path(std::string_view root, std::string_view file_id, std::uint64_t sequence);
// The digest the first manifest of the document's folder (in the folder's own order) that lists
// the revision gives it; none when no readable manifest does.
[[nodiscard]] std::optional<std::string> find_revision_digest(std::string_view root, std::string_view file_id,
                                                              std::uint64_t sequence);
// Makes the revision file unless something already stands at its path. Every failure is silent:
// the next scan of the history tries again.
void ensure_revision_file(std::string_view root, std::string_view file_id, std::uint64_t sequence);

}
