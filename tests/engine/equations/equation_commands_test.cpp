/*
 * Tests equation editing from the command level down to the caret functions. A session holds the
 * document, the selection and, while an equation is open, an `equation_edit` state with a math
 * caret. `insert.equation` opens that state, typing and moving work inside it, and leaving at an
 * edge, exiting or deleting the equation closes it. Caret positions are a path of node and slot
 * pairs plus an offset, and much of the checking compares them or the equation's linear text.
 */
#include "engine/cmd/equations/equations.h"

#include "doc/construct.h"
#include "doc/story.h"
#include "engine/cmd/equations/math_editing.h"
#include "engine/executor.h"
#include "engine/io/open_save.h"
#include "engine/session.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using doc::MList;
using doc::MNode;
using doc::MRun;

json::Value params(std::initializer_list<std::pair<std::string_view, json::Value>> members)
{
    return json::Value::object(members);
}

// A failed command is reported with its id and message but doesn't stop the test; the caller gets
// a null value and the checks after it still run.
json::Value run(Session& session, std::string_view id, const json::Value& p = json::Value::object())
{
    auto result = execute(session, id, p);
    EXPECT_TRUE(result) << id << ": " << (result ? "" : result.error().message());
    return result ? *result : json::Value();
}

// The counterpart of `run` for commands that must be refused. If the command succeeds, the test
// fails and the empty string returned matches none of the expected messages.
std::string failure(Session& session, std::string_view id, const json::Value& p = json::Value::object())
{
    auto result = execute(session, id, p);
    EXPECT_FALSE(result) << id;
    return result ? std::string() : result.error().message();
}

// The caret goes into the first block of the body, at the given offset, with nothing selected.
Session session_with(std::string_view text, std::uint64_t caret)
{
    Session session = session_new(doc::document_from_plain_text(text));
    doc::Pos pos{doc::StoryRef{}, {0}, caret};
    session.selection = selection_caret(pos);
    return session;
}

// Looks in the body's first paragraph alone and gives null when it holds no equation. The pointer
// leads into the session's document, so fetch it again after a command that may change the
// equation, as the tests do.
const doc::InlineObject::Equation* first_equation(const Session& session)
{
    const auto* paragraph = doc::paragraph_at(session.document, doc::StoryRef{}, {0});
    if (!paragraph)
        return nullptr;
    for (const auto& object : paragraph->objects())
        if (const auto* eq = std::get_if<doc::InlineObject::Equation>(&object.value))
            return eq;
    return nullptr;
}

// The position as compact JSON, for example {"off":1,"path":[[0,1]]}: offset 1 in slot 1 of node
// 0. An answer without a position gives "none".
std::string caret_text(const json::Value& result)
{
    const json::Value* pos = result.get("pos");
    return pos ? pos->to_compact() : std::string("none");
}

MNode run_node(std::string text)
{
    MRun r;
    r.text = std::move(text);
    return MNode(std::move(r));
}

TEST(EquationCommands, TypingLatexFracThenSpaceBuildsAFraction)
{
    Session session = session_with("", 0);
    run(session, "insert.equation");
    run(session, "equation.inputFormat", params({{"format", json::Value("LaTeX")}}));
    // In LaTeX input the space after the control word triggers the build-up, which leaves one
    // fraction with two empty slots and no run beside it.
    const auto result = run(session, "equation.type", params({{"text", json::Value("\\frac ")}}));
    const auto* eq = first_equation(session);
    ASSERT_NE(eq, nullptr);
    ASSERT_EQ(eq->math.nodes.size(), 1u);
    const auto* frac = std::get_if<MNode::Frac>(&eq->math.nodes[0].value);
    ASSERT_NE(frac, nullptr);
    EXPECT_TRUE(frac->num.empty());
    EXPECT_TRUE(frac->den.empty());
    // The caret stands after the new fraction; the space went into the build-up.
    EXPECT_EQ(caret_text(result), R"({"off":1,"path":[]})");

    // Left enters the denominator at its end, up goes to the numerator.
    EXPECT_EQ(caret_text(run(session, "equation.move", params({{"dir", json::Value("left")}}))),
              R"({"off":0,"path":[[0,1]]})");
    EXPECT_EQ(caret_text(run(session, "equation.type", params({{"text", json::Value("b")}}))),
              R"({"off":1,"path":[[0,1]]})");
    EXPECT_EQ(caret_text(run(session, "equation.move", params({{"dir", json::Value("up")}}))),
              R"({"off":0,"path":[[0,0]]})");
    run(session, "equation.type", params({{"text", json::Value("a")}}));
    // Fetched again, because the typing since the first look has changed the equation.
    eq = first_equation(session);
    EXPECT_EQ(eq->linear, "a/b");
}

