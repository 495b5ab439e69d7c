#include "engines/cv-grammar/lexicon/pack.h"
#include "engines/cv-grammar/lexicon/queries.h"
#include "engines/cv-grammar/lexicon/slot.h"

#include "support/temp_folder.h"
#include "test_paths.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace calvera::cvgrammar {
namespace {

using testing_support::TempFolder;

std::string seed_path() { return std::string(CALVERA_BINARY_DIR) + "/data/arabic/lex/ar-core.pack"; }

// A pack written from SQL statements; `meta` rows are (key, value) of pack_meta.
void write_pack(const std::string& path, const std::vector<std::string>& statements)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    for (const auto& s : statements)
        ASSERT_EQ(sqlite3_exec(db, s.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << s << ": " << sqlite3_errmsg(db);
    sqlite3_close(db);
}

std::vector<std::string> meta_rows(const std::string& shippable, const std::string& profile = "ar-core", const std::string& format = "nvlex-pack-1",
                                   const std::string& schema = "3", const std::string& skeleton = "nl-skeleton-1", const std::string& lang = "ar")
{
    return {"CREATE TABLE pack_meta (key TEXT, value TEXT)",
            "INSERT INTO pack_meta VALUES ('format','" + format + "'),('profile','" + profile + "'),('lang','" + lang + "'),('schema_version','" + schema
                + "'),('skeleton_version','" + skeleton + "'),('shippable','" + shippable + "')"};
}

const std::string kReadingTable = "CREATE TABLE reading (id INTEGER, lexeme_id INTEGER, form_id INTEGER, lang TEXT, skel TEXT, vocalized TEXT, pos TEXT, "
                                  "gloss_en TEXT, prior REAL, best_mark_pos INTEGER, best_mark TEXT, ambiguity_class TEXT, status TEXT)";
const std::string kReadingNoStatus = "CREATE TABLE reading (lang TEXT, skel TEXT, vocalized TEXT, pos TEXT, gloss_en TEXT, prior REAL, "
                                     "best_mark_pos INTEGER, best_mark TEXT, ambiguity_class TEXT)";

std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string open_error(const std::string& path, bool allow_development)
{
    auto opened = open_lexicon_pack(path, allow_development);
    return opened ? std::string("opened") : fmt_lexicon_pack_error(opened.error());
}

TEST(LexiconPack, OpensTheSeedPackAsADevelopmentPack)
{
    auto pack = open_lexicon_pack(seed_path(), true);
    ASSERT_TRUE(pack) << fmt_lexicon_pack_error(pack.error());
    EXPECT_EQ(pack->meta.format, "nvlex-pack-1");
    EXPECT_FALSE(pack->meta.shippable);
    EXPECT_EQ(pack->meta.priors, std::optional<std::string>("none"));
    EXPECT_EQ(pack->digest.size(), 64u);
    EXPECT_EQ(pack->digest.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(pack->proclitics.size(), 26u);
    ASSERT_TRUE(pack->closed_pos);
    EXPECT_TRUE(pack->closed_pos->contains("particle"));
    EXPECT_FALSE(pack->closed_pos->contains("noun"));
    EXPECT_TRUE(pack->form_has_skel && pack->reading_has_status && pack->reading_has_id && pack->reading_has_form_id);
    EXPECT_EQ(open_error(seed_path(), false), "development pack (not shippable)");

    // The readings of real words by their skeleton: كتاب gives the case forms of the book and of
    // the writers (كُتَّاب), never the verb كَتَبَ (another skeleton).
    const auto book = skeleton_readings(*pack, letter_skeleton("كِتَابٌ"));
    ASSERT_FALSE(book.empty());
    bool kitabun = false;
    for (const auto& r : book) {
        EXPECT_EQ(letter_skeleton(r.vocalized), "كتاب");
        EXPECT_EQ(r.pos, "noun");
        EXPECT_EQ(r.prior_scope, std::optional<std::string>("كتاب"));
        kitabun = kitabun || r.vocalized == "كِتَابٌ";
    }
    EXPECT_TRUE(kitabun);
    const auto wrote = skeleton_readings(*pack, "كتب");
    EXPECT_TRUE(std::any_of(wrote.begin(), wrote.end(), [](const ReadingRow& r) { return r.vocalized == "كَتَبَ" && r.pos == "verb"; }));
    EXPECT_TRUE(skeleton_in_forms(*pack, "كتاب"));
    EXPECT_FALSE(skeleton_in_forms(*pack, "قققق"));
    const auto form = lexicon_forms_for_surface(*pack, "كِتَابٌ");
    ASSERT_TRUE(form);
    EXPECT_EQ(lexicon_forms_for_surface(*pack, "كتاب"), std::nullopt);  // no form is written bare
}

TEST(LexiconPack, RefusalsCarryTheirTexts)
{
    TempFolder dir;
    struct Case {
        const char* name;
        std::vector<std::string> sql;
        bool allow_development;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"no-meta.pack", {kReadingTable}, true, "unknown pack format \"\""},
        {"format.pack", with(meta_rows("false", "x", "nvlex-pack-0"), {kReadingTable}), true, "unknown pack format \"nvlex-pack-0\""},
        {"schema.pack", with(meta_rows("false", "x", "nvlex-pack-1", "4"), {kReadingTable}), true, "unknown schema version \"4\""},
        {"skel.pack", with(meta_rows("false", "x", "nvlex-pack-1", "3", "nl-\"skel\""), {kReadingTable}), true,
         "unknown skeleton function \"nl-\\\"skel\\\"\""},
        {"lang.pack", with(meta_rows("false", "x", "nvlex-pack-1", "2", "nl-skeleton-1", "en"), {kReadingTable}), true, "pack language \"en\" is not ar"},
        {"capital.pack", with(meta_rows("True"), {kReadingTable}), false, "development pack (not shippable)"},
        {"one.pack", with(meta_rows("1"), {kReadingTable}), true, "opened"},
        {"profile.pack", with(meta_rows("true", "beta"), {kReadingTable}), true, "unknown shippable pack profile \"beta\""},
        // Demoted by its name, the same pack is a development pack whose profile is free.
        {"x-Dev-Not-Shippable.pack", with(meta_rows("true", "beta"), {kReadingTable}), true, "opened"},
        {"x-dev-not-shippable.pack", with(meta_rows("true", "beta"), {kReadingTable}), false, "development pack (not shippable)"},
        {"no-reading.pack", meta_rows("false"), true, "pack lacks reading.lang"},
        {"no-status.pack", with(meta_rows("true"), {kReadingNoStatus}), true, "pack lacks reading.status"},
        {"dev-no-status.pack", with(meta_rows("false"), {kReadingNoStatus}), true, "opened"},
        {"null-value.pack", {"CREATE TABLE pack_meta (key TEXT, value TEXT)", "INSERT INTO pack_meta VALUES ('format', NULL)"}, true,
         "cannot read the pack: pack_meta value of format is not text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_pack(dir / c.name, c.sql);
        EXPECT_EQ(open_error(dir / c.name, c.allow_development), c.expected);
    }
    std::ofstream(dir / "text.pack") << "this is not a database, only some words of text that fill more than a header would";
    EXPECT_EQ(open_error(dir / "text.pack", true), "cannot read the pack: file is not a database");
    EXPECT_EQ(open_error(dir / "missing.pack", true), "cannot read the pack: No such file or directory");
}

TEST(LexiconPack, ProcliticListsAreLongestFirstAndFollowTheAffixTable)
{
    const auto all = build_proclitic_list(false, {});
    ASSERT_EQ(all.size(), 26u);
    EXPECT_EQ(all.front().letters, 4u);
    EXPECT_EQ(all.back().letters, 1u);
    for (std::size_t i = 1; i < all.size(); ++i)
        EXPECT_TRUE(all[i - 1].letters > all[i].letters || (all[i - 1].letters == all[i].letters && all[i - 1].text < all[i].text));
    for (const char* t : {"فبال", "وكال", "ولل", "لل", "ال", "و", "ب"})
        EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const Proclitic& p) { return p.text == t; })) << t;
    const auto article_only = build_proclitic_list(true, {"ال"});
    ASSERT_EQ(article_only.size(), 1u);
    EXPECT_EQ(article_only.front(), (Proclitic{"ال", 2}));
    const auto wa_bi = build_proclitic_list(true, {"و", "ب"});
    std::vector<std::string> texts;
    for (const auto& p : wa_bi)
        texts.push_back(p.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"وب", "ب", "و"}));

    TempFolder dir;
    write_pack(dir / "affix.pack", with(meta_rows("false"), {kReadingTable, "CREATE TABLE affix (kind TEXT, skel TEXT)",
                                                             "INSERT INTO affix VALUES ('prefix','ال'),('suffix','ها'),('prefix','سوف')"}));
    auto pack = open_lexicon_pack(dir / "affix.pack", true);
    ASSERT_TRUE(pack);
    EXPECT_EQ(pack->proclitics, article_only);
    EXPECT_EQ(pack->closed_pos, std::nullopt);
    EXPECT_FALSE(pack->form_has_skel);
}

