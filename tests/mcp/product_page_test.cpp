// The product page is one address: the server's description and the files the program writes name
// the same one.

#include "mcp/server.h"

#include "doc/construct.h"
#include "formats/latex/latex_writer.h"
#include "json/value.h"
#include "mcp/backend.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::mcp {
namespace {

// The address is read from the server's answer rather than written here, so changing it in only
// one of the two places fails the test.
TEST(ProductPage, TheServerAndTheLatexWriterNameTheSameAddress)
{
    McpServer server(std::make_unique<HeadlessBackend>());
    const auto answer =
        server.handle_line(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18"}})");
    ASSERT_TRUE(answer.has_value());
    auto value = json::parse(*answer);
    ASSERT_TRUE(value.has_value()) << value.error().message();
    // This pointer and those below point into `value`, and each is checked before the next step
    // follows it.
    const json::Value* result = value->get("result");
    ASSERT_NE(result, nullptr);
    const json::Value* info = result->get("serverInfo");
    ASSERT_NE(info, nullptr);
    const json::Value* url = info->get("websiteUrl");
    ASSERT_NE(url, nullptr);
    ASSERT_TRUE(url->is_string());
    const std::string address(url->str());
    EXPECT_TRUE(address.starts_with("https://")) << address;

    const std::string latex = formats::latex::write_latex(doc::new_document());
    // Only the first line of the LaTeX text is compared, and it must match in full, including the
    // brackets and the full stop.
    EXPECT_EQ(latex.substr(0, latex.find('\n')), "% Written by Norvel Calvera (" + address + ").");
}

}
}
