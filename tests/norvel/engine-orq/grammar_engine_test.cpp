// What the grammar engine is built from: the embedded rule table, the allow-list and its pinned digest, the
// pack's release check and the loading of the engine from a pack and a resource folder.
#include "engines/engine-orq/grammar/allowlist.h"
#include "engines/engine-orq/grammar/check.h"
#include "engines/engine-orq/grammar/engine.h"
#include "engines/engine-orq/grammar/pack_check.h"
#include "engines/engine-orq/grammar/rule_table.h"

#include "grammar_fixture.h"
#include "../../support/temp_folder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace calvera::orq::grammar {
namespace {

namespace fs = std::filesystem;

// Checks how the grammar engine is put together and what it then reports. The embedded rule table
// is parsed, the allow-list is compared with a pinned digest, the pack passes a release check, and
// only then does loading produce an engine whose rules run over analysed words. Small helpers
// write allow-lists and SQLite packs into a scratch folder so that each step can be made to fail
// alone. The engine over the seed pack is shared between tests and must only be read.
std::vector<std::uint8_t> file_bytes(const std::string& path)
{
    // Binary mode keeps every byte as it is on disk, which matters because the digest covers the
    // exact bytes. A file that cannot be opened gives an empty vector.
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::uint8_t> bytes_of(std::string_view text) { return std::vector<std::uint8_t>(text.begin(), text.end()); }

// Taken from the source tree, while the shared engine reads its allow-list from the build's data
// folder.
std::string shipped_allowlist() { return std::string(CALVERA_SOURCE_DIR) + "/data/arabic/grammar/beta-allowlist.json"; }

// A fresh folder under the test's temporary folder.
// A fresh folder `name` inside the test's own scratch folder, which goes with the test.
std::string temp_folder(const ::calvera::testing_support::TempFolder& scratch, const std::string& name)
{
    const std::string p = scratch / name;
    // An existing folder is accepted, so asking twice for the same name in one test gives the same
    // folder with its content.
    fs::create_directories(p);
    return p;
}

void write(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    // An output stream does not create folders, so the parents have to exist first.
    fs::create_directories(fs::path(path).parent_path());
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // file can be read at once.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(RuleTable, EmbeddedTableHoldsTheRulesInOrder)
{
    const auto rows = parse_rule_table(embedded_rule_table());
    // Stops the test here, because the lines below dereference the result.
    ASSERT_TRUE(rows.has_value()) << rows.error().message();
    ASSERT_EQ(rows->size(), 49u);
    EXPECT_EQ(rows->front().id, "RL-AR-COMP-0001");
    EXPECT_EQ(rows->back().id, "RL-AR-SPELL-0214");
    // "RL-AR-" + family + "-" + four digits.
    auto id_form = [](const std::string& id) {
        for (const std::string family : {"COMP", "HINT", "NAHW", "SARF", "SPELL"}) {
            const std::string head = "RL-AR-" + family + "-";
            // The length is compared first, so the digit scan starts inside the string and covers
            // exactly four characters. For RL-AR-COMP-0001 the head has 11 characters and the
            // whole id 15.
            if (id.size() == head.size() + 4 && id.starts_with(head)
                && std::all_of(id.begin() + static_cast<std::ptrdiff_t>(head.size()), id.end(), [](char c) { return c >= '0' && c <= '9'; }))
                return true;
        }
        return false;
    };
    std::size_t hints = 0;
    std::set<std::string> ids;
    for (const auto& row : *rows) {
        SCOPED_TRACE(row.id);
        EXPECT_TRUE(id_form(row.id));
        // The insertion reports false for an id already seen, which makes this the check for
        // duplicates.
        EXPECT_TRUE(ids.insert(row.id).second);
        EXPECT_TRUE(row.severity == "warning" || row.severity == "hint");
        // The comparison adds 1 for a hint and 0 for a warning.
        hints += row.severity == "hint";
        EXPECT_FALSE(row.message_ar.empty());
        // Every condition and action is rule language the engine's parser reads.
        EXPECT_TRUE(rules::parse_rule_expression(row.condition).has_value());
        // Parsing the action here catches a malformed rule in the table itself, before an engine
        // is loaded from it.
        EXPECT_TRUE(rules::parse_rule_actions(row.action).has_value());
    }
    EXPECT_EQ(hints, 4u);
    EXPECT_EQ(embedded_rule_table().substr(0, 3), "[\n ");
    // The size is in bytes, and an Arabic letter takes two in UTF-8. A change to the table's text
    // that alters its length has to be followed by a new number here.
    EXPECT_EQ(embedded_rule_table().size(), 44261u);
}

TEST(RuleTable, ReaderRefusesWhatIsNotATableOfRows)
{
    struct Case {
        std::string text;
        std::string error;  // empty: it reads
    };
    // The object is left open on purpose, so that a case can append more fields before it closes
    // the brace.
    const std::string row = R"({"id":"a","condition":"c","action":"x","name_en":"n","message_ar":"m","severity":"hint")";
    // Unknown fields are skipped and white space after the array is allowed, but other text after
    // it, a repeated field and an absent field are errors. The last row lacks several fields, and
    // the one named is condition.
    const Case cases[] = {
        {"[" + row + R"(,"message_en":"skipped","extra":1}])", ""},
        {"[" + row + "}] \n\t\r", ""},
        {"[" + row + "}] x", "trailing characters"},
        {"[" + row + R"(,"id":"b"}])", "duplicate field `id`"},
        {R"([{"id":"a"}])", "missing field `condition`"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = parse_rule_table(c.text);
        if (c.error.empty()) {
            ASSERT_TRUE(parsed.has_value()) << parsed.error().message();
            // The whole row is compared, so this also shows that the skipped fields changed none
            // of the known ones.
            EXPECT_EQ(parsed->at(0), (RuleRow{"a", "c", "x", "n", "m", "hint"}));
        } else {
            ASSERT_FALSE(parsed.has_value());
            // Only the beginning is compared, which leaves the message free to go on after it.
            EXPECT_TRUE(parsed.error().message().starts_with(c.error)) << parsed.error().message();
        }
    }
}

TEST(Allowlist, OnlyTheShippedFileIsVerified)
{
    const auto shipped = file_bytes(shipped_allowlist());
    const AllowlistStatus verified = parse_grammar_allowlist(shipped);
    EXPECT_EQ(verified.state, AllowlistState::Verified);
    // The state and the digest have to agree: a verified list is one whose digest equals the
    // pinned constant. Editing the shipped file therefore needs a new constant as well.
    EXPECT_EQ(verified.digest, kAllowlistPinnedDigest);
    EXPECT_EQ(verified.allowed.size(), 49u);
    EXPECT_EQ(verified.rule_count, 49u);

    // One added line end is another file: rejected, with the digest of what was read.
    auto changed = shipped;
    changed.push_back('\n');
    const AllowlistStatus rejected = parse_grammar_allowlist(changed);
    EXPECT_EQ(rejected.state, AllowlistState::Rejected);
    EXPECT_EQ(rejected.digest.size(), 64u);
    EXPECT_NE(rejected.digest, kAllowlistPinnedDigest);
    // A rejected list allows no rule at all, even though its content still parses as before.
    EXPECT_TRUE(rejected.allowed.empty());
    // The count stays at 49 for a rejected file, so it must not be taken for the number of allowed
    // rules.
    EXPECT_EQ(rejected.rule_count, 49u);

    // At the limit the bytes are still digested; one more and they are not.
    EXPECT_EQ(parse_grammar_allowlist(std::vector<std::uint8_t>(kAllowlistMaxBytes, ' ')).digest.size(), 64u);
    const AllowlistStatus too_large = parse_grammar_allowlist(std::vector<std::uint8_t>(kAllowlistMaxBytes + 1, ' '));
    EXPECT_EQ(too_large.state, AllowlistState::Rejected);
    // An empty digest is how a caller can tell that the bytes were refused for their size before
    // any digest was made.
    EXPECT_EQ(too_large.digest, "");
}

TEST(Allowlist, LoadingFindsOnlyARegularFileInAnAbsoluteFolder)
{
    const ::calvera::testing_support::TempFolder scratch;
    const auto shipped = file_bytes(shipped_allowlist());
    const std::string good = temp_folder(scratch, "allowlist-good");
    write(good + "/" + std::string(kAllowlistRelativePath), shipped);
    EXPECT_EQ(load_grammar_allowlist(good).state, AllowlistState::Verified);
    // A slash at the end of the folder makes no difference.
    EXPECT_EQ(load_grammar_allowlist(good + "/").state, AllowlistState::Verified);

    const std::string linked = temp_folder(scratch, "allowlist-link");
    // The link needs its parent folders, and this path has to agree with the folder part of
    // kAllowlistRelativePath.
    fs::create_directories(linked + "/dictionaries/arabic-grammar");
    // The link leads to the file that was just verified, so the refusal below can only come from
    // its being a link.
    fs::create_symlink(good + "/" + std::string(kAllowlistRelativePath), linked + "/" + std::string(kAllowlistRelativePath));
    const std::string folder = temp_folder(scratch, "allowlist-folder");
    // Puts a folder where the file is expected, so the path exists but is not a regular file.
    fs::create_directories(folder + "/" + std::string(kAllowlistRelativePath));
    const std::string big = temp_folder(scratch, "allowlist-big");
    write(big + "/" + std::string(kAllowlistRelativePath), std::vector<std::uint8_t>(kAllowlistMaxBytes + 100, ' '));

    struct Case {
        std::string dir;
        AllowlistState state;
        bool digested;
    };
    // Missing covers every path that does not lead to a regular file in an absolute folder. The
    // oversized file is found, so it is Rejected, but like the others it has no digest.
    const Case cases[] = {
        {"", AllowlistState::Missing, false},
        {"relative/folder", AllowlistState::Missing, false},
        {linked, AllowlistState::Missing, false},
        {folder, AllowlistState::Missing, false},
        {temp_folder(scratch, "allowlist-empty"), AllowlistState::Missing, false},
        {big, AllowlistState::Rejected, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dir);
        const AllowlistStatus status = load_grammar_allowlist(c.dir);
        EXPECT_EQ(status.state, c.state);
        EXPECT_EQ(status.digest.empty(), !c.digested);
        // The number of rules is reported even when no allow-list was found.
        EXPECT_EQ(status.rule_count, 49u);
    }
}

TEST(Allowlist, BuildIdAndNoteTexts)
{
    EXPECT_EQ(grammar_engine_build_id("cv", "1.2"), "cv 1.2 engines-cv-tester-20261118c");
    // The parts are joined with single spaces, and an empty name keeps its space, so the id then
    // starts with one.
    EXPECT_EQ(grammar_engine_build_id("", "1.2"), " 1.2 engines-cv-tester-20261118c");
    using K = roles::Basis::Kind;
    const std::vector<roles::Basis> notes = {
        {K::ClosedList, "inna"}, {K::ClosedList, "say \"x\"\\"}, {K::ClosedList, "إِنَّ\t"}, {K::LetterEnding, ""}, {K::OrderAndMarks, ""},
    };
    EXPECT_EQ(category_texts(notes), (std::vector<std::string>{"ClosedList(\"inna\")", "ClosedList(\"say \\\"x\\\"\\\\\")",
                                                               "ClosedList(\"إ\\u{650}ن\\u{64e}\\u{651}\\t\")", "LetterEnding", "OrderAndMarks"}));
}

// A pack file of the given metadata and tables, written with SQLite.
std::string make_pack(const ::calvera::testing_support::TempFolder& scratch, const std::string& name,
                      const std::vector<std::string>& statements)
{
    // Each pack gets its own folder, and the file keeps the exact name given, because the release
    // check also looks at the name.
    const std::string path = temp_folder(scratch, "packs-" + name) + "/" + name;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    for (const auto& s : statements)
        EXPECT_EQ(sqlite3_exec(db, s.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << s;
    // Closing the database before the path is returned lets the check open a finished file with no
    // other connection on it.
    sqlite3_close(db);
    return path;
}

std::vector<std::string> meta(const std::string& shippable, const std::string& lang = "ar")
{
    // The shippable value is always inserted in quotes, so the case with 1 stores text and not a
    // number. The values are pasted into the SQL as they are and must not contain a quote.
    return {"CREATE TABLE pack_meta (key TEXT, value)",
            "INSERT INTO pack_meta VALUES ('shippable','" + shippable + "'),('format','nvlex-pack-1'),('profile','ar-core'),('lang','" + lang
                + "'),('schema_version','3'),('skeleton_version','nl-skeleton-1')"};
}

// Builds the six tables that carry a status, minus those in skip. The reading_status argument is
// pasted into the SQL unquoted, so callers pass 'draft' with its own quotes or NULL without any.
// Do not skip the reading table and set a status together, as the insert would then have no table.
std::vector<std::string> tables(std::initializer_list<std::string> skip = {}, const std::string& reading_status = "approved")
{
    std::vector<std::string> out;
    for (const std::string t : {"lexeme", "form", "reading", "affix", "affix_compat", "alternation"}) {
        if (std::find(skip.begin(), skip.end(), t) != skip.end())
            continue;
        out.push_back("CREATE TABLE " + t + " (x TEXT, status TEXT)");
        // Both of these statuses count as approved, so a default set of tables passes the check.
        out.push_back("INSERT INTO " + t + " VALUES ('a','approved'),('b','community-agreed')");
    }
    // The default is only a marker for no extra row and never reaches the SQL.
    if (reading_status != "approved")
        out.push_back("INSERT INTO reading VALUES ('c'," + reading_status + ")");
    return out;
}

// The first list is taken by value and extended, so calls can be nested to add further statements.
std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(GrammarPackCheck, RefusesEveryPackThatIsNotForRelease)
{
    const ::calvera::testing_support::TempFolder scratch;
    const std::string dev(kDevelopmentPackText);
    const std::string not_sqlite = temp_folder(scratch, "packs-text") + "/text.pack";
    // 200 bytes are more than the 100-byte header of an SQLite file, so the case is about wrong
    // content and not about a file that is too short.
    write(not_sqlite, bytes_of(std::string(200, 'x')));
    struct Case {
        std::string path;
        std::string result;  // empty: the pack passes
    };
    // Only the exact text true is accepted as shippable, and a file name with dev-not-shippable is
    // refused whatever the metadata says. A wrong language, a missing status column and unapproved
    // rows each have their own message. A NULL status counts as not approved, which a plain SQL
    // comparison would miss, since comparing with NULL is never true. The table pos may lack a
    // status column.
    const Case cases[] = {
        {make_pack(scratch, "good.pack", with(meta("true"), tables())), ""},
        {make_pack(scratch, "pos.pack", with(with(meta("true"), tables()), {"CREATE TABLE pos (code TEXT)"})), ""},
        {testing::TempDir() + "no-such.pack", dev},
        {not_sqlite, dev},
        {make_pack(scratch, "upper.pack", with(meta("TRUE"), tables())), dev},
        {make_pack(scratch, "one.pack", with(meta("1"), tables())), dev},
        {make_pack(scratch, "x-dev-not-shippable.pack", with(meta("true"), tables())), dev},
        {make_pack(scratch, "nometa.pack", tables()), dev},
        {make_pack(scratch, "lang.pack", with(meta("true", "en"), tables())), "engine-orq: pack language \"en\" is not ar"},
        {make_pack(scratch, "noform.pack", with(meta("true"), tables({"form"}))), "engine-orq: pack lacks form.status"},
        {make_pack(scratch, "draft.pack", with(meta("true"), tables({}, "'draft'"))), "engine-orq: not shippable: reading contains 1 nonapproved rows"},
        {make_pack(scratch, "null.pack", with(meta("true"), tables({}, "NULL"))), "engine-orq: not shippable: reading contains 1 nonapproved rows"},
        {make_pack(scratch, "blob.pack", {"CREATE TABLE pack_meta (key TEXT, value)", "INSERT INTO pack_meta VALUES ('shippable','true'),('format',x'00')"}),
         "pack metadata format: the value is not text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto checked = check_grammar_pack_shippable(c.path);
        if (c.result.empty())
            EXPECT_TRUE(checked.has_value()) << checked.error();
        else
            EXPECT_EQ(checked ? std::string() : checked.error(), c.result);
    }
    // The seed pack has to pass the same check, since every engine in these tests is loaded from
    // it.
    EXPECT_TRUE(check_grammar_pack_shippable(testing_support::seed_pack_path()).has_value());
}

TEST(GrammarEngineLoading, AllowlistDecidesWhichRulesAreCompiled)
{
    const ::calvera::testing_support::TempFolder scratch;
    const auto& engine = testing_support::grammar_engine();
    // The fixture hands out a default engine when loading fails, so the test stops here before it
    // looks at single rules.
    ASSERT_EQ(engine.rules.size(), 49u);
    EXPECT_EQ(engine.allowlist.state, AllowlistState::Verified);
    EXPECT_EQ(engine.allowlist_digest, kAllowlistPinnedDigest);
    EXPECT_EQ(engine.pack_name, "seed.orqpack");
    EXPECT_TRUE(engine.allowlist_path.ends_with("/dictionaries/arabic-grammar/beta-allowlist.json"));
    const auto rows = parse_rule_table(embedded_rule_table());
    // The compiled rules keep the order of the table, and tests further down rely on this when
    // they pick a rule by its index.
    for (std::size_t i = 0; i < engine.rules.size(); ++i)
        EXPECT_EQ(engine.rules[i].id, (*rows)[i].id);

    // Two ways to have no allow-list: no resource folder at all, and a folder that does not
    // contain the file.
    for (const std::string& dir : {std::string(), temp_folder(scratch, "engine-no-allowlist")}) {
        SCOPED_TRACE(dir);
        const auto bare = load_grammar_engine(testing_support::seed_pack_path(), dir);
        ASSERT_TRUE(bare.has_value()) << bare.error();
        // A missing allow-list is not a loading error; the engine loads but compiles no rule.
        EXPECT_TRUE(bare->rules.empty());
        EXPECT_EQ(bare->allowlist.state, AllowlistState::Missing);
        // Without rules the words are still analysed.
        const auto words = check_arabic_grammar(*bare, "كَتَبَ الطَّالِبُ الدَّرْسَ");
        ASSERT_EQ(words.size(), 3u);
        EXPECT_EQ(words[1].role, std::optional<std::string>("فاعل (subject of a verb)"));
        // The feminine verb does not agree with the masculine subject after it, yet without
        // compiled rules there is nothing to report it.
        EXPECT_TRUE(evaluate_rules(*bare, "كَتَبَتْ الطَّالِبُ الدَّرْسَ").findings.empty());
    }
}

TEST(GrammarEngineLoading, FailuresNameTheirStep)
{
    const ::calvera::testing_support::TempFolder scratch;
    const auto missing = load_grammar_engine(testing::TempDir() + "no-such.orqpack", testing_support::grammar_resource_dir());
    ASSERT_FALSE(missing.has_value());
    // The text of the release check is passed on unchanged, without the open pack prefix used by
    // the later step.
    EXPECT_EQ(missing.error(), kDevelopmentPackText);
    // A pack the release check lets through but the ORQ provider cannot read.
    const std::string thin = make_pack(scratch, "thin.orqpack", with(meta("true"), tables()));
    const auto opened = load_grammar_engine(thin, testing_support::grammar_resource_dir());
    ASSERT_FALSE(opened.has_value());
    // The provider's own message follows this prefix, so only the start is fixed.
    EXPECT_TRUE(opened.error().starts_with("open pack " + thin + ": ")) << opened.error();
}

TEST(GrammarEngineLoading, PackNameIsTheLastComponent)
{
    const ::calvera::testing_support::TempFolder scratch;
    // The loader reports the name of any path; the check itself refuses these paths first, so the
    // name is looked at through a pack that exists under a link with an odd name.
    const std::string dir = temp_folder(scratch, "odd-names");
    // The byte ff never occurs in valid UTF-8, which makes this a name that cannot be shown as it
    // is.
    const std::string odd = dir + "/pack-\xff.orqpack";
    fs::create_symlink(testing_support::seed_pack_path(), odd);
    // The empty resource folder is enough here, because the name does not depend on the
    // allow-list.
    const auto engine = load_grammar_engine(odd, "");
    ASSERT_TRUE(engine.has_value()) << engine.error();
    // The invalid byte is replaced by U+FFFD, written as its three UTF-8 bytes; the rest of the
    // name is kept.
    EXPECT_EQ(engine->pack_name, "pack-\xef\xbf\xbd.orqpack");
}

TEST(GrammarCheck, WordAnalysesCarryRoleCaseAndFindings)
{
    const auto& engine = testing_support::grammar_engine();
    EXPECT_TRUE(check_arabic_grammar(engine, "").empty());
    const RuleEvaluation none = evaluate_rules(engine, "   ");
    EXPECT_TRUE(none.findings.empty());
    // White space alone gives the rules nothing to run on, so none is counted as evaluated and
    // none as undecided.
    EXPECT_EQ(none.evaluated, 0u);
    EXPECT_EQ(none.undecided, 0u);

    const auto words = check_arabic_grammar(engine, "جَلَسَ الْوَلَدُ فِي الْحَدِيقَةُ.");
    // Four words and the full stop, which is a token of its own.
    ASSERT_EQ(words.size(), 5u);
    EXPECT_EQ(words[0].pos, std::optional<std::string>("فعل (verb)"));
    EXPECT_EQ(words[0].role, std::optional<std::string>("no nominal role (verb, particle or governor)"));
    EXPECT_EQ(words[0].case_, std::nullopt);
    EXPECT_EQ(words[1].role, std::optional<std::string>("فاعل (subject of a verb)"));
    EXPECT_EQ(words[1].case_, std::optional<std::string>("مرفوع (nominative)"));
    EXPECT_FALSE(words[1].case_without_role);
    EXPECT_FALSE(words[1].notes.empty());
    // The noun follows a preposition but is typed with a damma, and the finding is attached to the
    // noun and not to the preposition.
    EXPECT_EQ(words[3].rule_ids, (std::vector<std::string>{"RL-AR-NAHW-0001"}));
    // Index 7 is the eighth row of the rule table, so moving rows there changes which message is
    // expected here.
    EXPECT_EQ(words[3].rule_messages, (std::vector<std::string>{engine.rules[7].message_ar}));
    // Offsets count bytes: the first three words take 12, 18 and 6 bytes and the three spaces one
    // each, which gives 39.
    EXPECT_EQ(words[3].start, 39u);
    EXPECT_EQ(words[3].cell_forms, (std::vector<std::string>{"الْحَدِيقَةُ"}));
    // The full stop has no cell: it keeps the new state.
    EXPECT_EQ(words[4].text, ".");
    EXPECT_TRUE(words[4].cell_forms.empty());
    EXPECT_EQ(words[4].note, std::nullopt);
    EXPECT_EQ(words[4].code, std::nullopt);

    // A plural-suffix verb before an explicit noun: the analysis proves no role and says why.
    const auto open = check_arabic_grammar(engine, "كَتَبُوا الطُّلَّابُ");
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[1].role, std::nullopt);
    EXPECT_EQ(open[1].code, std::optional<std::string>("A18"));
    // The note starts with the same code that is stored on its own in the code field, so the two
    // have to change together.
    EXPECT_EQ(open[1].note, std::optional<std::string>("A18: pronoun subject, or plural-suffix verb with explicit nominal and no letter cue"));
    // These notes give the grounds of a proved role, so they stay empty when none was proved; the
    // reason for that is in note.
    EXPECT_TRUE(open[1].notes.empty());
    EXPECT_EQ(open[1].lemmas, (std::vector<std::string>{"طَالِب"}));
}

}
}
