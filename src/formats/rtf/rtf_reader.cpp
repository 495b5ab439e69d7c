#include "formats/rtf/rtf_reader.h"

#include "base/number_text.h"
#include "base/utf8.h"
#include "doc/construct.h"
#include "doc/styles/style_sheet.h"
#include "formats/flow/builder.h"
#include "formats/flow/pictures.h"
#include "formats/rtf/codepages.h"
#include "formats/rtf/dttm.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <span>
#include <utility>

namespace calvera::formats::rtf {

namespace {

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

bool toggle(bool has_param, std::int32_t param) { return !has_param || param != 0; }

float twips(std::int32_t value) { return static_cast<float>(value) / 20.0f; }

float clampf(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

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

// The ignorable destinations: their groups are skipped with everything they hold. Footnotes,
// comments, objects and list-label text go this way, and so does "nonesttables", whose flat copy of
// nested tables would repeat text that "\nestcell" already read.
bool is_ignorable_destination(const Word& word)
{
    static constexpr auto kWords = sorted_words(std::to_array<Word::Known>({
        "xe",          "tc",         "do",           "sp",        "pn",         "txe",         "vern",
        "falt",        "pntext",     "object",       "buptim",    "edmins",     "docvar",      "panose",
        "pgptbl",      "private",    "bkmkend",      "comment",   "shpinst",    "company",     "manager",
        "printim",     "version",    "rsidtbl",      "mmathPr",   "filetbl",    "objdata",     "fontemb",
        "htmltag",     "atnid",      "footnote",     "listtext",  "operator",   "category",    "nofpages",
        "nofwords",    "nofchars",   "xmlnstbl",     "pgdsctbl",  "fontfile",   "mhtmltag",    "pnseclvl",
        "atnauthor",   "hlinkbase",  "themedata",    "datastore", "generator",  "userprops",   "annotation",
        "nonshppict",  "background", "listpicture",  "latentstyles", "colorschememapping", "nonesttables",
    }));
    return word.is_one_of(kWords);
}

std::optional<doc::BorderStyle> border_style_word(std::string_view word)
{
    using S = doc::BorderStyle;
    static constexpr std::pair<std::string_view, S> kWords[] = {
        {"brdrs", S::Single},     {"brdrsh", S::Single},      {"brdrhair", S::Single},   {"brdrdb", S::Double},
        {"brdrwavydb", S::Double}, {"brdrthtnsg", S::Double}, {"brdrtnthsg", S::Double}, {"brdrthtnmg", S::Double},
        {"brdrtnthmg", S::Double}, {"brdrdot", S::Dotted},    {"brdrdash", S::Dashed},   {"brdrdashsm", S::Dashed},
        {"brdrth", S::Thick},      {"brdrtriple", S::Triple}, {"brdrdashd", S::DotDash}, {"brdrdashdd", S::DotDash},
        {"brdrwavy", S::Wave},     {"brdrnil", S::None},      {"brdrtbl", S::None},      {"brdrnone", S::None},
    };
    for (const auto& [name, style] : kWords)
        if (name == word)
            return style;
    return std::nullopt;
}

bool is_underline_word(const Word& word)
{
    static constexpr auto kWords = sorted_words(std::to_array<Word::Known>(
        {"ul", "uld", "ulw", "uldb", "ulth", "ulthd", "uldash", "ulwave", "uldashd", "ulhwave", "ulldash", "uldashdd"}));
    return word.is_one_of(kWords);
}

std::optional<char32_t> special_character(std::string_view word)
{
    static constexpr std::pair<std::string_view, char32_t> kWords[] = {
        {"tab", 0x09},          {"line", 0x0A},         {"page", 0x0C},     {"zwj", 0x200D},     {"zwnj", 0x200C},
        {"emdash", 0x2014},     {"endash", 0x2013},     {"bullet", 0x2022}, {"lquote", 0x2018}, {"rquote", 0x2019},
        {"ldblquote", 0x201C},  {"rdblquote", 0x201D},  {"emspace", 0x2003}, {"enspace", 0x2002}, {"qmspace", 0x2005},
    };
    for (const auto& [name, ch] : kWords)
        if (name == word)
            return ch;
    return std::nullopt;
}

// The UTF-8 form of C in OUT, the bytes base::utf8::append writes, without a string of its own for
// each character; returns how many.
std::size_t utf8_bytes(char32_t c, char (&out)[4])
{
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

std::string trim_copy(std::string_view text) { return std::string(base::trim_whitespace(text)); }

std::string trimmed_entry_name(std::string_view text)
{
    std::string_view name = base::trim_whitespace(text);
    while (name.ends_with(';'))
        name.remove_suffix(1);
    return std::string(base::trim_whitespace(name));
}

bool has_visible_border(const BorderSlots& slots)
{
    return std::any_of(slots.begin(), slots.end(), [](const auto& border) {
        return border && border->style != doc::BorderStyle::None && border->width > 0;
    });
}

doc::Borders to_borders(const BorderSlots& slots)
{
    doc::Borders out;
    out.top = slots[0];
    out.left = slots[1];
    out.bottom = slots[2];
    out.right = slots[3];
    return out;
}

std::size_t slot_index(Side side) { return static_cast<std::size_t>(side) - 1; }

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

RtfParse Parser::run(std::size_t start)
{
    m_pos = start;
    const std::size_t size = m_data.size();
    while (m_pos < size) {
        const std::uint8_t byte = m_data[m_pos];
        switch (byte) {
        case 0:
        case '\n':
        case '\r':
            ++m_pos;
            continue;
        case '{':
            ++m_pos;
            open_group();
            continue;
        case '}':
            ++m_pos;
            close_group();
            continue;
        case '\\':
            if (m_pos + 1 >= size) {
                m_pos = size;
                continue;
            }
            if (base::ascii_lower(static_cast<char>(m_data[m_pos + 1])) >= 'a' &&
                base::ascii_lower(static_cast<char>(m_data[m_pos + 1])) <= 'z')
                control_word();
            else
                control_symbol();
            continue;
        default:
            text_run();
            continue;
        }
    }

    if (m_header_kind)
        end_header();
    if (m_story.has_text || !m_story.para.inlines.empty())
        end_paragraph(false);
    finish_table();

    if (m_created.started && m_created.year != 0) {
        const auto clamp = [](std::int32_t v, std::int32_t lo, std::int32_t hi) { return std::clamp(v, lo, hi); };
        m_flow.created = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:00Z", m_created.year,
                                     clamp(m_created.month, 1, 12), clamp(m_created.day, 1, 31),
                                     std::min(m_created.hour, 23), std::min(m_created.minute, 59));
    }

    RtfParse out;
    out.last_section = page_setup();
    if (!m_story.blocks.empty()) {
        if (FlowPara* last = m_story.blocks.back().para(); last && last->section) {
            out.last_section = *last->section;
            last->section.reset();
        } else {
            m_finished_lists.push_back(std::move(m_header_list));
        }
    } else {
        m_finished_lists.push_back(std::move(m_header_list));
    }
    if (m_story.blocks.empty())
        m_story.blocks.emplace_back(FlowPara{});
    m_flow.blocks = std::move(m_story.blocks);
    out.flow = std::move(m_flow);
    out.headers = std::move(m_finished_lists);
    if (m_default_font) {
        if (auto it = m_font_names.find(*m_default_font);
            it != m_font_names.end() && !flow::is_monospace_font(it->second))
            out.default_font = it->second;
    }
    return out;
}

void Parser::open_group()
{
    m_skip = 0;
    m_lead_byte.reset();
    if (m_stack.size() < kMaxSavedGroups)
        m_stack.push_back(m_state);
    else
        ++m_overflow;
    m_star = false;
    m_first_in_group = true;
}

void Parser::close_group()
{
    m_skip = 0;
    m_lead_byte.reset();
    m_star = false;
    m_first_in_group = false;
    if (m_overflow > 0) {
        --m_overflow;
        return;
    }
    switch (m_state.dest) {
    case Dest::FontTable:
        if (!m_font_buffer.empty())
            commit_font();
        break;
    case Dest::StyleSheet:
        if (!m_style_buffer.empty())
            commit_style();
        break;
    case Dest::InfoField: {
        std::string text = trim_copy(m_info_buffer);
        m_info_buffer.clear();
        switch (m_state.info) {
        case InfoProp::Title: m_flow.title = std::move(text); break;
        case InfoProp::Author: m_flow.author = std::move(text); break;
        case InfoProp::Subject: m_flow.subject = std::move(text); break;
        case InfoProp::Keywords: m_flow.keywords = std::move(text); break;
        case InfoProp::Description: m_flow.description = std::move(text); break;
        case InfoProp::None: break;
        }
        break;
    }
    case Dest::RevisionTable:
        if (!base::trim_whitespace(m_author_buffer).empty())
            commit_author();
        break;
    default:
        break;
    }
    if (!m_stack.empty()) {
        m_state = std::move(m_stack.back());
        m_stack.pop_back();
    }
    end_depth_bound_states();
}

void Parser::end_depth_bound_states()
{
    const std::size_t d = depth();
    if (m_picture.active && d < m_picture.depth)
        end_picture();
    if (m_bookmark_depth && d < *m_bookmark_depth)
        end_bookmark();
    if (m_creatim_depth && d < *m_creatim_depth)
        m_creatim_depth.reset();
    if (m_header_kind && d < m_header_depth)
        end_header();
    if (m_info_active && d < m_info_depth)
        m_info_active = false;
}

void Parser::control_word()
{
    const std::size_t size = m_data.size();
    std::size_t p = m_pos + 1;
    const std::size_t name_start = p;
    while (p < size && p - name_start < kMaxControlWordLetters) {
        const char c = base::ascii_lower(static_cast<char>(m_data[p]));
        if (c < 'a' || c > 'z')
            break;
        ++p;
    }
    const Word name(std::string_view(reinterpret_cast<const char*>(m_data.data()) + name_start, p - name_start));
    bool negative = false;
    bool has_param = false;
    std::int64_t value = 0;
    // A word cut at its letter limit takes no parameter: the letters that follow are text.
    const bool cut = p < size && p - name_start == kMaxControlWordLetters &&
                     base::ascii_lower(static_cast<char>(m_data[p])) >= 'a' &&
                     base::ascii_lower(static_cast<char>(m_data[p])) <= 'z';
    if (!cut) {
        if (p < size && m_data[p] == '-' && p + 1 < size && m_data[p + 1] >= '0' && m_data[p + 1] <= '9') {
            negative = true;
            ++p;
        }
        std::size_t digits = 0;
        while (p < size && digits < kMaxParameterDigits && m_data[p] >= '0' && m_data[p] <= '9') {
            value = value * 10 + (m_data[p] - '0');
            ++p;
            ++digits;
        }
        has_param = digits > 0;
        if (p < size && m_data[p] == ' ')
            ++p;
    }
    m_pos = p;
    if (negative)
        value = -value;
    if ((name == "revdttm" || name == "revdttmdel") && value >= 2147483648LL && value <= 4294967295LL)
        value -= 4294967296LL;
    const auto param = static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
    m_lead_byte.reset();

    if (name == "bin") {
        const std::size_t count = has_param ? static_cast<std::size_t>(std::max(param, 0)) : 0;
        const std::size_t take = std::min(count, size - m_pos);
        if (m_state.dest == Dest::Picture && m_picture.data.size() + take <= kMaxPictureBytes)
            m_picture.data.insert(m_picture.data.end(), m_data.begin() + static_cast<std::ptrdiff_t>(m_pos),
                                  m_data.begin() + static_cast<std::ptrdiff_t>(m_pos + take));
        m_pos += take;
        m_star = false;
        m_first_in_group = false;
        return;
    }
    if (name == "info") {
        m_info_active = true;
        m_info_depth = depth();
    }
    if (m_skip > 0) {
        const Dest dest = m_state.dest;
        const bool counts = dest == Dest::Body || dest == Dest::FontTable || dest == Dest::InfoField ||
                            dest == Dest::FieldInstruction || dest == Dest::BookmarkName;
        if (counts && name != "par" && name != "pard" && name != "cell" && name != "row") {
            --m_skip;
            m_star = false;
            m_first_in_group = false;
            return;
        }
    }
    handle_word(name, has_param, param, m_star, m_first_in_group);
    m_star = false;
    m_first_in_group = false;
}

void Parser::control_symbol()
{
    const std::uint8_t symbol = m_data[m_pos + 1];
    m_lead_byte = m_lead_byte && symbol == '\'' ? m_lead_byte : std::nullopt;
    switch (symbol) {
    case '\n':
    case '\r':
        m_pos += 2;
        handle_word(Word(std::string_view("par")), false, 0, m_star, m_first_in_group);
        break;
    case '\'': {
        const int hi = m_pos + 2 < m_data.size() ? base::ascii_hex_value(static_cast<char>(m_data[m_pos + 2])) : -1;
        const int lo = m_pos + 3 < m_data.size() ? base::ascii_hex_value(static_cast<char>(m_data[m_pos + 3])) : -1;
        if (hi < 0 || lo < 0) {
            // Only the backslash and the apostrophe are taken; what follows is text.
            m_pos += 2;
            break;
        }
        m_pos += 4;
        const auto byte = static_cast<std::uint8_t>(hi * 16 + lo);
        if (m_state.dest == Dest::Picture) {
            static constexpr char kHex[] = "0123456789abcdef";
            const char digits[2] = {kHex[byte >> 4], kHex[byte & 15]};
            emit(std::string_view(digits, 2));
        } else {
            push_byte(byte);
        }
        break;
    }
    case '*':
        m_pos += 2;
        m_star = true;
        return;
    case '-': m_pos += 2; push_char(0x00AD); break;
    case '_': m_pos += 2; push_char(0x2011); break;
    case '~': m_pos += 2; push_char(0x00A0); break;
    case '\\':
    case '{':
    case '}':
        m_pos += 2;
        push_char(symbol);
        break;
    default:
        m_pos += 2;
        break;
    }
    m_first_in_group = false;
}

void Parser::text_run()
{
    const std::size_t size = m_data.size();
    const std::size_t start = m_pos;
    bool high = false;
    std::size_t p = start;
    while (p < size) {
        const std::uint8_t b = m_data[p];
        if (b == 0 || b == '\n' || b == '\r' || b == '\\' || b == '{' || b == '}')
            break;
        high |= b >= 0x80;
        ++p;
    }
    m_pos = p;
    m_first_in_group = false;
    if (m_skip == 0 && !high && !m_lead_byte) {
        emit(std::string_view(reinterpret_cast<const char*>(m_data.data()) + start, p - start));
        return;
    }
    for (std::size_t i = start; i < p; ++i)
        push_byte(m_data[i]);
}

std::uint32_t Parser::current_codepage() const
{
    if (m_state.font_codepage)
        return *m_state.font_codepage;
    if (m_default_font)
        if (auto it = m_font_codepages.find(*m_default_font); it != m_font_codepages.end())
            return it->second;
    if (m_doc_codepage != 0)
        return m_doc_codepage;
    return 1252;
}

// One byte of text in the current code page. The Unicode skip counts bytes, so a double-byte
// fallback written with "\uc2" is skipped whole.
void Parser::push_byte(std::uint8_t byte)
{
    if (m_skip > 0) {
        --m_skip;
        m_lead_byte.reset();
        return;
    }
    const std::uint32_t codepage = current_codepage();
    if (is_double_byte_codepage(codepage)) {
        if (m_lead_byte) {
            const std::uint8_t lead = *m_lead_byte;
            m_lead_byte.reset();
            std::string text;
            base::utf8::append(text, decode_double_byte(codepage, lead, byte));
            emit(text);
            return;
        }
        if (is_lead_byte(codepage, byte)) {
            m_lead_byte = byte;
            return;
        }
    }
    if (byte < 0x80) {
        const char c = static_cast<char>(byte);
        emit(std::string_view(&c, 1));
        return;
    }
    std::string text;
    base::utf8::append(text, decode_codepage_byte(codepage, byte));
    emit(text);
}

void Parser::push_char(char32_t ch)
{
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    char bytes[4];
    emit(std::string_view(bytes, utf8_bytes(ch, bytes)));
}

void Parser::unicode(std::int32_t value)
{
    const auto unit = static_cast<char16_t>(static_cast<std::uint32_t>(value) & 0xFFFF);
    char32_t ch = unit;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        m_high_surrogate = unit;
        m_skip = m_state.unicode_skip;
        return;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF)
        ch = m_high_surrogate ? 0x10000 + ((static_cast<char32_t>(*m_high_surrogate) - 0xD800) << 10) + (unit - 0xDC00)
                              : 0xFFFD;
    m_high_surrogate.reset();
    push_char(ch);
    m_skip = m_state.unicode_skip;
}

// Text to the active destination.
void Parser::emit(std::string_view text)
{
    if (text.empty())
        return;
    // Whatever text comes between, a high surrogate no longer pairs with a later low one.
    m_high_surrogate.reset();
    switch (m_state.dest) {
    case Dest::Body: {
        if (m_state.hidden)
            return;
        if (!m_state.inserted && !m_state.deleted) {
            flow::push_text_run(m_story.para.inlines, text, m_state.style);
        } else {
            SpanStyle style = m_state.style;
            if (m_state.inserted)
                style.ins = revision_mark(m_state.ins_author, m_state.ins_date);
            if (m_state.deleted)
                style.del = revision_mark(m_state.del_author, m_state.del_date);
            flow::push_text_run(m_story.para.inlines, text, style);
        }
        m_story.has_text = true;
        return;
    }
    case Dest::FontTable:
        for (const char c : text) {
            if (c == ';')
                commit_font();
            else
                m_font_buffer.push_back(c);
        }
        return;
    case Dest::ColorTable:
        for (const char c : text) {
            if (c != ';')
                continue;
            if (m_colors.size() < kMaxTableEntries)
                m_colors.push_back(m_color_given ? std::optional(m_color_entry) : std::nullopt);
            m_color_entry = {};
            m_color_given = false;
        }
        return;
    case Dest::StyleSheet:
        for (const char c : text) {
            if (c == ';')
                commit_style();
            else
                m_style_buffer.push_back(c);
        }
        return;
    case Dest::InfoField:
        if (m_info_buffer.size() < kMaxInfoBytes)
            m_info_buffer.append(text);
        return;
    case Dest::FieldInstruction:
        if (m_state.field_target && *m_state.field_target < m_instructions.size()) {
            std::string& instruction = m_instructions[*m_state.field_target];
            if (instruction.size() <= kMaxInstructionBytes)
                instruction.append(text);
        }
        return;
    case Dest::Picture: {
        // The half-byte waiting for its pair is kept in a local while the run is read: a picture is
        // most of the bytes of many files.
        static constexpr auto kHexDigits = [] {
            std::array<std::int8_t, 256> table{};
            for (std::size_t i = 0; i < table.size(); ++i)
                table[i] = static_cast<std::int8_t>(base::ascii_hex_value(static_cast<char>(i)));
            return table;
        }();
        std::vector<std::uint8_t>& data = m_picture.data;
        int pending = m_picture.pending_digit;
        for (const char c : text) {
            const int digit = kHexDigits[static_cast<unsigned char>(c)];
            if (digit < 0)
                continue;
            if (pending < 0) {
                pending = digit;
                continue;
            }
            if (data.size() < kMaxPictureBytes)
                data.push_back(static_cast<std::uint8_t>(pending * 16 + digit));
            pending = -1;
        }
        m_picture.pending_digit = pending;
        return;
    }
    case Dest::BookmarkName:
        if (m_bookmark_buffer.size() < kMaxNameBytes)
            m_bookmark_buffer.append(text.substr(0, kMaxNameBytes - m_bookmark_buffer.size()));
        return;
    case Dest::RevisionTable:
        for (const char c : text) {
            if (c == ';')
                commit_author();
            else if (m_author_buffer.size() < kMaxNameBytes)
                m_author_buffer.push_back(c);
        }
        return;
    case Dest::Skip:
    case Dest::ListTable:
    case Dest::ListOverrideTable:
        return;
    }
}

void Parser::handle_word(Word name, bool has_param, std::int32_t param, bool star, bool first)
{
    if (m_state.dest == Dest::Skip) {
        if (m_info_active && depth() > m_info_depth) {
            if (destination_word(name))
                return;
        }
        if (m_creatim_depth)
            date_word(name, param);
        return;
    }
    // The word "u" (one Unicode character) is most of the words of a file in a non-Latin script;
    // it names no destination, so it goes straight to its character.
    const bool is_unicode = name == "u";
    if (!is_unicode && destination_word(name))
        return;
    if ((!is_unicode && is_ignorable_destination(name)) || (star && first)) {
        m_state.dest = Dest::Skip;
        return;
    }
    if (is_unicode && (m_state.dest == Dest::Body || m_state.dest == Dest::FontTable ||
                        m_state.dest == Dest::InfoField || m_state.dest == Dest::FieldInstruction ||
                        m_state.dest == Dest::BookmarkName || m_state.dest == Dest::RevisionTable)) {
        unicode(param);
        return;
    }
    if (name == "uc") {
        m_state.unicode_skip = static_cast<std::uint8_t>(std::clamp(param, 0, 8));
        return;
    }
    switch (m_state.dest) {
    case Dest::Body: body_word(name, has_param, param); return;
    case Dest::FontTable: font_word(name, has_param, param); return;
    case Dest::ColorTable: color_word(name, param); return;
    case Dest::StyleSheet: style_word(name, param); return;
    case Dest::ListTable: list_word(name, param); return;
    case Dest::ListOverrideTable: override_word(name, param); return;
    case Dest::Picture: picture_word(name, param); return;
    default: return;
    }
}

// The words that switch the destination of the current group; true when the word was one.
bool Parser::destination_word(Word name)
{
    const bool info_scope = m_info_active && depth() > m_info_depth;
    if (info_scope) {
        static constexpr std::pair<std::string_view, InfoProp> kInfo[] = {
            {"title", InfoProp::Title},       {"author", InfoProp::Author},
            {"subject", InfoProp::Subject},   {"keywords", InfoProp::Keywords},
            {"doccomm", InfoProp::Description},
        };
        for (const auto& [word, prop] : kInfo) {
            if (word == name) {
                m_state.dest = Dest::InfoField;
                m_state.info = prop;
                m_info_buffer.clear();
                return true;
            }
        }
        if (name == "creatim") {
            m_state.dest = Dest::Skip;
            m_creatim_depth = depth();
            return true;
        }
    }
    if (m_state.dest == Dest::Skip)
        return false;
    if (name == "fonttbl") {
        m_state.dest = Dest::FontTable;
    } else if (name == "colortbl") {
        m_state.dest = Dest::ColorTable;
    } else if (name == "stylesheet") {
        m_state.dest = Dest::StyleSheet;
    } else if (name == "listtable") {
        m_state.dest = Dest::ListTable;
    } else if (name == "listoverridetable") {
        m_state.dest = Dest::ListOverrideTable;
    } else if (name == "fldinst") {
        if (!m_state.field_target)
            m_state.field_target = new_field();
        m_state.dest = Dest::FieldInstruction;
    } else if (name == "pict") {
        m_picture = PictureState{};
        m_picture.active = true;
        m_picture.depth = depth();
        m_state.dest = Dest::Picture;
    } else if (name == "bkmkstart") {
        m_bookmark_depth = depth();
        m_bookmark_buffer.clear();
        m_state.dest = Dest::BookmarkName;
    } else if (name == "revtbl") {
        m_state.dest = Dest::RevisionTable;
    } else if (name.starts_with("header") || name.starts_with("footer")) {
        static constexpr std::pair<std::string_view, PageSet> kWords[] = {
            {"header", PageSet::Default}, {"headerr", PageSet::Default}, {"headerl", PageSet::Even},
            {"headerf", PageSet::First},  {"footer", PageSet::Default},  {"footerr", PageSet::Default},
            {"footerl", PageSet::Even},   {"footerf", PageSet::First},
        };
        const auto* found = std::find_if(std::begin(kWords), std::end(kWords),
                                         [&](const auto& entry) { return entry.first == name; });
        if (found == std::end(kWords))
            return false;
        if (m_state.dest == Dest::Body && !m_header_kind && !m_state.in_table)
            begin_header(name.starts_with("footer") ? StoryKind::Footer : StoryKind::Header, found->second);
        else
            m_state.dest = Dest::Skip;
    } else if (name == "info") {
        m_state.dest = Dest::Skip;
    } else if (name == "shppict") {
        // Read as it stands: its picture is the one used.
    } else {
        return false;
    }
    return true;
}

bool Parser::date_word(Word name, std::int32_t param)
{
    std::int32_t* target = nullptr;
    if (name == "yr")
        target = &m_created.year;
    else if (name == "mo")
        target = &m_created.month;
    else if (name == "dy")
        target = &m_created.day;
    else if (name == "hr")
        target = &m_created.hour;
    else if (name == "min")
        target = &m_created.minute;
    if (!target)
        return false;
    if (!m_created.started) {
        m_created = CreationDate{};
        m_created.started = true;
    }
    *target = std::clamp(param, 0, 9999);
    return true;
}

void Parser::body_word(Word name, bool has_param, std::int32_t param)
{
    GroupState& s = m_state;
    SpanStyle& style = s.style;
    if (auto ch = special_character(name)) {
        push_char(*ch);
        return;
    }
    if (name == "par") {
        end_paragraph(false);
    } else if (name == "nestcell") {
        end_paragraph(true);
    } else if (name == "cell") {
        end_cell();
    } else if (name == "row") {
        end_row();
    } else if (name == "sect") {
        section_break();
    } else if (name == "b") {
        style.bold = toggle(has_param, param);
    } else if (name == "i") {
        style.italic = toggle(has_param, param);
    } else if (is_underline_word(name)) {
        style.underline = toggle(has_param, param);
    } else if (name == "ulnone") {
        style.underline = false;
    } else if (name == "strike" || name == "striked") {
        style.strike = toggle(has_param, param);
    } else if (name == "super" || name == "up") {
        style.superscript = toggle(has_param, param);
        style.subscript = false;
    } else if (name == "sub" || name == "dn") {
        style.subscript = toggle(has_param, param);
        style.superscript = false;
    } else if (name == "nosupersub") {
        style.superscript = false;
        style.subscript = false;
    } else if (name == "v") {
        s.hidden = toggle(has_param, param);
    } else if (name == "fs") {
        if (param > 0)
            style.size = clampf(static_cast<float>(param) / 2.0f, 1, 1638);
        else
            style.size.reset();
    } else if (name == "f") {
        const auto cp = m_font_codepages.find(param);
        s.font_codepage = cp != m_font_codepages.end() ? std::optional(cp->second) : std::nullopt;
        if (auto it = m_font_names.find(param); it != m_font_names.end()) {
            if (flow::is_monospace_font(it->second)) {
                style.code = true;
                style.font = std::nullopt;
            } else {
                style.code = false;
                style.font = it->second;
            }
        }
    } else if (name == "cf") {
        style.color = color_entry(param);
    } else if (name == "cb" || name == "chcbpat" || name == "highlight") {
        style.background = color_entry(param);
    } else if (name == "plain") {
        base::OptStr link = style.link;
        style = SpanStyle{};
        style.link = std::move(link);
        s.hidden = false;
        s.inserted = false;
        s.deleted = false;
        s.ins_author = s.ins_date = s.del_author = s.del_date = 0;
    } else if (name == "deff") {
        m_default_font = param;
    } else if (name == "ansicpg") {
        if (param >= 0 && param < 65536 && is_supported_codepage(static_cast<std::uint32_t>(param)))
            m_doc_codepage = static_cast<std::uint16_t>(param);
    } else if (name == "mac" || name == "pca" || name == "pc") {
        if (m_doc_codepage == 0)
            m_doc_codepage = name == "mac" ? 10000 : name == "pca" ? 850 : 437;
    } else if (name == "pard") {
        s.list_override.reset();
        s.space_before.reset();
        s.space_after.reset();
        s.indent_left.reset();
        s.indent_right.reset();
        s.indent_first.reset();
        s.borders = {};
        s.border_target = Side::None;
        s.style_number = 0;
        s.line_spacing = 0;
        s.outline_level.reset();
        s.in_table = false;
        s.page_break_before = false;
        s.multiple_spacing = false;
        s.align.reset();
        s.list_level = 0;
        s.rtl.reset();
        s.font_codepage.reset();
    } else if (name == "s") {
        s.style_number = param;
    } else if (name == "ql") {
        s.align = doc::ParaAlign::Left;
    } else if (name == "qc") {
        s.align = doc::ParaAlign::Center;
    } else if (name == "qr") {
        s.align = doc::ParaAlign::Right;
    } else if (name == "qj" || name == "qd") {
        s.align = doc::ParaAlign::Justify;
    } else if (name == "li" || name == "lin") {
        s.indent_left = param;
    } else if (name == "ri" || name == "rin") {
        s.indent_right = param;
    } else if (name == "fi") {
        s.indent_first = param;
    } else if (name == "sb") {
        s.space_before = param;
    } else if (name == "sa") {
        s.space_after = param;
    } else if (name == "sl") {
        s.line_spacing = param;
    } else if (name == "slmult") {
        s.multiple_spacing = toggle(has_param, param);
    } else if (name == "pagebb") {
        s.page_break_before = toggle(has_param, param);
    } else if (name == "intbl") {
        s.in_table = true;
    } else if (name == "ls") {
        s.list_override = param;
    } else if (name == "ilvl") {
        s.list_level = static_cast<std::uint8_t>(std::clamp(param, 0, 8));
    } else if (name == "outlinelevel") {
        s.outline_level = static_cast<std::uint8_t>(std::clamp(param, 0, 9));
    } else if (name == "rtlpar") {
        s.rtl = true;
    } else if (name == "ltrpar") {
        s.rtl = false;
    } else if (name == "rtlrow") {
        m_story.table.row_rtl = true;
    } else if (name == "ltrrow") {
        m_story.table.row_rtl = false;
    } else if (name == "brdrt" || name == "brdrl" || name == "brdrr" || name == "brdrb") {
        if (m_story.table.cell_border_target == Side::None) {
            s.border_target = name == "brdrt" ? Side::Top : name == "brdrl" ? Side::Left
                              : name == "brdrr" ? Side::Right : Side::Bottom;
            if (name == "brdrb")
                m_story.rule_candidate = true;
        }
    } else if (auto border = border_style_word(name)) {
        if (std::optional<doc::Border>* slot = current_border()) {
            if (*border == doc::BorderStyle::None) {
                slot->reset();
            } else {
                doc::Border b;
                b.style = *border;
                b.width = 0.5f;
                *slot = b;
            }
        }
    } else if (name == "brdrw") {
        if (std::optional<doc::Border>* slot = current_border(); slot && *slot)
            (*slot)->width = clampf(twips(param), 0.25f, 6.0f);
    } else if (name == "brdrcf") {
        if (std::optional<doc::Border>* slot = current_border(); slot && *slot)
            (*slot)->color = color_entry(param);
    } else if (name == "trowd") {
        TableState& t = m_story.table;
        t.defs.clear();
        t.pending = CellDef{};
        t.cell_border_target = Side::None;
        t.header_row = false;
        t.row_rtl = false;
    } else if (name == "trhdr") {
        m_story.table.header_row = true;
    } else if (name == "clbrdrt") {
        m_story.table.cell_border_target = Side::Top;
    } else if (name == "clbrdrl") {
        m_story.table.cell_border_target = Side::Left;
    } else if (name == "clbrdrb") {
        m_story.table.cell_border_target = Side::Bottom;
    } else if (name == "clbrdrr") {
        m_story.table.cell_border_target = Side::Right;
    } else if (name == "clcbpat") {
        m_story.table.pending.shading = color_entry(param);
    } else if (name == "clvmgf") {
        m_story.table.pending.vmerge = Merge::First;
    } else if (name == "clvmrg") {
        m_story.table.pending.vmerge = Merge::Continue;
    } else if (name == "clmgf") {
        m_story.table.pending.hmerge = Merge::First;
    } else if (name == "clmrg") {
        m_story.table.pending.hmerge = Merge::Continue;
    } else if (name == "cellx") {
        TableState& t = m_story.table;
        t.cell_border_target = Side::None;
        if (t.defs.size() <= kMaxRowCells - 1) {
            CellDef def = t.pending;
            def.right = param;
            t.defs.push_back(std::move(def));
        }
        t.pending = CellDef{};
    } else if (name == "revised") {
        s.inserted = toggle(has_param, param);
    } else if (name == "revauth") {
        s.ins_author = param;
    } else if (name == "revdttm") {
        s.ins_date = param;
    } else if (name == "deleted") {
        s.deleted = toggle(has_param, param);
    } else if (name == "revauthdel") {
        s.del_author = param;
    } else if (name == "revdttmdel") {
        s.del_date = param;
    } else if (name == "field") {
        s.field_target = new_field();
    } else if (name == "fldrslt") {
        if (s.field_target && *s.field_target < m_instructions.size())
            if (auto target = rtf_hyperlink_target(m_instructions[*s.field_target]))
                style.link = *target;
    } else if (name == "paperw") {
        m_page.paper_w.set(param);
    } else if (name == "paperh") {
        m_page.paper_h.set(param);
    } else if (name == "margl") {
        m_page.margin_l.set(param);
    } else if (name == "margr") {
        m_page.margin_r.set(param);
    } else if (name == "margt") {
        m_page.margin_t.set(param);
    } else if (name == "margb") {
        m_page.margin_b.set(param);
    } else if (name == "landscape") {
        m_page.landscape = toggle(has_param, param);
    } else {
        section_word(name, has_param, param);
    }
}

bool Parser::section_word(Word name, bool has_param, std::int32_t param)
{
    SectionSettings scratch;
    // Inside a header or footer story the words are taken and ignored.
    SectionSettings& s = m_header_kind ? scratch : m_section;
    if (name == "sectd")
        s = SectionSettings{};
    else if (name == "pgwsxn")
        s.page_w.set(param);
    else if (name == "pghsxn")
        s.page_h.set(param);
    else if (name == "marglsxn")
        s.margin_l.set(param);
    else if (name == "margrsxn")
        s.margin_r.set(param);
    else if (name == "margtsxn")
        s.margin_t.set(param);
    else if (name == "margbsxn")
        s.margin_b.set(param);
    else if (name == "headery")
        s.header.set(param);
    else if (name == "footery")
        s.footer.set(param);
    else if (name == "lndscpsxn")
        s.landscape = toggle(has_param, param);
    else if (name == "cols")
        s.cols.set(param);
    else if (name == "colsx")
        s.col_space.set(param);
    else if (name == "linebetcol")
        s.separator = toggle(has_param, param);
    else if (name == "titlepg")
        s.title_page = toggle(has_param, param);
    else if (name == "pgnstarts")
        s.page_start.set(param);
    else if (name == "pgncont")
        s.restart = false;
    else if (name == "pgnrestart")
        s.restart = true;
    else if (name == "sbkpage")
        s.break_kind = 0;
    else if (name == "sbknone")
        s.break_kind = 1;
    else if (name == "sbkeven")
        s.break_kind = 2;
    else if (name == "sbkodd")
        s.break_kind = 3;
    else if (name == "sbkcol")
        s.break_kind = 4;
    else if (name == "pgndec")
        s.number_format = 0;
    else if (name == "pgnucrm")
        s.number_format = 1;
    else if (name == "pgnlcrm")
        s.number_format = 2;
    else if (name == "pgnucltr")
        s.number_format = 3;
    else if (name == "pgnlcltr")
        s.number_format = 4;
    else
        return false;
    return true;
}

void Parser::font_word(Word name, bool has_param, std::int32_t param)
{
    if (name == "f") {
        m_font_number = param;
        m_font_buffer.clear();
        m_font_entry_codepage.reset();
    } else if (name == "fcharset") {
        m_font_entry_codepage = fcharset_codepage(param);
    } else if (name == "cpg") {
        if (has_param && param >= 0 && param < 65536 && is_supported_codepage(static_cast<std::uint32_t>(param)))
            m_font_entry_codepage = static_cast<std::uint16_t>(param);
    }
}

void Parser::color_word(Word name, std::int32_t param)
{
    const auto component = static_cast<std::uint8_t>(std::clamp(param, 0, 255));
    if (name == "red")
        m_color_entry.r = component;
    else if (name == "green")
        m_color_entry.g = component;
    else if (name == "blue")
        m_color_entry.b = component;
    else
        return;
    m_color_given = true;
}

void Parser::style_word(Word name, std::int32_t param)
{
    if (name == "s")
        m_style_number = param;
    else if (name == "cs" || name == "ds" || name == "ts")
        m_style_number = -(static_cast<std::int32_t>(std::min<std::int64_t>(std::abs(std::int64_t{param}), INT32_MAX - 1)) + 1);
    else
        return;
    m_style_buffer.clear();
}

void Parser::list_word(Word name, std::int32_t param)
{
    if (name == "list") {
        m_list_levels.clear();
        m_list_id = 0;
    } else if (name == "listlevel") {
        if (m_list_levels.size() < kMaxListLevels)
            m_list_levels.push_back(true);
    } else if (name == "levelnfc" || name == "levelnfcn") {
        if (!m_list_levels.empty())
            m_list_levels.back() = !(param == 23 || param == 255);
    } else if (name == "listid") {
        m_list_id = param;
        if (m_lists.size() < kMaxTableEntries || m_lists.contains(param))
            m_lists[param] = m_list_levels;
    }
}

void Parser::override_word(Word name, std::int32_t param)
{
    if (name == "listid")
        m_override_list_id = param;
    else if (name == "ls" && m_overrides.size() < kMaxTableEntries)
        m_overrides[param] = m_override_list_id;
}

void Parser::picture_word(Word name, std::int32_t param)
{
    if (name == "pngblip")
        m_picture.blip = PictureState::Blip::Png;
    else if (name == "jpegblip")
        m_picture.blip = PictureState::Blip::Jpeg;
    else if (name == "picwgoal")
        m_picture.goal_w.set(static_cast<float>(std::clamp(param, 1, 31680)) / 20.0f);
    else if (name == "pichgoal")
        m_picture.goal_h.set(static_cast<float>(std::clamp(param, 1, 31680)) / 20.0f);
    else if (name == "picscalex")
        m_picture.scale_x = std::clamp(param, 1, 1000);
    else if (name == "picscaley")
        m_picture.scale_y = std::clamp(param, 1, 1000);
}

void Parser::commit_font()
{
    std::string name = trimmed_entry_name(m_font_buffer);
    m_font_buffer.clear();
    if (!name.empty() && (m_font_names.size() < kMaxTableEntries || m_font_names.contains(m_font_number))) {
        m_font_names[m_font_number] = std::move(name);
        if (m_font_entry_codepage)
            m_font_codepages[m_font_number] = *m_font_entry_codepage;
    }
    m_font_entry_codepage.reset();
}

void Parser::commit_style()
{
    std::string name = trimmed_entry_name(m_style_buffer);
    m_style_buffer.clear();
    if (m_style_names.size() < kMaxTableEntries || m_style_names.contains(m_style_number))
        m_style_names[m_style_number] = std::move(name);
}

void Parser::commit_author()
{
    std::string name = trim_copy(m_author_buffer);
    m_author_buffer.clear();
    if (m_authors.size() < kMaxAuthors)
        m_authors.push_back(std::move(name));
}

std::optional<doc::Rgb> Parser::color_entry(std::int32_t index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_colors.size())
        return std::nullopt;
    return m_colors[static_cast<std::size_t>(index)];
}

std::optional<std::uint32_t> Parser::new_field()
{
    if (m_instructions.size() >= kMaxFields)
        return std::nullopt;
    m_instructions.emplace_back();
    return static_cast<std::uint32_t>(m_instructions.size() - 1);
}

FlowRevision Parser::revision_mark(std::int32_t author, std::int32_t date) const
{
    FlowRevision mark;
    mark.author = author >= 0 && static_cast<std::size_t>(author) < m_authors.size()
                      ? m_authors[static_cast<std::size_t>(author)]
                      : std::string("Unknown");
    mark.date = rtf_dttm_to_text(static_cast<std::uint32_t>(date)).value_or(std::string());
    return mark;
}

std::optional<doc::Border>* Parser::current_border()
{
    if (m_story.table.cell_border_target != Side::None)
        return &m_story.table.pending.borders[slot_index(m_story.table.cell_border_target)];
    if (m_state.border_target != Side::None)
        return &m_state.borders[slot_index(m_state.border_target)];
    return nullptr;
}

void Parser::end_paragraph(bool nested)
{
    FlowPara para;
    para.inlines = std::move(m_story.para.inlines);
    m_story.para = FlowPara{};
    const GroupState& s = m_state;

    bool kind_set = false;
    if (auto it = m_style_names.find(s.style_number); it != m_style_names.end()) {
        const std::string lower = base::to_ascii_lower(it->second);
        if (lower.starts_with("heading")) {
            std::string_view rest = base::trim_whitespace(std::string_view(lower).substr(7));
            if (rest.starts_with('+'))
                rest.remove_prefix(1);
            const auto number = rest.size() <= 3 ? base::parse_unsigned_number(rest, 255, base::PlusSign::Refused)
                                                 : std::nullopt;
            if (number) {
                para.kind = flow::ParaKind::Heading;
                para.heading_level = static_cast<std::uint8_t>(*number == 0 ? 1 : std::min<std::uint64_t>(*number, 6));
                kind_set = true;
            }
        }
        if (!kind_set && s.style_number != 0) {
            if (lower == "code" || lower == "plain text" || lower == "html preformatted") {
                para.kind = flow::ParaKind::Code;
                kind_set = true;
            } else if (lower == "title") {
                para.kind = flow::ParaKind::Title;
                kind_set = true;
            } else if (lower == "quote" || lower == "intense quote") {
                para.kind = flow::ParaKind::Quote;
                kind_set = true;
            }
        }
    }
    if (!kind_set && s.outline_level && *s.outline_level < 9) {
        para.kind = flow::ParaKind::Heading;
        para.heading_level = static_cast<std::uint8_t>(*s.outline_level < 5 ? *s.outline_level + 1 : 6);
        kind_set = true;
    }
    if (!kind_set && para.inlines.empty() && m_story.rule_candidate)
        para.kind = flow::ParaKind::Rule;
    m_story.rule_candidate = false;

    para.align = s.align;
    para.page_break_before = s.page_break_before;
    para.rtl = s.rtl;
    if (s.line_spacing < 0)
        para.line_spacing = doc::LineSpacing{doc::LineRule::Exactly, clampf(twips(-s.line_spacing), 1, 1584)};
    else if (s.line_spacing > 0 && s.multiple_spacing)
        para.line_spacing =
            doc::LineSpacing{doc::LineRule::Multiple, clampf(static_cast<float>(s.line_spacing) / 240.0f, 0.06f, 132)};
    else if (s.line_spacing > 0)
        para.line_spacing = doc::LineSpacing{doc::LineRule::AtLeast, std::min(twips(s.line_spacing), 1584.0f)};
    const auto spacing = [](std::optional<std::int32_t> v) -> std::optional<float> {
        if (!v)
            return std::nullopt;
        return std::max(clampf(twips(*v), -1584, 1584), 0.0f);
    };
    const auto indent = [](std::optional<std::int32_t> v) -> std::optional<float> {
        if (!v)
            return std::nullopt;
        return clampf(twips(*v), -1584, 1584);
    };
    para.space_before = spacing(s.space_before);
    para.space_after = spacing(s.space_after);
    para.indent_left = indent(s.indent_left);
    para.indent_right = indent(s.indent_right);
    para.indent_first = indent(s.indent_first);
    if (has_visible_border(s.borders))
        para.borders = to_borders(s.borders);

    if (s.list_override) {
        const std::uint8_t level = std::min<std::uint8_t>(s.list_level, 8);
        bool numbered = false;
        if (auto o = m_overrides.find(*s.list_override); o != m_overrides.end())
            if (auto l = m_lists.find(o->second); l != m_lists.end() && level < l->second.size())
                numbered = l->second[level];
        para.list = numbered ? flow::ListKind::Ordered : flow::ListKind::Bullet;
        para.list_level = level;
    }

    for (FlowInline& item : para.inlines) {
        auto* span = std::get_if<flow::FlowSpan>(&item.value);
        if (!span)
            continue;
        switch (para.kind) {
        case flow::ParaKind::Heading:
            span->style.size.reset();
            span->style.bold = false;
            break;
        case flow::ParaKind::Title: span->style.size.reset(); break;
        case flow::ParaKind::Quote: span->style.italic = false; break;
        case flow::ParaKind::Code:
            span->style.size.reset();
            span->style.bold = false;
            span->style.code = false;
            span->style.font = std::nullopt;
            break;
        default: break;
        }
    }
    m_story.has_text = false;

    if (nested || s.in_table) {
        m_story.table.cell_blocks.emplace_back(std::move(para));
    } else {
        finish_table();
        m_story.blocks.emplace_back(std::move(para));
    }
}

void Parser::end_cell()
{
    end_paragraph(true);
    TableState& t = m_story.table;
    std::vector<FlowBlock> blocks = std::move(t.cell_blocks);
    t.cell_blocks.clear();
    if (t.cells.size() >= kMaxRowCells)
        return;
    FlowCell cell;
    cell.blocks = std::move(blocks);
    t.cells.push_back(std::move(cell));
}

void Parser::end_row()
{
    if (m_story.has_text)
        end_cell();
    TableState& t = m_story.table;
    std::vector<FlowCell> cells = std::move(t.cells);
    t.cells.clear();
    FlowRow row;
    std::vector<std::int32_t> bounds;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const CellDef* def = i < t.defs.size() ? &t.defs[i] : nullptr;
        if (def && def->hmerge == Merge::Continue && !row.cells.empty()) {
            bounds.back() = def->right;
            row.cells.back().col_span = std::min<std::uint32_t>(row.cells.back().col_span + 1, 63);
            continue;
        }
        bounds.push_back(def ? def->right : 0);
        FlowCell cell = std::move(cells[i]);
        if (def) {
            if (has_visible_border(def->borders))
                cell.borders = to_borders(def->borders);
            cell.shading = def->shading;
            if (def->vmerge == Merge::First)
                cell.row_span = 2;
            cell.merged = def->vmerge == Merge::Continue;
        }
        cell.header = t.header_row;
        row.cells.push_back(std::move(cell));
    }
    if (!row.cells.empty() && t.rows.size() < kMaxRows - 1) {
        t.rows.push_back(std::move(row));
        t.boundaries.push_back(std::move(bounds));
        if (t.row_rtl)
            t.table_rtl = true;
    }
}

