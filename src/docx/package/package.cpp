#include "docx/package/package.h"

#include "base/utf8.h"
#include "docx/warnings.h"
#include "docx/xml.h"

#include <zip.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace calvera::docx {

namespace {

struct ZipClose {
    void operator()(zip_t* archive) const noexcept { zip_discard(archive); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipClose>;

struct ZipFileClose {
    void operator()(zip_file_t* file) const noexcept { zip_fclose(file); }
};
using ZipFile = std::unique_ptr<zip_file_t, ZipFileClose>;

struct ZipErrorFini {
    void operator()(zip_error_t* error) const noexcept { zip_error_fini(error); }
};

// The package layer's wording of a ZIP fault, in the forms users of the format know: input faults
// read as "i/o error"; archives the reader cannot make sense of as "invalid Zip archive: …"; archives
// using features it lacks as "unsupported Zip archive: …".
std::string zip_fault_text(int code)
{
    switch (code) {
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
    case ZIP_ER_EOF:
    case ZIP_ER_MEMORY:
        return "i/o error";
    case ZIP_ER_MULTIDISK:
        return "unsupported Zip archive: Support for multi-disk files is not implemented";
    case ZIP_ER_COMPNOTSUPP:
        return "unsupported Zip archive: Compression method not supported";
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
        return "unsupported Zip archive: Password required to decrypt file";
    case ZIP_ER_WRONGPASSWD:
        return "provided password is incorrect";
    case ZIP_ER_NOENT:
        return "specified file not found in archive";
    case ZIP_ER_NOZIP:
        return "invalid Zip archive: Could not find EOCD";
    case ZIP_ER_CRC:
        return "invalid Zip archive: Invalid checksum";
    case ZIP_ER_INCONS:
        return "invalid Zip archive: Inconsistent archive structure";
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA:
        return "invalid Zip archive: Corrupt compressed data";
    default: {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        std::unique_ptr<zip_error_t, ZipErrorFini> guard(&error);
        return std::string("invalid Zip archive: ") + zip_error_strerror(&error);
    }
    }
}

std::string_view strip_leading_slashes(std::string_view name)
{
    while (!name.empty() && name.front() == '/')
        name.remove_prefix(1);
    return name;
}

// ECMA-376 Part 2 §6.2.2.3: no segment of a part name is ".."; a name that climbs out of the package
// would also escape the folder of anything that later unpacks or rewrites it.
bool climbs_out(std::string_view name)
{
    std::size_t start = 0;
    while (start <= name.size()) {
        auto end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = name.size();
        if (name.substr(start, end - start) == "..")
            return true;
        start = end + 1;
    }
    return false;
}

std::string normalise_key(std::string_view key)
{
    return base::to_ascii_lower(strip_leading_slashes(key));
}

std::string folder_of(std::string_view name)
{
    auto slash = name.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(name.substr(0, slash));
}

void append_segments(std::vector<std::string_view>& segments, std::string_view path)
{
    std::size_t start = 0;
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        auto segment = path.substr(start, end - start);
        if (segment == "..") {
            if (!segments.empty())
                segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = end + 1;
    }
}

std::string resolve_target(std::string_view source, std::string_view target)
{
    target = target.substr(0, target.find('#'));
    std::vector<std::string_view> segments;
    std::string folder;
    if (!target.starts_with('/')) {
        folder = folder_of(strip_leading_slashes(source));
        append_segments(segments, folder);
    }
    append_segments(segments, target);
    std::string out;
    for (auto segment : segments) {
        if (!out.empty())
            out += '/';
        out += segment;
    }
    return out;
}

std::vector<std::string_view> split_segments(std::string_view name)
{
    std::vector<std::string_view> segments;
    std::size_t start = 0;
    while (start <= name.size()) {
        auto end = name.find('/', start);
        if (end == std::string_view::npos)
            end = name.size();
        if (end > start)
            segments.push_back(name.substr(start, end - start));
        start = end + 1;
    }
    return segments;
}

std::string_view last_segment(std::string_view text)
{
    auto slash = text.rfind('/');
    return slash == std::string_view::npos ? text : text.substr(slash + 1);
}

}

Result<PartTable> open_package(std::span<const std::uint8_t> bytes, const PackageLimits& limits,
                               std::vector<UnreadableEntry>* unreadable)
{
    // libzip takes an empty input for an empty archive; any real archive holds at least the
    // 22-byte end-of-central-directory record.
    constexpr std::size_t kMinArchiveBytes = 22;
    if (bytes.size() < kMinArchiveBytes)
        return tl::make_unexpected(DocxError::zip(zip_fault_text(ZIP_ER_NOZIP)));
    zip_error_t error;
    zip_error_init(&error);
    std::unique_ptr<zip_error_t, ZipErrorFini> error_guard(&error);
    // libzip never writes through a read-only source, so the const bytes are lent, not copied.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source)
        return tl::make_unexpected(DocxError::zip(zip_fault_text(zip_error_code_zip(&error))));
    ZipArchive archive(zip_open_from_source(source, ZIP_RDONLY, &error));
    if (!archive) {
        zip_source_free(source);
        return tl::make_unexpected(DocxError::zip(zip_fault_text(zip_error_code_zip(&error))));
    }

    zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count < 0)
        count = 0;
    if (static_cast<std::uint64_t>(count) > limits.max_entries)
        return tl::make_unexpected(DocxError::limit(std::to_string(count) + " zip entries"));

