// The clipboard pane in a real window: the collected copies newest first, a click on a card
// pasting that one, its "Delete", "Paste All" and "Clear All", the greyed buttons of an empty
// pane, a long item kept to three lines, and the Arabic interface's mirror.

#include "chrome_window_fixtures.h"
#include "ui/canvas/canvas.h"

#include "doc/story.h"
#include "engine/cmd/routines.h"
#include "ui/frame/app_state.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::ui {
namespace {

// The tests compare the collected ring, the cards drawn for it and the document's text, because a
// card may show its item in shortened form.
class ClipboardPane : public ChromeWindow {
protected:
    std::string text() { return std::string(run("document.text").get("text")->str()); }

    // Types `words` as a paragraph of its own and copies it.
    void copy_paragraph(const std::string& words)
    {
        // Expects the caret in an empty last paragraph and leaves it in a new one, so calls can
        // follow each other. The copy leaves the paragraph selected; moving the caret to the end
        // first drops that selection, so the new paragraph is added after the words instead of
        // acting on them.
        run("text.insert", json::Value::object({{"text", words}}));
        run("select.paragraph");
        run("edit.copy");
        run("caret.set", json::Value::object({{"pos", engine::pos_value(end_of_document())}}));
        run("text.newParagraph");
    }

    // The body must hold at least one block, since the last index is size minus one. When the last
    // block is no paragraph the offset falls back to 0.
    doc::Pos end_of_document() const
    {
        const auto& body = app->state.session.document.body;
        const doc::BlockPath last{static_cast<std::uint32_t>(body.size() - 1)};
        const doc::Paragraph* paragraph = doc::paragraph_at(app->state.session.document, doc::StoryRef::body(), last);
        return doc::Pos{doc::StoryRef::body(), last, paragraph ? paragraph->text().size() : 0};
    }
};

TEST_F(ClipboardPane, ListsTheCopiesNewestFirstAndPastesTheOneClicked)
{
    run("edit.clipboardPane", json::Value::object({{"value", true}}));
    (void)settle();
    EXPECT_TRUE(drew("Nothing collected yet. Items you copy or cut appear here."));
    ASSERT_TRUE(widget("clipboard.pasteAll") && widget("clipboard.clear"));
    EXPECT_FALSE(widget("clipboard.pasteAll")->enabled) << "greyed while nothing is collected";
    EXPECT_FALSE(widget("clipboard.clear")->enabled);
    keep_screenshot(settle(), "panes-clipboard-empty");

    copy_paragraph("Alpha words");
    copy_paragraph("Beta  words\ton two lines");
    // 200 letters without a space go past both limits checked below: the text is cut to 120
    // letters plus an ellipsis, and the card has to wrap it.
    copy_paragraph(std::string(200, 'z'));
    (void)settle();
    keep_screenshot(settle(), "panes-clipboard");
    const auto pane = widget("pane:clipboard_pane");
    ASSERT_TRUE(pane);
    EXPECT_FLOAT_EQ(pane->rect.max.x, app->state.window_size.x);
    EXPECT_FLOAT_EQ(pane->rect.width(), 250);
    EXPECT_TRUE(drew("Click an item to paste it."));
    // The card shows the double space and the tab as single spaces. The ring keeps the text as
    // copied, which the paste below confirms.
    EXPECT_TRUE(drew("Beta words on two lines")) << "single spaces between the words";
    EXPECT_TRUE(drew(std::string(120, 'z') + "\u2026"));
    // Newest first puts the long item at 0, Beta at 1 and Alpha at 2.
    ASSERT_TRUE(widget("clipboard.item:0") && widget("clipboard.item:1") && widget("clipboard.item:2"));
    EXPECT_TRUE(widget("clipboard.pasteAll")->enabled);
    EXPECT_LT(widget("clipboard.item:0")->rect.max.y, widget("clipboard.item:1")->rect.min.y);
    // The long item: three lines at most.
    const float one_line = widget("clipboard.item:1")->rect.height();
    // Beta's card fits on one line and serves as the measure. The long card must be taller than
    // that, which proves it wrapped, yet no taller than three such cards.
    EXPECT_LE(widget("clipboard.item:0")->rect.height(), one_line * 3);
    EXPECT_GT(widget("clipboard.item:0")->rect.height(), one_line);

    // The second card from the top is the middle copy.
    const std::string before = text();
    // The last copy left the caret in the empty paragraph at the end, so the pasted words come
    // directly after the earlier text.
    click("clipboard.item:1");
    EXPECT_EQ(text(), before + "Beta  words\ton two lines");
    EXPECT_TRUE(app->state.canvas->has_focus) << "typing goes on in the document";

    click("clipboard.delete:0");
    // With the long item gone, Beta moves up from index 1 to 0 and Alpha stays behind it.
    ASSERT_EQ(app->state.session.clipboard.ring.size(), 2u);
    EXPECT_EQ(app->state.session.clipboard.ring[0].text, "Beta  words\ton two lines");

    const std::string before_all = text();
    click("clipboard.pasteAll");
    EXPECT_GT(text().size(), before_all.size());
    EXPECT_NE(text().find("Alpha words"), std::string::npos);

    click("clipboard.clear");
    EXPECT_TRUE(app->state.session.clipboard.ring.empty());
    (void)settle();
    EXPECT_FALSE(widget("clipboard.item:0"));
    EXPECT_FALSE(widget("clipboard.pasteAll")->enabled);

    click("pane:clipboard_pane.close");
    EXPECT_FALSE(app->state.session.view.clipboardPane);
}

TEST_F(ClipboardPane, InTheArabicInterfaceThePaneMirrors)
{
    // Copied before the pane is opened: the ring collects whether or not the pane is showing.
    copy_paragraph("\u0646\u0635 \u0645\u0646\u0633\u0648\u062e");
    run("ui.language", json::Value::object({{"value", "ar"}}));
    run("edit.clipboardPane", json::Value::object({{"value", true}}));
    (void)settle();
    keep_screenshot(settle(), "panes-clipboard-arabic");
    const auto pane = widget("pane:clipboard_pane");
    ASSERT_TRUE(pane);
    // The pane that met the window's right edge in English now starts at its left edge.
    EXPECT_FLOAT_EQ(pane->rect.min.x, 0);
    const auto paste_all = widget("clipboard.pasteAll"), clear = widget("clipboard.clear");
    const auto item = widget("clipboard.item:0"), remove = widget("clipboard.delete:0");
    ASSERT_TRUE(paste_all && clear && item && remove);
    EXPECT_GT(paste_all->rect.min.x, clear->rect.max.x) << "the buttons run from the right";
    // The extra 1 lets the two edges touch or overlap by less than a unit.
    EXPECT_LT(remove->rect.max.x, item->rect.min.x + 1) << "the delete button at the far edge, the left";
    EXPECT_TRUE(drew("\u0646\u0635 \u0645\u0646\u0633\u0648\u062e"));
}

}
}
