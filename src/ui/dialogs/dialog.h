#pragma once

// The one dialog the window shows at a time: which dialog (its registered kind, the tag of its
// JSON form) and its form, the record of everything typed or chosen in it so far. Anything opens a
// dialog by storing one in the application state's slot; the dialog host shows it from the next
// frame.

#include "json/value.h"

#include <string>

namespace calvera::ui {

struct Dialog {
    std::string kind;                          // a name of the dialog registry; the form's tag
    json::Value form = json::Value::object();  // the members the control channel reports, by key
    // What the dialog keeps for itself and never reports: the values it opened with (to tell what
    // the user changed) and the message line.
    json::Value memory = json::Value::object();
    friend bool operator==(const Dialog&, const Dialog&) = default;
};

}
