/*
 * Checks the parts around the hunspell program that work on text and files alone: reading its pipe
 * answers and banner, finding the executable and a dictionary pair, building the dictionary
 * argument and picking a probe word. No engine is created here. The tests that need files build a
 * small tree in their own TempFolder, which goes away when the test ends.
 */
#include "proof/hunspell/hunspell_process.h"

#include "proof/hunspell/dictionary_folders.h"
#include "proof/hunspell/hunspell_engine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace calvera::proof::hunspell {
namespace {

namespace fs = std::filesystem;

// Owns one directory for the length of a test. Keep it as a local that outlives each use of the
// paths it hands out, because its destructor deletes the tree.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "calvera-hunspell-XXXXXX").string();
        // mkdtemp replaces the X characters inside the buffer it is given, so pattern already
        // holds the real name when it is copied. On failure the path stays empty.
        m_path = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempFolder()
    {
        // The error_code overload reports failure through ec instead of throwing, which matters in
        // a destructor.
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    const std::string& path() const { return m_path; }
    // Returns the full path for use in expectations. Empty bytes still create the file, which is
    // enough where only its presence counts.
    std::string write(const std::string& name, const std::string& bytes) const
    {
        const std::string p = m_path + "/" + name;
        // Lets name contain folders, as in "half/xx_XX.dic"; opening the stream would fail if they
        // did not exist.
        fs::create_directories(fs::path(p).parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a caller reads the file.
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }

private:
    std::string m_path;
};

TEST(HunspellPipeAnswer, ReadsEachLineKind)
{
    struct Case {
        std::string_view sent;
        std::vector<std::string> lines;
        // nullopt means the lines were rejected as malformed, which differs from an answer with no
        // suggestions.
        std::optional<HunspellAnswer> expected;
    };
    // In "& teh 2 1: the, tea" the 2 counts the suggestions and the 1 is where "teh" starts in
    // "(teh", so the "(" before it is put back on each one. No lines at all count as correct. An
    // answer about another word, a missing colon or 17 lines is refused.
    const Case cases[] = {
        {"word", {"*"}, HunspellAnswer{{}, Verdict::Correct}},
        {"walked", {"+ WALK"}, HunspellAnswer{{}, Verdict::Correct}},
        {"word", {}, HunspellAnswer{{}, Verdict::Correct}},
        {"teh", {"& teh 2 0: the, tea"}, HunspellAnswer{{"the", "tea"}, Verdict::Misspelled}},
        {"teh", {"? teh 1 0: the"}, HunspellAnswer{{"the"}, Verdict::Misspelled}},
        {"xqzt", {"# xqzt 0"}, HunspellAnswer{{}, Verdict::Misspelled}},
        // Hunspell answered for part of what was sent: the suggestions stand for the whole text.
        {"(teh", {"& teh 2 1: the, tea"}, HunspellAnswer{{"(the", "(tea"}, Verdict::Misspelled}},
        // A multi-word suggestion stays one suggestion.
        {"alot", {"& alot 2 0: a lot, allot"}, HunspellAnswer{{"a lot", "allot"}, Verdict::Misspelled}},
        {"word", {"x"}, std::nullopt},
        {"word", {"#word"}, std::nullopt},
        {"word", {"# other 0"}, std::nullopt},
        {"word", {"& word 1 0 the"}, std::nullopt},
        {"word", {"& other 1 0: the"}, std::nullopt},
        {"word", {"garbage line"}, std::nullopt},
        {"word", std::vector<std::string>(17, "*"), std::nullopt},
    };
    for (const Case& c : cases) {
        // An answer may have no lines, so front() is called only after the empty check.
        SCOPED_TRACE(std::string(c.sent) + " / " + (c.lines.empty() ? std::string() : c.lines.front()));
        EXPECT_EQ(parse_pipe_answer(c.sent, c.lines), c.expected);
    }
}

TEST(HunspellPipeAnswer, BannerMustOpenWithTheIspellMark)
{
    EXPECT_TRUE(is_hunspell_banner("@(#) International Ispell Version 3.2.06 (but really Hunspell 1.7.1)"));
    EXPECT_FALSE(is_hunspell_banner("Hunspell 1.7.1"));
    // The leading mark alone is not enough: this line has it and is still refused.
    EXPECT_FALSE(is_hunspell_banner("@(#) Ispell 3.4"));
    EXPECT_FALSE(is_hunspell_banner("@(#"));
}

TEST(HunspellLocate, ConfiguredExecutableMustBeAnAbsoluteFile)
{
    TempFolder temp;
    const std::string file = temp.write("bin/hunspell", "#!/bin/sh\n");
    EXPECT_EQ(locate_hunspell_executable(file), file);
    // None of these falls back to the standard places, even when hunspell is installed there.
    for (const std::string& bad : {std::string(), std::string("bin/hunspell"), temp.path() + "/bin", temp.path() + "/none"}) {
        SCOPED_TRACE(bad);
        // The four paths are an empty one, a relative one, a folder and a missing file.
        EXPECT_EQ(locate_hunspell_executable(bad), std::nullopt);
    }
}

TEST(HunspellLocate, ExtraFolderWinsAndHalfPairsAreSkipped)
{
    TempFolder temp;
    const std::string exe = temp.write("hunspell", "");
    temp.write("half/xx_XX.dic", "1\nword\n");
    temp.write("full/xx_XX.aff", "SET UTF-8\n");
    temp.write("full/xx_XX.dic", "1\nword\n");
    // The folder with only a .dic comes first, so the search must pass over it and go on to the
    // complete pair.
    DictionarySearch search{"xx", {"xx_XX"}, {temp.path() + "/half", temp.path() + "/full"}, {}, exe};
    auto files = locate_hunspell_files(search, {});
    ASSERT_TRUE(files.has_value());
    EXPECT_EQ(files->executable, exe);
    // The base is the resolved path without an extension; canonical keeps the comparison valid
    // when the temporary folder is reached through a symbolic link.
    EXPECT_EQ(files->dictionary_base, fs::canonical(temp.path() + "/full").string() + "/xx_XX");

    search.locale_names = {"yy_YY"};
    EXPECT_EQ(locate_hunspell_files(search, {}).error(), StartFailure::DictionaryNotFound);
    // Now both the program and the dictionary are missing, and the program is the one reported.
    search.executable_override = temp.path() + "/missing";
    EXPECT_EQ(locate_hunspell_files(search, {}).error(), StartFailure::ExecutableNotFound);
}

TEST(HunspellLocate, OversizedDictionaryIsUnavailableNotMissing)
{
    TempFolder temp;
    const std::string exe = temp.write("hunspell", "");
    temp.write("d/xx.aff", "");
    {
        std::ofstream big(temp.path() + "/d/xx.dic", std::ios::binary);
        // Seeking to the limit and writing one byte makes the file one byte too large without
        // writing the rest. The enclosing block closes the stream before the search looks at the
        // size.
        big.seekp(static_cast<std::streamoff>(kMaxDictionaryFileBytes));
        big.put('\n');
    }
    DictionarySearch search{"xx", {"xx"}, {temp.path() + "/d"}, {}, exe};
    EXPECT_EQ(locate_hunspell_files(search, {}).error(), StartFailure::Unavailable);
}

TEST(HunspellLocate, CompanionsJoinOnlyBesideABaseWithoutComma)
{
    TempFolder temp;
    temp.write("en_US.aff", "");
    temp.write("en_US.dic", "");
    temp.write("en_GB.aff", "");
    temp.write("en_GB.dic", "");
    // Only the en_GB pair exists on disk, so the "en-GB" spelling adds nothing to the argument.
    const std::vector<std::string> companions = {"en-GB", "en_GB"};
    EXPECT_EQ(dictionary_argument(temp.path() + "/en_US", companions),
              temp.path() + "/en_US," + temp.path() + "/en_GB");
    // A comma separates the names in the argument, so a base that contains one is returned
    // unchanged.
    temp.write("a,b/en_US.aff", "");
    EXPECT_EQ(dictionary_argument(temp.path() + "/a,b/en_US", companions), temp.path() + "/a,b/en_US");
}

TEST(HunspellLocate, ProbeWordIsTheFirstPlainLowerCaseStem)
{
    TempFolder temp;
    // Passed over in turn are the count, the capitals, the accented capital and the short "no".
    // "meadow/XY" then matches once its flags are cut off, and "field" is never needed.
    const std::string dic = temp.write("xx.dic", "5\nAB\nÉcole/S\nno\nmeadow/XY\nfield\n");
    EXPECT_EQ(dic_probe_word(dic), "meadow");
    EXPECT_EQ(dic_probe_word(temp.write("yy.dic", "2\nAB\n12345\n")), std::nullopt);
    EXPECT_EQ(dic_probe_word(temp.path() + "/none.dic"), std::nullopt);
}

TEST(HunspellLocate, FoldersPutTheConfiguredOneFirst)
{
    const std::string hints[] = {"dict-it", "dict-it-IT"};
    const auto folders = hunspell_dictionary_folders(std::string("/srv/dicts"), hints);
    // An ASSERT, because front() and back() below need a list that is not empty.
    ASSERT_GE(folders.size(), 9u);
    EXPECT_EQ(folders.front(), "/srv/dicts");
    // The last hint ends the list, so folders derived from hints do not come before the configured
    // one.
    EXPECT_EQ(folders.back(), "/opt/libreoffice/share/extensions/dict-it-IT");
    EXPECT_NE(std::find(folders.begin(), folders.end(), "/usr/share/hunspell"), folders.end());
}

TEST(HunspellConfig, PathsCompareByComponent)
{
    EXPECT_EQ(detail::normalized_path("/usr//bin/./hunspell/"), "/usr/bin/hunspell");
    // The root keeps its slash, although a trailing slash is dropped from longer paths.
    EXPECT_EQ(detail::normalized_path("/"), "/");
    EXPECT_EQ(detail::normalized_path("a//b"), "a/b");
}

}
}
