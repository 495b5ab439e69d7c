/*
 * Covers the store that counts which vowelled forms a user accepted, rejected or typed for a bare
 * Arabic word. A choice passes the letter checks, is counted under the word's skeleton and then
 * written as JSON through a temporary file; loading applies the same letter checks to what it
 * reads. The tests follow that path from choosing the file's location, through the limits and the
 * exact layout, to failed saves, damaged input and deletion. Feedback samples come last, as they
 * refuse forms on the same grounds. Tests of the location change process-wide environment
 * variables, so they share a fixture that puts them back.
 */
#include "proof/arabic/tashkeel_learning.h"

#include "base/env.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace calvera::proof {
namespace {

using testing_support::TempFolder;

// Binary mode keeps line ends as they are on disk, which the exact layout comparison needs. A file
// that cannot be opened reads as an empty string, just like an empty file.
std::string read_text(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Replaces the content of an existing file. The parent folder must exist already, because the
// stream does not create it, and a failed open is not reported.
void write_text(const std::filesystem::path& path, std::string_view text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Restores the variables the location reads whatever the test set.
class LearningPathEnvironment : public ::testing::Test {
protected:
    // SetUp and TearDown pair these names with m_saved by index, so a variable added here is
    // saved, cleared by the loops in the tests and restored without further changes.
    static constexpr std::array<std::string_view, 4> kNames = {"LOCALAPPDATA", "XDG_DATA_HOME", "HOME", "TMPDIR"};
    // Runs before the test body touches the environment, so what is saved is what the process was
    // started with or last restored to.
    void SetUp() override
    {
        for (std::string_view name : kNames)
            m_saved.push_back(base::env::get(name));
    }
    void TearDown() override
    {
        // A variable that was unset is removed again instead of being set to an empty string.
        // GoogleTest calls TearDown even after a failed ASSERT in the body, so later tests do not
        // inherit the changes.
        for (std::size_t i = 0; i < kNames.size(); ++i) {
            if (m_saved[i])
                (void)base::env::set(kNames[i], *m_saved[i]);
            else
                (void)base::env::unset(kNames[i]);
        }
    }
    // One value for each entry of kNames, in the same order; nullopt means the variable was not
    // set.
    std::vector<std::optional<std::string>> m_saved;
};

TEST_F(LearningPathEnvironment, TheFirstSetVariableGivesTheFolder)
{
    // Starts from none of the four, otherwise a value from the machine running the test could win
    // over the ones set below.
    for (std::string_view name : kNames)
        ASSERT_TRUE(base::env::unset(name));
    ASSERT_TRUE(base::env::set("HOME", "/home/rania"));
    EXPECT_EQ(tashkeel_learning_path(), "/home/rania/Norvel/NorvelCalvera/tashkeel-learning.json");
    // HOME is still set here, so the changed result shows that XDG_DATA_HOME goes before it.
    ASSERT_TRUE(base::env::set("XDG_DATA_HOME", "/data/rania"));
    EXPECT_EQ(tashkeel_learning_path(), "/data/rania/Norvel/NorvelCalvera/tashkeel-learning.json");
    // An empty one is passed over: it would put the file wherever the program was started.
    ASSERT_TRUE(base::env::set("LOCALAPPDATA", ""));
    EXPECT_EQ(tashkeel_learning_path(), "/data/rania/Norvel/NorvelCalvera/tashkeel-learning.json");
    // The temporary folder is used once the other three give nothing, so they have to be cleared
    // before it can be seen.
    for (std::string_view name : kNames)
        ASSERT_TRUE(base::env::unset(name));
    TempFolder tmp;
    ASSERT_TRUE(base::env::set("TMPDIR", tmp.path()));
    EXPECT_EQ(tashkeel_learning_path(), tmp / "Norvel/NorvelCalvera/tashkeel-learning.json");
}

// In the shared temporary folder a learning folder others may write into is not used: nothing is
// read from it and a decision is not saved there.
TEST_F(LearningPathEnvironment, ATemporaryFolderOthersMayWriteIntoIsNotUsed)
{
    for (std::string_view name : kNames)
        ASSERT_TRUE(base::env::unset(name));
    TempFolder tmp;
    ASSERT_TRUE(base::env::set("TMPDIR", tmp.path()));
    std::filesystem::create_directories(tmp / "Norvel/NorvelCalvera");
    // The permission is added to the outer of the two folders, not to the one holding the file,
    // and that is enough to refuse the location. The add option keeps the permission bits already
    // there.
    std::filesystem::permissions(tmp / "Norvel", std::filesystem::perms::others_write, std::filesystem::perm_options::add);
    const std::filesystem::path planted = tmp / "Norvel/NorvelCalvera/tashkeel-learning.json";
    // The content is well formed and has the known format, so the refusal comes from the folder
    // and not from the file.
    write_text(planted, R"({"format":"calvera-tashkeel-learning-1","entries":{}})");
    // An empty path stands for "no location"; opening it still yields a store, but the save below
    // must return false.
    EXPECT_EQ(tashkeel_learning_path(), std::filesystem::path());
    TashkeelLearning store = open_tashkeel_learning(tashkeel_learning_path());
    EXPECT_FALSE(save_tashkeel_learning(store, "كتاب", "كِتَابٌ", TashkeelAction::Accepted));
    EXPECT_EQ(read_text(planted), R"({"format":"calvera-tashkeel-learning-1","entries":{}})");
}

TEST(TashkeelLearning, CountsOnlyFormsThatKeepTheWordsLetters)
{
    TashkeelEntries entries;
    struct Case {
        std::string_view word;
        std::string_view form;
        bool counted;
    };
    // In the refused rows the form brings in a Latin letter, a digit or a space, or lacks the alef
    // of the word. The Persian row fails although word and form share their letters, because of
    // the letter پ. An empty pair is no choice at all.
    const Case cases[] = {
        {"كتاب", "كِتَابٌ", true},
        // The skeleton folds the alef and yeh variants, so these still count.
        {"الى", "إِلَى", true},
        {"كتاب", "كِتَابa", false},
        {"كتاب", "كِتَاب1", false},
        {"كتاب", "كِتَ ابٌ", false},
        {"پدر", "پِدَر", false},
        {"كتاب", "كُتُب", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.word) + " / " + std::string(c.form));
        EXPECT_EQ(count_tashkeel_choice(entries, c.word, c.form, TashkeelAction::Accepted), c.counted);
    }
    // Checked before the lookups below, because operator[] inserts a missing key and would change
    // the size. Only two of the eight rows may leave anything in the map.
    EXPECT_EQ(entries.size(), 2U);
    // The counts stand in the order accepted, rejected, corrected. The second key ends in ي
    // although the word was written with ى, since entries are stored under the folded skeleton.
    EXPECT_EQ(entries["كتاب"]["كِتَابٌ"], (FormCounts{1, 0, 0}));
    EXPECT_EQ(entries["الي"]["إِلَى"], (FormCounts{1, 0, 0}));

    // 48 characters are counted, 49 are not.
    std::string word;
    std::string form;
    // Each round adds a letter and a fatha to the form, so 24 rounds give 48 characters in 96
    // bytes. The limit is therefore on characters, not bytes.
    for (int i = 0; i < 24; ++i) {
        word += "ب";
        form += "بَ";
    }
    EXPECT_TRUE(count_tashkeel_choice(entries, word, form, TashkeelAction::Corrected));
    // The same bare letter goes on both strings, so their letters still agree and only the length
    // can cause the refusal.
    EXPECT_FALSE(count_tashkeel_choice(entries, word + "ب", form + "ب", TashkeelAction::Corrected));
}

TEST(TashkeelLearning, LimitsSkeletonsFormsAndCounters)
{
    TashkeelEntries entries;
    // 20000 distinct skeletons from two-to-four-letter words over a few letters.
    constexpr std::string_view kLetters[] = {"ب", "ت", "ث", "ج", "ح", "خ", "د", "ذ", "ر", "ز",
                                             "س", "ش", "ص", "ض", "ط", "ظ", "ع", "غ", "ف", "ق"};
    std::size_t made = 0;
    for (std::size_t i = 0; made < kMaxLearnedSkeletons; ++i) {
        std::string word;
        // Writes i + 1 in base 20 with the lowest digit first, one letter per digit, which makes
        // each number a different word: 1 gives ت and 20 gives بت. The letters leave out alef and
        // yeh, whose variants the skeleton folds together.
        for (std::size_t n = i + 1; n > 0; n /= 20)
            word += kLetters[n % 20];
        if (entries.contains(word))
            continue;
        ASSERT_TRUE(count_tashkeel_choice(entries, word, word + "َ", TashkeelAction::Accepted));
        ++made;
    }
    ASSERT_EQ(entries.size(), kMaxLearnedSkeletons);
    // The store is full, so a new skeleton is refused, while the next check adds a second form to
    // a skeleton already there and succeeds.
    EXPECT_FALSE(count_tashkeel_choice(entries, "كتاب", "كِتَاب", TashkeelAction::Accepted));
    const std::string existing = entries.begin()->first;
    EXPECT_TRUE(count_tashkeel_choice(entries, existing, existing + "ُ", TashkeelAction::Accepted));

    // Twelve forms under one skeleton; the thirteenth is refused while the others keep counting.
    TashkeelEntries forms;
    const std::string_view kForms[] = {"عَلَمٌ", "عَلَمٍ", "عِلْمُ", "عَلَمُ", "عَلَمِ", "عَلَمَ",
                                       "عِلْمٌ", "عِلْمٍ", "عِلْمِ", "عُلِمَ", "عَلِمَ", "عَلَّمَ", "عُلِّمَ"};
    // Fills the skeleton with the first twelve forms; the last one in the array is kept for the
    // refusal.
    for (std::size_t i = 0; i < 12; ++i)
        ASSERT_TRUE(count_tashkeel_choice(forms, "علم", kForms[i], TashkeelAction::Accepted));
    EXPECT_FALSE(count_tashkeel_choice(forms, "علم", kForms[12], TashkeelAction::Accepted));
    EXPECT_TRUE(count_tashkeel_choice(forms, "علم", kForms[0], TashkeelAction::Rejected));
    EXPECT_EQ(forms["علم"][std::string(kForms[0])], (FormCounts{1, 1, 0}));

    // A counter at the ceiling stays there and the decision still counts.
    forms["علم"][std::string(kForms[1])].corrected = kMaxLearnedCount;
    // Returns true although the number cannot rise, so the result tells that the decision was
    // taken and not that a counter changed.
    EXPECT_TRUE(count_tashkeel_choice(forms, "علم", kForms[1], static_cast<TashkeelAction>(7)));
    EXPECT_EQ(forms["علم"][std::string(kForms[1])].corrected, kMaxLearnedCount);
}

TEST(TashkeelLearning, WritesTheFileInItsExactLayout)
{
    // An empty store still writes both keys, and there is no line break after the closing brace.
    EXPECT_EQ(tashkeel_learning_to_json({}),
              "{\n  \"entries\": {},\n  \"format\": \"calvera-tashkeel-learning-1\"\n}");
    TempFolder folder;
    // Only the temporary root exists at this point, so the first save has to create both folders
    // below it.
    TashkeelLearning store{std::filesystem::path(folder.path()) / "Norvel" / "NorvelCalvera" / "tashkeel-learning.json",
                           {}};
    ASSERT_TRUE(save_tashkeel_learning(store, "كتاب", "كِتَابٌ", TashkeelAction::Accepted));
    ASSERT_TRUE(save_tashkeel_learning(store, "كتاب", "كِتَابٌ", TashkeelAction::Accepted));
    ASSERT_TRUE(save_tashkeel_learning(store, "كتاب", "كِتَابٌ", TashkeelAction::Rejected));
    ASSERT_TRUE(save_tashkeel_learning(store, "درس", "دَرَسَ", TashkeelAction::Corrected));
    // Keys are sorted, not kept in order of saving: درس comes before كتاب though it was saved
    // last, and the counters run a, c, r. Two accepted choices and one rejected give a 2 and r 1.
    EXPECT_EQ(read_text(store.path), "{\n"
                                     "  \"entries\": {\n"
                                     "    \"درس\": {\n"
                                     "      \"دَرَسَ\": {\n"
                                     "        \"a\": 0,\n"
                                     "        \"c\": 1,\n"
                                     "        \"r\": 0\n"
                                     "      }\n"
                                     "    },\n"
                                     "    \"كتاب\": {\n"
                                     "      \"كِتَابٌ\": {\n"
                                     "        \"a\": 2,\n"
                                     "        \"c\": 0,\n"
                                     "        \"r\": 1\n"
                                     "      }\n"
                                     "    }\n"
                                     "  },\n"
                                     "  \"format\": \"calvera-tashkeel-learning-1\"\n"
                                     "}");
    // A form that is not counted leaves the file as it was.
    const auto before = std::filesystem::last_write_time(store.path);
    // The trailing space makes the form unfit, so the call stops before writing.
    EXPECT_FALSE(save_tashkeel_learning(store, "كتاب", "كتاب ", TashkeelAction::Accepted));
    // The time is compared because a rewrite with identical bytes would not show in the content.
    EXPECT_EQ(std::filesystem::last_write_time(store.path), before);
    // What was written reads back the same.
    const TashkeelLearning reopened = open_tashkeel_learning(store.path);
    EXPECT_EQ(reopened.entries, store.entries);
}

TEST(TashkeelLearning, AFailedSaveKeepsTheEntriesAsTheyWere)
{
    TempFolder folder;
    // The parent "folder" is a file, so neither the folder nor the temporary can be made.
    write_text(folder / "blocker", "x");
    // Uses the regular file as if it were a folder, which makes the save fail after the choice
    // itself has passed the checks.
    TashkeelLearning store{std::filesystem::path(folder / "blocker") / "tashkeel-learning.json", {}};
    store.entries["درس"]["دَرْسٌ"] = {3, 0, 0};
    const TashkeelEntries before = store.entries;
    EXPECT_FALSE(save_tashkeel_learning(store, "كتاب", "كِتَابٌ", TashkeelAction::Accepted));
    // A choice that could not be written must not stay in memory, or the store would hold counts
    // the file lacks.
    EXPECT_EQ(store.entries, before);
}

TEST(TashkeelLearning, ALinkAtTheTemporarysNameIsNotFollowed)
{
    TempFolder folder;
    write_text(folder / "precious.txt", "keep me");
    // The temporary is named after the target with ".new" added. The link has to carry exactly
    // that name, or the save would not meet it.
    std::filesystem::create_symlink(folder / "precious.txt", folder / "tashkeel-learning.json.new");
    TashkeelLearning store{folder / "tashkeel-learning.json", {}};
    EXPECT_FALSE(save_tashkeel_learning(store, "كتاب", "كِتَابٌ", TashkeelAction::Accepted));
    // As with the blocked folder, the refused save leaves no count behind.
    EXPECT_TRUE(store.entries.empty());
    EXPECT_EQ(read_text(folder / "precious.txt"), "keep me");
}

TEST(TashkeelLearning, LoadingKeepsWhatFollowsTheRules)
{
    // Counters are repaired one by one: 2500000 is cut to the ceiling, while -3, 1.5 and a missing
    // counter become 0. A form with unfit letters is dropped, but a fitting form whose value is no
    // object stays with zero counts. The unknown key "extra" is ignored.
    const auto loaded = load_tashkeel_learning(R"({"format": "calvera-tashkeel-learning-1", "extra": 1,
        "entries": {
            "كتاب": {"كِتَابٌ": {"a": 2500000, "r": -3, "c": 1.5}, "كِتَابٍ": {"a": 4}, "كُتُب": {"a": 1},
                     "كتابa": {"a": 1}, "كِتَاب": "not an object"},
            "درس": {"دَرَسَ": {"a": 1, "r": 2, "c": 3}},
            "علم": "not an object",
            "ترك": {"دَرَسَ": {"a": 1}}
        }})");
    ASSERT_TRUE(loaded) << loaded.error();
    TashkeelEntries expected;
    expected["كتاب"]["كِتَابٌ"] = {kMaxLearnedCount, 0, 0};
    expected["كتاب"]["كِتَابٍ"] = {4, 0, 0};
    expected["كتاب"]["كِتَاب"] = {0, 0, 0};
    expected["درس"]["دَرَسَ"] = {1, 2, 3};
    // Comparing the whole map also shows that علم and ترك leave no empty skeleton behind, the
    // first having no object and the second no fitting form.
    EXPECT_EQ(*loaded, expected);

    struct Refusal {
        std::string_view bytes;
        std::string_view error;
    };
    // A missing format, or a root that is not an object, gets the same message as a wrong one.
    // Entries of the wrong type are reported as missing.
    const Refusal refusals[] = {
        {R"({"format": "calvera-tashkeel-learning-2", "entries": {}})", "unknown learning file format"},
        {R"([1, 2])", "unknown learning file format"},
        {R"({"entries": {}})", "unknown learning file format"},
        {R"({"format": "calvera-tashkeel-learning-1"})", "missing entries"},
        {R"({"format": "calvera-tashkeel-learning-1", "entries": []})", "missing entries"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(std::string(r.bytes));
        const auto result = load_tashkeel_learning(r.bytes);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), r.error);
    }
    const auto syntax = load_tashkeel_learning("{\"format\": ");
    ASSERT_FALSE(syntax);
    // Only the position is looked for, so the rest of the parser's wording may change.
    EXPECT_NE(syntax.error().find("line 1"), std::string::npos) << syntax.error();

