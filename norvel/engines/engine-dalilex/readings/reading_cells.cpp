/*
 * Keeps one reading as a fixed row of JSON values, one slot per known key, with a present flag and
 * an unknown flag for each. A slot flagged unknown reads as a shared "unknown" value and is filled
 * in only when someone asks for write access, which makes fresh records cheap. Access by field and
 * by key text ends in the same slot functions. Because slots follow the byte order of the keys,
 * the JSON object is built by walking them once.
 */
#include "engines/engine-dalilex/readings/reading_cells.h"

#include "base/assert.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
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

// Strictly ascending order also rules out duplicate keys. A key added in the wrong place stops the
// build instead of producing an object with misordered members.
static_assert([] {
    for (std::size_t i = 1; i < kSortedKeys.size(); ++i)
        if (!(kSortedKeys[i - 1] < kSortedKeys[i]))
            return false;
    return true;
}());

// Every field beside its key: a field out of its key's place would write a value under another key.
constexpr std::pair<Field, std::string_view> kFieldKeys[] = {
    {Field::candidate, "candidate"},
    {Field::case_forms, "case_forms"},
    {Field::case_kind, "case_kind"},
    {Field::declension, "declension"},
    {Field::diptote, "diptote"},
    {Field::evidence_tier, "evidence_tier"},
    {Field::extras, "extras"},
    {Field::gender, "gender"},
    {Field::lemma, "lemma"},
    {Field::lexeme_id, "lexeme_id"},
    {Field::mood, "mood"},
    {Field::number, "number"},
    {Field::origin_id, "origin_id"},
    {Field::pattern_id, "pattern_id"},
    {Field::person, "person"},
    {Field::pieces, "pieces"},
    {Field::plural_kind, "plural_kind"},
    {Field::pos, "pos"},
    {Field::pos_fine, "pos_fine"},
    {Field::prefix, "prefix"},
    {Field::rank, "rank"},
    {Field::rank_tier, "rank_tier"},
    {Field::reading_id, "reading_id"},
    {Field::root, "root"},
    {Field::row_status, "row_status"},
    {Field::row_statuses, "row_statuses"},
    {Field::source, "source"},
    {Field::sources, "sources"},
    {Field::state, "state"},
    {Field::states_excluded, "states_excluded"},
    {Field::stem, "stem"},
    {Field::suffix, "suffix"},
    {Field::tense, "tense"},
    {Field::verb_form, "verb_form"},
    {Field::via_variant, "via_variant"},
    {Field::vocalized, "vocalized"},
    {Field::weak_class, "weak_class"},
};

static_assert([] {
    if (std::size(kFieldKeys) != ReadingCells::kKeys)
        return false;
    for (const auto& [field, key] : kFieldKeys)
        if (kSortedKeys[static_cast<std::size_t>(field)] != key)
            return false;
    return true;
}(), "the fields must be the keys in their order");

constexpr std::size_t place_of(Field field) { return static_cast<std::size_t>(field); }

// Const reads of an unknown field return the address of this shared value, so such a pointer does
// not follow a later write to the field.
const json::Value kUnknown("unknown");

// The keys by length: a lookup compares only keys of the text's length, first letters first. The
// record builders look keys up several hundred times a reading, so this is most of their cost
// beside the values themselves.
constexpr std::size_t kLongestKey = 15;

// For each key length, the slots of the keys with that length and how many there are.
struct KeysByLength {
    std::array<std::array<std::uint8_t, 8>, kLongestKey + 1> places{};
    std::array<std::uint8_t, kLongestKey + 1> counts{};
};

constexpr KeysByLength kKeysByLength = [] {
    KeysByLength out;
    for (std::size_t i = 0; i < kSortedKeys.size(); ++i) {
        const std::size_t n = kSortedKeys[i].size();
        out.places[n][out.counts[n]++] = static_cast<std::uint8_t>(i);
    }
    return out;
}();

// Guards the table's limits: a key longer than 15 characters needs a larger kLongestKey, and a
// ninth key of one length needs wider rows.
static_assert([] {
    for (std::string_view key : kSortedKeys)
        if (key.size() > kLongestKey)
            return false;
    for (std::uint8_t count : kKeysByLength.counts)
        if (count > 8)
            return false;
    return true;
}());

// For writers, which must name an existing key: an unlisted one trips the assertion, whereas reads
// and erase treat it as absent.
std::size_t key_place(std::string_view key)
{
    const std::optional<std::size_t> place = reading_key_index(key);
    CALVERA_ASSERT(place.has_value());
    return *place;
}

}

