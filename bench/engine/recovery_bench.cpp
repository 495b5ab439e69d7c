// One recovery copy of a document of about 300 pages: what the writer thread spends (write, fsync,
// read-back check, rename) and what the interface thread spends (packing the copy and handing it over).

#include "doc/construct.h"
#include "doc/edit/edit.h"
#include "doc/paragraph.h"
#include "engine/recovery/client.h"
#include "engine/recovery/store.h"
#include "engine/session.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

using namespace calvera;

// About 25 words a paragraph and 20 paragraphs a page.
constexpr std::uint32_t kParagraphs = 6000;

// Each pass builds a paragraph of its own and wraps it in its own block, so the 6,000 paragraphs
// share no block. The bold stretch covers bytes 4 up to but not including 9, the word "quick", so
// that every paragraph has mixed formatting.
doc::Document long_document()
{
    doc::Document document = doc::new_document();
    // Whatever body a new document starts with is dropped, so the count is exactly kParagraphs.
    document.body.clear();
    const std::string text = "The quick brown fox jumps over the lazy dog and the fox runs on, while the "
                             "writer keeps typing words into a paragraph of ordinary length.";
    doc::CharProps bold;
    bold.bold = true;
    for (std::uint32_t i = 0; i < kParagraphs; ++i) {
        auto paragraph = doc::paragraph_from_text(text, {});
        (void)doc::apply_char_props(paragraph, 4, 9, [&](doc::CharProps& p) { p = bold; });
        document.body.push_back(doc::share_block(doc::Block(std::move(paragraph))));
    }
    return document;
}

std::string scratch_folder(std::string_view name)
{
    const auto folder = std::filesystem::temp_directory_path() /
                        ("calvera-bench-" + std::string(name) + "-" + std::to_string(::getpid()));
    // A process id can be reused, so a folder left by an earlier run is deleted. It is not created
    // again here: the callers hand over a path that does not exist yet.
    std::filesystem::remove_all(folder);
    return folder.string();
}

void BM_SnapshotOnTheWriterThread(benchmark::State& state)
{
    const std::string folder = scratch_folder("writer");
    auto store = engine::open_recovery_store(folder);
    if (!store) {
        state.SkipWithError("no recovery folder");
        return;
    }
    // Filled once, before the timed loop, so building the long document stays out of the
    // measurement and each iteration saves the same content.
    jsonform::Snapshot snapshot;
    snapshot.version = engine::kRecoveryFormatVersion;
    snapshot.info = jsonform::RecoveryInfo{"0123456789abcdef0123456789abcdef", "Long.docx", "2026-12-27T00:00:00Z"};
    snapshot.document = long_document();
    for (auto _ : state) {
        auto saved = engine::save_recovery_snapshot(*store, snapshot);
        if (!saved)
            state.SkipWithError(saved.error().c_str());
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SnapshotOnTheWriterThread)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SnapshotOnTheInterfaceThread(benchmark::State& state)
{
    const std::string folder = scratch_folder("interface");
    auto session = engine::session_new(long_document());
    auto client = engine::spawn_recovery_worker(folder, {}, engine::RecoveryClock::now());
    // The worker answers once before a copy is queued. Taking that reply here pairs each wait in
    // the loop with the copy queued just before it.
    if (!engine::wait_for_recovery_reply(*client)) {
        state.SkipWithError("no recovery worker");
        return;
    }
    for (auto _ : state) {
        auto queued = engine::queue_recovery_snapshot(*client, session, engine::RecoveryClock::now());
        if (!queued)
            state.SkipWithError(queued.error().c_str());
        // Without this wait the next copy could be queued while the writer is still busy with this
        // one.
        state.PauseTiming();
        (void)engine::wait_for_recovery_reply(*client);
        state.ResumeTiming();
    }
    // The client goes first, so that the folder is not deleted beneath a worker still using it.
    client.reset();
    std::filesystem::remove_all(folder);
}
// Each copy waits for the writer outside the timing, so the count is fixed rather than grown to a time.
BENCHMARK(BM_SnapshotOnTheInterfaceThread)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(40)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}

BENCHMARK_MAIN();
