// The one-line answer of the context menu's "Beta analysis" for the word at a caret offset.

#include "ui/panes/irab_word_popup.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace calvera::ui {
namespace {

engine::IrabWordRow word(std::string text, std::size_t start, std::optional<std::string> role,
                         std::optional<std::string> case_name)
{
    engine::IrabWordRow row;
    row.end = start + text.size();
    row.text = std::move(text);
    row.start = start;
    row.role = std::move(role);
    row.case_name = std::move(case_name);
    return row;
}

TEST(IrabAnalysisLine, TheWordWhoseSpanHoldsTheOffsetAnswersWithItsRoleAndCase)
{
    engine::IrabAnalysis analysis;
    // "verb subject object" with one byte between words; the verb has no case-bearing role, the
    // object no case, the last word no role at all.
    analysis.rows = {word("aaaa", 0, "Other", std::nullopt), word("bbbb", 5, "Fail", "nominative"),
                     word("cccc", 10, "MafulBihi", std::nullopt), word("dddd", 15, std::nullopt, std::nullopt)};
    struct Case {
        std::size_t offset;
        std::string line;
    };
    const Case cases[] = {
        {0, "No analysis"},                        // a verb: no nominal role
        {5, "bbbb: Subject of a verb (Nominative)"},  // the first byte of the word
        {8, "bbbb: Subject of a verb (Nominative)"},
        {9, "No analysis"},                        // the span's end is not the word's
        {10, "cccc: Direct object ()"},            // a role without its case
        {16, "No analysis"},                       // no role
        {40, "No analysis"},                       // past every word
    };
    for (const Case& c : cases)
        EXPECT_EQ(irab_analysis_line(analysis, c.offset), c.line) << c.offset;
}

}
}
