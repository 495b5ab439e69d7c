/*
 * Checks how text from the citation manager becomes paragraphs. Each test passes a string, the
 * rich flag and base properties to rich_text_to_runs, then looks at the paragraph texts and the
 * properties at chosen offsets.
 */
#include "zotero/rich.h"

#include "doc/paragraph.h"

#include <gtest/gtest.h>

namespace calvera::zotero {
namespace {

doc::CharProps base_props()
{
    doc::CharProps props;
    props.font = "Serif Base";
    props.size = 11.0f;
    return props;
}

std::vector<std::string> texts(const std::vector<doc::Paragraph>& paragraphs)
{
    std::vector<std::string> out;
    for (const auto& p : paragraphs)
        out.push_back(p.text());
    return out;
}

TEST(RichText, ChoosesTheReadingAndSplitsLines)
{
    struct Case {
        std::string_view text;
        bool rich;
        std::vector<std::string> paragraphs;
    };
    // Markup is read only when the flag is set. Blank lines at the end are dropped, yet one
    // paragraph is left even for empty input: "\n\n" gives a single empty one.
    const Case cases[] = {
        {"Smith 2020", true, {"Smith 2020"}},
        {"one\r\ntwo\r\n", false, {"one", "two"}},
        {"\n\n", false, {""}},
        {"", true, {""}},
        {"a < b", false, {"a < b"}},
        {"a <b>bold</b> c", true, {"a bold c"}},
        {"{\\RTF1 x}", false, {"{\\RTF1 x}"}},
        {"{\\RTF1 x}", true, {"{\\RTF1 x}"}},  // the prefix is case-sensitive: plain text here
        {"{\\rtf1 first\\par second\\par}", true, {"first", "second"}},
        {"line\n  \n\t\n", false, {"line"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto out = rich_text_to_runs(c.text, c.rich, base_props());
        EXPECT_EQ(texts(out), c.paragraphs);
    }
}

TEST(RichText, KeepsEmphasisAndLinksButNotFontsOrColours)
{
    const auto out =
        rich_text_to_runs(R"(<p>x <b>bold</b> <span style="color:red;font-size:30pt">red</span> <a href="http://e.x/">l</a></p>)",
                          true, base_props());
    ASSERT_EQ(out.size(), 1u);
    const doc::Paragraph& p = out[0];
    EXPECT_EQ(p.text(), "x bold red l");
    EXPECT_EQ(p.mark(), base_props());
    // In "x bold red l" offset 3 lies in "bold" and 8 in "red". Offset 12 is the end of the text
    // and still reports the link of the "l" before it.
    const doc::CharProps& bold = doc::char_props_at(p, 3);
    EXPECT_EQ(bold.bold, true);
    EXPECT_EQ(bold.font, "Serif Base");
    const doc::CharProps& red = doc::char_props_at(p, 8);
    EXPECT_FALSE(red.color);
    EXPECT_EQ(red.size, 11.0f);
    EXPECT_EQ(doc::char_props_at(p, 12).link, "http://e.x/");
    EXPECT_EQ(doc::char_props_at(p, 1), base_props());
}

TEST(RichText, TablesAndPicturesDoNotComeAcross)
{
    const auto table = rich_text_to_runs("<table><tr><td>cell</td></tr></table>", true, {});
    // The cell's text goes with its table, leaving one empty paragraph.
    EXPECT_EQ(texts(table), std::vector<std::string>{""});
    const auto picture =
        rich_text_to_runs(R"(<p>a<img src="data:image/png;base64,iVBORw0KGgo=">b</p>)", true, {});
    EXPECT_EQ(texts(picture), std::vector<std::string>{"ab"});
    EXPECT_TRUE(picture[0].objects().empty());
}

}
}
