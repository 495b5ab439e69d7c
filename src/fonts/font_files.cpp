/*
 * Finds the font folders, reads font files within a size cap, names a face from a few of its
 * tables, and tidies lists of code ranges. A caller can take a file whole through read_font_file,
 * or hand an open descriptor to describe_file_face, which copies the naming tables into a small
 * font in memory and passes that to the ordinary face parser. Failures come back as an empty
 * optional, and no state is kept between calls.
 */
#include "fonts/font_files.h"

#include "base/env.h"
#include "fonts/internal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace calvera::fonts {

namespace {

// Reads by absolute offset with pread, so the descriptor's own position neither matters nor moves.
// On false, `out` already has its full length but is only partly filled, so it must not be used. A
// length of 0 succeeds without reading.
bool read_exact(int fd, std::uint64_t offset, std::size_t length, std::vector<std::uint8_t>& out)
{
    out.resize(length);
    std::size_t done = 0;
    while (done < length) {
        ssize_t n = ::pread(fd, out.data() + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        // A return of 0 is the end of the file before `length` bytes were found, so a truncated
        // table fails here instead of looping.
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// High byte first, the byte order of font files.
void put_u16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(std::uint8_t(v >> 8));
    out.push_back(std::uint8_t(v));
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    put_u16(out, std::uint16_t(v >> 16));
    put_u16(out, std::uint16_t(v));
}

}

std::vector<std::string> font_directories()
{
    std::vector<std::string> dirs = {"/usr/share/fonts", "/usr/local/share/fonts"};
    if (auto home = base::env::get("HOME")) {
        std::string base = *home;
        if (!base.empty() && base.back() != '/')
            base += '/';
        dirs.push_back(base + ".fonts");
        dirs.push_back(base + ".local/share/fonts");
    }
    // The user's data folder where the desktop says it is elsewhere; a relative one means nothing.
    if (auto data = base::env::get("XDG_DATA_HOME"); data && data->starts_with('/')) {
        std::string folder = *data;
        if (folder.back() != '/')
            folder += '/';
        dirs.push_back(folder + "fonts");
    }
    // Debian installs the Latin Modern math face in the TeX tree, outside the system font folders.
    dirs.push_back("/usr/share/texmf/fonts/opentype/public/lm-math");
    return dirs;
}

std::optional<std::vector<std::uint8_t>> read_font_file(const std::string& path)
{
    // Non-blocking, so that a pipe or device under a font name cannot stall the reader.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    std::optional<std::vector<std::uint8_t>> result;
    struct stat st {};
    // The checks use the open descriptor, not the path, so they hold for the very file that is
    // read below.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && std::uint64_t(st.st_size) <= kMaxFontFileBytes) {
        std::vector<std::uint8_t> data;
        data.reserve(static_cast<std::size_t>(st.st_size));
        std::uint8_t buffer[65536];
        bool ok = true;
        for (;;) {
            ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                ok = false;
                break;
            }
            if (n == 0)
                break;
            data.insert(data.end(), buffer, buffer + n);
            // Checked after each chunk, so at most one buffer beyond the cap is ever held,
            // whatever size fstat reported.
            if (data.size() > kMaxFontFileBytes) {
                ok = false;  // the file grew while it was read
                break;
            }
        }
        // A read error partway gives nothing rather than half a font; an empty regular file gives
        // an empty vector, not nullopt.
        if (ok)
            result = std::move(data);
    }
    ::close(fd);
    return result;
}

