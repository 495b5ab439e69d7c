/*
 * Checks the dialog host at three levels: the registry and the command that opens a dialog, the
 * record that decides how long a window is held in place, and whole ImGui frames run without a
 * window. Opening goes through dispatch_command, which leaves the chosen kind in state.dialog;
 * dialog_host_show is then called once a frame on that state and empties it on Escape. The
 * placement checks need no ImGui context, since they work on a bare optional record.
 */
#include "ui/dialogs/dialog_host.h"

#include "doc/construct.h"
#include "ui/frame/app_state.h"
#include "ui/shell/control_dispatch.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace calvera::ui {
namespace {

TEST(DialogHost, RegistryAndTheOpeningCommand)
{
    const auto registry = dialog_registry();
    ASSERT_FALSE(registry.empty());
    // is_sorted lets equal neighbours pass, so this proves order and not uniqueness. A duplicate
    // kind would fail the address check below, as one lookup cannot return both entries.
    EXPECT_TRUE(std::is_sorted(registry.begin(), registry.end(),
                               [](const DialogSpec& a, const DialogSpec& b) { return a.kind < b.kind; }));
    for (const DialogSpec& spec : registry) {
        EXPECT_EQ(find_dialog(spec.kind), &spec);
        EXPECT_FALSE(spec.title.empty());
        EXPECT_NE(spec.body, nullptr);
    }
    // The lookup is exact about case: "about" opens a dialog further down, "About" finds none.
    EXPECT_EQ(find_dialog("About"), nullptr);

    AppState state{engine::session_new(doc::new_document())};
    // Names the registry does not hold are left to the command table.
    for (const json::Value& params : {json::Value::object({{"name", "nosuch"}}), json::Value::object({{"name", 3}}),
                                      json::Value::object({})}) {
        EXPECT_FALSE(dialog_command(state, "ui.dialog", params)) << params.to_compact();
        EXPECT_FALSE(state.dialog);
    }
    EXPECT_FALSE(dialog_command(state, "ui.dialogs", json::Value::object({{"name", "about"}})));
    const TabResult opened = dispatch_command(state, "ui.dialog", json::Value::object({{"name", "about"}}));
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->to_compact(), R"({"dialog":"about"})");
    ASSERT_TRUE(state.dialog);
    EXPECT_EQ(state.dialog->kind, "about");
}

TEST(DialogHost, PlacementIsHeldForTwoFramesAndForgottenBetweenOpenings)
{
    std::optional<DialogPlacement> record;
    EXPECT_TRUE(dialog_anchored(record, "dialog/Font"));
    dialog_shown(record, "dialog/Font");
    EXPECT_TRUE(dialog_anchored(record, "dialog/Font"));
    dialog_shown(record, "dialog/Font");
    EXPECT_FALSE(dialog_anchored(record, "dialog/Font")) << "free from the third frame";
    dialog_shown(record, "dialog/Font");
    // Three reports were made for this window, yet the count stays at 2.
    EXPECT_EQ(record->shown, 2);
    EXPECT_TRUE(dialog_anchored(record, "dialog/Paragraph")) << "another window starts centred";
    dialog_shown(record, "dialog/Paragraph");
    EXPECT_EQ(record->shown, 1);
}

// Frames of the toolkit without a window: the host shows the dialog, keeps it open from frame to
// frame, and closes it on Escape with the focus handed back to the canvas.
TEST(DialogHost, ShowsKeepsAndClosesTheDialog)
{
    ImGuiContext* context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1000, 700);
    io.Fonts->AddFontDefault();
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    // Asking for the pixels builds the font atlas, which NewFrame needs; no renderer does it here.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    io.KeyMap[ImGuiKey_Escape] = 1;
    io.KeyMap[ImGuiKey_Enter] = 2;

    AppState state{engine::session_new(doc::new_document())};
    ASSERT_TRUE(dispatch_command(state, "ui.dialog", json::Value::object({{"name", "about"}})));
    const auto frame = [&](bool escape) {
        io.DeltaTime = 1.0f / 60;
        // The key is set before NewFrame, which samples KeysDown, and let go after Render so that
        // a press lasts one frame. Index 1 is the one mapped to Escape above.
        io.KeysDown[1] = escape;
        ImGui::NewFrame();
        dialog_host_show(state);
        ImGui::Render();
        io.KeysDown[1] = false;
    };
    for (int i = 0; i < 4; ++i) {
        frame(false);
        ASSERT_TRUE(state.dialog) << "frame " << i;
    }
    // The window is centred 40 px above the middle while it settles, at least the least width.
    ImGuiWindow* window = ImGui::FindWindowByName("###dialog/About Norvel Calvera");
    ASSERT_NE(window, nullptr);
    EXPECT_GE(window->Size.x, kDialogMinWidth);
    EXPECT_NEAR(window->Pos.y + window->Size.y / 2, 350 - 40, 2);
    EXPECT_NEAR(window->Pos.x + window->Size.x / 2, 500, 2);
    EXPECT_FALSE(state.canvas_focus_request);
    frame(true);
    EXPECT_FALSE(state.dialog);
    EXPECT_TRUE(state.canvas_focus_request);
    ImGui::DestroyContext(context);
}

}
}
