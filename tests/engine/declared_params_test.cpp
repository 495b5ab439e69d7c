// The one reader of declared parameters, and the declarations of the table's commands.

#include "engine/declared_params.h"

#include "doc/construct.h"
#include "engine/command_table.h"
#include "engine/executor.h"
#include "engine/session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace calvera::engine {
namespace {

// A text that does not parse is reported with the text itself and read on as null, so a typo in a
// test's own JSON shows up as its own failure. EXPECT is used because gtest's ASSERT macros cannot
// stand in a function that returns a value.
json::Value parsed(std::string_view text)
{
    auto value = json::parse(text);
    EXPECT_TRUE(value.has_value()) << text;
    return value ? *value : json::Value();
}

// The order counts: `choice` answers with the index into this list, so left is 0 and right is 1,
// and the refusal lists the names in the same order.
constexpr std::string_view kSides[] = {"left", "right"};
// The sample has one entry or more of each kind the tests need: required and optional, with and
// without a fallback, with and without a range. Faults are looked for in this order, so moving
// `text` below `side` would change which message wins. Where a hint is given it stands in the
// message in place of the type's name: `text` is refused as (string), `count` as (whole number, 1
// or more).
constexpr ParamSpec kSample[] = {
    {.name = "text", .type = ParamType::String, .required = true},
    {.name = "count", .type = ParamType::Count, .required = true, .hint = "whole number, 1 or more", .min = 1, .max = 12},
    {.name = "side", .type = ParamType::Enum, .fallback = "\"left\"", .choices = kSides},
    {.name = "size", .type = ParamType::Number, .fallback = "11", .min = 1, .max = 1638},
    {.name = "bold", .type = ParamType::Boolean, .fallback = "true"},
    {.name = "story", .type = ParamType::Object},
    {.name = "word", .type = ParamType::String, .hint = "text, 1 to 512 bytes"},
};
constexpr ParamList kSampleList = declare_params(kSample);

TEST(DeclaredParams, RefusalsCarryTheKeyAndTheFirstFaultWins)
{
    struct Case {
        std::string_view params;
        std::string_view message;  // empty: read
    };
    // The row with `side` set to middle and no `text` has two faults, and just the one for `text`,
    // declared first, is reported. A list in place of an object has no members, so it fails on the
    // first required one in the same way as an object without it.
    const Case cases[] = {
        {R"({"text": "a", "count": 3})", ""},
        {R"({"count": 3})", "bad parameters: `text` (string) is required"},
        // A wrong type, or null, is no member at all.
        {R"({"text": 12, "count": 3})", "bad parameters: `text` (string) is required"},
        {R"({"text": null, "count": 3})", "bad parameters: `text` (string) is required"},
        {R"({"text": "a"})", "bad parameters: `count` (whole number, 1 or more) is required"},
        // A negative count is none, as the count reader reads it.
        {R"({"text": "a", "count": -2})", "bad parameters: `count` (whole number, 1 or more) is required"},
        {R"({"text": "a", "count": "3"})", "bad parameters: `count` (whole number, 1 or more) is required"},
        {R"({"text": "a", "count": 3, "side": "middle"})", "bad parameters: `side` is one of left, right"},
        // Names match exactly.
        {R"({"text": "a", "count": 3, "side": "Left"})", "bad parameters: `side` is one of left, right"},
        // An enumeration given another type is left out, as an optional member of another type is.
        {R"({"text": "a", "count": 3, "side": 2, "size": "big", "bold": 1, "story": [1]})", ""},
        {R"({"count": 3, "side": "middle"})", "bad parameters: `text` (string) is required"},
        {R"([1, 2])", "bad parameters: `text` (string) is required"},
        // Members nobody declared are left alone.
        {R"({"text": "a", "count": 3, "other": {"deep": true}})", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.params));
        const json::Value params = parsed(c.params);
        const auto read = DeclaredParams::read(params, kSampleList);
        // The streamed part is evaluated when the expectation fails and not otherwise, so
        // `error()` is not called on a successful read.
        if (c.message.empty()) {
            EXPECT_TRUE(read.has_value()) << read.error().message();
        } else {
            // Stops here on an unexpected success, because the lines below ask for an error that
            // would not exist. ASSERT leaves the whole test, so the later cases do not run after
            // it.
            ASSERT_FALSE(read.has_value());
            EXPECT_EQ(read.error().kind(), CommandErrorKind::BadParams);
            EXPECT_EQ(read.error().message(), c.message);
        }
    }
}

