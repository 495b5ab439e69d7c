/*
 * Exercises lexicon packs, which are SQLite files of Arabic word readings: opening or refusing
 * them, querying them, sharing one through a background slot, and building forms with a proclitic
 * in front. Many tests write a small pack from SQL with write_pack, open it and compare rows or
 * error texts; others use the seed pack, which must already be in the build folder. The row
 * readers are also run on bare statements held by StatementOf. The slot is shared by the whole
 * process, so its test installs hooks before each reset and ends by clearing both.
 */
#include "engines/cv-grammar/lexicon/pack.h"
#include "engines/cv-grammar/lexicon/profile.h"
#include "engines/cv-grammar/lexicon/queries.h"
#include "engines/cv-grammar/lexicon/slot.h"

#include "support/temp_folder.h"
#include "test_paths.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace calvera::cvgrammar {
namespace {

using testing_support::TempFolder;

std::string seed_path() { return std::string(CALVERA_BINARY_DIR) + "/data/arabic/lex/ar-core.pack"; }

// A pack written from SQL statements; `meta` rows are (key, value) of pack_meta.
void write_pack(const std::string& path, const std::vector<std::string>& statements)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // ASSERT_EQ returns from this function, not from the calling test, so the statement and
    // SQLite's message are printed here, where they are known. Each path should be new, because a
    // second CREATE TABLE of the same name fails.
    for (const auto& s : statements)
        ASSERT_EQ(sqlite3_exec(db, s.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << s << ": " << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// The defaults describe metadata that is accepted, so a case overrides just the value it tests and
// those before it. Values are pasted between single quotes and so must not contain one; double
// quotes are fine, as in nl-"skel".
std::vector<std::string> meta_rows(const std::string& shippable, const std::string& profile = "ar-core", const std::string& format = "nvlex-pack-1",
                                   const std::string& schema = "3", const std::string& skeleton = "nl-skeleton-1", const std::string& lang = "ar")
{
    return {"CREATE TABLE pack_meta (key TEXT, value TEXT)",
            "INSERT INTO pack_meta VALUES ('format','" + format + "'),('profile','" + profile + "'),('lang','" + lang + "'),('schema_version','" + schema
                + "'),('skeleton_version','" + skeleton + "'),('shippable','" + shippable + "')"};
}

// Rows are inserted without column names, so each INSERT must give thirteen values in this order.
const std::string kReadingTable = "CREATE TABLE reading (id INTEGER, lexeme_id INTEGER, form_id INTEGER, lang TEXT, skel TEXT, vocalized TEXT, pos TEXT, "
                                  "gloss_en TEXT, prior REAL, best_mark_pos INTEGER, best_mark TEXT, ambiguity_class TEXT, status TEXT)";
// The same table without id, lexeme_id, form_id and status: nine values to a row.
const std::string kReadingNoStatus = "CREATE TABLE reading (lang TEXT, skel TEXT, vocalized TEXT, pos TEXT, gloss_en TEXT, prior REAL, "
                                     "best_mark_pos INTEGER, best_mark TEXT, ambiguity_class TEXT)";

// The second list is appended in order, so tables are created before the rows that go into them.
std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The opened pack is dropped on return; just the outcome is kept, as "opened" or the refusal's
// text.
std::string open_error(const std::string& path, bool allow_development)
{
    auto opened = open_lexicon_pack(path, allow_development);
    return opened ? std::string("opened") : fmt_lexicon_pack_error(opened.error());
}

TEST(LexiconPack, OpensTheSeedPackAsADevelopmentPack)
{
    auto pack = open_lexicon_pack(seed_path(), true);
    ASSERT_TRUE(pack) << fmt_lexicon_pack_error(pack.error());
    EXPECT_EQ(pack->meta.format, "nvlex-pack-1");
    EXPECT_FALSE(pack->meta.shippable);
    EXPECT_EQ(pack->meta.priors, std::optional<std::string>("none"));
    EXPECT_EQ(pack->digest.size(), 64u);
    // npos means that no character lies outside the set, so the digest is 64 lowercase hex digits.
    EXPECT_EQ(pack->digest.find_first_not_of("0123456789abcdef"), std::string::npos);
    // The same number that build_proclitic_list gives when there is no affix table to restrict it.
    EXPECT_EQ(pack->proclitics.size(), 26u);
    ASSERT_TRUE(pack->closed_pos);
    EXPECT_TRUE(pack->closed_pos->contains("particle"));
    EXPECT_FALSE(pack->closed_pos->contains("noun"));
    // These flags record which optional columns the pack has. Queries depend on them: without a
    // status column, for example, readings are not filtered by status.
    EXPECT_TRUE(pack->form_has_skel && pack->reading_has_status && pack->reading_has_id && pack->reading_has_form_id);
    EXPECT_EQ(open_error(seed_path(), false), "development pack (not shippable)");

    // The readings of real words by their skeleton: كتاب gives the case forms of the book and of
    // the writers (كُتَّاب), never the verb كَتَبَ (another skeleton).
    const auto book = readings_for_skeleton(*pack, letter_skeleton("كِتَابٌ"));
    ASSERT_FALSE(book.empty());
    bool kitabun = false;
    for (const auto& r : book) {
        EXPECT_EQ(letter_skeleton(r.vocalized), "كتاب");
        EXPECT_EQ(r.pos, "noun");
        // A scope is set just for a row with a usable prior, so this also shows that each of these
        // rows has one.
        EXPECT_EQ(r.prior_scope, std::optional<std::string>("كتاب"));
        // The flag gathers over the loop because the wanted form may stand anywhere among the
        // other case forms.
        kitabun = kitabun || r.vocalized == "كِتَابٌ";
    }
    EXPECT_TRUE(kitabun);
    const auto wrote = readings_for_skeleton(*pack, "كتب");
    EXPECT_TRUE(std::any_of(wrote.begin(), wrote.end(), [](const PackReading& r) { return r.vocalized == "كَتَبَ" && r.pos == "verb"; }));
    EXPECT_TRUE(skeleton_in_forms(*pack, "كتاب"));
    EXPECT_FALSE(skeleton_in_forms(*pack, "قققق"));
    // A surface is found by its exact marks, and just when a single form holds it; two holders
    // give nothing, as a later test shows.
    const auto form = lexicon_forms_for_surface(*pack, "كِتَابٌ");
    ASSERT_TRUE(form);
    EXPECT_EQ(lexicon_forms_for_surface(*pack, "كتاب"), std::nullopt);  // no form is written bare
}

TEST(LexiconPack, RefusalsCarryTheirTexts)
{
    TempFolder dir;
    struct Case {
        const char* name;
        std::vector<std::string> sql;
        bool allow_development;
        std::string expected;
    };
    // Each row breaks one rule and leaves the earlier ones satisfied. Schema 2 gets past the
    // version check and fails on the language, while 4 is refused. A quoted value has its own
    // quotes escaped in the message. "True" does not count as shippable. The demoting name matches
    // in either letter case. A missing status column is refused in a shippable pack but allowed in
    // a development pack. A missing pack_meta table reads as an empty format, whereas a NULL value
    // is a read error.
    const std::vector<Case> cases = {
        {"no-meta.pack", {kReadingTable}, true, "unknown pack format \"\""},
        {"format.pack", with(meta_rows("false", "x", "nvlex-pack-0"), {kReadingTable}), true, "unknown pack format \"nvlex-pack-0\""},
        {"schema.pack", with(meta_rows("false", "x", "nvlex-pack-1", "4"), {kReadingTable}), true, "unknown schema version \"4\""},
        {"skel.pack", with(meta_rows("false", "x", "nvlex-pack-1", "3", "nl-\"skel\""), {kReadingTable}), true,
         "unknown skeleton function \"nl-\\\"skel\\\"\""},
        {"lang.pack", with(meta_rows("false", "x", "nvlex-pack-1", "2", "nl-skeleton-1", "en"), {kReadingTable}), true, "pack language \"en\" is not ar"},
        {"capital.pack", with(meta_rows("True"), {kReadingTable}), false, "development pack (not shippable)"},
        {"one.pack", with(meta_rows("1"), {kReadingTable}), true, "opened"},
        {"profile.pack", with(meta_rows("true", "beta"), {kReadingTable}), true, "unknown shippable pack profile \"beta\""},
        // Demoted by its name, the same pack is a development pack whose profile is free.
        {"x-Dev-Not-Shippable.pack", with(meta_rows("true", "beta"), {kReadingTable}), true, "opened"},
        {"x-dev-not-shippable.pack", with(meta_rows("true", "beta"), {kReadingTable}), false, "development pack (not shippable)"},
        {"no-reading.pack", meta_rows("false"), true, "pack lacks reading.lang"},
        {"no-status.pack", with(meta_rows("true"), {kReadingNoStatus}), true, "pack lacks reading.status"},
        {"dev-no-status.pack", with(meta_rows("false"), {kReadingNoStatus}), true, "opened"},
        {"null-value.pack", {"CREATE TABLE pack_meta (key TEXT, value TEXT)", "INSERT INTO pack_meta VALUES ('format', NULL)"}, true,
         "cannot read the pack: pack_meta value of format is not text"},
    };
    for (const Case& c : cases) {
        // Names the pack in each failure, including those raised inside write_pack, where the case
        // is not visible.
        SCOPED_TRACE(c.name);
        write_pack(dir / c.name, c.sql);
        EXPECT_EQ(open_error(dir / c.name, c.allow_development), c.expected);
    }
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // pack is opened.
    std::ofstream(dir / "text.pack") << "this is not a database, only some words of text that fill more than a header would";
    EXPECT_EQ(open_error(dir / "text.pack", true), "cannot read the pack: file is not a database");
    // A missing path must be reported; a plain sqlite3_open would create an empty database there
    // instead.
    EXPECT_EQ(open_error(dir / "missing.pack", true), "cannot read the pack: No such file or directory");
}

TEST(LexiconPack, ProcliticListsAreLongestFirstAndFollowTheAffixTable)
{
    // false stands for a pack without an affix table, which gives the full list; with true, the
    // given prefixes decide what stays.
    const auto all = build_proclitic_list(false, {});
    ASSERT_EQ(all.size(), 26u);
    EXPECT_EQ(all.front().letters, 4u);
    EXPECT_EQ(all.back().letters, 1u);
    // Starts at 1 because each entry is compared with the one before it. The order is strict, more
    // letters first and then by bytes, so it also rules out duplicates. A walk from the front
    // meets وكال before و.
    for (std::size_t i = 1; i < all.size(); ++i)
        EXPECT_TRUE(all[i - 1].letters > all[i].letters || (all[i - 1].letters == all[i].letters && all[i - 1].text < all[i].text));
    for (const char* t : {"فبال", "وكال", "ولل", "لل", "ال", "و", "ب"})
        EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const Proclitic& p) { return p.text == t; })) << t;
    const auto article_only = build_proclitic_list(true, {"ال"});
    ASSERT_EQ(article_only.size(), 1u);
    EXPECT_EQ(article_only.front(), (Proclitic{"ال", 2}));
    const auto wa_bi = build_proclitic_list(true, {"و", "ب"});
    std::vector<std::string> texts;
    for (const auto& p : wa_bi)
        texts.push_back(p.text);
    // The two prefixes also combine, with wa first: وب has two letters and leads. ب then comes
    // before و by bytes, D8 A8 against D9 88.
    EXPECT_EQ(texts, (std::vector<std::string>{"وب", "ب", "و"}));

