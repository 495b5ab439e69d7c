#include "soffice_peer.h"

#include "base/base64.h"
#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "docx/write/write_docx.h"
#include "engine/cmd/objects/object_refs.h"
#include "engine/executor.h"
#include "engine/io/open_save.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "render/pixmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <utility>
#include <variant>
#include <string>
#include <vector>

namespace calvera::engine {
namespace {

std::string png_base64(std::uint32_t width, std::uint32_t height)
{
    render::Pixmap pixmap;
    pixmap.width = width;
    pixmap.height = height;
    pixmap.data.assign(std::size_t{width} * height * 4, 0xC0);
    return base::base64_encode(render::encode_png(pixmap));
}

// An object's anchor character, U+FFFC, in UTF-8.
constexpr std::uint32_t kAnchorBytes = 3;

struct Placed {
    std::string kind;     // "picture", "shape", "textBox", "chart", "smartArt", "wordArt", "group" or "ungrouped"
    std::string variant;  // the chart type or SmartArt layout
    std::string wrap;
    float w = 0;
    float h = 0;
    float turn = 0;  // degrees clockwise, given after it is made
};

// Each object as LibreOffice should show it: an ungrouped pair gives back its two members.
std::size_t objects_made(const Placed& placed)
{
    return placed.kind == "ungrouped" ? 2 : 1;
}

bool insert_one(Session& session, const Placed& placed)
{
    if (placed.kind == "picture")
        return execute(session, "insert.picture",
                       json::Value::object({{"data", json::Value(png_base64(40, 30))}, {"width", 90}}))
            .has_value();
    if (placed.kind == "shape")
        return execute(session, "insert.shape", json::Value::object({{"kind", "ellipse"}})).has_value();
    if (placed.kind == "textBox")
        return execute(session, "insert.textBox", json::Value::object({{"text", "boxed"}})).has_value();
    if (placed.kind == "chart")
        return execute(session, "insert.chart", json::Value::object({{"type", json::Value(placed.variant)}}))
            .has_value();
    if (placed.kind == "smartArt")
        return execute(session, "insert.smartArt", json::Value::object({{"layout", json::Value(placed.variant)}}))
            .has_value();
    return execute(session, "insert.wordArt", json::Value::object({{"text", "Calvera"}})).has_value();
}

void size_and_wrap(Session& session, std::uint32_t block, std::uint32_t offset, const Placed& placed)
{
    session.selection = Selection{doc::body_pos(block, offset), doc::body_pos(block, offset + kAnchorBytes)};
    const auto sized = execute(session, "picture.size",
                               json::Value::object({{"width", placed.w}, {"height", placed.h}, {"lockAspect", false}}));
    EXPECT_TRUE(sized) << sized.error().message();
    const auto wrapped = execute(session, "arrange.wrap", json::Value::object({{"wrap", json::Value(placed.wrap)}}));
    EXPECT_TRUE(wrapped) << wrapped.error().message();
}

// Two square-wrapped rectangles at the start of the paragraph, grouped.
void insert_group(Session& session, std::uint32_t block, const Placed& placed)
{
    for (std::uint32_t offset : {0U, kAnchorBytes}) {
        session.selection = selection_caret(doc::body_pos(block, offset));
        EXPECT_TRUE(execute(session, "insert.shape", json::Value::object({{"kind", "rectangle"}})));
        size_and_wrap(session, block, offset, Placed{"shape", "", "square", placed.w, placed.h});
        // Side by side, so the group is as wide as both.
        const auto placed_at = execute(session, "arrange.position",
                                       json::Value::object({{"x", 40 + (offset ? placed.w : 0)}, {"y", 40}}));
        EXPECT_TRUE(placed_at) << placed_at.error().message();
    }
    session.selection = Selection{doc::body_pos(block, 0), doc::body_pos(block, kAnchorBytes)};
    const json::Value second = json::Value::object({{"block", block}, {"off", kAnchorBytes}});
    EXPECT_TRUE(execute(session, "select.addObject", json::Value::object({{"pos", second}})));
    const auto grouped = execute(session, "arrange.group", json::Value::object());
    EXPECT_TRUE(grouped) << grouped.error().message();
}

// Objects one per paragraph, each inserted, sized and wrapped by the commands.
Session build(const std::vector<Placed>& objects)
{
    std::string text;
    for (std::size_t i = 0; i < objects.size(); ++i)
        text += (i ? "\n" : "") + std::string("Paragraph of text beside an object, long enough to wrap.");
    Session session = session_new(doc::document_from_plain_text(text));
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const Placed& placed = objects[i];
        SCOPED_TRACE(placed.kind + " " + placed.variant);
        const auto block = static_cast<std::uint32_t>(i);
        if (placed.kind == "group" || placed.kind == "ungrouped") {
            // The members keep their own size; the group is sized as a whole.
            insert_group(session, block, Placed{"", "", "", placed.w / 2, placed.h});
            if (placed.kind == "group") {
                size_and_wrap(session, block, 0, placed);
            } else {
                session.selection = Selection{doc::body_pos(block, 0), doc::body_pos(block, kAnchorBytes)};
                const auto ungrouped = execute(session, "arrange.ungroup", json::Value::object());
                EXPECT_TRUE(ungrouped) << ungrouped.error().message();
                for (std::uint32_t offset : {0U, kAnchorBytes})
                    size_and_wrap(session, block, offset, placed);
            }
            continue;
        }
        session.selection = selection_caret(doc::body_pos(block, 0));
        EXPECT_TRUE(insert_one(session, placed));
        size_and_wrap(session, block, 0, placed);
    }
    return session;
}

// Where the element opened at `at` ends, nested elements of the same name included.
std::size_t element_end(std::string_view xml, std::size_t at, std::string_view tag)
{
    const std::string open = "<" + std::string(tag);
    const std::string close = "</" + std::string(tag) + ">";
    int depth = 0;
    for (std::size_t i = at; i < xml.size();) {
        const std::size_t next_open = xml.find(open, i);
        const std::size_t next_close = xml.find(close, i);
        if (next_close == std::string_view::npos)
            return xml.size();
        if (next_open < next_close) {
            const std::size_t tag_end = xml.find('>', next_open);
            if (tag_end == std::string_view::npos)
                return xml.size();
            if (xml[tag_end - 1] != '/')
                ++depth;
            else if (depth == 0)
                return tag_end + 1;
            i = tag_end + 1;
            continue;
        }
        if (--depth == 0)
            return next_close + close.size();
        i = next_close + close.size();
    }
    return xml.size();
}

struct Drawn {
    std::string_view start_tag;
    std::string_view whole;
};

// The frames, shapes and groups of a flat ODT in document order; what lies inside one is part of it.
std::vector<Drawn> drawn_objects(std::string_view xml)
{
    std::vector<Drawn> out;
    const std::size_t body = xml.find("<office:body");
    for (std::size_t at = xml.find('<', body); at != std::string_view::npos; at = xml.find('<', at + 1)) {
        const std::string_view rest = xml.substr(at);
        for (std::string_view tag : {"draw:frame", "draw:custom-shape", "draw:g"}) {
            if (!rest.starts_with("<" + std::string(tag) + " "))
                continue;
            const std::size_t end = element_end(xml, at, tag);
            out.push_back({rest.substr(0, rest.find('>') + 1), xml.substr(at, end - at)});
            at = end - 1;
            break;
        }
    }
    return out;
}

// A member of a turned group has no svg:x and svg:y: its box is given turned and then moved,
// `draw:transform="rotate (a) translate (x y)"`, with `a` in radians counterclockwise on the page.
struct TurnedBox {
    double turn = 0;  // degrees clockwise, as our objects count them
    double cx = 0;    // the box's centre on the page, points
    double cy = 0;
};

std::optional<TurnedBox> turned_box(std::string_view tag, double w, double h)
{
    const auto transform = testing::attribute_of(tag, 0, "draw:transform");
    if (!transform)
        return std::nullopt;
    const std::string& text = *transform;
    const std::size_t rotate = text.find("rotate (");
    const std::size_t translate = text.find("translate (");
    if (rotate == std::string::npos || translate == std::string::npos)
        return std::nullopt;
    const double radians = std::strtod(text.c_str() + rotate + 8, nullptr);
    const std::size_t first = translate + 11;
    const std::size_t space = text.find(' ', first);
    const std::size_t close = text.find(')', first);
    if (space == std::string::npos || close == std::string::npos || space > close)
        return std::nullopt;
    const auto tx = testing::odf_points(std::string_view(text).substr(first, space - first));
    const auto ty = testing::odf_points(std::string_view(text).substr(space + 1, close - space - 1));
    if (!tx || !ty)
        return std::nullopt;
    // Clockwise on a page whose y runs down is the turn by -radians; the box's centre is where its
    // own centre (w/2, h/2) lands.
    const double a = -radians;
    return TurnedBox{a * 180 / std::numbers::pi, *tx + w / 2 * std::cos(a) - h / 2 * std::sin(a),
                     *ty + w / 2 * std::sin(a) + h / 2 * std::cos(a)};
}

struct GroupSeen {
    double w = 0;
    double h = 0;
    double turn = 0;  // of its members, degrees clockwise; 0 when they are not turned
};

// A group has no size of its own in ODF: it is the box round its members. Turned members are turned
// back about the page's origin first, where they stand side by side as in the group unturned.
std::optional<GroupSeen> drawn_group(const Drawn& drawn)
{
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    std::optional<double> turn;
    const std::string_view inner = drawn.whole.substr(drawn.start_tag.size());
    for (std::size_t at = inner.find('<'); at != std::string_view::npos; at = inner.find('<', at + 1)) {
        if (inner.substr(at, 2) == "</")
            continue;
        const std::string_view tag = inner.substr(at, inner.find('>', at) - at + 1);
        const auto w = testing::odf_points(testing::attribute_of(tag, 0, "svg:width").value_or(""));
        const auto h = testing::odf_points(testing::attribute_of(tag, 0, "svg:height").value_or(""));
        if (!w || !h)
            continue;
        double x = 0, y = 0;
        if (const auto turned = turned_box(tag, *w, *h)) {
            if (turn && std::abs(*turn - turned->turn) > 0.01)
                return std::nullopt;  // members turned apart: not a turned group
            turn = turned->turn;
            const double a = -turned->turn * std::numbers::pi / 180;
            x = turned->cx * std::cos(a) - turned->cy * std::sin(a) - *w / 2;
            y = turned->cx * std::sin(a) + turned->cy * std::cos(a) - *h / 2;
        } else {
            const auto sx = testing::odf_points(testing::attribute_of(tag, 0, "svg:x").value_or(""));
            const auto sy = testing::odf_points(testing::attribute_of(tag, 0, "svg:y").value_or(""));
            if (!sx || !sy)
                continue;
            if (turn && *turn != 0)
                return std::nullopt;
            turn = 0;
            x = *sx;
            y = *sy;
        }
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + *w);
        bottom = std::max(bottom, y + *h);
    }
    if (right < left)
        return std::nullopt;
    return GroupSeen{right - left, bottom - top, turn.value_or(0)};
}

