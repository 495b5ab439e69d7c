#pragma once

// Input schemas of the engine's commands, built from their declared parameters, so that a client of
// the `execute` tool sees what each command takes instead of an object of anything.

#include "engine/command_table.h"
#include "engine/param_spec.h"
#include "json/value.h"

namespace calvera::mcp {

// The JSON schema of one command's parameters: an object schema naming each declared member with
// its type, range, choices and fallback, and the required ones.
[[nodiscard]] json::Value params_schema(const engine::ParamList& declared);

// One rule per command that declares its parameters, in table order: when `command` is that id,
// `params` follows the command's schema.
[[nodiscard]] json::Value command_schema_rules(const engine::CommandTable& table);

}