    TempFolder dir;
    // The suffix row and the prefix سوف add nothing, so the list comes out the same as for the
    // article alone.
    write_pack(dir / "affix.pack", with(meta_rows("false"), {kReadingTable, "CREATE TABLE affix (kind TEXT, skel TEXT)",
                                                             "INSERT INTO affix VALUES ('prefix','ال'),('suffix','ها'),('prefix','سوف')"}));
    auto pack = open_lexicon_pack(dir / "affix.pack", true);
    ASSERT_TRUE(pack);
    EXPECT_EQ(pack->proclitics, article_only);
    // Neither a table of closed word classes nor a form table was written; the pack opens all the
    // same and reports both as absent.
    EXPECT_EQ(pack->closed_pos, std::nullopt);
    EXPECT_FALSE(pack->form_has_skel);
}

TEST(LexiconPack, PackReadingsFollowTheStatusFilterAndTheirPriors)
{
    TempFolder dir;
    // Eight rows of one skeleton, each with its own reason to stay or go. Rows 1 and 2 have
    // statuses that both kinds of pack accept, and 6 is a draft. 3 and 4 are rejected or
    // quarantined, 5 has no status, 7 belongs to another language and 8 has a blob where the prior
    // should be.
    const std::vector<std::string> rows = {
        kReadingTable,
        "INSERT INTO reading VALUES (1,10,100,'ar','علم','عِلْمٌ','noun','knowledge',0.7,2,'ِ','', 'approved')",
        "INSERT INTO reading VALUES (2,11,101,'ar','علم','عَلَمٌ','noun','flag',NULL,NULL,NULL,NULL,'community-agreed')",
        "INSERT INTO reading VALUES (3,12,102,'ar','علم','عَلِمَ','verb','knew',-1,'x',7,'','rejected')",
        "INSERT INTO reading VALUES (4,13,103,'ar','علم','عُلِمَ','verb','was known',0,NULL,NULL,'','quarantine')",
        "INSERT INTO reading VALUES (5,14,104,'ar','علم','عَلَّمَ','verb','taught',1e999,NULL,NULL,'case-only',NULL)",
        "INSERT INTO reading VALUES (6,15,105,'ar','علم','عَالَم','noun','world',0,NULL,NULL,'','draft')",
        "INSERT INTO reading VALUES (7,16,106,'en','علم','x','noun','',1,NULL,NULL,'','approved')",
        "INSERT INTO reading VALUES (8,17,107,'ar','علم','عِلْمًا','noun','',X'00',NULL,NULL,'','approved')",
    };
    // Both packs hold the same rows, so a difference between their answers comes from the
    // shippable flag.
    write_pack(dir / "dev.pack", with(meta_rows("false"), rows));
    write_pack(dir / "ship.pack", with(meta_rows("true"), rows));
    auto dev = open_lexicon_pack(dir / "dev.pack", true);
    auto ship = open_lexicon_pack(dir / "ship.pack", false);
    ASSERT_TRUE(dev && ship);
    // A missing id becomes -1, so it would show up in the comparison instead of being skipped.
    const auto ids = [](const std::vector<PackReading>& rs) {
        std::vector<std::int64_t> out;
        for (const auto& r : rs)
            out.push_back(r.id.value_or(-1));
        return out;
    };
    // A NULL status passes neither filter; a blob prior cannot be read and drops its row.
    EXPECT_EQ(ids(readings_for_skeleton(*dev, "علم")), (std::vector<std::int64_t>{1, 2, 6}));
    // The draft, row 6, is served by the development pack but not by the shippable one.
    EXPECT_EQ(ids(readings_for_skeleton(*ship, "علم")), (std::vector<std::int64_t>{1, 2}));

    const auto r = readings_for_skeleton(*dev, "علم");
    EXPECT_DOUBLE_EQ(r[0].prior, 0.7);
    EXPECT_EQ(r[0].prior_scope, std::optional<std::string>("علم"));
    EXPECT_EQ(r[0].best_mark_pos, std::optional<std::int64_t>(2));
    EXPECT_EQ(r[0].gloss_en, "knowledge");
    EXPECT_EQ(r[1].prior, 0.0);
    // The scope tells a missing prior from a stored zero: rows 2 and 6 both read as 0.0, but just
    // row 6, which stores a 0, has a scope.
    EXPECT_EQ(r[1].prior_scope, std::nullopt);
    // A NULL class comes out of this query as an empty string, while next_pack_reading, tested
    // below, skips a row whose class column is NULL.
    EXPECT_EQ(r[1].ambiguity_class, "");
    EXPECT_EQ(r[2].prior, 0.0);  // a prior of 0 is a prior
    EXPECT_EQ(r[2].prior_scope, std::optional<std::string>("علم"));

    // Without a status column every row of the skeleton comes, sorted by its text, without ids.
    write_pack(dir / "bare.pack", with(meta_rows("false"), {kReadingNoStatus, "INSERT INTO reading VALUES ('ar','علم','عَلَمٌ','noun','',-0.0,NULL,NULL,'')",
                                                            "INSERT INTO reading VALUES ('ar','علم','عِلْمٌ','noun','',1e999,'a',NULL,'')",
                                                            "INSERT INTO reading VALUES ('ar','علم','عَلِمَ','verb','',NULL,NULL,NULL,'')"}));
    auto bare = open_lexicon_pack(dir / "bare.pack", true);
    ASSERT_TRUE(bare);
    const auto b = readings_for_skeleton(*bare, "علم");
    ASSERT_EQ(b.size(), 3u);
    // Byte order, not the order of insertion: after ع a fatha (D9 8E) sorts before a kasra (D9
    // 90), which puts عِلْمٌ last, and after عَل the same rule puts عَلَمٌ before عَلِمَ.
    EXPECT_EQ(b[0].vocalized, "عَلَمٌ");
    EXPECT_EQ(b[1].vocalized, "عَلِمَ");
    EXPECT_EQ(b[2].vocalized, "عِلْمٌ");
    EXPECT_EQ(b[0].id, std::nullopt);
    EXPECT_EQ(b[0].prior_scope, std::optional<std::string>("علم"));  // -0.0 is not negative
    EXPECT_EQ(b[2].prior, 0.0);                                      // an infinite prior is none
    EXPECT_EQ(b[2].prior_scope, std::nullopt);
    // The row stores the text 'a' here. An INTEGER column keeps text it cannot convert, and the
    // reader then treats the position as absent.
    EXPECT_EQ(b[2].best_mark_pos, std::nullopt);

    // The list holds three nouns from the pack, one blank reading marked "case-only" and one verb
    // marked "Case-Only". The class must match exactly, so the first filter drops one of five.
    // After an article the verb goes too, which leaves three, until the policy switches that rule
    // off and four remain.
    AmbiguityPolicy policy;
    std::vector<PackReading> list = readings_for_skeleton(*dev, "علم");
    list.push_back(PackReading{});
    list.back().ambiguity_class = "case-only";
    list.push_back(PackReading{});
    list.back().ambiguity_class = "Case-Only";
    list.back().pos = "verb";
    EXPECT_EQ(filter_judged_readings(list, policy, false).size(), 4u);
    EXPECT_EQ(filter_judged_readings(list, policy, true).size(), 3u);
    policy.drop_verbs_after_article = false;
    EXPECT_EQ(filter_judged_readings(list, policy, true).size(), 4u);
}

