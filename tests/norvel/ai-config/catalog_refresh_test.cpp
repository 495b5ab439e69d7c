/*
 * Exercises the fetching of provider model lists, from choosing an endpoint to collecting the
 * result. A request is first mapped to an endpoint or refused; the fetch then gives a built-in
 * list, or needs a usable credential before it can ask the provider. Replies are tested by handing
 * fetch_model_list_at the address of a scripted server, which bypasses the rules on official
 * addresses. Background refreshes go through a slot that stays occupied until its result is polled
 * or the refresh is cancelled.
 */
#include "ai-config/catalog_refresh.h"

#include "base/env.h"
#include "support/ai_provider.h"

#include <gtest/gtest.h>

#include <thread>

namespace calvera::ai {
namespace {

using testing_support::AiProviderStandIn;
using testing_support::ScriptedReply;

TEST(AiCatalogRefresh, EndpointsPerProvider)
{
    // The rows pin down how addresses are rewritten. A trailing slash is dropped before the path
    // is added, so v1beta/ becomes v1beta/models, and the miniMax /anthropic path is replaced by
    // /v1/models. Matching is strict: ollama is accepted at [::1] but refused at localhost, and
    // OpenRouter with a capital O is not a known provider id.
    const struct {
        CatalogRefreshRequest request;
        std::optional<ModelListEndpoint> endpoint;
        // The default lets a refused row leave the error out unless it expects a different one, as
        // the last row does.
        CatalogError error = CatalogError::UnofficialEndpoint;
    } cases[] = {
        {{"gemini", "https://generativelanguage.googleapis.com/v1beta/", ""},
         ModelListEndpoint{"https://generativelanguage.googleapis.com/v1beta/models?pageSize=1000", false, false,
                           ModelListAuth::GoogApiKey}},
        {{"anthropic", "https://api.anthropic.com/v1", ""},
         ModelListEndpoint{"https://api.anthropic.com/v1/models?limit=1000", false, false, ModelListAuth::Bearer}},
        {{"openRouter", "https://openrouter.ai/api/v1", ""},
         ModelListEndpoint{"https://openrouter.ai/api/v1/models", false, false, ModelListAuth::None}},
        {{"glm", "https://api.z.ai/api/paas/v4", ""},
         ModelListEndpoint{"https://api.z.ai/api/paas/v4/models", false, true, ModelListAuth::Bearer}},
        {{"miniMax", "https://api.minimax.io/anthropic", ""},
         ModelListEndpoint{"https://api.minimax.io/v1/models", false, false, ModelListAuth::Bearer}},
        {{"ollama", "http://[::1]:11434/v1", ""},
         ModelListEndpoint{"http://[::1]:11434/v1/models", true, false, ModelListAuth::None}},
        {{"ollama", "http://localhost:11434/v1", ""}, std::nullopt},
        {{"deepSeek", "https://api.deepseek.com/v1", ""}, std::nullopt},
        {{"openAiCompatible", "https://proxy.example.com/v1", ""}, std::nullopt},
        {{"OpenRouter", "https://openrouter.ai/api/v1", ""}, std::nullopt, CatalogError::UnsupportedProvider},
    };
    for (const auto& c : cases) {
        const auto got = model_list_endpoint(c.request);
        if (c.endpoint) {
            // ASSERT rather than EXPECT, because the next line dereferences the result and must
            // not run without a value.
            ASSERT_TRUE(got.has_value()) << c.request.provider_id;
            EXPECT_EQ(*got, *c.endpoint) << c.request.provider_id;
        } else {
            ASSERT_FALSE(got.has_value()) << c.request.base_url;
            EXPECT_EQ(got.error(), c.error) << c.request.base_url;
        }
    }
}

TEST(AiCatalogRefresh, BuiltInListsNeedNoRequestAndCredentialsAreResolvedFirst)
{
    const std::atomic<bool> cancel{false};
    // This succeeds although the test never sets the named variable, so a built-in list must not
    // depend on a credential being present.
    const auto glm = fetch_model_catalog({"glm", "https://api.z.ai/api/paas/v4", "ZAI_API_KEY"}, cancel);
    ASSERT_TRUE(glm.has_value());
    EXPECT_EQ(glm->source, CatalogSource::BuiltIn);
    EXPECT_EQ(glm->models.size(), 4u);
    // The key variable goes through two bad states, absent and then containing a space, and each
    // has its own error. Both tell the user what to correct without a provider having to answer.
    ASSERT_TRUE(base::env::unset("CALVERA_TEST_LIST_KEY"));
    EXPECT_EQ(fetch_model_catalog({"deepSeek", "https://api.deepseek.com", "CALVERA_TEST_LIST_KEY"}, cancel).error(),
              CatalogError::CredentialMissing);
    ASSERT_TRUE(base::env::set("CALVERA_TEST_LIST_KEY", "two words"));
    EXPECT_EQ(fetch_model_catalog({"deepSeek", "https://api.deepseek.com", "CALVERA_TEST_LIST_KEY"}, cancel).error(),
              CatalogError::CredentialInvalid);
    // The environment is shared by the whole process, so the variable is removed again before
    // later tests run.
    ASSERT_TRUE(base::env::unset("CALVERA_TEST_LIST_KEY"));
    // Cancellation wins even where no request would be made: the same glm address that succeeded
    // above now gives Cancelled.
    std::atomic<bool> cancelled{true};
    EXPECT_EQ(fetch_model_catalog({"glm", "https://api.z.ai/api/paas/v4", ""}, cancelled).error(),
              CatalogError::Cancelled);
}

TEST(AiCatalogRefresh, ReadsTheStandInsListsAndMapsItsErrors)
{
    AiProviderStandIn server;
    // Two details of this reply drive the checks below. The models/ prefix is stripped from the
    // name, so models/gemini-x becomes the id gemini-x, and the presence of nextPageToken makes
    // the result incomplete.
    server.answer("/v1beta/models?pageSize=1000",
                  ScriptedReply{200, R"({"models":[{"name":"models/gemini-x","displayName":"Gemini X","inputTokenLimit":1048576},
                                {"name":"models/leaky","displayName":"AIzaTESTKEY"}],"nextPageToken":"p2"})"});
    server.answer("/v1/models?limit=1000",
                  ScriptedReply{200, R"({"data":[{"id":"claude-z","display_name":"Claude Z"}],"has_more":false})"});
    server.answer("/401", ScriptedReply{401, "{}"});
    server.answer("/429", ScriptedReply{429, "{}", {"Retry-After: 5"}});
    server.answer("/500", ScriptedReply{500, "{}"});
    // The JSON stops in the middle of an object, so the transfer succeeds and parsing has to fail.
    server.answer("/malformed", ScriptedReply{200, "{\"data\":[{\"id\":"});
    ScriptedReply cut{200, R"({"data":[{"id":"a"}]})"};
    cut.cut_after = 5;
    server.answer("/cut", cut);
    ScriptedReply slow{200, R"({"data":[]})"};
    // The delay must stay well above the 400 ms limits set below; at 1200 ms the request gives up
    // long before the reply is due.
    slow.delay = std::chrono::milliseconds(1200);
    server.answer("/slow", slow);
    const std::atomic<bool> cancel{false};
    const ExchangeLimits quick{std::chrono::milliseconds(400), std::chrono::milliseconds(400)};

