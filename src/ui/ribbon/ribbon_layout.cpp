/*
 * Holds the ribbon's fixed tables of tabs, groups and Home-row items, and works out positions,
 * checked states and box texts from them without drawing anything. The tab strip goes in two
 * steps: plan_tab_strip decides which tabs stay visible, and place_tab_strip turns that plan into
 * rectangles. Rows and groups are laid out by a cursor that starts at the leading edge and, in
 * right-to-left mode, moves left, while each rectangle keeps its smaller x in min. The tables are
 * constant and the functions keep nothing between calls, so results depend on the arguments and
 * the tables alone.
 */
#include "ui/ribbon/ribbon_layout.h"

#include "base/utf8.h"
#include "ui/i18n/display_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace calvera::ui {

namespace {

// The array order is the order of the default strip. "File" has no row in kTabGroups, so
// tab_has_body answers false for it, while the other names here each have one.
constexpr std::array<std::string_view, 14> kDefaultTabs = {
    "File",   "Home",     "Insert", "Draw",   "Design",    "Layout", "References",
    "Mailings", "Review", "Language", "View", "Developer", "Zotero", "Help",
};

// Compared by exact spelling in is_contextual_tab. Each name also needs a row in kTabGroups under
// the same spelling, or its tab falls back to the Home groups.
constexpr std::array<std::string_view, 8> kContextualTabs = {
    "Equation", "Table Design", "Table Layout", "Shape Format", "Chart Design", "Picture Format", "Header & Footer",
    "SmartArt Design",
};

// Also the answer of tab_group_keys for a tab it does not know, so a change here shows up there
// too.
constexpr std::array<std::string_view, 7> kHomeGroups = {"Clipboard", "Font", "Paragraph", "Tashkeel",
                                                          "Styles",    "Editing", "Editor"};

constexpr std::string_view kInsert[] = {"Pages", "Tables", "Illustrations", "Links", "Comments", "Header & Footer",
                                        "Text", "Symbols"};
constexpr std::string_view kDraw[] = {"Drawing Tools", "Convert", "Insert", "Replay"};
constexpr std::string_view kDesign[] = {"Themes", "Document Formatting", "Page Background"};
constexpr std::string_view kLayout[] = {"Page Setup", "Paragraph", "Arrange"};
constexpr std::string_view kReferences[] = {"Table of Contents", "Footnotes", "Citations & Bibliography",
                                            "Captions", "Index", "Table of Authorities"};
constexpr std::string_view kMailings[] = {"Create", "Start Mail Merge", "Write & Insert Fields", "Preview Results",
                                          "Finish"};
constexpr std::string_view kReview[] = {"Proofing", "Speech",   "Accessibility", "Language", "Comments",
                                        "Tracking", "Changes",  "Compare",       "Protect",  "Ink"};
constexpr std::string_view kView[] = {"Views", "Immersive", "Page Movement", "Show", "Zoom", "Reading", "I'rab", "Templates"};
constexpr std::string_view kHelp[] = {"Agents"};
constexpr std::string_view kZotero[] = {"Citations", "Bibliography", "Document"};
// FIXME: a Translate group joins Language (and Review's Language group its button) once the
// command table has a translation command.
constexpr std::string_view kLanguage[] = {"Proofing language", "Tashkeel", "Numerals", "Text Direction",
                                          "Search", "Dictionaries"};
constexpr std::string_view kDeveloper[] = {"Controls"};
constexpr std::string_view kOutlining[] = {"Outline Tools", "Close"};
constexpr std::string_view kHeaderFooter[] = {"Header & Footer", "Navigation", "Insert", "Close"};
constexpr std::string_view kEquation[] = {"Tools", "Symbols", "Structures", "Equation Options"};
constexpr std::string_view kTableDesign[] = {"Table Style Options", "Table Styles", "Borders"};
constexpr std::string_view kTableLayout[] = {"Table", "Draw", "Rows & Columns", "Merge", "Cell Size", "Alignment", "Data"};
constexpr std::string_view kPictureFormat[] = {"Adjust", "Picture Styles", "Accessibility", "Arrange", "Size"};
constexpr std::string_view kShapeFormat[] = {"Shape Styles", "Accessibility", "Drawing Canvas", "WordArt Styles",
                                             "Text",         "Arrange",       "Size"};
constexpr std::string_view kChartDesign[] = {"Chart Layouts", "Data", "Type", "Size"};
constexpr std::string_view kSmartArtDesign[] = {"Create Graphic", "Layouts", "SmartArt Styles", "Reset", "Size"};

// Holds only views, so the names and group arrays must outlive it. They are constants of static
// storage, which is why tab_group_keys can hand out its spans without copying.
struct TabGroups {
    std::string_view tab;
    std::span<const std::string_view> groups;
};

// The contextual tabs' bodies come with their selections; until then they show the Home groups,
// as an unknown name does.
const TabGroups kTabGroups[] = {
    {"Home", kHomeGroups},         {"Insert", kInsert},     {"Draw", kDraw},       {"Design", kDesign},
    {"Layout", kLayout},     {"References", kReferences}, {"Mailings", kMailings}, {"Review", kReview},
    {"View", kView},         {"Help", kHelp},         {"Zotero", kZotero},   {"Language", kLanguage},
    {"Developer", kDeveloper}, {"Outlining", kOutlining}, {"Header & Footer", kHeaderFooter},
    {"Equation", kEquation}, {"Table Design", kTableDesign}, {"Table Layout", kTableLayout},
    {"Picture Format", kPictureFormat}, {"Shape Format", kShapeFormat},
    {"Chart Design", kChartDesign}, {"SmartArt Design", kSmartArtDesign},
};

bool launcher_of_group(std::string_view tab, std::string_view key)
{
    // Both names must match, because group names repeat between tabs: "Paragraph" under "Layout"
    // gives true, and the same key under "Home" gives false.
    return (tab == "References" && key == "Footnotes") || (tab == "Review" && key == "Tracking") ||
           (tab == "Layout" && (key == "Page Setup" || key == "Paragraph"));
}

using K = RibbonItemKind;
using C = CheckRule;

// Entries are filled by position. The number after the kind is gap_before, extra space ahead of
// the item on top of the usual spacing, as with the 3 that sets the grow and shrink pair apart
// from the size box.
constexpr RibbonItemSpec kFontRow[] = {
    {"format.font", "", "", "", K::FontBox},
    {"format.size", "", "", "", K::SizeBox},
    {"format.growFont", "", "grow", "Increase Font Size", K::SmallButton, 3},
    {"format.shrinkFont", "", "shrink", "Decrease Font Size", K::SmallButton},
    {"format.changeCase", "Change Case", "case", "Change Case", K::MenuButton, 0, C::Never, "", 0, MainParams::Empty,
     RowMenu::ChangeCase},
    {"format.clear", "", "clear", "Clear All Formatting", K::SmallButton},
    {"format.phonetic", "", "phonetic", "Phonetic Guide", K::SmallButton},
};

// With C::FormatKey the string after the rule is the key looked up in the format state. It need
// not match the command's name: format.strikethrough reads "strike". The text effects entry has an
// empty command id and works through its menu.
constexpr RibbonItemSpec kCharacterRow[] = {
    {"format.bold", "", "bold", "Bold", K::SmallButton, 0, C::FormatKey, "bold"},
    {"format.italic", "", "italic", "Italic", K::SmallButton, 0, C::FormatKey, "italic"},
    {"format.underline", "Underline", "underline", "Underline", K::FramedSplitButton, 0, C::FormatKey, "underline", 0,
     MainParams::Empty, RowMenu::Underline},
    {"format.strikethrough", "", "strike", "Strikethrough", K::SmallButton, 0, C::FormatKey, "strike"},
    {"format.subscript", "", "subscript", "Subscript", K::SmallButton, 0, C::FormatKey, "subscript"},
    {"format.superscript", "", "superscript", "Superscript", K::SmallButton, 0, C::FormatKey, "superscript"},
    {"format.border", "", "charborder", "Character Border", K::SmallButton, 0, C::FormatKey, "border"},
    {"format.enclose", "", "enclose", "Enclose Characters", K::SmallButton},
    {"", "Text Effects and Typography", "effects", "Text Effects and Typography", K::MenuButton, 4, C::Never, "", 0,
     MainParams::Empty, RowMenu::TextEffects},
    {"format.highlight", "Text Highlight Color", "highlight", "Text Highlight Color", K::SplitButton, 0, C::Never, "",
     0, MainParams::LastHighlight},
    {"format.color", "Font Color", "fontcolor", "Font Color", K::SplitButton, 0, C::Never, "", 0,
     MainParams::LastFontColour},
};

// The two direction buttons test the same flag in opposite senses, so exactly one of them is
// checked at a time.
constexpr RibbonItemSpec kListRow[] = {
    {"para.bullets", "Bullets", "bullets", "Bullets", K::FramedSplitButton, 0, C::Bulleted, {}, 0, MainParams::Empty,
     RowMenu::Bullets},
    {"para.numbering", "Numbering", "numbering", "Numbering", K::FramedSplitButton, 0, C::Numbered, {}, 0,
     MainParams::Empty, RowMenu::Numbering},
    {"para.multilevel", "Multilevel List", "multilevel", "Multilevel List", K::FramedSplitButton, 0, C::Multilevel, {}, 0,
     MainParams::Empty, RowMenu::Multilevel},
    {"para.outdent", "", "outdent", "Decrease Indent", K::SmallButton, 4},
    {"para.indent", "", "indent", "Increase Indent", K::SmallButton},
    {"para.ltr", "", "textLtr", "Left-to-Right Text Direction", K::SmallButton, 4, C::LeftToRight},
    {"para.rtl", "", "textRtl", "Right-to-Left Text Direction", K::SmallButton, 0, C::RightToLeft},
    {"para.sort", "", "sort", "Sort", K::SmallButton, 4},
    {"view.marks", "", "pilcrow", "Show/Hide \xc2\xb6", K::SmallButton, 0, C::Marks},
};

// The last number is the physical alignment the button stands for: 0 left, 1 centre, 2 right, 3
// justified. It must stay in step with the values physical_alignment returns.
constexpr RibbonItemSpec kAlignmentRow[] = {
    {"para.alignLeft", "", "alignLeft", "Align Left", K::SmallButton, 0, C::Alignment, "", 0},
    {"para.alignCenter", "", "alignCenter", "Center", K::SmallButton, 0, C::Alignment, "", 1},
    {"para.alignRight", "", "alignRight", "Align Right", K::SmallButton, 0, C::Alignment, "", 2},
    {"para.justify", "", "justify", "Justify", K::SmallButton, 0, C::Alignment, "", 3},
    {"para.lineSpacing", "Line and Paragraph Spacing", "lineSpacing", "Line and Paragraph Spacing", K::MenuButton, 4,
     C::Never, "", 0, MainParams::Empty, RowMenu::LineSpacing},
    {"para.shading", "Shading", "shading", "Shading", K::SplitButton, 0, C::Never, "", 0, MainParams::LastShading},
    {"para.borders", "Borders", "borders", "Borders", K::SplitButton, 0, C::Never, "", 0, MainParams::BottomBorder},
};

constexpr float kFontSizes[] = {8, 9, 10, 10.5f, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// A size as the box shows it, in the shortest form that reads back the same: "11", "10.5". A value
// that is exactly a 32-bit float is written as one, since that is how sizes are kept.
std::string size_text(double v)
{
    // Room enough for the shortest form of any double, so the error code of to_chars is not looked
    // at.
    char buf[64];
    // The round trip through float picks the precision. The float nearest 0.1, widened to double,
    // is 0.10000000149011612; it survives the cast, so it is written as a float and reads "0.1"
    // instead of all those digits.
    const float f = static_cast<float>(v);
    const auto written = static_cast<double>(f) == v ? std::to_chars(buf, buf + sizeof buf, f)
                                                     : std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, written.ptr);
}

}

