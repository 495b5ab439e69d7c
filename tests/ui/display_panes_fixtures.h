#pragma once

// What the side pane tests share: a document written a paragraph a line, and the window with it.

#include "chrome_window_fixtures.h"

#include "engine/session.h"
#include "json/value.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::ui {
namespace panes_fixtures {

void must(engine::Session& session, std::string_view id, json::Value params = json::Value::object());
// One paragraph a line, each with its style ("" keeps Normal).
void write_paragraphs(engine::Session& session, const std::vector<std::pair<std::string, std::string>>& lines);

}

class Panes : public ChromeWindow {
protected:
    void write(const std::vector<std::pair<std::string, std::string>>& lines);
};

}
