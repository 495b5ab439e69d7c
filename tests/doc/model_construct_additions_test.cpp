// What a document gains after it is built: stories under free ids, media under free names, and
// custom properties.

#include "model_construct_fixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

using namespace model_construct_fixtures;

TEST(AddPart, TakesTheNextFreeId)
{
    // Writes the parts straight into the map, so that a case can set up ids which add_part would
    // not hand out itself.
    const auto with_ids = [](std::vector<std::uint32_t> ids) {
        Document doc = new_document();
        for (auto id : ids)
            doc.parts.make_mut().insert_or_assign(id, Part{PartKind::Header, {para("")}, {}});
        return doc;
    };
    struct Case {
        const char* name;
        std::vector<std::uint32_t> ids;
        std::uint32_t want;
    };
    const std::uint32_t max = std::numeric_limits<std::uint32_t>::max();
    // Normally the new id is one above the largest, even when lower ids are free: {1, 2, 5} gives
    // 6, not 3. With the maximum in use that sum would overflow, so the lowest gap from 1 upwards
    // is taken.
    const Case cases[] = {
        {"none", {}, 1},
        {"after the largest", {1, 2, 5}, 6},
        {"gap below the maximum", {1, 2, max}, 3},
        {"gap at one", {4, max}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Document doc = with_ids(c.ids);
        const std::uint32_t id = MUST(add_part(doc, PartKind::Comment, {}));
        EXPECT_EQ(id, c.want);
        ASSERT_EQ(doc.parts->get(id)->blocks.size(), 1u);  // an empty list gets a paragraph
        EXPECT_EQ(doc.parts->get(id)->kind, PartKind::Comment);
    }
}

TEST(AddMedia, ReusesIdenticalBytesAndFindsAFreeName)
{
    Document doc = new_document();
    const auto png = base::make_bytes({1, 2, 3});
    EXPECT_EQ(add_media(doc, png, "png"), "image1.png");
    // A separate buffer with equal bytes, so the match is by content and not by handle.
    EXPECT_EQ(add_media(doc, base::make_bytes({1, 2, 3}), "png"), "image1.png");
    EXPECT_EQ(doc.media->size(), 1u);

    // The highest image number decides: image2.png leads to image3.png although image1.png is
    // free, and logo.gif has no influence.
    Document named = new_document();
    named.media.make_mut().insert_or_assign("image2.png", base::make_bytes({9}));
    named.media.make_mut().insert_or_assign("logo.gif", base::make_bytes({8}));
    EXPECT_EQ(add_media(named, base::make_bytes({7}), "png"), "image3.png");
}

TEST(SetCustomProp, MatchesNamesWithoutCase)
{
    Document doc = new_document();
    // Setting it under another case keeps the stored spelling and position, but replaces both the
    // value and the type, from "i4" to "lpwstr".
    doc.customProps.make_mut().push_back({"status", "i4", "1"});
    set_custom_prop(doc, "STATUS", "done");
    set_custom_prop(doc, "Other", "x");
    ASSERT_EQ(doc.customProps->size(), 2u);
    EXPECT_EQ((*doc.customProps)[0], (CustomProp{"status", "lpwstr", "done"}));
    EXPECT_EQ((*doc.customProps)[1], (CustomProp{"Other", "lpwstr", "x"}));
}
