#pragma once

// What the Word 2003 reader's units share: word2003_read_pictures.cpp collects the pictures,
// word2003_read_elements.cpp rewrites the elements of the body, styles and lists into DOCX markup,
// and word2003_read.cpp assembles the package's parts. Only those units include it.

#include "docx/docx_error.h"
#include "docx/package/package.h"
#include "docx/write/write_rels.h"
#include "docx/xml.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::docx::word2003_detail {

// The relationship lists of the document, footnotes, endnotes and comments, in that order; each
// header and footer adds its own after them.
inline constexpr std::size_t kFirstStoryList = 4;

// The full relationship type whose last segment is `last`.
[[nodiscard]] std::string rel_type(std::string_view last);

struct StoryRecord {
    std::string file;
    std::string root;  // "w:hdr" or "w:ftr"
    std::vector<XmlChild> children;
};

struct Context {
    std::vector<RelationshipRegistry> rels = std::vector<RelationshipRegistry>(kFirstStoryList);
    std::vector<XmlChild> footnotes;
    std::vector<XmlChild> endnotes;
    std::vector<XmlChild> comments;
    std::vector<StoryRecord> stories;
    std::map<std::string, std::string, std::less<>> pictures;  // w:name to "media/image{n}.{ext}"
    PartTable parts;
    std::int64_t next_note = 1;
    std::int64_t story_count = 0;
    std::uint64_t picture_bytes = 0;
    std::vector<std::pair<std::string, std::string>> overrides;  // part name, content type word
};

// Decodes the w:binData pictures found under `node` into the context's parts, each under a name of
// its own; a picture name seen before keeps its first bytes.
[[nodiscard]] Result<void> collect_bin_data(Context& context, const XmlNode& node, std::size_t depth);

// The element's attributes that DOCX keeps, under their DOCX names.
[[nodiscard]] std::vector<XmlAttr> converted_attrs(const XmlNode& element);

// The DOCX markup of one element or of an element's children. `list` is the relationship list that
// links found inside are added to; `depth` counts the elements above, past a bound nothing is kept.
[[nodiscard]] std::vector<XmlChild> convert_element(Context& context, const XmlNode& element, std::size_t list,
                                                    std::size_t depth);
[[nodiscard]] std::vector<XmlChild> convert_children(Context& context, const XmlNode& element, std::size_t list,
                                                     std::size_t depth);
// The abstract and concrete numbering definitions of a w:lists element.
[[nodiscard]] std::vector<XmlChild> convert_lists(Context& context, const XmlNode& lists);

}
