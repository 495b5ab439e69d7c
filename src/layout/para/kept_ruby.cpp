/*
 * Reads a ruby out of DOCX markup by plain string searches instead of an XML parser. The ruby
 * element is cut out first, then its base, ruby text and properties are looked up inside that
 * part, so later markup cannot be mistaken for them. The small helpers pass views into the
 * caller's string, and text is copied only when it is unescaped. A missing base makes the whole
 * result empty, while missing properties merely leave values unset for layout to fill in.
 */
#include "layout/para/kept_ruby.h"

#include "doc/props/bounds.h"
#include "doc/props/wordml_names.h"
#include "layout/para/kept_markup.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>

namespace calvera::layout {

namespace {

constexpr float kMaxRubyPoints = doc::kMaxLength;

// The part of `xml` between the first start tag named `name` and its end tag; none when either is
// missing. Kept markup comes from our own writer, so names are spelt as written and not nested in
// themselves.
std::optional<std::string_view> element_body(std::string_view xml, std::string_view name)
{
    const std::string open = "<" + std::string(name);
    std::size_t at = 0;
    while ((at = xml.find(open, at)) != std::string_view::npos) {
        const std::size_t after = at + open.size();
        // The character after the name must end it, so that a search for "w:ruby" passes over
        // "<w:rubyPr>" and "<w:rubyBase>", which begin alike.
        if (after < xml.size() && (xml[after] == '>' || xml[after] == ' ' || xml[after] == '/'))
            break;
        at = after;
    }
    if (at == std::string_view::npos)
        return std::nullopt;
    const std::size_t start = xml.find('>', at);
    // A self-closing element has no body and is treated like a missing one. An element with
    // separate tags and nothing between them gives an empty view instead.
    if (start == std::string_view::npos || xml[start - 1] == '/')
        return std::nullopt;
    const std::size_t end = xml.find("</" + std::string(name) + ">", start);
    if (end == std::string_view::npos)
        return std::nullopt;
    // The result points into xml and is valid only as long as that text is.
    return xml.substr(start + 1, end - start - 1);
}

// The text of every "w:t" element, in order.
std::string shown_text(std::string_view xml)
{
    std::string out;
    std::size_t at = 0;
    while ((at = xml.find("<w:t", at)) != std::string_view::npos) {
        const std::size_t after = at + 4;
        // Skips longer names such as "<w:tab/>", which share the first four characters.
        if (after >= xml.size() || (xml[after] != '>' && xml[after] != ' ')) {
            at = after;
            continue;
        }
        const std::size_t start = xml.find('>', after);
        if (start == std::string_view::npos)
            break;
        // A self-closing element with attributes has no end tag; searching for one would run on
        // into the next text element.
        if (xml[start - 1] == '/') {
            at = start;
            continue;
        }
        // Unterminated text ends the search, and the text gathered so far is returned.
        const std::size_t end = xml.find("</w:t>", start);
        if (end == std::string_view::npos)
            break;
        out += unescape_kept_text(xml.substr(start + 1, end - start - 1));
        at = end;
    }
    return out;
}

// The "w:val" of the first empty element named `name`.
std::optional<std::string_view> val_of(std::string_view xml, std::string_view name)
{
    // The trailing space keeps longer names from matching and means that only a tag with
    // attributes is found.
    const std::string open = "<" + std::string(name) + " ";
    const std::size_t at = xml.find(open);
    if (at == std::string_view::npos)
        return std::nullopt;
    const std::size_t end = xml.find('>', at);
    const std::size_t key = xml.find(w::kValOpening, at);
    // The attribute has to lie inside this tag; a match beyond its ">" belongs to a later element.
    if (key == std::string_view::npos || key > end)
        return std::nullopt;
    const std::size_t close = xml.find('"', key + sizeof(w::kValOpening) - 1);
    if (close == std::string_view::npos)
        return std::nullopt;
    // The "- 1" leaves out the terminating zero that sizeof counts in the constant. The value is
    // returned as written, with entities still escaped.
    return xml.substr(key + sizeof(w::kValOpening) - 1, close - key - (sizeof(w::kValOpening) - 1));
}

// Accepts only a non-negative whole number that fills the attribute: "24" is read, while "24pt",
// "-4" and an empty value give none. The result is converted to points and capped at
// kMaxRubyPoints.
std::optional<float> half_points(std::string_view xml, std::string_view name)
{
    const auto v = val_of(xml, name);
    if (!v)
        return std::nullopt;
    int value = 0;
    const auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), value);
    if (ec != std::errc{} || end != v->data() + v->size() || value < 0)
        return std::nullopt;
    return std::min(static_cast<float>(value) / doc::kHalfPointsPerPoint, kMaxRubyPoints);
}

doc::RubyAlign align_of(std::string_view word)
{
    static constexpr std::pair<std::string_view, doc::RubyAlign> kWords[] = {
        {"center", doc::RubyAlign::Center},         {"distributeLetter", doc::RubyAlign::DistributeLetter},
        {"distributeSpace", doc::RubyAlign::DistributeSpace}, {"left", doc::RubyAlign::Left},
        {"right", doc::RubyAlign::Right},           {"rightVertical", doc::RubyAlign::RightVertical},
    };
    for (const auto& [name, align] : kWords) {
        if (name == word)
            return align;
    }
    // An unknown word is centred rather than making the ruby fail.
    return doc::RubyAlign::Center;
}

}

std::optional<doc::InlineObject::Ruby> ruby_from_kept_markup(std::string_view xml)
{
    const auto ruby = element_body(xml, w::kRuby);
    if (!ruby)
        return std::nullopt;
    const auto base = element_body(*ruby, w::kRubyBase);
    if (!base)
        return std::nullopt;
    doc::InlineObject::Ruby out;
    out.base = shown_text(*base);
    if (out.base.empty())
        return std::nullopt;
    // Missing ruby text is no failure: the string stays empty, and layout_ruby then sets the base
    // alone.
    if (const auto text = element_body(*ruby, w::kRt))
        out.ruby = shown_text(*text);
    if (const auto props = element_body(*ruby, w::kRubyPr)) {
        if (const auto align = val_of(*props, w::kRubyAlign))
            out.align = align_of(*align);
        // Unset sizes are not numbers, so that layout takes its defaults from the base text.
        out.size = half_points(*props, w::kHps).value_or(std::numeric_limits<float>::quiet_NaN());
        out.raise = half_points(*props, w::kHpsRaise).value_or(std::numeric_limits<float>::quiet_NaN());
        out.base_size = half_points(*props, w::kHpsBaseText).value_or(0);
    } else {
        // Without a property element the sizes are marked unset in the same way, and the alignment
        // and base size keep the defaults of the ruby object.
        out.size = std::numeric_limits<float>::quiet_NaN();
        out.raise = std::numeric_limits<float>::quiet_NaN();
    }
    return out;
}

}
