/*
 * Keeps the user's palette choice in a small JSON file and rewrites template colours in XML text.
 * The saved id goes through palette_by_name to a preset, which recolour_part_xml applies to each
 * part that is_recoloured_part accepts. Reading never reports an error: whatever goes wrong gives
 * the template's own palette, while saving returns its failure.
 */
#include "templates/palette.h"

#include "json/value.h"
#include "templates/storage.h"

#include <filesystem>
#include <optional>

namespace calvera::templates {

namespace {

constexpr std::uint64_t kPalettePrefsSchema = 1;
constexpr std::size_t kHexDigits = 6;

// Takes exactly six digits in either case and shifts each in from the right: "1F" gives 1, then 1
// * 16 + 15 = 31. Any other length or character gives nothing, so names such as "center" are never
// taken for colours.
std::optional<std::uint32_t> hex_colour(std::string_view text)
{
    if (text.size() != kHexDigits)
        return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : text) {
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<std::uint32_t>(c - '0');
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        else
            return std::nullopt;
        value = value * 16 + digit;
    }
    return value;
}

// Upper case, as the templates write their colours.
std::string hex_text(std::uint32_t colour)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out(kHexDigits, '0');
    // Fills from the last digit back: for 0x1F4E8C, i = 0 puts C at index 5 and i = 5 puts 1 at
    // index 0. Leading zeros stay, which keeps the width at six.
    for (std::size_t i = 0; i < kHexDigits; ++i)
        out[kHexDigits - 1 - i] = kDigits[(colour >> (4 * i)) & 0xF];
    return out;
}

// Maps by role: each of the six accents becomes the palette's single accent, and each light tint
// its single light. Nothing means the colour is not the template's and must stay.
std::optional<std::uint32_t> replacement(std::uint32_t colour, const PaletteColours& palette)
{
    for (const std::uint32_t accent : kTemplateAccents) {
        if (colour == accent)
            return palette.accent;
    }
    for (const std::uint32_t light : kTemplateLights) {
        if (colour == light)
            return palette.light;
    }
    if (colour == kTemplateMid)
        return palette.mid;
    return std::nullopt;
}

}

const PalettePreset& palette_by_name(std::string_view id)
{
    for (const PalettePreset& preset : kPalettePresets) {
        if (preset.id == id)
            return preset;
    }
    // Relies on the "template" entry staying first in kPalettePresets.
    return kPalettePresets.front();
}

std::string read_palette_preference(const std::string& folder)
{
    if (folder.empty())
        return std::string(kTemplatePaletteId);
    const std::string path = (std::filesystem::path(folder) / std::string(kPalettePrefsFileName)).string();
    const auto bytes = read_capped(path, kPalettePrefsCapBytes);
    if (!bytes)
        return std::string(kTemplatePaletteId);
    const auto tree = json::parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!tree || !tree->is_object())
        return std::string(kTemplatePaletteId);
    const json::Value* palette = tree->get("palette");
    if (!palette || !palette->is_string())
        return std::string(kTemplatePaletteId);
    // The id is not compared with the presets here; palette_by_name turns an unknown one into the
    // template's colours.
    return std::string(palette->str());
}

Result<void> save_palette_preference(const std::string& folder, std::string_view id)
{
    if (folder.empty())
        return invalid("No folder for the palette preference");
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec)
        return tl::make_unexpected(TemplateError::io(ec));
    const std::string text =
        json::Value::object({{"palette", std::string(id)}, {"schema", kPalettePrefsSchema}}).to_pretty();
    const std::string path = (std::filesystem::path(folder) / std::string(kPalettePrefsFileName)).string();
    return write_file_atomic(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                             Replace::Yes);
}

// Copies the text through in one pass, changing only colours that replacement knows. Each swap is
// eight characters for eight, so the result has the length of the input and the reserve is enough.
std::string recolour_part_xml(std::string_view xml, const PalettePreset& palette)
{
    if (!palette.recolours())
        return std::string(xml);
    std::string out;
    out.reserve(xml.size());
    std::size_t at = 0;
    while (at < xml.size()) {
        const char c = xml[at];
        // A colour is a whole attribute value: a quote, six hex digits and the same quote, so a
        // longer number or a name that happens to hold the digits is left alone.
        if ((c == '"' || c == '\'') && xml.size() - at > kHexDigits + 1 && xml[at + kHexDigits + 1] == c) {
            if (const auto colour = hex_colour(xml.substr(at + 1, kHexDigits))) {
                if (const auto wanted = replacement(*colour, palette.colours)) {
                    out += c;
                    out += hex_text(*wanted);
                    out += c;
                    // Steps past both quotes and the digits, so a colour just written is not
                    // examined again. With corporate blue, "4D6375" becomes "1F4E8C" and the scan
                    // goes on after the closing quote.
                    at += kHexDigits + 2;
                    continue;
                }
            }
        }
        out += c;
        // Moves one character even after a quote that opened no known colour, because the next
        // quote may open one.
        ++at;
    }
    return out;
}

// Accepts "word/document.xml" and also deeper parts such as "word/theme/theme1.xml", but not
// "word/_rels/document.xml.rels", which ends differently.
bool is_recoloured_part(std::string_view name)
{
    return name.starts_with("word/") && name.ends_with(".xml");
}

}
