#pragma once

#include "engines/dalilex-meanings/meanings/meanings_db.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::dalilex::meanings {

struct SynonymQuery {
    std::optional<std::vector<std::string>> registers;  // the set's and the member's register must be among them
    std::optional<std::vector<std::string>> dialects;   // the member's dialect must be among them
    bool include_unshipped = false;
    bool include_without_engine_reading = false;
};
// Modern standard registers and dialect, unshipped sets included, members the engine cannot read left out.
[[nodiscard]] SynonymQuery synonym_query_defaults();

struct Synonym {
    std::string word;
    std::string sense_key;  // "lexeme#sense"
    std::string register_;
    std::string dialect;
    std::string source;
    std::string licence;
    std::string status;
    std::string review;
    std::optional<std::string> word_lexeme_id;
    std::int64_t ships = 0;
    friend bool operator==(const Synonym&, const Synonym&) = default;
};

// Where the synonyms came from, and the notice to show with them.
struct MeaningsSource {
    std::string source, title, version, licence, licence_url, url, attribution, changes;
    friend bool operator==(const MeaningsSource&, const MeaningsSource&) = default;
};

class SynonymsDb {
public:
    [[nodiscard]] static Result<std::unique_ptr<SynonymsDb>> open(const std::string& path);
    [[nodiscard]] const std::string& digest() const { return m_digest; }

    // The synonyms of a lexeme (of one sense when `one_sense`), one per word or word lexeme, the
    // best attested first.
    [[nodiscard]] Result<std::vector<Synonym>> lookup(std::string_view lexeme_id, bool one_sense, std::int64_t sense_no,
                                                      const SynonymQuery& query) const;
    [[nodiscard]] Result<std::vector<MeaningsSource>> sources() const;

private:
    SynonymsDb() = default;
    std::string m_digest;
    std::unique_ptr<sqlite3, SqliteClose> m_db;
};

}
