/*
 * Drives cross-reference, note and index commands through the command table and checks the
 * resulting text, field codes and refusals. Each test builds a small document, sets the caret or
 * selection and calls `run` or `error_of`, then reads the session back. Within a test the steps
 * share one session, so later expectations rest on the notes, marks and settings left by earlier
 * ones. Offsets count UTF-8 bytes, and an inserted object stands in the text as `O`, which takes
 * three of them.
 */
#include "engine/cmd/references/references.h"

#include "references_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace references_fixtures;

// The caret sits in the very caption being referred to, so the marks set around "Figure 1" land
// ahead of it and push its offset along. The caret must move with the text: the field has to
// appear right before "A cat", where offset 10 pointed at first.
TEST(CrossReferences, KeepTheCaretWhereItWasInTheTarget)
{
    doc::Document document = doc::document_from_plain_text("Figure 1: A cat");
    set_style(document, 0, "Caption");
    auto session = session_new(document);
    session.selection = selection_caret(doc::body_pos(0, 10));
    run(session, "insert.crossReference", json::Value::object({{"to", "figure"}, {"target", "Fig"}, {"show", "number"}}));
    // Start mark, "Figure 1", end mark, ":", " ", field, "A cat".
    EXPECT_EQ(testing::body_paragraph(session, 0).text(), O + "Figure 1" + O + ": " + O + "A cat");
}

// Walks one session from inserting two notes through listing, stepping and converting them to
// setting their options. The order matters: the ids, the offsets and the converted count all
// depend on the two notes made first.
TEST(Notes, InsertOptionsConvertAndList)
{
    auto session = session_new(doc::document_from_plain_text("text"));
    session.selection = selection_caret(doc::body_pos(0, 2));
    // The mark comes with a leading space and a control character; both are dropped and "*" is
    // stored.
    const auto id = run(session, "references.endnote", json::Value::object({{"text", "a note"}, {"mark", " *\x01"}}));
    const auto note_id = static_cast<std::uint32_t>(*id.get("id")->as_u64());
    EXPECT_EQ(testing::body_paragraph(session, 0).text(), "te" + O + "xt");
    const auto* note = doc::paragraph_at(session.document, doc::StoryRef::part(note_id), {0});
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), O + " a note");
    EXPECT_EQ(std::get<doc::InlineObject::NoteRef>(note->objects()[0].value).custom, "*");
    // Inserting a note moves the caret into the note's own story, so the test must put it back in
    // the body before it adds the next one.
    EXPECT_EQ(session.selection.focus.story, doc::StoryRef::part(note_id));
    session.selection = selection_caret(doc::body_pos(0, 0));
    run(session, "references.footnote", json::Value::object({{"mark", std::string(15, 'm')}}));
    // The endnote is listed first although the footnote now stands ahead of it in the body. The
    // texts keep the space after the mark but leave out the mark itself, so a note without text
    // reads " ".
    EXPECT_EQ(run(session, "references.notes"),
              json::Value::array({json::Value::object({{"id", note_id}, {"kind", "endnote"}, {"text", " a note"}}),
                                  json::Value::object({{"id", note_id + 1}, {"kind", "footnote"}, {"text", " "}})}));
    session.selection = selection_caret(doc::body_pos(0, 0));
    // The footnote's mark fills bytes 0 to 2 and "te" bytes 3 and 4, so offset 5 is the endnote's
    // mark: the step goes to notes of both kinds. From that last note the second step wraps round
    // to the one at 0.
    run(session, "references.nextFootnote");
    EXPECT_EQ(session.selection.focus, doc::body_pos(0, 5));
    run(session, "references.nextFootnote");
    EXPECT_EQ(session.selection.focus, doc::body_pos(0, 0));
    EXPECT_EQ(run(session, "references.convertNotes", json::Value::object({{"to", "swap"}})),
              json::Value::object({{"converted", 2}}));

    // Without `kind` the options are for footnotes, as the second case shows by offering footnote
    // places. Values are matched with their case, so "Roman" is unknown. A valid `numStart`
    // doesn't save a call whose `scope` is bad.
    const std::pair<json::Value, std::string> refusals[] = {
        {json::Value::object({{"kind", "endnote"}, {"pos", "pageBottom"}}),
         "bad parameters: `pos` pageBottom doesn't apply here; use sectEnd or docEnd"},
        {json::Value::object({{"pos", "docEnd"}}), "bad parameters: `pos` docEnd doesn't apply here; use pageBottom or beneathText"},
        {json::Value::object({{"kind", "endnote"}, {"numRestart", "eachPage"}}),
         "bad parameters: endnotes can't start again on each page"},
        {json::Value::object({{"numStart", 3}, {"scope", "chapter"}}), "bad parameters: unknown `scope` chapter; use document or section"},
        {json::Value::object({{"numFmt", "Roman"}}), "bad parameters: unknown number format Roman"},
        {json::Value::object({{"kind", "side"}}), "bad parameters: unknown `kind` side; use footnote or endnote"},
    };
    for (const auto& [params, message] : refusals)
        EXPECT_EQ(error_of(session, "references.noteOptions", params), message);
    // A wrong value and a missing one get different messages; "Endnote" fails on its capital
    // alone.
    EXPECT_EQ(error_of(session, "references.convertNotes", json::Value::object({{"to", "Endnote"}})),
              "bad parameters: unknown `to` \"Endnote\"; use endnote, footnote or swap");
    EXPECT_EQ(error_of(session, "references.convertNotes", json::Value::object()), "bad parameters: `to` (string) is required");

    // A start number is brought into range rather than refused: 0 becomes 1, 40000 becomes 32767,
    // and 2.5 rounds up to 3. The report must show the stored number, not the given one.
    for (const auto& [given, stored] : {std::pair{0.0, 1U}, {40000.0, 32767U}, {2.5, 3U}}) {
        const auto report = run(session, "references.noteOptions", json::Value::object({{"numStart", given}}));
        EXPECT_EQ(session.document.settings->footnotePr.numStart, std::optional<std::uint32_t>(stored));
        EXPECT_EQ(*report.get("footnote")->get("start"), json::Value(stored));
    }
    // With `scope` section the format goes to the section's own properties. The next call, for the
    // whole document, must also clear that section value, or the section would go on overriding
    // the new format.
    run(session, "references.noteOptions", json::Value::object({{"numFmt", "upperRoman"}, {"scope", "section"}}));
    EXPECT_EQ(session.document.lastSection.footnotePr.numFmt, std::optional(doc::NumFormat::UpperRoman));
    run(session, "references.noteOptions", json::Value::object({{"numFmt", "lowerLetter"}}));
    EXPECT_EQ(session.document.settings->footnoteFormat, doc::NumFormat::LowerLetter);
    EXPECT_FALSE(session.document.lastSection.footnotePr.numFmt);
}

