#pragma once

// Enclose Characters: one full-width character or two half-width ones inside a circle, square,
// triangle or diamond, the text shrunk to fit or the symbol enlarged around it, with a live
// preview. OK runs one "format.enclose". Its JSON form:
//   style  "none" (take the enclosure away), "shrink" or "enlarge"
//   text   the characters to enclose
//   shape  "circle", "square", "triangle" or "diamond"

#include "json/value.h"
#include "ui/dialogs/dialog.h"

#include <cstdint>
#include <string_view>

namespace calvera::ui {

struct AppState;

// How the preview draws a style and shape (sizes in px): the enclosure's half-size, whether it is
// drawn at all, the text's size and how far its centre sits below the box's centre.
struct EncloseLook {
    bool enclosure = true;
    float half = 17;
    float font = 20;
    float text_drop = 0;
    friend bool operator==(const EncloseLook&, const EncloseLook&) = default;
};
[[nodiscard]] EncloseLook enclose_look(std::string_view style, std::string_view shape);

// The 110 x 64 px preview box at the cursor.
void enclose_preview(std::string_view style, std::string_view text, std::string_view shape, std::uint32_t fill,
                     std::uint32_t outline, std::uint32_t ink);

// The parameters of "format.enclose" for OK: the null shape alone for "none"; otherwise the shape,
// the style and the text (left out when empty, so the command takes the selected characters).
[[nodiscard]] json::Value enclose_params(const json::Value& form);

// Opens on the enclosed characters at the selection, else on the selected characters (shrink,
// circle), else on an empty text.
[[nodiscard]] Dialog enclose_dialog_open(AppState& state);
bool enclose_dialog_body(AppState& state, Dialog& dialog);

}
