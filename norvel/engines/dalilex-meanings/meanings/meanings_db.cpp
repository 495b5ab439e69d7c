/*
 * Reads word senses from an SQLite database, either as an index over all lexemes or as the full
 * rows of one. `open` sets up the connection, the digest of the file and the path of a verbs.db
 * beside it, if there is one. `sense_index` builds its index on first use and hands out the same
 * one afterwards, while `senses_of_lexeme` queries the database on each call. A read that breaks
 * off comes back as an error, not as a shorter result.
 */
#include "engines/dalilex-meanings/meanings/meanings_db.h"

#include "engines/dalilex-meanings/meanings/sqlite_rows.h"
#include "engines/dalilex-meanings/meanings/text_keys.h"

#include "base/sha256.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace calvera::dalilex::meanings {

namespace fs = std::filesystem;

void SqliteClose::operator()(sqlite3* db) const noexcept { sqlite3_close(db); }

namespace {

using detail::db_error;
using detail::integer_column;
using detail::lenient_text;
using detail::open_read_only;
using detail::optional_text_column;
using detail::prepare;
using detail::text_column;

}

Result<std::unique_ptr<MeaningsDb>> MeaningsDb::open(const std::string& path)
{
    std::unique_ptr<MeaningsDb> db(new MeaningsDb);
    db->m_db.reset(TRY(open_read_only(path)));
    db->m_digest = TRY(detail::file_digest(path));
    const fs::path verbs = fs::path(path).parent_path() / "verbs.db";
    std::error_code ec;
    // The verbs database is optional: if it is missing or cannot be examined, the path stays unset
    // and the index is built from the senses alone.
    if (fs::is_regular_file(verbs, ec))
        db->m_verbs_path = verbs.string();
    return db;
}

// The lock is held only to look at the cache and to store into it, not during the slow build. Two
// threads may therefore build at once; the first to finish stores its index and the other copy is
// dropped. The caller gets a pointer that this object owns.
Result<const SenseIndex*> MeaningsDb::sense_index() const
{
    {
        const std::lock_guard lock(m_index_lock);
        if (m_index)
            return m_index.get();
    }
    auto index = std::make_unique<SenseIndex>();
    // The order by sense number is what leaves the list of each lexeme in `senses` sorted.
    auto rows = TRY(prepare(m_db.get(), "SELECT lexeme_id, sense_no, vocalized, pos, root, domain, en_gloss, ar_definition "
                                        "FROM senses ORDER BY lexeme_id, sense_no"));
    int rc = 0;
    while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
        sqlite3_stmt* s = rows.get();
        const std::string id = TRY(text_column(s, 0, "lexeme_id"));
        const std::int64_t sense_no = TRY(integer_column(s, 1, "sense_no"));
        const std::string vocalized = lenient_text(s, 2);
        const std::string pos = lenient_text(s, 3);
        const std::string root = lenient_text(s, 4);
        index->senses[id].push_back({pos, lenient_text(s, 5), lenient_text(s, 6), lenient_text(s, 7), sense_no});
        // Every sense is listed, but only the one numbered 1 speaks for the lexeme in the headword
        // and verb tables. A lexeme without it has senses but no headword entry.
        if (sense_no != 1)
            continue;
        const std::string headword = arabic_nfc(vocalized);
        if (pos == "verb") {
            index->verb_pairs.emplace(headword, arabic_nfc(root));
            index->verb_keys.emplace(arabic_nfc(root), headword_key(vocalized));
        }
        index->headwords[headword].push_back({id, pos, root});
        index->first_senses[id] = {headword, pos, root};
    }
    // The loop ends on any code other than a row, so only SQLITE_DONE proves that all rows were
    // read. Without the check a partial index would be cached for good.
    if (rc != SQLITE_DONE)
        return tl::make_unexpected(db_error(m_db.get()));
    // Adds verbs from the second database under the same pair of root and headword key, so that
    // they count even if the senses lack them.
    if (m_verbs_path) {
        std::unique_ptr<sqlite3, SqliteClose> verbs(TRY(open_read_only(*m_verbs_path)));
        auto verb_rows = TRY(prepare(verbs.get(), "SELECT root, lemma_past FROM verbs WHERE lemma_past IS NOT NULL"));
        while ((rc = sqlite3_step(verb_rows.get())) == SQLITE_ROW)
            index->verb_keys.emplace(arabic_nfc(lenient_text(verb_rows.get(), 0)), headword_key(lenient_text(verb_rows.get(), 1)));
        if (rc != SQLITE_DONE)
            return tl::make_unexpected(db_error(verbs.get()));
    }
    static constexpr std::string_view kNounLike[] = {"noun", "masdar", "adjective", "participle"};
    // Marks noun-like lexemes that share root and headword key with a verb. This has to wait until
    // both sources have filled `verb_keys`, or some matches would be missed.
    for (const auto& [id, first] : index->first_senses) {
        if (std::find(std::begin(kNounLike), std::end(kNounLike), first.pos) == std::end(kNounLike))
            continue;
        if (index->verb_keys.contains({arabic_nfc(first.root), headword_key(first.headword)}))
            index->verb_homographs.insert(id);
    }
    const std::lock_guard lock(m_index_lock);
    // Another thread may have stored its index meanwhile. Replacing it would destroy the one whose
    // pointer has already been handed out.
    if (!m_index)
        m_index = std::move(index);
    return m_index.get();
}

