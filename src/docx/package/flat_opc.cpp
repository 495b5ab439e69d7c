/*
 * Converts between a Flat OPC file, where a whole package sits in one XML document, and the table
 * of parts that the ordinary document reader uses. Reading runs Expat without namespace
 * processing: the callbacks share a Reader that tracks depth, with the package at 1, its parts at
 * 2 and their content at 3. Inline XML is cut from the input by byte offset and given the
 * namespace declarations it loses, while binary content is gathered as Base64 and decoded when its
 * part closes. Both end in add_flat_opc_part, which enforces the sizes. Writing goes the other
 * way, embedding XML parts as they are and turning the others into Base64.
 */
#include "docx/package/flat_opc.h"

#include "base/base64.h"
#include "base/try.h"
#include "base/utf8.h"
#include "docx/read/read_docx.h"
#include "docx/write/write_docx.h"
#include "docx/xml.h"

#include <expat.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace calvera::docx {

namespace {

constexpr std::string_view kContentTypesPart = "[Content_Types].xml";
// Limit for one element; declarations beyond it are dropped without an error.
constexpr std::size_t kMaxRecordedDeclarations = 256;

bool is_xml_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

std::string_view local_part(std::string_view name)
{
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// An unprefixed name gives an empty prefix, which namespace_of looks up as the default namespace.
std::string_view prefix_part(std::string_view name)
{
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
}

struct Declaration {
    std::string name;   // "xmlns" or "xmlns:p"
    std::string value;
};

enum class Content : std::uint8_t { None, Inline, Binary };

// State shared by the Expat callbacks during one parse. It holds views and references only for the
// input and the limits, so both must outlive it.
struct Reader {
    XML_Parser parser = nullptr;
    std::span<const std::uint8_t> input;
    const FlatOpcLimits& limits;
    FlatOpcPackage package;
    std::optional<DocxError> error;
    std::size_t depth = 0;
    // Counts the elements at depth 2, whether or not they turn out to be pkg:part.
    std::size_t parts_seen = 0;
    // Elements since the current depth 2 element began, that one included.
    std::size_t part_elements = 0;
    // Set when the root closes. Stopping the parser makes XML_Parse report an error, and this flag
    // tells that deliberate stop from a real failure.
    bool done = false;
    // Declarations of the open elements of depth 3 or less, outermost first.
    std::vector<std::vector<Declaration>> declarations;
    bool part_open = false;
    std::string part_name;
    std::string part_type;
    // Set by the first recognised child of the part; Inline goes back to None when that child
    // closes.
    Content content = Content::None;
    // Offset in input of the first byte after the xmlData start tag.
    std::size_t inline_start = 0;
    std::string base64;

    // Keeps the first error, since callbacks that still arrive after the stop could raise others
    // that merely follow from it.
    void fail(DocxError e)
    {
        if (!error)
            error = std::move(e);
        XML_StopParser(parser, XML_FALSE);
    }

    // Searches from the innermost element outwards, so a nearer declaration hides an outer one.
    // Levels deeper than 3 aren't recorded, which is enough because names are looked up at depths
    // 1 to 3 only. The view points into declarations and is good until that level is popped.
    std::optional<std::string_view> namespace_of(std::string_view prefix) const
    {
        const std::string wanted = prefix.empty() ? "xmlns" : "xmlns:" + std::string(prefix);
        for (auto level = declarations.rbegin(); level != declarations.rend(); ++level)
            for (auto it = level->rbegin(); it != level->rend(); ++it)
                if (it->name == wanted)
                    return it->value;
        return std::nullopt;
    }

    // Compares the bound namespace rather than the prefix, so a file may use a prefix other than
    // pkg.
    bool is_flat_opc(std::string_view name, std::string_view local) const
    {
        return local_part(name) == local && namespace_of(prefix_part(name)) == kFlatOpcNamespace;
    }

    // Bytes the next part may still take. With a total limit of 100, a part limit of 50 and 70
    // bytes already counted, it is 30; once the total has passed its limit it is 0.
    std::uint64_t allowed() const
    {
        const std::uint64_t left = package.total > limits.max_total_bytes ? 0 : limits.max_total_bytes - package.total;
        return std::min(left, limits.max_part_bytes);
    }
};

// Ignores the prefix, so "pkg:name" and "name" both match and the first in the tag wins. Expat's
// array alternates names and values and ends with a null.
std::optional<std::string> attr_by_local_name(const XML_Char** attrs, std::string_view local)
{
    for (std::size_t i = 0; attrs[i]; i += 2)
        if (local_part(attrs[i]) == local)
            return std::string(attrs[i + 1]);
    return std::nullopt;
}

// Copies the enclosing elements' namespace declarations onto the part's first start tag, so the
// part parses alone as it parsed inside the package.
std::string prepared_inline_content(std::string_view content, const std::vector<std::vector<Declaration>>& stack)
{
    // Moves past white space, comments and processing instructions to the first start tag. What is
    // skipped is left out of the result; an unterminated comment or instruction returns the
    // content unchanged.
    std::size_t at = 0;
    while (at < content.size()) {
        if (is_xml_space(content[at])) {
            ++at;
        } else if (content.substr(at).starts_with("<!--")) {
            const auto end = content.find("-->", at + 4);
            if (end == std::string_view::npos)
                return std::string(content);
            at = end + 3;
        } else if (content.substr(at).starts_with("<?")) {
            const auto end = content.find("?>", at + 2);
            if (end == std::string_view::npos)
                return std::string(content);
            at = end + 2;
        } else {
            break;
        }
    }
    // Empty content, or content that begins with text, has no tag to extend.
    if (at >= content.size() || content[at] != '<')
        return std::string(content);
    const std::string_view body = content.substr(at);
    // The declarations go in right after the element name. For "<w:p>" name_end is 4, giving
    // "<w:p" + " xmlns:w=\"...\"" + ">".
    std::size_t name_end = 1;
    while (name_end < body.size() && !is_xml_space(body[name_end]) && body[name_end] != '/' && body[name_end] != '>')
        ++name_end;
    const std::string_view tag = body.substr(0, std::min(body.find('>'), body.size()));
    // A match must be followed by a space or '=', or else "xmlns" would be found in "xmlns:w=" and
    // "xmlns:w" in "xmlns:w14=". A declaration the tag already has must not be added again, as a
    // repeated attribute is malformed XML.
    const auto declared_in_tag = [&](std::string_view name) {
        for (auto pos = tag.find(name); pos != std::string_view::npos; pos = tag.find(name, pos + 1)) {
            const std::size_t after = pos + name.size();
            if (after < tag.size() && (tag[after] == ' ' || tag[after] == '='))
                return true;
        }
        return false;
    };
    std::string added;
    std::vector<std::string_view> names;
    // Walks inner levels first and remembers the names taken, so the nearest declaration of a
    // prefix is the one copied.
    for (auto level = stack.rbegin(); level != stack.rend(); ++level)
        for (auto it = level->rbegin(); it != level->rend(); ++it) {
            if (it->name == "xmlns:pkg" || declared_in_tag(it->name) ||
                std::find(names.begin(), names.end(), it->name) != names.end())
                continue;
            names.push_back(it->name);
            // on_start records no value containing a double quote, so the quotes added here can't
            // end early.
            added += " " + it->name + "=\"" + it->value + "\"";
        }
    std::string out;
    out.reserve(body.size() + added.size());
    out.append(body.substr(0, name_end));
    out += added;
    out.append(body.substr(name_end));
    return out;
}

// Padding is stripped before decoding: "TQ==" becomes "TQ", which stands for the single byte 'M'.
void finish_binary_part(Reader& r)
{
    while (!r.base64.empty() && r.base64.back() == '=')
        r.base64.pop_back();
    auto bytes = base::base64_decode(r.base64, base::Base64Padding::Optional);
    r.base64.clear();
    if (!bytes) {
        r.fail(DocxError::xml("part " + r.part_name + " has invalid base64 data"));
        return;
    }
    if (auto added = add_flat_opc_part(r.package, r.part_name, r.part_type, std::move(*bytes), r.limits); !added)
        r.fail(added.error());
}

void XMLCALL on_start(void* data, const XML_Char* name, const XML_Char** attrs)
{
    auto& r = *static_cast<Reader*>(data);
    // Stored in the reader only after the limits below have passed.
    const std::size_t depth = r.depth + 1;
    if (depth > r.limits.max_depth)
        return r.fail(DocxError::limit("XML nesting too deep"));
    // A new depth 2 element restarts the element count, so that limit applies to one part at a
    // time and not to the whole package.
    if (depth == 2) {
        if (++r.parts_seen > r.limits.max_parts)
            return r.fail(DocxError::limit("more than " + std::to_string(r.limits.max_parts) + " parts"));
        r.part_elements = 1;
    } else if (++r.part_elements > r.limits.max_part_elements) {
        return r.fail(DocxError::limit("too many XML elements"));
    }
    r.depth = depth;
    // Recorded before the name checks below, because an element's own xmlns attributes apply to
    // its own name. One level is pushed even if it is empty, to match the pop in on_end.
    if (depth <= 3) {
        std::vector<Declaration> declared;
        for (std::size_t i = 0; attrs[i]; i += 2) {
            const std::string_view key = attrs[i];
            const std::string_view value = attrs[i + 1];
            if ((key == "xmlns" || key.starts_with("xmlns:")) && value.find('"') == std::string_view::npos &&
                declared.size() < kMaxRecordedDeclarations)
                declared.push_back({std::string(key), std::string(value)});
        }
        r.declarations.push_back(std::move(declared));
    }
    if (depth == 1) {
        if (!r.is_flat_opc(name, "package"))
            return r.fail(DocxError::not_word("the root element isn't a Flat OPC pkg:package"));
    } else if (depth == 2) {
        r.part_open = false;
        if (r.is_flat_opc(name, "part")) {
            r.part_open = true;
            // A part without a name attribute gets an empty name; add_flat_opc_part counts its
            // bytes but doesn't store it.
            r.part_name = attr_by_local_name(attrs, "name").value_or("");
            r.part_type = attr_by_local_name(attrs, "contentType").value_or("");
            r.content = Content::None;
            r.base64.clear();
        }
    } else if (depth == 3 && r.part_open && r.content == Content::None) {
        if (r.is_flat_opc(name, "binaryData")) {
            r.content = Content::Binary;
        } else if (r.is_flat_opc(name, "xmlData")) {
            r.content = Content::Inline;
            // The current event is the start tag, so index plus length is the first byte of
            // content: a 13-byte "<pkg:xmlData>" at offset 500 gives 513. The offset is valid in
            // input because the parser is fed that same buffer.
            r.inline_start = static_cast<std::size_t>(XML_GetCurrentByteIndex(r.parser) + XML_GetCurrentByteCount(r.parser));
        }
    }
}

void XMLCALL on_end(void* data, const XML_Char*)
{
    auto& r = *static_cast<Reader*>(data);
    // After a failure on_start may have returned without recording its element, so depth and
    // declarations no longer match the end tags.
    if (r.error)
        return;
    const std::size_t depth = r.depth;
    if (depth == 2 && r.part_open) {
        r.part_open = false;
        if (r.content == Content::Binary)
            finish_binary_part(r);
    } else if (depth == 3 && r.part_open && r.content == Content::Inline) {
        // An empty-element tag ends where it starts: its part is empty.
        const bool empty_tag = XML_GetCurrentByteCount(r.parser) == 0;
        // Position of the end tag's '<', so the content runs from inline_start up to here.
        const auto end = static_cast<std::size_t>(XML_GetCurrentByteIndex(r.parser));
        const std::size_t size = !empty_tag && end >= r.inline_start ? end - r.inline_start : 0;
        // Checked before the content is copied. add_flat_opc_part checks again, since the added
        // declarations make the part longer.
        if (size > r.allowed())
            return r.fail(DocxError::limit("part " + r.part_name + " is larger than the size limit"));
        const std::string_view captured(reinterpret_cast<const char*>(r.input.data()) + r.inline_start, size);
        const std::string prepared = prepared_inline_content(captured, r.declarations);
        // A second xmlData in the same named part is captured too, then dropped as a duplicate
        // name.
        r.content = Content::None;
        if (auto added = add_flat_opc_part(r.package, r.part_name, r.part_type,
                                           std::vector<std::uint8_t>(prepared.begin(), prepared.end()), r.limits);
            !added)
            return r.fail(added.error());
    }
    // Must come after prepared_inline_content, which needs the declarations of xmlData itself as
    // well as those of the elements around it.
    if (depth <= 3 && !r.declarations.empty())
        r.declarations.pop_back();
    r.depth = depth - 1;
    // Stops at the end of the root, so whatever follows it in the file is not parsed.
    if (r.depth == 0) {
        r.done = true;
        XML_StopParser(r.parser, XML_FALSE);
    }
}

// Expat may split one run of text over several calls, so the characters pile up in base64 and are
// decoded when the part closes.
void XMLCALL on_text(void* data, const XML_Char* text, int length)
{
    auto& r = *static_cast<Reader*>(data);
    if (r.error || r.depth != 3 || !r.part_open || r.content != Content::Binary)
        return;
    const std::string_view piece(text, static_cast<std::size_t>(length));
    std::size_t count = 0;
    for (char c : piece)
        if (!is_xml_space(c))
            ++count;
    // Four characters carry three bytes, and the extra 4 covers the rounding down: 100 allowed
    // bytes give 33 * 4 + 4 = 136, exactly the padded length of 100 bytes. This bounds memory
    // while reading; add_flat_opc_part makes the exact check.
    const std::uint64_t most = r.allowed() / 3 * 4 + 4;
    if (r.base64.size() + count > most)
        return r.fail(DocxError::limit("a binary part is larger than the size limit"));
    for (char c : piece)
        if (!is_xml_space(c))
            r.base64 += c;
}

void append_utf8(std::vector<std::uint8_t>& out, char32_t c)
{
    std::string encoded;
    base::utf8::append(encoded, c);
    out.insert(out.end(), encoded.begin(), encoded.end());
}

// Looks at the ending alone, so "image/svg+xml" passes while "text/xml; charset=utf-8" doesn't and
// such a part is written as Base64.
bool is_xml_type(std::string_view content_type)
{
    const std::string lower = base::to_ascii_lower(content_type);
    return lower.ends_with("+xml") || lower.ends_with("/xml");
}

// The part's text from its first element on, or none when it must go as Base64.
std::optional<std::string_view> embeddable_xml(std::span<const std::uint8_t> bytes)
{
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Covers XML parts stored as UTF-16, which can't be pasted into a UTF-8 document.
    if (!base::utf8::is_valid(text))
        return std::nullopt;
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    const auto skip_space = [&] {
        while (!text.empty() && is_xml_space(text.front()))
            text.remove_prefix(1);
    };
    skip_space();
    if (text.empty())
        return std::nullopt;
    // An XML declaration is allowed only at the very start of a document, so it can't go inside
    // xmlData.
    if (text.size() > 4 && text.starts_with("<?xml")) {
        const auto end = text.find("?>");
        if (end == std::string_view::npos)
            return std::nullopt;
        text.remove_prefix(end + 2);
        skip_space();
        if (text.empty())
            return std::nullopt;
    }
    // A DOCTYPE can't appear inside an element either. The search covers the whole text, so the
    // word in a comment also sends the part to Base64, which still keeps its bytes.
    if (!text.starts_with("<") || text.find("<!DOCTYPE") != std::string_view::npos)
        return std::nullopt;
    return text;
}

}

// Converts UTF-16 of either byte order, recognised by its byte order mark alone, and drops the
// mark. Anything else is copied as it stands, without checking that it is valid UTF-8.
std::vector<std::uint8_t> xml_bytes_as_utf8(std::span<const std::uint8_t> bytes)
{
    const bool little = bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
    const bool big = bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF;
    if (!little && !big) {
        if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
            return {bytes.begin() + 3, bytes.end()};
        return {bytes.begin(), bytes.end()};
    }
    std::vector<std::uint8_t> out;
    out.reserve(bytes.size());
    const auto unit_at = [&](std::size_t i) -> char16_t {
        return little ? static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8))
                      : static_cast<char16_t>((bytes[i] << 8) | bytes[i + 1]);
    };
    // Starts after the two-byte mark; an odd byte at the end is ignored.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        const char16_t unit = unit_at(i);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
            const char16_t low = unit_at(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step of 2
                // skips the low half just used.
                append_utf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        // A surrogate without its partner becomes the replacement character. Only that unit is
        // consumed, so the one after it is still read on its own.
        append_utf8(out, unit >= 0xD800 && unit <= 0xDFFF ? base::utf8::kReplacement : static_cast<char32_t>(unit));
    }
    return out;
}

