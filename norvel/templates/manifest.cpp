#include "templates/manifest.h"

#include "templates/manifest_json.h"

namespace calvera::templates {

using detail::StrictShape;

namespace {

// A member no record knows is named before what the typed reader missed: a misspelt "start" is
// both an unknown "left" and a missing "start", and the unknown name is what the author mistyped.
template <typename T, typename Check>
[[nodiscard]] Result<T> read_strictly(std::string_view text, Check check)
{
    auto typed = json::read_json<T>(text);
    const auto tree = json::read_json<json::Value>(text);
    if (tree)
        TRY(check(*tree));
    if (!typed)
        return tl::make_unexpected(TemplateError(typed.error()));
    if (!tree)
        return tl::make_unexpected(TemplateError(tree.error()));
    return std::move(*typed);
}

}

Result<Manifest> parse_manifest(std::string_view text)
{
    return read_strictly<Manifest>(text, [](const json::Value& tree) { return StrictShape{}.manifest(tree); });
}

Result<Manifest> parse_manifest(std::span<const std::uint8_t> bytes)
{
    return parse_manifest(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string manifest_to_pretty_json(const Manifest& manifest) { return json::to_pretty(manifest); }

Result<PageDefaults> parse_page_defaults(std::string_view text)
{
    return read_strictly<PageDefaults>(text, [](const json::Value& tree) { return StrictShape{}.page_defaults(tree); });
}

std::string page_defaults_to_pretty_json(const PageDefaults& defaults) { return json::to_pretty(defaults); }

std::string_view page_size_name(PageSize size) { return json::Enum<PageSize>::names[std::to_underlying(size)]; }
std::string_view orientation_name(Orientation o) { return json::Enum<Orientation>::names[std::to_underlying(o)]; }
std::string_view language_name(Language l) { return json::Enum<Language>::names[std::to_underlying(l)]; }

}
