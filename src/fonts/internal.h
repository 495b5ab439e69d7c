#pragma once

// Shared by the module's own sources only: the inner state of faces and of the database.
#include "base/string_hash.h"
#include "fonts/font_db.h"
#include "fonts/font_face.h"
#include "fonts/font_files.h"
#include "fonts/glyphs.h"
#include "fonts/math.h"
#include "fonts/resolve.h"
#include "fonts/user_fonts.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct hb_blob_t;
struct hb_face_t;
struct hb_font_t;

namespace calvera::fonts::detail {

inline constexpr std::size_t kCoverageWords = 65'536 / 64;

// Whether a face's letters have serifs, as its tables (or else its name) tell.
enum class LetterClass : std::uint8_t { Unknown, Serif, Sans };

// From the family name where it says ("Sans", "Kufi"; "Serif", "Naskh"), else the "OS/2" table's
// PANOSE serif style, else its IBM family class. The name goes first: many families carry one
// PANOSE record for all their scripts and styles.
[[nodiscard]] LetterClass letter_class_of(std::span<const std::uint8_t> os2, std::string_view lower_family);

struct FaceInternals {
    hb_blob_t* blob = nullptr;
    hb_face_t* face = nullptr;
    hb_font_t* font = nullptr;
    std::uint32_t cmap_length = 0;

    // What fallback ranks a face by and what never changes once the face is made, so that a lookup
    // over hundreds of faces compares numbers instead of names and tables.
    bool has_gsub = false;
    LetterClass letter_class = LetterClass::Unknown;
    std::uint32_t arabic_rank = 8;
    bool ui_family = false;
    std::int32_t weight_distance = 0;
    std::string lower_family;  // ASCII lower case

    std::once_flag coverage_once;
    std::unique_ptr<std::array<std::uint64_t, kCoverageWords>> coverage;

    FaceInternals() = default;
    ~FaceInternals();
    FaceInternals(const FaceInternals&) = delete;
    FaceInternals& operator=(const FaceInternals&) = delete;
};

// Under a FontLoadRefusal of this thread: whether a load must be refused (the refusal is noted), and
// whether an answer made since a refusal must stay out of the caches.
[[nodiscard]] bool refuse_load();
[[nodiscard]] bool answer_unsure();

// The cancel flag of the font work set this thread works for, or none: work that this thread
// hands to other threads reads it there, where font_work_cancelled() knows no set.
[[nodiscard]] const std::atomic<bool>* font_work_cancel_flag();

// A table of the face's font, copied out; empty when absent.
[[nodiscard]] std::vector<std::uint8_t> face_table(const FontFace& face, std::uint32_t tag);

[[nodiscard]] inline std::uint16_t read_u16(std::span<const std::uint8_t> d, std::size_t at)
{
    return static_cast<std::uint16_t>((d[at] << 8) | d[at + 1]);
}
[[nodiscard]] inline std::int16_t read_i16(std::span<const std::uint8_t> d, std::size_t at)
{
    return static_cast<std::int16_t>(read_u16(d, at));
}
[[nodiscard]] inline std::uint32_t read_u32(std::span<const std::uint8_t> d, std::size_t at)
{
    return (std::uint32_t(d[at]) << 24) | (std::uint32_t(d[at + 1]) << 16) | (std::uint32_t(d[at + 2]) << 8) |
           std::uint32_t(d[at + 3]);
}

struct ClusterKey {
    std::vector<char32_t> chars;
    std::uint32_t face_id = 0;
    bool bold = false;
    bool italic = false;
    friend bool operator==(const ClusterKey&, const ClusterKey&) = default;
};

struct ClusterKeyHash {
    std::size_t operator()(const ClusterKey& k) const;
};

struct CoverageEntry {
    std::string path;
    std::optional<std::vector<CodeRange>> coverage;
    bool tried = false;
};

// The preferred families of the script of `c` (empty for most scripts), shared by fallback and
// on-demand loading.
[[nodiscard]] std::span<const std::string_view> script_preferred_families(char32_t c);

void note_skipped(FontDb::State& state, std::string path, std::string reason);

// Every face of a font file (each face of a collection, each named instance of a variable font),
// made but not added to any table.
[[nodiscard]] std::vector<FaceRef> faces_of_file(const base::Bytes& bytes);

}

namespace calvera::fonts {

struct FontDb::State {
    std::vector<std::string> folders;

    mutable std::shared_mutex faces_lock;
    std::vector<FaceRef> faces;
    std::atomic<std::uint64_t> generation{0};

    // The first scan: threads that need the catalog meanwhile wait on the lock. Not a once flag,
    // since a scan that font work gave up midway leaves the catalog to the next caller.
    std::mutex first_scan_lock;
    std::atomic<bool> catalog_ready{false};
    std::atomic<std::size_t> catalog_scanned{0};
    std::mutex rescan_lock;  // one rescan of the folders at a time
    mutable std::shared_mutex catalog_lock;
    std::vector<CatalogEntry> catalog;
    std::uint32_t catalog_generation = 0;

    std::mutex outline_lock;
    std::unordered_map<std::uint64_t, GlyphPathRef> outlines;

    std::shared_mutex char_memo_lock;
    std::unordered_map<std::uint64_t, FaceRef> char_memo;
    std::size_t char_memo_generation = 0;
    std::shared_mutex cluster_memo_lock;
    std::unordered_map<detail::ClusterKey, FaceRef, detail::ClusterKeyHash> cluster_memo;
    std::size_t cluster_memo_generation = 0;
    std::size_t cluster_memo_chars = 0;
    std::mutex fallback_slow_lock;

    std::mutex family_load_lock;
    std::mutex char_load_lock;
    std::unordered_set<char32_t> tried_chars;
    std::unordered_set<std::string> loaded_families;  // ASCII lower case
    std::mutex coverage_lock;
    std::vector<detail::CoverageEntry> coverage_index;
    bool coverage_valid = false;
    std::uint32_t coverage_generation = 0;

    std::mutex resolve_lock;
    std::unordered_map<std::string, std::array<std::optional<ResolvedFace>, 4>, base::StringHash, std::equal_to<>>
        resolve_cache;
    std::uint64_t resolve_generation = 0;

    std::mutex math_lock;
    std::unordered_map<std::string, MathFaceResult, base::StringHash, std::equal_to<>> math_faces;

    mutable std::mutex skipped_lock;
    std::deque<SkippedFontFile> skipped;

    // The fonts the user added; taken before faces_lock, never after it.
    mutable std::shared_mutex user_fonts_lock;
    std::vector<UserFontRecord> user_records;
    std::optional<std::string> user_folder;
};

}
