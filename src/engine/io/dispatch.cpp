#include "engine/io/dispatch.h"

#include "docx/read_docx.h"
#include "docx/write_docx.h"

#include <mutex>
#include <optional>

namespace calvera::engine {

namespace {

std::optional<docx::DocxKind> docx_kind_from_extension(std::string_view extension)
{
    if (extension == "docx")
        return docx::DocxKind::Document;
    if (extension == "docm")
        return docx::DocxKind::MacroDocument;
    if (extension == "dotx")
        return docx::DocxKind::Template;
    if (extension == "dotm")
        return docx::DocxKind::MacroTemplate;
    return std::nullopt;
}

// The readers and writers of these formats are not part of the program yet. A message (rather than
// Unsupported) keeps the open path from falling back to reading such a file as plain text.
constexpr std::string_view kNoDocReader = "unsupported format: Word 97-2003 documents cannot be read yet";
constexpr std::string_view kNoXmlReader = "unsupported format: Word XML documents cannot be read yet";

std::once_flag g_locale_once;
std::string g_system_locale;

}

OpenOutcome open_by_extension(std::string_view extension, std::span<const std::uint8_t> bytes,
                              const doc::SectionProps& import_settings)
{
    if (docx_kind_from_extension(extension)) {
        auto read = docx::read_docx(bytes);
        if (!read)
            return formats::FormatError{read.error().message()};
        return std::move(*read);
    }
    if (extension == "doc" || extension == "dot")
        return formats::FormatError{std::string(kNoDocReader)};
    if (extension == "xml")
        return formats::FormatError{std::string(kNoXmlReader)};
    // The imports give their documents no pictures wider than the text and no Markdown yet, so
    // neither the picture fitting nor the Markdown direction fix-up has anything to do here.
    return formats::import_document(extension, bytes, import_settings);
}

SaveOutcome save_by_extension(std::string_view extension, const doc::Document& document, const SaveOptions& options)
{
    if (const auto kind = docx_kind_from_extension(extension)) {
        auto written = docx::write_docx(document, *kind);
        if (!written)
            return formats::FormatError{written.error().message()};
        return std::move(*written);
    }
    const bool include_comments = options.markup && options.comments;
    // Flat OPC, Word 2003 XML, PDF and the page picture have no writer yet: their extensions are
    // answered as formats nobody writes.
    if (extension == "xml" || extension == "png" || extension == "pdf")
        return formats::Unsupported{};
    return formats::export_document(extension, document, include_comments);
}

void set_system_locale(std::string_view text)
{
    std::call_once(g_locale_once, [&] { g_system_locale = std::string(text); });
}

std::string_view system_locale()
{
    return g_system_locale;
}

CommandError error_from_io(const std::error_code& error)
{
    return CommandError::failed(error.message());
}

}
