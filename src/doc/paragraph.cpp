/*
 * Creates paragraphs, finishes edits on them and answers the queries that read them. A new
 * paragraph takes a change stamp; later writes go through a ParagraphEdit, whose destructor takes
 * the next stamp and puts records that turned out unset back on the shared ones. The queries walk
 * the UTF-8 text by whole characters. Objects are found by counting: the n-th U+FFFC belongs to
 * entry n of the object list, so a walk must count the ones it leaves out too.
 */
#include "doc/paragraph.h"

#include "base/utf8.h"
#include "doc/change_stamp.h"
#include "doc/text/char_class.h"
#include "doc/props/overlay.h"
#include "doc/props/prop_values.h"

#include <algorithm>
#include <type_traits>

namespace calvera::doc {

namespace utf8 = base::utf8;

namespace {

constexpr std::string_view kObjectChar = "\xEF\xBF\xBC";  // U+FFFC

// The minimum is taken in 64 bits before the cast, so a huge offset cannot wrap into range where
// size_t is narrower. In a 5-byte text offset 9 gives 5; offset 1 inside a two-byte first
// character gives 0.
std::uint64_t start_of_char(std::string_view text, std::uint64_t offset)
{
    return utf8::floor_boundary(text, static_cast<std::size_t>(std::min<std::uint64_t>(offset, text.size())));
}

bool is_object_char_at(std::string_view text, std::size_t offset)
{
    // Testing the offset against the size first keeps the unsigned subtraction from wrapping.
    return offset <= text.size() && text.size() - offset >= 3 && text.compare(offset, 3, kObjectChar) == 0;
}

char32_t char_at(std::string_view text, std::size_t offset) { return utf8::decode(text, offset).scalar; }

// Needs an offset above 0; is_word_char_before tests that before it calls.
char32_t char_before(std::string_view text, std::size_t offset)
{
    return char_at(text, utf8::prev_boundary(text, offset));
}

bool is_word_char_at(std::string_view text, std::size_t offset) { return word_char_class(char_at(text, offset)); }

bool is_word_char_before(std::string_view text, std::size_t offset)
{
    return offset > 0 && word_char_class(char_before(text, offset));
}

// Copies the text, each U+FFFC through `object_text` with the index of its object.
template <typename ObjectText>
void append_with_objects(std::string& out, std::string_view text, std::size_t& object_index, ObjectText&& object_text)
{
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(kObjectChar, from);
        if (at == std::string_view::npos)
            break;
        out.append(text.substr(from, at - from));
        // The index goes up even when the callback has no object for it, so later characters keep
        // their own entries.
        object_text(object_index++);
        from = at + kObjectChar.size();
    }
    out.append(text.substr(from));
}

}

std::size_t detail::count_object_chars(std::string_view text, std::size_t end)
{
    std::size_t count = 0;
    // Only the head is searched, so a U+FFFC starting at `end` is not counted and the result is
    // that character's own index: with such characters at bytes 0 and 5, an `end` of 5 gives 1.
    const std::string_view head = text.substr(0, std::min(end, text.size()));
    for (std::size_t at = head.find(kObjectChar); at != std::string_view::npos; at = head.find(kObjectChar, at + 3))
        ++count;
    return count;
}

base::Cow<CharProps> unset_run_props()
{
    // Built on the first call; later calls hand out the same record, so an unset record can be
    // recognised by identity without comparing its fields.
    static const base::Cow<CharProps> unset{CharProps{}};
    return unset;
}

base::Cow<CharProps> share_run_props(const CharProps& props)
{
    return props_are_default(props) ? unset_run_props() : base::Cow<CharProps>(props);
}

base::Cow<ParaProps> unset_para_props()
{
    static const base::Cow<ParaProps> unset{ParaProps{}};
    return unset;
}

base::Cow<ParaProps> share_para_props(const ParaProps& props)
{
    return props == *unset_para_props() ? unset_para_props() : base::Cow<ParaProps>(props);
}

const std::vector<InlineObject>& ObjectList::items() const
{
    static const std::vector<InlineObject> none;
    return m_items ? *m_items : none;
}

bool operator==(const ObjectList& a, const ObjectList& b) { return a.items() == b.items(); }

// The normal-runs flag stays clear here, because a reader may fill in runs that are empty or do
// not cover the text; new_paragraph sets it.
Paragraph::Paragraph() : m_stamp(take_paragraph_stamp()) {}
// The moves are noexcept because every member's are, so that vectors of paragraphs keep moving them.
static_assert(std::is_nothrow_move_constructible_v<std::vector<Run>> && std::is_nothrow_move_assignable_v<std::vector<Run>>);
static_assert(std::is_nothrow_move_constructible_v<base::Cow<ParaProps>> && std::is_nothrow_move_assignable_v<base::Cow<ParaProps>>);
static_assert(std::is_nothrow_move_constructible_v<ObjectList> && std::is_nothrow_move_assignable_v<ObjectList>);
static_assert(std::is_nothrow_move_constructible_v<base::Box<SectionProps>> && std::is_nothrow_move_assignable_v<base::Box<SectionProps>>);

