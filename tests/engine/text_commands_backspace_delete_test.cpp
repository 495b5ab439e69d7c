/*
 * Checks deletion by character and by word, in both directions, through tables of cases handed to
 * a shared runner. A case gives the starting text, an optional change to the document, a selection
 * and a command id, then the paragraphs that should remain; some also give the caret or check
 * paragraph properties. A newline in the text starts a new paragraph. Offsets count UTF-8 bytes,
 * so the Arabic letters here take two each and the Devanagari ones three. Cases where nothing
 * should be edited set an empty label.
 */
#include "engine/cmd/text/text_commands.h"

#include "text_commands_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace text_commands_fixtures;

// Backspace and delete both take an Arabic letter together with its mark: two bytes each, so
// backspace goes from offset 4 to 0. After a Devanagari vowel sign, backspace takes the sign
// alone, going from 6 to 3 and leaving the consonant.
TEST(TextCommands, BackspaceAndDelete)
{
    // The selection across paragraphs gives its later end first, from offset 1 in "two" back to
    // offset 2 in "one", which leaves "on" and "wo" joined with the caret at 2. A table appears in
    // the expected paragraphs as an empty string and takes up a block index, so the paragraph
    // after it in the put_table case is block 2.
    const CommandCase cases[] = {
        {.name = "backspace deletes one character",
         .text = "abc",
         .selection = caret_at(0, 2),
         .id = "text.backspace",
         .paragraphs = {"ac"},
         .after = caret_at(0, 1)},
        {.name = "backspace takes an Arabic letter with its vowel mark",
         .text = "بَت",
         .selection = caret_at(0, 4),
         .id = "text.backspace",
         .paragraphs = {"ت"},
         .after = caret_at(0, 0)},
        {.name = "backspace after a Devanagari vowel sign takes the sign alone",
         .text = "कि",
         .selection = caret_at(0, 6),
         .id = "text.backspace",
         .paragraphs = {"क"},
         .after = caret_at(0, 3)},
        {.name = "backspace deletes a selection across paragraphs",
         .text = "one\ntwo",
         .selection = {1, 1, 0, 2},
         .id = "text.backspace",
         .paragraphs = {"onwo"},
         .after = caret_at(0, 2)},
        {.name = "backspace at a paragraph start joins it to the one before",
         .text = "سلام\nعليكم",
         .selection = caret_at(1, 0),
         .id = "text.backspace",
         .paragraphs = {"سلامعليكم"},
         .after = caret_at(0, 8)},
        {.name = "backspace at the start of the first paragraph changes nothing",
         .text = "abc",
         .id = "text.backspace",
         .paragraphs = {"abc"},
         .label = ""},
        {.name = "backspace at a list item's start leaves the list, the text keeps its place",
         .text = "item",
         .prepare = [](doc::Document& d) { add_list(d), number_block(d, 0, {1, 1}, "ListParagraph"); },
         .id = "text.backspace",
         .paragraphs = {"item"},
         .check = [](const Session& s) {
             const auto& props = testing::body_paragraph(s, 0).props();
             // The numbering is set to {0, 0} and not cleared, and the style stays. The indents
             // are written on the paragraph itself, so the text does not move when the number
             // goes.
             EXPECT_EQ(props.numbering, (doc::NumRef{0, 0}));
             EXPECT_EQ(props.style, base::OptStr("ListParagraph"));
             EXPECT_EQ(props.indentLeft, std::optional(72.0F));
             EXPECT_EQ(props.indentFirst, std::optional(0.0F));
         }},
        {.name = "backspace at the start of an unnumbered list paragraph drops the style",
         .text = "item",
         .prepare = [](doc::Document& d) {
             // Starts from the kind of state the case above ends in, numbering {0, 0} with the
             // list style kept, so the two cases together describe two backspaces in a row.
             number_block(d, 0, {0, 0}, "ListParagraph");
             doc::make_block_mut(d.body[0]).paragraph()->edit().props().indentLeft = 36.0F;
         },
         .id = "text.backspace",
         .paragraphs = {"item"},
         .check = [](const Session& s) {
             const auto& props = testing::body_paragraph(s, 0).props();
             // This time all three properties must be unset, not merely zero, so the paragraph no
             // longer carries any direct list formatting.
             EXPECT_FALSE(props.style.has_value());
             EXPECT_FALSE(props.numbering.has_value());
             EXPECT_FALSE(props.indentLeft.has_value());
         }},
        {.name = "backspace at the start removes a first-line indent first",
         .text = "one\ntwo",
         .prepare = [](doc::Document& d) {
             doc::make_block_mut(d.body[1]).paragraph()->edit().props().indentFirst = 18.0F;
         },
         .selection = caret_at(1, 0),
         .id = "text.backspace",
         .paragraphs = {"one", "two"},
         .after = caret_at(1, 0),
         .check = [](const Session& s) {
             // The indent becomes an explicit zero, not an unset value. The two paragraphs stay
             // apart: the indent is used up first, before any joining.
             EXPECT_EQ(testing::body_paragraph(s, 1).props().indentFirst, std::optional(0.0F));
         }},
        {.name = "backspace after a table moves into its last cell",
         .text = "before\nafter",
         .prepare = put_table,
         .selection = caret_at(2, 0),
         .id = "text.backspace",
         .paragraphs = {"before", "", "after"},
         .check = [](const Session& s) { EXPECT_EQ(s.selection, selection_caret(cell_pos(1, 1, 1))); },
         .label = ""},
        {.name = "delete takes the next cluster",
         .text = "بَت",
         .id = "text.delete",
         .paragraphs = {"ت"},
         .after = caret_at(0, 0)},
        {.name = "delete at a paragraph end joins the next",
         .text = "one\ntwo",
         .selection = caret_at(0, 3),
         .id = "text.delete",
         .paragraphs = {"onetwo"},
         .after = caret_at(0, 3)},
        {.name = "delete at the end of the story changes nothing",
         .text = "one\ntwo",
         .selection = caret_at(1, 3),
         .id = "text.delete",
         .paragraphs = {"one", "two"},
         .label = ""},
        {.name = "delete in an empty paragraph before a table removes it",
         .text = "x\n\nafter",
         .prepare = [](doc::Document& d) {
             doc::Table table = doc::new_table(1, 1, 100);
             // The blocks become "x", the empty paragraph, the table and "after". Once the empty
             // paragraph is deleted, the empty string in the expected list stands for the table,
             // and the caret goes back to the end of "x".
             d.body.insert(d.body.begin() + 2, doc::share_block(doc::Block(std::move(table))));
         },
         .selection = caret_at(1, 0),
         .id = "text.delete",
         .paragraphs = {"x", "", "after"},
         .after = caret_at(0, 1)},
    };
    for (const auto& c : cases)
        testing::run_command_case(c);
}

