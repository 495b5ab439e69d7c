#pragma once

// Pictures, shapes, text boxes, groups and canvases of the model as DrawingML "w:drawing" runs:
// the frame (inline or anchored, with wrapping, position and alternative text), the picture, and
// the shape with its geometry, fill, outline, effects and text.

#include "doc/inline_object.h"
#include "docx/write/write_context.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace calvera::docx {

// Points as EMU text: clamped to -14400..14400 (not a number is 0), times 12700, rounded.
[[nodiscard]] std::string emu_text(float points);
// The "rot", "flipH" and "flipV" attributes of a transform, each only when it matters.
[[nodiscard]] OwnedAttrs xfrm_attributes(float rot, bool flip_h, bool flip_v);

[[nodiscard]] std::string next_drawing_id(WriterContext& ctx);
[[nodiscard]] std::string shape_drawing_id(WriterContext& ctx, std::uint32_t kept_id);
[[nodiscard]] std::string shape_drawing_name(doc::ShapeKind kind, const doc::Freeform* freeform, std::string_view id);

void write_drawing_frame(WriterContext& ctx, std::string& out, const doc::Float& placement, std::string_view id,
                         std::string_view name, std::string_view descr, float w, float h);
void write_doc_properties(std::string& out, std::string_view element, std::string_view id, std::string_view name,
                          std::string_view descr, const doc::Float& placement, bool hidden);
void write_xfrm(std::string& out, float rot, bool flip_h, bool flip_v, float x, float y, float cx, float cy);
void write_picture(WriterContext& ctx, std::string& out, const doc::InlineObject& object, std::string_view media_name,
                   RelationshipRegistry& rels, float x, float y);
void write_shape(WriterContext& ctx, std::string& out, const doc::InlineObject& object,
                 std::optional<std::string_view> id, float x, float y, RelationshipRegistry& rels,
                 std::uint32_t depth);
void write_effect_list(std::string& out, const doc::ShapeEffects& effects);

// The drawing branches of the inline-object writer: each appends a whole run, or nothing when the
// object cannot be written (a picture whose media is missing).
void write_image_run(WriterContext& ctx, std::string& out, const doc::InlineObject& object,
                     const doc::CharProps& props, RelationshipRegistry& rels);
void write_shape_run(WriterContext& ctx, std::string& out, const doc::InlineObject& object,
                     const doc::CharProps& props, RelationshipRegistry& rels, std::uint32_t depth);
void write_group_run(WriterContext& ctx, std::string& out, const doc::InlineObject& object,
                     const doc::CharProps& props, RelationshipRegistry& rels, std::uint32_t depth);

}
