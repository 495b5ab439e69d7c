// The Symbol and Field forms apart from the window: what each opens with, how its controls change
// it, and the parameters its command gets.

#include "insert_dialogs_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace insert_dialogs_fixtures;

// ---- Symbol -------------------------------------------------------------------------------------

// A face of a few characters; each test names its own family, since the lists are kept by name.
SymbolCharMap few_chars(std::vector<char32_t> chars)
{
    // The list is captured by value because the returned function outlives the argument. It
    // answers with the same characters whatever family it is asked for.
    return [chars](std::string_view) { return chars; };
}

TEST(SymbolForm, BlocksHexTextAndTheSpecialCharacters)
{
    EXPECT_EQ(unicode_blocks().size(), 47U);
    EXPECT_EQ(unicode_block_of(U'A')->name, "Basic Latin");
    EXPECT_EQ(unicode_block_of(0x60C)->name, "Arabic");
    EXPECT_EQ(unicode_block_of(0x1F600)->name, "Emoji and Pictographs");
    EXPECT_EQ(unicode_block_of(0x700), nullptr) << "Syriac is in no row";
    // Padded with zeros to four digits, and longer when the code needs it.
    EXPECT_EQ(symbol_hex(0xE9), "00E9");
    EXPECT_EQ(symbol_hex(0x1F600), "1F600");
    ASSERT_EQ(special_characters().size(), 20U);
    EXPECT_EQ(special_characters()[0].ch, 0x2014U);
    std::vector<std::string_view> commands;
    for (const SpecialCharacter& row : special_characters())
        if (!row.command.empty())
            commands.push_back(row.command);
    // Three of the twenty rows name a command of their own; the others leave it empty.
    EXPECT_EQ(commands, (std::vector<std::string_view>{"text.nbHyphen", "text.optionalHyphen", "text.nbsp"}));
}

TEST(SymbolForm, FirstOpeningSelectsTheFirstPrintableCharacterOfTheCaretFont)
{
    AppState state = state_with_text("x");
    SymbolForm form = new_symbol_form(state, 0);
    EXPECT_FALSE(form.selected) << "no recent symbols yet";
    // An empty font means the font of the text at the caret, whose name is kept apart in textFont.
    // Code that needs a face must fall back from one to the other.
    EXPECT_EQ(form.font, "");
    EXPECT_FALSE(form.textFont.empty());
    form.textFont = "Test Face One";
    refresh_symbol_code_points(form, few_chars({0x20, 0x21, 0x41, 0xE9}));
    // The space at 0x20 is in the face but shows nothing in a grid, so the selection starts at
    // 0x21.
    EXPECT_EQ(form.selected, char32_t{0x21});
    EXPECT_EQ(form.code, "0021");
    EXPECT_EQ(form.scrollToRow, std::size_t{0});

    // The real faces leave out controls, the C1 range and surrogates.
    for (char32_t c : installed_font_code_points(form.textFont)) {
        EXPECT_GE(c, 0x20U);
        EXPECT_FALSE(c >= 0x7F && c <= 0x9F);
    }

    SymbolForm empty;
    empty.textFont = "Test Face Empty";
    refresh_symbol_code_points(empty, few_chars({}));
    EXPECT_FALSE(empty.selected);
    // With nothing selected there is no character to send, and the missing parameters are what the
    // Insert button goes by.
    EXPECT_FALSE(symbol_insert_params(empty)) << "Insert is disabled";
}

TEST(SymbolForm, GlyphMasksCoverTheirGlyphOnTheLine)
{
    // Finds the first and last rows holding a pixel more than half covered. A pixel has four bytes
    // and the fourth is tested. The starting pair {pixels, -1} is left as it is when no pixel
    // counts, so a bottom of -1 means an empty mask.
    const auto coverage_rows = [](const std::vector<std::uint8_t>& mask, int pixels) {
        std::pair<int, int> rows{pixels, -1};
        for (int y = 0; y < pixels; ++y)
            for (int x = 0; x < pixels; ++x)
                if (mask[(static_cast<std::size_t>(y) * static_cast<std::size_t>(pixels) + static_cast<std::size_t>(x)) * 4 + 3] > 128) {
                    rows.first = std::min(rows.first, y);
                    rows.second = std::max(rows.second, y);
                }
        return rows;
    };
    // Both masks have the same size so that their rows can be compared. If each glyph were centred
    // in its own square, the period and the hyphen would end up at the same height.
    const auto dot = symbol_glyph_mask("DejaVu Sans", U'.', 56);
    const auto dash = symbol_glyph_mask("DejaVu Sans", U'-', 56);
    ASSERT_TRUE(dot && dash);
    ASSERT_EQ(dot->size(), 56U * 56 * 4);
    const auto [dot_top, dot_bottom] = coverage_rows(*dot, 56);
    const auto [dash_top, dash_bottom] = coverage_rows(*dash, 56);
    ASSERT_GE(dot_bottom, 0);
    // Rows count downwards, so a larger row number is lower on the line.
    EXPECT_GT(dot_top, dash_bottom) << "a period sits below a hyphen, as on the line";
    EXPECT_FALSE(symbol_glyph_mask("DejaVu Sans", 0x10FFFD, 56)) << "no glyph, no mask";
    EXPECT_FALSE(symbol_glyph_mask("DejaVu Sans", U'A', 0));
}

