/*
 * Splits a text into word and mark tokens and runs hand-written rules over them, each comparing a
 * token with its neighbours and adding a lint with a character span and suggested replacements.
 * The Linter object holds the characters, the tokens and the growing list of lints, which the
 * rules share. Comparisons use the lower-case form of a token, while the written form decides the
 * case of a replacement. White space leaves no token, so neighbours by index may stand on
 * different lines. Lints come out in the order they are found, not sorted by position.
 */
#include "proof/rules/english_lints.h"


#include "base/utf8.h"
#include "proof/char_classes.h"
#include "proof/rules/phrase_patterns.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <span>

namespace calvera::proof {

namespace {

// The range from start to end is half-open and counts characters, not bytes. In a word, text and
// lower hold one byte per character. A mark outside ASCII has both strings empty, so it matches no
// list of marks.
struct Token {
    std::size_t start = 0;  // characters
    std::size_t end = 0;
    bool word = false;
    bool capital = false;   // first character upper case
    bool all_caps = false;  // every letter upper case, at least two letters
    std::string text;       // as written, the curly apostrophe made straight
    std::string lower;      // ASCII letters lowered
};

// These characters belong to a word only when a letter or digit follows them, which tokenize
// checks.
bool joins_word(char32_t c) { return c == '\'' || c == 0x2019 || c == '-'; }

// Letters and digits with their inner joiners form one token, white space is dropped, and any
// other character becomes a token of its own. "Don't stop!" gives "Don't" at 0 to 5, "stop" at 6
// to 10 and "!" at 10 to 11.
std::vector<Token> tokenize(const std::vector<TextChar>& chars)
{
    std::vector<Token> out;
    const std::size_t n = chars.size();
    auto word_char = [](char32_t c) { return is_letter(c) || is_number_char(c); };
    for (std::size_t i = 0; i < n;) {
        const char32_t c = chars[i].c;
        if (word_char(c)) {
            Token t;
            t.word = true;
            t.start = i;
            std::size_t letters = 0, uppers = 0;
            while (i < n) {
                char32_t d = chars[i].c;
                if (joins_word(d)) {
                    // A joiner at the edge ends the word, so "dogs'" becomes the word "dogs" and a
                    // separate apostrophe mark.
                    if (i + 1 >= n || !word_char(chars[i + 1].c))
                        break;
                    // Lets a contraction typed with a curly apostrophe match the word lists, which
                    // use the straight one.
                    d = d == 0x2019 ? '\'' : d;
                } else if (!word_char(d)) {
                    break;
                }
                if (is_letter(d)) {
                    ++letters;
                    uppers += is_upper_letter(d) ? 1 : 0;
                }
                if (d < 0x80) {
                    t.text.push_back(static_cast<char>(d));
                    t.lower.push_back(static_cast<char>(d >= 'A' && d <= 'Z' ? d - 'A' + 'a' : d));
                } else {
                    // Non-ASCII letters never match the word lists; a stand-in keeps them apart.
                    t.text.append("\x01");
                    t.lower.append("\x01");
                }
                ++i;
            }
            t.end = i;
            t.capital = is_upper_letter(chars[t.start].c);
            // Digits are not counted, so "MP4" is all capitals. A single letter is not, which
            // keeps "A" and "I" from turning their replacements into capitals.
            t.all_caps = letters >= 2 && uppers == letters;
            out.push_back(std::move(t));
        } else if (base::is_unicode_whitespace(c)) {
            ++i;
        } else {
            Token t;
            t.start = i;
            t.end = i + 1;
            if (c < 0x80)
                t.text.push_back(static_cast<char>(c));
            t.lower = t.text;
            out.push_back(std::move(t));
            ++i;
        }
    }
    return out;
}

// Compares exactly, with no change of case, so the word lists must be in lower case when a lowered
// word is passed.
bool in(std::string_view word, std::initializer_list<std::string_view> list)
{
    return std::find(list.begin(), list.end(), word) != list.end();
}

bool in(std::string_view word, std::span<const std::string_view> list)
{
    return std::find(list.begin(), list.end(), word) != list.end();
}

// The replacement written in the case of the word it replaces.
std::string match_case(std::string_view replacement, const Token& original)
{
    // The replacement is expected in lower case, and ASCII letters alone are changed. "an" for "A"
    // becomes "An", because a single letter is capital but not all capitals, while "than" for
    // "THEN" becomes "THAN".
    std::string out(replacement);
    if (original.all_caps) {
        for (char& c : out)
            c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    } else if (original.capital && !out.empty() && out[0] >= 'a' && out[0] <= 'z') {
        out[0] = static_cast<char>(out[0] - 'a' + 'A');
    }
    return out;
}

class Linter {
public:
    // The text itself is not kept. The rules work on the characters and tokens built here.
    explicit Linter(std::string_view text) : m_chars(text_chars(text)), m_tokens(tokenize(m_chars)) {}

