// The Symbol and Field dialogs in the window's own frames, driven
// through the control channel: opened from the ribbon and by name, their controls set at the
// rectangles the frame reports, OK as one undo step, Cancel and Escape changing nothing, hostile typed
// values refused, and the Arabic interface mirrored. Screenshots are kept in the test output.

#include "display_insert_dialogs_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace insert_dialogs_window_fixtures;

// Exercises the Symbol and Field dialogs by setting their controls and reading the result from
// three places: the open dialog's form, the document's text and the undo depth. A control changes
// only the form; confirming writes to the document and adds one undo step. The Symbol dialog stays
// open after an insertion, so its checks build on one another and on the caret's advance, while
// the Field dialog closes and is opened anew for each part. Both tests end by switching the open
// dialog to Arabic, comparing left edges, and returning to English.
TEST_F(InsertDialogsInWindow, SymbolDialogInsertsFromTheGridTheCodeAndTheSpecialCharacters)
{
    start_with("ab");
    control("ui.tab", json::Value::object({{"tab", "Insert"}}));
    (void)settle();
    click("insert.symbol");
    click("menu:ui.dialog:More Symbols\xe2\x80\xa6");
    ASSERT_EQ(open_dialog(), "symbol") << "the ribbon's Symbol opens the dialog";
    EXPECT_EQ(form("tab")->u64(), 0U);
    // 0x21 is the exclamation mark, the character right after the space; the code field shows it
    // padded to four hexadecimal digits.
    EXPECT_EQ(form("selected")->u64(), 0x21U) << "the first printable character of the caret font";
    EXPECT_EQ(form("code")->str(), "0021");
    keep_screenshot("symbol");

    // Each control, then what it leaves in the form or the document.
    const std::size_t before = undo_depth();
    // Cells are named by their code in hexadecimal, so 0041 is the letter A.
    click("dialog:symbol.cell.0041");
    EXPECT_EQ(form("selected")->u64(), 0x41U);
    EXPECT_EQ(form("code")->str(), "0041");
    click("dialog:insert.confirm");
    ASSERT_EQ(open_dialog(), "symbol") << "Insert leaves the dialog open";
    EXPECT_EQ(undo_depth(), before + 1) << "one insertion is one undo step";
    EXPECT_NE(document_text().find("abA"), std::string::npos) << document_text();

    // The U+ prefix and small letters are both accepted: U+00e9 is read as 0xE9.
    retype("dialog:symbol.code", "U+00e9");
    EXPECT_EQ(form("selected")->u64(), 0xE9U) << "a typed code selects its character";
    // These fail in different ways: -5, 1e9z and abc! hold characters that are not hexadecimal
    // digits, D800 is a surrogate, 110000 lies one past the last Unicode code point 10FFFF, and U+
    // has no digits at all.
    for (std::string_view hostile : {"-5", "1e9z", "abc!", "D800", "110000", "U+"}) {
        SCOPED_TRACE(hostile);
        retype("dialog:symbol.code", hostile);
        EXPECT_EQ(form("selected")->u64(), 0xE9U) << "an unusable code changes nothing";
        EXPECT_EQ(form("code")->str(), hostile) << "and the field keeps what was typed";
    }
    // The searches below are binary, so they rely on this list being sorted in ascending order.
    const std::vector<char32_t> face = installed_font_code_points(form("textFont")->str());
    const auto has = [&](char32_t c) { return std::binary_search(face.begin(), face.end(), c); };
    // Tried only when the face has the character. Typing e9 afterwards brings the selection back
    // to 0xE9, so the checks that follow hold whether or not this branch ran.
    if (has(0x1E9)) {
        retype("dialog:symbol.code", "1e9");
        EXPECT_EQ(form("selected")->u64(), 0x1E9U) << "1e9 is hexadecimal for U+01E9";
        retype("dialog:symbol.code", "e9");
    }
    // Every character is a valid hexadecimal digit, but the number is far too large; it must be
    // refused without wrapping round to some other character.
    retype("dialog:symbol.code", std::string(10000, '7'));
    EXPECT_EQ(form("selected")->u64(), 0xE9U);
    click("dialog:insert.confirm");
    EXPECT_NE(document_text().find("abA\u00E9"), std::string::npos) << document_text();
    // The newest symbol comes first, so é, inserted last, is at 0 and A at 1.
    const std::vector<RecentSymbol> recent = recent_symbols(app->state);
    ASSERT_GE(recent.size(), 2U);
    EXPECT_EQ(recent[0].ch, "\u00E9");
    EXPECT_EQ(recent[1].ch, "A");
    click_alone("dialog:symbol.recent.1");
    EXPECT_EQ(form("selected")->u64(), 0x41U) << "a recent symbol selects its character";
    click("dialog:symbol.subset");
    click("dialog:symbol.subset.Latin-1 Supplement");
    // The block starts at U+0080, so the first character of the face at or above it is the one
    // expected, whichever characters the face lacks.
    const char32_t latin1 = *std::lower_bound(face.begin(), face.end(), char32_t{0x80});
    EXPECT_EQ(form("selected")->u64(), latin1) << "the block's first character of the face";

    // A double click inserts at once.
    const std::size_t with_two = undo_depth();
    const std::string cell = "dialog:symbol.cell." + symbol_hex(latin1);
    click_alone(cell);
    click(cell, 2);
    // The clicks that came before the insertion add nothing to the undo depth; only the double
    // click does.
    EXPECT_EQ(undo_depth(), with_two + 1);
    EXPECT_EQ(open_dialog(), "symbol");

    // Another face: the grid is rebuilt from its characters and inserting names the face.
    click("dialog:symbol.font");
    // The font may not be installed, in which case its entry is absent and this part is passed
    // over.
    const std::optional<WidgetRecord> amiri = widget("dialog:symbol.font.Amiri");
    if (amiri) {
        click("dialog:symbol.font.Amiri");
        EXPECT_EQ(form("font")->str(), "Amiri");
        click("dialog:symbol.subset");
        click("dialog:symbol.subset.Arabic");
        // The Arabic block runs from U+0600 to U+06FF. Which character comes first depends on the
        // face, so only the range is checked.
        const std::uint64_t arabic_char = form("selected")->u64();
        EXPECT_GE(arabic_char, 0x600U);
        EXPECT_LE(arabic_char, 0x6FFU);
        click("dialog:insert.confirm");
        EXPECT_EQ(recent_symbols(app->state).front().font, "Amiri");
        click("dialog:symbol.font");
        click("dialog:symbol.font.normal");
        // The normal text entry is kept as an empty font name.
        EXPECT_EQ(form("font")->str(), "");
    } else {
        // Closes only the open font list; the dialog itself is needed for the special characters
        // below.
        key("Escape");
    }

    // The special characters: Insert at once gives an em dash; the nonbreaking space runs its own
    // command and joins the recent symbols without a font.
    click("dialog:symbol.tab.special");
    EXPECT_EQ(form("tab")->u64(), 1U);
    keep_screenshot("symbol-special");
    click("dialog:insert.confirm");
    EXPECT_NE(document_text().find("\u2014"), std::string::npos);
    click_alone("dialog:symbol.special.7");
    click("dialog:symbol.special.7", 2);
    EXPECT_EQ(recent_symbols(app->state).front(), (RecentSymbol{"\u00A0", ""}));
    // The dash was inserted just before, so the two must stand side by side in the text.
    EXPECT_NE(document_text().find("\u2014\u00A0"), std::string::npos) << document_text();

    // Close and Escape close without inserting.
    const std::size_t inserted = undo_depth();
    click("dialog:insert.cancel");
    EXPECT_EQ(open_dialog(), "(none)");
    // This name opens the same dialog as symbol does, but on its second page.
    run("ui.dialog", json::Value::object({{"name", "specialCharacters"}}));
    ASSERT_EQ(open_dialog(), "symbol");
    EXPECT_EQ(form("tab")->u64(), 1U);
    EXPECT_EQ(form("special")->u64(), 0U) << "each opening starts on the em dash";
    key("Escape");
    EXPECT_EQ(open_dialog(), "(none)");
    EXPECT_EQ(undo_depth(), inserted);

    run("ui.dialog", json::Value::object({{"name", "symbol"}}));
    // The nonbreaking space was inserted last, so it is selected if the text font has it;
    // otherwise the selection falls back to the first printable character.
    EXPECT_EQ(form("selected")->u64(), has(0xA0) ? 0xA0U : 0x21U) << "the newest recent symbol, when the face has it";
    arabic(true);
    keep_screenshot("symbol-ar");
    const std::optional<WidgetRecord> symbols = widget("dialog:symbol.tab.symbols");
    const std::optional<WidgetRecord> special = widget("dialog:symbol.tab.special");
    ASSERT_TRUE(symbols && special);
    EXPECT_GT(symbols->rect.min.x, special->rect.min.x) << "the page buttons read from the right";
    const std::optional<WidgetRecord> insert = widget("dialog:insert.confirm");
    const std::optional<WidgetRecord> close = widget("dialog:insert.cancel");
    ASSERT_TRUE(insert && close);
    EXPECT_GT(insert->rect.min.x, close->rect.min.x);
    key("Escape");
    arabic(false);
}

