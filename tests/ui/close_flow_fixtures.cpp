/*
 * Builds the desk on which the close flow tests run: a state with real sessions and tabs, whose
 * file dialogs are answered by a script. Desk sets up the state and launcher, open() adds
 * documents, and run() sends commands as the interface would. The text helpers read a session or a
 * saved file back through the engine, so tests compare words and not bytes.
 */
#include "close_flow_fixtures.h"
#include "ui/dialogs/file_dialogs.h"

namespace calvera::ui {
namespace close_flow_fixtures {

// The launcher holds its own share of the script, which therefore lives as long as the launcher
// does. Every request is recorded. With hold_next the sender is kept, leaving that one dialog
// waiting; otherwise the next queued answer is sent at once, or an empty pick if none is queued.
void install_launcher(AppState& state, const std::shared_ptr<ScriptedLauncher>& script)
{
    state.file_dialog_hooks->launcher = [script](const FileDialogRequest& request) {
        script->requests.push_back(request);
        auto [sender, receiver] = base::chan::unbounded<FileDialogReply>();
        if (script->hold_next) {
            script->hold_next = false;
            script->held = std::move(sender);
        } else {
            FileDialogReply answer = FileDialogPicked{};
            if (!script->answers.empty()) {
                answer = script->answers.front();
                script->answers.pop_front();
            }
            (void)sender.send(answer);
        }
        return std::move(receiver);
    };
}

// The command runs on a copy because execute takes a session it may change, and this one is const.
std::string text_of(const engine::Session& session)
{
    engine::Session copy = session;
    auto text = engine::execute(copy, "document.text", json::Value::object());
    return text ? std::string(*text->get("text")->as_string()) : "error";
}

std::string text_of_file(const std::string& path)
{
    engine::Session reader = engine::session_new(doc::new_document());
    if (!engine::execute(reader, "file.open", json::Value::object({{"path", path}})))
        return "unreadable";
    return text_of(reader);
}

Desk::Desk() : state(engine::session_new(doc::new_document()))
{
    state.workspace.start_placeholder = state.session.generation;
    init_document_tabs(state, kNow);
    install_launcher(state, dialogs);
}

// The text goes in before the save and " more" after it, so a dirty document differs from its
// file. Without a path, dirty has no effect.
std::uint64_t Desk::open(std::string_view text, std::optional<std::string> path, bool dirty)
{
    EXPECT_TRUE(open_in_new_tab(state, "file.new", json::Value::object(), kNow));
    if (!text.empty()) {
        EXPECT_TRUE(engine::execute(state.session, "text.insert", json::Value::object({{"text", text}})));
    }
    if (path) {
        EXPECT_TRUE(engine::execute(state.session, "file.save", json::Value::object({{"path", *path}})));
        if (dirty) {
            EXPECT_TRUE(engine::execute(state.session, "text.insert", json::Value::object({{"text", " more"}})));
        }
    }
    return state.workspace.active_tab;
}

// A refused command becomes an object with an "error" member, so a test can compare either outcome
// as JSON.
json::Value Desk::run(std::string_view id, json::Value params)
{
    auto reply = dispatch_command(state, id, params);
    return reply ? *reply : json::Value::object({{"error", reply.error()}});
}

bool Desk::is_open(std::uint64_t tab) const
{
    return std::find(state.workspace.tab_order.begin(), state.workspace.tab_order.end(), tab) !=
           state.workspace.tab_order.end();
}

json::Value answer(std::string_view text)
{
    return json::Value::object({{"answer", text}});
}

}
}
