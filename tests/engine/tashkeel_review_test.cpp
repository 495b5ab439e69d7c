/*
 * Drives the vowel-mark review commands through execute() on whole sessions: applying a user's
 * choices, suggesting forms for a passage and marking a text automatically. The apply tests pass
 * hand-made decisions and compare text, status and learning counts. The CattReview tests install
 * two small ONNX networks, start a job and poll it by number until the answer no longer says
 * pending. Offsets are UTF-8 bytes, so an Arabic letter or mark counts as two. Model and tester
 * sources are set by free functions outside the session, so tests that set them also clear them.
 */
#include "engine/cmd/review/catt_review.h"
#include "engine/cmd/review/tashkeel.h"
#include "engine/cmd/review/tester_case.h"

#include "base/sha256.h"
#include "command_cases.h"
#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/executor.h"
#include "engine/session.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "tashkeel_learning_folder.h"

namespace calvera::engine {
namespace {

namespace fs = std::filesystem;
using testing::CommandCase;

// For commands that must succeed. A failure is recorded without ending the test, and the caller
// gets a default value to go on with.
json::Value run(Session& session, std::string_view id, json::Value params = json::Value::object())
{
    auto result = execute(session, id, params);
    EXPECT_TRUE(result.has_value()) << id << ": " << result.error().message();
    return result ? *result : json::Value();
}

// The mirror of run. If the command succeeds, the empty string returned makes the caller's
// comparison with an expected message fail as well.
std::string failure(Session& session, std::string_view id, json::Value params)
{
    auto result = execute(session, id, params);
    EXPECT_FALSE(result.has_value()) << id << " succeeded: " << result->to_compact();
    return result ? std::string() : result.error().message();
}

// Builds one choice for the body story. Word and range are what the user saw and need not match
// the text: the stale case passes الطلاب at 7, the same 12 bytes as الطالب with other letters.
json::Value decision(std::uint64_t para, std::uint64_t start, std::string word, std::string form, std::string action)
{
    // Taken before std::move(word) below can empty the string. The length is in bytes: الطالب at 7
    // has six letters of two bytes, so it ends at 19.
    const std::uint64_t end = start + word.size();
    return json::Value::object({{"story", "body"},
                                {"para", para},
                                {"start", start},
                                {"end", end},
                                {"word", std::move(word)},
                                {"form", std::move(form)},
                                {"action", std::move(action)}});
}

json::Value decisions(std::initializer_list<json::Value> items)
{
    json::Array list(items);
    return json::Value::object({{"decisions", json::Value(std::move(list))}});
}

using ApplyTest = TashkeelLearningFolder;

// Decisions carry offsets into the unmarked text, whatever their order: marking ذهب grows it from
// 6 to 12 bytes and moves الطالب from 7 to 13, yet its decision still says 7. A decision whose
// word no longer stands at its place is counted as stale while the others are written.
TEST_F(ApplyTest, ChosenFormsAreWrittenStaleOnesCountedAndEveryChoiceLearnt)
{
    const auto status_is = [](std::string expected) {
        // Captured by value, because the returned check outlives the call to status_is that made
        // it.
        return [expected](const Session& s) { EXPECT_EQ(s.status_message, expected); };
    };
    // "ذهب الطالب" : ذهب at 0..6, الطالب at 7..19.
    const CommandCase cases[] = {
        {.name = "accepted and corrected forms, given from the end backwards",
         .text = "ذهب الطالب",
         .id = "review.tashkeelApply",
         .params = decisions({decision(0, 7, "الطالب", "الطَّالِبُ", "corrected"), decision(0, 0, "ذهب", "ذَهَبَ", "accepted")}),
         .paragraphs = {"ذَهَبَ الطَّالِبُ"},
         .check = status_is("Added tashkeel to 2 words. Check each one.")},
        {.name = "a word that changed since the review is stale",
         .text = "ذهب الطالب\nكتب",
         .id = "review.tashkeelApply",
         .params = decisions({decision(0, 0, "ذهب", "ذَهَبَ", "accepted"), decision(0, 7, "الطلاب", "الطُّلَّابُ", "accepted"),
                              decision(1, 0, "كتب", "كَتَبَ", "accepted")}),
         .paragraphs = {"ذَهَبَ الطالب", "كَتَبَ"},
         .check = status_is("Added tashkeel to 2 words; 1 changed in the meantime and was skipped.")},
        {.name = "the divine name is never vowelled, even when the text matches",
         .text = "قال الله",
         .id = "review.tashkeelApply",
         .params = decisions({decision(0, 7, "الله", "اللَّهُ", "accepted")}),
         .paragraphs = {"قال الله"},
         .check = status_is("Added tashkeel to 0 words; 1 changed in the meantime and was skipped."),
         .label = ""},
        {.name = "rejections only teach",
         .text = "ذهب",
         .id = "review.tashkeelApply",
         .params = decisions({decision(0, 0, "ذهب", "ذَهَبَ", "rejected"), decision(0, 0, "ذهب", "ذَهَبٌ", "rejected")}),
         .paragraphs = {"ذهب"},
         .check = status_is("Nothing was changed."),
         .label = ""},
    };
    // These cases teach the same learning store as the session further down, so the final count
    // includes الطالب, which appears as a learnt word in the first case alone.
    for (const CommandCase& c : cases)
        testing::run_command_case(c);

    // The learning store takes an accepted, a corrected and a rejected choice; a rejection with
    // other letters is not a choice at all.
    auto session = session_new(doc::document_from_plain_text("ذهب كتب"));
    const json::Value out = run(session, "review.tashkeelApply",
                                decisions({decision(0, 0, "ذهب", "ذَهَبَ", "accepted"), decision(0, 7, "كتب", "كُتُب", "corrected"),
                                           decision(0, 0, "ذهب", "ذِهْب", "rejected"), decision(0, 0, "ذهب", "كتاب", "rejected")}));
    // One accepted and one corrected choice are written, so changed is 2; the one valid rejection
    // brings learned to 3. The fourth decision raises neither rejected nor stale.
    EXPECT_EQ(out.to_compact(), R"({"accepted":1,"changed":2,"corrected":1,"learned":3,"rejected":1,"stale":0})");
    EXPECT_TRUE(fs::exists(learning_file()));
    // Three words were learnt in this test: ذهب, الطالب and كتب.
    EXPECT_EQ(run(session, "review.tashkeelState").get("learned")->as_u64(), 3u);
}

// The cases break one field after another in the order in which they are checked: story, para,
// start, word, action. Later fields are left out, so the first bad one decides the message. In the
// case of two stories a complete decision comes first, and the second still refuses the whole
// call.
TEST(TashkeelApply, BadDecisionsAreRefusedBeforeAnythingChanges)
{
    const struct {
        json::Value params;
        std::string message;
    } cases[] = {
        {json::Value::object(), "bad parameters: `decisions` must be an array"},
        {decisions({json::Value::object({{"para", 0}})}), "bad parameters: bad `story`"},
        {decisions({decision(0, 0, "ذهب", "ذَهَبَ", "accepted"),
                    json::Value::object({{"story", json::Value::object({{"part", 3}})}, {"para", 0}})}),
         "bad parameters: the choices span more than one part of the document"},
        {decisions({json::Value::object({{"story", "body"}, {"para", -1}})}), "bad parameters: bad `para`"},
        {decisions({json::Value::object({{"story", "body"}, {"para", 0}, {"start", 1.5}})}), "bad parameters: bad `start`"},
        {decisions({json::Value::object({{"story", "body"}, {"para", 0}, {"start", 0}, {"end", 3}, {"word", 7}})}), "bad parameters: bad `word`"},
        {decisions({json::Value::object({{"story", "body"}, {"para", 0}, {"start", 0}, {"end", 3}, {"word", "ذهب"}, {"action", "Accepted"}})}),
         "bad parameters: bad `action`"},
    };
    for (const auto& c : cases) {
        auto session = session_new(doc::document_from_plain_text("ذهب"));
        testing::expect_refused(session, "review.tashkeelApply", c.params, c.message);
    }
    json::Array many;
    // Empty objects on their own would give bad `story`. The expected message is about the count,
    // so the length must be checked before the elements are read.
    for (int i = 0; i < 1001; ++i)
        many.push_back(json::Value::object());
    auto session = session_new(doc::document_from_plain_text("ذهب"));
    testing::expect_refused(session, "review.tashkeelApply", json::Value::object({{"decisions", json::Value(std::move(many))}}),
                            "bad parameters: too many decisions");
}

// The small networks the build writes, installed as the program finds a model: under the resource
// folder in a folder named by the encoder's digest. Each letter takes fatha, damma or kasra by its
// id (ك fatha, ت damma, ب fatha; م damma, ح fatha, د fatha).
class CattReview : public TashkeelLearningFolder {
protected:
    void SetUp() override
    {
        TashkeelLearningFolder::SetUp();
        const auto bytes = [](const char* name) {
            std::ifstream in(fs::path(CALVERA_TASHKEEL_TEST_MODEL) / name, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        };
        const std::string encoder = bytes("encoder.onnx");
        const std::string decoder = bytes("decoder.onnx");
        const auto digest = [](const std::string& b) {
            return base::sha256_hex(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(b.data()), b.size()));
        };
        pins = {digest(encoder), digest(decoder), "Test Publisher"};
        // Both networks lie in the folder named by the encoder's digest; the decoder's digest
        // appears in the pins alone.
        const fs::path folder = m_folder / "resources" / "dictionaries" / "arabic-tashkeel" / "catt" / pins.encoder_sha256;
        fs::create_directories(folder);
        // The temporary stream closes at the end of the statement, so both files are complete
        // before the model source is set.
        std::ofstream(folder / "encoder.onnx", std::ios::binary) << encoder;
        std::ofstream(folder / "decoder.onnx", std::ios::binary) << decoder;
        set_catt_model_source(CattModelSource{(m_folder / "resources").string(), pins});
    }
    void TearDown() override
    {
        // Cleared first, because the source names a path under the base fixture's folder.
        set_catt_model_source(std::nullopt);
        TashkeelLearningFolder::TearDown();
    }
    // Polls through `id` until the job has its answer.
    Result<json::Value> finish(Session& session, std::string_view id, json::Value started,
                              json::Value extra = json::Value::object({{"mode", "full"}}))
    {
        // A job that hangs ends the loop after two minutes. The value returned then is still the
        // pending one, so the caller's checks on its contents fail.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        // The presence of `pending` keeps the loop going, not its value; an answer without that
        // key is returned at once, even on the first look.
        while (started.get("pending") && std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            // Copied afresh each round, since `poll` is added to it. Options such as caseEndings
            // need not be repeated: the job keeps those it was started with.
            json::Value poll = extra;
            poll.set("poll", *started.get("job"));
            auto next = execute(session, id, poll);
            if (!next)
                return next;
            started = *next;
        }
        return started;
    }
    cvgrammar::tashkeel::ModelPins pins;
};

TEST_F(CattReview, AJobReviewsTheCaretsParagraphAndItsRowsNameTheWords)
{
    auto session = session_new(doc::document_from_plain_text("كتب محمد الى البيت\nذهب"));
    // An empty selection inside a word: byte 2 lies between ك and ت. It is enough to choose the
    // whole paragraph.
    session.selection = Selection{doc::body_pos(0, 2), doc::body_pos(0, 2)};
    const json::Value started = run(session, "review.tashkeelSuggest", json::Value::object({{"mode", "full"}}));
    ASSERT_TRUE(started.get("job")) << started.to_compact();
    EXPECT_EQ(started.get("pending")->boolean(), true);
    auto done = finish(session, "review.tashkeelSuggest", started);
    ASSERT_TRUE(done) << done.error().message();
    const json::Value& result = *done;
    EXPECT_EQ(result.get("version")->str(), "CATT (Test Publisher) EO fp32 " + pins.encoder_sha256.substr(0, 8));
    EXPECT_EQ(result.get("truncated")->boolean(), false);
    const json::Array& rows = *result.get("rows")->as_array();
    // Only the caret's paragraph; the final marks are left to the writer (no case endings).
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0].get("word")->str(), "كتب");
    EXPECT_EQ(*rows[0].get("start")->as_u64(), 0u);
    EXPECT_EQ(*rows[0].get("end")->as_u64(), 6u);
    // The network gives ك fatha and ت damma. It would give ب fatha too, but that is the last
    // letter and endings were not asked for, so it stays bare.
    EXPECT_EQ(rows[0].get("forms")->as_array()->front().get("form")->str(), "كَتُب");
    EXPECT_EQ(rows[1].get("word")->str(), "محمد");
    EXPECT_EQ(rows[1].get("forms")->as_array()->front().get("form")->str(), "مُحَمُد");
    for (const json::Value& row : rows) {
        EXPECT_EQ(*row.get("para")->as_u64(), 0u);
        EXPECT_EQ(row.get("story")->str(), "body");
        EXPECT_EQ(row.get("provenance")->str(), result.get("version")->str());
    }
    // The misspelt preposition is reported apart, with its correction.
    const json::Array& fixes = *result.get("spellingFixes")->as_array();
    ASSERT_EQ(fixes.size(), 1u);
    EXPECT_EQ(fixes[0].get("word")->str(), "الى");
    EXPECT_EQ(fixes[0].get("replacement")->str(), "إلى");
    // A byte offset in the paragraph: 6 + 1 + 8 + 1 = 16 for كتب, محمد and the two spaces.
    EXPECT_EQ(*fixes[0].get("start")->as_u64(), std::string("كتب محمد ").size());

