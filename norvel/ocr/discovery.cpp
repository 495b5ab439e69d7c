/*
 * Finds a program and a data folder in two separate steps. find_ocr_engine builds an ordered list
 * of candidate paths and takes the first that leads to a usable file, then hands lists of folders
 * to first_language_dir, which takes the first folder holding data for the wanted languages. The
 * program is settled before any data folder is looked at, so missing language data ends in an
 * error and not in a try with the next program. Order in these lists is therefore the whole
 * policy: moving an entry changes which installation wins.
 */
#include "ocr/discovery.h"

#include "base/env.h"
#include "base/resource_dir.h"
#include "json/value.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace calvera::ocr {

namespace {

constexpr std::string_view kExecutableName = "tesseract";

// The parent folder as path names have it: none for "/" and for the empty path, the empty path for
// a bare name.
std::optional<std::string> parent_of(std::string_view path)
{
    // Trailing slashes go first, or "/opt/x/" would give "/opt/x" as its own parent. The size test
    // keeps a lone "/" from becoming empty.
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    if (path.empty() || path == "/")
        return std::nullopt;
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return std::string();
    std::string_view parent = path.substr(0, slash);
    // Doubled separators are dropped as well: "/usr/bin//tesseract" is cut to "/usr/bin/" and then
    // to "/usr/bin". For "/tesseract" the cut leaves nothing, which stands for the root.
    while (parent.size() > 1 && parent.back() == '/')
        parent.remove_suffix(1);
    return std::string(parent.empty() ? "/" : parent);
}

// Follows links; a path that stat cannot read counts as no folder.
bool is_folder(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The "tesseract_path" of one settings file; none when the file is missing, too large, unreadable,
// malformed or names no path. `stop` is raised when the file's size could not be read at all.
std::optional<std::string> settings_file_path(const std::string& path, bool& stop)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        // Ends the search through the settings files only; find_ocr_engine still goes on to the
        // other candidates.
        stop = true;
        return std::nullopt;
    }
    // The cast turns a negative size into a huge one, so this single comparison rejects it too.
    if (static_cast<std::uint64_t>(info.st_size) > kMaxSettingsFileBytes) {
        ::close(fd);
        return std::nullopt;
    }
    // One byte more than the limit, so that a file that grew after fstat shows itself: 65,537
    // bytes read means too large, while exactly 65,536 is accepted.
    std::string bytes(kMaxSettingsFileBytes + 1, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        // A signal can interrupt the read before any byte arrives; that is no failure, so the same
        // read is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got > kMaxSettingsFileBytes)
        return std::nullopt;
    bytes.resize(got);
    auto value = json::parse(bytes);
    if (!value)
        return std::nullopt;
    const json::Value* member = value->get("tesseract_path");
    if (!value->is_object() || member == nullptr)
        return std::nullopt;
    const auto text = member->as_string();
    if (!text || text->empty())
        return std::nullopt;
    return std::string(*text);
}

}

std::string join_path(std::string_view first, std::string_view second)
{
    // An empty first part must not gain a slash, or the relative "tesseract" would turn into
    // "/tesseract".
    if (second.starts_with('/') || first.empty())
        return std::string(second);
    std::string joined(first);
    if (!joined.ends_with('/'))
        joined += '/';
    joined += second;
    return joined;
}

std::string ocr_data_dir()
{
    std::string base;
    // A variable that is set but empty counts as unset here and falls through to HOME.
    if (auto xdg = base::env::get("XDG_DATA_HOME"); xdg && !xdg->empty())
        base = *xdg;
    else if (auto home = base::env::get("HOME"))
        base = join_path(*home, ".local/share");
    else
        base = base::env::get("TMPDIR").value_or("/tmp");
    return join_path(base, "norvel/ocr");
}

bool is_usable_file(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size != 0;
}

std::string engine_file_in(const std::string& path)
{
    return is_folder(path) ? join_path(path, kExecutableName) : path;
}

// Every language code needs its own non-empty file, so a folder with only some of them is refused
// as a whole. The code "eng" asks for "eng.traineddata".
bool has_language_data(const std::string& folder, OcrLanguages languages)
{
    for (std::string_view code : language_codes(languages)) {
        if (!is_usable_file(join_path(folder, std::string(code) + ".traineddata")))
            return false;
    }
    return true;
}

