/*
 * Tests a whole engine run by putting a small shell script in place of Tesseract. The script
 * answers the version probe first and then writes the text and TSV files the run reads back, or
 * fails in a chosen way. TMPDIR points into the test's own folder, so any scratch left behind can
 * be seen. Version matching, PPM writing and the choice of an Arabic second pass are tested
 * directly, without the script.
 */
#include "ocr/tesseract_run.h"

#include "base/env.h"
#include "ocr/discovery.h"

#include "../../support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace calvera::ocr {
namespace {

using namespace std::chrono_literals;

// A file that is missing or empty gives an empty string, so a failed read shows up in the caller's
// comparison.
std::string read_all(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

OcrImage white(std::uint32_t w, std::uint32_t h, OcrLanguages languages = OcrLanguages::English)
{
    OcrImage image;
    image.width = w;
    image.height = h;
    image.pixels.assign(std::size_t{w} * h * 4, 255);
    image.time_limit = 30s;
    image.pack = TessdataPack::Fast;
    image.languages = languages;
    return image;
}

// A stand-in engine: a shell script that answers the version probe with `version` and otherwise
// runs `body` with $2 as the output base.
class FakeEngine : public testing::Test {
protected:
    void SetUp() override
    {
        m_saved_tmp = base::env::get("TMPDIR");
        // Scratch gets a folder of its own, apart from the script and the language data, so
        // anything found in it was left by a run.
        std::filesystem::create_directories(m_root / "tmp");
        ASSERT_TRUE(base::env::set("TMPDIR", m_root / "tmp"));
        std::filesystem::create_directories(m_root / "data");
        // The run needs these files to be present but accepts their contents as they are.
        std::ofstream(m_root / "data/eng.traineddata") << "eng";
        std::ofstream(m_root / "data/ara.traineddata") << "ara";
    }
    void TearDown() override
    {
        m_saved_tmp ? (void)base::env::set("TMPDIR", *m_saved_tmp) : (void)base::env::unset("TMPDIR");
    }

    OcrEngine engine(std::string_view version, std::string_view body)
    {
        const std::string path = m_root / "tesseract";
        // The temporary stream closes here, before the script is started; Linux refuses to execute
        // a file that is still open for writing. Each call overwrites the same path, so an engine
        // returned earlier would run the newest script.
        std::ofstream(path) << "#!/bin/sh\nif [ \"$1\" = --version ]; then " << version << "; exit $?; fi\n" << body << "\n";
        ::chmod(path.c_str(), 0755);
        // The System pack serves the Fast images made by white, so the tests need no matching
        // pack.
        return OcrEngine{path, m_root / "data", TessdataPack::System};
    }
    std::vector<std::string> scratch_left() const
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(m_root / "tmp"))
            names.push_back(e.path().filename().string());
        return names;
    }

    testing_support::TempFolder m_root;
    std::optional<std::string> m_saved_tmp;
};

constexpr std::string_view kVersion5 = "echo 'tesseract 5.3.0'";
// The doubled backslashes reach the shell as \t and \n, which its printf expands. The result is
// one word row: level 5, a 5 x 5 box at 1,1, confidence 91 and the text hello.
const std::string kWrite = "printf 'hello\\n' > \"$2.txt\"; printf '" + std::string(
    "level\\tpage_num\\tblock_num\\tpar_num\\tline_num\\tword_num\\tleft\\ttop\\twidth\\theight\\tconf\\ttext\\n"
    "5\\t1\\t1\\t1\\t1\\t1\\t1\\t1\\t5\\t5\\t91\\thello\\n") + "' > \"$2.tsv\"";

