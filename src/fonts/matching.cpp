/*
 * Turns family and style names, or a single character, into faces, going from the cheapest source
 * to the dearest: the loaded faces of the table, the scanned catalog, then the font files
 * themselves. Name lookups end in find_face, and resolve_face retries it after each load or change
 * of name. Character lookups first load families from a fallback chain, then search the coverage
 * of the catalogued files. Files enter the table through add_font_files. The locks on faces and
 * catalog are held for a look and released before calls that take them again, whereas
 * family_load_lock and coverage_lock stay held while files are read and added.
 */
#include "fonts/matching.h"

#include "base/utf8.h"
#include "base/worker_pool.h"
#include "fonts/fallback.h"
#include "fonts/font_files.h"
#include "fonts/glyphs.h"
#include "fonts/internal.h"
#include "fonts/names.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace calvera::fonts {

namespace {

// load_fonts_for_char empties tried_chars once it holds more than this; a forgotten character only
// costs another search.
constexpr std::size_t kMaxTriedChars = 65'535;
// This and the next limit bound the coverage of one file over its faces together. The count
// includes code points that several faces repeat. A file that reaches a limit keeps the coverage
// found up to there.
constexpr std::size_t kMaxCoverageCodePoints = 4'456'448;
constexpr std::size_t kMaxCoverageRanges = 131'072;

// Tried in this order for any character, after the script's own families. The list mixes families
// of several platforms, since those missing from the catalog are skipped without a file being
// read.
constexpr std::string_view kGeneralFallbackFamilies[] = {
    "Helvetica Neue", "Arial", "Segoe UI", "Noto Sans", "DejaVu Sans", "PingFang SC", "Hiragino Sans",
    "Hiragino Kaku Gothic ProN", "Apple SD Gothic Neo", "Heiti SC", "STHeiti", "Microsoft YaHei", "Yu Gothic",
    "Malgun Gothic", "Noto Sans CJK SC", "Noto Sans CJK JP", "Arial Unicode MS", "Apple Symbols", "Segoe UI Symbol",
    "Noto Sans Symbols", "Noto Sans Symbols2", "Noto Emoji", "Segoe UI Emoji", "Apple Color Emoji",
    "Noto Color Emoji",
};

// Put before the general families for each character that is_arabic_or_rtl accepts, hence the
// Hebrew family among them. Some names appear in the general list too, so a chain can hold a
// family twice.
constexpr std::string_view kArabicFamilies[] = {
    "Noto Naskh Arabic", "Noto Sans Arabic", "Noto Sans Hebrew", "Vazirmatn",
    "Segoe UI",          "Arial",            "Tahoma",           "DejaVu Sans",
};

// Takes faces_lock itself, so a caller must not hold it: std::shared_mutex does not allow one
// thread to lock it twice.
bool any_face_has_family(FontDb::State& s, std::string_view family)
{
    std::shared_lock lock(s.faces_lock);
    return std::any_of(s.faces.begin(), s.faces.end(), [&](const FaceRef& f) { return face_has_family(*f, family); });
}

// The families of the installed catalogue, in lower case, for the on-demand loads to look up.
std::unordered_set<std::string> catalog_families_lower(FontDb::State& s)
{
    std::unordered_set<std::string> families;
    std::shared_lock lock(s.catalog_lock);
    // Only the first family name goes in: a fallback family that the catalog knows just by its
    // legacy name counts as not installed here.
    for (const auto& e : s.catalog)
        families.insert(base::to_ascii_lower(e.family));
    return families;
}

// A plain string comparison would put "a-b/c" first, because '-' sorts before '/'. Here the first
// components "a" and "a-b" are compared alone, and the shorter one wins.
bool path_less(const std::string& a, const std::string& b)
{
    // Component by component, so "a/b" sorts before "a-b/c" as a walk of the tree would meet them.
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        std::size_t ie = a.find('/', i);
        std::size_t je = b.find('/', j);
        if (ie == std::string::npos)
            ie = a.size();
        if (je == std::string::npos)
            je = b.size();
        auto ca = std::string_view(a).substr(i, ie - i);
        auto cb = std::string_view(b).substr(j, je - j);
        if (ca != cb)
            return ca < cb;
        i = ie + 1;
        j = je + 1;
    }
    // One path, or both, has run out of components. An index may stand one past the end, so it is
    // clamped before the unsigned subtraction. For "a/b" and "a/b/c" the lengths left are 0 and 1,
    // so the parent sorts first.
    return a.size() - std::min(i, a.size()) < b.size() - std::min(j, b.size());
}

