// The frame of a card in the toolkit's own frames: its content sits the margin inside on every
// side, wrapped text keeps the right margin, and the window's row width comes back afterwards.

#include "ui/widgets/group_frame.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <functional>
#include <string>

namespace calvera::ui {
namespace {

struct Seen {
    float outer_room = 0;
    float inner_room = 0;
    ImVec2 content_at;
    ImVec2 content_max;
    ImVec2 wrapped_max;
    Rect frame;
    float room_after = 0;
    ImVec2 cursor_after;
};

// One frame of a 300-point window with a card at (10, 10) holding `content`.
Seen one_frame(const std::function<void()>& content)
{
    ImGuiContext* context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(800, 600);
    io.DeltaTime = 1.0f / 60;
    io.Fonts->AddFontDefault();
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(300, 400));
    ImGui::Begin("host", nullptr, ImGuiWindowFlags_NoDecoration);
    ImGui::SetCursorScreenPos(ImVec2(10, 10));
    Seen seen;
    seen.outer_room = ImGui::GetContentRegionAvail().x;
    const GroupFrame card = begin_group_frame();
    seen.inner_room = ImGui::GetContentRegionAvail().x;
    seen.content_at = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(50, 20));
    seen.content_max = ImGui::GetItemRectMax();
    content();
    seen.wrapped_max = ImGui::GetItemRectMax();
    seen.frame = end_group_frame(card, IM_COL32(0, 0, 0, 255));
    seen.cursor_after = ImGui::GetCursorScreenPos();
    seen.room_after = ImGui::GetContentRegionAvail().x;
    ImGui::End();
    ImGui::Render();
    ImGui::DestroyContext(context);
    return seen;
}

TEST(GroupFrame, TheContentSitsTheMarginInsideOnEverySide)
{
    const Seen seen = one_frame([] {});
    EXPECT_FLOAT_EQ(seen.content_at.x, 10 + kGroupFrameMargin);
    EXPECT_FLOAT_EQ(seen.content_at.y, 10 + kGroupFrameMargin);
    EXPECT_FLOAT_EQ(seen.frame.min.x, 10);
    EXPECT_FLOAT_EQ(seen.frame.min.y, 10);
    EXPECT_FLOAT_EQ(seen.frame.width(), seen.outer_room) << "as wide as the row";
    EXPECT_FLOAT_EQ(seen.frame.max.y, seen.content_max.y + kGroupFrameMargin);
    EXPECT_FLOAT_EQ(seen.inner_room, seen.outer_room - 2 * kGroupFrameMargin);
    // Afterwards the window's rows are as wide as before, and the next item starts below the frame.
    EXPECT_FLOAT_EQ(seen.room_after, seen.outer_room + 10 - seen.cursor_after.x);
    EXPECT_GT(seen.cursor_after.y, seen.frame.max.y);
}

TEST(GroupFrame, WrappedTextKeepsTheRightMargin)
{
    const Seen seen = one_frame([] {
        ImGui::TextWrapped("%s", std::string(40, 'w').append(" ").append(std::string(40, 'w')).c_str());
    });
    EXPECT_LE(seen.wrapped_max.x, seen.frame.max.x - kGroupFrameMargin);
    EXPECT_FLOAT_EQ(seen.frame.max.y, seen.wrapped_max.y + kGroupFrameMargin) << "the frame grows with its content";
}

}
}
