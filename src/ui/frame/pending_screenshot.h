#pragma once

// A screenshot the control channel asked for and is still owed its answer.

#include "base/chan.h"
#include "json/value.h"

#include <cstdint>
#include <optional>
#include <string>

namespace calvera::ui {

struct PendingScreenshotReply {
    base::chan::Sender<json::Value> reply;
    std::optional<std::string> path;
    std::uint64_t serial = 0;
    double deadline = 0;  // ms since the Unix epoch
};

}
