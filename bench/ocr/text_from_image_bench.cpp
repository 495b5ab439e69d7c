/*
 * Times text recognition at three levels: the whole OCR job on a rendered page, the tesseract
 * program alone on the same page, and the large-picture path on a mostly white image carrying two
 * strips of that page. The page is laid out and rendered ahead of each timed loop. The first two
 * benchmarks share their input, so the gap between them is what the surrounding job adds. A
 * missing engine or picture marks a benchmark as skipped with a message. Wall time is reported
 * because work in a child process does not show in this process's CPU time.
 */
#include "base/process.h"
#include "doc/construct.h"
#include "doc/document.h"
#include "engine/cmd/edit/ocr_text.h"
#include "engine/cmd/file/export.h"
#include "engine/session.h"
#include "ocr/discovery.h"
#include "ocr/large_image.h"
#include "ocr/ocr_job.h"
#include "ocr/tesseract_run.h"
#include "render/picture.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <filesystem>

namespace {

using namespace calvera;
using namespace std::chrono_literals;

// The page of the recognition tests: three English and two Arabic paragraphs at 14 points.
std::vector<std::uint8_t> test_page_png()
{
    const std::vector<std::string> paragraphs = {
        "The quick brown fox jumps over the lazy dog near the river bank.",
        "Every document holds paragraphs of text that readers expect to find again after scanning.",
        "Recognition turns the printed page back into words with their boxes and confidences.",
        "\u0630\u0647\u0628 \u0627\u0644\u0637\u0627\u0644\u0628 \u0625\u0644\u0649 \u0627\u0644\u0645\u062F\u0631\u0633\u0629",
        "\u0642\u0631\u0623\u062A \u0627\u0644\u0643\u062A\u0627\u0628 \u0627\u0644\u062C\u062F\u064A\u062F",
    };
    doc::Document document = doc::new_document();
    document.body.clear();
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        doc::CharProps props;
        props.size = 14;
        doc::Paragraph p = doc::paragraph_from_text(paragraphs[i], props);
        // The paragraphs from index 3 on are the Arabic ones, so this test has to change with the
        // order of the list.
        if (i >= 3)
            p.edit().props().bidi = true;
        document.body.emplace_back(std::move(p));
    }
    engine::Session session = engine::session_with_commands(std::move(document), nullptr);
    // The scale turns 72 points per inch into 300 pixels per inch, which agrees with the "--dpi
    // 300" given to tesseract below; 14-point text comes to about 58 pixels.
    auto picture = engine::session_page_picture(session, 0, 300.0f / 72.0f);
    return picture ? picture->png : std::vector<std::uint8_t>{};
}

void BM_RecogniseTestPage(benchmark::State& state)
{
    const auto png = test_page_png();
    ocr::CancelFlag cancel{false};
    for (auto _ : state) {
        auto answer = ocr::run_ocr_job(ocr::EncodedPicture{png}, ocr::OcrPrefs{}, cancel, engine::ocr_picture_decoder());
        // Any answer other than text is read as the message string, which becomes the reason for
        // the skip.
        if (!std::holds_alternative<ocr::OcrText>(answer)) {
            state.SkipWithError(std::get<std::string>(answer).c_str());
            return;
        }
        benchmark::DoNotOptimize(answer);
    }
}
BENCHMARK(BM_RecogniseTestPage)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The engine on the same picture with the same command line, nothing of ours around it.
void BM_TesseractAlone(benchmark::State& state)
{
    const auto png = test_page_png();
    // Decoding, the search for the engine and the writing of the PPM happen once, before the loop,
    // so each round times only the program's start, recognition and output.
    auto image = ocr::prepare_ocr_image(ocr::EncodedPicture{png}, engine::ocr_picture_decoder());
    auto found = ocr::find_ocr_engine(ocr::TessdataPack::Best, ocr::OcrLanguages::ArabicAndEnglish, std::nullopt);
    auto scratch = ocr::make_scratch_dir();
    if (!image || !found || !scratch) {
        state.SkipWithError("no engine or picture");
        return;
    }
    ocr::CancelFlag cancel{false};
    const std::string input = scratch->path() + "/input.ppm";
    (void)ocr::write_ppm(input, *image, ocr::JobBudget{cancel, ocr::Clock::now(), 600s});
    base::process::Command command;
    command.program = found->executable;
    command.args = {input, scratch->path() + "/result", "--tessdata-dir", found->tessdata_dir, "-l", "ara+eng",
                    "--oem", "1", "--psm", "3", "--dpi", "300", "-c", "tessedit_create_txt=1", "-c",
                    "tessedit_create_tsv=1"};
    command.env = {{"OMP_THREAD_LIMIT", "4"}};
    for (auto _ : state) {
        auto ran = base::process::run(command);
        if (!ran || !ran->status.success()) {
            state.SkipWithError("tesseract failed");
            return;
        }
    }
}
BENCHMARK(BM_TesseractAlone)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_LargePictureInParts(benchmark::State& state)
{
    const auto png = test_page_png();
    auto page = render::decode_picture(png, {});
    auto found = ocr::find_ocr_engine(ocr::TessdataPack::Best, ocr::OcrLanguages::English, std::nullopt);
    if (!page || !found) {
        state.SkipWithError("no engine or picture");
        return;
    }
    for (auto _ : state) {
        ocr::OcrImage image;
        image.width = 12'000;
        image.height = 9'000;
        image.time_limit = 600s;
        image.languages = ocr::OcrLanguages::English;
        // The canvas takes 432,000,000 bytes, all 255 for opaque white. It is built anew inside
        // the loop, so filling it is part of the measured time and of the peak memory.
        image.pixels.assign(std::size_t{image.width} * image.height * 4, 255);
        // With at most 1500 rows, the strips starting at 1000 and 5200 end by rows 2500 and 6700,
        // clear of each other and of the bottom edge.
        const std::uint32_t rows = std::min<std::uint32_t>(page->height / 3, 1500);
        // Each row lands at column 3000, which leaves room for a page up to 9,000 pixels wide.
        for (const std::uint32_t at_y : {1000u, 5200u})
            for (std::uint32_t y = 0; y < rows; ++y)
                std::copy_n(&page->rgba[std::size_t{y} * page->width * 4], std::size_t{page->width} * 4,
                            &image.pixels[(std::size_t{at_y + y} * image.width + 3000) * 4]);
        ocr::CancelFlag cancel{false};
        ocr::OcrProgress progress;
        auto got = ocr::recognise_large_image(*found, image, ocr::LargeImageMode::InParts, cancel, progress);
        if (!got) {
            state.SkipWithError(std::string(ocr::ocr_error_message(got.error())).c_str());
            return;
        }
    }
    // Linux gives both peaks in KiB. The first covers this process's whole life, so earlier
    // benchmarks in the same run count too; the second is the largest single child waited for, not
    // a sum.
    rusage self {}, children {};
    ::getrusage(RUSAGE_SELF, &self);
    ::getrusage(RUSAGE_CHILDREN, &children);
    state.counters["peak_rss_MiB"] = static_cast<double>(self.ru_maxrss) / 1024.0;
    state.counters["engine_peak_rss_MiB"] = static_cast<double>(children.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_LargePictureInParts)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}

BENCHMARK_MAIN();
