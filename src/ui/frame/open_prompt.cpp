#include "ui/frame/open_prompt.h"

#include "docx/docx_error.h"
#include "engine/command_error.h"
#include "ui/frame/app_state.h"
#include "ui/frame/document_tabs.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/i18n/i18n.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>

namespace calvera::ui {

namespace {

constexpr float kPasswordFieldWidth = 220;

std::int64_t now_ms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string file_name_of(const json::Value& params)
{
    const json::Value* path = params.get("path");
    if (!path || !path->is_string())
        return "The document";
    const std::string_view p = path->str();
    const std::size_t slash = p.find_last_of('/');
    return std::string(slash == std::string_view::npos ? p : p.substr(slash + 1));
}

void record_item(AppState& state, std::string id)
{
    const ImVec2 low = ImGui::GetItemRectMin(), high = ImGui::GetItemRectMax();
    state.widgets.push_back({std::move(id), Rect{{low.x, low.y}, {high.x, high.y}}, true, false});
}

void clear_typed(PasswordPrompt& prompt)
{
    // The password does not stay in memory after it was used.
    std::memset(prompt.typed.data(), 0, prompt.typed.size());
}

}

tl::expected<json::Value, std::string> open_document_or_ask(AppState& state, const json::Value& params)
{
    OpenFailure failure;
    auto opened = open_in_new_tab(state, "file.open", params, now_ms(), &failure);
    if (opened)
        return opened;
    if (failure.needs_password) {
        ask_for_password(state, params);
        return json::Value::object({{"pending", "password"}});
    }
    show_notice(state, file_name_of(params) + ": " + opened.error());
    return opened;
}

void ask_for_password(AppState& state, const json::Value& params)
{
    state.password_prompt.emplace();
    state.password_prompt->name = file_name_of(params);
    state.password_prompt->request = params;
    // The dialog host shows it, as every dialog: one at a time, placed and focused alike.
    state.dialog = Dialog{std::string(kPasswordDialog)};
}

void answer_password_prompt(AppState& state, std::optional<std::string_view> password)
{
    if (!state.password_prompt)
        return;
    PasswordPrompt& prompt = *state.password_prompt;
    if (!password) {
        clear_typed(prompt);
        state.password_prompt.reset();
        state.canvas_focus_request = true;
        return;
    }
    if (password->empty())
        return;
    json::Value request = prompt.request.is_object() ? prompt.request : json::Value::object();
    request.set("password", json::Value(*password));
    OpenFailure failure;
    auto opened = open_in_new_tab(state, "file.open", request, now_ms(), &failure);
    if (opened) {
        clear_typed(prompt);
        state.password_prompt.reset();
        state.canvas_focus_request = true;
        return;
    }
    if (failure.wrong_password) {
        prompt.message = std::string(tr(kWrongPasswordText));
        clear_typed(prompt);
    } else {
        prompt.message = opened.error();
    }
}

void settle_password_prompt(AppState& state)
{
    // The window went (closed from its title bar, or another dialog took the slot): the open it
    // asked for is given up, and the password typed so far is wiped.
    if (state.password_prompt && !(state.dialog && state.dialog->kind == kPasswordDialog))
        answer_password_prompt(state, std::nullopt);
}

bool password_prompt_body(AppState& state, Dialog&)
{
    if (!state.password_prompt)
        return true;
    PasswordPrompt& prompt = *state.password_prompt;
    std::optional<std::optional<std::string>> answer;
    const bool rtl = state.interface_language == "ar";
    const std::array<FillArgument, 1> name = {{{"name", prompt.name}}};
    interface_text(tr_fill(tr("{name} is protected with a password."), name));
    ImGui::Dummy(ImVec2(0, 4));
    // The label leads the row: at the left, or at the right in Arabic with the field before it.
    const auto label = [&] {
        ImGui::AlignTextToFramePadding();
        interface_text(tr("Password:"));
    };
    if (!rtl) {
        label();
        ImGui::SameLine();
    }
    // While nothing is typed the field keeps the keyboard, so the password can be typed at once.
    if (prompt.typed[0] == '\0' && !prompt.field_active)
        ImGui::SetKeyboardFocusHere();
    ImGui::SetNextItemWidth(kPasswordFieldWidth);
    const bool had_keyboard = prompt.field_active;
    (void)ImGui::InputText("##password", prompt.typed.data(), prompt.typed.size(), ImGuiInputTextFlags_Password);
    prompt.field_active = ImGui::IsItemActive();
    // Enter in the field is OK; the field lets go of the keyboard on it.
    const bool entered = had_keyboard && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter));
    record_item(state, "password.field");
    if (rtl) {
        ImGui::SameLine();
        label();
    }
    if (!prompt.message.empty()) {
        // Shaped like every interface line, so an Arabic hint reads as Arabic.
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.82f, 0.23f, 0.23f, 1));
        interface_text(prompt.message);
        ImGui::PopStyleColor();
    }
    bool ok = false, cancel = false;
    const auto ok_button = [&] {
        ok = ImGui::Button((widget_label(tr("OK"), rtl) + "###password.ok").c_str(), ImVec2(88, 0));
        record_item(state, "password.ok");
    };
    const auto cancel_button = [&] {
        cancel = ImGui::Button((widget_label(tr("Cancel"), rtl) + "###password.cancel").c_str(), ImVec2(88, 0));
        record_item(state, "password.cancel");
    };
    if (!rtl) {
        ok_button();
        ImGui::SameLine();
        cancel_button();
    } else {
        // From the right edge: OK, then Cancel.
        const float row = 88 * 2 + ImGui::GetStyle().ItemSpacing.x;
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, ImGui::GetContentRegionAvail().x - row));
        cancel_button();
        ImGui::SameLine();
        ok_button();
    }
    if (cancel || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape)))
        answer.emplace(std::nullopt);
    else if (ok || entered)
        answer.emplace(std::string(prompt.typed.data()));
    if (answer)
        answer_password_prompt(state, *answer ? std::optional<std::string_view>(**answer) : std::nullopt);
    return !state.password_prompt;
}

}
