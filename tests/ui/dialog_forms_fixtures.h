/*
 * Builds an application state around a new document that holds a given text, and runs engine
 * commands on it by id. A caller makes the state first and then passes it by reference to each
 * run, so the effects of the commands add up in one session.
 */
#pragma once

// What the tests of the dialog forms apart from the window share: a state holding a typed text, and
// commands run on it.

#include "ui/dialogs/borders/borders_dialog.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/dialogs/dialog_openers.h"
#include "ui/dialogs/dialog_state.h"
#include "ui/dialogs/find/find_dialog.h"
#include "ui/dialogs/font/font_dialog.h"
#include "ui/dialogs/insert/bookmark_dialog.h"
#include "ui/dialogs/insert/columns_dialog.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/dialogs/page/page_setup_dialog.h"
#include "ui/dialogs/para/paragraph_dialog.h"
#include "ui/dialogs/tabs/tabs_dialog.h"

#include "doc/construct.h"
#include "engine/cmd/page/page.h"
#include "engine/executor.h"
#include "ui/frame/app_state.h"
#include "ui/shell/control_dispatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace calvera::ui {
namespace dialog_forms_fixtures {

inline AppState state_with_text(std::string_view text)
{
    AppState state{engine::session_new(doc::new_document())};
    // An EXPECT, since a fatal assertion cannot stand in a function that returns a value; the
    // state is returned even when the insert fails.
    EXPECT_TRUE(engine::execute(state.session, "text.insert", json::Value::object({{"text", text}})));
    return state;
}

inline void run(AppState& state, std::string_view id, json::Value params = json::Value::object())
{
    const auto done = engine::execute(state.session, id, params);
    // The fatal assertion ends this helper, not the calling test, which goes on after a failed
    // command.
    ASSERT_TRUE(done) << id << ": " << done.error().message();
}

}
}
