/*
 * Checks label text cleaning, the numbering of object kinds, and the sharing of large records
 * between copies. The label tests count characters, not bytes, and cover control characters and
 * malformed text. The kind test ties variant order, enum values and JSON names together, so those
 * three have to change in step.
 */
#include "core_inline_object_fixtures.h"

#include <gtest/gtest.h>

using namespace core_inline_object_fixtures;

namespace {

// Appends whole pieces, so a multi-byte character is never split.
std::string repeat(std::string_view piece, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += piece;
    return out;
}

TEST(SanitizeLabelText, CleansAsTheRuleSays)
{
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    };
    // The 1020-character window comes before trimming, so "abc" behind 1020 blanks is lost.
    // Trimming also has to follow the cut: 254 letters, a blank and "z" are cut to 255 characters,
    // and dropping the blank then leaves 254. The 255 limit counts characters, so 300 two-byte
    // letters shrink to 510 bytes. "a\x7F" "b" is split because the hex escape would otherwise
    // swallow the b.
    const Case cases[] = {
        {"empty", "", ""},
        {"tab, letters, line feed", "\tab\n", "ab"},
        {"300 letters keep 255", std::string(300, 'x'), std::string(255, 'x')},
        {"only the first 1020 characters are looked at", std::string(1020, ' ') + "abc", ""},
        {"next line control becomes a space", "a\u0085b", "a b"},
        {"delete becomes a space", "a\x7F" "b", "a b"},
        {"255 letters, spaces, more letters", std::string(255, 'y') + "   zzz", std::string(255, 'y')},
        {"trailing blanks after the cut are trimmed", std::string(254, 'y') + " z", std::string(254, 'y')},
        {"Unicode white space is trimmed", "\u3000\u00A0label\u2003", "label"},
        {"characters, not bytes", repeat("\u0628", 300), repeat("\u0628", 255)},
        {"invalid bytes become replacement characters", "a\xFF", "a\uFFFD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sanitize_label_text(c.in), c.out);
    }
}

TEST(LabelPrefixChars, TakesCharactersAndBlanksControls)
{
    EXPECT_EQ(label_prefix_chars("\u0628\u062A\u062B", 2), "\u0628\u062A");
    // Unlike sanitize_label_text, this keeps the blank that replaces the trailing control. A count
    // beyond the text's end takes what there is.
    EXPECT_EQ(label_prefix_chars("a\x1F" "b\u009F", 10), "a b ");
    EXPECT_EQ(label_prefix_chars("abc", 0), "");
}

TEST(InlineObject, KindFollowsTheVariantOrder)
{
    const InlineObject objects[] = {
        {InlineObject::Image{}},        {InlineObject::Graphic{}},       {InlineObject::Shape{}},
        {InlineObject::Group{}},        {InlineObject::Field{}},         {InlineObject::FieldStart{}},
        {InlineObject::FieldEnd{}},     {InlineObject::ControlStart{}},  {InlineObject::ControlEnd{}},
        {InlineObject::NoteRef{}},      {InlineObject::BookmarkStart{}}, {InlineObject::BookmarkEnd{}},
        {InlineObject::CommentStart{}}, {InlineObject::CommentEnd{}},    {InlineObject::PermStart{}},
        {InlineObject::PermEnd{}},      {InlineObject::Equation{}},      {InlineObject::Ruby{}},
        {InlineObject::Opaque{}},
    };
    const char* expected[] = {"image",     "graphic",      "shape",      "group",        "field",
                              "fieldStart", "fieldEnd",    "controlStart", "controlEnd", "noteRef",
                              "bookmarkStart", "bookmarkEnd", "commentStart", "commentEnd", "permStart",
                              "permEnd",   "equation",     "ruby",       "opaque"};
    // Both arrays are read with one index below, so unequal lengths must stop the test first.
    ASSERT_EQ(std::size(objects), std::size(expected));
    for (std::size_t i = 0; i < std::size(objects); ++i) {
        SCOPED_TRACE(expected[i]);
        // A new alternative in the middle shifts the kinds after it, so the enum and its names
        // need the same insertion.
        EXPECT_EQ(static_cast<std::size_t>(objects[i].kind()), i);
        EXPECT_EQ(calvera::json::enum_name(objects[i].kind()), expected[i]);
    }
}

TEST(InlineObject, CopiesShareLargeRecordsUntilReplaced)
{
    const InlineObject original = shape_with_freeform(Freeform{.w = 10, .h = 10, .paths = {{.pts = {{1, 2}, {3, 4}}}}});
    InlineObject copy = original;
    const auto& a = std::get<InlineObject::Shape>(original.value);
    auto& b = std::get<InlineObject::Shape>(copy.value);
    // Copying the object copies handles only; outline and wrap polygon stay one record each.
    EXPECT_TRUE(b.freeform.shares_with(a.freeform));
    EXPECT_TRUE(b.placement.wrapPolygon.shares_with(a.placement.wrapPolygon));

    // A change builds a new record and replaces the handle.
    Freeform changed = *b.freeform;
    // Changes a separate copy, since writing into the shared record would alter the original as
    // well.
    changed.paths[0].pts.push_back({5, 6});
    b.freeform = Shared<Freeform>(std::move(changed));
    EXPECT_FALSE(b.freeform.shares_with(a.freeform));
    // The original still has its two points, while the copy now has three.
    EXPECT_EQ(a.freeform->paths[0].pts.size(), 2u);
    EXPECT_NE(copy, original);
}

}