TEST(DeclaredParams, GettersGiveFallbacksAndBringNumbersIntoRange)
{
    // `side` has the wrong type and `size` is null. Both count as left out, so the checks below
    // must find the declared fallbacks and not a refusal.
    const json::Value left_out = parsed(R"({"text": "a", "count": 3, "side": 7, "size": null})");
    const auto defaults = DeclaredParams::read(left_out, kSampleList);
    ASSERT_TRUE(defaults.has_value());
    EXPECT_EQ(defaults->text("text"), "a");
    EXPECT_EQ(defaults->count("count"), 3U);
    // The fallback is JSON text, `"left"` with its quotes. The getter gives the string inside it,
    // and `choice` gives that string's index, 0.
    EXPECT_EQ(defaults->text("side"), "left");
    EXPECT_EQ(defaults->choice("side"), 0U);
    EXPECT_EQ(defaults->number("size"), 11.0F);
    EXPECT_EQ(defaults->boolean("bold"), true);
    // An optional member with no fallback has nothing to stand in for it: `value` gives a null
    // pointer and `text` an empty optional, so callers have to test before use.
    EXPECT_EQ(defaults->value("story"), nullptr);
    EXPECT_EQ(defaults->text("word"), std::nullopt);
    // `word` is optional in the declaration, so `read` passes without it. `needed_text` makes it
    // required at the point of use, and builds the refusal from the same name and hint that a
    // required member would give.
    const auto needed = defaults->needed_text("word");
    ASSERT_FALSE(needed.has_value());
    EXPECT_EQ(needed.error().message(), "bad parameters: `word` (text, 1 to 512 bytes) is required");

    const json::Value given =
        parsed(R"({"text": "b", "count": 40.9, "side": "right", "size": 5000, "bold": false, "story": {"kind": "body"}})");
    const auto read = DeclaredParams::read(given, kSampleList);
    ASSERT_TRUE(read.has_value());
    // 40.9 is neither refused for its fraction nor kept: the upper bound of 12 applies. `size`
    // goes the same way, from 5000 to 1638. Numbers out of range are moved to the nearest bound
    // and not reported.
    EXPECT_EQ(read->count("count"), 12U);
    EXPECT_EQ(read->choice("side"), 1U);
    EXPECT_EQ(read->number("size"), 1638.0F);
    EXPECT_EQ(read->boolean("bold"), false);
    ASSERT_NE(read->value("story"), nullptr);
    EXPECT_TRUE(read->value("story")->is_object());

    const json::Value small = parsed(R"({"text": "c", "count": 0.5, "size": -3})");
    const auto low = DeclaredParams::read(small, kSampleList);
    ASSERT_TRUE(low.has_value());
    // 0.5 counts as given and is raised to the minimum of 1, whereas a negative count such as -2
    // is treated as missing and refused.
    EXPECT_EQ(low->count("count"), 1U);
    // A plain number may be negative: -3 is brought up to 1 here, where a count below zero would
    // have been refused.
    EXPECT_EQ(low->number("size"), 1.0F);
}

// Holds a declared count to a stricter rule than a client's: a fallback has to be a whole number
// of zero or more, though the reader accepts 40.9 when it comes in parameters.
bool fits(ParamType type, const json::Value& value)
{
    return type == ParamType::Count ? value.is_u64() : param_type_fits(type, value);
}