TEST(LexiconPack, ReadingRowsFollowTheStatusFilterAndTheirPriors)
{
    TempFolder dir;
    const std::vector<std::string> rows = {
        kReadingTable,
        "INSERT INTO reading VALUES (1,10,100,'ar','علم','عِلْمٌ','noun','knowledge',0.7,2,'ِ','', 'approved')",
        "INSERT INTO reading VALUES (2,11,101,'ar','علم','عَلَمٌ','noun','flag',NULL,NULL,NULL,NULL,'community-agreed')",
        "INSERT INTO reading VALUES (3,12,102,'ar','علم','عَلِمَ','verb','knew',-1,'x',7,'','rejected')",
        "INSERT INTO reading VALUES (4,13,103,'ar','علم','عُلِمَ','verb','was known',0,NULL,NULL,'','quarantine')",
        "INSERT INTO reading VALUES (5,14,104,'ar','علم','عَلَّمَ','verb','taught',1e999,NULL,NULL,'case-only',NULL)",
        "INSERT INTO reading VALUES (6,15,105,'ar','علم','عَالَم','noun','world',0,NULL,NULL,'','draft')",
        "INSERT INTO reading VALUES (7,16,106,'en','علم','x','noun','',1,NULL,NULL,'','approved')",
        "INSERT INTO reading VALUES (8,17,107,'ar','علم','عِلْمًا','noun','',X'00',NULL,NULL,'','approved')",
    };
    write_pack(dir / "dev.pack", with(meta_rows("false"), rows));
    write_pack(dir / "ship.pack", with(meta_rows("true"), rows));
    auto dev = open_lexicon_pack(dir / "dev.pack", true);
    auto ship = open_lexicon_pack(dir / "ship.pack", false);
    ASSERT_TRUE(dev && ship);
    const auto ids = [](const std::vector<ReadingRow>& rs) {
        std::vector<std::int64_t> out;
        for (const auto& r : rs)
            out.push_back(r.id.value_or(-1));
        return out;
    };
    // A NULL status passes neither filter; a blob prior cannot be read and drops its row.
    EXPECT_EQ(ids(skeleton_readings(*dev, "علم")), (std::vector<std::int64_t>{1, 2, 6}));
    EXPECT_EQ(ids(skeleton_readings(*ship, "علم")), (std::vector<std::int64_t>{1, 2}));

    const auto r = skeleton_readings(*dev, "علم");
    EXPECT_DOUBLE_EQ(r[0].weight, 0.7);
    EXPECT_EQ(r[0].prior_scope, std::optional<std::string>("علم"));
    EXPECT_EQ(r[0].best_mark_pos, std::optional<std::int64_t>(2));
    EXPECT_EQ(r[0].gloss_en, "knowledge");
    EXPECT_EQ(r[1].weight, 0.0);
    EXPECT_EQ(r[1].prior_scope, std::nullopt);
    EXPECT_EQ(r[1].ambiguity_class, "");
    EXPECT_EQ(r[2].weight, 0.0);  // a prior of 0 is a prior
    EXPECT_EQ(r[2].prior_scope, std::optional<std::string>("علم"));

    // Without a status column every row of the skeleton comes, sorted by its text, without ids.
    write_pack(dir / "bare.pack", with(meta_rows("false"), {kReadingNoStatus, "INSERT INTO reading VALUES ('ar','علم','عَلَمٌ','noun','',-0.0,NULL,NULL,'')",
                                                            "INSERT INTO reading VALUES ('ar','علم','عِلْمٌ','noun','',1e999,'a',NULL,'')",
                                                            "INSERT INTO reading VALUES ('ar','علم','عَلِمَ','verb','',NULL,NULL,NULL,'')"}));
    auto bare = open_lexicon_pack(dir / "bare.pack", true);
    ASSERT_TRUE(bare);
    const auto b = skeleton_readings(*bare, "علم");
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[0].vocalized, "عَلَمٌ");
    EXPECT_EQ(b[1].vocalized, "عَلِمَ");
    EXPECT_EQ(b[2].vocalized, "عِلْمٌ");
    EXPECT_EQ(b[0].id, std::nullopt);
    EXPECT_EQ(b[0].prior_scope, std::optional<std::string>("علم"));  // -0.0 is not negative
    EXPECT_EQ(b[2].weight, 0.0);                                      // an infinite prior is none
    EXPECT_EQ(b[2].prior_scope, std::nullopt);
    EXPECT_EQ(b[2].best_mark_pos, std::nullopt);

    AmbiguitySettings settings;
    std::vector<ReadingRow> list = skeleton_readings(*dev, "علم");
    list.push_back(ReadingRow{});
    list.back().ambiguity_class = "case-only";
    list.push_back(ReadingRow{});
    list.back().ambiguity_class = "Case-Only";
    list.back().pos = "verb";
    EXPECT_EQ(drop_excluded_readings(list, settings, false).size(), 4u);
    EXPECT_EQ(drop_excluded_readings(list, settings, true).size(), 3u);
    settings.article_excludes_verbs = false;
    EXPECT_EQ(drop_excluded_readings(list, settings, true).size(), 4u);
    EXPECT_EQ(keep_weighted_readings(list, settings).size(), 1u);  // only the 0.7 reaches 0.2
}

