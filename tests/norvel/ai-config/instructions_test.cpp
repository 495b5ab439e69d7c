/*
 * Checks which instruction text applies: a stored one for the app and task, or the built-in one.
 */
#include "ai-config/instructions.h"

#include <gtest/gtest.h>

namespace calvera::ai {
namespace {

TEST(AiInstructions, BuiltInTextsByTaskId)
{
    // The byte counts pin the built-in texts, so any rewording has to change them here too.
    // Aliases such as "summary" share a text. Ids match exactly: "Spell", "spell " and the empty
    // id all get the 128-byte text.
    const struct {
        std::string_view task;
        std::size_t bytes;
    } cases[] = {{"spell", 212}, {"spelling", 212}, {"grammar", 187}, {"translate", 188}, {"translation", 188},
                 {"rewrite", 165}, {"summarize", 164}, {"summary", 164}, {"ocr", 191}, {"explain", 187},
                 {"Spell", 128}, {"spell ", 128}, {"", 128}};
    for (const auto& c : cases)
        EXPECT_EQ(ai_task_instructions(c.task).size(), c.bytes) << c.task;
    EXPECT_EQ(ai_task_instructions("spell"), ai_task_instructions("spelling"));
    EXPECT_EQ(builtin_general_instructions().size(), 284u);
}

TEST(AiInstructions, StoredTextsWinEvenWhenEmpty)
{
    AiConfig config;
    AppRoutes routes;
    // An empty stored text is still a choice, so the entry's presence decides and not its length.
    routes.taskInstructions.insert_or_assign("ocr", "");
    config.apps.insert_or_assign("writer", routes);
    const auto ocr = task_instruction(config, "writer", "ocr");
    EXPECT_TRUE(ocr.custom);
    EXPECT_EQ(ocr.text, "");
    const auto other = task_instruction(config, "writer", "grammar");
    EXPECT_FALSE(other.custom);
    EXPECT_EQ(other.text, ai_task_instructions("grammar"));
    EXPECT_FALSE(general_instruction(config).custom);
    EXPECT_EQ(general_instruction(config).text, builtin_general_instructions());
    config.generalInstructions.text = "Be brief.";
    EXPECT_EQ(general_instruction(config).text, "Be brief.");
}

}
}