TEST(EquationCommands, LinearBuildUpAndControlWords)
{
    Session session = session_with("", 0);
    run(session, "insert.equation");
    // The space after \alpha is used up in turning the word into the letter. The space after x has
    // nothing to build, so it stays in the text and the linear form ends with it.
    run(session, "equation.type", params({{"text", json::Value("\\alpha x ")}}));
    const auto* eq = first_equation(session);
    ASSERT_NE(eq, nullptr);
    EXPECT_EQ(eq->linear, "\u03B1x ");
    // This space follows a/b and builds the fraction. The loop looks at the top level only, since
    // what came before may stay as other nodes beside it.
    run(session, "equation.type", params({{"text", json::Value("=a/b ")}}));
    eq = first_equation(session);
    bool has_frac = false;
    for (const auto& node : eq->math.nodes)
        has_frac |= std::holds_alternative<MNode::Frac>(node.value);
    EXPECT_TRUE(has_frac) << eq->linear;
}

// Offsets count one per letter of a run and one for a whole structure, so the top level runs from
// 0 to 4: two letters, the fraction, one letter. The superscript has its base in slot 0 and its
// raised part in slot 2; slot 1 is the unused subscript and isn't visited.
TEST(EquationCommands, CaretVisitsEverySlotInOrder)
{
    // ab, then x over (y with a superscript 2), then c.
    MList nodes{run_node("ab"),
                MNode(MNode::Frac{doc::FracKind::Bar, {run_node("x")},
                                  {MNode(MNode::Script{doc::ScriptKind::Sup, {run_node("y")}, {}, {run_node("2")}})}}),
                run_node("c")};
    std::vector<std::string> visited;
    MathCaret caret;
    auto text = [](const MathCaret& c) {
        std::string s = "[";
        for (const auto& [n, k] : c.path)
            s += "(" + std::to_string(n) + "," + std::to_string(k) + ")";
        return s + "]" + std::to_string(c.off);
    };
    visited.push_back(text(caret));
    // Moving right gives no value at the last stop, which ends the loop. The caret then stays
    // there as the starting point for the way back.
    while (auto next = math_move_right(nodes, caret)) {
        caret = *next;
        visited.push_back(text(caret));
    }
    const std::vector<std::string> expected{
        "[]0",           "[]1",           "[]2",           "[(1,0)]0", "[(1,0)]1", "[(1,1)]0", "[(1,1)(0,0)]0",
        "[(1,1)(0,0)]1", "[(1,1)(0,2)]0", "[(1,1)(0,2)]1", "[(1,1)]1", "[]3",      "[]4",
    };
    EXPECT_EQ(visited, expected);
    // Left walks the same stops back.
    std::vector<std::string> back{text(caret)};
    while (auto prev = math_move_left(nodes, caret)) {
        caret = *prev;
        back.push_back(text(caret));
    }
    // The way back was collected from the end, so it is reversed before being compared with the
    // same list.
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(back, expected);
}