std::optional<std::pair<double, double>> drawn_size(const Drawn& drawn)
{
    if (!drawn.start_tag.starts_with("<draw:g ")) {
        const auto w = testing::odf_points(testing::attribute_of(drawn.start_tag, 0, "svg:width").value_or(""));
        const auto h = testing::odf_points(testing::attribute_of(drawn.start_tag, 0, "svg:height").value_or(""));
        if (!w || !h)
            return std::nullopt;
        return std::pair{*w, *h};
    }
    const auto group = drawn_group(drawn);
    if (!group)
        return std::nullopt;
    return std::pair{group->w, group->h};
}

// How LibreOffice names each of our chart types: its class, and whether bars are stacked or lie flat.
struct ChartSeen {
    std::string_view type;
    std::string_view odf_class;
    bool stacked = false;
    bool horizontal = false;
};

constexpr std::array kChartsSeen = {
    ChartSeen{"column", "chart:bar"},          ChartSeen{"columnStacked", "chart:bar", true},
    ChartSeen{"bar", "chart:bar", false, true}, ChartSeen{"barStacked", "chart:bar", true, true},
    ChartSeen{"line", "chart:line"},           ChartSeen{"area", "chart:area"},
    ChartSeen{"pie", "chart:circle"},          ChartSeen{"doughnut", "chart:ring"},
    ChartSeen{"scatter", "chart:scatter"},
};