// For "root" only the four-letter keys are visited: "mood" fails on its first letter, "rank" on
// the full comparison, then "root" matches. Empty and overlong keys leave early, which keeps
// key[0] and the table index in range.
std::optional<std::size_t> reading_key_index(std::string_view key)
{
    if (key.empty() || key.size() > kLongestKey)
        return std::nullopt;
    const auto& places = kKeysByLength.places[key.size()];
    for (std::size_t i = 0; i < kKeysByLength.counts[key.size()]; ++i) {
        const std::string_view candidate = kSortedKeys[places[i]];
        if (candidate[0] == key[0] && candidate == key)
            return places[i];
    }
    return std::nullopt;
}

// A fresh record has every field present and "unknown", without writing any slot.
ReadingCells::ReadingCells()
{
    m_present.set();
    m_unknown.set();
}

// Starts with every field absent, so only members of the object appear. Keys outside the list are
// dropped, and a value that is not an object gives an empty record.
ReadingCells ReadingCells::from_json(const json::Value& object)
{
    ReadingCells out;
    out.m_present.reset();
    out.m_unknown.reset();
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

// Turns the unknown flag into a real value before a mutable reference leaves the record. Without
// this, a write through the reference would stay hidden behind the flag. Callers make sure that
// the field is present.
json::Value& ReadingCells::written(std::size_t place)
{
    if (m_unknown.test(place)) {
        m_values[place] = kUnknown;
        m_unknown.reset(place);
    }
    return m_values[place];
}

// Null means the field is absent; an unknown field is present and yields the shared value.
const json::Value* ReadingCells::get_at(std::size_t place) const
{
    if (!m_present.test(place))
        return nullptr;
    return m_unknown.test(place) ? &kUnknown : &m_values[place];
}

void ReadingCells::set_at(std::size_t place, json::Value value)
{
    m_values[place] = std::move(value);
    m_present.set(place);
    m_unknown.reset(place);
}

// Like a map's operator[], it creates an absent field with a default value. An unknown field
// instead starts out as "unknown".
json::Value& ReadingCells::insert_at(std::size_t place)
{
    if (!m_present.test(place)) {
        m_values[place] = json::Value();
        m_present.set(place);
        m_unknown.reset(place);
    }
    return written(place);
}

const json::Value* ReadingCells::get(Field field) const { return get_at(place_of(field)); }

// Asking for a mutable pointer already fills in an unknown slot, even if the caller then only
// reads it.
json::Value* ReadingCells::get(Field field)
{
    const std::size_t place = place_of(field);
    return m_present.test(place) ? &written(place) : nullptr;
}

void ReadingCells::set(Field field, json::Value value) { set_at(place_of(field), std::move(value)); }

json::Value& ReadingCells::operator[](Field field) { return insert_at(place_of(field)); }

const json::Value* ReadingCells::get(std::string_view key) const
{
    const std::optional<std::size_t> place = reading_key_index(key);
    return place ? get_at(*place) : nullptr;
}

json::Value* ReadingCells::get(std::string_view key)
{
    const std::optional<std::size_t> place = reading_key_index(key);
    return place && m_present.test(*place) ? &written(*place) : nullptr;
}

void ReadingCells::set(std::string_view key, json::Value value) { set_at(key_place(key), std::move(value)); }

json::Value& ReadingCells::operator[](std::string_view key) { return insert_at(key_place(key)); }

bool ReadingCells::erase(std::string_view key)
{
    const std::optional<std::size_t> place = reading_key_index(key);
    if (!place || !m_present.test(*place))
        return false;
    m_present.reset(*place);
    m_unknown.reset(*place);
    // Releases the old value at once; an absent slot holds nothing of its former content.
    m_values[*place] = json::Value();
    return true;
}

// The conversion below empties its record, so a record that must survive is copied first.
json::Value ReadingCells::to_json() const&
{
    ReadingCells copy = *this;
    return std::move(copy).to_json();
}

// Absent fields are left out and unknown ones are written as "unknown". Afterwards the record has
// no fields, because its values have been handed over.
json::Value ReadingCells::to_json() &&
{
    std::vector<json::Member> members;
    members.reserve(kKeys);
    for (std::size_t i = 0; i < kKeys; ++i)
        if (m_present.test(i))
            members.push_back({std::string(kSortedKeys[i]), m_unknown.test(i) ? kUnknown : std::move(m_values[i])});
    m_present.reset();
    m_unknown.reset();
    return json::Value(json::Object::from_unsorted(std::move(members)));
}

}
