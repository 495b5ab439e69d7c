#include "ui/frame/interface_commands.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

TEST(InterfaceCommands, DialogsOpenOnlyWithoutTheParametersTheyAskFor)
{
    struct Case {
        const char* id;
        const char* params;
        std::optional<std::string_view> dialog;
    };
    const Case cases[] = {
        {"para.tabs", "{}", "tabs"},
        {"para.tabs", "null", "tabs"},
        {"para.tabs", R"({"anything": 1})", std::nullopt},
        {"file.rename", R"({"name": null})", "renameDocument"},
        {"file.rename", R"({"name": "x"})", std::nullopt},
        {"list.define", R"({"levels": null})", std::nullopt},
        {"list.define", "{}", "defineList"},
        {"insert.chart", R"({"data": [1]})", std::nullopt},
        {"mailings.recipients", R"({"rows": []})", std::nullopt},
        {"mailings.recipients", R"({"other": 1})", "newRecipientList"},
        {"mailings.rules", R"({"rule": "skipIf"})", "ruleSkipIf"},
        {"mailings.rules", R"({"rule": "ask"})", std::nullopt},
        {"mailings.rules", R"({"rule": "if", "field": "Name"})", std::nullopt},
        {"mailings.rules", R"({"rule": 3})", "ruleIf"},
        {"mailings.rules", R"({"field": null})", "ruleIf"},
        {"tools.templates", R"({"path": "a.dotx"})", "templates"},
        {"insert.table", "{}", "insertTable"},
        {"insert.table", R"({"rows": 2, "cols": 3})", std::nullopt},
        {"table.newStyle", "{}", "newTableStyle"},
        {"table.newStyle", R"({"name": "Ledger"})", std::nullopt},
        {"table.modifyStyle", "{}", "modifyTableStyle"},
        {"table.modifyStyle", R"({"style": "Ledger"})", std::nullopt},
        {"Para.tabs", "{}", std::nullopt},
        {"text.insert", "{}", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.params);
        EXPECT_EQ(dialog_for_command(c.id, *json::parse(c.params)), c.dialog);
    }
}

TEST(InterfaceCommands, WithoutADocumentOnlyTheListedCommandsStayAvailable)
{
    for (const char* id : {"help.about", "help.", "ui.startScreen", "file.new", "ui.saveChanges", "ui.documents"})
        EXPECT_TRUE(is_read_only_command(id)) << id;
    for (const char* id : {"para.alignLeft", "help", "file.save", "ui.documents.closeAll", "UI.TAB"})
        EXPECT_FALSE(is_read_only_command(id)) << id;
}

}
}
