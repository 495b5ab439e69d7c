#pragma once

// What the tests of the insert forms apart from the window share: a state holding a typed text.

#include "ui/dialogs/dialog_host.h"
#include "ui/dialogs/dialog_openers.h"
#include "ui/dialogs/dialog_state.h"
#include "ui/dialogs/insert/field_dialog.h"
#include "ui/dialogs/insert/icons_dialog.h"
#include "ui/dialogs/insert/insert_dialog.h"
#include "ui/dialogs/insert/symbol_dialog.h"
#include "ui/dialogs/lists/list_levels_dialog.h"

#include "base/utf8.h"
#include "doc/construct.h"
#include "engine/executor.h"
#include "engine/session.h"
#include "ui/frame/app_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace calvera::ui {
namespace insert_dialogs_fixtures {

inline AppState state_with_text(std::string_view text)
{
    AppState state{engine::session_new(doc::new_document())};
    EXPECT_TRUE(engine::execute(state.session, "text.insert", json::Value::object({{"text", text}})));
    return state;
}

}
}