// Adds one part within the limits. A part with an empty or already used name is left out but still
// reported as success, so the first of several equal names wins.
Result<void> add_flat_opc_part(FlatOpcPackage& package, std::string_view name, std::string_view content_type,
                               std::vector<std::uint8_t> bytes, const FlatOpcLimits& limits)
{
    // Table names have no leading slash: "/word/document.xml" is stored as "word/document.xml".
    while (name.starts_with('/'))
        name.remove_prefix(1);
    if (bytes.size() > limits.max_part_bytes)
        return tl::make_unexpected(DocxError::limit("part " + std::string(name) + " is larger than the size limit"));
    // Counted before the duplicate test, so parts that are left out use up the total as well. The
    // sum saturates, because a wrapped total would slip under the limit.
    const std::uint64_t size = bytes.size();
    package.total = size > UINT64_MAX - package.total ? UINT64_MAX : package.total + size;
    if (package.total > limits.max_total_bytes)
        return tl::make_unexpected(DocxError::limit("the package is larger than the size limit"));
    if (name.empty() || package.parts.contains(name))
        return {};
    // A part whose type is empty or has a line break is still stored, but gets no entry in a
    // generated content types part.
    if (!content_type.empty() && content_type.find_first_of("\r\n") == std::string_view::npos)
        package.content_types.emplace_back(std::string(name), std::string(content_type));
    package.parts.emplace(std::string(name), base::make_bytes(std::move(bytes)));
    return {};
}

