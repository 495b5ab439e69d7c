/*
 * Runs the Tesseract program on one picture and turns its output files into an OcrText.
 * run_tesseract checks the request, creates a private scratch folder, probes the engine's version,
 * writes the picture as a PPM and runs one pass, or a second one in Arabic alone if the first
 * looks doubtful. Each engine start goes through spawn_tesseract, which polls the process, the
 * time budget and the sizes of the files in the folder. The scratch folder lives as long as
 * run_tesseract and takes the files with it on every return.
 */
#include "ocr/tesseract_run.h"

#include "base/files.h"
#include "base/env.h"
#include "base/process.h"
#include "base/utf8.h"
#include "ocr/discovery.h"
#include "ocr/tsv_output.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <thread>

namespace calvera::ocr {

namespace {

using Fail = tl::unexpected<OcrError>;

// Shared by all jobs of the process, so two that start in the same nanosecond still get different
// folder names.
std::atomic<std::uint64_t> g_scratch_counter{0};

struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Any file but the picture past the cap stops the engine; a folder that cannot be listed is an
// I/O failure, since the cap could no longer be held.
std::optional<OcrError> watch_folder(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return OcrError::IoFailed;
    std::optional<OcrError> found;
    // readdir returns null both at the end and on failure. errno is therefore cleared before the
    // calls and examined after the loop, ahead of closedir, which could change it.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == ".." || name == "input.ppm")
            continue;
        struct stat info {};
        if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            found = OcrError::IoFailed;
            break;
        }
        if (static_cast<std::uint64_t>(info.st_size) > kMaxEngineFileBytes) {
            found = OcrError::OutputTooLarge;
            break;
        }
        errno = 0;
    }
    if (!found && errno != 0)
        found = OcrError::IoFailed;
    ::closedir(dir);
    return found;
}

// "/tmp/x/result.log" gives "/tmp/x", "/x" gives "/" and a bare "x" gives ".".
std::string parent_folder(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

}

ScratchDir& ScratchDir::operator=(ScratchDir&& other) noexcept
{
    if (this != &other) {
        // old takes over the present folder and removes it at the end of the block, so assigning
        // does not leave it behind on disk.
        ScratchDir old(std::move(*this));
        m_path = std::exchange(other.m_path, {});
    }
    return *this;
}

