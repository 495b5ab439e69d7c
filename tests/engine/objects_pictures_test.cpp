/*
 * Drives the picture and SmartArt commands through execute and checks the document they leave:
 * exact pixels, pixel and display sizes, media names, outline levels, undo labels and refusals.
 * The picture tests build a small image with picture_of_pixels, which leaves it selected for the
 * command that follows, and read the result with pixels_of or picture_pixels. These helpers look
 * only at the object at the very start of the first paragraph. Some commands rework the unedited
 * base picture and others the current one, so the order of commands within a test decides which
 * pixels are expected.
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

// A selected inline picture of the given pixels (straight RGBA).
Session picture_of_pixels(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> rgba)
{
    Session session = text_session("ab");
    const auto png = render::encode_png_straight(std::move(rgba), width, height);
    // EXPECT and not ASSERT, because a GoogleTest ASSERT can't be used in a function that returns
    // a value.
    EXPECT_TRUE(execute(session, "insert.picture", picture_params(png)));
    // The three bytes of the anchor character, which stands before "ab" because text_session puts
    // the caret at 0.
    session.selection = Selection{doc::body_pos(0, 0), doc::body_pos(0, 3)};
    return session;
}

// Decodes the stored media afresh, so tests compare what was really encoded, four bytes a pixel as
// RGBA. A picture that fails to decode gives an empty vector, which equals no expected list; an
// object that is not a picture makes std::get throw.
std::vector<std::uint8_t> pixels_of(const Session& session)
{
    const auto& image = std::get<doc::InlineObject::Image>(object_in(session, 0, 0).value);
    const auto decoded = render::decode_picture(**session.document.media->get(image.media), {});
    return decoded ? decoded->rgba : std::vector<std::uint8_t>{};
}

// Each case applies grayscale first and the mode under test second. The edited picture must then
// name the unedited one as its base, and a reset must bring back that same media name however many
// modes came between.
TEST(PictureEdit, ColourModesStartFromTheBasePicture)
{
    // White, black and the two middle greys, each with an alpha of its own so that a mode touching
    // transparency would show. 127 and 128 stand on either side of the black and white threshold:
    // one goes to 0, the other to 255.
    const std::vector<std::uint8_t> source = {255, 255, 255, 200, 0, 0, 0, 255, 127, 127, 127, 255, 128, 128, 128, 9};
    struct Case {
        json::Value params;
        std::vector<std::uint8_t> expected;
    };
    // The tint values are three fifths of the source plus 23, 36 and 87 for red, green and blue:
    // 127 gives 76 + 23 = 99, 76 + 36 = 112 and 76 + 87 = 163. Washout lifts black to 165 and
    // leaves white alone.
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
        // A case that gives back the source pixels is not held to a new media name or to an entry
        // among the bases.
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
    // Red starts and green ends each band of 64 levels: 0 and 63, 64 and 127, 128 and 191, 192 and
    // 255. Posterizing must therefore bring both to the same step of 0, 85, 170 or 255. Blue at 10
    // falls to 0, and alpha 77 must come through untouched.
    std::vector<std::uint8_t> ramp;
    for (int i = 0; i < 4; ++i)
        ramp.insert(ramp.end(), {static_cast<std::uint8_t>(i * 64), static_cast<std::uint8_t>(63 + i * 64), 10, 77});
    Session session = picture_of_pixels(4, 1, ramp);
    ASSERT_TRUE(execute(session, "picture.effects", json::Value::object({{"effect", "posterize"}})));
    EXPECT_EQ(pixels_of(session), (std::vector<std::uint8_t>{0, 0, 0, 77, 85, 85, 0, 77, 170, 170, 0, 77, 255, 255, 0, 77}));
    // Effects build on the current picture, unlike the colour modes. Inverting twice gives back
    // the posterized pixels; had each started from the base, the ramp would show through again.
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
    // The limit holds for the longer side, and a picture already within it is not enlarged. 10 is
    // raised to 32, so 400 x 300 becomes 32 x 24. With 32, 3 x 1000 would be a tenth of a pixel
    // wide and is kept at 1. A negative number or a string counts as no limit given and falls back
    // to 1600, so 2000 x 10 becomes 1600 x 8. 40.9 is cut to 40.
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
        // Null stands for a call without the parameter, so the key is left out altogether.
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

// The picture has a valid header and no pixel data, so a command that went on to decode it could
// not succeed. The exact message shows that the size announced in the header is what stopped it.
TEST(PictureEdit, PicturesTooLargeToEditAreRefusedBeforeDecoding)
{
    Session session = text_session("ab");
    doc::InlineObject::Image image;
    // Put into the document directly, without insert.picture, so that the edit commands are the
    // first to judge its size: 10000 x 8001 is 80,010,000 pixels.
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
        // A refused edit must not leave a new picture in the media store.
        EXPECT_EQ(session.document.media->size(), 1U);
    }
}

}
}

namespace calvera::engine {
namespace {

using namespace objects_fixtures;

// One session goes through the whole chain, so each step relies on what the one before left.
// Removing the background and recolouring build on each other, while transparency goes back to the
// base and drops both.
TEST(PictureEdit, RecolourTransparencyAndBackground)
{
    // A 4 × 3 picture: a white border around two red pixels, one of them white-ish inside the red.
    const std::array<std::uint8_t, 4> white = {255, 255, 255, 255};
    const std::array<std::uint8_t, 4> red = {200, 0, 0, 255};
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            // Row 1, columns 1 and 2, which are pixels 1 * 4 + 1 = 5 and 6 in the checks below.
            // White surrounds them on all sides.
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
    // The spaces and the # are accepted round the six digits. Only the colour is replaced: alpha
    // keeps the shape that the background removal cut out.
    ASSERT_TRUE(execute(session, "picture.iconColor", json::Value::object({{"color", " #00FF00 "}})));
    pixels = pixels_of(session);
    EXPECT_EQ(pixels[0 * 4 + 1], 0xFF) << "transparent pixels take the colour too";
    EXPECT_EQ(pixels[0 * 4 + 3], 0);
    EXPECT_EQ(pixels[5 * 4 + 1], 0xFF);
    // Five digits, a word and a number that is not a string are all refused with one message, and
    // the picture stays as the last good command left it for the steps below.
    for (const json::Value& colour : {json::Value("12345"), json::Value("auto"), json::Value(5)}) {
        const auto refused = execute(session, "picture.iconColor", json::Value::object({{"color", colour}}));
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message(), "bad parameters: `color` (RRGGBB) is required");
    }
    // Transparency starts from the base picture: the background comes back, half transparent.
    ASSERT_TRUE(execute(session, "picture.transparency", json::Value::object()));
    pixels = pixels_of(session);
    // Without a percent the command takes half: 255 / 2 is cut to 127. The red of 200 in pixel 5
    // shows that the green recolouring is gone as well.
    EXPECT_EQ(pixels[3], 127);
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels[5 * 4], 200);
    // A percent far past the range is clamped to full transparency, and alpha ends at 0.
    ASSERT_TRUE(execute(session, "picture.transparency", json::Value::object({{"percent", 1e9}})));
    EXPECT_EQ(pixels_of(session)[3], 0);
}

}
}

namespace calvera::engine {
namespace {

using namespace objects_fixtures;

// Works only when the object at the start is a graphic that carries a SmartArt outline; a picture
// or a plain shape there makes std::get throw.
const doc::SmartArtSpec& outline_in(const Session& session)
{
    return *std::get<doc::InlineObject::Graphic>(object_in(session, 0, 0).value).graphic->smartArt;
}

// Reduces an outline to its depths, in order, so that one comparison shows how a whole branch
// moved.
std::vector<int> levels_of(const doc::SmartArtSpec& spec)
{
    std::vector<int> levels;
    for (const auto& item : spec.items)
        levels.push_back(item.level);
    return levels;
}

// Goes through the enum's own names, so a layout added there is tested without a change to the
// loop. No items are given, so both the outline and the drawing made from it must come from the
// layout's sample.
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
    // The message spells out the layouts in order, so this text has to follow when a name is added
    // or moved.
    const auto unknown = execute(session, "insert.smartArt", json::Value::object({{"layout", "spiral"}}));
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().message(), "bad parameters: unknown layout `spiral`: "
                                         "basicList|process|cycle|hierarchy|pyramid|radial|matrix|venn");
}

TEST(SmartArt, OutlineEditingMovesWholeBranches)
{
    Session session = text_session("ab");
    // Leading tabs set the level of a string item and are taken off its text, while an object item
    // gives its level outright. Four tabs before "Deep" ask for level 4, but it follows "Child" at
    // level 1 and so is held to 2.
    json::Value items = json::Value::array({json::Value("Top"), json::Value("\tChild"), json::Value("\t\t\t\tDeep"),
                                            json::Value::object({{"text", "Next"}, {"level", 0}})});
    ASSERT_TRUE(execute(session, "insert.smartArt", json::Value::object({{"items", items}, {"colors", "Colorful"}})));
    EXPECT_EQ(levels_of(outline_in(session)), (std::vector<int>{0, 1, 2, 0})) << "a level at most one deeper";
    EXPECT_EQ(outline_in(session).items[1].text, "Child");
    EXPECT_EQ(outline_in(session).colors, doc::SmartArtColors::Colorful);

    // Promoting "Child" takes "Deep" with it: 0 1 2 0 becomes 0 0 1 0. Demoting the same index
    // undoes that exactly, since "Top" stands before it at its level.
    ASSERT_TRUE(execute(session, "smartArt.promote", json::Value::object({{"index", 1}})));
    EXPECT_EQ(levels_of(outline_in(session)), (std::vector<int>{0, 0, 1, 0}));
    ASSERT_TRUE(execute(session, "smartArt.demote", json::Value::object({{"index", 1}})));
    EXPECT_EQ(levels_of(outline_in(session)), (std::vector<int>{0, 1, 2, 0}));
    const auto top = execute(session, "smartArt.promote", json::Value::object({{"index", 0}}));
    ASSERT_FALSE(top);
    EXPECT_EQ(top.error().message(), "this item is already at the top level");
    // Index 0 has no item before it that could become its parent.
    const auto first = execute(session, "smartArt.demote", json::Value::object({{"index", 0}}));
    ASSERT_FALSE(first);
    EXPECT_EQ(first.error().message(), "this item can't go down a level (it needs an item before it at its level)");
    const auto beyond = execute(session, "smartArt.demote", json::Value::object({{"index", 9}}));
    ASSERT_FALSE(beyond);
    EXPECT_EQ(beyond.error().message(), "bad parameters: no item 9: the graphic has 4 items");

    // The branch of "Top" is items 0 to 2, so the new item lands at index 3 and not at 1, where it
    // would cut "Top" off from its children.
    ASSERT_TRUE(execute(session, "smartArt.addShape", json::Value::object({{"after", 0}, {"text", "Added"}})));
    EXPECT_EQ(outline_in(session).items[3].text, "Added") << "after the anchor's whole branch";
    ASSERT_TRUE(execute(session, "smartArt.addShape", json::Value::object({{"after", 0}, {"below", true}})));
    // An item added below the anchor becomes its first child, ahead of the "Child" branch. As the
    // last child it would give 0 1 2 1 0 0.
    EXPECT_EQ(levels_of(outline_in(session)), (std::vector<int>{0, 1, 1, 2, 0, 0}));
    ASSERT_TRUE(execute(session, "smartArt.layout", json::Value::object({{"layout", "hierarchy"}})));
    // Reset puts the colours back from Colorful to Accent1 but keeps the layout, which is why the
    // layout is changed just before it.
    ASSERT_TRUE(execute(session, "smartArt.reset", json::Value::object()));
    EXPECT_EQ(outline_in(session).colors, doc::SmartArtColors::Accent1);
    EXPECT_EQ(outline_in(session).layout, doc::SmartArtLayout::Hierarchy);
    EXPECT_EQ(last_undo_label(session), "Reset Graphic");

    // The text pane command answers with a value and must not add an undo step.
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
    // Brightness is a percentage of 255 added to each colour: 10 adds 25.5, so 10 becomes 35 and
    // 250 stops at 255. It leaves alpha alone, whereas contrast at -100 brings all four channels
    // to 127. The last case passes a bare number in place of an object, which reads as no
    // correction at all.
    const Case cases[] = {
        {json::Value::object({{"brightness", 100}}), {255, 255, 255, 255, 255, 255, 255, 128}},
        {json::Value::object({{"brightness", 150}}), {255, 255, 255, 255, 255, 255, 255, 128}},
        {json::Value::object({{"brightness", -100}}), {0, 0, 0, 255, 0, 0, 0, 128}},
        {json::Value::object({{"brightness", 10}}), {35, 125, 225, 255, 255, 25, 55, 128}},
        {json::Value::object({{"brightness", "20"}}), source},
        {json::Value::object({{"contrast", -100}}), {127, 127, 127, 127, 127, 127, 127, 127}},
        {json::Value(3), source},
    };
    // One session serves all the cases, which works only because each correction starts from the
    // base. The first turns both pixels white, and nothing could be recovered from that result.
    Session session = picture_of_pixels(2, 1, source);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params.to_compact());
        ASSERT_TRUE(execute(session, "picture.corrections", c.params));
        EXPECT_EQ(pixels_of(session), c.expected);
        EXPECT_EQ(last_undo_label(session), "Corrections");
    }
    ASSERT_TRUE(execute(session, "picture.border", json::Value::object()));
    // A border without a width is 4 pixels on each side, so 2 x 1 grows to 10 x 9.
    ASSERT_EQ(pixels_of(session).size(), std::size_t{10} * 9 * 4);
    ASSERT_TRUE(execute(session, "picture.corrections", json::Value::object()));
    EXPECT_EQ(pixels_of(session), source);
    // Sharpening and softening run, the size kept.
    for (const int sharpen : {100, -100, -25}) {
        ASSERT_TRUE(execute(session, "picture.corrections", json::Value::object({{"sharpen", sharpen}})));
        EXPECT_EQ(pixels_of(session).size(), source.size());
    }
}

// The size of the stored picture in pixels, as opposed to object_size, which gives the box it is
// shown in. An unreadable picture gives 0 x 0, which matches no expected size.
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
    // A missing style, one in the wrong case and one that is not a string all give the default, a
    // white frame of 4 pixels: 100 + 2 * 4 = 108. Border widths are held between 1 and 200, so 0
    // gives 102 and 500 gives 500, but a negative width or a string falls back to 4. 2.9 is cut to
    // 2. A colour that can't be read becomes black, while extra # signs and capitals don't matter.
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
    // 10 + 2 * 2 = 14, then 14 + 2 * 3 = 20. Had the second border started from the base as
    // corrections do, the result would be 16.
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
    // Byte for byte the same file: changing a picture stores it without decoding and encoding it
    // again, unlike the edits above.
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
    // Parameters that can't be read are BadParams, while bytes that arrive whole but can't be used
    // as a picture are Failed. A valid PNG header of 30000 x 30000 gets the same answer as a RIFF
    // start cut off after two more bytes.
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
        // Compared through text(), so the expected strings have no "bad parameters: " in front, as
        // those checked through message() do.
        EXPECT_EQ(result.error().text(), r.text);
    }
}

}
}
