/*
 * Reads ZIP archives that are held whole in memory. read_directory finds the end record, checks
 * that the central directory lies before it and turns each header into a ZipEntry. Such an entry
 * holds offsets and sizes rather than data, so check_entry and read_entry must be given the same
 * bytes again; both locate the compressed data through entry_input. read_entry then copies or
 * decompresses up to the caller's limit, and sets EntryData::complete only when it reached the end
 * of the entry's data. Faults in the archive come back as ZipFault values, to which read_entry
 * adds the stage that failed.
 */
#include "zip/zip_reader.h"

#include "base/utf8.h"

#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>

namespace calvera::zip {

namespace {

// PKWARE APPNOTE.TXT 6.3.x: record signatures and fixed sizes.
constexpr std::uint32_t kEndOfDirectory = 0x06054B50;
constexpr std::uint32_t kZip64Locator = 0x07064B50;
constexpr std::uint32_t kZip64EndOfDirectory = 0x06064B50;
constexpr std::uint32_t kDirectoryHeader = 0x02014B50;
constexpr std::uint32_t kLocalHeader = 0x04034B50;
constexpr std::size_t kEndOfDirectoryBytes = 22;
constexpr std::size_t kZip64LocatorBytes = 20;
constexpr std::size_t kZip64EndOfDirectoryBytes = 56;
constexpr std::size_t kDirectoryHeaderBytes = 46;
constexpr std::size_t kLocalHeaderBytes = 30;
// The comment's length is a 16-bit field, which bounds how far from the end of the file the end
// record can lie.
constexpr std::size_t kMaxCommentBytes = 0xFFFF;
constexpr std::uint16_t kZip64Extra = 0x0001;
constexpr std::uint16_t kFlagEncrypted = 0x0001;
constexpr std::uint16_t kFlagUtf8 = 0x0800;
constexpr std::uint16_t kMethodStored = 0;
constexpr std::uint16_t kMethodDeflated = 8;
constexpr std::uint16_t kMethodZstd = 93;  // APPNOTE 4.4.5
// The least amount by which output grows once the reserved space is used up.
constexpr std::size_t kInflateStep = 65536;

// Names without the UTF-8 flag are in code page 437 (APPNOTE appendix D); its upper half.
constexpr std::array<char16_t, 128> kCp437High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC,
    0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310,
    0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C,
    0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF,
    0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2,
    0x25A0, 0x00A0,
};

// The three readers take little-endian values and check no bounds, so the caller must have made
// sure that all the bytes are there. The bytes 50 4B read as 0x4B50.
std::uint16_t u16(std::span<const std::uint8_t> b, std::size_t at)
{
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at)
{
    // Each byte is widened before its shift; as a plain int, a high byte of 0x80 or more would be
    // shifted into the sign bit.
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

std::uint64_t u64(std::span<const std::uint8_t> b, std::size_t at)
{
    return static_cast<std::uint64_t>(u32(b, at)) | (static_cast<std::uint64_t>(u32(b, at + 4)) << 32);
}

std::string entry_name(std::span<const std::uint8_t> raw, std::uint16_t flags)
{
    std::string name(reinterpret_cast<const char*>(raw.data()), raw.size());
    // Flagged names are passed on byte for byte; whether they are valid UTF-8 is not checked here.
    if (flags & kFlagUtf8)
        return name;
    // Code page 437 names of pure ASCII are already UTF-8 and need no conversion.
    if (std::none_of(raw.begin(), raw.end(), [](std::uint8_t c) { return c >= 0x80; }))
        return name;
    std::string out;
    for (std::uint8_t c : raw) {
        // Byte 0x81 takes entry 1 of the table, U+00FC, and becomes two bytes of UTF-8.
        if (c < 0x80)
            out += static_cast<char>(c);
        else
            base::utf8::append(out, kCp437High[c - 0x80]);
    }
    return out;
}

struct Directory {
    std::uint64_t entries = 0;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint64_t end = 0;  // where the directory must end: the record after it
};

// The last end-of-central-directory record whose comment fits in what follows it.
[[nodiscard]] tl::expected<Directory, ZipFault> find_directory(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < kEndOfDirectoryBytes)
        return tl::make_unexpected(ZipFault::NoArchive);
    // The search covers at most 22 + 65535 = 65557 bytes. In a file of 100000 bytes it runs from
    // 99978 down to 34443, and in one of 65557 bytes or fewer down to 0.
    const std::size_t lowest = bytes.size() - std::min(bytes.size(), kEndOfDirectoryBytes + kMaxCommentBytes);
    std::size_t at = bytes.size() - kEndOfDirectoryBytes;
    for (;; --at) {
        // The signature can also turn up by chance in data or in a comment, so the comment length
        // must fit as well. Bytes left over after the comment are accepted.
        if (u32(bytes, at) == kEndOfDirectory && u16(bytes, at + 20) <= bytes.size() - at - kEndOfDirectoryBytes)
            break;
        // Tested before the decrement, so at cannot wrap below zero.
        if (at == lowest)
            return tl::make_unexpected(ZipFault::NoArchive);
    }
    Directory dir;
    const std::uint16_t disk = u16(bytes, at + 4);
    const std::uint16_t directory_disk = u16(bytes, at + 6);
    const std::uint16_t on_disk = u16(bytes, at + 8);
    dir.entries = u16(bytes, at + 10);
    dir.size = u32(bytes, at + 12);
    dir.offset = u32(bytes, at + 16);
    dir.end = at;
    // A ZIP64 locator stands directly before the end record. If there is one, the record it points
    // to supplies the count, size and offset in place of the narrower fields read above.
    if (at >= kZip64LocatorBytes && u32(bytes, at - kZip64LocatorBytes) == kZip64Locator) {
        const std::size_t locator = at - kZip64LocatorBytes;
        const std::uint64_t record = u64(bytes, locator + 8);
        if (u32(bytes, locator + 4) != 0 || u32(bytes, locator + 16) > 1)
            return tl::make_unexpected(ZipFault::MultiDisk);
        // The first comparison keeps locator - record from wrapping, and the second makes sure the
        // whole fixed record can be read. Together they also make the narrowing to size_t below
        // lossless.
        if (record > locator || kZip64EndOfDirectoryBytes > locator - record ||
            u32(bytes, static_cast<std::size_t>(record)) != kZip64EndOfDirectory)
            return tl::make_unexpected(ZipFault::Inconsistent);
        const auto r = static_cast<std::size_t>(record);
        if (u32(bytes, r + 16) != 0 || u32(bytes, r + 20) != 0)
            return tl::make_unexpected(ZipFault::MultiDisk);
        // The entry count for this disk must equal the total; a difference means that other disks
        // hold the rest.
        if (u64(bytes, r + 24) != u64(bytes, r + 32))
            return tl::make_unexpected(ZipFault::MultiDisk);
        dir.entries = u64(bytes, r + 32);
        dir.size = u64(bytes, r + 40);
        dir.offset = u64(bytes, r + 48);
        // The ZIP64 record lies between the directory and the end record, so the directory has to
        // stop before it.
        dir.end = record;
        return dir;
    }
    if (disk != 0 || directory_disk != 0 || on_disk != dir.entries)
        return tl::make_unexpected(ZipFault::MultiDisk);
    return dir;
}

// The ZIP64 extended information field holds, in this order, only the values that their 32-bit
// fields mark as 0xFFFFFFFF (APPNOTE 4.5.3).
bool apply_zip64_extra(std::span<const std::uint8_t> extra, ZipEntry& entry, bool want_size, bool want_compressed,
                       bool want_offset)
{
    std::size_t at = 0;
    // at never passes extra.size(), so the subtraction cannot wrap. One to three bytes left at the
    // end are too few for a field header and are ignored.
    while (extra.size() - at >= 4) {
        const std::uint16_t id = u16(extra, at);
        const std::uint16_t length = u16(extra, at + 2);
        at += 4;
        if (length > extra.size() - at)
            return false;
        if (id == kZip64Extra) {
            std::size_t field = at;
            const std::size_t end = at + length;
            // The order of the pairs is the order of the values in the field. Values that are not
            // wanted take up no room: if only size and offset are, the offset is read at byte 8,
            // not 16. The pointers let each value replace the 32-bit one in the entry.
            for (auto [wanted, value] : {std::pair{want_size, &entry.size}, std::pair{want_compressed, &entry.compressed_size},
                                         std::pair{want_offset, &entry.local_header}}) {
                if (!wanted)
                    continue;
                // Checked against the field's own end, so a short field cannot borrow bytes from
                // the one after it.
                if (end - field < 8)
                    return false;
                *value = u64(extra, field);
                field += 8;
            }
            return true;
        }
        at += length;
    }
    // Without a ZIP64 field the entry stands only if none of its values was the marker; otherwise
    // its true size or place is unknown.
    return !(want_size || want_compressed || want_offset);
}

}

