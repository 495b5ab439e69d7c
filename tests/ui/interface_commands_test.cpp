/*
 * Checks the two steps between a command id and its effect: deciding whether the command has to
 * ask through a dialog first, and running it through the table of interface records. The first
 * tests need only an id and JSON parameters. The later ones build an AppState around a new
 * document, then check why a command is refused, which kind of error it returns and what it
 * changes in the state. Reasons and messages are compared as whole strings, so rewording one means
 * changing the row that holds it.
 */
#include "ui/frame/interface_commands.h"

#include "doc/construct.h"
#include "engine/executor.h"
#include "ui/ribbon/ribbon.h"
#include "ui/shell/control_dispatch.h"
#include "ui/shell/interface_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace calvera::ui {
namespace {

// The answer depends on what the parameters hold as well as on the id, and commands differ in what
// counts as given. A null name still makes file.rename ask, while a null levels is enough to keep
// the list.define dialog closed.
TEST(InterfaceCommands, DialogsOpenOnlyWithoutTheParametersTheyAskFor)
{
    struct Case {
        const char* id;
        const char* params;
        // nullopt expects no dialog for this id with these parameters.
        std::optional<std::string_view> dialog;
    };
    // For mailings.rules the rule picks the dialog: skipIf alone gives ruleSkipIf, and a rule that
    // is not a string, such as 3, falls back to ruleIf. Adding a field to the if rule leaves
    // nothing to ask. tools.templates opens its dialog even with a path, and the capital in
    // Para.tabs shows that ids match by exact case.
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
        // Several rows share an id, so the trace needs the parameters too to tell which row
        // failed.
        SCOPED_TRACE(std::string(c.id) + " " + c.params);
        EXPECT_EQ(dialog_for_command(c.id, *json::parse(c.params)), c.dialog);
    }
}

// The Alt Text form runs whichever command asked for it, so only its requests name the command.
TEST(InterfaceCommands, RequestsNameTheAskingCommandOnlyForTheDialogsThatRunIt)
{
    struct Case {
        const char* id;
        const char* dialog;
        const char* request;
    };
    // The last row pairs picture.altText with the tabs dialog and expects no command member: the
    // dialog, not the id, decides whether the asking command is named.
    const Case cases[] = {
        {"picture.altText", "altText", R"({"command":"picture.altText","open":"altText"})"},
        {"object.altText", "altText", R"({"command":"object.altText","open":"altText"})"},
        {"table.altText", "altText", R"({"command":"table.altText","open":"altText"})"},
        {"para.tabs", "tabs", R"({"open":"tabs"})"},
        {"layout.pageNumberFormat", "pageNumberFormat", R"({"open":"pageNumberFormat"})"},
        {"picture.altText", "tabs", R"({"open":"tabs"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Both sides are compared as JSON values, not as text, so spacing in the literals does not
        // matter.
        EXPECT_EQ(dialog_request(c.id, c.dialog), *json::parse(c.request));
    }
}

}
}

