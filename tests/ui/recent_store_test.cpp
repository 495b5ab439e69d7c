/*
 * Checks how the recent files list is read from JSON, changed, listed and written back. Most cases
 * pass a literal through read(), while those that need many entries build the JSON value in a loop
 * and call recent_records_from_json themselves. Bad input is expected to cost as little as
 * possible: one entry, one time or one setting falls away and the rest stays. The cases share no
 * state, so they can run in any order.
 */
#include "ui/filetab/recent_store.h"

#include "json/value.h"
#include "ui/state/ui_state.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::ui::filetab {
namespace {

// A parse failure is recorded with the text but does not end the test: the conversion then gets a
// default Value, so later expectations in the caller may fail as well.
RecentWorkPrefs read(std::string_view text)
{
    auto parsed = json::parse(text);
    EXPECT_TRUE(parsed) << text;
    return recent_records_from_json(parsed ? *parsed : json::Value());
}

TEST(RecentStore, ReadsAFutureVersionAsTheDefaultsAndAStringVersionAsMissing)
{
    // The record itself is well formed, so getting the defaults shows that the version alone
    // discards everything.
    EXPECT_EQ(read(R"({"version": 2, "records": [{"path": "/a.docx", "openedAt": 1}]})"), RecentWorkPrefs{});
    const RecentWorkPrefs v1 = read(R"({"version": "1", "records": [{"path": "/a.docx", "openedAt": 1}]})");
    ASSERT_EQ(v1.records.size(), 1u);
    EXPECT_EQ(v1.records[0], (RecentFile{"/a.docx", 1}));
    // Valid JSON whose top level is not an object also gives the defaults.
    EXPECT_EQ(read("[1, 2]"), RecentWorkPrefs{});
}

TEST(RecentStore, KeepsTheFirst256OfTheFirst512Records)
{
    json::Value records = json::Value::array();
    // 600 is above both limits. The paths all differ, so none merge and the 256th record kept is
    // number 255. No record has a time, which is allowed.
    for (int i = 0; i < 600; ++i)
        records.push(json::Value::object({{"path", "/d/" + std::to_string(i) + ".docx"}}));
    const RecentWorkPrefs prefs = recent_records_from_json(json::Value::object({{"records", records}}));
    ASSERT_EQ(prefs.records.size(), kMaxRecentRecords);
    EXPECT_EQ(prefs.records.back().path, "/d/255.docx");
}

TEST(RecentStore, MergesRepeatsToTheLaterTime)
{
    struct Case {
        std::string_view text;
        std::optional<std::int64_t> time;
    };
    // The last two rows hold times that do not fit: 18446744073709551615 is above the largest
    // signed 64-bit integer and 1.5 is not whole. Such a time reads as none.
    const Case cases[] = {
        {R"([{"path": "/a", "openedAt": 10}, {"path": "/a", "openedAt": 20}])", 20},
        {R"([{"path": "/a", "openedAt": 20}, {"path": "/a", "openedAt": 10}])", 20},
        {R"([{"path": "/a"}, {"path": "/a", "openedAt": 20}])", 20},
        {R"([{"path": "/a", "openedAt": 20}, {"path": "/a", "openedAt": null}])", 20},
        {R"([{"path": "/a", "openedAt": 18446744073709551615}])", std::nullopt},
        {R"([{"path": "/a", "openedAt": 1.5}])", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const RecentWorkPrefs prefs = read(std::string(R"({"records": )") + std::string(c.text) + "}");
        // One record in every row: repeats merge, and an unusable time does not cost the record
        // its place.
        ASSERT_EQ(prefs.records.size(), 1u);
        EXPECT_EQ(prefs.records[0].openedAt, c.time);
    }
}

TEST(RecentStore, SkipsPathsThatAreNotFilesOfThisMachine)
{
    // Besides blank paths and a URL, control characters are refused: tab, DEL, and U+0085, which
    // is the two bytes C2 85 in UTF-8.
    for (std::string_view path : {"", "   ", "http://example.com/a.docx", "/a\tb.docx", "/a\x7f.docx", "/a\xC2\x85.docx"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(is_recent_path(path));
        std::vector<RecentFile> records;
        // Adding applies the same check itself, so a caller need not ask is_recent_path first.
        add_recent_file(records, path, 1);
        EXPECT_TRUE(records.empty());
    }
    // Arabic letters in UTF-8 are accepted. The last one ends in byte 8A, so a check for control
    // characters must look at decoded characters, not at single bytes.
    EXPECT_TRUE(is_recent_path("/home/u/\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A.docx"));
    EXPECT_FALSE(is_recent_path(std::string(kMaxRecentPathBytes + 1, 'a')));
}

TEST(RecentStore, KeepsValidKeysOnceAndTheLast32UndoBatches)
{
    // Five entries leave two: the repeat, the short recovery id and the number go. The recovery id
    // that stays has 32 hex digits, in lower and upper case.
    const RecentWorkPrefs hidden = read(
        R"({"hidden": ["file:/a", "file:/a", "recovery:0123456789abcdefABCDEF0123456789", "recovery:abc", 5]})");
    EXPECT_EQ(hidden.hidden, (std::vector<std::string>{"file:/a", "recovery:0123456789abcdefABCDEF0123456789"}));

    json::Value batches = json::Value::array();
    for (int i = 0; i < 40; ++i)
        batches.push(json::Value::array({json::Value("file:/b" + std::to_string(i))}));
    batches.push(json::Value::array());
    // A batch whose only key is invalid ends up empty, like the one before it.
    batches.push(json::Value::array({json::Value("nonsense")}));
    const RecentWorkPrefs prefs = recent_records_from_json(json::Value::object({{"undoBatches", batches}}));
    // The two empty batches are among the last 32 and disappear.
    ASSERT_EQ(prefs.undoBatches.size(), 30u);
    // Of 42 batches the last 32 are numbers 10 to 41, and dropping the two empty ones leaves 10 to
    // 39. Dropping the empty ones before the cut would start the list at b8 instead.
    EXPECT_EQ(prefs.undoBatches.front(), (std::vector<std::string>{"file:/b10"}));
}

TEST(RecentStore, ReadsViewAndSortByNameOrAsAUnitVariant)
{
    // A map with one key and a null value means the same as the plain name. Any other value, such
    // as the 1 below, makes the view fall back to its default.
    EXPECT_EQ(read(R"({"view": {"list": null}})").view, ViewMode::List);
    EXPECT_EQ(read(R"({"view": {"list": 1}})").view, ViewMode::Thumbnails);
    EXPECT_EQ(read(R"({"sort": "size"})").sort, SortKey::Recent);
    EXPECT_EQ(read(R"({"sort": "name", "descending": false})").descending, false);
    // Read on their own, these values report an error text, where reading the whole preferences
    // quietly takes the default.
    EXPECT_EQ(sort_key_from_json(json::Value("size")).error(),
              "unknown variant `size`, expected one of `recent`, `name`, `modified`, `opened`, `created`");
    EXPECT_EQ(view_mode_from_json(json::Value(3)).error(), "invalid type: integer, expected string or map");
    EXPECT_EQ(view_mode_from_json(*json::parse(R"({"list": null, "details": null})")).error(),
              "invalid value: map, expected map with a single key");
}

TEST(RecentStore, RoundTripsThroughTheSettings)
{
    RecentWorkPrefs prefs;
    prefs.view = ViewMode::Details;
    prefs.descending = false;
    record_opened(prefs, "/x/one.docx", 100);
    record_opened(prefs, "/x/two.docx", 200);
    // Opening a listed file again moves its record to the front with the new time instead of
    // adding a third.
    record_opened(prefs, "/x/one.docx", 300);
    prefs.hidden = {"file:/x/three.docx"};
    prefs.undoBatches = {{"file:/x/three.docx"}};
    ASSERT_EQ(prefs.records.size(), 2u);
    EXPECT_EQ(prefs.records[0], (RecentFile{"/x/one.docx", 300}));
    UiState ui;
    set_recent_prefs(ui, prefs);
    const auto reread = load_ui_state(ui_state_text(ui));
    ASSERT_TRUE(reread);
    EXPECT_EQ(recent_prefs(*reread), prefs);
    // The exact text pins the stored format: keys in alphabetical order, no spaces, and the empty
    // lastGroup written out too.
    EXPECT_EQ(recent_prefs_to_json(prefs).to_compact(),
              R"({"descending":false,"hidden":["file:/x/three.docx"],"lastGroup":[],"records":[{"openedAt":300,"path":"/x/one.docx"},{"openedAt":200,"path":"/x/two.docx"}],"sort":"recent","undoBatches":[["file:/x/three.docx"]],"version":1,"view":"details"})");
}

TEST(RecentStore, ListsNewestFirstWithoutRemovedEntriesAndNamesByLastComponent)
{
    // The records are out of order on purpose. The one without a time has to come last, and the
    // hidden one is left out although its record exists.
    RecentWorkPrefs prefs = read(
        R"({"records": [{"path": "/a/old.docx", "openedAt": 1}, {"path": "/a/untimed.docx"}, {"path": "/a/new.docx", "openedAt": 9}, {"path": "/a/gone.docx", "openedAt": 5}], "hidden": ["file:/a/gone.docx"]})");
    std::vector<std::string> names;
    for (const RecentFile* f : visible_recent_files(prefs))
        names.push_back(recent_display_name(f->path));
    EXPECT_EQ(names, (std::vector<std::string>{"new.docx", "old.docx", "untimed.docx"}));
    EXPECT_EQ(recent_display_name("/"), "/");
    // When the last component is no file name, the whole path is shown.
    EXPECT_EQ(recent_display_name("/a/.."), "/a/..");
    // The byte FF is not valid UTF-8 and is shown as the replacement character U+FFFD.
    EXPECT_EQ(recent_display_name("/a/b\xFF.docx"), "b\xEF\xBF\xBD.docx");
    // Opening a removed file again lists it again.
    record_opened(prefs, "/a/gone.docx", 10);
    EXPECT_TRUE(prefs.hidden.empty());
}

}
}
