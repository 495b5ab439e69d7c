// Excel 97-2003 workbooks: the BIFF8 records of the compound file's Workbook stream, read for the
// worksheet names, the shared strings, the date kinds of the cell formats and one sheet's cells.
// Every count and length from the file is checked against the bytes present.

#include "formats/sheets/sheets_internal.h"

#include "base/log.h"
#include "base/utf8.h"

#include <gsf/gsf.h>

#include <cstring>
#include <map>
#include <mutex>

namespace calvera::formats::sheets {

namespace {

// is_xls_workbook compares these with the first eight bytes, so other files are turned down before
// libgsf is started.
constexpr std::array<std::uint8_t, 8> kSignature = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
// 64 MiB. The stream's own size is tested against this before the buffer for it is allocated.
constexpr std::uint64_t kMaxStreamBytes = 67'108'864;
constexpr std::size_t kMaxXf = 65'536;
constexpr std::size_t kMaxCustomFormats = 65'536;
// Strings past this count are not read, and a cell whose index points past the strings kept is
// left out.
constexpr std::size_t kMaxSharedStrings = 2'000'000;
// Longest text kept from one string, in UTF-16 units. decode_biff_string still consumes the units
// beyond it.
constexpr std::size_t kMaxUnits = 32'767;

// Begins the workbook globals and also each sheet's run of records, so read_xls_sheet uses it both
// to check a sheet's offset and to stop.
constexpr std::uint16_t kBof = 0x0809;
constexpr std::uint16_t kEof = 0x000A;

// Deleter that gives back one GObject reference; a plain delete would bypass GLib's reference
// count.
template <typename T>
struct Unref {
    void operator()(T* object) const noexcept
    {
        if (object)
            g_object_unref(object);
    }
};
template <typename T>
using GPtr = std::unique_ptr<T, Unref<T>>;

constexpr std::string_view kLogTarget = "sheets";

// libgsf reports a damaged compound file through GLib's log, which left alone prints to standard
// error; those reports go to our log instead.
void route_gsf_log(const gchar*, GLogLevelFlags level, const gchar* message, gpointer)
{
    // GLib may pass a null message, and a string_view must not be built from null.
    const std::string_view text = message ? message : "";
    // The level can carry the fatal and recursion flags beside its severity bit, so bits are
    // tested rather than compared for equality.
    if (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING))
        base::log::warn(kLogTarget, text);
    else
        base::log::debug(kLogTarget, text);
}

// Must run before any libgsf call; open_compound, through which the readers here reach libgsf,
// calls it first. With call_once, a second thread waits until the library and the log handlers are
// both set up.
void ensure_gsf()
{
    static std::once_flag once;
    std::call_once(once, [] {
        gsf_init();
        // GLib hands fatal and recursive messages to a handler only if it was registered with
        // these two flags as well as the levels.
        const auto levels = static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION);
        for (const char* domain : {"libgsf", "libgsf:msole", "libgsf:gsf", "libgsf:utils"})
            g_log_set_handler(domain, levels, route_gsf_log, nullptr);
    });
}

// Members are destroyed in reverse order, so the opened archive is released before the input it
// was opened on.
struct Compound {
    GPtr<GsfInput> input;
    GPtr<GsfInfile> root;
};

// The result reads straight from `bytes`, which must therefore outlive it. Failure to parse the
// container comes back as an error text that includes libgsf's own reason.
SheetResult<Compound> open_compound(std::span<const std::uint8_t> bytes)
{
    ensure_gsf();
    Compound file;
    // FALSE leaves the memory with the caller: libgsf reads it in place and does not free it.
    file.input.reset(gsf_input_memory_new(bytes.data(), static_cast<gsf_off_t>(bytes.size()), FALSE));
    if (!file.input)
        return tl::make_unexpected(std::string("not a valid Excel 97\u20132003 workbook (out of memory)"));
    GError* error = nullptr;
    file.root.reset(gsf_infile_msole_new(file.input.get(), &error));
    if (!file.root) {
        // The message is copied before g_error_free, which releases the text it points to. GLib
        // may also leave the error unset, hence the fallback.
        std::string why = error && error->message ? error->message : "unknown error";
        if (error)
            g_error_free(error);
        return tl::make_unexpected("not a valid Excel 97\u20132003 workbook (" + why + ")");
    }
    return file;
}