    // The job's answer is taken once.
    EXPECT_EQ(failure(session, "review.tashkeelSuggest", json::Value::object({{"mode", "full"}, {"poll", *started.get("job")}})),
              "The CATT review job is no longer available.");
}

// With endings the last letter is marked too, so ب takes its fatha and the form is كَتُبَ. The
// selection covers both paragraphs, yet the four words of the second bring no row, which leaves
// exactly one.
TEST_F(CattReview, CaseEndingsAreOfferedWhenAskedAndTheBasmalaIsLeftAlone)
{
    auto session = session_new(doc::document_from_plain_text("كتب\nبسم الله الرحمن الرحيم"));
    session.selection = Selection{doc::body_pos(0, 0), doc::body_pos(1, std::string("بسم الله الرحمن الرحيم").size())};
    auto done = finish(session, "review.tashkeelSuggest",
                       run(session, "review.tashkeelSuggest", json::Value::object({{"mode", "full"}, {"caseEndings", true}})));
    ASSERT_TRUE(done) << done.error().message();
    const json::Array& rows = *done->get("rows")->as_array();
    ASSERT_EQ(rows.size(), 1u) << done->to_compact();
    EXPECT_EQ(rows[0].get("forms")->as_array()->front().get("form")->str(), "كَتُبَ");
}

