/*
 * Answers synonym queries from a read-only SQLite file. A lookup reads every joined row of the
 * lexeme, drops those the query excludes, gathers the rest into groups by sense and word identity,
 * picks one member from each group and sorts the picks. Both queries report a failed step or a
 * column of the wrong type as an error instead of returning part of a list.
 */
#include "engines/dalilex-meanings/meanings/synonyms_db.h"

#include "engines/dalilex-meanings/meanings/sqlite_rows.h"

#include "base/utf8.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace calvera::dalilex::meanings {

namespace {

bool among(const std::vector<std::string>& list, const std::string& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

struct Member {
    Synonym synonym;
    std::string word_bare;
};

// All rows that count as the same synonym of one sense. set_ids records how many distinct sets
// support it, which later decides its place in the result.
struct Group {
    std::int64_t sense_no = 0;
    std::set<std::string> set_ids;
    std::map<std::string, Member> members;  // by word, ascending bytes
};

}

// A list left unset turns its filter off, so a plain SynonymQuery accepts any register and
// dialect, unlike this one.
SynonymQuery synonym_query_defaults()
{
    SynonymQuery q;
    q.registers = std::vector<std::string>{"msa", "common", "formal"};
    q.dialects = std::vector<std::string>{"msa"};
    q.include_unshipped = true;
    q.include_without_engine_reading = false;
    return q;
}

Result<std::unique_ptr<SynonymsDb>> SynonymsDb::open(const std::string& path)
{
    std::unique_ptr<SynonymsDb> db(new SynonymsDb);
    // m_db owns the handle before the digest is taken, so an error there still passes it to
    // SqliteClose.
    db->m_db.reset(TRY(detail::open_read_only(path)));
    db->m_digest = TRY(detail::file_digest(path));
    return db;
}

Result<std::vector<Synonym>> SynonymsDb::lookup(std::string_view lexeme_id, bool one_sense, std::int64_t sense_no,
                                                const SynonymQuery& query) const
{
    using detail::integer_column;
    using detail::optional_text_column;
    using detail::text_column;
    // Rows without a sense number are excluded here because integer_column would refuse their
    // NULL. The ordering matters too: it decides which row is kept when a word occurs more than
    // once in a sense.
    auto q = TRY(detail::prepare(
        m_db.get(), "SELECT s.sense_no, s.source, s.licence, s.status, s.ships, m.word, m.word_bare, m.word_lexeme_id, "
                    "m.engine_reading, m.register, m.dialect, s.set_id, s.register, m.review FROM synset s JOIN member m ON "
                    "m.set_id = s.set_id WHERE s.lexeme_id = ?1 AND s.sense_no IS NOT NULL ORDER BY s.sense_no, s.source_ref, "
                    "s.set_id, m.word"));
    sqlite3_bind_text(q.get(), 1, lexeme_id.data(), static_cast<int>(lexeme_id.size()), SQLITE_TRANSIENT);
    // Group key: (sense, no word lexeme id, the id or else the word), in first-seen order.
    std::map<std::tuple<std::int64_t, bool, std::string>, Group> groups;
    int rc = 0;
    while ((rc = sqlite3_step(q.get())) == SQLITE_ROW) {
        sqlite3_stmt* s = q.get();
        // Columns are read before the filters run, so a value of the wrong type fails the lookup
        // even in a row that would have been dropped.
        const std::int64_t row_sense = TRY(integer_column(s, 0, "sense_no"));
        Synonym syn;
        syn.source = TRY(text_column(s, 1, "source"));
        syn.licence = TRY(text_column(s, 2, "licence"));
        syn.status = TRY(text_column(s, 3, "status"));
        syn.ships = TRY(integer_column(s, 4, "ships"));
        syn.word = TRY(text_column(s, 5, "word"));
        const std::string word_bare = TRY(text_column(s, 6, "word_bare"));
        syn.word_lexeme_id = TRY(optional_text_column(s, 7, "word_lexeme_id"));
        const std::int64_t engine_reading = TRY(integer_column(s, 8, "engine_reading"));
        syn.register_ = TRY(text_column(s, 9, "register"));
        syn.dialect = TRY(text_column(s, 10, "dialect"));
        const std::string set_id = TRY(text_column(s, 11, "set_id"));
        const std::string set_register = TRY(text_column(s, 12, "register"));
        syn.review = TRY(text_column(s, 13, "review"));

        if (one_sense && row_sense != sense_no)
            continue;
        // Unlike the filters that follow, this one cannot be switched off by the query.
        if (syn.review == "model-wrong" || syn.status == "rejected")
            continue;
        if (syn.ships == 0 && !query.include_unshipped)
            continue;
        if (engine_reading != 1 && !query.include_without_engine_reading)
            continue;
        if (query.registers && (!among(*query.registers, set_register) || !among(*query.registers, syn.register_)))
            continue;
        if (query.dialects && !among(*query.dialects, syn.dialect))
            continue;

        syn.sense_key = std::string(lexeme_id) + "#" + std::to_string(row_sense);
        const bool no_id = !syn.word_lexeme_id;
        // Spellings that share a word lexeme id fall into one group, while words without an id are
        // grouped by their text. The flag in the key keeps a word from meeting an id that happens
        // to have the same text.
        Group& g = groups[{row_sense, no_id, no_id ? syn.word : *syn.word_lexeme_id}];
        g.sense_no = row_sense;
        g.set_ids.insert(set_id);
        const std::string word = syn.word;
        // The first row of a word is kept and later ones are ignored, though their sets have
        // already been counted. The word is copied beforehand because syn is moved from here.
        g.members.try_emplace(word, Member{std::move(syn), word_bare});
    }
    if (rc != SQLITE_DONE)
        return tl::make_unexpected(detail::db_error(m_db.get()));

    // The pointer reaches into groups, so that map must stay unchanged until the synonyms have
    // been copied out.
    struct Chosen {
        std::int64_t sense_no;
        std::size_t sets;
        const Member* member;
    };
    std::vector<Chosen> chosen;
    for (const auto& [key, g] : groups) {
        const Member* best = nullptr;
        std::size_t best_length = 0;
        for (const auto& [word, m] : g.members) {
            const std::size_t length = base::utf8::scalar_count(word);
            // The longest spelling in Unicode scalars wins, and the strict comparison leaves a tie
            // to the first in byte order: lengths 4, 6, 6 pick the second. Every group has at
            // least one member, so best is never null afterwards.
            if (!best || length > best_length) {
                best = &m;
                best_length = length;
            }
        }
        chosen.push_back({g.sense_no, g.set_ids.size(), best});
    }
    std::stable_sort(chosen.begin(), chosen.end(), [](const Chosen& a, const Chosen& b) {
        // The set count is negated so that more sets come first: within a sense, three sets give
        // -3 and sort before one set at -1. The bare word and then the full word settle ties.
        return std::make_tuple(a.sense_no, -static_cast<std::int64_t>(a.sets), std::cref(a.member->word_bare), std::cref(a.member->synonym.word)) <
               std::make_tuple(b.sense_no, -static_cast<std::int64_t>(b.sets), std::cref(b.member->word_bare), std::cref(b.member->synonym.word));
    });
    std::vector<Synonym> out;
    out.reserve(chosen.size());
    for (const auto& c : chosen)
        out.push_back(c.member->synonym);
    return out;
}

Result<std::vector<MeaningsSource>> SynonymsDb::sources() const
{
    auto q = TRY(detail::prepare(m_db.get(),
                                 "SELECT source,title,version,licence,licence_url,url,attribution,changes FROM source ORDER BY source"));
    std::vector<MeaningsSource> out;
    int rc = 0;
    while ((rc = sqlite3_step(q.get())) == SQLITE_ROW) {
        MeaningsSource m;
        // The order must match the SELECT list, since each column is stored by its position.
        std::string* fields[] = {&m.source, &m.title, &m.version, &m.licence, &m.licence_url, &m.url, &m.attribution, &m.changes};
        for (int i = 0; i < 8; ++i)
            *fields[i] = TRY(detail::text_column(q.get(), i, sqlite3_column_name(q.get(), i)));
        out.push_back(std::move(m));
    }
    if (rc != SQLITE_DONE)
        return tl::make_unexpected(detail::db_error(m_db.get()));
    return out;
}

}
