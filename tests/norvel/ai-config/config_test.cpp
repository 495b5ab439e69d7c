/*
 * Checks that AI settings survive being read, validated, resolved and written. The reader works at
 * two levels: a file it cannot trust as a settings file is refused with an AiConfigError, while a
 * bad part of an acceptable file is dropped or reset and counted in invalid_rows. What remains is
 * normalised, and task routes are then resolved against the surviving profiles. The writer is held
 * to a round trip through the same reader, and the last tests probe the single checks at their
 * limits.
 */
#include "ai-config/checks.h"
#include "ai-config/config.h"
#include "ai-config/errors.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace calvera::ai {
namespace {

// A parse failure is recorded with EXPECT because the fatal ASSERT macros cannot be used in a
// function that returns a value. The default value returned then lets the calling test carry on to
// its own checks.
json::Value parse(std::string_view text)
{
    auto value = json::parse(text);
    EXPECT_TRUE(value.has_value()) << text;
    return value ? std::move(*value) : json::Value();
}

ConfigResult<AiConfig> read(std::string_view text) { return ai_config_from_json(parse(text)); }

TEST(AiErrors, EveryCodeHasItsOwnText)
{
    std::set<std::string_view> seen;
    // The cast relies on the error codes running from zero without gaps up to the count. Inserting
    // into the set reports false for a text seen before, so two codes sharing a message are
    // caught.
    for (std::size_t i = 0; i < kAiConfigErrorCount; ++i) {
        const auto text = message(static_cast<AiConfigError>(i));
        EXPECT_FALSE(text.empty());
        EXPECT_TRUE(seen.insert(text).second) << i;
    }
    EXPECT_EQ(message(AiConfigError::Busy), "Another Norvel application is saving AI settings. Try again shortly.");
    for (std::size_t i = 0; i < kAiRequestErrorCount; ++i)
        EXPECT_FALSE(message(static_cast<AiRequestError>(i)).empty()) << i;
    EXPECT_EQ(message(AiRequestError::TimedOut),
              "The connection test timed out after 20 seconds. No fallback request was sent.");
    // The context changes the wording of some messages and not others: TimedOut names the
    // operation, while Unreachable reads the same with or without a context.
    EXPECT_EQ(message(AiRequestError::TimedOut, RequestContext::Translation),
              "Translation timed out after 20 seconds. No fallback request was sent.");
    EXPECT_EQ(message(AiRequestError::Unreachable, RequestContext::Translation), message(AiRequestError::Unreachable));
    EXPECT_EQ(message(AiRequestError::Cancelled), "Translation was cancelled. No further sentence will be sent.");
}

TEST(AiConfigReader, RefusesWhatIsNotASettingsFile)
{
    const struct {
        std::string_view text;
        AiConfigError error;
    } cases[] = {
        {"[]", AiConfigError::Damaged},
        {R"({"version":"1"})", AiConfigError::Damaged},
        {R"({"version":1.0})", AiConfigError::Damaged},
        {R"({"version":-1})", AiConfigError::Damaged},
        {R"({})", AiConfigError::Damaged},
        {R"({"version":2})", AiConfigError::NewerVersion},
        {R"({"version":1,"profiles":[{"id":"ai-18446744073709551615","name":"L","model":"m"}]})",
         AiConfigError::LimitReached},
    };
    for (const auto& c : cases) {
        const auto got = read(c.text);
        ASSERT_FALSE(got.has_value()) << c.text;
        EXPECT_EQ(got.error(), c.error) << c.text;
    }
}

// Each file is accepted, and the number beside it is how many faults are counted. The revision and
// nextId pair shows that the count is not per field: both are wrong, yet they add one together.
TEST(AiConfigReader, CountsWhatItDrops)
{
    const struct {
        std::string_view text;
        std::uint64_t invalid;
    } cases[] = {
        {R"({"version":1})", 0},
        {R"({"version":1,"extra":true})", 1},
        {R"({"version":1,"revision":-1,"nextId":0})", 1},
        {R"({"version":1,"profiles":{}})", 1},
        {R"({"version":1,"generalInstructions":{"text":"bell\u0007"}})", 1},
        {R"({"version":1,"profiles":[{"id":"a","name":"A","model":"m","provider":"anthropic"}]})", 1},
        {R"({"version":1,"profiles":[{"id":"a","name":"A","model":"m","provider":"x","baseUrl":"http://api.x.com"}]})",
         1},
        {R"({"version":1,"profiles":[{"name":"A","model":"m"}]})", 1},
        {R"({"version":1,"profiles":[{"id":"a","name":"A","model":"m","colour":1}]})", 1},
        {R"({"version":1,"profiles":[{"id":"a","name":"A","model":"m","protocol":"soap"}]})", 1},
        {R"({"version":1,"catalogs":{"openRouter":{"providerId":"openrouter","source":"live"}}})", 1},
        {R"({"version":1,"migrations":{"app":{"profileIds":{"old":"ai-40"},"complete":false}}})", 1},
    };
    for (const auto& c : cases) {
        const auto got = read(c.text);
        ASSERT_TRUE(got.has_value()) << c.text;
        EXPECT_EQ(got->invalid_rows, c.invalid) << c.text;
    }
    // Bad counters fall back to their defaults, 0 for the revision and 1 for nextId, so the file
    // stays usable.
    const auto both = read(R"({"version":1,"revision":-1,"nextId":0})");
    EXPECT_EQ(both->revision, 0u);
    EXPECT_EQ(both->nextId, 1u);
}

// Missing fields are filled in rather than counted as faults. Without a provider the profile
// becomes a local ollama one, and its id pushes nextId past itself: ai-7 gives 8.
TEST(AiConfigReader, FillsAProfileFromItsProvider)
{
    const auto got = read(R"({"version":1,"profiles":[{"id":"ai-7","name":"Local","model":"llama3"}]})");
    ASSERT_TRUE(got.has_value());
    ASSERT_EQ(got->profiles.size(), 1u);
    const AiProfile& p = got->profiles[0];
    EXPECT_EQ(p.provider, "ollama");
    EXPECT_EQ(p.protocol, Protocol::ollama);
    EXPECT_EQ(p.baseUrl, "http://127.0.0.1:11434/v1");
    EXPECT_EQ(p.destination, Destination::local);
    EXPECT_FALSE(p.allowCloud);
    EXPECT_EQ(got->nextId, 8u);
    EXPECT_EQ(got->invalid_rows, 0u);
}

TEST(AiConfigReader, KeepsTheFirstOfRepeatsAndNormalises)
{
    // The first row is cloud because of its address, though it never says so. Row q asks for
    // allowCloud but is local, so the permission is cleared without being counted.
    const auto got = read(R"({"version":1,"profiles":[
        {"id":"p","name":"First","model":"m","provider":"openAiCompatible","baseUrl":"https://api.x.com/v1/"},
        {"id":"p","name":"Second","model":"m"},
        {"id":"q","name":"Local","model":"m","allowCloud":true},
        ["r","0","Array","ollama"]
    ]})");
    ASSERT_TRUE(got.has_value());
    ASSERT_EQ(got->profiles.size(), 2u);
    EXPECT_EQ(got->profiles[0].name, "First");
    EXPECT_EQ(got->profiles[0].baseUrl, "https://api.x.com/v1");
    EXPECT_EQ(got->profiles[0].destination, Destination::cloud);
    EXPECT_FALSE(got->profiles[1].allowCloud);
    EXPECT_EQ(got->invalid_rows, 2u);  // the repeat, and the array row whose revision is a string
}

