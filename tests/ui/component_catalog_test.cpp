// The About page's component catalogue: which catalogue texts read, what the installed system adds
// (versions, sizes, copyright files), the cells in each interface language, the table's filter and
// order, the copied text and the files the licence window shows. The system is a small folder of
// the test's own, laid out as Debian lays out its package records.

#include "ui/filetab/component_catalog.h"

#include "ui/i18n/i18n.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace calvera::ui::filetab {
namespace {

namespace fs = std::filesystem;

// A row with every required member; `extra` is spliced in before the closing brace.
std::string row(std::string_view name, std::string_view extra = "")
{
    // The name is put in as it stands, without JSON escaping, and `extra` has to bring its own
    // leading comma. It may also repeat a member written here, as some rows below do to give
    // another kind or version.
    return R"({"name": ")" + std::string(name) +
           R"(", "kind": "library", "version": "1.0", "licence": "MIT", "link": "https://example.org", "reference": "Upstream")" +
           std::string(extra) + "}";
}

// Wraps the rows in the smallest document the reader accepts, with a comma before each row but the
// first.
std::string catalogue(std::initializer_list<std::string> rows)
{
    std::string out = R"({"schema_version": 1, "scope": "test", "components": [)";
    bool first = true;
    for (const std::string& r : rows) {
        out += (first ? "" : ",") + r;
        first = false;
    }
    return out + "]}";
}

class ComponentCatalogTest : public ::testing::Test {
protected:
    // The language is shared by the whole program, and several tests here switch it.
    void TearDown() override { set_ui_language(language_or_default("en")); }

    // Reads a catalogue that is expected to be good. A failure is reported with the reader's own
    // message, and an empty catalogue is returned so that the result is not read where there is
    // none.
    static ComponentCatalog read(const std::string& text)
    {
        auto got = read_component_catalog_json(text);
        EXPECT_TRUE(got) << (got ? "" : got.error());
        return got ? *got : ComponentCatalog{};
    }
};

TEST_F(ComponentCatalogTest, ReadsRowsAndRefusesTheWholeCatalogueForABadOne)
{
    struct Case {
        std::string text;
        bool reads;
    };
    // The rules shown by these rows: a null size counts as left out, while a negative or
    // fractional one is refused; licence_files must be a list of strings; only white space may
    // follow the document. A required member may be empty but not missing or of another type, and
    // the document must be an object with a components list.
    const Case cases[] = {
        {catalogue({row("A")}), true},
        {catalogue({row("A", R"(, "size_bytes": null)")}), true},
        {catalogue({row("A", R"(, "size_bytes": 420, "unknown_reasons": {"version": "why"})")}), true},
        {catalogue({row("A")}) + " \n\t\r\n", true},
        {catalogue({row("A", R"(, "size_bytes": -1)")}), false},
        {catalogue({row("A", R"(, "size_bytes": 1.5)")}), false},
        {catalogue({row("A", R"(, "licence_files": "x")")}), false},
        {catalogue({row("A", R"(, "licence_files": [3])")}), false},
        {catalogue({row("A")}) + " {}", false},
        {catalogue({row("A")}) + " x", false},
        {R"({"components": [{"kind": "library", "version": "", "licence": "MIT", "link": "", "reference": ""}]})", false},
        {R"({"components": [{"name": "A", "kind": "library", "licence": "MIT", "link": "", "reference": ""}]})", false},
        {R"({"components": [{"name": "A", "kind": "library", "version": "", "link": "", "reference": ""}]})", false},
        {R"({"components": [{"name": "A", "kind": 3, "version": "", "licence": "MIT", "link": "", "reference": ""}]})", false},
        {R"({"display_components": []})", false},
        {"[]", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(read_component_catalog_json(c.text).has_value(), c.reads);
    }
    // Left out, the optional members are empty and the size unknown.
    const ComponentCatalog got = read(catalogue({row("A")}));
    // Stops here on a wrong count, because the lines below index the first row.
    ASSERT_EQ(got.components.size(), 1u);
    EXPECT_EQ(got.components[0].name_ar, "");
    EXPECT_EQ(got.components[0].availability, "");
    EXPECT_FALSE(got.components[0].size_bytes);
    EXPECT_TRUE(got.components[0].licence_files.empty());
}

TEST_F(ComponentCatalogTest, TheProgramsOwnCatalogueReadsAndEveryRowHasALicenceText)
{
    const CatalogResult& catalog = component_catalog();
    ASSERT_TRUE(catalog) << catalog.error();
    EXPECT_TRUE(component_catalog_document().is_object());
    // Counts, over all components, the licence keys for which a text was found. A key without a
    // text is no error by itself, since most texts depend on what the machine has installed.
    std::size_t with_text = 0;
    for (const Component& c : catalog->components) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.licence_files.empty());
        for (const std::string& key : c.licence_files)
            with_text += catalog->licence_texts.contains(key) ? 1 : 0;
    }
    // The embedded face's licence travels inside the program; the rest come from the system.
    ASSERT_TRUE(catalog->licence_texts.contains("Outfit-OFL.txt"));
    EXPECT_NE(catalog->licence_texts.at("Outfit-OFL.txt").find("SIL OPEN FONT LICENSE"), std::string::npos);
    EXPECT_TRUE(catalog->licence_texts.contains("LICENCES.md"));
    // Deliberately a low bound and not an exact number, for the same reason.
    EXPECT_GT(with_text, 3u);
}

