#include "engine/cmd/objects/object_refs.h"
#include "engine/cmd/objects/grouping.h"
#include "engine/cmd/objects/shape_format.h"
#include "engine/cmd/objects/connectors.h"
#include "engine/cmd/file/export.h"
#include "layout/doc_layout.h"

#include "base/base64.h"
#include "doc/construct.h"
#include "doc/edit/edit.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/cmd/routines.h"
#include "engine/executor.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "render/picture.h"
#include "render/pixmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace calvera::engine {
namespace {

constexpr std::string_view kUnsupported = "not a supported image (PNG, JPEG, GIF, WebP, BMP, WMF, EMF)";

std::vector<std::uint8_t> png_of(std::uint32_t width, std::uint32_t height)
{
    render::Pixmap pixmap;
    pixmap.width = width;
    pixmap.height = height;
    pixmap.data.assign(std::size_t{width} * height * 4, 0x80);
    return render::encode_png(pixmap);
}

std::uint32_t crc32_of(std::span<const std::uint8_t> bytes)
{
    std::uint32_t crc = 0xFFFFFFFFU;
    for (const std::uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320U & (0U - (crc & 1U)));
    }
    return ~crc;
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The signature, a valid header chunk promising a picture of the size and an empty data chunk: a
// header any reader takes, and no pixels at all.
std::vector<std::uint8_t> png_header_only(std::uint32_t width, std::uint32_t height)
{
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> chunk = {'I', 'H', 'D', 'R'};
    put_u32(chunk, width);
    put_u32(chunk, height);
    chunk.insert(chunk.end(), {8, 6, 0, 0, 0});
    put_u32(out, 13);
    out.insert(out.end(), chunk.begin(), chunk.end());
    put_u32(out, crc32_of(chunk));
    const std::vector<std::uint8_t> data = {'I', 'D', 'A', 'T'};
    put_u32(out, 0);
    out.insert(out.end(), data.begin(), data.end());
    put_u32(out, crc32_of(data));
    return out;
}

json::Value picture_params(std::span<const std::uint8_t> bytes)
{
    return json::Value::object({{"data", json::Value(base::base64_encode(bytes))}});
}

json::Value with(json::Value params, std::string_view key, json::Value value)
{
    params.set(std::string(key), std::move(value));
    return params;
}

Session text_session(std::string_view text)
{
    Session session = session_new(doc::document_from_plain_text(text));
    session.selection = selection_caret(doc::body_pos(0, 0));
    return session;
}

const doc::InlineObject& object_in(const Session& session, std::uint32_t block, std::uint64_t off)
{
    const doc::Paragraph* paragraph = doc::paragraph_at(session.document, doc::StoryRef::body(), {block});
    const doc::InlineObject* object = paragraph ? doc::object_at(*paragraph, off) : nullptr;
    if (!object)
        throw std::runtime_error("no object there");
    return *object;
}

const doc::Float& float_of(const Session& session, std::uint32_t block, std::uint64_t off)
{
    return *placement_of(object_in(session, block, off));
}

std::string last_undo_label(const Session& session)
{
    return session.undo_stack.empty() ? std::string() : session.undo_stack.back()->label;
}

// A session holding one inline picture of 100 × 50 pt at the start of "ab", selected.
Session picture_session()
{
    Session session = text_session("ab");
    const auto inserted = execute(session, "insert.picture", with(picture_params(png_of(40, 20)), "width", 100));
    if (!inserted)
        throw std::runtime_error(inserted.error().message());
    session.selection = Selection{doc::body_pos(0, 0), doc::body_pos(0, 3)};
    return session;
}

TEST(InsertPicture, SizesAtNinetySixDotsWithinTheTextWidth)
{
    struct Case {
        const char* name;
        std::optional<double> width;
        float w;
        float h;
    };
    // 1000 × 500 pixels are 750 × 375 pt, wider than the 468 pt between 72 pt margins of a letter page.
    const Case cases[] = {
        {"scaled down to the text width", std::nullopt, 468, 234},
        {"a requested width", 100, 100, 50},
        {"a width below 4 pt is 4", 2, 4, 2},
        {"a huge width is the text width", 1e9, 468, 234},
        {"a negative width is 4", -50, 4, 2},
    };
    const auto bytes = png_of(1000, 500);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session session = text_session("ab");
        json::Value params = picture_params(bytes);
        if (c.width)
            params.set("width", *c.width);
        const auto result = execute(session, "insert.picture", params);
        ASSERT_TRUE(result) << result.error().message();
        const auto& image = std::get<doc::InlineObject::Image>(object_in(session, 0, 0).value);
        EXPECT_FLOAT_EQ(image.w, c.w);
        EXPECT_FLOAT_EQ(image.h, c.h);
        EXPECT_EQ(image.placement.wrap, doc::WrapKind::Inline);
        EXPECT_EQ(session.selection, selection_caret(doc::body_pos(0, 3)));
        EXPECT_EQ(last_undo_label(session), "Pictures");
    }
}

TEST(InsertPicture, SameBytesTwiceAreStoredOnceAndUndoTakesOneStep)
{
    Session session = text_session("ab");
    const auto params = picture_params(png_of(8, 8));
    ASSERT_TRUE(execute(session, "insert.picture", params));
    ASSERT_TRUE(execute(session, "insert.picture", params));
    EXPECT_EQ(session.document.media->size(), 1U);
    const auto& first = std::get<doc::InlineObject::Image>(object_in(session, 0, 0).value);
    const auto& second = std::get<doc::InlineObject::Image>(object_in(session, 0, 3).value);
    EXPECT_EQ(first.media, second.media);
    EXPECT_FLOAT_EQ(first.w, 6);
    ASSERT_TRUE(execute(session, "edit.undo", json::Value::object()));
    EXPECT_EQ(doc::paragraph_at(session.document, doc::StoryRef::body(), {0})->objects().size(), 1U);
}

TEST(InsertPicture, HostileBytesAreRefusedWithoutDecoding)
{
    auto truncated = png_of(64, 64);
    truncated.resize(truncated.size() / 2);
    struct Case {
        const char* name;
        json::Value params;
        std::string message;
    };
    const Case cases[] = {
        {"a header promising 30,000 × 30,000 pixels", picture_params(png_header_only(30000, 30000)),
         std::string(kUnsupported)},
        {"a header promising more than the decoders take", picture_params(png_header_only(0x7FFFFFFF, 1)),
         std::string(kUnsupported)},
        {"a truncated PNG", picture_params(truncated), std::string(kUnsupported)},
        {"text that is no picture", picture_params(std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o'}),
         std::string(kUnsupported)},
        {"Base64 with a stray character", json::Value::object({{"data", "iVBO*Rw0K"}}),
         "bad parameters: bad base64 data"},
        {"no such file", json::Value::object({{"path", "/nonexistent/picture.png"}}), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session session = text_session("ab");
        const auto result = execute(session, "insert.picture", c.params);
        ASSERT_FALSE(result);
        if (!c.message.empty()) {
            EXPECT_EQ(result.error().message(), c.message);
        }
        EXPECT_EQ(session.document.media->size(), 0U);
        EXPECT_EQ(doc::paragraph_at(session.document, doc::StoryRef::body(), {0})->text(), "ab");
    }
}

TEST(InsertPicture, WrappedUrlSafeBase64DecodesAndNoDataAsksForTheDialog)
{
    const auto bytes = png_of(4, 4);
    std::string text = base::base64_encode(bytes);
    while (!text.empty() && text.back() == '=')
        text.pop_back();
    for (char& c : text)
        c = c == '+' ? '-' : c == '/' ? '_' : c;
    for (std::size_t at = 10; at < text.size(); at += 11)
        text.insert(at, "\n");
    Session session = text_session("ab");
    ASSERT_TRUE(execute(session, "insert.picture", json::Value::object({{"data", json::Value(text)}})));
    EXPECT_EQ(*session.document.media->begin()->second, bytes);

    Session asking = text_session("ab");
    ASSERT_TRUE(execute(asking, "insert.picture", json::Value::object()));
    ASSERT_EQ(asking.interface_requests.size(), 1U);
    EXPECT_EQ(asking.interface_requests[0].to_compact(), R"({"open":"insertPicture"})");
}

TEST(InsertShape, DefaultsClampsAndRefusals)
{
    struct Case {
        const char* name;
        json::Value params;
        float w;
        float h;
        bool filled;
        doc::WrapKind wrap;
    };
    const Case cases[] = {
        {"a plain rectangle", json::Value::object(), 108, 72, true, doc::WrapKind::Inline},
        {"a line", json::Value::object({{"kind", "line"}}), 108, 1, false, doc::WrapKind::Inline},
        {"a flat connector floats in front", json::Value::object({{"kind", "straightConnector"}, {"height", 0}}), 108,
         0, false, doc::WrapKind::InFrontOfText},
        {"sizes are kept within 4–2000 and 1–2000", json::Value::object({{"width", 1e9}, {"height", -5}}), 2000, 1,
         true, doc::WrapKind::Inline},
        {"a width of 1 is 4, a height of text is ignored", json::Value::object({{"width", 1}, {"height", "x"}}), 4, 72,
         true, doc::WrapKind::Inline},
        {"a fill that is no colour leaves it unfilled", json::Value::object({{"fill", "green"}}), 108, 72, false,
         doc::WrapKind::Inline},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session session = text_session("ab");
        ASSERT_TRUE(execute(session, "insert.shape", c.params));
        const auto& shape = std::get<doc::InlineObject::Shape>(object_in(session, 0, 0).value);
        EXPECT_FLOAT_EQ(shape.w, c.w);
        EXPECT_FLOAT_EQ(shape.h, c.h);
        EXPECT_EQ(shape.fill.has_value(), c.filled);
        EXPECT_EQ(shape.placement.wrap, c.wrap);
        EXPECT_EQ(shape.stroke, (doc::Rgb{0x0E, 0x40, 0x5A}));
        EXPECT_EQ(session.selection, (Selection{doc::body_pos(0, 0), doc::body_pos(0, 3)}));
        EXPECT_EQ(last_undo_label(session), "Shapes");
    }
    Session session = text_session("ab");
    EXPECT_FALSE(execute(session, "insert.shape", json::Value::object({{"kind", "hexagon"}})));
    const auto arrow = execute(session, "insert.shape", json::Value::object({{"arrow", "Both"}}));
    ASSERT_FALSE(arrow);
    EXPECT_EQ(arrow.error().message(), "bad parameters: `arrow`: none, start, end or both, not `Both`");
    ASSERT_TRUE(execute(session, "insert.shape", json::Value::object({{"fill", "#00FF00"}, {"arrow", "end"}})));
    const auto& green = std::get<doc::InlineObject::Shape>(object_in(session, 0, 0).value);
    EXPECT_EQ(green.fill, (doc::Rgb{0, 0xFF, 0}));
    EXPECT_TRUE(green.extra.arrowEnd);
    EXPECT_FALSE(green.extra.arrowStart);
}

TEST(InsertTextBox, MakesAStoryAndPutsTheCaretInIt)
{
    Session session = text_session("نص عربي");
    session.document.body[0] = doc::share_block(doc::Block(*doc::paragraph_at(session.document, doc::StoryRef::body(), {0})));
    doc::make_block_mut(session.document.body[0]).paragraph()->edit().props().bidi = true;
    const auto result = execute(session, "insert.textBox", json::Value::object({{"text", "one\ntwo"}}));
    ASSERT_TRUE(result) << result.error().message();
    const std::uint32_t story = static_cast<std::uint32_t>(*result->get("story")->as_u64());
    const doc::Part* part = session.document.parts->get(story);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->kind, doc::PartKind::TextBox);
    ASSERT_EQ(part->blocks.size(), 1U);
    EXPECT_EQ(session.selection.focus.story, doc::StoryRef::part(story));
    EXPECT_EQ(session.selection.focus.off, 7U);
    const doc::Paragraph* inner = doc::paragraph_at(session.document, doc::StoryRef::part(story), {0});
    EXPECT_EQ(inner->props().bidi, true);
    const auto& shape = std::get<doc::InlineObject::Shape>(object_in(session, 0, 0).value);
    EXPECT_EQ(shape.kind, doc::ShapeKind::TextBox);
    EXPECT_FLOAT_EQ(shape.w, 144);
    const auto inside = execute(session, "insert.textBox", json::Value::object());
    ASSERT_FALSE(inside);
    EXPECT_NE(inside.error().message().find("text boxes can't go inside a text box"), std::string::npos);
    // The text box is found from inside its own text as from its shape.
    const auto box = selected_text_box(session);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->second, story);
    EXPECT_EQ(box->first, doc::body_pos(0, 0));
}

