/*
 * Wraps written equation markup in a root element, parses it and turns the m:oMath found there
 * into math nodes for comparison.
 */
#include "omml_writer_fixtures.h"

#include "docx/math/read_math.h"

#include "drawing_fixture.h"

#include <gtest/gtest.h>

namespace calvera::docx {
namespace omml_writer_fixtures {

MList read_back(const std::string& xml)
{
    const XmlNode wrapper = test::drawing_element("<w:x>" + xml + "</w:x>");
    const XmlNode* omath = wrapper.find("m:oMath");
    EXPECT_NE(omath, nullptr) << xml;
    return omath ? read_math(*omath, std::nullopt).nodes : MList{};
}

}
}
