// The menu bar's model and rules as data: reading the model, the entries it hides and greys, the
// check marks and parameters of toggles, the choice submenus, the language rows and the colours of
// the theme colour gallery.

#include "ui/ribbon/menu_bar.h"

#include "doc/construct.h"
#include "engine/executor.h"
#include "ui/ribbon/colour_gallery.h"
#include "ui/ribbon/menu_bar_choices.h"
#include "ui/ribbon/menu_entries.h"
#include "ui/ribbon/reading_colours_popup.h"
#include "ui/ribbon/ribbon.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/command_icons.h"
#include "ui/theme/icon_painter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::ui {
namespace {

// Finds a menu by its exact heading in the program's own model and returns a reference into that
// model. A miss adds a failure without stopping the test, and the first menu stands in because a
// reference cannot be empty. The model must therefore have been read and hold at least one menu.
const MenuModelMenu& menu_named(std::string_view heading)
{
    const std::vector<MenuModelMenu>* model = menu_bar_model();
    for (const MenuModelMenu& menu : *model) {
        if (menu.heading == heading)
            return menu;
    }
    ADD_FAILURE() << "no menu " << heading;
    return model->front();
}

// Returns the first entry in model order whose English label matches exactly, submenu headings
// included, or null when there is none, so a caller must test the pointer before reading through
// it. The pointer refers to an element of `menu.items` and is good for as long as that list is
// unchanged.
const MenuModelItem* item_labelled(const MenuModelMenu& menu, std::string_view label)
{
    for (const MenuModelItem& item : menu.items) {
        if (item.label_en == label)
            return &item;
    }
    return nullptr;
}

// Pins the order of the menus and the number of entries in each, headings and nested entries
// counted alike because `items` is one flat list. Adding or removing an entry in the model means
// changing its count here.
TEST(MenuModel, TheProgramsModelHoldsNineMenusInOrder)
{
    const std::vector<MenuModelMenu>* model = menu_bar_model();
    // The model is null when its text could not be read, so the text is read again to show the
    // reason. The streamed part runs just on failure, which matters because `error()` may not be
    // called on a successful result.
    ASSERT_NE(model, nullptr) << read_menu_model(menu_bar_model_text()).error();
    const std::vector<std::pair<std::string, std::size_t>> expected = {
        {"File", 25}, {"Edit", 23}, {"View", 92}, {"Insert", 100}, {"Format", 149},
        {"Tools", 103}, {"Table", 56}, {"Window", 3}, {"Help", 4}};
    std::vector<std::pair<std::string, std::size_t>> got;
    for (const MenuModelMenu& menu : *model)
        got.emplace_back(menu.heading, menu.items.size());
    EXPECT_EQ(got, expected);

    // Every submenu path an entry names belongs to a heading of its menu.
    for (const MenuModelMenu& menu : *model) {
        for (const MenuModelItem& item : menu.items) {
            if (!item.submenu)
                continue;
            SCOPED_TRACE(menu.heading + ": " + item.label_en);
            // An entry names its parent by the full path, so the comparison uses `submenu_path(h)`
            // and not the heading's label. A nested heading has a `submenu` of its own and goes
            // through the same check, which ties each level to the one above it.
            const bool has_heading = std::ranges::any_of(menu.items, [&](const MenuModelItem& h) {
                return h.kind == MenuItemKind::Submenu && submenu_path(h) == *item.submenu;
            });
            EXPECT_TRUE(has_heading);
        }
    }
    // One nested entry is checked down to its values: the path joins the outer and inner headings
    // with " > ", and the parameters arrive as a JSON object and not as text.
    const MenuModelItem* accent = item_labelled(menu_named("View"), "Amber");
    ASSERT_NE(accent, nullptr);
    EXPECT_EQ(accent->submenu, std::optional<std::string>("Appearance > Accent"));
    EXPECT_EQ(accent->params, json::Value::object({{"value", "amber"}}));
}

// One bad value anywhere must give an error in place of a model, never a model with the bad entry
// dropped. The message has to lead to the place: entries are counted from 1, so a bad `submenu` in
// the second entry is reported as "item 2".
TEST(MenuModel, AValueOfTheWrongTypeRefusesTheWholeModel)
{
    struct Case {
        std::string_view text;
        std::string_view says;
    };
    // The cases go from the outside in: the top-level value, a menu's own keys, then the keys of
    // an entry. `check` set to null is refused, although null is accepted for a text that may be
    // absent. The last case is JSON cut off in the middle.
    const Case cases[] = {
        {R"({"heading": "File", "items": []})", "array of menus"},
        {R"([{"items": []}])", "`heading` is missing"},
        {R"([{"heading": "File", "items": {}}])", "`items` must be an array"},
        {R"([{"heading": "File", "items": [{"kind": "action"}]}])", "item 1: `label_en` is missing"},
        {R"([{"heading": "File", "items": [{"label_en": 3, "kind": "action"}]}])", "`label_en` must be a text"},
        {R"([{"heading": "File", "items": [{"label_en": "A", "kind": "action", "check": null}]}])",
         "`check` must be true or false"},
        {R"([{"heading": "File", "items": [{"label_en": "A", "kind": "menu"}]}])", "not a kind of entry"},
        {R"([{"heading": "File", "items": [{"label_en": "A", "kind": "action"}, {"label_en": "B", "kind": "action",
            "submenu": 1}]}])", "item 2: `submenu` must be a text"},
        {R"([{"heading": "File", "items": [)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto read = read_menu_model(c.text);
        // This has to stop the test, because the next line calls `error()`, which needs a result
        // without a value.
        ASSERT_FALSE(read.has_value());
        EXPECT_NE(read.error().find(c.says), std::string::npos) << read.error();
    }
    // Keys it does not know are left alone; null stands for none where a text may be absent.
    auto read = read_menu_model(R"([{"heading": "File", "level": 2, "items": [{"label_en": "New", "kind": "action",
        "command_id": null, "submenu": null, "shortcut": "Ctrl+N"}]}])");
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_FALSE(read->front().items.front().command_id);
}

