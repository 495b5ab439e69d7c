// The lexicon side of tashkeel on real Arabic sentences: the vowelizer, the automatic minimal
// tashkeel, the review's ambiguous and partial passes, and the case-ending tester's command.
#include "engine/cmd/review/tashkeel.h"
#include "engine/cmd/review/tester_case.h"

#include "base/sha256.h"
#include "command_cases.h"
#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/executor.h"
#include "engine/session.h"
#include "engines/cv-grammar/lexicon/pack.h"
#include "engines/cv-grammar/lexicon/slot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tashkeel_learning_folder.h"
#include "test_paths.h"

namespace calvera::engine {
namespace {

namespace fs = std::filesystem;
using testing::caret_at;
using testing::CommandCase;

const std::string kSeedPack = std::string(CALVERA_BINARY_DIR) + "/data/arabic/lex/ar-core.pack";
const fs::path kCasePack = fs::path(CALVERA_BINARY_DIR) / "data" / "arabic" / "lex" / "ar-case.pack";

// Makes the given pack the process's lexicon, or none for nullopt, and returns once its load has
// ended. The test's hooks go in after install_lexicon_slot_hooks so that the test's path is the
// one in force, and the reset drops the pack held before so that the new path is loaded.
void use_lexicon_pack(std::optional<std::string> path)
{
    install_lexicon_slot_hooks();
    cvgrammar::set_lexicon_slot_hooks({[path] { return path; }, {}});
    cvgrammar::reset_lexicon_slot();
    cvgrammar::ensure_lexicon_pack_loading();
    cvgrammar::wait_for_lexicon_pack(true);
}

// The first 12 characters of the seed pack's digest, the part that shows up in provenance strings
// and in the review's version. It is read from the built pack, so the expectations follow when the
// pack's data changes.
std::string seed_identity()
{
    auto pack = cvgrammar::open_lexicon_pack(kSeedPack, true);
    return pack ? pack->digest.substr(0, 12) : std::string();
}

// Adds the seed lexicon and the case-ending tester's pack to the learning fixture. Both are
// process-wide settings, so TearDown clears them, in reverse order, before the base fixture
// removes the folder.
class TashkeelLexicon : public TashkeelLearningFolder {
protected:
    void SetUp() override
    {
        TashkeelLearningFolder::SetUp();
        use_lexicon_pack(kSeedPack);
        std::ifstream in(kCasePack, std::ios::binary);
        // The extra parentheses around the first argument keep this from being parsed as a
        // function declaration; the default-made iterator marks the end of the stream.
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        cvgrammar::tester::TesterSources sources;
        sources.pack_candidates = {kCasePack.string()};
        // Digest and size are taken from the file just read, so the sources describe whatever pack
        // the build made and need no update when it changes.
        sources.pack_sha256 = base::sha256_hex(bytes);
        sources.pack_size = bytes.size();
        set_tester_sources(sources);
    }
    void TearDown() override
    {
        set_tester_sources(std::nullopt);
        use_lexicon_pack(std::nullopt);
        TashkeelLearningFolder::TearDown();
    }
};

// Gives the result as it is, error included, and records no failure, so each test decides what to
// expect.
Result<json::Value> call(Session& session, std::string_view id, json::Value params = json::Value::object())
{
    return execute(session, id, params);
}

std::string paragraph_text(const Session& session, std::size_t index)
{
    const auto paths = doc::story_paragraph_paths(session.document, doc::StoryRef{});
    return index < paths.size() ? doc::paragraph_at(session.document, doc::StoryRef{}, paths[index])->text() : "(missing)";
}

// "A boy entered the house" and "The writer's work is big": دخل is he entered (or income), ولد a
// boy (or was born), عمل work (or he worked); the other words read one way only or are unknown to
// the pack and keep their spelling. The seed's priors say nothing, so each ambiguous word gets the
// mark that singles out its first reading in text order, the one these sentences mean.
constexpr std::string_view kBoy = "دخل ولد البيت";
// The mark goes on the letter where the readings differ: the second in دخَل, against دخْل, and the
// first in وَلد, against وُلد.
constexpr std::string_view kBoyMarked = "دخَل وَلد البيت";
constexpr std::string_view kWork = "عمل الكاتب كبير";
constexpr std::string_view kWorkMarked = "عمَل الكاتب كبير";

TEST_F(TashkeelLexicon, MinimalVowelizingMarksTheAmbiguousWordsOnly)
{
    const auto status_is = [](std::string expected) { return [expected](const Session& s) { EXPECT_EQ(s.status_message, expected); }; };
    const std::string both = std::string(kBoy) + "\n" + std::string(kWork);
    // In the second case ولد fills bytes 7 to 13 and the selection ends at 9, so only دخل is whole
    // and gets its mark. In the third, mode 7 is no string and counts as not given; the last word
    // is at 20 to 26. In the first remove case the words hold 2, 3, 3 and 2 runs, 10 in all, and
    // the combining madda U+0653 is neither counted nor taken out. A remove that starts at byte 4
    // leaves the first letter's fatha, bytes 2 to 4, in place.
    const CommandCase cases[] = {
        {.name = "two paragraphs selected",
         .text = both,
         .selection = {0, 0, 1, kWork.size()},
         .id = "review.vowelize",
         .paragraphs = {std::string(kBoyMarked), std::string(kWorkMarked)},
         .after = caret_at(0, 0),
         .check = status_is("Added a vowel mark to 3 ambiguous words. Check each one.")},
        {.name = "a word reaching past the selection's end stays",
         .text = std::string(kBoy),
         .selection = {0, 0, 0, kBoy.find("ولد") + 2},
         .id = "review.vowelize",
         .paragraphs = {"دخَل ولد البيت"},
         .after = caret_at(0, 0),
         .check = status_is("Added a vowel mark to 1 ambiguous word. Check each one.")},
        {.name = "a word the writer marked already stays, ambiguous or not",
         .text = "البيت ولدٌ دخل",
         .selection = {0, 0, 0, 26},
         .id = "review.vowelize",
         .params = json::Value::object({{"mode", 7}}),
         .paragraphs = {"البيت ولدٌ دخَل"},
         .after = caret_at(0, 0)},
        {.name = "remove takes every run of vowel marks as one place",
         .text = "مَدَّ الطَّالِبُ يَدَهُ\nا\u0653مَنَ",
         .selection = {0, 0, 1, 12},
         .id = "review.vowelize",
         .params = json::Value::object({{"mode", "remove"}}),
         .paragraphs = {"مد الطالب يده", "ا\u0653من"},
         .after = caret_at(0, 0),
         .check = status_is("Removed vowel marks in 10 places.")},
        {.name = "remove from the middle of a word keeps the marks before the start",
         .text = "كَتَبَ الدَّرْسَ",
         .selection = {0, 4, 0, 12},
         .id = "review.vowelize",
         .params = json::Value::object({{"mode", "remove"}}),
         .paragraphs = {"كَتب الدَّرْسَ"},
         .after = caret_at(0, 4)},
        {.name = "nothing ambiguous",
         .text = "ذهب الرجل",
         .selection = {0, 0, 0, 17},
         .id = "review.vowelize",
         .paragraphs = {"ذهب الرجل"},
         .check = status_is("Nothing to change in the selection."),
         .label = ""},
    };
    for (const CommandCase& c : cases)
        testing::run_command_case(c);

    auto session = session_new(doc::document_from_plain_text(kBoy));
    session.selection = Selection{doc::body_pos(0, 0), doc::body_pos(0, kBoy.size())};
    // The lexicon is named here because marks were added; the two calls below that change nothing
    // give a null provenance.
    EXPECT_EQ(call(session, "review.vowelize")->to_compact(),
              R"({"changed":2,"changedWords":2,"mode":"minimal","provenance":"norvel-lex 0.1.0 )" + seed_identity() + R"("})");
    auto plain = session_new(doc::document_from_plain_text("ذهب الرجل"));
    plain.selection = Selection{doc::body_pos(0, 0), doc::body_pos(0, 6)};
    EXPECT_EQ(call(plain, "review.vowelize")->to_compact(), R"({"changed":0,"changedWords":0,"mode":"minimal","provenance":null})");
    plain.selection = Selection{doc::body_pos(0, 0), doc::body_pos(0, 6)};
    EXPECT_EQ(call(plain, "review.vowelize", json::Value::object({{"mode", "remove"}})).value().to_compact(),
              R"({"changed":0,"mode":"remove","provenance":null})");
}

TEST_F(TashkeelLexicon, VowelizingRefusesBadModesCaretsAndMissingData)
{
    auto session = session_new(doc::document_from_plain_text(kBoy));
    const auto error_of = [&](json::Value params) {
        auto r = call(session, "review.vowelize", std::move(params));
        return r ? std::string("ok") : r.error().text();
    };
    // The mode is checked before the selection.
    EXPECT_EQ(error_of(json::Value::object({{"mode", "Remove"}})), "`mode` must be \"minimal\" or \"remove\", not \"Remove\"");
    EXPECT_EQ(error_of(json::Value::object({{"mode", ""}})), "`mode` must be \"minimal\" or \"remove\", not \"\"");
    // The rejected mode is quoted back escaped: the quote mark and the line break come out as
    // backslash sequences, so the message stays on one line.
    EXPECT_EQ(error_of(json::Value::object({{"mode", "a\"b\n"}})), "`mode` must be \"minimal\" or \"remove\", not \"a\\\"b\\n\"");
    // A known mode passes the first check and fails on the caret; 7 is not a string, falls back to
    // the default mode and fails at the same place.
    EXPECT_EQ(error_of(json::Value::object({{"mode", "remove"}})), "select the text to vowelize first");
    EXPECT_EQ(error_of(json::Value::object({{"mode", 7}})), "select the text to vowelize first");

    use_lexicon_pack(std::nullopt);
    session.selection = Selection{doc::body_pos(0, 0), doc::body_pos(0, kBoy.size())};
    EXPECT_EQ(error_of(json::Value::object()), "the Arabic language data is not installed, so no ambiguous words can be found");
    EXPECT_EQ(paragraph_text(session, 0), kBoy);
    // Removing marks needs no lexicon, so it works while no pack is installed. Bytes 0 to 12 are
    // three letters with a mark each.
    auto marked = session_new(doc::document_from_plain_text("جَلَسَ"));
    marked.selection = Selection{doc::body_pos(0, 0), doc::body_pos(0, 12)};
    ASSERT_TRUE(call(marked, "review.vowelize", json::Value::object({{"mode", "remove"}})));
    EXPECT_EQ(paragraph_text(marked, 0), "جلس");
}

TEST_F(TashkeelLexicon, TrackedVowelizingGoesThroughTyping)
{
    auto session = session_new(doc::document_from_plain_text(kBoy));
    session.document.settings.make_mut().trackChanges = true;
    session.selection = Selection{doc::body_pos(0, 0), doc::body_pos(0, kBoy.size())};
    auto result = call(session, "review.vowelize");
    ASSERT_TRUE(result) << result.error().text();
    EXPECT_EQ(result->get("changed")->as_u64(), 2u);
    // The replaced words stay as tracked deletions beside their tracked vowelled forms.
    const std::string text = paragraph_text(session, 0);
    // The plain word is not contained in the marked one, because the fatha stands between its
    // first two letters, so finding both shows that the old and the new word are in the text
    // together.
    EXPECT_NE(text.find("وَلد"), std::string::npos) << text;
    EXPECT_NE(text.find("ولد"), std::string::npos) << text;
}

TEST_F(TashkeelLexicon, AutomaticMinimalTashkeelVowelizesTheStoryAndKeepsTheCaret)
{
    auto session = session_new(doc::document_from_plain_text(std::string(kBoy) + "\n" + std::string(kWork)));
    // Byte 4 lies between the second and third letters of عمل, just where the new mark goes in,
    // and the caret must still be at 4 afterwards. Nothing is selected, yet the ambiguous words of
    // both paragraphs are marked, whereas review.vowelize refuses a caret.
    session.selection = selection_caret(doc::body_pos(1, 4));
    auto result = call(session, "review.tashkeelAuto");
    ASSERT_TRUE(result) << result.error().text();
    EXPECT_EQ(result->get("mode")->str(), "minimal");
    EXPECT_EQ(result->get("changed")->as_u64(), 3u);
    EXPECT_EQ(paragraph_text(session, 0), kBoyMarked);
    EXPECT_EQ(paragraph_text(session, 1), kWorkMarked);
    EXPECT_EQ(session.selection.anchor, doc::body_pos(1, 4));
    EXPECT_TRUE(session.selection.collapsed());
    // One step undoes it.
    ASSERT_TRUE(call(session, "edit.undo"));
    EXPECT_EQ(paragraph_text(session, 0), kBoy);
    EXPECT_EQ(paragraph_text(session, 1), kWork);

    // The partial mode writes the first form of each of the partial pass's rows: "The man sat after
    // the prayer", بعد the adverb.
    auto man = session_new(doc::document_from_plain_text("جلس الرجل بعد الصلاة"));
    auto partial = call(man, "review.tashkeelAuto", json::Value::object({{"mode", "partial"}}));
    ASSERT_TRUE(partial) << partial.error().message();
    EXPECT_EQ(partial->get("mode")->str(), "partial");
    EXPECT_EQ(partial->get("changed")->as_u64(), 1u);
    EXPECT_EQ(partial->get("provenance")->str(), "norvel-lex 0.1.0 " + seed_identity());
    EXPECT_EQ(paragraph_text(man, 0), "جلس الرجل بَعْد الصلاة");
    EXPECT_EQ(man.status_message, "Added tashkeel to 1 word. Check each one.");
    // The partial mode is valid in itself; it is the poll parameter that is refused, rather than
    // ignored, because polling belongs to full mode.
    EXPECT_EQ(call(man, "review.tashkeelAuto", json::Value::object({{"mode", "partial"}, {"poll", 1}})).error().text(),
              "only full mode has worker jobs");
}

// Keeps the forms in the row's order, which matters: the first form is the one the minimal pass
// writes and the one the round trip sends back. The row must have a forms array, since it is
// dereferenced directly.
std::vector<std::string> forms_of(const json::Value& row)
{
    std::vector<std::string> out;
    for (const json::Value& f : *row.get("forms")->as_array())
        out.emplace_back(f.get("form")->str());
    return out;
}

TEST_F(TashkeelLexicon, TheReviewListsTheAmbiguousWordsWithTheTestersRows)
{
    auto session = session_new(doc::document_from_plain_text(std::string(kBoy) + "\n" + std::string(kWork)));
    auto result = call(session, "review.tashkeelSuggest");
    ASSERT_TRUE(result) << result.error().text();
    const json::Array& rows = *result->get("rows")->as_array();
    ASSERT_EQ(rows.size(), 3u);
    // Each form adds only the mark that tells its reading from the other.
    EXPECT_EQ(rows[0].get("word")->str(), "دخل");
    EXPECT_EQ(forms_of(rows[0]), (std::vector<std::string>{"دخَل", "دخْل"}));
    EXPECT_EQ(rows[0].get("forms")->as_array()->front().get("gloss")->str(), "entered");
    EXPECT_EQ(forms_of(rows[1]), (std::vector<std::string>{"وَلد", "وُلد"}));
    EXPECT_EQ(rows[1].get("forms")->as_array()->front().get("gloss")->str(), "boy, child");
    EXPECT_EQ(rows[2].get("word")->str(), "عمل");
    EXPECT_EQ(rows[2].get("para")->as_u64(), 1u);
    // Positions are byte offsets within the paragraph and para counts from zero, so the first word
    // of the second paragraph is at para 1, start 0.
    EXPECT_EQ(rows[2].get("start")->as_u64(), kWork.find("عمل"));
    EXPECT_EQ(forms_of(rows[2]), (std::vector<std::string>{"عمَل", "عمِل"}));
    EXPECT_EQ(rows[2].get("skeleton")->str(), "عمل");
    EXPECT_EQ(rows[2].get("forms")->as_array()->at(1).get("gloss")->str(), "worked, did");
    EXPECT_TRUE(rows[2].get("forms")->as_array()->front().get("prior")->is_null());  // the seed's priors carry nothing
    EXPECT_EQ(rows[2].get("provenance")->str(), "norvel-lex 0.1.0 " + seed_identity());
    EXPECT_EQ(result->get("version")->str(), "lex-" + seed_identity());
    EXPECT_FALSE(result->get("truncated")->boolean());
    EXPECT_TRUE(result->get("testerCaseEndings")->boolean());
    const json::Array& endings = *result->get("endingRows")->as_array();
    ASSERT_EQ(endings.size(), 6u);  // every token of both paragraphs
    // The ending rows list unambiguous words too, three for each paragraph, so index 4 is the
    // second word of the second paragraph.
    EXPECT_EQ(endings[4].get("word")->str(), "الكاتب");
    EXPECT_EQ(endings[4].get("para")->as_u64(), 1u);
    EXPECT_EQ(endings[4].get("story")->str(), "body");

    // A selection lists only the words wholly inside it.
    session.selection = Selection{doc::body_pos(0, 0), doc::body_pos(0, kBoy.find("ولد") + 2)};
    // The range ends at byte 9, inside ولد, so that word is left out although it begins within the
    // selection.
    auto part = call(session, "review.tashkeelSuggest");
    ASSERT_TRUE(part);
    ASSERT_EQ(part->get("rows")->as_array()->size(), 1u);
    EXPECT_EQ(part->get("rows")->as_array()->front().get("word")->str(), "دخل");

    // The partial pass: every word with more than one vowelling, in the plain order of the forms.
    session.selection = selection_caret(doc::body_pos(1, 0));
    // A caret widens the pass to the whole body again, so the rows of the first paragraph return
    // even though the caret is in the second.
    auto partial = call(session, "review.tashkeelSuggest", json::Value::object({{"mode", "partial"}}));
    ASSERT_TRUE(partial) << partial.error().text();
    const json::Array& partial_rows = *partial->get("rows")->as_array();
    ASSERT_EQ(partial_rows.size(), 3u);
    // Whole vowellings, with the endings off: the verb عَمِلَ ends in a mark the writer did not write.
    EXPECT_EQ(forms_of(partial_rows[2]), (std::vector<std::string>{"عَمَل"}));
    EXPECT_EQ(forms_of(partial_rows[0]), (std::vector<std::string>{"دَخْل"}));
    EXPECT_EQ(partial_rows[2].get("reason")->str(), "ambiguous");
    EXPECT_TRUE(partial_rows[2].get("forms")->as_array()->front().get("prior")->is_null());

    // Mode names are matched with their case. A null mode, as in the next call, counts as not
    // given.
    EXPECT_EQ(call(session, "review.tashkeelSuggest", json::Value::object({{"mode", "Partial"}})).error().text(),
              "`mode` must be ambiguous, partial or full");
    EXPECT_TRUE(call(session, "review.tashkeelSuggest", json::Value::object({{"mode", nullptr}})));
    use_lexicon_pack(std::nullopt);
    EXPECT_EQ(call(session, "review.tashkeelSuggest").error().text(),
              "the Arabic language data is not installed, so no ambiguous words can be found");
}

TEST_F(TashkeelLexicon, ReviewRowsWrittenBackRoundTrip)
{
    auto session = session_new(doc::document_from_plain_text(kWork));
    auto listed = call(session, "review.tashkeelSuggest");
    ASSERT_TRUE(listed);
    json::Array decisions;
    // Each decision repeats the row's place and word just as they were listed, and adds the first
    // form and an action. Nothing is converted on the way, so what the review lists must be what
    // the apply command accepts.
    for (const json::Value& row : *listed->get("rows")->as_array())
        decisions.push_back(json::Value::object({{"story", *row.get("story")},
                                                 {"para", *row.get("para")},
                                                 {"start", *row.get("start")},
                                                 {"end", *row.get("end")},
                                                 {"word", *row.get("word")},
                                                 {"form", forms_of(row).front()},
                                                 {"action", "accepted"}}));
    auto applied = call(session, "review.tashkeelApply", json::Value::object({{"decisions", json::Value(std::move(decisions))}}));
    ASSERT_TRUE(applied) << applied.error().text();
    EXPECT_EQ(paragraph_text(session, 0), kWorkMarked);
    // With a caret the removal covers the whole body. The text had no marks of its own, so taking
    // the marks out gives back the original.
    session.selection = selection_caret(doc::body_pos(0, 0));
    ASSERT_TRUE(call(session, "review.tashkeelRemove"));
    EXPECT_EQ(paragraph_text(session, 0), kWork);
}

TEST_F(TashkeelLexicon, AnEndingSuggestionIsAppliedOnlyWhileItStands)
{
    const std::string text = "إن الرجل كريم";
    auto session = session_new(doc::document_from_plain_text(text));
    // The word is at byte 5, after two letters and a space, and takes 10 bytes, so at and at + 10
    // are its exact ends.
    const std::size_t at = text.find("الرجل");
    const auto params = [&](json::Value story, json::Value para, json::Value start, json::Value end, json::Value word) {
        return json::Value::object({{"story", std::move(story)}, {"para", std::move(para)}, {"start", std::move(start)},
                                    {"end", std::move(end)}, {"word", std::move(word)}});
    };
    // The first case lacks four fields and reports the story. Para 1 has the right type but is
    // refused, as the text has one paragraph. Past those checks the place and the spelling must
    // both fit: a span moved by one letter, 7 to 17, or a word with a letter more ends as no
    // longer available, and so does a right place with no ending to write.
    const struct {
        json::Value params;
        std::string error;
    } cases[] = {
        {json::Value::object({{"para", 0}}), "bad `story`"},
        {params(7, 0, at, at + 10, "الرجل"), "bad `story`"},
        {params("body", -1, at, at + 10, "الرجل"), "bad `para`"},
        {params("body", 0, 1.5, at + 10, "الرجل"), "bad `start`"},
        {params("body", 0, at, nullptr, "الرجل"), "bad `end`"},
        {params("body", 0, at, at + 10, 5), "bad `word`"},
        {params("body", 1, at, at + 10, "الرجل"), "bad `para`"},
        {params("body", 0, at, at, ""), "The ending suggestion is no longer available."},
        {params("body", 0, at + 2, at + 12, "الرجل"), "The ending suggestion is no longer available."},
        {params("body", 0, at, at + 10, "الرجال"), "The ending suggestion is no longer available."},
        // The tester reads الرجل as inna's accusative noun, but the seed's readings data cannot
        // confirm the ending: there is nothing to write.
        {params("body", 0, at, at + 10, "الرجل"), "The ending suggestion is no longer available."},
    };
    for (const auto& c : cases) {
        auto r = call(session, "review.testerCaseApply", c.params);
        ASSERT_FALSE(r) << c.params.to_compact();
        EXPECT_EQ(r.error().text(), c.error) << c.params.to_compact();
    }
    EXPECT_EQ(paragraph_text(session, 0), text);
    // Sources that name no pack give an error of their own, although the request has the word's
    // exact place. TearDown resets them.
    set_tester_sources(cvgrammar::tester::TesterSources{});
    EXPECT_EQ(call(session, "review.testerCaseApply", params("body", 0, at, at + 10, "الرجل")).error().text(),
              "Tester case data is not installed");
}

}
}