// Opens the child just to see whether it exists; GPtr drops the reference again on return.
bool has_stream(const Compound& file, const char* name)
{
    GPtr<GsfInput> child(gsf_infile_child_by_name(file.root.get(), name));
    return child != nullptr;
}

// Copies the stream out, so the result depends neither on `bytes` nor on the libgsf objects, which
// are released on return.
SheetResult<std::vector<std::uint8_t>> read_workbook_stream(std::span<const std::uint8_t> bytes)
{
    auto file = open_compound(bytes);
    if (!file)
        return tl::make_unexpected(file.error());
    GPtr<GsfInput> stream(gsf_infile_child_by_name(file->root.get(), "Workbook"));
    if (!stream) {
        // Asked only once "Workbook" is missing, so a file that holds both streams is read through
        // the newer one.
        if (has_stream(*file, "Book"))
            return tl::make_unexpected(std::string("this is an Excel 5.0/95 workbook, which isn't supported; save it "
                                                   "as .xlsx (Excel Workbook) and select it again"));
        return tl::make_unexpected(std::string("not an Excel workbook (no Workbook stream)"));
    }
    const gsf_off_t size = gsf_input_size(stream.get());
    // Has to come before the cast below: a size of -1 would turn into a huge unsigned number and
    // be reported as a workbook that is too large.
    if (size < 0)
        return tl::make_unexpected(std::string("the Workbook stream can't be read (no size)"));
    if (static_cast<std::uint64_t>(size) > kMaxStreamBytes)
        return tl::make_unexpected(std::string("the workbook is too large"));
    std::vector<std::uint8_t> out(static_cast<std::size_t>(size));
    // An empty stream skips the read and is returned as an empty vector, which
    // parse_workbook_globals then rejects for want of a BOF record.
    if (!out.empty() && !gsf_input_read(stream.get(), out.size(), out.data()))
        return tl::make_unexpected(std::string("the Workbook stream can't be read (a damaged stream)"));
    return out;
}

// Little-endian, so the bytes 09 08 give 0x0809. There is no bounds check here or in u32 and f64:
// the caller must first make sure that 2, 4 or 8 bytes are present at `at`.
std::uint16_t u16(std::span<const std::uint8_t> data, std::size_t at)
{
    return static_cast<std::uint16_t>(data[at] | (data[at + 1] << 8));
}

std::uint32_t u32(std::span<const std::uint8_t> data, std::size_t at)
{
    // Each byte is widened before its shift, because a byte of 0x80 or more shifted by 24 would
    // not fit in a signed int.
    return static_cast<std::uint32_t>(data[at]) | (static_cast<std::uint32_t>(data[at + 1]) << 8) |
           (static_cast<std::uint32_t>(data[at + 2]) << 16) | (static_cast<std::uint32_t>(data[at + 3]) << 24);
}

// Puts the eight bytes together by shifts, so the host's byte order doesn't matter, then copies
// the bit pattern into a double with memcpy, which avoids an aliasing cast.
double f64(std::span<const std::uint8_t> data, std::size_t at)
{
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < 8; ++i)
        bits |= static_cast<std::uint64_t>(data[at + i]) << (8 * i);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// `data` is a view into the stream, so a Record is usable just as long as the stream's buffer is.
struct Record {
    std::uint16_t type = 0;
    std::span<const std::uint8_t> data;
    std::size_t next = 0;  // offset of the following record
};

