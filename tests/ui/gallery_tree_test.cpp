// The template gallery's tree: which templates each node holds, the rows shown for the expanded
// nodes with their counts, the arrow keys over them, and the sub-group file's reader.

#include "ui/filetab/gallery_tree.h"

#include "ui/filetab/gallery_page.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace calvera::ui::filetab {
namespace {

namespace fs = std::filesystem;

// Builds the data that the tree tests count over. Four templates sit in categories the
// super-groups know, and X-1 has category C99, which falls under none of them. C01 has one filled
// sub-group and one empty one, so a count of one and a count of zero both occur. No template has
// the category User, so the user row is missing until a test adds one.
GalleryContext context()
{
    GalleryContext c;
    c.templates = {{"C01-01", "C01"}, {"C02-01", "C02"}, {"C04-01", "C04"}, {"C06-01", "C06"}, {"X-1", "C99"}};
    c.favourites = {"C02-01"};
    c.recents = {"C04-01", "C01-01"};
    c.groups["C01"] = {SubGroup{"plans", "Plans", "\u062e\u0637\u0637", {"C01-01"}}, SubGroup{"empty", "Empty", "\u0641\u0627\u0631\u063a", {}}};
    return c;
}

// Flattens each row to "key=count", so one comparison checks the order, the identity and the count
// of the rows together. Depth and the expansion flags are not in the string and need their own
// checks.
std::vector<std::string> keys(const std::vector<GalleryTreeRow>& rows)
{
    std::vector<std::string> out;
    for (const GalleryTreeRow& r : rows)
        out.push_back(gallery_node_key(r.node) + "=" + std::to_string(r.count));
    return out;
}

TEST(GalleryTree, RowsCountsAndExpansion)
{
    GalleryContext c = context();
    // No user templates: the super-groups follow the favourites; the code in no group counts in all.
    EXPECT_EQ(keys(gallery_tree_rows(c, {})),
              (std::vector<std::string>{"all=5", "recent=2", "favourites=1", "super:business=2", "super:sales=1",
                                        "super:finance=0", "super:people=1", "super:learning=0", "super:life=0",
                                        "super:sectors=0"}));
    // The set holds the same strings that gallery_node_key returns. cat:C02 is named on purpose
    // although C02 has no sub-groups.
    const auto open = gallery_tree_rows(c, {"super:business", "cat:C01", "cat:C02"});
    const std::vector<std::string> open_keys = keys(open);
    // An ASSERT, because the slice below takes iterators up to begin() + 14, which would run past
    // the end of a shorter list.
    ASSERT_GE(open_keys.size(), 14u);
    // The slice skips all, recent and favourites. The eleven rows left are business, its seven
    // categories with the two sub-groups directly under C01, and then sales, which shows where the
    // expanded part ends. Empty categories and sub-groups are still listed, with a count of zero.
    EXPECT_EQ(std::vector<std::string>(open_keys.begin() + 3, open_keys.begin() + 14),
              (std::vector<std::string>{"super:business=2", "cat:C01=1", "sub:C01:plans=1", "sub:C01:empty=0", "cat:C02=1",
                                        "cat:C03=0", "cat:C05=0", "cat:C11=0", "cat:C12=0", "cat:C24=0", "super:sales=1"}));
    // Counting from zero, row 4 is cat:C01, row 5 is sub:C01:plans and row 7 is cat:C02.
    EXPECT_TRUE(open[4].expandable);
    EXPECT_TRUE(open[4].expanded);
    EXPECT_EQ(open[5].depth, 2);
    // A category without sub-groups is not expandable even when its key is in the set.
    EXPECT_FALSE(open[7].expandable);
    EXPECT_FALSE(open[7].expanded);

    // One template of category User is enough to bring in the user row at index 3, between the
    // favourites and the first super-group.
    c.templates.push_back({"mine", "User"});
    const auto with_user = gallery_tree_rows(c, {});
    EXPECT_EQ(gallery_node_key(with_user[3].node), "user");
    EXPECT_EQ(with_user[3].count, 1u);
    // An unknown super-group holds nothing.
    EXPECT_FALSE(gallery_node_matches(c, {GalleryNodeKind::SuperGroup, "other", {}}, {"C01-01", "C01"}));
    // The template's category matches the node's, but C01 has no sub-group "none", so the category
    // alone is not enough for a match.
    EXPECT_FALSE(gallery_node_matches(c, {GalleryNodeKind::SubGroup, "C01", "none"}, {"C01-01", "C01"}));
}

// Navigation takes the rows on screen and the current node and returns an action: select, expand,
// collapse, or std::monostate for nothing to do. The row list is const, so an expand or collapse
// shows only in a list built again with another set of keys.
TEST(GalleryTree, ArrowKeysMoveOpenAndClose)
{
    const GalleryContext c = context();
    const auto rows = gallery_tree_rows(c, {"super:business", "cat:C01"});
    const GalleryNode all{GalleryNodeKind::All, {}, {}};
    const GalleryNode business{GalleryNodeKind::SuperGroup, "business", {}};
    const GalleryNode c01{GalleryNodeKind::Category, "C01", {}};
    const GalleryNode plans{GalleryNodeKind::SubGroup, "C01", "plans"};
    const GalleryNode sales{GalleryNodeKind::SuperGroup, "sales", {}};
    // For an action that is not a selection this returns a node no expectation below uses, so a
    // wrong action fails the comparison. The std::get calls further down throw instead, which also
    // fails the test.
    auto selects = [](const GalleryTreeAction& a) { return std::get_if<TreeSelect>(&a) ? std::get<TreeSelect>(a).node : GalleryNode{GalleryNodeKind::User, "none", {}}; };
    // Moving does not wrap round: Previous on the first row does nothing.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(gallery_tree_navigate(rows, all, TreeKey::Previous)));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(gallery_tree_navigate(rows, all, TreeKey::First)));
    EXPECT_EQ(selects(gallery_tree_navigate(rows, all, TreeKey::Next)).kind, GalleryNodeKind::Recent);
    EXPECT_EQ(selects(gallery_tree_navigate(rows, business, TreeKey::Open)), c01);  // expanded: its first child
    // sales has categories but its key is not in the set, so Open asks to expand it and does not
    // move the selection.
    EXPECT_EQ(std::get<TreeExpand>(gallery_tree_navigate(rows, sales, TreeKey::Open)).node, sales);
    // c01 is expanded here, so Close folds it first and leaves the selection where it is.
    EXPECT_EQ(std::get<TreeCollapse>(gallery_tree_navigate(rows, c01, TreeKey::Close)).node, c01);
    // A sub-group has nothing to fold, so Close moves up to its category.
    EXPECT_EQ(selects(gallery_tree_navigate(rows, plans, TreeKey::Close)), c01);
    // The same category without its key in the set: there is nothing left to fold, so Close climbs
    // to the super-group.
    const auto collapsed_c01 = gallery_tree_rows(c, {"super:business"});
    EXPECT_EQ(selects(gallery_tree_navigate(collapsed_c01, c01, TreeKey::Close)), business);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(gallery_tree_navigate(rows, all, TreeKey::Close)));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(gallery_tree_navigate(rows, plans, TreeKey::Open)));
    EXPECT_EQ(selects(gallery_tree_navigate(rows, all, TreeKey::Last)).id, "sectors");
    // A node that is not shown does nothing.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(gallery_tree_navigate(collapsed_c01, plans, TreeKey::Next)));
}