std::vector<RibbonTabEntry> default_ribbon_tabs()
{
    std::vector<RibbonTabEntry> tabs;
    for (std::string_view name : kDefaultTabs)
        tabs.push_back({std::string(name), false});
    return tabs;
}

bool is_contextual_tab(const RibbonTabEntry& tab)
{
    // The custom flag is tested first, so a custom tab that happens to be called "Equation" still
    // counts as an ordinary one.
    return !tab.custom && std::ranges::find(kContextualTabs, tab.name) != kContextualTabs.end();
}

// Settles on a tab in a fixed order: the selected one if it is in the list, then "Home", then the
// first that is not "File". "File" is therefore returned only when it was itself selected and
// present.
std::string valid_ribbon_tab(std::span<const RibbonTabEntry> tabs, std::string_view selected)
{
    auto has = [&](std::string_view name) {
        return std::ranges::any_of(tabs, [&](const RibbonTabEntry& t) { return t.name == name; });
    };
    if (has(selected))
        return std::string(selected);
    if (has("Home"))
        return "Home";
    for (const RibbonTabEntry& t : tabs) {
        if (t.name != "File")
            return t.name;
    }
    // Reached when the list is empty or holds nothing but "File", so the returned name may be
    // missing from `tabs`.
    return "Home";
}

