/*
 * Turns the bytes of an HTML file into a document, supplying the pictures it names by relative
 * path. The text is decoded within a size bound, read with a LocalPictureLoader as the source of
 * pictures, and the result has its wide pictures shrunk. The loader resolves each name against the
 * HTML file's folder, gives null for what lies outside it, and charges what it hands out to one
 * budget. Its cache saves repeated disk reads, not budget.
 */
#include "engine/io/html_open.h"

#include "base/read_limits.h"
#include "base/utf8.h"
#include "engine/file_access.h"
#include "engine/io/fit_pictures.h"
#include "engine/io/open_save.h"
#include "formats/flow/pictures.h"
#include "formats/html/html_reader.h"
#include "formats/plain_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>

namespace calvera::engine {

namespace fs = std::filesystem;

namespace {

// Compares whole components, so "/a/bc" is not inside "/a/b" although the strings share a prefix.
// Nothing is resolved here: both paths must already be canonical.
bool lies_inside(const fs::path& path, const fs::path& base)
{
    auto p = path.begin();
    for (auto b = base.begin(); b != base.end(); ++b, ++p) {
        if (b->empty())
            continue;  // the empty last component of a folder written with a trailing slash
        if (p == path.end() || *p != *b)
            return false;
    }
    return true;
}

// At most `limit` + 1 bytes of a regular file; none when it cannot be opened or read.
std::optional<std::vector<std::uint8_t>> read_regular_file(const fs::path& path, std::uint64_t limit)
{
    // O_NONBLOCK keeps the open from waiting on a named pipe, and the type check below uses the
    // descriptor, so the file checked is the file read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65'536];
    while (bytes.size() <= limit) {
        // The one byte beyond the limit tells the caller that the file is too large. With a limit
        // of 100000, a full first read of 65536 leaves 34465 to ask for.
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, limit + 1 - bytes.size()));
        const ssize_t got = ::read(fd, buffer, want);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    ::close(fd);
    return bytes;
}

}

LocalPictureLoader::LocalPictureLoader(std::string_view html_path)
{
    fs::path folder = fs::path(html_path).parent_path();
    // A bare "page.html" has no parent path, so the current directory serves as the base.
    if (folder.empty())
        folder = ".";
    std::error_code ec;
    fs::path base = fs::canonical(folder, ec);
    if (!ec)
        m_base = std::move(base);
}

base::Bytes LocalPictureLoader::hand_out(base::Bytes bytes)
{
    if (m_budget < bytes->size()) {
        // One picture too large for the remaining budget uses it up, so later non-empty pictures
        // are refused too.
        m_budget = 0;
        return nullptr;
    }
    m_budget -= bytes->size();
    return bytes;
}

base::Bytes LocalPictureLoader::load(std::string_view source)
{
    // "img/a.png?v=2" becomes "img/a.png". The cut comes before percent-decoding, so a "?" or "#"
    // in a file name must be written as %3F or %23.
    source = source.substr(0, source.find_first_of("?#"));
    if (source.empty())
        return nullptr;
    // A scheme (web, data or file addresses) comes before any slash; a ":" after one is a name's.
    if (const std::size_t colon = source.find(':');
        colon != std::string_view::npos && source.substr(0, colon).find('/') == std::string_view::npos)
        return nullptr;
    const std::vector<std::uint8_t> decoded = formats::flow::percent_decode(source);
    const std::string relative(decoded.begin(), decoded.end());
    // A NUL would end the path early in the system calls, which would then open a different name
    // from the one checked.
    if (!base::utf8::is_valid(relative) || relative.find('\0') != std::string::npos)
        return nullptr;
    const fs::path path(relative);
    if (path.has_root_name() || path.has_root_directory() || !m_base)
        return nullptr;
    std::error_code ec;
    // Resolves ".." and symbolic links first, so the containment test judges the real target. A
    // file that does not exist fails here.
    const fs::path canonical = fs::canonical(*m_base / path, ec);
    if (ec || !lies_inside(canonical, *m_base))
        return nullptr;
    if (!automation_read_path(canonical.string()))
        return nullptr;
    for (const auto& [cached_path, cached_bytes] : m_cache) {
        // A cached picture is charged again for each use, and only after the path checks above
        // have passed.
        if (cached_path == canonical)
            return hand_out(cached_bytes);
    }
    if (!fs::is_regular_file(canonical, ec) || ec)
        return nullptr;
    const std::uint64_t limit = std::min(m_budget, kMaxLocalPictureBytes);
    auto bytes = read_regular_file(canonical, limit);
    if (!bytes)
        return nullptr;
    if (m_budget < bytes->size()) {
        m_budget = 0;
        return nullptr;
    }
    // Charged before the size test, so an oversized file still costs what was read: with a budget
    // of 10 and a cap of 4, a longer file costs 5 and yields null.
    m_budget -= bytes->size();
    if (bytes->size() > limit)
        return nullptr;
    base::Bytes shared = base::make_bytes(std::move(*bytes));
    // Once the cache is full, further pictures are still returned but are read from disk again at
    // each use.
    if (m_cache.size() < kLocalPictureCacheEntries)
        m_cache.emplace_back(canonical, shared);
    return shared;
}

Result<doc::Document> open_html_path(std::string_view path, std::span<const std::uint8_t> bytes, const Locale& locale)
{
    // The same bound on the text as HTML given as bytes, so the route through the file's folder
    // is no way round it.
    const std::optional<std::string> text = formats::html::decode_html_bytes_within(bytes, base::kMaxReadTextBytes);
    if (!text)
        return tl::make_unexpected(CommandError(formats::text_bound_error(base::kMaxReadTextBytes)));
    LocalPictureLoader loader(path);
    // The lambda holds the loader by reference, so the loader must live until the reader has
    // returned; one loader serves the whole document and carries the budget across its pictures.
    const formats::html::ResourceLoader resources = [&loader](std::string_view source) { return loader.load(source); };
    doc::Document document = formats::html::read_html_fragment(*text, resources, import_section_defaults(locale));
    fit_pictures_to_text_width(document);
    return document;
}

}
