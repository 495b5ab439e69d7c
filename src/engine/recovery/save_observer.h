#pragma once

// What the desktop program does around every save of a document to a file: a backup copy of what
// the save is about to overwrite, and afterwards a saved revision of what it wrote. The command-line
// program has none.

#include <tl/expected.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace calvera::engine {

struct Session;

class SaveObserver {
public:
    virtual ~SaveObserver() = default;
    // A failure stops the save before anything is written, and is the save's error.
    [[nodiscard]] virtual tl::expected<void, std::string> before_save(const Session& session, std::string_view path) = 0;
    // The save stands whatever happens here; a failure is the observer's to report.
    virtual void after_save(Session& session, std::string_view path, std::span<const std::uint8_t> bytes) = 0;
};

}
