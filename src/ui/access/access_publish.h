#pragma once

// Between the frame and the accessibility bridge: whether this frame describes the interface, the
// picture of the window handed to the bridge when it ends (the window's frame, the program's own
// widgets and the document under the canvas), and what screen readers activated.

#include "ui/access/access_bridge.h"
#include "ui/access/access_tree.h"
#include "ui/access/widget_access.h"

#include <cstdint>

namespace calvera::ui {

struct AppState;

// The window's own object, the parent of the widgets and the canvas.
inline constexpr std::uint64_t kWindowAccessId = 0x77696e646f77;  // "window"

[[nodiscard]] AtspiRole atspi_role(AccessRole role);
[[nodiscard]] AtspiRole atspi_role(WidgetRole role);
[[nodiscard]] AtspiRole atspi_role(ContainerRole role);

// The picture of the interface as this frame drew it.
[[nodiscard]] AccessSnapshot build_access_snapshot(const AppState& state);

// Before the frame draws: the widgets build their records only while the bridge is active, and
// the buttons that screen readers pressed since the last frame run.
void begin_access_frame(AppState& state);
// After the frame drew: the bridge answers from this frame from now on.
void publish_access_frame(AppState& state);

}