// Entries for several faces of one file repeat its path; sorting brings the repeats together for
// unique to drop, so the file is read once.
void sort_paths(std::vector<std::string>& paths)
{
    std::sort(paths.begin(), paths.end(), path_less);
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
}

// Walks the character map of each face in the file and merges what it finds into one list of
// ranges. Data that FreeType cannot open gives an empty list rather than nullopt, so the caller
// stores an answer and does not ask again.
std::optional<std::vector<CodeRange>> file_coverage(const std::vector<std::uint8_t>& data)
{
    std::vector<CodeRange> ranges;
    std::uint32_t faces = std::min(count_faces(data), kMaxCollectionFaces);
    if (faces == 0)
        return ranges;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return ranges;
    std::size_t total = 0;
    bool stop = false;
    for (std::uint32_t i = 0; i < faces && !stop; ++i) {
        FT_Face ft = nullptr;
        // FreeType reads from the buffer without copying it, so data must outlive the face. A face
        // that fails to open is skipped and the others still count.
        if (FT_New_Memory_Face(library, data.data(), static_cast<FT_Long>(data.size()), FT_Long(i), &ft) != 0)
            continue;
        FT_UInt g = 0;
        FT_ULong c = FT_Get_First_Char(ft, &g);
        while (g != 0 && !stop) {
            auto cp = static_cast<std::uint32_t>(c);
            // Consecutive code points grow the last range: 65, 66, 67 become {65, 67}. The test
            // against 0xFFFFFFFF keeps last + 1 from wrapping to 0. A code point already inside
            // the last range adds nothing, and repeats of earlier ranges are left to merge_ranges.
            if (!ranges.empty() && ranges.back().last != 0xFFFFFFFFu && cp == ranges.back().last + 1)
                ranges.back().last = cp;
            else if (ranges.empty() || cp < ranges.back().first || cp > ranges.back().last)
                ranges.push_back({cp, cp});
            if (++total >= kMaxCoverageCodePoints)
                stop = true;
            // Faces of a collection often repeat each other's ranges, so a full list is merged
            // first, and the walk stops only when merging does not bring it under the limit.
            if (ranges.size() > kMaxCoverageRanges - 1) {
                ranges = merge_ranges(std::move(ranges));
                if (ranges.size() >= kMaxCoverageRanges)
                    stop = true;
            }
            c = FT_Get_Next_Char(ft, c, &g);
        }
        FT_Done_Face(ft);
    }
    FT_Done_FreeType(library);
    return merge_ranges(std::move(ranges));
}

// Needs ranges sorted by first and without overlap, as file_coverage leaves them. With {65, 90}
// and {97, 122}, 95 finds the second range as the first one starting after it, steps back to {65,
// 90} and fails, since 95 is above 90.
bool in_ranges(const std::vector<CodeRange>& ranges, std::uint32_t c)
{
    auto it = std::upper_bound(ranges.begin(), ranges.end(), c,
                               [](std::uint32_t v, const CodeRange& r) { return v < r.first; });
    if (it == ranges.begin())
        return false;
    --it;
    return c >= it->first && c <= it->last;
}

bool any_loaded_face_covers(FontDb::State& s, char32_t c)
{
    std::shared_lock lock(s.faces_lock);
    return std::any_of(s.faces.begin(), s.faces.end(), [&](const FaceRef& f) { return face_covers_char(*f, c); });
}

