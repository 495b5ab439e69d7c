/*
 * Drives the picture, shape, text box, selection and arranging commands through execute and checks
 * what they leave in the document, the selection and the undo stack. An inserted object stands in
 * its paragraph's text as one character of three bytes, so offsets step by 3 for an object and by
 * 1 for a Latin letter. The insertion tests start from a small text session. The selection and
 * pane tests share three_objects, which builds one fixed paragraph with those same insertion
 * commands, so a change in how insertion works shows up there too.
 */
#include "engine/cmd/objects/object_refs.h"
#include "engine/cmd/objects/grouping.h"
#include "engine/cmd/objects/shape_format.h"
#include "engine/cmd/objects/connectors.h"
#include "engine/cmd/file/export.h"
#include "layout/doc_layout.h"
#include "objects_fixtures.h"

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

using namespace objects_fixtures;

// A pixel is 72/96 = 0.75 pt, and the height follows the width so that the picture keeps its
// proportions: 468 × 500 / 1000 = 234. A requested width is first brought between 4 pt and the
// text width and the height is worked out after that, which is why 2 and -50 both end as 4 × 2.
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
        // A new session for each case, so the picture lands at offset 0 and no earlier insertion
        // has pushed the offsets on.
        Session session = text_session("ab");
        json::Value params = picture_params(bytes);
        // The parameter is left out altogether for the first case, since it is a missing width
        // that makes the command start from the picture's own size.
        if (c.width)
            params.set("width", *c.width);
        const auto result = execute(session, "insert.picture", params);
        ASSERT_TRUE(result) << result.error().message();
        const auto& image = std::get<doc::InlineObject::Image>(object_in(session, 0, 0).value);
        EXPECT_FLOAT_EQ(image.w, c.w);
        EXPECT_FLOAT_EQ(image.h, c.h);
        EXPECT_EQ(image.placement.wrap, doc::WrapKind::Inline);
        // The object's character is three bytes long, so an insertion at 0 leaves the caret at 3,
        // just behind the picture.
        EXPECT_EQ(session.selection, selection_caret(doc::body_pos(0, 3)));
        EXPECT_EQ(last_undo_label(session), "Pictures");
    }
}

TEST(InsertPicture, SameBytesTwiceAreStoredOnceAndUndoTakesOneStep)
{
    Session session = text_session("ab");
    const auto params = picture_params(png_of(8, 8));
    ASSERT_TRUE(execute(session, "insert.picture", params));
    // The caret isn't set between the two calls: the first insertion leaves it at 3, so the second
    // picture goes in there and is looked up at offset 3 below.
    ASSERT_TRUE(execute(session, "insert.picture", params));
    EXPECT_EQ(session.document.media->size(), 1U);
    const auto& first = std::get<doc::InlineObject::Image>(object_in(session, 0, 0).value);
    const auto& second = std::get<doc::InlineObject::Image>(object_in(session, 0, 3).value);
    // Both images carry the same media key, so the bytes are held once for the two objects. Their
    // 8 pixels × 0.75 make 6 pt, narrow enough to need no scaling.
    EXPECT_EQ(first.media, second.media);
    EXPECT_FLOAT_EQ(first.w, 6);
    ASSERT_TRUE(execute(session, "edit.undo", json::Value::object()));
    EXPECT_EQ(doc::paragraph_at(session.document, doc::StoryRef::body(), {0})->objects().size(), 1U);
}

TEST(InsertPicture, HostileBytesAreRefusedWithoutDecoding)
{
    auto truncated = png_of(64, 64);
    // The front half keeps the PNG signature, so these bytes start out like a picture and then end
    // too soon.
    truncated.resize(truncated.size() / 2);
    struct Case {
        const char* name;
        json::Value params;
        std::string message;
    };
    // The 30,000 × 30,000 header stands for 900 million pixels, 3.6 GB at four bytes each, so a
    // refusal that came only after making room for the pixels would come too late. An empty
    // message marks the case whose wording isn't compared.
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
        // A refused picture must leave nothing in the media store either, where its bytes would
        // stay with the document although no object shows them.
        EXPECT_EQ(session.document.media->size(), 0U);
        EXPECT_EQ(doc::paragraph_at(session.document, doc::StoryRef::body(), {0})->text(), "ab");
    }
}