    // Applies the rules to each token in turn. The list is moved out at the end, so an object is
    // good for one run.
    std::vector<EnglishLint> run()
    {
        for (std::size_t i = 0; i < m_tokens.size(); ++i) {
            an_a(i);
            then_than(i);
            pronoun_contraction(i);
            pronoun_verb_agreement(i);
            your_predicate_adjective(i);
            their_forms(i);
            there_to_their(i);
            lose_loose(i);
            modal_of(i);
            double_modal(i);
            negatives(i);
            the_my(i);
        }
        // Works on the whole token list at once, so its lints follow those of the other rules
        // whatever their position. english_checker_findings sorts them afterwards.
        there_number();
        return std::move(m_lints);
    }

private:
    // Gives null for a mark and for an index past the end, so the rules can ask for i + 1 or i + 2
    // without a bounds check of their own.
    const Token* word(std::size_t i) const
    {
        return i < m_tokens.size() && m_tokens[i].word ? &m_tokens[i] : nullptr;
    }
    // The word before token i when only spaces stand between them.
    const Token* prev_word(std::size_t i) const { return i > 0 ? word(i - 1) : nullptr; }
    // Returns the lowered form of marks as well, so a rule that needs a word also tests word(i).
    std::string_view lower(std::size_t i) const
    {
        return i < m_tokens.size() ? std::string_view(m_tokens[i].lower) : "";
    }
    bool is_word(std::size_t i, std::initializer_list<std::string_view> list) const
    {
        return word(i) && in(m_tokens[i].lower, list);
    }
    // The end of the text or a mark that closes a clause.
    bool clause_ends_at(std::size_t i) const
    {
        // The written form is compared here. A closing quote is not in the list and so does not
        // end a clause.
        return i >= m_tokens.size() || in(m_tokens[i].text, {".", ",", "!", "?", ";", ":", ")"});
    }

    // Both token indexes are inclusive. The span runs from the start of the first token to the end
    // of the last, including whatever stands between them.
    void lint(std::string_view rule, std::size_t first, std::size_t last, std::vector<std::string> suggestions)
    {
        m_lints.push_back({rule, m_tokens[first].start, m_tokens[last].end, std::move(suggestions)});
    }
    // Covers the common case of one token with one suggestion in the same case.
    void replace(std::string_view rule, std::size_t i, std::string_view replacement)
    {
        lint(rule, i, i, {match_case(replacement, m_tokens[i])});
    }

    // Holds the positive forms alone; "can't" and its kind are recognised by is_negated.
    static bool is_modal(std::string_view w)
    {
        return in(w, {"will", "would", "can", "could", "shall", "should", "may", "might", "must"});
    }
    static bool is_negated(std::string_view w)
    {
        // The ending covers contractions such as "don't" and "isn't". A plain "no" is not
        // included, so it cannot start the search in negatives but can be what that search finds.
        return w.ends_with("n't") || in(w, {"not", "never", "cannot"});
    }

    // Initialisms are read letter by letter; these letters' names begin with a vowel sound.
    static bool vowel_letter_name(char c) { return std::string_view("aefhilmnorsxAEFHILMNORSX").contains(c); }

