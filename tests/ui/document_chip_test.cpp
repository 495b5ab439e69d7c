// The documents chip's own rules: its width, the title's cut, the order of the other documents and
// the time of day their rows show.

#include "ui/chrome/document_chip.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace calvera::ui {
namespace {

TEST(DocumentChip, WidthFollowsTheTitleWithinItsBoundsAndTheRoom)
{
    struct Case {
        float title, available, width;
    };
    const Case cases[] = {
        {20, 1000, 116},  // a short title still gets the least width
        {100, 1000, 172}, // the title plus 72
        {400, 1000, 260}, // held to the most
        {100, 200, 148},  // 52 short of the room
        {100, 80, 60},    // never under 60, even in a very narrow area
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(document_chip_width(c.title, c.available), c.width) << c.title << " in " << c.available;
}

TEST(DocumentChip, TitleIsCutAtSixtyCharactersWithoutAnEllipsis)
{
    const std::string latin(70, 'x');
    EXPECT_EQ(document_chip_title(latin), std::string(60, 'x'));
    std::string letters;
    for (int i = 0; i < 65; ++i)
        letters += "\u0645";  // two bytes each; the cut keeps whole characters
    EXPECT_EQ(document_chip_title(letters).size(), 120u);
    EXPECT_EQ(document_chip_title("Report"), "Report");
}

TEST(DocumentChip, OthersPutTheNewestEditFirstAndTheUnstampedLast)
{
    auto row = [](std::uint64_t id, std::optional<std::int64_t> stamp, bool active = false) {
        DocumentsRow r;
        r.id = id;
        r.last_edit_ms = stamp;
        r.active = active;
        return r;
    };
    const std::vector<DocumentsRow> rows{row(1, std::nullopt), row(2, 500), row(3, 900, true), row(4, std::nullopt),
                                         row(5, 700), row(6, 500)};
    std::vector<std::uint64_t> ids;
    for (const DocumentsRow& r : other_open_documents(rows, 3))
        ids.push_back(r.id);
    // Equal stamps and the unstamped keep the order they came in.
    EXPECT_EQ(ids, (std::vector<std::uint64_t>{5, 2, 6, 1, 4}));
}

TEST(DocumentChip, HoverTextIsTheTimeOfDayForLessThanADay)
{
    // The tests run with TZ=UTC.
    const std::int64_t edit = 1'700'000'000'000;  // 22:13:20 UTC
    EXPECT_EQ(other_document_hover_text(edit + 86'399'999, edit), "22:13");
    EXPECT_EQ(other_document_hover_text(edit + 86'400'000, edit), "");
    EXPECT_EQ(other_document_hover_text(edit - 5'000, edit), "22:13") << "a stamp ahead of now counts as now";
    EXPECT_EQ(other_document_hover_text(edit, std::nullopt), "");
}

}
}
