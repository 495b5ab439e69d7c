#include "xml/xml_parse_internal.h"

#include "base/try.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

namespace calvera::xml::parse_detail {

namespace {

std::size_t doctype_end(std::string_view s, std::size_t from)
{
    char quote = 0;
    std::size_t brackets = 0;
    for (std::size_t i = from; i < s.size(); ++i) {
        char c = s[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[') {
            ++brackets;
        } else if (c == ']') {
            if (brackets > 0)
                --brackets;
        } else if (c == '>' && brackets == 0) {
            return i;
        }
    }
    return std::string_view::npos;
}

constexpr std::size_t kUnclosed = std::string_view::npos;

// Reads the attributes of a start tag from `from` (just after the element name) to its '>'. What
// the tree parser would refuse but files in the wild carry, and what the format's readers have always
// passed over, is repaired: a key without "=" or without a value, an unquoted value, and stray bytes
// are cut out; attributes written without a blank between them get one. Returns the offset of the
// '>' and whether the tag is empty, or kUnclosed when the input ends inside the tag.
std::size_t scan_attributes(std::string_view s, std::size_t from, std::vector<Repair>& repairs, bool& empty)
{
    std::size_t j = from;
    bool after_value = false;
    auto token_end = [&](std::size_t k) {
        while (k < s.size() && !has_class(s[k], kTagStop))
            ++k;
        return k;
    };
    while (true) {
        std::size_t blank = j;
        while (j < s.size() && is_space(s[j]))
            ++j;
        if (j >= s.size())
            return kUnclosed;
        char c = s[j];
        if (c == '>') {
            empty = false;
            return j;
        }
        if (c == '/') {
            if (j + 1 < s.size() && s[j + 1] == '>') {
                empty = true;
                return j + 1;
            }
            repairs.push_back({j, j + 1, {}});
            ++j;
            after_value = false;
            continue;
        }
        if (!is_name_start(c)) {
            auto end = std::max(token_end(j), j + 1);
            repairs.push_back({j, end, {}});
            j = end;
            after_value = false;
            continue;
        }
        std::size_t key_begin = j;
        while (j < s.size() && is_name_char(s[j]))
            ++j;
        std::size_t key_end = j;
        std::size_t k = key_end;
        while (k < s.size() && is_space(s[k]))
            ++k;
        if (k >= s.size())
            return kUnclosed;
        if (s[k] != '=') {
            repairs.push_back({key_begin, key_end, {}});
            after_value = false;
            continue;
        }
        std::size_t after_equals = ++k;
        while (k < s.size() && is_space(s[k]))
            ++k;
        if (k >= s.size())
            return kUnclosed;
        if (s[k] != '"' && s[k] != '\'') {
            // "b=1" loses its unquoted value with it; in "b= c='1'" the blank ends the faulty key.
            auto end = k > after_equals ? after_equals : token_end(k);
            repairs.push_back({key_begin, end, {}});
            j = end;
            after_value = false;
            continue;
        }
        // Values are short: a byte loop finds their end sooner than a call would.
        std::size_t close = k + 1;
        while (close < s.size() && s[close] != s[k])
            ++close;
        if (close >= s.size())
            return kUnclosed;
        if (after_value && blank == key_begin)
            repairs.push_back({key_begin, key_begin, " "});
        j = close + 1;
        after_value = true;
    }
}

// Counts what could still start an element from `from` on. When the markup pass meets a construct it
// cannot follow to its end, the tree parser might read that construct differently and go on
// building elements, so the element bound is then held by this plain count.
[[nodiscard]] Result<void> bound_remaining_elements(std::string_view s, std::size_t from, std::size_t elements,
                                                   std::size_t max_elements)
{
    for (std::size_t i = s.find('<', from); i != std::string_view::npos; i = s.find('<', i + 1)) {
        if (i + 1 < s.size() && is_name_start(s[i + 1]) && ++elements > max_elements)
            return tl::make_unexpected(Error::limit("too many XML elements"));
    }
    return {};
}

}

[[nodiscard]] Result<Markup> scan_markup(std::string_view s, std::size_t max_elements)
{
    Markup markup;
    markup.length = s.size();
    std::size_t i = 0;
    std::size_t elements = 0;
    std::vector<std::string_view> open;
    std::vector<std::size_t> open_ordinals;
    std::size_t construct_end = 0;
    const auto count_child = [&] {
        if (!open_ordinals.empty())
            ++markup.child_counts[open_ordinals.back()];
    };
    auto skip_past = [&](std::string_view terminator, std::size_t from) {
        auto at = s.find(terminator, from);
        return at == std::string_view::npos ? at : at + terminator.size();
    };
    while (true) {
        // Tags mostly follow one another, so the next one is looked for past the first byte only.
        if (i >= s.size() || s[i] != '<')
            i = s.find('<', i);
        if (i == std::string_view::npos)
            return markup;
        if (i > construct_end)
            count_child();
        char kind = i + 1 < s.size() ? s[i + 1] : '\0';
        std::size_t next;
        if (kind == '!') {
            auto rest = s.substr(i);
            if (rest.starts_with("<!--")) {
                next = skip_past("-->", i + 4);
            } else if (rest.starts_with("<![CDATA[")) {
                next = skip_past("]]>", i + 9);
                count_child();
            } else {
                next = doctype_end(s, i + 2);
                if (next != std::string_view::npos)
                    ++next;
            }
        } else if (kind == '?') {
            next = skip_past("?>", i + 2);
        } else if (kind == '/') {
            auto close = s.find('>', i + 2);
            if (close == std::string_view::npos) {
                TRY(bound_remaining_elements(s, i + 1, elements, max_elements));
                return markup;
            }
            next = close + 1;
            if (!open.empty()) {
                std::size_t name_end = close;
                while (name_end > i + 2 && is_space(s[name_end - 1]))
                    --name_end;
                if (s.substr(i + 2, name_end - (i + 2)) != open.back())
                    markup.repairs.push_back({i + 2, close, open.back()});
                open.pop_back();
                open_ordinals.pop_back();
                if (open.empty()) {
                    markup.length = next;
                    return markup;
                }
            }
        } else {
            if (++elements > max_elements)
                return tl::make_unexpected(Error::limit("too many XML elements"));
            count_child();
            markup.child_counts.push_back(0);
            std::size_t name_end = i + 1;
            while (name_end < s.size() && !has_class(s[name_end], kTagStop))
                ++name_end;
            bool empty = false;
            auto close = scan_attributes(s, name_end, markup.repairs, empty);
            if (close == kUnclosed) {
                TRY(bound_remaining_elements(s, i + 1, elements, max_elements));
                return markup;
            }
            if (empty) {
                if (open.empty()) {
                    markup.length = close + 1;
                    return markup;
                }
            } else {
                if (open.size() >= kMaxXmlNesting)
                    return tl::make_unexpected(Error::limit("XML nesting too deep"));
                open.push_back(s.substr(i + 1, name_end - (i + 1)));
                open_ordinals.push_back(markup.child_counts.size() - 1);
            }
            next = close + 1;
        }
        if (next == std::string_view::npos) {
            TRY(bound_remaining_elements(s, i + 1, elements, max_elements));
            return markup;
        }
        i = next;
        construct_end = next;
    }
}

std::string apply_repairs(std::string_view s, std::size_t length, const std::vector<Repair>& repairs)
{
    std::string fixed;
    fixed.reserve(length + repairs.size());
    std::size_t pos = 0;
    for (const auto& r : repairs) {
        if (r.begin >= length)
            break;
        fixed.append(s.substr(pos, r.begin - pos));
        fixed.append(r.replacement);
        pos = r.end;
    }
    if (pos < length)
        fixed.append(s.substr(pos, length - pos));
    return fixed;
}

// The tree parser's reading of a DOCTYPE, which finds its end by rules of its own (those the
// format's files have always been read under), not by doctype_end's.
bool TreeParser::doctype_group(std::size_t& s)
{
    std::size_t depth = 0;
    s += 2;
    while (at(s) != '\0') {
        const char c = m_s[s];
        if (c == '<' && at(s + 1) == '!' && at(s + 2) != '-') {
            if (at(s + 2) == '[') {
                if (!doctype_ignore(s))
                    return false;
            } else {
                s += 2;
                ++depth;
            }
        } else if (c == '<' || c == '"' || c == '\'') {
            if (!doctype_primitive(s))
                return false;
        } else if (c == '>') {
            if (depth == 0)
                return true;
            --depth;
            ++s;
        } else {
            ++s;
        }
    }
    return fail(kBadDoctype, s);
}

bool TreeParser::doctype_primitive(std::size_t& s)
{
    const char c = m_s[s];
    if (c == '"' || c == '\'') {
        ++s;
        while (at(s) != '\0' && m_s[s] != c)
            ++s;
        if (at(s) == '\0')
            return fail(kBadDoctype, s);
        ++s;
    } else if (at(s + 1) == '?') {
        s += 2;
        while (at(s) != '\0' && !(m_s[s] == '?' && at(s + 1) == '>'))
            ++s;
        if (at(s) == '\0')
            return fail(kBadDoctype, s);
        s += 2;
    } else if (at(s + 1) == '!' && at(s + 2) == '-' && at(s + 3) == '-') {
        s = find3(s + 4, '-', '-', '>');
        if (at(s) == '\0')
            return fail(kBadDoctype, s);
        s += 3;
    } else {
        return fail(kBadDoctype, s);
    }
    return true;
}

bool TreeParser::doctype_ignore(std::size_t& s)
{
    std::size_t depth = 0;
    s += 3;
    while (at(s) != '\0') {
        if (m_s[s] == '<' && at(s + 1) == '!' && at(s + 2) == '[') {
            s += 3;
            ++depth;
        } else if (m_s[s] == ']' && at(s + 1) == ']' && at(s + 2) == '>') {
            s += 3;
            if (depth == 0)
                return true;
            --depth;
        } else {
            ++s;
        }
    }
    return fail(kBadDoctype, s);
}

}