    // Only the first twelve forms of a skeleton are looked at, skipped ones among them.
    std::string many = R"({"format": "calvera-tashkeel-learning-1", "entries": {"علم": {"علمa": {}, )";
    const std::string_view kForms[] = {"عَلَمٌ", "عَلَمٍ", "عِلْمُ", "عَلَمُ", "عَلَمِ", "عَلَمَ",
                                       "عِلْمٌ", "عِلْمٍ", "عِلْمِ", "عُلِمَ", "عَلِمَ", "عَلَّمَ"};
    for (std::string_view form : kForms)
        many += "\"" + std::string(form) + "\": {\"a\": 1}, ";
    // Closes the form, the skeleton, the entries and the root. The skeleton now lists fourteen
    // names: one unfit, the twelve above and this one.
    many += R"("عَلَمْ": {"a": 1}}}})";
    const auto limited = load_tashkeel_learning(many);
    ASSERT_TRUE(limited);
    // The unfit name uses up one of the twelve places, which leaves eleven. If skipped names were
    // not counted, the result would be twelve.
    EXPECT_EQ(limited->at("علم").size(), 11U);
}

TEST(TashkeelLearning, OpeningABadFileGivesAnEmptyStoreAndDeletingRemovesIt)
{
    TempFolder folder;
    const std::filesystem::path path = folder / "tashkeel-learning.json";
    // The entry itself would be fit to load; the format alone makes the file unusable.
    write_text(path, R"({"format": "calvera-tashkeel-learning-2", "entries": {"كتاب": {"كِتَابٌ": {"a": 1}}}})");
    TashkeelLearning store = open_tashkeel_learning(path);
    // The path is kept even though loading failed, so the next save can replace the bad file.
    EXPECT_EQ(store.path, path);
    EXPECT_TRUE(store.entries.empty());

    ASSERT_TRUE(save_tashkeel_learning(store, "كتاب", "كِتَابٌ", TashkeelAction::Accepted));
    // After a successful save the temporary is gone and only the target remains.
    EXPECT_FALSE(std::filesystem::exists(folder / "tashkeel-learning.json.new"));
    EXPECT_EQ(open_tashkeel_learning(path).entries.size(), 1U);
    // A false result means that no error occurred; the call clears the entries in memory as well
    // as removing the file.
    EXPECT_FALSE(delete_tashkeel_learning(store));
    EXPECT_TRUE(store.entries.empty());
    EXPECT_FALSE(std::filesystem::exists(path));
    // No file is no error.
    EXPECT_FALSE(delete_tashkeel_learning(store));
    EXPECT_TRUE(open_tashkeel_learning(folder / "missing.json").entries.empty());
}

