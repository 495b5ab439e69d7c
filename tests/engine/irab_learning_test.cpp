/*
 * Drives the I'rab learning commands through execute() on a session and compares the compact JSON
 * or the error text that comes back. A pick goes from a registered open pair, through checks of
 * the parameters, the registration and the paragraph's text, into the registry's store, and
 * forgetting and undoing take records out of that store again. Registration has to come before a
 * pick, and attaching a learning file clears it, so the file test registers a second time. The
 * generation number in the answers and the records in the store are what tell a real change from a
 * call that did nothing.
 */
#include "engine/cmd/view/irab_learning.h"

#include "doc/construct.h"
#include "engine/executor.h"
#include "engine/session.h"
#include "../support/env_value.h"
#include "../support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace calvera::engine {
namespace {

namespace irab = cvgrammar::irab;
using testing_support::TempFolder;

// Three words: token 0 is the verb and tokens 1 and 2 are the two candidates. pair_for repeats
// these words and indices by hand, so a new sentence means changing both.
constexpr std::string_view kSentence = "كتب الطالب الدرس";

// Folds a failed command into "error: " plus its message, so one string comparison covers success
// and refusal alike. Parameters that do not parse fail the test, but the command still runs, with
// an empty object.
std::string run(Session& session, std::string_view id, std::string_view params)
{
    auto parsed = json::parse(params);
    EXPECT_TRUE(parsed.has_value()) << params;
    auto result = execute(session, id, parsed ? *parsed : json::Value::object());
    if (!result)
        return "error: " + result.error().message();
    return result->to_compact();
}

// Only the sentence key follows the text passed in; the tokens, roles and words stay those of
// kSentence. That is how pair_for("كتب") gives a pair that is well formed but belongs to another
// sentence.
irab::IrabOpenPair pair_for(std::string_view text, std::string id = "p1")
{
    irab::IrabOpenPair pair;
    pair.pair_id = std::move(id);
    pair.sentence_key = sentence_key_of(text);
    pair.verb = 0;
    pair.candidates = {1, 2};
    // Assignment i makes candidates[i] the Fail and the other noun the MafulBihi. Picking
    // candidate 1 therefore means token 2 is the Fail, and the answer reports assignment 1.
    pair.assignments = {{{1, "Fail"}, {2, "MafulBihi"}}, {{1, "MafulBihi"}, {2, "Fail"}}};
    pair.texts = std::array<std::string, 3>{"كتب", "الطالب", "الدرس"};
    return pair;
}

// A session over the sentence with its analysis registered.
Session registered_session()
{
    Session session = session_new(doc::document_from_plain_text(kSentence));
    // Path {0} is the first block of the body, where the sentence stands. Document and
    // registration get the same text, because a pick is refused once the two differ.
    EXPECT_TRUE(register_irab_analysis(irab_registry(session), doc::StoryRef::body(), {0}, kSentence, {pair_for(kSentence)}));
    return session;
}

// The candidate goes in unquoted, so it must be a JSON number: pick("1") ends in "candidate":1}.
// The key is the registered one, which leaves the pair id and the index as the parts a case can
// get wrong.
std::string pick(std::string_view candidate, std::string_view pair_id = "p1")
{
    return R"({"sentence_key":")" + sentence_key_of(kSentence) + R"(","pair_id":")" + std::string(pair_id) +
           R"(","candidate":)" + std::string(candidate) + "}";
}

// Binary mode keeps the bytes as they were written, so the result can be compared with the
// serialised records exactly. A file that does not open reads as an empty string.
std::string read_whole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

