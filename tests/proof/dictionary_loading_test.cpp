/*
 * Follows a Hunspell dictionary from its search to its decoded text. The first tests turn a list
 * of locales into folder hints and check which .aff and .dic pair is picked from the configured,
 * user and system folders. The later ones decode pairs in several character sets to UTF-8 and
 * check the error texts for files that cannot be read or decoded. The configured folder and HOME
 * are state of the whole process, so the tests set them through scoped objects. Some checks use
 * dictionaries of the machine and are left out when these are not installed.
 */
#include "proof/hunspell/dictionary_loading.h"

#include "proof/hunspell/hunspell_engine.h"

#include "../support/env_value.h"
#include "../support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace calvera::proof::hunspell {
namespace {

namespace fs = std::filesystem;
using testing_support::EnvValue;
using testing_support::TempFolder;

// Parent folders are made on demand, and the temporary stream closes the file before the next
// statement looks for it.
void write(const std::string& path, std::string_view content)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// The option's folder for one test, cleared again after it.
class ConfiguredFolder {
public:
    // The option is set through a free function and so holds for every search in the process, not
    // just for those given this object.
    explicit ConfiguredFolder(std::string folder) { set_hunspell_dictionary_folder(std::move(folder)); }
    // Runs also when a failed ASSERT leaves the test early, so later tests do not search this
    // test's folder. It resets the option to none instead of restoring an earlier value, so these
    // objects should not be nested.
    ~ConfiguredFolder() { set_hunspell_dictionary_folder(std::nullopt); }
};

TEST(DictionaryHints, OfficeExtensionFoldersOfTheFirstLocale)
{
    const std::vector<std::string> italian = {"it_IT", "it_CH", "it-IT", "it"};
    // Only the first locale counts: it_IT gives the language folder and then the full one, with
    // the underscore turned into a hyphen. it_CH adds nothing.
    EXPECT_EQ(dictionary_hints(italian), (std::vector<std::string>{"dict-it", "dict-it-IT"}));
    const std::vector<std::string> bare = {"it", "it_IT"};
    // A bare "it" in front has no region, so it gives one hint, even though it_IT follows.
    EXPECT_EQ(dictionary_hints(bare), std::vector<std::string>{"dict-it"});
    EXPECT_TRUE(dictionary_hints({}).empty());
    // An empty list of locales finds nothing; there is no default language.
    EXPECT_FALSE(find_hunspell_dictionary({}));
}

TEST(DictionarySearch, FolderByFolderWithEveryLocale)
{
    TempFolder dir;
    // HOME points to a folder that does not exist yet, so dictionaries of the person running the
    // tests cannot change the result.
    EnvValue home("HOME", dir / "home");
    const std::string configured = dir / "configured";
    const std::vector<std::string> italian = {"it_IT", "it_CH", "it-IT", "it"};

    // Nothing configured: the system's own Italian pair.
    if (fs::exists("/usr/share/hunspell/it_IT.aff")) {
        auto system = find_hunspell_dictionary(italian);
        ASSERT_TRUE(system);
        EXPECT_EQ(system->aff_path, "/usr/share/hunspell/it_IT.aff");
    }
    // A configured it_CH wins over the system's it_IT: folders come first, locales second.
    write(configured + "/it_CH.aff", "SET UTF-8\n");
    write(configured + "/it_CH.dic", "1\nciao\n");
    // Set only now, because the search above has to run without a configured folder.
    ConfiguredFolder option(configured);
    auto found = find_hunspell_dictionary(italian);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, (DictionaryFiles{configured + "/it_CH.aff", configured + "/it_CH.dic"}));

