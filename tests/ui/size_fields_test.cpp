// The Size groups' fields: which side each edits, its range, the parameters it sends, the value it
// shows for the selected object, and one undo step for a drag.

#include "doc/construct.h"
#include "engine/executor.h"
#include "engine/session.h"
#include "ui/ribbon/ribbon_catalogue.h"
#include "ui/ribbon/size_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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
    };
    const Case cases[] = {
        {"Picture Format", "picture.width", "picture.height"},
        {"Shape Format", "shape.width", "shape.height"},
        {"Chart Design", "chart.height", "chart.width"},
        {"SmartArt Design", "smartArt.width", "smartArt.height"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        const auto groups = catalogue_groups(c.tab);
        ASSERT_FALSE(groups.empty());
        const CatalogueGroup& size = groups.back();
        EXPECT_EQ(size.key, "Size");
        ASSERT_EQ(size.items.size(), 2u);
        EXPECT_EQ(size.items[0].state_key, c.first);
        EXPECT_EQ(size.items[1].state_key, c.second);
        EXPECT_EQ(catalogue_item_key(size.items[0]), "size:" + std::string(c.first));
    }
}

class SizeFieldSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(engine::execute(s, "insert.shape", json::Value::object({{"kind", "rectangle"}})));
        (void)engine::execute(s, "select.objects", json::Value::object());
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
    EXPECT_EQ(size_field_value(*width, s), size->first);
    EXPECT_EQ(size_field_value(*height, s), size->second);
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
    const std::size_t steps = s.undo_stack.size();
    // The first change of the drag makes a step; the ones after it ask to join it.
    for (const float w : {101.0f, 102.0f, 103.0f}) {
        if (w != 101.0f)
            s.join_next = true;
        ASSERT_TRUE(engine::execute(s, "picture.size", size_field_params(*width, w)));
    }
    EXPECT_FLOAT_EQ(selected_object_size(s)->first, 103);
    EXPECT_FLOAT_EQ(selected_object_size(s)->second, before->second) << "a shape's field takes its side alone";
    EXPECT_EQ(s.undo_stack.size(), steps + 1);
    ASSERT_TRUE(engine::execute(s, "edit.undo", json::Value::object()));
    (void)engine::execute(s, "select.objects", json::Value::object());
    EXPECT_FLOAT_EQ(selected_object_size(s)->first, before->first);
}

}
}
