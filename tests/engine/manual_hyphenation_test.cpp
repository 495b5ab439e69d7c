/*
 * Drives the `layout.manualHyphenation` command through `execute` on sessions built from plain
 * text. The command takes a position under `from` and replies either with a word, its position,
 * the places it can break and the suggested one, or with `done`. A caller walks the document by
 * passing a position past the last word as the next `from`. Accepting an offer is a separate
 * matter: the caller sets the caret and runs `text.optionalHyphen`. The first two tests need the
 * English patterns and are skipped without them.
 */
#include "engine/cmd/page/manual_hyphenation.h"

#include "doc/construct.h"
#include "doc/story.h"
#include "engine/executor.h"
#include "engine/session.h"
#include "fonts/resolve.h"
#include "proof/hyphen/hyphenator.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::engine {
namespace {

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper
// function it would leave the helper and the test would run on. The do/while makes it one
// statement.
#define REQUIRE_HYPHENATION()                                                                          \
    do {                                                                                               \
        if (!proof::hyphen::language_patterns(proof::hyphen::HyphenLang::English))                     \
            GTEST_SKIP() << "the English hyphenation patterns are not installed (scripts/setup installs them)"; \
    } while (0)

// Long words in a ragged-right paragraph: line ends leave room that a word part would fill.
constexpr std::string_view kText =
    "The representatives of the international organizations discussed extraordinarily complicated "
    "responsibilities, characteristically misunderstanding the telecommunication infrastructure and "
    "the electromagnetic interference of incomprehensibly interdisciplinary laboratories.";

json::Value from(const json::Value& pos) { return json::Value::object({{"from", pos}}); }

json::Value short_pos(std::uint64_t block, std::uint64_t off)
{
    return json::Value::object({{"block", block}, {"off", off}});
}

// Call this only on a reply that offers a word. A finished walk replies `{"done": true}`, which
// has no `pos` to dereference.
std::uint64_t off_of(const json::Value& result) { return *result.get("pos")->get("off")->as_u64(); }

TEST(ManualHyphenation, OffersTheNextWordThatWouldHaveFitted)
{
    REQUIRE_HYPHENATION();
    Session session = session_new(doc::document_from_plain_text(kText));
    const auto first = execute(session, "layout.manualHyphenation", from(short_pos(0, 0)));
    ASSERT_TRUE(first) << first.error().message();
    ASSERT_TRUE(first->get("word")) << "no word offered";
    const std::string word(*first->get("word")->as_string());
    const std::uint64_t off = off_of(*first);
    // `off` counts bytes from the start of the paragraph, so it can index `kText` directly.
    EXPECT_EQ(kText.substr(off, word.size()), word);
    EXPECT_GT(off, 0u);
    EXPECT_EQ(kText[off - 1], ' ');  // the word starts a line
    EXPECT_GE(word.size(), 5u);

    const auto& points = *first->get("points")->as_array();
    ASSERT_FALSE(points.empty());
    // `suggest` is an offset inside the word, not in the paragraph, and has to be one of the
    // listed break points.
    const std::uint64_t suggest = *first->get("suggest")->as_u64();
    bool listed = false;
    for (const auto& p : points)
        listed = listed || *p.as_u64() == suggest;
    EXPECT_TRUE(listed);

    // Asking from the word's position finds it again; from just after it, a later one or none.
    const auto again = execute(session, "layout.manualHyphenation", from(*first->get("pos")));
    ASSERT_TRUE(again);
    // The whole reply is compared, so asking must leave nothing behind that changes the next
    // answer.
    EXPECT_EQ(*again, *first);
    const auto next = execute(session, "layout.manualHyphenation", from(short_pos(0, off + word.size())));
    ASSERT_TRUE(next);
    // Both outcomes pass, because where the lines break decides whether a later word qualifies.
    if (next->get("word")) {
        EXPECT_GT(off_of(*next), off);
    } else {
        EXPECT_EQ(*next, json::Value::object({{"done", true}}));
    }
}

TEST(ManualHyphenation, AcceptingInsertsAnOptionalHyphenUndoneInOneStep)
{
    REQUIRE_HYPHENATION();
    Session session = session_new(doc::document_from_plain_text(kText));
    const auto offer = execute(session, "layout.manualHyphenation", from(short_pos(0, 0)));
    ASSERT_TRUE(offer && offer->get("word"));
    const std::uint64_t off = off_of(*offer);
    // With a word at 20 and a suggestion of 5, the caret goes to 25.
    const std::uint64_t at = off + *offer->get("suggest")->as_u64();  // the words here are ASCII
    ASSERT_TRUE(execute(session, "caret.set", json::Value::object({{"pos", short_pos(0, at)}})));
    ASSERT_TRUE(execute(session, "text.optionalHyphen", json::Value::object({})));
    // U+00AD, the soft hyphen, is the two bytes C2 AD in UTF-8, and the rest of the text must be
    // unchanged around it.
    const std::string expected = std::string(kText.substr(0, at)) + "\xC2\xAD" + std::string(kText.substr(at));
    ASSERT_EQ(doc::paragraph_at(session.document, doc::StoryRef::body(), {0})->text(), expected);

    // The word now carries a soft hyphen: the walk goes past it.
    const auto after = execute(session, "layout.manualHyphenation", from(short_pos(0, off)));
    ASSERT_TRUE(after);
    if (after->get("word")) {
        EXPECT_NE(off_of(*after), off);
    }

    // The query made since the insertion must not add an undo step, or this one undo would be
    // spent on it and the hyphen would stay.
    ASSERT_TRUE(execute(session, "edit.undo", json::Value::object({})));
    EXPECT_EQ(doc::paragraph_at(session.document, doc::StoryRef::body(), {0})->text(), kText);
}

TEST(ManualHyphenation, EndsOrRefusesWhereThereIsNothingToOffer)
{
    // No patterns are required here, since none of these replies depends on them. Leaving out
    // `from` and passing null are both accepted, while a string is refused as a bad parameter.
    Session empty = session_new(doc::document_from_plain_text(""));
    EXPECT_EQ(*execute(empty, "layout.manualHyphenation", json::Value::object({})),
              json::Value::object({{"done", true}}));
    Session one_line = session_new(doc::document_from_plain_text("A short paragraph."));
    EXPECT_EQ(*execute(one_line, "layout.manualHyphenation", from(json::Value())),
              json::Value::object({{"done", true}}));
    const auto bad = execute(one_line, "layout.manualHyphenation", from(json::Value("x")));
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().kind(), CommandErrorKind::BadParams);
    EXPECT_EQ(bad.error().message(), "bad parameters: bad `from`");
}

}
}