TEST(Index, MarksEntries)
{
    // A blank subentry adds no colon part to the code. Quotes and tabs are taken out of the entry
    // text, since a quote would end the field's argument early. With a cross reference given, the
    // unknown bookmark is not looked up. Marking all puts a field after each whole word: "art's"
    // counts, "party" doesn't.
    const CommandCase cases[] = {
        {.name = "an entry at the end of the selection", .text = "Paris is big", .selection = {0, 0, 0, 5},
         .id = "references.markEntry",
         .params = json::Value::object({{"subentry", " \t"}, {"bold", true}, {"italic", true}}),
         .paragraphs = {"Paris" + O + " is big"},
         .check = [](const Session& s) { EXPECT_EQ(field_at(s, doc::body_pos(0, 5))->instr, R"(XE "Paris" \b \i)"); }},
        {.name = "a cross reference wins over a bookmark that does not exist", .text = "x",
         .id = "references.markEntry",
         .params = json::Value::object({{"entry", "A \"q\"\tb"}, {"subentry", "s"}, {"crossReference", "See y"},
                                        {"bookmark", "nothing"}}),
         .paragraphs = {O + "x"},
         .check = [](const Session& s) { EXPECT_EQ(field_at(s, doc::body_pos(0, 0))->instr, R"(XE "A qb:s" \t "See y")"); }},
        {.name = "mark all whole words only", .text = "art's here\nparty time\nparty and art\nart",
         .id = "references.markEntry", .params = json::Value::object({{"entry", "art"}, {"all", true}}),
         .paragraphs = {"art" + O + "'s here", "party time", "party and art" + O, "art" + O}},
    };
    for (const auto& c : cases)
        testing::run_command_case(c);

    auto session = session_new(doc::document_from_plain_text("art"));
    EXPECT_EQ(run(session, "references.markEntry", json::Value::object({{"entry", "art"}, {"all", true}})),
              json::Value::object({{"entry", "art"}, {"marked", 1}}));
    // A second pass finds the word already marked and adds nothing, so marking all can be repeated
    // without doubling entries.
    EXPECT_EQ(run(session, "references.markEntry", json::Value::object({{"entry", "art"}, {"all", true}})),
              json::Value::object({{"entry", "art"}, {"marked", 0}}));
    // With nothing selected, an entry that isn't a string is treated like a missing one.
    EXPECT_EQ(error_of(session, "references.markEntry", json::Value::object({{"entry", 5}})),
              "bad parameters: select a word or give `entry`");
    // Here no cross reference takes precedence, so the unknown bookmark is refused.
    EXPECT_EQ(error_of(session, "references.markEntry", json::Value::object({{"entry", "a"}, {"bookmark", "b"}})),
              "bad parameters: no bookmark `b`");
    // An empty `text` is refused; it doesn't fall back to the entry as the search word.
    EXPECT_EQ(error_of(session, "references.markEntry", json::Value::object({{"entry", "a"}, {"all", true}, {"text", ""}})),
              "bad parameters: nothing to look for");
}