Result<PartTable> read_flat_opc_parts(std::span<const std::uint8_t> bytes, const FlatOpcLimits& limits)
{
    // Must outlive the parse, as the reader's input is a view of it.
    const std::vector<std::uint8_t> text = xml_bytes_as_utf8(bytes);
    std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)> parser(XML_ParserCreate("UTF-8"),
                                                                                          &XML_ParserFree);
    if (!parser)
        throw std::bad_alloc();
    Reader reader{.parser = parser.get(), .input = text, .limits = limits};
    XML_SetUserData(parser.get(), &reader);
    XML_SetElementHandler(parser.get(), on_start, on_end);
    XML_SetCharacterDataHandler(parser.get(), on_text);
    // The whole text goes in as one int-sized call. Coming from read_single_xml it fits: 1 GiB of
    // UTF-16 grows to at most 1.5 GiB, since two bytes become no more than three.
    const auto status = XML_Parse(parser.get(), reinterpret_cast<const char*>(text.data()), static_cast<int>(text.size()),
                                  XML_TRUE);
    // Looked at before the status, because fail also stops the parser and Expat's own message
    // would only say that parsing was aborted.
    if (reader.error)
        return tl::make_unexpected(*reader.error);
    if (status == XML_STATUS_ERROR && !reader.done)
        return tl::make_unexpected(DocxError::xml(std::string(XML_ErrorString(XML_GetErrorCode(parser.get()))) + " at line " +
                                                  std::to_string(XML_GetCurrentLineNumber(parser.get()))));
    if (reader.package.parts.empty())
        return tl::make_unexpected(DocxError::not_word("the Flat OPC package has no parts"));
    // The document reader finds part types through this part, so when the file doesn't carry one
    // it is built from the contentType attributes. One that is present is used unchanged.
    if (!reader.package.parts.contains(kContentTypesPart)) {
        std::string types = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">";
        for (const auto& [name, type] : reader.package.content_types)
            types += "<Override PartName=\"/" + xml_escape(name) + "\" ContentType=\"" + xml_escape(type) + "\"/>";
        types += "</Types>";
        reader.package.parts.emplace(std::string(kContentTypesPart),
                                     base::make_bytes(std::vector<std::uint8_t>(types.begin(), types.end())));
    }
    // Moved explicitly, since a member of a local variable would otherwise be copied.
    return std::move(reader.package.parts);
}

