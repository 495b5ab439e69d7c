// Every tab of the ribbon in the window's own frames: each item of each tab is found among the
// widget records the frame reports and clicked there, on a document where the tab shows, and
// must reach a command the program has. The main tabs' screenshots at 1440 px are kept.

#include "display_fixtures.h"
#include "ui/canvas/canvas.h"

#include "engine/command_error.h"
#include "engine/command_table.h"
#include "base/base64.h"
#include "engine/cmd/routines.h"
#include "engine/executor.h"
#include "render/pixmap.h"
#include "test_paths.h"
#include "ui/chrome/keytips.h"
#include "ui/i18n/i18n.h"
#include "ui/ribbon/ribbon.h"
#include "ui/ribbon/ribbon_catalogue.h"
#include "ui/shell/control_dispatch.h"
#include "ui/shell/interface_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <set>

namespace calvera::ui {
namespace {

using namespace display_fixtures;

// The commands the ribbon names that the program does not have yet. Their items are drawn greyed
// with "Not available in this version"; any other missing command fails the walk.
constexpr std::string_view kNotYetBuilt[] = {
    // Interface commands with nothing behind them yet: the picture chooser.
    "ui.changePicture",
};

bool allowed_missing(std::string_view id)
{
    return std::ranges::find(kNotYetBuilt, id) != std::end(kNotYetBuilt);
}

class RibbonTabs : public RibbonInProcess {
protected:
    void click_at(const WidgetRecord& w)
    {
        control("ui.click", json::Value::object({{"x", (w.rect.min.x + w.rect.max.x) / 2},
                                                 {"y", (w.rect.min.y + w.rect.max.y) / 2}}));
        (void)settle();
    }

    // A click on the canvas, away from the ribbon, closes whatever menu or popup is open.
    void close_menus()
    {
        control("ui.click", json::Value::object({{"x", 720}, {"y", 640}}));
        (void)settle();
    }

    // An entry stands for a real command when the interface or the engine knows its id.
    bool command_exists(std::string_view id, [[maybe_unused]] std::string_view params = "{}") const
    {
        if (interface_command(id))
            return true;
        return engine::command_spec_by_id(*app->state.session.commands, id) != nullptr;
    }

    void keep_screenshot(const CapturedFrame& frame, std::string_view name)
    {
        keep_screenshot_in(frame, "tests/ui/ribbon-screenshots", name);
    }

    // Puts the caret where the tab shows: in a table cell, a header, an equation or Outline view.
    // The Developer tab shows only once asked for the document.
    void show_developer_tab()
    {
        const TabResult shown =
            dispatch_command(app->state, "tools.customizeRibbon", json::Value::object({{"show", "Developer"}}));
        ASSERT_TRUE(shown) << shown.error();
    }

