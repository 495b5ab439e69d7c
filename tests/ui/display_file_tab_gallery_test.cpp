// The File tab on a virtual display: the template gallery, its rail, palettes, options, branding and
// search.

#include "display_file_tab_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace file_tab_fixtures;

TEST_F(FileTabDesktop, TheTemplateGalleryNarrowsByGroupKeepsFavouritesAndCreates)
{
    show_page("new");
    json::Value page = until_drawn("Choose a template or start with a blank document.");
    // The tree counts the six built-in templates: three in business, two in people, one in finance.
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) { return widget(r, "filetab.gallery.node.super:business").has_value(); });
    ASSERT_TRUE(widget(page, "filetab.gallery.node.all"));
    EXPECT_TRUE(widget(page, "filetab.gallery.node.all")->checked);
    for (const char* id : {"C01-01", "C02-01", "C03-01", "C06-01", "C07-01", "C08-01"})
        EXPECT_TRUE(widget(page, std::string("filetab.gallery.card.") + id)) << id;
    EXPECT_FALSE(widget(page, "filetab.gallery.node.user"));
    EXPECT_FALSE(widget(page, "filetab.gallery.node.cat:C01"));

    // Business opens into its categories and holds its three templates only.
    click(*widget(page, "filetab.gallery.node.super:business"));
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto c = widget(r, "filetab.gallery.node.cat:C01");
        return c && !widget(r, "filetab.gallery.card.C06-01");
    });
    EXPECT_TRUE(widget(page, "filetab.gallery.node.super:business")->checked);
    EXPECT_TRUE(widget(page, "filetab.gallery.card.C02-01"));
    EXPECT_FALSE(widget(page, "filetab.gallery.card.C08-01"));
    // A category narrows further.
    click(*widget(page, "filetab.gallery.node.cat:C02"));
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) { return !widget(r, "filetab.gallery.card.C01-01"); });
    ASSERT_TRUE(widget(page, "filetab.gallery.card.C02-01"));

    // A card shows its details; the favourite is kept in the gallery's file and listed under Favourites.
    click(*widget(page, "filetab.gallery.card.C02-01"));
    ASSERT_TRUE(click_widget("filetab.gallery.favourite"));
    page = until_drawn("Remove from favourites");
    keep_screenshot("new-gallery");
    const fs::path prefs = home / "data" / "Norvel" / "NorvelCalvera" / "templates" / "template-gallery.json";
    EXPECT_NE(testing::read_whole(prefs.string()).find("C02-01"), std::string::npos);
    ASSERT_TRUE(click_widget("filetab.gallery.node.favourites"));
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto f = widget(r, "filetab.gallery.node.favourites");
        return f && f->checked && !widget(r, "filetab.gallery.card.C01-01");
    });
    EXPECT_TRUE(widget(page, "filetab.gallery.card.C02-01"));
    EXPECT_FALSE(widget(page, "filetab.gallery.card.C06-01"));

    // In Arabic the tree stands at the right and the Left arrow opens a group.
    run("ui.language", json::Value::object({{"value", "ar"}}));
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto tree = widget(r, "filetab.gallery.node.all"), card = widget(r, "filetab.gallery.card.C02-01");
        return tree && card && tree->x > card->x;
    });
    scroll_to("filetab.gallery.node.super:people");  // the rail above the columns takes a row
    ASSERT_TRUE(click_widget("filetab.gallery.node.super:people"));  // opens it
    ASSERT_TRUE(until_widget("filetab.gallery.node.cat:C06"));
    request("ui.key", json::Value::object({{"key", "ArrowRight"}}));  // closes it in Arabic
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        return widget(r, "filetab.gallery.node.super:people") && !widget(r, "filetab.gallery.node.cat:C06");
    });
    EXPECT_FALSE(widget(page, "filetab.gallery.node.cat:C06"));
    request("ui.key", json::Value::object({{"key", "ArrowLeft"}}));  // and opens it again
    ASSERT_TRUE(until_widget("filetab.gallery.node.cat:C06"));
    std::this_thread::sleep_for(milliseconds(150));
    keep_screenshot("new-gallery-ar");
    run("ui.language", json::Value::object({{"value", "en"}}));

    // Create makes a document from the chosen template and leaves the File tab; with local feedback
    // on, the use is counted in the data folder's store.
    run("ui.feedback.enable", json::Value::object({{"value", true}}));
    const std::size_t before = open_documents();
    ASSERT_TRUE(click_widget("filetab.gallery.card.C06-01"));
    // The button moves with the length of the details: wait for the chosen card's.
    poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto card = widget(r, "filetab.gallery.card.C06-01");
        return card && card->checked && has_text(r, "Add to favourites");
    });
    ASSERT_TRUE(click_widget("filetab.gallery.create"));
    poll_until([&] { return file_tab(); }, [](const json::Value& t) { return t.get("open") && *t.get("open") == json::Value(false); });
    EXPECT_FALSE(file_tab_open());
    EXPECT_GE(open_documents(), before);
    const std::string made = run("document.inspect").to_compact();
    EXPECT_GT(made.size(), 200u);
    EXPECT_NE(testing::read_whole(prefs.string()).find("C06-01"), std::string::npos);  // now a recent template
    const std::string counts = testing::read_whole((home / "data/Norvel/NorvelCalvera/feedback.json").string());
    EXPECT_NE(counts.find(R"("template\tC06-01.en")"), std::string::npos) << counts;
}

