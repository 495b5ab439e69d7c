/*
 * Walks an XML tree depth first and turns the base64 pictures it meets into package parts under
 * word/media. collect_bin_data does the descent and hands each picture element to collect_picture,
 * which checks limits, decodes, picks a file extension and records the result. The shared state is
 * the Context: its picture map supplies both the duplicate check and the next file number, and its
 * byte total runs across calls.
 */
#include "docx/package/word2003_read.h"

#include "base/base64.h"
#include "base/try.h"
#include "doc/props/wordml_names.h"
#include "docx/warnings.h"
#include "docx/package/word2003_convert.h"
#include "docx/package/word2003_read_internal.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

namespace calvera::docx::word2003_detail {

namespace {

bool is_ascii_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

bool starts_with_bytes(const std::vector<std::uint8_t>& data, std::string_view prefix, std::size_t at = 0)
{
    // Testing the offset first keeps the unsigned subtraction from wrapping when the data is
    // shorter than the offset.
    if (data.size() < at || prefix.size() > data.size() - at)
        return false;
    return std::equal(prefix.begin(), prefix.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

// The leading bytes decide first, then the extension in the name, then "bin", so a misnamed
// picture still gets the extension of its real format.
std::string picture_extension(const std::vector<std::uint8_t>& data, std::string_view name)
{
    if (starts_with_bytes(data, "\x89PNG"))
        return "png";
    if (starts_with_bytes(data, "\xFF\xD8"))
        return "jpeg";
    if (starts_with_bytes(data, "GIF8"))
        return "gif";
    if (starts_with_bytes(data, "BM"))
        return "bmp";
    // The mark is four bytes at offset 40, hence at least 44 bytes.
    if (data.size() >= 44 && starts_with_bytes(data, " EMF", 40))
        return "emf";
    if (data.size() >= 4) {
        // Assembled as little-endian: the bytes D7 CD C6 9A give 0x9AC6CDD7.
        const std::uint32_t word = static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
                                   static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
        if (word == 0x9AC6CDD7 || word == 0x00090001)
            return "wmf";
    }
    // A name such as "wordml://03000001.png" usually says what the bytes are when they do not.
    const auto dot = name.rfind('.');
    if (dot != std::string_view::npos) {
        const std::string_view ext = name.substr(dot + 1);
        // The extension becomes part of a part name, so just one to five ASCII letters or digits
        // are accepted; "rels" and "xml" are refused because a package uses them for its own
        // markup.
        const bool plain = !ext.empty() && ext.size() <= 5 && std::all_of(ext.begin(), ext.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        });
        if (plain && ext != "rels" && ext != "xml")
            return std::string(ext);
    }
    return "bin";
}

[[nodiscard]] Result<void> collect_picture(Context& context, const XmlNode& bin)
{
    const auto name = bin.attr(w::kName);
    // A picture that is unnamed, already known or beyond the count limit is skipped as a success,
    // whereas exceeding a size limit below is an error.
    if (!name || context.pictures.contains(*name) || context.pictures.size() >= kMaxWordMlPictures)
        return {};
    // Counted before anything is copied, so oversized text is refused without allocating a second
    // copy of it.
    std::size_t length = 0;
    for (const auto& child : bin.children)
        if (const std::string* text = child.text())
            length += static_cast<std::size_t>(std::count_if(text->begin(), text->end(), [](char c) { return !is_ascii_space(c); }));
    if (length > kMaxWordMlPictureText)
        return tl::make_unexpected(DocxError::limit("picture " + std::string(*name) + " is larger than the size limit"));
    std::string text;
    text.reserve(length);
    for (const auto& child : bin.children)
        if (const std::string* piece = child.text())
            for (const char c : *piece)
                if (!is_ascii_space(c))
                    text += c;
    while (!text.empty() && text.back() == '=')
        text.pop_back();
    auto decoded = base::base64_decode(text, base::Base64Padding::Optional);
    if (!decoded) {
        warn(kWordMl2003LogTarget, "wordml2003: skipping picture " + std::string(*name) + ": invalid base64");
        return {};
    }
    const std::uint64_t size = decoded->size();
    // The sum saturates instead of wrapping, so an overflow still fails the limit test below.
    context.picture_bytes = size > std::numeric_limits<std::uint64_t>::max() - context.picture_bytes
                                ? std::numeric_limits<std::uint64_t>::max()
                                : context.picture_bytes + size;
    if (context.picture_bytes > kMaxWordMlPictureBytes)
        return tl::make_unexpected(DocxError::limit("pictures larger than the size limit"));
    // A picture skipped for bad base64 uses up no number: the first one stored becomes
    // media/image1. The map keeps this path relative to word/, while the part table key carries
    // the prefix.
    const std::string target = "media/image" + std::to_string(context.pictures.size() + 1) + "." +
                               picture_extension(*decoded, *name);
    context.parts["word/" + target] = std::make_shared<const std::vector<std::uint8_t>>(std::move(*decoded));
    context.pictures.emplace(std::string(*name), target);
    return {};
}

}

Result<void> collect_bin_data(Context& context, const XmlNode& node, std::size_t depth)
{
    // Elements nested deeper than the bound are ignored without an error, which keeps the
    // recursion finite.
    if (depth > kMaxXmlWalkDepth)
        return {};
    for (const auto& child : node.children) {
        const XmlNode* element = child.element();
        if (!element)
            continue;
        if (element->name == w::kBinData)
            TRY(collect_picture(context, *element));
        else
            TRY(collect_bin_data(context, *element, depth + 1));
    }
    return {};
}

}
