#include "ui/icon_painter.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <string>

namespace calvera::ui {
namespace {

TEST(IconPainter, NamesMatchExactly)
{
    struct Case {
        std::string name;
        bool drawn;
    };
    const Case cases[] = {
        {"close", true},  {"bold", true},  {"fontcolor", true},
        {"Close", false},  // case matters: the placeholder
        {"closeclosecloseab", false},  // 17 characters: no catalogue name is that long
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(icon_is_drawn(c.name), c.drawn);
    }
}

// The extent of what was drawn, from the list's vertices.
Rect drawn_bounds(const ImDrawList& list, int first_vertex)
{
    Rect r{{1e9f, 1e9f}, {-1e9f, -1e9f}};
    for (int i = first_vertex; i < list.VtxBuffer.Size; ++i) {
        const ImVec2 p = list.VtxBuffer[i].pos;
        r.min.x = std::min(r.min.x, p.x);
        r.min.y = std::min(r.min.y, p.y);
        r.max.x = std::max(r.max.x, p.x);
        r.max.y = std::max(r.max.y, p.y);
    }
    return r;
}

TEST(IconPainter, DrawingsAreSquareAndCentred)
{
    ImGuiContext* context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(200, 200);
    io.Fonts->AddFontDefault();
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    ImGui::NewFrame();
    ImDrawList* list = ImGui::GetForegroundDrawList();

    // "close" is two lines from (5, 5) to (15, 15) of the 20-unit grid: in a 40 x 20 rectangle a
    // unit is a point and the grid starts 10 points in, so the cross spans 15..25 across and 5..15
    // down, widened by half the 1.25-point line and the antialiasing fringe.
    const int first = list->VtxBuffer.Size;
    paint_icon(list, Rect{{0, 0}, {40, 20}}, "close", IM_COL32(0, 0, 0, 255), IM_COL32(0, 0, 255, 255));
    const Rect cross = drawn_bounds(*list, first);
    EXPECT_NEAR(cross.min.x, 15, 1.5f);
    EXPECT_NEAR(cross.max.x, 25, 1.5f);
    EXPECT_NEAR(cross.min.y, 5, 1.5f);
    EXPECT_NEAR(cross.max.y, 15, 1.5f);
    // The toolkit moves thin lines half a pixel onto pixel centres.
    EXPECT_NEAR((cross.min.x + cross.max.x) / 2, 20, 0.51f);

    // An unknown name gets the framed placeholder, inset 12 % of the width on every side.
    const int placeholder = list->VtxBuffer.Size;
    paint_icon(list, Rect{{100, 100}, {150, 150}}, "Close", IM_COL32(0, 0, 0, 255), IM_COL32(0, 0, 255, 255));
    const Rect frame = drawn_bounds(*list, placeholder);
    EXPECT_NEAR(frame.min.x, 106, 1.5f);
    EXPECT_NEAR(frame.max.x, 144, 1.5f);

    ImGui::EndFrame();
    ImGui::DestroyContext(context);
}

}
}