namespace calvera::engine {
namespace {

TEST(SpanEntryMatches, OnlyWholeUnsignedPositionsAndTheSameWord)
{
    // The numbers need not fit the word: الرجل takes 10 bytes, but this span is 6 long. The entry
    // is compared with the span's own fields, and no document text is involved.
    const WordSpan span{3, 9, "الرجل"};
    struct Case {
        const char* entry;
        bool matches;
    };
    // The first entry has an extra member, which does not stop a match. Positions must be whole
    // unsigned numbers, so 3.0 and -3 fail; one added mark makes it another word; and a missing
    // member, a word that is a number or an array in place of an object is a mismatch, not an
    // error.
    const Case cases[] = {
        {R"({"start": 3, "end": 9, "word": "الرجل", "proposedMark": "x"})", true},
        {R"({"start": 3.0, "end": 9, "word": "الرجل"})", false},  // a float is no position
        {R"({"start": -3, "end": 9, "word": "الرجل"})", false},
        {R"({"start": 3, "end": 10, "word": "الرجل"})", false},
        {R"({"start": 3, "end": 9, "word": "الرجلُ"})", false},
        {R"({"start": 3, "end": 9})", false},
        {R"({"start": 3, "end": 9, "word": 5})", false},
        {R"([3, 9, "الرجل"])", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const auto entry = json::parse(c.entry);
        // A table entry that is not readable JSON stops the test here, so a false result below
        // comes from the comparison itself.
        ASSERT_TRUE(entry);
        EXPECT_EQ(span_entry_matches(*entry, span), c.matches);
    }
}

}
}
