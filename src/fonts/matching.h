#pragma once

#include "fonts/font_face.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Family and style names to faces of the database.
namespace calvera::fonts {

class FontDb;

// A loaded or catalogued face has the family (or second family name), or a localized name of it.
[[nodiscard]] bool family_is_known(FontDb& db, std::string_view family);
// The English family that a localized family name stands for.
[[nodiscard]] std::optional<std::string> family_from_alias(FontDb& db, std::string_view name);
// A loaded face of the family in the style: the same normalized style name, else the nearest weight
// and slant. A style with axis settings in braces ("Bold{wght:650,wdth:90}") makes that instance of
// a variable face. Loads nothing.
[[nodiscard]] FaceRef find_face(FontDb& db, std::string_view family, std::string_view style);
// Always a face: find_face, then after loading the family's system files, then its alias, then
// "Source Sans 3" in the style, "Source Sans 3" Regular, the first face of the table.
[[nodiscard]] FaceRef resolve_face(FontDb& db, std::string_view family, std::string_view style);
// The family's regular face, loaded or made from the catalog (not added to the table); null when
// the family is unknown.
[[nodiscard]] FaceRef face_for_family(FontDb& db, std::string_view family);
// Every family and second family name of loaded and catalogued faces, in list order, once each.
[[nodiscard]] std::vector<std::string> all_family_names(FontDb& db);

// (canonical family, localized name) for the interface language: loaded faces first, then the
// catalog; each family keeps the first localized name met.
[[nodiscard]] std::vector<std::pair<std::string, std::string>> localized_family_pairs(FontDb& db,
                                                                                      std::string_view language);
// The family list of the font pickers: all_family_names with localized names for the language.
[[nodiscard]] std::vector<std::string> picker_family_names(FontDb& db, std::string_view language);
// Families of East Asian faces, loaded or catalogued.
[[nodiscard]] std::vector<std::string> cjk_family_names(FontDb& db);

// Loads the system files of a family when no loaded face has it.
void load_family_on_demand(FontDb& db, std::string_view family);
// Loads system fonts that cover the character; true when a loaded face now covers it.
bool load_fonts_for_char(FontDb& db, char32_t c);
// Loads the first family of the same fallback families, in their order, whose name tells the letter
// class `letter_class` (a detail::LetterClass) and one of whose faces covers `c`. True when it
// loaded such a face. Lets fallback keep a serif run serif when only a face of the other class had
// been loaded for the character.
bool load_class_fonts_for_char(FontDb& db, char32_t c, std::uint8_t letter_class);

// The built-in "Source Sans 3" Regular as a face of its own, made once per process.
[[nodiscard]] const FaceRef& builtin_fallback_face();

}
