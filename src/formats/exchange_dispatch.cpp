/*
 * Chooses a reader or writer from the file extension alone and returns its result as a variant:
 * document or bytes, FormatError or Unsupported. An extension is normalised and looked up in the
 * format registry first, and only entries on the Text route go further. import_document reads
 * plain text, HTML and Markdown itself, because these take the caller's page setup, and hands the
 * rest to import_by_extension. export_document runs export_by_extension and then, on request, adds
 * the comments to the finished bytes.
 */
#include "formats/exchange_dispatch.h"

#include "base/read_limits.h"
#include "base/utf8.h"
#include "doc/construct.h"
#include "formats/comment_export.h"
#include "formats/html/html_reader.h"
#include "formats/html/html_writer.h"
#include "formats/latex/latex_reader.h"
#include "formats/latex/latex_writer.h"
#include "formats/markdown/markdown_reader.h"
#include "formats/markdown/markdown_writer.h"
#include "formats/odt/odt_reader.h"
#include "formats/odt/odt_writer.h"
#include "formats/plain_text.h"
#include "formats/rtf/rtf_reader.h"
#include "formats/rtf/rtf_writer.h"
#include "formats/text_decode.h"

#include <utility>

namespace calvera::formats {

namespace {

std::vector<std::uint8_t> to_bytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

// Markdown and HTML from outside are held to the bound on a read's text as plain text is, before
// and after decoding: a legacy encoding can grow the text.
std::optional<std::string> decode_markup_within(std::span<const std::uint8_t> bytes, bool html)
{
    if (!html)
        return decode_text_bytes_within(bytes, base::kMaxReadTextBytes);
    return html::decode_html_bytes_within(bytes, base::kMaxReadTextBytes);
}

// Shared by both import entries, so plain text is normalised and given its direction in the same
// order whether or not the caller supplied a section.
ImportOutcome finish_plain_text(doc::Document document)
{
    doc::normalize_document(document);
    detect_plain_text_direction(document);
    return document;
}

}

std::string normalize_extension(std::string_view extension)
{
    // "..TXT" becomes "txt", while "tar.gz" keeps its inner dot. An extension made of dots alone
    // ends up empty.
    while (extension.starts_with('.'))
        extension.remove_prefix(1);
    return base::to_ascii_lower(extension);
}

std::optional<TextFormat> text_format_from_extension(std::string_view extension)
{
    const FileFormat* format = file_format(normalize_extension(extension));
    // An extension that the registry knows but sends by another route counts as none here, so the
    // callers below answer Unsupported instead of picking a text reader.
    if (!format || format->route != FormatRoute::Text)
        return std::nullopt;
    return format->text;
}

ImportOutcome import_document(std::string_view extension, std::span<const std::uint8_t> bytes,
                              const doc::SectionProps& page_defaults)
{
    const auto format = text_format_from_extension(extension);
    // An empty optional compares unequal to every format, so an unknown extension fails this test
    // and the next one and ends as Unsupported in import_by_extension.
    if (format == TextFormat::PlainText) {
        auto read = read_plain_text_bounded(bytes);
        if (auto* error = std::get_if<FormatError>(&read))
            return std::move(*error);
        doc::Document& document = std::get<doc::Document>(read);
        // Set before finish_plain_text, so that the document is normalised with the caller's
        // section already in place.
        document.lastSection = page_defaults;
        return finish_plain_text(std::move(document));
    }
    if (format == TextFormat::Html || format == TextFormat::Markdown) {
        const auto text = decode_markup_within(bytes, format == TextFormat::Html);
        if (!text)
            return text_bound_error(base::kMaxReadTextBytes);
        if (format == TextFormat::Markdown)
            return markdown::read_markdown_with_section(*text, page_defaults);
        const html::ResourceLoader no_resources;
        return html::read_html_fragment(*text, no_resources, page_defaults);
    }
    // page_defaults stops here: the formats that get this far keep the page settings their readers
    // give them.
    return import_by_extension(extension, bytes);
}

ImportOutcome import_by_extension(std::string_view extension, std::span<const std::uint8_t> bytes)
{
    const auto format = text_format_from_extension(extension);
    if (!format)
        return Unsupported{};
    switch (*format) {
    case TextFormat::PlainText: {
        auto read = read_plain_text_bounded(bytes);
        if (auto* error = std::get_if<FormatError>(&read))
            return std::move(*error);
        return finish_plain_text(std::move(std::get<doc::Document>(read)));
    }
    case TextFormat::Rtf: {
        auto document = rtf::read_rtf(bytes);
        if (!document)
            return std::move(document.error());
        // The document sits inside the local result, so returning *document without the move would
        // copy it.
        return std::move(*document);
    }
    case TextFormat::Odt: {
        auto document = odt::read_odt(bytes);
        if (!document)
            return std::move(document.error());
        return std::move(*document);
    }
    case TextFormat::Markdown:
    case TextFormat::Html: {
        const auto text = decode_markup_within(bytes, *format == TextFormat::Html);
        if (!text)
            return text_bound_error(base::kMaxReadTextBytes);
        if (*format == TextFormat::Markdown)
            return markdown::read_markdown(*text);
        return html::read_html(*text);
    }
    case TextFormat::Latex:
        return latex::read_latex(bytes);
    // No reader is called for this format; it leaves the switch and gets the same answer as an
    // unknown extension.
    case TextFormat::FlatOdt:
        break;
    }
    return Unsupported{};
}

ExportOutcome export_by_extension(std::string_view extension, const doc::Document& document)
{
    const auto format = text_format_from_extension(extension);
    if (!format)
        return Unsupported{};
    switch (*format) {
    case TextFormat::PlainText:
        return write_plain_text_bytes(document);
    case TextFormat::Rtf:
        return to_bytes(rtf::write_rtf(document));
    case TextFormat::Html:
        return to_bytes(html::write_html(document));
    case TextFormat::Odt: {
        auto bytes = odt::write_odt(document);
        if (!bytes)
            return std::move(bytes.error());
        return std::move(*bytes);
    }
    case TextFormat::Latex:
        return to_bytes(latex::write_latex(document));
    case TextFormat::Markdown:
        return to_bytes(markdown::write_markdown(document));
    case TextFormat::FlatOdt:
        break;
    }
    return Unsupported{};
}

ExportOutcome export_document(std::string_view extension, const doc::Document& document, bool include_comments)
{
    auto outcome = export_by_extension(extension, document);
    // get_if gives null for an error or Unsupported, so those outcomes pass through unchanged. The
    // extension is normalised again because export_comments compares it exactly: given ".MD" as it
    // stands, it would match nothing and add no comments.
    if (auto* bytes = std::get_if<std::vector<std::uint8_t>>(&outcome); bytes && include_comments)
        *bytes = export_comments(normalize_extension(extension), document, std::move(*bytes));
    return outcome;
}

}