// The rail above the gallery narrows the cards as the tree does; the palette is chosen from the
// swatches or from the list beside the options, kept in the user's preference, and mirrored with
// the rest of the page in Arabic.
TEST_F(FileTabDesktop, TheGalleryRailAndPaletteChoosersNarrowAndRecolour)
{
    show_page("new");
    json::Value page = until_drawn("Choose a template or start with a blank document.");
    // Four fixed buttons, then one per group; all templates is lit at first.
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) { return widget(r, "filetab.gallery.rail.4").has_value(); });
    ASSERT_TRUE(widget(page, "filetab.gallery.rail.0"));
    EXPECT_TRUE(widget(page, "filetab.gallery.rail.0")->checked);
    EXPECT_LT(widget(page, "filetab.gallery.rail.0")->x, widget(page, "filetab.gallery.rail.4")->x);
    EXPECT_NEAR(widget(page, "filetab.gallery.rail.0")->w, 32 * 4.0 / 3.0, 1);
    // The fifth button is the business group: its templates only, and the tree follows.
    ASSERT_TRUE(click_widget("filetab.gallery.rail.4"));
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto b = widget(r, "filetab.gallery.rail.4");
        return b && b->checked && !widget(r, "filetab.gallery.card.C06-01");
    });
    EXPECT_TRUE(widget(page, "filetab.gallery.node.super:business")->checked);
    EXPECT_TRUE(widget(page, "filetab.gallery.card.C03-01"));
    EXPECT_FALSE(widget(page, "filetab.gallery.rail.0")->checked);

    // The report's swatches: the template's own colours are chosen until another is clicked.
    ASSERT_TRUE(click_widget("filetab.gallery.card.C03-01"));
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto t = widget(r, "filetab.gallery.palette.template");
        return t && t->checked;
    });
    for (const char* id : {"template", "black-white", "ink-saving", "corporate-blue", "green", "burgundy", "teal",
                           "sand-gold", "purple", "slate"})
        EXPECT_TRUE(widget(page, std::string("filetab.gallery.palette.") + id)) << id;
    // The swatches close the details, under the picture.
    EXPECT_GT(widget(page, "filetab.gallery.palette.template")->y, widget(page, "filetab.gallery.preview")->y);
    scroll_to("filetab.gallery.palette.burgundy");
    page = inspect();
    // Two rows of five: burgundy starts the second row under the template swatch.
    const auto first = widget(page, "filetab.gallery.palette.template"), sixth = widget(page, "filetab.gallery.palette.burgundy");
    EXPECT_NEAR(first->x, sixth->x, 1);
    EXPECT_GT(sixth->y, first->y + first->h - 1);
    ASSERT_TRUE(click_widget("filetab.gallery.palette.green"));
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto g = widget(r, "filetab.gallery.palette.green");
        return g && g->checked && has_text(r, "Green");
    });
    EXPECT_FALSE(widget(page, "filetab.gallery.palette.template")->checked);
    const fs::path palette_file = home / "data" / "Norvel" / "NorvelCalvera" / "templates" / "template-palette.json";
    EXPECT_NE(testing::read_whole(palette_file.string()).find("\"green\""), std::string::npos);
    std::this_thread::sleep_for(milliseconds(150));
    keep_screenshot("new-gallery-palette");

    // The list beside the options takes the choice too, and closes.
    scroll_back_to("filetab.gallery.palette");
    page = pick_from_menu("filetab.gallery.palette", "filetab.gallery.paletteMenu.teal", [&](const json::Value& r) {
        const auto t = widget(r, "filetab.gallery.palette.teal");
        return t && t->checked;
    });
    EXPECT_TRUE(widget(page, "filetab.gallery.palette.teal")->checked);
    EXPECT_NE(testing::read_whole(palette_file.string()).find("\"teal\""), std::string::npos);
    ASSERT_TRUE(click_widget("filetab.gallery.palette"));
    settle_popup();
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) { return widget(r, "filetab.gallery.paletteMenu.slate").has_value(); });
    const auto row = widget(page, "filetab.gallery.paletteMenu.teal");
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->checked);
    EXPECT_NEAR(row->h, 32 * 4.0 / 3.0, 1);
    EXPECT_GE(row->w, 210 * 4.0 / 3.0 - 1);
    keep_screenshot("new-gallery-palette-menu");
    // Picking the current palette again only closes the list (Escape would leave the File tab).
    ASSERT_TRUE(click_widget("filetab.gallery.paletteMenu.teal"));
    poll_until([&] { return inspect(); }, [&](const json::Value& r) { return !widget(r, "filetab.gallery.paletteMenu.slate"); });

    // In Arabic the rail starts at the right, the first swatch of a row stands at the right, and
    // the palette's Arabic name shows.
    run("ui.language", json::Value::object({{"value", "ar"}}));
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto all = widget(r, "filetab.gallery.rail.0"), group = widget(r, "filetab.gallery.rail.4");
        const auto t = widget(r, "filetab.gallery.palette.template"), g = widget(r, "filetab.gallery.palette.green");
        return all && group && t && g && all->x > group->x && t->x > g->x;
    });
    // The texts of a report are those of the frame before its widgets: wait for the name itself.
    EXPECT_TRUE(has_text(until_drawn("أخضر مزرق"), "أخضر مزرق"));
    ASSERT_TRUE(click_widget("filetab.gallery.palette"));
    settle_popup();
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) { return widget(r, "filetab.gallery.paletteMenu.slate").has_value(); });
    std::this_thread::sleep_for(milliseconds(150));
    keep_screenshot("new-gallery-palette-menu-ar");
    ASSERT_TRUE(click_widget("filetab.gallery.paletteMenu.teal"));
    poll_until([&] { return inspect(); }, [&](const json::Value& r) { return !widget(r, "filetab.gallery.paletteMenu.slate"); });
    std::this_thread::sleep_for(milliseconds(150));
    keep_screenshot("new-gallery-palette-ar");
    EXPECT_TRUE(file_tab_open());
    run("ui.language", json::Value::object({{"value", "en"}}));
}