// Three objects in "a" + picture + shape + "b" + text box: offsets 1, 4 and 8.
Session three_objects()
{
    Session session = text_session("ab");
    session.selection = selection_caret(doc::body_pos(0, 1));
    EXPECT_TRUE(execute(session, "insert.picture", picture_params(png_of(4, 4))));
    session.selection = selection_caret(doc::body_pos(0, 4));
    EXPECT_TRUE(execute(session, "insert.shape", json::Value::object()));
    session.selection = selection_caret(doc::body_pos(0, 8));
    EXPECT_TRUE(execute(session, "insert.textBox", json::Value::object()));
    session.selection = selection_caret(doc::body_pos(0, 0));
    return session;
}

TEST(ObjectSelection, CaretsRangesAndThePaneList)
{
    Session session = three_objects();
    const auto at = [&](std::uint64_t anchor, std::uint64_t focus) {
        session.selection = Selection{doc::body_pos(0, anchor), doc::body_pos(0, focus)};
        const auto found = selected_objects(session, 10);
        std::vector<std::uint64_t> offsets;
        for (const auto& ref : found)
            offsets.push_back(ref.pos.off);
        return offsets;
    };
    EXPECT_EQ(at(4, 4), (std::vector<std::uint64_t>{1})) << "the object before the caret wins";
    EXPECT_EQ(at(1, 1), (std::vector<std::uint64_t>{1})) << "the object just after the caret";
    EXPECT_EQ(at(0, 0), (std::vector<std::uint64_t>{})) << "no object next to the caret";
    EXPECT_EQ(at(0, 12), (std::vector<std::uint64_t>{1, 4, 8}));
    EXPECT_EQ(at(5, 0), (std::vector<std::uint64_t>{1, 4})) << "a character begun before the end counts";
    EXPECT_EQ(at(4, 0), (std::vector<std::uint64_t>{1}));
    session.selection = Selection{doc::body_pos(0, 1), doc::body_pos(0, 5)};
    EXPECT_FALSE(selected_inline_object(session)) << "one object and one more character";

    const auto pane = execute(session, "arrange.selectionPane", json::Value::object());
    ASSERT_TRUE(pane);
    ASSERT_EQ(pane->as_array()->size(), 3U);
    EXPECT_EQ(*(*pane->as_array())[0].get("name")->as_string(), "Picture 1");
    EXPECT_EQ(*(*pane->as_array())[1].get("name")->as_string(), "Rectangle 2");
    EXPECT_EQ(*(*pane->as_array())[2].get("name")->as_string(), "TextBox 3");
    EXPECT_EQ(*(*pane->as_array())[2].get("kind")->as_string(), "shape");
}

TEST(ObjectSelection, SelectObjectsReadsTheIndexLeniently)
{
    struct Case {
        json::Value index;
        std::uint64_t off;
    };
    const Case cases[] = {{json::Value(2.9), 8}, {json::Value(-3), 1}, {json::Value("2"), 1}, {json::Value(1), 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index.to_compact());
        Session session = three_objects();
        ASSERT_TRUE(execute(session, "select.objects", json::Value::object({{"index", c.index}})));
        EXPECT_EQ(session.selection, (Selection{doc::body_pos(0, c.off), doc::body_pos(0, c.off + 3)}));
    }
    Session empty = text_session("ab");
    const auto none = execute(empty, "select.objects", json::Value::object());
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().message(), "no such object");
}

TEST(ObjectSelection, AddObjectTogglesFurtherObjects)
{
    Session session = three_objects();
    const auto selected_offsets = [&] {
        std::vector<std::uint64_t> offsets;
        for (const auto& pos : selected_object_positions(session))
            offsets.push_back(pos.off);
        return offsets;
    };
    const auto objects = [](std::initializer_list<json::Value> items) {
        json::Value list = json::Value::array();
        for (const auto& item : items)
            list.push(item);
        return json::Value::object({{"objects", list}});
    };
    ASSERT_TRUE(execute(session, "select.addObject", objects({0, 0})));
    EXPECT_EQ(selected_offsets(), (std::vector<std::uint64_t>{1})) << "the first one becomes the selection";
    ASSERT_TRUE(execute(session, "select.addObject", json::Value::object({{"index", 2}})));
    ASSERT_TRUE(execute(session, "select.addObject", json::Value::object({{"pos", json::Value::object({{"block", 0}, {"off", 4}})}})));
    EXPECT_EQ(selected_offsets(), (std::vector<std::uint64_t>{1, 8, 4}));
    ASSERT_TRUE(execute(session, "select.addObject", objects({1, 1})));
    EXPECT_EQ(selected_offsets(), (std::vector<std::uint64_t>{1, 8, 4})) << "named twice: out and in again";
    ASSERT_TRUE(execute(session, "select.addObject", json::Value::object({{"index", 2}})));
    EXPECT_EQ(selected_offsets(), (std::vector<std::uint64_t>{1, 4}));

    for (const json::Value& bad : {json::Value(-1), json::Value(1.5), json::Value(7)}) {
        SCOPED_TRACE(bad.to_compact());
        const auto refused = execute(session, "select.addObject", json::Value::object({{"index", bad}}));
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message(), "bad parameters: no picture or shape there");
    }
    const auto nothing = execute(session, "select.addObject", json::Value::object());
    ASSERT_FALSE(nothing);
    EXPECT_EQ(nothing.error().message(), "bad parameters: `pos`, `index` or `objects` required");
    // Any other command that moves the selection drops the further objects.
    ASSERT_TRUE(execute(session, "select.objects", json::Value::object({{"index", 2}})));
    EXPECT_TRUE(session.selected_objects.empty());
}

// The names and hidden flags the selection pane lists, in its order.
std::vector<std::string> pane_rows(Session& session)
{
    std::vector<std::string> rows;
    const auto pane = execute(session, "arrange.selectionPane", json::Value::object());
    if (!pane)
        return rows;
    for (const json::Value& entry : *pane->as_array())
        rows.push_back(std::string(*entry.get("name")->as_string()) + (entry.get("hidden")->boolean() ? " (hidden)" : ""));
    return rows;
}

TEST(SelectionPaneEdits, EachChangeIsOneUndoStepWithItsLabel)
{
    using Rows = std::vector<std::string>;
    struct Step {
        const char* id;
        json::Value params;
    };
    struct Case {
        const char* name;
        std::vector<Step> before;  // run first, outside the step looked at
        Step step;
        Rows rows;
        const char* label;
    };
    const auto hide = [](std::uint64_t index) {
        return Step{"arrange.setHidden", json::Value::object({{"index", index}, {"hidden", true}})};
    };
    const Case cases[] = {
        {"one object by its index", {}, hide(1), {"Picture 1", "Rectangle 2 (hidden)", "TextBox 3"}, "Show or Hide Object"},
        {"shown again", {hide(1)}, {"arrange.setHidden", json::Value::object({{"index", 1}, {"hidden", false}})},
         {"Picture 1", "Rectangle 2", "TextBox 3"}, "Show or Hide Object"},
        {"the selected object when no index is given", {{"select.objects", json::Value::object({{"index", 2}})}},
         {"arrange.setHidden", json::Value::object({{"hidden", true}})}, {"Picture 1", "Rectangle 2", "TextBox 3 (hidden)"},
         "Show or Hide Object"},
        {"all at once, one already hidden", {hide(0)}, {"arrange.hideAll", json::Value::object()},
         {"Picture 1 (hidden)", "Rectangle 2 (hidden)", "TextBox 3 (hidden)"}, "Hide All"},
        {"all shown", {hide(0), hide(2)}, {"arrange.showAll", json::Value::object()},
         {"Picture 1", "Rectangle 2", "TextBox 3"}, "Show All"},
        {"a name, trimmed", {}, {"arrange.rename", json::Value::object({{"index", 1}, {"name", "  Logo frame "}})},
         {"Picture 1", "Logo frame", "TextBox 3"}, "Rename Object"},
        {"a picture's name wins over its description",
         {{"object.altText", json::Value::object({{"text", "A cat"}})}},
         {"arrange.rename", json::Value::object({{"index", 0}, {"name", "\u0634\u0639\u0627\u0631"}})},
         {"\u0634\u0639\u0627\u0631", "Rectangle 2", "TextBox 3"}, "Rename Object"},
        {"an empty name gives back the numbered one",
         {{"arrange.rename", json::Value::object({{"index", 2}, {"name", "Sidebar"}})}},
         {"arrange.rename", json::Value::object({{"index", 2}, {"name", " "}})}, {"Picture 1", "Rectangle 2", "TextBox 3"},
         "Rename Object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session session = three_objects();
        session.selection = Selection{doc::body_pos(0, 1), doc::body_pos(0, 4)};
        for (const Step& step : c.before)
            ASSERT_TRUE(execute(session, step.id, step.params));
        const doc::Document before = session.document;
        const std::size_t steps = session.undo_stack.size();
        const auto result = execute(session, c.step.id, c.step.params);
        ASSERT_TRUE(result) << result.error().message();
        EXPECT_EQ(pane_rows(session), c.rows);
        EXPECT_EQ(session.undo_stack.size(), steps + 1);
        EXPECT_EQ(last_undo_label(session), c.label);
        ASSERT_TRUE(execute(session, "edit.undo", json::Value::object()));
        EXPECT_EQ(session.document, before);
    }
}

TEST(SelectionPaneEdits, RefusalsChangeNothing)
{
    struct Case {
        const char* id;
        json::Value params;
        std::string message;
    };
    const Case cases[] = {
        {"arrange.setHidden", json::Value::object({{"index", 0}}), "bad parameters: `hidden` must be true or false"},
        {"arrange.setHidden", json::Value::object({{"index", 0}, {"hidden", 1}}),
         "bad parameters: `hidden` must be true or false"},
        {"arrange.setHidden", json::Value::object({{"index", -1}, {"hidden", true}}),
         "bad parameters: `index` must be a whole number of at least 0"},
        {"arrange.setHidden", json::Value::object({{"index", 1.5}, {"hidden", true}}),
         "bad parameters: `index` must be a whole number of at least 0"},
        {"arrange.setHidden", json::Value::object({{"index", 3}, {"hidden", true}}), "no such object"},
        {"arrange.setHidden", json::Value::object({{"hidden", true}}), "not available: select a picture or shape first"},
        {"arrange.showAll", json::Value::object(), "not available: arrange.showAll: no object is hidden"},
        {"arrange.rename", json::Value::object({{"index", 0}}), "bad parameters: `name` must be a text"},
        {"arrange.rename", json::Value::object({{"index", 0}, {"name", "a\tb"}}),
         "bad parameters: the name can't hold control characters"},
        {"arrange.rename", json::Value::object({{"index", 0}, {"name", std::string(256, 'x')}}),
         "bad parameters: the name is longer than 255 characters"},
        {"arrange.rename", json::Value::object({{"index", 9}, {"name", "x"}}), "no such object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id + std::string(" ") + c.params.to_compact());
        Session session = three_objects();
        const doc::Document before = session.document;
        const std::size_t steps = session.undo_stack.size();
        const auto refused = execute(session, c.id, c.params);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message(), c.message);
        EXPECT_EQ(session.undo_stack.size(), steps);
        EXPECT_EQ(session.document, before);
    }
    Session session = three_objects();
    ASSERT_TRUE(execute(session, "arrange.hideAll", json::Value::object()));
    const auto again = execute(session, "arrange.hideAll", json::Value::object());
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().message(), "not available: arrange.hideAll: no object is shown");
    // The longest name passes; a stroke's name is where its pen goes in a file, so it keeps it.
    ASSERT_TRUE(execute(session, "arrange.rename", json::Value::object({{"index", 0}, {"name", std::string(255, 'x')}})));
    ASSERT_TRUE(update_object_at(session, doc::body_pos(0, 4), [](doc::InlineObject& object) {
        auto& shape = std::get<doc::InlineObject::Shape>(object.value);
        shape.kind = doc::ShapeKind::Freeform;
        shape.freeform = doc::Freeform{.ink = doc::InkTool::Pen};
    }));
    const auto stroke = execute(session, "arrange.rename", json::Value::object({{"index", 1}, {"name", "x"}}));
    ASSERT_FALSE(stroke);
    EXPECT_EQ(stroke.error().message(), "an ink stroke can't be renamed");
}

