#pragma once

// Where each word of a spoken sentence falls in time, and where it stands in the document, so the
// word being spoken can be shown while the speech program says it.

#include "doc/document.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::engine {

// One word event of the speech synthesiser: the word's characters in the text it was given
// (counted in Unicode scalar values from 0) and the moment it begins, in milliseconds of audio.
struct SpokenWordMark {
    std::size_t start = 0;
    std::size_t length = 0;
    std::uint32_t ms = 0;

    friend bool operator==(const SpokenWordMark&, const SpokenWordMark&) = default;
};

// The word events of `text` as the synthesiser's library times it with `voice` at `speed` words a
// minute, the values the speech program is started with, so the times match what it says. None when
// the library cannot be loaded or refuses the text; the reading then follows whole sentences.
[[nodiscard]] std::optional<std::vector<SpokenWordMark>> speech_word_marks(std::string_view text,
                                                                           std::string_view voice, int speed);

// A character the reader takes from the document, with the byte range of the paragraph's text it
// stands for. A sentence keeps one per character, so the record stays small.
struct SourceChar {
    std::uint64_t from = 0;
    std::uint32_t bytes = 0;
    char32_t c = 0;

    [[nodiscard]] std::uint64_t to() const { return from + bytes; }
    friend bool operator==(const SourceChar&, const SourceChar&) = default;
};
static_assert(sizeof(SourceChar) == 16);

// Moves `cursor` forward over `chars` to the first character that matches `wanted` (any white space
// matches a blank) and gives it; the cursor ends just after the last character looked at, at the end
// when nothing matches.
[[nodiscard]] std::optional<SourceChar> next_matching_char(std::size_t& cursor, std::span<const SourceChar> chars,
                                                           char32_t wanted);

// A word's place in time and in the document.
struct TimedWord {
    std::uint32_t ms = 0;
    doc::Pos start;
    doc::Pos end;

    friend bool operator==(const TimedWord&, const TimedWord&) = default;
};

// The marks of the spoken text `spoken` turned into document ranges in the paragraph at `at`
// (story and path; the offset is not read), through the characters the text was made from. A word
// none of whose characters can be found is left out.
[[nodiscard]] std::vector<TimedWord> timed_words(std::string_view spoken, std::span<const SourceChar> source,
                                                 const doc::Pos& at, std::span<const SpokenWordMark> marks);

// The word being said `elapsed_ms` after the speech began: the last one begun by then.
[[nodiscard]] const TimedWord* word_at(std::span<const TimedWord> words, std::uint64_t elapsed_ms);

}
