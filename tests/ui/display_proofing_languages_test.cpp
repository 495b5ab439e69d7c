// Options › Proofing on a virtual display with a stand-in pack service on a loopback port: the
// proofing languages section installs a pack through the guarded download path and the installed
// row shows the real engine's state, a pack the service cannot give shows why under its Install
// button, Remove takes a language back to the list; the dictionary list fetches a pinned
// dictionary, and refuses one whose digest is off or whose address fails. Screenshots are kept in
// the test output.

#include "chrome_window_fixtures.h"

#include "base/sha256.h"
#include "proof/optional_languages.h"
#include "proof/pack_catalogue.h"
#include "proof/proofing_folders.h"
#include "ui/dialogs/proofing/dictionary_downloads.h"
#include "ui/frame/app_state.h"

#include "support/env_value.h"
#include "support/pack_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace calvera::ui {
namespace {

namespace fs = std::filesystem;

// Returns the whole file byte for byte. A file that cannot be opened gives an empty string, which
// SetUp takes to mean that the dictionary is not installed. Binary mode keeps the sizes and
// digests equal to those of the file on disk.
std::string read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// SHA-256 in hex over the raw bytes of the text, used to fill in the digests of both the pack
// files and the pinned dictionaries.
std::string digest_of(std::string_view text)
{
    return base::sha256_hex(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Runs the window against a private data folder and a local server. SetUp points XDG_DATA_HOME at
// the folder, starts the window, then builds the catalogues over the server and gives them to the
// page's download status. Downloads run on other threads, so tests wait with settle_until and read
// the shared status under its mutex.
class ProofingLanguagesInWindow : public ChromeWindow {
protected:
    void SetUp() override
    {
        m_french_aff = read("/usr/share/hunspell/fr.aff");
        m_french_dic = read("/usr/share/hunspell/fr.dic");
        m_italian_aff = read("/usr/share/hunspell/it_IT.aff");
        m_italian_dic = read("/usr/share/hunspell/it_IT.dic");
        // Skipping here returns before the data folder is named or the window started. TearDown
        // still runs after a skip, which is why it checks m_data.
        if (m_french_aff.empty() || m_french_dic.empty() || m_italian_aff.empty() || m_italian_dic.empty())
            GTEST_SKIP() << "the French and Italian Hunspell dictionaries are not installed";
        // The process id keeps test programs running at the same time apart, and the removal
        // clears whatever an earlier process with the same id left behind.
        m_data = fs::temp_directory_path() / ("calvera-proofing-languages-" + std::to_string(::getpid()));
        fs::remove_all(m_data);
        fs::create_directories(m_data);
        // The variable must be set before the window starts, so that nothing in it looks up the
        // user's own data folder first.
        m_xdg.emplace("XDG_DATA_HOME", m_data.string());
        ChromeWindow::SetUp();
        if (!app)
            return;
        // The order matters: serve() creates m_languages, the sources are made over it, and the
        // worker starts only once the status it works on exists.
        serve();
        app->state.dictionary_downloads = std::make_shared<DictionaryDownloadsStatus>(dictionary_sources_over(*m_languages));
        start_dictionary_status_worker(app->state.dictionary_downloads);
    }

    void TearDown() override
    {
        // The window goes first, while its data folder and the variable naming it are still in
        // place. Only then is the variable released and the folder deleted.
        ChromeWindow::TearDown();
        m_xdg.reset();
        if (!m_data.empty())
            fs::remove_all(m_data);
    }

    // French and German packs (German's files are not on the service), Italian, Dutch (a digest
    // off) and Swedish (not on the service) as pinned dictionaries.
    void serve()
    {
        // The licence text is 8 bytes long, and the expected pack size in the install test adds
        // that number by hand. Change one and the other must follow.
        const std::map<std::string, std::string> french = {
            {"fr.aff", m_french_aff}, {"fr.dic", m_french_dic}, {"license", "MPL-2.0\n"}};
        for (const auto& [name, content] : french)
            m_server.set("/packs/proofing/v1/fr/" + name, {200, content});
        // Only the French files were put on the server. The German entry has proper sizes and
        // digests, but its addresses have nothing behind them, so its download fails at the fetch.
        proof::PackCatalog packs{m_server.url("/packs/proofing/v1/"), {pack("fr", "French", "الفرنسية", french),
                                                                      pack("de", "German", "الألمانية",
                                                                           {{"de.aff", "SET UTF-8\n"}, {"de.dic", "1\nWort\n"}})}};
        const std::string licence = "GPL-3.0 or later\n";
        const std::string root = "/dictionaries/commit/";
        for (const auto& [name, content] : std::map<std::string, std::string>{
                 {"it_IT/it_IT.aff", m_italian_aff}, {"it_IT/it_IT.dic", m_italian_dic}, {"it_IT/COPYING", licence},
                 {"nl/nl.aff", "SET UTF-8\n"}, {"nl/nl.dic", "1\nwoord\n"}, {"nl/COPYING", licence}})
            m_server.set(root + name, {200, content});
        // Builds a pin from the content given here, not from what the server holds, so a test can
        // make the two disagree. The local name is the last part of the path: "it_IT/it_IT.dic" is
        // pinned as "it_IT.dic".
        auto pin = [&](const std::string& path, std::string_view content) {
            return proof::FilePin{fs::path(path).filename().string(), m_server.url(root + path), content.size(),
                                  digest_of(content)};
        };
        proof::DictionaryEntry italian{"it", "Italian", "الإيطالية", "GPL-3.0-or-later",
                                       {pin("it_IT/it_IT.aff", m_italian_aff), pin("it_IT/it_IT.dic", m_italian_dic),
                                        pin("it_IT/COPYING", licence)}};
        // The server gives "1\nwoord\n", 8 bytes, while the pin describes "1\nword\n", 7 bytes, so
        // both size and digest differ. The other two files match their pins, which leaves the .dic
        // file as the one cause of the refusal.
        proof::DictionaryEntry dutch{"nl", "Dutch", "الهولندية", "BSD-2-Clause",
                                     {pin("nl/nl.aff", "SET UTF-8\n"), pin("nl/nl.dic", "1\nword\n"), pin("nl/COPYING", licence)}};
        // None of these paths was set on the server. The "x" and "y" only give the pins a size and
        // a digest.
        proof::DictionaryEntry swedish{"sv", "Swedish", "السويدية", "LGPL-3.0",
                                       {pin("sv/sv.aff", "x"), pin("sv/sv.dic", "y"), pin("sv/COPYING", licence)}};
        proof::DictionaryCatalog dictionaries{"commit", {italian, dutch, swedish}};
        packs::HttpClient client;
        // The test server speaks plain HTTP on the loopback address, which the client has to be
        // told to accept. The two-second limits let a dead connection fail well within the twenty
        // seconds that settle_until waits.
        client.allow_loopback_http = true;
        client.connect_timeout_ms = 2000;
        client.stall_timeout_ms = 2000;
        m_languages = std::make_unique<proof::OptionalLanguages>(proof::build_language_table(packs, dictionaries),
                                                                 dictionaries, client);
    }

    // Makes a catalogue entry whose file sizes and digests are worked out from the contents, with
    // the total size as their sum. The locale doubles as the route, so "fr" is looked for under
    // the "fr/" folder that serve() fills.
    static proof::PackEntry pack(const std::string& locale, const std::string& english, const std::string& arabic,
                                 const std::map<std::string, std::string>& contents)
    {
        proof::PackEntry p;
        p.locale = p.route = locale;
        p.name_en = english;
        p.name_ar = arabic;
        p.spdx = "MPL-2.0";
        p.offered = true;
        for (const auto& [name, content] : contents) {
            p.files.push_back({name, content.size(), digest_of(content)});
            p.size += content.size();
        }
        return p;
    }

    // Frames until `done` holds, or about twenty seconds: the downloads answer on their own threads.
    template <typename Done>
    bool settle_until(Done done)
    {
        // 400 rounds of 50 ms make the twenty seconds, with drawing time on top. The condition is
        // tested before each sleep, so one that already holds costs nothing, and it is asked once
        // more at the end, so it must be harmless to repeat.
        for (int i = 0; i < 400 && !done(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            (void)settle();
        }
        return done();
    }

    // Returns a copy made under the lock, because the worker may replace the message at any time.
    // No message reads as an empty string.
    std::string dictionary_message() const
    {
        std::lock_guard lock(app->state.dictionary_downloads->mutex);
        return std::string(app->state.dictionary_downloads->message.value_or(""));
    }

    // Both fields are read under one lock, so the answer describes a single moment and not a state
    // halfway through a worker's change.
    bool dictionaries_idle() const
    {
        std::lock_guard lock(app->state.dictionary_downloads->mutex);
        return !app->state.dictionary_downloads->busy && !app->state.dictionary_downloads->current_download;
    }

    // Kept for the whole test: the server hands these texts out, the pins are computed from them,
    // and the installed Italian file is compared with them.
    std::string m_french_aff, m_french_dic, m_italian_aff, m_italian_dic;
    fs::path m_data;
    std::optional<testing_support::EnvValue> m_xdg;
    testing_support::PackServer m_server;
    // Outlives the window, whose page keeps the sources made over it.
    std::unique_ptr<proof::OptionalLanguages> m_languages;
};

TEST_F(ProofingLanguagesInWindow, APackInstallsFromTheServiceShowsItsEngineAndGoesBackOnRemove)
{
    open_options("proofing");
    reveal("options:pack.fr.install");
    EXPECT_TRUE(drew("No optional languages are installed."));
    EXPECT_TRUE(drew("Get more languages…"));
    // Counts megabytes as 1,000,000 bytes and shows one decimal: 1,240,000 bytes would read "1.2
    // MB, MPL-2.0". The 8 is the licence file.
    const double french_mb = static_cast<double>(m_french_aff.size() + m_french_dic.size() + 8) / 1e6;
    char size[32];
    std::snprintf(size, sizeof size, "%.1f MB, MPL-2.0", french_mb);
    EXPECT_TRUE(drew(size)) << size;
    EXPECT_TRUE(widget("options:pack.de.install"));
    keep_screenshot(settle(), "proofing-languages-offered");

    click("options:pack.fr.install");
    ASSERT_TRUE(settle_until([&] { return drew("French: ready"); })) << "installed, found without a restart, and spelt";
    EXPECT_FALSE(widget("options:pack.fr.install")) << "an installed language is not offered again";
    EXPECT_FALSE(drew("No optional languages are installed."));
    EXPECT_TRUE(fs::exists(*proof::packs_folder() + "/fr/fr.dic"));

    // The service has no German files: the row keeps Install and says why under it.
    reveal("options:pack.de.install");
    click("options:pack.de.install");
    ASSERT_TRUE(settle_until([&] { return widget("options:pack.de.failure").has_value(); }));
    EXPECT_TRUE(drew("The language pack could not be downloaded. Check your connection and try again."));
    EXPECT_TRUE(widget("options:pack.de.install"));
    // A failed pack must leave no folder behind, not even an empty one.
    EXPECT_FALSE(fs::exists(*proof::packs_folder() + "/de"));
    reveal("options:language.fr.remove");
    keep_screenshot(settle(), "proofing-languages-installed");

    click("options:language.fr.remove");
    // The Install button coming back shows that the removal has finished, so the folder is checked
    // only after it.
    ASSERT_TRUE(settle_until([&] { return widget("options:pack.fr.install").has_value(); }));
    EXPECT_FALSE(fs::exists(*proof::packs_folder() + "/fr"));
    EXPECT_TRUE(drew("No optional languages are installed."));

    // In the Arabic interface the rows take the Arabic names, and the states their translations.
    run("ui.language", json::Value::object({{"value", "ar"}}));
    // The page is opened again after the language change, and French was removed above, so it can
    // be installed once more under its Arabic name.
    open_options("proofing");
    reveal("options:pack.fr.install");
    EXPECT_TRUE(drew("الألمانية"));
    click("options:pack.fr.install");
    ASSERT_TRUE(settle_until([&] { return drew("الفرنسية: جاهز"); }));
    reveal("options:language.fr.remove");
    const std::optional<WidgetRecord> remove = widget("options:language.fr.remove");
    const std::optional<WidgetRecord> install = widget("options:pack.de.install");
    ASSERT_TRUE(remove && install);
    EXPECT_GT(remove->rect.min.x, 900) << "the row reads from the right";
    EXPECT_GT(install->rect.min.x, 900);
    keep_screenshot(settle(), "proofing-languages-ar");
}

TEST_F(ProofingLanguagesInWindow, DictionariesDownloadThroughTheGuardedPathOrSayWhyNot)
{
    open_options("proofing");
    // The worker started in SetUp may still be busy, and its work must be over before the click,
    // so that the next wait is about the download alone.
    ASSERT_TRUE(settle_until([&] { return dictionaries_idle(); }));
    reveal("dialog:dd.it.download");
    click("dialog:dd.it.download");
    ASSERT_TRUE(settle_until([&] { return dictionaries_idle(); }));
    EXPECT_EQ(dictionary_message(), "Dictionary installed.");
    // Compares the installed file with the system's own copy byte for byte, so a cut or altered
    // download would show.
    EXPECT_EQ(read(*proof::dictionaries_folder() + "/it/it_IT.dic"), m_italian_dic);
    // Installed, the language joins the installed rows, spelt by the file its repository names
    // ("it_IT.dic"), and Remove there takes the dictionary away.
    ASSERT_TRUE(settle_until([&] { return drew("Italian: ready"); }));
    reveal("dialog:dd.it.remove");
    EXPECT_TRUE(widget("dialog:dd.it.remove"));

    const struct {
        std::string code;
        std::string message;
    } refusals[] = {
        {"nl", "Dictionary download failed: integrity check failed. Nothing was installed."},
        {"sv", "Dictionary download failed: network error. Try again."},
    };
    // The two refusals have different messages, so the Swedish check cannot pass on text left over
    // from the Dutch one.
    for (const auto& refusal : refusals) {
        reveal("dialog:dd." + refusal.code + ".download");
        click("dialog:dd." + refusal.code + ".download");
        ASSERT_TRUE(settle_until([&] { return dictionaries_idle(); }));
        EXPECT_EQ(dictionary_message(), refusal.message) << refusal.code;
        EXPECT_FALSE(fs::exists(*proof::dictionaries_folder() + "/" + refusal.code)) << "nothing half-made is left";
        EXPECT_TRUE(widget("dialog:dd." + refusal.code + ".download")) << "and it can be tried again";
    }
    keep_screenshot(settle(), "proofing-dictionaries-refused");

    reveal("options:language.it.remove");
    click("options:language.it.remove");
    // Waits for the row to go and for the worker to rest, since the folder and the download list
    // are both checked next.
    ASSERT_TRUE(settle_until([&] { return !widget("options:language.it.remove") && dictionaries_idle(); }));
    EXPECT_FALSE(fs::exists(*proof::dictionaries_folder() + "/it"));
    reveal("dialog:dd.it.download");
    EXPECT_TRUE(widget("dialog:dd.it.download")) << "the dictionary list follows the removal";
}

}
}