void Parser::finish_table()
{
    TableState& t = m_story.table;
    if (!t.cell_blocks.empty()) {
        FlowCell cell;
        cell.blocks = std::move(t.cell_blocks);
        t.cell_blocks.clear();
        if (t.cells.size() < kMaxRowCells)
            t.cells.push_back(std::move(cell));
        end_row();
    } else if (!t.cells.empty()) {
        end_row();
    }
    if (t.rows.empty())
        return;
    std::vector<std::int32_t> grid;
    for (const auto& bounds : t.boundaries)
        for (const std::int32_t b : bounds)
            if (b > 0)
                grid.push_back(b);
    std::sort(grid.begin(), grid.end());
    grid.erase(std::unique(grid.begin(), grid.end()), grid.end());

    bool usable = !grid.empty() && grid.size() <= 63 && t.boundaries.size() == t.rows.size();
    for (std::size_t r = 0; usable && r < t.rows.size(); ++r) {
        const auto& bounds = t.boundaries[r];
        if (bounds.size() != t.rows[r].cells.size() || bounds.empty() || bounds.front() <= 0) {
            usable = false;
            break;
        }
        for (std::size_t i = 1; i < bounds.size(); ++i)
            if (bounds[i] <= bounds[i - 1])
                usable = false;
    }
    FlowTable table;
    if (usable) {
        for (std::size_t r = 0; r < t.rows.size(); ++r) {
            std::int32_t previous = 0;
            for (std::size_t i = 0; i < t.rows[r].cells.size(); ++i) {
                const std::int32_t right = t.boundaries[r][i];
                const auto lines = static_cast<std::uint32_t>(std::count_if(
                    grid.begin(), grid.end(), [&](std::int32_t g) { return g > previous && g <= right; }));
                t.rows[r].cells[i].col_span = std::max<std::uint32_t>(lines, 1);
                previous = right;
            }
        }
        std::int32_t previous = 0;
        for (const std::int32_t g : grid) {
            table.widths.push_back(twips(g - previous));
            previous = g;
        }
    }
    table.rows = std::move(t.rows);
    table.borderless = true;
    table.rtl = t.table_rtl;
    t.rows.clear();
    t.boundaries.clear();
    t.table_rtl = false;
    m_story.blocks.emplace_back(std::move(table));
}