TEST(EquationCommands, CaretClampingAndVerticalMoves)
{
    MList nodes{run_node("ab"), MNode(MNode::Frac{doc::FracKind::Bar, {run_node("xyz")}, {run_node("w")}})};
    // Node 5 doesn't exist, so the path is dropped and the caret goes to the end of the list: two
    // letters and one fraction make 3. On the next line the path holds and just the offset is cut,
    // from 9 to the three letters of "xyz".
    EXPECT_EQ(clamp_math_pos(nodes, MathCaret{{{5, 0}}, 0}), (MathCaret{{}, 3}));
    EXPECT_EQ(clamp_math_pos(nodes, MathCaret{{{1, 0}}, 9}), (MathCaret{{{1, 0}}, 3}));
    // The last argument true means up. The offset is kept where it fits: 1 stays 1 going up, while
    // 3 going down becomes 1, as "w" has one letter. At the top level there is nothing above, so
    // no value comes back.
    EXPECT_EQ(math_move_vertical(nodes, MathCaret{{{1, 1}}, 1}, true), (MathCaret{{{1, 0}}, 1}));
    EXPECT_EQ(math_move_vertical(nodes, MathCaret{{{1, 0}}, 3}, false), (MathCaret{{{1, 1}}, 1}));
    EXPECT_FALSE(math_move_vertical(nodes, MathCaret{{}, 1}, true));
    // Home from inside the numerator goes to the start of the whole equation, not to the start of
    // the slot.
    EXPECT_EQ(math_move_home_end(nodes, MathCaret{{{1, 0}}, 0}, false), (MathCaret{{}, 0}));
    MList empty_slots{MNode(MNode::Frac{}), run_node("+"), MNode(MNode::Frac{})};
    // Going back from the second fraction's denominator passes over its own numerator and lands in
    // the first fraction's numerator. With the caret at the very start there is nothing to go back
    // to.
    EXPECT_EQ(math_move_next_prev(empty_slots, MathCaret{{{2, 1}}, 0}, false), (MathCaret{{{0, 0}}, 0}));
    EXPECT_FALSE(math_move_next_prev(nodes, MathCaret{}, false));
}

TEST(EquationCommands, LeavingAtTheEdgesAndErrors)
{
    Session session = session_with("", 0);
    EXPECT_EQ(failure(session, "equation.type", params({{"text", json::Value("x")}})),
              "not available: equation.type: not editing an equation");
    run(session, "insert.equation", params({{"linear", json::Value("x")}}));
    // Direction names are matched with their letter case; "left" works two commands further on.
    EXPECT_EQ(failure(session, "equation.move", params({{"dir", json::Value("Left")}})), "bad parameters: unknown direction Left");
    // Home brings the caret to the start, so the following left has no stop before it and closes
    // the editing. The selection then stands at offset 0, in front of the equation.
    run(session, "equation.move", params({{"dir", json::Value("home")}}));
    run(session, "equation.move", params({{"dir", json::Value("left")}}));
    EXPECT_FALSE(session.equation_edit);
    EXPECT_EQ(session.selection.focus.off, 0u);
    // Reading still works with the editing closed: the equation is found from the selection, and
    // the position is null.
    const auto info = run(session, "equation.get");
    EXPECT_EQ(info.get("linear")->str(), "x");
    EXPECT_TRUE(info.get("pos")->is_null());
    EXPECT_EQ(failure(session, "insert.equation", params({{"builtin", json::Value("Pythagoras")}})),
              "bad parameters: unknown equation");
}

TEST(EquationCommands, InsertedStructureTakesTheCaretToItsFirstEmptySlot)
{
    Session session = session_with("", 0);
    run(session, "insert.equation", params({{"linear", json::Value("x+")}}));
    const auto result = run(session, "equation.insertStructure", params({{"latex", json::Value("\\sqrt{}")}}));
    // The run "x+" is node 0 and the new root node 1. The caret goes to slot 1, the radicand, and
    // typing there continues the equation inside the root.
    EXPECT_EQ(caret_text(result), R"({"off":0,"path":[[1,1]]})");
    run(session, "equation.type", params({{"text", json::Value("y")}}));
    EXPECT_EQ(first_equation(session)->linear, "x+\u221Ay");
    // A number for `id` isn't read as an id, so the command answers as if nothing had been given.
    EXPECT_EQ(failure(session, "equation.insertStructure", params({{"id", json::Value(5)}})),
              "bad parameters: give an id, linear or latex");
}

