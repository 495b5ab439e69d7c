/*
 * Runs one engine command against a small document and checks what it changed or how it was
 * refused. run_command_case prepares a session, copies the document and selection, executes the
 * command, and then undoes and redoes it against those copies. expect_refused makes the same
 * before-and-after comparison for a command that must fail. The body helpers read the result back
 * as plain texts or paragraph properties.
 */
#include "command_cases.h"

#include "doc/construct.h"
#include "doc/story.h"
#include "engine/command_table.h"
#include "engine/executor.h"

#include <gtest/gtest.h>

namespace calvera::engine::testing {

Selection body_selection(const BodyRange& range)
{
    return Selection{doc::body_pos(static_cast<std::uint32_t>(range[0]), range[1]),
                     doc::body_pos(static_cast<std::uint32_t>(range[2]), range[3])};
}

BodyRange caret_at(std::uint64_t block, std::uint64_t off) { return {block, off, block, off}; }

std::vector<std::string> body_paragraphs(const Session& session)
{
    std::vector<std::string> out;
    for (const auto& block : session.document.body) {
        const auto* paragraph = block->paragraph();
        // A block that is no paragraph still takes its place, so index n of the result is body
        // block n.
        out.push_back(paragraph ? paragraph->text() : std::string());
    }
    return out;
}

const doc::Paragraph& body_paragraph(const Session& session, std::uint32_t block)
{
    // Static, because a reference to it is returned when the block is missing; the caller's test
    // can then run on after the recorded failure.
    static const doc::Paragraph kNone;
    const auto* paragraph = doc::paragraph_at(session.document, doc::StoryRef::body(), {block});
    EXPECT_NE(paragraph, nullptr) << "no paragraph at block " << block;
    return paragraph ? *paragraph : kNone;
}

const doc::ParaProps& body_para_props(const Session& session, std::uint32_t block)
{
    return body_paragraph(session, block).props();
}

void expect_refused(Session& session, std::string_view id, const json::Value& params, const std::string& message)
{
    SCOPED_TRACE(std::string(id) + " " + params.to_compact());
    const doc::Document before = session.document;
    auto result = execute(session, id, params);
    // A failed assertion leaves this function but not the caller's test. It also keeps error()
    // below from being read on a successful result.
    ASSERT_FALSE(result.has_value());
    if (message.empty())
        EXPECT_EQ(result.error().kind(), CommandErrorKind::BadParams) << result.error().message();
    else
        EXPECT_EQ(result.error().message(), message);
    EXPECT_EQ(session.document, before);
}

void run_command_case(const CommandCase& c)
{
    SCOPED_TRACE(c.name);
    doc::Document document = doc::document_from_plain_text(c.text);
    if (c.prepare)
        c.prepare(document);
    auto session = session_new(std::move(document));
    if (c.prepare_session)
        c.prepare_session(session);
    // Set after both prepare steps, so a selection made by prepare_session is overwritten.
    session.selection = body_selection(c.selection);
    if (c.exact_selection)
        session.selection = *c.exact_selection;
    // Copied after the prepare steps: undo must return to the prepared state, not to the bare
    // text.
    const doc::Document before = session.document;
    const Selection selection_before = session.selection;
    const std::size_t steps_before = session.undo_stack.size();

    auto result = execute(session, c.id, c.params);
    ASSERT_TRUE(result.has_value()) << c.id << ": " << result.error().message();
    EXPECT_EQ(body_paragraphs(session), c.paragraphs);
    if (c.after) {
        EXPECT_EQ(session.selection, body_selection(*c.after));
    }
    if (c.check)
        c.check(session);

    const auto* spec = command_spec_by_id(*session.commands, c.id);
    ASSERT_NE(spec, nullptr);
    const std::string label = c.label.value_or(std::string(spec->label));
    if (label.empty()) {
        EXPECT_EQ(session.document, before);
        return;
    }
    if (!spec->changes_document)
        return;
    // Exactly one new step, because the single undo below must bring back the whole earlier state.
    ASSERT_EQ(session.undo_stack.size(), steps_before + 1);
    EXPECT_EQ(session.undo_stack.back()->label, label);

    const doc::Document after = session.document;
    const Selection selection_after = session.selection;
    ASSERT_TRUE(execute(session, "edit.undo", json::Value::object()).has_value());
    EXPECT_EQ(session.document, before);
    EXPECT_EQ(session.selection, selection_before);
    ASSERT_TRUE(execute(session, "edit.redo", json::Value::object()).has_value());
    EXPECT_EQ(session.document, after);
    EXPECT_EQ(session.selection, selection_after);
}

}
