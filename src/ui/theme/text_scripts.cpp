/*
 * Answers two questions about writing systems: which script a text is mostly in, and which scripts
 * a font can show. For text, each decoded character is classed by script_of_char and
 * dominant_script counts the classes. For fonts, font_scripts opens the bytes with FreeType and
 * tests a set of sample letters per script against the face's Unicode maps. Both number the
 * scripts by their TextScript value, below kTextScriptCount.
 */
#include "ui/theme/text_scripts.h"

#include "base/utf8.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <string>

namespace calvera::ui {

namespace {

struct Range {
    char32_t first;
    char32_t last;
};

bool in(std::initializer_list<Range> ranges, char32_t c)
{
    return std::any_of(ranges.begin(), ranges.end(), [c](const Range& r) { return c >= r.first && c <= r.last; });
}

// Both ends are included.
void add_range(std::vector<char32_t>& out, char32_t first, char32_t last)
{
    for (char32_t c = first; c <= last; ++c)
        out.push_back(c);
}

void add_text(std::vector<char32_t>& out, std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const base::utf8::Decoded d = base::utf8::decode(text, i);
        out.push_back(d.scalar);
        i += d.length;
    }
}

struct FreeTypeLibrary {
    FT_Library library = nullptr;
    FreeTypeLibrary() { FT_Init_FreeType(&library); }
    ~FreeTypeLibrary() { FT_Done_FreeType(library); }
    FreeTypeLibrary(const FreeTypeLibrary&) = delete;
    FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;
};

// Must be destroyed before its library: FT_Done_FreeType frees the library's faces as well, and
// closing one after that would touch freed memory.
struct FreeTypeFace {
    FT_Face face = nullptr;
    FreeTypeFace() = default;
    ~FreeTypeFace()
    {
        if (face)
            FT_Done_Face(face);
    }
    FreeTypeFace(const FreeTypeFace&) = delete;
    FreeTypeFace& operator=(const FreeTypeFace&) = delete;
};

// FreeType built without error texts returns null here, so the number is reported instead.
std::string parser_message(FT_Error error)
{
    if (const char* text = FT_Error_String(error))
        return text;
    return "font parser error " + std::to_string(error);
}

// The Unicode maps in table order: platform Unicode with any encoding, Windows BMP, and Windows
// full repertoire in formats 12 and 13.
std::vector<FT_CharMap> unicode_maps(FT_Face face)
{
    std::vector<FT_CharMap> maps;
    for (FT_Int i = 0; i < face->num_charmaps; ++i) {
        FT_CharMap map = face->charmaps[i];
        const FT_Long format = FT_Get_CMap_Format(map);
        // Maps of other kinds are left out, so a font that has only a Windows symbol map covers no
        // script.
        if (map->platform_id == 0 || (map->platform_id == 3 && map->encoding_id == 1) ||
            (map->platform_id == 3 && map->encoding_id == 10 && (format == 12 || format == 13)))
            maps.push_back(map);
    }
    return maps;
}

// Each character may be found in a different map, but one missing from them all fails the face.
// Glyph index 0 means no glyph, and a map that FreeType refuses to select counts as not having the
// character. With no maps the answer is false unless chars is empty. The face's selected map is
// changed along the way.
bool face_maps_all(FT_Face face, const std::vector<FT_CharMap>& maps, const std::vector<char32_t>& chars)
{
    for (const char32_t c : chars) {
        const bool found = std::any_of(maps.begin(), maps.end(), [&](FT_CharMap map) {
            return FT_Set_Charmap(face, map) == 0 && FT_Get_Char_Index(face, c) != 0;
        });
        if (!found)
            return false;
    }
    return true;
}

}

