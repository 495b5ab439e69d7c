/*
 * Builds content controls and paragraphs that mix text with control markers, and returns the
 * opening markup of a control as a string. A control in a paragraph is a pair of inline objects,
 * one for its start and one for its end, and nothing here checks that they pair up, so tests can
 * also build unbalanced ones.
 */
#include "write_controls_fixtures.h"

#include "docx/write/write_controls.h"

#include "doc/construct.h"
#include "doc/paragraph.h"

#include <gtest/gtest.h>

namespace calvera::docx {
namespace write_controls_fixtures {

doc::ContentControl control(std::string tag, bool block)
{
    doc::ContentControl c;
    c.tag = std::move(tag);
    c.block = block;
    return c;
}

IO start(doc::ContentControl c) { return IO{IO::ControlStart{std::move(c)}}; }
IO end() { return IO{IO::ControlEnd{}}; }

doc::SharedBlock paragraph_of(const std::vector<Item>& items)
{
    doc::Paragraph para = doc::new_paragraph();
    for (const Item& item : items) {
        // The end of the text so far, in bytes. Inserted objects take up room in the text too, so
        // it is read afresh for each item to keep the items in order.
        const std::uint64_t at = para.text().size();
        if (const auto* text = std::get_if<std::string>(&item))
            (void)doc::insert_text_in_paragraph(para, at, *text, {}).value();
        else
            EXPECT_TRUE(doc::insert_object_in_paragraph(para, at, std::get<IO>(item), {}));
    }
    return doc::share_block(std::move(para));
}

std::string start_xml(const doc::ContentControl& c)
{
    std::string out;
    write_control_start(out, c);
    return out;
}

bool contains(const std::string& haystack, std::string_view needle) { return haystack.find(needle) != std::string::npos; }

}
}