TEST(IrabSentenceKey, IgnoresMarksTatweelControlsAndSpacing)
{
    // The right-hand spelling adds vowel signs, shadda, a tatweel, a right-to-left mark, repeated
    // spaces and a final newline, and none of them may reach the digest.
    EXPECT_EQ(sentence_key_of(kSentence), sentence_key_of("  كَتَبَ   الطّالِبُ\u200f الـدَّرْسَ \n"));
    // Alef wasla (U+0671) counts as plain alef (U+0627), so the two spellings of the word share a
    // key.
    EXPECT_EQ(sentence_key_of("\u0671لكتاب"), sentence_key_of("\u0627لكتاب"));
    // The doubled space on the right does not count; the third word is what makes the keys differ.
    EXPECT_NE(sentence_key_of("كتب الطالب"), sentence_key_of("كتب  الطالب الدرس"));
    // Known value: the digest of the text left, "a b".
    EXPECT_EQ(sentence_key_of(" a\t\u064e b "), "c8687a08aa5d6ed2044328fa6a697ab8e96dc34291e8c2034ae8c38e6fcc6d65");
}

TEST(IrabLearningFile, LiesBesideTheTashkeelLearningFile)
{
    // With no LOCALAPPDATA value, the expected path depends on XDG_DATA_HOME alone and comes out
    // the same whatever the machine's own environment holds.
    testing_support::EnvValue local("LOCALAPPDATA", std::nullopt);
    testing_support::EnvValue data("XDG_DATA_HOME", "/data/rania");
    EXPECT_EQ(irab_learning_path(), "/data/rania/Norvel/NorvelCalvera/irab-learning.json");
}

TEST(IrabRegistration, RefusesBadPairsAndKeepsTheEarlierRegistration)
{
    Session session = registered_session();
    IrabRegistry& registry = irab_registry(session);
    // A copy, since registry is a reference and would otherwise be compared with itself after each
    // refusal.
    const auto before = registry.pairs;
    struct Case {
        std::string_view what;
        std::vector<irab::IrabOpenPair> pairs;
        std::string error;
    };
    irab::IrabOpenPair bad_roles = pair_for(kSentence);
    // Token 2 is no longer the MafulBihi in the first reading, so the two assignments stop being a
    // swap of the same two roles.
    bad_roles.assignments[0][1] = "Naat";
    std::vector<irab::IrabOpenPair> too_many;
    // Each pair is valid and has its own id, p0 to p128, so the count is the one thing left to
    // refuse.
    for (int i = 0; i < 129; ++i)
        too_many.push_back(pair_for(kSentence, "p" + std::to_string(i)));
    const Case cases[] = {
        {"129 pairs", too_many, "too many open pairs"},
        {"invalid pair", {bad_roles}, "invalid engine assignments"},
        {"another sentence's key", {pair_for("كتب")}, "mismatched or duplicate open pair"},
        {"repeated id", {pair_for(kSentence), pair_for(kSentence)}, "mismatched or duplicate open pair"},
    };
    // The cases share one registry on purpose: a refused call must leave the pairs of
    // registered_session() in place for the next case to find.
    for (const Case& c : cases) {
        const auto registered = register_irab_analysis(registry, doc::StoryRef::body(), {0}, kSentence, c.pairs);
        EXPECT_EQ(registered ? std::string("ok") : registered.error(), c.error) << c.what;
        EXPECT_EQ(registry.pairs, before) << c.what;
    }
    // Dropping one pair leaves 128, the largest number accepted, so the two calls pin the limit
    // from both sides.
    too_many.pop_back();
    EXPECT_TRUE(register_irab_analysis(registry, doc::StoryRef::body(), {0}, kSentence, too_many));
}

TEST(IrabPick, RemembersTheReadingThatMakesTheCandidateTheSubject)
{
    Session session = registered_session();
    const std::string key = sentence_key_of(kSentence);
    EXPECT_EQ(run(session, "irab.pick", pick("1")),
              R"({"assignment":1,"candidate":1,"generation":1,"pair_id":"p1","sentence_key":")" + key +
                  R"(","status":"user-override"})");
    const irab::IrabLearningStore& store = irab_registry(session).store;
    // The lookup gets a pair built afresh, not the registered object, so the match rests on the
    // pair's contents.
    EXPECT_EQ(irab::irab_learning_lookup(store, pair_for(kSentence)),
              (irab::IrabLearningLookup{1, irab::IrabLearningMatch::Exact}));
    // Picking again for the same pair is allowed and replaces the choice. It counts as a change of
    // its own, so the generation goes from 1 to 2.
    EXPECT_EQ(run(session, "irab.pick", pick("0")),
              R"({"assignment":0,"candidate":0,"generation":2,"pair_id":"p1","sentence_key":")" + key +
                  R"(","status":"user-override"})");
    // Learning is no edit of the document: it neither marks the session as modified nor adds an
    // undo step. Taking a pick back is left to irab.undoPick.
    EXPECT_FALSE(session.modified);
    EXPECT_TRUE(session.undo_stack.empty());
}

