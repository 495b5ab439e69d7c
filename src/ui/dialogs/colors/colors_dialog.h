#pragma once

// The "Colors" dialog that "More Colors…" of a colour gallery opens: a page of standard swatches
// with the recent colours, a custom page with a hue and saturation field and a lightness strip, the
// new colour beside the one it replaces, and Cancel / OK. OK runs the gallery's target with the new
// colour and puts it among the recent ones. It is a modal of its own rather than a dialog of the
// host, because it opens over dialogs (the table style dialog's colour rows) as well as the ribbon.

#include "doc/props/prop_types.h"
#include "ui/ribbon/colour_gallery.h"

#include <cstdint>
#include <optional>
#include <string>

namespace calvera::ui {

struct AppState;

// The custom page's colour: hue in degrees (0 to below 360), saturation and lightness 0 to 1, and
// the bytes and text they give.
struct CustomColour {
    float hue = 0;
    float saturation = 0;
    float lightness = 0;
    doc::Rgb rgb{};
    std::string text = "000000";
};

[[nodiscard]] doc::Rgb hsl_to_rgb(float hue, float saturation, float lightness);
// The hue, saturation and lightness of the bytes, and the bytes and text themselves.
[[nodiscard]] CustomColour custom_colour_of(doc::Rgb rgb);
// A press or drag on the hue and saturation field at (x, y) as shares of its width and height
// (clamped to 0…1): the hue runs to 359.9 at the right edge, the saturation from 1 at the top; a
// lightness of 0 or 1, where every hue looks alike, becomes 0.5 so that the pick shows.
void pick_hue_and_saturation(CustomColour& colour, float x_share, float y_share);
// A press or drag on the lightness strip at `y_share` of its height: white at the top, black at the
// bottom; hue and saturation kept.
void pick_lightness(CustomColour& colour, float y_share);

enum class ColorsPage : std::uint8_t { Standard = 0, Custom = 1 };

struct ColorsDialogState {
    ColourTarget target;
    // A dialog's colour field that asked, by its toolkit id; 0 when the target's command takes the
    // colour. Such a field takes the accepted colour on its next frame.
    std::uint32_t field = 0;
    std::optional<std::string> accepted;
    ColorsPage page = ColorsPage::Standard;
    CustomColour custom;
    std::optional<doc::Rgb> current;  // the colour being replaced, when known
    int shown_frames = 0;
};

// Opens the dialog for the target, starting from the current colour when there is one.
void open_colors_dialog(AppState& state, ColourTarget target, std::optional<doc::Rgb> current);
// Opens it for a dialog's colour field, known by its toolkit id.
void open_colors_dialog_for_field(AppState& state, std::uint32_t field, std::optional<doc::Rgb> current);
// The colour accepted for that field, once: what the field writes into its value.
[[nodiscard]] std::optional<std::string> take_colors_field_result(AppState& state, std::uint32_t field);
[[nodiscard]] bool colors_dialog_open(const AppState& state);
// Once a frame, above the dialogs of the host. True when the window wants another frame.
[[nodiscard]] bool draw_colors_dialog(AppState& state);

}