TEST(AiConfigReader, TakesAtMostTheLimitOfProfiles)
{
    std::string text = R"({"version":1,"profiles":[)";
    // Builds ids p0 to p129, with a comma before each row but the first. That is 130 profiles
    // against a limit of 128, so 2 are counted as dropped.
    for (int i = 0; i < 130; ++i)
        text += (i ? "," : "") + std::string(R"({"id":"p)") + std::to_string(i) + R"(","name":"N","model":"m"})";
    text += "]}";
    const auto got = read(text);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->profiles.size(), 128u);
    EXPECT_EQ(got->invalid_rows, 2u);
}

// Ids mentioned in migrations count as used too, so ai-40 gives a nextId of 41. The profile's
// number is one more than 64 bits can hold; it is kept as an ordinary id and does not affect the
// counter, unlike the largest value that fits, which refuses the file.
TEST(AiConfigReader, MigrationsRaiseTheNextId)
{
    const auto got = read(R"({"version":1,"migrations":{"app":{"profileIds":{"old":"ai-40"},"complete":true}},
        "profiles":[{"id":"ai-18446744073709551616","name":"Big","model":"m"}]})");
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->nextId, 41u);
    EXPECT_EQ(got->invalid_rows, 0u);
}

TEST(AiConfigReader, PrunesRoutesAndResolvesThem)
{
    // The tasks separate two kinds of filtering. Unknown profiles, repeats and bad models are
    // removed while reading and counted; cl2 is a valid choice that resolving leaves out, because
    // its profile does not allow cloud use.
    const auto got = read(R"({"version":1,
        "profiles":[{"id":"loc","name":"L","model":"m"},
                    {"id":"cl","name":"C","model":"m","provider":"openAiCompatible","baseUrl":"https://api.x.com/v1","allowCloud":true},
                    {"id":"cl2","name":"C2","model":"m","provider":"openAiCompatible","baseUrl":"https://api.x.com/v1"}],
        "apps":{"writer":{"defaultProfile":"gone","tasks":{
            "strict":{"choices":[{"profileId":"cl"},{"profileId":"loc","model":"a"},{"profileId":"loc","model":"a"}]},
            "open":{"localOnly":false,"choices":[{"profileId":"cl"},{"profileId":"cl2"},{"profileId":"loc"},{"profileId":"nobody"},{"profileId":"loc","model":"bad model"}]},
            "bad task!":{"choices":[]}}}}})");
    ASSERT_TRUE(got.has_value());
    // The cleared default, the repeated pair, the unknown profile, the bad model, the bad task id.
    EXPECT_EQ(got->invalid_rows, 5u);
    // This task does not set localOnly, and the cloud choice cl is still left out, so local use is
    // the default. Of the two equal loc choices one survived reading, which leaves a single entry.
    const auto strict = resolve_task_route(*got, "writer", "strict");
    ASSERT_EQ(strict.size(), 1u);
    EXPECT_EQ(strict[0].first, "loc");
    EXPECT_EQ(*strict[0].second, "a");
    const auto open = resolve_task_route(*got, "writer", "open");
    // With localOnly off, cl passes because its profile has allowCloud, and loc follows in the
    // order written.
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[0].first, "cl");
    EXPECT_EQ(open[1].first, "loc");
    // An unknown task gives an empty route instead of an error.
    EXPECT_TRUE(resolve_task_route(*got, "writer", "none").empty());
    EXPECT_FALSE(ai_config_map_get(*got, "writer")->defaultProfile.has_value());
}

