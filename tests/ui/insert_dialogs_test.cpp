// The Symbol, Field, multilevel list and Insert Icons forms apart from the window: what each opens
// with, how its controls change it, and the parameters its command gets.

#include "ui/dialogs/dialog_host.h"
#include "ui/dialogs/dialog_openers.h"
#include "ui/dialogs/dialog_state.h"
#include "ui/dialogs/insert/field_dialog.h"
#include "ui/dialogs/insert/icons_dialog.h"
#include "ui/dialogs/insert/insert_dialog.h"
#include "ui/dialogs/insert/symbol_dialog.h"
#include "ui/dialogs/lists/list_levels_dialog.h"

#include "base/utf8.h"
#include "doc/construct.h"
#include "engine/executor.h"
#include "engine/session.h"
#include "ui/frame/app_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace calvera::ui {
namespace {

AppState state_with_text(std::string_view text)
{
    AppState state{engine::session_new(doc::new_document())};
    EXPECT_TRUE(engine::execute(state.session, "text.insert", json::Value::object({{"text", text}})));
    return state;
}

// ---- Symbol -------------------------------------------------------------------------------------

// A face of a few characters; each test names its own family, since the lists are kept by name.
SymbolCharMap few_chars(std::vector<char32_t> chars)
{
    return [chars](std::string_view) { return chars; };
}

TEST(SymbolForm, BlocksHexTextAndTheSpecialCharacters)
{
    EXPECT_EQ(unicode_blocks().size(), 47U);
    EXPECT_EQ(unicode_block_of(U'A')->name, "Basic Latin");
    EXPECT_EQ(unicode_block_of(0x60C)->name, "Arabic");
    EXPECT_EQ(unicode_block_of(0x1F600)->name, "Emoji and Pictographs");
    EXPECT_EQ(unicode_block_of(0x700), nullptr) << "Syriac is in no row";
    EXPECT_EQ(symbol_hex(0xE9), "00E9");
    EXPECT_EQ(symbol_hex(0x1F600), "1F600");
    ASSERT_EQ(special_characters().size(), 20U);
    EXPECT_EQ(special_characters()[0].ch, 0x2014U);
    std::vector<std::string_view> commands;
    for (const SpecialCharacter& row : special_characters())
        if (!row.command.empty())
            commands.push_back(row.command);
    EXPECT_EQ(commands, (std::vector<std::string_view>{"text.nbHyphen", "text.optionalHyphen", "text.nbsp"}));
}

TEST(SymbolForm, FirstOpeningSelectsTheFirstPrintableCharacterOfTheCaretFont)
{
    AppState state = state_with_text("x");
    SymbolForm form = new_symbol_form(state, 0);
    EXPECT_FALSE(form.selected) << "no recent symbols yet";
    EXPECT_EQ(form.font, "");
    EXPECT_FALSE(form.textFont.empty());
    form.textFont = "Test Face One";
    refresh_symbol_code_points(form, few_chars({0x20, 0x21, 0x41, 0xE9}));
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
    EXPECT_FALSE(symbol_insert_params(empty)) << "Insert is disabled";
}

TEST(SymbolForm, GlyphMasksCoverTheirGlyphOnTheLine)
{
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
    const auto dot = symbol_glyph_mask("DejaVu Sans", U'.', 56);
    const auto dash = symbol_glyph_mask("DejaVu Sans", U'-', 56);
    ASSERT_TRUE(dot && dash);
    ASSERT_EQ(dot->size(), 56U * 56 * 4);
    const auto [dot_top, dot_bottom] = coverage_rows(*dot, 56);
    const auto [dash_top, dash_bottom] = coverage_rows(*dash, 56);
    ASSERT_GE(dot_bottom, 0);
    EXPECT_GT(dot_top, dash_bottom) << "a period sits below a hyphen, as on the line";
    EXPECT_FALSE(symbol_glyph_mask("DejaVu Sans", 0x10FFFD, 56)) << "no glyph, no mask";
    EXPECT_FALSE(symbol_glyph_mask("DejaVu Sans", U'A', 0));
}

TEST(SymbolForm, RecentSymbolsOpenTheDialogAndAreKeptOnceEach)
{
    AppState state = state_with_text("x");
    record_recent_symbol(state, "\u00A9", "Test Face Two");
    SymbolForm form = new_symbol_form(state, 1);
    EXPECT_EQ(form.tab, 1U);
    EXPECT_EQ(form.font, "Test Face Two");
    EXPECT_EQ(form.selected, char32_t{0xA9});
    refresh_symbol_code_points(form, few_chars({0x21, 0xA9}));
    EXPECT_EQ(form.selected, char32_t{0xA9}) << "the face has it";
    SymbolForm lacking = new_symbol_form(state, 0);
    lacking.font = "Test Face Three";
    refresh_symbol_code_points(lacking, few_chars({0x30, 0x31}));
    EXPECT_EQ(lacking.selected, char32_t{0x30}) << "the face lacks it";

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
    refresh_symbol_code_points(form, few_chars({0x21, 0x41, 0xE9, 0x10FFFD}));
    struct Case {
        std::string_view typed;
        bool applied;
    };
    const Case cases[] = {
        {"U+00e9", true},   {"u+E9", true},  {"+e9", true},       {"  00E9  ", true}, {"U+U+E9", true},
        {"10FFFD", true},   {"-E9", false},  {"E9G", false},      {"D800", false},    {"110000", false},
        {"", false},        {"+", false},    {"100000000", false}, {"42", false},     {"1e9", false},
        {"abc", false},     {std::string_view("U+"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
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
    const UnicodeBlock* arabic = unicode_block_of(0x600);
    ASSERT_TRUE(arabic);
    EXPECT_TRUE(choose_symbol_block(form, *arabic));
    EXPECT_EQ(form.selected, char32_t{0x60C});
    EXPECT_EQ(form.code, "060C");
    EXPECT_EQ(form.scrollToRow, std::size_t{(0x7F - 0x21) / 16});
    EXPECT_FALSE(choose_symbol_block(form, *unicode_block_of(0x3040))) << "no Hiragana in the face";

    form.selected = 0xE9;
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
        EXPECT_EQ(dialog_name(*dialog), "symbol");
        EXPECT_EQ(insert_dialog_title(*dialog), "Symbol");
        EXPECT_EQ(insert_dialog_width(*dialog), 504);
        const json::Value reported = dialog_to_json(*dialog);
        EXPECT_EQ(reported.get("dialog")->str(), "insert");
        EXPECT_EQ(reported.get("form")->str(), "symbol");
        for (std::string_view key : {"tab", "font", "selected", "code", "special", "textFont"})
            EXPECT_TRUE(reported.get(key)) << key;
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
    EXPECT_EQ(field_kind("page"), FieldKind::Plain) << "names compare exactly";
}

TEST(FieldForm, OpensOnDateAndBuildsTheInstructionsOfEachKind)
{
    AppState state = state_with_text("x");
    const FieldForm opened = new_field_form(state);
    EXPECT_EQ(opened.name, "DATE");
    EXPECT_EQ(opened.category, "(All)");
    EXPECT_TRUE(opened.preserve);
    EXPECT_EQ(build_field_code(opened), "DATE \\@ \"M/d/yyyy\" \\* MERGEFORMAT");

    struct Case {
        std::string_view name;
        std::function<void(FieldForm&)> set;
        std::string_view instruction;
    };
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
    EXPECT_EQ(form.dateFormat, "M/d/yyyy");
    select_field(form, "SEQ");
    EXPECT_EQ(form.target, "Figure");
    select_field(form, "REF");
    EXPECT_EQ(form.target, "") << "no bookmarks";
    select_field(form, "STYLEREF");
    EXPECT_TRUE(base::equals_ignore_ascii_case(form.target, "Heading 1")) << form.target;
    toggle_style_switch(form, 'w', true);
    toggle_style_switch(form, 'l', true);
    EXPECT_EQ(form.styleSwitches, "wl");
    toggle_style_switch(form, 'w', false);
    EXPECT_EQ(form.styleSwitches, "l");
}

TEST(FieldForm, BookmarksLeaveOutHiddenNamesAndTheListsAreKeptInTheDialog)
{
    AppState state = state_with_text("one two");
    ASSERT_TRUE(engine::execute(state.session, "insert.bookmark", json::Value::object({{"name", "Zeta"}})));
    ASSERT_TRUE(engine::execute(state.session, "insert.bookmark", json::Value::object({{"name", "_Hidden"}})));
    ASSERT_TRUE(engine::execute(state.session, "insert.bookmark", json::Value::object({{"name", "Alpha"}})));
    std::optional<Dialog> dialog = dialog_for_name(state, "field");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog_name(*dialog), "field");
    EXPECT_EQ(insert_dialog_title(*dialog), "Field");
    FieldForm form = field_form_from_dialog(*dialog);
    EXPECT_EQ(form.bookmarks, (std::vector<std::string>{"Alpha", "Zeta"}));
    select_field(form, "PAGEREF");
    EXPECT_EQ(form.target, "Alpha");
    const json::Value reported = dialog_to_json(*dialog);
    for (std::string_view key : {"category", "name", "dateFormat", "numberFormat", "target", "styleSwitches", "preserve", "codes", "code"})
        EXPECT_TRUE(reported.get(key)) << key;
    EXPECT_FALSE(reported.get("bookmarks"));
}

TEST(FieldForm, ParametersOfTheCommand)
{
    FieldForm form;
    select_field(form, "MERGEFIELD");
    form.target = "First Name";
    EXPECT_EQ(field_insert_params(form)->to_compact(),
              "{\"instr\":\"MERGEFIELD \\\"First Name\\\" \\\\* MERGEFORMAT\",\"result\":\"\u00ABFirst Name\u00BB\"}");
    form.target = "";
    form.preserve = false;
    EXPECT_EQ(field_insert_params(form)->get("result")->str(), "\u00AB\u00BB");
    form.codes = true;
    form.code = "  mergefield Zip \\* Upper ";
    EXPECT_EQ(field_insert_params(form)->get("result")->str(), "\u00ABZip\u00BB") << "a lower-case name is a merge field";
    EXPECT_EQ(field_insert_params(form)->get("instr")->str(), "mergefield Zip \\* Upper");
    form.code = "   ";
    EXPECT_FALSE(field_insert_params(form)) << "an empty code disables OK";
    form.code = " PAGE " + std::string(4096 - 5, 'x') + "  ";
    ASSERT_EQ(std::string(base::trim_whitespace(form.code)).size(), 4096U);
    EXPECT_TRUE(field_insert_params(form));
    form.code += "y";
    EXPECT_FALSE(field_insert_params(form)) << "4097 bytes";
    form.codes = false;
    select_field(form, "SEQ");
    form.target = std::string(10000, 'n');
    EXPECT_FALSE(field_insert_params(form)) << "a 10,000-character name makes the built code too long";
    form.target = "Table";
    EXPECT_EQ(field_insert_params(form)->to_compact(), R"({"instr":"SEQ Table"})");
}

// ---- Lists --------------------------------------------------------------------------------------

constexpr float kInch = 72;
constexpr float kCm = 28.346457f;

TEST(ListLevelForm, ReadsTheLevelJsonInTheInterfaceUnit)
{
    ListLevelForm form = list_level_form_from_json(json::Value::object({{"start", 70000}}), 0, kInch);
    EXPECT_EQ(form.start, 32767U);
    EXPECT_EQ(list_level_form_from_json(json::Value::object(), 0, kInch).start, 1U);
    form = list_level_form_from_json(json::Value::object({{"indentAt", 28.346457}}), 2, kCm);
    EXPECT_NEAR(form.indentAt, 1, 1e-6);
    EXPECT_FALSE(form.tabOn);
    EXPECT_NEAR(form.tabAt, 1, 1e-6) << "the indent stands in for a missing tab";
    form = list_level_form_from_json(json::Value::object(), 0, kInch);
    EXPECT_TRUE(form.restart);
    EXPECT_EQ(form.restartAfter, 1U) << "level 1 restarts after level 1, never 0";
    form = list_level_form_from_json(json::Value::object({{"restartAfter", 0}}), 4, kInch);
    EXPECT_FALSE(form.restart);
    EXPECT_EQ(form.restartAfter, 4U);
    form = list_level_form_from_json(json::Value::object({{"restartAfter", 200}, {"tabAt", 36}}), 4, kInch);
    EXPECT_EQ(form.restartAfter, 8U);
    EXPECT_TRUE(form.tabOn);
    EXPECT_FLOAT_EQ(form.tabAt, 0.5f);
    form = list_level_form_from_json(json::Value("not an object"), 3, kInch);
    EXPECT_EQ(form, ListLevelForm{.restartAfter = 3});
}

TEST(ListLevelForm, ParametersOfEachLevel)
{
    ListLevelForm form;
    form.restart = true;
    form.restartAfter = 5;
    EXPECT_TRUE(list_level_params(form, 0, kInch).get("restartAfter")->is_null()) << "level 1";
    form.restartAfter = 3;
    EXPECT_TRUE(list_level_params(form, 3, kInch).get("restartAfter")->is_null()) << "the level just above";
    form.restartAfter = 2;
    EXPECT_EQ(list_level_params(form, 3, kInch).get("restartAfter")->u64(), 2U);
    form.restart = false;
    EXPECT_EQ(list_level_params(form, 3, kInch).get("restartAfter")->u64(), 0U);

    form.indentAt = 1;
    EXPECT_DOUBLE_EQ(list_level_params(form, 0, kCm).get("indentAt")->f64(), static_cast<double>(1 * kCm));
    form.indentAt = 0.5f;
    EXPECT_DOUBLE_EQ(list_level_params(form, 0, kInch).get("indentAt")->f64(), 36);
    form.alignedAt = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(list_level_params(form, 0, kInch).get("alignedAt")->is_null());

    form.follow = "space";
    form.tabOn = true;
    form.tabAt = 1;
    EXPECT_TRUE(list_level_params(form, 0, kInch).get("tabAt")->is_null());
    form.follow = "tab";
    EXPECT_DOUBLE_EQ(list_level_params(form, 0, kInch).get("tabAt")->f64(), 72);
    form.font = "   ";
    form.style = "";
    EXPECT_TRUE(list_level_params(form, 0, kInch).get("font")->is_null());
    EXPECT_TRUE(list_level_params(form, 0, kInch).get("style")->is_null());
    form.font = " Amiri ";
    EXPECT_EQ(list_level_params(form, 0, kInch).get("font")->str(), "Amiri");
}

TEST(ListLevelForm, NumberStylesRewriteTheTextAsTheChooserSays)
{
    ListLevelForm form{.text = "\u2022", .format = "bullet"};
    choose_number_format(form, "upperRoman", 3);
    EXPECT_EQ(form.text, "%4.");
    EXPECT_EQ(form.format, "upperRoman");
    form.text = "(%2)";
    choose_number_format(form, "lowerLetter", 1);
    EXPECT_EQ(form.text, "(%2)") << "a placeholder stays";
    choose_number_format(form, "bullet", 1);
    EXPECT_EQ(form.text, "\u2022");
    form = ListLevelForm{.text = "%1.", .format = "decimal"};
    include_level_number(form, 2);
    EXPECT_EQ(form.text, "%1.%2");
    EXPECT_EQ(number_format_label("\u2022"), "\u2022 Bullet");
    EXPECT_EQ(number_format_label(""), "None");
    EXPECT_EQ(list_number_styles().size(), 10U);
}

TEST(ListLevelForm, PositionsRangeOverTheUnit)
{
    const auto [lo_cm, hi_cm] = list_position_range(kCm);
    EXPECT_NEAR(lo_cm, -25.4, 1e-3);
    EXPECT_NEAR(hi_cm, 55.88, 1e-3);
    const auto [lo_pt, hi_pt] = list_position_range(1);
    EXPECT_EQ(lo_pt, -720);
    EXPECT_EQ(hi_pt, 1584);
    ListLevelForm form{.alignedAt = 1.27f};
    EXPECT_NEAR(list_level_params(form, 0, kCm).get("alignedAt")->f64(), 36, 1e-3) << "1.27 cm is about 36 pt";
}

TEST(ListLevelForm, TypedStartValues)
{
    struct Case {
        std::string_view typed;
        std::optional<std::uint32_t> start;
    };
    const Case cases[] = {{"7", 7},       {" 12 ", 12},          {"0", 0},           {"-5", 0},
                          {"99999", 32767}, {"999999999999", 32767}, {"1e9", std::nullopt}, {"abc", std::nullopt},
                          {"", std::nullopt}, {"-", std::nullopt},  {"1.5", std::nullopt}, {"9999999999999", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(parse_list_start(c.typed), c.start);
    }
    EXPECT_FALSE(parse_list_start(std::string(10000, '9')));
}

TEST(ListLevelForm, PreviewNumbers)
{
    ListLevelsDialog record;
    record.levels = {{.text = "%1.", .format = "upperRoman", .start = 0},
                     {.text = "%1.%2", .format = "lowerLetter", .start = 2},
                     {.text = "%1.%2.%3", .format = "lowerRoman", .start = 3, .legal = true},
                     {.text = "%5)", .format = "decimal"}};
    EXPECT_EQ(level_number_text(record, 0), "I.") << "a start of 0 shows as the first number";
    EXPECT_EQ(level_number_text(record, 1), "I.b");
    EXPECT_EQ(level_number_text(record, 2), "1.2.iii") << "legal numbering writes the levels above in decimal";
    EXPECT_EQ(level_number_text(record, 3), "1)") << "a level the record lacks";
    record.levels[3].format = "none";
    EXPECT_EQ(level_number_text(record, 3), "");
}

TEST(ListLevelForm, OpensFromTheCaretListAndRefusesTextsTheListWouldCut)
{
    AppState state = state_with_text("item");
    ASSERT_TRUE(engine::execute(state.session, "para.numbering", json::Value::object()));
    const std::size_t depth = state.session.undo_stack.size();
    std::optional<Dialog> dialog = dialog_for_name(state, "defineList");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(state.session.undo_stack.size(), depth) << "reading the list records nothing";
    EXPECT_EQ(dialog_name(*dialog), "defineList");
    ListLevelsDialog record = list_levels_from_dialog(*dialog);
    ASSERT_EQ(record.levels.size(), 9U);
    EXPECT_EQ(record.levels[0].format, "decimal");
    EXPECT_NE(record.levels[0].text.find("%1"), std::string::npos);
    EXPECT_FALSE(record.styles.empty());
    EXPECT_EQ(list_levels_problem(record), "");
    const json::Value params = list_levels_params(record, kInch);
    ASSERT_EQ(params.get("levels")->as_array()->size(), 9U);

    record.levels[4].font = std::string(10000, 'f');
    EXPECT_EQ(list_levels_problem(record), "The font name is too long.");
    record.levels[4].font = "Amiri";
    record.levels[2].text = std::string(65, '%');
    EXPECT_EQ(list_levels_problem(record), "The number text can hold at most 64 characters.");

    // The record and its JSON form round-trip through the dialog.
    record.level = 6;
    Dialog stored{"defineList"};
    store_list_levels(stored, record);
    const ListLevelsDialog back = list_levels_from_dialog(stored);
    EXPECT_EQ(back.levels, record.levels);
    EXPECT_EQ(back.level, 6U);
    EXPECT_EQ(back.styles, record.styles);
}


// ---- Insert Icons -------------------------------------------------------------------------------

std::vector<std::string_view> listed_ids(std::string_view query, std::string_view category)
{
    std::vector<std::string_view> ids;
    for (const render::IconRecord* icon :
         icons_dialog_results(json::Value::object({{"query", query}, {"category", category}})))
        ids.push_back(icon->name);
    return ids;
}

TEST(IconsForm, QueryWordsAndTheCategoryTextFilterTheLibrary)
{
    using Ids = std::vector<std::string_view>;
    const Ids weather = {"sun", "cloud", "rain", "lightning", "moon", "snowflake", "droplet"};
    struct Case {
        const char* query;
        const char* category;
        Ids ids;  // empty with `count` set: only the number is checked
        std::size_t count;
    };
    const Case cases[] = {
        // Upper case is folded, and the category's own name matches: the four arrows, Refresh, Swap.
        {"ARROW", "", {"arrow-right", "arrow-left", "arrow-up", "arrow-down", "refresh", "swap"}, 6},
        {"arrow up", "", {"arrow-up"}, 1},     // every word must match
        {"  up   arrow ", "", {"arrow-up"}, 1},  // in any order, white space anywhere
        {"", "weather", weather, 7},           // the category text ignores case
        {"", " Weather ", weather, 7},
        {"", "Nonsense", {}, 61},              // a name of no category lists everything
        {"", "", {}, 61},
        {"envelope", "", {"mail"}, 1},         // keywords count
        {"heart", "Weather", {}, 0},           // the category filters the words' matches
        {"zzz", "", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.query) + "|" + c.category);
        const Ids got = listed_ids(c.query, c.category);
        EXPECT_EQ(got.size(), c.count);
        if (!c.ids.empty()) {
            EXPECT_EQ(got, c.ids);
        }
    }
}

TEST(IconsForm, SelectedNameComesFromTheLibrary)
{
    EXPECT_EQ(icons_dialog_selected_name(json::Value::object({{"selected", "arrow-up"}})), "Arrow Up");
    EXPECT_EQ(icons_dialog_selected_name(json::Value::object({{"selected", "check"}})), "Check Mark");
    EXPECT_EQ(icons_dialog_selected_name(json::Value::object({{"selected", "no-such-icon"}})), "");
    EXPECT_EQ(icons_dialog_selected_name(json::Value::object({{"selected", ""}})), "");
    EXPECT_EQ(icons_dialog_selected_name(json::Value::object()), "");
}

TEST(IconsForm, OpensFromTheCommandAndInsertsOnlyWithASelection)
{
    AppState state = state_with_text("ab");
    // The ribbon's Icons runs the command without an id: it lists the library and asks for the dialog.
    ASSERT_TRUE(engine::execute(state.session, "insert.icon", json::Value::object()));
    open_requested_dialogs(state);
    ASSERT_TRUE(state.dialog);
    EXPECT_EQ(dialog_name(*state.dialog), "icons");
    EXPECT_EQ(dialog_to_json(*state.dialog).to_compact(), R"({"category":"","dialog":"icons","query":"","selected":""})");
    EXPECT_TRUE(state.session.interface_requests.empty()) << "the request is taken";
    ASSERT_TRUE(dialog_for_name(state, "icons")) << "and it opens by name";

    const std::size_t before = state.session.undo_stack.size();
    Dialog dialog = *state.dialog;
    EXPECT_FALSE(icons_dialog_insert(state, dialog)) << "nothing selected, nothing runs";
    EXPECT_EQ(state.session.undo_stack.size(), before);

    // A selection the filter no longer lists is still the one inserted.
    dialog.form.set("selected", "heart");
    dialog.form.set("query", "zzz");
    EXPECT_TRUE(icons_dialog_insert(state, dialog));
    EXPECT_EQ(state.session.undo_stack.size(), before + 1) << "one picture, one undo step";
    EXPECT_TRUE(state.session.interface_requests.empty()) << "inserting asks for no dialog again";

    // A refused insertion still closes the dialog; the document stays as it was.
    dialog.form.set("selected", "no-such-icon");
    EXPECT_TRUE(icons_dialog_insert(state, dialog));
    EXPECT_EQ(state.session.undo_stack.size(), before + 1);
}

TEST(WrapSlots, RowsWrapAndRightToLeftLinesStartAtTheRight)
{
    struct Case {
        std::vector<float> widths;
        float available;
        bool rtl;
        std::vector<WrapSlot> slots;
    };
    const Case cases[] = {
        {{100, 100, 100}, 250, false, {{0, 0}, {104, 0}, {0, 1}}},
        {{100, 100, 100}, 250, true, {{150, 0}, {46, 0}, {150, 1}}},
        {{100, 142}, 246, false, {{0, 0}, {104, 0}}},  // exactly full still fits
        {{300, 20}, 250, false, {{0, 0}, {0, 1}}},     // an item wider than the row takes a line alone
        {{56, 56, 56, 56, 56, 56, 56, 56, 56, 56}, 560, false,
         {{0, 0}, {60, 0}, {120, 0}, {180, 0}, {240, 0}, {300, 0}, {360, 0}, {420, 0}, {480, 0}, {0, 1}}},
        {{}, 100, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.widths) + (c.rtl ? " rtl" : " ltr"));
        EXPECT_EQ(wrap_slots(c.widths, c.available, 4, c.rtl), c.slots);
    }
}

}
}
