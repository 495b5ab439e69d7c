// The Size groups' fields: which side each edits, its range, the parameters it sends, the value it
// shows for the selected object, and one undo step for a drag.

#include "base/base64.h"
#include "doc/construct.h"
#include "engine/cmd/routines.h"
#include "engine/executor.h"
#include "engine/session.h"
#include "render/pixmap.h"
#include "ui/ribbon/ribbon_catalogue.h"
#include "ui/ribbon/size_fields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace calvera::ui {
namespace {

TEST(SizeFields, EachFieldEditsItsSideWithinItsRange)
{
    struct Case {
        std::string_view id;
        std::string_view key;
        float min;
        const char* params;  // for 120 pt
    };
    // The parameters are compared as text, so the keys must come out in alphabetical order:
    // height, lockAspect, width. Pictures send their side alone; shapes, charts and SmartArt also
    // send lockAspect as false, so that the other side stays as it is. The least value is 4 for
    // pictures and shapes and 36 for charts and SmartArt.
    const Case cases[] = {
        {"picture.width", "width", 4, R"({"width":120.0})"},
        {"picture.height", "height", 4, R"({"height":120.0})"},
        {"shape.width", "width", 4, R"({"lockAspect":false,"width":120.0})"},
        {"chart.height", "height", 36, R"({"height":120.0,"lockAspect":false})"},
        {"chart.width", "width", 36, R"({"lockAspect":false,"width":120.0})"},
        {"smartArt.height", "height", 36, R"({"height":120.0,"lockAspect":false})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const SizeFieldSpec* spec = size_field_spec(c.id);
        // A missing spec ends the whole test here, before the pointer is used below; the rows
        // after it are then not run.
        ASSERT_NE(spec, nullptr);
        EXPECT_EQ(spec->key, c.key);
        EXPECT_FLOAT_EQ(spec->min, c.min);
        EXPECT_EQ(size_field_params(*spec, 120).to_compact(), c.params);
    }
    EXPECT_EQ(size_field_spec("picture.depth"), nullptr);
    // A value that is no number goes as null, which the command refuses, rather than as a number.
    const SizeFieldSpec* width = size_field_spec("shape.width");
    ASSERT_NE(width, nullptr);
    EXPECT_EQ(size_field_params(*width, std::numeric_limits<float>::quiet_NaN()).to_compact(),
              R"({"lockAspect":false,"width":null})");
}

TEST(SizeFields, TheTabsShowWidthBeforeHeightButTheChartHeightFirst)
{
    struct Case {
        std::string_view tab;
        std::string_view first, second;
        std::size_t items;  // the picture's crop and alt text and the shape's rotation follow
    };
    const Case cases[] = {
        {"Picture Format", "picture.width", "picture.height", 9},
        {"Shape Format", "shape.width", "shape.height", 3},
        {"Chart Design", "chart.height", "chart.width", 2},
        {"SmartArt Design", "smartArt.width", "smartArt.height", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        const auto groups = catalogue_groups(c.tab);
        ASSERT_FALSE(groups.empty());
        // The Size group has to be the last one of its tab, since this test and the layout test
        // below both find it with back().
        const CatalogueGroup& size = groups.back();
        EXPECT_EQ(size.key, "Size");
        // Checked before items 0 and 1 are read. The count also fails when an item is added to the
        // group, so the table has to be updated with it.
        ASSERT_EQ(size.items.size(), c.items);
        EXPECT_EQ(size.items[0].state_key, c.first);
        EXPECT_EQ(size.items[1].state_key, c.second);
        EXPECT_EQ(catalogue_item_key(size.items[0]), "size:" + std::string(c.first));
    }
}

// Every text as wide as its letters, 6 px each.
float letters(float, std::string_view text, bool) { return 6.0f * static_cast<float>(text.size()); }

// Lays out each group from the left and then mirrored, and follows the placed items with a running
// edge. The items come back as one list, row after row, so k runs on through the rows while the
// edge starts again at the lead for each.
TEST(SizeFields, ThePictureAndShapeGroupsStandInRowsMirroredInArabic)
{
    struct Case {
        std::string_view tab;
        std::vector<std::vector<std::string>> rows;  // item keys, leading edge first
    };
    // This item's key is its command followed by its parameters. The sides stand here as left,
    // top, right, bottom, not in the alphabetical order that to_compact gives, so the text must
    // match the catalogue's exactly.
    const std::string reset = R"(picture.crop{"left":0,"top":0,"right":0,"bottom":0})";
    const Case cases[] = {
        {"Picture Format",
         {{"size:picture.width", "size:picture.height"},
          {"ui.crop", "size:crop.left", "size:crop.top", "size:crop.right", "size:crop.bottom", reset},
          {"size:picture.altText"}}},
        {"Shape Format", {{"size:shape.width", "size:shape.height"}, {"size:shape.rotation"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        const CatalogueGroup& size = catalogue_groups(c.tab).back();
        ASSERT_EQ(size.arrangement, GroupArrangement::Rows);
        for (const bool rtl : {false, true}) {
            SCOPED_TRACE(rtl ? "right to left" : "left to right");
            // The lead is the edge that reading starts from: the left end of the group at 100, or
            // its right end at 500 when mirrored.
            const float lead = rtl ? 500.0f : 100.0f;
            const GroupContent content = lay_out_group(size, RibbonGroupLevel::Full, letters, lead, 10, rtl);
            std::size_t k = 0;
            float widest = 0;
            for (std::size_t row = 0; row < c.rows.size(); ++row) {
                // The first row starts at the 10 passed to the layout, and each further row is one
                // row height and one gap lower.
                const float top = 10 + static_cast<float>(row) * (kGroupRowHeight + kGroupRowGap);
                float edge = lead;
                for (const std::string& key : c.rows[row]) {
                    // Stops the test before k runs past the end when the layout has placed fewer
                    // items than the table lists.
                    ASSERT_LT(k, content.items.size());
                    const PlacedItem& placed = content.items[k++];
                    // A placed item holds only an index into the group's items, so its key has to
                    // be looked up there.
                    EXPECT_EQ(catalogue_item_key(size.items[placed.index]), key);
                    EXPECT_FLOAT_EQ(placed.rect.min.y, top) << key;
                    EXPECT_FLOAT_EQ(placed.rect.height(), kGroupRowHeight) << key;
                    // Items follow each other 1 px apart from the leading edge.
                    const float start = rtl ? placed.rect.max.x : placed.rect.min.x;
                    EXPECT_FLOAT_EQ(start, edge) << key;
                    // Mirrored, the next item ends where this one begins, so the edge moves left
                    // from min.x; otherwise it moves right from max.x.
                    edge = rtl ? placed.rect.min.x - kItemSpacing : placed.rect.max.x + kItemSpacing;
                }
                // The edge has gone one spacing beyond the last item, and that is taken off. Items
                // 60 and 40 wide at a spacing of 1 leave the edge 102 from the lead, so the row is
                // 101 wide. The absolute value makes this hold for mirrored rows, where the edge
                // lies left of the lead.
                widest = std::max(widest, std::abs(edge - lead) - kItemSpacing);
            }
            // The rows above must account for each placed item; one too many would otherwise go
            // unseen.
            EXPECT_EQ(k, content.items.size());
            EXPECT_FLOAT_EQ(content.width, widest) << "as wide as the widest row";
            // Rows have one gap fewer than there are rows, hence the gap taken off. All the rows
            // together must fit in the height of one large item.
            EXPECT_LE(static_cast<float>(c.rows.size()) * (kGroupRowHeight + kGroupRowGap) - kGroupRowGap,
                      kLargeItemHeight);
        }
    }
}

// The field's percent is divided by 100 and held between 0 and 0.45 for its own edge, so 12 gives
// 0.12 and 50 gives 0.45. The other three edges are copied from the crop passed in, because the
// parameters name all four.
TEST(SizeFields, ACropFieldSendsEveryEdgeWithItsOwnKeptInRange)
{
    // The order is left, top, right, bottom, and the index from crop_edge counts in that order.
    const std::array<float, 4> crop{0.1f, 0.2f, 0.3f, 0.05f};
    struct Case {
        std::string_view key;
        float percent;
        const char* params;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"crop.left", 12, R"({"bottom":0.05,"left":0.12,"right":0.3,"top":0.2})"},
        {"crop.top", 50, R"({"bottom":0.05,"left":0.1,"right":0.3,"top":0.45})"},    // past 45 %: 0.45
        {"crop.right", -5, R"({"bottom":0.05,"left":0.1,"right":0.0,"top":0.2})"},   // below 0: 0
        {"crop.bottom", nan, R"({"bottom":null,"left":0.1,"right":0.3,"top":0.2})"},  // no number: null
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const auto edge = crop_edge(c.key);
        ASSERT_TRUE(edge);
        json::Value params = crop_field_params(crop, *edge, c.percent);
        // The fractions come from floats; compare them as the command reads them.
        for (const char* side : {"left", "top", "right", "bottom"}) {
            const json::Value* v = params.get(side);
            ASSERT_TRUE(v) << side;
            // As a double, 0.1f is about 0.1000000015 and would print with all its digits.
            // Rounding to three places makes it 0.1 again. A null is left alone, so the row
            // without a number still compares as null.
            if (v->is_number())
                params.set(side, json::Value(std::round(*v->as_f64() * 1000) / 1000));
        }
        EXPECT_EQ(params.to_compact(), c.params);
    }
    // A key that names no crop edge gives no index, even when it belongs to another size field.
    EXPECT_FALSE(crop_edge("crop.middle"));
    EXPECT_FALSE(crop_edge("shape.width"));
    EXPECT_EQ(rotation_field_params(30).to_compact(), R"({"degrees":30.0})");
    EXPECT_EQ(rotation_field_params(nan).to_compact(), R"({"degrees":null})");
}

// Gives each test a new document holding one rectangle, already selected, because the field
// functions read their values from the session's selection.
class SizeFieldSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(engine::execute(s, "insert.shape", json::Value::object({{"kind", "rectangle"}})));
        (void)engine::execute(s, "select.objects", json::Value::object());
        // The result of select.objects is ignored above, so this is what proves that the shape is
        // selected. When it fails, the test body does not run.
        ASSERT_TRUE(selected_object_size(s));
    }

    engine::Session s = engine::session_new(doc::new_document());
};

TEST_F(SizeFieldSession, AFieldShowsTheSelectedObjectsSide)
{
    const auto size = selected_object_size(s);
    const SizeFieldSpec* width = size_field_spec("shape.width");
    const SizeFieldSpec* height = size_field_spec("shape.height");
    ASSERT_TRUE(width && height);
    // The pair holds the width first and the height second. Comparing the optional itself also
    // fails when the field has no value.
    EXPECT_EQ(size_field_value(*width, s), size->first);
    EXPECT_EQ(size_field_value(*height, s), size->second);
    // 1 pt is below the field's least value of 4. The parameters are built and the command accepts
    // them all the same, so the range is not enforced on this path.
    ASSERT_TRUE(engine::execute(s, "picture.size", size_field_params(*width, 1)));
    // The object may be narrower than the field's least value; the field shows its least.
    const auto after = selected_object_size(s);
    ASSERT_TRUE(after);
    EXPECT_GE(*size_field_value(*width, s), width->min);
    EXPECT_FALSE(size_field_value(*width, engine::session_new(doc::new_document())))
        << "no selected object, no value";
}

TEST_F(SizeFieldSession, TheChangesOfOneDragAreOneUndoStep)
{
    const auto before = selected_object_size(s);
    const SizeFieldSpec* width = size_field_spec("shape.width");
    ASSERT_NE(width, nullptr);
    // Counted after SetUp, so the steps made by inserting the shape are not taken for the drag's.
    const std::size_t steps = s.undo_stack.size();
    // The first change of the drag makes a step; the ones after it ask to join it.
    for (const float w : {101.0f, 102.0f, 103.0f}) {
        // The request to join is made again before each later change. Without it a change would be
        // a step of its own, and the drag would need three undos.
        if (w != 101.0f)
            s.join_next = true;
        ASSERT_TRUE(engine::execute(s, "picture.size", size_field_params(*width, w)));
    }
    EXPECT_FLOAT_EQ(selected_object_size(s)->first, 103);
    EXPECT_FLOAT_EQ(selected_object_size(s)->second, before->second) << "a shape's field takes its side alone";
    EXPECT_EQ(s.undo_stack.size(), steps + 1);
    // One undo has to go back to the width before 101, not to 102. The object is then selected
    // again, since its size is read through the selection.
    ASSERT_TRUE(engine::execute(s, "edit.undo", json::Value::object()));
    (void)engine::execute(s, "select.objects", json::Value::object());
    EXPECT_FLOAT_EQ(selected_object_size(s)->first, before->first);
}

TEST_F(SizeFieldSession, TheRotationFieldReadsAndTurnsTheShape)
{
    // An unturned shape has the angle 0, not no angle: an empty optional would fail this
    // comparison.
    EXPECT_EQ(selected_object_rotation(s), 0.0f);
    ASSERT_TRUE(engine::execute(s, "arrange.rotation", rotation_field_params(30)));
    EXPECT_FLOAT_EQ(*selected_object_rotation(s), 30);
    // The command keeps angles within a turn, and the field shows what it kept.
    ASSERT_TRUE(engine::execute(s, "arrange.rotation", rotation_field_params(370)));
    // The angle is set, not added to the 30 before it: 370 less one turn of 360 is 10, where
    // adding would have given 40.
    EXPECT_FLOAT_EQ(*selected_object_rotation(s), 10);
    EXPECT_FALSE(selected_picture_crop(s)) << "a shape has no crop";
    EXPECT_FALSE(selected_picture_text(s)) << "nor a picture's alternative text";
}

// Two pasted pictures side by side in one paragraph.
class PictureFields : public ::testing::Test {
protected:
    void SetUp() override
    {
        render::Pixmap square;
        square.width = 40;
        square.height = 30;
        // Four bytes for each pixel, 40 × 30 × 4 = 4800 in all, each of them 200.
        square.data.assign(std::size_t{40} * 30 * 4, 200);
        const std::string png = base::base64_encode(render::encode_png(square));
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(engine::execute(s, "edit.pasteSpecial", json::Value::object({{"as", "png"}, {"picture", png}})));
            // After a paste the focus stands just behind the new picture. The second picture goes
            // in after the first, so the first end stays valid.
            ends.push_back(s.selection.focus);
        }
    }

    // Selects the picture whose anchor ends at `end`, as the three bytes of its character.
    void select(const doc::Pos& end)
    {
        doc::Pos start = end;
        // Offsets count bytes, so the start lies 3 before the end. Only positions recorded in ends
        // should be passed, as a smaller offset has no picture before it.
        start.off -= 3;
        ASSERT_TRUE(engine::execute(s, "select.range", json::Value::object({{"anchor", engine::pos_value(start)},
                                                                            {"focus", engine::pos_value(end)}})));
    }

    engine::Session s = engine::session_new(doc::new_document());
    std::vector<doc::Pos> ends;
};

// Edits the first picture, then selects the second to see that neither the text nor the crop has
// reached it, and at last goes back to the first.
TEST_F(PictureFields, EachPictureHasItsOwnKeyTextAndCrop)
{
    select(ends[0]);
    ASSERT_TRUE(engine::execute(s, "picture.altText", json::Value::object({{"text", "First"}})));
    // Starts from a crop of four zeros and sets edge 0, the left one, to 20 percent, which is read
    // back below as 0.2 at index 0.
    ASSERT_TRUE(engine::execute(s, "picture.crop", crop_field_params({}, 0, 20)));
    const auto first = selected_picture_text(s);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->alt, "First");
    EXPECT_FLOAT_EQ((*selected_picture_crop(s))[0], 0.2f);

    select(ends[1]);
    const auto second = selected_picture_text(s);
    ASSERT_TRUE(second);
    EXPECT_NE(second->key, first->key) << "a text typed for one picture cannot reach the other";
    EXPECT_EQ(second->alt, "");
    EXPECT_EQ(*selected_picture_crop(s), (std::array<float, 4>{})) << "the other picture is uncropped";

    // Selecting the other picture in between must not change the key, or a text being typed could
    // no longer be matched to its picture.
    select(ends[0]);
    EXPECT_EQ(selected_picture_text(s)->key, first->key) << "the key names the picture, not the moment";
}

}
}
