#pragma once

// The Arabic synonyms and meanings databases as the interface asks them: lookups run on a worker of their own,
// which opens the databases and the grammar once, and their answers are kept by word, so a frame
// never waits and asking again costs a lookup in memory.

#include "engine/cmd/review/arabic_synonyms.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {

inline constexpr std::size_t kArabicSynonymAnswersKept = 256;

struct ArabicSynonymsAnswer {
    bool ready = false;  // false while the worker is still on it
    bool unavailable = false;  // the lookups' worker could not be started
    std::vector<std::string> words;
    std::vector<engine::ArabicMeaning> meanings;
};

// The folder of "meanings.db" and "synonyms.db"; none: the installed one below the resource
// folder. Forgets every answer.
void set_arabic_synonyms_folder(std::optional<std::string> folder);

// The synonyms and the reviewed meanings the databases give an Arabic word; for a word not asked before, the lookup starts
// and the answer is not ready yet. Words without an Arabic letter are answered at once, with none.
[[nodiscard]] ArabicSynonymsAnswer arabic_synonyms(std::string_view word);

}
