/*
 * Queues messages in the application state and shows the front one in a centred window, one at a
 * time. post_status_message fills the queue; draw_startup_open_errors, called once a frame, draws
 * the window and removes the front message when it is confirmed or closed. Both set a shared
 * countdown that asks for further frames.
 */
#include "ui/system/startup_open_errors.h"

#include "ui/dialogs/file_dialogs.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/widgets/item_rect.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

namespace calvera::ui {

namespace {

constexpr float kWindowWidth = 480;
constexpr float kButtonWidth = 88;

// Uses the rectangle of the item drawn last, so it must directly follow the item it names.
void record_item(AppState& state, std::string id)
{
    state.widgets.push_back({std::move(id), last_item_rect(), true, false});
}

}

void post_status_message(AppState& state, std::string message)
{
    show_notice(state, message);
    state.startup_open_errors.push_back(std::move(message));
    state.startup_open_errors_settle = 2;
}

bool draw_startup_open_errors(AppState& state)
{
    if (state.startup_open_errors.empty())
        return false;
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_Always,
                            ImVec2(0.5f, 0.5f));
    // A height of 0 lets the window fit its text, which can take a further frame after the message
    // changes.
    ImGui::SetNextWindowSize(ImVec2(kWindowWidth, 0), ImGuiCond_Always);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize;
    const bool rtl = state.interface_language == "ar";
    // ImGui takes the window's identity from the part after "###", so a translated title keeps the
    // same window.
    const std::string title = widget_label(tr("Open"), rtl) + "###norvel_startup_open_error";
    bool open = true;
    bool done = false;
    if (ImGui::Begin(title.c_str(), &open, flags)) {
        record_item(state, "norvel_startup_open_error");
        ImGui::PushTextWrapPos(0);
        interface_text(state.startup_open_errors.front());
        ImGui::PopTextWrapPos();
        ImGui::Dummy(ImVec2(0, 4));
        done = ImGui::Button((widget_label(tr("OK"), rtl) + "###startup_open_error.ok").c_str(),
                             ImVec2(kButtonWidth, 0));
        record_item(state, "startup_open_error.ok");
    }
    // ImGui needs this call even when Begin returned false.
    ImGui::End();
    if (done || !open) {
        state.startup_open_errors.pop_front();
        // With another message waiting, this call and the next two return true, as the count goes
        // 2, 1, 0; the one after returns false.
        state.startup_open_errors_settle = state.startup_open_errors.empty() ? 0 : 2;
        return !state.startup_open_errors.empty();
    }
    if (state.startup_open_errors_settle > 0) {
        --state.startup_open_errors_settle;
        return true;
    }
    return false;
}

}
