/*
 * Reaches the print spooler through its command-line clients: lpstat to find destinations and lp
 * to print a document passed on standard input. discover_printers runs two listings and
 * parse_printers merges them. submit_job builds its command with lp_arguments, lets a second
 * thread feed the document while it reads both outputs itself, and judges the result only after
 * the process has ended and the writer is joined. These calls block until the commands finish, so
 * they have no place on the interface thread.
 */
#include "ui/system/print_spooler.h"

#include "base/process.h"
#include "base/text_lines.h"
#include "base/thread.h"
#include "base/utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

namespace calvera::ui {

namespace {

constexpr std::uint32_t kMaxCopies = 999;
constexpr std::size_t kMaxOptionBytes = 64;
constexpr std::string_view kDefaultLine = "system default destination:";
constexpr std::string_view kPrinterLine = "printer ";
constexpr std::string_view kNoFiles = "(0 file(s))";
// Options the job's own settings and the destination's description decide; a caller's option of
// these names would contradict them.
constexpr std::string_view kReservedOptions[] = {"Duplex", "Collate", "PageSize", "PageRegion", "ImageableArea",
                                                 "PaperDimension"};

// The status commands answer in the C locale, so their lines can be read; SOFTWARE names the
// client to the spooler's log.
std::optional<std::string> run_lpstat(std::vector<std::string> args)
{
    base::process::Command command;
    command.program = "lpstat";
    command.args = std::move(args);
    command.lookup = base::process::Lookup::SearchPath;
    command.env = {{"LC_ALL", "C"}, {"LANG", "C"}, {"SOFTWARE", "Loom"}};
    command.out = base::process::Stdio::pipe();
    command.err = base::process::Stdio::pipe();
    // Only a failed run gives no text. The exit status is not looked at here, so whatever the
    // command printed is passed on.
    auto ran = base::process::run(command);
    if (!ran)
        return std::nullopt;
    return base::utf8::decode_lossy(ran->out);
}

// The views point into text, which must outlive the result.
std::vector<std::string_view> lines(std::string_view text)
{
    std::vector<std::string_view> out;
    base::for_each_line(text, [&](std::string_view line) {
        out.push_back(line);
        return true;
    });
    return out;
}

// The first word: the text up to the first run of white space, after leading white space.
std::string_view first_word(std::string_view text)
{
    std::size_t at = 0;
    // Reports the length of the character it decoded as well, so both loops step over whole UTF-8
    // sequences. For "  Office is idle" the first loop stops at the "O" and the second after the
    // "e".
    auto space_at = [&](std::size_t i, std::size_t& length) {
        const auto d = base::utf8::decode(text, i);
        length = d.length;
        return base::is_unicode_whitespace(d.scalar);
    };
    std::size_t length = 0;
    while (at < text.size() && space_at(at, length))
        at += length;
    std::size_t end = at;
    while (end < text.size() && !space_at(end, length))
        end += length;
    return text.substr(at, end - at);
}

// Accepts 1 to 64 bytes of printable ASCII without spaces. lp splits one -o value at spaces and at
// the equals sign, so either inside a key or value would change which options it reads.
bool option_text_sound(std::string_view text)
{
    if (text.empty() || text.size() > kMaxOptionBytes)
        return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b >= 0x21 && b <= 0x7E && c != '"' && c != '/' && c != ':' && c != '=';
    });
}

// Shared by submit_job and its writer thread. It lives on submit_job's stack, so the writer has to
// be joined before that function returns.
struct WriterOutcome {
    std::mutex mutex;
    bool finished = false;  // stays false when something escaped the writer
    std::optional<std::string> error;
};

