// Resolving and finding tracked changes on long documents, each against its yardstick measured in
// the same run: accepting 10,000 tracked changes in 3,000 paragraphs against the plain-text export
// of that document, and comparing two 3,000-paragraph documents that differ in 5% of their
// paragraphs against GNU diff on their texts written one word per line.

#include "base/utf8.h"
#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/review.h"
#include "doc/story.h"
#include "engine/executor.h"
#include "engine/io/format_dispatch.h"
#include "engine/session.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

// POSIX leaves this declaration to the program. It is handed to posix_spawnp so that diff runs
// with this process's environment.
extern char** environ;

namespace {

using namespace calvera;

constexpr std::uint32_t kParagraphs = 3000;
constexpr std::uint32_t kTrackedChanges = 10000;

const std::string kLatin = "The quick brown fox jumps over the lazy dog and runs far away";
const std::string kArabic = "والثعلب البني السريع يقفز فوق الكلب الكسول";

// Paragraphs 0 and 1 are Latin, 2 is Arabic, and so on in threes. The number at the end makes each
// text unique, so a comparison cannot pair a paragraph with an identical one elsewhere.
std::string paragraph_text(std::uint32_t i) { return (i % 3 == 2 ? kArabic : kLatin) + " " + std::to_string(i); }

// Every paragraph holds three or four marked stretches, insertions and deletions in turn, so that
// the document holds kTrackedChanges of them.
engine::Session tracked_session()
{
    doc::Document document = doc::new_document();
    document.body.clear();
    auto& revisions = document.revisions.make_mut();
    // The order of these two entries matters: the marks below refer to them by index, 0 for the
    // insertion and 1 for the deletion. All the marked stretches share them.
    revisions.push_back({doc::RevisionKind::Insert, "A", "2026-01-01T00:00:00Z", {}});
    revisions.push_back({doc::RevisionKind::Delete, "A", "2026-01-01T00:00:00Z", {}});
    std::uint32_t made = 0;
    for (std::uint32_t i = 0; i < kParagraphs; ++i) {
        doc::Paragraph p = doc::paragraph_from_text(paragraph_text(i), {});
        // 10,000 - 3 x 3,000 = 1,000, so paragraphs 0 to 999 take four marks and the other 2,000
        // take three: 4,000 + 6,000 = 10,000.
        const std::uint32_t marks = i < kTrackedChanges - 3 * kParagraphs ? 4 : 3;
        for (std::uint32_t m = 0; m < marks && made < kTrackedChanges; ++m, ++made) {
            // About four bytes from 10, 20, 30 and 40, on the character boundaries of either script.
            const std::uint64_t at = base::utf8::floor_boundary(p.text(), 10 * (m + 1));
            // Measured from the rounded start, so a stretch is at most four bytes and ends before
            // the next begins. For m = 1 the Latin text gives 20 to 24; in the Arabic text byte 20
            // lies inside a two-byte letter, so the stretch runs from 19 to 23.
            const std::uint64_t end = base::utf8::floor_boundary(p.text(), at + 4);
            (void)doc::apply_char_props(p, at, end, [m](doc::CharProps& c) {
                // A paragraph with three marks gets two insertions and one deletion, one with four
                // gets two of each.
                if (m % 2 == 0)
                    c.ins = 0;
                else
                    c.del = 1;
            });
        }
        document.body.push_back(doc::share_block(doc::Block(std::move(p))));
    }
    return engine::session_new(std::move(document));
}

void BM_AcceptAllTrackedChanges(benchmark::State& state)
{
    const auto session = tracked_session();
    for (auto _ : state) {
        // The command changes the session it is given, so each iteration needs one whose changes
        // are still pending. The copy is made inside the timing and counts towards the result.
        auto copy = session;
        auto result = engine::execute(copy, "review.acceptAll", json::Value::object());
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_AcceptAllTrackedChanges)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_PlainTextExportOfTheTrackedDocument(benchmark::State& state)
{
    // The export only reads the document, so one session serves all iterations without a copy.
    const auto session = tracked_session();
    for (auto _ : state) {
        auto bytes = engine::save_by_extension("txt", session.document, {});
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_PlainTextExportOfTheTrackedDocument)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// Both sides are kept as plain text with one paragraph per line, so the engine and diff start from
// the same content.
struct ComparePair {
    std::string original;
    std::string revised;
};

// 5% of the paragraphs differ: a word changed in some, a paragraph added or removed in others.
const ComparePair& compare_pair()
{
    static const ComparePair pair = [] {
        // The fixed seed gives the same edits on each run. The standard defines this generator's
        // output, and a plain remainder, unlike a library distribution, does not vary between
        // standard libraries.
        std::mt19937 random(7);
        std::vector<std::string> original;
        for (std::uint32_t i = 0; i < kParagraphs; ++i)
            original.push_back(paragraph_text(i));
        std::vector<std::string> revised = original;
        // 3,000 / 20 = 150 edits, taken in turn: 50 changed words, 50 insertions and 50 removals,
        // so the revised text again has 3,000 paragraphs. The position is drawn from the current
        // size, which keeps it valid after each insertion or removal.
        for (std::uint32_t n = 0; n < kParagraphs / 20; ++n) {
            const std::size_t at = random() % revised.size();
            switch (n % 3) {
            case 0: revised[at] += " changed"; break;
            case 1: revised.insert(revised.begin() + static_cast<long>(at), "A new paragraph " + std::to_string(n)); break;
            default: revised.erase(revised.begin() + static_cast<long>(at)); break;
            }
        }
        const auto join = [](const std::vector<std::string>& lines) {
            std::string out;
            // The newline goes before every line but the first, so the joined text does not end
            // with one.
            for (std::size_t i = 0; i < lines.size(); ++i)
                out += (i ? "\n" : "") + lines[i];
            return out;
        };
        return ComparePair{join(original), join(revised)};
    }();
    return pair;
}

void BM_CompareDocuments(benchmark::State& state)
{
    const auto& pair = compare_pair();
    const auto session = engine::session_new(doc::document_from_plain_text(pair.original));
    const auto params = json::Value::object({{"text", pair.revised}});
    for (auto _ : state) {
        // Each comparison starts from the original document, not from the result of the one
        // before.
        auto copy = session;
        auto result = engine::execute(copy, "review.compare", params);
        if (!result)
            state.SkipWithError(result.error().message().c_str());
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_CompareDocuments)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// A run of spaces and newlines ends a word only once, so "a b\nc" becomes "a\nb\nc\n" and
// paragraph breaks look like any other gap. Going byte by byte is sound for Arabic too, since no
// byte of a multi-byte UTF-8 character equals a space or a newline.
std::string one_word_per_line(const std::string& text)
{
    std::string out;
    bool in_word = false;
    for (const char c : text) {
        if (c == ' ' || c == '\n') {
            if (in_word)
                out += '\n';
            in_word = false;
        } else {
            out += c;
            in_word = true;
        }
    }
    return out + '\n';
}

void BM_GnuDiffOfTheSameTexts(benchmark::State& state)
{
    const auto& pair = compare_pair();
    const auto dir = std::filesystem::temp_directory_path() / ("calvera_review_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string a = (dir / "a.txt").string();
    const std::string b = (dir / "b.txt").string();
    // The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
    // closed before diff reads it.
    std::ofstream(a, std::ios::binary) << one_word_per_line(pair.original);
    std::ofstream(b, std::ios::binary) << one_word_per_line(pair.revised);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Opened in the child only, so this process keeps its own standard output for the benchmark
    // report.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::string program = "diff";
    // The array points into strings that must outlive the loop, and the null pointer marks its
    // end.
    std::vector<char*> argv = {program.data(), const_cast<char*>(a.c_str()), const_cast<char*>(b.c_str()), nullptr};
    for (auto _ : state) {
        pid_t pid = 0;
        // The call returns an error number instead of setting errno. Leaving by break, not return,
        // lets the cleanup below run.
        if (posix_spawnp(&pid, "diff", &actions, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("diff cannot be started");
            break;
        }
        int status = 0;
        // Waiting here puts the whole life of the process into the timing and reaps it. The status
        // is not treated as a failure, since diff exits with 1 when the files differ, as they do
        // here.
        waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_GnuDiffOfTheSameTexts)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}

BENCHMARK_MAIN();
