#pragma once

// The relationships of one part under construction, and the naming of media parts.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace calvera::docx {

inline constexpr std::string_view kRelImage = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
inline constexpr std::string_view kRelHyperlink =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";

struct RelationshipEntry {
    std::string id;
    std::string type;
    std::string target;
    bool external = false;

    friend bool operator==(const RelationshipEntry&, const RelationshipEntry&) = default;
};

class RelationshipRegistry {
public:
    // The id of the entry with this type, target and mode, added as "rId" + (count + 1) when new.
    std::string add(std::string_view type, std::string_view target, bool external = false);
    // Keeps a given id (for kept markup that names its relationships); an id already present wins.
    void add_with_id(std::string_view id, std::string_view type, std::string_view target, bool external = false);

    const std::vector<RelationshipEntry>& entries() const { return m_entries; }
    bool empty() const { return m_entries.empty(); }

private:
    std::vector<RelationshipEntry> m_entries;
    std::map<std::tuple<std::string, std::string, bool>, std::string, std::less<>> m_index;
};

[[nodiscard]] inline std::string add_relationship(RelationshipRegistry& registry, std::string_view type,
                                                  std::string_view target, bool external = false)
{
    return registry.add(type, target, external);
}

[[nodiscard]] std::string write_relationships_part(const RelationshipRegistry& registry);

[[nodiscard]] std::string_view media_content_type(std::string_view file_name);

// The extension a media item gets from its first bytes: "png", "jpeg" ... or "bin".
[[nodiscard]] std::string_view sniff_media_extension(const std::vector<std::uint8_t>& data);

// Media file names for a save: keys in ascending order, each cleaned, given an extension when it has
// none that names an image type, and made unique ignoring ASCII case.
class MediaNamer {
public:
    std::string name(std::string_view key, const std::vector<std::uint8_t>& data);

private:
    std::vector<std::string> m_taken;  // lower-cased, sorted
};

}
