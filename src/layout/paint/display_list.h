#pragma once

// A laid-out page as one flat, ordered draw list: the header and footer lists first, then the body,
// then the change bars in the margin. The rasteriser and the PDF writer draw the same list, so what
// is seen on screen is what is exported. Painting is a pure function of the layout and the
// options: the same page painted twice gives equal lists.

#include "doc/document.h"
#include "doc/inline_object.h"
#include "layout/doc_layout.h"
#include "layout/page_item.h"
#include "layout/paint/draw_item.h"

#include <cstdint>
#include <optional>
#include <string>

namespace calvera::layout::paint {

// Header and footer lists are drawn at this opacity when dimmed, and so is a dimmed body.
inline constexpr float kDimmedOpacity = 0.45F;

[[nodiscard]] DrawList page_overlay_items(const doc::Document& doc, const LayoutPage& page,
                                          const PageDrawOptions& options);

// Appends the draw items of one page item. `parent` is the rotation of the enclosing group (none
// at the top level).
void convert_page_item(const doc::Document& doc, const PageItem& item, const PageDrawOptions& options,
                       const Spin& parent, DrawList& out, float opacity);

// A drawing object alone with its text, as a preview of the object shows it: drawn as the page
// draws it but at full opacity and upright to any group it sits in. `text` is the object's text
// laid out as a page; with `has_text` its lines of text box `object_id` are added list by list,
// through WordArt when that list holds a warped box of the same id. The items are appended to `out`.
[[nodiscard]] DrawList paint_object_preview(DrawList out, const doc::Document& doc, const LayoutPage& text,
                                            const doc::InlineObject& object, const layout::Rect& frame,
                                            bool has_text, std::uint32_t object_id, const PageDrawOptions& options);

// A table cell whose content must not spill out of its box.
struct ClippedCell {
    doc::BlockPath path;  // the table's block path, then the row and cell indices
    layout::Rect rect;
    doc::StoryRef story;

    friend bool operator==(const ClippedCell&, const ClippedCell&) = default;
};

[[nodiscard]] std::optional<ClippedCell> clipped_cell_of_item(const PageItem& item);

// One item a line, children indented under their container, numbers with at most three decimals:
// for golden tests and for looking at a page by eye.
[[nodiscard]] std::string debug_dump(const DrawList& items);

}
