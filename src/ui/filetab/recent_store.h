#pragma once

// What the Recent work list remembers between sessions: the files opened lately with the time of
// their last opening, how the list is shown and sorted, the entries the user removed and the
// removals that can still be taken back. The record lives in the interface settings under
// "nvRecent"; its reader is lenient, so a damaged entry costs at most its damaged members.

#include "json/value.h"

#include <tl/expected.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {

struct UiState;

namespace filetab {

inline constexpr std::size_t kMaxRecentRecords = 256;
inline constexpr std::size_t kRecordElementsRead = 512;
inline constexpr std::size_t kLastGroupElementsRead = 512;
inline constexpr std::size_t kHiddenElementsRead = 1024;
inline constexpr std::size_t kUndoBatchesKept = 32;
inline constexpr std::size_t kUndoBatchElementsRead = 1024;
inline constexpr std::size_t kMaxRecentPathBytes = 32768;
inline constexpr std::uint32_t kRecentVersion = 1;
inline constexpr std::string_view kRecentSettingsKey = "nvRecent";

enum class ViewMode : std::uint8_t { List, Thumbnails, Details };
enum class SortKey : std::uint8_t { Recent, Name, Modified, Opened, Created };

struct RecentFile {
    std::string path;
    std::optional<std::int64_t> openedAt;  // whole seconds since the Unix epoch
    friend bool operator==(const RecentFile&, const RecentFile&) = default;
};

struct RecentWorkPrefs {
    std::uint32_t version = kRecentVersion;
    ViewMode view = ViewMode::Thumbnails;
    SortKey sort = SortKey::Recent;
    bool descending = true;
    std::vector<RecentFile> records;  // the newest opening first
    std::vector<std::string> lastGroup;
    std::vector<std::string> hidden;
    std::vector<std::vector<std::string>> undoBatches;  // the newest removal last
    friend bool operator==(const RecentWorkPrefs&, const RecentWorkPrefs&) = default;
};

// A path the list may hold: not blank, at most 32 KiB, no control characters, not a URL.
[[nodiscard]] bool is_recent_path(std::string_view path);
// "file:" and a recent path, or "recovery:" and 32 hexadecimal digits.
[[nodiscard]] bool is_recent_item_key(std::string_view key);

[[nodiscard]] std::string_view view_mode_to_json(ViewMode mode);
[[nodiscard]] std::string_view sort_key_to_json(SortKey key);
// A name, or an object of one name whose value is null; the error text says what was found.
[[nodiscard]] tl::expected<ViewMode, std::string> view_mode_from_json(const json::Value& value);
[[nodiscard]] tl::expected<SortKey, std::string> sort_key_from_json(const json::Value& value);

[[nodiscard]] json::Value recent_prefs_to_json(const RecentWorkPrefs& prefs);
// Never fails: what does not read keeps its default.
[[nodiscard]] RecentWorkPrefs recent_records_from_json(const json::Value& value);

// Adds a file, or moves the later opening time onto the record it already has; a path that fails
// the path test, or a full list, changes nothing.
void add_recent_file(std::vector<RecentFile>& records, std::string_view path, std::optional<std::int64_t> opened_at);
// The file was opened now: its record goes to the front with this time, the list kept to 256.
void record_opened(RecentWorkPrefs& prefs, std::string_view path, std::int64_t opened_at);

// The record as the settings hold it, and back.
[[nodiscard]] RecentWorkPrefs recent_prefs(const UiState& ui);
void set_recent_prefs(UiState& ui, const RecentWorkPrefs& prefs);

// The paths the lists show, newest first, without the entries the user removed.
[[nodiscard]] std::vector<const RecentFile*> visible_recent_files(const RecentWorkPrefs& prefs);

// The name a list shows for a path: its last component, or the whole path when it has none
// (the root, "." or ".."); bytes that are not UTF-8 become the replacement character.
[[nodiscard]] std::string recent_display_name(std::string_view path);

}
}
