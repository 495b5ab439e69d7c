#pragma once

// The RTF parser, whose members are compiled in three files: the group and text machinery with
// the destinations (rtf_reader.cpp), the control words (rtf_words.cpp), and the paragraphs,
// tables, sections and headers the words close (rtf_structure.cpp).

#include "formats/rtf/rtf_reader.h"

#include "base/number_text.h"
#include "base/utf8.h"
#include "doc/construct.h"
#include "doc/props/bounds.h"
#include "doc/styles/style_sheet.h"
#include "formats/flow/builder.h"
#include "formats/flow/pictures.h"
#include "formats/rtf/codepages.h"
#include "formats/rtf/dttm.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <span>
#include <utility>

namespace calvera::formats::rtf::detail {

using flow::FlowBlock;
using flow::FlowCell;
using flow::FlowInline;
using flow::FlowPara;
using flow::FlowRevision;
using flow::FlowRow;
using flow::FlowTable;
using flow::SpanStyle;

// Limits that keep what a hostile file can make the reader hold proportional to the file.
constexpr std::size_t kMaxSavedGroups = 512;
constexpr std::size_t kMaxControlWordLetters = 32;
constexpr std::size_t kMaxParameterDigits = 10;
constexpr std::size_t kMaxPictureBytes = 67108864;
constexpr std::size_t kMaxInstructionBytes = 4095;
constexpr std::size_t kMaxNameBytes = 256;
constexpr std::size_t kMaxInfoBytes = 65520;  // one document property
constexpr std::size_t kMaxTableEntries = 4096;
constexpr std::size_t kMaxAuthors = 10000;
constexpr std::size_t kMaxFields = 100000;
constexpr std::size_t kMaxRowCells = 63;
constexpr std::size_t kMaxRows = 32767;
constexpr std::size_t kMaxSectionBreaks = 9999;
constexpr std::size_t kMaxHeaderStories = 16;
constexpr std::size_t kMaxListLevels = 9;

enum class Dest : std::uint8_t {
    Body,
    Skip,
    FontTable,
    ColorTable,
    StyleSheet,
    InfoField,
    ListTable,
    ListOverrideTable,
    FieldInstruction,
    Picture,
    BookmarkName,
    RevisionTable,
};

enum class InfoProp : std::uint8_t { None, Title, Author, Subject, Keywords, Description };
enum class Side : std::uint8_t { None, Top, Left, Bottom, Right };
enum class Merge : std::uint8_t { None, First, Continue };

using BorderSlots = std::array<std::optional<doc::Border>, 4>;  // top, left, bottom, right

struct GroupState {
    std::optional<std::uint32_t> field_target;
    SpanStyle style;
    std::optional<std::uint16_t> font_codepage;
    std::optional<std::int32_t> list_override;
    std::optional<std::int32_t> space_before;
    std::optional<std::int32_t> space_after;
    std::optional<std::int32_t> indent_left;
    std::optional<std::int32_t> indent_right;
    std::optional<std::int32_t> indent_first;
    BorderSlots borders;
    Side border_target = Side::None;
    std::uint8_t unicode_skip = 1;
    bool inserted = false;
    bool deleted = false;
    std::int32_t ins_author = 0;
    std::int32_t ins_date = 0;
    std::int32_t del_author = 0;
    std::int32_t del_date = 0;
    std::int32_t style_number = 0;
    std::int32_t line_spacing = 0;
    std::optional<std::uint8_t> outline_level;
    Dest dest = Dest::Body;
    InfoProp info = InfoProp::None;
    bool hidden = false;
    bool in_table = false;
    std::uint8_t itap = 0;  // the table depth of the paragraph, 2 and more inside nested tables
    bool page_break_before = false;
    bool multiple_spacing = false;
    std::optional<doc::ParaAlign> align;
    std::uint8_t list_level = 0;
    std::optional<bool> rtl;
};

struct CellDef {
    std::optional<doc::Rgb> shading;
    BorderSlots borders;
    std::int32_t right = 0;
    Merge vmerge = Merge::None;
    Merge hmerge = Merge::None;
};

struct TableState {
    std::vector<FlowRow> rows;
    std::vector<std::vector<std::int32_t>> boundaries;
    std::vector<FlowCell> cells;
    std::vector<FlowBlock> cell_blocks;
    std::vector<CellDef> defs;
    CellDef pending;
    Side cell_border_target = Side::None;
    bool header_row = false;
    bool row_rtl = false;
    bool table_rtl = false;
};

// What the body and a header or footer story each read into.
struct Story {
    std::vector<FlowBlock> blocks;
    FlowPara para;
    bool has_text = false;
    TableState table;
    // Tables nested in a cell of `table`: the first at depth 2, each next one a level deeper.
    std::vector<TableState> nested;
    bool rule_candidate = false;
};

template <typename T>
struct Given {
    T value{};
    bool given = false;
    void set(T v)
    {
        value = v;
        given = true;
    }
};

struct SectionSettings {
    Given<std::int32_t> page_w, page_h, margin_l, margin_r, margin_t, margin_b, header, footer;
    bool landscape = false;
    Given<std::int32_t> cols, col_space;
    bool separator = false;
    bool title_page = false;
    Given<std::int32_t> page_start;
    bool restart = false;
    std::uint8_t break_kind = 0;
    std::uint8_t number_format = 0;
};

struct PageSettings {
    Given<std::int32_t> paper_w, paper_h, margin_l, margin_r, margin_t, margin_b;
    bool landscape = false;
};

struct PictureState {
    bool active = false;
    std::size_t depth = 0;
    enum class Blip : std::uint8_t { None, Png, Jpeg } blip = Blip::None;
    Given<float> goal_w, goal_h;
    std::int32_t scale_x = 0;
    std::int32_t scale_y = 0;
    std::vector<std::uint8_t> data;
    int pending_digit = -1;
};

struct CreationDate {
    bool started = false;
    std::int32_t year = 0, month = 1, day = 1, hour = 0, minute = 0;
};

inline bool toggle(bool has_param, std::int32_t param) { return !has_param || param != 0; }

inline float twips(std::int32_t value) { return doc::twips_to_points(value); }

inline float clampf(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

// A control word's name with its first letters packed into one integer. The reader compares each
// word with a long chain of known names; against a packed key each comparison is one integer test
// instead of a call comparing strings. Names are letters only, so the zero padding keeps lengths
// apart; a name longer than eight letters keeps seven and a mark no letter has, and is then
// compared in full as well.
class Word {
public:
    struct Known {
        template <std::size_t N>
        consteval Known(const char (&literal)[N]) : text(literal, N - 1), key(pack(text))
        {
        }
        std::string_view text;
        std::uint64_t key;
    };

    constexpr Word(std::string_view text) : m_text(text), m_key(pack(text)) {}
    constexpr operator std::string_view() const { return m_text; }
    constexpr bool starts_with(std::string_view prefix) const { return m_text.starts_with(prefix); }
    // Whether the word is one of WORDS, sorted by key_order.
    bool is_one_of(std::span<const Known> words) const
    {
        auto it = std::lower_bound(words.begin(), words.end(), m_key,
                                   [](const Known& known, std::uint64_t key) { return known.key < key; });
        for (; it != words.end() && it->key == m_key; ++it)
            if (*this == *it)
                return true;
        return false;
    }
    static constexpr bool key_order(const Known& a, const Known& b)
    {
        return a.key < b.key || (a.key == b.key && a.text < b.text);
    }
    friend constexpr bool operator==(const Word& word, const Known& known)
    {
        return word.m_key == known.key && (known.text.size() <= 8 || word.m_text == known.text);
    }

private:
    static constexpr std::uint64_t pack(std::string_view text)
    {
        const bool long_name = text.size() > 8;
        const std::size_t kept = long_name ? 7 : text.size();
        std::uint64_t key = 0;
        for (std::size_t i = 0; i < kept; ++i)
            key |= static_cast<std::uint64_t>(static_cast<unsigned char>(text[i])) << (8 * i);
        if (long_name)
            key |= std::uint64_t{0xFF} << 56;
        return key;
    }

    std::string_view m_text;
    std::uint64_t m_key;
};

// A word table sorted once at compile time and searched by halves: every control word of a file
// is looked up in these, so a linear scan of fifty names per word showed in whole-file reads.
template <std::size_t N>
constexpr std::array<Word::Known, N> sorted_words(std::array<Word::Known, N> words)
{
    std::sort(words.begin(), words.end(), Word::key_order);
    return words;
}

// The word tests and conversions the parser's parts share.
[[nodiscard]] bool is_ignorable_destination(const Word& word);
[[nodiscard]] std::optional<doc::BorderStyle> border_style_word(std::string_view word);
[[nodiscard]] bool is_underline_word(const Word& word);
[[nodiscard]] std::optional<char32_t> special_character(std::string_view word);
// Writes the UTF-8 form of the character; returns its length.
std::size_t utf8_bytes(char32_t c, char (&out)[4]);
[[nodiscard]] std::string trim_copy(std::string_view text);
[[nodiscard]] std::string trimmed_entry_name(std::string_view text);
[[nodiscard]] bool has_visible_border(const BorderSlots& slots);
[[nodiscard]] doc::Borders to_borders(const BorderSlots& slots);
[[nodiscard]] std::size_t slot_index(Side side);
void apply_headers(doc::SectionProps& section, const std::array<std::optional<std::uint32_t>, 6>& slots);

class Parser {
public:
    explicit Parser(std::span<const std::uint8_t> bytes) : m_data(bytes) {}

    RtfParse run(std::size_t start);

private:
    // Reading.
    void control_word();
    void control_symbol();
    void text_run();
    void open_group();
    void close_group();

    // Characters.
    std::uint32_t current_codepage() const;
    void push_byte(std::uint8_t byte);
    void push_char(char32_t ch);
    void emit(std::string_view text);
    void unicode(std::int32_t value);

    // Words.
    void handle_word(Word name, bool has_param, std::int32_t param, bool star, bool first);
    void warn_dropped_destination(const Word& name);
    bool destination_word(Word name);
    void body_word(Word name, bool has_param, std::int32_t param);
    void font_word(Word name, bool has_param, std::int32_t param);
    void color_word(Word name, std::int32_t param);
    void style_word(Word name, std::int32_t param);
    void list_word(Word name, std::int32_t param);
    void override_word(Word name, std::int32_t param);
    void picture_word(Word name, std::int32_t param);
    bool section_word(Word name, bool has_param, std::int32_t param);
    bool date_word(Word name, std::int32_t param);

    // Table entries.
    void commit_font();
    void commit_style();
    void commit_author();
    std::optional<doc::Rgb> color_entry(std::int32_t index) const;
    std::optional<std::uint32_t> new_field();
    FlowRevision revision_mark(std::int32_t author, std::int32_t date) const;

    // Paragraphs, tables, sections.
    void end_paragraph(bool nested);
    void end_cell();
    void end_row();
    void finish_table();
    // The table at a depth (1 the outermost), made when it is not open yet.
    TableState& table_at(std::size_t depth);
    // The table the current paragraph's row and cell words describe.
    TableState& current_table();
    // Closes the nested tables deeper than `depth`, each into the cell of the table around it.
    void close_nested(std::size_t depth);
    void end_cell_of(TableState& t);
    void end_row_of(TableState& t);
    [[nodiscard]] std::optional<FlowTable> take_table(TableState& t);
    void section_break();
    doc::SectionProps page_setup() const;
    std::optional<doc::Border>* current_border();
    void begin_header(StoryKind kind, PageSet pages);
    void end_header();
    void end_depth_bound_states();
    void end_picture();
    void end_bookmark();
    std::size_t depth() const { return m_stack.size(); }

    std::span<const std::uint8_t> m_data;
    std::size_t m_pos = 0;

    GroupState m_state;
    std::vector<GroupState> m_stack;
    std::size_t m_overflow = 0;
    std::uint32_t m_skip = 0;
    bool m_star = false;
    bool m_first_in_group = false;
    std::optional<char16_t> m_high_surrogate;
    std::optional<std::uint8_t> m_lead_byte;

    Story m_story;
    flow::FlowDoc m_flow;

    std::uint16_t m_doc_codepage = 0;
    std::optional<std::int32_t> m_default_font;

    std::map<std::int32_t, std::string> m_font_names;
    std::map<std::int32_t, std::uint16_t> m_font_codepages;
    std::int32_t m_font_number = 0;
    std::string m_font_buffer;
    std::optional<std::uint16_t> m_font_entry_codepage;

    std::vector<std::optional<doc::Rgb>> m_colors;
    doc::Rgb m_color_entry;
    bool m_color_given = false;

    std::map<std::int32_t, std::string> m_style_names;
    std::int32_t m_style_number = 0;
    std::string m_style_buffer;

    std::map<std::int32_t, std::vector<bool>> m_lists;  // level kinds: true numbered
    std::vector<bool> m_list_levels;
    std::int32_t m_list_id = 0;
    std::map<std::int32_t, std::int32_t> m_overrides;
    std::int32_t m_override_list_id = 0;

    std::vector<std::string> m_authors;
    std::string m_author_buffer;
    std::vector<std::string> m_instructions;

    bool m_info_active = false;
    std::size_t m_info_depth = 0;
    std::string m_info_buffer;
    std::optional<std::size_t> m_creatim_depth;
    // Whether the reading warned that it dropped footnotes, comments or embedded objects.
    bool m_warned_notes = false;
    bool m_warned_comments = false;
    bool m_warned_objects = false;
    CreationDate m_created;

    PictureState m_picture;
    std::optional<std::size_t> m_bookmark_depth;
    std::string m_bookmark_buffer;

    SectionSettings m_section;
    PageSettings m_page;
    std::size_t m_section_breaks = 0;

    std::optional<StoryKind> m_header_kind;
    PageSet m_header_pages = PageSet::Default;
    std::size_t m_header_depth = 0;
    Story m_saved_body;
    std::vector<HeaderStory> m_header_list;
    std::vector<std::vector<HeaderStory>> m_finished_lists;
};

}
