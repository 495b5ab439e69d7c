/*
 * Turns a family name with bold and italic flags into a face to draw with. The lookup goes from
 * the document's own fonts to the installed name, then to the name without its script suffix, then
 * through an ordered list of substitutes, and ends at "Source Sans 3". Answers over the
 * process-wide database pass two memos: a few entries per thread that need no lock, then a cache
 * shared under resolve_lock. Both are tied to the font generation, which has to be read before a
 * lookup starts and compared again before its answer is stored.
 */
#include "fonts/resolve.h"

#include "base/utf8.h"
#include "fonts/document_fonts.h"
#include "fonts/font_db.h"
#include "fonts/internal.h"
#include "fonts/matching.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

namespace calvera::fonts {

namespace {

using List = std::span<const std::string_view>;

// The substitute lists run from most to least wanted. resolve_family takes the first name the
// database knows, so moving an entry changes which face a document gets.
constexpr std::string_view kSerif[] = {"Caladea",     "Times New Roman", "Liberation Serif", "Georgia",
                                       "Noto Serif",  "DejaVu Serif",    "Source Serif 4"};
constexpr std::string_view kSans[] = {"Carlito",   "Helvetica Neue", "Arial",         "Liberation Sans",
                                      "Noto Sans", "DejaVu Sans",    "Source Sans 3"};
constexpr std::string_view kMono[] = {"Courier New", "Liberation Mono",  "Menlo",
                                      "Consolas",    "DejaVu Sans Mono", "JetBrains Mono"};
constexpr std::string_view kSymbol[] = {"Apple Symbols",     "Segoe UI Symbol",     "DejaVu Sans",
                                        "Noto Sans Symbols", "Noto Sans Symbols 2", "Source Sans 3"};
constexpr std::string_view kTimes[] = {"Liberation Serif", "Times", "Tinos", "Source Serif 4"};
constexpr std::string_view kArial[] = {"Liberation Sans", "Helvetica", "Helvetica Neue", "Arimo", "Source Sans 3"};
constexpr std::string_view kPalatino[] = {
    "Palatino Linotype", "Palatino", "Book Antiqua", "TeX Gyre Pagella", "P052",         "URW Palladio L",
    "Palladio",          "Caladea",  "Times New Roman", "Liberation Serif", "Georgia", "Noto Serif",
    "DejaVu Serif",      "Source Serif 4"};
constexpr std::string_view kPersian[] = {"Vazirmatn",        "Sahel",             "Shabnam",     "Samim",
                                         "Noto Sans Arabic", "Noto Naskh Arabic", "DejaVu Sans", "Source Sans 3"};
// Ends with the serif built-in, not the sans one: Arabic body text is set in Naskh-like faces.
constexpr std::string_view kArabic[] = {"Noto Naskh Arabic", "XB Zar",           "XB Niloofar", "Amiri",
                                        "Vazirmatn",         "Noto Sans Arabic", "DejaVu Sans", "Source Serif 4"};
constexpr std::string_view kHebrew[] = {"Noto Sans Hebrew", "Segoe UI",    "Arial",
                                        "Tahoma",           "DejaVu Sans", "Source Sans 3"};

// Compared as whole names with an already lower-cased key, so an entry with a capital letter would
// never match.
constexpr std::string_view kArabicNames[] = {
    "b nazanin",  "b lotus",      "b zar",      "b mitra", "b badr",   "b yagut",  "b roya",
    "b compset",  "b nazanin bold", "b lotus bold", "nazanin", "lotus",  "zar",      "mitra",
    "badr",       "yagut",        "roya",       "ir nazanin", "ir lotus", "ir zar", "ir mitra",
    "ir badr",    "irnazanin",    "irlotus",    "irzar",   "irmitra",  "irbadr",   "traditional arabic",
    "simplified arabic", "arabic typesetting", "sakkal majalla", "adobe arabic", "andalus",
};
constexpr std::string_view kPersianNames[] = {
    "b yekan",  "b titr",   "b homa",     "b koodak",  "b traffic",   "b jadid",     "b elham",  "b kamran",
    "b davat",  "b ferdosi", "yekan",     "titr",      "homa",        "koodak",      "traffic",  "ir titr",
    "ir homa",  "irtitr",   "irhoma",     "iransans",  "iransansweb", "iran sans",   "iranyekan", "iran yekan",
    "iranyekanweb", "dana", "estedad",    "dubai",     "aldhabi",     "urdu typesetting", "arabic transparent",
};

struct WellKnown {
    std::string_view name;
    List list;
};

// The first equal name wins, and names must be in lower case. An entry that pointed at kSans would
// make has_named_substitutes answer false for it, because that array doubles as the general list.
const WellKnown kWellKnown[] = {
    {"arial", kArial},
    {"arial nova", kArial},
    {"helvetica", kArial},
    {"times", kTimes},
    {"times new roman", kTimes},
    {"palatino", kPalatino},
    {"palatino linotype", kPalatino},
    {"book antiqua", kPalatino},
    {"courier", kMono},
    {"courier new", kMono},
    {"consolas", kMono},
    {"cascadia code", kMono},
    {"cascadia mono", kMono},
    {"lucida console", kMono},
    {"symbol", kSymbol},
    {"wingdings", kSymbol},
    {"wingdings 2", kSymbol},
    {"wingdings 3", kSymbol},
    {"webdings", kSymbol},
    {"segoe ui symbol", kSymbol},
    {"cambria", kSerif},
    {"cambria math", kSerif},
    {"georgia", kSerif},
    {"century", kSerif},
    {"constantia", kSerif},
    {"garamond", kSerif},
    {"sitka", kSerif},
    {"sitka text", kSerif},
    {"aptos serif", kSerif},
    {"bookman old style", kSerif},
    {"century schoolbook", kSerif},
    {"baskerville old face", kSerif},
};

// The leading space keeps the end of an ordinary word from matching: "Palace" doesn't end in "
// ce".
constexpr std::string_view kSuffixes[] = {" cyr",      " ce",        " greek",        " tur",
                                          " baltic",   " (arabic)",  " (hebrew)",     " (vietnamese)"};

bool contains(List list, std::string_view key)
{
    return std::find(list.begin(), list.end(), key) != list.end();
}

// The list for a name no rule knows: the general sans-serif families.
constexpr List kGeneralList = kSans;

// The rules run from specific to loose and the first match returns: script names, then the table
// of known names, then keywords found anywhere in the name. Moving a keyword test up would let it
// take names that the tables place elsewhere.
List substitution_list(std::string_view stripped)
{
    std::string k = base::to_ascii_lower(stripped);
    if (k == "david" || k == "miriam" || k.find("hebrew") != std::string::npos)
        return kHebrew;
    if (contains(kArabicNames, k))
        return kArabic;
    // The prefixes catch variants that the table doesn't spell out, such as "iransansx".
    if (contains(kPersianNames, k) || k.starts_with("iransans") || k.starts_with("iranyekan"))
        return kPersian;
    for (const auto& w : kWellKnown)
        if (w.name == k)
            return w.list;
    // "Unicode" in a name (Arial Unicode MS, Lucida Sans Unicode) says nothing of the pitch.
    std::string pitch = k;
    // The search goes on from the place of the cut, since the rest of the text has moved there.
    // "arial unicode ms" becomes "arial  ms" and no longer holds "code", while "source code pro"
    // still does and gets kMono.
    for (auto at = pitch.find("unicode"); at != std::string::npos; at = pitch.find("unicode", at))
        pitch.erase(at, 7);
    if (pitch.find("mono") != std::string::npos || pitch.find("code") != std::string::npos)
        return kMono;
    // "MS Sans Serif" holds both words and is a sans-serif name, so "sans" overrules "serif".
    if (k.find("serif") != std::string::npos && k.find("sans") == std::string::npos)
        return kSerif;
    return kGeneralList;
}

// Steps back by whole characters, so a multi-byte space such as U+3000 goes in one piece and the
// view isn't cut inside a character.
std::string_view trim_end(std::string_view s)
{
    while (!s.empty()) {
        std::size_t start = base::utf8::prev_boundary(s, s.size());
        auto d = base::utf8::decode(s, start);
        if (!base::is_unicode_whitespace(d.scalar))
            break;
        s = s.substr(0, start);
    }
    return s;
}

}

// Whitespace at the end is ignored for the comparison and trimmed again after the cut, so "Arial
// CYR " gives "Arial". Without a suffix the name comes back with its whitespace intact.
std::string_view strip_family_script_suffix(std::string_view family)
{
    std::string_view t = trim_end(family);
    if (t.empty())
        return family;
    for (auto suffix : kSuffixes) {
        // Strictly longer, so a name that is nothing but a suffix is left alone.
        if (t.size() > suffix.size() && base::equals_ignore_ascii_case(t.substr(t.size() - suffix.size()), suffix))
            return trim_end(t.substr(0, t.size() - suffix.size()));
    }
    return family;
}

// Compares the address of the chosen list, not its contents. This works because substitution_list
// returns views of the static arrays themselves.
bool has_named_substitutes(std::string_view family)
{
    return substitution_list(strip_family_script_suffix(family)).data() != kGeneralList.data();
}

bool family_installed(FontDb& db, std::string_view family)
{
    return family_is_known(db, family);
}

// A family the document brings along counts as installed. Only its upright, regular-weight form is
// asked for here.
bool family_installed(std::string_view family)
{
    if (const DocumentFonts* own = current_document_fonts())
        if (own->find(family, false, false))
            return true;
    return family_installed(font_db(), family);
}

ResolvedFace resolve_family(FontDb& db, std::string_view family, bool bold, bool italic)
{
    auto& s = db.state();
    std::uint64_t generation = font_generation(db);
    // Packs the flags into 0 for regular, 1 for italic, 2 for bold and 3 for both, the index into
    // the four answers kept per family.
    std::size_t slot = (bold ? 2 : 0) | (italic ? 1 : 0);
    {
        std::lock_guard lock(s.resolve_lock);
        // A new generation empties the whole cache, as any answer in it may rest on faces that
        // have changed. The lock is released before the actual lookup, so two threads may work out
        // the same answer at once.
        if (s.resolve_generation != generation) {
            s.resolve_cache.clear();
            s.resolve_generation = generation;
        } else {
            // A family can be present with this slot still empty, when it was asked for only in
            // other styles.
            auto it = s.resolve_cache.find(family);
            if (it != s.resolve_cache.end() && it->second[slot])
                return *it->second[slot];
        }
    }
    std::string_view stripped = strip_family_script_suffix(family);
    std::string chosen;
    bool substituted = false;
    if (family_is_known(db, family)) {
        chosen = family;
    } else if (stripped != family && family_is_known(db, stripped)) {
        // The stripped name counts as the family asked for: "Arial CYR" drawn with an installed
        // Arial isn't reported as substituted.
        chosen = stripped;
    } else {
        substituted = true;
        // Stays in place when the database knows none of the candidates.
        chosen = "Source Sans 3";
        for (auto candidate : substitution_list(stripped)) {
            if (family_is_known(db, candidate)) {
                chosen = candidate;
                break;
            }
        }
    }
    std::string_view style = bold && italic ? "Bold Italic" : bold ? "Bold" : italic ? "Italic" : "Regular";
    FaceRef face = resolve_face(db, chosen, style);
    ResolvedFace result;
    result.face = &face_by_id(face);
    // Judged by the face that was found, not by the style asked for: for a bold request, weight
    // 400 sets the flag and 700 doesn't.
    result.synthetic_bold = bold && face->weight < 600;
    result.synthetic_italic = italic && !face->italic;
    result.substituted = substituted;

    // Such an answer goes to the caller but not into the cache, so the next call looks again.
    if (detail::answer_unsure())
        return result;
    std::lock_guard lock(s.resolve_lock);
    // The fonts may have changed while the lock was released. An answer from the older set must
    // not enter a cache that now belongs to a newer generation.
    if (s.resolve_generation == generation) {
        auto it = s.resolve_cache.find(family);
        if (it == s.resolve_cache.end())
            it = s.resolve_cache.emplace(std::string(family), std::array<std::optional<ResolvedFace>, 4>{}).first;
        it->second[slot] = result;
    }
    return result;
}

namespace {

// The last few answers of this thread over the process-wide database, in front of the shared cache
// and its lock: layout asks for the same one or two families run after run. An answer holds for the
// generation it was made in, as the shared cache's do.
struct RecentAnswer {
    std::uint64_t generation = 0;
    std::size_t slot = 0;
    std::string family;
    ResolvedFace result;
    // Needed because an unused entry has generation 0, slot 0 and an empty name, which a real
    // request could equal.
    bool valid = false;
};

struct RecentAnswers {
    std::array<RecentAnswer, 4> answers;
    std::size_t next = 0;

