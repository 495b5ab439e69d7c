#pragma once

// The content of the reading colours popup: the mode, the colour and the follow flag of the two
// channels (tashkeel and symbols) and the presets. It keeps nothing of its own: the document's
// preference is read every frame, and every choice runs "view.readingSet", so a change made by a
// command or by undo shows at once.

#include "doc/props/prop_types.h"
#include "ui/frame/app_state.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {

// Where the content stands. In a ribbon dropdown's popup a channel's colours open a popup of their
// own from a button; inside a menu they are a submenu.
enum class ReadingColoursHost : std::uint8_t { Popup, Menu };

// The padding a popup holding the content takes around it.
inline constexpr float kReadingColoursPadding = 10;

// What a frame of the content asks of the popup or menu that holds it.
enum class ReadingColoursOutcome : std::uint8_t { StayOpen, Close };

// Draws the content into the current popup or menu window, recording its controls in
// `state.widgets`: "menu:view.readingSet:<label>" for the modes and presets (checked for the current
// mode), "reading:<channel>" for a channel's colour entry and "reading:<channel>/follow" for its
// check box. A failing command leaves its text as the status notice and the popup open.
[[nodiscard]] ReadingColoursOutcome reading_colours_popup(AppState& state, ReadingColoursHost host, bool rtl);

// The colours of one channel ("tashkeel" or "symbols"): the document's theme colour gallery; a
// colour chosen runs "view.readingSet" with {channel: {"colour": colour, "follow": false}}, a
// failure becomes the status notice, and the current popup or menu closes either way.
void reading_colour_picker_menu(AppState& state, std::string_view channel);

}
