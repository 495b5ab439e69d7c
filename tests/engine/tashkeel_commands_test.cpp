/*
 * Runs the review commands that report on, set and strip Arabic vowel marks, each by its id on a
 * fresh session, and compares the returned JSON, the text, the selection and the status message.
 * The learning tests keep their file in the fixture's folder and steer the lexicon through a state
 * source or slot hooks. Policy and removal go mostly through tables of cases, then direct calls
 * that pin the exact result. Offsets are UTF-8 bytes: an Arabic letter or mark takes two and a
 * space one.
 */
#include "engine/cmd/review/tashkeel.h"

#include "base/env.h"
#include "command_cases.h"
#include "doc/construct.h"
#include "doc/control.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engines/cv-grammar/lexicon/slot.h"
#include "engine/executor.h"
#include "engine/session.h"
#include "proof/arabic/tashkeel_learning.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "tashkeel_learning_folder.h"
#include "test_paths.h"

namespace calvera::engine {
namespace {

using testing::caret_at;
using testing::CommandCase;

// Matches the name exactly, case included, and gives the first hit. The marker "(none)" keeps a
// missing property apart from one with an empty value.
std::string property(const doc::Document& document, std::string_view name)
{
    for (const doc::CustomProp& prop : *document.customProps) {
        if (prop.name == name)
            return prop.value;
    }
    return "(none)";
}

// Records a failed command as a test failure but goes on with a default json::Value, since a
// helper that returns a value cannot use the ASSERT macros. Tests that expect an error call
// execute themselves.
json::Value run(Session& session, std::string_view id, json::Value params = json::Value::object())
{
    auto result = execute(session, id, params);
    EXPECT_TRUE(result.has_value()) << id << ": " << result.error().message();
    return result ? *result : json::Value();
}

std::string paragraph_text(const Session& session, doc::StoryRef story, std::size_t index)
{
    const auto paths = doc::story_paragraph_paths(session.document, story);
    if (index >= paths.size())
        return "(missing)";
    return doc::paragraph_at(session.document, story, paths[index])->text();
}

// Two words with three vowelled forms between them, because درس has two. The expected learned
// count is 2, so words are counted, not forms.
constexpr std::string_view kTwoWordsLearned = R"({"entries": {
    "كتاب": {"كِتَابٌ": {"a": 2, "c": 0, "r": 0}},
    "درس": {"دَرَسَ": {"a": 0, "c": 1, "r": 0}, "دَرْسٌ": {"a": 1, "c": 0, "r": 0}}
  }, "format": "calvera-tashkeel-learning-1"})";

TEST_F(TashkeelLearningFolder, StateReportsPolicySelectionDataAndWhatWasLearned)
{
    write_learning(kTwoWordsLearned);
    auto session = session_new(doc::document_from_plain_text("ذهب الطالب إلى المدرسة"));
    // The first query starts the pack's load; here there is no pack to find.
    (void)run(session, "review.tashkeelState");
    // Without the wait the next query could still find the pack loading, and the status text would
    // depend on timing.
    cvgrammar::wait_for_lexicon_pack(true);
    EXPECT_EQ(run(session, "review.tashkeelState").to_compact(),
              R"({"caseEndings":false,"hasSelection":false,"haveData":false,"keepShadda":false,"learned":2,)"
              R"("statusKey":"Ambiguous-word marks: language data not installed"})");

    // The name differs in case from the Norvel.Tashkeel that the policy command writes, so the two
    // true flags below also show that the lookup ignores case.
    doc::set_custom_prop(session.document, "norvel.TASHKEEL", "keepShadda=1;caseEndings=1");
    session.selection = Selection{doc::body_pos(0, 0), doc::body_pos(0, 6)};
    struct PackCase {
        LexiconPackStateFn source;
        bool have_data;
        std::string_view key;
    };
    // haveData is already true while the pack is loading; of these four states only Unavailable
    // turns it off.
    const PackCase packs[] = {
        {[] { return LexiconPackState::Loading; }, true, "Ambiguous-word marks: loading language data"},
        {[] { return LexiconPackState::Ready; }, true, "Ambiguous-word marks: language data loaded"},
        {[] { return LexiconPackState::ReadyDevelopment; }, true,
         "Ambiguous-word marks: development language data (not for release)"},
        {[] { return LexiconPackState::Unavailable; }, false, "Ambiguous-word marks: language data unavailable"},
    };
    for (const PackCase& pack : packs) {
        SCOPED_TRACE(std::string(pack.key));
        set_lexicon_pack_state_source(pack.source);
        // Ill-typed parameters are ignored.
        const json::Value state = run(session, "review.tashkeelState", json::Value::array({1, 2}));
        EXPECT_EQ(state.get("haveData")->boolean(), pack.have_data);
        EXPECT_EQ(state.get("statusKey")->str(), pack.key);
        EXPECT_TRUE(state.get("keepShadda")->boolean());
        EXPECT_TRUE(state.get("caseEndings")->boolean());
        EXPECT_TRUE(state.get("hasSelection")->boolean());
    }
}