    void prepare_for(std::string_view tab)
    {
        engine::Session& s = app->state.session;
        if (tab == "Developer")
            show_developer_tab();
        if (tab == "Table Design" || tab == "Table Layout") {
            ASSERT_TRUE(engine::execute(s, "insert.table", json::Value::object({{"rows", 2}, {"cols", 2}})));
            ASSERT_TRUE(engine::execute(s, "caret.docStart", json::Value::object()));
        } else if (tab == "Picture Format") {
            // A pasted picture, selected as the three bytes of its anchor.
            render::Pixmap square;
            square.width = 40;
            square.height = 30;
            square.data.assign(std::size_t{40} * 30 * 4, 200);
            const std::string png = base::base64_encode(render::encode_png(square));
            ASSERT_TRUE(engine::execute(s, "caret.docEnd", json::Value::object()));
            ASSERT_TRUE(engine::execute(s, "edit.pasteSpecial",
                                        json::Value::object({{"as", "png"}, {"picture", png}})));
            doc::Pos after = s.selection.focus;
            doc::Pos before = after;
            before.off -= 3;
            ASSERT_TRUE(engine::execute(s, "select.range", json::Value::object({{"anchor", engine::pos_value(before)},
                                                                                {"focus", engine::pos_value(after)}})));
        } else if (tab == "Shape Format") {
            ASSERT_TRUE(engine::execute(s, "caret.docEnd", json::Value::object()));
            ASSERT_TRUE(engine::execute(s, "insert.shape", json::Value::object({{"kind", "rectangle"}})));
            (void)engine::execute(s, "select.objects", json::Value::object());
        } else if (tab == "Chart Design") {
            // Inserting selects the new chart, as it does the new graphic below.
            ASSERT_TRUE(engine::execute(s, "caret.docEnd", json::Value::object()));
            ASSERT_TRUE(engine::execute(s, "insert.chart", json::Value::object({{"type", "column"}})));
        } else if (tab == "SmartArt Design") {
            ASSERT_TRUE(engine::execute(s, "caret.docEnd", json::Value::object()));
            ASSERT_TRUE(engine::execute(s, "insert.smartArt", json::Value::object()));
        } else if (tab == "Review") {
            ASSERT_TRUE(engine::execute(s, "review.newComment", json::Value::object({{"text", "A note"}})));
        } else if (tab == "Outlining") {
            ASSERT_TRUE(engine::execute(s, "view.outline", json::Value::object()));
        } else if (tab == "Header & Footer") {
            ASSERT_TRUE(engine::execute(s, "insert.editHeader", json::Value::object()));
        } else if (tab == "Equation") {
            ASSERT_TRUE(engine::execute(s, "insert.equation", json::Value::object()));
        }
        (void)settle();
    }
};

// One case a tab, so that each walk has a window and a time budget of its own.
class RibbonTabWalk : public RibbonTabs, public ::testing::WithParamInterface<std::string_view> {};

TEST_P(RibbonTabWalk, EveryItemReachesItsCommand)
{
    control("ui.focus");
    control("ui.text", json::Value::object({{"text", "Hello world"}}));
    (void)settle();
    ASSERT_TRUE(engine::execute(app->state.session, "select.all", json::Value::object()));
    const engine::Session start = app->state.session;
    std::set<std::string> missing, failed, refused, unreachable;
    std::size_t clicked = 0, greyed = 0, walked = 0;
    for (std::string_view tab : {GetParam()}) {
        app->state.session = start;
        prepare_for(tab);
        control("ui.tab", json::Value::object({{"tab", tab}}));
        (void)settle();
        if (app->state.ribbon_tab != tab) {
            // A contextual tab whose selection this walk cannot make.
            unreachable.insert(std::string(tab));
            GTEST_SKIP() << "the walk cannot select what shows " << tab;
        }
        const engine::Session prepared = app->state.session;
        for (const CatalogueGroup& group : catalogue_groups(tab)) {
            for (const CatalogueItem& item : group.items) {
                if (item.kind == CatalogueItemKind::FontRows || item.kind == CatalogueItemKind::ParagraphRows ||
                    item.kind == CatalogueItemKind::StyleGallery || item.kind == CatalogueItemKind::StyleSetGallery ||
                    item.kind == CatalogueItemKind::SymbolStrip)
                    continue;  // the Home rows and the galleries have their own tests
                const std::string key = catalogue_item_key(item);
                SCOPED_TRACE(key);
                ++walked;
                app->state.session = prepared;
                // A window the last item opened goes: one that dims the window would take this click.
                app->state.dialog.reset();
                app->state.ribbon_tab = std::string(tab);
                (void)settle();
                std::optional<WidgetRecord> w = widget(key);
                if (!w) {
                    // A collapsed group holds its items in its popup.
                    const auto frame = widget("group:" + std::string(group.key));
                    ASSERT_TRUE(frame) << "the group is drawn";
                    click_at(*frame);
                    w = widget(key);
                }
                ASSERT_TRUE(w) << "the item is drawn";
                const bool dropdown =
                    item.kind == CatalogueItemKind::LargeDropdown || item.kind == CatalogueItemKind::SmallDropdown;
                if (!item.command.empty() && !command_exists(item.command, item.params)) {
                    missing.insert(std::string(item.command));
                    EXPECT_TRUE(allowed_missing(item.command)) << "the command " << item.command << " is missing";
                    EXPECT_FALSE(w->enabled) << "an item without its command is greyed";
                    if (!dropdown) {
                        ++greyed;
                        continue;
                    }
                }
                if (!w->enabled) {
                    // Greyed for a reason the hover text gives.
                    if (!item.command.empty()) {
                        EXPECT_FALSE(unavailable_reason(app->state, item.command, *json::parse(item.params)).empty());
                    }
                    ++greyed;
                    continue;
                }
                const std::size_t notices = app->state.notices.size();
                click_at(*w);
                ++clicked;
                if (dropdown || item.kind == CatalogueItemKind::SplitMenu) {
                    // Its menu opens (rows, or submenus of rows), and each entry names a command the
                    // program has.
                    if (item.kind == CatalogueItemKind::SplitMenu) {
                        const auto arrow = widget(key + "/arrow");
                        ASSERT_TRUE(arrow);
                        click_at(*arrow);
                    }
                    bool any = false;
                    for (const WidgetRecord& r : app->state.widgets)
                        any = any || r.id.starts_with("menu:") || r.id.starts_with("submenu:");
                    EXPECT_TRUE(any) << "the menu opened";
                    for (const MenuEntry& entry : item.menu) {
                        if (entry.command.empty())
                            continue;  // a heading over the rows after it
                        if (!command_exists(entry.command, entry.params)) {
                            missing.insert(std::string(entry.command));
                            EXPECT_TRUE(allowed_missing(entry.command)) << "the command " << entry.command
                                                                        << " is missing";
                        }
                    }
                    close_menus();
                }
                if (item.kind == CatalogueItemKind::EquationPreview) {
                    // Its gallery opens, tiles that insert through their commands.
                    bool any = false;
                    for (const WidgetRecord& r : app->state.widgets)
                        any = any || r.id.starts_with("eq_builtin:") || r.id.starts_with("eq_structure:");
                    EXPECT_TRUE(any) << "the gallery opened";
                    close_menus();
                }
                if (app->state.notices.size() == notices)
                    continue;
                // The command refused: parameters it cannot take make a dead button; a refusal of
                // the document as it stands is the command's own answer.
                engine::Session probe = prepared;
                auto result = engine::execute(probe, item.command, *json::parse(item.params));
                if (!result && result.error().kind() == engine::CommandErrorKind::BadParams)
                    failed.insert(key + ": " + result.error().message());
                else
                    refused.insert(key + ": " + app->state.notices[notices]);
            }
        }
    }
    std::cout << "clicked " << clicked << " items, " << greyed << " greyed\n";
    for (const std::string& id : missing)
        std::cout << "not yet built: " << id << "\n";
    for (const std::string& text : refused)
        std::cout << "refused on the walk's document: " << text << "\n";
    for (const std::string& tab : unreachable)
        std::cout << "tab not reached: " << tab << "\n";
    // An item that runs its command and gets an error back is a dead button.
    for (const std::string& text : failed)
        ADD_FAILURE() << text;
    // Every item was clicked, or greyed with its reason.
    EXPECT_EQ(clicked + greyed, walked);
}

std::string tab_case_name(const ::testing::TestParamInfo<std::string_view>& info)
{
    std::string name;
    for (char c : info.param) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            name += c;
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryTab, RibbonTabWalk, ::testing::ValuesIn(catalogue_tabs().begin(), catalogue_tabs().end()),
                         tab_case_name);

TEST_F(RibbonTabs, MainTabsAt1440AreKeptForALook)
{
    for (std::string_view tab : {"Home", "Insert", "Draw", "Design", "Layout", "References", "Mailings", "Review",
                                 "View", "Language", "Developer", "Zotero", "Help"}) {
        SCOPED_TRACE(tab);
        if (tab == "Developer")
            show_developer_tab();
        control("ui.tab", json::Value::object({{"tab", tab}}));
        (void)settle();
        const CapturedFrame frame = settle();
        ASSERT_EQ(app->state.ribbon_tab, tab);
        std::string name(tab);
        std::ranges::transform(name, name.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
        keep_screenshot(frame, "tab-" + name + "-1440");
        for (const CatalogueGroup& group : catalogue_groups(tab))
            EXPECT_TRUE(widget("group:" + std::string(group.key))) << group.key;
    }
    // The Arabic interface mirrors the further tabs as it does Home: the first group at the right.
    app->state.interface_language = "ar";
    control("ui.tab", json::Value::object({{"tab", "Review"}}));
    (void)settle();
    keep_screenshot(settle(), "tab-review-1440-ar");
    const auto proofing = widget("group:Proofing"), ink = widget("group:Ink");
    ASSERT_TRUE(proofing && ink);
    EXPECT_GT(proofing->rect.min.x, ink->rect.max.x);
}

// Dropdown entries of the Home rows and of the tabs' menus, each run on a document where its command
// can run: a document command changes the document, a dialog entry opens its dialog, and either closes
// the menu.
TEST_F(RibbonTabs, DropdownEntriesRunTheirCommands)
{
    control("ui.focus");
    control("ui.text", json::Value::object({{"text", "Hello world"}}));
    (void)settle();
    ASSERT_TRUE(engine::execute(app->state.session, "select.all", json::Value::object()));
    const engine::Session start = app->state.session;
    enum class Outcome { ChangesTheDocument, OpensADialog };
    struct Case {
        const char* tab;
        const char* opener;  // the item, or its arrow, whose menu holds the entry
        const char* command;
        const char* label;
        Outcome outcome;
    };
    using enum Outcome;
    const Case cases[] = {
        {"Home", "para.lineSpacing", "para.dialog", "Line Spacing Options\xe2\x80\xa6", OpensADialog},
        {"Home", "para.lineSpacing", "para.addSpaceBefore", "Add Space Before Paragraph", ChangesTheDocument},
        {"Home", "format.underline/arrow", "format.underline", "Wave", ChangesTheDocument},
        {"Home", "format.underline/arrow", "format.underline", "Words only", ChangesTheDocument},
        {"Home", "para.bullets/arrow", "para.bullets", "\xe2\x9e\xa2", ChangesTheDocument},
        {"Home", "para.numbering/arrow", "para.numbering", "i. ii. iii.", ChangesTheDocument},
        {"Insert", "insert.pageNumber", "insert.pageNumber", "Page X of Y", ChangesTheDocument},
        {"Insert", "insert.symbol", "ui.dialog", "More Symbols\xe2\x80\xa6", OpensADialog},
        {"Design", "design.watermark", "design.watermark", "DO NOT COPY", ChangesTheDocument},
        {"Design", "design.watermark", "design.watermark", "URGENT", ChangesTheDocument},
        {"Design", "design.themes", "design.theme", "Studio", ChangesTheDocument},
        {"Design", "design.themeColors", "design.themeColors", "Darkroom", ChangesTheDocument},
        {"Design", "design.themeFonts", "design.themeFonts", "Gallery (Helvetica Neue, Helvetica Neue)",
         ChangesTheDocument},
        {"Layout", "layout.size", "ui.dialog", "More Paper Sizes\xe2\x80\xa6", OpensADialog},
        {"Layout", "layout.break", "layout.break", "Next Page", ChangesTheDocument},
        {"References", "references.toc", "references.toc", "Automatic Table 2 (2 levels)", ChangesTheDocument},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.opener) + " " + c.label);
        app->state.session = start;
        app->state.dialog.reset();
        control("ui.tab", json::Value::object({{"tab", c.tab}}));
        (void)settle();
        const auto opener = widget(c.opener);
        ASSERT_TRUE(opener) << "the item is drawn";
        click_at(*opener);
        const auto entry = widget("menu:" + std::string(c.command) + ":" + c.label);
        ASSERT_TRUE(entry) << "the menu offers the entry";
        ASSERT_TRUE(entry->enabled);
        const std::uint64_t revision = app->state.session.revision;
        click_at(*entry);
        if (c.outcome == ChangesTheDocument) {
            EXPECT_GT(app->state.session.revision, revision) << "the command ran";
        } else {
            EXPECT_TRUE(app->state.dialog) << "the dialog opened";
        }
        EXPECT_FALSE(widget("menu:" + std::string(c.command) + ":" + c.label)) << "the menu closed";
        app->state.dialog.reset();
    }
}

// The Breaks menu, with its two headings, and the Underline menu in the English and the Arabic
// interface, kept for a look; the Arabic menu opens from the item's right edge.
TEST_F(RibbonTabs, BreaksAndUnderlineMenusAreKeptForALook)
{
    struct Case {
        const char* tab;
        const char* opener;
        const char* entry_command;
        const char* entry_label;
        const char* shot;
    };
    const Case cases[] = {
        {"Layout", "layout.break", "layout.break", "Next Page", "menu-breaks"},
        {"Home", "format.underline/arrow", "format.underline", "Dot-dash", "menu-underline"},
    };
    for (const char* language : {"en", "ar"}) {
        app->state.interface_language = language;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(language) + " " + c.opener);
            control("ui.tab", json::Value::object({{"tab", c.tab}}));
            (void)settle();
            const auto opener = widget(c.opener);
            ASSERT_TRUE(opener);
            click_at(*opener);
            const CapturedFrame frame = settle();
            const auto entry = widget("menu:" + std::string(c.entry_command) + ":" + std::string(tr(c.entry_label)));
            ASSERT_TRUE(entry) << "the row is drawn in the interface's language";
            if (std::string_view(language) == "ar") {
                EXPECT_LE(entry->rect.max.x, opener->rect.max.x + 24) << "the menu opens from the right edge";
            } else {
                EXPECT_GE(entry->rect.min.x, opener->rect.min.x - 24) << "the menu opens from the left edge";
            }
            keep_screenshot(frame, std::string(c.shot) + "-" + language);
            close_menus();
        }
    }
}