TEST(TesseractVersion, OnlyTesseract5Passes)
{
    struct Case {
        std::string_view report;
        bool passes;
    };
    // The match ignores case and may be on any line, but it must begin that line, so a leading "v"
    // or space fails. The dot after the 5 is required.
    const Case cases[] = {
        {"tesseract 4.1.1\n", false},
        {"leptonica\r\nTesseract 5.3.0\r\n", true},
        {"TESSERACT 5.0", true},
        {"v tesseract 5.3.0", false},
        {" tesseract 5.3.0", false},
        {"tesseract 5.", true},  // exactly the 12 bytes needed
        {"tesseract 5", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        EXPECT_EQ(reports_tesseract_5(c.report), c.passes);
    }
}

TEST_F(FakeEngine, ARunReadsTheEngineOutputAndLeavesNothingBehind)
{
    // The engine sees OMP_THREAD_LIMIT and never TESSDATA_PREFIX.
    ASSERT_TRUE(base::env::set("TESSDATA_PREFIX", "/elsewhere"));
    // The shell prints "none" only if the variable is unset; an empty value would print as empty.
    // The script body is skipped for the version probe, so the file records a recognition pass.
    const std::string record = "echo \"$OMP_THREAD_LIMIT/${TESSDATA_PREFIX-none}/$*\" > " + (m_root / "seen") + "; ";
    CancelFlag cancel{false};
    auto got = run_tesseract(engine(kVersion5, record + kWrite), white(20, 10), cancel, Clock::now());
    // Unset before the first assertion on the result, so a failure cannot leave the variable
    // behind for other tests.
    ASSERT_TRUE(base::env::unset("TESSDATA_PREFIX"));
    ASSERT_TRUE(got.has_value()) << ocr_error_message(got.error());
    // The script writes a trailing newline, which the result no longer has.
    EXPECT_EQ(got->text, "hello");
    ASSERT_EQ(got->lines.size(), 1u);
    EXPECT_FLOAT_EQ(got->mean_confidence, 91.0f);
    const std::string seen = read_all(m_root / "seen");
    EXPECT_TRUE(seen.starts_with("4/none/")) << seen;
    EXPECT_NE(seen.find("--tessdata-dir " + (m_root / "data") + " -l eng --oem 1 --psm 3 --dpi 300 -c "
                        "tessedit_create_txt=1 -c tessedit_create_tsv=1"),
              std::string::npos)
        << seen;
    EXPECT_TRUE(scratch_left().empty());
}

TEST_F(FakeEngine, EngineFailuresHaveTheirValues)
{
    struct Case {
        std::string name;
        std::string version;
        std::string body;
        OcrError error;
    };
    // "probe fails" prints a good version but exits with 2, so the status counts as well as the
    // text. "not UTF-8" first writes valid output and then replaces the text with byte 0xFF, which
    // UTF-8 never contains. The console case sends one byte more than 8 MiB and then sleeps, so
    // the process is still alive when the limit is passed.
    const Case cases[] = {
        {"old engine", "echo 'tesseract 4.1.1'", kWrite, OcrError::UnsupportedEngine},
        {"probe fails", "echo 'tesseract 5.3.0'; exit 2", kWrite, OcrError::EngineFailed},
        {"pass fails", std::string(kVersion5), "exit 1", OcrError::EngineFailed},
        {"killed by a signal", std::string(kVersion5), "kill -9 $$", OcrError::EngineFailed},
        {"no output", std::string(kVersion5), "exit 0", OcrError::IoFailed},
        {"not UTF-8", std::string(kVersion5), kWrite + "; printf '\\377' > \"$2.txt\"", OcrError::InvalidOutput},
        {"console too large", std::string(kVersion5), "head -c 8388609 /dev/zero; sleep 5", OcrError::OutputTooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CancelFlag cancel{false};
        auto got = run_tesseract(engine(c.version, c.body), white(20, 10), cancel, Clock::now());
        ASSERT_FALSE(got.has_value());
        EXPECT_EQ(got.error(), c.error);
        // Scratch must be removed on each of these failures, not just after a good run.
        EXPECT_TRUE(scratch_left().empty());
    }
    OcrEngine missing{m_root / "none", m_root / "data", TessdataPack::System};
    CancelFlag cancel{false};
    EXPECT_EQ(run_tesseract(missing, white(20, 10), cancel, Clock::now()).error(), OcrError::EngineFailed);
}

TEST_F(FakeEngine, RequestsTheRunCannotServe)
{
    CancelFlag cancel{false};
    // The script itself works, so each refusal below comes from the request, the pack, the data
    // files or the deadline. 4001 x 4000 is 16,004,000 pixels, an area check_ocr_image would
    // accept but too much for one pass.
    const OcrEngine fake = engine(kVersion5, kWrite);
    // Too large for one pass: refused before anything is written.
    EXPECT_EQ(run_tesseract(fake, white(4001, 4000), cancel, Clock::now()).error(), OcrError::AreaTooLarge);
    EXPECT_TRUE(scratch_left().empty());
    OcrEngine best = fake;
    best.pack = TessdataPack::Best;
    // The engine offers Best while the image asks for Fast, and this mismatch is reported as
    // missing language data.
    EXPECT_EQ(run_tesseract(best, white(20, 10), cancel, Clock::now()).error(), OcrError::LanguageDataUnavailable);
    std::filesystem::remove(m_root / "data/ara.traineddata");
    EXPECT_EQ(run_tesseract(fake, white(20, 10, OcrLanguages::Arabic), cancel, Clock::now()).error(),
              OcrError::LanguageDataUnavailable);
    // A deadline that has passed.
    OcrImage late = white(20, 10);
    late.time_limit = 1ms;
    // The start lies a second back against a limit of 1 ms, so the budget is spent before the run
    // begins.
    EXPECT_EQ(run_tesseract(fake, late, cancel, Clock::now() - 1s).error(), OcrError::TimedOut);
}

TEST_F(FakeEngine, CancelStopsARunningEngine)
{
    CancelFlag cancel{false};
    // The shell writes its process id before sleeping, so the test can look for that process
    // afterwards.
    const OcrEngine slow = engine(kVersion5, "echo $$ > " + (m_root / "pid") + "; sleep 30");
    std::thread setter([&] {
        // The delay gives the script time to start and write its process id.
        std::this_thread::sleep_for(300ms);
        cancel = true;
    });
    const auto start = Clock::now();
    auto got = run_tesseract(slow, white(20, 10), cancel, start);
    // Joined before any assertion that can leave the test, because destroying a joinable thread
    // ends the program.
    setter.join();
    // Five seconds is well below both the script's sleep and the 30 s limit, so an early return
    // must come from the cancel.
    EXPECT_LT(Clock::now() - start, 5s);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error(), OcrError::Cancelled);
    EXPECT_TRUE(scratch_left().empty());
    const int pid = std::stoi(read_all(m_root / "pid"));
    // Signal 0 sends nothing and only checks that the process exists. A killed child that was not
    // waited for would still be found, so a failure here shows both steps were done.
    EXPECT_NE(::kill(pid, 0), 0) << "the engine was killed and reaped";
}

TEST_F(FakeEngine, PicturesAreLaidOverWhite)
{
    OcrImage image;
    image.width = 3;
    image.height = 1;
    image.time_limit = 30s;
    // Three pixels cover the cases: alpha 0 becomes white, alpha 255 keeps 10, 20, 30, and black
    // at alpha 128 becomes 255 - 128 = 127, or 0x7F.
    image.pixels = {10, 20, 30, 0, 10, 20, 30, 255, 0, 0, 0, 128};
    CancelFlag cancel{false};
    const std::string path = m_root / "p.ppm";
    ASSERT_TRUE(write_ppm(path, image, JobBudget{cancel, Clock::now(), 30s}).has_value());
    // The length is 11 header bytes plus three pixels of three bytes, 20 in all; PPM has no alpha
    // channel.
    EXPECT_EQ(read_all(path), std::string("P6\n3 1\n255\n\xFF\xFF\xFF\x0A\x14\x1E\x7F\x7F\x7F", 20));
}

TEST(ArabicRetry, LowConfidenceLatinWordsAskForAnArabicPass)
{
    OcrText latin;
    latin.text = "xq zv";
    latin.mean_confidence = 40;
    // Both words are Latin and unsure, at 40 and 50, which is what asks for a second pass.
    latin.lines.push_back({"xq zv", {{"xq", 0, 0, 1, 1, 40}, {"zv", 0, 0, 1, 1, 50}}, 0, 0, 1, 1, 45});
    EXPECT_TRUE(should_retry_arabic(latin));
    latin.lines[0].words[1].confidence = 80;  // one sure Latin word is enough to keep it
    EXPECT_FALSE(should_retry_arabic(latin));

    OcrText blank;
    EXPECT_FALSE(should_retry_arabic(blank));  // no words at all

    latin.lines[0].words[1].confidence = 50;
    OcrText arabic;
    arabic.text = "\u0645\u0631\u062D\u0628\u0627 \u0628\u0643\u0645 \u064A\u0627";
    arabic.mean_confidence = 70;
    // The Arabic result wins with a mean of 70 against 40; at 30 it is 10 below the first and
    // loses.
    EXPECT_TRUE(prefer_arabic_result(latin, arabic));
    arabic.mean_confidence = 30;  // more than 5 below the first result's mean
    EXPECT_FALSE(prefer_arabic_result(latin, arabic));
}

}
}
