// The ORQ engine: opening the seed pack (target: 100 ms), and role assignment over a sentence of
// twenty words (target: a median of 2 ms), with and without building its reading lattice, and a
// set of grammar rules applied at every word of that sentence (no target; for comparison).
#include "engines/engine-orq/provider/pack.h"
#include "engines/engine-orq/roles/assign.h"
#include "engines/engine-orq/roles/lattice.h"
#include "engines/engine-orq/rules/evaluate.h"
#include "engines/engine-orq/rules/hosts.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using namespace calvera::orq;

// The two literals join into one string, and the space that ends the first keeps its last word
// apart from the next. BM_AssignRoles accepts exactly twenty tokens, so an edited sentence has to
// keep that count, or the test there has to change with it.
constexpr const char* kSentence =
    "كَتَبَ الطَّالِبُ الْمُجْتَهِدُ الدَّرْسَ الْجَدِيدَ فِي بَيْتِ الْمُعَلِّمِ ثُمَّ قَرَأَ الْوَلَدُ كِتَابَ الْمُعَلِّمِ فِي الْحَدِيقَةِ "
    "الْكَبِيرَةِ وَخَرَجَ الرَّجُلُ مِنَ الْبَيْتِ";

struct Seed {
    provider::OrqPack pack;
    provider::VerbValence valence;
    std::shared_ptr<const roles::ClosedLists> closed;
};

// The first call loads everything and later calls return the same object, which lives until the
// process ends. Callers get a const reference and share it, so no benchmark can alter what another
// one measures.
const Seed& seed()
{
    static const std::unique_ptr<Seed> s = [] {
        auto pack = provider::open_orq_pack(ORQ_SEED_PACK);
        auto valence = provider::load_verb_valence(ORQ_SEED_PACK);
        auto closed = roles::load_closed_lists();
        // A failure of any of the three loads ends the process with status 1, so the dereferences
        // below are valid and callers of seed() need no check of their own.
        if (!pack || !valence || !closed) {
            std::fprintf(stderr, "cannot open the seed pack\n");
            std::exit(1);
        }
        // The pack and the valence table are moved out of their results. The closed lists are
        // copied into a shared const object, the form in which assign_roles receives them.
        return std::make_unique<Seed>(Seed{std::move(*pack), std::move(*valence), std::make_shared<const roles::ClosedLists>(*closed)});
    }();
    return *s;
}

// Cuts the sentence into words and builds one lattice token for each from the shared pack and
// valence table. The benchmarks pass the same switches here and to assign_roles, so that both
// stages work under the same rules.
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
        // The result is destroyed at the end of each pass, so the time covers releasing the pack
        // as well as opening it.
        auto pack = provider::open_orq_pack(ORQ_SEED_PACK);
        benchmark::DoNotOptimize(pack);
    }
}
BENCHMARK(BM_OpenPack)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_AssignRoles(benchmark::State& state)
{
    const auto switches = provider::default_rule_switches();
    const auto tokens = lattice(switches);
    // An error set before the loop makes the loop run no passes, so the function needs no return
    // here.
    if (tokens.size() != 20)
        state.SkipWithError("the sentence is not twenty words");
    // The tokens are held in a named local that outlives the view, so the view stays valid even if
    // it only refers to them.
    const roles::LatticeView view(tokens);
    for (auto _ : state) {
        auto analysis = roles::assign_roles(view, seed().closed, switches);
        benchmark::DoNotOptimize(analysis);
    }
}
// Five repetitions are run and only their aggregates are printed. The median among them is the
// figure to hold against the 2 ms target, which reads as 2000 in the microseconds used here.
BENCHMARK(BM_AssignRoles)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_LatticeAndRoles(benchmark::State& state)
{
    const auto switches = provider::default_rule_switches();
    for (auto _ : state) {
        // The lattice is rebuilt in each pass, so the difference from BM_AssignRoles is the cost
        // of building it.
        const auto tokens = lattice(switches);
        const roles::LatticeView view(tokens);
        auto analysis = roles::assign_roles(view, seed().closed, switches);
        benchmark::DoNotOptimize(analysis);
    }
}
BENCHMARK(BM_LatticeAndRoles)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_RulesAtEveryWord(benchmark::State& state)
{
    const auto switches = provider::default_rule_switches();
    const auto tokens = lattice(switches);
    const roles::LatticeView view(tokens);
    const auto analysis = roles::assign_roles(view, seed().closed, switches);
    // A rule in parsed form. Parsing is finished before the loop, so the loop times only the
    // evaluation of conditions and actions.
    struct Rule {
        rules::RuleCall condition;
        std::vector<rules::RuleCall> actions;
    };
    std::vector<Rule> set;
    // Each pair holds a condition and the actions to take when it is met, written in the rule
    // language. Quotes inside a rule are escaped for C++ and reach the parser as plain quotes.
    const std::pair<const char*, const char*> texts[] = {
        {"all(pos(w-1,verb),role(w0,subject),not(agrees-vso(w-1,w0)))", "flag(\"agreement\")"},
        {"governed-by(w0,\"prep-simple\")", "require(w0,case,genitive)"},
        {"all(numeral-range(w-1,3,10),pos(w0,noun),not(gender-polarity(w-1,w0)))", "flag(\"polarity\")"},
        {"all(feat(w0,case,accusative),feat(w0,state,indefinite),not(feat(w0,declension,diptote)),tanwin-fatha-misplaced(w0))",
         "flag(\"tanwin\")"},
        {"all(pos(w0,noun),any(case-marked(),ends-with(w0,\"ة\")),not(class(w0,diptote)))", "suggest(w0,\"case\",\"nominative\")"},
        {"all(pos(w0,verb),final-nun(w0),governed-by(w-1,\"jus\"))", "flag(\"nun\")"},
    };
    for (const auto& [c, a] : texts) {
        auto cond = rules::parse_rule_expression(c);
        auto acts = rules::parse_rule_actions(a);
        // The return is needed as well as the error, because the lines after this test dereference
        // both results.
        if (!cond || !acts) {
            state.SkipWithError("a rule does not parse");
            return;
        }
        set.push_back(Rule{*cond, *acts});
    }
    for (auto _ : state) {
        // The count of fired rules gives the calls a visible result. Passing it to DoNotOptimize
        // keeps the compiler from dropping the work.
        std::size_t fired = 0;
        for (std::size_t i = 0; i < analysis.tokens.size(); ++i) {
            // Both hosts are tied to word i, so they are built once for each word and then serve
            // all the rules in the set. The pack host comes first because the roles host is built
            // on it. With twenty tokens and six rules, one pass makes 120 calls to apply_rule.
            const rules::PackHost pack(rules::SentenceContext{analysis, switches, i, &seed().pack});
            const rules::RolesHost host(analysis, pack, i);
            for (const auto& r : set)
                fired += rules::apply_rule("bench", r.condition, r.actions, host).fired;
        }
        benchmark::DoNotOptimize(fired);
    }
}
BENCHMARK(BM_RulesAtEveryWord)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}

BENCHMARK_MAIN();
