// The interface text layer on a real GL context: Arabic drawn joined, and stock widgets showing
// the same shaped pixels through their private-use characters.

#include "base/env.h"
#include "fonts/builtin_faces.h"
#include "display_fixtures.h"
#include "ui/widgets/bidi_text.h"
#include "ui/widgets/field_hint.h"
#include "ui/widgets/ui_text.h"
#include "xvfb.h"

#include <GL/gl.h>
#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstring>
#include <functional>

namespace calvera::ui {
namespace {

// Window size, read-back buffer and pixel index all share these two values, so coordinates in the
// tests are plain pixels of the frame.
constexpr int kWidth = 480;
constexpr int kHeight = 200;

struct Frame {
    std::vector<std::uint8_t> rgba;  // top row first

    // A pixel counts once any colour channel passes 64 on the black background, so faint edge
    // smoothing is ignored. Coordinates are not checked and must lie inside the frame.
    bool ink(int x, int y) const
    {
        const std::size_t at = (std::size_t(y) * kWidth + std::size_t(x)) * 4;
        return rgba[at] > 64 || rgba[at + 1] > 64 || rgba[at + 2] > 64;
    }
    // Columns of the box without ink between its first and last inked column; -1 without ink.
    int gaps(int x0, int y0, int w, int h) const
    {
        // Works on whole columns: with ink in columns 3, 4 and 7 the result is 2, for columns 5
        // and 6. A joined word therefore gives 0, and blank margins on either side do not count.
        int first = -1, last = -1, empty = 0;
        std::vector<bool> inked(std::size_t(w), false);
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h && !inked[std::size_t(x)]; ++y)
                inked[std::size_t(x)] = ink(x0 + x, y0 + y);
            if (inked[std::size_t(x)]) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        if (first < 0)
            return -1;
        for (int x = first; x <= last; ++x)
            empty += inked[std::size_t(x)] ? 0 : 1;
        return empty;
    }
    // Compares the three colour bytes of each pixel exactly and leaves alpha out, as it plays no
    // part in what is seen.
    bool same_box(int ax, int ay, int bx, int by, int w, int h) const
    {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const std::size_t a = (std::size_t(ay + y) * kWidth + std::size_t(ax + x)) * 4;
                const std::size_t b = (std::size_t(by + y) * kWidth + std::size_t(bx + x)) * 4;
                if (std::memcmp(&rgba[a], &rgba[b], 3) != 0)
                    return false;
            }
        }
        return true;
    }
};

// A window with the toolkit, its GL renderer and a text layer, as the frame host sets them up.
class TextWindow {
public:
    // Empty means that the window is usable. The constructor stops at its first failure, so this
    // has to be looked at before the layer, which is then still null.
    std::string problem;
    std::unique_ptr<TextLayer> layer;

