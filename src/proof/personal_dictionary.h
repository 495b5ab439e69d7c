#pragma once

// The words the user declared correct in every language, and the words "Ignore All" set aside for
// this run of the program. Both sets are process-wide, hold lower-case words only and are safe to
// use from any thread. Only the personal words reach a file; the ignored ones die with the process.

#include "base/files.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::proof {

inline constexpr std::string_view kUserDictionaryFileName = "custom-dictionary.txt";
// Loading and merging stop adding words from a file at this many personal words.
inline constexpr std::size_t kMaxUserDictionaryWords = 100000;
// A longer file is read only this far.
inline constexpr std::size_t kMaxUserDictionaryFileBytes = 1000000;
// In characters.
inline constexpr std::size_t kMaxDictionaryWordLength = 64;

// The word trimmed and in lower case, or none when it is empty, longer than 64 characters, or holds
// white space (several words), a control character or U+FFFD.
[[nodiscard]] std::optional<std::string> clean_dictionary_word(std::string_view text);

// These take the word as given (callers clean it) and store it in lower case.
void add_user_dictionary_word(std::string_view word);
// True when the word was there and is gone.
bool remove_user_dictionary_word(std::string_view word);
void add_ignored_word(std::string_view word);

// The personal words, in ascending byte order; never the ignored ones.
[[nodiscard]] std::vector<std::string> user_dictionary_words();
// Exact bytes against both sets: callers pass the lower-cased word.
[[nodiscard]] bool user_dictionary_contains(std::string_view word);

// The cleaned words of a dictionary file in file order, duplicates kept; empty on any error.
[[nodiscard]] std::vector<std::string> read_dictionary_file(std::string_view path);
// Merges the file's words into the personal words; returns those that were new, in file order.
std::vector<std::string> load_user_dictionary(std::string_view path);
// Merges what the file holds now (another copy of the program may have added words), drops
// `removed` from memory and file alike, and replaces the file with the sorted words in one step.
[[nodiscard]] base::FileResult<void> save_user_dictionary(std::string_view path,
                                                          std::span<const std::string> removed);

namespace detail {
// Both sets empty again, as at the start of the process; for tests.
void clear_dictionary_sets();
}

}