TEST(AiConfigWriter, WritesEveryKeyAndReadsBackTheSame)
{
    AiConfig config;
    AiProfile p = default_ai_profile();
    p.id = "ai-1";
    // The quotes in the name make the round trip cover string escaping as well.
    p.name = "Local \"model\"";
    p.model = "llama3:8b";
    config.profiles.push_back(p);
    // Has to be 2 for the comparison below to hold: reading back ai-1 raises nextId to 2, so a
    // config left at 1 would not equal its own copy.
    config.nextId = 2;
    config.generalInstructions.text = "Be brief.";
    Catalog catalog{"ollama", 10, "live", "", {{"llama3:8b", "Llama 3", 8192, {"text"}, {"text"}}}, true};
    config.catalogs.insert_or_assign("ollama", catalog);
    AppRoutes routes;
    routes.tasks.insert_or_assign("translate", TaskRoute{true, {{"ai-1", base::OptStr()}}});
    config.apps.insert_or_assign("writer", routes);
    const std::string text = ai_config_to_json(config);
    EXPECT_NE(text.find("\n  \"revision\": 0,"), std::string::npos) << text;
    // A choice without a model of its own is written as an explicit null, not left out.
    EXPECT_NE(text.find("\"model\": null"), std::string::npos) << text;
    EXPECT_LT(text.find("\"version\""), text.find("\"migrations\""));
    const auto back = read(text);
    ASSERT_TRUE(back.has_value()) << text;
    EXPECT_EQ(*back, config);
    // A file with just a version gives the default config, so new defaults have to agree between
    // the type and the reader.
    EXPECT_EQ(AiConfig(), *read(R"({"version":1})"));
}

