#pragma once

// The packages the reader's tests build: a body in the namespaces the reader knows, and the parts
// related from it.

#include "doc/document.h"
#include "doc/paragraph.h"
#include "test_package.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::docx {
namespace read_docx_fixtures {

using IO = doc::InlineObject;

inline constexpr std::string_view kNs =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\" "
    "xmlns:w15=\"http://schemas.microsoft.com/office/word/2012/wordml\" "
    "xmlns:w16cid=\"http://schemas.microsoft.com/office/word/2016/wordml/cid\" "
    "xmlns:w16cex=\"http://schemas.microsoft.com/office/word/2018/wordml/cex\"";
inline constexpr std::string_view kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

struct Related {
    std::string type;  // the last word of the relationship type
    std::string target;
    std::string xml;
    std::string full_type = {};
    bool external = false;
};

std::string document_xml(std::string_view body);
std::string part_xml(std::string_view root, std::string_view inner);

std::vector<std::uint8_t> make_docx(std::string_view body, const std::vector<Related>& related = {},
                                    std::vector<test::ZipEntry> extra = {});

// The paragraph at `i`; a failure of the test when there is none.
const doc::Paragraph& para(const doc::BlockList& blocks, std::size_t i);

}
}
