#pragma once

// The in-process front of one spelling language answered by a `hunspell` child process. Every call
// here answers at once from the engine's record and hands work to the engine's worker thread,
// which owns the child: a word without an answer yet is "not known" and is answered later, and the
// worker bumps the proofing generation when answers arrive so that callers ask again. Nothing here
// waits for the child, so typing never waits for spelling.

#include "proof/hunspell/hunspell_process.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::proof::hunspell {

// At most this many engines exist; they live until the process ends.
inline constexpr std::size_t kMaxHunspellEngines = 160;
inline constexpr std::size_t kMaxCheckedWordBytes = 256;
inline constexpr std::size_t kMaxPendingWords = 256;
inline constexpr std::size_t kRequestChannelCapacity = 256;
inline constexpr std::size_t kMaxSuggestions = 16;
// The cache is pruned of answered words when an insert finds more entries than this.
inline constexpr std::size_t kMaxCachedAnswers = 8191;

enum class EngineKind : std::uint8_t { Arabic, English, PackLanguage };

enum class EngineState : std::uint8_t {
    CheckingEngine,      // nothing reported yet, also after a reset
    Ready,               // a child runs and passed its probe
    EngineNotFound,      // no hunspell executable
    DictionaryNotFound,  // no dictionary for any locale name
    EngineUnavailable,   // unusable files, the child would not start or answer, no worker
};

struct HunspellEngineConfig {
    std::string language;
    std::vector<std::string> locale_names;
    std::vector<std::string> extra_dictionary_folders;
    std::vector<std::string> companion_dictionaries;
    std::optional<std::string> executable_override;
    // Only words it accepts are ever sent to the child; none accepts every word.
    std::function<bool(std::string_view)> word_filter;
    // A word that must come back correct before the child counts as working; none takes the
    // default of the kind ("language" for English, a word of the dictionary for a pack language).
    std::optional<std::string> probe_word;
    EngineKind kind = EngineKind::PackLanguage;
};

class HunspellEngine;

// None when the registry is full.
[[nodiscard]] std::shared_ptr<HunspellEngine> new_hunspell_engine(HunspellEngineConfig config);
[[nodiscard]] std::vector<std::shared_ptr<HunspellEngine>> hunspell_engines();

// Correct at once for a word of the personal dictionary or the ignore list (compared in lower
// case); NotKnown while the child has not answered, and for words the engine does not check.
[[nodiscard]] Verdict hunspell_check_word(HunspellEngine& engine, std::string_view word);
[[nodiscard]] std::optional<HunspellAnswer> hunspell_cached_answer(HunspellEngine& engine, std::string_view word);
// At most min(limit, 16) suggestions, best first; empty while no answer is cached.
[[nodiscard]] std::vector<std::string> hunspell_suggestions(HunspellEngine& engine, std::string_view word,
                                                            std::size_t limit);
// The first call starts the engine.
[[nodiscard]] EngineState hunspell_engine_state(HunspellEngine& engine);
// The child's banner line while ready; none otherwise.
[[nodiscard]] std::optional<std::string> hunspell_engine_version(HunspellEngine& engine);
// True while a start or words are still to be answered.
[[nodiscard]] bool hunspell_engine_busy(HunspellEngine& engine);
[[nodiscard]] const HunspellEngineConfig& hunspell_engine_config(const HunspellEngine& engine);
// Forgets every answer and starts a fresh child with the configuration of that moment.
void reset_hunspell_engine(HunspellEngine& engine);

// Both reset every engine when the value changes (paths compared component by component).
void set_hunspell_executable_path(std::optional<std::string> executable);
void set_hunspell_dictionary_folder(std::optional<std::string> folder);
// The folder of the "dictionariesFolder" option, searched before the standard places.
[[nodiscard]] std::optional<std::string> hunspell_dictionary_folder();
// The configured executable and dictionary folder of this moment, as an engine's start reads them.
[[nodiscard]] ConfigSnapshot hunspell_configuration();
// The executable an engine would start now.
[[nodiscard]] std::optional<std::string> hunspell_engine_path();

// The English text of a state as the interface shows it ("{language}: {state}"); the interface
// translates it.
[[nodiscard]] std::string_view engine_state_text(EngineState state);

namespace detail {
// The process id of the engine's running child, or -1; tests use it to kill the child.
[[nodiscard]] int hunspell_engine_child_pid(HunspellEngine& engine);
// Paths as the configuration compares them: doubled separators, "." parts and a trailing "/" go.
[[nodiscard]] std::string normalized_path(std::string_view path);
}

}
