/*
 * Times family and fallback lookups in a database loaded with the installed fonts, and the cost of
 * scanning the system fonts and of opening a database without directories. The lookup benchmarks
 * share one database, built on first use, so what one of them leaves in its memos is there for the
 * next. The hit cases therefore ask once before the loop, while the miss case empties the
 * character memo before each timed call. The scan and open cases build a new database in every
 * iteration.
 */
#include "fonts/fallback.h"
#include "fonts/font_db.h"
#include "fonts/font_files.h"
#include "fonts/internal.h"
#include "fonts/matching.h"
#include "fonts/resolve.h"

#include <benchmark/benchmark.h>

#include <set>

namespace calvera::fonts {
namespace {

// A database holding every installed face, as a machine with all its fonts in use has.
FontDb& loaded_db()
{
    // Held by a pointer that is never deleted, so the database lasts until the process ends.
    static FontDb* db = [] {
        auto* d = new FontDb(font_directories());
        // Several catalog entries can name one file, as the faces of a font collection do; the set
        // has each file read once.
        std::set<std::string> paths;
        for (const auto& e : catalog_entries(*d))
            paths.insert(e.path);
        std::vector<base::Bytes> files;
        for (const auto& p : paths)
            if (auto bytes = read_font_file(p))
                files.push_back(base::make_bytes(std::move(*bytes)));
        add_font_files(*d, std::move(files));
        return d;
    }();
    return *db;
}

void BM_ResolveFamilyHit(benchmark::State& state)
{
    auto& db = loaded_db();
    (void)resolve_family(db, "Calibri", false, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(resolve_family(db, "Calibri", false, false));
}
BENCHMARK(BM_ResolveFamilyHit);

void BM_FallbackMemoHit(benchmark::State& state)
{
    auto& db = loaded_db();
    auto sans = find_face(db, "Source Sans 3", "Regular");
    (void)fallback_face(db, 0x0627, sans->id, false, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(fallback_face(db, 0x0627, sans->id, false, false));
}
BENCHMARK(BM_FallbackMemoHit);

void BM_FallbackMiss(benchmark::State& state)
{
    auto& db = loaded_db();
    auto sans = find_face(db, "Source Sans 3", "Regular");
    const char32_t c = static_cast<char32_t>(state.range(0));
    (void)fallback_face(db, c, sans->id, false, false);  // coverage bitmaps are built once per face
    auto& s = db.state();
    for (auto _ : state) {
        state.PauseTiming();
        {
            // The inner block releases the lock before the timed call. Only the character memo is
            // emptied, so the coverage bitmaps stay and the search over the faces is what gets
            // timed.
            std::unique_lock lock(s.char_memo_lock);
            s.char_memo.clear();
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(fallback_face(db, c, sans->id, false, false));
    }
    state.counters["faces"] = double(face_count(db));
}
BENCHMARK(BM_FallbackMiss)->Arg(0x0627)->Arg(0x0915)->Arg(0x4E2D)->Arg('A');

void BM_FirstCatalogScan(benchmark::State& state)
{
    for (auto _ : state) {
        // A new database each time, so that no scan finds a catalog already filled by the one
        // before.
        FontDb db(font_directories());
        benchmark::DoNotOptimize(scan_system_fonts(db));
    }
}
BENCHMARK(BM_FirstCatalogScan)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OpenFontDb(benchmark::State& state)
{
    for (auto _ : state) {
        FontDb db({});
        benchmark::DoNotOptimize(face_count(db));
    }
}
BENCHMARK(BM_OpenFontDb)->Unit(benchmark::kMillisecond);

}
}

BENCHMARK_MAIN();
