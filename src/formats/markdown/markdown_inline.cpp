// The inline syntax of Markdown: escapes, character references, code spans, emphasis after the
// delimiter-run rules, strikethrough, inline links and pictures, autolinks and two HTML tags.

#include "base/utf8.h"
#include "formats/flow/pictures.h"
#include "formats/html/html_entities.h"
#include "formats/markdown/markdown_reader.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>

namespace calvera::formats::markdown {

namespace {

using flow::FlowInline;
using flow::SpanStyle;
namespace utf8 = base::utf8;

// Besides a failed search this value marks an unmatched "[" in brackets_, the end of the prev
// chain and an unset bottom in resolve_emphasis, so no real position may take it.
constexpr std::size_t kNoMatch = static_cast<std::size_t>(-1);

bool is_ascii_punct(char c)
{
    // Bytes of multi-byte UTF-8 characters fall outside these ranges whether char is signed or
    // not, so they are never taken for punctuation here.
    return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126);
}

bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

bool is_alnum(char32_t c)
{
    if (c < 0x80)
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const auto u = static_cast<UChar32>(c);
    // The numeric type lets in characters such as ½ that have a number value without being
    // alphabetic.
    return u_hasBinaryProperty(u, UCHAR_ALPHABETIC) || u_getIntPropertyValue(u, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool is_punct(char32_t c)
{
    if (c < 0x80 && is_ascii_punct(static_cast<char>(c)))
        return true;
    // Beyond ASCII, whatever is not a letter, number, whitespace or control counts as punctuation,
    // so symbols such as € affect the flanking tests in try_delimiter_run as a quote mark would.
    return !is_alnum(c) && !base::is_unicode_whitespace(c) && !is_control(c);
}

// The values index opens, closes and the counters in build(), which reads slot 0 as italic, 1 as
// bold and 2 as strike; a new order here must be carried over there.
enum class Mark : std::uint8_t { Emphasis, Strong, Strike };
constexpr std::size_t kMarkCount = 3;

// One unbroken run of "*", "_" or "~". The initial length stays fixed because the rule of three
// compares original lengths, while remaining falls as pairs are made; what is left of it at the
// end comes out as literal characters.
struct DelimiterRun {
    char ch = '*';
    std::size_t initial = 0;
    std::size_t remaining = 0;
    bool can_open = false;
    bool can_close = false;
    // How many of each mark the run opens and closes: the order among them does not matter, as
    // each mark only counts how deep it is.
    std::array<std::uint32_t, kMarkCount> opens{};
    std::array<std::uint32_t, kMarkCount> closes{};
};

// Items are small handles: the text of most of them is a stretch of the paragraph itself, and a
// paragraph has hundreds of them, so copying strings and styles into each would cost more than
// the parsing does.
struct Item {
    // The kind decides which container index points into: the styles, finished_ or runs_. Only
    // Text items use begin and size.
    enum class Kind : std::uint8_t { Text, Finished, Delimiter } kind = Kind::Text;
    bool owned = false;       // Text: in the parser's own buffer rather than in the paragraph
    std::uint32_t index = 0;  // Text: the style; Finished: the inline; Delimiter: the run
    std::size_t begin = 0;    // Text: where its bytes start
    std::size_t size = 0;
};

struct LinkTail {
    std::size_t end = 0;  // just after the ")"
    std::string destination;
};

std::string unescape_backslashes(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && is_ascii_punct(text[i + 1]))
            continue;
        out += text[i];
    }
    return out;
}

std::size_t find_ascii_case(std::string_view haystack, std::string_view needle, std::size_t from)
{
    if (needle.size() > haystack.size())
        return std::string_view::npos;
    for (std::size_t i = from; i + needle.size() <= haystack.size(); ++i) {
        if (base::equals_ignore_ascii_case(haystack.substr(i, needle.size()), needle))
            return i;
    }
    return std::string_view::npos;
}

// Finds the value of an attribute, matching its name in any ASCII case. A hit must follow
// whitespace and lead to "=", so for "id" the tag a data-id="x" id="y" gives "y": the first hit
// follows a hyphen and is passed over. An empty value is returned as an empty string, not as
// nullopt.
std::optional<std::string> tag_attribute_value(std::string_view tag, std::string_view name)
{
    std::size_t from = 0;
    while (true) {
        const std::size_t at = find_ascii_case(tag, name, from);
        if (at == std::string_view::npos)
            return std::nullopt;
        // Moving on before the checks lets each continue below resume after the rejected hit
        // instead of finding it again forever.
        from = at + 1;
        if (at == 0 || !is_ascii_space(tag[at - 1]))
            continue;
        std::size_t p = at + name.size();
        while (p < tag.size() && is_ascii_space(tag[p]))
            ++p;
        if (p >= tag.size() || tag[p] != '=')
            continue;
        ++p;
        while (p < tag.size() && is_ascii_space(tag[p]))
            ++p;
        if (p < tag.size() && (tag[p] == '"' || tag[p] == '\'')) {
            const std::size_t close = tag.find(tag[p], p + 1);
            // An opening quote without its partner ends the whole search rather than falling back
            // to the unquoted form.
            if (close == std::string_view::npos)
                return std::nullopt;
            return std::string(tag.substr(p + 1, close - p - 1));
        }
        std::size_t end = p;
        while (end < tag.size() && !is_ascii_space(tag[end]) && tag[end] != '>')
            ++end;
        return std::string(tag.substr(p, end - p));
    }
}

// Parses one stretch of inline text in three steps. scan() cuts the text into items and notes the
// delimiter runs, resolve_emphasis() pairs those runs, and build() walks the items in order,
// turning marks on and off as it passes each run. Emphasis must wait for the second step because a
// run's role depends on later ones. An object serves for one run(), since build() moves the
// finished inlines out. The text and base style are only referred to and must outlive it.
class InlineParser {
public:
    InlineParser(std::string_view text, const SpanStyle& base, std::size_t depth)
        : text_(text), base_(base), depth_(depth), budget_(saturating_budget(text.size()))
    {
        index_backticks();
    }

