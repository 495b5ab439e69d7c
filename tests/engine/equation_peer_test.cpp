/*
 * Checks equations against LibreOffice as an independent reader and writer of DOCX. Commands build
 * the equations, the document is saved and converted by LibreOffice, and its output is opened
 * again. Both sides are reduced to the linear text of their equations and compared in order. Where
 * LibreOffice isn't installed the test is skipped.
 */
#include "soffice_peer.h"

#include "doc/construct.h"
#include "doc/math_linear.h"
#include "doc/paragraph.h"
#include "docx/write/write_docx.h"
#include "engine/executor.h"
#include "engine/io/open_save.h"
#include "engine/session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::engine {
namespace {

// Walks the paragraphs at the top level of the body, in order. Other kinds of block are passed
// over, so an equation inside one isn't listed.
std::vector<std::string> equation_texts(const doc::Document& document)
{
    std::vector<std::string> out;
    for (const auto& block : document.body) {
        const auto* paragraph = block->paragraph();
        if (!paragraph)
            continue;
        for (const auto& object : paragraph->objects())
            if (const auto* eq = std::get_if<doc::InlineObject::Equation>(&object.value)) {
                std::string text;
                doc::math_to_linear_text(eq->math.nodes, text);
                out.push_back(std::move(text));
            }
    }
    return out;
}

// Equations built by the commands, saved as DOCX, opened and saved again by LibreOffice, read
// back as the same node trees.
TEST(EquationPeer, LibreOfficeKeepsTheEquations)
{
    if (!testing::have_soffice())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    testing::PeerFolder folder("equations");
    Session session = session_new(doc::document_from_plain_text(""));
    // A fraction, a root, a sum with limits and a pair of growing brackets, each followed by a new
    // paragraph so that no two equations share one.
    for (const char* latex : {"\\frac{a}{b}", "\\sqrt{x^2+y^2}", "\\sum_{i=1}^{n} i", "\\left( x \\right)"}) {
        ASSERT_TRUE(execute(session, "insert.equation",
                            json::Value::object({{"latex", latex}, {"display", true}, {"edit", false}})));
        ASSERT_TRUE(execute(session, "text.newParagraph", json::Value::object()));
    }
    const auto ours = equation_texts(session.document);
    // Checked before the round trip, so that two empty lists can't pass as equal at the end.
    ASSERT_EQ(ours.size(), 4u);
    ASSERT_TRUE(docx::save_docx(session.document, (folder.path() / "eq.docx").string()).has_value());
    const auto theirs = folder.convert("eq.docx", "docx:MS Word 2007 XML", "docx");
    ASSERT_TRUE(theirs) << "LibreOffice wrote nothing";
    // The conversion's text form drops carriage returns, so the package is read from its file.
    auto opened = open_document_path((folder.path() / "out" / "eq.docx").string());
    ASSERT_TRUE(opened) << opened.error().message();
    EXPECT_EQ(equation_texts(opened->document), ours);
}

}
}
