// Peak memory of loading hostile recipient lists: a million-row CSV (of which the list keeps
// 100,000 records) and a CSV holding one cell of ten megabytes. Each load runs in a child process,
// whose peak resident set above a child that does nothing is the load's own cost.

#include "doc/construct.h"
#include "engine/executor.h"
#include "engine/session.h"
#include "json/value.h"

#include "../child_peak.h"

#include <benchmark/benchmark.h>


#include <string>

namespace {

using calvera::bench::child_peak_kib;

using namespace calvera;


void measure(benchmark::State& state, const std::string& csv)
{
    long baseline = 0, peak = 0;
    for (auto _ : state) {
        baseline = child_peak_kib([] { return true; });
        peak = child_peak_kib([&] {
            engine::Session session = engine::session_new(doc::new_document());
            return engine::execute(session, "mailings.recipients", json::Value::object({{"csv", json::Value(csv)}}))
                .has_value();
        });
        if (peak < 0) {
            state.SkipWithError("the list did not load");
            return;
        }
    }
    state.counters["above_start_kib"] = static_cast<double>(peak - baseline);
    state.counters["input_kib"] = static_cast<double>(csv.size()) / 1024.0;
}

void BM_MillionRowCsvPeak(benchmark::State& state)
{
    std::string csv = "Id,Name\n";
    for (std::size_t i = 0; i < 1'000'000; ++i)
        csv += std::to_string(i) + ",n\n";
    measure(state, csv);
}
BENCHMARK(BM_MillionRowCsvPeak)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TenMegabyteCellPeak(benchmark::State& state)
{
    measure(state, "Note\n\"" + std::string(10'000'000, 'x') + "\"\n");
}
BENCHMARK(BM_TenMegabyteCellPeak)->Unit(benchmark::kMillisecond)->Iterations(3);

}

BENCHMARK_MAIN();