TEST(ObjectCommands, AvailabilityNamesWhatIsMissing)
{
    Session session = text_session("ab");
    const auto refused = execute(session, "arrange.wrap", json::Value::object());
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message().find("select a picture or shape first"), std::string::npos);
    ASSERT_TRUE(execute(session, "insert.shape", json::Value::object()));
    const auto crop = execute(session, "picture.crop", json::Value::object());
    ASSERT_FALSE(crop);
    EXPECT_NE(crop.error().message().find("select a picture first"), std::string::npos);
    const auto nudge = execute(session, "arrange.nudge", json::Value::object());
    ASSERT_FALSE(nudge);
    EXPECT_NE(nudge.error().message().find("select a floating picture or shape first"), std::string::npos);
}

TEST(ObjectCommands, PlacementChangesTakeOneUndoStepWithTheirLabel)
{
    struct Case {
        const char* name;
        const char* id;
        json::Value params;
        std::function<void(const doc::Float&)> check;
        const char* label;
    };
    const Case cases[] = {
        {"wrap defaults to square and keeps 9 pt from the text", "arrange.wrap", json::Value::object(),
         [](const doc::Float& f) {
             EXPECT_EQ(f.wrap, doc::WrapKind::Square);
             EXPECT_FLOAT_EQ(f.dist, 9);
         },
         "Wrap Text"},
        {"each wrap mode by name", "arrange.wrap", json::Value::object({{"wrap", "topAndBottom"}}),
         [](const doc::Float& f) { EXPECT_EQ(f.wrap, doc::WrapKind::TopAndBottom); }, "Wrap Text"},
        {"sides", "arrange.wrapText", json::Value::object({{"side", "largest"}}),
         [](const doc::Float& f) { EXPECT_EQ(f.wrapText, doc::WrapSide::Largest); }, "Wrap Text Sides"},
        {"bottom right of a letter page", "arrange.position", json::Value::object({{"preset", "bottomRight"}}),
         [](const doc::Float& f) {
             EXPECT_FLOAT_EQ(f.x, 368);
             EXPECT_FLOAT_EQ(f.y, 598);
             EXPECT_EQ(f.hRel, doc::RelFrom::Margin);
             EXPECT_EQ(f.wrap, doc::WrapKind::Square);
         },
         "Position"},
        {"a given x replaces the preset's", "arrange.position",
         json::Value::object({{"preset", "bottomRight"}, {"x", 10}}), [](const doc::Float& f) {
             EXPECT_FLOAT_EQ(f.x, 10);
             EXPECT_FLOAT_EQ(f.y, 598);
         },
         "Position"},
        {"an unknown preset centres", "arrange.position", json::Value::object({{"preset", "xyz"}}),
         [](const doc::Float& f) {
             EXPECT_FLOAT_EQ(f.x, 184);
             EXPECT_FLOAT_EQ(f.y, 299);
         },
         "Position"},
        {"in front of the text", "arrange.bringForward", json::Value::object(),
         [](const doc::Float& f) {
             EXPECT_EQ(f.wrap, doc::WrapKind::InFrontOfText);
             EXPECT_FLOAT_EQ(f.dist, 9);
         },
         "Bring Forward"},
        {"behind the text", "arrange.sendBackward", json::Value::object(),
         [](const doc::Float& f) { EXPECT_EQ(f.wrap, doc::WrapKind::BehindText); }, "Send Backward"},
        {"align right", "arrange.align", json::Value::object({{"value", "right"}}),
         [](const doc::Float& f) { EXPECT_FLOAT_EQ(f.x, 368); }, "Align"},
        {"a wrongly spelt alignment centres", "arrange.align", json::Value::object({{"value", "Right"}}),
         [](const doc::Float& f) { EXPECT_FLOAT_EQ(f.x, 184); }, "Align"},
        {"a quarter turn left", "arrange.rotate", json::Value::object({{"direction", "left"}}),
         [](const doc::Float& f) { EXPECT_FLOAT_EQ(f.rot, 270); }, "Rotate"},
        {"rotation is normalised", "arrange.rotation", json::Value::object({{"degrees", 720.5}}),
         [](const doc::Float& f) { EXPECT_FLOAT_EQ(f.rot, 0.5F); }, "Rotation"},
        {"a negative rotation", "arrange.rotation", json::Value::object({{"degrees", -90}, {"flipV", true}}),
         [](const doc::Float& f) {
             EXPECT_FLOAT_EQ(f.rot, 270);
             EXPECT_TRUE(f.flipV);
             EXPECT_FALSE(f.flipH);
         },
         "Rotation"},
        {"30 degrees", "arrange.rotation", json::Value::object({{"degrees", 30}}),
         [](const doc::Float& f) { EXPECT_FLOAT_EQ(f.rot, 30); }, "Rotation"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session session = picture_session();
        const doc::Document before = session.document;
        const std::size_t steps = session.undo_stack.size();
        const auto result = execute(session, c.id, c.params);
        ASSERT_TRUE(result) << result.error().message();
        ASSERT_TRUE(result->get("object"));
        c.check(float_of(session, 0, 0));
        EXPECT_EQ(session.undo_stack.size(), steps + 1);
        EXPECT_EQ(last_undo_label(session), c.label);
        ASSERT_TRUE(execute(session, "edit.undo", json::Value::object()));
        EXPECT_EQ(session.document, before);
    }
}

TEST(ObjectCommands, RotationAndMirroringKeepThePixels)
{
    Session session = picture_session();
    const std::string media = std::get<doc::InlineObject::Image>(object_in(session, 0, 0).value).media;
    const auto bytes = session.document.media->get(media);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(execute(session, "arrange.rotate", json::Value::object()));
    EXPECT_FLOAT_EQ(float_of(session, 0, 0).rot, 0);
    ASSERT_TRUE(execute(session, "arrange.rotation", json::Value::object({{"degrees", 30}})));
    ASSERT_TRUE(execute(session, "arrange.rotate", json::Value::object({{"direction", "flipHorizontal"}})));
    EXPECT_FLOAT_EQ(float_of(session, 0, 0).rot, 330);
    EXPECT_TRUE(float_of(session, 0, 0).flipH);
    ASSERT_TRUE(execute(session, "arrange.rotate", json::Value::object({{"direction", "flipH"}})));
    EXPECT_FLOAT_EQ(float_of(session, 0, 0).rot, 30);
    EXPECT_FALSE(float_of(session, 0, 0).flipH);
    EXPECT_TRUE(session.document.media->get(media)->get() == bytes->get());

    const auto wrong = execute(session, "arrange.rotate", json::Value::object({{"direction", "Right"}}));
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error().message(), "bad parameters: unknown direction `Right`");
    const auto text_degrees = execute(session, "arrange.rotation", json::Value::object({{"degrees", "90"}}));
    ASSERT_FALSE(text_degrees);
    EXPECT_EQ(text_degrees.error().message(), "bad parameters: `degrees` (number) is required");
    const auto wrap = execute(session, "arrange.wrap", json::Value::object({{"wrap", "Square"}}));
    ASSERT_FALSE(wrap);
    EXPECT_EQ(wrap.error().message(),
              "bad parameters: unknown variant `Square`, expected `inline`, `square`, `tight`, `through`, "
              "`topAndBottom`, `behindText` or `inFrontOfText`");
    const auto side = execute(session, "arrange.wrapText", json::Value::object({{"side", "top"}}));
    ASSERT_FALSE(side);
    EXPECT_EQ(side.error().message(), "bad parameters: unknown side \"top\"");
}

TEST(ObjectCommands, PictureSizeTable)
{
    struct Case {
        json::Value params;
        float w;
        float h;
    };
    const Case cases[] = {
        {json::Value::object({{"width", 200}}), 200, 100},
        {json::Value::object({{"width", 200}, {"lockAspect", false}}), 200, 50},
        {json::Value::object({{"width", 200}, {"lockAspect", false}, {"scale", 50}}), 200, 25},
        {json::Value::object({{"scale", 150}}), 150, 75},
        {json::Value::object({{"width", 30}, {"height", 300}, {"scale", 10}}), 30, 300},
        {json::Value::object({{"width", 10000}}), 4000, 4000},
        {json::Value::object({{"width", 1e9}, {"height", -1e9}}), 4000, 1},
        {json::Value::object({{"width", 0.2}}), 1, 1},
        {json::Value::object({{"width", 0}}), 1, 1},
        {json::Value::object({{"width", "200"}}), 100, 50},
        {json::Value::object({{"scale", 1e30}}), 4000, 4000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params.to_compact());
        Session session = picture_session();
        ASSERT_TRUE(execute(session, "picture.size", c.params));
        const auto size = *object_size(object_in(session, 0, 0));
        EXPECT_FLOAT_EQ(size.first, c.w);
        EXPECT_FLOAT_EQ(size.second, c.h);
        EXPECT_EQ(last_undo_label(session), "Size");
    }
}