TEST(GalleryTree, TheGroupsFileIsReadWholeOrNotAtAll)
{
    const std::string good =
        R"({"schema": 1, "groups": {"C01": [{"key": "plans", "name_en": "Plans", "name_ar": "خطط", "ids": ["C01-01"]}]}})";
    const SubGroupMap read = parse_template_groups(good);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read.at("C01").front().ids, (std::vector<std::string>{"C01-01"}));
    // In turn: another schema number, no schema number, broken JSON, a group with only its key,
    // and a group whose id is a number. Each must give an empty map.
    for (const char* bad : {R"({"schema": 2, "groups": {}})", R"({"groups": {}})", "[", R"({"schema": 1, "groups": {"C01": [{"key": "x"}]}})",
                            R"({"schema": 1, "groups": {"C01": [{"key": "x", "name_en": "", "name_ar": "", "ids": [1]}]}})"})
        EXPECT_TRUE(parse_template_groups(bad).empty()) << bad;

    // The process id in the name keeps test processes that run at the same time out of each
    // other's folder.
    const fs::path folder = fs::temp_directory_path() / ("calvera-groups-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    EXPECT_TRUE(load_template_groups(folder.string()).empty());  // no file
    // Padded with spaces to exactly the limit, the file is read; one byte more and it is not.
    std::string padded = good;
    // JSON allows white space after the value, so the padding changes only the size. The size
    // counts bytes, and the Arabic letters take two each.
    padded.resize(kMaxGroupsFileBytes, ' ');
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the next line reads it. Opening it again below truncates the file, so the second
    // write replaces the first.
    std::ofstream(folder / kGroupsFileName, std::ios::binary) << padded;
    EXPECT_EQ(load_template_groups(folder.string()).size(), 1u);
    std::ofstream(folder / kGroupsFileName, std::ios::binary) << padded << ' ';
    EXPECT_TRUE(load_template_groups(folder.string()).empty());
    fs::remove_all(folder);
}

