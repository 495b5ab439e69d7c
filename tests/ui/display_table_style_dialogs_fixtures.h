#pragma once

// What the tests of the table and table style dialogs in the window's own frames share: the window in
// process with a document holding a table.

#include "display_fixtures.h"

#include "doc/story.h"
#include "doc/styles/table_style.h"
#include "engine/cmd/table/table_access.h"
#include "engine/executor.h"
#include "engine/undo.h"
#include "ui/dialogs/dialog_state.h"
#include "ui/dialogs/table/insert_table.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace table_style_dialogs_fixtures {

using namespace display_fixtures;
class TableStyleDialogsInWindow : public DialogInProcess {
protected:
    // A number field takes typing after a double click; a click on a label first keeps an earlier
    // click from pairing with the first of the two.
    void type_number(std::string_view away, std::string_view id, std::string_view text)
    {
        click(away);
        click(id, 2);
        type(text);
        key("Tab");
    }
    // Replaces the text of a text field, which selects all it holds when clicked.
    void replace_text(std::string_view id, std::string_view text)
    {
        click(id);
        type(text);
    }
    const json::Value& form() const { return app->state.dialog->form; }
    double table_form_number(std::string_view key) const
    {
        return *app->state.dialog->form.get("form")->get(key)->as_f64();
    }
    const doc::Table* caret_table() const
    {
        const std::optional<engine::TableCaret> caret = engine::table_caret(app->state.session);
        return caret ? doc::table_at(app->state.session.document, caret->story, caret->table) : nullptr;
    }
    const doc::Style* style(std::string_view id) const
    {
        for (const doc::Style& s : app->state.session.document.styles->styles)
            if (s.id == id)
                return &s;
        return nullptr;
    }
    void start_in_table()
    {
        control("ui.focus");
        type("Before the table");
        ASSERT_TRUE(
            engine::execute(app->state.session, "insert.table", json::Value::object({ { "rows", 3 }, { "cols", 3 } })));
        ASSERT_TRUE(caret_table()) << "the caret stands in the new table";
        (void)settle();
    }
    float x_of(std::string_view id)
    {
        const std::optional<WidgetRecord> w = widget(id);
        EXPECT_TRUE(w) << id;
        return w ? w->rect.min.x : 0.0f;
    }
};

}
}