TEST(ObjectCommands, CropKeepsTheVisiblePartInPlace)
{
    struct Case {
        const char* name;
        std::function<void(Session&)> prepare;
        json::Value params;
        float x;
        float w;
        std::array<float, 4> crop;
    };
    const auto floating = [](bool flip, bool aligned) {
        return [flip, aligned](Session& s) {
            ASSERT_TRUE(execute(s, "arrange.wrap", json::Value::object()));
            ASSERT_TRUE(execute(s, "arrange.rotation", json::Value::object({{"degrees", 0}, {"flipH", flip}})));
            ASSERT_TRUE(execute(s, "arrange.position", json::Value::object({{"x", 50}, {"y", 0}})));
            if (aligned) {
                ASSERT_TRUE(execute(s, "arrange.align", json::Value::object()));
            }
        };
    };
    const Case cases[] = {
        {"a floating picture moves by what the crop trims", floating(false, false),
         json::Value::object({{"left", 0.2}, {"width", 80}}), 70, 80, {0.2F, 0, 0, 0}},
        {"a mirrored one does not", floating(true, false), json::Value::object({{"left", 0.2}, {"width", 80}}), 50, 80,
         {0.2F, 0, 0, 0}},
        {"without a width only the crop changes", floating(false, false), json::Value::object({{"left", 0.2}}), 50,
         100, {0.2F, 0, 0, 0}},
        {"sides are kept within 0–0.45", [](Session&) {},
         json::Value::object({{"left", 0.6}, {"top", -1}, {"right", 1e9}}), 0, 100, {0.45F, 0, 0.45F, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session session = picture_session();
        c.prepare(session);
        session.selection = Selection{doc::body_pos(0, 0), doc::body_pos(0, 3)};
        ASSERT_TRUE(execute(session, "picture.crop", c.params));
        const auto& image = std::get<doc::InlineObject::Image>(object_in(session, 0, 0).value);
        EXPECT_FLOAT_EQ(image.placement.x, c.x);
        EXPECT_FLOAT_EQ(image.w, c.w);
        EXPECT_EQ(image.crop, c.crop);
        ASSERT_TRUE(execute(session, "picture.reset", json::Value::object()));
        EXPECT_EQ(std::get<doc::InlineObject::Image>(object_in(session, 0, 0).value).crop, (std::array<float, 4>{}));
        EXPECT_EQ(last_undo_label(session), "Reset Picture");
    }
}

TEST(ObjectCommands, AltTextLivesWhereEachKindKeepsIt)
{
    Session session = picture_session();
    ASSERT_TRUE(execute(session, "object.altText", json::Value::object({{"text", "A cat"}, {"title", "Cat"}})));
    ASSERT_TRUE(execute(session, "object.altText", json::Value::object({{"decorative", true}})));
    const auto& image = std::get<doc::InlineObject::Image>(object_in(session, 0, 0).value);
    EXPECT_EQ(image.alt, "A cat");
    EXPECT_EQ(image.placement.alt.title, "Cat");
    EXPECT_TRUE(image.placement.alt.decorative);
    for (const json::Value& params : {json::Value::object(), json::Value::object({{"text", 5}})}) {
        const auto refused = execute(session, "object.altText", params);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message(), "bad parameters: `text`, `title` or `decorative` is required");
    }
    const auto no_text = execute(session, "picture.altText", json::Value::object({{"title", "Logo"}}));
    ASSERT_FALSE(no_text);
    EXPECT_EQ(no_text.error().message(), "bad parameters: `text` (string) is required");

    session.selection = selection_caret(doc::body_pos(0, 3));
    ASSERT_TRUE(execute(session, "insert.shape", json::Value::object()));
    std::string long_text;
    for (int i = 0; i < 10001; ++i)
        long_text += "\xF0\x9F\x98\x80";  // outside the Basic Multilingual Plane, one character each
    ASSERT_TRUE(execute(session, "object.altText", json::Value::object({{"text", json::Value(long_text)}})));
    const auto& shape = std::get<doc::InlineObject::Shape>(object_in(session, 0, 3).value);
    EXPECT_EQ(shape.placement.alt.text.size(), 40000U);
    EXPECT_EQ(last_undo_label(session), "Alt Text");
}

TEST(ObjectCommands, BoundsMovesInlineObjectsOntoThePage)
{
    Session session = text_session("first paragraph\nsecond paragraph with more words");
    session.selection = selection_caret(doc::body_pos(1, 6));
    ASSERT_TRUE(execute(session, "insert.picture", with(picture_params(png_of(40, 40)), "width", 60)));
    session.selection = Selection{doc::body_pos(1, 6), doc::body_pos(1, 9)};
    const auto together = execute(session, "arrange.bounds", json::Value::object({{"x", 10}}));
    ASSERT_FALSE(together);
    EXPECT_EQ(together.error().message(), "bad parameters: `x` and `y` go together");

    const auto moved = execute(session, "arrange.bounds", json::Value::object({{"x", 200}, {"y", 150}}));
    ASSERT_TRUE(moved) << moved.error().message();
    ASSERT_TRUE(moved->get("pos"));
    const auto pos = selected_inline_object(session);
    ASSERT_TRUE(pos) << moved->to_compact() << " selection " << pos_value(session.selection.anchor).to_compact();
    const doc::Float& f = float_of(session, static_cast<std::uint32_t>(pos->path[0]), pos->off);
    EXPECT_EQ(f.wrap, doc::WrapKind::Square);
    EXPECT_EQ(f.hRel, doc::RelFrom::Column);
    EXPECT_EQ(f.vRel, doc::RelFrom::Paragraph);
    EXPECT_EQ(last_undo_label(session), "Move or Resize");

    const auto small = execute(session, "arrange.bounds", json::Value::object({{"width", 2}, {"height", 5000}}));
    ASSERT_TRUE(small);
    const auto size = *object_size(object_in(session, static_cast<std::uint32_t>(pos->path[0]), pos->off));
    EXPECT_FLOAT_EQ(size.first, 4);
    EXPECT_FLOAT_EQ(size.second, 4000);

    // Nudging is clamped to ±4000 pt, and a text number moves nothing.
    ASSERT_TRUE(execute(session, "arrange.nudge", json::Value::object({{"dx", 5000}, {"dy", "5"}})));
    const doc::Float& nudged = float_of(session, static_cast<std::uint32_t>(pos->path[0]), pos->off);
    EXPECT_FLOAT_EQ(nudged.x, 4000);
    EXPECT_FLOAT_EQ(nudged.y, f.y);
}

TEST(ObjectCommands, MoveWithTextKeepsTheObjectWhereItIs)
{
    Session session = text_session("first paragraph\nsecond paragraph");
    session.selection = selection_caret(doc::body_pos(1, 0));
    ASSERT_TRUE(execute(session, "insert.picture", with(picture_params(png_of(40, 40)), "width", 30)));
    session.selection = Selection{doc::body_pos(1, 0), doc::body_pos(1, 3)};
    ASSERT_TRUE(execute(session, "arrange.position", json::Value::object({{"x", 20}, {"y", 200}})));
    // Measured from the margin, the picture is already fixed on the page.
    const doc::Float margin = float_of(session, 1, 0);
    ASSERT_TRUE(execute(session, "arrange.moveWithText", json::Value::object({{"value", false}})));
    EXPECT_EQ(float_of(session, 1, 0), margin);
    ASSERT_TRUE(execute(session, "arrange.moveWithText", json::Value::object()));
    const doc::Float moving = float_of(session, 1, 0);
    EXPECT_EQ(moving.vRel, doc::RelFrom::Paragraph);
    EXPECT_GT(moving.y, 0);
    EXPECT_LT(moving.y, 200);
    ASSERT_TRUE(execute(session, "arrange.moveWithText", json::Value::object({{"value", false}})));
    const doc::Float fixed = float_of(session, 1, 0);
    EXPECT_EQ(fixed.vRel, doc::RelFrom::Page);
    EXPECT_NEAR(fixed.y, 272, 0.01) << "200 pt below the top margin of 72 pt";
    ASSERT_TRUE(execute(session, "arrange.moveWithText", json::Value::object()));
    const std::size_t steps = session.undo_stack.size();
    ASSERT_TRUE(execute(session, "arrange.moveWithText", json::Value::object({{"value", true}})));
    EXPECT_EQ(float_of(session, 1, 0), moving) << "already moving with its paragraph";
    EXPECT_LE(session.undo_stack.size(), steps + 1);
}

}
}

namespace calvera::engine {
namespace {

// Two 100 × 100 pt squares side by side at page (100, 200) and (300, 200), in front of the text.
Session two_squares()
{
    Session session = text_session("one\ntwo");
    for (std::uint32_t block : {0U, 1U}) {
        session.selection = selection_caret(doc::body_pos(block, 0));
        EXPECT_TRUE(execute(session, "insert.shape", json::Value::object({{"width", 100}, {"height", 100}})));
        session.selection = Selection{doc::body_pos(block, 0), doc::body_pos(block, 3)};
        EXPECT_TRUE(execute(session, "arrange.bringForward", json::Value::object()));
        EXPECT_TRUE(execute(session, "arrange.position",
                            json::Value::object({{"x", block == 0 ? 28 : 228}, {"y", 128}})));
        EXPECT_TRUE(execute(session, "object.altText", json::Value::object({{"text", block == 0 ? "left" : "right"}})));
    }
    session.selection = Selection{doc::body_pos(0, 0), doc::body_pos(0, 3)};
    EXPECT_TRUE(execute(session, "select.addObject", json::Value::object({{"index", 1}})));
    return session;
}

TEST(Grouping, GroupsWhatShowsAndUngroupsItBack)
{
    Session session = two_squares();
    const auto grouped = execute(session, "arrange.group", json::Value::object());
    ASSERT_TRUE(grouped) << grouped.error().message();
    EXPECT_EQ(last_undo_label(session), "Group");
    const auto pane = selection_pane_objects(session);
    ASSERT_EQ(pane.size(), 1U);
    const auto& group = std::get<doc::InlineObject::Group>(pane[0].object.value);
    EXPECT_NEAR(group.w, 300, 0.01);
    EXPECT_NEAR(group.h, 100, 0.01);
    ASSERT_EQ(group.children.size(), 2U);
    EXPECT_NEAR(group.children[0].x, 0, 0.01);
    EXPECT_NEAR(group.children[1].x, 200, 0.01);
    EXPECT_NEAR(group.children[1].y, 0, 0.01);
    EXPECT_EQ(placement_of(group.children[1].obj)->alt.text, "right");
    EXPECT_TRUE(group.placement.alt.text.empty());
    EXPECT_EQ(group.placement.wrap, doc::WrapKind::InFrontOfText);
    EXPECT_TRUE(session.selected_objects.empty());

    ASSERT_TRUE(execute(session, "arrange.rotation", json::Value::object({{"degrees", 30}})));
    ASSERT_TRUE(execute(session, "arrange.rotation", json::Value::object({{"degrees", 0}})));
    const auto ungrouped = execute(session, "arrange.ungroup", json::Value::object());
    ASSERT_TRUE(ungrouped) << ungrouped.error().message();
    EXPECT_EQ(last_undo_label(session), "Ungroup");
    const auto back = selection_pane_objects(session);
    ASSERT_EQ(back.size(), 2U);
    EXPECT_EQ(selected_object_positions(session).size(), 2U) << "every former child stays selected";
    EXPECT_EQ(placement_of(back[1].object)->alt.text, "right");
    EXPECT_NEAR(placement_of(back[1].object)->x - placement_of(back[0].object)->x, 200, 0.01);
    EXPECT_EQ(object_size(back[0].object)->first, 100);
    // Grouping again straight away takes both.
    ASSERT_TRUE(execute(session, "arrange.group", json::Value::object()));
    EXPECT_EQ(selection_pane_objects(session).size(), 1U);
    ASSERT_TRUE(execute(session, "edit.undo", json::Value::object()));
    EXPECT_EQ(selection_pane_objects(session).size(), 2U);
}

TEST(Grouping, RefusesInlineObjectsAndFlipsChildrenWithTheGroup)
{
    Session session = two_squares();
    session.selection = Selection{doc::body_pos(1, 0), doc::body_pos(1, 3)};
    ASSERT_TRUE(execute(session, "arrange.wrap", json::Value::object({{"wrap", "inline"}})));
    session.selection = Selection{doc::body_pos(0, 0), doc::body_pos(0, 3)};
    ASSERT_TRUE(execute(session, "select.addObject", json::Value::object({{"index", 1}})));
    const auto refused = execute(session, "arrange.group", json::Value::object());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(),
              "not available: objects in line with text can't be grouped: choose a text wrapping for them first");

    doc::InlineObject::Group group;
    group.w = group.ch_w = 100;
    group.h = group.ch_h = 100;
    group.placement.flipH = true;
    doc::InlineObject::Shape child;
    child.w = 2;
    child.h = 2;
    child.placement.rot = 30;
    group.children.push_back({0, 0, doc::InlineObject{child}});
    const auto frames = group_member_frames(group, 0, 0, 100, 100);
    ASSERT_EQ(frames.size(), 1U);
    EXPECT_TRUE(frames[0].flipH);
    EXPECT_NEAR(frames[0].rot, 330, 0.01);
    EXPECT_NEAR(frames[0].x, 98, 0.01) << "mirrored about the group's centre";
    group.placement.flipH = false;
    group.placement.rot = 90;
    const auto turned = group_member_frames(group, 0, 0, 100, 100);
    EXPECT_NEAR(turned[0].x, 98, 0.01) << "the top-left corner turns to the top-right";
    EXPECT_NEAR(turned[0].y, 0, 0.01);
    EXPECT_NEAR(turned[0].rot, 120, 0.01);
}

}
}

