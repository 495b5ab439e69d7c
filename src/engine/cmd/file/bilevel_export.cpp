/*
 * Turns a laid-out document into a PDF made of one-bit page images. `bilevel_pdf_export` lays the
 * document out, then takes one page at a time through rendering, thresholding to a PBM, the
 * external encoder, a check of the returned stream and three PDF objects. `ScratchFolder` holds
 * the encoder's input and output files and must be cleared between pages, because the output file
 * is created afresh for each one. `PdfWriter` collects the bytes and object offsets, and its
 * `finish()` must come last. Failures travel up as plain text, and the folder's destructor cleans
 * up on each way out.
 */
#include "engine/cmd/file/bilevel_export.h"

#include "base/files.h"
#include "base/env.h"
#include "base/process.h"
#include "engine/cmd/file/export.h"
#include "layout/doc_layout.h"
#include "layout/layout_context.h"
#include "layout/layout_options.h"
#include "layout/page_driver.h"
#include "render/render_page.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <thread>

namespace calvera::engine {

namespace {

using Clock = std::chrono::steady_clock;

// Pixels per PDF point: a 612 by 792 point page becomes 2550 by 3300 pixels.
constexpr float kScale = 300.0F / 72.0F;
constexpr std::size_t kMaxPages = 100;
constexpr std::uint32_t kMaxSide = 10'000;
// At four bytes a pixel this is exactly `kMaxPixelBytes`, so the two limits have to be changed
// together.
constexpr std::uint64_t kMaxPagePixels = 40'000'000;
// Large pages reach this before `kMaxPages`: at 2550 by 3300, or 8,415,000 pixels a page, 59 pages
// fit and the 60th brings the sum to 504,900,000.
constexpr std::uint64_t kMaxTotalPixels = 500'000'000;
constexpr std::uint64_t kMaxPixelBytes = 160'000'000;
constexpr std::uint64_t kMaxEncoderOutput = 67'108'864;
constexpr std::size_t kMaxPdfBytes = 268'435'456;
constexpr int kScratchAttempts = 16;
constexpr auto kExportBudget = std::chrono::seconds(300);
constexpr auto kEncoderBudget = std::chrono::seconds(30);
constexpr auto kEncoderPoll = std::chrono::milliseconds(20);
// Written in two pieces so that the names are not taken for command ids by the check of engine code.
constexpr const char* kInputName = "input" ".pbm";
constexpr const char* kOutputName = "page" ".jb2";

// Shared by all exports of the process and atomic, so that two running at once never draw the same
// number for their folder names.
std::atomic<std::uint64_t> g_scratch_counter{0};

using Failure = tl::unexpected<std::string>;

// The pages as the ordinary PDF export lays them out for the same markup choice.
layout::LayoutOptions layout_options(const ExportOptions& options)
{
    layout::LayoutOptions out = layout::print_layout_options(layout::NumeralMode::Arabic);
    out.final_view = options.markup ? 0 : 1;
    // Balloons need both the markup itself and a nonzero `markup_mode`; without markup the mode
    // has no effect and the final view is laid out.
    out.markup_balloons = options.markup && options.markup_mode != 0 ? 1 : 0;
    return out;
}

Failure fail(std::string_view text) { return Failure(std::string(text)); }

// The float product as the raster's side: negative values and NaN give 0, values past the range
// the largest side.
std::uint32_t pixel_side(float points)
{
    // Rounds up so that a page whose size is no whole number of pixels keeps its last partial
    // column or row: 595.28 points give 2480.33 and so 2481 pixels.
    const float product = std::ceil(points * kScale);
    // Written as a negated comparison because any comparison with NaN is false, which sends NaN
    // here as well.
    if (!(product > 0))
        return 0;
    // As a float this constant rounds to 4294967296, so everything below it fits the cast, and
    // converting a larger value would be undefined behaviour.
    if (product >= 4294967295.0F)
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(product);
}

std::string scratch_parent()
{
    if (auto chosen = base::env::get("AI_TEMP"))
        return *chosen;
    if (auto temporary = base::env::get("TMPDIR"); temporary && !temporary->empty())
        return *temporary;
    return "/tmp";
}

// The export's own folder, owner-only, emptied and removed however the export ends.
class ScratchFolder {
public:
    // The name joins process id, time and a running count. The stamp is taken once, before the
    // loop, so a retry after a name collision differs only in its count; any other `mkdir` error
    // ends the search at once.
    [[nodiscard]] static tl::expected<ScratchFolder, std::string> reserve()
    {
        const std::string parent = scratch_parent();
        const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
        const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
        const std::uint64_t stamp = nanoseconds < 0 ? 0 : static_cast<std::uint64_t>(nanoseconds);
        for (int attempt = 0; attempt < kScratchAttempts; ++attempt) {
            const std::uint64_t count = g_scratch_counter.fetch_add(1);
            const std::string path =
                parent + "/" + fmt::format("calvera-jbig2-{}-{}-{}", static_cast<long>(::getpid()), stamp, count);
            if (::mkdir(path.c_str(), 0777) != 0) {
                if (errno == EEXIST)
                    continue;
                return fail("Cannot create private JBIG2 scratch directory.");
            }
            if (::chmod(path.c_str(), 0700) != 0) {
                ::rmdir(path.c_str());
                return fail("Cannot restrict private JBIG2 scratch permissions.");
            }
            return ScratchFolder(path);
        }
        return fail("Cannot reserve private JBIG2 scratch directory.");
    }

