#include "engines/engine-dalilex/readings/reading_cells.h"

#include "base/assert.h"

#include <algorithm>
#include <string>
#include <vector>

namespace calvera::dalilex::readings {

namespace {

// The reading keys in the byte order of the answer's objects: a record's fields are kept in this
// order, so its JSON object is made without sorting.
constexpr std::array<std::string_view, ReadingCells::kKeys> kSortedKeys{
    "candidate",   "case_forms",  "case_kind",  "declension", "diptote",      "evidence_tier", "extras",     "gender",
    "lemma",       "lexeme_id",   "mood",       "number",     "origin_id",    "pattern_id",    "person",     "pieces",
    "plural_kind", "pos",         "pos_fine",   "prefix",     "rank",         "rank_tier",     "reading_id", "root",
    "row_status",  "row_statuses", "source",    "sources",    "state",        "states_excluded", "stem",     "suffix",
    "tense",       "verb_form",   "via_variant", "vocalized", "weak_class"};

static_assert([] {
    for (std::size_t i = 1; i < kSortedKeys.size(); ++i)
        if (!(kSortedKeys[i - 1] < kSortedKeys[i]))
            return false;
    return true;
}());

const json::Value kUnknown("unknown");

}

std::optional<std::size_t> reading_key_index(std::string_view key)
{
    const auto found = std::lower_bound(kSortedKeys.begin(), kSortedKeys.end(), key);
    if (found == kSortedKeys.end() || *found != key)
        return std::nullopt;
    return static_cast<std::size_t>(found - kSortedKeys.begin());
}

namespace {

std::size_t key_place(std::string_view key)
{
    const std::optional<std::size_t> place = reading_key_index(key);
    CALVERA_ASSERT(place.has_value());
    return *place;
}

}

ReadingCells::ReadingCells()
{
    m_values.fill(kUnknown);
    m_present.set();
}

ReadingCells ReadingCells::from_json(const json::Value& object)
{
    ReadingCells out;
    out.m_values.fill(json::Value());
    out.m_present.reset();
    if (const json::Object* members = object.as_object()) {
        for (const json::Member& m : *members) {
            if (const std::optional<std::size_t> place = reading_key_index(m.key)) {
                out.m_values[*place] = m.value;
                out.m_present.set(*place);
            }
        }
    }
    return out;
}

const json::Value* ReadingCells::get(std::string_view key) const
{
    const std::optional<std::size_t> place = reading_key_index(key);
    return place && m_present.test(*place) ? &m_values[*place] : nullptr;
}

json::Value* ReadingCells::get(std::string_view key)
{
    const std::optional<std::size_t> place = reading_key_index(key);
    return place && m_present.test(*place) ? &m_values[*place] : nullptr;
}

void ReadingCells::set(std::string_view key, json::Value value)
{
    const std::size_t place = key_place(key);
    m_values[place] = std::move(value);
    m_present.set(place);
}

json::Value& ReadingCells::operator[](std::string_view key)
{
    const std::size_t place = key_place(key);
    if (!m_present.test(place)) {
        m_values[place] = json::Value();
        m_present.set(place);
    }
    return m_values[place];
}

bool ReadingCells::erase(std::string_view key)
{
    const std::optional<std::size_t> place = reading_key_index(key);
    if (!place || !m_present.test(*place))
        return false;
    m_present.reset(*place);
    m_values[*place] = json::Value();
    return true;
}

json::Value ReadingCells::to_json() const&
{
    ReadingCells copy = *this;
    return std::move(copy).to_json();
}

json::Value ReadingCells::to_json() &&
{
    std::vector<json::Member> members;
    members.reserve(kKeys);
    for (std::size_t i = 0; i < kKeys; ++i)
        if (m_present.test(i))
            members.push_back({std::string(kSortedKeys[i]), std::move(m_values[i])});
    m_present.reset();
    return json::Value(json::Object::from_unsorted(std::move(members)));
}

}
