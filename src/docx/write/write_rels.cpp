/*
 * Collects the relationships of a part, writes them out as XML, and picks file names and content
 * types for media. Callers fill a RelationshipRegistry, put the ids into their markup and hand the
 * registry to write_relationships_part, which keeps the order of entry. MediaNamer leans on the
 * other two helpers: media_content_type tells whether a key already ends in an image extension,
 * and sniff_media_extension supplies one from the bytes when it does not. The namer remembers the
 * names it gave, so one object has to serve a whole save.
 */
#include "docx/write/write_rels.h"

#include "docx/xml.h"

#include "base/utf8.h"

#include <algorithm>
#include <cstdint>

namespace calvera::docx {

namespace {

bool starts_with(const std::vector<std::uint8_t>& data, std::initializer_list<std::uint8_t> prefix,
                 std::size_t at = 0)
{
    // std::equal walks the full prefix, so the size check has to come first to keep it inside
    // data.
    if (data.size() < at + prefix.size())
        return false;
    return std::equal(prefix.begin(), prefix.end(), data.begin() + static_cast<std::ptrdiff_t>(at));
}

bool starts_with_text(const std::vector<std::uint8_t>& data, std::string_view prefix, std::size_t at = 0)
{
    if (data.size() < at + prefix.size())
        return false;
    // A plain char may be signed, so it is cast before being compared with a byte.
    return std::equal(prefix.begin(), prefix.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

}  // namespace

std::string RelationshipRegistry::add(std::string_view type, std::string_view target, bool external)
{
    auto key = std::make_tuple(std::string(type), std::string(target), external);
    // The same type, target and mode share one entry: a second link to one address gets the first
    // one's id back.
    if (auto it = m_index.find(key); it != m_index.end())
        return it->second;
    std::string id = "rId" + std::to_string(m_entries.size() + 1);
    m_entries.push_back({id, std::string(type), std::string(target), external});
    m_index.emplace(std::move(key), id);
    return id;
}

void RelationshipRegistry::add_with_id(std::string_view id, std::string_view type, std::string_view target,
                                       bool external)
{
    // m_index is keyed by type, target and mode, so looking for an id means walking the entries.
    for (const auto& entry : m_entries)
        if (entry.id == id)
            return;
    m_entries.push_back({std::string(id), std::string(type), std::string(target), external});
}

std::string write_relationships_part(const RelationshipRegistry& registry)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    xml_start_tag(out, "Relationships", {{"xmlns", "http://schemas.openxmlformats.org/package/2006/relationships"}});
    for (const auto& e : registry.entries()) {
        if (e.external)
            xml_empty_tag(out, "Relationship",
                          {{"Id", e.id}, {"Type", e.type}, {"Target", e.target}, {"TargetMode", "External"}});
        else
            xml_empty_tag(out, "Relationship", {{"Id", e.id}, {"Type", e.type}, {"Target", e.target}});
    }
    xml_end_tag(out, "Relationships");
    return out;
}

std::string_view media_content_type(std::string_view file_name)
{
    const std::size_t dot = file_name.rfind('.');
    // Without a dot the whole name counts as the extension, so a bare "png" works as well as
    // "a.PNG".
    const std::string ext = base::to_ascii_lower(dot == std::string_view::npos ? file_name : file_name.substr(dot + 1));
    if (ext == "png")
        return "image/png";
    if (ext == "jpg" || ext == "jpe" || ext == "jpeg")
        return "image/jpeg";
    if (ext == "gif")
        return "image/gif";
    if (ext == "bmp")
        return "image/bmp";
    if (ext == "tif" || ext == "tiff")
        return "image/tiff";
    if (ext == "svg")
        return "image/svg+xml";
    if (ext == "emf")
        return "image/x-emf";
    if (ext == "wmf")
        return "image/x-wmf";
    if (ext == "ico")
        return "image/x-icon";
    if (ext == "webp")
        return "image/webp";
    return "application/octet-stream";
}

std::string_view sniff_media_extension(const std::vector<std::uint8_t>& data)
{
    if (data.size() >= 4) {
        if (starts_with(data, {0x89, 0x50, 0x4E, 0x47}))
            return "png";
        if (starts_with(data, {0xFF, 0xD8}))
            return "jpeg";
        if (starts_with_text(data, "GIF8"))
            return "gif";
        if (starts_with_text(data, "BM"))
            return "bmp";
        // RIFF is a container for several formats; the tag at offset 8 decides, and it ends at
        // byte 12.
        if (starts_with_text(data, "RIFF") && data.size() >= 12 && starts_with_text(data, "WEBP", 8))
            return "webp";
        if (starts_with(data, {0x49, 0x49, 0x2A, 0x00}) || starts_with(data, {0x4D, 0x4D, 0x00, 0x2A}))
            return "tiff";
        if (starts_with(data, {0xD7, 0xCD, 0xC6, 0x9A}))
            return "wmf";
        // The EMF signature sits inside the header, at bytes 40 to 43, hence the minimum of 44.
        if (data.size() >= 44 && starts_with_text(data, " EMF", 40))
            return "emf";
        if (starts_with_text(data, "<svg") || (data.size() > 4 && starts_with_text(data, "<?xml")))
            return "svg";
        return "bin";
    }
    // Reached with two or three bytes, where just the two-byte signatures can still match.
    if (data.size() >= 2) {
        if (starts_with(data, {0xFF, 0xD8}))
            return "jpeg";
        if (starts_with_text(data, "BM"))
            return "bmp";
    }
    return "bin";
}

std::string MediaNamer::name(std::string_view key, const std::vector<std::uint8_t>& data)
{
    std::string cleaned;
    for (char c : key) {
        // The cap may cut off a long key's extension; the name then gets a sniffed one below.
        if (cleaned.size() >= 80)
            break;
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '_' || c == '.';
        if (keep)
            cleaned.push_back(c);
    }
    std::string name;
    // The dot must come after the first character, since media_content_type would accept a bare
    // "png". With PNG data that key becomes "png.png", and "photo.dat" becomes "photo.dat.png".
    const bool usable = !cleaned.empty() && cleaned[0] != '.' && cleaned.find('.', 1) != std::string::npos &&
                        media_content_type(cleaned) != "application/octet-stream";
    if (usable) {
        name = cleaned;
    } else {
        std::string_view stem = cleaned;
        while (!stem.empty() && stem.front() == '.')
            stem.remove_prefix(1);
        while (!stem.empty() && stem.back() == '.')
            stem.remove_suffix(1);
        name = std::string(stem.empty() ? std::string_view("image") : stem) + "." +
               std::string(sniff_media_extension(data));
    }
    const std::size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string ext = dot == std::string::npos ? std::string("bin") : name.substr(dot + 1);
    auto taken = [&](const std::string& candidate) {
        return std::binary_search(m_taken.begin(), m_taken.end(), base::to_ascii_lower(candidate));
    };
    // Each try starts from the unchanged stem: with "a.png" and "a_2.png" taken, "A.PNG" becomes
    // "A_3.PNG".
    for (std::uint64_t n = 2; taken(name); ++n)
        name = stem + "_" + std::to_string(n) + "." + ext;
    const std::string lowered = base::to_ascii_lower(name);
    // Inserting at the lower bound keeps m_taken sorted, which the binary search in taken relies
    // on.
    m_taken.insert(std::lower_bound(m_taken.begin(), m_taken.end(), lowered), lowered);
    return name;
}

}
