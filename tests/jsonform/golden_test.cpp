// The written text of a few records, whole: the pretty layout, the compact text of recovery
// snapshots, the key order of a value tree, and how 32-bit floats are spelt in each.

#include "routes.h"

#include "doc/document_fields.h"
#include "doc/props/props_fields.h"
#include "doc/section_fields.h"
#include "doc/styles/style_fields.h"
#include "doc/model_fields.h"
#include "jsonform/members_json.h"
#include "jsonform/props_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace calvera::jsonform::test {
namespace {

using namespace doc;

// Compares whole written texts, so a changed key, default, key order or float spelling shows up at
// once. The sample record built here feeds both the text goldens and the key order test of the
// value tree. The text writers follow the record's own order, whatever order the members are set
// in, while the tree sorts its keys. Further goldens hold the default section and settings, one
// paragraph record, one style and the spelling of floats.
CharProps sample_char_props()
{
    CharProps p;
    p.style = "Emphasis";
    p.font = "Amiri";
    p.size = 12;
    // False is a set value and is written; a property that was never set has no key at all. The
    // same holds for UnderlineKind::None below, which gives `none`.
    p.bold = false;
    // A Color is written with its kind as a key, {"Rgb":[255,0,0]}, whereas the plain Rgb of
    // underlineColor is a bare array.
    p.color = Color::rgb({255, 0, 0});
    p.underlineColor = Rgb{255, 0, 0};
    p.underline = UnderlineKind::None;
    TextEffects effects;
    // Nothing is set in the glow, so the goldens also pin its defaults: color 21, 96, 130, size
    // 5.0 and transparency 60.0.
    effects.glow = Glow{};
    effects.fill = TextFill{NoFill{}};
    p.textEffects = effects;
    p.langBidi = "ar-SA";
    // Revision 0 and empty old properties are still written, as {"rev":0,"old":{}}, so a change
    // that holds nothing is not lost.
    p.fmtChange = PropChange<CharProps>{0, CharProps{}};
    return p;
}

TEST(Goldens, CharPropsPrettyAndCompact)
{
    const CharProps p = sample_char_props();
    EXPECT_EQ(write_char_props_pretty(p), R"({
  "style": "Emphasis",
  "font": "Amiri",
  "size": 12.0,
  "bold": false,
  "underline": "none",
  "underlineColor": [
    255,
    0,
    0
  ],
  "color": {
    "Rgb": [
      255,
      0,
      0
    ]
  },
  "textEffects": {
    "fill": {
      "type": "none"
    },
    "glow": {
      "color": [
        21,
        96,
        130
      ],
      "size": 5.0,
      "transparency": 60.0
    }
  },
  "langBidi": "ar-SA",
  "fmtChange": {
    "rev": 0,
    "old": {}
  }
})");
    json::StringSink sink;
    ASSERT_TRUE(write_char_props_compact(p, sink));
    EXPECT_EQ(sink.take(),
              R"({"style":"Emphasis","font":"Amiri","size":12.0,"bold":false,"underline":"none",)"
              R"("underlineColor":[255,0,0],"color":{"Rgb":[255,0,0]},"textEffects":{"fill":{"type":"none"},)"
              R"("glow":{"color":[21,96,130],"size":5.0,"transparency":60.0}},"langBidi":"ar-SA",)"
              R"("fmtChange":{"rev":0,"old":{}}})");
    // With nothing set, the pretty layout has no line break either.
    EXPECT_EQ(write_char_props_pretty(CharProps{}), "{}");
}