// Walks the Field dialog from its menu entry to the code stored in the paragraph, then tries the
// codes view, a document changed behind the dialog, and the mirrored layout.
TEST_F(InsertDialogsInWindow, FieldDialogBuildsItsCodeAndInsertsItAsOneStep)
{
    start_with("Page ");
    control("ui.tab", json::Value::object({{"tab", "Insert"}}));
    (void)settle();
    click("insert.quickParts");
    click("menu:insert.field:Field\u2026");
    ASSERT_EQ(open_dialog(), "field") << "Quick Parts › Field… opens the dialog";
    EXPECT_EQ(form("name")->str(), "DATE");
    keep_screenshot("field");
    key("Escape");
    EXPECT_EQ(open_dialog(), "(none)");

    const std::size_t before = undo_depth();
    run("ui.dialog", json::Value::object({{"name", "field"}}));
    ASSERT_EQ(open_dialog(), "field");
    // One click and what it must leave: the form's entry under key, written as compact JSON, has
    // to equal expected.
    struct Step {
        std::string_view control;
        std::string_view typed;
        std::string_view key;
        std::string_view expected;
    };
    // The rows run in order on one open dialog and lean on those before. STYLEREF is picked after
    // its category is chosen, and the switches add up from w to wl. A row that only opens a
    // drop-down shows the value it holds, so the empty number format after PAGE proves that ROMAN,
    // chosen for SEQ, was not carried over.
    const Step steps[] = {
        {"dialog:field.name.TIME", "", "dateFormat", "\"h:mm am/pm\""},
        {"dialog:field.date.yyyy-MM-dd", "", "dateFormat", "\"yyyy-MM-dd\""},
        {"dialog:field.category", "", "category", "\"(All)\""},
        {"dialog:field.category.Links and References", "", "category", "\"Links and References\""},
        {"dialog:field.name.STYLEREF", "", "name", "\"STYLEREF\""},
        {"dialog:field.switch.w", "", "styleSwitches", "\"w\""},
        {"dialog:field.switch.l", "", "styleSwitches", "\"wl\""},
        {"dialog:field.category", "", "category", "\"Links and References\""},
        {"dialog:field.category.Numbering", "", "category", "\"Numbering\""},
        {"dialog:field.name.SEQ", "", "target", "\"Figure\""},
        {"dialog:field.number", "", "numberFormat", "\"\""},
        {"dialog:field.number.ROMAN", "", "numberFormat", "\"ROMAN\""},
        {"dialog:field.name.PAGE", "", "name", "\"PAGE\""},
        {"dialog:field.number", "", "numberFormat", "\"\""},
        {"dialog:field.number.roman", "", "numberFormat", "\"roman\""},
        {"dialog:field.preserve", "", "preserve", "false"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.control);
        click(s.control);
        if (!s.typed.empty())
            type(s.typed);
        EXPECT_EQ(form(s.key)->to_compact(), s.expected);
    }
    keep_screenshot("field-edited");
    click("dialog:insert.confirm");
    ASSERT_EQ(open_dialog(), "(none)");
    EXPECT_EQ(undo_depth(), before + 1) << "OK is one undo step";
    auto para = engine::execute(app->state.session, "document.paragraph", json::Value::object({{"path", json::Value::array({0})}}));
    ASSERT_TRUE(para) << para.error().message();
    // The paragraph is searched as JSON, where a backslash is doubled, and the C++ literal doubles
    // it again: four backslashes here stand for the single one in the field's code.
    EXPECT_NE(para->to_compact().find("PAGE \\\\* roman"), std::string::npos) << para->to_compact();

    // The codes view: a code typed by hand, and one too long to insert.
    run("ui.dialog", json::Value::object({{"name", "field"}}));
    click("dialog:field.codes");
    EXPECT_TRUE(form("codes")->boolean());
    // The untouched form gives the field's name, its date format after \@ and the MERGEFORMAT
    // switch, which goes with the preserve box that the first insertion had unticked.
    EXPECT_EQ(form("code")->str(), "DATE \\@ \"M/d/yyyy\" \\* MERGEFORMAT");
    retype("dialog:field.code", std::string(5000, 'x'));
    keep_screenshot("field-too-long");
    click("dialog:insert.confirm");
    EXPECT_EQ(open_dialog(), "field") << "OK is disabled for a code over 4096 bytes";
    // The key is a second way to accept the dialog, so the length limit has to hold there as well.
    key("Enter");
    EXPECT_EQ(open_dialog(), "field") << "Enter too";
    // The codes view keeps typed text as it is; none of these is inserted, as the dialog is
    // cancelled next.
    for (std::string_view hostile : {"-5", "1e9", "abc"}) {
        SCOPED_TRACE(hostile);
        retype("dialog:field.code", hostile);
        EXPECT_EQ(form("code")->str(), hostile);
    }
    click("dialog:insert.cancel");
    EXPECT_EQ(open_dialog(), "(none)");
    EXPECT_EQ(undo_depth(), before + 1) << "Cancel changes nothing";

    // A document changed behind the open dialog is not written into.
    run("ui.dialog", json::Value::object({{"name", "field"}}));
    run("text.insert", json::Value::object({{"text", "!"}}));
    // The insertion behind the dialog is an undo step of its own, so the depth is taken after it
    // and must then stay the same.
    const std::size_t changed = undo_depth();
    click("dialog:insert.confirm");
    ASSERT_EQ(open_dialog(), "field");
    EXPECT_EQ(app->state.dialog->memory.get("message")->str(), "The document or selection changed. Reopen this form.");
    EXPECT_EQ(undo_depth(), changed);
    key("Escape");

    run("ui.dialog", json::Value::object({{"name", "field"}}));
    arabic(true);
    keep_screenshot("field-ar");
    const std::optional<WidgetRecord> names = widget("dialog:field.name.DATE");
    const std::optional<WidgetRecord> preserve = widget("dialog:field.preserve");
    ASSERT_TRUE(names && preserve);
    EXPECT_GT(names->rect.min.x, preserve->rect.min.x) << "the field list is the right column";
    key("Escape");
    arabic(false);
}

}
}