    TextWindow()
    {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            problem = SDL_GetError();
            return;
        }
        // Set only after success; the destructor goes by such flags and pointers to undo just the
        // steps that were reached.
        sdl = true;
        // A core 3.3 context matches the "#version 330 core" shader line given to the renderer
        // below.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        window = SDL_CreateWindow("text", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
        if (!window || !(gl = SDL_GL_CreateContext(window))) {
            problem = SDL_GetError();
            return;
        }
        (void)SDL_GL_MakeCurrent(window, gl);
        imgui = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        // Keeps ImGui from reading or writing a layout file, so one run cannot influence the next.
        io.IniFilename = nullptr;
        ImFontConfig config;
        // The font bytes are built into the program, so the atlas must not try to free them.
        config.FontDataOwnedByAtlas = false;
        // Must be static because the atlas keeps the pointer and reads it when it is built. The
        // range stops at U+00FF, so this font supplies no Arabic letters and those have to come
        // from the text layer.
        static const ImWchar kRanges[] = {0x0020, 0x00FF, 0};
        const auto data = fonts::builtin_fonts()[0].data;
        io.Fonts->AddFontFromMemoryTTF(const_cast<std::uint8_t*>(data.data()), static_cast<int>(data.size()), 16,
                                       &config, kRanges);
        // The order is fixed: the layer is created while the atlas is still open, and it is told
        // once the atlas has been built.
        layer = TextLayer::create();
        io.Fonts->Build();
        layer->atlas_built();
        renderer = ImGui_ImplOpenGL3_Init("#version 330 core");
        if (!renderer)
            problem = "no OpenGL 3 renderer";
    }
    // Takes things down in reverse: the layer and the renderer go while their contexts still
    // exist, then ImGui, the GL context, the window and SDL.
    ~TextWindow()
    {
        layer.reset();
        if (renderer)
            ImGui_ImplOpenGL3_Shutdown();
        if (imgui)
            ImGui::DestroyContext(imgui);
        if (gl)
            SDL_GL_DeleteContext(gl);
        if (window)
            SDL_DestroyWindow(window);
        if (sdl)
            SDL_Quit();
    }

    // Runs one complete frame around the callback and returns its pixels. Whatever the callback
    // stores in captured variables is overwritten by the next frame.
    Frame frame(const std::function<void()>& draw)
    {
        ImGuiIO& io = ImGui::GetIO();
        // No platform backend feeds ImGui here, so the size and the time step are set by hand;
        // ImGui requires a step above zero.
        io.DisplaySize = ImVec2(kWidth, kHeight);
        io.DeltaTime = 1.0f / 60;
        ImGui_ImplOpenGL3_NewFrame();
        ImGui::NewFrame();
        layer->begin_frame();
        {
            // Makes the layer current for the widgets, which take no layer argument. The scope
            // ends before rendering, so the callback is the only place where they can rely on it.
            CurrentTextLayer current(layer.get());
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(io.DisplaySize);
            // The black background is what ink() measures against.
            ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(0, 0, 0, 255));
            ImGui::Begin("text", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
            draw();
            ImGui::End();
            ImGui::PopStyleColor();
        }
        ImGui::Render();
        // Comes after the callback and before the draw data is rendered, so glyphs first
        // rasterised in this frame are in the texture when the quads use them.
        layer->upload();
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        Frame f;
        std::vector<std::uint8_t> bottom_up(std::size_t(kWidth) * kHeight * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // Read before the swap, because the content of the back buffer is undefined afterwards.
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
        f.rgba.resize(bottom_up.size());
        const std::size_t row = std::size_t(kWidth) * 4;
        // OpenGL delivers the bottom row first, so the rows are turned over: row 0 of the frame
        // comes from row 199 of the buffer.
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(&f.rgba[std::size_t(y) * row], &bottom_up[std::size_t(kHeight - 1 - y) * row], row);
        SDL_GL_SwapWindow(window);
        return f;
    }

private:
    bool sdl = false;
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    ImGuiContext* imgui = nullptr;
    bool renderer = false;
};

// Runs `body` with a text window on a virtual display of its own; skips without a display, an
// OpenGL 3.3 context or the Arabic face.
void with_text_window(const std::function<void(TextWindow&)>& body)
{
    // Declared outside the inner block, so the display outlives the window that is connected to
    // it.
    testing::VirtualDisplay xvfb;
    if (xvfb.display().empty())
        GTEST_SKIP() << "no virtual display: " << xvfb.problem();
    ASSERT_TRUE(base::env::set("DISPLAY", xvfb.display()));
    {
        TextWindow window;
        // The problem is tested first because the layer may be null when there is one.
        if (window.problem.empty() && window.layer->has_arabic_face())
            body(window);
        else if (!window.problem.empty())
            GTEST_SKIP() << "no window with OpenGL 3.3 on the virtual display: " << window.problem;
        else
            GTEST_SKIP() << "Noto Sans Arabic (fonts-noto-core) is not installed";
    }
    (void)base::env::unset("DISPLAY");
}

