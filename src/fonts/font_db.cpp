/*
 * Keeps, for each database, a table of faces ready to draw with and a catalog of names read from
 * font files on disk without making faces of them. The constructor fills the table from the
 * built-in fonts, while the catalog is filled by the first call that needs it and replaced whole
 * by a rescan. A scan walks the folders, reads the files on several threads and joins the results
 * in file order. The table, the catalog and the list of skipped files have separate locks, and a
 * generation counter tells caches to start afresh. A per-thread refusal state can stop lookups
 * from adding faces.
 */
#include "fonts/font_db.h"

#include "base/log.h"
#include "base/utf8.h"
#include "base/worker_pool.h"
#include "fonts/builtin_faces.h"
#include "fonts/font_files.h"
#include "fonts/font_work.h"
#include "fonts/internal.h"
#include "fonts/names.h"

#include <fmt/format.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>

namespace calvera::fonts {

namespace {

// Guards g_hook, which serves every database in the process, not one of them.
std::mutex g_hook_lock;
FontWarningHook g_hook;


// Goes by the text after the last dot, in any letter case: "A.TTF" passes, while "a.ttf.bak" and a
// name without a dot do not.
bool has_font_extension(std::string_view name)
{
    auto dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return false;
    std::string ext = base::to_ascii_lower(name.substr(dot + 1));
    return ext == "ttf" || ext == "otf" || ext == "ttc" || ext == "otc";
}

// Closes the descriptor on every way out of catalog_file once the open has succeeded.
struct FileCloser {
    int fd;
    ~FileCloser() { ::close(fd); }
};

// What the catalog takes from one file: its faces' entries, and the reasons it passed over the file
// or some of its faces.
struct FileCatalog {
    std::vector<CatalogEntry> entries;
    std::vector<std::string> skipped;
};

// Reads only the header, the offset table and what describe_file_face needs, through the open
// descriptor. A file can give entries and reasons at once, since one unreadable face does not drop
// the others.
FileCatalog catalog_file(const std::string& path)
{
    FileCatalog out;
    // Without O_NONBLOCK, opening a named pipe with a font extension would wait for a writer. The
    // fstat below then turns such a file away.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        out.skipped.emplace_back("it could not be opened");
        return out;
    }
    FileCloser closer{fd};
    struct stat st {};
    // Anything but a regular file is passed over without a reason, so it never reaches the
    // warnings.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return out;
    // Twelve bytes hold a collection's tag, version and face count; a file shorter than that
    // cannot be a font either.
    std::uint8_t head[12];
    ssize_t got = ::pread(fd, head, sizeof head, 0);
    if (got != static_cast<ssize_t>(sizeof head)) {
        out.skipped.emplace_back(st.st_size == 0 ? "the file is empty" : "the file is too short for a font");
        return out;
    }
    std::vector<std::uint32_t> offsets;
    if (std::memcmp(head, "ttcf", 4) == 0) {
        std::uint32_t n = detail::read_u32(std::span<const std::uint8_t>(head, 12), 8);
        // The count comes from the file, so it is capped before it sets the size of the table to
        // allocate and the number of faces to describe.
        n = std::min(n, kMaxCollectionFaces);
        std::vector<std::uint8_t> table(std::size_t(n) * 4);
        if (n > 0 && ::pread(fd, table.data(), table.size(), 12) != static_cast<ssize_t>(table.size())) {
            out.skipped.emplace_back("the collection's offset table is cut short");
            return out;
        }
        for (std::uint32_t i = 0; i < n; ++i)
            offsets.push_back(detail::read_u32(table, std::size_t(i) * 4));
    } else {
        // A file that is not a collection holds one face, whose table directory starts at the
        // beginning of the file.
        offsets.push_back(0);
    }
    for (std::uint32_t i = 0; i < offsets.size(); ++i) {
        auto described = describe_file_face(fd, offsets[i]);
        if (!described || described->empty()) {
            out.skipped.push_back(fmt::format("face {} has no readable names", i));
            continue;
        }
        // One offset can give several descriptions. They become separate entries that share the
        // same path and index and differ by name.
        for (auto& d : *described) {
            CatalogEntry e;
            e.family = std::move(d.family);
            e.legacy_family = std::move(d.legacy_family);
            e.style = std::move(d.style);
            e.localized_families = std::move(d.localized_families);
            e.is_cjk = d.is_cjk;
            e.path = path;
            e.index = i;
            out.entries.push_back(std::move(e));
        }
    }
    return out;
}

// Resolves symbolic links, so that one folder reached by two routes gives one string. When that
// fails the path is used as given.
std::string canonical_path(const std::string& path)
{
    char buffer[PATH_MAX];
    if (::realpath(path.c_str(), buffer))
        return buffer;
    return path;
}

}

