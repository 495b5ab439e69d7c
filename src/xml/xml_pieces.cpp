#include "xml/xml_pieces.h"

#include <algorithm>

namespace calvera::xml {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view local_part(std::string_view name)
{
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

enum class TagKind : unsigned char { Start, Empty, End, Other };

struct Tag {
    std::size_t begin = 0;
    std::size_t end = 0;  // just past the token's ">"
    std::string_view name;
    TagKind kind = TagKind::Other;
};

// The markup token that starts at text[at], a "<": a start, empty or end tag, or a comment,
// processing instruction or CDATA section (Other). Nothing for what this scan does not follow,
// which the caller takes as a text to read whole.
std::optional<Tag> read_tag(std::string_view text, std::size_t at)
{
    const std::string_view rest = text.substr(at);
    auto skip_to = [&](std::string_view close, std::size_t from) -> std::optional<Tag> {
        const std::size_t found = text.find(close, from);
        if (found == std::string_view::npos)
            return std::nullopt;
        return Tag{at, found + close.size(), {}, TagKind::Other};
    };
    if (rest.starts_with("<?"))
        return skip_to("?>", at + 2);
    if (rest.starts_with("<!--"))
        return skip_to("-->", at + 4);
    if (rest.starts_with("<![CDATA["))
        return skip_to("]]>", at + 9);
    if (rest.starts_with("<!"))
        return std::nullopt;  // a document type declaration, which may define entities
    const bool end_tag = rest.starts_with("</");
    std::size_t p = at + (end_tag ? 2 : 1);
    const std::size_t name_begin = p;
    while (p < text.size() && !is_space(text[p]) && text[p] != '/' && text[p] != '>' && text[p] != '<' &&
           text[p] != '"' && text[p] != '\'' && text[p] != '=')
        ++p;
    if (p == name_begin)
        return std::nullopt;
    const std::string_view name = text.substr(name_begin, p - name_begin);
    if (end_tag) {
        while (p < text.size() && is_space(text[p]))
            ++p;
        if (p >= text.size() || text[p] != '>')
            return std::nullopt;
        return Tag{at, p + 1, name, TagKind::End};
    }
    char last = 0;
    while (p < text.size()) {
        const char c = text[p];
        if (c == '"' || c == '\'') {
            const std::size_t close = text.find(c, p + 1);
            if (close == std::string_view::npos)
                return std::nullopt;
            p = close + 1;
            last = c;
            continue;
        }
        if (c == '<')
            return std::nullopt;
        if (c == '>')
            return Tag{at, p + 1, name, last == '/' ? TagKind::Empty : TagKind::Start};
        if (!is_space(c))
            last = c;
        ++p;
    }
    return std::nullopt;
}

// The next element tag at or after `pos`, comments and the like skipped; nothing at the text's
// end or at markup the scan does not follow.
std::optional<Tag> next_element_tag(std::string_view text, std::size_t& pos)
{
    while (true) {
        const std::size_t at = text.find('<', pos);
        if (at == std::string_view::npos)
            return std::nullopt;
        auto tag = read_tag(text, at);
        if (!tag)
            return std::nullopt;
        pos = tag->end;
        if (tag->kind != TagKind::Other)
            return tag;
    }
}

}

std::optional<ContainerPieces> cut_container(std::string_view text, std::string_view container,
                                             std::size_t piece_bytes)
{
    piece_bytes = std::max<std::size_t>(piece_bytes, 1);
    if (text.size() >= 2 && ((text[0] == '\xFF' && text[1] == '\xFE') || (text[0] == '\xFE' && text[1] == '\xFF')))
        return std::nullopt;  // UTF-16, which the parser converts as a whole
    std::size_t pos = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;

    const auto root = next_element_tag(text, pos);
    if (!root || root->kind != TagKind::Start)
        return std::nullopt;

    // The root's children up to the container; what lies before it is in the head.
    std::optional<Tag> box;
    for (std::size_t depth = 0; !box;) {
        const auto tag = next_element_tag(text, pos);
        if (!tag)
            return std::nullopt;
        const bool is_container = depth == 0 && local_part(tag->name) == container;
        switch (tag->kind) {
        case TagKind::Start:
            if (is_container)
                box = tag;
            else
                ++depth;
            break;
        case TagKind::Empty:
            if (is_container)
                return std::nullopt;
            break;
        case TagKind::End:
            if (depth == 0)
                return std::nullopt;
            --depth;
            break;
        case TagKind::Other:
            break;
        }
    }

    ContainerPieces cut;
    cut.head = text.substr(0, box->end);
    cut.ancestors.reserve(root->end - root->begin + box->end - box->begin);
    cut.ancestors.append(text.substr(root->begin, root->end - root->begin));
    cut.ancestors.append(text.substr(box->begin, box->end - box->begin));
    cut.closing = "</" + std::string(box->name) + "></" + std::string(root->name) + ">";

    std::size_t piece_begin = pos;
    for (std::size_t depth = 0;;) {
        const auto tag = next_element_tag(text, pos);
        if (!tag)
            return std::nullopt;
        if (depth == 0 && tag->kind != TagKind::End && tag->begin - piece_begin >= piece_bytes) {
            cut.pieces.push_back(text.substr(piece_begin, tag->begin - piece_begin));
            piece_begin = tag->begin;
        }
        if (tag->kind == TagKind::Start) {
            ++depth;
        } else if (tag->kind == TagKind::End) {
            if (depth > 0) {
                --depth;
                continue;
            }
            if (tag->name != box->name)
                return std::nullopt;
            cut.pieces.push_back(text.substr(piece_begin, tag->begin - piece_begin));
            break;
        }
    }

    // Only white space between the container's end and the root's: a root that holds more after
    // its container is read whole.
    while (pos < text.size() && is_space(text[pos]))
        ++pos;
    if (pos >= text.size() || text[pos] != '<')
        return std::nullopt;
    const auto root_end = read_tag(text, pos);
    if (!root_end || root_end->kind != TagKind::End || root_end->name != root->name)
        return std::nullopt;
    return cut;
}

}
