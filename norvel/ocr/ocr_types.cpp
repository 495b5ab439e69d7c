/*
 * Maps the recognition enums to folder names, engine arguments and messages, and holds the checks
 * and measurements that recognition steps share. check_ocr_image vets a request once before work
 * starts, while check_job_budget is meant to be called repeatedly during a job; both return the
 * failure, or nullopt to go on. The letter counts feed is_arabic_majority here and the retry
 * decisions in tesseract_run.cpp. No function keeps state between calls.
 */
#include "ocr/ocr_types.h"

#include "base/utf8.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace calvera::ocr {

// The suffixes of the two downloaded packs are the first eight digits of the revisions pinned in
// tessdata_packs.cpp, so changing a revision means changing its folder name here.
std::string_view tessdata_folder_name(TessdataPack pack)
{
    switch (pack) {
    case TessdataPack::Best:
        return "best-e12c65a9";
    case TessdataPack::Fast:
        return "fast-87416418";
    case TessdataPack::System:
        return "system";
    }
    return "system";
}

std::string_view languages_text(OcrLanguages languages)
{
    switch (languages) {
    case OcrLanguages::ArabicAndEnglish:
        return "ara+eng";
    case OcrLanguages::English:
        return "eng";
    case OcrLanguages::Arabic:
        return "ara";
    }
    return "ara+eng";
}

// A value outside the enumerators gives an empty set here, whereas languages_text falls back to
// both languages.
std::vector<std::string_view> language_codes(OcrLanguages languages)
{
    switch (languages) {
    case OcrLanguages::ArabicAndEnglish:
        return {"ara", "eng"};
    case OcrLanguages::English:
        return {"eng"};
    case OcrLanguages::Arabic:
        return {"ara"};
    }
    return {};
}

std::string_view ocr_error_message(OcrError error)
{
    switch (error) {
    case OcrError::AreaTooLarge:
        return "This area is too large to prepare safely. Select an area first, or use reduced-size recognition.";
    case OcrError::ReducedTextTooSmall:
        return "Reduced text may be too small to read reliably. Recognise in parts to preserve small text.";
    case OcrError::TextCrossesPartBoundary:
        return "Some text crosses a part boundary. Try reduced-size recognition or select a smaller area.";
    case OcrError::ImageTooWideForParts:
        return "This image is too wide for full-resolution parts. Use reduced-size recognition or select an area.";
    case OcrError::InvalidTimeLimit:
        return "Recognition time must be between 1 millisecond and 10 minutes.";
    case OcrError::InvalidPixels:
        return "The selected image pixels are invalid.";
    case OcrError::Cancelled:
        return "Text recognition cancelled.";
    case OcrError::TimedOut:
        return "Text recognition timed out. Try a smaller selection or Fast mode.";
    case OcrError::OutputTooLarge:
        return "Recognition output is too large. Try a smaller selection.";
    case OcrError::InvalidOutput:
        return "The OCR engine returned invalid text or word boxes.";
    case OcrError::UnsupportedEngine:
        return "Text from image requires Tesseract 5. Get the shared OCR engine and language packs.";
    case OcrError::EngineFailed:
        return "Text recognition failed. Check the OCR engine and language packs.";
    case OcrError::LanguageDataUnavailable:
        return "The selected OCR language packs are unavailable. Get language packs.";
    case OcrError::IoFailed:
        return "The selected image could not be prepared for recognition.";
    }
    return "Text recognition failed. Check the OCR engine and language packs.";
}

std::optional<OcrError> check_ocr_image(const OcrImage& image)
{
    // Widening first keeps the product exact: 65,536 by 65,536 would wrap to 0 in 32 bits. A zero
    // side gives 0 pixels and is also reported as AreaTooLarge.
    const std::uint64_t pixels = static_cast<std::uint64_t>(image.width) * image.height;
    if (image.width > kMaxRequestSide || image.height > kMaxRequestSide || pixels < 1 || pixels > kMaxRequestPixels)
        return OcrError::AreaTooLarge;
    if (image.time_limit < kMinTimeLimit || image.time_limit > kMaxTimeLimit)
        return OcrError::InvalidTimeLimit;
    // Four bytes per pixel, so 100 by 50 needs exactly 20,000 bytes. write_ppm relies on this
    // match when it indexes the rows.
    if (image.pixels.size() != pixels * 4)
        return OcrError::InvalidPixels;
    return std::nullopt;
}

std::optional<OcrError> check_job_budget(const CancelFlag& cancel, Clock::time_point job_start,
                                         std::chrono::nanoseconds time_limit)
{
    if (cancel.load(std::memory_order_relaxed))
        return OcrError::Cancelled;
    const auto now = Clock::now();
    // A start instant still ahead of now counts as no time spent. Reaching the limit exactly is
    // already late, so a limit of zero times out at once.
    const auto elapsed = now < job_start ? Clock::duration::zero() : now - job_start;
    if (elapsed >= time_limit)
        return OcrError::TimedOut;
    return std::nullopt;
}

namespace {

// The last range includes U+FEFF, the byte order mark; it is not alphabetic, so
// count_script_letters drops it before asking here.
bool in_arabic_ranges(char32_t c)
{
    return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF)
           || (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

}

ScriptLetters count_script_letters(std::string_view text)
{
    ScriptLetters counts;
    for (std::size_t at = 0; at < text.size();) {
        const auto d = base::utf8::decode(text, at);
        // The loop ends only if decode reports a length of at least one byte at each position.
        at += d.length;
        const char32_t c = d.scalar;
        const bool ascii_letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        const bool letter = ascii_letter || (c >= 0xAA && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC));
        // Digits, spaces and punctuation count for neither side, Arabic digits included: "abc 123"
        // gives other = 3 and arabic = 0.
        if (!letter)
            continue;
        if (in_arabic_ranges(c))
            ++counts.arabic;
        else
            ++counts.other;
    }
    return counts;
}

bool is_arabic_majority(std::string_view text)
{
    const ScriptLetters counts = count_script_letters(text);
    return counts.arabic > 0 && counts.arabic > counts.other;
}

void recompute_line_box(OcrLine& line)
{
    // Leaving early keeps the UINT32_MAX starting values out of the box and avoids dividing by
    // zero words.
    if (line.words.empty()) {
        line.left = line.top = line.width = line.height = 0;
        line.confidence = 0;
        return;
    }
    std::uint32_t left = UINT32_MAX, top = UINT32_MAX;
    std::uint64_t right = 0, bottom = 0;
    float sum = 0;
    for (const OcrWord& w : line.words) {
        left = std::min(left, w.left);
        top = std::min(top, w.top);
        // The far edges are summed in 64 bits because left + width may pass 32 bits, as
        // 4,000,000,000 + 1,000,000,000 does.
        right = std::max<std::uint64_t>(right, std::uint64_t{w.left} + w.width);
        bottom = std::max<std::uint64_t>(bottom, std::uint64_t{w.top} + w.height);
        sum += w.confidence;
    }
    line.left = left;
    line.top = top;
    // Words spanning 10 to 30 and 40 to 60 give left 10 and width 50. A span beyond 32 bits is
    // clamped instead of wrapping to a small box.
    line.width = static_cast<std::uint32_t>(std::min<std::uint64_t>(right - left, UINT32_MAX));
    line.height = static_cast<std::uint32_t>(std::min<std::uint64_t>(bottom - top, UINT32_MAX));
    line.confidence = sum / static_cast<float>(line.words.size());
}

}