TEST(SymbolForm, RecentSymbolsOpenTheDialogAndAreKeptOnceEach)
{
    AppState state = state_with_text("x");
    record_recent_symbol(state, "\u00A9", "Test Face Two");
    // The second argument is the tab to open on. Font and selection come from the latest recent
    // symbol, in place of the caret font and no selection.
    SymbolForm form = new_symbol_form(state, 1);
    EXPECT_EQ(form.tab, 1U);
    EXPECT_EQ(form.font, "Test Face Two");
    EXPECT_EQ(form.selected, char32_t{0xA9});
    // Refreshing keeps a selection the face can show and falls back to the first printable
    // character when it cannot, as the next form shows.
    refresh_symbol_code_points(form, few_chars({0x21, 0xA9}));
    EXPECT_EQ(form.selected, char32_t{0xA9}) << "the face has it";
    SymbolForm lacking = new_symbol_form(state, 0);
    lacking.font = "Test Face Three";
    refresh_symbol_code_points(lacking, few_chars({0x30, 0x31}));
    EXPECT_EQ(lacking.selected, char32_t{0x30}) << "the face lacks it";

    // Recording the same pair again adds no second entry. Character and font together identify a
    // symbol, so the same character in "Other" is a new entry and goes to the front.
    record_recent_symbol(state, "\u00A9", "Test Face Two");
    record_recent_symbol(state, "\u00A9", "Other");
    std::vector<RecentSymbol> recent = recent_symbols(state);
    ASSERT_EQ(recent.size(), 2U);
    EXPECT_EQ(recent[0], (RecentSymbol{"\u00A9", "Other"}));
    EXPECT_EQ(recent[1], (RecentSymbol{"\u00A9", "Test Face Two"}));
    for (char32_t c = 0x41; c < 0x41 + kMaxRecentSymbols + 1; ++c)
        record_recent_symbol(state, std::string(1, static_cast<char>(c)), "");
    recent = recent_symbols(state);
    ASSERT_EQ(recent.size(), kMaxRecentSymbols);
    EXPECT_EQ(recent.front().ch, std::string(1, static_cast<char>(0x41 + kMaxRecentSymbols)));
    EXPECT_EQ(recent.back().ch, "B") << "one more symbol than the list keeps dropped the oldest";

    // A settings file of the wrong shape reads as an empty list.
    state.ui.kept.set("recentSymbols", json::Value("not a list"));
    EXPECT_TRUE(recent_symbols(state).empty());
}

