/*
 * Lets the control tests read properties from a snippet of XML and ask whether a given object of a
 * paragraph opens or closes a control.
 */
#include "read_controls_fixtures.h"

#include "docx/read/read_controls.h"

#include "read_fixture.h"

namespace calvera::docx {
namespace read_controls_fixtures {

using IO = doc::InlineObject;
using test::parse_element;

doc::ContentControl props_of(std::string_view inner, bool block)
{
    XmlNode pr = parse_element("<w:sdtPr>" + std::string(inner) + "</w:sdtPr>");
    return read_control_props(&pr, block);
}

const doc::ContentControl* start_control(const doc::Paragraph& p, std::size_t i)
{
    if (i >= p.objects().size())
        return nullptr;
    const auto* start = std::get_if<IO::ControlStart>(&p.objects()[i].value);
    // Points into the paragraph, so it is valid only while that paragraph lives unchanged.
    return start ? &start->control : nullptr;
}

bool is_end(const doc::Paragraph& p, std::size_t i)
{
    return i < p.objects().size() && std::holds_alternative<IO::ControlEnd>(p.objects()[i].value);
}

}
}