doc::SectionProps Parser::page_setup() const
{
    const SectionSettings& s = m_section;
    const PageSettings& d = m_page;
    const auto pick = [](const Given<std::int32_t>& section, const Given<std::int32_t>& document, float lo, float hi,
                         float fallback) {
        const Given<std::int32_t>* source = section.given ? &section : document.given ? &document : nullptr;
        if (!source)
            return fallback;
        const float v = twips(source->value);
        return std::isfinite(v) && v >= lo && v <= hi ? v : fallback;
    };
    const Given<std::int32_t> none;
    doc::SectionProps out;
    out.pageW = pick(s.page_w, d.paper_w, 72, 1584, 612);
    out.pageH = pick(s.page_h, d.paper_h, 72, 1584, 792);
    out.marginLeft = pick(s.margin_l, d.margin_l, 0, 720, 72);
    out.marginRight = pick(s.margin_r, d.margin_r, 0, 720, 72);
    out.marginTop = pick(s.margin_t, d.margin_t, 0, 720, 72);
    out.marginBottom = pick(s.margin_b, d.margin_b, 0, 720, 72);
    out.header = pick(s.header, none, 0, 720, 36);
    out.footer = pick(s.footer, none, 0, 720, 36);
    out.columns.space = s.col_space.given ? clampf(twips(s.col_space.value), 0, 1584) : 36;

    const bool landscape = s.page_w.given || s.page_h.given ? s.landscape : (s.landscape || d.landscape);
    if (landscape && out.pageW < out.pageH)
        std::swap(out.pageW, out.pageH);
    if (out.pageW - out.marginLeft - out.marginRight < 72)
        out.marginLeft = out.marginRight = 72;
    if (out.pageH - out.marginTop - out.marginBottom < 72)
        out.marginTop = out.marginBottom = 72;
    out.columns.count = s.cols.given ? static_cast<std::uint32_t>(std::clamp(s.cols.value, 1, 45)) : 1;
    out.columns.separator = s.separator;
    if (s.restart) {
        out.pageNumStart = s.page_start.given
                               ? static_cast<std::uint32_t>(s.page_start.value < 1 ? 0 : std::min(s.page_start.value, 32767))
                               : 1u;
        out.pageNumSet = true;
    }
    out.titlePage = s.title_page;
    static constexpr doc::SectionStart kStarts[] = {doc::SectionStart::NextPage, doc::SectionStart::Continuous,
                                                    doc::SectionStart::EvenPage, doc::SectionStart::OddPage,
                                                    doc::SectionStart::NextColumn};
    out.start = kStarts[s.break_kind];
    static constexpr doc::NumFormat kFormats[] = {doc::NumFormat::Decimal, doc::NumFormat::UpperRoman,
                                                  doc::NumFormat::LowerRoman, doc::NumFormat::UpperLetter,
                                                  doc::NumFormat::LowerLetter};
    out.pageNumFormat = kFormats[s.number_format];
    out.landscape = out.pageW > out.pageH;
    return out;
}