namespace calvera::engine {
namespace {

TEST(ShapeFormat, FillOutlineAndKind)
{
    struct Case {
        const char* id;
        json::Value params;
        std::function<void(const doc::InlineObject::Shape&)> check;
    };
    const Case cases[] = {
        {"shape.fill", json::Value::object({{"color", json::Value()}}),
         [](const auto& s) { EXPECT_FALSE(s.fill); }},
        {"shape.fill", json::Value::object({{"color", "blue"}}), [](const auto& s) { EXPECT_FALSE(s.fill); }},
        {"shape.fill", json::Value::object({{"color", "#00ff00"}}),
         [](const auto& s) { EXPECT_EQ(s.fill, (doc::Rgb{0, 0xFF, 0})); }},
        {"shape.outline", json::Value::object({{"width", 2}}),
         [](const auto& s) {
             EXPECT_FALSE(s.stroke);
             EXPECT_FLOAT_EQ(s.stroke_width, 2);
         }},
        {"shape.outline", json::Value::object({{"color", "000000"}, {"width", 100}}),
         [](const auto& s) {
             EXPECT_EQ(s.stroke, (doc::Rgb{0, 0, 0}));
             EXPECT_FLOAT_EQ(s.stroke_width, 72);
         }},
        {"shape.outline", json::Value::object({{"width", -1}}), [](const auto& s) { EXPECT_FLOAT_EQ(s.stroke_width, 0); }},
        {"shape.change", json::Value::object({{"kind", "ellipse"}}),
         [](const auto& s) {
             EXPECT_EQ(s.kind, doc::ShapeKind::Ellipse);
             EXPECT_FLOAT_EQ(s.w, 108);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.params.to_compact());
        Session session = text_session("ab");
        ASSERT_TRUE(execute(session, "insert.shape", json::Value::object({{"kind", "star"}})));
        ASSERT_TRUE(execute(session, c.id, c.params));
        c.check(std::get<doc::InlineObject::Shape>(object_in(session, 0, 0).value));
    }
    Session session = text_session("ab");
    ASSERT_TRUE(execute(session, "insert.shape", json::Value::object()));
    const auto wrong = execute(session, "shape.change", json::Value::object({{"kind", "Ellipse"}}));
    ASSERT_FALSE(wrong);
    EXPECT_NE(wrong.error().message().find("unknown variant `Ellipse`, expected one of `rectangle`, "), std::string::npos);
    EXPECT_NE(wrong.error().message().find("`curvedConnector`"), std::string::npos);
}

TEST(ShapeFormat, EffectsAreClampedAndWidenTheExtent)
{
    struct Case {
        json::Value params;
        std::function<void(const doc::ShapeEffects&)> check;
    };
    const Case cases[] = {
        {json::Value::object({{"shadow", "offsetTop"}}), [](const auto& e) { EXPECT_FLOAT_EQ(e.shadow->angle, 270); }},
        {json::Value::object({{"shadow", json::Value::object({{"preset", "offsetTop"}, {"angle", -90}})}}),
         [](const auto& e) { EXPECT_FLOAT_EQ(e.shadow->angle, 270); }},
        {json::Value::object({{"shadow", json::Value::object({{"angle", 720}})}}),
         [](const auto& e) { EXPECT_FLOAT_EQ(e.shadow->angle, 0); }},
        {json::Value::object({{"shadow", json::Value::object({{"distance", 500}, {"blur", 1e9}})}}),
         [](const auto& e) {
             EXPECT_FLOAT_EQ(e.shadow->distance, 200);
             EXPECT_FLOAT_EQ(e.shadow->blur, 100);
         }},
        {json::Value::object({{"glow", 0}}), [](const auto& e) { EXPECT_FALSE(e.glow); }},
        {json::Value::object({{"glow", 200}}), [](const auto& e) { EXPECT_FLOAT_EQ(e.glow->size, 150); }},
        {json::Value::object({{"glow", json::Value::object()}}),
         [](const auto& e) {
             EXPECT_FLOAT_EQ(e.glow->size, 5);
             EXPECT_EQ(e.glow->color, (doc::Rgb{21, 96, 130}));
         }},
        {json::Value::object({{"softEdge", 250}}), [](const auto& e) { EXPECT_FLOAT_EQ(*e.softEdge, 100); }},
        {json::Value::object({{"softEdge", -5}}), [](const auto& e) { EXPECT_FALSE(e.softEdge); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params.to_compact());
        Session session = text_session("ab");
        ASSERT_TRUE(execute(session, "insert.shape", json::Value::object()));
        const auto result = execute(session, "shape.effects", c.params);
        ASSERT_TRUE(result) << result.error().message();
        EXPECT_EQ(*result->get("shapes")->as_u64(), 1U);
        c.check(std::get<doc::InlineObject::Shape>(object_in(session, 0, 0).value).effects);
    }
    for (const auto& [params, message] :
         {std::pair{json::Value::object({{"shadow", "fuzzy"}}), "bad parameters: unknown shadow preset `fuzzy`"},
          std::pair{json::Value::object({{"shadow", 3}}), "bad parameters: `shadow`: a preset name, an object or null"},
          std::pair{json::Value::object({{"glow", true}}), "bad parameters: `glow`: a size in points, an object or null"},
          std::pair{json::Value::object({{"softEdge", "2"}}), "bad parameters: `softEdge`: a radius in points or null"}}) {
        Session session = text_session("ab");
        ASSERT_TRUE(execute(session, "insert.shape", json::Value::object()));
        const auto refused = execute(session, "shape.effects", params);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message(), message);
    }
    doc::ShapeEffects effects;
    effects.shadow = doc::Shadow{};
    effects.shadow->angle = 0;
    EXPECT_EQ(effect_extent(effects), (std::array<float, 4>{0, 2, 5, 2}));
    effects.glow = doc::Glow{};
    effects.glow->size = 6;
    EXPECT_EQ(effect_extent(effects), (std::array<float, 4>{6, 6, 6, 6}));
}

TEST(ObjectCommands, CopyToDropsACopyAndUndoTakesItAway)
{
    Session session = text_session("first paragraph\nsecond paragraph");
    ASSERT_TRUE(execute(session, "insert.shape", json::Value::object()));
    const doc::Document before = session.document;
    const auto refused = execute(session, "arrange.copyTo", json::Value::object({{"x", 10}}));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "bad parameters: `x` and `y` are required");
    const auto copied = execute(session, "arrange.copyTo", json::Value::object({{"x", 300}, {"y", 300}}));
    ASSERT_TRUE(copied) << copied.error().message();
    EXPECT_EQ(selection_pane_objects(session).size(), 2U);
    EXPECT_EQ(last_undo_label(session), "Copy to");
    EXPECT_EQ(float_of(session, 0, 0).wrap, doc::WrapKind::Inline) << "the original stays";
    ASSERT_TRUE(execute(session, "edit.undo", json::Value::object()));
    EXPECT_EQ(session.document, before);
}

}
}

namespace calvera::engine {
namespace {

// A selected inline picture of the given pixels (straight RGBA).
Session picture_of_pixels(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> rgba)
{
    Session session = text_session("ab");
    const auto png = render::encode_png_straight(std::move(rgba), width, height);
    EXPECT_TRUE(execute(session, "insert.picture", picture_params(png)));
    session.selection = Selection{doc::body_pos(0, 0), doc::body_pos(0, 3)};
    return session;
}

std::vector<std::uint8_t> pixels_of(const Session& session)
{
    const auto& image = std::get<doc::InlineObject::Image>(object_in(session, 0, 0).value);
    const auto decoded = render::decode_picture(**session.document.media->get(image.media), {});
    return decoded ? decoded->rgba : std::vector<std::uint8_t>{};
}

TEST(PictureEdit, ColourModesStartFromTheBasePicture)
{
    const std::vector<std::uint8_t> source = {255, 255, 255, 200, 0, 0, 0, 255, 127, 127, 127, 255, 128, 128, 128, 9};
    struct Case {
        json::Value params;
        std::vector<std::uint8_t> expected;
    };
    const Case cases[] = {
        {json::Value::object({{"mode", "tint"}}), {176, 189, 240, 200, 23, 36, 87, 255, 99, 112, 163, 255, 100, 113, 164, 9}},
        {json::Value::object({{"mode", "washout"}}),
         {255, 255, 255, 200, 165, 165, 165, 255, 210, 210, 210, 255, 210, 210, 210, 9}},
        {json::Value::object({{"mode", "blackAndWhite"}}), {255, 255, 255, 200, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 9}},
        {json::Value::object({{"mode", "sepia"}}),
         {255, 255, 238, 200, 0, 0, 0, 255, 171, 152, 118, 255, 172, 153, 119, 9}},
        {json::Value::object({{"mode", "saturation"}, {"saturation", "50"}}), source},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params.to_compact());
        Session session = picture_of_pixels(2, 2, source);
        const std::string original = std::get<doc::InlineObject::Image>(object_in(session, 0, 0).value).media;
        ASSERT_TRUE(execute(session, "picture.color", json::Value::object({{"mode", "grayscale"}})));
        const auto result = execute(session, "picture.color", c.params);
        ASSERT_TRUE(result) << result.error().message();
        EXPECT_EQ(pixels_of(session), c.expected) << "the second mode does not build on the first";
        const std::string edited = std::get<doc::InlineObject::Image>(object_in(session, 0, 0).value).media;
        if (c.expected != source) {
            EXPECT_NE(edited, original);
            EXPECT_EQ(session.picture_bases.at(edited), original);
        }
        EXPECT_EQ(last_undo_label(session), "Color");
        ASSERT_TRUE(execute(session, "picture.reset", json::Value::object()));
        EXPECT_EQ(std::get<doc::InlineObject::Image>(object_in(session, 0, 0).value).media, original);
    }
}

TEST(PictureEdit, EffectsAndCompressionReencode)
{
    std::vector<std::uint8_t> ramp;
    for (int i = 0; i < 4; ++i)
        ramp.insert(ramp.end(), {static_cast<std::uint8_t>(i * 64), static_cast<std::uint8_t>(63 + i * 64), 10, 77});
    Session session = picture_of_pixels(4, 1, ramp);
    ASSERT_TRUE(execute(session, "picture.effects", json::Value::object({{"effect", "posterize"}})));
    EXPECT_EQ(pixels_of(session), (std::vector<std::uint8_t>{0, 0, 0, 77, 85, 85, 0, 77, 170, 170, 0, 77, 255, 255, 0, 77}));
    ASSERT_TRUE(execute(session, "picture.effects", json::Value::object({{"effect", "invert"}})));
    ASSERT_TRUE(execute(session, "picture.effects", json::Value::object({{"effect", "invert"}})));
    EXPECT_EQ(pixels_of(session), (std::vector<std::uint8_t>{0, 0, 0, 77, 85, 85, 0, 77, 170, 170, 0, 77, 255, 255, 0, 77}));

    struct Case {
        std::uint32_t w;
        std::uint32_t h;
        json::Value max;
        std::uint32_t out_w;
        std::uint32_t out_h;
    };
    const Case cases[] = {
        {400, 300, json::Value(160), 160, 120},  {400, 300, json::Value(10), 32, 24},
        {100, 80, json::Value(), 100, 80},       {3, 1000, json::Value(32), 1, 32},
        {2000, 10, json::Value(-5), 1600, 8},    {2000, 10, json::Value("12"), 1600, 8},
        {50, 40, json::Value(40.9), 40, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " " + c.max.to_compact());
        Session compressed = picture_of_pixels(c.w, c.h, std::vector<std::uint8_t>(std::size_t{c.w} * c.h * 4, 0xA0));
        const auto before = *object_size(object_in(compressed, 0, 0));
        json::Value params = json::Value::object();
        if (!c.max.is_null())
            params.set("maxPixels", c.max);
        ASSERT_TRUE(execute(compressed, "picture.compress", params));
        const auto& image = std::get<doc::InlineObject::Image>(object_in(compressed, 0, 0).value);
        const auto size = render::picture_pixel_size(**compressed.document.media->get(image.media));
        ASSERT_TRUE(size);
        EXPECT_EQ(size->width, c.out_w);
        EXPECT_EQ(size->height, c.out_h);
        EXPECT_EQ(*object_size(object_in(compressed, 0, 0)), before) << "the display size stays";
        EXPECT_EQ(pixels_of(compressed)[0], 0xA0) << "an even picture stays even";
    }
}

TEST(PictureEdit, PicturesTooLargeToEditAreRefusedBeforeDecoding)
{
    Session session = text_session("ab");
    doc::InlineObject::Image image;
    image.media = doc::add_media(session.document,
                                 std::make_shared<const std::vector<std::uint8_t>>(png_header_only(10000, 8001)), "png");
    image.w = image.h = 100;
    ASSERT_TRUE(doc::insert_object_at(session.document, doc::body_pos(0, 0), doc::InlineObject{image}, {}));
    session.selection = Selection{doc::body_pos(0, 0), doc::body_pos(0, 3)};
    for (const char* id : {"picture.color", "picture.compress", "picture.effects"}) {
        SCOPED_TRACE(id);
        const auto refused = execute(session, id, json::Value::object());
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message(), "picture is too large to edit");
        EXPECT_EQ(session.document.media->size(), 1U);
    }
}

}
}

