// The File tab on a virtual display: Save as Template, Home without a document, the About page, the
// screenshots of every page and the classic layout.

#include "display_file_tab_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace file_tab_fixtures;

TEST_F(FileTabDesktop, SaveAsTemplateWritesAUserTemplateTheGalleryLists)
{
    run("file.new", json::Value::object({{"template", "letter"}}));
    show_page("saveAs");
    ASSERT_TRUE(until_widget("filetab.template.panel"));
    auto type_into = [&](std::string_view field, std::string_view text) {
        ASSERT_TRUE(click_widget("filetab.template." + std::string(field)));
        poll_until([&] { return inspect(); }, [&](const json::Value& r) {
            const auto f = widget(r, "filetab.template." + std::string(field));
            return f && f->checked;
        });
        request("ui.text", json::Value::object({{"text", std::string(text)}}));
    };
    // A name with spaces around it and a keyword list with empty pieces.
    type_into("name", "  Monthly letter  ");
    type_into("subject", "Correspondence");
    type_into("keywords", "invoice, , billing ,,");
    std::this_thread::sleep_for(milliseconds(100));
    keep_screenshot("save-as-template-form");
    ASSERT_TRUE(click_widget("filetab.template.save"));
    json::Value report = until_drawn("Template saved.");
    ASSERT_TRUE(has_text(report, "Template saved."));
    const fs::path user = home / "data" / "Norvel" / "NorvelCalvera" / "templates" / "user";
    ASSERT_TRUE(fs::exists(user / "Monthly letter.dotx"));
    const std::string sidecar = testing::read_whole((user / "Monthly letter.nvtpl.json").string());
    EXPECT_NE(sidecar.find("\"Monthly letter\""), std::string::npos) << sidecar;
    const auto keywords = json::parse(sidecar);
    ASSERT_TRUE(keywords && keywords->get("keywords")) << sidecar;
    EXPECT_EQ(keywords->get("keywords")->to_compact(), R"(["invoice","billing"])");
    // The saved file is a template package the program opens again.
    const auto bytes = read_bytes(user / "Monthly letter.dotx");
    ASSERT_GT(bytes.size(), 4u);
    EXPECT_EQ(bytes[0], 'P');
    EXPECT_EQ(bytes[1], 'K');
    keep_screenshot("save-as-template-saved");

    // The form starts afresh; a name with a slash is refused and nothing more is written.
    type_into("name", "a/b");
    ASSERT_TRUE(click_widget("filetab.template.save"));
    EXPECT_TRUE(has_text(until_drawn("Choose a simple template name without path separators."),
                         "Choose a simple template name without path separators."));
    // The refused name stays in the field; the same name as before is refused and the first one stays.
    ASSERT_TRUE(click_widget("filetab.template.name"));
    request("ui.key", json::Value::object({{"key", "End"}}));
    for (int i = 0; i < 3; ++i)
        request("ui.key", json::Value::object({{"key", "Backspace"}}));
    request("ui.text", json::Value::object({{"text", "Monthly letter"}}));
    ASSERT_TRUE(click_widget("filetab.template.save"));
    EXPECT_TRUE(has_text(until_drawn("User template or sidecar already exists"), "User template or sidecar already exists"));
    EXPECT_EQ(std::distance(fs::directory_iterator(user), fs::directory_iterator()), 2);

    // The gallery lists it under My templates and makes a document from it.
    show_page("new");
    ASSERT_TRUE(click_widget("filetab.gallery.node.user"));
    // Only the user's template is left once the node is chosen; its card moves there.
    const json::Value mine = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto node = widget(r, "filetab.gallery.node.user");
        return node && node->checked && widget(r, "filetab.gallery.card.user:Monthly letter.dotx") &&
               !widget(r, "filetab.gallery.card.C01-01");
    });
    ASSERT_TRUE(widget(mine, "filetab.gallery.card.user:Monthly letter.dotx"));
    click(*widget(mine, "filetab.gallery.card.user:Monthly letter.dotx"));
    report = poll_until([&] { return inspect(); }, [&](const json::Value& r) { return has_text(r, "Correspondence"); });
    EXPECT_TRUE(has_text(report, "Correspondence"));
    EXPECT_TRUE(has_text(report, "Monthly letter"));
    // The gallery's own form opens under its heading, below the chosen template's picture.
    scroll_to("filetab.template.section");
    ASSERT_TRUE(click_widget("filetab.template.section"));
    ASSERT_TRUE(until_widget("filetab.template.name"));
    keep_screenshot("new-gallery-user-template");

    // In Arabic the panel stands at the right of the Save As page.
    run("ui.language", json::Value::object({{"value", "ar"}}));
    show_page("saveAs");
    const auto panel = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto p = widget(r, "filetab.template.panel");
        const auto nav = widget(r, "filetab.nav.home");
        return p && nav && nav->x > 1000 && has_text(r, "\u062d\u0641\u0638 \u0643\u0642\u0627\u0644\u0628");
    });
    const auto p = widget(panel, "filetab.template.panel"), name = widget(panel, "filetab.template.name");
    ASSERT_TRUE(p && name);
    EXPECT_GT(name->x + name->w, p->x + p->w - 4);
    std::this_thread::sleep_for(milliseconds(150));
    keep_screenshot("save-as-template-ar");
    run("ui.language", json::Value::object({{"value", "en"}}));
}