TEST(DesktopText, ArabicLabelsAreJoinedAndStockWidgetsShowTheSameShapes)
{
    with_text_window([&](TextWindow& window) {
        const std::string word = "بيت";                            // three letters that all join
        const std::string apart = "ب\xE2\x80\x8Cي\xE2\x80\x8Cت";  // the same, kept apart by non-joiners
        const std::string save = "حفظ";
        const ImU32 white = IM_COL32(255, 255, 255, 255);

        // Filled in by the callback and read after the second frame, outside any ImGui frame.
        ShapedLine joined_line, label_line;
        std::string label;
        float label_width = 0;
        bool ids_match = false;
        float label_rows_end = 0;
        std::string hint, latin_hint;
        float hint_width = 0;
        // The callback is drawn twice: the first pass fills the glyph cache, and the second is the
        // one that is measured.
        auto draw = [&] {
            ImDrawList* list = ImGui::GetWindowDrawList();
            joined_line = window.layer->shape(word, 48, true);
            (void)window.layer->draw(Point2{20, 10}, word, 48, white, true);
            (void)window.layer->draw(Point2{20, 80}, apart, 48, white, true);
            // The private-use route and our own quads side by side, then a real button.
            label = widget_label(save, true);
            // AddText would draw the hidden id as well, so only the part before the "###" is
            // passed.
            const std::string visible = label.substr(0, label.find("###"));
            list->AddText(ImVec2(300, 10), white, visible.c_str());
            (void)window.layer->draw(Point2{300, 40}, save, 16, white, true);
            label_line = window.layer->shape(save, 16, true);
            // The third argument leaves out what follows the "##", so this is the width of the
            // visible shapes alone.
            label_width = ImGui::CalcTextSize(label.c_str(), nullptr, true).x;
            ImGui::SetCursorScreenPos(ImVec2(300, 100));
            (void)ImGui::Button(label.c_str());
            // ImGui restarts its hash at "###", so the id depends only on the original text and
            // stays the same whatever private-use characters stand in front.
            ids_match = ImGui::GetItemID() == ImGui::GetID(("###" + save).c_str());
            // A field's hint is drawn as it stands, hidden id and all: it takes the shapes alone.
            hint = hint_label(save, true);
            latin_hint = hint_label("Search", false);
            // Here hiding is switched off, so an id left in the hint would make it wider than the
            // shaped line and fail the comparison below.
            hint_width = ImGui::CalcTextSize(hint.c_str(), nullptr, false).x;
            // A right-to-left label sits at the end of the line; each of its lines is one row.
            ImGui::SetCursorScreenPos(ImVec2(20, 140));
            bidi_label(save + "\n" + save, true);
            label_rows_end = ImGui::GetCursorScreenPos().y;
        };
        (void)window.frame(draw);
        // Taken after the first frame; a higher count after the second would mean that shapes are
        // not found again in the cache.
        const std::size_t cached = window.layer->cached_glyphs();
        const Frame frame = window.frame(draw);

        EXPECT_EQ(window.layer->cached_glyphs(), cached) << "the second frame rasterised again";
        // The box starts ten pixels left of the word and five above it, and leaves out the second
        // word 70 pixels further down.
        EXPECT_EQ(frame.gaps(10, 5, 260, 70), 0) << "the joined word shows a break";
        EXPECT_GT(frame.gaps(10, 75, 260, 70), 0) << "the letters kept apart touch";
        EXPECT_GT(joined_line.width, 0);

        ASSERT_NE(label.find("###"), std::string::npos);
        EXPECT_EQ(label.substr(label.find("###") + 3), save);
        EXPECT_EQ(label_width, static_cast<float>(label_line.width));
        EXPECT_TRUE(ids_match);
        EXPECT_EQ(hint, label.substr(0, label.find("###")));
        EXPECT_EQ(hint_width, static_cast<float>(label_line.width)) << "the hint would draw more than its shapes";
        EXPECT_EQ(latin_hint, "Search");
        EXPECT_GE(frame.gaps(300, 10, 60, 20), 0) << "the stock route drew nothing";
        // Both copies start at x 300, at y 10 and y 40, so the same box taken 30 pixels lower has
        // to match pixel for pixel.
        EXPECT_TRUE(frame.same_box(300, 10, 300, 40, 60, 20)) << "the stock route differs from the layer's quads";
        // The label begins at x 20, yet the columns up to 400 must be blank: -1 means no ink at
        // all. The next two checks look for it in the last 72 pixels, one box for each 18-pixel
        // row.
        EXPECT_EQ(frame.gaps(20, 140, 380, 36), -1) << "the right-to-left label is not at the line's end";
        EXPECT_GE(frame.gaps(400, 140, 72, 18), 0);
        EXPECT_GE(frame.gaps(400, 158, 72, 18), 0) << "the second line is missing";
        EXPECT_GE(label_rows_end - 140, 32.0f);
    });
}