TEST(MenuModel, WithheldEntriesAndSubmenusOfNothingButThemAreHidden)
{
    const MenuModelMenu& window = menu_named("Window");
    for (const MenuModelItem& item : window.items) {
        SCOPED_TRACE(item.label_en);
        // The command id is optional, and an empty optional differs from any text, so an entry
        // without a command is expected to be hidden too. What stays visible in the Window menu is
        // the list of open documents.
        EXPECT_EQ(menu_item_hidden(window, item, 0), item.command_id != "ui.documents.select");
    }
    auto read = read_menu_model(R"([{"heading": "View", "items": [
        {"label_en": "Window", "kind": "submenu", "separator_before": true},
        {"label_en": "New Window", "command_id": "view.newWindow", "kind": "action", "submenu": "Window"},
        {"label_en": "Split", "command_id": "view.split", "kind": "action", "submenu": "Window"},
        {"label_en": "Zoom", "kind": "submenu"},
        {"label_en": "Zoom In", "command_id": "view.zoomIn", "kind": "action", "submenu": "Zoom"}]}])");
    ASSERT_TRUE(read.has_value()) << read.error();
    // Both entries under "Window" are withheld, so their heading at index 0 goes with them, while
    // "Zoom" at index 3 stays because "Zoom In" can still be shown. That same "Zoom In" is hidden
    // once the depth passed in is one more than `kMenuMaxDepth`, so depth alone is enough to hide
    // an entry.
    const MenuModelMenu& menu = read->front();
    EXPECT_TRUE(menu_item_hidden(menu, menu.items[0], 0)) << "a submenu of withheld entries";
    EXPECT_FALSE(menu_item_hidden(menu, menu.items[3], 0));
    EXPECT_TRUE(menu_item_hidden(menu, menu.items[4], kMenuMaxDepth + 1)) << "below the depth limit";
}

