#include "ui/dialogs/file_dialogs.h"

#include "file_dialogs_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace file_dialogs_fixtures;

// "ui.openFileDialog" goes through the one pending slot, and the picked file opens in its own tab.
TEST(FileDialogs, TheOpenDialogCommandOpensThePickedDocument)
{
    const fs::path dir = fs::temp_directory_path() / ("calvera-opendialog-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string file = (dir / "letter.docx").string();
    {
        engine::Session writer = engine::session_new(doc::new_document());
        ASSERT_TRUE(engine::execute(writer, "text.insert", json::Value::object({{"text", "Dear reader"}})));
        ASSERT_TRUE(engine::execute(writer, "file.save", json::Value::object({{"path", file}})));
    }
    AppState state = blank_state();
    std::optional<base::chan::Sender<FileDialogReply>> held;
    state.file_dialog_hooks->launcher = [&held](const FileDialogRequest&) {
        auto [sender, receiver] = base::chan::unbounded<FileDialogReply>();
        held = std::move(sender);
        return std::move(receiver);
    };
    EXPECT_EQ(dispatch_command(state, "ui.openFileDialog", json::Value::object())->to_compact(),
              R"({"pending":"openFileDialog"})");
    EXPECT_EQ(dispatch_command(state, "ui.openFileDialog", json::Value::object()).error(),
              "A file dialog is already open.");
    ASSERT_TRUE(held);
    (void)held->send(FileDialogPicked{file});
    const FileDialogOutcome opened = poll_file_dialog(state);
    ASSERT_TRUE(std::holds_alternative<DialogReply>(opened));
    ASSERT_TRUE(std::get<DialogReply>(opened)) << std::get<DialogReply>(opened).error();
    EXPECT_EQ(state.session.file_path, std::optional<std::string>(file));
    EXPECT_EQ(state.workspace.tab_order.size(), 1u);
    auto text = engine::execute(state.session, "document.text", json::Value::object());
    ASSERT_TRUE(text);
    EXPECT_EQ(std::string(*text->get("text")->as_string()), "Dear reader");
    fs::remove_all(dir);
}

// Revisions are kept for the files a save binds the session to: those that read back as the
// document written. Exports such as Markdown or PDF and the Word 97-2003 files we only read are not.
TEST(FileDialogs, EditableDocumentsAreThoseThatReadBackAsWritten)
{
    struct Case {
        std::string_view path;
        bool editable;
    };
    const Case cases[] = {
        {"a.docx", true}, {"a.DOCM", true}, {"a.dotx", true}, {"a.dotm", true}, {"a.json", true},
        {"a.odt", true},  {"a.rtf", true},  {"a.xml", true},  {"a.doc", false}, {"a.md", false},
        {"a.txt", false}, {"a.html", false}, {"a.pdf", false}, {"a.png", false}, {"a", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(is_editable_document_path(c.path), c.editable);
    }
}

}
}