// Finds or makes the instance for a style such as "Bold{wght:650,wdth:90}". The part before the
// brace picks a base face through find_face, and the settings then override or extend that face's
// variations. Malformed settings give null instead of a partly applied instance. Takes faces_lock
// several times, so the caller must not hold it.
FaceRef find_instance(FontDb& db, std::string_view family, std::string_view style)
{
    auto& s = db.state();
    {
        // An instance made earlier carries the full style text as its style, so an exact
        // comparison finds it again.
        std::shared_lock lock(s.faces_lock);
        for (const auto& f : s.faces)
            if (face_has_family(*f, family) && f->style == style)
                return f;
    }
    auto brace = style.find('{');
    auto base_style = base::trim_whitespace(style.substr(0, brace));
    // base_style has no brace left, so find_face cannot come back here.
    FaceRef base = find_face(db, family, base_style);
    if (!base)
        return nullptr;
    // An "fvar" header alone takes 16 bytes; a face with less has no axes to set.
    if (detail::face_table(*base, make_tag('f', 'v', 'a', 'r')).size() < 16)
        return nullptr;
    std::vector<Variation> variations = base->variations;
    std::string_view settings = style.substr(brace + 1);
    while (!settings.empty() && settings.back() == '}')
        settings.remove_suffix(1);
    std::size_t start = 0;
    while (true) {
        std::size_t comma = settings.find(',', start);
        std::string_view part = settings.substr(start, comma == std::string_view::npos ? std::string_view::npos
                                                                                      : comma - start);
        // Empty settings, as in "Bold{}", or a trailing comma give a part without a colon and so
        // end in null.
        auto colon = part.find(':');
        if (colon == std::string_view::npos)
            return nullptr;
        auto tag = base::trim_whitespace(part.substr(0, colon));
        auto value_text = base::trim_whitespace(part.substr(colon + 1));
        if (tag.size() != 4)
            return nullptr;
        float value = 0;
        // The whole text must be a number: "650x" stops before its end and is refused.
        auto [end, ec] = std::from_chars(value_text.data(), value_text.data() + value_text.size(), value);
        if (ec != std::errc() || end != value_text.data() + value_text.size() || value_text.empty())
            return nullptr;
        std::uint32_t t = make_tag(tag[0], tag[1], tag[2], tag[3]);
        auto it = std::find_if(variations.begin(), variations.end(), [&](const Variation& v) { return v.tag == t; });
        if (it != variations.end())
            it->value = value;
        else
            variations.push_back({t, value});
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    auto made = make_face(base->data, base->index, base->family, std::string(style), base->legacy_family,
                          std::move(variations));
    if (!made)
        return nullptr;
    made->localized_families = base->localized_families;
    // Under a refusal the new face is dropped before it reaches the table.
    if (detail::refuse_load())
        return nullptr;
    FaceRef face = std::move(made);
    std::unique_lock lock(s.faces_lock);
    s.faces.push_back(face);
    // Raised while the table is still locked for writing, so a reader that takes the lock
    // afterwards sees the new face and the new generation together.
    s.generation.fetch_add(1, std::memory_order_acq_rel);
    return face;
}

// Makes a face straight from its file without adding it to the table. The entry with the lowest
// style_regularity score wins, the earlier one on a tie; legacy names count only when no family
// name matched. Null when the file cannot be read or no longer holds a face with the chosen family
// and style.
FaceRef catalog_face_for_family(FontDb& db, std::string_view family)
{
    scan_system_fonts(db);
    auto& s = db.state();
    std::string path;
    std::string fam;
    std::string style;
    {
        std::shared_lock lock(s.catalog_lock);
        const CatalogEntry* best = nullptr;
        float best_score = 0;
        for (int pass = 0; pass < 2 && !best; ++pass) {
            for (const auto& e : s.catalog) {
                const std::string& name = pass == 0 ? e.family : e.legacy_family;
                if (!base::equals_ignore_ascii_case(name, family))
                    continue;
                float score = style_regularity(e.style);
                if (!best || score < best_score) {
                    best = &e;
                    best_score = score;
                }
            }
        }
        if (!best)
            return nullptr;
        // Copied out because best points into the catalog, which may change once the lock is
        // released for reading the file.
        path = best->path;
        fam = best->family;
        style = best->style;
    }
    auto bytes = read_font_file(path);
    if (!bytes)
        return nullptr;
    auto shared = base::make_bytes(std::move(*bytes));
    FontData data = FontData::from_shared(shared);
    std::uint32_t count = std::min(count_faces(data.bytes()), kMaxCollectionFaces);
    for (std::uint32_t i = 0; i < count; ++i) {
        for (auto& d : describe_faces(data.bytes(), i)) {
            if (d.family == fam && d.style == style)
                return make_face(data, d.index, d.family, d.style, d.legacy_family, d.variations);
        }
    }
    return nullptr;
}

}