// With case endings the finished pass carries the case-ending tester's rows of its paragraphs,
// each with its place and the word that governs it; without them, none.
TEST_F(CattReview, CaseEndingsBringTheTestersRowsWithTheirGoverningWords)
{
    const fs::path pack = fs::path(CALVERA_BINARY_DIR) / "data" / "arabic" / "lex" / "ar-case.pack";
    std::ifstream in(pack, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    cvgrammar::tester::TesterSources sources;
    sources.pack_candidates = {pack.string()};
    sources.pack_sha256 = base::sha256_hex(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    sources.pack_size = bytes.size();
    set_tester_sources(sources);
    const std::string first = "كتب";
    auto session = session_new(doc::document_from_plain_text(first + "\nإِنَّ الرجل كريمٌ"));
    session.selection = Selection{doc::body_pos(0, 0), doc::body_pos(1, std::string("إِنَّ الرجل كريمٌ").size())};
    const auto pass = [&](bool endings) {
        return finish(session, "review.tashkeelSuggest",
                      run(session, "review.tashkeelSuggest", json::Value::object({{"mode", "full"}, {"caseEndings", endings}})));
    };
    auto done = pass(true);
    ASSERT_TRUE(done) << done.error().message();
    // Null when the key is absent. This pointer and `noun` point into the answer held by `done`,
    // which must stay alive and unchanged while they are used.
    const json::Value* rows = done->get("endingRows");
    ASSERT_TRUE(rows && rows->is_array()) << done->to_compact();
    const json::Value* noun = nullptr;
    for (const json::Value& row : *rows->as_array())
        if (row.get("word")->str() == "الرجل")
            noun = &row;
    ASSERT_TRUE(noun) << done->to_compact();
    EXPECT_EQ(noun->get("governorWord")->str(), "إِنَّ");
    EXPECT_EQ(*noun->get("para")->as_u64(), 1u);
    EXPECT_EQ(noun->get("story")->str(), "body");
    // 11 bytes: two letters and three marks of two bytes each, and the space. Marks already in the
    // text count.
    EXPECT_EQ(*noun->get("start")->as_u64(), std::string("إِنَّ ").size());

    auto plain = pass(false);
    ASSERT_TRUE(plain) << plain.error().message();
    EXPECT_FALSE(plain->get("endingRows"));
    // The fixture's TearDown clears the model source but not this one.
    set_tester_sources(std::nullopt);
}

TEST_F(CattReview, AChangedDocumentAMissingModelAndBadNumbersAreTheirOwnErrors)
{
    auto session = session_new(doc::document_from_plain_text("كتب"));
    json::Value started = run(session, "review.tashkeelOpen", json::Value::object({{"mode", "full"}}));
    // The edit falls between start and poll. The job's offsets belong to the old text, so the poll
    // must be refused.
    run(session, "text.insert", json::Value::object({{"text", "و"}}));
    EXPECT_EQ(failure(session, "review.tashkeelOpen", json::Value::object({{"mode", "full"}, {"poll", *started.get("job")}})),
              "The document changed. Run Full tashkeel again.");

    // A caret move is no change.
    started = run(session, "review.tashkeelOpen", json::Value::object({{"mode", "full"}}));
    run(session, "caret.docEnd");
    EXPECT_TRUE(finish(session, "review.tashkeelOpen", started, json::Value::object({{"mode", "full"}})));

    // A second job makes the first number unavailable.
    const json::Value first = run(session, "review.tashkeelOpen", json::Value::object({{"mode", "full"}}));
    const json::Value second = run(session, "review.tashkeelOpen", json::Value::object({{"mode", "full"}}));
    EXPECT_EQ(*second.get("job")->as_u64(), *first.get("job")->as_u64() + 1);
    EXPECT_EQ(failure(session, "review.tashkeelOpen", json::Value::object({{"mode", "full"}, {"poll", *first.get("job")}})),
              "The CATT review job is no longer available.");
    EXPECT_EQ(run(session, "review.tashkeelOpen", json::Value::object({{"mode", "full"}, {"cancel", *second.get("job")}})).to_compact(),
              R"({"cancelled":true})");
    // A number this test was not given is still answered as cancelled, not as an error.
    EXPECT_EQ(run(session, "review.tashkeelOpen", json::Value::object({{"mode", "full"}, {"cancel", 987654}})).to_compact(),
              R"({"cancelled":true})");

    testing::expect_refused(session, "review.tashkeelOpen", json::Value::object({{"mode", "full"}, {"cancel", "7"}}), "bad parameters: `cancel` must be a job number");
    testing::expect_refused(session, "review.tashkeelOpen", json::Value::object({{"mode", "full"}, {"poll", -1}}), "bad parameters: `poll` must be a job number");
    testing::expect_refused(session, "review.tashkeelOpen", json::Value::object({{"mode", "Partial"}}), "bad parameters: `mode` must be ambiguous, partial or full");

    // Another model's digest finds no model: the job ends with the text the user reads.
    set_catt_model_source(CattModelSource{(m_folder / "resources").string(), {std::string(64, 'a'), pins.decoder_sha256, ""}});
    // Starting still succeeds, or run would record a failure; the missing model comes back as the
    // error of a poll. The digest has 64 characters like a real SHA-256 in hex, but no folder
    // bears that name.
    auto missing = finish(session, "review.tashkeelOpen", run(session, "review.tashkeelOpen", json::Value::object({{"mode", "full"}})),
                          json::Value::object({{"mode", "full"}}));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(), "The CATT model is not installed.");
}

// Two limits with different results: a passage over the byte limit refuses the call, while too
// many passages are cut down and the answer says truncated.
TEST_F(CattReview, AParagraphTooLongForTheModelIsRefusedAtOnceAndLaterOnesAreCut)
{
    std::string long_paragraph;
    while (long_paragraph.size() <= kCattMaxBytes)
        long_paragraph += "كتب ";
    auto session = session_new(doc::document_from_plain_text(long_paragraph));
    testing::expect_refused(session, "review.tashkeelSuggest", json::Value::object({{"mode", "full"}}),
                            "The passage is too long for CATT. Select a shorter passage.");

    std::string forty;
    for (int i = 0; i < 40; ++i)
        forty += "كتب\n";
    forty.pop_back();
    session = session_new(doc::document_from_plain_text(forty));
    session.selection = Selection{doc::body_pos(0, 0), doc::body_pos(39, 6)};
    auto done = finish(session, "review.tashkeelSuggest", run(session, "review.tashkeelSuggest", json::Value::object({{"mode", "full"}})),
                       json::Value::object({{"mode", "full"}}));
    ASSERT_TRUE(done) << done.error().message();
    EXPECT_EQ(done->get("truncated")->boolean(), true);
    // A paragraph holds one word and gives one row, so the row count equals the passages taken.
    // This needs kCattMaxPassages to be below 40.
    EXPECT_EQ(done->get("rows")->as_array()->size(), kCattMaxPassages);
}

// Unlike the suggest command, this one writes into the text and is not bound to the caret: that
// stands in paragraph 1, and paragraph 0 is marked too.
TEST_F(CattReview, AutomaticTashkeelWritesTheFirstFormsInOneStepAndKeepsTheSelection)
{
    auto session = session_new(doc::document_from_plain_text("كتب محمد\nذهب"));
    session.selection = Selection{doc::body_pos(1, 0), doc::body_pos(1, 0)};
    const json::Value started = run(session, "review.tashkeelAuto", json::Value::object({{"mode", "full"}}));
    ASSERT_TRUE(started.get("pending")) << started.to_compact();
    EXPECT_EQ(started.get("mode")->str(), "full");
    auto done = finish(session, "review.tashkeelAuto", started, json::Value::object({{"mode", "full"}}));
    ASSERT_TRUE(done) << done.error().message();
    EXPECT_EQ(*done->get("changed")->as_u64(), 3u);
    EXPECT_EQ(testing::body_paragraphs(session), (std::vector<std::string>{"كَتُب مُحَمُد", "ذَهَب"}));
    EXPECT_EQ(session.status_message, "Added tashkeel to 3 words. Check each one.");
    EXPECT_EQ(done->get("provenance")->str(), "CATT (Test Publisher) EO fp32 " + pins.encoder_sha256.substr(0, 8));
    // The marks lengthen both paragraphs, but a caret at offset 0 of the second has no marks
    // before it and stays put.
    EXPECT_EQ(session.selection.focus, doc::body_pos(1, 0));
    // One step undoes every mark.
    run(session, "edit.undo");
    EXPECT_EQ(testing::body_paragraphs(session), (std::vector<std::string>{"كتب محمد", "ذهب"}));

    // Mode names are matched exactly and differ between commands: minimal here, where
    // review.tashkeelOpen has ambiguous. A well-formed `poll` is still refused outside full mode.
    const struct {
        json::Value params;
        std::string message;
    } refused[] = {
        {json::Value::object({{"mode", "Full"}}), "bad parameters: `mode` must be minimal, partial or full"},
        {json::Value::object({{"mode", "partial"}, {"poll", 1}}), "bad parameters: only full mode has worker jobs"},
        {json::Value::object({{"mode", "full"}, {"caseEndings", "yes"}}), "bad parameters: `caseEndings` must be a boolean"},
    };
    for (const auto& c : refused)
        testing::expect_refused(session, "review.tashkeelAuto", c.params, c.message);
    // Minimal mode over an empty story has nothing to do.
    session = session_new(doc::new_document());
    // Without parameters the mode is minimal, which answers directly and not through a job.
    EXPECT_EQ(run(session, "review.tashkeelAuto", json::Value::object()).to_compact(),
              R"({"changed":0,"changedWords":0,"mode":"minimal","provenance":null})");
}

}
}
