// Which of the interface's texts each built-in catalogue translates. The texts are collected from
// the interface's sources (every English literal handed to a lookup or marked for one) and from the
// ribbon's tables, its catalogue and the close dialog's table, which keep theirs as data.

#include "engine/command_table.h"
#include "ui/chrome/options_bar_model.h"
#include "ui/dialogs/close_dialog.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/i18n/i18n.h"
#include "ui/panes/properties_pane.h"
#include "ui/ribbon/equation_gallery.h"
#include "ui/ribbon/menu_bar.h"
#include "ui/ribbon/ribbon_catalogue.h"
#include "ui/ribbon/ribbon_layout.h"

#include "test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <initializer_list>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>

using namespace calvera::ui;
namespace fs = std::filesystem;

namespace {

// The literal's value with the C++ escapes the interface's sources use: \xHH, \", \\ and \n.
std::string unescape_literal(std::string_view body)
{
    std::string out;
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] != '\\' || i + 1 == body.size()) {
            out += body[i];
            continue;
        }
        const char next = body[++i];
        if (next == 'x') {
            std::size_t end = i + 1;
            while (end < body.size() && end < i + 3 && std::isxdigit(static_cast<unsigned char>(body[end])))
                ++end;
            out += static_cast<char>(std::stoi(std::string(body.substr(i + 1, end - i - 1)), nullptr, 16));
            i = end - 1;
        } else {
            out += next == 'n' ? '\n' : next == 't' ? '\t' : next;
        }
    }
    return out;
}

// Every string literal that directly follows one of the lookups' opening parentheses (for `tr_in`,
// after its first argument); comment lines are skipped.
void collect_from_source(const std::string& text, std::set<std::string>& out)
{
    static constexpr std::string_view kCalls[] = {"tr(", "tr_noop(", "tr_for_direction(", "translate_to_string(",
                                                  "tr_in("};
    std::size_t line_start = 0;
    while (line_start < text.size()) {
        const std::size_t line_end = std::min(text.find('\n', line_start), text.size());
        const std::string_view line = std::string_view(text).substr(line_start, line_end - line_start);
        line_start = line_end + 1;
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line.substr(first).starts_with("//"))
            continue;
        for (const std::string_view call : kCalls) {
            for (std::size_t at = line.find(call); at != std::string_view::npos; at = line.find(call, at + 1)) {
                // A longer name that ends in the call's name ("str(") is not a lookup.
                if (at > 0 && (std::isalnum(static_cast<unsigned char>(line[at - 1])) || line[at - 1] == '_'))
                    continue;
                std::size_t quote = at + call.size();
                if (call == "tr_in(") {
                    const std::size_t comma = line.find(',', quote);
                    if (comma == std::string_view::npos)
                        continue;
                    quote = line.find_first_not_of(' ', comma + 1);
                }
                if (quote >= line.size() || line[quote] != '"')
                    continue;
                std::size_t end = quote + 1;
                while (end < line.size() && line[end] != '"')
                    end += line[end] == '\\' ? 2 : 1;
                out.insert(unescape_literal(line.substr(quote + 1, end - quote - 1)));
            }
        }
    }
}

// The ribbon's tabs (and `extra_tabs`), their groups, the items' labels and tooltips, the
// ribbon catalogue's texts and the menu bar's.
void collect_ribbon_texts(std::set<std::string>& texts, std::initializer_list<const char*> extra_tabs)
{
    std::vector<std::string> tabs;
    for (const RibbonTabEntry& tab : default_ribbon_tabs())
        tabs.push_back(tab.name);
    tabs.insert(tabs.end(), extra_tabs.begin(), extra_tabs.end());
    for (const std::string& tab : tabs) {
        texts.insert(tab);
        for (const std::string_view group : tab_group_keys(tab))
            texts.insert(std::string(group));
    }
    for (const auto items : {font_name_size_items(), character_format_items(), paragraph_list_items(),
                             paragraph_alignment_items()}) {
        for (const RibbonItemSpec& item : items) {
            for (const std::string_view text : {item.label, item.tooltip}) {
                if (!text.empty())
                    texts.insert(std::string(text));
            }
        }
    }
    for (const std::string_view text : catalogue_texts())
        texts.insert(std::string(text));
    for (const std::string_view text : menu_bar_texts())
        texts.insert(std::string(text));
}

// The command table's labels the workspace shows as its own texts: the options bar's chips and
// "More tools" rows at every width, and the properties pane's buttons. They reach the lookup as
// data, so no literal in the sources names them.
void collect_chrome_command_labels(std::set<std::string>& texts)
{
    const calvera::engine::CommandTable table = calvera::engine::command_table_new();
    std::set<std::string_view> ids;
    for (int c = 0; c <= static_cast<int>(OptionsBarContext::Object); ++c) {
        for (const float width : {500.0f, 700.0f, 1000.0f}) {
            for (const std::string_view id : options_bar_commands(static_cast<OptionsBarContext>(c), width))
                ids.insert(id);
        }
    }
    for (int c = 0; c <= static_cast<int>(PropertiesContext::OutlineOrEquation); ++c) {
        for (const PropertySection& section : properties_sections(static_cast<PropertiesContext>(c)))
            ids.insert(section.commands.begin(), section.commands.end());
    }
    for (const std::string_view id : ids) {
        const calvera::engine::CommandSpec* spec = calvera::engine::command_spec_by_id(table, id);
        ASSERT_NE(spec, nullptr) << "the chrome offers a command the table lacks: " << id;
        texts.insert(std::string(spec->label));
    }
}

