// The cost the provider client adds around a provider's answer: a connection test against a
// stand-in on loopback that answers at once, so the time measured is the client's own (request
// building, one fresh connection, the exchange and the reading of the reply); and the same work
// without the network, for the share that is ours alone.

#include "ai-config/requests.h"

#include "support/ai_provider.h"

#include <benchmark/benchmark.h>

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

}

BENCHMARK_MAIN();
