#pragma once

// What the tests of the insert dialogs in the window's own frames share: the window in process with a
// document, driven through the control channel.

#include "display_fixtures.h"

#include "engine/executor.h"
#include "engine/undo.h"
#include "ui/dialogs/dialog_state.h"
#include "ui/dialogs/insert/symbol_dialog.h"
#include "ui/shell/control_dispatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace calvera::ui {
namespace insert_dialogs_window_fixtures {

using namespace display_fixtures;
class InsertDialogsInWindow : public DialogInProcess {
protected:
    void start_with(std::string_view text)
    {
        control("ui.focus");
        type(text);
        (void)settle();
    }
    void arabic(bool on)
    {
        ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({{"value", on ? "ar" : "en"}})));
        (void)settle();
    }
};

}
}
