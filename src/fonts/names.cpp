/*
 * Turns the name, OS/2 and fvar tables of a font file into face descriptions, and classifies style
 * names, language tags and characters. describe_faces picks the family and style names, then emits
 * an entry per distinct named instance of a variable font, or a single entry otherwise.
 * style_weight and style_is_italic search the text that normalized_style reduces, and
 * style_regularity joins their answers into one score. The functions share no mutable state, and
 * HarfBuzz objects are released in the function that obtains them.
 */
#include "fonts/names.h"

#include "base/utf8.h"
#include "fonts/internal.h"

#include <hb-ot.h>
#include <hb.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace calvera::fonts {

namespace {

// A keyword must be lower case without spaces or hyphens, because style_weight looks for it in
// normalized_style output.
struct WeightKeyword {
    std::string_view keyword;
    float weight;
};

// Searched in this order: the compound words come before the words they contain.
constexpr std::array<WeightKeyword, 13> kWeightKeywords = {{
    {"extralight", 200},
    {"ultralight", 200},
    {"semibold", 600},
    {"demibold", 600},
    {"extrabold", 800},
    {"ultrabold", 800},
    {"hairline", 100},
    {"thin", 100},
    {"light", 300},
    {"medium", 500},
    {"bold", 700},
    {"black", 900},
    {"heavy", 900},
}};

// The position in this list is the rank that arabic_family_rank returns, so reordering changes
// ranks.
constexpr std::array<std::string_view, 8> kArabicRanking = {
    "Noto Naskh Arabic", "Noto Sans Arabic", "Noto Sans Hebrew", "Vazirmatn",
    "Segoe UI",          "Arial",            "Tahoma",           "DejaVu Sans",
};

// Ids 1 and 2 are the legacy family and subfamily of the OpenType name table; 16 and 17 are the
// typographic pair, which callers here try first.
constexpr hb_ot_name_id_t kNameFamily = 1;
constexpr hb_ot_name_id_t kNameSubfamily = 2;
constexpr hb_ot_name_id_t kNameTypoFamily = 16;
constexpr hb_ot_name_id_t kNameTypoSubfamily = 17;

// The first call has no buffer and only returns the length, which excludes the terminator. The
// second needs room for that terminator, hence size + 1, and sets got to the length written
// without it. A missing record gives nullopt.
std::optional<std::string> name_text(hb_face_t* face, hb_ot_name_id_t id, hb_language_t language)
{
    unsigned size = hb_ot_name_get_utf8(face, id, language, nullptr, nullptr);
    if (size == 0)
        return std::nullopt;
    std::string out(size + 1, '\0');
    unsigned got = size + 1;
    hb_ot_name_get_utf8(face, id, language, &got, out.data());
    out.resize(got);
    return base::utf8::decode_lossy(out);
}

// The English record, else the first one; the first identifier giving a non-empty name wins.
std::optional<std::string> name_by_ids(hb_face_t* face, std::initializer_list<hb_ot_name_id_t> ids)
{
    static const hb_language_t english = hb_language_from_string("en-US", -1);
    unsigned count = 0;
    const hb_ot_name_entry_t* entries = hb_ot_name_list_names(face, &count);
    for (auto id : ids) {
        auto text = name_text(face, id, english);
        if (!text || text->empty()) {
            text.reset();
            // Only the first record with this id is tried, whatever its language. If that is empty
            // too, the search moves on to the next id.
            for (unsigned i = 0; i < count; ++i) {
                if (entries[i].name_id == id) {
                    text = name_text(face, id, entries[i].language);
                    break;
                }
            }
        }
        if (text && !text->empty())
            return text;
    }
    return std::nullopt;
}

// ASCII is settled without ICU. Beyond it, alphabetic characters and the three Unicode number
// categories count, so letters of other scripts survive in normalized_style.
bool is_letter_or_digit(char32_t c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    auto type = u_charType(static_cast<UChar32>(c));
    return u_isUAlphabetic(static_cast<UChar32>(c)) || type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER ||
           type == U_OTHER_NUMBER;
}

// The words are views into text and are valid only as long as it is. A run of whitespace yields no
// empty words, since a word is stored only when i has moved past start.
std::vector<std::string_view> split_words(std::string_view text)
{
    std::vector<std::string_view> words;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        auto d = base::utf8::decode(text, i);
        if (base::is_unicode_whitespace(d.scalar)) {
            if (i > start)
                words.push_back(text.substr(start, i - start));
            start = i + d.length;
        }
        i += d.length;
    }
    if (start < text.size())
        words.push_back(text.substr(start));
    return words;
}

