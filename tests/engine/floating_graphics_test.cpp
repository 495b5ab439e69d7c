// Charts and SmartArt as floating objects: every wrap mode through the commands, the text making
// room beside them, moving and resizing (drawn again at the new size), painting where they float,
// and a DOCX round trip of their anchors.

#include "engine/cmd/objects/object_refs.h"

#include "../pdf/run_tool.h"

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "docx/read/read_docx.h"
#include "docx/write/write_docx.h"
#include "engine/cmd/file/export.h"
#include "engine/executor.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "layout/doc_layout.h"
#include "layout/para/para_layout.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace calvera::engine {
namespace {

// Bytes an object's anchor takes in its paragraph's text. An object at offset 0 therefore ends at
// 3, and a second one right behind it spans 3 to 6.
constexpr std::uint32_t kAnchorBytes = 3;

// The length matters at both ends: the wrap test needs more than three lines, and the drawing test
// needs blank paper from y = 510 down before the graphic is moved there.
const std::string kText =
    "Text that wraps beside a floating chart runs over many lines, so that some of them lie beside the chart and "
    "some below it, and each one shows where its room begins and ends on the page. The words go on for a while "
    "longer so that the paragraph is tall enough to pass the bottom of the chart, and then a little more.";

// One sort of graphic to run a test on: the name labels failures, and the command with its
// parameters inserts it at the caret.
struct Kind {
    const char* name;
    const char* command;
    json::Value params;
};

// The chart has to stay first, because the test of refusals takes kinds()[0] and then strips the
// chart data from it.
const std::vector<Kind>& kinds()
{
    static const std::vector<Kind> list = {
        {"chart", "insert.chart", json::Value::object({{"type", "column"}})},
        {"SmartArt", "insert.smartArt", json::Value::object({{"layout", "process"}})},
    };
    return list;
}

// Selects exactly the anchor at the start of the first paragraph, bytes 0 to 3. It doesn't check
// that an object is there.
void select_first_object(Session& session)
{
    session.selection = Selection{doc::body_pos(0, 0), doc::body_pos(0, kAnchorBytes)};
}

// A paragraph with the graphic at its start, 120 × 80 pt, selected.
Session graphic_session(const Kind& kind)
{
    Session session = session_new(doc::document_from_plain_text(kText));
    session.selection = selection_caret(doc::body_pos(0, 0));
    const auto inserted = execute(session, kind.command, kind.params);
    // Throws instead of using ASSERT_TRUE, since a fatal gtest assertion can only stand in a
    // function that returns void. gtest reports the exception as a failure of the test.
    if (!inserted)
        throw std::runtime_error(inserted.error().message());
    // The size command below works on the selection, so the new graphic is selected here whatever
    // the insertion left selected.
    select_first_object(session);
    // With the aspect unlocked both sides are taken as given, so the graphic is 120 × 80 whatever
    // shape it was inserted in. The tests compare against these two numbers.
    const auto sized =
        execute(session, "picture.size", json::Value::object({{"width", 120}, {"height", 80}, {"lockAspect", false}}));
    if (!sized)
        throw std::runtime_error(sized.error().message());
    return session;
}

// The reference points into the session's document, so fetch it again after a command that edits
// the document instead of keeping it. A missing paragraph and a missing object both end in the
// exception.
const doc::InlineObject& first_object(const Session& session)
{
    const doc::Paragraph* paragraph = doc::paragraph_at(session.document, doc::StoryRef::body(), {0});
    const doc::InlineObject* object = paragraph ? doc::object_at(*paragraph, 0) : nullptr;
    if (!object)
        throw std::runtime_error("no object there");
    return *object;
}

// std::get throws std::bad_variant_access if the first object is of another sort, such as a shape,
// so a wrong object fails the test instead of being misread.
const doc::InlineObject::Graphic& first_graphic(const Session& session)
{
    return std::get<doc::InlineObject::Graphic>(first_object(session).value);
}

// The newest step is at the back of the stack. With nothing to undo the label is empty, which
// matches none of the labels expected here.
std::string last_undo_label(const Session& session)
{
    return session.undo_stack.empty() ? std::string() : session.undo_stack.back()->label;
}

// Positions of the items of type T, in ascending order. Items are painted in list order, so
// comparing the positions of two types tells which is drawn first.
template <typename T>
std::vector<std::size_t> indexes_of(const std::vector<layout::PageItem>& items)
{
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].get_if<T>())
            out.push_back(i);
    return out;
}