TEST(LexiconPack, SurfacesStandInForMissingReadings)
{
    TempFolder dir;
    write_pack(dir / "forms.pack",
               with(meta_rows("false"), {kReadingTable, "CREATE TABLE form (id INTEGER, lexeme_id INTEGER, surface TEXT, skel TEXT)",
                                         "INSERT INTO form VALUES (1,1,'مَدْرَسَةٌ','مدرسة'),(2,1,'مَدْرَسَةٌ','مدرسة'),(3,2,'مدرسة','مدرسة'),"
                                         "(4,3,'مدرسةx','مدرسة'),(5,3,'بَيْتٌ','مدرسة'),(6,4,'بَيْتٌ','بيت')"}));
    auto pack = open_lexicon_pack(dir / "forms.pack", true);
    ASSERT_TRUE(pack);
    const auto rows = readings_or_surfaces(*pack, "مدرسة");
    std::vector<std::string> texts;
    for (const auto& r : rows) {
        texts.push_back(r.vocalized);
        EXPECT_EQ(r.weight, 1.0);
        EXPECT_EQ(r.id, std::nullopt);
    }
    // Distinct, byte order, less the Latin-tainted and the one of another skeleton.
    EXPECT_EQ(texts, (std::vector<std::string>{"مدرسة", "مَدْرَسَةٌ"}));
    EXPECT_EQ(lexicon_forms_for_surface(*pack, "مَدْرَسَةٌ"), std::nullopt);  // held by two forms
    EXPECT_EQ(lexicon_forms_for_surface(*pack, "مدرسة"), (std::optional<std::pair<std::int64_t, std::int64_t>>({3, 2})));
    EXPECT_EQ(lexicon_forms_for_surface(*pack, std::string(41 * 2, '\0').replace(0, 82, std::string(41, 'a'))), std::nullopt);
    EXPECT_EQ(lexicon_forms_for_surface(*pack, ""), std::nullopt);
}

