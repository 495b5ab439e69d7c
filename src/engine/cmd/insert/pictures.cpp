/*
 * Brings pictures, shapes and text boxes into the document as inline objects. Picture bytes come
 * from Base64, a file or another command, and all pass through insert_picture_bytes, which
 * measures them, stores them as media and fits them to the text width. Shapes and text boxes are
 * built from clamped parameters, and a text box also gets a story part of its own for its text.
 * Each finished object is first offered to a selected drawing canvas and goes in at the caret only
 * when no canvas takes it. The handlers then set the selection to suit: after a picture, around a
 * shape, inside a text box.
 */
#include "engine/cmd/insert/pictures.h"

#include "base/files.h"
#include "base/try.h"
#include "doc/construct.h"
#include "doc/edit/edit.h"
#include "doc/paragraph.h"
#include "doc/props/bounds.h"
#include "doc/props/prop_values.h"
#include "doc/section.h"
#include "doc/story.h"
#include "engine/cmd/objects/canvas.h"
#include "engine/cmd/routines.h"
#include "engine/file_access.h"
#include "engine/params.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "metafile/metafile.h"
#include "render/picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>

namespace calvera::engine {

namespace {

// 72 points over 96 pixels to the inch: a picture 400 pixels wide is 300 points wide.
constexpr float kPointsPerPixel = 0.75F;  // pictures are measured at 96 dots per inch
// A metafile frame is at most the longest length the model keeps (22 inches).
constexpr float kMetafileLongestSide = doc::kMaxLength;
constexpr float kLeastRequestedWidth = 4;
// An inline object's anchor takes up three bytes of its paragraph's text, and offsets count bytes,
// so the position just behind an object is its own offset plus this.
constexpr std::uint64_t kAnchorBytes = 3;

// The decoders refuse a picture whose header promises more than these before they allocate.
constexpr render::DecodeLimits kInsertLimits{.max_side = 65535, .max_bytes = 536'870'912};

CommandError bad(std::string text) { return CommandError::bad_params(std::move(text)); }

// Pictures come in Base64 from clients that wrap lines, drop the padding or use the URL-safe
// alphabet; all of that is accepted, any other character refuses the whole text.
std::optional<std::vector<std::uint8_t>> decode_base64_data(std::string_view text)
{
    std::vector<std::uint8_t> out;
    // Four characters carry three bytes; the extra three cover a last incomplete group, so the
    // buffer need not grow while decoding.
    out.reserve(text.size() / 4 * 3 + 3);
    std::uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        // Minus one is a placeholder: each branch below sets a value, skips the character or gives
        // up. Padding is skipped wherever it stands, so texts joined with padding between them
        // don't stop the decoding.
        int value = -1;
        if (c >= 'A' && c <= 'Z')
            value = c - 'A';
        else if (c >= 'a' && c <= 'z')
            value = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            value = c - '0' + 52;
        else if (c == '+' || c == '-')
            value = 62;
        else if (c == '/' || c == '_')
            value = 63;
        else if (c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '=')
            continue;
        else
            return std::nullopt;
        // Each character adds six bits at the low end, and a byte leaves from the high end once
        // eight are waiting. "TWFu" leaves 6, 4, 2 and 0 bits waiting after its four characters
        // and gives the three bytes of "Man".
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<std::uint8_t>(bits >> count));
            // Clears the bits already written, so that at most six are carried over and the next
            // shift can't overflow.
            bits &= (1U << count) - 1;
        }
    }
    // Bits left over that don't fill a byte are dropped, which is how text without padding ends
    // properly. Empty text gives an empty list, not a refusal.
    return out;
}

// Names the format from the first bytes, not from a file name, so a misnamed file is still stored
// under its real type. "png" is also the answer for bytes too short or not recognised;
// natural_size asks only after the picture has decoded.
std::string_view stored_extension(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 4)
        return "png";
    if (bytes[0] == 'B' && bytes[1] == 'M')
        return "bmp";
    if (bytes[0] == 'G' && bytes[1] == 'I' && bytes[2] == 'F')
        return "gif";
    if ((bytes[0] == 'I' && bytes[1] == 'I' && bytes[2] == '*' && bytes[3] == 0) ||
        (bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 && bytes[3] == '*'))
        return "tiff";
    if (bytes[0] == 'R' && bytes[1] == 'I' && bytes[2] == 'F' && bytes[3] == 'F')
        return "webp";
    if (bytes[0] == 0xFF && bytes[1] == 0xD8)
        return "jpeg";
    return "png";
}

