/*
 * Runs the picture, shape and arrange commands through `execute` on small sessions and reads the
 * result back from the document. Commands act on the current selection, so the tests select an
 * object first, by its text range or by adding it to the selected objects. The first half covers
 * refusals, placement, size, crop, alt text and moving, along with undo labels and limits. The
 * second half groups and ungroups two floating squares and checks the frames computed for the
 * members of a group.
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

TEST(ObjectCommands, AvailabilityNamesWhatIsMissing)
{
    Session session = text_session("ab");
    // Nothing is selected yet, so the command is refused before its parameters matter.
    const auto refused = execute(session, "arrange.wrap", json::Value::object());
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message().find("select a picture or shape first"), std::string::npos);
    ASSERT_TRUE(execute(session, "insert.shape", json::Value::object()));
    // `insert.shape` leaves the new shape selected. That is why the next two refusals ask for a
    // picture and for a floating object, and no longer for just any object.
    const auto crop = execute(session, "picture.crop", json::Value::object());
    ASSERT_FALSE(crop);
    EXPECT_NE(crop.error().message().find("select a picture first"), std::string::npos);
    const auto nudge = execute(session, "arrange.nudge", json::Value::object());
    ASSERT_FALSE(nudge);
    EXPECT_NE(nudge.error().message().find("select a floating picture or shape first"), std::string::npos);
}

TEST(ObjectCommands, PlacementChangesTakeOneUndoStepWithTheirLabel)
{
    // One row is one command run on a fresh picture. `check` gets the placement afterwards, and
    // `label` is the name its undo step must carry.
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
             // With no `wrap` parameter the command falls back to square.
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
             // Offsets are measured from the margins. The picture is 100 × 50 pt and the text area
             // of a letter page with 72 pt margins is 468 × 648 pt, so x is 468 - 100 = 368 and y
             // is 648 - 50 = 598.
             EXPECT_FLOAT_EQ(f.x, 368);
             EXPECT_FLOAT_EQ(f.y, 598);
             EXPECT_EQ(f.hRel, doc::RelFrom::Margin);
             EXPECT_EQ(f.wrap, doc::WrapKind::Square);
         },
         "Position"},
        {"a given x replaces the preset's", "arrange.position",
         json::Value::object({{"preset", "bottomRight"}, {"x", 10}}), [](const doc::Float& f) {
             // Only the axis given explicitly is replaced; y still comes from the preset.
             EXPECT_FLOAT_EQ(f.x, 10);
             EXPECT_FLOAT_EQ(f.y, 598);
         },
         "Position"},
        {"an unknown preset centres", "arrange.position", json::Value::object({{"preset", "xyz"}}),
         [](const doc::Float& f) {
             // An unknown preset is not an error, unlike an unknown wrap or direction. The centre
             // is (468 - 100) / 2 = 184 and (648 - 50) / 2 = 299.
             EXPECT_FLOAT_EQ(f.x, 184);
             EXPECT_FLOAT_EQ(f.y, 299);
         },
         "Position"},
        {"in front of the text", "arrange.bringForward", json::Value::object(),
         [](const doc::Float& f) {
             // Bringing forward also changes the wrap, and the distance from the text is still 9
             // pt.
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
             // -90 is stored as 270. `flipV` is taken from the parameters, and the `flipH` left
             // out stays false.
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
        // Each row gets its own session, so no row sees the placement or the undo steps of the one
        // before.
        Session session = picture_session();
        const doc::Document before = session.document;
        // The count is compared with its value before the command, so steps made while setting up
        // the session don't matter.
        const std::size_t steps = session.undo_stack.size();
        const auto result = execute(session, c.id, c.params);
        ASSERT_TRUE(result) << result.error().message();
        ASSERT_TRUE(result->get("object"));
        c.check(float_of(session, 0, 0));
        EXPECT_EQ(session.undo_stack.size(), steps + 1);
        EXPECT_EQ(last_undo_label(session), c.label);
        // One undo has to restore the whole document, not just the field that `check` looked at.
        ASSERT_TRUE(execute(session, "edit.undo", json::Value::object()));
        EXPECT_EQ(session.document, before);
    }
}

TEST(ObjectCommands, RotationAndMirroringKeepThePixels)
{
    Session session = picture_session();
    // The key and the stored bytes are taken before any change, so that they can be compared after
    // all the turns.
    const std::string media = std::get<doc::InlineObject::Image>(object_in(session, 0, 0).value).media;
    const auto bytes = session.document.media->get(media);
    // Without a direction each call turns a quarter to the right, and the fourth one wraps from
    // 360 to 0.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(execute(session, "arrange.rotate", json::Value::object()));
    EXPECT_FLOAT_EQ(float_of(session, 0, 0).rot, 0);
    ASSERT_TRUE(execute(session, "arrange.rotation", json::Value::object({{"degrees", 30}})));
    ASSERT_TRUE(execute(session, "arrange.rotate", json::Value::object({{"direction", "flipHorizontal"}})));
    // Mirroring acts on the picture as it is seen, already turned, so its angle reverses as well:
    // 30 becomes 360 - 30 = 330. Mirroring once more brings back 30.
    EXPECT_FLOAT_EQ(float_of(session, 0, 0).rot, 330);
    EXPECT_TRUE(float_of(session, 0, 0).flipH);
    // `flipH` is accepted as a second spelling of `flipHorizontal`.
    ASSERT_TRUE(execute(session, "arrange.rotate", json::Value::object({{"direction", "flipH"}})));
    EXPECT_FLOAT_EQ(float_of(session, 0, 0).rot, 30);
    EXPECT_FALSE(float_of(session, 0, 0).flipH);
    // Both sides are raw pointers, so this asks for the very same stored buffer and not merely for
    // equal bytes. Turning and mirroring are kept in the placement.
    EXPECT_TRUE(session.document.media->get(media)->get() == bytes->get());

    // Directions are case-sensitive and an unknown one is refused, whereas `arrange.align` takes
    // `Right` without complaint and centres.
    const auto wrong = execute(session, "arrange.rotate", json::Value::object({{"direction", "Right"}}));
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error().message(), "bad parameters: unknown direction `Right`");
    // A number written as a string is not converted, so the required parameter counts as missing.
    const auto text_degrees = execute(session, "arrange.rotation", json::Value::object({{"degrees", "90"}}));
    ASSERT_FALSE(text_degrees);
    EXPECT_EQ(text_degrees.error().message(), "bad parameters: `degrees` (number) is required");
    // The message is compared in full, so adding, renaming or reordering a wrap mode means
    // changing this text too.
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
    // The picture starts at 100 × 50 pt. One given side sets the other through the 2:1 ratio
    // unless `lockAspect` is false; `scale` then fills in the side left out, 50 × 50% = 25, and is
    // ignored when both sides are given. Limits of 1 and 4000 pt come last and apply to each side
    // alone: a width of 10000 asks for a height of 5000, and both end at 4000, which loses the
    // ratio.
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
        // The size is read through `object_size` as a pair of width and height. For a width given
        // as a string the old 100 × 50 must still be there, as text is ignored here and not
        // refused.
        EXPECT_FLOAT_EQ(size.first, c.w);
        EXPECT_FLOAT_EQ(size.second, c.h);
        EXPECT_EQ(last_undo_label(session), "Size");
    }
}

TEST(ObjectCommands, CropKeepsTheVisiblePartInPlace)
{
    struct Case {
        const char* name;
        // Brings the picture into its starting state before the crop; the last row does nothing
        // here and leaves the picture as the session made it.
        std::function<void(Session&)> prepare;
        json::Value params;
        float x;
        float w;
        // Fractions of the picture trimmed from each side, with left at index 0 and right at index
        // 2.
        std::array<float, 4> crop;
    };
    const auto floating = [](bool flip, bool aligned) {
        // The ASSERT macros contain a bare `return`, so this inner lambda has to return void.
        return [flip, aligned](Session& s) {
            ASSERT_TRUE(execute(s, "arrange.wrap", json::Value::object()));
            ASSERT_TRUE(execute(s, "arrange.rotation", json::Value::object({{"degrees", 0}, {"flipH", flip}})));
            ASSERT_TRUE(execute(s, "arrange.position", json::Value::object({{"x", 50}, {"y", 0}})));
            if (aligned) {
                ASSERT_TRUE(execute(s, "arrange.align", json::Value::object()));
            }
        };
    };
    // Cropping 0.2 off the left of 100 pt trims 20 pt, so with the width cut to 80 the picture
    // moves from 50 to 70 and what remains visible stays put. When mirrored, the source's left
    // side shows on the right, so x stays at 50. Without a new width the box doesn't shrink, and
    // there is nothing to make up for.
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
        // An object takes three offsets in the text, so 0 to 3 selects exactly the picture,
        // whatever the preparation left selected.
        session.selection = Selection{doc::body_pos(0, 0), doc::body_pos(0, 3)};
        ASSERT_TRUE(execute(session, "picture.crop", c.params));
        const auto& image = std::get<doc::InlineObject::Image>(object_in(session, 0, 0).value);
        EXPECT_FLOAT_EQ(image.placement.x, c.x);
        EXPECT_FLOAT_EQ(image.w, c.w);
        EXPECT_EQ(image.crop, c.crop);
        ASSERT_TRUE(execute(session, "picture.reset", json::Value::object()));
        // A reset clears all four sides.
        EXPECT_EQ(std::get<doc::InlineObject::Image>(object_in(session, 0, 0).value).crop, (std::array<float, 4>{}));
        EXPECT_EQ(last_undo_label(session), "Reset Picture");
    }
}

TEST(ObjectCommands, AltTextLivesWhereEachKindKeepsIt)
{
    Session session = picture_session();
    ASSERT_TRUE(execute(session, "object.altText", json::Value::object({{"text", "A cat"}, {"title", "Cat"}})));
    // Fields left out keep their values, so setting `decorative` alone must not clear the text and
    // title from the call before.
    ASSERT_TRUE(execute(session, "object.altText", json::Value::object({{"decorative", true}})));
    const auto& image = std::get<doc::InlineObject::Image>(object_in(session, 0, 0).value);
    // A picture keeps its text in its own `alt`, while its title and the decorative flag live in
    // the placement. A shape keeps its text in the placement too.
    EXPECT_EQ(image.alt, "A cat");
    EXPECT_EQ(image.placement.alt.title, "Cat");
    EXPECT_TRUE(image.placement.alt.decorative);
    // A value of the wrong type counts as absent, so `text: 5` gets the same refusal as no
    // parameters at all.
    for (const json::Value& params : {json::Value::object(), json::Value::object({{"text", 5}})}) {
        const auto refused = execute(session, "object.altText", params);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message(), "bad parameters: `text`, `title` or `decorative` is required");
    }
    // `picture.altText` is stricter than `object.altText`: a title by itself is not enough.
    const auto no_text = execute(session, "picture.altText", json::Value::object({{"title", "Logo"}}));
    ASSERT_FALSE(no_text);
    EXPECT_EQ(no_text.error().message(), "bad parameters: `text` (string) is required");

    // The picture covers offsets 0 to 3, so a caret at 3 puts the shape directly after it, and the
    // shape is then found at offset 3.
    session.selection = selection_caret(doc::body_pos(0, 3));
    ASSERT_TRUE(execute(session, "insert.shape", json::Value::object()));
    std::string long_text;
    for (int i = 0; i < 10001; ++i)
        long_text += "\xF0\x9F\x98\x80";  // outside the Basic Multilingual Plane, one character each
    ASSERT_TRUE(execute(session, "object.altText", json::Value::object({{"text", json::Value(long_text)}})));
    const auto& shape = std::get<doc::InlineObject::Shape>(object_in(session, 0, 3).value);
    // The limit is 10000 characters, counted as code points. Each one here takes four bytes in
    // UTF-8, so 10001 of them are cut to 40000 bytes, with no character split.
    EXPECT_EQ(shape.placement.alt.text.size(), 40000U);
    EXPECT_EQ(last_undo_label(session), "Alt Text");
}

TEST(ObjectCommands, BoundsMovesInlineObjectsOntoThePage)
{
    Session session = text_session("first paragraph\nsecond paragraph with more words");
    session.selection = selection_caret(doc::body_pos(1, 6));
    // The picture goes in line with the text at offset 6 of the second paragraph, so it has no
    // position of its own until `arrange.bounds` gives it one.
    ASSERT_TRUE(execute(session, "insert.picture", with(picture_params(png_of(40, 40)), "width", 60)));
    session.selection = Selection{doc::body_pos(1, 6), doc::body_pos(1, 9)};
    // One coordinate alone is refused, and the refusal must come before anything changes, since
    // the next call starts from the same inline picture.
    const auto together = execute(session, "arrange.bounds", json::Value::object({{"x", 10}}));
    ASSERT_FALSE(together);
    EXPECT_EQ(together.error().message(), "bad parameters: `x` and `y` go together");

    const auto moved = execute(session, "arrange.bounds", json::Value::object({{"x", 200}, {"y", 150}}));
    ASSERT_TRUE(moved) << moved.error().message();
    ASSERT_TRUE(moved->get("pos"));
    // The picture is looked up through the selection and not at its old place, because moving it
    // on the page may anchor it elsewhere. Later lookups use this position.
    const auto pos = selected_inline_object(session);
    ASSERT_TRUE(pos) << moved->to_compact() << " selection " << pos_value(session.selection.anchor).to_compact();
    const doc::Float& f = float_of(session, static_cast<std::uint32_t>(pos->path[0]), pos->off);
    // Moving an inline object makes it float with square wrap, measured from the column and the
    // paragraph.
    EXPECT_EQ(f.wrap, doc::WrapKind::Square);
    EXPECT_EQ(f.hRel, doc::RelFrom::Column);
    EXPECT_EQ(f.vRel, doc::RelFrom::Paragraph);
    EXPECT_EQ(last_undo_label(session), "Move or Resize");

    // The limits here are 4 and 4000 pt, so 2 becomes 4 and 5000 becomes 4000. `picture.size` goes
    // down to 1 pt.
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
    // Giving x and y makes the inline picture float, 200 pt below the top margin, and every later
    // value in this test goes back to that height.
    ASSERT_TRUE(execute(session, "arrange.position", json::Value::object({{"x", 20}, {"y", 200}})));
    // Measured from the margin, the picture is already fixed on the page.
    const doc::Float margin = float_of(session, 1, 0);
    ASSERT_TRUE(execute(session, "arrange.moveWithText", json::Value::object({{"value", false}})));
    EXPECT_EQ(float_of(session, 1, 0), margin);
    ASSERT_TRUE(execute(session, "arrange.moveWithText", json::Value::object()));
    const doc::Float moving = float_of(session, 1, 0);
    // The default is to move with the text. The height on the page must not change, so y is now
    // counted from the second paragraph; that paragraph starts below the margin, which makes y
    // smaller than 200 yet still positive.
    EXPECT_EQ(moving.vRel, doc::RelFrom::Paragraph);
    EXPECT_GT(moving.y, 0);
    EXPECT_LT(moving.y, 200);
    ASSERT_TRUE(execute(session, "arrange.moveWithText", json::Value::object({{"value", false}})));
    const doc::Float fixed = float_of(session, 1, 0);
    // Fixing it again converts back, this time measured from the page's edge: 72 + 200 = 272.
    EXPECT_EQ(fixed.vRel, doc::RelFrom::Page);
    EXPECT_NEAR(fixed.y, 272, 0.01) << "200 pt below the top margin of 72 pt";
    ASSERT_TRUE(execute(session, "arrange.moveWithText", json::Value::object()));
    const std::size_t steps = session.undo_stack.size();
    ASSERT_TRUE(execute(session, "arrange.moveWithText", json::Value::object({{"value", true}})));
    // Asking for the state it already has must not convert y a second time. The undo history may
    // gain a step or not; both pass.
    EXPECT_EQ(float_of(session, 1, 0), moving) << "already moving with its paragraph";
    EXPECT_LE(session.undo_stack.size(), steps + 1);
}

}
}

namespace calvera::engine {
namespace {

using namespace objects_fixtures;

// Two 100 × 100 pt squares side by side at page (100, 200) and (300, 200), in front of the text.
Session two_squares()
{
    // The helper uses EXPECT and not ASSERT, because ASSERT needs a function that returns void.
    Session session = text_session("one\ntwo");
    for (std::uint32_t block : {0U, 1U}) {
        session.selection = selection_caret(doc::body_pos(block, 0));
        EXPECT_TRUE(execute(session, "insert.shape", json::Value::object({{"width", 100}, {"height", 100}})));
        // The three offsets of the new shape are selected so that the commands below act on it. It
        // is brought in front of the text first, which makes it float, and then positioned.
        session.selection = Selection{doc::body_pos(block, 0), doc::body_pos(block, 3)};
        EXPECT_TRUE(execute(session, "arrange.bringForward", json::Value::object()));
        EXPECT_TRUE(execute(session, "arrange.position",
                            json::Value::object({{"x", block == 0 ? 28 : 228}, {"y", 128}})));
        // The alt texts are how the tests tell the two squares apart after grouping and
        // ungrouping.
        EXPECT_TRUE(execute(session, "object.altText", json::Value::object({{"text", block == 0 ? "left" : "right"}})));
    }
    // The left square is the ordinary selection and the right one, index 1 counting from 0, is
    // added to it. Grouping needs both.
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
    // The group is the box around both squares: from 100 to 400 across is 300 pt, and they share a
    // height of 100 pt.
    EXPECT_NEAR(group.w, 300, 0.01);
    EXPECT_NEAR(group.h, 100, 0.01);
    ASSERT_EQ(group.children.size(), 2U);
    EXPECT_NEAR(group.children[0].x, 0, 0.01);
    // Children are stored relative to the group's corner, so the right square is at 300 - 100 =
    // 200.
    EXPECT_NEAR(group.children[1].x, 200, 0.01);
    EXPECT_NEAR(group.children[1].y, 0, 0.01);
    // Members keep their own alt text, and the group begins without one.
    EXPECT_EQ(placement_of(group.children[1].obj)->alt.text, "right");
    EXPECT_TRUE(group.placement.alt.text.empty());
    EXPECT_EQ(group.placement.wrap, doc::WrapKind::InFrontOfText);
    // The list of extra objects is emptied and the group becomes the selection, which is why the
    // rotation below needs no selecting first.
    EXPECT_TRUE(session.selected_objects.empty());

    // The angle goes to 30 and back to 0, so ungrouping must give unturned squares again, with no
    // trace of the detour.
    ASSERT_TRUE(execute(session, "arrange.rotation", json::Value::object({{"degrees", 30}})));
    ASSERT_TRUE(execute(session, "arrange.rotation", json::Value::object({{"degrees", 0}})));
    const auto ungrouped = execute(session, "arrange.ungroup", json::Value::object());
    ASSERT_TRUE(ungrouped) << ungrouped.error().message();
    EXPECT_EQ(last_undo_label(session), "Ungroup");
    const auto back = selection_pane_objects(session);
    ASSERT_EQ(back.size(), 2U);
    EXPECT_EQ(selected_object_positions(session).size(), 2U) << "every former child stays selected";
    EXPECT_EQ(placement_of(back[1].object)->alt.text, "right");
    // The distance between the squares is checked, not where each one stands.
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
    // Only the right square goes back in line with the text. One such object is enough for the
    // whole grouping to be refused.
    session.selection = Selection{doc::body_pos(1, 0), doc::body_pos(1, 3)};
    ASSERT_TRUE(execute(session, "arrange.wrap", json::Value::object({{"wrap", "inline"}})));
    session.selection = Selection{doc::body_pos(0, 0), doc::body_pos(0, 3)};
    ASSERT_TRUE(execute(session, "select.addObject", json::Value::object({{"index", 1}})));
    const auto refused = execute(session, "arrange.group", json::Value::object());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(),
              "not available: objects in line with text can't be grouped: choose a text wrapping for them first");

    doc::InlineObject::Group group;
    // The size of the children's coordinate space equals the group's size, so child coordinates
    // carry over without scaling.
    group.w = group.ch_w = 100;
    group.h = group.ch_h = 100;
    group.placement.flipH = true;
    doc::InlineObject::Shape child;
    child.w = 2;
    child.h = 2;
    child.placement.rot = 30;
    group.children.push_back({0, 0, doc::InlineObject{child}});
    // The child is 2 pt wide at x 0, so its mirror image starts at 100 - 0 - 2 = 98, and its angle
    // reverses from 30 to 330.
    const auto frames = group_member_frames(group, 0, 0, 100, 100);
    ASSERT_EQ(frames.size(), 1U);
    EXPECT_TRUE(frames[0].flipH);
    EXPECT_NEAR(frames[0].rot, 330, 0.01);
    EXPECT_NEAR(frames[0].x, 98, 0.01) << "mirrored about the group's centre";
    group.placement.flipH = false;
    group.placement.rot = 90;
    // The child's centre (1, 1) is (-49, -49) from the group's centre. A quarter turn clockwise
    // makes that (49, -49), a centre of (99, 1) and so a corner of (98, 0). The angles add up: 30
    // + 90 = 120.
    const auto turned = group_member_frames(group, 0, 0, 100, 100);
    EXPECT_NEAR(turned[0].x, 98, 0.01) << "the top-left corner turns to the top-right";
    EXPECT_NEAR(turned[0].y, 0, 0.01);
    EXPECT_NEAR(turned[0].rot, 120, 0.01);
}

}
}
