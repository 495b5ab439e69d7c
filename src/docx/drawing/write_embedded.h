#pragma once

// Kept drawing markup on the way back into a package: an embedded object, a kept chart or diagram
// graphic or kept ink comes with the relationships it was read with. Its parts are copied into the
// new package, its relationships made again in the part being written, the ids inside the markup
// renamed to them, and the markup fitted to the frame the object has now.

#include "doc/inline_object.h"
#include "docx/write/write_context.h"
#include "docx/write/write_rels.h"
#include "docx/xml.h"

#include <optional>
#include <string_view>

namespace calvera::docx {

// The frame a kept object is shown in today: its placement, its size in points and its
// alternative text.
struct EmbedFrame {
    const doc::Float& placement;
    float w = 0;
    float h = 0;
    std::string_view alt;
};

// The markup ready for the part whose relationships `rels` holds; nothing when the object has to
// be left out (its markup over the save's budget or unreadable, a part it needs gone).
// `shown_media` names the part the package already holds for the picture the object shows: the
// object's picture relationships lead there rather than to a second copy of the same bytes.
[[nodiscard]] std::optional<XmlNode> embed_object_markup(WriterContext& ctx, const doc::Embedded& kept,
                                                         RelationshipRegistry& rels,
                                                         const std::optional<EmbedFrame>& frame,
                                                         std::string_view shown_media = {});

// Brings the ink transforms ("w14:xfrm") of kept markup from the size the markup was made for to
// the object's size, rotation and flips today.
void rescale_ink_xfrm(XmlNode& node, const doc::Float& placement, float stored_w, float stored_h, float w, float h);

// Brings the transforms, extents, VML style and drawing properties of kept markup to the frame.
void fit_embedded_frame(WriterContext& ctx, XmlNode& node, const EmbedFrame& frame);

}
