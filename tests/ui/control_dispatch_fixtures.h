#pragma once

// What the control dispatch tests share, for the files that hold them by subject.

#include "ui/control_dispatch.h"

#include "doc/construct.h"
#include "engine/executor.h"
#include "engine/samples.h"
#include "proof/personal_dictionary.h"
#include "ui/desktop_app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

namespace calvera::ui {
namespace control_dispatch_fixtures {

// A session of its own, answering control requests as the window would.
struct Dispatcher {
    AppState state{engine::session_new(doc::new_document())};

    json::Value call(std::string method, json::Value params = json::Value::object());

    std::vector<InputEvent> take_queue();
};

json::Value params(std::string_view text);

}
}