    std::vector<FlowInline> run()
    {
        scan();
        resolve_emphasis();
        return build();
    }

private:
    // The allowance grows with the text and has a fixed part for short ones: 1000 bytes give 1000
    // * 8 + 8192 = 16192. The test beforehand keeps the multiplication from wrapping round to a
    // small number.
    static std::uint64_t saturating_budget(std::size_t size)
    {
        const std::uint64_t n = size;
        if (n > (UINT64_MAX - 8192) / 8)
            return UINT64_MAX;
        return n * 8 + 8192;
    }

    // Stops at zero, since an unsigned budget going below it would become huge. Zero is the state
    // in which try_link and parse_link_tail give up at once.
    void spend(std::size_t amount) { budget_ -= std::min<std::uint64_t>(budget_, amount); }

    // Records whole runs, sorted by length and then start, so that closing runs are found by
    // binary search. In "`` a ` b ``" the entries become (1,5), (2,0), (2,9), and a search for
    // length 2 from position 2 lands on (2,9), passing the single backtick.
    void index_backticks()
    {
        for (std::size_t i = 0; i < text_.size();) {
            if (text_[i] != '`') {
                ++i;
                continue;
            }
            const std::size_t start = i;
            while (i < text_.size() && text_[i] == '`')
                ++i;
            backticks_.emplace_back(i - start, start);
        }
        std::sort(backticks_.begin(), backticks_.end());
    }

    // The start of the first run of exactly `length` backticks at or after `from`.
    std::size_t find_closing_backticks(std::size_t length, std::size_t from) const
    {
        const auto it = std::lower_bound(backticks_.begin(), backticks_.end(), std::pair{length, from});
        // The lower bound may already belong to a longer run, which does not close this one.
        if (it == backticks_.end() || it->first != length)
            return kNoMatch;
        return it->second;
    }

    std::size_t run_length(std::size_t at, char c) const
    {
        std::size_t end = at;
        while (end < text_.size() && text_[end] == c)
            ++end;
        return end - at;
    }

    // Index 0 stands for base_, which is not stored in styles_; index k above 0 means styles_[k -
    // 1].
    static constexpr std::uint32_t kBaseStyle = 0;

    const SpanStyle& style_at(std::uint32_t index) const { return index == kBaseStyle ? base_ : styles_[index - 1]; }

    std::uint32_t add_style(SpanStyle style)
    {
        styles_.push_back(std::move(style));
        // The size after the push is the new index, because the stored styles are numbered from 1.
        return static_cast<std::uint32_t>(styles_.size());
    }

    // Made on first use and then shared, so code spans have one index between them. The base index
    // can double as "not made yet" because add_style never returns 0.
    std::uint32_t code_style()
    {
        if (code_style_ == kBaseStyle) {
            SpanStyle style = base_;
            style.code = true;
            code_style_ = add_style(std::move(style));
        }
        return code_style_;
    }

