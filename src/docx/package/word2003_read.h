#pragma once

// Reading a WordprocessingML 2003 file (root w:wordDocument) by rewriting it into the parts of a
// DOCX package, which the DOCX reader then reads like any other. The two vocabularies share most
// names, so most elements pass through; a fixed set is renamed or restructured, the rest dropped.

#include "docx/docx_error.h"
#include "docx/package/package.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace calvera::docx {

inline constexpr std::string_view kWordMl2003LogTarget = "scribova_docx::wordml2003";
// Base64 text of one picture past which it is refused; its decoded bytes would pass 256 MiB.
inline constexpr std::size_t kMaxWordMlPictureText = 357'913'943;
inline constexpr std::uint64_t kMaxWordMlPictureBytes = 536'870'912;
// Comments, notes, headers and footers read at most; later ones are dropped.
inline constexpr std::int64_t kMaxWordMlStories = 50'000;

// Errors: the parser's (Xml, LimitExceeded), NotWord "root element is {}" for another root, and
// LimitExceeded for pictures over the bounds above. A picture that is not valid Base64 is skipped
// with a warning.
[[nodiscard]] Result<PartTable> read_wordml2003(std::span<const std::uint8_t> bytes);

}
