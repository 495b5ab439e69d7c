/*
 * Drives a real canvas one frame at a time, so a test reads as a gesture followed by what the
 * document and layout became. Pointer and key helpers all end in one frame call, which advances
 * the clock and updates the canvas; commands the canvas dispatches run on the session and are also
 * logged as text. Setup code goes straight to the engine instead, so it leaves the log empty, and
 * needs an empty frame afterwards before placements can be read. Positions read from the layout
 * are in page points and must pass through the screen conversion before they serve as pointer
 * positions.
 */
#pragma once

// What the tests of objects and tables under the pointer share: a canvas over a session holding
// floating objects, or a table of three columns, recording the commands its gestures send.

#include "canvas_fixtures.h"
#include "ui/canvas/canvas.h"

#include "base/base64.h"
#include "doc/story.h"
#include "doc/table.h"
#include "engine/cmd/objects/object_refs.h"
#include "engine/selection.h"
#include "render/pixmap.h"
#include "ui/canvas/alignment_snap.h"
#include "ui/canvas/content_controls.h"
#include "ui/canvas/context_menu.h"
#include "ui/canvas/object_handles.h"
#include "ui/canvas/object_tools_internal.h"
#include "ui/canvas/picture_crop.h"
#include "ui/canvas/table_handles.h"

#include <gtest/gtest.h>

#include <limits>

namespace calvera::ui {
namespace object_handles_fixtures {

using namespace canvas_fixtures;

constexpr float kNear = 0.01f;
// Gives an opaque, single-coloured picture as base64 PNG text; the last of every four bytes is the
// alpha, set to 255.
inline std::string png_base64(int width, int height)
{
    render::Pixmap pixmap;
    pixmap.width = static_cast<std::uint32_t>(width);
    pixmap.height = static_cast<std::uint32_t>(height);
    // The cast on the first factor makes the whole product std::size_t, so it is not computed in
    // int.
    pixmap.data.assign(static_cast<std::size_t>(width) * height * 4, 0);
    for (std::size_t i = 0; i < pixmap.data.size(); i += 4) {
        pixmap.data[i] = 40;
        pixmap.data[i + 1] = 110;
        pixmap.data[i + 2] = 200;
        pixmap.data[i + 3] = 255;
    }
    return base::base64_encode(render::encode_png(pixmap));
}

// The canvas with its commands really run, and each one recorded.
struct ObjectCanvas {
    AppState state;
    std::vector<std::string> sent;
    double ms = 0;

    // The dispatcher captures this, so a canvas has to stay where it was built; a copy or a move
    // would leave the lambda logging into the old object.
    ObjectCanvas() : state(state_with_paragraphs(6))
    {
        state.canvas->pointer_dispatch = [this](AppState& app, std::string_view id, const json::Value& params) {
            // Logged before it runs, so a command that is refused still appears in sent.
            sent.push_back(std::string(id) + " " + json_text(params));
            return dispatch_command(app, id, params).has_value();
        };
        // The first update takes no events; it gives the canvas its area before a test asks for
        // positions.
        canvas_update(state, kArea, {}, ms);
    }