// Takes over fd and closes it on every path that gets past the loop. The document is only viewed,
// so its bytes must stay in place until the thread has ended.
void write_document(int fd, std::string_view document, WriterOutcome& outcome)
{
    // The spooler may close its input early: that must be a failed write, not a signal that ends
    // the program.
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    // The mask applies to the calling thread alone and is not restored, which is why this runs on
    // a thread of its own.
    pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
    std::optional<std::string> error;
    if (fd < 0)
        error = "no pipe to the spooler";
    while (!error && !document.empty()) {
        const ssize_t n = ::write(fd, document.data(), document.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = std::string(std::strerror(errno));
            break;
        }
        if (n == 0) {
            // Without this, a write that takes nothing would repeat forever.
            error = "failed to write whole buffer";
            break;
        }
        // A pipe may take only part of the data: if 4096 of 10000 bytes went through, the next
        // round offers the remaining 5904.
        document.remove_prefix(static_cast<std::size_t>(n));
    }
    // The closed pipe tells lp that the document is complete; while it stayed open, lp would go on
    // waiting for input.
    if (fd >= 0)
        ::close(fd);
    std::lock_guard lock(outcome.mutex);
    outcome.error = std::move(error);
    outcome.finished = true;
}

}

std::vector<Printer> parse_printers(std::string_view status, std::optional<std::string_view> destinations)
{
    std::optional<std::string> default_name;
    const std::vector<std::string_view> status_lines = lines(status);
    // A pass of its own, because the line naming the default may come after the printers it
    // applies to. Without such a line no printer is marked.
    for (std::string_view line : status_lines) {
        if (line.starts_with(kDefaultLine)) {
            default_name = std::string(base::trim_whitespace(line.substr(kDefaultLine.size())));
            break;
        }
    }
    std::vector<Printer> printers;
    auto add = [&](std::string_view name) {
        printers.push_back(Printer{std::string(name), default_name && *default_name == name});
    };
    for (std::string_view line : status_lines) {
        if (!line.starts_with(kPrinterLine))
            continue;
        const std::string_view name = first_word(line.substr(kPrinterLine.size()));
        if (!name.empty())
            add(name);
    }
    if (destinations) {
        for (std::string_view line : lines(*destinations)) {
            const std::string_view name = base::trim_whitespace(line);
            if (name.empty())
                continue;
            // Adds only names the status did not list, so a destination found by both commands
            // appears once and the status order comes first.
            if (std::none_of(printers.begin(), printers.end(), [&](const Printer& p) { return p.name == name; }))
                add(name);
        }
    }
    return printers;
}

std::vector<Printer> discover_printers()
{
    const auto status = run_lpstat({"-p", "-d"});
    // Without the status there is no list at all, whereas a failed second listing only loses the
    // extra destinations.
    if (!status)
        return {};
    const auto destinations = run_lpstat({"-e"});
    return parse_printers(*status, destinations ? std::optional<std::string_view>(*destinations) : std::nullopt);
}

std::vector<std::string> lp_arguments(const PrintJob& job)
{
    std::vector<std::string> args;
    auto option = [&](std::string value) {
        args.emplace_back("-o");
        args.push_back(std::move(value));
    };
    // Without -d, lp chooses the destination itself.
    if (job.printer) {
        args.emplace_back("-d");
        args.push_back(*job.printer);
    }
    args.emplace_back("-n");
    // A count of 0 becomes 1 and one of 5000 becomes 999.
    args.push_back(std::to_string(std::clamp<std::uint32_t>(job.copies, 1, kMaxCopies)));
    args.emplace_back("-t");
    args.push_back(job.title);
    option(job.collate ? "collate=true" : "collate=false");
    switch (job.duplex) {
    case Duplex::Off:
        option("sides=one-sided");
        break;
    case Duplex::LongEdge:
        option("sides=two-sided-long-edge");
        break;
    case Duplex::ShortEdge:
        option("sides=two-sided-short-edge");
        break;
    // No sides option is sent, which leaves the choice to the destination.
    case Duplex::PrinterDefault:
        break;
    }
    if (job.monochrome)
        option("print-color-mode=monochrome");
    option(job.fit_to_page ? "print-scaling=auto-fit" : "fit-to-page=false");
    for (const auto& [key, value] : job.options) {
        // An unsuitable option is dropped without an error and the job goes on with the others.
        // The reserved names below are compared exactly, including case.
        if (!option_text_sound(key) || !option_text_sound(value))
            continue;
        if (std::find(std::begin(kReservedOptions), std::end(kReservedOptions), key) != std::end(kReservedOptions))
            continue;
        option(key + "=" + value);
    }
    return args;
}