namespace calvera::engine {
namespace {

const doc::ChartSpec& chart_in(const Session& session)
{
    return *std::get<doc::InlineObject::Graphic>(object_in(session, 0, 0).value).graphic->chart;
}

TEST(Charts, InsertEveryKindWithItsSampleData)
{
    for (const std::string_view kind : json::Enum<doc::ChartKind>::names) {
        SCOPED_TRACE(std::string(kind));
        Session session = text_session("ab");
        const auto result = execute(session, "insert.chart", json::Value::object({{"type", json::Value(kind)}}));
        ASSERT_TRUE(result) << result.error().message();
        const auto& object = std::get<doc::InlineObject::Graphic>(object_in(session, 0, 0).value);
        EXPECT_NEAR(object.w, 425.19684, 0.001);
        EXPECT_NEAR(object.h, 212.59842, 0.001);
        EXPECT_FALSE(object.graphic->items.empty()) << "the chart is drawn";
        EXPECT_EQ(chart_in(session).legend, doc::LegendPos::Bottom);
        EXPECT_EQ(session.selection, (Selection{doc::body_pos(0, 0), doc::body_pos(0, 3)}));
        EXPECT_EQ(last_undo_label(session), "Chart");
    }
    Session pie = text_session("ab");
    ASSERT_TRUE(execute(pie, "insert.chart", json::Value::object({{"type", " PIE "}, {"width", 10}})));
    EXPECT_EQ(chart_in(pie).categories, (std::vector<std::string>{"North", "East", "South", "West"}));
    EXPECT_FLOAT_EQ(std::get<doc::InlineObject::Graphic>(object_in(pie, 0, 0).value).w, 36);
    Session asking = text_session("ab");
    ASSERT_TRUE(execute(asking, "insert.chart", json::Value::object({{"title", "t"}})));
    EXPECT_EQ(asking.interface_requests.size(), 1U);
    EXPECT_EQ(asking.document.body.size(), 1U);
    const auto donut = execute(asking, "insert.chart", json::Value::object({{"type", "donut"}}));
    ASSERT_FALSE(donut);
    EXPECT_EQ(donut.error().message(), "bad parameters: unknown chart type `donut`: "
                                       "column|columnStacked|bar|barStacked|line|area|pie|doughnut|scatter");
}

TEST(Charts, DataIsNormalisedAndEditedInOneStepEach)
{
    Session session = text_session("ab");
    json::Value values = json::Value::array({json::Value("3.5"), json::Value(" 7 "), json::Value("n/a"), json::Value(true),
                                             json::Value(1)});
    json::Value series = json::Value::array({json::Value::object({{"name", "a\tb"}, {"values", values}}), json::Value(7)});
    json::Value data = json::Value::object({{"categories", json::Value::array({json::Value("x"), json::Value(2024)})},
                                            {"series", series}});
    ASSERT_TRUE(execute(session, "insert.chart", json::Value::object({{"data", data}, {"legend", "NONE"}})));
    const doc::ChartSpec& spec = chart_in(session);
    EXPECT_EQ(spec.type, doc::ChartKind::Column);
    EXPECT_EQ(spec.categories, (std::vector<std::string>{"x", "2024", "", "", ""}));
    ASSERT_EQ(spec.series.size(), 2U);
    EXPECT_EQ(spec.series[0].name, "a b");
    EXPECT_EQ(spec.series[0].values,
              (std::vector<std::optional<double>>{3.5, 7.0, std::nullopt, std::nullopt, 1.0}));
    EXPECT_EQ(spec.series[1].values.size(), 5U);
    EXPECT_FALSE(spec.legend);

    ASSERT_TRUE(execute(session, "chart.title", json::Value::object()));
    EXPECT_EQ(std::string(*chart_in(session).title), "Chart Title");
    ASSERT_TRUE(execute(session, "chart.title", json::Value::object()));
    EXPECT_FALSE(chart_in(session).title);
    ASSERT_TRUE(execute(session, "chart.legend", json::Value::object({{"position", "left"}})));
    EXPECT_EQ(chart_in(session).legend, doc::LegendPos::Left);
    ASSERT_TRUE(execute(session, "chart.dataLabels", json::Value::object({{"on", "yes"}})));
    EXPECT_TRUE(chart_in(session).dataLabels);
    ASSERT_TRUE(execute(session, "chart.type", json::Value::object({{"type", "bar"}})));
    EXPECT_EQ(chart_in(session).type, doc::ChartKind::Bar);
    EXPECT_EQ(last_undo_label(session), "Change Chart Type");
    ASSERT_TRUE(execute(session, "chart.editData", json::Value::object({{"categories", json::Value::array({json::Value("only")})}})));
    EXPECT_EQ(chart_in(session).categories[0], "only");
    const auto missing = execute(session, "chart.editData", json::Value::object());
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().message().find("`data` is required"), std::string::npos);
    ASSERT_TRUE(execute(session, "picture.size", json::Value::object({{"width", 200}, {"height", 100}})));
    const auto& resized = std::get<doc::InlineObject::Graphic>(object_in(session, 0, 0).value);
    EXPECT_FLOAT_EQ(resized.graphic->w, 200) << "redrawn at its new size";
    ASSERT_TRUE(execute(session, "edit.undo", json::Value::object()));
    EXPECT_FLOAT_EQ(std::get<doc::InlineObject::Graphic>(object_in(session, 0, 0).value).graphic->w, 425.19684F);

    Session many = text_session("ab");
    json::Value long_series = json::Value::array();
    for (int i = 0; i < 300; ++i) {
        json::Value points = json::Value::array();
        for (int k = 0; k < 4000; ++k)
            points.push(json::Value(k));
        long_series.push(json::Value::object({{"values", points}}));
    }
    ASSERT_TRUE(execute(many, "insert.chart",
                        json::Value::object({{"data", json::Value::object({{"series", long_series}})}})));
    EXPECT_EQ(chart_in(many).series.size(), 25U) << "100,000 values at most";
}

}
}

namespace calvera::engine {
namespace {

TEST(PictureEdit, RecolourTransparencyAndBackground)
{
    // A 4 × 3 picture: a white border around two red pixels, one of them white-ish inside the red.
    const std::array<std::uint8_t, 4> white = {255, 255, 255, 255};
    const std::array<std::uint8_t, 4> red = {200, 0, 0, 255};
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const auto& p = (y == 1 && (x == 1 || x == 2)) ? red : white;
            rgba.insert(rgba.end(), p.begin(), p.end());
        }
    Session session = picture_of_pixels(4, 3, rgba);
    ASSERT_TRUE(execute(session, "picture.removeBackground", json::Value::object({{"tolerance", 0}})));
    auto pixels = pixels_of(session);
    for (std::size_t i = 0; i < 12; ++i) {
        const bool inner = i == 5 || i == 6;
        EXPECT_EQ(pixels[i * 4 + 3], inner ? 255 : 0) << "pixel " << i;
    }
    EXPECT_EQ(last_undo_label(session), "Remove Background");
    ASSERT_TRUE(execute(session, "picture.iconColor", json::Value::object({{"color", " #00FF00 "}})));
    pixels = pixels_of(session);
    EXPECT_EQ(pixels[0 * 4 + 1], 0xFF) << "transparent pixels take the colour too";
    EXPECT_EQ(pixels[0 * 4 + 3], 0);
    EXPECT_EQ(pixels[5 * 4 + 1], 0xFF);
    for (const json::Value& colour : {json::Value("12345"), json::Value("auto"), json::Value(5)}) {
        const auto refused = execute(session, "picture.iconColor", json::Value::object({{"color", colour}}));
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message(), "bad parameters: `color` (RRGGBB) is required");
    }
    // Transparency starts from the base picture: the background comes back, half transparent.
    ASSERT_TRUE(execute(session, "picture.transparency", json::Value::object()));
    pixels = pixels_of(session);
    EXPECT_EQ(pixels[3], 127);
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels[5 * 4], 200);
    ASSERT_TRUE(execute(session, "picture.transparency", json::Value::object({{"percent", 1e9}})));
    EXPECT_EQ(pixels_of(session)[3], 0);
}

}
}

namespace calvera::engine {
namespace {

const doc::SmartArtSpec& outline_in(const Session& session)
{
    return *std::get<doc::InlineObject::Graphic>(object_in(session, 0, 0).value).graphic->smartArt;
}

std::vector<int> levels_of(const doc::SmartArtSpec& spec)
{
    std::vector<int> levels;
    for (const auto& item : spec.items)
        levels.push_back(item.level);
    return levels;
}

TEST(SmartArt, EveryLayoutFamilyIsDrawnFromItsSample)
{
    for (const std::string_view layout : json::Enum<doc::SmartArtLayout>::names) {
        SCOPED_TRACE(std::string(layout));
        Session session = text_session("ab");
        const auto result = execute(session, "insert.smartArt", json::Value::object({{"layout", json::Value(layout)}}));
        ASSERT_TRUE(result) << result.error().message();
        const auto& object = std::get<doc::InlineObject::Graphic>(object_in(session, 0, 0).value);
        EXPECT_FLOAT_EQ(object.w, 432);
        EXPECT_FLOAT_EQ(object.h, 252);
        EXPECT_EQ(object.graphic->kind, doc::GraphicKind::Diagram);
        EXPECT_FALSE(object.graphic->items.empty());
        EXPECT_FALSE(outline_in(session).items.empty());
        EXPECT_EQ(last_undo_label(session), "SmartArt");
    }
    Session session = text_session("ab");
    const auto unknown = execute(session, "insert.smartArt", json::Value::object({{"layout", "spiral"}}));
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().message(), "bad parameters: unknown layout `spiral`: "
                                         "basicList|process|cycle|hierarchy|pyramid|radial|matrix|venn");
}

TEST(SmartArt, OutlineEditingMovesWholeBranches)
{
    Session session = text_session("ab");
    json::Value items = json::Value::array({json::Value("Top"), json::Value("\tChild"), json::Value("\t\t\t\tDeep"),
                                            json::Value::object({{"text", "Next"}, {"level", 0}})});
    ASSERT_TRUE(execute(session, "insert.smartArt", json::Value::object({{"items", items}, {"colors", "Colorful"}})));
    EXPECT_EQ(levels_of(outline_in(session)), (std::vector<int>{0, 1, 2, 0})) << "a level at most one deeper";
    EXPECT_EQ(outline_in(session).items[1].text, "Child");
    EXPECT_EQ(outline_in(session).colors, doc::SmartArtColors::Colorful);

    ASSERT_TRUE(execute(session, "smartArt.promote", json::Value::object({{"index", 1}})));
    EXPECT_EQ(levels_of(outline_in(session)), (std::vector<int>{0, 0, 1, 0}));
    ASSERT_TRUE(execute(session, "smartArt.demote", json::Value::object({{"index", 1}})));
    EXPECT_EQ(levels_of(outline_in(session)), (std::vector<int>{0, 1, 2, 0}));
    const auto top = execute(session, "smartArt.promote", json::Value::object({{"index", 0}}));
    ASSERT_FALSE(top);
    EXPECT_EQ(top.error().message(), "this item is already at the top level");
    const auto first = execute(session, "smartArt.demote", json::Value::object({{"index", 0}}));
    ASSERT_FALSE(first);
    EXPECT_EQ(first.error().message(), "this item can't go down a level (it needs an item before it at its level)");
    const auto beyond = execute(session, "smartArt.demote", json::Value::object({{"index", 9}}));
    ASSERT_FALSE(beyond);
    EXPECT_EQ(beyond.error().message(), "bad parameters: no item 9: the graphic has 4 items");

    ASSERT_TRUE(execute(session, "smartArt.addShape", json::Value::object({{"after", 0}, {"text", "Added"}})));
    EXPECT_EQ(outline_in(session).items[3].text, "Added") << "after the anchor's whole branch";
    ASSERT_TRUE(execute(session, "smartArt.addShape", json::Value::object({{"after", 0}, {"below", true}})));
    EXPECT_EQ(levels_of(outline_in(session)), (std::vector<int>{0, 1, 1, 2, 0, 0}));
    ASSERT_TRUE(execute(session, "smartArt.layout", json::Value::object({{"layout", "hierarchy"}})));
    ASSERT_TRUE(execute(session, "smartArt.reset", json::Value::object()));
    EXPECT_EQ(outline_in(session).colors, doc::SmartArtColors::Accent1);
    EXPECT_EQ(outline_in(session).layout, doc::SmartArtLayout::Hierarchy);
    EXPECT_EQ(last_undo_label(session), "Reset Graphic");

    const std::size_t steps = session.undo_stack.size();
    const auto pane = execute(session, "smartArt.textPane", json::Value::object());
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->to_compact(), R"({"value":true})");
    EXPECT_EQ(session.undo_stack.size(), steps);
}

