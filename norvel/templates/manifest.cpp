#include "templates/manifest.h"

#include "templates/manifest_json.h"

namespace calvera::templates {

using detail::StrictShape;

Result<Manifest> parse_manifest(std::string_view text)
{
    auto manifest = TRY(json::read_json<Manifest>(text));
    const auto tree = TRY(json::read_json<json::Value>(text));
    TRY(StrictShape{}.manifest(tree));
    return manifest;
}

Result<Manifest> parse_manifest(std::span<const std::uint8_t> bytes)
{
    return parse_manifest(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string manifest_to_pretty_json(const Manifest& manifest) { return json::to_pretty(manifest); }

Result<PageDefaults> parse_page_defaults(std::string_view text)
{
    auto defaults = TRY(json::read_json<PageDefaults>(text));
    const auto tree = TRY(json::read_json<json::Value>(text));
    TRY(StrictShape{}.page_defaults(tree));
    return defaults;
}

std::string page_defaults_to_pretty_json(const PageDefaults& defaults) { return json::to_pretty(defaults); }

std::string_view page_size_name(PageSize size) { return json::Enum<PageSize>::names[std::to_underlying(size)]; }
std::string_view orientation_name(Orientation o) { return json::Enum<Orientation>::names[std::to_underlying(o)]; }
std::string_view language_name(Language l) { return json::Enum<Language>::names[std::to_underlying(l)]; }

}
