#include "proof/arabic/tashkeel_learning.h"
#include "ui/panes/meaning_cards.h"

#include <gtest/gtest.h>

#include <string_view>

namespace calvera::ui {
namespace {

// A register hides its sense when one of its words is "rare" or "classical", in any ASCII case;
// a longer word that only begins with one of them does not.
TEST(MeaningCards, RareAndClassicalSensesHideUntilAskedFor)
{
    struct Case {
        std::string_view register_;
        bool visible;
    };
    const Case cases[] = {
        {"msa", true},       {"", true},           {"rare", false},           {"RARE", false},
        {"Classical", false}, {"neo-classical", false}, {"msa; rare", false}, {"rarely", true},
        {"classically", true}, {"dialect:gulf", true}, {"rare\u00E9", true},   {"\u00E9rare", true},
        {"rare2", true},     {"2 rare", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.register_));
        EXPECT_EQ(meaning_visible(c.register_, false), c.visible);
        EXPECT_TRUE(meaning_visible(c.register_, true));
    }
}

TEST(MeaningCards, RegistersHaveTheirNamesAndOthersNone)
{
    EXPECT_EQ(register_label("msa"), "Modern Standard Arabic");
    EXPECT_EQ(register_label("dialect:gulf"), "Gulf dialect");
    EXPECT_EQ(register_label("specialist"), "Specialist");
    EXPECT_EQ(register_label("MSA"), "");
    EXPECT_EQ(register_label("dialect:egypt"), "");
}

TEST(MeaningCards, ReportsGoBesideTheTashkeelLearningFile)
{
    EXPECT_EQ(meaning_reports_folder(), proof::tashkeel_learning_path().parent_path() / "meaning-reports");
}

}
}