// Corrections start from the base picture every time: brightness and contrast by the numbers,
// values past their range clamped and values that are no numbers read as 0; a later correction
// drops the border an earlier command drew.
TEST(PictureEdit, CorrectionsFromTheBasePicture)
{
    const std::vector<std::uint8_t> source = {10, 100, 200, 255, 250, 0, 30, 128};
    struct Case {
        json::Value params;
        std::vector<std::uint8_t> expected;
    };
    const Case cases[] = {
        {json::Value::object({{"brightness", 100}}), {255, 255, 255, 255, 255, 255, 255, 128}},
        {json::Value::object({{"brightness", 150}}), {255, 255, 255, 255, 255, 255, 255, 128}},
        {json::Value::object({{"brightness", -100}}), {0, 0, 0, 255, 0, 0, 0, 128}},
        {json::Value::object({{"brightness", 10}}), {35, 125, 225, 255, 255, 25, 55, 128}},
        {json::Value::object({{"brightness", "20"}}), source},
        {json::Value::object({{"contrast", -100}}), {127, 127, 127, 127, 127, 127, 127, 127}},
        {json::Value(3), source},
    };
    Session session = picture_of_pixels(2, 1, source);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params.to_compact());
        ASSERT_TRUE(execute(session, "picture.corrections", c.params));
        EXPECT_EQ(pixels_of(session), c.expected);
        EXPECT_EQ(last_undo_label(session), "Corrections");
    }
    ASSERT_TRUE(execute(session, "picture.border", json::Value::object()));
    ASSERT_EQ(pixels_of(session).size(), std::size_t{10} * 9 * 4);
    ASSERT_TRUE(execute(session, "picture.corrections", json::Value::object()));
    EXPECT_EQ(pixels_of(session), source);
    // Sharpening and softening run, the size kept.
    for (const int sharpen : {100, -100, -25}) {
        ASSERT_TRUE(execute(session, "picture.corrections", json::Value::object({{"sharpen", sharpen}})));
        EXPECT_EQ(pixels_of(session).size(), source.size());
    }
}

std::pair<std::uint32_t, std::uint32_t> picture_pixels(const Session& session)
{
    const auto& image = std::get<doc::InlineObject::Image>(object_in(session, 0, 0).value);
    const auto size = render::picture_pixel_size(**session.document.media->get(image.media));
    return size ? std::pair(size->width, size->height) : std::pair(0U, 0U);
}

TEST(PictureEdit, StylesAndBordersFrameThePicture)
{
    struct Case {
        std::string_view command;
        json::Value params;
        std::uint32_t w, h;  // of a 100 x 100 picture afterwards
        std::array<std::uint8_t, 4> corner;
    };
    const Case cases[] = {
        {"picture.style", json::Value::object(), 108, 108, {255, 255, 255, 255}},
        {"picture.style", json::Value::object({{"style", "Shadow"}}), 108, 108, {255, 255, 255, 255}},
        {"picture.style", json::Value::object({{"style", 3}}), 108, 108, {255, 255, 255, 255}},
        {"picture.style", json::Value::object({{"style", "thickFrame"}}), 120, 120, {40, 40, 40, 255}},
        {"picture.style", json::Value::object({{"style", "shadow"}}), 108, 108, {0x80, 0x80, 0x80, 0xFF}},
        {"picture.style", json::Value::object({{"style", "rounded"}}), 100, 100, {0x80, 0x80, 0x80, 0}},
        // Half a pixel into an 8-pixel fade.
        {"picture.style", json::Value::object({{"style", "softEdge"}}), 100, 100, {0x80, 0x80, 0x80, 15}},
        {"picture.border", json::Value::object({{"width", 0}}), 102, 102, {0, 0, 0, 255}},
        {"picture.border", json::Value::object({{"width", 500}, {"color", "#FF0000"}}), 500, 500, {255, 0, 0, 255}},
        {"picture.border", json::Value::object({{"width", -3}, {"color", "red"}}), 108, 108, {0, 0, 0, 255}},
        {"picture.border", json::Value::object({{"width", "7"}}), 108, 108, {0, 0, 0, 255}},
        {"picture.border", json::Value::object({{"width", 2.9}, {"color", " ##00ff00"}}), 104, 104, {0, 255, 0, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.params.to_compact());
        Session session =
            picture_of_pixels(100, 100, std::vector<std::uint8_t>(std::size_t{100} * 100 * 4, 0x80) /* half grey */);
        // Opaque pixels, so that a frame shows as its own colour.
        {
            std::vector<std::uint8_t> opaque(std::size_t{100} * 100 * 4, 0x80);
            for (std::size_t i = 3; i < opaque.size(); i += 4)
                opaque[i] = 0xFF;
            session = picture_of_pixels(100, 100, std::move(opaque));
        }
        const auto before = *object_size(object_in(session, 0, 0));
        ASSERT_TRUE(execute(session, c.command, c.params));
        EXPECT_EQ(picture_pixels(session), std::pair(c.w, c.h));
        const auto pixels = pixels_of(session);
        ASSERT_GE(pixels.size(), 4U);
        // The shadow keeps the picture at the top left; the others frame or fade its edge.
        EXPECT_EQ((std::array<std::uint8_t, 4>{pixels[0], pixels[1], pixels[2], pixels[3]}), c.corner);
        EXPECT_EQ(*object_size(object_in(session, 0, 0)), before) << "the display box stays";
        EXPECT_EQ(last_undo_label(session), c.command == "picture.style" ? "Picture Styles" : "Picture Border");
    }
    // Borders compound: a second one frames the first.
    std::vector<std::uint8_t> opaque(std::size_t{10} * 10 * 4, 0xFF);
    Session twice = picture_of_pixels(10, 10, opaque);
    ASSERT_TRUE(execute(twice, "picture.border", json::Value::object({{"width", 2}})));
    ASSERT_TRUE(execute(twice, "picture.border", json::Value::object({{"width", 3}})));
    EXPECT_EQ(picture_pixels(twice), std::pair(20U, 20U));
}

TEST(PictureEdit, ChangePictureStoresTheBytesAsTheyAre)
{
    Session session = picture_of_pixels(4, 4, std::vector<std::uint8_t>(64, 0xFF));
    const auto png = png_of(6, 3);
    ASSERT_TRUE(execute(session, "picture.change", picture_params(png)));
    EXPECT_EQ(last_undo_label(session), "Change Picture");
    const auto& image = std::get<doc::InlineObject::Image>(object_in(session, 0, 0).value);
    EXPECT_EQ(**session.document.media->get(image.media), png);
    EXPECT_TRUE(image.media.ends_with(".png"));
    EXPECT_EQ(picture_pixels(session), std::pair(6U, 3U));
    // The same bytes again reuse the item.
    const std::size_t items = session.document.media->size();
    ASSERT_TRUE(execute(session, "picture.change", picture_params(png)));
    EXPECT_EQ(session.document.media->size(), items);
    // "data" wins over "path", which is not read.
    ASSERT_TRUE(execute(session, "picture.change",
                        with(picture_params(png), "path", json::Value("/nonexistent/picture.png"))));

    struct Refusal {
        json::Value params;
        CommandErrorKind kind;
        std::string text;
    };
    const Refusal refusals[] = {
        {json::Value::object({{"data", "#"}}), CommandErrorKind::BadParams, "bad base64"},
        {json::Value::object(), CommandErrorKind::BadParams, "`path` or `data` required"},
        {picture_params(png_header_only(30000, 30000)), CommandErrorKind::Failed, "not a supported image"},
        {json::Value::object({{"data", base::base64_encode(std::vector<std::uint8_t>{'R', 'I', 'F', 'F', 1, 2})}}),
         CommandErrorKind::Failed, "not a supported image"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.text);
        const auto media = image.media;
        const auto result = execute(session, "picture.change", r.params);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind(), r.kind);
        EXPECT_EQ(result.error().text(), r.text);
    }
}

}
}

