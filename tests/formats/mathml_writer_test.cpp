/*
 * Checks the complete math element around an equation, once from linear text through
 * equation_to_mathml and once from ready nodes through math_to_mathml. The strings are compared
 * whole, so a change in attribute order or nesting shows up here.
 */
#include "formats/mathml/mathml_writer.h"

#include "mathml_writer_fixtures.h"

#include "corpus_files.h"
#include "doc/inline_object.h"
#include "doc/math_linear.h"
#include "doc/math_parse.h"
#include "docx/read/read_docx.h"
#include "formats/mathml/mathml_reader.h"
#include "base/utf8.h"
#include "xml/xml_parse.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace calvera::formats::mathml {
namespace {

using namespace mathml_writer_fixtures;

TEST(MathmlWriter, WholeElements)
{
    // The row closes at once and no annotation is expected.
    EXPECT_EQ(equation_to_mathml("", false), kOpen + "</mrow></semantics></math>");
    EXPECT_EQ(equation_to_mathml("a+b", false),
              kOpen + "<mi>a</mi><mo>+</mo><mi>b</mi></mrow>"
                      "<annotation encoding=\"application/x-unicodemath\">a+b</annotation></semantics></math>");
    // The opening is spelled out because display="block" sits inside the math tag itself.
    EXPECT_EQ(equation_to_mathml("x", true),
              "<math xmlns=\"http://www.w3.org/1998/Math/MathML\" display=\"block\"><semantics><mrow><mi>x</mi>"
              "</mrow><annotation encoding=\"application/x-unicodemath\">x</annotation></semantics></math>");
    // The annotation reads a although the call passes nodes, not linear text.
    EXPECT_EQ(math_to_mathml({run("a")}, false, ""),
              kOpen + "<mi>a</mi></mrow><annotation encoding=\"application/x-unicodemath\">a</annotation>"
                      "</semantics></math>");
}

}
}