// Sizes are in points. The extension is a view of a string literal, so it stays valid after the
// picture's bytes have been moved away.
struct NaturalSize {
    float w = 0;
    float h = 0;
    std::string_view ext;
};

// The natural size in points: a raster picture only when it decodes whole within the limits (a
// truncated or oversized one does not), a metafile by its frame.
std::optional<NaturalSize> natural_size(std::span<const std::uint8_t> bytes)
{
    // Once the bytes are recognised as a raster format, the result is settled in this branch: a
    // failed decode is not tried again as a metafile.
    if (render::picture_format(bytes)) {
        const auto header = render::picture_pixel_size(bytes);
        // The header is checked first because it is cheap. The product is taken in 64 bits at four
        // bytes a pixel: 20000 by 20000 needs 1.6 billion bytes and is refused, though each side
        // is within its own limit.
        if (header && header->width > 0 && header->height > 0 && header->width <= kInsertLimits.max_side &&
            header->height <= kInsertLimits.max_side &&
            std::uint64_t{header->width} * header->height * 4 <= kInsertLimits.max_bytes) {
            // The picture is decoded only to prove that it can be and to get its size; the pixels
            // are thrown away and the original bytes are what is stored.
            if (const auto decoded = render::decode_picture(bytes, kInsertLimits))
                return NaturalSize{static_cast<float>(decoded->width) * kPointsPerPixel,
                                   static_cast<float>(decoded->height) * kPointsPerPixel, stored_extension(bytes)};
        }
        return std::nullopt;
    }
    if (!render::is_metafile(bytes))
        return std::nullopt;
    const auto drawing = metafile::play_metafile(bytes);
    if (!drawing)
        return std::nullopt;
    float w = drawing->size[0];
    float h = drawing->size[1];
    // Catches frames that are empty, negative or not a number before they reach the division
    // below.
    if (!std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0)
        return std::nullopt;
    // Kept in a variable of its own because w changes before h is worked out. With the limit at
    // 1584 points, a frame of 3168 by 1584 becomes 1584 by 792.
    const float longest = std::max(w, h);
    if (longest > kMetafileLongestSide) {
        w = w * kMetafileLongestSide / longest;
        h = h * kMetafileLongestSide / longest;
    }
    // An EMF file opens with a header record of type 1, stored low byte first; any other metafile
    // that played is taken as WMF.
    const bool emf = bytes.size() >= 4 && bytes[0] == 1 && bytes[1] == 0 && bytes[2] == 0 && bytes[3] == 0;
    return NaturalSize{w, h, emf ? "emf" : "wmf"};
}

// Measures the first section, wherever the caret is, and the document's last section properties
// when the list is empty. A page 612 points wide with margins of 72 and no gutter gives 468. The
// floor of 18 keeps the width positive when margins eat up the page, since pictures are scaled to
// it.
float first_section_text_width(const doc::Document& document)
{
    const auto sections = doc::section_list(document);
    const doc::SectionProps& first = sections.empty() ? document.lastSection : sections.front().props;
    const float width = first.pageW - first.marginLeft - first.marginRight - first.gutter;
    return std::isfinite(width) ? std::max(width, 18.0F) : 18.0F;
}

// Puts the object in with the formatting typed text would have and returns the position in front
// of it, not behind it. It leaves the final selection to the callers, who each want a different
// one.
[[nodiscard]] Result<doc::Pos> insert_at_caret(Session& session, doc::InlineObject object)
{
    const doc::CharProps props = typing_char_props(session);
    const doc::Pos at = TRY(insertion_point(session));
    auto after = doc::insert_object_at(session.document, at, std::move(object), props);
    if (!after)
        return tl::make_unexpected(command_error_from_doc(std::move(after.error())));
    return at;
}

}

Result<json::Value> insert_picture(Session& session, const json::Value& params)
{
    // Data wins when both data and path are given. With neither, nothing is inserted: the picture
    // dialog is requested and the unchanged selection returned.
    std::vector<std::uint8_t> bytes;
    if (const auto data = param_str(params, "data")) {
        auto decoded = decode_base64_data(*data);
        if (!decoded)
            return tl::make_unexpected(bad("bad base64 data"));
        bytes = std::move(*decoded);
    } else if (const auto path = param_str(params, "path")) {
        // Must stay ahead of the read: if the path is refused, the command ends before the file is
        // opened.
        TRY(automation_read_path(*path));
        // The limit applies while reading, so an oversized file is not loaded whole only to be
        // turned down later.
        auto read = base::read_file_limited(*path, kMaxPictureBytes, "image");
        if (!read)
            return tl::make_unexpected(CommandError::failed(read.error().message()));
        bytes = std::move(*read);
    } else {
        session.interface_requests.push_back(json::Value::object({{"open", json::Value("insertPicture")}}));
        return selection_to_json(session);
    }
    // Stays empty when not given, which tells insert_picture_bytes to keep the natural size.
    const auto width = param_f32(params, "width");
    std::string alt(param_str(params, "alt").value_or(""));
    return insert_picture_bytes(session, std::move(bytes), width, std::move(alt));
}

