#pragma once

// The catalogue a new document is made from, built from the files on disk in one call: the
// templates installed with the program, the category packs installed with it or downloaded later,
// the user's own templates, and the gallery's favourites and recent templates. It never fails:
// what cannot be read leaves its part empty and says so in the status message.

#include "templates/gallery_prefs.h"
#include "templates/manifest.h"

#include <string>
#include <vector>

namespace calvera::templates {

inline constexpr std::uint64_t kMaxPreviewBytes = 8u << 20;
inline constexpr std::uint32_t kMaxPreviewPixels = 4096;  // per side

inline constexpr std::string_view kNoPacksMessage =
    "Template packs are not installed. Blank documents and user templates remain available.";
inline constexpr std::string_view kUserTemplatesMessage = "User templates could not be loaded.";
inline constexpr std::string_view kPreferencesMessage = "Template preferences could not be loaded.";

struct TemplateEntry {
    Template record;
    std::string root;  // the folder the variant files, examples and previews resolve against
    friend bool operator==(const TemplateEntry&, const TemplateEntry&) = default;
};

struct TemplateCatalog {
    std::vector<TemplateEntry> templates;
    Manifest manifest{1, {}};                     // the main manifest alone
    std::vector<std::string> installed_categories;  // in category-table order
    UserState prefs;
    std::string prefs_folder;
    // English; the interface shows it through its catalogue. Empty: nothing to report.
    std::string status_message;
};

// The per-user templates folder: "templates" in the per-user data folder (base::user_data_folder);
// empty when there is no usable one, and a catalogue loaded with it has only the built-in templates.
[[nodiscard]] std::string template_prefs_folder();

[[nodiscard]] TemplateCatalog template_catalog_load(const std::string& packs_folder, const std::string& prefs_folder);

// The entry of `id` whose category is installed, or a user template; null when none.
[[nodiscard]] const TemplateEntry* find_installed_template(const TemplateCatalog& catalog, std::string_view id);

// A preview the gallery can show: a PNG image of at most kMaxPreviewPixels a side.
[[nodiscard]] bool is_usable_preview(std::span<const std::uint8_t> bytes);

}