namespace {

// Maps code point by code point, non-ASCII ones through ICU's simple mapping, so the result does
// not depend on the locale. picker_family_names uses the result as its key.
std::string unicode_lower(std::string_view s)
{
    // family_list_order compares these forms; equal forms compare neither less.
    std::string out;
    std::size_t i = 0;
    while (i < s.size()) {
        auto d = base::utf8::decode(s, i);
        i += d.length;
        base::utf8::append(out, d.scalar < 0x80 ? char32_t(base::ascii_lower(char(d.scalar)))
                                                : char32_t(u_tolower(static_cast<UChar32>(d.scalar))));
    }
    return out;
}

// unique drops only neighbours, so the sort must come first. The sort is stable: where the order
// ties, the spelling added first stays, which for the callers here is that of a loaded face before
// a catalogued one.
void sort_family_list(std::vector<std::string>& names)
{
    std::stable_sort(names.begin(), names.end(), family_list_order);
    names.erase(std::unique(names.begin(), names.end(),
                            [](const std::string& a, const std::string& b) { return base::equals_ignore_ascii_case(a, b); }),
                names.end());
}

}

// Asks the loaded faces first, so a family in use is answered without waiting for the catalog
// scan. The catalog lock ends with its block because family_from_alias takes it again.
bool family_is_known(FontDb& db, std::string_view family)
{
    auto& s = db.state();
    if (any_face_has_family(s, family))
        return true;
    scan_system_fonts(db);
    {
        std::shared_lock lock(s.catalog_lock);
        for (const auto& e : s.catalog)
            if (base::equals_ignore_ascii_case(e.family, family) ||
                base::equals_ignore_ascii_case(e.legacy_family, family))
                return true;
    }
    return family_from_alias(db, family).has_value();
}

// Localized names are compared exactly, case included, unlike family names. The first match wins,
// loaded faces before the catalog.
std::optional<std::string> family_from_alias(FontDb& db, std::string_view name)
{
    auto& s = db.state();
    {
        std::shared_lock lock(s.faces_lock);
        for (const auto& f : s.faces)
            for (const auto& l : f->localized_families)
                if (l.name == name)
                    return l.canonical;
    }
    scan_system_fonts(db);
    std::shared_lock lock(s.catalog_lock);
    for (const auto& e : s.catalog)
        for (const auto& l : e.localized_families)
            if (l.name == name)
                return l.canonical;
    return std::nullopt;
}

// May add an instance to the table when the style has braces, so it must be called without
// faces_lock. For a plain style it returns null only when no loaded face has the family; otherwise
// some face of the family is returned, however far its style is.
FaceRef find_face(FontDb& db, std::string_view family, std::string_view style)
{
    if (style.find('{') != std::string_view::npos)
        return find_instance(db, family, style);
    auto& s = db.state();
    std::shared_lock lock(s.faces_lock);
    // The pointers lead into the table and hold only under the lock; the returned FaceRef is a
    // copy.
    std::vector<const FaceRef*> candidates;
    for (const auto& f : s.faces)
        if (base::equals_ignore_ascii_case(f->family, family))
            candidates.push_back(&f);
    // Legacy names count only if no family name matched, so a face is not picked by its second
    // name while a family of that very name is loaded.
    if (candidates.empty())
        for (const auto& f : s.faces)
            if (base::equals_ignore_ascii_case(f->legacy_family, family))
                candidates.push_back(&f);
    if (candidates.empty())
        return nullptr;
    std::string wanted = normalized_style(style);
    for (const auto* f : candidates)
        if (normalized_style((*f)->style) == wanted)
            return *f;
    float w = style_weight(style);
    bool italic = style_is_italic(style);
    const FaceRef* best = nullptr;
    float best_score = 0;
    for (const auto* f : candidates) {
        // A wrong slant costs more than ordinary weight differences. For an italic of weight 700,
        // an italic of 400 scores 300 and an upright 700 scores 1000, so the italic is taken. On a
        // tie the earlier face stays.
        float score = std::fabs((*f)->weight - w) + ((*f)->italic != italic ? 1000.0f : 0.0f);
        if (!best || score < best_score) {
            best = f;
            best_score = score;
        }
    }
    return *best;
}