    PartTable table;
    std::uint64_t total = 0;
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        std::uint64_t cap = std::min(total >= limits.max_total_bytes ? 0 : limits.max_total_bytes - total,
                                     limits.max_part_bytes);
        ZipFile file(zip_fopen_index(archive.get(), i, 0));
        if (!file) {
            warn(kPackageLogTarget, "docx: skipping unreadable zip entry " + std::to_string(i) + ": " +
                                        zip_fault_text(zip_error_code_zip(zip_get_error(archive.get()))));
            zip_error_clear(archive.get());
            continue;
        }
        zip_stat_t stat;
        zip_stat_init(&stat);
        const char* raw_name = zip_get_name(archive.get(), i, ZIP_FL_ENC_STRICT);
        if (!raw_name || zip_stat_index(archive.get(), i, ZIP_FL_ENC_STRICT, &stat) != 0) {
            warn(kPackageLogTarget, "docx: skipping unreadable zip entry " + std::to_string(i) + ": " +
                                        zip_fault_text(zip_error_code_zip(zip_get_error(archive.get()))));
            zip_error_clear(archive.get());
            continue;
        }
        std::string_view entry_name = raw_name;
        if (entry_name.ends_with('/') || entry_name.ends_with('\\'))
            continue;
        std::string name(strip_leading_slashes(entry_name));
        if (climbs_out(name))
            return tl::make_unexpected(
                DocxError::zip("invalid Zip archive: part name " + name + " has a \"..\" segment"));
        const bool size_known = (stat.valid & ZIP_STAT_SIZE) != 0;
        std::uint64_t declared = size_known ? stat.size : 0;
        if (declared > limits.max_part_bytes)
            return tl::make_unexpected(
                DocxError::limit("part " + name + " declares " + std::to_string(declared) + " bytes"));

        // The header's size is only a hint: it sizes the first allocation, never more than the
        // reserve bound, and the read itself stops one byte past the cap whatever the data holds.
        std::vector<std::uint8_t> data;
        data.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(declared, limits.max_reserve_bytes)));
        std::uint8_t chunk[65536];
        // An entry that inflates past its declared size lies about itself, and the lie is how a
        // small package claims little and takes a great deal: the read stops one byte past it.
        std::uint64_t wanted = (size_known ? std::min(cap, declared) : cap) + 1;
        bool failed = false;
        while (data.size() < wanted) {
            auto step = static_cast<zip_uint64_t>(std::min<std::uint64_t>(sizeof chunk, wanted - data.size()));
            zip_int64_t got = zip_fread(file.get(), chunk, step);
            if (got < 0) {
                failed = true;
                break;
            }
            if (got == 0)
                break;
            data.insert(data.end(), chunk, chunk + got);
        }
        if (failed) {
            std::string why = zip_fault_text(zip_error_code_zip(zip_file_get_error(file.get())));
            warn(kPackageLogTarget, "docx: zip entry " + name + " unreadable: " + why);
            if (unreadable)
                unreadable->push_back({name, std::move(why)});
            continue;
        }
        if (size_known && data.size() > declared && declared < cap)
            return tl::make_unexpected(DocxError::limit("part " + name + " inflates past the " +
                                                        std::to_string(declared) + " bytes its header declares"));
        if (data.size() > cap)
            return tl::make_unexpected(DocxError::limit("part " + name + " decompresses past the size limit"));
        total += data.size();
        data.shrink_to_fit();
        table.insert_or_assign(std::move(name), base::make_bytes(std::move(data)));
    }
    return table;
}

const base::Bytes* find_part(const PartTable& table, std::string_view name)
{
    name = strip_leading_slashes(name);
    if (auto it = table.find(name); it != table.end())
        return &it->second;
    for (const auto& [key, bytes] : table)
        if (key.size() == name.size() && base::equals_ignore_ascii_case(key, name))
            return &bytes;
    return nullptr;
}

Result<std::optional<XmlNode>> read_xml_part(const PartTable& table, std::string_view name)
{
    const base::Bytes* bytes = find_part(table, name);
    if (!bytes || !*bytes)
        return std::optional<XmlNode>();
    auto root = parse_xml(std::span<const std::uint8_t>(**bytes));
    if (!root)
        return tl::make_unexpected(std::move(root).error());
    return std::optional<XmlNode>(std::move(*root));
}

