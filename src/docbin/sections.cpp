/*
 * Reads the tables that tie structure to character positions: sections, header and footer stories,
 * text boxes, notes and bookmarks. Most of them are a run of ascending positions, one more than
 * there are entries, followed by one fixed-size record per entry, and entry i covers the text from
 * position i to position i + 1. The readers check sizes against the stream and return an empty
 * list when a table cannot be used. Section properties start from defaults and are changed by a
 * modifier list in the main stream. After the paragraphs and headers have been read,
 * place_sections() attaches the results to the paragraphs that end the sections.
 */
#include "docbin/sections.h"

#include "docbin/sprm.h"
#include "base/utf8.h"

#include <algorithm>

namespace calvera::docbin {

namespace {

// With its 4-byte position each section takes 16 bytes of the table, the divisor read_sections()
// uses.
constexpr std::size_t kSedBytes = 12;
constexpr std::size_t kFtxbxsBytes = 22;
// A tenth of an inch, so that a page never gets a zero width or height from the file.
constexpr float kMinPageSide = 7.2f;
constexpr std::uint32_t kMaxColumns = 44;

// The result counts the operand's own size bytes. When the first byte is 255 the length comes from
// two counts inside the operand: with 2 and 1 it is 4 * 2 + 3 * 1 + 3 = 14 bytes.
std::optional<std::size_t> sepx_operand_len(std::uint16_t opcode, ByteSpan rest)
{
    if (opcode == 0xC615) {
        const auto b1 = u8_at(rest, 1);
        const auto b0 = u8_at(rest, 0);
        if (!b0)
            return std::nullopt;
        if (*b0 != 255)
            return std::size_t{*b0} + 1;
        if (!b1)
            return std::nullopt;
        const auto a = u8_at(rest, 2 + 4 * std::size_t{*b1});
        if (!a)
            return std::nullopt;
        return 4 * std::size_t{*b1} + 3 * std::size_t{*a} + 3;
    }
    return sprm_operand_len(opcode, rest);
}

// Modifiers with an unknown opcode are stepped over by their length. When a length cannot be found
// or runs past the list, the walk ends and what was applied so far stays. Because of that check
// `pos` never passes the end, and the unsigned subtraction in the loop condition cannot wrap.
void apply_sepx(doc::SectionProps& props, ByteSpan grpprl, bool& orientation_set)
{
    std::size_t pos = 0;
    while (grpprl.size() - pos >= 2) {
        const std::uint16_t opcode = *u16_at(grpprl, pos);
        const ByteSpan rest = grpprl.subspan(pos + 2);
        const auto len = sepx_operand_len(opcode, rest);
        if (!len || *len > rest.size())
            return;
        const ByteSpan op = rest.first(*len);
        pos += 2 + *len;
        const auto byte = u8_at(op, 0);
        // The value is in twips, twentieths of a point. A negative one becomes 0 before the
        // minimum is applied, so a page width of 100 twips (5 points) ends as 7.2.
        const auto points = [&](float& field, float min) {
            if (auto v = i16_at(op, 0))
                field = std::max(clamp_points(twips_to_points(*v), 0.0f, kMaxPagePoints), min);
        };
        switch (opcode) {
        case 0x3009:
            if (byte) {
                switch (*byte) {
                case 0: props.start = doc::SectionStart::Continuous; break;
                case 1: props.start = doc::SectionStart::NextColumn; break;
                case 3: props.start = doc::SectionStart::EvenPage; break;
                case 4: props.start = doc::SectionStart::OddPage; break;
                // Takes both 2 and values outside the known range.
                default: props.start = doc::SectionStart::NextPage; break;
                }
            }
            break;
        case 0x300A:
            if (byte)
                props.titlePage = *byte != 0;
            break;
        case 0x301D:
            // Other values are ignored and leave `orientation_set` alone, so the caller still
            // derives the orientation from the page size.
            if (byte && (*byte == 1 || *byte == 2)) {
                props.landscape = *byte == 2;
                orientation_set = true;
            }
            break;
        case 0x500B:
            if (auto v = i16_at(op, 0))
                props.columns.count = *v < 0 ? kMaxColumns : std::min<std::uint32_t>(std::uint32_t(*v) + 1, kMaxColumns);
            break;
        case 0x9023: points(props.marginTop, 0.0f); break;
        case 0x9024: points(props.marginBottom, 0.0f); break;
        case 0xB017: points(props.header, 0.0f); break;
        case 0xB018: points(props.footer, 0.0f); break;
        case 0xB01F: points(props.pageW, kMinPageSide); break;
        case 0xB020: points(props.pageH, kMinPageSide); break;
        case 0xB021: points(props.marginLeft, 0.0f); break;
        case 0xB022: points(props.marginRight, 0.0f); break;
        case 0xB025: points(props.gutter, 0.0f); break;
        default: break;
        }
    }
}

// Tested before each unconditional dereference of fib.pair() below, since a shorter information
// block may lack the pair.
bool has_words(const Fib& fib, std::size_t words) { return fib.fc_lcb.size() >= words; }

}

// Three sections need 4 + 3 * 16 = 52 bytes: four positions in bytes 0 to 15, then records at 16,
// 28 and 40. A size that does not divide exactly yields no sections at all.
std::vector<DocSection> read_sections(ByteSpan main_stream, ByteSpan table_stream, const Fib& fib)
{
    std::vector<DocSection> sections;
    if (!has_words(fib, 14))
        return sections;
    const FcLcb at = *fib.pair(FibPair::Sections);
    const auto plc = table_at(table_stream, at);
    if (!plc || at.lcb < 4 || (at.lcb - 4) % 16 != 0)
        return sections;
    const std::size_t n = std::min<std::size_t>((at.lcb - 4) / 16, kMaxSections);
    // The records begin after all the positions in the table, so their offset needs the full count
    // even when `n` is cut to the limit.
    const std::size_t all = (at.lcb - 4) / 16;
    for (std::size_t i = 0; i < n; ++i) {
        DocSection section;
        section.end_cp = *u32_at(*plc, 4 * (i + 1));
        // The offset of the section's modifiers sits 2 bytes into the record. 0xFFFFFFFF, also
        // used when it cannot be read, leaves the section with default properties.
        const std::uint32_t fc_sepx = u32_at(*plc, 4 * (all + 1) + kSedBytes * i + 2).value_or(0xFFFFFFFFu);
        doc::SectionProps& props = section.props;
        props = doc::SectionProps{};
        props.columns = doc::Columns{};
        bool orientation_set = false;
        if (fc_sepx != 0xFFFFFFFFu && main_stream.size() >= 2 && fc_sepx <= main_stream.size() - 2) {
            const std::size_t cb = *u16_at(main_stream, fc_sepx);
            // Fewer than 2 bytes cannot hold an opcode.
            if (cb >= 2) {
                if (auto grpprl = slice(main_stream, std::size_t{fc_sepx} + 2, cb))
                    apply_sepx(props, *grpprl, orientation_set);
            }
        }
        // Without an explicit orientation the page shape decides; a square page keeps the default.
        if (!orientation_set) {
            if (props.pageW > props.pageH)
                props.landscape = true;
            else if (props.pageW < props.pageH)
                props.landscape = false;
        }
        sections.push_back(std::move(section));
    }
    return sections;
}

// Each pair of neighbouring positions gives one range. A range that runs backwards or starts
// before an earlier end becomes empty instead of being dropped, so later ranges keep their index.
// Positions 0, 10, 5, 20 give {0, 10}, {10, 10} and {5, 5}.
std::vector<CpRange> read_header_ranges(ByteSpan table_stream, const Fib& fib)
{
    std::vector<CpRange> ranges;
    if (!has_words(fib, 24))
        return ranges;
    const FcLcb at = *fib.pair(FibPair::Headers);
    const auto plc = table_at(table_stream, at);
    if (!plc)
        return ranges;
    const std::size_t count = std::min<std::size_t>(at.lcb / 4, kMaxHeaderCps);
    std::uint32_t largest = 0;
    for (std::size_t i = 0; i + 1 < count; ++i) {
        const std::uint32_t start = *u32_at(*plc, 4 * i);
        std::uint32_t end = std::max(*u32_at(*plc, 4 * (i + 1)), start);
        if (start < largest)
            end = start;
        largest = std::max(largest, end);
        ranges.push_back({start, end});
    }
    return ranges;
}

// An entry takes 26 bytes, a position and a 22-byte record with the shape id at offset 14. Entries
// that are empty, have shape id 0 or overlap the last accepted one are left out, and a rejected
// entry does not move `previous_end`.
std::vector<TextBoxEntry> read_textbox_entries(ByteSpan table_stream, std::optional<FcLcb> at)
{
    std::vector<TextBoxEntry> entries;
    if (!at || at->lcb < 4)
        return entries;
    const auto plc = table_at(table_stream, *at);
    if (!plc)
        return entries;
    const std::size_t n = std::min<std::size_t>((at->lcb - 4) / (4 + kFtxbxsBytes), kMaxTextBoxes);
    const std::size_t all = (at->lcb - 4) / (4 + kFtxbxsBytes);
    std::uint32_t previous_end = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto start = u32_at(*plc, 4 * i);
        const auto end = u32_at(*plc, 4 * (i + 1));
        if (!start || !end)
            break;
        const auto lid = u32_at(*plc, 4 * (all + 1) + kFtxbxsBytes * i + 14);
        if (!lid)
            continue;
        if (*start < *end && *lid != 0 && *start >= previous_end) {
            entries.push_back({*lid, *start, *end});
            previous_end = *end;
        }
    }
    return entries;
}

