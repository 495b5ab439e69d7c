// The feature catalogue, the parity report over a command table and its Markdown form.

#include "engine/feature_catalog.h"

#include "engine/command_table.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

TEST(FeatureCatalog, ParsesFourFieldsAndSkipsShortLines)
{
    // Five lines go in and three come out: `broken|line` and `A|B|C` have fewer than four fields,
    // while a trailing `|` does give a fourth, empty one. A fifth field is dropped, so the id of
    // the second entry is `d`, not `d|extra`. The first line ends in `\r\n`, and its id must
    // compare equal without the `\r`.
    const auto entries = parse_feature_catalog("Home|Font|Bold|format.bold\r\nbroken|line\nA|B|C|d|extra\nA|B|C|\nA|B|C\n");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0], (CatalogEntry{"Home", "Font", "Bold", "format.bold"}));
    EXPECT_EQ(entries[1].id, "d");
    EXPECT_EQ(entries[2].id, "");
}

TEST(FeatureCatalog, TheBuiltInCatalogueNamesCommandsOfTheTable)
{
    const auto entries = parse_feature_catalog(builtin_feature_catalog());
    ASSERT_GT(entries.size(), 600u);
    EXPECT_EQ(entries[0], (CatalogEntry{"View", "Appearance", "Colour theme", "ui.colorTheme"}));
    const CommandTable table = command_table_new();
    // Counts entries, not distinct ids. The bound below multiplies before dividing in integers, so
    // 601 entries would need more than 480 live ones.
    std::size_t live = 0;
    for (const CatalogEntry& entry : entries)
        live += command_spec_by_id(table, entry.id) ? 1 : 0;
    // The features the interface provides itself stay outside the table.
    EXPECT_GT(live, entries.size() * 8 / 10);
    // Strict on purpose: a catalogue whose ids were all found in the table would fail here.
    EXPECT_LT(live, entries.size());
}

TEST(ParityReport, CountsPerTabWithPercentAndMissingRows)
{
    const CommandTable table = command_table_new();
    const auto catalog = parse_feature_catalog("Home|Font|Bold|format.bold\n"
                                               "Home|Voice|Dictate|tools.dictate\n"
                                               "Insert|Tables|Table|insert.table\n");
    const json::Value report = parity_report(table, catalog);
    // The whole text is compared, so key order and rounding count too: 2 of 3 is 66.67 and is
    // reported as 66.7. A tab with nothing missing still carries an empty `missing` array.
    EXPECT_EQ(report.to_compact(),
              R"j({"live":2,"percent":66.7,"tabs":[{"live":1,"missing":["Voice › Dictate (`tools.dictate`)"],"tab":"Home","total":2},)j"
              R"j({"live":1,"missing":[],"tab":"Insert","total":1}],"total":3})j");
    const std::string markdown = parity_report_markdown(report);
    EXPECT_NE(markdown.find("**2 of 3 catalog features have commands (66.7%).**\n\n| Tab | Live | Total |\n|---|---|---|\n"
                            "| Home | 1 | 2 |\n| Insert | 1 | 1 |\n\n## Missing\n\n### Home\n\n"
                            "- Voice › Dictate (`tools.dictate`)\n\n"),
              std::string::npos)
        << markdown;
    // Insert has no missing rows, so it gets a table row but no heading under Missing.
    EXPECT_EQ(markdown.find("### Insert"), std::string::npos);

    // One live id among eight gives exactly 12.5, which one decimal holds without rounding.
    std::vector<CatalogEntry> eight(8, CatalogEntry{"T", "G", "L", "none.such"});
    eight[0].id = "format.bold";
    EXPECT_EQ(parity_report(table, eight).get("percent")->to_compact(), "12.5");
    // An empty catalogue yields 0.0 rather than a division by zero.
    EXPECT_EQ(parity_report(table, {}).get("percent")->to_compact(), "0.0");
}

TEST(DescriptionTemplate, ChosenByTheIdsShape)
{
    // The part before the dot does not decide alone: `edit.copy` and `edit.stylesPane` get
    // different templates, as do `ui.accent` and `ui.dialog`. An id without a dot falls back to
    // the general "Use" form, and two ids get a complete sentence with no `{action}` to fill in.
    const struct {
        const char* id;
        const char* expected;
    } cases[] = {
        {"ui.accent", "Change {action}."},   {"tools.dictate", "Write text using your voice."},
        {"ab", "Use {action}."},             {"insert.table", "Insert {action}."},
        {"para.rtl", "Change {action}."},    {"view.ruler", "Set {action} for this document."},
        {"ui.dialog", "Open {action}."},     {"edit.stylesPane", "Open {action}."},
        {"edit.copy", "Use {action}."},      {"review.translate", "Translate the selected text."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(description_template(c.id), c.expected) << c.id;
}

}
}
