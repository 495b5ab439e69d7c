/*
 * Checks reading aloud from the text up to the commands. Sentences are cut from a document with a
 * map back to its text, words get their times from the synthesiser's marks, and voices are chosen
 * by language. A controller speaks the sentences through an external program on a worker, and the
 * commands drive it through a session. Tests that need no speech set worker_flag beforehand.
 * Others put shell scripts in place of the speech program and wait for the worker, and those that
 * need the real library or program skip themselves without it.
 */
#include "engine/cmd/review/read_aloud.h"
#include "engine/cmd/review/read_aloud_reader.h"

#include "../support/env_value.h"
#include "../support/temp_folder.h"
#include "caret_fixtures.h"
#include "doc/inline_object.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace calvera::engine {
namespace {

using namespace caret_fixtures;

// Puts the text in a single paragraph and reads it from the start with no end limit, keeping just
// the text of each sentence.
std::vector<std::string> sentence_texts(const std::string& text)
{
    const doc::Document document = document_of({{text}});
    std::vector<std::string> out;
    for (const ReadingSentence& s : read_aloud_sentences(document, body_pos(0, 0), std::nullopt, true))
        out.push_back(s.text);
    return out;
}

TEST(ReadAloudSentences, CutsWhereASentenceEnds)
{
    using Texts = std::vector<std::string>;
    // A full stop alone doesn't end a sentence: "Dr.", an initial, "fig." and "e.g." run on, while
    // "U.S." before "Then" does end one. A closing quote stays with its sentence, the Arabic
    // question mark counts as an end, and the blanks between two sentences belong to neither.
    const std::pair<std::string, Texts> cases[] = {
        {"Dr. Smith arrived. He sat.", {"Dr. Smith arrived.", "He sat."}},
        {"J. Smith came.", {"J. Smith came."}},
        {"Made in the U.S. Then sold.", {"Made in the U.S.", "Then sold."}},
        {"Wait\u2026  Go!", {"Wait\u2026", "Go!"}},
        {"He said \"Stop.\" Then left.", {"He said \"Stop.\"", "Then left."}},
        {"See fig. 3 and e.g. this. Done", {"See fig. 3 and e.g. this.", "Done"}},
        {"v1.2 is out? Yes", {"v1.2 is out?", "Yes"}},
        {"\u0647\u0644 \u062a\u0623\u062a\u064a\u061f \u0646\u0639\u0645.", {"\u0647\u0644 \u062a\u0623\u062a\u064a\u061f", "\u0646\u0639\u0645."}},
        {"   ", {}},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(sentence_texts(text), expected);
    }
}

TEST(ReadAloudSentences, ALongSentenceIsCutAtTheFirstBlankAfterSixHundredCharacters)
{
    std::string text;
    while (text.size() < 1000)
        text += "abcdefghi ";
    // The loop stops at 1000 characters, a hundred words of ten with their blanks; without the
    // last blank 999 remain.
    text.pop_back();
    const auto sentences = sentence_texts(text);
    ASSERT_EQ(sentences.size(), 2u);
    EXPECT_EQ(sentences[0].size(), 599u);  // sixty words of nine letters and their blanks
    // 599 + 1 + 399 = 999: the blank at the cut is the one character that goes missing.
    EXPECT_EQ(sentences[0].size() + 1 + sentences[1].size(), text.size());
}

// The result is the text that is read when citations are kept; the instruction is what marks the
// field as a citation.
doc::InlineObject citation_field()
{
    doc::InlineObject::Field f;
    f.instr = "CITATION Smi20 \\l 1033";
    f.result = "Smith 2020";
    return doc::InlineObject{std::move(f)};
}

TEST(ReadAloudSentences, LeftOutCitationsLeaveNoEmptyBracketsBehind)
{
    auto para = paragraph({"It was shown () . Later work [] agreed."});
    // Offsets 30 and 14 lie between the square and the round brackets. The later one goes first,
    // because an object takes three bytes and would shift the offsets after it.
    MUST(doc::insert_object_in_paragraph(para, 30, citation_field(), {}));
    MUST(doc::insert_object_in_paragraph(para, 14, citation_field(), {}));
    doc::Document document = document_of({{"x"}});
    // The document is made with a throwaway paragraph, which is then replaced by the one that
    // holds the fields.
    document.body[0] = doc::share_block(doc::Block(std::move(para)));

    const auto skipped = read_aloud_sentences(document, body_pos(0, 0), std::nullopt, true);
    ASSERT_EQ(skipped.size(), 2u);
    EXPECT_EQ(skipped[0].text, "It was shown.");
    EXPECT_EQ(skipped[1].text, "Later work agreed.");
    // Each sentence maps back onto the document text it came from.
    EXPECT_EQ(skipped[0].start, body_pos(0, 0));
    // "Later" is at 18 in the typed text, and the first field's object before it adds three bytes:
    // 21.
    EXPECT_EQ(skipped[1].start.off, 21u);

    const auto kept = read_aloud_sentences(document, body_pos(0, 0), std::nullopt, false);
    ASSERT_EQ(kept.size(), 2u);
    // With the citation kept, the brackets stay, but the blank between the closing bracket and the
    // full stop is still dropped.
    EXPECT_EQ(kept[0].text, "It was shown (Smith 2020).");
}

TEST(ReadAloudWords, SpokenCharactersAreFoundInTurnAmongTheDocumentsCharacters)
{
    // Each entry gives a byte offset, a byte length and the character. The no-break space takes
    // two bytes, so "c" is at offset 5 although it is the fifth entry.
    const std::vector<SourceChar> chars = {{0, 1, U'a'}, {1, 1, U'\t'}, {2, 1, U'b'}, {3, 2, 0x00A0}, {5, 1, U'c'}};
    struct Case {
        std::u32string wanted;  // asked one after the other from the start
        std::vector<std::optional<std::uint64_t>> found;
    };
    const Case cases[] = {
        {U"a b c", {0, 1, 2, 3, 5}},  // a blank stops at a tab and at a no-break space
        {U"abc", {0, 2, 5}},
        {U"axbc", {0, std::nullopt, std::nullopt, std::nullopt}},  // nothing after the first miss
        {U"c a", {5, std::nullopt, std::nullopt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.found.size()));
        // One cursor serves all the characters of a case. A hit moves it on, so "c a" finds "c" at
        // 5 and then has nothing left to search.
        std::size_t cursor = 0;
        std::vector<std::optional<std::uint64_t>> got;
        for (char32_t wanted : c.wanted) {
            const auto hit = next_matching_char(cursor, chars, wanted);
            got.push_back(hit ? std::optional(hit->from) : std::nullopt);
        }
        EXPECT_EQ(got, c.found);
        // The cursor may stand at the end of the list but not beyond it, which keeps a further
        // call within bounds.
        EXPECT_LE(cursor, chars.size());
    }
}

TEST(ReadAloudWords, AWordOfATidiedSentenceLandsOnItsOwnDocumentText)
{
    auto para = paragraph({"Later work [] agreed."});
    // Offset 12 is between the two square brackets.
    MUST(doc::insert_object_in_paragraph(para, 12, citation_field(), {}));
    doc::Document document = document_of({{"x"}});
    document.body[0] = doc::share_block(doc::Block(std::move(para)));
    const auto sentences = read_aloud_sentences(document, body_pos(0, 0), std::nullopt, true);
    ASSERT_EQ(sentences.size(), 1u);
    const ReadingSentence& sentence = sentences[0];
    ASSERT_EQ(sentence.text, "Later work agreed.");

    // The marks count characters of the spoken text, where the brackets and a blank are gone.
    const std::vector<SpokenWordMark> marks = {{0, 5, 0}, {6, 4, 300}, {11, 6, 650}, {40, 3, 900}};
    const std::vector<TimedWord> words = timed_words(sentence.text, sentence.source, sentence.start, marks);
    ASSERT_EQ(words.size(), 3u) << "a mark past the text has no word";
    // In the document "agreed" comes after "Later work " (11 bytes), a bracket, the object, a
    // bracket and a blank: 11 + 1 + 3 + 1 + 1 = 17, and its six letters end at 23. In the spoken
    // text the same word starts at 11.
    const std::pair<std::uint64_t, std::uint64_t> expected[] = {{0, 5}, {6, 10}, {17, 23}};  // the object is 3 bytes
    for (std::size_t i = 0; i < words.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(words[i].start, body_pos(0, expected[i].first));
        EXPECT_EQ(words[i].end, body_pos(0, expected[i].second));
    }
    // The word is the last one whose time has come: "agreed" starts at 650, so 649 still gives
    // "work", and a time far past the end stays on the last word. An empty list has no word to
    // give.
    EXPECT_EQ(word_at(words, 0), &words[0]);
    EXPECT_EQ(word_at(words, 649), &words[1]);
    EXPECT_EQ(word_at(words, 5000), &words[2]);
    EXPECT_EQ(word_at({}, 10), nullptr);
}

TEST(ReadAloudWords, TheSynthesiserTimesEveryWordAtTheSpeedTheProgramIsGiven)
{
    // A plain voice is tried first. If even that gives no marks, the test is skipped instead of
    // failing.
    if (!speech_word_marks("Hello.", "en", 180))
        GTEST_SKIP() << "the speech synthesiser's library is not installed";
    struct Case {
        std::string text;
        std::string voice;
        std::vector<std::pair<std::size_t, std::size_t>> words;  // characters: start, length
    };
    const Case cases[] = {
        {"Hello brave new world.", "gmw/en-US", {{0, 5}, {6, 5}, {12, 3}, {16, 5}}},
        {"Zo\u00eb said no.", "en", {{0, 3}, {4, 4}, {9, 2}}},
        {"\u0645\u0631\u062d\u0628\u0627 \u0628\u0643\u0645.", "ar", {{0, 5}, {6, 3}}},
        // The vowel marks count as characters of their word, so its highlight covers them.
        {"\u0630\u064e\u0647\u064e\u0628\u064e \u0627\u0644\u0637\u064e\u0651\u0627\u0644\u0650\u0628\u064f.",
         "ar", {{0, 6}, {7, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto marks = speech_word_marks(c.text, c.voice, 180);
        ASSERT_TRUE(marks);
        std::vector<std::pair<std::size_t, std::size_t>> words;
        for (const SpokenWordMark& mark : *marks)
            words.emplace_back(mark.start, mark.length);
        EXPECT_EQ(words, c.words);
        // The times have to rise strictly. Two words at the same moment couldn't both be shown,
        // since word_at answers with a single word.
        for (std::size_t i = 1; i < marks->size(); ++i)
            EXPECT_GT((*marks)[i].ms, (*marks)[i - 1].ms);
    }
    const auto slow = speech_word_marks("Hello brave new world.", "gmw/en-US", 90);
    const auto fast = speech_word_marks("Hello brave new world.", "gmw/en-US", 360);
    ASSERT_TRUE(slow && fast && slow->size() == 4 && fast->size() == 4);
    // The speeds differ by a factor of four. Asking for just more than twice leaves room for
    // timing that doesn't scale exactly.
    EXPECT_GT(slow->back().ms, 2 * fast->back().ms) << "the words come at the speed asked for";
    EXPECT_FALSE(speech_word_marks("Hello.", "no-such-voice-here", 180)) << "no timing with another voice";
    EXPECT_FALSE(speech_word_marks("", "en", 180));
}

TEST(ReadAloudSentences, StartAndLimitBoundTheReading)
{
    const doc::Document document = document_of({{"One. Two."}, {"Three. Four."}, {"Five."}});
    // "One. " is five characters long, so offset 5 is where "Two." starts and the reading begins
    // there.
    const auto from_caret = read_aloud_sentences(document, body_pos(0, 5), std::nullopt, true);
    ASSERT_EQ(from_caret.size(), 4u);
    EXPECT_EQ(from_caret[0].text, "Two.");
    // The end at offset 6 is right after "Three.", which keeps "Four." out.
    const auto selection = read_aloud_sentences(document, body_pos(0, 5), body_pos(1, 6), true);
    ASSERT_EQ(selection.size(), 2u);
    EXPECT_EQ(selection[1].text, "Three.");
    // The start is at the end of the last paragraph, so no sentence is left.
    EXPECT_TRUE(read_aloud_sentences(document, body_pos(2, 5), std::nullopt, true).empty());
}

TEST(ReadAloudVoices, LanguageOfTextAndVoiceChoice)
{
    // The letters weigh more than the fallback: Arabic ones give "ar" even after digits, and Latin
    // ones give English, so "de-DE" is dropped for "hello" while "en-GB" is kept. The Cyrillic row
    // takes its fallback, and digits without a fallback give "en-US".
    const std::tuple<std::string_view, std::optional<std::string_view>, std::string_view> languages[] = {
        {"12 \u0645\u0631\u062d\u0628\u0627", std::nullopt, "ar"},
        {"hello", "de-DE", "en-US"},
        {"hello", "en-GB", "en-GB"},
        {"\u043f\u0440\u0438\u0432\u0435\u0442", "de-DE", "de-DE"},
        {"42", std::nullopt, "en-US"},
    };
    for (const auto& [text, fallback, expected] : languages) {
        SCOPED_TRACE(std::string(text));
        EXPECT_EQ(text_language({}, text, fallback), expected);
    }
    // A language stated for the text wins over what its letters suggest.
    EXPECT_EQ(text_language("fr", "hello", std::nullopt), "fr");

    std::map<std::string, LanguageVoice, std::less<>> voices{{"ar", {"sem/ar", 1.5f}}, {"en-US", {std::nullopt, 2.0f}}};
    // The tag is looked up without regard to case, and "en-GB" falls back on the entry for another
    // kind of English. "fr" shares its language with no entry and gets nothing.
    EXPECT_EQ(voice_choice_for_language(voices, "EN-US")->rate, 2.0f);
    EXPECT_EQ(voice_choice_for_language(voices, "en-GB")->rate, 2.0f);
    EXPECT_FALSE(voice_choice_for_language(voices, "fr"));

    const std::vector<VoiceInfo> english{{"gmw/en-US", "English_(America)", "en-US"}};
    std::vector<ReadingSentence> sentences(3);
    sentences[0].lang = "en-US";
    sentences[1].lang = "en-GB";
    sentences[2].lang = "ar-EG";
    const VoiceCoverage coverage = voice_coverage(sentences, english, {});
    // The numbers are indexes of sentences. The American voice also covers "en-GB", so just the
    // third sentence is left out and its language reported.
    EXPECT_EQ(coverage.speakable, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(coverage.missing, std::vector<std::string>{"ar-EG"});
    // A chosen voice of another language does not count.
    EXPECT_FALSE(find_voice_for_language(english, "ar", std::string_view("gmw/en-US")));
}

TEST(ReadAloudVoices, ReadsTheSpeechProgramsVoiceList)
{
    // The heading, an empty line and a row without a file column give no entry, so the list can be
    // passed through line by line without sorting these out first.
    EXPECT_FALSE(parse_voice_line("Pty Language       Age/Gender VoiceName          File          Other Languages"));
    EXPECT_FALSE(parse_voice_line(""));
    EXPECT_FALSE(parse_voice_line(" 5  af  --/M  Afrikaans"));
    const auto entry = parse_voice_line(" 2  en_US           --/M      English_(America)  gmw/en-US     (en 10)");
    ASSERT_TRUE(entry);
    // The underscore of the listing comes back as a hyphen, the form in which languages are
    // compared elsewhere.
    EXPECT_EQ(entry->language, "en-US");
    EXPECT_EQ(entry->name, "English_(America)");
    EXPECT_EQ(entry->file, "gmw/en-US");
}

TEST(ReadAloudController, RatesPositionsAndVoices)
{
    // Finite rates are clamped to 0.5 and 3, so 10 becomes 3. Infinity is handled like NaN and
    // gives the normal rate 1, not the upper bound.
    const std::pair<float, float> rates[] = {{NAN, 1.0f}, {INFINITY, 1.0f}, {-INFINITY, 1.0f},
                                             {0.1f, 0.5f}, {10.0f, 3.0f},  {1.25f, 1.25f}};
    for (const auto& [given, expected] : rates)
        EXPECT_EQ(normal_reading_rate(given), expected) << given;

    ReadAloudController reader;
    reader.worker_flag = true;  // holds each sentence without speaking
    reader.move_sentence(1);
    EXPECT_EQ(reader.status(), ReadingStatus::Stopped) << "nothing loaded";
    // An empty list still opens the reader, but there is nothing to play, so it stays stopped.
    reader.load_sentences({});
    EXPECT_TRUE(reader.open);
    EXPECT_EQ(reader.status(), ReadingStatus::Stopped);
    reader.load_sentences(std::vector<ReadingSentence>(3));
    // The argument is a step from the current sentence. Three sentences have the indexes 0 to 2,
    // so 5 steps forward stop at 2 and 9 steps back stop at 0.
    reader.move_sentence(5);
    EXPECT_EQ(reader.status_json().get("index")->u64(), 2u);
    reader.move_sentence(-9);
    EXPECT_EQ(reader.status_json().get("index")->u64(), 0u);
    reader.toggle_play_pause();
    EXPECT_EQ(reader.status(), ReadingStatus::Paused);
    {
        // As the worker leaves it after the last sentence.
        std::lock_guard lock(reader.state()->mutex);
        reader.state()->index = 3;
        reader.state()->status = ReadingStatus::Stopped;
    }
    // Index 3 is one past the last of three sentences. Playing from there starts over at 0, and
    // the jump raises position_generation by exactly one.
    const auto generation = reader.state()->position_generation;
    reader.toggle_play_pause();
    EXPECT_EQ(reader.status(), ReadingStatus::Playing);
    EXPECT_EQ(reader.status_json().get("index")->u64(), 0u);
    EXPECT_EQ(reader.state()->position_generation, generation + 1);

    // The two spellings name the same language, so the second call replaces the first entry and
    // its spelling becomes the key. The rate 9 is clamped to 3 on the way in.
    reader.set_language_voice("en-US", {std::nullopt, 2.0f});
    reader.set_language_voice("EN-us", {"gmw/en", 9.0f});
    auto voices = reader.language_voices();
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_EQ(voices.begin()->first, "EN-us");
    EXPECT_EQ(voices.begin()->second.rate, 3.0f);
    // A tag with an underscore and one of 65 letters are both ignored, and the map keeps its
    // single entry.
    reader.set_language_voice("en_US", {});
    reader.set_language_voice(std::string(65, 'a'), {});
    EXPECT_EQ(reader.language_voices().size(), 1u);
    // Far more languages than fit. Once the map holds kMaxLanguageVoices entries, new ones are
    // dropped without a report.
    for (int i = 0; i < 600; ++i)
        reader.set_language_voice("x" + std::to_string(i), {});
    EXPECT_EQ(reader.language_voices().size(), kMaxLanguageVoices);
    reader.set_language_voice("en-us", {std::nullopt, 1.5f});
    EXPECT_EQ(reader.language_voices().count("en-us"), 1u) << "a known language is still replaced";
    reader.stop_reading();
    EXPECT_FALSE(reader.open);
}

TEST(ReadAloudController, ReleasingTheReaderStopsIt)
{
    // The state is shared, so the test's own pointer keeps it alive after the reader is gone. The
    // count taken before shows that the destructor records its stop as one change.
    std::shared_ptr<SpeechState> state;
    std::uint64_t changes = 0;
    {
        ReadAloudController reader;
        state = reader.state();
        changes = state->change_count;
    }
    EXPECT_EQ(state->status, ReadingStatus::Stopped);
    EXPECT_EQ(state->change_count, changes + 1);
}

// Speech programs of the test's own: each answers --voices with one English voice, and otherwise
// writes its arguments and standard input to the log, then does what its body says.
class FakeSpeech {
public:
    // The log gets the arguments, then standard input, then a line end, so text sent without a
    // line end still closes its own line. `$$` is the shell's process id; a body that starts with
    // exec keeps that id, and the pid file then names the program that is really running.
    explicit FakeSpeech(std::string_view body)
    {
        const std::string path = m_folder / "speak";
        std::ofstream script(path);
        script << "#!/bin/sh\n"
               << "if [ \"$1\" = --voices ]; then\n"
               << "  echo 'Pty Language Age/Gender VoiceName File Other Languages'\n"
               << "  echo ' 2  en-US  --/M  English_(America)  gmw/en-US'\n"
               << "  exit 0\nfi\n"
               << "echo \"$@\" >> '" << log_path() << "'\n"
               << "cat >> '" << log_path() << "'\necho >> '" << log_path() << "'\n"
               << "echo $$ > '" << (m_folder / "pid") << "'\n"
               << body << "\n";
        // Closing writes out what is still buffered, and Linux refuses to execute a file that is
        // still open for writing.
        script.close();
        ::chmod(path.c_str(), 0755);
    }
    std::string program() const { return m_folder / "speak"; }
    std::string log_path() const { return m_folder / "log"; }
    // A path that is never created, for a speech program that can't be started.
    std::string missing() const { return m_folder / "not-there"; }
    // Reads the whole log afresh on each call; before the script has spoken there is no file, and
    // the result is empty.
    std::string log() const
    {
        std::ifstream in(log_path());
        std::stringstream out;
        out << in.rdbuf();
        return out.str();
    }
    std::string pid_path() const { return m_folder / "pid"; }

private:
    testing_support::TempFolder m_folder;
};

// The sentences all get the same place in the document, because the tests that use them check what
// is spoken and not where it stands.
std::vector<ReadingSentence> english(std::initializer_list<std::string_view> texts)
{
    std::vector<ReadingSentence> out;
    for (std::string_view text : texts)
        out.push_back({std::string(text), "en-US", body_pos(0, 0), body_pos(0, 1)});
    return out;
}

// Asks every ten milliseconds for up to twenty seconds, so a slow machine still passes and a hang
// becomes a failed assertion. The condition is asked before the clock, so one that came true
// during the last sleep still counts.
bool wait_for(const std::function<bool()>& done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

TEST(ReadAloudSpeech, SpeaksEachSentenceThroughTheProgramAtItsRate)
{
    // Declared before the reader and so destroyed after it, which keeps the script in place while
    // the reader shuts down.
    FakeSpeech speech("exit 0");
    ReadAloudController reader;
    // The first program can't be started, so a filled log also proves that the next name is tried.
    reader.state()->programs.names = {speech.missing(), speech.program()};
    // Set before the sentences are loaded, since loading starts the speech. The log shows `-s 90`,
    // half of the 180 that goes with rate 1.
    reader.set_rate(0.5f);
    reader.load_sentences(english({"First one.", "Second one."}));
    ASSERT_TRUE(wait_for([&] { return !reader.worker_running(); }));
    EXPECT_EQ(reader.status(), ReadingStatus::Stopped);
    EXPECT_FALSE(reader.last_error());
    // The voice comes from the script's own answer to --voices, and each sentence is a run of its
    // own, in order.
    EXPECT_EQ(speech.log(), "-s 90 -v gmw/en-US --stdin\nFirst one.\n"
                            "-s 90 -v gmw/en-US --stdin\nSecond one.\n");
}

TEST(ReadAloudSpeech, FailuresEndTheReadingWithTheirText)
{
    {
        FakeSpeech speech("exit 0");
        ReadAloudController reader;
        reader.state()->programs.names = {speech.missing()};
        reader.load_sentences(english({"Hello."}));
        ASSERT_TRUE(wait_for([&] { return !reader.worker_running(); }));
        EXPECT_EQ(reader.status(), ReadingStatus::Stopped);
        // Just the start is compared, because the text after the colon describes the failed start
        // and isn't fixed by this test.
        EXPECT_TRUE(reader.last_error().value_or("").starts_with("Read Aloud couldn't start the speech program: "));
    }
    {
        FakeSpeech speech("exit 1");
        ReadAloudController reader;
        reader.state()->programs.names = {speech.program()};
        reader.load_sentences(english({"Hello.", "Never spoken."}));
        ASSERT_TRUE(wait_for([&] { return !reader.worker_running(); }));
        // The same text has to reach both the reader's own error and the status that the interface
        // gets.
        EXPECT_EQ(reader.last_error().value_or(""), "Read Aloud speech program exited with exit status 1");
        EXPECT_EQ(reader.status_json().get("error")->str(), "Read Aloud speech program exited with exit status 1");
    }
}

TEST(ReadAloudSpeech, AFailedSpeechProgramsLastLineOfErrorsReachesTheError)
{
    struct Case {
        std::string_view body;
        std::optional<std::string> error;
    };
    const std::string prefix = "Read Aloud speech program exited with ";
    // Backslashes are read twice: C++ turns `\\n` into `\n`, and the shell's printf turns that
    // into a line end. The bound is 300 bytes. In the row about split characters, 299 times "x"
    // and a two-byte letter make 301, so the letter is dropped whole and 299 remain. The row with
    // 300000 line ends would hang if standard error were read only after the program had ended,
    // because the program would block on a full pipe.
    const Case cases[] = {
        {"echo 'reading the voice' >&2; echo 'cannot open the audio device' >&2; exit 1",
         prefix + "exit status 1: cannot open the audio device"},
        // Blank lines and carriage returns after the message do not hide it.
        {"printf 'early\\nthe last one\\r\\n\\n   \\n' >&2; exit 3", prefix + "exit status 3: the last one"},
        // A line without its end counts, with its tab flattened.
        {"printf 'no\\tvoice' >&2; exit 2", prefix + "exit status 2: no voice"},
        // One line without end is cut at its bound.
        {"head -c 100000 /dev/zero | tr '\\0' x >&2; exit 1", prefix + "exit status 1: " + std::string(300, 'x')},
        // A cut never splits a character.
        {"{ printf '%0299d' 0 | tr 0 x; printf '\xc3\xa9 and more'; } >&2; exit 1",
         prefix + "exit status 1: " + std::string(299, 'x')},
        // The pipe is read while the program runs, so one that writes more than a pipe holds ends.
        {"head -c 300000 /dev/zero | tr '\\0' '\\n' >&2; echo 'after much' >&2; exit 1",
         prefix + "exit status 1: after much"},
        {"echo 'dying' >&2; kill -9 $$", prefix + "signal 9 (Killed): dying"},
        {"exit 1", prefix + "exit status 1"},
        // Warnings of a program that succeeds are no error.
        {"echo 'a warning' >&2; exit 0", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // Each row gets a fresh script and reader, so no error can carry over from the row before.
        FakeSpeech speech(c.body);
        ReadAloudController reader;
        reader.state()->programs.names = {speech.program()};
        reader.load_sentences(english({"Hello."}));
        ASSERT_TRUE(wait_for([&] { return !reader.worker_running(); }));
        EXPECT_EQ(reader.status(), ReadingStatus::Stopped);
        EXPECT_EQ(reader.last_error(), c.error);
    }
}

// Signal 0 delivers nothing and just tells whether the process exists and may be signalled. A
// missing or still empty file leaves the pid at 0, which counts as not alive; without that test,
// kill with 0 would address the caller's own process group.
bool process_alive(const std::string& pid_path)
{
    std::ifstream in(pid_path);
    int pid = 0;
    in >> pid;
    return pid > 0 && ::kill(pid, 0) == 0;
}

TEST(ReadAloudSpeech, PausingKillsTheSpeechAndResumingSaysTheSentenceAgain)
{
    // With exec, sleep takes over the shell's process id, so the pid file names the very process
    // that the pause has to end. Without it, killing the shell could leave sleep running.
    FakeSpeech speech("exec sleep 30");
    ReadAloudController reader;
    reader.state()->programs.names = {speech.program()};
    reader.load_sentences(english({"A long sentence."}));
    ASSERT_TRUE(wait_for([&] { return process_alive(speech.pid_path()); }));
    reader.toggle_play_pause();
    ASSERT_TRUE(wait_for([&] { return !process_alive(speech.pid_path()); })) << "the pause silences it";
    EXPECT_EQ(reader.status(), ReadingStatus::Paused);
    ::unlink(speech.pid_path().c_str());
    // The old pid file is gone by now, so the wait below can be met only by a second run that
    // writes a new one. Index 0 afterwards shows that it is the same sentence.
    reader.toggle_play_pause();
    ASSERT_TRUE(wait_for([&] { return process_alive(speech.pid_path()); }));
    EXPECT_EQ(reader.status_json().get("index")->u64(), 0u);
    reader.stop_reading();
    ASSERT_TRUE(wait_for([&] { return !reader.worker_running() && !process_alive(speech.pid_path()); }));
}

TEST(ReadAloudSpeech, TheWordBeingSpokenIsReportedUntilTheReadingStops)
{
    if (!speech_word_marks("Hello.", "gmw/en-US", 180))
        GTEST_SKIP() << "the speech synthesiser's library is not installed";
    // The script makes no sound and just stays alive, so the words move on by the synthesiser's
    // times while the sentence counts as being spoken.
    FakeSpeech speech("exec sleep 30");
    const doc::Document document = document_of({{"Hello brave new world."}});
    ReadAloudController reader;
    reader.state()->programs.names = {speech.program()};
    reader.load_sentences(read_aloud_sentences(document, body_pos(0, 0), std::nullopt, true));
    // Gives no value while the status has no word, so the waits below keep asking instead of
    // reading through a null.
    const auto word_start = [&]() -> std::optional<std::uint64_t> {
        const json::Value status = reader.status_json();
        const json::Value* word = status.get("word");
        if (!word || word->is_null())
            return std::nullopt;
        return word->get("start")->get("off")->u64();
    };
    // The words come one after the other as the program says them, each over its own text.
    ASSERT_TRUE(wait_for([&] { return word_start() == 6u; })) << "brave";
    EXPECT_EQ(reader.follow_range(), (std::pair{body_pos(0, 6), body_pos(0, 11)}));
    ASSERT_TRUE(wait_for([&] { return word_start() == 16u; })) << "world";
    EXPECT_EQ(reader.status_json().get("word")->get("end")->get("off")->u64(), 21u);
    reader.stop_reading();
    // Checked without waiting: the word has to disappear as soon as the reading is stopped, even
    // if the worker is still finishing.
    EXPECT_TRUE(reader.status_json().get("word")->is_null());
    ASSERT_TRUE(wait_for([&] { return !reader.worker_running() && !process_alive(speech.pid_path()); }));
}

TEST(ReadAloudSpeech, TheInstalledSpeechProgramSpeaksAndStops)
{
    if (list_installed_voices().empty())
        GTEST_SKIP() << "espeak-ng is not installed";
    // No sound card here: the sound goes to a null device, which the program takes as played. The
    // sound server's client keeps its runtime folder in the test's folder, not in the shared one.
    testing_support::TempFolder folder;
    std::ofstream(folder / "asound.conf") << "pcm.!default { type null }\nctl.!default { type hw card 0 }\n";
    // Both variables are set before the reader loads anything, because a program takes over its
    // environment at the moment it is started.
    const testing_support::EnvValue alsa("ALSA_CONFIG_PATH", folder / "asound.conf");
    const testing_support::EnvValue pulse("PULSE_RUNTIME_PATH", folder / "pulse");
    ReadAloudController reader;
    std::vector<ReadingSentence> sentences = english({"Hello.", "This sentence is long enough to be stopped."});
    sentences.push_back({"\u0645\u0631\u062d\u0628\u0627.", "ar", body_pos(0, 0), body_pos(0, 1)});
    reader.load_sentences(std::move(sentences));
    // Ends when the second sentence is reached or when the worker has given up, so a failing
    // program doesn't hold the test for the full twenty seconds. The error check below then tells
    // the two apart.
    ASSERT_TRUE(wait_for([&] { return reader.status_json().get("index")->u64() >= 1 || !reader.worker_running(); }));
    reader.stop_reading();
    ASSERT_TRUE(wait_for([&] { return !reader.worker_running(); }));
    // The error is dereferenced only when the expectation fails, which is exactly when there is
    // one.
    EXPECT_FALSE(reader.last_error()) << *reader.last_error();
    EXPECT_TRUE(reader.missing_languages().empty()) << "espeak-ng has English and Arabic voices";
}

TEST(ReadAloudCommands, ScopesParametersAndRefusals)
{
    auto session = session_at(document_of({{"One. Two."}, {"Three."}}), body_pos(1, 6));
    // Set before the first command, so that the reading commands below change the state without
    // speaking.
    session_reader(session).worker_flag = true;

    // 1e300 doesn't fit in a float and is refused, whereas the 10 below is clamped to 3. The
    // number may come as `value` or as `rate`.
    auto refused = execute(session, "readAloud.speed", json::Value::object({{"value", 1e300}}));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "bad parameters: `value` (number, 0.5…3) is required");
    EXPECT_EQ(run(session, "readAloud.speed", json::Value::object({{"rate", 2}})).get("rate")->f64(), 2.0);
    EXPECT_EQ(run(session, "readAloud.speed", json::Value::object({{"value", 10}})).get("rate")->f64(), 3.0);

    // The session has just a caret, so a reading limited to the selection is refused instead of
    // falling back on the whole text.
    auto no_selection = execute(session, "review.readAloud", json::Value::object({{"scope", "selection"}}));
    ASSERT_FALSE(no_selection);
    EXPECT_EQ(no_selection.error().message(), "there's no selection to read");
    auto bad_scope = execute(session, "review.readAloud", json::Value::object({{"scope", "page"}}));
    ASSERT_FALSE(bad_scope);
    EXPECT_EQ(bad_scope.error().message(), "bad parameters: invalid reading scope");

    // At the very end of the story the reading starts over from its start.
    json::Value status = run(session, "review.readAloud");
    EXPECT_EQ(status.get("state")->str(), "playing");
    EXPECT_EQ(status.get("count")->u64(), 3u);
    EXPECT_EQ(status.get("current")->get("text")->str(), "One.");
    // Without a scope a second call only pauses.
    EXPECT_EQ(run(session, "review.readAloud").get("state")->str(), "paused");
    // Moving on works while paused, and the index goes from 0 to 1.
    EXPECT_EQ(run(session, "readAloud.next").get("index")->u64(), 1u);
    // Toggling citations while paused leaves the reading paused.
    status = run(session, "readAloud.skipCitations");
    // A fresh reader leaves citations out, so the first toggle turns that off.
    EXPECT_FALSE(status.get("skipCitations")->boolean());
    EXPECT_EQ(status.get("state")->str(), "paused");

    EXPECT_EQ(execute(session, "readAloud.voice", json::Value::object({{"lang", "en_US"}})).error().message(),
              "bad parameters: `lang` (BCP 47) is required");
    // One character over the limit; the next call shows that 4096 is still accepted.
    EXPECT_EQ(execute(session, "readAloud.voice",
                      json::Value::object({{"lang", "en-US"}, {"voice", std::string(4097, 'v')}}))
                  .error()
                  .message(),
              "bad parameters: voice id too long");
    status = run(session, "readAloud.voice", json::Value::object({{"lang", "en-US"}, {"voice", std::string(4096, 'v')}}));
    // No rate was given with the voice, so the language takes the reader's 3.0, which the clamped
    // 10 left behind.
    EXPECT_EQ(status.get("languages")->get("en-US")->get("rate")->f64(), 3.0) << "the reader's rate by default";
    // A null voice goes back to the automatic choice, the language's rate kept.
    run(session, "readAloud.voice", json::Value::object({{"lang", "en-US"}, {"rate", 1.5}}));
    run(session, "readAloud.voice", json::Value::object({{"lang", "en-US"}, {"voice", json::Value()}}));
    const auto automatic = session_reader(session).language_voices();
    ASSERT_TRUE(automatic.contains("en-US"));
    EXPECT_FALSE(automatic.at("en-US").voice);
    EXPECT_FLOAT_EQ(automatic.at("en-US").rate, 1.5f);
    // Unlike the citations command, this one doesn't toggle: without a value it is refused.
    EXPECT_EQ(execute(session, "readAloud.follow", json::Value::object()).error().message(),
              "bad parameters: `value` (bool) is required");
    EXPECT_FALSE(run(session, "readAloud.follow", json::Value::object({{"value", false}})).get("followText")->boolean());

    status = run(session, "readAloud.stop");
    EXPECT_EQ(status.get("state")->str(), "stopped");
    // Stopping also closes the reader, and the status has no current sentence any more.
    EXPECT_FALSE(status.get("open")->boolean());
    EXPECT_TRUE(status.get("current")->is_null());
    EXPECT_TRUE(wait_for([&] { return !session_reader(session).worker_running(); }));

    // An empty paragraph gives no sentences, so the command is refused instead of opening a
    // reading with nothing in it.
    auto empty = session_at(document_of({{""}}), body_pos(0, 0));
    session_reader(empty).worker_flag = true;
    EXPECT_EQ(execute(empty, "readAloud.playPause", json::Value::object()).error().message(),
              "there's nothing to read");
}

}
}
