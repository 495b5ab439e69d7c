#pragma once

// The user's i'rab picks, remembered on this computer in "irab-learning.json". Where a verb has two
// noun candidates for subject and object, the user's pick is shown again for the same sentence and
// offered for other sentences with the same verb and nouns, as long as the earlier picks for that
// verb and noun pair agree. The store locks nothing and never saves by itself: its owner changes a
// copy, saves the copy, and only then keeps it.

#include <tl/expected.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::cvgrammar::irab {

// Token index to role name ("Fail", "MafulBihi", ...), in ascending token order.
using IrabRoleMap = std::map<std::uint64_t, std::string>;

// An ambiguity of the analysis: two readings that swap subject and object between two candidates.
struct IrabOpenPair {
    std::string pair_id;
    std::string sentence_key;  // 64 lower-case hexadecimal digits
    std::vector<IrabRoleMap> assignments;
    // The surface texts of the verb, candidate 0 and candidate 1, when the analysis has them.
    std::optional<std::array<std::string, 3>> texts;
    std::uint64_t verb = 0;
    std::array<std::uint64_t, 2> candidates{};

    friend bool operator==(const IrabOpenPair&, const IrabOpenPair&) = default;
};

// One remembered pick. Empty `roles` make a lemma-only record: an earlier pick kept only so that
// a disagreeing later pick for the same verb and nouns stops the lemma suggestion.
struct IrabLearningRecord {
    std::string sentence_key;
    std::uint64_t verb = 0;
    std::array<std::uint64_t, 2> candidates{};
    IrabRoleMap roles;
    std::optional<std::string> lemma_key;
    std::optional<std::string> subject_hash;

    friend bool operator==(const IrabLearningRecord&, const IrabLearningRecord&) = default;
};

inline constexpr std::size_t kIrabLearningMaxRecords = 10'000;
inline constexpr std::size_t kIrabLearningMaxHistory = 32;
inline constexpr std::size_t kIrabLearningMaxFileBytes = 4'194'304;
inline constexpr std::string_view kIrabLearningFormat = "calvera-irab-learning-1";
inline constexpr std::string_view kIrabLearningFileName = "irab-learning.json";

struct IrabLearningStore {
    std::vector<IrabLearningRecord> records;
    // Each entry is the record list before one learning change, newest last. Never saved.
    std::deque<std::vector<IrabLearningRecord>> history;
    // One more with every change, stopping at the largest value. Never saved.
    std::uint64_t generation = 0;

    friend bool operator==(const IrabLearningStore&, const IrabLearningStore&) = default;
};

enum class IrabLearningMatch : std::uint8_t { Exact = 0, Lemma = 1, None = 2 };

struct IrabLearningLookup {
    std::size_t assignment = 0;  // meaningless with None
    IrabLearningMatch match = IrabLearningMatch::None;
    friend bool operator==(const IrabLearningLookup&, const IrabLearningLookup&) = default;
};

// None, or "invalid registered open pair", "invalid engine assignments", "assignments must differ".
[[nodiscard]] std::optional<std::string> validate_open_pair(const IrabOpenPair& pair);
// Whether the text is 64 characters of 0-9 and a-f.
[[nodiscard]] bool is_lower_sha256(std::string_view text);

// The key of the verb and its two nouns, whatever their order; none for texts over 4096 bytes,
// an empty verb or candidate, or candidates equal in NFC.
[[nodiscard]] std::optional<std::string> irab_lemma_key(const std::array<std::string, 3>& texts);
// The digest of candidate `slot`'s text in NFC; none for a slot other than 0 or 1.
[[nodiscard]] std::optional<std::string> irab_subject_hash(const std::array<std::string, 3>& texts, std::size_t slot);

// Fails with "assignment out of range", "learning store is full" or the pair's validation text;
// a failed call changes nothing.
[[nodiscard]] tl::expected<void, std::string> learn_irab_choice(IrabLearningStore& store, const IrabOpenPair& pair,
                                                                std::size_t assignment);
[[nodiscard]] IrabLearningLookup irab_learning_lookup(const IrabLearningStore& store, const IrabOpenPair& pair);
// Both forget operations empty the undo history, whether or not a record went.
bool forget_irab_learning_for(IrabLearningStore& store, std::string_view sentence_key);
bool forget_all_irab_learning(IrabLearningStore& store);
bool undo_irab_learning(IrabLearningStore& store);

// A missing file gives an empty store and creates nothing. A file that does not read is moved
// aside under its "corrupt" sibling name, never deleted, and the store starts empty.
[[nodiscard]] tl::expected<IrabLearningStore, std::string> load_irab_learning(const std::string& path);
// Replaces the file in one step, creating its folder; after a failure the old file is untouched.
[[nodiscard]] tl::expected<void, std::string> save_irab_learning(const IrabLearningStore& store, const std::string& path);
// The compact JSON the file holds.
[[nodiscard]] std::string irab_learning_json(const std::vector<IrabLearningRecord>& records);
// "{path}.{tag}.{pid}.{nanoseconds since the epoch}.{counter}", the counter process-wide.
[[nodiscard]] std::string unique_sidecar_path(std::string_view path, std::string_view tag);

}