void Parser::section_break()
{
    end_paragraph(false);
    if (m_header_kind || m_state.in_table || m_section_breaks >= kMaxSectionBreaks)
        return;
    ++m_section_breaks;
    if (!m_story.blocks.empty())
        if (FlowPara* last = m_story.blocks.back().para())
            last->section = page_setup();
    m_finished_lists.push_back(std::move(m_header_list));
    m_header_list.clear();
}

void Parser::begin_header(StoryKind kind, PageSet pages)
{
    m_saved_body = std::move(m_story);
    m_story = Story{};
    m_state.in_table = false;
    m_header_kind = kind;
    m_header_pages = pages;
    m_header_depth = depth();
}

void Parser::end_header()
{
    if (m_story.has_text || !m_story.para.inlines.empty())
        end_paragraph(false);
    finish_table();
    std::vector<FlowBlock> blocks = std::move(m_story.blocks);
    m_story = std::move(m_saved_body);
    m_saved_body = Story{};
    const StoryKind kind = *m_header_kind;
    const PageSet pages = m_header_pages;
    m_header_kind.reset();
    std::erase_if(m_header_list, [&](const HeaderStory& s) { return s.kind == kind && s.pages == pages; });
    if (m_header_list.size() >= kMaxHeaderStories)
        return;
    m_header_list.push_back(HeaderStory{kind, pages, std::move(blocks)});
}

