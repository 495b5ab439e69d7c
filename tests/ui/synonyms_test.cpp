// Synonyms outside the window: the word the rule takes from the selection, the thesaurus's answer
// for it, and the replacement that acts only while the word is still where it was found.

#include "ui/panes/language/synonyms.h"

#include "doc/construct.h"
#include "engine/executor.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "ui/frame/app_state.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

doc::Pos at(std::uint64_t off, std::uint32_t paragraph = 0)
{
    return doc::Pos{doc::StoryRef::body(), {paragraph}, off};
}

AppState with_text(std::string_view text)
{
    AppState state{engine::session_new(doc::new_document())};
    EXPECT_TRUE(engine::execute(state.session, "text.insert", json::Value::object({{"text", text}})));
    return state;
}

std::string body_text(AppState& state)
{
    const auto text = engine::execute(state.session, "document.text", json::Value::object());
    return text ? std::string(*text->get("text")->as_string()) : std::string();
}

TEST(SynonymTarget, TakesOneWordFromTheCaretOrTheSelection)
{
    AppState state = with_text("happy days\nnext line");
    struct Case {
        doc::Pos anchor, focus;
        std::optional<std::string> word;
        std::uint64_t start = 0, end = 0;
    };
    for (const Case& c : {Case{at(2), at(2), "happy", 0, 5},          // the caret inside the first word
                          Case{at(0), at(6), "happy", 0, 5},          // a word and its space: the space is left out
                          Case{at(6), at(0), "happy", 0, 5},          // either direction
                          Case{at(0), at(10), std::nullopt},          // two words
                          Case{at(6), at(2, 1), std::nullopt}}) {     // into the next paragraph
        state.session.selection = engine::Selection{c.anchor, c.focus};
        const auto target = synonym_target(state.session);
        ASSERT_EQ(target.has_value(), c.word.has_value()) << c.anchor.off << "-" << c.focus.off;
        if (!target)
            continue;
        EXPECT_EQ(target->word, *c.word);
        EXPECT_EQ(target->start, at(c.start));
        EXPECT_EQ(target->end, at(c.end));
    }
}

TEST(SynonymLookup, EnglishAndArabicWordsGetTheThesaurussAnswer)
{
    AppState state = with_text("Happy \u0627\u0644\u0637\u0627\u0644\u0628");
    state.session.selection = engine::Selection{at(1), at(1)};
    const auto english = synonym_target(state.session);
    ASSERT_TRUE(english);
    const auto entries = lookup_alternatives(state, *english);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front(), (SynonymEntry{"Glad", "builtin", false}));
    state.session.selection = engine::Selection{at(8), at(8)};
    const auto arabic = synonym_target(state.session);
    ASSERT_TRUE(arabic);
    EXPECT_EQ(arabic->word, "\u0627\u0644\u0637\u0627\u0644\u0628");
    const auto arabic_entries = lookup_alternatives(state, *arabic);
    ASSERT_FALSE(arabic_entries.empty());
    EXPECT_EQ(arabic_entries.front(), (SynonymEntry{"\u0627\u0644\u062a\u0644\u0645\u064a\u0630", "builtin", true}));
}

TEST(SynonymReplace, ReplacesTheWordOnlyWhileItIsThere)
{
    AppState state = with_text("a happy day");
    state.session.selection = engine::Selection{at(3), at(3)};
    const auto target = synonym_target(state.session);
    ASSERT_TRUE(target);
    ASSERT_TRUE(replace_with_synonym(state, *target, "glad"));
    EXPECT_EQ(body_text(state), "a glad day");
    // The word moved on: nothing changes, and the selection stays.
    const engine::Selection before = state.session.selection;
    const auto stale = replace_with_synonym(state, *target, "cheerful");
    ASSERT_FALSE(stale);
    EXPECT_EQ(stale.error(), "stale synonym selection");
    EXPECT_EQ(body_text(state), "a glad day");
    EXPECT_EQ(state.session.selection, before);
    // A replacement of more than one word is refused the same way.
    state.session.selection = engine::Selection{at(3), at(3)};
    const auto glad = synonym_target(state.session);
    ASSERT_TRUE(glad);
    EXPECT_FALSE(replace_with_synonym(state, *glad, "very glad"));
    EXPECT_EQ(body_text(state), "a glad day");
}

}
}
