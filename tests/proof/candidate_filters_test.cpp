#include "proof/candidate_filters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::proof {
namespace {

using Strings = std::vector<std::string>;

TEST(CandidateFilters, NearCandidatesKeepPlausibleCorrectionsAsWritten)
{
    NearCandidates near(U"recieve");
    const Strings candidates{
        "receive",             // one swap
        "Deceiver",            // three edits, capitalised: compared in lower case, yielded as written
        "relieved",            // two edits
        "conceive",            // four edits
        "recieveables",        // five longer: skipped before any distance
        "rec\tieve",           // a control character
        "re\u0085ceive",       // a C1 control character
        "",
        "receive",             // a second source offering the same text
    };
    EXPECT_EQ(take_candidates(near, candidates, 16), (Strings{"receive", "Deceiver", "relieved"}));

    NearCandidates arabic(U"مدرسه");
    EXPECT_EQ(take_candidates(arabic, Strings{"مدرسة", "مدارس", "المدرسة"}, 16), (Strings{"مدرسة", "مدارس", "المدرسة"}));

    EXPECT_EQ(suggestion_edit_distance(U"ab", U"ba"), 1u);
    EXPECT_EQ(suggestion_edit_distance(U"ca", U"abc"), 3u);
    EXPECT_EQ(suggestion_edit_distance(U"", U"abc"), 3u);
}

TEST(CandidateFilters, ListedAndUniqueKeepFirstOccurrencesInOrder)
{
    ListedCandidates listed(Strings{"colour", "color", ""});
    EXPECT_EQ(take_candidates(listed, Strings{"color", "", "culler", "colour", "color"}, 16), (Strings{"color", "colour"}));

    UniqueCandidates unique;
    EXPECT_EQ(take_candidates(unique, Strings{"b", "", "a", "b", "c"}, 16), (Strings{"b", "a", "c"}));
    // The generator stops at its limit; what follows is never looked at, so it is not remembered.
    UniqueCandidates limited;
    EXPECT_EQ(take_candidates(limited, Strings{"a", "b", "c"}, 2), (Strings{"a", "b"}));
    EXPECT_TRUE(limited.admit("c"));
    EXPECT_FALSE(limited.admit("a"));
}

}
}
