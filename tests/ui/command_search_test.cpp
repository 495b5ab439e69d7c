// Command search over the whole command table: what it offers, how words match, and the lists the
// interface never shows.

#include "ui/chrome/command_search.h"

#include "engine/command_table.h"
#include "ui/i18n/i18n.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace calvera::ui {
namespace {

// Keeps the order of the results, so tests can compare the order as well as the ids.
std::vector<std::string> ids_of(const std::vector<const engine::CommandSpec*>& found)
{
    std::vector<std::string> out;
    for (const engine::CommandSpec* spec : found)
        out.emplace_back(spec->id);
    return out;
}

// An unknown code gives the first language instead of failing, so a mistyped code in a test would
// quietly run in that language.
const InterfaceLanguage& language(std::string_view code)
{
    for (const InterfaceLanguage& l : interface_languages()) {
        if (l.code == code)
            return l;
    }
    return interface_languages().front();
}

class CommandSearch : public ::testing::Test {
protected:
    // The interface language is shared by the whole program, so a test that switches it would
    // otherwise change the results of those that run after it.
    void TearDown() override { set_ui_language(language("en")); }
    engine::CommandTable table = engine::command_table_new();
};

TEST(CommandSearchLists, HiddenIdsAndLabelsMatchWholeTextsOnly)
{
    struct Case {
        std::string_view text;
        bool hidden_id;
        bool hidden_label;
    };
    // Ids and labels are two separate lists, so a text hidden in one is not hidden in the other.
    // The near misses fix the comparison as exact: another case, a trailing space, a longer text
    // and a shorter one all fail to match.
    const Case cases[] = {
        {"view.split", true, false},        {"view.Split", false, false},    {"view.split ", false, false},
        {"view.splitter", false, false},    {"tools.recordMacro", true, false}, {"review.blockAuthors", true, false},
        {"tools.record", false, false},     {"", false, false},              {"Macros", false, true},
        {"View Macros", false, true},       {"macros", false, false},        {"Synchronous Scrolling", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(command_is_hidden(c.text), c.hidden_id);
        EXPECT_EQ(label_is_hidden(c.text), c.hidden_label);
    }
}

TEST_F(CommandSearch, ABlankQueryListsTheSuggestions)
{
    for (std::string_view query : {"", "   ", "\t "}) {
        SCOPED_TRACE(std::string(query));
        // Compares the whole list, so both the choice of suggestions and their order are fixed
        // here.
        EXPECT_EQ(ids_of(command_search_results(table.specs, query, "en")),
                  (std::vector<std::string>{"review.spelling", "review.wordCount", "file.print"}));
    }
}

TEST_F(CommandSearch, EveryWordMustOccurInAnyOrder)
{
    const auto forward = ids_of(command_search_results(table.specs, "insert table", "en"));
    // Differs from the first query in word order, case and spacing, none of which may change the
    // result.
    const auto backward = ids_of(command_search_results(table.specs, "TABLE   insert", "en"));
    EXPECT_EQ(forward, backward);
    // Two empty lists would also be equal, so the comparison above means something only together
    // with this check.
    ASSERT_FALSE(forward.empty());
    EXPECT_NE(std::find(forward.begin(), forward.end(), "insert.table"), forward.end());
    // Each command once, in table order.
    std::vector<std::string> sorted = forward;
    // Sorting puts equal ids side by side, where adjacent_find can see them.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    // "insert" alone finds commands, but one word that occurs nowhere is enough to rule them all
    // out.
    EXPECT_TRUE(command_search_results(table.specs, "insert zqxjvw", "en").empty());
}

TEST_F(CommandSearch, HiddenCommandsAreNeverOffered)
{
    // Either a hidden id or a hidden label is reason enough to leave a command out, so both are
    // checked on each result.
    for (const engine::CommandSpec* spec : command_search_results(table.specs, "macro", "en"))
        EXPECT_FALSE(command_is_hidden(spec->id) || label_is_hidden(spec->label)) << spec->id;
    const auto split = ids_of(command_search_results(table.specs, "split", "en"));
    EXPECT_EQ(std::find(split.begin(), split.end(), "view.split"), split.end());
}

TEST_F(CommandSearch, FindsALabelAsTheArabicInterfaceShowsIt)
{
    // The language is set for the interface and also passed to the search as a code; the test
    // switches both to Arabic.
    set_ui_language(language("ar"));
    const auto words = ids_of(command_search_results(table.specs, "عدد الكلمات", "ar"));
    ASSERT_FALSE(words.empty());
    EXPECT_NE(std::find(words.begin(), words.end(), "review.wordCount"), words.end());
    // English still finds it in the Arabic interface.
    const auto english = ids_of(command_search_results(table.specs, "word count", "ar"));
    EXPECT_NE(std::find(english.begin(), english.end(), "review.wordCount"), english.end());
}

TEST_F(CommandSearch, TurkishLowerCaseKeepsTheDottedAndDotlessI)
{
    // Built by hand so that the test does not depend on the wording of the command table or its
    // translations.
    engine::CommandSpec spec{"test.print", "Yazdır", "Dosya", "", "", nullptr, nullptr, false};
    EXPECT_NE(command_search_text(spec, "tr").find("yazdır"), std::string::npos);
    engine::CommandSpec upper{"test.i", "İNDİR ILIK", "", "", "", nullptr, nullptr, false};
    const std::string text = command_search_text(upper, "tr");
    EXPECT_NE(text.find("indir ılık"), std::string::npos) << text;
}

TEST(CommandSearchRows, ShortcutsShowTheirFirstAlternativeWithCtrl)
{
    EXPECT_EQ(command_shortcut_text("Mod+B"), "Ctrl+B");
    // The alternatives are separated by " / " and only the text before the first one is shown,
    // with Mod written as Ctrl.
    EXPECT_EQ(command_shortcut_text("Mod+G / F3 / Shift+F4"), "Ctrl+G");
    EXPECT_EQ(command_shortcut_text("Alt+Q"), "Alt+Q");
    EXPECT_EQ(command_shortcut_text(""), "");
}

TEST_F(CommandSearch, ReservedTextsAreTheHiddenLabels)
{
    EXPECT_TRUE(is_reserved_search_text("Macros"));
    EXPECT_TRUE(is_reserved_search_text("Ink to Math"));
    // Case counts here just as it does in label_is_hidden.
    EXPECT_FALSE(is_reserved_search_text("macros"));
}

}
}
