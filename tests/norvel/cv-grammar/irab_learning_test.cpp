/*
 * Exercises a store that remembers which of two subject and object readings was picked for a verb
 * and its two nouns. Learning validates the pair, then records the roles under the sentence key
 * and token positions; with texts it adds a lemma key and a subject hash, through which the pick
 * can be found in other sentences. Lookup prefers the exact sentence, then the same words, and
 * offers nothing when earlier picks for those words disagree. Each real change raises a generation
 * counter, and snapshots allow undo. The file tests cover saving, strict reading, the limits, and
 * moving unreadable files aside.
 */
#include "engines/cv-grammar/irab/learning.h"

#include "base/sha256.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace calvera::cvgrammar::irab {
namespace {

using testing_support::TempFolder;

// Sentence keys must have the form of a SHA-256 digest in lower-case hex, 64 characters long, so a
// repeated letter from a to f will do. The reading tests also use these values as a lemma key and
// a subject hash.
const std::string kKeyA(64, 'a');
const std::string kKeyB(64, 'b');
const std::string kKeyC(64, 'c');

// Hashes the bytes exactly as given, without normalising them, so an expected text has to be
// passed in its composed form already.
std::string sha(std::string_view text)
{
    return base::sha256_hex(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// "كتب الطالب الدرس": the verb at 0, the two nouns at 1 and 2; assignment 0 makes token 1 the subject.
IrabOpenPair pair_in(const std::string& sentence, bool texts = true)
{
    IrabOpenPair pair;
    pair.pair_id = "p1";
    pair.sentence_key = sentence;
    pair.verb = 0;
    pair.candidates = {1, 2};
    // Each map goes from token index to role. The two maps hold the same tokens with the roles
    // exchanged, which is the only shape validation accepts.
    pair.assignments = {{{1, "Fail"}, {2, "MafulBihi"}}, {{1, "MafulBihi"}, {2, "Fail"}}};
    // The texts are in the order verb, first candidate, second candidate. Without them the pair
    // has no lemma key and can be matched only by its own sentence.
    if (texts)
        pair.texts = std::array<std::string, 3>{"كتب", "الطالب", "الدرس"};
    return pair;
}

// The same verb and nouns in another sentence, the nouns in the other order.
IrabOpenPair swapped_pair_in(const std::string& sentence)
{
    IrabOpenPair pair;
    pair.pair_id = "q";
    pair.sentence_key = sentence;
    pair.verb = 4;
    pair.candidates = {5, 6};
    // Here assignment 0 makes token 5 the object and assignment 1 makes it the subject. Positions,
    // noun order and assignment order all differ from pair_in, so a match between the two can come
    // only from the texts.
    pair.assignments = {{{5, "MafulBihi"}, {6, "Fail"}}, {{5, "Fail"}, {6, "MafulBihi"}}};
    pair.texts = std::array<std::string, 3>{"كتب", "الدرس", "الطالب"};
    return pair;
}

// Binary mode keeps the bytes unchanged for exact comparison. A file that cannot be opened gives
// an empty string.
std::string read_whole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Replaces existing content. The stream is a temporary, so the file is flushed and closed before
// the next statement reads it. The folder must exist already.
void write_whole(const std::string& path, std::string_view text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Writes the members in the order that saving uses, so the result can be compared with a saved
// file byte for byte. Roles and tail are raw JSON pasted in unchanged, which lets a test put
// faults in them; the default tail matches a pick made without texts.
std::string record_json(const std::string& key, std::string_view roles = R"({"1":"Fail","2":"MafulBihi"})",
                        std::string_view tail = R"("lemma_key":null,"subject_hash":null)")
{
    return R"({"sentence_key":")" + key + R"(","verb":0,"candidates":[1,2],"roles":)" + std::string(roles) + "," +
           std::string(tail) + "}";
}

// Takes the records as ready JSON objects separated by commas, without the brackets. An empty
// string gives an empty list.
std::string disk_json(const std::string& records)
{
    return R"({"format":"calvera-irab-learning-1","version":1,"records":[)" + records + "]}";
}

// Each case spoils a valid pair and expects the same message from validation and from learning.
// The messages follow the order of the checks: id and sentence key, then candidates and roles,
// then whether the assignments differ.
TEST(IrabLearningPairs, ValidationNamesTheFirstFault)
{
    struct Case {
        std::string_view what;
        void (*spoil)(IrabOpenPair&);
        std::optional<std::string> error;
    };
    // The role cases edit the second map, {1: MafulBihi, 2: Fail}. Setting token 1 to Fail gives
    // two subjects, and setting it to Naat leaves no object although the role itself is known.
    // Setting the verb to 2 makes it collide with the second candidate. The id limit is inclusive
    // at 256 bytes.
    const Case cases[] = {
        {"valid", [](IrabOpenPair&) {}, std::nullopt},
        {"empty id", [](IrabOpenPair& p) { p.pair_id.clear(); }, "invalid registered open pair"},
        {"id of 256 bytes", [](IrabOpenPair& p) { p.pair_id = std::string(256, 'x'); }, std::nullopt},
        {"id of 257 bytes", [](IrabOpenPair& p) { p.pair_id = std::string(257, 'x'); }, "invalid registered open pair"},
        {"upper-case key", [](IrabOpenPair& p) { p.sentence_key = std::string(64, 'A'); }, "invalid registered open pair"},
        {"short key", [](IrabOpenPair& p) { p.sentence_key.pop_back(); }, "invalid registered open pair"},
        // The id is checked before the candidates.
        {"both faults", [](IrabOpenPair& p) { p.pair_id.clear(); p.candidates = {1, 1}; }, "invalid registered open pair"},
        {"equal candidates", [](IrabOpenPair& p) { p.candidates = {1, 1}; }, "invalid engine assignments"},
        {"candidate is the verb", [](IrabOpenPair& p) { p.verb = 2; }, "invalid engine assignments"},
        {"one assignment", [](IrabOpenPair& p) { p.assignments.pop_back(); }, "invalid engine assignments"},
        {"unknown role", [](IrabOpenPair& p) { p.assignments[1][1] = "Subject"; }, "invalid engine assignments"},
        {"two subjects", [](IrabOpenPair& p) { p.assignments[1][1] = "Fail"; }, "invalid engine assignments"},
        {"known role that is not the object", [](IrabOpenPair& p) { p.assignments[1][1] = "Naat"; }, "invalid engine assignments"},
        {"third token", [](IrabOpenPair& p) { p.assignments[0][3] = "Naat"; }, "invalid engine assignments"},
        {"equal assignments", [](IrabOpenPair& p) { p.assignments[1] = p.assignments[0]; }, "assignments must differ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IrabOpenPair pair = pair_in(kKeyA);
        c.spoil(pair);
        EXPECT_EQ(validate_open_pair(pair), c.error);
        // A new store for each case, so comparing it with a default one shows that a refused pick
        // leaves records, history and generation untouched.
        IrabLearningStore store;
        const auto learned = learn_irab_choice(store, pair, 0);
        EXPECT_EQ(learned ? std::optional<std::string>() : learned.error(), c.error);
        if (c.error) {
            EXPECT_EQ(store, IrabLearningStore{});
            EXPECT_EQ(irab_learning_lookup(store, pair).match, IrabLearningMatch::None);
        }
    }
}

// The key is the SHA-256 of a compact JSON array with the verb first and the two nouns sorted
// after it. Which noun was the subject is therefore not in the key; the subject hash carries that.
TEST(IrabLearningPairs, LemmaKeyIgnoresTheNounOrderAndEscapesAsCompactJson)
{
    const std::array<std::string, 3> texts{"v", "b", "a"};
    // The nouns b and a are hashed as a, b, so either order of the same nouns gives the same key.
    EXPECT_EQ(irab_lemma_key(texts), sha(R"(["v","a","b"])"));
    EXPECT_EQ(irab_lemma_key({"v", "a", "b"}), irab_lemma_key(texts));
    // A proper prefix sorts first; quotes, backslashes and controls are escaped, other bytes kept.
    EXPECT_EQ(irab_lemma_key({"q\"\\\t\x01", "ab", "a"}), sha("[\"q\\\"\\\\\\t\\u0001\",\"a\",\"ab\"]"));
    // "x" sorts before "é" because its byte 0x78 is lower than 0xC3, the first UTF-8 byte of é.
    // Letters outside ASCII go into the JSON unescaped.
    EXPECT_EQ(irab_lemma_key({"كتب", "é", "x"}), sha("[\"كتب\",\"x\",\"é\"]"));

    struct Case {
        std::string_view what;
        std::array<std::string, 3> texts;
    };
    // None of these gives a key. Nouns that are equal after composition could not be told apart by
    // the subject hash, so a stored pick would not say which one was meant.
    const Case none[] = {
        {"empty verb", {"", "a", "b"}},
        {"empty candidate", {"v", "", "b"}},
        // e + combining acute composes to é.
        {"candidates equal in NFC", {"v", "\u00e9", "e\u0301"}},
        {"text over 4096 bytes", {"v", std::string(4097, 'a'), "b"}},
    };
    for (const Case& c : none)
        EXPECT_EQ(irab_lemma_key(c.texts), std::nullopt) << c.what;
    // The limit is inclusive: 4096 bytes still give a key.
    EXPECT_TRUE(irab_lemma_key({"v", std::string(4096, 'a'), "b"}).has_value());

    // The index counts the candidates, not the texts: 0 means texts[1], 1 means texts[2], and 2 is
    // out of range. The text is composed before hashing, so both spellings of é give one hash.
    EXPECT_EQ(irab_subject_hash({"v", "e\u0301", "b"}, 0), sha("\u00e9"));
    EXPECT_EQ(irab_subject_hash({"v", "a", "b"}, 1), sha("b"));
    EXPECT_EQ(irab_subject_hash({"v", "a", "b"}, 2), std::nullopt);
}

TEST(IrabLearning, APickIsShownAgainAndOfferedForTheSameWordsElsewhere)
{
    IrabLearningStore store;
    // Assignment 1 makes token 2 the subject, so the subject hash below is that of the third text,
    // not the second.
    ASSERT_TRUE(learn_irab_choice(store, pair_in(kKeyA), 1));
    ASSERT_EQ(store.records.size(), 1u);
    const IrabLearningRecord& record = store.records[0];
    EXPECT_EQ(record.roles, (IrabRoleMap{{1, "MafulBihi"}, {2, "Fail"}}));
    EXPECT_EQ(record.lemma_key, irab_lemma_key({"كتب", "الطالب", "الدرس"}));
    EXPECT_EQ(record.subject_hash, sha("الدرس"));
    // One change makes generation 1 and leaves one snapshot, the empty store from before the pick.
    EXPECT_EQ(store.generation, 1u);
    EXPECT_EQ(store.history.size(), 1u);

    // The number returned is an index into the assignments of the pair being asked about, not the
    // index that was learnt.
    EXPECT_EQ(irab_learning_lookup(store, pair_in(kKeyA)), (IrabLearningLookup{1, IrabLearningMatch::Exact}));
    // Another sentence with the nouns the other way round: the learnt subject is candidate 0 there,
    // which its second assignment makes the subject.
    EXPECT_EQ(irab_learning_lookup(store, swapped_pair_in(kKeyB)), (IrabLearningLookup{1, IrabLearningMatch::Lemma}));
    // Without texts only the sentence key can match, and nothing was learnt for this sentence.
    EXPECT_EQ(irab_learning_lookup(store, pair_in(kKeyB, false)).match, IrabLearningMatch::None);

    // The same pick again changes nothing, not even the generation.
    const IrabLearningStore before = store;
    ASSERT_TRUE(learn_irab_choice(store, pair_in(kKeyA), 1));
    EXPECT_EQ(store, before);

    // The pair has two assignments, so 0 and 1 are the valid choices. A refused index leaves the
    // whole store as it was.
    EXPECT_EQ(learn_irab_choice(store, pair_in(kKeyA), 2).error(), "assignment out of range");
    EXPECT_EQ(store, before);
}

TEST(IrabLearning, ChangingAPickKeepsTheOldOneAsEvidenceThatPicksDisagree)
{
    IrabLearningStore store;
    ASSERT_TRUE(learn_irab_choice(store, pair_in(kKeyC), 0));  // another sentence first, so order shows
    // This pair has another verb position and no texts, so it adds a record but says nothing about
    // which noun these words prefer.
    IrabOpenPair other = pair_in(kKeyA);
    other.verb = 7;
    other.texts.reset();
    ASSERT_TRUE(learn_irab_choice(store, other, 0));
    ASSERT_TRUE(learn_irab_choice(store, pair_in(kKeyC), 1));

    // Two sentences plus the copy of the earlier pick. The copy has no roles, so it can no longer
    // answer for its own sentence and counts only through its lemma key.
    ASSERT_EQ(store.records.size(), 3u);
    EXPECT_EQ(store.records[0].sentence_key, kKeyC);
    EXPECT_EQ(store.records[0].roles, pair_in(kKeyC).assignments[1]) << "replaced in place";
    EXPECT_EQ(store.records[1].verb, 7u);
    EXPECT_TRUE(store.records[2].roles.empty()) << "the earlier pick, appended as lemma-only";
    // The first pick was assignment 0, which makes token 1 the subject, so the copy holds the hash
    // of the second text.
    EXPECT_EQ(store.records[2].subject_hash, sha("الطالب"));
    // Three picks, three steps: replacing the record and appending the copy count as a single
    // change.
    EXPECT_EQ(store.generation, 3u);

    // The sentence itself still gets its latest pick, although the two records disagree on the
    // subject.
    EXPECT_EQ(irab_learning_lookup(store, pair_in(kKeyC)), (IrabLearningLookup{1, IrabLearningMatch::Exact}));
    // For another sentence only the lemma key can match. Two records share it with different
    // subject hashes, so nothing is offered.
    EXPECT_EQ(irab_learning_lookup(store, pair_in(kKeyB)).match, IrabLearningMatch::None);

    // Texts that give no lemma key: stored without key and hash, and no lemma-only copy later.
    IrabLearningStore plain;
    IrabOpenPair same_nouns = pair_in(kKeyA);
    // The two spellings of é are equal once composed, so these texts give no lemma key.
    same_nouns.texts = std::array<std::string, 3>{"كتب", "\u00e9", "e\u0301"};
    ASSERT_TRUE(learn_irab_choice(plain, same_nouns, 0));
    ASSERT_TRUE(learn_irab_choice(plain, same_nouns, 1));
    ASSERT_EQ(plain.records.size(), 1u);
    EXPECT_EQ(plain.records[0].lemma_key, std::nullopt);
    EXPECT_EQ(plain.records[0].subject_hash, std::nullopt);
}

TEST(IrabLearning, UndoStepsBackThroughAtMost32ChangesAndForgettingEndsIt)
{
    IrabLearningStore store;
    // The choice alternates between 0 and 1, because repeating a pick changes nothing and would
    // add no snapshot. The 33 changes are one more than the history holds.
    for (int i = 0; i < 33; ++i)
        ASSERT_TRUE(learn_irab_choice(store, pair_in(kKeyA), static_cast<std::size_t>(i % 2)));
    EXPECT_EQ(store.history.size(), 32u);
    for (int i = 0; i < 32; ++i)
        EXPECT_TRUE(undo_irab_learning(store)) << i;
    // The oldest snapshot (the empty store) was dropped: the first pick stays.
    EXPECT_EQ(store.records.size(), 1u);
    // 33 picks and 32 undos make 65: undoing restores the records but moves the generation
    // forward, not back.
    EXPECT_EQ(store.generation, 65u);
    // With the history empty, undo reports false and leaves the generation alone.
    EXPECT_FALSE(undo_irab_learning(store));
    EXPECT_EQ(store.generation, 65u);

    // This pick makes generation 66 and puts one snapshot in the history, which the next call then
    // clears.
    ASSERT_TRUE(learn_irab_choice(store, pair_in(kKeyB), 0));
    EXPECT_FALSE(forget_irab_learning_for(store, kKeyC)) << "nothing of that sentence";
    EXPECT_EQ(store.generation, 66u);
    EXPECT_FALSE(undo_irab_learning(store)) << "forgetting empties the history even when nothing went";
    EXPECT_TRUE(forget_irab_learning_for(store, kKeyB));
    EXPECT_EQ(store.generation, 67u);
    // Only the first sentence's record is left, which gives the next call something to forget.
    ASSERT_EQ(store.records.size(), 1u);
    EXPECT_TRUE(forget_all_irab_learning(store));
    EXPECT_FALSE(forget_all_irab_learning(store));
    // Of the two calls only the first removed anything, so the generation goes from 67 to 68 and
    // no further.
    EXPECT_EQ(store.generation, 68u);

    // At the largest value the counter stays put instead of wrapping to 0, while the pick itself
    // still succeeds.
    store.generation = UINT64_MAX;
    ASSERT_TRUE(learn_irab_choice(store, pair_in(kKeyA), 0));
    EXPECT_EQ(store.generation, UINT64_MAX);
}

// Room is needed only when the number of records would grow. A changed pick replaces its record in
// place, so it fits into a full store unless a lemma-only copy has to be added.
TEST(IrabLearning, AFullStoreRefusesNewRecordsButTakesChangedPicks)
{
    IrabLearningStore store;
    IrabOpenPair untexted = pair_in(kKeyA, false);
    ASSERT_TRUE(learn_irab_choice(store, untexted, 0));
    store.records.resize(kIrabLearningMaxRecords, store.records[0]);
    // Starts at 1 to leave the learnt record alone. The copies get verbs from 101 upwards, so none
    // of them matches the pair at verb 0.
    for (std::size_t i = 1; i < store.records.size(); ++i)
        store.records[i].verb = 100 + i;
    const IrabLearningStore full = store;

    EXPECT_EQ(learn_irab_choice(store, pair_in(kKeyB), 0).error(), "learning store is full");
    // The comparison covers history and generation as well as records, so a refused pick leaves no
    // snapshot behind.
    EXPECT_EQ(store, full);
    // Re-learning needs no lemma-only copy without texts, so it fits.
    EXPECT_TRUE(learn_irab_choice(store, untexted, 1));
    EXPECT_EQ(store.records.size(), kIrabLearningMaxRecords);

    // With texts, changing the pick needs room for the lemma-only copy.
    IrabLearningStore texted;
    ASSERT_TRUE(learn_irab_choice(texted, pair_in(kKeyA), 0));
    // The filler comes from the first store and has verb 101, so only record 0 belongs to the pair
    // under test.
    texted.records.resize(kIrabLearningMaxRecords, store.records[1]);
    const IrabLearningStore before = texted;
    // The old pick has a lemma key, so changing it would append one record beyond the limit. The
    // refusal has to come before the replacement, or the old pick would be lost.
    EXPECT_EQ(learn_irab_choice(texted, pair_in(kKeyA), 1).error(), "learning store is full");
    EXPECT_EQ(texted, before);
}

TEST(IrabLearningFile, SavedPicksLoadBackAndAMissingFileIsAnEmptyStore)
{
    TempFolder folder;
    // Neither folder level exists yet; saving has to create both.
    const std::string path = folder / "deep/er/irab-learning.json";
    auto empty = load_irab_learning(path);
    ASSERT_TRUE(empty) << empty.error();
    EXPECT_EQ(*empty, IrabLearningStore{});
    EXPECT_FALSE(std::filesystem::exists(folder / "deep")) << "loading creates nothing";

    IrabLearningStore store;
    ASSERT_TRUE(learn_irab_choice(store, pair_in(kKeyA), 1));
    ASSERT_TRUE(learn_irab_choice(store, pair_in(kKeyB, false), 0));
    ASSERT_TRUE(save_irab_learning(store, path));
    // Compares the complete bytes: compact JSON in a fixed member order, with nothing after the
    // closing brace. The pick without texts is written with null for both lemma key and hash.
    EXPECT_EQ(read_whole(path),
              disk_json(record_json(kKeyA, R"({"1":"MafulBihi","2":"Fail"})",
                                    R"("lemma_key":")" + *store.records[0].lemma_key + R"(","subject_hash":")" +
                                        *store.records[0].subject_hash + "\"") +
                        "," + record_json(kKeyB)));
    EXPECT_EQ(std::filesystem::directory_iterator(folder / "deep/er")->path().filename(), "irab-learning.json")
        << "no temporary file is left";

    auto loaded = load_irab_learning(path);
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(loaded->records, store.records);
    // The file holds records only, so after loading there is nothing to undo and the generation
    // starts again at 0.
    EXPECT_TRUE(loaded->history.empty());
    EXPECT_EQ(loaded->generation, 0u);
}

// Loading a bad file is not an error for the caller: it returns an empty store and renames the
// file. The cases separate files that load, files that lose a record, and files refused as a
// whole.
TEST(IrabLearningFile, ReadingRules)
{
    const std::string good = record_json(kKeyA);
    // A record without roles is valid only with both lemma key and subject hash, the form that a
    // changed pick leaves behind.
    const std::string lemma_only =
        record_json(kKeyA, "{}", R"("lemma_key":")" + kKeyB + R"(","subject_hash":")" + kKeyC + "\"");
    struct Case {
        std::string_view what;
        std::string text;
        std::optional<std::size_t> kept;  // none: the file is bad
    };
    // An unknown role name drops just its own record, so two records become one, while a
    // structural fault in a single record makes the whole file bad. A repeated role key takes the
    // last value, here Fail over Naat, but a repeated top-level key is refused. The positional
    // form needs all six items in a record, nulls included; four are too few.
    const Case cases[] = {
        {"one record", disk_json(good), 1},
        {"optional keys left out, members in any order",
         disk_json(R"({"roles":{"2":"MafulBihi","1":"Fail"},"verb":0,"candidates":[1,2],"sentence_key":")" + kKeyA + "\"}"), 1},
        {"white space around", " \t\r\n" + disk_json(good) + "\n ", 1},
        {"lemma-only record", disk_json(lemma_only), 1},
        {"positional forms", R"(["calvera-irab-learning-1",1,[[")" + kKeyA + R"(",0,[1,2],{"1":"Fail","2":"MafulBihi"},null,null]]])", 1},
        {"role key given twice keeps the last", disk_json(record_json(kKeyA, R"({"1":"Naat","2":"MafulBihi","1":"Fail"})")), 1},
        {"unknown role drops the record", disk_json(good + "," + record_json(kKeyB, R"({"1":"Subject","2":"MafulBihi"})")), 1},
        {"no records", disk_json(""), 0},
        {"empty", "", std::nullopt},
        {"white space only", "  \n", std::nullopt},
        {"trailing text", disk_json(good) + "x", std::nullopt},
        {"other format", R"({"format":"calvera-irab-learning-2","version":1,"records":[]})", std::nullopt},
        {"version 2", R"({"format":"calvera-irab-learning-1","version":2,"records":[]})", std::nullopt},
        {"unknown top key", R"({"format":"calvera-irab-learning-1","version":1,"records":[],"x":1})", std::nullopt},
        {"repeated top key", R"({"format":"calvera-irab-learning-1","version":1,"version":1,"records":[]})", std::nullopt},
        {"missing records", R"({"format":"calvera-irab-learning-1","version":1})", std::nullopt},
        {"upper-case key", disk_json(record_json(std::string(64, 'A'))), std::nullopt},
        {"unknown record key", disk_json(record_json(kKeyA, R"({"1":"Fail","2":"MafulBihi"})", R"("lemma_key":null,"x":null)")), std::nullopt},
        {"lemma key without hash", disk_json(record_json(kKeyA, R"({"1":"Fail","2":"MafulBihi"})", R"("lemma_key":")" + kKeyB + "\"")), std::nullopt},
        {"empty roles without lemma key", disk_json(record_json(kKeyA, "{}")), std::nullopt},
        {"two subjects", disk_json(record_json(kKeyA, R"({"1":"Fail","2":"Fail"})")), std::nullopt},
        {"role key not a number", disk_json(record_json(kKeyA, R"({"x":"Fail","2":"MafulBihi"})")), std::nullopt},
        {"negative verb", disk_json(R"({"sentence_key":")" + kKeyA + R"(","verb":-1,"candidates":[1,2],"roles":{"1":"Fail","2":"MafulBihi"}})"), std::nullopt},
        {"fractional candidate", disk_json(R"({"sentence_key":")" + kKeyA + R"(","verb":0,"candidates":[1.5,2],"roles":{"1":"Fail","2":"MafulBihi"}})"), std::nullopt},
        {"three candidates", disk_json(R"({"sentence_key":")" + kKeyA + R"(","verb":0,"candidates":[1,2,3],"roles":{"1":"Fail","2":"MafulBihi"}})"), std::nullopt},
        {"verb is a candidate", disk_json(R"({"sentence_key":")" + kKeyA + R"(","verb":1,"candidates":[1,2],"roles":{"1":"Fail","2":"MafulBihi"}})"), std::nullopt},
        {"record array too short", R"(["calvera-irab-learning-1",1,[[")" + kKeyA + R"(",0,[1,2],{"1":"Fail","2":"MafulBihi"}]]])", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so the listing below shows only what loading left there.
        TempFolder folder;
        const std::string path = folder / "irab-learning.json";
        write_whole(path, c.text);
        auto loaded = load_irab_learning(path);
        ASSERT_TRUE(loaded) << loaded.error();
        const std::vector<std::string> entries = folder.entries();
        if (c.kept) {
            EXPECT_EQ(loaded->records.size(), *c.kept);
            EXPECT_EQ(entries, std::vector<std::string>{"irab-learning.json"});
        } else {
            EXPECT_TRUE(loaded->records.empty());
            // Exactly one entry means the file was renamed, not copied, and that no new file was
            // written in its place.
            ASSERT_EQ(entries.size(), 1u);
            EXPECT_TRUE(entries[0].starts_with("irab-learning.json.corrupt." + std::to_string(::getpid()) + "."))
                << entries[0];
            EXPECT_EQ(read_whole(folder / entries[0]), c.text) << "moved aside, never changed";
        }
    }
}

TEST(IrabLearningFile, SizeAndRecordLimits)
{
    TempFolder folder;
    const std::string path = folder / "irab-learning.json";
    // Trailing spaces are valid white space, so padding this file changes its size and nothing
    // else.
    const std::string one = disk_json(record_json(kKeyA));
    struct Case {
        std::string_view what;
        std::string text;
        bool loads;
    };
    // Each record takes under 200 bytes, so even 10001 of them stay below 4 MiB and the record
    // count alone decides. All share one sentence key, which loading accepts.
    std::string many;
    for (std::size_t i = 0; i < kIrabLearningMaxRecords; ++i)
        many += (i ? "," : "") + record_json(kKeyA);
    const Case cases[] = {
        {"exactly 4 MiB", one + std::string(kIrabLearningMaxFileBytes - one.size(), ' '), true},
        {"one byte more", one + std::string(kIrabLearningMaxFileBytes + 1 - one.size(), ' '), false},
        {"10000 records", disk_json(many), true},
        {"10001 records", disk_json(many + "," + record_json(kKeyA)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_whole(path, c.text);
        auto loaded = load_irab_learning(path);
        ASSERT_TRUE(loaded) << loaded.error();
        // A refused file has been moved to another name, so the original path exists only when the
        // file was loaded.
        EXPECT_EQ(std::filesystem::exists(path), c.loads);
        EXPECT_EQ(loaded->records.empty(), !c.loads);
        std::filesystem::remove(path);
    }

    // A store whose file would pass the limit is not written, and the old file stays.
    IrabLearningStore store;
    IrabOpenPair pair = pair_in(kKeyA);
    ASSERT_TRUE(learn_irab_choice(store, pair, 0));
    // Puts a valid file at the path first, so that the refused save has something it could have
    // damaged.
    write_whole(path, one);
    store.records.resize(kIrabLearningMaxRecords, store.records[0]);
    for (auto& record : store.records)
        record.sentence_key = std::string(64, 'f');
    while (irab_learning_json(store.records).size() <= kIrabLearningMaxFileBytes)
        store.records.insert(store.records.end(), store.records.begin(), store.records.begin() + 1000);
    EXPECT_EQ(save_irab_learning(store, path).error(), "learning file too large");
    EXPECT_EQ(read_whole(path), one);
    const std::string untouched = folder / "new/irab-learning.json";
    EXPECT_EQ(save_irab_learning(store, untouched).error(), "learning file too large");
    EXPECT_FALSE(std::filesystem::exists(folder / "new")) << "nor its folder made";
}

// The name is the path, the tag, the process id and a counter, joined by dots. The id separates
// processes, and the counter separates calls within one process.
TEST(IrabLearningFile, SiblingNamesNeverRepeat)
{
    const std::string first = unique_sidecar_path("dir/irab-learning.json", "tmp");
    const std::string second = unique_sidecar_path("dir/irab-learning.json", "tmp");
    const std::string prefix = "dir/irab-learning.json.tmp." + std::to_string(::getpid()) + ".";
    EXPECT_TRUE(first.starts_with(prefix)) << first;
    EXPECT_NE(first, second);
    // Reads the digits after the last dot, which are the counter because it comes last in the
    // name.
    const auto counter = [](const std::string& name) { return std::stoull(name.substr(name.rfind('.') + 1)); };
    // Expects a step of exactly one, so no other sidecar name may be made between the two calls.
    EXPECT_EQ(counter(second), counter(first) + 1);
}

}
}
