/*
 * Runs the clipboard and format painter commands on small documents built in memory and checks
 * what they leave behind: body text, clipboard, ring of recent copies, undo labels and error
 * messages. A test typically builds a document, places a selection in its session, then calls run
 * where a result is expected or execute where the error itself is checked. The session carries all
 * state from one command to the next, so steps within a test depend on their order: a copy fills
 * what a later paste reads, and a paste leaves the caret where the next one continues. Previews,
 * HTML headers and format merging are also tested by direct calls.
 */
#include "engine/cmd/edit/clipboard.h"

#include "caret_fixtures.h"
#include "doc/edit/edit.h"
#include "doc/inline_object.h"
#include "engine/cmd/edit/fragment_insert.h"

#include "doc/edit/fragment_blocks.h"
#include "jsonform/document_json.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace caret_fixtures;

json::Value params_of(std::string_view text) { return MUST(json::parse(text)); }

// Makes one paragraph per string, so a string's index is the block index that body_pos takes. An
// empty string gives an empty paragraph to paste into.
doc::Document lines_of(const std::vector<std::string>& texts)
{
    std::vector<Para> paras;
    for (const auto& text : texts)
        paras.push_back({text});
    return document_of(paras);
}

std::vector<std::string> body_texts(const Session& session)
{
    std::vector<std::string> out;
    for (const auto& path : doc::story_paragraph_paths(session.document, {}))
        out.emplace_back(doc::paragraph_at(session.document, {}, path)->text());
    return out;
}

// Formats the half-open range from a to b. It edits the document directly and not through a
// command, so it adds nothing to a session's undo stack.
void make_bold(doc::Document& document, std::uint32_t block, std::uint64_t a, std::uint64_t b)
{
    auto& paragraph = *MUST(doc::paragraph_mut_at(document, {}, {block}));
    MUST(doc::apply_char_props(paragraph, a, b, [](doc::CharProps& p) { p.bold = true; }));
}

// The block's JSON form, for failure messages: the compiled writer, so this file does not instantiate
// a dump of every record a block can hold.
std::string block_json(const doc::Block& block)
{
    return jsonform::write_document_pretty(doc::document_from_blocks({&block, 1}));
}

void select(Session& session, const doc::Pos& anchor, const doc::Pos& focus)
{
    session.selection = Selection{anchor, focus};
}

