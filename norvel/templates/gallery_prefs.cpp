/*
 * Reads, writes and edits the favourites and recents of the gallery. Loading and saving apply the
 * same limits through is_valid_state, so a state that breaks them is refused in both directions.
 * The two edit functions change only the UserState in memory; the caller has to save it
 * afterwards.
 */
#include "templates/gallery_prefs.h"

#include "base/utf8.h"
#include "templates/manifest_json.h"
#include "templates/storage.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <sys/stat.h>

namespace calvera::json {

// The key strings are the file format. After a rename, files with the old key would no longer
// load, because the strict check refuses unknown keys.
template <>
struct Record<templates::UserState> {
    using U = templates::UserState;
    static constexpr std::string_view name = "UserState";
    static constexpr auto fields = make_fields(field("favourites", &U::favourites, Presence::Defaulted, Omit::Never),
                                               field("recents", &U::recents, Presence::Defaulted, Omit::Never));
};

}

namespace calvera::templates {

namespace {

// The limit counts bytes, not characters: 256 bytes hold 128 Arabic letters of two bytes each.
// Malformed UTF-8 and the control characters below 0x20 and from 0x7F to 0x9F are refused; a space
// is accepted.
bool is_valid_id(std::string_view id)
{
    if (id.empty() || id.size() > kMaxPrefsIdBytes)
        return false;
    for (std::size_t at = 0; at < id.size();) {
        const auto d = base::utf8::decode(id, at);
        at += d.length;
        if (!d.valid || d.scalar < 0x20 || (d.scalar >= 0x7F && d.scalar <= 0x9F))
            return false;
    }
    return true;
}

bool is_valid_state(const UserState& s)
{
    return s.favourites.size() <= kMaxFavourites && s.recents.size() <= kMaxRecents &&
           std::all_of(s.favourites.begin(), s.favourites.end(), is_valid_id) &&
           std::all_of(s.recents.begin(), s.recents.end(), is_valid_id);
}

std::string prefs_path(const std::string& folder)
{
    return (std::filesystem::path(folder) / std::string(kGalleryPrefsFileName)).string();
}

}

Result<UserState> load_gallery_prefs(const std::string& folder)
{
    const std::string path = prefs_path(folder);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // Only a missing file means empty lists. Were another error treated the same way, the next
        // save could replace lists that merely could not be read.
        if (errno == ENOENT)
            return UserState{};
        return tl::make_unexpected(TemplateError::from_errno(errno));
    }
    const auto bytes = TRY(read_capped(path, kPreferencesCapBytes));
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    auto state = TRY(json::read_json<UserState>(text));
    // The text is parsed a second time as a plain tree because the typed reader skips unknown
    // keys, and only the tree still shows them.
    const auto tree = TRY(json::read_json<json::Value>(text));
    TRY(detail::StrictShape{}.object_of<UserState>(tree));
    if (!is_valid_state(state))
        return invalid("Invalid or oversized gallery preferences");
    return state;
}

std::string gallery_prefs_to_pretty_json(const UserState& state) { return json::to_pretty(state); }

Result<void> save_gallery_prefs(const UserState& state, const std::string& folder)
{
    // No folder of the user's: written anywhere else the preferences could land in a stranger's.
    if (folder.empty())
        return invalid("No folder for the gallery preferences");
    if (!is_valid_state(state))
        return invalid("Invalid or oversized gallery preferences");
    const std::string text = gallery_prefs_to_pretty_json(state);
    // The list limits alone allow 1050 ids of 256 bytes, 268800 bytes before quotes and escapes,
    // so the finished text has its own cap.
    if (text.size() > kPreferencesJsonCapBytes)
        return invalid("JSON exceeds write cap");
    return write_file_atomic(prefs_path(folder),
                             std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), Replace::Yes);
}

void push_recent_template(UserState& state, std::string_view id)
{
    if (!is_valid_id(id))
        return;
    // Removing the id first moves a repeated one to the front: a, b, c with c pushed becomes c, a,
    // b. The id must not be a view of a string in recents, as this line would invalidate it before
    // the insert.
    std::erase(state.recents, id);
    state.recents.insert(state.recents.begin(), std::string(id));
    if (state.recents.size() > kMaxRecents)
        state.recents.resize(kMaxRecents);
}

void toggle_favourite_template(UserState& state, std::string_view id)
{
    auto& f = state.favourites;
    // Removal comes before the checks, so a listed id can be taken out even when the list is full.
    // Adding to a full list does nothing.
    if (auto it = std::find(f.begin(), f.end(), id); it != f.end()) {
        f.erase(it);
        return;
    }
    if (is_valid_id(id) && f.size() < kMaxFavourites)
        f.emplace_back(id);
}

}
