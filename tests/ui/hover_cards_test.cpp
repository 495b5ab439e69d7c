// The hover cards of the File tab: which lines a Recent work row's card holds, in which order, and
// how wide the cards are at the window's extremes.

#include "ui/filetab/hover_cards.h"

#include <gtest/gtest.h>

namespace calvera::ui::filetab {
namespace {

std::vector<std::string> texts(const HoverCard& card)
{
    std::vector<std::string> out;
    for (const CardLine& line : card.lines)
        out.push_back(line.text);
    return out;
}

TEST(RecentRowCard, ListsNameKindFolderAvailabilityAndTheDragHint)
{
    const auto english = [](std::string_view text) { return std::string(text); };
    RecentRow saved;
    saved.name = "report.docx";
    saved.location = "/home/user/docs";
    saved.available = true;
    RecentRow recovery;
    recovery.name = "Draft";
    recovery.recoveryCopy = true;
    recovery.available = false;
    struct Case {
        const RecentRow& row;
        float window;
        float width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {saved, 1440, 420, {"report.docx", "Saved file", "/home/user/docs", "Drag to another folder to save a copy."}},
        {saved, 300, 260, {"report.docx", "Saved file", "/home/user/docs", "Drag to another folder to save a copy."}},
        // No folder: the line is left out and the others keep their order.
        {recovery, 90, 100, {"Draft", "Recovery copy", "File unavailable", "Drag to another folder to save a copy."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.name + " at " + std::to_string(c.window));
        const HoverCard card = recent_row_card(c.row, c.window, english);
        EXPECT_FLOAT_EQ(card.min_width, c.width);
        EXPECT_EQ(texts(card), c.lines);
        ASSERT_FALSE(card.lines.empty());
        EXPECT_TRUE(card.lines[0].strong);
        EXPECT_FLOAT_EQ(card.lines[0].points, 12);
        for (std::size_t i = 1; i < card.lines.size(); ++i)
            EXPECT_FALSE(card.lines[i].strong) << card.lines[i].text;
    }
    // The card speaks the interface's language.
    const HoverCard arabic = recent_row_card(recovery, 800, [](std::string_view text) {
        return text == "Recovery copy" ? std::string("\xD9\x86\xD8\xB3\xD8\xAE\xD8\xA9") : std::string(text);
    });
    EXPECT_EQ(arabic.lines[1].text, "\xD9\x86\xD8\xB3\xD8\xAE\xD8\xA9");
    EXPECT_FLOAT_EQ(gallery_hover_card("Search templates").min_width, 260);
}

}
}
