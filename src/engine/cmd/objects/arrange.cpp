/*
 * Carries out the commands that wrap, place, turn, resize, crop and describe the selected drawing
 * object. A handler checks its parameters, works out plain numbers, and then edits the object
 * through a lambda given to update_selected_object or update_object_at. Commands that must keep or
 * reach an exact spot on the page first read where the layout put the object, and turn that into
 * offsets from a chosen frame. After an edit that the next measurement depends on,
 * mark_document_changed has to run before the layout is asked for again. The constexpr tables near
 * the end tie command ids to handlers, availability tests and declared parameters, and the span
 * functions hand those tables out.
 */
#include "engine/cmd/objects/arrange.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/edit/edit.h"
#include "doc/edit/fragment.h"
#include "engine/cmd/edit/fragment_insert.h"
#include "doc/edit/range_edit.h"
#include "doc/paragraph.h"
#include "doc/section.h"
#include "doc/story.h"
#include "engine/cmd/insert/charts.h"
#include "engine/cmd/insert/smart_art.h"
#include "engine/cmd/objects/object_refs.h"
#include "engine/cmd/page/page.h"
#include "engine/cmd/routines.h"
#include "engine/layout_caret_geometry.h"
#include "engine/params.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "jsonform/instances.h"
#include "layout/doc_layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <vector>

