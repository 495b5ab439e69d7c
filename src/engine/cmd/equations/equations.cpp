/*
 * Implements the commands that insert, edit, convert and describe equations, which sit in a
 * paragraph as inline objects. An equation is found by the position of its object character; while
 * one is edited, session.equation_edit holds that position and a second caret inside the math
 * tree. Handlers that alter an existing equation go through change_equation, which looks the
 * object up, makes sure it has a tree, runs a lambda on it and rebuilds the linear text. A caret
 * moved by such a change is written back to the session after the change has succeeded. Leaving
 * the equation clears equation_edit and puts an ordinary caret before or after the object. The
 * table at the end ties the handlers to their names, availability checks and parameters.
 */
#include "engine/cmd/equations/equations.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/edit/edit.h"
#include "doc/math_latex.h"
#include "doc/math_linear.h"
#include "doc/math_parse.h"
#include "doc/story.h"
#include "engine/cmd/equations/gallery.h"
#include "engine/cmd/equations/math_editing.h"
#include "engine/cmd/routines.h"
#include "engine/cmd/text/text_input.h"
#include "engine/params.h"
#include "engine/session.h"
#include "engine/undo.h"

#include <array>
#include <cmath>
#include <limits>

namespace calvera::engine {

namespace {

using doc::MList;
using Equation = doc::InlineObject::Equation;

// Text offsets count bytes, so the position just after an equation is its own offset plus this:
// one at 5 ends at 8.
constexpr std::uint64_t kObjectBytes = 3;  // U+FFFC in UTF-8
// Bounds the character loop of equation.type, where a trigger may rework the tree; characters past
// it are not inserted. Text for an equation in linear format goes in as one piece and isn't
// counted.
constexpr std::size_t kMaxTypedChars = 10000;

// Null for a null paragraph, for an offset without an object and for an object of another kind, so
// callers need a single test.
const Equation* equation_object(const doc::Paragraph* paragraph, std::uint64_t off)
{
    const auto* object = paragraph ? doc::object_at(*paragraph, off) : nullptr;
    return object ? std::get_if<Equation>(&object->value) : nullptr;
}

// The pointer leads into the document, so it must be looked up again after a change, as
// equation_move does.
const Equation* equation_at(const doc::Document& document, const doc::Pos& pos)
{
    return equation_object(doc::paragraph_at(document, pos.story, pos.path), pos.off);
}

// An equation being edited wins over the selection. Otherwise the one starting at the focus is
// tried before the one ending there, so between two neighbours the right-hand one is taken: with
// equations at 5 and 8, a focus of 8 gives 8, not 5.
std::optional<doc::Pos> equation_at_caret(const Session& session)
{
    if (session.equation_edit)
        return session.equation_edit->pos;
    const doc::Pos& focus = session.selection.focus;
    const auto* paragraph = doc::paragraph_at(session.document, focus.story, focus.path);
    if (!paragraph)
        return std::nullopt;
    if (equation_object(paragraph, focus.off))
        return focus;
    // Offsets are unsigned, so the size test has to come first: with a focus of 2 the subtraction
    // would wrap round to a huge offset.
    if (focus.off >= kObjectBytes && equation_object(paragraph, focus.off - kObjectBytes))
        return doc::Pos{focus.story, focus.path, focus.off - kObjectBytes};
    const auto [start, end] = selection_range(session.selection);
    if (start.path == end.path && end.off == start.off + kObjectBytes && equation_object(paragraph, start.off))
        return start;
    return std::nullopt;
}

// An empty result means the command is available; a text is the reason why it is not. Handlers
// that rely on this still repeat the lookup and return the same message as an error.
AvailabilityReason need_equation_at_caret(const Session& session)
{
    if (session.equation_edit || equation_at_caret(session))
        return std::nullopt;
    return "no equation at the caret";
}

AvailabilityReason need_equation_editing(const Session& session)
{
    if (!session.equation_edit)
        return "not editing an equation";
    return std::nullopt;
}

// The nodes the equation shows: its tree, or its linear text parsed when the tree is empty.
MList equation_nodes(const Equation& eq)
{
    // In linear format an empty node list means an empty equation, so the linear text is not
    // parsed as a stand-by there.
    if (!eq.math.nodes.empty() || eq.math.linear)
        return eq.math.nodes;
    return doc::parse_linear_math(eq.linear);
}

// Rebuilds what is derived from the nodes and must run after every change to them. In linear
// format the runs are the source as typed and are joined as they are: "x^" and "2" give "x^2".
// Otherwise the tree is written out as linear text. The omml is cleared so that none from before
// the change stays beside the new nodes.
void refresh_equation(Equation& eq)
{
    eq.linear.clear();
    if (eq.math.linear) {
        for (const auto& node : eq.math.nodes)
            if (const auto* run = std::get_if<doc::MRun>(&node.value))
                eq.linear += run->text;
    } else {
        doc::math_to_linear_text(eq.math.nodes, eq.linear);
    }
    eq.math.omml.clear();
}

// Each step down the tree becomes a [node, child] pair: a caret at offset 1 in child 0 of node 2
// gives {"off": 1, "path": [[2, 0]]}. caret_from_json reads the same shape.
json::Value caret_json(const MathCaret& caret)
{
    json::Value path = json::Value::array();
    for (const auto& [node, child] : caret.path)
        path.push(json::Value::array({json::Value(node), json::Value(child)}));
    return json::Value::object({{"off", json::Value(caret.off)}, {"path", std::move(path)}});
}

// All or nothing: a missing member, a value that isn't an unsigned number or a step without
// exactly two entries gives no caret, and equation_edit then uses the end. The indexes are not
// compared with a tree here, so the caller has to clamp the result.
std::optional<MathCaret> caret_from_json(const json::Value* value)
{
    if (!value || !value->is_object())
        return std::nullopt;
    const json::Value* path = value->get("path");
    const json::Value* off = value->get("off");
    if (!path || !path->is_array() || !off || !off->as_u64())
        return std::nullopt;
    MathCaret caret;
    caret.off = *off->as_u64();
    // The loop ends when at(i) finds no further step. The test of at(2) turns away steps with a
    // third entry.
    for (std::size_t i = 0; const json::Value* step = path->at(i); ++i) {
        const json::Value* node = step->at(0);
        const json::Value* child = step->at(1);
        if (!node || !child || !node->as_u64() || !child->as_u64() || step->at(2))
            return std::nullopt;
        caret.path.emplace_back(*node->as_u64(), *child->as_u64());
    }
    return caret;
}

// The result has two shapes. While an equation is edited it describes the equation and its math
// caret; after the handler has left the equation, or when none is edited, it is the plain
// selection.
json::Value equation_result_json(const Session& session)
{
    if (!session.equation_edit)
        return selection_to_json(session);
    const Equation* eq = equation_at(session.document, session.equation_edit->pos);
    return json::Value::object({{"display", json::Value(eq ? eq->display : false)},
                                {"editing", json::Value(true)},
                                {"linear", json::Value(eq ? eq->linear : std::string())},
                                {"pos", caret_json(session.equation_edit->math_caret)}});
}

// Gives a copy, so a handler can reset session.equation_edit and still use the position, as
// equation_enter and equation_delete_with do.
[[nodiscard]] Result<EquationEdit> current_equation_edit(const Session& session)
{
    if (!session.equation_edit)
        return tl::make_unexpected(CommandError::not_available("not editing an equation"));
    return *session.equation_edit;
}

// Runs the change on the equation at `at`, its parsed nodes stored first, then refreshes it.
template <typename Change>
[[nodiscard]] Result<void> change_equation(Session& session, const doc::Pos& at, Change&& change)
{
    auto paragraph = doc::paragraph_mut_at(session.document, at.story, at.path);
    if (!paragraph)
        return tl::make_unexpected(command_error_from_doc(paragraph.error()));
    // The equation passed to the change is reached through this edit handle, so the handle must
    // outlive the call and the change must not keep the reference.
    auto edit = (*paragraph)->edit();
    doc::InlineObject* object = doc::object_at_mut(edit, at.off);
    Equation* eq = object ? std::get_if<Equation>(&object->value) : nullptr;
    if (!eq)
        return tl::make_unexpected(CommandError::failed("no equation there"));
    // An equation may carry linear text without a tree. It is parsed here so that changes can work
    // on math.nodes, and it is parsed just as equation_nodes does it, so a caret worked out on
    // those nodes fits the stored ones too.
    if (eq->math.nodes.empty() && !eq->linear.empty() && !eq->math.linear)
        eq->math.nodes = doc::parse_linear_math(eq->linear);
    // An error returns before the refresh, and nothing here takes back what the change did to the
    // nodes. A change that can fail should therefore do so before it touches them.
    TRY(change(*eq));
    refresh_equation(*eq);
    return {};
}

// Callers choose the side: the offset of the object puts the caret before the equation, and that
// offset plus kObjectBytes puts it after.
void end_editing_at(Session& session, doc::Pos pos)
{
    session.equation_edit.reset();
    session.selection = selection_caret(pos);
}

// The first source given decides, and an unknown id or builtin gives nothing even when latex or
// linear is there as well. insert_equation needs this: no nodes although an id or builtin was
// given means an unknown name, while no nodes and neither of them means no source.
std::optional<MList> parse_equation_source(const json::Value& params)
{
    if (!params.is_object())
        return std::nullopt;
    if (auto id = param_str(params, "id")) {
        const GalleryTemplate* t = find_gallery_structure(*id);
        if (!t)
            return std::nullopt;
        MList nodes = doc::parse_linear_math(t->linear);
        // A template with limits 0 has them set under and over the operator, one with 1 beside it
        // as sub- and superscript; from 2 on the parser's choice stays. The loop looks at
        // top-level nodes and doesn't go down into nested ones.
        if (t->limits < 2)
            for (auto& node : nodes)
                if (auto* nary = std::get_if<doc::MNode::Nary>(&node.value))
                    nary->lim_loc = t->limits == 0 ? doc::LimLoc::UndOvr : doc::LimLoc::SubSup;
        return nodes;
    }
    if (auto builtin = param_str(params, "builtin")) {
        const BuiltinEquation* b = find_builtin_equation(*builtin);
        if (!b)
            return std::nullopt;
        return doc::parse_linear_math(b->linear);
    }
    if (auto latex = param_str(params, "latex"))
        return doc::parse_latex_math(*latex);
    if (auto linear = param_str(params, "linear"))
        return doc::parse_linear_math(*linear);
    return std::nullopt;
}

// Puts the nodes into a new equation object at the insertion point and, unless told otherwise,
// starts editing it. An edit in progress ends first. The typing format is read before
// insertion_point is asked for, while the selection is still the one the command was given.
[[nodiscard]] Result<json::Value> insert_new_equation(Session& session, MList nodes, const json::Value& params)
{
    session.equation_edit.reset();
    const doc::CharProps props = typing_char_props(session);
    const doc::Pos at = TRY(insertion_point(session));
    bool display = false;
    if (auto given = param_bool(params, "display")) {
        display = *given;
    } else {
        // Without a "display" parameter the paragraph decides: one that is empty or holds only
        // white space gets a display equation, one with text such as "Let " an inline one.
        const auto* paragraph = doc::paragraph_at(session.document, at.story, at.path);
        display = !paragraph || base::trim_whitespace(paragraph->text()).empty();
    }
    Equation eq;
    // The linear text and the caret are taken from nodes before they are moved into the equation.
    // The caret goes to the first empty slot, so a template can be filled in at once, and to the
    // end of the top-level list when there is no empty slot.
    doc::math_to_linear_text(nodes, eq.linear);
    MathCaret caret = math_first_empty_caret(nodes).value_or(MathCaret{{}, doc::math_list_size(nodes)});
    eq.math.nodes = std::move(nodes);
    eq.display = display;
    auto after = doc::insert_object_at(session.document, at, doc::InlineObject(std::move(eq)), props);
    if (!after)
        return tl::make_unexpected(command_error_from_doc(after.error()));
    // Compares an optional with false, so only an explicit false skips editing; a missing "edit"
    // starts it. That is why the callers that pass an empty object end up inside the new equation.
    if (param_bool(params, "edit") == false) {
        session.selection = selection_caret(*after);
        return equation_result_json(session);
    }
    // While the equation is edited the selection rests on the object's own offset, where
    // equation.edit puts it too; the caret inside the tree is kept apart from it.
    session.selection = selection_caret(at);
    session.equation_edit = EquationEdit{at, std::move(caret)};
    return equation_result_json(session);
}

// Gives text only for a selection within one paragraph; a collapsed one, or one across paragraphs
// or stories, gives an empty string.
std::string selected_source(const Session& session)
{
    if (session.selection.collapsed())
        return {};
    const auto [start, end] = selection_range(session.selection);
    if (start.story != end.story || start.path != end.path)
        return {};
    const auto* paragraph = doc::paragraph_at(session.document, start.story, start.path);
    if (!paragraph)
        return {};
    const std::string_view text = paragraph->text();
    // substr throws when its start lies past the end of the text, so both ends are clamped first.
    const std::size_t from = std::min<std::size_t>(start.off, text.size());
    const std::size_t to = std::min<std::size_t>(end.off, text.size());
    return std::string(text.substr(from, to - from));
}

[[nodiscard]] Result<json::Value> insert_equation(Session& session, const json::Value& params)
{
    std::optional<MList> nodes = parse_equation_source(params);
    // With no source given, the selected text becomes the equation, so a selected "x^2" is parsed
    // as linear math. It has to be read here, before insert_new_equation asks for the insertion
    // point. Without usable selected text the equation starts empty.
    if (!nodes) {
        if (param_str(params, "id") || param_str(params, "builtin"))
            return tl::make_unexpected(CommandError::bad_params("unknown equation"));
        nodes = doc::parse_linear_math(base::trim_whitespace(selected_source(session)));
    }
    return insert_new_equation(session, std::move(*nodes), params);
}

[[nodiscard]] Result<json::Value> equation_set(Session& session, const json::Value& params)
{
    const auto at = equation_at_caret(session);
    if (!at)
        return tl::make_unexpected(CommandError::not_available("no equation at the caret"));
    auto nodes = parse_equation_source(params);
    if (!nodes)
        return tl::make_unexpected(CommandError::bad_params("give linear or latex"));
    // Measured before the lambda moves the nodes away; the caret needs it afterwards.
    const std::size_t length = doc::math_list_size(*nodes);
    TRY(change_equation(session, *at, [&](Equation& eq) -> Result<void> {
        eq.math.nodes = std::move(*nodes);
        // The parsed nodes are a built-up tree, so an equation that was in linear format leaves it
        // here. With the flag still set, refresh_equation would join the top-level runs and lose
        // the structures between them.
        eq.math.linear = false;
        return {};
    }));
    // The old caret path belonged to the replaced tree, so the caret goes to the end of the new
    // one.
    if (session.equation_edit)
        session.equation_edit->math_caret = MathCaret{{}, length};
    return equation_result_json(session);
}

[[nodiscard]] Result<json::Value> equation_get(Session& session, const json::Value&)
{
    const auto at = equation_at_caret(session);
    if (!at)
        return tl::make_unexpected(CommandError::not_available("no equation at the caret"));
    const Equation* eq = equation_at(session.document, *at);
    if (!eq)
        return tl::make_unexpected(CommandError::failed("no equation there"));
    // Taken through equation_nodes so that an equation holding only linear text gives LaTeX too;
    // the parsed nodes are not stored. "pos" is null when the equation isn't being edited.
    const MList nodes = equation_nodes(*eq);
    return json::Value::object({
        {"at", pos_value(*at)},
        {"display", json::Value(eq->display)},
        {"editing", json::Value(session.equation_edit.has_value())},
        {"latex", json::Value(doc::math_to_latex(nodes))},
        {"linear", json::Value(eq->linear)},
        {"linearFormat", json::Value(eq->math.linear)},
        {"pos", session.equation_edit ? caret_json(session.equation_edit->math_caret) : json::Value()},
    });
}

// Starts editing the equation at the caret, or moves the math caret of the one already being
// edited. It changes no content: an equation without a tree is parsed only to place the caret.
[[nodiscard]] Result<json::Value> equation_edit(Session& session, const json::Value& params)
{
    const auto at = equation_at_caret(session);
    if (!at)
        return tl::make_unexpected(CommandError::not_available("no equation at the caret"));
    const Equation* eq = equation_at(session.document, *at);
    if (!eq)
        return tl::make_unexpected(CommandError::failed("no equation there"));
    const MList nodes = equation_nodes(*eq);
    const MathCaret caret =
        caret_from_json(param_member(params, "pos")).value_or(MathCaret{{}, doc::math_list_size(nodes)});
    session.selection = selection_caret(*at);
    // A "pos" from the caller may not fit this tree, so it is clamped to it before it is stored.
    // The default, the end of the top-level list, takes the same way.
    session.equation_edit = EquationEdit{*at, clamp_math_pos(nodes, caret)};
    return equation_result_json(session);
}

[[nodiscard]] Result<json::Value> equation_exit(Session& session, const json::Value& params)
{
    const EquationEdit edit = TRY(current_equation_edit(session));
    doc::Pos pos = edit.pos;
    // Only an explicit true leaves on the near side; with false or nothing given the caret goes
    // past the object, from 5 to 8 for an equation at 5.
    if (param_bool(params, "before") != true)
        pos.off += kObjectBytes;
    end_editing_at(session, pos);
    return selection_to_json(session);
}

// One trigger character: control word, then build-up; a space that built something is dropped.
void type_trigger(Session& session, MList& nodes, MathCaret& caret, char32_t c)
{
    bool built = false;
    // The order matters: the build-up starts from the caret that the control word expansion
    // returned, since the old caret may no longer fit the changed nodes.
    if (auto moved = math_expand_control_word(nodes, caret)) {
        caret = *moved;
        built = true;
    }
    if (auto moved = math_autoformat_input(nodes, caret, session.latex_input)) {
        caret = *moved;
        built = true;
    }
    // A space that set off a build-up has done its work and isn't inserted. Other triggers, such
    // as "=", are part of the formula and go in either way, as does a space that built nothing.
    if (c == ' ' && built)
        return;
    caret = math_insert_text(nodes, caret, base::utf8::encode(c), false);
}

// Characters that finish what was typed before them and so start a build-up in equation.type. The
// values are Unicode scalars, not bytes, and the ranges include both ends. Characters such as "+",
// "/" and ")" are not among them and are just inserted.
bool is_trigger_char(char32_t c)
{
    if (c == ' ' || c == '\t' || c == ':' || c == '<' || c == '=' || c == '>' || c == 0x2A7D || c == 0x2A7E)
        return true;
    // The arrows and relations of the math model's relation class.
    return (c >= 0x2190 && c <= 0x21DD) || (c >= 0x2208 && c <= 0x22ED) || (c >= 0x27F5 && c <= 0x27FC);
}

// In linear format the runs are source text and have to stay literal. An insertion may leave a run
// without the mark, so callers apply this again after each one. Only top-level runs are marked.
void mark_literal(MList& nodes)
{
    for (auto& node : nodes)
        if (auto* run = std::get_if<doc::MRun>(&node.value))
            run->lit = true;
}

// Types the text at the math caret, one character at a time so that a trigger in the middle acts
// on what stands before it. For "a= " the "a" is inserted, the "=" first tries a build-up and is
// then inserted, and the space tries one and vanishes if something was built.
[[nodiscard]] Result<json::Value> equation_type(Session& session, const json::Value& params)
{
    const std::string_view text = TRY(param_str_required(params, "text"));
    const EquationEdit edit = TRY(current_equation_edit(session));
    MathCaret caret = edit.math_caret;
    TRY(change_equation(session, edit.pos, [&](Equation& eq) -> Result<void> {
        MList& nodes = eq.math.nodes;
        // Source text is kept as typed: it goes in whole, without triggers or build-up.
        if (eq.math.linear) {
            caret = math_insert_text(nodes, caret, text, false);
            mark_literal(nodes);
            return {};
        }
        std::size_t count = 0;
        // Goes by decoded characters, not bytes, and passes each one on with its original bytes.
        // The position moves on before the insertion, so the loop makes progress whichever branch
        // is taken.
        for (std::size_t at = 0; at < text.size() && count < kMaxTypedChars; ++count) {
            const auto d = base::utf8::decode(text, at);
            const std::string_view piece = text.substr(at, d.length);
            at += d.length;
            // In normal text mode triggers lose their meaning and are inserted like other
            // characters.
            if (session.normal_text || !is_trigger_char(d.scalar))
                caret = math_insert_text(nodes, caret, piece, session.normal_text);
            else
                type_trigger(session, nodes, caret, d.scalar);
        }
        return {};
    }));
    // Stored only now, so an error above leaves the session's caret as it was. equation_edit is
    // still set, because current_equation_edit has checked it and the change doesn't end editing.
    session.equation_edit->math_caret = caret;
    return equation_result_json(session);
}

// Outside an equation this starts a new one holding the symbol and goes on editing it. Inside one
// the text goes in at the caret as one piece and, unlike with equation.type, sets off no build-up,
// even if it is a trigger character.
[[nodiscard]] Result<json::Value> equation_insert_symbol(Session& session, const json::Value& params)
{
    const std::string_view text = TRY(param_str_required(params, "char"));
    if (text.empty())
        return tl::make_unexpected(CommandError::bad_params("empty char"));
    if (!session.equation_edit)
        return insert_new_equation(session, doc::parse_linear_math(text), json::Value::object());
    const EquationEdit edit = *session.equation_edit;
    MathCaret caret = edit.math_caret;
    TRY(change_equation(session, edit.pos, [&](Equation& eq) -> Result<void> {
        caret = math_insert_text(eq.math.nodes, caret, text, session.normal_text);
        if (eq.math.linear)
            mark_literal(eq.math.nodes);
        return {};
    }));
    session.equation_edit->math_caret = caret;
    return equation_result_json(session);
}

// Outside an equation the structure becomes a new one, with the caret in its first empty slot if
// it has one. Inside, it is inserted at the math caret.
[[nodiscard]] Result<json::Value> equation_insert_structure(Session& session, const json::Value& params)
{
    auto nodes = parse_equation_source(params);
    if (!nodes)
        return tl::make_unexpected(CommandError::bad_params("give an id, linear or latex"));
    if (!session.equation_edit)
        return insert_new_equation(session, std::move(*nodes), json::Value::object());
    const EquationEdit edit = *session.equation_edit;
    MathCaret caret = edit.math_caret;
    TRY(change_equation(session, edit.pos, [&](Equation& eq) -> Result<void> {
        // Linear format holds source text rather than structures, so the parsed nodes are turned
        // back into linear text and inserted as a literal run.
        if (eq.math.linear) {
            std::string text;
            doc::math_to_linear_text(*nodes, text);
            caret = math_insert_text(eq.math.nodes, caret, text, false);
            mark_literal(eq.math.nodes);
        } else {
            caret = math_insert_nodes(eq.math.nodes, caret, std::move(*nodes));
        }
        return {};
    }));
    session.equation_edit->math_caret = caret;
    return equation_result_json(session);
}

// Moves the math caret. Before it moves, it finishes pending input as a trigger character would,
// so a control word just typed is expanded when the caret goes away from it.
[[nodiscard]] Result<json::Value> equation_move(Session& session, const json::Value& params)
{
    EquationEdit edit = TRY(current_equation_edit(session));
    const std::string dir(param_str(params, "dir").value_or("right"));
    const Equation* eq = equation_at(session.document, edit.pos);
    if (!eq)
        return tl::make_unexpected(CommandError::failed("no equation there"));
    if (!eq->math.linear && !session.normal_text) {
        // The build-up is tried on a copy, so a move that builds nothing leaves the document and
        // the undo history alone.
        MList copy = equation_nodes(*eq);
        MathCaret caret = edit.math_caret;
        bool answered = false;
        if (auto moved = math_expand_control_word(copy, caret)) {
            caret = *moved;
            answered = true;
        }
        if (auto moved = math_autoformat_input(copy, caret, session.latex_input)) {
            caret = *moved;
            answered = true;
        }
        // The helpers may return a caret without having changed the nodes, so the copy is compared
        // with the stored tree as well.
        if (answered && copy != eq->math.nodes) {
            // The table lists equation.move as a command that changes no content, so the undo step
            // and the change mark are made here, and only when something was built. The undo step
            // has to come before the change to hold the earlier state.
            push_undo(session, "Build Up");
            TRY(change_equation(session, edit.pos, [&](Equation& e) -> Result<void> {
                e.math.nodes = copy;
                return {};
            }));
            mark_document_changed(session);
            session.equation_edit->math_caret = caret;
        }
    }
    // Read again because a build-up may have moved the caret and changed the equation, after which
    // the earlier copy and pointer no longer hold.
    edit = *session.equation_edit;
    eq = equation_at(session.document, edit.pos);
    if (!eq)
        return tl::make_unexpected(CommandError::failed("no equation there"));
    const MList nodes = equation_nodes(*eq);
    std::optional<MathCaret> moved;
    if (dir == "left") {
        moved = math_move_left(nodes, edit.math_caret);
        // No further place to the left means the caret leaves the equation: editing ends with an
        // ordinary caret before the object. Moving right off the end does the same on the far
        // side.
        if (!moved) {
            end_editing_at(session, edit.pos);
            return selection_to_json(session);
        }
    } else if (dir == "right") {
        moved = math_move_right(nodes, edit.math_caret);
        if (!moved) {
            doc::Pos after = edit.pos;
            after.off += kObjectBytes;
            end_editing_at(session, after);
            return selection_to_json(session);
        }
    } else if (dir == "up" || dir == "down") {
        moved = math_move_vertical(nodes, edit.math_caret, dir == "up");
    } else if (dir == "home" || dir == "end") {
        moved = math_move_home_end(nodes, edit.math_caret, dir == "end");
    } else if (dir == "next" || dir == "prev") {
        moved = math_move_next_prev(nodes, edit.math_caret, dir == "prev");
    } else {
        return tl::make_unexpected(CommandError::bad_params("unknown direction " + dir));
    }
    // When up, down, home, end, next or prev find no place to go, the caret stays where it is and
    // editing goes on.
    if (moved)
        session.equation_edit->math_caret = *moved;
    return equation_result_json(session);
}

// The tree primitive is a template argument, so Backspace and Delete share this code and each
// instance still has the plain handler signature the table needs.
template <MathCaret (*Primitive)(MList&, const MathCaret&)>
[[nodiscard]] Result<json::Value> equation_delete_with(Session& session, const json::Value&)
{
    const EquationEdit edit = TRY(current_equation_edit(session));
    const Equation* eq = equation_at(session.document, edit.pos);
    if (!eq)
        return tl::make_unexpected(CommandError::failed("no equation there"));
    // In an empty equation there is nothing left to delete, so the equation itself goes. Editing
    // ends, the object's three bytes are selected, and insertion_point clears that selection and
    // gives the place for the caret.
    if (equation_nodes(*eq).empty()) {
        session.equation_edit.reset();
        doc::Pos end = edit.pos;
        end.off += kObjectBytes;
        session.selection = Selection{edit.pos, end};
        const doc::Pos at = TRY(insertion_point(session));
        session.selection = selection_caret(at);
        return selection_to_json(session);
    }
    MathCaret caret = edit.math_caret;
    TRY(change_equation(session, edit.pos, [&](Equation& e) -> Result<void> {
        caret = Primitive(e.math.nodes, caret);
        return {};
    }));
    session.equation_edit->math_caret = caret;
    return equation_result_json(session);
}

// Enter first tries to work inside the equation: expand a control word, build up the input, wrap
// the content into an equation array. If one of these did something, editing goes on. If none did,
// as is the case in linear format, the equation is left and a new paragraph starts after it.
[[nodiscard]] Result<json::Value> equation_enter(Session& session, const json::Value&)
{
    const EquationEdit edit = TRY(current_equation_edit(session));
    MathCaret caret = edit.math_caret;
    bool built = false;
    TRY(change_equation(session, edit.pos, [&](Equation& eq) -> Result<void> {
        if (eq.math.linear)
            return {};
        if (auto moved = math_expand_control_word(eq.math.nodes, caret)) {
            caret = *moved;
            built = true;
        }
        if (auto moved = math_autoformat_input(eq.math.nodes, caret, session.latex_input)) {
            caret = *moved;
            built = true;
        }
        // Wrapping puts the content one level deeper, so the old caret path no longer fits and the
        // caret goes to the end of the top-level list.
        if (math_wrap_in_eqarr(eq.math.nodes)) {
            caret = MathCaret{{}, doc::math_list_size(eq.math.nodes)};
            built = true;
        }
        return {};
    }));
    if (built) {
        session.equation_edit->math_caret = caret;
        return equation_result_json(session);
    }
    session.equation_edit.reset();
    doc::Pos after = edit.pos;
    // The paragraph is split after the object, at 8 for an equation at 5, so the equation stays in
    // the upper one.
    after.off += kObjectBytes;
    const doc::Pos pos = TRY(new_paragraph_at(session, after, EndLists::Yes));
    session.selection = selection_caret(pos);
    return selection_to_json(session);
}

// A given format other than "latex", in any case, selects unicode; without one the setting is only
// reported. It belongs to the session, not to an equation, and steers build-up as well as
// equation.convert.
[[nodiscard]] Result<json::Value> equation_input_format(Session& session, const json::Value& params)
{
    if (auto format = param_str(params, "format"))
        session.latex_input = base::equals_ignore_ascii_case(*format, "latex");
    return json::Value::object({{"format", json::Value(session.latex_input ? "latex" : "unicode")}});
}

// A session setting too: equation.type and equation.insertSymbol read it on each call, and
// equation.move does no build-up while it is on.
[[nodiscard]] Result<json::Value> equation_normal_text(Session& session, const json::Value& params)
{
    session.normal_text = param_bool(params, "value").value_or(!session.normal_text);
    return json::Value::object({{"normalText", json::Value(session.normal_text)}});
}

[[nodiscard]] Result<json::Value> equation_display(Session& session, const json::Value& params)
{
    const auto at = equation_at_caret(session);
    if (!at)
        return tl::make_unexpected(CommandError::not_available("no equation at the caret"));
    TRY(change_equation(session, *at, [&](Equation& eq) -> Result<void> {
        // The toggle reads the equation's own value inside the change, so it turns round what is
        // stored at that moment.
        eq.display = param_bool(params, "value").value_or(!eq.display);
        return {};
    }));
    return equation_result_json(session);
}

[[nodiscard]] Result<json::Value> equation_justify(Session& session, const json::Value& params)
{
    const auto at = equation_at_caret(session);
    if (!at)
        return tl::make_unexpected(CommandError::not_available("no equation at the caret"));
    const std::string_view jc = param_str(params, "jc").value_or("");
    const doc::MathJc value = jc == "center" ? doc::MathJc::Center
                              : jc == "left"  ? doc::MathJc::Left
                              : jc == "right" ? doc::MathJc::Right
                                              : doc::MathJc::CenterGroup;
    TRY(change_equation(session, *at, [&](Equation& eq) -> Result<void> {
        eq.math.jc = value;
        // Justifying an inline equation also puts it on display.
        eq.display = true;
        return {};
    }));
    return equation_result_json(session);
}

// Lists what can be done to the structures around the math caret. The action and level of an entry
// are what equation.structure takes to carry it out.
[[nodiscard]] Result<json::Value> equation_structure_actions(Session& session, const json::Value&)
{
    const EquationEdit edit = TRY(current_equation_edit(session));
    const Equation* eq = equation_at(session.document, edit.pos);
    if (!eq)
        return tl::make_unexpected(CommandError::failed("no equation there"));
    json::Value list = json::Value::array();
    for (const auto& entry : math_context_commands(equation_nodes(*eq), edit.math_caret))
        list.push(json::Value::object({{"action", json::Value(entry.action)},
                                       {"label", json::Value(entry.label)},
                                       {"level", json::Value(entry.level)}}));
    return json::Value::object({{"actions", std::move(list)}});
}

[[nodiscard]] Result<json::Value> equation_structure(Session& session, const json::Value& params)
{
    const EquationEdit edit = TRY(current_equation_edit(session));
    const std::string action(TRY(param_str_required(params, "action")));
    const Equation* eq = equation_at(session.document, edit.pos);
    if (!eq)
        return tl::make_unexpected(CommandError::failed("no equation there"));
    const auto not_here = [&] { return tl::make_unexpected(CommandError::bad_params(action + " doesn't apply here")); };
    std::optional<std::size_t> level;
    // A negative, infinite or NaN level counts as not given. A fraction is cut, so 2.7 becomes 2.
    // Values from 2^64 up, which is what the literal rounds to as a double, become the largest
    // size, because casting a double out of range to an integer is undefined.
    if (const json::Value* given = param_member(params, "level"); given && given->is_number()) {
        const double v = *given->as_f64();
        if (std::isfinite(v) && v >= 0)
            level = given->as_u64() ? static_cast<std::size_t>(*given->as_u64())
                    : v >= 18446744073709551615.0 ? std::numeric_limits<std::size_t>::max()
                                                  : static_cast<std::size_t>(v);
    }
    // Without a level the first entry offering this action is taken, so the order of
    // math_context_commands decides between several. An action that isn't listed is refused before
    // the document is touched.
    if (!level) {
        for (const auto& entry : math_context_commands(equation_nodes(*eq), edit.math_caret)) {
            if (entry.action == action) {
                level = entry.level;
                break;
            }
        }
        if (!level)
            return not_here();
    }
    // Stays empty when the action doesn't apply at that level, which is how the refusal gets out
    // of the lambda.
    std::optional<MathCaret> caret;
    TRY(change_equation(session, edit.pos, [&](Equation& e) -> Result<void> {
        caret = math_apply_structure_action(e.math.nodes, edit.math_caret, *level, action);
        return {};
    }));
    if (!caret)
        return not_here();
    session.equation_edit->math_caret = *caret;
    return equation_result_json(session);
}

// Between the built-up tree and the source text shown as typed, held in one literal run.
void convert_equation_format(Equation& eq, bool to_linear, bool latex)
{
    // Back to a tree: the runs are joined and parsed as LaTeX or linear math, whichever the caller
    // names, so that choice has to match the syntax of the source. An equation that is already
    // built up stays as it is.
    if (!to_linear) {
        if (!eq.math.linear)
            return;
        std::string source;
        for (const auto& node : eq.math.nodes)
            if (const auto* run = std::get_if<doc::MRun>(&node.value))
                source += run->text;
        eq.math.nodes = latex ? doc::parse_latex_math(source) : doc::parse_linear_math(source);
        eq.math.linear = false;
        return;
    }
    // Already source text; going on would write the source out a second time.
    if (eq.math.linear)
        return;
    doc::MRun run;
    if (latex)
        run.text = doc::math_to_latex(eq.math.nodes);
    else
        doc::math_to_linear_text(eq.math.nodes, run.text);
    // Marked literal so that the source isn't read as math: row_numbered, for one, ignores a "#"
    // in a literal run. The text was taken from the nodes before they are replaced below.
    run.lit = true;
    eq.math.nodes = MList{};
    eq.math.nodes.push_back(doc::MNode(std::move(run)));
    eq.math.linear = true;
}

// Converts the equation at the caret or, with "all", those in the body and in every part of the
// document. A "to" other than "linear", or none, means the built-up form. The session's input
// format picks the syntax that is written or parsed.
[[nodiscard]] Result<json::Value> equation_convert(Session& session, const json::Value& params)
{
    const auto to = param_str(params, "to");
    const bool to_linear = to && base::equals_ignore_ascii_case(*to, "linear");
    const bool latex = session.latex_input;
    if (param_bool(params, "all") == true) {
        std::vector<doc::StoryRef> stories{doc::StoryRef::body()};
        for (const auto& [id, part] : *session.document.parts)
            stories.push_back(doc::StoryRef::part(id));
        std::uint32_t count = 0;
        for (const auto story : stories) {
            for (const auto& path : doc::story_paragraph_paths(session.document, story)) {
                const auto* paragraph = doc::paragraph_at(session.document, story, path);
                if (!paragraph)
                    continue;
                // The offsets are gathered before anything changes, because the text view and the
                // paragraph pointer must not be used across an edit. They stay valid since a
                // conversion alters the object's content and not the paragraph's text.
                std::vector<std::uint64_t> offsets;
                const std::string_view text = paragraph->text();
                // Looks for the object character and steps over its three bytes: after a hit at 2
                // the search goes on at 5. Other kinds of object share the character, hence the
                // test for an equation.
                for (std::size_t at = text.find("\xEF\xBF\xBC"); at != std::string_view::npos;
                     at = text.find("\xEF\xBF\xBC", at + kObjectBytes))
                    if (equation_object(paragraph, at))
                        offsets.push_back(at);
                for (const auto off : offsets) {
                    TRY(change_equation(session, doc::Pos{story, path, off}, [&](Equation& eq) -> Result<void> {
                        convert_equation_format(eq, to_linear, latex);
                        return {};
                    }));
                    // Counts the equations visited, including those already in the wanted form,
                    // and stops at the largest 32-bit value instead of wrapping to 0.
                    if (count != 0xFFFFFFFFu)
                        ++count;
                }
            }
        }
        // The tree being edited may have been replaced, so its caret goes back to the start, a
        // place that exists in every tree.
        if (session.equation_edit)
            session.equation_edit->math_caret = MathCaret{};
        clamp_selection(session);
        return json::Value::object({{"converted", json::Value(count)}});
    }
    const auto at = equation_at_caret(session);
    if (!at)
        return tl::make_unexpected(CommandError::not_available("no equation at the caret"));
    std::size_t length = 0;
    TRY(change_equation(session, *at, [&](Equation& eq) -> Result<void> {
        convert_equation_format(eq, to_linear, latex);
        // Measured after the conversion, because the new node list is what the caret has to fit.
        length = doc::math_list_size(eq.math.nodes);
        return {};
    }));
    if (session.equation_edit)
        session.equation_edit->math_caret = MathCaret{{}, length};
    return equation_result_json(session);
}

// A "#" in a run that isn't literal sets off the equation number, as in "x=1#(2)". A literal "#"
// is plain text and doesn't count.
bool row_numbered(const MList& row)
{
    return std::any_of(row.begin(), row.end(), [](const doc::MNode& n) {
        const auto* run = std::get_if<doc::MRun>(&n.value);
        return run && !run->lit && run->text.find('#') != std::string::npos;
    });
}

// Keeps what stands before the first "#" that counts and drops the rest of the row, later nodes
// included. A run "y#(3)" is cut to "y"; a run "#(3)" has nothing before the sign and is left out
// altogether.
MList strip_equation_number(const MList& row)
{
    MList out;
    for (const auto& node : row) {
        const auto* run = std::get_if<doc::MRun>(&node.value);
        const std::size_t hash = run && !run->lit ? run->text.find('#') : std::string::npos;
        if (hash == std::string::npos) {
            out.push_back(node);
            continue;
        }
        if (hash > 0) {
            doc::MRun kept = *run;
            kept.text.resize(hash);
            out.push_back(doc::MNode(std::move(kept)));
        }
        break;
    }
    return out;
}

[[nodiscard]] Result<json::Value> equation_number(Session& session, const json::Value& params)
{
    const auto at = equation_at_caret(session);
    if (!at)
        return tl::make_unexpected(CommandError::not_available("no equation at the caret"));
    bool changed = false;
    TRY(change_equation(session, *at, [&](Equation& eq) -> Result<void> {
        MList& nodes = eq.math.nodes;
        // An equation counts as numbered only when a single equation array is its whole content
        // and at least one row has a number. Without "value" the command turns this state round.
        const auto* array = nodes.size() == 1 ? std::get_if<doc::MNode::EqArr>(&nodes.front().value) : nullptr;
        const bool numbered = array && std::any_of(array->rows.begin(), array->rows.end(), row_numbered);
        const bool want = param_bool(params, "value").value_or(!numbered);
        if (want && !numbered) {
            // Adds a "#" at the end and wraps everything into an array of one row, the form that
            // the test above recognises. The caller can then type the number after the sign.
            doc::MRun hash;
            hash.text = "#";
            nodes.push_back(doc::MNode(std::move(hash)));
            doc::MNode::EqArr wrapped;
            wrapped.rows.push_back(std::move(nodes));
            nodes = MList{};
            nodes.push_back(doc::MNode(std::move(wrapped)));
            eq.display = true;
            changed = true;
        } else if (numbered && !want) {
            // The number is taken from every row. An array left with a single row is unwrapped,
            // which undoes the wrapping done when the number was added; one with several rows
            // stays an array.
            auto& rows = std::get<doc::MNode::EqArr>(nodes.front().value).rows;
            for (auto& row : rows)
                row = strip_equation_number(row);
            if (rows.size() == 1) {
                // The row lives inside nodes, so it is moved out to a local first; assigning it
                // straight to nodes would destroy the array while its row is still being read.
                MList only = std::move(rows.front());
                nodes = std::move(only);
            }
            changed = true;
        }
        return {};
    }));
    // Wrapping or unwrapping changes the depth of the content, so an old caret path would point
    // elsewhere. When nothing changed, the caret keeps its place.
    if (changed && session.equation_edit)
        session.equation_edit->math_caret = MathCaret{};
    return equation_result_json(session);
}

[[nodiscard]] Result<json::Value> equation_gallery(Session&, const json::Value&)
{
    json::Value structures = json::Value::array();
    for (const auto& group : structure_gallery()) {
        json::Value sections = json::Value::array();
        for (const auto& section : group.sections) {
            json::Value templates = json::Value::array();
            for (const auto& t : section.templates)
                templates.push(json::Value::object(
                    {{"id", json::Value(t.id)}, {"label", json::Value(t.label)}, {"linear", json::Value(t.linear)}}));
            sections.push(json::Value::object({{"name", json::Value(section.name)}, {"templates", std::move(templates)}}));
        }
        std::string label(group.label);
        // Group labels may hold line breaks; in the result they become spaces, done on a copy so
        // that the gallery's own label stays as it is.
        std::replace(label.begin(), label.end(), '\n', ' ');
        structures.push(json::Value::object(
            {{"id", json::Value(group.id)}, {"label", json::Value(label)}, {"sections", std::move(sections)}}));
    }
    json::Value symbols = json::Value::array();
    for (const auto& g : symbol_groups())
        symbols.push(json::Value::object({{"chars", json::Value(g.chars)}, {"name", json::Value(g.name)}}));
    json::Value builtins = json::Value::array();
    for (const auto& b : equation_builtins())
        builtins.push(json::Value::object(
            {{"id", json::Value(b.id)}, {"label", json::Value(b.label)}, {"linear", json::Value(b.linear)}}));
    return json::Value::object(
        {{"builtins", std::move(builtins)}, {"structures", std::move(structures)}, {"symbols", std::move(symbols)}});
}

// The source of an equation is the first of id, builtin, latex and linear given.
constexpr ParamSpec kInsertEquationParams[] = {
    {.name = "id", .type = ParamType::String, .description = "a structure of equation.gallery"},
    {.name = "builtin", .type = ParamType::String, .description = "a built-in equation of equation.gallery"},
    {.name = "latex", .type = ParamType::String},
    {.name = "linear", .type = ParamType::String},
    {.name = "display", .type = ParamType::Boolean, .description = "on a line of its own"},
    {.name = "edit", .type = ParamType::Boolean, .fallback = "true", .description = "start editing it"},
};
// Shared by equation.insertStructure and equation.set: the sources of insert.equation without its
// "display" and "edit".
constexpr ParamSpec kEquationSourceParams[] = {
    {.name = "id", .type = ParamType::String, .description = "a structure of equation.gallery"},
    {.name = "builtin", .type = ParamType::String, .description = "a built-in equation of equation.gallery"},
    {.name = "latex", .type = ParamType::String},
    {.name = "linear", .type = ParamType::String},
};
constexpr ParamSpec kEditParams[] = {
    {.name = "pos", .type = ParamType::Object, .description = "{\"path\": [[node, child]…], \"off\": n}; left out, the end"}};
constexpr ParamSpec kExitParams[] = {
    {.name = "before", .type = ParamType::Boolean, .fallback = "false", .description = "leave before the equation"}};
constexpr ParamSpec kTypeParams[] = {{.name = "text", .type = ParamType::String, .required = true}};
constexpr ParamSpec kSymbolParams[] = {{.name = "char", .type = ParamType::String, .required = true}};
constexpr std::string_view kMoveDirections[] = {"left", "right", "up", "down", "home", "end", "next", "prev"};
// Other directions are refused with "unknown direction".
constexpr ParamSpec kMoveParams[] = {
    {.name = "dir", .type = ParamType::String, .fallback = "\"right\"", .choices = kMoveDirections}};
constexpr std::string_view kConvertTargets[] = {"professional", "linear"};
constexpr ParamSpec kConvertParams[] = {
    {.name = "to", .type = ParamType::String, .fallback = "\"professional\"", .choices = kConvertTargets},
    {.name = "all", .type = ParamType::Boolean, .fallback = "false", .description = "every equation of the document"},
};
constexpr std::string_view kInputFormats[] = {"unicode", "latex"};
constexpr ParamSpec kInputFormatParams[] = {
    {.name = "format", .type = ParamType::String, .choices = kInputFormats, .description = "left out: tells the current one"}};
// Shared by equation.normalText, equation.display and equation.number, which all turn the present
// state round when "value" is missing.
constexpr ParamSpec kToggleParams[] = {{.name = "value", .type = ParamType::Boolean, .description = "left out, it toggles"}};
constexpr std::string_view kJustifications[] = {"centerGroup", "center", "left", "right"};
constexpr ParamSpec kJustifyParams[] = {
    {.name = "jc", .type = ParamType::String, .fallback = "\"centerGroup\"", .choices = kJustifications}};
constexpr ParamSpec kStructureParams[] = {
    {.name = "action", .type = ParamType::String, .required = true, .description = "one of equation.structureActions"},
    {.name = "level", .type = ParamType::Count},
};

constexpr CommandTraits kTypingTraits{.typing = true};

// The flag after the handler is true for the commands that change content. The ones with false
// either leave the document alone or, like equation.move, record their own undo step. A handler
// that starts to edit the document needs one or the other.
constexpr std::array kEquationCommands = {
    CommandSpec{"insert.equation", "Equation", "Insert › Symbols", "Alt+=",
                R"({"linear"?: string, "latex"?: string, "builtin"?: "pythagoras|area|quadratic|binomial|expansion|euler|derivative|taylor|gaussian|fourier|trig1|trig2|normal|bayes", "display"?: bool, "edit"?: bool (default true)})",
                always_available, insert_equation, true, {}, declare_params(kInsertEquationParams)},
    CommandSpec{"equation.edit", "Edit Equation", "Equation", "", R"({"pos"?: {"path": [[node, child]…], "off": n}})",
                need_equation_at_caret, equation_edit, false, {}, declare_params(kEditParams)},
    CommandSpec{"equation.exit", "Leave Equation", "Equation", "", R"({"before"?: bool})", need_equation_editing,
                equation_exit, false, {}, declare_params(kExitParams)},
    CommandSpec{"equation.type", "Type in Equation", "Equation", "", R"({"text": string})", need_equation_editing,
                equation_type, true, kTypingTraits, declare_params(kTypeParams)},
    CommandSpec{"equation.insertStructure", "Insert Structure", "Equation › Structures", "",
                R"({"id"?: string (see equation.gallery), "builtin"?: string, "linear"?: string, "latex"?: string})",
                always_available, equation_insert_structure, true, {}, declare_params(kEquationSourceParams)},
    CommandSpec{"equation.insertSymbol", "Insert Symbol", "Equation › Symbols", "", R"({"char": string})",
                always_available, equation_insert_symbol, true, {}, declare_params(kSymbolParams)},
    CommandSpec{"equation.move", "Move in Equation", "Equation", "",
                R"({"dir"?: "left|right|up|down|home|end|next|prev" (default right)})", need_equation_editing, equation_move,
                false, {}, declare_params(kMoveParams)},
    CommandSpec{"equation.backspace", "Delete Back in Equation", "Equation", "", "{}", need_equation_editing,
                equation_delete_with<math_backspace>, true, {}, kNoParams},
    CommandSpec{"equation.delete", "Delete in Equation", "Equation", "", "{}", need_equation_editing,
                equation_delete_with<math_delete_forward>, true, {}, kNoParams},
    CommandSpec{"equation.enter", "Enter in Equation", "Equation", "", "{}", need_equation_editing, equation_enter,
                true, {}, kNoParams},
    CommandSpec{"equation.convert", "Convert", "Equation › Conversions", "", R"({"to"?: "professional|linear" (default professional), "all"?: bool})",
                always_available, equation_convert, true, {}, declare_params(kConvertParams)},
    CommandSpec{"equation.inputFormat", "Input Format", "Equation › Conversions", "",
                R"({"format"?: "unicode|latex" (any case; left out, tells the current one)})", always_available,
                equation_input_format, false, {}, declare_params(kInputFormatParams)},
    CommandSpec{"equation.normalText", "Normal Text", "Equation › Tools", "", R"({"value"?: bool})",
                always_available, equation_normal_text, false, {}, declare_params(kToggleParams)},
    CommandSpec{"equation.display", "Change to Display", "Equation", "", R"({"value"?: bool})",
                need_equation_at_caret, equation_display, true, {}, declare_params(kToggleParams)},
    CommandSpec{"equation.justify", "Justification", "Equation", "", R"({"jc"?: "centerGroup|center|left|right" (anything else is centerGroup)})",
                need_equation_at_caret, equation_justify, true, {}, declare_params(kJustifyParams)},
    CommandSpec{"equation.number", "Equation Number", "Equation", "", R"({"value"?: bool})", need_equation_at_caret,
                equation_number, true, {}, declare_params(kToggleParams)},
    CommandSpec{"equation.set", "Set Equation", "Equation", "", R"({"linear"?: string, "latex"?: string})",
                need_equation_at_caret, equation_set, true, {}, declare_params(kEquationSourceParams)},
    CommandSpec{"equation.get", "Equation Info", "Equation", "", "{}", need_equation_at_caret, equation_get, false, {},
                kNoParams},
    CommandSpec{"equation.gallery", "Equation Gallery", "Equation › Structures", "", "{}", always_available,
                equation_gallery, false, {}, kNoParams},
    CommandSpec{"equation.structureActions", "Structure Actions", "Equation", "", "{}", need_equation_editing,
                equation_structure_actions, false, {}, kNoParams},
    CommandSpec{"equation.structure", "Change Structure", "Equation", "",
                R"({"action": string (see equation.structureActions), "level"?: n})", need_equation_editing,
                equation_structure, true, {}, declare_params(kStructureParams)},
};

}

// The span refers to a constant with static storage, so callers may keep it.
std::span<const CommandSpec> equation_command_specs() { return kEquationCommands; }

}
