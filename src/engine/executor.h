#pragma once

// The one road by which anything changes a session: look-up, availability, undo step, handler,
// rollback on failure, and the bookkeeping every change needs.

#include "engine/command_error.h"
#include "json/value.h"

#include <string_view>

namespace calvera::engine {

struct Session;

// A failing document-changing command leaves document, selection and undo history as they were.
[[nodiscard]] Result<json::Value> execute(Session& session, std::string_view id, const json::Value& params);

// A deep copy without a top-level "password" member, for the copies the session keeps.
[[nodiscard]] json::Value keep_params(const json::Value& params);

}
