/*
 * Finds a face, other than the requesting one, that covers a character or a whole cluster. Text
 * wanting emoji presentation tries a colour face first; otherwise a memo is asked, then the loaded
 * faces are scanned for the covering one with the smallest FallbackKey, and fonts are loaded and
 * the scan repeated if that fails. Bold and italic are applied to the face found. Each memo
 * records the number of faces in the table it was made with and is ignored once that number
 * differs. The table's lock is held only during a scan and is released before fonts are loaded.
 */
#include "fonts/fallback.h"

#include "base/utf8.h"
#include "fonts/font_db.h"
#include "fonts/glyphs.h"
#include "fonts/internal.h"
#include "fonts/matching.h"
#include "fonts/names.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/ustring.h>

#include <algorithm>

namespace calvera::fonts {

namespace {

// The size is tested before an insertion, so the memos hold up to 20,000 characters and 4,096
// clusters before they are emptied whole.
constexpr std::size_t kMaxCharMemo = 19'999;
constexpr std::size_t kMaxClusterMemo = 4'095;
constexpr std::size_t kMaxClusterMemoChars = 1'048'576;

// In these lists the position is the rank: script_rank_of returns the index, so moving a name
// changes which face is chosen.
constexpr std::string_view kBengali[] = {"Nirmala UI",        "Vrinda",             "Kohinoor Bangla",
                                         "Noto Sans Bengali", "Noto Serif Bengali", "Lohit Bengali"};
constexpr std::string_view kDevanagari[] = {"Nirmala UI",           "Mangal",
                                            "Kohinoor Devanagari",  "Noto Sans Devanagari",
                                            "Noto Serif Devanagari", "Lohit Devanagari"};
constexpr std::string_view kIndic[] = {"Nirmala UI"};
constexpr std::string_view kKhmer[] = {"Leelawadee UI", "Khmer UI", "Noto Sans Khmer", "Noto Serif Khmer",
                                       "Khmer OS",      "Khmer Sangam MN", "Khmer MN"};
constexpr std::string_view kLao[] = {"Leelawadee UI", "Lao UI", "Noto Sans Lao", "Noto Serif Lao", "Lao Sangam MN"};
constexpr std::string_view kMyanmar[] = {"Myanmar Text",       "Noto Sans Myanmar", "Padauk",    "Pyidaungsu",
                                         "Noto Serif Myanmar", "Myanmar Sangam MN", "Myanmar MN"};
constexpr std::string_view kThai[] = {"Leelawadee UI", "Leelawadee",     "Tahoma",
                                      "Thonburi",      "Noto Sans Thai", "Noto Serif Thai"};

// When ICU fails, the invalid code falls to the default of both switches below: not shaped, and no
// preferred families.
UScriptCode script_of(char32_t c)
{
    UErrorCode status = U_ZERO_ERROR;
    UScriptCode code = uscript_getScript(static_cast<UChar32>(c), &status);
    return U_FAILURE(status) ? USCRIPT_INVALID_CODE : code;
}

// For these scripts the key also looks at GSUB and at the family's name. Each script with a list
// in families_of_script must be here too, or the scan would ignore its list; Arabic, Syriac and
// Tibetan are among those here without a list.
bool is_shaped_script(UScriptCode script)
{
    switch (script) {
    case USCRIPT_ARABIC:
    case USCRIPT_BALINESE:
    case USCRIPT_BENGALI:
    case USCRIPT_DEVANAGARI:
    case USCRIPT_GUJARATI:
    case USCRIPT_GURMUKHI:
    case USCRIPT_JAVANESE:
    case USCRIPT_KANNADA:
    case USCRIPT_KHMER:
    case USCRIPT_LAO:
    case USCRIPT_MALAYALAM:
    case USCRIPT_MYANMAR:
    case USCRIPT_ORIYA:
    case USCRIPT_SINHALA:
    case USCRIPT_SYRIAC:
    case USCRIPT_LANNA:
    case USCRIPT_TAMIL:
    case USCRIPT_TELUGU:
    case USCRIPT_THAI:
    case USCRIPT_TIBETAN:
        return true;
    default:
        return false;
    }
}

std::span<const std::string_view> families_of_script(UScriptCode script)
{
    switch (script) {
    case USCRIPT_BENGALI:
        return kBengali;
    case USCRIPT_DEVANAGARI:
        return kDevanagari;
    case USCRIPT_GUJARATI:
    case USCRIPT_GURMUKHI:
    case USCRIPT_KANNADA:
    case USCRIPT_MALAYALAM:
    case USCRIPT_ORIYA:
    case USCRIPT_TAMIL:
    case USCRIPT_TELUGU:
        return kIndic;
    case USCRIPT_KHMER:
        return kKhmer;
    case USCRIPT_LAO:
        return kLao;
    case USCRIPT_MYANMAR:
        return kMyanmar;
    case USCRIPT_THAI:
        return kThai;
    default:
        return {};
    }
}

// What a lookup needs of the character's script, worked out once per lookup and not per face.
struct ScriptInfo {
    UScriptCode script = USCRIPT_COMMON;
    bool shaped = false;
    std::span<const std::string_view> families;
    std::string lower_name;  // the script's property value name, "_" as a space, ASCII lower case

