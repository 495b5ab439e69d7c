#pragma once

#include "engines/cv-grammar/irab/validation.h"

#include "json/value.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <tl/expected.hpp>

namespace calvera::dalilex::adapter {
struct DictionaryEngine;
}

// The Arabic dictionary's answer for one word turned into validated i'rab readings, each paired
// with the dictionary's own reading object.
namespace calvera::cvgrammar::irab {

struct IrabMappingError {
    enum class Kind : std::uint8_t { EngineUnavailable, InvalidData };
    Kind kind = Kind::EngineUnavailable;
    std::string text;              // EngineUnavailable
    IrabAnswerError answer_error;  // InvalidData
    // "engine unavailable: ..." or "invalid I'rab data: ...".
    [[nodiscard]] std::string display() const;
};

using MappedReadings = std::vector<std::pair<IrabReading, json::Value>>;

[[nodiscard]] PieceKind piece_kind(std::string_view kind);

// The mapping of an answer the dictionary already gave for `word` (its readings query, as JSON).
[[nodiscard]] tl::expected<MappedReadings, IrabMappingError> map_dictionary_json(const json::Value& answer, std::string_view word);
// Asks the dictionary for the word and maps its answer; both requests are served by one query.
[[nodiscard]] tl::expected<MappedReadings, IrabMappingError> map_dictionary_answer(const dalilex::adapter::DictionaryEngine& engine,
                                                                                  std::string_view word);

// The key an i'rab choice names its sentence by: the SHA-256 (64 lower-case hexadecimal digits) of
// the sentence in NFC without its marks, tatweel and invisible controls, white space runs made one
// space, alef wasla written as alef.
[[nodiscard]] std::string irab_sentence_key(std::string_view sentence);

}
