#pragma once

// What the tests of the mail merge dialogs in the window's own frames share: the window with a
// document and a folder of the test's own.

#include "chrome_window_fixtures.h"
#include "engine/mailings_fixtures.h"

#include "engine/executor.h"
#include "ui/frame/app_state.h"
#include "ui/shell/control_dispatch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace calvera::ui {
namespace mailings_dialogs_fixtures {

namespace fs = std::filesystem;

class MailingsDialogsInWindow : public ChromeWindow {
protected:
    // The ribbon's buttons open these dialogs: the classic layout has the ribbon.
    void SetUp() override
    {
        ChromeWindow::SetUp();
        if (app)
            run("ui.layout", json::Value::object({{"value", "classic"}}));
    }
    std::string open_dialog() const { return app->state.dialog ? app->state.dialog->kind : std::string("(none)"); }
    std::string form_member(std::string_view key) const
    {
        const json::Value* v = app->state.dialog ? app->state.dialog->form.get(key) : nullptr;
        return v ? (v->is_string() ? std::string(v->str()) : v->to_compact()) : std::string("(none)");
    }
    std::size_t undo_depth() const { return app->state.session.undo_stack.size(); }
    const engine::MailMerge& merge() const { return app->state.session.mail_merge; }
    void fill(std::string_view id, std::string_view text)
    {
        click("dialog:" + std::string(id));
        type(text);
    }
    void pick(std::string_view combo, std::string_view value)
    {
        click("dialog:" + std::string(combo));
        click("dialog:" + std::string(combo) + "." + std::string(value));
    }
    void load_list()
    {
        ASSERT_TRUE(engine::execute(app->state.session, "mailings.recipients",
                                    *json::parse(R"({"fields":["First Name","City"],)"
                                                 R"("rows":[["Rana","Oran"],["Omar","Fez"],["Lina","Oran"]]})")));
    }
};

}
}