std::string zip_fault_text(ZipFault fault)
{
    switch (fault) {
    case ZipFault::NoArchive:
        return "invalid Zip archive: Could not find EOCD";
    case ZipFault::MultiDisk:
        return "unsupported Zip archive: Support for multi-disk files is not implemented";
    case ZipFault::Inconsistent:
        return "invalid Zip archive: Inconsistent archive structure";
    case ZipFault::Encrypted:
        return "unsupported Zip archive: Password required to decrypt file";
    case ZipFault::MethodNotSupported:
        return "unsupported Zip archive: Compression method not supported";
    case ZipFault::CorruptData:
        return "invalid Zip archive: Corrupt compressed data";
    case ZipFault::Checksum:
        return "invalid Zip archive: Invalid checksum";
    }
    // Reached only for a value that is none of the enumerators.
    return "invalid Zip archive";
}

tl::expected<std::vector<ZipEntry>, ZipFault> read_directory(std::span<const std::uint8_t> bytes)
{
    const auto found = find_directory(bytes);
    if (!found)
        return tl::make_unexpected(found.error());
    const Directory& dir = *found;
    // The offset is compared first so that dir.end - dir.offset cannot wrap. As dir.end lies
    // within bytes, the casts to size_t further down lose nothing.
    if (dir.offset > dir.end || dir.size > dir.end - dir.offset)
        return tl::make_unexpected(ZipFault::Inconsistent);
    // Every header takes at least its fixed part, so a count the directory cannot hold is refused
    // before anything is reserved for it.
    if (dir.entries > dir.size / kDirectoryHeaderBytes)
        return tl::make_unexpected(ZipFault::Inconsistent);
    const auto table = bytes.subspan(static_cast<std::size_t>(dir.offset), static_cast<std::size_t>(dir.size));
    std::vector<ZipEntry> entries;
    entries.reserve(static_cast<std::size_t>(dir.entries));
    std::size_t at = 0;
    for (std::uint64_t i = 0; i < dir.entries; ++i) {
        // at stays within the table, because each header's variable part is checked before at
        // moves past it. The fixed 46 bytes must be there before any field is read.
        if (table.size() - at < kDirectoryHeaderBytes || u32(table, at) != kDirectoryHeader)
            return tl::make_unexpected(ZipFault::Inconsistent);
        const std::size_t name_length = u16(table, at + 28);
        const std::size_t extra_length = u16(table, at + 30);
        const std::size_t comment_length = u16(table, at + 32);
        // Three 16-bit lengths add up to at most 196605, so the sum cannot overflow.
        const std::size_t variable = name_length + extra_length + comment_length;
        if (variable > table.size() - at - kDirectoryHeaderBytes)
            return tl::make_unexpected(ZipFault::Inconsistent);
        ZipEntry entry;
        entry.flags = u16(table, at + 8);
        entry.method = u16(table, at + 10);
        entry.crc = u32(table, at + 16);
        // The raw 32-bit values are kept in locals because the test for the 0xFFFFFFFF marker
        // needs them, while the entry's fields may be overwritten with 64-bit ones.
        const std::uint32_t compressed = u32(table, at + 20);
        const std::uint32_t size = u32(table, at + 24);
        const std::uint16_t disk = u16(table, at + 34);
        const std::uint32_t local = u32(table, at + 42);
        entry.compressed_size = compressed;
        entry.size = size;
        entry.local_header = local;
        const std::size_t name_at = at + kDirectoryHeaderBytes;
        // Needs entry.flags, which decides how the name's bytes are decoded.
        entry.name = entry_name(table.subspan(name_at, name_length), entry.flags);
        if (!apply_zip64_extra(table.subspan(name_at + name_length, extra_length), entry, size == 0xFFFFFFFF,
                               compressed == 0xFFFFFFFF, local == 0xFFFFFFFF))
            return tl::make_unexpected(ZipFault::Inconsistent);
        // 0xFFFF is the marker that moves the disk number to the ZIP64 field. apply_zip64_extra
        // does not read that number, so the marker is accepted as it is.
        if (disk != 0 && disk != 0xFFFF)
            return tl::make_unexpected(ZipFault::MultiDisk);
        entries.push_back(std::move(entry));
        at = name_at + variable;
    }
    // Bytes of the table after the last counted header are not looked at.
    return entries;
}