    // A picture floating with square wrapping in the second paragraph, selected by the commands.
    doc::Pos add_picture(float width, float height, std::string wrap = "square")
    {
        const doc::Pos at = doc::body_pos(1, 0);
        state.session.selection = engine::selection_caret(at);
        EXPECT_TRUE(engine::execute(state.session, "insert.picture",
                                    json::Value::object({{"data", png_base64(40, 30)}, {"width", 90}})));
        // The picture takes up offsets 0 to 3 of its paragraph, so this range selects exactly it
        // for the two commands that follow.
        state.session.selection = engine::Selection{at, doc::body_pos(1, 3)};
        // The aspect lock is off so that both sides are taken as given, whatever the 40 by 30
        // source suggests.
        EXPECT_TRUE(engine::execute(state.session, "picture.size",
                                    json::Value::object({{"width", width}, {"height", height}, {"lockAspect", false}})));
        EXPECT_TRUE(engine::execute(state.session, "arrange.wrap", json::Value::object({{"wrap", wrap}})));
        EXPECT_TRUE(engine::execute(state.session, "caret.docStart", json::Value::object()));
        // Lays the document out again with the caret back at the start, so tests begin with the
        // picture not selected.
        frame({});
        return at;
    }
    // A missing placement fails the test but still returns an empty one, because ASSERT cannot be
    // used in a function that returns a value.
    layout::ObjectPlacement placed(const doc::Pos& pos) const
    {
        const auto found = layout::find_object_placement(state.canvas->layout->pages, pos, 0);
        EXPECT_TRUE(found);
        return found.value_or(layout::ObjectPlacement{});
    }
    // Reads the size stored in the document rather than the laid-out one. The position must be
    // that of a picture: the pointers are not checked, and std::get throws for another kind of
    // object.
    const doc::InlineObject::Image& image(const doc::Pos& pos) const
    {
        const doc::Paragraph* paragraph = doc::paragraph_at(state.session.document, pos.story, pos.path);
        const doc::InlineObject* object = doc::object_at(*paragraph, pos.off);
        return std::get<doc::InlineObject::Image>(object->value);
    }
    float zoom() const { return page_screen_scale(state.page_screen_rects, state.canvas->pages, 0, state.canvas->scale); }
    // Holds for page 0 only. With the page at (5, 5) and a scale of 2, the local point (10, 20)
    // becomes (25, 45).
    Point2 screen(Point2 local) const
    {
        const float s = zoom();
        return {state.page_screen_rects.at(0).min.x + local.x * s, state.page_screen_rects.at(0).min.y + local.y * s};
    }
    Point2 centre_of(const doc::Pos& pos) const
    {
        const layout::Rect r = placed(pos).rect;
        return screen({r.x + r.w / 2, r.y + r.h / 2});
    }
    // The factors are fractions of the unrotated frame: (1, 1) is the bottom-right corner, (0,
    // 0.5) the middle of the left side.
    Point2 corner_of(const doc::Pos& pos, float fx, float fy) const
    {
        const layout::Rect r = placed(pos).rect;
        return screen({r.x + r.w * fx, r.y + r.h * fy});
    }
    void frame(std::vector<InputEvent> events)
    {
        ms += 100;
        canvas_update(state, kArea, events, ms);
    }
    void press(Point2 at, Modifiers keys = {})
    {
        // The move comes first in the same frame, so the pointer is already at the spot when the
        // button goes down.
        frame({PointerMoved{at}, PointerButtonEvent{at, PointerButton::Primary, true, keys}});
    }
    void move(Point2 at) { frame({PointerMoved{at}}); }
    void release(Point2 at, Modifiers keys = {}) { frame({PointerButtonEvent{at, PointerButton::Primary, false, keys}}); }
    void drag(Point2 from, Point2 to, Modifiers keys = {})
    {
        press(from, keys);
        // Four equal steps, the last exactly on the target: a drag of 60 passes 15, 30, 45 and 60.
        // The modifiers go with the press and the release, not with the moves.
        for (int i = 1; i <= 4; ++i)
            move({from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4});
        release(to, keys);
    }
    void key(std::string name, Modifiers keys = {})
    {
        frame({KeyEvent{Key{std::move(name)}, true, false, keys}});
    }
    // Matches the start of "id params", so "arrange." gathers a whole family of commands and a
    // full id just one.
    std::vector<std::string> sent_with(std::string_view prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& s : sent) {
            if (s.starts_with(prefix))
                out.push_back(s);
        }
        return out;
    }
};
// A table of three columns at the start of the body.
struct TableCanvas : ObjectCanvas {
    TableCanvas()
    {
        EXPECT_TRUE(engine::execute(state.session, "insert.table", json::Value::object({{"rows", 2}, {"cols", 3}})));
        frame({});
        const auto tables = engine::tables_on_page(state.canvas->layout->pages.at(0), state.session.document);
        EXPECT_FALSE(tables.empty());
        if (!tables.empty())
            table = tables.front();
    }
    // Measured afresh from the current layout, unlike table, which keeps the geometry found at
    // construction. Columns holds edges, so edges at 0, 100 and 250 give widths 100 and 150;
    // without a table the result is empty.
    std::vector<float> widths() const
    {
        const auto tables = engine::tables_on_page(state.canvas->layout->pages.at(0), state.session.document);
        std::vector<float> out;
        for (std::size_t i = 1; !tables.empty() && i < tables.front().columns.size(); ++i)
            out.push_back(tables.front().columns[i] - tables.front().columns[i - 1]);
        return out;
    }
    engine::TableDragGeometry table;
};

}
}