TEST(Goldens, ParaPropsPretty)
{
    ParaProps p;
    // A float with a whole value keeps a `.0` in the text, so -18 becomes -18.0, while the
    // integers of NumRef stay bare.
    p.indentFirst = -18;
    p.lineSpacing = LineSpacing{LineRule::Multiple, 1.15f};
    // A list that is set but empty is written as []; an unset one would have no key.
    p.tabs = std::vector<TabStop>{};
    Borders borders;
    // The missing color is written as null, and so are the five sides left unset. Borders thus
    // differ from ParaProps itself, which leaves unset properties out.
    borders.top = Border{BorderStyle::Single, 0.5f, std::nullopt, 1};
    p.borders = borders;
    p.frame = TextFrame{};
    // Set last but written before the tabs, because the order of keys comes from the record and
    // not from these assignments.
    p.numbering = NumRef{3, 1};
    EXPECT_EQ(write_para_props_pretty(p), R"({
  "indentFirst": -18.0,
  "lineSpacing": {
    "rule": "multiple",
    "value": 1.15
  },
  "numbering": {
    "num": 3,
    "level": 1
  },
  "tabs": [],
  "borders": {
    "top": {
      "style": "single",
      "width": 0.5,
      "color": null,
      "space": 1.0
    },
    "left": null,
    "bottom": null,
    "right": null,
    "between": null,
    "inside_v": null
  },
  "frame": {
    "w": null,
    "h": null,
    "hExact": false,
    "x": 0.0,
    "y": 0.0,
    "xAlign": null,
    "yAlign": null,
    "hAnchor": "",
    "vAnchor": "",
    "wrap": "",
    "hSpace": 0.0,
    "vSpace": 0.0
  }
})");
}