    // The pointer leads into the ring and its target may be overwritten by a later add, so the
    // caller copies the answer at once.
    const ResolvedFace* find(std::uint64_t generation, std::size_t slot, std::string_view family) const
    {
        for (const RecentAnswer& a : answers) {
            if (a.valid && a.generation == generation && a.slot == slot && a.family == family)
                return &a.result;
        }
        return nullptr;
    }
    void add(std::uint64_t generation, std::size_t slot, std::string_view family, const ResolvedFace& result)
    {
        RecentAnswer& a = answers[next];
        // Wraps from 3 to 0, so the fifth answer replaces the oldest.
        next = (next + 1) % answers.size();
        a.generation = generation;
        a.slot = slot;
        a.family.assign(family);
        a.result = result;
        a.valid = true;
    }
};

}

ResolvedFace resolve_family(std::string_view family, bool bold, bool italic)
{
    // The document's own fonts come before every installed one; they are few, so no memo.
    if (const DocumentFonts* own = current_document_fonts())
        if (auto found = own->find(family, bold, italic))
            return *found;
    thread_local RecentAnswers recent;
    FontDb& db = font_db();
    // Read ahead of the lookup, so a change made during it shows up as a mismatch afterwards.
    const std::uint64_t generation = font_generation(db);
    const std::size_t slot = (bold ? 2 : 0) | (italic ? 1 : 0);
    if (const ResolvedFace* known = recent.find(generation, slot, family))
        return *known;
    ResolvedFace result = resolve_family(db, family, bold, italic);
    // Kept only when the database did not change meanwhile, as the shared cache keeps it.
    if (font_generation(db) == generation && !detail::answer_unsure())
        recent.add(generation, slot, family, result);
    return result;
}

}
