/*
 * Produces English grammar findings from two sources: direct scans over words and bytes, and the
 * token-based lints of english_lints. english_grammar_findings runs the scans, drops what the
 * exception list covers, then adds checker findings that overlap none of the scan findings, and
 * sorts the result. Exceptions are tied to a finding by its message text, so the message constants
 * double as keys. Lints arrive with character indexes and are turned into byte offsets here,
 * because findings use byte offsets throughout.
 */
#include "proof/rules/english_grammar.h"

#include "base/case_map.h"
#include "base/utf8.h"
#include "proof/char_classes.h"
#include "proof/rules/english_lints.h"
#include "proof/rules/grammar_warmup.h"
#include "proof/rules/rule_registry.h"

#include <algorithm>
#include <array>

namespace calvera::proof {

namespace {

constexpr std::string_view kLang = "en";

// The first four messages are compared again in exception_rule_id, so a finding must carry the
// exact constant to be matched against the exception list.
constexpr std::string_view kCapSentence = "Capitalize the first word of a sentence";
constexpr std::string_view kSpaceBefore = "Remove the space before the punctuation";
constexpr std::string_view kArticleConsonant = "Use \"a\" before a consonant sound";
constexpr std::string_view kArticleVowel = "Use \"an\" before a vowel sound";
constexpr std::string_view kExtraSpace = "Extra space";

// Contexts in which a mechanical check is wrong, each with the reason it is.
constexpr std::string_view kExceptionList =
    "# Built-in English grammar only. rule-id\texact pattern\treason.\n"
    "# The patterns are checked with rule-specific context, not as global disabled rules.\n"
    "cap-sentence\ttitle:\tYAML front-matter key, not a sentence.\n"
    "cap-sentence\tmacOS\tOfficial product capitalization at sentence start.\n"
    "space-before\tOBJECT .\tInline-code object placeholder precedes sentence punctuation.\n"
    "article-consonant\tan MP4\tMP4 is pronounced \"em pee four\" and takes an.\n"
    "article-vowel\ta PDF/A\tPDF/A is pronounced \"pee dee eff\" and takes a.\n"
    "article-consonant\tan x-ray\tX-ray begins with the vowel sound \"ex\" and takes an.\n";

// The position in this array is the rule's rank. It breaks ties between lints on the same span, so
// reordering changes which rule supplies the message. A lint whose name is missing here is
// dropped, so the spelling must match the names used in english_lints.
constexpr std::array<std::string_view, 14> kCheckerRules = {
    "AnA",          "ThenThan",     "PronounContraction", "PronounVerbAgreement", "YourPredicateAdjective",
    "TheirToTheyre", "TheirToThere", "ThereToTheir",      "ToLoseTooLoose",       "ModalOf",
    "DoubleModal",  "DoubleNegative", "HaveNegNoAny",     "TheMy"};

GrammarFinding finding(std::string message, std::uint64_t start, std::uint64_t end, std::string suggestion)
{
    return {std::move(message), {std::move(suggestion)}, start, end, std::string(kLang), FindingKind::Grammar};
}

// An empty text gives 0 instead of being decoded.
char32_t first_char(std::string_view text) { return text.empty() ? 0 : base::utf8::decode(text, 0).scalar; }

// One digit, apostrophe or hyphen makes the whole word fail, and so does an empty word. This keeps
// strings such as "x2" out of the repeated-word and capital checks.
bool letters_only(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        if (!is_letter(d.scalar))
            return false;
        i += d.length;
    }
    return !text.empty();
}

// A digit fails the test too: "FBI" passes but "MP4" does not. That is why "an MP4" gets as far as
// a finding and needs its own entry in the exception list.
bool all_upper_letters(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        if (!is_upper_letter(d.scalar))
            return false;
        i += d.length;
    }
    return !text.empty();
}