// Adds a folder that stands in for the three places the loader looks: the packages' documentation,
// the package status file and the common licences. Tests can then expect exact versions and texts
// whatever the machine has installed.
class SystemFolder : public ComponentCatalogTest {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        root = fs::temp_directory_path() / ("component-catalog-" + std::to_string(::getpid()));
        fs::create_directories(root / "doc" / "libfoo-dev");
        fs::create_directories(root / "doc" / "foo-data");
        fs::create_directories(root / "licences");
        write(root / "doc" / "libfoo-dev" / "copyright", "Foo is MIT.\n");
        write(root / "doc" / "foo-data" / "copyright", "Foo data is free.\n");
        write(root / "licences" / "Apache-2.0", "Apache License\nVersion 2.0\n");
        write(root / "secret", "not a licence\n");
        // Three records separated by blank lines. The first two give size and version in opposite
        // order, so the reader cannot rely on their order. The third still carries a version
        // although its status says the package was removed.
        write(root / "status", "Package: libfoo-dev\nStatus: install ok installed\nInstalled-Size: 900\nVersion: 2.4-1\n\n"
                               "Package: foo-data\nStatus: install ok installed\nVersion: 7\nInstalled-Size: 3\n\n"
                               "Package: gone\nStatus: deinstall ok config-files\nVersion: 9\n");
        system.doc_root = (root / "doc").string();
        system.status_file = (root / "status").string();
        system.common_licences = (root / "licences").string();
    }
    void TearDown() override
    {
        // The base class's TearDown has to be called by hand, as this override replaces it and the
        // language would otherwise not be reset.
        fs::remove_all(root);
        ComponentCatalogTest::TearDown();
    }
    // The stream is a temporary and closes at the end of the statement, so the text is on disk
    // before the loader reads it.
    static void write(const fs::path& path, std::string_view text) { std::ofstream(path) << text; }

    fs::path root;
    SystemPackages system;
};

