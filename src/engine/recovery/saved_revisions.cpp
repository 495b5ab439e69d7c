/*
 * Records backups and revisions around document saves and answers the command that lists, saves,
 * restores and scans them. The store's settings choose the folder; it must pass the automation
 * checks before it is locked, and manifests and revisions are then read or written under that
 * lock. Folders in use join the settings' known roots, the list a client's `root` is checked
 * against and save destinations are kept out of. A failed backup stops a save, while a failed
 * revision is only noted for the user.
 */
#include "engine/recovery/saved_revisions.h"

#include "base/log.h"
#include "base/try.h"
#include "base/utf8.h"
#include "docstore/backup.h"
#include "docstore/layout.h"
#include "docstore/revision_store.h"
#include "docstore/safe_files.h"
#include "engine/cmd/file/file.h"
#include "engine/file_access.h"
#include "engine/io/open_save.h"
#include "engine/params.h"
#include "engine/session.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

namespace calvera::engine {

namespace {

constexpr std::string_view kLog = "engine";

CommandError failed(std::string text) { return CommandError::failed(std::move(text)); }

// An unset location stays unset here, so the choice of the default folder is left to the docstore
// layer.
docstore::StoreLocation location_of(const SaveSettings& settings)
{
    docstore::StoreLocation location;
    if (settings.location)
        location.location = std::string(*settings.location);
    location.besideFile = settings.besideFile;
    return location;
}

// The three numbers are passed by position as count, days and megabytes, 50, 30 and 2048 by
// default. They share one type, so a swapped pair would still compile.
docstore::RetentionSettings retention_of(const SaveSettings& settings)
{
    return {settings.retainCount, settings.retainDays, settings.quotaMb};
}

// A store folder must be readable and writable for automation alike: listing it takes its lock,
// and a save or restore may prune it.
[[nodiscard]] Result<void> check_store_root(std::string_view root)
{
    TRY(automation_read_path(root));
    TRY(automation_write_path(root));
    return {};
}

// A failure of stat for whatever reason counts as absent. Links are followed, so a link to a
// missing target is absent too.
bool exists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// Component by component: "/a//b/" and "/a/b" name one folder.
bool same_path(std::string_view a, std::string_view b)
{
    // Normalizing keeps a trailing slash, so "/a/b" and "/a/b/" differ in the first test.
    // Appending an empty component gives both the slash, and the second test finds them equal. The
    // comparison is on text alone and does not resolve links.
    return std::filesystem::path(a).lexically_normal() == std::filesystem::path(b).lexically_normal() ||
           (std::filesystem::path(a) / "").lexically_normal() == (std::filesystem::path(b) / "").lexically_normal();
}

// `index` is the position in this manifest and the number that "restore" takes, while `sequence`
// identifies the revision itself. With sequences 7 and 9, the entries get index 0 and 1, and
// "restore": 1 picks the one with sequence 9.
json::Value revision_list(const docstore::StoreManifest& manifest)
{
    json::Value list = json::Value::array();
    std::uint64_t index = 0;
    for (const docstore::StoreRevision& revision : manifest.revisions) {
        list.push(json::Value::object({{"index", index++},
                                       {"sequence", revision.sequence},
                                       {"label", revision.label},
                                       {"date", revision.saved_at}}));
    }
    return list;
}

// One bad folder does not hide the others: its error goes into `errors` and the loop moves on, so
// the call itself succeeds.
json::Value scan_stores(Session& session, SavedRevisionStore& store)
{
    // This has to be a copy, because remember_root below can add to the very list it comes from.
    std::vector<std::string> roots = store.settings().knownRoots;
    roots.push_back(docstore::join(store.profile(), docstore::kProfileStoreFolder));
    // If the current document's store folder cannot be worked out, the scan goes on without it and
    // reports no error.
    if (auto own = docstore::revision_store_dir(location_of(store.settings()), store.profile(), session.file_path))
        roots.push_back(std::move(*own));
    // std::unique compares neighbours only, so the sort has to come first to bring equal names
    // together.
    std::stable_sort(roots.begin(), roots.end());
    roots.erase(std::unique(roots.begin(), roots.end(), [](const auto& a, const auto& b) { return same_path(a, b); }),
                roots.end());

    json::Value documents = json::Value::array();
    json::Value errors = json::Value::array();
    for (const std::string& root : roots) {
        // A remembered folder that is no longer there is passed over without an error.
        if (!exists(root))
            continue;
        // A folder whose name JSON cannot carry cannot be named back by a client either.
        if (!base::utf8::is_valid(root)) {
            errors.push(json::Value("a revision folder's name is not valid UTF-8: " + base::utf8::decode_lossy(root)));
            continue;
        }
        if (auto allowed = check_store_root(root); !allowed) {
            errors.push(json::Value(allowed.error().message()));
            continue;
        }
        // Remembering the folder is what lets a later request name it as `root`, since
        // docstore_command refuses roots outside the known list.
        store.remember_root(root);
        // The lock belongs to one turn of the loop, so two stores are not held at the same time
        // here.
        auto lock = docstore::lock_revision_store(root);
        if (!lock) {
            errors.push(json::Value(lock.error().message()));
            continue;
        }
        auto inventory = docstore::list_revision_inventory(*lock);
        if (!inventory) {
            errors.push(json::Value(inventory.error().message()));
            continue;
        }
        for (const docstore::InventoryEntry& entry : *inventory) {
            // The source path may hold bytes that are not UTF-8, so it is decoded with
            // replacements before it goes into JSON.
            const std::string path = base::utf8::decode_lossy(entry.manifest.source);
            // The result is flat, with one entry per revision: a document with three revisions
            // gives three entries with the same `fileId`, and one without revisions gives none.
            for (const docstore::StoreRevision& revision : entry.manifest.revisions) {
                documents.push(json::Value::object({{"root", root},
                                                    {"fileId", entry.file_id},
                                                    {"path", path},
                                                    {"orphan", entry.orphan},
                                                    {"sequence", revision.sequence},
                                                    {"date", revision.saved_at},
                                                    {"bytes", revision.bytes}}));
            }
        }
    }
    return json::Value::object({{"documents", std::move(documents)}, {"errors", std::move(errors)}});
}

// Taking the lock as a parameter makes the caller hold the store while the manifest is read. No
// file id means a document without a file, whose history is empty rather than an error.
[[nodiscard]] Result<docstore::StoreManifest> manifest_or_empty(const docstore::StoreLock& lock,
                                                                const std::optional<std::string>& file_id)
{
    if (!file_id)
        return docstore::StoreManifest{};
    const auto folder = docstore::document_folder(lock.root(), *file_id);
    if (!folder)
        return tl::make_unexpected(failed(folder.error().message()));
    // A document that was never saved with revisions on has no folder yet: an empty history.
    if (!exists(*folder))
        return docstore::StoreManifest{};
    auto manifest = docstore::load_revision_manifest(lock, *file_id);
    if (!manifest)
        return tl::make_unexpected(failed(manifest.error().message()));
    return std::move(*manifest);
}

}

// The counter moves only when the list grew, so using the same store again does not make the
// program write its settings.
void SavedRevisionStore::remember_root(std::string_view root)
{
    const std::size_t before = m_settings.knownRoots.size();
    docstore::remember_store_root(m_settings.knownRoots, root);
    if (m_settings.knownRoots.size() != before)
        ++m_changes;
}

// Setting the value it already has leaves the counter alone and so causes no settings write.
void SavedRevisionStore::set_autosave(bool on)
{
    if (m_settings.autoSaveEnabled == on)
        return;
    m_settings.autoSaveEnabled = on;
    ++m_changes;
}

// Reading the error also clears it, so a second call returns nothing until another revision fails.
std::optional<std::string> SavedRevisionStore::take_pending_error() { return std::exchange(m_pending_error, std::nullopt); }

tl::expected<void, std::string> SavedRevisionStore::before_save(const Session& session, std::string_view path)
{
    // A password document gets no plain copy anywhere.
    if (session.password || !m_settings.backupEnabled)
        return {};
    // Making the copy reads the file about to be overwritten, so the policy must allow reading it.
    // A refusal here fails the whole save.
    if (auto allowed = automation_read_path(path); !allowed)
        return tl::make_unexpected(allowed.error().message());
    if (m_settings.backupFolder) {
        if (auto allowed = automation_write_path(*m_settings.backupFolder); !allowed)
            return tl::make_unexpected(allowed.error().message());
    }
    docstore::BackupSettings backup;
    backup.backupEnabled = m_settings.backupEnabled;
    backup.backupSuffix = m_settings.backupSuffix;
    if (m_settings.backupFolder)
        backup.backupFolder = std::string(*m_settings.backupFolder);
    auto written = docstore::write_backup_copy(backup, path);
    if (!written)
        return tl::make_unexpected(written.error().message());
    return {};
}

// Runs once the file is written, so it has no way to fail the save and returns nothing.
void SavedRevisionStore::after_save(Session& session, std::string_view path, std::span<const std::uint8_t> bytes)
{
    if (session.password || !m_settings.revisionsEnabled)
        return;
    // The steps sit in a lambda called on the spot, because TRY returns from the enclosing
    // function and needs one that returns a Result. Each failure then ends up in the single
    // handler below.
    auto stored = [&]() -> Result<void> {
        const RevisionStoreRef ref = TRY(current_revision_store(session, std::string(path)));
        auto lock = docstore::lock_revision_store(ref.root);
        if (!lock)
            return tl::make_unexpected(failed(lock.error().message()));
        // The empty label marks a revision made by an ordinary save; docstore_command passes the
        // label the client gave.
        if (auto saved = docstore::save_revision(*lock, path, bytes, "", retention_of(m_settings)); !saved)
            return tl::make_unexpected(failed(saved.error().message()));
        return {};
    }();
    if (!stored) {
        // The document is saved; only its history missed this state, and the user is told so.
        m_pending_error = stored.error().message();
        session.last_error = "Saved revision not recorded: " + stored.error().message();
        base::log::warn(kLog, session.last_error);
    }
}

Result<RevisionStoreRef> current_revision_store(Session& session, const std::optional<std::string>& path)
{
    SavedRevisionStore* store = session.revision_store.get();
    if (!store)
        return tl::make_unexpected(CommandError::not_available(std::string(kNoSavedRevisionStore)));
    auto root = docstore::revision_store_dir(location_of(store->settings()), store->profile(), path);
    if (!root)
        return tl::make_unexpected(failed(root.error().message()));
    // The policy is asked before the folder is remembered, so a forbidden folder never enters the
    // settings through this function.
    TRY(check_store_root(*root));
    RevisionStoreRef ref{std::move(*root), std::nullopt};
    if (path) {
        auto id = docstore::revision_file_id(*path);
        if (!id)
            return tl::make_unexpected(failed(id.error().message()));
        ref.file_id = std::move(*id);
    }
    store->remember_root(ref.root);
    return ref;
}

// Handles one request in a fixed order: scan, choice of store, lock, save, list, restore. A scan
// returns at once and ignores the other parameters.
Result<json::Value> docstore_command(Session& session, const json::Value& params)
{
    SavedRevisionStore* store = session.revision_store.get();
    if (!store)
        return tl::make_unexpected(CommandError::not_available(std::string(kNoSavedRevisionStore)));
    if (param_bool(params, "scan") == true)
        return scan_stores(session, *store);

    RevisionStoreRef ref;
    // A client may name a store folder only if it is already known, and must then say which
    // document it means. Without `root`, both come from the session's own file.
    if (const auto root = param_str(params, "root")) {
        const auto& known = store->settings().knownRoots;
        if (std::none_of(known.begin(), known.end(), [&](const std::string& k) { return same_path(k, *root); }))
            return tl::make_unexpected(CommandError::bad_params("unknown revision root; refresh the inventory first"));
        ref.root = std::string(*root);
        if (const auto id = param_str(params, "fileId"))
            ref.file_id = std::string(*id);
        else
            return tl::make_unexpected(CommandError::bad_params("`fileId` (string) is required"));
        // The id is later used to build the document's folder path, so its form is checked before
        // it gets there.
        if (!docstore::is_file_id(*ref.file_id))
            return tl::make_unexpected(CommandError::bad_params("`fileId` names no document of a revision store"));
        TRY(check_store_root(ref.root));
    } else {
        ref = TRY(current_revision_store(session, session.file_path));
    }
    // One lock covers the save, the manifest and the restore, so the revision chosen from the
    // manifest is read from the store in the same state.
    auto lock = docstore::lock_revision_store(ref.root);
    if (!lock)
        return tl::make_unexpected(failed(lock.error().message()));

    if (const auto label = param_str(params, "save")) {
        if (session.password)
            return tl::make_unexpected(CommandError::not_available(std::string(kRevisionsNeedNoPassword)));
        if (!session.file_path)
            return tl::make_unexpected(CommandError::bad_params("save the document to a file first"));
        const SaveOptions save = markup_param(session, params);
        const ExportOptions options{.markup = save.markup,
                                    .markup_mode = static_cast<std::uint8_t>(save.comments ? 1 : 0),
                                    .wordml2003 = save.wordml2003,
                                    .compact_pdf = save.compact_pdf};
        // The revision is encoded from the document in memory, so it includes edits not yet in the
        // file, and the file itself is not written.
        const auto bytes = TRY(encode_document(*session.file_path, session.document, options));
        auto saved = docstore::save_revision(*lock, *session.file_path, bytes, *label, retention_of(store->settings()));
        if (!saved)
            return tl::make_unexpected(failed(saved.error().message()));
    }

    // Loaded after the save, so the answer includes the new revision and "restore" counts
    // positions in the updated list.
    const docstore::StoreManifest manifest = TRY(manifest_or_empty(*lock, ref.file_id));

    if (const auto index = param_u64(params, "restore")) {
        // A "save" in the same call does not lift this refusal, since storing a revision leaves
        // the document's modified state as it was.
        if (is_modified(session))
            return tl::make_unexpected(CommandError::not_available(
                "save or close the current document before restoring a saved revision"));
        const docstore::StoreRevision* chosen = nullptr;
        // `sequence` wins over the index, though "restore" must still be present. It keeps meaning
        // the same revision when pruning shifts the positions; if it matches nothing, the index is
        // not tried instead.
        if (const auto sequence = param_u64(params, "sequence")) {
            for (const docstore::StoreRevision& revision : manifest.revisions)
                if (revision.sequence == *sequence)
                    chosen = &revision;
        } else if (*index < manifest.revisions.size()) {
            chosen = &manifest.revisions[*index];
        }
        // This also covers a document without a file: its manifest is empty, nothing is chosen,
        // and the missing file id below is never dereferenced.
        if (!chosen)
            return tl::make_unexpected(CommandError::bad_params("no such version"));
        auto bytes = docstore::read_revision(*lock, *ref.file_id, chosen->sequence);
        if (!bytes)
            return tl::make_unexpected(failed(bytes.error().message()));
        // The bytes are parsed in full before the session is touched, so a revision that cannot be
        // opened leaves the current document in place.
        OpenedDocument opened = TRY(open_document_bytes(manifest.source, *bytes));
        replace_document(session, std::move(opened.document));
        // The restored state is an unsaved document: a later save cannot overwrite the file by accident.
        session.file_path.reset();
        session.modified = true;
    }
    return revision_list(manifest);
}

Result<void> guard_revision_store_path(const Session& session, std::string_view path)
{
    const SavedRevisionStore* store = session.revision_store.get();
    if (!store || session.password)
        return {};
    TRY(automation_write_path(path));
    std::vector<std::string> roots = store->settings().knownRoots;
    roots.push_back(docstore::join(store->profile(), docstore::kProfileStoreFolder));
    if (auto own = docstore::revision_store_dir(location_of(store->settings()), store->profile(), session.file_path))
        roots.push_back(std::move(*own));
    const auto target = docstore::absolute_store_path(path);
    // If the path cannot be made absolute, it is compared as it was given.
    const std::filesystem::path written = std::filesystem::path(target ? *target : std::string(path)).lexically_normal();
    for (const std::string& root : roots) {
        const std::filesystem::path folder = std::filesystem::path(root).lexically_normal();
        // Paths are compared by component, so "/a/revs/x" is not inside "/a/rev". For "/a/rev/"
        // the last component is empty and also counts as the folder's end, so "/a/rev/x" is
        // inside. The folder's own path, with nothing after it, is not.
        auto [end, at] = std::mismatch(folder.begin(), folder.end(), written.begin(), written.end());
        const bool inside = (end == folder.end() || (std::next(end) == folder.end() && end->empty())) &&
                            at != written.end();
        if (inside)
            return tl::make_unexpected(
                CommandError::bad_params("choose a folder outside the revision store for this file"));
    }
    return {};
}

}