// Every declaration in the table can be read by the reader and described to a client: names are
// unique, enumerations name their choices, fallbacks are JSON of the declared type, ranges are not
// empty, and a required member has no fallback that would hide its absence.
TEST(DeclaredParams, TheTablesDeclarationsAreWellFormed)
{
    const auto table = command_table_new();
    // Counted so that the test cannot pass by finding no declarations at all; the last line needs
    // more than zero.
    std::size_t declared = 0;
    for (const auto& spec : table.specs) {
        // A command that has not declared its parameters must not carry items either, or there
        // would be a list that its own flag says is not there.
        if (!spec.declared.declared) {
            EXPECT_TRUE(spec.declared.items.empty()) << spec.id;
            continue;
        }
        ++declared;
        SCOPED_TRACE(std::string(spec.id));
        std::set<std::string_view> names;
        for (const auto& param : spec.declared.items) {
            SCOPED_TRACE(std::string(param.name));
            EXPECT_FALSE(param.name.empty());
            // `insert` reports false in `second` when the name is already in the set, which is how
            // a name declared twice is caught.
            EXPECT_TRUE(names.insert(param.name).second);
            // Equal bounds are allowed. The check covers parameters of every type, so the default
            // bounds of those without a range have to satisfy it as well.
            EXPECT_LE(param.min, param.max);
            if (param.type == ParamType::Enum) {
                EXPECT_FALSE(param.choices.empty());
            }
            // A string may list choices too, but then its fallback is not compared with them; the
            // comparison below is for enumerations.
            if (!param.choices.empty()) {
                EXPECT_TRUE(param.type == ParamType::Enum || param.type == ParamType::String);
            }
            if (!param.fallback.empty()) {
                EXPECT_FALSE(param.required);
                // Parsed as JSON and not taken as plain text: a string's fallback needs its own
                // quotes inside the literal, and without them fails here.
                const auto fallback = json::parse(param.fallback);
                ASSERT_TRUE(fallback.has_value());
                EXPECT_TRUE(fits(param.type, *fallback));
                if (param.type == ParamType::Enum) {
                    // The fallback must be one of the choices, because `choice` answers with a
                    // position in the list and a name outside it has none.
                    EXPECT_NE(std::find(param.choices.begin(), param.choices.end(), fallback->str()),
                              param.choices.end());
                }
            }
        }
    }
    EXPECT_GT(declared, 0U);
}

// Through the executor, a declared command refuses a member of the wrong type with the reader's
// text and changes nothing; given right, the member takes effect.
TEST(DeclaredParams, CommandsReadTheirMembersThroughTheReader)
{
    auto session = session_new(doc::document_from_plain_text("alpha beta"));
    struct Case {
        std::string_view id;
        std::string_view params;
        std::string_view message;
    };
    // A wrong type and an absent member give the same text. In the first `layout.size` row
    // `height` is fine and `width` is a string; in the second `width` is fine and `height` is
    // missing.
    const Case refusals[] = {
        {"select.text", R"({"text": 12})", "bad parameters: `text` (string) is required"},
        {"select.text", R"({})", "bad parameters: `text` (string) is required"},
        {"layout.size", R"({"width": "wide", "height": 700})", "bad parameters: `width` (number) is required"},
        {"layout.size", R"({"width": 500})", "bad parameters: `height` (number) is required"},
    };
    // A copy, so the comparison after the loop is with the document as it was before the first
    // refusal. It covers the document and not the selection.
    const auto before = session.document;
    for (const auto& c : refusals) {
        SCOPED_TRACE(std::string(c.id) + " " + std::string(c.params));
        const auto run = execute(session, c.id, parsed(c.params));
        ASSERT_FALSE(run.has_value());
        EXPECT_EQ(run.error().message(), c.message);
    }
    EXPECT_EQ(session.document, before);

    ASSERT_TRUE(execute(session, "select.text", parsed(R"({"text": "beta"})")).has_value());
    // In "alpha beta" the match starts after five letters and a space, at offset 6.
    EXPECT_EQ(session.selection.anchor.off, 6U);
    const auto sized = execute(session, "layout.size", parsed(R"({"width": 5000, "height": 700})"));
    ASSERT_TRUE(sized.has_value()) << sized.error().message();
    const json::Value* width = sized->get("pageW");
    const json::Value* height = sized->get("pageH");
    ASSERT_TRUE(width && height);
    // The two numbers come back turned: the width of 5000 is brought down to 1584 and reported as
    // the page's height, and the 700 given as height is reported as its width.
    EXPECT_EQ(width->as_f64(), 700.0);
    EXPECT_EQ(height->as_f64(), 1584.0);
}

}
}
