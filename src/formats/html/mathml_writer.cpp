/*
 * Wraps an equation's linear text as an escaped annotation in a math element whose visible row is
 * empty, with block display on request.
 */
#include "formats/html/mathml_writer.h"

#include "formats/html/html_escape.h"

namespace calvera::formats::html {

std::string equation_to_mathml(std::string_view linear, bool display)
{
    std::string out = display ? "<math display=\"block\">" : "<math>";
    out += "<semantics><mrow></mrow><annotation encoding=\"";
    out += kLinearMathEncoding;
    out += "\">";
    out += escape_html(linear);
    out += "</annotation></semantics></math>";
    return out;
}

}
