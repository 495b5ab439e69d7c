/*
 * Recovers the font files a package embeds by walking from the kept font table to the kept font
 * parts. read_embedded_fonts parses the table, takes its relationships from the embedded-parts
 * manifest, looks up each target among the document's passthrough parts and undoes the XOR on the
 * first bytes. attach_embedded_fonts runs that walk and ties the result to the same kept table.
 * Missing or unreadable pieces shorten the result instead of raising an error.
 */
#include "docx/package/embedded_fonts.h"

#include "base/utf8.h"
#include "doc/props/wordml_names.h"
#include "docx/package/kept_parts.h"
#include "docx/warnings.h"
#include "docx/xml.h"
#include "fonts/document_fonts.h"

#include <array>
#include <optional>
#include <string>

namespace calvera::docx {

namespace {

constexpr std::string_view kFontsLogTarget = "scribova_docx::fonts";
constexpr std::string_view kFontTablePart = "word/fontTable.xml";
// Only the start of a font is obfuscated: twice the key's length.
constexpr std::size_t kObfuscatedBytes = 32;

using FontKey = std::array<std::uint8_t, 16>;

// The GUID's hexadecimal digits, the first pair becoming the last key byte.
std::optional<FontKey> parse_font_key(std::string_view text)
{
    std::string digits;
    for (char c : text)
        if (c != '{' && c != '}' && c != '-')
            digits += c;
    if (digits.size() != 32)
        return std::nullopt;
    // The digits are counted before decoding, so both indexes stay inside the string. Pairs fill
    // the key backwards: a GUID starting "0A1B" puts 0x0A in key[15] and 0x1B in key[14].
    FontKey key{};
    for (std::size_t i = 0; i < 16; ++i) {
        const int high = base::ascii_hex_value(digits[2 * i]);
        const int low = base::ascii_hex_value(digits[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        key[15 - i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return key;
}

// Null when no part has this key. The pointer leads into the document's own map, and the entry it
// leads to can itself be empty, which is why callers test both the pointer and what it points to.
const base::Bytes* kept(const doc::Document& document, std::string_view key)
{
    const auto it = document.passthrough->find(std::string(key));
    return it == document.passthrough->end() ? nullptr : &it->second;
}

}

std::vector<std::vector<std::uint8_t>> read_embedded_fonts(const doc::Document& document)
{
    std::vector<std::vector<std::uint8_t>> fonts;
    const base::Bytes* table_bytes = kept(document, kFontTablePart);
    if (!table_bytes || !*table_bytes)
        return fonts;
    const auto table = parse_xml(std::span<const std::uint8_t>(**table_bytes));
    if (!table)
        return fonts;
    const base::Bytes* record = kept(document, kEmbeddedPartsKey);
    if (!record || !*record)
        return fonts;
    const KeptParts parts =
        parse_embedded_parts_manifest(std::string_view(reinterpret_cast<const char*>((*record)->data()), (*record)->size()));
    const auto entry = parts.find(kFontTablePart);
    if (entry == parts.end())
        return fonts;
    const auto& rels = entry->second.rels;
    for (const auto& child : table->children) {
        const XmlNode* font = child.element();
        if (!font || font->name != w::kFont)
            continue;
        for (const auto& inner : font->children) {
            const XmlNode* embed = inner.element();
            if (!embed || (embed->name != w::kEmbedRegular && embed->name != w::kEmbedBold &&
                           embed->name != w::kEmbedItalic && embed->name != w::kEmbedBoldItalic))
                continue;
            // The cap is tested before the relationship is looked up, so one further embedding
            // element ends the walk with a warning even if its font could not have been found.
            // Skipped fonts don't count towards it.
            if (fonts.size() == kMaxEmbeddedFonts) {
                warn(kFontsLogTarget,
                     "docx: more than " + std::to_string(kMaxEmbeddedFonts) + " embedded fonts; the rest are not loaded");
                return fonts;
            }
            const auto id = embed->attr("r:id");
            if (!id)
                continue;
            const Relationship* rel = nullptr;
            // External relationships are passed over because their target is no part of the
            // package.
            for (const auto& r : rels)
                if (r.id == *id && !r.external) {
                    rel = &r;
                    break;
                }
            if (!rel)
                continue;
            const base::Bytes* data = kept(document, rel->target);
            if (!data || !*data)
                continue;
            FontKey key{};
            if (const auto written = embed->attr(w::kFontKey)) {
                const auto parsed = parse_font_key(*written);
                if (!parsed) {
                    warn(kFontsLogTarget,
                         "docx: embedded font " + rel->target + " has an unreadable key " + std::string(*written));
                    continue;
                }
                key = *parsed;
            }
            // A copy is changed, so the kept part stays as it was in the package.
            std::vector<std::uint8_t> bytes = **data;
            // The 16-byte key is used twice over the 32 bytes: byte 0 and byte 16 both meet
            // key[0]. A shorter part is processed to its end.
            for (std::size_t i = 0; i < std::min(kObfuscatedBytes, bytes.size()); ++i)
                bytes[i] ^= key[i % key.size()];
            fonts.push_back(std::move(bytes));
        }
    }
    return fonts;
}

void attach_embedded_fonts(const doc::Document& document)
{
    const base::Bytes* table = kept(document, kFontTablePart);
    if (!table || !*table)
        return;
    const auto files = read_embedded_fonts(document);
    if (files.empty())
        return;
    fonts::attach_document_fonts(*table, fonts::DocumentFonts::create(files));
}

}
