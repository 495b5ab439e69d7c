#pragma once

// What the control dispatch tests share, for the files that hold them by subject.

#include "ui/shell/control_dispatch.h"

#include "json/value.h"

#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {
namespace control_dispatch_fixtures {

// A session of its own, answering control requests as the window would.
struct Dispatcher {
    Dispatcher();

    AppState state;

    json::Value call(std::string method, json::Value params = json::Value::object());

    std::vector<InputEvent> take_queue();
};

json::Value params(std::string_view text);

}
}
