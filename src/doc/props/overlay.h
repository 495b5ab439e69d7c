#pragma once

// The operations on whole property records that style inheritance, direct formatting and the
// formatting commands are built from. Resolution overlays the document defaults, then each more
// specific layer in turn; one overlay is what these functions do.

#include "doc/props/props.h"

namespace calvera::doc {

// Which font slots of a run a change of font names replaces.
struct FontSlots {
    bool font = false;     // "w:ascii", "w:hAnsi" and their theme attributes; `font`
    bool font_cs = false;  // "w:cs", "w:cstheme"; `fontCs`
    bool font_ea = false;  // "w:eastAsia", "w:eastAsiaTheme"; `fontEa`
};

// Every field set in `overlay` replaces the base's (deep copies; a set `fontSource` or `fmtChange`
// replaces the base's whole record), except `textEffects`, which is merged part by part. When the
// overlay brings font names without a font source of its own, the base's recorded theme references
// for those slots are dropped first, so they cannot come back over the new names.
void overlay_char_props(CharProps& base, const CharProps& overlay);
[[nodiscard]] CharProps overlaid_char_props(CharProps base, const CharProps& overlay);

// Every set field replaces the base's as a whole value (a set tab list, even an empty one, replaces
// the base's list; a set `Borders` all six borders). The change records `numChange` and `fmtChange`
// are never taken from the overlay.
void overlay_para_props(ParaProps& base, const ParaProps& overlay);

// Each part set in the overlay replaces the base's part whole.
void overlay_text_effects(TextEffects& base, const TextEffects& overlay);

// Removes the attributes of the chosen slots from the record's font source and unsets the slots'
// recorded names; other attributes ("w:hint") keep their order. A font source left without
// attributes is removed.
void clear_font_source_slots(CharProps& props, FontSlots slots);

// Unsets every field that repeats the base, except `textEffects` and `fmtChange`. While a font
// source survives, the font names that belong to it survive too, even when they equal the base's.
[[nodiscard]] CharProps strip_char_props_equal_to(CharProps props, const CharProps& base);

// The formatting alone: `link`, `ins`, `del` and `fmtChange` unset.
[[nodiscard]] CharProps char_props_formatting(const CharProps& props);
// Only `link`, `ins`, `del` and `fmtChange`: what cleared text keeps.
[[nodiscard]] CharProps char_props_revision_part(const CharProps& props);
// The formatting alone: `numChange` and `fmtChange` unset.
[[nodiscard]] ParaProps para_props_formatting(const ParaProps& props);

// True for the all-unset record only; a set empty string, font source or text effects count.
[[nodiscard]] bool props_are_default(const CharProps& props);

// Field-by-field equality: unset equals only unset, floats compare numerically (a NaN equals
// nothing), nested change records compare to their full depth.
[[nodiscard]] inline bool para_props_eq(const ParaProps& a, const ParaProps& b) { return a == b; }
[[nodiscard]] inline bool font_source_eq(const FontSource& a, const FontSource& b) { return a == b; }
[[nodiscard]] inline bool border_eq(const Border& a, const Border& b) { return a == b; }
[[nodiscard]] inline bool borders_eq(const Borders& a, const Borders& b) { return a == b; }

// True when at least one border is set with a style other than none and a positive width.
[[nodiscard]] bool borders_visible(const Borders& borders);

}