Result<doc::Document> read_flat_opc(std::span<const std::uint8_t> bytes)
{
    const PartTable parts = TRY(read_flat_opc_parts(bytes));
    return read_document_parts(parts);
}

// Builds the same parts as a .docx and wraps them in one XML document.
Result<std::vector<std::uint8_t>> write_flat_opc(const doc::Document& document)
{
    const DocxParts parts = TRY(write_story(document, DocxKind::Document));
    // The types are read back from the generated content types part, because here they are written
    // as an attribute on each part and that part itself is left out.
    ContentTypes types;
    for (const auto& part : parts)
        if (part.name == kContentTypesPart) {
            PartTable table;
            table.emplace(part.name, base::make_bytes(part.bytes));
            types = read_content_types(table);
        }
    // The mso-application instruction lets Windows open the .xml file in Word.
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                      "<?mso-application progid=\"Word.Document\"?>\n";
    out += "<pkg:package xmlns:pkg=\"" + std::string(kFlatOpcNamespace) + "\">";
    for (const auto& part : parts) {
        if (part.name == kContentTypesPart)
            continue;
        const std::string type = content_type_for_part(types, part.name).value_or("application/octet-stream");
        out += "<pkg:part pkg:name=\"/" + xml_escape(part.name) + "\" pkg:contentType=\"" + xml_escape(type) + "\"";
        // XML that can't be embedded falls back to Base64 like any binary part.
        const auto inline_text = is_xml_type(type) ? embeddable_xml(part.bytes) : std::nullopt;
        if (inline_text) {
            out += "><pkg:xmlData>";
            out += *inline_text;
            out += "</pkg:xmlData></pkg:part>";
            continue;
        }
        out += " pkg:compression=\"store\"><pkg:binaryData>";
        const std::string encoded = base::base64_encode(part.bytes);
        // Breaks the Base64 into lines of 76: 200 characters become 76, 76 and 48. On reading,
        // on_text drops the line breaks again.
        for (std::size_t at = 0; at < encoded.size(); at += 76) {
            if (at > 0)
                out += '\n';
            out.append(encoded, at, 76);
        }
        out += "</pkg:binaryData></pkg:part>";
    }
    out += "</pkg:package>";
    return std::vector<std::uint8_t>(out.begin(), out.end());
}

}