namespace calvera::engine {

namespace {

// The limit in points, in both directions, for the offsets that go through clamp_offset and for
// one nudge step.
constexpr float kMaxOffset = 4000;
constexpr float kMaxSide = 4000;
// The length of an object within its paragraph, in the units of Pos::off. The range from an
// object's position to that position plus 3 covers the object alone, and the selecting, copying
// and deleting code here relies on it.
constexpr std::uint64_t kAnchorBytes = 3;
// Counted in characters and not in bytes, because the cut is made with utf8::take_chars.
constexpr std::size_t kMaxAltChars = 10000;
// How many points of an object must stay on the page when it is moved, so that there is still
// something to grab. An object may otherwise hang over an edge.
constexpr float kKeepOnPage = 12;

float clamp_offset(float value) { return std::clamp(value, -kMaxOffset, kMaxOffset); }

// A max or min with a NaN operand gives the other operand.
float nan_max(float a, float b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::max(a, b); }
float nan_min(float a, float b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::min(a, b); }

CommandError bad(std::string text) { return CommandError::bad_params(std::move(text)); }

// Goes through the JSON writer, so quotes and control characters in the caller's text arrive
// escaped in the error message.
std::string quoted(std::string_view text) { return json::Value(text).to_compact(); }

// Gives a reference where placement_of gives a pointer, so a lambda can write fields without a
// null test. Code that must skip objects without a placement calls placement_of itself, as
// arrange_wrap does.
doc::Float& placement(doc::InlineObject& object)
{
    // Callers reach this only for the drawing kinds; others keep a scratch record nobody reads.
    static thread_local doc::Float scratch;
    doc::Float* found = placement_of(object);
    return found ? *found : scratch;
}

// Serves as a starting hint for the placement search, not as proof that the object is on that
// page; the page actually found comes back in the placement.
std::size_t caret_page(const Session& session) { return session.caret.page_hint; }

// Copies the placement out of the layout, so the result stays usable after the document changes,
// though its numbers then describe the state before the change. A missing layout and an object
// that isn't in it give the same error.
[[nodiscard]] Result<layout::ObjectPlacement> laid_out_placement(Session& session, const doc::Pos& pos,
                                                                 std::size_t hint)
{
    const layout::SharedDocLayout laid_out = session_layout(session);
    if (laid_out) {
        if (auto found = layout::find_object_placement(laid_out->pages, pos, hint))
            return *found;
    }
    return tl::make_unexpected(CommandError::failed("the object isn't laid out"));
}

// The text area of the caret's section: width and height, each at least 18 pt.
std::pair<float, float> caret_text_area(const Session& session)
{
    const doc::SectionProps section = section_at_caret(session);
    // The gutter is taken from the width alone. A page 612 wide with margins of 72 and no gutter
    // leaves 468.
    const float width = std::max(section.pageW - section.marginLeft - section.marginRight - section.gutter, 18.0F);
    const float height = std::max(section.pageH - section.marginTop - section.marginBottom, 18.0F);
    // std::max hands back a NaN or infinite first argument unchanged, so the lower limit of 18
    // doesn't catch those and they are replaced here.
    return {std::isfinite(width) ? width : 18.0F, std::isfinite(height) ? height : 18.0F};
}

// Falls back to 72 by 72 both when nothing is selected and when the object has no size. It reports
// no error, so the callers can do their arithmetic first and leave the selection to the update
// that follows.
std::pair<float, float> selected_size(const Session& session)
{
    const auto selected = first_selected_object(session);
    if (!selected)
        return {72, 72};
    return object_size(selected->object).value_or(std::pair{72.0F, 72.0F});
}

// --- Wrapping and placement ---------------------------------------------------------------------

[[nodiscard]] Result<json::Value> arrange_wrap(Session& session, const json::Value& params)
{
    // Stays Square when `wrap` is left out; a value that is present but isn't a string is refused.
    doc::WrapKind wrap = doc::WrapKind::Square;
    if (const json::Value* value = param_member(params, "wrap")) {
        const auto text = value->as_string();
        if (!text)
            return tl::make_unexpected(bad("invalid type: expected one of the wrap names for `wrap`"));
        const auto& names = json::Enum<doc::WrapKind>::names;
        const auto found = std::find(names.begin(), names.end(), *text);
        if (found == names.end()) {
            // Joins the names for the message: the first opens with a backtick, the middle ones
            // with a comma, the last with "or", as in `a`, `b` or `c`.
            std::string expected;
            for (std::size_t i = 0; i < names.size(); ++i)
                expected += (i ? (i + 1 == names.size() ? " or `" : ", `") : "`") + std::string(names[i]) + "`";
            return tl::make_unexpected(bad("unknown variant `" + std::string(*text) + "`, expected " + expected));
        }
        // The index in the name list is used directly as the enum value, so the names must stand
        // in the order of the enumerators, counted from 0. The same holds for WrapSide below.
        wrap = static_cast<doc::WrapKind>(found - names.begin());
    }
    // Inline goes through start_floating like the other kinds. An object without a placement is
    // left as it was.
    return update_selected_object(session, [wrap](doc::InlineObject& object) {
        if (doc::Float* where = placement_of(object))
            start_floating(*where, wrap);
    });
}

[[nodiscard]] Result<json::Value> arrange_wrap_text(Session& session, const json::Value& params)
{
    doc::WrapSide side = doc::WrapSide::BothSides;
    if (const auto text = param_str(params, "side")) {
        const auto& names = json::Enum<doc::WrapSide>::names;
        const auto found = std::find(names.begin(), names.end(), *text);
        if (found == names.end())
            return tl::make_unexpected(bad("unknown side " + quoted(*text)));
        side = static_cast<doc::WrapSide>(found - names.begin());
    }
    // Stores the side without touching the wrap kind, so setting it doesn't make an inline object
    // float.
    return update_selected_object(session, [side](doc::InlineObject& object) {
        if (doc::Float* where = placement_of(object))
            where->wrapText = side;
    });
}

// Tells which frames count as following the text. Frames that aren't in this list, such as Page
// and Margin, count as fixed. The one caller here asks about the vertical frame.
bool moves_with_text(doc::RelFrom rel)
{
    using R = doc::RelFrom;
    return rel == R::Column || rel == R::Paragraph || rel == R::LeftMargin || rel == R::RightMargin ||
           rel == R::Character || rel == R::Line;
}

// Changes what the vertical offset is measured from while the object stays where it is seen. The
// current top is read from the layout and written back as an offset in the new frame; the
// horizontal frame and offset aren't touched.
[[nodiscard]] Result<json::Value> arrange_move_with_text(Session& session, const json::Value& params)
{
    const bool value = param_bool(params, "value").value_or(true);
    const auto selected = first_selected_object(session);
    if (!selected)
        return tl::make_unexpected(CommandError::not_available("no picture or shape selected"));
    const doc::Float* current = placement_of(selected->object);
    if (!current)
        return tl::make_unexpected(CommandError::not_available("select a floating picture or shape first"));
    // When the frame already gives the wanted behaviour the object is returned unedited. A frame
    // such as Line is therefore kept and not replaced by Paragraph, and no layout is needed.
    if (moves_with_text(current->vRel) == value)
        return object_result(selected->object);
    const layout::ObjectPlacement where = TRY(laid_out_placement(session, selected->pos, caret_page(session)));
    const float top = where.rect.y;
    // With the top at 300 on the page and the anchor at 250, moving with the text stores 50, while
    // fixing on the page stores 300.
    const float offset = value ? top - where.anchor.y : top;
    const doc::InlineObject changed = TRY(update_object_at(session, selected->pos, [&](doc::InlineObject& object) {
        doc::Float& f = placement(object);
        f.vRel = value ? doc::RelFrom::Paragraph : doc::RelFrom::Page;
        // A vertical alignment left in place would compete with the offset written next, so it is
        // dropped.
        f.vAlign.reset();
        f.y = clamp_offset(offset);
    }));
    return object_result(changed);
}

// Places the object inside the text area, measured from the margins. The preset gives both
// coordinates, and then `x` or `y` can replace either one by itself.
[[nodiscard]] Result<json::Value> arrange_position(Session& session, const json::Value& params)
{
    const std::string_view preset = param_str(params, "preset").value_or("middleCenter");
    const auto [w, h] = selected_size(session);
    const auto [area_w, area_h] = caret_text_area(session);
    // The preset is read by its ending for x and by its start for y, and centre is what remains
    // when neither matches. In an area of 468 by 648, a 100 by 50 object gets 368 and 0 for
    // topRight, and 184 and 299 for middleCenter. An object wider than the area gets a negative
    // centred x and overhangs both margins equally.
    float x = (area_w - w) / 2;
    if (preset.ends_with("Left"))
        x = 0;
    else if (preset.ends_with("Right"))
        x = area_w - w;
    float y = (area_h - h) / 2;
    if (preset.starts_with("top"))
        y = 0;
    else if (preset.starts_with("bottom"))
        y = area_h - h;
    if (const auto given = param_f32(params, "x"))
        x = *given;
    if (const auto given = param_f32(params, "y"))
        y = *given;
    return update_selected_object(session, [x, y](doc::InlineObject& object) {
        doc::Float& f = placement(object);
        // An object that already floats keeps its wrap kind. The frames and offsets are written
        // after start_floating, so they hold whatever that call filled in.
        if (f.wrap == doc::WrapKind::Inline)
            start_floating(f, doc::WrapKind::Square);
        f.hRel = doc::RelFrom::Margin;
        f.vRel = doc::RelFrom::Margin;
        f.hAlign.reset();
        f.vAlign.reset();
        f.x = x;
        f.y = y;
    });
}

// Shared by the two layer commands, which differ just in the wrap kind. The object goes in front
// of or behind the text; there is no stepping through a stack of objects, so repeating a command
// asks for the same kind again.
[[nodiscard]] Result<json::Value> arrange_layer(Session& session, doc::WrapKind wrap)
{
    return update_selected_object(session, [wrap](doc::InlineObject& object) {
        if (doc::Float* where = placement_of(object))
            start_floating(*where, wrap);
    });
}

[[nodiscard]] Result<json::Value> arrange_bring_forward(Session& session, const json::Value&)
{
    return arrange_layer(session, doc::WrapKind::InFrontOfText);
}

[[nodiscard]] Result<json::Value> arrange_send_backward(Session& session, const json::Value&)
{
    return arrange_layer(session, doc::WrapKind::BehindText);
}

// Aligns horizontally by storing a computed offset and not an alignment value, so a later change
// of the object's size or of the margins doesn't align it anew. The vertical frame and offset
// aren't written here.
[[nodiscard]] Result<json::Value> arrange_align(Session& session, const json::Value& params)
{
    const std::string_view value = param_str(params, "value").value_or("center");
    const float w = selected_size(session).first;
    const float area = caret_text_area(session).first;
    // A value other than left or right is centred. In an area 468 wide, an object 100 wide goes to
    // 0, 184 or 368.
    const float x = value == "left" ? 0 : value == "right" ? area - w : (area - w) / 2;
    return update_selected_object(session, [x](doc::InlineObject& object) {
        doc::Float& f = placement(object);
        if (f.wrap == doc::WrapKind::Inline)
            start_floating(f, doc::WrapKind::Square);
        f.hRel = doc::RelFrom::Margin;
        f.hAlign.reset();
        f.x = x;
    });
}

[[nodiscard]] Result<json::Value> arrange_nudge(Session& session, const json::Value& params)
{
    const float dx = std::clamp(param_f32(params, "dx").value_or(0), -kMaxOffset, kMaxOffset);
    const float dy = std::clamp(param_f32(params, "dy").value_or(0), -kMaxOffset, kMaxOffset);
    // An aligned object has no meaningful offset to add to. Pinning first turns the alignment into
    // the offset where the object now stands, so the nudge starts from what the user sees. For an
    // object without alignments this does nothing.
    TRY(pin_object_position(session));
    return update_selected_object(session, [dx, dy](doc::InlineObject& object) {
        doc::Float& f = placement(object);
        f.x = clamp_offset(f.x + dx);
        f.y = clamp_offset(f.y + dy);
    });
}

// --- Rotation ---------------------------------------------------------------------------------

[[nodiscard]] Result<json::Value> arrange_rotate(Session& session, const json::Value& params)
{
    // The accepted texts are reduced to four cases before the edit, so an unknown direction is
    // refused while the object is still untouched.
    enum class Turn : std::uint8_t { Right, Left, FlipH, FlipV };
    Turn turn = Turn::Right;
    if (const auto text = param_str(params, "direction")) {
        if (*text == "right")
            turn = Turn::Right;
        else if (*text == "left")
            turn = Turn::Left;
        else if (*text == "flipHorizontal" || *text == "flipH")
            turn = Turn::FlipH;
        else if (*text == "flipVertical" || *text == "flipV")
            turn = Turn::FlipV;
        else
            return tl::make_unexpected(bad("unknown direction `" + std::string(*text) + "`"));
    }
    return update_selected_object(session, [turn](doc::InlineObject& object) {
        doc::Float& f = placement(object);
        const float angle = normalise_angle(f.rot);
        switch (turn) {
        case Turn::Right:
            f.rot = normalise_angle(angle + 90);
            break;
        // A quarter turn to the left is added as 270 to keep the sum positive: 30 becomes 300.
        case Turn::Left:
            f.rot = normalise_angle(angle + 270);
            break;
        // Mirroring reverses the sense of the turn, so the angle is negated along with the flag:
        // an object at 30 goes to 330 and mirrored. A second flip brings back both the angle and
        // the flag.
        case Turn::FlipH:
            f.rot = normalise_angle(-angle);
            f.flipH = !f.flipH;
            break;
        // The angle is negated here for the same reason; just the flag differs.
        case Turn::FlipV:
            f.rot = normalise_angle(-angle);
            f.flipV = !f.flipV;
            break;
        }
    });
}

// Sets an absolute angle, unlike arrange_rotate, which adds to the present one. The flips are also
// set and not toggled, and a flip that is left out keeps its current state.
[[nodiscard]] Result<json::Value> arrange_rotation(Session& session, const json::Value& params)
{
    const json::Value* degrees = param_member(params, "degrees");
    // The number test has to come before the result of as_f64 is dereferenced below.
    if (!degrees || !degrees->is_number())
        return tl::make_unexpected(bad("`degrees` (number) is required"));
    const float angle = normalise_angle(static_cast<float>(*degrees->as_f64()));
    const auto flip_h = param_bool(params, "flipH");
    const auto flip_v = param_bool(params, "flipV");
    return update_selected_object(session, [&](doc::InlineObject& object) {
        doc::Float& f = placement(object);
        f.rot = angle;
        if (flip_h)
            f.flipH = *flip_h;
        if (flip_v)
            f.flipV = *flip_v;
    });
}

// --- Moving and resizing ------------------------------------------------------------------------

std::optional<std::uint64_t> page_param(const json::Value& params)
{
    const json::Value* value = param_member(params, "page");
    if (!value || !value->is_number())
        return std::nullopt;
    if (const auto whole = value->as_u64())
        return *whole;
    const double number = *value->as_f64();
    // Written as a negated comparison so that NaN is turned away together with negative numbers.
    if (!(number >= 0))
        return std::nullopt;
    // Casting a double of 2 to the power 64 or more to a 64-bit integer is undefined, so such a
    // value becomes the largest integer, which is then refused as a page that doesn't exist.
    if (number >= 18446744073709551615.0)
        return UINT64_MAX;
    // The fraction is dropped: 2.7 means page 2.
    return static_cast<std::uint64_t>(std::trunc(number));
}

// A chart or diagram is drawn again from its data at the new size, so its text and lines keep their
// sizes in points instead of being stretched.
void resize_object(doc::InlineObject& object, float w, float h, std::span<const doc::Rgb> theme)
{
    // The size has to be set before the two refresh calls, since they draw at the size the object
    // then has.
    set_object_size(object, w, h);
    // For a group with canvas set, ch_w and ch_h follow the outer size, so the ratio between them
    // is 1 after a resize. Other groups keep their own ch_w and ch_h.
    if (auto* group = std::get_if<doc::InlineObject::Group>(&object.value); group && group->canvas) {
        group->ch_w = w;
        group->ch_h = h;
    }
    refresh_chart_graphic(object, theme);
    refresh_smart_art_graphic(object, theme);
}

// Looks the object up in the document again instead of using the caller's copy, which may be from
// before a resize or move. If the position doesn't lead to an object, `object` is null in the
// result.
json::Value bounds_result(const Session& session, const doc::Pos& pos)
{
    json::Value result = json::Value::object();
    const doc::Paragraph* paragraph = doc::paragraph_at(session.document, pos.story, pos.path);
    const doc::InlineObject* object = paragraph ? doc::object_at(*paragraph, pos.off) : nullptr;
    result.set("object", object ? json::to_tree(*object) : json::Value());
    result.set("pos", pos_value(pos));
    return result;
}

// Resizes first, then moves, then selects the object at its final position. The move needs the
// final size to work out how far the object may hang over the page edge. With no parameters the
// size is still brought into range, and the present object is returned.
[[nodiscard]] Result<json::Value> arrange_bounds(Session& session, const json::Value& params)
{
    const auto selected = first_selected_object(session);
    if (!selected)
        return tl::make_unexpected(CommandError::not_available("no picture or shape selected"));
    const auto [w0, h0] = object_size(selected->object).value_or(std::pair{0.0F, 0.0F});
    const auto x = param_f32(params, "x");
    const auto y = param_f32(params, "y");
    // Tested before the resize, so a call with one coordinate missing changes nothing.
    if (x.has_value() != y.has_value())
        return tl::make_unexpected(bad("`x` and `y` go together"));
    // Text boxes have a larger smallest side than other objects.
    const float least = is_text_box(selected->object) ? 18.0F : 4.0F;
    const auto side = [least](std::optional<float> given, float current) {
        // A side left out keeps its current length but goes through the same limits. For a text
        // box, 10 becomes 18 and 5000 becomes 4000; a NaN or infinite value becomes the smallest
        // side.
        const float value = given.value_or(current);
        return std::isfinite(value) ? std::min(std::max(value, least), kMaxSide) : least;
    };
    const float w = side(param_f32(params, "width"), w0);
    const float h = side(param_f32(params, "height"), h0);
    // An unchanged size skips the edit, and with it the redrawing of charts and diagrams.
    if (w != w0 || h != h0) {
        // The colours are copied beforehand, so the lambda doesn't read the document's settings
        // while the document is being updated.
        const std::vector<doc::Rgb> theme = session.document.settings->themeColors;
        TRY(update_object_at(session, selected->pos,
                             [w, h, &theme](doc::InlineObject& object) { resize_object(object, w, h, theme); }));
    }
    doc::Pos pos = selected->pos;
    // Testing `x` is enough, as the two were shown to come together. The returned position must
    // replace the old one, because a move to another page puts the object in a different
    // paragraph.
    if (x)
        pos = TRY(place_object_on_page(session, pos, page_param(params), *x, *y, w, h));
    doc::Pos focus = pos;
    // The selection spans exactly the object, so a following command finds it as the selected one.
    focus.off += kAnchorBytes;
    session.selection = Selection{pos, focus};
    return bounds_result(session, pos);
}

// A copy of the selected object dropped at a point: inserted right after the original and then
// moved there, so the copy, the move and the resize are one step. The clipboard is not used.
[[nodiscard]] Result<json::Value> arrange_copy_to(Session& session, const json::Value& params)
{
    const auto selected = first_selected_object(session);
    if (!selected)
        return tl::make_unexpected(CommandError::not_available("no picture or shape selected"));
    // arrange_bounds would take missing coordinates as a plain resize, so they are required here,
    // before the copy is inserted.
    if (!param_f32(params, "x") || !param_f32(params, "y"))
        return tl::make_unexpected(bad("`x` and `y` are required"));
    doc::Pos after = selected->pos;
    // With the original at offset 5, the range 5 to 8 is copied, the caret goes to 8, and the copy
    // then lies at 8 to 11.
    after.off += kAnchorBytes;
    doc::Fragment fragment = doc::copy_range(session.document, selected->pos, after);
    session.selection = selection_caret(after);
    TRY(insert_fragment(session, std::move(fragment)));
    // Needed so that the layout read during the move contains the copy.
    mark_document_changed(session);
    doc::Pos copy_end = after;
    copy_end.off += kAnchorBytes;
    // arrange_bounds works on the selection, so the copy has to be selected first; otherwise the
    // original would be moved.
    session.selection = Selection{after, copy_end};
    return arrange_bounds(session, params);
}

// --- Size, crop and reset ---------------------------------------------------------------------

[[nodiscard]] Result<json::Value> picture_size(Session& session, const json::Value& params)
{
    const auto selected = first_selected_object(session);
    if (!selected)
        return tl::make_unexpected(CommandError::not_available("no object"));
    const auto [w0, h0] = object_size(selected->object).value_or(std::pair{0.0F, 0.0F});
    const bool lock = param_bool(params, "lockAspect").value_or(true);
    const auto scale = param_f32(params, "scale");
    // The percentage applies to the size the object has now, so 50 given twice leaves a quarter of
    // each side.
    const float ws = scale ? w0 * (*scale / 100) : w0;
    const float hs = scale ? h0 * (*scale / 100) : h0;
    const auto width = param_f32(params, "width");
    const auto height = param_f32(params, "height");
    float w = ws;
    float h = hs;
    // Two given sides are taken as they are, even with the aspect lock on.
    if (width && height) {
        w = *width;
        h = *height;
    } else if (width) {
        w = *width;
        // With the lock on, a 200 by 100 object given a width of 300 becomes 150 high. Without the
        // lock, or when the old width is 0 and can't be divided by, the height comes from `scale`
        // or stays as it was.
        h = lock && w0 > 0 ? h0 * *width / w0 : hs;
    } else if (height) {
        h = *height;
        w = lock && h0 > 0 ? w0 * *height / h0 : ws;
    }
    // The limits are applied to each side after the ratio, so at a limit the ratio may not hold:
    // 200 by 100 asked for a width of 6000 becomes 4000 by 3000. The smallest side is 1 here,
    // lower than in arrange_bounds.
    const auto clamp_side = [](float value) { return std::isfinite(value) ? std::clamp(value, 1.0F, kMaxSide) : 1.0F; };
    w = clamp_side(w);
    h = clamp_side(h);
    const std::vector<doc::Rgb> theme = session.document.settings->themeColors;
    return update_selected_object(session, [w, h, &theme](doc::InlineObject& object) { resize_object(object, w, h, theme); });
}

// Replaces the crop as a whole and can set a new display size in the same edit. A floating picture
// is shifted so that the part still visible stays in place.
[[nodiscard]] Result<json::Value> picture_crop(Session& session, const json::Value& params)
{
    std::array<float, 4> crop{};
    constexpr std::array<std::string_view, 4> kSides = {"left", "top", "right", "bottom"};
    // A side that is left out becomes 0, so a caller who wants to keep an earlier crop must send
    // it again. The limit of 0.45 leaves at least a tenth of the source between opposite sides.
    for (std::size_t i = 0; i < kSides.size(); ++i)
        crop[i] = std::clamp(param_f32(params, kSides[i]).value_or(0), 0.0F, 0.45F);
    const auto clamp_side = [](std::optional<float> value) -> std::optional<float> {
        if (!value)
            return std::nullopt;
        return std::clamp(*value, 1.0F, kMaxSide);
    };
    const auto width = clamp_side(param_f32(params, "width"));
    const auto height = clamp_side(param_f32(params, "height"));
    return update_selected_object(session, [&](doc::InlineObject& object) {
        auto* image = std::get_if<doc::InlineObject::Image>(&object.value);
        if (!image)
            return;
        doc::Float& f = image->placement;
        // The old crop is saved because the shifts below depend on the change in crop, not on its
        // amount. Sending the same crop again moves nothing.
        const std::array<float, 4> old = image->crop;
        const bool floats = f.wrap != doc::WrapKind::Inline;
        if (width) {
            // Inline and aligned pictures don't take their place from the offset, so it is left
            // alone for them.
            if (floats && !f.hAlign) {
                // In a mirrored picture the source's right side is seen on the left, so the right
                // crop is what moves the visible left edge.
                const std::size_t s = f.flipH ? 2 : 0;
                // The new width divided by the uncropped fraction is the display width of the full
                // picture. Raising the left crop from 0 to 0.25 with a new width of 150 gives 150
                // / 0.75 = 200, and x grows by 200 * 0.25 = 50. The floor of 0.1 keeps the divisor
                // away from zero.
                f.x += *width / std::max(1 - crop[0] - crop[2], 0.1F) * (crop[s] - old[s]);
            }
            image->w = *width;
        }
        if (height) {
            // The same shift on the vertical axis, where a vertical flip swaps the top crop for
            // the bottom one.
            if (floats && !f.vAlign) {
                const std::size_t s = f.flipV ? 3 : 1;
                f.y += *height / std::max(1 - crop[1] - crop[3], 0.1F) * (crop[s] - old[s]);
            }
            image->h = *height;
        }
        // Stored last and without a condition: a call without a size still changes the crop but
        // moves nothing.
        image->crop = crop;
    });
}

// Goes back to the base image and removes the crop. Size, rotation, flips and position aren't
// written.
[[nodiscard]] Result<json::Value> picture_reset(Session& session, const json::Value&)
{
    const auto selected = first_selected_object(session);
    if (!selected)
        return tl::make_unexpected(CommandError::not_available("no picture"));
    const auto* image = std::get_if<doc::InlineObject::Image>(&selected->object.value);
    if (!image)
        return tl::make_unexpected(CommandError::not_available("not a picture"));
    std::string base = image->media;
    // One lookup, not a chain. A picture with no entry keeps its current media and just loses its
    // crop.
    if (const auto found = session.picture_bases.find(base); found != session.picture_bases.end())
        base = found->second;
    return update_selected_object(session, [&base](doc::InlineObject& object) {
        if (auto* picture = std::get_if<doc::InlineObject::Image>(&object.value)) {
            picture->media = base;
            picture->crop = {};
        }
    });
}

// --- Alternative text -------------------------------------------------------------------------

[[nodiscard]] Result<json::Value> object_alt_text(Session& session, const json::Value& params)
{
    const auto text = param_str(params, "text");
    const auto title = param_str(params, "title");
    const auto decorative = param_bool(params, "decorative");
    if (!text && !title && !decorative)
        return tl::make_unexpected(bad("`text`, `title` or `decorative` is required"));
    // Cuts at a character boundary, so a UTF-8 sequence isn't split by the limit.
    const auto cut = [](std::string_view value) { return std::string(base::utf8::take_chars(value, kMaxAltChars)); };
    return update_selected_object(session, [&](doc::InlineObject& object) {
        doc::Float& f = placement(object);
        if (text) {
            // Images and graphics carry their own `alt` field; for other kinds the text goes next
            // to the title in the placement. Code that reads the text back must make the same
            // choice.
            if (auto* image = std::get_if<doc::InlineObject::Image>(&object.value))
                image->alt = cut(*text);
            else if (auto* graphic = std::get_if<doc::InlineObject::Graphic>(&object.value))
                graphic->alt = cut(*text);
            else
                f.alt.text = cut(*text);
        }
        if (title)
            f.alt.title = cut(*title);
        if (decorative)
            f.alt.decorative = *decorative;
    });
}

[[nodiscard]] Result<json::Value> picture_alt_text(Session& session, const json::Value& params)
{
    // Just a check: the value is dropped and object_alt_text reads it again. It makes `text`
    // compulsory here, where the general command is content with a title or a flag.
    TRY(param_str_required(params, "text"));
    return object_alt_text(session, params);
}

// The limits repeat those that picture_size applies, so the two must be changed together.
constexpr ParamSpec kPictureSizeParams[] = {
    {.name = "width", .type = ParamType::Number, .min = 1, .max = kMaxSide, .description = "points"},
    {.name = "height", .type = ParamType::Number, .min = 1, .max = kMaxSide, .description = "points"},
    {.name = "lockAspect", .type = ParamType::Boolean},
    {.name = "scale", .type = ParamType::Number, .description = "percent of the picture's own size"},
};
// The limit of 0.45 and the fallback of 0 match the clamp and the default in picture_crop.
constexpr ParamSpec kCropParams[] = {
    {.name = "left", .type = ParamType::Number, .fallback = "0", .min = 0, .max = 0.45, .description = "a fraction of the source"},
    {.name = "top", .type = ParamType::Number, .fallback = "0", .min = 0, .max = 0.45, .description = "a fraction of the source"},
    {.name = "right", .type = ParamType::Number, .fallback = "0", .min = 0, .max = 0.45, .description = "a fraction of the source"},
    {.name = "bottom", .type = ParamType::Number, .fallback = "0", .min = 0, .max = 0.45, .description = "a fraction of the source"},
    {.name = "width", .type = ParamType::Number, .min = 1, .max = kMaxSide, .description = "the new display width, points"},
    {.name = "height", .type = ParamType::Number, .min = 1, .max = kMaxSide, .description = "the new display height, points"},
};
constexpr ParamSpec kPictureAltTextParams[] = {
    {.name = "text", .type = ParamType::String, .required = true},
    {.name = "title", .type = ParamType::String},
    {.name = "decorative", .type = ParamType::Boolean},
};
// One of the three is needed.
constexpr ParamSpec kObjectAltTextParams[] = {
    {.name = "text", .type = ParamType::String},
    {.name = "title", .type = ParamType::String},
    {.name = "decorative", .type = ParamType::Boolean},
};
// The declared spellings; arrange_rotate also takes the short forms flipH and flipV.
constexpr std::string_view kRotateDirections[] = {"right", "left", "flipVertical", "flipHorizontal"};
constexpr ParamSpec kRotateParams[] = {
    {.name = "direction", .type = ParamType::String, .fallback = "\"right\"", .choices = kRotateDirections}};
constexpr ParamSpec kRotationParams[] = {
    {.name = "degrees", .type = ParamType::Number, .required = true, .description = "clockwise; brought into 0-360"},
    {.name = "flipH", .type = ParamType::Boolean},
    {.name = "flipV", .type = ParamType::Boolean},
};
// Written by hand, while arrange_wrap checks against json::Enum names. A new wrap kind has to be
// added to both lists.
constexpr std::string_view kWrapNames[] = {"inline", "square", "tight", "through", "topAndBottom", "behindText", "inFrontOfText"};
constexpr ParamSpec kWrapParams[] = {
    {.name = "wrap", .type = ParamType::Enum, .required = true, .choices = kWrapNames}};
constexpr std::string_view kWrapSides[] = {"bothSides", "left", "right", "largest"};
constexpr ParamSpec kWrapTextParams[] = {
    {.name = "side", .type = ParamType::String, .fallback = "\"bothSides\"", .choices = kWrapSides,
     .description = "other texts are refused"}};
constexpr ParamSpec kMoveWithTextParams[] = {
    {.name = "value", .type = ParamType::Boolean, .fallback = "true", .description = "false: fixed on the page"}};
constexpr std::string_view kPositionPresets[] = {"topLeft",    "topCenter",    "topRight",
                                                 "middleLeft", "middleCenter", "middleRight",
                                                 "bottomLeft", "bottomCenter", "bottomRight"};
// The preset has no declared fallback; arrange_position uses middleCenter when it is left out.
constexpr ParamSpec kPositionParams[] = {
    {.name = "preset", .type = ParamType::String, .choices = kPositionPresets},
    {.name = "x", .type = ParamType::Number, .description = "points"},
    {.name = "y", .type = ParamType::Number, .description = "points"},
};
constexpr std::string_view kAlignNames[] = {"left", "center", "right"};
constexpr ParamSpec kAlignParams[] = {
    {.name = "value", .type = ParamType::String, .fallback = "\"center\"", .choices = kAlignNames}};
// x and y go together.
constexpr ParamSpec kBoundsParams[] = {
    {.name = "width", .type = ParamType::Number, .description = "points"},
    {.name = "height", .type = ParamType::Number, .description = "points"},
    {.name = "x", .type = ParamType::Number, .description = "points from the page's left edge"},
    {.name = "y", .type = ParamType::Number, .description = "points from the page's top edge"},
    {.name = "page", .type = ParamType::Count, .description = "0-based; left out, the object's page"},
};
constexpr ParamSpec kCopyToParams[] = {
    {.name = "x", .type = ParamType::Number, .required = true, .description = "points"},
    {.name = "y", .type = ParamType::Number, .required = true, .description = "points"},
    {.name = "page", .type = ParamType::Count, .description = "0-based"},
};
constexpr ParamSpec kNudgeParams[] = {
    {.name = "dx", .type = ParamType::Number, .fallback = "0", .min = -kMaxOffset, .max = kMaxOffset, .description = "points"},
    {.name = "dy", .type = ParamType::Number, .fallback = "0", .min = -kMaxOffset, .max = kMaxOffset, .description = "points"},
};

// Fills in what the object commands have in common, including carrying_connectors, so that
// connectors are dealt with after the object changes. A command that must leave connectors alone
// has to build its CommandSpec directly.
constexpr CommandSpec object_spec(std::string_view id, std::string_view label, std::string_view group,
                                  std::string_view params, AvailabilityFn availability, HandlerFn handler,
                                  ParamList declared = {})
{
    return CommandSpec{id, label, group, "", params, availability, handler, true, carrying_connectors({}), declared};
}

// Sizing is open to whatever need_sizable_object accepts, while crop and picture.altText need a
// picture. The parameter text of an entry and its declared list are separate, so both need editing
// when a parameter changes.
constexpr std::array kPictureSizeCommands = {
    object_spec("picture.size", "Size", "Picture Format › Size",
                R"({"width"?: pt, "height"?: pt, "lockAspect"?: bool, "scale"?: percent})", need_sizable_object,
                picture_size, declare_params(kPictureSizeParams)),
    object_spec("picture.crop", "Crop", "Picture Format › Size",
                R"({"left"?, "top"?, "right"?, "bottom"? (fractions of the source 0–0.45; a side left out is uncropped), "width"?: pt, "height"?: pt (the new display size, in the same undo step; a floating picture also moves by what a left/top crop trims, so the visible part stays put)})",
                need_picture_selected, picture_crop, declare_params(kCropParams)),
    object_spec("picture.altText", "Alt Text", "Picture Format › Accessibility",
                R"({"text": string, "title"?: string, "decorative"?: bool})", need_picture_selected, picture_alt_text,
                declare_params(kPictureAltTextParams)),
    // Alt text moves nothing, so the connectors stay as they are.
    CommandSpec{"object.altText", "Alt Text", "Shape Format › Accessibility", "",
                R"({"text"?: string, "title"?: string, "decorative"?: bool} (the selected picture, shape, text box, group or chart))",
                need_object_selected, object_alt_text, true, {}, declare_params(kObjectAltTextParams)},
};

constexpr std::array kPictureResetCommands = {
    object_spec("picture.reset", "Reset Picture", "Picture Format › Adjust", "{}", need_picture_selected, picture_reset,
                kNoParams),
};

// The availability tests differ on purpose: turning asks for a turnable object, and moveWithText
// for a floating one, because it rewrites an existing vertical frame. The others accept a movable
// object and, where needed, make it float themselves.
constexpr std::array kArrangeCommands = {
    object_spec("arrange.rotate", "Rotate", "Layout › Arrange",
                R"({"direction"?: "right|left|flipVertical|flipHorizontal" (default right)}  (turns 90° or mirrors the selected picture, shape or text box; its pixels are kept))",
                need_turnable_object, arrange_rotate, declare_params(kRotateParams)),
    object_spec("arrange.rotation", "Rotation", "Layout › Arrange",
                R"({"degrees": number, "flipH"?: bool, "flipV"?: bool}  (the exact angle, clockwise, of the selected picture, shape or text box; normalised to 0–360))",
                need_turnable_object, arrange_rotation, declare_params(kRotationParams)),
    object_spec("arrange.wrap", "Wrap Text", "Layout › Arrange",
                R"({"wrap": "inline|square|tight|through|topAndBottom|behindText|inFrontOfText"})", need_movable_object,
                arrange_wrap, declare_params(kWrapParams)),
    object_spec("arrange.wrapText", "Wrap Text Sides", "Layout › Arrange",
                R"({"side": "bothSides|left|right|largest"}  (the sides of the selected Square, Tight or Through object text flows on; largest: the wider side, line by line))",
                need_movable_object, arrange_wrap_text, declare_params(kWrapTextParams)),
    object_spec("arrange.moveWithText", "Move with Text", "Layout › Arrange › Wrap Text",
                R"({"value"?: bool}  (default true: Move with Text, the floating object's vertical position follows its paragraph; false: Fix Position on Page. It stays where it is))",
                need_floating_object, arrange_move_with_text, declare_params(kMoveWithTextParams)),
    object_spec("arrange.position", "Position", "Layout › Arrange",
                R"({"preset"?: "topLeft|topCenter|topRight|middleLeft|middleCenter|middleRight|bottomLeft|bottomCenter|bottomRight", "x"?: pt, "y"?: pt})",
                need_movable_object, arrange_position, declare_params(kPositionParams)),
    object_spec("arrange.bringForward", "Bring Forward", "Layout › Arrange", "{}", need_movable_object,
                arrange_bring_forward, kNoParams),
    object_spec("arrange.sendBackward", "Send Backward", "Layout › Arrange", "{}", need_movable_object,
                arrange_send_backward, kNoParams),
    object_spec("arrange.align", "Align", "Layout › Arrange", R"({"value"?: "left|center|right" (default center)})",
                need_movable_object, arrange_align, declare_params(kAlignParams)),
};

// Bounds and copyTo take inline objects, since place_object_on_page floats them first. Nudge needs
// an object that already floats, as it adds to existing offsets.
constexpr std::array kArrangeBoundsCommands = {
    object_spec("arrange.bounds", "Move or Resize", "Layout › Arrange",
                R"({"width"?: pt, "height"?: pt, "x"?: pt, "y"?: pt, "page"?: n}  (x/y: the top-left on page `page` (0-based, default its page); moving an inline object floats it))",
                need_movable_object, arrange_bounds, declare_params(kBoundsParams)),
    object_spec("arrange.copyTo", "Copy to", "Layout › Arrange",
                R"({"x": pt, "y": pt, "page"?: n}  (Ctrl+drag: a copy of the selected object lands with its top-left there and is selected; the original and the clipboard stay as they were))",
                need_movable_object, arrange_copy_to, declare_params(kCopyToParams)),
    object_spec("arrange.nudge", "Nudge", "Layout › Arrange", R"({"dx"?: pt, "dy"?: pt})", need_floating_object,
                arrange_nudge, declare_params(kNudgeParams)),
};

}

// Turns alignments into the offsets that keep the object where it is now laid out. It handles the
// axes separately, so an axis without an alignment keeps its frame and offset.
Result<void> pin_object_position(Session& session)
{
    const auto selected = first_selected_object(session);
    if (!selected)
        return tl::make_unexpected(CommandError::not_available("no picture or shape selected"));
    const doc::Float* current = placement_of(selected->object);
    // With no alignment, or no placement at all, there is nothing to convert; this counts as
    // success and asks for no layout.
    if (!current || (!current->hAlign && !current->vAlign))
        return {};
    const layout::ObjectPlacement where = TRY(laid_out_placement(session, selected->pos, caret_page(session)));
    TRY(update_object_at(session, selected->pos, [&where](doc::InlineObject& object) {
        doc::Float& f = placement(object);
        if (f.hAlign) {
            f.hAlign.reset();
            f.hRel = doc::RelFrom::Column;
            // With the object's left edge at 372 and its anchor at 72, the stored offset from the
            // column is 300.
            f.x = clamp_offset(where.rect.x - where.anchor.x);
        }
        if (f.vAlign) {
            f.vAlign.reset();
            f.vRel = doc::RelFrom::Paragraph;
            f.y = clamp_offset(where.rect.y - where.anchor.y);
        }
    }));
    return {};
}

// Moves the object so that its top-left corner lands at x, y on the page, and returns its position
// in the document, which differs from the given one after a change of page. It works in stages:
// float an inline object, find its page, choose the anchor paragraph, set the frames, then measure
// and write the offsets. Callers must go on with the returned position.
Result<doc::Pos> place_object_on_page(Session& session, doc::Pos pos, std::optional<std::uint64_t> page, float x,
                                      float y, float w, float h)
{
    const CommandError not_movable =
        CommandError::not_available("only objects in the body text, headers and footers can be moved");
    // A body paragraph has a path of one index, as in the anchor built further down; a path of
    // more than three is refused.
    if (pos.path.size() > 3)
        return tl::make_unexpected(not_movable);
    // Among the separate parts, headers and footers qualify. An id that finds no part is refused
    // in the same way.
    if (pos.story.is_part()) {
        const doc::Part* part = session.document.parts->get(pos.story.id);
        if (!part || (part->kind != doc::PartKind::Header && part->kind != doc::PartKind::Footer))
            return tl::make_unexpected(not_movable);
    }
    // An inline object is laid out inside its line, not as a frame of its own: it floats first, at
    // its paragraph, so that the layout places it and the page it lands on can be found.
    {
        const doc::Paragraph* paragraph = doc::paragraph_at(session.document, pos.story, pos.path);
        const doc::InlineObject* object = paragraph ? doc::object_at(*paragraph, pos.off) : nullptr;
        const doc::Float* current = object ? placement_of(*object) : nullptr;
        if (current && current->wrap == doc::WrapKind::Inline) {
            TRY(update_object_at(session, pos, [](doc::InlineObject& inline_object) {
                doc::Float& f = placement(inline_object);
                start_floating(f, doc::WrapKind::Square);
                f.hRel = doc::RelFrom::Column;
                f.vRel = doc::RelFrom::Paragraph;
                f.hAlign.reset();
                f.vAlign.reset();
                f.x = 0;
                f.y = 0;
            }));
            // Without this the layout asked for below could still show the object inside its line.
            mark_document_changed(session);
        }
    }
    const layout::ObjectPlacement found = TRY(laid_out_placement(session, pos, caret_page(session)));
    const layout::SharedDocLayout laid_out = session_layout(session);
    const std::uint64_t target = page.value_or(found.page);
    // The largest integer that page_param gives for huge numbers also ends here.
    if (target >= laid_out->pages.size())
        return tl::make_unexpected(bad("no page " + std::to_string(target)));
    const layout::LayoutPage& on = laid_out->pages[target];
    // For an object 100 wide on a page 612 wide, x is held between -88 and 600, which leaves 12
    // points showing at either edge. A NaN coordinate becomes the lower limit.
    const float tx = nan_min(nan_max(x, kKeepOnPage - w), on.width - kKeepOnPage);
    // The page height counts for at most 4000, the same figure as kMaxOffset, so on a very tall
    // page y is held to 3988.
    const float ty = nan_min(nan_max(y, kKeepOnPage - h), std::min(on.height, 4000.0F) - kKeepOnPage);

    // On its own page the object keeps its paragraph and is measured from it; on another page it
    // moves to the paragraph that opens that page and is measured from the page.
    const bool paragraph_mode = target == found.page;
    if (!paragraph_mode) {
        // The new anchor is a body paragraph, so an object in a header or footer can't be carried
        // to another page.
        if (!pos.story.is_body())
            return tl::make_unexpected(bad("no text on that page to anchor to"));
        doc::Pos anchor{doc::StoryRef::body(), {static_cast<std::uint32_t>(on.first_block)}, 0};
        // Tested before the deletion below, so a page that doesn't open with a paragraph is
        // refused while the object is still in place.
        if (!doc::paragraph_at(session.document, anchor.story, anchor.path))
            return tl::make_unexpected(bad("no text on that page to anchor to"));
        const doc::Paragraph* paragraph = doc::paragraph_at(session.document, pos.story, pos.path);
        const doc::InlineObject* object = paragraph ? doc::object_at(*paragraph, pos.off) : nullptr;
        if (!object)
            return tl::make_unexpected(CommandError::failed("object vanished"));
        // Copied first, because the pointer leads into the paragraph that is about to be changed.
        doc::InlineObject copy = *object;
        doc::Pos end = pos;
        end.off += kAnchorBytes;
        // Removal comes before insertion: an insertion at the start of the same paragraph would
        // shift the object's own offset, and the range to delete would be wrong.
        if (auto removed = doc::delete_range(session.document, pos, end); !removed)
            return tl::make_unexpected(command_error_from_doc(std::move(removed.error())));
        if (anchor.path == pos.path && anchor.off > pos.off)
            anchor.off = anchor.off >= kAnchorBytes ? anchor.off - kAnchorBytes : 0;
        // The anchor was worked out before the deletion, so it is brought back inside the document
        // as it now stands.
        anchor = doc::clamp_pos(session.document, anchor);
        if (auto inserted = doc::insert_object_at(session.document, anchor, std::move(copy), doc::CharProps{});
            !inserted)
            return tl::make_unexpected(command_error_from_doc(std::move(inserted.error())));
        pos = anchor;
    }
    // Both axes change frame together: column and paragraph on the object's own page, the page
    // itself after a change of page.
    const doc::RelFrom frame_h = paragraph_mode ? doc::RelFrom::Column : doc::RelFrom::Page;
    const doc::RelFrom frame_v = paragraph_mode ? doc::RelFrom::Paragraph : doc::RelFrom::Page;
    // The first of two edits: it settles the frames with zero offsets, so that the anchor can be
    // measured in that state before the real offsets are known.
    TRY(update_object_at(session, pos, [&](doc::InlineObject& object) {
        doc::Float& f = placement(object);
        if (f.wrap == doc::WrapKind::Inline)
            start_floating(f, doc::WrapKind::Square);
        f.hRel = frame_h;
        f.vRel = frame_v;
        f.hAlign.reset();
        f.vAlign.reset();
        f.x = 0;
        f.y = 0;
    }));
    float ox = 0;
    float oy = 0;
    // The anchor is measured again because floating the object or changing its frame can move the
    // text around it, and the anchor with it. Measured from the page, the origin is 0, 0 and no
    // second layout is needed.
    if (paragraph_mode) {
        mark_document_changed(session);
        const layout::ObjectPlacement again = TRY(laid_out_placement(session, pos, target));
        ox = again.anchor.x;
        oy = again.anchor.y;
    }
    TRY(update_object_at(session, pos, [&](doc::InlineObject& object) {
        doc::Float& f = placement(object);
        // With a target x of 200 and a column starting at 72, the offset is 128; in page mode it
        // is 200.
        f.x = clamp_offset(tx - ox);
        f.y = clamp_offset(ty - oy);
    }));
    return pos;
}

// The spans returned here view constexpr arrays of static duration, so callers may keep them as
// long as the program runs.
std::span<const CommandSpec> picture_size_commands() { return kPictureSizeCommands; }
std::span<const CommandSpec> picture_reset_commands() { return kPictureResetCommands; }
std::span<const CommandSpec> arrange_commands() { return kArrangeCommands; }
std::span<const CommandSpec> arrange_bounds_commands() { return kArrangeBoundsCommands; }

}