// Two separate rules are tested: `object_submenu_available` goes by the object a submenu works on,
// and `submenu_has_available_entry` by whether something inside can be used. A new document has no
// picture or chart to format, so those two submenus of Format are off while Font stays on.
TEST(MenuModel, SubmenusAreGreyedWithoutAnythingToUse)
{
    AppState state{engine::session_new(doc::new_document())};
    const MenuModelMenu& format = menu_named("Format");
    EXPECT_FALSE(object_submenu_available(state, "Format", "Picture"));
    EXPECT_FALSE(object_submenu_available(state, "Format", "Chart"));
    EXPECT_TRUE(object_submenu_available(state, "Format", "Font"));
    EXPECT_TRUE(object_submenu_available(state, "Insert", "Picture")) << "only Format's are restricted";
    EXPECT_TRUE(submenu_has_available_entry(state, format, "Font", 1));
    // A submenu whose entries all name commands the program lacks has nothing to offer.
    auto read = read_menu_model(R"([{"heading": "Tools", "items": [
        {"label_en": "Ink", "kind": "submenu"},
        {"label_en": "Ink A", "command_id": "draw.noSuchTool", "kind": "action", "submenu": "Ink"},
        {"label_en": "Inner", "kind": "submenu", "submenu": "Ink"},
        {"label_en": "Ink B", "command_id": "draw.noOtherTool", "kind": "action", "submenu": "Ink > Inner"}]}])");
    ASSERT_TRUE(read.has_value()) << read.error();
    // The search has to go down into "Ink > Inner" as well, where it finds another unknown
    // command. The heading "Inner" must not count as something usable in itself, or a submenu of
    // dead entries would look available.
    EXPECT_FALSE(submenu_has_available_entry(state, read->front(), "Ink", 1));
}

TEST(MenuChecks, TogglesFollowTheStateTheirCommandsSet)
{
    AppState state{engine::session_new(doc::new_document())};
    // The mark is compared with the session's own field and not with a fixed value, so the test
    // holds whichever way the ruler starts. The same comparison after the command shows that the
    // mark is read afresh and not remembered.
    EXPECT_TRUE(menu_check_state(state, "view.ruler", json::Value()) == state.session.view.ruler);
    ASSERT_TRUE(engine::execute(state.session, "view.ruler", json::Value::object()));
    EXPECT_TRUE(menu_check_state(state, "view.ruler", json::Value()) == state.session.view.ruler);
    EXPECT_FALSE(menu_check_state(state, "view.marks", json::Value()));
    ASSERT_TRUE(engine::execute(state.session, "view.marks", json::Value::object()));
    EXPECT_TRUE(menu_check_state(state, "view.marks", json::Value()));

    // Bold follows the format state at the selection.
    ASSERT_TRUE(engine::execute(state.session, "text.insert", json::Value::object({{"text", "Hello"}})));
    ASSERT_TRUE(engine::execute(state.session, "select.all", json::Value::object()));
    // The order matters here: the text must exist and be selected before bold is applied, since
    // the mark is read from the formatting at the selection. It is checked as off first, so the
    // later result can be put down to the command.
    EXPECT_FALSE(menu_check_state(state, "format.bold", json::Value()));
    ASSERT_TRUE(engine::execute(state.session, "format.bold", json::Value::object()));
    EXPECT_TRUE(menu_check_state(state, "format.bold", json::Value()));

    // A right-to-left paragraph aligned to its start stands at the right.
    ASSERT_TRUE(engine::execute(state.session, "para.rtl", json::Value::object()));
    // The two directions exclude each other, so setting one must leave the other unmarked.
    EXPECT_TRUE(menu_check_state(state, "para.rtl", json::Value()));
    EXPECT_FALSE(menu_check_state(state, "para.ltr", json::Value()));

    // The accent and the theme are named by the parameter value.
    ASSERT_TRUE(dispatch_command(state, "ui.accent", json::Value::object({{"value", "mint"}})));
    EXPECT_TRUE(menu_check_state(state, "ui.accent", json::Value::object({{"value", "mint"}})));
    EXPECT_FALSE(menu_check_state(state, "ui.accent", json::Value::object({{"value", "coral"}})));
    // An unknown command counts as unchecked and raises no error, so a model entry without a
    // matching rule is simply drawn without a mark.
    EXPECT_FALSE(menu_check_state(state, "no.such", json::Value()));
}

