// `calvera-cli inspect` over every package of the shared corpus that opens: the report must be
// JSON that our own reader takes back, and the program must say it succeeded.

#include "fixture_files.h"

#include "docx/read/read_docx.h"
#include "json/value.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace calvera::docx {
namespace {

namespace fs = std::filesystem;

// An exit code of -1 means the program did not end by exiting, for example because a signal killed
// it.
struct Inspected {
    int exit_code = -1;
    std::string out;
};

// The report is named after the input's stem, a.docx giving a.json, so calls that run at the same
// time need inputs with different stems.
Inspected inspect(const fs::path& input, const fs::path& out_dir)
{
    const fs::path out = out_dir / (input.stem().string() + ".json");
    const std::string command = "'" + std::string(CALVERA_CLI_PATH) + "' inspect '" + input.string() + "' > '" +
                                out.string() + "' 2>/dev/null";
    const int status = std::system(command.c_str());
    Inspected result;
    // std::system returns a wait status, which has to be decoded before it can be compared with an
    // exit code.
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(out, std::ios::binary);
    result.out = std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return result;
}

TEST(DocxCorpus, InspectPrintsJsonForEveryFileThatOpens)
{
    auto dir = corpus::corpus_docx_dir();
    if (!dir)
        GTEST_SKIP() << "the shared corpus is not beside the checkout (" << CALVERA_CORPUS_DIR
                     << "); the inspection of real-world documents is not checked";
    std::vector<fs::path> opened;
    for (const auto& path : corpus::corpus_docx_files(*dir)) {
        const auto bytes = corpus::read_file(path);
        if (bytes && read_docx(*bytes))
            opened.push_back(path);
    }
    ASSERT_FALSE(opened.empty()) << "no package of " << dir->string() << " opens";

    // The process id keeps test processes running at the same time out of each other's directory.
    const fs::path out_dir = fs::path(testing::TempDir()) / ("calvera-corpus-inspect-" + std::to_string(::getpid()));
    fs::create_directories(out_dir);
    // One program run per file, several at a time: each lays its document out to count pages.
    std::vector<Inspected> results(opened.size());
    // Shared by all workers: next++ hands each index to exactly one of them, so no two threads
    // write the same element of results, and the vector needs no lock because it never grows.
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    // hardware_concurrency may return 0 when the number is unknown. The clamp turns that into one
    // worker, and 32 into eight.
    const unsigned count = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    for (unsigned w = 0; w < count; ++w)
        workers.emplace_back([&] {
            for (std::size_t i = next++; i < opened.size(); i = next++)
                results[i] = inspect(opened[i], out_dir);
        });
    // The joins must come first: only then are all results written and the directory no longer in
    // use.
    for (auto& worker : workers)
        worker.join();
    // The reports were already read into memory, so the checks below do not need the files.
    fs::remove_all(out_dir);

    for (std::size_t i = 0; i < opened.size(); ++i) {
        SCOPED_TRACE(opened[i].filename().string());
        EXPECT_EQ(results[i].exit_code, 0);
        const auto parsed = json::parse(results[i].out);
        ASSERT_TRUE(parsed) << parsed.error().text();
        EXPECT_TRUE(parsed->get("blocks") && parsed->get("blocks")->is_array());
        // Each member is tested for presence before it is used, so a report without it fails the
        // expectation and does not crash the test.
        EXPECT_TRUE(parsed->get("pages") && parsed->get("pages")->u64() >= 1);
    }
}

}
}
