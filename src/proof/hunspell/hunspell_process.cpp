/*
 * Finds a Hunspell program and a dictionary, runs the program as a child and turns its text output
 * into verdicts and suggestions. A caller locates the files, builds the "-d" argument and spawns a
 * child in pipe or list mode; both spawns make the child prove that it answers before they return
 * it. Requests are written on the caller's thread, while a reader thread passes the output through
 * a bounded channel to receive_line, which waits with a time limit. Failures come back as a
 * StartFailure or as none, and the destructor of a half-started process kills its child.
 */
#include "proof/hunspell/hunspell_process.h"

#include "base/process.h"
#include "base/settings_paths.h"
#include "base/thread.h"
#include "base/utf8.h"
#include "proof/hunspell/dictionary_folders.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <unordered_set>

namespace calvera::proof::hunspell {

namespace {

std::optional<std::uintmax_t> file_size(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return static_cast<std::uintmax_t>(info.st_size);
}

// A file of exactly 64 MiB still passes and one byte more is refused. A path that stat cannot read
// has no size, so it fails before the read permission is asked for.
bool usable_dictionary_file(const std::string& path)
{
    const auto size = file_size(path);
    return size && *size <= kMaxDictionaryFileBytes && ::access(path.c_str(), R_OK) == 0;
}

// realpath needs every part of the path to exist, so a missing file or a dangling link gives none.
std::optional<std::string> resolved(const std::string& path)
{
    char buffer[PATH_MAX];
    if (::realpath(path.c_str(), buffer) == nullptr)
        return std::nullopt;
    return std::string(buffer);
}

// Setting the descriptor to -1 makes a second call harmless; otherwise a later close could hit an
// unrelated file that was given the same number.
void close_fd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// The reader owns the child's output: lines go to the channel, a line that is not UTF-8 goes as
// none, and the end of the output, a read error or an overlong line end it with a final none.
void read_output(int fd, base::chan::Sender<std::optional<std::string>> lines)
{
    std::string line;
    char buffer[4096];
    bool open = true;
    while (open) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal can interrupt the read before data arrives; that is not the end of the output,
        // so the read is repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        // One read may hold several lines or a part of one, so `line` lives across reads and is
        // sent once its newline arrives. Bytes left without a newline when the output ends are not
        // sent.
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] != '\n') {
                line += buffer[i];
                // The size is tested after each added byte, so byte 16385 of a line stops the
                // reader: the break leaves the inner loop and `open` ends the outer one.
                if (line.size() > kMaxOutputLineBytes) {
                    open = false;
                    break;
                }
                continue;
            }
            std::optional<std::string> message;
            if (base::utf8::is_valid(line))
                message = std::move(line);
            // After the move the string's content is unspecified, and after an invalid line it
            // still holds the old bytes; clearing covers both.
            line.clear();
            // A failed send means the receiver is gone, as drop() arranges, so the reader leaves
            // without the closing none.
            if (!lines.send(std::move(message))) {
                ::close(fd);
                return;
            }
        }
    }
    (void)lines.send(std::nullopt);
    ::close(fd);
}

}

std::optional<std::string> locate_hunspell_executable(const std::optional<std::string>& configured)
{
    // A configured path is final: when it is empty, relative or not a regular file the result is
    // none, and the standard places are not tried in its stead.
    if (configured) {
        if (!configured->empty() && configured->front() == '/' && is_regular_file(*configured))
            return *configured;
        return std::nullopt;
    }
    for (std::string_view candidate : {"/usr/bin/hunspell", "/usr/local/bin/hunspell", "/opt/homebrew/bin/hunspell"}) {
        if (is_regular_file(std::string(candidate)))
            return std::string(candidate);
    }
    return std::nullopt;
}

