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

// The report of a wrong beta answer names the caret's sentence, not the whole paragraph, and
// carries the answer shown with the word's analysis.
TEST(BetaAnalysisReport, TakesTheCaretsSentenceAndTheAnswerShown)
{
    const std::string paragraph = "aaaa bbbb. cccc dddd.";
    engine::IrabAnalysis analysis;
    analysis.rows = {word("aaaa", 0, "Other", std::nullopt), word("bbbb", 5, "Fail", "nominative"),
                     word("cccc", 11, "MafulBihi", "accusative"), word("dddd", 16, std::nullopt, std::nullopt)};
    analysis.sentences = {{0, 10, 2, 1}, {11, 21, 2, 1}};
    const AnswerReport first = beta_analysis_report(paragraph, analysis, 6);
    EXPECT_EQ(first.text, "aaaa bbbb.");
    EXPECT_EQ(first.engine_name, "Grammar Rules via Engines");
    EXPECT_EQ(first.engine_version, "0.1.0");
    EXPECT_FALSE(first.provenance.empty());
    EXPECT_EQ(first.answer, R"j({"analysis":{"case":"nominative","code":"","part":"","reason":"","role":"Fail","text":"bbbb",)j"
                            R"j("vocalized":null},"answer_shown":"bbbb: Subject of a verb (Nominative)","visual_mark":null})j");
    EXPECT_EQ(beta_analysis_report(paragraph, analysis, 12).text, "cccc dddd.");
    // A caret no sentence holds reports the paragraph, and no word's analysis.
    analysis.sentences.clear();
    const AnswerReport whole = beta_analysis_report(paragraph, analysis, 30);
    EXPECT_EQ(whole.text, paragraph);
    EXPECT_NE(whole.answer.find(R"("analysis":null)"), std::string::npos) << whole.answer;
}

}
}
