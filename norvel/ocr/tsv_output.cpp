/*
 * Validates the engine's word table row by row and gathers the accepted words into table lines. It
 * then walks the plain text in order and gives each non-blank line the best-scoring table line
 * still free, so an earlier line's choice narrows what later ones can take. Table lines nobody
 * took are merged into the line nearest in height, which puts each accepted word in the result
 * exactly once. Confidence and script are judged last, over the finished result. The budget is
 * polled throughout, and a failure returns only the error, with no partial text.
 */
#include "ocr/tsv_output.h"

#include "base/utf8.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <map>

namespace calvera::ocr {

namespace {

using Fail = tl::unexpected<OcrError>;

// Covers the left-to-right and right-to-left marks, the embeddings and overrides, the isolates,
// and U+FEFF.
bool is_direction_mark(char32_t c)
{
    return c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

// The separators the engine's plain text may hold between words.
bool is_token_space(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A)
           || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Takes one optional plus sign and then decimal digits only; a minus, a space or an empty field
// gives nullopt.
std::optional<std::uint32_t> read_u32(std::string_view field)
{
    if (field.starts_with('+'))
        field.remove_prefix(1);
    if (field.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : field) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Testing after each digit keeps the 64-bit value from wrapping however long the field is:
        // "4294967296" is refused at its last digit.
        if (value > UINT32_MAX)
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

// The sign is taken off by hand because from_chars does not accept a leading plus. A negative
// number parses here, and the caller's range test turns it away.
std::optional<float> read_conf(std::string_view field)
{
    bool negative = false;
    if (field.starts_with('+') || field.starts_with('-')) {
        negative = field.front() == '-';
        field.remove_prefix(1);
    }
    // Only decimal text: no second sign, and none of the words from_chars would take for
    // infinities and NaN (they are not finite anyway).
    if (field.empty() || field.front() == '+' || field.front() == '-')
        return std::nullopt;
    float value = 0;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value, std::chars_format::general);
    // The number must fill the whole field, so "95x" is refused rather than read as 95.
    if (ec != std::errc() || end != field.data() + field.size())
        return std::nullopt;
    return negative ? -value : value;
}

// Gives one piece more than there are separators, empty pieces included, so an empty text yields a
// single empty piece. The pieces are views into the caller's text and must not outlive it.
std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    while (true) {
        const auto at = text.find(separator);
        pieces.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return pieces;
        text.remove_prefix(at + 1);
    }
}

std::size_t char_count(std::string_view text)
{
    return base::utf8::scalar_count(text);
}

// One table line that holds a given key, and how many times the key occurs in it.
struct Posting {
    std::size_t line = 0;
    std::size_t count = 0;
};

}

std::string match_key(std::string_view text)
{
    std::string key;
    for (std::size_t at = 0; at < text.size();) {
        const auto d = base::utf8::decode(text, at);
        at += d.length;
        const char32_t c = d.scalar;
        if (is_direction_mark(c))
            continue;
        // ASCII is settled here without ICU: "Don't" becomes "dont".
        if (c < 0x80) {
            if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))
                key += static_cast<char>(c);
            else if (c >= 'A' && c <= 'Z')
                key += static_cast<char>(c - 'A' + 'a');
            continue;
        }
        const auto u = static_cast<UChar32>(c);
        const auto category = u_charType(u);
        // The Arabic marks are listed by code point so that they stay in the key whatever the
        // property lookups say of them.
        const bool kept = u_hasBinaryProperty(u, UCHAR_ALPHABETIC) || category == U_DECIMAL_DIGIT_NUMBER
                          || category == U_LETTER_NUMBER || category == U_OTHER_NUMBER || c == 0x0670
                          || (c >= 0x064B && c <= 0x065F);
        if (!kept)
            continue;
        // Two units are enough for any scalar, since those above U+FFFF take a surrogate pair; the
        // unsafe macro does no bounds check of its own.
        UChar source[2];
        int32_t source_length = 0;
        U16_APPEND_UNSAFE(source, source_length, u);
        UChar lowered[8];
        UErrorCode status = U_ZERO_ERROR;
        const int32_t n = u_strToLower(lowered, 8, source, source_length, "", &status);
        // When lower-casing fails the character goes in as it is, so the same character on the
        // other side still matches.
        if (U_FAILURE(status) || n > 8) {
            base::utf8::append(key, c);
            continue;
        }
        // Full lower-casing can turn one character into several, so the result is decoded and
        // appended one scalar at a time.
        for (int32_t i = 0; i < n;) {
            UChar32 out = 0;
            U16_NEXT(lowered, i, n, out);
            base::utf8::append(key, static_cast<char32_t>(out));
        }
    }
    return key;
}

