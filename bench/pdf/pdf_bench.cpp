#include "../render/page_text.h"
#include "pdf/pdf_export.h"
#include "pdf/pdf_finish.h"
#include "pdf/qpdf_pass.h"

#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <cairo.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <span>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

using namespace calvera;

// 245 full pages of text, the size of the generated long document.
static void write_pdf_245_pages(benchmark::State& state)
{
    doc::Document doc;
    std::vector<pdf::ItemsPage> pages(245);
    const auto items = bench::page_of_text();
    for (auto& page : pages)
        page.items = items;
    for (auto _ : state) {
        auto out = pdf::write_pdf_items(doc, pages, pdf::PdfOptions{});
        benchmark::DoNotOptimize(out->bytes.data());
    }
}
BENCHMARK(write_pdf_245_pages)->Unit(benchmark::kMillisecond)->Iterations(3);

// A file as the 2D library writes it, before the finishing pass: `page_count` tagged pages of 46 lines.
static std::vector<std::uint8_t> unfinished_pdf(int page_count = 245)
{
    std::vector<std::uint8_t> bytes;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
        [](void* closure, const unsigned char* data, unsigned int length) {
            auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
            out->insert(out->end(), data, data + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes, 612, 792);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, "Benchmark");
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, "Liberation Serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 11);
    for (int page = 0; page < page_count; ++page) {
        for (int line = 0; line < 46; ++line) {
            cairo_tag_begin(cr, "P", nullptr);
            cairo_move_to(cr, 72, 86 + line * 14.0);
            cairo_show_text(cr, "The quick brown fox jumps over the lazy dog while the page keeps its margins.");
            cairo_tag_end(cr, "P");
        }
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return bytes;
}

static pdf::PdfFinish bench_finish()
{
    pdf::PdfFinish f;
    f.producer = "Norvel Calvera";
    f.language = "en-GB";
    f.title = "Benchmark";
    return f;
}

// The finishing pass alone, straight on the written file and through the general PDF library.
static void finish_direct(benchmark::State& state)
{
    const auto bytes = unfinished_pdf();
    for (auto _ : state)
        benchmark::DoNotOptimize(pdf::finish_written_pdf(bytes, bench_finish()));
}
BENCHMARK(finish_direct)->Unit(benchmark::kMillisecond);

static void finish_general(benchmark::State& state)
{
    const auto bytes = unfinished_pdf();
    for (auto _ : state)
        benchmark::DoNotOptimize(pdf::finish_pdf(bytes, bench_finish()));
}
BENCHMARK(finish_general)->Unit(benchmark::kMillisecond);

// Joining the parts that the page writers draw side by side: eight files of 31 tagged pages, into
// one file with one page tree and one structure tree, straight on the written files.
static std::vector<std::vector<std::uint8_t>> join_parts()
{
    std::vector<std::vector<std::uint8_t>> parts;
    for (int part = 0; part < 8; ++part)
        parts.push_back(unfinished_pdf(31));
    return parts;
}

static void join_direct(benchmark::State& state)
{
    const auto parts = join_parts();
    std::vector<std::span<const std::uint8_t>> spans(parts.begin(), parts.end());
    for (auto _ : state) {
        auto joined = pdf::join_written_pdfs(spans, {});
        if (!joined)
            state.SkipWithError("the parts were not joined");
        benchmark::DoNotOptimize(joined);
    }
}
BENCHMARK(join_direct)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same parts joined by the general PDF library's own program, pages only (it keeps no
// structure tree across files, so it does less than the direct join), with object streams as
// ours writes them. Its start-up is timed apart so the two can be compared both ways.
static bool run_program(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

static void join_general_program(benchmark::State& state)
{
    const auto parts = join_parts();
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "calvera-join-bench";
    std::filesystem::create_directories(folder);
    std::vector<std::string> arguments = {"qpdf", "--empty", "--pages"};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const auto path = folder / ("part" + std::to_string(i) + ".pdf");
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(parts[i].data()),
                                                    static_cast<std::streamsize>(parts[i].size()));
        arguments.push_back(path.string());
    }
    arguments.insert(arguments.end(), {"--", "--object-streams=generate", (folder / "joined.pdf").string()});
    for (auto _ : state)
        if (!run_program(arguments))
            state.SkipWithError("qpdf did not join the parts");
    std::filesystem::remove_all(folder);
}
BENCHMARK(join_general_program)->Unit(benchmark::kMillisecond)->UseRealTime();

static void general_program_start(benchmark::State& state)
{
    for (auto _ : state)
        if (!run_program({"qpdf", "--version"}))
            state.SkipWithError("qpdf did not start");
}
BENCHMARK(general_program_start)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
