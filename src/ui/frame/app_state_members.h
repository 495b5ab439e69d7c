#pragma once

// The headers of the members the application state holds behind pointers: the state's own units,
// which make, move and destroy them, include this; the others include what they use.

#include "base/chan.h"
#include "ui/canvas/canvas.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/frame/app_state.h"
#include "ui/frame/close_flow.h"
#include "ui/frame/pending_screenshot.h"
#include "ui/frame/recovery_preview.h"
#include "ui/frame/version_history.h"
#include "ui/shell/control_server.h"
#include "ui/system/desktop_theme.h"
#include "ui/system/print_panel.h"
