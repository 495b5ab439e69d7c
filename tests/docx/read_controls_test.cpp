/*
 * Checks how the property elements of a content control turn into a doc::ContentControl, and how
 * placeholder text is tidied. The tests hand a string of property children to props_of and compare
 * the fields of the control that comes back; the null cases, the end properties and the
 * placeholder text call their functions directly. Tables of cases name the failing row through
 * SCOPED_TRACE. Much of the table data sits on a boundary, so changing a limit or the order of two
 * cleaning steps shows up here.
 */
#include "read_controls_fixtures.h"

#include "docx/read/read_controls.h"

#include "doc/table.h"
#include "read_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::docx {
namespace {

using namespace read_controls_fixtures;

using IO = doc::InlineObject;
using test::paragraph_at;
using test::parse_element;
using test::read_body;

TEST(ReadControlProps, WithoutPropertiesIsTheDefaultControl)
{
    // With no properties element the `block` flag still has to come through, because it is passed
    // by the caller and not read from the XML.
    for (bool block : {false, true}) {
        SCOPED_TRACE(block);
        doc::ContentControl expected;
        expected.block = block;
        EXPECT_EQ(read_control_props(nullptr, block), expected);
    }
}

TEST(ReadControlProps, Ids)
{
    struct Case {
        std::string value;
        std::optional<std::int64_t> id;
    };
    // Surrounding spaces and a plus sign are accepted, while a bare sign or trailing letters give
    // no id. 9223372036854775808 is one more than a signed 64-bit integer holds, so it gives none
    // either, but its negative is exactly INT64_MIN and is kept.
    const Case cases[] = {
        {" 42 ", 42}, {"+7", 7}, {"-3", -3}, {"", std::nullopt}, {"+", std::nullopt}, {"4x", std::nullopt},
        {"9223372036854775808", std::nullopt}, {"-9223372036854775808", INT64_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(props_of("<w:id w:val=\"" + c.value + "\"/>").id, c.id);
    }
}

TEST(ReadControlProps, LocksAndFlags)
{
    EXPECT_EQ(props_of("<w:lock w:val=\"sdtContentLocked\"/>").lock, doc::ControlLock::SdtContentLocked);
    // Lock names are matched with their case, so the capital S makes this an unknown name, which
    // reads as Unlocked.
    EXPECT_EQ(props_of("<w:lock w:val=\"SdtLocked\"/>").lock, doc::ControlLock::Unlocked);
    // The second lock element has no value and still replaces the first, so the result is Unlocked
    // and not ContentLocked.
    EXPECT_EQ(props_of("<w:lock w:val=\"contentLocked\"/><w:lock/>").lock, doc::ControlLock::Unlocked);
    EXPECT_TRUE(props_of("<w:temporary/>").temporary);
    // The value is honoured under the w14 prefix too; without that, the bare presence of the
    // element would turn the flag on.
    EXPECT_FALSE(props_of("<w:temporary w14:val=\"false\"/>").temporary);
    EXPECT_TRUE(props_of("<w:showingPlcHdr w:val=\"\"/>").showingPlaceholder);
    EXPECT_FALSE(props_of("<w:showingPlcHdr w:val=\"off\"/>").showingPlaceholder);
}

TEST(ReadControlProps, TextsAreCleanedAndCut)
{
    // The tab, U+FFFC and U+0085 are removed outright here, whereas placeholder_text_of turns
    // controls into spaces. The tab is written as a character reference because XML parsers
    // normalise a literal tab in an attribute to a space.
    auto c = props_of("<w:tag w:val=\"a&#9;b&#xFFFC;c&#x85;d\"/><w:alias w:val=\"" + std::string(1500, 'x') +
                      "\"/><w:placeholder><w:docPart w:val=\"DefaultPlaceholder\"/></w:placeholder>");
    EXPECT_EQ(c.tag, "abcd");
    EXPECT_EQ(c.title, std::string(1024, 'x'));
    EXPECT_EQ(c.placeholder, "DefaultPlaceholder");
}

TEST(ReadControlProps, TheLastKindElementWins)
{
    using Kind = doc::ControlKind;
    struct Case {
        std::string name;
        std::string xml;
        Kind kind;
    };
    // A later kind element replaces the earlier one whole: after a date, a text element leaves
    // Text{true} and nothing of the date. An element that is no known kind leaves the kind as it
    // was.
    const Case cases[] = {
        {"text then date", "<w:text/><w:date w:fullDate=\"2024-01-02\"><w:dateFormat w:val=\"d/M/yyyy\"/></w:date>",
         Kind::Date{"2024-01-02", "d/M/yyyy", "", "", ""}},
        {"date then text", "<w:date/><w:text w:multiLine=\"1\"/>", Kind::Text{true}},
        {"gallery list", "<w:docPartList><w:docPartGallery w:val=\"Quick Parts\"/><w:docPartUnique/></w:docPartList>",
         Kind::Gallery{true, "Quick Parts", "", true}},
        {"repeating section",
         "<w15:repeatingSection><w15:sectionTitle w:val=\"Row\"/><w15:doNotAllowInsertDeleteSection/>"
         "</w15:repeatingSection>",
         Kind::RepeatingSection{"Row", true}},
        {"unknown element keeps rich text", "<w:group/>", Kind::RichText{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(props_of(c.xml).kind, c.kind);
    }
}

TEST(ReadControlProps, CheckBoxStates)
{
    struct Case {
        std::string value;
        char32_t checked;
    };
    // The value is hexadecimal, with an optional sign and spaces. 1F is a control character, D800
    // a surrogate, FFFC the object placeholder, 110000 lies past the last code point 10FFFF and
    // "zz" is no number; these all fall back to 0x2612.
    const Case cases[] = {{"2611", 0x2611}, {" +2611 ", 0x2611}, {"1F", 0x2612}, {"D800", 0x2612},
                          {"FFFC", 0x2612}, {"110000", 0x2612}, {"zz", 0x2612}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        auto control = props_of("<w14:checkbox><w14:checked w14:val=\"1\"/><w14:checkedState w14:val=\"" + c.value +
                                "\" w14:font=\"MS Gothic\"/></w14:checkbox>");
        const auto* box = std::get_if<doc::ControlKind::CheckBox>(&control.kind.value);
        ASSERT_TRUE(box);
        EXPECT_TRUE(box->checked);
        EXPECT_EQ(box->checkedChar, c.checked);
        EXPECT_EQ(box->checkedFont, "MS Gothic");
        // The markup gives no unchecked state, so the default character stays.
        EXPECT_EQ(box->uncheckedChar, 0x2610u);
    }
    auto empty = props_of("<w14:checkbox/>");
    EXPECT_EQ(empty.kind, doc::ControlKind(doc::ControlKind::CheckBox{}));
}

TEST(ReadControlProps, ListItemsAreBounded)
{
    std::string items;
    // Together with the long item placed in front of them these make 1002 items, two over the
    // limit of 1000. The long one takes index 0, so index 999 holds d998.
    for (int i = 0; i < 1001; ++i)
        items += "<w:listItem w:displayText=\"d" + std::to_string(i) + "\" w:value=\"v\"/>";
    auto control = props_of("<w:comboBox w:lastValue=\"v\"><w:listItem w:displayText=\"a&#9;b&#x85;&#xFFFC;c\" w:value=\"" +
                            std::string(1500, 'y') + "\"/>" + items + "</w:comboBox>");
    const auto* combo = std::get_if<doc::ControlKind::ComboBox>(&control.kind.value);
    ASSERT_TRUE(combo);
    ASSERT_EQ(combo->items.size(), 1000u);
    EXPECT_EQ(combo->items[0].display, "abc");
    EXPECT_EQ(combo->items[0].value, std::string(1024, 'y'));
    EXPECT_EQ(combo->items[999].display, "d998");
    EXPECT_EQ(combo->lastValue, "v");
}

TEST(ReadControlProps, UnreadChildrenAreKeptWithinABudget)
{
    // The budget is shared by the kept children. One binding of 40000 characters fits, a second
    // does not, yet the small group after it does: an oversized child is skipped and does not end
    // the collecting. The run properties go to rprXml, not to `extra`.
    const std::string big(40000, 'z');
    auto control = props_of("<w:rPr><w:b/></w:rPr><w:dataBinding w:xpath=\"" + big +
                            "\"/><w:dataBinding w:xpath=\"" + big + "\"/><w:group/>");
    ASSERT_EQ(control.extra.size(), 2u);
    EXPECT_NE(control.extra[0].find(big), std::string::npos);
    EXPECT_EQ(control.extra[1], "<w:group/>");
    EXPECT_EQ(control.rprXml, "<w:rPr><w:b/></w:rPr>");
}

TEST(ReadControlProps, EndPropertiesUpToTheLimit)
{
    // The size with an empty attribute value is measured first, then filled up to the limit
    // exactly; 'a' needs no escaping, so each one adds a single byte. One byte more and the result
    // is empty, not cut, since cut XML would not parse.
    XmlNode end{"w:sdtEndPr", {{"w:x", ""}}, {}};
    const std::size_t overhead = end.to_xml().size();
    end.attrs[0].second = std::string(kMaxControlXmlBytes - overhead, 'a');
    EXPECT_EQ(end_props_xml(&end).size(), kMaxControlXmlBytes);
    end.attrs[0].second += 'a';
    EXPECT_EQ(end_props_xml(&end), "");
    EXPECT_EQ(end_props_xml(nullptr), "");
}

TEST(PlaceholderText, TrimsCutsAndBlanksControls)
{
    struct Case {
        std::string name;
        std::string text;
        std::string expected;
    };
    // U+0085 is the two bytes C2 85 in UTF-8. Its literal is split before "b" because b is a hex
    // digit and would otherwise be read as part of the escape.
    const Case cases[] = {
        {"trimmed", "  word  ", "word"},
        {"tab becomes a space", "a\tb", "a b"},
        {"C1 control becomes a space", "a\xC2\x85" "b", "a b"},
        {"first 1024 characters", std::string(1500, 'x'), std::string(1024, 'x')},
        // The cut comes first, so the character after the limit never reaches the trimmed text.
        {"cut before trimming", std::string(1023, ' ') + "ab", "a"},
        {"arabic", " \xD8\xA7\xD9\x83\xD8\xAA\xD8\xA8 ", "\xD8\xA7\xD9\x83\xD8\xAA\xD8\xA8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(placeholder_text_of(c.text), c.expected);
    }
}

}  // namespace
}