TEST(InsertPicture, WrappedUrlSafeBase64DecodesAndNoDataAsksForTheDialog)
{
    const auto bytes = png_of(4, 4);
    std::string text = base::base64_encode(bytes);
    // The padding is stripped before the line breaks go in, while it still stands together at the
    // end of the text. The decoder then has to tell the length of the last group from the
    // characters alone.
    while (!text.empty() && text.back() == '=')
        text.pop_back();
    for (char& c : text)
        c = c == '+' ? '-' : c == '/' ? '_' : c;
    // Puts a line feed behind every ten characters. The step is 11 because the line feed just
    // inserted counts too: the breaks land at 10, 21, 32 and so on.
    for (std::size_t at = 10; at < text.size(); at += 11)
        text.insert(at, "\n");
    Session session = text_session("ab");
    ASSERT_TRUE(execute(session, "insert.picture", json::Value::object({{"data", json::Value(text)}})));
    // The stored entry equals the bytes that were encoded, so the picture is kept as it was given
    // and isn't encoded anew.
    EXPECT_EQ(*session.document.media->begin()->second, bytes);

    Session asking = text_session("ab");
    // With neither data nor a path the command still succeeds, and what it leaves is one request
    // for the interface to open its picture dialog.
    ASSERT_TRUE(execute(asking, "insert.picture", json::Value::object()));
    ASSERT_EQ(asking.interface_requests.size(), 1U);
    EXPECT_EQ(asking.interface_requests[0].to_compact(), R"({"open":"insertPicture"})");
}

