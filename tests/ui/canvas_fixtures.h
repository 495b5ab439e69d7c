#pragma once

// What the canvas tests share, for the files that hold them by subject.

#include "ui/canvas/canvas.h"

#include "doc/construct.h"
#include "engine/cmd/routines.h"
#include "engine/executor.h"
#include "engine/layout_caret_geometry.h"
#include "json/writer.h"
#include "layout/para/para_layout.h"
#include "layout/position_geometry.h"
#include "ui/frame/app_state.h"
#include "ui/shell/control_dispatch.h"
#include "ui/ribbon/ribbon.h"
#include "engine/session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace calvera::ui {
namespace canvas_fixtures {

// A session with `paragraphs` long paragraphs, the caret at the start.
AppState state_with_paragraphs(int paragraphs, doc::Document document = doc::new_document());

// The canvas under a 100-point ribbon: a view 1000 x 700 points beside the scroll bar.
inline const Rect kArea{{0, 100}, {1000 + kScrollBarAllowance, 800}};

WheelEvent wheel_lines(float lines, bool ctrl = false);
std::string json_text(const json::Value& value);

// The commands the pointer sends, each as its id and its parameters' text. The caret is really
// placed; the other commands answer success and change nothing, so that the drags they start
// can be followed whatever the command table holds.
struct PointerRecorder {
    AppState state;
    std::vector<std::string> sent;
    double ms = 0;

    explicit PointerRecorder(doc::Document document = doc::new_document())
        : state(state_with_paragraphs(3, std::move(document)))
    {
        state.canvas->pointer_dispatch = [this](AppState& app, std::string_view id, const json::Value& params) {
            sent.push_back(std::string(id) + " " + json_text(params));
            return id != "caret.set" || dispatch_command(app, id, params).has_value();
        };
        canvas_update(state, kArea, {}, ms);
    }

    const layout::LayoutPage& page() const { return state.canvas->layout->pages.at(0); }
    Point2 screen(Point2 local) const
    {
        const float s = page_screen_scale(state.page_screen_rects, state.canvas->pages, 0, state.canvas->scale);
        return {state.page_screen_rects.at(0).min.x + local.x * s, state.page_screen_rects.at(0).min.y + local.y * s};
    }
    // The page point the canvas finds under the screen point of `local`.
    Point2 local(Point2 at) const
    {
        const Point2 p = screen(at);
        return canvas_hit_page(state.page_screen_rects, state.canvas->pages, state.canvas->scale, p.x, p.y)->point;
    }
    // The middle height of the body's line `n` on the first page.
    float line_y(std::size_t n) const
    {
        const auto boxes = layout::page_line_boxes(*state.canvas->layout, 0, doc::StoryRef::body());
        return (boxes.at(n).top + boxes.at(n).bottom) / 2;
    }
    json::Value line_start(std::size_t n) const
    {
        const auto boxes = layout::page_line_boxes(*state.canvas->layout, 0, doc::StoryRef::body());
        return engine::pos_value(
            doc::Pos{doc::StoryRef::body(), boxes.at(n).path, boxes.at(n).para->lines.at(boxes.at(n).line).start});
    }
    json::Value hit(Point2 at) const
    {
        const Point2 p = local(at);
        return engine::pos_value(*state.canvas->geometry->hit_test_page(0, doc::StoryRef::body(), p.x, p.y));
    }

    void frame(std::vector<InputEvent> events)
    {
        ms += 100;
        canvas_update(state, kArea, events, ms);
    }
    void press(Point2 at, Modifiers keys = {})
    {
        frame({PointerMoved{screen(at)}, PointerButtonEvent{screen(at), PointerButton::Primary, true, keys}});
    }
    void move(Point2 at) { frame({PointerMoved{screen(at)}}); }
    void release(Point2 at, Modifiers keys = {})
    {
        frame({PointerButtonEvent{screen(at), PointerButton::Primary, false, keys}});
    }
    void click(Point2 at, Modifiers keys = {})
    {
        press(at, keys);
        release(at, keys);
    }
    // A press, moves through the points, and the release at the last.
    void drag(Point2 from, std::initializer_list<Point2> through, Modifiers keys = {})
    {
        press(from, keys);
        for (Point2 at : through)
            move(at);
        release(std::data(through)[through.size() - 1], keys);
    }
    void scroll_to_end()
    {
        state.canvas->scroll_request = Point2{0, 1e9f};
        frame({});
    }
};

Modifiers with(bool shift, bool ctrl, bool alt);

}
}
