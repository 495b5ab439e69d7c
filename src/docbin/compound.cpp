#include "docbin/compound.h"

#include "base/utf8.h"

#include <algorithm>
#include <string>

namespace calvera::docbin {

namespace {

// [MS-CFB] 2.2: the header, its fields and the special sector numbers.
constexpr std::uint8_t kSignature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::size_t kHeaderBytes = 512;
constexpr std::size_t kHeaderFatSlots = 109;
constexpr std::size_t kDirectoryEntryBytes = 128;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint8_t kStorage = 1;
constexpr std::uint8_t kStream = 2;
constexpr std::uint8_t kRoot = 5;
constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;
// A sector of 2^30 bytes or more makes no sense for a document, and a mini sector is never larger
// than a sector (the reader libraries of the format refuse both).
constexpr unsigned kMinSectorShift = 6;
constexpr unsigned kMaxSectorShift = 30;

// Callers have checked that the field lies within `b`.
std::uint16_t le16(std::span<const std::uint8_t> b, std::size_t at)
{
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at)
{
    return static_cast<std::uint32_t>(le16(b, at)) | (static_cast<std::uint32_t>(le16(b, at + 2)) << 16);
}

std::uint64_t le64(std::span<const std::uint8_t> b, std::size_t at)
{
    return static_cast<std::uint64_t>(le32(b, at)) | (static_cast<std::uint64_t>(le32(b, at + 4)) << 32);
}

struct DirectoryEntry {
    std::string name;
    std::uint8_t type = 0;
    std::uint32_t left = kNoEntry;
    std::uint32_t right = kNoEntry;
    std::uint32_t child = kNoEntry;
    std::uint32_t start = 0;
    std::uint64_t size = 0;
};

}

struct CompoundFile::Impl {
    std::span<const std::uint8_t> bytes;
    unsigned sector_shift = 9;
    unsigned mini_shift = 6;
    std::uint32_t mini_cutoff = 4096;
    std::uint64_t sectors = 0;  // sectors the file holds, a partial last one included
    std::vector<std::uint32_t> fat;
    // The mini stream is read on the first small stream asked for.
    mutable std::vector<std::uint32_t> mini_fat;
    std::vector<DirectoryEntry> entries;
    std::uint32_t mini_fat_start = kEndOfChain;
    std::uint32_t mini_fat_sectors = 0;
    mutable bool mini_loaded = false;
    mutable std::vector<std::uint8_t> mini_stream;

    std::size_t sector_bytes() const { return std::size_t{1} << sector_shift; }

    // The sector's bytes; a last sector that the file cuts short reads as if padded with zeros,
    // since tools that trim trailing padding write such files. Nothing when it lies past the end.
    bool copy_sector(std::uint32_t sector, std::vector<std::uint8_t>& out) const
    {
        if (sector >= sectors)
            return false;
        const std::uint64_t offset = (static_cast<std::uint64_t>(sector) + 1) << sector_shift;
        const std::size_t size = sector_bytes();
        const std::size_t have = static_cast<std::size_t>(std::min<std::uint64_t>(size, bytes.size() - offset));
        const auto* from = bytes.data() + offset;
        out.insert(out.end(), from, from + have);
        out.resize(out.size() + (size - have), 0);
        return true;
    }

    // The sectors of a chain in the given table, at least `needed` of them; nothing when the
    // chain leaves the table, loops or ends early.
    std::optional<std::vector<std::uint32_t>> chain(const std::vector<std::uint32_t>& table, std::uint32_t start,
                                                    std::uint64_t needed, bool to_end) const
    {
        std::vector<std::uint32_t> out;
        // A sector met twice means the chain loops; its data would repeat, so none of it is taken.
        std::vector<bool> seen(table.size(), false);
        std::uint32_t at = start;
        while (at != kEndOfChain && (to_end || out.size() < needed)) {
            if (at >= table.size() || seen[at])
                return std::nullopt;
            seen[at] = true;
            out.push_back(at);
            at = table[at];
        }
        if (out.size() < needed)
            return std::nullopt;
        return out;
    }