// Records the skip and then reports it, holding neither lock while the hook runs. The line is
// formatted first because path and reason are moved into the list.
void detail::note_skipped(FontDb::State& state, std::string path, std::string reason)
{
    std::string line = fmt::format("skipped the font file {}: {}", path, reason);
    {
        std::lock_guard lock(state.skipped_lock);
        // At the limit the oldest record makes room, so the list holds the latest skips.
        if (state.skipped.size() >= kMaxSkippedFiles)
            state.skipped.pop_front();
        state.skipped.push_back({std::move(path), std::move(reason)});
    }
    // The hook is called through a copy taken under the lock. Calling it with g_hook_lock held
    // would deadlock a hook that sets another hook.
    FontWarningHook hook;
    {
        std::lock_guard lock(g_hook_lock);
        hook = g_hook;
    }
    if (hook)
        hook(line);
    else
        base::log::warn("scribova_fonts::db", line);
}

// Packs the face id and the two style bits into one number, so id 5 in bold starts from 5 * 4 + 2
// = 22, then mixes in the characters one by one. The result depends on their order, so equal sets
// must be stored in the same order to meet.
std::size_t detail::ClusterKeyHash::operator()(const ClusterKey& k) const
{
    std::size_t h = std::hash<std::uint64_t>{}((std::uint64_t(k.face_id) << 2) | (k.bold ? 2 : 0) | (k.italic ? 1 : 0));
    for (char32_t c : k.chars)
        h = h * 1000003u ^ std::hash<std::uint32_t>{}(c);
    return h;
}

// Takes no lock, since no other thread can know the database yet. The folders are only stored
// here; no file is read until a scan.
FontDb::FontDb(std::vector<std::string> folders) : m_state(std::make_unique<State>())
{
    m_state->folders = std::move(folders);
    for (const auto& font : builtin_fonts()) {
        FontData data = FontData::from_static(font.data);
        std::uint32_t count = count_faces(font.data);
        for (std::uint32_t i = 0; i < count; ++i) {
            for (auto& d : describe_faces(font.data, i)) {
                auto face = make_face(data, d.index, d.family, d.style, d.legacy_family, d.variations);
                if (face)
                    m_state->faces.push_back(std::move(face));
            }
        }
    }
}

FontDb::~FontDb() = default;

// The database is held by a pointer that is not deleted, so no destructor runs at exit while
// another thread may still be using it.
FontDb& font_db()
{
    static FontDb* db = new FontDb(font_directories());  // lives as long as the process
    return *db;
}

std::unique_ptr<FontDb> open_font_db(std::vector<std::string> folders)
{
    return std::make_unique<FontDb>(std::move(folders));
}

std::vector<FaceRef> all_faces(const FontDb& db)
{
    auto& s = db.state();
    std::shared_lock lock(s.faces_lock);
    return s.faces;
}

std::size_t face_count(const FontDb& db)
{
    auto& s = db.state();
    std::shared_lock lock(s.faces_lock);
    return s.faces.size();
}

std::uint64_t font_generation(const FontDb& db)
{
    return db.state().generation.load(std::memory_order_acquire);
}

