#pragma once

// One command of the command table. Every text is static, so a spec owns nothing and copies
// freely; module lists are constexpr arrays of these.

#include "engine/availability.h"
#include "engine/command_error.h"
#include "json/value.h"

#include <string_view>

namespace calvera::engine {

struct Session;

using AvailabilityFn = AvailabilityReason (*)(const Session&);
using HandlerFn = Result<json::Value> (*)(Session&, const json::Value&);

struct CommandSpec {
    std::string_view id;        // area, dot, lower-camel-case word: "format.bold"
    std::string_view label;     // also the label of the undo step the command takes
    std::string_view group;     // "Home › Font": tab, group and at most two further levels
    std::string_view shortcut;  // empty when none; alternatives separated by " / "
    std::string_view params;    // the parameter sketch, documentation only
    AvailabilityFn availability = nullptr;
    HandlerFn handler = nullptr;
    bool changes_document = false;
};

}