    // An ".aff" without its ".dic" is passed over for the next locale; a linked ".dic" to a
    // regular file matches, a folder named like an ".aff" does not.
    write(configured + "/it_IT.aff", "SET UTF-8\n");
    const std::vector<std::string> swiss_second = {"it_IT", "it_CH"};
    // it_IT comes first in the list but has only half a pair here, so the search moves on to it_CH
    // in the same folder.
    EXPECT_EQ(find_hunspell_dictionary(swiss_second)->aff_path, configured + "/it_CH.aff");
    fs::create_symlink(configured + "/it_CH.dic", configured + "/it_IT.dic");
    // With its .dic present the first locale wins again, which shows that the earlier result came
    // from the missing half and not from the order.
    EXPECT_EQ(find_hunspell_dictionary(swiss_second)->aff_path, configured + "/it_IT.aff");
    fs::create_directory(configured + "/xx_XX.aff");
    write(configured + "/xx_XX.dic", "1\nx\n");
    const std::vector<std::string> unknown = {"xx_XX"};
    // The .dic is a proper file, so the folder in place of the .aff is the only reason for the
    // miss.
    EXPECT_FALSE(find_hunspell_dictionary(unknown));

    // The user's own folder comes after the configured one and before the system's.
    write(dir / "home/.local/share/hunspell/xx_XX.aff", "SET UTF-8\n");
    write(dir / "home/.local/share/hunspell/xx_XX.dic", "1\nx\n");
    // The unusable pair in the configured folder is still there. It does not end the search, which
    // goes on to the next folder.
    EXPECT_EQ(find_hunspell_dictionary(unknown)->aff_path, dir / "home/.local/share/hunspell/xx_XX.aff");
}

TEST(DictionarySearch, TheUserFolderNeedsHome)
{
    const std::vector<std::string> hints = {"dict-it"};
    const auto with_home = hunspell_dictionary_folders(std::nullopt, hints);
    // An unset and an empty HOME must give the same list; otherwise an empty one would turn into a
    // path starting at the root.
    for (const std::optional<std::string>& value : {std::optional<std::string>{}, std::optional<std::string>{""}}) {
        EnvValue home("HOME", value);
        const auto folders = hunspell_dictionary_folders(std::nullopt, hints);
        // The comparison is exact, so it fixes the order too: the general system folders first,
        // then the extension folders built from the hints. One hint gives two of them.
        EXPECT_EQ(folders, (std::vector<std::string>{"/usr/share/hunspell", "/usr/share/myspell", "/usr/share/myspell/dicts",
                                                     "/usr/local/share/hunspell", "/usr/local/share/myspell",
                                                     "/usr/lib/libreoffice/share/extensions/dict-it",
                                                     "/opt/libreoffice/share/extensions/dict-it"}));
    }
}

TEST(DictionaryDecoding, TheDeclaredCharacterSetDecidesBothFiles)
{
    // The declaration line stays as written even though the text after it is now UTF-8. A tab
    // after SET is not recognised, so that pair is read as if nothing were declared. In the
    // Central European case, 0xA1 becomes U+0104, 0x85 stays the control character U+0085, and
    // 0xBF becomes U+017C. The hole in windows-1251, 0x98, turns into U+FFFD instead of failing.
    const struct {
        const char* what;
        std::string aff;
        std::string dic;
        std::string expected_aff;  // empty when an error is expected
        std::string expected_dic;
        std::string error;
    } cases[] = {
        {"no declaration", "TRY abc\n", "1\nabc\n", "TRY abc\n", "1\nabc\n", ""},
        {"lower-case utf-8", "SET utf-8\r\n", "1\nçà\n", "SET utf-8\r\n", "1\nçà\n", ""},
        {"ISO8859-15 is not read", "SET ISO8859-15\n", "", "", "", "unsupported encoding ISO8859-15"},
        {"only spaces", "SET    \n", "", "", "", "unsupported encoding "},
        {"a tab is no declaration", "SET\tKOI8-R\n", "1\nabc\n", "SET\tKOI8-R\n", "1\nabc\n", ""},
        {"byte-order mark, then KOI8-R", "\xEF\xBB\xBFSET KOI8-R\n", "1\n\xC4\xCF\xCD\n",
         "SET KOI8-R\n", "1\n\u0434\u043E\u043C\n", ""},
        {"windows-1251 and its hole", "SET CP1251\n", "\xC4\xEE\xEC\x98", "SET CP1251\n", "\u0414\u043E\u043C\uFFFD", ""},
        {"ISO-8859-2", "SET ISO8859-2\n", "\xA1\x85\xBF", "SET ISO8859-2\n", "\u0104\u0085\u017C", ""},
        {"invalid .dic", "SET UTF-8\n", "1\nab\xFF\n", "", "", ".dic: not UTF-8: "},
        {"invalid .aff", "SET UTF-8\n\xC3", "1\n", "", "", ".aff: not UTF-8: "},
    };
    for (const auto& c : cases) {
        auto got = decode_dictionary_texts(c.aff, c.dic);
        // An empty error marks a case that has to succeed, so the expected texts are used only on
        // this side.
        if (c.error.empty()) {
            ASSERT_TRUE(got) << c.what << ": " << got.error();
            EXPECT_EQ(got->aff, c.expected_aff) << c.what;
            EXPECT_EQ(got->dic, c.expected_dic) << c.what;
        } else {
            ASSERT_FALSE(got) << c.what;
            // An expected error ending in ": " is only a beginning, because the details of the bad
            // byte follow it. The others are compared whole.
            if (c.error.ends_with(": ")) {
                EXPECT_TRUE(got.error().starts_with(c.error)) << c.what << ": " << got.error();
            } else {
                EXPECT_EQ(got.error(), c.error) << c.what;
            }
        }
    }
    // The position of the bad byte is named.
    EXPECT_NE(decode_dictionary_texts("SET UTF-8\n", "1\nab\xFF\n").error().find("4"), std::string::npos);

    // A declaration past the first 8192 bytes is not seen.
    const std::string late = std::string(8192, '#') + "\nSET KOI8-R\n";
    auto got = decode_dictionary_texts(late, "1\nabc\n");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->aff, late);
}