tl::expected<HunspellFiles, StartFailure> locate_hunspell_files(const DictionarySearch& search,
                                                                const ConfigSnapshot& config)
{
    // The override hides the configured program completely; a bad override fails the search even
    // when the configuration names a good one.
    auto executable = locate_hunspell_executable(search.executable_override ? search.executable_override
                                                                            : config.executable);
    if (!executable)
        return tl::make_unexpected(StartFailure::ExecutableNotFound);

    // The order of this list is the order of preference, since the first folder that holds a
    // matching dictionary wins: the extra folders, then the configured folder with its language
    // sub-folders, then the folders from hunspell_dictionary_folders.
    std::vector<std::string> folders = search.extra_dictionary_folders;
    if (config.dictionary_folder && !config.dictionary_folder->empty()) {
        const std::string& d = *config.dictionary_folder;
        folders.push_back(d);
        folders.push_back(base::join_path(d, search.language));
        folders.push_back(base::join_path(base::join_path(d, "Dictionaries/Hunspell"), search.language));
        folders.push_back(base::join_path(base::join_path(d, "dictionaries"), search.language));
        folders.push_back(base::join_path(base::join_path(d, "proofing/dictionaries"), search.language));
    }
    // Every language looks in the system's folders: the distribution's dictionary packages are
    // where most machines keep them.
    const std::string hints[] = {"dict-" + search.language};
    for (std::string& folder : hunspell_dictionary_folders(config.dictionary_folder, hints))
        folders.push_back(std::move(folder));

    for (const std::string& folder : folders) {
        auto found = find_dictionary_in_folder(folder, search.locale_names);
        if (!found)
            continue;
        // A dictionary that is found but too large or unreadable ends the search with Unavailable
        // instead of falling through to a later folder, so DictionaryNotFound keeps meaning that
        // no folder had one.
        if (!usable_dictionary_file(found->aff_path) || !usable_dictionary_file(found->dic_path))
            return tl::make_unexpected(StartFailure::Unavailable);
        auto dic = resolved(found->dic_path);
        // The link's target may have another ending than the link itself. The check must come
        // before the resize, which cuts four characters blindly: "/d/ar.dic" becomes "/d/ar".
        if (!dic || !dic->ends_with(".dic"))
            return tl::make_unexpected(StartFailure::Unavailable);
        dic->resize(dic->size() - 4);
        return HunspellFiles{std::move(*executable), std::move(*dic)};
    }
    return tl::make_unexpected(StartFailure::DictionaryNotFound);
}

// Companions are looked for in the folder of the main dictionary and are optional: one that is
// missing, unreadable or too large is left out without an error. With the base "/d/ar" and a
// companion "en" whose two files are present, the result is "/d/ar,/d/en".
std::string dictionary_argument(const std::string& dictionary_base, std::span<const std::string> companions)
{
    std::string argument = dictionary_base;
    const auto slash = dictionary_base.rfind('/');
    // Hunspell separates dictionaries with ",", so a path holding one cannot take companions.
    if (dictionary_base.find(',') != std::string::npos || slash == std::string::npos)
        return argument;
    const std::string parent = dictionary_base.substr(0, slash);
    for (const std::string& name : companions) {
        const std::string companion = base::join_path(parent, name);
        if (companion.find(',') != std::string::npos)
            continue;
        if (is_regular_file(companion + ".aff") && is_regular_file(companion + ".dic")
            && usable_dictionary_file(companion + ".aff") && usable_dictionary_file(companion + ".dic"))
            argument += "," + companion;
    }
    return argument;
}

// The "@(#)" mark alone is not enough, because Ispell opens its pipe mode with the same mark; the
// name must appear too.
bool is_hunspell_banner(std::string_view line)
{
    return line.size() >= 4 && line.starts_with("@(#)") && line.find("Hunspell") != std::string_view::npos;
}

