/*
 * Checks that whatever stands between backticks in a panic message is hidden before the message is
 * reported, and that a report still reads well without a place or a message.
 */
#include "ui/shell/panic.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace calvera::ui {
namespace {

TEST(PanicReport, QuotedValuesAreElided)
{
    // An unpaired backtick hides the rest of the text and gains no closing one.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"cannot open `/home/a/secret.docx`", "cannot open `…`"},
        {"no backticks here", "no backticks here"},
        {"`a` and `b` differ", "`…` and `…` differ"},
        {"unterminated `rest of it", "unterminated `…"},
        {"``", "`…`"},
    };
    for (const auto& [message, elided] : cases)
        EXPECT_EQ(elide_quoted(message), elided) << message;
    const std::string message = "bad `x`";
    EXPECT_EQ(panic_report("", &message), "panic at an unknown place: bad `…`");
    EXPECT_EQ(panic_report("main.cpp:3:1", nullptr), "panic at main.cpp:3:1: (no message)");
}

}
}
