/*
 * Builds small JSON catalogues in memory, from file contents to digests to pins to language
 * entries, and checks what the catalogue reader accepts and refuses. The same contents are then
 * written to a temporary folder, so an installed dictionary can be compared with the sizes and
 * digests of its pins. The later tests cover the file-system side: where the folders lie for given
 * environment values, who may hold a language's lock, and which leftover staging folders are
 * cleared. Each test that touches the disk works in its own temporary folder, and the order of
 * steps within it matters because later checks build on earlier files.
 */
#include "proof/dictionary_catalogue.h"
#include "proof/proofing_folders.h"

#include "base/sha256.h"
#include "json/value.h"

#include "../support/env_value.h"
#include "../support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

namespace calvera::proof {
namespace {

namespace fs = std::filesystem;
using testing_support::EnvValue;
using testing_support::TempFolder;

// Forty lower-case hex digits, the length the checks demand. One case below cuts off the first
// digit to get a 39-digit commit.
constexpr std::string_view kCommit = "0123456789abcdef0123456789abcdef01234567";

// The digest comes out in the lower-case hex form the catalogue checks require; an upper-case one
// is refused below.
std::string digest_of(std::string_view text)
{
    // The hash works on unsigned bytes, so the characters are viewed as such without a copy. The
    // span is used up within this expression and never outlives the text.
    return base::sha256_hex(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// A pinned address has to begin with this root and the catalogue's own commit. The case with
// "/main/" in place of the commit is refused.
std::string prefix() { return std::string(kDictionaryRepositoryRoot) + "/" + std::string(kCommit) + "/"; }

// Size and digest are both derived from the content, so writing that same content to disk gives a
// file that matches its pin. "1\nchat\n", for example, is pinned at 7 bytes.
json::Value pin(std::string_view name, std::string_view content)
{
    // The address says fr_FR whatever the language code is. The "de" entry used below is accepted
    // with it, so the folder in the address need not agree with the code.
    return json::Value::object({{"name", name},
                                {"url", prefix() + "fr_FR/" + std::string(name)},
                                {"bytes", content.size()},
                                {"sha256", digest_of(content)}});
}

// Makes a valid entry with the fewest files the checks allow: three, since the case with two is
// refused. Their order is relied on by the tests: index 0 is the .aff, 1 the .dic and 2 the
// README.
json::Value entry(std::string_view code)
{
    const std::string c(code);
    return json::Value::object({{"code", code},
                                {"name_en", "French"},
                                {"name_ar", "الفرنسية"},
                                {"license", "MPL-2.0"},
                                {"files", json::Value::array({pin(c + ".aff", "SET UTF-8\n"), pin(c + ".dic", "1\nchat\n"),
                                                              pin("README.txt", "read me\n")})}});
}

// The entries are taken as given, duplicates and an empty list included, so that invalid
// catalogues can be built as easily as valid ones.
json::Value catalog(std::initializer_list<json::Value> entries)
{
    return json::Value::object({{"source_commit", kCommit}, {"languages", json::Value::array(entries)}});
}

// Creates the missing parent folders and replaces an existing file. The stream is a temporary, so
// it is flushed and closed at the end of the statement and the next check sees the full content.
void write(const std::string& path, std::string_view content)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

TEST(DictionaryCatalogRecords, ReadAsObjectsOrArraysWithUnknownKeysSkipped)
{
    // The file pin in its array form, an extra key in each record.
    const std::string text = "{\"source_commit\": \"c\", \"comment\": [1, {\"x\": null}], \"languages\": ["
                             "{\"code\": \"fr\", \"name_en\": \"French\", \"name_ar\": \"الفرنسية\", \"license\": \"MPL\","
                             " \"note\": 1, \"files\": [[\"fr.aff\", \"u\", 0, \"d\"],"
                             " {\"name\": \"fr.dic\", \"url\": \"v\", \"bytes\": 18446744073709551615, \"sha256\": \"e\", \"x\": {}}]}]}";
    // This function only reads the records. A size of 0 and a digest of "d" pass here, while
    // dictionary_catalog_from_text further down refuses a file of 0 bytes.
    auto read = read_dictionary_catalog(text);
    ASSERT_TRUE(read) << read.error().message();
    ASSERT_EQ(read->languages.size(), 1u);
    const auto& files = read->languages[0].files;
    ASSERT_EQ(files.size(), 2u);
    // The array form carries no keys, so position decides the field: name, url, bytes, sha256.
    EXPECT_EQ(files[0], (FilePin{"fr.aff", "u", 0, "d"}));
    // This is 2^64 - 1, the largest unsigned 64-bit value. Reading it by way of a double would
    // round it, so equality shows that the integer is kept exactly.
    EXPECT_EQ(files[1].bytes, 18446744073709551615u);
    // A whole catalogue as arrays reads the same as its object form.
    auto arrays = read_dictionary_catalog("[\"c\", [[\"fr\", \"French\", \"الفرنسية\", \"MPL\", [[\"fr.aff\", \"u\", 0, \"d\"]]]]]");
    ASSERT_TRUE(arrays) << arrays.error().message();
    EXPECT_EQ(arrays->languages[0].files[0], files[0]);
}

TEST(DictionaryCatalogRecords, RefusalsMakeTheWholeCatalogueUnreadable)
{
    // The text stops inside the first language, after its name_ar. Each case adds the remaining
    // keys and closes the language, the array and the catalogue with "}]}".
    const std::string head = "{\"source_commit\": \"c\", \"languages\": [{\"code\": \"fr\", \"name_en\": \"F\", \"name_ar\": \"ف\", ";
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"no license", head + "\"files\": []}]}"},
        {"bytes with a fraction", head + "\"license\": \"L\", \"files\": [[\"a\", \"u\", 12.5, \"d\"]]}]}"},
        {"negative bytes", head + "\"license\": \"L\", \"files\": [[\"a\", \"u\", -1, \"d\"]]}]}"},
        {"bytes with an exponent", head + "\"license\": \"L\", \"files\": [[\"a\", \"u\", 1e3, \"d\"]]}]}"},
        {"key given twice", head + "\"license\": \"L\", \"license\": \"M\", \"files\": []}]}"},
        {"short array form", head + "\"license\": \"L\", \"files\": [[\"a\", \"u\", 3]]}]}"},
        {"name of the wrong type", "{\"source_commit\": 7, \"languages\": []}"},
    };
    // A single bad record leaves no partial result. The size must also be written as a plain
    // integer: 1e3 is a whole number, 1000, and is refused all the same.
    for (const auto& c : cases)
        EXPECT_FALSE(read_dictionary_catalog(c.text)) << c.what;
}

TEST(DictionaryCatalog, ChecksCondemnTheWholeCatalogue)
{
    // The unchanged two-language catalogue has to pass first; otherwise the refusals below could
    // come from the helpers instead of the change made in each case.
    EXPECT_TRUE(dictionary_catalog_from_text(catalog({entry("fr"), entry("de")}).to_compact()));

    // Starts from a fresh valid catalogue each time and changes only the second language, "de".
    // The "fr" entry stays valid, so a refusal shows that one bad language takes the whole
    // catalogue with it.
    const auto with = [](auto change) {
        json::Value c = catalog({entry("fr"), entry("de")});
        change(*c.get("languages")->as_array()->at(1).as_object());
        return c.to_compact();
    };
    // Replaces one key of one pin of "de", with the index following the order in entry(). The
    // change is applied before the call returns, so capturing by reference is enough.
    const auto file_change = [&](std::size_t index, std::string key, json::Value value) {
        return with([&](json::Object& e) { (*e.get("files")->as_array())[index].set(key, value); });
    };
    // Most cases sit just past a limit: 67108865 is 64 * 1024 * 1024 + 1. The upper-case digest
    // has the correct 64 characters, so only its letter case is at issue, and "DE.aff" shows that
    // names are compared with case.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"39-digit commit", json::Value::object({{"source_commit", kCommit.substr(1)}, {"languages", json::Value::array()}}).to_compact()},
        {"capital letters in the commit", json::Value::object({{"source_commit", "0123456789ABCDEF0123456789abcdef01234567"}, {"languages", json::Value::array()}}).to_compact()},
        {"uppercase digest", file_change(0, "sha256", std::string(64, 'A'))},
        {"a file of 0 bytes", file_change(0, "bytes", 0)},
        {"a file of 64 MiB and one byte", file_change(0, "bytes", 67108865)},
        {"duplicated code", catalog({entry("fr"), entry("fr")}).to_compact()},
        {"address with a question mark", file_change(2, "url", prefix() + "de/README.txt?x=1")},
        {"address with a fragment", file_change(2, "url", prefix() + "de/README.txt#top")},
        {"address climbing out", file_change(2, "url", prefix() + "../other/README.txt")},
        {"address of another commit", file_change(2, "url", std::string(kDictionaryRepositoryRoot) + "/main/de/README.txt")},
        {"file name starting with a dot", file_change(2, "name", ".hidden")},
        {"file name with a slash", file_change(2, "name", "a/b")},
        {"duplicated file name", file_change(2, "name", "de.aff")},
        {"no .dic file", file_change(1, "name", "de.txt")},
        {"the .aff of another case", file_change(0, "name", "DE.aff")},
        {"empty licence", with([](json::Object& e) { e.set("license", ""); })},
        {"code starting with a dot", with([](json::Object& e) { e.set("code", ".de"); })},
        {"code of 97 bytes", with([](json::Object& e) { e.set("code", std::string(97, 'a')); })},
        {"two files", with([](json::Object& e) { e.get("files")->as_array()->pop_back(); })},
        {"seventeen files", with([&](json::Object& e) {
             // Three files are there already, so fourteen more make seventeen. Their names differ,
             // which keeps the duplicate-name check out of it.
             for (int i = 0; i < 14; ++i)
                 e.get("files")->push(pin("extra" + std::to_string(i), "x"));
         })},
        {"not JSON", "{\"source_commit\": "},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(dictionary_catalog_from_text(c.text)) << c.what;

    json::Value sixty_four = catalog({});
    json::Value sixty_five = catalog({});
    // Both catalogues receive l0 to l63; only the second gets l64. They differ by that one
    // language, which places the limit at 64 accepted and 65 refused.
    for (int i = 0; i < 65; ++i) {
        if (i < 64)
            sixty_four.get("languages")->push(entry("l" + std::to_string(i)));
        sixty_five.get("languages")->push(entry("l" + std::to_string(i)));
    }
    EXPECT_TRUE(dictionary_catalog_from_text(sixty_four.to_compact()));
    EXPECT_FALSE(dictionary_catalog_from_text(sixty_five.to_compact()));
}

TEST(DictionaryCatalog, VerifiesAnInstalledFolderAgainstItsPins)
{
    TempFolder dir;
    const auto catalogue = dictionary_catalog_from_text(catalog({entry("fr")}).to_compact());
    ASSERT_TRUE(catalogue);
    // A reference into the catalogue, which therefore has to stay alive for the rest of the test.
    const DictionaryEntry& fr = catalogue->languages[0];
    const std::string root = dir / "dictionaries";
    const std::string folder = root + "/fr";
    // A language whose folder does not exist is not installed, and neither is one for which there
    // is no dictionaries folder at all. Damaged needs something on disk that fails the check.
    EXPECT_EQ(dictionary_install_state(fr, root), DictionaryInstallState::NotInstalled);
    EXPECT_EQ(dictionary_install_state(fr, std::nullopt), DictionaryInstallState::NotInstalled);

    write(folder + "/fr.aff", "SET UTF-8\n");
    write(folder + "/fr.dic", "1\nchat\n");
    EXPECT_EQ(dictionary_install_state(fr, root), DictionaryInstallState::Damaged);  // README missing
    write(folder + "/README.txt", "read me\n");
    // Only pinned files are compared, so an additional file does not spoil the installation.
    write(folder + "/extra.txt", "not pinned");
    EXPECT_EQ(dictionary_install_state(fr, root), DictionaryInstallState::Installed);

    // One byte more, even though the first bytes hash as pinned.
    write(folder + "/fr.dic", "1\nchat\nX");
    EXPECT_FALSE(verify_dictionary_files(fr, folder));
    write(folder + "/fr.dic", "1\nchaT\n");  // same size, other content
    EXPECT_FALSE(verify_dictionary_files(fr, folder));
    // Puts the right content back and confirms it, so the link below is the only thing wrong when
    // the next check fails.
    write(folder + "/fr.dic", "1\nchat\n");
    EXPECT_TRUE(verify_dictionary_files(fr, folder));

    // A file that is a link to the right content does not count.
    write(dir / "elsewhere/README.txt", "read me\n");
    // The name has to be free first, because create_symlink throws when the path already exists.
    fs::remove(folder + "/README.txt");
    fs::create_symlink(dir / "elsewhere/README.txt", folder + "/README.txt");
    EXPECT_FALSE(verify_dictionary_files(fr, folder));
    // The link goes before the file is written again. Writing through it would only rewrite the
    // target elsewhere and leave the link in place.
    fs::remove(folder + "/README.txt");
    write(folder + "/README.txt", "read me\n");

    // The dictionaries folder reached through a link (a linked home folder) never verifies.
    fs::create_directory_symlink(root, dir / "linked");
    // The files are intact and verify through the real path; only the way to them differs.
    EXPECT_FALSE(verify_dictionary_files(fr, dir / "linked/fr"));
    EXPECT_EQ(dictionary_install_state(fr, dir / "linked"), DictionaryInstallState::Damaged);
}

TEST(DictionaryCatalog, SmallOperations)
{
    // The first byte shows that leading zeros are kept, two digits for each byte, and the second
    // that letters come out in lower case.
    const std::uint8_t bytes[] = {0x00, 0xAB, 0x10};
    EXPECT_EQ(hex_lower(bytes), "00ab10");
    EXPECT_EQ(hex_lower({}), "");

    using namespace std::chrono;
    // The time is passed in, so no test has to wait. A cancel wins over an expired wait, 60
    // seconds exactly already counts as expired, and 59.9 seconds does not. A second time earlier
    // than the first is not taken for a long wait.
    const auto t0 = steady_clock::now();
    EXPECT_EQ(download_check(true, t0, t0 + seconds(61)), DictionaryOutcome::Cancelled);
    EXPECT_EQ(download_check(false, t0, t0 + seconds(60)), DictionaryOutcome::Network);
    EXPECT_EQ(download_check(false, t0, t0 + milliseconds(59900)), DictionaryOutcome::Done);
    EXPECT_EQ(download_check(false, t0, t0 - seconds(120)), DictionaryOutcome::Done);

    TempFolder dir;
    write(dir / "file", "x");
    fs::create_symlink(dir / "file", dir / "link");
    EXPECT_TRUE(is_not_symlink(dir / "file"));
    EXPECT_FALSE(is_not_symlink(dir / "link"));
    // A path with nothing behind it passes, so a destination that has not been created yet is not
    // mistaken for a link.
    EXPECT_TRUE(is_not_symlink(dir / "missing"));

    EXPECT_EQ(dictionary_outcome_text(DictionaryOutcome::Done, DictionaryOperation::Download), "Dictionary installed.");
    EXPECT_EQ(dictionary_outcome_text(DictionaryOutcome::Done, DictionaryOperation::Removal), "Dictionary removed.");
    EXPECT_EQ(dictionary_outcome_text(DictionaryOutcome::Busy, DictionaryOperation::Removal),
              "A dictionary download is already running.");
}

TEST(ProofingFolders, FollowTheEnvironment)
{
    {
        // With both variables set, XDG_DATA_HOME wins and HOME plays no part in the result.
        EnvValue data("XDG_DATA_HOME", "/data");
        EnvValue home("HOME", "/home/u");
        EXPECT_EQ(packs_folder(), "/data/calvera/proofing/packs");
        EXPECT_EQ(product_data_folder(), "/data/calvera");
        EXPECT_EQ(dictionaries_folder(), "/data/calvera/proofing/dictionaries");
    }
    {
        // An empty value counts as unset and falls back to .local/share under HOME, instead of
        // giving a path that starts at the root.
        EnvValue data("XDG_DATA_HOME", "");
        EnvValue home("HOME", "/home/u");
        EXPECT_EQ(packs_folder(), "/home/u/.local/share/calvera/proofing/packs");
        EXPECT_EQ(dictionaries_folder(), "/home/u/.local/share/calvera/proofing/dictionaries");
    }
    {
        // With neither variable there is no folder at all, and callers must handle the empty
        // result.
        EnvValue data("XDG_DATA_HOME", std::nullopt);
        EnvValue home("HOME", std::nullopt);
        EXPECT_FALSE(packs_folder());
        EXPECT_FALSE(product_data_folder());
        EXPECT_FALSE(dictionaries_folder());
    }
}

TEST(DictionaryLock, OneHolderPerLanguageAcrossThreadsAndProcesses)
{
    TempFolder dir;
    // Nothing here creates this folder or its parent, yet the lock file is found in it below:
    // taking a lock makes the missing folders.
    const std::string root = dir / "a/dictionaries";
    auto fr = lock_dictionary(root, "fr");
    ASSERT_TRUE(std::holds_alternative<DictionaryLock>(fr));
    EXPECT_TRUE(fs::exists(root + "/.fr.lock"));

    // Done is neither of the expected results, so the checks cannot pass on the starting values.
    // Both variables live outside the thread, which keeps the "de" lock after the thread has
    // ended.
    std::variant<DictionaryLock, DictionaryOutcome> other_fr = DictionaryOutcome::Done;
    std::variant<DictionaryLock, DictionaryOutcome> other_de = DictionaryOutcome::Done;
    // The lock also excludes another thread of the same process, and it is per language: "fr" is
    // busy while "de" is free. Joining at once means the results are read only after they are
    // written.
    std::thread([&] {
        other_fr = lock_dictionary(root, "fr");
        other_de = lock_dictionary(root, "de");
    }).join();
    EXPECT_EQ(std::get<DictionaryOutcome>(other_fr), DictionaryOutcome::Busy);
    EXPECT_TRUE(std::holds_alternative<DictionaryLock>(other_de));

    // Another process is refused while we hold it.
    const pid_t child = ::fork();
    // The child reports through its exit status, since a failed expectation in it would not reach
    // the parent. It leaves with _exit so that it neither runs the remaining tests nor the cleanup
    // of the temporary folder it shares with the parent.
    if (child == 0) {
        auto got = lock_dictionary(root, "fr");
        ::_exit(std::holds_alternative<DictionaryOutcome>(got) &&
                        std::get<DictionaryOutcome>(got) == DictionaryOutcome::Busy
                    ? 0
                    : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // WIFEXITED comes first because the exit status has a meaning only when the child ended
    // normally and not by a signal.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    std::get<DictionaryLock>(fr).release();
    EXPECT_TRUE(std::holds_alternative<DictionaryLock>(lock_dictionary(root, "fr")));
    EXPECT_TRUE(fs::exists(root + "/.fr.lock"));  // the file stays

    // A code that could lead outside the folder or hide a name is refused as Storage, not Busy:
    // waiting and trying again would not help.
    for (std::string_view bad : {"", ".fr", "f/r", "../fr"})
        EXPECT_EQ(std::get<DictionaryOutcome>(lock_dictionary(root, bad)), DictionaryOutcome::Storage) << bad;
    // The lock file itself may not be a link. This one points to a path that does not exist, and
    // it is refused rather than followed.
    fs::create_symlink(dir / "elsewhere", root + "/.it.lock");
    EXPECT_EQ(std::get<DictionaryOutcome>(lock_dictionary(root, "it")), DictionaryOutcome::Storage);
    // The same folder accepted locks under its real path a moment ago. "es" has no lock yet, so
    // the refusal comes from the link and not from another holder.
    fs::create_directory_symlink(root, dir / "linked");
    EXPECT_EQ(std::get<DictionaryOutcome>(lock_dictionary(dir / "linked", "es")), DictionaryOutcome::Storage);
}

TEST(StaleStaging, LeftoversGoUnlessTheirLocaleIsLocked)
{
    TempFolder dir;
    for (const char* name : {".de.partial", ".fr.old-42", ".it.removing-7", "de"})
        fs::create_directories(dir / name);
    // A file inside makes the folder non-empty, so the cleanup has to remove it with its content.
    write(dir / ".de.partial/de.aff", "x");
    // .fr.lock is a plain empty file that nobody holds, and its presence is enough to keep
    // .fr.old-42. .de.lock.bak is not a lock name and does not protect .de.partial.
    for (const char* name : {".fr.lock", ".notes", ".de.lock.bak"})
        write(dir / name, "");
    clean_stale_staging(dir.path());
    // Only .de.partial and .it.removing-7 are gone. The finished "de" folder and the unrelated dot
    // file are left alone.
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{".de.lock.bak", ".fr.lock", ".fr.old-42", ".notes", "de"}));
    clean_stale_staging(dir / "missing");  // nothing to list: nothing happens
}

}
}
