#pragma once

#include "fonts/font_face.h"

#include <string_view>

// Turning the family a document names into an installed face, with the substitution lists for
// families that are not installed.
namespace calvera::fonts {

class FontDb;

struct ResolvedFace {
    const FontFace* face = nullptr;  // never null; lives for the rest of the process
    bool synthetic_bold = false;     // bold asked for and the face's weight below 600
    bool synthetic_italic = false;   // italic asked for and the face upright
    bool substituted = false;        // the face is not of the named family (nor its suffix-stripped form)

    friend bool operator==(const ResolvedFace&, const ResolvedFace&) = default;
};

// Always gives a face, finally of "Source Sans 3". Memoised per (name byte for byte, bold, italic)
// until the set of faces changes.
[[nodiscard]] ResolvedFace resolve_family(FontDb& db, std::string_view family, bool bold, bool italic);
[[nodiscard]] ResolvedFace resolve_family(std::string_view family, bool bold, bool italic);

// The name without one trailing charset suffix (" CYR", " CE", " Greek", " Tur", " Baltic",
// " (Arabic)", " (Hebrew)", " (Vietnamese)", any letter case); otherwise the name unchanged. A view
// into the argument.
[[nodiscard]] std::string_view strip_family_script_suffix(std::string_view family);

// Whether the substitutes of a family that is not installed are chosen by its name (a metric twin, a
// script's families, a monospaced, serif or symbol list) rather than being the general sans-serif
// list that every other name gets.
[[nodiscard]] bool has_named_substitutes(std::string_view family);

// True when a face of that family (or second family name, or localized name) is loaded or
// catalogued.
[[nodiscard]] bool family_installed(FontDb& db, std::string_view family);
[[nodiscard]] bool family_installed(std::string_view family);

}
