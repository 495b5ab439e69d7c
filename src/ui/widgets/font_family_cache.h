#pragma once

// The family list of the font pickers, kept between frames: asking the font database for every
// face's names is too slow for each frame, so the list is rebuilt only when the interface language
// or the set of faces changes.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::fonts {
class DocumentFonts;
class FontDb;
}

namespace calvera::ui {

struct FontFamilyCache {
    std::string language;
    std::uint64_t generation = 0;
    std::optional<std::vector<std::string>> installed_families;  // of the database, with the style families
    std::optional<std::vector<std::string>> display_families;    // those and the document's own
    std::map<std::string, std::string> localised_to_family;  // keys lower-cased
    std::map<std::string, std::string> family_to_localised;
    // The fonts of the document the list was made for, which the list offers too.
    std::shared_ptr<const fonts::DocumentFonts> own_fonts;
};

// The picker list for the interface language: the database's names without hidden families, the
// built-in styles' "Aptos" and "Aptos Display" always, sorted by lower-cased form, repeats removed.
// With `own`, the families the document carries inside itself join the list: they serve that
// document's text, so its pickers offer them, though they join no font database.
[[nodiscard]] std::vector<std::string> font_family_list(FontFamilyCache& cache, fonts::FontDb& db,
                                                        std::string_view language,
                                                        std::shared_ptr<const fonts::DocumentFonts> own = nullptr);

// The family's localised name for the interface language, or `family` unchanged.
[[nodiscard]] std::string font_display_name(FontFamilyCache& cache, fonts::FontDb& db, std::string_view language,
                                            std::string_view family);

// A stored name as the font box shows it: a known localised name becomes its family's own name.
[[nodiscard]] std::string font_family_of_localised(const FontFamilyCache& cache, std::string_view name);

// The sort and repeat removal of the picker list, apart from the database.
[[nodiscard]] std::vector<std::string> sorted_picker_names(std::vector<std::string> names);

}
