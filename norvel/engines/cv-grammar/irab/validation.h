#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <tl/expected.hpp>

// One reading of a word as the i'rab view shows it (the word cut into pieces, the features of the
// reading, a role and case once decided), the closed table of role names, and the check every
// reading passes before it is shown or stored.
namespace calvera::cvgrammar::irab {

struct FeatureUnknown {
    bool operator==(const FeatureUnknown&) const = default;
};
struct FeatureNotApplicable {
    bool operator==(const FeatureNotApplicable&) const = default;
};
// Unknown, not applicable, one value, or several the dictionary could not decide between.
using FeatureValue = std::variant<FeatureUnknown, FeatureNotApplicable, std::string, std::vector<std::string>>;

template <class T>
struct Attribute {
    T value{};
    std::string basis = "unknown";
    bool operator==(const Attribute&) const = default;
};

enum class PieceKind : std::uint8_t { Prefix = 0, Suffix = 1, SubjectPronoun = 2, ObjectPronoun = 3, PossessivePronoun = 4, Other = 5 };

struct MappedPiece {
    std::string text;
    std::optional<std::string> affix_id;
    std::size_t start = 0;
    std::size_t end = 0;
    PieceKind kind = PieceKind::Other;
    bool operator==(const MappedPiece&) const = default;
};

struct CaseMark {
    std::string label;
    std::string source;
    bool operator==(const CaseMark&) const = default;
};

// No decision made yet: the trust every newly mapped reading carries.
inline constexpr std::uint8_t kCaseUndecided = 4;

struct IrabReading {
    Attribute<FeatureValue> lemma, pos, person, gender, number, tense, mood, voice, state, case_kind, declension;
    Attribute<bool> via_variant;
    Attribute<std::vector<std::string>> sources;
    std::string text;
    std::vector<MappedPiece> pieces;
    std::optional<std::string> role;
    std::uint8_t case_trust = kCaseUndecided;
    std::optional<CaseMark> case_;
    bool operator==(const IrabReading&) const = default;
};

struct IrabAnswerError {
    enum class Kind : std::uint8_t { Coverage, OutOfBounds, EmptyPiece, CharBoundary, CombiningBoundary, TextMismatch, IncompleteCoverage, InvalidRole, UntrustedCase };
    Kind kind = Kind::InvalidRole;
    std::size_t piece = 0;
    std::size_t expected = 0;  // Coverage
    std::size_t found = 0;     // Coverage
    std::size_t offset = 0;    // CharBoundary, CombiningBoundary
    std::size_t covered = 0;   // IncompleteCoverage
    std::size_t length = 0;    // IncompleteCoverage
    bool operator==(const IrabAnswerError&) const = default;
};

// "Coverage { piece: 1, expected: 4, found: 6 }", "InvalidRole" ...
[[nodiscard]] std::string irab_answer_error_text(const IrabAnswerError& error);

// The role names, in table order: Fail, NaibFail, MafulBihi, Mubtada, Khabar, IsmInna, KhabarInna,
// IsmKana, KhabarKana, Mudaf, MudafIlayh, Majrur, Naat, Other.
[[nodiscard]] std::optional<std::string_view> irab_role_name(std::string_view text);

// The marks that never start a piece: they belong to the letter before them.
[[nodiscard]] bool is_irab_mark(char32_t c);

[[nodiscard]] tl::expected<void, IrabAnswerError> validate_irab_answer(const IrabReading& reading);

// Tests of one piece against the expected start, in the validation's order; `marks` also refuses a
// boundary right before an Arabic mark.
[[nodiscard]] std::optional<IrabAnswerError> check_piece(std::string_view text, std::size_t index, std::size_t expected_start, std::size_t start,
                                                         std::size_t end, std::string_view piece_text, bool marks);

}