    // Text that stands in the paragraph as it is, from `begin` on.
    void push_slice(std::size_t begin, std::size_t size, std::uint32_t style)
    {
        if (size == 0)
            return;
        if (!items_.empty()) {
            Item& last = items_.back();
            // Only bytes that directly follow the last item extend it. For "a\*b" the item "a"
            // ends at 1 and the star starts at 2, so a new item begins; the "b" at 3 then joins
            // the star.
            if (last.kind == Item::Kind::Text && !last.owned && last.index == style && last.begin + last.size == begin) {
                last.size += size;
                return;
            }
        }
        items_.push_back(Item{Item::Kind::Text, false, style, begin, size});
    }

    // Text the syntax made: decoded references, code with its line ends as spaces, descriptions.
    void push_owned(std::string_view text, std::uint32_t style)
    {
        if (text.empty())
            return;
        if (!items_.empty()) {
            Item& last = items_.back();
            // When the last item is owned, its bytes are the tail of buffer_, because the buffer
            // grows only in this method. Appending to both therefore keeps the item in one piece.
            if (last.kind == Item::Kind::Text && last.owned && last.index == style) {
                buffer_ += text;
                last.size += text.size();
                return;
            }
        }
        // The item is made before the buffer grows, so the old size is where its text starts.
        // Offsets are kept rather than views because growth can move the buffer.
        items_.push_back(Item{Item::Kind::Text, true, style, buffer_.size(), text.size()});
        buffer_ += text;
    }

    void push_finished(FlowInline inl)
    {
        items_.push_back(Item{Item::Kind::Finished, false, static_cast<std::uint32_t>(finished_.size()), 0, 0});
        finished_.push_back(std::move(inl));
    }

    // A view into buffer_ lasts only until the next push_owned, so this is for use once scanning
    // is over.
    std::string_view item_text(const Item& item) const
    {
        return item.owned ? std::string_view(buffer_).substr(item.begin, item.size) : text_.substr(item.begin, item.size);
    }

    // Turns the plain text gathered since pending_ into an item. The try_ methods call it only
    // once their match is certain, as nothing takes an item back, and before pushing their own
    // items, so that the order of the text is kept.
    void flush(std::size_t upto)
    {
        if (upto > pending_)
            push_slice(pending_, upto - pending_, kBaseStyle);
        pending_ = upto;
    }

    // Each try_ method returns the position just after what it consumed, or kNoMatch with the
    // items untouched. In the second case the character simply stays in the pending text.
    void scan()
    {
        std::size_t i = 0;
        while (i < text_.size()) {
            const char c = text_[i];
            std::size_t next = kNoMatch;
            switch (c) {
            case '\\':
                next = try_escape(i);
                break;
            case '&':
                next = try_char_ref(i);
                break;
            case '`':
                next = try_code_span(i);
                // A run without a partner is passed over whole. In "``a`", stepping one byte would
                // make the second backtick look like a run of one and pair it with the last.
                if (next == kNoMatch) {
                    i += run_length(i, '`');
                    continue;
                }
                break;
            case '*':
            case '_':
            case '~':
                next = try_delimiter_run(i);
                // The whole run is skipped here too, as otherwise the last two tildes of "~~~"
                // would be read as a strikethrough mark.
                if (next == kNoMatch) {
                    i += run_length(i, c);
                    continue;
                }
                break;
            case '!':
                // If the picture fails, only the "!" is passed, and the "[" is then tried as a
                // link.
                if (i + 1 < text_.size() && text_[i + 1] == '[')
                    next = try_link(i, true);
                break;
            case '[':
                next = try_link(i, false);
                break;
            case '<':
                next = try_angle(i);
                break;
            default:
                break;
            }
            if (next == kNoMatch) {
                ++i;
                continue;
            }
            i = next;
            // Jumps over the syntax just consumed, so its characters do not reach the output with
            // the next flush.
            pending_ = i;
        }
        flush(text_.size());
    }

    // The character after the backslash is pushed as text and scanning resumes behind it, so it
    // cannot start any syntax. A backslash before anything but ASCII punctuation stays as it is.
    std::size_t try_escape(std::size_t i)
    {
        if (i + 1 >= text_.size() || !is_ascii_punct(text_[i + 1]))
            return kNoMatch;
        flush(i);
        push_slice(i + 1, 1, kBaseStyle);
        return i + 2;
    }