TEST(GalleryTree, RecentTemplatesListInTheOrderOfUse)
{
    GalleryState gallery;
    for (const char* id : {"C01-01", "C02-01", "C04-01"}) {
        templates::TemplateEntry e;
        e.record.id = id;
        // The category is the first three characters of the id, so "C01-01" gives "C01".
        e.record.category = std::string(id).substr(0, 3);
        gallery.catalog.templates.push_back(e);
    }
    // Newest use first; an id no longer in the catalogue is not listed.
    gallery.catalog.prefs.recents = {"C04-01", "gone", "C01-01"};
    // Taken after the templates and the recents are filled in, since the context is made from the
    // catalogue as it stands at this call.
    gallery.context = gallery_context(gallery.catalog, {});
    std::vector<std::string> ids;
    for (const templates::TemplateEntry* e : templates_for_node(gallery, {GalleryNodeKind::Recent, {}, {}}))
        ids.push_back(e->record.id);
    // C02-01 is in the catalogue but was never used, so it is missing here too.
    EXPECT_EQ(ids, (std::vector<std::string>{"C04-01", "C01-01"}));
    ids.clear();
    // The All node follows the order of the catalogue, whatever the recents say.
    for (const templates::TemplateEntry* e : templates_for_node(gallery, {GalleryNodeKind::All, {}, {}}))
        ids.push_back(e->record.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"C01-01", "C02-01", "C04-01"}));
}

}
}