TEST_F(FileTabDesktop, HomeLeadsToPreviousVersionsWhileNoDocumentIsOpen)
{
    show_page("home");
    ASSERT_TRUE(until_widget("filetab.home.previousVersion"));
    // A lost file: the History page with only the documents whose file is gone.
    ASSERT_TRUE(click_widget("filetab.home.lostFile"));
    json::Value page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto box = widget(r, "history.onlyOrphans");
        return box && box->checked;
    });
    EXPECT_TRUE(widget(page, "history.onlyOrphans")->checked);
    EXPECT_EQ(*file_tab().get("page"), json::Value("history"));
    keep_screenshot("home-lost-file");
    // A previous version: every document's revisions.
    show_page("home");
    ASSERT_TRUE(click_widget("filetab.home.previousVersion"));
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto box = widget(r, "history.onlyOrphans");
        return box && !box->checked;
    });
    EXPECT_FALSE(widget(page, "history.onlyOrphans")->checked);
    // With a document open History has its own entry, and Home leaves the section out.
    run("file.new", json::Value::object({{"template", "sample"}}));
    show_page("home");
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) { return widget(r, "filetab.nav.history").has_value(); });
    EXPECT_FALSE(widget(page, "filetab.home.previousVersion"));
    EXPECT_FALSE(widget(page, "filetab.home.lostFile"));
}

// What the installed system says a package's version is, or empty.
std::string installed_version(const std::string& package)
{
    const std::string command = "dpkg-query -W -f='${Version}' " + package + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return {};
    std::string out;
    std::array<char, 256> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe))
        out += buffer.data();
    ::pclose(pipe);
    return out;
}

