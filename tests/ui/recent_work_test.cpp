// The Recent work page's rules without a window: the split of the list and the inspector, the
// tiles per line, the preview boxes, the selection, sorting and removal, and the cache that keeps
// the pictures.

#include "ui/filetab/recent_previews.h"
#include "ui/filetab/recent_work_model.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace calvera::ui::filetab {
namespace {

TEST(RecentWorkSplit, StacksBelow640AndClampsTheDivider)
{
    struct Case {
        float width, height;
        std::optional<float> fraction;
        bool narrow;
        float list_width, list_height, inspector_left, inspector_width, inspector_height;
    };
    const Case cases[] = {
        {639, 400, std::nullopt, true, 639, 220, 0, 639, 168},
        {640, 400, std::nullopt, false, 364, 400, 380, 260, 400},
        {1000, 400, std::nullopt, false, 610, 400, 626, 374, 400},
        {1000, 400, 0.3f, false, 300, 400, 316, 684, 400},
        {1000, 400, 0.75f, false, 724, 400, 740, 260, 400},
        {1000, 50, std::nullopt, false, 610, 180, 626, 374, 180},
        {500, 50, std::nullopt, true, 500, 99, 0, 500, 75.6f},
    };
    for (const Case& c : cases) {
        const RecentSplit s = recent_split(c.width, c.height, c.fraction);
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        EXPECT_EQ(s.narrow, c.narrow);
        EXPECT_FLOAT_EQ(s.list_width, c.list_width);
        EXPECT_FLOAT_EQ(s.list_height, c.list_height);
        EXPECT_FLOAT_EQ(s.inspector_width, c.inspector_width);
        EXPECT_FLOAT_EQ(s.inspector_height, c.inspector_height);
        if (!c.narrow) {
            EXPECT_FLOAT_EQ(s.inspector_left, c.inspector_left);
            EXPECT_FLOAT_EQ(s.handle_left, c.list_width);
        }
    }
    // Dragging the handle stores a fraction held to 0.3..0.75.
    EXPECT_FLOAT_EQ(split_fraction_at(100, 1000), 0.3f);
    EXPECT_FLOAT_EQ(split_fraction_at(1400, 1000), 0.75f);
    EXPECT_FLOAT_EQ(split_fraction_at(500, 1000), 0.5f);
    EXPECT_FLOAT_EQ(split_fraction_at(500, 0), kDefaultSplit);
}

TEST(RecentWorkSplit, TilesPreviewBoxesAndFittedPictures)
{
    for (const auto& [width, columns] : std::vector<std::pair<float, std::size_t>>{{0, 1}, {100, 1}, {152, 1}, {296, 2}, {448, 3}})
        EXPECT_EQ(thumbnail_columns(width), columns) << width;
    for (const auto& [width, w, h] : std::vector<std::tuple<float, float, float>>{{300, 300, 399}, {100, 100, 140}, {600, 420, 430}}) {
        const BoxSize box = inspector_preview_box(width);
        EXPECT_FLOAT_EQ(box.width, w) << width;
        EXPECT_FLOAT_EQ(box.height, h) << width;
    }
    const FittedImage fit = fit_preview(10, 20, 100, 140, 1000, 1414);
    EXPECT_NEAR(fit.width, 99.0, 0.01);
    EXPECT_FLOAT_EQ(fit.height, 140);
    EXPECT_NEAR(fit.left, 10.5, 0.01);
    EXPECT_FLOAT_EQ(fit.top, 20);
    // A picture with no size draws nothing rather than something unbounded.
    const FittedImage none = fit_preview(0, 0, 100, 100, 0, 0);
    EXPECT_FLOAT_EQ(none.width, 0);
    EXPECT_FLOAT_EQ(none.height, 0);
}

std::vector<RecentRow> rows_of(std::initializer_list<const char*> names)
{
    std::vector<RecentRow> rows;
    for (const char* n : names) {
        RecentRow row;
        row.key = std::string("file:/d/") + n;
        row.name = n;
        rows.push_back(row);
    }
    return rows;
}

TEST(RecentWorkSelection, ClicksWithCtrlAndShiftAndTheInspectorsRow)
{
    const std::vector<RecentRow> rows = rows_of({"a", "b", "c", "d", "e"});
    RecentSelection s;
    recent_select(s, rows, "file:/d/b", false, false);
    EXPECT_EQ(s.selected, (std::vector<std::string>{"file:/d/b"}));
    recent_select(s, rows, "file:/d/d", false, true);  // b..d from the anchor
    EXPECT_EQ(selected_in_order(s, rows), (std::vector<std::string>{"file:/d/b", "file:/d/c", "file:/d/d"}));
    EXPECT_EQ(s.anchor, "file:/d/b");
    EXPECT_EQ(s.focus, "file:/d/d");
    recent_select(s, rows, "file:/d/c", true, false);  // Ctrl takes c out and anchors there
    EXPECT_EQ(selected_in_order(s, rows), (std::vector<std::string>{"file:/d/b", "file:/d/d"}));
    recent_select(s, rows, "file:/d/e", true, true);   // Ctrl+Shift adds c..e
    EXPECT_EQ(selected_in_order(s, rows),
              (std::vector<std::string>{"file:/d/b", "file:/d/c", "file:/d/d", "file:/d/e"}));
    const RecentSelection before = s;
    recent_select(s, rows, "file:/d/zzz", false, false);
    EXPECT_EQ(s, before);

    RecentListView view;
    view.rows = rows;
    view.selected = {"file:/d/d", "file:/d/b"};
    view.focused = "file:/d/d";
    ASSERT_TRUE(inspector_row(view));
    EXPECT_EQ(inspector_row(view)->name, "d");
    view.focused = "file:/d/a";  // focused but not selected: the first selected row in list order
    EXPECT_EQ(inspector_row(view)->name, "b");
    view.selected.clear();
    EXPECT_EQ(inspector_row(view), nullptr);

    // Rows that went take their keys out of the selection.
    RecentSelection gone;
    recent_select(gone, rows, "file:/d/a", false, false);
    recent_select(gone, rows, "file:/d/c", true, false);
    prune_selection(gone, rows_of({"b", "c"}));
    EXPECT_EQ(gone.selected, (std::vector<std::string>{"file:/d/c"}));
    EXPECT_EQ(gone.focus, "file:/d/c");
    prune_selection(gone, rows_of({"b"}));
    EXPECT_TRUE(gone.selected.empty());
    EXPECT_FALSE(gone.focus);
    EXPECT_FALSE(gone.anchor);
}

TEST(RecentWorkSelection, KeysMoveTheFocusAndShiftCarriesTheSelection)
{
    const std::vector<RecentRow> rows = rows_of({"a", "b", "c", "d", "e"});
    RecentSelection s;
    recent_move(s, rows, {RecentMoveTo::By, 1, false});  // no focus yet: down starts at the top
    EXPECT_EQ(s.selected, (std::vector<std::string>{"file:/d/a"}));
    RecentSelection up;
    recent_move(up, rows, {RecentMoveTo::By, -1, false});  // and up at the bottom
    EXPECT_EQ(up.selected, (std::vector<std::string>{"file:/d/e"}));
    recent_move(s, rows, {RecentMoveTo::By, 1, false});
    EXPECT_EQ(s.selected, (std::vector<std::string>{"file:/d/b"}));
    recent_move(s, rows, {RecentMoveTo::By, 2, true});  // Shift+two rows down: b..d
    EXPECT_EQ(selected_in_order(s, rows), (std::vector<std::string>{"file:/d/b", "file:/d/c", "file:/d/d"}));
    recent_move(s, rows, {RecentMoveTo::By, 100, true});  // a page past the end stops at the last row
    EXPECT_EQ(s.focus, "file:/d/e");
    EXPECT_EQ(selected_in_order(s, rows).size(), 4u);
    recent_move(s, rows, {RecentMoveTo::First, 0, true});  // Shift+Home: from the anchor b up to a
    EXPECT_EQ(selected_in_order(s, rows), (std::vector<std::string>{"file:/d/a", "file:/d/b"}));
    recent_move(s, rows, {RecentMoveTo::Last, 0, false});
    EXPECT_EQ(s.selected, (std::vector<std::string>{"file:/d/e"}));
    RecentSelection none;
    recent_move(none, {}, {RecentMoveTo::Last, 0, false});
    EXPECT_TRUE(none.selected.empty());
}

TEST(RecentWorkSorting, HeadingsNamesAndMissingTimes)
{
    RecentListView view;
    view.sort = SortKey::Modified;
    view.descending = true;
    EXPECT_EQ(std::get<RecentSetSort>(heading_click(SortKey::Name, view)).key, SortKey::Name);
    view.sort = SortKey::Name;
    EXPECT_FALSE(std::get<RecentSetDescending>(heading_click(SortKey::Name, view)).value);

    std::vector<RecentRow> rows = rows_of({"beta", "Alpha", "gamma", "delta"});
    rows[0].modified_at = 30;
    rows[1].modified_at = 10;
    rows[3].modified_at = 20;  // gamma has none
    sort_recent_rows(rows, SortKey::Modified, true);
    EXPECT_EQ(rows[0].name, "beta");
    EXPECT_EQ(rows[1].name, "delta");
    EXPECT_EQ(rows[2].name, "Alpha");
    EXPECT_EQ(rows[3].name, "gamma");
    sort_recent_rows(rows, SortKey::Modified, false);
    EXPECT_EQ(rows[0].name, "Alpha");
    EXPECT_EQ(rows[3].name, "gamma");  // absent times last in either direction
    sort_recent_rows(rows, SortKey::Name, false);
    EXPECT_EQ(rows[0].name, "Alpha");
    EXPECT_EQ(rows[1].name, "beta");
    // The record's order is the newest opening first; ascending recent activity reverses it.
    std::vector<RecentRow> recent = rows_of({"new", "mid", "old"});
    sort_recent_rows(recent, SortKey::Recent, false);
    EXPECT_EQ(recent[0].name, "old");
}

TEST(RecentWorkRows, RecoveryCopiesComeFirstAndHideLikeFiles)
{
    RecentWorkPrefs prefs;
    record_opened(prefs, "/home/u/report.docx", 2000);
    RowSources sources;
    sources.recovery = {{"r1", "Draft one", 1'700'000'000}, {"r2", "Draft two", std::nullopt}};
    std::vector<RecentRow> rows = recent_rows(prefs, sources);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].key, recovery_row_key("r1"));
    EXPECT_TRUE(rows[0].recoveryCopy);
    EXPECT_EQ(rows[0].path, "r1");
    EXPECT_EQ(rows[0].recoveryTime, local_time_text(1'700'000'000));
    EXPECT_FALSE(rows[1].recoveryTime);
    EXPECT_FALSE(rows[2].recoveryCopy);
    // Removing a copy keeps it as a hidden key that Undo takes back, as for a file.
    RecentSelection s;
    recent_select(s, rows, recovery_row_key("r2"), false, false);
    remove_selected(prefs, s, rows);
    rows = recent_rows(prefs, sources);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "Draft one");
    EXPECT_TRUE(undo_removal(prefs));
    EXPECT_EQ(recent_rows(prefs, sources).size(), 3u);
}

TEST(RecentWorkRows, FactsNamesAndRemovalWithUndo)
{
    RecentWorkPrefs prefs;
    record_opened(prefs, "/home/u/old.odt", 1000);
    record_opened(prefs, "/home/u/report.docx", 2000);
    record_opened(prefs, "/home/u/gone.txt", 3000);
    RowSources sources;
    sources.facts = [](std::string_view path) -> std::optional<FileFacts> {
        if (path == "/home/u/gone.txt")
            return FileFacts{};
        if (path == "/home/u/report.docx")
            return FileFacts{true, std::nullopt, 1500, 10, "s"};
        return std::nullopt;  // not looked at yet
    };
    std::vector<RecentRow> rows = recent_rows(prefs, sources);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].key, "file:/home/u/gone.txt");
    EXPECT_FALSE(rows[0].available);
    EXPECT_EQ(rows[0].type, "Plain Text");
    EXPECT_TRUE(rows[1].available);
    EXPECT_EQ(rows[1].type, "Word Document");
    EXPECT_EQ(rows[1].modified, local_time_text(1500));
    EXPECT_FALSE(rows[1].created);
    EXPECT_EQ(rows[1].location, "/home/u");
    EXPECT_TRUE(rows[2].available);  // unknown yet: its preview is asked for and says if it is gone
    EXPECT_EQ(rows[2].type, "OpenDocument Text");
    EXPECT_EQ(rows[2].lastOpened, local_time_text(1000));