namespace {

// --- Shapes and text boxes --------------------------------------------------------------------

constexpr doc::Rgb kShapeFill{0x15, 0x60, 0x82};
constexpr doc::Rgb kShapeStroke{0x0E, 0x40, 0x5A};

// Sizes out of range are pulled to the nearest bound without an error: a width of 1 with a least
// of 4 becomes 4.
float side_param(const json::Value& params, std::string_view key, float fallback, float least, float most)
{
    const float value = param_f32(params, key).value_or(fallback);
    return std::clamp(value, least, most);
}

[[nodiscard]] Result<json::Value> insert_shape(Session& session, const json::Value& params)
{
    doc::InlineObject::Shape shape;
    // A missing kind keeps the shape's default, but one that is given and isn't a known name, or
    // isn't a string at all, is refused with the list of names.
    if (const json::Value* kind = param_member(params, "kind")) {
        const auto text = kind->as_string();
        const auto& names = json::Enum<doc::ShapeKind>::names;
        const auto found = text ? std::find(names.begin(), names.end(), *text) : names.end();
        if (found == names.end()) {
            std::string expected;
            for (std::size_t i = 0; i < names.size(); ++i)
                expected += (i ? ", `" : "`") + std::string(names[i]) + "`";
            return tl::make_unexpected(bad("unknown variant " + kind->to_compact() + ", expected one of " + expected));
        }
        // The index in the name list is the enum value, so names and values must keep the same
        // order.
        shape.kind = static_cast<doc::ShapeKind>(found - names.begin());
    }
    const bool connector = doc::is_connector(shape.kind);
    // Connectors and plain lines enclose no area, so they start without a fill.
    const bool line_like = connector || shape.kind == doc::ShapeKind::Line;
    shape.w = side_param(params, "width", 108, 4, 2000);
    // A connector may have height 0, which lets it lie flat; other kinds need at least 1. A plain
    // line starts 1 point high, everything else 72.
    shape.h = side_param(params, "height", shape.kind == doc::ShapeKind::Line ? 1 : 72, connector ? 0 : 1, 2000);
    // An explicit fill replaces the default even on a line, and one that can't be read leaves the
    // shape unfilled. Stroke differs: an unreadable colour keeps the default.
    shape.fill = line_like ? std::nullopt : std::optional<doc::Rgb>(kShapeFill);
    if (const auto fill = param_str(params, "fill"))
        shape.fill = doc::parse_color(*fill);
    shape.stroke = kShapeStroke;
    if (const auto stroke = param_str(params, "stroke"))
        if (const auto colour = doc::parse_color(*stroke))
            shape.stroke = *colour;
    shape.stroke_width = 1;
    if (const auto arrow = param_str(params, "arrow")) {
        if (*arrow != "none" && *arrow != "start" && *arrow != "end" && *arrow != "both")
            return tl::make_unexpected(bad("`arrow`: none, start, end or both, not `" + std::string(*arrow) + "`"));
        // The two ends are separate flags, so "both" sets each of them and "none" clears them.
        shape.extra.arrowStart = *arrow == "start" || *arrow == "both";
        shape.extra.arrowEnd = *arrow == "end" || *arrow == "both";
    }
    // Connectors float over the text so that they can run between other shapes; other kinds sit in
    // the line like a character.
    shape.placement.wrap = connector ? doc::WrapKind::InFrontOfText : doc::WrapKind::Inline;
    // The id is set before the canvas is tried, so the shape carries it whether it becomes a
    // canvas member or goes into the text.
    shape.extra.id = doc::next_shape_id(session.document);
    // A selected drawing canvas takes the new shape as a member.
    if (const auto member = TRY(add_to_selected_canvas(session, doc::InlineObject{shape})))
        return canvas_member_result(session, *member);
    // Reached only when no canvas took the shape. The canvas was given a copy, so the original can
    // be moved here.
    const doc::Pos at = TRY(insert_at_caret(session, doc::InlineObject{std::move(shape)}));
    doc::Pos focus = at;
    focus.off += kAnchorBytes;
    // Selects from the front of the anchor to just behind it, so the new shape is the selection
    // and the next command can act on it.
    session.selection = Selection{at, focus};
    return selection_to_json(session);
}

// An empty result means the command is available. Only the story holding the selection's focus is
// looked at.
AvailabilityReason text_box_available(const Session& session)
{
    const doc::StoryRef story = session.selection.focus.story;
    if (story.is_part()) {
        const doc::Part* part = session.document.parts->get(story.id);
        if (part && part->kind == doc::PartKind::TextBox)
            return "text boxes can't go inside a text box";
    }
    return std::nullopt;
}

[[nodiscard]] Result<json::Value> insert_text_box(Session& session, const json::Value& params)
{
    // The direction is taken from the caret's paragraph before anything is inserted, so a box made
    // in right-to-left text starts right to left. If no paragraph is found there, the box starts
    // left to right.
    const bool rtl = [&] {
        const doc::Pos& focus = session.selection.focus;
        const doc::Paragraph* paragraph = doc::paragraph_at(session.document, focus.story, focus.path);
        return paragraph && paragraph->props().bidi.value_or(false);
    }();
    const std::string_view text = param_str(params, "text").value_or("");
    doc::InlineObject::Shape shape;
    shape.kind = doc::ShapeKind::TextBox;
    shape.w = side_param(params, "width", 144, 18, 2000);
    shape.h = side_param(params, "height", 72, 18, 2000);
    shape.fill = doc::Rgb{0xFF, 0xFF, 0xFF};
    shape.stroke = doc::Rgb{0, 0, 0};
    shape.stroke_width = 0.75F;
    doc::Paragraph paragraph = doc::paragraph_from_text(text, doc::CharProps{});
    if (rtl)
        paragraph.edit().props().bidi = true;
    doc::BlockList blocks;
    blocks.push_back(doc::share_block(doc::Block(std::move(paragraph))));
    // The story comes before the shape because the shape refers to it by id. It starts with the
    // one paragraph made above, so even an empty box has somewhere for the caret to stand.
    auto story = doc::add_part(session.document, doc::PartKind::TextBox, std::move(blocks));
    if (!story)
        return tl::make_unexpected(command_error_from_doc(std::move(story.error())));
    shape.story = *story;
    shape.extra.id = doc::next_shape_id(session.document);
    if (const auto member = TRY(add_to_selected_canvas(session, doc::InlineObject{shape}))) {
        json::Value result = canvas_member_result(session, *member);
        // The story id is in the result on both paths, so the caller can address the box's text
        // whether or not a canvas took it.
        result.set("story", json::Value(*story));
        return result;
    }
    // The returned position isn't needed, because the caret goes into the box's own story, behind
    // its starting text, ready for typing.
    TRY(insert_at_caret(session, doc::InlineObject{std::move(shape)}));
    session.selection = selection_caret(doc::story_end_pos(session.document, doc::StoryRef::part(*story)));
    return json::Value::object({{"story", json::Value(*story)}});
}

// The data comes before the path; one of them is needed.
constexpr ParamSpec kPictureParams[] = {
    {.name = "path", .type = ParamType::String},
    {.name = "data", .type = ParamType::String, .description = "the picture's bytes in base64"},
    {.name = "width", .type = ParamType::Number, .description = "points; left out, the picture's own size"},
    {.name = "alt", .type = ParamType::String, .fallback = "\"\"", .description = "the alternative text"},
};

// The same four words are tested in insert_shape; a new one has to be added in both places.
constexpr std::array<std::string_view, 4> kArrowEnds = {"none", "start", "end", "both"};
// The defaults and bounds here restate those insert_shape applies itself, so a change to one needs
// the same change in the other.
constexpr ParamSpec kShapeParams[] = {
    {.name = "kind", .type = ParamType::Enum, .fallback = "\"rectangle\"", .choices = json::Enum<doc::ShapeKind>::names},
    {.name = "width", .type = ParamType::Number, .fallback = "108", .min = 4, .max = 2000, .description = "points"},
    {.name = "height", .type = ParamType::Number, .min = 0, .max = 2000,
     .description = "points; left out, 72 (a line 1); at least 1 but for connectors"},
    {.name = "fill", .type = ParamType::String, .description = "RRGGBB; one that can't be read leaves the shape unfilled"},
    {.name = "stroke", .type = ParamType::String, .description = "RRGGBB"},
    {.name = "arrow", .type = ParamType::Enum, .choices = kArrowEnds,
     .description = "lines and connectors; glue a connector's ends with shape.connect"},
};
constexpr ParamSpec kTextBoxParams[] = {
    {.name = "text", .type = ParamType::String, .fallback = "\"\""},
    {.name = "width", .type = ParamType::Number, .fallback = "144", .min = 18, .max = 2000, .description = "points"},
    {.name = "height", .type = ParamType::Number, .fallback = "72", .min = 18, .max = 2000, .description = "points"},
};

constexpr std::array kPictureInsertCommands = {
    CommandSpec{"insert.picture", "Pictures", "Insert › Illustrations", "",
                R"({"path"?: string, "data"?: base64, "width"?: pt, "alt"?: string})", always_available, insert_picture,
                true, {}, declare_params(kPictureParams)},
};

// The text box is the one command here with a condition: text_box_available turns it down while
// the focus is in a text box.
constexpr std::array kShapeInsertCommands = {
    CommandSpec{"insert.shape", "Shapes", "Insert › Illustrations", "",
                R"({"kind"?: "rectangle|roundedRectangle|ellipse|triangle|diamond|line|arrow|star|heart|straightConnector|elbowConnector|curvedConnector" (default rectangle), "width"?: pt, "height"?: pt, "fill"?: "RRGGBB", "stroke"?: "RRGGBB", "arrow"?: "none"|"start"|"end"|"both" (lines and connectors; glue a connector's ends with shape.connect)})",
                always_available, insert_shape, true, carrying_connectors({}), declare_params(kShapeParams)},
    CommandSpec{"insert.textBox", "Text Box", "Insert › Text", "", R"({"text"?: string, "width"?: pt, "height"?: pt})",
                text_box_available, insert_text_box, true, {}, declare_params(kTextBoxParams)},
};

}