TEST(MenuChecks, StateTogglesRunWithTheOppositeOfTheirState)
{
    AppState state{engine::session_new(doc::new_document())};
    const bool loose = state.session.find.options.looseArabic;
    const json::Value placeholder = json::Value::object({{"on", "<toggle>"}});
    // The placeholder is replaced by the opposite of the current setting under the key the entry
    // already uses: with loose search off, {"on": "<toggle>"} becomes {"on": true}. The
    // hyphenation entry below keeps its key `value` in the same way.
    EXPECT_EQ(toggle_params(state, "language.looseSearch", placeholder), json::Value::object({{"on", !loose}}));
    const bool hyphenation = state.session.document.settings->autoHyphenation;
    EXPECT_EQ(toggle_params(state, "layout.hyphenation", json::Value::object({{"value", "<bool>"}})),
              json::Value::object({{"value", !hyphenation}}));
    // Running the entry's parameters turns the state over, and the mark with it.
    const bool before = menu_check_state(state, "language.looseSearch", placeholder);
    // The parameters are worked out from the state before the command changes it, since arguments
    // are evaluated before the call. Worked out afterwards, they would hold the value that turns
    // the setting back.
    ASSERT_TRUE(engine::execute(state.session, "language.looseSearch",
                                toggle_params(state, "language.looseSearch", placeholder)));
    EXPECT_NE(menu_check_state(state, "language.looseSearch", placeholder), before);
    // Any other entry keeps its own, null included.
    EXPECT_EQ(toggle_params(state, "view.ruler", json::Value()), json::Value());
}

TEST(MenuLayout, TheLayoutCommandKeepsOneOfThreeNames)
{
    AppState state{engine::session_new(doc::new_document())};
    EXPECT_EQ(window_layout(state), "workspace");
    // The name is matched without regard to case and kept in its lower-case form, so "Menu" is
    // read back as "menu" and other code can compare with one spelling.
    ASSERT_TRUE(dispatch_command(state, "ui.layout", json::Value::object({{"value", "Menu"}})));
    EXPECT_EQ(window_layout(state), "menu");
    // A refused name must leave the layout as it was. The check after it expects "menu", the last
    // accepted value, and not the starting "workspace".
    auto refused = dispatch_command(state, "ui.layout", json::Value::object({{"value", "ribbonless"}}));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "`value` must be workspace, classic or menu");
    EXPECT_EQ(window_layout(state), "menu");
    EXPECT_TRUE(is_command_enabled(state, "ui.layout"));
}