TEST(Goldens, FloatsInEachWriter)
{
    // Text keeps the shortest spelling that reads back to the same 32 bits; the value tree holds
    // the float widened to 64 bits, and prints that.
    const struct {
        float value;
        // Expected from both text writers, and also the input that is read back on the three
        // routes.
        std::string_view text;
        // Expected from the tree. The float nearest to 1e13 is exactly 9999999827968, which shows
        // once it is widened, while the text keeps the short 1e+13.
        std::string_view tree;
    } cases[] = {
        {0.1f, "0.1", "0.10000000149011612"},
        {12.0f, "12.0", "12.0"},
        {1e13f, "1e+13", "9999999827968.0"},
        {1e-7f, "1e-7", "1.0000000116860974e-7"},
        {-0.0f, "-0.0", "-0.0"},
        {1.15f, "1.15", "1.149999976158142"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CharProps p;
        p.size = c.value;
        const std::string expected = "{\"size\":" + std::string(c.text) + "}";
        json::StringSink sink;
        ASSERT_TRUE(write_char_props_compact(p, sink));
        EXPECT_EQ(sink.take(), expected);
        EXPECT_EQ(write_char_props_pretty(p), "{\n  \"size\": " + std::string(c.text) + "\n}");
        EXPECT_EQ(json::to_compact_string(char_props_to_json(p)), "{\"size\":" + std::string(c.tree) + "}");
        // Each spelling reads back to the same float on every route.
        for (const Route route : {Route::Text, Route::Tree, Route::Buffered}) {
            auto back = read_on<CharProps>(route, expected);
            ASSERT_TRUE(back);
            // -0.0 and 0.0 compare equal, so the sign needs a check of its own for the -0.0 row.
            EXPECT_EQ(std::signbit(*back->size), std::signbit(c.value));
            EXPECT_EQ(*back->size, c.value);
        }
    }
    // A float that is not finite is written as null by every writer.
    CharProps nan;
    // JSON has no number for NaN. The size is set, so its key stays, but the value itself cannot
    // be recovered from the text.
    nan.size = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(json::to_compact_string(nan), R"({"size":null})");
    EXPECT_EQ(json::to_compact_string(char_props_to_json(nan)), R"({"size":null})");
}

// Sorting reaches nested objects too: in the tree's section text `separator` directly follows
// `count`, while the record writes `space` between them. The 40 characters compared end just after
// that separator entry.
TEST(Goldens, TreeKeysAreInByteOrder)
{
    // The value tree sorts its keys, whatever order the record writes them in.
    const json::Value tree = char_props_to_json(sample_char_props());
    const json::Object* object = tree.as_object();
    ASSERT_TRUE(object);
    std::vector<std::string> keys;
    for (const auto& member : object->members())
        keys.emplace_back(member.key);
    // Bytes decide the order, so `fmtChange` comes before `font`, and `underline` before the
    // longer `underlineColor` that begins with it.
    EXPECT_EQ(keys, (std::vector<std::string>{"bold", "color", "fmtChange", "font", "langBidi", "size", "style",
                                              "textEffects", "underline", "underlineColor"}));
    // Written back as text, a tree keeps its own order.
    EXPECT_EQ(json::to_compact_string(section_props_to_json(SectionProps{})).substr(0, 40),
              R"({"columns":{"count":1,"separator":false,)");
}

TEST(Goldens, DefaultSectionAndSettings)
{
    // Unset members of a section appear as null, unlike those of CharProps, so the full set of
    // keys is visible in the default text.
    EXPECT_EQ(json::to_compact_string(SectionProps{}),
              R"({"start":"nextPage","pageW":612.0,"pageH":792.0,"landscape":false,"marginTop":72.0,)"
              R"("marginBottom":72.0,"marginLeft":72.0,"marginRight":72.0,"header":36.0,"footer":36.0,)"
              R"("gutter":0.0,"columns":{"count":1,"space":36.0,"separator":false,"widths":[]},)"
              R"("headers":{"default":null,"first":null,"even":null},)"
              R"("footers":{"default":null,"first":null,"even":null},"titlePage":false,"pageNumStart":null,)"
              R"("pageNumFormat":"decimal","lineNumbers":null,"valign":"top","pageBorders":null,)"
              R"("pgOffsetFrom":"text","pgDisplay":"allPages","pgZOrder":"front","rtl":false,"docGrid":null})");
    // The default settings write no `zoom` key, although pageColor and watermark appear as null:
    // whether an unset member is left out is decided member by member.
    EXPECT_EQ(json::to_compact_string(Settings{}),
              R"({"trackChanges":false,"defaultTab":36.0,"evenOddHeaders":false,"mirrorMargins":false,)"
              R"("autoHyphenation":false,"hyphenationZone":18.0,"hyphenateCaps":true,"consecutiveHyphenLimit":0,)"
              R"("pageColor":null,"pagePicture":null,"watermark":null,"majorFont":"Aptos Display",)"
              R"("minorFont":"Aptos","themeColors":[[0,0,0],[255,255,255],[14,40,65],[232,232,232],)"
              R"([21,96,130],[233,113,50],[25,107,36],[15,158,213],[160,43,147],[78,167,46],[70,120,134],)"
              R"([150,96,125]],"themeName":"Norvel Calvera","footnoteFormat":"decimal",)"
              R"("endnoteFormat":"lowerRoman","protection":null,"compatMode":15,)"
              R"("allowSpaceOfSameStyleInTable":false,"gridH":9.0,"gridV":9.0,"linkStyles":false})");
}

TEST(Goldens, StylePretty)
{
    Style style;
    style.id = "Heading1";
    style.name = "heading 1";
    style.basedOn = "Normal";
    // Level 0 is a set value and must appear; it is the only key of `para`.
    style.para.outlineLevel = 0;
    style.chr.bold = true;
    style.priority = 9;
    style.quick = true;
    // The member isDefault is written under the key `default`.
    style.isDefault = true;
    EXPECT_EQ(write_style_pretty(style), R"({
  "id": "Heading1",
  "name": "heading 1",
  "kind": "paragraph",
  "basedOn": "Normal",
  "next": null,
  "linked": null,
  "para": {
    "outlineLevel": 0
  },
  "chr": {
    "bold": true
  },
  "priority": 9,
  "quick": true,
  "hidden": false,
  "builtin": false,
  "default": true,
  "table": null
})");
}

}
}