// Only tests and pairs: the executable and pack are copied into the result unchecked, so the
// caller must pass the pack that its folders really stand for.
tl::expected<OcrEngine, OcrEngineError> first_language_dir(const std::string& executable,
                                                          std::span<const std::string> folders, TessdataPack pack,
                                                          OcrLanguages languages)
{
    for (const std::string& folder : folders) {
        if (has_language_data(folder, languages))
            return OcrEngine{executable, folder, pack};
    }
    return tl::make_unexpected(OcrEngineError::LanguageDataMissing);
}

tl::expected<OcrEngine, OcrEngineError> find_ocr_engine(TessdataPack pack, OcrLanguages languages,
                                                       const std::optional<std::string>& engine_path)
{
    const std::string data = ocr_data_dir();
    std::vector<std::string> candidates;
    if (engine_path) {
        std::string chosen = engine_file_in(*engine_path);
        // A chosen path that leads to no usable file is reported at once instead of being replaced
        // by another installation.
        if (!is_usable_file(chosen))
            return tl::make_unexpected(OcrEngineError::EngineMissing);
        candidates.push_back(std::move(chosen));
    }
    bool stop = false;
    // The first file that names a path wins, even if that path later proves unusable; a missing or
    // malformed settings.json lets preferences.json have its turn.
    for (std::string_view name : {"settings.json", "preferences.json"}) {
        if (stop)
            break;
        if (auto path = settings_file_path(join_path(data, name), stop)) {
            candidates.push_back(std::move(*path));
            break;
        }
    }
    candidates.push_back(join_path(data, "tesseract-5.3.0/tesseract"));
    candidates.push_back(join_path(data, "tesseract"));
    candidates.push_back(join_path(data, "tesseract/tesseract"));
    if (auto resources = base::current_resource_dir())
        candidates.push_back(join_path(join_path(*resources, "ocr/tesseract"), kExecutableName));
    // Entries keep their order, so "/a:/b" adds "/a/tesseract" and then "/b/tesseract". At the
    // last entry colon is npos, and substr takes all that remains.
    if (auto path = base::env::get("PATH")) {
        std::string_view rest = *path;
        while (true) {
            const auto colon = rest.find(':');
            candidates.push_back(join_path(rest.substr(0, colon), kExecutableName));
            if (colon == std::string_view::npos)
                break;
            rest.remove_prefix(colon + 1);
        }
    }
    for (std::string_view folder : {"/usr/bin", "/usr/local/bin", "/opt/homebrew/bin", "/opt/local/bin"})
        candidates.push_back(join_path(folder, kExecutableName));

    std::optional<std::string> executable;
    for (const std::string& candidate : candidates) {
        // Settings may name a folder as well as a file, so each candidate is resolved before it is
        // tested.
        std::string file = engine_file_in(candidate);
        if (is_usable_file(file)) {
            executable = std::move(file);
            break;
        }
    }
    if (!executable)
        return tl::make_unexpected(OcrEngineError::EngineMissing);

    const auto parent = parent_of(*executable);
    const std::string_view pack_name = tessdata_folder_name(pack);
    std::vector<std::string> first;
    // The first round looks only in subfolders named after the requested pack, with the program's
    // own data directory ahead of folders near the executable and the system ones.
    first.push_back(join_path(join_path(data, "tessdata"), pack_name));
    if (parent) {
        for (std::string_view below : {"tessdata", "../share/tessdata", "../share/tesseract-ocr/5/tessdata"})
            first.push_back(join_path(join_path(*parent, below), pack_name));
    }
    constexpr std::string_view kSystemFolders[] = {"/usr/share/tesseract-ocr/5/tessdata", "/usr/share/tessdata",
                                                   "/usr/local/share/tessdata", "/opt/homebrew/share/tessdata",
                                                   "/opt/local/share/tessdata"};
    for (std::string_view folder : kSystemFolders)
        first.push_back(join_path(folder, pack_name));
    // A failure here is dropped on purpose, because the second round may still succeed.
    if (auto found = first_language_dir(*executable, first, pack, languages))
        return found;

    // The second round takes the same shared folders without the pack's subfolder. What is found
    // there is reported as TessdataPack::System, whatever pack was asked for, so callers can tell
    // that they got a fallback.
    std::vector<std::string> second;
    if (parent) {
        for (std::string_view below : {"../share/tessdata", "../share/tesseract-ocr/5/tessdata"})
            second.push_back(join_path(*parent, below));
    }
    for (std::string_view folder : kSystemFolders)
        second.emplace_back(folder);
    return first_language_dir(*executable, second, TessdataPack::System, languages);
}

}
