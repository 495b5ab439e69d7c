// The character and paragraph properties written by each writer and read back by each reader.

#include "props_round_trips.h"

#include "jsonform/props_json.h"

#include "json/value.h"
#include "json/writer.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace calvera::jsonform {
namespace {

using namespace doc;

// Every field set, nested records included, so that a field the tables miss or spell wrongly
// cannot survive the round trip.
CharProps full_char_props()
{
    CharProps p;
    p.style = "Emphasis";
    p.font = "Aptos";
    FontSource source;
    source.attrs = {{"w:asciiTheme", "minorHAnsi"}, {"w:hint", "cs"}};
    source.font = "Aptos";
    source.fontEa = "MS Mincho";
    p.fontSource = source;
    p.size = 11.5f;
    p.bold = false;
    p.italic = true;
    p.underline = UnderlineKind::DotDotDash;
    p.underlineColor = Rgb{1, 2, 3};
    p.strike = true;
    p.doubleStrike = false;
    p.color = Color::automatic();
    p.highlight = HighlightColor::Gray25;
    p.shading = Rgb{255, 255, 0};
    p.border = Border{BorderStyle::Wave, 0.75f, std::nullopt, 2};
    p.vertAlign = VertAlign::Superscript;
    p.caps = true;
    p.smallCaps = false;
    p.hidden = false;
    p.spacing = -0.5f;
    p.scale = 90;
    p.position = 3;
    p.kern = 14;
    p.outline = true;
    p.shadow = false;
    p.emboss = true;
    p.engrave = false;
    TextEffects effects;
    GradientFill gradient;
    // The stops differ in position, colour and last member, so a reader that swapped or repeated
    // them would fail the comparison.
    gradient.stops = {{0, {255, 0, 0}, 0}, {100, {0, 0, 255}, 25}};
    gradient.angle = 90;
    effects.fill = TextFill{gradient};
    // The first member is left empty while the other two are set, and it has to come back empty.
    effects.outline = TextOutline{std::nullopt, 1.5f, 10};
    // The shadow, like the reflection below, holds only default members; it must come back as a
    // present record and not vanish.
    effects.shadow = Shadow{};
    effects.glow = Glow{{1, 1, 1}, 8, 40};
    effects.reflection = Reflection{};
    p.textEffects = effects;
    p.lang = "en-US";
    p.noProof = true;
    p.rtl = true;
    p.cs = true;
    p.fontCs = "Amiri";
    p.fontEa = "SimSun";
    p.sizeCs = 14;
    p.boldCs = true;
    p.italicCs = false;
    p.langBidi = "ar-SA";
    p.link = "#intro";
    // 0 and 4294967295 are the two ends of the unsigned 32-bit range; a reader going through a
    // signed 32-bit integer would lose the second.
    p.ins = 0;
    p.del = 4294967295u;
    CharProps old;
    // The outer record has the automatic colour and the old one an RGB colour, so one round trip
    // covers both forms.
    old.color = Color::rgb({21, 96, 130});
    old.fmtChange = PropChange<CharProps>{1, CharProps{}};
    // Changes nest here: p holds the change made with 2, its old properties hold the change made
    // with 1, and that one ends in a default record. Writers and readers have to recurse to keep
    // all of it.
    p.fmtChange = PropChange<CharProps>{2, old};
    return p;
}

ParaProps full_para_props()
{
    ParaProps p;
    p.style = "Heading1";
    p.align = ParaAlign::Distribute;
    p.indentLeft = 36;
    p.indentRight = 0;
    p.indentFirst = -18;
    p.indentLeftChars = 2;
    p.indentRightChars = 1;
    p.indentFirstChars = -2;
    p.spaceBefore = 12;
    p.spaceAfter = 6;
    p.spaceBeforeAuto = false;
    p.spaceAfterAuto = true;
    // 1.15 has no exact binary form, so the written digits must be enough to give back the same
    // float.
    p.lineSpacing = LineSpacing{LineRule::Multiple, 1.15f};
    p.contextualSpacing = true;
    p.mirrorIndents = false;
    p.keepNext = false;
    p.keepLines = true;
    p.pageBreakBefore = false;
    p.widowControl = true;
    p.outlineLevel = 0;
    p.numbering = NumRef{7, 2};
    p.tabs = std::vector<TabStop>{{72, TabAlign::Decimal, TabLeader::MiddleDot}, {144, TabAlign::Bar, TabLeader::None}};
    p.shading = Rgb{9, 8, 7};
    Borders borders;
    borders.top = Border{BorderStyle::Single, 1, Rgb{0, 0, 0}, 1};
    borders.between = Border{BorderStyle::Double, 0.5f, std::nullopt, 0};
    p.borders = borders;
    p.suppressHyphens = true;
    p.suppressLineNumbers = false;
    p.bidi = true;
    p.dropCap = 3;
    TextFrame frame;
    frame.w = 200;
    frame.hExact = true;
    frame.x = 10;
    frame.yAlign = "center";
    frame.hAnchor = "page";
    frame.wrap = "around";
    frame.vSpace = 4;
    p.frame = frame;
    p.kinsoku = true;
    p.wordWrap = false;
    p.overflowPunct = true;
    p.topLinePunct = false;
    p.autoSpaceDE = true;
    p.autoSpaceDN = false;
    p.numChange = NumChange{3, ""};
    ParaProps old;
    // emplace makes a tab list that exists but is empty, which is another value than no list at
    // all; the round trip must keep the two apart.
    old.tabs.emplace();
    p.fmtChange = PropChange<ParaProps>{5, old};
    p.snapToGrid = false;
    return p;
}

TEST(PropsJson, CharPropsRoundTrip)
{
    // A failed assertion inside expect_round_trips returns from that helper only, so the filled
    // record is still tried after the default one has failed.
    for (const CharProps& props : {CharProps{}, full_char_props()}) {
        expect_round_trips(props, read_char_props_json, read_char_props_value, write_char_props_pretty,
                           write_char_props_compact, char_props_to_json);
    }
}

TEST(PropsJson, ParaPropsRoundTrip)
{
    for (const ParaProps& props : {ParaProps{}, full_para_props()}) {
        // The function names are passed bare and their types deduced, so none of them may be
        // overloaded, or the call would not compile.
        expect_round_trips(props, read_para_props_json, read_para_props_value, write_para_props_pretty,
                           write_para_props_compact, para_props_to_json);
    }
}

}
}