// Reads up to the first line that rejects something and ignores what follows it. Lines that accept
// a word are skipped, so an answer made of those alone, or of no lines at all, keeps the default
// verdict Correct. A line of any other shape refuses the whole answer.
std::optional<HunspellAnswer> parse_pipe_answer(std::string_view sent, std::span<const std::string> lines)
{
    if (lines.size() > kMaxAnswerLines)
        return std::nullopt;
    HunspellAnswer answer;
    std::string reported;
    for (const std::string& line : lines) {
        if (line == "*" || line.starts_with("+ ") || line.starts_with("- "))
            continue;
        if (line.starts_with("# ")) {
            const std::string_view rest = std::string_view(line).substr(2);
            const auto space = rest.find(' ');
            // The word named in the line must occur in what was sent. This catches an answer that
            // belongs to another request, which would otherwise be taken as the verdict for this
            // word.
            if (space == std::string_view::npos || space == 0 || sent.find(rest.substr(0, space)) == std::string_view::npos)
                return std::nullopt;
            // "#" marks a rejected word without suggestions. `reported` stays empty here, so the
            // splicing after the loop is skipped.
            answer = {{}, Verdict::Misspelled};
            break;
        }
        if (line.starts_with("& ") || line.starts_with("? ")) {
            const auto colon = line.find(": ");
            if (colon == std::string::npos || colon < 2)
                return std::nullopt;
            // For "& helo 2 0: hello, help" the header is "helo 2 0", whose first field is the
            // reported word, and the text after the colon is the list of suggestions.
            const std::string_view header = std::string_view(line).substr(2, colon - 2);
            const auto space = header.find(' ');
            if (space == std::string_view::npos || space == 0)
                return std::nullopt;
            reported = std::string(header.substr(0, space));
            if (sent.find(reported) == std::string_view::npos)
                return std::nullopt;
            answer.verdict = Verdict::Misspelled;
            std::string_view list = std::string_view(line).substr(colon + 2);
            // Each round takes the text up to the next ", ". On the last suggestion the search
            // gives npos, and substr with npos takes the rest, so the item is stored before the
            // loop ends.
            while (true) {
                const auto comma = list.find(", ");
                answer.suggestions.emplace_back(list.substr(0, comma));
                if (comma == std::string_view::npos)
                    break;
                list.remove_prefix(comma + 2);
            }
            break;
        }
        return std::nullopt;
    }
    // Hunspell may answer for part of what was sent (a word in parentheses); the suggestions then
    // stand for the whole text sent.
    if (!reported.empty() && reported != sent) {
        // For "(helo)" with "helo" reported, `at` is 1, and the suggestion "hello" becomes
        // "(hello)". The find cannot fail, since the loop refused a reported word that is not part
        // of the text sent.
        const auto at = sent.find(reported);
        for (std::string& s : answer.suggestions)
            s = std::string(sent.substr(0, at)) + s + std::string(sent.substr(at + reported.size()));
    }
    return answer;
}

