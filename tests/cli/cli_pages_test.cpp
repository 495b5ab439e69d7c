// Pages out of the command-line program: `convert` to PDF and PNG, `render`, and the same over
// every document of the shared corpus.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include "base/env.h"
#include "render/picture.h"
#include "test_paths.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
    int exit_code = -1;  // -1: did not start or ended by a signal
    int signal = 0;
    std::string out;
    std::string err;
};

// The program with its arguments as a vector, no shell between; both outputs captured.
ProgramRun run_program(std::vector<std::string> args)
{
    int out_pipe[2];
    int err_pipe[2];
    if (::pipe2(out_pipe, O_CLOEXEC) != 0)
        return {};
    if (::pipe2(err_pipe, O_CLOEXEC) != 0) {
        ::close(out_pipe[0]);
        ::close(out_pipe[1]);
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    ProgramRun run;
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    int open_count = 2;
    while (open_count > 0 && ::poll(fds, 2, -1) > 0) {
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open_count;
            }
        }
    }
    for (const auto& fd : fds) {
        if (fd.fd >= 0)
            ::close(fd.fd);
    }
    if (rc != 0)
        return run;
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status))
        run.exit_code = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        run.signal = WTERMSIG(status);
    return run;
}

ProgramRun cli(std::vector<std::string> args)
{
    args.insert(args.begin(), CALVERA_CLI_PATH);
    ProgramRun run = run_program(args);
    // Under heavy load the leak checker's own tracer thread sometimes crashes while it stops the
    // exiting process; that is the checker failing, not the program, so the run is made once more.
    // A leak it finds is reported differently and still fails.
    if (run.signal != 0 && run.err.find("LeakSanitizer has encountered a fatal error") != std::string::npos)
        run = run_program(std::move(args));
    return run;
}

class Scratch {
public:
    Scratch()
    {
        std::string pattern = ::testing::TempDir() + "cli-pages-XXXXXX";
        m_path = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~Scratch()
    {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    std::string path(std::string_view name) const { return m_path + "/" + std::string(name); }
    std::string file(std::string_view name, std::string_view content) const
    {
        std::ofstream(path(name), std::ios::binary) << content;
        return path(name);
    }

private:
    std::string m_path;
};

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
}

struct PngSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// From the IHDR chunk, which every PNG starts with; zeros for anything else.
PngSize png_size(const std::string& bytes)
{
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return {};
    const auto be32 = [&](std::size_t at) {
        return (std::uint32_t(std::uint8_t(bytes[at])) << 24) | (std::uint32_t(std::uint8_t(bytes[at + 1])) << 16) |
               (std::uint32_t(std::uint8_t(bytes[at + 2])) << 8) | std::uint32_t(std::uint8_t(bytes[at + 3]));
    };
    return {be32(16), be32(20)};
}

// pdftotext adds directional marks around right-to-left text.
std::string without_direction_marks(std::string text)
{
    for (const std::string mark : {"\u202a", "\u202b", "\u202c", "\u202d", "\u202e"}) {
        for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark))
            text.erase(at, mark.size());
    }
    return text;
}

TEST(CliPages, ConvertWritesPdfAndPagePictures)
{
    const Scratch dir;
    const std::string text = dir.file("in.txt", "Hello world\n\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7\n");
    const std::string docx = dir.path("in.docx");
    ASSERT_EQ(cli({"convert", text, docx}).exit_code, 0);

    struct Case {
        std::vector<std::string> extra;
        std::string output;
    };
    const Case cases[] = {
        {{}, dir.path("out.pdf")},
        {{"--markup"}, dir.path("marked.PDF")},
        {{"--page-size", "a4"}, dir.path("a4.pdf")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        std::vector<std::string> args = {"convert", docx, c.output};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const ProgramRun run = cli(args);
        EXPECT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(run.err, "wrote " + c.output + "\n");
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run_program({"qpdf", "--check", c.output}).exit_code, 0);
        const std::string extracted = without_direction_marks(run_program({"pdftotext", c.output, "-"}).out);
        EXPECT_NE(extracted.find("Hello world"), std::string::npos) << extracted;
        EXPECT_NE(extracted.find("\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7"), std::string::npos) << extracted;
    }
    // Plain text carries no page size: the option decides it.
    const ProgramRun a4 = cli({"convert", text, dir.path("a4.png"), "--page-size", "A4"});
    ASSERT_EQ(a4.exit_code, 0) << a4.err;
    const PngSize size = png_size(read_file(dir.path("a4.png")));
    EXPECT_EQ(size.width, 1191U);  // 595.3 points at two pixels a point, rounded up
    EXPECT_EQ(size.height, 1684U);
}

// A page picture as straight RGBA, or empty when the file is no PNG.
calvera::render::DecodedPicture decoded_png(const std::string& path)
{
    const std::string bytes = read_file(path);
    const auto picture = calvera::render::decode_picture(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), {});
    return picture ? *picture : calvera::render::DecodedPicture{};
}

struct Rgb {
    int r = 255, g = 255, b = 255;
};