namespace {

// Reading a file's names costs a few opens and reads: the files are read side by side, on at most
// this many threads, in runs of consecutive files long enough to be worth handing to a thread.
constexpr std::size_t kMaxCatalogTasks = 4;
// Below 64 files the scan stays on the calling thread, because 63 / 32 gives one task.
constexpr std::size_t kMinFilesPerCatalogTask = 32;

// Every font file under the folders and their subfolders, each folder walked once however it is
// reached, files in name order within a folder.
std::optional<std::vector<std::string>> font_files_under(const std::vector<std::string>& folders)
{
    std::vector<std::string> all;
    std::vector<std::string> stack = folders;  // taken from the back
    std::set<std::string> visited;
    while (!stack.empty()) {
        // No partial list is returned, because the caller would take it for the whole set of
        // files.
        if (font_work_cancelled())
            return std::nullopt;
        std::string folder = std::move(stack.back());
        stack.pop_back();
        std::string canonical = canonical_path(folder);
        // Also ends loops: a folder met again under another path has the same canonical form and
        // is not walked twice.
        if (!visited.insert(canonical).second)
            continue;
        // A folder that is missing or cannot be read adds nothing, and the walk goes on with the
        // rest.
        DIR* dir = ::opendir(folder.c_str());
        if (!dir)
            continue;
        std::vector<std::string> files;
        while (dirent* entry = ::readdir(dir)) {
            std::string_view name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            std::string path = folder + (folder.ends_with('/') ? "" : "/") + std::string(name);
            unsigned char type = entry->d_type;
            // Some file systems do not fill in d_type. lstat, unlike stat, reports the link
            // itself, so links get the same treatment on both routes.
            if (type == DT_UNKNOWN) {
                struct stat st {};
                if (::lstat(path.c_str(), &st) != 0)
                    continue;
                type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
            }
            // A link to a folder is not walked into. It is kept only if its own name ends like a
            // font file, and catalog_file then passes over it because it is no regular file.
            if (type == DT_DIR)
                stack.push_back(std::move(path));
            else if (has_font_extension(name))
                files.push_back(std::move(path));
        }
        ::closedir(dir);
        // Directory order is the file system's; sorting keeps the catalog the same from run to run.
        std::sort(files.begin(), files.end());
        for (auto& f : files)
            all.push_back(std::move(f));
    }
    return all;
}

// The catalog of the fonts under the folders, in the order of font_files_under. None when the font
// work on this thread was asked to end before the last file: a catalog short of files would hide
// their fonts for the session.
std::optional<std::vector<CatalogEntry>> catalog_folders(FontDb::State& s, const std::vector<std::string>& folders)
{
    std::optional<std::vector<std::string>> files = font_files_under(folders);
    if (!files)
        return std::nullopt;
    // The pool's workers are no font work: they read the flag of the set this scan runs for.
    const std::atomic<bool>* cancel = detail::font_work_cancel_flag();
    // Set by the first run that sees the stop request, so the other runs end before their next
    // file. It stays false if the request comes after the last file was begun, and the full result
    // is then used.
    std::atomic<bool> cut{false};
    std::vector<FileCatalog> read(files->size());
    // Skipped files are noted as soon as every file before them is read, so that the warnings come
    // in the files' order whichever thread read them, and none past the file a stop cut at.
    std::mutex noting;
    std::vector<char> done(files->size(), 0);
    std::size_t next_to_note = 0;
    const auto read_run = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            if (cut.load(std::memory_order_relaxed))
                return;
            if (cancel && cancel->load(std::memory_order_acquire)) {
                cut.store(true, std::memory_order_relaxed);
                return;
            }
            // Each run writes only its own slots of a vector sized beforehand, so this slow step
            // needs no lock.
            read[i] = catalog_file((*files)[i]);
            const std::lock_guard lock(noting);
            done[i] = 1;
            // If file 5 is done before file 3, its reasons wait: whichever thread completes the
            // gap notes 3, 4 and 5 in turn. Setting done under the lock also makes the finished
            // slot visible to the thread that notes it.
            for (; next_to_note < done.size() && done[next_to_note]; ++next_to_note) {
                for (auto& reason : read[next_to_note].skipped)
                    detail::note_skipped(s, (*files)[next_to_note], std::move(reason));
            }
        }
    };
    // With 100 files and at least three workers, 100 / 32 gives three tasks, which read files 0 to
    // 32, 33 to 65 and 66 to 99. The bounds are computed by multiplying first, so neighbouring
    // runs meet without a gap or an overlap.
    const std::size_t tasks = std::clamp<std::size_t>(files->size() / kMinFilesPerCatalogTask, 1,
                                                      std::min(kMaxCatalogTasks, base::worker_count()));
    {
        base::TaskGroup group;
        for (std::size_t t = 1; t < tasks; ++t)
            group.run([&, t] { read_run(files->size() * t / tasks, files->size() * (t + 1) / tasks); });
        // The calling thread reads the first run itself instead of idling, then waits for the
        // others, which use this function's locals by reference.
        read_run(0, files->size() / tasks);
        group.wait();
    }
    if (cut.load(std::memory_order_relaxed))
        return std::nullopt;
    // Joined by file position, not by finishing time, so the catalog's order does not depend on
    // the threads.
    std::vector<CatalogEntry> entries;
    for (auto& file : read) {
        for (auto& e : file.entries)
            entries.push_back(std::move(e));
    }
    return entries;
}

}