// Every template the catalogue installs makes its document from the gallery, in the interface's
// language: the English interface gets the English variant, the Arabic one the Arabic variant.
TEST_F(FileTabDesktop, TheGalleryMakesADocumentFromEachCatalogueTemplateInTheInterfacesLanguage)
{
    std::vector<std::pair<std::string, json::Value>> sources;
    for (const auto& e : fs::directory_iterator(fs::path(CALVERA_SOURCE_DIR) / "data" / "templates")) {
        if (e.path().extension() != ".json")
            continue;
        auto source = json::parse(testing::read_whole(e.path().string()));
        ASSERT_TRUE(source) << e.path();
        sources.emplace_back(std::string(source->get("template")->get("id")->str()), std::move(*source));
    }
    ASSERT_EQ(sources.size(), 6u);
    for (const char* language : {"en", "ar"}) {
        run("ui.language", json::Value::object({{"value", language}}));
        for (const auto& [id, source] : sources) {
            SCOPED_TRACE(id + " " + language);
            show_page("new");
            ASSERT_TRUE(until_widget("filetab.gallery.card." + id));
            ASSERT_TRUE(click_widget("filetab.gallery.card." + id));
            poll_until([&] { return inspect(); }, [&](const json::Value& r) {
                const auto card = widget(r, "filetab.gallery.card." + id);
                return card && card->checked && widget(r, "filetab.gallery.create");
            });
            const std::size_t before = open_documents();
            ASSERT_TRUE(click_widget("filetab.gallery.create"));
            poll_until([&] { return file_tab(); },
                       [](const json::Value& t) { return t.get("open") && *t.get("open") == json::Value(false); });
            EXPECT_EQ(open_documents(), before + 1);
            const std::string text(run("document.text").get("text")->str());
            const std::string first((*(*source.get(language)->as_array())[0].as_array())[1].str());
            EXPECT_TRUE(text.starts_with(first)) << text.substr(0, 80);
        }
    }
    run("ui.language", json::Value::object({{"value", "en"}}));
}