    std::size_t try_char_ref(std::size_t i)
    {
        // The bound keeps a text full of ampersands from being searched to its end for each one.
        const std::size_t limit = std::min(text_.size(), i + kMaxCharRefSearch);
        const std::size_t semi = text_.substr(0, limit).find(';', i + 1);
        if (semi == std::string_view::npos)
            return kNoMatch;
        auto decoded = html::decode_char_ref(text_.substr(i + 1, semi - i - 1));
        if (!decoded)
            return kNoMatch;
        flush(i);
        // Decoded text goes straight to an item and is not scanned, so a star written as a
        // reference does not open emphasis.
        push_owned(*decoded, kBaseStyle);
        return semi + 1;
    }

    std::size_t try_code_span(std::size_t i)
    {
        const std::size_t n = run_length(i, '`');
        const std::size_t close = find_closing_backticks(n, i + n);
        if (close == kNoMatch)
            return kNoMatch;
        // Line ends inside code are spaces, here and in the stripping of one space at each end.
        std::size_t begin = i + n;
        std::size_t end = close;
        const std::string_view raw = text_.substr(begin, end - begin);
        const auto is_space = [](char c) { return c == ' ' || c == '\n'; };
        const bool blank = raw.find_first_not_of(" \n") == std::string_view::npos;
        // One space goes from each end, which lets code start or end with a backtick: "`` `a` ``"
        // yields `a` with its own backticks. Content of nothing but spaces is kept whole.
        if (raw.size() > 1 && is_space(raw.front()) && is_space(raw.back()) && !blank) {
            ++begin;
            --end;
        }
        flush(i);
        // Only content with a line end needs a changed copy; the rest can point into the
        // paragraph.
        if (raw.find('\n') == std::string_view::npos) {
            push_slice(begin, end - begin, code_style());
        } else {
            std::string content(text_.substr(begin, end - begin));
            std::replace(content.begin(), content.end(), '\n', ' ');
            push_owned(content, code_style());
        }
        return close + n;
    }

    char32_t char_before(std::size_t i) const
    {
        // Both ends of the text count as whitespace, here and in char_at. Link text is parsed as a
        // text of its own, so a star right after its "[" can open emphasis.
        if (i == 0)
            return U' ';
        return utf8::decode(text_, utf8::prev_boundary(text_, i)).scalar;
    }

    char32_t char_at(std::size_t i) const
    {
        if (i >= text_.size())
            return U' ';
        return utf8::decode(text_, i).scalar;
    }

    std::size_t try_delimiter_run(std::size_t i)
    {
        const char c = text_[i];
        const std::size_t n = run_length(i, c);
        // Only a run of exactly two tildes is a mark; one, three or more remain text.
        if (c == '~' && n != 2)
            return kNoMatch;
        const char32_t before = char_before(i);
        const char32_t after = char_at(i + n);
        const bool before_space = base::is_unicode_whitespace(before);
        const bool after_space = base::is_unicode_whitespace(after);
        const bool before_punct = is_punct(before);
        const bool after_punct = is_punct(after);
        // A run can open when it leans on what follows and close when it leans on what precedes.
        // In a*"b" the star has a letter before and a quote after, so left is false and right is
        // true: it may close but not open.
        const bool left = !after_space && (!after_punct || before_space || before_punct);
        const bool right = !before_space && (!before_punct || after_space || after_punct);
        bool can_open = left;
        bool can_close = right;
        // Underscores inside a word do nothing. In snake_case the run is both left and right with
        // a letter before and after, so both flags become false and it stays text.
        if (c == '_') {
            can_open = left && (!right || before_punct);
            can_close = right && (!left || after_punct);
        }
        if (!can_open && !can_close)
            return kNoMatch;
        flush(i);
        DelimiterRun run;
        run.ch = c;
        run.initial = n;
        run.remaining = n;
        run.can_open = can_open;
        run.can_close = can_close;
        // Runs are stored in text order, which resolve_emphasis relies on when it walks back from
        // a closer.
        items_.push_back(Item{Item::Kind::Delimiter, false, static_cast<std::uint32_t>(runs_.size()), 0, 0});
        runs_.push_back(run);
        return i + n;
    }

