/*
 * Checks the fixed table of grammar rules, the lookups by id, description and position, and the
 * switches that turn languages and single rules on or off. The switches are shared by the whole
 * process and outlive a test, so tests that change them first or finally set everything on. A
 * switch call reports whether anything changed, and the generation moves only in that case, which
 * lets cached findings stay valid otherwise.
 */
#include "proof/rules/rule_registry.h"

#include "proof/proofing_generation.h"
#include "proof/rules/english_grammar.h"

#include <gtest/gtest.h>

#include <set>

namespace calvera::proof {
namespace {

TEST(RuleRegistry, TableIsFixedAndLookupsAreExact)
{
    const auto rules = builtin_rules();
    ASSERT_EQ(rules.size(), 24U);
    EXPECT_EQ(rules.front().id, "ar.repeat");
    EXPECT_EQ(rules[10].id, "en.AnA");
    EXPECT_EQ(rules.back().id, "en.TheMy");
    // Equal entries collapse in a set, so a size of 24 at the end proves that no id and no
    // description is used twice. A lookup by description depends on that.
    std::set<std::string_view> ids, descriptions;
    for (const BuiltinRule& r : rules) {
        ids.insert(r.id);
        descriptions.insert(r.description);
        EXPECT_EQ(r.language, r.id.starts_with("en.") ? RuleLanguage::English : RuleLanguage::Arabic);
        // Addresses are compared: a lookup has to return the table's own record, not a copy. The
        // loop variable must stay a reference for this to hold.
        EXPECT_EQ(builtin_rule_info(r.id), &r);
        EXPECT_EQ(builtin_rule_by_description(r.description), &r);
    }
    EXPECT_EQ(ids.size(), 24U);
    EXPECT_EQ(descriptions.size(), 24U);
    // Every rule of the English checker has its record.
    for (std::string_view name : english_checker_rules())
        EXPECT_NE(builtin_rule_info("en." + std::string(name)), nullptr) << name;
    EXPECT_EQ(builtin_rule_info("ar.ila")->name, "Spelling of the preposition \"to\"");
    EXPECT_EQ(builtin_rule_position("en.TheMy"), 23U);

    // Near misses: wrong case, a space on either side, a bare prefix and an extra character. An
    // unknown id counts as switched off and has no position.
    for (std::string_view unknown : {"en.ana", " en.AnA", "en.AnA ", "", "en.", "ar.repeat2"}) {
        SCOPED_TRACE(unknown);
        EXPECT_EQ(builtin_rule_info(unknown), nullptr);
        EXPECT_FALSE(is_builtin_rule_enabled(unknown));
        EXPECT_FALSE(builtin_rule_position(unknown));
    }
    EXPECT_EQ(builtin_rule_by_description("Possible spelling mistake"), nullptr);
}

TEST(RuleRegistry, IdsInKeepTableOrderOnceEach)
{
    const std::vector<std::string> given = {"en.TheMy", "nonsense", "ar.repeat", "en.TheMy", "EN.AnA"};
    // The result follows the table, not the input: "ar.repeat" comes first although it was given
    // third. The second "en.TheMy" is dropped, as are the unknown id and the one in the wrong
    // case.
    EXPECT_EQ(builtin_rule_ids_in(given), (std::vector<std::string>{"ar.repeat", "en.TheMy"}));
}

TEST(RuleRegistry, SwitchesReportChangesAndMoveTheGenerationOnlyThen)
{
    (void)set_grammar_switches(true, true, {});
    // The call above gives a known start with everything on. Its result is ignored, because it
    // depends on what ran before.
    const std::vector<std::string> off = {"en.ModalOf", "no.such", "ar.repeat"};
    std::uint64_t before = proofing_generation();
    EXPECT_TRUE(set_grammar_switches(true, true, off));
    EXPECT_GT(proofing_generation(), before);
    EXPECT_FALSE(is_builtin_rule_enabled("en.ModalOf"));
    EXPECT_FALSE(is_builtin_rule_enabled("ar.repeat"));
    EXPECT_TRUE(is_builtin_rule_enabled("en.AnA"));

    // The same ids in another order, unknown ones aside: nothing changed.
    before = proofing_generation();
    const std::vector<std::string> reordered = {"ar.repeat", "en.ModalOf"};
    EXPECT_FALSE(set_grammar_switches(true, true, reordered));
    EXPECT_EQ(proofing_generation(), before);

    // The list of ids is the same as before, so the Arabic switch alone makes this a change;
    // repeating the call changes nothing.
    EXPECT_TRUE(set_grammar_switches(true, false, reordered));
    EXPECT_FALSE(arabic_grammar_enabled());
    EXPECT_FALSE(set_grammar_switches(true, false, reordered));

    EXPECT_TRUE(set_grammar_switches(true, true, {}));
    EXPECT_TRUE(is_builtin_rule_enabled("en.ModalOf"));
    EXPECT_TRUE(english_grammar_enabled());
}

TEST(RuleRegistry, ASwitchedOffRuleStopsItsFindings)
{
    const std::string text = "I could of gone.";
    // The same text gives one finding while the rule is on, so the empty result below can only
    // come from the switch.
    ASSERT_EQ(english_grammar_findings(text).size(), 1U);
    const std::vector<std::string> off = {"en.ModalOf"};
    (void)set_grammar_switches(true, true, off);
    EXPECT_TRUE(english_grammar_findings(text).empty());
    (void)set_grammar_switches(true, true, {});
}

}
}