// At a paragraph edge there is no word to take, so the word commands join paragraphs just as the
// character commands do.
TEST(TextCommands, DeleteByWord)
{
    // In "hello big world" the word "big" starts at 6 and "world" at 10, so going back from 10 and
    // going forward from 6 remove the same four bytes. The Arabic caret at 15 is three letters
    // into the second word, which starts at 9, so only those six bytes go. Going forward from
    // spaces stops at the next word, while going forward from a word or from punctuation also
    // takes the spaces that follow.
    const CommandCase cases[] = {
        {.name = "word back takes the word and the spaces before the caret",
         .text = "hello big world",
         .selection = caret_at(0, 10),
         .id = "text.deleteWordBack",
         .paragraphs = {"hello world"},
         .after = caret_at(0, 6)},
        {.name = "word back inside an Arabic word takes its start",
         .text = "سلام عليكم",
         .selection = caret_at(0, 15),
         .id = "text.deleteWordBack",
         .paragraphs = {"سلام كم"},
         .after = caret_at(0, 9)},
        {.name = "word back at a paragraph start joins as backspace does",
         .text = "one\ntwo",
         .selection = caret_at(1, 0),
         .id = "text.deleteWordBack",
         .paragraphs = {"onetwo"},
         .after = caret_at(0, 3)},
        {.name = "word forward takes the word and the spaces after it",
         .text = "hello big world",
         .selection = caret_at(0, 6),
         .id = "text.deleteWordForward",
         .paragraphs = {"hello world"},
         .after = caret_at(0, 6)},
        {.name = "word forward on punctuation takes it and the spaces",
         .text = "a,  b",
         .selection = caret_at(0, 1),
         .id = "text.deleteWordForward",
         .paragraphs = {"ab"}},
        {.name = "word forward on spaces takes the spaces only",
         .text = "سلام  عليكم",
         .selection = caret_at(0, 8),
         .id = "text.deleteWordForward",
         .paragraphs = {"سلامعليكم"}},
        {.name = "word forward at a paragraph end joins as delete does",
         .text = "one\ntwo",
         .selection = caret_at(0, 3),
         .id = "text.deleteWordForward",
         .paragraphs = {"onetwo"}},
    };
    for (const auto& c : cases)
        testing::run_command_case(c);
}

}
}