// The record at `at`, its data cut at the stream's end; none when the header does not fit.
std::optional<Record> record_at(std::span<const std::uint8_t> stream, std::size_t at)
{
    // The first test protects the subtraction in the second from wrapping. It matters because
    // sheet offsets come from the file and may lie far past the end.
    if (at > stream.size() || stream.size() - at < 4)
        return std::nullopt;
    const std::uint16_t type = u16(stream, at);
    const std::size_t length = u16(stream, at + 2);
    const std::size_t start = at + 4;
    // A length of 8 at offset 0 gives data from 4 and the next record at 12. If the stream ends
    // sooner, `next` is the stream's end, where the following call returns nothing. Each record
    // moves on by at least its 4 header bytes, so loops over records end.
    const std::size_t available = std::min(length, stream.size() - start);
    return Record{type, stream.subspan(start, available), start + available};
}

// Reads several record bodies as one run of bytes while still letting the caller see where one
// body ends. decode_biff_string needs that boundary, because a string carried over it has an extra
// byte there.
class SegmentReader {
public:
    explicit SegmentReader(std::vector<std::span<const std::uint8_t>> slices) : m_slices(std::move(slices)) {}

    // The next byte, moving to the next non-empty slice; `changed` tells that it did.
    std::optional<std::uint8_t> byte(bool* changed = nullptr)
    {
        if (changed)
            *changed = false;
        while (m_slice < m_slices.size() && m_offset >= m_slices[m_slice].size()) {
            ++m_slice;
            m_offset = 0;
            if (changed)
                *changed = true;
        }
        if (m_slice >= m_slices.size())
            return std::nullopt;
        return m_slices[m_slice][m_offset++];
    }
    // True when the current slice is used up, even if more slices follow; exhausted() tells
    // whether any byte is left at all.
    bool at_slice_end() const { return m_slice >= m_slices.size() || m_offset >= m_slices[m_slice].size(); }
    bool exhausted()
    {
        // Looks ahead on copies of the position. Moving the real one would step over the boundary
        // that at_slice_end has to report.
        std::size_t slice = m_slice;
        std::size_t offset = m_offset;
        while (slice < m_slices.size() && offset >= m_slices[slice].size()) {
            ++slice;
            offset = 0;
        }
        return slice >= m_slices.size();
    }
    bool skip(std::uint64_t count)
    {
        // Stops at the first missing byte, so a huge count from the file costs no more steps than
        // there are bytes left.
        for (std::uint64_t i = 0; i < count; ++i)
            if (!byte())
                return false;
        return true;
    }

private:
    std::vector<std::span<const std::uint8_t>> m_slices;
    std::size_t m_slice = 0;
    std::size_t m_offset = 0;
};

// `count` is in UTF-16 units, each taking one byte, or two when `wide`. Data that ends early gives
// the text read so far; a wide unit cut in half gives no string. The reader is left just after the
// text, where read_shared_strings goes on.
std::optional<std::string> decode_biff_string(SegmentReader& reader, std::size_t count, bool wide)
{
    if (count == 0)
        return std::string();
    std::u16string units;
    // The reservation is capped because the count is read from the file and may exceed what will
    // be kept.
    units.reserve(std::min(count, kMaxUnits));
    for (std::size_t i = 0; i < count; ++i) {
        if (reader.exhausted())
            break;
        if (reader.at_slice_end()) {
            // A string continued in the next record starts that record with a flags byte of its own.
            const auto flags = reader.byte();
            if (!flags)
                break;
            // The width can change in mid-string: text begun with one byte per unit may go on with
            // two, and the reverse.
            wide = (*flags & 1) != 0;
            if (reader.exhausted())
                break;
        }
        const auto low = reader.byte();
        if (!low)
            break;
        std::uint16_t unit = *low;
        if (wide) {
            const auto high = reader.byte();
            if (!high)
                return std::nullopt;
            unit = static_cast<std::uint16_t>(unit | (*high << 8));
        }
        // Units over the cap are read but dropped. Stopping early instead would leave the reader
        // inside this string, and the next shared string would start at the wrong byte.
        if (units.size() < kMaxUnits)
            units.push_back(static_cast<char16_t>(unit));
    }
    return base::utf8::from_utf16(std::u16string_view(units.data(), units.size()));
}

