#pragma once

// Section properties: page size and margins, text columns, header and footer references, page and
// line numbering, the document grid and note settings. The last paragraph of a section carries
// them, and the document carries those of its last section. All lengths are points.

#include "base/box.h"
#include "doc/lists/number_format.h"
#include "doc/props/prop_types.h"
#include "json/field_table.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace calvera::doc {

enum class SectionStart : std::uint8_t { NextPage, Continuous, EvenPage, OddPage, NextColumn };
enum class PageVAlign : std::uint8_t { Top, Center, Justify, Bottom };
// What page-border distances are measured from.
enum class PageBorderOffset : std::uint8_t { Text, Page };
enum class PageBorderDisplay : std::uint8_t { AllPages, FirstPage, NotFirstPage };
enum class PageBorderZOrder : std::uint8_t { Front, Back };
enum class LineNumberRestart : std::uint8_t { Page, Section, Continuous };
enum class DocGridType : std::uint8_t { Default, Lines, LinesAndChars, SnapToChars };
enum class NotePos : std::uint8_t { PageBottom, BeneathText, SectEnd, DocEnd };
enum class NoteRestart : std::uint8_t { Continuous, EachSect, EachPage };

struct Columns {
    std::uint32_t count = 1;  // 0 counts as 1
    float space = 36;         // the gap between equal columns
    bool separator = false;   // a line between columns
    // (width, space after) per column, for columns of their own widths; used only when it holds
    // exactly one pair per column.
    std::vector<std::pair<float, float>> widths;

    friend bool operator==(const Columns&, const Columns&) = default;
};

// The header (or footer) parts of a section, by part id.
struct HeaderSet {
    std::optional<std::uint32_t> primary;  // ordinary pages; the JSON key is "default"
    std::optional<std::uint32_t> first;    // the first page, with `titlePage`
    std::optional<std::uint32_t> even;     // even pages

    friend bool operator==(const HeaderSet&, const HeaderSet&) = default;
};

struct LineNumbers {
    std::uint32_t countBy = 1;  // number every n-th line
    std::uint32_t start = 1;
    float distance = 0;  // from the text
    LineNumberRestart restart = LineNumberRestart::Page;

    friend bool operator==(const LineNumbers&, const LineNumbers&) = default;
};

struct DocGrid {
    DocGridType type = DocGridType::Default;
    float linePitch = 18;      // points per grid line
    std::int32_t charSpace = 0;  // extra character pitch in 1/4096 pt

    friend bool operator==(const DocGrid&, const DocGrid&) = default;
};

// Footnote or endnote settings; unset fields inherit from the document's.
struct NoteProps {
    std::optional<NotePos> pos;
    std::optional<NumFormat> numFmt;
    std::optional<std::uint32_t> numStart;
    std::optional<NoteRestart> numRestart;

    friend bool operator==(const NoteProps&, const NoteProps&) = default;
};

// A default-constructed record is the page setup of a new document: US Letter portrait, one-inch
// margins, one column.
struct SectionProps {
    SectionStart start = SectionStart::NextPage;
    float pageW = 612;
    float pageH = 792;
    bool landscape = false;
    float marginTop = 72;
    float marginBottom = 72;
    float marginLeft = 72;
    float marginRight = 72;
    float header = 36;  // from the top edge
    float footer = 36;  // from the bottom edge
    float gutter = 0;   // binding gutter, taken from the text width
    Columns columns;
    HeaderSet headers;
    HeaderSet footers;
    bool titlePage = false;  // the first page has its own header and footer
    std::optional<std::uint32_t> pageNumStart;
    NumFormat pageNumFormat = NumFormat::Decimal;
    bool pageNumSet = false;  // pageNumStart was given explicitly
    std::optional<LineNumbers> lineNumbers;
    PageVAlign valign = PageVAlign::Top;
    std::optional<bool> formProt;
    Box<Borders> pageBorders;
    PageBorderOffset pgOffsetFrom = PageBorderOffset::Text;
    PageBorderDisplay pgDisplay = PageBorderDisplay::AllPages;
    PageBorderZOrder pgZOrder = PageBorderZOrder::Front;
    bool rtl = false;  // columns run right to left
    TextDirection textDirection = TextDirection::Horizontal;
    bool textDirectionSet = false;
    Box<PropChange<SectionProps>> fmtChange;
    std::optional<DocGrid> docGrid;
    NoteProps footnotePr;
    NoteProps endnotePr;

