// Workbook packages: ZIP entries read under per-part and per-package limits, and the XML walk.

#include "formats/sheets/sheets_internal.h"

#include "base/utf8.h"

#include <expat.h>
#include <zip.h>

#include <algorithm>

namespace calvera::formats::sheets {

namespace {

// Reads named parts from a ZIP archive held in memory and walks their XML through callbacks.
// SpreadsheetPackage owns the archive handle and adds up the bytes it has unpacked, so that one
// part and the whole package both stay within limits. walk_xml wraps an expat parser whose C
// callbacks find the caller's XmlHandler through a WalkState, strip name prefixes and hide
// elements nested too deeply. read_relationships builds on that walk and turns relative targets
// into full part names.
constexpr std::size_t kMaxDepth = 256;
constexpr std::size_t kMaxAttributes = 64;
constexpr std::size_t kMaxRelationships = 8'192;

// "table:table-row" becomes "table-row", so callers match names whatever prefix the file chose.
std::string_view local_name(std::string_view name)
{
    // expat reports names as written; the prefix and its colon are dropped here.
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

struct WalkState {
    // Kept so that on_entity_decl can stop the parse from inside a callback.
    XML_Parser parser = nullptr;
    const XmlHandler* handler = nullptr;
    std::size_t depth = 0;
    // Reused for each start tag to save allocations. The views point into expat's memory and hold
    // only during the callback, so a handler must copy what it keeps.
    std::vector<XmlAttribute> attributes;
};

void XMLCALL on_start(void* data, const XML_Char* name, const XML_Char** attributes)
{
    auto& state = *static_cast<WalkState*>(data);
    // Depth is counted before the limit is tested, so that on_end, which lowers it for hidden
    // elements too, stays in step.
    ++state.depth;
    if (state.depth > kMaxDepth || !state.handler->start)
        return;
    state.attributes.clear();
    for (std::size_t i = 0; attributes[i] && attributes[i + 1] && state.attributes.size() < kMaxAttributes; i += 2)
        state.attributes.push_back({local_name(attributes[i]), attributes[i + 1]});
    state.handler->start(local_name(name), state.attributes);
}

void XMLCALL on_end(void* data, const XML_Char* name)
{
    auto& state = *static_cast<WalkState*>(data);
    // Tested before the depth is lowered, so an element whose start was hidden has its end hidden
    // as well.
    if (state.depth <= kMaxDepth && state.handler->end)
        state.handler->end(local_name(name));
    if (state.depth > 0)
        --state.depth;
}

void XMLCALL on_text(void* data, const XML_Char* text, int length)
{
    auto& state = *static_cast<WalkState*>(data);
    if (state.depth <= kMaxDepth && state.handler->text)
        state.handler->text(std::string_view(text, static_cast<std::size_t>(length)));
}

// References to declared entities arrive here unexpanded and are dropped; so does the DTD.
void XMLCALL on_default(void*, const XML_Char*, int) {}

// No workbook part declares entities; one that does is built to blow up its expansion (in
// attribute values, which are always expanded), so the walk ends there with what it has.
void XMLCALL on_entity_decl(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
                            const XML_Char*, const XML_Char*)
{
    // XML_FALSE makes the stop final: XML_Parse then returns an error and the loop in walk_xml
    // ends.
    XML_StopParser(static_cast<WalkState*>(data)->parser, XML_FALSE);
}

}

struct SpreadsheetPackage::Archive {
    zip_t* zip = nullptr;
    ~Archive()
    {
        // zip_discard closes the archive without writing anything back and also releases the
        // source it took over.
        if (zip)
            zip_discard(zip);
    }
};

SpreadsheetPackage::SpreadsheetPackage(std::unique_ptr<Archive> archive) : m_archive(std::move(archive)) {}
SpreadsheetPackage::SpreadsheetPackage(SpreadsheetPackage&&) noexcept = default;
SpreadsheetPackage& SpreadsheetPackage::operator=(SpreadsheetPackage&&) noexcept = default;
SpreadsheetPackage::~SpreadsheetPackage() = default;

// The ZIP source refers to the caller's bytes without copying them, so they must outlive the
// returned package.
SheetResult<SpreadsheetPackage> SpreadsheetPackage::open(std::span<const std::uint8_t> bytes)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) {
        // The message is built before zip_error_fini, since the error text may belong to the error
        // object.
        std::string message = std::string("not a valid spreadsheet package (") + zip_error_strerror(&error) + ")";
        zip_error_fini(&error);
        return tl::make_unexpected(std::move(message));
    }
    zip_t* zip = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!zip) {
        // A failed open leaves the source with the caller, so it is freed here; after a successful
        // one the archive owns it.
        zip_source_free(source);
        std::string message = std::string("not a valid spreadsheet package (") + zip_error_strerror(&error) + ")";
        zip_error_fini(&error);
        return tl::make_unexpected(std::move(message));
    }
    zip_error_fini(&error);
    auto archive = std::make_unique<Archive>();
    archive->zip = zip;
    return SpreadsheetPackage(std::move(archive));
}

bool SpreadsheetPackage::has_entry(std::string_view name) const
{
    // libzip needs a terminated string, which a view does not promise.
    const std::string key(name);
    return zip_name_locate(m_archive->zip, key.c_str(), ZIP_FL_ENC_RAW) >= 0;
}

