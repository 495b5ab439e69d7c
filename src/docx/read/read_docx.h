#pragma once

// Opening a word-processing package ("docx", "docm", "dotx", "dotm") into the document model.

#include "base/bytes.h"
#include "doc/document.h"
#include "docx/docx_error.h"
#include "docx/package/package.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace calvera::docx {

// The whole read: an encrypted package is refused with PasswordRequired (or the reason it cannot
// be decrypted at all), a damaged or oversized
// archive gives the package opener's error, and only the main document part can fail the read
// after that (missing, not well-formed, or not a word-processing document).
[[nodiscard]] Result<doc::Document> read_docx(std::span<const std::uint8_t> bytes);
// An encrypted package is decrypted with the password first (PasswordRequired without one,
// WrongPassword when it does not verify, Encrypted with the reason otherwise); any other package
// reads as read_docx reads it, the password unused.
[[nodiscard]] Result<doc::Document> read_docx_with_password(std::span<const std::uint8_t> bytes,
                                                            std::optional<std::string_view> password);
// read_docx for bytes known to be a ZIP package.
[[nodiscard]] Result<doc::Document> read_plain_docx(std::span<const std::uint8_t> bytes);
// The read driver for an opened package, whatever built it.
[[nodiscard]] Result<doc::Document> read_document_parts(const PartTable& package);
// The part's bytes (leading "/" ignored, ASCII case ignored when there is no exact match).
[[nodiscard]] const base::Bytes* read_part_bytes(const PartTable& package, std::string_view name);

// Whether a read inflates the parts a document only carries for saving (embedded fonts and the
// parts of embedded objects, kept whole). A caller that writes nothing of the document but what the
// model holds (a conversion to text) says so for the duration of its read with a CarriedPartsScope;
// every other read keeps them.
enum class CarriedParts : std::uint8_t { Kept, LeftUnread };

class CarriedPartsScope {
public:
    explicit CarriedPartsScope(CarriedParts parts);
    ~CarriedPartsScope();
    CarriedPartsScope(const CarriedPartsScope&) = delete;
    CarriedPartsScope& operator=(const CarriedPartsScope&) = delete;

private:
    CarriedParts m_outer;
};

// What the reads on this thread do with carried parts now.
[[nodiscard]] CarriedParts current_carried_parts();

struct ReaderContext;
// A story part's bytes (null when missing), taken out of the package when the read owns it and no
// later step reads the part again, so that parsing them lets the raw text go.
[[nodiscard]] base::Bytes take_story_part(ReaderContext& ctx, std::string_view name);

}
