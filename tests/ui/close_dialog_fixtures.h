#pragma once

// What the close dialog tests share, for the files that hold them by subject: frames of the toolkit
// that draw and click the dialogs, and a state with a Close documents dialog open.

#include "doc/construct.h"
#include "ui/frame/app_state.h"
#include "ui/dialogs/close_dialog.h"
#include "ui/dialogs/dialog_host.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>

struct ImGuiWindow;

namespace calvera::ui {
namespace close_dialog_fixtures {

// Frames of the toolkit without a window, drawing the close dialogs of one state through the dialog
// host, as the window does; clicks land on the places the dialogs recorded in the frame before.
class DialogFrames {
public:
    DialogFrames()
    {
        m_context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(1200, 800);
        io.Fonts->AddFontDefault();
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    ~DialogFrames() { ImGui::DestroyContext(m_context); }
    DialogFrames(const DialogFrames&) = delete;
    DialogFrames& operator=(const DialogFrames&) = delete;

    void frame(AppState& state, const std::function<void(ImGuiIO&)>& input = {})
    {
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = 1.0f / 60;
        io.MouseDown[0] = false;
        if (input)
            input(io);
        state.widgets.clear();
        ImGui::NewFrame();
        draw_close_dialogs(state, 0);
        dialog_host_show(state);
        ImGui::Render();
    }

    // Settles the layout, then presses and releases the primary button on the widget's centre.
    void click(AppState& state, const std::string& widget_id, Point2 offset = {0, 0})
    {
        frame(state);
        frame(state);
        const WidgetRecord* w = find(state, widget_id);
        ASSERT_TRUE(w) << widget_id;
        const ImVec2 at((w->rect.min.x + w->rect.max.x) / 2 + offset.x, (w->rect.min.y + w->rect.max.y) / 2 + offset.y);
        frame(state, [&](ImGuiIO& io) { io.MousePos = at; });
        frame(state, [&](ImGuiIO& io) {
            io.MousePos = at;
            io.MouseDown[0] = true;
        });
        frame(state, [&](ImGuiIO& io) { io.MousePos = at; });
    }

    static const WidgetRecord* find(const AppState& state, std::string_view id)
    {
        for (const WidgetRecord& w : state.widgets)
            if (w.id == id)
                return &w;
        return nullptr;
    }

    // The child area of the dialog whose name holds `part`, if one was drawn in the last frame.
    // Defined beside the first tests that read it, in a file that includes the toolkit's internals.
    static const ImGuiWindow* child(std::string_view part);

private:
    ImGuiContext* m_context = nullptr;
};

inline AppState review_state(std::string language = "en")
{
    AppState state(engine::session_new(doc::new_document()));
    state.interface_language = std::move(language);
    CloseReview review;
    review.ids = {1, 2};
    review.rows.push_back(CloseRow{"Letter", "Letter.docx", "docs/Letter.docx", std::nullopt, 1});
    review.rows.push_back(CloseRow{"Draft", "Draft.docx", std::nullopt, std::nullopt, 2});
    state.close.review = std::move(review);
    return state;
}

}
}