// Layout from `at`: a two-byte count, a flags byte whose lowest bit means two bytes per unit, then
// the text. With `at` 6, the count is in bytes 6 and 7, the flags in 8 and the text from 9.
// Nothing is returned if the flags byte is missing.
std::optional<std::string> read_biff_string_at(std::span<const std::uint8_t> data, std::size_t at)
{
    if (at + 2 >= data.size())
        return std::nullopt;
    const std::size_t count = u16(data, at);
    const bool wide = (data[at + 2] & 1) != 0;
    SegmentReader reader({data.subspan(at + 3)});
    return decode_biff_string(reader, count, wide);
}

// `offset` counts from the start of the Workbook stream and should lead to the sheet's BOF record.
struct SheetEntry {
    std::string name;
    std::uint32_t offset = 0;
};

// Cells refer to `shared` and `xf_kinds` by position, so an entry dropped from the middle of
// either would shift the meaning of the ones after it.
struct WorkbookGlobals {
    std::vector<SheetEntry> sheets;
    std::vector<std::string> shared;
    std::vector<DateKind> xf_kinds;
    bool date1904 = false;
};

DateKind builtin_kind(std::uint16_t id, const std::map<std::uint16_t, DateKind>& own)
{
    // The workbook's own formats win, even when their kind is None. Otherwise the id's range
    // decides: 14 is a date, 20 a time, 22 both and 0 neither.
    if (const auto found = own.find(id); found != own.end())
        return found->second;
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 36) || (id >= 50 && id <= 58))
        return DateKind::Date;
    if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47))
        return DateKind::Time;
    if (id == 22)
        return DateKind::DateTime;
    return DateKind::None;
}

// Each entry is a unit count, flags, two optional sizes, the text, and then the data those sizes
// describe. The first entry that can't be read whole ends the list, since the start of the next is
// unknown; those before it keep their indexes.
void read_shared_strings(SegmentReader reader, std::size_t count, std::vector<std::string>& out)
{
    while (out.size() < count) {
        const auto c0 = reader.byte();
        const auto c1 = reader.byte();
        const auto flags = reader.byte();
        if (!c0 || !c1 || !flags)
            return;
        std::size_t runs = 0;
        std::uint64_t extended = 0;
        // Number of formatting runs, stored ahead of the text although the runs themselves come
        // after it.
        if (*flags & 0x08) {
            const auto r0 = reader.byte();
            const auto r1 = reader.byte();
            if (!r0 || !r1)
                return;
            runs = static_cast<std::size_t>(*r0 | (*r1 << 8));
        }
        if (*flags & 0x04) {
            for (int i = 0; i < 4; ++i) {
                const auto b = reader.byte();
                if (!b)
                    return;
                extended |= static_cast<std::uint64_t>(*b) << (8 * i);
            }
        }
        auto text = decode_biff_string(reader, static_cast<std::size_t>(*c0 | (*c1 << 8)), (*flags & 1) != 0);
        if (!text)
            return;
        // Each run takes 4 bytes, so 3 runs mean 12 bytes to pass over before the extended data
        // and the next string.
        if (!reader.skip(4 * static_cast<std::uint64_t>(runs)) || !reader.skip(extended)) {
            return;
        }
        out.push_back(std::move(*text));
    }
}

