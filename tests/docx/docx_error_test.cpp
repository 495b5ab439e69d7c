/*
 * Builds a DocxError through each factory shown and compares message() with the complete expected
 * string, so a changed prefix, colon or space fails. A factory that takes a detail puts it after
 * its own prefix; the ones without an argument give a fixed sentence.
 */
#include "docx/docx_error.h"

#include <gtest/gtest.h>

namespace calvera::docx {
namespace {

TEST(DocxError, ShowsEachKindWithItsText)
{
    struct Case {
        DocxError error;
        std::string_view text;
    };
    // An empty detail still leaves the prefix with its colon and trailing space, as the second
    // missing_part row shows.
    const Case cases[] = {
        {DocxError::zip("i/o error"), "not a valid zip package: i/o error"},
        {DocxError::missing_part("word/document.xml"), "missing part: word/document.xml"},
        {DocxError::missing_part(""), "missing part: "},
        {DocxError::xml("no root element"), "malformed XML: no root element"},
        {DocxError::limit("20001 zip entries"), "limit exceeded: 20001 zip entries"},
        {DocxError::not_word("root element is w:glossaryDocument"), "not a Word document: root element is w:glossaryDocument"},
        {DocxError::not_word_xml(), "not a Word XML document"},
        {DocxError::password_required(), "this document is protected with a password"},
        {DocxError::wrong_password(), "the password is incorrect"},
        {DocxError::encrypted("the password is empty"), "encrypted document: the password is empty"},
        // The detail is never formatted a second time.
        {DocxError::xml("x {} y: {0}"), "malformed XML: x {} y: {0}"},
    };
    for (const auto& c : cases) {
        // Names the failing row by its expected text.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.error.message(), c.text);
    }
}

}
}
