/*
 * Turns a relationship id into the name of an entry in the document's media. The relationship's
 * target is looked up in ctx.mediaNames first; on a miss the part's bytes are stored under a
 * cleaned, unused name and that name is cached under the target.
 */
#include "docx/read/read_media.h"

#include "docx/read/read_docx.h"

namespace calvera::docx {

namespace {

bool is_name_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_';
}

// The last segment of the part name, reduced to characters every file system and URI takes.
std::string base_media_name(std::string_view target)
{
    if (auto slash = target.rfind('/'); slash != std::string_view::npos)
        target.remove_prefix(slash + 1);
    std::string out;
    for (char c : target)
        if (is_name_char(c))
            out.push_back(c);
    // With nothing left, or only an extension such as ".png", the name gets a stem: "image.png".
    if (out.empty() || out.front() == '.')
        out.insert(0, "image");
    return out;
}

// The number goes before the last dot to keep the extension: "a.png" with 2 gives "a_2.png".
std::string numbered_name(const std::string& base, std::size_t n)
{
    const std::string suffix = "_" + std::to_string(n);
    auto dot = base.rfind('.');
    if (dot == std::string::npos)
        return base + suffix;
    return base.substr(0, dot) + suffix + base.substr(dot);
}

}

std::optional<std::string> media_name_for_relationship(ReaderContext& ctx, std::span<const Relationship> rels,
                                                       std::string_view id)
{
    const Relationship* rel = nullptr;
    for (const Relationship& r : rels)
        if (r.id == id) {
            rel = &r;
            break;
        }
    if (!rel || rel->external)
        return std::nullopt;
    if (auto cached = ctx.mediaNames.find(rel->target); cached != ctx.mediaNames.end())
        return cached->second;
    const base::Bytes* bytes = read_part_bytes(ctx.package, rel->target);
    if (!bytes || !*bytes)
        return std::nullopt;

    const std::string base = base_media_name(rel->target);
    std::string name = base;
    // Targets in different folders can share a last segment. Each try starts from base, so
    // suffixes do not pile up.
    for (std::size_t n = 2; ctx.doc.media->contains(name); ++n)
        name = numbered_name(base, n);
    ctx.doc.media.make_mut().insert_or_assign(name, *bytes);
    ctx.mediaNames.emplace(rel->target, name);
    return name;
}

}