void expect_chart_type(std::string_view embedded, std::string_view type)
{
    const auto seen = std::ranges::find(kChartsSeen, type, &ChartSeen::type);
    ASSERT_NE(seen, kChartsSeen.end());
    const std::size_t chart = embedded.find("<chart:chart ");
    ASSERT_NE(chart, std::string_view::npos) << "no chart inside the frame";
    EXPECT_EQ(testing::attribute_of(embedded, chart, "chart:class").value_or(""), seen->odf_class);
    EXPECT_EQ(embedded.find("chart:stacked=\"true\"") != std::string_view::npos, seen->stacked);
    EXPECT_EQ(embedded.find("chart:vertical=\"true\"") != std::string_view::npos, seen->horizontal);
}

std::string wrap_of(std::string_view xml, std::string_view start_tag)
{
    if (start_tag.find("text:anchor-type=\"as-char\"") != std::string_view::npos)
        return "inline";
    const auto style = testing::attribute_of(start_tag, 0, "draw:style-name");
    if (!style)
        return "?";
    const std::size_t at = testing::named_element(xml, "style:style", *style);
    if (at == std::string_view::npos)
        return "?";
    const std::string_view element = testing::element_at(xml, at, "style:style");
    const std::size_t props = element.find("<style:graphic-properties");
    if (props == std::string_view::npos)
        return "?";
    const auto wrap = testing::attribute_of(element, props, "style:wrap").value_or("");
    const auto contour = testing::attribute_of(element, props, "style:wrap-contour").value_or("false");
    const auto background = testing::attribute_of(element, props, "style:run-through").value_or("foreground");
    if (wrap == "run-through")
        return background == "background" ? "behindText" : "inFrontOfText";
    if (wrap == "none")
        return "topAndBottom";
    if (contour == "true")
        return testing::attribute_of(element, props, "style:wrap-contour-mode").value_or("") == "outside"
                   ? "tight"
                   : "through";
    return "square";
}

