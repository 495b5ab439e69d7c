#pragma once

// The desktop program's saved revisions: the revision stores on disk as the session sees them.
// Around every save to a file it keeps the backup copy first and a revision of what was written
// after; "file.versions" lists, saves and restores a document's revisions and scans every store
// folder the program has used for the version history. The command-line program has no store and
// keeps its versions in memory instead.

#include "engine/command_error.h"
#include "engine/recovery/save_observer.h"
#include "engine/recovery/save_settings.h"
#include "json/value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace calvera::engine {

struct Session;

inline constexpr std::string_view kNoSavedRevisionStore = "saved revisions require the desktop host";
inline constexpr std::string_view kRevisionsNeedNoPassword = "saved revisions are disabled for password documents";

// Shared by all the sessions of the program; lives on the interface thread.
class SavedRevisionStore final : public SaveObserver {
public:
    explicit SavedRevisionStore(std::string profile) : m_profile(std::move(profile)) {}

    // The per-user folder whose "revisions" folder is the default store.
    [[nodiscard]] const std::string& profile() const { return m_profile; }
    [[nodiscard]] const SaveSettings& settings() const { return m_settings; }
    // The user's settings as the program holds them. The program writes the store's own changes
    // back first (see changes()), so nothing the store added is lost by taking these.
    void set_settings(SaveSettings settings) { m_settings = std::move(settings); }
    // Counts the changes the store made to its settings itself: a store folder added to
    // `knownRoots`, the AutoSave switch. The program writes them to its settings file when it moves.
    [[nodiscard]] std::uint64_t changes() const { return m_changes; }
    void remember_root(std::string_view root);
    void set_autosave(bool on);
    // A failure to record the revision of a finished save, kept until the interface shows it once.
    [[nodiscard]] std::optional<std::string> take_pending_error();

    [[nodiscard]] tl::expected<void, std::string> before_save(const Session& session, std::string_view path) override;
    void after_save(Session& session, std::string_view path, std::span<const std::uint8_t> bytes) override;

private:
    std::string m_profile;
    SaveSettings m_settings;
    std::uint64_t m_changes = 0;
    std::optional<std::string> m_pending_error;
};

struct RevisionStoreRef {
    std::string root;
    std::optional<std::string> file_id;  // none for a document without a file
};

// The store of the session's document at `path` (none: an unsaved document), after the automation
// policy allowed the folder for reading and writing; the folder joins `knownRoots`.
[[nodiscard]] Result<RevisionStoreRef> current_revision_store(Session& session, const std::optional<std::string>& path);
// "file.versions" with the desktop's store: {"scan": true} gives the inventory of every known store
// folder; otherwise the document's revisions, after a "save" and before a "restore".
[[nodiscard]] Result<json::Value> docstore_command(Session& session, const json::Value& params);
// Refuses a destination the automation policy forbids, or one inside a revision store folder,
// where a file would be taken for part of the store.
[[nodiscard]] Result<void> guard_revision_store_path(const Session& session, std::string_view path);

}
