#pragma once

#include "base/bytes.h"
#include "fonts/font_face.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The font database: the table of every face the program can draw with (the built-in faces first,
// then faces loaded from the system font folders on demand and fonts added later), the catalog of
// installed system faces, and the memos of family and fallback lookups. Safe to use from any thread.
namespace calvera::fonts {

class FontDb {
public:
    // Holds the 13 built-in faces; the folders are catalogued on first need.
    explicit FontDb(std::vector<std::string> folders);
    ~FontDb();
    FontDb(const FontDb&) = delete;
    FontDb& operator=(const FontDb&) = delete;

    struct State;
    State& state() const { return *m_state; }

private:
    std::unique_ptr<State> m_state;
};

// The process-wide database over the system font folders, built on the first call (other threads
// wait for it).
[[nodiscard]] FontDb& font_db();

// A database of its own over the given folders (tests, tools).
[[nodiscard]] std::unique_ptr<FontDb> open_font_db(std::vector<std::string> folders);

// The faces in table order, copied under the table's read lock.
[[nodiscard]] std::vector<FaceRef> all_faces(const FontDb& db);
[[nodiscard]] std::size_t face_count(const FontDb& db);
// Grows by one whenever faces are added to or removed from the table, so caches keyed on the set of
// faces can tell that they are stale.
[[nodiscard]] std::uint64_t font_generation(const FontDb& db);

// Catalogues the system font folders once per database (later calls return the first count);
// threads that need the catalog meanwhile wait for it. Returns the number of catalog entries.
// Font work asked to end (font_work.h) stops at the next file and leaves the catalog unscanned,
// for the next caller to read whole; 0 then.
std::size_t scan_system_fonts(FontDb& db);

// Catalogues the given folders again and puts the result in place of the catalog, so that font
// files added to them (or taken away) since the first scan are known by name; a family or a
// character that found no font before is looked for again, and the generation moves on. Faces
// already loaded stay. Returns the number of catalog entries. Font work asked to end stops at the
// next file and leaves the catalog (and the folders) as they were.
std::size_t rescan_system_fonts(FontDb& db, std::vector<std::string> folders);

// Registers font files given as bytes; a face whose family and style (ASCII case-insensitively)
// the table already holds is dropped. Returns the number of faces added.
std::size_t add_font_files(FontDb& db, std::vector<base::Bytes> files);

// While one is alive on a thread, lookups on that thread add no face to any database: a lookup that
// would load a font file answers as if the font were not installed, and stores that answer in no
// cache. Work done ahead on other threads uses it, so that fonts load in the order the work on the
// main thread asks for them, and throws away what it made when refused() turns true.
class FontLoadRefusal {
public:
    FontLoadRefusal();
    ~FontLoadRefusal();
    FontLoadRefusal(const FontLoadRefusal&) = delete;
    FontLoadRefusal& operator=(const FontLoadRefusal&) = delete;

    // A lookup on this thread wanted a font loaded since this was made: its answers since may
    // differ from the ones a lookup free to load gives.
    [[nodiscard]] bool refused() const;

private:
    bool m_outer_refused = false;
};

// Called after the set of user fonts changed: empties the character fallback memo and moves the
// generation on.
void fonts_changed(FontDb& db);

// One face the catalog knows by name, read without loading the file.
struct CatalogEntry {
    std::string family;
    std::string legacy_family;
    std::string style;
    std::vector<LocalizedFamily> localized_families;
    bool is_cjk = false;
    std::string path;
    std::uint32_t index = 0;
};

// The catalog, after making sure it has been scanned.
[[nodiscard]] std::vector<CatalogEntry> catalog_entries(FontDb& db);

// A file the scan or a loader passed over, with the reason. The database keeps the last ones it
// met (at most kMaxSkippedFiles) and hands each to the warning hook as it is met.
struct SkippedFontFile {
    std::string path;
    std::string reason;
};

inline constexpr std::size_t kMaxSkippedFiles = 256;

[[nodiscard]] std::vector<SkippedFontFile> skipped_font_files(const FontDb& db);

// Receives one line per skipped file ("skipped the font file {path}: {reason}"), from whichever
// thread met it. Without a hook the line goes to the log as a warning.
using FontWarningHook = std::function<void(std::string_view line)>;
void set_font_warning_hook(FontWarningHook hook);

}