TEST(SymbolForm, TypedCodesSelectOnlyCharactersTheFontHas)
{
    SymbolForm form;
    form.textFont = "Test Face Four";
    // The face holds four characters, so a code can be well formed and still be refused.
    refresh_symbol_code_points(form, few_chars({0x21, 0x41, 0xE9, 0x10FFFD}));
    struct Case {
        std::string_view typed;
        bool applied;
    };
    // White space around the code, letter case and any run of "U+" or "+" in front are ignored.
    // D800 is a surrogate and 110000 lies past the last code point. "42", "1e9" and "abc" are
    // valid hexadecimal, read as 0x42, 0x1E9 and 0xABC, and fail because the face lacks those
    // characters.
    const Case cases[] = {
        {"U+00e9", true},   {"u+E9", true},  {"+e9", true},       {"  00E9  ", true}, {"U+U+E9", true},
        {"10FFFD", true},   {"-E9", false},  {"E9G", false},      {"D800", false},    {"110000", false},
        {"", false},        {"+", false},    {"100000000", false}, {"42", false},     {"1e9", false},
        {"abc", false},     {std::string_view("U+"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Set back for each row, since an accepted code moves the selection. No accepted row means
        // 0x21, so a changed selection and an applied code must go together.
        form.selected = 0x21;
        EXPECT_EQ(apply_typed_symbol_code(form, c.typed), c.applied);
        EXPECT_EQ(form.selected != char32_t{0x21}, c.applied);
    }
    const std::string long_code(10000, 'F');
    EXPECT_FALSE(apply_typed_symbol_code(form, long_code));
}

TEST(SymbolForm, SubsetsSelectTheirFirstCharacterAndTheParametersCarryTheFont)
{
    std::vector<char32_t> chars;
    for (char32_t c = 0x21; c < 0x7F; ++c)
        chars.push_back(c);
    chars.push_back(0x60C);
    chars.push_back(0x627);
    SymbolForm form;
    form.textFont = "Test Face Five";
    refresh_symbol_code_points(form, few_chars(chars));
    // Looked up through 0x600, which the face lacks. Choosing the block must select the first of
    // its characters that the face has, 0x60C.
    const UnicodeBlock* arabic = unicode_block_of(0x600);
    ASSERT_TRUE(arabic);
    EXPECT_TRUE(choose_symbol_block(form, *arabic));
    EXPECT_EQ(form.selected, char32_t{0x60C});
    EXPECT_EQ(form.code, "060C");
    // Rows hold 16 characters. 0x21 to 0x7E are 94 characters, so 0x60C has index 94 and lies in
    // row 94 / 16 = 5.
    EXPECT_EQ(form.scrollToRow, std::size_t{(0x7F - 0x21) / 16});
    EXPECT_FALSE(choose_symbol_block(form, *unicode_block_of(0x3040))) << "no Hiragana in the face";

    form.selected = 0xE9;
    // The character is sent as UTF-8 text, not as a code. The font is left out while form.font is
    // empty, so the symbol takes the font of the text around it.
    EXPECT_EQ(symbol_insert_params(form)->to_compact(), "{\"char\":\"\u00E9\"}");
    form.font = "Amiri";
    EXPECT_EQ(symbol_insert_params(form)->to_compact(), "{\"char\":\"\u00E9\",\"font\":\"Amiri\"}");
}

TEST(SymbolForm, OpensByBothNamesAsTheSymbolDialog)
{
    AppState state = state_with_text("x");
    for (std::string_view name : {"symbol", "specialCharacters"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(dialog_name_known(name));
        std::optional<Dialog> dialog = dialog_for_name(state, name);
        ASSERT_TRUE(dialog);
        // The dialog goes by "symbol" whichever name opened it, but its JSON reports "insert" as
        // the dialog and "symbol" as the form. Code reading the JSON has to look at both keys.
        EXPECT_EQ(dialog_name(*dialog), "symbol");
        EXPECT_EQ(insert_dialog_title(*dialog), "Symbol");
        EXPECT_EQ(insert_dialog_width(*dialog), 504);
        const json::Value reported = dialog_to_json(*dialog);
        EXPECT_EQ(reported.get("dialog")->str(), "insert");
        EXPECT_EQ(reported.get("form")->str(), "symbol");
        for (std::string_view key : {"tab", "font", "selected", "code", "special", "textFont"})
            EXPECT_TRUE(reported.get(key)) << key;
        // The tab is where the two names differ: "specialCharacters" opens the same form on its
        // second tab.
        EXPECT_EQ(reported.get("tab")->u64(), name == "symbol" ? 0U : 1U);
        EXPECT_EQ(reported.get("special")->u64(), 0U);
        EXPECT_FALSE(reported.get("codePoints")) << "kept for the dialog alone";
    }
}

// ---- Field --------------------------------------------------------------------------------------

TEST(FieldForm, KindsAndTheCatalogue)
{
    EXPECT_EQ(field_catalogue().size(), 19U);
    EXPECT_EQ(field_categories().size(), 7U);
    EXPECT_EQ(field_date_pictures().size(), 16U);
    EXPECT_EQ(field_kind("TIME"), FieldKind::Date);
    EXPECT_EQ(field_kind("SECTIONPAGES"), FieldKind::Number);
    EXPECT_EQ(field_kind("PAGEREF"), FieldKind::Bookmark);
    EXPECT_EQ(field_kind("TOC"), FieldKind::Contents);
    // A name the exact comparison does not find counts as Plain and is not an error, so a misspelt
    // name loses its options silently.
    EXPECT_EQ(field_kind("page"), FieldKind::Plain) << "names compare exactly";
}

TEST(FieldForm, OpensOnDateAndBuildsTheInstructionsOfEachKind)
{
    AppState state = state_with_text("x");
    const FieldForm opened = new_field_form(state);
    EXPECT_EQ(opened.name, "DATE");
    EXPECT_EQ(opened.category, "(All)");
    EXPECT_TRUE(opened.preserve);
    // "\@" carries the date picture, and "\* MERGEFORMAT" comes from preserve, which is on when
    // the form opens.
    EXPECT_EQ(build_field_code(opened), "DATE \\@ \"M/d/yyyy\" \\* MERGEFORMAT");

    struct Case {
        std::string_view name;
        std::function<void(FieldForm&)> set;
        std::string_view instruction;
    };
    // Bookmark and sequence names are trimmed and each inner run of white space becomes one
    // underscore. Style names are put in quotes, merge field names only when they hold a space,
    // and quotes and backslashes inside a value are dropped. The style switches come out as \l \n
    // although n was toggled first. A blank style name drops its switches too, and TOC leaves out
    // MERGEFORMAT even with preserve on.
    const Case cases[] = {
        {"SEQ", [](FieldForm& f) { f.target = ""; f.numberFormat = "ROMAN"; }, "SEQ Figure \\* ROMAN \\* MERGEFORMAT"},
        {"REF", [](FieldForm& f) { f.target = " my mark "; }, "REF my_mark \\h \\* MERGEFORMAT"},
        {"STYLEREF", [](FieldForm& f) { f.target = "Heading 1"; toggle_style_switch(f, 'n', true); toggle_style_switch(f, 'l', true); },
         "STYLEREF \"Heading 1\" \\l \\n \\* MERGEFORMAT"},
        {"STYLEREF", [](FieldForm& f) { f.target = "  "; toggle_style_switch(f, 'l', true); f.preserve = false; }, "STYLEREF"},
        {"TOC", [](FieldForm&) {}, "TOC \\o \"1-3\" \\h \\z \\u"},
        {"MERGEFIELD", [](FieldForm& f) { f.target = "First Name"; f.preserve = false; }, "MERGEFIELD \"First Name\""},
        {"MERGEFIELD", [](FieldForm& f) { f.target = "Zip"; f.preserve = false; }, "MERGEFIELD Zip"},
        {"DATE", [](FieldForm& f) { f.dateFormat = "\"d\" MMMM"; f.preserve = false; }, "DATE \\@ \"d MMMM\""},
        {"DATE", [](FieldForm& f) { f.dateFormat = "   "; f.preserve = false; }, "DATE"},
        {"SEQ", [](FieldForm& f) { f.target = "Table  of\tdata"; f.preserve = false; }, "SEQ Table_of_data"},
        {"PAGE", [](FieldForm& f) { f.numberFormat = "roman"; }, "PAGE \\* roman \\* MERGEFORMAT"},
        {"NUMWORDS", [](FieldForm&) {}, "NUMWORDS \\* MERGEFORMAT"},
        {"STYLEREF", [](FieldForm& f) { f.target = "A\"b\\c"; f.preserve = false; }, "STYLEREF \"Abc\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.instruction);
        FieldForm form = opened;
        // Must come before c.set: selecting a field resets its target and format, which would wipe
        // out what the row sets.
        select_field(form, c.name);
        c.set(form);
        EXPECT_EQ(build_field_code(form), c.instruction);
    }
}

TEST(FieldForm, SelectingAFieldResetsItsOptions)
{
    AppState state = state_with_text("x");
    FieldForm form = new_field_form(state);
    select_field(form, "TIME");
    EXPECT_EQ(form.dateFormat, "h:mm am/pm");
    form.dateFormat = "yyyy";
    select_field(form, "PAGE");
    EXPECT_EQ(form.dateFormat, "yyyy") << "kept, though unused";
    select_field(form, "DATE");
    // Selecting DATE puts its default picture back and does not take over the "yyyy" left from
    // TIME.
    EXPECT_EQ(form.dateFormat, "M/d/yyyy");
    select_field(form, "SEQ");
    EXPECT_EQ(form.target, "Figure");
    select_field(form, "REF");
    EXPECT_EQ(form.target, "") << "no bookmarks";
    select_field(form, "STYLEREF");
    // Compared without case because the target is filled from the document's own styles, whose
    // spelling may differ.
    EXPECT_TRUE(base::equals_ignore_ascii_case(form.target, "Heading 1")) << form.target;
    toggle_style_switch(form, 'w', true);
    toggle_style_switch(form, 'l', true);
    // The form keeps the switches in the order they were toggled; build_field_code writes them in
    // an order of its own.
    EXPECT_EQ(form.styleSwitches, "wl");
    toggle_style_switch(form, 'w', false);
    EXPECT_EQ(form.styleSwitches, "l");
}

TEST(FieldForm, BookmarksLeaveOutHiddenNamesAndTheListsAreKeptInTheDialog)
{
    AppState state = state_with_text("one two");
    ASSERT_TRUE(engine::execute(state.session, "insert.bookmark", json::Value::object({{"name", "Zeta"}})));
    // A leading underscore marks a hidden bookmark. It exists in the document but must not be
    // offered as a target.
    ASSERT_TRUE(engine::execute(state.session, "insert.bookmark", json::Value::object({{"name", "_Hidden"}})));
    ASSERT_TRUE(engine::execute(state.session, "insert.bookmark", json::Value::object({{"name", "Alpha"}})));
    std::optional<Dialog> dialog = dialog_for_name(state, "field");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog_name(*dialog), "field");
    EXPECT_EQ(insert_dialog_title(*dialog), "Field");
    FieldForm form = field_form_from_dialog(*dialog);
    // Sorted by name, not by insertion: Zeta was added first. The first entry then becomes the
    // default target for PAGEREF.
    EXPECT_EQ(form.bookmarks, (std::vector<std::string>{"Alpha", "Zeta"}));
    select_field(form, "PAGEREF");
    EXPECT_EQ(form.target, "Alpha");
    const json::Value reported = dialog_to_json(*dialog);
    for (std::string_view key : {"category", "name", "dateFormat", "numberFormat", "target", "styleSwitches", "preserve", "codes", "code"})
        EXPECT_TRUE(reported.get(key)) << key;
    // The list stays with the dialog for its controls but is left out of the reported JSON.
    EXPECT_FALSE(reported.get("bookmarks"));
}

TEST(FieldForm, ParametersOfTheCommand)
{
    FieldForm form;
    select_field(form, "MERGEFIELD");
    form.target = "First Name";
    // A merge field also sends the text to show until data is merged, its name between guillemets.
    // The quotes around the name belong to the instruction and are not part of that text.
    EXPECT_EQ(field_insert_params(form)->to_compact(),
              "{\"instr\":\"MERGEFIELD \\\"First Name\\\" \\\\* MERGEFORMAT\",\"result\":\"\u00ABFirst Name\u00BB\"}");
    form.target = "";
    form.preserve = false;
    EXPECT_EQ(field_insert_params(form)->get("result")->str(), "\u00AB\u00BB");
    // From here the typed code is used in place of the instruction built from the controls.
    form.codes = true;
    form.code = "  mergefield Zip \\* Upper ";
    EXPECT_EQ(field_insert_params(form)->get("result")->str(), "\u00ABZip\u00BB") << "a lower-case name is a merge field";
    // The typed code is trimmed but otherwise sent as written, lower case included.
    EXPECT_EQ(field_insert_params(form)->get("instr")->str(), "mergefield Zip \\* Upper");
    form.code = "   ";
    EXPECT_FALSE(field_insert_params(form)) << "an empty code disables OK";
    // After trimming, "PAGE " is 5 bytes and the filler 4091, which makes exactly the 4096
    // allowed. The spaces at both ends show that the limit applies to the trimmed text.
    form.code = " PAGE " + std::string(4096 - 5, 'x') + "  ";
    ASSERT_EQ(std::string(base::trim_whitespace(form.code)).size(), 4096U);
    EXPECT_TRUE(field_insert_params(form));
    form.code += "y";
    EXPECT_FALSE(field_insert_params(form)) << "4097 bytes";
    // Going back to the controls ignores the overlong typed code, which is still in the form. The
    // same length limit then applies to the built instruction.
    form.codes = false;
    select_field(form, "SEQ");
    form.target = std::string(10000, 'n');
    EXPECT_FALSE(field_insert_params(form)) << "a 10,000-character name makes the built code too long";
    form.target = "Table";
    // SEQ sends no "result", unlike a merge field, and there is no MERGEFORMAT because preserve
    // was switched off above and selecting a field leaves it alone.
    EXPECT_EQ(field_insert_params(form)->to_compact(), R"({"instr":"SEQ Table"})");
}

}
}
