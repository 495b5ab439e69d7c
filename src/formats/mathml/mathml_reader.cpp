#include "formats/mathml/mathml_reader.h"

#include "base/utf8.h"
#include "formats/html/mathml_writer.h"

#include <cstddef>

namespace calvera::formats::mathml {

namespace {

const xml::XmlNode* find_linear_annotation(const xml::XmlNode& node, std::size_t depth)
{
    if (depth > xml::kMaxXmlWalkDepth)
        return nullptr;
    for (const xml::XmlChild& child : node.children) {
        const xml::XmlNode* element = child.element();
        if (!element)
            continue;
        if (element->local_name() == "annotation" && element->attr("encoding") == html::kLinearMathEncoding)
            return element;
        if (const xml::XmlNode* found = find_linear_annotation(*element, depth + 1))
            return found;
    }
    return nullptr;
}

}

std::optional<HtmlMath> read_html_math(const xml::XmlNode& math)
{
    const xml::XmlNode* annotation = find_linear_annotation(math, 0);
    if (!annotation)
        return std::nullopt;
    HtmlMath result;
    result.linear = annotation->all_text();
    const auto display = math.attr("display");
    result.display = display && base::equals_ignore_ascii_case(*display, "block");
    return result;
}

}