void word_pair_findings(std::string_view text, const WordSpan& a, const WordSpan& b, std::vector<GrammarFinding>& out)
{
    const std::string_view w1 = text.substr(a.start, a.end - a.start);
    const std::string_view w2 = text.substr(b.start, b.end - b.start);
    const std::string_view gap = text.substr(a.end, b.start - a.end);
    // The gap may be any run of white space here, so a word repeated across a line break counts.
    // In "The the" the finding covers bytes 0 to 7 and suggests "The", keeping the first spelling.
    if (base::trim_whitespace(gap).empty() && w1.size() == w2.size() && base::equals_ignore_ascii_case(w1, w2) &&
        letters_only(w1)) {
        // These four words are doubled in correct English, as in "he had had enough".
        const std::string lower = base::unicode_lower(w1);
        if (lower != "so" && lower != "that" && lower != "had" && lower != "bye")
            out.push_back(finding("Repeated word: \"" + std::string(w2) + "\"", a.start, b.end, std::string(w1)));
    }
    // From here on the two words must be separated by exactly one space. With a mark or a line
    // break between them, the article may not belong to the next word.
    if (gap != " ")
        return;
    const char32_t c = first_char(w2);
    if (w1 == "an" || w1 == "An") {
        // H and U count as possible vowel sounds, so "an hour" and "an umbrella" pass without a
        // word list.
        const bool consonant = c < 0x80 ? !std::u32string_view(U"AEHIOUaehiou").contains(c) : is_letter(c);
        // A word in capitals may be read letter by letter, as in "an FBI agent", so its first
        // letter does not settle the article.
        if (consonant && !all_upper_letters(w2))
            out.push_back(finding(std::string(kArticleConsonant), a.start, a.end, w1 == "An" ? "A" : "a"));
    } else if ((w1 == "a" || w1 == "A") && c < 0x80 && std::u32string_view(U"AEIOUaeiou").contains(c)) {
        // A word can be spelled with a vowel and still begin with a consonant sound. "a useful"
        // matches the prefix "use" and is left alone, while "a apple" matches none and gets "an".
        // The bare "eu" is compared whole because the prefixes are tried on words of three bytes
        // or more.
        const std::string lower = base::unicode_lower(w2);
        const std::string_view l = lower;
        bool consonant_sound = l == "eu";
        if (l.size() > 2) {
            for (std::string_view p : {"uni", "use", "usu", "eu", "one", "uti", "ure", "uro"})
                consonant_sound = consonant_sound || l.starts_with(p);
        }
        if (l.size() > 3)
            consonant_sound = consonant_sound || l.starts_with("once") || l.starts_with("ubiq");
        if (!consonant_sound)
            out.push_back(finding(std::string(kArticleVowel), a.start, a.end, w1 == "A" ? "An" : "an"));
    }
}

// Whether the word after the one ending at `end` opens a sentence: a sentence mark, any closing
// marks after it, then a space. An ellipsis of full stops continues the sentence.
bool sentence_ends_after(std::string_view text, std::size_t end)
{
    // Bytes after the word are consumed in three steps: closing quotes or brackets, one sentence
    // mark, then further closing marks. In `yes". Then` the quote is skipped, the full stop is the
    // mark and the space confirms the end.
    std::size_t i = end;
    auto at = [&](std::size_t p) {
        return p < text.size() ? base::utf8::decode(text, p) : base::utf8::Decoded { 0, 0, false };
    };
    while (i < text.size()) {
        const auto d = at(i);
        if (d.scalar != '"' && d.scalar != '\'' && d.scalar != ')' && d.scalar != 0x201D)
            break;
        i += d.length;
    }
    if (i >= text.size())
        return false;
    const char32_t mark = at(i).scalar;
    if (mark != '.' && mark != '!' && mark != '?')
        return false;
    // A second full stop right after the first means an ellipsis, so in "wait... then" the word
    // "then" needs no capital.
    if (mark == '.' && i + 1 < text.size() && text[i + 1] == '.')
        return false;
    // The mark is one of three ASCII characters, so one byte is the right step.
    i += 1;
    while (i < text.size()) {
        const auto d = at(i);
        if (!std::u32string_view(U"!\").?\u201D").contains(d.scalar))
            break;
        i += d.length;
    }
    // A space must follow. The full stop in "example.com" therefore opens no sentence, and neither
    // does a mark at the end of the text.
    return i < text.size() && text[i] == ' ';
}

// Changes the first character and copies the rest, so "hello" becomes "Hello". The word must not
// be empty. A first character from U+0080 to U+00B4 is kept as written instead of going through
// upper_char.
std::string capitalised(std::string_view word)
{
    const auto d = base::utf8::decode(word, 0);
    std::string out;
    if (d.scalar >= 0x80 && d.scalar <= 0xB4)
        out = std::string(word.substr(0, d.length));
    else
        out = upper_char(d.scalar);
    out.append(word.substr(d.length));
    return out;
}

