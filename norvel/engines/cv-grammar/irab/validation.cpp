/*
 * Checks that the pieces of a reading cut its text into an unbroken run of non-empty slices, and
 * that its role and case fit together. validate_irab_answer walks the pieces in order, hands
 * check_piece the end of the previous piece as the expected start, and stops at the first fault.
 * Offsets are bytes into the UTF-8 text. An error fills in just the numbers its kind needs, and
 * irab_answer_error_text prints those.
 */
#include "engines/cv-grammar/irab/validation.h"

#include "base/utf8.h"

#include <array>

#include <fmt/format.h>

namespace calvera::cvgrammar::irab {

namespace {

constexpr std::array<std::string_view, 14> kRoles{"Fail",       "NaibFail", "MafulBihi",  "Mubtada", "Khabar", "IsmInna", "KhabarInna",
                                                  "IsmKana",    "KhabarKana", "Mudaf",    "MudafIlayh", "Majrur", "Naat",  "Other"};

bool continuation_byte(unsigned char b) { return (b & 0xC0) == 0x80; }

// A boundary inside the word (not at either end) must fall on a character and, with `marks`, not
// between a letter and its marks.
std::optional<IrabAnswerError> boundary_fault(std::string_view text, std::size_t index, std::size_t at, bool marks)
{
    // Returning at the end of the text also keeps text[at] below in range; check_piece has already
    // refused an end past it.
    if (at == 0 || at == text.size())
        return std::nullopt;
    if (continuation_byte(static_cast<unsigned char>(text[at])))
        return IrabAnswerError{IrabAnswerError::Kind::CharBoundary, index, 0, 0, at, 0, 0};
    // For a two-byte letter with a fatha and then another letter, a cut at byte 1 gives
    // CharBoundary, at 2 CombiningBoundary, and at 4 it is accepted. Decoding comes second because
    // it needs a byte that starts a character.
    if (marks && is_irab_mark(base::utf8::decode(text, at).scalar))
        return IrabAnswerError{IrabAnswerError::Kind::CombiningBoundary, index, 0, 0, at, 0, 0};
    return std::nullopt;
}

}

bool is_irab_mark(char32_t c)
{
    return (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) || c == 0x0670 || (c >= 0x06D6 && c <= 0x06ED);
}

std::string irab_answer_error_text(const IrabAnswerError& e)
{
    using K = IrabAnswerError::Kind;
    switch (e.kind) {
    case K::Coverage: return fmt::format("Coverage {{ piece: {}, expected: {}, found: {} }}", e.piece, e.expected, e.found);
    case K::OutOfBounds: return fmt::format("OutOfBounds {{ piece: {} }}", e.piece);
    case K::EmptyPiece: return fmt::format("EmptyPiece {{ piece: {} }}", e.piece);
    case K::CharBoundary: return fmt::format("CharBoundary {{ piece: {}, offset: {} }}", e.piece, e.offset);
    case K::CombiningBoundary: return fmt::format("CombiningBoundary {{ piece: {}, offset: {} }}", e.piece, e.offset);
    case K::TextMismatch: return fmt::format("TextMismatch {{ piece: {} }}", e.piece);
    case K::IncompleteCoverage: return fmt::format("IncompleteCoverage {{ covered: {}, length: {} }}", e.covered, e.length);
    case K::InvalidRole: return "InvalidRole";
    case K::UntrustedCase: return "UntrustedCase";
    }
    return "InvalidRole";
}

// The match is exact, letter case included. The view returned points into the static table, not
// into `text`, so it outlives the argument.
std::optional<std::string_view> irab_role_name(std::string_view text)
{
    for (std::string_view r : kRoles)
        if (r == text)
            return r;
    return std::nullopt;
}

std::optional<IrabAnswerError> check_piece(std::string_view text, std::size_t i, std::size_t s, std::size_t start, std::size_t end,
                                           std::string_view piece_text, bool marks)
{
    using K = IrabAnswerError::Kind;
    if (start != s)
        return IrabAnswerError{K::Coverage, i, s, start, 0, 0, 0};
    // From here on s <= end <= text.size() holds, which the boundary tests and the substr below
    // rely on.
    if (end < s || end > text.size())
        return IrabAnswerError{K::OutOfBounds, i, 0, 0, 0, 0, 0};
    if (end == s)
        return IrabAnswerError{K::EmptyPiece, i, 0, 0, 0, 0, 0};
    if (auto f = boundary_fault(text, i, s, marks))
        return f;
    if (auto f = boundary_fault(text, i, end, marks))
        return f;
    if (piece_text != text.substr(s, end - s))
        return IrabAnswerError{K::TextMismatch, i, 0, 0, 0, 0, 0};
    return std::nullopt;
}

tl::expected<void, IrabAnswerError> validate_irab_answer(const IrabReading& r)
{
    using K = IrabAnswerError::Kind;
    std::size_t s = 0;
    for (std::size_t i = 0; i < r.pieces.size(); ++i) {
        const MappedPiece& p = r.pieces[i];
        if (auto f = check_piece(r.text, i, s, p.start, p.end, p.text, true))
            return tl::make_unexpected(*f);
        s = p.end;
    }
    // Catches pieces that stop short of the end. An empty text with no pieces passes, as both
    // sides are 0.
    if (s != r.text.size())
        return tl::make_unexpected(IrabAnswerError{K::IncompleteCoverage, 0, 0, 0, 0, s, r.text.size()});
    if (r.role && !irab_role_name(*r.role))
        return tl::make_unexpected(IrabAnswerError{K::InvalidRole});
    // A case needs a role and a trust of 0, 2 or 3, so a case that still carries kCaseUndecided
    // (4) is refused. Without a case the trust is not looked at.
    if (r.case_ && (!r.role || r.case_trust == 1 || r.case_trust > 3))
        return tl::make_unexpected(IrabAnswerError{K::UntrustedCase});
    return {};
}

}
