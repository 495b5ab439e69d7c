/*
 * Checks how plain text gets its paragraph direction. Each test makes a document, runs the
 * detection over it in place and reads the bidi property back from its paragraphs. Two rules show
 * in the cases: when most letters of the whole text are right to left, the paragraphs are all
 * marked; otherwise a paragraph goes by its own first letter or direction mark.
 */
#include "formats/plain_text.h"

#include "plain_text_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::formats {
namespace {

using namespace plain_text_fixtures;

TEST(plain_text_direction, follows_the_letters_of_the_text)
{
    struct Case {
        std::string_view name;
        std::string_view text;
        // One entry per paragraph; nullopt means the property was left unset, which is not the
        // same as false.
        std::vector<std::optional<bool>> bidi;
    };
    // The first case has eight Arabic letters against two Latin ones, so even "ok" is marked. With
    // harakat the count is five against four; without them it would be one against four. Digits
    // and punctuation are passed over, and a direction mark decides for its own line alone.
    const Case cases[] = {
        {"mostly arabic", "\u0645\u0631\u062D\u0628\u0627 \u0628\u0643\u0645\nok", {true, true}},
        {"mostly english", "hello there my friend\n\u0645\u0631\u062D\u0628\u0627 x", {std::nullopt, true}},
        {"no right-to-left letters", "one\ntwo", {std::nullopt, std::nullopt}},
        {"left-to-right mark first", "\u200E\u0645 abc defgh\nhello", {std::nullopt, std::nullopt}},
        {"harakat are letters", "\u0628\u064E\u064E\u064E\u064E ab\nok", {true, true}},
        {"digits before the first letter", "12, \u0645 abcdefgh\nxyz", {true, std::nullopt}},
        {"right-to-left mark first", "\u200Fabc defgh\nhello \u0645", {true, std::nullopt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        auto document = doc::document_from_plain_text(c.text);
        detect_plain_text_direction(document);
        std::vector<std::optional<bool>> bidi;
        for (const auto& block : document.body)
            bidi.push_back(block->paragraph()->props().bidi);
        EXPECT_EQ(bidi, c.bidi);
    }
}

TEST(plain_text_direction, counts_and_marks_cells_of_nested_tables)
{
    auto para = [](std::string_view text) {
        flow::FlowPara p;
        flow::push_text_run(p.inlines, text, flow::SpanStyle{});
        return flow::FlowBlock{p};
    };
    auto table = [](std::vector<flow::FlowBlock> blocks) {
        flow::FlowCell cell;
        cell.blocks = std::move(blocks);
        flow::FlowTable t;
        t.rows.push_back(flow::FlowRow{{cell}});
        return flow::FlowBlock{t};
    };
    flow::FlowDoc flow;
    // The Arabic letters stand only in the inner table, yet they make the whole text mostly right to left.
    flow.blocks = {para("ab"), table({para("cd"), table({para("\u0645\u0631\u062D\u0628\u0627\u0645")})})};
    auto document = flow::blocks_to_document(flow, doc::SectionProps{});
    const auto counts = count_text_direction_letters(document);
    // Two letters in "ab", two in "cd" and six Arabic ones: 6 of 10 is a majority, so the Latin
    // paragraphs below are marked too.
    EXPECT_EQ(counts.letters, 10u);
    EXPECT_EQ(counts.rtl_letters, 6u);
    detect_plain_text_direction(document);
    EXPECT_EQ(document.body[0]->paragraph()->props().bidi, true);
    const auto& outer = *document.body[1]->table();
    EXPECT_EQ(outer.rows[0].cells[0].blocks[0]->paragraph()->props().bidi, true);
    const auto& inner = *outer.rows[0].cells[0].blocks[1]->table();
    EXPECT_EQ(inner.rows[0].cells[0].blocks[0]->paragraph()->props().bidi, true);
}

TEST(plain_text_direction, keeps_a_direction_already_set)
{
    auto document = doc::document_from_plain_text("\u0645\u0631\u062D\u0628\u0627");
    // Detection would mark this all-Arabic text true, so a false that survives shows that a set
    // value is left alone.
    doc::make_block_mut(document.body[0]).paragraph()->edit().props().bidi = false;
    detect_plain_text_direction(document);
    EXPECT_EQ(document.body[0]->paragraph()->props().bidi, false);
}

}
}