    // The base URL in the request is empty because the endpoint already carries the full address.
    // The key passed here equals the display name of the second scripted model, which is why one
    // model of two remains.
    const auto gemini = fetch_model_list_at(
        {"gemini", "", ""},
        ModelListEndpoint{server.base_url() + "/v1beta/models?pageSize=1000", true, false, ModelListAuth::GoogApiKey},
        std::string("AIzaTESTKEY"), cancel, quick);
    ASSERT_TRUE(gemini.has_value());
    ASSERT_EQ(gemini->models.size(), 1u);  // the entry carrying the key is dropped
    EXPECT_EQ(gemini->models[0].id, "gemini-x");
    EXPECT_EQ(gemini->models[0].contextTokens, 1048576u);
    EXPECT_FALSE(gemini->complete);
    // The stored source address has lost its query string, so ?pageSize=1000 is not part of it.
    EXPECT_EQ(gemini->source_url, server.base_url() + "/v1beta/models");
    // The last recorded request is the one just made, so it has to be read before the next fetch.
    // This provider gets its key in a header of its own, and no authorization header may go along
    // with it.
    auto sent = server.requests().back();
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.header("x-goog-api-key"), "AIzaTESTKEY");
    EXPECT_FALSE(sent.has_header("authorization"));

    const auto anthropic = fetch_model_list_at(
        {"anthropic", "", ""},
        ModelListEndpoint{server.base_url() + "/v1/models?limit=1000", true, false, ModelListAuth::Bearer},
        std::string("sk-ant"), cancel, quick);
    ASSERT_TRUE(anthropic.has_value());
    // Here has_more is false, so the list counts as complete, unlike the one above.
    EXPECT_TRUE(anthropic->complete);
    sent = server.requests().back();
    EXPECT_EQ(sent.header("authorization"), "Bearer sk-ant");
    EXPECT_EQ(sent.header("anthropic-version"), "2026-10-21");

