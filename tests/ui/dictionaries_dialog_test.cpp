// The dictionary downloads page without a window: what each row offers, the size and licence
// texts, and the status record as the status and download threads leave it, with stand-ins for the
// catalogue, the installed folders and the network.

#include "ui/dialogs/proofing/dictionary_downloads.h"

#include "ui/i18n/i18n.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <set>
#include <thread>

namespace calvera::ui {
namespace {

using proof::DictionaryInstallState;
using proof::DictionaryOutcome;

// With no files given, the entry gets three whose sizes add up to 1,000 + 2,000,000 + 500 =
// 2,001,500 bytes. The size check and the progress total of a running download both rely on that
// sum, so change them together.
proof::DictionaryEntry entry(std::string code, std::vector<proof::FilePin> files = {})
{
    if (files.empty())
        files = {{code + ".aff", "https://example.invalid/" + code + ".aff", 1000, ""},
                 {code + ".dic", "https://example.invalid/" + code + ".dic", 2'000'000, ""},
                 {"LICENSE", "https://example.invalid/" + code + "/LICENSE", 500, ""}};
    return proof::DictionaryEntry{code, code + " name", code + " اسم", "MPL-2.0", std::move(files)};
}

TEST(DictionaryRows, OfferWhatTheStateAllows)
{
    using S = DictionaryInstallState;
    // job is the code of the language being downloaded, or nullopt when nothing runs. The four
    // flags are the expected view, in the order the initialisers below give them.
    struct Case {
        std::string code;
        S state;
        std::optional<std::string> job;
        std::string_view label;
        bool download, remove, enabled, progress;
    };
    const Case cases[] = {
        {"de", S::NotInstalled, std::nullopt, "Not installed", true, false, true, false},
        {"de", S::Installed, std::nullopt, "Installed", false, true, true, false},
        {"de", S::Damaged, std::nullopt, "Update available", true, true, true, false},
        // Another language's job greys every button but shows them.
        {"de", S::Damaged, "fr", "Update available", true, true, false, false},
        // Its own job shows the bar in place of the buttons.
        {"de", S::NotInstalled, "de", "Not installed", false, false, false, true},
        // The languages that come with the program never offer a button.
        {"ar", S::NotInstalled, std::nullopt, "Bundled with Norvel Calvera", false, false, false, false},
        {"en", S::Installed, std::nullopt, "Bundled with Norvel Calvera", false, false, false, false},
        {"en-GB", S::Damaged, std::nullopt, "Bundled with Norvel Calvera", false, false, false, false},
        {"en-US", S::NotInstalled, "de", "Bundled with Norvel Calvera", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code + " " + std::to_string(static_cast<int>(c.state)) + " " + c.job.value_or("-"));
        // Both byte counts are zero because only labels and buttons matter here; the fraction has
        // its own test.
        const DictionaryRowView view = dictionary_row_view({entry(c.code), c.state}, c.job, 0, 0);
        EXPECT_EQ(view.state_label, c.label);
        EXPECT_EQ(view.download, c.download);
        EXPECT_EQ(view.remove, c.remove);
        EXPECT_EQ(view.enabled, c.enabled);
        EXPECT_EQ(view.progress, c.progress);
    }
}

TEST(DictionaryRows, ProgressIsAFractionOfAKnownTotal)
{
    // The job names the row's own language, which is the case in which the view shows progress at
    // all.
    const DictionaryRow row{entry("de"), DictionaryInstallState::NotInstalled};
    const std::optional<std::string> job = "de";
    EXPECT_EQ(dictionary_row_view(row, job, 500, 0).fraction, 0.0f) << "an unknown total shows an empty bar";
    EXPECT_FLOAT_EQ(dictionary_row_view(row, job, 250, 1000).fraction, 0.25f);
    EXPECT_EQ(dictionary_row_view(row, job, 5000, 1000).fraction, 1.0f) << "never past full";
}

TEST(DictionaryRows, SizeAndLicence)
{
    // The expected texts are English, so the language is set here and not taken from whatever ran
    // before.
    set_ui_language(language_or_default("en"));
    // A megabyte is a million bytes, shown to one decimal: 1,234,567 gives 1.2 and 49,999 stays
    // just under the half step at 0.0. 999,999,999 rounds up to 1000.0 and does not move to a
    // larger unit.
    EXPECT_EQ(dictionary_size_text(1'234'567), "1.2 MB");
    EXPECT_EQ(dictionary_size_text(0), "0.0 MB");
    EXPECT_EQ(dictionary_size_text(49'999), "0.0 MB");
    EXPECT_EQ(dictionary_size_text(999'999'999), "1000.0 MB");

    EXPECT_EQ(dictionary_bytes(entry("de")), 2'001'500u);
    const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
    // The plain sum, most - 1 + 5, would wrap round to 3, and a huge download would then look
    // tiny.
    EXPECT_EQ(dictionary_bytes(entry("x", {{"a.dic", "u", most - 1, ""}, {"a.aff", "u", 5, ""}})), most)
        << "held at the largest value, not wrapped";

    struct Case {
        std::vector<std::string> names;
        std::optional<std::string> url;
    };
    // Each URL is "u" and the file's position, so "u2" means the third file was picked. Files
    // ending in .aff or .dic are passed over; nullopt is expected when no other file is left.
    const Case cases[] = {
        {{"de.aff", "de.dic", "LICENSE"}, "u2"},
        {{"de.aff", "de.dic"}, std::nullopt},
        {{"de.aff", "COPYING.txt", "README"}, "u1"},  // the first that is neither
        {{".dic", "de.dic"}, std::nullopt},           // four bytes, a dictionary name
        {{"de.dic", "dic"}, "u1"},                    // shorter than four bytes
        {{"de.DIC", "de.aff"}, "u0"},                 // the endings are exact
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names.front() + " ... " + c.names.back());
        std::vector<proof::FilePin> files;
        for (std::size_t i = 0; i < c.names.size(); ++i)
            files.push_back({c.names[i], "u" + std::to_string(i), 1, ""});
        EXPECT_EQ(dictionary_licence_url(entry("de", files)), c.url);
    }
}

TEST(DictionaryRows, OutcomeMessages)
{
    using O = DictionaryOutcome;
    EXPECT_EQ(dictionary_outcome_message(O::Cancelled, false), "Dictionary download cancelled. Nothing was installed.");
    EXPECT_EQ(dictionary_outcome_message(O::Network, false), "Dictionary download failed: network error. Try again.");
    // The second argument marks a removal. Storage is asked with it set and still reads as a
    // failed download, while Done, asked both ways below, changes its wording.
    EXPECT_EQ(dictionary_outcome_message(O::Storage, true),
              "Dictionary download failed: storage error. Check free space and permissions.");
    EXPECT_EQ(dictionary_outcome_message(O::Integrity, false),
              "Dictionary download failed: integrity check failed. Nothing was installed.");
    EXPECT_EQ(dictionary_outcome_message(O::Busy, false), "A dictionary download is already running.");
    EXPECT_EQ(dictionary_outcome_message(O::Done, false), "Dictionary installed.");
    EXPECT_EQ(dictionary_outcome_message(O::Done, true), "Dictionary removed.");
}

// Stand-ins whose download waits until the test lets it go, so that a test sees the job running.
class DictionaryStatus : public ::testing::Test {
protected:
    void SetUp() override
    {
        DictionarySources s;
        s.catalog = [this]() -> std::optional<proof::DictionaryCatalog> {
            if (!catalog_reads)
                return std::nullopt;
            return proof::DictionaryCatalog{"commit", {entry("ar"), entry("de"), entry("fr")}};
        };
        s.install_state = [this](const proof::DictionaryEntry& e) {
            std::lock_guard lock(mutex);
            return installed.contains(e.code) ? DictionaryInstallState::Installed : DictionaryInstallState::NotInstalled;
        };
        s.engine_path = [this] { return engine; };
        s.engine_version = [] { return std::optional<std::string>("Hunspell 1.7.2"); };
        s.download = [this](const std::string& code, packs::DownloadControl& control) {
            // Progress is stored before the start is announced, so a test that returns from
            // wait_started can count on seeing 700.
            control.done = 700;
            std::unique_lock lock(mutex);
            started.push_back(code);
            changed.notify_all();
            // The wait ends at once if release() was called earlier, which lets a test run a
            // download straight through. Cancel is looked at first afterwards, so it wins even
            // when both are set.
            changed.wait(lock, [&] { return released || control.cancel; });
            if (control.cancel)
                return DictionaryOutcome::Cancelled;
            // Only a successful outcome marks the language as installed; after a failure the next
            // refresh must still find it missing.
            if (outcome == DictionaryOutcome::Done)
                installed.insert(code);
            return outcome;
        };
        s.remove = [this](const std::string& code) {
            std::lock_guard lock(mutex);
            // A removal is logged with a leading minus in the same list as downloads, so it counts
            // towards wait_started. It does not wait for release().
            started.push_back("-" + code);
            installed.erase(code);
            return DictionaryOutcome::Done;
        };
        status = std::make_shared<DictionaryDownloadsStatus>(std::move(s));
    }

    void TearDown() override
    {
        release();
        wait_idle(false);
    }

    void release()
    {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
    void wait_started(std::size_t count)
    {
        std::unique_lock lock(mutex);
        // The count covers everything started since SetUp, not since the last call. After ten
        // seconds the wait gives up without a failure of its own, and the caller's next checks
        // show what is missing.
        changed.wait_for(lock, std::chrono::seconds(10), [&] { return started.size() >= count; });
    }
    // Until no job runs and (with `refreshed`) the first refresh is in.
    void wait_idle(bool refreshed = true)
    {
        for (int i = 0; i < 1000; ++i) {
            {
                // The lock is dropped before the sleep so that the workers can take it to finish.
                // A thousand rounds of 10 ms give them about ten seconds.
                std::lock_guard lock(status->mutex);
                if (!status->current_download && !(refreshed && status->busy))
                    return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        FAIL() << "the workers did not finish";
    }
    void refresh_now()
    {
        start_dictionary_status_worker(status);
        wait_idle();
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    bool catalog_reads = true;
    DictionaryOutcome outcome = DictionaryOutcome::Done;
    std::set<std::string> installed;
    std::vector<std::string> started;
    std::optional<std::string> engine = "/usr/bin/hunspell";
    std::shared_ptr<DictionaryDownloadsStatus> status;
};

TEST_F(DictionaryStatus, NothingStartsBeforeTheFirstRefresh)
{
    {
        std::lock_guard lock(status->mutex);
        EXPECT_TRUE(status->busy) << "a new record is busy";
        EXPECT_TRUE(status->rows.empty());
    }
    // The new record is still busy and has no rows, so the request is dropped silently: neither a
    // job nor a message appears.
    start_dictionary_download(status, "de", false);
    std::lock_guard lock(status->mutex);
    EXPECT_FALSE(status->current_download);
    EXPECT_FALSE(status->message);
}

TEST_F(DictionaryStatus, RefreshListsTheCatalogueAndTheEngine)
{
    installed.insert("fr");
    refresh_now();
    std::lock_guard lock(status->mutex);
    ASSERT_EQ(status->rows.size(), 3u);
    // Rows keep the catalogue's order of ar, de, fr, so index 1 is "de" and index 2 is "fr"
    // throughout these tests.
    EXPECT_EQ(status->rows[1].entry.code, "de");
    EXPECT_EQ(status->rows[1].install_state, DictionaryInstallState::NotInstalled);
    EXPECT_EQ(status->rows[2].install_state, DictionaryInstallState::Installed);
    EXPECT_EQ(status->engine_path, "/usr/bin/hunspell");
    EXPECT_FALSE(status->message);
}

TEST_F(DictionaryStatus, ACatalogueThatDoesNotReadListsNothingAndSaysWhy)
{
    catalog_reads = false;
    engine.reset();
    refresh_now();
    std::lock_guard lock(status->mutex);
    EXPECT_TRUE(status->rows.empty());
    EXPECT_FALSE(status->engine_path);
    EXPECT_EQ(status->message, "Dictionary download failed: integrity check failed. Nothing was installed.");
}

TEST_F(DictionaryStatus, OneJobAtATimeAndBundledLanguagesNever)
{
    refresh_now();
    start_dictionary_download(status, "en-GB", false);
    start_dictionary_download(status, "ar", true);
    {
        std::lock_guard lock(status->mutex);
        EXPECT_FALSE(status->current_download) << "a bundled language starts nothing";
    }
    start_dictionary_download(status, "de", false);
    wait_started(1);
    start_dictionary_download(status, "fr", false);
    start_dictionary_download(status, "de", true);
    {
        std::lock_guard lock(status->mutex);
        ASSERT_TRUE(status->current_download);
        EXPECT_EQ(status->current_download->code, "de") << "a second job asked for meanwhile starts nothing";
        EXPECT_EQ(status->current_download->control->done.load(), 700u) << "the first keeps its progress";
        EXPECT_EQ(status->progress_total, 2'001'500u);
        EXPECT_FALSE(status->message);
    }
    release();
    wait_idle();
    std::lock_guard lock(status->mutex);
    // One entry proves that neither the "fr" download nor the "de" removal, which would be logged
    // as "-de", got as far as the sources.
    EXPECT_EQ(started, std::vector<std::string>{"de"});
    EXPECT_EQ(status->message, "Dictionary installed.");
    EXPECT_EQ(status->rows[1].install_state, DictionaryInstallState::Installed) << "the rows are read again";
}

TEST_F(DictionaryStatus, OutcomesEndAsTheMessage)
{
    refresh_now();
    installed.insert("fr");
    start_dictionary_download(status, "fr", true);
    wait_idle();
    {
        std::lock_guard lock(status->mutex);
        EXPECT_EQ(status->message, "Dictionary removed.");
        EXPECT_EQ(status->rows[2].install_state, DictionaryInstallState::NotInstalled);
    }

    outcome = DictionaryOutcome::Network;
    // Released before the start, so this download returns its outcome without blocking.
    release();
    start_dictionary_download(status, "de", false);
    wait_idle();
    {
        std::lock_guard lock(status->mutex);
        EXPECT_EQ(status->message, "Dictionary download failed: network error. Try again.");
        EXPECT_EQ(status->rows[1].install_state, DictionaryInstallState::NotInstalled) << "nothing was installed";
    }

    // Cancel as the row's button does it: the flag of the running job.
    {
        std::lock_guard lock(mutex);
        // The earlier release still holds, so it is taken back; otherwise the download would
        // finish before it could be cancelled.
        released = false;
    }
    start_dictionary_download(status, "de", false);
    // Three counts the log so far: "-fr", the failed "de" and this "de".
    wait_started(3);
    {
        std::lock_guard lock(status->mutex);
        ASSERT_TRUE(status->current_download);
        status->current_download->control->cancel = true;
    }
    {
        std::lock_guard lock(mutex);
        changed.notify_all();
    }
    wait_idle();
    std::lock_guard lock(status->mutex);
    EXPECT_EQ(status->message, "Dictionary download cancelled. Nothing was installed.");
}

}
}
