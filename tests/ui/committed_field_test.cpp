// The committed text field driven through frames of the toolkit as a person would type, and the
// topmost visible part of a selection.

#include "ui/widgets/committed_field.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <functional>
#include <limits>

namespace calvera::ui {
namespace {

// Together with the name this identifies the field. The call that draws it and the call that asks
// for its draft must pass the same pair.
const std::uint32_t kPath[] = {3, 0, 1};

class FieldFrames {
public:
    // Sets up a toolkit context that works without a window: a display size, a built font atlas
    // and no settings file. Backspace is the one key mapped, to slot 1 of KeysDown.
    FieldFrames()
    {
        m_context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(800, 600);
        io.Fonts->AddFontDefault();
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        io.KeyMap[ImGuiKey_Backspace] = 1;
    }
    ~FieldFrames() { ImGui::DestroyContext(m_context); }
    // The destructor destroys the context, so a copy would destroy it a second time.
    FieldFrames(const FieldFrames&) = delete;
    FieldFrames& operator=(const FieldFrames&) = delete;

    // Runs one frame and returns the text committed in it, if any. `current` is the value the
    // caller holds, passed anew each time, so a test can change it between frames as another part
    // of the program would. Keys and button are released first, then the callback adds this
    // frame's input.
    std::optional<std::string> frame(std::string_view current, const std::function<void(ImGuiIO&)>& input = {})
    {
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = 1.0f / 60;
        for (bool& down : io.KeysDown)
            down = false;
        io.MouseDown[0] = false;
        if (input)
            input(io);
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(400, 200));
        ImGui::Begin("pane", nullptr, ImGuiWindowFlags_NoDecoration);
        ImGui::SetCursorScreenPos(ImVec2(10, 10));
        auto out = committed_text_field("alt_table_title", kPath, current, false);
        // Asked straight after the field is drawn, so has_draft tells the state at the end of the
        // latest frame.
        has_draft = committed_text_field_has_draft("alt_table_title", kPath);
        ImGui::End();
        ImGui::Render();
        return out;
    }
    void click(std::string_view current, ImVec2 at)
    {
        (void)frame(current, [at](ImGuiIO& io) {
            io.MousePos = at;
            io.MouseDown[0] = true;
        });
        (void)frame(current);
    }
    std::optional<std::string> type(std::string_view current, const char* text)
    {
        return frame(current, [text](ImGuiIO& io) { io.AddInputCharactersUTF8(text); });
    }
    // Clicks the pane outside the field; what the frame of the click returned.
    std::optional<std::string> leave(std::string_view current)
    {
        // The point is within the 400 by 200 pane but well below the field, so the click takes the
        // focus away from the text.
        auto out = frame(current, [](ImGuiIO& io) {
            io.MousePos = ImVec2(200, 150);
            io.MouseDown[0] = true;
        });
        // A commit may come with the press or one frame later. The second frame runs only when the
        // first returned nothing, so a text already returned is not lost.
        if (!out)
            out = frame(current);
        return out;
    }

    bool has_draft = false;

private:
    ImGuiContext* m_context = nullptr;
};

TEST(CommittedField, CommitsOnceWhenTheFocusLeaves)
{
    FieldFrames frames;
    EXPECT_EQ(frames.frame("Sales"), std::nullopt);
    // Far to the right of the short text, which puts the caret at its end; that is why " 2026" is
    // added after "Sales".
    frames.click("Sales", ImVec2(380, 18));
    EXPECT_EQ(frames.type("Sales", " 2026"), std::nullopt) << "nothing while typing";
    EXPECT_TRUE(frames.has_draft);
    EXPECT_EQ(frames.leave("Sales"), std::optional<std::string>("Sales 2026"));
    EXPECT_FALSE(frames.has_draft);
    // The caller still passes the old value here, and even so the committed text is not offered
    // again.
    EXPECT_EQ(frames.frame("Sales"), std::nullopt) << "returned once";

    // Typed and deleted back to the value: nothing, and no draft left.
    frames.click("Sales", ImVec2(380, 18));
    (void)frames.type("Sales", "x");
    (void)frames.frame("Sales", [](ImGuiIO& io) { io.KeysDown[1] = true; });
    (void)frames.frame("Sales");
    // The draft was "Salesx" and Backspace made it "Sales" again, equal to the current value, so
    // leaving has nothing to commit.
    EXPECT_EQ(frames.leave("Sales"), std::nullopt);
    EXPECT_FALSE(frames.has_draft);

    // Leaving without typing gives nothing; a value changed elsewhere shows at once.
    frames.click("Sales", ImVec2(380, 18));
    EXPECT_EQ(frames.leave("Sales"), std::nullopt);
    // With no draft in the way, a new value from outside is taken over and is not mistaken for an
    // edit.
    EXPECT_EQ(frames.frame("Revenue"), std::nullopt);
    EXPECT_FALSE(frames.has_draft);
}

TEST(CommittedField, TopmostVisibleRectangle)
{
    const Rect clip{{0, 0}, {100, 100}};
    EXPECT_EQ(topmost_visible_rect({}, clip), std::nullopt);
    EXPECT_EQ(topmost_visible_rect({Rect{{10, 10}, {20, 20}}}, Rect{{0, 0}, {100, 0}}), std::nullopt) << "no height";
    // A clip with an edge that is not a number gives no result, although the rectangle itself is
    // sound.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(topmost_visible_rect({Rect{{10, 10}, {20, 20}}}, Rect{{nan, 0}, {100, 100}}), std::nullopt);
    EXPECT_EQ(topmost_visible_rect({Rect{{10, 10}, {20, 10.5f}}}, clip), std::nullopt) << "half a point high";
    EXPECT_EQ(topmost_visible_rect({Rect{{100, 10}, {120, 20}}}, clip), std::nullopt) << "touching the edge only";
    // The first rectangle starts at 30. The second is cut from -20 to 0, level with the third, and
    // wins because it comes earlier. The last has an edge that is not a number and is passed over.
    EXPECT_EQ(topmost_visible_rect({Rect{{10, 30}, {20, 40}}, Rect{{50, -20}, {60, 5}}, Rect{{70, 0}, {80, 5}},
                                    Rect{{nan, 0}, {1, 1}}},
                                   clip),
              (Rect{{50, 0}, {60, 5}}))
        << "clipped to the top, and of equal tops the first";
}

}
}