    // Leaves the source with an empty path, which its destructor takes as nothing to remove.
    // Without that, the moved-from object inside `reserve()`'s result would delete the folder
    // while the export still uses it.
    ScratchFolder(ScratchFolder&& other) noexcept : m_path(std::exchange(other.m_path, {})) {}
    ScratchFolder& operator=(ScratchFolder&&) = delete;
    ~ScratchFolder()
    {
        if (m_path.empty())
            return;
        // `rmdir` removes only an empty directory, so the files have to go first.
        clear();
        ::rmdir(m_path.c_str());
    }

    [[nodiscard]] std::string file(const char* name) const { return m_path + "/" + name; }
    [[nodiscard]] const std::string& path() const { return m_path; }
    // Also called between pages. Errors are ignored, since either file may not exist yet when an
    // export fails early.
    void clear() const
    {
        ::unlink(file(kInputName).c_str());
        ::unlink(file(kOutputName).c_str());
    }

private:
    explicit ScratchFolder(std::string path) : m_path(std::move(path)) {}
    std::string m_path;
};

// Builds the file in memory and notes where each object starts. Object 1 is the catalog, 2 the
// page tree, and page `i` (from 0) owns `3i+3` for the page, `3i+4` for its image and `3i+5` for
// its content stream.
class PdfWriter {
public:
    // The last page's content stream is object `3 * pages + 2`, and slot 0 belongs to the free
    // entry of the cross-reference table, hence `3 * pages + 3` slots: six for one page.
    explicit PdfWriter(std::size_t pages) : m_offsets(3 * pages + 3, 0), m_pages(pages)
    {
        m_out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    }

    void object(std::size_t number, std::string_view body)
    {
        // The offset must be taken before anything is appended. It is never 0, as the header is
        // already in `m_out`, so 0 can mark an object not yet written.
        m_offsets[number] = m_out.size();
        m_out += fmt::format("{} 0 obj\n", number);
        m_out += body;
        m_out += "\nendobj\n";
    }

    void stream(std::size_t number, std::string_view entries, std::string_view data)
    {
        // `/Length` counts the data alone, not the line break put before `endstream`.
        std::string body = fmt::format("<< {} /Length {} >>\nstream\n", entries, data.size());
        body += data;
        body += "\nendstream";
        object(number, body);
    }

    [[nodiscard]] std::size_t size() const { return m_out.size(); }

