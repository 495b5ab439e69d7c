#include "ui/panes/agents_pane.h"

#include "ai-config/agents_panel.h"
#include "ai-config/errors.h"
#include "ai-config/storage.h"
#include "base/thread.h"
#include "base/utf8.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/cmd/edit/ocr_text.h"
#include "engine/executor.h"
#include "ocr/ocr_job.h"
#include "ui/chrome/chrome_text.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/frame/app_state.h"
#include "ui/frame/document_tabs.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/theme/appearance.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <algorithm>

namespace calvera::ui {

namespace {

constexpr float kButtonHeight = 28;
constexpr float kButtonMinWidth = 84;
constexpr std::size_t kShownLines = 8;

// The saved settings' first choice for this program's task, resolved to its profile.
[[nodiscard]] tl::expected<ai::ResolvedAiRoute, std::string> saved_route()
{
    auto root = ai::ai_config_root();
    if (!root)
        return tl::make_unexpected(std::string("Shared AI settings are unavailable."));
    auto config = ai::load_ai_config(*root);
    if (!config)
        return tl::make_unexpected(std::string("Shared AI settings are unavailable."));
    const ai::AppRoutes* app = config->apps.get(std::string(ai::kOwnApp));
    const ai::TaskRoute* route = app ? app->tasks.get(std::string(kAgentsTask)) : nullptr;
    if (!route || route->choices.empty())
        return tl::make_unexpected(std::string(ai::message(ai::AiRequestError::NoRoute, ai::RequestContext::Translation)));
    auto resolved = ai::resolve_ai_route(*config, ai::kOwnApp, kAgentsTask, route->choices.front());
    if (!resolved)
        return tl::make_unexpected(std::string(ai::message(resolved.error(), ai::RequestContext::Translation)));
    return *resolved;
}

bool request_holds(const AppState& state, const AgentsPane& pane)
{
    return !operation_gate(state) && state.session.generation == pane.generation &&
           state.session.revision == pane.revision && state.session.selection == pane.selection;
}

float button_width(const std::string& label)
{
    return std::max(kButtonMinWidth,
                    ImGui::CalcTextSize(label.c_str(), nullptr, true).x + ImGui::GetStyle().FramePadding.x * 2);
}

bool pane_button(AppState& state, std::string_view english, std::string_view id, bool enabled, bool accent)
{
    const std::string label = widget_label(tr(english), dialog_rtl()) + "###" + std::string(id);
    const ThemePalette palette = current_palette(state);
    if (accent) {
        ImGui::PushStyleColor(ImGuiCol_Button, ImGui::ColorConvertU32ToFloat4(palette.accent));
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImGui::ColorConvertU32ToFloat4(palette.accent_shade));
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImGui::ColorConvertU32ToFloat4(palette.accent_strong));
        ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(palette.on_accent));
    }
    if (!enabled)
        ImGui::BeginDisabled();
    const bool clicked = ImGui::Button(label.c_str(), ImVec2(button_width(label), kButtonHeight));
    if (!enabled)
        ImGui::EndDisabled();
    if (accent)
        ImGui::PopStyleColor(4);
    record_dialog_control(state, id);
    state.widgets.back().enabled = enabled;
    return clicked && enabled;
}