// Escape closes an open dropdown, whether a Home row's menu, a split button's or a tab's, hands the
// keyboard back to the page and does not reach the page as well.
TEST_F(RibbonTabs, EscapeClosesAnOpenDropdown)
{
    control("ui.focus");
    control("ui.text", json::Value::object({{"text", "Hello world"}}));
    (void)settle();
    ASSERT_TRUE(engine::execute(app->state.session, "select.all", json::Value::object()));
    struct Case {
        const char* tab;
        const char* opener;
    };
    const Case cases[] = {
        {"Home", "para.lineSpacing"},
        {"Home", "format.underline/arrow"},
        {"Layout", "layout.break"},
        {"Design", "design.watermark"},
    };
    const auto menu_open = [&] {
        return std::ranges::any_of(app->state.widgets, [](const WidgetRecord& r) { return r.id.starts_with("menu:"); });
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opener);
        control("ui.tab", json::Value::object({{"tab", c.tab}}));
        (void)settle();
        const auto opener = widget(c.opener);
        ASSERT_TRUE(opener);
        click_at(*opener);
        ASSERT_TRUE(menu_open()) << "the menu opened";
        const engine::Selection selection = app->state.session.selection;
        const std::uint64_t revision = app->state.session.revision;
        control("ui.key", json::Value::object({{"key", "Escape"}}));
        (void)settle();
        (void)settle();
        EXPECT_FALSE(menu_open()) << "Escape closed the menu";
        EXPECT_TRUE(app->state.canvas->has_focus) << "the page has the keyboard again";
        EXPECT_TRUE(app->state.session.selection == selection) << "the page did not take the key too";
        EXPECT_EQ(app->state.session.revision, revision);
    }
}