TEST(ChoiceSubmenus, ChoiceTextsAndTheEntriesTheyExpandTo)
{
    struct Text {
        std::string_view text;
        bool choice;
    };
    // Four forms count as a choice: a placeholder closed on both sides by angle brackets, text
    // with a bar, a range with two dots, and `RRGGBB` in capitals. A lone "|" is enough, while
    // "<open" fails because its bracket is never closed.
    const Text texts[] = {{"", false},        {"<paper name>", true}, {"a|b", true}, {"|", true},
                          {"75..150", true},  {"RRGGBB", true},       {"rrggbb", false}, {"<open", false},
                          {"plain", false},   {">", false}};
    for (const Text& t : texts) {
        SCOPED_TRACE(t.text);
        EXPECT_EQ(is_choice_text(t.text), t.choice);
    }
    EXPECT_FALSE(params_have_choices(json::Value("a|b"))) << "only an object's members count";
    EXPECT_TRUE(params_have_choices(json::Value::object({{"kind", "x"}, {"value", "a|b"}})));

    struct Expansion {
        std::string_view command;
        json::Value params;
        std::vector<std::string> labels;
        json::Value first;
    };
    // Labels are made for reading and may differ from the value sent: "ellipse" is shown as "Oval"
    // but stays "ellipse" in the parameters. Line spacing pieces become JSON numbers. In the shape
    // list the closing "..." is no choice of its own; the result is the full list of twelve
    // shapes.
    const Expansion expansions[] = {
        {"layout.lineNumbers", json::Value::object({{"value", "none|continuous|restartPage|restartSection"}}),
         {"None", "Continuous", "Restart Each Page", "Restart Each Section"},
         json::Value::object({{"value", "none"}})},
        {"para.lineSpacing", json::Value::object({{"value", "1.0|1.15|1.5|2.0"}}), {"1.0", "1.15", "1.5", "2.0"},
         json::Value::object({{"value", 1.0}})},
        {"view.readLineSpacing", json::Value::object({{"value", "document|1.0"}}), {"Document", "1.0"},
         json::Value::object({{"value", "document"}})},
        // Another member stays as it is; empty alternatives stay too.
        {"insert.header", json::Value::object({{"preset", "blank|"}, {"where", "top"}}), {"Blank", ""},
         json::Value::object({{"preset", "blank"}, {"where", "top"}})},
        {"insert.shape", json::Value::object({{"kind", "rectangle|ellipse|..."}}),
         {"Rectangle", "Rounded Rectangle", "Oval", "Triangle", "Diamond", "Line", "Arrow", "Star", "Heart",
          "Straight Connector", "Elbow Connector", "Curved Connector"},
         json::Value::object({{"kind", "rectangle"}})},
    };
    for (const Expansion& e : expansions) {
        SCOPED_TRACE(e.command);
        const auto entries = choice_alternatives(e.command, e.params);
        ASSERT_TRUE(entries);
        std::vector<std::string> labels;
        for (const ChoiceEntry& entry : *entries)
            labels.push_back(entry.label);
        EXPECT_EQ(labels, e.labels);
        EXPECT_EQ(entries->front().params, e.first);
    }
    // Each piece is converted by itself, so one that is no number does not turn its neighbours
    // back into text: "1.0|1.15|x" still gives the number 1.15 in second place.
    const auto spacing = choice_alternatives("para.lineSpacing", json::Value::object({{"value", "1.0|1.15|x"}}));
    ASSERT_TRUE(spacing);
    EXPECT_EQ((*spacing)[1].params, json::Value::object({{"value", 1.15}}));
    EXPECT_EQ((*spacing)[2].params, json::Value::object({{"value", "x"}})) << "a piece that is no number stays text";
    // Cell alignment has a fixed set of nine choices, so the two pieces written in the parameters
    // do not decide how many entries come back.
    EXPECT_EQ(choice_alternatives("table.cellAlign", json::Value::object({{"value", "a|b"}}))->size(), 9u);
    EXPECT_FALSE(choice_alternatives("layout.size", json::Value::object({{"name", "<paper name>"}})))
        << "a placeholder holds no alternatives";
    // A state toggle is an entry whose parameters `toggle_params` fills in from the current
    // setting. The ruler is checkable too but flips by itself when run without parameters, so it
    // is not one.
    EXPECT_TRUE(is_state_toggle("layout.hyphenation"));
    EXPECT_FALSE(is_state_toggle("view.ruler"));
}

// Each command has its own way of saying that no particular colour is set: highlight sends "none",
// font colour sends "auto" and shading sends null. They cannot be swapped for one another.
// `palette` tells whether further colours are offered beyond the listed ones, and a command that
// takes no colour gets no result.
TEST(ChoiceSubmenus, ColourCommandsOfferTheirColours)
{
    const auto highlight = colour_choices_for("format.highlight");
    ASSERT_TRUE(highlight);
    ASSERT_EQ(highlight->entries.size(), 17u);
    EXPECT_EQ(highlight->entries.front().label, "No Color");
    EXPECT_EQ(highlight->entries.front().params, json::Value::object({{"color", "none"}}));
    EXPECT_EQ(highlight->entries.back().params, json::Value::object({{"color", "white"}}));
    EXPECT_FALSE(highlight->palette);
    const auto font = colour_choices_for("format.color");
    ASSERT_TRUE(font);
    EXPECT_EQ(font->entries.front().params, json::Value::object({{"color", "auto"}}));
    EXPECT_TRUE(font->palette);
    const auto shading = colour_choices_for("para.shading");
    ASSERT_TRUE(shading);
    EXPECT_EQ(shading->entries.front().params, json::Value::object({{"color", nullptr}}));
    EXPECT_FALSE(colour_choices_for("para.lineSpacing"));
}