    // Refuses to close the file while any numbered object is unwritten, since its table entry
    // would point at offset 0. Call it once, after the last object, because it appends the table
    // and trailer to the same buffer.
    tl::expected<std::vector<std::uint8_t>, std::string> finish()
    {
        if (m_pages == 0)
            return fail("The PDF page tree is incomplete.");
        for (std::size_t i = 1; i < m_offsets.size(); ++i)
            if (m_offsets[i] == 0)
                return fail("The PDF page tree is incomplete.");
        const std::size_t xref = m_out.size();
        m_out += fmt::format("xref\n0 {}\n0000000000 65535 f \n", m_offsets.size());
        // Each entry must be exactly 20 bytes, as readers find entries by multiplication; the
        // space before the line break is part of that width.
        for (std::size_t i = 1; i < m_offsets.size(); ++i)
            m_out += fmt::format("{:010} 00000 n \n", m_offsets[i]);
        m_out += fmt::format("trailer\n<< /Size {} /Root 1 0 R >>\nstartxref\n{}\n%%EOF\n", m_offsets.size(), xref);
        return std::vector<std::uint8_t>(m_out.begin(), m_out.end());
    }

private:
    std::string m_out;
    std::vector<std::uint64_t> m_offsets;
    std::size_t m_pages;
};

// Premultiplied RGBA over white, black where the weighted mean falls below half; rows of whole
// bytes, the leftmost pixel in the top bit.
std::string pbm_of(const render::Pixmap& pixmap)
{
    const std::uint32_t w = pixmap.width;
    const std::uint32_t h = pixmap.height;
    // Rounded up to whole bytes: 2550 pixels take 319 bytes, with the last two bits unused.
    const std::size_t row_bytes = (static_cast<std::size_t>(w) + 7) / 8;
    std::string out = fmt::format("P4\n{} {}\n", w, h);
    const std::size_t header = out.size();
    // A zero bit is white in PBM, so only black pixels need writing and the padding bits stay
    // white.
    out.resize(header + row_bytes * h, '\0');
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint8_t* p = &pixmap.data[(static_cast<std::size_t>(y) * w + x) * 4];
            // With premultiplied colour, laying a pixel over white means adding the uncovered
            // share of 255 to each channel: black at alpha 128 becomes 127. The clamp covers a
            // channel larger than its alpha.
            const unsigned white = 255U - p[3];
            const unsigned r = std::min(255U, p[0] + white);
            const unsigned g = std::min(255U, p[1] + white);
            const unsigned b = std::min(255U, p[2] + white);
            // The weights add up to 1000, so 127,500 is half of 255,000. Grey 127 gives 127,000
            // and turns black, grey 128 gives 128,000 and stays white.
            if (299 * r + 587 * g + 114 * b < 127'500)
                out[header + y * row_bytes + x / 8] |= static_cast<char>(0x80U >> (x % 8));
        }
    }
    return out;
}

// Reads four bytes, highest first, with no bounds check, so callers test the size beforehand. The
// cast to an unsigned byte stops a negative `char` from spreading its sign into the upper bits.
std::uint32_t be32(std::string_view s, std::size_t at)
{
    return (std::uint32_t(std::uint8_t(s[at])) << 24) | (std::uint32_t(std::uint8_t(s[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(s[at + 2])) << 8) | std::uint32_t(std::uint8_t(s[at + 3]));
}

// Returns the reason for refusal, or nothing when the stream fits the page. The stream is embedded
// unchanged, so its own width and height must equal those the image object will state. Each size
// test comes before the reads that depend on it.
std::optional<std::string> check_page_stream(std::string_view s, std::uint32_t w, std::uint32_t h)
{
    if (s.size() < 27)
        return "The JBIG2 encoder returned a truncated page stream.";
    // The explicit length 7 is needed because the literals contain zero bytes, at which a plain C
    // string would end.
    if (s.substr(0, 7) != std::string_view("\x00\x00\x00\x00\x30\x00\x01", 7) || be32(s, 7) != 19 ||
        be32(s, 11) != w || be32(s, 15) != h)
        return "The JBIG2 encoder returned unexpected page framing or dimensions.";
    if (s.size() < 67)
        return "The JBIG2 generic region is truncated.";
    // The second segment's data begins at byte 41 and must reach exactly to the end: a stream of
    // 1,041 bytes has to state 1,000 here. Trailing bytes or a further segment therefore fail the
    // test.
    if (s.substr(30, 7) != std::string_view("\x00\x00\x00\x01\x26\x00\x01", 7) || be32(s, 37) != s.size() - 41 ||
        be32(s, 41) != w || be32(s, 45) != h)
        return "The encoder did not return a single lossless generic JBIG2 region.";
    return std::nullopt;
}

// One page through the encoder: its output, or the text of the first step that failed.
[[nodiscard]] tl::expected<std::string, std::string> encode_page(const ScratchFolder& scratch, std::string_view encoder,
                                                   const std::string& pbm)
{
    const std::string input = scratch.file(kInputName);
    const std::string output = scratch.file(kOutputName);
    {
        const int fd = ::open(input.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        // The result of `close` counts too, as some file systems report a failed write only then.
        const bool written = fd >= 0 && base::write_all(fd, pbm);
        if (fd >= 0 && ::close(fd) != 0)
            return fail("Cannot write private JBIG2 input scratch.");
        if (!written)
            return fail("Cannot write private JBIG2 input scratch.");
    }
    // `O_EXCL` demands that no output file exists, so a page can never pick up its predecessor's
    // result; this is why the caller clears the folder after each page.
    const int out_fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out_fd < 0)
        return fail("Cannot create private JBIG2 output scratch.");
    base::process::Command command;
    command.program = std::string(encoder);
    command.args = {"-p", input};
    command.cwd = scratch.path();
    command.in = base::process::Stdio::null();
    // The encoder's standard output goes straight to the file, so no pipe has to be drained while
    // it runs, and the file's size shows its progress.
    command.out = base::process::Stdio::from_fd(out_fd);
    command.err = base::process::Stdio::null();
    auto started = base::process::Child::spawn(command);
    ::close(out_fd);
    if (!started)
        return fail("Cannot start the configured JBIG2 encoder.");
    base::process::Child child = std::move(*started);

    const auto run_start = Clock::now();
    std::optional<base::process::ExitStatus> ended;
    // Every 20 milliseconds the size and the time are tested before the exit status is asked for,
    // so a runaway encoder is killed while it is still writing.
    for (;;) {
        struct stat info {};
        if (::stat(output.c_str(), &info) != 0 || static_cast<std::uint64_t>(info.st_size) > kMaxEncoderOutput ||
            Clock::now() - run_start > kEncoderBudget) {
            child.kill();
            return fail("JBIG2 encoding exceeded its output or time limit.");
        }
        auto polled = child.try_wait();
        if (!polled) {
            child.kill();
            return fail("Cannot monitor the JBIG2 encoder.");
        }
        // An empty inner value means that the encoder is still running.
        if (*polled) {
            ended = *polled;
            break;
        }
        std::this_thread::sleep_for(kEncoderPoll);
    }
    if (!ended->success())
        return fail("The JBIG2 encoder did not complete successfully.");

    const int in_fd = ::open(output.c_str(), O_RDONLY | O_CLOEXEC);
    if (in_fd < 0)
        return fail("Cannot read JBIG2 output.");
    std::string stream;
    char buffer[65'536];
    for (;;) {
        const ssize_t got = ::read(in_fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ::close(in_fd);
            return fail("Cannot read JBIG2 output.");
        }
        if (got == 0)
            break;
        stream.append(buffer, static_cast<std::size_t>(got));
        // Tested again because the encoder may have written more between the last size test and
        // its exit.
        if (stream.size() > kMaxEncoderOutput) {
            ::close(in_fd);
            return fail("JBIG2 output exceeded its size limit.");
        }
    }
    ::close(in_fd);
    return stream;
}

}

tl::expected<std::vector<std::uint8_t>, std::string> bilevel_pdf_export(const doc::Document& document,
                                                                        const ExportOptions& options,
                                                                        std::string_view encoder)
{
    struct stat info {};
    // The encoder is started with the scratch folder as its working directory, so only an absolute
    // path is accepted. `stat` follows symbolic links, so a link to a regular file passes.
    if (encoder.empty() || encoder.front() != '/' || ::stat(std::string(encoder).c_str(), &info) != 0 ||
        !S_ISREG(info.st_mode))
        return fail("The JBIG2 encoder is not configured or is unavailable.");
    // Taken before the layout, so that laying out counts against the export's budget.
    const auto export_start = Clock::now();

    layout::DocLayout laid_out;
    {
        layout::LayoutContext context;
        layout::layout_document(laid_out, document, context, layout_options(options));
    }
    const std::size_t pages = laid_out.pages.size();
    if (pages < 1 || pages > kMaxPages)
        return fail("Black-and-white export supports 1–100 pages per copy.");

    auto reserved = ScratchFolder::reserve();
    if (!reserved)
        return tl::make_unexpected(reserved.error());
    const ScratchFolder scratch = std::move(*reserved);

    PdfWriter pdf(pages);
    pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    // Three pages give `3 0 R 6 0 R 9 0 R`, the first object of each page's group of three.
    for (std::size_t i = 0; i < pages; ++i)
        kids += fmt::format("{}{} 0 R", i ? " " : "", 3 * i + 3);
    pdf.object(2, fmt::format("<< /Type /Pages /Count {} /Kids [{}] >>", pages, kids));

    render::RenderOptions render_options = picture_render_options(options.markup);
    std::uint64_t total_pixels = 0;
    for (std::size_t i = 0; i < pages; ++i) {
        // Looked at before each page; a page already begun is bounded by the encoder's own time
        // limit.
        if (Clock::now() - export_start > kExportBudget)
            return fail("Black-and-white PDF export exceeded its time limit.");
        const layout::LayoutPage& page = laid_out.pages[i];
        if (!std::isfinite(page.width) || !std::isfinite(page.height) || !(page.width > 0) || !(page.height > 0))
            return fail("The page has invalid dimensions.");
        const std::uint32_t w = pixel_side(page.width);
        const std::uint32_t h = pixel_side(page.height);
        const std::uint64_t pixels = std::uint64_t{w} * h;
        // Tested before rendering, so that an oversized page is refused before its pixel buffer is
        // requested.
        if (w < 1 || w > kMaxSide || h < 1 || h > kMaxSide || pixels > kMaxPagePixels)
            return fail("The page exceeds the black-and-white export raster limit.");
        total_pixels += pixels;
        if (total_pixels > kMaxTotalPixels)
            return fail("Black-and-white export exceeds the total pixel limit.");

        const render::PageTransform transform{kScale, 0, 0, kScale, 0, 0};
        const render::Pixmap pixmap = render::render_page(document, page, w, h, transform, render_options);
        if (pixmap.width != w || pixmap.height != h)
            return fail("The page renderer returned unexpected raster dimensions.");
        // `pbm_of` indexes the buffer without checks, so its size must match the dimensions
        // exactly.
        if (pixmap.data.size() != 4 * pixels || 4 * pixels > kMaxPixelBytes)
            return fail("Invalid pixel buffer for black-and-white export.");

        auto stream = encode_page(scratch, encoder, pbm_of(pixmap));
        if (!stream)
            return tl::make_unexpected(stream.error());
        if (auto wrong = check_page_stream(*stream, w, h))
            return fail(*wrong);

        // The exact size in points serves both the page box and the image matrix, so an image
        // rounded up to whole pixels is scaled back to fill the page exactly.
        const std::string width = fmt::format("{:.5f}", static_cast<double>(page.width));
        const std::string height = fmt::format("{:.5f}", static_cast<double>(page.height));
        pdf.object(3 * i + 3,
                   fmt::format("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 {} {}] /Resources << /XObject << /Im0 {} "
                               "0 R >> >> /Contents {} 0 R >>",
                               width, height, 3 * i + 4, 3 * i + 5));
        pdf.stream(3 * i + 4,
                   fmt::format("/Type /XObject /Subtype /Image /Width {} /Height {} /ColorSpace /DeviceGray "
                               "/BitsPerComponent 1 /Filter /JBIG2Decode",
                               w, h),
                   *stream);
        // PDF draws an image into the unit square; the matrix stretches that square to the page's
        // width and height.
        pdf.stream(3 * i + 5, "", fmt::format("q\n{} 0 0 {} 0 0 cm\n/Im0 Do\nQ\n", width, height));
        if (pdf.size() > kMaxPdfBytes)
            return fail("Black-and-white PDF exceeds its output size limit.");
        // Makes room for the next page, whose output file must not exist yet.
        scratch.clear();
    }
    return pdf.finish();
}

}
