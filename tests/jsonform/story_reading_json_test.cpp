// Reading a story: the nesting budget of tables, the array form and the buffered specifics, and
// each paragraph's own stamp.

#include "story_support.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace calvera::jsonform::test {
namespace {

using namespace doc;

TEST(StoryJson, TablesNestWithinTheNestingBudget)
{
    // A story array, then per table its object, rows, row, cells and cell, then the innermost
    // paragraph and its runs: 3 + 6n containers, of which 127 may be open at once.
    expect_round_trips(one_block(nested_tables(3)), "three tables deep");
    const int deepest = (127 - 3) / 6;
    const std::string fits = compact(one_block(nested_tables(deepest)));
    auto read = read_blocks_json(fits);
    ASSERT_TRUE(read.has_value()) << read.error().message();
    EXPECT_EQ(*read, one_block(nested_tables(deepest)));

    // One level more: the innermost paragraph's runs, in an otherwise equal text, is the 128th.
    const std::string too_deep = compact(one_block(nested_tables(deepest + 1)));
    auto refused = read_blocks_json(too_deep);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().text(), "recursion limit exceeded");
}

TEST(StoryJson, AnUnknownMemberOfABlockIsSkippedWhateverItsDepth)
{
    // Written by a later version, say: a member no record here knows, nested far past the budget.
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    for (const std::string& text : {R"([{"kind":"para","text":"a","runs":[{"len":1}],"later":)" + deep + "}]",
                                    R"([{"later":)" + deep + R"(,"text":"a","runs":[{"len":1}],"kind":"para"}])"}) {
        SCOPED_TRACE(text.substr(0, 40));
        auto read = read_blocks_json(text);
        ASSERT_TRUE(read.has_value()) << read.error().message();
        ASSERT_EQ(read->size(), 1u);
        EXPECT_EQ((*read)[0]->paragraph()->text(), "a");
    }
}

TEST(StoryJson, ReadsTheArrayFormAndTheBufferedSpecifics)
{
    struct Case {
        const char* label;
        const char* text;
        const char* want;  // the block list written compact, or the error message
        bool reads;
    };
    const Case cases[] = {
        {"paragraph as an array", R"([["para","ab",[[2]],{},{},[],null]])", R"([{"kind":"para","text":"ab","runs":[{"len":2}]}])",
         true},
        {"table as an array", R"([["table",{},[10],[[{},[[{},[["para","",[],{},{},[],null]]]]]]]])",
         R"([{"kind":"table","props":)", true},
        {"tag after the members", R"([{"text":"","runs":[],"kind":"para"}])", R"([{"kind":"para","text":"","runs":[]}])",
         true},
        {"object as an array in a paragraph",
         "[{\"kind\":\"para\",\"text\":\"\xEF\xBF\xBC\",\"runs\":[[3]],\"objects\":[[\"bookmarkStart\",\"b\"]]}]",
         "bookmarkStart", true},
        {"numeric tag of an object",
         "[{\"kind\":\"para\",\"text\":\"\xEF\xBF\xBC\",\"runs\":[[3]],\"objects\":[{\"type\":10,\"name\":\"b\"}]}]",
         "bookmarkStart", true},
        {"unit payload as {}",
         "[{\"kind\":\"para\",\"text\":\"\",\"runs\":[],\"mark\":{\"highlight\":{\"yellow\":{}}}}]", "yellow", true},
        {"unknown kind", R"([{"kind":"list"}])", "unknown variant `list`, expected `para` or `table`", false},
        {"missing text", R"([{"kind":"para","runs":[]}])", "missing field `text` at line 1 column 26", false},
        // The position of an error found in a captured block is the end of that block.
        {"extra element in a captured array", R"([["para","",[],{},{},[],null,1]])",
         "invalid length 7, expected 6 elements in sequence at line 1 column 31", false},
        {"no tag", R"([{"text":""}])", "missing field `kind`", false},
        {"paragraph array without its section", R"([["para","ab",[[2]]]])",
         "invalid length 5, expected struct Paragraph with 6 elements", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto read = read_blocks_json(c.text);
        if (!c.reads) {
            ASSERT_FALSE(read.has_value());
            const std::string message = read.error().message();
            EXPECT_NE(message.find(c.want), std::string::npos) << message;
            continue;
        }
        ASSERT_TRUE(read.has_value()) << read.error().message();
        const std::string written = compact(*read);
        EXPECT_NE(written.find(c.want), std::string::npos) << written;
    }
}

TEST(StoryJson, EachReadGivesAParagraphItsOwnStamp)
{
    const std::string text = compact(one_block(Block(paragraph_from_text("same", CharProps{}))));
    auto first = read_blocks_json(text);
    auto second = read_blocks_json(text);
    ASSERT_TRUE(first.has_value() && second.has_value());
    const Paragraph* a = (*first)[0]->paragraph();
    const Paragraph* b = (*second)[0]->paragraph();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    EXPECT_NE(a->stamp(), b->stamp());
}

}
}
