#pragma once

// The two ways the gallery offers the colour palette a new document is recoloured with: two rows of
// swatches with the palette's name under them in the details, and a drop-down list of the ten
// palettes beside the other creation options. Both keep no state: the choice lives in the
// gallery's state and in the user's palette preference.

#include "templates/palette.h"
#include "ui/filetab/file_tab_widgets.h"

#include <string>
#include <string_view>

struct ImDrawList;

namespace calvera::ui::filetab {

struct GalleryState;

inline constexpr float kPaletteMenuWidth = 210;
inline constexpr float kSwatchButtonSide = 32;

// The palette's name as the interface shows it: the Arabic name in the Arabic interface.
[[nodiscard]] std::string_view palette_display_name(const templates::PalettePreset& palette, bool arabic);

// One swatch in the rectangle: the accent over the leading 55 %, the light tone over the rest of
// the upper half and the mid tone under it; the template's own colours as six stripes.
void paint_palette_swatch(ImDrawList* dl, const Rect& r, const templates::PalettePreset& palette);

// Makes the id the gallery's palette and saves the preference; an id no palette has is the
// template's colours, and the palette already chosen is not saved again. A failed save shows
// "Template preferences could not be saved." in the gallery's message line and keeps the choice.
void select_palette(GalleryState& gallery, std::string_view id);

// The swatch rows and the name line; true when the name line was clicked.
bool palette_picker(PageArea& area, GalleryState& gallery);
// The rows of the drop-down list; closes the popup it is drawn in once a row is chosen.
void palette_menu(PageArea& area, GalleryState& gallery);

}
