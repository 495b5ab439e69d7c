#include "ui/theme/icon_painter.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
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

namespace calvera::ui {
namespace {

// Whether the list holds a quad textured with the glyph `c` of `font`.
bool draws_glyph_of(const ImDrawList& list, int first_vertex, ImFont* font, ImWchar c)
{
    const ImFontGlyph* glyph = font->FindGlyphNoFallback(c);
    if (!glyph)
        return false;
    for (int i = first_vertex; i < list.VtxBuffer.Size; ++i) {
        const ImVec2 uv = list.VtxBuffer[i].uv;
        if (std::abs(uv.x - glyph->U0) < 1e-6f && std::abs(uv.y - glyph->V0) < 1e-6f)
            return true;
    }
    return false;
}

TEST(IconPainter, LetterIconsLookLikeTheirCommands)
{
    ImGuiContext* context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(400, 200);
    ImFont* regular = io.Fonts->AddFontDefault();
    ImFontConfig second;
    // Stand-ins for the heavy and italic faces: the default face again, at other sizes, so that
    // their glyphs sit elsewhere in the atlas than the regular ones.
    second.SizePixels = 20;
    ImFont* heavy = io.Fonts->AddFontDefault(&second);
    second.SizePixels = 24;
    ImFont* italic = io.Fonts->AddFontDefault(&second);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    set_icon_faces({heavy, italic});
    ImGui::NewFrame();
    ImDrawList* list = ImGui::GetForegroundDrawList();

    int first = list->VtxBuffer.Size;
    paint_icon(list, Rect{{0, 0}, {20, 20}}, "bold", IM_COL32(0, 0, 0, 255), IM_COL32(0, 0, 255, 255));
    EXPECT_TRUE(draws_glyph_of(*list, first, heavy, 'B')) << "Bold's letter is not in the heavy face";
    EXPECT_FALSE(draws_glyph_of(*list, first, regular, 'B'));
    first = list->VtxBuffer.Size;
    paint_icon(list, Rect{{0, 0}, {20, 20}}, "italic", IM_COL32(0, 0, 0, 255), IM_COL32(0, 0, 255, 255));
    EXPECT_TRUE(draws_glyph_of(*list, first, italic, 'I')) << "Italic's letter is not in the italic face";
    EXPECT_FALSE(draws_glyph_of(*list, first, regular, 'I'));

    // The character commands of the Font group have drawings of their own, not the placeholder.
    for (const char* name : {"case", "clear", "phonetic", "charborder", "enclose", "effects", "underline"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(icon_is_drawn(name));
        first = list->VtxBuffer.Size;
        paint_icon(list, Rect{{100, 100}, {150, 150}}, name, IM_COL32(0, 0, 0, 255), IM_COL32(0, 0, 255, 255));
        EXPECT_TRUE(draws_glyph_of(*list, first, regular, 'A') || draws_glyph_of(*list, first, heavy, 'A') ||
                    draws_glyph_of(*list, first, regular, 'U'))
            << "no letter in the drawing";
    }

    set_icon_faces({});
    ImGui::EndFrame();
    ImGui::DestroyContext(context);
}

}
}
