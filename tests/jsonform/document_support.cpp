/*
 * Turns a document into compact JSON text in memory, recording a test failure if writing it fails.
 */
#include "document_support.h"

#include "jsonform/document_json.h"

#include "json/writer.h"

#include <gtest/gtest.h>

namespace calvera::jsonform::document_support {

using namespace doc;

std::string compact(const Document& document)
{
    json::StringSink sink;
    EXPECT_TRUE(write_document_compact(document, sink).has_value());
    return sink.take();
}

}
