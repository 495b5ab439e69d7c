#pragma once

// Fonts the user adds: TrueType, OpenType, collections, WOFF and WOFF2 files whose faces join the
// font database beside the system's and serve every document at once. An added file is kept,
// decoded, in the user fonts folder (the folder "fonts" of the settings folder) and loaded again
// at the next start.

#include "fonts/font_db.h"

#include <tl/expected.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::fonts {

inline constexpr std::uint64_t kMaxUserFontBytes = 52'428'800;        // the file as given
inline constexpr std::uint64_t kMaxDecodedFontBytes = 134'217'728;    // what a web font unpacks to
inline constexpr std::size_t kMaxAddedFonts = 1000;
inline constexpr std::size_t kMaxFacesPerUserFont = 256;

enum class FontKind : std::uint8_t { TrueType, OpenTypeCff, Collection, Woff, Woff2, Unknown };
[[nodiscard]] FontKind sniff_font_kind(std::span<const std::uint8_t> data);

struct UserFontError {
    enum class Kind : std::uint8_t { Empty, TooLarge, NotAFont, WebFont, Unreadable, AlreadyAvailable, TooMany, NotAdded };
    Kind kind = Kind::Unreadable;
    std::uint64_t size = 0;             // TooLarge
    std::string text;                   // WebFont, Unreadable, NotAdded
    std::vector<std::string> families;  // AlreadyAvailable

    [[nodiscard]] std::string message() const;
};

template <typename T>
using UserFontResult = tl::expected<T, UserFontError>;

struct UserFontRecord {
    std::string file;                                       // its name in the user fonts folder
    std::vector<std::pair<std::string, std::string>> faces;  // family and style, in face order
    std::vector<std::uint32_t> ids;                          // the faces' ids, same order
    std::optional<std::string> path;                         // none: kept for this session only

    friend bool operator==(const UserFontRecord&, const UserFontRecord&) = default;
};

struct AddedFont {
    UserFontRecord record;
    std::optional<std::string> warning;
};

struct UserFontReport {
    std::vector<UserFontRecord> loaded;
    std::vector<std::pair<std::string, std::string>> skipped;  // file name, message
};

// Plain TrueType, OpenType or collection data: web fonts unpacked, everything else refused.
[[nodiscard]] UserFontResult<std::vector<std::uint8_t>> normalize_font_data(std::span<const std::uint8_t> data);
// The name an added font is stored under: the given name's stem made safe, and the extension of
// what the data holds.
[[nodiscard]] std::string user_font_file_name(std::string_view name, std::span<const std::uint8_t> data);
// Writes the file into the folder under a name no entry has yet, through a temporary file; the
// path written, or the system's error text.
[[nodiscard]] tl::expected<std::string, std::string> store_user_font_file(const std::string& folder,
                                                                          std::string_view file_name,
                                                                          std::span<const std::uint8_t> data);
[[nodiscard]] bool is_font_file_name(std::string_view name);
[[nodiscard]] std::vector<std::string> font_files_in(const std::string& folder);
[[nodiscard]] std::vector<std::string> unique_family_names(const UserFontRecord& record);

[[nodiscard]] UserFontResult<AddedFont> add_user_font(FontDb& db, std::string_view name, std::span<const std::uint8_t> bytes);
[[nodiscard]] UserFontReport load_user_fonts(FontDb& db, const std::string& folder);
[[nodiscard]] UserFontResult<std::vector<UserFontRecord>> remove_user_font(FontDb& db, std::string_view family);
[[nodiscard]] std::optional<std::string> user_fonts_folder(const FontDb& db);
[[nodiscard]] std::vector<UserFontRecord> user_font_records(const FontDb& db);
// The distinct family names the database knows, sorted.
[[nodiscard]] std::vector<std::string> known_families(FontDb& db);

}