TEST_F(FileTabDesktop, AboutListsTheComponentsSortsFiltersAndShowsTheirLicences)
{
    show_page("about");
    ASSERT_TRUE(until_widget("filetab.about.overview"));
    EXPECT_TRUE(has_text(until_drawn("Build date: 2026-11-28"), "Build date: 2026-11-28"));
    // The summary lists the versions the system provides.
    const std::string hunspell = installed_version("hunspell");
    if (!hunspell.empty()) {
        EXPECT_TRUE(has_text(until_drawn(hunspell), hunspell)) << hunspell;
    }
    EXPECT_TRUE(until_widget("filetab.about.versions"));
    keep_screenshot("about");

    ASSERT_TRUE(click_widget("filetab.about.components"));
    json::Value page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        return widget(r, "filetab.about.row.HarfBuzz").has_value();
    });
    // The version shown is the one the system installed.
    const std::string harfbuzz = installed_version("libharfbuzz-dev");
    if (!harfbuzz.empty()) {
        EXPECT_TRUE(has_text(until_drawn(harfbuzz), harfbuzz)) << harfbuzz;
    }
    // Name order by default; the size column puts the rows without a size first, then reverses.
    auto y_of = [&](const json::Value& r, std::string_view name) {
        const auto b = widget(r, "filetab.about.row." + std::string(name));
        return b ? b->y : -1.0f;
    };
    EXPECT_LT(y_of(page, "Amiri"), y_of(page, "HarfBuzz"));
    EXPECT_LT(y_of(page, "HarfBuzz"), y_of(page, "Hunspell"));
    keep_screenshot("about-components");
    ASSERT_TRUE(click_widget("filetab.about.header.3"));
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto h = widget(r, "filetab.about.header.3");
        return h && h->checked;
    });
    // A development package has no size of its own; a dictionary package has one.
    EXPECT_LT(y_of(page, "HarfBuzz"), y_of(page, "Hunspell"));
    ASSERT_TRUE(click_widget("filetab.about.header.3"));
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        return y_of(r, "Hunspell") >= 0 && y_of(r, "Hunspell") < y_of(r, "HarfBuzz");
    });
    EXPECT_LT(y_of(page, "Hunspell"), y_of(page, "HarfBuzz"));
    ASSERT_TRUE(click_widget("filetab.about.header.0"));

    // The filter narrows the rows at once.
    ASSERT_TRUE(click_widget("filetab.about.filter"));
    poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto f = widget(r, "filetab.about.filter");
        return f && f->checked;
    });
    request("ui.text", json::Value::object({{"text", "hunspell"}}));
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        return !widget(r, "filetab.about.row.HarfBuzz") && widget(r, "filetab.about.row.Hunspell");
    });
    EXPECT_TRUE(widget(page, "filetab.about.row.Hunspell"));
    EXPECT_FALSE(widget(page, "filetab.about.row.HarfBuzz"));
    keep_screenshot("about-components-filter");

    // A row's licence button opens the text its package installed.
    ASSERT_TRUE(click_widget("filetab.about.licence.Hunspell"));
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        return widget(r, "filetab.about.licenceWindow").has_value();
    });
    EXPECT_TRUE(widget(page, "filetab.about.licenceText.hunspell/copyright"));
    keep_screenshot("about-licence");
    ASSERT_TRUE(click_widget("filetab.about.licenceClose"));
    poll_until([&] { return inspect(); }, [&](const json::Value& r) { return !widget(r, "filetab.about.licenceWindow"); });

    // "Copy all" reaches the clipboard.
    ASSERT_TRUE(click_widget("filetab.about.copyAll"));
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto b = widget(r, "filetab.about.copyAll");
        return b && b->checked;
    });
    EXPECT_TRUE(widget(page, "filetab.about.copyAll")->checked);

    // The licences page keeps the tab for its way back. It lists the licence texts and the notice
    // of the data the synonyms database was built from, opens one as selectable text, and copies all.
    ASSERT_TRUE(click_widget("filetab.about.licences"));
    ASSERT_TRUE(until_widget("filetab.about.licences.LICENCES.md"));
    ASSERT_TRUE(until_widget("filetab.about.licences.Arabic synonyms of the dictionary senses, written by hand"));
    until_drawn("Select text to copy.");
    ASSERT_TRUE(click_widget("filetab.about.licences.LICENCES.md"));
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto d = widget(r, "filetab.about.licences.LICENCES.md");
        return d && d->checked;
    });
    std::this_thread::sleep_for(milliseconds(150));
    keep_screenshot("about-licences");
    ASSERT_TRUE(click_widget("filetab.about.licencesCopyAll"));
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto b = widget(r, "filetab.about.licencesCopyAll");
        return b && b->checked;
    });
    EXPECT_TRUE(widget(page, "filetab.about.licencesCopyAll")->checked);
    ASSERT_TRUE(click_widget("filetab.about.back"));
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto tab = widget(r, "filetab.about.components");
        return tab && tab->checked;
    });
    EXPECT_TRUE(widget(page, "filetab.about.components")->checked);

    // In Arabic the first column stands at the right.
    run("ui.language", json::Value::object({{"value", "ar"}}));
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto first = widget(r, "filetab.about.header.0"), last = widget(r, "filetab.about.header.7");
        return first && last && first->x > last->x;
    });
    EXPECT_GT(widget(page, "filetab.about.header.0")->x, widget(page, "filetab.about.header.7")->x);
    // ... and the table opens scrolled to it.
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto first = widget(r, "filetab.about.header.0"), table = widget(r, "filetab.about.table");
        return first && table && first->x + first->w <= table->x + table->w;
    });
    const auto first = widget(page, "filetab.about.header.0"), table = widget(page, "filetab.about.table");
    ASSERT_TRUE(first && table);
    EXPECT_LE(first->x + first->w, table->x + table->w);
    keep_screenshot("about-components-ar");
    // An Arabic query finds the rows with that Arabic name.
    ASSERT_TRUE(click_widget("filetab.about.filter"));
    request("ui.key", json::Value::object({{"key", "End"}}));
    for (std::size_t i = 0; i < std::string_view("hunspell").size(); ++i)
        request("ui.key", json::Value::object({{"key", "Backspace"}}));
    request("ui.text", json::Value::object({{"text", "\u0647\u0646\u0633\u0628\u0644"}}));
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        return widget(r, "filetab.about.row.Hunspell") && !widget(r, "filetab.about.row.Hyphenation library");
    });
    EXPECT_TRUE(widget(page, "filetab.about.row.Hunspell"));
    EXPECT_FALSE(widget(page, "filetab.about.row.Hyphenation library"));
    keep_screenshot("about-components-ar-filter");
    run("ui.language", json::Value::object({{"value", "en"}}));
}