TEST(EquationCommands, ConvertingToLinearAndBack)
{
    Session session = session_with("", 0);
    run(session, "insert.equation", params({{"linear", json::Value("a/b+1")}}));
    run(session, "equation.convert", params({{"to", json::Value("Linear")}}));
    const auto* eq = first_equation(session);
    // In linear form the whole equation is one literal run that holds its text, and the flag on
    // the equation marks the form.
    ASSERT_EQ(eq->math.nodes.size(), 1u);
    EXPECT_TRUE(eq->math.linear);
    EXPECT_TRUE(std::get<MRun>(eq->math.nodes[0].value).lit);
    EXPECT_EQ(eq->linear, "a/b+1");
    // Typed text in linear format goes in as typed.
    run(session, "equation.type", params({{"text", json::Value("=c ")}}));
    EXPECT_EQ(first_equation(session)->linear, "a/b+1=c ");
    // With `all` and no `to`, the equations are built up again. The count is 1 for the single
    // equation in the document, and its first node is a fraction once more.
    const auto all = run(session, "equation.convert", params({{"all", json::Value(true)}}));
    EXPECT_EQ(all.get("converted")->to_compact(), "1");
    eq = first_equation(session);
    EXPECT_FALSE(eq->math.linear);
    EXPECT_TRUE(std::holds_alternative<MNode::Frac>(eq->math.nodes[0].value));
}

TEST(EquationCommands, StructureActionsAroundTheCaret)
{
    Session session = session_with("", 0);
    run(session, "insert.equation", params({{"linear", json::Value("\u221A(a/b)")}}));
    // The caret stands outside the root here, so there is no structure around it to act on and
    // "remove" is refused.
    EXPECT_EQ(run(session, "equation.structureActions").to_compact(), R"({"actions":[]})");
    EXPECT_EQ(failure(session, "equation.structure", params({{"action", json::Value("remove")}})),
              "bad parameters: remove doesn't apply here");
    // Into the radicand, then into the fraction's numerator.
    run(session, "equation.edit", params({{"pos", json::Value::object({{"path", json::Value::array({
        json::Value::array({json::Value(0), json::Value(1)}), json::Value::array({json::Value(0), json::Value(0)})})},
        {"off", json::Value(0)}})}}));
    const auto actions = run(session, "equation.structureActions");
    std::vector<std::string> listed;
    // Asking for an element past the end gives null, which ends the loop. An action's level is the
    // index of its structure in the caret's path, so the fraction is 1 and the root 0, with the
    // innermost listed first.
    for (std::size_t i = 0; const json::Value* a = actions.get("actions")->at(i); ++i)
        listed.push_back(std::string(a->get("action")->str()) + "@" + a->get("level")->to_compact());
    EXPECT_EQ(listed, (std::vector<std::string>{"frac.skewed@1", "frac.linear@1", "frac.noBar@1", "remove@1",
                                                 "rad.toggleDegree@0", "remove@0"}));
    // The level is cut to a whole number: 1.7 becomes 1 and picks the fraction, which turns linear
    // while staying inside the root.
    run(session, "equation.structure", params({{"action", json::Value("frac.linear")}, {"level", json::Value(1.7)}}));
    const auto& rad = std::get<MNode::Rad>(first_equation(session)->math.nodes[0].value);
    EXPECT_EQ(std::get<MNode::Frac>(rad.e[0].value).kind, doc::FracKind::Linear);
    // Removing level 0 takes away the root but keeps its contents, so the fraction moves up to the
    // top level.
    run(session, "equation.structure", params({{"action", json::Value("remove")}, {"level", json::Value(0)}}));
    EXPECT_TRUE(std::holds_alternative<MNode::Frac>(first_equation(session)->math.nodes[0].value));
}