namespace {

[[nodiscard]] tl::expected<std::span<const std::uint8_t>, ZipFault> entry_input(std::span<const std::uint8_t> bytes,
                                                                                const ZipEntry& entry)
{
    // Encryption is tested before the method, so an encrypted entry with an unknown method is
    // reported as encrypted. The span returned at the end borrows from bytes and is valid only as
    // long as they are.
    if (entry.flags & kFlagEncrypted)
        return tl::make_unexpected(ZipFault::Encrypted);
    if (entry.method != kMethodStored && entry.method != kMethodDeflated && entry.method != kMethodZstd)
        return tl::make_unexpected(ZipFault::MethodNotSupported);
    // The local header repeats what the directory says; only its variable lengths are taken from
    // it, since they place the data.
    if (entry.local_header > bytes.size() || kLocalHeaderBytes > bytes.size() - entry.local_header)
        return tl::make_unexpected(ZipFault::Inconsistent);
    const auto local = static_cast<std::size_t>(entry.local_header);
    if (u32(bytes, local) != kLocalHeader)
        return tl::make_unexpected(ZipFault::Inconsistent);
    // The local name and extra lengths may differ from the directory's, so the data is placed by
    // these. With a name of 8 bytes and no extra field it starts 38 bytes after the local header.
    const std::size_t skip = kLocalHeaderBytes + u16(bytes, local + 26) + std::size_t{u16(bytes, local + 28)};
    // The comparison of skip comes first, so the second subtraction cannot wrap.
    if (skip > bytes.size() - local || entry.compressed_size > bytes.size() - local - skip)
        return tl::make_unexpected(ZipFault::Inconsistent);
    return bytes.subspan(local + skip, static_cast<std::size_t>(entry.compressed_size));
}

}