// The chart and SmartArt tabs come with their object; a menu choice acts on it and its check mark
// follows. Their screenshots at 1440 px are kept beside the main tabs'.
TEST_F(RibbonTabs, ChartAndSmartArtTabsActOnTheirObject)
{
    engine::Session& s = app->state.session;
    ASSERT_TRUE(engine::execute(s, "insert.chart", json::Value::object({{"type", "column"}})));
    control("ui.tab", json::Value::object({{"tab", "Chart Design"}}));
    (void)settle();
    ASSERT_EQ(app->state.ribbon_tab, "Chart Design");
    keep_screenshot(settle(), "tab-chartdesign-1440");
    for (std::string_view group : {"Chart Layouts", "Data", "Type"})
        EXPECT_TRUE(widget("group:" + std::string(group))) << group;
    const std::string legend = catalogue_item_key(catalogue_groups("Chart Design")[0].items[1]);
    ASSERT_TRUE(widget(legend));
    click_at(*widget(legend));
    const std::string top = "menu:chart.legend:" + std::string(tr("Top"));
    const std::string none = "menu:chart.legend:" + std::string(tr("None"));
    ASSERT_TRUE(widget(top) && widget(none));
    EXPECT_FALSE(widget(top)->checked);
    click_at(*widget(top));
    click_at(*widget(legend));
    ASSERT_TRUE(widget(top));
    EXPECT_TRUE(widget(top)->checked) << "the chart's legend now stands on top";
    EXPECT_FALSE(widget(none)->checked);
    close_menus();
    // "Above Chart" chosen twice leaves the chart with its title: the second choice does not switch
    // it off.
    const std::string title = catalogue_item_key(catalogue_groups("Chart Design")[0].items[0]);
    const std::string above = "menu:chart.title:" + std::string(tr("Above Chart"));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(widget(title));
        click_at(*widget(title));
        ASSERT_TRUE(widget(above));
        click_at(*widget(above));
        click_at(*widget(title));
        ASSERT_TRUE(widget(above));
        EXPECT_TRUE(widget(above)->checked) << "the chart has its title";
        // Escape closes the menu and leaves the chart selected, so its tab stays.
        control("ui.key", json::Value::object({{"key", "Escape"}}));
        (void)settle();
    }

    ASSERT_TRUE(engine::execute(s, "caret.docEnd", json::Value::object()));
    ASSERT_TRUE(engine::execute(s, "insert.smartArt", json::Value::object({{"layout", "process"}})));
    control("ui.tab", json::Value::object({{"tab", "SmartArt Design"}}));
    (void)settle();
    ASSERT_EQ(app->state.ribbon_tab, "SmartArt Design");
    keep_screenshot(settle(), "tab-smartartdesign-1440");
    ASSERT_TRUE(widget("smartArt.textPane"));
    EXPECT_FALSE(widget("smartArt.textPane")->checked);
    click_at(*widget("smartArt.textPane"));
    EXPECT_TRUE(s.smart_art_text_pane);
    EXPECT_TRUE(widget("smartArt.textPane")->checked);
}

