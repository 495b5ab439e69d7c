/*
 * Checks the message a CommandError shows, the kind and bare text it keeps, and how a document
 * model error turns into one. The kind decides which words go before the carried text; Failed adds
 * none, which is why a model error's message comes through the conversion unchanged. The last test
 * also sends such an error through TRY, the way a handler meets it.
 */
#include "engine/command_error.h"

#include "base/try.h"

#include <gtest/gtest.h>

#include <string>

using namespace calvera::engine;

TEST(CommandError, DisplaysEachKindWithItsTemplate)
{
    struct Case {
        CommandError error;
        std::string_view shown;
    };
    // An empty text doesn't suppress the template: an unknown empty id still shows its pair of
    // backquotes, while an empty failure shows nothing at all.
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
    // The carried texts are equal, so this holds only if comparison takes the kind into account.
    EXPECT_NE(error, CommandError::failed("`value` must be a boolean"));
}

TEST(CommandError, ModelErrorsPassThroughUnchanged)
{
    using calvera::doc::ModelError;
    struct Case {
        ModelError error;
        std::string_view shown;
    };
    const Case cases[] = {
        {ModelError::message_only("no story 7"), "no story 7"},
        {ModelError::no_paragraph("2/0/1/0"), "no paragraph at 2/0/1/0"},
        {ModelError::not_char_boundary(5), "offset 5 is not a character boundary in the paragraph"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        const auto converted = command_error_from_doc(c.error);
        EXPECT_EQ(converted.kind(), CommandErrorKind::Failed);
        EXPECT_EQ(converted.text(), c.shown);
        EXPECT_EQ(converted.message(), c.shown);
    }

    // The conversion is what TRY relies on to lift a model error out of a handler.
    const auto handler = []() -> Result<int> {
        // TRY returns from the lambda with the converted error, so the return of 1 is not reached,
        // although the two Result types carry different errors.
        TRY(calvera::doc::Result<int>(tl::make_unexpected(ModelError::no_story("Part(7)"))));
        return 1;
    };
    const auto result = handler();
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), CommandError::failed("no story Part(7)"));
}
