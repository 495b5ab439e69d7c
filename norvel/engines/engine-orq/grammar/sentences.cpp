/*
 * Turns text into tokens with byte ranges and attaches grammatical role verdicts to them. White
 * space delimits words, and marks at a word's edges are peeled off. Tokens that have readings
 * become cells of a lattice; roles are assigned over the cells, and the verdicts are written back
 * to their tokens. Sentence splitting is a separate pass whose spans index into the text it was
 * given. The remaining functions map part-of-speech names and enum values to a smaller set of
 * classes, label those classes, and step through the names that hold in a rule context.
 */
#include "engines/engine-orq/grammar/sentences.h"

#include "engines/engine-orq/roles/assign.h"
#include "engines/engine-orq/rules/hosts.h"
#include "engines/engine-orq/text/token.h"

#include "base/utf8.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>

namespace calvera::orq::grammar {

namespace {

// A newline ends a sentence but is not a sentence_mark, so it never becomes a token. The colon and
// the Arabic comma are the reverse: marks that do not end a sentence.
bool ends_sentence(char32_t c) { return c == U'\n' || c == U'!' || c == U'.' || c == U'?' || c == 0x061B || c == 0x061F; }

bool alphanumeric(char32_t c)
{
    if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC))
        return true;
    // The alphabetic property leaves out plain digits, so the number categories are tested as
    // well. This lets a sentence made only of digits count as having content.
    const auto type = u_charType(static_cast<UChar32>(c));
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

bool white_space(char32_t c)
{
    // These are the code points of Unicode's White_Space property. Zero-width space U+200B is not
    // one of them, so it stays inside a word.
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028
        || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool sentence_mark(char32_t c) { return c == U'!' || c == U'.' || c == U':' || c == U'?' || c == 0x060C || c == 0x061B || c == 0x061F; }

// Wrappers are stripped from a word's edges without leaving a token, whereas sentence marks become
// tokens of their own.
bool wrapper(char32_t c)
{
    constexpr std::array<char32_t, 14> kWrappers{U'"', U'\'', U'(', U')', U'[', U']', U'{', U'}', 0x00AB, 0x00BB, 0x201C, 0x201D, 0x2039, 0x203A};
    return std::find(kWrappers.begin(), kWrappers.end(), c) != kWrappers.end();
}

bool holds_alphanumeric(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        if (alphanumeric(d.scalar))
            return true;
        i += d.length;
    }
    return false;
}

bool on_boundary(std::string_view text, std::size_t offset)
{
    // The end of the text counts as a boundary. Elsewhere the byte must not be a UTF-8
    // continuation byte (10xxxxxx), so decoding never begins in the middle of a character.
    return offset == text.size() || (offset < text.size() && (static_cast<unsigned char>(text[offset]) & 0xC0) != 0x80);
}

// The first byte of the character that ends at `end`.
std::size_t previous_start(std::string_view text, std::size_t end)
{
    // Needs end above zero, or the unsigned subtraction wraps. The caller's loop ensures this by
    // running only while end > start.
    std::size_t i = end - 1;
    while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
        --i;
    return i;
}

// Parallel to kClassLabels and indexed by the numeric value of PosClassValue, so a change of order
// must be made in all three.
constexpr std::array<std::string_view, 8> kClassNames{"Verb", "Noun", "Adjective", "Proper", "Demonstrative", "Pronoun", "Numeral", "Particle"};
constexpr std::array<std::string_view, 8> kClassLabels{
    "فعل (verb)",      "اسم (noun)",  "صفة (adjective)", "اسم علم (proper noun)", "اسم إشارة (demonstrative)",
    "ضمير (pronoun)", "عدد (numeral)", "حرف (particle)",
};

}