// Walks the records from offset 0 to the first EOF, where the globals end and the sheets' own
// records begin. Damaged records are mostly skipped; a wrong BOF, an older version or encryption
// fails the whole workbook.
SheetResult<WorkbookGlobals> parse_workbook_globals(std::span<const std::uint8_t> stream)
{
    const auto bof = record_at(stream, 0);
    if (!bof || bof->type != kBof)
        return tl::make_unexpected(std::string("not an Excel 97\u20132003 workbook (no BIFF8 BOF record)"));
    if (bof->data.size() < 2 || u16(bof->data, 0) != 0x0600)
        return tl::make_unexpected(std::string(
            "this Excel workbook is older than Excel 97 and isn't supported; save it as .xlsx and select it again"));
    WorkbookGlobals globals;
    std::vector<std::uint16_t> xf_formats;
    std::map<std::uint16_t, DateKind> own;
    std::size_t at = bof->next;
    while (auto record = record_at(stream, at)) {
        // Moved on before the switch, so the shared-string case can push it further, past the
        // continuation records it takes.
        at = record->next;
        const auto data = record->data;
        if (record->type == kEof)
            break;
        switch (record->type) {
            case 0x0022: globals.date1904 = data.size() >= 2 && u16(data, 0) == 1; break;
            // Record contents after this one are encrypted, so reading on would yield nonsense
            // instead of cells.
            case 0x002F:
                return tl::make_unexpected(std::string("the workbook is password-protected; remove the password in "
                                                       "Excel (or save it as .xlsx) and select it again"));
            case 0x0085: {
                // Byte 5 is the sheet's kind, and just kind 0, a worksheet, is listed. Byte 4, the
                // visibility, is not looked at, so hidden sheets are listed too.
                if (globals.sheets.size() >= kMaxSheetNames || data.size() < 6 || data[5] != 0)
                    break;
                SheetEntry entry;
                entry.offset = u32(data, 0);
                // Byte 6 is the name's length and byte 7 its flags. A sheet whose name is missing
                // or unreadable stays in the list with an empty name.
                if (data.size() >= 8) {
                    SegmentReader reader({data.subspan(8)});
                    entry.name = decode_biff_string(reader, data[6], (data[7] & 1) != 0).value_or("");
                }
                globals.sheets.push_back(std::move(entry));
                break;
            }
            case 0x00E0:
                if (xf_formats.size() < kMaxXf)
                    xf_formats.push_back(data.size() >= 4 ? u16(data, 2) : 0);
                break;
            case 0x041E:
                if (own.size() < kMaxCustomFormats && data.size() >= 2)
                    if (auto code = read_biff_string_at(data, 2))
                        own[u16(data, 0)] = number_format_kind(*code);
                break;
            case 0x00FC: {
                std::vector<std::span<const std::uint8_t>> slices;
                slices.push_back(data.size() >= 8 ? data.subspan(8) : std::span<const std::uint8_t>());
                // Long tables go on in 0x003C records. Their bodies are collected as separate
                // slices, not joined, because a string split between them has a flags byte at the
                // seam.
                while (auto next = record_at(stream, at)) {
                    if (next->type != 0x003C)
                        break;
                    slices.push_back(next->data);
                    at = next->next;
                }
                // The number of distinct strings is at byte 4. It serves as an upper limit:
                // reading also ends when the bytes run out.
                const std::size_t count =
                    data.size() >= 8 ? std::min<std::size_t>(u32(data, 4), kMaxSharedStrings) : 0;
                read_shared_strings(SegmentReader(std::move(slices)), count, globals.shared);
                break;
            }
            default: break;
        }
    }
    // Done after the loop, so a format counts even if its record comes after the XF record that
    // uses it.
    for (const std::uint16_t id : xf_formats)
        globals.xf_kinds.push_back(builtin_kind(id, own));
    return globals;
}

