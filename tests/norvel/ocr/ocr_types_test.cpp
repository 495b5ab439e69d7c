/*
 * Checks the rules that need no engine: which images and time limits are accepted, when a job has
 * run out of budget, which sentence belongs to each error, and when text counts as Arabic. Most
 * tests walk a table of cases, and several cases break two rules at once to pin down which one is
 * reported.
 */
#include "ocr/ocr_job.h"
#include "ocr/ocr_types.h"

#include <gtest/gtest.h>

namespace calvera::ocr {
namespace {

using namespace std::chrono_literals;

// The buffer size is given apart from the dimensions, so a case can hold a buffer that does not
// fit its picture.
OcrImage request(std::uint32_t w, std::uint32_t h, std::chrono::nanoseconds limit, std::size_t bytes)
{
    OcrImage image;
    image.width = w;
    image.height = h;
    image.time_limit = limit;
    image.pixels.resize(bytes);
    return image;
}

TEST(CheckOcrImage, DimensionsThenTimeLimitThenPixels)
{
    // Both ends of the time range are allowed: 1 ms and 600 s pass, while one nanosecond outside
    // either fails. The case with 0 s and a short buffer breaks two rules and must report the time
    // limit.
    struct Case {
        std::uint32_t w, h;
        std::chrono::nanoseconds limit;
        std::int64_t pixel_delta;
        std::optional<OcrError> expected;
    };
    // The pixel buffer of the huge cases stays empty: the dimensions fail first.
    const Case cases[] = {
        {4000, 4000, 30s, 0, std::nullopt},
        {65537, 1, 30s, 0, OcrError::AreaTooLarge},
        {16000, 16001, 30s, 0, OcrError::AreaTooLarge},
        {0, 10, 30s, 0, OcrError::AreaTooLarge},
        {10, 10, 600s, 0, std::nullopt},
        {10, 10, 600s + 1ns, 0, OcrError::InvalidTimeLimit},
        {10, 10, 1ms, 0, std::nullopt},
        {10, 10, 999'999ns, 0, OcrError::InvalidTimeLimit},
        {10, 10, 0s, -1, OcrError::InvalidTimeLimit},
        {10, 10, 30s, -1, OcrError::InvalidPixels},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " " << c.limit.count());
        // Computed in 64 bits so that large sides cannot wrap round to a small area.
        const std::uint64_t area = std::uint64_t{c.w} * c.h;
        // pixel_delta is added to the exact size, so 10 x 10 with -1 gives 399 bytes instead of
        // 400. The largest buffer built is 64,000,000 bytes, for 4000 x 4000.
        const std::size_t bytes = area <= 16'000'000 ? static_cast<std::size_t>(area * 4 + c.pixel_delta) : 0;
        EXPECT_EQ(check_ocr_image(request(c.w, c.h, c.limit, bytes)), c.expected);
    }
    // 65,536 x 3,906 = 255,983,616 pixels passes the area test (its buffer is not the point here).
    EXPECT_EQ(check_ocr_image(request(65536, 3906, 30s, 0)), OcrError::InvalidPixels);
}

TEST(CheckJobBudget, CancelBeforeDeadline)
{
    CancelFlag cancel{false};
    const auto start = Clock::now();
    EXPECT_EQ(check_job_budget(cancel, start, 10s), std::nullopt);
    // Moving the start into the past stands for elapsed time, so the test need not sleep.
    EXPECT_EQ(check_job_budget(cancel, start - 11s, 10s), OcrError::TimedOut);
    // A clock earlier than the start counts as no time.
    EXPECT_EQ(check_job_budget(cancel, start + 60s, 10s), std::nullopt);
    cancel = true;
    // The job is both cancelled and over its limit here, and the cancel must win.
    EXPECT_EQ(check_job_budget(cancel, start - 11s, 10s), OcrError::Cancelled);
}

TEST(OcrError, EveryValueHasItsSentence)
{
    EXPECT_EQ(ocr_error_message(OcrError::Cancelled), "Text recognition cancelled.");
    EXPECT_EQ(ocr_error_message(OcrError::LanguageDataUnavailable),
              "The selected OCR language packs are unavailable. Get language packs.");
    EXPECT_EQ(ocr_error_message(OcrError::UnsupportedEngine),
              "Text from image requires Tesseract 5. Get the shared OCR engine and language packs.");
    // Covers the values 0 to 13; an error numbered higher needs this bound raised to be checked.
    for (int v = 0; v <= 13; ++v)
        EXPECT_FALSE(ocr_error_message(static_cast<OcrError>(v)).empty());
}

TEST(LetterMajority, BothRulesAndWhereTheyDiffer)
{
    struct Case {
        std::string_view text;
        bool result_flag;     // is_arabic_majority, the result's flag
        bool interface_test;  // is_mostly_arabic
    };
    // A strict majority is needed, so a tie is false. In the harakat case the flag counts four
    // marks against "ab" and is true, while the interface's test has no Arabic letter to set
    // against two. If accented Latin letters were skipped, the single Arabic letter in that case
    // would win.
    const Case cases[] = {
        {"", false, false},
        {"\u0643\u062A\u0627\u0628\u0629 hello", false, false},  // five against five
        {"\u0643\u062A\u0627\u0628\u0629 hi", true, true},
        // Harakat and tatweel are letters for the flag (Alphabetic), not for the interface's test.
        {"\u064E\u064E\u0640\u0640 123 \u0661\u0662 ab", true, false},
        {"\u06A9\u06A9 e", true, true},         // Persian letters are Arabic
        {"\u00E9\u00E9 \u0628", false, false},  // accented Latin letters are other letters
        {"1234 !?", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(is_arabic_majority(c.text), c.result_flag);
        EXPECT_EQ(is_mostly_arabic(c.text), c.interface_test);
    }
}

}
}
