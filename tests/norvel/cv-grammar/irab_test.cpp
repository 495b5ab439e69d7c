/*
 * Pins down three steps around I'rab readings: checking that a reading fits its word, turning a
 * dictionary's JSON answer into such readings, and reducing a sentence to a key. The helpers build
 * an input, run one call and flatten its result to "ok" or the error's text, so a table row needs
 * just an input and one expected string. Offsets here count UTF-8 bytes, two for each Arabic
 * letter or mark, and a piece runs from its start up to, but not including, its end.
 */
#include "engines/cv-grammar/irab/mapping.h"
#include "engines/cv-grammar/irab/validation.h"

#include "json/reader.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::cvgrammar::irab {
namespace {

// Flattening success and failure into one string lets the tests compare the exact error, with its
// piece number and offsets.
std::string check(const IrabReading& r)
{
    auto ok = validate_irab_answer(r);
    return ok ? std::string("ok") : irab_answer_error_text(ok.error());
}

// Piece texts are copied from the word, so a case can go wrong through its offsets alone. A
// reversed or overlong cut gets an empty text, since substr would throw for a start past the end,
// but keeps its offsets: {2, 8} in the 6-byte كتب still reaches the validator as 2 to 8.
IrabReading reading(std::string text, std::vector<std::pair<std::size_t, std::size_t>> cuts)
{
    IrabReading r;
    r.text = std::move(text);
    for (const auto& [s, e] : cuts)
        r.pieces.push_back(MappedPiece{e <= r.text.size() && s <= e ? r.text.substr(s, e - s) : std::string(), std::nullopt, s, e, PieceKind::Other});
    return r;
}

TEST(IrabValidation, PiecesCoverTheWordOnWholeLetters)
{
    // كَتَبَ: ك (0-2) fatha (2-4) ت (4-6) fatha (6-8) ب (8-10) fatha (10-12).
    const std::string kataba = "كَتَبَ";
    struct Case {
        std::string text;
        std::vector<std::pair<std::size_t, std::size_t>> cuts;
        std::string expected;
    };
    // The expected texts also fix which fault is reported when several apply. {0, 2}, {2, 2}
    // leaves four bytes uncovered, yet the empty piece is named; {2, 8} carries an empty text from
    // the helper, yet the bounds are named. In "abcdef" piece 1 should start at 2, where piece 0
    // ended, but starts at 4. {0, 1} cuts through the two bytes of ك.
    const Case cases[] = {
        {"", {}, "ok"},
        {"كتب", {}, "IncompleteCoverage { covered: 0, length: 6 }"},
        {"abcdef", {{0, 2}, {4, 6}}, "Coverage { piece: 1, expected: 2, found: 4 }"},
        {"كتب", {{0, 1}, {1, 6}}, "CharBoundary { piece: 0, offset: 1 }"},
        {kataba, {{0, 2}, {2, 12}}, "CombiningBoundary { piece: 0, offset: 2 }"},  // between ك and its fatha
        {kataba, {{0, 4}, {4, 12}}, "ok"},
        {"كـتب", {{0, 2}, {2, 8}}, "ok"},  // before a tatweel
        {"كتب", {{0, 2}, {2, 2}}, "EmptyPiece { piece: 1 }"},
        {"كتب", {{0, 2}, {2, 8}}, "OutOfBounds { piece: 1 }"},
        {"كتب", {{0, 2}, {2, 4}}, "IncompleteCoverage { covered: 4, length: 6 }"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(check(reading(c.text, c.cuts)), c.expected) << c.text;
    IrabReading longer = reading("كتب", {{0, 6}});
    // The offsets stay 0 to 6 and cover the word, so just the comparison of the piece's text with
    // the word's bytes can fail.
    longer.pieces[0].text += "x";
    EXPECT_EQ(check(longer), "TextMismatch { piece: 0 }");
}

TEST(IrabValidation, RolesAndCases)
{
    EXPECT_EQ(irab_role_name("Khabar"), std::optional<std::string_view>("Khabar"));
    EXPECT_EQ(irab_role_name("MudafIlayh"), std::optional<std::string_view>("MudafIlayh"));
    for (const char* bad : {"khabar", "Khabar ", "", "Subject"})
        EXPECT_EQ(irab_role_name(bad), std::nullopt) << bad;
    // One piece spans the word, which keeps coverage valid while role and case vary below.
    IrabReading r = reading("الطَّالِبُ", {{0, std::string("الطَّالِبُ").size()}});
    EXPECT_EQ(check(r), "ok");
    r.role = "khabar";
    EXPECT_EQ(check(r), "InvalidRole");
    r.role = "Fail";
    r.case_ = CaseMark{"nominative", "roles"};
    for (std::uint8_t trust : {0, 2, 3}) {
        r.case_trust = trust;
        EXPECT_EQ(check(r), "ok");
    }
    // A trust value outside the accepted 0, 2 and 3 is refused even though the role is still
    // valid.
    for (std::uint8_t trust : {1, 4}) {
        r.case_trust = trust;
        EXPECT_EQ(check(r), "UntrustedCase");
    }
    // Trust 0 passed above with a role set; the same case without a role is refused.
    r.role.reset();
    r.case_trust = 0;
    EXPECT_EQ(check(r), "UntrustedCase");
    r.case_.reset();
    r.case_trust = 1;
    EXPECT_EQ(check(r), "ok");  // without a case the trust is not looked at
}

// ASSERT_TRUE cannot be used in a function that returns a value, so bad JSON is recorded as a
// failure and a default value is returned instead of dereferencing an empty result.
json::Value parse(std::string_view text)
{
    auto v = json::parse(text);
    EXPECT_TRUE(v) << text;
    return v ? std::move(*v) : json::Value();
}

std::string mapped(std::string_view answer, std::string_view word)
{
    auto out = map_dictionary_json(parse(answer), word);
    return out ? std::string("ok") : out.error().display();
}

TEST(IrabMapping, AnswersThatCannotBeMapped)
{
    const char* word = "كَتَبَ";
    struct Case {
        const char* answer;
        std::string expected;
    };
    // The whole answer fails if one reading is bad: an unknown or repeated id in the second
    // reading is enough. In the gap case piece 0 ends at 4 and piece 1 starts at 8. In the last
    // case the boundary at 10 moves past the fatha to 12, which leaves piece 1 running from 12 to
    // 12.
    const Case cases[] = {
        {R"({"error": "no data"})", R"(engine unavailable: "no data")"},
        {R"([1, 2])", "engine unavailable: dictionary answer has no readings list"},
        {R"({"word": "x"})", "engine unavailable: dictionary answer has no readings list"},
        {R"({"readings": {}})", "engine unavailable: dictionary answer has no readings list"},
        {R"({"readings": [{"reading_id": "r1"}]})", "engine unavailable: dictionary answer: reading without rank"},
        {R"({"readings": [{"rank": 1, "reading_id": "unknown", "pos": "verb"}]})", "engine unavailable: dictionary reading id mismatch"},
        {R"({"readings": [{"rank": 1, "pos": "verb"}, {"rank": 2, "reading_id": "unknown"}]})", "engine unavailable: dictionary reading id mismatch"},
        {R"({"readings": [{"rank": 1, "reading_id": "r1", "pos": "verb", "pieces": [{"kind": "stem", "text": "كَتَبَ", "start": 0, "end": 12}]},
                          {"rank": 2, "reading_id": "r1", "pos": "verb"}]})",
         "engine unavailable: duplicate dictionary reading id"},
        // A gap between the pieces fails before any mapping.
        {R"({"readings": [{"rank": 1, "reading_id": "r1", "pos": "verb", "pieces": [{"kind": "stem", "text": "كَ", "start": 0, "end": 4},
                          {"kind": "suffix", "text": "بَ", "start": 8, "end": 12}]}]})",
         "invalid I'rab data: Coverage { piece: 1, expected: 4, found: 8 }"},
        // A piece of marks only, after a letter, is swallowed by the piece before it.
        {R"({"readings": [{"rank": 1, "reading_id": "r1", "pos": "verb", "pieces": [{"kind": "stem", "text": "كَتَب", "start": 0, "end": 10},
                          {"kind": "suffix", "text": "َ", "start": 10, "end": 12}]}]})",
         "invalid I'rab data: EmptyPiece { piece: 1 }"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mapped(c.answer, word), c.expected) << c.answer;
}

