/*
 * Input goes in through the control commands, such as key, click and wheel events, and results are
 * read back from the application state, the widget records of the drawn frame and the settings
 * file. One fixture carries these helpers and the second builds on it, adding a process-wide
 * logger so that one string can be searched for text that must not leak. The base set-up has to
 * run first, because the helpers dereference app without a check.
 */
#pragma once

// What the tests of the customisation and password dialogs in the window's own frames share: the
// window with a settings folder that a restart keeps, and a capture of every line the program logs.

#include "chrome_window_fixtures.h"

#include "base/log.h"
#include "doc/construct.h"
#include "engine/executor.h"
#include "engine/protection.h"
#include "engine/options.h"
#include "ui/frame/app_state.h"
#include "ui/dialogs/protect/restrict_pane.h"
#include "ui/frame/open_prompt.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"
#include "ui/state/ui_state.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

namespace calvera::ui {
namespace dialogs2_fixtures {

namespace fs = std::filesystem;

class CustomizeInWindow : public ChromeWindow {
protected:
    // The ribbon's buttons open these dialogs and show what they change: the classic layout has the ribbon.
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
        // A string comes back bare and other values as compact JSON, so a checkbox reads "true";
        // "(none)" stands for a closed dialog as well as an absent member.
        return v ? (v->is_string() ? std::string(v->str()) : v->to_compact()) : std::string("(none)");
    }
    std::string message() const
    {
        // An absent or non-string message gives an empty string, the same as a closed dialog.
        const json::Value* m = app->state.dialog ? app->state.dialog->memory.get("message") : nullptr;
        return m && m->is_string() ? std::string(m->str()) : std::string();
    }
    std::string kept(std::string_view key) const
    {
        const json::Value* v = app->state.ui.kept.get(key);
        // Strings go through to_compact here too, unlike in form_member, so expected values must
        // be written in their JSON form.
        return v ? v->to_compact() : std::string("(none)");
    }
    bool enabled(std::string_view id) const
    {
        const auto w = widget(id);
        // A missing widget fails the test here but does not stop it; the return below then yields
        // false instead of dereferencing nothing.
        EXPECT_TRUE(w) << id;
        return w && w->enabled;
    }
    void chord(std::string_view key, bool ctrl, bool alt, bool shift)
    {
        control("ui.key", json::Value::object({{"key", std::string(key)}, {"ctrl", ctrl}, {"alt", alt}, {"shift", shift}}));
        (void)settle();
    }
    // The field's text replaced by `text`.
    void retype(std::string_view field, std::string_view text)
    {
        click(field);
        // Selecting everything first makes Backspace clear the whole field; otherwise the new text
        // would join the old.
        control("ui.key", json::Value::object({{"key", "KeyA"}, {"ctrl", true}}));
        key("Backspace");
        type(text);
    }
    // The first `count` commands the list shows now, in its order.
    std::vector<std::string> listed(std::string_view list, std::size_t count) const
    {
        std::vector<std::string> ids;
        const std::string prefix = "dialog:" + std::string(list) + ":";
        for (const WidgetRecord& w : app->state.widgets) {
            // rfind from position 0 is a starts-with test: for the list "keys",
            // "dialog:keys:edit.copy" gives "edit.copy".
            if (w.id.rfind(prefix, 0) == 0 && ids.size() < count)
                ids.push_back(w.id.substr(prefix.size()));
        }
        return ids;
    }
    // Turns the wheel over the list until the row shows; false when it never does.
    bool scroll_to(std::string_view list, std::string_view key)
    {
        const std::string row = "dialog:" + std::string(list) + ":" + std::string(key);
        // The row is looked for before each turn, so one already showing costs no scrolling, and
        // 60 turns bound the search.
        for (int turn = 0; turn < 60 && !widget(row); ++turn) {
            const auto first = listed(list, 1);
            if (first.empty())
                return false;
            // The first row changes as the list scrolls, so the wheel's position, 4 below that
            // row's bottom edge, is worked out anew each turn.
            const auto w = widget("dialog:" + std::string(list) + ":" + first[0]);
            control("ui.wheel", json::Value::object({{"x", (w->rect.min.x + w->rect.max.x) / 2},
                                                     {"y", w->rect.max.y + 4},
                                                     {"dy", -1},
                                                     {"unit", "line"}}));
            (void)settle();
        }
        return widget(row).has_value();
    }
    std::string dialog_to_json_text() const
    {
        return app->state.dialog ? app->state.dialog->form.to_compact() : std::string();
    }
    std::string settings_file() const
    {
        std::ifstream in(settings / "ui.json");
        // A file that cannot be opened reads as an empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

// Every line the program logs, at every level, for the password tests to search.
class LogCapture final : public base::log::Logger {
public:
    [[nodiscard]] bool enabled(base::log::Level, std::string_view) const override { return true; }
    void write(base::log::Level, std::string_view target, std::string_view message) override
    {
        // Lines may be logged from several threads; the same lock lets text() copy the buffer
        // while logging goes on.
        const std::lock_guard lock(m_mutex);
        m_text += std::string(target) + ": " + std::string(message) + "\n";
    }
    std::string text() const
    {
        const std::lock_guard lock(m_mutex);
        return m_text;
    }

private:
    mutable std::mutex m_mutex;
    std::string m_text;
};

class PasswordsInWindow : public CustomizeInWindow {
protected:
    void SetUp() override
    {
        CustomizeInWindow::SetUp();
        // Statics install one logger per process although SetUp runs before each test, so the
        // captured text also holds lines from earlier tests.
        static const std::shared_ptr<LogCapture> capture = std::make_shared<LogCapture>();
        static const bool installed = base::log::install_logger(capture);
        // When the installation is refused logs stays null, and everything_reported puts an empty
        // string in its place.
        logs = installed ? capture : nullptr;
    }
    std::string everything_reported()
    {
        // Joins the control snapshot, the log, the settings on disk and the settings still in
        // memory, so one search covers a value not yet saved.
        return control_state_snapshot(app->state).to_compact() + "\n" + (logs ? logs->text() : std::string()) + "\n" +
               settings_file() + "\n" + ui_state_text(ui_settings_snapshot(app->state));
    }
    std::shared_ptr<LogCapture> logs;
};

}
}
