#pragma once

// The questions the i'rab view puts to the user: where the rules leave two nouns after one verb
// open because nothing tells the subject from the object (no case marks, no gender or number
// cue), the two readings that swap them. The user's pick for such a pair is remembered in the
// learning store and shown again for the same sentence.

#include "engine/cmd/view/irab_analysis.h"
#include "engines/cv-grammar/irab/learning.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace calvera::engine {

// The open pairs of a paragraph's analysis, in the order of their verbs. A pair's tokens are
// indices into the analysis's rows; its sentence key is the paragraph's (`sentence_key_of`). A
// verb is asked about only when exactly two of the nouns after it in its sentence are left open
// for that reason: with one there is nothing to swap, with three the two readings do not cover
// the choices. Assignment 0 makes the first noun the subject.
[[nodiscard]] std::vector<cvgrammar::irab::IrabOpenPair> irab_open_pairs(const IrabAnalysis& analysis,
                                                                           std::string_view text);

// How the store answers for one pair.
struct IrabPairAnswer {
    std::size_t pair = 0;  // index into the pairs
    cvgrammar::irab::IrabLearningLookup lookup;
};

// The analysis with the user's own picks for this sentence (exact matches) put in: the two nouns
// get the picked roles with their cases, and the sentence's count of decided words grows. A pick
// learnt on another sentence with the same verb and nouns is only a suggestion and changes
// nothing here. `answers`, when given, receives the store's answer for every pair.
[[nodiscard]] IrabAnalysis settle_irab_analysis(const IrabAnalysis& analysis,
                                                std::span<const cvgrammar::irab::IrabOpenPair> pairs,
                                                const cvgrammar::irab::IrabLearningStore& store,
                                                std::vector<IrabPairAnswer>* answers = nullptr);

}