TEST(LexiconPack, LetterSkeletons)
{
    const std::pair<const char*, const char*> cases[] = {
        {"أَحْمَدُ", "احمد"}, {"إِلَى", "الي"}, {"آمَنَ", "امن"}, {"ٱلْكِتَابُ", "الكتاب"}, {"كِتَـــابٌ", "كتاب"},
        {"\u200Fعلم\u200C", "علم"}, {"\uFDF2", "الله"}, {"٢٠٢٦", "2026"}, {"۱۲", "12"}, {"x1", "x1"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(letter_skeleton(in), out) << in;
    EXPECT_TRUE(is_arabic_lexicon_word("كِتَابٌ"));
    EXPECT_FALSE(is_arabic_lexicon_word("ًٌ"));
    EXPECT_FALSE(is_arabic_lexicon_word("كتاب1"));
    EXPECT_TRUE(is_surface_of_skeleton("كُتُبٌ", "كتب"));
    EXPECT_FALSE(is_surface_of_skeleton("كُتُبٌ", "كتاب"));
}

TEST(LexiconSlot, LoadsInTheBackgroundAndReportsItsState)
{
    TempFolder dir;
    std::filesystem::create_directories(dir / "res/proofing/lex");
    std::filesystem::create_directories(dir / "share/lex");
    std::filesystem::create_directories(dir / "share/packs");
    EXPECT_EQ(find_lexicon_pack_file(dir / "res", dir / "share/packs"), std::nullopt);
    std::filesystem::copy_file(seed_path(), dir / "share/lex/ar-core.pack");
    EXPECT_EQ(find_lexicon_pack_file(dir / "res", dir / "share/packs"), std::optional<std::string>(dir / "share/lex/ar-core.pack"));
    std::filesystem::create_directories(dir / "res/proofing/lex/ar-core.pack");  // a folder is no pack
    EXPECT_EQ(find_lexicon_pack_file(dir / "res", dir / "share/packs"), std::optional<std::string>(dir / "share/lex/ar-core.pack"));
    EXPECT_EQ(find_lexicon_pack_file(std::nullopt, std::nullopt), std::nullopt);

    static std::atomic<int> loads{0};
    const std::string found = dir / "share/lex/ar-core.pack";
    set_lexicon_slot_hooks({[found] { return std::optional<std::string>(found); }, [] { ++loads; }});
    reset_lexicon_slot();
    EXPECT_TRUE(lexicon_pack_ready(false));
    const std::uint8_t first = lexicon_pack_state();
    EXPECT_TRUE(first == 0 || first == 2);
    wait_for_lexicon_pack(true);
    EXPECT_EQ(lexicon_pack_state(), 2);  // the seed is a development pack
    EXPECT_TRUE(lexicon_pack_ready(true));
    // The load tells the program after it has woken the waiters.
    for (int i = 0; i < 200 && loads.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(loads.load(), 1);
    const auto pack = shared_lexicon_pack();
    ASSERT_TRUE(pack);
    const auto form = lexicon_form_for_word("كِتَابٌ");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->pack_text, pack->digest);

    set_lexicon_slot_hooks({[] { return std::optional<std::string>(); }, {}});
    reset_lexicon_slot();
    wait_for_lexicon_pack(true);
    EXPECT_EQ(lexicon_pack_state(), 3);
    EXPECT_EQ(shared_lexicon_pack(), nullptr);
    EXPECT_EQ(lexicon_form_for_word("كِتَابٌ"), std::nullopt);
    EXPECT_TRUE(pack->digest.size() == 64u);  // a held handle keeps its pack

    std::ofstream(dir / "broken.pack") << "not a pack";
    const std::string broken = dir / "broken.pack";
    set_lexicon_slot_hooks({[broken] { return std::optional<std::string>(broken); }, {}});
    reset_lexicon_slot();
    wait_for_lexicon_pack(true);
    EXPECT_EQ(lexicon_pack_state(), 4);
    set_lexicon_slot_hooks({});
    reset_lexicon_slot();
}

}
}

