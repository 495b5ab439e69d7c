#pragma once

// The user's name as comments and tracked changes are stamped with it: the name the user set (the
// only part that is saved), a name the interface may offer when none is set, and the name last
// shown in the name field. Typed names are cleaned before anything keeps them.

#include <optional>
#include <string>
#include <string_view>

namespace calvera::ai {

inline constexpr std::string_view kDefaultAuthorName = "Norvel User";
inline constexpr std::size_t kAuthorNameLimit = 255;  // characters kept of a typed name

struct Identity {
    std::optional<std::string> explicitName;  // saved as "explicitName"
    std::optional<std::string> fallback_name;
    std::optional<std::string> display_name;
    friend bool operator==(const Identity&, const Identity&) = default;
};

// Trimmed, control characters dropped wherever they stand (they do not count towards the limit),
// at most 255 characters, trimmed again; none when nothing is left.
[[nodiscard]] std::optional<std::string> clean_user_name(std::string_view text);

// The explicit name, else the fallback, else the default: written into the field when the field
// shows something else, and remembered as the display name.
void resolve_author_name(Identity& identity, std::string& name_field);
// The session's author: the cleaned text, or the default when it gives no name.
void fill_author_name(std::string& target, std::optional<std::string>& remembered, std::string_view text);
// After loading: a stored identity's name, else the legacy author text unless it is a former
// default; cleaned again either way, nothing else kept.
[[nodiscard]] Identity identity_from_settings(const std::optional<Identity>& stored, std::string_view legacy_name);
// Takes over an edit of the name field (the field no longer shows the display name), sets the
// fallback and resolves again.
void refresh_identity(Identity& identity, std::string& name_field, const std::optional<std::string>& fallback);
[[nodiscard]] Identity identity_with_edited_name(const Identity& identity, std::string_view edited);

// The saved form, {"explicitName": text or null}; a repeated member is refused, others ignored.
[[nodiscard]] std::optional<Identity> read_identity(std::string_view json_text);
[[nodiscard]] std::string write_identity(const Identity& identity);

}