    // The "]" matching the "[" at `open`, or kNoMatch.
    std::size_t match_bracket(std::size_t open)
    {
        // Failures are remembered as well as matches, so a "[" already settled by an earlier walk
        // costs one lookup.
        if (const auto it = brackets_.find(open); it != brackets_.end())
            return it->second;
        std::vector<std::size_t> stack{open};
        std::size_t j = open + 1;
        while (j < text_.size()) {
            // Giving up here charges more than is left, so the budget drops to zero and no further
            // links are tried in this text.
            if (j - open > budget_) {
                spend(text_.size() - open);
                return kNoMatch;
            }
            const char c = text_[j];
            if (c == '\\') {
                // The escaped character is skipped unread, so "\]" closes nothing. This may step
                // past the end, which the loop condition handles.
                j += 2;
            } else if (c == '`') {
                const std::size_t n = run_length(j, '`');
                const std::size_t close = find_closing_backticks(n, j + n);
                // A code span is jumped as a unit, so the bracket inside "[a `]` b]" does not end
                // the link text.
                j = close == kNoMatch ? j + n : close + n;
            } else if (c == '[') {
                stack.push_back(j);
                ++j;
            } else if (c == ']') {
                // The stack cannot be empty here, since open lies at its bottom and popping it
                // returns.
                const std::size_t top = stack.back();
                stack.pop_back();
                // Inner pairs met on the way are stored too. For "[a [b] c]" the walk from 0
                // records 3 to 5 and then 0 to 8, so the inner bracket needs no walk of its own.
                brackets_[top] = j;
                if (top == open) {
                    spend(j - open);
                    return j;
                }
                ++j;
            } else {
                ++j;
            }
        }
        // Whatever is still on the stack at the end of the text has no partner. Noting that for
        // all of them makes a long row of "[" cost one walk instead of one each.
        for (const std::size_t unmatched : stack)
            brackets_[unmatched] = kNoMatch;
        spend(text_.size() - open);
        return kNoMatch;
    }

    void skip_space(std::size_t& p) const
    {
        while (p < text_.size() && is_ascii_space(text_[p]))
            ++p;
    }

    // The "(destination title)" after the "]" at `close`.
    std::optional<LinkTail> parse_link_tail(std::size_t close)
    {
        if (close + 1 >= text_.size() || text_[close + 1] != '(' || budget_ == 0)
            return std::nullopt;
        // A failed attempt may have searched to the end of the text, so it is charged for all of
        // that.
        auto fail = [&]() -> std::optional<LinkTail> {
            spend(text_.size() - close);
            return std::nullopt;
        };
        std::size_t p = close + 2;
        skip_space(p);
        std::string_view raw;
        if (p < text_.size() && text_[p] == '<') {
            const std::size_t gt = text_.find('>', p + 1);
            if (gt == std::string_view::npos)
                return fail();
            raw = text_.substr(p + 1, gt - p - 1);
            // The form in angle brackets may hold spaces and parentheses, but not a line end.
            if (raw.find('\n') != std::string_view::npos)
                return fail();
            p = gt + 1;
        } else {
            const std::size_t start = p;
            // Counts open parentheses so that balanced ones belong to the destination. In
            // "(a(b)c)" the first ")" brings the count from 1 to 0, and the second, met at 0, ends
            // the destination "a(b)c".
            std::size_t parens = 0;
            while (p < text_.size()) {
                const char c = text_[p];
                if (is_ascii_space(c))
                    break;
                if (c == '\\' && p + 1 < text_.size()) {
                    p += 2;
                    continue;
                }
                if (c == '(') {
                    ++parens;
                } else if (c == ')') {
                    if (parens == 0)
                        break;
                    --parens;
                }
                ++p;
            }
            raw = text_.substr(start, p - start);
        }
        skip_space(p);
        // A title must have its closing mark for the link to count, but its text is not kept.
        if (p < text_.size() && (text_[p] == '"' || text_[p] == '\'' || text_[p] == '(')) {
            const char closer = text_[p] == '(' ? ')' : text_[p];
            const std::size_t end = text_.find(closer, p + 1);
            if (end == std::string_view::npos)
                return fail();
            p = end + 1;
            skip_space(p);
        }
        if (p >= text_.size() || text_[p] != ')')
            return fail();
        spend(p + 1 - close);
        return LinkTail{p + 1, unescape_backslashes(raw)};
    }

