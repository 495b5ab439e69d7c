/*
 * Runs the user template store against real files in a temporary folder. A document such as
 * Budget.docx is paired with a JSON sidecar of the same stem, which holds its name, language and
 * page defaults. The tests take sidecar text in and out, then scan a folder and turn the finds
 * into template entries, and last save a template and scan it back. Failures are compared by
 * message text, so a reworded error breaks these tests.
 */
#include "templates/user_templates.h"

#include "templates/storage.h"

#include "../../support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace calvera::templates {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// The parent folders come first because an ofstream creates a file but no folder. Binary mode
// keeps the byte count exact for the size and digest checks.
void put(const std::string& path, std::string_view text)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string error_of(const auto& r) { return r ? std::string("ok") : r.error().message(); }

TEST(UserSidecar, ReadsStrictlyAndRoundTrips)
{
    auto empty = parse_user_sidecar("{}");
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, UserSidecar{});
    // An unknown key, a repeated key and an unknown key inside a nested object are each refused,
    // and the message names the field.
    EXPECT_NE(error_of(parse_user_sidecar(R"({"name": "a", "colour": 1})")).find("unknown field `colour`"),
              std::string::npos);
    EXPECT_NE(error_of(parse_user_sidecar(R"({"name": "a", "name": "b"})")).find("duplicate field `name`"),
              std::string::npos);
    EXPECT_NE(error_of(parse_user_sidecar(R"({"page_defaults": {"margin": 1}})")).find("unknown field `margin`"),
              std::string::npos);

    // The values are positional, so they follow the field order of UserSidecar. The empty list is
    // the one written as tags below.
    UserSidecar s{"ميزانية", "s", "d", {"k"}, {}, Language::Bi, {}};
    s.page_defaults.size = PageSize::C5;
    const std::string text = user_sidecar_to_pretty_json(s);
    EXPECT_TRUE(text.starts_with("{\n  \"name\": \"ميزانية\",\n  \"subject\": \"s\",")) << text;
    EXPECT_NE(text.find("\"tags\": [],"), std::string::npos);
    EXPECT_NE(text.find("\"language\": \"bi\""), std::string::npos);
    EXPECT_EQ(*parse_user_sidecar(text), s);
    // An unset language is written as null; the key is not dropped.
    s.language.reset();
    EXPECT_NE(user_sidecar_to_pretty_json(s).find("\"language\": null"), std::string::npos);
    EXPECT_EQ(sidecar_path_for("/t/user/Budget.docx"), "/t/user/Budget.nvtpl.json");
}

TEST(ScanUserTemplates, ListsInByteOrderWithSidecars)
{
    testing_support::TempFolder dir;
    const std::string user = dir / "user";
    EXPECT_EQ(scan_user_templates(user)->size(), 0u);  // no folder yet
    put(user + "/b.docx", "bee");
    put(user + "/A.dotx", "a");
    put(user + "/c.txt", "ignored");
    put(user + "/b.nvtpl.json", R"({"name": "Bee", "language": "ar", "page_defaults": {"size": "C5"}})");
    auto list = scan_user_templates(user);
    ASSERT_TRUE(list) << list.error().message();
    ASSERT_EQ(list->size(), 2u);
    // Byte order puts A (0x41) before b (0x62). The text file and the sidecar are not listed,
    // which leaves two entries.
    EXPECT_EQ((*list)[0].id, "user:A.dotx");
    // With no sidecar the name comes from the file's stem and the language stays unset.
    EXPECT_EQ((*list)[0].sidecar.name, "A");
    EXPECT_FALSE((*list)[0].sidecar.language);
    EXPECT_EQ((*list)[1].sidecar.name, "Bee");
    EXPECT_EQ((*list)[1].size, 3u);

    auto a = user_template_entry((*list)[0]);
    ASSERT_TRUE(a) << a.error().message();
    EXPECT_EQ(a->category, "User");
    // The unset language becomes English in the entry.
    EXPECT_EQ(a->variants.at(0).language, Language::En);
    EXPECT_EQ(a->page_sizes, (std::vector<PageSize>{PageSize::A4, PageSize::Letter}));
    auto b = user_template_entry((*list)[1]);
    ASSERT_TRUE(b);
    // A default size outside A4 and Letter is appended, so the page choices include the authored
    // default.
    EXPECT_EQ(b->page_sizes, (std::vector<PageSize>{PageSize::A4, PageSize::Letter, PageSize::C5}));
    EXPECT_EQ(b->variants.at(0).sha256, sha256_hex(bytes_of("bee")));
    EXPECT_EQ(b->variants.at(0).file, "b.docx");
}