TEST(DictionaryReading, SizeAndErrorsNameThePath)
{
    TempFolder dir;
    const std::string big = dir / "big.dic";
    { std::ofstream(big, std::ios::binary); }
    // Growing the empty file avoids writing 64 MiB of data. The size is 67108864 + 1, one byte
    // over the limit, and the stream was closed before so that it cannot interfere.
    fs::resize_file(big, (64u << 20) + 1);
    EXPECT_EQ(read_hunspell_file(big).error(), big + ": too large (67108865 bytes)");
    EXPECT_EQ(read_hunspell_file(dir / "none.aff").error(), dir / "none.aff" + ": No such file or directory");
    // The ".dic" is not read when the ".aff" fails.
    write(dir / "a.dic", "1\nx\n");
    // The .dic exists and is readable, so the error can only come from the .aff.
    EXPECT_EQ(read_dictionary_texts({dir / "none.aff", dir / "a.dic"}).error(), dir / "none.aff" + ": No such file or directory");
}

// The machine's own dictionaries: Polish is ISO-8859-2, Brazilian Portuguese starts with a
// byte-order mark before its declaration.
TEST(DictionaryReading, TheSystemDictionariesDecode)
{
    const std::vector<std::string> polish = {"pl_PL", "pl"};
    const auto pl = find_hunspell_dictionary(polish);
    if (!pl)
        GTEST_SKIP() << "no Polish dictionary installed";
    auto texts = read_dictionary_texts(*pl);
    ASSERT_TRUE(texts) << texts.error();
    // The newlines on both sides demand a whole line. In ISO-8859-2 the two accented letters are
    // the bytes 0xEA and 0xB6, which Latin-1 would turn into other characters, so a wrong
    // character set would not give this word.
    EXPECT_NE(texts->dic.find("\ng\u0119\u015Bciej\n"), std::string::npos);  // gęściej

    const std::vector<std::string> brazil = {"pt_BR"};
    // Reached only when a Polish dictionary was found, since the skip above leaves the test.
    if (const auto pt = find_hunspell_dictionary(brazil)) {
        auto pt_texts = read_dictionary_texts(*pt);
        ASSERT_TRUE(pt_texts) << pt_texts.error();
        // The mark is kept when the declared set is UTF-8, while the KOI8-R case above loses it in
        // decoding.
        EXPECT_TRUE(pt_texts->aff.starts_with("\xEF\xBB\xBFSET UTF-8"));
    }
}

}
}