// Text of either script in a framed box, each line from the edge its script reads from.
void text_box(AppState& state, std::string_view id, std::string_view text, float width)
{
    const ThemePalette palette = current_palette(state);
    const float line_height = ImGui::GetTextLineHeightWithSpacing();
    const ImVec2 padding = ImGui::GetStyle().FramePadding;
    const std::size_t lines = std::min<std::size_t>(
        kShownLines, 1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
    const float height = static_cast<float>(std::max<std::size_t>(lines, 2)) * line_height + 2 * padding.y;
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ImVec2 end(at.x + width, at.y + height);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(at, end, palette.input_fill, ImGui::GetStyle().FrameRounding);
    dl->AddRect(at, end, palette.input_border, ImGui::GetStyle().FrameRounding);
    dl->PushClipRect(at, end, true);
    const float size = ImGui::GetFontSize();
    float y = at.y + padding.y;
    std::string_view rest = text;
    while (y < end.y) {
        const std::size_t cut = rest.find('\n');
        const std::string_view line = rest.substr(0, cut);
        const bool rtl = ocr::is_mostly_arabic(line);
        const ChromeTextSize extent = chrome_text_size(size, line, rtl);
        chrome_text(dl, size, ImVec2(rtl ? end.x - padding.x - extent.width : at.x + padding.x, y), palette.text, line, rtl);
        y += line_height;
        if (cut == std::string_view::npos)
            break;
        rest.remove_prefix(cut + 1);
    }
    dl->PopClipRect();
    ImGui::Dummy(ImVec2(width, height));
    record_dialog_control(state, id);
    note_drawn_text(text);
}

// The text broken at spaces into lines no wider than `width`: the label draws one shaped line per
// line feed and does not wrap, and a provider's message is longer than the panel is wide.
std::string wrapped(std::string_view text, float width, bool rtl)
{
    const float size = ImGui::GetFontSize();
    std::string out;
    std::string line;
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t space = std::min(text.find(' ', at), text.size());
        const std::string_view word = text.substr(at, space - at);
        std::string longer = line.empty() ? std::string(word) : line + " " + std::string(word);
        if (!line.empty() && chrome_text_size(size, longer, rtl).width > width) {
            out += line + "\n";
            line = std::string(word);
        } else {
            line = std::move(longer);
        }
        at = space + 1;
    }
    return out + line;
}

}

AgentsPane& agents_pane(AppState& state)
{
    if (!state.agents)
        state.agents = std::make_shared<AgentsPane>();
    return *state.agents;
}

bool agents_task_running(const AppState& state)
{
    return state.agents && state.agents->job && state.dialog && state.dialog->kind == kAgentsDialog;
}

void open_agents_pane(AppState& state)
{
    AgentsPane& pane = agents_pane(state);
    if (pane.job)
        pane.job->cancel->store(true);
    AgentsSender send = std::move(pane.send);
    pane = AgentsPane{};
    pane.send = std::move(send);
    const doc::Pos focus = state.session.selection.focus;
    const doc::Paragraph* paragraph = doc::paragraph_at(state.session.document, focus.story, focus.path);
    if (paragraph && !base::trim_whitespace(paragraph->text()).empty()) {
        doc::Pos start = focus;
        start.off = 0;
        doc::Pos end = focus;
        end.off = paragraph->text().size();
        state.session.selection = engine::Selection{start, end};
        pane.text = paragraph->text();
        const bool arabic = ocr::is_mostly_arabic(pane.text);
        pane.source = arabic ? "ar" : "en";
        pane.target = arabic ? "en" : "ar";
    } else {
        pane.message = std::string(kAgentsNoParagraph);
    }
    pane.generation = state.session.generation;
    pane.revision = state.session.revision;
    pane.selection = state.session.selection;
    if (auto route = saved_route())
        pane.route = std::move(*route);
    else if (!pane.message)
        pane.message = route.error();
    state.dialog = Dialog{std::string(kAgentsDialog), json::Value::object(), json::Value::object()};
}

bool run_agents_task(AppState& state)
{
    AgentsPane& pane = agents_pane(state);
    if (pane.job || !pane.route || pane.text.empty())
        return false;
    if (!request_holds(state, pane)) {
        pane.message = std::string(kAgentsStale);
        return false;
    }
    // The click is the permission for this route: the request carries it as the allowed one.
    auto request = ai::build_translation_request(*pane.route, *pane.route, pane.source, pane.target, pane.text);
    if (!request) {
        pane.message = std::string(ai::message(request.error(), ai::RequestContext::Translation));
        return false;
    }
    auto [sender, receiver] = base::chan::bounded<AgentsOutcome>(1);
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    AgentsSender send = pane.send ? pane.send : AgentsSender(ai::run_translation_request);
    const bool started = base::spawn_thread(
        "ai task", [request = std::move(*request), sender = std::move(sender), cancel, send = std::move(send)]() mutable {
            (void)sender.send(send(std::move(request), *cancel));
        });
    if (!started) {
        pane.message = std::string(ai::message(ai::AiRequestError::Unavailable, ai::RequestContext::Translation));
        return false;
    }
    pane.job = AgentsJob{std::move(receiver), std::move(cancel)};
    pane.result.reset();
    pane.message.reset();
    return true;
}

