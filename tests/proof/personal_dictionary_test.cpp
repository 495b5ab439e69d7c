/*
 * Covers the user's own word list: cleaning one word, adding and removing words in memory, reading
 * a file, and loading and saving with a merge. The sets behind these calls are shared by the whole
 * process, so the fixture empties them around each test that uses them. The generation counter is
 * judged only by its difference from a value taken at the start of the test. File tests work
 * inside their own TempFolder and compare exact bytes, so line ends and sort order are part of
 * what they check.
 */
#include "proof/personal_dictionary.h"

#include "proof/proofing_generation.h"

#include "../support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace calvera::proof;
namespace stdfs = std::filesystem;

namespace {

using calvera::testing_support::TempFolder;


void write_text(const std::string& path, std::string_view text)
{
    // Binary mode writes the bytes as given, so the "\r\n" cases reach the reader unchanged.
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string read_text(const std::string& path)
{
    // A file that cannot be opened also comes back as an empty string, so a comparison with ""
    // means something only after the save itself has been asserted.
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

std::string repeated(std::string_view piece, std::size_t count)
{
    std::string out;
    for (std::size_t i = 0; i < count; ++i)
        out += piece;
    return out;
}

// Clearing before a test drops words left by other code in the process; clearing after it keeps
// this test's words from later ones. TearDown also runs when an ASSERT ends the test early.
class PersonalDictionary : public testing::Test {
protected:
    void SetUp() override { detail::clear_dictionary_sets(); }
    void TearDown() override { detail::clear_dictionary_sets(); }
};

}

TEST(CleanDictionaryWord, AcceptsOneWordAndRefusesTheRest)
{
    struct Case {
        std::string text;
        std::optional<std::string> cleaned;
    };
    // White space, Unicode kinds included, is trimmed at the edges but refuses the word when it
    // stands inside. Control characters, U+FFFD and invalid UTF-8 refuse it too. The length limit
    // counts characters, not bytes: 64 copies of the two-byte "\xD8\xB3" make 128 bytes and still
    // pass. Literals such as "\xA0" "break" are split because a hex escape would otherwise take in
    // the following "b".
    const std::vector<Case> cases = {
        {"  Word\t", "word"},
        {"\xC2\xA0\xE3\x80\x80Élan\xE2\x80\xA8", "élan"},
        {"ISTANBUL", "istanbul"},
        {"#note", "#note"},
        {"zero\xE2\x80\x8Bwidth", "zero\xE2\x80\x8Bwidth"},  // U+200B is not white space
        {"", std::nullopt},
        {" \t\n", std::nullopt},
        {"two words", std::nullopt},
        {"no\xC2\xA0" "break", std::nullopt},
        {"line\xE2\x80\xA8sep", std::nullopt},
        {"tab\tbed", std::nullopt},
        {"next\xC2\x85line", std::nullopt},
        {"bad\xEF\xBF\xBDword", std::nullopt},
        {"bad\xFFword", std::nullopt},
        {"bell\x07", std::nullopt},
        {"del\x7F", std::nullopt},
        {"c1\xC2\x9F", std::nullopt},
        {repeated("a", 64), repeated("a", 64)},
        {repeated("a", 65), std::nullopt},
        {repeated("\xD8\xB3", 64), repeated("\xD8\xB3", 64)},
        {repeated("\xD8\xB3", 65), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clean_dictionary_word(c.text), c.cleaned) << c.text;
}

TEST_F(PersonalDictionary, StoresLowerCaseAndLooksUpExactBytes)
{
    // The counter runs on across tests, so only the steps from this value can be checked.
    const auto before = proofing_generation();
    add_user_dictionary_word("Calvera");
    EXPECT_EQ(proofing_generation(), before + 1);
    // Cleaning turns the first "Calvera" into this same word, so the set does not change and the
    // counter must stay put.
    add_user_dictionary_word("calvera");
    EXPECT_EQ(proofing_generation(), before + 1) << "nothing changed";

    EXPECT_EQ(user_dictionary_words(), std::vector<std::string>{"calvera"});
    EXPECT_TRUE(user_dictionary_contains("calvera"));
    // The lookup does not fold case, so a caller has to pass the lower-case form. Adding and
    // removing do fold it: "CALVERA" below removes "calvera".
    EXPECT_FALSE(user_dictionary_contains("Calvera"));

    EXPECT_FALSE(remove_user_dictionary_word("missing"));
    EXPECT_EQ(proofing_generation(), before + 1);
    EXPECT_TRUE(remove_user_dictionary_word("CALVERA"));
    EXPECT_EQ(proofing_generation(), before + 2);
    EXPECT_FALSE(user_dictionary_contains("calvera"));
}

TEST_F(PersonalDictionary, IgnoredWordsAreFoundButNeverListedOrSaved)
{
    TempFolder folder;
    add_ignored_word("Teh");
    EXPECT_TRUE(user_dictionary_contains("teh"));
    // A lookup finds ignored words as well, while listing and saving see just the added ones. The
    // save below therefore writes nothing for "teh".
    EXPECT_TRUE(user_dictionary_words().empty());

    const auto path = folder / "custom-dictionary.txt";
    ASSERT_TRUE(save_user_dictionary(path, {}));
    EXPECT_EQ(read_text(path), "") << "an empty dictionary is an empty file";
}

TEST_F(PersonalDictionary, ReadsCrLfBlankAndCommentLikeLinesAsTheCleanFile)
{
    TempFolder folder;
    write_text(folder / "clean.txt", "alpha\nbeta\n#tag\n");
    // There is no comment syntax: "# a note" goes because it has spaces inside, while "#tag" stays
    // as a single word. The last line counts although no line end follows it.
    write_text(folder / "messy.txt", "Alpha\r\n\r\n  beta  \r\n# a note\n#tag");
    EXPECT_EQ(read_dictionary_file(folder / "clean.txt"), (std::vector<std::string>{"alpha", "beta", "#tag"}));
    EXPECT_EQ(read_dictionary_file(folder / "messy.txt"), read_dictionary_file(folder / "clean.txt"));
    EXPECT_TRUE(read_dictionary_file(folder / "absent.txt").empty());
    EXPECT_TRUE(read_dictionary_file(folder.path()).empty()) << "a folder reads as no words";
}

TEST_F(PersonalDictionary, LoadingStopsAtTheCapacity)
{
    TempFolder folder;
    std::string text;
    // Five words more than the capacity: w0 to w99999 fill it, and w100000 to w100004 must be left
    // out. The text is about 689,000 bytes, and the assertion after the loop makes sure that the
    // word limit, not the byte limit, does the cutting.
    for (int i = 0; i < 100005; ++i)
        text += "w" + std::to_string(i) + "\n";
    ASSERT_LT(text.size(), kMaxUserDictionaryFileBytes);
    write_text(folder / "big.txt", text);

    const auto words = read_dictionary_file(folder / "big.txt");
    ASSERT_EQ(words.size(), kMaxUserDictionaryWords);
    EXPECT_EQ(words.back(), "w99999");

    const auto before = proofing_generation();
    // With "w5" already present, the load reads 100,000 words but adds and returns 99,999 of them,
    // in file order. The set then holds exactly its capacity.
    add_user_dictionary_word("w5");
    const auto added = load_user_dictionary(folder / "big.txt");
    EXPECT_EQ(added.size(), kMaxUserDictionaryWords - 1) << "w5 was there already";
    EXPECT_EQ(added.front(), "w0");
    EXPECT_EQ(user_dictionary_words().size(), kMaxUserDictionaryWords);
    EXPECT_EQ(proofing_generation(), before + 2) << "one bump for the add, one for the whole load";
    // A second load finds every word present, so it returns nothing and leaves the counter alone.
    EXPECT_TRUE(load_user_dictionary(folder / "big.txt").empty());
    EXPECT_EQ(proofing_generation(), before + 2);
}

TEST_F(PersonalDictionary, ALongFileIsCutAtItsLimit)
{
    TempFolder folder;
    // 1,000,000 bytes hold 90,909 lines of 11 bytes and one of 1 byte: the cut word "z" loads too.
    std::string text = repeated("abcdefghij\n", 90909) + "z" + "yx\n";
    write_text(folder / "long.txt", text);
    const auto words = read_dictionary_file(folder / "long.txt");
    // All the full lines are the same word and each one is counted, so reading a file keeps
    // duplicates.
    ASSERT_EQ(words.size(), 90910u);
    EXPECT_EQ(words.back(), "z");
}

TEST_F(PersonalDictionary, SavingMergesTheFileSortsByBytesAndDropsRemovedWords)
{
    TempFolder folder;
    const auto path = folder / "settings/new/custom-dictionary.txt";
    add_user_dictionary_word("zebra");
    add_user_dictionary_word("Éclair");
    add_user_dictionary_word("apple");
    ASSERT_TRUE(save_user_dictionary(path, {})) << "the missing folders are created";
    // The order is that of raw bytes: "é" begins with 0xC3, which is above "z" (0x7A), so "éclair"
    // comes last.
    EXPECT_EQ(read_text(path), "apple\nzebra\n\xC3\xA9" "clair\n");

    // Another copy of the program added "other" and still has "zebra" in its file.
    write_text(path, "zebra\nother\napple\n\xC3\xA9" "clair\n");
    ASSERT_TRUE(remove_user_dictionary_word("zebra"));
    // Saving merges the file's words back in, so removing "zebra" from memory is not enough: the
    // file would bring it back. The list names the words to leave out, and its entries match
    // regardless of case.
    const std::vector<std::string> removed = {"Zebra"};
    ASSERT_TRUE(save_user_dictionary(path, removed));
    EXPECT_EQ(read_text(path), "apple\nother\n\xC3\xA9" "clair\n");
    // The merge works both ways: "other", known only from the file, is now in memory too.
    EXPECT_TRUE(user_dictionary_contains("other"));
    EXPECT_FALSE(user_dictionary_contains("zebra"));
}

TEST_F(PersonalDictionary, AFailedSaveLeavesNoTemporaryFileBehind)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "the folder's permissions do not stop root";
    TempFolder folder;
    const auto path = folder / "custom-dictionary.txt";
    write_text(path, "kept\n");
    ::chmod(folder.path().c_str(), 0500);
    add_user_dictionary_word("new");
    // Mode 0500 lets the folder be read and entered but refuses new entries, so the merge can
    // still read "kept" while writing fails. The mode is put back right after the call, because
    // the file inside could not be deleted without it.
    EXPECT_FALSE(save_user_dictionary(path, {}));
    ::chmod(folder.path().c_str(), 0700);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"custom-dictionary.txt"});
    EXPECT_EQ(read_text(path), "kept\n");
    EXPECT_TRUE(user_dictionary_contains("kept")) << "the merge stands even when the write fails";
}

TEST_F(PersonalDictionary, ARenameOntoAFolderFailsAndLeavesNoTemporaryFile)
{
    TempFolder folder;
    const auto path = folder / "custom-dictionary.txt";
    stdfs::create_directory(path);
    // The folder around the target stays writable, so here the save can fail only because the
    // target name is taken by a folder, which a file cannot replace. The one entry left below
    // shows that the temporary file was cleared away.
    write_text(path + "/inside", "x");
    add_user_dictionary_word("word");
    EXPECT_FALSE(save_user_dictionary(path, {}));
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"custom-dictionary.txt"});
}
