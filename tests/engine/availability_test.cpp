#include "engine/availability.h"

#include "doc/construct.h"
#include "engine/command_table.h"
#include "engine/executor.h"
#include "engine/session.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace calvera::engine {
namespace {

int g_runs = 0;

Result<json::Value> count_run(Session&, const json::Value&)
{
    ++g_runs;
    return json::Value::object();
}

// Reads the session at the moment of the call: refused only while a macro is being recorded.
AvailabilityReason not_while_recording(const Session& session)
{
    if (session.macro)
        return "a macro is being recorded";
    return std::nullopt;
}

Session availability_session()
{
    return session_with_commands(
        doc::document_from_plain_text("one\ntwo"),
        std::make_shared<const CommandTable>(build_command_index({
            CommandSpec{"test.always", "Always", "", "", "{}", always_available, count_run, false},
            CommandSpec{"test.notRecording", "Not Recording", "", "", "{}", not_while_recording, count_run, false},
        })));
}

// The states the availability functions of other commands look at: whichever of them holds, a
// command that is always available runs.
TEST(Availability, AlwaysAvailableCommandsRunInEverySessionState)
{
    const std::pair<std::string_view, std::function<void(Session&)>> states[] = {
        {"fresh", [](Session&) {}},
        {"recording", [](Session& s) { s.macro = MacroRecording{"m", {}}; }},
        {"read only", [](Session& s) { s.document.settings.make_mut().protection = "readOnly"; }},
        {"modified",
         [](Session& s) {
             s.modified = true;
             s.file_path = "a.docx";
         }},
        {"extending", [](Session& s) { s.extend_mode = true; }},
    };
    for (const auto& [name, enter] : states) {
        SCOPED_TRACE(std::string(name));
        auto session = availability_session();
        enter(session);
        g_runs = 0;
        auto result = execute(session, "test.always", json::Value::object());
        EXPECT_TRUE(result.has_value()) << (result ? "" : result.error().message());
        EXPECT_EQ(g_runs, 1);
    }
}

// The reason is asked for on every call, from the session as it is then, and a refused command's
// handler never runs.
TEST(Availability, AReasonRefusesUntilTheSessionChanges)
{
    auto session = availability_session();
    session.macro = MacroRecording{"m", {}};
    g_runs = 0;
    auto refused = execute(session, "test.notRecording", json::Value::object());
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message(), "not available: test.notRecording: a macro is being recorded");
    EXPECT_EQ(g_runs, 0);

    session.macro.reset();
    EXPECT_TRUE(execute(session, "test.notRecording", json::Value::object()).has_value());
    EXPECT_EQ(g_runs, 1);
}

}
}