// A copy keeps its source's stamp, which holds while both have the same content; an edit of either
// one gives that one a new stamp.
Paragraph::Paragraph(const Paragraph& other) = default;
Paragraph::Paragraph(Paragraph&& other) noexcept = default;
Paragraph& Paragraph::operator=(const Paragraph& other) = default;
Paragraph& Paragraph::operator=(Paragraph&& other) noexcept = default;
Paragraph::~Paragraph() = default;

// An empty value clears both bits. The stamp is not touched here: the edit that handed out this
// reference renews it when it ends.
AutoDirectionRef& AutoDirectionRef::operator=(std::optional<bool> value)
{
    m_paragraph.m_direction_known = value.has_value() ? 1 : 0;
    m_paragraph.m_direction_rtl = value.value_or(false) ? 1 : 0;
    return *this;
}

// Writes to the paragraph when the edit goes out of scope, so the paragraph must outlive the edit.
// References taken from the edit to objects or records must not be used afterwards: trimming the
// list or going back to a shared record can free what they point to.
ParagraphEdit::~ParagraphEdit()
{
    m_paragraph.m_stamp = take_paragraph_stamp();
    m_paragraph.m_objects.trim();
    // An edit that handed out the records but left them unset (a reader that looked for properties
    // and found none) must not leave a private empty copy behind in every paragraph.
    static const base::Cow<ParaProps> unset_props = unset_para_props();
    static const base::Cow<CharProps> unset_mark = unset_run_props();
    // A paragraph moved away while the edit was open holds no records any more; nothing to share.
    if (m_paragraph.m_props.operator->() && !m_paragraph.m_props.shares_with(unset_props) &&
        *m_paragraph.m_props == *unset_props)
        m_paragraph.m_props = unset_props;
    // The identity test comes first, so fields are compared only when the handle points to some
    // other record. Calling mark() on a plain paragraph without writing makes a copy equal to the
    // unset record; here the handle returns to the shared one.
    if (m_paragraph.m_mark.operator->() && !m_paragraph.m_mark.shares_with(unset_mark) &&
        *m_paragraph.m_mark == *unset_mark)
        m_paragraph.m_mark = unset_mark;
}

// No text and no runs already count as normal, so the flag can be set at once. It is set without
// an edit, which would take a second stamp.
Paragraph new_paragraph()
{
    Paragraph paragraph;
    detail::RunUpkeep::set_known_normal(paragraph);
    return paragraph;
}

Paragraph paragraph_from_text(std::string_view text, const CharProps& props)
{
    // Invalid UTF-8 would move the character boundaries under the runs; it comes in with U+FFFD
    // in place of each bad sequence, as insert_text_in_paragraph takes it.
    std::string repaired;
    // The view is pointed at `repaired` here, so that string has to live as long as the function
    // uses `text`.
    if (!utf8::is_valid(text)) {
        repaired = utf8::decode_lossy(text);
        text = repaired;
    }
    Paragraph paragraph;
    {
        // The inner block ends the edit before the return; otherwise the destructor would run
        // after the result had been formed and could stamp a moved-from paragraph. Within it the
        // normal flag must be set last, since text() and runs() clear it.
        auto edit = paragraph.edit();
        std::string& own = edit.text();
        own.reserve(text.size());
        std::size_t from = 0;
        // A U+FFFC from outside has no object to stand for and would shift the numbering of later
        // ones, so it is dropped: "a", U+FFFC, "b" becomes "ab" with one run of 2 bytes.
        for (std::size_t at = text.find(kObjectChar); at != std::string_view::npos; at = text.find(kObjectChar, from)) {
            own.append(text.substr(from, at - from));
            from = at + kObjectChar.size();
        }
        own.append(text.substr(from));
        edit.set_mark(props);
        if (!own.empty())
            edit.runs().push_back(Run{own.size(), share_run_props(props)});
        // One non-empty run ending at the end of the text is normal whatever the bytes are.
        detail::RunUpkeep::set_known_normal(edit);
    }
    return paragraph;
}