std::string lp_receipt(std::string_view out)
{
    std::string text = base::utf8::decode_lossy(out);
    std::string_view receipt = base::trim_whitespace(text);
    // The document comes through standard input, so lp counts no files: "request id is Office-12
    // (0 file(s))" becomes "request id is Office-12".
    if (receipt.size() > 10 && receipt.ends_with(kNoFiles)) {
        receipt.remove_suffix(kNoFiles.size());
        receipt = base::trim_whitespace(receipt);
    }
    return std::string(receipt);
}

PrintResult<std::string> submit_job(const PrintJob& job, std::string_view document)
{
    base::process::Command command;
    command.program = "lp";
    command.args = lp_arguments(job);
    command.lookup = base::process::Lookup::SearchPath;
    command.in = base::process::Stdio::pipe();
    command.out = base::process::Stdio::pipe();
    command.err = base::process::Stdio::pipe();
    auto spawned = base::process::Child::spawn(command);
    if (!spawned)
        return tl::make_unexpected("the print spooler is not available: " + spawned.error().message());
    base::process::Child child = std::move(*spawned);

    WriterOutcome outcome;
    const int in = child.take_stdin();
    // From here on the descriptor belongs to the writer. Both the document and outcome are
    // borrowed, and the returns after a successful start all come after the join.
    auto writer = base::start_thread("print job", [in, document, &outcome] { write_document(in, document, outcome); });
    if (!writer) {
        // No writer took over the descriptor, so it is closed here.
        if (in >= 0)
            ::close(in);
        child.kill();
        return tl::make_unexpected(std::string("the print job could not be sent to the spooler: the writer thread "
                                               "could not start"));
    }

    // The writer fills standard input while this thread drains the two outputs, so neither side
    // waits for the other whatever the sizes.
    std::string out, err;
    int fds_open[2] = {child.take_stdout(), child.take_stderr()};
    bool read_failed = false;
    char buffer[4096];
    // A descriptor becomes -1 once its stream has ended, and the loop runs until both have.
    while (fds_open[0] >= 0 || fds_open[1] >= 0) {
        pollfd fds[2];
        nfds_t count = 0;
        for (int fd : fds_open) {
            if (fd >= 0)
                fds[count++] = {fd, POLLIN, 0};
        }
        if (::poll(fds, count, -1) < 0) {
            if (errno == EINTR)
                continue;
            read_failed = true;
            break;
        }
        for (nfds_t i = 0; i < count; ++i) {
            // A hang-up or an error also sets revents, so the read below meets the end of the
            // stream and closes it.
            if (fds[i].revents == 0)
                continue;
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            // Told by descriptor and not by position: once standard output has closed, standard
            // error moves to the first place in fds.
            const bool is_out = fds[i].fd == fds_open[0];
            if (n <= 0) {
                ::close(fds[i].fd);
                (is_out ? fds_open[0] : fds_open[1]) = -1;
                continue;
            }
            (is_out ? out : err).append(buffer, static_cast<std::size_t>(n));
        }
    }
    for (int fd : fds_open) {
        if (fd >= 0)
            ::close(fd);
    }
    // The process is awaited before the join: after lp has exited, a writer still blocked on the
    // pipe gets an error and can finish.
    auto status = child.wait();
    writer->join();
    if (read_failed || !status)
        return tl::make_unexpected("the print spooler is not available: " +
                                   (status ? std::string("its output could not be read") : status.error().message()));
    if (status->success()) {
        // A successful exit is not enough, since lp may have accepted a document that was cut
        // short; the writer must also have finished without an error.
        std::lock_guard lock(outcome.mutex);
        if (!outcome.finished)
            return tl::make_unexpected(std::string("the print job could not be sent to the spooler"));
        if (outcome.error)
            return tl::make_unexpected("the print job could not be sent to the spooler: " + *outcome.error);
        return lp_receipt(out);
    }
    // When lp itself refuses, its own message is reported and the writer's error is left out, as a
    // broken pipe would only be a consequence of the refusal.
    const std::string said = base::utf8::decode_lossy(err);
    const std::string_view trimmed = base::trim_whitespace(said);
    if (trimmed.empty())
        return tl::make_unexpected(std::string("the print job was refused"));
    return tl::make_unexpected(std::string(trimmed));
}

}