// `size` is the length of the record that goes with each position, 0 for a table of positions
// alone. At least one entry is required. With a record size of 2 and 22 bytes, count is 18 / 6 = 3
// and four positions are returned. A table over the limit is refused whole, not cut.
std::optional<std::vector<std::uint32_t>> read_plc_cps(ByteSpan table_stream, std::uint32_t fc, std::uint32_t lcb,
                                                       std::size_t size)
{
    if (lcb < 4)
        return std::nullopt;
    const auto plc = slice(table_stream, fc, lcb);
    if (!plc || lcb < size + 4 + 4)
        return std::nullopt;
    const std::size_t count = (lcb - 4) / (size + 4);
    if (count > kMaxNotes)
        return std::nullopt;
    const std::size_t n = std::min<std::size_t>(count + 1, lcb / 4);
    std::vector<std::uint32_t> cps(n);
    for (std::size_t i = 0; i < n; ++i)
        cps[i] = *u32_at(*plc, 4 * i);
    return cps;
}

// References and texts are matched by index. References {10, 50, 90} with texts {0, 8, 20, 21}
// give a note at 10 with text 0 to 8 and one at 50 with text 8 to 20.
std::vector<NoteEntry> read_note_entries(ByteSpan table_stream, const Fib& fib, FibPair refs, FibPair texts)
{
    std::vector<NoteEntry> entries;
    const auto ref_at = fib.pair(refs);
    const auto text_at = fib.pair(texts);
    if (!ref_at || !text_at)
        return entries;
    const auto ref_cps = read_plc_cps(table_stream, ref_at->fc, ref_at->lcb, 2);
    const auto text_cps = read_plc_cps(table_stream, text_at->fc, text_at->lcb, 0);
    if (!ref_cps || !text_cps || text_cps->size() < 2)
        return entries;
    // Both tables end with one position past their last entry: the reference table's is no
    // reference, and the text table's last range is the story's closing mark, not a note.
    std::uint32_t previous_end = 0;
    for (std::size_t j = 0; j + 1 < ref_cps->size() && j + 1 < text_cps->size(); ++j) {
        const std::uint32_t start = (*text_cps)[j];
        const std::uint32_t end = (*text_cps)[j + 1];
        if (start < end && start >= previous_end) {
            entries.push_back({(*ref_cps)[j], start, end});
            previous_end = end;
        }
    }
    return entries;
}

