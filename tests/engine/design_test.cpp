#include "engine/cmd/design.h"

#include "command_cases.h"
#include "doc/document.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::engine {
namespace {

using testing::CommandCase;

auto theme_named(std::string name)
{
    return [name](doc::Document& d) { d.settings.make_mut().themeName = name; };
}

TEST(Design, Commands)
{
    const CommandCase cases[] = {
        {.name = "an effect joins the theme name", .text = "x", .prepare = theme_named("Northwind"),
         .id = "design.effects", .paragraphs = {"x"},
         .check = [](const Session& s) { EXPECT_EQ(s.document.settings->themeName, "Northwind (Subtle)"); }},
        {.name = "the theme keeps one effect", .text = "نص", .prepare = theme_named("Northwind (Subtle)"),
         .id = "design.effects", .params = json::Value::object({{"name", "Moderate"}}), .paragraphs = {"نص"},
         .check = [](const Session& s) { EXPECT_EQ(s.document.settings->themeName, "Northwind (Moderate)"); }},
        {.name = "a name that is not a string is the default effect", .text = "x", .prepare = theme_named("Office"),
         .id = "design.effects", .params = json::Value::object({{"name", 4}}), .paragraphs = {"x"},
         .check = [](const Session& s) { EXPECT_EQ(s.document.settings->themeName, "Office (Subtle)"); }},
    };
    for (const auto& c : cases)
        testing::run_command_case(c);
}

}
}
