// Markdown on a generated 1 MB file of 3,000 paragraphs with emphasis, links, code, lists and
// tables: reading it should take at most twice what the cmark program takes on the same file, and
// writing the result at most as long as cmark.

#include "formats/markdown/markdown_reader.h"
#include "formats/markdown/markdown_writer.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// POSIX leaves this declaration to the program; it passes the environment on to cmark.
extern char** environ;

namespace {

const std::string& markdown_text()
{
    static const std::string text = [] {
        std::string out;
        // Both bounds must be met: the loop goes on past 3,000 pieces while the text is under a
        // million bytes, and past a million bytes while there are fewer than 3,000 pieces.
        for (int p = 0; out.size() < 1'000'000 || p < 3000; ++p) {
            // Of every ten pieces, one each is a heading, a list, a table and a quotation; the
            // other six are plain paragraphs with inline marks.
            switch (p % 10) {
            case 0:
                out += "## Section " + std::to_string(p) + " with *emphasis*\n\n";
                break;
            case 3:
                out += "- item with **bold** and `code`\n- item with [a link](https://example.org/" +
                       std::to_string(p) + ")\n    - nested ~~struck~~ item\n\n";
                break;
            case 6:
                out += "| a | b | c |\n| --- | :---: | ---: |\n| *x* | `y` | [z](http://z.org) |\n| 1 | 2 | 3 |\n\n";
                break;
            case 8:
                out += "> A quoted paragraph with _underscored emphasis_ and an escaped \\* star.\n\n";
                break;
            default:
                out += "Paragraph " + std::to_string(p) +
                       " has *italic*, **bold**, ***both***, `inline code`, a [link](https://example.org/page) "
                       "and plain words that run on for a while to fill a line of ordinary prose, as text "
                       "usually does in documents of this kind, with one more clause.\n\n";
            }
        }
        return out;
    }();
    return text;
}

void BM_ReadMarkdown(benchmark::State& state)
{
    const std::string& text = markdown_text();
    for (auto _ : state) {
        auto document = calvera::formats::markdown::read_markdown(text);
        benchmark::DoNotOptimize(document);
    }
    // Iterations times input size, from which the library reports bytes read per second.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadMarkdown)->Unit(benchmark::kMillisecond);

void BM_WriteMarkdown(benchmark::State& state)
{
    // Parsed before the loop, so only the writing is timed. The document is what the reader makes
    // of the same text, not one built by hand.
    const auto document = calvera::formats::markdown::read_markdown(markdown_text());
    for (auto _ : state) {
        auto text = calvera::formats::markdown::write_markdown(document);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_WriteMarkdown)->Unit(benchmark::kMillisecond);

// The cmark program on the same file, its output thrown away; the process start is included.
void BM_CmarkProgram(benchmark::State& state)
{
    const auto path = std::filesystem::temp_directory_path() / ("calvera-md-bench-" + std::to_string(getpid()) + ".md");
    // The temporary stream closes at the end of the statement, so the file is complete before
    // cmark opens it.
    std::ofstream(path, std::ios::binary) << markdown_text();
    std::string program = "cmark";
    std::string file = path.string();
    // These pointers lead into the two strings above, which must stay unchanged while the loop
    // runs. No shell is involved, so a path with spaces remains one argument.
    std::vector<char*> argv = {program.data(), file.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The redirection takes effect in the child alone; the benchmark's own report still reaches
    // the terminal.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t pid = 0;
        // A nonzero return is the error itself, for example when the program is not on the search
        // path. The loop is left by break so that the file actions and the temporary file are
        // still released below.
        if (posix_spawnp(&pid, "cmark", &actions, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("cmark is not installed");
            break;
        }
        int status = 0;
        // Each run is waited for within its iteration, so the time covers the whole process, runs
        // do not overlap and no finished child is left unreaped.
        waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
    std::filesystem::remove(path);
}
BENCHMARK(BM_CmarkProgram)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
