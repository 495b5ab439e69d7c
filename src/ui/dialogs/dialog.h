#pragma once

// The one dialog the window shows at a time: which dialog (its registered kind) and its form, the
// record of everything typed or chosen in it so far. Anything opens a dialog by storing one in the
// application state's slot; the dialog host shows it from the next frame.

#include "json/value.h"

#include <string>

namespace calvera::ui {

struct Dialog {
    std::string kind;                          // a name of the dialog registry
    json::Value form = json::Value::object();  // the dialog's own record, as its body keeps it
    friend bool operator==(const Dialog&, const Dialog&) = default;
};

}
