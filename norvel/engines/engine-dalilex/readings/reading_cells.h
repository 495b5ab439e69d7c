#pragma once

#include "json/value.h"

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace calvera::dalilex::readings {

// The reading keys, in the byte order of the answer's objects; a field named in code is an index
// known when the code is compiled, so reading or writing it does not look its text up.
enum class Field : std::uint8_t {
    candidate, case_forms, case_kind, declension, diptote, evidence_tier,
    extras, gender, lemma, lexeme_id, mood, number,
    origin_id, pattern_id, person, pieces, plural_kind, pos,
    pos_fine, prefix, rank, rank_tier, reading_id, root,
    row_status, row_statuses, source, sources, state, states_excluded,
    stem, suffix, tense, verb_form, via_variant, vocalized,
    weak_class,
};

// One reading while the answer is built: its 37 keys in fixed places, so that reading or writing a
// field is an index into an array rather than a search of an object with a key copied for it. It
// becomes the reading's JSON object once, when the answer is assembled. A record holds only the 37
// keys; one made from a partial object lacks the keys the object lacks.
class ReadingCells {
public:
    static constexpr std::size_t kKeys = 37;

    // Every key holding "unknown".
    ReadingCells();
    // The members of an object that are reading keys; other members are left out.
    [[nodiscard]] static ReadingCells from_json(const json::Value& object);

    [[nodiscard]] const json::Value* get(Field field) const;
    [[nodiscard]] json::Value* get(Field field);
    void set(Field field, json::Value value);
    // The value of the field, inserted as null when absent.
    json::Value& operator[](Field field);
    // The same by a key's text, for keys that arrive as text; `set` and `[]` need a reading key.
    [[nodiscard]] const json::Value* get(std::string_view key) const;
    [[nodiscard]] json::Value* get(std::string_view key);
    void set(std::string_view key, json::Value value);
    json::Value& operator[](std::string_view key);
    bool erase(std::string_view key);
    [[nodiscard]] std::size_t size() const { return m_present.count(); }

    [[nodiscard]] json::Value to_json() const&;
    [[nodiscard]] json::Value to_json() &&;

private:
    // The value of a present key, "unknown" written into its place first where it still stands for it.
    json::Value& written(std::size_t place);
    [[nodiscard]] const json::Value* get_at(std::size_t place) const;
    void set_at(std::size_t place, json::Value value);
    json::Value& insert_at(std::size_t place);

    std::array<json::Value, kKeys> m_values;
    std::bitset<kKeys> m_present;
    // Present keys still holding the "unknown" every record starts from, which is not stored until
    // the value is handed out for writing.
    std::bitset<kKeys> m_unknown;
};

// The place of a reading key in the record, or none for any other text.
[[nodiscard]] std::optional<std::size_t> reading_key_index(std::string_view key);

}
