#include "docx/read_controls.h"

#include "doc/table.h"
#include "read_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::docx {
namespace {

using IO = doc::InlineObject;
using test::paragraph_at;
using test::parse_element;
using test::read_body;

constexpr std::string_view kObj = "\xEF\xBF\xBC";

doc::ContentControl props_of(std::string_view inner, bool block = false)
{
    XmlNode pr = parse_element("<w:sdtPr>" + std::string(inner) + "</w:sdtPr>");
    return read_control_props(&pr, block);
}

const doc::ContentControl* start_control(const doc::Paragraph& p, std::size_t i)
{
    if (i >= p.objects().size())
        return nullptr;
    const auto* start = std::get_if<IO::ControlStart>(&p.objects()[i].value);
    return start ? &start->control : nullptr;
}

bool is_end(const doc::Paragraph& p, std::size_t i)
{
    return i < p.objects().size() && std::holds_alternative<IO::ControlEnd>(p.objects()[i].value);
}

TEST(ReadControlProps, WithoutPropertiesIsTheDefaultControl)
{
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
    EXPECT_EQ(props_of("<w:lock w:val=\"SdtLocked\"/>").lock, doc::ControlLock::Unlocked);
    EXPECT_EQ(props_of("<w:lock w:val=\"contentLocked\"/><w:lock/>").lock, doc::ControlLock::Unlocked);
    EXPECT_TRUE(props_of("<w:temporary/>").temporary);
    EXPECT_FALSE(props_of("<w:temporary w14:val=\"false\"/>").temporary);
    EXPECT_TRUE(props_of("<w:showingPlcHdr w:val=\"\"/>").showingPlaceholder);
    EXPECT_FALSE(props_of("<w:showingPlcHdr w:val=\"off\"/>").showingPlaceholder);
}

TEST(ReadControlProps, TextsAreCleanedAndCut)
{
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
        EXPECT_EQ(box->uncheckedChar, 0x2610u);
    }
    auto empty = props_of("<w14:checkbox/>");
    EXPECT_EQ(empty.kind, doc::ControlKind(doc::ControlKind::CheckBox{}));
}