void Parser::end_picture()
{
    PictureState picture = std::move(m_picture);
    m_picture = PictureState{};
    if (picture.blip == PictureState::Blip::None || picture.data.empty())
        return;
    float width = picture.goal_w.value;
    float height = picture.goal_h.value;
    if (picture.scale_x > 0)
        width *= static_cast<float>(picture.scale_x) / 100.0f;
    if (picture.scale_y > 0)
        height *= static_cast<float>(picture.scale_y) / 100.0f;
    auto image = flow::image_from_bytes(std::move(picture.data), picture.goal_w.given, picture.goal_h.given, width,
                                        height, "");
    if (!image)
        return;
    m_story.para.inlines.push_back(FlowInline{std::move(*image)});
    m_story.has_text = true;
}

void Parser::end_bookmark()
{
    m_bookmark_depth.reset();
    std::string name = trim_copy(m_bookmark_buffer);
    m_bookmark_buffer.clear();
    if (name.empty())
        return;
    m_story.para.inlines.push_back(FlowInline{FlowInline::Bookmark{std::move(name)}});
    m_story.has_text = true;
}

void apply_headers(doc::SectionProps& section, const std::array<std::optional<std::uint32_t>, 6>& slots)
{
    section.headers.primary = slots[0];
    section.headers.first = slots[1];
    section.headers.even = slots[2];
    section.footers.primary = slots[3];
    section.footers.first = slots[4];
    section.footers.even = slots[5];
}

}

