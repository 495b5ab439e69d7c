/*
 * Reads RTF bytes into flow blocks and section settings, then builds the document from them. The
 * parser walks the data once: braces save and restore the formatting state, control words change
 * it or switch the destination, and text goes through emit to whatever destination is active.
 * Pictures, bookmarks, headers and document information remember the group depth they began at and
 * end when a closing brace goes below it. Page headers and footers are collected as one list per
 * section, in section order, and read_rtf attaches them once the body exists.
 */
#include "formats/rtf/rtf_reader.h"

#include "formats/rtf/rtf_parser.h"

#include "base/number_text.h"
#include "base/utf8.h"
#include "doc/construct.h"
#include "doc/styles/style_sheet.h"
#include "formats/flow/builder.h"
#include "formats/flow/pictures.h"
#include "formats/import_warnings.h"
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

namespace detail {

// The ignorable destinations: their groups are skipped with everything they hold. Footnotes,
// comments, objects and list-label text go this way, and so does "nonesttables", whose flat copy of
// nested tables would repeat text that "\nestcell" already read.
bool is_ignorable_destination(const Word& word)
{
    // The words may stand in any order here because sorted_words sorts them for the binary search.
    // A word that destination_word accepts does not reach this list.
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

// RTF has more line styles than the document, so several words share one: the thick-thin variants
// become Double. A word for "no border" gives BorderStyle::None, which is different from the empty
// result for a word that is no border style.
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

// Tells only whether the word turns on some kind of underline. "ulnone" is not in the list.
bool is_underline_word(const Word& word)
{
    static constexpr auto kWords = sorted_words(std::to_array<Word::Known>(
        {"ul", "uld", "ulw", "uldb", "ulth", "ulthd", "uldash", "ulwave", "uldashd", "ulhwave", "ulldash", "uldashdd"}));
    return word.is_one_of(kWords);
}

// Besides typographic characters this gives control characters for breaks: 0x09 for a tab, 0x0A
// for a line break and 0x0C for a page break.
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
    // U+20AC becomes E2 82 AC: the top four bits go in the first byte and six bits in each of the
    // next two.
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

// Entries of RTF tables end in a semicolon. Trimming again after removing it handles "Arial ;",
// which would otherwise keep its inner space.
std::string trimmed_entry_name(std::string_view text)
{
    std::string_view name = base::trim_whitespace(text);
    while (name.ends_with(';'))
        name.remove_suffix(1);
    return std::string(base::trim_whitespace(name));
}

// A border given with style None or with no width does not count, so a file that spells out "no
// border" looks the same as one that says nothing.
bool has_visible_border(const BorderSlots& slots)
{
    return std::any_of(slots.begin(), slots.end(), [](const auto& border) {
        return border && border->style != doc::BorderStyle::None && border->width > 0;
    });
}

// The slot order is that of Side without its None: top, left, bottom, right.
doc::Borders to_borders(const BorderSlots& slots)
{
    doc::Borders out;
    out.top = slots[0];
    out.left = slots[1];
    out.bottom = slots[2];
    out.right = slots[3];
    return out;
}

// Top is 1 in Side and gets slot 0, Right is 4 and gets slot 3. The side must not be None, whose 0
// would wrap around to a huge index.
std::size_t slot_index(Side side) { return static_cast<std::size_t>(side) - 1; }

// Each turn of the loop consumes at least one byte, so it ends for any input. Groups still open at
// the end of the data are not an error; the steps after the loop finish what they left open.
RtfParse Parser::run(std::size_t start)
{
    m_pos = start;
    const std::size_t size = m_data.size();
    while (m_pos < size) {
        const std::uint8_t byte = m_data[m_pos];
        switch (byte) {
        // Raw line ends are only layout of the file, not text. They leave the state alone, so a
        // pair of bytes or hex digits split over two lines still joins.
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
            // A backslash as the last byte has nothing to escape and is dropped. This also lets
            // control_symbol read the byte after the backslash without a check.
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

    // Comes first because everything after it takes m_story to be the body.
    if (m_header_kind)
        end_header();
    // Text after the last "\par" still makes a paragraph, but an empty rest does not add a blank
    // one.
    if (m_story.has_text || !m_story.para.inlines.empty())
        end_paragraph(false);
    finish_table();

    // A date counts only with a year. Month and day are raised to at least 1, so a file giving
    // only the year 2024 yields 2024-01-01T00:00:00Z.
    if (m_created.started && m_created.year != 0) {
        const auto clamp = [](std::int32_t v, std::int32_t lo, std::int32_t hi) { return std::clamp(v, lo, hi); };
        m_flow.created = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:00Z", m_created.year,
                                     clamp(m_created.month, 1, 12), clamp(m_created.day, 1, 31),
                                     std::min(m_created.hour, 23), std::min(m_created.minute, 59));
    }

    RtfParse out;
    out.last_section = page_setup();
    // When the body ends with a paragraph that closes a section, that section becomes the last one
    // of the document and no empty section follows it. The pending header list is added only in
    // the other cases, where the end of the file is what closes the last section.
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
    // The body gets at least one paragraph, even from a file without text.
    if (m_story.blocks.empty())
        m_story.blocks.emplace_back(FlowPara{});
    m_flow.blocks = std::move(m_story.blocks);
    out.flow = std::move(m_flow);
    out.headers = std::move(m_finished_lists);
    // A default font missing from the font table, or a monospaced one, is not passed on, and
    // default_font stays unset.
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
    // Past the limit a group is only counted. It shares the state of the last saved group, and
    // depth() stops growing, but the closing braces still match their opening ones.
    if (m_stack.size() < kMaxSavedGroups)
        m_stack.push_back(m_state);
    else
        ++m_overflow;
    m_star = false;
    // Lets the next word know that it stands at the start of the group, where "\*" may mark a
    // destination.
    m_first_in_group = true;
}

void Parser::close_group()
{
    m_skip = 0;
    m_lead_byte.reset();
    m_star = false;
    m_first_in_group = false;
    // Uncounted groups are the innermost, so they close first and restore nothing.
    if (m_overflow > 0) {
        --m_overflow;
        return;
    }
    // Uses the state of the group being closed, so it must run before that state is replaced. An
    // entry of the font, style or author table without its final semicolon is saved here. An inner
    // group that was switched to Skip commits nothing.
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
        // The buffer is shared by all the document properties, so it is emptied as soon as the
        // text is taken.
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
    // A closing brace too many finds the stack empty and keeps the current state.
    if (!m_stack.empty()) {
        m_state = std::move(m_stack.back());
        m_stack.pop_back();
    }
    // Runs after the restore, so what ends here ends with the formatting and destination of the
    // enclosing group in force.
    end_depth_bound_states();
}

// Each state is tested against the depth at which its word was read. A picture begun at depth 3
// survives an inner group closing from 4 to 3 and ends when its own brace brings the depth to 2.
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

// Reads a name, an optional signed number and one optional space, then hands them to handle_word.
// In "\li-720 text" the name is "li", the parameter is -720, and the text starts at the "t"
// because the space belongs to the word.
void Parser::control_word()
{
    const std::size_t size = m_data.size();
    std::size_t p = m_pos + 1;
    const std::size_t name_start = p;
    while (p < size && p - name_start < kMaxControlWordLetters) {
        // Lower-casing serves only the test for a letter. The name keeps its case, and comparisons
        // are case-sensitive, as "mmathPr" needs.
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
        // A hyphen belongs to the word only when a digit follows; otherwise it is text.
        if (p < size && m_data[p] == '-' && p + 1 < size && m_data[p + 1] >= '0' && m_data[p + 1] <= '9') {
            negative = true;
            ++p;
        }
        std::size_t digits = 0;
        // Ten digits fit easily in 64 bits, so the value cannot overflow before it is clamped. An
        // eleventh digit is read as text.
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
    // Packed dates may be written unsigned. Wrapping them keeps all 32 bits, where the clamp below
    // would turn each into INT32_MAX: 2277698206 becomes -2017269090, which has the same bits.
    if ((name == "revdttm" || name == "revdttmdel") && value >= 2147483648LL && value <= 4294967295LL)
        value -= 4294967296LL;
    const auto param = static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
    // A control word between a lead byte and its trail breaks the pair, and the lead byte is
    // dropped.
    m_lead_byte.reset();

    // The bytes after "\bin" are raw and may contain braces and backslashes, so they are stepped
    // over here whatever the destination is. The count is cut to the data that is left, and a
    // negative or absent one is zero. Picture data that would pass the limit is left out as a
    // whole.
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
    // Properties are recognised only in groups deeper than this one, so the depth is noted before
    // the word itself is handled.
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
    // Only another "\'" escape can supply the trail byte, so any other symbol drops the waiting
    // lead byte.
    m_lead_byte = m_lead_byte && symbol == '\'' ? m_lead_byte : std::nullopt;
    switch (symbol) {
    // A backslash before a line end means the same as "\par".
    case '\n':
    case '\r':
        m_pos += 2;
        handle_word(Word(std::string_view("par")), false, 0, m_star, m_first_in_group);
        break;
    case '\'': {
        // A hex digit that is missing or lies past the end of the data gives -1 and makes the
        // escape malformed.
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
            // Picture data is a stream of hex digits, so the byte goes back to its two digits and
            // joins the stream. Decoding it through a code page would lose its value.
            static constexpr char kHex[] = "0123456789abcdef";
            const char digits[2] = {kHex[byte >> 4], kHex[byte & 15]};
            emit(std::string_view(digits, 2));
        } else {
            push_byte(byte);
        }
        break;
    }
    // Returns without clearing m_first_in_group: the word that follows must see both the star and
    // its place at the start of the group.
    case '*':
        m_pos += 2;
        m_star = true;
        return;
    // The optional hyphen, the non-breaking hyphen and the non-breaking space. They go through
    // push_char so that each counts as one character of a fallback.
    case '-': m_pos += 2; push_char(0x00AD); break;
    case '_': m_pos += 2; push_char(0x2011); break;
    case '~': m_pos += 2; push_char(0x00A0); break;
    case '\\':
    case '{':
    case '}':
        m_pos += 2;
        push_char(symbol);
        break;
    // An unknown symbol is dropped together with its backslash.
    default:
        m_pos += 2;
        break;
    }
    m_first_in_group = false;
}

// Takes everything up to the next byte that has a meaning in RTF syntax. A run of plain ASCII goes
// to emit in one piece; the slower way by bytes is needed for upper-half bytes, while fallback
// characters are being skipped, or when a lead byte waits, since a trail byte may itself be ASCII.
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

// The most specific source wins: the font of the current group, then the default font, then the
// code page of the document, and Windows-1252 when none of them is known.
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
            // The byte is taken as a trail whatever its value, and a pair without a mapping gives
            // U+FFFD. The waiting lead is cleared first, so the next byte starts afresh.
            const std::uint8_t lead = *m_lead_byte;
            m_lead_byte.reset();
            std::string text;
            base::utf8::append(text, decode_double_byte(codepage, lead, byte));
            emit(text);
            return;
        }
        // Nothing is written yet; the character appears when its second byte arrives.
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

// For characters already known in Unicode, which need no code page. Like push_byte it first uses
// up the fallback count.
void Parser::push_char(char32_t ch)
{
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    char bytes[4];
    emit(std::string_view(bytes, utf8_bytes(ch, bytes)));
}

// RTF writes the UTF-16 unit as a signed 16-bit number, so large units arrive negative and the
// mask restores them. U+1F600 comes as -10179 and -8704, which are 0xD83D and 0xDE00. The first is
// held back, and the second completes 0x10000 + (0x3D << 10) + 0x200.
void Parser::unicode(std::int32_t value)
{
    const auto unit = static_cast<char16_t>(static_cast<std::uint32_t>(value) & 0xFFFF);
    char32_t ch = unit;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        m_high_surrogate = unit;
        // The first half of a pair has its own fallback, which is skipped like any other. Skipped
        // text does not reach emit, so the waiting half survives it.
        m_skip = m_state.unicode_skip;
        return;
    }
    // A low half without a high one before it is no character and becomes U+FFFD.
    if (unit >= 0xDC00 && unit <= 0xDFFF)
        ch = m_high_surrogate ? 0x10000 + ((static_cast<char32_t>(*m_high_surrogate) - 0xD800) << 10) + (unit - 0xDC00)
                              : 0xFFFD;
    m_high_surrogate.reset();
    push_char(ch);
    // Set after push_char, which would otherwise count this very character as fallback and drop
    // it.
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
        // Hidden text is left out of the document and does not set has_text.
        if (m_state.hidden)
            return;
        // Only revised text needs a changed copy of the style, so ordinary runs use the one in the
        // state directly. Text can be both inserted and deleted, and then carries both marks.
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
    // Colours are set by control words; in the text only the semicolon that ends an entry matters.
    // An entry without components, as the first one often is, is stored as empty so that the later
    // ones keep their index.
    case Dest::ColorTable:
        for (const char c : text) {
            if (c != ';')
                continue;
            if (m_colors.size() < kMaxTableEntries)
                m_colors.push_back(m_color_given ? std::optional(m_color_entry) : std::nullopt);
            // Done even when the table is full, so that one entry's components do not carry over
            // into the next.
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
        // The index is part of the group state, so text in groups nested in an instruction is
        // added to the same string.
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
            // Spaces and other characters that are not hex digits are passed over without
            // disturbing the pair. "4d" gives 4 * 16 + 13 = 77, or byte 0x4D.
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
        // Stored back because a byte's two digits may lie in different runs, as when a line end
        // falls between them.
        m_picture.pending_digit = pending;
        return;
    }
    case Dest::BookmarkName:
        // The name is cut at the limit rather than refused.
        if (m_bookmark_buffer.size() < kMaxNameBytes)
            m_bookmark_buffer.append(text.substr(0, kMaxNameBytes - m_bookmark_buffer.size()));
        return;
    case Dest::RevisionTable:
        for (const char c : text) {
            // Semicolons separate the authors. Characters beyond the name limit are dropped, but
            // the semicolon is still seen, so the entries stay in step.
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

// Content the reader skips with its destination: the user is told once per kind, since a
// document that lost its footnotes must not pass for whole.
void Parser::warn_dropped_destination(const Word& name)
{
    auto once = [](bool& warned, std::string_view message) {
        if (!warned)
            import_warning(message);
        warned = true;
    };
    if (name == "footnote")
        once(m_warned_notes, "rtf: footnotes and endnotes are not read; their text is dropped");
    else if (name == "annotation" || name == "atnid" || name == "atnauthor")
        once(m_warned_comments, "rtf: comments are not read; they are dropped");
    else if (name == "object")
        once(m_warned_objects, "rtf: embedded objects are not read; what they show is dropped");
}

// The order of the tests matters. Skipped groups come first, then words that open a known
// destination, then those to be ignored, and only then the words of the current destination.
void Parser::handle_word(Word name, bool has_param, std::int32_t param, bool star, bool first)
{
    if (m_state.dest == Dest::Skip) {
        // A skipped group inside "\info" may still turn into a property or the creation date.
        // Everything else in a skipped group is ignored.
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
    // Tested before the star rule below, because many destinations read here, such as "\*\fldinst"
    // and "\*\bkmkstart", are written with a star.
    if (!is_unicode && destination_word(name))
        return;
    // A nested table's row properties are read as the body's, for the table of their depth.
    if (star && first && name == "nesttableprops" && m_state.dest == Dest::Body)
        return;
    // A star at the start of a group tells readers to skip the group if they do not know its word.
    // The listed words are skipped even without a star. The change lasts until the group closes
    // and restores the outer destination.
    if ((!is_unicode && is_ignorable_destination(name)) || (star && first)) {
        if (m_state.dest == Dest::Body)
            warn_dropped_destination(name);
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
    // The remaining destinations collect text only; their other control words have no effect.
    default: return;
    }
}

// The words that switch the destination of the current group; true when the word was one.
bool Parser::destination_word(Word name)
{
    // Strictly deeper, because the properties are groups inside the "\info" group: with "\info" at
    // depth 2, "\title" is read at depth 3. Elsewhere a word such as "author" is not taken for a
    // property.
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
        // The group stays skipped, so its text is ignored, while the depth noted here lets
        // handle_word pass its words to date_word.
        if (name == "creatim") {
            m_state.dest = Dest::Skip;
            m_creatim_depth = depth();
            return true;
        }
    }
    // No destination other than those of "\info" can begin inside a skipped group, so a picture in
    // a dropped footnote stays dropped.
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
        // An instruction whose enclosing group already has a field writes to that one; otherwise
        // it gets a field of its own.
        if (!m_state.field_target)
            m_state.field_target = new_field();
        m_state.dest = Dest::FieldInstruction;
    } else if (name == "pict") {
        // Starts from a fresh state so that size, data and a waiting hex digit of an earlier
        // picture do not carry over.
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
        // Words such as "headery" share the prefix but open no story. They return false and are
        // handled as ordinary words.
        if (found == std::end(kWords))
            return false;
        // A header or footer story starts only from body text outside a table and not within
        // another such story. Anywhere else its group is skipped.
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

// Returns false for a word that is no part of a date, and for parts that are not kept, such as
// seconds. The first known word resets the date to its defaults, so parts the file omits have a
// valid value.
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

// The slots are primary, first and even for headers, then the same for footers. read_rtf computes
// its index from the numeric value of PageSet, so the two orders must stay the same. All six are
// written, so an empty slot clears what the section had.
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

// Gives the target of a HYPERLINK field instruction, or none for other fields and for an empty
// target. A link into the document itself, marked by "\l", gets a leading "#": HYPERLINK \l
// "intro" becomes "#intro".
std::optional<std::string> rtf_hyperlink_target(std::string_view instruction)
{
    std::string_view text = base::trim_whitespace(instruction);
    if (!text.starts_with("HYPERLINK") && !text.starts_with("hyperlink"))
        return std::nullopt;
    // Both accepted spellings have nine letters.
    const std::string_view rest = text.substr(9);
    const bool bookmark = rest.find("\\l") != std::string_view::npos;
    std::string target;
    // A quoted target may contain spaces. Without a closing quote it runs to the end of the
    // instruction.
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
            // Without quotes the target is the first word that is not a switch, that is, one not
            // starting with a backslash.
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
    // Escaped quotation marks are restored only after the target is cut out, when they can no
    // longer be taken for the closing one. The search resumes behind each mark just restored.
    for (std::size_t at = target.find("%22"); at != std::string::npos; at = target.find("%22", at + 1))
        target.replace(at, 3, "\"");
    if (target.empty())
        return std::nullopt;
    if (bookmark && !target.starts_with('#'))
        target.insert(target.begin(), '#');
    return target;
}

// The signature is the only thing that can make the reading fail. White space before it is
// accepted, and parsing starts at the opening brace.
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
    return detail::Parser(bytes).run(start);
}

// The body is built first, because the header and footer stories are added to that same document
// as parts. Their ids are gathered for each section and then matched to the sections by position.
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
            // An id of 0 means that no part was added; the slot stays empty and the section goes
            // without that header or footer.
            if (id == 0)
                continue;
            // Footers take slots 3 to 5, headers 0 to 2. If a section has two stories for the same
            // slot, the later one wins.
            const std::size_t slot = (story.kind == StoryKind::Footer ? 3 : 0) + static_cast<std::size_t>(story.pages);
            section_slots[slot] = id;
        }
        slots.push_back(section_slots);
    }

