/*
 * Drives `dictionary.import`, `dictionary.export` and `dictionary.edit` through the executor by
 * id, with JSON parameters, and compares the compact answer or the error text. The custom word
 * list lives outside the session, so the fixture clears it around a test and gives the test a
 * folder of its own. Import takes two calls: a preview that counts the words and hands out a
 * snapshot token, then a merge that must bring that token back. Export writes the list to a file,
 * and edit swaps one word for another.
 */
#include "engine/cmd/review/dictionary_commands.h"

#include "doc/construct.h"
#include "engine/executor.h"
#include "engine/file_access.h"
#include "engine/session.h"
#include "proof/personal_dictionary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace calvera::engine {
namespace {

class DictionaryCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The word sets are shared by the whole process, so a word left by an earlier test would
        // change the duplicate counts and the exact lists compared below.
        proof::detail::clear_dictionary_sets();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process id plus test name keeps test processes that run side by side out of one
        // another's folders.
        m_folder = std::filesystem::temp_directory_path() /
                   ("calvera-dictionary-" + std::to_string(::getpid()) + "-" + info->name());
        // A run that was killed may have left a folder under the same process id, so the test
        // starts by removing it.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override
    {
        // The overload with an error code reports a failed removal there instead of throwing, so
        // clean-up can't fail a test that passed.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
        proof::detail::clear_dictionary_sets();
    }