// The command row's choices reach the new document: Letter turned to landscape on the report; the
// language filter narrows the cards to the templates with such a variant.
TEST_F(FileTabDesktop, TheGalleryOptionsChooseThePageAndNarrowTheCardsByLanguage)
{
    show_page("new");
    ASSERT_TRUE(until_widget("filetab.gallery.card.C03-01"));
    ASSERT_TRUE(click_widget("filetab.gallery.card.C03-01"));
    poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto card = widget(r, "filetab.gallery.card.C03-01");
        return card && card->checked;
    });
    ASSERT_TRUE(click_widget("filetab.gallery.pageSize"));
    ASSERT_TRUE(until_widget("filetab.gallery.pageSize.Letter"));
    settle_popup();
    keep_screenshot("new-gallery-page-size");
    ASSERT_TRUE(click_widget("filetab.gallery.pageSize.Letter"));
    poll_until([&] { return inspect(); }, [&](const json::Value& r) { return !widget(r, "filetab.gallery.pageSize.Letter"); });
    ASSERT_TRUE(click_widget("filetab.gallery.orientation"));
    until_drawn("Landscape");
    // The built-in templates carry no example documents.
    json::Value page = inspect();
    ASSERT_TRUE(widget(page, "filetab.gallery.example"));
    EXPECT_FALSE(widget(page, "filetab.gallery.example")->enabled);
    ASSERT_TRUE(click_widget("filetab.gallery.create"));
    poll_until([&] { return file_tab(); }, [](const json::Value& t) { return t.get("open") && *t.get("open") == json::Value(false); });
    const std::string made = run("document.inspect").to_compact();
    EXPECT_NE(made.find("\"pageW\":792"), std::string::npos) << made.substr(0, 400);
    EXPECT_NE(made.find("\"landscape\":true"), std::string::npos);

    // Every built-in template has an Arabic variant and none a bilingual one.
    show_page("new");
    ASSERT_TRUE(until_widget("filetab.gallery.card.C01-01"));
    page = pick_from_menu("filetab.gallery.language", "filetab.gallery.language.bi", [&](const json::Value& r) {
        const auto b = widget(r, "filetab.gallery.language");
        return b && b->checked && !widget(r, "filetab.gallery.card.C01-01");
    });
    EXPECT_TRUE(widget(page, "filetab.gallery.language") && widget(page, "filetab.gallery.language")->checked);
    EXPECT_FALSE(widget(page, "filetab.gallery.card.C01-01"));
    page = pick_from_menu("filetab.gallery.language", "filetab.gallery.language.ar",
                          [&](const json::Value& r) { return widget(r, "filetab.gallery.card.C01-01").has_value(); });
    EXPECT_TRUE(widget(page, "filetab.gallery.card.C01-01"));
    page = pick_from_menu("filetab.gallery.language", "filetab.gallery.language.all", [&](const json::Value& r) {
        const auto b = widget(r, "filetab.gallery.language");
        return b && !b->checked;
    });
    EXPECT_FALSE(widget(page, "filetab.gallery.language")->checked);
}