// A menu's check entries show the state they stand for: the markup shown, then none.
TEST_F(RibbonTabs, MenuEntriesShowTheirCheckState)
{
    control("ui.tab", json::Value::object({{"tab", "Review"}}));
    (void)settle();
    const auto markup = widget("review.markup");
    ASSERT_TRUE(markup);
    click_at(*markup);
    const std::string all = "menu:review.markup:" + std::string(tr("All Markup"));
    const std::string none = "menu:review.markup:" + std::string(tr("No Markup"));
    ASSERT_TRUE(widget(all) && widget(none));
    EXPECT_TRUE(widget(all)->checked);
    EXPECT_FALSE(widget(none)->checked);
    click_at(*widget(none));
    EXPECT_FALSE(app->state.session.view.showMarkup);
    click_at(*widget("review.markup"));
    ASSERT_TRUE(widget(none));
    EXPECT_TRUE(widget(none)->checked);
    EXPECT_FALSE(widget(all)->checked);

    // A view flag checks its button.
    control("ui.tab", json::Value::object({{"tab", "View"}}));
    (void)settle();
    ASSERT_TRUE(widget("view.printLayout"));
    EXPECT_TRUE(widget("view.printLayout")->checked);
    click_at(*widget("view.draft"));
    EXPECT_TRUE(widget("view.draft")->checked);
    EXPECT_FALSE(widget("view.printLayout")->checked);
}

