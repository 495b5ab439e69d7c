/*
 * Runs engine commands straight on a session to build test documents, failing the test with the
 * command's id and message if one is refused. The window's own write goes through the same path on
 * the live session, then settles the frame.
 */
#include "display_panes_fixtures.h"

#include "engine/executor.h"
#include "ui/frame/app_state.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace panes_fixtures {

void must(engine::Session& session, std::string_view id, json::Value params)
{
    auto result = engine::execute(session, id, params);
    ASSERT_TRUE(result) << id << ": " << result.error().message();
}

void write_paragraphs(engine::Session& session, const std::vector<std::pair<std::string, std::string>>& lines)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The first line fills the paragraph already there.
        if (i > 0)
            must(session, "text.newParagraph");
        if (!lines[i].first.empty())
            must(session, "text.insert", json::Value::object({{"text", lines[i].first}}));
        // Set for each line, so no style carries over from the line before.
        must(session, "para.style",
             json::Value::object({{"style", lines[i].second.empty() ? std::string("Normal") : lines[i].second}}));
    }
}

}

void Panes::write(const std::vector<std::pair<std::string, std::string>>& lines)
{
    panes_fixtures::write_paragraphs(app->state.session, lines);
    (void)settle();
}

}
