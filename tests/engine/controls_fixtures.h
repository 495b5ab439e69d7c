#pragma once

// The Developer tab's content controls by id: inserting each kind, finding and describing a
// control, removing it, the value commands, the properties command and the design-mode switch.
//
// What those tests share, for the files that hold them by subject.

#include "engine/cmd/fields/controls.h"

#include "base/try.h"
#include "command_cases.h"
#include "doc/block.h"
#include "doc/construct.h"
#include "doc/control.h"
#include "doc/inline_object.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/cmd/routines.h"
#include "engine/executor.h"
#include "engine/session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

namespace calvera::engine {
namespace controls_fixtures {

using testing::caret_at;
using testing::CommandCase;
inline const std::string kObj = "\xEF\xBF\xBC";
inline const std::string kBox = "\xE2\x98\x90";      // U+2610
inline const std::string kBoxX = "\xE2\x98\x92";     // U+2612
json::Value run(Session& session, std::string_view id, json::Value params = json::Value::object());
std::string failure(Session& session, std::string_view id, const json::Value& params = json::Value::object());
Session session_with(std::string_view text);
std::vector<doc::ControlEntry> body_controls(const Session& session);
doc::ContentControl only_control(const Session& session);
std::string str_of(const json::Value& value, std::string_view key);
bool bool_of(const json::Value& value, std::string_view key);

template <typename Kind>
Kind kind_of(const doc::ContentControl& control)
{
    const auto* kind = std::get_if<Kind>(&control.kind.value);
    EXPECT_NE(kind, nullptr);
    return kind ? *kind : Kind{};
}

// A caret inside a control made by the command on "one two three": the caret lands at its content start.
Session with_control(std::string_view id, json::Value params = json::Value::object(),
                     std::string_view text = "one two three");

}
}