TEST_F(TashkeelLearningFolder, StateReadsTheProcesssLexiconPack)
{
    auto session = session_new(doc::document_from_plain_text("ذهب الطالب إلى المدرسة"));
    (void)run(session, "review.tashkeelState");
    const std::string seed = std::string(CALVERA_BINARY_DIR) + "/data/arabic/lex/ar-core.pack";
    // The hooks name the new path, the reset drops the pack held so far, and the wait ends the
    // load before the state is read. The hook keeps its own copy of the path because it can
    // outlive this call.
    const auto state_after_load = [&](std::optional<std::string> path) {
        cvgrammar::set_lexicon_slot_hooks({[path] { return path; }, {}});
        cvgrammar::reset_lexicon_slot();
        cvgrammar::wait_for_lexicon_pack(true);
        return run(session, "review.tashkeelState");
    };
    const json::Value seeded = state_after_load(seed);
    EXPECT_TRUE(seeded.get("haveData")->boolean());
    EXPECT_EQ(seeded.get("statusKey")->str(), "Ambiguous-word marks: development language data (not for release)");
    const std::string broken = (m_folder / "broken.pack").string();
    std::ofstream(broken) << "not a pack";
    // A path to a file that is not a pack reads as "unavailable"; no path at all, as in the last
    // case, reads as "not installed".
    const json::Value unreadable = state_after_load(broken);
    EXPECT_FALSE(unreadable.get("haveData")->boolean());
    EXPECT_EQ(unreadable.get("statusKey")->str(), "Ambiguous-word marks: language data unavailable");
    const json::Value missing = state_after_load(std::nullopt);
    EXPECT_EQ(missing.get("statusKey")->str(), "Ambiguous-word marks: language data not installed");
}

TEST_F(TashkeelLearningFolder, ForgetRemovesTheFileAndEmptiesTheStore)
{
    auto session = session_new(doc::document_from_plain_text("كتاب"));
    // No file at all is no error.
    EXPECT_EQ(run(session, "review.tashkeelForget").to_compact(), R"({"learned":0})");

    write_learning(kTwoWordsLearned);
    // The file was written behind the store's back. Unloading makes the next query read it instead
    // of answering from what the store already holds.
    unload_tashkeel_learning_store();
    EXPECT_EQ(run(session, "review.tashkeelState").get("learned")->u64(), 2U);
    EXPECT_EQ(run(session, "review.tashkeelForget").to_compact(), R"({"learned":0})");
    EXPECT_FALSE(std::filesystem::exists(learning_file()));
    EXPECT_EQ(run(session, "review.tashkeelState").get("learned")->u64(), 0U);
    // Forgetting is not a document change: nothing to undo.
    EXPECT_TRUE(session.undo_stack.empty());

    // The next decision makes a new file, which the store then holds.
    {
        // The lock is held while the learning is loaded and changed, and the block ends it before
        // the next query reads the same store.
        TashkeelLearningStore& store = tashkeel_learning_store();
        const std::scoped_lock lock(store.mutex);
        ASSERT_TRUE(proof::save_tashkeel_learning(loaded_tashkeel_learning(store), "كتاب", "كِتَابٌ",
                                                  proof::TashkeelAction::Accepted));
    }
    EXPECT_TRUE(std::filesystem::exists(learning_file()));
    EXPECT_EQ(run(session, "review.tashkeelState").get("learned")->u64(), 1U);
}