    // A section is closed by the paragraph that carries its settings, so the n-th such paragraph
    // takes the n-th list. With two sections, one paragraph takes slots[0] and the last section,
    // kept on the document itself, takes slots[1].
    std::size_t next = 0;
    for (std::size_t i = 0; i < document.body.size(); ++i) {
        const doc::Block& block = *document.body[i];
        const auto* para = block.paragraph();
        if (!para || !para->section())
            continue;
        if (next < slots.size()) {
            // The block is only read through a const reference, so the settings are changed in a
            // copy and written back through make_block_mut.
            doc::SectionProps section = *para->section();
            detail::apply_headers(section, slots[next]);
            doc::make_block_mut(document.body[i]).paragraph()->edit().section() = std::move(section);
        }
        ++next;
    }
    if (next < slots.size())
        detail::apply_headers(document.lastSection, slots[next]);

    // In RTF a paragraph that says nothing about spacing has none and is single-spaced, so the
    // document defaults are set to that and not left as the style sheet has them.
    doc::StyleSheet& styles = document.styles.make_mut();
    styles.defaultPara.spaceBefore = 0.0f;
    styles.defaultPara.spaceAfter = 0.0f;
    styles.defaultPara.lineSpacing = doc::LineSpacing{doc::LineRule::Multiple, 1.0f};
    if (parse.default_font)
        styles.defaultChr.font = *parse.default_font;
    return document;
}

}