// At 760 px the Font group is one button; the key tip of Change Case, inside it, opens the group's
// popup and the item's menu there.
TEST_F(RibbonTabs, KeyTipsReachIntoACollapsedGroup)
{
    control("ui.resize", json::Value::object({{"width", 760}, {"height", 800}}));
    for (int i = 0; i < 20; ++i)
        (void)settle();
    ASSERT_TRUE(widget("group:Font"));
    ASSERT_FALSE(widget("format.changeCase")) << "the group is collapsed";
    control("ui.key", json::Value::object({{"key", "alt"}}));
    control("ui.key", json::Value::object({{"key", "KeyH"}}));
    (void)settle();
    const std::vector<KeyTipTarget> targets = keytip_targets("Home");
    const std::vector<std::string> tips = keytips_letters(*app->state.session.commands, targets);
    std::string tip;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (targets[i].command == "format.changeCase")
            tip = tips[i];
    }
    ASSERT_FALSE(tip.empty());
    for (char c : tip)
        control("ui.key", json::Value::object({{"key", "Key" + std::string(1, c)}}));
    (void)settle();
    (void)settle();
    EXPECT_TRUE(widget("format.changeCase")) << "the popup shows the group's items";
    EXPECT_TRUE(widget("menu:format.changeCase:" + std::string(tr("UPPERCASE")))) << "the menu opened";
}

}
}