std::optional<std::string> rtf_hyperlink_target(std::string_view instruction)
{
    std::string_view text = base::trim_whitespace(instruction);
    if (!text.starts_with("HYPERLINK") && !text.starts_with("hyperlink"))
        return std::nullopt;
    const std::string_view rest = text.substr(9);
    const bool bookmark = rest.find("\\l") != std::string_view::npos;
    std::string target;
    if (const auto quote = rest.find('"'); quote != std::string_view::npos) {
        const auto end = rest.find('"', quote + 1);
        target = std::string(rest.substr(quote + 1, end == std::string_view::npos ? std::string_view::npos
                                                                                  : end - quote - 1));
    } else {
        std::size_t i = 0;
        bool found = false;
        while (i < rest.size()) {
            while (i < rest.size() && base::is_unicode_whitespace(static_cast<unsigned char>(rest[i])))
                ++i;
            std::size_t j = i;
            while (j < rest.size() && !base::is_unicode_whitespace(static_cast<unsigned char>(rest[j])))
                ++j;
            if (j > i && rest[i] != '\\') {
                target = std::string(rest.substr(i, j - i));
                found = true;
                break;
            }
            i = j;
        }
        if (!found)
            return std::nullopt;
    }
    for (std::size_t at = target.find("%22"); at != std::string::npos; at = target.find("%22", at + 1))
        target.replace(at, 3, "\"");
    if (target.empty())
        return std::nullopt;
    if (bookmark && !target.starts_with('#'))
        target.insert(target.begin(), '#');
    return target;
}