std::optional<ZipFault> check_entry(std::span<const std::uint8_t> bytes, const ZipEntry& entry)
{
    // Nothing is decompressed here, so corrupt data or a wrong checksum shows only in read_entry.
    auto input = entry_input(bytes, entry);
    if (!input)
        return input.error();
    return std::nullopt;
}

tl::expected<EntryData, ZipFault> decode_zstd(std::span<const std::uint8_t> input, std::uint64_t limit,
                                              std::size_t reserve)
{
    // Owning the stream through this deleter frees it on every return path below.
    struct Free {
        void operator()(ZSTD_DStream* s) const noexcept { ZSTD_freeDStream(s); }
    };
    std::unique_ptr<ZSTD_DStream, Free> stream(ZSTD_createDStream());
    if (!stream)
        return tl::make_unexpected(ZipFault::CorruptData);
    // A frame may ask for a window of up to 3.75 TiB (RFC 8878 3.1.1.1.2); the decoder would
    // allocate it before the first byte comes out, so the window is bounded like the output.
    if (ZSTD_isError(ZSTD_DCtx_setParameter(stream.get(), ZSTD_d_windowLogMax, kMaxZstdWindowLog)))
        return tl::make_unexpected(ZipFault::CorruptData);
    EntryData out;
    out.data.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(limit, reserve)));
    // The whole input is handed over once; in.pos carries the progress from call to call, into the
    // probe after the loop too.
    ZSTD_inBuffer in{input.data(), input.size(), 0};
    // The decoder answers 0 once a frame is decoded and flushed; asked again with no input it
    // answers what a next frame's header would need, so the end is taken from the first 0.
    bool ended = false;
    while (out.data.size() < limit) {
        const std::size_t have = out.data.size();
        // Capacity already reserved is filled first. After that the output grows by half its size,
        // or by kInflateStep if that is more.
        const std::size_t grow = out.data.capacity() > have ? out.data.capacity() - have
                                                             : std::max<std::size_t>(kInflateStep, have / 2);
        const auto room = static_cast<std::size_t>(std::min<std::uint64_t>(limit - have, grow));
        out.data.resize(have + room);
        ZSTD_outBuffer o{out.data.data() + have, room, 0};
        const std::size_t wants = ZSTD_decompressStream(stream.get(), &o, &in);
        // Cuts the buffer back to what was really written. The capacity stays, so the next round
        // goes on in the same allocation.
        out.data.resize(have + o.pos);
        if (ZSTD_isError(wants))
            return tl::make_unexpected(ZipFault::CorruptData);
        // A 0 with input left over means that another frame follows, and the loop goes on into it.
        if (wants == 0 && in.pos == in.size) {
            ended = true;
            break;
        }
        // All input is used and the decoder still left room in the output, so it has nothing more
        // to give although the frame is not finished. With the output full it may hold more, and
        // the loop asks again.
        if (in.pos == in.size && o.pos < room)
            return tl::make_unexpected(ZipFault::CorruptData);  // cut short inside a frame
    }
    if (!ended) {
        // At the limit: whole only if the decoder has no byte more to give.
        std::uint8_t probe = 0;
        // Also reached with a limit of 0, when nothing has been decoded yet. A byte that comes out
        // here means the data is longer than the limit; it is not added to the output, and the
        // result is incomplete rather than an error.
        ZSTD_outBuffer o{&probe, 1, 0};
        const std::size_t wants = ZSTD_decompressStream(stream.get(), &o, &in);
        if (ZSTD_isError(wants))
            return tl::make_unexpected(ZipFault::CorruptData);
        ended = o.pos == 0 && wants == 0 && in.pos == in.size;
    }
    out.complete = ended;
    return out;
}