Rgb pixel(const calvera::render::DecodedPicture& picture, std::uint32_t x, std::uint32_t y)
{
    const std::size_t at = (std::size_t(y) * picture.width + x) * 4;
    return {picture.rgba[at], picture.rgba[at + 1], picture.rgba[at + 2]};
}

bool is_ink(Rgb c) { return c.r < 128 && c.g < 128 && c.b < 128; }
// The spelling underline's red; text and page stay black and white, so nothing else matches.
bool is_mark_red(Rgb c) { return c.r > 150 && c.g < 110 && c.b < 110; }

std::size_t red_pixels(const calvera::render::DecodedPicture& picture)
{
    std::size_t count = 0;
    for (std::uint32_t y = 0; y < picture.height; ++y)
        for (std::uint32_t x = 0; x < picture.width; ++x)
            count += is_mark_red(pixel(picture, x, y)) ? 1 : 0;
    return count;
}

struct Columns {
    std::uint32_t first = 0;
    std::uint32_t last = 0;  // included
};

bool on_search_path(std::string_view program)
{
    const std::string path = calvera::base::env::get("PATH").value_or("");
    std::string_view rest = path;
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        if (!folder.empty() && fs::exists(fs::path(folder) / program))
            return true;
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
    }
    return false;
}

TEST(CliPages, RenderDrawsWavyMarksUnderMisspeltWordsOnlyWhenAsked)
{
    if (!on_search_path("hunspell"))
        GTEST_SKIP() << "the hunspell program is not installed (scripts/setup installs it)";
    const Scratch dir;
    // One misspelt word before a correct one, neither with descenders, so the band under the
    // words holds nothing but the marks.
    const std::string text = dir.file("typo.txt", "Teh house\n");
    const std::string plain_png = dir.path("plain.png");
    const std::string marked_png = dir.path("marked.png");
    const ProgramRun plain = cli({"render", text, plain_png, "--scale", "2"});
    ASSERT_EQ(plain.exit_code, 0) << plain.err;
    const ProgramRun marked = cli({"render", text, marked_png, "--scale", "2", "--proofing"});
    ASSERT_EQ(marked.exit_code, 0) << marked.err;
    const auto without = decoded_png(plain_png);
    const auto with = decoded_png(marked_png);
    ASSERT_GT(without.width, 0U);
    ASSERT_EQ(with.width, without.width);
    ASSERT_EQ(with.height, without.height);

    // A page picture is the printed page: no marks unless asked for.
    EXPECT_EQ(red_pixels(without), 0U);

    // The words as the unmarked page shows them: the ink of the first text line, split at the
    // widest gap between inked columns (the space).
    std::uint32_t top = without.height, bottom = 0;
    std::vector<bool> inked(without.width, false);
    for (std::uint32_t y = 0; y < without.height; ++y)
        for (std::uint32_t x = 0; x < without.width; ++x)
            if (is_ink(pixel(without, x, y))) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                inked[x] = true;
            }
    ASSERT_LT(top, bottom);
    const auto first_ink = std::find(inked.begin(), inked.end(), true) - inked.begin();
    const auto last_ink = inked.rend() - std::find(inked.rbegin(), inked.rend(), true) - 1;
    std::uint32_t gap_start = 0, gap_length = 0;
    for (auto x = first_ink; x <= last_ink;) {
        if (inked[x]) {
            ++x;
            continue;
        }
        auto end = x;
        while (end <= last_ink && !inked[end])
            ++end;
        if (std::uint32_t(end - x) > gap_length) {
            gap_start = std::uint32_t(x);
            gap_length = std::uint32_t(end - x);
        }
        x = end;
    }
    ASSERT_GT(gap_length, 0U);
    const Columns misspelt{std::uint32_t(first_ink), gap_start - 1};
    const Columns correct{gap_start + gap_length, std::uint32_t(last_ink)};
    // The mark runs the word's advance, which begins and ends a little outside its ink: the two
    // words' bands meet in the middle of the space.
    const std::uint32_t middle = gap_start + gap_length / 2;

    // The band under the line, about a line's height below its ink; the red of the marked page
    // lies in it under the misspelt word and nowhere else.
    const std::uint32_t band_top = bottom + 1;
    const std::uint32_t band_bottom = std::min(with.height - 1, bottom + (bottom - top));
    std::size_t red_in_band = 0;
    std::size_t marked_columns = 0;
    std::vector<std::uint32_t> highest_red;  // per marked column under the misspelt word
    for (std::uint32_t x = 0; x < middle; ++x) {
        std::optional<std::uint32_t> highest;
        for (std::uint32_t y = band_top; y <= band_bottom; ++y) {
            if (is_mark_red(pixel(with, x, y))) {
                ++red_in_band;
                if (!highest)
                    highest = y;
            }
        }
        if (highest && x >= misspelt.first && x <= misspelt.last) {
            ++marked_columns;
            highest_red.push_back(*highest);
        }
    }
    std::size_t red_under_correct = 0;
    for (std::uint32_t x = middle; x <= std::max(correct.last, middle); ++x)
        for (std::uint32_t y = band_top; y <= band_bottom; ++y)
            red_under_correct += is_mark_red(pixel(with, x, y)) ? 1 : 0;

    EXPECT_GE(marked_columns * 10, std::size_t(misspelt.last - misspelt.first + 1) * 8)
        << "the mark runs the misspelt word's width";
    EXPECT_EQ(red_under_correct, 0U);
    EXPECT_EQ(red_pixels(with), red_in_band) << "red outside the misspelt word's band";
    ASSERT_FALSE(highest_red.empty());
    // Wavy, not straight: the top of the line rises and falls along the word.
    const auto [low, high] = std::minmax_element(highest_red.begin(), highest_red.end());
    EXPECT_GE(*high - *low, 2U);
    // The marks change no pixel of the text itself.
    for (std::uint32_t y = top; y <= bottom; ++y)
        for (std::uint32_t x = 0; x < with.width; ++x)
            if (is_ink(pixel(without, x, y)) != is_ink(pixel(with, x, y))) {
                ADD_FAILURE() << "text pixel changed at " << x << "," << y;
                return;
            }
}

