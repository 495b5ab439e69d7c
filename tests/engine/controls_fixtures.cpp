/*
 * Gives the control tests short ways to run a command by id and to read JSON members and body
 * controls. An unexpected result is recorded as a test failure or returned as a telltale text, and
 * a default value stands in, so the calling test carries on.
 */
#include "controls_fixtures.h"

namespace calvera::engine {
namespace controls_fixtures {

json::Value run(Session& session, std::string_view id, json::Value params)
{
    auto result = execute(session, id, params);
    EXPECT_TRUE(result.has_value()) << id << ": " << (result ? "" : result.error().message());
    return result ? *result : json::Value();
}

std::string failure(Session& session, std::string_view id, const json::Value& params)
{
    auto result = execute(session, id, params);
    // Success yields a text that matches no expected message, so a command that should have failed
    // shows up in the comparison.
    return result ? std::string("succeeded") : result.error().message();
}

Session session_with(std::string_view text) { return session_new(doc::document_from_plain_text(text)); }

std::vector<doc::ControlEntry> body_controls(const Session& session)
{
    return doc::content_controls_in_story(session.document, doc::StoryRef::body());
}

doc::ContentControl only_control(const Session& session)
{
    const auto controls = body_controls(session);
    EXPECT_EQ(controls.size(), 1U);
    return controls.empty() ? doc::ContentControl{} : controls.front().control;
}

std::string str_of(const json::Value& value, std::string_view key)
{
    const auto* member = value.get(key);
    // Differs from "", so a test can tell an empty member from an absent one.
    return member && member->is_string() ? std::string(member->str()) : std::string("<missing>");
}

bool bool_of(const json::Value& value, std::string_view key)
{
    const auto* member = value.get(key);
    EXPECT_TRUE(member && member->is_bool()) << key;
    return member && member->is_bool() && member->boolean();
}

Session with_control(std::string_view id, json::Value params,
                     std::string_view text)
{
    auto session = session_with(text);
    session.selection = selection_caret(doc::body_pos(0, 4));
    run(session, id, std::move(params));
    return session;
}

}
}
