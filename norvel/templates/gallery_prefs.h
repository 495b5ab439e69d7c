#pragma once

// The gallery's memory between runs: favourite and recent template ids in "template-gallery.json"
// of the templates folder.

#include "templates/template_error.h"

#include <string>
#include <string_view>
#include <vector>

namespace calvera::templates {

inline constexpr std::string_view kGalleryPrefsFileName = "template-gallery.json";
inline constexpr std::size_t kMaxFavourites = 1000;
inline constexpr std::size_t kMaxRecents = 50;
inline constexpr std::size_t kMaxPrefsIdBytes = 256;

struct UserState {
    std::vector<std::string> favourites;  // oldest first
    std::vector<std::string> recents;     // newest first
    friend bool operator==(const UserState&, const UserState&) = default;
};

// A missing file is two empty lists.
[[nodiscard]] Result<UserState> load_gallery_prefs(const std::string& folder);
[[nodiscard]] Result<void> save_gallery_prefs(const UserState& state, const std::string& folder);
[[nodiscard]] std::string gallery_prefs_to_pretty_json(const UserState& state);
// Both ignore an invalid id; neither creates a duplicate.
void push_recent_template(UserState& state, std::string_view id);
void toggle_favourite_template(UserState& state, std::string_view id);

}
