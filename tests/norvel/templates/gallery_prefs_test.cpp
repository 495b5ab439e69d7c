/*
 * Tests the load and save of gallery preferences as one JSON file in a folder, then the two edits
 * made on the same UserState in memory. Raw text is put where the loader looks and each outcome is
 * reduced to a string, so accepted and refused inputs share one table. The limits tie the two
 * tests together: the loader accepts up to 1000 favourites and 50 recents, and the edits keep full
 * lists at those counts.
 */
#include "templates/gallery_prefs.h"

#include "../../support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace calvera::templates {
namespace {

namespace fs = std::filesystem;

std::string error_of(const auto& r) { return r ? std::string("ok") : r.error().message(); }

void put(const std::string& path, std::string_view text) { std::ofstream(path, std::ios::binary) << text; }

// With no id the entries are numbered, so 2 gives ["C01-0","C01-1"]; with an id, that id is
// repeated n times. It is pasted in unescaped, so it must need no JSON escaping.
std::string list_json(std::size_t n, const std::string& id = "")
{
    std::string out = "[";
    for (std::size_t i = 0; i < n; ++i)
        out += (i ? ",\"" : "\"") + (id.empty() ? "C01-" + std::to_string(i) : id) + "\"";
    return out + "]";
}

TEST(GalleryPrefs, LoadsLimitsAndRoundTrips)
{
    testing_support::TempFolder dir;
    // A folder without the file is no error: it loads as an empty state, and the load leaves
    // nothing behind.
    auto none = load_gallery_prefs(dir.path());
    ASSERT_TRUE(none);
    EXPECT_EQ(*none, UserState{});
    EXPECT_TRUE(dir.entries().empty());

    const std::string file = dir / "template-gallery.json";
    struct Case {
        std::string text;
        const char* want;
    };
    const Case cases[] = {
        {"{}", "ok"},
        {R"({"favourites": [], "recents": [], "other": 1})", "unknown field `other`"},
        {R"({"recents": [], "recents": []})", "duplicate field `recents`"},
        {"{\"favourites\": " + list_json(1000) + ", \"recents\": " + list_json(50) + "}", "ok"},
        {"{\"favourites\": " + list_json(1001) + "}", "Invalid or oversized gallery preferences"},
        {"{\"recents\": " + list_json(51) + "}", "Invalid or oversized gallery preferences"},
        {"{\"recents\": " + list_json(1, std::string(257, 'x')) + "}", "Invalid or oversized gallery preferences"},
        {"{\"recents\": " + list_json(1, std::string(256, 'x')) + "}", "ok"},
        {R"({"recents": [""]})", "Invalid or oversized gallery preferences"},
        {R"({"recents": ["a\tb"]})", "Invalid or oversized gallery preferences"},
        {R"({"recents": ["a", "a"]})", "ok"},  // a loaded file keeps its duplicates
        {"{} x", "trailing characters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        put(file, c.text);
        const auto got = error_of(load_gallery_prefs(dir.path()));
        EXPECT_NE(got.find(c.want), std::string::npos) << got;
    }

    UserState s{{"C01-01", "user:Budget.docx"}, {"C02-03"}};
    ASSERT_EQ(error_of(save_gallery_prefs(s, dir.path())), "ok");
    EXPECT_EQ(*load_gallery_prefs(dir.path()), s);
    ASSERT_EQ(error_of(save_gallery_prefs(UserState{}, dir.path())), "ok");
    std::ifstream in(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{\n  \"favourites\": [],\n  \"recents\": []\n}");

    // The old file has to go first, since a link cannot be created over an existing path. The
    // link's target holds valid JSON, so the refusal is due to the link alone.
    fs::remove(file);
    fs::create_symlink(dir / "elsewhere.json", file);
    put(dir / "elsewhere.json", "{}");
    EXPECT_EQ(error_of(load_gallery_prefs(dir.path())), "Input is linked, non-file or oversized");
    EXPECT_EQ(error_of(save_gallery_prefs(s, dir.path())), "Destination exists or is linked");
    // The link is still in place, yet the message is about the empty id, so contents are checked
    // before the destination.
    EXPECT_EQ(error_of(save_gallery_prefs(UserState{{""}, {}}, dir.path())), "Invalid or oversized gallery preferences");
}

TEST(GalleryPrefs, RecentsAndFavourites)
{
    UserState s{{}, {"a", "b", "c", "d"}};
    push_recent_template(s, "c");
    EXPECT_EQ(s.recents, (std::vector<std::string>{"c", "a", "b", "d"}));
    push_recent_template(s, "bad\x01");
    EXPECT_EQ(s.recents.size(), 4u);
    s.recents.assign(50, "");
    for (int i = 0; i < 50; ++i)
        s.recents[i] = "r" + std::to_string(i);
    // On a full list the new id goes in front and r49 falls off the end, which leaves r48 last.
    push_recent_template(s, "new");
    EXPECT_EQ(s.recents.size(), 50u);
    EXPECT_EQ(s.recents.front(), "new");
    EXPECT_EQ(s.recents.back(), "r48");

    toggle_favourite_template(s, "x");
    toggle_favourite_template(s, "y");
    toggle_favourite_template(s, "x");
    EXPECT_EQ(s.favourites, std::vector<std::string>{"y"});
    s.favourites.assign(1000, "f");
    // A full list takes no addition, but removal still works.
    toggle_favourite_template(s, "z");
    EXPECT_EQ(s.favourites.size(), 1000u);
    toggle_favourite_template(s, "f");  // removes the first only
    EXPECT_EQ(s.favourites.size(), 999u);
}

}
}