    // Decides by the first case that fits: number, initialism, single letter, silent h, then
    // spelling. "FBI" is read by letters and gives true. "NASA" is on the list of acronyms said as
    // words, falls through to the spelling test and gives false. A word that begins outside ASCII
    // also gives false, so callers must check for that themselves.
    static bool starts_with_vowel_sound(const Token& t)
    {
        const std::string_view w = t.lower;
        if (w.empty() || w[0] == '\x01')
            return false;
        if (w[0] >= '0' && w[0] <= '9') {
            // Numbers: "an 8", "an 80", "an 11", "an 18,000" are said with a vowel first.
            std::string digits;
            // Collects the leading digits and stops at the first other character except a comma,
            // so "8-bit" is judged by its 8. At least one digit is present, which makes digits[0]
            // below valid.
            for (char c : w) {
                if (c >= '0' && c <= '9')
                    digits.push_back(c);
                else if (c != ',')
                    break;
            }
            if (digits[0] == '8')
                return true;
            // A remainder of 2 means the leading group has two digits, so the number starts with
            // "eleven" or "eighteen". 11000 has five digits and gives true; 1800 has four and
            // gives false, as does 110 with three.
            return (digits.starts_with("11") || digits.starts_with("18")) && digits.size() % 3 == 2;
        }
        // Acronyms said as words.
        if (t.all_caps && !in(w, {"nasa", "nato", "unesco", "unicef", "laser", "radar", "scuba", "fifa", "opec", "aids",
                                  "ascii", "ikea", "ufo", "uefa"}))
            return vowel_letter_name(w[0]);
        // all_caps needs two letters, so a lone capital is handled here: "an F" but "a B".
        if (w.size() == 1)
            return t.capital && vowel_letter_name(w[0]);
        // Words with a silent h. Comparing four characters also takes in longer forms such as
        // "hourly" and "heiress".
        if (in(w.substr(0, 4), {"hour", "heir"}) || w.starts_with("honest") || w.starts_with("honor") ||
            w.starts_with("honour"))
            return true;
        if (!std::string_view("aeiou").contains(w[0]))
            return false;
        // Spellings that begin with a vowel but sound like "you" or "w", as in "a university" or
        // "a one". Words in "unin" and "unim" are exempt because there "un" is a prefix:
        // "unimportant" matches "uni" and still gives true. "UFO" also ends up here and gives
        // false.
        for (std::string_view p : {"uni", "use", "usu", "uti", "ure", "uro", "eu", "ewe", "one", "once", "ubiq", "uk",
                                   "ufo", "uga", "uku"}) {
            if (w.starts_with(p) && !w.starts_with("unin") && !w.starts_with("unim"))
                return false;
        }
        return true;
    }

    // Reports "a" before a vowel sound and "an" before a consonant sound. The span is the article
    // alone, not the word after it.
    void an_a(std::size_t i)
    {
        if (!is_word(i, {"a", "an"}))
            return;
        const Token* next = word(i + 1);
        if (!next || !(is_letter(m_chars[next->start].c) || is_number_char(m_chars[next->start].c)))
            return;
        // A false result has two meanings, a consonant sound or a first letter outside ASCII. The
        // second is excluded before "an" is changed, so such words get no lint either way.
        const bool vowel = starts_with_vowel_sound(*next);
        if (lower(i) == "a" && vowel)
            replace("AnA", i, "an");
        else if (lower(i) == "an" && !vowel && next->lower[0] != '\x01')
            replace("AnA", i, "a");
    }

    // Corrects both directions, and in each case the word before decides. "better then" becomes
    // "better than", and "since than" becomes "since then".
    void then_than(std::size_t i)
    {
        static constexpr std::string_view kComparatives[] = {
            "more",    "less",    "better", "worse",   "rather",  "fewer",   "greater", "larger",  "smaller",
            "bigger",  "higher",  "lower",  "faster",  "slower",  "longer",  "shorter", "older",   "younger",
            "easier",  "harder",  "stronger", "weaker", "cheaper", "richer", "poorer",  "taller",  "heavier",
            "lighter", "earlier", "quicker", "safer",  "smarter", "warmer",  "colder",  "other"};
        if (lower(i) == "then" && word(i)) {
            const Token* before = prev_word(i);
            const bool after_comparative = before && in(before->lower, kComparatives);
            // Catches the longer comparison with one word between, as in "more careful then". The
            // test i >= 2 must come first, since i - 2 would wrap around.
            const bool after_more_adjective = before && i >= 2 && is_word(i - 2, {"more", "less"});
            if (after_comparative || after_more_adjective)
                replace("ThenThan", i, "than");
            return;
        }
        if (lower(i) == "than" && word(i)) {
            const Token* before = prev_word(i);
            if (before && in(before->lower, {"since", "until", "till", "back", "and", "just", "by"})) {
                // After a comparative and "and", as in "more and than", the word may still belong
                // to the comparison, so it is left alone.
                if (before->lower == "and" && i >= 2 && word(i - 2) && in(m_tokens[i - 2].lower, kComparatives))
                    return;
                replace("ThenThan", i, "then");
            } else if (!before && (i == 0 || clause_ends_at(i - 1))
                && is_word(i + 1, { "i", "we", "he", "she", "they", "you", "it" })) {
                // A clause that opens with "than": "Than we left."
                replace("ThenThan", i, "then");
            }
        }
    }