namespace calvera::ui {
namespace {

TEST(InterfaceCommandTable, EachIdOnceWithAHandler)
{
    std::set<std::string_view> seen;
    for (const InterfaceCommandSpec& spec : interface_commands()) {
        SCOPED_TRACE(spec.id);
        // The second half of the insert result is false when the id is already in the set, which
        // is how a duplicate shows.
        EXPECT_TRUE(seen.insert(spec.id).second) << "a second record would never be reached";
        EXPECT_TRUE(spec.handler);
        EXPECT_TRUE(spec.id.starts_with("ui."));
    }
    // The addresses are compared, so the lookup has to return the table's own record and not a
    // copy.
    EXPECT_EQ(interface_command("ui.dialog"), &*std::ranges::find(interface_commands(), "ui.dialog", &InterfaceCommandSpec::id));
    EXPECT_EQ(interface_command("ui.nothing"), nullptr);
}

// The ribbon and the menus grey what the table does not answer, or answers only in a state or for
// parameters the window is not in.
TEST(InterfaceCommandTable, AvailabilityComesFromTheRecords)
{
    // Nothing is selected in a new document, and the ui.crop row relies on that for its reason.
    AppState state{engine::session_new(doc::new_document())};
    struct Case {
        const char* id;
        const char* params;  // null: asked without parameters
        // An empty reason means the command can run.
        std::string_view reason;
    };
    // Asking about ui.dialog without parameters asks about the command as a whole and succeeds.
    // Asking with an empty object asks about that one call, which names no dialog, and is refused.
    const Case cases[] = {
        {"ui.tab", nullptr, ""},
        {"ui.dialog", nullptr, ""},
        {"ui.theme", nullptr, ""},
        {"ui.dialog", R"({"name":"toc"})", ""},
        {"ui.dialog", R"({"name":"noSuchDialog"})", "Not available in this version"},
        {"ui.dialog", "{}", "Not available in this version"},
        {"ui.crop", nullptr, "select a picture first"},
        {"ui.zotero.addNote", nullptr, "Not available in this version"},  // no citation manager here
        {"ui.changePicture", nullptr, "Not available in this version"},
        {"format.bold", R"({"anything":1})", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + (c.params ? c.params : "(none)"));
        // The two overloads ask different questions, so a null must not be turned into an empty
        // object here.
        const std::string_view reason =
            c.params ? unavailable_reason(state, c.id, *json::parse(c.params)) : unavailable_reason(state, c.id);
        EXPECT_EQ(reason, c.reason);
    }
}

// The kinds of errors reach the caller as kinds, the lower module's cause included; the text form
// is only for callers that show it.
TEST(InterfaceCommandTable, ErrorsKeepTheirKindAndCause)
{
    AppState state{engine::session_new(doc::new_document())};
    struct Case {
        const char* id;
        const char* params;
        engine::CommandErrorKind kind;
        std::string_view message;
    };
    // BadParams and NotAvailable put their kind in front of the message, while the Failed row
    // shows its text bare. Ids with and without the ui. prefix end in the same unknown command
    // error.
    const Case cases[] = {
        {"ui.documents.select", "{}", engine::CommandErrorKind::BadParams, "bad parameters: missing id"},
        {"ui.dialog", R"({"name":"noSuchDialog"})", engine::CommandErrorKind::BadParams,
         "bad parameters: no dialog is named `noSuchDialog`"},
        {"ui.crop", "{}", engine::CommandErrorKind::NotAvailable, "not available: ui.crop: select a picture first"},
        {"ui.move", R"({"x":1})", engine::CommandErrorKind::BadParams, "bad parameters: missing x/y"},
        {"ui.screenshot", "{}", engine::CommandErrorKind::Failed,
         "a screenshot waits for a presented frame: ask the control channel for it"},
        {"ui.nothing", "{}", engine::CommandErrorKind::UnknownCommand, "unknown command `ui.nothing`"},
        {"no.suchCommand", "{}", engine::CommandErrorKind::UnknownCommand, "unknown command `no.suchCommand`"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const json::Value params = *json::parse(c.params);
        const InterfaceResult result = execute_command(state, c.id, params);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind(), c.kind);
        EXPECT_EQ(result.error().message(), c.message);
        // The same call goes through the text form as well, whose error has to equal the message
        // of the typed one.
        const TabResult shown = dispatch_command(state, c.id, params);
        ASSERT_FALSE(shown);
        EXPECT_EQ(shown.error(), c.message);
    }

    // The path lies in the test's temporary directory under a name nothing here creates, so
    // opening it fails for want of the file.
    const std::string missing = (std::filesystem::path(::testing::TempDir()) / "no-such-file.docx").string();
    const InterfaceResult opened = execute_command(state, "file.open", json::Value::object({{"path", missing}}));
    ASSERT_FALSE(opened);
    // cause_of reaches through the command error to the file error beneath it, so a caller can
    // tell a missing file without reading the message.
    EXPECT_EQ(engine::cause_of<base::FileErrorKind>(opened.error()), base::FileErrorKind::NotFound)
        << opened.error().message();
}

TEST(InterfaceCommandTable, CommandsRunThroughTheirRecords)
{
    AppState state{engine::session_new(doc::new_document())};
    auto tab = execute_command(state, "ui.tab", json::Value::object({{"tab", "Insert"}}));
    ASSERT_TRUE(tab) << tab.error().message();
    EXPECT_EQ(state.ribbon_tab, "Insert");
    auto opened = execute_command(state, "ui.dialog", json::Value::object({{"name", "bookmark"}}));
    ASSERT_TRUE(opened) << opened.error().message();
    // The result alone would not prove that the dialog opened, so the state is checked too.
    ASSERT_TRUE(state.dialog);
    EXPECT_EQ(opened->to_compact(), R"({"dialog":"bookmark"})");
    auto queued = execute_command(state, "ui.text", json::Value::object({{"text", "x"}}));
    ASSERT_TRUE(queued) << queued.error().message();
    // ui.text is checked by its one entry in the input queue, not by any change to the document.
    EXPECT_EQ(state.control_input_queue.size(), 1u);
}

}
}