// Checks catalog_ready once without a lock and again under first_scan_lock, so one thread scans
// while the others wait. A scan cut short leaves catalog_ready false, and the next caller starts
// over.
std::size_t scan_system_fonts(FontDb& db)
{
    auto& s = db.state();
    if (!s.catalog_ready.load(std::memory_order_acquire)) {
        const std::lock_guard scanning(s.first_scan_lock);
        if (!s.catalog_ready.load(std::memory_order_relaxed)) {
            std::vector<std::string> folders;
            {
                // The folders are copied so that catalog_lock is free during the slow reading.
                std::shared_lock lock(s.catalog_lock);
                folders = s.folders;
            }
            std::optional<std::vector<CatalogEntry>> entries = catalog_folders(s, folders);
            if (!entries)
                return 0;
            std::unique_lock lock(s.catalog_lock);
            // The count and the entries are stored before catalog_ready, so a thread that sees the
            // flag set also sees them.
            s.catalog_scanned.store(entries->size(), std::memory_order_release);
            s.catalog = std::move(*entries);
            ++s.catalog_generation;
            s.catalog_ready.store(true, std::memory_order_release);
        }
    }
    return s.catalog_scanned.load(std::memory_order_acquire);
}

// Reads the files without holding catalog_lock, so the old catalog stays usable until the new one
// replaces it. On a stop, the return value is the count of the catalog still in place.
std::size_t rescan_system_fonts(FontDb& db, std::vector<std::string> folders)
{
    auto& s = db.state();
    // The first scan is over before this one starts, so that it cannot put the old list back after.
    scan_system_fonts(db);
    std::lock_guard rescanning(s.rescan_lock);
    std::optional<std::vector<CatalogEntry>> entries = catalog_folders(s, folders);
    if (!entries)
        return s.catalog_scanned.load(std::memory_order_acquire);
    const std::size_t count = entries->size();
    {
        // The folders change together with the catalog, and only after a complete scan. The
        // records of failed lookups are cleared afterwards, since clearing them first would let a
        // lookup record a new failure against the old catalog.
        std::unique_lock lock(s.catalog_lock);
        s.folders = std::move(folders);
        s.catalog = std::move(*entries);
        s.catalog_scanned.store(count, std::memory_order_release);
        ++s.catalog_generation;
    }
    {
        // A family or a character that found no font before may find one of the new files.
        std::lock_guard lock(s.char_load_lock);
        s.tried_chars.clear();
        s.loaded_families.clear();
    }
    fonts_changed(db);
    return count;
}

std::vector<CatalogEntry> catalog_entries(FontDb& db)
{
    scan_system_fonts(db);
    auto& s = db.state();
    std::shared_lock lock(s.catalog_lock);
    return s.catalog;
}

namespace {

// One per thread: depth counts the FontLoadRefusal objects alive, and refused tells whether a load
// was turned down since the innermost one was made.
struct RefusalState {
    std::uint32_t depth = 0;
    bool refused = false;
};

RefusalState& refusal_state()
{
    thread_local RefusalState state;
    return state;
}

}

