/*
 * Times the decoding of raw text bytes, with one short line per encoding repeated until it fills
 * at least 8 MiB. Four benchmarks hand the buffer to decode_text_bytes, which is told no encoding;
 * the fifth gives the same French bytes straight to decode_windows_1252, so that pair can be
 * compared directly. Each buffer is a function-local static, built on the first call and before
 * the timed loop.
 */
#include "formats/text_decode.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace calvera::formats;

namespace {

constexpr std::size_t kSize = 8 << 20;

std::vector<std::uint8_t> repeat(std::string_view piece)
{
    std::vector<std::uint8_t> out;
    // The last piece can pass kSize by less than its own length, so the loop below never
    // reallocates.
    out.reserve(kSize + piece.size());
    while (out.size() < kSize)
        out.insert(out.end(), piece.begin(), piece.end());
    return out;
}

void run(benchmark::State& state, const std::vector<std::uint8_t>& bytes)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(decode_text_bytes(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_Utf8(benchmark::State& state)
{
    static const auto bytes = repeat("Plain text with some Arabic \xD9\x83\xD8\xAA\xD8\xA7\xD8\xA8\xD8\xA9 in it.\n");
    run(state, bytes);
}

void BM_Utf16Le(benchmark::State& state)
{
    // The length is spelled out because a conversion from a plain C string would stop at the first
    // zero byte and keep only the P; 11 characters of two bytes make 22.
    static const auto bytes = repeat(std::string_view("P\0l\0a\0i\0n\0 \0t\0e\0x\0t\0\n\0", 22));
    run(state, bytes);
}

void BM_Windows1256(benchmark::State& state)
{
    // Arabic prose in windows-1256: detection on the first MiB, then ICU over all of it.
    static const auto bytes = repeat("\xED\xCD\xCA\xE6\xED\x20\xE5\xD0\xC7\x20\xC7\xE1\xE3\xE1\xDD\x20\xDA\xE1\xEC\x20"
                                     "\xE4\xD5\x20\xDA\xD1\xC8\xED\x20\xE3\xDF\xCA\xE6\xC8\x2E\x0A");
    run(state, bytes);
}

void BM_Latin1(benchmark::State& state)
{
    static const auto bytes = repeat("Le caf\xE9 \xE9tait tr\xE8s chaud, o\xF9 est le gar\xE7on?\n");
    run(state, bytes);
}

void BM_Windows1252Table(benchmark::State& state)
{
    static const auto bytes = repeat("Le caf\xE9 \xE9tait tr\xE8s chaud, o\xF9 est le gar\xE7on?\n");
    for (auto _ : state)
        benchmark::DoNotOptimize(decode_windows_1252(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

}

BENCHMARK(BM_Windows1252Table)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf16Le)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Windows1256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Latin1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