std::vector<SentenceSpan> split_sentences(std::string_view text)
{
    std::vector<SentenceSpan> out;
    std::size_t start = 0;
    auto keep = [&](std::size_t end) {
        if (holds_alphanumeric(text.substr(start, end - start)))
            out.push_back({start, end});
        // Moves on even when the piece was dropped, so stray marks are not joined to the next
        // sentence. "Hi... there" gives {0,3} and {5,11}; the second span keeps its leading space.
        start = end;
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        i += d.length;
        if (ends_sentence(d.scalar))
            keep(i);
    }
    if (start < text.size())
        keep(text.size());
    return out;
}

// Appends the tokens of one word in text order, with offsets into the whole text. "(yes)!" gives
// "yes" and "!". Marks inside a word stay, so "3.14" is one token. A reversed, out-of-range or
// mid-character range adds nothing.
void split_word_punctuation(std::string_view text, std::size_t start, std::size_t end, std::vector<GrammarToken>& out)
{
    if (end < start || end > text.size() || !on_boundary(text, start) || !on_boundary(text, end))
        return;
    // Trailing marks are met from right to left, so they are held here and appended in reverse
    // after the word. A word made only of marks is used up by this loop.
    std::vector<GrammarToken> trailing;
    while (end > start) {
        const std::size_t at = previous_start(text, end);
        const char32_t c = base::utf8::decode(text, at).scalar;
        if (!sentence_mark(c) && !wrapper(c))
            break;
        if (sentence_mark(c))
            trailing.push_back({at, end, std::string(text.substr(at, end - at))});
        end = at;
    }
    while (start < end) {
        const auto d = base::utf8::decode(text, start);
        if (!sentence_mark(d.scalar) && !wrapper(d.scalar))
            break;
        if (sentence_mark(d.scalar))
            out.push_back({start, start + d.length, std::string(text.substr(start, d.length))});
        start += d.length;
    }
    if (start < end)
        out.push_back({start, end, std::string(text.substr(start, end - start))});
    out.insert(out.end(), trailing.rbegin(), trailing.rend());
}

std::vector<GrammarToken> grammar_tokens(std::string_view text)
{
    std::vector<GrammarToken> out;
    // Optional because 0 is a valid word start and cannot stand for "no word open".
    std::optional<std::size_t> word;
    for (std::size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        if (white_space(d.scalar)) {
            if (word)
                split_word_punctuation(text, *word, i, out);
            word.reset();
        } else if (!word) {
            word = i;
        }
        i += d.length;
    }
    // A word that runs to the end of the text has no white space after it to close it.
    if (word)
        split_word_punctuation(text, *word, text.size(), out);
    return out;
}

TokenLattice build_token_lattice(const GrammarEngine& engine, std::string_view text)
{
    TokenLattice lattice;
    lattice.tokens = grammar_tokens(text);
    for (std::size_t i = 0; i < lattice.tokens.size(); ++i) {
        // The cell keeps the typed marks: they narrow the readings to the spellings they allow.
        roles::LatticeToken token = roles::lattice_token(engine.pack, engine.verb_valence, lattice.tokens[i].text, engine.switches);
        if (token.readings.empty())
            continue;
        lattice.cells.push_back(LatticeCell{lattice.tokens[i].text, std::move(token)});
        // Keeps cell_token in step with cells. If the middle one of three tokens has no readings,
        // cell_token is {0, 2}.
        lattice.cell_token.push_back(i);
    }
    return lattice;
}

roles::RoleAnalysis lattice_roles(const GrammarEngine& engine, const TokenLattice& lattice)
{
    std::vector<roles::LatticeToken> cells;
    cells.reserve(lattice.cells.size());
    for (const auto& cell : lattice.cells)
        cells.push_back(cell.token);
    const roles::LatticeView view(cells);
    // Roles are assigned under the default rule switches; engine.switches acts earlier, when the
    // readings are looked up.
    return roles::assign_roles(view, engine.closed_lists, provider::default_rule_switches());
}

