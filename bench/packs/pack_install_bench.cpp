/*
 * Compares installing a pack archive through the program's own installer with the same job done by
 * curl and unzip, both fetching one zip from a test server. The archive, the server and the
 * temporary folder are made on the first call of setup(), ahead of the timed loop, and shared by
 * both benchmarks. Each successful round removes its output with the timer paused, so the next one
 * starts without it. Throughput counts the size of the zip, not of the unpacked files.
 */
#include "base/process.h"
#include "base/sha256.h"
#include "packs/pack_install.h"

#include "../../tests/support/pack_server.h"
#include "../../tests/support/zip_builder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <cstdio>
#include <random>

namespace {

using namespace calvera;
namespace fs = std::filesystem;

// Ten 5 MB files of model-like data: a random stream with runs, which deflate shrinks a little,
// as it does the weights and dictionaries of real packs.
const std::string& pack_archive()
{
    static const std::string archive = [] {
        // The fixed seed gives the same archive contents on each run, so results can be compared.
        std::mt19937_64 random(97);
        std::vector<testing_support::ZipItem> items;
        for (int i = 0; i < 10; ++i) {
            std::string data(5u << 20, '\0');
            for (std::size_t at = 0; at < data.size(); at += 8) {
                // An odd value is stored whole; an even one keeps only the low four bits of each
                // byte, so 0xAB becomes 0x0B, and those stretches are what deflate can shrink.
                const std::uint64_t v = random();
                const std::size_t n = std::min<std::size_t>(8, data.size() - at);
                for (std::size_t k = 0; k < n; ++k)
                    data[at + k] = static_cast<char>((v >> (8 * k)) & ((v & 1) ? 0xFF : 0x0F));
            }
            items.push_back({"model/part-" + std::to_string(i) + ".bin", std::move(data), 8});
        }
        return testing_support::zip_archive(items);
    }();
    return archive;
}

struct Setup {
    testing_support::PackServer server;
    std::string url;
    std::string sha256;
    fs::path root;
    Setup()
    {
        server.set("/pack.zip", {200, pack_archive(), {}, 0, 0});
        url = server.url("/pack.zip");
        const auto& a = pack_archive();
        // The digest covers the zip as served, not the files inside it.
        sha256 = base::sha256_hex(std::span(reinterpret_cast<const std::uint8_t*>(a.data()), a.size()));
        root = fs::temp_directory_path() / ("calvera-bench-pack-" + std::to_string(::getpid()));
        fs::create_directories(root);
    }
    ~Setup() { fs::remove_all(root); }
};

Setup& setup()
{
    // The archive's own static is completed inside this constructor, so at exit it is destroyed
    // after the server that was set up from it.
    static Setup s;
    return s;
}

void BM_InstallArchivePack(benchmark::State& state)
{
    auto& s = setup();
    packs::HttpClient client;
    // The pack comes from the test server instead of a public host, so the client has to be told
    // to accept loopback HTTP.
    client.allow_loopback_http = true;
    const packs::ArchivePack pack{"bench-pack", {s.url, s.sha256, pack_archive().size()}, packs::kPackArchiveLimits};
    // This variable shares its name with the namespace; packs:: still finds the namespace, because
    // lookup before :: ignores variables.
    const std::string packs = (s.root / "packs").string();
    for (auto _ : state) {
        packs::DownloadControl control;
        if (packs::install_archive_pack(client, pack, packs, control) != packs::PackOutcome::Done) {
            state.SkipWithError("install failed");
            break;
        }
        state.PauseTiming();
        fs::remove_all(packs);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * pack_archive().size()));
}
BENCHMARK(BM_InstallArchivePack)->Unit(benchmark::kMillisecond)->UseRealTime();

bool run(std::string program, std::vector<std::string> args)
{
    base::process::Command command;
    command.program = std::move(program);
    command.args = std::move(args);
    command.lookup = base::process::Lookup::SearchPath;
    command.err = base::process::Stdio::inherit();
    auto child = base::process::Child::spawn(command);
    if (!child) {
        std::fprintf(stderr, "%s: %s\n", command.program.c_str(), child.error().message().c_str());
        return false;
    }
    auto status = child->wait();
    if (!status || !status->success())
        std::fprintf(stderr, "%s: exit %d\n", command.program.c_str(), status ? status->shell_code() : -1);
    // A failed wait and a non-zero exit both count as failure, as does a failed start above.
    return status && status->success();
}

// The same work by the standard tools: the download to a file, then the unpacking of it.
void BM_CurlPlusUnzip(benchmark::State& state)
{
    auto& s = setup();
    const std::string file = (s.root / "pack.zip").string();
    const std::string out = (s.root / "unzipped").string();
    for (auto _ : state) {
        // With -f curl exits non-zero on an HTTP error, and the || then keeps unzip from running.
        // The -o of unzip overwrites without asking, which would otherwise stall the loop.
        if (!run("curl", {"-s", "-f", "-o", file, s.url}) || !run("unzip", {"-q", "-o", file, "-d", out})) {
            state.SkipWithError("curl or unzip failed");
            break;
        }
        state.PauseTiming();
        fs::remove_all(out);
        fs::remove(file);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * pack_archive().size()));
}
BENCHMARK(BM_CurlPlusUnzip)->Unit(benchmark::kMillisecond)->UseRealTime();

}

BENCHMARK_MAIN();