// Copy in one session, paste into a new empty document: what lands there equals what was copied.
TEST(Clipboard, CopyThenPasteIntoANewDocumentGivesEqualBlocks)
{
    // `prepare` is a plain function pointer, so the lambdas below cannot capture and work solely
    // on the session they are given.
    struct Case {
        std::string name;
        void (*prepare)(Session&);
    };
    const Case cases[] = {
        {"paragraphs with formatting",
         [](Session& s) {
             s.document = lines_of({"plain and bold", "second"});
             // Characters 10 to 14 of "plain and bold" are the last word, so the copied paragraph
             // has both plain and bold text.
             make_bold(s.document, 0, 10, 14);
         }},
        {"a table's cells",
         [](Session& s) {
             s.document = lines_of({"before"});
             s.document.body.push_back(doc::share_block(table_of({"left", "right"})));
             s.document.body.push_back(doc::share_block(doc::Block(paragraph({"after"}))));
         }},
        {"a list",
         [](Session& s) {
             s.document = lines_of({"one", "two", "three"});
             s.selection = Selection{body_pos(0, 0), body_pos(2, 5)};
             run(s, "para.bullets");
         }},
        {"a footnote reference",
         [](Session& s) {
             s.document = lines_of({"noted text"});
             s.selection = selection_caret(body_pos(0, 5));
             run(s, "references.footnote");
             // Puts the caret back in the body, so that select.all starts from there wherever the
             // footnote command left it.
             s.selection = selection_caret(body_pos(0, 0));
         }},
        {"a tracked change",
         [](Session& s) {
             s.document = lines_of({"kept "});
             // Tracking is on just for the insert: "kept " was there before and stays ordinary
             // text, while "added" is recorded as a change.
             s.document.settings.make_mut().trackChanges = true;
             s.selection = selection_caret(body_pos(0, 5));
             run(s, "text.insert", params_of(R"({"text": "added"})"));
             s.document.settings.make_mut().trackChanges = false;
         }},
        {"an Arabic paragraph",
         [](Session& s) {
             s.document = document_of({{"\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD9\x83\xD9\x85", true}});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = session_new(doc::new_document());
        c.prepare(source);
        run(source, "select.all", params_of(R"({"whole": true})"));
        run(source, "edit.copy");
        ASSERT_TRUE(source.clipboard.fragment.has_value());
        // Taken before the paste, as the reference that the pasted blocks are compared with.
        const auto copied = source.clipboard.fragment->blocks;

        auto target = session_new(doc::new_document());
        // Handing over the whole clipboard lets the target paste the fragment itself, with no
        // conversion to HTML or text in between.
        target.clipboard = source.clipboard;
        run(target, "edit.paste");
        // The counts must match exactly, so no empty paragraph of the new document may remain
        // beside the pasted blocks. It also keeps the indexing below within both lists.
        ASSERT_EQ(target.document.body.size(), copied.size());
        for (std::size_t i = 0; i < copied.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(*target.document.body[i] == copied[i])
                << block_json(*target.document.body[i]) << "\n----\n" << block_json(copied[i]);
            // A pasted note reference has a note of its own in the new document.
            if (const auto* paragraph = target.document.body[i]->paragraph()) {
                for (const auto& object : paragraph->objects()) {
                    if (const auto* note = std::get_if<doc::InlineObject::NoteRef>(&object.value)) {
                        // Equal blocks alone would not show this: the reference could match the
                        // copied one and still point to a note the new document lacks.
                        EXPECT_TRUE(target.document.parts->contains(note->id));
                    }
                }
            }
        }
        EXPECT_EQ(target.undo_stack.back()->label, "Paste");
    }
}

TEST(Clipboard, CopyGivesTextAndHtmlAndACollapsedCopyNothing)
{
    auto session = session_at(lines_of({"alpha beta", "gamma"}), body_pos(0, 0));
    // With nothing selected the result is an empty text and no `html` key, and neither the
    // fragment nor the ring is touched.
    auto empty = run(session, "edit.copy");
    EXPECT_EQ(empty, json::Value::object({{"text", ""}}));
    EXPECT_FALSE(session.clipboard.fragment.has_value());
    EXPECT_TRUE(session.clipboard.ring.empty());

    select(session, body_pos(0, 6), body_pos(1, 3));
    // The selection runs from offset 6 of "alpha beta" to offset 3 of "gamma", so the text is
    // "beta" and "gam" with the paragraph break as one newline.
    auto copied = run(session, "edit.copy");
    EXPECT_EQ(*copied.get("text"), json::Value("beta\ngam"));
    ASSERT_NE(copied.get("html"), nullptr);
    EXPECT_TRUE(copied.get("html")->str().starts_with("<meta charset=\"utf-8\">"));
    EXPECT_EQ(body_texts(session), (std::vector<std::string>{"alpha beta", "gamma"}));
    EXPECT_NE(clipboard_rtf(session).find("gam"), std::string::npos);
}

TEST(Clipboard, CutIsOneUndoStepAndTracksAMoveWhenPastedBack)
{
    auto session = session_at(lines_of({"one two", "three"}), body_pos(0, 0));
    // A full copy of the document, so the undo check compares everything and not just the text.
    const auto original = session.document;
    // Offsets 3 to 7 take the space along with "two", which leaves "one" without a trailing blank.
    select(session, body_pos(0, 3), body_pos(0, 7));
    auto cut = run(session, "edit.cut");
    EXPECT_EQ(*cut.get("text"), json::Value(" two"));
    EXPECT_EQ(body_texts(session), (std::vector<std::string>{"one", "three"}));
    EXPECT_EQ(session.undo_stack.back()->label, "Cut");
    run(session, "edit.undo");
    EXPECT_EQ(session.document, original);

    session.selection = selection_caret(body_pos(0, 1));
    // Unlike edit.copy, which answers a collapsed selection with empty text, edit.cut refuses it.
    auto refused = execute(session, "edit.cut", json::Value::object());
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message(), "not available: edit.cut: nothing is selected");

    // With tracking on, cutting two paragraphs and pasting them elsewhere records a move.
    auto tracked = session_at(lines_of({"moved one", "moved two", "stay"}), body_pos(0, 0));
    tracked.document.settings.make_mut().trackChanges = true;
    // Ending at the start of the third paragraph takes in both earlier paragraphs with their
    // paragraph marks.
    select(tracked, body_pos(0, 0), body_pos(2, 0));
    run(tracked, "edit.cut");
    // With tracking on, the cut paragraphs stay in the body marked as deleted, so "stay" is still
    // block 2 and offset 4 is its end.
    tracked.selection = selection_caret(body_pos(2, 4));
    run(tracked, "edit.paste");
    std::vector<std::string> moves;
    for (const auto& revision : *tracked.document.revisions) {
        if (revision.move_name)
            moves.emplace_back(std::string(*revision.move_name));
    }
    // Exactly two revisions must carry a move name and it must be the same one, which ties the
    // place moved from to the place moved to. Revisions without a name are passed over.
    EXPECT_EQ(moves, (std::vector<std::string>{"move1", "move1"}));
}

TEST(Clipboard, TheRingKeepsRecentCopiesWithinItsBounds)
{
    auto session = session_at(lines_of({"aaa bbb ccc"}), body_pos(0, 0));
    const auto copy = [&](std::uint64_t a, std::uint64_t b) {
        select(session, body_pos(0, a), body_pos(0, b));
        run(session, "edit.copy");
    };
    copy(0, 3);
    // Repeating the newest copy adds no item, so the ring still holds one.
    copy(0, 3);
    EXPECT_EQ(session.clipboard.ring.size(), 1U);
    copy(4, 7);
    // "aaa" is already in the ring but is no longer the newest item, so it is added again: aaa,
    // bbb, aaa makes three.
    copy(0, 3);
    EXPECT_EQ(session.clipboard.ring.size(), 3U);

    // Alternates "aaa bbb" (0 to 7) with "bbb ccc" (4 to 11), so no copy repeats the one before
    // and gets dropped. The last round, i = 24, is even, which is why item 0 below previews as
    // "aaa bbb".
    for (int i = 0; i < 25; ++i)
        copy(i % 2 == 0 ? 0 : 4, i % 2 == 0 ? 7 : 11);
    EXPECT_EQ(session.clipboard.ring.size(), kClipboardRingItems);
    const auto items = run(session, "edit.clipboardItems");
    EXPECT_EQ(*(*items.as_array())[0].get("preview"), json::Value("aaa bbb"));
    EXPECT_EQ(*(*items.as_array())[0].get("index"), json::Value(0U));

    // A copy too large for the ring still sets the clipboard.
    auto big = session_at(lines_of({std::string(3'000'000, 'x')}), body_pos(0, 0));
    run(big, "select.all");
    run(big, "edit.copy");
    EXPECT_TRUE(big.clipboard.ring.empty());
    EXPECT_EQ(big.clipboard.text.size(), 3'000'000U);
}

TEST(Clipboard, PaneItemsAndTheirCommands)
{
    auto session = session_at(lines_of({"one\ttwo", "three"}), body_pos(0, 0));
    // The command toggles: the first call opens the pane and the second closes it.
    EXPECT_EQ(*run(session, "edit.clipboardPane").get("value"), json::Value(true));
    EXPECT_EQ(*run(session, "edit.clipboardPane").get("value"), json::Value(false));
    auto refused = execute(session, "edit.pasteClipboardItem", params_of(R"({"index": 0})"));
    EXPECT_EQ(refused.error().message(), "not available: edit.pasteClipboardItem: the Clipboard pane is empty");

    // Three different copies fill the ring, newest first: "ree" at 0, "th" at 1 and the whole text
    // at 2.
    select(session, body_pos(0, 0), body_pos(1, 5));
    run(session, "edit.copy");
    select(session, body_pos(1, 0), body_pos(1, 2));
    run(session, "edit.copy");
    select(session, body_pos(1, 2), body_pos(1, 5));
    run(session, "edit.copy");
    auto items = run(session, "edit.clipboardItems");
    ASSERT_EQ(items.as_array()->size(), 3U);
    EXPECT_EQ(*(*items.as_array())[2].get("preview"), json::Value("one two three"));
    // The count is of the copied text: 7 for "one", tab and "two", 1 for the paragraph break and 5
    // for "three". The preview turns the tab and the break into spaces.
    EXPECT_EQ(*(*items.as_array())[2].get("chars"), json::Value(13U));

    struct Bad {
        std::string params;
        std::string message;
    };
    // A missing, negative or non-numeric index gets the same message; 3 is a number but lies past
    // the last valid index, 2.
    const Bad bad[] = {
        {R"({})", "bad parameters: `index` (number, 0 = newest) is required"},
        {R"({"index": -1})", "bad parameters: `index` (number, 0 = newest) is required"},
        {R"({"index": "1"})", "bad parameters: `index` (number, 0 = newest) is required"},
        {R"({"index": 3})", "bad parameters: no clipboard item 3 (there are 3)"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.params);
        auto result = execute(session, "edit.deleteClipboardItem", params_of(b.params));
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().message(), b.message);
    }
    // The fraction is cut off, so 1.7 deletes item 1, "th". Rounding to 2 would have removed the
    // whole-text item that the next check still finds. The two items left also show that the
    // refused calls deleted nothing.
    auto left = run(session, "edit.deleteClipboardItem", params_of(R"({"index": 1.7})"));
    ASSERT_EQ(left.as_array()->size(), 2U);
    EXPECT_EQ(*(*left.as_array())[1].get("preview"), json::Value("one two three"));

    session.selection = selection_caret(body_pos(1, 5));
    // Item 0 is "ree", which lands after "three" and gives "threeree".
    run(session, "edit.pasteClipboardItem", params_of(R"({"index": 0})"));
    EXPECT_EQ(body_texts(session).back(), "threeree");
    // The clipboard's own copy is back after the item was pasted.
    EXPECT_EQ(doc::fragment_plain_text(session.clipboard.fragment->blocks), "ree");
    // Items go in from oldest to newest. The whole text comes first, joining "one", tab and "two"
    // to "threeree" and starting a new paragraph "three"; then "ree" follows it.
    run(session, "edit.pasteAllClipboard");
    EXPECT_EQ(body_texts(session), (std::vector<std::string>{"one\ttwo", "threereeone\ttwo", "threeree"}));
    EXPECT_EQ(run(session, "edit.clearClipboard"), json::Value(json::Array{}));
    // Clearing empties the list of items but leaves the current clipboard text in place.
    EXPECT_FALSE(session.clipboard.text.empty());
}