// Each pairing of graphic and mode gets a fresh session. The test wraps and positions the graphic,
// then checks the document, the frame in the layout, the paint order and the start of each line,
// and at last puts the graphic back in line.
TEST(FloatingGraphics, EveryWrapModeFloatsTheGraphicAndTheTextMakesItsRoom)
{
    // At most one of beside and below is set. With neither, the text runs as if the graphic were
    // not there, and only the paint order tells the two such modes apart.
    struct Case {
        const char* wrap;
        doc::WrapKind kind;
        bool beside;  // lines beside it start after it
        bool below;   // the first line starts under it
        bool behind;  // drawn before the text
    };
    const Case cases[] = {
        {"square", doc::WrapKind::Square, true, false, false},
        {"tight", doc::WrapKind::Tight, true, false, false},
        {"through", doc::WrapKind::Through, true, false, false},
        {"topAndBottom", doc::WrapKind::TopAndBottom, false, true, false},
        {"behindText", doc::WrapKind::BehindText, false, false, true},
        {"inFrontOfText", doc::WrapKind::InFrontOfText, false, false, false},
    };
    for (const Kind& kind : kinds()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind.name) + " " + c.wrap);
            Session session = graphic_session(kind);
            const auto wrapped = execute(session, "arrange.wrap", json::Value::object({{"wrap", c.wrap}}));
            ASSERT_TRUE(wrapped) << wrapped.error().message();
            EXPECT_EQ(last_undo_label(session), "Wrap Text");
            // Offsets of 0, 0 put the top of the frame level with the first line, which the checks
            // on first_top and on the lines beside it rely on.
            ASSERT_TRUE(execute(session, "arrange.position", json::Value::object({{"x", 0}, {"y", 0}})));
            const doc::Float& f = *placement_of(first_object(session));
            EXPECT_EQ(f.wrap, c.kind);
            EXPECT_FLOAT_EQ(f.dist, 9) << "a graphic that starts to float keeps its room from the text";

            const layout::SharedDocLayout laid_out = session_layout(session);
            ASSERT_TRUE(laid_out);
            ASSERT_FALSE(laid_out->pages.empty());
            const auto& body = laid_out->pages[0].body;
            const auto placed = layout::find_object_placement(laid_out->pages, doc::body_pos(0, 0), 0);
            ASSERT_TRUE(placed) << "the floating graphic has a frame";
            EXPECT_EQ(placed->wrap, c.kind);
            EXPECT_NEAR(placed->rect.w, 120, 0.01);
            EXPECT_NEAR(placed->rect.h, 80, 0.01);

            // Drawn once, at its frame, from its own drawing.
            const auto graphics = indexes_of<layout::GraphicBox>(body);
            ASSERT_EQ(graphics.size(), 1U);
            const layout::GraphicBox& box = *body[graphics[0]].get_if<layout::GraphicBox>();
            EXPECT_EQ(box.graphic, first_graphic(session).graphic);
            EXPECT_NEAR(box.rect.x, placed->rect.x, 0.01);
            EXPECT_NEAR(box.rect.y, placed->rect.y, 0.01);
            const auto runs = indexes_of<layout::LineRun>(body);
            ASSERT_FALSE(runs.empty());
            // Both sides are bools: the graphic must come before the first line when it lies
            // behind the text, and after it in the other five modes.
            EXPECT_EQ(graphics[0] < runs[0], c.behind);
            EXPECT_EQ(laid_out->pages[0].behind_items, c.behind ? 1U : 0U);

            const layout::LineRun& run = *body[runs[0]].get_if<layout::LineRun>();
            const float column = run.origin.x;
            // A line's start_x counts from the column's left edge, so the frame's right edge plus
            // the 9 pt distance is turned into the same measure. For a frame at that edge it is
            // 120 + 9 = 129.
            const float after = placed->rect.x + placed->rect.w + 9 - column;
            const auto& lines = run.para->lines;
            ASSERT_GT(lines.size(), 3U);
            // Line tops count from the origin of the run, so the origin is added to get a position
            // on the page that can be compared with the frame.
            const float first_top = run.origin.y + lines.front().top;
            if (c.below)
                EXPECT_GE(first_top, placed->rect.y + placed->rect.h - 0.01);
            else
                EXPECT_NEAR(first_top, placed->rect.y, 0.01);
            int beside = 0;
            for (const auto& line : lines) {
                // A line counts as level when its top is above the frame's bottom. With a frame
                // from 72 to 152, a top at 151 is level and one at 152 is not; the 0.01 keeps
                // rounding from counting a line that starts right at the bottom.
                const bool level_with_it = run.origin.y + line.top + 0.01 < placed->rect.y + placed->rect.h;
                if (level_with_it && c.beside) {
                    ++beside;
                    EXPECT_NEAR(line.start_x, after, 0.01);
                } else {
                    // This branch also takes the lines level with a graphic behind or in front of
                    // the text, which must not give way to it.
                    EXPECT_NEAR(line.start_x, 0, 0.01) << "a line not beside it has the whole column";
                }
            }
            // Without this the loop could pass in a side-wrapping mode with no line beside the
            // graphic at all.
            EXPECT_EQ(beside > 0, c.beside);

            // Back in line with the text, it takes room in its line again and has no frame.
            ASSERT_TRUE(execute(session, "arrange.wrap", json::Value::object({{"wrap", "inline"}})));
            const layout::SharedDocLayout in_line = session_layout(session);
            EXPECT_FALSE(layout::find_object_placement(in_line->pages, doc::body_pos(0, 0), 0));
            const auto line_runs = indexes_of<layout::LineRun>(in_line->pages[0].body);
            ASSERT_FALSE(line_runs.empty());
            // An inline graphic is part of its line, so the first line is at least as tall as its
            // 80 pt.
            EXPECT_GE(in_line->pages[0].body[line_runs[0]].get_if<layout::LineRun>()->para->lines.front().height, 80);
        }
    }
}