// Returns one entry per token, in order, with offsets relative to the given sentence. Tokens
// without readings keep an empty cell and verdict.
std::vector<TokenRoleEntry> analyze_sentence_roles(const GrammarEngine& engine, std::string_view sentence)
{
    const TokenLattice lattice = build_token_lattice(engine, sentence);
    const roles::RoleAnalysis analysis = lattice_roles(engine, lattice);
    std::vector<TokenRoleEntry> out;
    out.reserve(lattice.tokens.size());
    for (const auto& token : lattice.tokens)
        out.push_back(TokenRoleEntry{token.start, token.end, token.text, text::lookup_skeleton(token.text), std::nullopt, std::nullopt});
    for (std::size_t c = 0; c < lattice.cell_token.size(); ++c) {
        auto& entry = out[lattice.cell_token[c]];
        entry.cell = c;
        // The bound check leaves the verdict empty if the analysis returns fewer verdicts than
        // there are cells.
        entry.verdict = c < analysis.verdicts.size() ? std::optional<roles::TokenVerdict>(analysis.verdicts[c]) : std::nullopt;
    }
    return out;
}

// Matching is exact and case-sensitive. Relatives fold into Pronoun, and prepositions,
// conjunctions, interjections and adverbs into Particle; an unknown name gives nullopt.
std::optional<PosClassValue> pos_class_of(std::string_view pos)
{
    using P = PosClassValue;
    if (pos == "verb")
        return P::Verb;
    if (pos == "noun")
        return P::Noun;
    if (pos == "adjective")
        return P::Adjective;
    if (pos == "proper-noun")
        return P::Proper;
    if (pos == "demonstrative")
        return P::Demonstrative;
    if (pos == "pronoun" || pos == "relative")
        return P::Pronoun;
    if (pos == "numeral")
        return P::Numeral;
    if (pos == "particle" || pos == "preposition" || pos == "conjunction" || pos == "interjection" || pos == "adverb")
        return P::Particle;
    return std::nullopt;
}

std::optional<PosClassValue> pos_class_of(roles::PosClass klass)
{
    using P = PosClassValue;
    using R = roles::PosClass;
    switch (klass) {
    case R::Verb: return P::Verb;
    case R::Noun: return P::Noun;
    case R::Adjective: return P::Adjective;
    case R::ProperNoun: return P::Proper;
    case R::Demonstrative: return P::Demonstrative;
    case R::Pronoun:
    case R::Relative: return P::Pronoun;
    case R::Numeral: return P::Numeral;
    case R::Particle: return P::Particle;
    case R::Other: return std::nullopt;
    }
    // Reached only by a value outside the listed enumerators.
    return std::nullopt;
}

std::string pos_class_label(std::string_view class_name)
{
    for (std::size_t i = 0; i < kClassNames.size(); ++i)
        if (kClassNames[i] == class_name)
            return std::string(kClassLabels[i]);
    // An unknown class name comes back unchanged instead of failing.
    return std::string(class_name);
}

std::string_view pos_class_debug(PosClassValue value) { return kClassNames[static_cast<std::size_t>(value)]; }

// Resumable search: next is the caller's cursor and moves past every name tried. With {"noun",
// "verb", "adjective"} and only "verb" holding, the first call returns "verb" and leaves next at
// 2; the second returns nullopt with next at 3. The result borrows the characters behind names.
std::optional<std::string_view> next_holding_pos(std::span<const std::string_view> names, std::size_t& next, const rules::SentenceContext& context)
{
    const rules::PackHost host(context);
    while (next < names.size()) {
        const std::string_view name = names[next++];
        rules::RuleCall call;
        call.name = "feat";
        call.args.push_back(rules::RuleArg{rules::RuleArg::Enum{"pos"}});
        call.args.push_back(rules::RuleArg{rules::RuleArg::Enum{std::string(name)}});
        // Any truth value other than Holds counts as a miss.
        if (host.call(call).truth == text::Truth::Holds)
            return name;
    }
    return std::nullopt;
}

}
