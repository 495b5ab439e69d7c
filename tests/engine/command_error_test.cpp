#include "engine/command_error.h"

#include <gtest/gtest.h>

#include <string>

using namespace calvera::engine;

TEST(CommandError, DisplaysEachKindWithItsTemplate)
{
    struct Case {
        CommandError error;
        std::string_view shown;
    };
    const Case cases[] = {
        {CommandError::unknown_command("para.nothing"), "unknown command `para.nothing`"},
        {CommandError::bad_params("`mode` must be minimal, partial or full"),
         "bad parameters: `mode` must be minimal, partial or full"},
        {CommandError::not_available("only in Outline view"), "not available: only in Outline view"},
        {CommandError::failed("no word"), "no word"},
        {CommandError::failed(""), ""},
        {CommandError::unknown_command(""), "unknown command ``"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(c.error.message(), c.shown);
    }
}

TEST(CommandError, DisplayAppendsToWhatTheSinkHolds)
{
    std::string sink = "status: ";
    command_error_display(CommandError::not_available("select recipients first"), sink);
    EXPECT_EQ(sink, "status: not available: select recipients first");
}

TEST(CommandError, KeepsKindAndCarriedTextApart)
{
    const auto error = CommandError::bad_params("`value` must be a boolean");
    EXPECT_EQ(error.kind(), CommandErrorKind::BadParams);
    EXPECT_EQ(error.text(), "`value` must be a boolean");
    EXPECT_NE(error, CommandError::failed("`value` must be a boolean"));
}