TEST_F(FileTabDesktop, EveryPageIsKeptAsAScreenshot)
{
    // Over the start document the document entries are gone and a stored document page is Home.
    show_page("saveAs");
    const json::Value report = until_drawn("Your last works");
    EXPECT_FALSE(widget(report, "filetab.nav.saveAs"));
    EXPECT_TRUE(widget(report, "filetab.nav.home"));
    EXPECT_EQ(*file_tab().get("page"), json::Value("home"));
    keep_screenshot("home-start-document");

    run("file.new", json::Value::object({{"template", "sample"}}));
    for (std::string_view page : {"share", "about", "prefs", "history", "recover", "import"}) {
        SCOPED_TRACE(std::string(page));
        show_page(page);
        until_widget("filetab.nav.home");
        std::this_thread::sleep_for(milliseconds(150));
        keep_screenshot(std::string(page));
    }
    // The Arabic interface puts the navigation at the right and lays the pages out from there.
    run("ui.language", json::Value::object({{"value", "ar"}}));
    for (std::string_view page : {"home", "info"}) {
        show_page(page);
        until_widget("filetab.nav.home");
        std::this_thread::sleep_for(milliseconds(150));
        keep_screenshot(std::string(page) + "-ar");
    }
    const auto nav = until_widget("filetab.nav.home");
    ASSERT_TRUE(nav);
    EXPECT_GT(nav->x, 1000);
    run("ui.language", json::Value::object({{"value", "en"}}));
    // Escape goes back to the document.
    request("ui.key", json::Value::object({{"key", "Escape"}}));
    poll_until([&] { return file_tab(); }, [](const json::Value& t) { return t.get("open") && *t.get("open") == json::Value(false); });
    EXPECT_FALSE(file_tab_open());
}


