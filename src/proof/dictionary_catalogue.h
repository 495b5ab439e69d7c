#pragma once

// The catalogue of spelling dictionaries that can be fetched on request: every file of every
// language named, sized and digested against one commit of a public dictionary repository, so
// that what lands on the disk is exactly what was pinned. Also the check of an installed language
// folder against its pins, and the outcome codes of dictionary downloads and removals.

#include "json/error.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::proof {

struct FilePin {
    std::string name;
    std::string url;
    std::uint64_t bytes = 0;
    std::string sha256;
    friend bool operator==(const FilePin&, const FilePin&) = default;
};

struct DictionaryEntry {
    std::string code;
    std::string name_en;
    std::string name_ar;
    std::string license;
    std::vector<FilePin> files;
    friend bool operator==(const DictionaryEntry&, const DictionaryEntry&) = default;
};

struct DictionaryCatalog {
    std::string source_commit;
    std::vector<DictionaryEntry> languages;
    friend bool operator==(const DictionaryCatalog&, const DictionaryCatalog&) = default;
};

inline constexpr std::size_t kMaxCatalogLanguages = 64;
inline constexpr std::size_t kMaxCatalogNameBytes = 96;
inline constexpr std::size_t kMinEntryFiles = 3;
inline constexpr std::size_t kMaxEntryFiles = 16;
inline constexpr std::uint64_t kMaxPinnedDictionaryFileBytes = 64u << 20;
// Where every pinned address of the catalogue must point into; the commit follows it.
inline constexpr std::string_view kDictionaryRepositoryRoot = "https://raw.githubusercontent.com/LibreOffice/dictionaries";

// The records as the JSON text holds them: every field required, unknown keys skipped, a key
// given twice refused, a record also accepted as an array of its values in field order. Nothing
// is checked beyond the JSON types.
[[nodiscard]] json::Result<DictionaryCatalog> read_dictionary_catalog(std::string_view text);
// The checks that make a catalogue usable, in their order; one failure condemns it whole. Every
// address must lie under `repository` + "/" + the commit + "/".
[[nodiscard]] bool is_usable_dictionary_catalog(const DictionaryCatalog& catalog,
                                                std::string_view repository = kDictionaryRepositoryRoot);
// Read and checked; none when the text does not read or a check fails.
[[nodiscard]] std::optional<DictionaryCatalog> dictionary_catalog_from_text(
    std::string_view text, std::string_view repository = kDictionaryRepositoryRoot);
// The program's own catalogue; none while it holds no pinned commit.
[[nodiscard]] const std::optional<DictionaryCatalog>& dictionary_catalog();
[[nodiscard]] const DictionaryEntry* find_catalog_entry(const DictionaryCatalog& catalog, std::string_view code);

// 1 to 96 bytes of ASCII letters, digits, '-', '.' and '_', not beginning with '.'.
[[nodiscard]] bool is_catalog_name(std::string_view name);

// Every named file present as a regular file of its pinned size and digest, and no symbolic link
// on the way to the folder. Files the entry does not name are ignored.
[[nodiscard]] bool verify_dictionary_files(const DictionaryEntry& entry, const std::string& folder);

enum class DictionaryInstallState : std::uint8_t { NotInstalled = 0, Installed = 1, Damaged = 2 };
// `dictionaries_folder` as dictionaries_folder() finds it.
[[nodiscard]] DictionaryInstallState dictionary_install_state(const DictionaryEntry& entry,
                                                              const std::optional<std::string>& dictionaries_folder);

enum class DictionaryOutcome : std::uint8_t {
    Cancelled = 0,
    Network = 1,
    Storage = 2,
    Integrity = 3,
    Busy = 4,
    Done = 255,
};
enum class DictionaryOperation : std::uint8_t { Download, Removal };
[[nodiscard]] std::string_view dictionary_outcome_text(DictionaryOutcome outcome, DictionaryOperation operation);

[[nodiscard]] std::string hex_lower(std::span<const std::uint8_t> bytes);

// Between the steps of a download: Cancelled once the flag is set, Network once a minute has passed
// since `started` (a clock reading before it counts as no time), Done to go on.
inline constexpr std::chrono::seconds kDictionaryDownloadLimit{60};
[[nodiscard]] DictionaryOutcome download_check(bool cancelled, std::chrono::steady_clock::time_point started,
                                               std::chrono::steady_clock::time_point now);

// False only for a path that exists and is a symbolic link; one that cannot be examined is no link.
[[nodiscard]] bool is_not_symlink(const std::string& path);
// Whether the folder or any folder above it is a symbolic link (links not followed; a folder that
// cannot be examined counts as none).
[[nodiscard]] bool has_symlink_on_path(const std::string& folder);
// The file is a regular file (not reached through a link) of exactly `size` bytes whose content has
// this lower-case digest; at most size + 1 bytes are read.
[[nodiscard]] bool file_matches_pin(const std::string& path, std::uint64_t size, std::string_view sha256);

}
