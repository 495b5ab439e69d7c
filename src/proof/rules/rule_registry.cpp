#include "proof/rules/rule_registry.h"

#include "proof/proofing_generation.h"

#include <array>
#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <unordered_set>

namespace calvera::proof {

namespace {

constexpr std::array<BuiltinRule, 24> kRules = {{
    {"ar.repeat", "Repeated word", "This word is written twice in a row.", RuleLanguage::Arabic},
    {"ar.space-before", "Space before punctuation", "Remove the space before the punctuation mark.",
     RuleLanguage::Arabic},
    {"ar.latin-punct", "Latin punctuation in Arabic text",
     "Use the Arabic comma, semicolon and question mark in Arabic text.", RuleLanguage::Arabic},
    {"ar.double-space", "Extra space", "There is more than one space between these words.", RuleLanguage::Arabic},
    {"ar.mixed-digits", "Mixed digit systems in one number",
     "This number mixes Arabic-Indic and Western digits; use one digit system.", RuleLanguage::Arabic},
    {"ar.closed-typo", "Known misspelling", "This word is a known misspelling.", RuleLanguage::Arabic},
    {"ar.ila", "Spelling of the preposition \"to\"",
     "The preposition meaning \"to\" is spelled with a hamza under the alif and a dotless final letter.",
     RuleLanguage::Arabic},
    {"ar.demonstrative", "Demonstrative and noun gender",
     "The demonstrative does not agree in gender with the noun it points to.", RuleLanguage::Arabic},
    {"ar.numeral-gender", "Numbers 3 to 10 and the counted noun",
     "With a feminine counted noun, the numbers 3 to 10 are written without the final ta marbuta.",
     RuleLanguage::Arabic},
    {"ar.space-after", "Missing space after punctuation", "Add a space after the punctuation mark.",
     RuleLanguage::Arabic},
    {"en.AnA", "A or an", "Use \"a\" before a consonant sound and \"an\" before a vowel sound.", RuleLanguage::English},
    {"en.ThenThan", "Than or then", "Use \"than\" to compare things and \"then\" for time or order.",
     RuleLanguage::English},
    {"en.PronounContraction", "Contraction used for a possessive",
     "A contraction (\"you're\", \"they're\") is used where the possessive (\"your\", \"their\") is meant.",
     RuleLanguage::English},
    {"en.PronounVerbAgreement", "Pronoun and verb agreement", "The verb does not agree with the pronoun.",
     RuleLanguage::English},
    {"en.YourPredicateAdjective", "Your or you're", "Use \"you're\" (you are) before an adjective, not \"your\".",
     RuleLanguage::English},
    {"en.TheirToTheyre", "Their or they're", "Use \"they're\" (they are) here, not \"their\".", RuleLanguage::English},
    {"en.TheirToThere", "Their or there", "Use \"there\" (a place, or \"there is\") here, not \"their\".",
     RuleLanguage::English},
    {"en.ThereToTheir", "There or their", "Use \"their\" (belonging to them) here, not \"there\".",
     RuleLanguage::English},
    {"en.ToLoseTooLoose", "Lose or loose",
     "Use \"to lose\" for failing to win and \"too loose\" for not tight enough.", RuleLanguage::English},
    {"en.ModalOf", "Could of, would of", "Use \"have\" after a modal verb (\"could have\"), not \"of\".",
     RuleLanguage::English},
    {"en.DoubleModal", "Two modal verbs in a row", "Two modal verbs in a row are rarely correct; remove one.",
     RuleLanguage::English},
    {"en.DoubleNegative", "Double negative", "Two negatives in one clause; use \"any\" instead of \"no\".",
     RuleLanguage::English},
    {"en.HaveNegNoAny", "No or any after a negative", "After a negated verb, use \"any\" instead of \"no\".",
     RuleLanguage::English},
    {"en.TheMy", "The with a possessive", "Do not combine \"the\" with a possessive word such as \"my\" or \"its\".",
     RuleLanguage::English},
}};

struct Switches {
    std::atomic<bool> english{true};
    std::atomic<bool> arabic{true};
    std::shared_mutex lock;
    std::unordered_set<std::string> disabled;
};

Switches& switches()
{
    static Switches s;
    return s;
}

}

std::span<const BuiltinRule> builtin_rules() { return kRules; }

// Twenty-four rules: a scan that first compares lengths is as quick as any dispatch would be.
const BuiltinRule* builtin_rule_info(std::string_view id)
{
    for (const BuiltinRule& rule : kRules) {
        if (rule.id.size() == id.size() && rule.id == id)
            return &rule;
    }
    return nullptr;
}

const BuiltinRule* builtin_rule_by_description(std::string_view description)
{
    for (const BuiltinRule& rule : kRules) {
        if (rule.description.size() == description.size() && rule.description == description)
            return &rule;
    }
    return nullptr;
}

std::optional<std::size_t> builtin_rule_position(std::string_view id)
{
    const BuiltinRule* rule = builtin_rule_info(id);
    if (!rule)
        return std::nullopt;
    return static_cast<std::size_t>(rule - kRules.data());
}

bool is_builtin_rule_enabled(std::string_view id)
{
    const BuiltinRule* rule = builtin_rule_info(id);
    if (!rule)
        return false;
    Switches& s = switches();
    std::shared_lock lock(s.lock);
    return !s.disabled.contains(std::string(rule->id));
}

std::vector<std::string> builtin_rule_ids_in(std::span<const std::string> ids)
{
    std::vector<std::string> out;
    for (const BuiltinRule& rule : kRules) {
        for (const std::string& id : ids) {
            if (id == rule.id) {
                out.emplace_back(rule.id);
                break;
            }
        }
    }
    return out;
}

bool english_grammar_enabled() { return switches().english.load(std::memory_order_relaxed); }

bool arabic_grammar_enabled() { return switches().arabic.load(std::memory_order_relaxed); }

bool set_grammar_switches(bool english, bool arabic, std::span<const std::string> disabled)
{
    const std::vector<std::string> known = builtin_rule_ids_in(disabled);
    std::unordered_set<std::string> fresh(known.begin(), known.end());
    Switches& s = switches();
    const bool switch_changed = (s.english.exchange(english) != english) | (s.arabic.exchange(arabic) != arabic);
    {
        std::unique_lock lock(s.lock);
        if (fresh == s.disabled) {
            lock.unlock();
            if (switch_changed)
                bump_proofing_generation();
            return switch_changed;
        }
        s.disabled = std::move(fresh);
    }
    bump_proofing_generation();
    return true;
}

}
