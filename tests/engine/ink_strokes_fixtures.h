/*
 * Turns lists of points into command parameters, runs commands on a one-paragraph session and
 * reads the results back from the answer, the document or the layout. A test usually makes the
 * session, passes parameters through run() and then looks up the stroke by the position in the
 * answer. Lookups by position throw when nothing is found, which ends the test with a message.
 */
#pragma once

// What the ink stroke tests share: a session with a page to draw on, strokes as command parameters and
// their places read back.

#include "engine/cmd/objects/ink_strokes.h"

#include "doc/construct.h"
#include "doc/edit/edit.h"
#include "doc/story.h"
#include "docx/read/read_docx.h"
#include "docx/write/write_docx.h"
#include "engine/cmd/routines.h"
#include "engine/executor.h"
#include "engine/layout_caret_geometry.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "layout/doc_layout.h"
#include "layout/paint/object_items.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace calvera::engine {
namespace ink_strokes_fixtures {

using Points = std::vector<InkPoint>;
using doc::InlineObject;

inline Session ink_session()
{
    // One paragraph, so that every stroke is anchored at its start.
    Session session = session_new(doc::document_from_plain_text("The paragraph every stroke is anchored to."));
    // The caret starts behind the anchor point at offset 0, so inserting a stroke has to push it
    // along.
    session.selection = selection_caret(doc::body_pos(0, 4));
    return session;
}

inline json::Value points_json(const Points& points)
{
    json::Value out = json::Value::array();
    for (const InkPoint p : points)
        out.push(json::Value::array({json::Value(p[0]), json::Value(p[1])}));
    return out;
}

inline Points through(const Points& corners)
{
    // A shared corner is added once, as the start of the next leg; the last one is appended at the
    // end, so `corners` must not be empty.
    Points out;
    for (std::size_t i = 0; i + 1 < corners.size(); ++i) {
        const InkPoint a = corners[i];
        const InkPoint b = corners[i + 1];
        const int steps = std::max(1, static_cast<int>(std::hypot(b[0] - a[0], b[1] - a[1]) / 2));
        for (int s = 0; s < steps; ++s) {
            const float t = static_cast<float>(s) / static_cast<float>(steps);
            out.push_back({a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1])});
        }
    }
    out.push_back(corners.back());
    return out;
}

inline json::Value stroke_params(const Points& points, json::Value params = json::Value::object())
{
    params.set("page", json::Value(0));
    params.set("points", points_json(points));
    return params;
}

inline std::vector<double> rect_of(const json::Value& answer)
{
    // The answer must hold a `rect` array. A member that is no number becomes NAN, which equals
    // nothing and so fails the comparison.
    std::vector<double> out;
    for (const json::Value& v : *answer.get("rect")->as_array())
        out.push_back(v.as_f64().value_or(NAN));
    return out;
}

// A value that is no unsigned number reads as the largest 64-bit value, so a comparison with a
// real count fails; the key itself must be present.
inline std::uint64_t u64_of(const json::Value& answer, std::string_view key) { return answer.get(key)->as_u64().value_or(~0ULL); }

// Where the stroke drawn as number `order` is now: later strokes go in before it.
inline doc::Pos stroke_pos(Session& session, std::uint32_t order)
{
    for (const auto& [page, stroke] : ink_strokes_in_drawing_order(session))
        if (stroke.freeform->order == order)
            return stroke.pos;
    throw std::runtime_error("no stroke " + std::to_string(order));
}

inline std::string last_undo_label(const Session& session)
{
    return session.undo_stack.empty() ? std::string() : session.undo_stack.back()->label;
}

inline doc::Pos pos_of(const json::Value& answer, std::string_view key = "pos")
{
    const json::Value* member = answer.get(key);
    // A missing member and one that does not parse end in the same exception, with the whole
    // answer in its text.
    const auto pos = member ? pos_from_json(*member) : std::nullopt;
    if (!pos)
        throw std::runtime_error("no pos in " + answer.to_compact());
    return *pos;
}

inline const InlineObject::Shape& shape_at(const Session& session, const doc::Pos& pos)
{
    // The result refers into the session's document, so fetch it again after an edit instead of
    // keeping it.
    const doc::Paragraph* paragraph = doc::paragraph_at(session.document, pos.story, pos.path);
    const InlineObject* object = paragraph ? doc::object_at(*paragraph, pos.off) : nullptr;
    if (!object || !std::holds_alternative<InlineObject::Shape>(object->value))
        throw std::runtime_error("no shape there");
    return std::get<InlineObject::Shape>(object->value);
}

inline layout::Rect placed_rect(Session& session, const doc::Pos& pos)
{
    // Asks the layout rather than the document, so the result is where the shape ends up on the
    // page.
    const auto placed = layout::find_object_placement(session_layout(session)->pages, pos, 0);
    if (!placed)
        throw std::runtime_error("not laid out");
    return placed->rect;
}

inline std::size_t ink_count(const doc::Document& document)
{
    // Counts body shapes whose freeform still names an ink tool. A stroke converted to a triangle
    // keeps a freeform but loses its tool, and so drops out.
    std::size_t count = 0;
    for (const auto& path : doc::story_paragraph_paths(document, doc::StoryRef::body()))
        for (const InlineObject& object : doc::paragraph_at(document, doc::StoryRef::body(), path)->objects())
            if (const auto* shape = std::get_if<InlineObject::Shape>(&object.value))
                count += shape->freeform && shape->freeform->ink ? 1 : 0;
    return count;
}

inline json::Value run(Session& session, std::string_view id, const json::Value& params)
{
    // A refusal becomes an exception, which GoogleTest reports as a failure. Tests that expect a
    // refusal call execute() themselves.
    auto result = execute(session, id, params);
    if (!result)
        throw std::runtime_error(std::string(id) + ": " + result.error().message());
    return *result;
}

}
}