namespace calvera::engine {
namespace {

const doc::InlineObject::Group& canvas_in(const Session& session)
{
    return std::get<doc::InlineObject::Group>(object_in(session, 0, 0).value);
}

TEST(Canvas, InsertReadsItsParametersLeniently)
{
    struct Case {
        json::Value params;
        float w, h;
        std::optional<doc::Rgb> fill;
    };
    const Case cases[] = {
        {json::Value::object(), 432, 216, std::nullopt},
        {json::Value("wide"), 432, 216, std::nullopt},
        {json::Value::object({{"width", "wide"}}), 432, 216, std::nullopt},
        {json::Value::object({{"width", 5}, {"height", 1e9}}), 9, 4000, std::nullopt},
        {json::Value::object({{"fill", "#ff0000"}}), 432, 216, doc::Rgb{255, 0, 0}},
        {json::Value::object({{"fill", "ff0000"}}), 432, 216, doc::Rgb{255, 0, 0}},
        {json::Value::object({{"fill", "red"}}), 432, 216, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params.to_compact());
        Session session = text_session("ab");
        ASSERT_TRUE(execute(session, "insert.canvas", c.params));
        EXPECT_EQ(last_undo_label(session), "Drawing Canvas");
        const auto& canvas = canvas_in(session);
        ASSERT_TRUE(canvas.canvas);
        EXPECT_FLOAT_EQ(canvas.w, c.w);
        EXPECT_FLOAT_EQ(canvas.h, c.h);
        EXPECT_FLOAT_EQ(canvas.ch_w, c.w);
        EXPECT_EQ(canvas.canvas->fill, c.fill);
        EXPECT_FALSE(canvas.canvas->stroke);
        EXPECT_FLOAT_EQ(canvas.canvas->strokeWidth, 0.75F);
        EXPECT_EQ(session.selection, (Selection{doc::body_pos(0, 0), doc::body_pos(0, 3)}));
    }
    // Not inside a text box.
    Session session = text_session("ab");
    ASSERT_TRUE(execute(session, "insert.textBox", json::Value::object()));
    const auto refused = execute(session, "insert.canvas", json::Value::object());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text(), "insert.canvas: a drawing canvas can't go inside a text box");
}

// Objects inserted while the canvas is selected become its members: scaled down to the frame,
// centred and cascaded 12 pt a member, six to a round.
TEST(Canvas, InsertionsGoIntoTheSelectedCanvas)
{
    Session session = text_session("ab");
    ASSERT_TRUE(execute(session, "insert.canvas", json::Value::object()));
    for (int i = 0; i < 7; ++i) {
        const auto result = execute(session, "insert.shape", json::Value::object({{"width", 20}, {"height", 10}}));
        ASSERT_TRUE(result) << result.error().message();
        EXPECT_EQ(*result->get("member")->as_u64(), static_cast<std::uint64_t>(i));
    }
    const auto& members = canvas_in(session).children;
    ASSERT_EQ(members.size(), 7U);
    for (std::size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        const float c = 12.0F * static_cast<float>(i % 6);
        EXPECT_FLOAT_EQ(members[i].x, (432 - 20) / 2.0F + c);
        EXPECT_FLOAT_EQ(members[i].y, (216 - 10) / 2.0F + c);
        EXPECT_EQ(placement_of(members[i].obj)->wrap, doc::WrapKind::Inline);
    }
    // The text holds just the canvas, still selected.
    EXPECT_EQ(doc::paragraph_at(session.document, doc::StoryRef::body(), {0})->objects().size(), 1U);
    // A wide picture is halved to the frame's width; a small one keeps its size.
    ASSERT_TRUE(execute(session, "insert.picture", with(picture_params(png_of(80, 10)), "width", 864)));
    const auto size = *object_size(canvas_in(session).children.back().obj);
    EXPECT_NEAR(size.first, 432, 0.01);
    EXPECT_NEAR(size.second, 54, 0.01);
    EXPECT_FLOAT_EQ(canvas_in(session).children.back().x, 0);
    // Undo takes one member at a time.
    ASSERT_TRUE(execute(session, "edit.undo", json::Value::object()));
    EXPECT_EQ(canvas_in(session).children.size(), 7U);
}

TEST(Canvas, FitExpandScaleAndMembers)
{
    Session session = text_session("ab");
    ASSERT_TRUE(execute(session, "insert.canvas", json::Value::object()));
    ASSERT_TRUE(execute(session, "insert.shape", json::Value::object({{"width", 30}, {"height", 20}})));
    ASSERT_TRUE(execute(session, "insert.shape", json::Value::object({{"width", 10}, {"height", 10}})));
    ASSERT_TRUE(execute(session, "canvas.member", json::Value::object({{"index", 0}, {"x", 50}, {"y", 40}})));
    ASSERT_TRUE(execute(session, "canvas.member", json::Value::object({{"index", 1.7}, {"x", 120}, {"y", 90}})));
    ASSERT_TRUE(execute(session, "canvas.fit", json::Value::object()));
    EXPECT_EQ(last_undo_label(session), "Fit");
    {
        const auto& canvas = canvas_in(session);
        EXPECT_FLOAT_EQ(canvas.w, 80);
        EXPECT_FLOAT_EQ(canvas.h, 60);
        EXPECT_FLOAT_EQ(canvas.children[0].x, 0);
        EXPECT_FLOAT_EQ(canvas.children[1].x, 70);
        EXPECT_FLOAT_EQ(canvas.children[1].y, 50);
    }
    ASSERT_TRUE(execute(session, "canvas.expand", json::Value::object({{"by", "x"}})));
    EXPECT_FLOAT_EQ(canvas_in(session).w, 116);
    ASSERT_TRUE(execute(session, "canvas.expand", json::Value::object({{"by", -5}})));
    EXPECT_FLOAT_EQ(canvas_in(session).w, 116);
    ASSERT_TRUE(execute(session, "canvas.scale", json::Value::object({{"factor", 0.5}})));
    EXPECT_FLOAT_EQ(canvas_in(session).w, 58);
    EXPECT_FLOAT_EQ(canvas_in(session).children[1].x, 35);
    EXPECT_FLOAT_EQ(object_size(canvas_in(session).children[0].obj)->first, 15);

    const auto listed = execute(session, "canvas.member", json::Value::object({{"index", "0"}}));
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->get("members")->as_array()->size(), 2U);
    EXPECT_EQ(*(*listed->get("members")->as_array())[1].get("x"), json::Value(35.0));

    struct Refusal {
        std::string_view command;
        json::Value params;
        std::string text;
    };
    const Refusal refusals[] = {
        {"canvas.scale", json::Value::object(), "`factor` (number) is required"},
        {"canvas.scale", json::Value::object({{"factor", 0.09}}), "`factor` must be between 0.1 and 10"},
        {"canvas.scale", json::Value::object({{"factor", 10.01}}), "`factor` must be between 0.1 and 10"},
        {"canvas.member", json::Value::object({{"index", 2}}), "no member 2 (the canvas has 2)"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.text);
        const auto result = execute(session, r.command, r.params);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().text(), r.text);
    }
    ASSERT_TRUE(execute(session, "canvas.member", json::Value::object({{"index", 0}, {"delete", true}, {"x", 10}})));
    ASSERT_EQ(canvas_in(session).children.size(), 1U);
    EXPECT_FLOAT_EQ(canvas_in(session).children[0].x, 35);
    // A 9 pt frame stays 9 pt however small it is scaled.
    ASSERT_TRUE(execute(session, "canvas.member", json::Value::object({{"index", 0}, {"delete", true}})));
    ASSERT_TRUE(execute(session, "canvas.scale", json::Value::object({{"factor", 0.1}})));
    ASSERT_TRUE(execute(session, "canvas.scale", json::Value::object({{"factor", 0.1}})));
    EXPECT_FLOAT_EQ(canvas_in(session).w, 9);

    session.selection = selection_caret(doc::body_pos(0, 4));
    const auto none = execute(session, "canvas.fit", json::Value::object());
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().text(), "canvas.fit: select a drawing canvas first");
}

}
}

namespace calvera::engine {
namespace {

TEST(Connectors, ConnectionSitesOfEachKind)
{
    using K = doc::ShapeKind;
    struct Case {
        K kind;
        std::uint32_t site;
        float rot;
        bool flip_h;
        std::optional<SitePoint> point;  // of a 100 x 50 box at (10, 20)
    };
    const Case cases[] = {
        {K::Rectangle, 0, 0, false, SitePoint{60, 20}},   {K::Rectangle, 1, 0, false, SitePoint{10, 45}},
        {K::Rectangle, 3, 0, false, SitePoint{110, 45}},  {K::Rectangle, 4, 0, false, std::nullopt},
        {K::Rectangle, 3, 0, true, SitePoint{10, 45}},    {K::Rectangle, 0, 90, false, SitePoint{85, 45}},
        {K::Ellipse, 7, 0, false, SitePoint{95.355F, 27.322F}}, {K::Ellipse, 8, 0, false, std::nullopt},
        {K::Triangle, 5, 0, false, SitePoint{85, 45}},    {K::StraightConnector, 1, 0, false, SitePoint{110, 70}},
        {K::StraightConnector, 2, 0, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.kind)) + " site " + std::to_string(c.site));
        const auto point = shape_connection_point(c.kind, c.site, 10, 20, 100, 50, c.rot, c.flip_h, false);
        ASSERT_EQ(point.has_value(), c.point.has_value());
        if (point) {
            EXPECT_NEAR(point->x, c.point->x, 0.01);
            EXPECT_NEAR(point->y, c.point->y, 0.01);
        }
    }
}

// A connector glued to a floating rectangle follows it when an object command moves it; a free
// end stays where it was.
TEST(Connectors, GluedEndsFollowTheirShapes)
{
    Session session = text_session("some text to anchor the shapes in");
    ASSERT_TRUE(execute(session, "insert.shape", json::Value::object({{"width", 100}, {"height", 50}})));
    ASSERT_TRUE(execute(session, "arrange.wrap", json::Value::object({{"wrap", "inFrontOfText"}})));
    const doc::Pos rectangle = doc::body_pos(0, 0);
    session.selection = selection_caret(doc::body_pos(0, 3));
    ASSERT_TRUE(execute(session, "insert.shape",
                        json::Value::object({{"kind", "straightConnector"}, {"width", 50}, {"height", 40}})));
    const doc::Pos connector = doc::body_pos(0, 3);
    const auto before = object_in(session, 0, 3);

    // Refusals first.
    const auto no_shape = execute(session, "shape.connect",
                                  json::Value::object({{"end", json::Value::object({{"path", json::Value::array({json::Value(0)})}, {"off", 9}})}}));
    ASSERT_FALSE(no_shape);
    EXPECT_EQ(no_shape.error().text(), "`end`: no shape there on this page");
    const auto bad_site = execute(session, "shape.connect",
                                  json::Value::object({{"end", json::Value::object({{"path", json::Value::array({json::Value(0)})}, {"off", 0}, {"site", 4}})}}));
    ASSERT_FALSE(bad_site);
    EXPECT_EQ(bad_site.error().text(), "`end`: no such connection site");
    const auto wrong = execute(session, "shape.connect", json::Value::object({{"start", 5}}));
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error().text(), "`start`: a shape or a point");

    const auto glued = execute(session, "shape.connect",
                               json::Value::object({{"end", json::Value::object({{"path", json::Value::array({json::Value(0)})}, {"off", 0}, {"site", 3}})}}));
    ASSERT_TRUE(glued) << glued.error().message();
    EXPECT_EQ(last_undo_label(session), "Connect Shapes");
    const auto& shape = std::get<doc::InlineObject::Shape>(object_in(session, 0, 0).value);
    ASSERT_NE(shape.extra.id, 0U);
    const auto& line = std::get<doc::InlineObject::Shape>(object_in(session, 0, 3).value);
    ASSERT_TRUE(line.extra.end);
    EXPECT_EQ(line.extra.end->id, shape.extra.id);
    EXPECT_EQ(line.extra.end->site, 3U);
    EXPECT_FALSE(line.extra.start);

    auto end_point = [&]() {
        const auto laid = session_layout(session);
        const auto placed = layout::find_object_placement(laid->pages, connector, 0);
        const auto& now = std::get<doc::InlineObject::Shape>(object_in(session, 0, 3).value);
        EXPECT_TRUE(placed);
        const float x = now.placement.flipH ? placed->rect.x : placed->rect.x + placed->rect.w;
        const float y = now.placement.flipV ? placed->rect.y : placed->rect.y + placed->rect.h;
        return std::pair(x, y);
    };
    auto site_point = [&]() {
        const auto laid = session_layout(session);
        const auto placed = layout::find_object_placement(laid->pages, rectangle, 0);
        EXPECT_TRUE(placed);
        return std::pair(placed->rect.x + placed->rect.w, placed->rect.y + placed->rect.h / 2);
    };
    {
        const auto [ex, ey] = end_point();
        const auto [sx, sy] = site_point();
        EXPECT_NEAR(ex, sx, 0.05);
        EXPECT_NEAR(ey, sy, 0.05);
    }
    // Nudging the rectangle carries the glued end along.
    session.selection = Selection{rectangle, doc::body_pos(0, 3)};
    ASSERT_TRUE(execute(session, "arrange.nudge", json::Value::object({{"dx", 30}, {"dy", 20}})));
    {
        const auto [ex, ey] = end_point();
        const auto [sx, sy] = site_point();
        EXPECT_NEAR(ex, sx, 0.05);
        EXPECT_NEAR(ey, sy, 0.05);
    }
    // Freeing the end leaves the line where it is.
    session.selection = Selection{connector, doc::body_pos(0, 6)};
    const auto line_before = object_in(session, 0, 3);
    ASSERT_TRUE(execute(session, "shape.connect", json::Value::object({{"end", json::Value()}})));
    const auto& freed = std::get<doc::InlineObject::Shape>(object_in(session, 0, 3).value);
    EXPECT_FALSE(freed.extra.end);
    EXPECT_EQ(freed.w, std::get<doc::InlineObject::Shape>(line_before.value).w);
    (void)before;
}

}
}