    // The chain's sectors, of which only as many are copied as hold the first `copy_limit` bytes;
    // the rest are still checked, so a chain that could not be read whole is refused either way.
    std::optional<std::vector<std::uint8_t>> read_chain(std::uint32_t start, std::uint64_t size, bool to_end,
                                                        std::uint64_t copy_limit = kMaxStreamBytes) const
    {
        const std::uint64_t needed = (size + sector_bytes() - 1) >> sector_shift;
        if (needed > sectors)
            return std::nullopt;
        auto list = chain(fat, start, needed, to_end);
        if (!list)
            return std::nullopt;
        std::vector<std::uint8_t> out;
        out.reserve(std::min<std::uint64_t>(list->size() << sector_shift, copy_limit + sector_bytes()));
        for (std::uint32_t sector : *list) {
            if (out.size() < copy_limit) {
                if (!copy_sector(sector, out))
                    return std::nullopt;
            } else if (sector >= sectors) {
                return std::nullopt;
            }
        }
        if (!to_end)
            out.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size, out.size())));
        return out;
    }

    bool load_mini() const
    {
        if (mini_loaded)
            return true;
        const std::uint64_t fat_bytes = static_cast<std::uint64_t>(mini_fat_sectors) << sector_shift;
        auto table = read_chain(mini_fat_start, fat_bytes, false);
        if (!table)
            return false;
        mini_fat.resize(table->size() / 4);
        for (std::size_t i = 0; i < mini_fat.size(); ++i)
            mini_fat[i] = le32(*table, i * 4);
        auto stream = read_chain(entries[0].start, entries[0].size, false);
        if (!stream)
            return false;
        mini_stream = std::move(*stream);
        mini_loaded = true;
        return true;
    }

    std::optional<std::vector<std::uint8_t>> read_mini(std::uint32_t start, std::uint64_t size) const
    {
        if (!load_mini())
            return std::nullopt;
        const std::size_t mini = std::size_t{1} << mini_shift;
        const std::uint64_t needed = (size + mini - 1) >> mini_shift;
        auto list = chain(mini_fat, start, needed, false);
        if (!list)
            return std::nullopt;
        std::vector<std::uint8_t> out;
        out.reserve(static_cast<std::size_t>(size));
        for (std::uint32_t sector : *list) {
            const std::uint64_t offset = static_cast<std::uint64_t>(sector) << mini_shift;
            if (offset >= mini_stream.size() || mini > mini_stream.size() - offset)
                return std::nullopt;
            out.insert(out.end(), mini_stream.begin() + static_cast<std::ptrdiff_t>(offset),
                       mini_stream.begin() + static_cast<std::ptrdiff_t>(offset + mini));
        }
        out.resize(static_cast<std::size_t>(size));
        return out;
    }

    // The root's children, walked through their tree of siblings; an entry met twice ends that
    // branch, so a directory that loops cannot hold the reader.
    const DirectoryEntry* top_level(std::string_view name) const
    {
        std::vector<bool> seen(entries.size(), false);
        std::vector<std::uint32_t> work{entries[0].child};
        while (!work.empty()) {
            const std::uint32_t at = work.back();
            work.pop_back();
            if (at >= entries.size() || seen[at])
                continue;
            seen[at] = true;
            const DirectoryEntry& entry = entries[at];
            if (entry.type != kStream && entry.type != kStorage)
                continue;
            if (entry.type == kStream && entry.name == name)
                return &entry;
            work.push_back(entry.right);
            work.push_back(entry.left);
        }
        return nullptr;
    }
};

