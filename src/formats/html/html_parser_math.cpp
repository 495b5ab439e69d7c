/*
 * Reads a "math" element by pulling tokens straight from the lexer into an XML tree, then has the
 * MathML reader turn that tree into one equation in the current paragraph. Reading starts just
 * after the root's start tag and goes on to its end tag or the end of input. If the token bound is
 * reached, the tree is dropped and the skipper consumes the rest, so its contents do not spill
 * into the text.
 */
#include "formats/html/html_parser.h"

#include "formats/mathml/mathml_reader.h"
#include "xml/xml_node.h"

#include <cstddef>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace calvera::formats::html::detail {

// Moves the name and attributes out, so the tag must not be read for them afterwards.
xml::XmlNode HtmlParser::math_node(StartTag& tag)
{
    xml::XmlNode node;
    node.name = std::move(tag.name);
    for (HtmlAttr& attr : tag.attrs)
        node.attrs.emplace_back(std::move(attr.name), std::move(attr.value));
    return node;
}

void HtmlParser::read_math_island(StartTag& root_tag)
{
    std::vector<xml::XmlNode> open;
    open.push_back(math_node(root_tag));
    // Needs at least two open nodes, since the closed one is handed to the node below it.
    const auto close_top = [&open] {
        xml::XmlNode node = std::move(open.back());
        open.pop_back();
        open.back().children.emplace_back(std::move(node));
    };
    std::size_t tokens = 0;
    bool ended = false;
    while (!ended) {
        if (tokens == kMaxMathTokens) {
            skip_math_island();
            return;
        }
        auto token = next_html_token(m_lexer);
        if (!token)
            break;
        ++tokens;
        if (auto* text = std::get_if<Text>(&*token)) {
            if (!text->text.empty())
                xml::append_text(open.back(), text->text);
        } else if (auto* start = std::get_if<StartTag>(&*token)) {
            const bool self_closing = start->self_closing;
            xml::XmlNode node = math_node(*start);
            // At the depth bound a node is added without being opened, so what it contains becomes
            // its siblings.
            if (self_closing || open.size() >= kMaxMathDepth)
                open.back().children.emplace_back(std::move(node));
            else
                open.push_back(std::move(node));
        } else {
            const std::string_view name = local_name(std::get<EndTag>(*token).name);
            // An end tag closes everything inside its match: with math, mrow, mi open, "/mrow"
            // closes "mi" and then "mrow". One without a match is dropped.
            for (std::size_t i = open.size(); i-- > 0;) {
                if (local_name(open[i].name) != name)
                    continue;
                if (i == 0) {
                    ended = true;
                } else {
                    while (open.size() > i)
                        close_top();
                }
                break;
            }
        }
    }
    // Input that ends early still gives a complete tree.
    while (open.size() > 1)
        close_top();
    // The tokens are consumed in the head too, but no paragraph is started there.
    if (any_open(ElementKind::Head))
        return;
    if (const auto math = mathml::read_html_math(open.front())) {
        FlowInline item{FlowInline::Equation{math->linear, math->display}};
        ensure_paragraph().inlines.push_back(std::move(item));
    }
}

void HtmlParser::skip_math_island()
{
    std::size_t depth = 1;
    while (depth > 0) {
        auto token = next_html_token(m_lexer);
        if (!token)
            return;
        if (const auto* start = std::get_if<StartTag>(&*token)) {
            // A self-closing "math" has no end tag to bring the depth down again.
            if (local_name(start->name) == "math" && !start->self_closing)
                ++depth;
        } else if (const auto* end = std::get_if<EndTag>(&*token)) {
            if (local_name(end->name) == "math")
                --depth;
        }
    }
}

}