// LibreOffice opens a chart as an embedded object's frame, and gives such a frame from a DOCX file
// neither the wrap outline nor the background layer: a tight or through chart shows as square, one
// behind the text in front of it. Our own reading of the file keeps the mode it was given.
std::string wrap_seen(const Placed& placed)
{
    if (placed.kind != "chart")
        return placed.wrap;
    if (placed.wrap == "tight" || placed.wrap == "through")
        return "square";
    if (placed.wrap == "behindText")
        return "inFrontOfText";
    return placed.wrap;
}

TEST(ObjectsPeer, LibreOfficeSeesEveryObjectWithItsSizeAndWrap)
{
    if (!testing::have_soffice())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    // Every wrap mode goes round the kinds, so each kind meets several of them.
    const std::vector<std::string> wraps = {"inline", "square", "tight", "through", "topAndBottom", "behindText",
                                            "inFrontOfText"};
    const std::vector<std::pair<std::string, std::string>> kinds = {
        {"picture", ""},           {"picture", ""},         {"picture", ""},          {"picture", ""},
        {"shape", ""},             {"shape", ""},           {"textBox", ""},          {"chart", "column"},
        {"chart", "columnStacked"}, {"chart", "bar"},       {"chart", "barStacked"},  {"chart", "line"},
        {"chart", "area"},         {"chart", "pie"},        {"chart", "doughnut"},    {"chart", "scatter"},
        {"smartArt", "basicList"}, {"smartArt", "process"}, {"smartArt", "cycle"},    {"smartArt", "hierarchy"},
        {"smartArt", "pyramid"},   {"smartArt", "radial"},  {"smartArt", "matrix"},   {"smartArt", "venn"},
        {"wordArt", ""},           {"wordArt", ""},         {"group", ""},            {"group", ""},
        {"ungrouped", ""},
    };
    std::vector<Placed> objects;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const auto w = static_cast<float>(90 + 10 * (i % 9));
        const auto h = static_cast<float>(50 + 15 * (i % 7));
        std::string wrap = wraps[i % wraps.size()];
        // Objects in line with text can't be grouped, nor can their pieces go back in line.
        if ((kinds[i].first == "group" || kinds[i].first == "ungrouped") && wrap == "inline")
            wrap = "square";
        objects.push_back({kinds[i].first, kinds[i].second, wrap, w, h});
    }
    Session session = build(objects);
    // The square picture, the second WordArt and the second group turned by 30 degrees and the tight
    // picture cropped keep their frames; the turned group's members turn with it.
    for (std::uint32_t block : {1U, 25U, 27U}) {
        session.selection = Selection{doc::body_pos(block, 0), doc::body_pos(block, kAnchorBytes)};
        ASSERT_TRUE(execute(session, "arrange.rotation", json::Value::object({{"degrees", 30}})));
        objects[block].turn = 30;
    }
    session.selection = Selection{doc::body_pos(2, 0), doc::body_pos(2, kAnchorBytes)};
    ASSERT_TRUE(execute(session, "picture.crop", json::Value::object({{"left", 0.1}, {"right", 0.1}})));

    std::vector<Placed> expected;
    for (const Placed& placed : objects)
        for (std::size_t n = 0; n < objects_made(placed); ++n)
            expected.push_back(placed);
    testing::PeerFolder folder("objects");
    ASSERT_TRUE(docx::save_docx(session.document, (folder.path() / "objects.docx").string()).has_value());
    const auto flat = folder.convert("objects.docx", "fodt", "fodt");
    ASSERT_TRUE(flat) << "LibreOffice wrote nothing";
    const auto drawn = drawn_objects(*flat);
    ASSERT_EQ(drawn.size(), expected.size()) << *flat;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].kind + " " + expected[i].variant + " " + std::string(drawn[i].start_tag));
        const auto size = drawn_size(drawn[i]);
        ASSERT_TRUE(size) << drawn[i].whole;
        EXPECT_NEAR(size->first, expected[i].w, 1.0);
        EXPECT_NEAR(size->second, expected[i].h, 1.0);
        EXPECT_EQ(wrap_of(*flat, drawn[i].start_tag), wrap_seen(expected[i]));
        if (expected[i].kind == "chart")
            expect_chart_type(drawn[i].whole, expected[i].variant);
        if (expected[i].kind == "group") {
            const auto group = drawn_group(drawn[i]);
            ASSERT_TRUE(group);
            EXPECT_NEAR(group->turn, expected[i].turn, 0.01) << "its members turn with it";
        }
    }

    // Our own reading of the file gives the objects back as they were made.
    auto opened = open_document_path((folder.path() / "objects.docx").string());
    ASSERT_TRUE(opened) << opened.error().message();
    Session reread = session_new(std::move(opened->document));
    const auto ours = selection_pane_objects(session);
    const auto theirs = selection_pane_objects(reread);
    ASSERT_EQ(theirs.size(), ours.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(theirs[i].object.kind(), ours[i].object.kind());
        const auto a = *object_size(ours[i].object);
        const auto b = *object_size(theirs[i].object);
        EXPECT_NEAR(a.first, b.first, 0.1);
        EXPECT_NEAR(a.second, b.second, 0.1);
        EXPECT_EQ(placement_of(theirs[i].object)->wrap, placement_of(ours[i].object)->wrap);
        EXPECT_NEAR(placement_of(theirs[i].object)->rot, placement_of(ours[i].object)->rot, 0.01);
        // A chart keeps its type and data, a SmartArt its layout and items, a group its members.
        if (const auto* graphic = std::get_if<doc::InlineObject::Graphic>(&ours[i].object.value)) {
            const auto& read = std::get<doc::InlineObject::Graphic>(theirs[i].object.value);
            EXPECT_EQ(read.graphic->chart, graphic->graphic->chart);
            EXPECT_EQ(read.graphic->smartArt, graphic->graphic->smartArt);
        }
        if (const auto* group = std::get_if<doc::InlineObject::Group>(&ours[i].object.value)) {
            EXPECT_EQ(std::get<doc::InlineObject::Group>(theirs[i].object.value).children.size(),
                      group->children.size());
        }
    }
}

}
}