    // Handles both forms; they differ only in the "!" before the bracket until the tail has been
    // read. The content is parsed by a new parser one level deeper, and the depth limit is what
    // bounds that recursion. Beyond the limit, or with the budget spent, brackets stay text.
    std::size_t try_link(std::size_t i, bool image)
    {
        if (depth_ >= kMaxMarkdownDepth || budget_ == 0)
            return kNoMatch;
        const std::size_t open = image ? i + 1 : i;
        const std::size_t close = match_bracket(open);
        if (close == kNoMatch)
            return kNoMatch;
        auto tail = parse_link_tail(close);
        if (!tail)
            return kNoMatch;
        const std::string_view inner = text_.substr(open + 1, close - open - 1);
        if (!image) {
            // Links do not nest: within link text an inner "[b](c)" is left as plain characters.
            if (base_.link)
                return kNoMatch;
            SpanStyle style = base_;
            style.link = tail->destination;
            // Delimiter runs inside the link text are paired by that parser alone, so a star in it
            // cannot close one outside. Marks around the link are added later, in build().
            auto inlines = parse_markdown_inline(inner, style, depth_ + 1);
            flush(i);
            for (auto& inl : inlines)
                push_finished(std::move(inl));
            return tail->end;
        }
        std::string description;
        // Only the text of spans is gathered, so styles, pictures and bookmarks inside the
        // description are dropped. The plain style carries no link, which is why "![a [b](c)](d)"
        // gives "a b".
        for (const auto& inl : parse_markdown_inline(inner, SpanStyle{}, depth_ + 1)) {
            if (const auto* span = std::get_if<flow::FlowSpan>(&inl.value))
                description += span->text;
        }
        flush(i);
        std::optional<flow::FlowImage> picture;
        const std::string_view destination = base::trim_whitespace(tail->destination);
        // Only data URLs with a comma are tried as pictures. For other destinations, or when the
        // bytes yield no picture, the description takes its place as text.
        if (base::equals_ignore_ascii_case(destination.substr(0, 5), "data:") &&
            destination.find(',') != std::string_view::npos) {
            if (auto bytes = flow::data_url_bytes(destination))
                picture = flow::image_from_bytes(std::move(*bytes), false, false, 0, 0, description);
        }
        if (picture)
            push_finished(FlowInline{std::move(*picture)});
        else
            push_owned(description, kBaseStyle);
        return tail->end;
    }

    std::size_t try_angle(std::size_t i)
    {
        const std::size_t limit = std::min(text_.size(), i + 1 + kMaxTagSearch);
        const std::size_t gt = text_.substr(0, limit).find('>', i + 1);
        if (gt == std::string_view::npos)
            return kNoMatch;
        const std::string_view inner = text_.substr(i + 1, gt - i - 1);
        // An autolink holds no space, line end or "<", which keeps tags with attributes out of
        // this branch.
        const bool plain = inner.find_first_of(" \n<") == std::string_view::npos;
        const bool has_at = inner.find('@') != std::string_view::npos;
        if (plain && (inner.find("://") != std::string_view::npos ||
                      base::equals_ignore_ascii_case(inner.substr(0, 7), "mailto:") ||
                      (has_at && inner.find('/') == std::string_view::npos))) {
            SpanStyle style = base_;
            // A bare mail address needs the scheme added: <a@b> links to mailto:a@b, while
            // <mailto:a@b> already has its colon and is used as it stands.
            if (has_at && inner.find(':') == std::string_view::npos)
                style.link = "mailto:" + std::string(inner);
            else
                style.link = std::string(inner);
            flush(i);
            push_slice(i + 1, inner.size(), add_style(std::move(style)));
            return gt + 1;
        }
        const std::string lower = base::to_ascii_lower(inner);
        std::string_view name = lower;
        while (name.ends_with('/'))
            name.remove_suffix(1);
        // Accepts br, br/ and "BR /" alike. The break becomes a newline character within the text,
        // not an inline of its own.
        if (base::trim_whitespace(name) == "br") {
            flush(i);
            push_owned("\n", kBaseStyle);
            return gt + 1;
        }
        // Only an empty anchor, closed straight after the tag, is taken. Its name is read from
        // inner rather than lower to keep its case, with id preferred to name; an anchor with
        // neither disappears from the output.
        if (lower.starts_with("a ") && base::equals_ignore_ascii_case(text_.substr(gt + 1, 4), "</a>")) {
            flush(i);
            auto value = tag_attribute_value(inner, "id");
            if (!value)
                value = tag_attribute_value(inner, "name");
            if (value)
                push_finished(FlowInline{FlowInline::Bookmark{std::move(*value)}});
            return gt + 1 + 4;
        }
        return kNoMatch;
    }