std::set<std::string> interface_texts()
{
    std::set<std::string> texts;
    const fs::path root = fs::path(CALVERA_SOURCE_DIR) / "src" / "ui";
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const fs::path& path = entry.path();
        // The lookups' own declarations and comments are not interface texts.
        if (!entry.is_regular_file() || path.parent_path().filename() == "i18n" ||
            (path.extension() != ".cpp" && path.extension() != ".h"))
            continue;
        std::ifstream in(path);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        collect_from_source(text, texts);
    }
    collect_ribbon_texts(texts, {"Outlining"});  // reached through the ui.tab command
    // The equation galleries show the engine's names for their sections, structures and symbols.
    for (const std::string_view text : equation_gallery_texts())
        texts.insert(std::string(text));
    for (const CloseColumn& column : kCloseColumns)
        texts.insert(std::string(column.title));
    collect_chrome_command_labels(texts);
    return texts;
}

}

TEST(CatalogueCoverage, FindsTheTextsOfLookupsAndTables)
{
    std::set<std::string> found;
    collect_from_source("x = tr(\"Bold\");\n"
                        "    // tr(\"In a comment\")\n"
                        "y = tr_in(language, \"Loading\\xe2\\x80\\xa6\") + str(\"not a lookup\") + tr(name);\n"
                        "z = tr_noop(\"Say \\\"hi\\\"\");\n",
                        found);
    EXPECT_EQ(found, (std::set<std::string>{"Bold", "Loading\xE2\x80\xA6", "Say \"hi\""}));
    const std::set<std::string> texts = interface_texts();
    for (const std::string_view text : {"Home", "Clipboard", "Text Highlight Color", "Show/Hide \xC2\xB6", "Filename",
                                        "Close tabs to the right", "Loading dictionaries\xE2\x80\xA6",
                                        "Do you want to save the changes to {name}?"})
        EXPECT_TRUE(texts.contains(std::string(text))) << text;
}

namespace {

// The texts every interface language must translate: the ribbon's tabs, groups, commands and
// their tooltips, the menu bar, the File tab, the dialogs' titles and shared buttons, and the
// status bar.
std::set<std::string> core_interface_texts()
{
    std::set<std::string> texts;
    const fs::path ui = fs::path(CALVERA_SOURCE_DIR) / "src" / "ui";
    const auto collect_file = [&](const fs::path& path) {
        std::ifstream in(path);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        collect_from_source(text, texts);
    };
    for (const auto& entry : fs::recursive_directory_iterator(ui / "filetab"))
        if (entry.is_regular_file() && (entry.path().extension() == ".cpp" || entry.path().extension() == ".h"))
            collect_file(entry.path());
    for (const char* file : {"chrome/status_bar.cpp", "widgets/dialog_buttons.cpp", "dialogs/close_dialog.cpp"})
        collect_file(ui / file);
    collect_ribbon_texts(texts, {});
    for (const DialogSpec& dialog : dialog_registry())
        texts.insert(std::string(dialog.title));
    for (const std::string_view button : {"OK", "Cancel", "Close", "Apply", "Yes", "No", "Help"})
        texts.insert(std::string(button));
    return texts;
}

// The catalogues that translate every text of the interface; the others translate at least the
// core texts above.
constexpr std::string_view kCompleteCatalogues[] = {"ar", "de", "es", "fr", "it", "pt-br"};

}

// Prints each catalogue's share of the interface's texts and of its core texts. The complete
// catalogues cover every text, so a text added without its translations is caught here; every
// other built-in catalogue covers the core texts.
TEST(CatalogueCoverage, EveryBuiltInCatalogueTranslatesEveryInterfaceText)
{
    const std::set<std::string> texts = interface_texts();
    const std::set<std::string> core = core_interface_texts();
    ASSERT_GT(texts.size(), 100u);
    ASSERT_GT(core.size(), 100u);
    for (const std::string& text : core)
        EXPECT_TRUE(texts.contains(text)) << "a core text outside the interface's texts: " << text;
    for (const InterfaceLanguage& language : interface_languages()) {
        if (language.catalogue_text.empty())
            continue;
        const Catalogue& catalogue = catalogue_of(language);
        const bool complete = std::find(std::begin(kCompleteCatalogues), std::end(kCompleteCatalogues),
                                        language.code) != std::end(kCompleteCatalogues);
        std::vector<std::string> missing;
        std::size_t core_covered = 0;
        for (const std::string& text : texts) {
            const bool has = catalogue.plain.contains(text);
            if (!has && (complete || core.contains(text)))
                missing.push_back(text);
            if (has && core.contains(text))
                ++core_covered;
        }
        std::size_t covered = 0;
        for (const std::string& text : texts)
            covered += catalogue.plain.contains(text) ? 1 : 0;
        std::cout << language.code << ": " << covered << " of " << texts.size() << " interface texts ("
                  << covered * 100 / texts.size() << "%), " << core_covered << " of " << core.size()
                  << " core texts, " << catalogue.plain.size() << " entries\n";
        for (const std::string& text : missing)
            ADD_FAILURE() << language.code << " lacks \"" << text << "\"";
    }
    const InterfaceLanguage* arabic = language_code_lookup("ar");
    ASSERT_NE(arabic, nullptr);
    EXPECT_FALSE(arabic->catalogue_text.empty());
}