// Puts the enclosing object's answer aside and starts from false, so refused() covers only this
// object's own span. The objects must end in the reverse order of their making, on the same
// thread.
FontLoadRefusal::FontLoadRefusal()
{
    RefusalState& state = refusal_state();
    m_outer_refused = state.refused;
    state.refused = false;
    ++state.depth;
}

// A refusal inside a nested span also counts for the enclosing one: false outside and true inside
// leaves true. When the last object goes, the flag returns to false.
FontLoadRefusal::~FontLoadRefusal()
{
    RefusalState& state = refusal_state();
    --state.depth;
    state.refused = state.depth > 0 && (state.refused || m_outer_refused);
}

bool FontLoadRefusal::refused() const { return refusal_state().refused; }

// Asked just before a load. True means the caller must not load, and the refusal is remembered for
// refused(); with no refusal object alive it changes nothing.
bool detail::refuse_load()
{
    RefusalState& state = refusal_state();
    if (state.depth == 0)
        return false;
    state.refused = true;
    return true;
}

// Only reads the state, unlike refuse_load, so it can be asked before an answer is stored without
// marking anything as refused.
bool detail::answer_unsure()
{
    const RefusalState& state = refusal_state();
    return state.depth > 0 && state.refused;
}

// The faces share the one buffer rather than copying it. Those that make_face turns down are left
// out, so the list may be empty.
std::vector<FaceRef> detail::faces_of_file(const base::Bytes& bytes)
{
    std::vector<FaceRef> out;
    FontData data = FontData::from_shared(bytes);
    std::uint32_t count = std::min(count_faces(data.bytes()), kMaxCollectionFaces);
    for (std::uint32_t i = 0; i < count; ++i) {
        for (auto& d : describe_faces(data.bytes(), i)) {
            auto face = make_face(data, d.index, d.family, d.style, d.legacy_family, d.variations);
            if (face)
                out.push_back(std::move(face));
        }
    }
    return out;
}

// Parses every file before taking the table's lock, so that readers are held up only for the
// duplicate check and the insertion. Null entries are skipped.
std::size_t add_font_files(FontDb& db, std::vector<base::Bytes> files)
{
    if (detail::refuse_load())
        return 0;
    std::vector<FaceRef> made;
    for (auto& file : files) {
        if (!file)
            continue;
        for (auto& face : detail::faces_of_file(file))
            made.push_back(std::move(face));
    }
    auto& s = db.state();
    std::size_t added = 0;
    {
        std::unique_lock lock(s.faces_lock);
        for (auto& face : made) {
            // Faces accepted earlier in the same call are already in the table, so duplicates
            // within one batch are dropped too, and the first one wins.
            bool dup = std::any_of(s.faces.begin(), s.faces.end(), [&](const FaceRef& f) {
                return base::equals_ignore_ascii_case(f->family, face->family) &&
                       base::equals_ignore_ascii_case(f->style, face->style);
            });
            if (!dup) {
                s.faces.push_back(std::move(face));
                ++added;
            }
        }
        // Moves on by one for the whole batch, and not at all when every face was a duplicate, so
        // caches are not emptied for nothing.
        if (added > 0)
            s.generation.fetch_add(1, std::memory_order_acq_rel);
    }
    return added;
}

// The memo is emptied before the generation moves, so a thread that sees the new number no longer
// finds answers stored before the clearing.
void fonts_changed(FontDb& db)
{
    auto& s = db.state();
    {
        std::unique_lock lock(s.char_memo_lock);
        s.char_memo.clear();
    }
    s.generation.fetch_add(1, std::memory_order_acq_rel);
}

std::vector<SkippedFontFile> skipped_font_files(const FontDb& db)
{
    auto& s = db.state();
    std::lock_guard lock(s.skipped_lock);
    return {s.skipped.begin(), s.skipped.end()};
}

void set_font_warning_hook(FontWarningHook hook)
{
    std::lock_guard lock(g_hook_lock);
    g_hook = std::move(hook);
}

}