// Adds up run lengths until a run reaches the offset. With runs of 3 and 2 bytes, offset 3 gives
// the first run and offset 4 the second.
const CharProps& char_props_at(const Paragraph& paragraph, std::uint64_t offset)
{
    const auto& runs = paragraph.runs();
    const std::uint64_t off = start_of_char(paragraph.text(), offset);
    if (off == 0)
        return runs.empty() ? paragraph.mark() : *runs.front().props;
    std::uint64_t start = 0;
    for (const Run& run : runs) {
        const std::uint64_t end = start + run.len;
        if (off < end || (off == end && start < off))
            return *run.props;
        start = end;
    }
    // Reached when there are no runs, or when they end before the offset.
    return paragraph.mark();
}

namespace {

// The offset is not rounded here: one past the end or inside a character gives nothing.
std::optional<std::size_t> object_index_at(const Paragraph& paragraph, std::uint64_t offset)
{
    const std::string_view text = paragraph.text();
    if (offset > text.size() || !utf8::is_char_boundary(text, offset) || !is_object_char_at(text, offset))
        return std::nullopt;
    const std::size_t index = detail::count_object_chars(text, offset);
    if (index >= paragraph.objects().size())
        return std::nullopt;
    return index;
}

}

const InlineObject* object_at(const Paragraph& paragraph, std::uint64_t offset)
{
    const auto index = object_index_at(paragraph, offset);
    return index ? &paragraph.objects()[*index] : nullptr;
}

InlineObject* object_at_mut(ParagraphEdit& edit, std::uint64_t offset)
{
    const auto index = object_index_at(edit.paragraph(), offset);
    return index ? &edit.objects()[*index] : nullptr;
}

std::string visible_text(const Paragraph& paragraph)
{
    std::string out;
    out.reserve(paragraph.text().size());
    std::size_t object_index = 0;
    append_with_objects(out, paragraph.text(), object_index, [&](std::size_t index) {
        if (index < paragraph.objects().size())
            out.append(object_visible_text(paragraph.objects()[index]));
    });
    return out;
}

// Moves through text and runs side by side. A character belongs to the run that holds its first
// byte: with runs of 3 and 2 bytes, byte 3 is in the second run, whereas char_props_at gives the
// first for offset 3.
std::string mapped_visible_text(const Paragraph& paragraph)
{
    const std::string_view text = paragraph.text();
    const auto& runs = paragraph.runs();
    std::string out;
    out.reserve(text.size());
    std::size_t object_index = 0;
    std::size_t run_index = 0;
    std::uint64_t run_start = 0;
    // Looked up once per run, at its first character that is not an object, and forgotten when the
    // walk enters another run. While it is null, characters are copied as they are.
    const SymbolTable* table = nullptr;
    bool table_known = false;
    for (std::size_t i = 0; i < text.size();) {
        // The run that holds the character, walked alongside the text.
        while (run_index < runs.size() && run_start + runs[run_index].len <= i) {
            run_start += runs[run_index].len;
            ++run_index;
            table_known = false;
        }
        const auto decoded = utf8::decode(text, i);
        if (is_object_char_at(text, i)) {
            if (object_index < paragraph.objects().size())
                out.append(object_visible_text(paragraph.objects()[object_index]));
            ++object_index;
            i += kObjectChar.size();
            continue;
        }
        if (!table_known) {
            table = nullptr;
            if (run_index < runs.size() && runs[run_index].props->font.has_value())
                table = symbol_font_table(runs[run_index].props->font.view());
            table_known = true;
        }
        // Bytes that do not decode are copied unchanged, even under a symbol font.
        if (table && decoded.valid)
            utf8::append(out, symbol_char_to_unicode(decoded.scalar, *table));
        else
            out.append(text.substr(i, decoded.length));
        i += decoded.length;
    }
    return out;
}

