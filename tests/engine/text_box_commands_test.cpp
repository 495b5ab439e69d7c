/*
 * Runs the text direction, text alignment, link and break-link commands by id against a session,
 * then checks the stored text box bodies, the undo labels and the exact refusal texts. Each test
 * starts from a fresh document with three anchored boxes, and its steps share that one session, so
 * later expectations rest on earlier commands. The selection decides which box a command acts on
 * and has to be set before the command is executed. Results are read back through the story ids
 * gathered when the boxes were made.
 */
#include "engine/cmd/objects/text_box_commands.h"

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/cmd/objects/object_refs.h"
#include "engine/cmd/routines.h"
#include "engine/executor.h"
#include "engine/selection.h"
#include "engine/session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::engine {
namespace {

// An empty stack gives an empty label, since back() must not be called on an empty container.
std::string last_undo_label(const Session& session)
{
    return session.undo_stack.empty() ? std::string() : session.undo_stack.back()->label;
}

// The two vectors run in parallel, in document order: stories[i] is the story id of the box whose
// object sits at anchors[i].
struct Boxes {
    Session session = session_new(doc::document_from_plain_text("a b c"));
    std::vector<std::uint32_t> stories;
    std::vector<doc::Pos> anchors;
};

// Three text boxes at the starts of "a", "b" and "c"; only the first holds text.
Boxes three_boxes()
{
    Boxes out;
    // Works from back to front so that no insertion shifts an offset still to be used: 4, 2 and 0
    // are where c, b and a stand in the untouched text.
    for (const std::uint64_t at : {4U, 2U, 0U}) {
        out.session.selection = selection_caret(doc::body_pos(0, at));
        // A link target must be empty, so giving text to the box at 0 alone leaves two boxes that
        // can be linked to and one that is refused for its content.
        const auto result = execute(out.session, "insert.textBox",
                                    json::Value::object({{"text", at == 0 ? "first box's text" : ""}}));
        // The error is read only if the check fails. ASSERT can't be used here, as it returns
        // without a value and so needs a void function.
        EXPECT_TRUE(result) << result.error().message();
    }
    // Anchors, in document order: each insertion before the others moved them three bytes on.
    for (const std::uint64_t off : {0U, 5U, 10U}) {
        const doc::Pos pos = doc::body_pos(0, off);
        const auto* object = doc::object_at(*doc::paragraph_at(out.session.document, pos.story, pos.path), off);
        EXPECT_NE(object, nullptr) << off;
        out.anchors.push_back(pos);
        // This is the id that the commands report as textBox or next, and that a body's next
        // holds.
        out.stories.push_back(*std::get<doc::InlineObject::Shape>(object->value).story);
    }
    return out;
}

// Selects just the three bytes that the box's object takes up in its paragraph, so 5 to 8 for the
// second box.
void select_box(Session& session, const doc::Pos& anchor)
{
    session.selection = Selection{anchor, doc::Pos{anchor.story, anchor.path, anchor.off + 3}};
}

const doc::TextBody& body_of(const Session& session, std::uint32_t story)
{
    return session.document.parts->get(story)->body;
}

// The cases run in order on one session, so each starts from the value the last successful one
// left.
TEST(TextBoxCommands, DirectionAndAlignmentTakeEveryNameAndRefuseOthers)
{
    auto boxes = three_boxes();
    Session& session = boxes.session;
    struct Case {
        std::string_view command;
        json::Value params;
        std::optional<doc::TextBodyVert> vert;
        std::optional<doc::TextBodyAnchor> anchor;
        std::string error;
    };
    // A set vert or anchor is the value to expect; a non-empty error means a refusal. The
    // non-string dir follows Stacked, so getting Horz shows that the default was really applied,
    // and the missing anchor follows Bottom for the same reason. Stacked is set twice in a row,
    // and the second time still has to add an undo step. Names are case-sensitive: vert is taken
    // and Vert is not.
    const Case cases[] = {
        {"shape.textDirection", json::Value::object({{"dir", "vert"}}), doc::TextBodyVert::Vert, {}, ""},
        {"shape.textDirection", json::Value::object({{"dir", "rotate270"}}), doc::TextBodyVert::Vert270, {}, ""},
        {"shape.textDirection", json::Value::object({{"dir", "stacked"}}), doc::TextBodyVert::Stacked, {}, ""},
        {"shape.textDirection", json::Value::object({{"dir", "wordArtVert"}}), doc::TextBodyVert::Stacked, {}, ""},
        {"shape.textDirection", json::Value::object({{"dir", 5}}), doc::TextBodyVert::Horz, {}, ""},
        {"shape.textDirection", json::Value::object({{"dir", "Vert"}}), {}, {}, "unknown text direction `Vert`"},
        {"shape.alignText", json::Value::object({{"anchor", "ctr"}}), {}, doc::TextBodyAnchor::Center, ""},
        {"shape.alignText", json::Value::object({{"anchor", "bottom"}}), {}, doc::TextBodyAnchor::Bottom, ""},
        {"shape.alignText", json::Value::object(), {}, doc::TextBodyAnchor::Top, ""},
        {"shape.alignText", json::Value::object({{"anchor", "low"}}), {}, {}, "unknown text alignment `low`"},
    };
    // The caret in the box's own text finds the box as its shape does.
    session.selection = selection_caret(doc::Pos{doc::StoryRef::part(boxes.stories[0]), {0}, 2});
    for (const auto& c : cases) {
        // The index comes from the case's address in the array, so the loop variable has to stay a
        // reference.
        SCOPED_TRACE(std::string(c.command) + " " + std::to_string(&c - cases));
        // Counted again for each case: a success must add exactly one undo step and a refusal
        // none.
        const std::size_t steps = session.undo_stack.size();
        const auto result = execute(session, c.command, c.params);
        if (!c.error.empty()) {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().kind(), CommandErrorKind::BadParams);
            EXPECT_EQ(result.error().text(), c.error);
            EXPECT_EQ(session.undo_stack.size(), steps);
            continue;
        }
        ASSERT_TRUE(result) << result.error().message();
        EXPECT_EQ(*result->get("textBox")->as_u64(), boxes.stories[0]);
        const auto& body = body_of(session, boxes.stories[0]);
        if (c.vert) {
            EXPECT_EQ(body.vert, *c.vert);
            EXPECT_EQ(last_undo_label(session), "Text Direction");
        }
        if (c.anchor) {
            EXPECT_EQ(body.anchor, *c.anchor);
            EXPECT_EQ(last_undo_label(session), "Align Text");
        }
        EXPECT_EQ(session.undo_stack.size(), steps + 1);
    }
    // Offset 4 lies between a and the space after it, clear of the first box at 0 to 3 and the
    // second at 5 to 8, so no box is found.
    session.selection = selection_caret(doc::body_pos(0, 4));
    const auto none = execute(session, "shape.alignText", json::Value::object());
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().text(), "shape.alignText: select a text box first");
}