    RecentSelection s;
    recent_select(s, rows, rows[0].key, false, false);
    recent_select(s, rows, rows[2].key, true, false);
    remove_selected(prefs, s, rows);
    EXPECT_TRUE(s.selected.empty());
    rows = recent_rows(prefs, sources);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "report.docx");
    // Nothing selected removes nothing and keeps no empty removal to undo.
    remove_selected(prefs, s, rows);
    EXPECT_EQ(prefs.undoBatches.size(), 1u);
    EXPECT_TRUE(undo_removal(prefs));
    EXPECT_EQ(recent_rows(prefs, sources).size(), 3u);
    EXPECT_FALSE(undo_removal(prefs));
}

RecentPreview picture_entry(std::string stamp, unsigned texture)
{
    RecentPreview entry;
    entry.stamp = std::move(stamp);
    entry.texture = texture;
    entry.width = entry.height = 1;
    return entry;
}

TEST(RecentWorkPreviews, TheCacheKeeps96AndRetiresTheTexturesItDrops)
{
    RecentPreviews cache;
    for (unsigned i = 0; i < 96; ++i)
        cache.store("file:/" + std::to_string(i), picture_entry("s", i + 1));
    EXPECT_EQ(cache.size(), 96u);
    cache.store("file:/0", picture_entry("s", 500));  // again: to the back, replacing its texture
    EXPECT_EQ(cache.size(), 96u);
    EXPECT_EQ(cache.order().back(), "file:/0");
    EXPECT_EQ(cache.retired, (std::vector<unsigned>{1}));
    cache.store("file:/new", picture_entry("s", 600));  // the 97th: the oldest, 1, goes
    EXPECT_EQ(cache.size(), 96u);
    EXPECT_FALSE(cache.find("file:/1"));
    EXPECT_TRUE(cache.find("file:/0"));
    EXPECT_EQ(cache.retired, (std::vector<unsigned>{1, 2}));
    // An entry whose file changed or went is dropped when the inventory answers anew.
    cache.prune([](std::string_view key) -> std::optional<std::string> {
        if (key == "file:/5")
            return std::string("changed");
        if (key == "file:/6")
            return std::nullopt;
        return std::string("s");
    });
    EXPECT_FALSE(cache.find("file:/5"));
    EXPECT_FALSE(cache.find("file:/6"));
    EXPECT_EQ(cache.size(), 94u);
    // A key is asked for once however often it is painted, and not while it has an entry.
    cache.want("file:/x");
    cache.want("file:/x");
    cache.want("file:/0");
    EXPECT_EQ(cache.wanted(), (std::vector<std::string>{"file:/x"}));
    cache.clear();
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_TRUE(cache.wanted().empty());
}

TEST(RecentWorkPreviews, StraightAlphaFromPremultiplied)
{
    std::vector<std::uint8_t> px = {64, 32, 0, 128, 10, 20, 30, 0, 10, 20, 30, 255, 255, 255, 255, 1};
    unpremultiply(px);
    EXPECT_EQ(px, (std::vector<std::uint8_t>{128, 64, 0, 128, 10, 20, 30, 0, 10, 20, 30, 255, 255, 255, 255, 1}));
}

}
}