// Returns the senses in order of their number. An id without rows gives an empty list, not an
// error.
Result<std::vector<Sense>> MeaningsDb::senses_of_lexeme(std::string_view lexeme_id) const
{
    auto q = TRY(prepare(m_db.get(), "SELECT sense_no,vocalized,pos,root,ar_definition,en_gloss,domain,register,example_ar,"
                                     "example_en,confidence,writer,model,status,ships FROM senses WHERE lexeme_id = ?1 "
                                     "ORDER BY sense_no"));
    // The length is passed because a string_view need not end in a zero byte, and SQLITE_TRANSIENT
    // has SQLite take its own copy.
    sqlite3_bind_text(q.get(), 1, lexeme_id.data(), static_cast<int>(lexeme_id.size()), SQLITE_TRANSIENT);
    std::vector<Sense> out;
    int rc = 0;
    while ((rc = sqlite3_step(q.get())) == SQLITE_ROW) {
        sqlite3_stmt* s = q.get();
        Sense sense;
        // The numbers are positions in the SELECT list, so a column added or moved there must be
        // moved here as well.
        sense.sense_no = TRY(integer_column(s, 0, "sense_no"));
        sense.vocalized = TRY(optional_text_column(s, 1, "vocalized"));
        sense.pos = TRY(optional_text_column(s, 2, "pos"));
        sense.root = TRY(optional_text_column(s, 3, "root"));
        sense.ar_definition = TRY(text_column(s, 4, "ar_definition"));
        sense.en_gloss = TRY(text_column(s, 5, "en_gloss"));
        sense.domain = TRY(optional_text_column(s, 6, "domain"));
        sense.register_ = TRY(optional_text_column(s, 7, "register"));
        sense.example_ar = TRY(optional_text_column(s, 8, "example_ar"));
        sense.example_en = TRY(optional_text_column(s, 9, "example_en"));
        sense.confidence = TRY(optional_text_column(s, 10, "confidence"));
        sense.writer = TRY(text_column(s, 11, "writer"));
        sense.model = TRY(text_column(s, 12, "model"));
        sense.status = TRY(text_column(s, 13, "status"));
        sense.ships = TRY(integer_column(s, 14, "ships"));
        out.push_back(std::move(sense));
    }
    if (rc != SQLITE_DONE)
        return tl::make_unexpected(db_error(m_db.get()));
    return out;
}

}