// Trusts the code page bits of OS/2 when they say anything, and otherwise probes the character
// map. A face without the table yields length 0 and so goes to the probe.
bool is_cjk_font(hb_face_t* face)
{
    hb_blob_t* blob = hb_face_reference_table(face, HB_TAG('O', 'S', '/', '2'));
    unsigned length = 0;
    const auto* p = reinterpret_cast<const std::uint8_t*>(hb_blob_get_data(blob, &length));
    std::optional<bool> answer;
    if (length > 81) {
        std::span<const std::uint8_t> os2(p, length);
        std::uint32_t pages = detail::read_u32(os2, 78);
        // Version 0 of OS/2 has no code page field, and a field of all zeros tells nothing, so
        // both leave the answer open. Bits 17 to 21 are the Japanese, Chinese and Korean code
        // pages; simplified Chinese alone, bit 18, is enough for true.
        if (detail::read_u16(os2, 0) != 0 && pages != 0)
            answer = (pages & (0x1Fu << 17)) != 0;
    }
    hb_blob_destroy(blob);
    if (answer)
        return *answer;
    hb_font_t* font = hb_font_create(face);
    bool all = true;
    // Three common ideographs must all map to a real glyph; glyph 0 is the missing-glyph shape and
    // counts as absent.
    for (hb_codepoint_t c : {0x4E2Du, 0x56FDu, 0x65E5u}) {
        hb_codepoint_t g = 0;
        if (!hb_font_get_nominal_glyph(font, c, &g) || g == 0)
            all = false;
    }
    hb_font_destroy(font);
    return all;
}

// Collects the non-English family names, each paired with the canonical name it translates.
// Typographic records go first, so they take precedence when the size cap is reached or a name
// repeats.
std::vector<LocalizedFamily> localized_names(hb_face_t* face, const std::string& family,
                                             const std::optional<std::string>& legacy)
{
    std::vector<LocalizedFamily> out;
    unsigned count = 0;
    const hb_ot_name_entry_t* entries = hb_ot_name_list_names(face, &count);
    bool has_typo = false;
    for (unsigned i = 0; i < count; ++i)
        has_typo = has_typo || entries[i].name_id == kNameTypoFamily;
    for (hb_ot_name_id_t id : {kNameTypoFamily, kNameFamily}) {
        std::string canonical;
        // Id 16 records translate the chosen family. Id 1 records translate the legacy name if the
        // font has id 16 records as well, and the chosen family if it has none.
        if (id == kNameTypoFamily) {
            canonical = family;
        } else if (has_typo) {
            if (!legacy)
                continue;
            canonical = *legacy;
        } else {
            canonical = family;
        }
        for (unsigned i = 0; i < count && out.size() < kMaxLocalizedFamilies; ++i) {
            if (entries[i].name_id != id || entries[i].language == HB_LANGUAGE_INVALID)
                continue;
            std::string tag = base::to_ascii_lower(hb_language_to_string(entries[i].language));
            if (tag == "en" || tag.starts_with("en-"))
                continue;
            auto text = name_text(face, id, entries[i].language);
            if (!text)
                break;
            // The cut comes before the trim, so whitespace left at the cut is removed too.
            std::string cut(base::utf8::take_chars(*text, kMaxLocalizedNameChars));
            std::string trimmed(base::trim_whitespace(cut));
            if (trimmed.empty() || base::equals_ignore_ascii_case(trimmed, canonical))
                continue;
            // The same language and name can occur under both ids; the first one stays, with its
            // canonical name.
            bool seen = std::any_of(out.begin(), out.end(),
                                    [&](const auto& e) { return e.language == tag && e.name == trimmed; });
            if (seen)
                continue;
            out.push_back({tag, trimmed, canonical});
        }
    }
    return out;
}

}