CompoundFile::CompoundFile(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
CompoundFile::CompoundFile(CompoundFile&&) noexcept = default;
CompoundFile& CompoundFile::operator=(CompoundFile&&) noexcept = default;
CompoundFile::~CompoundFile() = default;

Result<CompoundFile> CompoundFile::open(std::span<const std::uint8_t> bytes)
{
    // The texts are the ones the format's common reader library gives, which users meet in other
    // tools too.
    auto fail = [](const char* why) { return tl::make_unexpected(DocError::not_compound_file(why)); };
    if (bytes.size() < kHeaderBytes || !std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin()))
        return fail("No OLE2 signature");
    auto impl = std::make_unique<Impl>();
    impl->bytes = bytes;
    const unsigned sector_shift = le16(bytes, 30);
    const unsigned mini_shift = le16(bytes, 32);
    if (sector_shift < kMinSectorShift || sector_shift >= kMaxSectorShift || mini_shift > sector_shift ||
        (bytes.size() >> sector_shift) < 1)
        return fail("Unreasonable block sizes");
    impl->sector_shift = sector_shift;
    impl->mini_shift = mini_shift;
    const std::size_t sector = impl->sector_bytes();
    // Sector n starts at (n + 1) sectors: the header fills the first one.
    impl->sectors = bytes.size() > sector ? (bytes.size() - 1) >> sector_shift : 0;
    const std::uint32_t fat_sectors = le32(bytes, 44);
    const std::uint32_t directory_start = le32(bytes, 48);
    impl->mini_cutoff = le32(bytes, 56);
    impl->mini_fat_start = le32(bytes, 60);
    impl->mini_fat_sectors = le32(bytes, 64);
    // The DIFAT sector count is not trusted: the chain and the table size bound the walk.
    std::uint32_t difat_next = le32(bytes, 68);

    // The sectors of the allocation table: the first 109 in the header, the rest in a chain of
    // DIFAT sectors whose last slot points at the next one.
    if (fat_sectors > impl->sectors)
        return fail("Inconsistent block allocation table");
    std::vector<std::uint32_t> fat_list;
    fat_list.reserve(fat_sectors);
    for (std::size_t i = 0; i < kHeaderFatSlots && fat_list.size() < fat_sectors; ++i)
        fat_list.push_back(le32(bytes, 76 + 4 * i));
    const std::size_t per_difat = sector / 4 - 1;
    std::vector<std::uint8_t> buffer;
    while (fat_list.size() < fat_sectors) {
        buffer.clear();
        if (!impl->copy_sector(difat_next, buffer))
            return fail("Inconsistent block allocation table");
        for (std::size_t i = 0; i < per_difat && fat_list.size() < fat_sectors; ++i)
            fat_list.push_back(le32(buffer, 4 * i));
        difat_next = le32(buffer, 4 * per_difat);
    }
    impl->fat.reserve(fat_list.size() * (sector / 4));
    for (std::uint32_t at : fat_list) {
        buffer.clear();
        if (!impl->copy_sector(at, buffer))
            return fail("Inconsistent block allocation table");
        for (std::size_t i = 0; i < sector / 4; ++i)
            impl->fat.push_back(le32(buffer, 4 * i));
    }

    auto directory = impl->read_chain(directory_start, 0, true);
    if (!directory || directory->empty())
        return fail("Problems making block allocation table");
    const std::size_t count = directory->size() / kDirectoryEntryBytes;
    impl->entries.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::span<const std::uint8_t> raw(directory->data() + i * kDirectoryEntryBytes, kDirectoryEntryBytes);
        DirectoryEntry& entry = impl->entries[i];
        entry.type = raw[66];
        const std::size_t name_bytes = std::min<std::size_t>(le16(raw, 64), 64);
        std::u16string units;
        for (std::size_t at = 0; at + 1 < name_bytes; at += 2) {
            const char16_t unit = le16(raw, at);
            if (unit == 0)
                break;
            units.push_back(unit);
        }
        for (std::size_t at = 0; at < units.size(); ++at) {
            char32_t scalar = units[at];
            if (scalar >= 0xD800 && scalar < 0xDC00 && at + 1 < units.size() && units[at + 1] >= 0xDC00 &&
                units[at + 1] < 0xE000) {
                scalar = 0x10000 + ((scalar - 0xD800) << 10) + (units[at + 1] - 0xDC00);
                ++at;
            } else if (scalar >= 0xD800 && scalar < 0xE000) {
                scalar = 0xFFFD;
            }
            base::utf8::append(entry.name, scalar);
        }
        entry.left = le32(raw, 68);
        entry.right = le32(raw, 72);
        entry.child = le32(raw, 76);
        entry.start = le32(raw, 116);
        // Version 3 files keep only the low half of the size; writers leave the high half unset.
        entry.size = sector_shift == 9 ? le32(raw, 120) : le64(raw, 120);
    }
    if (impl->entries[0].type != kRoot)
        return fail("Problems reading directory");
    return CompoundFile(std::move(impl));
}

CompoundFile::Stream CompoundFile::read_stream(std::string_view name) const { return read_stream_head(name, kMaxStreamBytes); }

std::optional<std::span<const std::uint8_t>> CompoundFile::stream_in_place(std::string_view name) const
{
    const DirectoryEntry* entry = m_impl->top_level(name);
    // Small streams live in the mini stream, whose sectors are themselves a chain of the file.
    if (!entry || entry->size == 0 || entry->size > kMaxStreamBytes || entry->size < m_impl->mini_cutoff)
        return std::nullopt;
    const Impl& impl = *m_impl;
    const std::uint64_t needed = (entry->size + impl.sector_bytes() - 1) >> impl.sector_shift;
    if (needed > impl.sectors)
        return std::nullopt;
    // The same chain read_stream walks, so a chain that loops or ends early is refused alike.
    const auto list = impl.chain(impl.fat, entry->start, needed, false);
    if (!list || list->empty())
        return std::nullopt;
    for (std::size_t i = 1; i < list->size(); ++i) {
        if ((*list)[i] != (*list)[0] + i)
            return std::nullopt;
    }
    if (list->back() >= impl.sectors)
        return std::nullopt;
    const std::uint64_t offset = (static_cast<std::uint64_t>(list->front()) + 1) << impl.sector_shift;
    // A last sector the file cuts short reads as zeros through read_stream; here it is left to it.
    if (offset > impl.bytes.size() || entry->size > impl.bytes.size() - offset)
        return std::nullopt;
    return impl.bytes.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(entry->size));
}

CompoundFile::Stream CompoundFile::read_stream_head(std::string_view name, std::uint64_t head_bytes) const
{
    Stream out;
    const DirectoryEntry* entry = m_impl->top_level(name);
    if (!entry)
        return out;
    out.size = entry->size;
    if (out.size > kMaxStreamBytes) {
        out.state = StreamState::TooLong;
        return out;
    }
    if (entry->size == 0) {
        out.state = StreamState::Read;
        return out;
    }
    auto bytes = entry->size < m_impl->mini_cutoff ? m_impl->read_mini(entry->start, entry->size)
                                                   : m_impl->read_chain(entry->start, entry->size, false, head_bytes);
    if (!bytes)
        return out;
    out.bytes = std::move(*bytes);
    if (out.bytes.size() > head_bytes)
        out.bytes.resize(static_cast<std::size_t>(head_bytes));
    out.state = StreamState::Read;
    return out;
}

}