TEST(TashkeelFeedback, SamplesPassTheStoresFormChecks)
{
    // One form is in Latin letters and the other lacks the alef, so neither gives a sample.
    EXPECT_FALSE(tashkeel_feedback_sample("كتاب", "kitab", TashkeelAction::Corrected, "review", std::nullopt));
    EXPECT_FALSE(tashkeel_feedback_sample("كتاب", "كُتُب", TashkeelAction::Corrected, "review", std::nullopt));

    const auto plain = tashkeel_feedback_sample("كتاب", "كِتَابٌ", TashkeelAction::Rejected, "review", "   ");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->skeleton, "كتاب");
    // A note of nothing but spaces counts as no note, and so the sample yields a single item.
    EXPECT_FALSE(plain->note);
    EXPECT_EQ(tashkeel_feedback_items(*plain),
              (std::vector<FeedbackItem>{{"rejected", "كتاب", "كِتَابٌ", "reading-wrong", "tashkeel"}}));

    const auto noted =
        tashkeel_feedback_sample("مدرسة", "مَدْرَسَةٌ", TashkeelAction::Corrected, "review", "  في أول الجملة ");
    ASSERT_TRUE(noted);
    // The note is trimmed at both ends and becomes a second item, which carries the note's text
    // where the first carries the form and repeats its other labels.
    EXPECT_EQ(tashkeel_feedback_items(*noted),
              (std::vector<FeedbackItem>{{"corrected", "مدرسة", "مَدْرَسَةٌ", "reading-missing", "tashkeel"},
                                         {"note", "مدرسة", "في أول الجملة", "reading-missing", "tashkeel"}}));
    const auto accepted = tashkeel_feedback_sample("درس", "دَرَسَ", TashkeelAction::Accepted, "", std::nullopt);
    ASSERT_TRUE(accepted);
    // Accepting yields this kind, where the rejected and corrected samples above carry
    // reading-wrong and reading-missing.
    EXPECT_EQ(tashkeel_feedback_items(*accepted)[0].kind, "reading-chosen-counter");
}

}
}
