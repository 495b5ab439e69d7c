#pragma once

#include "base/try.h"

#include <tl/expected.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;

namespace calvera::dalilex::meanings {

// The database layer's failure, with its own text.
class Error {
public:
    explicit Error(std::string text) : m_text(std::move(text)) {}
    [[nodiscard]] const std::string& message() const { return m_text; }

private:
    std::string m_text;
};

template <typename T>
using Result = tl::expected<T, Error>;

// One full row of the senses table.
struct Sense {
    std::int64_t sense_no = 0;
    std::optional<std::string> vocalized, pos, root, domain, register_, example_ar, example_en, confidence;
    std::string ar_definition, en_gloss, writer, model, status;
    std::int64_t ships = 0;
};

struct IndexedSense {
    std::string pos, domain, en_gloss, ar_definition;
    std::int64_t sense_no = 0;
};
struct FirstSense {
    std::string headword, pos, root;
};
struct HeadwordEntry {
    std::string lexeme_id, pos, root;
    friend bool operator==(const HeadwordEntry&, const HeadwordEntry&) = default;
};

// Every sense in memory, and the first sense of each lexeme by its headword, so a reading whose id
// reaches no sense is still matched by headword and root.
struct SenseIndex {
    std::unordered_map<std::string, std::vector<IndexedSense>> senses;
    std::unordered_map<std::string, FirstSense> first_senses;
    std::unordered_map<std::string, std::vector<HeadwordEntry>> headwords;
    std::set<std::pair<std::string, std::string>> verb_pairs;  // (headword, root)
    std::set<std::pair<std::string, std::string>> verb_keys;   // (root, headword key)
    std::set<std::string> verb_homographs;                     // noun-like lexemes spelt like a verb of their root
};

struct SqliteClose {
    void operator()(sqlite3* db) const noexcept;
};

// An open meanings database: read-only, its file's digest taken when it was opened, the verbs
// database beside it when there is one, and the sense index built on first use.
class MeaningsDb {
public:
    [[nodiscard]] static Result<std::unique_ptr<MeaningsDb>> open(const std::string& path);

    [[nodiscard]] const std::string& digest() const { return m_digest; }
    [[nodiscard]] const std::optional<std::string>& verbs_path() const { return m_verbs_path; }
    [[nodiscard]] Result<const SenseIndex*> sense_index() const;
    // The senses of one lexeme in sense order; empty for an unknown id.
    [[nodiscard]] Result<std::vector<Sense>> senses_of_lexeme(std::string_view lexeme_id) const;

private:
    MeaningsDb() = default;
    std::string m_digest;
    std::optional<std::string> m_verbs_path;
    std::unique_ptr<sqlite3, SqliteClose> m_db;
    mutable std::mutex m_index_lock;
    mutable std::unique_ptr<const SenseIndex> m_index;
};

}
