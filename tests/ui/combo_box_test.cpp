/*
 * Checks the combo box at two levels: the plain functions that filter the options, move the
 * highlight and decide what Enter yields, and then the whole widget run through toolkit frames.
 * The Frames class owns the toolkit's context and runs one frame per call, with clicks, typing and
 * key presses built on that one call. What lasts between frames is held in the ComboMemory each
 * test owns, so a test acts, then reads the memory to see whether the list is open, what it holds
 * and what is highlighted. Order matters: the box has to be drawn once before a click can land on
 * it, and clicked before typed text reaches it.
 */
#include "ui/widgets/combo_box.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <functional>

namespace calvera::ui {
namespace {

// The first and last entries differ only in case, so a search that ignores case finds both, and
// their order in the result shows that equal matches keep the order of this list. The tests below
// also name entries by index, so moving one here changes their expected numbers.
const std::vector<std::string> kFonts = {"Arial", "Noto Sans Arabic", "Times", "arial"};

// Turns the indices combo_filter returns back into texts, keeping their order, so that a failure
// prints names instead of numbers.
std::vector<std::string> matches(std::string_view query)
{
    std::vector<std::string> out;
    for (std::uint32_t i : combo_filter(query, kFonts))
        out.push_back(kFonts[i]);
    return out;
}

TEST(ComboBox, FilterPutsExactThenPrefixThenInnerMatches)
{
    struct Case {
        std::string query;
        std::vector<std::string> expected;
    };
    // "ar" begins entries 0 and 3 but stands inside entry 1, so entry 1 comes last in spite of its
    // index. "s" begins none of the entries, so its two inner matches stay in list order. Blanks
    // around a query are dropped and a blank query lists everything.
    const Case cases[] = {
        {"ar", {"Arial", "arial", "Noto Sans Arabic"}},
        {"  ARIAL ", {"Arial", "arial"}},
        {"", kFonts},
        {"   ", kFonts},
        {"s", {"Noto Sans Arabic", "Times"}},
        {"zz", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(matches(c.query), c.expected);
    }
}

TEST(ComboBox, HighlightAndEnterFollowTheList)
{
    // The arguments are position, step and list length. From 0 the steps give 1, 1 and 1: the
    // highlight stops at the end and does not wrap round.
    EXPECT_EQ(combo_highlight(combo_highlight(combo_highlight(0, 1, 2), 1, 2), 1, 2), 1u) << "three downs in two";
    EXPECT_EQ(combo_highlight(0, -1, 2), 0u);
    EXPECT_EQ(combo_highlight(5, 0, 3), 2u) << "clamped to a shorter list";
    // An empty list also gives 0, which is no valid position there, so a caller has to check the
    // list before using the result as an index.
    EXPECT_EQ(combo_highlight(1, 1, 0), 0u);
    // These are indices into kFonts, while the highlight is a position in this shorter list:
    // highlight 0 means entry 1, "Noto Sans Arabic".
    const std::vector<std::uint32_t> filtered = {1, 2};
    EXPECT_EQ(combo_enter_choice("no", 0, filtered, kFonts), "Noto Sans Arabic");
    EXPECT_EQ(combo_enter_choice("  ", 0, filtered, kFonts), "  ") << "blanks are taken as typed";
    EXPECT_EQ(combo_enter_choice("zz", 0, {}, kFonts), "zz");
    // Position 9 lies past the two filtered entries, so the typed text is returned instead of an
    // option.
    EXPECT_EQ(combo_enter_choice("x", 9, filtered, kFonts), "x");
}

// Frames of the toolkit without a window: the box is driven by the input a person would give.
class Frames {
public:
    Frames()
    {
        m_context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        // Without this the toolkit would read and write its settings file in the working
        // directory, and one run could affect the next.
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(800, 600);
        io.Fonts->AddFontDefault();
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        // Asking for the pixels is what builds the font atlas, which NewFrame requires; the pixels
        // themselves are not used.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        const ImGuiKey_ keys[] = {ImGuiKey_UpArrow, ImGuiKey_DownArrow, ImGuiKey_Enter, ImGuiKey_Escape};
        // Gives the four keys the slots 1 to 4 of KeysDown, in the order of the array above. kUp,
        // kDown, kEnter and kEscape repeat these numbers and must stay in step with it.
        for (int i = 0; i < 4; ++i)
            io.KeyMap[keys[i]] = i + 1;
    }
    ~Frames() { ImGui::DestroyContext(m_context); }

    // Runs one whole frame and returns what the box chose in it, if anything. The input callback
    // runs after the keys and the button are released and before NewFrame reads them, so a press
    // lasts one frame unless the next callback repeats it. The mouse position is not reset and
    // stays where it was last put.
    std::optional<std::string> frame(ComboMemory& memory, const ComboSpec& spec,
                                     const std::function<void(ImGuiIO&)>& input = {})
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
        ImGui::SetNextWindowSize(ImVec2(400, 60));
        ImGui::Begin("host", nullptr, ImGuiWindowFlags_NoDecoration);
        // The fixed corner is what the click positions and the expected edges in the tests are
        // measured from.
        ImGui::SetCursorScreenPos(ImVec2(10, 10));
        auto chosen = combo_box(memory, spec);
        ImGui::End();
        ImGui::Render();
        return chosen;
    }

    // Clicks the field, then lets the click go; the frame before lets the toolkit know where the
    // field is.
    void focus(ComboMemory& memory, const ComboSpec& spec)
    {
        (void)frame(memory, spec);
        (void)frame(memory, spec, [](ImGuiIO& io) {
            // Inside the field: with the box's corner at (10, 10), this is 10 across and 8 down,
            // which also fits the narrow size box.
            io.MousePos = ImVec2(20, 18);
            io.MouseDown[0] = true;
        });
        (void)frame(memory, spec);
    }
    std::optional<std::string> type(ComboMemory& memory, const ComboSpec& spec, const char* text)
    {
        return frame(memory, spec, [text](ImGuiIO& io) { io.AddInputCharactersUTF8(text); });
    }
    // A press and its release, each in a frame of its own; what the press chose.
    std::optional<std::string> key(ComboMemory& memory, const ComboSpec& spec, int index)
    {
        auto chosen = frame(memory, spec, [index](ImGuiIO& io) { io.KeysDown[index] = true; });
        (void)frame(memory, spec);
        // The choice is made in the frame of the press. The release frame is still needed, or a
        // second press of the same key would look like one long hold.
        return chosen;
    }

private:
    ImGuiContext* m_context = nullptr;
};

constexpr int kUp = 1, kDown = 2, kEnter = 3, kEscape = 4;

TEST(ComboBox, TypingSearchesAndTheKeysChoose)
{
    Frames frames;
    // With true as the sixth value typing opens the list; the size box test passes false and gets
    // none.
    const ComboSpec font{"font", 150, 22, "Times", &kFonts, true};
    ComboMemory memory;
    EXPECT_EQ(frames.frame(memory, font), std::nullopt);
    EXPECT_STREQ(memory.field.data(), "Times");
    frames.focus(memory, font);
    EXPECT_EQ(frames.type(memory, font, "ar"), std::nullopt);
    EXPECT_TRUE(memory.open);
    // The typed text took the place of "Times" instead of being added to it, so the click had
    // selected the whole field.
    EXPECT_STREQ(memory.field.data(), "ar");
    EXPECT_EQ(memory.filtered, (std::vector<std::uint32_t>{0, 3, 1}));
    for (int i = 0; i < 3; ++i)
        (void)frames.key(memory, font, kDown);
    // Three entries match, so 2 is the last position and the third press down has no further
    // effect. One press up then gives position 1, which holds index 3, "arial".
    EXPECT_EQ(memory.highlighted, 2u);
    (void)frames.key(memory, font, kUp);
    EXPECT_EQ(frames.key(memory, font, kEnter), std::optional<std::string>("arial"));
    EXPECT_FALSE(memory.open);
    (void)frames.frame(memory, font);
    // The box only reports a choice. The spec still says "Times", and it is for the caller to put
    // the new value there.
    EXPECT_STREQ(memory.field.data(), "Times") << "the field shows the current value again";

    // Escape closes the list and chooses nothing; a text that matches nothing is taken as typed.
    frames.focus(memory, font);
    (void)frames.type(memory, font, "No");
    // Stops the test here if the list is not open, since Escape on a closed list would prove
    // nothing.
    ASSERT_TRUE(memory.open);
    EXPECT_EQ(frames.key(memory, font, kEscape), std::nullopt);
    EXPECT_FALSE(memory.open);
    frames.focus(memory, font);
    (void)frames.type(memory, font, "zz");
    EXPECT_TRUE(memory.filtered.empty());
    EXPECT_EQ(frames.key(memory, font, kEnter), std::optional<std::string>("zz"));
}

// The arrow stands at the trailing edge: the right one, or the left one in a right-to-left
// interface, where the field follows it. Either way both fill the control's box without
// overlapping, and a click on the field still gives it the keyboard to type a search into.
TEST(ComboBox, TheArrowStandsAtTheTrailingEdgeOfEitherDirection)
{
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        // A new context for each direction, so no focus or layout carries over from the first
        // pass.
        Frames frames;
        const ComboSpec font{"font", 150, 22, "Times", &kFonts, true, nullptr, rtl};
        ComboMemory memory;
        (void)frames.frame(memory, font);
        ASSERT_TRUE(memory.field_area && memory.arrow_area);
        const Rect field = *memory.field_area, arrow = *memory.arrow_area;
        EXPECT_FLOAT_EQ(std::min(field.min.x, arrow.min.x), 10.0f) << "the control starts where it was put";
        // The left edge at 10 plus the width of 150 from the spec.
        EXPECT_FLOAT_EQ(std::max(field.max.x, arrow.max.x), 160.0f) << "and keeps its width";
        if (rtl)
            EXPECT_LE(arrow.max.x, field.min.x);
        else
            EXPECT_GE(arrow.min.x, field.max.x);

        // The click goes to the middle of the field as it was laid out, because the field moves
        // with the direction and the fixed point used by focus could fall on the arrow.
        const float field_x = (field.min.x + field.max.x) / 2, field_y = (field.min.y + field.max.y) / 2;
        (void)frames.frame(memory, font, [&](ImGuiIO& io) {
            io.MousePos = ImVec2(field_x, field_y);
            io.MouseDown[0] = true;
        });
        (void)frames.frame(memory, font);
        (void)frames.type(memory, font, "no");
        EXPECT_TRUE(memory.open);
        EXPECT_EQ(memory.filtered, (std::vector<std::uint32_t>{1}));
    }
}

TEST(ComboBox, TheSizeBoxTakesWhatWasTypedWithoutAList)
{
    Frames frames;
    const std::vector<std::string> sizes = {"8", "9", "10", "11", "12"};
    const ComboSpec size{"size", 52, 22, "11", &sizes, false};
    ComboMemory memory;
    frames.focus(memory, size);
    (void)frames.type(memory, size, "1");
    EXPECT_FALSE(memory.open) << "typing a size opens no list";
    // "10", "11" and "12" all begin with "1", yet Enter returns the typed text and completes
    // nothing.
    EXPECT_EQ(frames.key(memory, size, kEnter), std::optional<std::string>("1"));
}

}
}