TEST(EquationCommands, GalleryAndBuiltIns)
{
    Session session = session_with("", 0);
    // The exact sizes pin the gallery, so adding or removing an entry means changing the numbers
    // here as well.
    const auto gallery = run(session, "equation.gallery");
    EXPECT_EQ(gallery.get("structures")->as_array()->size(), 11u);
    EXPECT_EQ(gallery.get("symbols")->as_array()->size(), 8u);
    EXPECT_EQ(gallery.get("builtins")->as_array()->size(), 14u);
    EXPECT_EQ(gallery.get("structures")->at(4)->get("label")->str(), "Large Operator");
    std::size_t templates = 0;
    // Templates sit two levels down, in the sections of each group, and are summed over all of
    // them.
    for (std::size_t g = 0; const json::Value* group = gallery.get("structures")->at(g); ++g)
        for (std::size_t k = 0; const json::Value* section = group->get("sections")->at(k); ++k)
            templates += section->get("templates")->as_array()->size();
    EXPECT_EQ(templates, 222u);

    run(session, "insert.equation", params({{"builtin", json::Value("pythagoras")}}));
    EXPECT_EQ(first_equation(session)->linear, "a^2+b^2=c^2");
    EXPECT_TRUE(first_equation(session)->display);
    EXPECT_EQ(failure(session, "insert.equation", params({{"builtin", json::Value("Pythagoras")}})),
              "bad parameters: unknown equation");

    Session fraction = session_with("", 0);
    // Inserting a template as a new equation puts the caret in its first empty slot, here the
    // numerator.
    const auto in_numerator = run(fraction, "insert.equation", params({{"id", json::Value("frac.stacked")}}));
    EXPECT_EQ(caret_text(in_numerator), R"({"off":0,"path":[[0,0]]})");
    // Two integral templates that differ in where their limits go: beside the sign as sub- and
    // superscript, or under and over it.
    for (const auto& [id, loc] : {std::pair{"int.limits", doc::LimLoc::SubSup}, std::pair{"int.stacked", doc::LimLoc::UndOvr}}) {
        Session s = session_with("", 0);
        run(s, "insert.equation", params({{"id", json::Value(id)}}));
        const auto& nary = std::get<MNode::Nary>(first_equation(s)->math.nodes[0].value);
        EXPECT_EQ(nary.lim_loc, loc) << id;
    }
    // "frac.noBar" is the name of an action on an existing fraction, as listed by
    // `equation.structureActions`. It isn't a template id, so it gets the same answer as no id at
    // all.
    EXPECT_EQ(failure(fraction, "equation.insertStructure", params({{"id", json::Value("frac.noBar")}})),
              "bad parameters: give an id, linear or latex");
}

TEST(EquationCommands, TheCaretIsClampedAfterEveryCommand)
{
    Session session = session_with("", 0);
    run(session, "insert.equation", params({{"linear", json::Value("a/b")}}));
    // Set by hand to a place that doesn't exist. The first pair, the denominator of a/b, is valid;
    // the second names a node 4 that "b" hasn't got, so the path is cut there and the offset
    // becomes 1, the end of "b". A command that merely reads is enough to bring this about.
    session.equation_edit->math_caret = MathCaret{{{0, 1}, {4, 0}}, 9};
    run(session, "equation.get");
    EXPECT_EQ(session.equation_edit->math_caret, (MathCaret{{{0, 1}}, 1}));
}

TEST(EquationCommands, EnterNumbersOrLeaves)
{
    Session session = session_with("", 0);
    run(session, "insert.equation");
    // With # and a number at its end, Enter turns the equation into a single equation array and
    // keeps it open. The caret stands after that one node, at offset 1.
    run(session, "equation.type", params({{"text", json::Value("E=mc^2#(1)")}}));
    const auto kept = run(session, "equation.enter");
    EXPECT_TRUE(session.equation_edit);
    const auto* eq = first_equation(session);
    ASSERT_EQ(eq->math.nodes.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<MNode::EqArr>(eq->math.nodes[0].value));
    EXPECT_EQ(caret_text(kept), R"({"off":1,"path":[]})");

    Session plain = session_with("", 0);
    run(plain, "insert.equation");
    run(plain, "equation.type", params({{"text", json::Value("x")}}));
    // Without a number, Enter closes the equation and goes on in a new paragraph, which is block 1
    // of a body that now has two.
    run(plain, "equation.enter");
    EXPECT_FALSE(plain.equation_edit);
    EXPECT_EQ(plain.selection.focus.path, doc::BlockPath{1});
    EXPECT_EQ(plain.document.body.size(), 2u);
}

