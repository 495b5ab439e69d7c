#include "xml/xml_error.h"

namespace calvera::xml {

std::string Error::message() const
{
    // The detail is appended, never used as a format string.
    std::string text(m_kind == ErrorKind::Malformed ? "malformed XML: " : "limit exceeded: ");
    text += m_detail;
    return text;
}

}
