#pragma once

// MathML islands of HTML as equations. For now only the linear text that our writer puts beside
// each equation as an annotation is taken back; an island without one gives no equation.

#include "xml/xml_node.h"

#include <optional>
#include <string>

namespace calvera::formats::mathml {

struct HtmlMath {
    std::string linear;
    bool display = false;  // on a line of its own

    bool operator==(const HtmlMath&) const = default;
};

// `math` is the math element with its subtree, as the HTML reader collected it.
[[nodiscard]] std::optional<HtmlMath> read_html_math(const xml::XmlNode& math);

}
