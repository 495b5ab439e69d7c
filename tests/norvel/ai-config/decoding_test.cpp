// The decoding of each settings record from its JSON value: defaults for missing keys, unknown keys
// skipped, and a wrong type failing the record.

#include "ai-config/config.h"
#include "ai-config/providers.h"

#include "json/record_io.h"

#include <gtest/gtest.h>

namespace calvera::ai {
namespace {

// The parse result is dereferenced unchecked, so the text must be valid JSON. Only a failure to
// build the record comes back in the Result, which is what the cases examine.
template <typename R>
json::Result<R> decode(std::string_view text)
{
    return json::read_tree<R>(*json::parse(text));
}

TEST(AiDecoding, MissingKeysTakeTheirDefaults)
{
    const ProfileWire p = *decode<ProfileWire>("{}");
    EXPECT_TRUE(p.id.empty() && p.name.empty() && p.model.empty() && p.credentialEnv.empty());
    EXPECT_EQ(p.revision, 0u);
    EXPECT_FALSE(p.provider || p.protocol || p.baseUrl || p.destination);
    EXPECT_FALSE(p.allowCloud);
    EXPECT_TRUE(decode<TaskRoute>("{}")->localOnly);
    EXPECT_TRUE(decode<TaskRoute>("{}")->choices.empty());
    // An explicit null in an optional field reads like a missing key. A plain field such as the
    // name refuses null, as a later case shows.
    EXPECT_FALSE(decode<CatalogModel>(R"({"contextTokens":null})")->contextTokens);
    // The fetch time is signed, so a negative number is kept as it stands.
    EXPECT_EQ(decode<Catalog>(R"({"fetchedAt":-5})")->fetchedAt, -5);
    EXPECT_FALSE(decode<ProfileWire>(R"({"provider":null})")->provider);
    EXPECT_EQ(decode<ProfileWire>(R"({"name":"A","later":{"x":[1]}})")->name, "A");
    // The positional form: the values in the table's order, the missing ones at the end defaulted.
    const ProfileWire positional = *decode<ProfileWire>(R"(["ai-1",3,"Name"])");
    // Three values fill the first three fields: id, revision and name.
    EXPECT_EQ(positional.id, "ai-1");
    EXPECT_EQ(positional.revision, 3u);
    EXPECT_EQ(positional.name, "Name");
    EXPECT_FALSE(positional.allowCloud);
}

TEST(AiDecoding, EnumerationsInBothForms)
{
    EXPECT_EQ(decode<ProfileWire>(R"({"destination":"cloud"})")->destination, Destination::cloud);
    EXPECT_EQ(decode<ProfileWire>(R"({"destination":{"cloud":null}})")->destination, Destination::cloud);
    EXPECT_EQ(decode<ProfileWire>(R"({"protocol":"gemini"})")->protocol, Protocol::gemini);
    // An enumeration is a string or an object with exactly one key whose value is null. Two keys,
    // no key, other letter case, a non-null value and a number each fail.
    for (const char* bad : {R"({"destination":{"cloud":null,"local":null}})", R"({"destination":{}})",
                            R"({"destination":"Cloud"})", R"({"destination":{"cloud":1}})", R"({"destination":3})"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(decode<ProfileWire>(bad).has_value());
    }
}

TEST(AiDecoding, AWrongTypeFailsTheRecord)
{
    // The revision is an unsigned 64-bit integer: 18446744073709551615 is its largest value and
    // passes, while -1 and even the whole number 1.0 fail.
    const struct {
        const char* what;
        bool ok;
    } profiles[] = {
        {R"({"allowCloud":"true"})", false},
        {R"({"name":null})", false},
        {R"({"revision":-1})", false},
        {R"({"revision":1.0})", false},
        {R"({"revision":18446744073709551615})", true},
    };
    for (const auto& c : profiles) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decode<ProfileWire>(c.what).has_value(), c.ok);
    }
    // One wrong element fails the whole record; it is not skipped.
    EXPECT_FALSE(decode<CatalogModel>(R"({"inputModalities":["text",3]})").has_value());
    // The profile ids form a map from old to new id, so an array does not fit, even an empty one.
    EXPECT_FALSE(decode<Migration>(R"({"profileIds":[]})").has_value());
    // This is one more than the largest signed 64-bit value, and it fails instead of wrapping.
    EXPECT_FALSE(decode<Catalog>(R"({"fetchedAt":9223372036854775808})").has_value());
}

TEST(AiDecoding, FetchedModelsSortByLowerCasedNameThenId)
{
    const auto list = parse_model_list(
        "openAiCompatible",
        R"({"data":[{"id":"c","name":"beta"},{"id":"b","name":"Alpha"},{"id":"a","name":"alpha"}]})", 1);
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->models.size(), 3u);
    std::vector<std::string> order;
    for (const CatalogModel& m : list->models)
        order.push_back(m.id);
    // "Alpha" and "alpha" are equal once lower-cased, so their ids decide and a comes before b.
    // "beta" follows with c, although the reply listed it first.
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
}

}
}
