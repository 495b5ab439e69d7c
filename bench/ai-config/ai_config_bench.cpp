// The cost the provider client adds around a provider's answer: a connection test against a
// stand-in on loopback that answers at once, so the time measured is the client's own (request
// building, one fresh connection, the exchange and the reading of the reply); and the same work
// without the network, for the share that is ours alone.

#include "ai-config/requests.h"
#include "ai-config/storage.h"
#include "ai-config/translation.h"

#include "base/env.h"
#include "support/ai_provider.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <stdlib.h>

namespace {

using namespace calvera;

ai::AiProfile profile()
{
    ai::AiProfile p;
    p.id = "ai-1";
    p.name = "Bench";
    p.provider = "openAiCompatible";
    p.protocol = ai::Protocol::openAiCompatible;
    p.baseUrl = "https://api.openai.com/v1";
    p.model = "gpt-6-luna";
    p.destination = ai::Destination::cloud;
    p.allowCloud = true;
    return p;
}

const std::string kReply = R"({"id":"x","choices":[{"index":0,"message":{"role":"assistant","content":"NORVEL_CONNECTION_OK"},"finish_reason":"stop"}],"usage":{"prompt_tokens":20,"completion_tokens":5}})";

void BM_ConnectionTestAgainstStandIn(benchmark::State& state)
{
    testing_support::AiProviderStandIn server;
    server.answer("/v1/chat/completions", testing_support::ScriptedReply{200, kReply});
    const ai::ProviderEndpoint here{server.base_url() + "/v1/chat/completions", true, ai::AuthStyle::Bearer};
    const ai::AiProfile p = profile();
    const std::atomic<bool> cancel{false};
    for (auto _ : state) {
        auto result = ai::exchange_connection_test(p, here, std::string("sk-bench-key"), cancel);
        if (!result)
            state.SkipWithError("the test did not pass");
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_ConnectionTestAgainstStandIn)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BuildAndJudgeWithoutNetwork(benchmark::State& state)
{
    const ai::AiProfile p = profile();
    const std::optional<std::string> key = "sk-bench-key";
    for (auto _ : state) {
        auto endpoint = ai::provider_endpoint(p);
        auto body = ai::connection_test_body(p).to_compact();
        auto judged = ai::classify_test_reply(p, 200, kReply, key);
        benchmark::DoNotOptimize(endpoint);
        benchmark::DoNotOptimize(body);
        benchmark::DoNotOptimize(judged);
    }
}
BENCHMARK(BM_BuildAndJudgeWithoutNetwork)->Unit(benchmark::kMicrosecond);

const std::string kTranslationReply =
    R"({"id":"x","choices":[{"index":0,"message":{"role":"assistant","content":"صباح الخير."},"finish_reason":"stop"}]})";

// One AI translation request as the translation worker sends it: the settings read again from
// disk, the route and the permission checked, the key read, the body built, the exchange with a
// stand-in that answers at once, and the reply read.
void BM_TranslationRequestAgainstStandIn(benchmark::State& state)
{
    std::string home = (std::filesystem::temp_directory_path() / "calvera-ai-bench-XXXXXX").string();
    if (!::mkdtemp(home.data()) || !base::env::set("XDG_CONFIG_HOME", home) ||
        !base::env::set("CALVERA_BENCH_AI_KEY", "sk-bench-key")) {
        state.SkipWithError("no scratch settings");
        return;
    }
    ai::AiProfile p = profile();
    p.credentialEnv = "CALVERA_BENCH_AI_KEY";
    const bool saved = ai::edit_ai_config(home + "/Norvel/AI", [&](ai::AiConfig& c) {
                           c.profiles = {p};
                           c.nextId = 2;
                           ai::AppRoutes app;
                           app.tasks.insert_or_assign("translate",
                                                      ai::TaskRoute{false, {ai::RouteChoice{"ai-1", base::OptStr()}}});
                           c.apps.insert_or_assign("writer", app);
                           return ai::ConfigResult<void>();
                       }).has_value();
    auto route = ai::resolve_saved_route("writer", "translate", ai::RouteChoice{"ai-1", base::OptStr()});
    if (!saved || !route) {
        state.SkipWithError("no saved route");
        return;
    }
    testing_support::AiProviderStandIn server;
    server.answer("/v1/chat/completions", testing_support::ScriptedReply{200, kTranslationReply});
    const ai::ProviderEndpoint here{server.base_url() + "/v1/chat/completions", true, ai::AuthStyle::Bearer};
    const std::atomic<bool> cancel{false};
    for (auto _ : state) {
        auto request = ai::build_translation_request(*route, *route, "en", "ar", "Good morning.");
        auto prepared = ai::prepare_translation_request(std::move(*request), cancel);
        if (!prepared) {
            state.SkipWithError("the request was refused");
            break;
        }
        prepared->endpoint = here;
        auto text = ai::send_prepared_translation(std::move(*prepared), cancel);
        if (!text)
            state.SkipWithError("no translation");
        benchmark::DoNotOptimize(text);
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
}
BENCHMARK(BM_TranslationRequestAgainstStandIn)->Unit(benchmark::kMillisecond)->UseRealTime();

}

BENCHMARK_MAIN();