TEST_F(SystemFolder, TheInstalledPackagesGiveVersionsSizesAndCopyrightTexts)
{
    // Most rows leave the version empty so that the status file has something to fill in. "Pinned"
    // names the package foo-data as well but brings its own version and size, which sets what a
    // row states against what the system reports.
    const std::string text = catalogue({
        R"({"name": "Foo", "kind": "library", "version": "", "licence": "MIT", "link": "", "reference": "", "package": "libfoo-dev", "licence_files": ["libfoo-dev/copyright"]})",
        R"({"name": "Foo data", "kind": "language data", "version": "", "licence": "MIT", "link": "", "reference": "", "package": "foo-data", "licence_files": ["foo-data/copyright", "common-licenses/Apache-2.0"]})",
        R"({"name": "Gone", "kind": "library", "version": "", "licence": "MIT", "link": "", "reference": "", "package": "gone", "licence_files": ["gone/copyright", "../secret/copyright", "..%2fsecret/copyright"]})",
        R"({"name": "Pinned", "kind": "library", "version": "3.0", "licence": "MIT", "link": "", "reference": "", "package": "foo-data", "size_bytes": 5})",
        R"({"name": "Model", "kind": "model", "version": "1", "licence": "Apache-2.0", "link": "", "reference": "", "licence_files": ["dictionaries/arabic-tashkeel/catt/ab12/LICENSE", "dictionaries/arabic-tashkeel/catt//LICENSE"]})",
    });
    // A text handed over directly under its key, in the way the program passes its embedded
    // licences.
    const std::array<LicenceDocument, 1> documents = {LicenceDocument{"Embedded.txt", "embedded text"}};
    auto got = load_component_catalog(text, R"({"LICENCES.md": "replaced", "extra": "by key"})", documents, system);
    ASSERT_TRUE(got) << got.error();
    const auto& rows = got->components;
    EXPECT_EQ(rows[0].version, "2.4-1");
    // The status record does give 900 for this package, so the size is left out on purpose and not
    // for want of data.
    EXPECT_FALSE(rows[0].size_bytes) << "a development package's size is not the library's";
    EXPECT_EQ(rows[1].version, "7");
    // Installed-Size counts units of 1024 bytes, so 3 becomes 3072.
    EXPECT_EQ(rows[1].size_bytes, 3u * 1024);
    // A package that is not installed keeps no version and says why.
    EXPECT_EQ(rows[2].version, "");
    // The record exists and says version 9, but its status is not an installed one, so the version
    // is ignored and a reason is stored in its place.
    EXPECT_EQ(rows[2].unknown_reasons.at("version"), "The package is not installed on this system.");
    // What a row states itself stays.
    EXPECT_EQ(rows[3].version, "3.0");
    // The status file says version 7 and 3 units for foo-data; neither replaces the row's own
    // values.
    EXPECT_EQ(rows[3].size_bytes, 5u);

    const auto& texts = got->licence_texts;
    EXPECT_EQ(texts.at("libfoo-dev/copyright"), "Foo is MIT.\n");
    EXPECT_EQ(texts.at("foo-data/copyright"), "Foo data is free.\n");
    // Keys that begin with common-licenses/ are looked up in the common licences folder and not
    // among the packages.
    EXPECT_EQ(texts.at("common-licenses/Apache-2.0"), "Apache License\nVersion 2.0\n");
    // No file of this name exists in the folder: a key of this shape receives the text of the
    // common Apache licence. The key with an empty part between its slashes does not have the
    // shape and gets nothing.
    EXPECT_EQ(texts.at("dictionaries/arabic-tashkeel/catt/ab12/LICENSE"), "Apache License\nVersion 2.0\n");
    EXPECT_FALSE(texts.contains("dictionaries/arabic-tashkeel/catt//LICENSE"));
    // The row lists the key, but there is no such file. The load goes on and the key is simply
    // absent.
    EXPECT_FALSE(texts.contains("gone/copyright"));
    // A key is never a path: nothing outside the documentation folder is read.
    EXPECT_FALSE(texts.contains("../secret/copyright"));
    EXPECT_FALSE(texts.contains("..%2fsecret/copyright"));
    EXPECT_EQ(texts.at("Embedded.txt"), "embedded text");
    // The texts by key come last and decide the keys they hold.
    EXPECT_EQ(texts.at("LICENCES.md"), "replaced");
    EXPECT_EQ(texts.at("extra"), "by key");

    // In turn: not an object, a value that is not a string, text after the object, and an object
    // that never ends. Each one fails the whole load, even though the catalogue itself is good.
    for (const char* bad : {"[]", R"({"a": 1})", "{} x", "{"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(load_component_catalog(text, bad, {}, system));
    }
    // Without a status file nothing is known of the packages, and the load still succeeds.
    system.status_file = (root / "missing").string();
    auto bare = load_component_catalog(text, "{}", {}, system);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->components[0].version, "");
    // This load passes no text for the key, so the program's own document is there, where the
    // first load had replaced it. Only the opening is compared, which leaves the rest free to
    // change.
    EXPECT_EQ(bare->licence_texts.at("LICENCES.md").substr(0, 14), "Norvel Calvera");
}

