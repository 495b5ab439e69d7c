// The month a date control's calendar shows: its first weekday and length, the step across the
// year's turn, and the month it opens on.

#include "ui/canvas/content_controls.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

TEST(ContentControlCalendar, MonthsStartOnTheirWeekdayAndHaveTheirLength)
{
    struct Case {
        std::int64_t year;
        std::uint32_t month;
        std::uint32_t first_weekday;  // Monday 0
        std::uint32_t days;
    };
    const Case cases[] = {
        {2025, 2, 5, 28},   // a Saturday
        {2024, 2, 3, 29},   // leap year
        {1900, 2, 3, 28},   // a hundred, not leap
        {2000, 2, 1, 29},   // four hundred, leap
        {1970, 1, 3, 31},   // the epoch, a Thursday
        {2026, 12, 1, 31},
        {2025, 9, 0, 30},
        {1, 1, 0, 31},      // the first year of the calendar, a Monday
        {0, 0, 0, 31},      // clamped to January of year 1
        {12000, 13, 2, 31}, // clamped to December 9999, a Wednesday
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month));
        const CalendarMonth month = calendar_month(c.year, c.month);
        EXPECT_EQ(month.first_weekday, c.first_weekday);
        EXPECT_EQ(month.days, c.days);
    }
}

TEST(ContentControlCalendar, StepsCrossTheYearAndTheControlsDateChoosesTheOpeningMonth)
{
    std::int64_t year = 2025;
    std::uint32_t month = 1;
    step_calendar_month(year, month, -1);
    EXPECT_EQ(year, 2024);
    EXPECT_EQ(month, 12u);
    step_calendar_month(year, month, 1);
    EXPECT_EQ(year, 2025);
    EXPECT_EQ(month, 1u);

    const std::int64_t day_of_2026_03_15 = 20527;
    EXPECT_EQ(calendar_opening_month("2025-02-10", day_of_2026_03_15), (std::pair<std::int64_t, std::uint32_t>{2025, 2}));
    EXPECT_EQ(calendar_opening_month("10/02/2025", day_of_2026_03_15), (std::pair<std::int64_t, std::uint32_t>{2026, 3}));
    EXPECT_EQ(calendar_opening_month("", -5), (std::pair<std::int64_t, std::uint32_t>{1970, 1})) << "a clock before 1970";
}

}
}
