// The Read Aloud pane's texts and its speed slider's rule: a drag sends one rate, when it ends.

#include "ui/i18n/i18n.h"
#include "ui/panes/language/read_aloud_pane.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using engine::ReadingStatus;

TEST(ReadAloudStatus, SaysWhereTheReadingIs)
{
    struct Case {
        ReadingStatus status;
        std::size_t count, index;
        const char* expected;
    };
    for (const Case& c : {Case{ReadingStatus::Playing, 12, 2, "Sentence 3 / 12"},
                          Case{ReadingStatus::Playing, 12, 11, "Sentence 12 / 12"},
                          Case{ReadingStatus::Playing, 12, 40, "Sentence 12 / 12"},  // never past the count
                          Case{ReadingStatus::Stopped, 0, 0, "Stopped"},
                          Case{ReadingStatus::Stopped, 12, 3, "Stopped"},
                          Case{ReadingStatus::Stopped, 12, 12, "Finished"},
                          Case{ReadingStatus::Paused, 12, 3, "Paused"}})
        EXPECT_EQ(reading_status_text(c.status, c.count, c.index), c.expected) << c.count << " " << c.index;
}

TEST(ReadAloudStatus, NamesTheLanguageWithoutAVoice)
{
    EXPECT_EQ(missing_voice_text("ar"), "No Arabic voice is installed. Add one in your system speech settings.");
    EXPECT_EQ(missing_voice_text("fr-FR"),
              "No French (France) voice is installed. Add one in your system speech settings.");
    // A tag the interface does not name is shown as it is.
    EXPECT_EQ(missing_voice_text("sw"), "No sw voice is installed. Add one in your system speech settings.");
}

TEST(ReadAloudSlider, ADragSendsOneRateWhenItEnds)
{
    RateDrag drag;
    // Dragging: values are kept, nothing is sent.
    EXPECT_FALSE(slider_commit(drag, 1.2f, true, false, true));
    EXPECT_FALSE(slider_commit(drag, 1.5f, true, false, true));
    EXPECT_FALSE(slider_commit(drag, 1.5f, true, false, false));
    ASSERT_TRUE(drag.dragging);
    EXPECT_FLOAT_EQ(*drag.dragging, 1.5f);
    // The release sends the last value once and forgets the drag.
    const auto sent = slider_commit(drag, 1.5f, false, true, false);
    ASSERT_TRUE(sent);
    EXPECT_FLOAT_EQ(*sent, 1.5f);
    EXPECT_FALSE(drag.dragging);
    EXPECT_FALSE(slider_commit(drag, 1.5f, false, false, false)) << "an idle frame sends nothing";
    // A value keyed in without a drag is sent at once.
    const auto keyed = slider_commit(drag, 2.0f, false, false, true);
    ASSERT_TRUE(keyed);
    EXPECT_FLOAT_EQ(*keyed, 2.0f);
}

}
}
