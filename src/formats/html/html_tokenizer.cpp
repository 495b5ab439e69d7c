/*
 * Cuts HTML text into tokens on demand: next_html_token looks at the byte under the lexer's
 * position, returns one token and moves the position past it, until the end is reached and it
 * returns nothing. The reading helpers take the position by reference and advance it themselves,
 * so the lexer holds all the state kept between calls. Malformed markup raises no error: a "<"
 * that opens nothing comes back as text, and an unclosed construct runs to the end of the input.
 * skip_past_ci moves the same position without producing a token, so a caller can jump over a
 * stretch between two calls.
 */
#include "formats/html/html_tokenizer.h"

#include "base/utf8.h"
#include "formats/html/html_entities.h"

#include <cstring>

namespace calvera::formats::html {

namespace {

bool is_html_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Other bytes end a tag name: in "<a_b>" the tag is "a" and "_b" is then read as an attribute.
bool is_name_char(char c) { return is_ascii_letter(c) || (c >= '0' && c <= '9') || c == ':' || c == '-'; }

// memchr scans a word at a time.
std::size_t find_byte(std::string_view text, std::size_t from, char byte)
{
    // The text size stands for "not found", so a caller can use the result as the end of a
    // substring without testing it first.
    if (from >= text.size())
        return text.size();
    const void* hit = std::memchr(text.data() + from, byte, text.size() - from);
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()) : text.size();
}

// Leaves the position on the first byte that is no name character; with no name there, the result
// is empty and the position unmoved.
std::string read_name(std::string_view text, std::size_t& position)
{
    std::string name;
    while (position < text.size() && is_name_char(text[position]))
        name += base::ascii_lower(text[position++]);
    return name;
}

void skip_spaces(std::string_view text, std::size_t& position)
{
    while (position < text.size() && is_html_space(text[position]))
        ++position;
}

StartTag read_start_tag(std::string_view text, std::size_t& position)
{
    StartTag tag;
    tag.name = read_name(text, position);
    while (position < text.size()) {
        skip_spaces(text, position);
        if (position >= text.size())
            break;
        const char c = text[position];
        // A slash makes the tag self-closing only right before ">"; elsewhere it just separates,
        // so "<a/b>" has the attribute "b".
        if (c == '/') {
            ++position;
            if (position < text.size() && text[position] == '>') {
                ++position;
                tag.self_closing = true;
                return tag;
            }
            continue;
        }
        if (c == '>') {
            ++position;
            return tag;
        }
        const std::size_t name_start = position;
        while (position < text.size()) {
            const char n = text[position];
            if (is_html_space(n) || n == '/' || n == '=' || n == '>')
                break;
            ++position;
        }
        // An "=" ends the name before it has begun, so without this step the loop would stay on
        // the same byte.
        if (position == name_start) {
            ++position;  // a stray "="
            continue;
        }
        HtmlAttr attr;
        attr.name = base::to_ascii_lower(text.substr(name_start, position - name_start));
        skip_spaces(text, position);
        if (position < text.size() && text[position] == '=') {
            ++position;
            skip_spaces(text, position);
            if (position < text.size() && (text[position] == '"' || text[position] == '\'')) {
                const char quote = text[position++];
                // With no closing quote the value takes the rest of the input, and the position
                // must then stop at the end, not one past it.
                const std::size_t close = find_byte(text, position, quote);
                attr.value = decode_char_refs(text.substr(position, close - position));
                position = close < text.size() ? close + 1 : close;
            } else {
                const std::size_t value_start = position;
                // A slash belongs to an unquoted value: "<a href=x/>" gives "x/", and the tag is
                // not self-closing.
                while (position < text.size() && !is_html_space(text[position]) && text[position] != '>')
                    ++position;
                attr.value = decode_char_refs(text.substr(value_start, position - value_start));
            }
        }
        // Tested after the value is read, so a dropped attribute still moves the position on.
        if (tag.attrs.size() < kMaxHtmlAttributes)
            tag.attrs.push_back(std::move(attr));
    }
    return tag;
}

}

std::optional<HtmlToken> next_html_token(HtmlLexer& lexer)
{
    const std::string_view text = lexer.text;
    std::size_t& p = lexer.position;
    if (p >= text.size())
        return std::nullopt;
    if (text[p] != '<') {
        const std::size_t end = find_byte(text, p, '<');
        Text run{decode_char_refs(text.substr(p, end - p))};
        p = end;
        return run;
    }
    const std::string_view rest = text.substr(p);
    if (rest.starts_with("<!--")) {
        p += 4;
        // The four bytes just matched lie within the text, so the subtraction cannot wrap.
        if (text.size() - p < 3) {
            p = text.size();
        } else {
            const std::size_t close = text.find("-->", p);
            p = close == std::string_view::npos ? text.size() : close + 3;
        }
        return Text{};
    }
    if (rest.size() == 1) {
        ++p;
        return Text{"<"};
    }
    if (rest[1] == '!' || rest[1] == '?') {
        const std::size_t close = find_byte(text, p, '>');
        p = close < text.size() ? close + 1 : close;
        return Text{};
    }
    if (rest[1] == '/') {
        std::size_t name_at = p + 2;
        std::string name = read_name(text, name_at);
        if (name.empty()) {
            p += 2;
            return Text{"</"};
        }
        // Whatever follows the name is skipped up to ">", so "</p class=x>" simply ends "p".
        const std::size_t close = find_byte(text, p, '>');
        p = close < text.size() ? close + 1 : close;
        return EndTag{std::move(name)};
    }
    if (is_ascii_letter(rest[1])) {
        ++p;
        return read_start_tag(text, p);
    }
    ++p;
    return Text{"<"};
}

void skip_past_ci(HtmlLexer& lexer, std::string_view needle)
{
    const std::string_view text = lexer.text;
    if (needle.empty() || lexer.position >= text.size()) {
        lexer.position = text.size();
        return;
    }
    // Search for the first byte in both cases, then compare the rest.
    const char first_lower = base::ascii_lower(needle.front());
    const char first_upper = base::ascii_upper(needle.front());
    std::size_t at = lexer.position;
    while (at + needle.size() <= text.size()) {
        const std::size_t lower_hit = find_byte(text, at, first_lower);
        // A needle such as "</script" starts with a byte that has no case, so one scan is enough.
        const std::size_t hit = first_lower == first_upper ? lower_hit
                                                           : std::min(lower_hit, find_byte(text, at, first_upper));
        if (hit + needle.size() > text.size())
            break;
        if (base::equals_ignore_ascii_case(text.substr(hit, needle.size()), needle)) {
            lexer.position = hit + needle.size();
            return;
        }
        at = hit + 1;
    }
    lexer.position = text.size();
}

std::optional<std::string_view> attr_value(const std::vector<HtmlAttr>& attrs, std::string_view name)
{
    // The view returned points into the attribute's own string and lasts only while the vector is
    // unchanged.
    for (const HtmlAttr& attr : attrs) {
        if (attr.name == name)
            return attr.value;
    }
    return std::nullopt;
}

}