TEST(CliPages, RenderReportsThePictureItWrote)
{
    const Scratch dir;
    std::string lines;
    for (int i = 0; i < 120; ++i)
        lines += "Line " + std::to_string(i) + "\n";
    const std::string text = dir.file("long.txt", lines);
    const std::string out = dir.path("page.png");
    const ProgramRun run = cli({"render", text, out, "--page", "2", "--scale", "0.5"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string bytes = read_file(out);
    const PngSize size = png_size(bytes);
    ASSERT_GT(size.width, 0U);
    EXPECT_EQ(run.out, "{\"bytes\":" + std::to_string(bytes.size()) + ",\"height\":" + std::to_string(size.height) +
                           ",\"path\":\"" + out + "\",\"width\":" + std::to_string(size.width) + "}\n");

    const ProgramRun past = cli({"render", text, dir.path("none.png"), "--page", "40"});
    EXPECT_EQ(past.exit_code, 1);
    EXPECT_EQ(past.err, "calvera-cli: bad parameters: no page 40\n");
    EXPECT_FALSE(fs::exists(dir.path("none.png")));
}

// Exit codes of `convert` that say the file did not open: input, encrypted, unsupported.
bool did_not_open(int exit_code) { return exit_code == 3 || exit_code == 4 || exit_code == 6; }

TEST(CliPages, EveryCorpusDocumentBecomesPdfAndPicture)
{
    const fs::path corpus = fs::path(CALVERA_CORPUS_DIR) / "docx";
    std::error_code error;
    if (!fs::is_directory(corpus, error))
        GTEST_SKIP() << "no corpus beside the checkout (../shared/corpus/docx); the page output check is skipped";
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(corpus, error)) {
        if (entry.is_regular_file())
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());

    const Scratch dir;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> converted{0};
    std::mutex lock;
    std::vector<std::string> failures;
    const auto fail = [&](std::string line) {
        const std::lock_guard<std::mutex> guard(lock);
        failures.push_back(std::move(line));
    };
    // Each document is its own process, so the files go through side by side.
    const auto worker = [&] {
        for (std::size_t i = next++; i < files.size(); i = next++) {
            const std::string input = files[i].string();
            const std::string name = files[i].filename().string();
            const std::string pdf = dir.path(std::to_string(i) + ".pdf");
            const std::string png = dir.path(std::to_string(i) + ".png");
            const ProgramRun to_pdf = cli({"convert", input, pdf});
            if (did_not_open(to_pdf.exit_code))
                continue;
            if (to_pdf.exit_code != 0) {
                fail(name + " to PDF: exit " + std::to_string(to_pdf.exit_code) + " signal " +
                     std::to_string(to_pdf.signal) + ": " + to_pdf.err.substr(0, 400));
                continue;
            }
            if (const ProgramRun check = run_program({"qpdf", "--check", pdf}); check.exit_code != 0)
                fail(name + ": qpdf --check: " + check.out.substr(0, 400) + check.err.substr(0, 400));
            const ProgramRun to_png = cli({"convert", input, png});
            if (to_png.exit_code != 0 || png_size(read_file(png)).width == 0)
                fail(name + " to PNG: exit " + std::to_string(to_png.exit_code) + " signal " +
                     std::to_string(to_png.signal) + ": " + to_png.err.substr(0, 400));
            ++converted;
            std::error_code ignored;
            fs::remove(pdf, ignored);
            fs::remove(png, ignored);
        }
    };
    const unsigned count = std::clamp(std::thread::hardware_concurrency() / 2, 1U, 4U);
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < count; ++t)
        threads.emplace_back(worker);
    for (auto& thread : threads)
        thread.join();
    for (const auto& line : failures)
        ADD_FAILURE() << line;
    EXPECT_GT(converted.load(), files.size() / 2) << "most corpus documents open";
}

}
