// The status bar's zoom slider scale and its language names.

#include "ui/chrome/quick_access.h"
#include "ui/chrome/status_bar.h"
#include "ui/chrome/title_bar.h"
#include "ui/i18n/i18n.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::ui {
namespace {

TEST(StatusBar, TheZoomSliderRunsFromTheSmallestZoomThroughOneHundredToTheLargest)
{
    struct Case {
        float fraction;
        int percent;
    };
    for (const Case& c : {Case{0, 10}, Case{0.25f, 55}, Case{0.5f, 100}, Case{0.75f, 300}, Case{1, 500},
                          Case{-1, 10}, Case{2, 500}}) {
        EXPECT_EQ(status_zoom_percent(c.fraction), c.percent) << c.fraction;
    }
    // Each zoom the slider can give comes back to where it stands on the track.
    for (int percent : {10, 37, 100, 125, 250, 500})
        EXPECT_EQ(status_zoom_percent(status_zoom_fraction(percent)), percent) << percent;
    EXPECT_FLOAT_EQ(status_zoom_fraction(5), 0);
    EXPECT_FLOAT_EQ(status_zoom_fraction(900), 1);
}

TEST(StatusBar, LanguageTagsReadAsTheirLanguagesNamesInTheInterfaceLanguage)
{
    set_ui_language(language_or_default("en"));
    EXPECT_EQ(language_display_name("en-US"), "English (United States)");
    // Case and the separator do not matter.
    EXPECT_EQ(language_display_name("AR_sa"), "Arabic (Saudi Arabia)");
    // A region not listed still names the language; an unknown tag is shown as written.
    EXPECT_EQ(language_display_name("fr-CA"), "French");
    EXPECT_EQ(language_display_name("tlh"), "tlh");
    set_ui_language(language_or_default("ar"));
    EXPECT_EQ(language_display_name("en-US"), "الإنجليزية (الولايات المتحدة)");
    set_ui_language(language_or_default("en"));
}

// A title too wide for its room loses whole characters from its end and shows "…" instead.
TEST(TitleBar, ATitleTooWideIsCutAtAWholeCharacterWithAnEllipsis)
{
    // Every character (a whole UTF-8 sequence) measures 10 points.
    auto measure = [](const std::string& text) {
        float width = 0;
        for (unsigned char c : text)
            width += (c & 0xC0) != 0x80 ? 10.0f : 0.0f;
        return width;
    };
    EXPECT_EQ(shortened_title("Report", 60, measure), "Report");
    EXPECT_EQ(shortened_title("Report", 50, measure), "Repo\u2026");
    EXPECT_EQ(shortened_title("تقرير", 30, measure), "تق\u2026");
    EXPECT_EQ(shortened_title("Report", 5, measure), "\u2026");
}

TEST(QuickAccess, TheUndoHistoryFooterSaysHowManyActionsAClickUndoes)
{
    set_ui_language(language_or_default("en"));
    EXPECT_EQ(undo_history_footer(0), "Cancel");
    EXPECT_EQ(undo_history_footer(1), "Undo 1 Action");
    EXPECT_EQ(undo_history_footer(3), "Undo 3 Actions");
    set_ui_language(language_or_default("ar"));
    EXPECT_EQ(undo_history_footer(3), "تراجع عن 3 إجراءات");
    set_ui_language(language_or_default("en"));
}

}
}