FaceRef resolve_face(FontDb& db, std::string_view family, std::string_view style)
{
    if (auto f = find_face(db, family, style))
        return f;
    // Does nothing when a loaded face has the family already, so the second find_face can fail
    // again, for instance on axis settings that do not parse.
    load_family_on_demand(db, family);
    if (auto f = find_face(db, family, style))
        return f;
    if (auto alias = family_from_alias(db, family); alias && *alias != family) {
        if (auto f = find_face(db, *alias, style))
            return f;
        load_family_on_demand(db, *alias);
        if (auto f = find_face(db, *alias, style))
            return f;
    }
    if (auto f = find_face(db, "Source Sans 3", style))
        return f;
    // Matters for styles with braces: a plain style already gets the nearest face from the line
    // above, while "Bold{}" gives null there and needs this plain name.
    if (auto f = find_face(db, "Source Sans 3", "Regular"))
        return f;
    {
        auto& s = db.state();
        std::shared_lock lock(s.faces_lock);
        if (!s.faces.empty())
            return s.faces.front();
    }
    return builtin_fallback_face();
}

// Tries the table under the given name and the alias before it reads a file, and leaves the table
// as it is.
FaceRef face_for_family(FontDb& db, std::string_view family)
{
    if (auto f = find_face(db, family, "Regular"))
        return f;
    auto alias = family_from_alias(db, family);
    if (alias && *alias != family)
        if (auto f = find_face(db, *alias, "Regular"))
            return f;
    if (auto f = catalog_face_for_family(db, family))
        return f;
    if (alias && *alias != family)
        return catalog_face_for_family(db, *alias);
    return nullptr;
}

std::vector<std::string> all_family_names(FontDb& db)
{
    auto& s = db.state();
    std::vector<std::string> names;
    {
        std::shared_lock lock(s.faces_lock);
        for (const auto& f : s.faces) {
            names.push_back(f->family);
            names.push_back(f->legacy_family);
        }
    }
    scan_system_fonts(db);
    {
        std::shared_lock lock(s.catalog_lock);
        for (const auto& e : s.catalog) {
            names.push_back(e.family);
            names.push_back(e.legacy_family);
        }
    }
    // Loaded names were added before catalogued ones, so their spelling is the one kept among
    // names that differ only in ASCII case.
    sort_family_list(names);
    return names;
}

// A family already paired from the loaded faces, compared without ASCII case, is not paired again
// from the catalog.
std::vector<std::pair<std::string, std::string>> localized_family_pairs(FontDb& db, std::string_view language)
{
    auto& s = db.state();
    std::vector<std::pair<std::string, std::string>> out;
    {
        std::shared_lock lock(s.faces_lock);
        out = localized_family_names(s.faces, language);
    }
    scan_system_fonts(db);
    std::shared_lock lock(s.catalog_lock);
    for (const auto& e : s.catalog) {
        for (const auto& l : e.localized_families) {
            if (!language_matches(l.language, language))
                continue;
            bool seen = std::any_of(out.begin(), out.end(), [&](const auto& p) {
                return base::equals_ignore_ascii_case(p.first, l.canonical);
            });
            if (!seen)
                out.emplace_back(l.canonical, l.name);
        }
    }
    return out;
}

std::vector<std::string> picker_family_names(FontDb& db, std::string_view language)
{
    std::unordered_map<std::string, std::string> localized;
    for (auto& [canonical, name] : localized_family_pairs(db, language))
        localized[unicode_lower(canonical)] = name;
    auto names = all_family_names(db);
    for (auto& n : names) {
        auto it = localized.find(unicode_lower(n));
        if (it != localized.end())
            n = it->second;
    }
    // Replacing names breaks the order and can make two entries equal, as when a family and its
    // legacy name lead to the same localized name, so the list is sorted and thinned again.
    sort_family_list(names);
    return names;
}

std::vector<std::string> cjk_family_names(FontDb& db)
{
    auto& s = db.state();
    std::vector<std::string> names;
    {
        std::shared_lock lock(s.faces_lock);
        for (const auto& f : s.faces)
            if (face_is_cjk(*f))
                names.push_back(f->family);
    }
    scan_system_fonts(db);
    {
        std::shared_lock lock(s.catalog_lock);
        for (const auto& e : s.catalog)
            if (e.is_cjk)
                names.push_back(e.family);
    }
    sort_family_list(names);
    return names;
}