ContentTypes read_content_types(const PartTable& table)
{
    ContentTypes types;
    auto root = read_xml_part(table, "[Content_Types].xml");
    if (!root) {
        warn(kPackageLogTarget, "docx: ignoring unreadable [Content_Types].xml: " + root.error().message());
        return types;
    }
    if (!*root)
        return types;
    for (const auto& child : (*root)->children) {
        const XmlNode* element = child.element();
        if (!element)
            continue;
        auto key = element->attr("PartName");
        if (!key)
            key = element->attr("Extension");
        auto content_type = element->attr("ContentType");
        if (!key || !content_type)
            continue;
        auto& map = element->local_name() == "Override" ? types.overrides : types.defaults;
        map.try_emplace(normalise_key(*key), std::string(*content_type));
    }
    return types;
}

std::optional<std::string> content_type_for_part(const ContentTypes& types, std::string_view part_name)
{
    auto key = normalise_key(part_name);
    if (auto it = types.overrides.find(key); it != types.overrides.end())
        return it->second;
    auto dot = key.rfind('.');
    if (dot == std::string::npos)
        return std::nullopt;
    if (auto it = types.defaults.find(std::string_view(key).substr(dot + 1)); it != types.defaults.end())
        return it->second;
    return std::nullopt;
}

std::vector<Relationship> read_relationships(const PartTable& table, std::string_view source)
{
    source = strip_leading_slashes(source);
    std::string rels_name;
    if (auto slash = source.rfind('/'); slash != std::string_view::npos)
        rels_name = std::string(source.substr(0, slash)) + "/_rels/" + std::string(source.substr(slash + 1)) + ".rels";
    else
        rels_name = "_rels/" + std::string(source) + ".rels";

    std::vector<Relationship> rels;
    auto root = read_xml_part(table, rels_name);
    if (!root) {
        warn(kPackageLogTarget, "docx: ignoring unreadable relationships " + rels_name + ": " + root.error().message());
        return rels;
    }
    if (!*root)
        return rels;
    for (const auto& child : (*root)->children) {
        const XmlNode* element = child.element();
        if (!element || element->local_name() != "Relationship")
            continue;
        auto id = element->attr("Id");
        auto target = element->attr("Target");
        if (!id || !target)
            continue;
        Relationship rel;
        rel.id = std::string(*id);
        rel.rel_type = std::string(element->attr("Type").value_or(""));
        auto mode = element->attr("TargetMode");
        rel.external = mode && mode->size() == 8 && base::equals_ignore_ascii_case(*mode, "External");
        rel.target = rel.external ? std::string(*target) : resolve_target(source, *target);
        rels.push_back(std::move(rel));
    }
    return rels;
}

bool rel_type_matches(std::string_view a, std::string_view b)
{
    return a == b || last_segment(a) == last_segment(b);
}

std::optional<XmlNode> find_related_xml(std::span<const Relationship> rels, const PartTable& table,
                                        std::string_view rel_type)
{
    auto it = std::find_if(rels.begin(), rels.end(),
                           [&](const Relationship& rel) { return rel_type_matches(rel.rel_type, rel_type); });
    if (it == rels.end())
        return std::nullopt;
    auto root = read_xml_part(table, it->target);
    if (!root)
        return std::nullopt;
    return std::move(*root);
}

RelatedNotes collect_related_notes(std::span<const Relationship> rels, const PartTable& table,
                                   std::string_view rel_type, std::string_view element_name)
{
    RelatedNotes result;
    auto it = std::find_if(rels.begin(), rels.end(),
                           [&](const Relationship& rel) { return rel_type_matches(rel.rel_type, rel_type); });
    if (it == rels.end())
        return result;
    if (auto root = read_xml_part(table, it->target); root && *root)
        result.notes = index_notes_by_id((*root)->children, element_name);
    result.rels = read_relationships(table, it->target);
    return result;
}

NotesById index_notes_by_id(std::span<const XmlChild> children, std::string_view element_name)
{
    NotesById notes;
    for (const auto& child : children) {
        const XmlNode* element = child.element();
        if (!element || element->name != element_name || element->attr("w:type"))
            continue;
        auto id = element->attr("w:id");
        if (!id)
            continue;
        notes.insert_or_assign(std::string(*id), *element);
    }
    return notes;
}

std::string relative_target(std::string_view source, std::string_view target)
{
    auto from = split_segments(source);
    auto to = split_segments(target);
    std::size_t from_folders = from.empty() ? 0 : from.size() - 1;
    std::size_t to_folders = to.empty() ? 0 : to.size() - 1;
    std::size_t common = 0;
    while (common < from_folders && common < to_folders && from[common] == to[common])
        ++common;
    std::string out;
    for (std::size_t i = common; i < from_folders; ++i) {
        if (!out.empty())
            out += '/';
        out += "..";
    }
    for (std::size_t i = common; i < to.size(); ++i) {
        if (!out.empty())
            out += '/';
        out += to[i];
    }
    auto first = std::string_view(out).substr(0, out.find('/'));
    if (first.find(':') != std::string_view::npos)
        out.insert(0, "./");
    return out;
}

}