    // Nouns that commonly follow a possessive. One of them right after a contraction is the
    // evidence pronoun_contraction relies on.
    static bool is_possessed_noun(std::string_view w)
    {
        return in(w, {"own",   "name",     "house",   "car",    "friend",   "mother",  "father",  "mom",      "dad",
                      "brother", "sister", "son",     "daughter", "wife",   "husband", "job",     "phone",    "account",
                      "password", "email", "address", "computer", "money", "book",    "room",    "dog",      "cat",
                      "team",  "opinion",  "idea",    "life",   "business", "company", "country", "homework", "fault",
                      "choice", "decision", "story",  "eyes",   "hands",    "head",    "face"});
    }

    void pronoun_contraction(std::size_t i)
    {
        if (!is_word(i, {"you're", "they're", "it's"}))
            return;
        const Token* next = word(i + 1);
        if (!next || !is_possessed_noun(next->lower))
            return;
        // "it's" may correctly stand before a noun, as in "it's homework", so it is changed to
        // "its" before "own" and nowhere else.
        if (lower(i) == "it's" && next->lower != "own")
            return;
        const std::string_view l = lower(i);
        replace("PronounContraction", i, l == "you're" ? "your" : l == "they're" ? "their" : "its");
    }

    // Token i is the pronoun and i + 1 the verb. The verb is what gets reported and replaced, so
    // "She have" marks "have" and suggests "has".
    void pronoun_verb_agreement(std::size_t i)
    {
        const Token* verb = word(i + 1);
        if (!word(i) || !verb)
            return;
        const std::string_view pronoun = lower(i);
        const std::string_view v = verb->lower;
        // After an auxiliary, a modal or "let", "make", "help" the base form is right: "did he have".
        if (const Token* before = prev_word(i); before
            && (is_modal(before->lower) || is_negated(before->lower)
                || in(before->lower,
                    { "did", "does", "do", "let", "make", "makes", "made", "help", "helps", "helped", "to", "if",
                        "wish", "though", "whether" })))
            return;
        // Stays empty when the pair is acceptable or unknown, and then nothing is reported. It
        // refers to string literals, so it remains valid after the tables go out of scope.
        std::string_view fix;
        if (in(pronoun, {"he", "she", "it"})) {
            static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kThird = {{
                {"have", "has"}, {"are", "is"}, {"were", "was"}, {"don't", "doesn't"},
                {"aren't", "isn't"}, {"weren't", "wasn't"}, {"haven't", "hasn't"},
            }};
            for (const auto& [wrong, right] : kThird) {
                if (v == wrong)
                    fix = right;
            }
        } else if (pronoun == "i") {
            if (in(v, {"is", "are"}))
                fix = "am";
            else if (v == "has")
                fix = "have";
            else if (v == "doesn't")
                fix = "don't";
            else if (v == "does")
                fix = "do";
        } else if (in(pronoun, {"you", "we", "they"})) {
            // Differs from the table for "he", "she" and "it" by turning "was" into "were": "they
            // was" suggests "were".
            static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kPlural = {{
                {"is", "are"}, {"has", "have"}, {"doesn't", "don't"}, {"does", "do"},
                {"isn't", "aren't"}, {"hasn't", "haven't"}, {"was", "were"}, {"wasn't", "weren't"},
            }};
            for (const auto& [wrong, right] : kPlural) {
                if (v == wrong)
                    fix = right;
            }
        }
        if (!fix.empty())
            replace("PronounVerbAgreement", i + 1, fix);
    }

