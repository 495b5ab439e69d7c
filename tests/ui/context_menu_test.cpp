// The context menu's choice of entries for fields, a table of contents and an equation being
// edited, worked out without a window.

#include "ui/canvas/context_menu.h"

#include "base/base64.h"
#include "doc/construct.h"
#include "render/pixmap.h"
#include "doc/story.h"
#include "engine/executor.h"
#include "engine/selection.h"
#include "engine/session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace calvera::ui {
namespace {

// Builds editing sessions in memory, changes them through engine commands, and compares the menu
// entries computed from the resulting state. The helpers flatten entries to text, look for a
// command id, and run a command whose failure is reported as a test failure. Entry lists are
// snapshots of a session, so the tests build them again after a command or caret move that should
// alter them. Order matters within a test, since later steps start from the selection and document
// that earlier ones left.
std::vector<std::string> commands_of(const std::vector<ContextMenuEntry>& entries)
{
    std::vector<std::string> out;
    for (const ContextMenuEntry& e : entries)
        out.push_back(e.separator() ? std::string("-") : std::string(e.command) + " " + std::string(e.english()));
    return out;
}

// Matches the command id alone, whatever the label, and looks only at the entries passed in,
// without descending into their submenus.
bool has(const std::vector<ContextMenuEntry>& entries, std::string_view command)
{
    return std::ranges::any_of(entries, [&](const ContextMenuEntry& e) { return e.command == command; });
}

// Must return void, because ASSERT_TRUE returns from the enclosing function. A failed command
// therefore ends this helper but not the calling test, which carries on with the session as it is.
void run(engine::Session& session, std::string_view id, json::Value params = json::Value::object())
{
    auto result = engine::execute(session, id, params);
    ASSERT_TRUE(result) << id << ": " << result.error().message();
}

// The Wrap Text submenu checks the first selected object's wrap, and for a floating one whether it
// moves with its paragraph or keeps its place on the page; with no object nothing is checked.
TEST(ContextMenuEntries, WrapTextChecksTheSelectedObjectsWrapAndWhetherItMovesWithTheText)
{
    engine::Session session = engine::session_new(doc::document_from_plain_text("Words beside a picture.\n"));
    // Captures the session by reference and rebuilds the entries on every call, so the same lambda
    // reports the state after each later command. Labels come back in menu order, which the vector
    // comparisons below depend on.
    const auto checked = [&] {
        std::vector<std::string> out;
        for (const ContextMenuEntry& e : wrap_text_entries(session)) {
            if (e.checked)
                out.push_back(std::string(e.english()));
        }
        return out;
    };
    EXPECT_TRUE(checked().empty()) << "no object selected";
    EXPECT_FALSE(has(context_menu_entries(session), "arrange.wrap"));

    render::Pixmap pixel;
    pixel.width = 4;
    pixel.height = 4;
    // Four bytes for each of the 4 by 4 pixels, 64 in all, so the buffer agrees with the width and
    // height before it is encoded. The PNG then travels as base64 because command parameters are
    // JSON.
    pixel.data.assign(4 * 4 * 4, 200);
    session.selection = engine::selection_caret(doc::body_pos(0, 0));
    run(session, "insert.picture",
        json::Value::object({{"data", base::base64_encode(render::encode_png(pixel))}, {"width", 40}}));
    // The range starts at the position where the picture was inserted, so the picture falls inside
    // the selection instead of beside a bare caret.
    session.selection = engine::Selection{doc::body_pos(0, 0), doc::body_pos(0, 3)};
    EXPECT_EQ(checked(), (std::vector<std::string>{"In Line with Text"}));
    const auto menu = context_menu_entries(session);
    const auto wrap = std::ranges::find_if(menu, [](const ContextMenuEntry& e) { return e.english() == "Wrap Text"; });
    // This has to be an ASSERT, since the next line dereferences the iterator.
    ASSERT_NE(wrap, menu.end()) << "a selected object offers the Wrap Text submenu";
    EXPECT_EQ(commands_of(wrap->submenu).size(), 10u) << "seven wraps, a separator and the two positions";

    struct Case {
        std::string_view command;
        json::Value params;
        std::vector<std::string> checked;
    };
    // The cases run in order on one session and build on each other. The third changes only the
    // wrap, yet still expects Fix Position on Page because the second set it; the fourth then
    // flips the position and keeps Top and Bottom. Going inline at the end leaves a single mark,
    // with neither position checked.
    const Case cases[] = {
        {"arrange.wrap", json::Value::object({{"wrap", "behindText"}}), {"Behind Text", "Move with Text"}},
        {"arrange.moveWithText", json::Value::object({{"value", false}}), {"Behind Text", "Fix Position on Page"}},
        {"arrange.wrap", json::Value::object({{"wrap", "topAndBottom"}}), {"Top and Bottom", "Fix Position on Page"}},
        {"arrange.moveWithText", json::Value::object({{"value", true}}), {"Top and Bottom", "Move with Text"}},
        {"arrange.wrap", json::Value::object({{"wrap", "inline"}}), {"In Line with Text"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params.to_compact());
        run(session, c.command, c.params);
        EXPECT_EQ(checked(), c.checked);
    }
}

TEST(ContextMenuEntries, AFieldOffersItsUpdateEditAndCodesAndATableOfContentsItsUpdate)
{
    engine::Session session = engine::session_new(doc::document_from_plain_text("Plain words here\nMore words\n"));
    // The baseline: with the caret in ordinary text neither update command is offered, so finding
    // one later is due to the field or the contents.
    auto plain = context_menu_entries(session);
    EXPECT_FALSE(has(plain, "references.updateFields"));
    EXPECT_FALSE(has(plain, "references.updateToc"));

    run(session, "insert.field", json::Value::object({{"instr", "DATE"}, {"result", "today"}}));
    // Where the caret stands decides the entries, so it is moved one step back towards the
    // inserted field before the menu is built.
    run(session, "caret.left");
    const auto field = context_menu_entries(session);
    const std::vector<std::string> shown = commands_of(field);
    const auto at = std::ranges::find(shown, "references.updateFields Update Field");
    ASSERT_NE(at, shown.end()) << ::testing::PrintToString(shown);
    // After New Comment, behind a separator, the three field entries in a row.
    ASSERT_GE(at - shown.begin(), 2);
    EXPECT_EQ(*(at - 2), "review.newComment New Comment");
    EXPECT_EQ(*(at - 1), "-");
    // Guarantees that at + 2 is still an element before it is read, as the check above does for at
    // - 2.
    ASSERT_LE(at + 2, shown.end() - 1);
    EXPECT_EQ(*(at + 1), "fields.setCode Edit Field…");
    EXPECT_EQ(*(at + 2), "fields.toggleCode Toggle Field Codes");
    EXPECT_FALSE(has(field, "references.updateToc"));

    // A table of contents at the start: the caret in it offers the contents' update, one past
    // it does not.
    engine::Session toc = engine::session_new(doc::document_from_plain_text("\nIntro\nBody text"));
    // The text splits into an empty paragraph 0, Intro at 1 and Body text at 2. Intro is made a
    // heading before the contents are inserted, so that there is a heading to list.
    toc.selection = engine::selection_caret(doc::body_pos(1, 0));
    run(toc, "para.style", json::Value::object({{"style", "Heading1"}}));
    toc.selection = engine::selection_caret(doc::body_pos(0, 0));
    run(toc, "references.toc");
    toc.selection = engine::selection_caret(doc::body_pos(0, 0));
    const auto in_toc = context_menu_entries(toc);
    EXPECT_TRUE(has(in_toc, "references.updateToc") || has(in_toc, "references.updateFields"))
        << ::testing::PrintToString(commands_of(in_toc));
    // Taken after the insertion, because the contents may have changed the number of body blocks
    // and an index worked out earlier could point elsewhere.
    const std::size_t last = toc.document.body.size() - 1;
    toc.selection = engine::selection_caret(doc::body_pos(static_cast<std::uint32_t>(last), 0));
    EXPECT_FALSE(has(context_menu_entries(toc), "references.updateToc"));
}

TEST(ContextMenuEntries, WhileAnEquationIsEditedItsOwnMenuStandsAlone)
{
    engine::Session session = engine::session_new(doc::new_document());
    run(session, "insert.equation", json::Value::object({{"linear", "a/b"}, {"display", false}}));
    ASSERT_TRUE(session.equation_edit);
    const auto entries = equation_menu_entries(session);
    const std::vector<std::string> shown = commands_of(entries);
    EXPECT_FALSE(has(entries, "edit.cut")) << "nothing of the normal menu";
    // The structure actions come first, each a change of the structure around the caret.
    const auto separator = std::ranges::find(shown, "-");
    // Without a separator the tail below would start one past the end, so the test stops here.
    ASSERT_NE(separator, shown.end());
    for (auto it = shown.begin(); it != separator; ++it)
        EXPECT_TRUE(it->starts_with("equation.structure ")) << *it;
    const std::vector<std::string> tail(separator + 1, shown.end());
    const std::vector<std::string> expected = {"equation.display Change to Display", "equation.convert Professional",
                                               "equation.convert Linear", "equation.number Equation Number",
                                               "equation.exit Close Equation"};
    // Comparing the whole tail fixes the order and the labels, and also rules out a second
    // separator or an extra entry.
    EXPECT_EQ(tail, expected);
    EXPECT_TRUE(std::ranges::all_of(entries, [](const ContextMenuEntry& e) { return e.separator() || e.plain; }));

    // The first structure action runs as the menu would send it.
    if (separator != shown.begin()) {
        // The reference points into the list built earlier, which running the command on the
        // session does not rebuild.
        const ContextMenuEntry& first = entries.front();
        EXPECT_TRUE(engine::execute(session, first.command, first.params)) << first.params.to_compact();
    }
    run(session, "equation.display", json::Value::object({{"value", true}}));
    // The label names the mode the command would switch to, so the entries are built afresh:
    // Change to Display has become Change to Inline.
    const auto display = commands_of(equation_menu_entries(session));
    EXPECT_NE(std::ranges::find(display, "equation.display Change to Inline"), display.end())
        << ::testing::PrintToString(display);
}

}
}
