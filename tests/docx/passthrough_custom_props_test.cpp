// The document's custom properties are written in a part of their own, which the package relates
// and declares, and only when there are any.

#include "passthrough_fixtures.h"

#include "doc/construct.h"
#include "docx/write/write_docx.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::docx {
namespace {

using namespace passthrough_fixtures;

// Compares the whole written part, so a change in order, numbering or escaping shows up. The
// package relationships and content types are checked by fragment, since they hold other entries
// as well.
TEST(WritePassthrough, WritesCustomProperties)
{
    doc::Document d = doc::new_document();
    // The entry without a name is skipped before numbers are given out: Client gets pid 2, Count 3
    // and Blob 4, with no gap where it stood. The ampersand in an lpwstr value is escaped, while a
    // raw value goes in as ready-made XML with no wrapper element.
    d.customProps.make_mut() = {{"Client", "lpwstr", "A & B"},
                                {"", "lpwstr", "nameless"},
                                {"Count", "i4", "3"},
                                {"Blob", "raw", "<vt:vector size=\"0\" baseType=\"lpwstr\"/>"}};
    const DocxParts parts = write_story(d).value();
    EXPECT_EQ(written_text(parts, "docProps/custom.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
              "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties\" "
              "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
              "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"2\" name=\"Client\">"
              "<vt:lpwstr>A &amp; B</vt:lpwstr></property>"
              "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"3\" name=\"Count\"><vt:i4>3</vt:i4></property>"
              "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"4\" name=\"Blob\">"
              "<vt:vector size=\"0\" baseType=\"lpwstr\"/></property></Properties>");
    // The match begins at the app.xml target, so custom.xml has to be the very next relationship,
    // with the id rId4.
    EXPECT_TRUE(contains(written_text(parts, "_rels/.rels"),
                         "Target=\"docProps/app.xml\"/><Relationship Id=\"rId4\" "
                         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties\" "
                         "Target=\"docProps/custom.xml\"/>"));
    EXPECT_TRUE(contains(written_text(parts, "[Content_Types].xml"),
                         "<Override PartName=\"/docProps/custom.xml\" "
                         "ContentType=\"application/vnd.openxmlformats-officedocument.custom-properties+xml\"/>"));
    // The temporary parts live until the end of this full expression, long enough for the null
    // check.
    EXPECT_EQ(find_written(write_story(doc::new_document()).value(), "docProps/custom.xml"), nullptr);
}

}  // namespace
}
