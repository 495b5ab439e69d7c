/*
 * Posts JSON to a scripted local server and checks both sides of the exchange: what the server
 * received and what the caller gets back. The key and the cancel flag are checked before a
 * connection is made, so those refusals leave no request on the server. Once a complete reply has
 * arrived, even an error status counts as success here and is left to the caller to judge. Errors
 * stand for a refused, cancelled, oversized, broken, late or unreachable exchange.
 */
#include "ai-config/exchange.h"

#include "support/ai_provider.h"

#include <gtest/gtest.h>

namespace calvera::ai {
namespace {

using testing_support::AiProviderStandIn;
using testing_support::ScriptedReply;

// The true is the flag that lets this endpoint use plain http, which the local server needs. The
// last case sets it to false.
ProviderEndpoint local(const AiProviderStandIn& server, std::string_view path, AuthStyle auth)
{
    return ProviderEndpoint{server.base_url() + std::string(path), true, auth};
}

// The keys are set as b, then a, on purpose: the body is expected on the wire with a first, so the
// sent text does not depend on insertion order.
json::Value sample_body()
{
    json::Value v = json::Value::object();
    v.set("b", 1);
    v.set("a", json::Value::array({true, nullptr}));
    return v;
}

TEST(AiExchange, SendsTheFixedHeadersThenTheKeyOfItsStyle)
{
    AiProviderStandIn server;
    server.answer("/v1/chat", ScriptedReply{200, R"({"ok":true})"});
    const std::atomic<bool> cancel{false};
    // Each style must send its own header and none of the others. NoAuth is also handed a key,
    // which must then appear in no header.
    const struct {
        AuthStyle auth;
        std::vector<std::pair<std::string, std::string>> expected;
        std::vector<std::string> absent;
    } cases[] = {
        {AuthStyle::Bearer, {{"authorization", "Bearer sk-test-1"}}, {"x-api-key", "x-goog-api-key"}},
        {AuthStyle::AnthropicKey, {{"x-api-key", "sk-test-1"}, {"anthropic-version", "2023-06-01"}},
         {"authorization"}},
        {AuthStyle::GoogleKey, {{"x-goog-api-key", "sk-test-1"}}, {"authorization", "x-api-key"}},
        {AuthStyle::NoAuth, {}, {"authorization", "x-api-key", "x-goog-api-key"}},
    };
    for (const auto& c : cases) {
        const auto reply = post_json(local(server, "/v1/chat", c.auth), std::string("sk-test-1"), sample_body(), cancel);
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->status, 200);
        EXPECT_EQ(reply->body, R"({"ok":true})");
        // The server collects the requests of the whole loop, so the last one belongs to this
        // case.
        const auto req = server.requests().back();
        EXPECT_EQ(req.method, "POST");
        EXPECT_EQ(req.path, "/v1/chat");
        EXPECT_EQ(req.body, R"({"a":[true,null],"b":1})");
        EXPECT_EQ(req.header("accept"), "application/json");
        EXPECT_EQ(req.header("accept-encoding"), "identity");
        EXPECT_EQ(req.header("content-type"), "application/json");
        std::vector<std::string> order;
        for (const auto& [name, value] : req.headers)
            order.push_back(name);
        // A header that is absent gets the position one past the end, so a missing accept or
        // accept-encoding fails the comparisons below.
        const auto at = [&](const std::string& n) { return std::find(order.begin(), order.end(), n) - order.begin(); };
        EXPECT_LT(at("accept"), at("accept-encoding"));
        EXPECT_LT(at("accept-encoding"), at("content-type"));
        for (const auto& [name, value] : c.expected)
            EXPECT_EQ(req.header(name), value) << name;
        for (const auto& name : c.absent)
            EXPECT_FALSE(req.has_header(name)) << name;
    }
}

TEST(AiExchange, RefusesBadKeysAndCancelledRequestsBeforeConnecting)
{
    AiProviderStandIn server;
    server.answer("/x", ScriptedReply{200, "{}"});
    std::atomic<bool> cancel{false};
    const auto endpoint = local(server, "/x", AuthStyle::Bearer);
    // Refused are an empty key, one of 8193 bytes, one pasted with its scheme word and a space,
    // and one with a non-ASCII letter. The next check shows that 8192 bytes still pass.
    for (const std::string& key : {std::string(), std::string(8193, 'k'), std::string("Bearer abc"), std::string("k\xc3\xa9")})
        EXPECT_EQ(post_json(endpoint, key, sample_body(), cancel).error(), ProviderError::InvalidCredential);
    EXPECT_TRUE(post_json(endpoint, std::string(8192, 'k'), sample_body(), cancel).has_value());
    cancel = true;
    EXPECT_EQ(post_json(endpoint, std::nullopt, sample_body(), cancel).error(), ProviderError::Cancelled);
    // Only the 8192-byte key led to a request; the four bad keys and the cancelled call never
    // reached the server.
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST(AiExchange, ErrorStatusesComeBackAsReplies)
{
    AiProviderStandIn server;
    server.answer("/401", ScriptedReply{401, R"({"error":{"message":"bad key"}})"});
    server.answer("/429", ScriptedReply{429, R"({"error":"slow down"})", {"Retry-After: 7"}});
    server.answer("/500", ScriptedReply{500, "oops"});
    const std::atomic<bool> cancel{false};
    for (const auto& [path, status] : {std::pair{"/401", 401}, {"/429", 429}, {"/500", 500}}) {
        const auto reply = post_json(local(server, path, AuthStyle::NoAuth), std::nullopt, sample_body(), cancel);
        ASSERT_TRUE(reply.has_value()) << path;
        EXPECT_EQ(reply->status, status);
    }
    // The body of an error reply is passed on unchanged, so a caller can still read the provider's
    // message.
    EXPECT_EQ(post_json(local(server, "/401", AuthStyle::NoAuth), std::nullopt, sample_body(), cancel)->body,
              R"({"error":{"message":"bad key"}})");
}

TEST(AiExchange, BoundsTheReplyAndItsTime)
{
    AiProviderStandIn server;
    // A body of exactly the limit is accepted and one byte more is refused.
    server.answer("/exact", ScriptedReply{200, std::string(kReplyBodyLimit, 'a')});
    server.answer("/over", ScriptedReply{200, std::string(kReplyBodyLimit + 1, 'a')});
    ScriptedReply unannounced{200, std::string(kReplyBodyLimit + 10, 'a')};
    // The end of this body is marked by closing the connection and not by a length, so the limit
    // has to be enforced while reading.
    unannounced.close_delimited = true;
    server.answer("/unannounced", unannounced);
    ScriptedReply cut{200, R"({"choices":[{"message":{"content":"hello"}}]})"};
    // The connection ends after 12 bytes, in the middle of the reply. Such a fragment must be an
    // error and not a short success.
    cut.cut_after = 12;
    server.answer("/cut", cut);
    ScriptedReply slow{200, "{}"};
    // The server waits 1500 ms while the call below allows 300 ms, so the time limit is reached
    // long before the reply.
    slow.delay = std::chrono::milliseconds(1500);
    server.answer("/slow", slow);
    const std::atomic<bool> cancel{false};
    const auto post = [&](std::string_view path, ExchangeLimits limits = {}) {
        return post_json(local(server, path, AuthStyle::NoAuth), std::nullopt, sample_body(), cancel, limits);
    };
    EXPECT_EQ(post("/exact")->body.size(), kReplyBodyLimit);
    EXPECT_EQ(post("/over").error(), ProviderError::InputTooLarge);
    EXPECT_EQ(post("/unannounced").error(), ProviderError::InputTooLarge);
    EXPECT_EQ(post("/cut").error(), ProviderError::InvalidResponse);
    EXPECT_EQ(post("/slow", ExchangeLimits{std::chrono::milliseconds(300), std::chrono::milliseconds(300)}).error(),
              ProviderError::TimedOut);
}

TEST(AiExchange, PlainHttpOnlyForTheLocalServer)
{
    AiProviderStandIn server;
    server.answer("/x", ScriptedReply{200, "{}"});
    const std::atomic<bool> cancel{false};
    // The address is the same working server; only the flag differs. The empty request list shows
    // that the refusal came before anything was sent.
    ProviderEndpoint remote{server.base_url() + "/x", false, AuthStyle::Bearer};
    EXPECT_EQ(post_json(remote, std::string("k"), sample_body(), cancel).error(), ProviderError::Unreachable);
    EXPECT_TRUE(server.requests().empty());
    // The http flag is set here, so this failure comes from the connection itself: nothing is
    // expected to listen on port 1.
    ProviderEndpoint nobody{"http://127.0.0.1:1/v1", true, AuthStyle::NoAuth};
    EXPECT_EQ(post_json(nobody, std::nullopt, sample_body(), cancel).error(), ProviderError::Unreachable);
}

}
}
