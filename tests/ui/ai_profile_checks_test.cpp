/*
 * Pins down which AI profiles are accepted, from the single id up to a whole settings value read
 * from JSON. The validation tables start from one valid local profile and replace only the fields
 * under test, so a refusal points at the field the row changed. The last test joins the rules: the
 * reader drops entries that break the id or endpoint rules and keeps the remaining ones.
 */
#include "ui/state/ai_profile_checks.h"

#include "json/value.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::ui {
namespace {

// The base has to pass validation by itself, or the rows that expect a refusal would pass for the
// wrong reason. It leaves allowCloud unset, which the plain http address on localhost relies on.
Profile local_profile()
{
    Profile p;
    p.id = "profile-1";
    p.name = "Desk";
    p.model = "llama3.1:8b";
    p.baseUrl = "http://localhost:11434/v1";
    return p;
}

TEST(ParseProfileId, TakesOnlyProfileAndANonZeroNumberWithin64Bits)
{
    struct Case {
        std::string_view id;
        std::optional<std::uint64_t> number;
    };
    // Leading zeros are accepted, so "profile-0042" gives 42, but a value of zero is not. The two
    // overflow rows catch different slips: 18446744073709551616 would wrap to 0 and could be
    // refused merely as zero, while 99999999999999999999 would wrap to 7766279631452241919 and
    // pass for a real id unless overflow itself is detected.
    const Case cases[] = {
        {"profile-1", 1},
        {"profile-0042", 42},
        {"profile-18446744073709551615", UINT64_MAX},
        {"profile-", std::nullopt},
        {"profile-0", std::nullopt},
        {"profile-000", std::nullopt},
        {"profile-1a", std::nullopt},
        {"profile- 1", std::nullopt},
        {"profile-+1", std::nullopt},
        {"Profile-1", std::nullopt},
        {"profile-18446744073709551616", std::nullopt},  // one past 64 bits must not wrap to 0
        {"profile-99999999999999999999", std::nullopt},
        {"p1", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(parse_profile_id(c.id), c.number);
    }
}

TEST(ValidateAiProfile, ChecksNameModelAndCredentialVariable)
{
    struct Case {
        std::string name, model, credential;
        bool ok;
    };
    // Limits are tested on both sides: 80 and 81 characters for the name, 128 and 129 for the
    // model. An empty credential variable is accepted, but an empty model or a name of spaces
    // alone is not. A credential name takes capitals, digits and underscores and may not begin
    // with a digit.
    const Case cases[] = {
        {std::string(80, 'a'), "m", "", true},
        {std::string(81, 'a'), "m", "", false},
        // Eighty Arabic letters are 160 bytes but eighty characters.
        {[] { std::string s; for (int i = 0; i < 80; ++i) s += "\u0628"; return s; }(), "m", "", true},
        {"   ", "m", "", false},
        {"Desk\tmodel", "m", "", false},
        {"Desk\u0085", "m", "", false},
        {"Desk", "llama3.1:8b", "", true},
        {"Desk", "org/model-name_v2", "", true},
        {"Desk", "llama 3", "", false},
        {"Desk", "", "", false},
        {"Desk", std::string(128, 'm'), "", true},
        {"Desk", std::string(129, 'm'), "", false},
        {"Desk", "model~1", "", false},
        {"Desk", "m", "MY_PROVIDER_KEY_2", true},
        {"Desk", "m", "_KEY", true},
        {"Desk", "m", "my_key", false},
        {"Desk", "m", "2KEY", false},
        {"Desk", "m", "KEY-2", false},
        {"Desk", "m", std::string(129, 'K'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " | " + c.model + " | " + c.credential);
        Profile p = local_profile();
        p.name = c.name;
        p.model = c.model;
        p.credentialEnv = c.credential;
        EXPECT_EQ(validate_ai_profile(p), c.ok);
    }
}

TEST(ValidateAiProfile, KeepsEndpointsWellFormedAndLocalUnlessCloudIsAllowed)
{
    struct Case {
        std::string_view url;
        bool allow_cloud;
        bool ok;
    };
    const Case cases[] = {
        {"http://localhost:11434/v1", false, true},
        {"http://LocalHost:11434", false, true},
        {"http://192.168.1.20:8080/v1", false, true},
        {"http://172.31.0.5", false, true},
        {"http://10.0.0.7:+80", false, true},
        {"http://[::1]:11434/v1", false, true},
        {"http://[fd00::1]", false, true},
        {"http://127.0.0.1:0", false, true},
        {"http://172.32.0.5", false, false},
        {"http://169.254.1.1", false, false},
        {"http://[fe80::1]", false, false},
        {"http://[::ffff:127.0.0.1]", false, false},
        {"https://api.example.com/v1", false, false},
        {"https://api.example.com/v1", true, true},
        {"http://api.example.com/v1", true, false},
        {"http://localhost:11434", true, false},  // cloud leave asks for an encrypted connection
        // Malformed whatever the cloud leave says.
        {"https://user@api.example.com", true, false},
        {"https://api.example.com/v1?x=1", true, false},
        {"https://api.example.com/v1#top", true, false},
        {"https://api.example.com/a%20b", true, false},
        {"https://api.example.com\\v1", true, false},
        {"https://api.example.com:", true, false},
        {"https://api.example.com:65535", true, true},
        {"https://api.example.com:65536", true, false},
        {"https://api.example.com:443:1", true, false},
        {"https://-api.example.com", true, false},
        {"https://api-.example.com", true, false},
        {"https://api..example.com", true, false},
        {"https://.example.com", true, false},
        {"https://example.com.", true, false},
        {"https://exa_mple.com", true, false},
        {"https:///v1", true, false},
        {"https://", true, false},
        {"ftp://api.example.com", true, false},
        {"HTTPS://api.example.com", true, false},
        {"https://api.example.com/a b", true, false},
        {"https://api.example.com/a\u00A0b", true, false},
        {"https://api.example.com/a\u3000b", true, false},
        {"http://[::1", false, false},
        {"http://[::1]x", false, false},
        {"http://[::1]:", false, false},
        {"http://[not-an-address]", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.url) + (c.allow_cloud ? " (cloud allowed)" : ""));
        Profile p = local_profile();
        p.baseUrl = std::string(c.url);
        p.allowCloud = c.allow_cloud;
        EXPECT_EQ(validate_ai_profile(p), c.ok);
    }
    Profile long_url = local_profile();
    long_url.baseUrl = "http://localhost/" + std::string(2048 - 17, 'a');
    EXPECT_TRUE(validate_ai_profile(long_url));
    long_url.baseUrl += "a";
    EXPECT_FALSE(validate_ai_profile(long_url));
}

// A label is the text between dots. The empty host counts as one empty label and "a." as a label
// followed by an empty one, while a hyphen inside a label, as in "my-host", is fine.
TEST(HostLabelsInvalid, FindsEmptyLabelsAndLabelsWithAnOuterHyphen)
{
    EXPECT_FALSE(host_labels_invalid("api.example.com"));
    EXPECT_FALSE(host_labels_invalid("my-host"));
    EXPECT_TRUE(host_labels_invalid(""));
    EXPECT_TRUE(host_labels_invalid("a..b"));
    EXPECT_TRUE(host_labels_invalid("a.-b"));
    EXPECT_TRUE(host_labels_invalid("a-.b"));
    EXPECT_TRUE(host_labels_invalid("a."));
}

// Of the five entries two remain: profile-2 is a remote address without allowCloud, the second
// profile-1 repeats an id, and "desk" is not a valid id. A refused entry is left out without
// failing the whole read.
TEST(AiProfilesReader, KeepsOnlyCheckedProfilesAndTheFirstOfARepeatedId)
{
    const auto value = json::parse(R"({"profiles": [
        {"id": "profile-1", "name": "Desk", "model": "m1", "baseUrl": "http://localhost:11434"},
        {"id": "profile-2", "name": "Leak", "model": "m2", "baseUrl": "https://api.example.com"},
        {"id": "profile-1", "name": "Again", "model": "m3", "baseUrl": "http://localhost:11434"},
        {"id": "desk", "name": "Bad id", "model": "m4", "baseUrl": "http://localhost:11434"},
        {"id": "profile-3", "name": "Remote", "model": "m5", "baseUrl": "https://api.example.com", "allowCloud": true}
    ], "defaultProfile": "profile-2", "nextId": 4})");
    ASSERT_TRUE(value);
    const auto read = ai_profiles_from_json(*value);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->profiles.size(), 2u);
    EXPECT_EQ(read->profiles[0].name, "Desk");
    EXPECT_EQ(read->profiles[1].name, "Remote");
    EXPECT_EQ(read->nextId, 4u);
    EXPECT_FALSE(read->defaultProfile) << "the default named a profile that was left out";
}

}
}
