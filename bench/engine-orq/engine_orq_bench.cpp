// The ORQ engine: opening the seed pack (target: 100 ms), and role assignment over a sentence of
// twenty words (target: a median of 2 ms), with and without building its reading lattice.
#include "engines/engine-orq/provider/pack.h"
#include "engines/engine-orq/roles/assign.h"
#include "engines/engine-orq/roles/lattice.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using namespace calvera::orq;

constexpr const char* kSentence =
    "كَتَبَ الطَّالِبُ الْمُجْتَهِدُ الدَّرْسَ الْجَدِيدَ فِي بَيْتِ الْمُعَلِّمِ ثُمَّ قَرَأَ الْوَلَدُ كِتَابَ الْمُعَلِّمِ فِي الْحَدِيقَةِ "
    "الْكَبِيرَةِ وَخَرَجَ الرَّجُلُ مِنَ الْبَيْتِ";

struct Seed {
    provider::OrqPack pack;
    provider::VerbValence valence;
    std::shared_ptr<const roles::ClosedLists> closed;
};

const Seed& seed()
{
    static const std::unique_ptr<Seed> s = [] {
        auto pack = provider::open_orq_pack(ORQ_SEED_PACK);
        auto valence = provider::load_verb_valence(ORQ_SEED_PACK);
        auto closed = roles::load_closed_lists();
        if (!pack || !valence || !closed) {
            std::fprintf(stderr, "cannot open the seed pack\n");
            std::exit(1);
        }
        return std::make_unique<Seed>(Seed{std::move(*pack), std::move(*valence), std::make_shared<const roles::ClosedLists>(*closed)});
    }();
    return *s;
}

std::vector<roles::LatticeToken> lattice(const provider::SwitchMap& switches)
{
    std::vector<roles::LatticeToken> tokens;
    for (const auto& word : roles::sentence_tokens(kSentence))
        tokens.push_back(roles::lattice_token(seed().pack, seed().valence, word, switches));
    return tokens;
}

void BM_OpenPack(benchmark::State& state)
{
    for (auto _ : state) {
        auto pack = provider::open_orq_pack(ORQ_SEED_PACK);
        benchmark::DoNotOptimize(pack);
    }
}
BENCHMARK(BM_OpenPack)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_AssignRoles(benchmark::State& state)
{
    const auto switches = provider::default_rule_switches();
    const auto tokens = lattice(switches);
    if (tokens.size() != 20)
        state.SkipWithError("the sentence is not twenty words");
    const roles::LatticeView view(tokens);
    for (auto _ : state) {
        auto analysis = roles::assign_roles(view, seed().closed, switches);
        benchmark::DoNotOptimize(analysis);
    }
}
BENCHMARK(BM_AssignRoles)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_LatticeAndRoles(benchmark::State& state)
{
    const auto switches = provider::default_rule_switches();
    for (auto _ : state) {
        const auto tokens = lattice(switches);
        const roles::LatticeView view(tokens);
        auto analysis = roles::assign_roles(view, seed().closed, switches);
        benchmark::DoNotOptimize(analysis);
    }
}
BENCHMARK(BM_LatticeAndRoles)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}

BENCHMARK_MAIN();