    // The verb after an existential "there" agrees with what follows it: "there are two", "is
    // there a". Only a plain number word or a lone "a"/"one" decides; anything else is left open.
    void there_number()
    {
        // Marks are kept as empty strings, so positions in this list equal token indexes and the
        // result can be passed straight to lint.
        std::vector<std::string> words;
        words.reserve(m_tokens.size());
        for (const Token& t : m_tokens)
            words.push_back(t.word ? t.lower : std::string());
        for (const ThereAgreement& found : there_agreement(words)) {
            // When the verb is the first token of the match, the phrase is a question such as "is
            // there two". The corrected verb then becomes the prefix and "there" follows it; in a
            // statement "there" is the prefix.
            const bool question = found.verb == found.first;
            const std::pair<std::string, std::string> pair{question ? "there" : std::string(found.right_verb), ""};
            const std::string prefix = question ? std::string(found.right_verb) : "there";
            std::vector<std::string> texts = reordered_phrase_texts(prefix, std::span(&pair, 1), true);
            // The suggestion takes the case of the first token in the span, so a phrase that opens
            // a sentence keeps its capital.
            lint("PronounVerbAgreement", found.first, found.last, {match_case(texts.front(), m_tokens[found.first])});
        }
    }

    // Reports "your" where "you're" is meant, judged by an adjective from the list and by what
    // follows it.
    void your_predicate_adjective(std::size_t i)
    {
        if (lower(i) != "your" || !word(i))
            return;
        const Token* adjective = word(i + 1);
        if (!adjective ||
            !in(adjective->lower, {"right", "wrong", "welcome", "correct", "sure", "ready", "late", "early", "mistaken",
                                   "amazing", "awesome", "beautiful", "crazy", "brilliant", "lucky", "smart", "funny",
                                   "cute", "safe", "done", "fine", "busy", "tired", "sick", "wonderful", "perfect",
                                   "hilarious", "incredible", "great", "kidding", "joking", "gorgeous", "adorable"}))
            return;
        // The adjective must end the clause or be followed by one of these words. "Your right." is
        // reported, but "your right hand" is not, because there a noun follows.
        if (!clause_ends_at(i + 2) && !is_word(i + 2, {"and", "but", "or", "too", "now", "again", "today"}))
            return;
        // "On your right." names a side, not a judgement.
        if (const Token* before = prev_word(i);
            before && in(before->lower, {"on", "to", "at", "from", "by", "with", "of", "in", "for", "into", "onto"}))
            return;
        replace("YourPredicateAdjective", i, "you're");
    }

    // Chooses between "they're" and "there" by the next word. Each branch returns, so one "their"
    // gets at most one lint.
    void their_forms(std::size_t i)
    {
        if (lower(i) != "their" || !word(i))
            return;
        if (is_word(i + 1, {"not", "going", "coming", "doing", "trying", "leaving", "getting", "saying", "being",
                            "gonna", "hoping", "planning", "waiting", "talking"})) {
            replace("TheirToTheyre", i, "they're");
            return;
        }
        if (is_word(i + 1, {"is", "are", "was", "were", "isn't", "aren't", "wasn't", "weren't"})) {
            replace("TheirToThere", i, "there");
            return;
        }
        // Covers "over their." at the end of a clause. With a noun after it, as in "over their
        // house", the possessive stays.
        if (const Token* before = prev_word(i); before && before->lower == "over" && clause_ends_at(i + 1))
            replace("TheirToThere", i, "there");
    }

    // Reports "there" directly before a listed word that calls for a possessive, so "there house"
    // suggests "their". Other nouns are left alone.
    void there_to_their(std::size_t i)
    {
        if (lower(i) != "there" || !word(i))
            return;
        if (is_word(i + 1, {"own", "house", "car", "cars", "friends", "parents", "children", "kids", "names",
                            "homework", "mother", "father", "dog", "dogs", "cat", "cats", "teacher", "teachers"}))
            replace("ThereToTheir", i, "their");
    }

    // One rule name serves both directions. "to loose", "will loose" and "don't loose" suggest
    // "lose", while "too lose" suggests "loose".
    void lose_loose(std::size_t i)
    {
        if (!word(i))
            return;
        const Token* before = prev_word(i);
        if (!before)
            return;
        if (lower(i) == "loose" && (before->lower == "to" || is_modal(before->lower) || is_negated(before->lower)))
            replace("ToLoseTooLoose", i, "lose");
        else if (lower(i) == "lose" && before->lower == "too")
            replace("ToLoseTooLoose", i, "loose");
    }