// Runs four commands, each of them one undo step, and checks the stored size, the drawing and the
// frame along the way; then undoes the four and expects the first state back.
TEST(FloatingGraphics, MovedAndResizedTheyAreDrawnAgainAtTheirNewSize)
{
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        Session session = graphic_session(kind);
        // A copy of the share, not a reference: the commands put another drawing in the graphic,
        // and the old one is needed for the comparisons below and after the undo.
        const doc::Shared<doc::Graphic> before = first_graphic(session).graphic;
        // Counted after the insertion and sizing, so the difference below belongs to
        // arrange.bounds alone.
        const std::size_t steps = session.undo_stack.size();
        const auto moved = execute(session, "arrange.bounds",
                                   json::Value::object({{"x", 300}, {"y", 400}, {"width", 150}, {"height", 100}}));
        ASSERT_TRUE(moved) << moved.error().message();
        EXPECT_EQ(session.undo_stack.size(), steps + 1) << "moving and resizing is one step";
        EXPECT_EQ(last_undo_label(session), "Move or Resize");
        const doc::InlineObject::Graphic& graphic = first_graphic(session);
        EXPECT_EQ(graphic.placement.wrap, doc::WrapKind::Square) << "moving an inline graphic floats it";
        EXPECT_FLOAT_EQ(graphic.w, 150);
        EXPECT_FLOAT_EQ(graphic.h, 100);
        // Its drawing is made again for 150 × 100, not the 120 × 80 one stretched.
        EXPECT_FLOAT_EQ(graphic.graphic->w, 150);
        EXPECT_FLOAT_EQ(graphic.graphic->h, 100);
        // New w and h alone could come from relabelling the old drawing; different items show that
        // its contents were made anew.
        EXPECT_NE(graphic.graphic->items, before->items);

        const layout::SharedDocLayout laid_out = session_layout(session);
        const auto placed = layout::find_object_placement(laid_out->pages, doc::body_pos(0, 0), 0);
        ASSERT_TRUE(placed);
        EXPECT_NEAR(placed->rect.x, 300, 0.01);
        EXPECT_NEAR(placed->rect.y, 400, 0.01);

        // A nudge moves it by the distance given; the sizes follow the rules of every object.
        ASSERT_TRUE(execute(session, "arrange.nudge", json::Value::object({{"dx", -10}, {"dy", 5}})));
        // The layout is fetched again because the earlier one still describes the old place. The
        // nudge adds to it: 300 − 10 = 290 and 400 + 5 = 405.
        const layout::SharedDocLayout nudged = session_layout(session);
        const auto again = layout::find_object_placement(nudged->pages, doc::body_pos(0, 0), 0);
        ASSERT_TRUE(again);
        EXPECT_NEAR(again->rect.x, 290, 0.01);
        EXPECT_NEAR(again->rect.y, 405, 0.01);
        // Sizes are held between 4 and 4000 pt, each side on its own: a width of 1 is raised to 4
        // and a height of 1e9 is cut to 4000.
        ASSERT_TRUE(execute(session, "arrange.bounds", json::Value::object({{"width", 1}, {"height", 1e9}})));
        EXPECT_FLOAT_EQ(first_graphic(session).w, 4);
        EXPECT_FLOAT_EQ(first_graphic(session).h, 4000);
        // A side that is no number is left as it is; a negative one is the least.
        ASSERT_TRUE(execute(session, "arrange.bounds",
                            json::Value::object({{"width", std::numeric_limits<double>::quiet_NaN()}, {"height", -5}})));
        EXPECT_FLOAT_EQ(first_graphic(session).w, 4);
        EXPECT_FLOAT_EQ(first_graphic(session).h, 4);
        EXPECT_FLOAT_EQ(first_graphic(session).graphic->h, 4) << "drawn again at that size too";

        // One undo for each of the bounds, nudge, bounds and bounds commands above. The insertion
        // and the first sizing stay, so the graphic is still there, inline and with its 120 × 80
        // drawing.
        for (int step = 0; step < 4; ++step)
            ASSERT_TRUE(execute(session, "edit.undo", json::Value::object()));
        EXPECT_EQ(first_graphic(session).placement.wrap, doc::WrapKind::Inline);
        EXPECT_EQ(first_graphic(session).graphic, before);
    }
}

