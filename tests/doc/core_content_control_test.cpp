/*
 * Checks which locks leave a control's content editable, and that control equality tells apart
 * absent ids and different kinds.
 */
#include "doc/content_control.h"
#include "doc/model_fields.h"

#include <gtest/gtest.h>

using namespace calvera::doc;

// SdtLocked by itself leaves the content editable; the two locks that cover content stop it.
TEST(ControlLock, OnlyContentLocksStopEditing)
{
    struct Case {
        ControlLock lock;
        bool editable;
    };
    const Case cases[] = {
        {ControlLock::Unlocked, true},
        {ControlLock::SdtLocked, true},
        {ControlLock::ContentLocked, false},
        {ControlLock::SdtContentLocked, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.lock));
        EXPECT_EQ(control_content_editable(c.lock), c.editable);
    }
}

TEST(ContentControl, AbsentIdIsNotZero)
{
    ContentControl without;
    ContentControl zero;
    // Zero is a real id, so absence needs its own state.
    zero.id = 0;
    EXPECT_FALSE(without.id.has_value());
    EXPECT_NE(without, zero);
}

TEST(ContentControl, ComparesKindsByValue)
{
    ContentControl a;
    a.kind = ControlKind::DropDown{.items = {{"One", "1"}}, .lastValue = "1"};
    ContentControl b = a;
    EXPECT_EQ(a, b);
    // The copy owns its items: editing b must leave a unchanged, or the two would still be equal.
    std::get<ControlKind::DropDown>(b.kind.value).items[0].display = "Uno";
    EXPECT_NE(a, b);
    // The same items under another kind are another control.
    ContentControl c = a;
    c.kind = ControlKind::ComboBox{.items = {{"One", "1"}}, .lastValue = "1"};
    EXPECT_NE(a, c);
    EXPECT_TRUE(std::holds_alternative<ControlKind::RichText>(ContentControl{}.kind.value));
}