// Guards the substr calls in pattern_matches, which would throw for a start beyond the text. The
// order of the tests matters: the range is proved before the boundaries are looked up.
bool on_boundaries(std::string_view text, std::uint64_t start, std::uint64_t end)
{
    return start <= end && end <= text.size() && base::utf8::is_char_boundary(text, start) &&
           base::utf8::is_char_boundary(text, end);
}

// Maps a message back to the id in the first column of the exception list. Messages without an id,
// such as those for repeated words and extra spaces, give an empty view and can never be excepted.
std::string_view exception_rule_id(std::string_view message)
{
    if (message == kCapSentence)
        return "cap-sentence";
    if (message == kSpaceBefore)
        return "space-before";
    if (message == kArticleConsonant)
        return "article-consonant";
    if (message == kArticleVowel)
        return "article-vowel";
    return {};
}

// The pattern text is a key that selects a hand-written condition, not something searched for in
// the text. A new line in the exception list therefore has no effect until a branch for its
// pattern is added here. The offsets must already have passed on_boundaries.
bool pattern_matches(std::string_view pattern, std::string_view text, std::uint64_t start, std::uint64_t end)
{
    const std::string_view span = text.substr(start, end - start);
    const std::string_view after = text.substr(end);
    if (pattern == "title:")
        return span == "title" && start == 0 && after.starts_with(':');
    if (pattern == "macOS")
        return span == "macOS";
    // The placeholder is the byte 0x01 directly before the reported space. The test on start keeps
    // the look back inside the text.
    if (pattern == "OBJECT .")
        return span == " ." && start > 0 && text[start - 1] == '\x01';
    if (pattern == "an MP4")
        return base::equals_ignore_ascii_case(span, "an") && after.starts_with(" MP4");
    if (pattern == "an x-ray")
        return base::equals_ignore_ascii_case(span, "an") && after.starts_with(" x-ray");
    if (pattern == "a PDF/A")
        return base::equals_ignore_ascii_case(span, "a") && after.starts_with(" PDF/A");
    return false;
}

bool letter_or_digit(char32_t c) { return is_letter(c) || is_number_char(c); }

// An unknown name gives the size of the array, which callers use as the sign that the rule is not
// handled.
std::size_t rule_rank(std::string_view rule)
{
    const auto it = std::find(kCheckerRules.begin(), kCheckerRules.end(), rule);
    return static_cast<std::size_t>(it - kCheckerRules.begin());
}

}

// Orders by start, then by end, so a finding at 4 to 6 precedes one at 4 to 9. Findings with equal
// spans keep the order in which they were added.
void sort_findings(std::vector<GrammarFinding>& findings)
{
    std::stable_sort(findings.begin(), findings.end(), [](const GrammarFinding& a, const GrammarFinding& b) {
        return a.start != b.start ? a.start < b.start : a.end < b.end;
    });
}

std::span<const std::string_view> english_checker_rules() { return kCheckerRules; }