// A number outside the range is pulled to the nearest end, while a value of the wrong type counts
// as missing: a height of -5 becomes 1, but a height of "x" gives the default 72. A straight
// connector may be flat and keeps its height of 0, whereas the line starts with a height of 1.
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
    // A missing fill and an unreadable one differ: the plain rectangle is filled by default, but
    // "green" leaves the shape without a fill instead of falling back to that default.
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
        // A new shape ends up selected, from 0 to 3, unlike a picture, which gets the caret behind
        // it.
        EXPECT_EQ(session.selection, (Selection{doc::body_pos(0, 0), doc::body_pos(0, 3)}));
        EXPECT_EQ(last_undo_label(session), "Shapes");
    }
    Session session = text_session("ab");
    EXPECT_FALSE(execute(session, "insert.shape", json::Value::object({{"kind", "hexagon"}})));
    // The spelling has to match in case as well: "Both" is refused although "both" is on offer. A
    // bad kind or arrow stops the command, where a bad size or fill lets it go on.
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
    // The surrounding paragraph is made right to left so that the paragraph inside the box can be
    // seen to take over its direction, which is checked on `inner` below.
    session.document.body[0] = doc::share_block(doc::Block(*doc::paragraph_at(session.document, doc::StoryRef::body(), {0})));
    doc::make_block_mut(session.document.body[0]).paragraph()->edit().props().bidi = true;
    const auto result = execute(session, "insert.textBox", json::Value::object({{"text", "one\ntwo"}}));
    ASSERT_TRUE(result) << result.error().message();
    // The command answers with the number of the story it made. The number is needed to reach the
    // box's text, which lives in a part of its own and not in the body.
    const std::uint32_t story = static_cast<std::uint32_t>(*result->get("story")->as_u64());
    const doc::Part* part = session.document.parts->get(story);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->kind, doc::PartKind::TextBox);
    ASSERT_EQ(part->blocks.size(), 1U);
    EXPECT_EQ(session.selection.focus.story, doc::StoryRef::part(story));
    // 7 is the length of "one\ntwo": the line feed stays as one character inside a single
    // paragraph, which is why the part has one block, and the caret stands behind the last letter.
    EXPECT_EQ(session.selection.focus.off, 7U);
    const doc::Paragraph* inner = doc::paragraph_at(session.document, doc::StoryRef::part(story), {0});
    EXPECT_EQ(inner->props().bidi, true);
    const auto& shape = std::get<doc::InlineObject::Shape>(object_in(session, 0, 0).value);
    EXPECT_EQ(shape.kind, doc::ShapeKind::TextBox);
    EXPECT_FLOAT_EQ(shape.w, 144);
    // The caret is still in the new box from the first call, so this one asks for a box within a
    // box. Moving the caret back to the body first would make it a different test.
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
    // Each step sets the caret itself, because the insertions leave the selection in different
    // places: behind the picture, around the shape and inside the text box. The shape takes bytes
    // 4 to 6 and "b" byte 7, so the text box goes in at 8. EXPECT stands in for ASSERT here
    // because ASSERT works only in functions that return nothing.
    Session session = text_session("ab");
    session.selection = selection_caret(doc::body_pos(0, 1));
    EXPECT_TRUE(execute(session, "insert.picture", picture_params(png_of(4, 4))));
    session.selection = selection_caret(doc::body_pos(0, 4));
    EXPECT_TRUE(execute(session, "insert.shape", json::Value::object()));
    session.selection = selection_caret(doc::body_pos(0, 8));
    EXPECT_TRUE(execute(session, "insert.textBox", json::Value::object()));
    // The caret ends at the start of the paragraph, next to no object, so callers begin with
    // nothing selected.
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
    // Offset 4 is both the end of the picture, which runs from 1 to 4, and the start of the shape,
    // so this caret has an object on either side.
    EXPECT_EQ(at(4, 4), (std::vector<std::uint64_t>{1})) << "the object before the caret wins";
    EXPECT_EQ(at(1, 1), (std::vector<std::uint64_t>{1})) << "the object just after the caret";
    EXPECT_EQ(at(0, 0), (std::vector<std::uint64_t>{})) << "no object next to the caret";
    EXPECT_EQ(at(0, 12), (std::vector<std::uint64_t>{1, 4, 8}));
    // Here the focus lies before the anchor, and the range still reads from the lower offset to
    // the higher. Up to 5 it takes in the shape at 4 although two of that object's bytes lie
    // outside; up to 4, in the next line, it doesn't.
    EXPECT_EQ(at(5, 0), (std::vector<std::uint64_t>{1, 4})) << "a character begun before the end counts";
    EXPECT_EQ(at(4, 0), (std::vector<std::uint64_t>{1}));
    // From 1 to 5 the range covers the whole picture and reaches into the shape at 4, so it isn't
    // exactly one object and there is no single one to return.
    session.selection = Selection{doc::body_pos(0, 1), doc::body_pos(0, 5)};
    EXPECT_FALSE(selected_inline_object(session)) << "one object and one more character";

    const auto pane = execute(session, "arrange.selectionPane", json::Value::object());
    ASSERT_TRUE(pane);
    ASSERT_EQ(pane->as_array()->size(), 3U);
    // The number in a default name is the object's place in the list, counted from 1, not a count
    // within its kind: the only rectangle is "Rectangle 2".
    EXPECT_EQ(*(*pane->as_array())[0].get("name")->as_string(), "Picture 1");
    EXPECT_EQ(*(*pane->as_array())[1].get("name")->as_string(), "Rectangle 2");
    EXPECT_EQ(*(*pane->as_array())[2].get("name")->as_string(), "TextBox 3");
    // A text box is stored as a shape, so its kind says "shape" even though its name says
    // "TextBox".
    EXPECT_EQ(*(*pane->as_array())[2].get("kind")->as_string(), "shape");
}

