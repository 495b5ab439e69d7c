#pragma once

// The built-in instruction texts of the AI tasks and of the general instructions; a stored custom
// text always takes precedence, an empty one included.

#include "ai-config/config.h"

#include <string>
#include <string_view>

namespace calvera::ai {

[[nodiscard]] std::string_view ai_task_instructions(std::string_view task);
[[nodiscard]] std::string_view builtin_general_instructions();

struct ChosenInstruction {
    std::string text;
    bool custom = false;
};
[[nodiscard]] ChosenInstruction task_instruction(const AiConfig& config, std::string_view app, std::string_view task);
[[nodiscard]] ChosenInstruction general_instruction(const AiConfig& config);

}