// Hides tabs from the end until the rest fit beside the overflow button. Say four tabs take 60
// each with padding and spacing, the reserve is 40 and 200 is available: 240 is too wide, hiding
// one leaves 180 + 40 = 220, hiding another leaves 120 + 40 = 160, and two tabs stay.
TabStripPlan plan_tab_strip(std::span<const TabPlanInput> tabs, float available)
{
    TabStripPlan plan;
    plan.visible.assign(tabs.size(), true);
    float total = 0;
    for (const TabPlanInput& t : tabs)
        total += t.label_width + kTabPadding + kTabSpacing;
    // The reserve is left out of this test, since no overflow button is needed when all the tabs
    // fit.
    if (total <= available)
        return plan;
    // The test comes before the decrement, so the unsigned index reaches 0 without wrapping and an
    // empty list never enters the loop.
    for (std::size_t i = tabs.size(); i-- > 0;) {
        if (total + kOverflowReserve <= available)
            break;
        // Contextual and pinned tabs are passed over but still count in the total, so the strip
        // can remain wider than `available` when they alone fill it.
        if (tabs[i].contextual || tabs[i].pinned)
            continue;
        plan.visible[i] = false;
        plan.overflow = true;
        // Must subtract the same sum that was added for this tab above, or the stopping test
        // drifts.
        total -= tabs[i].label_width + kTabPadding + kTabSpacing;
    }
    return plan;
}

