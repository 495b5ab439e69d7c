#include "engines/cv-grammar/tashkeel/runner_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace calvera::cvgrammar::tashkeel {
namespace {

TashkeelInput encoded(std::string_view text)
{
    auto in = encode_tashkeel_input(text);
    EXPECT_TRUE(in) << tashkeel_model_error_text(in.error());
    return in ? std::move(*in) : TashkeelInput{};
}

std::vector<TashkeelEdit> edits(std::string_view text, const std::vector<std::uint8_t>& classes)
{
    const TashkeelInput in = encoded(text);
    auto out = apply_tashkeel_predictions(text, in, classes);
    EXPECT_TRUE(out) << tashkeel_model_error_text(out.error());
    return out ? *out : std::vector<TashkeelEdit>{};
}

TEST(TashkeelRunnerText, LettersBecomeTokensRunByRun)
{
    EXPECT_EQ(encoded("كتب").tokens, (std::vector<std::int64_t>{24, 32, 18}));
    // Two words across a comma: the space token between them; the comma is in neither run.
    const TashkeelInput two = encoded("كتب، درس");
    EXPECT_EQ(two.tokens, (std::vector<std::int64_t>{24, 32, 18, 3, 19, 30, 31}));
    ASSERT_EQ(two.runs.size(), 2u);
    EXPECT_EQ(two.runs[0].end, 6u);
    EXPECT_EQ(two.runs[1].start, std::string("كتب، ").size());
    // A passage without Arabic letters gives nothing to run.
    EXPECT_TRUE(encoded("Hello, 2026!").tokens.empty());
    EXPECT_TRUE(encoded("Hello, 2026!").runs.empty());
    // Alef wasla is looked up as alef; a tatweel before the first letter is outside every run.
    const TashkeelInput wasla = encoded("ـٱسم");
    EXPECT_EQ(wasla.tokens, (std::vector<std::int64_t>{10, 31, 26}));
    EXPECT_EQ(wasla.runs[0].start, 2u);
    // The ligature lam-alef is two letters with a token each.
    const TashkeelInput lam_alef = encoded("\uFEFB");
    EXPECT_EQ(lam_alef.tokens, (std::vector<std::int64_t>{25, 10}));
    EXPECT_EQ(lam_alef.runs[0].end, 3u);
    // A final form of the ligature and a Persian letter end a run.
    EXPECT_EQ(encoded("ب\uFEFCب").runs.size(), 2u);
    EXPECT_EQ(encoded("بپب").tokens, (std::vector<std::int64_t>{18, 3, 18}));

    EXPECT_EQ(encode_tashkeel_input(std::string(kMaxPassageBytes + 1, ' ')).error().kind, TashkeelModelError::Kind::InputTooLong);
    std::string many;
    for (int i = 0; i < 513; ++i)
        many += "ب";
    EXPECT_EQ(encode_tashkeel_input(many).error().kind, TashkeelModelError::Kind::InputTooLong);
    EXPECT_TRUE(encode_tashkeel_input(many.substr(0, 512 * 2)));
}

TEST(TashkeelRunnerText, PredictionsVowelOnlyBareWords)
{
    // كتب with fatha, fatha, fatha: كَتَبَ over bytes 0 to 6.
    EXPECT_EQ(edits("كتب", {13, 13, 13}), (std::vector<TashkeelEdit>{{"كَتَبَ", 0, 6}}));
    // ذهب الولد: the second word with shadda-damma on the lam of the assimilated article... here a
    // plain reading: ذَهَبَ الْوَلَدُ (the alef of the article takes no mark).
    EXPECT_EQ(edits("ذهب الولد", {13, 13, 13, 0, 0, 15, 13, 13, 16}),
              (std::vector<TashkeelEdit>{{"ذَهَبَ", 0, 6}, {"الْوَلَدُ", 7, 17}}));
    // A word that already carries one mark is left whatever the model says.
    EXPECT_TRUE(edits("كَتب", {13, 13, 13}).empty());
    // A tatweel stays in place without marks; alef wasla stays alef wasla.
    EXPECT_EQ(edits("كتـب", {13, 13, 13}), (std::vector<TashkeelEdit>{{"كَتَـبَ", 0, 8}}));
    EXPECT_EQ(edits("ٱسم", {0, 15, 16}), (std::vector<TashkeelEdit>{{"ٱسْمُ", 0, 6}}));
    // The ligature is written out, each letter with its own marks.
    EXPECT_EQ(edits("\uFEFB", {13, 0}), (std::vector<TashkeelEdit>{{"لَا", 0, 3}}));
    // Shadda classes write the shadda first, then the vowel; a prediction that changes nothing gives no edit.
    EXPECT_EQ(edits("علم", {13, 6, 13}), (std::vector<TashkeelEdit>{{"ع\u064Eل\u0651\u064Eم\u064E", 0, 6}}));
    EXPECT_TRUE(edits("علم", {0, 1, 2}).empty());

    const TashkeelInput in = encoded("كتب");
    EXPECT_EQ(apply_tashkeel_predictions("كتب", in, {13, 13}).error().kind, TashkeelModelError::Kind::InvalidOutput);
    EXPECT_EQ(apply_tashkeel_predictions("كتب", in, {13, 13, 18}).error().kind, TashkeelModelError::Kind::InvalidOutput);
    EXPECT_EQ(apply_tashkeel_predictions("ك", in, {13, 13, 13}).error().kind, TashkeelModelError::Kind::InvalidOutput);
}

TEST(TashkeelRunnerText, ScoresBecomeClasses)
{
    std::vector<float> scores(2 * kDiacriticClasses, 0.0F);
    scores[13] = 2.0F;                                 // first token: fatha
    scores[kDiacriticClasses + 4] = 1.0F;              // second token: a tie between 4 and 9, the first wins
    scores[kDiacriticClasses + 9] = 1.0F;
    EXPECT_EQ(*classes_from_scores(scores, 2), (std::vector<std::uint8_t>{13, 4}));
    const std::vector<float> minus(kDiacriticClasses, -std::numeric_limits<float>::infinity());
    EXPECT_EQ(*classes_from_scores(minus, 1), (std::vector<std::uint8_t>{0}));
    scores[5] = std::nanf("");
    EXPECT_EQ(classes_from_scores(scores, 2).error().kind, TashkeelModelError::Kind::InvalidOutput);
    EXPECT_EQ(classes_from_scores(std::vector<float>(17, 0.0F), 1).error().kind, TashkeelModelError::Kind::InvalidOutput);
}

}
}
