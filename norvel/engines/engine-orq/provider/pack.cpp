/*
 * Loads a lexicon pack from a SQLite file into memory, so that later lookups work on plain maps
 * and the connection can be closed. open_orq_pack runs the load in order: form rows, affix tables,
 * reading rows, then the passes that class the entries, read alternations, derive definite forms
 * and collect lemmas written with a leading tatweel. Rows pass through strict typed readers, and
 * the first bad value ends the load with an error. Optional columns are probed by compiling a
 * query that names them. In a shippable pack, temporary views stand in front of the tables that
 * have a status, for load_verb_valence as well.
 */
#include "engines/engine-orq/provider/pack.h"

#include "engines/engine-orq/text/token.h"

#include "base/utf8.h"
#include "json/value.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>

namespace calvera::orq::provider {

namespace {

namespace utf8 = calvera::base::utf8;

// A read-only connection for the length of one open; closing it drops the temporary views too.
class Db {
public:
    Db() = default;
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;
    ~Db()
    {
        // sqlite3_close refuses with SQLITE_BUSY while a prepared statement is still open, so a
        // Stmt must be destroyed before its Db. The functions below ensure that by keeping
        // statement holders in an inner scope or inside each_row. SQLite usually hands back a
        // handle even when opening fails, and that one is closed here too.
        if (m_db)
            sqlite3_close(m_db);
    }
    sqlite3* m_db = nullptr;
};

// Owns one prepared statement and finalizes it when destroyed. Copying is deleted because two
// owners would finalize the same handle twice.
class Stmt {
public:
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    explicit Stmt(sqlite3_stmt* s) : m_stmt(s)
    {
        const int n = sqlite3_column_count(m_stmt);
        // emplace keeps the first of two columns with the same name, so the aliases in a SELECT
        // have to be distinct for reading by name to reach the intended one.
        for (int i = 0; i < n; ++i)
            m_columns.emplace(sqlite3_column_name(m_stmt, i), i);
    }
    ~Stmt() { sqlite3_finalize(m_stmt); }
    sqlite3_stmt* m_stmt;

    // Columns are read by name; the names are looked up once per statement, not once per row.
    [[nodiscard]] int column(const char* name) const
    {
        const auto it = m_columns.find(name);
        // -1 marks a name the statement does not select. opt_text and opt_int turn it into a "no
        // such column" error before any SQLite call sees it.
        return it == m_columns.end() ? -1 : it->second;
    }

private:
    std::map<std::string, int, std::less<>> m_columns;
};

std::string db_error(sqlite3* db) { return sqlite3_errmsg(db); }

// The returned pointer is only borrowed: holder owns the statement and must outlive each use of
// it.
Result<Stmt*> prepare(sqlite3* db, const std::string& sql, std::unique_ptr<Stmt>& holder)
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return tl::unexpected(db_error(db));
    }
    holder = std::make_unique<Stmt>(raw);
    return holder.get();
}

// Tells whether a statement compiles, without stepping it. SQLite resolves table and column names
// while compiling, so this serves as a test for an optional table or column; any other compile
// error also gives false.
bool prepares(sqlite3* db, const std::string& sql)
{
    sqlite3_stmt* raw = nullptr;
    const bool ok = sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) == SQLITE_OK;
    sqlite3_finalize(raw);
    return ok;
}

// Strict typed reads: text where text is stored (NULL only for optional fields), integers for ids.
Result<std::optional<std::string>> opt_text(sqlite3_stmt* s, int col, const char* name)
{
    if (col < 0)
        return tl::unexpected(std::string("no such column: ") + name);
    // The type has to be read before sqlite3_column_text, which may convert the value in place and
    // so leave the reported type undefined. Checking first also stops a number from being passed
    // off as text.
    const int type = sqlite3_column_type(s, col);
    if (type == SQLITE_NULL)
        return std::optional<std::string>();
    if (type != SQLITE_TEXT)
        return tl::unexpected(std::string("column ") + name + " holds a value that is not text");
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
    // The length comes from SQLite and not from a terminator, so text with an embedded NUL keeps
    // its full length. sqlite3_column_bytes is called after sqlite3_column_text, so it counts the
    // bytes of the UTF-8 form.
    std::string value(bytes, static_cast<std::size_t>(sqlite3_column_bytes(s, col)));
    if (!utf8::is_valid(value))
        return tl::unexpected(std::string("column ") + name + " holds text that is not valid UTF-8");
    return std::optional<std::string>(std::move(value));
}

// Refuses NULL but lets an empty string through, so callers that need a non-empty value must check
// for it themselves.
Result<std::string> req_text(sqlite3_stmt* s, int col, const char* name)
{
    auto value = opt_text(s, col, name);
    if (!value)
        return tl::unexpected(value.error());
    if (!*value)
        return tl::unexpected(std::string("column ") + name + " is NULL");
    return std::move(**value);
}