// Checks refusals by their messages as well as by their failure, so that a command failing for
// some other reason doesn't pass.
TEST(FloatingGraphics, WhatAGraphicCannotDo)
{
    Session session = graphic_session(kinds()[0]);
    // Floated first, so that the refusals to rotate can't come from the graphic still being
    // inline.
    ASSERT_TRUE(execute(session, "arrange.wrap", json::Value::object({{"wrap", "square"}})));
    for (const char* id : {"arrange.rotate", "arrange.rotation"}) {
        SCOPED_TRACE(id);
        const auto turned = execute(session, id, json::Value::object({{"degrees", 30}}));
        ASSERT_FALSE(turned);
        EXPECT_NE(turned.error().message().find("charts and diagrams can't be rotated"), std::string::npos)
            << turned.error().message();
    }
    // A refused command must leave the document alone, so the angle is still 0 and not 30.
    EXPECT_FLOAT_EQ(first_graphic(session).placement.rot, 0);

    // Nor can it join a group: a group's members are drawn as its shapes, pictures and groups.
    {
        // Works on a copy, so the added shape and the changed selection don't reach the session
        // used in the rest of the test.
        Session beside = session;
        beside.selection = selection_caret(doc::body_pos(0, kAnchorBytes));
        ASSERT_TRUE(execute(beside, "insert.shape", json::Value::object()));
        // The shape was inserted right behind the chart, so its anchor covers bytes 3 to 6. It is
        // made to float too, which leaves the chart's kind as the reason not to group.
        beside.selection = Selection{doc::body_pos(0, kAnchorBytes), doc::body_pos(0, 2 * kAnchorBytes)};
        ASSERT_TRUE(execute(beside, "arrange.wrap", json::Value::object({{"wrap", "square"}})));
        select_first_object(beside);
        const json::Value shape = json::Value::object({{"block", 0}, {"off", kAnchorBytes}});
        // Adds the shape at block 0, offset 3 to the selected chart, so that the group command has
        // two objects to work on.
        ASSERT_TRUE(execute(beside, "select.addObject", json::Value::object({{"pos", shape}})));
        const auto grouped = execute(beside, "arrange.group", json::Value::object());
        ASSERT_FALSE(grouped);
        EXPECT_EQ(grouped.error().message(), "not available: charts and diagrams can't be grouped");
    }

    // A graphic read without the data to draw it again can't follow a new size or place.
    const doc::Pos at = doc::body_pos(0, 0);
    // The drawing is held through a share, so it is copied, the copy loses its chart data, and a
    // new share of the copy takes its place. The old drawing is not changed.
    ASSERT_TRUE(update_object_at(session, at, [](doc::InlineObject& object) {
        auto& graphic = std::get<doc::InlineObject::Graphic>(object.value);
        doc::Graphic kept = *graphic.graphic;
        kept.chart.reset();
        graphic.graphic = doc::Shared<doc::Graphic>(std::move(kept));
    }));
    // The same parameters go to all four. arrange.wrap gets no wrap mode here, so the refusal for
    // the lost data has to come before any complaint about parameters.
    for (const char* id : {"arrange.wrap", "arrange.bounds", "picture.size", "arrange.nudge"}) {
        SCOPED_TRACE(id);
        const auto refused = execute(session, id, json::Value::object({{"width", 50}}));
        ASSERT_FALSE(refused);
        EXPECT_NE(refused.error().message().find("charts and diagrams can't be moved or resized yet"),
                  std::string::npos)
            << refused.error().message();
    }
    // Neither command that reads the width took the 50: it is still the 120 from graphic_session.
    EXPECT_FLOAT_EQ(first_graphic(session).w, 120);
}