// Names come from one table and positions from two others. Each usable bookmark yields two marks,
// one for its start and one for its end, merged into a single list ordered by position.
std::vector<BookmarkMark> read_bookmarks(ByteSpan table_stream, const Fib& fib)
{
    std::vector<BookmarkMark> marks;
    std::vector<std::optional<std::string>> names;
    if (has_words(fib, 44)) {
        const FcLcb at = *fib.pair(FibPair::BookmarkNames);
        const auto table = table_at(table_stream, at);
        if (table && at.lcb >= 6) {
            const std::size_t count = *u16_at(*table, 2);
            if (count <= kMaxBookmarks) {
                std::size_t pos = 6;
                bool overrun = false;
                for (std::size_t i = 0; i < count; ++i) {
                    const auto cch = u16_at(*table, pos);
                    if (!cch || !fits(*table, pos + 2, 2 * std::size_t{*cch})) {
                        overrun = true;
                        break;
                    }
                    // A name longer than the format allows is skipped whole rather than cut.
                    if (*cch > kMaxBookmarkNameUnits) {
                        // The empty slot keeps the following names in line with their positions.
                        names.emplace_back(std::nullopt);
                    } else {
                        std::string name;
                        for (std::size_t u = 0; u < *cch; ++u) {
                            const char32_t unit = *u16_at(*table, pos + 2 + 2 * u);
                            base::utf8::append(name, unit >= 0xD800 && unit <= 0xDFFF ? char32_t{0xFFFD} : unit);
                        }
                        names.emplace_back(std::move(name));
                    }
                    pos += 2 + 2 * std::size_t{*cch};
                }
                if (overrun)
                    names.clear();
            }
        }
    }
    std::optional<std::vector<std::uint32_t>> starts;
    std::optional<std::vector<std::uint32_t>> ends;
    if (has_words(fib, 46)) {
        const FcLcb at = *fib.pair(FibPair::BookmarkStarts);
        starts = read_plc_cps(table_stream, at.fc, at.lcb, 4);
    }
    if (has_words(fib, 48)) {
        const FcLcb at = *fib.pair(FibPair::BookmarkEnds);
        ends = read_plc_cps(table_stream, at.fc, at.lcb, 0);
    }
    if (!starts || !ends || starts->empty() || ends->empty())
        return marks;
    // Each position list carries one closing position that belongs to no bookmark; the check above
    // ensures that subtracting it does not wrap.
    const std::size_t count = std::min({names.size(), starts->size() - 1, ends->size() - 1, kMaxBookmarks});
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t start = (*starts)[i];
        const std::uint32_t end = (*ends)[i];
        if (end < start || !names[i] || names[i]->empty())
            continue;
        marks.push_back({start, true, *names[i]});
        marks.push_back({end, false, *names[i]});
    }
    // The sort must be stable: a bookmark with equal start and end has both marks at one position,
    // and the start has to stay first.
    std::stable_sort(marks.begin(), marks.end(), [](const BookmarkMark& a, const BookmarkMark& b) { return a.cp < b.cp; });
    return marks;
}

