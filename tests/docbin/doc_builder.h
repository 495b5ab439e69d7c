#pragma once

// Word 97-2003 documents built in memory for the reader's tests: the text of all stories with
// their pieces, formatted disk pages for character and paragraph modifiers, and the tables of the
// table stream, wrapped in a compound file.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace calvera::docbin::test {

using ByteVec = std::vector<std::uint8_t>;

// Little-endian writers.
void put16(ByteVec& out, std::uint32_t v);
void put32(ByteVec& out, std::uint32_t v);
void set16(ByteVec& out, std::size_t at, std::uint32_t v);
void set32(ByteVec& out, std::size_t at, std::uint32_t v);
// One modifier: opcode and operand bytes.
ByteVec sprm(std::uint16_t opcode, const ByteVec& operand = {});
ByteVec sprm8(std::uint16_t opcode, std::uint8_t v);
ByteVec sprm16(std::uint16_t opcode, std::uint32_t v);
ByteVec cat(std::initializer_list<ByteVec> parts);
std::u16string u16(std::string_view ascii_or_utf8);

struct StyleDef {
    std::string name;
    std::uint8_t stk = 1;
    std::uint16_t base = 0x0FFF;
    ByteVec papx;
    ByteVec chpx;
};

struct PieceDef {
    std::uint32_t cps = 0;  // characters of the piece
    bool compressed = false;
    std::uint16_t prm = 0;
};

class DocBuilder {
public:
    // The character sequence of all stories: main text first, then the others in file order.
    std::u16string text;
    std::uint32_t ccp_text = 0, ccp_ftn = 0, ccp_hdd = 0, ccp_atn = 0, ccp_edn = 0, ccp_txbx = 0, ccp_hdr_txbx = 0;
    // Piece layout over `text`; empty: one Unicode piece for all of it.
    std::vector<PieceDef> pieces;
    std::vector<ByteVec> prcs;
    // Character modifiers per CP range [start, end).
    std::vector<std::tuple<std::uint32_t, std::uint32_t, ByteVec>> char_runs;
    // Paragraph modifiers of the paragraph whose mark is at the CP: style index and modifiers.
    std::map<std::uint32_t, std::pair<std::uint16_t, ByteVec>> para_props;
    std::vector<StyleDef> styles;
    std::vector<std::string> fonts;
    // Sections: end CP and property modifiers.
    std::vector<std::pair<std::uint32_t, ByteVec>> sections;
    std::vector<std::uint32_t> header_cps;  // PlcfHdd, relative to the header story
    // Footnotes and endnotes: reference CP and the CPs bounding their texts.
    std::vector<std::uint32_t> footnote_refs, footnote_text_cps, endnote_refs, endnote_text_cps;
    // Bookmarks: name, start CP, end CP.
    std::vector<std::tuple<std::u16string, std::uint32_t, std::uint32_t>> bookmarks;
    // Text boxes of the main story: CPs (relative to its story) and shape ids, one fewer ids than CPs.
    std::vector<std::uint32_t> textbox_cps, textbox_ids;
    ByteVec list_table;      // PlfLst with its levels
    ByteVec list_overrides;  // PlfLfo
    // Further tables of the table stream, by pair number.
    std::map<std::size_t, ByteVec> raw_pairs;
    ByteVec data_stream;
    std::optional<ByteVec> summary_stream;
    bool write_data = false;
    std::uint16_t nfib = 0x00C1;
    std::uint16_t extra_flags = 0;  // ORed into the FIB flags word
    std::string table_name = "1Table";

    // The main and table streams.
    std::pair<ByteVec, ByteVec> streams() const;
    // The whole compound file.
    ByteVec build() const;
};

// A compound file holding the named streams.
ByteVec compound_file(const std::vector<std::pair<std::string, ByteVec>>& streams);

// One LVL of a list: start, number format, text units, placeholder positions, paragraph modifiers.
ByteVec list_level(std::int32_t start, std::uint8_t nfc, const std::u16string& text,
                   const std::vector<std::uint8_t>& placeholders, const ByteVec& papx = {}, const ByteVec& chpx = {},
                   std::uint8_t flags = 0, std::uint8_t follow = 0);

}