// The descriptor stays open and remains the caller's to close.
std::optional<std::vector<FaceDescription>> describe_file_face(int fd, std::uint32_t offset)
{
    std::vector<std::uint8_t> head;
    if (!read_exact(fd, offset, 12, head))
        return std::nullopt;
    std::uint16_t tables = detail::read_u16(head, 4);
    std::vector<std::uint8_t> records;
    // The sum is made in 64 bits so that an offset near the 32-bit limit cannot wrap to the start
    // of the file.
    if (!read_exact(fd, std::uint64_t(offset) + 12, std::size_t(tables) * 16, records))
        return std::nullopt;
    struct Kept {
        std::uint32_t tag;
        std::vector<std::uint8_t> data;
    };
    // Gives the offset and length from bytes 8 and 12 of the 16-byte record; the first record with
    // the tag wins.
    auto find = [&](std::uint32_t tag) -> std::optional<std::pair<std::uint32_t, std::uint32_t>> {
        for (std::size_t i = 0; i < tables; ++i) {
            if (detail::read_u32(records, i * 16) == tag)
                return std::make_pair(detail::read_u32(records, i * 16 + 8), detail::read_u32(records, i * 16 + 12));
        }
        return std::nullopt;
    };
    // Table offsets count from the start of the file even inside a collection, so `offset` is not
    // added. A table above kMaxTableBytes is treated like a missing one.
    auto read_table = [&](std::uint32_t tag) -> std::optional<std::vector<std::uint8_t>> {
        auto rec = find(tag);
        if (!rec || rec->second > kMaxTableBytes)
            return std::nullopt;
        std::vector<std::uint8_t> data;
        if (!read_exact(fd, rec->first, rec->second, data))
            return std::nullopt;
        return data;
    };
    auto name = read_table(make_tag('n', 'a', 'm', 'e'));
    if (!name)
        return std::nullopt;
    std::vector<Kept> kept;
    if (auto os2 = read_table(make_tag('O', 'S', '/', '2')))
        kept.push_back({make_tag('O', 'S', '/', '2'), std::move(*os2)});
    if (auto fvar = read_table(make_tag('f', 'v', 'a', 'r')))
        kept.push_back({make_tag('f', 'v', 'a', 'r'), std::move(*fvar)});
    // The tables are kept in ascending tag order, 'OS/2', 'fvar', 'name', as a font's table
    // directory requires.
    kept.push_back({make_tag('n', 'a', 'm', 'e'), std::move(*name)});

    std::vector<std::uint8_t> font;
    put_u32(font, 0x00010000);
    put_u16(font, static_cast<std::uint16_t>(kept.size()));
    put_u16(font, 0);
    put_u16(font, 0);
    put_u16(font, 0);
    // Table data starts right after the header and directory: with three tables at 12 + 48 = 60. A
    // first table of 78 bytes takes 80 with padding, so the second starts at 140, while its record
    // still says 78.
    std::uint32_t at = static_cast<std::uint32_t>(12 + 16 * kept.size());
    for (const auto& k : kept) {
        put_u32(font, k.tag);
        put_u32(font, 0);
        put_u32(font, at);
        put_u32(font, static_cast<std::uint32_t>(k.data.size()));
        at += static_cast<std::uint32_t>((k.data.size() + 3) & ~std::size_t(3));
    }
    // The padding must match the rounding used for `at` above, or the recorded offsets would miss
    // their tables.
    for (const auto& k : kept) {
        font.insert(font.end(), k.data.begin(), k.data.end());
        font.resize((font.size() + 3) & ~std::size_t(3), 0);
    }
    if (count_faces(font) == 0)
        return std::nullopt;
    return describe_faces(font, 0);
}

// After sorting, only the last range in the output can touch the next one, so one pass is enough.
// {5,9}, {1,3}, {4,4} sort to {1,3}, {4,4}, {5,9} and grow into {1,4}, then {1,9}.
std::vector<CodeRange> merge_ranges(std::vector<CodeRange> ranges)
{
    std::stable_sort(ranges.begin(), ranges.end(), [](const CodeRange& a, const CodeRange& b) {
        return a.first != b.first ? a.first < b.first : a.last < b.last;
    });
    std::vector<CodeRange> out;
    for (const auto& r : ranges) {
        if (out.empty()) {
            out.push_back(r);
            continue;
        }
        auto& prev = out.back();
        // Adding 1 to 0xFFFFFFFF would wrap to 0 and make a range already covered look separate.
        std::uint32_t next = prev.last == 0xFFFFFFFFu ? prev.last : prev.last + 1;
        if (r.first > next)
            out.push_back(r);
        else
            prev.last = std::max(prev.last, r.last);
    }
    return out;
}

}
