/*
 * Runs each docx collection helper on small literal inputs and compares the whole result with a
 * literal. Most helpers take their input in one call and return a vector; the two collectors are
 * pulled one item at a time until they return nothing. The XML cases mix valid children with
 * wrongly named, unprefixed or incomplete ones, so one expected list shows both what is taken and
 * what is skipped. Limits are tested with more input than they allow.
 */
#include "read_fixture.h"

#include "docx/collect.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace calvera::docx {
namespace {

using test::parse_element;

std::string repeat(std::string_view piece, std::size_t count)
{
    std::string out;
    for (std::size_t i = 0; i < count; ++i)
        out += piece;
    return out;
}

TEST(CollectSectionColumns, ReadsWidthAndSpaceOfEachColumn)
{
    // Widths and spaces come out divided by 20: 1440 becomes 72 and 720 becomes 36. A negative
    // width gives 0, "1in" is read as 72 and an unreadable space as 0. The unprefixed col, the
    // w:space element and the loose text add no column.
    XmlNode cols = parse_element(
        "<w:cols><w:col w:w=\"1440\" w:space=\"720\"/><w:col w:w=\"-100\"/><col w:w=\"200\"/>"
        "<w:space w:w=\"1\"/><w:col w:w=\"1in\" w:space=\"x\"/>text</w:cols>");
    using Columns = std::vector<std::pair<float, float>>;
    EXPECT_EQ(collect_section_columns(cols.children, 45), (Columns{{72, 36}, {0, 0}, {72, 0}}));
}

TEST(CollectSectionColumns, StopsAtTheLimit)
{
    // Fifty valid columns against a limit of 45: the surplus is cut off and the call still
    // succeeds.
    XmlNode cols = parse_element("<w:cols>" + repeat("<w:col w:w=\"20\"/>", 50) + "</w:cols>");
    EXPECT_EQ(collect_section_columns(cols.children, 45).size(), 45u);
}

TEST(CollectPrintable, DropsControlsFromTheFirstCharacters)
{
    struct Case {
        std::string name;
        std::string text;
        std::size_t max;
        std::string expected;
    };
    // Literals are split after some hex escapes because an escape takes in every hex digit that
    // follows: without the split, the c after \xBC would become part of the number. In the "cut
    // before dropping" case the first 1024 characters are 1000 a's and 24 tabs, which leaves 1000.
    const Case cases[] = {
        {"tab and object character", "a\tb\xEF\xBF\xBC" "c", 1024, "abc"},
        {"C1 control and delete", "a\xC2\x85\x7F" "b", 1024, "ab"},
        {"arabic is kept", "\xD9\x82\xD8\xA7\xD9\x81", 1024, "\xD9\x82\xD8\xA7\xD9\x81"},
        {"cut in characters", std::string(2000, 'x'), 1024, std::string(1024, 'x')},
        // The limit counts characters before the controls go, so the b never comes in.
        {"cut before dropping", std::string(1000, 'a') + std::string(100, '\t') + "b", 1024, std::string(1000, 'a')},
        {"invalid bytes become a replacement character", "a\xFF" "b", 1024, "a\xEF\xBF\xBD" "b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(collect_printable(c.text, c.max), c.expected);
    }
}

TEST(ListItemCollector, YieldsEveryItemInOrderUpToTheLimit)
{
    // The first item's &#9; is a tab, which is dropped from the display text to give "OneUn". A
    // listItem with no attributes still yields an item of two empty strings and uses up one of the
    // three places; the unprefixed and the foreign element use none.
    XmlNode list = parse_element(
        "<w:dropDownList><w:listItem w:displayText=\"One&#9;Un\" w:value=\"1\"/><w:other w:value=\"no\"/>"
        "<listItem w:value=\"unprefixed\"/><w:listItem/><w:listItem w:value=\"3\"/><w:listItem w:value=\"4\"/>"
        "</w:dropDownList>");
    ListItemCollector collector(list.children, 3);
    std::vector<doc::ListItem> items;
    while (auto item = collector.next_list_item())
        items.push_back(std::move(*item));
    EXPECT_EQ(items, (std::vector<doc::ListItem>{{"OneUn", "1"}, {"", ""}, {"", "3"}}));
    // The item with value 4 is still unread, yet a call after the limit keeps returning nothing.
    EXPECT_FALSE(collector.next_list_item());
}

TEST(WrapPolygon, CollectsVerticesAndSkipsIncompleteOnes)
{
    // Three children yield no vertex: the lineTo without y, the one whose x is not a number, and
    // the element with another name. The other three keep their document order.
    XmlNode polygon = parse_element(
        "<wp:wrapPolygon><wp:start x=\"0\" y=\"0\"/><wp:lineTo x=\"10\"/><wp:lineTo x=\"100000\" y=\"-100000\"/>"
        "<wp:other x=\"1\" y=\"1\"/><wp:lineTo x=\"a\" y=\"2\"/><wp:lineTo x=\"5\" y=\"6\"/></wp:wrapPolygon>");
    using Raw = std::vector<std::array<std::int64_t, 2>>;
    auto raw = collect_wrap_polygon_points(polygon.children, 1025);
    // The collected values are 64-bit and unclamped, so 100000 is still whole here; the second
    // step brings it to 86400.
    EXPECT_EQ(raw, (Raw{{0, 0}, {100000, -100000}, {5, 6}}));
    using Clamped = std::vector<std::array<std::int32_t, 2>>;
    EXPECT_EQ(clamp_wrap_polygon_points(raw, 1024), (Clamped{{0, 0}, {86400, -86400}, {5, 6}}));
}

TEST(WrapPolygon, LimitsCountExaminedAndKeptVertices)
{
    // The skipped vertex still counts against the limit of examined elements.
    XmlNode polygon = parse_element("<wp:wrapPolygon><wp:start x=\"1\"/>" + repeat("<wp:lineTo x=\"1\" y=\"2\"/>", 1100) +
                                    "</wp:wrapPolygon>");
    // The 1025 examined elements are the start, which has no y, and 1024 of the 1100 lineTo
    // elements, so 1024 vertices remain.
    auto raw = collect_wrap_polygon_points(polygon.children, 1025);
    EXPECT_EQ(raw.size(), 1024u);
    // Makes 1025 vertices, one past the limit of the clamping step. The last one kept must still
    // be {1, 2}, which shows that the cut is at the end.
    raw.push_back({3, 4});
    auto clamped = clamp_wrap_polygon_points(raw, 1024);
    ASSERT_EQ(clamped.size(), 1024u);
    EXPECT_EQ(clamped.back(), (std::array<std::int32_t, 2>{1, 2}));

    // The clamp has to happen before narrowing to 32 bits; a plain cast of these extremes would
    // give unrelated small numbers.
    std::vector<std::array<std::int64_t, 2>> extreme = {{INT64_MAX, INT64_MIN}};
    EXPECT_EQ(clamp_wrap_polygon_points(extreme, 1024),
              (std::vector<std::array<std::int32_t, 2>>{{86400, -86400}}));
}

TEST(GuidHexDigits, DropsBracesAndDashesOnly)
{
    auto digits = [](std::string_view text) {
        auto bytes = guid_hex_digits(text);
        return std::string(bytes.begin(), bytes.end());
    };
    EXPECT_EQ(digits("{01234567-89AB-cdef-0123-456789ABCDEF}"), "0123456789ABcdef0123456789ABCDEF");
    // The space stays and the short length is accepted: the function only removes characters and
    // does not check that the rest are hex digits, so a caller can't rely on getting 32 of them.
    EXPECT_EQ(digits("{0123 4567}"), "0123 4567");
    EXPECT_EQ(digits(""), "");
}

// Builds a revision whose move name alone marks it as half of a move; the kind stays Insert,
// Delete or Format.
doc::Revision revision(doc::RevisionKind kind, bool move)
{
    doc::Revision r;
    r.kind = kind;
    if (move)
        r.move_name = doc::OptStr("m1");
    return r;
}

TEST(ParagraphMarkRevisionElements, NamesTheRevisionsAroundTheMark)
{
    using doc::RevisionKind;
    const std::vector<doc::Revision> revisions = {
        revision(RevisionKind::Insert, false), revision(RevisionKind::Delete, false),
        revision(RevisionKind::Insert, true),  revision(RevisionKind::Delete, true),
        revision(RevisionKind::Format, false),
    };
    using Refs = std::array<std::pair<RevisionRef, std::string_view>, 2>;
    using Out = std::vector<std::pair<std::uint32_t, std::string_view>>;
    struct Case {
        std::string name;
        RevisionRef ins;
        RevisionRef del;
        Out expected;
    };
    // Each reference is an index into the five revisions above. The name paired with it is used
    // for plain insertions and deletions and replaced by the move name when the revision has one.
    // Index 4 is a formatting revision and index 7 is past the end, so neither gives an element.
    const Case cases[] = {
        {"insertion and deletion", 0u, 1u, {{0, "w:ins"}, {1, "w:del"}}},
        {"both halves of moves", 2u, 3u, {{2, "w:moveTo"}, {3, "w:moveFrom"}}},
        {"formatting revision is left out", 0u, 4u, {{0, "w:ins"}}},
        {"reference past the list", 7u, std::nullopt, {}},
        {"no references", std::nullopt, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Refs refs = {{{c.ins, "w:ins"}, {c.del, "w:del"}}};
        EXPECT_EQ(paragraph_mark_revision_elements(refs, revisions), c.expected);
    }
}

TEST(MoveRevisionRefs, KeepsOnlyReferencesToMoves)
{
    using doc::RevisionKind;
    const std::vector<doc::Revision> revisions = {revision(RevisionKind::Insert, false),
                                                  revision(RevisionKind::Format, true)};
    using Refs = std::array<std::pair<RevisionRef, std::uint8_t>, 2>;
    using Out = std::vector<std::pair<std::uint32_t, std::uint8_t>>;
    // Index 1 is kept for its move name although its kind is Format, and index 0 is dropped for
    // lack of one. The second number of the pair passes through unchanged.
    EXPECT_EQ(move_revision_refs(Refs{{{1u, 0}, {0u, 1}}}, revisions), (Out{{1, 0}}));
    EXPECT_EQ(move_revision_refs(Refs{{{5u, 0}, {std::nullopt, 1}}}, revisions), Out{});
    // Two references to the same move are both kept, each with its own second number.
    EXPECT_EQ(move_revision_refs(Refs{{{1u, 0}, {1u, 1}}}, revisions), (Out{{1, 0}, {1, 1}}));
}

TEST(OffsetsBeforeChar, MovesBackByTheCharacterLength)
{
    // Each offset moves back by the character's length in UTF-8, and offsets smaller than that
    // length are dropped so that the unsigned subtraction can't wrap. With the two-byte U+00E9, 3
    // and 7 become 1 and 5, while 0 and 1 go.
    const std::vector<std::uint64_t> offsets = {0, 1, 3, 7};
    using Out = std::vector<std::uint64_t>;
    EXPECT_EQ(offsets_before_char(offsets, U'\u00E9'), (Out{1, 5}));
    EXPECT_EQ(offsets_before_char(offsets, U'a'), (Out{0, 2, 6}));
    EXPECT_EQ(offsets_before_char(offsets, U'\uFFFC'), (Out{0, 4}));
    EXPECT_EQ(offsets_before_char(offsets, U'\U0001F600'), (Out{3}));
}

TEST(ValuesForKey, SelectsTheSecondNumbersOfMatchingPairs)
{
    const std::vector<std::pair<std::int64_t, std::int64_t>> pairs = {{1, 10}, {2, 20}, {1, -5}, {-1, 7}};
    auto values = values_for_key(pairs, 1);
    // Sorted first so that the test doesn't depend on the order in which matches are returned.
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, (std::vector<std::int64_t>{-5, 10}));
    EXPECT_TRUE(values_for_key(pairs, 3).empty());
}

std::vector<std::string> kept_declarations(std::string_view style, bool absolute)
{
    // Drains the collector into owned strings, so the result doesn't depend on the lifetime of the
    // style text.
    StyleDeclarationCollector collector(style, absolute);
    std::vector<std::string> out;
    while (auto piece = collector.next_kept_style_declaration())
        out.emplace_back(*piece);
    return out;
}

TEST(StyleDeclarationCollector, KeepsWhatTheWriterDoesNotCompute)
{
    using V = std::vector<std::string>;
    struct Case {
        std::string name;
        std::string style;
        bool absolute;
        V expected;
    };
    // Size, rotation and flip are dropped in both modes; left, top and their margins only under
    // absolute positioning, so margin-left stays in the flowing case. Names match in any case and
    // with space before the colon, but a kept declaration retains its own spelling, as "Left:1pt"
    // shows. Empty pieces between semicolons are skipped.
    const Case cases[] = {
        {"absolute position",
         "position:absolute; Width:10pt;margin-left:5pt; color:red;;z-index:3",
         true,
         {"position:absolute", "color:red", "z-index:3"}},
        {"flowing position", "Width:10pt;margin-left:5pt; color:red", false, {"margin-left:5pt", "color:red"}},
        {"size, rotation and flip in any case", "HEIGHT:1pt;Rotation:90;flip:x;width :2pt;Left:1pt", false,
         {"Left:1pt"}},
        {"position words under absolute", "top:1pt;LEFT:2pt;margin-top:3pt;Margin-Left:4pt;margin-right:5pt", true,
         {"margin-right:5pt"}},
        {"declaration without a colon", "foo; ;", false, {"foo"}},
        {"empty style", "", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kept_declarations(c.style, c.absolute), c.expected);
    }
}

TEST(AccentColorNames, CoversTheInclusiveRange)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(accent_color_names(1, 6), (V{"accent1", "accent2", "accent3", "accent4", "accent5", "accent6"}));
    // A first number above the last gives an empty list.
    EXPECT_EQ(accent_color_names(3, 2), V{});
    // The range ends at the largest int, where a loop that steps past its last value before
    // testing it would overflow.
    EXPECT_EQ(accent_color_names(INT_MAX - 1, INT_MAX),
              (V{"accent" + std::to_string(INT_MAX - 1), "accent" + std::to_string(INT_MAX)}));
}

TEST(DiagramPartNameCandidates, JoinsEachBaseWithTheCounter)
{
    // All five names take the same counter, so a caller can test one number against the whole set
    // of diagram parts.
    const std::vector<std::string_view> bases = {"word/diagrams/data", "word/diagrams/layout",
                                                 "word/diagrams/quickStyle", "word/diagrams/colors",
                                                 "word/diagrams/drawing"};
    EXPECT_EQ(diagram_part_name_candidates(bases, 2, ".xml"),
              (std::vector<std::string>{"word/diagrams/data2.xml", "word/diagrams/layout2.xml",
                                        "word/diagrams/quickStyle2.xml", "word/diagrams/colors2.xml",
                                        "word/diagrams/drawing2.xml"}));
}

}
}
