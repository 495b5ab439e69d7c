#pragma once

// The key tips mode as the application state keeps it between frames.

#include <cstdint>
#include <string>

namespace calvera::ui {

enum class KeyTipPhase : std::uint8_t { Off, Tabs, Commands };

struct KeyTipsState {
    KeyTipPhase phase = KeyTipPhase::Off;
    std::string typed;         // letters typed at this level, upper case; cleared on every change of level
    bool alt_down = false;
    bool alt_spoiled = false;  // something else happened since Alt went down: its release is no tap
    std::string open_menu;     // a dropdown chosen by its tip, whose menu the ribbon opens in its next frame
    int open_menu_frames = 0;  // frames drawn since `open_menu` was set
};

}