TEST(Clipboard, PreviewJoinsWordsAndStopsAt120Characters)
{
    EXPECT_EQ(clipboard_preview("one\ttwo\n\nthree"), "one two three");
    // The bytes are U+FFFC, the character that stands for an object in text; it adds nothing to a
    // preview.
    EXPECT_EQ(clipboard_preview("\xEF\xBF\xBC"), "");
    EXPECT_EQ(clipboard_preview(std::string(120, 'a')), std::string(120, 'a'));
    // Exactly 120 characters stay as they are; the 121st is replaced by an ellipsis, so a
    // shortened preview is 121 characters long.
    EXPECT_EQ(clipboard_preview(std::string(121, 'a')), std::string(120, 'a') + "\xE2\x80\xA6");
    // The cut falls right after the space, character 120, and that space is kept before the
    // ellipsis.
    EXPECT_EQ(clipboard_preview(std::string(119, 'a') + " b"), std::string(119, 'a') + " \xE2\x80\xA6");
}

TEST(Clipboard, PastePrefersItsOwnCopyThenHtmlRtfAndText)
{
    auto session = session_at(lines_of({"own copy", ""}), body_pos(0, 0));
    select(session, body_pos(0, 0), body_pos(0, 3));
    run(session, "edit.copy");
    session.selection = selection_caret(body_pos(1, 0));
    // The text passed in equals the session's own copied text, so its fragment is pasted and the
    // HTML is ignored.
    run(session, "edit.paste", params_of(R"({"text": "own", "html": "<p>html</p>"})"));
    EXPECT_EQ(body_texts(session).back(), "own");
    // "other" does not match the session's copy, so the clipboard is taken to come from elsewhere
    // and its HTML wins over its text.
    run(session, "edit.paste", params_of(R"({"text": "other", "html": "<p>html</p>"})"));
    EXPECT_EQ(body_texts(session).back(), "ownhtml");
    // Blank HTML counts as absent, and the paste falls through to the text.
    run(session, "edit.paste", params_of(R"({"text": "plain", "html": "   "})"));
    EXPECT_EQ(body_texts(session).back(), "ownhtmlplain");
    // RTF that cannot be read is passed over in the same way and gives no error as long as there
    // is text.
    run(session, "edit.paste", params_of(R"({"text": "x", "rtf": "not rtf"})"));
    EXPECT_EQ(body_texts(session).back(), "ownhtmlplainx");
    // The markup holds no visible text and there is no other format to turn to, so the command
    // fails.
    auto empty = execute(session, "edit.paste", params_of(R"({"html": "<p> </p>"})"));
    EXPECT_EQ(empty.error().message(), "the clipboard is empty");
    run(session, "edit.paste", params_of(R"({"rtf": "{\\rtf1\\ansi {\\b rich}\\par}"})"));
    const auto* last = doc::paragraph_at(session.document, {}, {1});
    EXPECT_NE(std::string(last->text()).find("rich"), std::string::npos);
    // Earlier pastes left the caret at the end of the paragraph, so "rich" went there and the end
    // of the text shows its bold.
    EXPECT_EQ(doc::char_props_at(*last, last->text().size()).bold, true);
}

