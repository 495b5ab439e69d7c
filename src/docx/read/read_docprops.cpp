/*
 * Reads the core, extended and custom property parts of a package into the document record. The
 * entry point looks up each part through the package relationships, parses it, and hands its root
 * to a reader for that kind. Core fields are changed one by one, the kept extended values are
 * packed into a single passthrough entry, and the custom list is replaced as a whole. A part that
 * can't be found or parsed yields no root, so its step is skipped and the document keeps its
 * earlier values.
 */
#include "docx/read/read_docprops.h"

#include "base/utf8.h"
#include "docx/package/package.h"
#include "docx/read/read_values.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace calvera::docx {

namespace {

constexpr std::string_view kCoreRel = "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
constexpr std::string_view kExtendedRel =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties";
constexpr std::string_view kCustomRel =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties";
constexpr std::string_view kDefaultCorePart = "docProps/core.xml";
// Counts "property" elements met, not records produced, so elements without a name or value use up
// the allowance too.
constexpr std::size_t kMaxCustomProps = 10'000;
// Measured in bytes of one value. A longer value is left out whole, never cut.
constexpr std::size_t kMaxKeptAppText = 2048;

// The extended properties that describe the document rather than count it; the writer recomputes
// the statistics and the application's name.
constexpr std::array<std::string_view, 8> kKeptAppElements = {
    "Manager", "Company", "Template", "ScaleCrop", "SharedDoc", "HyperlinkBase", "LinksUpToDate", "HyperlinksChanged"};

// Value elements with these local names are stored as plain text under that name. An element of
// another name is stored as XML with the kind "raw", so adding a name here changes how such values
// are represented.
constexpr std::array<std::string_view, 22> kScalarKinds = {
    "i1",  "i2",   "i4",   "i8",   "r4",    "r8",    "cy",    "int",   "ui1",     "ui2",     "ui4",
    "ui8", "bstr", "uint", "bool", "date",  "lpstr", "error", "clsid", "lpwstr",  "decimal", "filetime"};

// The target of the first package relationship of the type, whatever its target mode.
std::optional<std::string> package_part(std::span<const Relationship> rels, std::string_view type)
{
    for (const auto& rel : rels)
        if (rel_type_matches(rel.rel_type, type))
            return rel.target;
    return std::nullopt;
}

// Folds three cases into one empty result: no name given, no such part, and a part that gives no
// tree. Callers therefore need a single test before they touch the document.
std::optional<XmlNode> part_root(const ReaderContext& ctx, std::optional<std::string> name)
{
    if (!name)
        return std::nullopt;
    auto root = read_xml_part(ctx.package, *name);
    if (!root || !*root)
        return std::nullopt;
    return std::move(**root);
}

// Text that isn't a number gives 0. The clamp comes before the narrowing cast, which would
// otherwise wrap: -3 becomes 0 instead of 4294967293.
std::uint32_t revision_number(std::string_view text)
{
    auto v = attr_int(text);
    if (!v)
        return 0;
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(*v, 0, std::numeric_limits<std::uint32_t>::max()));
}

// Matches children by their full prefixed name and assigns through the member pointer in the
// table. Fields with no element keep their value, an empty element clears its field, and the last
// of several equal elements wins.
void read_core(doc::CoreProps& core, const XmlNode& root)
{
    static constexpr std::array<std::pair<std::string_view, std::string doc::CoreProps::*>, 9> kTexts = {{
        {"dc:title", &doc::CoreProps::title},
        {"dc:subject", &doc::CoreProps::subject},
        {"dc:creator", &doc::CoreProps::creator},
        {"cp:keywords", &doc::CoreProps::keywords},
        {"dc:description", &doc::CoreProps::description},
        {"cp:lastModifiedBy", &doc::CoreProps::lastModifiedBy},
        {"cp:category", &doc::CoreProps::category},
        {"dcterms:created", &doc::CoreProps::created},
        {"dcterms:modified", &doc::CoreProps::modified},
    }};
    for (const XmlChild& c : root.children) {
        const XmlNode* el = c.element();
        if (!el)
            continue;
        // The trimmed view points into this string, so the string has to stay alive as long as the
        // view is used.
        const std::string text = el->text();
        const std::string_view value = base::trim_whitespace(text);
        if (el->name == "cp:revision") {
            core.revision = revision_number(value);
            continue;
        }
        for (const auto& [name, field] : kTexts)
            if (el->name == name)
                core.*field = std::string(value);
    }
}

// Builds one line per kept element in document order, name first: a ScaleCrop element holding
// false gives "ScaleCrop", a TAB, "false" and a newline. The result is empty when nothing
// qualifies.
std::string kept_app_lines(const XmlNode& root)
{
    std::string out;
    for (const XmlChild& c : root.children) {
        const XmlNode* el = c.element();
        if (!el)
            continue;
        const std::string_view name = el->local_name();
        if (std::find(kKeptAppElements.begin(), kKeptAppElements.end(), name) == kKeptAppElements.end())
            continue;
        // The kept text is a line of TAB-separated fields; a value that would break it is dropped.
        const std::string text = el->text();
        if (text.size() > kMaxKeptAppText || text.find_first_of("\t\n") != std::string::npos)
            continue;
        out.append(name).append("\t").append(text).append("\n");
    }
    return out;
}

}

std::vector<doc::CustomProp> read_custom_properties(const XmlNode& root)
{
    std::vector<doc::CustomProp> out;
    std::size_t seen = 0;
    for (const XmlChild& c : root.children) {
        const XmlNode* prop = c.element();
        if (!prop || prop->local_name() != "property")
            continue;
        if (++seen > kMaxCustomProps)
            break;
        auto name = prop->attr("name");
        if (!name || name->empty())
            continue;
        // Ends up at the first element child, passing over text between the tags, or null when
        // there is no element at all.
        const XmlNode* value = nullptr;
        for (const XmlChild& vc : prop->children)
            if ((value = vc.element()))
                break;
        if (!value)
            continue;
        doc::CustomProp record;
        record.name = std::string(*name);
        const std::string_view kind = value->local_name();
        if (std::find(kScalarKinds.begin(), kScalarKinds.end(), kind) != kScalarKinds.end()) {
            record.kind = std::string(kind);
            record.value = value->text();
        } else {
            // A structured value has no single text that could stand for it, so its markup is
            // written out instead.
            record.kind = "raw";
            write_xml_tree(*value, record.value);
        }
        out.push_back(std::move(record));
    }
    return out;
}

void read_document_properties(ReaderContext& ctx)
{
    const auto rels = read_relationships(ctx.package, "");
    // The usual name is tried only when no relationship of the core type exists. A relationship
    // whose part can't be read doesn't lead to a second attempt.
    auto core_name = package_part(rels, kCoreRel);
    if (auto root = part_root(ctx, core_name ? core_name : std::optional<std::string>(kDefaultCorePart)))
        read_core(ctx.doc.core.make_mut(), *root);
    // With no kept lines the passthrough map isn't touched, so an entry already under this key
    // stays.
    if (auto root = part_root(ctx, package_part(rels, kExtendedRel)))
        if (std::string lines = kept_app_lines(*root); !lines.empty())
            ctx.doc.passthrough.make_mut().insert_or_assign(
                "scribova:app.kept", base::make_bytes(std::vector<std::uint8_t>(lines.begin(), lines.end())));
    if (auto root = part_root(ctx, package_part(rels, kCustomRel)))
        ctx.doc.customProps = base::Cow<std::vector<doc::CustomProp>>(read_custom_properties(*root));
}

}