TEST_F(TashkeelLearningFolder, ForgetSaysSoWhenTheFileCannotBeRemoved)
{
    // A folder where the file should be cannot be removed as a file.
    std::filesystem::create_directories(learning_file() / "inside");
    // The child folder matters: std::filesystem::remove deletes an empty folder but fails on one
    // with contents.
    auto session = session_new(doc::document_from_plain_text("كتاب"));
    auto result = execute(session, "review.tashkeelForget", json::Value::object());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), CommandErrorKind::Failed);
    EXPECT_EQ(result.error().text(), "the learning file could not be removed");
}

TEST(TashkeelPolicy, WritesTheDocumentPropertyAsOneStep)
{
    // A flag that is missing or not a boolean falls back to the document's policy, where no
    // property means both flags off. The property is written even when no flag was usable, as the
    // last case shows.
    const CommandCase cases[] = {
        {.name = "a new policy is written with both flags",
         .text = "ذهب الطالب",
         .id = "review.tashkeelPolicy",
         .params = json::Value::object({{"keepShadda", true}}),
         .paragraphs = {"ذهب الطالب"},
         .check = [](const Session& s) { EXPECT_EQ(property(s.document, "Norvel.Tashkeel"), "keepShadda=1;caseEndings=0"); }},
        {.name = "a property found whatever its case keeps the flag not given",
         .text = "ذهب الطالب",
         .prepare = [](doc::Document& d) { doc::set_custom_prop(d, "NORVEL.TASHKEEL", "keepShadda=1;caseEndings=0"); },
         .id = "review.tashkeelPolicy",
         .params = json::Value::object({{"caseEndings", true}}),
         .paragraphs = {"ذهب الطالب"},
         .check =
             [](const Session& s) {
                 // keepShadda comes from the stored property and caseEndings from the parameter.
                 // The policy is read back through the case-blind reader because property()
                 // compares the name exactly.
                 EXPECT_EQ(document_tashkeel_policy(s.document), (TashkeelPolicy{true, true}));
                 EXPECT_EQ(s.document.customProps->size(), 1U);
             }},
        {.name = "an ill-typed flag is ignored and the property still written",
         .text = "ذهب الطالب",
         .id = "review.tashkeelPolicy",
         .params = json::Value::object({{"keepShadda", "yes"}, {"caseEndings", 1}}),
         .paragraphs = {"ذهب الطالب"},
         .check = [](const Session& s) { EXPECT_EQ(property(s.document, "Norvel.Tashkeel"), "keepShadda=0;caseEndings=0"); }},
    };
    for (const CommandCase& c : cases)
        testing::run_command_case(c);

    // One session serves both calls, so that the second meets the policy stored by the first.
    auto session = session_new(doc::document_from_plain_text("كتاب"));
    EXPECT_EQ(run(session, "review.tashkeelPolicy", json::Value::object({{"caseEndings", true}})).to_compact(),
              R"({"caseEndings":true,"keepShadda":false})");
    // Parameters that are not an object leave the policy as it is.
    EXPECT_EQ(run(session, "review.tashkeelPolicy", json::Value("keepShadda")).to_compact(),
              R"({"caseEndings":true,"keepShadda":false})");
}

TEST(TashkeelPolicy, ReadsTheFirstPropertyOfTheName)
{
    doc::Document document = doc::document_from_plain_text("كتاب");
    EXPECT_EQ(document_tashkeel_policy(document), (TashkeelPolicy{false, false}));
    doc::set_custom_prop(document, "Norvel.Tashkeel", " keepShadda =1 ;  caseEndings=1  ");
    // Blanks around an entry are skipped, but the blank between keepShadda and the equals sign
    // keeps that entry from being recognized, so its flag stays off while caseEndings is on.
    EXPECT_EQ(document_tashkeel_policy(document), (TashkeelPolicy{false, true}));
    EXPECT_EQ(lexicon_provenance(""), std::nullopt);
    // The identity is cut after 12 characters, so ar-msa-2026-seed-pack leaves ar-msa-2026- with
    // its hyphen. The Arabic one, four letters in 8 bytes, is shorter and stays whole.
    EXPECT_EQ(lexicon_provenance("ar-msa-2026-seed-pack"), "norvel-lex 0.1.0 ar-msa-2026-");
    EXPECT_EQ(lexicon_provenance("معجم"), "norvel-lex 0.1.0 معجم");
}