TEST_F(FileTabDesktop, TheGalleryBrandsALetterAndRefusesATemplateWithoutControls)
{
    show_page("new");
    ASSERT_TRUE(until_widget("filetab.gallery.card.C01-01"));
    auto choose = [&](const std::string& id) {
        ASSERT_TRUE(click_widget("filetab.gallery.card." + id));
        poll_until([&] { return inspect(); }, [&](const json::Value& r) {
            const auto card = widget(r, "filetab.gallery.card." + id);
            return card && card->checked;
        });
    };
    choose("C01-01");
    ASSERT_TRUE(click_widget("filetab.gallery.branding"));
    ASSERT_TRUE(until_widget("filetab.template.branding.companyName"));
    auto type_into = [&](std::string_view field, std::string_view text) {
        scroll_to("filetab.template.branding." + std::string(field));
        ASSERT_TRUE(click_widget("filetab.template.branding." + std::string(field)));
        poll_until([&] { return inspect(); }, [&](const json::Value& r) {
            const auto f = widget(r, "filetab.template.branding." + std::string(field));
            return f && f->checked;
        });
        request("ui.text", json::Value::object({{"text", std::string(text)}}));
    };
    type_into("companyName", "Qamar Press");
    type_into("contactDetails", "+966 11 000 0000");
    until_drawn("Branding fields require matching template controls.");
    std::this_thread::sleep_for(milliseconds(100));
    keep_screenshot("new-gallery-branding");
    const std::size_t before = open_documents();
    ASSERT_TRUE(click_widget("filetab.gallery.create"));
    poll_until([&] { return file_tab(); }, [](const json::Value& t) { return t.get("open") && *t.get("open") == json::Value(false); });
    EXPECT_EQ(open_documents(), before + 1);
    const std::string text(run("document.text").get("text")->str());
    EXPECT_NE(text.find("Qamar Press"), std::string::npos) << text;
    EXPECT_NE(text.find("+966 11 000 0000"), std::string::npos) << text;
    EXPECT_EQ(text.find("Sender organisation"), std::string::npos) << text;

    // The values stay in the gallery; the report has no control to take them.
    show_page("new");
    ASSERT_TRUE(until_widget("filetab.gallery.card.C03-01"));
    choose("C03-01");
    ASSERT_TRUE(click_widget("filetab.gallery.create"));
    json::Value page = until_drawn("Branding fields require matching template controls.");
    std::this_thread::sleep_for(milliseconds(150));
    EXPECT_TRUE(file_tab_open());
    EXPECT_EQ(open_documents(), before + 1);
    keep_screenshot("new-gallery-branding-refused");
}

TEST_F(FileTabDesktop, TheGallerySearchNarrowsTheNodesTemplates)
{
    show_page("new");
    ASSERT_TRUE(until_widget("filetab.gallery.card.C01-01"));
    auto cards = [](const json::Value& r) {
        std::vector<std::string> out;
        for (const json::Value& w : *r.get("result")->get("widgets")->as_array()) {
            const std::string id(w.get("id")->str());
            if (id.rfind("filetab.gallery.card.", 0) == 0)
                out.push_back(id.substr(21));
        }
        return out;
    };
    // The invoice alone matches.
    ASSERT_TRUE(click_widget("filetab.gallery.search"));
    poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto f = widget(r, "filetab.gallery.search");
        return f && f->checked;
    });
    request("ui.text", json::Value::object({{"text", "invoice"}}));
    json::Value page = poll_until([&] { return inspect(); }, [&](const json::Value& r) { return cards(r).size() == 1; });
    EXPECT_EQ(cards(page), (std::vector<std::string>{"C08-01"}));
    keep_screenshot("new-gallery-search");
    // The search keeps to the chosen node: Favourites holds none of it.
    ASSERT_TRUE(click_widget("filetab.gallery.node.favourites"));
    EXPECT_TRUE(has_text(until_drawn("No matching templates."), "No matching templates."));
    // An Arabic word finds the same template.
    ASSERT_TRUE(click_widget("filetab.gallery.node.all"));
    ASSERT_TRUE(click_widget("filetab.gallery.search"));
    request("ui.key", json::Value::object({{"key", "End"}}));
    for (int i = 0; i < 7; ++i)
        request("ui.key", json::Value::object({{"key", "Backspace"}}));
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) { return cards(r).size() == 6; });
    EXPECT_EQ(cards(page).size(), 6u);
    request("ui.text", json::Value::object({{"text", "\u0641\u0627\u062a\u0648\u0631\u0629"}}));
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) { return cards(r).size() == 1; });
    EXPECT_EQ(cards(page), (std::vector<std::string>{"C08-01"}));
}

}
}