#include "engines/cv-grammar/lexicon/proclitics.h"

namespace calvera::cvgrammar {
namespace {

TEST(LexiconProclitics, MarksAreLaidOverTheTypedWord)
{
    EXPECT_EQ(base_letter_count("كِتَـابٌ\u200F"), 4u);
    EXPECT_FALSE(has_inner_marks("كتابٌ"));
    EXPECT_TRUE(has_inner_marks("كِتاب"));
    EXPECT_FALSE(has_inner_marks(""));
    EXPECT_TRUE(skeleton_keeps_letters("كتاب"));
    EXPECT_FALSE(skeleton_keeps_letters("\uFDF2"));  // the ligature spells four letters
    EXPECT_EQ(apply_marks_to_word("وكتاب", "وَكِتَابٌ"), std::optional<std::string>("وَكِتَابٌ"));
    EXPECT_EQ(apply_marks_to_word("وكتـاب", "وَكِتَابٌ"), std::optional<std::string>("وَكِتَـابٌ"));  // the tatweel stays
    EXPECT_EQ(apply_marks_to_word("وكتاب", "وَكُتُبٌ"), std::nullopt);
    EXPECT_EQ(apply_marks_to_word("أكل", "اَكَلَ"), std::optional<std::string>("أَكَلَ"));  // the skeleton folds the hamza seat

    for (const char* bad : {"", "كِتاب", "كتاب1", "كتابكتابكتابكتابكتابكتابكتابكتابكتابكتابا"})
        EXPECT_FALSE(lexicon_word_checks(bad)) << bad;
    EXPECT_TRUE(lexicon_word_checks("كتابٌ"));
}

TEST(LexiconProclitics, OneLetterProcliticsOnTheSeedPack)
{
    auto pack = open_lexicon_pack(seed_path(), true);
    ASSERT_TRUE(pack);
    // وكتاب: wa with its fatha before each reading of كتاب.
    const auto wa = proclitic_vocalizations(*pack, "وكتاب");
    EXPECT_TRUE(std::find(wa.begin(), wa.end(), "وَكِتَابٌ") != wa.end());
    EXPECT_TRUE(std::find(wa.begin(), wa.end(), "وَكُتَّابٌ") != wa.end());
    EXPECT_TRUE(std::is_sorted(wa.begin(), wa.end()));
    EXPECT_EQ(std::adjacent_find(wa.begin(), wa.end()), wa.end());
    for (const auto& r : single_letter_proclitic_readings(*pack, "وكتاب", "وكتاب")) {
        EXPECT_EQ(r.id, std::nullopt);
        EXPECT_EQ(r.form_id, std::nullopt);
    }
    // بقلم: bi with its kasra before each reading of قلم.
    const auto bi = proclitic_vocalizations(*pack, "بقلم");
    EXPECT_TRUE(std::find(bi.begin(), bi.end(), "بِقَلَمٍ") != bi.end());
    // A marked inner letter fails the word check; a letter that is no proclitic gives nothing.
    EXPECT_TRUE(proclitic_vocalizations(*pack, "وَكتاب").empty());
    EXPECT_TRUE(proclitic_vocalizations(*pack, "مكتاب").empty());
    // In a pack whose affix table lists only the article, no one-letter proclitic qualifies.
    pack->proclitics = build_proclitic_list(true, {"ال"});
    EXPECT_TRUE(proclitic_vocalizations(*pack, "وكتاب").empty());
}

}
}
