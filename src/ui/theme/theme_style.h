#pragma once

// Turns a palette into the toolkit's visual style, so the toolkit's stock widgets (windows,
// buttons, fields, scroll bars, menus) wear the same colours as the hand-painted pieces.

#include "ui/theme/theme_palette.h"

#include <cstdint>

namespace calvera::ui {

// The interface theme setting: light, dark, or follow the desktop.
enum class ThemeMode : std::uint8_t { Light = 0, Dark = 1, System = 2 };

// A soft shadow under a window or a popup, in points; black at `alpha` of 255. The toolkit draws
// none of its own, so the popup surface paints it.
struct ThemeShadow {
    float x = 0, y = 0, blur = 0, spread = 0;
    std::uint8_t alpha = 0;
};
[[nodiscard]] ThemeShadow window_shadow(bool dark);
[[nodiscard]] ThemeShadow popup_shadow(bool dark);

// Corner radii in points.
inline constexpr float kWindowRounding = 8;
inline constexpr float kMenuRounding = 6;
inline constexpr float kWidgetRounding = 4;

// Replaces the current toolkit context's style colours and radii with the palette's. The sizes
// and spacings the interface scale set stay as they are.
void install_palette_style(const ThemePalette& palette);

// Which of the two palettes applies: the mode, with System following the desktop's dark wish.
[[nodiscard]] constexpr bool theme_mode_is_dark(ThemeMode mode, bool desktop_prefers_dark)
{
    return mode == ThemeMode::Dark || (mode == ThemeMode::System && desktop_prefers_dark);
}

}