// Returns one entry per input tab, at the same index, with nullopt for a hidden one. `left`
// matters only in left-to-right mode and `right` only in right-to-left mode; neither clips the
// boxes.
TabStripBoxes place_tab_strip(std::span<const TabPlanInput> tabs, const TabStripPlan& plan, float left, float right,
                              float top, bool rtl)
{
    TabStripBoxes boxes;
    float cursor = rtl ? right : left;
    // Cuts the next box off at the cursor and moves on by its width plus the spacing. Calls must
    // follow the reading order, as each one starts where the last ended.
    auto take = [&](float width) {
        Rect r = rtl ? Rect{{cursor - width, top}, {cursor, top + kTabHeight}}
                     : Rect{{cursor, top}, {cursor + width, top + kTabHeight}};
        cursor += rtl ? -(width + kTabSpacing) : width + kTabSpacing;
        return r;
    };
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        // A plan shorter than the tab list counts the extra tabs as hidden instead of reading past
        // its end.
        const bool shown = i < plan.visible.size() && plan.visible[i];
        // A hidden tab does not call take, so the tabs after it close up and leave no hole.
        boxes.tabs.push_back(shown ? std::optional<Rect>(take(tabs[i].label_width + kTabPadding)) : std::nullopt);
    }
    // Taken last, so the button follows the final visible tab instead of sitting at the far edge.
    if (plan.overflow)
        boxes.overflow = take(kOverflowButtonWidth);
    return boxes;
}

// These four give views of constant tables, valid for the whole run. The order matters:
// place_item_row returns its boxes by the same index.
std::span<const RibbonItemSpec> font_name_size_items() { return kFontRow; }
std::span<const RibbonItemSpec> character_format_items() { return kCharacterRow; }
std::span<const RibbonItemSpec> paragraph_list_items() { return kListRow; }
std::span<const RibbonItemSpec> paragraph_alignment_items() { return kAlignmentRow; }