// Owns an in-memory database and one prepared statement for as long as the object lives, so a row
// reader can be tested without a pack file. The destructor frees both handles, so an object should
// stay in its scope and not be copied.
struct StatementOf {
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    StatementOf(const std::vector<std::string>& setup, const std::string& sql)
    {
        // Each ":memory:" connection is a database of its own, so tables of the same name in other
        // objects do not clash. EXPECT is used because ASSERT macros return, which a constructor
        // does not allow.
        EXPECT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        for (const auto& s : setup)
            EXPECT_EQ(sqlite3_exec(db, s.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << s;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    }
    ~StatementOf()
    {
        // The statement must go first: sqlite3_close refuses to close a connection that still has
        // an unfinalized statement.
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
};

// Apart from n, the columns are declared without a type, so SQLite stores values as written: 'two'
// stays text and 7 stays an integer. In the TEXT column of a real pack, 7 would be turned into
// text. The column n is there to fix the order of the rows.
TEST(LexiconPackRows, ReadingRowsAreReadColumnByColumn)
{
    // The columns in the order of the readings query; the prior's type decides first.
    StatementOf rows({"CREATE TABLE r (n INTEGER, id, lexeme_id, form_id, vocalized, pos, gloss_en, prior, best_mark_pos, best_mark, ambiguity_class)",
                      "INSERT INTO r VALUES (1, 1, NULL, 5, 'عِلْم', 'noun', 'knowledge', 3, 'two', 7, '')",
                      "INSERT INTO r VALUES (2, 2, NULL, NULL, NULL, 'noun', '', 0.5, 1, NULL, '')",
                      "INSERT INTO r VALUES (3, 3, NULL, NULL, 'عَلَم', 'noun', '', 'high', 1, NULL, '')",
                      "INSERT INTO r VALUES (4, 'x', NULL, NULL, 'عَلَم', 'noun', '', 0.5, 1, NULL, '')",
                      "INSERT INTO r VALUES (5, 5, NULL, NULL, CAST(X'C3' AS TEXT), 'noun', '', 0.5, 1, NULL, '')",
                      "INSERT INTO r VALUES (6, 6, NULL, NULL, 'عَلِمَ', 'verb', '', -1, -2, 'a', NULL)",
                      "INSERT INTO r VALUES (7, 7, 70, NULL, 'عُلِمَ', 'verb', '', -1, -2, 'a', 'case-only')"},
                     "SELECT id, lexeme_id, form_id, vocalized, pos, gloss_en, prior, best_mark_pos, best_mark, ambiguity_class FROM r ORDER BY n");
    const auto first = next_pack_reading(rows.st, "علم");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->id, std::optional<std::int64_t>(1));
    EXPECT_EQ(first->form_id, std::optional<std::int64_t>(5));
    EXPECT_EQ(first->prior, 3.0);  // an integer prior
    EXPECT_EQ(first->prior_scope, std::optional<std::string>("علم"));
    EXPECT_EQ(first->best_mark_pos, std::nullopt);  // text where a number belongs: absent, the row stands
    // An integer where text belongs is treated like the text position above: the field is absent
    // and the reading stands.
    EXPECT_EQ(first->best_mark, std::nullopt);
    // Skipped: a NULL form, a text prior, a text id, a form that is not UTF-8, a NULL class.
    const auto next = next_pack_reading(rows.st, "علم");
    // A single call steps over rows 2 to 6 and returns row 7. Row 5 holds the lone byte C3, which
    // begins a two-byte UTF-8 character that never ends.
    ASSERT_TRUE(next);
    EXPECT_EQ(next->id, std::optional<std::int64_t>(7));
    EXPECT_EQ(next->lexeme_id, std::optional<std::int64_t>(70));
    EXPECT_EQ(next->prior, 0.0);  // a negative prior is none
    EXPECT_EQ(next->prior_scope, std::nullopt);
    EXPECT_EQ(next->best_mark_pos, std::optional<std::int64_t>(-2));
    EXPECT_EQ(next->best_mark, std::optional<std::string>("a"));
    EXPECT_EQ(next->ambiguity_class, "case-only");
    // Since bad rows are skipped inside the call, an empty result means that the rows have run
    // out, which lets a caller loop until then.
    EXPECT_EQ(next_pack_reading(rows.st, "علم"), std::nullopt);

    StatementOf surfaces({"CREATE TABLE f (surface)", "INSERT INTO f VALUES ('كُتُبٌ'), ('كتاب'), (4), ('كتبx'), ('كَتَبَ')"},
                         "SELECT surface FROM f");
    // Of the five values, كتاب has another skeleton, 4 is not text and كتبx holds a Latin letter,
    // so two remain.
    std::vector<std::string> accepted;
    while (auto r = next_candidate_reading(surfaces.st, "كتب")) {
        // A reading made from a bare surface gets the fixed prior 1.0 and has no id, scope or part
        // of speech, as the statement supplies nothing but the text.
        EXPECT_EQ(r->prior, 1.0);
        EXPECT_EQ(r->id, std::nullopt);
        EXPECT_EQ(r->prior_scope, std::nullopt);
        EXPECT_TRUE(r->pos.empty());
        accepted.push_back(r->vocalized);
    }
    EXPECT_EQ(accepted, (std::vector<std::string>{"كُتُبٌ", "كَتَبَ"}));
}

TEST(LexiconPackRows, OneRowQueriesReportTheirFailures)
{
    // The value column has no type, so 12 stays an integer and the text reader reports ColumnType.
    // The cast turns the byte FF into text that is not valid UTF-8, which is reported as
    // Conversion instead.
    const std::vector<std::string> meta = {"CREATE TABLE pack_meta (key TEXT, value)",
                                           "INSERT INTO pack_meta VALUES ('profile','ar-core'), ('rows', 12), ('bad', CAST(X'FF' AS TEXT))"};
    using K = LexiconQueryError::Kind;
    {
        StatementOf q(meta, "SELECT value FROM pack_meta WHERE key = 'profile'");
        EXPECT_EQ(query_single_text(q.st), std::string("ar-core"));
        EXPECT_EQ(query_single_text(q.st), std::string("ar-core"));  // the statement is reset after use
        // The number of parameters must match the call: a key for a statement that takes none is
        // an error, and so is leaving out the key that ?1 needs below.
        EXPECT_EQ(query_single_text_for_key(q.st, "x").error().kind, K::InvalidParameterCount);
    }
    {
        StatementOf q(meta, "SELECT value FROM pack_meta WHERE key = ?1");
        EXPECT_EQ(query_single_text_for_key(q.st, "profile"), std::string("ar-core"));
        // The same statement is reused after each failure, so an error must not spoil the next
        // call.
        EXPECT_EQ(query_single_text_for_key(q.st, "none").error().kind, K::NoRows);
        EXPECT_EQ(query_single_text_for_key(q.st, "rows").error().kind, K::ColumnType);
        EXPECT_EQ(query_single_text_for_key(q.st, "bad").error().kind, K::Conversion);
        EXPECT_EQ(query_single_text(q.st).error().kind, K::InvalidParameterCount);
        EXPECT_EQ(query_single_count(q.st).error().kind, K::InvalidParameterCount);
    }
    {
        StatementOf q(meta, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='pack_meta'");
        EXPECT_EQ(query_single_count(q.st), std::int64_t{1});
    }
    {
        StatementOf q(meta, "SELECT value FROM pack_meta WHERE key = 'rows'");
        // The count reader accepts an integer from an ordinary column as well as from count(*);
        // the text reader refuses the same value.
        EXPECT_EQ(query_single_count(q.st), std::int64_t{12});
        EXPECT_EQ(query_single_text(q.st).error().kind, K::ColumnType);
    }
}

TEST(LexiconPackRows, TheProfileProbe)
{
    TempFolder dir;
    // The probe needs pack_meta and nothing more: these packs have no reading table, without which
    // open_lexicon_pack refuses a pack.
    write_pack(dir / "with.pack", meta_rows("true", "tester"));
    write_pack(dir / "without.pack", {"CREATE TABLE pack_meta (key TEXT, value TEXT)", "INSERT INTO pack_meta VALUES ('format','nvlex-pack-1')"});
    write_pack(dir / "bare.pack", {"CREATE TABLE other (x)"});
    std::ofstream(dir / "text.pack") << "this is not a database, only some text that is long enough to be read as one";
    EXPECT_EQ(lexicon_pack_profile(dir / "with.pack"), std::string("tester"));
    // A pack_meta table without a profile row gives an empty string, which is a result and not an
    // error.
    EXPECT_EQ(lexicon_pack_profile(dir / "without.pack"), std::string());
    for (const std::string bad : {"bare.pack", "text.pack", "missing.pack"}) {
        SCOPED_TRACE(bad);
        const auto got = lexicon_pack_profile(dir / bad);
        ASSERT_FALSE(got);
        // The wording of these errors is left open; they just have to say something.
        EXPECT_FALSE(got.error().empty());
    }
    // The explicit length 3 keeps the zero byte inside the string. A C string would end at it and
    // name the path "a" instead.
    EXPECT_EQ(lexicon_pack_profile(std::string("a\0b", 3)), tl::make_unexpected(std::string("path holds a NUL byte")));
}

TEST(LexiconPack, SurfacesStandInForMissingReadings)
{
    TempFolder dir;
    // The reading table stays empty, so results can come from the form table alone. Forms 1 and 2
    // share a surface, 4 carries a Latin letter, and 5 is filed under a skeleton that its surface
    // does not have.
    write_pack(dir / "forms.pack",
               with(meta_rows("false"), {kReadingTable, "CREATE TABLE form (id INTEGER, lexeme_id INTEGER, surface TEXT, skel TEXT)",
                                         "INSERT INTO form VALUES (1,1,'مَدْرَسَةٌ','مدرسة'),(2,1,'مَدْرَسَةٌ','مدرسة'),(3,2,'مدرسة','مدرسة'),"
                                         "(4,3,'مدرسةx','مدرسة'),(5,3,'بَيْتٌ','مدرسة'),(6,4,'بَيْتٌ','بيت')"}));
    auto pack = open_lexicon_pack(dir / "forms.pack", true);
    ASSERT_TRUE(pack);
    const auto rows = candidate_readings_for_skeleton(*pack, "مدرسة");
    std::vector<std::string> texts;
    for (const auto& r : rows) {
        texts.push_back(r.vocalized);
        EXPECT_EQ(r.prior, 1.0);
        EXPECT_EQ(r.id, std::nullopt);
    }
    // Distinct, byte order, less the Latin-tainted and the one of another skeleton.
    EXPECT_EQ(texts, (std::vector<std::string>{"مدرسة", "مَدْرَسَةٌ"}));
    EXPECT_EQ(lexicon_forms_for_surface(*pack, "مَدْرَسَةٌ"), std::nullopt);  // held by two forms
    // The pair is the form's id followed by its lexeme's id, as stored in the row (3, 2).
    EXPECT_EQ(lexicon_forms_for_surface(*pack, "مدرسة"), (std::optional<std::pair<std::int64_t, std::int64_t>>({3, 2})));
    // The replace swaps all 82 zero bytes for 41 letters, so the surface looked up is 41 times
    // "a".
    EXPECT_EQ(lexicon_forms_for_surface(*pack, std::string(41 * 2, '\0').replace(0, 82, std::string(41, 'a'))), std::nullopt);
    EXPECT_EQ(lexicon_forms_for_surface(*pack, ""), std::nullopt);
}

TEST(LexiconPack, LetterSkeletons)
{
    // Hamza seats, madda and wasla fold to a bare alef, and the last letter of إلى to ي. Marks,
    // tatweel and invisible characters disappear, the ligature is spelled out, and Arabic-Indic
    // and Persian digits become ASCII digits. Latin letters pass through, so a skeleton alone does
    // not prove that a word is Arabic.
    const std::pair<const char*, const char*> cases[] = {
        {"أَحْمَدُ", "احمد"}, {"إِلَى", "الي"}, {"آمَنَ", "امن"}, {"ٱلْكِتَابُ", "الكتاب"}, {"كِتَـــابٌ", "كتاب"},
        {"\u200Fعلم\u200C", "علم"}, {"\uFDF2", "الله"}, {"٢٠٢٦", "2026"}, {"۱۲", "12"}, {"x1", "x1"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(letter_skeleton(in), out) << in;
    EXPECT_TRUE(is_arabic_lexicon_word("كِتَابٌ"));
    // Marks without a letter are no word, and one digit is enough to disqualify كتاب1.
    EXPECT_FALSE(is_arabic_lexicon_word("ًٌ"));
    EXPECT_FALSE(is_arabic_lexicon_word("كتاب1"));
    EXPECT_TRUE(is_candidate_surface("كُتُبٌ", "كتب"));
    // The surface is a proper Arabic word and fails just because its skeleton is كتب.
    EXPECT_FALSE(is_candidate_surface("كُتُبٌ", "كتاب"));
}

TEST(LexiconSlot, LoadsInTheBackgroundAndReportsItsState)
{
    TempFolder dir;
    std::filesystem::create_directories(dir / "res/proofing/lex");
    std::filesystem::create_directories(dir / "share/lex");
    std::filesystem::create_directories(dir / "share/packs");
    EXPECT_EQ(find_lexicon_pack_file(dir / "res", dir / "share/packs"), std::nullopt);
    std::filesystem::copy_file(seed_path(), dir / "share/lex/ar-core.pack");
    // The second argument names share/packs, but the pack is found in the lex folder beside it.
    EXPECT_EQ(find_lexicon_pack_file(dir / "res", dir / "share/packs"), std::optional<std::string>(dir / "share/lex/ar-core.pack"));
    std::filesystem::create_directories(dir / "res/proofing/lex/ar-core.pack");  // a folder is no pack
    EXPECT_EQ(find_lexicon_pack_file(dir / "res", dir / "share/packs"), std::optional<std::string>(dir / "share/lex/ar-core.pack"));
    EXPECT_EQ(find_lexicon_pack_file(std::nullopt, std::nullopt), std::nullopt);

    // The load runs in the background while this thread reads the counter, hence the atomic. Being
    // static, it can be used by the hook without a capture.
    static std::atomic<int> loads{0};
    const std::string found = dir / "share/lex/ar-core.pack";
    // The first hook supplies the pack's path and the second is told of a finished load. The path
    // is captured by value, so the hook does not depend on a local variable. Hooks are set before
    // the reset so that the next load uses them.
    set_lexicon_slot_hooks({[found] { return std::optional<std::string>(found); }, [] { ++loads; }});
    reset_lexicon_slot();
    EXPECT_TRUE(lexicon_pack_ready(false));
    const std::uint8_t first = lexicon_pack_state();
    // The load may or may not have finished by now, so both the starting state 0 and the final
    // state 2 are right. The exact state is checked after the wait.
    EXPECT_TRUE(first == 0 || first == 2);
    wait_for_lexicon_pack(true);
    EXPECT_EQ(lexicon_pack_state(), 2);  // the seed is a development pack
    EXPECT_TRUE(lexicon_pack_ready(true));
    // The load tells the program after it has woken the waiters.
    for (int i = 0; i < 200 && loads.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(loads.load(), 1);
    const auto pack = shared_lexicon_pack();
    ASSERT_TRUE(pack);
    const auto form = lexicon_form_for_word("كِتَابٌ");
    ASSERT_TRUE(form);
    // The form's ids mean something just within one pack, and the digest records which pack they
    // came from.
    EXPECT_EQ(form->pack_text, pack->digest);

    // A finder that returns nothing leads to state 3, a null handle and empty lookups. The load
    // hook is left empty here, which the slot has to accept.
    set_lexicon_slot_hooks({[] { return std::optional<std::string>(); }, {}});
    reset_lexicon_slot();
    wait_for_lexicon_pack(true);
    EXPECT_EQ(lexicon_pack_state(), 3);
    EXPECT_EQ(shared_lexicon_pack(), nullptr);
    EXPECT_EQ(lexicon_form_for_word("كِتَابٌ"), std::nullopt);
    EXPECT_TRUE(pack->digest.size() == 64u);  // a held handle keeps its pack

    std::ofstream(dir / "broken.pack") << "not a pack";
    const std::string broken = dir / "broken.pack";
    set_lexicon_slot_hooks({[broken] { return std::optional<std::string>(broken); }, {}});
    reset_lexicon_slot();
    wait_for_lexicon_pack(true);
    // A file that is found but cannot be opened has its own state, apart from the 3 for no file at
    // all.
    EXPECT_EQ(lexicon_pack_state(), 4);
    // Clears the test's hooks and the broken state, so that later tests in the same process do not
    // inherit them.
    set_lexicon_slot_hooks({});
    reset_lexicon_slot();
}

}
}

#include "engines/cv-grammar/lexicon/proclitics.h"

namespace calvera::cvgrammar {
namespace {

TEST(LexiconProclitics, MarksAreLaidOverTheTypedWord)
{
    // Marks, the tatweel and the right-to-left mark are not counted, which leaves the four letters
    // of كتاب.
    EXPECT_EQ(letter_count("كِتَـابٌ\u200F"), 4u);
    // A mark after the last letter is an ending and does not count as internal; the kasra after ت
    // in the next word does.
    EXPECT_FALSE(has_internal_marks("كتابٌ"));
    EXPECT_TRUE(has_internal_marks("كِتاب"));
    EXPECT_FALSE(has_internal_marks(""));
    EXPECT_TRUE(skeleton_keeps_letter_count("كتاب"));
    EXPECT_FALSE(skeleton_keeps_letter_count("\uFDF2"));  // the ligature spells four letters
    // The typed word supplies the letters and the second argument the marks, laid on letter by
    // letter. This needs equal skeletons: وكتاب against وكتب gives nothing.
    EXPECT_EQ(transfer_marks("وكتاب", "وَكِتَابٌ"), std::optional<std::string>("وَكِتَابٌ"));
    EXPECT_EQ(transfer_marks("وكتـاب", "وَكِتَابٌ"), std::optional<std::string>("وَكِتَـابٌ"));  // the tatweel stays
    EXPECT_EQ(transfer_marks("وكتاب", "وَكُتُبٌ"), std::nullopt);
    EXPECT_EQ(transfer_marks("أكل", "اَكَلَ"), std::optional<std::string>("أَكَلَ"));  // the skeleton folds the hamza seat

    // The rejected words are empty, marked inside, mixed with a digit, and too long. A mark on the
    // last letter alone is still accepted below.
    for (const char* bad : {"", "كِتاب", "كتاب1", "كتابكتابكتابكتابكتابكتابكتابكتابكتابكتابا"})
        EXPECT_FALSE(lexicon_word_checks(bad)) << bad;
    EXPECT_TRUE(lexicon_word_checks("كتابٌ"));
}

TEST(LexiconProclitics, OneLetterProcliticsOnTheSeedPack)
{
    auto pack = open_lexicon_pack(seed_path(), true);
    ASSERT_TRUE(pack);
    // وكتاب: wa with its fatha before each reading of كتاب.
    const auto wa = proclitic_vocalizations(*pack, "وكتاب");
    EXPECT_TRUE(std::find(wa.begin(), wa.end(), "وَكِتَابٌ") != wa.end());
    // The marks are written in their canonical order, shadda before the vowel it doubles.
    EXPECT_TRUE(std::find(wa.begin(), wa.end(), "\u0648\u064E\u0643\u064F\u062A\u0651\u064E\u0627\u0628\u064C") != wa.end());
    EXPECT_TRUE(std::is_sorted(wa.begin(), wa.end()));
    // adjacent_find compares neighbours, so it finds every duplicate just because the list was
    // shown to be sorted.
    EXPECT_EQ(std::adjacent_find(wa.begin(), wa.end()), wa.end());
    for (const auto& r : single_letter_proclitic_readings(*pack, "وكتاب", "وكتاب")) {
        // These readings are put together from a proclitic and a stored word, so no row of the
        // pack stands behind them and they carry no ids.
        EXPECT_EQ(r.id, std::nullopt);
        EXPECT_EQ(r.form_id, std::nullopt);
    }
    // بقلم: bi with its kasra before each reading of قلم.
    const auto bi = proclitic_vocalizations(*pack, "بقلم");
    EXPECT_TRUE(std::find(bi.begin(), bi.end(), "بِقَلَمٍ") != bi.end());
    // A marked inner letter fails the word check; a letter that is no proclitic gives nothing.
    EXPECT_TRUE(proclitic_vocalizations(*pack, "وَكتاب").empty());
    EXPECT_TRUE(proclitic_vocalizations(*pack, "مكتاب").empty());
    // In a pack whose affix table lists only the article, no one-letter proclitic qualifies.
    pack->proclitics = build_proclitic_list(true, {"ال"});
    // The pack's words are unchanged and the same call gave results above, so it is the list of
    // proclitics that decides.
    EXPECT_TRUE(proclitic_vocalizations(*pack, "وكتاب").empty());
}

}
}