TEST(EquationCommands, UndoTakesBackEachStep)
{
    Session session = session_with("", 0);
    run(session, "insert.equation");
    // Three letters typed by one command make one undo step, so the three undos below take back
    // the display change, the typing and the insertion, in that order.
    run(session, "equation.type", params({{"text", json::Value("a+b")}}));
    run(session, "equation.display", params({{"value", json::Value(false)}}));
    EXPECT_FALSE(first_equation(session)->display);
    run(session, "edit.undo");
    // The equation must still be there before its fields are read.
    ASSERT_NE(first_equation(session), nullptr);
    EXPECT_TRUE(first_equation(session)->display);
    EXPECT_EQ(first_equation(session)->linear, "a+b");
    run(session, "edit.undo");
    EXPECT_EQ(first_equation(session)->linear, "");
    run(session, "edit.undo");
    EXPECT_EQ(first_equation(session), nullptr);
}

TEST(EquationCommands, BackspaceNumberAndJustify)
{
    Session session = session_with("", 0);
    run(session, "insert.equation", params({{"linear", json::Value("E=mc^2")}}));
    run(session, "equation.number");
    const auto* eq = first_equation(session);
    ASSERT_EQ(eq->math.nodes.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<MNode::EqArr>(eq->math.nodes[0].value));
    // The command works as a switch: the first call wraps the equation in an array, the second
    // unwraps it and gives back the linear text it had.
    run(session, "equation.number");
    EXPECT_EQ(first_equation(session)->linear, "E=mc^2");
    // "Left" with a capital isn't refused, but leaves the equation centred as a group; the
    // lower-case name sets the alignment.
    run(session, "equation.justify", params({{"jc", json::Value("Left")}}));
    EXPECT_EQ(first_equation(session)->math.jc, doc::MathJc::CenterGroup);
    run(session, "equation.justify", params({{"jc", json::Value("left")}}));
    EXPECT_EQ(first_equation(session)->math.jc, doc::MathJc::Left);

    Session empty = session_with("", 0);
    run(empty, "insert.equation");
    // Backspace in an equation with no contents removes the equation itself and closes the editing
    // with it.
    run(empty, "equation.backspace");
    EXPECT_EQ(first_equation(empty), nullptr);
    EXPECT_FALSE(empty.equation_edit);
}

TEST(EquationCommands, SavedDocxKeepsTheEquation)
{
    Session session = session_with("", 0);
    run(session, "insert.equation", params({{"latex", json::Value("\\frac{a}{\\sqrt{b}} + x^2")}}));
    run(session, "equation.exit");
    // A copy of the node tree, compared in full after the round trip through the DOCX bytes. It is
    // stricter than comparing linear text, as the nesting of fraction, root and superscript must
    // come back too.
    const MList before = first_equation(session)->math.nodes;
    auto bytes = encode_document("eq.docx", session.document, ExportOptions{});
    ASSERT_TRUE(bytes) << bytes.error().message();
    auto opened = open_document_bytes("eq.docx", *bytes);
    ASSERT_TRUE(opened) << opened.error().message();
    // The opened document is moved into a session of its own, so `first_equation` can look it up
    // in the same way as in the first session.
    Session reopened = session_new(std::move(opened->document));
    const auto* eq = first_equation(reopened);
    ASSERT_NE(eq, nullptr);
    EXPECT_EQ(eq->math.nodes, before);
}

}
}