TEST_F(ComponentCatalogTest, CellTextsFollowTheInterfaceLanguage)
{
    Component c;
    c.name = "Hunspell";
    c.kind = "engine";
    c.licence = "LicenseRef-Norvel AND CC-BY-4.0";
    struct SizeCase {
        std::optional<std::uint64_t> bytes;
        std::string availability;
        std::string shown;
    };
    // Units are steps of 1000, and the unit is picked from the bytes before rounding: 999,999
    // bytes is 999.999 KB, which rounds to 1000.00 and stays in KB. Zero is a known size and is
    // shown as one. Only when the size is unknown does the availability decide the text, and
    // "shipped" has no wording of its own there.
    for (const SizeCase& s : {SizeCase{999'999, "", "1000.00 KB"}, SizeCase{1'000'000, "", "1.00 MB"},
                              SizeCase{0, "", "0.00 KB"}, SizeCase{420, "", "0.42 KB"},
                              SizeCase{std::nullopt, "optional", "Optional"}, SizeCase{std::nullopt, "embedded", "Built in"},
                              SizeCase{std::nullopt, "shipped", "Not recorded"}}) {
        c.size_bytes = s.bytes;
        c.availability = s.availability;
        EXPECT_EQ(component_cell_text(c, 3), s.shown);
    }
    EXPECT_EQ(component_cell_text(c, 2), "Not recorded");
    // The licence expression is shortened to one readable name, unless the row carries a label,
    // which then takes precedence.
    EXPECT_EQ(component_cell_text(c, 5), "Norvel");
    c.licence_label = "Ours";
    EXPECT_EQ(component_cell_text(c, 5), "Ours");

    struct DateCase {
        std::string_view language;
        std::string stored;
        std::string shown;
    };
    // A date is shown only if it exists and is written in full: 30 February is refused, 29
    // February passes in the leap year 2024, and a month of one digit is refused. English puts the
    // month first, French the day, and Arabic also changes the digits.
    const DateCase dates[] = {
        {"en", "2026-05-05", "05/05/2026"},
        {"en", "2026-02-30", "Not recorded"},
        {"en", "2024-02-29", "02/29/2024"},
        {"en", "2026-5-05", "Not recorded"},
        {"en", "", "Not recorded"},
        {"ko", "2026-11-24", "2026. 11. 24."},
        {"ja", "2026-11-24", "2026/11/24"},
        {"de", "2026-11-24", "24.11.2026"},
        {"sv", "2026-11-24", "2026-11-24"},
        {"fr", "2026-11-24", "24/11/2026"},
        {"ar", "2026-05-05", "\u0660\u0665/\u0660\u0665/\u0662\u0660\u0662\u0666"},
    };
    for (const DateCase& d : dates) {
        SCOPED_TRACE(std::string(d.language) + " " + d.stored);
        // The cell is worded in the language in force when it is asked for, so the language is set
        // first.
        set_ui_language(language_or_default(d.language));
        c.release_date = d.stored;
        EXPECT_EQ(component_cell_text(c, 4), d.shown);
    }

    // In Arabic the Arabic name where there is one, else the English one, else the catalogue's text.
    set_ui_language(language_or_default("ar"));
    EXPECT_EQ(component_cell_text(c, 0), "Hunspell");
    c.name_ar = "\u0647\u0646\u0633\u0628\u0644";
    EXPECT_EQ(component_cell_text(c, 0), c.name_ar);
    EXPECT_EQ(component_cell_text(c, 7), tr_for_direction("Not recorded"));
    // If a translation were missing, the comparison above could hold with English on both sides;
    // this line makes sure that Arabic is really shown.
    EXPECT_NE(component_cell_text(c, 7), "Not recorded");
    EXPECT_EQ(component_cell_text(c, 1), tr_for_direction("engine"));
    EXPECT_NE(component_cell_text(c, 1), "engine");
}

TEST_F(ComponentCatalogTest, TheTableFiltersAndSortsWhileTheExportKeepsEveryRow)
{
    // The rows stand in no useful order so that sorting shows. Amiri and the test peer repeat a
    // member that row already wrote, and the later value counts, which is why the query "font"
    // finds Amiri below.
    const ComponentCatalog catalog = read(catalogue({
        row("Hunspell", R"(, "size_bytes": 300, "availability": "shipped")"),
        row("Zlib", R"(, "size_bytes": 100)"),
        row("Amiri", R"(, "kind": "font", "availability": "optional")"),
        row("Bravo", R"(, "availability": "embedded", "size_bytes": 300)"),
        row("Test peer", R"(, "availability": "not-shipped", "version": "tab\there")"),
        row("ISO tool", ""),
    }));
    auto names = [](const std::vector<const Component*>& rows) {
        std::vector<std::string> out;
        for (const Component* r : rows)
            out.push_back(r->name);
        return out;
    };
    using Names = std::vector<std::string>;
    // The view gives the query, a second value left unset here, the column to sort by and whether
    // the order is reversed.
    struct Case {
        ComponentsViewState view;
        Names shown;
    };
    // "Test peer" appears in none of these lists because it is marked not-shipped. Queries are
    // trimmed and ignore case, and they also match the kind and the availability. Sorted by column
    // 1, the one font comes before the libraries, which then follow by name.
    const Case cases[] = {
        {{}, {"Amiri", "Bravo", "Hunspell", "ISO tool", "Zlib"}},
        {{"   "}, {"Amiri", "Bravo", "Hunspell", "ISO tool", "Zlib"}},
        {{" HUN \t"}, {"Hunspell"}},
        {{"font"}, {"Amiri"}},
        {{"optional"}, {"Amiri"}},
        // Unknown sizes first; equal sizes by name, and reversed with the rest.
        {{"", std::nullopt, 3, false}, {"Amiri", "ISO tool", "Zlib", "Bravo", "Hunspell"}},
        {{"", std::nullopt, 3, true}, {"Hunspell", "Bravo", "Zlib", "ISO tool", "Amiri"}},
        {{"", std::nullopt, 1, false}, {"Amiri", "Bravo", "Hunspell", "ISO tool", "Zlib"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view.query + " " + std::to_string(c.view.sort_column));
        EXPECT_EQ(names(component_rows(catalog, c.view, true)), c.shown);
    }
    // The filter off, the query is not applied.
    EXPECT_EQ(component_rows(catalog, {"HUN"}, false).size(), 5u);

    // Turkish folds I to a dotless ı, so "i" does not find "ISO".
    set_ui_language(language_or_default("tr"));
    // The name lowers to a form with the dotless letter while the query keeps its dotted one, so
    // they differ; the next line types the dotless letter and finds the row.
    EXPECT_EQ(names(component_rows(catalog, {"iso"}, true)), Names{});
    EXPECT_EQ(names(component_rows(catalog, {"\u0131so"}, true)), Names{"ISO tool"});
    set_ui_language(language_or_default("en"));

    // Two objects named alike in the document: the first gives the source and the detail.
    auto document = json::parse(R"({"components": [
        {"name": "Zlib", "source": "debian:zlib1g-dev", "n": 1},
        {"name": "Zlib", "source": "second"},
        {"name": "Hunspell", "sources": ["a", "b"]}]})");
    ASSERT_TRUE(document);
    // The query would leave only Hunspell in the table, but the export below still has all six
    // components.
    const std::string tsv = components_tsv(catalog, *document, {"HUN", std::nullopt, 0, false});
    std::vector<std::string> lines;
    // Cuts the text at each line end. A line end is expected after the last row too, so no empty
    // line is added.
    for (std::size_t at = 0; at < tsv.size();) {
        const std::size_t end = tsv.find('\n', at);
        lines.push_back(tsv.substr(at, end - at));
        at = end + 1;
    }
    // The heading and six rows, the one marked not-shipped included.
    ASSERT_EQ(lines.size(), 7u) << tsv;
    EXPECT_EQ(lines[0], "Component name\tKind\tVersion\tSize\tRelease date\tLicence\tLink\tReference\tSource\tDetail JSON");
    // Nine tabs make ten columns. The tab inside the test peer's version would add a tenth if it
    // were copied as it is.
    for (const std::string& line : lines)
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 9) << line;
    // The rows are sorted by name: Amiri, Bravo, Hunspell, ISO tool, Test peer, Zlib. That is
    // where the line numbers 3, 5 and 6 used here come from.
    EXPECT_EQ(lines[3].substr(0, 9), "Hunspell\t");
    // Where the document has a list of sources, the Source column holds that list as compact JSON,
    // and the last column holds the component's whole object.
    EXPECT_NE(lines[3].find("\t[\"a\",\"b\"]\t{\"name\":\"Hunspell\",\"sources\":[\"a\",\"b\"]}"), std::string::npos) << lines[3];
    EXPECT_EQ(lines[5].substr(0, 10), "Test peer\t");
    EXPECT_NE(lines[5].find("\ttab here\t"), std::string::npos);
    // The detail lists its members by name, so "n" comes first although the document wrote it
    // last.
    EXPECT_NE(lines[6].find("\tdebian:zlib1g-dev\t{\"n\":1,\"name\":\"Zlib\",\"source\":\"debian:zlib1g-dev\"}"), std::string::npos)
        << lines[6];
    // Without a document the last two fields are empty.
    EXPECT_TRUE(components_tsv(catalog, json::Value(), {}).ends_with("\t\t\n"));
}