TEST(ObjectSelection, SelectObjectsReadsTheIndexLeniently)
{
    struct Case {
        json::Value index;
        std::uint64_t off;
    };
    // 2.9 is cut to 2, the text box at 8; -3 is raised to 0, the picture at 1; the text "2" isn't
    // read as a number and falls back to 0; a plain 1 is the shape at 4.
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
    // Nothing is selected at first, so the first 0 makes the picture the selection itself. Naming
    // it again doesn't toggle it off.
    ASSERT_TRUE(execute(session, "select.addObject", objects({0, 0})));
    EXPECT_EQ(selected_offsets(), (std::vector<std::uint64_t>{1})) << "the first one becomes the selection";
    // Further objects are listed behind the first one in the order they were added, not in text
    // order: index 2, at offset 8, comes before the shape at 4 that is added next by position.
    ASSERT_TRUE(execute(session, "select.addObject", json::Value::object({{"index", 2}})));
    ASSERT_TRUE(execute(session, "select.addObject", json::Value::object({{"pos", json::Value::object({{"block", 0}, {"off", 4}})}})));
    EXPECT_EQ(selected_offsets(), (std::vector<std::uint64_t>{1, 8, 4}));
    // The shape is the last entry, so taking it out and adding it again puts it back in the same
    // place and the list looks unchanged.
    ASSERT_TRUE(execute(session, "select.addObject", objects({1, 1})));
    EXPECT_EQ(selected_offsets(), (std::vector<std::uint64_t>{1, 8, 4})) << "named twice: out and in again";
    ASSERT_TRUE(execute(session, "select.addObject", json::Value::object({{"index", 2}})));
    EXPECT_EQ(selected_offsets(), (std::vector<std::uint64_t>{1, 4}));

    // Unlike select.objects, this command neither rounds nor clamps: a negative, fractional or too
    // large index is refused instead of toggling some other object.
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
    // If the listing fails, the rows stay empty. That can't pass unnoticed in the cases below,
    // since each of them expects three rows.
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
    // An index counts from 0 while the default names count from 1, so index 1 is "Rectangle 2".
    // Names are trimmed before use, so " " is an empty name and brings "TextBox 3" back.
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
        // Selects the picture, because object.altText is given no index and works on the
        // selection. The case that hides the selected object moves the selection to the text box
        // first.
        session.selection = Selection{doc::body_pos(0, 1), doc::body_pos(0, 4)};
        for (const Step& step : c.before)
            ASSERT_TRUE(execute(session, step.id, step.params));
        // The snapshot and the step count are taken after the preparing steps, since building the
        // objects and running `before` have already filled the undo stack.
        const doc::Document before = session.document;
        const std::size_t steps = session.undo_stack.size();
        const auto result = execute(session, c.step.id, c.step.params);
        ASSERT_TRUE(result) << result.error().message();
        EXPECT_EQ(pane_rows(session), c.rows);
        // Hide All and Show All touch several objects, yet they too must add a single step, so
        // that one undo brings all of them back.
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
    // An index that is no whole number from 0 up is a bad parameter, while 3 is well formed but
    // lies beyond the three objects and gives "no such object". Without an index the command turns
    // to the selection, and the caret at 0 has no object beside it. The 256 letters are one more
    // than the longest name allowed.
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
        // The stack is counted as well as the document compared, because a refused command could
        // leave the text alone and still add an empty undo step.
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
    // Turns the rectangle at offset 4 into an ink stroke by editing the object directly. It keeps
    // its place in the list, so the rename below reaches it as index 1.
    ASSERT_TRUE(update_object_at(session, doc::body_pos(0, 4), [](doc::InlineObject& object) {
        auto& shape = std::get<doc::InlineObject::Shape>(object.value);
        shape.kind = doc::ShapeKind::Freeform;
        shape.freeform = doc::Freeform{.ink = doc::InkTool::Pen};
    }));
    const auto stroke = execute(session, "arrange.rename", json::Value::object({{"index", 1}, {"name", "x"}}));
    ASSERT_FALSE(stroke);
    EXPECT_EQ(stroke.error().message(), "an ink stroke can't be renamed");
}

}
}