TEST(IrabMapping, MarksJoinThePieceBeforeTheBoundary)
{
    // وَكَتَبَ: the conjunction wa (و, 2 bytes) cut before its own fatha by the dictionary.
    const std::string word = "وَكَتَبَ";
    const auto out = map_dictionary_json(parse(R"({"readings": [{"rank": 1, "reading_id": "r1", "pos": "verb", "lemma": "كَتَبَ",
        "person": "3", "gender": "masculine", "number": "singular", "extras": {"basis": {"gender": "suffix"}}, "tense": ["past", "perfect"],
        "mood": "n/a", "sources": ["seed"], "pieces": [{"kind": "prefix", "text": "و", "start": 0, "end": 2, "affix_id": "conj-wa"},
        {"kind": "stem", "text": "َكَتَبَ", "start": 2, "end": 16}]}]})"),
                                         word);
    ASSERT_TRUE(out) << out.error().display();
    ASSERT_EQ(out->size(), 1u);
    const IrabReading& r = out->front().first;
    ASSERT_EQ(r.pieces.size(), 2u);
    // The cut at 2 moved to 4, behind the fatha, and both texts follow the moved cut rather than
    // the dictionary's own strings.
    EXPECT_EQ(r.pieces[0], (MappedPiece{"وَ", std::string("conj-wa"), 0, 4, PieceKind::Prefix}));
    EXPECT_EQ(r.pieces[1], (MappedPiece{"كَتَبَ", std::nullopt, 4, 16, PieceKind::Other}));
    EXPECT_EQ(r.pos.value, FeatureValue(std::string("verb")));
    EXPECT_EQ(r.lemma.value, FeatureValue(std::string("كَتَبَ")));
    EXPECT_EQ(r.gender.basis, "suffix");
    // The basis is looked up per feature, and the answer gives one for gender alone.
    EXPECT_EQ(r.number.basis, "unknown");
    EXPECT_EQ(r.tense.value, FeatureValue(std::vector<std::string>{"past", "perfect"}));
    // "n/a" and a missing field stay apart: mood does not apply, while voice, absent from the
    // answer, is unknown.
    EXPECT_EQ(r.mood.value, FeatureValue(FeatureNotApplicable{}));
    EXPECT_EQ(r.voice.value, FeatureValue(FeatureUnknown{}));
    EXPECT_EQ(r.sources.value, std::vector<std::string>{"seed"});
    EXPECT_EQ(r.case_trust, kCaseUndecided);
    EXPECT_EQ(out->front().second.get("reading_id")->str(), "r1");

    // Unlocated: one stem piece over the whole word, whatever the dictionary listed.
    const auto whole = map_dictionary_json(parse(R"({"readings": [{"rank": 1, "reading_id": "a", "pos": "noun", "unlocated": true,
        "pieces": [{"kind": "Prefix", "text": "ك", "start": 0, "end": 2}]}]})"),
                                           "كتب");
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->front().first.pieces, (std::vector<MappedPiece>{{"كتب", std::nullopt, 0, 6, PieceKind::Other}}));
    // Kind names match by exact case: "prefix" gave PieceKind::Prefix above, "Prefix" falls back
    // to Other.
    EXPECT_EQ(piece_kind("Prefix"), PieceKind::Other);
    EXPECT_EQ(piece_kind("pronoun_possessive"), PieceKind::PossessivePronoun);
    // No typed readings: an empty list.
    EXPECT_TRUE(map_dictionary_json(parse(R"({"readings": []})"), "كتب")->empty());
}