    // Binary mode lets `\r\n` and the byte-order mark reach the command as given. The unnamed
    // stream is destroyed at the end of its statement, so the bytes are in the file before the
    // path is returned.
    std::string file(std::string_view name, std::string_view bytes)
    {
        const std::string path = (m_folder / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string path(std::string_view name) const { return (m_folder / name).string(); }

    // Folds success and failure into one string, so a test compares either with a single check and
    // an unexpected error shows its message in the output.
    std::string run(std::string_view id, const json::Value& params)
    {
        auto result = execute(m_session, id, params);
        return result ? result->to_compact() : "error: " + result.error().message();
    }

    // Held as a member, so the scope lasts from the fixture's construction to its destruction and
    // covers each command a test runs.
    FileAccessScope m_unrestricted{nullptr};
    Session m_session = session_new(doc::document_from_plain_text("x"));
    std::filesystem::path m_folder;
};

// An argument left out gives no member at all rather than a null one. The tests rely on this:
// without `preview` the import only previews, and a merge needs an explicit false.
json::Value import_params(const std::string& path, std::optional<bool> preview = std::nullopt,
                          std::optional<std::string> snapshot = std::nullopt)
{
    json::Value params = json::Value::object({{"path", path}});
    if (preview)
        params.set("preview", *preview);
    if (snapshot)
        params.set("snapshot", *snapshot);
    return params;
}

// The searched key with its colon and opening quote is 12 characters long, and the 16 after it are
// taken as the token. An answer without a token gives an empty string.
std::string snapshot_of(const std::string& result)
{
    const auto at = result.find("\"snapshot\":\"");
    return at == std::string::npos ? "" : result.substr(at + 12, 16);
}

TEST_F(DictionaryCommands, ImportPreviewsThenMergesWithTheToken)
{
    proof::add_user_dictionary_word("kept");
    // Traced by line: zebra, apple and mango are new (3); kept is already in the list and the
    // second zebra repeats the first (2 duplicates); "two words" is invalid (1). The empty line
    // and the line of blanks are counted nowhere.
    const std::string source = file("words.txt", "\xEF\xBB\xBFzebra\r\nkept\napple\n\n   \nzebra\ntwo words\nmango");
    const std::string preview = run("dictionary.import", import_params(source));
    EXPECT_EQ(preview.substr(0, preview.find("\"snapshot\"")), R"({"duplicate":2,"invalid":1,"new":3,"preview":true,)");
    EXPECT_NE(preview.find(R"("words":["apple","mango","zebra"])"), std::string::npos);
    // A preview leaves the dictionary as it was.
    EXPECT_EQ(proof::user_dictionary_words(), std::vector<std::string>{"kept"});

    // The same words without the byte-order mark and with plain line ends: another token.
    const std::string plain = file("plain.txt", "zebra\nkept\napple\n\n   \nzebra\ntwo words\nmango\n");
    const std::string plain_preview = run("dictionary.import", import_params(plain));
    EXPECT_NE(snapshot_of(plain_preview), snapshot_of(preview));
    EXPECT_NE(plain_preview.find(R"("new":3)"), std::string::npos);

    const std::string again = "bad parameters: dictionary import changed or was not previewed; preview it again";
    // Merging with no token and merging with the token of another file fail with the same message,
    // even though both files hold the same words.
    EXPECT_EQ(run("dictionary.import", import_params(source, false)), "error: " + again);
    EXPECT_EQ(run("dictionary.import", import_params(source, false, snapshot_of(plain_preview))), "error: " + again);
    const std::string merged = run("dictionary.import", import_params(source, false, snapshot_of(preview)));
    EXPECT_NE(merged.find(R"("preview":false)"), std::string::npos) << merged;
    EXPECT_EQ(proof::user_dictionary_words(), (std::vector<std::string>{"apple", "kept", "mango", "zebra"}));
}

TEST_F(DictionaryCommands, ImportRefusesWhatItCannotTake)
{
    // Newlines at 10, 21, 32 and so on cut the text into words of ten letters. That gives about
    // 91,000 lines, under the line limit, so the size limit alone decides: 1,000,000 bytes pass
    // and one more is refused.
    std::string exactly(1'000'000, 'a');
    for (std::size_t i = 10; i < exactly.size(); i += 11)
        exactly[i] = '\n';
    EXPECT_EQ(run("dictionary.import", import_params(file("limit.txt", exactly))).find("error"), std::string::npos);
    EXPECT_EQ(run("dictionary.import", import_params(file("big.txt", exactly + "a"))),
              "error: dictionary import exceeds 1 MB");

    std::string lines(100000, '\n');
    EXPECT_EQ(run("dictionary.import", import_params(file("lines.txt", lines))).find("error"), std::string::npos);
    EXPECT_EQ(run("dictionary.import", import_params(file("more.txt", lines + "x"))),
              "error: bad parameters: dictionary import exceeds 100000 lines");

    // The byte E9 starts a three-byte sequence in UTF-8, and a newline can't continue it.
    EXPECT_EQ(run("dictionary.import", import_params(file("latin1.txt", "caf\xE9\n"))),
              "error: bad parameters: dictionary import must be UTF-8");
    // A folder has a full path and so passes the check on the path's form; it is refused later,
    // with a message that lacks the "bad parameters" prefix.
    EXPECT_EQ(
        run("dictionary.import", import_params(m_folder.string())), "error: dictionary import needs a regular file");
    const std::string full = "error: bad parameters: `path` must be a full file path";
    // The four forms are a relative name, a path ending in "..", a name of 4096 letters and the
    // bare root.
    for (const std::string& p :
        { std::string("words.txt"), path("x") + "/..", "/" + std::string(4096, 'a'), std::string("/") })
        EXPECT_EQ(run("dictionary.import", import_params(p)), full) << p.substr(0, 40);
    // The file exists from the first check of this test, so the text given for `preview` is the
    // one thing wrong.
    EXPECT_EQ(run("dictionary.import", json::Value::object({{"path", path("limit.txt")}, {"preview", "no"}})),
              "error: bad parameters: `preview` must be true or false");
}

TEST_F(DictionaryCommands, ExportWritesTheSortedWordsAndAsksBeforeReplacing)
{
    // Added out of order, so the sorted file shows that the export does the sorting.
    proof::add_user_dictionary_word("pear");
    proof::add_user_dictionary_word("apple");
    const std::string out = path("out.txt");
    EXPECT_EQ(run("dictionary.export", json::Value::object({{"path", out}})),
              R"({"exported":2,"path":")" + out + R"("})");
    std::ifstream in(out, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // The last word ends with a newline too.
    EXPECT_EQ(text.str(), "apple\npear\n");

    const std::string existing = file("existing.txt", "keep me");
    // The prefix is enough here; reading the file back afterwards shows that the refusal came
    // before its bytes were touched.
    EXPECT_EQ(run("dictionary.export", json::Value::object({{"path", existing}})).substr(0, 6), "error:");
    std::ifstream kept(existing, std::ios::binary);
    std::stringstream kept_text;
    kept_text << kept.rdbuf();
    EXPECT_EQ(kept_text.str(), "keep me");
    EXPECT_EQ(run("dictionary.export", json::Value::object({{"path", existing}, {"overwrite", true}})).find("error"),
              std::string::npos);
}

TEST_F(DictionaryCommands, EditReplacesOneWord)
{
    proof::add_user_dictionary_word("colour");
    proof::add_user_dictionary_word("grey");
    struct Case {
        json::Value params;
        std::string answer;
    };
    // The cases share one dictionary and run in order. The refused and unchanged ones must leave
    // "colour" in place for the next, so the case that replaces it stands last. Where two rules
    // could apply, the order shows: a missing old word is reported before the new word is found to
    // exist, and a word replaced by itself counts as unchanged, not as already present.
    const Case cases[] = {
        { json::Value::object({ { "old", "colour" }, { "word", "two words" } }),
            "error: bad parameters: `word` must be a single word of at most 64 characters" },
        { json::Value::object({ { "word", "x" } }),
            "error: bad parameters: `old` must be a single word of at most 64 characters" },
        { json::Value::object({ { "old", "missing" }, { "word", "grey" } }),
            "error: bad parameters: old word is not in the custom dictionary" },
        { json::Value::object({ { "old", "colour" }, { "word", "grey" } }),
            "error: bad parameters: new word is already in the custom dictionary" },
        { json::Value::object({ { "old", "colour" }, { "word", "colour" } }), R"({"changed":false})" },
        { json::Value::object({ { "old", "colour" }, { "word", "color" } }),
            R"({"added":["color"],"changed":true,"removed":["colour"]})" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params.to_compact());
        EXPECT_EQ(run("dictionary.edit", c.params), c.answer);
    }
    EXPECT_EQ(proof::user_dictionary_words(), (std::vector<std::string>{"color", "grey"}));
}

}
}
