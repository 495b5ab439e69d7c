#pragma once

// The error of the format readers and writers, apart from the dispatch so that modules above can
// name its kind without the document model.

#include <cstdint>
#include <string>

namespace calvera::formats {

enum class FormatErrorKind : std::uint8_t {
    Unreadable,   // the data is not what its format says
    Unsupported,  // a format, or a flavour of one, that no reader or writer of the program handles
    Encrypted,    // protected with a password in a way no reader of the program can undo
};

// A reader's or writer's own message, passed on unchanged.
struct FormatError {
    std::string message;
    FormatErrorKind kind = FormatErrorKind::Unreadable;

    friend bool operator==(const FormatError&, const FormatError&) = default;
};

}