    static std::size_t char_slot(char c) { return c == '*' ? 0 : c == '_' ? 1 : 2; }

    // Takes closers from left to right and looks back from each for the nearest run that fits,
    // repeating until the closer is used up or finds none. Only counts are recorded on the runs;
    // the text is not touched.
    void resolve_emphasis()
    {
        // prev[d]: the nearest earlier delimiter run still in consideration, or kNoMatch.
        std::vector<std::size_t> prev(runs_.size());
        for (std::size_t d = 0; d < runs_.size(); ++d)
            prev[d] = d == 0 ? kNoMatch : d - 1;
        // Where the last failed search for a character, can-open state and length mod 3 ended.
        std::array<std::size_t, 18> bottom{};
        bottom.fill(kNoMatch);
        for (std::size_t ci = 0; ci < runs_.size(); ++ci) {
            DelimiterRun& closer = runs_[ci];
            if (!closer.can_close)
                continue;
            while (closer.remaining > 0) {
                // Gives 3 characters * 2 states * 3 remainders = 18 keys, the highest being 2 * 6
                // + 3 + 2 = 17. Closers with one key accept the same openers, so a failed search
                // by one also holds for the next.
                const std::size_t key = char_slot(closer.ch) * 6 + (closer.can_open ? 3 : 0) + closer.initial % 3;
                const std::size_t floor = bottom[key];
                std::size_t found = kNoMatch;
                for (std::size_t oi = prev[ci]; oi != kNoMatch && (floor == kNoMatch || oi > floor); oi = prev[oi]) {
                    const DelimiterRun& opener = runs_[oi];
                    if (opener.ch != closer.ch || !opener.can_open || opener.remaining == 0)
                        continue;
                    if (closer.ch == '~' && (opener.remaining < 2 || closer.remaining < 2))
                        continue;
                    // The rule of three: when either run could both open and close, lengths that
                    // add up to a multiple of 3 do not pair unless both are multiples themselves.
                    // In "*a**b*" the middle run is refused with both neighbours (1 + 2 and 2 +
                    // 1), so the outer stars pair and "**" stays text.
                    if ((opener.can_close || closer.can_open) && (opener.initial + closer.initial) % 3 == 0 &&
                        !(opener.initial % 3 == 0 && closer.initial % 3 == 0))
                        continue;
                    found = oi;
                    break;
                }
                if (found == kNoMatch) {
                    // Later closers with this key need not look at the runs up to here again.
                    bottom[key] = ci == 0 ? kNoMatch : ci - 1;
                    break;
                }
                DelimiterRun& opener = runs_[found];
                Mark mark = Mark::Emphasis;
                std::size_t used = 1;
                if (closer.ch == '~') {
                    mark = Mark::Strike;
                    used = 2;
                } else if (opener.remaining >= 2 && closer.remaining >= 2) {
                    mark = Mark::Strong;
                    used = 2;
                }
                ++opener.opens[static_cast<std::size_t>(mark)];
                ++closer.closes[static_cast<std::size_t>(mark)];
                opener.remaining -= used;
                closer.remaining -= used;
                // Takes the runs between the pair out of consideration, so marks cannot cross. In
                // "*a ~~b* c~~" the first tildes are cut off when the stars pair, and the last
                // ones find no opener.
                prev[ci] = found;
            }
        }
    }

    // Adjacent text of one style becomes one span; a span equal in style to the one before it
    // joins that one, as flow::push_text_run does.
    class SpanBuilder {
    public:
        explicit SpanBuilder(std::vector<FlowInline>& out) : out_(out) {}

        // `key` names the style for as long as no other text comes between: equal keys, equal styles.
        void add(std::string_view text, std::uint64_t key, const auto& make_style)
        {
            if (text.empty())
                return;
            // The style is built only when the key changes, not for each piece of text.
            if (!pending_ || key != key_) {
                finish();
                pending_ = true;
                key_ = key;
                style_ = make_style();
            }
            text_ += text;
        }

        void add_span(std::string&& text, SpanStyle&& style)
        {
            // Waiting text must go out first, or it would land after this span.
            finish();
            emit(std::move(text), std::move(style));
        }

        void add_inline(FlowInline&& inl)
        {
            finish();
            out_.push_back(std::move(inl));
        }

