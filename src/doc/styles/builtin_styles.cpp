/*
 * Builds a style sheet from constants held in code and uses the same sheet to fill gaps in a
 * document's own style list. Small factories stack on one another: make_style sets the identity,
 * the paragraph, character and table factories add parent, priority and gallery flag, and their
 * callers add the formatting. builtin_style_sheet sets the document defaults, then appends
 * paragraph and character styles before table styles. add_missing_quick_styles builds a fresh
 * sheet on each call and walks it in that order, so the order here also decides where copied
 * styles land in the document.
 */
#include "doc/styles/builtin_styles.h"

#include "base/utf8.h"

#include <array>
#include <optional>
#include <string>
#include <utility>

namespace calvera::doc {
namespace {

constexpr std::string_view kNormal = "Normal";
constexpr std::string_view kDefaultParagraphFont = "DefaultParagraphFont";
constexpr std::string_view kTableNormal = "TableNormal";

// Each cast keeps the low eight bits of its shifted value: 0x0F4761 gives 0x0F, 0x47 and 0x61.
// Bits above the lowest 24 are dropped.
constexpr Rgb hex(std::uint32_t value)
{
    return Rgb{std::uint8_t(value >> 16), std::uint8_t(value >> 8), std::uint8_t(value)};
}

Color color(std::uint32_t value) { return Color::rgb(hex(value)); }

// Leaves parent, priority and gallery flag unset, so the caller must add what its kind of style
// needs. The builtin flag set here travels with the style when add_missing_quick_styles copies it
// into a document.
Style make_style(std::string_view id, std::string_view name, StyleKind kind)
{
    Style style;
    style.id = id;
    style.name = name;
    style.kind = kind;
    style.builtin = true;
    return style;
}

// An absent based_on or next leaves the field unset instead of storing an empty id; Normal passes
// neither, being a root.
Style paragraph_style(std::string_view id, std::string_view name, std::optional<std::string_view> based_on,
                      std::optional<std::string_view> next, std::uint32_t priority, bool quick)
{
    Style style = make_style(id, name, StyleKind::Paragraph);
    if (based_on)
        style.basedOn = *based_on;
    if (next)
        style.next = *next;
    style.priority = priority;
    style.quick = quick;
    return style;
}

// No space after and single line spacing: what captions, headers, notes and table text share.
void set_compact(ParaProps& para)
{
    para.spaceAfter = 0;
    para.lineSpacing = LineSpacing{LineRule::Multiple, 1};
}

// Without an rgb the border carries no color of its own, which is how TableGrid gets its lines;
// the other table styles pass a fixed color.
Border single_border(std::optional<Rgb> rgb)
{
    return Border{BorderStyle::Single, 0.5f, rgb, 0};
}

Borders outer_borders(std::optional<Rgb> rgb)
{
    Borders borders;
    borders.top = single_border(rgb);
    borders.left = single_border(rgb);
    borders.bottom = single_border(rgb);
    borders.right = single_border(rgb);
    return borders;
}

// Adds the inner lines, between and inside_v, to the frame from outer_borders.
Borders all_borders(std::optional<Rgb> rgb)
{
    Borders borders = outer_borders(rgb);
    borders.between = single_border(rgb);
    borders.inside_v = single_border(rgb);
    return borders;
}

CharProps bold_chr()
{
    CharProps chr;
    chr.bold = true;
    return chr;
}

CharProps header_on_dark_chr()
{
    CharProps chr = bold_chr();
    chr.color = color(0xFFFFFF);
    return chr;
}

struct HeadingRow {
    float size;
    float before;
    float after;
    bool italic;
    std::uint32_t color;
    std::string_view font;
};

// Row i formats heading level i + 1. From level 4 on, the rows form pairs (4 and 5, 6 and 7, 8 and
// 9) that differ only in that the even level is italic.
constexpr std::array<HeadingRow, 9> kHeadings = {{
    {20, 18, 4, false, 0x0F4761, "Aptos Display"},
    {16, 8, 4, false, 0x0F4761, "Aptos Display"},
    {14, 8, 4, false, 0x0F4761, "Aptos"},
    {12, 4, 2, true, 0x0F4761, "Aptos"},
    {12, 4, 2, false, 0x0F4761, "Aptos"},
    {12, 2, 0, true, 0x595959, "Aptos"},
    {12, 2, 0, false, 0x595959, "Aptos"},
    {12, 0, 0, true, 0x272727, "Aptos"},
    {12, 0, 0, false, 0x272727, "Aptos"},
}};

// Everything outside the row follows from level. Level 1 gives id Heading1, priority 10, outline
// level 0 and a place in the gallery; level 4 gives priority 13, outline level 3 and no place
// there, since only levels up to 3 are quick.
Style heading_style(int level, const HeadingRow& row)
{
    const std::string n = std::to_string(level);
    Style style = paragraph_style("Heading" + n, "Heading " + n, kNormal, kNormal,
                                  static_cast<std::uint32_t>(9 + level), level <= 3);
    // Level 1 links to Heading1Char, an id for which this sheet holds no style, so code that
    // follows the link must accept a failed lookup.
    style.linked = style.id + "Char";
    style.para.spaceBefore = row.before;
    style.para.spaceAfter = row.after;
    // Together these two stop a page break from falling inside a heading or between it and the
    // paragraph after it.
    style.para.keepNext = true;
    style.para.keepLines = true;
    style.para.outlineLevel = static_cast<std::uint8_t>(level - 1);
    style.chr.font = row.font;
    style.chr.size = row.size;
    // Upright levels leave italic unset rather than false, so they go on inheriting it.
    if (row.italic)
        style.chr.italic = true;
    style.chr.color = color(row.color);
    return style;
}

// The id doubles as the display name. The center stop at 234 is halfway to the right stop at 468,
// so one tab centers the text and a second one aligns it right.
Style header_footer_style(std::string_view id)
{
    Style style = paragraph_style(id, id, kNormal, std::nullopt, 99, false);
    set_compact(style.para);
    style.para.tabs = std::vector<TabStop>{{234, TabAlign::Center, TabLeader::None},
                                           {468, TabAlign::Right, TabLeader::None}};
    return style;
}

Style note_text_style(std::string_view id, std::string_view name)
{
    Style style = paragraph_style(id, name, kNormal, std::nullopt, 99, false);
    set_compact(style.para);
    style.chr.size = 10;
    return style;
}

Style note_reference_style(std::string_view id, std::string_view name)
{
    CharProps chr;
    chr.vertAlign = VertAlign::Superscript;
    Style style = builtin_char_style(id, name, 99, std::move(chr));
    // builtin_char_style marks its result quick, so the flag must be cleared afterwards; otherwise
    // add_missing_quick_styles would also add these references to documents.
    style.quick = false;
    return style;
}

// The name ends both the style ids and the display names. dark fills header rows and frames the
// list tables; light colors the grid lines and bands.
struct Accent {
    std::string_view name;
    std::uint32_t light;
    std::uint32_t dark;
};

constexpr std::array<Accent, 4> kAccents = {{
    {"Blue", 0xC1E4F5, 0x156082},
    {"Orange", 0xFBE2D5, 0xE97132},
    {"Green", 0xC1F0C8, 0x196B24},
    {"Purple", 0xE5D2EE, 0x712E8D},
}};

// The dash of the accent table names is U+2013.
constexpr std::string_view kEnDash = "\xE2\x80\x93";

void add_paragraph_and_character_styles(std::vector<Style>& styles)
{
    // No parent and no formatting: text in Normal shows the document defaults from
    // builtin_style_sheet. It stands first so that add_missing_quick_styles handles it before the
    // styles based on it.
    styles.push_back(paragraph_style(kNormal, kNormal, std::nullopt, std::nullopt, 0, true));

    // Made with make_style because builtin_char_style would name this style as its own parent and
    // put it in the gallery.
    Style default_font = make_style(kDefaultParagraphFont, "Default Paragraph Font", StyleKind::Character);
    default_font.priority = 1;
    default_font.hidden = true;
    styles.push_back(std::move(default_font));

    Style no_spacing = paragraph_style("NoSpacing", "No Spacing", kNormal, std::nullopt, 1, true);
    set_compact(no_spacing.para);
    styles.push_back(std::move(no_spacing));

    for (std::size_t i = 0; i < kHeadings.size(); ++i)
        styles.push_back(heading_style(static_cast<int>(i + 1), kHeadings[i]));

    Style title = paragraph_style("Title", "Title", kNormal, kNormal, 10, true);
    title.para.spaceAfter = 4;
    // Set directly, because calling set_compact here would also reset the space after from 4 to 0.
    title.para.lineSpacing = LineSpacing{LineRule::Multiple, 1};
    title.para.contextualSpacing = true;
    title.chr.font = "Aptos Display";
    title.chr.size = 28;
    title.chr.spacing = -0.5f;
    title.chr.kern = 14;
    styles.push_back(std::move(title));

    Style subtitle = paragraph_style("Subtitle", "Subtitle", kNormal, kNormal, 11, true);
    subtitle.chr.size = 14;
    subtitle.chr.spacing = 0.75f;
    subtitle.chr.color = color(0x595959);
    styles.push_back(std::move(subtitle));

    auto italic_in = [](std::uint32_t rgb) {
        CharProps chr;
        chr.italic = true;
        chr.color = color(rgb);
        return chr;
    };
    styles.push_back(builtin_char_style("SubtleEmphasis", "Subtle Emphasis", 19, italic_in(0x404040)));
    // Built without italic_in, which would fix a color; here the color stays unset and is
    // inherited.
    CharProps emphasis;
    emphasis.italic = true;
    styles.push_back(builtin_char_style("Emphasis", "Emphasis", 20, std::move(emphasis)));
    styles.push_back(builtin_char_style("IntenseEmphasis", "Intense Emphasis", 21, italic_in(0x0F4761)));
    styles.push_back(builtin_char_style("Strong", "Strong", 22, bold_chr()));

    Style quote = paragraph_style("Quote", "Quote", kNormal, kNormal, 29, true);
    quote.para.spaceBefore = 8;
    quote.para.align = ParaAlign::Center;
    // Replaces the whole of chr, so any character property set on this style before this line
    // would be lost.
    quote.chr = italic_in(0x404040);
    styles.push_back(std::move(quote));

    Style intense_quote = paragraph_style("IntenseQuote", "Intense Quote", kNormal, kNormal, 30, true);
    intense_quote.para.indentLeft = 43.2f;
    intense_quote.para.indentRight = 43.2f;
    intense_quote.para.spaceBefore = 18;
    intense_quote.para.spaceAfter = 18;
    intense_quote.para.align = ParaAlign::Center;
    // Only top and bottom are set, giving a line above and below the quote. single_border does not
    // fit, as it puts 0 where these lines need 10.
    Borders rules;
    rules.top = Border{BorderStyle::Single, 0.5f, hex(0x0F4761), 10};
    rules.bottom = rules.top;
    intense_quote.para.borders = rules;
    intense_quote.chr = italic_in(0x0F4761);
    styles.push_back(std::move(intense_quote));

    CharProps subtle_reference;
    subtle_reference.smallCaps = true;
    subtle_reference.color = color(0x5A5A5A);
    styles.push_back(builtin_char_style("SubtleReference", "Subtle Reference", 31, std::move(subtle_reference)));
    CharProps intense_reference = bold_chr();
    intense_reference.smallCaps = true;
    intense_reference.spacing = 0.25f;
    intense_reference.color = color(0x0F4761);
    styles.push_back(
        builtin_char_style("IntenseReference", "Intense Reference", 32, std::move(intense_reference)));
    CharProps book_title = bold_chr();
    book_title.italic = true;
    book_title.spacing = 0.25f;
    styles.push_back(builtin_char_style("BookTitle", "Book Title", 33, std::move(book_title)));

    Style list_paragraph = paragraph_style("ListParagraph", "List Paragraph", kNormal, std::nullopt, 34, true);
    list_paragraph.para.indentLeft = 36;
    // Drops the space between neighboring paragraphs of this style, so list items sit close
    // together while the inherited space of 8 still follows the last one.
    list_paragraph.para.contextualSpacing = true;
    styles.push_back(std::move(list_paragraph));

    CharProps hyperlink;
    hyperlink.color = color(0x467886);
    hyperlink.underline = UnderlineKind::Single;
    Style hyperlink_style = builtin_char_style("Hyperlink", "Hyperlink", 99, std::move(hyperlink));
    hyperlink_style.quick = false;
    styles.push_back(std::move(hyperlink_style));

    Style caption = paragraph_style("Caption", "Caption", kNormal, kNormal, 35, false);
    caption.para.spaceAfter = 10;
    caption.para.lineSpacing = LineSpacing{LineRule::Multiple, 1};
    caption.chr.size = 9;
    caption.chr.italic = true;
    caption.chr.color = color(0x0E2841);
    styles.push_back(std::move(caption));

    styles.push_back(header_footer_style("Header"));
    styles.push_back(header_footer_style("Footer"));
    styles.push_back(note_text_style("FootnoteText", "Footnote Text"));
    styles.push_back(note_reference_style("FootnoteReference", "Footnote Reference"));
    styles.push_back(note_text_style("EndnoteText", "Endnote Text"));
    styles.push_back(note_reference_style("EndnoteReference", "Endnote Reference"));

    // Inherits font, size, color and keepNext from Heading1 and overrides two values: space before
    // goes from 18 to 12, and outline level from 0 to 9.
    Style toc_heading = paragraph_style("TOCHeading", "TOC Heading", "Heading1", kNormal, 39, false);
    toc_heading.para.spaceBefore = 12;
    toc_heading.para.outlineLevel = 9;  // body text: the heading of a contents list is not listed in it
    styles.push_back(std::move(toc_heading));

    for (int level = 1; level <= 9; ++level) {
        const std::string n = std::to_string(level);
        Style toc = paragraph_style("TOC" + n, "TOC " + n, kNormal, kNormal, 39, false);
        // Each level steps in by 12: TOC 1 sits at 0, TOC 3 at 24 and TOC 9 at 96.
        toc.para.indentLeft = 12.0f * static_cast<float>(level - 1);
        toc.para.spaceAfter = 5;
        styles.push_back(std::move(toc));
    }
}

void add_table_styles(std::vector<Style>& styles)
{
    // Made with make_style because builtin_table_style would set TableNormal as parent and
    // priority 60, while this style has no parent and priority 59.
    Style grid = make_style("TableGrid", "Table Grid", StyleKind::Table);
    grid.priority = 59;
    set_compact(grid.para);
    TableStyleParts grid_parts;
    grid_parts.borders = all_borders(std::nullopt);
    grid.table = std::move(grid_parts);
    styles.push_back(std::move(grid));

    // The parent that builtin_table_style names by id. It has no table formatting and no priority,
    // and is hidden from style lists.
    Style normal = make_style(kTableNormal, "Normal Table", StyleKind::Table);
    normal.hidden = true;
    styles.push_back(std::move(normal));

    TableStyleParts plain;
    plain.borders = all_borders(hex(0xBFBFBF));
    plain.headerChr = bold_chr();
    plain.bandFill = hex(0xF2F2F2);
    plain.firstColChr = bold_chr();
    styles.push_back(builtin_table_style("PlainTable1", "Plain Table 1", std::move(plain)));

    TableStyleParts light;
    light.borders = all_borders(hex(0x999999));
    light.headerChr = bold_chr();
    light.firstColChr = bold_chr();
    styles.push_back(builtin_table_style("GridTable1Light", "Grid Table 1 Light", std::move(light)));

    // Each accent yields two styles, eight in all. Blue gives the id GridTable4AccentBlue but the
    // display name "Grid Table 4 – Blue": the word Accent appears in the id only.
    for (const Accent& accent : kAccents) {
        TableStyleParts grid4;
        grid4.borders = all_borders(hex(accent.light));
        grid4.headerFill = hex(accent.dark);
        grid4.headerChr = header_on_dark_chr();
        // Bands and grid lines share the light color, so the lines do not stand out inside a
        // filled band.
        grid4.bandFill = hex(accent.light);
        grid4.firstColChr = bold_chr();
        styles.push_back(builtin_table_style("GridTable4Accent" + std::string(accent.name),
                                             "Grid Table 4 " + std::string(kEnDash) + " " + std::string(accent.name),
                                             std::move(grid4)));

        TableStyleParts list3;
        // A frame without inner lines or bands; the filled header and the line above the total row
        // divide the table.
        list3.borders = outer_borders(hex(accent.dark));
        list3.headerFill = hex(accent.dark);
        list3.headerChr = header_on_dark_chr();
        list3.totalBorderTop = single_border(hex(accent.dark));
        styles.push_back(builtin_table_style("ListTable3Accent" + std::string(accent.name),
                                             "List Table 3 " + std::string(kEnDash) + " " + std::string(accent.name),
                                             std::move(list3)));
    }
}

// The first match wins, as in style_by_exact_id, but this takes a bare vector, which is all
// add_missing_quick_styles is given. The pointer goes stale once the vector grows.
const Style* find_exact(const std::vector<Style>& styles, std::string_view id)
{
    for (const Style& style : styles) {
        if (style.id == id)
            return &style;
    }
    return nullptr;
}

// Only ASCII case is folded: "heading 1" finds "Heading 1", while "Heading1" does not.
const Style* find_by_name(const std::vector<Style>& styles, std::string_view name)
{
    for (const Style& style : styles) {
        if (base::equals_ignore_ascii_case(style.name, name))
            return &style;
    }
    return nullptr;
}

}

// Sets quick for every style it makes; a caller that wants the style kept out of the gallery must
// clear the flag afterwards.
Style builtin_char_style(std::string_view id, std::string_view name, std::uint32_t priority, CharProps chr)
{
    Style style = make_style(id, name, StyleKind::Character);
    style.basedOn = kDefaultParagraphFont;
    style.priority = priority;
    style.quick = true;
    style.chr = std::move(chr);
    return style;
}

Style builtin_table_style(std::string_view id, std::string_view name, TableStyleParts parts)
{
    Style style = make_style(id, name, StyleKind::Table);
    style.basedOn = kTableNormal;
    style.priority = 60;
    set_compact(style.para);
    style.table = std::move(parts);
    return style;
}

StyleSheet builtin_style_sheet()
{
    StyleSheet sheet;
    sheet.defaultChr.font = "Aptos";
    sheet.defaultChr.lang = "en-US";
    sheet.defaultChr.size = 12;
    sheet.defaultChr.kern = 1;
    sheet.defaultPara.spaceBefore = 0;
    sheet.defaultPara.spaceAfter = 8;
    sheet.defaultPara.lineSpacing = LineSpacing{LineRule::Multiple, 1.15f};
    sheet.defaultPara.widowControl = true;
    sheet.defaultParaPresent = true;
    // The two calls below append 42 and 12 styles. The number only saves reallocations, so a wrong
    // one would not change the result.
    sheet.styles.reserve(54);
    add_paragraph_and_character_styles(sheet.styles);
    add_table_styles(sheet.styles);
    return sheet;
}

void add_missing_quick_styles(std::vector<Style>& styles)
{
    // Separate from the document's list, so references and views into it stay valid while styles
    // grows in the loop.
    const StyleSheet reference = builtin_style_sheet();
    for (const Style& builtin : reference.styles) {
        // The table styles of the sheet are not quick, so the first test already skips them; the
        // second keeps them out even if one is marked quick later.
        if (!builtin.quick || builtin.kind == StyleKind::Table)
            continue;

        // The id takes precedence: once it matches, the name is not tried, even if the style found
        // turns out to be a user style.
        const Style* found = find_exact(styles, builtin.id);
        if (!found)
            found = find_by_name(styles, builtin.name);
        // The lookups return pointers to const, so the position is worked out from the start of
        // the vector to reach the writable element.
        if (found) {
            // Only the document's own copy of this built-in style joins the gallery; a user style that
            // happens to share the name keeps its flags.
            Style& style = styles[static_cast<std::size_t>(found - styles.data())];
            if (style.builtin && style.kind == builtin.kind) {
                style.quick = true;
                // Tests for presence, not for zero: a priority of 0 read from the document is
                // kept.
                if (!style.priority)
                    style.priority = builtin.priority;
            }
            continue;
        }

        // The second entry counts only when a linked id is set; count keeps the loop away from it
        // otherwise.
        std::string_view wanted[] = {builtin.id, builtin.linked.view()};
        const std::size_t count = builtin.linked ? 2 : 1;
        for (std::size_t i = 0; i < count; ++i) {
            const Style* copy = style_by_exact_id(reference, wanted[i]);
            if (!copy)
                continue;  // the headings' linked character styles are not part of the sheet
            // For the style itself, id and name were already searched above, so the new check is
            // the middle one: it catches a document style whose id is spelled like the display
            // name, such as "List Paragraph".
            if (find_exact(styles, copy->id) || find_exact(styles, copy->name) || find_by_name(styles, copy->name))
                continue;
            styles.push_back(*copy);
        }
    }
}

}
