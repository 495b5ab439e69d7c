/*
 * Holds the built-in feature list as plain text and hands it out as a read-only view. The text is
 * put together once, on the first call, from three raw string pieces, and later calls return a
 * view of the same string without building it again. Its lines have the shape
 * parse_feature_catalog reads, so "Home|Font|Bold|format.bold" stands for tab Home, group Font,
 * label Bold and id format.bold. The lines are data rather than code, so a feature is added,
 * renamed or regrouped by editing the text alone, as long as the three separators stay in place.
 */
#include "engine/feature_catalog.h"

#include <string>

namespace calvera::engine {

// Tab, group, label and command of every feature, one a line; the features the interface
// provides itself name ids no command has.
std::string_view builtin_feature_catalog()
{
    // The pieces are joined at run time because compilers may cap the length of one literal, and
    // adjacent literals count as one. Each piece ends with a line break and the next starts
    // directly with an entry; without that break, "insert.timeField" and "Insert|Text|Insert Page
    // Field" would run together into one line. Inside a raw literal, a comment or indentation
    // would become catalogue text, while parentheses, as in "Marks (List)", are fine because only
    // the closing delimiter with its "catalog" tag ends a piece. An id is no unique key:
    // review.translate and insert.inkEquation each stand on two lines under different tabs.
    static const std::string text = std::string(
R"catalog(View|Appearance|Colour theme|ui.colorTheme
View|Appearance|Accent|ui.accent
View|Appearance|Window layout|ui.layout
Editing|Keyboard|Type Text|text.insert
Editing|Keyboard|New Paragraph|text.newParagraph
Editing|Keyboard|Line Break|text.lineBreak
Insert|Pages|Page Break|text.pageBreak
Layout|Breaks|Column Break|text.columnBreak
Editing|Keyboard|Tab|text.tab
Editing|Keyboard|Shift+Tab|text.backTab
Editing|Keyboard|Backspace|text.backspace
Editing|Keyboard|Delete|text.delete
Editing|Keyboard|Delete Previous Word|text.deleteWordBack
Editing|Keyboard|Delete Next Word|text.deleteWordForward
Insert|Symbols|Nonbreaking Space|text.nbsp
Insert|Symbols|Nonbreaking Hyphen|text.nbHyphen
Insert|Symbols|Optional Hyphen|text.optionalHyphen
Editing|Keyboard|Toggle Unicode Character|text.toggleUnicode
Editing|Keyboard|Type Character Code|text.typeCode
Insert|Symbols|Em Dash|text.emDash
Insert|Symbols|Copyright Sign|text.copyright
Insert|Symbols|Registered Sign|text.registered
Insert|Symbols|Trademark Sign|text.trademark
Insert|Symbols|Ellipsis|text.ellipsis
Navigation|Navigation|Left|caret.left
Navigation|Navigation|Right|caret.right
Navigation|Navigation|Up|caret.up
Navigation|Navigation|Down|caret.down
Navigation|Navigation|Word Left|caret.wordLeft
Navigation|Navigation|Word Right|caret.wordRight
Navigation|Navigation|Line Start|caret.home
Navigation|Navigation|Line End|caret.end
Navigation|Navigation|Paragraph Up|caret.paraUp
Navigation|Navigation|Paragraph Down|caret.paraDown
Navigation|Navigation|Document Start|caret.docStart
Navigation|Navigation|Document End|caret.docEnd
Navigation|Navigation|Page Up|caret.pageUp
Navigation|Navigation|Page Down|caret.pageDown
Navigation|Navigation|Set Caret|caret.set
Home|Editing|Select All|select.all
Navigation|Navigation|Select Range|select.range
Navigation|Navigation|Select Word|select.word
Navigation|Navigation|Select Sentence|select.sentence
Navigation|Navigation|Select Paragraph|select.paragraph
Navigation|Navigation|Extend Selection by Units|select.dragUnit
Navigation|Navigation|Select Line|select.line
Navigation|Navigation|Select Text|select.text
Navigation|Navigation|Collapse Selection|select.collapse
Editing|Selection|Column Selection|select.column
Quick Access|Toolbar|Undo|edit.undo
Quick Access|Toolbar|Undo Actions|edit.undoTo
Quick Access|Toolbar|Undo History|edit.undoHistory
Quick Access|Toolbar|Redo|edit.redo
Home|Clipboard|Cut|edit.cut
Home|Clipboard|Copy|edit.copy
Home|Clipboard|Paste|edit.paste
Home|Clipboard|Paste: Keep Text Only|edit.pasteText
Home|Clipboard|Paste: Merge Formatting|edit.pasteMerge
Home|Clipboard|Clipboard Pane|edit.clipboardPane
Home|Clipboard|Clipboard Items|edit.clipboardItems
Home|Clipboard|Paste Clipboard Item|edit.pasteClipboardItem
Home|Clipboard|Paste All|edit.pasteAllClipboard
Home|Clipboard|Delete Clipboard Item|edit.deleteClipboardItem
Home|Clipboard|Clear All|edit.clearClipboard
Home|Editing|Find|edit.find
Home|Editing|Advanced Find|edit.advancedFind
Home|Editing|Find Next|edit.findNext
Home|Editing|Find Previous|edit.findPrevious
Home|Editing|Replace|edit.replace
Home|Editing|Find and Replace|edit.findReplace
Home|Editing|Replace All|edit.replaceAll
Home|Editing|Go To|edit.goto
Navigation|Navigation|Go Back|edit.goBack
Home|Clipboard|Format Painter|edit.formatPainter
Home|Clipboard|Copy Formatting|edit.copyFormat
Home|Clipboard|Paste Formatting|edit.pasteFormat
Home|Clipboard|Paste Special|edit.pasteSpecial
Home|Font|Bold|format.bold
Home|Font|Italic|format.italic
Home|Font|Underline|format.underline
Home|Font|Double Underline|format.doubleUnderline
Home|Font|Underline Words Only|format.wordUnderline
Home|Font|Strikethrough|format.strikethrough
Home|Font|Character Border|format.border
Home|Font|Double Strikethrough|format.doubleStrikethrough
Home|Font|Subscript|format.subscript
Home|Font|Superscript|format.superscript
Home|Font|All Caps|format.allCaps
Home|Font|Small Caps|format.smallCaps
Home|Font|Hidden|format.hidden
Home|Font|Outline|format.outline
Home|Font|Shadow|format.shadow
Home|Font|Emboss|format.emboss
Home|Font|Engrave|format.engrave
Home|Font|Font|format.font
Home|Font|Font Size|format.size
Home|Font|Increase Font Size|format.growFont
Home|Font|Decrease Font Size|format.shrinkFont
Home|Font|Grow Font 1 Point|format.growFont1
Home|Font|Shrink Font 1 Point|format.shrinkFont1
Home|Font|Font Color|format.color
Home|Font|Text Highlight Color|format.highlight
Home|Font|Character Shading|format.shading
Home|Font|Change Case|format.changeCase
Home|Font|Clear All Formatting|format.clear
Home|Font|Reset Character Formatting|format.resetChar
Home|Font|Character Spacing|format.spacing
Home|Font|Character Scale|format.scale
Home|Font|Character Position|format.position
Home|Styles|Apply Character Style|format.charStyle
Home|Font|Set Character Formatting|format.set
Home|Font|Font Dialog|format.fontDialog
Home|Font|Enclose Characters|format.enclose
Home|Font|Formatting at Selection|format.state
Home|Font|Add Font…|font.add
Home|Font|Added Fonts|font.list
Home|Font|Remove Added Font|font.remove
Home|Font|Load System Installed Fonts…|font.loadSystem
Home|Font|Phonetic Guide|format.phonetic
Home|Paragraph|Align Left|para.alignLeft
Home|Paragraph|Center|para.alignCenter
Home|Paragraph|Align Right|para.alignRight
Home|Paragraph|Justify|para.justify
Home|Paragraph|Distributed|para.distribute
Home|Paragraph|Alignment|para.align
Home|Paragraph|Right-to-Left Text Direction|para.rtl
Home|Paragraph|Left-to-Right Text Direction|para.ltr
Home|Paragraph|Increase Indent|para.indent
Home|Paragraph|Decrease Indent|para.outdent
Home|Paragraph|Hanging Indent|para.hangingIndent
Home|Paragraph|Reduce Hanging Indent|para.removeHanging
Layout|Paragraph|Indents|para.indents
Home|Paragraph|Line and Paragraph Spacing|para.lineSpacing
Home|Paragraph|Single Spacing|para.single
Home|Paragraph|Double Spacing|para.double
Home|Paragraph|1.5 Line Spacing|para.oneAndHalf
Layout|Paragraph|Paragraph Spacing|para.spacing
Home|Paragraph|Add Space Before Paragraph|para.addSpaceBefore
Home|Paragraph|Remove Space After Paragraph|para.removeSpaceAfter
Home|Paragraph|Reset Paragraph Formatting|para.reset
Home|Styles|Apply Style|para.style
Home|Styles|Normal Style|para.normal
Home|Styles|Heading 1|para.heading1
Home|Styles|Heading 2|para.heading2
Home|Styles|Heading 3|para.heading3
Home|Paragraph|Bullets|para.bullets
Home|Paragraph|Numbering|para.numbering
Home|Paragraph|Multilevel List|para.multilevel
Home|Paragraph|Change List Level|para.listLevel
Home|Paragraph|Restart at 1|para.restartNumbering
Home|Paragraph|Move Paragraph Up|para.moveUp
Home|Paragraph|Move Paragraph Down|para.moveDown
Home|Paragraph|Promote|para.promote
Home|Paragraph|Demote|para.demote
Home|Paragraph|Shading|para.shading
Home|Paragraph|Borders|para.borders
Home|Paragraph|Sort|para.sort
Home|Paragraph|Keep with Next|para.keepNext
Home|Paragraph|Keep Lines Together|para.keepLines
Home|Paragraph|Page Break Before|para.pageBreakBefore
Home|Paragraph|Widow/Orphan Control|para.widowControl
Home|Paragraph|Asian Typography|para.asianTypography
Home|Paragraph|Tabs|para.tabs
Home|Paragraph|Outline Level|para.outlineLevel
Home|Paragraph|Set Paragraph Formatting|para.set
Home|Paragraph|Paragraph Settings|para.dialog
Home|Styles|Create a Style|styles.create
Home|Styles|Modify Style|styles.modify
Home|Styles|Update Style to Match Selection|styles.updateToMatch
Home|Styles|Delete Style|styles.delete
Home|Styles|Manage Styles|styles.manage
Home|Styles|Show or Hide Style|styles.setVisibility
Home|Styles|Styles|styles.list
Home|Styles|Styles Pane|styles.pane
Home|Styles|Apply Styles|styles.apply
Home|Styles|Add to Style Gallery|styles.addToGallery
Home|Paragraph|Define New Multilevel List|list.define
Home|Paragraph|List Definition|list.get
Home|Styles|Style Inspector|styles.inspector
Home|Styles|Inspect Styles at Selection|styles.inspect
Home|Styles|Clear Formatting Level|styles.inspectorClear
Home|Paragraph|Show/Hide ¶|view.marks
View|Views|Print Layout|view.printLayout
View|Views|Web Layout|view.webLayout
View|Views|Draft|view.draft
View|Views|Outline|view.outline
View|Views|Read Mode|view.readMode
Reading|Layout|Reading Column Width|view.readColumnWidth
Reading|Layout|Reading Text Size|view.readTextSize
Reading|Layout|Reading Line Spacing|view.readLineSpacing
View|Show|Hide White Space|view.hideWhiteSpace
View|Immersive|Focus|view.focus
View|Show|Ruler|view.ruler
View|Show|Gridlines|view.gridlines
Table Layout|Table|View Gridlines|table.viewGridlines
View|Show|Navigation Pane|view.navigationPane
View|Zoom|Zoom|view.zoom
View|Zoom|100%|view.zoom100
View|Zoom|Zoom In|view.zoomIn
View|Zoom|Zoom Out|view.zoomOut
View|Zoom|One Page|view.onePage
View|Zoom|Multiple Pages|view.multiplePages
View|Zoom|Page Width|view.pageWidth
View|Dark Mode|Switch Modes|view.darkMode
Home|Styles|Styles Pane|view.stylesPane
Review|Comments|Comments Pane|view.commentsPane
Review|Accessibility|Accessibility Pane|view.accessibilityPane
Review|Accessibility|Alt Text Pane|view.altTextPane
View|Window|New Window|view.newWindow
View|Window|Split|view.split
View|Window|Full Screen|view.fullScreen
View|View|View State|view.state
File|Options|Numerals|view.numeral
Outlining|Outline Tools|Promote to Heading 1|outline.promoteToHeading1
Outlining|Outline Tools|Promote|outline.promote
Outlining|Outline Tools|Demote|outline.demote
Outlining|Outline Tools|Demote to Body Text|outline.demoteToBody
Outlining|Outline Tools|Outline Level|outline.level
Outlining|Outline Tools|Move Up|outline.moveUp
Outlining|Outline Tools|Move Down|outline.moveDown
Outlining|Outline Tools|Expand|outline.expand
Outlining|Outline Tools|Collapse|outline.collapse
Outlining|Outline Tools|Expand or Collapse Heading|outline.toggle
Outlining|Outline Tools|Select Heading and Content|outline.selectSubtree
Outlining|Outline Tools|Show Level|outline.showLevel
Outlining|Outline Tools|Show Level 1|outline.showLevel1
Outlining|Outline Tools|Show Level 2|outline.showLevel2
Outlining|Outline Tools|Show Level 3|outline.showLevel3
Outlining|Outline Tools|Show Level 4|outline.showLevel4
Outlining|Outline Tools|Show Level 5|outline.showLevel5
Outlining|Outline Tools|Show Level 6|outline.showLevel6
Outlining|Outline Tools|Show Level 7|outline.showLevel7
Outlining|Outline Tools|Show Level 8|outline.showLevel8
Outlining|Outline Tools|Show Level 9|outline.showLevel9
Outlining|Outline Tools|Show All Levels|outline.showAll
Outlining|Outline Tools|Show First Line Only|outline.firstLineOnly
Outlining|Outline Tools|Show Text Formatting|outline.showFormatting
Outlining|Close|Close Outline View|outline.close
Outlining|Outlining|Outline State|outline.state
Insert|Pages|Page Break|insert.pageBreak
Insert|Pages|Blank Page|insert.blankPage
Insert|Pages|Cover Page|insert.coverPage
Insert|Tables|Table|insert.table
Insert|Illustrations|Pictures|insert.picture
Insert|Illustrations|Icons|insert.icon
Insert|Illustrations|Shapes|insert.shape
Insert|Text|Text Box|insert.textBox
Insert|Links|Link|insert.link
Insert|Links|Link|link.targets
Insert|Links|Remove Hyperlink|insert.removeLink
Insert|Links|Bookmark|insert.bookmark
Insert|Links|Delete Bookmark|insert.deleteBookmark
Insert|Header & Footer|Header|insert.header
Insert|Header & Footer|Footer|insert.footer
Insert|Header & Footer|Page Number|insert.pageNumber
Insert|Header & Footer|Edit Header|insert.editHeader
Insert|Header & Footer|Edit Footer|insert.editFooter
Insert|Header & Footer|Header|insert.createHeader
Insert|Header & Footer|Footer|insert.createFooter
Header & Footer|Header & Footer|Close Header and Footer|insert.closeHeader
Header & Footer|Header & Footer|Close Header and Footer|insert.removeEmptyHeaders
Insert|Header & Footer|Remove Header|insert.removeHeader
Insert|Header & Footer|Remove Footer|insert.removeFooter
Insert|Text|Date & Time|insert.dateTime
Insert|Symbols|Symbol|insert.symbol
Insert|Text|Field|insert.field
Insert|Text|Insert Date Field|insert.dateField
Insert|Text|Insert Time Field|insert.timeField
)catalog")
        + std::string(R"catalog(Insert|Text|Insert Page Field|insert.pageField
Insert|Text|Drop Cap|insert.dropCap
Home|Paragraph|Horizontal Line|insert.horizontalLine
Insert|Text|Text from File|insert.textFromFile
Insert|Symbols|Equation|insert.equation
Equation|Equation|Edit Equation|equation.edit
Equation|Equation|Leave Equation|equation.exit
Equation|Equation|Type in Equation|equation.type
Equation|Structures|Insert Structure|equation.insertStructure
Equation|Symbols|Insert Symbol|equation.insertSymbol
Equation|Equation|Move in Equation|equation.move
Equation|Equation|Delete Back in Equation|equation.backspace
Equation|Equation|Delete in Equation|equation.delete
Equation|Equation|Enter in Equation|equation.enter
Equation|Conversions|Convert|equation.convert
Equation|Conversions|Input Format|equation.inputFormat
Equation|Tools|Normal Text|equation.normalText
Equation|Equation|Change to Display|equation.display
Equation|Equation|Justification|equation.justify
Equation|Equation|Equation Number|equation.number
Equation|Equation|Set Equation|equation.set
Equation|Equation|Equation Info|equation.get
Equation|Structures|Equation Gallery|equation.gallery
Equation|Equation|Structure Actions|equation.structureActions
Equation|Equation|Change Structure|equation.structure
Layout|Page Setup|Margins|layout.margins
Layout|Page Setup|Orientation|layout.orientation
Layout|Page Setup|Size|layout.size
Layout|Page Setup|Columns|layout.columns
Layout|Page Setup|Breaks|layout.break
Layout|Page Setup|Line Numbers|layout.lineNumbers
Layout|Page Setup|Hyphenation|layout.hyphenation
Layout|Page Setup|Manual Hyphenation|layout.manualHyphenation
Layout|Page Setup|Page Setup|layout.pageSetup
Layout|Page Setup|Vertical Alignment|layout.verticalAlign
Layout|Page Setup|Right-to-Left Section|layout.sectionRtl
Layout|Page Setup|Text Direction|layout.textDirection
Header & Footer|Options|Different First Page|layout.differentFirstPage
Header & Footer|Options|Different Odd & Even Pages|layout.differentOddEven
Insert|Header & Footer|Format Page Numbers|layout.pageNumberFormat
Layout|Page Setup|Document Grid|layout.documentGrid
Layout|Page Setup|Section Properties|layout.section
Table Layout|Rows & Columns|Insert Above|table.insertRowAbove
Table Layout|Rows & Columns|Insert Below|table.insertRowBelow
Table Layout|Rows & Columns|Insert Left|table.insertColumnLeft
Table Layout|Rows & Columns|Insert Right|table.insertColumnRight
Table Layout|Rows & Columns|Delete Rows|table.deleteRow
Table Layout|Rows & Columns|Delete Columns|table.deleteColumn
Table Layout|Rows & Columns|Delete Table|table.deleteTable
Table Layout|Rows & Columns|Delete Cells|table.deleteCells
Table Layout|Merge|Merge Cells|table.merge
Table Layout|Merge|Split Cells|table.split
Table Layout|Merge|Split Table|table.splitTable
Table Design|Table Styles|Table Styles|table.style
Table Design|Table Style Options|Table Style Options|table.look
Table Design|Table Styles|Shading|table.shading
Table Design|Borders|Borders|table.borders
Table Layout|Alignment|Alignment|table.cellAlign
Table Layout|Alignment|Text Direction|table.textDirection
Table Layout|Cell Size|AutoFit|table.autofit
Table Layout|Cell Size|Distribute Columns|table.distributeColumns
Table Layout|Cell Size|Distribute Rows|table.distributeRows
Table Layout|Cell Size|Table Column Width|table.columnWidth
Table Layout|Cell Size|Table Row Height|table.rowHeight
Table Layout|Data|Repeat Header Rows|table.repeatHeader
Table Layout|Table|Alt Text|table.altText
Table Layout|Data|Sort|table.sort
Table Layout|Data|Convert to Text|table.toText
Table Layout|Data|Formula|table.formula
Table Layout|Table|Select Table|table.selectTable
Table Layout|Table|Select Row|table.selectRow
Table Layout|Table|Select Column|table.selectColumn
Table Layout|Table|Select Cell|table.selectCell
Table Layout|Table|Right-to-Left Table|table.rtl
Table Layout|Table|Properties|table.properties
Insert|Tables|Convert Text to Table|table.fromText
Insert|Tables|Quick Tables|table.quick
Table Design|Table Styles|New Table Style|table.newStyle
Table Design|Table Styles|Modify Table Style|table.modifyStyle
Table Design|Table Styles|Delete Table Style|table.deleteStyle
Insert|Tables|Draw Table|table.draw
Table Layout|Draw|Eraser|table.eraser
Table Layout|Cell Size|Resize Table by Dragging|table.resizeDrag
Table Layout|Table|Select Table Cells by Clicking|table.selectAt
Table Layout|Rows & Columns|Insert Row or Column by Clicking|table.insertAt
Table Layout|Table|Move Table by Dragging|table.moveDrag
Table Layout|Cell Size|AutoFit Column by Double-Clicking|table.fitColumn
Review|Comments|New Comment|review.newComment
Review|Comments|Reply|review.reply
Review|Comments|Edit Comment|review.editComment
Review|Comments|Delete|review.deleteComment
Review|Comments|Resolve|review.resolveComment
Review|Comments|Next|review.nextComment
Review|Comments|Previous|review.previousComment
Review|Comments|Show Comments|review.comments
Review|Tracking|Track Changes|review.trackChanges
Review|Changes|Accept All Changes|review.acceptAll
Review|Changes|Reject All Changes|review.rejectAll
Review|Changes|Accept|review.accept
Review|Changes|Reject|review.reject
Review|Changes|Next Change|review.nextChange
Review|Changes|Previous Change|review.previousChange
Review|Tracking|Display for Review|review.markup
Review|Tracking|Track Changes Options|review.trackingOptions
Review|Proofing|Word Count|review.wordCount
Review|Tracking|Reviewing Pane|review.changes
Review|Proofing|Spelling & Grammar|review.spelling
Review|Proofing|Proofing Issues|review.issues
Review|Proofing|Spelling Suggestions|review.suggestions
Review|Proofing|Add to Dictionary|review.addToDictionary
Review|Proofing|Ignore All|review.ignoreAll
Review|Proofing|Change|review.applySuggestion
File|Options|Check Spelling as You Type|review.proofing
Review|Proofing|Thesaurus|review.thesaurus
Review|Proofing|Vowelize Selection|review.vowelize
View|Reading Colours|Reading Colours State|view.readingState
View|Reading Colours|Reading Colours|view.readingSet
View|I'rab|Show I'rab|view.irab
View|I'rab|I'rab State|view.irabState
View|I'rab|Choose I'rab Roles|irab.pick
View|I'rab|Forget I'rab Learning|irab.forget
View|I'rab|Undo I'rab Choice|irab.undoPick
Review|Tashkeel|Auto Apply Tashkeel|review.tashkeelAuto
Review|Tashkeel|Tashkeel State|review.tashkeelState
Review|Tashkeel|Tashkeel Options|review.tashkeelPolicy
Review|Tashkeel|Remove All Tashkeel|review.tashkeelRemove
Review|Tashkeel|Suggest Tashkeel Marks (List)|review.tashkeelSuggest
Review|Tashkeel|Suggest Tashkeel Marks|review.tashkeelOpen
Review|Tashkeel|Apply Tashkeel Choices|review.tashkeelApply
Review|Tashkeel|Reset What Calvera Learned|review.tashkeelForget
Review|Tashkeel|Apply Ending Suggestion|review.testerCaseApply
Language|Language|Language|language.state
Language|Language|Detect language automatically|language.detect
Language|Language|Language|language.scope
Language|Language|Language|language.pin
Language|Language|Language|language.variety
Language|Language|Language|language.mode
Language|Language|Reset|language.clear
Language|Proofing language|Detect language automatically|language.detectProofing
Language|Search|Loose Arabic matching|language.looseSearch
Layout|Page Setup|Text Direction|layout.pageDirection
View|Views|Plain View|view.plainView
View|Views|Column Width|view.plainColumn
File|Info|Rename Document|file.rename
File|Backstage|New|file.new
File|Backstage|Open|file.open
File|Backstage|Save|file.save
File|Backstage|Save As|file.saveAs
File|Export|Export a copy|file.exportCopy
File|Info|Encrypt with Password|file.encrypt
File|Export|Export PDF|file.exportPdf
File|Export|Export Page as PNG|file.exportPng
File|Print|Print Markup|file.printMarkup
File|Print|Print to PDF|file.printPdf
File|Backstage|Print|file.print
File|Backstage|Close|file.close
File|Info|Properties|file.properties
File|Backstage|Info|file.info
File|Options|User Name|file.setAuthor
File|Options|Privacy Options|file.privacyOptions
File|Options|Privacy Settings|file.privacy
Agents|Agents|Inspect Document|document.inspect
Agents|Agents|Document Text|document.text
Agents|Agents|Paragraph Details|document.paragraph
Agents|Agents|Selection|document.selection
Agents|Agents|Layout Summary|document.layout
Agents|Agents|Replace Document Text|document.setText
File|Backstage|Options|file.options
File|Options|Overtype|text.overtype
File|Options|Import|dictionary.import
File|Options|Export|dictionary.export
File|Options|Edit|dictionary.edit
Design|Document Formatting|Themes|design.theme
Design|Document Formatting|Fonts|design.themeFonts
Design|Document Formatting|Colors|design.themeColors
Design|Document Formatting|Style Set|design.styleSet
Design|Document Formatting|Paragraph Spacing|design.paragraphSpacing
Design|Page Background|Watermark|design.watermark
Design|Page Background|Page Color|design.pageColor
Design|Page Background|Page Borders|design.pageBorders
Design|Document Formatting|Set as Default|design.setDefault
Design|Document Formatting|Theme List|design.themes
References|Table of Contents|Table of Contents|references.toc
References|Table of Contents|Update Table|references.updateToc
References|Table of Contents|Remove Table of Contents|references.removeToc
References|Table of Contents|Add Text|references.addText
References|Footnotes|Insert Footnote|references.footnote
References|Footnotes|Insert Endnote|references.endnote
References|Footnotes|Convert Notes|references.convertNotes
References|Footnotes|Next Footnote|references.nextFootnote
References|Footnotes|Show Notes|references.notes
References|Captions|Insert Caption|references.caption
References|References|Update Field|references.updateFields
View|Show|Field Codes|view.fieldCodes
Insert|Text|Toggle Field Codes|fields.toggleCode
Insert|Text|Edit Field Code|fields.setCode
Insert|Text|Unlink Fields|fields.unlink
Insert|Text|Lock Fields|fields.lock
Insert|Text|Unlock Fields|fields.unlock
Insert|Text|Next Field|fields.next
Insert|Text|Previous Field|fields.previous
Insert|Text|Selected Fields|fields.selected
Mailings|Start Mail Merge|Start Mail Merge|mailings.start
Mailings|Start Mail Merge|Select Recipients|mailings.recipients
Mailings|Start Mail Merge|Edit Recipient List|mailings.editRecipients
Mailings|Start Mail Merge|Filter Recipients|mailings.filterRecipients
Mailings|Start Mail Merge|Sort Recipients|mailings.sortRecipients
Mailings|Write & Insert Fields|Insert Merge Field|mailings.insertField
Mailings|Write & Insert Fields|Address Block|mailings.addressBlock
Mailings|Write & Insert Fields|Greeting Line|mailings.greetingLine
Mailings|Write & Insert Fields|Rules|mailings.rules
Mailings|Write & Insert Fields|Match Fields|mailings.matchFields
Mailings|Write & Insert Fields|Highlight Merge Fields|mailings.highlightFields
Mailings|Preview Results|Preview Results|mailings.preview
Mailings|Preview Results|Next Record|mailings.next
Mailings|Preview Results|Previous Record|mailings.previous
Mailings|Preview Results|Find Recipient|mailings.findRecipient
Mailings|Finish|Check for Errors|mailings.checkErrors
Mailings|Finish|Finish & Merge|mailings.finish
Mailings|Create|Envelopes|mailings.envelopes
Mailings|Create|Labels|mailings.labels
References|Citations & Bibliography|Manage Sources|references.sources
References|Citations & Bibliography|Insert Citation|references.citation
References|Citations & Bibliography|Style|references.citationStyle
References|Citations & Bibliography|Bibliography|references.bibliography
References|Captions|Insert Table of Figures|references.tableOfFigures
References|Captions|Update Table|references.updateFigures
References|Table of Authorities|Mark Citation|references.markCitation
References|Table of Authorities|Insert Table of Authorities|references.tableOfAuthorities
References|Table of Authorities|Update Table|references.updateAuthorities
Insert|Links|Cross-reference|insert.crossReference
References|Footnotes|Footnote and Endnote|references.noteOptions
References|Research|Researcher|references.researcher
)catalog")
        + std::string(R"catalog(References|Index|Mark Entry|references.markEntry
References|Index|Insert Index|references.index
References|Index|Update Index|references.updateIndex
Picture Format|Size|Size|picture.size
Picture Format|Size|Crop|picture.crop
Picture Format|Accessibility|Alt Text|picture.altText
Shape Format|Accessibility|Alt Text|object.altText
Picture Format|Adjust|Corrections|picture.corrections
Picture Format|Adjust|Color|picture.color
Picture Format|Adjust|Icon Color|picture.iconColor
Picture Format|Adjust|Artistic Effects|picture.effects
Picture Format|Adjust|Transparency|picture.transparency
Picture Format|Adjust|Remove Background|picture.removeBackground
Picture Format|Adjust|Compress Pictures|picture.compress
Picture Format|Adjust|Reset Picture|picture.reset
Picture Format|Adjust|Change Picture|picture.change
Picture Format|Picture Styles|Picture Styles|picture.style
Picture Format|Picture Styles|Picture Border|picture.border
Layout|Arrange|Rotate|arrange.rotate
Layout|Arrange|Rotation|arrange.rotation
Layout|Arrange|Wrap Text|arrange.wrap
Layout|Arrange|Wrap Text Sides|arrange.wrapText
Layout|Arrange|Move with Text|arrange.moveWithText
Layout|Arrange|Position|arrange.position
Layout|Arrange|Bring Forward|arrange.bringForward
Layout|Arrange|Send Backward|arrange.sendBackward
Layout|Arrange|Align|arrange.align
Layout|Arrange|Selection Pane|arrange.selectionPane
Layout|Arrange|Move or Resize|arrange.bounds
Layout|Arrange|Copy to|arrange.copyTo
Layout|Arrange|Nudge|arrange.nudge
Layout|Arrange|Group|arrange.group
Layout|Arrange|Ungroup|arrange.ungroup
Home|Editing|Add Object to Selection|select.addObject
Home|Editing|Select Objects|select.objects
Shape Format|Shape Styles|Shape Fill|shape.fill
Shape Format|Shape Styles|Shape Outline|shape.outline
Shape Format|Shape Styles|Shape Effects|shape.effects
Shape Format|Insert Shapes|Change Shape|shape.change
Shape Format|Text|Text Direction|shape.textDirection
Shape Format|Text|Align Text|shape.alignText
Shape Format|Text|Create Link|shape.link
Shape Format|Text|Break Link|shape.breakLink
Insert|Illustrations|SmartArt|insert.smartArt
SmartArt Design|Create Graphic|Edit Items|smartArt.items
SmartArt Design|Create Graphic|Text Pane|smartArt.textPane
SmartArt Design|Create Graphic|Add Shape|smartArt.addShape
SmartArt Design|Create Graphic|Promote|smartArt.promote
SmartArt Design|Create Graphic|Demote|smartArt.demote
SmartArt Design|Layouts|Change Layout|smartArt.layout
SmartArt Design|SmartArt Styles|Change Colors|smartArt.colors
SmartArt Design|Reset|Reset Graphic|smartArt.reset
Insert|Illustrations|Chart|insert.chart
Chart Design|Type|Change Chart Type|chart.type
Chart Design|Data|Edit Data|chart.editData
Chart Design|Chart Layouts|Chart Title|chart.title
Chart Design|Chart Layouts|Legend|chart.legend
Chart Design|Chart Layouts|Data Labels|chart.dataLabels
Draw|Tools|Select|draw.select
Draw|Tools|Lasso Select|draw.lasso
Draw|Tools|Move Selected Ink|draw.lassoMove
Draw|Tools|Delete Selected Ink|draw.lassoDelete
Draw|Tools|Recolor Selected Ink|draw.lassoColor
Draw|Tools|Eraser|draw.eraser
Draw|Pens|Pen|draw.pen
Draw|Pens|Pencil|draw.pencil
Draw|Pens|Highlighter|draw.highlighter
Draw|Pens|Add Pen|draw.addPen
Draw|Pens|Remove Pen|draw.removePen
Draw|Pens|Draw Ink|draw.stroke
Draw|Tools|Erase Ink|draw.erase
Draw|Convert|Ink to Shape|draw.inkToShape
Draw|Convert|Convert to Shapes|draw.convertInk
Draw|Replay|Ink Replay|draw.replay
Review|Ink|Hide Ink|review.hideInk
Insert|Illustrations|Drawing Canvas|insert.canvas
Shape Format|Drawing Canvas|Fit|canvas.fit
Shape Format|Drawing Canvas|Expand|canvas.expand
Shape Format|Drawing Canvas|Scale Drawing|canvas.scale
Shape Format|Drawing Canvas|Canvas Member|canvas.member
Insert|Text|WordArt|insert.wordArt
Home|Font|Text Effects|format.textEffects
Shape Format|WordArt Styles|WordArt Styles|wordArt.style
Shape Format|WordArt Styles|Text Fill|wordArt.textFill
Shape Format|WordArt Styles|Text Outline|wordArt.textOutline
Shape Format|WordArt Styles|Transform|wordArt.transform
Shape Format|Insert Shapes|Connect Shapes|shape.connect
Quick Access|Toolbar|Repeat|edit.repeat
View|Macros|Record Macro|tools.recordMacro
View|Macros|Macros|tools.macros
File|Options|AutoCorrect Options|tools.autocorrect
File|Options|Customize Keyboard|tools.customizeKeyboard
File|Options|Customize Ribbon|tools.customizeRibbon
Title Bar|Search|Search|tools.search
Review|Compare|Compare|review.compare
Review|Compare|Combine|review.combine
Review|Accessibility|Check Accessibility|file.accessibility
File|Info|Inspect Document|file.inspect
File|Info|Protect Document|file.protect
File|Info|Version History|file.versions
File|Info|Recover Unsaved Documents|file.recover
File|New|New from Template|file.newFromTemplate
File|Save As|Save as Template|file.saveTemplate
Quick Access|Toolbar|AutoSave|file.autosave
File|Info|Check Compatibility|file.compatibility
File|Backstage|Share|file.share
Insert|Text|Quick Parts|insert.quickParts
Insert|Text|AutoText|insert.autoText
Insert|Text|Document Property|insert.docProperty
Insert|Text|Signature Line|insert.signatureLine
Insert|Text|Object|insert.object
Insert|Tables|Spreadsheet Table|insert.spreadsheet
Header & Footer|Navigation|Link to Previous|layout.linkToPrevious
Header & Footer|Navigation|Next Section|hf.next
Header & Footer|Navigation|Previous Section|hf.previous
Header & Footer|Position|Header/Footer Position|hf.position
Table Layout|Alignment|Cell Margins|table.cellMargins
Table Design|Borders|Border Painter|table.borderPainter
Home|Paragraph|Set Numbering Value|para.setNumberingValue
Home|Paragraph|Define New Bullet|para.defineBullet
Home|Paragraph|Define New Number Format|para.defineNumber
Review|Language|Language|review.language
Review|Tracking|Show Markup|review.showMarkup
Home|Editor|Editor|review.editor
Home|Editing|Select Text with Similar Formatting|select.similar
Editing|Selection|Extend Selection|select.extend
Design|Document Formatting|Effects|design.effects
View|Immersive|Immersive Reader|view.immersive
View|Page Movement|Vertical|view.vertical
View|Page Movement|Side to Side|view.sideToSide
View|Templates|Templates and Add-ins|tools.templates
View|Templates|Attach Template|tools.attachTemplate
View|Templates|Detach Template|tools.detachTemplate
View|Templates|Automatically Update Document Styles|tools.linkStyles
View|Templates|Update Styles from Template|tools.updateStyles
View|Templates|Organizer|styles.organizer
View|Templates|Copy Styles|styles.copyFrom
View|Templates|Rename Style|styles.rename
Review|Protect|Restrict Editing|review.restrict
Review|Speech|Read Aloud|review.readAloud
Review|Speech|Play/Pause|readAloud.playPause
Review|Speech|Next Sentence|readAloud.next
Review|Speech|Previous Sentence|readAloud.previous
Review|Speech|Stop Reading|readAloud.stop
Review|Speech|Reading Speed|readAloud.speed
Review|Speech|Skip Citations and Bibliography|readAloud.skipCitations
Review|Speech|Read Aloud Status|readAloud.status
Review|Speech|Read Aloud|readAloud.voice
Review|Speech|Read Aloud|readAloud.follow
Zotero|Citations|Move Past Citation|caret.pastCitation
Developer|Controls|Rich Text Content Control|developer.richText
Developer|Controls|Plain Text Content Control|developer.plainText
Developer|Controls|Picture Content Control|developer.picture
Developer|Controls|Building Block Gallery Content Control|developer.buildingBlock
Developer|Controls|Check Box Content Control|developer.checkBox
Developer|Controls|Combo Box Content Control|developer.comboBox
Developer|Controls|Drop-Down List Content Control|developer.dropDown
Developer|Controls|Date Picker Content Control|developer.datePicker
Developer|Controls|Repeating Section Content Control|developer.repeatingSection
Developer|Controls|Design Mode|developer.designMode
Developer|Controls|Properties|developer.properties
Developer|Controls|Content Control at Selection|developer.control
Developer|Controls|Toggle Check Box|developer.toggleCheckBox
Developer|Controls|Choose List Item|developer.chooseItem
Developer|Controls|Set Date|developer.setDate
Developer|Controls|Remove Content Control|developer.removeControl
Language|Translate|Translate|review.translate
Language|Dictionaries|Dictionaries|ui.dialog
Home|Voice|Dictate|tools.dictate
Insert|Illustrations|Online Pictures|insert.onlinePicture
Insert|Illustrations|3D Models|insert.model3d
Insert|Illustrations|Screenshot|insert.screenshot
Insert|Add-ins|Get Add-ins|addins.get
Insert|Media|Online Video|insert.video
Insert|Symbols|Ink Equation|insert.inkEquation
Draw|Convert|Ink to Math|draw.inkToMath
Review|Language|Translate|review.translate
Review|Protect|Block Authors|review.blockAuthors
View|Window|Arrange All|view.arrangeAll
View|Window|View Side by Side|view.sideBySide
View|Window|Synchronous Scrolling|view.syncScroll
View|Window|Switch Windows|view.switchWindows
Equation|Tools|Ink Equation|insert.inkEquation
)catalog");
    // The view points into the string's own buffer, so the string has to be static: with an
    // ordinary local the caller would be left with a dangling view. Initialisation of a
    // function-local static happens once even when several threads make the first call together,
    // and the string is const, so concurrent readers need no lock. The view stays good until
    // static objects are destroyed at program exit. It covers the whole text including the line
    // break after the last entry, so a reader that splits at line breaks must expect an empty
    // remainder there.
    return text;
}

}