TEST(LanguageSubmenus, TheVarietiesFollowTheLanguageFamily)
{
    struct Case {
        std::optional<std::string_view> tag;
        std::optional<std::string_view> family;
        std::vector<std::string_view> values;
    };
    const std::vector<std::string_view> arabic = {"", "ar-fusha", "ar-SA-najdi-riyadh", "ar-SA"};
    const std::vector<std::string_view> english = {"", "en-US", "en-GB"};
    // The family comes from the first part of the tag, with case ignored and an underscore
    // accepted as separator, so "AR_SA" counts as Arabic. The whole part must match: "arz" starts
    // with "ar" but gets no Arabic rows. A missing tag falls back to English, and a family given
    // outright wins over the tag, as "ar-SA" with "en" shows.
    const Case cases[] = {
        {"ar-EG", std::nullopt, arabic},
        {"AR_SA", std::nullopt, arabic},
        {"arz", std::nullopt, {""}},
        {std::nullopt, std::nullopt, english},
        {"ar-SA", "en", english},
        {"fr-FR", std::nullopt, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag.value_or("(none)"));
        std::vector<std::string_view> values;
        for (const LanguageRow& row : language_variety_rows(c.tag, c.family))
            values.push_back(row.value);
        EXPECT_EQ(values, c.values);
    }
    EXPECT_EQ(language_family("AR_SA"), "ar");
    EXPECT_EQ(language_scope_rows().size(), 3u);
    EXPECT_EQ(language_mode_rows().front().value, "auto");
    EXPECT_EQ(language_mode_rows().size(), 5u);
}

// Index 0 is the base colour, the lighter tints follow, and the two darker shades come last. A
// tint moves each channel towards 255 and drops the fraction: for 128 at 80%, 128 + 127 × 0.8 =
// 229.6, which gives 229. Rounding to nearest would give 230 and fail. A shade multiplies instead:
// 128 × 0.75 = 96.
TEST(ThemeColourGallery, ColumnsAndTheirTints)
{
    const std::array<doc::Rgb, 6> column = theme_gallery_column(doc::Rgb{0x80, 0x40, 0x00});
    EXPECT_EQ(column[0], (doc::Rgb{0x80, 0x40, 0x00}));
    EXPECT_EQ(column[1], (doc::Rgb{229, 216, 204})) << "80% of the way to white, cut to whole numbers";
    EXPECT_EQ(column[3], (doc::Rgb{178, 140, 102})) << "40% of the way to white";
    EXPECT_EQ(column[4], (doc::Rgb{96, 48, 0})) << "25% darker";
    EXPECT_EQ(column[5], (doc::Rgb{64, 32, 0})) << "50% darker";
    EXPECT_EQ(colour_hex(doc::Rgb{0xC0, 0x39, 0x2B}), "C0392B");

    const std::vector<doc::Rgb> theme(doc::kDefaultThemeColors.begin(), doc::kDefaultThemeColors.end());
    const std::vector<doc::Rgb> bases = theme_gallery_bases(theme);
    ASSERT_EQ(bases.size(), 10u) << "the link colours are no columns";
    // The third and fourth theme colours change places in the gallery, while later ones such as
    // index 9 keep theirs. With a list of three there is no fourth colour to swap in, yet three
    // columns must still come back.
    EXPECT_EQ(bases[2], theme[3]);
    EXPECT_EQ(bases[3], theme[2]);
    EXPECT_EQ(bases[9], theme[9]);
    EXPECT_EQ(theme_gallery_bases(std::span(theme).first(3)).size(), 3u) << "a short list gives what it has";
    EXPECT_EQ(standard_gallery_colours().size(), 10u);
}

}
}

