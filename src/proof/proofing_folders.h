#pragma once

// Where optional proofing data lives in the user's data folder, the per-language lock of catalogue
// dictionaries, and the tidying of what interrupted pack operations left behind. Folders are found
// afresh from the environment at every use.

#include "proof/dictionary_catalogue.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace calvera::proof {

// XDG_DATA_HOME/calvera/proofing/packs, else HOME/.local/share/calvera/proofing/packs; none when
// neither variable is set and not empty.
[[nodiscard]] std::optional<std::string> packs_folder();
// The "calvera" folder two levels above the packs folder.
[[nodiscard]] std::optional<std::string> product_data_folder();
// The product data folder's "proofing/dictionaries".
[[nodiscard]] std::optional<std::string> dictionaries_folder();

// An advisory exclusive lock on an open lock file, released when it is closed or the process ends.
// The lock file stays.
class DictionaryLock {
public:
    DictionaryLock() = default;
    explicit DictionaryLock(int fd) : m_fd(fd) {}
    ~DictionaryLock() { release(); }
    DictionaryLock(DictionaryLock&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    DictionaryLock& operator=(DictionaryLock&& other) noexcept
    {
        release();
        m_fd = std::exchange(other.m_fd, -1);
        return *this;
    }
    DictionaryLock(const DictionaryLock&) = delete;
    DictionaryLock& operator=(const DictionaryLock&) = delete;
    void release();

private:
    int m_fd = -1;
};

// The held lock of root/.code.lock, or Storage (a link on the way, a bad code, a folder or file
// that cannot be made) or Busy (held elsewhere, in this process or another). Never waits.
[[nodiscard]] std::variant<DictionaryLock, DictionaryOutcome> lock_dictionary(const std::string& root,
                                                                              std::string_view code);

// Deletes the hidden ".partial", ".old-" and ".removing-" leftovers of every locale whose lock file
// is gone; errors are ignored.
void clean_stale_staging(const std::string& folder);

}