namespace calvera::ui::filetab {
namespace {

// What Create asks of file.newFromTemplate: the variant of the language filter, else of the
// interface's language, else the first; the page choices; only the branding values that were typed.
TEST(GalleryCreation, TheVariantPageChoicesAndTheTypedBrandingValues)
{
    using templates::Language;
    templates::Template both;
    both.id = "C01-01";
    both.variants = {templates::Variant{Language::Ar, "ar.docx", {}, 1, {}, {}, {}, {}},
                     templates::Variant{Language::En, "en.docx", {}, 1, {}, {}, {}, {}}};
    templates::Template english_only = both;
    english_only.id = "E-1";
    // The Arabic variant stands first in the copied list, so erasing begin() leaves the English
    // one alone.
    english_only.variants.erase(english_only.variants.begin());
    struct Case {
        const templates::Template* t;
        bool arabic;
        std::optional<Language> filter;
        templates::GalleryBranding branding;
        std::string params;
    };
    // The compact JSON lists its keys in alphabetical order. That is why these two close the
    // strings built below, while companyName and contactDetails come before id, and logoWordmark
    // falls between language and orientation.
    const std::string page = R"("orientation":"portrait","pageSize":"A4")";
    const Case cases[] = {
        {&both, true, {}, {}, R"({"id":"C01-01","language":"ar",)" + page + "}"},
        {&both, false, {}, {}, R"({"id":"C01-01","language":"en",)" + page + "}"},
        {&english_only, true, {}, {}, R"({"id":"E-1","language":"en",)" + page + "}"},
        {&both, false, Language::Ar, {}, R"({"id":"C01-01","language":"ar",)" + page + "}"},
        {&both, true, Language::Bi, {}, R"({"id":"C01-01","language":"ar",)" + page + "}"},
        {&both, false, {}, {"Qamar Press", "", "+966"},
         R"({"companyName":"Qamar Press","contactDetails":"+966","id":"C01-01","language":"en",)" + page + "}"},
        {&both, false, {}, {"", "QAMAR", ""}, R"({"id":"C01-01","language":"en","logoWordmark":"QAMAR",)" + page + "}"},
    };
    for (const Case& c : cases) {
        // A new state for each case, so that no filter or branding carries over. Its defaults
        // supply the portrait A4 page that the cases expect.
        GalleryState gallery;
        gallery.language_filter = c.filter;
        gallery.branding = c.branding;
        EXPECT_EQ(creation_params(gallery, *c.t, c.arabic).to_compact(), c.params);
    }
    GalleryState gallery;
    gallery.page_size = templates::PageSize::Letter;
    gallery.orientation = templates::Orientation::Landscape;
    // The example key is written only when this is true; the cases above leave it false and their
    // strings lack the key.
    gallery.show_example = true;
    EXPECT_EQ(creation_params(gallery, english_only, false).to_compact(),
              R"({"example":true,"id":"E-1","language":"en","orientation":"landscape","pageSize":"Letter"})");
    // A palette goes with the request unless it is the template's own colours.
    gallery.show_example = false;
    gallery.palette = "slate";
    EXPECT_EQ(creation_params(gallery, english_only, false).to_compact(),
              R"({"id":"E-1","language":"en","orientation":"landscape","pageSize":"Letter","palette":"slate"})");
    gallery.palette = "template";
    EXPECT_EQ(creation_params(gallery, english_only, false).get("palette"), nullptr);
}

// Choosing a template keeps the page choices among those it offers.
TEST(GalleryCreation, SelectingATemplateKeepsItsPageChoicesValid)
{
    using templates::Orientation;
    using templates::PageSize;
    GalleryState gallery;
    auto add = [&](std::string id, std::vector<PageSize> sizes, std::vector<Orientation> orientations) {
        templates::TemplateEntry e;
        e.record.id = std::move(id);
        e.record.page_sizes = std::move(sizes);
        e.record.orientations = std::move(orientations);
        gallery.catalog.templates.push_back(std::move(e));
    };
    add("letter-only", {PageSize::Letter}, {Orientation::Portrait});
    add("any", {}, {});
    add("dl-wide", {PageSize::A4, PageSize::DL}, {Orientation::Landscape, Orientation::Portrait});
    // letter-only offers neither C5 nor landscape, so selecting it must replace both choices.
    gallery.page_size = PageSize::C5;
    gallery.orientation = Orientation::Landscape;
    select_template(gallery, "letter-only");
    EXPECT_EQ(gallery.selected, "letter-only");
    EXPECT_EQ(gallery.page_size, PageSize::Letter);
    EXPECT_EQ(gallery.orientation, Orientation::Portrait);
    // Empty lists do not mean that every choice is kept: Letter was current and gives way to A4.
    select_template(gallery, "any");
    EXPECT_EQ(gallery.page_size, PageSize::A4);
    EXPECT_EQ(gallery.orientation, Orientation::Portrait);
    // DL is second in dl-wide's list, so keeping it shows that an offered choice wins over the
    // first one listed.
    gallery.page_size = PageSize::DL;
    gallery.orientation = Orientation::Landscape;
    select_template(gallery, "dl-wide");  // both offered: kept
    EXPECT_EQ(gallery.page_size, PageSize::DL);
    EXPECT_EQ(gallery.orientation, Orientation::Landscape);
    select_template(gallery, "gone");  // only the selection changes
    EXPECT_EQ(gallery.selected, "gone");
    EXPECT_EQ(gallery.page_size, PageSize::DL);
}

}
}

namespace calvera::ui::filetab {
namespace {

// The picture of a card: the filter's variant, else the interface language's, else the first.
TEST(GalleryPreviews, TheVariantWhosePictureStandsForTheTemplate)
{
    using templates::Language;
    templates::Template t;
    t.variants = {templates::Variant{Language::En, "en.docx", {}, 1, "en.png", {}, {}, {}},
                  templates::Variant{Language::Bi, "bi.docx", {}, 1, "bi.png", {}, {}, {}}};
    EXPECT_EQ(preview_variant(t, std::nullopt, true)->file, "en.docx");  // no Arabic variant: the first
    EXPECT_EQ(preview_variant(t, Language::Bi, true)->file, "bi.docx");
    EXPECT_EQ(preview_variant(t, Language::Ar, false)->file, "en.docx");  // no such variant: the interface's
    // Appended last, so the next check passes only if the variant is found by its language and not
    // by its position.
    t.variants.emplace_back(templates::Variant{Language::Ar, "ar.docx", {}, 1, "ar.png", {}, {}, {}});
    EXPECT_EQ(preview_variant(t, std::nullopt, true)->file, "ar.docx");
    // Without variants there is nothing to fall back on and the result is null, so a caller has to
    // test it before use.
    EXPECT_EQ(preview_variant(templates::Template{}, std::nullopt, false), nullptr);
    EXPECT_FALSE(load_template_thumbnail("/nonexistent/preview.png"));
}

}
}