// Pixels of a page picture that are not white, inside a rectangle of page points.
int inked_pixels(const render::Pixmap& pixmap, float scale, const layout::Rect& rect)
{
    int count = 0;
    // The casts cut off fractions, and the rectangle must not start at a negative position, which
    // has no defined unsigned value. At scale 1 a rectangle of 310, 510, 130, 80 covers columns
    // 310 to 439 and rows 510 to 589.
    const auto x0 = static_cast<std::uint32_t>(rect.x * scale), y0 = static_cast<std::uint32_t>(rect.y * scale);
    const auto x1 = static_cast<std::uint32_t>((rect.x + rect.w) * scale);
    const auto y1 = static_cast<std::uint32_t>((rect.y + rect.h) * scale);
    for (std::uint32_t y = y0; y < y1 && y < pixmap.height; ++y)
        for (std::uint32_t x = x0; x < x1 && x < pixmap.width; ++x) {
            // Pixels are four bytes each, row after row without padding. The size_t keeps the
            // product from overflowing 32 bits.
            const std::uint8_t* p = &pixmap.data[(std::size_t{y} * pixmap.width + x) * 4];
            // One channel below 200 is enough, so pure red or yellow counts as ink while a faint
            // grey of 230 does not. The alpha byte is ignored.
            if (p[0] < 200 || p[1] < 200 || p[2] < 200)
                ++count;
        }
    return count;
}

// The first page of a PDF at 72 dpi as RGBA, through poppler; empty without it.
render::Pixmap pdf_first_page(const std::vector<std::uint8_t>& pdf)
{
    // The process id keeps test processes that run at the same time from writing over each other's
    // file.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("floating-graphic-" + std::to_string(::getpid()) + ".pdf"))
                                 .string();
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before pdftoppm opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(pdf.data()), static_cast<std::streamsize>(pdf.size()));
    // At 72 dpi one pixel is one point, so the caller can count with a scale of 1. No output name
    // is given, so pdftoppm writes the PPM to its standard output.
    const std::string ppm = pdf::tools::run_tool({"pdftoppm", "-r", "72", "-f", "1", "-l", "1", path}).out;
    std::filesystem::remove(path);
    render::Pixmap out;
    std::istringstream head(ppm);
    std::string magic;
    int w = 0, h = 0, max = 0;
    head >> magic >> w >> h >> max;
    // If the tool didn't run, its output is empty and the magic stays empty too. Output shorter
    // than its header promises is also turned away, which keeps the subtraction below from
    // wrapping around.
    if (magic != "P6" || w <= 0 || h <= 0 || ppm.size() < std::size_t(w) * h * 3)
        return out;
    out.width = static_cast<std::uint32_t>(w);
    out.height = static_cast<std::uint32_t>(h);
    // Counted from the end, so the length of the header doesn't matter. For a page of 612 × 792
    // the pixels are the last 1,454,112 bytes.
    const std::size_t start = ppm.size() - std::size_t(w) * h * 3;
    // PPM has three bytes a pixel; an opaque alpha is added to each, because inked_pixels steps by
    // four.
    for (std::size_t i = start; i + 2 < ppm.size(); i += 3)
        out.data.insert(out.data.end(), {std::uint8_t(ppm[i]), std::uint8_t(ppm[i + 1]), std::uint8_t(ppm[i + 2]), 255});
    return out;
}

