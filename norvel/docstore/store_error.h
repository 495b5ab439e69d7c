#pragma once

// The revision store's one error type: a kind callers decide by, and the text users see.

#include "base/files.h"

#include <tl/expected.hpp>

#include <cstdint>
#include <string>
#include <utility>

namespace calvera::docstore {

enum class StoreErrorKind : std::uint8_t {
    InvalidData,       // the store's own refusals: a path, a bound, a damaged file
    InvalidInput,      // a path that cannot be made absolute, a malformed compressed stream
    UnexpectedEnd,     // a compressed stream cut short
    WriteZero,         // a write that made no progress
    StorageFull,       // a quota refusal
    WouldBlock,        // another holder has the root's lock
    NotFound,          // the system's not-found error
    System,            // any other error of the operating system
    Json,              // the JSON reader's error
};

class StoreError {
public:
    StoreError(StoreErrorKind kind, std::string text) : m_kind(kind), m_text(std::move(text)) {}
    // The system's error as it is; a missing file keeps its own kind.
    StoreError(const base::FileError& error);
    [[nodiscard]] static StoreError from_errno(int error);

    [[nodiscard]] StoreErrorKind kind() const { return m_kind; }
    [[nodiscard]] const std::string& message() const { return m_text; }

private:
    StoreErrorKind m_kind;
    std::string m_text;
};

template <typename T>
using Result = tl::expected<T, StoreError>;

[[nodiscard]] inline tl::unexpected<StoreError> store_fail(StoreErrorKind kind, std::string text)
{
    return tl::make_unexpected(StoreError(kind, std::move(text)));
}
[[nodiscard]] inline tl::unexpected<StoreError> invalid_data(std::string text)
{
    return store_fail(StoreErrorKind::InvalidData, std::move(text));
}

}