// The counter starts at 1, so the first id is ai-1. The next candidate, ai-2, belongs to a profile
// and is skipped, giving ai-3 and leaving the counter at 4.
TEST(AiConfigIds, NextProfileIdSkipsTakenIds)
{
    AiConfig config;
    AiProfile p = default_ai_profile();
    p.id = "ai-2";
    config.profiles.push_back(p);
    EXPECT_EQ(*next_profile_id(config), "ai-1");
    EXPECT_EQ(*next_profile_id(config), "ai-3");
    EXPECT_EQ(config.nextId, 4u);
    // At the largest value another step would wrap round to zero and hand out old ids again, so
    // the call fails and leaves the counter as it was.
    config.nextId = std::numeric_limits<std::uint64_t>::max();
    EXPECT_EQ(next_profile_id(config).error(), AiConfigError::LimitReached);
    EXPECT_EQ(config.nextId, std::numeric_limits<std::uint64_t>::max());
}

TEST(AiChecks, BaseUrls)
{
    // Ports are judged by value: 065535 passes despite its leading zero, while 0 and 65536 are out
    // of range. A colon in the path is no port, so /x:y is accepted. The scheme has to be in lower
    // case, and queries, fragments, user names and percent signs are refused.
    const struct {
        std::string_view url;
        bool ok;
    } cases[] = {
        {"https://api.x.com/v1", true},  {"http://192.168.1.20:8080", true}, {"http://[::1]:11434/v1", true},
        {"https://a.b/c?d", false},      {"https://a.b/#f", false},          {"https://u@a.b", false},
        {"https://a.b/%20", false},      {"https://a.b/ x", false},          {"https://-a.b", false},
        {"https://a..b", false},         {"https://", false},                {"https://a.b:0", false},
        {"https://a.b:65536", false},    {"https://a.b:1:2", false},         {"HTTPS://a.b", false},
        {"https://a.b:065535/x:y", true}, {"https://a.b\\c", false},         {"ftp://a.b", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(check_base_url(c.url).has_value(), c.ok) << c.url;
    // The brackets belong to the URL syntax and are removed from the host, which is the form
    // is_local_host expects.
    EXPECT_EQ(check_base_url("http://[::1]:11434/v1")->host, "::1");
}

TEST(AiChecks, LocalHosts)
{
    // The addresses sit on the edges of the private ranges: 172.16 to 172.31 is local and 172.32
    // is not, and 192.168 is local while 192.169 is not. IPv6 addresses starting with fc or fd
    // count, but link-local fe80 does not.
    for (std::string_view host : {"localhost", "LOCALHOST", "10.1.2.3", "127.0.0.1", "172.16.0.1", "172.31.255.255",
                                  "192.168.0.1", "::1", "fd00::1", "fc00::"})
        EXPECT_TRUE(is_local_host(host)) << host;
    for (std::string_view host : {"172.32.0.1", "8.8.8.8", "fe80::1", "example.com", "192.169.0.1", "::2"})
        EXPECT_FALSE(is_local_host(host)) << host;
}

TEST(AiChecks, Profiles)
{
    AiProfile p = default_ai_profile();
    p.name = "Local";
    p.model = "llama3";
    EXPECT_TRUE(validate_profile(p));
    // Each case changes a fresh copy of one valid profile, so a refusal can come from that change
    // alone. The generic parameter is needed because every lambda has its own type.
    const auto fails = [&](auto change) {
        AiProfile q = p;
        change(q);
        return !validate_profile(q);
    };
    // The default destination is local, so a public address or a domain name is refused here.
    EXPECT_TRUE(fails([](AiProfile& q) { q.baseUrl = "http://8.8.8.8/v1"; }));
    EXPECT_TRUE(fails([](AiProfile& q) { q.baseUrl = "http://example.com/v1"; }));
    EXPECT_TRUE(fails([](AiProfile& q) {
        q.destination = Destination::cloud;
        q.baseUrl = "http://api.x.com";
    }));
    // A cloud destination needs https but not a public host, so even a loopback address is
    // accepted with it.
    EXPECT_FALSE(fails([](AiProfile& q) {
        q.destination = Destination::cloud;
        q.baseUrl = "https://127.0.0.1";
    }));
    // A variable name may contain letters, digits and underscores, but may not start with a digit.
    EXPECT_TRUE(fails([](AiProfile& q) { q.credentialEnv = "1KEY"; }));
    EXPECT_TRUE(fails([](AiProfile& q) { q.credentialEnv = "MY-KEY"; }));
    EXPECT_FALSE(fails([](AiProfile& q) { q.credentialEnv = "_My_Key2"; }));
    EXPECT_FALSE(fails([](AiProfile& q) { q.credentialEnv = "NORVEL_KEYRING_" + std::string(64, 'A'); }));
    // Each letter takes two bytes in UTF-8, so the name has 80 characters in 160 bytes and is
    // accepted; a limit of 80 bytes would refuse it. One more character is too many.
    std::string arabic;
    for (int i = 0; i < 80; ++i)
        arabic += "\xd8\xb9";
    EXPECT_FALSE(fails([&](AiProfile& q) { q.name = arabic; }));
    EXPECT_TRUE(fails([&](AiProfile& q) { q.name = arabic + "a"; }));
    EXPECT_TRUE(fails([](AiProfile& q) { q.name = "   "; }));
    EXPECT_TRUE(fails([](AiProfile& q) { q.name = "a\tb"; }));
    EXPECT_TRUE(fails([](AiProfile& q) { q.model = "a b"; }));
    EXPECT_TRUE(fails([](AiProfile& q) { q.model = "http://x"; }));
    EXPECT_TRUE(fails([](AiProfile& q) { q.model = std::string(257, 'm'); }));
    EXPECT_FALSE(fails([](AiProfile& q) { q.model = "org/model:tag~1"; }));

    AiProfile n = p;
    // Normalising trims the outer spaces and then both trailing slashes, not just one. The cloud
    // permission is dropped because the profile's destination is local.
    n.baseUrl = "  http://127.0.0.1:11434/v1//  ";
    n.allowCloud = true;
    normalize_profile(n);
    EXPECT_EQ(n.baseUrl, "http://127.0.0.1:11434/v1");
    EXPECT_FALSE(n.allowCloud);
}

TEST(AiChecks, InstructionsAndCatalogs)
{
    EXPECT_TRUE(validate_instruction_text(std::nullopt));
    // The limit is 32768 bytes inclusive, so one byte more is refused.
    EXPECT_TRUE(validate_instruction_text(std::string(32768, 'a')));
    EXPECT_FALSE(validate_instruction_text(std::string(32769, 'a')));
    EXPECT_FALSE(validate_instruction_text("a\x07"));
    // These two bytes encode the control character U+0085, so the check has to look at decoded
    // characters and not just at single bytes below 0x20. Tab, carriage return and line feed are
    // the exceptions that stay allowed.
    EXPECT_FALSE(validate_instruction_text("a\xc2\x85"));
    EXPECT_TRUE(validate_instruction_text("a\tb\r\nc"));

    Catalog c{"ollama", 0, "live", "", {{"a", "A", std::nullopt, {}, {}}}, false};
    EXPECT_TRUE(validate_catalog(c));
    // Model ids have to be unique within a catalog.
    Catalog twice = c;
    twice.models.push_back(c.models[0]);
    EXPECT_FALSE(validate_catalog(twice));
    Catalog many = c;
    // Each of the two lists below goes too far on its own count: 17 modalities for one model here,
    // then 4097 models in one catalog.
    many.models[0].inputModalities.assign(17, "text");
    EXPECT_FALSE(validate_catalog(many));
    Catalog big = c;
    big.models.clear();
    for (int i = 0; i < 4097; ++i)
        big.models.push_back({"m" + std::to_string(i), "M", std::nullopt, {}, {}});
    EXPECT_FALSE(validate_catalog(big));
    Catalog plain = c;
    // An empty source address was accepted in the base catalog, but one that is given may not be
    // plain http to a public host.
    plain.sourceUrl = "http://api.x.com";
    EXPECT_FALSE(validate_catalog(plain));
}

}
}