// The ranges do not overlap, so the order of the tests does not affect the result; a new range has
// to keep to that. The multiplication and division signs, 0xD7 and 0xF7, are cut out of the Latin
// block. Digits, spaces and ASCII punctuation end up as Other.
TextScript script_of_char(char32_t c)
{
    if ((c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') ||
        (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) ||
        in({{0x1E00, 0x1EFF}, {0x2C60, 0x2C7F}, {0xA720, 0xA7FF}, {0xFF21, 0xFF3A}, {0xFF41, 0xFF5A}}, c))
        return TextScript::Latin;
    if (in({{0x0600, 0x06FF}, {0x0750, 0x077F}, {0x0870, 0x08FF}, {0xFB50, 0xFDFF}, {0xFE70, 0xFEFF}}, c))
        return TextScript::Arabic;
    if (in({{0x0590, 0x05FF}, {0xFB1D, 0xFB4F}}, c))
        return TextScript::Hebrew;
    if (in({{0x0370, 0x03FF}, {0x1F00, 0x1FFF}}, c))
        return TextScript::Greek;
    if (in({{0x0400, 0x052F}, {0x1C80, 0x1C8F}, {0x2DE0, 0x2DFF}, {0xA640, 0xA69F}}, c))
        return TextScript::Cyrillic;
    if (in({{0x0530, 0x058F}}, c))
        return TextScript::Armenian;
    if (in({{0x10A0, 0x10FF}, {0x1C90, 0x1CBF}, {0x2D00, 0x2D2F}}, c))
        return TextScript::Georgian;
    if (in({{0x0900, 0x097F}, {0xA8E0, 0xA8FF}}, c))
        return TextScript::Devanagari;
    if (in({{0x0980, 0x09FF}}, c))
        return TextScript::Bengali;
    if (in({{0x0B80, 0x0BFF}}, c))
        return TextScript::Tamil;
    if (in({{0x0E00, 0x0E7F}}, c))
        return TextScript::Thai;
    if (in({{0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xF900, 0xFAFF}, {0x20000, 0x3FFFF}}, c))
        return TextScript::Han;
    if (in({{0x3040, 0x30FF}, {0x31F0, 0x31FF}, {0xFF66, 0xFF9F}}, c))
        return TextScript::Kana;
    if (in({{0x1100, 0x11FF}, {0x3130, 0x318F}, {0xAC00, 0xD7AF}}, c))
        return TextScript::Hangul;
    return TextScript::Other;
}

// Counts characters per script and notes where each script first appears, in characters rather
// than bytes. The highest count wins, and text with nothing to count, including empty text, gives
// Latin.
TextScript dominant_script(std::string_view text)
{
    std::array<std::size_t, kTextScriptCount> count{};
    std::array<std::size_t, kTextScriptCount> first{};
    std::size_t index = 0;
    for (std::size_t i = 0; i < text.size(); ++index) {
        const base::utf8::Decoded d = base::utf8::decode(text, i);
        i += d.length;
        const auto s = static_cast<std::size_t>(script_of_char(d.scalar));
        // Such a script has no slot in the arrays, so its characters do not vote.
        if (s >= kTextScriptCount)
            continue;
        if (count[s]++ == 0)
            first[s] = index;
    }
    constexpr auto han = static_cast<std::size_t>(TextScript::Han);
    constexpr auto kana = static_cast<std::size_t>(TextScript::Kana);
    // Japanese mixes both, so any kana turns the Han characters into votes for Kana. 東京都庁へ has
    // four Han and one kana: without this step it would count as Han, with it Kana gets five. Text
    // in Han alone stays Han.
    if (count[kana] > 0 && count[han] > 0) {
        first[kana] = std::min(first[kana], first[han]);
        count[kana] += count[han];
        count[han] = 0;
    }
    std::size_t best = kTextScriptCount;
    for (std::size_t s = 0; s < kTextScriptCount; ++s) {
        if (count[s] == 0)
            continue;
        // A tie goes to the script that appears first: two Latin letters followed by two Hebrew
        // ones give Latin.
        if (best == kTextScriptCount || count[s] > count[best] || (count[s] == count[best] && first[s] < first[best]))
            best = s;
    }
    return best == kTextScriptCount ? TextScript::Latin : static_cast<TextScript>(best);
}

// Gives the letters a font must have, without exception, to count as covering the script. One
// unassigned code point in a list would shut out nearly every font, so the ranges step around the
// gaps.
std::vector<char32_t> script_samples(TextScript script)
{
    std::vector<char32_t> out;
    switch (script) {
    case TextScript::Arabic:
        add_range(out, 0x0621, 0x063A);
        add_range(out, 0x0641, 0x064A);
        break;
    case TextScript::Hebrew:
        add_range(out, 0x05D0, 0x05EA);
        break;
    case TextScript::Greek:
        add_range(out, 0x0391, 0x03A1);
        // Starts after 0x03A2, which is unassigned.
        add_range(out, 0x03A3, 0x03A9);
        add_range(out, 0x03B1, 0x03C9);
        break;
    case TextScript::Cyrillic:
        add_range(out, 0x0410, 0x044F);
        break;
    case TextScript::Armenian:
        add_range(out, 0x0531, 0x0556);
        break;
    case TextScript::Georgian:
        add_range(out, 0x10D0, 0x10F0);
        break;
    case TextScript::Devanagari:
        add_range(out, 0x0905, 0x0939);
        break;
    case TextScript::Bengali:
        // Leaves out the five unassigned code points in this range, which gives 32 letters.
        for (char32_t c = 0x0995; c <= 0x09B9; ++c)
            if (c != 0x09A9 && c != 0x09B1 && (c < 0x09B3 || c > 0x09B5))
                out.push_back(c);
        break;
    case TextScript::Tamil:
        add_text(out, "அஆஇஈஉஊஎஏஐஒஓஔகஙசஞடணதநபமயரலவழளறன");
        break;
    case TextScript::Thai:
        add_range(out, 0x0E01, 0x0E2E);
        break;
    case TextScript::Han:
        // A small sample of common characters, so passing does not show that a font covers Han
        // fully.
        add_text(out, "一二三人大中日月山水木火土上下天");
        break;
    case TextScript::Kana:
        add_text(out, "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをん"
                      "アイウエオカキクケコ");
        break;
    case TextScript::Hangul:
        add_text(out, "가나다라마바사아자차카타파하한국어");
        break;
    default:
        // Serves Latin and any script without a case of its own. Accented letters are not
        // required, though script_of_char counts them as Latin.
        add_range(out, U'A', U'Z');
        add_range(out, U'a', U'z');
        break;
    }
    return out;
}

tl::expected<FontScripts, std::string> font_scripts(std::span<const std::uint8_t> bytes, int index)
{
    // A negative index asks FreeType for the number of faces instead of a face.
    if (index < 0)
        return tl::make_unexpected(std::string("The font has no face at index ") + std::to_string(index) + ".");
    FreeTypeLibrary library;
    if (!library.library)
        return tl::make_unexpected(std::string("The font parser could not start."));
    FreeTypeFace face;
    // FreeType reads from the caller's bytes without copying them, so they must stay in place
    // until the face is closed on return.
    if (const FT_Error error = FT_New_Memory_Face(library.library, bytes.data(), static_cast<FT_Long>(bytes.size()),
                                                  index, &face.face))
        return tl::make_unexpected(parser_message(error));
    const std::vector<FT_CharMap> maps = unicode_maps(face.face);
    FontScripts scripts;
    // The result is in ascending script order. A readable font that covers nothing gives an empty
    // list, not an error.
    for (std::size_t s = 0; s < kTextScriptCount; ++s) {
        const auto script = static_cast<TextScript>(s);
        if (face_maps_all(face.face, maps, script_samples(script)))
            scripts.push_back(script);
    }
    return scripts;
}

}
