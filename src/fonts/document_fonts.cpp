/*
 * Makes faces from the font files a document embeds, ties the set to one of the document's
 * buffers, and puts it in force for a thread while a scope lives. The faces come from a
 * process-wide store keyed by content, so equal files give the same faces. Ties are found by
 * buffer address and hold the buffer weakly. The store and the ties each have their own mutex,
 * while the current set is thread-local and needs none.
 */
#include "fonts/document_fonts.h"

#include "base/utf8.h"
#include "fonts/internal.h"
#include "fonts/names.h"
#include "fonts/user_fonts.h"

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

namespace calvera::fonts {

namespace {

// Size and hash only narrow the search; faces_for compares the bytes before it shares faces.
struct FileKey {
    std::size_t size = 0;
    std::size_t hash = 0;
    friend auto operator<=>(const FileKey&, const FileKey&) = default;
};

struct SharedFile {
    base::Bytes bytes;
    std::vector<FaceRef> faces;
};

// Faces already made from embedded files, by content, so that a document opened again gets the
// faces it had (and the PDF writer and the glyph caches, keyed on face ids, their cached work).
std::mutex g_files_lock;
// Files whose size and hash both agree share one vector. Entries are not removed, so the limit on
// g_file_count bounds the store.
std::map<FileKey, std::vector<SharedFile>> g_files;
std::size_t g_file_count = 0;

std::vector<FaceRef> faces_for(std::vector<std::uint8_t> plain)
{
    const std::string_view view(reinterpret_cast<const char*>(plain.data()), plain.size());
    const FileKey key{plain.size(), std::hash<std::string_view>{}(view)};
    // Held while the faces are made too, so two threads opening the same file cannot both make
    // them.
    std::lock_guard lock(g_files_lock);
    auto it = g_files.find(key);
    if (it != g_files.end())
        for (const SharedFile& f : it->second)
            if (*f.bytes == plain)
                return f.faces;
    const base::Bytes bytes = base::make_bytes(std::move(plain));
    std::vector<FaceRef> faces = detail::faces_of_file(bytes);
    // A file that gave no faces is not stored, and neither is one past the limit; its faces still
    // go to the caller.
    if (!faces.empty() && g_file_count < kMaxSharedDocumentFontFiles) {
        g_files[key].push_back({bytes, faces});
        ++g_file_count;
    }
    return faces;
}

// The address allows a comparison without locking the weak pointer, and the weak pointer tells
// whether that address still means the same buffer.
struct Tie {
    std::weak_ptr<const std::vector<std::uint8_t>> part;
    const void* address = nullptr;
    std::shared_ptr<const DocumentFonts> fonts;
};

std::mutex g_ties_lock;
std::vector<Tie> g_ties;

thread_local const DocumentFonts* t_current = nullptr;

// Smaller is nearer. A wrong boldness costs 2000, a wrong slant 1000, and the weight gap settles
// the rest. Asked for bold upright, a 700 italic scores 1000 and a 400 upright 2300, so the bold
// italic wins.
int style_distance(const FontFace& face, bool bold, bool italic)
{
    const bool face_bold = face.weight >= 600;
    int distance = 0;
    if (face_bold != bold)
        distance += 2;
    if (face.italic != italic)
        distance += 1;
    // Among faces equally near, the one whose weight is nearest the regular or bold weight asked for.
    return distance * 1000 + static_cast<int>(std::abs(face.weight - (bold ? 700.0f : 400.0f)));
}

}

std::shared_ptr<const DocumentFonts> DocumentFonts::create(std::span<const std::vector<std::uint8_t>> files)
{
    auto fonts = std::make_shared<DocumentFonts>();
    for (const auto& file : files) {
        auto plain = normalize_font_data(file);
        if (!plain)
            continue;
        for (auto& face : faces_for(std::move(*plain))) {
            if (fonts->m_faces.size() == kMaxDocumentFontFaces)
                break;
            // The first face of a family and style wins, so the order of the files matters.
            const bool dup = std::any_of(fonts->m_faces.begin(), fonts->m_faces.end(), [&](const FaceRef& f) {
                return base::equals_ignore_ascii_case(f->family, face->family) &&
                       base::equals_ignore_ascii_case(f->style, face->style);
            });
            if (!dup)
                fonts->m_faces.push_back(std::move(face));
        }
    }
    if (fonts->m_faces.empty())
        return nullptr;
    return fonts;
}

std::optional<ResolvedFace> DocumentFonts::find(std::string_view family, bool bold, bool italic) const
{
    const FaceRef* best = nullptr;
    int best_distance = 0;
    for (const FaceRef& face : m_faces) {
        if (!face_has_family(*face, family))
            continue;
        const int distance = style_distance(*face, bold, italic);
        // Strictly less, so the earlier face wins a tie.
        if (!best || distance < best_distance) {
            best = &face;
            best_distance = distance;
        }
    }
    if (!best)
        return std::nullopt;
    ResolvedFace result;
    result.face = &face_by_id(*best);
    // The same limit of 600 as in style_distance: a semibold face counts as bold and is not
    // emboldened again.
    result.synthetic_bold = bold && (*best)->weight < 600;
    result.synthetic_italic = italic && !(*best)->italic;
    return result;
}

void attach_document_fonts(const base::Bytes& part, std::shared_ptr<const DocumentFonts> fonts)
{
    if (!part)
        return;
    std::lock_guard lock(g_ties_lock);
    // Clears out dead ties and any earlier tie of this part, so a part has one tie at most;
    // passing null fonts just removes it.
    std::erase_if(g_ties, [&](const Tie& t) { return t.part.expired() || t.address == part.get(); });
    if (fonts)
        g_ties.push_back({part, part.get(), std::move(fonts)});
}

std::shared_ptr<const DocumentFonts> attached_document_fonts(const base::Bytes& part)
{
    if (!part)
        return nullptr;
    std::lock_guard lock(g_ties_lock);
    for (const Tie& t : g_ties)
        // The address alone could be a later buffer's that took the place of a freed one.
        if (t.address == part.get() && !t.part.expired())
            return t.fonts;
    return nullptr;
}

std::shared_ptr<const DocumentFonts> attached_document_fonts(std::span<const std::pair<std::string, base::Bytes>> parts)
{
    std::lock_guard lock(g_ties_lock);
    if (g_ties.empty())
        return nullptr;
    // The parts' order decides, not the order of the ties: the first part with a live tie gives
    // the answer.
    for (const auto& [name, bytes] : parts)
        for (const Tie& t : g_ties)
            if (bytes && t.address == bytes.get() && !t.part.expired())
                return t.fonts;
    return nullptr;
}

DocumentFontScope::DocumentFontScope(std::shared_ptr<const DocumentFonts> fonts)
    : m_fonts(std::move(fonts)), m_outer(t_current)
{
    // The raw pointer stays valid because m_fonts owns the set for as long as the scope lives.
    t_current = m_fonts.get();
}

DocumentFontScope::~DocumentFontScope()
{
    // Scopes must end in reverse order on the thread that made them, or a pointer to an ended
    // scope's set could be put back.
    t_current = m_outer;
}

const DocumentFonts* current_document_fonts() { return t_current; }

}