ScratchDir::~ScratchDir()
{
    // An empty path means no folder is owned, as after being moved from by assignment. Without
    // this test remove_all would be asked about an empty path.
    if (m_path.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

tl::expected<ScratchDir, OcrError> make_scratch_dir()
{
    timespec now {};
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0 || now.tv_sec < 0)
        return Fail(OcrError::IoFailed);
    // 128 bits hold any seconds value times 1,000,000,000. std::to_string has no overload for this
    // type, so the digits are built by hand; the empty test makes 0 come out as "0".
    const unsigned __int128 nanos = static_cast<unsigned __int128>(now.tv_sec) * 1'000'000'000u + now.tv_nsec;
    std::string nanos_text;
    for (unsigned __int128 n = nanos; nanos_text.empty() || n != 0; n /= 10)
        nanos_text.insert(nanos_text.begin(), static_cast<char>('0' + static_cast<int>(n % 10)));
    const std::string temp = base::env::get("TMPDIR").value_or("/tmp");
    for (int attempt = 0; attempt < kScratchDirAttempts; ++attempt) {
        const std::uint64_t counter = g_scratch_counter.fetch_add(1);
        const std::string name = "norvel-ocr-" + std::to_string(::getpid()) + "-" + nanos_text + "-" + std::to_string(counter);
        std::string path = join_path(temp, name);
        // mkdir fails on an existing name, so success proves the folder is new, and mode 0700
        // keeps other users out. Only a name collision is worth another attempt with the next
        // counter value; other errors end the search.
        if (::mkdir(path.c_str(), 0700) == 0)
            return ScratchDir(std::move(path));
        if (errno != EEXIST)
            return Fail(OcrError::IoFailed);
    }
    return Fail(OcrError::IoFailed);
}

// Writes binary RGB row by row, testing the budget before each row so that a large picture can be
// cancelled. The caller must have passed the image through check_ocr_image, since the row offsets
// trust the size of the pixel buffer.
tl::expected<void, OcrError> write_ppm(const std::string& path, const OcrImage& image, const JobBudget& budget)
{
    Fd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (file.fd < 0)
        return Fail(OcrError::IoFailed);
    const std::string header = "P6\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n";
    if (!base::write_all(file.fd, header))
        return Fail(OcrError::IoFailed);
    std::vector<std::uint8_t> row(std::size_t{image.width} * 3);
    for (std::uint32_t y = 0; y < image.height; ++y) {
        if (auto e = budget.check())
            return Fail(*e);
        const std::uint8_t* src = image.pixels.data() + std::size_t{y} * image.width * 4;
        for (std::uint32_t x = 0; x < image.width; ++x) {
            const std::uint32_t a = src[x * 4 + 3];
            // PPM has no alpha, so the colour is laid over white, and the added 127 rounds to the
            // nearest value. Black at alpha 128 gives (0 + 255 * 127 + 127) / 255 = 127; at alpha
            // 0 the result is 255 whatever the colour.
            for (int c = 0; c < 3; ++c)
                row[x * 3 + c] = static_cast<std::uint8_t>((src[x * 4 + c] * a + 255 * (255 - a) + 127) / 255);
        }
        if (!base::write_all(file.fd, std::span<const std::uint8_t>(row)))
            return Fail(OcrError::IoFailed);
    }
    return {};
}

tl::expected<std::string, OcrError> read_output_text(const std::string& path)
{
    Fd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.fd < 0)
        return Fail(OcrError::IoFailed);
    struct stat info {};
    if (::fstat(file.fd, &info) != 0)
        return Fail(OcrError::IoFailed);
    if (static_cast<std::uint64_t>(info.st_size) > kMaxEngineFileBytes)
        return Fail(OcrError::OutputTooLarge);
    // The buffer holds one byte more than the cap. A file that grew after fstat fills that byte
    // and is refused below, instead of being cut off unnoticed.
    std::string bytes(kMaxEngineFileBytes + 1, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(file.fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Fail(OcrError::IoFailed);
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    if (got > kMaxEngineFileBytes)
        return Fail(OcrError::OutputTooLarge);
    bytes.resize(got);
    if (!base::utf8::is_valid(bytes))
        return Fail(OcrError::InvalidOutput);
    return bytes;
}

// Tests the start of each line rather than just the first, since other messages may come before
// the version. "Tesseract 5.3" matches in any letter case; "tesseract 4.1" and "tesseract 50.1" do
// not.
bool reports_tesseract_5(std::string_view report)
{
    while (true) {
        const auto at = report.find('\n');
        std::string_view line = report.substr(0, at);
        if (at != std::string_view::npos && line.ends_with('\r'))
            line.remove_suffix(1);
        if (line.size() >= 12 && base::to_ascii_lower(line.substr(0, 12)) == "tesseract 5.")
            return true;
        if (at == std::string_view::npos)
            return false;
        report.remove_prefix(at + 1);
    }
}

// Starts the engine with both output streams going to console_path and waits for it by polling.
// The folder of console_path is the one watched for oversized files, so the engine's other output
// must go there too. A non-zero exit becomes EngineFailed.
tl::expected<void, OcrError> spawn_tesseract(const EngineCommand& command, const std::string& console_path,
                                             const JobBudget& budget)
{
    if (auto e = budget.check())
        return Fail(*e);
    Fd console(::open(console_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (console.fd < 0)
        return Fail(OcrError::IoFailed);
    // A duplicate shares the file offset with the original, so standard output and standard error
    // follow one another in the file instead of overwriting each other.
    Fd second(::fcntl(console.fd, F_DUPFD_CLOEXEC, 0));
    if (second.fd < 0)
        return Fail(OcrError::IoFailed);

    base::process::Command child_command;
    child_command.program = command.executable;
    child_command.args = command.args;
    // The language data reaches the engine only through "--tessdata-dir".
    child_command.env.emplace_back("TESSDATA_PREFIX", std::nullopt);
    for (const auto& [name, value] : command.env)
        child_command.env.emplace_back(name, value);
    child_command.in = base::process::Stdio::null();
    child_command.out = base::process::Stdio::from_fd(second.fd);
    child_command.err = base::process::Stdio::from_fd(console.fd);
    auto child = base::process::Child::spawn(child_command);
    if (!child)
        return Fail(OcrError::EngineFailed);
    // Dropping `child` on any failure below kills and reaps the engine.
    if (budget.cancel.load(std::memory_order_relaxed))
        return Fail(OcrError::Cancelled);
    const std::string folder = parent_folder(console_path);
    while (true) {
        // The cancel flag is read after the sleep, so here only the deadline is tested.
        const auto now = Clock::now();
        // The deadline and the folder are tested before the exit status, so an engine that has
        // finished late or left an oversized file still counts as failed.
        if (now >= budget.start && now - budget.start >= budget.limit)
            return Fail(OcrError::TimedOut);
        if (auto e = watch_folder(folder))
            return Fail(*e);
        auto ended = child->try_wait();
        if (!ended)
            return Fail(OcrError::IoFailed);
        if (*ended)
            return (*ended)->success() ? tl::expected<void, OcrError>() : Fail(OcrError::EngineFailed);
        std::this_thread::sleep_for(kEnginePollInterval);
        if (budget.cancel.load(std::memory_order_relaxed))
            return Fail(OcrError::Cancelled);
    }
}

// Runs one recognition pass and parses its result. output_base names three files, the console log,
// the plain text and the word table, so two passes in the same folder need different bases.
tl::expected<OcrText, OcrError> tesseract_command_line(const OcrEngine& engine, const OcrImage& image,
                                                       OcrLanguages languages, const std::string& input_path,
                                                       const std::string& output_base, const JobBudget& budget)
{
    EngineCommand command;
    command.executable = engine.executable;
    command.args = {input_path,
                    output_base,
                    "--tessdata-dir",
                    engine.tessdata_dir,
                    "-l",
                    std::string(languages_text(languages)),
                    "--oem",
                    "1",
                    "--psm",
                    "3",
                    "--dpi",
                    "300",
                    "-c",
                    "tessedit_create_txt=1",
                    "-c",
                    "tessedit_create_tsv=1"};
    command.env.emplace_back("OMP_THREAD_LIMIT", std::string(kEngineThreadLimit));
    if (auto ran = spawn_tesseract(command, output_base + ".log", budget); !ran)
        return Fail(ran.error());
    // The engine may have ended just before the deadline, so the budget is tested again before
    // reading and after parsing.
    if (auto e = budget.check())
        return Fail(*e);
    auto text = read_output_text(output_base + ".txt");
    if (!text)
        return Fail(text.error());
    auto tsv = read_output_text(output_base + ".tsv");
    if (!tsv)
        return Fail(tsv.error());
    auto parsed = parse_tesseract_tsv(*text, *tsv, image.width, image.height, budget);
    if (!parsed)
        return Fail(parsed.error());
    if (auto e = budget.check())
        return Fail(*e);
    return parsed;
}

// Keeps words in which other letters outnumber Arabic ones. Ties are left out, and so are words
// without letters, such as numbers.
std::vector<OcrWord> non_arabic_words(const OcrText& result)
{
    std::vector<OcrWord> words;
    for (const OcrLine& line : result.lines) {
        for (const OcrWord& w : line.words) {
            const ScriptLetters letters = count_script_letters(w.text);
            if (letters.other > letters.arabic)
                words.push_back(w);
        }
    }
    return words;
}

// Suspects Arabic that was misread as another script. A non-empty result with a mean of at least
// 60 that is not mostly Arabic is accepted as it is. Otherwise the non-Arabic words decide: one at
// 80 or above shows real foreign text and prevents the retry, and their mean must be below 60.
// Words at 50 and 65 average 57.5 and lead to a retry; 50 and 85 do not.
bool should_retry_arabic(const OcrText& result)
{
    if (!base::trim_whitespace(result.text).empty() && result.mean_confidence >= 60.0f && !result.mostly_arabic)
        return false;
    const std::vector<OcrWord> words = non_arabic_words(result);
    if (words.empty())
        return false;
    float sum = 0;
    for (const OcrWord& w : words) {
        if (w.confidence >= 80.0f)
            return false;
        sum += w.confidence;
    }
    return sum / static_cast<float>(words.size()) < 60.0f;
}

// Takes the Arabic pass only if all four tests hold. With 10 Arabic and 20 other letters first,
// then 24 and 2: 24 is at least 8 and at least 4 * 2, 5 * 26 = 130 reaches 3 * 30 = 90, and 24
// reaches 10 + 8. The last test lets the mean confidence drop by at most 5 points.
bool prefer_arabic_result(const OcrText& first, const OcrText& arabic)
{
    const ScriptLetters one = count_script_letters(first.text);
    const ScriptLetters two = count_script_letters(arabic.text);
    const std::uint64_t a1 = one.arabic, o1 = one.other, a2 = two.arabic, o2 = two.other;
    if (!(a2 >= 8 && a2 >= 4 * o2 && should_retry_arabic(first)))
        return false;
    // The second pass must keep at least 60 percent of the letters, so that a result which lost
    // much of the text does not win.
    if (!(5 * (a2 + o2) >= 3 * (a1 + o1)))
        return false;
    // Either the pass gained eight Arabic letters, or the text was mainly Arabic already and the
    // pass removed other letters while keeping at least 80 percent of the Arabic ones.
    if (!(a2 >= a1 + 8 || (a1 > o1 && o2 < o1 && 5 * a2 >= 4 * a1)))
        return false;
    return arabic.mean_confidence >= first.mean_confidence - 5.0f;
}

tl::expected<OcrText, OcrError> run_tesseract(const OcrEngine& engine, const OcrImage& image, const CancelFlag& cancel,
                                              Clock::time_point job_start)
{
    if (auto e = check_ocr_image(image))
        return Fail(*e);
    const std::uint64_t pixels = std::uint64_t{image.width} * image.height;
    // One pass has tighter bounds than a request: 5,000 by 4,000 is 20,000,000 pixels, which
    // check_ocr_image accepts and this refuses.
    if (pixels > kMaxPassPixels || image.width > kMaxPassSide || image.height > kMaxPassSide)
        return Fail(OcrError::AreaTooLarge);
    const JobBudget budget{cancel, job_start, image.time_limit};
    if (auto e = budget.check())
        return Fail(*e);
    // An engine with system data serves a request for any pack; otherwise the pack found must be
    // the one asked for.
    if (engine.pack != TessdataPack::System && engine.pack != image.pack)
        return Fail(OcrError::LanguageDataUnavailable);
    if (!has_language_data(engine.tessdata_dir, image.languages))
        return Fail(OcrError::LanguageDataUnavailable);
    auto scratch = make_scratch_dir();
    if (!scratch)
        return Fail(scratch.error());
    const std::string& dir = scratch->path();

    // The version is probed before the picture is written, so an unsuitable engine is refused
    // without that work. The probe draws on the same time limit as the recognition.
    EngineCommand probe{engine.executable, {"--version"}, {}};
    const std::string version_path = join_path(dir, "version.txt");
    if (auto ran = spawn_tesseract(probe, version_path, budget); !ran)
        return Fail(ran.error());
    auto version = read_output_text(version_path);
    if (!version)
        return Fail(version.error());
    if (!reports_tesseract_5(*version))
        return Fail(OcrError::UnsupportedEngine);
    if (auto e = budget.check())
        return Fail(*e);

    const std::string input = join_path(dir, "input.ppm");
    if (auto written = write_ppm(input, image, budget); !written)
        return Fail(written.error());
    auto first = tesseract_command_line(engine, image, image.languages, input, join_path(dir, "result"), budget);
    if (!first)
        return first;
    if (image.languages == OcrLanguages::ArabicAndEnglish && should_retry_arabic(*first)) {
        // Reuses the picture already written and gives the output another base name. If this pass
        // fails, its error is returned and the first result is dropped.
        auto second = tesseract_command_line(engine, image, OcrLanguages::Arabic, input, join_path(dir, "arabic"), budget);
        if (!second)
            return second;
        if (prefer_arabic_result(*first, *second))
            return second;
    }
    if (auto e = budget.check())
        return Fail(*e);
    return first;
}

}
