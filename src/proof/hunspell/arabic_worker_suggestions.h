#pragma once

// Suggestions the background Arabic readings worker makes for a word of the text it analyses:
// the rule candidates the union accepts, then splits of a run-together word, found first through
// the union's list-mode child and, when that leaves room, through the union itself piece by piece
// (which also accepts pieces only the readings dictionary knows).

#include "proof/arabic/run_together_split.h"
#include "proof/hunspell/tester_spelling_union.h"

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::proof::hunspell {

// Zero to three texts, never a failure. The time budget of the split searches runs from `started`,
// which the caller takes just before the call.
[[nodiscard]] std::vector<std::string> arabic_worker_suggestions(TesterSpellingUnion& tester, std::string_view word,
                                                                 const ReadingsQueries& readings,
                                                                 std::chrono::steady_clock::time_point started,
                                                                 const arabic::SplitClock& now = {});

}
