// The headless server's own session, through the program's pipes: its new documents take the
// paper of the process locale, and its caret moves by lines without a window.

#include "base/env.h"
#include "process.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::mcp {
namespace {

TEST(McpHeadlessSession, NewDocumentsTakeTheRegionsPaperAndTheCaretMovesByLines)
{
    struct Case {
        std::string region;
        std::string page_height;  // as the section's JSON writes it
    };
    const Case cases[] = {
        {"en-US", "792.0"},
        {"de-DE", "841.8900146484375"},
    };
    const std::string input = testing::tool_call(1, "new_document", json::Value::object()) + "\n" +
                              testing::tool_call(2, "execute", json::Value::object({{"command", "layout.section"}})) +
                              "\n" + testing::tool_call(3, "execute", json::Value::object({{"command", "caret.down"}})) +
                              "\n" + testing::tool_call(4, "execute", json::Value::object({{"command", "caret.end"}})) +
                              "\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.region);
        ASSERT_TRUE(base::env::set("SCRIBOVA_REGION", c.region));
        const auto run = testing::run_server({}, input);
        ASSERT_TRUE(base::env::unset("SCRIBOVA_REGION"));
        EXPECT_EQ(run.exit_code, 0);
        const auto lines = testing::output_lines(run.out);
        ASSERT_EQ(lines.size(), 4U) << run.out;
        EXPECT_NE(lines[1].find("\\\"pageH\\\": " + c.page_height), std::string::npos) << lines[1];
        for (std::size_t i = 2; i < 4; ++i) {
            EXPECT_NE(lines[i].find("\"isError\":false"), std::string::npos) << lines[i];
            EXPECT_NE(lines[i].find("focus"), std::string::npos) << lines[i];
        }
    }
}

}
}
