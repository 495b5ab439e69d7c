/*
 * Turns tab-separated table bytes into a map from a bare Arabic spelling to the rows that apply to
 * it. The bytes must pass the size, digest and UTF-8 checks before their content is read; the
 * header line then decides which cell each field comes from. Keys are reduced by bare_arabic_form,
 * so a lookup matches only when the word looked up has been reduced the same way.
 */
#include "proof/arabic/context_requirements.h"

#include "base/sha256.h"
#include "base/utf8.h"

#include <algorithm>
#include <array>
#include <span>

namespace calvera::proof {

namespace {

// Keeps empty pieces, so cell positions stay aligned with the header: "a\t\tb" gives "a", "" and
// "b", and an empty text gives one empty piece. The pieces are views into the text and must not
// outlive it.
std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    std::size_t from = 0;
    while (true) {
        const std::size_t cut = text.find(separator, from);
        if (cut == std::string_view::npos) {
            pieces.push_back(text.substr(from));
            return pieces;
        }
        pieces.push_back(text.substr(from, cut - from));
        from = cut + 1;
    }
}

std::string_view without_carriage_return(std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

}

std::string bare_arabic_form(std::string_view text)
{
    std::string unmarked;
    std::string out;
    unmarked.reserve(text.size());
    // The two removals in their order: marks first, then tatweel.
    for (const bool tatweel_pass : {false, true}) {
        const std::string_view source = tatweel_pass ? std::string_view(unmarked) : text;
        std::string& target = tatweel_pass ? out : unmarked;
        for (std::size_t at = 0; at < source.size();) {
            const auto decoded = base::utf8::decode(source, at);
            const char32_t c = decoded.scalar;
            // Bytes that do not decode are never dropped; they are copied through unchanged.
            const bool drop = decoded.valid && (tatweel_pass ? c == 0x0640 : ((c >= 0x064B && c <= 0x0652) || c == 0x0670));
            if (!drop)
                target.append(source.substr(at, decoded.length));
            at += decoded.length;
        }
    }
    return out;
}

std::optional<ContextRequirementsTable> parse_context_requirements(std::string_view bytes)
{
    return parse_context_requirements_pinned(bytes, kContextRequirementsDigest);
}

std::optional<ContextRequirementsTable> parse_context_requirements_pinned(std::string_view bytes,
                                                                         std::string_view digest)
{
    if (bytes.size() > kMaxContextRequirementsBytes)
        return std::nullopt;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (base::sha256_hex(std::span(data, bytes.size())) != digest)
        return std::nullopt;
    if (!base::utf8::is_valid(bytes))
        return std::nullopt;
    const std::size_t header_end = bytes.find('\n');
    // When there is no line break, header_end is npos and the whole text is taken as the header,
    // so its columns are still checked.
    const std::vector<std::string_view> header = split(without_carriage_return(bytes.substr(0, header_end)), '\t');
    static constexpr std::array<std::string_view, 8> kColumns = {
        "form_bare", "allomorphs", "group", "acts_on", "effect_on_next", "requires", "register", "construction_only"};
    // Maps each entry of kColumns to its place in this header, so the file may order its columns
    // freely and carry extra ones.
    std::array<std::size_t, 8> column{};
    for (std::size_t i = 0; i < kColumns.size(); ++i) {
        const auto found = std::find(header.begin(), header.end(), kColumns[i]);
        if (found == header.end())
            return std::nullopt;
        column[i] = static_cast<std::size_t>(found - header.begin());
    }
    ContextRequirementsTable table;
    // Adding 1 to npos would wrap to 0 and read the header again as a data row.
    if (header_end == std::string_view::npos)
        return table;
    for (std::string_view line : split(bytes.substr(header_end + 1), '\n')) {
        line = without_carriage_return(line);
        if (line.empty())
            continue;
        ++table.line_count;
        const std::vector<std::string_view> cells = split(line, '\t');
        const auto cell = [&](std::size_t which) {
            // A row with fewer cells than the header reads as empty in the columns it lacks.
            return column[which] < cells.size() ? cells[column[which]] : std::string_view();
        };
        if (cell(7) == "yes")
            continue;
        const ContextRequirement requirement{std::string(cell(2)), std::string(cell(3)), std::string(cell(4)),
                                             std::string(cell(5)), std::string(cell(6))};
        std::vector<std::string> keys = {bare_arabic_form(cell(0))};
        for (std::string_view piece : split(cell(1), '|')) {
            if (!piece.empty())
                keys.push_back(bare_arabic_form(piece));
        }
        // A form and an allomorph that differ only in vowel marks reduce to the same key; without
        // the sort and unique, this row would be listed twice under it.
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        for (const std::string& key : keys) {
            // A cell that is empty or holds nothing but removed marks leaves an empty key, which
            // is not stored.
            if (!key.empty())
                table.entries[key].push_back(requirement);
        }
    }
    return table;
}

}
