/*
 * Turns the text fields of a plural rule into values that code can test: the entry kinds it
 * covers, the one fixed singular of a purely lexical rule, and the clauses of its condition. The
 * fixed singular is found through the split entry kinds, while the clause reader takes plain
 * condition text. Input that doesn't fit gives an empty or shorter result, not an error. The last
 * function goes the other way and builds a candidate row from a bare form.
 */
#include "engines/dalilex-core/nouns/plural_rules.h"

#include "engines/dalilex-core/text/arabic_text.h"
#include "engines/dalilex-core/text/templates.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace calvera::dalilex::nouns {

namespace {

// Letters and digits of any script, as a condition key may name an Arabic feature.
bool is_key_char(char32_t c)
{
    // The underscore isn't alphabetic in Unicode, so it needs its own test.
    if (c == U'_')
        return true;
    const auto cp = static_cast<UChar32>(c);
    if (u_hasBinaryProperty(cp, UCHAR_ALPHABETIC))
        return true;
    const auto category = u_charType(cp);
    return category == U_DECIMAL_DIGIT_NUMBER || category == U_LETTER_NUMBER || category == U_OTHER_NUMBER;
}

}

std::vector<std::string> applies_to_list(const Row& rule)
{
    std::string text(json_field_str(rule, "applies_to"));
    std::replace(text.begin(), text.end(), ',', '|');
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t bar = text.find('|', start);
        // The last piece runs to the end of the text, so an empty field still gives one empty
        // piece.
        out.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    return out;
}

std::string lexical_fixed_singular(const Row& rule)
{
    const std::string_view templ = json_field_str(rule, "singular_template");
    const std::string form = text::apply_root_to_template(templ, {});
    const auto items = applies_to_list(rule);
    const bool lexical = std::find(items.begin(), items.end(), "lexical") != items.end();
    const bool has_slot = templ.find_first_of("12345") != std::string_view::npos;
    // A root digit means the singular varies with the root, so there is no single word to return.
    if (!lexical || has_slot || !text::is_arabic_letters(form))
        return {};
    return text::strip_diacritics(form);
}

std::vector<BracketCondition> parse_bracket_conditions(std::string_view condition)
{
    std::vector<BracketCondition> out;
    std::size_t open = condition.find('[');
    while (open != std::string_view::npos) {
        // A piece stops at the next "[", so an unclosed clause can't swallow its neighbour:
        // "[a=1[b=2]" gives just b=2.
        const std::size_t next = condition.find('[', open + 1);
        std::string_view piece = condition.substr(open + 1, next == std::string_view::npos ? std::string_view::npos
                                                                                           : next - open - 1);
        // Moved on before the checks below, as their continue would otherwise repeat the same
        // piece.
        open = next;
        const std::size_t close = piece.find(']');
        if (close == std::string_view::npos)
            continue;
        std::string_view content = piece.substr(0, close);
        BracketCondition clause;
        if (!content.empty() && content.front() == '!') {
            clause.negated = true;
            content.remove_prefix(1);
        }
        // The first operator splits the clause, so "[!k~a=b]" is negated, with key k and value
        // "a=b".
        const std::size_t op = content.find_first_of("~=");
        if (op == std::string_view::npos || op == 0)
            continue;
        const std::string_view key = content.substr(0, op);
        const std::u32string key_chars = text::to_chars(key);
        if (!std::all_of(key_chars.begin(), key_chars.end(), is_key_char))
            continue;
        clause.key = std::string(key);
        clause.op = content[op];
        clause.value = std::string(content.substr(op + 1));
        out.push_back(std::move(clause));
    }
    return out;
}

Row lexicon_plural_candidate(std::string_view form)
{
    Row row;
    row.set("candidate", json::Value(true));
    row.set("condition", json::Value(""));
    row.set("evidence", json::Value("lexicon-draft"));
    row.set("form", json::Value(std::string(form)));
    row.set("productivity", json::Value("lexicon-draft"));
    row.set("rule_id", json::Value("lexicon-draft"));
    row.set("source", json::Value("rule-draft"));
    return row;
}

}