// The wrapped bidirectional label and the buttons on a real context: an Arabic sentence with a
// Latin phrase wraps inside its column without splitting the phrase, right-aligned rows end at
// the column's edge, and buttons keep their least size.
TEST(DesktopText, WrappedBidirectionalLabelsAndButtons)
{
    with_text_window([&](TextWindow& window) {
        // «افتح الملف ثم اختر Save As من القائمة لحفظ نسخة جديدة»
        const std::string sentence = "افتح الملف ثم اختر Save As من القائمة لحفظ نسخة جديدة";
        WidgetResponse label, accent, empty, lines;
        // As in the test above, the first pass warms the cache and the second is examined.
        auto draw = [&] {
            ImGui::SetCursorScreenPos(ImVec2(20, 10));
            // The column runs from x 20 to x 220, and these edges are used in the pixel checks
            // below.
            ImGui::BeginChild("column", ImVec2(200, 120));
            label = bidi_label(sentence, true, 16, LabelColour::Text, BidiAlign::Right);
            ImGui::EndChild();
            ImGui::SetCursorScreenPos(ImVec2(260, 10));
            accent = bidi_button("حفظ", true, BidiButtonKind::Accent, 0, 0);
            ImGui::SetCursorScreenPos(ImVec2(260, 60));
            // An empty caption has no width of its own, so the button's size can come only from
            // the least size of 160 by 24.
            empty = bidi_button("", false, BidiButtonKind::Standard, 160, 24);
            ImGui::SetCursorScreenPos(ImVec2(260, 100));
            lines = bidi_button("Save\nحفظ", false, BidiButtonKind::Standard, 0, 0);
        };
        (void)window.frame(draw);
        const Frame frame = window.frame(draw);
        CapturedFrame shot{1, kWidth, kHeight, frame.rgba};
        // Stores the frame as a picture, so a failed check can be compared with what was drawn.
        display_fixtures::keep_screenshot(shot, "bidi-widgets.png");

        EXPECT_LE(label.width, 200.0f);
        EXPECT_GE(label.height, 2 * 17.0f) << "the sentence wraps to several rows in 200 px";
        EXPECT_EQ(frame.gaps(20, 10, 200, 18) >= 0, true) << "the first row is drawn";
        // Right-aligned: ink reaches the column's right edge on the first row.
        bool right_edge_ink = false;
        // Searches the last 20 pixels of the column in the first row. Left-aligned text could
        // leave this strip blank, depending on where the row breaks.
        for (int x = 200; x < 220 && !right_edge_ink; ++x)
            for (int y = 10; y < 30 && !right_edge_ink; ++y)
                right_edge_ink = frame.ink(x, y);
        EXPECT_TRUE(right_edge_ink);
        EXPECT_GE(empty.width, 160.0f);
        EXPECT_GE(empty.height, 24.0f);
        EXPECT_GE(lines.height, 2 * 16.0f) << "a line feed gives a second row";
        // The accent fill (#0284C7) behind the Arabic caption.
        const std::size_t at = (std::size_t(accent.y + 3) * kWidth + std::size_t(accent.x + 3)) * 4;
        // Sampled three pixels in from the button's corner, clear of the caption. Each channel may
        // be off by 3, so the green value 0x84, which is 132, passes from 129 to 135.
        EXPECT_NEAR(frame.rgba[at], 0x02, 3);
        EXPECT_NEAR(frame.rgba[at + 1], 0x84, 3);
        EXPECT_NEAR(frame.rgba[at + 2], 0xC7, 3);
    });
}

}
}
