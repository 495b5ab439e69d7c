#include "engine/availability.h"

#include <gtest/gtest.h>

namespace {

struct StandInSession {
    bool in_table = false;
};

using Availability = calvera::engine::AvailabilityReason (*)(const StandInSession&);

}

TEST(Availability, AlwaysAvailableConvertsToARecordsFunctionAndGivesNoReason)
{
    constexpr Availability availability = calvera::engine::always_available;
    EXPECT_EQ(availability(StandInSession{}), std::nullopt);
    EXPECT_EQ(availability(StandInSession{true}), std::nullopt);
}