TEST(Index, GeneratesInCollationOrder)
{
    // `entries` are field codes, one per paragraph and page, so the first is on page 1. `lines`
    // are the index lines expected from them.
    struct Case {
        std::string name;
        std::vector<std::string> entries;
        json::Value params;
        std::vector<std::string> lines;
    };
    // Entries that differ only in case merge under the first spelling: "Alpha" on page 2 and
    // "alpha" on page 5 give "Alpha, 2, 5". Spaces around the colon don't count, so both museums
    // entries join as "museums, 1, 3". An entry with a cross reference shows no page. Run-in puts
    // the subentries on the main entry's line, and neighbouring pages stay separate numbers: 5, 6,
    // 7, 8.
    const Case cases[] = {
        {"Latin then Arabic, letter headings",
         {R"(XE "beta")", R"(XE "Alpha")", "XE \"\u062B\u0627\u0621\"", "XE \"\u0628\u0627\u0621\"", R"(XE "alpha" \b)"},
         json::Value::object(),
         {"A", "Alpha, 2, 5", "B", "beta, 1", "\u0628", "\u0628\u0627\u0621, 4", "\u062B", "\u062B\u0627\u0621, 3"}},
        {"subentries and cross references",
         {R"(XE "Paris:museums")", R"(XE "Oslo" \t "See Norway")", R"(XE "Paris : museums")", R"(XE "Paris")"},
         json::Value::object({{"headings", true}}),
         {"O", "Oslo. See Norway", "P", "Paris, 4", "museums, 1, 3"}},
        {"no headings", {R"(XE "b")", R"(XE "a")"}, json::Value::object({{"headings", false}}), {"a, 2", "b, 1"}},
        {"run-in", {R"(XE "x")", R"(XE "x")", R"(XE "Paris")", R"(XE "Paris:museums")", R"(XE "x")", R"(XE "x")", R"(XE "x")", R"(XE "x")", R"(XE "Paris:parks")"},
         json::Value::object({{"type", "runIn"}, {"headings", false}}), {"Paris, 3: museums, 4; parks, 9", "x, 1, 2, 5, 6, 7, 8"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = index_session(c.entries);
        run(session, "references.index", c.params);
        EXPECT_EQ(index_lines(session), c.lines);
    }
    // Headings without a letter: a blank line between groups, none before the first.
    auto session = index_session({R"(XE "b")", R"(XE "a")", R"(XE "ab")"});
    // The field is put in directly and filled by the update, so the settings come from its code
    // and not from command parameters. "a" and "ab" share a letter and stay together; the blank
    // line comes before "b".
    put_field(session.document, session.selection.focus, R"(INDEX \h "")");
    run(session, "references.updateIndex");
    EXPECT_EQ(index_lines(session), (std::vector<std::string>{"a, 2", "ab, 3", "", "b, 1"}));
}

}
}
