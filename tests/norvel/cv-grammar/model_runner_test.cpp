#include "engines/cv-grammar/tashkeel/model_runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace calvera::cvgrammar::tashkeel {
namespace {

// The networks the build writes: each token takes fatha, damma or kasra by the nearest of the
// centres 20, 30 and 38 to its id (ك 24 and ب 18 fatha, ت 32 damma, ي 36 kasra).
std::vector<std::uint8_t> network(const char* name)
{
    std::ifstream in(std::filesystem::path(CALVERA_TASHKEEL_TEST_MODEL) / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TashkeelModel model_with(const char* head = "decoder.onnx")
{
    TashkeelModel model;
    model.encoder = network("encoder.onnx");
    model.decoder = network(head);
    return model;
}

std::string error_text(const TashkeelModelError& e) { return tashkeel_model_error_text(e); }

// The passage with the edits put in.
std::string vowelled(TashkeelModel& model, const std::string& text)
{
    auto edits = diacritize_text(model, text);
    EXPECT_TRUE(edits) << error_text(edits.error());
    if (!edits)
        return {};
    std::string out = text;
    for (auto it = edits->rbegin(); it != edits->rend(); ++it)
        out.replace(it->start, it->end - it->start, it->text);
    return out;
}

TEST(TashkeelRunner, ThePassageGoesThroughBothNetworksAndTheBareWordsGetTheirMarks)
{
    TashkeelModel model = model_with();
    const struct {
        std::string in, out;
    } cases[] = {
        {"كتب", "كَتُبَ"},
        // Two runs across an Arabic comma; the comma and the space stay as they are.
        {"كتب، يد", "كَتُبَ، يِدَ"},
        // A word that already carries a mark is the writer's: only the bare one is vowelled.
        {"كَتب يد", "كَتب يِدَ"},
        // Latin and digits between the words are outside every run.
        {"يد 12 and كتب", "يِدَ 12 and كَتُبَ"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vowelled(model, c.in), c.out) << c.in;

    auto edits = diacritize_text(model, "كتب");
    ASSERT_TRUE(edits);
    ASSERT_EQ(edits->size(), 1u);
    EXPECT_EQ((*edits)[0], (TashkeelEdit{"كَتُبَ", 0, 6}));
}

TEST(TashkeelRunner, PlansArePreparedOncePerTokenCount)
{
    TashkeelModel model = model_with();
    // No Arabic letter: the model is never touched.
    ASSERT_TRUE(diacritize_text(model, "Hello, 2026!"));
    EXPECT_EQ(model.plans_prepared, 0u);
    EXPECT_EQ(model.plans, nullptr);

    const std::vector<std::int64_t> twenty(20, 24);
    std::vector<std::int64_t> twenty_one(21, 32);
    ASSERT_TRUE(run_tashkeel_model(model, twenty));
    auto again = run_tashkeel_model(model, twenty);
    ASSERT_TRUE(again);
    EXPECT_EQ(model.plans_prepared, 1u);
    EXPECT_EQ(*again, std::vector<std::uint8_t>(20, 13));
    auto longer = run_tashkeel_model(model, twenty_one);
    ASSERT_TRUE(longer);
    EXPECT_EQ(model.plans_prepared, 2u);
    EXPECT_EQ(*longer, std::vector<std::uint8_t>(21, 16));
}

TEST(TashkeelRunner, OutputsOfTheWrongFormAndBrokenNetworksAreErrors)
{
    TashkeelModel seventeen = model_with("decoder_17.onnx");
    auto r = diacritize_text(seventeen, "كتب");
    ASSERT_FALSE(r);
    EXPECT_EQ(error_text(r.error()), "InvalidOutput");

    TashkeelModel nan = model_with("decoder_nan.onnx");
    r = diacritize_text(nan, "كتب");
    ASSERT_FALSE(r);
    EXPECT_EQ(error_text(r.error()), "InvalidOutput");

    // Bytes that are no network: the engine's own text, and no plan is kept.
    TashkeelModel broken = model_with();
    broken.encoder = {'n', 'o', 't', ' ', 'a', ' ', 'n', 'e', 't'};
    r = diacritize_text(broken, "كتب");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, TashkeelModelError::Kind::Runtime);
    EXPECT_FALSE(r.error().text.empty());
    EXPECT_EQ(broken.plans, nullptr);
    // The same model mended runs at the next call.
    broken.encoder = network("encoder.onnx");
    EXPECT_EQ(vowelled(broken, "يد"), "يِدَ");

    TashkeelModel empty;
    r = diacritize_text(empty, "كتب");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, TashkeelModelError::Kind::Runtime);
}

TEST(TashkeelRunner, TooLongAPassageIsRefusedBeforeTheModelRuns)
{
    TashkeelModel model = model_with();
    // 171 three-letter words make 683 tokens with the spaces between them, in 1,197 bytes.
    std::string words;
    for (int i = 0; i < 171; ++i)
        words += "كتب ";
    auto r = diacritize_text(model, words);
    ASSERT_FALSE(r);
    EXPECT_EQ(error_text(r.error()), "InputTooLong");
    EXPECT_EQ(model.plans_prepared, 0u);
}

}
}