// Bit 0 asks for a division by 100, and bit 1 says the upper 30 bits are a signed integer rather
// than the top of a double. So 0x1EF is 123 with both bits set and gives 1.23.
double rk_value(std::uint32_t rk)
{
    double value = 0;
    if (rk & 2) {
        // The signed cast makes the shift keep the sign: 0xFFFFFFFE gives -1.
        value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
    } else {
        // The two flag bits are cleared and the lower half is zero, so 0x3FF00000 gives 1.0.
        const std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return rk & 1 ? value / 100 : value;
}

std::string error_text(std::uint8_t code)
{
    switch (code) {
        case 0x00: return "#NULL!";
        case 0x07: return "#DIV/0!";
        case 0x0F: return "#VALUE!";
        case 0x17: return "#REF!";
        case 0x1D: return "#NAME?";
        case 0x24: return "#NUM!";
        // Codes not listed above read as #N/A as well.
        default: return "#N/A";
    }
}

// Ordered maps sort the cells by row and then column, whatever order the records come in.
struct CellMap {
    std::map<std::uint16_t, std::map<std::uint16_t, std::string>> rows;
    std::size_t stored = 0;

    void store(std::uint16_t row, std::uint16_t column, std::string text)
    {
        // Tested before `rows[row]`, which would create the row. A row in the map therefore has at
        // least one cell, and read_xls_sheet relies on that. An empty text also leaves an earlier
        // value in place.
        if (column >= kMaxRowCells || stored >= kMaxSheetCells || text.empty())
            return;
        auto [at, added] = rows[row].insert_or_assign(column, std::move(text));
        (void)at;
        // A repeated cell replaces the earlier text and does not count twice toward the limit.
        if (added)
            ++stored;
    }
};

// `xf` is a position in xf_kinds. An index past its end, a format of no date kind, or a value that
// format_serial_date can't turn into a date falls back to the plain number.
std::string number_text(const WorkbookGlobals& globals, double value, std::uint16_t xf)
{
    if (xf < globals.xf_kinds.size() && globals.xf_kinds[xf] != DateKind::None)
        if (auto date = format_serial_date(value, globals.xf_kinds[xf], globals.date1904))
            return *date;
    return format_plain_number(value);
}

// Keeps the stream beside the globals because the sheet offsets point into it.
struct Workbook {
    std::vector<std::uint8_t> stream;
    WorkbookGlobals globals;
};

SheetResult<Workbook> read_workbook(std::span<const std::uint8_t> bytes)
{
    auto stream = read_workbook_stream(bytes);
    if (!stream)
        return tl::make_unexpected(stream.error());
    auto globals = parse_workbook_globals(*stream);
    if (!globals)
        return tl::make_unexpected(globals.error());
    return Workbook{std::move(*stream), std::move(*globals)};
}

}

// Checks the signature first, then for a workbook stream, as other programs use the same
// container. A file with just "Book" passes too, though read_workbook_stream then refuses it with
// its own message.
bool is_xls_workbook(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < kSignature.size() || !std::equal(kSignature.begin(), kSignature.end(), bytes.begin()))
        return false;
    auto file = open_compound(bytes);
    return file && (has_stream(*file, "Workbook") || has_stream(*file, "Book"));
}

SheetResult<std::vector<std::string>> xls_sheet_names(std::span<const std::uint8_t> bytes)
{
    auto workbook = read_workbook(bytes);
    if (!workbook)
        return tl::make_unexpected(workbook.error());
    std::vector<std::string> names;
    for (auto& sheet : workbook->globals.sheets)
        names.push_back(std::move(sheet.name));
    return names;
}