        void finish()
        {
            if (!pending_)
                return;
            pending_ = false;
            emit(std::move(text_), std::move(style_));
            // When emit joins the text to the previous span it copies and leaves text_ full, so
            // without this the same text would come out again with the next span.
            text_.clear();
        }

    private:
        void emit(std::string&& text, SpanStyle&& style)
        {
            if (text.empty())
                return;
            if (!out_.empty()) {
                if (auto* last = std::get_if<flow::FlowSpan>(&out_.back().value); last && last->style == style) {
                    last->text += text;
                    return;
                }
            }
            out_.push_back(FlowInline{flow::FlowSpan{std::move(text), std::move(style)}});
        }

        std::vector<FlowInline>& out_;
        bool pending_ = false;
        std::uint64_t key_ = 0;
        std::string text_;
        SpanStyle style_;
    };

    // Replays the items with a depth counter for each mark. Text gets its own style plus the marks
    // whose depth is above zero.
    std::vector<FlowInline> build()
    {
        std::vector<FlowInline> out;
        SpanBuilder spans(out);
        std::array<std::size_t, kMarkCount> counters{};
        const auto marks = [&] {
            // One bit for each mark, placed below the style index in the key. Style 2 inside
            // italic and strike gives 2 * 8 + 5 = 21.
            return std::uint64_t{counters[0] > 0} | std::uint64_t{counters[1] > 0} << 1 |
                   std::uint64_t{counters[2] > 0} << 2;
        };
        const auto styled = [&](const SpanStyle& style) {
            SpanStyle result = style;
            // Marks only add to a style, so a base that is already bold stays bold outside any
            // run.
            result.italic = result.italic || counters[0] > 0;
            result.bold = result.bold || counters[1] > 0;
            result.strike = result.strike || counters[2] > 0;
            return result;
        };
        const auto add_text = [&](std::string_view text, std::uint32_t style) {
            spans.add(text, std::uint64_t{style} << 3 | marks(), [&] { return styled(style_at(style)); });
        };
        for (const Item& item : items_) {
            switch (item.kind) {
            case Item::Kind::Text:
                add_text(item_text(item), item.index);
                break;
            case Item::Kind::Finished: {
                FlowInline& finished = finished_[item.index];
                if (auto* span = std::get_if<flow::FlowSpan>(&finished.value))
                    spans.add_span(std::move(span->text), styled(span->style));
                else
                    spans.add_inline(std::move(finished));
                break;
            }
            case Item::Kind::Delimiter: {
                const DelimiterRun& run = runs_[item.index];
                // The order matters: closes first, then leftover characters, then opens. In "**a*"
                // one star is left over on the first run and must come out before italic starts.
                for (std::size_t m = 0; m < kMarkCount; ++m)
                    counters[m] -= std::min<std::size_t>(counters[m], run.closes[m]);
                // Characters of a run that found no partner are text where they stand, in the base
                // style: the style of the text before them would make the stars after a code span
                // code, or those after an autolink part of the link.
                if (run.remaining > 0)
                    add_text(std::string(run.remaining, run.ch), kBaseStyle);
                for (std::size_t m = 0; m < kMarkCount; ++m)
                    counters[m] += run.opens[m];
                break;
            }
            }
        }
        // Without this the last stretch of text would stay in the builder.
        spans.finish();
        return out;
    }

    std::string_view text_;
    const SpanStyle& base_;
    std::size_t depth_;
    // Bytes the link and bracket searches may still walk. Once it is zero, links and pictures stay
    // text, while the other syntax goes on working.
    std::uint64_t budget_;
    // Where the plain text not yet in items_ begins.
    std::size_t pending_ = 0;
    std::vector<std::pair<std::size_t, std::size_t>> backticks_;  // (length, start), sorted
    // The position of each settled "[" with that of its "]", or kNoMatch.
    std::unordered_map<std::size_t, std::size_t> brackets_;
    std::vector<Item> items_;
    std::vector<DelimiterRun> runs_;
    std::vector<FlowInline> finished_;
    std::vector<SpanStyle> styles_;  // past the base style, which is index 0
    std::uint32_t code_style_ = kBaseStyle;
    std::string buffer_;
};

}

// Also called from try_link for link text and descriptions, with depth one higher. The parser
// lives only for this call and the returned spans own their text, so the input may go away
// afterwards.
std::vector<FlowInline> parse_markdown_inline(std::string_view text, const SpanStyle& base, std::size_t depth)
{
    return InlineParser(text, base, depth).run();
}

}