// Each call unpacks the part again and adds its size to the package total, repeats included. Two
// parts of the full 67,108,864 bytes leave 33,554,432 for all later reads.
SheetResult<std::string> SpreadsheetPackage::read_part(std::string_view name)
{
    const std::string key(name);
    const zip_int64_t index = zip_name_locate(m_archive->zip, key.c_str(), ZIP_FL_ENC_RAW);
    zip_stat_t stat;
    if (index < 0 || zip_stat_index(m_archive->zip, static_cast<zip_uint64_t>(index), 0, &stat) != 0)
        return tl::make_unexpected(key + " is missing");
    // The declared size allows an early refusal, but it may be absent or untrue, so the loop below
    // also counts the real bytes.
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > kMaxPartBytes)
        return tl::make_unexpected(key + " is too large");
    zip_file_t* file = zip_fopen_index(m_archive->zip, static_cast<zip_uint64_t>(index), 0);
    if (!file)
        return tl::make_unexpected(key + " is missing");
    std::string out;
    char buffer[65'536];
    while (true) {
        const zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
        if (got < 0) {
            std::string message = key + ": " + zip_error_strerror(zip_file_get_error(file));
            zip_fclose(file);
            return tl::make_unexpected(std::move(message));
        }
        if (got == 0)
            break;
        out.append(buffer, static_cast<std::size_t>(got));
        // Checked after each block, so the text passes the limit by at most one buffer before
        // reading stops.
        if (out.size() > kMaxPartBytes)
            break;
    }
    zip_fclose(file);
    m_read = m_read + out.size() < m_read ? UINT64_MAX : m_read + out.size();
    if (out.size() > kMaxPartBytes || m_read > kMaxPackageBytes)
        return tl::make_unexpected(key + " is too large");
    return out;
}

void walk_xml(std::string_view bytes, const XmlHandler& handler)
{
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser)
        return;
    WalkState state;
    state.parser = parser;
    state.handler = &handler;
    XML_SetUserData(parser, &state);
    XML_SetElementHandler(parser, on_start, on_end);
    XML_SetCharacterDataHandler(parser, on_text);
    // A default handler that does not expand: internal entities are reported, not substituted.
    XML_SetDefaultHandler(parser, on_default);
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetEntityDeclHandler(parser, on_entity_decl);
    constexpr std::size_t kChunk = 1 << 20;
    std::size_t at = 0;
    // The body runs once even for empty input, so expat still gets its final call. Input of 2.5
    // MiB takes three calls, the last one flagged as final. A run of text may reach the handler in
    // several pieces, so handlers must append.
    do {
        const std::size_t length = std::min(kChunk, bytes.size() - at);
        const bool last = at + length == bytes.size();
        if (XML_Parse(parser, bytes.data() + at, static_cast<int>(length), last ? 1 : 0) != XML_STATUS_OK)
            break;
        at += length;
    } while (at < bytes.size());
    XML_ParserFree(parser);
}

// The first match wins when two attributes differ only in their prefix.
std::optional<std::string_view> attribute_value(std::span<const XmlAttribute> attributes, std::string_view local)
{
    for (const XmlAttribute& attribute : attributes)
        if (attribute.name == local)
            return attribute.value;
    return std::nullopt;
}

std::vector<Relationship> read_relationships(std::string_view bytes, std::string_view base_folder)
{
    std::vector<Relationship> out;
    XmlHandler handler;
    handler.start = [&](std::string_view local, std::span<const XmlAttribute> attributes) {
        if (local != "Relationship" || out.size() >= kMaxRelationships)
            return;
        // External targets lie outside the package, so they have no part name to resolve.
        if (const auto mode = attribute_value(attributes, "TargetMode");
            mode && base::equals_ignore_ascii_case(*mode, "External"))
            return;
        const std::string_view target = attribute_value(attributes, "Target").value_or("");
        std::vector<std::string_view> segments;
        const auto split = [](std::string_view text, auto&& each) {
            std::size_t start = 0;
            while (start <= text.size()) {
                const std::size_t slash = text.find('/', start);
                each(text.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
                if (slash == std::string_view::npos)
                    break;
                start = slash + 1;
            }
        };
        // A leading slash means the package root, so the base folder is left out. With base
        // "xl/worksheets", "../media/a.png" becomes "xl/media/a.png", while "/xl/styles.xml"
        // becomes "xl/styles.xml".
        if (!target.starts_with('/'))
            split(base_folder, [&](std::string_view piece) {
                if (!piece.empty())
                    segments.push_back(piece);
            });
        split(target, [&](std::string_view piece) {
            if (piece.empty() || piece == ".")
                return;
            if (piece == "..") {
                // A ".." at the root is ignored, so a target cannot climb out of the package.
                if (!segments.empty())
                    segments.pop_back();
                return;
            }
            segments.push_back(piece);
        });
        std::string resolved;
        for (const std::string_view segment : segments) {
            if (!resolved.empty())
                resolved += '/';
            resolved += segment;
        }
        out.push_back({std::string(attribute_value(attributes, "Id").value_or("")),
                       std::string(attribute_value(attributes, "Type").value_or("")), std::move(resolved)});
    };
    walk_xml(bytes, handler);
    return out;
}

// Accepts digits with surrounding whitespace and one plus sign: " +12 " gives 12, while "-1",
// "1.0" and an empty text give nothing.
std::optional<std::uint64_t> parse_unsigned_text(std::string_view text)
{
    text = base::trim_whitespace(text);
    if (text.starts_with('+'))
        text.remove_prefix(1);
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        // Tests value * 10 + digit for overflow without computing it. After 1844674407370955161 a
        // digit 5 still fits, being exactly UINT64_MAX, but a 6 is refused.
        if (value > (UINT64_MAX - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

}