TEST(TashkeelRemove, TakesTheMarksOutAsOneStep)
{
    // The returned check holds its own copy of the text, since it runs after status_is has
    // returned.
    const auto status_is = [](std::string expected) {
        return [expected](const Session& s) { EXPECT_EQ(s.status_message, expected); };
    };
    // A place is a run of marks on one letter, so shadda with fatha counts once. The first case
    // has 3, 3, 2, 5, 3 and 3 places in its words, 19 together. In the selection case bytes 8 to
    // 33 run from the third letter of the first word to the end of the second: 1 and 3 places make
    // 4. Beside the basmala and the divine name, قال loses 2 and تعالى 3, which makes 5.
    const CommandCase cases[] = {
        {.name = "a caret clears the whole story and goes to its start",
         .text = "ذَهَبَ الطَّالِبُ إِلَى المَدْرَسَةِ\nكَتَبَ الدَّرْسَ",
         .selection = caret_at(1, 4),
         .id = "review.tashkeelRemove",
         .paragraphs = {"ذهب الطالب إلى المدرسة", "كتب الدرس"},
         .after = caret_at(0, 0),
         .check = status_is("Removed tashkeel in 19 places.")},
        {.name = "keepShadda keeps the shadda and takes the fatha on the same letter",
         .text = "الطَّالِبُ مُدَرِّسٌ",
         .id = "review.tashkeelRemove",
         .params = json::Value::object({{"keepShadda", true}}),
         .paragraphs = {"الطّالب مدرّس"}},
        {.name = "the document policy gives keepShadda when the parameter does not",
         .text = "الطَّالِبُ مُدَرِّسٌ",
         .prepare = [](doc::Document& d) { doc::set_custom_prop(d, "Norvel.Tashkeel", "keepShadda=1;caseEndings=0"); },
         .id = "review.tashkeelRemove",
         .params = json::Value::object({{"keepShadda", "no"}}),
         .paragraphs = {"الطّالب مدرّس"}},
        {.name = "a selection that starts inside a word keeps the marks before it",
         .text = "كَتَبَ الطَّالِبُ الدَّرْسَ\nقَرَأَ الكِتَابَ",
         .selection = {0, 8, 0, 33},
         .id = "review.tashkeelRemove",
         .paragraphs = {"كَتَب الطالب الدَّرْسَ", "قَرَأَ الكِتَابَ"},
         .after = caret_at(0, 8),
         .check = status_is("Removed tashkeel in 4 places.")},
        {.name = "the divine name and the basmala keep their marks",
         .text = "بِسْمِ اللَّهِ الرَّحْمَنِ الرَّحِيمِ\nقَالَ اللَّهُ تَعَالَى",
         .id = "review.tashkeelRemove",
         .paragraphs = {"بِسْمِ اللَّهِ الرَّحْمَنِ الرَّحِيمِ", "قال اللَّهُ تعالى"},
         .check = status_is("Removed tashkeel in 5 places.")},
        {.name = "one mark is one place",
         .text = "ذهبَ الطالب",
         .id = "review.tashkeelRemove",
         .paragraphs = {"ذهب الطالب"},
         .check = status_is("Removed tashkeel in 1 place.")},
        {.name = "a text without marks changes nothing",
         .text = "ذهب الطالب إلى المدرسة",
         .selection = caret_at(0, 6),
         .id = "review.tashkeelRemove",
         .paragraphs = {"ذهب الطالب إلى المدرسة"},
         .after = caret_at(0, 0),
         .check = status_is("Nothing to change in the selection."),
         .label = ""},
    };
    for (const CommandCase& c : cases)
        testing::run_command_case(c);

    // Four words with three places each give changed 12 and changedWords 4.
    auto session = session_new(doc::document_from_plain_text("ذَهَبَ الطَّالِبُ\nكَتَبَ الدَّرْسَ"));
    EXPECT_EQ(run(session, "review.tashkeelRemove").to_compact(),
              R"({"changed":12,"changedWords":4,"keepShadda":false})");
}

