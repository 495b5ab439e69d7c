#include "engine/command_table.h"

#include "engine/cmd/edit/caret.h"
#include "engine/cmd/edit/edit.h"
#include "engine/cmd/edit/ocr_text.h"
#include "engine/cmd/file/file.h"
#include "engine/cmd/text/format_char.h"
#include "engine/cmd/file/options_params.h"
#include "engine/cmd/text/text_commands.h"

#include "full_command_table.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace calvera::engine {
namespace {

Result<json::Value> nothing(Session&, const json::Value&) { return json::Value(); }

// The commands present so far with their labels, in table order.
struct TableRow {
    std::string_view id;
    std::string_view label;
};
constexpr TableRow kPresentRows[] = {
    {"text.insert", "Type Text"},
    {"text.newParagraph", "New Paragraph"},
    {"text.lineBreak", "Line Break"},
    {"text.pageBreak", "Page Break"},
    {"text.columnBreak", "Column Break"},
    {"text.tab", "Tab"},
    {"text.backTab", "Shift+Tab"},
    {"text.backspace", "Backspace"},
    {"text.delete", "Delete"},
    {"text.deleteWordBack", "Delete Previous Word"},
    {"text.deleteWordForward", "Delete Next Word"},
    {"text.nbsp", "Nonbreaking Space"},
    {"text.nbHyphen", "Nonbreaking Hyphen"},
    {"text.optionalHyphen", "Optional Hyphen"},
    {"text.toggleUnicode", "Toggle Unicode Character"},
    {"text.typeCode", "Type Character Code"},
    {"text.emDash", "Em Dash"},
    {"text.copyright", "Copyright Sign"},
    {"text.registered", "Registered Sign"},
    {"text.trademark", "Trademark Sign"},
    {"text.ellipsis", "Ellipsis"},
    {"caret.left", "Left"},
    {"caret.right", "Right"},
    {"caret.up", "Up"},
    {"caret.down", "Down"},
    {"caret.wordLeft", "Word Left"},
    {"caret.wordRight", "Word Right"},
    {"caret.home", "Line Start"},
    {"caret.end", "Line End"},
    {"caret.paraUp", "Paragraph Up"},
    {"caret.paraDown", "Paragraph Down"},
    {"caret.docStart", "Document Start"},
    {"caret.docEnd", "Document End"},
    {"caret.pageUp", "Page Up"},
    {"caret.pageDown", "Page Down"},
    {"caret.set", "Set Caret"},
    {"select.all", "Select All"},
    {"select.range", "Select Range"},
    {"select.word", "Select Word"},
    {"select.sentence", "Select Sentence"},
    {"select.paragraph", "Select Paragraph"},
    {"select.dragUnit", "Extend Selection by Units"},
    {"select.line", "Select Line"},
    {"select.text", "Select Text"},
    {"select.collapse", "Collapse Selection"},
    {"select.column", "Column Selection"},
    {"edit.undo", "Undo"},
    {"edit.undoTo", "Undo Actions"},
    {"edit.undoHistory", "Undo History"},
    {"edit.redo", "Redo"},
    {"edit.cut", "Cut"},
    {"edit.copy", "Copy"},
    {"edit.paste", "Paste"},
    {"edit.pasteText", "Paste: Keep Text Only"},
    {"edit.pasteMerge", "Paste: Merge Formatting"},
    {"edit.clipboardPane", "Clipboard Pane"},
    {"edit.clipboardItems", "Clipboard Items"},
    {"edit.pasteClipboardItem", "Paste Clipboard Item"},
    {"edit.pasteAllClipboard", "Paste All"},
    {"edit.deleteClipboardItem", "Delete Clipboard Item"},
    {"edit.clearClipboard", "Clear All"},
    {"edit.find", "Find"},
    {"edit.advancedFind", "Advanced Find"},
    {"edit.findNext", "Find Next"},
    {"edit.findPrevious", "Find Previous"},
    {"edit.replace", "Replace"},
    {"edit.findReplace", "Find and Replace"},
    {"edit.replaceAll", "Replace All"},
    {"edit.goto", "Go To"},
    {"edit.goBack", "Go Back"},
    {"edit.formatPainter", "Format Painter"},
    {"edit.copyFormat", "Copy Formatting"},
    {"edit.pasteFormat", "Paste Formatting"},
    {"edit.pasteSpecial", "Paste Special"},
    {"format.bold", "Bold"},
    {"format.italic", "Italic"},
    {"format.underline", "Underline"},
    {"format.doubleUnderline", "Double Underline"},
    {"format.wordUnderline", "Underline Words Only"},
    {"format.strikethrough", "Strikethrough"},
    {"format.border", "Character Border"},
    {"format.doubleStrikethrough", "Double Strikethrough"},
    {"format.subscript", "Subscript"},
    {"format.superscript", "Superscript"},
    {"format.allCaps", "All Caps"},
    {"format.smallCaps", "Small Caps"},
    {"format.hidden", "Hidden"},
    {"format.outline", "Outline"},
    {"format.shadow", "Shadow"},
    {"format.emboss", "Emboss"},
    {"format.engrave", "Engrave"},
    {"format.font", "Font"},
    {"format.size", "Font Size"},
    {"format.growFont", "Increase Font Size"},
    {"format.shrinkFont", "Decrease Font Size"},
    {"format.growFont1", "Grow Font 1 Point"},
    {"format.shrinkFont1", "Shrink Font 1 Point"},
    {"format.color", "Font Color"},
    {"format.highlight", "Text Highlight Color"},
    {"format.shading", "Character Shading"},
    {"format.changeCase", "Change Case"},
    {"format.clear", "Clear All Formatting"},
    {"format.resetChar", "Reset Character Formatting"},
    {"format.spacing", "Character Spacing"},
    {"format.scale", "Character Scale"},
    {"format.position", "Character Position"},
    {"format.charStyle", "Apply Character Style"},
    {"format.set", "Set Character Formatting"},
    {"format.fontDialog", "Font Dialog"},
    {"format.enclose", "Enclose Characters"},
    {"format.state", "Formatting at Selection"},
    {"font.add", "Add Font…"},
    {"font.list", "Added Fonts"},
    {"font.remove", "Remove Added Font"},
    {"font.loadSystem", "Load System Installed Fonts…"},
    {"format.phonetic", "Phonetic Guide"},
    {"para.alignLeft", "Align Left"},
    {"para.alignCenter", "Center"},
    {"para.alignRight", "Align Right"},
    {"para.justify", "Justify"},
    {"para.distribute", "Distributed"},
    {"para.align", "Alignment"},
    {"para.rtl", "Right-to-Left Text Direction"},
    {"para.ltr", "Left-to-Right Text Direction"},
    {"para.indent", "Increase Indent"},
    {"para.outdent", "Decrease Indent"},
    {"para.hangingIndent", "Hanging Indent"},
    {"para.removeHanging", "Reduce Hanging Indent"},
    {"para.indents", "Indents"},
    {"para.lineSpacing", "Line and Paragraph Spacing"},
    {"para.single", "Single Spacing"},
    {"para.double", "Double Spacing"},
    {"para.oneAndHalf", "1.5 Line Spacing"},
    {"para.spacing", "Paragraph Spacing"},
    {"para.addSpaceBefore", "Add Space Before Paragraph"},
    {"para.removeSpaceAfter", "Remove Space After Paragraph"},
    {"para.reset", "Reset Paragraph Formatting"},
    {"para.style", "Apply Style"},
    {"para.normal", "Normal Style"},
    {"para.heading1", "Heading 1"},
    {"para.heading2", "Heading 2"},
    {"para.heading3", "Heading 3"},
    {"para.bullets", "Bullets"},
    {"para.numbering", "Numbering"},
    {"para.multilevel", "Multilevel List"},
    {"para.listLevel", "Change List Level"},
    {"para.restartNumbering", "Restart at 1"},
    {"para.moveUp", "Move Paragraph Up"},
    {"para.moveDown", "Move Paragraph Down"},
    {"para.promote", "Promote"},
    {"para.demote", "Demote"},
    {"para.shading", "Shading"},
    {"para.borders", "Borders"},
    {"para.sort", "Sort"},
    {"para.keepNext", "Keep with Next"},
    {"para.keepLines", "Keep Lines Together"},
    {"para.pageBreakBefore", "Page Break Before"},
    {"para.widowControl", "Widow/Orphan Control"},
    {"para.asianTypography", "Asian Typography"},
    {"para.tabs", "Tabs"},
    {"para.outlineLevel", "Outline Level"},
    {"para.set", "Set Paragraph Formatting"},
    {"para.dialog", "Paragraph Settings"},
    {"styles.create", "Create a Style"},
    {"styles.modify", "Modify Style"},
    {"styles.updateToMatch", "Update Style to Match Selection"},
    {"styles.delete", "Delete Style"},
    {"styles.manage", "Manage Styles"},
    {"styles.setVisibility", "Show or Hide Style"},
    {"styles.list", "Styles"},
    {"styles.pane", "Styles Pane"},
    {"styles.apply", "Apply Styles"},
    {"styles.addToGallery", "Add to Style Gallery"},
    {"list.define", "Define New Multilevel List"},
    {"list.get", "List Definition"},
    {"styles.inspector", "Style Inspector"},
    {"styles.inspect", "Inspect Styles at Selection"},
    {"styles.inspectorClear", "Clear Formatting Level"},
    {"view.marks", "Show/Hide ¶"},
    {"view.printLayout", "Print Layout"},
    {"view.webLayout", "Web Layout"},
    {"view.draft", "Draft"},
    {"view.outline", "Outline"},
    {"view.readMode", "Read Mode"},
    {"view.readColumnWidth", "Reading Column Width"},
    {"view.readTextSize", "Reading Text Size"},
    {"view.readLineSpacing", "Reading Line Spacing"},
    {"view.hideWhiteSpace", "Hide White Space"},
    {"view.focus", "Focus"},
    {"view.ruler", "Ruler"},
    {"view.gridlines", "Gridlines"},
    {"table.viewGridlines", "View Gridlines"},
    {"view.navigationPane", "Navigation Pane"},
    {"view.zoom", "Zoom"},
    {"view.zoom100", "100%"},
    {"view.zoomIn", "Zoom In"},
    {"view.zoomOut", "Zoom Out"},
    {"view.onePage", "One Page"},
    {"view.multiplePages", "Multiple Pages"},
    {"view.pageWidth", "Page Width"},
    {"view.darkMode", "Switch Modes"},
    {"view.stylesPane", "Styles Pane"},
    {"view.commentsPane", "Comments Pane"},
    {"view.accessibilityPane", "Accessibility Pane"},
    {"view.altTextPane", "Alt Text Pane"},
    {"view.newWindow", "New Window"},
    {"view.split", "Split"},
    {"view.fullScreen", "Full Screen"},
    {"view.state", "View State"},
    {"view.numeral", "Numerals"},
    {"outline.promoteToHeading1", "Promote to Heading 1"},
    {"outline.promote", "Promote"},
    {"outline.demote", "Demote"},
    {"outline.demoteToBody", "Demote to Body Text"},
    {"outline.level", "Outline Level"},
    {"outline.moveUp", "Move Up"},
    {"outline.moveDown", "Move Down"},
    {"outline.expand", "Expand"},
    {"outline.collapse", "Collapse"},
    {"outline.toggle", "Expand or Collapse Heading"},
    {"outline.selectSubtree", "Select Heading and Content"},
    {"outline.showLevel", "Show Level"},
    {"outline.showLevel1", "Show Level 1"},
    {"outline.showLevel2", "Show Level 2"},
    {"outline.showLevel3", "Show Level 3"},
    {"outline.showLevel4", "Show Level 4"},
    {"outline.showLevel5", "Show Level 5"},
    {"outline.showLevel6", "Show Level 6"},
    {"outline.showLevel7", "Show Level 7"},
    {"outline.showLevel8", "Show Level 8"},
    {"outline.showLevel9", "Show Level 9"},
    {"outline.showAll", "Show All Levels"},
    {"outline.firstLineOnly", "Show First Line Only"},
    {"outline.showFormatting", "Show Text Formatting"},
    {"outline.close", "Close Outline View"},
    {"outline.state", "Outline State"},
    {"insert.pageBreak", "Page Break"},
    {"insert.blankPage", "Blank Page"},
    {"insert.coverPage", "Cover Page"},
    {"insert.table", "Table"},
    {"insert.picture", "Pictures"},
    {"insert.icon", "Icons"},
    {"insert.shape", "Shapes"},
    {"insert.textBox", "Text Box"},
    {"insert.link", "Link"},
    {"link.targets", "Link"},
    {"insert.removeLink", "Remove Hyperlink"},
    {"insert.bookmark", "Bookmark"},
    {"insert.deleteBookmark", "Delete Bookmark"},
    {"insert.header", "Header"},
    {"insert.footer", "Footer"},
    {"insert.pageNumber", "Page Number"},
    {"insert.editHeader", "Edit Header"},
    {"insert.editFooter", "Edit Footer"},
    {"insert.createHeader", "Header"},
    {"insert.createFooter", "Footer"},
    {"insert.closeHeader", "Close Header and Footer"},
    {"insert.removeEmptyHeaders", "Close Header and Footer"},
    {"insert.removeHeader", "Remove Header"},
    {"insert.removeFooter", "Remove Footer"},
    {"insert.dateTime", "Date & Time"},
    {"insert.symbol", "Symbol"},
    {"insert.field", "Field"},
    {"insert.dateField", "Insert Date Field"},
    {"insert.timeField", "Insert Time Field"},
    {"insert.pageField", "Insert Page Field"},
    {"insert.dropCap", "Drop Cap"},
    {"insert.horizontalLine", "Horizontal Line"},
    {"insert.textFromFile", "Text from File"},
    {"insert.equation", "Equation"},
    {"equation.edit", "Edit Equation"},
    {"equation.exit", "Leave Equation"},
    {"equation.type", "Type in Equation"},
    {"equation.insertStructure", "Insert Structure"},
    {"equation.insertSymbol", "Insert Symbol"},
    {"equation.move", "Move in Equation"},
    {"equation.backspace", "Delete Back in Equation"},
    {"equation.delete", "Delete in Equation"},
    {"equation.enter", "Enter in Equation"},
    {"equation.convert", "Convert"},
    {"equation.inputFormat", "Input Format"},
    {"equation.normalText", "Normal Text"},
    {"equation.display", "Change to Display"},
    {"equation.justify", "Justification"},
    {"equation.number", "Equation Number"},
    {"equation.set", "Set Equation"},
    {"equation.get", "Equation Info"},
    {"equation.gallery", "Equation Gallery"},
    {"equation.structureActions", "Structure Actions"},
    {"equation.structure", "Change Structure"},
    {"layout.margins", "Margins"},
    {"layout.orientation", "Orientation"},
    {"layout.size", "Size"},
    {"layout.columns", "Columns"},
    {"layout.break", "Breaks"},
    {"layout.lineNumbers", "Line Numbers"},
    {"layout.hyphenation", "Hyphenation"},
    {"layout.manualHyphenation", "Manual Hyphenation"},
    {"layout.pageSetup", "Page Setup"},
    {"layout.verticalAlign", "Vertical Alignment"},
    {"layout.sectionRtl", "Right-to-Left Section"},
    {"layout.textDirection", "Text Direction"},
    {"layout.differentFirstPage", "Different First Page"},
    {"layout.differentOddEven", "Different Odd & Even Pages"},
    {"layout.pageNumberFormat", "Format Page Numbers"},
    {"layout.documentGrid", "Document Grid"},
    {"layout.section", "Section Properties"},
    {"table.insertRowAbove", "Insert Above"},
    {"table.insertRowBelow", "Insert Below"},
    {"table.insertColumnLeft", "Insert Left"},
    {"table.insertColumnRight", "Insert Right"},
    {"table.deleteRow", "Delete Rows"},
    {"table.deleteColumn", "Delete Columns"},
    {"table.deleteTable", "Delete Table"},
    {"table.deleteCells", "Delete Cells"},
    {"table.merge", "Merge Cells"},
    {"table.split", "Split Cells"},
    {"table.splitTable", "Split Table"},
    {"table.style", "Table Styles"},
    {"table.look", "Table Style Options"},
    {"table.shading", "Shading"},
    {"table.borders", "Borders"},
    {"table.cellAlign", "Alignment"},
    {"table.textDirection", "Text Direction"},
    {"table.autofit", "AutoFit"},
    {"table.distributeColumns", "Distribute Columns"},
    {"table.distributeRows", "Distribute Rows"},
    {"table.columnWidth", "Table Column Width"},
    {"table.rowHeight", "Table Row Height"},
    {"table.repeatHeader", "Repeat Header Rows"},
    {"table.altText", "Alt Text"},
    {"table.sort", "Sort"},
    {"table.toText", "Convert to Text"},
    {"table.formula", "Formula"},
    {"table.selectTable", "Select Table"},
    {"table.selectRow", "Select Row"},
    {"table.selectColumn", "Select Column"},
    {"table.selectCell", "Select Cell"},
    {"table.rtl", "Right-to-Left Table"},
    {"table.properties", "Properties"},
    {"table.fromText", "Convert Text to Table"},
    {"table.quick", "Quick Tables"},
    {"table.newStyle", "New Table Style"},
    {"table.modifyStyle", "Modify Table Style"},
    {"table.deleteStyle", "Delete Table Style"},
    {"table.draw", "Draw Table"},
    {"table.eraser", "Eraser"},
    {"table.resizeDrag", "Resize Table by Dragging"},
    {"table.selectAt", "Select Table Cells by Clicking"},
    {"table.insertAt", "Insert Row or Column by Clicking"},
    {"table.moveDrag", "Move Table by Dragging"},
    {"table.fitColumn", "AutoFit Column by Double-Clicking"},
    {"review.newComment", "New Comment"},
    {"review.reply", "Reply"},
    {"review.editComment", "Edit Comment"},
    {"review.deleteComment", "Delete"},
    {"review.resolveComment", "Resolve"},
    {"review.nextComment", "Next"},
    {"review.previousComment", "Previous"},
    {"review.comments", "Show Comments"},
    {"review.trackChanges", "Track Changes"},
    {"review.acceptAll", "Accept All Changes"},
    {"review.rejectAll", "Reject All Changes"},
    {"review.accept", "Accept"},
    {"review.reject", "Reject"},
    {"review.nextChange", "Next Change"},
    {"review.previousChange", "Previous Change"},
    {"review.markup", "Display for Review"},
    {"review.trackingOptions", "Track Changes Options"},
    {"review.wordCount", "Word Count"},
    {"review.changes", "Reviewing Pane"},
    {"review.spelling", "Spelling & Grammar"},
    {"review.issues", "Proofing Issues"},
    {"review.suggestions", "Spelling Suggestions"},
    {"review.addToDictionary", "Add to Dictionary"},
    {"review.ignoreAll", "Ignore All"},
    {"review.applySuggestion", "Change"},
    {"review.proofing", "Check Spelling as You Type"},
    {"review.thesaurus", "Thesaurus"},
    {"review.vowelize", "Vowelize Selection"},
    {"view.readingState", "Reading Colours State"},
    {"view.readingSet", "Reading Colours"},
    {"view.irab", "Show I'rab"},
    {"view.irabState", "I'rab State"},
    {"irab.pick", "Choose I'rab Roles"},
    {"irab.forget", "Forget I'rab Learning"},
    {"irab.undoPick", "Undo I'rab Choice"},
    {"review.tashkeelAuto", "Auto Apply Tashkeel"},
    {"review.tashkeelState", "Tashkeel State"},
    {"review.tashkeelPolicy", "Tashkeel Options"},
    {"review.tashkeelRemove", "Remove All Tashkeel"},
    {"review.tashkeelSuggest", "Suggest Tashkeel Marks (List)"},
    {"review.tashkeelOpen", "Suggest Tashkeel Marks"},
    {"review.tashkeelApply", "Apply Tashkeel Choices"},
    {"review.tashkeelForget", "Reset What Calvera Learned"},
    {"review.testerCaseApply", "Apply Ending Suggestion"},
    {"language.state", "Language"},
    {"language.detect", "Detect language automatically"},
    {"language.scope", "Language"},
    {"language.pin", "Language"},
    {"language.variety", "Language"},
    {"language.mode", "Language"},
    {"language.clear", "Reset"},
    {"language.detectProofing", "Detect language automatically"},
    {"language.looseSearch", "Loose Arabic matching"},
    {"layout.pageDirection", "Text Direction"},
    {"view.plainView", "Plain View"},
    {"view.plainColumn", "Column Width"},
    {"file.rename", "Rename Document"},
    {"file.new", "New"},
    {"file.open", "Open"},
    {"file.save", "Save"},
    {"file.saveAs", "Save As"},
    {"file.exportCopy", "Export a copy"},
    {"file.encrypt", "Encrypt with Password"},
    {"file.exportPdf", "Export PDF"},
    {"file.exportPng", "Export Page as PNG"},
    {"file.printMarkup", "Print Markup"},
    {"file.printPdf", "Print to PDF"},
    {"file.print", "Print"},
    {"file.close", "Close"},
    {"file.properties", "Properties"},
    {"file.info", "Info"},
    {"file.setAuthor", "User Name"},
    {"file.privacyOptions", "Privacy Options"},
    {"file.privacy", "Privacy Settings"},
    {"document.inspect", "Inspect Document"},
    {"document.text", "Document Text"},
    {"document.paragraph", "Paragraph Details"},
    {"document.selection", "Selection"},
    {"document.layout", "Layout Summary"},
    {"document.setText", "Replace Document Text"},
    {"file.options", "Options"},
    {"text.overtype", "Overtype"},
    {"dictionary.import", "Import"},
    {"dictionary.export", "Export"},
    {"dictionary.edit", "Edit"},
    {"design.theme", "Themes"},
    {"design.themeFonts", "Fonts"},
    {"design.themeColors", "Colors"},
    {"design.styleSet", "Style Set"},
    {"design.paragraphSpacing", "Paragraph Spacing"},
    {"design.watermark", "Watermark"},
    {"design.pageColor", "Page Color"},
    {"design.pageBorders", "Page Borders"},
    {"design.setDefault", "Set as Default"},
    {"design.themes", "Theme List"},
    {"references.toc", "Table of Contents"},
    {"references.updateToc", "Update Table"},
    {"references.removeToc", "Remove Table of Contents"},
    {"references.addText", "Add Text"},
    {"references.footnote", "Insert Footnote"},
    {"references.endnote", "Insert Endnote"},
    {"references.convertNotes", "Convert Notes"},
    {"references.nextFootnote", "Next Footnote"},
    {"references.notes", "Show Notes"},
    {"references.caption", "Insert Caption"},
    {"references.updateFields", "Update Field"},
    {"view.fieldCodes", "Field Codes"},
    {"fields.toggleCode", "Toggle Field Codes"},
    {"fields.setCode", "Edit Field Code"},
    {"fields.unlink", "Unlink Fields"},
    {"fields.lock", "Lock Fields"},
    {"fields.unlock", "Unlock Fields"},
    {"fields.next", "Next Field"},
    {"fields.previous", "Previous Field"},
    {"fields.selected", "Selected Fields"},
    {"mailings.start", "Start Mail Merge"},
    {"mailings.recipients", "Select Recipients"},
    {"mailings.editRecipients", "Edit Recipient List"},
    {"mailings.filterRecipients", "Filter Recipients"},
    {"mailings.sortRecipients", "Sort Recipients"},
    {"mailings.insertField", "Insert Merge Field"},
    {"mailings.addressBlock", "Address Block"},
    {"mailings.greetingLine", "Greeting Line"},
    {"mailings.rules", "Rules"},
    {"mailings.matchFields", "Match Fields"},
    {"mailings.highlightFields", "Highlight Merge Fields"},
    {"mailings.preview", "Preview Results"},
    {"mailings.next", "Next Record"},
    {"mailings.previous", "Previous Record"},
    {"mailings.findRecipient", "Find Recipient"},
    {"mailings.checkErrors", "Check for Errors"},
    {"mailings.finish", "Finish & Merge"},
    {"mailings.envelopes", "Envelopes"},
    {"mailings.labels", "Labels"},
    {"references.sources", "Manage Sources"},
    {"references.citation", "Insert Citation"},
    {"references.citationStyle", "Style"},
    {"references.bibliography", "Bibliography"},
    {"references.tableOfFigures", "Insert Table of Figures"},
    {"references.updateFigures", "Update Table"},
    {"references.markCitation", "Mark Citation"},
    {"references.tableOfAuthorities", "Insert Table of Authorities"},
    {"references.updateAuthorities", "Update Table"},
    {"insert.crossReference", "Cross-reference"},
    {"references.noteOptions", "Footnote and Endnote"},
    {"references.researcher", "Researcher"},
    {"references.markEntry", "Mark Entry"},
    {"references.index", "Insert Index"},
    {"references.updateIndex", "Update Index"},
    {"picture.size", "Size"},
    {"picture.crop", "Crop"},
    {"picture.altText", "Alt Text"},
    {"object.altText", "Alt Text"},
    {"picture.corrections", "Corrections"},
    {"picture.color", "Color"},
    {"picture.iconColor", "Icon Color"},
    {"picture.effects", "Artistic Effects"},
    {"picture.transparency", "Transparency"},
    {"picture.removeBackground", "Remove Background"},
    {"picture.compress", "Compress Pictures"},
    {"picture.reset", "Reset Picture"},
    {"picture.change", "Change Picture"},
    {"picture.style", "Picture Styles"},
    {"picture.border", "Picture Border"},
    {"arrange.rotate", "Rotate"},
    {"arrange.rotation", "Rotation"},
    {"arrange.wrap", "Wrap Text"},
    {"arrange.wrapText", "Wrap Text Sides"},
    {"arrange.moveWithText", "Move with Text"},
    {"arrange.position", "Position"},
    {"arrange.bringForward", "Bring Forward"},
    {"arrange.sendBackward", "Send Backward"},
    {"arrange.align", "Align"},
    {"arrange.selectionPane", "Selection Pane"},
    {"arrange.setHidden", "Show or Hide Object"},
    {"arrange.showAll", "Show All"},
    {"arrange.hideAll", "Hide All"},
    {"arrange.rename", "Rename Object"},
    {"arrange.bounds", "Move or Resize"},
    {"arrange.copyTo", "Copy to"},
    {"arrange.nudge", "Nudge"},
    {"arrange.group", "Group"},
    {"arrange.ungroup", "Ungroup"},
    {"select.addObject", "Add Object to Selection"},
    {"select.objects", "Select Objects"},
    {"shape.fill", "Shape Fill"},
    {"shape.outline", "Shape Outline"},
    {"shape.effects", "Shape Effects"},
    {"shape.change", "Change Shape"},
    {"shape.textDirection", "Text Direction"},
    {"shape.alignText", "Align Text"},
    {"shape.link", "Create Link"},
    {"shape.breakLink", "Break Link"},
    {"insert.smartArt", "SmartArt"},
    {"smartArt.items", "Edit Items"},
    {"smartArt.textPane", "Text Pane"},
    {"smartArt.addShape", "Add Shape"},
    {"smartArt.promote", "Promote"},
    {"smartArt.demote", "Demote"},
    {"smartArt.layout", "Change Layout"},
    {"smartArt.colors", "Change Colors"},
    {"smartArt.reset", "Reset Graphic"},
    {"insert.chart", "Chart"},
    {"chart.type", "Change Chart Type"},
    {"chart.editData", "Edit Data"},
    {"chart.title", "Chart Title"},
    {"chart.legend", "Legend"},
    {"chart.dataLabels", "Data Labels"},
    {"draw.select", "Select"},
    {"draw.lasso", "Lasso Select"},
    {"draw.lassoMove", "Move Selected Ink"},
    {"draw.lassoDelete", "Delete Selected Ink"},
    {"draw.lassoColor", "Recolor Selected Ink"},
    {"draw.eraser", "Eraser"},
    {"draw.pen", "Pen"},
    {"draw.pencil", "Pencil"},
    {"draw.highlighter", "Highlighter"},
    {"draw.addPen", "Add Pen"},
    {"draw.removePen", "Remove Pen"},
    {"draw.stroke", "Draw Ink"},
    {"draw.erase", "Erase Ink"},
    {"draw.inkToShape", "Ink to Shape"},
    {"draw.convertInk", "Convert to Shapes"},
    {"draw.replay", "Ink Replay"},
    {"review.hideInk", "Hide Ink"},
    {"insert.canvas", "Drawing Canvas"},
    {"canvas.fit", "Fit"},
    {"canvas.expand", "Expand"},
    {"canvas.scale", "Scale Drawing"},
    {"canvas.member", "Canvas Member"},
    {"insert.wordArt", "WordArt"},
    {"format.textEffects", "Text Effects"},
    {"wordArt.style", "WordArt Styles"},
    {"wordArt.textFill", "Text Fill"},
    {"wordArt.textOutline", "Text Outline"},
    {"wordArt.transform", "Transform"},
    {"shape.connect", "Connect Shapes"},
    {"edit.repeat", "Repeat"},
    {"tools.recordMacro", "Record Macro"},
    {"tools.macros", "Macros"},
    {"tools.autocorrect", "AutoCorrect Options"},
    {"tools.customizeKeyboard", "Customize Keyboard"},
    {"tools.customizeRibbon", "Customize Ribbon"},
    {"tools.search", "Search"},
    {"review.compare", "Compare"},
    {"review.combine", "Combine"},
    {"file.accessibility", "Check Accessibility"},
    {"file.inspect", "Inspect Document"},
    {"file.protect", "Protect Document"},
    {"file.versions", "Version History"},
    {"file.recover", "Recover Unsaved Documents"},
    {"file.newFromTemplate", "New from Template"},
    {"file.saveTemplate", "Save as Template"},
    {"file.autosave", "AutoSave"},
    {"file.compatibility", "Check Compatibility"},
    {"file.share", "Share"},
    {"insert.quickParts", "Quick Parts"},
    {"insert.autoText", "AutoText"},
    {"insert.docProperty", "Document Property"},
    {"insert.signatureLine", "Signature Line"},
    {"insert.object", "Object"},
    {"insert.spreadsheet", "Spreadsheet Table"},
    {"layout.linkToPrevious", "Link to Previous"},
    {"hf.next", "Next Section"},
    {"hf.previous", "Previous Section"},
    {"hf.position", "Header/Footer Position"},
    {"table.cellMargins", "Cell Margins"},
    {"table.borderPainter", "Border Painter"},
    {"para.setNumberingValue", "Set Numbering Value"},
    {"para.defineBullet", "Define New Bullet"},
    {"para.defineNumber", "Define New Number Format"},
    {"review.language", "Language"},
    {"review.showMarkup", "Show Markup"},
    {"review.editor", "Editor"},
    {"select.similar", "Select Text with Similar Formatting"},
    {"select.extend", "Extend Selection"},
    {"design.effects", "Effects"},
    {"view.immersive", "Immersive Reader"},
    {"view.vertical", "Vertical"},
    {"view.sideToSide", "Side to Side"},
    {"tools.templates", "Templates and Add-ins"},
    {"tools.attachTemplate", "Attach Template"},
    {"tools.detachTemplate", "Detach Template"},
    {"tools.linkStyles", "Automatically Update Document Styles"},
    {"tools.updateStyles", "Update Styles from Template"},
    {"styles.organizer", "Organizer"},
    {"styles.copyFrom", "Copy Styles"},
    {"styles.rename", "Rename Style"},
    {"review.restrict", "Restrict Editing"},
    {"review.readAloud", "Read Aloud"},
    {"readAloud.playPause", "Play/Pause"},
    {"readAloud.next", "Next Sentence"},
    {"readAloud.previous", "Previous Sentence"},
    {"readAloud.stop", "Stop Reading"},
    {"readAloud.speed", "Reading Speed"},
    {"readAloud.skipCitations", "Skip Citations and Bibliography"},
    {"readAloud.status", "Read Aloud Status"},
    {"readAloud.voice", "Read Aloud"},
    {"readAloud.follow", "Read Aloud"},
    {"caret.pastCitation", "Move Past Citation"},
    {"developer.richText", "Rich Text Content Control"},
    {"developer.plainText", "Plain Text Content Control"},
    {"developer.picture", "Picture Content Control"},
    {"developer.buildingBlock", "Building Block Gallery Content Control"},
    {"developer.checkBox", "Check Box Content Control"},
    {"developer.comboBox", "Combo Box Content Control"},
    {"developer.dropDown", "Drop-Down List Content Control"},
    {"developer.datePicker", "Date Picker Content Control"},
    {"developer.repeatingSection", "Repeating Section Content Control"},
    {"developer.designMode", "Design Mode"},
    {"developer.properties", "Properties"},
    {"developer.control", "Content Control at Selection"},
    {"developer.toggleCheckBox", "Toggle Check Box"},
    {"developer.chooseItem", "Choose List Item"},
    {"developer.setDate", "Set Date"},
    {"developer.removeControl", "Remove Content Control"},
};

TEST(CommandTable, KeepsTheOrderAndLabelsOfTheFullTable)
{
    ASSERT_EQ(std::size(testing::kFullTable), 668U);
    const auto table = command_table_new();
    ASSERT_EQ(table.specs.size(), std::size(kPresentRows));
    // Each command present stands where the full table has it, relative to the others, and changes
    // the document exactly when the full table says so.
    std::size_t next = 0;
    for (std::size_t i = 0; i < table.specs.size(); ++i) {
        const auto& spec = table.specs[i];
        SCOPED_TRACE(std::string(spec.id));
        EXPECT_EQ(spec.id, kPresentRows[i].id);
        EXPECT_EQ(spec.label, kPresentRows[i].label);
        while (next < std::size(testing::kFullTable) && testing::kFullTable[next].id != spec.id)
            ++next;
        ASSERT_LT(next, std::size(testing::kFullTable)) << "missing from the full table or out of its order";
        EXPECT_EQ(spec.changes_document, testing::kFullTable[next].changes_document);
        ++next;
    }
    EXPECT_EQ(table.specs.front().id, testing::kFullTable[0].id);
}

TEST(CommandTable, EveryIdIsUniqueAndFoundAtItsPosition)
{
    const auto table = command_table_new();
    std::set<std::string_view> seen;
    for (std::size_t i = 0; i < table.specs.size(); ++i) {
        SCOPED_TRACE(std::string(table.specs[i].id));
        EXPECT_TRUE(seen.insert(table.specs[i].id).second);
        EXPECT_EQ(command_spec_by_id(table, table.specs[i].id), &table.specs[i]);
        EXPECT_NE(table.specs[i].handler, nullptr);
        EXPECT_NE(table.specs[i].availability, nullptr);
        EXPECT_FALSE(table.specs[i].label.empty());
    }
}

TEST(CommandTable, UnknownIdsFindNothing)
{
    const auto table = command_table_new();
    for (std::string_view id : {"", "Format.Bold", "format.bold ", "no.such"}) {
        SCOPED_TRACE(std::string(id));
        EXPECT_EQ(command_spec_by_id(table, id), nullptr);
    }
    EXPECT_EQ(command_spec_by_id(CommandTable{}, "format.bold"), nullptr);
}

TEST(CommandTable, LaterDuplicateWins)
{
    const auto table = build_command_index({
        CommandSpec{"a.b", "First", "", "", "{}", always_available, nothing, false},
        CommandSpec{"a.b", "Second", "", "", "{}", always_available, nothing, false},
    });
    ASSERT_NE(command_spec_by_id(table, "a.b"), nullptr);
    EXPECT_EQ(command_spec_by_id(table, "a.b")->label, "Second");
    EXPECT_EQ(table.specs.size(), 2U);
}

TEST(CommandTable, SeededHashDependsOnSeed)
{
    EXPECT_NE(SeededHash{1}("format.bold"), SeededHash{2}("format.bold"));
    EXPECT_EQ(SeededHash{1}("format.bold"), SeededHash{1}("format.bold"));
}

// The rules the areas share, which each command now states as its traits: a command that joins
// an area and forgets them would behave unlike its neighbours.
TEST(CommandTable, TraitsFollowTheAreaRules)
{
    const auto table = command_table_new();
    for (const auto& spec : table.specs) {
        SCOPED_TRACE(std::string(spec.id));
        const auto& traits = spec.traits;
        const bool caret = spec.id.starts_with("caret.");
        const bool select = spec.id.starts_with("select.");
        if (caret || select) {
            EXPECT_EQ(traits.macro, MacroRule::Always);
            EXPECT_TRUE(traits.ends_equation_edit);
        }
        EXPECT_EQ(traits.closes_typing, caret);
        if (spec.id.starts_with("text.") || spec.id.starts_with("edit.paste")) {
            EXPECT_TRUE(traits.ends_equation_edit);
        }
        if (spec.id.starts_with("file.")) {
            EXPECT_EQ(traits.protection, ProtectionClass::Exempt);
        }
        if (spec.id.starts_with("format.") && spec.changes_document) {
            // Changing case rewrites text, not formatting; a character style is judged by its name.
            const auto expected = spec.id == "format.changeCase"  ? ProtectionClass::Content
                                  : spec.id == "format.charStyle" ? ProtectionClass::StyleFromParams
                                                                  : ProtectionClass::Formatting;
            EXPECT_EQ(traits.protection, expected);
        }
        EXPECT_EQ(traits.typing, spec.id == "text.insert" || spec.id == "equation.type");
        // The drawing-object commands route the connectors glued to what they change.
        EXPECT_EQ(traits.carries_connectors, spec.id.starts_with("arrange.") || spec.id.starts_with("shape.") ||
                                                 spec.id.starts_with("picture.") || spec.id.starts_with("draw.") ||
                                                 spec.id == "insert.shape");
        EXPECT_EQ(traits.sets_caret, spec.id == "caret.set" || spec.id == "select.collapse");
        EXPECT_EQ(traits.grows_column_block, caret && spec.id != "caret.set");
        EXPECT_EQ(traits.formats_column_rows,
                  spec.id == "format.clear" || spec.id == "format.resetChar" || spec.id == "format.changeCase");
        if (spec.changes_document) {
            // Cutting and deleting remove a column block's rows and formatting covers its stretch;
            // typing and pasting (not pasting formatting) go in once in place of the rows. Every
            // other change collapses the block first.
            const bool deletes = spec.id == "edit.cut" || spec.id == "text.delete" || spec.id == "text.backspace" ||
                                 spec.id == "text.deleteWordBack" || spec.id == "text.deleteWordForward";
            const auto expected =
                deletes || spec.id.starts_with("format.") || spec.id.starts_with("para.") ? ColumnBlockUse::OwnWork
                : spec.id.starts_with("text.") || (spec.id.starts_with("edit.paste") && spec.id != "edit.pasteFormat")
                    ? ColumnBlockUse::ReplacesRows
                    : ColumnBlockUse::CollapsesFirst;
            EXPECT_EQ(traits.column_block, expected);
        }
    }
    for (std::string_view id : {"edit.undo", "edit.redo"}) {
        SCOPED_TRACE(std::string(id));
        const auto* spec = command_spec_by_id(table, id);
        ASSERT_NE(spec, nullptr);
        EXPECT_EQ(spec->traits.macro, MacroRule::Never);
        EXPECT_FALSE(spec->traits.repeatable);
        EXPECT_EQ(spec->traits.pending_move, PendingMoveRule::Clears);
        EXPECT_EQ(spec->traits.protection, ProtectionClass::Exempt);
    }
}

// The text of a source file with comments and raw string literals (the parameter sketches)
// blanked out, so that only code and ordinary string literals remain.
std::string code_only(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (text.compare(i, 2, "//") == 0) {
            i = text.find('\n', i);
            if (i == std::string::npos)
                break;
        } else if (text.compare(i, 2, "/*") == 0) {
            const auto end = text.find("*/", i + 2);
            i = end == std::string::npos ? text.size() : end + 2;
        } else if (text.compare(i, 3, "R\"(") == 0) {
            const auto end = text.find(")\"", i + 3);
            i = end == std::string::npos ? text.size() : end + 2;
        } else if (text[i] == '"' || text[i] == '\'') {
            const char quote = text[i];
            const std::size_t start = i++;
            while (i < text.size() && text[i] != quote && text[i] != '\n')
                i += text[i] == '\\' ? 2 : 1;
            ++i;
            out.append(text, start, std::min(i, text.size()) - start);
        } else {
            out += text[i++];
        }
    }
    return out;
}