TEST(ReadControlProps, ListItemsAreBounded)
{
    std::string items;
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

TEST(ChooseAlternate, PicksTheFirstUnderstoodChoice)
{
    auto choice = [](std::string requires_, std::string id) {
        std::vector<XmlAttr> attrs = {{"id", id}};
        if (requires_ != "-")
            attrs.push_back({"Requires", requires_});
        return XmlChild(XmlNode{"mc:Choice", attrs, {}});
    };
    XmlChild fallback(XmlNode{"mc:Fallback", {{"id", "fallback"}}, {}});
    struct Case {
        std::string name;
        std::vector<XmlChild> children;
        std::optional<std::string> chosen;
    };
    const Case cases[] = {
        {"understood", {choice("wps", "1"), fallback}, "1"},
        {"several understood prefixes", {choice(" wps  w14 ", "1"), fallback}, "1"},
        {"unknown namespace falls back", {choice("?", "1"), fallback}, "fallback"},
        {"one unknown piece spoils a choice", {choice("wps ?", "1"), fallback}, "fallback"},
        {"second choice", {choice("?", "1"), choice("w14", "2"), fallback}, "2"},
        {"absent requirement is accepted", {choice("-", "1"), fallback}, "1"},
        {"only a choice, not understood", {choice("w10", "1")}, "1"},
        {"fallback alone", {fallback}, "fallback"},
        {"nothing", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XmlNode alt{"mc:AlternateContent", {}, c.children};
        const XmlNode* chosen = choose_alternate(alt);
        if (!c.chosen) {
            EXPECT_EQ(chosen, nullptr);
            continue;
        }
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(chosen->attr("id"), *c.chosen);
    }
}

TEST(ReadAlternateContent, ReadsTheChosenBranchAtEveryLevel)
{
    struct Case {
        std::string name;
        std::string requires_;
        std::string expected;
    };
    const Case cases[] = {{"understood", "wps", "choice"}, {"unknown namespace", "x9", "fallback"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto alt = [&](std::string_view choice, std::string_view fallback) {
            return "<mc:AlternateContent><mc:Choice Requires=\"" + c.requires_ + "\">" + std::string(choice) +
                   "</mc:Choice><mc:Fallback>" + std::string(fallback) + "</mc:Fallback></mc:AlternateContent>";
        };
        auto doc = read_body(alt("<w:p><w:r><w:t>choice</w:t></w:r></w:p>", "<w:p><w:r><w:t>fallback</w:t></w:r></w:p>") +
                             "<w:p>" + alt("<w:r><w:t>choice</w:t></w:r>", "<w:r><w:t>fallback</w:t></w:r>") +
                             "<w:r>" + alt("<w:t>choice</w:t>", "<w:t>fallback</w:t>") + "</w:r></w:p>");
        EXPECT_EQ(paragraph_at(doc.body, 0).text(), c.expected);
        EXPECT_EQ(paragraph_at(doc.body, 1).text(), c.expected + c.expected);
    }
}

TEST(ReadBlockControl, WithoutContentNothingIsKept)
{
    auto doc = read_body("<w:sdt><w:sdtPr><w:tag w:val=\"t\"/></w:sdtPr></w:sdt><w:p><w:r><w:t>after</w:t></w:r></w:p>");
    ASSERT_EQ(doc.body.size(), 1u);
    EXPECT_EQ(paragraph_at(doc.body, 0).text(), "after");
    EXPECT_TRUE(paragraph_at(doc.body, 0).objects().empty());
}

TEST(ReadBlockControl, MarksTheParagraphItSpans)
{
    auto doc = read_body("<w:sdt><w:sdtPr><w:tag w:val=\"greeting\"/></w:sdtPr><w:sdtEndPr><w:rPr><w:b/></w:rPr>"
                         "</w:sdtEndPr><w:sdtContent><w:p><w:r><w:rPr><w:i/></w:rPr><w:t>Hello</w:t></w:r></w:p>"
                         "</w:sdtContent></w:sdt>");
    const auto& p = paragraph_at(doc.body, 0);
    EXPECT_EQ(p.text(), std::string(kObj) + "Hello" + std::string(kObj));
    ASSERT_EQ(p.objects().size(), 2u);
    const auto* control = start_control(p, 0);
    ASSERT_TRUE(control);
    EXPECT_EQ(control->tag, "greeting");
    EXPECT_TRUE(control->block);
    EXPECT_EQ(control->endPrXml, "<w:sdtEndPr><w:rPr><w:b/></w:rPr></w:sdtEndPr>");
    EXPECT_TRUE(is_end(p, 1));
    // Both markers take the formatting of the text they border.
    EXPECT_EQ(doc::char_props_at(p, 0).italic, true);
    EXPECT_EQ(doc::char_props_at(p, p.text().size() - kObj.size()).italic, true);
}

TEST(ReadBlockControl, PlaceholderTextComesFromTheFirstParagraph)
{
    struct Case {
        std::string name;
        std::string runs;
        std::string expected;
    };
    const Case cases[] = {
        {"trimmed", "<w:r><w:t xml:space=\"preserve\">  Type here  </w:t></w:r>", "Type here"},
        {"tab becomes a space", "<w:r><w:t>a</w:t><w:tab/><w:t>b</w:t></w:r>", "a b"},
        {"long text is cut", "<w:r><w:t>" + std::string(1500, 'x') + "</w:t></w:r>", std::string(1024, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = read_body("<w:sdt><w:sdtPr><w:showingPlcHdr/></w:sdtPr><w:sdtContent><w:p>" + c.runs +
                             "</w:p><w:p><w:r><w:t>second</w:t></w:r></w:p></w:sdtContent></w:sdt>");
        const auto* control = start_control(paragraph_at(doc.body, 0), 0);
        ASSERT_TRUE(control);
        EXPECT_EQ(control->placeholderText, c.expected);
        EXPECT_TRUE(is_end(paragraph_at(doc.body, 1), 0));
    }
}

TEST(ReadBlockControl, TablesCarryTheControlsTheyStartAndEnd)
{
    const std::string table = "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>";
    {
        SCOPED_TRACE("table then paragraph");
        auto doc = read_body("<w:sdt><w:sdtPr><w:tag w:val=\"t\"/></w:sdtPr><w:sdtContent>" + table +
                             "<w:p><w:r><w:t>after</w:t></w:r></w:p></w:sdtContent></w:sdt>");
        ASSERT_EQ(doc.body.size(), 2u);
        const doc::Table* t = doc.body[0]->table();
        ASSERT_TRUE(t);
        ASSERT_EQ(t->controls.open.size(), 1u);
        EXPECT_EQ(t->controls.open[0].tag, "t");
        EXPECT_EQ(t->controls.close, 0u);
        const auto& p = paragraph_at(doc.body, 1);
        EXPECT_EQ(p.text(), "after" + std::string(kObj));
        EXPECT_TRUE(is_end(p, 0));
    }
    {
        SCOPED_TRACE("two controls around one table");
        auto doc = read_body("<w:sdt><w:sdtPr><w:tag w:val=\"outer\"/></w:sdtPr><w:sdtContent><w:sdt><w:sdtPr>"
                             "<w:tag w:val=\"inner\"/></w:sdtPr><w:sdtContent>" + table +
                             "</w:sdtContent></w:sdt></w:sdtContent></w:sdt>");
        // The body cannot end in a table, so the closing repair adds an empty paragraph that
        // neither control reaches.
        ASSERT_EQ(doc.body.size(), 2u);
        const doc::Table* t = doc.body[0]->table();
        ASSERT_TRUE(t);
        EXPECT_EQ(paragraph_at(doc.body, 1).objects().size(), 0u);
        ASSERT_EQ(t->controls.open.size(), 2u);
        EXPECT_EQ(t->controls.open[0].tag, "outer");
        EXPECT_EQ(t->controls.open[1].tag, "inner");
        EXPECT_EQ(t->controls.close, 2u);
    }
}

TEST(ReadBlockControl, TableOfContentsGalleryIsUnwrapped)
{
    struct Case {
        std::string element;
        bool kept;
    };
    const Case cases[] = {{"w:docPartObj", false}, {"w:docPartList", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        auto doc = read_body("<w:sdt><w:sdtPr><" + c.element + "><w:docPartGallery w:val=\"Table of Contents\"/></" +
                             c.element + "></w:sdtPr><w:sdtContent><w:p><w:r><w:t>Contents</w:t></w:r></w:p>"
                             "</w:sdtContent></w:sdt>");
        const auto& p = paragraph_at(doc.body, 0);
        EXPECT_EQ(p.objects().size(), c.kept ? 2u : 0u);
        EXPECT_EQ(p.text().find("Contents") != std::string::npos, true);
    }
}

TEST(ReadBlockControl, NestedControlsOpenOuterFirstAndCloseInnerFirst)
{
    auto doc = read_body("<w:sdt><w:sdtPr><w:tag w:val=\"outer\"/></w:sdtPr><w:sdtContent><w:sdt><w:sdtPr>"
                         "<w:tag w:val=\"inner\"/></w:sdtPr><w:sdtContent><w:p><w:r><w:t>x</w:t></w:r></w:p>"
                         "</w:sdtContent></w:sdt></w:sdtContent></w:sdt>");
    const auto& p = paragraph_at(doc.body, 0);
    EXPECT_EQ(p.text(), std::string(kObj) + std::string(kObj) + "x" + std::string(kObj) + std::string(kObj));
    ASSERT_EQ(p.objects().size(), 4u);
    ASSERT_TRUE(start_control(p, 0) && start_control(p, 1));
    EXPECT_EQ(start_control(p, 0)->tag, "outer");
    EXPECT_EQ(start_control(p, 1)->tag, "inner");
    EXPECT_TRUE(is_end(p, 2) && is_end(p, 3));
}

TEST(ReadInlineControl, MarkersAroundTheContent)
{
    struct Case {
        std::string name;
        std::string sdt;
        std::string text;
        std::size_t objects;
    };
    const Case cases[] = {
        {"no content: nothing", "<w:sdt><w:sdtPr/></w:sdt>", "ab", 0},
        {"empty content: the two markers", "<w:sdt><w:sdtContent/></w:sdt>",
         "a" + std::string(kObj) + std::string(kObj) + "b", 2},
        {"content between the markers", "<w:sdt><w:sdtContent><w:r><w:t>mid</w:t></w:r></w:sdtContent></w:sdt>",
         "a" + std::string(kObj) + "mid" + std::string(kObj) + "b", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = read_body("<w:p><w:r><w:t>a</w:t></w:r>" + c.sdt + "<w:r><w:t>b</w:t></w:r></w:p>");
        const auto& p = paragraph_at(doc.body, 0);
        EXPECT_EQ(p.text(), c.text);
        ASSERT_EQ(p.objects().size(), c.objects);
        if (c.objects == 2) {
            ASSERT_TRUE(start_control(p, 0));
            EXPECT_FALSE(start_control(p, 0)->block);
            EXPECT_TRUE(is_end(p, 1));
        }
    }
}

TEST(ReadInlineControl, PlaceholderTextLeavesObjectsOut)
{
    struct Case {
        std::string name;
        std::string content;
        std::string expected;
    };
    const Case cases[] = {
        {"empty", "", ""},
        {"text and a picture", "<w:r><w:t>Click here</w:t></w:r><w:r><w:drawing><wp:inline/></w:drawing></w:r>",
         "Click here"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = read_body("<w:p><w:sdt><w:sdtPr><w:showingPlcHdr/></w:sdtPr><w:sdtContent>" + c.content +
                             "</w:sdtContent></w:sdt></w:p>");
        const auto* control = start_control(paragraph_at(doc.body, 0), 0);
        ASSERT_TRUE(control);
        EXPECT_EQ(control->placeholderText, c.expected);
    }
}

TEST(ReadInlineControl, MarkersTakeTheContentsFormatting)
{
    auto doc = read_body("<w:p><w:sdt><w:sdtContent><w:r><w:rPr><w:b/></w:rPr><w:t>x</w:t></w:r><w:r><w:rPr><w:i/>"
                         "</w:rPr><w:t>y</w:t></w:r></w:sdtContent></w:sdt></w:p>");
    const auto& p = paragraph_at(doc.body, 0);
    ASSERT_EQ(p.text(), std::string(kObj) + "xy" + std::string(kObj));
    EXPECT_EQ(doc::char_props_at(p, 0).bold, true);
    EXPECT_EQ(doc::char_props_at(p, 0).italic, std::nullopt);
    EXPECT_EQ(doc::char_props_at(p, 5).italic, true);
}

}
}