TEST(ScanUserTemplates, OneBadEntryFailsTheScan)
{
    struct Case {
        const char* name;
        void (*arrange)(const std::string& user);
        const char* want;
    };
    // Each row spoils a folder that already holds a good x.docx. The link points at that good file
    // and is refused all the same.
    const Case cases[] = {
        {"sidecar key", [](const std::string& u) { put(u + "/x.nvtpl.json", R"({"extra": 1})"); }, "unknown field"},
        {"link", [](const std::string& u) { fs::create_symlink(u + "/x.docx", u + "/y.docx"); },
         "Linked template assets are not allowed"},
        {"folder", [](const std::string& u) { fs::create_directory(u + "/z.docx"); },
         "Asset escapes root or is not a file"},
        {"empty", [](const std::string& u) { put(u + "/e.docx", ""); }, "User template exceeds file size limits"},
        {"bad page", [](const std::string& u) { put(u + "/x.nvtpl.json", R"({"page_defaults": {"size": "Custom"}})"); },
         "Custom stock requires bounded width_mm and height_mm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempFolder dir;
        const std::string user = dir / "user";
        put(user + "/x.docx", "x");
        c.arrange(user);
        const auto got = error_of(scan_user_templates(user));
        EXPECT_NE(got.find(c.want), std::string::npos) << got;
    }
    // The user folder itself may not be a link either, even to a real, empty folder.
    testing_support::TempFolder dir;
    fs::create_directory(dir / "real");
    fs::create_directory_symlink(dir / "real", dir / "user");
    EXPECT_EQ(error_of(scan_user_templates(dir / "user")), "Linked or non-directory path ancestor");
}

TEST(SaveUserTemplate, WritesBothOrNothing)
{
    testing_support::TempFolder dir;
    const std::string user = dir / "user";
    UserSidecar s;
    s.name = "Budget";
    // The user folder does not exist yet, so saving has to create it.
    auto saved = save_user_template(user, "Budget.docx", bytes_of("doc"), s);
    ASSERT_TRUE(saved) << saved.error().message();
    EXPECT_EQ(*saved, user + "/Budget.docx");
    auto list = scan_user_templates(user);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ(list->at(0).sidecar, s);

    EXPECT_EQ(error_of(save_user_template(user, "Budget.docx", bytes_of("x"), s)),
              "User template or sidecar already exists");
    // The sidecar name is taken by Budget.docx's: Budget.odt may not claim it.
    EXPECT_EQ(error_of(save_user_template(user, "Budget.odt", bytes_of("x"), s)),
              "User template or sidecar already exists");
    // A reserved device name has the right extension and passes the filename check, so it gets the
    // path component message instead.
    EXPECT_EQ(error_of(save_user_template(user, "con.docx", bytes_of("x"), s)), "Unsafe asset path component");
    EXPECT_EQ(error_of(save_user_template(user, "a/b.docx", bytes_of("x"), s)), "Invalid user template filename or size");
    EXPECT_EQ(error_of(save_user_template(user, "b.pdf", bytes_of("x"), s)), "Invalid user template filename or size");
    EXPECT_EQ(error_of(save_user_template(user, "b.docx", {}, s)), "Invalid user template filename or size");
    // The sidecar is judged as well as the document: 0.5 is above the 0.25 limit. It goes back to
    // 0.1 below so that the name is the one fault left.
    s.page_defaults.margins.top = 0.5;
    EXPECT_EQ(error_of(save_user_template(user, "c.docx", bytes_of("x"), s)),
              "Margins must be positive fractions <= 0.25");
    s.page_defaults.margins.top = 0.1;
    s.name = "\x01";
    EXPECT_EQ(error_of(save_user_template(user, "c.docx", bytes_of("x"), s)), "Oversized or invalid metadata text");

    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(user))
        left.push_back(e.path().filename().string());
    // Directory iteration has no fixed order, hence the sort. The two files of the first save are
    // left, so no refused save wrote half a pair.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"Budget.docx", "Budget.nvtpl.json"}));
}

}
}
