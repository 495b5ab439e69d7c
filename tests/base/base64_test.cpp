/*
 * Pins down which texts base64_decode accepts and what base64_encode writes. A table runs each
 * text under both padding rules, so one row shows where Required and Optional part ways. A loop
 * then feeds encoder output back into the decoder.
 */
#include "base/base64.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::base {
namespace {

// Turns the decoded bytes into text so that rows compare as strings. An empty input gives an empty
// string, while a refusal stays std::nullopt.
std::optional<std::string> decoded_text(std::string_view text, Base64Padding padding)
{
    const auto bytes = base64_decode(text, padding);
    if (!bytes)
        return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

TEST(Base64, DecodesOnlyTheCanonicalForm)
{
    struct Case {
        std::string_view text;
        std::optional<std::string> required;  // with padding required
        std::optional<std::string> optional;  // with padding optional
    };
    const Case cases[] = {
        {"", std::string(), std::string()},
        {"aGk=", std::string("hi"), std::string("hi")},
        {"aGk/", std::string("hi?"), std::string("hi?")},
        {"YQ==", std::string("a"), std::string("a")},
        {"YQ", std::nullopt, std::string("a")},
        {"aGk", std::nullopt, std::string("hi")},
        {"Y", std::nullopt, std::nullopt},
        {"Y===", std::nullopt, std::nullopt},
        {"a=bc", std::nullopt, std::nullopt},
        {"aGk=aGk=", std::nullopt, std::nullopt},
        {"aG k", std::nullopt, std::nullopt},
        {"aGk=\n", std::nullopt, std::nullopt},
        {"YR==", std::nullopt, std::nullopt},  // tail bits set: "YQ==" is the one text of "a"
        {"aGl=", std::nullopt, std::nullopt},
        {"YR", std::nullopt, std::nullopt},
        {"YQ=", std::nullopt, std::nullopt},
        {"-_==", std::nullopt, std::nullopt},  // the URL alphabet is another codec
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(decoded_text(c.text, Base64Padding::Required), c.required);
        EXPECT_EQ(decoded_text(c.text, Base64Padding::Optional), c.optional);
    }
}

TEST(Base64, EncodingRoundTripsEveryTailLength)
{
    std::vector<std::uint8_t> bytes;
    for (int n = 0; n < 70; ++n) {
        SCOPED_TRACE(n);
        const std::string text = base64_encode(bytes);
        EXPECT_EQ(text.size() % 4, 0U);
        EXPECT_EQ(base64_decode(text), bytes);
        // The lengths checked run from 0 to 69, so each remainder modulo 3 comes up. The cast
        // wraps: n = 1 appends 292 - 256 = 36.
        bytes.push_back(static_cast<std::uint8_t>(n * 37 + 255));
    }
    // The bits 11111011 11111111 split into 62, 63 and, with two zero bits added, 60: '+', '/' and
    // '8', then one '='.
    EXPECT_EQ(base64_encode(std::vector<std::uint8_t>{0xFB, 0xFF}), "+/8=");
}

}
}