std::string visible_text_excluding(const Paragraph& paragraph, std::span<const ByteRange> ranges)
{
    std::vector<ByteRange> sorted(ranges.begin(), ranges.end());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ByteRange& a, const ByteRange& b) { return a.start < b.start; });
    const std::string_view text = paragraph.text();
    std::string out;
    out.reserve(text.size());
    std::size_t next_range = 0;
    std::uint64_t covered_until = 0;  // the largest end of the ranges that start at or before here
    std::size_t object_index = 0;
    for (std::size_t i = 0; i < text.size();) {
        // Sorting by start lets one running maximum stand for all ranges begun so far, overlapping
        // or nested. With 0 to 10 and 2 to 4, the end stays 10, so byte 5 is still left out.
        while (next_range < sorted.size() && sorted[next_range].start <= i) {
            covered_until = std::max(covered_until, sorted[next_range].end);
            ++next_range;
        }
        const bool left_out = i < covered_until;
        if (is_object_char_at(text, i)) {
            if (!left_out && object_index < paragraph.objects().size())
                out.append(object_visible_text(paragraph.objects()[object_index]));
            // Counted even when left out, or the next U+FFFC would show this one's object.
            ++object_index;
            i += kObjectChar.size();
            continue;
        }
        const std::size_t length = utf8::next_boundary(text, i) - i;
        if (!left_out)
            out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

// Grows from the offset in both directions over word characters. In "ab cd" offset 2 stands on the
// space, but the word before it is taken: start 0, end 2, then 3 with the space.
TextRange word_range_at(std::string_view text, std::uint64_t offset)
{
    const std::size_t p = start_of_char(text, offset);
    std::size_t start = p;
    while (is_word_char_before(text, start))
        start = utf8::prev_boundary(text, start);
    std::size_t end = p;
    while (end < text.size() && is_word_char_at(text, end))
        end = utf8::next_boundary(text, end);
    // With no word character on either side, the range takes the one character at the offset, so
    // it is empty only at the end of the text.
    if (end == p && start == p && p < text.size())
        end = utf8::next_boundary(text, p);
    // Stepping by one byte is enough: in UTF-8 the byte of a space is never part of a longer
    // character.
    while (end < text.size() && text[end] == ' ')
        ++end;
    return {start, end};
}

// Finds the start by scanning from the beginning of the text and the end by scanning on from the
// offset. In "Hi. Yes" offset 1 gives 0 to 4, and offset 5 gives 4 to 7.
TextRange sentence_range_at(std::string_view text, std::uint64_t offset)
{
    const std::size_t p = start_of_char(text, offset);
    auto is_terminator = [](char32_t c) { return c == '.' || c == '!' || c == '?'; };
    std::size_t start = 0;
    bool after_terminator = false;  // the characters since the last non-space were a terminator and spaces
    for (std::size_t i = 0; i < p;) {
        const auto decoded = utf8::decode(text, i);
        const char32_t c = decoded.scalar;
        if (c != ' ' && after_terminator)
            start = i;
        if (is_terminator(c))
            after_terminator = true;
        else if (c != ' ')
            after_terminator = false;
        i += decoded.length;
    }
    std::size_t end = text.size();
    bool seen_terminator = false;
    for (std::size_t i = p; i < text.size();) {
        const auto decoded = utf8::decode(text, i);
        // Spaces after the terminator still belong to the sentence, so it ends only at the next
        // other character, or at the end of the text.
        if (seen_terminator && decoded.scalar != ' ') {
            end = i;
            break;
        }
        if (is_terminator(decoded.scalar))
            seen_terminator = true;
        i += decoded.length;
    }
    return {start, end};
}

// Goes back over the non-word characters first and then over the word before them: in "ab  cd"
// offset 4 gives 0.
std::uint64_t prev_word_start(std::string_view text, std::uint64_t offset)
{
    std::size_t at = start_of_char(text, offset);
    while (at > 0 && !is_word_char_before(text, at))
        at = utf8::prev_boundary(text, at);
    while (is_word_char_before(text, at))
        at = utf8::prev_boundary(text, at);
    return at;
}

// Leaves the current word, or a single other character, and then skips the spaces after it: in "ab
// cd" offset 1 goes to 2 and then to 4.
std::uint64_t next_word_start(std::string_view text, std::uint64_t offset)
{
    std::size_t at = start_of_char(text, offset);
    if (at >= text.size())
        return text.size();
    const char32_t c = char_at(text, at);
    // An apostrophe at the offset is stepped over alone, however word_char_class treats it.
    if (c != U'\'' && word_char_class(c)) {
        while (at < text.size() && is_word_char_at(text, at))
            at = utf8::next_boundary(text, at);
    } else {
        at = utf8::next_boundary(text, at);
    }
    while (at < text.size()) {
        const char32_t space = char_at(text, at);
        if (space != U' ' && space != U'\u00A0')
            break;
        at = utf8::next_boundary(text, at);
    }
    return at;
}

// Compares the records by value, not by shared handle, and the sizes before the elements, so that
// the indexing into `b` stays in range.
bool paragraph_content_eq(const Paragraph& a, const Paragraph& b)
{
    if (a.text() != b.text())
        return false;
    if (a.runs().size() != b.runs().size())
        return false;
    for (std::size_t i = 0; i < a.runs().size(); ++i) {
        if (!(a.runs()[i] == b.runs()[i]))
            return false;
    }
    if (!(a.props() == b.props()) || !(a.mark() == b.mark()))
        return false;
    if (a.objects().size() != b.objects().size())
        return false;
    for (std::size_t i = 0; i < a.objects().size(); ++i) {
        if (!(a.objects()[i] == b.objects()[i]))
            return false;
    }
    // Once both sections are known to be present or both absent, testing one pointer is enough
    // before dereferencing the two.
    if ((a.section() == nullptr) != (b.section() == nullptr))
        return false;
    return a.section() == nullptr || *a.section() == *b.section();
}

}
