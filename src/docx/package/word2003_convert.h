#pragma once

// DOCX markup turned into WordprocessingML 2003 element by element, for saving a document as one
// Word 2003 XML file: notes, comments, headers and footers are pulled inline, bookmarks, comment
// ranges and tracked changes become aml:annotation elements, pictures become VML shapes with their
// bytes in w:binData, and whatever Word 2003 has no place for is dropped.

#include "docx/package/package.h"
#include "docx/xml.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::docx {

// Pictures one Word 2003 file carries at most; later ones are dropped.
inline constexpr std::size_t kMaxWordMlPictures = 4096;
// Notes, comments, headers and footers placed inline at most.
inline constexpr std::int64_t kMaxWordMlInlinedParts = 50'000;
// Elements below this depth are dropped.
inline constexpr std::size_t kMaxWordMlDepth = 256;

// One save's state: created and owned by the caller, alive for the whole conversion so that
// annotation numbers, shape ids and picture names grow through styles, lists and body in turn.
struct WordMlContext {
    const PartTable* parts = nullptr;
    RelatedNotes footnotes;
    RelatedNotes endnotes;
    RelatedNotes comments;
    std::map<std::pair<char, std::string>, std::int64_t, std::less<>> annotations;
    std::int64_t next_annotation = 0;
    std::int64_t next_shape = 1025;
    std::int64_t inlined_parts = 0;
    bool inside_inline = false;
    std::vector<XmlNode> bin_data_queue;              // made, not yet placed before a shape
    std::map<std::string, std::string, std::less<>> bin_data_names;  // picture part to "wordml://" name
};

[[nodiscard]] std::vector<XmlChild> wordml_convert_children(WordMlContext& context, const XmlNode& element,
                                                            std::span<const Relationship> rels,
                                                            std::string_view parent_name, std::size_t depth);
// Zero, one or more nodes; `parent_name` is the DOCX name of the element's parent, which some rules
// depend on.
[[nodiscard]] std::vector<XmlChild> wordml_convert_element(WordMlContext& context, const XmlNode& element,
                                                           std::span<const Relationship> rels,
                                                           std::string_view parent_name, std::size_t depth);

[[nodiscard]] XmlNode wordml_annotation(std::string_view type, std::int64_t id, std::vector<XmlAttr> attributes,
                                        std::optional<std::vector<XmlChild>> content);
// A start and its end, or a comment's range and the comment, share a number; all kinds draw from
// one counter.
[[nodiscard]] std::int64_t wordml_annotation_id(WordMlContext& context, char kind, std::string_view id);
// The "wordml://" name of a picture part, its w:binData queued the first time; none for a missing
// part, a type Word 2003 does not show or a file past kMaxWordMlPictures.
[[nodiscard]] std::optional<std::string> wordml_bin_data(WordMlContext& context, std::string_view part_name);
[[nodiscard]] std::optional<std::string> relationship_target(std::span<const Relationship> rels, std::string_view id);

}
