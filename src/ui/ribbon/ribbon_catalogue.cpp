/*
 * Holds the contents of the Home, Insert, Draw and Design tabs as constant tables and works out
 * how wide a group is and where its items go. A tab name leads through catalogue_groups to groups,
 * groups to items, and items to their menu rows. catalogue_group_widths measures a group at four
 * levels through group_frame_width, which runs lay_out_group for the levels that show the items;
 * the same lay_out_group gives the rectangles, so measured and placed widths agree. slots_of,
 * form_at and cell_width make the choices both share. Further tabs come from
 * further_catalogue_tabs and are joined after the four here. catalogue_texts walks the same tables
 * to gather their English texts.
 */
#include "ui/ribbon/ribbon_catalogue.h"

#include "ui/ribbon/equation_gallery.h"
#include "ui/ribbon/ribbon_layout.h"
#include "ui/ribbon/size_fields.h"
#include "ui/ribbon/style_gallery.h"
#include "ui/theme/palette.h"

#include <algorithm>

namespace calvera::ui {

namespace {

using K = CatalogueItemKind;

// ---- Menus -------------------------------------------------------------------------------------

constexpr MenuEntry kPasteMenu[] = {
    {"Paste", "edit.paste"},
    {"Keep Text Only", "edit.pasteText"},
};
// The closing bytes of the second label are a single UTF-8 character written as hex escapes. A hex
// escape swallows the hex digits that follow it, so a label that goes on with a digit or a letter
// from a to f has to be split into two literals there.
constexpr MenuEntry kFindMenu[] = {
    {"Find", "edit.find"},
    {"Advanced Find\xe2\x80\xa6", "edit.advancedFind"},
};
constexpr MenuEntry kSelectMenu[] = {
    {"Select All", "select.all"},
    {"Select Paragraph", "select.paragraph"},
    {"Select Sentence", "select.sentence"},
};
// The label is the text in the interface's language; the page gets the text as written here.
constexpr MenuEntry kWatermarkMenu[] = {
    {"DRAFT", "design.watermark", R"({"text":"DRAFT"})"},
    {"CONFIDENTIAL", "design.watermark", R"({"text":"CONFIDENTIAL"})"},
    {"DO NOT COPY", "design.watermark", R"({"text":"DO NOT COPY"})"},
    {"SAMPLE", "design.watermark", R"({"text":"SAMPLE"})"},
    {"ASAP", "design.watermark", R"({"text":"ASAP"})"},
    {"URGENT", "design.watermark", R"({"text":"URGENT"})"},
    {"Custom Watermark\xe2\x80\xa6", "ui.dialog", R"({"name":"watermark"})"},
    {"Remove Watermark", "design.watermark", R"({"remove":true})"},
};
// A colour row has an empty label and repeats its hex value in the fourth field, outside the
// parameters. The two copies are written by hand and have to change together. "No Color" sends a
// JSON null, not a colour string.
constexpr MenuEntry kPageColorMenu[] = {
    {"No Color", "design.pageColor", R"({"color":null})"},
    {"", "design.pageColor", R"({"color":"FFF2CC"})", "FFF2CC"},
    {"", "design.pageColor", R"({"color":"DEEBF7"})", "DEEBF7"},
    {"", "design.pageColor", R"({"color":"E2F0D9"})", "E2F0D9"},
};
constexpr MenuEntry kQuickPartsMenu[] = {
    {"Quick Parts", "insert.quickParts"},
    {"Field\xe2\x80\xa6", "insert.field"},
};
constexpr MenuEntry kMultilevelMenu[] = {
    {"Define New Multilevel List\xe2\x80\xa6", "list.define"},
};
constexpr MenuEntry kHeaderMenu[] = {
    {"Blank", "insert.header"},
    {"Edit Header", "insert.editHeader"},
};
// The first four rows run one command and differ in their parameters alone, so the parameters
// carry the whole choice; the last row runs another command and needs none.
constexpr MenuEntry kPageNumberMenu[] = {
    {"Top of Page", "insert.pageNumber", R"({"position":"top","align":"right"})"},
    {"Bottom of Page", "insert.pageNumber", R"({"position":"bottom","align":"center"})"},
    {"Page X of Y", "insert.pageNumber", R"({"position":"bottom","format":"x of y"})"},
    {"Current Position", "insert.pageNumber", R"({"position":"current"})"},
    {"Format Page Numbers\xe2\x80\xa6", "layout.pageNumberFormat"},
};
constexpr MenuEntry kSymbolMenu[] = {
    {"More Symbols\xe2\x80\xa6", "ui.dialog", R"({"name":"symbol"})"},
};
constexpr MenuEntry kFooterMenu[] = {
    {"Blank", "insert.footer"},
    {"Edit Footer", "insert.editFooter"},
};

// The colours the split buttons' arrows offer: a first row as most palettes give it.
constexpr MenuEntry kFontColours[] = {
    {"Automatic", "format.color", R"({"color":"auto"})"},
    {"", "format.color", R"({"color":"C00000"})", "C00000"},
    {"", "format.color", R"({"color":"FF0000"})", "FF0000"},
    {"", "format.color", R"({"color":"FFC000"})", "FFC000"},
    {"", "format.color", R"({"color":"00B050"})", "00B050"},
    {"", "format.color", R"({"color":"0070C0"})", "0070C0"},
    {"", "format.color", R"({"color":"7030A0"})", "7030A0"},
};
// The command takes a colour name here while the fourth field holds a hex value, so the pairs,
// such as "turquoise" with 00FFFF, are matched by hand. Clearing is the name "none", not the null
// that shading and page colour use.
constexpr MenuEntry kHighlightColours[] = {
    {"", "format.highlight", R"({"color":"yellow"})", "FFFF00"},
    {"", "format.highlight", R"({"color":"brightGreen"})", "00FF00"},
    {"", "format.highlight", R"({"color":"turquoise"})", "00FFFF"},
    {"", "format.highlight", R"({"color":"pink"})", "FF00FF"},
    {"No Color", "format.highlight", R"({"color":"none"})"},
};
// Clearing sends null, as the page colour menu does; the string "none" belongs to the highlight
// command.
constexpr MenuEntry kShadingColours[] = {
    {"No Color", "para.shading", R"({"color":null})"},
    {"", "para.shading", R"({"color":"F2F2F2"})", "F2F2F2"},
    {"", "para.shading", R"({"color":"FFF2CC"})", "FFF2CC"},
    {"", "para.shading", R"({"color":"DEEBF7"})", "DEEBF7"},
};

// This table and the other row menus hang on no CatalogueItem. They are reached through
// row_menu_entries, which is why catalogue_texts has to name each RowMenu itself to find their
// labels.
constexpr MenuEntry kChangeCase[] = {
    {"Sentence case.", "format.changeCase", R"({"mode":"sentence"})"},
    {"lowercase", "format.changeCase", R"({"mode":"lower"})"},
    {"UPPERCASE", "format.changeCase", R"({"mode":"upper"})"},
    {"Capitalize Each Word", "format.changeCase", R"({"mode":"title"})"},
    {"tOGGLE cASE", "format.changeCase", R"({"mode":"toggle"})"},
};
// Multiples of single spacing, labelled as the number alone in every language.
constexpr MenuEntry kLineSpacing[] = {
    {"1.0", "para.lineSpacing", R"({"value":1.0})"},  {"1.15", "para.lineSpacing", R"({"value":1.15})"},
    {"1.5", "para.lineSpacing", R"({"value":1.5})"},  {"2.0", "para.lineSpacing", R"({"value":2.0})"},
    {"2.5", "para.lineSpacing", R"({"value":2.5})"},  {"3.0", "para.lineSpacing", R"({"value":3.0})"},
    {"Add Space Before Paragraph", "para.addSpaceBefore"},
    {"Remove Space After Paragraph", "para.removeSpaceAfter"},
    {"Line Spacing Options\xe2\x80\xa6", "para.dialog"},
};
constexpr MenuEntry kUnderlineMenu[] = {
    {"Single", "format.underline", R"({"style":"single"})"},
    {"Double", "format.underline", R"({"style":"double"})"},
    {"Thick", "format.underline", R"({"style":"thick"})"},
    {"Dotted", "format.underline", R"({"style":"dotted"})"},
    {"Dashed", "format.underline", R"({"style":"dash"})"},
    {"Dot-dash", "format.underline", R"({"style":"dotDash"})"},
    {"Wave", "format.underline", R"({"style":"wave"})"},
    {"Words only", "format.underline", R"({"style":"words"})"},
};
// The bullet library: each row shows its own mark, the same in every language.
constexpr MenuEntry kBulletsMenu[] = {
    {"Bullet Library", ""},
    {"\xe2\x80\xa2", "para.bullets", R"({"kind":"\u2022"})"},
    {"\xe2\x97\x8b", "para.bullets", R"({"kind":"\u25cb"})"},
    {"\xe2\x96\xaa", "para.bullets", R"({"kind":"\u25aa"})"},
    {"\xe2\x97\x86", "para.bullets", R"({"kind":"\u25c6"})"},
    {"\xe2\x9e\xa2", "para.bullets", R"({"kind":"\u27a2"})"},
    {"\xe2\x9c\x93", "para.bullets", R"({"kind":"\u2713"})"},
    {"\xe2\x80\x93", "para.bullets", R"({"kind":"\u2013"})"},
    {"None", "para.bullets", R"({"off":true})"},
};
// The numbering formats show a sample of their labels, the same in every language.
constexpr MenuEntry kNumberingMenu[] = {
    {"1. 2. 3.", "para.numbering", R"({"kind":"numbered"})"},
    {"1) 2) 3)", "para.numbering", R"({"kind":"numberedParen"})"},
    {"I. II. III.", "para.numbering", R"({"kind":"outline"})"},
    {"A. B. C.", "para.numbering", R"({"kind":"upperLetter"})"},
    {"a) b) c)", "para.numbering", R"({"kind":"lowerLetter"})"},
    {"i. ii. iii.", "para.numbering", R"({"kind":"lowerRoman"})"},
    {"Restart at 1", "para.restartNumbering"},
    {"None", "para.numbering", R"({"off":true})"},
};

// Looks at the first character alone: "1.15", "0.25 pt" and "1. 2. 3." count as numbers, and an
// empty label does not. A label that starts with a digit but contains words would therefore be
// left out of catalogue_texts.
bool is_number_label(std::string_view label) { return !label.empty() && label[0] >= '0' && label[0] <= '9'; }

// A bullet or numbering format is labelled by a sample of its own marks, the same in every language.
bool is_sample_label(const MenuEntry& entry)
{
    // The "kind" parameter is what marks a sample. "I. II. III." has it and is left out of the
    // translated texts although it starts with a letter, while "None" carries "off" and "Restart
    // at 1" runs another command, so both are kept.
    return (entry.command == "para.bullets" || entry.command == "para.numbering") &&
           entry.params.find("\"kind\"") != std::string_view::npos;
}

// ---- Home --------------------------------------------------------------------------------------

constexpr CatalogueItem kClipboard[] = {
    {K::LargeDropdown, "paste", "Paste", "Paste (\xe2\x8c\x98V)", "edit.paste", "{}", 0, kPasteMenu},
    {K::SmallButton, "cut", "Cut", "Cut", "edit.cut", "{}", 1},
    {K::SmallButton, "copy", "Copy", "Copy", "edit.copy", "{}", 1},
    {K::SmallButton, "painter", "Format", "Format Painter", "edit.formatPainter", "{}", 1, {}, ItemState::FormatPainter},
};
// One item stands for both rows of the group. It has no label or command of its own; its width
// comes from rows_width and its height from the two-row case in lay_out_group.
constexpr CatalogueItem kFont[] = {{K::FontRows}};
constexpr CatalogueItem kParagraph[] = {{K::ParagraphRows}};
// The command is empty, so catalogue_item_key falls back to the label and the item's key is
// "Tashkeel". Changing the label changes the key as well.
constexpr CatalogueItem kTashkeel[] = {
    {K::LargeDropdown, "tashkeel", "Tashkeel", "Tashkeel (vowel marks): add, review or remove marks. Shortcut: {key}", "",
     "{}", 0, {}, ItemState::None, {}, "Ctrl+Alt+K", MenuBody::Tashkeel},
};
// The quick styles the gallery offers, by their names in the document's style table.
constexpr std::string_view kGalleryStyles[] = {"Normal", "No Spacing", "Heading 1", "Heading 2", "Title"};
constexpr CatalogueItem kStyles[] = {{K::StyleGallery, "styles", "Styles", "Styles", "para.style"}};
// The three items share column 1, so slots_of stacks them as one column of three cells at the Full
// level and at the compact ones alike.
constexpr CatalogueItem kEditing[] = {
    {K::SmallDropdown, "find", "Find", "Find", "edit.find", "{}", 1, kFindMenu},
    {K::SmallButton, "replace", "Replace", "Replace", "ui.dialog", R"({"name":"replace"})", 1},
    {K::SmallDropdown, "select", "Select", "Select", "select.all", "{}", 1, kSelectMenu},
};
constexpr CatalogueItem kEditor[] = {{K::LargeButton, "editor", "Editor", "", "review.spelling"}};

// A group's first text is both its key and the caption that group_frame_width measures. Where the
// third field names a command, the group has a launcher and group_min_width is told so; the empty
// ones have none.
constexpr CatalogueGroup kHome[] = {
    {"Clipboard", "paste", "edit.clipboardPane", "{}", kClipboard},
    {"Font", "fontcolor", "format.fontDialog", "{}", kFont},
    {"Paragraph", "alignLeft", "para.dialog", "{}", kParagraph},
    {"Tashkeel", "tashkeel", "", "{}", kTashkeel},
    {"Styles", "styles", "styles.pane", "{}", kStyles},
    {"Editing", "find", "", "{}", kEditing},
    {"Editor", "editor", "", "{}", kEditor},
};

// ---- Insert ------------------------------------------------------------------------------------

constexpr CatalogueItem kPages[] = {
    {K::SmallDropdown, "coverPage", "Cover Page", "Cover Page", "insert.coverPage", "{}", 1},
    {K::SmallButton, "blankPage", "Blank Page", "Blank Page", "insert.blankPage", "{}", 1},
    {K::SmallButton, "pageBreak", "Page Break", "Page Break", "insert.pageBreak", "{}", 1},
};
constexpr CatalogueItem kTables[] = {{K::LargeDropdown, "table", "Table", "Add a Table", "insert.table"}};
// The order matters, because slots_of compares an item with the one just before it. Here it gives
// four slots at the Full level: Pictures, the column 1 cell, Shapes, and the three cells of column
// 2. The compact levels also give four, since a large item that became a cell does not join a
// small one.
constexpr CatalogueItem kIllustrations[] = {
    {K::LargeButton, "picture", "Pictures", "", "insert.picture"},
    {K::SmallButton, "picture", "Text from Image", "Text from Image", "ui.textFromImage", "{}", 1},
    {K::LargeDropdown, "shapes", "Shapes", "Shapes", "insert.shape"},
    {K::SmallButton, "icons", "Icons", "Icons", "insert.icon", "{}", 2},
    {K::SmallButton, "smartArt", "SmartArt", "SmartArt", "insert.smartArt", "{}", 2},
    {K::SmallButton, "chart", "Chart", "Chart", "insert.chart", "{}", 2},
};
constexpr CatalogueItem kLinks[] = {
    {K::SmallButton, "link", "Link", "Link", "insert.link", "{}", 1},
    {K::SmallButton, "bookmark", "Bookmark", "Bookmark", "ui.dialog", R"({"name":"bookmark"})", 1},
    {K::SmallButton, "crossRef", "Cross-reference", "Cross-reference", "insert.crossReference", "{}", 1},
};
constexpr CatalogueItem kComments[] = {{K::LargeButton, "newComment", "Comment", "", "review.newComment"}};
// At the compact levels these three large items turn into cells and stack in a single slot. The
// line break in "Page\nNumber" belongs to the label; the tooltip has the same words on one line.
constexpr CatalogueItem kHeaderFooter[] = {
    {K::LargeDropdown, "header", "Header", "Header", "insert.header", "{}", 0, kHeaderMenu},
    {K::LargeDropdown, "footer", "Footer", "Footer", "insert.footer", "{}", 0, kFooterMenu},
    {K::LargeDropdown, "pageNumber", "Page\nNumber", "Page Number", "insert.pageNumber", "{}", 0, kPageNumberMenu},
};
// The WordArt button has no command of its own; its gallery inserts.
constexpr MenuEntry kInsertWordArtRuns[] = {{"WordArt", "insert.wordArt"}};
// Columns 1 and 2 make two stacks of three beside the large button. The items of column 2 have
// empty labels, so form_at gives them the icon form even at the Full level, and their tooltips are
// the only texts they carry.
constexpr CatalogueItem kText[] = {
    {K::LargeButton, "textBox", "Text\nBox", "", "insert.textBox"},
    {K::SmallDropdown, "quickParts", "Quick Parts", "Quick Parts", "insert.quickParts", "{}", 1, kQuickPartsMenu},
    {K::SmallDropdown, "wordArt", "WordArt", "WordArt", "", "{}", 1, kInsertWordArtRuns, ItemState::None, {}, {},
     MenuBody::InsertWordArt},
    {K::SmallButton, "dropCap", "Drop Cap", "Drop Cap", "insert.dropCap", "{}", 1},
    {K::SmallButton, "signature", "", "Signature Line", "insert.signatureLine", "{}", 2},
    {K::SmallButton, "dateTime", "", "Date & Time", "insert.dateTime", "{}", 2},
    {K::SmallButton, "object", "", "Text from File\xe2\x80\xa6", "insert.textFromFile", "{}", 2},
};
// The equation item counts as large and as having an arrow, so it gets the arrow's extra width at
// the Full level and becomes an ordinary cell beside Symbol in the compact ones.
constexpr CatalogueItem kSymbols[] = {
    {K::EquationSplit, "equation", "Equation", "Insert a new equation (Alt+=)", "insert.equation", "{}", 0, {},
     ItemState::None, {}, {}, MenuBody::EquationBuiltins},
    {K::LargeDropdown, "symbol", "Symbol", "Symbol", "insert.symbol", "{}", 0, kSymbolMenu},
};

constexpr CatalogueGroup kInsert[] = {
    {"Pages", "coverPage", "", "{}", kPages},
    {"Tables", "table", "", "{}", kTables},
    {"Illustrations", "picture", "", "{}", kIllustrations},
    {"Links", "link", "", "{}", kLinks},
    {"Comments", "newComment", "", "{}", kComments},
    {"Header & Footer", "header", "", "{}", kHeaderFooter},
    {"Text", "textBox", "", "{}", kText},
    {"Symbols", "equation", "", "{}", kSymbols},
};

// ---- Draw --------------------------------------------------------------------------------------

// The pen's colour and thickness act through their menus alone: as items of their own command they
// would share the Pen button's key, and a click on either would reach the button.
constexpr MenuEntry kPenColorMenu[] = {
    {"", "draw.pen", R"({"color":"000000"})", "000000"}, {"", "draw.pen", R"({"color":"C00000"})", "C00000"},
    {"", "draw.pen", R"({"color":"ED7D31"})", "ED7D31"}, {"", "draw.pen", R"({"color":"00B050"})", "00B050"},
    {"", "draw.pen", R"({"color":"0070C0"})", "0070C0"}, {"", "draw.pen", R"({"color":"7030A0"})", "7030A0"},
};
constexpr MenuEntry kAddPenMenu[] = {
    {"Pen", "draw.addPen", R"({"kind":"pen"})"},
    {"Pencil", "draw.addPen", R"({"kind":"pencil"})"},
    {"Highlighter", "draw.addPen", R"({"kind":"highlighter"})"},
};
// The widths are JSON numbers, not strings. The labels start with a digit, so is_number_label
// keeps them out of the translated texts, unit included.
constexpr MenuEntry kPenThicknessMenu[] = {
    {"0.25 pt", "draw.pen", R"({"width":0.25})"}, {"0.5 pt", "draw.pen", R"({"width":0.5})"},
    {"1 pt", "draw.pen", R"({"width":1})"},       {"1.5 pt", "draw.pen", R"({"width":1.5})"},
    {"2.25 pt", "draw.pen", R"({"width":2.25})"}, {"3 pt", "draw.pen", R"({"width":3})"},
    {"4.5 pt", "draw.pen", R"({"width":4.5})"},   {"6 pt", "draw.pen", R"({"width":6})"},
};
// The last three items have no command and get their keys from their texts: "Add\nPen" with its
// line break, "Color", and, as its label is empty, the tooltip "Thickness". At the compact levels
// the seven large items stack as three, three and one, and the two small ones form a column of
// their own, because column 1 does not match a large item's 0.
constexpr CatalogueItem kDrawingTools[] = {
    {K::LargeButton, "select", "Select", "", "draw.select", "{}", 0, {}, ItemState::DrawMode, "select"},
    {K::LargeButton, "lasso", "Lasso", "", "draw.lasso", "{}", 0, {}, ItemState::DrawMode, "lasso"},
    {K::LargeButton, "eraser", "Eraser", "", "draw.eraser", "{}", 0, {}, ItemState::DrawMode, "eraser"},
    {K::LargeButton, "pen", "Pen", "", "draw.pen", "{}", 0, {}, ItemState::DrawMode, "pen"},
    {K::LargeButton, "pencil", "Pencil", "", "draw.pencil", "{}", 0, {}, ItemState::DrawMode, "pencil"},
    {K::LargeButton, "highlight", "Highlighter", "", "draw.highlighter", "{}", 0, {}, ItemState::DrawMode,
     "highlighter"},
    {K::LargeDropdown, "addPen", "Add\nPen", "Add Pen", "", "{}", 0, kAddPenMenu},
    {K::SmallDropdown, "fontcolor", "Color", "Color", "", "{}", 1, kPenColorMenu},
    {K::SmallDropdown, "thickness", "", "Thickness", "", "{}", 1, kPenThicknessMenu},
};
constexpr CatalogueItem kConvert[] = {
    {K::LargeButton, "inkToShape", "Ink to\nShape", "", "draw.inkToShape", "{}", 0, {}, ItemState::InkToShape},
};
constexpr CatalogueItem kDrawInsert[] = {{K::LargeButton, "canvas", "Drawing\nCanvas", "", "insert.canvas"}};
constexpr CatalogueItem kReplay[] = {{K::LargeButton, "replay", "Ink\nReplay", "", "draw.replay"}};

constexpr CatalogueGroup kDraw[] = {
    {"Drawing Tools", "pen", "", "{}", kDrawingTools},
    {"Convert", "inkToShape", "", "{}", kConvert},
    {"Insert", "canvas", "", "{}", kDrawInsert},
    {"Replay", "replay", "", "{}", kReplay},
};

// ---- Design ------------------------------------------------------------------------------------

constexpr CatalogueItem kThemes[] = {{K::LargeDropdown, "themes", "Themes", "Themes", "design.themes"}};
constexpr MenuEntry kParagraphSpacingMenu[] = {
    {"Default", "design.paragraphSpacing", R"({"value":"default"})"},
    {"No Paragraph Space", "design.paragraphSpacing", R"({"value":"none"})"},
    {"Compact", "design.paragraphSpacing", R"({"value":"compact"})"},
    {"Tight", "design.paragraphSpacing", R"({"value":"tight"})"},
    {"Open", "design.paragraphSpacing", R"({"value":"open"})"},
    {"Relaxed", "design.paragraphSpacing", R"({"value":"relaxed"})"},
    {"Double", "design.paragraphSpacing", R"({"value":"double"})"},
};
// The gallery stands alone in its slot with a fixed width, whatever the level. The three dropdowns
// share column 1 and make one stack, so narrowing this group comes from dropping their labels.
constexpr CatalogueItem kDocumentFormatting[] = {
    {K::StyleSetGallery, "", "Style Set", "Style Set", "design.styleSet"},
    {K::SmallDropdown, "colors", "Colors", "Theme Colors", "design.themeColors", "{}", 1},
    {K::SmallDropdown, "fonts", "Fonts", "Theme Fonts", "design.themeFonts", "{}", 1},
    {K::SmallDropdown, "paraSpacing", "Paragraph Spacing", "Paragraph Spacing", "design.paragraphSpacing", "{}", 1,
     kParagraphSpacingMenu},
};
constexpr CatalogueItem kPageBackground[] = {
    {K::LargeDropdown, "watermark", "Watermark", "Watermark", "design.watermark", "{}", 0, kWatermarkMenu},
    {K::LargeDropdown, "pageColor", "Page\nColor", "Page Color", "design.pageColor", "{}", 0, kPageColorMenu},
    {K::LargeButton, "pageBorders", "Page\nBorders", "", "design.pageBorders"},
};

constexpr CatalogueGroup kDesign[] = {
    {"Themes", "themes", "", "{}", kThemes},
    {"Document Formatting", "colors", "", "{}", kDocumentFormatting},
    {"Page Background", "watermark", "", "{}", kPageBackground},
};

// The order here is the order catalogue_tabs reports. catalogue_groups searches this table first,
// so a further tab that repeated one of these names would not be found there.
constexpr CatalogueTab kTabs[] = {{"Home", kHome}, {"Insert", kInsert}, {"Draw", kDraw}, {"Design", kDesign}};
// Every tab with a catalogue: the four above, then the further ones in their table's order.
std::vector<std::string_view> all_tab_names()
{
    std::vector<std::string_view> names;
    for (const CatalogueTab& t : kTabs)
        names.push_back(t.name);
    for (const CatalogueTab& t : further_catalogue_tabs())
        names.push_back(t.name);
    return names;
}

// Joins both tables into one list so that catalogue_texts can walk them with a single loop, in the
// same order as all_tab_names.
std::vector<CatalogueTab> all_tabs()
{
    std::vector<CatalogueTab> tabs(std::begin(kTabs), std::end(kTabs));
    // Kept in one local so that begin and end come from the same result, as insert requires.
    const auto further = further_catalogue_tabs();
    tabs.insert(tabs.end(), further.begin(), further.end());
    return tabs;
}

// The style tiles the gallery shows at each level, widest first.
constexpr std::uint8_t kGalleryTiles[] = {4, 3, 2};

// These kinds are stacked by their column number. Kinds that are neither small nor large, the rows
// and the galleries, keep a slot to themselves at every level.
bool is_small(const CatalogueItem& item)
{
    return item.kind == K::SmallButton || item.kind == K::SmallDropdown || item.kind == K::SplitMenu ||
           item.kind == K::SizeField || item.kind == K::CropField || item.kind == K::AltTextField ||
           item.kind == K::RotationField;
}

// A subset of is_small. Being a field changes three things: the key is built from the state key,
// the label stays at every level, and the width includes the box after the label.
bool is_field(const CatalogueItem& item)
{
    return item.kind == K::SizeField || item.kind == K::CropField || item.kind == K::AltTextField ||
           item.kind == K::RotationField;
}

// The part of a field after its label.
float field_width(K kind)
{
    // The default covers SizeField but would also answer for kinds that are not fields, so
    // cell_width asks is_field before it calls this.
    switch (kind) {
    case K::CropField:
        return kCropFieldWidth;
    case K::AltTextField:
        return kAltTextFieldWidth;
    case K::RotationField:
        return kRotationFieldWidth;
    default:
        return kSizeFieldWidth;
    }
}

// Large kinds fill a slot of their own at the Full level and become stackable cells at the others.
bool is_large(const CatalogueItem& item)
{
    return item.kind == K::LargeButton || item.kind == K::LargeDropdown || item.kind == K::EquationPreview ||
           item.kind == K::EquationSplit;
}

// SplitMenu is not listed although its cell has room for an arrow; cell_width adds that case
// itself.
bool has_arrow(const CatalogueItem& item)
{
    return item.kind == K::LargeDropdown || item.kind == K::SmallDropdown || item.kind == K::EquationPreview ||
           item.kind == K::EquationSplit;
}

float row_width(std::span<const RibbonItemSpec> items)
{
    // Lays the row out at the origin and measures from the first box's left edge to the last box's
    // right edge, so the gaps between are counted. This needs the boxes in left-to-right order. An
    // empty row gives 0, as front and back must not be called on an empty vector.
    const std::vector<Rect> boxes = place_item_row(items, 0, 0, false);
    return boxes.empty() ? 0 : boxes.back().max.x - boxes.front().min.x;
}

float rows_width(K kind)
{
    // The group is as wide as the wider of its two rows. A kind other than FontRows gets the
    // paragraph rows, so a new rows kind needs a branch of its own.
    if (kind == K::FontRows)
        return std::max(row_width(font_name_size_items()), row_width(character_format_items()));
    return std::max(row_width(paragraph_list_items()), row_width(paragraph_alignment_items()));
}

// One slot of the group's content: a large item alone, or a stack of up to three cells.
struct Slot {
    // Indexes into the group's items, in table order. slots_of creates a slot with one index
    // already in it, so lay_out_group can call front without a check.
    std::vector<std::size_t> items;
    // True for a cell that stands alone too. It decides the height: a stacked slot uses
    // kCellHeight for each cell, another one the height of its large item, rows or gallery.
    bool stacked = false;
};

// Goes through the items once, in order, and either adds an item to the last slot or opens a new
// one. Earlier slots are not revisited, so two items of the same column with something else
// between them land in different stacks.
std::vector<Slot> slots_of(const CatalogueGroup& group, RibbonGroupLevel level)
{
    std::vector<Slot> slots;
    const bool compact = level != RibbonGroupLevel::Full;
    for (std::size_t i = 0; i < group.items.size(); ++i) {
        const CatalogueItem& item = group.items[i];
        // In the compact forms large items become cells, which stack in columns of their own.
        const bool cell = is_small(item) || (compact && is_large(item));
        // Large items count as column 0 whatever their table row says, so a small item cannot
        // match one by its number.
        const std::uint8_t column = is_small(item) ? item.column : 0;
        // The empty test has to come first, since back is undefined on an empty vector. A fourth
        // cell of the same column opens a new slot, which keeps a stack at three cells.
        if (cell && !slots.empty() && slots.back().stacked && slots.back().items.size() < 3) {
            const CatalogueItem& previous = group.items[slots.back().items.back()];
            const std::uint8_t previous_column = is_small(previous) ? previous.column : 0;
            // Small items join on an equal column other than 0; a small item with column 0 opens
            // its own slot. Large items turned into cells join large ones only. For columns 1, 1,
            // 2 the result is a stack of two and a stack of one.
            const bool same_column = is_small(item) ? column != 0 && column == previous_column
                                                    : !is_small(previous);
            if (same_column) {
                slots.back().items.push_back(i);
                continue;
            }
        }
        slots.push_back(Slot{{i}, cell});
    }
    return slots;
}

ItemForm form_at(const CatalogueItem& item, RibbonGroupLevel level)
{
    // The order of the tests matters: rows, galleries and fields are settled by kind, before the
    // level is looked at, so shrinking the group does not change their form.
    switch (item.kind) {
    case K::FontRows:
    case K::ParagraphRows:
        return ItemForm::Rows;
    case K::StyleGallery:
    case K::StyleSetGallery:
    case K::SymbolStrip:
        return ItemForm::Gallery;
    default:
        break;
    }
    // A field keeps its label and its number at every width.
    if (is_field(item))
        return ItemForm::LabelledCell;
    // An item with no label takes the icon form here, as a labelled cell would have nothing to
    // show beside its icon.
    if (level == RibbonGroupLevel::Full)
        return is_large(item) ? ItemForm::Large : item.label.empty() ? ItemForm::IconCell : ItemForm::LabelledCell;
    if (level == RibbonGroupLevel::CompactLabels && !item.label.empty())
        return ItemForm::LabelledCell;
    // Reached by unlabelled items at CompactLabels and by the remaining items at the levels after
    // it.
    return ItemForm::IconCell;
}

}

// Names are compared exactly, case included, and the first match wins. An unknown tab gives an
// empty span, so a caller's loop over the groups does nothing.
std::span<const CatalogueGroup> catalogue_groups(std::string_view tab)
{
    for (const CatalogueTab& t : kTabs) {
        if (t.name == tab)
            return t.groups;
    }
    for (const CatalogueTab& t : further_catalogue_tabs()) {
        if (t.name == tab)
            return t.groups;
    }
    return {};
}

std::span<const std::string_view> catalogue_tabs()
{
    // Built on the first call and kept for the life of the program. The span returned points into
    // this vector, so it has to be static and must not change later.
    static const std::vector<std::string_view> names = all_tab_names();
    return names;
}

std::span<const MenuEntry> row_menu_entries(RowMenu menu)
{
    // The spans point at the constant tables above, so they stay valid without the caller holding
    // anything. A menu without rows falls through to the empty span at the end.
    switch (menu) {
    case RowMenu::ChangeCase:
        return kChangeCase;
    case RowMenu::LineSpacing:
        return kLineSpacing;
    case RowMenu::Multilevel:
        return kMultilevelMenu;
    case RowMenu::Underline:
        return kUnderlineMenu;
    case RowMenu::Bullets:
        return kBulletsMenu;
    case RowMenu::Numbering:
        return kNumberingMenu;
    case RowMenu::TextEffects:  // a menu of its own making, not of rows
    case RowMenu::None:
        break;
    }
    return {};
}

std::span<const MenuEntry> colour_choices(MainParams kind)
{
    // The split buttons' kinds without a palette, Empty and BottomBorder, give an empty span.
    switch (kind) {
    case MainParams::LastFontColour:
        return kFontColours;
    case MainParams::LastHighlight:
        return kHighlightColours;
    case MainParams::LastShading:
        return kShadingColours;
    case MainParams::Empty:
    case MainParams::BottomBorder:
        break;
    }
    return {};
}

// Builds the text that tells one item from another. Cut gives "edit.cut"; Replace and Bookmark
// share the command "ui.dialog" and differ by the parameters added after it. A field is "size:"
// and its state key, and its command plays no part.
std::string catalogue_item_key(const CatalogueItem& item)
{
    if (is_field(item))
        return "size:" + std::string(item.state_key);
    // An icon-only item without a command goes by its hover text.
    std::string key(!item.command.empty() ? item.command : !item.label.empty() ? item.label : item.tooltip);
    // A plain text comparison: just the exact "{}" counts as no parameters. The same empty object
    // written with a space would be added to the key.
    if (item.params != "{}")
        key += item.params;
    return key;
}

float large_item_width(const CatalogueItem& item, const TextMeasure& measure)
{
    float widest = measure(kItemLabelSize, item.label, false);
    // The arrow follows the last line of a dropdown's label.
    if (has_arrow(item))
        widest += 13;
    // The minimum is compared with the padded width, arrow included, so a short label gets
    // kLargeMinWidth and no padding on top of it.
    return std::max(kLargeMinWidth, widest + kLargeLabelPadding);
}

// Adds up the parts the form shows. A labelled small dropdown with an icon is kCellIconSlot, its
// label plus 6, and kCellArrow; in the icon form the label part drops out and the arrow stays. A
// field leaves early, because it has neither icon slot nor arrow.
float cell_width(const CatalogueItem& item, ItemForm form, const TextMeasure& measure)
{
    if (is_field(item))
        return measure(kItemLabelSize, item.label, true) + kSizeFieldLabelPadding + field_width(item.kind);
    // A cell without an icon (the crop's Reset) is its label with a little room on each side.
    float w = item.kind == K::SplitMenu ? kSplitMainWidth : item.icon.empty() ? kTextCellPadding : kCellIconSlot;
    if (form == ItemForm::LabelledCell && !item.label.empty())
        w += measure(kItemLabelSize, item.label, true) + 6;
    // Added for both forms, since the arrow stays when the label goes.
    if (has_arrow(item) || item.kind == K::SplitMenu)
        w += kCellArrow;
    return w;
}

// Returns the placed items, each with its index in the group, and the total width. lead_x is the
// leading edge: the left one, or with rtl the right one, from which items run leftwards. The width
// is the same in both directions, which group_frame_width relies on. A group without items gives
// width 0.
GroupContent lay_out_group(const CatalogueGroup& group, RibbonGroupLevel level, const TextMeasure& measure,
                           float lead_x, float top, bool rtl)
{
    GroupContent out;
    // Turns the level into an index of kGalleryTiles: level 0 shows 4 tiles, level 1 shows 3, and
    // from 2 on it stays at 2, so later levels do not read past the table.
    const auto tiles_index = std::min<std::size_t>(static_cast<std::size_t>(level), 2);
    float cursor = 0;
    bool first = true;
    // Reserves the next stretch of width and returns its left and right edges. The spacing goes
    // before each slot except the first, so none is left over at the end. With widths 60 and 40
    // and spacing s, the slots start at 0 and 60 + s, and the cursor ends at 100 + s.
    auto place = [&](float w) {
        if (!first)
            cursor += kItemSpacing;
        first = false;
        const float start = cursor;
        cursor += w;
        // Mirrors the stretch around lead_x for right to left. The smaller x comes first in both
        // cases, so the rectangle's min stays left of its max.
        return rtl ? std::pair{lead_x - start - w, lead_x - start} : std::pair{lead_x + start, lead_x + start + w};
    };
    if (group.arrangement == GroupArrangement::Rows) {
        // Each row from the leading edge, its items 1 px apart; the group is as wide as its widest row.
        std::uint8_t rows = 0;
        // In this arrangement the column field holds the row number, counted from 1, and the
        // highest one found sets how many rows there are. An item with 0 belongs to no row and
        // gets no rectangle.
        for (const CatalogueItem& item : group.items)
            rows = std::max(rows, item.column);
        float widest = 0;
        for (std::uint8_t row = 1; row <= rows; ++row) {
            const float y = top + static_cast<float>(row - 1) * (kGroupRowHeight + kGroupRowGap);
            float x = 0;
            bool first_in_row = true;
            // The whole group is scanned again for each row, so the output is ordered by row and
            // can differ from the table's order. The stored index is what ties a rectangle to its
            // item.
            for (std::size_t i = 0; i < group.items.size(); ++i) {
                const CatalogueItem& item = group.items[i];
                if (item.column != row)
                    continue;
                if (!first_in_row)
                    x += kItemSpacing;
                first_in_row = false;
                // The level is not consulted: a group in rows keeps its labels, and so its width,
                // in each level that lays out its items.
                const ItemForm form = is_field(item) || !item.label.empty() ? ItemForm::LabelledCell : ItemForm::IconCell;
                const float w = cell_width(item, form, measure);
                const Rect r = rtl ? Rect{{lead_x - x - w, y}, {lead_x - x, y + kGroupRowHeight}}
                                   : Rect{{lead_x + x, y}, {lead_x + x + w, y + kGroupRowHeight}};
                out.items.push_back({i, form, r});
                x += w;
            }
            widest = std::max(widest, x);
        }
        out.width = widest;
        // Leaves before the slots are built; column means a row here, and slots_of would read it
        // as a stack.
        return out;
    }
    for (const Slot& slot : slots_of(group, level)) {
        const CatalogueItem& head = group.items[slot.items.front()];
        const ItemForm head_form = form_at(head, level);
        if (!slot.stacked) {
            float w = 0, h = kLargeItemHeight;
            std::uint8_t tiles = 0;
            if (head_form == ItemForm::Rows) {
                // The two rows lay out their own controls, so the group records one rectangle that
                // spans both and the gap between them.
                w = rows_width(head.kind);
                h = 2 * kItemRowHeight + kGapBetweenRows;
            } else if (head_form == ItemForm::Gallery && head.kind == K::StyleSetGallery) {
                w = kStyleSetItemWidth;
                h = kQuickStyleStripHeight;
            } else if (head_form == ItemForm::Gallery && head.kind == K::SymbolStrip) {
                w = kSymbolStripWidth;
                h = kLargeItemHeight;
            } else if (head_form == ItemForm::Gallery) {
                // The quick style gallery is the one form that narrows by showing fewer tiles. The
                // count is stored with the item, so that drawing matches the width reserved; for
                // the others it stays 0.
                tiles = kGalleryTiles[tiles_index];
                w = quick_style_strip_width(tiles);
                h = kQuickStyleStripHeight;
            } else {
                w = large_item_width(head, measure);
            }
            const auto [x0, x1] = place(w);
            out.items.push_back({slot.items.front(), head_form, Rect{{x0, top}, {x1, top + h}}, tiles});
            continue;
        }
        // The cells of a stack share the widest cell's width, so their edges line up and the stack
        // reserves one stretch through a single call to place.
        float w = 0;
        for (std::size_t i : slot.items)
            w = std::max(w, cell_width(group.items[i], form_at(group.items[i], level), measure));
        const auto [x0, x1] = place(w);
        float y = top;
        for (std::size_t i : slot.items) {
            out.items.push_back({i, form_at(group.items[i], level), Rect{{x0, y}, {x1, y + kCellHeight}}});
            // Cells follow each other without a gap, so a full stack is three times kCellHeight
            // high.
            y += kCellHeight;
        }
    }
    out.width = cursor;
    return out;
}

// The width of the group without its separator. Overflow takes no room in the row, Collapsed is
// one button sized by the caption, and the other levels are the laid-out content with padding on
// both sides, but not less than the caption and launcher need.
float group_frame_width(const CatalogueGroup& group, RibbonGroupLevel level, const TextMeasure& measure)
{
    const float caption = measure(kGroupCaptionSize, group.key, true);
    if (level == RibbonGroupLevel::Overflow)
        return 0;
    // The 13 is the amount large_item_width adds for an arrow; change one and the other should be
    // looked at too.
    if (level == RibbonGroupLevel::Collapsed)
        return std::max(kCollapsedButtonMinWidth, caption + 13 + kLargeLabelPadding);
    // Only the width is used, so the position, the origin, and the direction, left to right, can
    // be fixed here.
    const float content = lay_out_group(group, level, measure, 0, 0, false).width + 2 * kGroupPadding;
    return std::max(content, group_min_width(caption, !group.launcher.empty()));
}

GroupWidths catalogue_group_widths(const CatalogueGroup& group, const TextMeasure& measure)
{
    // Each group is followed by its separator and the row's spacing, so that is part of its share.
    constexpr float kSeparatorShare = kGroupSpaceBeforeSeparator + kGroupSpaceAfterSeparator + kGroupSpacing;
    GroupWidths widths{std::string(group.key), {}};
    // The level's number doubles as the index into widths, so the order of RibbonGroupLevel and
    // the order of the four entries are tied together. Reordering the enum would silently change
    // what each entry means.
    for (std::size_t level = 0; level < 4; ++level)
        widths.widths[level] = group_frame_width(group, static_cast<RibbonGroupLevel>(level), measure) + kSeparatorShare;
    return widths;
}

// Collects the English texts the interface looks up for translation. Repeats are kept: Cut is
// added twice, as label and as tooltip. Tab names are not among them; catalogue_tabs gives those.
std::vector<std::string_view> catalogue_texts()
{
    std::vector<std::string_view> out(std::begin(kGalleryStyles), std::end(kGalleryStyles));
    for (const auto menu : {RowMenu::ChangeCase, RowMenu::LineSpacing, RowMenu::Multilevel, RowMenu::Underline,
                            RowMenu::Bullets, RowMenu::Numbering}) {
        // These menus belong to no item, so the walk over the tabs below would miss them. Numbers
        // and sample marks are skipped, while "Bullet Library", a row without a command, is kept.
        for (const MenuEntry& entry : row_menu_entries(menu)) {
            if (!is_number_label(entry.label) && !is_sample_label(entry))
                out.push_back(entry.label);
        }
    }
    for (const auto kind : {MainParams::LastFontColour, MainParams::LastHighlight, MainParams::LastShading}) {
        for (const MenuEntry& entry : colour_choices(kind)) {
            // Swatch rows have no label, so just "Automatic" and the "No Color" rows come through.
            if (!entry.label.empty())
                out.push_back(entry.label);
        }
    }
    for (const MenuEntry& entry : language_menu_entries())
        out.push_back(entry.label);
    for (const CatalogueTab& tab : all_tabs()) {
        for (const CatalogueGroup& group : tab.groups) {
            out.push_back(group.key);
            for (const CatalogueItem& item : group.items) {
                // An item may lack either text, as large buttons often have an empty tooltip and
                // the icon-only ones an empty label; empty texts are dropped here.
                for (std::string_view text : {item.label, item.tooltip}) {
                    if (!text.empty())
                        out.push_back(text);
                }
                // Numbers ("15%") read alike in every language.
                for (const MenuEntry& entry : item.menu) {
                    if (!entry.label.empty() && !is_number_label(entry.label))
                        out.push_back(entry.label);
                }
            }
        }
    }
    return out;
}

}
