#pragma once

// What the tests of the dialogs in the window's own frames share: the window in process with a
// document, driven through the control channel.

#include "display_fixtures.h"

#include "doc/section.h"
#include "engine/cmd/page/page.h"
#include "engine/executor.h"
#include "engine/selection.h"
#include "engine/undo.h"
#include "ui/dialogs/dialog_state.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace dialogs_fixtures {

using namespace display_fixtures;
class DialogsInWindow : public DialogInProcess {
protected:
    // A number field takes typing after a double click; a click elsewhere first keeps an earlier
    // click from pairing with the first of the two.
    void type_number(std::string_view id, std::string_view text)
    {
        click("dialog:para.preview");
        click(id, 2);
        type(text);
    }
    void start_with(std::string_view text)
    {
        control("ui.focus");
        type(text);
        ASSERT_TRUE(engine::execute(app->state.session, "select.all", json::Value::object()));
        (void)settle();
    }
    std::string format_value(std::string_view key)
    {
        auto state = engine::execute(app->state.session, "format.state", json::Value::object());
        const json::Value* v = state ? state->get(key) : nullptr;
        return v ? v->to_compact() : std::string("(none)");
    }
    std::string resolved(std::string_view key, std::uint64_t block = 0)
    {
        auto para = engine::execute(app->state.session, "document.paragraph",
                                    json::Value::object({{"path", json::Value::array({block})}}));
        const json::Value* v = para ? para->get("resolved")->get(key) : nullptr;
        return v ? v->to_compact() : std::string("(none)");
    }
};

}
}
