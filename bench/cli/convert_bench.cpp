// The whole `calvera-cli convert` process on a document of about 300 pages: start, read the DOCX,
// write DOCX or text, exit.

#include "base/files.h"
#include "doc/construct.h"
#include "docx/write/write_docx.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// Handed to posix_spawn so that the child runs with this process's environment.
extern char** environ;

namespace {

constexpr int kParagraphs = 3000;  // about 300 pages

const std::string& sample_path()
{
    // A static local builds the sample on the first call only, so both benchmarks read the same
    // file.
    static const std::string path = [] {
        std::string text;
        for (int i = 0; i < kParagraphs; ++i) {
            // Even paragraphs are English and odd ones Arabic, 1500 of each, so both writing
            // directions are converted.
            text += i % 2 == 0 ? "The survey team visited the northern wells and found them in good order, "
                                 "with water levels rising at every site this quarter."
                               : "\u0632\u0627\u0631 \u0641\u0631\u064A\u0642 \u0627\u0644\u0645\u0633\u062D "
                                 "\u0627\u0644\u0622\u0628\u0627\u0631 \u0627\u0644\u0634\u0645\u0627\u0644\u064A\u0629 "
                                 "\u0648\u0648\u062C\u062F\u0647\u0627 \u0641\u064A \u062D\u0627\u0644 \u062C\u064A\u062F\u0629.";
            text += '\n';
        }
        const auto document = calvera::doc::document_from_plain_text(text);
        auto bytes = calvera::docx::write_docx(document);
        // The process id keeps two benchmark runs at the same time from writing the same file.
        const std::string out = (std::filesystem::temp_directory_path() /
                                 ("calvera-convert-bench-" + std::to_string(::getpid()) + ".docx"))
                                    .string();
        if (!bytes || !calvera::base::atomic_save(out, *bytes))
            std::abort();
        return out;
    }();
    return path;
}

// Runs the program once and returns its exit code, or -1 when it could not be started or was ended
// by a signal.
int run_convert(const std::string& in, const std::string& out)
{
    std::vector<std::string> args = {CALVERA_CLI_PATH, "convert", in, out};
    std::vector<char*> argv;
    // The pointers lead into the strings of `args`, which must not change or go away before the
    // spawn call. The null pointer added after them marks the end of the list.
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 2 is standard error; sending it to /dev/null keeps the child's notes out of the
    // benchmark's report.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, CALVERA_CLI_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    // Waiting puts the child's whole run inside the timed iteration and leaves no zombie behind.
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void convert_to(benchmark::State& state, const char* extension)
{
    // Fetched before the loop, so building the sample is not timed.
    const std::string& in = sample_path();
    // The two benchmarks differ only in this ending, which is what selects the output format:
    // "txt" gives a name ending in ".docx.out.txt".
    const std::string out = in + ".out." + extension;
    for (auto _ : state) {
        if (run_convert(in, out) != 0)
            state.SkipWithError("convert failed");
    }
    ::unlink(out.c_str());
}

void BM_convert_docx_to_docx(benchmark::State& state) { convert_to(state, "docx"); }
void BM_convert_docx_to_text(benchmark::State& state) { convert_to(state, "txt"); }

BENCHMARK(BM_convert_docx_to_docx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_convert_docx_to_text)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
