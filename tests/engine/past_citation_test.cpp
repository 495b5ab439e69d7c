/*
 * Tests how citation fields are recognised by their instruction text and how `caret.pastCitation`
 * moves the caret over them. The second test builds a paragraph with three citation fields and
 * runs the command repeatedly on one session, so each step starts where the last one left the
 * caret.
 */
#include "engine/cmd/edit/past_citation.h"

#include "caret_fixtures.h"
#include "doc/inline_object.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace caret_fixtures;

TEST(PastCitation, KnowsCitationFieldCodes)
{
    // Letter case and leading spaces do not matter. `ADDIN` alone is not enough: what follows must
    // mark a citation, so "en.cite" passes and "EN.SECTION" does not.
    const std::pair<std::string_view, bool> cases[] = {
        {" CITATION Smi20 \\l 1033", true},
        {"bibliography", true},
        {"ADDIN ZOTERO_ITEM CSL_CITATION {}", true},
        {"addin  en.cite <EndNote>", true},
        {"ADDIN Mendeley Citation", true},
        {"ADDIN", false},
        {"ADDIN EN.SECTION", false},
        {"PAGE", false},
        {"", false},
    };
    for (const auto& [instruction, expected] : cases) {
        SCOPED_TRACE(std::string(instruction));
        EXPECT_EQ(is_citation_field_code(instruction), expected);
    }
}

doc::InlineObject field(std::string instr)
{
    doc::InlineObject::Field f;
    f.instr = std::move(instr);
    f.result = "(x)";
    return doc::InlineObject{std::move(f)};
}

TEST(PastCitation, PassesCitationsInARowAndRefusesWithoutOne)
{
    // "see " [cite] ", " [cite] " then " [cite] " end"
    auto para = paragraph({"see ,  then  end"});
    // Inserted from the last offset to the first, so that each insertion leaves the remaining
    // offsets valid.
    MUST(doc::insert_object_in_paragraph(para, 13, field("CITATION c"), {}));
    MUST(doc::insert_object_in_paragraph(para, 6, field("ADDIN ZOTERO_ITEM b"), {}));
    MUST(doc::insert_object_in_paragraph(para, 4, field("CITATION a"), {}));
    doc::Document document = document_of({{"x"}});
    document.body[0] = doc::share_block(doc::Block(std::move(para)));
    auto session = session_at(std::move(document), body_pos(0, 4));
    run(session, "caret.pastCitation");
    // Each object takes three bytes in the text. The first citation covers 4 to 7, ", " runs to 9
    // and the second citation ends at 12; the comma does not break the row, so one command passes
    // both.
    EXPECT_EQ(session.selection, selection_caret(body_pos(0, 12)));
    run(session, "caret.pastCitation");
    // Words do break it: the seven bytes of " then  " lead to 19, and the third citation ends at
    // 22.
    EXPECT_EQ(session.selection, selection_caret(body_pos(0, 22)));
    auto none = execute(session, "caret.pastCitation", json::Value::object());
    ASSERT_FALSE(none.has_value());
    EXPECT_EQ(none.error().message(), "there's no citation after the caret");
}

}
}