float item_width(RibbonItemKind kind)
{
    switch (kind) {
    case RibbonItemKind::FontBox:
        return 150;
    case RibbonItemKind::SizeBox:
        return 52;
    case RibbonItemKind::SplitButton:
    case RibbonItemKind::FramedSplitButton:
        // The sum has to match split_parts, which cuts the main part off this width and leaves the
        // remainder to the arrow.
        return kSplitMainWidth + kSplitArrowWidth;
    case RibbonItemKind::MenuButton:
        return 34;
    case RibbonItemKind::SmallButton:
        return 24;
    }
    // Reached only by a value outside the cases above, which gets a small button's width.
    return 24;
}

// Returns one box per item, in order. In left-to-right mode, if the size box ends at x, the grow
// button starts at x + kItemSpacing + 3 and is 24 wide; right-to-left mirrors this from the right
// edge.
std::vector<Rect> place_item_row(std::span<const RibbonItemSpec> items, float lead_x, float top, bool rtl)
{
    std::vector<Rect> out;
    float cursor = lead_x;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The first item gets no kItemSpacing, but its own gap_before still counts.
        const float advance = (i == 0 ? 0 : kItemSpacing) + items[i].gap_before;
        cursor += rtl ? -advance : advance;
        const float w = item_width(items[i].kind);
        if (rtl) {
            out.push_back(Rect{{cursor - w, top}, {cursor, top + kItemRowHeight}});
            cursor -= w;
        } else {
            out.push_back(Rect{{cursor, top}, {cursor + w, top + kItemRowHeight}});
            cursor += w;
        }
    }
    return out;
}

// The main part comes first in the result and the arrow second, whichever side they lie on. In
// right-to-left mode the main part is on the right. The two share one edge, so no strip between
// them is left without an owner.
SplitParts split_parts(const Rect& box, bool rtl)
{
    if (rtl) {
        return {Rect{{box.max.x - kSplitMainWidth, box.min.y}, box.max},
                Rect{box.min, {box.max.x - kSplitMainWidth, box.max.y}}};
    }
    return {Rect{box.min, {box.min.x + kSplitMainWidth, box.max.y}},
            Rect{{box.min.x + kSplitMainWidth, box.min.y}, box.max}};
}

// Maps an alignment stored relative to the reading direction to a side of the page. A stored 0 is
// the leading side: 0 (left) in left-to-right text, 2 (right) in right-to-left text. Centre and
// justify are the same in both.
std::uint8_t physical_alignment(std::uint8_t stored, bool rtl)
{
    switch (stored) {
    case 0:
        return rtl ? 2 : 0;
    case 1:
        return 1;
    case 2:
        return rtl ? 0 : 2;
    case 3:
        return 3;
    default:
        return 255;  // distributed: none of the four buttons
    }
}

bool item_checked(const RibbonItemSpec& item, const RibbonInputs& inputs)
{
    const ParagraphState& p = inputs.paragraph;
    switch (item.check) {
    case CheckRule::Never:
        return false;
    case CheckRule::FormatKey: {
        const json::Value* v = inputs.format_state.get(item.check_key);
        // A key that is absent or holds something other than a boolean leaves the button
        // unchecked.
        return v && v->is_bool() && v->boolean();
    }
    case CheckRule::Bulleted:
        return p.bulleted;
    case CheckRule::Numbered:
        return p.numbered;
    case CheckRule::Multilevel:
        return p.multilevel;
    case CheckRule::LeftToRight:
        return !p.rtl;
    case CheckRule::RightToLeft:
        return p.rtl;
    case CheckRule::Marks:
        return inputs.marks;
    case CheckRule::Alignment:
        // A value outside 0 to 3, such as the 255 of physical_alignment, matches none of the row's
        // four buttons.
        return p.alignment == item.alignment;
    }
    return false;
}

