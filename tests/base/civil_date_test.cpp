#include "base/civil_date.h"

#include <gtest/gtest.h>

#include <ctime>

namespace calvera::base {
namespace {

// Every 13th day of the 1,200 years on each side of 1970, against the C library's calendar, and the
// way back to the same count: a slip at an era's, a century's or a leap year's edge shows here.
TEST(CivilDate, AgreesWithTheCLibraryAndComesBackToTheSameDay)
{
    for (std::int64_t days = -146097 * 3; days <= 146097 * 3; days += 13) {
        const CivilDate date = civil_from_days(days);
        const std::time_t seconds = static_cast<std::time_t>(days) * 86400;
        std::tm expected{};
        ASSERT_NE(gmtime_r(&seconds, &expected), nullptr);
        ASSERT_EQ(date.year, expected.tm_year + 1900LL) << days;
        ASSERT_EQ(date.month, static_cast<unsigned>(expected.tm_mon + 1)) << days;
        ASSERT_EQ(date.day, static_cast<unsigned>(expected.tm_mday)) << days;
        ASSERT_EQ(days_from_civil(date.year, date.month, date.day), days);
    }
}

TEST(CivilDate, EdgesOfLeapYearsAndCenturies)
{
    struct Case {
        std::int64_t year;
        unsigned month, day;
    };
    const Case cases[] = {{1600, 2, 29}, {1700, 3, 1}, {1899, 12, 31}, {1900, 2, 28}, {1900, 3, 1}, {2000, 2, 29},
                          {2100, 2, 28}, {2100, 3, 1},  {0, 3, 1},      {-1, 12, 31}, {9999, 12, 31}};
    for (const Case& c : cases) {
        const CivilDate date = civil_from_days(days_from_civil(c.year, c.month, c.day));
        EXPECT_EQ(date.year, c.year);
        EXPECT_EQ(date.month, c.month);
        EXPECT_EQ(date.day, c.day);
    }
    EXPECT_EQ(days_from_civil(1900, 3, 1) - days_from_civil(1900, 2, 28), 1);
    EXPECT_EQ(days_from_civil(2000, 3, 1) - days_from_civil(2000, 2, 28), 2);
}

}
}
