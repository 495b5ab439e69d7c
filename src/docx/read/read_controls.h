#pragma once

// Content controls ("w:sdt") as the reader meets them: the control record from "w:sdtPr", block
// controls marked on the blocks they span, inline controls as a pair of markers around their
// content, and the choice between the branches of alternate content.

#include "doc/block.h"
#include "doc/content_control.h"
#include "docx/read/read_blocks.h"
#include "docx/read/read_context.h"
#include "docx/xml.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::docx {

// Longest kept text of a control property, in characters.
inline constexpr std::size_t kMaxControlText = 1024;
// Longest "w:sdtEndPr" kept, and the most bytes of unread "w:sdtPr" children kept, per control.
inline constexpr std::size_t kMaxControlXmlBytes = 65'536;
inline constexpr std::size_t kMaxControlListItems = 1000;

// The control of a "w:sdtPr" (none: the default rich-text control), `block` as given.
[[nodiscard]] doc::ContentControl read_control_props(const XmlNode* sdt_pr, bool block);
// The XML of a "w:sdtEndPr" when it is at most kMaxControlXmlBytes long; otherwise empty.
[[nodiscard]] std::string end_props_xml(const XmlNode* sdt_end_pr);
// The first kMaxControlText characters, controls turned into spaces, white space trimmed.
[[nodiscard]] std::string placeholder_text_of(std::string_view text);

// A block "w:sdt": its content read as blocks into `out`, the control marked on the first and last
// of them. A table-of-contents building block is unwrapped.
void read_block_control(ReaderContext& ctx, StoryState& story, const XmlNode& sdt, Rels rels, doc::BlockList& out,
                        std::size_t depth);
// An inline "w:sdt": ControlStart, the content, ControlEnd.
void read_inline_control(ReaderContext& ctx, StoryState& story, ContentBuilder& builder, const XmlNode& sdt,
                         Rels rels, const InheritedRun& inherited, std::size_t depth);

// Rows of a table and cells of a row may stand inside content controls and custom XML; this
// many wrapper levels are searched for them.
inline constexpr std::size_t kMaxRowWrapperLevels = 9;

// A row or cell found through its wrappers, with the controls that begin at it (outermost first)
// and the number that end with it.
struct WrappedElement {
    const XmlNode* element = nullptr;
    doc::ControlWrap controls;
};

// The descendants named `name` ("w:tr" or "w:tc") of `parent`, reached through "w:sdt" and
// "w:customXml" wrappers. A control that wraps none of them is dropped.
[[nodiscard]] std::vector<WrappedElement> collect_rows_or_cells(const XmlNode& parent, std::string_view name);

// The branch of an "mc:AlternateContent" to read: the first "mc:Choice" that requires only
// namespaces this reader understands, else the fallback, else the first choice; none without.
[[nodiscard]] const XmlNode* choose_alternate(const XmlNode& alternate);

}