namespace {

void set_header_ref(doc::SectionProps& props, HeaderSlot slot, std::uint32_t id)
{
    switch (slot) {
    case HeaderSlot::EvenHeader: props.headers.even = id; break;
    case HeaderSlot::OddHeader: props.headers.primary = id; break;
    case HeaderSlot::EvenFooter: props.footers.even = id; break;
    case HeaderSlot::OddFooter: props.footers.primary = id; break;
    case HeaderSlot::FirstHeader: props.headers.first = id; break;
    case HeaderSlot::FirstFooter: props.footers.first = id; break;
    }
}

}

// Works on a copy of each section's properties, into which the story ids are written. A section
// end that matches no paragraph end is skipped, and with no sections `last` keeps what it held.
void place_sections(const std::vector<DocSection>& sections, const std::vector<HeaderRef>& header_refs,
                    std::uint32_t text_end, std::vector<ParagraphRecord>& records, doc::SectionProps& last)
{
    const auto props_with_refs = [&](std::size_t s) {
        doc::SectionProps props = sections[s].props;
        for (const HeaderRef& ref : header_refs) {
            if (ref.section == s)
                set_header_ref(props, ref.slot, ref.id);
        }
        return props;
    };
    for (std::size_t s = 0; s + 1 < sections.size(); ++s) {
        const std::uint32_t end_cp = sections[s].end_cp;
        if (records.empty() || end_cp >= text_end)
            continue;
        for (ParagraphRecord& record : records) {
            if (record.endCp == end_cp) {
                record.paragraph.edit().section() = base::Box<doc::SectionProps>(props_with_refs(s));
                // Only the first paragraph that ends at this position takes the section.
                break;
            }
        }
    }
    if (!sections.empty())
        last = props_with_refs(sections.size() - 1);
}

// read_sections() does not check that its positions rise, hence the sort; equal positions are
// kept.
std::vector<std::uint32_t> section_end_cps(const std::vector<DocSection>& sections)
{
    std::vector<std::uint32_t> ends;
    for (const auto& s : sections)
        ends.push_back(s.end_cp);
    std::sort(ends.begin(), ends.end());
    return ends;
}

}
