#pragma once

// The accessibility pane: the findings of the document's accessibility check, each a row with the
// problem (a click goes to its place), the advice and, where the check offers one, a button that
// fixes it. The check runs once for each state of the document, not in every frame. Records
// "a11y.issue:<n>" and "a11y.action:<n>".

#include "json/value.h"
#include "ui/frame/app_state.h"

#include <cstdint>
#include <string>
#include <vector>

namespace calvera::ui {

// A state of the session's document: its generation and revision. Whatever a pane computes from
// the document is kept with the stamp it was computed at and made again once the stamp moved on.
struct DocumentStamp {
    std::uint64_t generation = 0;
    std::uint64_t revision = 0;
    bool valid = false;

    // Whether the stamp is the session's current one; when not, it becomes that and answers false.
    [[nodiscard]] bool keep(const engine::Session& session);
};

// The findings kept for one state of the document.
struct AccessibilityFindings {
    DocumentStamp stamp;
    std::vector<json::Value> issues;
    std::uint64_t runs = 0;  // how many times the check ran, for the tests that check it is kept
};

struct PaneCommand {
    std::string id;
    json::Value params;

    friend bool operator==(const PaneCommand&, const PaneCommand&) = default;
};

// What a click on a finding runs, in order: going to its place ("select.range" with its "select",
// else "caret.set" with its "pos"), then, when its action button was clicked, the action's command
// with the action's "params" ({} without them). Members of another type than expected count as
// absent.
[[nodiscard]] std::vector<PaneCommand> accessibility_click_commands(const json::Value& issue, bool action_clicked);

void accessibility_pane(AppState& state);

}