TEST(IrabPick, ParameterAndRegistryChecksInOrder)
{
    struct Case {
        std::string_view what;
        std::string params;
        bool registered;
        std::string error;
    };
    const std::string key = sentence_key_of(kSentence);
    // The registered flag is what shows the order of the checks. pick("2") on an empty registry
    // reports the missing analysis, while the same call on a filled one gets as far as the index.
    const Case cases[] = {
        {"not an object", "[]", true, "expected object"},
        {"extra member", R"({"sentence_key":"x","pair_id":"p1","candidate":0,"force":true})", true, "unknown learning parameter"},
        {"key not a string", R"({"sentence_key":1,"pair_id":"p1","candidate":0})", true, "sentence_key must be a string"},
        {"missing id", R"({"sentence_key":"x","candidate":0})", true, "pair_id must be a string"},
        // Negative and fractional indices fail before anything is looked up.
        {"negative candidate", R"({"sentence_key":"x","pair_id":"p1","candidate":-1})", false, "candidate must be index 0 or 1"},
        {"fractional candidate", R"({"sentence_key":"x","pair_id":"p1","candidate":0.5})", false, "candidate must be index 0 or 1"},
        {"nothing registered", pick("2"), false, "no registered analysis"},
        {"unknown pair", pick("0", "p2"), true, "unknown registered sentence/pair"},
        {"other sentence key", R"({"sentence_key":")" + std::string(64, 'a') + R"(","pair_id":"p1","candidate":0})", true,
         "unknown registered sentence/pair"},
        // 2 only once the pair was found.
        {"candidate 2", pick("2"), true, "candidate must be index 0 or 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a new session, so an empty store afterwards shows that this very
        // call recorded nothing.
        Session session = c.registered ? registered_session() : session_new(doc::document_from_plain_text(kSentence));
        EXPECT_EQ(run(session, "irab.pick", c.params), "error: bad parameters: " + c.error);
        EXPECT_EQ(irab_registry(session).store, irab::IrabLearningStore{});
    }
}

TEST(IrabPick, RefusesAnAnalysisTheTextHasLeft)
{
    struct Case {
        std::string_view what;
        // A plain function pointer, so the lambdas below cannot capture. It returns void because
        // ASSERT_TRUE, used in the first of them, needs a function returning void.
        void (*change)(Session&);
        std::string error;
    };
    const Case cases[] = {
        {"paragraph edited", [](Session& s) { ASSERT_TRUE(execute(s, "text.insert", json::Value::object({{"text", "و"}}))); },
         "stale analysis"},
        // Another paragraph now stands where the analysed one was.
        {"paragraph moved", [](Session& s) {
             // The analysed words are still in the document, one paragraph further down. The pick
             // follows the registered path {0} and does not search for them.
             s.document = doc::document_from_plain_text("جملة أخرى\n" + std::string(kSentence));
         }, "stale analysis"},
        {"paragraph gone", [](Session& s) {
             // The document has a single paragraph, so path {3} points past its end and stands in
             // for a deleted paragraph.
             IrabRegistry& r = irab_registry(s);
             r.path = {3};
         }, "analysis paragraph no longer exists"},
        {"no digest", [](Session& s) { irab_registry(s).text_digest.clear(); }, "stale analysis"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session session = registered_session();
        c.change(session);
        EXPECT_EQ(run(session, "irab.pick", pick("0")), "error: bad parameters: " + c.error);
    }
    // The same text again at the same place is not stale.
    Session session = registered_session();
    // This is a new document object, so the check must go by text and place and not by the
    // identity of the document.
    session.document = doc::document_from_plain_text(kSentence);
    // Fifteen characters are exactly {"assignment":0, which leaves the generation and the key out
    // of the comparison.
    EXPECT_EQ(run(session, "irab.pick", pick("0")).substr(0, 15), R"({"assignment":0)");
}

TEST(IrabForget, ChecksItsScopeAndForgetsTheCaretsParagraph)
{
    struct Case {
        std::string_view what;
        std::string params;
        std::string answer;
    };
    // Two rules meet here. `confirmed` may be left out, but when present it must be the boolean
    // true, so 1 is refused; and a sentence_key goes only with the sentence scope.
    const Case refused[] = {
        {"confirmed false", R"({"scope":"all","confirmed":false})", "confirmed must be true when supplied"},
        {"confirmed 1", R"({"scope":"all","confirmed":1})", "confirmed must be true when supplied"},
        {"no scope", "{}", "scope must be sentence or all"},
        {"other scope", R"({"scope":"paragraph"})", "scope must be sentence or all"},
        {"all with a key", R"({"scope":"all","sentence_key":")" + std::string(64, 'a') + "\"}", "scope must be sentence or all"},
        {"key not a string", R"({"scope":"sentence","sentence_key":7})", "sentence_key must be a hash"},
        {"upper-case key", R"({"scope":"sentence","sentence_key":")" + std::string(64, 'A') + "\"}",
         "sentence_key must be a lower-case SHA256"},
        {"extra member", R"({"scope":"all","why":"x"})", "unknown learning parameter"},
    };
    // A pick comes first so that there is a record to lose. One record still there afterwards
    // shows that the refusal came before anything was removed.
    for (const Case& c : refused) {
        Session session = registered_session();
        ASSERT_EQ(run(session, "irab.pick", pick("0")).substr(0, 15), R"({"assignment":0)");
        EXPECT_EQ(run(session, "irab.forget", c.params), "error: bad parameters: " + c.answer) << c.what;
        EXPECT_EQ(irab_registry(session).store.records.size(), 1u) << c.what;
    }

    Session session = registered_session();
    ASSERT_EQ(run(session, "irab.pick", pick("0")).substr(0, 15), R"({"assignment":0)");
    // A well-formed key that nothing was learnt for is no error: the answer says unchanged and the
    // generation stays at 1.
    EXPECT_EQ(run(session, "irab.forget", R"({"scope":"sentence","sentence_key":")" + std::string(64, 'a') + "\"}"),
              R"({"changed":false,"generation":1})");
    // No key: the whole text of the caret's paragraph.
    EXPECT_EQ(run(session, "irab.forget", R"({"scope":"sentence"})"), R"({"changed":true,"generation":2})");
    EXPECT_EQ(run(session, "irab.undoPick", "{}"), R"({"changed":false,"generation":2})")
        << "forgetting ended the undo history";
    // The undo above changed nothing and left the generation at 2, so this pick makes it 3 and the
    // forget after it 4.
    ASSERT_EQ(run(session, "irab.pick", pick("1")).substr(0, 15), R"({"assignment":1)");
    EXPECT_EQ(run(session, "irab.forget", R"({"scope":"all"})"), R"({"changed":true,"generation":4})");
    // With the store already empty nothing changes, so the generation stays at 4. The call also
    // shows that `confirmed` is accepted when true.
    EXPECT_EQ(run(session, "irab.forget", R"({"scope":"all","confirmed":true})"), R"({"changed":false,"generation":4})");
}