// Runs four independent passes that append to the same list: word pairs, space before a mark,
// double spaces and sentence capitals. Their spans may overlap, and exceptions are not applied
// here.
std::vector<GrammarFinding> basic_english_findings(std::string_view text)
{
    std::vector<GrammarFinding> out;
    const std::vector<WordSpan> words = split_words(text);
    // Written as i + 1 < size so that an empty word list does not wrap around to a huge bound.
    for (std::size_t i = 0; i + 1 < words.size(); ++i)
        word_pair_findings(text, words[i], words[i + 1], out);
    for (std::string_view pattern : {" ,", " .", " ;"}) {
        for (std::size_t at = text.find(pattern); at != std::string_view::npos; at = text.find(pattern, at + 2)) {
            // A further full stop or comma means the mark is part of a run, so "wait ..." with its
            // spaced ellipsis is not reported.
            if (at + 2 < text.size() && (text[at + 2] == ',' || text[at + 2] == '.'))
                continue;
            out.push_back(finding(std::string(kSpaceBefore), at, at + 2, std::string(pattern.substr(1))));
        }
    }
    for (std::size_t at = text.find("  "); at != std::string_view::npos; at = text.find("  ", at + 2)) {
        // Limits a run of spaces to one finding. With four spaces the search stops at the first
        // and third; the third has a space before it and is skipped.
        if (at > 0 && text[at - 1] == ' ')
            continue;
        out.push_back(finding(std::string(kExtraSpace), at, at + 2, " "));
    }
    // The first word of the text counts as the start of a sentence.
    bool starts = true;
    for (const WordSpan& w : words) {
        const std::string_view word = text.substr(w.start, w.end - w.start);
        if (starts && is_lower_letter(first_char(word)) && letters_only(word))
            out.push_back(finding(std::string(kCapSentence), w.start, w.end, capitalised(word)));
        // Updated for each word, reported or not, because it describes the position of the next
        // one.
        starts = sentence_ends_after(text, w.end);
    }
    // With equal starts the order of the passes remains: for "the the" at the start of a text, the
    // repeated word comes before the missing capital.
    std::stable_sort(
        out.begin(), out.end(), [](const GrammarFinding& a, const GrammarFinding& b) { return a.start < b.start; });
    return out;
}