    // The name is needed for shaped scripts only. ICU's "Tai_Tham" becomes "tai tham", which can
    // then be looked for inside a lower-cased family name.
    explicit ScriptInfo(UScriptCode code) : script(code), shaped(is_shaped_script(code)), families(families_of_script(code))
    {
        if (shaped) {
            lower_name = base::to_ascii_lower(uscript_getName(code));
            std::replace(lower_name.begin(), lower_name.end(), '_', ' ');
        }
    }
};

// A listed family ranks by its index, one that merely contains the script's name comes next, and
// the rest come last. For Thai, with six listed families, "Tahoma" gives 2, an unlisted name
// containing "thai" gives 6, and any other gives 7.
std::uint32_t script_rank_of(const ScriptInfo& info, std::string_view family, std::string_view lower_family)
{
    for (std::size_t i = 0; i < info.families.size(); ++i)
        if (base::equals_ignore_ascii_case(family, info.families[i]))
            return static_cast<std::uint32_t>(i);
    auto n = static_cast<std::uint32_t>(info.families.size());
    // The shaped test must come first: lower_name is empty for other scripts, and an empty string
    // is found in every family name.
    if (info.shaped && lower_family.find(info.lower_name) != std::string_view::npos)
        return n;
    return n + 1;
}

// The face must have its internals. A null `shaped` leaves the GSUB and script fields at their
// defaults, equal for all faces, so they do not affect the choice.
FallbackKey key_for(const FontFace& face, bool rtl, const ScriptInfo* shaped,
                    detail::LetterClass wanted = detail::LetterClass::Unknown)
{
    const auto& in = *face.internals;
    FallbackKey k;
    k.bidi_family_rank = rtl ? in.arabic_rank : 0;
    if (shaped) {
        k.lacks_gsub = !in.has_gsub;
        k.script_rank = script_rank_of(*shaped, face.family, in.lower_family);
    }
    // With an unknown wanted class no face is marked. With a known one, a face whose own class is
    // unknown counts as another class.
    k.other_letter_class = wanted != detail::LetterClass::Unknown && in.letter_class != wanted;
    k.not_ui_family = !in.ui_family;
    k.italic = face.italic;
    k.weight_distance = in.weight_distance;
    return k;
}

// The letter class of the requesting face, when the table holds it; the caller holds the table's
// read lock.
detail::LetterClass letter_class_of_id(const FontDb::State& s, std::uint32_t face_id)
{
    for (const auto& f : s.faces) {
        if (f->id == face_id)
            return f->internals ? f->internals->letter_class : detail::LetterClass::Unknown;
    }
    // A requesting face outside the table has no known class, so the letter class then plays no
    // part in the choice.
    return detail::LetterClass::Unknown;
}

struct LookupResult {
    FaceRef face;
    // Read under the same lock as the scan, so the caller can tell whether the table has changed
    // size since.
    std::size_t face_count = 0;
    detail::LetterClass wanted = detail::LetterClass::Unknown;  // the requesting face's

