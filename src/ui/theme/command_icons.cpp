/*
 * Finds the icon that belongs to a command id and paints it. A constant table pairs ids with icon
 * names, and several commands may share one icon. The lookup is a binary search, so the table's
 * order is part of its correctness; painting goes through the same lookup and draws nothing when
 * no icon comes out of it.
 */
#include "ui/theme/command_icons.h"

#include "ui/theme/icon_painter.h"

#include <algorithm>
#include <iterator>

namespace calvera::ui {

namespace {

// Both views point at string literals, so a name handed out by the lookup stays valid for the life
// of the program.
struct CommandIcon {
    std::string_view command;
    std::string_view icon;
};

// Sorted by command id in byte order.
constexpr CommandIcon kCommandIcons[] = {
    {"design.pageBorders", "pageBorders"},
    {"design.pageColor", "pageColor"},
    {"design.paragraphSpacing", "paraSpacing"},
    {"design.themeColors", "colors"},
    {"design.themeFonts", "fonts"},
    {"design.themes", "themes"},
    {"design.watermark", "watermark"},
    {"draw.eraser", "eraser"},
    {"draw.highlighter", "highlight"},
    {"draw.inkToShape", "inkToShape"},
    {"draw.lasso", "lasso"},
    {"draw.pen", "pen"},
    {"draw.pencil", "pencil"},
    {"draw.replay", "replay"},
    {"draw.select", "select"},
    {"edit.copy", "copy"},
    {"edit.cut", "cut"},
    {"edit.find", "find"},
    {"edit.formatPainter", "painter"},
    {"edit.paste", "paste"},
    {"edit.redo", "redo"},
    {"edit.undo", "undo"},
    {"file.save", "save"},
    {"format.bold", "bold"},
    {"format.border", "charborder"},
    {"format.changeCase", "case"},
    {"format.clear", "clear"},
    {"format.color", "fontcolor"},
    {"format.enclose", "enclose"},
    {"format.growFont", "grow"},
    {"format.highlight", "highlight"},
    {"format.italic", "italic"},
    {"format.phonetic", "phonetic"},
    {"format.shrinkFont", "shrink"},
    {"format.strikethrough", "strike"},
    {"format.subscript", "subscript"},
    {"format.superscript", "superscript"},
    {"format.underline", "underline"},
    {"insert.blankPage", "blankPage"},
    {"insert.canvas", "canvas"},
    {"insert.chart", "chart"},
    {"insert.coverPage", "coverPage"},
    {"insert.crossReference", "crossRef"},
    {"insert.dateTime", "dateTime"},
    {"insert.dropCap", "dropCap"},
    {"insert.equation", "equation"},
    {"insert.footer", "footer"},
    {"insert.header", "header"},
    {"insert.icon", "icons"},
    {"insert.pageBreak", "pageBreak"},
    {"insert.pageNumber", "pageNumber"},
    {"insert.picture", "picture"},
    {"insert.quickParts", "quickParts"},
    {"insert.shape", "shapes"},
    {"insert.signatureLine", "signature"},
    {"insert.smartArt", "smartArt"},
    {"insert.symbol", "symbol"},
    {"insert.table", "table"},
    {"insert.textBox", "textBox"},
    {"insert.textFromFile", "object"},
    {"para.alignCenter", "alignCenter"},
    {"para.alignLeft", "alignLeft"},
    {"para.alignRight", "alignRight"},
    {"para.borders", "borders"},
    {"para.bullets", "bullets"},
    {"para.indent", "indent"},
    {"para.justify", "justify"},
    {"para.lineSpacing", "lineSpacing"},
    {"para.ltr", "textLtr"},
    {"para.multilevel", "multilevel"},
    {"para.numbering", "numbering"},
    {"para.outdent", "outdent"},
    {"para.rtl", "textRtl"},
    {"para.shading", "shading"},
    {"para.sort", "sort"},
    {"review.newComment", "newComment"},
    {"review.spelling", "editor"},
    {"select.all", "select"},
    {"styles.apply", "styles"},
    {"ui.textFromImage", "picture"},
    {"view.marks", "pilcrow"},
};

}

std::string_view command_icon_name(std::string_view command)
{
    // The comparison is by byte, so capitals come before small letters: "design.themeFonts" stands
    // before "design.themes" because 'F' is less than 's'. A row added out of that order can hide
    // itself or other rows from the search.
    const auto found = std::lower_bound(std::begin(kCommandIcons), std::end(kCommandIcons), command,
                                        [](const CommandIcon& e, std::string_view c) { return e.command < c; });
    // The search gives the first row not less than the command, which may be a neighbour:
    // "edit.cop" lands on "edit.copy". Hence the test for equality, after the test for the end,
    // where there is no row to read.
    return found != std::end(kCommandIcons) && found->command == command ? found->icon : std::string_view();
}

void paint_command_icon(ImDrawList* list, const Rect& rect, std::string_view command, std::uint32_t colour,
                        std::uint32_t accent)
{
    const std::string_view icon = command_icon_name(command);
    // Two cases end here: a command without a row, and a row whose icon name the painter has no
    // drawing for.
    if (icon.empty() || !icon_is_drawn(icon))
        return;
    paint_icon(list, rect, icon, colour, accent);
}

}