std::string font_size_text(const json::Value& format_state)
{
    const json::Value* v = format_state.get("size");
    // A missing or non-numeric size gives an empty box text; the check also has to come before the
    // result of as_f64 is dereferenced.
    if (!v || !v->is_number())
        return {};
    return size_text(*v->as_f64());
}

std::vector<std::string> font_size_choices()
{
    return format_number_list(kFontSizes);
}

// Keeps two kinds of odd input apart. Text that is not a number, such as "12pt" or blanks, gives
// nullopt; a number with no finite value, such as "1e999", gives a JSON null. An ordinary " +12 "
// gives 12.
std::optional<json::Value> font_size_param(std::string_view text)
{
    const std::string_view trimmed = base::trim_whitespace(text);
    if (trimmed.empty())
        return std::nullopt;
    std::string_view digits = trimmed;
    // std::from_chars does not accept a leading plus, so one is taken off first.
    if (digits.starts_with('+'))
        digits.remove_prefix(1);
    double v = 0;
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    // Demands that the whole text was used, which rejects "12pt". It comes before the range test
    // so that "1e999x" is refused as text. A lone "+" leaves nothing to parse, passes here and is
    // caught by the last error test.
    if (ptr != digits.data() + digits.size())
        return std::nullopt;
    if (ec == std::errc::result_out_of_range)
        return json::Value(nullptr);  // beyond the double range: infinite, as the writer renders it
    if (ec != std::errc())
        return std::nullopt;
    // std::from_chars also reads the words "inf" and "nan" without an error, so they are caught
    // here.
    if (!std::isfinite(v))
        return json::Value(nullptr);
    return json::Value(v);
}

std::string font_name_text(const json::Value& format_state)
{
    const json::Value* v = format_state.get("font");
    // A missing font or one that is not a string gives an empty text.
    return v && v->is_string() ? std::string(v->str()) : std::string();
}

std::span<const std::string_view> tab_group_keys(std::string_view tab)
{
    for (const TabGroups& t : kTabGroups) {
        if (t.tab == tab)
            return t.groups;
    }
    // The caller cannot tell this fallback from the real Home tab by the result; tab_has_body
    // answers that question.
    return kHomeGroups;
}

bool tab_has_body(std::string_view tab)
{
    return std::ranges::any_of(kTabGroups, [&](const TabGroups& t) { return t.tab == tab; });
}

bool group_has_launcher(std::string_view tab, std::string_view key) { return launcher_of_group(tab, key); }

// The least width at which a group's caption fits, with a different allowance when a launcher
// shares its line. The results serve as the min_widths of place_groups.
float group_min_width(float caption_width, bool has_launcher)
{
    return caption_width + (has_launcher ? kLauncherAllowance : kPlainAllowance);
}

std::vector<GroupBox> place_groups(std::span<const float> content_widths, std::span<const float> min_widths,
                                   float lead_x, float top, bool rtl)
{
    std::vector<GroupBox> out;
    float cursor = lead_x;
    for (std::size_t i = 0; i < content_widths.size(); ++i) {
        // A missing minimum counts as 0, so `min_widths` may be shorter than `content_widths`.
        const float least = i < min_widths.size() ? min_widths[i] : 0;
        // A narrow group is widened to its caption: content 40 with a minimum of 70 takes 70,
        // while content 200 keeps 200.
        const float w = std::max(content_widths[i], least);
        GroupBox box;
        const float bottom = top + kGroupContentHeight + 18;
        if (rtl) {
            box.frame = Rect{{cursor - w, top}, {cursor, bottom}};
            // The cursor stops at the separator between its two spaces, so each group advances by
            // its width plus kGroupSpaceBeforeSeparator, kGroupSpaceAfterSeparator and
            // kGroupSpacing. The last group gets a separator position too.
            cursor -= w + kGroupSpaceBeforeSeparator;
            box.separator_x = cursor;
            cursor -= kGroupSpaceAfterSeparator + kGroupSpacing;
        } else {
            box.frame = Rect{{cursor, top}, {cursor + w, bottom}};
            cursor += w + kGroupSpaceBeforeSeparator;
            box.separator_x = cursor;
            cursor += kGroupSpaceAfterSeparator + kGroupSpacing;
        }
        out.push_back(box);
    }
    return out;
}

}
