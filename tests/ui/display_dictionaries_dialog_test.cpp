// The Dictionaries dialog in the window's own frames: opened from the Language tab and by name,
// the program's own page (without a pinned catalogue nothing to fetch, and it says so), then a page
// over stand-in sources whose rows download and remove through the window's clicks, mirrored in
// the Arabic interface. Screenshots are kept in the test output.

#include "display_fixtures.h"

#include "ui/dialogs/proofing/dictionary_downloads.h"
#include "ui/frame/app_state.h"
#include "ui/shell/control_dispatch.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>

namespace calvera::ui {
namespace {

using namespace display_fixtures;

// Derives the file names and addresses from the code, so entry("fr", ...) lists fr.aff, fr.dic and
// COPYING. The download source lent in lend_sources never opens these addresses.
proof::DictionaryEntry entry(const std::string& code, const std::string& name, const std::string& arabic)
{
    return proof::DictionaryEntry{code,
                                  name,
                                  arabic,
                                  "LGPL-3.0",
                                  {{code + ".aff", "https://example.invalid/" + code + ".aff", 4'000, ""},
                                   {code + ".dic", "https://example.invalid/" + code + ".dic", 1'230'000, ""},
                                   {"COPYING", "https://example.invalid/" + code + "/COPYING", 100, ""}}};
}

class DictionariesDialogInWindow : public DialogInProcess {
protected:
    // Meant as a settle_until condition: a missing record counts as not ready, so waiting can
    // begin before one exists. Ready means that the record is not busy and no download is under
    // way.
    bool page_ready() const
    {
        const std::shared_ptr<DictionaryDownloadsStatus> status = app->state.dictionary_downloads;
        if (!status)
            return false;
        std::lock_guard lock(status->mutex);
        return !status->busy && !status->current_download;
    }

    // The window's record over stand-ins: Arabic (bundled), German installed with damaged files
    // (an update), French not installed. Downloads and removals answer at once.
    void lend_sources()
    {
        DictionarySources s;
        s.catalog = [] {
            return std::optional(proof::DictionaryCatalog{
                "commit", {entry("ar", "Arabic", "العربية"), entry("de", "German", "الألمانية"),
                           entry("fr", "French", "الفرنسية")}});
        };
        // German is tested first and stays Damaged whatever m_installed holds, so its row keeps
        // the update state throughout. Arabic starts as NotInstalled here just like French, so
        // this answer alone does not explain why its row has no buttons.
        s.install_state = [this](const proof::DictionaryEntry& e) {
            std::lock_guard lock(m_mutex);
            return e.code == "de"               ? proof::DictionaryInstallState::Damaged
                   : m_installed.contains(e.code) ? proof::DictionaryInstallState::Installed
                                                 : proof::DictionaryInstallState::NotInstalled;
        };
        s.engine_path = [] { return std::optional<std::string>("/opt/spell/hunspell"); };
        s.engine_version = [] { return std::optional<std::string>("Hunspell 1.7.2"); };
        // Just the set changes: after a download of "fr" the next install_state call finds it and
        // answers Installed, which turns the row's Download into Remove. The control argument is
        // ignored, so there is no progress or cancelling to observe.
        s.download = [this](const std::string& code, packs::DownloadControl&) {
            std::lock_guard lock(m_mutex);
            m_installed.insert(code);
            return proof::DictionaryOutcome::Done;
        };
        s.remove = [this](const std::string& code) {
            std::lock_guard lock(m_mutex);
            m_installed.erase(code);
            return proof::DictionaryOutcome::Done;
        };
        // The record has to hold the lent sources before the worker starts, because the worker is
        // given this same record. The lambdas capture the fixture, so they work only while it
        // lives.
        app->state.dictionary_downloads = std::make_shared<DictionaryDownloadsStatus>(std::move(s));
        start_dictionary_status_worker(app->state.dictionary_downloads);
    }

    // Copies the text while the lock is held, so the caller gets a stable string; no message reads
    // as empty. Unlike page_ready it does not test for a record, so call it once one exists.
    std::string status_message() const
    {
        std::lock_guard lock(app->state.dictionary_downloads->mutex);
        return std::string(app->state.dictionary_downloads->message.value_or(""));
    }

    // Guards m_installed, which the lent sources read and change and which may be used from the
    // worker as well as from the window's clicks.
    std::mutex m_mutex;
    std::set<std::string> m_installed;
};

TEST_F(DictionariesDialogInWindow, OpensFromTheLanguageTabOnTheProgramsOwnCatalogue)
{
    tab("Language");
    // The button is looked up by its command name followed directly by its parameters as JSON, so
    // this string must match character for character.
    const std::string button = R"(ui.dialog{"name":"proofingDictionaries"})";
    ASSERT_TRUE(widget(button)) << "the Language tab's Dictionaries button is drawn";
    EXPECT_TRUE(widget(button)->enabled) << "and not greyed";
    click(button);
    ASSERT_EQ(open_dialog(), "proofingDictionaries");
    (void)settle_until([&] { return page_ready(); });
    (void)settle();
    keep_screenshot("dictionaries");
    // The expected page depends on what the build carries, so both outcomes are covered: a
    // catalogue with languages must show a row for its first one, otherwise the failure text is
    // required.
    if (const std::optional<proof::DictionaryCatalog>& catalog = proof::dictionary_catalog(); catalog && !catalog->languages.empty()) {
        EXPECT_TRUE(widget("dialog:dd." + catalog->languages.front().code + ".name")) << "one row per pinned language";
    } else {
        // Without a catalogue of pins nothing can be fetched: the list is empty and the page tells why.
        EXPECT_TRUE(widget("dialog:dd.message"));
        EXPECT_EQ(status_message(), "Dictionary download failed: integrity check failed. Nothing was installed.");
    }
    EXPECT_FALSE(widget("dialog:dd.spinner")) << "the spinner goes once the status is in";
    key("Escape");
    EXPECT_EQ(open_dialog(), "(none)");
}

TEST_F(DictionariesDialogInWindow, RowsDownloadAndRemoveOneJobAtATime)
{
    lend_sources();
    // Taken before the download and the removal and compared after both, so an undo step added by
    // either would show.
    const std::size_t before = undo_depth();
    run("ui.dialog", json::Value::object({{"name", "proofingDictionaries"}}));
    ASSERT_EQ(open_dialog(), "proofingDictionaries");
    (void)settle_until([&] { return page_ready() && widget("dialog:dd.fr.download"); });
    keep_screenshot("dictionaries-rows");

    EXPECT_FALSE(widget("dialog:dd.ar.download")) << "a bundled language offers no button";
    EXPECT_FALSE(widget("dialog:dd.ar.remove"));
    ASSERT_TRUE(widget("dialog:dd.de.download") && widget("dialog:dd.de.remove")) << "an update offers both";
    EXPECT_FALSE(widget("dialog:dd.fr.remove")) << "a missing language offers Download only";
    EXPECT_TRUE(widget("dialog:dd.fr.licence")) << "its licence file is linked";

    // The wait that follows needs both conditions: the job must be over, and a frame must have
    // drawn the new button, since the status can change before the row is redrawn.
    click("dialog:dd.fr.download");
    (void)settle_until([&] { return page_ready() && widget("dialog:dd.fr.remove"); });
    EXPECT_EQ(status_message(), "Dictionary installed.");
    EXPECT_FALSE(widget("dialog:dd.fr.download"));
    EXPECT_TRUE(widget("dialog:dd.message"));

    click("dialog:dd.fr.remove");
    (void)settle_until([&] { return page_ready() && widget("dialog:dd.fr.download"); });
    EXPECT_EQ(status_message(), "Dictionary removed.");
    EXPECT_EQ(undo_depth(), before) << "the document is not touched";

    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({{"value", "ar"}})));
    (void)settle();
    (void)settle();
    keep_screenshot("dictionaries-ar");
    const std::optional<WidgetRecord> name = widget("dialog:dd.fr.name");
    const std::optional<WidgetRecord> action = widget("dialog:dd.fr.download");
    ASSERT_TRUE(name && action);
    // x still grows to the right, so in a right-to-left row the name, read first, has the larger
    // x.
    EXPECT_GT(name->rect.min.x, action->rect.min.x) << "the row reads from the right";
    const std::optional<WidgetRecord> update = widget("dialog:dd.de.download");
    const std::optional<WidgetRecord> remove = widget("dialog:dd.de.remove");
    ASSERT_TRUE(update && remove);
    EXPECT_GT(update->rect.min.x, remove->rect.min.x) << "Download reads first, at the right";
    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({{"value", "en"}})));
    (void)settle();
    key("Escape");
    EXPECT_EQ(open_dialog(), "(none)");
}

}
}
