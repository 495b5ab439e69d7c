// A 50-page report with 100 distinct JPEG photographs (800 x 600 pixels, shown 240 x 180 points),
// made here and saved as DOCX: the whole `calvera-cli convert` process to PDF, and the same
// conversion in this process. The PDF writers decode their pictures outside the process's
// decoded-picture cache, and a plain JPEG not at all: the "cache_entries" counter, what the export
// left in that cache, is 0.
//
//     bench_pdf_pictures [benchmark flags] [KEEP.pdf]
//
// KEEP.pdf, when given, keeps the program's PDF for a look with `pdfimages -list`.

#include "base/files.h"
#include "doc/construct.h"
#include "doc/paragraph.h"
#include "docx/read/read_docx.h"
#include "docx/write/write_docx.h"
#include "layout/page_driver.h"
#include "pdf/pdf_export.h"
#include "render/picture.h"

#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Handed to posix_spawn so that the converter runs with this process's environment.
extern char** environ;

using namespace calvera;

namespace {

// Set by main before the benchmarks run and read after the timed loop of the whole-process
// benchmark; empty means that no copy is kept.
std::string kept_pdf;

constexpr int kPictures = 100;
constexpr int kPixelWidth = 800;
constexpr int kPixelHeight = 600;

// A smooth colour field with fine grain, which compresses about as a photograph does.
std::vector<std::uint8_t> photo(int seed)
{
    std::vector<std::uint8_t> rgb(std::size_t(kPixelWidth) * kPixelHeight * 3);
    // The seed enters both the noise and the colour offsets below, so each picture number gives
    // its own pixels, and the same ones on every run.
    std::uint32_t noise = 2166136261U ^ std::uint32_t(seed);
    for (int y = 0; y < kPixelHeight; ++y) {
        for (int x = 0; x < kPixelWidth; ++x) {
            noise = noise * 1664525U + 1013904223U;
            // The top four bits give 0 to 15, so the grain runs from -8 to 7.
            const int grain = int(noise >> 28) - 8;
            std::uint8_t* p = rgb.data() + (std::size_t(y) * kPixelWidth + x) * 3;
            // The sum is clamped because a plain cast would wrap: a base of 3 with grain -8 must
            // become 0, not 251. For seed 1 and x = 250 the base is (250 + 37) % 256 = 31.
            p[0] = std::uint8_t(std::clamp((x + seed * 37) % 256 + grain, 0, 255));
            p[1] = std::uint8_t(std::clamp((y + seed * 91) % 256 + grain, 0, 255));
            p[2] = std::uint8_t(std::clamp(((x + y) / 2 + seed * 13) % 256 + grain, 0, 255));
        }
    }
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    // Starting from a null buffer and size 0 makes the library allocate the output and enlarge it
    // as needed; the caller then owns it and releases it with free.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = kPixelWidth;
    cinfo.image_height = kPixelHeight;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults are derived from the input colour space, so that has to be set first; the
    // quality comes after, since the defaults would overwrite it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 85, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // jpeg_write_scanlines advances next_scanline, which both picks the row and ends the loop.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = rgb.data() + std::size_t(cinfo.next_scanline) * kPixelWidth * 3;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // The pointer and size are final only after jpeg_finish_compress, which flushes the last data,
    // so the copy is made here and before the free.
    std::vector<std::uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

doc::Document picture_report()
{
    doc::Document document = doc::new_document();
    auto& media = document.media.make_mut();
    const std::string text =
        "The survey team visited the northern wells and found them in good order, with water levels rising at "
        "every site this quarter; two pumps need new seals and the access road is passable again.";
    doc::BlockList body;
    for (int i = 0; i < kPictures; ++i) {
        const std::string name = "media/photo" + std::to_string(i + 1) + ".jpeg";
        // The key must equal the name given to image.media below, which is how the picture refers
        // to its bytes.
        media.insert_or_assign(name, base::make_bytes(photo(i)));
        for (int k = 0; k < 2; ++k)
            body.push_back(doc::share_block(doc::Block(doc::paragraph_from_text(text, {}))));
        doc::InlineObject::Image image;
        image.media = name;
        // 240 x 180 points keeps the 4:3 shape of 800 x 600 pixels and shows them at 240 pixels
        // per inch.
        image.w = 240;
        image.h = 180;
        doc::Paragraph picture = doc::paragraph_from_text("", {});
        if (!doc::insert_object_in_paragraph(picture, 0, doc::InlineObject(image), {}))
            std::abort();
        body.push_back(doc::share_block(doc::Block(std::move(picture))));
    }
    // Every picture adds two text paragraphs and one paragraph of its own, 300 blocks in all; at
    // 50 pages that is two pictures a page.
    document.body = std::move(body);
    doc::normalize_document(document);
    return document;
}

const std::vector<std::uint8_t>& report_bytes()
{
    // Built once, on first use. Both benchmarks ask for it before their loops, so making the
    // photographs and the DOCX is not timed, and both convert the same bytes. A failure aborts, as
    // there would be nothing to measure.
    static const std::vector<std::uint8_t> bytes = [] {
        auto written = docx::write_docx(picture_report());
        if (!written)
            std::abort();
        return std::move(*written);
    }();
    return bytes;
}

const std::string& report_path()
{
    static const std::string path = [] {
        // The process id in the name keeps two runs at the same time from sharing a file.
        const std::string out =
            (std::filesystem::temp_directory_path() / ("calvera-picture-bench-" + std::to_string(::getpid()) + ".docx"))
                .string();
        if (!base::atomic_save(out, report_bytes()))
            std::abort();
        return out;
    }();
    return path;
}

int run_convert(const std::string& in, const std::string& out)
{
    std::vector<std::string> args = {CALVERA_CLI_PATH, "convert", in, out};
    // These pointers refer into the strings of args, which must stay unchanged until the spawn;
    // the null entry ends the list.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output and error go to /dev/null so that the program's messages do not mix with the
    // benchmark's report.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, CALVERA_CLI_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code and gives -1, the same as a failed start.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The whole process: start, read the DOCX, lay out, write the PDF, exit. The target is 1.5 s.
void convert_picture_report_to_pdf(benchmark::State& state)
{
    const std::string& in = report_path();
    const std::string out = in + ".pdf";
    for (auto _ : state) {
        if (run_convert(in, out) != 0)
            state.SkipWithError("convert failed");
    }
    std::error_code ignored;
    // Size and copy are taken from the last round's PDF, before the unlink below removes it.
    state.counters["pdf_bytes"] = double(std::filesystem::file_size(out, ignored));
    if (!kept_pdf.empty())
        std::filesystem::copy_file(out, kept_pdf, std::filesystem::copy_options::overwrite_existing, ignored);
    ::unlink(out.c_str());
}
BENCHMARK(convert_picture_report_to_pdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The same steps in this process, with the cache emptied first so that every picture is new.
void picture_report_to_pdf_in_process(benchmark::State& state)
{
    const auto& bytes = report_bytes();
    std::size_t pages = 0;
    std::size_t cache_entries = 0;
    std::size_t pdf_bytes = 0;
    for (auto _ : state) {
        // Emptying the cache is inside the timed part. The entry count is read at the end of the
        // round, before the next clearing, so the counter describes the last completed round
        // alone.
        render::clear_picture_cache();
        auto document = docx::read_docx(bytes);
        if (!document) {
            state.SkipWithError("read failed");
            break;
        }
        // A new context each round keeps the layout cold, as it is in a freshly started process.
        layout::LayoutContext context;
        layout::DocLayout laid_out;
        layout::layout_document(laid_out, *document, context, layout::print_layout_options(layout::NumeralMode::Arabic));
        auto pdf = pdf::write_pdf(*document, laid_out, pdf::PdfOptions{});
        if (!pdf) {
            state.SkipWithError("write failed");
            break;
        }
        benchmark::DoNotOptimize(pdf->bytes.data());
        pages = laid_out.pages.size();
        pdf_bytes = pdf->bytes.size();
        cache_entries = render::picture_cache_stats().entries;
    }
    state.counters["pages"] = double(pages);
    state.counters["cache_entries"] = double(cache_entries);
    state.counters["pdf_bytes"] = double(pdf_bytes);
}
BENCHMARK(picture_report_to_pdf_in_process)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}

int main(int argc, char** argv)
{
    // Initialize takes the benchmark flags out of argv and lowers argc, so whatever is left at
    // argv[1] is the path for the kept PDF. It must run before that test.
    benchmark::Initialize(&argc, argv);
    if (argc > 1)
        kept_pdf = argv[1];
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ::unlink(report_path().c_str());
    return 0;
}