// family_load_lock is held from the check to the end: a second thread asking for the same family
// waits, then finds it loaded and returns. The lock is not recursive, so nothing called from here
// may come back to this function.
void load_family_on_demand(FontDb& db, std::string_view family)
{
    auto& s = db.state();
    std::lock_guard guard(s.family_load_lock);
    if (any_face_has_family(s, family))
        return;
    scan_system_fonts(db);
    std::vector<std::string> paths;
    {
        std::shared_lock lock(s.catalog_lock);
        // Two steps, so that a legacy name brings in the whole family: the first collects the
        // family names behind the request, the second takes the files of those families, including
        // entries whose legacy name differs.
        std::vector<std::string_view> families;
        for (const auto& e : s.catalog)
            if (base::equals_ignore_ascii_case(e.family, family) ||
                base::equals_ignore_ascii_case(e.legacy_family, family))
                families.push_back(e.family);
        for (const auto& e : s.catalog)
            for (auto f : families)
                if (e.family == f) {
                    paths.push_back(e.path);
                    break;
                }
    }
    // The order matters: refuse_load notes a refusal, so it is asked only when there are files to
    // load.
    if (paths.empty() || detail::refuse_load())
        return;
    sort_paths(paths);
    // A family is often a handful of files of a megabyte or so (a fallback family, a dozen), read
    // while the layout that asked for it waits: they are read side by side.
    std::vector<std::optional<std::vector<std::uint8_t>>> read(paths.size());
    {
        base::TaskGroup group;
        // Each task writes its own element and the vector keeps its size, so the reads need no
        // lock. This thread reads the first file itself; wait must come before the results are
        // used.
        for (std::size_t i = 1; i < paths.size(); ++i)
            group.run([&read, &paths, i] { read[i] = read_font_file(paths[i]); });
        read[0] = read_font_file(paths[0]);
        group.wait();
    }
    std::vector<base::Bytes> files;
    // Goes by path order, not by which read finished first, so the order in which files are added
    // does not vary between runs.
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (read[i])
            files.push_back(base::make_bytes(std::move(*read[i])));
        else
            detail::note_skipped(s, paths[i], "it could not be read whole");
    }
    add_font_files(db, std::move(files));
}

namespace {

// The fallback families for a character, in the order they are tried.
std::vector<std::string_view> fallback_chain(char32_t c)
{
    std::vector<std::string_view> chain;
    for (auto f : detail::script_preferred_families(c))
        chain.push_back(f);
    if (is_arabic_or_rtl(c))
        for (auto f : kArabicFamilies)
            chain.push_back(f);
    for (auto f : kGeneralFallbackFamilies)
        chain.push_back(f);
    return chain;
}

}

// Marks each family it takes up in loaded_families, which load_fonts_for_char shares, so a family
// is tried once between them. The refusal is checked before anything is marked, which leaves the
// families open for a later call.
bool load_class_fonts_for_char(FontDb& db, char32_t c, std::uint8_t letter_class)
{
    const auto wanted = static_cast<detail::LetterClass>(letter_class);
    if (wanted == detail::LetterClass::Unknown || detail::refuse_load())
        return false;
    auto& s = db.state();
    // The families of the class not tried yet; most lookups end here, before the catalog is read.
    std::vector<std::string_view> untried;
    {
        std::lock_guard lock(s.char_load_lock);
        for (auto family : fallback_chain(c)) {
            std::string lower = base::to_ascii_lower(family);
            // With no table given, only the name can tell the class: "Noto Naskh Arabic" counts as
            // serif, "Noto Sans Arabic" as sans, and a name that says neither is passed over.
            if (detail::letter_class_of({}, lower) == wanted && !s.loaded_families.contains(lower))
                untried.push_back(family);
        }
    }
    if (untried.empty())
        return false;
    scan_system_fonts(db);
    const std::unordered_set<std::string> catalog_families = catalog_families_lower(s);
    for (auto family : untried) {
        std::string lower = base::to_ascii_lower(family);
        {
            // A family loaded already or not installed is not tried again either.
            std::lock_guard lock(s.char_load_lock);
            // The insert decides who loads the family: it fails when another thread took it since
            // the list was made, or when the chain held the name twice.
            if (!s.loaded_families.insert(lower).second)
                continue;
        }
        if (any_face_has_family(s, family) || !catalog_families.contains(lower))
            continue;
        load_family_on_demand(db, family);
        std::shared_lock lock(s.faces_lock);
        for (const auto& f : s.faces)
            if (face_has_family(*f, family) && face_covers_char(*f, c))
                return true;
    }
    return false;
}

