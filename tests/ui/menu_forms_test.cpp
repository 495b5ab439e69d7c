// What the choice submenus without alternatives offer (the document themes and the typed value of a
// placeholder), what the menu bar's own choice entries expand to, and the Symbol and Bullets
// dropdowns' buttons, all as data without a window.

#include "ui/ribbon/menu_bar_forms.h"

#include "base/utf8.h"
#include "doc/construct.h"
#include "engine/command_table.h"
#include "engine/executor.h"
#include "engine/session.h"
#include "ui/ribbon/menu_bar.h"
#include "ui/ribbon/menu_bar_choices.h"
#include "ui/ribbon/symbol_bullet_menus.h"
#include "ui/state/ui_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::ui {
namespace {

const MenuModelItem* model_item(std::string_view command, std::string_view label)
{
    for (const MenuModelMenu& menu : *menu_bar_model()) {
        for (const MenuModelItem& item : menu.items) {
            if (item.command_id == command && item.label_en == label)
                return &item;
        }
    }
    return nullptr;
}

// Every theme entry runs on a document and leaves the theme, its colours or its fonts as the entry
// names them; the list holds the themes the engine itself reports, in its order.
TEST(ChoiceForms, ThemeEntriesAreValuesTheDesignCommandsAccept)
{
    engine::Session probe = engine::session_new(doc::new_document());
    auto listed = engine::execute(probe, "design.themes", json::Value::object());
    ASSERT_TRUE(listed) << listed.error().message();
    std::vector<std::string> engine_names;
    for (const json::Value& name : *listed->as_array())
        engine_names.emplace_back(name.str());
    std::vector<std::string> ours;
    for (const MenuTheme& theme : menu_themes())
        ours.emplace_back(theme.name);
    EXPECT_EQ(ours, engine_names);

    for (std::string_view command : {"design.theme", "design.themes", "design.themeColors", "design.themeFonts"}) {
        const auto choices = theme_choices(command);
        ASSERT_TRUE(choices) << command;
        ASSERT_EQ(choices->size(), menu_themes().size()) << command;
        for (std::size_t i = 0; i < choices->size(); ++i) {
            const ThemeChoice& choice = (*choices)[i];
            const MenuTheme& theme = menu_themes()[i];
            SCOPED_TRACE(std::string(command) + " " + choice.label);
            engine::Session session = engine::session_new(doc::new_document());
            const auto ran = engine::execute(session, choice.command, choice.params);
            ASSERT_TRUE(ran) << ran.error().message();
            const doc::Settings& settings = *session.document.settings;
            if (command == "design.themeFonts") {
                EXPECT_EQ(settings.majorFont, theme.heading);
                EXPECT_EQ(settings.minorFont, theme.body);
            } else if (command == "design.themeColors") {
                EXPECT_EQ(choice.params, json::Value::object({{"name", theme.name}}));
            } else {
                EXPECT_EQ(choice.command, "design.theme") << "the list command applies nothing itself";
                EXPECT_EQ(settings.themeName, theme.name);
                EXPECT_EQ(settings.majorFont, theme.heading);
            }
        }
    }
    EXPECT_FALSE(theme_choices("design.styleSet"));

    // The ribbon's Themes, Colors and Fonts menus show the very list the menu bar does: each row
    // views the kept entry's texts, and runs what the entry runs.
    for (std::string_view command : {"design.themes", "design.themeColors", "design.themeFonts"}) {
        SCOPED_TRACE(command);
        const std::vector<ThemeChoice>* choices = theme_choices(command);
        ASSERT_TRUE(choices);
        EXPECT_EQ(choices, theme_choices(command)) << "the entries are kept, not made again";
        const std::span<const MenuEntry> rows = theme_menu_rows(command);
        ASSERT_EQ(rows.size(), choices->size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const ThemeChoice& choice = (*choices)[i];
            EXPECT_EQ(rows[i].label.data(), choice.label.data());
            EXPECT_EQ(rows[i].command, choice.command);
            const auto params = json::parse(rows[i].params);
            ASSERT_TRUE(params) << rows[i].params;
            EXPECT_EQ(*params, choice.params);
        }
    }
    EXPECT_TRUE(theme_menu_rows("design.styleSet").empty());
}

// The typed value becomes the member the placeholder stood for: a number where it stands for one
// (a whole one within a range's bounds), the text as typed otherwise; a bad input gives its
// message instead.
TEST(ChoiceForms, ATypedValueReplacesThePlaceholderOrSaysWhatIsWrong)
{
    using V = json::Value;
    struct Case {
        json::Value params;
        std::string_view typed;
        json::Value runs;        // null when refused
        std::string_view says;  // the message when refused
    };
    const Case cases[] = {
        {V::object({{"size", "<pt>"}}), "12.5", V::object({{"size", 12.5}}), ""},
        {V::object({{"size", "<pt>"}}), " 11 ", V::object({{"size", 11.0}}), ""},
        {V::object({{"size", "<pt>"}}), "\xd9\xa1\xd9\xa4", V::object({{"size", 14.0}}), ""},  // Arabic-Indic digits
        {V::object({{"size", "<pt>"}}), "10,5", V::object({{"size", 10.5}}), ""},
        {V::object({{"degrees", "<n>"}}), "-45", V::object({{"degrees", -45.0}}), ""},
        {V::object({{"size", "<pt>"}}), "twelve", json::Value(), "Enter a number."},
        {V::object({{"size", "<pt>"}}), "1e999", json::Value(), "Enter a number."},
        {V::object({{"size", "<pt>"}}), "", json::Value(), "Type a value first."},
        {V::object({{"level", "0..8"}}), "3", V::object({{"level", 3}}), ""},
        {V::object({{"level", "0..8"}}), "0", V::object({{"level", 0}}), ""},
        {V::object({{"level", "0..8"}}), "9", json::Value(), "Enter a whole number from 0 to 8."},
        {V::object({{"level", "0..8"}}), "2.5", json::Value(), "Enter a whole number from 0 to 8."},
        {V::object({{"level", "0..8"}}), "x", json::Value(), "Enter a whole number from 0 to 8."},
        {V::object({{"value", "75..150"}}), "150", V::object({{"value", 150}}), ""},
        {V::object({{"value", "75..150"}}), "74", json::Value(), "Enter a whole number from 75 to 150."},
        {V::object({{"name", "<family>"}}), "Amiri", V::object({{"name", "Amiri"}}), ""},
        {V::object({{"name", "<family>"}}), "   ", json::Value(), "Type a value first."},
        // The first placeholder in key order takes the value; other members stay, and another
        // placeholder is left out rather than sent as a value.
        {V::object({{"kind", "x"}, {"text", "<text>"}, {"title", "<y>"}}), "DRAFT",
         V::object({{"kind", "x"}, {"text", "DRAFT"}}), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params.to_compact() + " <- \"" + std::string(c.typed) + "\"");
        const auto field = placeholder_field(c.params);
        ASSERT_TRUE(field);
        const auto params = placeholder_params(*field, c.params, c.typed);
        if (c.runs.is_null()) {
            ASSERT_FALSE(params) << params->to_compact();
            EXPECT_EQ(params.error(), c.says);
        } else {
            ASSERT_TRUE(params) << params.error();
            EXPECT_EQ(*params, c.runs);
        }
    }
    const auto level = placeholder_params(*placeholder_field(V::object({{"level", "0..8"}})), V::object({{"level", "0..8"}}), "4");
    ASSERT_TRUE(level);
    EXPECT_TRUE(level->get("level")->is_u64()) << "a level is sent as a JSON integer";
    EXPECT_FALSE(placeholder_field(V::object({{"value", "a|b"}}))) << "alternatives are no placeholder";
    EXPECT_FALSE(placeholder_field(V::object({{"color", "RRGGBB"}}))) << "a colour has its palette";
    EXPECT_FALSE(placeholder_field(V::object({{"value", "plain"}})));
}

// The form asks for what the command declares, not for the menu's own range: Outline Level takes
// 1 to 9 or "body", so 0 is refused by the form and "body" reaches the command, which runs it.
TEST(ChoiceForms, TheFormTakesTheRangeAndWordsTheCommandDeclares)
{
    const MenuModelItem* item = model_item("outline.level", "Outline Level");
    ASSERT_NE(item, nullptr);
    engine::Session probe = engine::session_new(doc::new_document());
    const engine::CommandSpec* spec = engine::command_spec_by_id(*probe.commands, "outline.level");
    ASSERT_NE(spec, nullptr);
    const auto model = placeholder_field(item->params);
    ASSERT_TRUE(model);
    const PlaceholderField field = declared_field(*model, spec->declared);
    EXPECT_EQ(field.min, 1.0);
    EXPECT_EQ(field.max, 9.0);
    EXPECT_TRUE(field.whole);

    struct Case {
        std::string_view typed;
        json::Value runs;        // null when the form refuses
        std::string_view says;
        bool command_takes;      // what the command makes of what the form sends
    };
    const Case cases[] = {
        {"1", json::Value::object({{"level", 1}}), "", true},
        {"9", json::Value::object({{"level", 9}}), "", true},
        {"body", json::Value::object({{"level", "body"}}), "", true},
        {"0", json::Value(), "Enter a whole number from 1 to 9.", false},
        {"10", json::Value(), "Enter a whole number from 1 to 9.", false},
        {"2.5", json::Value(), "Enter a whole number from 1 to 9.", false},
        {"3x", json::Value(), "Enter a whole number from 1 to 9.", false},
        // A word the command does not know goes to it, and its own refusal is what the form shows.
        {"heading", json::Value::object({{"level", "heading"}}), "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto params = placeholder_params(field, item->params, c.typed);
        if (c.runs.is_null()) {
            ASSERT_FALSE(params) << params->to_compact();
            EXPECT_EQ(params.error(), c.says);
            continue;
        }
        ASSERT_TRUE(params) << params.error();
        EXPECT_EQ(*params, c.runs);
        engine::Session session = engine::session_new(doc::new_document());
        ASSERT_TRUE(engine::execute(session, "text.insert", json::Value::object({{"text", "A heading"}})));
        EXPECT_EQ(engine::execute(session, "outline.level", *params).has_value(), c.command_takes);
    }

    // A member the command does not declare keeps the menu's own range.
    const PlaceholderField own = declared_field(*placeholder_field(json::Value::object({{"value", "75..150"}})),
                                                spec->declared);
    EXPECT_EQ(own.min, 75.0);
    EXPECT_FALSE(own.words_too);
}

// The menu bar's own choice entries: the alternatives expand as the model writes them, and every
// entry with a placeholder offers something to choose or type, never an empty submenu.
TEST(ChoiceForms, TheMenuBarsChoiceEntriesEachOfferTheirChoices)
{
    struct Expansion {
        std::string_view command;
        std::string_view label;
        std::vector<std::string> labels;  // empty: no alternatives
        json::Value first;
    };
    const Expansion expansions[] = {
        {"layout.lineNumbers", "Line Numbers", {"None", "Continuous", "Restart Each Page", "Restart Each Section"},
         json::Value::object({{"value", "none"}})},
        {"para.lineSpacing", "Line Spacing", {"1.0", "1.15", "1.5", "2.0"}, json::Value::object({{"value", 1.0}})},
        {"view.readLineSpacing", "Line Spacing", {"Document", "1.0", "1.25", "1.5", "2.0"},
         json::Value::object({{"value", "document"}})},
        {"insert.shape", "Shape",
         {"Rectangle", "Rounded Rectangle", "Oval", "Triangle", "Diamond", "Line", "Arrow", "Star", "Heart",
          "Straight Connector", "Elbow Connector", "Curved Connector"},
         json::Value::object({{"kind", "rectangle"}})},
        {"layout.size", "Paper Size", {}, json::Value()},
    };
    for (const Expansion& e : expansions) {
        SCOPED_TRACE(std::string(e.command) + " " + std::string(e.label));
        const MenuModelItem* item = model_item(e.command, e.label);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(params_have_choices(item->params));
        const auto entries = choice_alternatives(e.command, item->params);
        if (e.labels.empty()) {
            EXPECT_FALSE(entries) << "a placeholder holds no alternatives";
            continue;
        }
        ASSERT_TRUE(entries);
        std::vector<std::string> labels;
        for (const ChoiceEntry& entry : *entries)
            labels.push_back(entry.label);
        EXPECT_EQ(labels, e.labels);
        EXPECT_EQ(entries->front().params, e.first);
    }
    const MenuModelItem* highlight = model_item("format.highlight", "Highlight");
    ASSERT_NE(highlight, nullptr);
    const auto colours = colour_choices_for("format.highlight");
    ASSERT_TRUE(colours);
    EXPECT_EQ(colours->entries.size(), 17u);
    EXPECT_EQ(colours->entries.front().params, json::Value::object({{"color", "none"}}));

    // The special lists of the paper sizes and the language pin are drawn by the bar itself.
    for (const MenuModelMenu& menu : *menu_bar_model()) {
        for (const MenuModelItem& item : menu.items) {
            if (!item.command_id || !params_have_choices(item.params) || is_state_toggle(*item.command_id))
                continue;
            const std::string& command = *item.command_id;
            if (colour_choices_for(command) || choice_alternatives(command, item.params) || command == "layout.size" ||
                command == "language.pin" || command == "ui.documents.select")
                continue;
            SCOPED_TRACE(command + " " + item.label_en);
            EXPECT_TRUE(theme_choices(command) || placeholder_field(item.params)) << "the submenu offers nothing";
        }
    }
}

RecentSymbol plain(std::string_view ch) { return {std::string(ch), {}}; }

std::vector<std::string> symbols_of(const std::vector<RecentSymbol>& list)
{
    std::vector<std::string> out;
    for (const RecentSymbol& s : list)
        out.push_back(s.ch + (s.font.empty() ? "" : "@" + s.font));
    return out;
}

TEST(SymbolDropdown, RecentSymbolsComeFirstAndTheDefaultsFillUpToThirty)
{
    const auto defaults = default_symbols();
    ASSERT_EQ(defaults.size(), 30u);
    EXPECT_EQ(defaults.front(), "\xc2\xa9");
    EXPECT_EQ(defaults.back(), "\xe2\x80\xa6");
    const std::string pi = "\xcf\x80";
    const auto position = [&](const std::vector<RecentSymbol>& list, const RecentSymbol& s) {
        return std::ranges::find(list, s) - list.begin();
    };

    const auto empty = symbol_grid_list({});
    ASSERT_EQ(empty.size(), 30u) << "five rows of six";
    for (std::size_t i = 0; i < defaults.size(); ++i)
        EXPECT_EQ(empty[i], plain(defaults[i]));

    const std::vector<RecentSymbol> only_pi = {plain(pi)};
    const auto with_pi = symbol_grid_list(only_pi);
    ASSERT_EQ(with_pi.size(), 30u);
    EXPECT_EQ(with_pi.front(), plain(pi));
    EXPECT_EQ(std::ranges::count(with_pi, plain(pi)), 1) << "not again at its default place";
    EXPECT_EQ(with_pi.back(), plain("\xe2\x80\xa6"));

    const RecentSymbol pi_in_font{pi, "Amiri"};
    const std::vector<RecentSymbol> font_pi = {pi_in_font};
    const auto with_font = symbol_grid_list(font_pi);
    ASSERT_EQ(with_font.size(), 30u);
    EXPECT_EQ(with_font.front(), pi_in_font);
    EXPECT_EQ(position(with_font, plain(pi)), 20) << "the plain symbol stays at its default place";
    EXPECT_EQ(with_font.back(), plain("\xe2\x80\x94")) << "the cut drops the last default";

    std::vector<RecentSymbol> many;
    for (char32_t c = U'\u0391'; many.size() < 32; ++c)
        many.push_back({base::utf8::encode(c), {}});
    const auto full = symbol_grid_list(many);
    EXPECT_EQ(symbols_of(full), symbols_of({many.begin(), many.begin() + 30}));

    EXPECT_EQ(symbol_cell_params(plain(pi)), json::Value::object({{"char", pi}}));
    EXPECT_EQ(symbol_cell_params(pi_in_font), json::Value::object({{"char", pi}, {"font", "Amiri"}}));
    EXPECT_NE(symbol_cell_id(plain(pi)), symbol_cell_id(pi_in_font)) << "the two buttons are told apart";
}

// A chosen symbol goes to the front, an equal one leaves its old place, the list keeps as many as
// the grid shows, and it survives the settings file being written and read again.
TEST(SymbolDropdown, RememberedSymbolsSurviveARestart)
{
    AppState state{engine::session_new(doc::new_document())};
    for (char32_t c = U'\u0391'; c < U'\u0391' + 35; ++c)
        record_recent_symbol(state, base::utf8::encode(c), "");
    record_recent_symbol(state, "\xcf\x80", "Amiri");
    record_recent_symbol(state, "\xce\x91", "");
    const std::vector<RecentSymbol> before = recent_symbols(state);
    ASSERT_EQ(before.size(), kSymbolMenuCells);
    EXPECT_EQ(before[0], plain("\xce\x91"));
    EXPECT_EQ(before[1], (RecentSymbol{"\xcf\x80", "Amiri"}));
    EXPECT_EQ(std::ranges::count(before, plain("\xce\x91")), 1);

    const std::optional<UiState> reread = load_ui_state(ui_state_text(state.ui));
    ASSERT_TRUE(reread);
    AppState restarted{engine::session_new(doc::new_document())};
    restarted.ui = *reread;
    EXPECT_EQ(recent_symbols(restarted), before);
    EXPECT_EQ(symbol_grid_list(recent_symbols(restarted)).front(), plain("\xce\x91"));
}

}
}