TEST(TextBoxCommands, LinksKeepChainsSimpleAndBreakingEndsOne)
{
    auto boxes = three_boxes();
    Session& session = boxes.session;
    const auto& s = boxes.stories;
    // The pane numbers the body's objects in document order: the boxes are 0, 1 and 2.
    select_box(session, boxes.anchors[0]);
    auto linked = execute(session, "shape.link", json::Value::object({{"target", 1}}));
    ASSERT_TRUE(linked) << linked.error().message();
    EXPECT_EQ(*linked->get("next")->as_u64(), s[1]);
    EXPECT_EQ(body_of(session, s[0]).next, s[1]);
    EXPECT_EQ(last_undo_label(session), "Create Link");

    struct Refusal {
        std::size_t from;
        json::Value params;
        CommandErrorKind kind;
        std::string text;
    };
    // These rows rely on box 0 already linking to box 1. Some break two rules and so pin the order
    // of the checks: 1 to 0 reports the loop although box 0 holds text, and 1 to 1 reports it
    // although box 0 already links there. From 2 to 0 there is no loop and no earlier link to box
    // 0, so its text is the only obstacle.
    const Refusal refusals[] = {
        {0, json::Value::object({{"target", 2}}), CommandErrorKind::NotAvailable,
         "this text box is already linked: break the link first"},
        {1, json::Value::object(), CommandErrorKind::BadParams, "`target`: the text box to link to"},
        {1, json::Value::object({{"target", 9}}), CommandErrorKind::BadParams, "no object there"},
        {1, json::Value::object({{"target", 0}}), CommandErrorKind::Failed,
         "a text box can't link to itself or to a box its text already runs through"},
        {1, json::Value::object({{"target", 1}}), CommandErrorKind::Failed,
         "a text box can't link to itself or to a box its text already runs through"},
        {2, json::Value::object({{"target", 1}}), CommandErrorKind::Failed,
         "another text box already links to that one"},
        {2, json::Value::object({{"target", 0}}), CommandErrorKind::Failed, "the text box to link to must be empty"},
        {2, json::Value::object({{"target", pos_value(doc::body_pos(0, 4))}}), CommandErrorKind::BadParams,
         "the target isn't a text box"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.text);
        select_box(session, boxes.anchors[r.from]);
        const auto parts = session.document.parts;
        const auto result = execute(session, "shape.link", r.params);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind(), r.kind);
        // A command that is not available says so under its id.
        EXPECT_EQ(result.error().text(),
                  r.kind == CommandErrorKind::NotAvailable ? "shape.link: " + r.text : r.text);
        // Compares the contents of the parts with those from before the command, so a refusal that
        // had changed a link would show up here.
        EXPECT_EQ(*session.document.parts, *parts);
    }
    // The second box runs on into the third: one chain of three.
    select_box(session, boxes.anchors[1]);
    // Here the target is the anchor's position instead of an object number; the command takes
    // either form.
    ASSERT_TRUE(execute(session, "shape.link", json::Value::object({{"target", pos_value(boxes.anchors[2])}})));
    EXPECT_EQ(doc::text_box_chain_of(session.document, s[0]), (std::vector<std::uint32_t>{s[0], s[1], s[2]}));

    // Breaking after the first box leaves the other two a chain of their own.
    select_box(session, boxes.anchors[0]);
    const auto broken = execute(session, "shape.breakLink", json::Value::object());
    ASSERT_TRUE(broken) << broken.error().message();
    EXPECT_EQ(last_undo_label(session), "Break Link");
    EXPECT_FALSE(body_of(session, s[0]).next);
    EXPECT_EQ(body_of(session, s[1]).next, s[2]);
    // The first box is still selected but no longer has a next, so there is nothing left to break.
    const auto again = execute(session, "shape.breakLink", json::Value::object());
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().text(), "shape.breakLink: select a text box linked to another first");
    // The refused second break must not add an undo step, so a single undo brings back the link
    // removed by the first.
    ASSERT_TRUE(execute(session, "edit.undo", json::Value::object()));
    EXPECT_EQ(body_of(session, s[0]).next, s[1]);
}

}
}