tl::expected<OcrText, OcrError> parse_tesseract_tsv(std::string_view plain_text, std::string_view tsv,
                                                    std::uint32_t width, std::uint32_t height, const JobBudget& budget)
{
    if (plain_text.size() > kMaxEngineTextBytes || tsv.size() > kMaxEngineTextBytes || width == 0 || height == 0)
        return Fail(OcrError::InvalidOutput);

    const auto header_end = tsv.find('\n');
    std::string_view header = tsv.substr(0, header_end);
    while (header.ends_with('\r'))
        header.remove_suffix(1);
    // The header must match exactly, apart from trailing carriage returns. A table of nothing but
    // the header is accepted and yields no words.
    if (tsv.empty() || header != kTsvHeader)
        return Fail(OcrError::InvalidOutput);

    std::vector<OcrLine> tsv_lines;
    // Maps the page, block, paragraph and line numbers to an index in tsv_lines. Words of one line
    // meet even when their rows are apart, while tsv_lines keeps the order in which lines first
    // appeared.
    std::map<std::array<std::uint32_t, 4>, std::size_t> line_index;
    std::size_t accepted = 0;
    if (header_end != std::string_view::npos) {
        std::string_view rest = tsv.substr(header_end + 1);
        while (true) {
            const auto at = rest.find('\n');
            std::string_view row = rest.substr(0, at);
            // A last row without a newline keeps its carriage return here; a word row loses it
            // further down.
            if (at != std::string_view::npos && row.ends_with('\r'))
                row.remove_suffix(1);
            if (auto e = budget.check())
                return Fail(*e);
            if (!row.empty()) {
                const auto fields = split(row, '\t');
                // A tab inside the word would make a thirteenth field and fail the whole table.
                if (fields.size() != 12)
                    return Fail(OcrError::InvalidOutput);
                const auto level = read_u32(fields[0]);
                if (!level)
                    return Fail(OcrError::InvalidOutput);
                // Only word rows with visible text are checked further, so a page or line row with
                // a confidence of -1 does no harm.
                if (*level == 5 && !base::trim_whitespace(fields[11]).empty()) {
                    if (accepted >= kMaxWordRows)
                        return Fail(OcrError::OutputTooLarge);
                    const auto left = read_u32(fields[6]);
                    const auto top = read_u32(fields[7]);
                    const auto w = read_u32(fields[8]);
                    const auto h = read_u32(fields[9]);
                    if (!left || !top || !w || !h)
                        return Fail(OcrError::InvalidOutput);
                    // The box must lie wholly inside the picture: at a width of 100, left 90 with
                    // width 10 passes and left 91 fails. The sums are 64-bit so that two large
                    // fields cannot wrap round into range.
                    if (*top >= height || *left >= width || *w == 0 || *h == 0
                        || std::uint64_t{*left} + *w > width || std::uint64_t{*top} + *h > height)
                        return Fail(OcrError::InvalidOutput);
                    const auto conf = read_conf(fields[10]);
                    // from_chars accepts "inf" and "nan", and isfinite is what refuses them.
                    if (!conf || !std::isfinite(*conf) || *conf < 0 || *conf > 100)
                        return Fail(OcrError::InvalidOutput);
                    std::array<std::uint32_t, 4> key{};
                    for (std::size_t i = 0; i < 4; ++i) {
                        const auto n = read_u32(fields[1 + i]);
                        if (!n)
                            return Fail(OcrError::InvalidOutput);
                        key[i] = *n;
                    }
                    // The current size is the index the new line is about to get, so this has to
                    // come before emplace_back.
                    auto [found, inserted] = line_index.try_emplace(key, tsv_lines.size());
                    if (inserted) {
                        tsv_lines.emplace_back();
                        if (tsv_lines.size() > kMaxLineKeys)
                            return Fail(OcrError::OutputTooLarge);
                    }
                    std::string_view word_text = fields[11];
                    while (word_text.ends_with('\r'))
                        word_text.remove_suffix(1);
                    tsv_lines[found->second].words.push_back({std::string(word_text), *left, *top, *w, *h, *conf});
                    ++accepted;
                }
            }
            if (at == std::string_view::npos)
                break;
            rest.remove_prefix(at + 1);
        }
    }
    // Boxes wait until all rows are in, because any row may add to any line. The matching below
    // copies them, and the leftover pass compares their tops.
    for (OcrLine& line : tsv_lines)
        recompute_line_box(line);

    OcrText result;
    for (std::size_t at = 0; at < plain_text.size();) {
        const auto d = base::utf8::decode(plain_text, at);
        if (d.scalar != 0x0D && !is_direction_mark(d.scalar))
            result.text.append(plain_text.substr(at, d.length));
        at += d.length;
    }
    // Trailing line and page breaks would otherwise become blank lines at the end of the result;
    // blank lines in the middle stay.
    while (!result.text.empty() && (result.text.back() == '\n' || result.text.back() == '\f'))
        result.text.pop_back();

    // An inverted index from key to the table lines holding it, so a text line only visits lines
    // it shares a word with.
    std::map<std::string, std::vector<Posting>> postings;
    for (std::size_t i = 0; i < tsv_lines.size(); ++i) {
        if (auto e = budget.check())
            return Fail(*e);
        std::map<std::string, std::size_t> counts;
        for (const OcrWord& w : tsv_lines[i].words)
            ++counts[match_key(w.text)];
        for (const auto& [key, count] : counts) {
            // A word of punctuation alone has an empty key and cannot help a match, but it still
            // travels with its table line.
            if (!key.empty())
                postings[key].push_back({i, count});
        }
    }

    std::vector<bool> taken(tsv_lines.size(), false);
    std::vector<std::uint64_t> scores(tsv_lines.size());
    std::size_t tokens_taken = 0;
    std::size_t postings_visited = 0;
    // Splitting an empty text would give one empty line, so it is skipped and the result starts
    // with no lines.
    if (!result.text.empty()) {
        for (std::string_view text_line : split(result.text, '\n')) {
            if (auto e = budget.check())
                return Fail(*e);
            if (result.lines.size() >= kMaxTextLines)
                return Fail(OcrError::OutputTooLarge);
            OcrLine line;
            line.text = std::string(text_line);
            std::map<std::string, std::size_t> tokens;
            std::size_t start = 0;
            // Runs one step past the last character so that the end of the line closes the final
            // token.
            for (std::size_t at = 0; at <= text_line.size();) {
                bool boundary = at == text_line.size();
                std::size_t length = 1;
                if (!boundary) {
                    const auto d = base::utf8::decode(text_line, at);
                    length = d.length;
                    boundary = is_token_space(d.scalar);
                }
                if (boundary) {
                    if (at > start) {
                        std::string key = match_key(text_line.substr(start, at - start));
                        if (!key.empty()) {
                            if (++tokens_taken > kMaxTextTokens)
                                return Fail(OcrError::OutputTooLarge);
                            ++tokens[std::move(key)];
                        }
                    }
                    start = at + length;
                }
                at += length;
            }
            // A blank line stays in the result without words and uses up no table line.
            if (!base::trim_whitespace(text_line).empty()) {
                std::fill(scores.begin(), scores.end(), 0);
                for (const auto& [token, text_count] : tokens) {
                    const auto found = postings.find(token);
                    if (found == postings.end())
                        continue;
                    const std::size_t chars = char_count(token);
                    for (const Posting& p : found->second) {
                        // Counted before the taken test, so postings of lines already used also
                        // count towards the limit. This bounds the work when one word recurs on a
                        // great many lines.
                        if (++postings_visited > kMaxPostingsVisited)
                            return Fail(OcrError::OutputTooLarge);
                        if (auto e = budget.check())
                            return Fail(*e);
                        if (taken[p.line])
                            continue;
                        // Each shared key adds its length times the smaller of the two counts, so
                        // long words weigh more. The text "the cat the" against a table line "the
                        // cat" scores 1*3 + 1*3 = 6.
                        scores[p.line] += std::min(p.count, text_count) * chars;
                    }
                }
                std::optional<std::size_t> best;
                for (std::size_t j = 0; j < tsv_lines.size(); ++j) {
                    // The strict comparison gives ties to the earlier table line. A text line that
                    // shares no key still takes the first free one, with a score of zero.
                    if (!taken[j] && (!best || scores[j] > scores[*best]))
                        best = j;
                }
                if (best) {
                    line.words = tsv_lines[*best].words;
                    line.left = tsv_lines[*best].left;
                    line.top = tsv_lines[*best].top;
                    line.width = tsv_lines[*best].width;
                    line.height = tsv_lines[*best].height;
                    line.confidence = tsv_lines[*best].confidence;
                    taken[*best] = true;
                }
            }
            result.lines.push_back(std::move(line));
        }
    }

    for (std::size_t j = 0; j < tsv_lines.size(); ++j) {
        if (taken[j])
            continue;
        if (auto e = budget.check())
            return Fail(*e);
        std::optional<std::size_t> nearest;
        std::uint64_t distance = 0;
        for (std::size_t i = 0; i < result.lines.size(); ++i) {
            // A line without words has no box to measure from.
            if (result.lines[i].words.empty())
                continue;
            const std::uint64_t d = result.lines[i].top > tsv_lines[j].top ? result.lines[i].top - tsv_lines[j].top
                                                                            : tsv_lines[j].top - result.lines[i].top;
            // On a tie the earlier line wins: with tops at 100 and 140, a leftover at 120 joins
            // the first.
            if (!nearest || d < distance) {
                nearest = i;
                distance = d;
            }
        }
        // Happens only when no text line took any words, as with blank plain text. The first
        // leftover is then appended as a line of its own, and the later ones merge into it.
        if (!nearest) {
            result.lines.push_back(std::move(tsv_lines[j]));
            continue;
        }
        OcrLine& into = result.lines[*nearest];
        // The words go on the end, not into reading order, and the line's text is left alone.
        for (OcrWord& w : tsv_lines[j].words)
            into.words.push_back(std::move(w));
        recompute_line_box(into);
    }

    float sum = 0;
    std::size_t words = 0;
    for (const OcrLine& line : result.lines) {
        for (const OcrWord& w : line.words) {
            sum += w.confidence;
            ++words;
        }
    }
    // Each word counts equally, whatever the length of its line.
    result.mean_confidence = words == 0 ? 0.0f : sum / static_cast<float>(words);
    if (auto e = budget.check())
        return Fail(*e);
    result.mostly_arabic = is_arabic_majority(result.text);
    return result;
}

}
