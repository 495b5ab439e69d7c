// The execute tool and the steps of a batch describe each command's parameters from the command's
// declarations.

#include "mcp/command_schemas.h"

#include "engine/declared_params.h"
#include "mcp/backend.h"
#include "mcp/tools.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::mcp {
namespace {

// The returned pointer leads into `tools`, so that value must outlive it. A tool that is not
// listed gives null, which callers assert on before use.
const json::Value* tool_schema(const json::Value& tools, std::string_view name)
{
    for (const auto& tool : *tools.as_array()) {
        if (tool.get("name")->str() == name)
            return tool.get("inputSchema");
    }
    return nullptr;
}

// The params schema of the rule for `id`, none when the list has no rule for it.
const json::Value* rule_for(const json::Value& rules, std::string_view id)
{
    // A rule pairs a condition on the command's `const` id with the schema its `params` must then
    // meet. The links are followed without checks, so this helper expects every entry to have that
    // shape.
    for (const auto& rule : *rules.as_array()) {
        const json::Value* command = rule.get("if")->get("properties")->get("command");
        if (command->get("const")->str() == id)
            return rule.get("then")->get("properties")->get("params");
    }
    return nullptr;
}

TEST(CommandSchemas, ExecuteCarriesOneRulePerDeclaredCommand)
{
    // A table built here, apart from the descriptors, is what the published rules are measured
    // against.
    const auto table = engine::command_table_new();
    const json::Value tools = tool_descriptors();
    const json::Value* schema = tool_schema(tools, "execute");
    ASSERT_NE(schema, nullptr);
    // The arguments themselves stay as they were: a command id and an object of parameters.
    EXPECT_EQ(schema->get("properties")->get("params")->get("type")->str(), "object");
    const json::Value* rules = schema->get("allOf");
    ASSERT_NE(rules, nullptr);
    std::size_t declared = 0;
    for (const auto& spec : table.specs) {
        SCOPED_TRACE(std::string(spec.id));
        const json::Value* params = rule_for(*rules, spec.id);
        // A command without declarations must have no rule at all, so its parameters are held just
        // to being an object.
        if (!spec.declared.declared) {
            EXPECT_EQ(params, nullptr);
            continue;
        }
        ++declared;
        ASSERT_NE(params, nullptr);
        EXPECT_EQ(*params, params_schema(spec.declared));
        // Two declared parameters with the same name would fall together into one property;
        // comparing the counts brings that out.
        EXPECT_EQ(params->get("properties")->as_object()->size(), spec.declared.items.size());
    }
    // Each declared command was found above, so equal counts also rule out duplicate rules and
    // rules for ids the table does not have.
    EXPECT_EQ(rules->as_array()->size(), declared);

    // Each step of a batch names its command beside its parameters as execute's arguments do, and
    // follows the same rules.
    const json::Value* batch = tool_schema(tools, "batch");
    ASSERT_NE(batch, nullptr);
    const json::Value* step = batch->get("properties")->get("commands")->get("items");
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->get("properties")->get("params")->get("type")->str(), "object");
    ASSERT_NE(step->get("allOf"), nullptr);
    EXPECT_EQ(*step->get("allOf"), *rules);
}

// A parameter of the wrong type is refused with the declared reader's text whether the command runs
// alone or as a step of a batch, and the batch reports it for that step.
TEST(CommandSchemas, WrongTypesGetTheReadersTextInExecuteAndBatch)
{
    struct Case {
        std::string_view id;
        std::string_view params;
    };
    // Each row breaks a declaration differently: a number for a text, a word for a size, an
    // unlisted choice, and a list for a name.
    const Case cases[] = {
        {"text.insert", R"({"text": 5})"},
        {"format.size", R"({"size": "big"})"},
        {"format.changeCase", R"({"mode": "shout"})"},
        {"table.newStyle", R"({"name": ["Mine"]})"},
    };
    const auto table = engine::command_table_new();
    HeadlessBackend backend;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + std::string(c.params));
        const auto params = json::parse(c.params);
        ASSERT_TRUE(params.has_value());
        const engine::CommandSpec* spec = engine::command_spec_by_id(table, c.id);
        ASSERT_NE(spec, nullptr);
        // The expected text is taken from the reader instead of being written out. Its wording may
        // change freely; what is fixed is that both routes pass it on unaltered.
        const auto reader = engine::DeclaredParams::read(*params, spec->declared);
        ASSERT_FALSE(reader.has_value());
        const std::string expected = reader.error().message();

        const ToolResult alone =
            call_tool(backend, "execute", json::Value::object({{"command", c.id}, {"params", *params}}));
        EXPECT_EQ(alone, error_result(expected));

        const json::Value step = json::Value::object({{"command", c.id}, {"params", *params}});
        // The same arguments as for `execute` become the single step of a batch.
        const ToolResult batch = call_tool(backend, "batch", json::Value::object({{"commands", json::Value::array({step})}}));
        // The batch is marked as failed too, but its content is a JSON report, where `execute`
        // returned the bare message.
        ASSERT_TRUE(batch.is_error);
        ASSERT_EQ(batch.content.size(), 1u);
        const auto report = json::parse(batch.content.front().text);
        ASSERT_TRUE(report.has_value());
        // The whole report is compared: one entry with the step's command, `ok` false and the
        // reader's text, and no further members.
        EXPECT_EQ(*report, json::Value::array({json::Value::object(
                               {{"command", c.id}, {"ok", false}, {"error", expected}})}));
    }
}

TEST(CommandSchemas, MembersCarryTypeRangeChoicesAndFallback)
{
    const auto table = engine::command_table_new();
    const json::Value rules = command_schema_rules(table);
    struct Case {
        std::string_view id;
        std::string_view schema;  // the params schema as compact JSON
    };
    // Properties print in alphabetical order, and `required` is printed even when empty.
    // `edit.copy` declares no parameters and still gets a rule with empty properties, unlike a
    // command without declarations, which has none.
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
        // `rule_for` gives null for a missing rule, so this is asserted before the schema is
        // printed.
        const json::Value* params = rule_for(rules, c.id);
        ASSERT_NE(params, nullptr);
        EXPECT_EQ(params->to_compact(), c.schema);
    }
}

TEST(CommandSchemas, EnumerationsAndCountsDescribeWhatTheReaderAccepts)
{
    static constexpr std::string_view kModes[] = {"upper", "lower"};
    // The fallback is declared as the text "2" but must appear as the number 2. The count gets a
    // minimum of 0 although none is written here, next to its declared maximum of 9. `Any` gives
    // an empty schema, which in JSON Schema accepts every value.
    static constexpr engine::ParamSpec kDeclared[] = {
        {.name = "mode", .type = engine::ParamType::Enum, .required = true, .choices = kModes},
        {.name = "count", .type = engine::ParamType::Count, .fallback = "2", .max = 9},
        {.name = "anything", .type = engine::ParamType::Any},
    };
    // The members come out sorted by name, not in declared order, and `mode` alone is listed as
    // required.
    EXPECT_EQ(params_schema(engine::declare_params(kDeclared)).to_compact(),
              R"({"properties":{"anything":{},"count":{"default":2,"maximum":9,"minimum":0,"type":"integer"},)"
              R"("mode":{"enum":["upper","lower"],"type":"string"}},"required":["mode"],"type":"object"})");
}

}
}
