/*
 * Carries a passage to the diacritization network and back in three steps. encode_tashkeel_input
 * produces token ids and letter runs, classes_from_scores picks one class for each token from the
 * network's scores, and apply_tashkeel_predictions turns the classes into text edits. The steps
 * share no state: a run entry finds its class through the token index it stores, and a run finds
 * its text through byte offsets, so the last step needs the very text and input of the first. Each
 * step returns an error instead of a partial result.
 */
#include "engines/cv-grammar/tashkeel/runner_text.h"

#include "engines/dalilex-core/text/arabic_letters.h"

#include "base/utf8.h"

#include <array>
#include <cmath>
#include <limits>

namespace calvera::cvgrammar::tashkeel {

namespace {

using dalilex::text::kTatweel;
using dalilex::text::kAlef;
using dalilex::text::kAlefWasla;
using dalilex::text::kLam;

namespace utf8 = base::utf8;

// The model's letters after the space token (id 3), ids 4 to 39 in this order.
constexpr std::u32string_view kVocabulary = U"شؤءذإأاضعحصطىظبدفغهجكلمنةقرستثوخيزآئ";
constexpr std::int64_t kSpaceToken = 3;

// The marks each class appends after its letter.
constexpr std::array<std::u32string_view, kDiacriticClasses> kClassMarks{
    U"", U"", U"", U"", U"\u0651\u064F", U"\u0651\u064C", U"\u0651\u064E", U"\u0651\u064B", U"\u0651\u0650",
    U"\u0651\u064D", U"\u064B", U"\u064D", U"\u064C", U"\u064E", U"\u0650", U"\u0652", U"\u064F", U"\u0651",
};

// The id is the letter's position plus 4: ش at position 0 gives 4, and plain alef at position 6
// gives 10. Alef wasla is not in the vocabulary, so it borrows the id of plain alef.
std::optional<std::int64_t> letter_token(char32_t c)
{
    const std::size_t at = kVocabulary.find(c == kAlefWasla ? kAlef : c);
    if (at == std::u32string_view::npos)
        return std::nullopt;
    return static_cast<std::int64_t>(at) + 4;
}

// The isolated lam-alef ligatures, written out as lam and the alef they hold.
std::optional<char32_t> ligature_alef(char32_t c)
{
    switch (c) {
    case 0xFEF5: return 0x0622;
    case 0xFEF7: return 0x0623;
    case 0xFEF9: return 0x0625;
    case 0xFEFB: return kAlef;
    default: return std::nullopt;
    }
}

// Much wider than the marks in kClassMarks, because it decides both what may sit inside a run and
// which runs count as already marked. Tatweel is outside it.
bool is_runner_mark(char32_t c)
{
    return (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) || c == 0x0670 || (c >= 0x06D6 && c <= 0x06ED) || (c >= 0x0898 && c <= 0x089F)
        || (c >= 0x08CA && c <= 0x08FF);
}

tl::unexpected<TashkeelModelError> failure(TashkeelModelError::Kind kind) { return tl::make_unexpected(TashkeelModelError{kind, {}}); }

}

ModelResult<TashkeelInput> encode_tashkeel_input(std::string_view text)
{
    if (text.size() > kMaxPassageBytes)
        return failure(TashkeelModelError::Kind::InputTooLong);
    TashkeelInput in;
    std::optional<LetterRun> run;
    const auto close = [&] {
        if (run)
            in.runs.push_back(std::move(*run));
        // Moving out of an optional leaves it engaged, so without the reset the next letter would
        // join an emptied run.
        run.reset();
    };
    const auto add_letter = [&](char32_t written, char32_t looked_up) {
        // Requires an open run and a letter of the vocabulary, since the lookup is dereferenced
        // unchecked. The caller tests plain letters first, and lam and the four ligature alefs are
        // all in kVocabulary.
        in.tokens.push_back(*letter_token(looked_up));
        run->entries.push_back(RunEntry{written, in.tokens.size() - 1});
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto d = utf8::decode(text, i);
        const std::size_t at = i;
        // A decode of length zero still moves one byte, otherwise the loop would never end.
        i += d.length == 0 ? 1 : d.length;
        const char32_t c = d.scalar;
        const auto alef = ligature_alef(c);
        if (letter_token(c) || alef) {
            if (!run) {
                // The separator goes in only when another run came before, so the sequence neither
                // starts nor ends with it. Runs of two letters each give a b 3 c d, with entries
                // pointing at 0, 1, 3 and 4; the class at 2 is never applied.
                if (!in.tokens.empty())
                    in.tokens.push_back(kSpaceToken);
                run = LetterRun{{}, at, at};
            }
            if (alef) {
                add_letter(kLam, kLam);
                add_letter(*alef, *alef);
            } else {
                add_letter(c, c);
            }
            run->end = i;
        } else if (run && is_runner_mark(c)) {
            // The mark extends the run but gets no entry. Rebuilding would drop it, which is why
            // marked runs are skipped later.
            run->end = i;
        } else if (run && c == kTatweel) {
            run->end = i;
            // Kept as an entry so that the rebuilt run still has it, while the network sees the
            // letters as adjacent.
            run->entries.push_back(RunEntry{kTatweel, std::nullopt});
        } else {
            close();
        }
        // Needed besides the byte limit: 16384 bytes can hold 8192 two-byte letters. Exactly 512
        // tokens, separators included, still pass.
        if (in.tokens.size() > kMaxTokens)
            return failure(TashkeelModelError::Kind::InputTooLong);
    }
    close();
    return in;
}

ModelResult<std::vector<std::uint8_t>> classes_from_scores(std::span<const float> scores, std::size_t tokens)
{
    if (scores.size() != tokens * kDiacriticClasses)
        return failure(TashkeelModelError::Kind::InvalidOutput);
    std::vector<std::uint8_t> out;
    out.reserve(tokens);
    for (std::size_t t = 0; t < tokens; ++t) {
        float best = -std::numeric_limits<float>::infinity();
        std::uint8_t klass = 0;
        for (std::size_t k = 0; k < kDiacriticClasses; ++k) {
            const float s = scores[t * kDiacriticClasses + k];
            if (std::isnan(s))
                return failure(TashkeelModelError::Kind::InvalidOutput);
            // A row holding only negative infinity never passes this test and keeps class 0, which
            // adds no mark.
            if (s > best) {
                best = s;
                klass = static_cast<std::uint8_t>(k);
            }
        }
        out.push_back(klass);
    }
    return out;
}

ModelResult<std::vector<TashkeelEdit>> apply_tashkeel_predictions(std::string_view text, const TashkeelInput& input,
                                                                  const std::vector<std::uint8_t>& classes)
{
    if (classes.size() != input.tokens.size())
        return failure(TashkeelModelError::Kind::InvalidOutput);
    for (std::uint8_t c : classes)
        if (c >= kDiacriticClasses)
            return failure(TashkeelModelError::Kind::InvalidOutput);
    std::vector<TashkeelEdit> edits;
    for (const LetterRun& run : input.runs) {
        // The offsets came from an earlier call, so they are checked against this text before it
        // is cut.
        if (run.start > run.end || run.end > text.size() || !utf8::is_char_boundary(text, run.start) || !utf8::is_char_boundary(text, run.end))
            return failure(TashkeelModelError::Kind::InvalidOutput);
        const std::string_view old = text.substr(run.start, run.end - run.start);
        bool marked = false;
        for (std::size_t i = 0; i < old.size() && !marked;) {
            const auto d = utf8::decode(old, i);
            marked = is_runner_mark(d.scalar);
            i += d.length == 0 ? 1 : d.length;
        }
        if (marked)
            continue;
        std::string fresh;
        for (const RunEntry& e : run.entries) {
            // Writes the character as typed, so alef wasla survives its lookup as alef. With
            // classes 13 and 15, من becomes مَنْ.
            fresh += utf8::encode(e.ch);
            if (e.token) {
                if (*e.token >= classes.size())
                    return failure(TashkeelModelError::Kind::InvalidOutput);
                for (char32_t m : kClassMarks[classes[*e.token]])
                    fresh += utf8::encode(m);
            }
        }
        // Unchanged runs give no edit. Offsets refer to the original text, so applying one edit
        // shifts the positions of those after it.
        if (fresh != old)
            edits.push_back(TashkeelEdit{std::move(fresh), run.start, run.end});
    }
    return edits;
}

}