namespace calvera::ui {
namespace {

// The first line comes from a template chosen by the command id, with the label cleaned and the
// shortcut added; the second says why the entry cannot be used.
TEST(MenuHoverText, TemplatesCleanedLabelsShortcutsAndReasons)
{
    AppState state{engine::session_new(doc::new_document())};
    struct Case {
        std::string_view label, command, expected;
    };
    // Cleaning strips dots, colons and the ellipsis character from the end of a label, also when
    // mixed, so "Options.:" becomes "Options"; a line break inside becomes a space. A label of
    // nothing but dots ends up empty and the template is filled in regardless. The verb follows
    // the command: "Insert" for `insert.table`, "Change" for `layout.pageSetup`, "Open" when there
    // is no command.
    const Case cases[] = {
        {"Find", "edit.find", "Use Find. (Ctrl+F)"},
        {"Save As\xe2\x80\xa6", "file.saveAs", "Use Save As. (F12)"},
        {"Page Setup\xe2\x80\xa6", "layout.pageSetup", "Change Page Setup."},
        {"Options.:", "insert.table", "Insert Options."},
        {"Ruler\xe2\x80\xa6.", "view.ruler", "Set Ruler for this document."},
        {"...", "edit.find", "Use . (Ctrl+F)"},
        {"Two\nlines", "", "Open Two lines."},
        // The model's fixed reason for this command and label comes before the table's.
        {"Dictate", "tools.dictate", "Write text using your voice.\nDictation is not connected in this version."},
        {"Anything", "no.suchCommand", "Use Anything.\nNot available in this version"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label));
        EXPECT_EQ(item_hover_text(state, c.label, c.command), c.expected);
    }
    // The extra text appears even though Find itself can be used, so the second line does not
    // depend on the entry being unavailable. The first line, with its shortcut, is unaffected.
    EXPECT_EQ(item_hover_text(state, "Find", "edit.find", "Dictation is not connected in this version."),
              "Use Find. (Ctrl+F)\nDictation is not connected in this version.")
        << "an extra text replaces the second line";
}


// Every submenu heading and embedded menu of the model names an icon the set draws; labels that are
// not headings have none, and the short names that differ from the label are the table's own.
TEST(MenuBarModel, EveryHeadingHasAnIconTheSetDraws)
{
    // Counts the headings that were checked, so the test cannot pass by finding none in the model.
    std::size_t headings = 0;
    for (const MenuModelMenu& menu : *menu_bar_model()) {
        for (const MenuModelItem& item : menu.items) {
            if (item.kind != MenuItemKind::Submenu && item.kind != MenuItemKind::Embedded)
                continue;
            SCOPED_TRACE(menu.heading + ": " + item.label_en);
            ++headings;
            // The icon is reached in steps: label to key, key to icon name, icon name to a
            // drawing. Each step is checked because a gap in any of them would leave the heading
            // without its picture. The key must exist before it is read through, hence the
            // assertion that stops the test.
            const std::optional<std::string_view> key = submenu_icon_key(item.label_en);
            ASSERT_TRUE(key);
            EXPECT_TRUE(key->starts_with("menu.heading."));
            const std::string_view icon = command_icon_name(*key);
            EXPECT_FALSE(icon.empty());
            EXPECT_TRUE(icon_is_drawn(icon)) << icon;
        }
    }
    EXPECT_GT(headings, 0u);
    const std::pair<std::string_view, std::string_view> named[] = {
        {"Header & Footer", "menu.heading.headerFooter"}, {"Table of Contents", "menu.heading.toc"},
        {"Citations & Bibliography", "menu.heading.citations"}, {"Table of Authorities", "menu.heading.authorities"},
        {"Text Effects and Typography", "menu.heading.textEffects"}, {"Change Case", "menu.heading.case"},
        {"Drawing Canvas", "menu.heading.canvas"}, {"Rows & Columns", "menu.heading.rowsColumns"},
        {"I'rab", "menu.heading.irab"}, {"Page Setup", "menu.heading.pageSetup"},
        {"Colour theme", "menu.heading.colourTheme"},
    };
    // These keys shorten or reword the label, as "Table of Contents" to `toc`, so they have to be
    // listed and cannot be worked out from the text.
    for (const auto& [label, key] : named)
        EXPECT_EQ(submenu_icon_key(label), key) << label;
    // The lookup is exact: a lower-case first letter or a trailing space is enough to miss, and a
    // plain entry such as "Ruler" has no heading icon. Renaming a heading in the model therefore
    // means renaming it in the table as well.
    for (std::string_view other : {"Ruler", "", "page setup", "Page Setup "})
        EXPECT_FALSE(submenu_icon_key(other)) << other;
}

}
}