// Works in two stages: installed families of the fallback chain, one by one until a loaded face
// covers c, then any catalogued file whose coverage contains c. Control characters and whitespace
// never cause a load. A character that fails both stages is remembered and answered at once next
// time.
bool load_fonts_for_char(FontDb& db, char32_t c)
{
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x20 || base::is_unicode_whitespace(c))
        return false;
    auto& s = db.state();
    {
        std::lock_guard lock(s.char_load_lock);
        if (s.tried_chars.contains(c))
            return false;
    }
    // Comes before any record is made, so a refused character is not remembered as a failed one.
    if (detail::refuse_load())
        return false;
    scan_system_fonts(db);
    const std::unordered_set<std::string> catalog_families = catalog_families_lower(s);
    for (auto family : fallback_chain(c)) {
        std::string lower = base::to_ascii_lower(family);
        if (any_face_has_family(s, family) || !catalog_families.contains(lower))
            continue;
        {
            std::lock_guard lock(s.char_load_lock);
            if (!s.loaded_families.insert(lower).second)
                continue;
        }
        load_family_on_demand(db, family);
        if (any_loaded_face_covers(s, c))
            return true;
    }

    {
        // Held through the whole search, so one thread at a time reads files for coverage, and
        // others find the index it filled. catalog_lock is taken inside it, never the other way
        // round here.
        std::unique_lock lock(s.coverage_lock);
        std::uint32_t generation = 0;
        std::vector<std::string> paths;
        {
            std::shared_lock catalog_lock(s.catalog_lock);
            generation = s.catalog_generation;
            if (!s.coverage_valid || s.coverage_generation != generation)
                for (const auto& e : s.catalog)
                    paths.push_back(e.path);
        }
        if (!s.coverage_valid || s.coverage_generation != generation) {
            sort_paths(paths);
            std::vector<detail::CoverageEntry> index;
            for (auto& p : paths) {
                // After a change of the catalog, entries are carried over by path with their
                // coverage and tried mark, so known files are not read again for it. sort_paths
                // left each path once, so an entry is moved out at most once.
                auto old = std::find_if(s.coverage_index.begin(), s.coverage_index.end(),
                                        [&](const detail::CoverageEntry& e) { return e.path == p; });
                if (old != s.coverage_index.end())
                    index.push_back(std::move(*old));
                else
                    index.push_back({std::move(p), std::nullopt, false});
            }
            s.coverage_index = std::move(index);
            s.coverage_valid = true;
            s.coverage_generation = generation;
        }
        for (auto& entry : s.coverage_index) {
            if (entry.tried)
                continue;
            std::optional<std::vector<std::uint8_t>> bytes;
            // Coverage is worked out only when the search reaches a file, and the search ends at
            // the first file that helps; later calls go on from there. An unreadable file gets an
            // empty list and so matches no character.
            if (!entry.coverage) {
                bytes = read_font_file(entry.path);
                entry.coverage = bytes ? file_coverage(*bytes) : std::vector<CodeRange>{};
            }
            if (!in_ranges(*entry.coverage, c))
                continue;
            // Set before loading, so a file that adds no face, or none covering c, is not loaded
            // again for other characters.
            entry.tried = true;
            // The bytes are still at hand if the coverage was worked out just now; only a file
            // indexed by an earlier call is read again.
            if (!bytes)
                bytes = read_font_file(entry.path);
            if (!bytes)
                continue;
            std::size_t added = add_font_files(db, {base::make_bytes(std::move(*bytes))});
            if (added > 0 && any_loaded_face_covers(s, c))
                return true;
        }
    }
    std::lock_guard lock(s.char_load_lock);
    // Checked before the insert, so the set grows to 65,536 at most; the next failure empties it
    // and starts again with one entry.
    if (s.tried_chars.size() > kMaxTriedChars)
        s.tried_chars.clear();
    s.tried_chars.insert(c);
    return false;
}

}