TEST(TashkeelRemove, WorksOnTheStoryOfTheCaretOnly)
{
    auto session = session_new(doc::document_from_plain_text("كَتَبَ الطَّالِبُ"));
    // Byte 12 is the end of كَتَبَ, three letters and three marks of two bytes each. With the
    // footnote put there, the first 12 bytes of the body still hold just that word for the check
    // below.
    session.selection = selection_caret(doc::body_pos(0, 12));
    run(session, "references.footnote");
    // The footnote command leaves the caret in the new note. The test stops if it does not, since
    // the insert and the removal below act on the caret's story.
    ASSERT_TRUE(session.selection.focus.story.is_part());
    const doc::StoryRef note = session.selection.focus.story;
    run(session, "text.insert", json::Value::object({{"text", "قَرَأَ الدَّرْسَ"}}));
    const std::string before_note = paragraph_text(session, note, 0);
    ASSERT_NE(before_note.find("قَرَأَ الدَّرْسَ"), std::string::npos);

    run(session, "review.tashkeelRemove");
    EXPECT_NE(paragraph_text(session, note, 0).find("قرأ الدرس"), std::string::npos);
    EXPECT_EQ(paragraph_text(session, doc::StoryRef::body(), 0).substr(0, 12), "كَتَبَ");
    EXPECT_EQ(session.selection, selection_caret(doc::Pos{note, doc::story_paragraph_paths(session.document, note)[0], 0}));

    // From the body into the note is two parts of the document.
    session.selection = Selection{doc::body_pos(0, 0), session.selection.focus};
    auto spanning = execute(session, "review.tashkeelRemove", json::Value::object());
    ASSERT_FALSE(spanning);
    EXPECT_EQ(spanning.error().kind(), CommandErrorKind::BadParams);
    EXPECT_EQ(spanning.error().text(), "the selection spans more than one part of the document");
}

TEST(TashkeelRemove, ALockedControlRefusesTheWholeRemoval)
{
    auto session = session_new(doc::document_from_plain_text("كَتَبَ الطَّالِبُ الدَّرْسَ"));
    // The last word goes into a rich-text control whose contents are locked.
    session.selection = Selection{doc::body_pos(0, 34), doc::body_pos(0, 52)};
    // The selection starts after the space at byte 33 and covers the nine letters and marks of the
    // last word, 18 bytes.
    run(session, "developer.richText");
    run(session, "developer.properties", json::Value::object({{"lockEdit", true}}));
    ASSERT_EQ(doc::content_controls_in_story(session.document, doc::StoryRef::body()).size(), 1U);
    // Kept to show that the refusal is all or nothing: the first two words are not locked, yet
    // they must keep their marks as well.
    const doc::Document before = session.document;
    session.selection = selection_caret(doc::body_pos(0, 0));
    // Cleared so that the message checked below comes from the refused removal and not from an
    // earlier command.
    session.status_message.clear();

    auto result = execute(session, "review.tashkeelRemove", json::Value::object());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().text(), "The contents of this content control can't be edited.");
    EXPECT_EQ(session.status_message, "The contents of this content control can't be edited.");
    EXPECT_EQ(session.document, before);

    // Marks outside the control alone are removed.
    session.selection = Selection{doc::body_pos(0, 0), doc::body_pos(0, 33)};
    // The range stops at byte 33, ahead of the space before the control, so no locked content is
    // touched. The 19 bytes compared are nine letters and a space.
    run(session, "review.tashkeelRemove");
    EXPECT_EQ(paragraph_text(session, doc::StoryRef::body(), 0).substr(0, 19), "كتب الطالب");
}

TEST(TashkeelRemove, TrackedRemovalsAreTrackedDeletions)
{
    auto session = session_new(doc::document_from_plain_text("كَتَبَ الطَّالِبُ"));
    session.document.settings.make_mut().trackChanges = true;
    run(session, "review.tashkeelRemove");
    // Still in the text, marked deleted, until the changes are accepted.
    EXPECT_EQ(paragraph_text(session, doc::StoryRef::body(), 0), "كَتَبَ الطَّالِبُ");
    run(session, "review.acceptAll");
    EXPECT_EQ(paragraph_text(session, doc::StoryRef::body(), 0), "كتب الطالب");
}

}
}
