#pragma once

// The spelling languages answered by the installed Hunspell dictionaries, and their one engine
// each, made on first use.

#include "proof/hunspell/hunspell_engine.h"

#include <memory>
#include <span>
#include <string_view>

namespace calvera::proof::hunspell {

struct HunspellLanguage {
    std::string_view code;                      // BCP 47, as documents tag their text
    std::span<const std::string_view> locales;  // dictionary base names, most specific first
    EngineKind kind;
};

// The language of a document tag: exact first ("pt-BR"), then the primary subtag ("fr-CA" → "fr").
[[nodiscard]] const HunspellLanguage* hunspell_language_for(std::string_view tag);
// The engine of the language, made on first use; none for a language without one or when the
// registry is full.
[[nodiscard]] std::shared_ptr<HunspellEngine> hunspell_engine_for(std::string_view tag);
// A word worth sending: it holds a letter and no space, control character or digit-only text.
[[nodiscard]] bool plain_word_filter(std::string_view word);

}
