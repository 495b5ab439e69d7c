/*
 * Follows optional proofing languages through their whole life: found on disk, downloaded, used
 * for spelling and removed again. A fixture points the data folder at a temporary directory, and
 * small helpers build catalogues whose sizes and digests come from the very contents they serve or
 * install. OptionalLanguages joins the catalogue table with a cached scan of the packs and
 * dictionaries folders, and installing or removing refreshes that scan. Pack installs run as
 * background jobs and engines answer late, so the tests poll for results. Tests that need a real
 * Hunspell dictionary skip when it is not installed.
 */
#include "proof/optional_languages.h"

#include "base/sha256.h"
#include "proof/hunspell/hunspell_languages.h"
#include "proof/paragraph_spelling.h"
#include "proof/proofing_folders.h"
#include "proof/proofing_generation.h"

#include "../support/env_value.h"
#include "../support/in_child_process.h"
#include "../support/pack_server.h"
#include "../support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace calvera::proof {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using hunspell::Verdict;
using testing_support::EnvValue;
using testing_support::TempFolder;

// Catalogue pins are computed from the contents with this, so a served file that differs by a
// single byte no longer matches its record.
std::string digest_of(std::string_view text)
{
    return base::sha256_hex(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::string read(const std::string& path)
{
    // A missing file reads as an empty string; the tests that need a system dictionary use that to
    // decide whether to skip.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Every entry of a folder, hidden ones included, sorted; none for a missing folder.
std::vector<std::string> entries_of(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void write(const std::string& path, std::string_view content)
{
    fs::create_directories(fs::path(path).parent_path());
    // The stream is a temporary, so the file is flushed and closed when this statement ends,
    // before any code looks at it.
    std::ofstream(path, std::ios::binary) << content;
}

template <typename Done>
bool eventually(Done done, std::chrono::seconds limit = 30s)
{
    // The steady clock keeps the limit right even if the system time is changed during the run.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (done())
            return true;
        std::this_thread::sleep_for(2ms);
    }
    // One last look after the deadline, so a condition that came true during the final sleep still
    // counts.
    return done();
}

// A pack of two small files and their contents.
struct SmallPack {
    std::string locale;
    // The map is sorted by name, which puts "br.aff" before "br.dic" in the record. The cancelling
    // test relies on that download order.
    std::map<std::string, std::string> contents;
    PackEntry entry(bool offered = true, std::string route = {}) const
    {
        PackEntry p;
        p.locale = locale;
        // Without a route of its own, a pack is reached by its locale.
        p.route = route.empty() ? locale : route;
        p.name_en = locale;
        p.name_ar = locale;
        p.spdx = "MPL-2.0";
        p.offered = offered;
        for (const auto& [name, content] : contents) {
            p.files.push_back({name, content.size(), digest_of(content)});
            p.size += content.size();
        }
        return p;
    }
    // Puts the files where an installation would leave them. Without "pack.json" the scan must not
    // count the folder as installed, which the "ca" pack shows.
    void install_by_hand(const std::string& packs, bool with_record = true) const
    {
        for (const auto& [name, content] : contents)
            write(packs + "/" + locale + "/" + name, content);
        if (with_record)
            write(packs + "/" + locale + "/pack.json", "{}");
    }
};

SmallPack small(std::string locale)
{
    return {locale, {{locale + ".aff", "SET UTF-8\n"}, {locale + ".dic", "1\nword\n"}}};
}

DictionaryEntry dictionary_entry(std::string code, const std::map<std::string, std::string>& contents,
                                 std::string_view repository = kDictionaryRepositoryRoot)
{
    DictionaryEntry e{code, code, code, "GPL-2.0-only", {}};
    // The address is root, commit, code and file name. The commit of forty letters "a" has to be
    // the same one that the test catalogues carry.
    for (const auto& [name, content] : contents)
        e.files.push_back({name, std::string(repository) + "/" + std::string(40, 'a') + "/" + code + "/" + name,
                           content.size(), digest_of(content)});
    return e;
}

std::map<std::string, std::string> small_dictionary(const std::string& code)
{
    return {{code + ".aff", "SET UTF-8\n"}, {code + ".dic", "1\nord\n"}, {"README.txt", "about\n"}};
}

class OptionalLanguagesTest : public ::testing::Test {
protected:
    // Members are constructed in this order, and the data folder setting and both paths below read
    // m_dir, so it has to stay first.
    TempFolder m_dir;
    EnvValue m_data{"XDG_DATA_HOME", m_dir.path()};
    std::string m_packs = m_dir / "calvera/proofing/packs";
    std::string m_dictionaries = m_dir / "calvera/proofing/dictionaries";
};

TEST_F(OptionalLanguagesTest, TheScanCountsVerifiedOfferedPacksAndCatalogueDictionaries)
{
    const SmallPack br = small("br"), es_mx = small("es-MX"), fr = small("fr"), pt_br = small("pt-br"), ca = small("ca");
    // Indexes follow this order: br 0, es-MX 1, fr 2, pt-br 3, ca 4. The dictionaries come after
    // them, sv at 5 and de at 6, and later checks use these numbers directly.
    PackCatalog packs{"https://packs.example/v1/", {br.entry(), es_mx.entry(false, "es"), fr.entry(), pt_br.entry(true, "pt"), ca.entry()}};
    DictionaryCatalog dictionaries{std::string(40, 'a'),
                                   {dictionary_entry("fr", small_dictionary("fr")), dictionary_entry("sv", small_dictionary("sv")),
                                    dictionary_entry("de", small_dictionary("de"))}};
    const LanguageTable table = build_language_table(packs, dictionaries);
    ASSERT_EQ(table.entries.size(), 7u);  // "fr" of the dictionaries is already listed
    EXPECT_EQ(table.entries[5].locale, "sv");
    EXPECT_FALSE(table.entries[5].offered);
    // The three files of the small dictionary: 10 bytes of affix data, 6 of words and 6 of readme.
    EXPECT_EQ(table.entries[5].size, 10u + 6u + 6u);

    br.install_by_hand(m_packs);
    es_mx.install_by_hand(m_packs);  // not offered
    fr.install_by_hand(m_packs);
    pt_br.install_by_hand(m_packs);
    ca.install_by_hand(m_packs, false);  // no pack.json
    write(m_packs + "/sv/sv.aff", "SET UTF-8\n");  // a catalogue dictionary in the packs folder
    // The "fr" dictionary is put beside the "fr" pack, and the result must still list the language
    // only once.
    for (const std::string code : {"fr", "sv"}) {
        for (const auto& [name, content] : small_dictionary(code))
            write(m_dictionaries + "/" + code + "/" + name, content);
    }

    OptionalLanguages languages(table, dictionaries);
    EXPECT_EQ(languages.installed_languages(), (std::vector<std::string>{"br", "fr", "pt-br", "sv"}));
    EXPECT_TRUE(languages.is_language_installed("pt-br"));
    // The installed check compares the locale exactly, unlike the lookups by route and tag below,
    // which ignore case.
    EXPECT_FALSE(languages.is_language_installed("PT-BR"));
    EXPECT_FALSE(languages.is_language_installed("es-MX"));
    EXPECT_FALSE(languages.is_language_installed("ca"));
    EXPECT_FALSE(languages.is_language_installed("de"));

    // The pack keeps its route before the dictionary of the same language.
    EXPECT_EQ(languages.language_index_for_route("fr"), 2);
    EXPECT_EQ(languages.language_index_for_route("FR"), 2);
    EXPECT_EQ(languages.language_index_for_route("sv"), 5);
    EXPECT_FALSE(languages.language_index_for_route(""));
    // The route "es" belongs to a pack that is not offered, so its files on disk do not make it
    // reachable.
    EXPECT_FALSE(languages.language_index_for_route("es"));
    // The tag matches the locale "pt-br" once case and separator are evened out; "pt-PT" has no
    // such match and falls back to its language part.
    EXPECT_EQ(languages.language_index_for_tag("pt_BR"), 3);
    EXPECT_EQ(languages.language_index_for_tag("pt-PT"), 3);  // by the route "pt"
    EXPECT_EQ(languages.language_index_for_tag("fr-CA"), 2);
    EXPECT_FALSE(languages.language_index_for_tag("de-DE"));

    // An index one past the table is answered like an unknown word rather than being an error.
    EXPECT_EQ(languages.check_optional_word(table.entries.size(), "word"), Verdict::NotKnown);
    EXPECT_EQ(languages.check_optional_word(4, "word"), Verdict::NotKnown);  // "ca" is not installed
    EXPECT_TRUE(languages.optional_word_suggestions(4, "wrod", 5).empty());

    // The scan is kept until it is invalidated, which also moves the proofing generation.
    fs::remove_all(m_packs + "/br");
    EXPECT_TRUE(languages.is_language_installed("br"));
    // Taken before the call, so the comparison shows that the invalidation itself moved the
    // generation on, which tells holders of older results that they are stale.
    const auto generation = proofing_generation();
    languages.invalidate_installed_languages();
    EXPECT_GT(proofing_generation(), generation);
    EXPECT_FALSE(languages.is_language_installed("br"));
}

TEST_F(OptionalLanguagesTest, NoDataFolderMeansNothingInstalledAndNoEngine)
{
    // Both variables have to go, since the data folder is otherwise derived from HOME.
    EnvValue data("XDG_DATA_HOME", std::nullopt);
    EnvValue home("HOME", std::nullopt);
    const SmallPack br = small("br");
    OptionalLanguages languages(build_language_table(PackCatalog{"https://p", {br.entry()}}, std::nullopt), std::nullopt);
    EXPECT_TRUE(languages.installed_languages().empty());
    EXPECT_EQ(languages.hunspell_engine_for("br"), nullptr);
    // The pack is in the catalogue and offered, so the start gets as far as needing a folder and
    // fails there.
    EXPECT_EQ(languages.start_pack_install("br"), packs::PackOutcome::Storage);
    EXPECT_EQ(languages.remove_dictionary("br"), DictionaryOutcome::Integrity);  // no catalogue
}

TEST(CheckableWord, WhatAnOptionalEngineIsAskedAbout)
{
    // The limit of 64 counts characters, not bytes. A word needs a letter, and apostrophes are
    // allowed within it; digits, dots, spaces and control characters rule it out.
    const struct {
        std::string text;
        bool checkable;
    } cases[] = {
        {"", false},
        {std::string(65, 'a'), false},
        {std::string(64, 'a'), true},
        {"abc1", false},
        {"a.b", false},
        {"x y", false},
        {"123", false},
        {"l'eau", true},
        {"don\u2019t", true},
        {"na\u00EFve", true},
        {"\u0441\u043B\u043E\u0432\u043E", true},  // слово
        {"'", false},
        {"a\u00B2", false},  // a numeric character
        {"tab\there", false},
        {"a\u0085b", false},  // a C1 control
        {"\u00E9t\u00E9", true},
        // 64 characters of two bytes each fit; 65 do not.
        {[] { std::string s; for (int i = 0; i < 64; ++i) s += "\u00E9"; return s; }(), true},
        {[] { std::string s; for (int i = 0; i < 65; ++i) s += "\u00E9"; return s; }(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(checkable_word(c.text), c.checkable) << c.text;
}

// The real dictionaries of this machine, served by the stand-in pack service, installed as a pack
// and checked through the real Hunspell program; then removed again.
TEST_F(OptionalLanguagesTest, APackFromTheServiceIsInstalledCheckedAndRemoved)
{
    const std::string aff = read("/usr/share/hunspell/fr.aff");
    const std::string dic = read("/usr/share/hunspell/fr.dic");
    if (aff.empty() || dic.empty())
        GTEST_SKIP() << "the French Hunspell dictionary is not installed";
    const std::map<std::string, std::string> contents = {
        {"fr.aff", aff}, {"fr.dic", dic}, {"license", "MPL-2.0\n"}, {"readme.md", "French\n"}};
    SmallPack fr{"fr", contents};
    testing_support::PackServer server;
    for (const auto& [name, content] : contents)
        server.set("/packs/proofing/v1/fr/" + name, {200, content});
    // The second entry is never served: it is in the table but not offered, so its start has to be
    // refused before any request.
    PackCatalog catalog{server.url("/packs/proofing/v1/"), {fr.entry(), small("es-MX").entry(false, "es")}};
    packs::HttpClient client;
    // The test server speaks plain HTTP on this machine, which the client refuses without this
    // exception.
    client.allow_loopback_http = true;
    client.connect_timeout_ms = 2000;
    client.stall_timeout_ms = 2000;
    OptionalLanguages languages(build_language_table(catalog, std::nullopt), std::nullopt, client);
    // The root loses its trailing slash, so that file paths can be joined to it with one.
    EXPECT_EQ(languages.pack_download_root(), server.url("/packs/proofing/v1"));
    EXPECT_FALSE(languages.is_language_installed("fr"));

    EXPECT_EQ(languages.start_pack_install("es-MX"), packs::PackOutcome::NotAvailable);
    EXPECT_EQ(languages.start_pack_install("xx"), packs::PackOutcome::NotAvailable);
    // A refused start leaves no job behind, so there is no status to show.
    EXPECT_EQ(languages.pack_install_status("es-MX").state, PackInstallStatus::State::None);

    // Done means here that the job was started. Its real result comes later through the status.
    ASSERT_EQ(languages.start_pack_install("fr"), packs::PackOutcome::Done);
    ASSERT_TRUE(eventually([&] { return languages.pack_install_status("fr").state != PackInstallStatus::State::Running; }));
    const PackInstallStatus done = languages.pack_install_status("fr");
    ASSERT_EQ(done.state, PackInstallStatus::State::Succeeded) << static_cast<int>(done.outcome);
    // Progress counts bytes over all the files, so at the end it equals the sum of the four sizes.
    EXPECT_EQ(done.done, fr.entry().size);
    EXPECT_EQ(done.total, fr.entry().size);
    EXPECT_EQ(entries_of(m_packs), (std::vector<std::string>{"fr"}));  // no lock or staging left
    EXPECT_EQ(read(m_packs + "/fr/pack.json"), pack_json_text(fr.entry()));

    // Found without a restart, and checked by the real program.
    EXPECT_TRUE(languages.is_language_installed("fr"));
    const auto index = languages.language_index_for_tag("fr-FR");
    ASSERT_TRUE(index);
    // The engine starts in the background and the first calls return NotKnown, so the same word is
    // asked again until a verdict comes. On a timeout the caller sees NotKnown and its check
    // fails.
    const auto settled = [&](std::string_view word) {
        Verdict v = Verdict::NotKnown;
        (void)eventually([&] { return (v = languages.check_optional_word(*index, word)) != Verdict::NotKnown; });
        return v;
    };
    EXPECT_EQ(settled("bonjour"), Verdict::Correct);
    EXPECT_EQ(settled("maison"), Verdict::Correct);
    EXPECT_EQ(settled("bonjuor"), Verdict::Misspelled);
    const auto suggestions = languages.optional_word_suggestions(*index, "bonjuor", 5);
    EXPECT_NE(std::find(suggestions.begin(), suggestions.end(), "bonjour"), suggestions.end());
    EXPECT_LE(suggestions.size(), 5u);
    EXPECT_EQ(languages.check_optional_word(*index, "Jean-Pierre2"), Verdict::NotKnown);  // never sent

    // A second start replaces the finished job; clearing forgets it.
    languages.clear_pack_install("fr");
    EXPECT_EQ(languages.pack_install_status("fr").state, PackInstallStatus::State::None);

    EXPECT_EQ(languages.remove_pack("fr"), packs::PackOutcome::Done);
    EXPECT_FALSE(languages.is_language_installed("fr"));
    // The index still points at the same table row after the removal; it is the missing
    // installation that takes the verdict away.
    EXPECT_EQ(languages.check_optional_word(*index, "bonjour"), Verdict::NotKnown);
    EXPECT_EQ(entries_of(m_packs), std::vector<std::string>{});
    // Removing twice is not an error, whereas a locale outside the table is refused.
    EXPECT_EQ(languages.remove_pack("fr"), packs::PackOutcome::Done);  // nothing installed
    EXPECT_EQ(languages.remove_pack("xx"), packs::PackOutcome::NotAvailable);
}

TEST_F(OptionalLanguagesTest, AFailedInstallationLeavesTheOldPackAndNoLeftovers)
{
    SmallPack br = small("br");
    testing_support::PackServer server;
    server.set("/v1/br/br.aff", {200, br.contents["br.aff"]});
    // The record keeps the size and digest of the proper contents, so this longer answer breaks
    // the pin after the first file has already arrived whole.
    server.set("/v1/br/br.dic", {200, br.contents["br.dic"] + "x"});  // one byte past the pin
    packs::HttpClient client;
    client.allow_loopback_http = true;
    client.stall_timeout_ms = 2000;
    PackEntry record = br.entry();
    OptionalLanguages languages(build_language_table(PackCatalog{server.url("/v1"), {record, small("ca").entry()}}, std::nullopt),
                                std::nullopt, client);
    br.install_by_hand(m_packs);  // an older installation of the same pack
    // A staging folder from an interrupted run must neither block a new installation nor survive
    // it. entries_of() lists hidden names, so a leftover would show below.
    write(m_packs + "/.br.partial/br.aff", "left by a crash");
    ASSERT_TRUE(languages.is_language_installed("br"));

    // Runs one installation to its end. The old job is cleared first, so that the status returned
    // belongs to this run and not to the one before.
    const auto run = [&](std::string_view locale) {
        languages.clear_pack_install(locale);
        EXPECT_EQ(languages.start_pack_install(locale), packs::PackOutcome::Done);
        EXPECT_TRUE(eventually([&] { return languages.pack_install_status(locale).state != PackInstallStatus::State::Running; }));
        return languages.pack_install_status(locale);
    };
    const PackInstallStatus longer = run("br");
    EXPECT_EQ(longer.state, PackInstallStatus::State::Failed);
    EXPECT_EQ(longer.outcome, packs::PackOutcome::Integrity);
    EXPECT_EQ(entries_of(m_packs), std::vector<std::string>{"br"});
    // The first file was good and the second was not, yet neither may reach the installed folder:
    // it is replaced whole or left as it was.
    EXPECT_EQ(read(m_packs + "/br/br.dic"), br.contents["br.dic"]);
    EXPECT_TRUE(languages.is_language_installed("br"));

    const PackInstallStatus missing = run("ca");  // the server has no such files
    // A file the server lacks counts as a network failure, not as a broken pin.
    EXPECT_EQ(missing.outcome, packs::PackOutcome::Network);
    EXPECT_EQ(entries_of(m_packs), std::vector<std::string>{"br"});

    // Only HTTPS addresses, for a client that does not make the loopback exception.
    OptionalLanguages strict(build_language_table(PackCatalog{server.url("/v1"), {record}}, std::nullopt), std::nullopt);
    // The temporary control object lives until the end of the full expression, which covers this
    // direct, blocking call.
    EXPECT_EQ(strict.install_pack(strict.table().entries[0], server.url("/v1"), m_packs, *std::make_unique<packs::DownloadControl>()),
              packs::PackOutcome::AddressNotAllowed);
}

TEST_F(OptionalLanguagesTest, OneJobPerPackAndCancellingKeepsTheOldPack)
{
    SmallPack br = small("br");
    testing_support::PackServer server;
    server.set("/v1/br/br.aff", {200, br.contents["br.aff"]});
    server.set("/v1/br/br.dic", {200, br.contents["br.dic"], "", 0, 3000});  // the last file stalls
    packs::HttpClient client = proofing_pack_client();
    client.allow_loopback_http = true;
    // This locale and the next one break the rules for folder names, one by its underscore and the
    // other by its length.
    PackEntry underscore = small("es_ES").entry();
    PackEntry long_name = small("abcdefgh-ijklmnop").entry();  // 17 bytes
    OptionalLanguages languages(build_language_table(PackCatalog{server.url("/v1"), {br.entry(), underscore, long_name}},
                                                     std::nullopt),
                                std::nullopt, client);
    br.install_by_hand(m_packs);
    const std::string old_dic = m_packs + "/br/br.dic";
    // The content differs from what the server offers, so reading it back shows whether the old
    // file was kept or replaced.
    write(old_dic, "1\nold\n");  // an older installation, whatever its content

    ASSERT_EQ(languages.start_pack_install("br"), packs::PackOutcome::Done);
    // Waiting until the 10 bytes of the first file are in places the job inside the stalled second
    // file, so the busy check and the cancelling both meet a running download.
    ASSERT_TRUE(eventually([&] { return languages.pack_install_status("br").done >= br.contents["br.aff"].size(); }));
    EXPECT_EQ(languages.pack_install_status("br").state, PackInstallStatus::State::Running);
    EXPECT_EQ(languages.start_pack_install("br"), packs::PackOutcome::Busy);
    // This only asks the job to stop; the wait below sees it end.
    languages.cancel_pack_install("br");
    ASSERT_TRUE(eventually([&] { return languages.pack_install_status("br").state != PackInstallStatus::State::Running; }));
    EXPECT_EQ(languages.pack_install_status("br").outcome, packs::PackOutcome::Cancelled);
    EXPECT_EQ(read(old_dic), "1\nold\n");
    EXPECT_EQ(entries_of(m_packs), std::vector<std::string>{"br"});

    // Records the installation refuses end their jobs with "not available".
    for (const std::string locale : {"es_ES", "abcdefgh-ijklmnop"}) {
        // The start accepts these locales because they are offered in the table. The refusal
        // happens inside the job and has to be read from its status.
        ASSERT_EQ(languages.start_pack_install(locale), packs::PackOutcome::Done) << locale;
        ASSERT_TRUE(eventually([&] { return languages.pack_install_status(locale).state != PackInstallStatus::State::Running; }));
        EXPECT_EQ(languages.pack_install_status(locale).outcome, packs::PackOutcome::NotAvailable) << locale;
    }
    EXPECT_EQ(entries_of(m_packs), std::vector<std::string>{"br"});
}

// The catalogue's files served by a stand-in of the dictionary repository: the download installs
// the language whole or not at all, under its lock, and the real Hunspell program then spells it.
TEST_F(OptionalLanguagesTest, ACatalogueDictionaryIsDownloadedWholeOrNotAtAll)
{
    const std::string aff = read("/usr/share/hunspell/de_DE.aff");
    const std::string dic = read("/usr/share/hunspell/de_DE.dic");
    if (aff.empty() || dic.empty())
        GTEST_SKIP() << "the German Hunspell dictionary is not installed";
    testing_support::PackServer server;
    const std::string repository = server.url("/dictionaries");
    const std::map<std::string, std::string> de_files = {{"de.aff", aff}, {"de.dic", dic}, {"README.txt", "Deutsch\n"}};
    const std::string commit(40, 'a');
    for (const auto& [name, content] : de_files)
        server.set("/dictionaries/" + commit + "/de/" + name, {200, content});
    const std::map<std::string, std::string> fr_files = small_dictionary("fr");
    // One extra byte in "fr.dic" alone, while its record is built below from the unchanged
    // contents.
    for (const auto& [name, content] : fr_files)
        server.set("/dictionaries/" + commit + "/fr/" + name, {200, name == "fr.dic" ? content + "x" : content});
    // All three are in the catalogue, but only "de" can succeed: "fr" breaks its pin, and nothing
    // is served for "it".
    DictionaryCatalog dictionaries{commit, {dictionary_entry("de", de_files, repository), dictionary_entry("fr", fr_files, repository),
                                            dictionary_entry("it", small_dictionary("it"), repository)}};
    // The addresses must lie under the repository root, so the test root has to be passed in place
    // of the default one.
    ASSERT_TRUE(is_usable_dictionary_catalog(dictionaries, repository));
    packs::HttpClient client;
    client.allow_loopback_http = true;
    client.stall_timeout_ms = 2000;
    OptionalLanguages languages(build_language_table(std::nullopt, dictionaries), dictionaries, client);

    packs::DownloadControl control;
    EXPECT_EQ(languages.download_dictionary("sv", control), DictionaryOutcome::Integrity);  // not in the catalogue
    {
        // The block limits how long the lock is held. It has to be released before the downloads
        // below, which would otherwise report Busy as well.
        auto held = lock_dictionary(m_dictionaries, "de");
        EXPECT_EQ(languages.download_dictionary("de", control), DictionaryOutcome::Busy);
    }
    // A cancel set beforehand stops the download before the language folder appears. The flag is
    // not cleared by the call, so it is reset by hand before the control is used again.
    control.cancel = true;
    EXPECT_EQ(languages.download_dictionary("de", control), DictionaryOutcome::Cancelled);
    EXPECT_FALSE(fs::exists(m_dictionaries + "/de"));
    control.cancel = false;

    const auto generation = proofing_generation();
    ASSERT_EQ(languages.download_dictionary("de", control), DictionaryOutcome::Done);
    EXPECT_GT(proofing_generation(), generation);
    // The lock file stays beside the language folder after the download, unlike a pack
    // installation, which leaves only the pack.
    EXPECT_EQ(entries_of(m_dictionaries), (std::vector<std::string>{".de.lock", "de"}));
    EXPECT_TRUE(languages.is_language_installed("de"));
    // Index 0 is "de", since the table was built from the dictionaries alone and in their order.
    Verdict v = Verdict::NotKnown;
    (void)eventually([&] { return (v = languages.check_optional_word(0, "Haus")) != Verdict::NotKnown; });
    EXPECT_EQ(v, Verdict::Correct);

    // A file one byte past its pin: nothing is installed, and an older folder stays as it was.
    write(m_dictionaries + "/fr/fr.aff", "older");
    EXPECT_EQ(languages.download_dictionary("fr", control), DictionaryOutcome::Integrity);
    // The folder holds a single made-up file, so any partial copy of the new files would be
    // noticed.
    EXPECT_EQ(read(m_dictionaries + "/fr/fr.aff"), "older");
    EXPECT_EQ(entries_of(m_dictionaries), (std::vector<std::string>{".de.lock", ".fr.lock", "de", "fr"}));
    // A file the server does not have.
    EXPECT_EQ(languages.download_dictionary("it", control), DictionaryOutcome::Network);
    EXPECT_FALSE(fs::exists(m_dictionaries + "/it"));
    EXPECT_EQ(dictionary_outcome_text(DictionaryOutcome::Network, DictionaryOperation::Download),
              "Dictionary download failed: network error. Try again.");
}

TEST_F(OptionalLanguagesTest, ACatalogueDictionaryIsCheckedThroughItsEngineAndRemovedUnderItsLock)
{
    // Debian names its German dictionary de_DE; installed as the catalogue's "de", only the
    // dictionaries folder holds a "de" pair.
    const std::string aff = read("/usr/share/hunspell/de_DE.aff");
    const std::string dic = read("/usr/share/hunspell/de_DE.dic");
    if (aff.empty() || dic.empty())
        GTEST_SKIP() << "the German Hunspell dictionary is not installed";
    const std::map<std::string, std::string> de_files = {{"de.aff", aff}, {"de.dic", dic}, {"README.txt", "Deutsch\n"}};
    DictionaryCatalog dictionaries{std::string(40, 'a'),
                                   {dictionary_entry("de", de_files), dictionary_entry("fr", small_dictionary("fr")),
                                    dictionary_entry("it", small_dictionary("it"))}};
    ASSERT_TRUE(is_usable_dictionary_catalog(dictionaries));
    // Written by hand without a "pack.json": in the dictionaries folder the catalogue's own files
    // are enough to count as installed.
    for (const auto& [name, content] : de_files)
        write(m_dictionaries + "/de/" + name, content);
    OptionalLanguages languages(build_language_table(std::nullopt, dictionaries), dictionaries);
    ASSERT_EQ(languages.installed_languages(), std::vector<std::string>{"de"});
    const auto index = languages.language_index_for_tag("de-AT");
    ASSERT_EQ(index, 0);
    const auto settled = [&](std::string_view word) {
        Verdict v = Verdict::NotKnown;
        (void)eventually([&] { return (v = languages.check_optional_word(*index, word)) != Verdict::NotKnown; });
        return v;
    };
    EXPECT_EQ(settled("Haus"), Verdict::Correct);
    EXPECT_EQ(settled("Strassenbahnn"), Verdict::Misspelled);

    // Not in the catalogue: refused even though a folder of that name exists.
    write(m_dictionaries + "/sv/sv.aff", "x");
    // The catalogue decides what may be deleted, so a name outside it never reaches the file
    // system.
    EXPECT_EQ(languages.remove_dictionary("sv"), DictionaryOutcome::Integrity);
    EXPECT_TRUE(fs::exists(m_dictionaries + "/sv/sv.aff"));

    // A linked language folder is left alone, and so is its target.
    write(m_dir / "elsewhere/fr.aff", "x");
    // A removal that followed the link would delete files outside the data folder. Both the link
    // and the file behind it are checked, as losing either would be wrong.
    fs::create_directory_symlink(m_dir / "elsewhere", m_dictionaries + "/fr");
    EXPECT_EQ(languages.remove_dictionary("fr"), DictionaryOutcome::Storage);
    EXPECT_TRUE(fs::is_symlink(m_dictionaries + "/fr"));
    EXPECT_TRUE(fs::exists(m_dir / "elsewhere/fr.aff"));

    // While another holds the lock of "de", its removal is refused and that of "it" goes on.
    {
        // Locks are kept per language: "de" is busy while held, and "it" can still be handled
        // inside the same block.
        auto held = lock_dictionary(m_dictionaries, "de");
        // Makes sure the lock was really obtained; otherwise the Busy answer below would prove
        // nothing.
        ASSERT_TRUE(std::holds_alternative<DictionaryLock>(held));
        EXPECT_EQ(languages.remove_dictionary("de"), DictionaryOutcome::Busy);
        EXPECT_EQ(languages.remove_dictionary("it"), DictionaryOutcome::Done);  // not installed
    }
    EXPECT_TRUE(languages.is_language_installed("de"));
    // Read after the refused attempt, so the change measured below comes from the successful
    // removal.
    const auto generation = proofing_generation();
    EXPECT_EQ(languages.remove_dictionary("de"), DictionaryOutcome::Done);
    EXPECT_GT(proofing_generation(), generation);
    EXPECT_FALSE(fs::exists(m_dictionaries + "/de"));
    EXPECT_FALSE(languages.is_language_installed("de"));
    // The engine had already answered for this word, so this shows that a removed language gives
    // no verdict from an engine that was running.
    EXPECT_EQ(languages.check_optional_word(*index, "Haus"), Verdict::NotKnown);
}

}
}

namespace calvera::proof {
namespace {

// A paragraph in a language none of the built-in checkers knows is spelt by its installed pack:
// Catalan here, from a pack of the program's own catalogue holding a small hand-made dictionary.
TEST_F(OptionalLanguagesTest, AParagraphInAnInstalledPackLanguageIsSpeltByIt)
{
    // A built-in language would be checked by its own engine and never reach the pack, so this
    // condition gives the test its meaning.
    ASSERT_EQ(hunspell::hunspell_language_for("ca"), nullptr);
    write(m_packs + "/ca/ca.aff", "SET UTF-8\nTRY aeiou\n");
    write(m_packs + "/ca/ca.dic", "4\ncasa\ngat\nbon\ndia\n");
    write(m_packs + "/ca/pack.json", "{}");
    // This instance is shared by the whole process and may hold a scan of another data folder, so
    // it is invalidated before the first question.
    OptionalLanguages& languages = optional_languages();
    languages.invalidate_installed_languages();
    ASSERT_TRUE(languages.is_language_installed("ca"));

    const std::string text = "bon dia gatt";
    // One run covers the whole text. Its tag has a region, which the lookup drops to find the "ca"
    // pack.
    const std::vector<LanguageRun> runs = {{0, text.size(), "ca-ES", false}};
    ParagraphSpelling spelling;
    // The first passes may come back pending while the engine loads. The result is taken only once
    // each word has its answer.
    ASSERT_TRUE(eventually([&] {
        spelling = proof_paragraph_spelling(text, runs, "en", {});
        return !spelling.pending;
    }));
    ASSERT_EQ(spelling.findings.size(), 1u);
    EXPECT_EQ(text.substr(spelling.findings[0].start, spelling.findings[0].end - spelling.findings[0].start), "gatt");
    EXPECT_EQ(spelling.findings[0].lang, "ca");
    // Suggestions arrive later than the verdict, so an empty list at first means "ask again" and
    // not "none".
    std::vector<std::string> suggestions;
    (void)eventually([&] { return !(suggestions = suggestions_for_word("gatt", "ca", 3)).empty(); });
    EXPECT_EQ(suggestions, std::vector<std::string>{"gat"});

    // Takes the pack away from the shared instance again and shows that the same text then has no
    // findings.
    fs::remove_all(m_packs + "/ca");
    languages.invalidate_installed_languages();
    EXPECT_TRUE(proof_paragraph_spelling(text, runs, "en", {}).findings.empty());
}

// The registry holds at most 160 engines for the whole run; past that an installed language has no
// verdicts and no suggestions, and each later call tries again. The engines made to fill it live
// until the process ends, so the test runs in a child process and the other tests of this program
// keep an empty registry.
TEST_F(OptionalLanguagesTest, AFullEngineRegistryLeavesTheLanguageWithoutVerdicts)
{
    // Returns the first check that failed as text, or an empty string when all of them held, so
    // that the result can be handed back from the child process.
    const auto checks = [&]() -> std::string {
        const SmallPack br = small("br");
        br.install_by_hand(m_packs);
        OptionalLanguages languages(build_language_table(PackCatalog{"https://p", {br.entry()}}, std::nullopt),
                                    std::nullopt);
        if (!languages.is_language_installed("br"))
            return "the pack is not installed";
        std::vector<std::shared_ptr<hunspell::HunspellEngine>> filler;
        // Engines are made until the registry refuses and returns null, so the loop needs no copy
        // of the limit. The vector keeps every one of them alive meanwhile.
        while (auto engine = hunspell::new_hunspell_engine({.language = "xx", .locale_names = {"xx"}}))
            filler.push_back(std::move(engine));
        if (languages.hunspell_engine_for("br") != nullptr)
            return "an engine was made past the registry's limit";
        // Index 0 is "br", which is installed, so the missing engine is the only reason for
        // NotKnown here.
        if (languages.check_optional_word(0, "word") != Verdict::NotKnown)
            return "a verdict came without an engine";
        if (!languages.optional_word_suggestions(0, "wrod", 3).empty())
            return "suggestions came without an engine";
        // The earlier failure must not leave a half-made engine behind that a later call would
        // then hand out.
        if (languages.hunspell_engine_for("br") != nullptr)
            return "a later call made an engine past the limit";
        return "";
    };
    EXPECT_CHECKS_PASS_IN_CHILD_PROCESS(checks);
}

}
}