// Supplies a word that the dictionary itself lists, for use as the probe of spawn_pipe. It reads
// at most the first 262144 bytes, so a dictionary with no suitable stem in that part gives none,
// as does a file that cannot be opened.
std::optional<std::string> dic_probe_word(const std::string& dic_path)
{
    std::ifstream in(dic_path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes(kMaxProbeReadBytes, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    const std::string text = base::utf8::decode_lossy(bytes);
    // Starting at the first newline skips the first line, which in a ".dic" file holds the entry
    // count. On each round `start` stands on a newline and is moved past it.
    std::size_t start = text.find('\n');
    while (start != std::string::npos) {
        ++start;
        const auto end = text.find('\n', start);
        const std::string_view line = std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start);
        // A stem ends at the "/" before its affix flags or at white space, so "house/MS" is tried
        // as "house".
        const std::string_view stem = line.substr(0, line.find_first_of("/\t "));
        bool letters = stem.size() >= 3 && stem.size() <= 24;
        for (char c : stem)
            letters = letters && c >= 'a' && c <= 'z';
        if (letters)
            return std::string(stem);
        start = end;
    }
    return std::nullopt;
}

// Starts the child in steps that each depend on the one before: the pipes are taken, the reader
// runs, the banner arrives, and then the probe is asked. Any return after `process` has the child
// destroys `process`, which kills the child and closes its input.
tl::expected<HunspellProcess, StartFailure> HunspellProcess::spawn_pipe(const std::string& executable,
                                                                       const std::string& dictionary_argument,
                                                                       const std::optional<std::string>& probe_word)
{
    base::process::Command command;
    command.program = executable;
    command.args = {"-a", "-i", "UTF-8", "-d", dictionary_argument};
    command.in = base::process::Stdio::pipe();
    command.out = base::process::Stdio::pipe();
    auto child = base::process::Child::spawn(command);
    if (!child)
        return tl::make_unexpected(StartFailure::Unavailable);

    HunspellProcess process;
    const int output_fd = child->take_stdout();
    process.m_input = child->take_stdin();
    process.m_child = std::move(*child);
    auto channel = base::chan::bounded<std::optional<std::string>>(kPipeLineChannelCapacity);
    process.m_lines = std::move(channel.receiver);
    process.m_reader = base::start_thread("calvera-hunspell-output",
                                          [output_fd, sender = std::move(channel.sender)]() mutable {
                                              read_output(output_fd, std::move(sender));
                                          });
    // Without a thread nobody else will close the output descriptor, as read_output does that at
    // its end.
    if (!process.m_reader) {
        ::close(output_fd);
        return tl::make_unexpected(StartFailure::Unavailable);
    }

    // The banner must be taken off the channel before the first query, or it would be read as the
    // first line of that query's answer.
    auto banner = process.receive_line(std::chrono::milliseconds(kBannerWaitMs));
    if (!banner || !is_hunspell_banner(*banner))
        return tl::make_unexpected(StartFailure::Unavailable);
    process.m_version = std::string(base::utf8::take_chars(*banner, kMaxVersionChars));
    // A banner shows that the program runs but not that its dictionary accepts words, so the probe
    // must come back Correct; a rejection counts as a failed start. Without a probe word the
    // banner is enough.
    if (probe_word) {
        auto answer = process.query(*probe_word);
        if (!answer || answer->verdict != Verdict::Correct)
            return tl::make_unexpected(StartFailure::Unavailable);
    }
    return process;
}

namespace {

// Rejected by every dictionary and never cut apart by the list mode: its echo closes a batch,
// since the list mode prints nothing for the correct words.
constexpr std::string_view kListSentinel = "qzxqjvkw";

// The gap between the two Arabic ranges leaves out U+0640, the tatweel, and the vowel marks from
// U+064B on are outside too. Digits, hyphens and apostrophes are refused as well.
bool is_list_word_char(char32_t c)
{
    return (c >= 0x0621 && c <= 0x063A) || (c >= 0x0641 && c <= 0x064A) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_list_word(std::string_view word)
{
    // The sentinel must not be sent as a word, since its echo would end the batch early. The
    // length limit of 16384 / 4 = 4096 bytes keeps an echoed word well below the line length at
    // which the reader gives up.
    if (word.empty() || word.size() > kMaxOutputLineBytes / 4 || word == kListSentinel)
        return false;
    for (std::size_t at = 0; at < word.size();) {
        base::utf8::Decoded d = base::utf8::decode(word, at);
        if (!d.valid || !is_list_word_char(d.scalar))
            return false;
        at += d.length;
    }
    return true;
}

}

// Differs from spawn_pipe in that no banner is expected; an empty batch takes the place of both
// banner and probe.
tl::expected<HunspellProcess, StartFailure> HunspellProcess::spawn_list(const std::string& executable,
                                                                       const std::string& dictionary_argument)
{
    base::process::Command command;
    command.program = "stdbuf";
    // "stdbuf" is a bare name, so it needs the search path. It replaces itself with the given
    // program, so killing m_child reaches Hunspell itself.
    command.lookup = base::process::Lookup::SearchPath;
    command.args = {"-oL", executable, "-l", "-i", "UTF-8", "-d", dictionary_argument};
    command.in = base::process::Stdio::pipe();
    command.out = base::process::Stdio::pipe();
    auto child = base::process::Child::spawn(command);
    if (!child)
        return tl::make_unexpected(StartFailure::Unavailable);

    HunspellProcess process;
    const int output_fd = child->take_stdout();
    process.m_input = child->take_stdin();
    process.m_child = std::move(*child);
    auto channel = base::chan::bounded<std::optional<std::string>>(kPipeLineChannelCapacity);
    process.m_lines = std::move(channel.receiver);
    process.m_reader = base::start_thread("calvera-hunspell-list",
                                          [output_fd, sender = std::move(channel.sender)]() mutable {
                                              read_output(output_fd, std::move(sender));
                                          });
    if (!process.m_reader) {
        ::close(output_fd);
        return tl::make_unexpected(StartFailure::Unavailable);
    }
    // An empty batch still waits for the sentinel, which proves the child answers line by line.
    if (!process.list_batch({}, std::chrono::milliseconds(kBannerWaitMs)))
        return tl::make_unexpected(StartFailure::Unavailable);
    return process;
}

// Sends the words and the sentinel in one write, collects the lines that come back until the
// sentinel, and counts each sent word that was not echoed as correct. For "cat" and "catt" the
// child gets three lines and, knowing only "cat", returns "catt" and the sentinel, which gives
// true and false.
std::optional<std::vector<bool>> HunspellProcess::list_batch(std::span<const std::string> words,
                                                             std::chrono::steady_clock::duration timeout)
{
    if (words.size() > kMaxListBatch)
        return std::nullopt;
    std::string request;
    for (const std::string& w : words) {
        if (is_list_word(w)) {
            request += w;
            request += '\n';
        }
    }
    request += kListSentinel;
    request += '\n';
    if (!write_all(request))
        return std::nullopt;
    // One deadline covers the whole batch. A fresh timeout for each line would let a slow child
    // stretch the wait with every rejected word.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unordered_set<std::string> rejected;
    while (true) {
        const auto now = std::chrono::steady_clock::now();
        auto line = receive_line(now < deadline ? deadline - now : std::chrono::steady_clock::duration::zero());
        if (!line)
            return std::nullopt;
        if (*line == kListSentinel)
            break;
        if (rejected.size() > words.size())
            return std::nullopt;  // more rejections than words: the child is not answering this batch
        rejected.insert(std::move(*line));
    }
    std::vector<bool> verdicts;
    verdicts.reserve(words.size());
    // The word test is repeated because a word that was never sent is also missing from `rejected`
    // and would otherwise pass as correct. Verdicts keep the order of `words`, and duplicates get
    // the same one.
    for (const std::string& w : words)
        verdicts.push_back(is_list_word(w) && !rejected.contains(w));
    return verdicts;
}

// The input descriptor is exchanged for -1 so that one object alone closes it.
HunspellProcess::HunspellProcess(HunspellProcess&& other) noexcept
    : m_child(std::move(other.m_child)), m_input(std::exchange(other.m_input, -1)),
      m_lines(std::move(other.m_lines)), m_reader(std::move(other.m_reader)), m_version(std::move(other.m_version))
{
    // A moved-from optional still holds a value, here an empty thread; resetting it leaves `other`
    // without a reader.
    other.m_reader.reset();
}

HunspellProcess& HunspellProcess::operator=(HunspellProcess&& other) noexcept
{
    if (this != &other) {
        // The old child and reader must be finished before their members are overwritten:
        // assigning to a joinable std::thread ends the program. The self check above keeps an
        // object from killing its own child.
        drop();
        m_child = std::move(other.m_child);
        m_input = std::exchange(other.m_input, -1);
        m_lines = std::move(other.m_lines);
        m_reader = std::move(other.m_reader);
        other.m_reader.reset();
        m_version = std::move(other.m_version);
    }
    return *this;
}

HunspellProcess::~HunspellProcess() { drop(); }

void HunspellProcess::drop()
{
    // Killing first closes the child's end of the output, so the reader sees the end and stops;
    // closing the receiver also frees a reader that waits for room in the channel.
    m_child.kill();
    close_fd(m_input);
    m_lines.reset();
    // The join has to come after the kill and the closed receiver, or it could wait forever on a
    // reader that is blocked in read or send.
    if (m_reader && m_reader->joinable())
        m_reader->join();
    m_reader.reset();
}

// Writes all bytes or returns false, in which case a part of the request may already have reached
// the child. The signal mask is changed for the calling thread only and is put back on the way
// out.
bool HunspellProcess::write_all(std::string_view bytes)
{
    if (m_input < 0)
        return false;
    // A dead child must show as a failed write, not as a broken-pipe signal that ends the program.
    sigset_t pipe_signal, previous;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
    bool ok = true;
    bool broke = false;
    while (!bytes.empty()) {
        const ssize_t n = ::write(m_input, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            broke = n < 0 && errno == EPIPE;
            ok = false;
            break;
        }
        // A pipe may take fewer bytes than offered, so the loop goes on with the rest.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    // The blocked SIGPIPE is still pending on this thread and would be delivered as soon as the
    // old mask returns. The zero timeout takes it off without waiting.
    if (broke) {
        const timespec none{0, 0};
        while (sigtimedwait(&pipe_signal, nullptr, &none) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return ok;
}

// A timeout, a closed channel and the reader's none all give none, so callers cannot tell them
// apart. An empty string is a real line, which query relies on.
std::optional<std::string> HunspellProcess::receive_line(std::chrono::steady_clock::duration timeout)
{
    auto got = m_lines.recv_for(timeout);
    if (got.status != base::chan::RecvStatus::Ok || !got.value || !*got.value)
        return std::nullopt;
    std::string line = std::move(**got.value);
    while (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// The word must hold no line break: the child answers each line separately, and the second answer
// would stay in the channel for the next query.
std::optional<HunspellAnswer> HunspellProcess::query(std::string_view word)
{
    // "^" keeps a word that begins with one of the pipe mode's command characters from being read
    // as a command.
    std::string request = "^";
    request += word;
    request += '\n';
    if (!write_all(request))
        return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerDeadlineMs);
    std::vector<std::string> lines;
    while (true) {
        const auto now = std::chrono::steady_clock::now();
        auto line = receive_line(now < deadline ? deadline - now : std::chrono::steady_clock::duration::zero());
        if (!line)
            return std::nullopt;
        // Pipe mode closes each answer with an empty line; it is consumed here so that the next
        // query starts at its own answer.
        if (line->empty())
            break;
        lines.push_back(std::move(*line));
        if (lines.size() > kMaxAnswerLines)
            return std::nullopt;
    }
    return parse_pipe_answer(word, lines);
}

}
