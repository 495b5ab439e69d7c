#include "close_flow_fixtures.h"

namespace calvera::ui {
namespace close_flow_fixtures {

void install_launcher(AppState& state, const std::shared_ptr<ScriptedLauncher>& script)
{
    state.file_dialog_hooks.launcher = [script](const FileDialogRequest& request) {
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

json::Value answer(std::string_view text)
{
    return json::Value::object({{"answer", text}});
}

}
}
