/*
 * Turns paragraphs into compact text for exact comparison and supplies the bold format used by the
 * paragraph tests.
 */
#include "paragraph_support.h"

#include "jsonform/paragraph_json.h"

#include "json/writer.h"

#include <gtest/gtest.h>

namespace calvera::jsonform::paragraph_support {

using namespace doc;

std::string compact(const Paragraph& paragraph)
{
    json::StringSink sink;
    // EXPECT is used because ASSERT returns without a value, which a function returning a string
    // does not allow.
    EXPECT_TRUE(write_paragraph_compact(paragraph, sink).has_value());
    return sink.take();
}

CharProps bold()
{
    CharProps p;
    p.bold = true;
    return p;
}

}
