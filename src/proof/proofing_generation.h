#pragma once

// Two counts of everything that can change which words and ranges are marked: the personal
// dictionary, the ignore list, rule switches, dictionary folders, spelling answers.
//
// The revision moves with every such change. The generation moves only with changes that need a
// new layout (a dictionary, an option, a list edit); fresh answers of the background checkers move
// the revision alone, through note_proofing_results(), so layout keeps its laid-out paragraphs and
// only marks again those whose marks were still waiting for an answer.

#include <cstdint>

namespace calvera::proof {

[[nodiscard]] std::uint64_t proofing_revision();
// Never waits: while a worker is noting results it answers the value it last computed.
[[nodiscard]] std::uint64_t proofing_generation();
// A change that may need a new layout: the revision and the generation move together.
void bump_proofing_generation();
// Fresh answers that change marks only: the revision moves, the generation stays.
void note_proofing_results();

namespace detail {

// Holds the lock note_proofing_results() takes, for a test of the generation's fallback.
class BaselineLockForTest {
public:
    BaselineLockForTest();
    ~BaselineLockForTest();
    BaselineLockForTest(const BaselineLockForTest&) = delete;
    BaselineLockForTest& operator=(const BaselineLockForTest&) = delete;
};

}

}