tl::expected<EntryData, EntryFault> read_entry(std::span<const std::uint8_t> bytes, const ZipEntry& entry,
                                               std::uint64_t limit, std::size_t reserve)
{
    // Faults from here on carry EntryStage::Read; only a failure to locate the input is reported
    // as EntryStage::Open.
    auto read_fault = [](ZipFault fault) { return tl::make_unexpected(EntryFault{fault, EntryStage::Read}); };
    const auto found = entry_input(bytes, entry);
    if (!found)
        return tl::make_unexpected(EntryFault{found.error(), EntryStage::Open});
    const std::span<const std::uint8_t> input = *found;

    EntryData out;
    // The declared size and one byte more: an honest entry inflates into one allocation, and one
    // that runs past its header shows it without a second.
    const std::uint64_t declared_room = entry.size < std::numeric_limits<std::uint64_t>::max() ? entry.size + 1 : entry.size;
    // entry.size is merely the archive's claim, so limit and reserve cap it: a claim of 4 GiB
    // reserves no more than reserve bytes, and one of 1000 reserves 1001 if both caps allow.
    out.data.reserve(static_cast<std::size_t>(std::min<std::uint64_t>({declared_room, limit, reserve})));
    if (entry.method == kMethodStored) {
        // A stored entry is copied as it is; what lies beyond the limit is left out and complete
        // stays false.
        const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(input.size(), limit));
        out.data.assign(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(take));
        out.complete = take == input.size();
    } else if (entry.method == kMethodZstd) {
        auto decoded = decode_zstd(input, limit, reserve);
        if (!decoded)
            return read_fault(decoded.error());
        out = std::move(*decoded);
    } else {
        z_stream stream{};
        // Negative window bits select raw deflate data, since ZIP entries carry no zlib header or
        // trailer. Once this succeeds, inflateEnd has to run before each return.
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            return read_fault(ZipFault::CorruptData);
        stream.next_in = const_cast<Bytef*>(input.data());
        stream.avail_in = 0;
        std::size_t fed = 0;
        int status = Z_OK;
        while (out.data.size() < limit) {
            // avail_in is a uInt and may be narrower than size_t, so longer input is handed over
            // in several portions, each when the last is used up.
            if (stream.avail_in == 0 && fed < input.size()) {
                const auto step = static_cast<uInt>(std::min<std::size_t>(input.size() - fed, std::numeric_limits<uInt>::max()));
                stream.next_in = const_cast<Bytef*>(input.data() + fed);
                stream.avail_in = step;
                fed += step;
            }
            const std::size_t have = out.data.size();
            // Fill what is reserved before growing, and grow by half again, so the copies stay few.
            const std::size_t grow = out.data.capacity() > have ? out.data.capacity() - have
                                                                 : std::max<std::size_t>(kInflateStep, have / 2);
            const auto room = static_cast<std::size_t>(std::min<std::uint64_t>(limit - have, grow));
            out.data.resize(have + room);
            stream.next_out = out.data.data() + have;
            stream.avail_out = static_cast<uInt>(std::min<std::size_t>(room, std::numeric_limits<uInt>::max()));
            // What was written is counted from the amount offered, which may be less than room.
            // With 65536 offered and 60000 still free, 5536 bytes were written.
            const uInt offered = stream.avail_out;
            status = inflate(&stream, Z_NO_FLUSH);
            out.data.resize(have + (offered - stream.avail_out));
            if (status == Z_STREAM_END)
                break;
            // Only a lack of input with nothing left to feed ends the loop here. Any other status
            // but Z_OK is corrupt data.
            if (status == Z_BUF_ERROR && stream.avail_in == 0 && fed == input.size())
                break;  // the compressed data ran out before the stream's end
            if (status != Z_OK) {
                inflateEnd(&stream);
                return read_fault(ZipFault::CorruptData);
            }
        }
        inflateEnd(&stream);
        // Stopping below the limit without the stream's end means the data was cut short. At the
        // limit it is no fault, just an incomplete result.
        if (status != Z_STREAM_END && out.data.size() < limit)
            return read_fault(ZipFault::CorruptData);
        out.complete = status == Z_STREAM_END;
    }
    // Data longer than its header declares is refused on its size; its checksum does not matter.
    if (out.complete && out.data.size() <= entry.size) {
        // The checksum covers the whole entry, so output cut off at the limit cannot be tested.
        // Complete data shorter than declared is not refused for its length; the checksum alone
        // decides.
        uLong crc = crc32_z(0L, Z_NULL, 0);
        // crc32_z takes a size_t length, so output of any size is summed in one call, which crc32
        // with its uInt length could not do.
        crc = crc32_z(crc, out.data.data(), out.data.size());
        if (crc != entry.crc)
            return read_fault(ZipFault::Checksum);
    }
    return out;
}

}
