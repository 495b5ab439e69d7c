#pragma once

// Pictures and prepared drawings (charts, diagrams, ink) as draw items: a picture becomes one
// Picture item that the back ends decode and crop, a drawing its paths, texts, pictures and shapes
// mapped from its own box into the frame it is drawn in. Both are turned and mirrored with their
// object.

#include "doc/document.h"
#include "doc/inline_object.h"
#include "layout/geometry.h"
#include "layout/paint/draw_item.h"

#include <string_view>

namespace calvera::layout::paint {

// The rectangle that an object in a line draws its unturned content in: the cluster's box (x, the
// top at baseline - height, width, height) less the room its effects take on each side, and for a
// turned object its own extent scaled so that the turned box fills the room the line gave it.
// Without an object, the cluster's box.
[[nodiscard]] layout::Rect object_frame_rect(const doc::InlineObject* object, float x, float baseline, float width,
                                             float height);

// A model object drawn into its frame: pictures, drawings, shapes by their kind and colours, and
// groups with their members scaled from the group's child space, turned and mirrored with it.
// With `hide_ink`, ink strokes among them are left out.
void paint_object(const doc::Document& doc, const doc::InlineObject& object, const layout::Rect& frame, float opacity,
                  DrawList& out, bool hide_ink = false);

// A freeform that is an ink stroke.
[[nodiscard]] bool is_ink(const doc::Shared<doc::Freeform>& freeform);

// The family a drawing's text takes when its item names none: the document's default.
[[nodiscard]] std::string_view drawing_default_family(const doc::Document& doc);

// The picture drawn into `frame` with its crop, wrapped in the object's turn and flips.
void paint_picture(const doc::InlineObject::Image& image, const layout::Rect& frame, float opacity, DrawList& out);
// The same for a picture known by its media name alone.
void paint_picture_media(std::string_view media, const std::array<float, 4>& crop, const Spin& spin,
                         const layout::Rect& frame, float opacity, DrawList& out);

// The items of a prepared drawing mapped from its box (graphic.w by graphic.h) into `frame`; a
// drawing without a usable size is drawn unscaled from the frame's corner.
[[nodiscard]] DrawList drawing_to_draw_items(std::string_view default_family, const doc::Graphic& graphic,
                                             const layout::Rect& frame, float opacity);

// A chart, diagram or ink drawing as one GraphicGroup holding `text` (its alternative text, kept
// for extraction), wrapped in the turn and flips.
void paint_graphic(std::string_view default_family, const doc::Graphic& graphic, std::string_view text,
                   const Spin& spin, const layout::Rect& frame, float opacity, DrawList& out);

}
