#include "engine/cmd/edit/repeat.h"

#include "engine/executor.h"
#include "engine/session.h"

#include <array>

namespace calvera::engine {

namespace {

[[nodiscard]] Result<json::Value> edit_repeat(Session& session, const json::Value&)
{
    if (!session.last_repeat)
        return tl::make_unexpected(CommandError::failed("nothing to repeat"));
    // A copy: the repeated command becomes the last repeatable one again while it runs.
    const RepeatCommand command = *session.last_repeat;
    return execute(session, command.id, command.params);
}

// The repeated command takes its own undo step and is recorded on its own; repeat itself is
// neither remembered nor recorded, or it would replay itself.
constexpr std::array kRepeatCommands = {
    CommandSpec{"edit.repeat", "Repeat", "Quick Access Toolbar", "F4", "{}", always_available, edit_repeat, false,
                CommandTraits{.repeatable = false, .macro = MacroRule::Never}, kNoParams},
};

}

std::span<const CommandSpec> repeat_commands() { return kRepeatCommands; }

}