TEST(IrabSentenceKey, IgnoresMarksSpacingAndInvisibleCharacters)
{
    const std::string empty = irab_sentence_key("");
    EXPECT_EQ(empty, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(irab_sentence_key(" \t\u064E\u0640 "), empty);
    const std::string plain = irab_sentence_key("ذهب الطالب الى المدرسة");
    EXPECT_EQ(irab_sentence_key("ذَهَبَ الطَّالِبُ الى الْمَدْرَسَةِ"), plain);
    // Tatweels, a zero-width non-joiner, a tab next to a no-break space, a run of spaces and a
    // final newline all leave the key as it was with single spaces.
    EXPECT_EQ(irab_sentence_key("ذهـــب\u200C الطالب\t\u00A0الى   المدرسة\n"), plain);
    EXPECT_EQ(irab_sentence_key("ذهب ٱلطالب الى المدرسة"), irab_sentence_key("ذهب الطالب الى المدرسة"));
    // Decomposed alef with hamza above (ا + U+0654) composes to أ: the same key as the precomposed form.
    EXPECT_EQ(irab_sentence_key("\u0627\u0654\u0643\u0644"), irab_sentence_key("\u0623\u0643\u0644"));
    EXPECT_NE(irab_sentence_key("ذهب الطالب"), irab_sentence_key("ذهب الطالبة"));
    EXPECT_EQ(plain.size(), 64u);
}

}
}