TEST_F(ComponentCatalogTest, TheLicenceWindowShowsTheFilesOfTheFirstRowByNameThatListsTheKey)
{
    const ComponentCatalog catalog = read(catalogue({
        row("Zeta", R"(, "licence_files": ["shared", "zeta-only"])"),
        row("Alpha", R"(, "licence_files": ["alpha-first", "shared"])"),
        row("Hidden", R"(, "availability": "not-shipped", "licence_files": ["hidden"])"),
    }));
    using Files = std::vector<std::string>;
    // Both Zeta and Alpha list this key. Alpha is first by name, though second in the catalogue,
    // so its files are shown, in the order the row gives them.
    EXPECT_EQ(licence_window_files(catalog, "shared"), (Files{"alpha-first", "shared"}));
    EXPECT_EQ(licence_window_files(catalog, "zeta-only"), (Files{"shared", "zeta-only"}));
    // A row marked not-shipped is left out of the table, but its licence files can still be opened
    // by key.
    EXPECT_EQ(licence_window_files(catalog, "hidden"), Files{"hidden"});
    // Each tab, line feed or carriage return becomes one space, which keeps a cell from breaking
    // the columns or rows of the copied text.
    EXPECT_EQ(tsv_cell("a\nb\tc\rd"), "a b c d");
}

}
}
