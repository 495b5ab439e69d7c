#pragma once

// Saved revisions of documents under a store root: the root's lock, saving a revision (object,
// manifest generation, retention, pruning) and reading them back, each object checked against its
// digest. Everything runs on the calling thread; nothing is kept in memory between calls.

#include "docstore/layout.h"
#include "docstore/store_error.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::docstore {

// The settings a save reads: how many and how old revisions stay, and the root's size limit.
struct RetentionSettings {
    std::uint64_t retainCount = 50;
    std::uint64_t retainDays = 30;
    std::uint64_t quotaMb = 2048;
};

// Proof that the caller holds a root: the lock ends when this goes ("store.lock" stays on disk).
class StoreLock {
public:
    StoreLock(StoreLock&& other) noexcept;
    StoreLock& operator=(StoreLock&&) = delete;
    StoreLock(const StoreLock&) = delete;
    ~StoreLock();
    [[nodiscard]] const std::string& root() const { return m_root; }

private:
    friend Result<StoreLock> lock_revision_store(std::string_view root);
    StoreLock(std::string root, int fd) : m_root(std::move(root)), m_fd(fd) {}
    std::string m_root;
    int m_fd = -1;
};

struct InventoryEntry {
    std::string file_id;
    StoreManifest manifest;
    bool orphan = false;  // the document's file is gone
};

// Never waits: "lock acquisition failed because the operation would block" while another holder has it.
[[nodiscard]] Result<StoreLock> lock_revision_store(std::string_view root);
[[nodiscard]] Result<std::vector<std::uint8_t>> read_revision_object(std::string_view folder,
                                                                     const StoreRevision& revision);
// The newest valid generation, its objects verified; "no valid revision manifest; existing
// generations have been preserved" when none is.
[[nodiscard]] Result<StoreManifest> load_revision_manifest(const StoreLock& lock, std::string_view file_id);
[[nodiscard]] Result<std::vector<std::uint8_t>> read_revision(const StoreLock& lock, std::string_view file_id,
                                                              std::uint64_t sequence);
[[nodiscard]] Result<std::vector<InventoryEntry>> list_revision_inventory(const StoreLock& lock);
[[nodiscard]] Result<StoreRevision> save_revision(const StoreLock& lock, std::string_view source,
                                                  std::span<const std::uint8_t> bytes, std::string_view label,
                                                  const RetentionSettings& settings);
[[nodiscard]] Result<std::uint64_t> store_usage(std::string_view root);
[[nodiscard]] Result<void> prune_document_folder(std::string_view folder);

// The revision's bytes as stored: one zlib stream at level 6.
[[nodiscard]] std::vector<std::uint8_t> compress_revision(std::span<const std::uint8_t> bytes);

}
