// The execute tool describes each command's parameters from the command's declarations.

#include "mcp/command_schemas.h"

#include "mcp/tools.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::mcp {
namespace {

const json::Value* execute_schema(const json::Value& tools)
{
    for (const auto& tool : *tools.as_array()) {
        if (tool.get("name")->str() == "execute")
            return tool.get("inputSchema");
    }
    return nullptr;
}

// The params schema of the rule for `id`, none when the list has no rule for it.
const json::Value* rule_for(const json::Value& rules, std::string_view id)
{
    for (const auto& rule : *rules.as_array()) {
        const json::Value* command = rule.get("if")->get("properties")->get("command");
        if (command->get("const")->str() == id)
            return rule.get("then")->get("properties")->get("params");
    }
    return nullptr;
}

TEST(CommandSchemas, ExecuteCarriesOneRulePerDeclaredCommand)
{
    const auto table = engine::command_table_new();
    const json::Value tools = tool_descriptors();
    const json::Value* schema = execute_schema(tools);
    ASSERT_NE(schema, nullptr);
    // The arguments themselves stay as they were: a command id and an object of parameters.
    EXPECT_EQ(schema->get("properties")->get("params")->get("type")->str(), "object");
    const json::Value* rules = schema->get("allOf");
    ASSERT_NE(rules, nullptr);
    std::size_t declared = 0;
    for (const auto& spec : table.specs) {
        SCOPED_TRACE(std::string(spec.id));
        const json::Value* params = rule_for(*rules, spec.id);
        if (!spec.declared.declared) {
            EXPECT_EQ(params, nullptr);
            continue;
        }
        ++declared;
        ASSERT_NE(params, nullptr);
        EXPECT_EQ(*params, params_schema(spec.declared));
        EXPECT_EQ(params->get("properties")->as_object()->size(), spec.declared.items.size());
    }
    EXPECT_EQ(rules->as_array()->size(), declared);
}

TEST(CommandSchemas, MembersCarryTypeRangeChoicesAndFallback)
{
    const auto table = engine::command_table_new();
    const json::Value rules = command_schema_rules(table);
    struct Case {
        std::string_view id;
        std::string_view schema;  // the params schema as compact JSON
    };
    const Case cases[] = {
        {"select.text",
         R"({"properties":{"occurrence":{"default":1,"description":"1-based; a fraction is cut toward zero, anything below 1 is the first"},"story":{"type":"object"},"text":{"type":"string"}},"required":["text"],"type":"object"})"},
        {"layout.orientation",
         R"({"properties":{"value":{"examples":["portrait","landscape"],"type":"string"}},"required":[],"type":"object"})"},
        {"layout.size",
         R"({"properties":{"height":{"description":"points","maximum":1584,"minimum":7.2,"type":"number"},"name":{"description":"a paper size: Letter, Legal, A4, …","type":"string"},"width":{"description":"points","maximum":1584,"minimum":7.2,"type":"number"}},"required":[],"type":"object"})"},
        {"caret.left",
         R"({"properties":{"extend":{"default":false,"description":"extend the selection","type":"boolean"}},"required":[],"type":"object"})"},
        {"edit.copy", R"({"properties":{},"required":[],"type":"object"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id));
        const json::Value* params = rule_for(rules, c.id);
        ASSERT_NE(params, nullptr);
        EXPECT_EQ(params->to_compact(), c.schema);
    }
}

TEST(CommandSchemas, EnumerationsAndCountsDescribeWhatTheReaderAccepts)
{
    static constexpr std::string_view kModes[] = {"upper", "lower"};
    static constexpr engine::ParamSpec kDeclared[] = {
        {.name = "mode", .type = engine::ParamType::Enum, .required = true, .choices = kModes},
        {.name = "count", .type = engine::ParamType::Count, .fallback = "2", .max = 9},
        {.name = "anything", .type = engine::ParamType::Any},
    };
    EXPECT_EQ(params_schema(engine::declare_params(kDeclared)).to_compact(),
              R"({"properties":{"anything":{},"count":{"default":2,"maximum":9,"minimum":0,"type":"integer"},)"
              R"("mode":{"enum":["upper","lower"],"type":"string"}},"required":["mode"],"type":"object"})");
}

}
}