bool is_english_exception(std::string_view text, const GrammarFinding& finding)
{
    // Rejects findings of another kind or language, and offsets that do not fit this text, before
    // anything is cut from it.
    if (finding.kind != FindingKind::Grammar || finding.lang != kLang
        || !on_boundaries(text, finding.start, finding.end))
        return false;
    const std::string_view rule = exception_rule_id(finding.message);
    if (rule.empty())
        return false;
    std::string_view rest = kExceptionList;
    while (!rest.empty()) {
        const std::size_t newline = rest.find('\n');
        std::string_view line = rest.substr(0, newline);
        rest = newline == std::string_view::npos ? std::string_view() : rest.substr(newline + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (line.starts_with('#'))
            continue;
        const std::size_t tab1 = line.find('\t');
        // A line without a first tab passes npos on, so lines with fewer than two tabs are skipped
        // by the next test.
        const std::size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
        if (tab2 == std::string_view::npos || line.substr(0, tab1) != rule)
            continue;
        if (pattern_matches(line.substr(tab1 + 1, tab2 - tab1 - 1), text, finding.start, finding.end))
            return true;
    }
    return false;
}

// Runs the lints, drops those that are switched off or out of place, merges lints on the same span
// and converts positions to byte offsets.
std::vector<GrammarFinding> english_checker_findings(std::string_view text, const RuleTest& rule_test)
{
    if (text.size() > kMaxCheckedGrammarBytes || base::trim_whitespace(text).empty())
        return {};
    // Requested after the length and blank tests, so texts that are refused anyway do not ask for
    // the checker.
    const EnglishGrammarChecker& checker = english_grammar_checker();
    // A rule must be on in the checker and also pass the caller's test, which sees the prefixed
    // id: "AnA" is asked for as "en.AnA".
    const auto rule_on = [&](std::string_view name) {
        return checker.rule_on(name) && rule_test("en." + std::string(name));
    };
    if (std::none_of(checker.rules.begin(), checker.rules.end(), rule_on))
        return {};
    std::vector<EnglishLint> lints = english_lints(text);
    const std::vector<TextChar> chars = text_chars(text);
    // Character index to byte offset. An end index equal to the character count maps to the end of
    // the text. In "é a" the letter "a" has index 2 but offset 3, since "é" takes two bytes.
    auto offset = [&](std::size_t index) { return index < chars.size() ? chars[index].at : text.size(); };
    // Rank is the last key, so when several rules hit one span, the earliest in kCheckerRules
    // comes first and supplies the message.
    std::stable_sort(lints.begin(), lints.end(), [](const EnglishLint& a, const EnglishLint& b) {
        if (a.start != b.start)
            return a.start < b.start;
        if (a.end != b.end)
            return a.end < b.end;
        return rule_rank(a.rule) < rule_rank(b.rule);
    });
    // Remembers the character span of a finding and its place in out, so a later lint on the same
    // span can be merged into it.
    struct Made {
        std::size_t start, end;
        std::size_t index;
    };
    std::vector<Made> made;
    std::vector<GrammarFinding> out;
    for (const EnglishLint& lint : lints) {
        if (rule_rank(lint.rule) >= kCheckerRules.size() || !rule_on(lint.rule))
            continue;
        if (lint.rule == "AnA") {
            // Zero stands for the start or end of the text. It is in neither of the mark sets
            // below, because a string view leaves out the terminator.
            const char32_t before = lint.start > 0 && lint.start <= chars.size() ? chars[lint.start - 1].c : 0;
            const char32_t after = lint.end < chars.size() ? chars[lint.end].c : 0;
            if (before && letter_or_digit(before))
                continue;
            const std::string_view span = lint.end <= chars.size() && lint.start < lint.end
                                              ? text.substr(offset(lint.start), offset(lint.end) - offset(lint.start))
                                              : std::string_view();
            // A capital "A" touching a bracket, hyphen, full stop, slash or en dash is treated as
            // a label, as in "(A", and not as an article.
            if (span == "A" && (std::u32string_view(U"(-./\u2013").contains(before) ||
                                std::u32string_view(U"-./\u2013").contains(after)))
                continue;
            if (std::any_of(span.begin(), span.end(), [](char c) { return c >= '0' && c <= '9'; }))
                continue;
        }
        // Indexes up to and including the character count are valid, since an end may lie just
        // past the last character. Empty and reversed spans are dropped.
        if (lint.start >= chars.size() + 1 || lint.end >= chars.size() + 1 || offset(lint.start) >= offset(lint.end))
            continue;
        auto same = std::find_if(
            made.begin(), made.end(), [&](const Made& m) { return m.start == lint.start && m.end == lint.end; });
        // The finding keeps the message of the first rule and gains the suggestions it does not
        // have yet.
        if (same != made.end()) {
            auto& suggestions = out[same->index].suggestions;
            for (const std::string& s : lint.suggestions) {
                if (std::find(suggestions.begin(), suggestions.end(), s) == suggestions.end())
                    suggestions.push_back(s);
            }
            continue;
        }
        const std::string id = "en." + std::string(lint.rule);
        // A rule without registry information shows its id as the message.
        const BuiltinRule* rule = builtin_rule_info(id);
        GrammarFinding f{rule ? std::string(rule->description) : id, {}, offset(lint.start), offset(lint.end),
                         std::string(kLang), FindingKind::Grammar};
        for (const std::string& s : lint.suggestions) {
            if (std::find(f.suggestions.begin(), f.suggestions.end(), s) == f.suggestions.end())
                f.suggestions.push_back(s);
        }
        // The index is read before the push, so it is the place the new finding is about to take.
        made.push_back({lint.start, lint.end, out.size()});
        out.push_back(std::move(f));
    }
    sort_findings(out);
    return out;
}

std::vector<GrammarFinding> english_grammar_findings(std::string_view text)
{
    bool waiting = false;
    return english_grammar_findings(text, GrammarWait::Build, waiting);
}

std::vector<GrammarFinding> english_grammar_findings(std::string_view text, GrammarWait wait, bool& waiting)
{
    // Reset before the first return, so the caller never reads an old value.
    waiting = false;
    if (!english_grammar_enabled())
        return {};
    std::vector<GrammarFinding> out = basic_english_findings(text);
    // Done before the overlap test below, so that an excepted finding cannot hide a checker
    // finding at the same place.
    std::erase_if(out, [&](const GrammarFinding& f) { return is_english_exception(text, f); });
    if (wait == GrammarWait::Background && grammar_warmup_state() != GrammarWarmup::Ready) {
        (void)spawn_grammar_warmup();
        waiting = true;
        return out;
    }
    // Marks where the basic findings end. The overlap test looks at this part alone, so checker
    // findings may overlap one another. Spans are half-open: 0 to 1 and 1 to 3 do not overlap. The
    // iterators are taken afresh for each finding because push_back may move the storage.
    const std::size_t basic = out.size();
    for (GrammarFinding& f : english_checker_findings(text, is_builtin_rule_enabled)) {
        const bool overlaps = std::any_of(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(basic),
                                          [&](const GrammarFinding& b) { return b.start < f.end && f.start < b.end; });
        if (!overlaps)
            out.push_back(std::move(f));
    }
    sort_findings(out);
    return out;
}

}