// Reads the globals, picks a sheet, and gathers its cells in a CellMap from the sheet's BOF to the
// next EOF or BOF. The sorted cells are then turned into rows.
SheetResult<SheetTable> read_xls_sheet(std::span<const std::uint8_t> bytes, const SheetSelector& selector)
{
    auto workbook = read_workbook(bytes);
    if (!workbook)
        return tl::make_unexpected(workbook.error());
    const WorkbookGlobals& globals = workbook->globals;
    SheetTable table;
    // Same order as globals.sheets, so the index select_sheet returns fits both lists.
    for (const auto& sheet : globals.sheets)
        table.sheet_names.push_back(sheet.name);
    const auto chosen = select_sheet(table.sheet_names, selector);
    if (!chosen)
        return tl::make_unexpected(chosen.error());
    const std::span<const std::uint8_t> stream = workbook->stream;
    // The offset comes from the file, so it counts as a sheet only if a BOF record really stands
    // there.
    const auto bof = record_at(stream, globals.sheets[*chosen].offset);
    if (!bof || bof->type != kBof)
        return tl::make_unexpected(std::string("the sheet can't be found in the workbook"));

    CellMap cells;
    // Row and column of a formula whose text result is still to come in a 0x0207 record.
    std::optional<std::pair<std::uint16_t, std::uint16_t>> waiting;
    std::size_t at = bof->next;
    while (auto record = record_at(stream, at)) {
        at = record->next;
        if (record->type == kEof || record->type == kBof)
            break;
        const auto data = record->data;
        // Handled ahead of the size test and the row and column reads below, because this record
        // starts directly with its string.
        if (record->type == 0x0207) {
            auto text = read_biff_string_at(data, 0);
            if (waiting && text)
                cells.store(waiting->first, waiting->second, std::move(*text));
            // Cleared even if the text was unreadable, so a later stray 0x0207 record can't fill
            // the same cell.
            waiting.reset();
            continue;
        }
        // The cell records below share a 6-byte start of row, column and format; anything shorter
        // can't be one.
        if (data.size() < 6)
            continue;
        const std::uint16_t row = u16(data, 0);
        const std::uint16_t column = u16(data, 2);
        const std::uint16_t xf = u16(data, 4);
        switch (record->type) {
            case 0x0203:
                if (data.size() >= 14)
                    cells.store(row, column, number_text(globals, f64(data, 6), xf));
                break;
            case 0x027E:
                if (data.size() >= 10)
                    cells.store(row, column, number_text(globals, rk_value(u32(data, 6)), xf));
                break;
            case 0x00BD:
                if (data.size() >= 12) {
                    // After row and first column come 6-byte entries, each a format and an RK
                    // number, then the last column. Three cells take 4 + 18 + 2 = 24 bytes, so (24
                    // - 6) / 6 = 3, with entries at 4, 10 and 16.
                    const std::size_t entries = (data.size() - 6) / 6;
                    for (std::size_t k = 0; k < entries; ++k) {
                        const std::size_t base = 4 + 6 * k;
                        // Clamped so the column can't wrap: 65,534 with k = 3 gives 65,535 and not
                        // 1.
                        const auto col = static_cast<std::uint16_t>(std::min<std::size_t>(column + k, 65'535));
                        cells.store(row, col, number_text(globals, rk_value(u32(data, base + 2)), u16(data, base)));
                    }
                }
                break;
            case 0x0204:
            case 0x00D6:
                if (auto text = read_biff_string_at(data, 6))
                    cells.store(row, column, std::move(*text));
                break;
            case 0x00FD:
                if (data.size() >= 10) {
                    const std::uint32_t index = u32(data, 6);
                    if (index < globals.shared.size())
                        cells.store(row, column, globals.shared[index]);
                }
                break;
            case 0x0205:
                // With no value byte the cell reads as FALSE. A nonzero byte 7 marks byte 6 as an
                // error code; otherwise byte 6 is the truth value, also when byte 7 is absent.
                if (data.size() == 6) {
                    cells.store(row, column, "FALSE");
                } else if (data.size() >= 8 && data[7] != 0) {
                    cells.store(row, column, error_text(data[6]));
                } else {
                    cells.store(row, column, data[6] != 0 ? "TRUE" : "FALSE");
                }
                break;
            case 0x0006:
                if (data.size() < 14)
                    break;
                // Bytes 6 to 13 hold the last computed result. It is a double unless its top two
                // bytes are 0xFFFF; then byte 6 gives the kind, and a kind other than 0, 1 or 2
                // stores nothing.
                if (u16(data, 12) != 0xFFFF) {
                    cells.store(row, column, number_text(globals, f64(data, 6), xf));
                } else if (data[6] == 0) {
                    waiting = std::pair{row, column};
                } else if (data[6] == 1) {
                    cells.store(row, column, data[8] != 0 ? "TRUE" : "FALSE");
                } else if (data[6] == 2) {
                    cells.store(row, column, error_text(data[8]));
                }
                break;
            default: break;
        }
    }
    RowStore store;
    for (auto& [number, columns] : cells.rows) {
        // The row reaches to its last filled column: cells in columns 0 and 3 give four entries,
        // with 1 and 2 empty.
        SheetRow row(static_cast<std::size_t>(columns.rbegin()->first) + 1);
        for (auto& [column, text] : columns)
            row[column] = std::move(text);
        push_sheet_row(store, std::move(row), 1);
    }
    table.rows = std::move(store.rows);
    return table;
}

}