    // The face found is not of the requesting face's letter class.
    bool other_class() const
    {
        return face && wanted != detail::LetterClass::Unknown && face->internals &&
               face->internals->letter_class != wanted;
    }
};

// The first covering face in the stable order of the keys is the covering face with the smallest key,
// the earliest in table order on ties; so one pass over the table finds it without sorting.
LookupResult fallback_lookup(FontDb::State& s, char32_t c, std::uint32_t face_id)
{
    bool rtl = is_arabic_or_rtl(c);
    ScriptInfo info(script_of(c));
    const ScriptInfo* shaped = info.shaped ? &info : nullptr;
    std::shared_lock lock(s.faces_lock);
    LookupResult result;
    result.face_count = s.faces.size();
    const detail::LetterClass wanted = letter_class_of_id(s, face_id);
    result.wanted = wanted;
    FallbackKey best{};
    for (const auto& f : s.faces) {
        if (f->id == face_id || !f->internals)
            continue;
        FallbackKey k = key_for(*f, rtl, shaped, wanted);
        // The key is compared before coverage is tested, so faces that could not win are not
        // searched for the character. A face with an equal key is passed over, which keeps the
        // earlier one.
        if (result.face && !(k < best))
            continue;
        if (!face_covers_char(*f, c))
            continue;
        best = k;
        result.face = f;
    }
    return result;
}

// Like fallback_lookup, but one face must cover all the characters, and the script is left out of
// the key. A single Arabic or right-to-left character makes the whole cluster rank by arabic_rank.
FaceRef cluster_lookup(FontDb::State& s, const std::vector<char32_t>& chars, std::uint32_t face_id)
{
    bool rtl = std::any_of(chars.begin(), chars.end(), is_arabic_or_rtl);
    std::shared_lock lock(s.faces_lock);
    FaceRef found;
    const detail::LetterClass wanted = letter_class_of_id(s, face_id);
    FallbackKey best{};
    for (const auto& f : s.faces) {
        if (f->id == face_id || !f->internals)
            continue;
        FallbackKey k = key_for(*f, rtl, nullptr, wanted);
        if (found && !(k < best))
            continue;
        bool covers = std::all_of(chars.begin(), chars.end(), [&](char32_t c) { return face_covers_char(*f, c); });
        if (!covers)
            continue;
        best = k;
        found = f;
    }
    return found;
}

// The number can be out of date as soon as the lock is released, so callers use it only to compare
// with a recorded count.
std::size_t count_faces_now(FontDb::State& s)
{
    std::shared_lock lock(s.faces_lock);
    return s.faces.size();
}

// Bold and italic move the answer to the same family's styled face when that one covers the text too.
// Characters shown as emoji by default (Emoji_Presentation, UTS #51), and any sequence asking for
// emoji presentation with U+FE0F, take a colour face when one covers them: the monochrome
// symbol faces earlier in the order would draw them as line art. The faces already loaded are
// tried first, then the colour emoji families installed here.
constexpr std::string_view kColourEmojiFamilies[] = {"Noto Color Emoji", "Twemoji", "JoyPixels"};

// The first character decides. U+2764 is text by default and needs U+FE0F after it, while U+1F600
// passes alone. A digit has the Emoji property too, so "1" passes only when U+FE0F is in the
// sequence.
bool wants_emoji_presentation(std::span<const char32_t> chars)
{
    if (chars.empty())
        return false;
    if (u_hasBinaryProperty(UChar32(chars[0]), UCHAR_EMOJI_PRESENTATION))
        return true;
    return u_hasBinaryProperty(UChar32(chars[0]), UCHAR_EMOJI) &&
           std::find(chars.begin(), chars.end(), U'\uFE0F') != chars.end();
}

// May return the requesting face itself, since it does not know the id; callers compare the ids
// and go on to the ordinary search in that case.
FaceRef colour_emoji_face(FontDb& db, char32_t c)
{
    auto& s = db.state();
    {
        std::shared_lock lock(s.faces_lock);
        for (const auto& f : s.faces) {
            if (f->internals && face_covers_char(*f, c) && face_has_colour_glyphs(*f))
                return f;
        }
    }
    for (std::string_view family : kColourEmojiFamilies) {
        FaceRef f = resolve_face(db, family, "Regular");
        // The family is compared because the face resolved may belong to another family than the
        // one asked for.
        if (f && base::equals_ignore_ascii_case(f->family, family) && face_covers_char(*f, c) &&
            face_has_colour_glyphs(*f))
            return f;
    }
    return nullptr;
}

// The plain answer stands unless the styled face is of the same family, is not the requesting
// face, and covers every character: a missing bold is better than a missing glyph.
FaceRef apply_style(FontDb& db, FaceRef answer, std::span<const char32_t> chars, std::uint32_t face_id, bool bold,
                    bool italic)
{
    if (!answer || (!bold && !italic))
        return answer;
    std::string_view style = bold && italic ? "Bold Italic" : bold ? "Bold" : "Italic";
    FaceRef styled = resolve_face(db, answer->family, style);
    if (!styled || styled->id == face_id || !base::equals_ignore_ascii_case(styled->family, answer->family))
        return answer;
    for (char32_t c : chars)
        if (!face_covers_char(*styled, c))
            return answer;
    return styled;
}

}

std::span<const std::string_view> detail::script_preferred_families(char32_t c)
{
    return families_of_script(script_of(c));
}

bool is_shaped_script_char(char32_t c)
{
    return is_shaped_script(script_of(c));
}

// The same test as is_shaped_script_char, so the two agree for every character.
bool is_complex_script(char32_t c)
{
    return is_shaped_script(script_of(c));
}

std::uint32_t script_family_rank(char32_t c, std::string_view family)
{
    return script_rank_of(ScriptInfo(script_of(c)), family, base::to_ascii_lower(family));
}

// Leaves the wanted letter class unknown, so this key can order faces differently from the scans,
// which take the requesting face's class into account.
FallbackKey fallback_key(char32_t c, bool shaped, const FontFace& face)
{
    ScriptInfo info(script_of(c));
    return key_for(face, is_arabic_or_rtl(c), shaped ? &info : nullptr);
}

FallbackKey cluster_fallback_key(bool any_rtl_or_arabic, const FontFace& face)
{
    return key_for(face, any_rtl_or_arabic, nullptr);
}

// There are no embedded CJK faces, so the list is empty whatever the flags.
std::vector<FaceRef> embedded_cjk_faces(bool, bool)
{
    return {};
}

// Compares the names in lower case, byte by byte, which for UTF-8 is code point order. "alpha"
// comes before "Zeta", and names differing only in case are equivalent, with neither before the
// other.
bool family_list_order(std::string_view a, std::string_view b)
{
    auto lower = [](std::string_view s) {
        std::string out;
        std::size_t i = 0;
        while (i < s.size()) {
            auto d = base::utf8::decode(s, i);
            i += d.length;
            if (d.scalar < 0x80) {
                out += base::ascii_lower(char(d.scalar));
                continue;
            }
            // A code point takes one or two UTF-16 units. Its lower case can be longer than one
            // code point, as U+0130 becomes "i" and U+0307, hence the larger output buffer and the
            // loop over the result.
            UChar src[2];
            int32_t len = 0;
            U16_APPEND_UNSAFE(src, len, static_cast<UChar32>(d.scalar));
            UChar dst[8];
            UErrorCode status = U_ZERO_ERROR;
            int32_t n = u_strToLower(dst, 8, src, len, "", &status);
            if (U_FAILURE(status)) {
                // A character that cannot be lowered is kept as it is, so the name does not lose
                // it.
                base::utf8::append(out, d.scalar);
                continue;
            }
            for (int32_t j = 0; j < n;) {
                UChar32 cp;
                U16_NEXT(dst, j, n, cp);
                base::utf8::append(out, static_cast<char32_t>(cp));
            }
        }
        return out;
    };
    return lower(a) < lower(b);
}

FaceRef fallback_face(FontDb& db, char32_t c, std::uint32_t face_id, bool bold, bool italic)
{
    if (const char32_t one[1] = {c}; wants_emoji_presentation(one)) {
        if (FaceRef colour = colour_emoji_face(db, c); colour && colour->id != face_id)
            return colour;
    }
    auto& s = db.state();
    std::size_t count = count_faces_now(s);
    // The character fills the upper half and the face id the lower: U+0041 for face 7 gives
    // 0x0000004100000007. Bold and italic are not part of the key, because the memo holds the
    // answer before apply_style.
    std::uint64_t key = (std::uint64_t(c) << 32) | face_id;
    // The optional separates "not in the memo" from a remembered null, which means that no face
    // was found and spares another search.
    std::optional<FaceRef> memo;
    {
        std::shared_lock lock(s.char_memo_lock);
        if (s.char_memo_generation == count && !s.char_memo.empty()) {
            auto it = s.char_memo.find(key);
            if (it != s.char_memo.end())
                memo = it->second;
        }
    }
    FaceRef answer;
    if (memo) {
        answer = std::move(*memo);
    } else {
        LookupResult r = fallback_lookup(s, c, face_id);
        if (!r.face || r.other_class()) {
            // Lets one thread at a time load fonts here. The lookup is repeated under the lock,
            // because another thread may have loaded a fitting face during the wait.
            std::lock_guard slow(s.fallback_slow_lock);
            r = fallback_lookup(s, c, face_id);
            if (!r.face && load_fonts_for_char(db, c))
                r = fallback_lookup(s, c, face_id);
            // The face loaded first for the character may be of the other class while one of the
            // requesting face's own class is installed: the answer must not depend on what was
            // loaded before.
            if (r.other_class() && load_class_fonts_for_char(db, c, static_cast<std::uint8_t>(r.wanted)))
                r = fallback_lookup(s, c, face_id);
        }
        // Kept only if the table still has the size that the scan saw; otherwise a face added
        // since might have been the better answer.
        if (count_faces_now(s) == r.face_count && !detail::answer_unsure()) {
            std::unique_lock lock(s.char_memo_lock);
            // Entries made with another number of faces are dropped together. If the memo was
            // filled at 40 faces and a load makes 41, the first store after it starts an empty
            // memo for 41.
            if (s.char_memo_generation != r.face_count || s.char_memo.size() > kMaxCharMemo) {
                s.char_memo.clear();
                s.char_memo_generation = r.face_count;
            }
            s.char_memo[key] = r.face;
        }
        answer = std::move(r.face);
    }
    char32_t chars[1] = {c};
    return apply_style(db, std::move(answer), chars, face_id, bold, italic);
}

FaceRef fallback_face(char32_t c, std::uint32_t face_id, bool bold, bool italic)
{
    return fallback_face(font_db(), c, face_id, bold, italic);
}

FaceRef fallback_face_for_chars(FontDb& db, std::span<const char32_t> chars, std::uint32_t face_id, bool bold,
                                bool italic)
{
    if (chars.empty())
        return nullptr;
    // Reads the text in its own order. In the sorted key U+FE0F would come before U+1F600, and the
    // wrong character would be taken as the first.
    if (wants_emoji_presentation(chars)) {
        if (FaceRef colour = colour_emoji_face(db, chars[0]); colour && colour->id != face_id)
            return colour;
    }
    auto& s = db.state();
    // Coverage does not depend on order or repeats, so "bab" and "ab" share the entry {a, b}. The
    // style is in this key, unlike the single-character one, because the styled answer is what
    // gets stored.
    detail::ClusterKey key{{chars.begin(), chars.end()}, face_id, bold, italic};
    std::sort(key.chars.begin(), key.chars.end());
    key.chars.erase(std::unique(key.chars.begin(), key.chars.end()), key.chars.end());
    std::size_t count = count_faces_now(s);
    {
        std::shared_lock lock(s.cluster_memo_lock);
        if (s.cluster_memo_generation == count && !s.cluster_memo.empty()) {
            auto it = s.cluster_memo.find(key);
            if (it != s.cluster_memo.end())
                return it->second;
        }
    }
    FaceRef answer = cluster_lookup(s, key.chars, face_id);
    if (answer) {
        answer = apply_style(db, std::move(answer), key.chars, face_id, bold, italic);
    } else {
        // Reached when no loaded face covers the whole cluster. Fonts are loaded only for
        // characters that no other loaded face covers, and the search is repeated after each
        // successful load, ending at the first face that covers everything. If each character is
        // already covered by some face, nothing is loaded and the answer stays null.
        for (char32_t c : key.chars) {
            bool covered = false;
            {
                std::shared_lock lock(s.faces_lock);
                covered = std::any_of(s.faces.begin(), s.faces.end(), [&](const FaceRef& f) {
                    return f->id != face_id && face_covers_char(*f, c);
                });
            }
            if (covered)
                continue;
            if (load_fonts_for_char(db, c)) {
                answer = cluster_lookup(s, key.chars, face_id);
                if (answer) {
                    answer = apply_style(db, std::move(answer), key.chars, face_id, bold, italic);
                    break;
                }
            }
        }
    }
    if (detail::answer_unsure())
        return answer;
    // Counted again because the loop above may have added faces, and the entry belongs to the
    // table as it is now.
    std::size_t now = count_faces_now(s);
    std::unique_lock lock(s.cluster_memo_lock);
    // Besides the number of entries, the total of their characters is limited, since a single key
    // can be long.
    if (s.cluster_memo_generation != now || s.cluster_memo.size() > kMaxClusterMemo ||
        s.cluster_memo_chars + key.chars.size() > kMaxClusterMemoChars) {
        s.cluster_memo.clear();
        s.cluster_memo_generation = now;
        s.cluster_memo_chars = 0;
    }
    // Must come before the next line, which moves the key away and its characters with it.
    s.cluster_memo_chars += key.chars.size();
    s.cluster_memo[std::move(key)] = answer;
    return answer;
}

FaceRef fallback_face_for_chars(std::span<const char32_t> chars, std::uint32_t face_id, bool bold, bool italic)
{
    return fallback_face_for_chars(font_db(), chars, face_id, bold, italic);
}

}
