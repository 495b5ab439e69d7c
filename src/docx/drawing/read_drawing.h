#pragma once

// DrawingML drawings ("w:drawing" with "wp:inline" or "wp:anchor") into the model's pictures,
// shapes, text boxes, groups and canvases, with their placement and alternative text. Charts,
// diagrams and ink are kept whole, at one place, until their readers take them over.

#include "doc/inline_object.h"
#include "docx/read/read_blocks.h"
#include "docx/read/read_context.h"
#include "docx/xml.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace calvera::docx {

inline constexpr std::size_t kMaxGroupChildren = 1000;
inline constexpr std::size_t kMaxGroupLevels = 8;
// A text box nested in this many text boxes keeps its shape but not its text.
inline constexpr std::uint32_t kMaxTextBoxDepth = 4;
inline constexpr std::size_t kMaxFreeformPaths = 256;
inline constexpr std::size_t kMaxFreeformPoints = 5000;

inline constexpr std::string_view kInkUri = "/office/word/2010/wordprocessingInk";

// Charts, diagrams and ink: the graphic frames with readers of their own.
[[nodiscard]] bool is_graphic_frame_uri(std::string_view uri);
// Whether a branch of alternate content holds ink, as a drawing or a content part: ink the ink
// readers did not take is kept whole with its alternatives rather than read from one branch.
[[nodiscard]] bool holds_ink(const XmlNode& branch);
// Whether an object read from a drawing stands for it in the model: not kept markup, and not a
// chart or diagram whose parts were not found, which shows nothing and which a save cannot carry.
[[nodiscard]] bool reads_as_model_object(const doc::InlineObject& object);

[[nodiscard]] std::optional<doc::InlineObject> read_drawing(ReaderContext& ctx, const StoryState& story,
                                                            const XmlNode& drawing, Rels rels);
[[nodiscard]] std::optional<doc::InlineObject> read_picture(ReaderContext& ctx, const XmlNode& graphic_data,
                                                            Rels rels, std::string_view description, float w, float h,
                                                            doc::Float placement);
[[nodiscard]] doc::InlineObject read_shape(ReaderContext& ctx, std::uint32_t text_box_depth, const XmlNode& wsp,
                                           Rels rels, doc::Float placement, float w, float h);
// An embedded object ("w:object") shown as its picture; the object itself is kept on the picture.
[[nodiscard]] std::optional<doc::InlineObject> read_object_element(ReaderContext& ctx, const StoryState& story,
                                                                   const XmlNode& object, Rels rels);
// Alternate content whose chosen choice is an ink drawing: the ink as a graphic showing the fallback
// picture, with both branches kept for the writer. Nothing when the choice is no ink drawing.
[[nodiscard]] std::optional<doc::InlineObject> read_ink_alternate(ReaderContext& ctx, const StoryState& story,
                                                                  const XmlNode& alternate, Rels rels);
// Alternate content offering a chart of the newer kinds with a fallback picture: a chart graphic that
// shows the picture and keeps both branches. Nothing when a program without those charts could
// not show it.
[[nodiscard]] std::optional<doc::InlineObject> read_chart_ext_alternate(ReaderContext& ctx, const StoryState& story,
                                                                        const XmlNode& alternate, Rels rels);
// A "w:contentPart" that leads to an InkML part, kept as an ink graphic; nothing otherwise.
[[nodiscard]] std::optional<doc::InlineObject> read_content_part(ReaderContext& ctx, const XmlNode& content_part,
                                                                 Rels rels);
// The text of a box as a new text-box story; its id, or 0 when no id was free.
[[nodiscard]] std::uint32_t read_text_box_story(ReaderContext& ctx, std::uint32_t text_box_depth,
                                                const XmlNode& txbx_content, Rels rels);
// The outline of an "a:custGeom" below the shape properties, in points; none without a path.
[[nodiscard]] std::optional<doc::Freeform> read_custom_geometry(const XmlNode& sp_pr);
// An ink tool named by a drawing's name ("Ink Pen 3 #2"), and the drawing-order number after '#'.
[[nodiscard]] std::optional<doc::InkTool> ink_tool_from_name(std::string_view name);
[[nodiscard]] std::optional<std::uint32_t> ink_order_from_name(std::string_view name);

}
