/*
 * Reads the style sheet and the font table out of the table stream into plain records. read_stsh
 * walks the style slots in order and cuts each into kind, base, name and the modifier lists that
 * read_upx finds; read_font_names walks the font entries, and both convert text with
 * utf16le_to_utf8. A position in either list is the entry's index, so empty entries are kept as
 * placeholders. Only a style sheet outside the stream is an error; other damage gives fewer or
 * emptier records.
 */
#include "docbin/stsh.h"

#include "base/utf8.h"

namespace calvera::docbin {

namespace {

// Bytes of a font entry between its size byte and its name.
constexpr std::size_t kFfnFixedBytes = 39;

struct Upx {
    std::size_t end = 0;
    ByteSpan bytes;
};

// A UPX at `at`: its length word and bytes, padded to an even length.
std::optional<Upx> read_upx(ByteSpan std_bytes, std::size_t at)
{
    const auto cb = u16_at(std_bytes, at);
    if (!cb)
        return std::nullopt;
    const auto bytes = slice(std_bytes, at + 2, *cb);
    if (!bytes)
        return std::nullopt;
    // A size of 5 at 10 ends at 18: two bytes of length, five of data, one of padding.
    return Upx{at + 2 + *cb + (*cb & 1), *bytes};
}

}

std::string utf16le_to_utf8(ByteSpan bytes, std::size_t units)
{
    std::string out;
    for (std::size_t i = 0; i < units && 2 * i + 1 < bytes.size(); ++i) {
        const char32_t unit = *u16_at(bytes, 2 * i);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
            const auto low = u16_at(bytes, 2 * i + 2);
            if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
                // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                base::utf8::append(out, 0x10000 + ((unit - 0xD800) << 10) + (char32_t{*low} - 0xDC00));
                ++i;
                continue;
            }
        }
        base::utf8::append(out, unit >= 0xD800 && unit <= 0xDFFF ? char32_t{0xFFFD} : unit);
    }
    return out;
}

Result<std::vector<DocStyleRecord>> read_stsh(ByteSpan table_stream, std::uint32_t fc, std::uint32_t lcb)
{
    std::vector<DocStyleRecord> records;
    const auto stsh = slice(table_stream, fc, lcb);
    if (!stsh)
        return tl::make_unexpected(DocError::malformed("STSH outside the Table stream"));
    if (lcb < 4)
        return records;
    const std::size_t cb_stshi = *u16_at(*stsh, 0);
    // At least 4 bytes after the length word are needed for the two words read at offsets 2 and 4.
    if (cb_stshi < 4 || cb_stshi + 2 > lcb)
        return records;
    const std::size_t cstd = std::min<std::size_t>(*u16_at(*stsh, 2), kMaxStyleSlots);
    const std::size_t base_size = *u16_at(*stsh, 4);
    // Counted from the slot's start, its two length bytes included: 18 + 2 is 20.
    const std::size_t name_at = base_size == 18 ? 20 : 12;
    std::size_t pos = 2 + cb_stshi;
    for (std::size_t i = 0; i < cstd; ++i) {
        const auto cb_std = u16_at(*stsh, pos);
        if (!cb_std)
            break;
        DocStyleRecord record;
        const auto slot = slice(*stsh, pos, 2 + std::size_t{*cb_std});
        pos += 2 + std::size_t{*cb_std};
        // An unused slot still gets a default record, so later styles keep their index; a cut-off
        // one gets it too and ends the walk.
        if (*cb_std == 0 || !slot) {
            records.push_back(std::move(record));
            if (!slot)
                break;
            continue;
        }
        const ByteSpan std_bytes = slot->subspan(2);
        // Kind in the low four bits, base in the upper twelve: 0xFFF1 is a paragraph style whose
        // base is kNoStyle.
        if (auto word = u16_at(std_bytes, 2)) {
            record.stk = static_cast<std::uint8_t>(*word & 0x0F);
            if (record.stk == 0)
                record.stk = 1;
            record.base = static_cast<std::uint16_t>(*word >> 4);
        }
        if (auto cch = u16_at(*slot, name_at)) {
            // Only the stored name is capped. upx_at uses the full count, so a long name does not
            // shift the lists: with name_at 12 and 6 units they start at 26 in std_bytes.
            const std::size_t units = std::min<std::size_t>(*cch, kMaxStyleNameUnits);
            record.name = utf16le_to_utf8(slot->subspan(std::min(slot->size(), name_at + 2)), units);
            // The UPXs follow the name and its terminating unit.
            std::size_t upx_at = name_at - 2 + 2 + 2 * (std::size_t{*cch} + 1);
            auto first = read_upx(std_bytes, upx_at);
            if (first && (record.stk == 1 || record.stk == 2)) {
                if (record.stk == 1) {
                    // The two leading bytes are left out, so papx starts at the first modifier,
                    // where walk_grpprl begins.
                    if (first->bytes.size() >= 2)
                        record.papx.assign(first->bytes.begin() + 2, first->bytes.end());
                    if (auto second = read_upx(std_bytes, first->end))
                        record.chpx.assign(second->bytes.begin(), second->bytes.end());
                } else {
                    record.chpx.assign(first->bytes.begin(), first->bytes.end());
                }
            }
        }
        records.push_back(std::move(record));
    }
    return records;
}

std::vector<std::string> read_font_names(ByteSpan table_stream, std::uint32_t fc, std::uint32_t lcb)
{
    std::vector<std::string> names;
    if (lcb < 2)
        return names;
    const auto table = slice(table_stream, fc, lcb);
    if (!table)
        return names;
    const std::size_t count = std::min<std::size_t>(*u16_at(*table, 0), kMaxFonts);
    std::size_t pos = 4;
    for (std::size_t i = 0; i < count; ++i) {
        const auto cb = u8_at(*table, pos);
        if (!cb)
            break;
        const auto ffn = slice(*table, pos + 1, *cb);
        if (!ffn)
            break;
        pos += 1 + std::size_t{*cb};
        std::string name;
        // An entry too short for a name still adds an empty one, so the following fonts keep their
        // index.
        if (ffn->size() > kFfnFixedBytes) {
            const ByteSpan text = ffn->subspan(kFfnFixedBytes);
            std::size_t units = 0;
            while (2 * units + 1 < text.size() && *u16_at(text, 2 * units) != 0)
                ++units;
            name = utf16le_to_utf8(text, units);
        }
        names.push_back(std::move(name));
    }
    return names;
}

}