TEST_F(FileTabDesktop, TheClassicLayoutShowsItsColumnGreetingAndShare)
{
    run("ui.layout", json::Value::object({{"value", "classic"}}));
    // Over the start document a page that needs a document goes back to Home.
    show_page("print");
    json::Value page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        return widget(r, "filetab.classic.exit").has_value();
    });
    EXPECT_EQ(*file_tab().get("page"), json::Value("home"));
    EXPECT_FALSE(widget(page, "filetab.nav.home")) << "the full-window column is drawn too";
    const auto home = widget(page, "filetab.classic.home");
    ASSERT_TRUE(home);
    EXPECT_TRUE(home->checked);
    EXPECT_NEAR(home->x, 0, 0.5f);
    EXPECT_NEAR(home->w, 200, 0.5f);
    EXPECT_NEAR(home->h, 38, 0.5f);
    // Thirteen rows one under the other, the document pages dimmed.
    float y = home->y;
    for (std::string_view id : {"home", "new", "open", "info", "recover", "save", "saveAs", "saveTemplate", "print",
                                "export", "close", "options", "exit"}) {
        SCOPED_TRACE(std::string(id));
        const auto row = widget(page, "filetab.classic." + std::string(id));
        ASSERT_TRUE(row);
        EXPECT_NEAR(row->y, y, 0.5f);
        y += 38;
        const bool usable = id == "home" || id == "new" || id == "open" || id == "recover" || id == "options" || id == "exit";
        EXPECT_EQ(row->enabled, usable);
    }
    // Home shows the templates, as New does.
    until_drawn("Choose a template or start with a blank document.");
    keep_screenshot("classic-home");
    click(*widget(page, "filetab.classic.print"));
    std::this_thread::sleep_for(milliseconds(200));
    EXPECT_EQ(*file_tab().get("page"), json::Value("home"));

    // With a document open, an id without a page of its own shows the greeting page, with the
    // greeting of the UTC hour.
    run("file.new", json::Value::object({{"template", "blank"}}));
    show_page("about");
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    const std::string greeting = utc.tm_hour < 12 ? "Good morning" : utc.tm_hour < 18 ? "Good afternoon" : "Good evening";
    page = until_drawn("More templates \xE2\x86\x92");
    EXPECT_TRUE(has_text(page, greeting) || utc.tm_min == 59) << greeting;
    EXPECT_TRUE(has_text(page, "Studio handbook (sample)"));
    EXPECT_EQ(*file_tab().get("page"), json::Value("about"));
    std::this_thread::sleep_for(milliseconds(150));
    keep_screenshot("classic-greeting");
    ASSERT_TRUE(click_widget("filetab.classic.moreTemplates"));
    poll_until([&] { return file_tab(); }, [](const json::Value& t) { return *t.get("page") == json::Value("new"); });

    // A starting point makes its document and leaves the File tab.
    show_page("about");
    const std::size_t before = open_documents();
    ASSERT_TRUE(click_widget("filetab.classic.card.letter"));
    poll_until([&] { return json::Value(static_cast<std::uint64_t>(open_documents())); },
               [&](const json::Value& n) { return n.as_u64() == before + 1; });
    EXPECT_FALSE(file_tab_open());
    EXPECT_NE(run("document.text").get("text")->str(), "");

    // With a document open every entry works; Share leads to Export.
    show_page("share");
    page = until_drawn("Online sharing is not available. Export a copy to share it yourself.");
    EXPECT_TRUE(widget(page, "filetab.classic.print")->enabled);
    EXPECT_FALSE(widget(page, "filetab.classic.home")->checked);
    keep_screenshot("classic-share");
    ASSERT_TRUE(click_widget("filetab.classic.share.export"));
    poll_until([&] { return file_tab(); }, [](const json::Value& t) { return *t.get("page") == json::Value("export"); });
    ASSERT_TRUE(click_widget("filetab.classic.info"));
    poll_until([&] { return file_tab(); }, [](const json::Value& t) { return *t.get("page") == json::Value("info"); });

    // The column stays at the left in the Arabic interface.
    run("ui.language", json::Value::object({{"value", "ar"}}));
    show_page("about");
    page = until_drawn("\xD9\x85\xD8\xB2\xD9\x8A\xD8\xAF \xD9\x85\xD9\x86 \xD8\xA7\xD9\x84\xD9\x82\xD9\x88\xD8\xA7\xD9\x84\xD8\xA8 \xE2\x86\x90");
    EXPECT_NEAR(widget(page, "filetab.classic.home")->x, 0, 0.5f);
    // The starting points run from the right.
    EXPECT_GT(widget(page, "filetab.classic.card.blank")->x, widget(page, "filetab.classic.card.resume")->x);
    EXPECT_TRUE(has_text(page, "\xD8\xB1\xD8\xB3\xD8\xA7\xD9\x84\xD8\xA9")) << "the letter as a template, not as a paper size";
    std::this_thread::sleep_for(milliseconds(150));
    keep_screenshot("classic-greeting-ar");
    show_page("home");
    page = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto blank = widget(r, "filetab.new.blank"), report = widget(r, "filetab.new.report");
        return blank && report && blank->x > report->x;
    });
    EXPECT_GT(widget(page, "filetab.new.blank")->x, widget(page, "filetab.new.report")->x);
    std::this_thread::sleep_for(milliseconds(150));
    keep_screenshot("classic-home-ar");
    run("ui.language", json::Value::object({{"value", "en"}}));

    // Escape on a page other than Options only closes the File tab.
    show_page("open");
    until_widget("filetab.classic.exit");
    const std::size_t documents = open_documents();
    request("ui.key", json::Value::object({{"key", "Escape"}}));
    poll_until([&] { return file_tab(); }, [](const json::Value& t) { return *t.get("open") == json::Value(false); });
    EXPECT_EQ(open_documents(), documents);
}

}
}
