#pragma once

// What the ODT reader tests share, for the files that hold them by subject.

#include "odt_test_package.h"

#include "formats/odt/odt_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace calvera::formats::odt {
namespace odt_reader_fixtures {

// The package of one content.xml with `body`, its automatic styles and styles.xml's styles, read;
// a failure to read is a failure of the test.
OdtReadResult read_body(const std::string& body, const std::string& automatic = "", const std::string& styles = "");

// The text of each block, "<table>" for a table.
std::vector<std::string> texts(const std::vector<flow::FlowBlock>& blocks);

inline const flow::FlowSpan& span_at(const flow::FlowPara& para, std::size_t i)
{
    return std::get<flow::FlowSpan>(para.inlines.at(i).value);
}

std::string layout(const std::string& name, const std::string& props, const std::string& inner = "");

std::string master(const std::string& name, const std::string& layout_name);

}
}