// NULL is an accepted answer here: a reading row that joins to no lexeme has no lexeme_id.
Result<std::optional<std::int64_t>> opt_int(sqlite3_stmt* s, int col, const char* name)
{
    if (col < 0)
        return tl::unexpected(std::string("no such column: ") + name);
    const int type = sqlite3_column_type(s, col);
    if (type == SQLITE_NULL)
        return std::optional<std::int64_t>();
    if (type != SQLITE_INTEGER)
        return tl::unexpected(std::string("column ") + name + " holds a value that is not an integer");
    return std::optional<std::int64_t>(sqlite3_column_int64(s, col));
}

// A query whose rows go to read_features must select all eight under exactly these names; one left
// out makes the whole load fail with "no such column".
constexpr std::array<const char*, 8> kFeatureColumns{"f_case", "f_state", "f_number", "f_gender",
                                                    "f_person", "f_tense", "f_mood", "f_voice"};

Result<std::map<std::string, std::string>> read_features(const Stmt& st)
{
    std::map<std::string, std::string> features;
    for (const char* name : kFeatureColumns) {
        auto v = opt_text(st.m_stmt, st.column(name), name);
        if (!v)
            return tl::unexpected(v.error());
        // The key drops the two characters "f_", so f_case is stored as "case". A NULL column adds
        // no key at all, which keeps "not stated" apart from an empty value.
        if (*v)
            features.emplace(std::string(name + 2), std::move(**v));
    }
    return features;
}

// An absent text stays absent and does not become an empty string.
std::optional<std::string> normalized(std::optional<std::string> text)
{
    if (text)
        text = text::normalize_token(*text);
    return text;
}

// Runs a query and calls f once for each row, stopping at the first error from either SQLite or f.
// The statement is finalized on return, so f must copy what it wants to keep.
template <class F>
Result<void> each_row(sqlite3* db, const std::string& sql, F&& f)
{
    std::unique_ptr<Stmt> holder;
    auto st = prepare(db, sql, holder);
    if (!st)
        return tl::unexpected(st.error());
    while (true) {
        const int rc = sqlite3_step((*st)->m_stmt);
        if (rc == SQLITE_DONE)
            return {};
        if (rc != SQLITE_ROW)
            return tl::unexpected(db_error(db));
        auto r = f(**st);
        if (!r)
            return r;
    }
}

// The lexeme and form columns common to the form and reading queries.
Result<void> read_common(const Stmt& st, PackEntry& e, bool form_row)
{
    // form_row tells which query the row came from. A form row must have surface, lemma and pos; a
    // reading row may lack them, because its lexeme and form are reached through LEFT JOINs that
    // can find nothing.
    sqlite3_stmt* s = st.m_stmt;
// The macro returns from read_common itself when a column is bad. It expands to a braced block,
// which is why its uses take no semicolon and one of them can be the whole body of an if.
#define CALVERA_ORQ_TRY_TEXT(field, name)              \
    {                                                  \
        auto v = opt_text(s, st.column(name), name);   \
        if (!v)                                        \
            return tl::unexpected(v.error());          \
        e.field = std::move(*v);                       \
    }
    auto id = opt_int(s, st.column("lexeme_id"), "lexeme_id");
    if (!id)
        return tl::unexpected(id.error());
    e.lexeme_id = *id;
    auto skel = req_text(s, st.column("skel"), "skel");
    if (!skel)
        return tl::unexpected(skel.error());
    e.skel = std::move(*skel);
    CALVERA_ORQ_TRY_TEXT(stem_class, "stem_class")
    if (form_row) {
        auto surface = req_text(s, st.column("surface"), "surface");
        if (!surface)
            return tl::unexpected(surface.error());
        e.surface = std::move(*surface);
    } else {
        CALVERA_ORQ_TRY_TEXT(surface, "surface")
    }
    // For a reading row vocalized is left unset here, and the caller fills it from the reading's
    // own column instead of the form's.
    if (form_row)
        CALVERA_ORQ_TRY_TEXT(vocalized, "vocalized")
    CALVERA_ORQ_TRY_TEXT(stem_vocalized, "stem_vocalized")
    CALVERA_ORQ_TRY_TEXT(enclitics, "enclitics")
    if (form_row) {
        auto lemma = req_text(s, st.column("lemma"), "lemma");
        if (!lemma)
            return tl::unexpected(lemma.error());
        e.lemma = std::move(*lemma);
        auto pos = req_text(s, st.column("pos"), "pos");
        if (!pos)
            return tl::unexpected(pos.error());
        e.pos = std::move(*pos);
    } else {
        CALVERA_ORQ_TRY_TEXT(lemma, "lemma")
        CALVERA_ORQ_TRY_TEXT(pos, "pos")
    }
    CALVERA_ORQ_TRY_TEXT(root, "root")
    CALVERA_ORQ_TRY_TEXT(wazn, "wazn")
    CALVERA_ORQ_TRY_TEXT(verb_form, "verb_form")
    CALVERA_ORQ_TRY_TEXT(declension, "declension")
    CALVERA_ORQ_TRY_TEXT(lex_source, "lex_source")
    std::optional<std::string> evidence;
    {
        auto v = opt_text(s, st.column("evidence"), "evidence");
        if (!v)
            return tl::unexpected(v.error());
        evidence = std::move(*v);
    }
    if (evidence)
        e.governs_case = governs_case_from_evidence(*evidence);
    CALVERA_ORQ_TRY_TEXT(number_class, "number_class")
#undef CALVERA_ORQ_TRY_TEXT
    auto features = read_features(st);
    if (!features)
        return tl::unexpected(features.error());
    e.features = std::move(*features);
    return {};
}