// The blob borrows data without copying it, which holds because the face is destroyed before
// returning. An index past the last face or a font without a family name gives an empty list.
std::vector<FaceDescription> describe_faces(std::span<const std::uint8_t> data, std::uint32_t index)
{
    std::vector<FaceDescription> out;
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(data.data()), static_cast<unsigned>(data.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    if (index >= hb_face_count(blob)) {
        hb_blob_destroy(blob);
        return out;
    }
    hb_face_t* face = hb_face_create(blob, index);
    // The face keeps its own reference to the blob, so this one can go already.
    hb_blob_destroy(blob);

    auto family = name_by_ids(face, {kNameTypoFamily, kNameFamily});
    if (family) {
        std::string style = name_by_ids(face, {kNameTypoSubfamily, kNameSubfamily}).value_or("Regular");
        auto legacy = name_by_ids(face, {kNameFamily});
        auto localized = localized_names(face, *family, legacy);
        bool cjk = is_cjk_font(face);

        hb_blob_t* fvar = hb_face_reference_table(face, HB_TAG('f', 'v', 'a', 'r'));
        // The fvar header takes 16 bytes; anything shorter is treated as no variation table.
        bool has_fvar = hb_blob_get_length(fvar) >= 16;
        hb_blob_destroy(fvar);
        if (has_fvar) {
            unsigned axis_count = hb_ot_var_get_axis_count(face);
            std::vector<hb_ot_var_axis_info_t> axes(axis_count);
            unsigned got = axis_count;
            hb_ot_var_get_axis_infos(face, 0, &got, axes.data());
            axes.resize(got);
            unsigned instances = hb_ot_var_get_named_instance_count(face);
            for (unsigned i = 0; i < instances; ++i) {
                hb_ot_name_id_t name_id = hb_ot_var_named_instance_get_subfamily_name_id(face, i);
                auto name = name_by_ids(face, {name_id});
                if (!name)
                    continue;
                // Instances whose style differs only in letter case are reported once, and the
                // first one wins.
                bool dup = std::any_of(out.begin(), out.end(), [&](const FaceDescription& d) {
                    return base::equals_ignore_ascii_case(d.style, *name);
                });
                if (dup)
                    continue;
                std::vector<float> coords(axes.size());
                unsigned n = static_cast<unsigned>(coords.size());
                hb_ot_var_named_instance_get_design_coords(face, i, &n, coords.data());
                FaceDescription d;
                d.family = *family;
                d.style = *name;
                d.legacy_family = family_with_style_words(*family, *name);
                d.localized_families = localized;
                // HarfBuzz sets n to the number of coordinates it wrote; an axis beyond that takes
                // its default value.
                for (std::size_t a = 0; a < axes.size(); ++a)
                    d.variations.push_back({axes[a].tag, a < n ? coords[a] : axes[a].default_value});
                d.index = index;
                d.is_cjk = cjk;
                out.push_back(std::move(d));
            }
        }
        // Reached by static fonts, and also by variable fonts in which no instance has a name. No
        // variations are recorded then.
        if (out.empty()) {
            FaceDescription d;
            d.family = *family;
            d.style = style;
            // The font's own legacy name is used when it differs from the family; if not, one is
            // built from the style words.
            d.legacy_family = legacy && !base::equals_ignore_ascii_case(*legacy, *family)
                                  ? *legacy
                                  : family_with_style_words(*family, style);
            d.localized_families = std::move(localized);
            d.index = index;
            d.is_cjk = cjk;
            out.push_back(std::move(d));
        }
    }
    hb_face_destroy(face);
    return out;
}

// A collection header takes 12 bytes, with the face count at offset 8 and one 4-byte offset per
// face after it. A count that the data cannot hold gives 0: 20 bytes have room for 2 offsets, so a
// claim of 3 is refused. For other data, any nonzero HarfBuzz count becomes 1.
std::uint32_t count_faces(std::span<const std::uint8_t> data)
{
    if (data.size() > 11 && data[0] == 't' && data[1] == 't' && data[2] == 'c' && data[3] == 'f') {
        std::uint32_t n = detail::read_u32(data, 8);
        if ((data.size() - 12) / 4 < n)
            return 0;
        return n;
    }
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(data.data()), static_cast<unsigned>(data.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    unsigned n = hb_face_count(blob);
    hb_blob_destroy(blob);
    return n > 0 ? 1 : 0;
}

// Drops a trailing part from '{' on and the words for regular, bold and italic, then appends the
// rest. Whole words are compared, so family "Sans" with style "SemiBold Italic" gives "Sans
// SemiBold".
std::string family_with_style_words(std::string_view family, std::string_view style)
{
    auto brace = style.find('{');
    if (brace != std::string_view::npos)
        style = style.substr(0, brace);
    style = base::trim_whitespace(style);
    std::string out(family);
    for (auto word : split_words(style)) {
        bool drop = false;
        for (std::string_view w : {"bold", "italic", "normal", "oblique", "regular"})
            drop = drop || base::equals_ignore_ascii_case(word, w);
        if (!drop) {
            out += ' ';
            out += word;
        }
    }
    return out;
}

// Keeps only letters and digits in lower case and skips invalid bytes, so "Semi-Bold Italic" and
// "semibold italic" both become "semibolditalic".
std::string normalized_style(std::string_view style)
{
    std::string out;
    std::size_t i = 0;
    while (i < style.size()) {
        auto d = base::utf8::decode(style, i);
        i += d.length;
        if (!d.valid || !is_letter_or_digit(d.scalar))
            continue;
        char32_t lower = d.scalar < 0x80 ? char32_t(base::ascii_lower(char(d.scalar)))
                                         : char32_t(u_tolower(static_cast<UChar32>(d.scalar)));
        base::utf8::append(out, lower);
    }
    return out;
}

// The first keyword found in the table wins: "Extra Light" reduces to "extralight" and gives 200,
// not the 300 of "light". Styles without a keyword, the empty one included, give 400.
float style_weight(std::string_view style)
{
    std::string reduced = normalized_style(style);
    for (const auto& k : kWeightKeywords) {
        if (reduced.find(k.keyword) != std::string::npos)
            return k.weight;
    }
    return 400;
}

bool style_is_italic(std::string_view style)
{
    std::string reduced = normalized_style(style);
    // "it" counts only as the entire style, because it also occurs inside words such as "capital".
    return reduced.find("italic") != std::string::npos || reduced.find("oblique") != std::string::npos ||
           reduced == "it";
}

// Lower means closer to regular. The four plain names give -1, "Condensed" 0, "Bold" 300 and "Bold
// Italic" 1300. An upright style reaches 500 at most, so the 1000 added for italics puts every
// italic after every upright.
float style_regularity(std::string_view style)
{
    std::string lower = base::to_ascii_lower(style);
    if (lower == "book" || lower == "roman" || lower == "normal" || lower == "regular")
        return -1.0f;
    float score = std::fabs(style_weight(style) - 400.0f);
    if (style_is_italic(style))
        score += 1000.0f;
    return score;
}

// Compares the primary subtags without regard to case, with '-' and '_' as equal separators. That
// is enough outside Chinese, so "ja" matches "ja_JP"; an empty tag matches nothing.
bool language_matches(std::string_view a, std::string_view b)
{
    auto subtags = [](std::string_view t) {
        std::vector<std::string> out;
        std::string cur;
        for (char ch : t) {
            if (ch == '-' || ch == '_') {
                out.push_back(cur);
                cur.clear();
            } else {
                cur += base::ascii_lower(ch);
            }
        }
        out.push_back(cur);
        return out;
    };
    if (a.empty() || b.empty())
        return false;
    auto sa = subtags(a);
    auto sb = subtags(b);
    if (sa[0].empty() || sa[0] != sb[0])
        return false;
    if (sa[0] != "zh")
        return true;
    auto has = [](const std::vector<std::string>& tags, std::initializer_list<std::string_view> set) {
        for (const auto& t : tags)
            for (auto s : set)
                if (t == s)
                    return true;
        return false;
    };
    // Chinese is split by script: "zh-TW" matches "zh-Hant-HK" but not "zh-CN".
    if (has(sa, {"tw", "hk", "mo", "hant"}))
        return has(sb, {"tw", "hk", "mo", "hant"});
    return has(sb, {"cn", "sg", "hans"});
}

bool face_is_cjk(const FontFace& face)
{
    return face.internals && face.internals->face && is_cjk_font(face.internals->face);
}

bool face_has_family(const FontFace& face, std::string_view family)
{
    return base::equals_ignore_ascii_case(face.family, family) ||
           base::equals_ignore_ascii_case(face.legacy_family, family);
}

// The Arabic blocks count as a whole, so Arabic-Indic digits are included although their direction
// class is not right-to-left. Hebrew and other scripts are recognised by the ICU direction.
bool is_arabic_or_rtl(char32_t c)
{
    if ((c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF) ||
        (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF))
        return true;
    // No right-to-left letters exist below the Hebrew block, so common text avoids the ICU lookup.
    if (c < 0x0590)
        return false;
    auto dir = u_charDirection(static_cast<UChar32>(c));
    return dir == U_RIGHT_TO_LEFT || dir == U_RIGHT_TO_LEFT_ARABIC;
}

// An unlisted family gets the size of the list, 8, and so sorts after the listed ones, 0 to 7.
std::uint32_t arabic_family_rank(std::string_view family)
{
    for (std::size_t i = 0; i < kArabicRanking.size(); ++i) {
        if (base::equals_ignore_ascii_case(family, kArabicRanking[i]))
            return static_cast<std::uint32_t>(i);
    }
    return static_cast<std::uint32_t>(kArabicRanking.size());
}

// Returns pairs of canonical and localized name. The first matching entry for a canonical name
// wins, compared without case, so the order of faces decides when several offer a translation. The
// face references must not be null.
std::vector<std::pair<std::string, std::string>> localized_family_names(std::span<const FaceRef> faces,
                                                                        std::string_view language)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& face : faces) {
        for (const auto& entry : face->localized_families) {
            if (!language_matches(entry.language, language))
                continue;
            bool seen = std::any_of(out.begin(), out.end(), [&](const auto& p) {
                return base::equals_ignore_ascii_case(p.first, entry.canonical);
            });
            if (!seen)
                out.emplace_back(entry.canonical, entry.name);
        }
    }
    return out;
}

}
