/*
 * Writes every non-blank equation of the DOCX corpus as MathML and reads it back, expecting the
 * same linear text.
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

TEST(MathmlWriter, CorpusEquationsComeBackByTheirAnnotation)
{
    const auto files = corpus::docx_corpus_files();
    if (files.empty())
        GTEST_SKIP() << "no DOCX corpus beside the checkout";
    std::size_t checked = 0;
    for (const auto& path : files) {
        const auto document = docx::read_docx(corpus::read_file(path));
        // A document that cannot be read is passed over, not counted as a failure.
        if (!document)
            continue;
        std::vector<std::string> equations;
        collect_equations(document->body, equations);
        for (const auto& linear : equations) {
            const auto math = parse(equation_to_mathml(linear, false));
            const auto back = read_html_math(math);
            // The reader trims annotation text, so the comparison needs the trimmed form. A blank
            // equation has nothing to compare and is skipped before the assertion.
            const std::string trimmed(base::trim_whitespace(linear));
            if (trimmed.empty())
                continue;
            ASSERT_TRUE(back) << path.filename() << ": " << linear;
            EXPECT_EQ(back->linear, trimmed) << path.filename();
            ++checked;
        }
    }
    // Without this count the test would pass even if no document could be read or none held an
    // equation.
    EXPECT_GT(checked, 0u);
}

}
}
