/*
 * Maps file extensions to package flavours, and tells the single-file XML forms apart by parsing
 * just far enough to see the first element. Expat calls back into a Detector on the stack, which
 * stops the parser as soon as the kind is settled or too many events have gone by without an
 * element. read_single_xml builds on that verdict: it checks the size, picks the reader for the
 * form found, and hands the resulting parts to the document reader.
 */
#include "docx/package/entry_points.h"

#include "base/utf8.h"
#include "docx/package/flat_opc.h"
#include "docx/read/read_docx.h"
#include "docx/package/word2003_read.h"

#include <expat.h>

#include <memory>
#include <string>
#include <vector>

namespace calvera::docx {

namespace {

struct Detector {
    XML_Parser parser = nullptr;
    WordXmlKind kind = WordXmlKind::None;
    bool decided = false;
    std::size_t events = 0;

    // Gives up at the kMaxEventsBeforeRoot-th event, leaving kind at None. Expat may still deliver
    // a callback after XML_StopParser, so the decided test keeps a settled answer from being
    // touched.
    void count_event()
    {
        if (decided)
            return;
        if (++events >= kMaxEventsBeforeRoot) {
            decided = true;
            XML_StopParser(parser, XML_FALSE);
        }
    }
};

// With namespace processing the name arrives as "uri\x01local", or the local name alone when the
// element is in no namespace.
void XMLCALL on_first_element(void* data, const XML_Char* name, const XML_Char**)
{
    auto& d = *static_cast<Detector*>(data);
    if (d.decided)
        return;
    const std::string_view full = name;
    const auto separator = full.find('\x01');
    // Without a separator the element is in no namespace, so a bare "package" or "wordDocument"
    // stays None.
    if (separator != std::string_view::npos) {
        const std::string_view uri = full.substr(0, separator);
        const std::string_view local = full.substr(separator + 1);
        if (local == "package" && uri == kFlatOpcNamespace)
            d.kind = WordXmlKind::FlatOpc;
        else if (local == "wordDocument" && uri == kWordMl2003Namespace)
            d.kind = WordXmlKind::WordMl2003;
    }
    d.decided = true;
    // XML_FALSE makes the stop final: XML_Parse then returns an error status, which ends the loop
    // in detect_word_xml_kind.
    XML_StopParser(d.parser, XML_FALSE);
}

void XMLCALL on_text(void* data, const XML_Char*, int) { static_cast<Detector*>(data)->count_event(); }
void XMLCALL on_comment(void* data, const XML_Char*) { static_cast<Detector*>(data)->count_event(); }
void XMLCALL on_instruction(void* data, const XML_Char*, const XML_Char*)
{
    static_cast<Detector*>(data)->count_event();
}
void XMLCALL on_doctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int)
{
    static_cast<Detector*>(data)->count_event();
}

}

std::optional<DocxKind> docx_kind_from_extension(std::string_view extension)
{
    const std::string lower = base::to_ascii_lower(extension);
    if (lower == "docx")
        return DocxKind::Document;
    if (lower == "docm")
        return DocxKind::MacroDocument;
    if (lower == "dotx")
        return DocxKind::Template;
    if (lower == "dotm")
        return DocxKind::MacroTemplate;
    return std::nullopt;
}

WordXmlKind detect_word_xml_kind(std::span<const std::uint8_t> bytes)
{
    // The parser is told UTF-8 whatever the XML declaration says, so UTF-16 input has to be
    // converted first.
    const std::vector<std::uint8_t> text = xml_bytes_as_utf8(bytes);
    std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)> parser(
        XML_ParserCreateNS("UTF-8", '\x01'), &XML_ParserFree);
    if (!parser)
        throw std::bad_alloc();
    Detector detector{.parser = parser.get()};
    XML_SetUserData(parser.get(), &detector);
    XML_SetStartElementHandler(parser.get(), on_first_element);
    XML_SetCharacterDataHandler(parser.get(), on_text);
    XML_SetCommentHandler(parser.get(), on_comment);
    XML_SetProcessingInstructionHandler(parser.get(), on_instruction);
    XML_SetXmlDeclHandler(parser.get(), [](void* data, const XML_Char*, const XML_Char*, int) {
        static_cast<Detector*>(data)->count_event();
    });
    XML_SetStartDoctypeDeclHandler(parser.get(), on_doctype);
    // The first element decides, so a few kilobytes normally suffice; feeding in pieces stops the
    // reading of a large file as soon as it has.
    constexpr std::size_t kPiece = 65'536;
    // Input of 150,000 bytes would go in as 65,536, 65,536 and 18,928 bytes. Empty input makes one
    // final call with zero bytes, which Expat rejects, so the kind stays None.
    for (std::size_t at = 0; !detector.decided;) {
        const std::size_t n = std::min(kPiece, text.size() - at);
        const bool last = at + n == text.size();
        if (XML_Parse(parser.get(), reinterpret_cast<const char*>(text.data() + at), static_cast<int>(n),
                      last ? XML_TRUE : XML_FALSE) != XML_STATUS_OK)
            break;
        at += n;
        if (last)
            break;
    }
    // A parse error isn't reported: malformed text before the first element gives None, and text
    // cut off after it still gives the right kind.
    return detector.kind;
}

bool is_wordml2003(std::span<const std::uint8_t> bytes)
{
    return detect_word_xml_kind(bytes) == WordXmlKind::WordMl2003;
}

Result<doc::Document> read_single_xml(std::span<const std::uint8_t> bytes)
{
    // Checked before any conversion copies the input.
    if (bytes.size() > kMaxSingleXmlBytes)
        return tl::make_unexpected(DocxError::limit("XML file of " + std::to_string(bytes.size()) + " bytes"));
    // Detection keeps nothing but the kind; the chosen reader starts again from the original
    // bytes.
    switch (detect_word_xml_kind(bytes)) {
    case WordXmlKind::FlatOpc:
        return read_flat_opc(bytes);
    case WordXmlKind::WordMl2003: {
        auto package = read_wordml2003(bytes);
        if (!package)
            return tl::make_unexpected(std::move(package.error()));
        return read_document_parts(*package);
    }
    case WordXmlKind::None:
        break;
    }
    return tl::make_unexpected(DocxError::not_word_xml());
}

}