void poll_agents_task(AppState& state)
{
    if (!state.agents || !state.agents->job)
        return;
    AgentsPane& pane = *state.agents;
    auto received = pane.job->answers.try_recv();
    if (received.status == base::chan::RecvStatus::Empty || received.status == base::chan::RecvStatus::TimedOut)
        return;
    pane.job.reset();
    if (received.status != base::chan::RecvStatus::Ok) {
        pane.message = std::string(ai::message(ai::AiRequestError::Unavailable, ai::RequestContext::Translation));
        return;
    }
    if (*received.value)
        pane.result = std::move(**received.value);
    else
        pane.message = std::string(ai::message(received.value->error(), ai::RequestContext::Translation));
}

tl::expected<json::Value, std::string> accept_agents_result(AppState& state)
{
    AgentsPane& pane = agents_pane(state);
    if (!pane.result)
        return tl::make_unexpected(std::string("no result to accept"));
    if (!request_holds(state, pane)) {
        pane.message = std::string(kAgentsStale);
        return tl::make_unexpected(std::string(tr(kAgentsStale)));
    }
    engine::ensure_session_command(state.session, engine::translate_text_spec());
    auto replaced = engine::execute(state.session, "edit.translateText", json::Value::object({{"text", *pane.result}}));
    if (!replaced) {
        pane.message = replaced.error().message();
        return tl::make_unexpected(replaced.error().message());
    }
    AgentsSender send = std::move(pane.send);
    pane = AgentsPane{};
    pane.send = std::move(send);
    state.canvas_focus_request = true;
    return std::move(*replaced);
}

std::optional<tl::expected<json::Value, std::string>> agents_command(AppState& state, std::string_view id)
{
    if (id != "ui.agents")
        return std::nullopt;
    open_agents_pane(state);
    return json::Value::object({{"dialog", std::string(kAgentsDialog)}});
}

bool agents_pane_body(AppState& state, Dialog& dialog)
{
    AgentsPane& pane = agents_pane(state);
    poll_agents_task(state);
    if (pane.result && !request_holds(state, pane))
        pane.message = std::string(kAgentsStale);
    const bool stale = pane.message && *pane.message == kAgentsStale;
    const bool rtl = dialog_rtl();

    section_heading(tr_noop("Task"));
    form_label(tr_noop("Translation"));
    if (pane.route) {
        const std::string route = pane.route->profile.name + " · " + pane.route->profile.model;
        start_mirrored_row(ImGui::CalcTextSize(route.c_str()).x);
        form_text(route);
        record_dialog_control(state, "agents.route");
    }
    section_heading(tr_noop("Selected paragraph"));
    text_box(state, "agents.source", pane.text, kAgentsWidth);
    if (pane.job) {
        form_label(tr_noop("Waiting for the provider…"));
        record_dialog_control(state, "agents.running");
    }
    if (pane.message) {
        form_message_label(state, wrapped(tr(*pane.message), kAgentsWidth, rtl));
        record_dialog_control(state, "agents.message");
    }
    if (pane.result) {
        section_heading(tr_noop("Result"));
        text_box(state, "agents.result", *pane.result, kAgentsWidth);
    }

    ImGui::Dummy(ImVec2(0, 8));
    const std::string_view run_label = pane.result ? tr_noop("Run again") : tr_noop("Run");
    const float row = 3 * kButtonMinWidth + 2 * ImGui::GetStyle().ItemSpacing.x;
    start_mirrored_row(row);
    bool run = false, accept = false, close = false;
    const bool can_run = pane.route && !pane.text.empty() && !pane.job && !stale;
    const bool can_accept = pane.result && !pane.job && !stale;
    const auto run_button = [&] { run = pane_button(state, run_label, "agents.run", can_run, !pane.result); };
    const auto accept_button = [&] { accept = pane_button(state, tr_noop("Accept"), "agents.accept", can_accept, true); };
    const auto close_button = [&] { close = pane_button(state, tr_noop("Close"), "agents.close", true, false); };
    if (rtl) {
        close_button();
        ImGui::SameLine();
        accept_button();
        ImGui::SameLine();
        run_button();
    } else {
        run_button();
        ImGui::SameLine();
        accept_button();
        ImGui::SameLine();
        close_button();
    }
    dialog.form = json::Value::object({{"running", pane.job.has_value()},
                                       {"result", pane.result ? *pane.result : std::string()},
                                       {"message", pane.message ? *pane.message : std::string()}});
    if (run)
        (void)run_agents_task(state);
    if (accept && accept_agents_result(state))
        return true;
    if (close || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
        if (pane.job)
            pane.job->cancel->store(true);
        pane.job.reset();
        return true;
    }
    return false;
}

}