TEST(IrabUndoPick, StepsBackOnePickAtATime)
{
    Session session = registered_session();
    // Takes the place of the single-pair registration: two ids over the same verb and nouns, so
    // both picks answer the same question.
    ASSERT_TRUE(register_irab_analysis(irab_registry(session), doc::StoryRef::body(), {0}, kSentence,
                                       {pair_for(kSentence), pair_for(kSentence, "p2")}));
    ASSERT_EQ(run(session, "irab.pick", pick("0")).substr(0, 15), R"({"assignment":0)");
    ASSERT_EQ(run(session, "irab.pick", pick("1", "p2")).substr(0, 15), R"({"assignment":1)");
    // Both pairs name the same tokens: the second pick replaces the first, which stays lemma-only.
    EXPECT_EQ(irab_registry(session).store.records.size(), 2u);
    // Undoing moves the generation on from 2 to 3 instead of putting the old number back, so a
    // number is not used twice for different contents.
    EXPECT_EQ(run(session, "irab.undoPick", "{}"), R"({"changed":true,"generation":3})");
    ASSERT_EQ(irab_registry(session).store.records.size(), 1u);
    // The record left is the first pick again, with the roles of assignment 0: token 1 as Fail and
    // token 2 as MafulBihi.
    EXPECT_EQ(irab_registry(session).store.records[0].roles, pair_for(kSentence).assignments[0]);
    EXPECT_EQ(run(session, "irab.undoPick", "{}"), R"({"changed":true,"generation":4})");
    EXPECT_TRUE(irab_registry(session).store.records.empty());
    // With both picks taken back there is no history left, and a further undo is a plain
    // "unchanged" at the same generation.
    EXPECT_EQ(run(session, "irab.undoPick", "{}"), R"({"changed":false,"generation":4})");
    EXPECT_EQ(run(session, "irab.undoPick", R"({"all":true})"), "error: bad parameters: unknown learning parameter");
    EXPECT_EQ(run(session, "irab.undoPick", "null"), "error: bad parameters: expected object");
}