    friend bool operator==(const SectionProps&, const SectionProps&) = default;
};

}

// Paragraphs that end a section hold its properties in a box, and the properties their tracked
// change; section.cpp makes, copies and compares both, once.
namespace calvera::base {

extern template class Box<doc::SectionProps>;
extern template class Box<doc::PropChange<doc::SectionProps>>;

}

namespace calvera::doc {

// One text column: x from the leading edge of the text area, and its width.
struct ColumnBox {
    float x = 0;
    float width = 0;

    friend bool operator==(const ColumnBox&, const ColumnBox&) = default;
};

inline constexpr std::uint32_t kMaxColumns = 45;
inline constexpr float kMinTextExtent = 18;  // the narrowest text area, column and text height

// The page width less margins and gutter, at least 18 pt.
[[nodiscard]] float section_text_width(const SectionProps& section);
// The text columns in column order; mirrored for a right-to-left section.
[[nodiscard]] std::vector<ColumnBox> section_column_widths(const SectionProps& section);

// Exact, case-sensitive; anything else gives none.
[[nodiscard]] std::optional<DocGridType> parse_doc_grid_type(std::string_view name);
// The character pitch that a grid of characters imposes, or none when the grid does not snap to
// characters.
[[nodiscard]] std::optional<float> doc_grid_char_pitch(const SectionProps& section, float font_size);
// At least 1.
[[nodiscard]] std::uint32_t doc_grid_chars_per_line(const SectionProps& section, float font_size);
// At least 1.
[[nodiscard]] std::uint32_t doc_grid_lines_per_page(const SectionProps& section);

}

namespace calvera::json {

template <>
struct Enum<doc::SectionStart> {
    static constexpr std::array<std::string_view, 5> names = {"nextPage", "continuous", "evenPage", "oddPage",
                                                              "nextColumn"};
};
template <>
struct Enum<doc::PageVAlign> {
    static constexpr std::array<std::string_view, 4> names = {"top", "center", "justify", "bottom"};
    // The word-processing formats spell the third "both" or "justified".
    static constexpr std::array<std::string_view, 6> read_names = {"top",       "center",  "both",
                                                                   "justified", "justify", "bottom"};
    static constexpr std::array<std::uint8_t, 6> read_index = {0, 1, 2, 2, 2, 3};
};
template <>
struct Enum<doc::PageBorderOffset> {
    static constexpr std::array<std::string_view, 2> names = {"text", "page"};
};
template <>
struct Enum<doc::PageBorderDisplay> {
    static constexpr std::array<std::string_view, 3> names = {"allPages", "firstPage", "notFirstPage"};
};
template <>
struct Enum<doc::PageBorderZOrder> {
    static constexpr std::array<std::string_view, 2> names = {"front", "back"};
};
template <>
struct Enum<doc::LineNumberRestart> {
    static constexpr std::array<std::string_view, 3> names = {"page", "section", "continuous"};
};
template <>
struct Enum<doc::DocGridType> {
    static constexpr std::array<std::string_view, 4> names = {"default", "lines", "linesAndChars", "snapToChars"};
};
template <>
struct Enum<doc::NotePos> {
    static constexpr std::array<std::string_view, 4> names = {"pageBottom", "beneathText", "sectEnd", "docEnd"};
};
template <>
struct Enum<doc::NoteRestart> {
    static constexpr std::array<std::string_view, 3> names = {"continuous", "eachSect", "eachPage"};
};

}
