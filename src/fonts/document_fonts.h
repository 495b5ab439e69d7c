#pragma once

// Fonts a document carries inside itself. They serve that document's text only: they join no font
// database, appear in no font list, and another document naming the same family never gets them.
// A reader ties them to one of the document's kept parts; layout finds them through that part and
// puts them in front of the database for the thread that lays the document out.

#include "base/bytes.h"
#include "fonts/font_face.h"
#include "fonts/resolve.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::fonts {

inline constexpr std::size_t kMaxDocumentFontFaces = 256;
// Distinct embedded font files whose faces are kept to be shared by later documents holding the same
// bytes (a document opened again, its copies); past this, faces are made anew for each document.
inline constexpr std::size_t kMaxSharedDocumentFontFiles = 512;

class DocumentFonts {
public:
    // Each file is checked and unpacked as an added font is; files that are not fonts are passed over.
    // Null when no face could be made.
    [[nodiscard]] static std::shared_ptr<const DocumentFonts> create(std::span<const std::vector<std::uint8_t>> files);

    // The document's own face of the family (or its second family name) nearest to the style; none
    // when the document carries no face of that family.
    [[nodiscard]] std::optional<ResolvedFace> find(std::string_view family, bool bold, bool italic) const;
    [[nodiscard]] std::span<const FaceRef> faces() const { return m_faces; }

private:
    std::vector<FaceRef> m_faces;
};

// Ties the fonts to a kept part: every copy of the document that still holds that same buffer gets
// them. Ties end with the buffer.
void attach_document_fonts(const base::Bytes& part, std::shared_ptr<const DocumentFonts> fonts);
// The fonts tied to that part; null when none are.
[[nodiscard]] std::shared_ptr<const DocumentFonts> attached_document_fonts(const base::Bytes& part);
// The fonts tied to any of a document's kept parts (name and bytes, in the map's order).
[[nodiscard]] std::shared_ptr<const DocumentFonts> attached_document_fonts(
    std::span<const std::pair<std::string, base::Bytes>> parts);
template <typename KeptParts>
[[nodiscard]] std::shared_ptr<const DocumentFonts> document_fonts_in(const KeptParts& parts)
{
    return attached_document_fonts(std::span<const std::pair<std::string, base::Bytes>>(parts.begin(), parts.end()));
}

// While one is alive, the family lookups of this thread (resolve_family and family_installed over the
// process-wide database) answer from these fonts first. Scopes nest; a null set hides the outer one.
class DocumentFontScope {
public:
    explicit DocumentFontScope(std::shared_ptr<const DocumentFonts> fonts);
    ~DocumentFontScope();
    DocumentFontScope(const DocumentFontScope&) = delete;
    DocumentFontScope& operator=(const DocumentFontScope&) = delete;

private:
    std::shared_ptr<const DocumentFonts> m_fonts;
    const DocumentFonts* m_outer = nullptr;
};

// The set of this thread's innermost scope, or null.
[[nodiscard]] const DocumentFonts* current_document_fonts();

}
