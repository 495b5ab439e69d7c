/*
 * Tests how images too big for one recognition pass are handled: shrunk to fit, or cut into
 * overlapping parts whose lines are merged again. No real engine runs. scripted_pass takes its
 * place, records the size of each image it is given and returns a prepared answer, both kept in
 * g_script, which a test must reset before it relies on it. The helpers for sizes, parts,
 * averaging, merging and edge lines are also tested on their own, with numbers that sit right at
 * their limits.
 */
#include "ocr/large_image.h"

#include <gtest/gtest.h>

namespace calvera::ocr {
namespace {

using namespace std::chrono_literals;

OcrImage white(std::uint32_t w, std::uint32_t h)
{
    OcrImage image;
    image.width = w;
    image.height = h;
    // Four bytes a pixel, all 255, is opaque white. The product is computed in size_t, so it does
    // not wrap at 32 bits; a 10,000 square image takes 400,000,000 bytes.
    image.pixels.assign(std::size_t{w} * h * 4, 255);
    // Long enough that filling and reducing the largest images does not run out of time.
    image.time_limit = 600s;
    return image;
}

OcrLine line_at(std::string text, std::uint32_t left, std::uint32_t top, std::uint32_t w, std::uint32_t h, float conf)
{
    OcrLine line{std::move(text), {}, left, top, w, h, conf};
    // The line gets one word with the same box, so scaling can be checked on both. It reads
    // line.text because the parameter has been moved from.
    line.words.push_back({line.text, left, top, w, h, conf});
    return line;
}

// What the stand-in pass answers, and what it saw.
struct PassScript {
    OcrText answer;
    // One entry for each call, in order; its length is also the part number in the text below.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes;
    bool line_per_part = false;  // one line in the middle of each part instead of `answer`
};
PassScript g_script;

tl::expected<OcrText, OcrError> scripted_pass(const OcrEngine&, const OcrImage& image, const CancelFlag&, Clock::time_point)
{
    g_script.sizes.emplace_back(image.width, image.height);
    if (!g_script.line_per_part)
        return g_script.answer;
    OcrText text;
    text.lines.push_back(line_at("part " + std::to_string(g_script.sizes.size()), 10, image.height / 2, 100, 20, 90));
    text.text = text.lines[0].text;
    return text;
}

TEST(LargeImage, ReducedSizes)
{
    struct Case {
        std::uint32_t w, h, rw, rh;
    };
    // Two limits apply, 16,000,000 pixels and 32,767 on a side, and results are rounded down. 4001
    // x 4000 is just over the first and is scaled by about 0.99988, giving 4000 x 3999. 40000 x
    // 100 has few pixels but is too wide: 32767 / 40000 x 100 is 81.9, so 81.
    const Case cases[] = {{4001, 4000, 4000, 3999}, {10000, 10000, 4000, 4000}, {40000, 100, 32767, 81}, {12000, 9000, 4618, 3464}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        const ReducedSize r = reduced_size(c.w, c.h);
        EXPECT_EQ(r.width, c.rw);
        EXPECT_EQ(r.height, c.rh);
        EXPECT_LE(std::uint64_t{r.width} * r.height, 16'000'000u);
    }
}

TEST(LargeImage, PartsOverlapAndAreBounded)
{
    auto parts = plan_parts(2000, 20000);
    ASSERT_TRUE(parts.has_value());
    ASSERT_EQ(parts->size(), 4u);
    // At 2,000 wide, 16,000,000 pixels allow 8,000 rows. Each part starts 5,334 rows after the
    // last, so neighbours share 2,666. The third ends at 18,668, which leaves a fourth, cut short
    // at the image's end.
    const std::uint32_t expected[][2] = {{0, 8000}, {5334, 13334}, {10668, 18668}, {16002, 20000}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ((*parts)[i].first, expected[i][0]);
        EXPECT_EQ((*parts)[i].end, expected[i][1]);
    }
    EXPECT_EQ(plan_parts(1000, 900)->size(), 1u);
    // Parts keep the full width, so cutting cannot help an image that is wider than the limit.
    EXPECT_EQ(plan_parts(40000, 100).error(), OcrError::ImageTooWideForParts);
    // Parts of 488 rows overlapping by half: a 65th part is refused.
    EXPECT_EQ(plan_parts(32767, 63 * 244 + 488).value().size(), 64u);
    EXPECT_EQ(plan_parts(32767, 63 * 244 + 489).error(), OcrError::AreaTooLarge);
}

TEST(LargeImage, ReductionAveragesOverWhite)
{
    OcrImage image = white(4, 2);
    // Left half black, right half fully transparent black (white once laid over white).
    for (std::size_t i = 0; i < 8; ++i) {
        // Every pixel is black and only the alpha differs. Averaging the colours without laying
        // them over white first would make the right half black as well.
        image.pixels[i * 4 + 0] = image.pixels[i * 4 + 1] = image.pixels[i * 4 + 2] = 0;
        image.pixels[i * 4 + 3] = (i % 4) < 2 ? 255 : 0;
    }
    CancelFlag cancel{false};
    auto reduced = reduce_pixels(image, {2, 1}, JobBudget{cancel, Clock::now(), 30s});
    ASSERT_TRUE(reduced.has_value());
    // Each output pixel averages a block of 2 x 2, and the result is opaque throughout.
    EXPECT_EQ(*reduced, (std::vector<std::uint8_t>{0, 0, 0, 255, 255, 255, 255, 255}));
}

TEST(LargeImage, StrategyByModeAndSize)
{
    CancelFlag cancel{false};
    const OcrEngine engine;
    g_script = {};
    g_script.answer.text = "big words";
    g_script.answer.mean_confidence = 90;
    g_script.answer.lines.push_back(line_at("big words", 100, 200, 1000, 40, 90));

    OcrProgress progress;
    // Exactly 16,000,000 pixels still goes through in one pass, unreduced.
    auto one = recognise_large_image(engine, white(4000, 4000), LargeImageMode::Automatic, cancel, progress, &scripted_pass);
    ASSERT_TRUE(one.has_value());
    EXPECT_EQ(progress.done.load(), 1u);
    EXPECT_EQ(progress.total.load(), 1u);

    // 10,000 square is reduced by 0.4; the boxes come back in the request's pixels.
    g_script.sizes.clear();
    auto reduced = recognise_large_image(engine, white(10000, 10000), LargeImageMode::Automatic, cancel, progress,
                                         &scripted_pass);
    ASSERT_TRUE(reduced.has_value());
    ASSERT_EQ(g_script.sizes.size(), 1u);
    EXPECT_EQ(g_script.sizes[0], std::make_pair(4000u, 4000u));
    // Dividing by 0.4 undoes the reduction: left 100 becomes 250, width 1,000 becomes 2,500 and
    // the word's height 40 becomes 100.
    EXPECT_EQ(reduced->lines[0].left, 250u);
    EXPECT_EQ(reduced->lines[0].width, 2500u);
    EXPECT_EQ(reduced->lines[0].words[0].height, 100u);
    // Reducing counts as a step of its own beside the recognition, so this run ends at 2 where the
    // direct one ended at 1.
    EXPECT_EQ(progress.done.load(), 2u);

    // Text that looks too small is refused in Automatic mode only.
    g_script.answer.mean_confidence = 59.9f;
    EXPECT_EQ(recognise_large_image(engine, white(4001, 4000), LargeImageMode::Automatic, cancel, progress, &scripted_pass)
                  .error(),
              OcrError::ReducedTextTooSmall);
    EXPECT_TRUE(
        recognise_large_image(engine, white(4001, 4000), LargeImageMode::ReducedSize, cancel, progress, &scripted_pass));
    g_script.answer.mean_confidence = 90;
    // The line is still 40 high, so it is the heights of the words that count: 10, 12 and 30 are
    // refused. Adding one of 40 is enough to pass with both small words still there, so they are
    // judged together and not by the smallest.
    g_script.answer.lines[0].words = {{"a", 0, 0, 1, 10, 90}, {"b", 0, 0, 1, 12, 90}, {"c", 0, 0, 1, 30, 90}};
    EXPECT_EQ(recognise_large_image(engine, white(4001, 4000), LargeImageMode::Automatic, cancel, progress, &scripted_pass)
                  .error(),
              OcrError::ReducedTextTooSmall);
    g_script.answer.lines[0].words.push_back({"d", 0, 0, 1, 40, 90});
    EXPECT_TRUE(
        recognise_large_image(engine, white(4001, 4000), LargeImageMode::Automatic, cancel, progress, &scripted_pass));

    // In parts: each part at full width, a line in the middle of each, lines joined in reading order.
    g_script = {};
    g_script.line_per_part = true;
    auto split = recognise_large_image(engine, white(2000, 20000), LargeImageMode::InParts, cancel, progress, &scripted_pass);
    ASSERT_TRUE(split.has_value()) << ocr_error_message(split.error());
    ASSERT_EQ(g_script.sizes.size(), 4u);
    EXPECT_EQ(g_script.sizes[3], std::make_pair(2000u, 3998u));
    EXPECT_EQ(split->text, "part 1\npart 2\npart 3\npart 4");
    // A part's boxes start at its own top: the line sits at 8000 / 2 = 4000 in the second part,
    // which begins at row 5,334, so it lands at 9,334.
    EXPECT_EQ(split->lines[1].top, 5334u + 4000u);
    EXPECT_EQ(progress.done.load(), 4u);
    EXPECT_EQ(progress.total.load(), 4u);

    cancel = true;
    EXPECT_EQ(recognise_large_image(engine, white(20, 20), LargeImageMode::Automatic, cancel, progress, &scripted_pass)
                  .error(),
              OcrError::Cancelled);
}

TEST(LargeImage, MergeKeepsOneCopyOfEachLine)
{
    CancelFlag cancel{false};
    const JobBudget budget{cancel, Clock::now(), 30s};
    // The same line found in two parts: the copy farther from a cut wins; then higher confidence;
    // then the upper part.
    struct Case {
        std::uint32_t distance0, distance1;
        float conf0, conf1;
        float kept;
    };
    // In the first row the copy 50 from a cut wins over the one at 10, although its confidence is
    // lower (80 against 90). Confidence decides only when the distances are equal, as in the third
    // row.
    const Case cases[] = {{10, 50, 90, 80, 80}, {50, 10, 70, 95, 70}, {20, 20, 70, 95, 95}, {20, 20, 80, 80, 80}};
    for (const Case& c : cases) {
        // The two copies differ by a pixel or two, as the same line read in two parts would, and
        // are still taken as one.
        std::vector<PartLine> lines = {{line_at("same", 10, 100, 200, 30, c.conf0), 0, c.distance0},
                                       {line_at("same", 12, 101, 198, 30, c.conf1), 1, c.distance1},
                                       {line_at("other", 10, 300, 200, 30, 60), 1, 40}};
        auto merged = merge_part_lines(lines, budget);
        ASSERT_TRUE(merged.has_value());
        ASSERT_EQ(merged->lines.size(), 2u);
        EXPECT_FLOAT_EQ(merged->lines[0].confidence, c.kept);
        EXPECT_EQ(merged->text, "same\nother");
    }
    // Lines of one part never merge with each other.
    std::vector<PartLine> twins = {{line_at("a", 10, 100, 200, 30, 90), 0, 10}, {line_at("b", 10, 100, 200, 30, 90), 0, 10}};
    EXPECT_EQ(merge_part_lines(twins, budget)->lines.size(), 2u);
}

TEST(LargeImage, EdgeLinesMustBeCovered)
{
    CancelFlag cancel{false};
    const JobBudget budget{cancel, Clock::now(), 30s};
    const std::vector<OcrLine> merged = {line_at("whole", 100, 100, 200, 30, 90)};
    EXPECT_TRUE(edge_lines_covered({}, {}, budget).has_value());
    // The merged box spans 100 to 300 across and this one 98 to 302: two pixels over on each side
    // are tolerated, and the three of the next case are not. The texts differ, so the position
    // alone decides.
    EXPECT_TRUE(edge_lines_covered({line_at("cut", 98, 102, 204, 26, 50)}, merged, budget).has_value());
    EXPECT_EQ(edge_lines_covered({line_at("cut", 97, 102, 10, 10, 50)}, merged, budget).error(),
              OcrError::TextCrossesPartBoundary);
    EXPECT_EQ(edge_lines_covered({line_at("cut", 100, 100, 10, 10, 50)}, {}, budget).error(),
              OcrError::TextCrossesPartBoundary);
    // A line without words or size is not waved through; it counts as uncovered.
    OcrLine wordless{"x", {}, 0, 0, 0, 0, 0};
    EXPECT_EQ(edge_lines_covered({wordless}, merged, budget).error(), OcrError::TextCrossesPartBoundary);
}

}
}
