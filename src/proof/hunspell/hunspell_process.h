#pragma once

// Everything between a spelling engine and the external `hunspell` program: finding the program
// and a dictionary, starting it in its pipe mode ("-a"), proving that it answers, and reading its
// answer lines. The owner writes to the child and waits on a line channel with a deadline; a
// reader thread of the process's own is the only one that reads the child's output, so no wait
// here can hang on a silent or dead child.

#include "base/chan.h"
#include "base/process.h"

#include <tl/expected.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace calvera::proof::hunspell {

// Each of ".aff" and ".dic"; larger files are refused rather than handed to the child.
inline constexpr std::uintmax_t kMaxDictionaryFileBytes = 64ull * 1024 * 1024;
inline constexpr std::size_t kMaxOutputLineBytes = 16384;
inline constexpr std::size_t kPipeLineChannelCapacity = 32;
inline constexpr std::size_t kMaxAnswerLines = 16;
inline constexpr std::size_t kMaxVersionChars = 160;
inline constexpr std::size_t kMaxProbeReadBytes = 262144;
inline constexpr int kBannerWaitMs = 5000;
inline constexpr int kAnswerDeadlineMs = 2000;
inline constexpr std::size_t kMaxListBatch = 80;

enum class Verdict : std::uint8_t { Misspelled = 0, Correct = 1, NotKnown = 2 };

struct HunspellAnswer {
    std::vector<std::string> suggestions;  // in Hunspell's order
    Verdict verdict = Verdict::Correct;    // never NotKnown
    friend bool operator==(const HunspellAnswer&, const HunspellAnswer&) = default;
};

// The reasons a start fails; their values are the engine states they lead to.
enum class StartFailure : std::uint8_t { ExecutableNotFound = 2, DictionaryNotFound = 3, Unavailable = 4 };

struct HunspellFiles {
    std::string executable;
    std::string dictionary_base;  // the ".dic" file, absolute with links resolved, without ".dic"
};

// What of an engine's configuration the file search and the start read.
struct DictionarySearch {
    std::string language;                               // also a sub-folder name in the folders
    std::vector<std::string> locale_names;              // dictionary base names, in order
    std::vector<std::string> extra_dictionary_folders;  // searched before all others
    std::vector<std::string> companion_dictionaries;    // loaded beside the main one when present
    std::optional<std::string> executable_override;
};

struct ConfigSnapshot {
    std::optional<std::string> executable;
    std::optional<std::string> dictionary_folder;
};

// A configured path must be absolute and name a regular file; without one the standard places are
// tried. Permission bits are not tested: a start failure reports those.
[[nodiscard]] std::optional<std::string> locate_hunspell_executable(const std::optional<std::string>& configured);
[[nodiscard]] tl::expected<HunspellFiles, StartFailure> locate_hunspell_files(const DictionarySearch& search,
                                                                              const ConfigSnapshot& config);

// Reads one answer's lines (without the closing empty line) for the word sent; none when the
// lines do not form an answer the protocol allows.
[[nodiscard]] std::optional<HunspellAnswer> parse_pipe_answer(std::string_view sent,
                                                              std::span<const std::string> lines);
[[nodiscard]] bool is_hunspell_banner(std::string_view line);
// The first stem of plain lower-case ASCII letters (3 to 24 bytes) of a ".dic" file.
[[nodiscard]] std::optional<std::string> dic_probe_word(const std::string& dic_path);

// One running child in pipe mode. Destroying it kills the child, reaps it and ends the reader.
class HunspellProcess {
public:
    // `probe_word`: a word that must come back correct before the child counts as working.
    [[nodiscard]] static tl::expected<HunspellProcess, StartFailure> spawn_pipe(
        const std::string& executable, const std::string& dictionary_argument,
        const std::optional<std::string>& probe_word);

    HunspellProcess() = default;
    HunspellProcess(HunspellProcess&& other) noexcept;
    HunspellProcess& operator=(HunspellProcess&& other) noexcept;
    HunspellProcess(const HunspellProcess&) = delete;
    HunspellProcess& operator=(const HunspellProcess&) = delete;
    ~HunspellProcess();

    // The child in its list mode ("-l"), which only names the rejected words and so answers a
    // batch far faster than the pipe mode, which works out suggestions for every rejected word.
    // The list mode buffers its output, so it runs under `stdbuf` with line buffering; without
    // that program there is no list-mode child.
    [[nodiscard]] static tl::expected<HunspellProcess, StartFailure> spawn_list(const std::string& executable,
                                                                                 const std::string& dictionary_argument);

    // None when the exchange failed: the child is then in an unknown place of its output and must
    // not be asked again.
    [[nodiscard]] std::optional<HunspellAnswer> query(std::string_view word);
    // List mode only: one verdict per word (true = correct), at most kMaxListBatch words. A word
    // with anything but the basic Arabic or ASCII letters is never sent (the list mode would cut
    // it into several words) and counts as not correct.
    [[nodiscard]] std::optional<std::vector<bool>> list_batch(std::span<const std::string> words,
                                                              std::chrono::steady_clock::duration timeout);
    [[nodiscard]] const std::string& version() const { return m_version; }
    [[nodiscard]] int pid() const { return m_child.pid(); }

private:
    [[nodiscard]] std::optional<std::string> receive_line(std::chrono::steady_clock::duration timeout);
    [[nodiscard]] bool write_all(std::string_view bytes);
    void drop();

    base::process::Child m_child;
    int m_input = -1;
    base::chan::Receiver<std::optional<std::string>> m_lines;
    std::optional<std::thread> m_reader;
    std::string m_version;
};

// The dictionary argument for "-d": the base, then each companion lying beside it.
[[nodiscard]] std::string dictionary_argument(const std::string& dictionary_base,
                                              std::span<const std::string> companions);

}