// The tables that get a filtering view in a shippable pack. A table the loader reads that is not
// listed here, such as pos, is read unfiltered.
constexpr std::array<const char*, 6> kStatusTables{"lexeme", "form", "reading", "affix", "affix_compat", "alternation"};

std::string quoted_identifier(std::string_view name)
{
    std::string out = "\"";
    for (char c : name) {
        // A quote inside an identifier is written twice in SQL, so a"b becomes "a""b".
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

Result<void> open_pack_database(const std::string& path, Db& db)
{
    // SQLITE_OPEN_NOMUTEX drops SQLite's own locking, so the connection must not be used by two
    // threads at once. Here it stays inside the function that opened it. A null handle after a
    // failed open means SQLite could not allocate one, so there is no connection to ask for a
    // message.
    if (sqlite3_open_v2(path.c_str(), &db.m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        std::string message = db.m_db ? db_error(db.m_db) : std::string("out of memory");
        return tl::unexpected(message);
    }
    bool shippable = false;
    {
        // The inner scope finalizes the query before the views are created. Only the text value
        // "true" counts: a missing pack_meta table, a missing row or another value leaves the pack
        // unfiltered, and the later queries then drop rows by their own status conditions alone.
        std::unique_ptr<Stmt> holder;
        auto st = prepare(db.m_db, "SELECT value FROM pack_meta WHERE key = 'shippable'", holder);
        if (st && sqlite3_step((*st)->m_stmt) == SQLITE_ROW && sqlite3_column_type((*st)->m_stmt, 0) == SQLITE_TEXT) {
            const auto* v = reinterpret_cast<const char*>(sqlite3_column_text((*st)->m_stmt, 0));
            shippable = std::string_view(v, static_cast<std::size_t>(sqlite3_column_bytes((*st)->m_stmt, 0))) == "true";
        }
    }
    if (!shippable)
        return {};
    for (const char* table : kStatusTables) {
        const std::string name = quoted_identifier(table);
        // A table that is absent or has no status column gets no view, so queries go on reading it
        // directly.
        if (!prepares(db.m_db, "SELECT status FROM main." + name + " LIMIT 0"))
            continue;
        // SQLite looks up an unqualified name in the temp schema before main, so later queries
        // that say "form" reach this view without being changed. The body must say main., or the
        // view would refer to itself. Temporary objects live outside the pack file, which is why
        // this works on a read-only connection.
        const std::string sql = "CREATE TEMP VIEW " + name + " AS SELECT * FROM main." + name
            + " WHERE status IN ('approved','community-agreed')";
        if (sqlite3_exec(db.m_db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            return tl::unexpected(db_error(db.m_db));
    }
    return {};
}

// Turns a code such as 3ms_poss into the pronoun's letters. The part before the first underscore
// picks the pronoun and the rest must be one of three roles: 3ms_poss gives ه, while 3ms_xyz, 3ms
// or an unlisted person code gives nothing.
std::optional<std::string> enclitic_pronoun(std::string_view value)
{
    const std::size_t underscore = value.find('_');
    if (underscore == std::string_view::npos)
        return std::nullopt;
    const std::string_view code = value.substr(0, underscore);
    const std::string_view role = value.substr(underscore + 1);
    if (role != "dobj" && role != "poss" && role != "pron")
        return std::nullopt;
    // Never destroyed: the window's workers may still read it while the program ends.
    static const std::map<std::string_view, std::string_view>& kPronouns = *new std::map<std::string_view, std::string_view>{
        {"1p", "نا"}, {"2ms", "ك"}, {"2fs", "ك"}, {"2mp", "كم"}, {"2fp", "كن"}, {"2d", "كما"},
        {"3ms", "ه"}, {"3fs", "ها"}, {"3mp", "هم"}, {"3fp", "هن"}, {"3d", "هما"}};
    // The first person singular is the one pronoun whose spelling depends on the role: 1s_dobj
    // gives ني, while 1s_poss and 1s_pron give ي. That is why it is not in the table.
    if (code == "1s")
        return std::string(role == "dobj" ? "ني" : "ي");
    const auto it = kPronouns.find(code);
    if (it == kPronouns.end())
        return std::nullopt;
    return std::string(it->second);
}

bool clitic_member(std::string_view name) { return name.size() >= 3 && (name.starts_with("prc") || name.starts_with("enc")); }

// Sorts affix rows into plain prefixes, plain suffixes and suffixes that contain one attached
// pronoun, then loads the class pairs that may combine. Rows that fit none of these are dropped
// without an error, while a column of the wrong type fails the load.
Result<AttestedProvider> load_attested_provider(sqlite3* db)
{
    AttestedProvider provider;
    // Without form.stem_class the provider stays empty and the affix tables are not queried at
    // all, since the compatibility rules are matched against a stem's class.
    if (!prepares(db, "SELECT stem_class FROM form LIMIT 0"))
        return provider;
    auto rows = each_row(
        db, "SELECT kind, class, surface, f_case, f_state, f_number, f_gender, f_person, f_tense, f_mood, f_voice, features_json FROM affix WHERE status <> 'rejected'",
        [&](const Stmt& st) -> Result<void> {
            auto features = read_features(st);
            if (!features)
                return tl::unexpected(features.error());
            // These reads use positions, not names, so the order of the SELECT list above matters:
            // 0, 1, 2 and 11 must stay kind, class, surface and features_json.
            auto kind = req_text(st.m_stmt, 0, "kind");
            if (!kind)
                return tl::unexpected(kind.error());
            auto klass = req_text(st.m_stmt, 1, "class");
            if (!klass)
                return tl::unexpected(klass.error());
            auto surface = opt_text(st.m_stmt, 2, "surface");
            if (!surface)
                return tl::unexpected(surface.error());
            auto fj = opt_text(st.m_stmt, 11, "features_json");
            if (!fj)
                return tl::unexpected(fj.error());
            // A NULL surface is treated as an empty one: the affix that adds no letters.
            const std::string surf = text::normalize_token(surface->value_or(""));
            std::optional<json::Value> parsed;
            if (*fj) {
                auto v = json::parse(**fj);
                if (v && v->is_object())
                    parsed = std::move(*v);
            }
            // A row with no features_json is a plain affix. One whose JSON does not parse, or is
            // not an object, leaves both usable and parsed unset and is dropped further down.
            bool usable = !*fj;
            if (parsed) {
                usable = true;
                for (const auto& m : *parsed->as_object()) {
                    if (!clitic_member(m.key))
                        continue;
                    const auto s = m.value.as_string();
                    // A plain affix may carry no clitic, so every prc or enc member must be an
                    // empty string or "0". The one exception is the article, prc0 = "Al_det",
                    // which may be part of a plain affix. A member whose value is not a string
                    // also rules the row out.
                    if (!(s && (s->empty() || *s == "0" || (m.key == "prc0" && *s == "Al_det"))))
                        usable = false;
                }
            }
            const std::string key = text::lookup_skeleton(surf);
            if (usable) {
                auto* table = *kind == "prefix" ? &provider.prefixes : *kind == "suffix" ? &provider.suffixes : nullptr;
                if (!table)
                    return {};
                // Different rows can agree in class, normalized surface and features, and such
                // duplicates are kept once. The list under a key holds the affixes that share a
                // skeleton.
                AffixRecord rec{*klass, surf, *features};
                auto& list = (*table)[key];
                if (std::find(list.begin(), list.end(), rec) == list.end())
                    list.push_back(std::move(rec));
                return {};
            }
            // From here on the row carries some clitic. Only suffixes are of further use, and only
            // if their JSON could be read.
            if (*kind != "suffix" || !parsed)
                return {};
            const json::Member* only = nullptr;
            int count = 0;
            for (const auto& m : *parsed->as_object()) {
                if (!clitic_member(m.key))
                    continue;
                const auto s = m.value.as_string();
                if (s && (s->empty() || *s == "0"))
                    continue;
                ++count;
                only = &m;
            }
            // Exactly one clitic may be present, and it must be enc0 with a string value. With
            // {"prc0":"0","enc0":"3fs_dobj"} the count is 1 and the pronoun is ها; with a second
            // member filled in the count is 2 and the row is dropped. The count test comes first
            // because only is null when the count is 0.
            if (count != 1 || only->key != "enc0" || !only->value.as_string())
                return {};
            auto pronoun = enclitic_pronoun(*only->value.as_string());
            if (!pronoun)
                return {};
            EncliticRecord rec{*klass, surf, *features, *pronoun};
            auto& list = provider.enclitics[key];
            if (std::find(list.begin(), list.end(), rec) == list.end())
                list.push_back(std::move(rec));
            return {};
        });
    if (!rows)
        return tl::unexpected(rows.error());
    // In SQL a NULL status makes "status <> 'rejected'" neither true nor false, so such a row is
    // left out here, as in the other queries that use this condition.
    auto compat = each_row(db, "SELECT kind, class_a, class_b FROM affix_compat WHERE status <> 'rejected'",
                           [&](const Stmt& st) -> Result<void> {
                               auto k = req_text(st.m_stmt, 0, "kind");
                               auto a = req_text(st.m_stmt, 1, "class_a");
                               auto b = req_text(st.m_stmt, 2, "class_b");
                               if (!k || !a || !b)
                                   return tl::unexpected(!k ? k.error() : !a ? a.error() : b.error());
                               provider.compat.emplace(*k, *a, *b);
                               return {};
                           });
    if (!compat)
        return tl::unexpected(compat.error());
    return provider;
}

}

// Adds one entry under its skeleton unless an equal one is already there. The skeleton is taken as
// given, not worked out from the spelling. lexical_class and the definite entries are not touched;
// open_orq_pack settles those in later passes.
void insert_pack_entry(OrqPack& pack, PackEntry entry)
{
    {
        // Memoised readings may have been found without the new entry, so the whole memo is
        // dropped. The lock guards the memo only and is released before pack.entries changes, so
        // nobody else may be using the pack during an insert.
        std::lock_guard lock(*pack.reading_cache_lock);
        pack.reading_cache = ReadingMemo{};
    }
    // Normalizing comes before the duplicate check, so two rows whose spellings differ only in
    // ways normalize_token evens out can count as equal.
    entry.surface = normalized(std::move(entry.surface));
    entry.vocalized = normalized(std::move(entry.vocalized));
    entry.stem_vocalized = normalized(std::move(entry.stem_vocalized));
    entry.lemma = normalized(std::move(entry.lemma));
    auto& list = pack.entries[entry.skel];
    if (std::find(list.begin(), list.end(), entry) == list.end())
        list.push_back(std::move(entry));
}

// Picks the value after "governs_case=" out of a list separated by "; ". From "a=b;
// governs_case=genitive; c=d" it returns "genitive". A semicolon at the very end has no space
// after it and so is not found as a separator; the loop below strips it. An empty value counts as
// none.
std::optional<std::string> governs_case_from_evidence(std::string_view evidence)
{
    constexpr std::string_view kKey = "governs_case=";
    const std::size_t at = evidence.find(kKey);
    if (at == std::string_view::npos)
        return std::nullopt;
    std::string_view rest = evidence.substr(at + kKey.size());
    const std::size_t end = rest.find("; ");
    if (end != std::string_view::npos)
        rest = rest.substr(0, end);
    rest = base::trim_whitespace(rest);
    while (!rest.empty() && rest.back() == ';')
        rest.remove_suffix(1);
    if (rest.empty())
        return std::nullopt;
    return std::string(rest);
}

namespace {

// The fourteen Arabic letters to which the lam of the article assimilates: the lam is written but
// not pronounced, and the letter after it is doubled.
bool is_sun_letter(char32_t c)
{
    switch (c) {
    case 0x062A: case 0x062B: case 0x062F: case 0x0630: case 0x0631: case 0x0632: case 0x0633:
    case 0x0634: case 0x0635: case 0x0636: case 0x0637: case 0x0638: case 0x0644: case 0x0646:
        return true;
    default:
        return false;
    }
}

bool ends_with(std::string_view s, std::string_view tail) { return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail; }

}

// Derives the definite forms of nominals, one per case, by putting the article in front of the
// stem and a short vowel at its end. It copies lexical_class and the other fields from the base
// entry, so it has to run after those are settled. The result goes into a map of its own, and
// pack.entries stays as loaded.
void build_definite_entries(OrqPack& pack)
{
    EntryMap out;
    constexpr std::array<std::pair<const char*, char32_t>, 3> kCases{
        {{"nominative", text::kDamma}, {"accusative", text::kFatha}, {"genitive", text::kKasra}}};
    for (const auto& [key, list] : pack.entries) {
        for (const PackEntry& base : list) {
            if (!base.pos || (*base.pos != "noun" && *base.pos != "numeral" && *base.pos != "adjective"))
                continue;
            if (base.declension && *base.declension == "indeclinable")
                continue;
            // A construct noun takes no article, because the noun that follows it is what makes it
            // definite.
            if (base.feature("state") == "construct")
                continue;
            // The stem spelling is preferred because it is closest to what the article is attached
            // to; the full spellings are fallbacks, whose case ending is cut off further down.
            const std::optional<std::string>& working = base.stem_vocalized ? base.stem_vocalized : base.surface ? base.surface : base.vocalized;
            if (!working)
                continue;
            const auto clusters = text::mark_clusters(*working);
            if (clusters.size() < 2)
                continue;
            const char32_t last = clusters.back().letter;
            // The codes are hamza, hamza on waw, hamza on ya, alif, waw and ya. A stem that ends
            // in one of them gets no derived forms.
            if (last == 0x0621 || last == 0x0624 || last == 0x0626 || last == 0x0627 || last == 0x0648 || last == 0x064A)
                continue;
            const std::string bare = text::lookup_skeleton(*working);
            const bool no_enclitics = !base.enclitics || base.enclitics->empty();
            if (!no_enclitics)
                continue;
            // Spellings that end like a sound plural or a dual are left out, since those endings
            // do not mark case with this plain set of three vowels. One that begins with ال may
            // already have the article, and a second must not be put in front.
            if (bare.size() >= 4
                && (ends_with(bare, "ات") || ends_with(bare, "ان") || ends_with(bare, "ين") || ends_with(bare, "ون") || bare.starts_with("ال")))
                continue;
            // The stem: letters with their marks, and of the final marks only a shadda.
            std::vector<char32_t> stem;
            std::size_t letters = 0;
            for (char32_t c : text::scalars(*working)) {
                if (c == text::kTatweel)
                    continue;
                if (!text::is_mark(c)) {
                    if (letters == clusters.size())
                        break;
                    ++letters;
                    stem.push_back(c);
                    continue;
                }
                // Once the last letter has been taken, its vowel or tanwin is dropped to make room
                // for the case vowel, but a shadda stays because it belongs to the stem. كِتَابٌ
                // thus becomes كِتَاب.
                if (letters == clusters.size() && c != text::kShadda)
                    continue;
                // A mark before the first letter stays, so that the stem is refused below.
                stem.push_back(c);
            }
            if (stem.empty() || text::is_mark(stem.front()))
                continue;
            std::string first_text;
            std::string second_text;
            const std::string stem_text = text::from_scalars(stem);
            if (is_sun_letter(stem.front())) {
                // The shadda for the assimilated lam is inserted below, so a stem whose first
                // letter already has one is skipped instead of getting two.
                bool doubled = false;
                for (std::size_t i = 1; i < stem.size() && text::is_mark(stem[i]); ++i)
                    doubled = doubled || stem[i] == text::kShadda;
                if (doubled)
                    continue;
                // The shadda goes right after the first letter, ahead of that letter's own vowel:
                // شَمْس gives alif, lam, ش, shadda, fatha and the rest, so the nominative is
                // الشَّمْسُ. There is no variant with a sukun on the lam, so both texts are the
                // same.
                std::vector<char32_t> s{0x0627, 0x0644, stem.front(), text::kShadda};
                s.insert(s.end(), stem.begin() + 1, stem.end());
                first_text = second_text = text::normalize_token(text::from_scalars(s));
            } else {
                // Before any other letter the lam is pronounced, and both ways of writing it are
                // kept: كِتَاب gives الكِتَابُ as vocalized and الْكِتَابُ as surface in the
                // nominative.
                first_text = "ال" + stem_text;
                second_text = "ال" + base::utf8::encode(text::kSukun) + stem_text;
            }
            const std::string skel = text::lookup_skeleton(first_text);
            for (const auto& [name, vowel] : kCases) {
                PackEntry e = base;
                e.skel = skel;
                e.surface = text::normalize_token(second_text + base::utf8::encode(vowel));
                e.vocalized = text::normalize_token(first_text + base::utf8::encode(vowel));
                // The copy now spells a complete word, so the stem spelling and the enclitics of
                // the base entry no longer describe it.
                e.stem_vocalized.reset();
                e.enclitics.reset();
                e.features["state"] = "definite";
                e.features["case"] = name;
                e.features.erase("mood");
                auto& target = out[skel];
                // Entries for one lexeme that differ only in case give the same three results,
                // because the case is overwritten just above. They are stored once.
                if (std::find(target.begin(), target.end(), e) == target.end())
                    target.push_back(std::move(e));
            }
        }
    }
    pack.definite_entries = std::move(out);
}

bool affix_compatible(const AttestedProvider& p, const std::string& kind, const std::string& a, const std::string& b)
{
    return p.compat.contains({kind, a, b});
}

// Tells whether an entry is a stem that is shorter than its lemma and cannot stand as a word
// without an affix. Such an entry has a stem spelling but no full vocalization. A stem مدرس under
// the lemma مدرسة passes the length test, and the affix tables then decide.
bool covered_by_assembly(const AttestedProvider& p, const PackEntry& e)
{
    if (!e.lemma || !e.stem_class || !e.stem_vocalized || e.vocalized)
        return false;
    if (!e.pos || (*e.pos != "noun" && *e.pos != "proper-noun" && *e.pos != "adjective"))
        return false;
    const std::string lemma_skel = text::lookup_skeleton(*e.lemma);
    if (!(lemma_skel.size() > e.skel.size() && lemma_skel.starts_with(e.skel)))
        return false;
    // The empty key holds the affixes that add no letters. If there is no such prefix, or no such
    // suffix, the stem cannot appear bare and the answer is already true.
    const auto pre = p.prefixes.find("");
    if (pre == p.prefixes.end())
        return true;
    const auto suf = p.suffixes.find("");
    if (suf == p.suffixes.end())
        return true;
    // One pair of empty affixes that agrees with the stem on both sides, and with each other, is
    // enough to let the stem stand alone, and then the entry is not covered. All three checks must
    // hold for the same pair.
    for (const auto& a : pre->second)
        for (const auto& s : suf->second)
            if (affix_compatible(p, "prefix-stem", a.klass, *e.stem_class) && affix_compatible(p, "stem-suffix", *e.stem_class, s.klass)
                && affix_compatible(p, "prefix-suffix", a.klass, s.klass))
                return false;
    return true;
}

Result<OrqPack> open_orq_pack(const std::string& path)
{
    Db db;
    if (auto opened = open_pack_database(path, db); !opened)
        return tl::unexpected(opened.error());
    sqlite3* h = db.m_db;
    OrqPack pack;
    // A missing optional column is replaced by the literal NULL under the same alias. The
    // statement then still has the column name the readers look for, and the field simply comes
    // out empty; leaving the column out would be an error.
    const std::string evidence = prepares(h, "SELECT evidence FROM lexeme LIMIT 0") ? "l.evidence" : "NULL";
    auto probe = [&](const char* sql, const char* expr) { return std::string(prepares(h, sql) ? expr : "NULL"); };
    std::string stem_class = probe("SELECT stem_class FROM form LIMIT 0", "f.stem_class");
    std::string number_class = probe("SELECT number_class FROM lexeme LIMIT 0", "l.number_class");

    const std::string forms_sql = "SELECT l.id AS lexeme_id, " + stem_class + " AS stem_class, " + number_class
        + " AS number_class, l.source_id AS lex_source, " + evidence
        + " AS evidence, f.skel AS skel, f.surface AS surface, f.vocalized AS vocalized, f.stem_vocalized AS stem_vocalized, "
          "f.enclitics AS enclitics, l.lemma AS lemma, l.pos AS pos, l.root AS root, l.wazn AS wazn, l.verb_form AS verb_form, "
          "l.declension AS declension, f.f_case AS f_case, f.f_state AS f_state, f.f_number AS f_number, f.f_gender AS f_gender, "
          "f.f_person AS f_person, f.f_tense AS f_tense, f.f_mood AS f_mood, f.f_voice AS f_voice FROM form f JOIN lexeme l ON "
          "l.id = f.lexeme_id WHERE f.status <> 'rejected' AND l.status <> 'rejected'";
    // The inner join means that a form without a lexeme row never becomes an entry.
    if (auto r = each_row(h, forms_sql, [&](const Stmt& st) -> Result<void> {
            PackEntry e;
            if (auto c = read_common(st, e, true); !c)
                return c;
            insert_pack_entry(pack, std::move(e));
            return {};
        });
        !r)
        return tl::unexpected(r.error());

    auto affixes = load_attested_provider(h);
    if (!affixes)
        return tl::unexpected(affixes.error());
    pack.affix_tables = std::move(*affixes);

    stem_class = probe("SELECT stem_class FROM form LIMIT 0", "f.stem_class");
    number_class = probe("SELECT number_class FROM lexeme LIMIT 0", "l.number_class");
    // The left joins keep a reading that has no lexeme or form; its fields from those tables come
    // out NULL. The reading's own spelling has an alias of its own because it is read apart from
    // the common columns.
    const std::string readings_sql = "SELECT l.id AS lexeme_id, " + stem_class + " AS stem_class, " + number_class
        + " AS number_class, l.source_id AS lex_source, " + evidence
        + " AS evidence, r.skel AS skel, r.vocalized AS reading_vocalized, f.surface AS surface, f.stem_vocalized AS stem_vocalized, "
          "f.enclitics AS enclitics, l.lemma AS lemma, l.pos AS pos, l.root AS root, l.wazn AS wazn, l.verb_form AS verb_form, "
          "l.declension AS declension, f.f_case AS f_case, f.f_state AS f_state, f.f_number AS f_number, f.f_gender AS f_gender, "
          "f.f_person AS f_person, f.f_tense AS f_tense, f.f_mood AS f_mood, f.f_voice AS f_voice FROM reading r LEFT JOIN lexeme l "
          "ON l.id = r.lexeme_id LEFT JOIN form f ON f.id = r.form_id WHERE r.status <> 'rejected'";
    if (auto r = each_row(h, readings_sql, [&](const Stmt& st) -> Result<void> {
            PackEntry e;
            auto v = req_text(st.m_stmt, st.column("reading_vocalized"), "reading_vocalized");
            if (!v)
                return tl::unexpected(v.error());
            if (auto c = read_common(st, e, false); !c)
                return c;
            // Set after read_common, which leaves this field alone for reading rows.
            e.vocalized = std::move(*v);
            insert_pack_entry(pack, std::move(e));
            return {};
        });
        !r)
        return tl::unexpected(r.error());

    std::set<std::string> closed_pos;
    // Without a pos table of this shape the set stays empty, and an entry is then either a proper
    // noun or open class.
    if (prepares(h, "SELECT code FROM pos WHERE kind = 'closed'")) {
        if (auto r = each_row(h, "SELECT code FROM pos WHERE kind = 'closed'", [&](const Stmt& st) -> Result<void> {
                auto code = req_text(st.m_stmt, 0, "code");
                if (!code)
                    return tl::unexpected(code.error());
                closed_pos.insert(std::move(*code));
                return {};
            });
            !r)
            return tl::unexpected(r.error());
    }
    // The class can only be settled once the closed parts of speech are known, so it is a pass
    // over the finished map. Within the closed classes, entries from the authored source are kept
    // apart from the others. An entry with no pos is looked up as an empty string and is never a
    // proper noun.
    for (auto& [key, list] : pack.entries) {
        for (auto& e : list) {
            const std::string pos = e.pos.value_or("");
            if (closed_pos.contains(pos))
                e.lexical_class = e.lex_source && *e.lex_source == "norvel-authored" ? LexicalClass::ClosedAuthored : LexicalClass::ClosedOther;
            else
                e.lexical_class = pos == "proper-noun" ? LexicalClass::ProperNoun : LexicalClass::Open;
        }
    }

    if (auto r = each_row(h, "SELECT class, f_case_mood, f_state, f_number, ending FROM alternation WHERE status <> 'rejected'",
                          [&](const Stmt& st) -> Result<void> {
                              AlternationRow row;
                              auto k = req_text(st.m_stmt, 0, "class");
                              auto cm = req_text(st.m_stmt, 1, "f_case_mood");
                              auto s = req_text(st.m_stmt, 2, "f_state");
                              // f_number is the one column here that may be NULL; the other four
                              // are required, and a NULL in one of them fails the load.
                              auto n = opt_text(st.m_stmt, 3, "f_number");
                              auto end = req_text(st.m_stmt, 4, "ending");
                              if (!k || !cm || !s || !n || !end)
                                  return tl::unexpected(!k ? k.error() : !cm ? cm.error() : !s ? s.error() : !n ? n.error() : end.error());
                              row = AlternationRow{*k, *cm, *s, *n, *end};
                              if (std::find(pack.alternations.begin(), pack.alternations.end(), row) == pack.alternations.end())
                                  pack.alternations.push_back(std::move(row));
                              return {};
                          });
        !r)
        return tl::unexpected(r.error());

    // Must come after the loop that sets lexical_class, since each derived entry copies the class
    // of its base.
    build_definite_entries(pack);

    auto strip_tatweel = [](std::string lemma) {
        std::size_t at = 0;
        // A tatweel takes two bytes in UTF-8, so the lemma is compared and advanced two bytes at a
        // time and is never cut inside a character. At the end of the text the compare sees an
        // empty piece and the loop stops, so a lemma of nothing but tatweels gives an empty
        // string.
        while (lemma.compare(at, 2, "ـ") == 0)
            at += 2;
        return lemma.substr(at);
    };
    if (auto r = each_row(h, "SELECT lemma FROM lexeme WHERE lemma LIKE 'ـ%' AND status <> 'rejected'", [&](const Stmt& st) -> Result<void> {
            auto lemma = req_text(st.m_stmt, 0, "lemma");
            if (!lemma)
                return tl::unexpected(lemma.error());
            std::string rest = strip_tatweel(std::move(*lemma));
            if (!rest.empty())
                pack.tatweel_lemmas.insert(std::move(rest));
            return {};
        });
        !r)
        return tl::unexpected(r.error());

    // For each tatweel lemma this counts its forms, and those of them with a stated case other
    // than nominative. A form whose case is NULL counts in the first number but not in the second.
    const std::string sets_sql = "SELECT l.lemma AS lemma, " + evidence
        + " AS evidence, (SELECT COUNT(*) FROM form f WHERE f.lexeme_id = l.id AND f.status <> 'rejected') AS forms, (SELECT "
          "COUNT(*) FROM form f WHERE f.lexeme_id = l.id AND f.status <> 'rejected' AND f.f_case IS NOT NULL AND f.f_case <> "
          "'nominative') AS oblique FROM lexeme l WHERE l.lemma LIKE 'ـ%' AND l.status <> 'rejected'";
    if (auto r = each_row(h, sets_sql, [&](const Stmt& st) -> Result<void> {
            auto lemma = req_text(st.m_stmt, 0, "lemma");
            auto ev = opt_text(st.m_stmt, 1, "evidence");
            if (!lemma || !ev)
                return tl::unexpected(!lemma ? lemma.error() : ev.error());
            const std::string rest = text::normalize_token(strip_tatweel(*lemma));
            if (rest.empty())
                return {};
            const auto forms = sqlite3_column_int64(st.m_stmt, 2);
            const auto oblique = sqlite3_column_int64(st.m_stmt, 3);
            if (*ev && ev->value().find("pron-att") != std::string::npos)
                pack.attached_pronoun_lemmas.insert(rest);
            // Equal counts mean that no form is nominative or without a case: 3 forms with 3
            // oblique qualify, 3 with 2 do not. The test for more than zero is needed because a
            // lemma with no forms would otherwise match as 0 == 0.
            if (forms > 0 && forms == oblique)
                pack.oblique_only_lemmas.insert(rest);
            return {};
        });
        !r)
        return tl::unexpected(r.error());
    return pack;
}

// Opens the pack separately and reads only the verbs' transitivity, under the same shippable
// filter as the main load. The key is the lemma just as the column stores it.
Result<VerbValence> load_verb_valence(const std::string& path)
{
    Db db;
    if (auto opened = open_pack_database(path, db); !opened)
        return tl::unexpected(opened.error());
    VerbValence valence;
    auto r = each_row(db.m_db, "SELECT lemma, transitivity FROM lexeme WHERE pos = 'verb' AND status <> 'rejected' AND transitivity IS NOT NULL",
                      [&](const Stmt& st) -> Result<void> {
                          auto lemma = req_text(st.m_stmt, 0, "lemma");
                          auto t = opt_text(st.m_stmt, 1, "transitivity");
                          if (!lemma || !t)
                              return tl::unexpected(!lemma ? lemma.error() : t.error());
                          const std::string v = t->value_or("");
                          const int code = v == "intransitive" ? 0 : v == "transitive" ? 1 : v == "ditransitive" ? 2 : -1;
                          // The codes are 0, 1 and 2 for intransitive, transitive and
                          // ditransitive; other values are passed over without an error. Codes
                          // gather in a set per lemma, so two verbs spelled alike, one
                          // intransitive and one transitive, give {0, 1}.
                          if (code >= 0)
                              valence[*lemma].insert(static_cast<std::uint8_t>(code));
                          return {};
                      });
    if (!r)
        return tl::unexpected(r.error());
    return valence;
}

}
