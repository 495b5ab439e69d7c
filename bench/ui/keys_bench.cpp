// Resolving a key press to its command through the keymap and the command table's shortcuts, as
// every key press on the canvas does: a bound chord, a Shift chord that falls back to its caret
// move, and a chord that nothing binds (the whole table is looked through twice).

#include "doc/construct.h"
#include "engine/session.h"
#include "ui/canvas/keyboard_map.h"
#include "ui/canvas/keymap.h"

#include <benchmark/benchmark.h>

namespace {

using namespace calvera;

ui::KeyEvent press(std::string name, bool ctrl, bool shift)
{
    ui::KeyEvent key{ui::Key{std::move(name)}, true, false, {}};
    key.modifiers.ctrl = key.modifiers.command = ctrl;
    key.modifiers.shift = shift;
    return key;
}

void lookup(benchmark::State& state, const ui::KeyEvent& key)
{
    const engine::Session session = engine::session_new(doc::new_document());
    ui::Keymap keymap;
    keymap.assigned["Mod+Shift+Y"] = "format.bold";
    for (auto _ : state)
        benchmark::DoNotOptimize(ui::key_command(keymap, session, key));
}

void BM_BoundChord(benchmark::State& state) { lookup(state, press("KeyB", true, false)); }
void BM_ShiftedCaretMove(benchmark::State& state) { lookup(state, press("ArrowRight", false, true)); }
void BM_UnboundChord(benchmark::State& state) { lookup(state, press("KeyQ", true, true)); }

BENCHMARK(BM_BoundChord);
BENCHMARK(BM_ShiftedCaretMove);
BENCHMARK(BM_UnboundChord);

}

BENCHMARK_MAIN();
