/*
 * Checks the conversion of paragraph, character, table, cell and section properties to XML, along
 * with the number and colour helpers. The writers append to a string owned by the caller, so
 * para_xml and char_xml start from an empty one on each call. Most tests compare the whole output,
 * which means that an extra attribute or a changed order fails just as a wrong value does.
 * Properties that are not set leave no trace, whereas an explicit false or 0 is written.
 */
#include "docx/write/write_props.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace calvera::docx {
namespace {

using doc::CharProps;
using doc::ParaProps;

std::string para_xml(const ParaProps& p, bool drop_cap = false)
{
    std::string out;
    write_para_props(out, p, drop_cap);
    return out;
}

std::string char_xml(const CharProps& p)
{
    std::string out;
    write_char_props(out, p);
    return out;
}

TEST(WriteValues, RoundsHalfAwayFromZeroAndClamps)
{
    struct Case {
        float points;
        double lo, hi;
        const char* expected;
    };
    // The limits are in points and apply before the conversion to twips, so 20000 is cut to 14400
    // and gives 288000, and infinity ends at the upper limit too. Halves move away from zero:
    // 6.025 points is 120.5 twips and becomes 121, and -0.025 is -0.5 and becomes -1. NaN has no
    // nearest limit and gives 0.
    const Case cases[] = {
        {6.025f, 0, 14400, "121"},   {-5, 0, 14400, "0"},   {72, -14400, 14400, "1440"},
        {20000, 0, 14400, "288000"}, {std::nanf(""), 0, 14400, "0"},
        {std::numeric_limits<float>::infinity(), -14400, 14400, "288000"},
        {-0.025f, -14400, 14400, "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        EXPECT_EQ(twips_text(c.points, c.lo, c.hi), c.expected);
    }
    EXPECT_EQ(hex_color({31, 78, 121}), "1F4E79");
}

TEST(WriteParaProps, WritesElementsInSchemaOrder)
{
    // The fields are set in a different order from the expected elements, so the order must come
    // from the writer.
    ParaProps p;
    p.align = doc::ParaAlign::Distribute;
    p.style = "Heading1";
    // An explicit false is written as 0, because it has to override a value inherited from a
    // style; leaving it out would mean inherit.
    p.keepNext = false;
    // A negative first line indent becomes a hanging indent with the sign removed: 18 * 20 = 360.
    p.indentFirst = -18;
    p.spaceBefore = 6;
    p.bidi = true;
    // Out of range on purpose. The outline level is clamped to 9, and the list level in the next
    // line to 8.
    p.outlineLevel = 12;
    p.numbering = doc::NumRef{3, 12};
    EXPECT_EQ(para_xml(p), "<w:pStyle w:val=\"Heading1\"/><w:keepNext w:val=\"0\"/>"
                           "<w:numPr><w:ilvl w:val=\"8\"/><w:numId w:val=\"3\"/></w:numPr><w:bidi/>"
                           "<w:spacing w:before=\"120\"/><w:ind w:hanging=\"360\"/><w:jc w:val=\"distribute\"/>"
                           "<w:outlineLvl w:val=\"9\"/>");
}

TEST(WriteParaProps, ConvertsSpacingAndIndents)
{
    struct Case {
        const char* name;
        ParaProps props;
        const char* expected;
    };
    // Lets a table row state just the field it is about, with everything else left unset.
    auto with = [](auto f) {
        ParaProps p;
        f(p);
        return p;
    };
    // A line multiple is stored in 240ths, so 1.15 gives 276, while a multiple of 0 is raised to
    // 14 to keep the line visible. An exact height of -12 comes out as 240, which is 12 points. A
    // first line indent of 0 is still written, as firstLine and not as hanging. Indents in
    // characters are stored in hundredths, so 2 gives 200.
    const Case cases[] = {
        {"empty", {}, ""},
        {"multiple 1.15", with([](ParaProps& p) { p.lineSpacing = doc::LineSpacing{doc::LineRule::Multiple, 1.15f}; }),
         "<w:spacing w:line=\"276\" w:lineRule=\"auto\"/>"},
        {"multiple 0", with([](ParaProps& p) { p.lineSpacing = doc::LineSpacing{doc::LineRule::Multiple, 0}; }),
         "<w:spacing w:line=\"14\" w:lineRule=\"auto\"/>"},
        {"exactly -12", with([](ParaProps& p) { p.lineSpacing = doc::LineSpacing{doc::LineRule::Exactly, -12}; }),
         "<w:spacing w:line=\"240\" w:lineRule=\"exact\"/>"},
        {"before auto", with([](ParaProps& p) { p.spaceBeforeAuto = true; }),
         "<w:spacing w:beforeAutospacing=\"1\"/>"},
        {"first line 0", with([](ParaProps& p) { p.indentFirst = 0; }), "<w:ind w:firstLine=\"0\"/>"},
        {"left chars", with([](ParaProps& p) { p.indentLeftChars = 2; }), "<w:ind w:leftChars=\"200\"/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(para_xml(c.props), c.expected);
    }
}

TEST(WriteParaProps, WritesDropCapOnlyWhenAsked)
{
    ParaProps p;
    // More lines than a drop cap may span; the count is clamped to 10.
    p.dropCap = 25;
    doc::TextFrame frame;
    frame.x = 72;
    frame.wrap = "around";
    p.frame = frame;
    // As a drop cap the frame is anchored to the text and its own position is left out. Without
    // that request the same properties give an ordinary frame: no drop cap attributes, and x
    // converted from 72 points to 1440 twips.
    EXPECT_EQ(para_xml(p, true), "<w:framePr w:dropCap=\"drop\" w:lines=\"10\" w:wrap=\"around\" w:vAnchor=\"text\" "
                                 "w:hAnchor=\"text\"/>");
    EXPECT_EQ(para_xml(p, false),
              "<w:framePr w:wrap=\"around\" w:vAnchor=\"\" w:hAnchor=\"\" w:x=\"1440\" w:y=\"0\"/>");
}

TEST(WriteParaProps, KeepsAtMost64TabStops)
{
    ParaProps p;
    p.tabs = std::vector<doc::TabStop>(70, doc::TabStop{36, doc::TabAlign::Right, doc::TabLeader::Dot});
    const std::string xml = para_xml(p);
    std::size_t count = 0;
    // The space after the name keeps the surrounding w:tabs element out of the count.
    for (std::size_t at = xml.find("<w:tab "); at != std::string::npos; at = xml.find("<w:tab ", at + 1))
        ++count;
    EXPECT_EQ(count, 64u);
    EXPECT_NE(xml.find("<w:tab w:val=\"right\" w:leader=\"dot\" w:pos=\"720\"/>"), std::string::npos);
    // The optional still holds a list, only an empty one. It must not produce an empty w:tabs
    // element.
    p.tabs->clear();
    EXPECT_EQ(para_xml(p), "");
}

TEST(WriteBorders, ClampsWidthAndWritesEmptyGroups)
{
    std::string out;
    // Border widths are stored in eighths of a point, so 20 points would be 160 and is cut to 96.
    // The spacing of 40 is cut to 31, and a missing colour is written as auto.
    write_border(out, "w:top", doc::Border{doc::BorderStyle::None, 20, std::nullopt, 40});
    EXPECT_EQ(out, "<w:top w:val=\"nil\" w:sz=\"96\" w:space=\"31\" w:color=\"auto\"/>");
    out.clear();
    // A border group with no side set still gives its element, with nothing inside.
    write_borders(out, "w:pBdr", doc::Borders{}, "w:between");
    EXPECT_EQ(out, "<w:pBdr></w:pBdr>");
}

TEST(WriteCharProps, ConvertsSizesAndToggles)
{
    struct Case {
        const char* name;
        CharProps props;
        const char* expected;
    };
    auto with = [](auto f) {
        CharProps p;
        f(p);
        return p;
    };
    // Font sizes are stored in half points: 10.25 gives 20.5 and rounds to 21, 0.5 would give 1
    // but is raised to the minimum of 2, and 2000 is capped at 3276. A NaN size also ends at 2.
    // Spacing is in twips, where -2000 would be -40000 and stops at -31680. Position is in half
    // points and keeps its sign.
    const Case cases[] = {
        {"bold false", with([](CharProps& p) { p.bold = false; }), "<w:b w:val=\"0\"/>"},
        {"auto colour", with([](CharProps& p) { p.color = doc::Color::automatic(); }), "<w:color w:val=\"auto\"/>"},
        {"size 11", with([](CharProps& p) { p.size = 11; }), "<w:sz w:val=\"22\"/>"},
        {"size 10.25", with([](CharProps& p) { p.size = 10.25f; }), "<w:sz w:val=\"21\"/>"},
        {"size 0.5", with([](CharProps& p) { p.size = 0.5f; }), "<w:sz w:val=\"2\"/>"},
        {"size 2000", with([](CharProps& p) { p.size = 2000; }), "<w:sz w:val=\"3276\"/>"},
        {"size NaN", with([](CharProps& p) { p.size = std::nanf(""); }), "<w:sz w:val=\"2\"/>"},
        {"scale 0", with([](CharProps& p) { p.scale = 0; }), "<w:w w:val=\"1\"/>"},
        {"spacing -2000", with([](CharProps& p) { p.spacing = -2000; }), "<w:spacing w:val=\"-31680\"/>"},
        {"position -3", with([](CharProps& p) { p.position = -3; }), "<w:position w:val=\"-6\"/>"},
        {"underline", with([](CharProps& p) {
             p.underline = doc::UnderlineKind::Double;
             p.underlineColor = doc::Rgb{255, 0, 0};
         }),
         "<w:u w:val=\"double\" w:color=\"FF0000\"/>"},
        {"lang bidi", with([](CharProps& p) { p.langBidi = "ar-SA"; }), "<w:lang w:bidi=\"ar-SA\"/>"},
        {"new font", with([](CharProps& p) { p.font = "Amiri"; }), "<w:rFonts w:ascii=\"Amiri\" w:hAnsi=\"Amiri\"/>"},
        {"order", with([](CharProps& p) {
             // Set in the reverse of the order expected in the output.
             p.rtl = true;
             p.italic = true;
             p.style = "Strong";
         }),
         "<w:rStyle w:val=\"Strong\"/><w:i/><w:rtl/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(char_xml(c.props), c.expected);
    }
}

TEST(WriteCharProps, KeepsThemeFontsOfAnUnchangedSlot)
{
    CharProps p;
    p.font = "Aptos";
    doc::FontSource source;
    source.attrs = {{"w:asciiTheme", "minorHAnsi"}, {"w:hAnsiTheme", "minorHAnsi"}, {"w:hint", "cs"}};
    // Remembers which font the source attributes stood for. While it equals the current font, the
    // theme references are written back unchanged and no literal font name is added.
    source.font = "Aptos";
    p.fontSource = source;
    EXPECT_EQ(char_xml(p), "<w:rFonts w:asciiTheme=\"minorHAnsi\" w:hAnsiTheme=\"minorHAnsi\" w:hint=\"cs\"/>");
    // Now the font differs from the remembered one, so the theme references no longer apply and
    // are replaced by the new name. The hint does not depend on the font and stays.
    p.font = "Amiri";
    EXPECT_EQ(char_xml(p), "<w:rFonts w:ascii=\"Amiri\" w:hAnsi=\"Amiri\" w:hint=\"cs\"/>");
}

TEST(WriteCharProps, LeavesOutRprForMarksOnly)
{
    CharProps p;
    // A link and an insertion mark do not belong to the run formatting, so on their own they must
    // not lead to an empty w:rPr.
    p.link = "https://example.org";
    p.ins = 0;
    std::string out;
    write_rpr_element(out, p);
    EXPECT_EQ(out, "");
    p.bold = true;
    // The same string can be used again because the first call appended nothing.
    write_rpr_element(out, p);
    EXPECT_EQ(out, "<w:rPr><w:b/></w:rPr>");
}

TEST(WriteTableProps, WritesWidthLookAndDefaults)
{
    doc::TableProps p;
    // Percentages are stored in fiftieths of a percent: 100 * 50 = 5000.
    p.widthPct = 100;
    // Tables cannot be justified, so this falls back to left.
    p.align = doc::ParaAlign::Justify;
    p.look.headerRow = true;
    // The format stores banding as its opposite: banded rows give noHBand 0, and unset column
    // banding gives noVBand 1. In the combined value, 0020 stands for the header row and 0400 for
    // noVBand, which makes 0420.
    p.look.bandedRows = true;
    std::string out;
    write_table_props(out, p);
    EXPECT_EQ(out, "<w:tblW w:w=\"5000\" w:type=\"pct\"/><w:jc w:val=\"left\"/>"
                   "<w:tblLook w:val=\"0420\" w:firstRow=\"1\" w:lastRow=\"0\" w:firstColumn=\"0\" "
                   "w:lastColumn=\"0\" w:noHBand=\"0\" w:noVBand=\"1\"/>");
}

TEST(WriteCellProps, PrefersAbsoluteWidthAndClampsSpan)
{
    doc::CellProps p;
    p.width = 100;
    // Ignored, since the absolute width takes precedence: 100 points gives 2000 twips.
    p.widthPct = 50;
    // Clamped to 63 columns.
    p.span = 70;
    // A continued merge is written without a value, because that is what the bare element means.
    p.vmerge = doc::VMerge::Continue;
    std::string out;
    write_cell_props(out, p);
    EXPECT_EQ(out, "<w:tcW w:w=\"2000\" w:type=\"dxa\"/><w:gridSpan w:val=\"63\"/><w:vMerge/>");
}

TEST(WriteSectionProps, WritesPageSetupOfANewDocument)
{
    std::string out;
    // A default section is a page of 612 by 792 points with margins of 72, and 36 for the header,
    // the footer and the column gap, all written in twips.
    write_section_props(out, doc::SectionProps{});
    EXPECT_EQ(out, "<w:type w:val=\"nextPage\"/><w:pgSz w:w=\"12240\" w:h=\"15840\"/>"
                   "<w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" "
                   "w:footer=\"720\" w:gutter=\"0\"/><w:cols w:space=\"720\" w:num=\"1\"/>");
}

}  // namespace
}