// "area.camelCaseWord": lower-case letters, a dot, then a lower-case letter and letters or digits.
bool looks_like_command_id(std::string_view text)
{
    const auto dot = text.find('.');
    if (dot == 0 || dot == std::string_view::npos || dot + 1 >= text.size())
        return false;
    for (std::size_t i = 0; i < dot; ++i) {
        if (text[i] < 'a' || text[i] > 'z')
            return false;
    }
    if (text[dot + 1] < 'a' || text[dot + 1] > 'z')
        return false;
    for (std::size_t i = dot + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

// Behaviour hangs on traits, not on ids: a command id written in engine code must at least name a
// command that exists, or the code it guards is dead or keyed on a name.
TEST(CommandTable, IdLiteralsInEngineCodeAreCommands)
{
    const std::filesystem::path root = std::filesystem::path(CALVERA_SOURCE_DIR) / "src" / "engine";
    ASSERT_TRUE(std::filesystem::is_directory(root));
    const auto table = command_table_new();
    std::vector<std::string> unknown;
    std::size_t literals = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const auto extension = entry.path().extension();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h"))
            continue;
        // The table's own order names every id, written or not.
        if (entry.path().filename() == "command_order.cpp")
            continue;
        // The equation gallery's template ids ("frac.stacked") and the equation structure actions
        // ("frac.bar") have the form of command ids.
        if (entry.path().filename() == "gallery_data.cpp" || entry.path().filename() == "structure_actions.cpp")
            continue;
        // The feature catalogue's description templates name the interface's own commands.
        if (entry.path().filename() == "feature_catalog.cpp")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        const std::string code = code_only(buffer.str());
        for (std::size_t at = code.find('"'); at != std::string::npos;) {
            const auto end = code.find('"', at + 1);
            if (end == std::string::npos)
                break;
            const std::string_view literal = std::string_view(code).substr(at + 1, end - at - 1);
            if (looks_like_command_id(literal)) {
                ++literals;
                // The hidden insertion commands join a session's table on first use.
                const bool hidden = literal == ocr_text_spec().id || literal == translate_text_spec().id;
                if (!command_spec_by_id(table, literal) && !hidden)
                    unknown.push_back(entry.path().filename().string() + ": " + std::string(literal));
            }
            at = code.find('"', end + 1);
        }
    }
    EXPECT_GT(literals, 0U);
    EXPECT_EQ(unknown, std::vector<std::string>{});
}

}
}