    // Several failures share one error on purpose of the caller's view: a 500 status, broken JSON
    // and a body cut short each give InvalidCatalog, while 401, 429 and a timeout stay distinct.
    const struct {
        std::string path;
        CatalogError error;
    } errors[] = {
        {"/401", CatalogError::Unauthorized},   {"/429", CatalogError::RateLimited},
        {"/500", CatalogError::InvalidCatalog}, {"/malformed", CatalogError::InvalidCatalog},
        {"/cut", CatalogError::InvalidCatalog}, {"/slow", CatalogError::TimedOut},
    };
    for (const auto& e : errors) {
        const auto got = fetch_model_list_at({"deepSeek", "", ""},
                                             ModelListEndpoint{server.base_url() + e.path, true, false, ModelListAuth::None},
                                             std::nullopt, cancel, quick);
        ASSERT_FALSE(got.has_value()) << e.path;
        EXPECT_EQ(got.error(), e.error) << e.path;
    }
    // Relies on nothing listening on port 1 of the loopback address, so the connection itself
    // fails and no status is ever received.
    EXPECT_EQ(fetch_model_list_at({"deepSeek", "", ""},
                                  ModelListEndpoint{"http://127.0.0.1:1/v1/models", true, false, ModelListAuth::None},
                                  std::nullopt, cancel, quick)
                  .error(),
              CatalogError::Unreachable);
}

// A stored catalog replaces the built-in models once it has an entry. With no catalog the chooser
// shows 2, with an empty one still 2, and with one stored model exactly that 1, so the lists are
// not merged.
TEST(AiCatalogRefresh, AnEmptyStoredListKeepsTheBuiltInModels)
{
    AiConfig config;
    EXPECT_EQ(chooser_models(config, "deepSeek").size(), 2u);
    config.catalogs.insert_or_assign("deepSeek", Catalog{"deepSeek", 1, "live", "", {}, true});
    EXPECT_EQ(chooser_models(config, "deepSeek").size(), 2u);
    config.catalogs.insert_or_assign("deepSeek",
                                     Catalog{"deepSeek", 1, "live", "", {{"deepseek-new", "New", std::nullopt, {}, {}}}, true});
    ASSERT_EQ(chooser_models(config, "deepSeek").size(), 1u);
    EXPECT_EQ(chooser_models(config, "deepSeek")[0].id, "deepseek-new");
}

TEST(AiCatalogRefresh, RefreshesRunInTheBackgroundOnePerSlot)
{
    CatalogRefreshSlot slot;
    EXPECT_FALSE(poll_catalog_refresh(slot).has_value());
    EXPECT_EQ(spawn_catalog_refresh(slot, {"glm", "https://api.z.ai/api/paas/v4/", ""}), std::nullopt);
    // Busy until its result is collected, however soon the worker is done.
    EXPECT_EQ(spawn_catalog_refresh(slot, {"glm", "https://api.z.ai/api/paas/v4", ""}), CatalogError::AlreadyRunning);
    std::optional<CatalogRefreshResult> result;
    // Polling does not block, so the loop waits in steps of 10 ms and gives up after 500 tries,
    // about 5 seconds, instead of hanging on a worker that never finishes.
    for (int i = 0; i < 500 && !result; ++i) {
        result = poll_catalog_refresh(slot);
        if (!result)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(result.has_value());
    // There are two layers to unwrap: the outer optional says that a result arrived, the inner one
    // whether the refresh succeeded.
    ASSERT_TRUE(result->has_value());
    EXPECT_EQ((*result)->source, CatalogSource::BuiltIn);
    EXPECT_FALSE((*result)->models.empty());
    // Collecting the result empties the receiver, which is what makes the slot free for another
    // refresh.
    EXPECT_FALSE(slot.receiver.has_value());
    EXPECT_FALSE(poll_catalog_refresh(slot).has_value());

    // Refused endpoints start nothing.
    EXPECT_EQ(spawn_catalog_refresh(slot, {"glm", "https://example.com/v4", ""}), CatalogError::UnofficialEndpoint);
    EXPECT_EQ(spawn_catalog_refresh(slot, {"ollama", "http://localhost:11434/v1", ""}), CatalogError::UnofficialEndpoint);
    EXPECT_EQ(spawn_catalog_refresh(slot, {"nobody", "https://x", ""}), CatalogError::UnsupportedProvider);
    EXPECT_FALSE(slot.receiver.has_value());

    // Cancelled, the slot is idle at once and the late result is never seen.
    EXPECT_EQ(spawn_catalog_refresh(slot, {"glm", "https://api.z.ai/api/paas/v4", ""}), std::nullopt);
    // Copied before the cancel call so that the old worker's flag can still be inspected, whatever
    // happens to the slot's own member.
    const auto flag = slot.cancel;
    cancel_catalog_refresh(slot);
    EXPECT_TRUE(flag->load());
    EXPECT_FALSE(poll_catalog_refresh(slot).has_value());
    EXPECT_EQ(spawn_catalog_refresh(slot, {"glm", "https://api.z.ai/api/paas/v4", ""}), std::nullopt);
    EXPECT_FALSE(slot.cancel->load());  // a fresh flag for the new refresh
}

}
}