TEST(IrabLearningFile, ChangesAreSavedFirstAndAFailedSaveKeepsTheStore)
{
    TempFolder folder;
    // Nothing has made the learn folder or the file yet. Attaching must accept that, and the first
    // pick has to create both.
    const std::string path = folder / "learn/irab-learning.json";
    Session session = registered_session();
    IrabRegistry& registry = irab_registry(session);
    ASSERT_TRUE(attach_irab_learning_file(registry, path));
    EXPECT_FALSE(registry.story) << "attaching clears the registration";
    EXPECT_EQ(run(session, "irab.pick", pick("0")), "error: bad parameters: no registered analysis");
    ASSERT_TRUE(register_irab_analysis(registry, doc::StoryRef::body(), {0}, kSentence, {pair_for(kSentence)}));

    ASSERT_EQ(run(session, "irab.pick", pick("1")).substr(0, 15), R"({"assignment":1)");
    // The file holds the serialised records and nothing else, byte for byte.
    EXPECT_EQ(read_whole(path), irab::irab_learning_json(registry.store.records));

    // A folder where the file should be: the save fails and nothing changes.
    const irab::IrabLearningStore before = registry.store;
    // Only the path is changed, so the registration stays valid and the pick gets as far as
    // saving.
    registry.file = folder.path();
    const std::string failed = run(session, "irab.pick", pick("0"));
    EXPECT_TRUE(failed.starts_with("error: could not save I'rab learning: ")) << failed;
    // The whole store is compared, not just its records, so a generation that moved in spite of
    // the failed save would show too.
    EXPECT_EQ(registry.store, before);
    EXPECT_TRUE(run(session, "irab.forget", R"({"scope":"all"})").starts_with("error: could not save I'rab learning: "));
    EXPECT_EQ(registry.store, before);

    // A second session attaching the file sees the pick.
    Session other = session_new(doc::document_from_plain_text(kSentence));
    ASSERT_TRUE(attach_irab_learning_file(irab_registry(other), path));
    // Records alone are compared because they are all that the file carries from one session to
    // the next.
    EXPECT_EQ(irab_registry(other).store.records, before.records);

    // A file that cannot be read at all is an error, and the registry stays as it was.
    std::filesystem::create_directories(folder / "unreadable/irab-learning.json");
    // A folder stands at the file's path, so there is something there that cannot be read, unlike
    // the missing file at the start, which is accepted.
    EXPECT_FALSE(attach_irab_learning_file(irab_registry(other), folder / "unreadable/irab-learning.json"));
    EXPECT_EQ(irab_registry(other).file, path);
}

}
}