    void modal_of(std::size_t i)
    {
        if (!is_word(i, {"could", "would", "should", "might", "must", "may", "couldn't", "wouldn't", "shouldn't",
                         "mustn't"}))
            return;
        // The word "of" is replaced, not the modal, so "could of gone" gives "could have gone".
        // "could of course" is correct and excluded.
        if (is_word(i + 1, {"of"}) && !is_word(i + 2, {"course"}))
            replace("ModalOf", i + 1, "have");
    }

    void double_modal(std::size_t i)
    {
        if (!word(i) || !is_modal(lower(i)) || !word(i + 1) || !is_modal(lower(i + 1)))
            return;
        // "His will can be read": a noun, not a modal. "In May will" is the month.
        if (const Token* before = prev_word(i); before
            && in(before->lower, { "the", "a", "his", "her", "my", "your", "their", "our", "its", "this", "that" }))
            return;
        // The written form is tested, so "May" with a capital is taken as the month except at the
        // very start of the text, where any word may be capitalised.
        if (m_tokens[i].text == "May" && i > 0)
            return;
        // Offers either modal in place of both. "Might could" suggests "Might" or "Could", the
        // second in the case of the first, since it would take that place.
        lint("DoubleModal", i, i + 1, {m_tokens[i].text, match_case(m_tokens[i + 1].text, m_tokens[i])});
    }

    // Starts at a negation and looks ahead for a second negative word. The second one is replaced
    // and the first is left.
    void negatives(std::size_t i)
    {
        if (!word(i) || !is_negated(lower(i)))
            return;
        static constexpr std::size_t kReach = 5;
        // Looks at no more than five tokens after the negation. A mark also ends the search,
        // because word(j) is then null.
        for (std::size_t j = i + 1; j < m_tokens.size() && j <= i + kReach; ++j) {
            const Token* w = word(j);
            if (!w || in(w->lower, {"and", "but", "or", "because", "that", "which", "who", "if", "when", "while", "so",
                                    "although", "than"}))
                return;
            const Token* before = prev_word(j);
            static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kNoWords = { {
                { "nothing", "anything" },
                { "nobody", "anybody" },
                { "nowhere", "anywhere" },
                { "none", "any" },
                { "noone", "anyone" },
            } };
            for (const auto& [no, any] : kNoWords) {
                if (w->lower == no) {
                    // "for nothing" is a set phrase and is kept. The search ends here in either
                    // case, so one negation causes at most one lint. In "don't never say nothing"
                    // both negations reach "nothing"; english_checker_findings merges the two
                    // equal spans.
                    if (!(before && before->lower == "for"))
                        replace("DoubleNegative", j, any);
                    return;
                }
            }
            if (w->lower == "no") {
                // "no one" is two tokens, so the span covers both and the suggestion is the single
                // word "anyone".
                if (is_word(j + 1, {"one"})) {
                    lint("DoubleNegative", j, j + 1, {match_case("anyone", *w)});
                    return;
                }
                // "Can't say no", "won't take no for an answer": "no" as an answer, not a determiner.
                if (!word(j + 1) || (before && in(before->lower, {"say", "says", "said", "saying", "take", "takes"})))
                    return;
                // "no" stands before another word here, so "don't have no money" becomes "don't
                // have any money".
                replace("HaveNegNoAny", j, "any");
                return;
            }
        }
    }

    // Reports "the" directly before a possessive, where one of the two has to go.
    void the_my(std::size_t i)
    {
        if (lower(i) != "the" || !word(i))
            return;
        const Token* next = word(i + 1);
        if (!next || !in(next->lower, {"my", "your", "his", "our", "their", "its"}))
            return;
        // "The My Documents folder": a capitalised name, not a possessive.
        if (next->capital && !(m_tokens[i].capital && next->all_caps))
            return;
        // The suggestions keep one word each. For "The my" they are "My", in the case of the word
        // it replaces, and "The".
        lint("TheMy", i, i + 1, {match_case(next->lower, m_tokens[i]), m_tokens[i].text});
    }

    // Must stay declared before m_tokens: members are initialised in this order, and the tokens
    // are built from the characters.
    std::vector<TextChar> m_chars;
    std::vector<Token> m_tokens;
    std::vector<EnglishLint> m_lints;
};

}

// The spans returned are character indexes into this text; the caller has to map them to bytes.
std::vector<EnglishLint> english_lints(std::string_view text) { return Linter(text).run(); }

}
