/*
 * Builds Word binary documents in memory, byte by byte, for tests to read back.
 * DocBuilder::streams lays out a main stream with the header, text, formatting pages and section
 * properties, and a table stream with the structures that point into it; build wraps both, plus
 * optional streams, into a compound file through libgsf. The order matters: text goes first
 * because formatting runs are given as its byte offsets, and the header is filled in last, once
 * the place and length of each table are known. Numbers are written in little-endian order by the
 * put and set helpers.
 */
#include "doc_builder.h"

#include "base/utf8.h"

#include <gsf/gsf.h>

#include <algorithm>
#include <stdexcept>

namespace calvera::docbin::test {

// Bits above the low 16 are dropped, which put32 and the pair writers rely on or avoid by masking
// first.
void put16(ByteVec& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(ByteVec& out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Overwrites bytes already there, so at + 1 must lie inside out; put16 is the one that appends.
void set16(ByteVec& out, std::size_t at, std::uint32_t v)
{
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void set32(ByteVec& out, std::size_t at, std::uint32_t v)
{
    set16(out, at, v & 0xFFFF);
    set16(out, at + 2, v >> 16);
}

// Writes no length for the operand, so an operand of variable length has to bring its own count
// byte.
ByteVec sprm(std::uint16_t opcode, const ByteVec& operand)
{
    ByteVec out;
    put16(out, opcode);
    out.insert(out.end(), operand.begin(), operand.end());
    return out;
}

ByteVec sprm8(std::uint16_t opcode, std::uint8_t v) { return sprm(opcode, {v}); }

ByteVec sprm16(std::uint16_t opcode, std::uint32_t v)
{
    ByteVec operand;
    put16(operand, v);
    return sprm(opcode, operand);
}

ByteVec cat(std::initializer_list<ByteVec> parts)
{
    ByteVec out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Converts UTF-8 to UTF-16 units, so the length of the result counts a character above U+FFFF as
// two.
std::u16string u16(std::string_view text)
{
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        i += d.length;
        if (d.scalar >= 0x10000) {
            // U+1F600 leaves 0xF600: its upper bits 0x3D give 0xD83D and its lower ten bits 0x200
            // give 0xDE00.
            const char32_t v = d.scalar - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(d.scalar));
        }
    }
    return out;
}

namespace {

constexpr std::size_t kPage = 512;
// The number of offset and length pairs in the header, which makes the header 154 + 8 * 93 = 898
// bytes long.
constexpr std::size_t kPairs = 0x5D;

void pad_to(ByteVec& out, std::size_t multiple)
{
    while (out.size() % multiple != 0)
        out.push_back(0);
}

// A stretch of the main stream, in bytes and with end exclusive, whose characters share one set of
// modifiers.
struct FcRun {
    std::uint32_t fc = 0;
    std::uint32_t end = 0;
    int key = -1;  // index of the modifier data, -1 for none
};

// Formatted disk pages for the runs; returns the bin table (fcs then pns).
ByteVec write_fkps(ByteVec& main, const std::vector<FcRun>& runs, const std::vector<ByteVec>& data, bool paragraph)
{
    ByteVec plc;
    std::vector<std::uint32_t> fcs;
    std::vector<std::uint32_t> pns;
    // These limits keep the front of a page small. Twelve paragraphs need 13 offsets of 4 bytes
    // and 12 entries of 13 bytes, so bytes 0 to 207, and the modifiers share what remains.
    const std::size_t per_page = paragraph ? 12 : 24;
    for (std::size_t first = 0; first < runs.size(); first += per_page) {
        const std::size_t n = std::min(per_page, runs.size() - first);
        pad_to(main, kPage);
        const std::size_t page_at = main.size();
        ByteVec page(kPage, 0);
        for (std::size_t i = 0; i < n; ++i)
            set32(page, 4 * i, runs[first + i].fc);
        // A page holds one offset more than it has runs, the last one being where its final run
        // ends.
        set32(page, 4 * n, runs[first + n - 1].end);
        // Modifiers are stacked downwards from here, while offsets and entries grow from the
        // front. The last byte of the page is kept for the run count.
        std::size_t top = kPage - 1;
        const std::size_t entries_at = 4 * (n + 1);
        for (std::size_t i = 0; i < n; ++i) {
            const int key = runs[first + i].key;
            const std::size_t entry_at = paragraph ? entries_at + 13 * i : entries_at + i;
            // The entry stays 0, which marks a character run without modifiers. A paragraph run
            // goes on, because it stores at least a style index of 0.
            if (key < 0 && !paragraph)
                continue;
            ByteVec stored;
            if (paragraph) {
                // istd and modifiers, with the count-byte form chosen by the length's parity.
                const ByteVec& papx = key < 0 ? ByteVec{0, 0} : data[static_cast<std::size_t>(key)];
                // The count is in 2-byte words, and the form tells odd from even. Five bytes are
                // stored as 3 and the data, meaning 2 * 3 - 1; four bytes as 0, 2 and the data.
                // Either way the total is even.
                if (papx.size() % 2 == 1) {
                    stored.push_back(static_cast<std::uint8_t>((papx.size() + 1) / 2));
                } else {
                    stored.push_back(0);
                    stored.push_back(static_cast<std::uint8_t>(papx.size() / 2));
                }
                stored.insert(stored.end(), papx.begin(), papx.end());
            } else {
                const ByteVec& chpx = data[static_cast<std::size_t>(key)];
                stored.push_back(static_cast<std::uint8_t>(chpx.size()));
                stored.insert(stored.end(), chpx.begin(), chpx.end());
            }
            std::size_t at = top - stored.size();
            // The entry holds the offset divided by 2 in one byte, so the data must start at an
            // even place. Four stored bytes below 511 would start at 507, move to 506 and give the
            // entry 253.
            at -= at % 2;
            if (at < entries_at + 13 * n)
                throw std::runtime_error("FKP page overflow");
            std::copy(stored.begin(), stored.end(), page.begin() + static_cast<std::ptrdiff_t>(at));
            page[entry_at] = static_cast<std::uint8_t>(at / 2);
            top = at;
        }
        page[kPage - 1] = static_cast<std::uint8_t>(n);
        main.insert(main.end(), page.begin(), page.end());
        fcs.push_back(runs[first].fc);
        // Pages are found by number, not by byte offset, which works because pad_to put this one
        // on a multiple of 512.
        pns.push_back(static_cast<std::uint32_t>(page_at / kPage));
    }
    if (runs.empty())
        return plc;
    // The closing offset makes one more position than there are pages, as in the other position
    // tables here.
    fcs.push_back(runs.back().end);
    for (auto v : fcs)
        put32(plc, v);
    for (auto v : pns)
        put32(plc, v);
    return plc;
}

// Writes all positions first and then all elements. Readers derive the element count from the
// total size, so cps needs exactly one entry more than elements; this is not checked.
ByteVec plc_of(const std::vector<std::uint32_t>& cps, const std::vector<ByteVec>& elements)
{
    ByteVec out;
    for (auto cp : cps)
        put32(out, cp);
    for (const auto& e : elements)
        out.insert(out.end(), e.begin(), e.end());
    return out;
}

}

// Writes a fixed part of 28 bytes, then the paragraph modifiers, the character modifiers and the
// number text with its length in UTF-16 units. The two size bytes stand in the opposite order to
// the data they describe, and each limits its list to 255 bytes.
ByteVec list_level(std::int32_t start, std::uint8_t nfc, const std::u16string& text,
                   const std::vector<std::uint8_t>& placeholders, const ByteVec& papx, const ByteVec& chpx,
                   std::uint8_t flags, std::uint8_t follow)
{
    ByteVec out;
    put32(out, static_cast<std::uint32_t>(start));
    out.push_back(nfc);
    out.push_back(flags);
    // There are nine slots whatever the list holds: missing placeholders become 0 and those beyond
    // nine are dropped.
    for (std::size_t i = 0; i < 9; ++i)
        out.push_back(i < placeholders.size() ? placeholders[i] : 0);
    out.push_back(follow);
    for (int i = 0; i < 8; ++i)
        out.push_back(0);
    out.push_back(static_cast<std::uint8_t>(chpx.size()));
    out.push_back(static_cast<std::uint8_t>(papx.size()));
    put16(out, 0);
    out.insert(out.end(), papx.begin(), papx.end());
    out.insert(out.end(), chpx.begin(), chpx.end());
    put16(out, static_cast<std::uint32_t>(text.size()));
    for (char16_t u : text)
        put16(out, u);
    return out;
}

// Returns the main stream and the table stream. The main stream only grows until the header is
// written, so offsets noted along the way stay valid.
std::pair<ByteVec, ByteVec> DocBuilder::streams() const
{
    ByteVec main(154 + 8 * kPairs, 0);
    ByteVec table;
    std::vector<std::uint32_t> pairs(2 * kPairs, 0);
    // Appends a table at an even offset and notes its offset and length under pair k. An empty
    // table leaves the pair as it was, normally 0 and 0, so the document simply has no such table.
    const auto place = [&](std::size_t k, const ByteVec& bytes) {
        if (bytes.empty())
            return;
        pad_to(table, 2);
        pairs[2 * k] = static_cast<std::uint32_t>(table.size());
        pairs[2 * k + 1] = static_cast<std::uint32_t>(bytes.size());
        table.insert(table.end(), bytes.begin(), bytes.end());
    };

    // Text, piece by piece, each piece at its own place in the main stream.
    std::vector<PieceDef> layout = pieces;
    // Without explicit pieces the whole text becomes one piece of two bytes per character.
    if (layout.empty())
        layout.push_back({static_cast<std::uint32_t>(text.size()), false, 0});
    // The 898 header bytes are padded to 1024, and the empty page after them puts the first text
    // at 1536.
    pad_to(main, kPage);
    main.resize(main.size() + kPage);  // a page of nothing, so no text starts at offset 0
    std::vector<std::uint32_t> piece_cps{0};
    std::vector<ByteVec> pcds;
    // The file position of each CP.
    std::vector<std::uint32_t> fc_of(text.size() + 1, 0);
    std::vector<std::uint8_t> char_size(text.size(), 2);
    std::uint32_t cp = 0;
    for (const PieceDef& piece : layout) {
        const std::uint32_t start_fc = static_cast<std::uint32_t>(main.size());
        for (std::uint32_t i = 0; i < piece.cps; ++i) {
            fc_of[cp + i] = static_cast<std::uint32_t>(main.size());
            const char16_t u = cp + i < text.size() ? text[cp + i] : u' ';
            if (piece.compressed) {
                // Only the low byte of the unit is kept, so a compressed piece suits characters up
                // to 0xFF.
                main.push_back(static_cast<std::uint8_t>(u));
                char_size[cp + i] = 1;
            } else {
                put16(main, u);
            }
        }
        ByteVec pcd;
        put16(pcd, 0);
        // For a compressed piece the offset is doubled and bit 30 is set. Text at 1536 is recorded
        // as 0x40000C00, while an uncompressed piece there is plain 1536.
        put32(pcd, piece.compressed ? (2 * start_fc) | 0x40000000u : start_fc);
        put16(pcd, piece.prm);
        pcds.push_back(pcd);
        cp += piece.cps;
        piece_cps.push_back(cp);
        // A compressed piece of odd length would leave the next one at an odd offset.
        pad_to(main, 2);
    }
    if (!text.empty())
        fc_of[text.size()] = fc_of[text.size() - 1] + char_size[text.size() - 1];

    // Character runs: one key per CP, coalesced within pieces.
    std::vector<ByteVec> chpx_data;
    std::vector<int> char_key(text.size(), -1);
    // Later runs overwrite earlier ones where they overlap, and a range reaching past the text is
    // cut off.
    for (const auto& [start, end, grpprl] : char_runs) {
        chpx_data.push_back(grpprl);
        for (std::uint32_t c = start; c < end && c < text.size(); ++c)
            char_key[c] = static_cast<int>(chpx_data.size() - 1);
    }
    // Paragraph runs: each CP belongs to the paragraph of the next mark.
    std::vector<ByteVec> papx_data;
    std::vector<int> para_key(text.size(), -1);
    {
        int current = -1;
        // Going backwards lets each character take the properties of the next mark at or after it.
        // In "ab\rcd\r" with properties only at 2, positions 5 to 3 get -1 and positions 2 to 0
        // get the key. Text behind the last mark keeps -1.
        for (std::size_t c = text.size(); c-- > 0;) {
            if (text[c] == u'\r' || text[c] == 0x07) {
                auto it = para_props.find(static_cast<std::uint32_t>(c));
                if (it != para_props.end()) {
                    ByteVec papx;
                    put16(papx, it->second.first);
                    papx.insert(papx.end(), it->second.second.begin(), it->second.second.end());
                    papx_data.push_back(papx);
                    current = static_cast<int>(papx_data.size() - 1);
                } else {
                    current = -1;
                }
            }
            para_key[c] = current;
        }
    }
    // Turns one key per character into byte ranges, in text order, which is also ascending file
    // order because the pieces were written that way.
    const auto runs_of = [&](const std::vector<int>& keys) {
        std::vector<FcRun> runs;
        for (std::size_t p = 0; p + 1 < piece_cps.size(); ++p) {
            for (std::uint32_t c = piece_cps[p]; c < piece_cps[p + 1] && c < text.size(); ++c) {
                const std::uint32_t end = fc_of[c] + char_size[c];
                // A run grows only while the key is the same and the bytes touch, and a new piece
                // starts a new run. With "abcd" at 1536 and a character run over 1 to 3, this
                // gives 1536 to 1538, 1538 to 1542 and 1542 to 1544.
                if (!runs.empty() && runs.back().key == keys[c] && runs.back().end == fc_of[c] && c != piece_cps[p]) {
                    runs.back().end = end;
                } else {
                    runs.push_back({fc_of[c], end, keys[c]});
                }
            }
        }
        return runs;
    };
    // The pages are appended behind the text, so the offsets in the runs still hold when the
    // paragraph pages follow.
    const ByteVec chp_bins = write_fkps(main, runs_of(char_key), chpx_data, false);
    const ByteVec pap_bins = write_fkps(main, runs_of(para_key), papx_data, true);

    // Section property lists in the main stream.
    std::vector<std::uint32_t> sepx_at;
    for (const auto& [end_cp, grpprl] : sections) {
        pad_to(main, 2);
        // Kept in the order of sections, because the section table below looks the offset up by
        // index.
        sepx_at.push_back(static_cast<std::uint32_t>(main.size()));
        put16(main, static_cast<std::uint32_t>(grpprl.size()));
        main.insert(main.end(), grpprl.begin(), grpprl.end());
    }

    // The table stream.
    if (!styles.empty()) {
        ByteVec stsh;
        put16(stsh, 18);
        ByteVec stshi(18, 0);
        set16(stshi, 0, static_cast<std::uint32_t>(styles.size()));
        // The size of the fixed part of each style, which is the five 16-bit fields written before
        // its name.
        set16(stshi, 2, 10);
        stsh.insert(stsh.end(), stshi.begin(), stshi.end());
        for (const StyleDef& style : styles) {
            ByteVec std_bytes;
            // An unnamed style is written as an empty slot of size 0. Skipping it altogether would
            // shift the index of the styles behind it.
            if (style.name.empty()) {
                put16(stsh, 0);
                continue;
            }
            put16(std_bytes, 0);
            put16(std_bytes, style.stk | (style.base << 4));
            // The low four bits tell how many upx blocks follow, and have to agree with the calls
            // below: two for a paragraph style, one otherwise.
            put16(std_bytes, (style.stk == 1 ? 2 : 1) | (0x0FFF << 4));
            put16(std_bytes, 0);
            put16(std_bytes, 0);
            const std::u16string name = u16(style.name);
            put16(std_bytes, static_cast<std::uint32_t>(name.size()));
            for (char16_t u : name)
                put16(std_bytes, u);
            put16(std_bytes, 0);
            // Each block begins at an even offset. The padding byte is not part of the length
            // written before it.
            const auto upx = [&](const ByteVec& bytes) {
                put16(std_bytes, static_cast<std::uint32_t>(bytes.size()));
                std_bytes.insert(std_bytes.end(), bytes.begin(), bytes.end());
                if (bytes.size() % 2)
                    std_bytes.push_back(0);
            };
            if (style.stk == 1) {
                // Paragraph modifiers in a style begin with a 2-byte style index, left at 0 here.
                ByteVec papx{0, 0};
                papx.insert(papx.end(), style.papx.begin(), style.papx.end());
                upx(papx);
                upx(style.chpx);
            } else {
                upx(style.chpx);
            }
            put16(stsh, static_cast<std::uint32_t>(std_bytes.size()));
            stsh.insert(stsh.end(), std_bytes.begin(), std_bytes.end());
        }
        place(1, stsh);
    }
    if (!fonts.empty()) {
        ByteVec ffns;
        put16(ffns, static_cast<std::uint32_t>(fonts.size()));
        put16(ffns, 0);
        for (const auto& font : fonts) {
            ByteVec ffn(39, 0);
            for (char16_t u : u16(font))
                put16(ffn, u);
            put16(ffn, 0);
            // The length byte does not count itself. The 39 fixed bytes and the 2-byte terminator
            // leave room for a name of 107 units.
            ffns.push_back(static_cast<std::uint8_t>(ffn.size()));
            ffns.insert(ffns.end(), ffn.begin(), ffn.end());
        }
        place(15, ffns);
    }
    {
        // Modifier lists come first, each tagged 1 with a 2-byte length, and the piece table
        // closes the block, tagged 2 with a 4-byte length. For a single piece that length is two
        // positions and one 8-byte element, 16 bytes.
        ByteVec clx;
        for (const auto& prc : prcs) {
            clx.push_back(1);
            put16(clx, static_cast<std::uint32_t>(prc.size()));
            clx.insert(clx.end(), prc.begin(), prc.end());
        }
        clx.push_back(2);
        const ByteVec plc = plc_of(piece_cps, pcds);
        put32(clx, static_cast<std::uint32_t>(plc.size()));
        clx.insert(clx.end(), plc.begin(), plc.end());
        place(33, clx);
    }
    place(12, chp_bins);
    place(13, pap_bins);
    if (!sections.empty()) {
        // Sections store only their ends, so the leading 0 supplies the start of the first one,
        // and each end is also the next start.
        std::vector<std::uint32_t> cps{0};
        std::vector<ByteVec> seds;
        for (std::size_t i = 0; i < sections.size(); ++i) {
            cps.push_back(sections[i].first);
            ByteVec sed;
            put16(sed, 0);
            put32(sed, sepx_at[i]);
            put16(sed, 0);
            put32(sed, 0xFFFFFFFF);
            seds.push_back(sed);
        }
        place(6, plc_of(cps, seds));
    }
    if (!header_cps.empty())
        place(11, plc_of(header_cps, {}));
    // Footnotes and endnotes share this layout and differ only in their pairs. Without references
    // the text positions are not written either.
    const auto notes = [&](std::size_t ref_pair, std::size_t text_pair, const std::vector<std::uint32_t>& refs,
                           const std::vector<std::uint32_t>& text_cps) {
        if (refs.empty())
            return;
        std::vector<std::uint32_t> cps = refs;
        // refs holds only the references, so the closing position is added here, whereas text_cps
        // is written as it stands and must already include its own.
        cps.push_back(ccp_text + 1);
        place(ref_pair, plc_of(cps, std::vector<ByteVec>(refs.size(), ByteVec{1, 0})));
        place(text_pair, plc_of(text_cps, {}));
    };
    notes(2, 3, footnote_refs, footnote_text_cps);
    notes(46, 47, endnote_refs, endnote_text_cps);
    if (!bookmarks.empty()) {
        ByteVec names;
        // 0xFFFF marks a string table with 2-byte characters; the number of names and a 0 for
        // extra bytes per name follow.
        put16(names, 0xFFFF);
        put16(names, static_cast<std::uint32_t>(bookmarks.size()));
        put16(names, 0);
        std::vector<std::uint32_t> starts, ends;
        for (const auto& [name, start, end] : bookmarks) {
            put16(names, static_cast<std::uint32_t>(name.size()));
            for (char16_t u : name)
                put16(names, u);
            starts.push_back(start);
            ends.push_back(end);
        }
        starts.push_back(ccp_text + 1);
        ends.push_back(ccp_text + 1);
        std::vector<ByteVec> bkf;
        for (std::size_t i = 0; i < bookmarks.size(); ++i) {
            ByteVec e;
            // Ties start i to end i, which works because both lists keep the order of the
            // bookmarks.
            put16(e, static_cast<std::uint32_t>(i));
            put16(e, 0);
            bkf.push_back(e);
        }
        place(21, names);
        place(22, plc_of(starts, bkf));
        place(23, plc_of(ends, {}));
    }
    if (!textbox_cps.empty()) {
        std::vector<ByteVec> ftxbxs;
        // Each element is 22 bytes with the id at byte 14 and zeros elsewhere. textbox_cps needs
        // one position more than there are ids.
        for (std::uint32_t id : textbox_ids) {
            ByteVec e(22, 0);
            set32(e, 14, id);
            ftxbxs.push_back(e);
        }
        place(56, plc_of(textbox_cps, ftxbxs));
    }
    // The list tables sit at words 146 and 148 of the pairs (pairs 73 and 74).
    for (const auto& [pair, bytes] : raw_pairs)
        place(pair, bytes);
    // Placed after the raw pairs, so a non-empty list table replaces a raw entry for pair 73,
    // while an empty one leaves it alone. The same holds for pair 74.
    place(73, list_table);
    place(74, list_overrides);

    // The file information block.
    set16(main, 0, 0xA5EC);
    set16(main, 2, nfib);
    // extra_flags can add bits but cannot clear 0x0200.
    set16(main, 10, 0x0200 | extra_flags);
    // The counts chain the header blocks together: 14 words of 2 bytes from 34 end at 62, and 22
    // words of 4 bytes from 64 end at 152, where the number of pairs stands.
    set16(main, 32, 14);
    set16(main, 62, 22);
    // Readers take these lengths by position, so the order is fixed and the 0 holds the place of
    // the fourth one.
    const std::uint32_t counts[] = {ccp_text, ccp_ftn, ccp_hdd, 0, ccp_atn, ccp_edn, ccp_txbx, ccp_hdr_txbx};
    for (std::size_t i = 0; i < 8; ++i)
        set32(main, 76 + 4 * i, counts[i]);
    set16(main, 152, kPairs);
    // Pair k lands at 154 + 8 * k, so the piece table, pair 33, is found through offset 418.
    for (std::size_t i = 0; i < pairs.size(); ++i)
        set32(main, 154 + 4 * i, pairs[i]);
    return {main, table};
}

// Writes each stream as a child of an in-memory compound file, in the order given. A child is
// closed and released before the next one is opened.
ByteVec compound_file(const std::vector<std::pair<std::string, ByteVec>>& streams)
{
    gsf_init();
    GsfOutput* memory = gsf_output_memory_new();
    GsfOutfile* file = gsf_outfile_msole_new(memory);
    for (const auto& [name, bytes] : streams) {
        GsfOutput* stream = gsf_outfile_new_child(file, name.c_str(), FALSE);
        gsf_output_write(stream, bytes.size(), bytes.data());
        gsf_output_close(stream);
        g_object_unref(stream);
    }
    // Closing completes the compound file, so the memory output must not be read before this.
    gsf_output_close(GSF_OUTPUT(file));
    g_object_unref(file);
    const guint8* data = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory));
    // The bytes belong to the memory output and are copied before it is released.
    ByteVec bytes(data, data + gsf_output_size(memory));
    g_object_unref(memory);
    return bytes;
}

// The table stream's name can be chosen by the test. Data is written when it has content or when
// write_data asks for it, which allows an empty Data stream, and the summary whenever it is set.
ByteVec DocBuilder::build() const
{
    auto [main, table] = streams();
    std::vector<std::pair<std::string, ByteVec>> all{{"WordDocument", main}, {table_name, table}};
    if (write_data || !data_stream.empty())
        all.emplace_back("Data", data_stream);
    if (summary_stream)
        all.emplace_back("\x05SummaryInformation", *summary_stream);
    return compound_file(all);
}

}