tl::expected<RtfParse, FormatError> parse_rtf(std::span<const std::uint8_t> bytes)
{
    std::size_t start = 0;
    while (start < bytes.size() &&
           (bytes[start] == '\t' || bytes[start] == '\n' || bytes[start] == '\r' || bytes[start] == ' '))
        ++start;
    static constexpr std::string_view kSignature = "{\\rtf";
    if (bytes.size() - start < kSignature.size() ||
        std::string_view(reinterpret_cast<const char*>(bytes.data()) + start, kSignature.size()) != kSignature)
        return tl::unexpected(FormatError{std::string(kNotRtfMessage)});
    return Parser(bytes).run(start);
}

tl::expected<doc::Document, FormatError> read_rtf(std::span<const std::uint8_t> bytes)
{
    auto parsed = parse_rtf(bytes);
    if (!parsed)
        return tl::unexpected(std::move(parsed.error()));
    RtfParse& parse = *parsed;
    doc::Document document = flow::blocks_to_document(parse.flow, parse.last_section);

    std::vector<std::array<std::optional<std::uint32_t>, 6>> slots;
    slots.reserve(parse.headers.size());
    for (const auto& list : parse.headers) {
        std::array<std::optional<std::uint32_t>, 6> section_slots{};
        for (const HeaderStory& story : list) {
            doc::BlockList blocks = flow::rtf_blocks_to_document(document, story.blocks);
            const auto kind = story.kind == StoryKind::Header ? doc::PartKind::Header : doc::PartKind::Footer;
            const std::uint32_t id = doc::add_part_or_zero(document, kind, std::move(blocks));
            if (id == 0)
                continue;
            const std::size_t slot = (story.kind == StoryKind::Footer ? 3 : 0) + static_cast<std::size_t>(story.pages);
            section_slots[slot] = id;
        }
        slots.push_back(section_slots);
    }

    std::size_t next = 0;
    for (std::size_t i = 0; i < document.body.size(); ++i) {
        const doc::Block& block = *document.body[i];
        const auto* para = block.paragraph();
        if (!para || !para->section())
            continue;
        if (next < slots.size()) {
            doc::SectionProps section = *para->section();
            apply_headers(section, slots[next]);
            doc::make_block_mut(document.body[i]).paragraph()->edit().section() = std::move(section);
        }
        ++next;
    }
    if (next < slots.size())
        apply_headers(document.lastSection, slots[next]);

    doc::StyleSheet& styles = document.styles.make_mut();
    styles.defaultPara.spaceBefore = 0.0f;
    styles.defaultPara.spaceAfter = 0.0f;
    styles.defaultPara.lineSpacing = doc::LineSpacing{doc::LineRule::Multiple, 1.0f};
    if (parse.default_font)
        styles.defaultChr.font = *parse.default_font;
    return document;
}

}
