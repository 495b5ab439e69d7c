/*
 * Keeps a list of subject and object picks in memory and converts it to and from JSON. Learning
 * and lookup both validate the pair first, then match records by sentence key and token indices,
 * or by hashes of the NFC texts. A successful change through learning puts the former list on the
 * history, from which undo takes it back. Loading runs strict readers for the shape of the file
 * and then checks what each record means; saving writes the same member names. Errors travel as
 * return values, and the readers drop their reasons on the way up.
 */
#include "engines/cv-grammar/irab/learning.h"

#include "base/case_map.h"
#include "base/files.h"
#include "base/sha256.h"
#include "engines/cv-grammar/irab/validation.h"
#include "json/text_reader.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace calvera::cvgrammar::irab {

namespace {

// Compared as plain text with the role names in the maps, so picks saved under another spelling
// would no longer pass crosses().
constexpr std::string_view kSubject = "Fail";
constexpr std::string_view kObject = "MafulBihi";
constexpr std::size_t kMaxPairIdBytes = 256;
// Counted in bytes before normalization: an Arabic letter of two UTF-8 bytes allows about 2048
// letters.
constexpr std::size_t kMaxLemmaTextBytes = 4096;

std::string digest(std::string_view text)
{
    return base::sha256_hex(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// The output is hashed by irab_lemma_key() as well as saved, so changing an escape here would
// change the keys of texts that need it. Bytes from 0x80 up pass through as they are, which keeps
// UTF-8 readable in the file.
void append_json_string(std::string& out, std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char ch : text) {
        // Where char is signed, a UTF-8 byte such as 0xD9 is negative and would pass the control
        // character test below.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 0xF];
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

// Both entries keyed by the two candidates, known role names, one subject and one object.
bool crosses(const IrabRoleMap& roles, const std::array<std::uint64_t, 2>& candidates)
{
    // Size two and both lookups leave no room for a third token, provided the candidates differ.
    // Both callers test that before they come here.
    if (roles.size() != 2 || !roles.contains(candidates[0]) || !roles.contains(candidates[1]))
        return false;
    std::size_t subjects = 0;
    std::size_t objects = 0;
    for (const auto& [token, role] : roles) {
        if (!irab_role_name(role))
            return false;
        subjects += role == kSubject;
        objects += role == kObject;
    }
    return subjects == 1 && objects == 1;
}

// Candidates match in either order, so {3, 5} and {5, 3} name the same place. Roles are keyed by
// token and not by position, so the swap does not change what they say.
bool same_tokens(const IrabLearningRecord& record, std::string_view sentence_key, std::uint64_t verb,
                 const std::array<std::uint64_t, 2>& candidates)
{
    if (record.sentence_key != sentence_key || record.verb != verb)
        return false;
    const auto& c = record.candidates;
    return (c[0] == candidates[0] && c[1] == candidates[1]) || (c[0] == candidates[1] && c[1] == candidates[0]);
}

// Wrapping to 0 would let a changed store carry a generation that was already used.
void bump(std::uint64_t& generation)
{
    if (generation != UINT64_MAX)
        ++generation;
}

bool role_is(const IrabRoleMap& roles, std::uint64_t token, std::string_view role)
{
    const auto found = roles.find(token);
    return found != roles.end() && found->second == role;
}

// Reading the file. Any fault makes the whole file unreadable; the reason is never shown, so the
// readers only tell whether they succeeded.

struct Bad {};
template <typename T>
using Read = tl::expected<T, Bad>;

template <typename T>
Read<T> ok(json::Result<T> r)
{
    if (!r)
        return tl::make_unexpected(Bad{});
    if constexpr (std::is_void_v<T>)
        return {};
    else
        return std::move(*r);
}

// A number that the reader classes as anything but U64 fails; nothing is converted or rounded.
Read<std::uint64_t> read_u64(json::TextReader& r)
{
    const auto n = r.read_number(json::Expected{"u64"});
    if (!n || n->kind != json::Number::Kind::U64)
        return tl::make_unexpected(Bad{});
    return n->u;
}

Read<std::string> read_text(json::TextReader& r)
{
    const auto s = r.read_string(json::Expected{"a string"});
    if (!s)
        return tl::make_unexpected(Bad{});
    return std::string(*s);
}

// read_null() has three outcomes here: a failure, a null, which gives an empty optional, and no
// null, after which the value must be a string.
Read<std::optional<std::string>> read_optional_text(json::TextReader& r)
{
    const auto null = r.read_null();
    if (!null)
        return tl::make_unexpected(Bad{});
    if (*null)
        return std::optional<std::string>();
    auto text = read_text(r);
    if (!text)
        return tl::make_unexpected(Bad{});
    return std::optional<std::string>(std::move(*text));
}

// Asks for an element before each number, so an array with fewer than two entries fails inside the
// loop.
Read<std::array<std::uint64_t, 2>> read_candidates(json::TextReader& r)
{
    if (!r.begin_array(json::Expected{"two token indices"}))
        return tl::make_unexpected(Bad{});
    std::array<std::uint64_t, 2> out{};
    for (std::uint64_t& c : out) {
        const auto more = r.next_element();
        if (!more || !*more)
            return tl::make_unexpected(Bad{});
        auto value = read_u64(r);
        if (!value)
            return tl::make_unexpected(Bad{});
        c = *value;
    }
    if (!r.end_array(2))
        return tl::make_unexpected(Bad{});
    return out;
}

// JSON object keys are strings, so the token indices are parsed out of the key text. The number of
// entries and the role names are not checked here; checked_records() does that once the whole file
// has been read.
Read<IrabRoleMap> read_roles(json::TextReader& r)
{
    if (!r.begin_object(json::Expected{"a role map"}))
        return tl::make_unexpected(Bad{});
    IrabRoleMap out;
    while (true) {
        const auto key = r.next_numeric_key("token index", UINT64_MAX);
        if (!key)
            return tl::make_unexpected(Bad{});
        if (!*key)
            break;
        if (!r.begin_value())
            return tl::make_unexpected(Bad{});
        auto role = read_text(r);
        if (!role)
            return tl::make_unexpected(Bad{});
        // A token named twice keeps its last role.
        out[**key] = std::move(*role);
    }
    if (!r.end_object())
        return tl::make_unexpected(Bad{});
    return out;
}

// Reads member `index` of a record whose members are read by `read_member`; the object form
// refuses unknown and repeated keys, the array form needs every member in order.
template <typename Fn>
Read<void> read_members(json::TextReader& r, std::span<const std::string_view> keys, std::span<const bool> required,
                        Fn&& read_member)
{
    const auto form = r.begin_record(json::Expected{"a record"});
    if (!form)
        return tl::make_unexpected(Bad{});
    // Used by the object form only, where members may come in any order.
    std::vector<bool> seen(keys.size(), false);
    if (*form == json::Container::Object) {
        while (true) {
            const auto key = r.next_key();
            if (!key)
                return tl::make_unexpected(Bad{});
            if (!*key)
                break;
            std::size_t index = 0;
            while (index < keys.size() && keys[index] != **key)
                ++index;
            // The range test has to come first: an index equal to keys.size() means an unknown
            // key, and seen[index] would be out of bounds.
            if (index == keys.size() || seen[index] || !r.begin_value())
                return tl::make_unexpected(Bad{});
            seen[index] = true;
            if (!read_member(index))
                return tl::make_unexpected(Bad{});
        }
        if (!r.end_object())
            return tl::make_unexpected(Bad{});
        // A member that is not required may be missing and leaves its target at the starting
        // value, so a record without lemma_key reads the same as one with null.
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (required[i] && !seen[i])
                return tl::make_unexpected(Bad{});
        }
        return {};
    }
    // The array form does not consult `required`: even the optional members need an entry, which
    // may be null.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const auto more = r.next_element();
        if (!more || !*more || !read_member(i))
            return tl::make_unexpected(Bad{});
    }
    if (!r.end_array(keys.size()))
        return tl::make_unexpected(Bad{});
    return {};
}

// The position of a key is the index that the member readers branch on, and also its place in the
// array form. The flags below line up with it, so a new key means changing all three together.
constexpr std::array<std::string_view, 6> kRecordKeys = {"sentence_key", "verb", "candidates", "roles", "lemma_key", "subject_hash"};
constexpr std::array<bool, 6> kRecordRequired = {true, true, true, true, false, false};
constexpr std::array<std::string_view, 3> kDiskKeys = {"format", "version", "records"};
constexpr std::array<bool, 3> kDiskRequired = {true, true, true};

Read<IrabLearningRecord> read_record(json::TextReader& r)
{
    IrabLearningRecord out;
    auto member = [&](std::size_t index) -> bool {
        switch (index) {
        case 0: {
            auto v = read_text(r);
            // The comma expression stores the value and yields true; after a failed read the &&
            // stops before it and the field stays untouched. The other cases work the same way.
            return v && (out.sentence_key = std::move(*v), true);
        }
        case 1: {
            auto v = read_u64(r);
            return v && (out.verb = *v, true);
        }
        case 2: {
            auto v = read_candidates(r);
            return v && (out.candidates = *v, true);
        }
        case 3: {
            auto v = read_roles(r);
            return v && (out.roles = std::move(*v), true);
        }
        case 4: {
            auto v = read_optional_text(r);
            return v && (out.lemma_key = std::move(*v), true);
        }
        // Only index 5 arrives here, as read_members() passes indices below the number of keys.
        default: {
            auto v = read_optional_text(r);
            return v && (out.subject_hash = std::move(*v), true);
        }
        }
    };
    if (!read_members(r, kRecordKeys, kRecordRequired, member))
        return tl::make_unexpected(Bad{});
    return out;
}

struct Disk {
    std::string format;
    std::uint64_t version = 0;
    std::vector<IrabLearningRecord> records;
};

// Judges shape only: member names, types and counts. The format name, the version and the contents
// of the records are left to checked_records().
Read<Disk> read_disk(std::string_view text)
{
    json::TextReader r(text);
    Disk disk;
    auto member = [&](std::size_t index) -> bool {
        if (index == 0) {
            auto v = read_text(r);
            return v && (disk.format = std::move(*v), true);
        }
        if (index == 1) {
            auto v = read_u64(r);
            // A version above 32 bits fails here; a smaller one that is not 1 is read and then
            // refused by checked_records().
            return v && *v <= UINT32_MAX && (disk.version = *v, true);
        }
        if (!r.begin_array(json::Expected{"records"}))
            return false;
        std::size_t count = 0;
        while (true) {
            const auto more = r.next_element();
            if (!more)
                return false;
            if (!*more)
                break;
            // More records than a store holds make the file bad: stop before reading them all.
            if (++count > kIrabLearningMaxRecords)
                return false;
            auto record = read_record(r);
            if (!record)
                return false;
            disk.records.push_back(std::move(*record));
        }
        return static_cast<bool>(r.end_array(count));
    };
    if (!read_members(r, kDiskKeys, kDiskRequired, member) || !r.finish())
        return tl::make_unexpected(Bad{});
    return disk;
}

// The kept records, none when the file is bad.
std::optional<std::vector<IrabLearningRecord>> checked_records(std::string_view text)
{
    auto disk = read_disk(text);
    if (!disk || disk->format != kIrabLearningFormat || disk->version != 1)
        return std::nullopt;
    std::vector<IrabLearningRecord> kept;
    for (IrabLearningRecord& record : disk->records) {
        // The lemma key and the subject hash belong together: a record with just one of them makes
        // the whole file bad, as does a hash that is not in the lower-case form.
        if (!is_lower_sha256(record.sentence_key) || (record.lemma_key && !is_lower_sha256(*record.lemma_key)) ||
            (record.subject_hash && !is_lower_sha256(*record.subject_hash)) ||
            record.lemma_key.has_value() != record.subject_hash.has_value())
            return std::nullopt;
        // A role this build does not know (a newer program's) drops the one record, not the file.
        bool known = true;
        // This comes after the hash checks and before the token checks, so a record with an
        // unknown role can still spoil the file by a malformed hash, but not by its tokens.
        for (const auto& [token, role] : record.roles)
            known = known && irab_role_name(role).has_value();
        if (!known)
            continue;
        const auto& c = record.candidates;
        // Three different tokens are needed, and crosses() relies on the candidates being
        // distinct.
        if (record.verb == c[0] || record.verb == c[1] || c[0] == c[1])
            return std::nullopt;
        // Empty roles are accepted only together with a lemma key, the form in which
        // learn_irab_choice() keeps a displaced pick. Without the key such a record could never
        // match in a lookup.
        if (!crosses(record.roles, c) && !(record.roles.empty() && record.lemma_key))
            return std::nullopt;
        kept.push_back(std::move(record));
    }
    return kept;
}

std::string errno_text(int error) { return std::strerror(error); }

}

// Upper case is refused because keys and hashes are compared as text, where "A" and "a" differ.
bool is_lower_sha256(std::string_view text)
{
    if (text.size() != 64)
        return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

std::optional<std::string> validate_open_pair(const IrabOpenPair& pair)
{
    if (pair.pair_id.empty() || pair.pair_id.size() > kMaxPairIdBytes || !is_lower_sha256(pair.sentence_key))
        return "invalid registered open pair";
    const auto& c = pair.candidates;
    // The size test also guards the indexing of assignments[0] and assignments[1] further down.
    if (c[0] == c[1] || c[0] == pair.verb || c[1] == pair.verb || pair.assignments.size() != 2)
        return "invalid engine assignments";
    for (const IrabRoleMap& roles : pair.assignments) {
        if (!crosses(roles, c))
            return "invalid engine assignments";
    }
    // Both maps already give one candidate the subject and the other the object. If they also
    // differ, each is the swap of the other, so each candidate is the subject in exactly one
    // assignment.
    if (pair.assignments[0] == pair.assignments[1])
        return "assignments must differ";
    return std::nullopt;
}

std::optional<std::string> irab_lemma_key(const std::array<std::string, 3>& texts)
{
    for (const std::string& text : texts) {
        if (text.size() > kMaxLemmaTextBytes)
            return std::nullopt;
    }
    // Normalizing first gives composed and decomposed spellings of a word the same key, and lets
    // the test below see two spellings of one noun as equal.
    const std::string verb = base::unicode_nfc(texts[0]);
    std::string low = base::unicode_nfc(texts[1]);
    std::string high = base::unicode_nfc(texts[2]);
    if (verb.empty() || low.empty() || high.empty() || low == high)
        return std::nullopt;
    // std::string compares as unsigned bytes, a proper prefix first.
    if (high < low)
        std::swap(low, high);
    // The quotes and escapes mark where each text ends, so "ab" with "c" cannot hash like "a" with
    // "bc". The verb stays first and only the nouns are sorted: the texts {k, b, a} and {k, a, b}
    // both hash ["k","a","b"].
    std::string json = "[";
    append_json_string(json, verb);
    json += ',';
    append_json_string(json, low);
    json += ',';
    append_json_string(json, high);
    json += ']';
    return digest(json);
}

std::optional<std::string> irab_subject_hash(const std::array<std::string, 3>& texts, std::size_t slot)
{
    if (slot > 1)
        return std::nullopt;
    // texts[0] is the verb, so slot 0 reads texts[1] and slot 1 reads texts[2].
    return digest(base::unicode_nfc(texts[slot + 1]));
}

tl::expected<void, std::string> learn_irab_choice(IrabLearningStore& store, const IrabOpenPair& pair, std::size_t assignment)
{
    if (auto fault = validate_open_pair(pair))
        return tl::make_unexpected(std::move(*fault));
    if (assignment >= pair.assignments.size())
        return tl::make_unexpected(std::string("assignment out of range"));
    const IrabRoleMap& chosen = pair.assignments[assignment];

    // The search ignores roles and can therefore meet lemma-only records too. Those are appended
    // below, behind the full record they were copied from, so the full one is found first.
    auto found = std::find_if(store.records.begin(), store.records.end(), [&](const IrabLearningRecord& r) {
        return same_tokens(r, pair.sentence_key, pair.verb, pair.candidates);
    });
    // Only a new place needs room here. Replacing a pick adds nothing, unless the earlier one has
    // to be kept as well, which is tested separately below.
    if (found == store.records.end() && store.records.size() >= kIrabLearningMaxRecords)
        return tl::make_unexpected(std::string("learning store is full"));

    IrabLearningRecord next{pair.sentence_key, pair.verb, pair.candidates, chosen, std::nullopt, std::nullopt};
    // A pick without texts gets no hashes and can later be found only by its sentence and tokens.
    if (pair.texts) {
        next.lemma_key = irab_lemma_key(*pair.texts);
        // The position of the candidate chosen as subject. The hash is taken from its text, since
        // token indices mean nothing in another sentence.
        std::optional<std::size_t> slot;
        if (role_is(chosen, pair.candidates[0], kSubject))
            slot = 0;
        else if (role_is(chosen, pair.candidates[1], kSubject))
            slot = 1;
        if (next.lemma_key && slot)
            next.subject_hash = irab_subject_hash(*pair.texts, *slot);
    }

    // Copied before any change but pushed to the history only at the end, so a refused or repeated
    // pick leaves no undo step. It is a copy of the whole list, not of the one record.
    std::vector<IrabLearningRecord> snapshot = store.records;
    if (found != store.records.end()) {
        // Compares whole records, so the same roles with new texts, or with the candidates listed
        // the other way round, still count as a change.
        if (*found == next)
            return {};
        // Say the nouns are A and B and the stored pick made A the subject. Picking B now gives
        // the same lemma key but another subject hash, so the old record stays without its roles.
        // The lemma lookup then meets both hashes and suggests nothing. If the lemma keys differ,
        // the old record is simply replaced.
        const bool disagrees = found->lemma_key && next.lemma_key && *found->lemma_key == *next.lemma_key &&
                               found->subject_hash != next.subject_hash;
        if (disagrees) {
            // The earlier pick stays as evidence that the user's picks for this pair disagree.
            if (store.records.size() > kIrabLearningMaxRecords - 1)
                return tl::make_unexpected(std::string("learning store is full"));
            IrabLearningRecord lemma_only = *found;
            lemma_only.roles.clear();
            // push_back() may move the vector's storage and invalidate `found`; the index survives
            // that and rebuilds the iterator.
            const auto index = static_cast<std::size_t>(found - store.records.begin());
            store.records.push_back(std::move(lemma_only));
            found = store.records.begin() + static_cast<std::ptrdiff_t>(index);
        }
        *found = std::move(next);
    } else {
        store.records.push_back(std::move(next));
    }
    // With 32 entries present the oldest goes before the new one is added, so at most the last 32
    // changes can be undone.
    if (store.history.size() >= kIrabLearningMaxHistory)
        store.history.pop_front();
    store.history.push_back(std::move(snapshot));
    bump(store.generation);
    return {};
}

// Tries the same sentence and tokens first and turns to the lemma records only when no such record
// with roles exists. An invalid pair gives no suggestion rather than an error.
IrabLearningLookup irab_learning_lookup(const IrabLearningStore& store, const IrabOpenPair& pair)
{
    const IrabLearningLookup none;
    if (validate_open_pair(pair))
        return none;
    for (const IrabLearningRecord& record : store.records) {
        // Lemma-only records match the tokens too but have no roles to show, so they are skipped
        // here and counted in the second pass.
        if (record.roles.empty() || !same_tokens(record, pair.sentence_key, pair.verb, pair.candidates))
            continue;
        // The answer is an index into this pair's assignments, found by comparing roles, so it
        // holds even if the analysis lists them in another order than before.
        for (std::size_t i = 0; i < pair.assignments.size(); ++i) {
            if (pair.assignments[i] == record.roles)
                return {i, IrabLearningMatch::Exact};
        }
        // A remembered pick for this very place that fits neither assignment ends the lookup; the
        // lemma records are not asked instead.
        return none;
    }
    if (!pair.texts)
        return none;
    const auto key = irab_lemma_key(*pair.texts);
    if (!key)
        return none;
    const IrabLearningRecord* first = nullptr;
    // Runs through the whole list, because one later record with another subject hash is enough to
    // withdraw the suggestion. Lemma-only records take part on purpose.
    for (const IrabLearningRecord& record : store.records) {
        if (record.lemma_key != key || !record.subject_hash)
            continue;
        if (!first)
            first = &record;
        else if (*record.subject_hash != *first->subject_hash)
            return none;
    }
    if (!first)
        return none;
    // Finds which candidate has the remembered subject's text here. If that noun was candidate 0
    // when it was learned and is candidate 1 now, slot 1 matches and the assignment that makes
    // candidates[1] the subject is returned.
    for (std::size_t slot = 0; slot < 2; ++slot) {
        if (irab_subject_hash(*pair.texts, slot) != first->subject_hash)
            continue;
        for (std::size_t i = 0; i < pair.assignments.size(); ++i) {
            if (role_is(pair.assignments[i], pair.candidates[slot], kSubject))
                return {i, IrabLearningMatch::Lemma};
        }
        return none;
    }
    return none;
}

bool forget_irab_learning_for(IrabLearningStore& store, std::string_view sentence_key)
{
    const std::size_t before = store.records.size();
    std::erase_if(store.records, [&](const IrabLearningRecord& r) { return r.sentence_key == sentence_key; });
    // The snapshots may still hold the forgotten records, and an undo would bring them back.
    store.history.clear();
    const bool changed = store.records.size() != before;
    if (changed)
        bump(store.generation);
    return changed;
}

bool forget_all_irab_learning(IrabLearningStore& store)
{
    store.history.clear();
    // Has to be read before the records are cleared, or it would always be false.
    const bool changed = !store.records.empty();
    store.records.clear();
    if (changed)
        bump(store.generation);
    return changed;
}

// The undone list is not kept, so there is no redo. The generation moves forward here too: going
// back to its former number would make the undo look like no change to whoever compares
// generations.
bool undo_irab_learning(IrabLearningStore& store)
{
    if (store.history.empty())
        return false;
    store.records = std::move(store.history.back());
    store.history.pop_back();
    bump(store.generation);
    return true;
}

// Records keep their list order and roles come in token order, so equal lists give equal text.
std::string irab_learning_json(const std::vector<IrabLearningRecord>& records)
{
    std::string out = "{\"format\":";
    append_json_string(out, kIrabLearningFormat);
    // checked_records() accepts only this version together with the format name, so the two places
    // have to change together.
    out += ",\"version\":1,\"records\":[";
    bool first_record = true;
    for (const IrabLearningRecord& record : records) {
        if (!first_record)
            out += ',';
        first_record = false;
        out += "{\"sentence_key\":";
        append_json_string(out, record.sentence_key);
        out += ",\"verb\":" + std::to_string(record.verb);
        out += ",\"candidates\":[" + std::to_string(record.candidates[0]) + ',' + std::to_string(record.candidates[1]) + ']';
        out += ",\"roles\":{";
        bool first_role = true;
        for (const auto& [token, role] : record.roles) {
            if (!first_role)
                out += ',';
            first_role = false;
            // Written as a string because JSON allows no other object keys; read_roles() turns it
            // back into a number.
            append_json_string(out, std::to_string(token));
            out += ':';
            append_json_string(out, role);
        }
        // An absent key or hash is written as null, so each record has all six members.
        out += "},\"lemma_key\":";
        if (record.lemma_key)
            append_json_string(out, *record.lemma_key);
        else
            out += "null";
        out += ",\"subject_hash\":";
        if (record.subject_hash)
            append_json_string(out, *record.subject_hash);
        else
            out += "null";
        out += '}';
    }
    out += "]}";
    return out;
}

std::string unique_sidecar_path(std::string_view path, std::string_view tag)
{
    static std::atomic<std::uint64_t> counter{0};
    // The counter keeps names apart within one process even when the clock returns the same time
    // twice; the process id does so between running processes. Relaxed order is enough, as only
    // the distinct numbers matter.
    const std::uint64_t n = counter.fetch_add(1, std::memory_order_relaxed);
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    // A clock set before the epoch gives 0, which keeps a minus sign out of the name.
    const auto nanos = since.count() < 0 ? 0 : std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
    return std::string(path) + "." + std::string(tag) + "." + std::to_string(::getpid()) + "." + std::to_string(nanos) + "." +
           std::to_string(n);
}

tl::expected<IrabLearningStore, std::string> load_irab_learning(const std::string& path)
{
    // One byte past the limit tells a file at the limit from a larger one.
    auto bytes = base::read_file_prefix(path, kIrabLearningMaxFileBytes + 1);
    if (!bytes) {
        if (bytes.error().kind() == base::FileErrorKind::NotFound)
            return IrabLearningStore{};
        return tl::make_unexpected(bytes.error().message());
    }
    // Stays empty for an oversized file, which is therefore set aside like a malformed one without
    // being parsed: 4194304 bytes are still read as JSON, 4194305 are not.
    std::optional<std::vector<IrabLearningRecord>> records;
    if (bytes->size() <= kIrabLearningMaxFileBytes)
        records = checked_records(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!records) {
        // Kept beside the path rather than deleted: the user's picks may still be recoverable by hand.
        const std::string aside = unique_sidecar_path(path, "corrupt");
        // If the move fails, the load fails too. Returning an empty store instead would let the
        // next save replace the picks that are still in the file.
        if (std::rename(path.c_str(), aside.c_str()) != 0)
            return tl::make_unexpected(errno_text(errno));
        return IrabLearningStore{};
    }
    // History and generation are not in the file, so a loaded store has nothing to undo and starts
    // at generation 0.
    IrabLearningStore store;
    store.records = std::move(*records);
    return store;
}

tl::expected<void, std::string> save_irab_learning(const IrabLearningStore& store, const std::string& path)
{
    const std::string text = irab_learning_json(store.records);
    // Tested before the disk is touched and against the limit used for loading, so a saved file is
    // not set aside later for its size.
    if (text.size() > kIrabLearningMaxFileBytes)
        return tl::make_unexpected(std::string("learning file too large"));
    // A bare file name has an empty parent and needs no folder. The error_code form reports a
    // failed creation as a value instead of throwing.
    if (const auto parent = std::filesystem::path(path).parent_path(); !parent.empty()) {
        std::error_code error;
        std::filesystem::create_directories(parent, error);
        if (error)
            return tl::make_unexpected(error.message());
    }
    // Through a temporary file created exclusively and never through a link, synced and moved
    // into place: a crash or a failed write leaves the earlier file whole.
    auto written = base::atomic_write(path, text, base::kSettingsSave);
    if (!written)
        return tl::make_unexpected(written.error().message());
    return {};
}

}