TEST(FloatingGraphics, PicturesAndPdfShowThemWhereTheyFloat)
{
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        Session session = graphic_session(kind);
        // Below the text, where the page is blank until the graphic comes.
        const layout::Rect target{300, 500, 150, 100};
        // Ten points in from each edge, 310, 510, 130, 80, so that ink counted here comes from
        // within the graphic and not from its border.
        const layout::Rect inner{target.x + 10, target.y + 10, target.w - 20, target.h - 20};
        const auto page_ink = [&](const Session& s) {
            const layout::SharedDocLayout laid_out = session_layout(s);
            PixelSize size;
            const render::Pixmap pixmap = page_pixmap(s.document, laid_out->pages[0], 1.0F, false, size);
            return inked_pixels(pixmap, 1.0F, inner);
        };
        // This zero gives the later count its meaning: ink found after the move can't be text or
        // something else already there.
        EXPECT_EQ(page_ink(session), 0) << "nothing drawn there before the move";
        ASSERT_TRUE(execute(session, "arrange.bounds",
                            json::Value::object({{"x", target.x}, {"y", target.y}, {"width", target.w},
                                                 {"height", target.h}})));
        EXPECT_GT(page_ink(session), 100) << "the graphic is drawn at its floating place";

        const auto pdf = save_as_pdf(session.document, SaveOptions{});
        ASSERT_TRUE(pdf) << pdf.error().message();
        const render::Pixmap rasterised = pdf_first_page(*pdf);
        if (rasterised.data.empty())
            GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
        EXPECT_GT(inked_pixels(rasterised, 1.0F, inner), 100) << "the PDF draws it there too";
    }
}

TEST(FloatingGraphics, DocxKeepsTheirAnchorsInEveryWrapMode)
{
    const char* wraps[] = {"inline", "square", "tight", "through", "topAndBottom", "behindText", "inFrontOfText"};
    for (const Kind& kind : kinds()) {
        for (const char* wrap : wraps) {
            SCOPED_TRACE(std::string(kind.name) + " " + wrap);
            Session session = graphic_session(kind);
            ASSERT_TRUE(execute(session, "arrange.wrap", json::Value::object({{"wrap", wrap}})));
            const std::string_view mode = wrap;
            if (mode != "inline") {
                // Fractions show whether the file keeps more than whole points. DOCX stores
                // offsets in EMU, 12,700 to the point, so 40.5 becomes 514,350 and 12.25 becomes
                // 155,575, both exact.
                ASSERT_TRUE(execute(session, "arrange.position", json::Value::object({{"x", 40.5}, {"y", 12.25}})));
            }
            // Only the modes with text beside the object have sides to choose.
            if (mode == "square" || mode == "tight" || mode == "through") {
                ASSERT_TRUE(execute(session, "arrange.wrapText", json::Value::object({{"side", "left"}})));
            }
            const auto bytes = docx::write_docx(session.document);
            ASSERT_TRUE(bytes) << bytes.error().message();
            const auto read = docx::read_docx(*bytes);
            ASSERT_TRUE(read) << read.error().message();
            Session back = session_new(*read);
            const auto objects = selection_pane_objects(back);
            // One object, no more: the graphic must be neither lost nor read twice.
            ASSERT_EQ(objects.size(), 1U);
            const auto& ours = first_graphic(session);
            const auto* theirs = std::get_if<doc::InlineObject::Graphic>(&objects[0].object.value);
            ASSERT_NE(theirs, nullptr);
            EXPECT_NEAR(theirs->w, ours.w, 0.01);
            EXPECT_NEAR(theirs->h, ours.h, 0.01);
            // The placement comes back whole: wrap, sides, frames, offsets and distances.
            const doc::Float& expected = ours.placement;
            const doc::Float& got = theirs->placement;
            EXPECT_EQ(got.wrap, expected.wrap);
            // The data behind the drawing has to come back as well, since a chart without it
            // refuses to be moved or resized.
            EXPECT_EQ(theirs->graphic->chart, ours.graphic->chart);
            EXPECT_EQ(theirs->graphic->smartArt, ours.graphic->smartArt);
            // An inline graphic has no anchor, so there are no sides, frames or offsets to
            // compare.
            if (got.wrap == doc::WrapKind::Inline)
                continue;
            EXPECT_EQ(got.wrapText, expected.wrapText);
            EXPECT_EQ(got.hRel, expected.hRel);
            EXPECT_EQ(got.vRel, expected.vRel);
            EXPECT_NEAR(got.x, expected.x, 0.01);
            EXPECT_NEAR(got.y, expected.y, 0.01);
            EXPECT_NEAR(got.dist, expected.dist, 0.01);
        }
    }
}

}
}