Result<json::Value> insert_picture_bytes(Session& session, std::vector<std::uint8_t> bytes, std::optional<float> width,
                                         std::string alt)
{
    // Checked here as well as when reading a file, since Base64 data and drawn icons arrive
    // without passing that limit.
    if (bytes.size() > kMaxPictureBytes)
        return tl::make_unexpected(CommandError::failed("image is larger than 200 MB"));
    // Measured before the bytes are moved into the media store, and before the document changes,
    // so an unsupported picture leaves nothing behind.
    const auto natural = natural_size(bytes);
    if (!natural)
        return tl::make_unexpected(
            CommandError::failed("not a supported image (PNG, JPEG, GIF, WebP, BMP, WMF, EMF)"));
    const std::string_view ext = natural->ext;
    const std::string media =
        doc::add_media(session.document, std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes)), ext);
    float w = natural->w;
    float h = natural->h;
    // Both sides scale by one factor: 300 by 200 with a width of 150 becomes 150 by 100. Requests
    // under 4 points count as 4, and dividing by at least 1 keeps a very thin picture from being
    // blown up enormously.
    if (width) {
        const float scale = std::max(*width, kLeastRequestedWidth) / std::max(w, 1.0F);
        w *= scale;
        h *= scale;
    }
    const float text_width = first_section_text_width(session.document);
    // Applied after the requested width, so a request can't exceed the text width either. The
    // height is worked out first because it needs the old width: at 468, a picture of 600 by 300
    // becomes 468 by 234.
    if (text_width < w) {
        h = text_width / w * h;
        w = text_width;
    }
    doc::InlineObject::Image image;
    image.media = media;
    image.w = w;
    image.h = h;
    image.alt = std::move(alt);
    // The canvas gets a copy, so the image is still whole for the caret when there is no canvas to
    // take it.
    if (const auto member = TRY(add_to_selected_canvas(session, doc::InlineObject{image}))) {
        json::Value result = canvas_member_result(session, *member);
        result.set("media", json::Value(media));
        return result;
    }
    const doc::Pos at = TRY(insert_at_caret(session, doc::InlineObject{std::move(image)}));
    // The caret goes behind the anchor, so typing continues after the picture instead of replacing
    // it.
    doc::Pos after = at;
    after.off += kAnchorBytes;
    session.selection = selection_caret(after);
    // Reports the size after scaling and fitting, which may be smaller than the width asked for.
    return json::Value::object(
        {{"media", json::Value(media)}, {"width", finite_or_null(w)}, {"height", finite_or_null(h)}});
}

std::span<const CommandSpec> picture_insert_commands() { return kPictureInsertCommands; }
std::span<const CommandSpec> shape_insert_commands() { return kShapeInsertCommands; }

}
