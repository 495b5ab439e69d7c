#pragma once

#include "json/value.h"

#include <array>
#include <bitset>
#include <cstddef>
#include <optional>
#include <string_view>

namespace calvera::dalilex::readings {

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

    [[nodiscard]] const json::Value* get(std::string_view key) const;
    [[nodiscard]] json::Value* get(std::string_view key);
    void set(std::string_view key, json::Value value);
    // The value under a reading key, inserted as null when absent; `key` must be a reading key.
    json::Value& operator[](std::string_view key);
    bool erase(std::string_view key);
    [[nodiscard]] std::size_t size() const { return m_present.count(); }

    [[nodiscard]] json::Value to_json() const&;
    [[nodiscard]] json::Value to_json() &&;

private:
    // The value of a present key, "unknown" written into its place first where it still stands for it.
    json::Value& written(std::size_t place);

    std::array<json::Value, kKeys> m_values;
    std::bitset<kKeys> m_present;
    // Present keys still holding the "unknown" every record starts from, which is not stored until
    // the value is handed out for writing.
    std::bitset<kKeys> m_unknown;
};

// The place of a reading key in the record, or none for any other text.
[[nodiscard]] std::optional<std::size_t> reading_key_index(std::string_view key);

}
