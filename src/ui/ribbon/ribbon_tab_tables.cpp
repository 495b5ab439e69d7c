// The item tables of the tabs past Home, Insert, Draw and Design: Layout, References, Mailings,
// Review, View, Language, Help, Developer, Zotero and the contextual tabs. Data only; the painter
// and the planner treat them exactly as the first four.

#include "ui/ribbon/ribbon_catalogue.h"

namespace calvera::ui {

namespace {

using K = CatalogueItemKind;
using S = ItemState;

// ---- Layout ------------------------------------------------------------------------------------

constexpr MenuEntry kTextDirectionMenu[] = {
    {"Horizontal", "layout.textDirection", R"({"value":"horizontal"})", {}, "textDirection.horizontal"},
    {"Rotate all text 90\xc2\xb0", "layout.textDirection", R"({"value":"down"})", {}, "textDirection.down"},
    {"Rotate all text 270\xc2\xb0", "layout.textDirection", R"({"value":"up"})", {}, "textDirection.up"},
};
// The last field of a row is the key state_flag is asked for. It must agree with the preset in the
// parameters, because layout_choice_key builds the same key from them: {"preset":"narrow"} gives
// margins.narrow. If one is renamed without the other, the check mark stops following the choice.
// The last row names no preset and so has no key.
constexpr MenuEntry kMarginsMenu[] = {
    {"Normal", "layout.margins", R"({"preset":"normal"})", {}, "margins.normal"},
    {"Narrow", "layout.margins", R"({"preset":"narrow"})", {}, "margins.narrow"},
    {"Moderate", "layout.margins", R"({"preset":"moderate"})", {}, "margins.moderate"},
    {"Wide", "layout.margins", R"({"preset":"wide"})", {}, "margins.wide"},
    {"Mirrored", "layout.margins", R"({"preset":"mirrored"})", {}, "margins.mirrored"},
    {"Custom Margins\xe2\x80\xa6", "layout.pageSetup"},
};
// state_flag looks only for the word landscape here, so exactly one of the two keys is true for
// the section at the caret.
constexpr MenuEntry kOrientationMenu[] = {
    {"Portrait", "layout.orientation", R"({"value":"portrait"})", {}, "orientation.portrait"},
    {"Landscape", "layout.orientation", R"({"value":"landscape"})", {}, "orientation.landscape"},
};
// Paper names as the page setup reads them; they are the same in every language.
constexpr MenuEntry kSizeMenu[] = {
    {"Letter", "layout.size", R"({"name":"Letter"})"},
    {"Legal", "layout.size", R"({"name":"Legal"})"},
    {"A4", "layout.size", R"({"name":"A4"})"},
    {"A5", "layout.size", R"({"name":"A5"})"},
    {"More Paper Sizes\xe2\x80\xa6", "ui.dialog", R"({"name":"pageSetup"})"},
};
// Left and Right also send a count of 2, so the count alone would not tell them from Two. Their
// preset does: layout_choice_key reads it first and gives columns.left, while {"count":2} gives
// columns.two.
constexpr MenuEntry kColumnsMenu[] = {
    {"One", "layout.columns", R"({"count":1})", {}, "columns.one"},
    {"Two", "layout.columns", R"({"count":2})", {}, "columns.two"},
    {"Three", "layout.columns", R"({"count":3})", {}, "columns.three"},
    {"Left", "layout.columns", R"({"count":2,"preset":"left"})", {}, "columns.left"},
    {"Right", "layout.columns", R"({"count":2,"preset":"right"})", {}, "columns.right"},
};
// A row without a command is a heading over the rows after it.
constexpr MenuEntry kBreaksMenu[] = {
    {"Page Breaks", ""},
    {"Page", "layout.break", R"({"kind":"page"})"},
    {"Column", "layout.break", R"({"kind":"column"})"},
    {"Text Wrapping", "layout.break", R"({"kind":"textWrapping"})"},
    {"Section Breaks", ""},
    {"Next Page", "layout.break", R"({"kind":"nextPage"})"},
    {"Continuous", "layout.break", R"({"kind":"continuous"})"},
    {"Even Page", "layout.break", R"({"kind":"evenPage"})"},
    {"Odd Page", "layout.break", R"({"kind":"oddPage"})"},
};
// These rows have no check key, so the menu does not mark the numbering in force. The last row
// goes to ui.dialog with a dialog name instead of sending a value.
constexpr MenuEntry kLineNumbersMenu[] = {
    {"None", "layout.lineNumbers", R"({"value":"none"})"},
    {"Continuous", "layout.lineNumbers", R"({"value":"continuous"})"},
    {"Restart Each Page", "layout.lineNumbers", R"({"value":"restartPage"})"},
    {"Restart Each Section", "layout.lineNumbers", R"({"value":"restartSection"})"},
    {"Line Numbering Options\xe2\x80\xa6", "ui.dialog", R"({"name":"lineNumbers"})"},
};
// The value is a JSON boolean here, not a word as in the line number menu: false for None and true
// for Automatic. Manual goes to a command of its own.
constexpr MenuEntry kHyphenationMenu[] = {
    {"None", "layout.hyphenation", R"({"value":false})"},
    {"Automatic", "layout.hyphenation", R"({"value":true})"},
    {"Manual\xe2\x80\xa6", "layout.manualHyphenation", "{}"},
    {"Hyphenation Options\xe2\x80\xa6", "ui.dialog", R"({"name":"hyphenation"})"},
};

// The large dropdowns sit in column 0 and the three small ones share column 1. The {} beside a
// dropdown belongs to the item; a menu row brings its own parameters, so A4 sends {"name":"A4"}.
// The text direction menu is also used on the Language tab, and a change to its rows shows on
// both.
constexpr CatalogueItem kPageSetup[] = {
    {K::LargeDropdown, "textDirection", "Text\nDirection", "Text Direction", "layout.textDirection", "{}", 0,
     kTextDirectionMenu},
    {K::LargeDropdown, "margins", "Margins", "Margins", "layout.margins", "{}", 0, kMarginsMenu},
    {K::LargeDropdown, "orientation", "Orientation", "Orientation", "layout.orientation", "{}", 0, kOrientationMenu},
    {K::LargeDropdown, "size", "Size", "Size", "layout.size", "{}", 0, kSizeMenu},
    {K::LargeDropdown, "columns", "Columns", "Columns", "layout.columns", "{}", 0, kColumnsMenu},
    {K::SmallDropdown, "breaks", "Breaks", "Breaks", "layout.break", "{}", 1, kBreaksMenu},
    {K::SmallDropdown, "lineNumbers", "Line Numbers", "Line Numbers", "layout.lineNumbers", "{}", 1, kLineNumbersMenu},
    {K::SmallDropdown, "hyphenation", "Hyphenation", "Hyphenation", "layout.hyphenation", "{}", 1, kHyphenationMenu},
};
// FIXME: the indent and spacing fields are not drawn yet; until they are, the group offers the
// four commands that step those values.
constexpr CatalogueItem kLayoutParagraph[] = {
    {K::SmallButton, "indent", "Increase Indent", "Increase Indent", "para.indent", "{}", 1},
    {K::SmallButton, "outdent", "Decrease Indent", "Decrease Indent", "para.outdent", "{}", 1},
    {K::SmallButton, "spaceBefore", "Add Space Before", "Add Space Before Paragraph", "para.addSpaceBefore", "{}", 2},
    {K::SmallButton, "spaceAfter", "Remove Space After", "Remove Space After Paragraph", "para.removeSpaceAfter", "{}",
     2},
};
// Turns and mirrors all go through the one rotate command.
constexpr MenuEntry kRotateMenu[] = {
    {"Rotate Right 90\xc2\xb0", "arrange.rotate", R"({"direction":"right"})"},
    {"Rotate Left 90\xc2\xb0", "arrange.rotate", R"({"direction":"left"})"},
    {"Flip Vertical", "arrange.rotate", R"({"direction":"flipVertical"})"},
    {"Flip Horizontal", "arrange.rotate", R"({"direction":"flipHorizontal"})"},
};
// Both rows leave the parameters out and take the MenuEntry default. The menu serves the Layout
// tab and the object tabs alike.
constexpr MenuEntry kGroupMenu[] = {
    {"Group", "arrange.group"},
    {"Ungroup", "arrange.ungroup"},
};
// Two commands share this menu: arrange.wrap sets the kind of wrapping and arrange.wrapText the
// side. Their keys have separate prefixes, wrap. and wrapSide., so a kind and a side can be
// checked at the same time, for instance Square with Left Only.
constexpr MenuEntry kWrapTextMenu[] = {
    {"In Line with Text", "arrange.wrap", R"({"wrap":"inline"})", {}, "wrap.inline"},
    {"Square", "arrange.wrap", R"({"wrap":"square"})", {}, "wrap.square"},
    {"Tight", "arrange.wrap", R"({"wrap":"tight"})", {}, "wrap.tight"},
    {"Through", "arrange.wrap", R"({"wrap":"through"})", {}, "wrap.through"},
    {"Top and Bottom", "arrange.wrap", R"({"wrap":"topAndBottom"})", {}, "wrap.topAndBottom"},
    {"Behind Text", "arrange.wrap", R"({"wrap":"behindText"})", {}, "wrap.behindText"},
    {"In Front of Text", "arrange.wrap", R"({"wrap":"inFrontOfText"})", {}, "wrap.inFrontOfText"},
    // The sides text flows on, for the kinds that flow round the object.
    {"Both Sides", "arrange.wrapText", R"({"side":"bothSides"})", {}, "wrapSide.bothSides"},
    {"Left Only", "arrange.wrapText", R"({"side":"left"})", {}, "wrapSide.left"},
    {"Right Only", "arrange.wrapText", R"({"side":"right"})", {}, "wrapSide.right"},
    {"Largest Only", "arrange.wrapText", R"({"side":"largest"})", {}, "wrapSide.largest"},
};
// The object tabs have their own version of this group in kObjectArrange. The menus are shared but
// the item rows are not, so an item added here does not appear there. The small items here have
// empty labels and carry their names in the tooltip text.
constexpr CatalogueItem kArrange[] = {
    {K::LargeButton, "position", "Position", "", "arrange.position"},
    {K::LargeDropdown, "wrapText", "Wrap\nText", "Wrap Text", "arrange.wrapText", "{}", 0, kWrapTextMenu},
    {K::SmallButton, "align", "", "Align", "arrange.align", "{}", 1},
    {K::SmallDropdown, "group", "", "Group", "arrange.group", "{}", 1, kGroupMenu},
    {K::SmallDropdown, "rotate", "", "Rotate", "arrange.rotate", "{}", 1, kRotateMenu},
};

// Each group gives its title, an icon name, a command for the group itself with its parameters,
// and its items. Arrange leaves that command empty because it has none. The item tables have to be
// defined above this point to be named here.
constexpr CatalogueGroup kLayout[] = {
    {"Page Setup", "margins", "layout.pageSetup", "{}", kPageSetup},
    {"Paragraph", "indent", "para.dialog", "{}", kLayoutParagraph},
    {"Arrange", "position", "", "{}", kArrange},
};

// ---- References --------------------------------------------------------------------------------

constexpr MenuEntry kTocMenu[] = {
    // The second table's heading is written as it stands, in whatever language the interface has.
    {"Automatic Table 1 (3 levels)", "references.toc", R"({"levels":3})"},
    {"Automatic Table 2 (2 levels)", "references.toc", R"({"levels":2,"title":"Table of Contents"})"},
    {"Custom Table of Contents\xe2\x80\xa6", "ui.dialog", R"({"name":"toc"})"},
    {"Remove Table of Contents", "references.removeToc"},
};
// Level 0 keeps the paragraph out of the table of contents, and 1 to 3 place it at that depth. The
// levels are numbers, not text, unlike the "all" that the outlining menu can send.
constexpr MenuEntry kAddTextMenu[] = {
    {"Do Not Show in Table of Contents", "references.addText", R"({"level":0})"},
    {"Level 1", "references.addText", R"({"level":1})"},
    {"Level 2", "references.addText", R"({"level":2})"},
    {"Level 3", "references.addText", R"({"level":3})"},
};
// Style names are the same in every language.
constexpr MenuEntry kCitationStyleMenu[] = {
    {"APA", "references.citationStyle", R"({"style":"APA"})"},
    {"Chicago", "references.citationStyle", R"({"style":"Chicago"})"},
    {"Harvard (Anglia)", "references.citationStyle", R"x({"style":"Harvard (Anglia)"})x"},
    {"IEEE", "references.citationStyle", R"({"style":"IEEE"})"},
    {"MLA", "references.citationStyle", R"({"style":"MLA"})"},
    {"Turabian", "references.citationStyle", R"({"style":"Turabian"})"},
};
// The dropdown that shows this menu has no command of its own, so this row supplies the command
// that runs.
constexpr MenuEntry kCitationMenu[] = {
    {"Add New Source\xe2\x80\xa6", "references.citation"},
};

// The dropdown inserts or removes a table, while Update Table is a separate button with a separate
// command. Captions and Table of Authorities have buttons with the same label but different
// commands, so the command and not the label tells them apart.
constexpr CatalogueItem kTableOfContents[] = {
    {K::LargeDropdown, "toc", "Table of\nContents", "Table of Contents", "references.toc", "{}", 0, kTocMenu},
    {K::SmallDropdown, "addText", "Add Text", "Add Text", "references.addText", "{}", 1, kAddTextMenu},
    {K::SmallButton, "updateTable", "Update Table", "Update Table", "references.updateToc", "{}", 1},
};
// The footnote button leaves out everything after its command and takes the defaults; the small
// ones have to spell out {} to reach the column number that follows it.
constexpr CatalogueItem kFootnotes[] = {
    {K::LargeButton, "footnote", "Insert\nFootnote", "", "references.footnote"},
    {K::SmallButton, "endnote", "Insert Endnote", "Insert Endnote", "references.endnote", "{}", 1},
    {K::SmallButton, "nextFootnote", "Next Footnote", "Next Footnote", "references.nextFootnote", "{}", 1},
};
// Insert Citation has an empty command and works through its menu alone. In the style menu, the
// Harvard row uses the raw string delimiter x because its JSON contains a closing bracket followed
// by a quote, which would end a plain raw string too early.
constexpr CatalogueItem kCitations[] = {
    {K::LargeDropdown, "citation", "Insert\nCitation", "Insert Citation", "", "{}", 0, kCitationMenu},
    {K::SmallButton, "sources", "Manage Sources", "Manage Sources", "references.sources", "{}", 1},
    {K::SmallDropdown, "styles", "Style", "Citation Style", "references.citationStyle", "{}", 1, kCitationStyleMenu},
    {K::SmallButton, "bibliography", "Bibliography", "Bibliography", "references.bibliography", "{}", 1},
};
// The visible label of the update button is the short "Update Table", and its tooltip says which
// table is meant. Cross-reference runs a command from the insert family, not a references one.
constexpr CatalogueItem kCaptions[] = {
    {K::LargeButton, "caption", "Insert\nCaption", "", "references.caption"},
    {K::SmallButton, "tableOfFigures", "Insert Table of Figures", "Insert Table of Figures",
     "references.tableOfFigures", "{}", 1},
    {K::SmallButton, "update", "Update Table", "Update Table of Figures", "references.updateFigures", "{}", 1},
    {K::SmallButton, "crossRef", "Cross-reference", "Cross-reference", "insert.crossReference", "{}", 1},
};
// The icon name "update" is shared with the buttons in Captions and Table of Authorities; it picks
// a drawing and does not identify the item.
constexpr CatalogueItem kIndex[] = {
    {K::LargeButton, "markEntry", "Mark\nEntry", "", "references.markEntry"},
    {K::SmallButton, "index", "Insert Index", "Insert Index", "references.index", "{}", 1},
    {K::SmallButton, "update", "Update Index", "Update Index", "references.updateIndex", "{}", 1},
};
// Mark Citation marks an entry for the table of authorities and is a different command from
// references.citation in the Citations group.
constexpr CatalogueItem kAuthorities[] = {
    {K::LargeButton, "markCitation", "Mark\nCitation", "", "references.markCitation"},
    {K::SmallButton, "tableOfAuthorities", "Insert Table of Authorities", "Insert Table of Authorities",
     "references.tableOfAuthorities", "{}", 1},
    {K::SmallButton, "update", "Update Table", "Update Table", "references.updateAuthorities", "{}", 1},
};

// Footnotes is the one group here with a command of its own, references.noteOptions. The others
// hold an empty string in that place, with {} still written so that the item table lands in the
// right field.
constexpr CatalogueGroup kReferences[] = {
    {"Table of Contents", "toc", "", "{}", kTableOfContents},
    {"Footnotes", "footnote", "references.noteOptions", "{}", kFootnotes},
    {"Citations & Bibliography", "citation", "", "{}", kCitations},
    {"Captions", "caption", "", "{}", kCaptions},
    {"Index", "markEntry", "", "{}", kIndex},
    {"Table of Authorities", "markCitation", "", "{}", kAuthorities},
};

// ---- Mailings ----------------------------------------------------------------------------------

constexpr MenuEntry kStartMergeMenu[] = {
    {"Letters", "mailings.start", R"({"kind":"letters"})"},
    {"E-mail Messages", "mailings.start", R"({"kind":"emails"})"},
    {"Envelopes\xe2\x80\xa6", "mailings.start", R"({"kind":"envelopes"})"},
    {"Labels\xe2\x80\xa6", "mailings.start", R"({"kind":"labels"})"},
    {"Directory", "mailings.start", R"({"kind":"directory"})"},
    {"Normal Word Document", "mailings.start", R"({"kind":"normal"})"},
};
// The two rows go to different kinds of command: a new list is typed through mailings.recipients,
// while an existing one is opened through the interface command ui.openRecipientList.
constexpr MenuEntry kRecipientsMenu[] = {
    {"Type a New List\xe2\x80\xa6", "mailings.recipients"},
    {"Use an Existing List\xe2\x80\xa6", "ui.openRecipientList"},
};
// The first label is written as adjacent string pieces because a hex escape takes in every hex
// digit that follows it. Without the break, the E of Else would be read as part of the escape
// before it. The rule names in the parameters are in capitals and have to stay so to match as
// written.
constexpr MenuEntry kRulesMenu[] = {
    {"If\xe2\x80\xa6" "Then\xe2\x80\xa6" "Else\xe2\x80\xa6", "mailings.rules", R"({"rule":"IF"})"},
    {"Merge Record #", "mailings.rules", R"({"rule":"MERGEREC"})"},
    {"Next Record", "mailings.rules", R"({"rule":"NEXT"})"},
    {"Skip Record If\xe2\x80\xa6", "mailings.rules", R"({"rule":"SKIPIF"})"},
};

// These buttons run mailings.envelopes and mailings.labels directly. The start menu offers
// envelopes and labels too, but there they are kinds passed to mailings.start.
constexpr CatalogueItem kCreate[] = {
    {K::LargeButton, "envelope", "Envelopes", "", "mailings.envelopes"},
    {K::LargeButton, "labels", "Labels", "", "mailings.labels"},
};
// Start Mail Merge and Select Recipients name a command on the item and again in their rows. The
// second recipients row runs a different command from the item's, so the item's command does not
// cover the whole menu.
constexpr CatalogueItem kStartMerge[] = {
    {K::LargeDropdown, "mailMerge", "Start Mail\nMerge", "Start Mail Merge", "mailings.start", "{}", 0, kStartMergeMenu},
    {K::LargeDropdown, "recipients", "Select\nRecipients", "Select Recipients", "mailings.recipients", "{}", 0,
     kRecipientsMenu},
    {K::LargeButton, "editRecipients", "Edit\nRecipient List", "", "mailings.editRecipients"},
};
// Four large buttons come first, then Rules and Match Fields share column 1. Rules is a dropdown
// whose rows differ only in the rule name they send to mailings.rules.
constexpr CatalogueItem kWriteFields[] = {
    {K::LargeButton, "highlightFields", "Highlight\nMerge Fields", "", "mailings.highlightFields"},
    {K::LargeButton, "addressBlock", "Address\nBlock", "", "mailings.addressBlock"},
    {K::LargeButton, "greetingLine", "Greeting\nLine", "", "mailings.greetingLine"},
    {K::LargeButton, "mergeField", "Insert Merge\nField", "", "mailings.insertField"},
    {K::SmallDropdown, "rules", "Rules", "Rules", "mailings.rules", "{}", 1, kRulesMenu},
    {K::SmallButton, "matchFields", "Match Fields", "Match Fields", "mailings.matchFields", "{}", 1},
};
// Previous and Next have an empty label and show their icon alone, with the name left to the
// tooltip. The column numbers put them in column 1, and Find Recipient and Check for Errors in
// column 2.
constexpr CatalogueItem kPreviewResults[] = {
    {K::LargeButton, "preview", "Preview\nResults", "", "mailings.preview"},
    {K::SmallButton, "previous", "", "Previous Record", "mailings.previous", "{}", 1},
    {K::SmallButton, "next", "", "Next Record", "mailings.next", "{}", 1},
    {K::SmallButton, "find", "Find Recipient", "Find Recipient", "mailings.findRecipient", "{}", 2},
    {K::SmallButton, "checkErrors", "Check for Errors", "Check for Errors", "mailings.checkErrors", "{}", 2},
};
// A group with a single button still needs an array, since the group holds a list of items.
constexpr CatalogueItem kFinish[] = {{K::LargeButton, "finish", "Finish &\nMerge", "", "mailings.finish"}};

// The second field names an icon that also stands on one of the group's items, for example
// "mergeField" for Write & Insert Fields. None of these groups has a command of its own.
constexpr CatalogueGroup kMailings[] = {
    {"Create", "envelope", "", "{}", kCreate},
    {"Start Mail Merge", "mailMerge", "", "{}", kStartMerge},
    {"Write & Insert Fields", "mergeField", "", "{}", kWriteFields},
    {"Preview Results", "preview", "", "{}", kPreviewResults},
    {"Finish", "finish", "", "{}", kFinish},
};

// ---- The proofing language menu ----------------------------------------------------------------

// The languages the program checks, each checked while it is the language at the caret.
constexpr MenuEntry kLanguageMenu[] = {
    {"English (United States)", "review.language", R"({"lang":"en-US"})", {}, "lang.en-US"},
    {"English (United Kingdom)", "review.language", R"({"lang":"en-GB"})", {}, "lang.en-GB"},
    {"Polish", "review.language", R"({"lang":"pl-PL"})", {}, "lang.pl-PL"},
    {"Portuguese (Brazil)", "review.language", R"({"lang":"pt-BR"})", {}, "lang.pt-BR"},
    {"Italian", "review.language", R"({"lang":"it-IT"})", {}, "lang.it-IT"},
    {"Croatian", "review.language", R"({"lang":"hr-HR"})", {}, "lang.hr-HR"},
    {"Turkish", "review.language", R"({"lang":"tr-TR"})", {}, "lang.tr-TR"},
    {"Russian", "review.language", R"({"lang":"ru-RU"})", {}, "lang.ru-RU"},
    {"Czech", "review.language", R"({"lang":"cs-CZ"})", {}, "lang.cs-CZ"},
    {"Arabic", "review.language", R"({"lang":"ar-SA"})", {}, "lang.ar-SA"},
    {"Do Not Check Spelling or Grammar", "review.language", R"({"noProof":true})", {}, "format.noProof"},
    {"Set Proofing Language\xe2\x80\xa6", "review.language"},
    {"Language Preferences\xe2\x80\xa6", "file.options", R"({"pane":"language"})"},
};

// ---- Review ------------------------------------------------------------------------------------

constexpr MenuEntry kMarkupMenu[] = {
    {"All Markup", "review.markup", R"({"value":"allMarkup"})", {}, "view.showMarkup"},
    {"No Markup", "review.markup", R"({"value":"noMarkup"})", {}, "!view.showMarkup"},
};
// The first row acts on one change and the second on the whole document, each through its own
// command and without parameters.
constexpr MenuEntry kAcceptMenu[] = {
    {"Accept This Change", "review.accept"},
    {"Accept All Changes", "review.acceptAll"},
};
// Mirrors the accept menu row for row, with the two reject commands.
constexpr MenuEntry kRejectMenu[] = {
    {"Reject Change", "review.reject"},
    {"Reject All Changes", "review.rejectAll"},
};

// Spelling & Grammar has an empty tooltip field where the small buttons repeat their label in it.
// The same review.spelling command is offered again on the Language tab under the label Proofing.
constexpr CatalogueItem kProofing[] = {
    {K::LargeButton, "spelling", "Spelling &\nGrammar", "", "review.spelling"},
    {K::SmallButton, "thesaurus", "Thesaurus", "Thesaurus", "review.thesaurus", "{}", 1},
    {K::SmallButton, "wordCount", "Word Count", "Word Count", "review.wordCount", "{}", 1},
};
// The group title and the icon name are both set in kReview; this table holds just the one button.
constexpr CatalogueItem kSpeech[] = {{K::LargeButton, "readAloud", "Read\nAloud", "", "review.readAloud"}};
// The command belongs to the file family although the button stands on the Review tab, so a change
// to file.accessibility affects this button as well.
constexpr CatalogueItem kAccessibility[] = {
    {K::LargeButton, "accessibility", "Check\nAccessibility", "", "file.accessibility"},
};
// The item has no command; the rows of the language menu carry them. The Language tab shows the
// same menu through its own item.
constexpr CatalogueItem kReviewLanguage[] = {
    {K::LargeDropdown, "language", "Language", "Language", "", "{}", 0, kLanguageMenu},
};
// The small buttons stand together in column 1 between two large ones. Show Comments runs a view
// command and has no check key, so it does not show whether the pane is open.
constexpr CatalogueItem kReviewComments[] = {
    {K::LargeButton, "newComment", "New\nComment", "", "review.newComment"},
    {K::SmallButton, "deleteComment", "Delete", "Delete Comment", "review.deleteComment", "{}", 1},
    {K::SmallButton, "prevComment", "Previous", "Previous Comment", "review.previousComment", "{}", 1},
    {K::SmallButton, "nextComment", "Next", "Next Comment", "review.nextComment", "{}", 1},
    {K::LargeButton, "showComments", "Show\nComments", "", "view.commentsPane"},
};
// The Track Changes button is lit from document.trackRevisions, which state_flag reads from the
// document's settings and not from the view. Two documents can therefore show it differently. The
// empty braces before S::Flag fill the menu field.
constexpr CatalogueItem kTracking[] = {
    {K::LargeButton, "trackChanges", "Track\nChanges", "", "review.trackChanges", "{}", 0, {}, S::Flag,
     "document.trackRevisions"},
    {K::SmallDropdown, "markup", "Display for Review", "Display for Review", "review.markup", "{}", 1, kMarkupMenu},
};
// The item's own command matches the first row of its menu, review.accept or review.reject, which
// act on a single change. Accepting or rejecting everything is reached through the menu.
constexpr CatalogueItem kChanges[] = {
    {K::LargeDropdown, "accept", "Accept", "Accept", "review.accept", "{}", 0, kAcceptMenu},
    {K::LargeDropdown, "reject", "Reject", "Reject", "review.reject", "{}", 0, kRejectMenu},
    {K::SmallButton, "prevChange", "Previous", "Previous Change", "review.previousChange", "{}", 1},
    {K::SmallButton, "nextChange", "Next", "Next Change", "review.nextChange", "{}", 1},
};
// A single button that runs without parameters, so the fields after the command keep their
// defaults.
constexpr CatalogueItem kCompare[] = {{K::LargeButton, "compare", "Compare", "", "review.compare"}};
// Like Compare, this relies on the defaults for the parameters, column and menu.
constexpr CatalogueItem kProtect[] = {{K::LargeButton, "restrict", "Restrict\nEditing", "", "review.restrict"}};
// Lit while view.hideInk is set. The label names the hiding, so a lit button means that ink is out
// of sight.
constexpr CatalogueItem kInk[] = {
    {K::LargeButton, "hideInk", "Hide\nInk", "", "review.hideInk", "{}", 0, {}, S::Flag, "view.hideInk"},
};

// Tracking has a command of its own, review.trackingOptions, and the other groups leave that field
// empty. The order of the rows is the order of the groups in the table handed out by
// further_catalogue_tabs.
constexpr CatalogueGroup kReview[] = {
    {"Proofing", "spelling", "", "{}", kProofing},
    {"Speech", "readAloud", "", "{}", kSpeech},
    {"Accessibility", "accessibility", "", "{}", kAccessibility},
    {"Language", "language", "", "{}", kReviewLanguage},
    {"Comments", "newComment", "", "{}", kReviewComments},
    {"Tracking", "trackChanges", "review.trackingOptions", "{}", kTracking},
    {"Changes", "accept", "", "{}", kChanges},
    {"Compare", "compare", "", "{}", kCompare},
    {"Protect", "restrict", "", "{}", kProtect},
    {"Ink", "hideInk", "", "{}", kInk},
};

// ---- View --------------------------------------------------------------------------------------

constexpr MenuEntry kThemeMenu[] = {
    {"Light", "ui.theme", R"({"theme":"light"})", {}, "theme.light"},
    {"Dark", "ui.theme", R"({"theme":"dark"})", {}, "theme.dark"},
    {"Use System Setting", "ui.theme", R"({"theme":"system"})", {}, "theme.system"},
};

// The mode. keys compare one stored view mode, so at most one of them is true. While reading mode
// is on state_flag answers false for all of them, and only Read Mode is lit, through
// view.readMode. Plain View borrows the draft icon but has its own command and key.
constexpr CatalogueItem kViews[] = {
    {K::LargeButton, "readMode", "Read\nMode", "", "view.readMode", "{}", 0, {}, S::Flag, "view.readMode"},
    {K::LargeButton, "printLayout", "Print\nLayout", "", "view.printLayout", "{}", 0, {}, S::Flag, "mode.print"},
    {K::LargeButton, "webLayout", "Web\nLayout", "", "view.webLayout", "{}", 0, {}, S::Flag, "mode.web"},
    {K::SmallButton, "outline", "Outline", "Outline", "view.outline", "{}", 1, {}, S::Flag, "mode.outline"},
    {K::SmallButton, "draft", "Draft", "Draft", "view.draft", "{}", 1, {}, S::Flag, "mode.draft"},
    {K::SmallButton, "draft", "Plain View", "Plain View", "view.plainView", "{}", 1, {}, S::Flag, "mode.plain"},
};
// Focus can be lit, through view.focusMode. Immersive Reader has no state key and is an ordinary
// button.
constexpr CatalogueItem kImmersive[] = {
    {K::LargeButton, "focus", "Focus", "", "view.focus", "{}", 0, {}, S::Flag, "view.focusMode"},
    {K::LargeButton, "immersive", "Immersive\nReader", "", "view.immersive"},
};
// Neither button has a state key, so the direction of page movement in use is not marked here.
constexpr CatalogueItem kPageMovement[] = {
    {K::LargeButton, "vertical", "Vertical", "", "view.vertical"},
    {K::LargeButton, "sideToSide", "Side\nto Side", "", "view.sideToSide"},
};
// The command and the key need not share a name: the pane is opened by view.navigationPane but its
// state is read from view.navPane, the name of the ViewState member. The key must match the table
// in state_flag, or the button stays unlit.
constexpr CatalogueItem kShow[] = {
    {K::SmallButton, "ruler", "Ruler", "Ruler", "view.ruler", "{}", 1, {}, S::Flag, "view.ruler"},
    {K::SmallButton, "gridlines", "Gridlines", "Gridlines", "view.gridlines", "{}", 1, {}, S::Flag, "view.gridlines"},
    {K::SmallButton, "navPane", "Navigation Pane", "Navigation Pane", "view.navigationPane", "{}", 1, {}, S::Flag,
     "view.navPane"},
    {K::SmallButton, "whiteSpace", "Hide White Space", "Hide White Space", "view.hideWhiteSpace", "{}", 2, {}, S::Flag,
     "view.hideWhiteSpace"},
};
// One Page and Page Width read the same fit text, so they cannot both be lit. Multiple Pages reads
// a separate boolean, view.multiPage. The zoom steps and 100% are actions without a lasting state
// and have no key.
constexpr CatalogueItem kZoom[] = {
    {K::LargeButton, "zoom", "Zoom", "", "view.zoom"},
    {K::LargeButton, "zoom100", "100%", "", "view.zoom100"},
    {K::SmallButton, "zoomIn", "Zoom In", "Zoom In", "view.zoomIn", "{}", 1},
    {K::SmallButton, "zoomOut", "Zoom Out", "Zoom Out", "view.zoomOut", "{}", 1},
    {K::SmallButton, "onePage", "One Page", "One Page", "view.onePage", "{}", 2, {}, S::Flag, "fit.onePage"},
    {K::SmallButton, "multiplePages", "Multiple Pages", "Multiple Pages", "view.multiplePages", "{}", 2, {}, S::Flag,
     "view.multiPage"},
    {K::SmallButton, "pageWidth", "Page Width", "Page Width", "view.pageWidth", "{}", 2, {}, S::Flag, "fit.pageWidth"},
};
// The colours of the presets belong to the command; the menu only names them. The dropdown shows the
// reading colours popup, which runs these same choices.
constexpr MenuEntry kReadingColoursMenu[] = {
    {"Off", "view.readingSet", R"({"mode":"off"})", {}, "reading.off"},
    {"Automatic", "view.readingSet", R"({"mode":"auto"})", {}, "reading.auto"},
    {"Custom", "view.readingSet", R"({"mode":"custom"})", {}, "reading.custom"},
    {"Ink on cream", "view.readingSet", R"({"preset":"ink-on-cream"})"},
    {"Night reading", "view.readingSet", R"({"preset":"night-reading"})"},
    {"High contrast", "view.readingSet", R"({"preset":"high-contrast"})"},
};

// Switch Modes toggles the dark mode of the view, while Interface Theme works on the kept theme
// preference, so the two are independent. Reading Colours names a menu body to draw and keeps the
// entry list beside it, which is why the unused state and text fields have to be filled in
// between.
constexpr CatalogueItem kReading[] = {
    {K::LargeButton, "darkMode", "Switch\nModes", "", "view.darkMode", "{}", 0, {}, S::Flag, "view.darkMode"},
    {K::LargeDropdown, "pageColor", "Reading\nColours", "Reading Colours", "", "{}", 0, kReadingColoursMenu, S::None, {},
     {}, MenuBody::ReadingColours},
    {K::LargeDropdown, "interfaceTheme", "Interface\nTheme", "Interface Theme", "", "{}", 0, kThemeMenu},
};
// Full Screen is lit from view.fullScreen. Templates opens through its own command and has no
// state to show.
constexpr CatalogueItem kTemplates[] = {
    {K::LargeButton, "fullScreen", "Full\nScreen", "", "view.fullScreen", "{}", 0, {}, S::Flag, "view.fullScreen"},
    {K::LargeButton, "documentTemplate", "Templates", "", "tools.templates"},
};

// The i'rab view's switch, the layer it colours by and its options; the learning submenu asks
// about the caret's sentence.
constexpr CatalogueItem kIrab[] = {
    {K::LargeButton, "tashkeel", "Show\nI'rab", "", "view.irab", R"({"on":true,"panel":true})", 0, {}, S::Flag, "irab.on",
     {}, MenuBody::Entries, {}, "on"},
    {K::SmallButton, "textDirection", "Word parts", "Word parts", "view.irab", R"({"layer":"parts"})", 1, {}, S::Flag,
     "irab.layer.parts"},
    {K::SmallButton, "textDirection", "Grammar roles", "Grammar roles", "view.irab", R"({"layer":"roles"})", 1, {}, S::Flag,
     "irab.layer.roles"},
    {K::SmallButton, "textDirection", "Both (parts + role underline)", "Both (parts + role underline)", "view.irab",
     R"({"layer":"both"})", 1, {}, S::Flag, "irab.layer.both"},
    {K::SmallButton, "check", "Legend", "Legend", "view.irab", R"({"legend":true})", 2, {}, S::Flag, "irab.legend", {},
     MenuBody::Entries, {}, "legend"},
    {K::SmallButton, "properties", "Properties panel", "Properties panel", "view.irab", R"({"panel":true})", 2, {}, S::Flag,
     "irab.panel", {}, MenuBody::Entries, {}, "panel"},
    {K::SmallDropdown, "tashkeel", "I'rab learning", "I'rab learning", "", "{}", 2, {}, S::None, {}, {},
     MenuBody::IrabLearning},
};

// In the I'rab group the three layer keys compare one stored layer, so at most one is lit. The
// switch, the legend and the panel read separate booleans and can be lit in any combination.
// Turning the switch on also asks for the panel, since its parameters hold both.
constexpr CatalogueGroup kView[] = {
    {"Views", "printLayout", "", "{}", kViews},
    {"Immersive", "focus", "", "{}", kImmersive},
    {"Page Movement", "vertical", "", "{}", kPageMovement},
    {"Show", "ruler", "", "{}", kShow},
    {"Zoom", "zoom", "", "{}", kZoom},
    {"Reading", "darkMode", "", "{}", kReading},
    {"I'rab", "tashkeel", "", "{}", kIrab},
    {"Templates", "documentTemplate", "", "{}", kTemplates},
};

// ---- Language ----------------------------------------------------------------------------------

constexpr MenuEntry kNumeralsMenu[] = {
    {"Arabic (1, 2, 3)", "view.numeral", R"({"value":"arabic"})", {}, "numeral.arabic"},
    {"Hindi (\xd9\xa1\xd8\x8c \xd9\xa2\xd8\x8c \xd9\xa3)", "view.numeral", R"({"value":"hindi"})", {},
     "numeral.hindi"},
    {"Context", "view.numeral", R"({"value":"context"})", {}, "numeral.context"},
    {"System", "view.numeral", R"({"value":"system"})", {}, "numeral.system"},
};

// The menu is the one Review uses. Detect language automatically runs a language command directly
// and carries no state key, so it does not show whether detection is on.
constexpr CatalogueItem kProofingLanguage[] = {
    {K::LargeDropdown, "language", "Language", "Language", "", "{}", 0, kLanguageMenu},
    {K::SmallButton, "language", "Detect language automatically", "Detect language automatically",
     "language.detectProofing", "{}", 1},
};
// The shortcut is kept apart from the tooltip, which holds {key} at the place where it belongs.
// That lets the sentence be translated without the key names in it. The menu field is empty
// because the Tashkeel body draws the contents.
constexpr CatalogueItem kLanguageTashkeel[] = {
    {K::LargeDropdown, "tashkeel", "Tashkeel", "Tashkeel (vowel marks): add, review or remove marks. Shortcut: {key}", "",
     "{}", 0, {}, S::None, {}, "Ctrl+Alt+K", MenuBody::Tashkeel},
};
// The keys of this menu start with numeral. and state_flag compares what follows with the view's
// numeral text, so the suffix has to equal the value sent: "hindi" pairs with numeral.hindi.
constexpr CatalogueItem kNumerals[] = {
    {K::LargeDropdown, "numbering", "Numerals", "Numerals", "view.numeral", "{}", 0, kNumeralsMenu},
};
// The dropdown turns the text of the section, while the two small buttons set the reading
// direction of the paragraph. Of those two exactly one is lit, because para.ltr is the opposite of
// para.rtl for the same paragraph.
constexpr CatalogueItem kTextDirection[] = {
    {K::LargeDropdown, "textDirection", "Text\nDirection", "Text Direction", "layout.textDirection", "{}", 0,
     kTextDirectionMenu},
    {K::SmallButton, "textLtr", "", "Left-to-Right Text Direction", "para.ltr", "{}", 1, {}, S::Flag, "para.ltr"},
    {K::SmallButton, "textRtl", "", "Right-to-Left Text Direction", "para.rtl", "{}", 1, {}, S::Flag, "para.rtl"},
};
// The label is long for a large button and has no line break, unlike others such as
// "Text\nDirection", where the break is written into the label.
constexpr CatalogueItem kSearch[] = {
    {K::LargeButton, "find", "Loose Arabic matching", "", "language.looseSearch"},
};
// Proofing runs the same command as the large button on the Review tab. Dictionaries goes to
// ui.dialog, so its parameters must name the dialog; with {} there would be no name to open.
constexpr CatalogueItem kDictionaries[] = {
    {K::LargeButton, "spelling", "Dictionaries", "", "ui.dialog", R"({"name":"proofingDictionaries"})"},
    {K::SmallButton, "spelling", "Proofing", "Proofing", "review.spelling", "{}", 1},
    {K::SmallButton, "proofing", "Proofing options", "Proofing options", "file.options", "{}", 1},
};

// The titles here are the text shown for the group, and they need not match the item labels. The
// icon name of the Dictionaries group is the spelling icon that its first two items use.
constexpr CatalogueGroup kLanguage[] = {
    {"Proofing language", "language", "", "{}", kProofingLanguage},
    {"Tashkeel", "tashkeel", "", "{}", kLanguageTashkeel},
    {"Numerals", "numbering", "", "{}", kNumerals},
    {"Text Direction", "textDirection", "", "{}", kTextDirection},
    {"Search", "find", "", "{}", kSearch},
    {"Dictionaries", "spelling", "", "{}", kDictionaries},
};

// ---- Developer, Zotero, Help -------------------------------------------------------------------

constexpr CatalogueItem kControls[] = {
    {K::SmallButton, "ccRichText", "", "Rich Text Content Control", "developer.richText", "{}", 1},
    {K::SmallButton, "ccPlainText", "", "Plain Text Content Control", "developer.plainText", "{}", 1},
    {K::SmallButton, "ccPicture", "", "Picture Content Control", "developer.picture", "{}", 1},
    {K::SmallButton, "ccGallery", "", "Building Block Gallery Content Control", "developer.buildingBlock", "{}", 2},
    {K::SmallButton, "ccCheckBox", "", "Check Box Content Control", "developer.checkBox", "{}", 2},
    {K::SmallButton, "ccComboBox", "", "Combo Box Content Control", "developer.comboBox", "{}", 2},
    {K::SmallButton, "ccDropDown", "", "Drop-Down List Content Control", "developer.dropDown", "{}", 3},
    {K::SmallButton, "ccDate", "", "Date Picker Content Control", "developer.datePicker", "{}", 3},
    {K::SmallButton, "ccRepeat", "", "Repeating Section Content Control", "developer.repeatingSection", "{}", 3},
    {K::SmallButton, "designMode", "Design Mode", "Design Mode", "developer.designMode", "{}", 4, {}, S::Flag,
     "view.designMode"},
    {K::SmallButton, "properties", "Properties", "Properties", "developer.properties", "{}", 4},
};
// The one group on this tab. Its items fill columns 1 to 3 with three content controls each, and
// column 4 with Design Mode and Properties; Design Mode is lit from view.designMode.
constexpr CatalogueGroup kDeveloper[] = {{"Controls", "ccRichText", "", "{}", kControls}};

// The first two buttons run commands under ui.zotero., and the third is a caret command that moves
// past the citation.
constexpr CatalogueItem kZoteroCitations[] = {
    {K::LargeButton, "citation", "Add/Edit\nCitation", "", "ui.zotero.addEditCitation"},
    {K::LargeButton, "addNote", "Add\nNote", "", "ui.zotero.addNote"},
    {K::LargeButton, "pastCitation", "Move Past\nCitation", "", "caret.pastCitation"},
};
// The icon is the one used for the bibliography button on the References tab, but the command is a
// different one.
constexpr CatalogueItem kZoteroBibliography[] = {
    {K::LargeButton, "bibliography", "Add/Edit\nBibliography", "", "ui.zotero.addEditBibliography"},
};
// Refresh uses the shared update icon. The command names do not follow the labels: Unlink
// Citations runs ui.zotero.removeCodes, so search by command when tracing a button.
constexpr CatalogueItem kZoteroDocument[] = {
    {K::LargeButton, "update", "Refresh", "", "ui.zotero.refresh"},
    {K::LargeButton, "docPrefs", "Document\nPreferences", "", "ui.zotero.setDocPrefs"},
    {K::LargeButton, "unlinkCitations", "Unlink\nCitations", "", "ui.zotero.removeCodes"},
};
// The groups have no command of their own. Two of the titles match groups or buttons on the
// References tab, which work independently of these.
constexpr CatalogueGroup kZotero[] = {
    {"Citations", "citation", "", "{}", kZoteroCitations},
    {"Bibliography", "bibliography", "", "{}", kZoteroBibliography},
    {"Document", "update", "", "{}", kZoteroDocument},
};

// Runs ui.dialog with the name "commands", so the button depends on a dialog registered under that
// name.
constexpr CatalogueItem kAgents[] = {{K::LargeButton, "macros", "Commands", "", "ui.dialog", R"({"name":"commands"})"}};
// The tab holds a single group, titled Agents, with the one Commands button.
constexpr CatalogueGroup kHelp[] = {{"Agents", "macros", "", "{}", kAgents}};

// ---- Outlining ---------------------------------------------------------------------------------

constexpr MenuEntry kShowLevelMenu[] = {
    {"Level 1", "outline.showLevel", R"({"level":1})", {}, "outline.level1"},
    {"Level 2", "outline.showLevel", R"({"level":2})", {}, "outline.level2"},
    {"Level 3", "outline.showLevel", R"({"level":3})", {}, "outline.level3"},
    {"All Levels", "outline.showLevel", R"({"level":"all"})", {}, "outline.levelAll"},
};
// Small items stand three to a column in columns 1 to 3, with the two display switches in column
// 4. The level menu is checked through outline.level1 to outline.level3 and outline.levelAll. Show
// Text Formatting is lit while hideFormatting is false, since state_flag turns that setting round.
constexpr CatalogueItem kOutlineTools[] = {
    {K::SmallButton, "promoteTop", "", "Promote to Heading 1", "outline.promoteToHeading1", "{}", 1},
    {K::SmallButton, "promote", "", "Promote", "outline.promote", "{}", 1},
    {K::SmallButton, "demote", "", "Demote", "outline.demote", "{}", 1},
    {K::SmallButton, "demoteBody", "", "Demote to Body Text", "outline.demoteToBody", "{}", 2},
    {K::SmallButton, "moveUp", "", "Move Up", "outline.moveUp", "{}", 2},
    {K::SmallButton, "moveDown", "", "Move Down", "outline.moveDown", "{}", 2},
    {K::SmallButton, "expand", "", "Expand", "outline.expand", "{}", 3},
    {K::SmallButton, "collapse", "", "Collapse", "outline.collapse", "{}", 3},
    {K::SmallDropdown, "showLevel", "Show Level", "Show Level", "outline.showLevel", "{}", 3, kShowLevelMenu},
    {K::SmallButton, "showFormatting", "Show Text Formatting", "Show Text Formatting", "outline.showFormatting", "{}", 4,
     {}, S::Flag, "outline.showFormatting"},
    {K::SmallButton, "firstLine", "Show First Line Only", "Show First Line Only", "outline.firstLineOnly", "{}", 4, {},
     S::Flag, "outline.firstLineOnly"},
};
// Leaves the outline view through outline.close. It has no state key, as the button is an action.
constexpr CatalogueItem kOutlineClose[] = {
    {K::LargeButton, "closeOutline", "Close Outline\nView", "", "outline.close"},
};
// The group's icon name is "promote", the second item of the tools table, so the name need not be
// that of the first item.
constexpr CatalogueGroup kOutlining[] = {
    {"Outline Tools", "promote", "", "{}", kOutlineTools},
    {"Close", "closeOutline", "", "{}", kOutlineClose},
};

// ---- Header & Footer ---------------------------------------------------------------------------

constexpr MenuEntry kHfHeaderMenu[] = {
    {"Blank", "insert.header"},
    {"Edit Header", "insert.editHeader"},
    {"Remove Header", "insert.removeHeader"},
};
// Matches the header menu row for row with the footer commands. Blank sends no parameters, so
// which footer it inserts is up to the command's default.
constexpr MenuEntry kHfFooterMenu[] = {
    {"Blank", "insert.footer"},
    {"Edit Footer", "insert.editFooter"},
    {"Remove Footer", "insert.removeFooter"},
};
// The item commands for header and footer equal the Blank row of their menus. Editing and removing
// have commands of their own, reached through the other rows.
constexpr CatalogueItem kHfHeaderFooter[] = {
    {K::LargeDropdown, "header", "Header", "Header", "insert.header", "{}", 0, kHfHeaderMenu},
    {K::LargeDropdown, "footer", "Footer", "Footer", "insert.footer", "{}", 0, kHfFooterMenu},
    {K::LargeDropdown, "pageNumber", "Page\nNumber", "Page Number", "insert.pageNumber"},
};
// Offers the edit commands of the two menus as direct buttons. The commands are the same ones, so
// a change to either applies in both places.
constexpr CatalogueItem kHfNavigation[] = {
    {K::SmallButton, "header", "Edit Header", "Edit Header", "insert.editHeader", "{}", 1},
    {K::SmallButton, "footer", "Edit Footer", "Edit Footer", "insert.editFooter", "{}", 1},
};
// Runs insert.picture, the general picture command, and passes it nothing about the header or
// footer.
constexpr CatalogueItem kHfInsert[] = {{K::LargeButton, "picture", "Pictures", "", "insert.picture"}};
// The counterpart of the edit commands: it closes the header or footer being edited, and one
// command serves both.
constexpr CatalogueItem kHfClose[] = {{K::LargeButton, "close", "Close Header\nand Footer", "", "insert.closeHeader"}};
// Header & Footer and Navigation use the same icon name, "header". That is allowed because the
// name only picks a drawing.
constexpr CatalogueGroup kHeaderFooterTab[] = {
    {"Header & Footer", "header", "", "{}", kHfHeaderFooter},
    {"Navigation", "header", "", "{}", kHfNavigation},
    {"Insert", "picture", "", "{}", kHfInsert},
    {"Close", "close", "", "{}", kHfClose},
};

// ---- Equation ----------------------------------------------------------------------------------

constexpr MenuEntry kConvertMenu[] = {
    {"Professional", "equation.convert", R"({"to":"professional"})"},
    {"Linear", "equation.convert", R"({"to":"linear"})"},
};
// Sent as "jc". Centered as Group is a setting apart from Centered, so the two rows must keep
// different values. There are no check keys, and the menu does not mark the current one.
constexpr MenuEntry kJustifyMenu[] = {
    {"Centered as Group", "equation.justify", R"({"jc":"centerGroup"})"},
    {"Centered", "equation.justify", R"({"jc":"center"})"},
    {"Left", "equation.justify", R"({"jc":"left"})"},
    {"Right", "equation.justify", R"({"jc":"right"})"},
};
// The gallery item carries a short sample formula as its last field, in the linear notation.
// Unicode and LaTeX run one command with a different format and have no state key, so the format
// in use is not marked. The small items stand three in column 1 and one in column 2.
constexpr CatalogueItem kEquationTools[] = {
    {K::EquationPreview, "equation", "Equation", "", "equation.gallery", "{}", 0, {}, S::None, {}, {},
     MenuBody::EquationBuiltins, "\xe2\x88\x91_(i=1)^n"},
    {K::SmallButton, "equation", "Unicode", "Type equations in the linear format (UnicodeMath)", "equation.inputFormat",
     R"({"format":"unicode"})", 1},
    {K::SmallButton, "formula", "LaTeX", "Type equations in LaTeX", "equation.inputFormat", R"({"format":"latex"})", 1},
    {K::SmallDropdown, "replace", "Convert", "Convert between built-up and linear form", "equation.convert", "{}", 1,
     kConvertMenu},
    {K::SmallButton, "case", "Normal Text", "Type normal (non-math) text in the equation", "equation.normalText", "{}",
     2},
};
// Display and Inline are one command with opposite booleans: true puts the equation on its own
// line and false in the text. The tooltips are full sentences here, because the short labels would
// not explain the buttons.
constexpr CatalogueItem kEquationOptions[] = {
    {K::SmallButton, "alignCenter", "Display", "Show the equation on a line of its own", "equation.display",
     R"({"value":true})", 1},
    {K::SmallButton, "alignLeft", "Inline", "Show the equation in the line of text", "equation.display",
     R"({"value":false})", 1},
    {K::SmallButton, "numbering", "Number",
     "Number the equation; the number sits at the right margin (or type # then the number)", "equation.number", "{}", 1},
    {K::SmallDropdown, "justify", "Justification", "Justification of a display equation", "equation.justify", "{}", 2,
     kJustifyMenu},
    {K::SmallButton, "close", "Close Equation", "Leave the equation (Esc)", "equation.exit", "{}", 2},
};
// The strip names a command and a menu body but no parameters. The symbol itself has to come from
// the cell that is chosen, as {} does not hold one.
constexpr CatalogueItem kEquationSymbols[] = {
    {K::SymbolStrip, "symbol", "Symbols", "", "equation.insertSymbol", "{}", 0, {}, S::None, {}, {},
     MenuBody::EquationSymbols},
};
// Each button shows its kind's sample structure; "sin" is followed by U+2061 before its argument.
constexpr CatalogueItem kEquationStructures[] = {
    {K::EquationPreview, "equation", "Fraction", "", "equation.insertStructure", R"({"kind":"fraction"})", 0, {},
     S::None, {}, {}, MenuBody::EquationStructures, "x/y"},
    {K::EquationPreview, "equation", "Script", "", "equation.insertStructure", R"({"kind":"script"})", 0, {},
     S::None, {}, {}, MenuBody::EquationStructures, "e^x"},
    {K::EquationPreview, "equation", "Radical", "", "equation.insertStructure", R"({"kind":"radical"})", 0, {},
     S::None, {}, {}, MenuBody::EquationStructures, "\xe2\x88\x9a(n&x)"},
    {K::EquationPreview, "equation", "Integral", "", "equation.insertStructure", R"({"kind":"integral"})", 0, {},
     S::None, {}, {}, MenuBody::EquationStructures, "\xe2\x88\xab_(\xe2\x88\x92x)^x"},
    {K::EquationPreview, "equation", "Large\nOperator", "", "equation.insertStructure",
     R"({"kind":"largeOperator"})", 0, {}, S::None, {}, {}, MenuBody::EquationStructures, "\xe2\x88\x91_(i=0)^n"},
    {K::EquationPreview, "equation", "Bracket", "", "equation.insertStructure", R"({"kind":"bracket"})", 0, {},
     S::None, {}, {}, MenuBody::EquationStructures, "{()}"},
    {K::EquationPreview, "equation", "Function", "", "equation.insertStructure", R"({"kind":"function"})", 0, {},
     S::None, {}, {}, MenuBody::EquationStructures, "sin\xe2\x81\xa1\xce\xb8"},
    {K::EquationPreview, "equation", "Accent", "", "equation.insertStructure", R"({"kind":"accent"})", 0, {},
     S::None, {}, {}, MenuBody::EquationStructures, "a\xcc\x88"},
    {K::EquationPreview, "equation", "Limit and\nLog", "", "equation.insertStructure", R"({"kind":"limitLog"})", 0,
     {}, S::None, {}, {}, MenuBody::EquationStructures, "lim\xe2\x94\xac(n\xe2\x86\x92\xe2\x88\x9e)"},
    {K::EquationPreview, "equation", "Operator", "", "equation.insertStructure", R"({"kind":"operator"})", 0, {},
     S::None, {}, {}, MenuBody::EquationStructures, "\xe2\x89\x9c"},
    {K::EquationPreview, "equation", "Matrix", "", "equation.insertStructure", R"({"kind":"matrix"})", 0, {},
     S::None, {}, {}, MenuBody::EquationStructures, "[\xe2\x96\xa0(1&0@0&1)]"},
};
// The structure items differ in the kind they send and in the sample they show, and they share one
// command and one menu body. A new structure therefore needs a new kind and a sample, but no new
// command.
constexpr CatalogueGroup kEquation[] = {
    {"Tools", "equation", "", "{}", kEquationTools},
    {"Symbols", "symbol", "", "{}", kEquationSymbols},
    {"Structures", "equation", "", "{}", kEquationStructures},
    {"Equation Options", "numbering", "", "{}", kEquationOptions},
};

// ---- Table Design and Table Layout -------------------------------------------------------------

constexpr MenuEntry kTableStyleMenu[] = {
    {"New Table Style\xe2\x80\xa6", "table.newStyle"},
    {"Modify Table Style\xe2\x80\xa6", "table.modifyStyle"},
    {"Delete Table Style", "table.deleteStyle"},
};
// No Color sends null, which is different from leaving the colour out. In the other rows the
// colour is written twice, once in the parameters and once as the swatch; the two must agree, or
// the cell would show one colour and apply another. The swatch rows have an empty label.
constexpr MenuEntry kTableShadingMenu[] = {
    {"No Color", "table.shading", R"({"color":null})"},
    {"", "table.shading", R"({"color":"F2F2F2"})", "F2F2F2"},
    {"", "table.shading", R"({"color":"DEEBF7"})", "DEEBF7"},
    {"", "table.shading", R"({"color":"E2F0D9"})", "E2F0D9"},
};
// The kinds are alternatives sent to one command, with "none" as the value that takes borders
// away.
constexpr MenuEntry kTableBordersMenu[] = {
    {"All Borders", "table.borders", R"({"kind":"all"})"},
    {"Outside Borders", "table.borders", R"({"kind":"outside"})"},
    {"Inside Borders", "table.borders", R"({"kind":"inside"})"},
    {"No Border", "table.borders", R"({"kind":"none"})"},
};
// The three buttons share table.look, and each sends just its own option. Banded Rows is called
// bandedRows in the parameters, while the header and total rows are firstRow and lastRow. None has
// a state key, so the options in force are not lit.
constexpr CatalogueItem kTableStyleOptions[] = {
    {K::SmallButton, "headerRow", "Header Row", "Header Row", "table.look", R"({"firstRow":true})", 1},
    {K::SmallButton, "totalRow", "Total Row", "Total Row", "table.look", R"({"lastRow":true})", 1},
    {K::SmallButton, "bandedRows", "Banded Rows", "Banded Rows", "table.look", R"({"bandedRows":true})", 1},
};
// The split item's own parameters hold F2F2F2, the same colour as the first swatch of its menu. If
// the default fill is changed, change both to keep them the same. The styles dropdown lists
// management commands in its rows, not table.style itself.
constexpr CatalogueItem kTableStyles[] = {
    {K::SmallDropdown, "styles", "Styles", "Table Styles", "table.style", "{}", 1, kTableStyleMenu},
    {K::SplitMenu, "shading", "", "Shading", "table.shading", R"({"color":"F2F2F2"})", 1, kTableShadingMenu},
};
// The item's command is the one its rows run, but the item holds {}, so the border kind comes from
// the chosen row.
constexpr CatalogueItem kTableBorders[] = {
    {K::LargeDropdown, "borders", "Borders", "Borders", "table.borders", "{}", 0, kTableBordersMenu},
};
// The group titled Table Styles covers style management and cell shading, while borders have a
// group of their own.
constexpr CatalogueGroup kTableDesign[] = {
    {"Table Style Options", "headerRow", "", "{}", kTableStyleOptions},
    {"Table Styles", "styles", "", "{}", kTableStyles},
    {"Borders", "borders", "", "{}", kTableBorders},
};

// Each row is its own command and needs no parameters; what is selected follows from the caret.
constexpr MenuEntry kSelectTableMenu[] = {
    {"Select Cell", "table.selectCell"},
    {"Select Column", "table.selectColumn"},
    {"Select Row", "table.selectRow"},
    {"Select Table", "table.selectTable"},
};
// The rows remove parts of growing extent, from cells to the whole table. The first ends in an
// ellipsis, as the other labels in these tables do when more input is asked for.
constexpr MenuEntry kDeleteTableMenu[] = {
    {"Delete Cells\xe2\x80\xa6", "table.deleteCells"},
    {"Delete Columns", "table.deleteColumn"},
    {"Delete Rows", "table.deleteRow"},
    {"Delete Table", "table.deleteTable"},
};
// One command with three modes. "fixed" stands for keeping the column widths, so it is a mode of
// its own and not the absence of the other two.
constexpr MenuEntry kAutofitMenu[] = {
    {"AutoFit Contents", "table.autofit", R"({"mode":"contents"})"},
    {"AutoFit Window", "table.autofit", R"({"mode":"window"})"},
    {"Fixed Column Width", "table.autofit", R"({"mode":"fixed"})"},
};
// View Gridlines reads view.tableGridlines, which is a different flag from the view.gridlines of
// the View tab. Mixing the two up would light the button for the wrong grid.
constexpr CatalogueItem kTableGroup[] = {
    {K::SmallDropdown, "selectTable", "Select", "Select", "table.selectTable", "{}", 1, kSelectTableMenu},
    {K::SmallButton, "gridlines", "View Gridlines", "View Gridlines", "table.viewGridlines", "{}", 1, {}, S::Flag,
     "view.tableGridlines"},
    {K::SmallButton, "properties", "Properties", "Table Properties", "table.properties", "{}", 1},
};
// Both buttons run without parameters and have no state key, so neither is lit while its tool is
// in use.
constexpr CatalogueItem kTableDraw[] = {
    {K::LargeButton, "drawTable", "Draw\nTable", "", "table.draw"},
    {K::LargeButton, "eraser", "Eraser", "", "table.eraser"},
};
// Insert Above is the large button and the other three directions are small ones in column 1. The
// Delete dropdown names table.deleteTable as its own command although its rows also delete cells,
// columns and rows; anything that tests the item's command tests the largest of these deletions.
constexpr CatalogueItem kRowsColumns[] = {
    {K::LargeDropdown, "deleteTable", "Delete", "Delete", "table.deleteTable", "{}", 0, kDeleteTableMenu},
    {K::LargeButton, "insertAbove", "Insert\nAbove", "", "table.insertRowAbove"},
    {K::SmallButton, "insertBelow", "Insert Below", "Insert Below", "table.insertRowBelow", "{}", 1},
    {K::SmallButton, "insertLeft", "Insert Left", "Insert Left", "table.insertColumnLeft", "{}", 1},
    {K::SmallButton, "insertRight", "Insert Right", "Insert Right", "table.insertColumnRight", "{}", 1},
};
// Split Cells and Split Table are easy to confuse: table.split divides a cell, and
// table.splitTable divides the table in two.
constexpr CatalogueItem kMerge[] = {
    {K::SmallButton, "merge", "Merge Cells", "Merge Cells", "table.merge", "{}", 1},
    {K::SmallButton, "splitCells", "Split Cells", "Split Cells", "table.split", "{}", 1},
    {K::SmallButton, "splitTable", "Split Table", "Split Table", "table.splitTable", "{}", 1},
};
// AutoFit takes its mode from the menu, and the two distribute buttons act at once with no
// parameters.
constexpr CatalogueItem kCellSize[] = {
    {K::LargeDropdown, "autofit", "AutoFit", "AutoFit", "table.autofit", "{}", 0, kAutofitMenu},
    {K::SmallButton, "distributeRows", "Distribute Rows", "Distribute Rows", "table.distributeRows", "{}", 1},
    {K::SmallButton, "distributeCols", "Distribute Columns", "Distribute Columns", "table.distributeColumns", "{}", 1},
};
// The text direction here belongs to the table and uses table.textDirection. It is unrelated to
// layout.textDirection, and it is a plain button without a menu.
constexpr CatalogueItem kTableAlignment[] = {
    {K::LargeButton, "textDirection", "Text\nDirection", "", "table.textDirection"},
    {K::LargeButton, "cellMargins", "Cell\nMargins", "", "table.cellMargins"},
};
// Sort is the large button and the remaining three share column 1. The formula icon is also used
// by the LaTeX button of the equation tools.
constexpr CatalogueItem kTableData[] = {
    {K::LargeButton, "sort", "Sort", "", "table.sort"},
    {K::SmallButton, "repeatHeader", "Repeat Header Rows", "Repeat Header Rows", "table.repeatHeader", "{}", 1},
    {K::SmallButton, "toText", "Convert to Text", "Convert to Text", "table.toText", "{}", 1},
    {K::SmallButton, "formula", "Formula", "Formula", "table.formula", "{}", 1},
};
// The group icon names are picked from the items, as "insertAbove" for Rows & Columns, so renaming
// an item's icon calls for a look at this table as well.
constexpr CatalogueGroup kTableLayout[] = {
    {"Table", "selectTable", "", "{}", kTableGroup},
    {"Draw", "drawTable", "", "{}", kTableDraw},
    {"Rows & Columns", "insertAbove", "", "{}", kRowsColumns},
    {"Merge", "merge", "", "{}", kMerge},
    {"Cell Size", "autofit", "", "{}", kCellSize},
    {"Alignment", "textDirection", "", "{}", kTableAlignment},
    {"Data", "sort", "", "{}", kTableData},
};

// ---- Picture Format and Shape Format -----------------------------------------------------------

// The picture's dropdowns. The minus signs are U+2212.
constexpr MenuEntry kCorrectionsMenu[] = {
    {"Brighter +20%", "picture.corrections", R"({"brightness":20.0,"contrast":0.0})"},
    {"Darker \xe2\x88\x92" "20%", "picture.corrections", R"({"brightness":-20.0,"contrast":0.0})"},
    {"More Contrast +20%", "picture.corrections", R"({"brightness":0.0,"contrast":20.0})"},
    {"Less Contrast \xe2\x88\x92" "20%", "picture.corrections", R"({"brightness":0.0,"contrast":-20.0})"},
    {"Sharpen", "picture.corrections", R"({"sharpen":40.0})"},
    {"Soften", "picture.corrections", R"({"sharpen":-40.0})"},
};
// Four rows share the saturation mode and differ in the percentage, where 100 leaves the colours
// as they are, 0 takes them out and 200 doubles the strength. Gray 0% and Grayscale are therefore
// different requests: one is a saturation of 0, the other a mode that needs no number.
constexpr MenuEntry kPictureColorMenu[] = {
    {"Full Saturation 100%", "picture.color", R"({"mode":"saturation","saturation":100.0})"},
    {"Muted 50%", "picture.color", R"({"mode":"saturation","saturation":50.0})"},
    {"Gray 0%", "picture.color", R"({"mode":"saturation","saturation":0.0})"},
    {"Vivid 200%", "picture.color", R"({"mode":"saturation","saturation":200.0})"},
    {"Grayscale", "picture.color", R"({"mode":"grayscale"})"},
    {"Sepia", "picture.color", R"({"mode":"sepia"})"},
    {"Washout", "picture.color", R"({"mode":"washout"})"},
};
// A colour cell makes the menu the colour gallery, whose choice is sent as "color".
constexpr MenuEntry kIconColorMenu[] = {
    {"", "picture.iconColor", R"({"color":"000000"})", "000000"},
};
// Percentages are sent as numbers with a decimal point and go from 0 for opaque to 95. The label
// and the parameter of a row are written separately and must be changed together.
constexpr MenuEntry kTransparencyMenu[] = {
    {"0%", "picture.transparency", R"({"percent":0.0})"},   {"15%", "picture.transparency", R"({"percent":15.0})"},
    {"30%", "picture.transparency", R"({"percent":30.0})"}, {"50%", "picture.transparency", R"({"percent":50.0})"},
    {"65%", "picture.transparency", R"({"percent":65.0})"}, {"80%", "picture.transparency", R"({"percent":80.0})"},
    {"95%", "picture.transparency", R"({"percent":95.0})"},
};
// Style names are sent as fixed words in camel case, so the labels can be translated without
// touching what the command receives.
constexpr MenuEntry kPictureStyleMenu[] = {
    {"Simple Frame", "picture.style", R"({"style":"simpleFrame"})"},
    {"Thick Frame", "picture.style", R"({"style":"thickFrame"})"},
    {"Rounded", "picture.style", R"({"style":"rounded"})"},
    {"Soft Edge", "picture.style", R"({"style":"softEdge"})"},
    {"Shadow", "picture.style", R"({"style":"shadow"})"},
};
// Widths in pixels, as the command takes them.
constexpr MenuEntry kPictureBorderMenu[] = {
    {"Thin", "picture.border", R"({"width":2})"},
    {"Medium", "picture.border", R"({"width":4})"},
    {"Thick", "picture.border", R"({"width":8})"},
};

// In the corrections menu, the brightness and contrast rows send both values with the other one at
// 0. Choosing More Contrast thus asks for brightness 0 as well, while the sharpen rows leave both
// out. Labels with a minus sign are split into two strings there, because the digits of 20% would
// otherwise be read into the hex escape.
constexpr CatalogueItem kAdjust[] = {
    {K::LargeDropdown, "picture", "Corrections", "Brightness, contrast and sharpness", "picture.corrections", "{}", 0,
     kCorrectionsMenu},
    {K::LargeDropdown, "picture", "Color", "Saturation and recolor", "picture.color", "{}", 0, kPictureColorMenu},
    {K::LargeDropdown, "icons", "Icon Color", "Recolor a one-color picture, such as an icon", "picture.iconColor",
     "{}", 0, kIconColorMenu},
    {K::LargeDropdown, "picture", "Transparency", "Picture transparency", "picture.transparency", "{}", 0,
     kTransparencyMenu},
    {K::SmallButton, "picture", "Change", "Change Picture", "ui.changePicture", "{}", 1},
    {K::SmallButton, "picture", "Reset", "Reset Picture", "picture.reset", "{}", 1},
};
// Styles and Border each go through their own command and menu. No row in either menu has a check
// key, so the style or width in force is not marked.
constexpr CatalogueItem kPictureStyles[] = {
    {K::LargeDropdown, "picture", "Styles", "Frames and effects", "picture.style", "{}", 0, kPictureStyleMenu},
    {K::LargeDropdown, "picture", "Border", "Picture border", "picture.border", "{}", 0, kPictureBorderMenu},
};
// Used by both Picture Format and Shape Format, so a change here shows on both tabs. The button
// runs view.altTextPane and is lit by the flag of the same name.
constexpr CatalogueItem kAltText[] = {
    {K::LargeButton, "altText", "Alt\nText", "", "view.altTextPane", "{}", 0, {}, S::Flag, "view.altTextPane"},
};
// Shared by the picture and shape tabs. Unlike the Arrange group on the Layout tab, the small
// items have visible labels and stand in the order Rotate, Align, Group. The menus are the same
// arrays in both places.
constexpr CatalogueItem kObjectArrange[] = {
    {K::LargeButton, "position", "Position", "", "arrange.position"},
    {K::LargeDropdown, "wrapText", "Wrap\nText", "Wrap Text", "arrange.wrapText", "{}", 0, kWrapTextMenu},
    {K::SmallDropdown, "rotate", "Rotate", "Rotate", "arrange.rotate", "{}", 1, kRotateMenu},
    {K::SmallButton, "align", "Align", "Align", "arrange.align", "{}", 1},
    {K::SmallDropdown, "group", "Group", "Group", "arrange.group", "{}", 1, kGroupMenu},
};
// The Size groups: a width and a height field for the selected object, in points. The picture's
// and the shape's stand in rows (the `column` is the row): the size, then the picture's crop and
// its alternative text, or the shape's rotation.
constexpr CatalogueItem kPictureSize[] = {
    {K::SizeField, "", "W:", "", "picture.size", "{}", 1, {}, S::None, "picture.width"},
    {K::SizeField, "", "H:", "", "picture.size", "{}", 1, {}, S::None, "picture.height"},
    // The icon set has no crop drawing; the Size group's own icon stands in.
    {K::SmallButton, "size", "Crop", "Crop", "ui.crop", "{}", 2, {}, S::Flag, "picture.cropMode"},
    {K::CropField, "", "L", "", "picture.crop", "{}", 2, {}, S::None, "crop.left"},
    {K::CropField, "", "T", "", "picture.crop", "{}", 2, {}, S::None, "crop.top"},
    {K::CropField, "", "R", "", "picture.crop", "{}", 2, {}, S::None, "crop.right"},
    {K::CropField, "", "B", "", "picture.crop", "{}", 2, {}, S::None, "crop.bottom"},
    // Every edge goes back to 0, also those never cropped.
    {K::SmallButton, "", "Reset", "Reset Crop", "picture.crop", R"({"left":0,"top":0,"right":0,"bottom":0})", 2},
    {K::AltTextField, "", "Alt:", "", "picture.altText", "{}", 3, {}, S::None, "picture.altText"},
};
// The shape's fields run picture.size, the command the picture's fields use; the key in the last
// field is what tells them apart, shape.width against picture.width. Rotation has its own command
// and stands in row 2.
constexpr CatalogueItem kShapeSize[] = {
    {K::SizeField, "", "W:", "", "picture.size", "{}", 1, {}, S::None, "shape.width"},
    {K::SizeField, "", "H:", "", "picture.size", "{}", 1, {}, S::None, "shape.height"},
    {K::RotationField, "", "Rotation:", "", "arrange.rotation", "{}", 2, {}, S::None, "shape.rotation"},
};
// The chart's fields read height first.
constexpr CatalogueItem kChartSize[] = {
    {K::SizeField, "", "H:", "", "picture.size", "{}", 1, {}, S::None, "chart.height"},
    {K::SizeField, "", "W:", "", "picture.size", "{}", 1, {}, S::None, "chart.width"},
};
constexpr CatalogueItem kSmartArtSize[] = {
    {K::SizeField, "", "W:", "", "picture.size", "{}", 1, {}, S::None, "smartArt.width"},
    {K::SizeField, "", "H:", "", "picture.size", "{}", 1, {}, S::None, "smartArt.height"},
};

// The Size group asks for rows, so the number in its items is read as a row: 1 for the size, 2 for
// the crop and 3 for the alternative text. The other groups keep the default arrangement. Leaving
// out GroupArrangement::Rows would turn those numbers back into columns.
constexpr CatalogueGroup kPictureFormat[] = {
    {"Adjust", "picture", "", "{}", kAdjust},
    {"Picture Styles", "picture", "", "{}", kPictureStyles},
    {"Accessibility", "altText", "", "{}", kAltText},
    {"Arrange", "position", "", "{}", kObjectArrange},
    {"Size", "size", "", "{}", kPictureSize, GroupArrangement::Rows},
};

// The menus are drawn by the bodies named at the end of the items, so the entry lists are left
// empty. The items still name their command, which gives them something to be tested against. The
// three small items share column 1.
constexpr CatalogueItem kShapeStyles[] = {
    {K::SmallDropdown, "shading", "Shape Fill", "Shape Fill", "shape.fill", "{}", 1, {}, S::None, {}, {},
     MenuBody::ShapeFill},
    {K::SmallDropdown, "pen", "Shape Outline", "Shape Outline", "shape.outline", "{}", 1, {}, S::None, {}, {},
     MenuBody::ShapeOutline},
    {K::SmallDropdown, "shapeEffects", "Shape Effects", "Shadow, glow and soft edges", "shape.effects", "{}", 1, {},
     S::None, {}, {}, MenuBody::ShapeEffects},
};
// The WordArt group's buttons have no command of their own: their menus' rows name what they run.
constexpr MenuEntry kWordArtStyleRuns[] = {{"WordArt Styles", "wordArt.style"}};
// Serves both Text Fill and Text Outline, as the two run the same command and differ only in the
// body they draw.
constexpr MenuEntry kTextEffectRuns[] = {{"Text Effects", "format.textEffects"}};
// Lists two commands because the one menu reaches both: the effects themselves and the transform.
constexpr MenuEntry kTransformRuns[] = {{"Text Effects", "format.textEffects"}, {"Transform", "wordArt.transform"}};
// The entry list says what a menu may run and the body says what it draws, so both fields are
// filled. If a body starts to run another command, that command has to be added to its list as
// well. Text Fill and Text Outline share a list and are told apart by their bodies.
constexpr CatalogueItem kWordArtStyles[] = {
    {K::LargeDropdown, "wordArt", "Styles", "WordArt Styles", "", "{}", 0, kWordArtStyleRuns, S::None, {}, {},
     MenuBody::WordArtStyles},
    {K::SmallDropdown, "fontcolor", "Text Fill", "Text Fill", "", "{}", 1, kTextEffectRuns, S::None, {}, {},
     MenuBody::TextFill},
    {K::SmallDropdown, "pen", "Text Outline", "Text Outline", "", "{}", 1, kTextEffectRuns, S::None, {}, {},
     MenuBody::TextOutline},
    {K::SmallDropdown, "effects", "Text Effects", "Text Effects", "", "{}", 1, kTransformRuns, S::None, {}, {},
     MenuBody::TextEffects},
};
// Create Link waits for the text box to link to, checked while it waits; on a linked text box the
// button is Break Link instead (`linked_text_box_item`).
constexpr CatalogueItem kShapeText[] = {
    {K::SmallDropdown, "textDirection", "Text Direction", "Text Direction", "shape.textDirection", "{}", 1},
    {K::SmallDropdown, "alignText", "Align Text", "Align Text", "shape.alignText", "{}", 1},
    {K::SmallButton, "link", "Create Link", "Create Link", "ui.linkTextBox", "{}", 1, {}, S::Flag,
     "textBox.linkPending"},
};
// Kept outside the tables because it takes the place of another item and is not shown beside it.
// It has the icon and the column of Create Link, so the button stays in its place when they change
// over, but no state key.
constexpr CatalogueItem kBreakLink{K::SmallButton, "link", "Break Link", "Break Link", "shape.breakLink", "{}", 1};
// The canvas's sizes; the scales follow Fit and Expand in the one menu.
constexpr MenuEntry kDrawingCanvasMenu[] = {
    {"Fit", "canvas.fit"},
    {"Expand", "canvas.expand"},
    {"50%", "canvas.scale", R"({"factor":0.5})"},
    {"75%", "canvas.scale", R"({"factor":0.75})"},
    {"125%", "canvas.scale", R"({"factor":1.25})"},
    {"150%", "canvas.scale", R"({"factor":1.5})"},
    {"200%", "canvas.scale", R"({"factor":2.0})"},
};
// The item has no command; its rows name canvas.fit, canvas.expand and canvas.scale. The scale is
// a factor and not a percentage: 75% sends 0.75 and 200% sends 2.0.
constexpr CatalogueItem kDrawingCanvas[] = {
    {K::LargeDropdown, "canvas", "Drawing\nCanvas", "Drawing Canvas", "", "{}", 0, kDrawingCanvasMenu},
};
// Accessibility and Arrange are the same item tables that Picture Format uses. Size is laid out in
// rows, so the rotation field, numbered 2, goes on the second row under width and height.
constexpr CatalogueGroup kShapeFormat[] = {
    {"Shape Styles", "shading", "", "{}", kShapeStyles},
    {"Accessibility", "altText", "", "{}", kAltText},
    {"Drawing Canvas", "canvas", "", "{}", kDrawingCanvas},
    {"WordArt Styles", "wordArt", "", "{}", kWordArtStyles},
    {"Text", "textDirection", "", "{}", kShapeText},
    {"Arrange", "position", "", "{}", kObjectArrange},
    {"Size", "size", "", "{}", kShapeSize, GroupArrangement::Rows},
};

// ---- Chart Design and SmartArt Design ----------------------------------------------------------

// Choosing the checked "Above Chart" again takes the title away, as a check entry does.
constexpr MenuEntry kChartTitleMenu[] = {
    {"None", "chart.title", R"({"text":null})", {}, "!chart.title"},
    {"Above Chart", "chart.title", "{}", {}, "chart.title"},
};
// None has a key of its own, chart.legend.none, and is not written as a negation. The word after
// chart.legend. equals the position sent, so "left" pairs with chart.legend.left, and a new
// position needs both.
constexpr MenuEntry kLegendMenu[] = {
    {"None", "chart.legend", R"({"pos":"none"})", {}, "chart.legend.none"},
    {"Right", "chart.legend", R"({"pos":"right"})", {}, "chart.legend.right"},
    {"Top", "chart.legend", R"({"pos":"top"})", {}, "chart.legend.top"},
    {"Left", "chart.legend", R"({"pos":"left"})", {}, "chart.legend.left"},
    {"Bottom", "chart.legend", R"({"pos":"bottom"})", {}, "chart.legend.bottom"},
};
// One key serves both rows, negated for None, so exactly one of them is checked. The values sent
// are explicit booleans: choosing Show twice asks for labels both times and does not switch them
// off.
constexpr MenuEntry kDataLabelsMenu[] = {
    {"None", "chart.dataLabels", R"({"on":false})", {}, "!chart.dataLabels"},
    {"Show", "chart.dataLabels", R"({"on":true})", {}, "chart.dataLabels"},
};
// The three items have no command and depend on their rows. Legend and Data Labels share the icon
// name "labels", so the icon cannot be used to tell them apart.
constexpr CatalogueItem kChartLayouts[] = {
    {K::LargeDropdown, "chartTitle", "Chart\nTitle", "Chart Title", "", "{}", 0, kChartTitleMenu},
    {K::LargeDropdown, "labels", "Legend", "Legend", "", "{}", 0, kLegendMenu},
    {K::LargeDropdown, "labels", "Data\nLabels", "Data Labels", "", "{}", 0, kDataLabelsMenu},
};
// The label has a line break for the large button, and the tooltip repeats it in one line.
constexpr CatalogueItem kChartType[] = {
    {K::LargeButton, "chart", "Change\nChart Type", "Change Chart Type", "chart.type"},
};
// Uses the general table icon for the chart's data.
constexpr CatalogueItem kChartData[] = {
    {K::LargeButton, "table", "Edit\nData", "Edit Data", "chart.editData"},
};
// The Size group does not ask for rows, unlike those for pictures and shapes, so the 1 in its two
// fields is a column and they stand together in it.
constexpr CatalogueGroup kChartDesign[] = {
    {"Chart Layouts", "chart", "", "{}", kChartLayouts},
    {"Data", "table", "", "{}", kChartData},
    {"Type", "chart", "", "{}", kChartType},
    {"Size", "size", "", "{}", kChartSize},
};

// The key is smartArt.layout. followed by the word that is sent, so the two have to be changed
// together. The item that shows these rows also names a body, SmartArtLayouts, which draws the
// choice.
constexpr MenuEntry kSmartArtLayoutMenu[] = {
    {"Basic List", "smartArt.layout", R"({"layout":"basicList"})", {}, "smartArt.layout.basicList"},
    {"Process", "smartArt.layout", R"({"layout":"process"})", {}, "smartArt.layout.process"},
    {"Cycle", "smartArt.layout", R"({"layout":"cycle"})", {}, "smartArt.layout.cycle"},
    {"Hierarchy", "smartArt.layout", R"({"layout":"hierarchy"})", {}, "smartArt.layout.hierarchy"},
    {"Pyramid", "smartArt.layout", R"({"layout":"pyramid"})", {}, "smartArt.layout.pyramid"},
    {"Radial", "smartArt.layout", R"({"layout":"radial"})", {}, "smartArt.layout.radial"},
    {"Matrix", "smartArt.layout", R"({"layout":"matrix"})", {}, "smartArt.layout.matrix"},
    {"Venn", "smartArt.layout", R"({"layout":"venn"})", {}, "smartArt.layout.venn"},
};
// The command is spelt smartArt.colors, and so are the keys; only the name of this array and of
// the menu body use the other spelling. A key written with "colours" would not match the rest.
constexpr MenuEntry kSmartArtColoursMenu[] = {
    {"Accent 1", "smartArt.colors", R"({"variant":"accent1"})", {}, "smartArt.colors.accent1"},
    {"Accent 2", "smartArt.colors", R"({"variant":"accent2"})", {}, "smartArt.colors.accent2"},
    {"Accent 3", "smartArt.colors", R"({"variant":"accent3"})", {}, "smartArt.colors.accent3"},
    {"Accent 4", "smartArt.colors", R"({"variant":"accent4"})", {}, "smartArt.colors.accent4"},
    {"Accent 5", "smartArt.colors", R"({"variant":"accent5"})", {}, "smartArt.colors.accent5"},
    {"Accent 6", "smartArt.colors", R"({"variant":"accent6"})", {}, "smartArt.colors.accent6"},
    {"Colorful", "smartArt.colors", R"({"variant":"colorful"})", {}, "smartArt.colors.colorful"},
};
// Add Shape is the large button. Promote and Demote share their icons with the outlining tools but
// run smartArt commands. Text Pane uses one name, smartArt.textPane, both as its command and as
// the key that lights it.
constexpr CatalogueItem kCreateGraphic[] = {
    {K::LargeButton, "plus", "Add\nShape", "", "smartArt.addShape"},
    {K::SmallButton, "promote", "Promote", "Promote", "smartArt.promote", "{}", 1},
    {K::SmallButton, "demote", "Demote", "Demote", "smartArt.demote", "{}", 1},
    {K::SmallButton, "navPane", "Text Pane", "Text Pane", "smartArt.textPane", "{}", 1, {}, S::Flag,
     "smartArt.textPane"},
};
// No command is set on the item, so what it can run is found in the rows of its entry list. The
// body named last decides how the choices look.
constexpr CatalogueItem kSmartArtLayouts[] = {
    {K::LargeDropdown, "smartArt", "Change\nLayout", "Change Layout", "", "{}", 0, kSmartArtLayoutMenu, S::None, {},
     {}, MenuBody::SmartArtLayouts},
};
// Built like the layouts item, with the colour list and its own body.
constexpr CatalogueItem kSmartArtStyles[] = {
    {K::LargeDropdown, "colors", "Change\nColors", "Change Colors", "", "{}", 0, kSmartArtColoursMenu, S::None, {},
     {}, MenuBody::SmartArtColours},
};
// Borrows the undo icon but runs smartArt.reset, which is a command of its own and not a step back
// in the history.
constexpr CatalogueItem kSmartArtReset[] = {
    {K::LargeButton, "undo", "Reset\nGraphic", "", "smartArt.reset"},
};
// The Size group holds the smartArt fields in the default arrangement, as the chart tab does with
// its own.
constexpr CatalogueGroup kSmartArtDesign[] = {
    {"Create Graphic", "smartArt", "", "{}", kCreateGraphic},
    {"Layouts", "smartArt", "", "{}", kSmartArtLayouts},
    {"SmartArt Styles", "colors", "", "{}", kSmartArtStyles},
    {"Reset", "undo", "", "{}", kSmartArtReset},
    {"Size", "size", "", "{}", kSmartArtSize},
};

// Gathers the tabs into the one table that is handed out. The arrays named here must be defined
// earlier in the file. A group table that is not listed compiles but shows on no tab, so a new tab
// needs its row here. The contextual tabs, such as Picture Format, stand in the same table with no
// mark to set them apart, so telling them from the others is left to the reader of the table.
constexpr CatalogueTab kFurtherTabs[] = {
    {"Layout", kLayout},
    {"References", kReferences},
    {"Mailings", kMailings},
    {"Review", kReview},
    {"View", kView},
    {"Language", kLanguage},
    {"Help", kHelp},
    {"Developer", kDeveloper},
    {"Zotero", kZotero},
    {"Outlining", kOutlining},
    {"Header & Footer", kHeaderFooterTab},
    {"Equation", kEquation},
    {"Table Design", kTableDesign},
    {"Table Layout", kTableLayout},
    {"Picture Format", kPictureFormat},
    {"Shape Format", kShapeFormat},
    {"Chart Design", kChartDesign},
    {"SmartArt Design", kSmartArtDesign},
};

}

// The span looks into a constexpr array that lasts as long as the program, so callers may keep it
// and need not copy or free anything.
std::span<const CatalogueTab> further_catalogue_tabs() { return kFurtherTabs; }

// Returns a reference to the one shared item, which is constant and outlives its callers. It is
// needed because kBreakLink stands in no group and cannot be found through the tab table.
const CatalogueItem& break_link_item() { return kBreakLink; }

// Gives the same rows that the Review and Language tabs show, so a menu built elsewhere stays in
// step with them. The span remains valid for the life of the program.
std::span<const MenuEntry> language_menu_entries() { return kLanguageMenu; }

}