TEST(Clipboard, PasteTextMakesParagraphsOfLines)
{
    auto session = session_at(lines_of({""}), body_pos(0, 0));
    auto refused = execute(session, "edit.pasteText", json::Value::object());
    EXPECT_EQ(refused.error().message(), "the clipboard is empty");
    // The carriage return and newline count as one break, which gives two paragraphs and no empty
    // one between them.
    run(session, "edit.pasteText", params_of(R"({"text": "first\r\nsecond"})"));
    EXPECT_EQ(body_texts(session), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(session.undo_stack.back()->label, "Paste: Keep Text Only");
}

TEST(Clipboard, PasteSpecialListsAndPicksFormats)
{
    auto session = session_at(lines_of({""}), body_pos(0, 0));
    // Without `as` the command pastes nothing: it returns the available formats and queues a
    // request for the interface to open the dialog with the same list.
    EXPECT_EQ(run(session, "edit.pasteSpecial"), json::Value::object({{"formats", json::Value(json::Array{})}}));
    EXPECT_EQ(session.interface_requests.back(),
              json::Value::object({{"open", "pasteSpecial"}, {"formats", json::Value(json::Array{})}}));

    // Plain text that begins as RTF, here after a leading space, is also offered as RTF, ahead of
    // text.
    auto listed = run(session, "edit.pasteSpecial", params_of(R"({"text": " {\\rtf1 x}"})"));
    EXPECT_EQ(*listed.get("formats"), json::Value(json::Array{json::Value("rtf"), json::Value("text")}));

    // The format name is matched without regard to case and reported in lower case. A body of just
    // "bold" also shows that the two listing calls inserted nothing.
    auto html = run(session, "edit.pasteSpecial", params_of(R"({"as": "HTML", "text": "<b>bold</b>"})"));
    EXPECT_EQ(*html.get("pastedAs"), json::Value("html"));
    EXPECT_EQ(body_texts(session).front(), "bold");

    struct Bad {
        std::string params;
        std::string message;
    };
    // "a < b" contains an angle bracket but no tag, so it does not count as HTML. Asking for RTF
    // by name makes unreadable RTF an error, where edit.paste would move on to the text.
    const Bad bad[] = {
        {R"({"as": "gif"})", "bad parameters: unknown format `gif` (formatted, rtf, html, picture or text)"},
        {R"({"as": "html", "text": "a < b"})", "the clipboard has no html content (available: text)"},
        {R"({"as": "text"})", "the clipboard is empty"},
        {R"({"as": "rtf", "rtf": "plain words"})", "bad RTF: not an RTF document"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.params);
        auto result = execute(session, "edit.pasteSpecial", params_of(b.params));
        ASSERT_FALSE(result.has_value());
        // Compares the start of the message, so further detail may follow it.
        EXPECT_TRUE(result.error().message().starts_with(b.message)) << result.error().message();
    }

    // A one-pixel PNG lands as an inline picture.
    const std::string png =
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";
    // "png" is accepted as a name for the picture format and reported back as "picture".
    auto picture = run(session, "edit.pasteSpecial", json::Value::object({{"as", "png"}, {"picture", png}}));
    EXPECT_EQ(*picture.get("pastedAs"), json::Value("picture"));
    EXPECT_EQ(session.document.media->size(), 1U);
}

TEST(Clipboard, ClipboardHtmlHeadersSelectTheFragment)
{
    const std::string body = "<p>a</p><p>inner</p><p>b</p>";
    // XX and YY are as wide as the two-digit offsets that replace them, so the header keeps its
    // length and the offsets worked out from it stay right.
    const std::string header = "Version:0.9\r\nStartFragment:00000000XX\r\nEndFragment:00000000YY\r\n";
    std::string text = header + body;
    // The header is 63 bytes and the first paragraph 8, so the fragment starts at 71;
    // "<p>inner</p>" is 12 bytes, so it ends at 83.
    const std::size_t start = header.size() + 8;
    text.replace(text.find("XX"), 2, std::to_string(start));
    text.replace(text.find("YY"), 2, std::to_string(start + 12));
    EXPECT_EQ(cf_html_fragment(text), "<p>inner</p>");
    // The end offset lies past the text, so the offsets are ignored and the markup after the
    // header is returned.
    EXPECT_EQ(cf_html_fragment("Version:0.9\r\nStartFragment:5\r\nEndFragment:9999\r\n<p>x</p>"), "<p>x</p>");
    EXPECT_EQ(cf_html_fragment("<p>plain</p>"), "<p>plain</p>");
    // A header with no markup after it gives an empty result and not the header text itself.
    EXPECT_EQ(cf_html_fragment("Version:1 nothing"), "");
}

TEST(Clipboard, MergeFormattingTakesTheDestinationsLook)
{
    auto session = session_at(lines_of({"typed"}), body_pos(0, 5));
    doc::Fragment fragment = doc::blocks_from_plain_text("pasted");
    {
        // The range covers all six letters of "pasted", so the paragraph's first run is the whole
        // text with the three properties set.
        auto& paragraph = *fragment.blocks[0].paragraph();
        MUST(doc::apply_char_props(paragraph, 0, 6, [](doc::CharProps& p) {
            p.bold = true;
            p.size = 20;
            p.color = doc::Color::rgb(doc::Rgb{255, 0, 0});
        }));
    }
    merge_formatting(session, fragment);
    const auto& run_props = *fragment.blocks[0].paragraph()->runs()[0].props;
    // Emphasis such as bold survives the merge. Size and colour are unset rather than copied from
    // the destination, so the text takes them from where it lands.
    EXPECT_EQ(run_props.bold, true);
    EXPECT_FALSE(run_props.size.has_value());
    EXPECT_FALSE(run_props.color.has_value());
}

TEST(FormatPainter, PaintsOnceOrStickyAndKeepsLinks)
{
    auto document = lines_of({"plain bold", "target words here"});
    make_bold(document, 0, 6, 10);
    // The caret stands at the start of the bold word, where the painter picks up its formatting.
    auto session = session_at(std::move(document), body_pos(0, 6));
    auto refused = execute(session, "edit.pasteFormat", json::Value::object());
    EXPECT_EQ(refused.error().message(), "no formatting copied");

    EXPECT_EQ(*run(session, "edit.formatPainter").get("active"), json::Value(true));
    // Offset 8 is inside "words". With no selection the painter formats the word around the caret,
    // which is why offset 3, in "target", must stay unpainted.
    session.selection = selection_caret(body_pos(1, 8));
    run(session, "edit.pasteFormat");
    const auto* target = doc::paragraph_at(session.document, {}, {1});
    EXPECT_EQ(doc::char_props_at(*target, 8).bold, true);   // "words " painted
    EXPECT_NE(doc::char_props_at(*target, 3).bold, true);   // "target" not
    // Without `sticky` the painter is used up by one paste.
    EXPECT_FALSE(session.painter.chars.has_value());
    EXPECT_EQ(session.undo_stack.back()->label, "Paste Formatting");

    session.selection = selection_caret(body_pos(0, 6));
    run(session, "edit.formatPainter", params_of(R"({"sticky": true})"));
    // Paints twice, in "target" (offset 1) and in "here" (offset 14), to show that a sticky
    // painter keeps its formatting between pastes.
    for (std::uint64_t off : {1, 14}) {
        session.selection = selection_caret(body_pos(1, off));
        run(session, "edit.pasteFormat");
    }
    EXPECT_TRUE(session.painter.chars.has_value());
    // Calling the command while the painter is still loaded switches it off.
    EXPECT_EQ(*run(session, "edit.formatPainter").get("active"), json::Value(false));

    // The caret at the end of a paragraph takes the mark's formatting; a link survives painting.
    auto linked = lines_of({"link", "x"});
    {
        auto& paragraph = *MUST(doc::paragraph_mut_at(linked, {}, {0}));
        MUST(doc::apply_char_props(paragraph, 0, 4, [](doc::CharProps& p) { p.link = base::OptStr("https://e.org"); }));
    }
    auto painting = session_at(std::move(linked), body_pos(1, 0));
    run(painting, "edit.copyFormat");
    painting.selection = Selection{body_pos(0, 0), body_pos(0, 4)};
    run(painting, "edit.pasteFormat");
    const auto* link = doc::paragraph_at(painting.document, {}, {0});
    // The formatting copied from "x" has no link, yet painting it over the linked text must not
    // clear the address there.
    EXPECT_EQ(std::string_view(*doc::char_props_at(*link, 2).link), "https://e.org");
}

}
}
