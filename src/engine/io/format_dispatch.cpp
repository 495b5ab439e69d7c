/*
 * Picks the reader or writer for an extension from its route in the format registry and turns each
 * result into one of the outcome variants. Package formats are tried first, then the other routes
 * handled here, and whatever remains goes to the import or export dispatch of the formats module,
 * whose result lift converts. Picture fitting and the Markdown direction pass run only on
 * documents from that last import path. The process-wide locale text is also kept here.
 */
#include "engine/io/format_dispatch.h"

#include "docbin/read_doc.h"
#include "docx/package/entry_points.h"
#include "docx/package/flat_opc.h"
#include "docx/read/read_docx.h"
#include "docx/package/word2003_write.h"
#include "docx/write/write_docx.h"
#include "engine/cmd/file/export.h"
#include "engine/io/fit_pictures.h"
#include "engine/io/markdown_rtl.h"
#include "formats/registry.h"
#include "jsonform/document_json.h"

#include <mutex>
#include <optional>

namespace calvera::engine {

namespace {

// Extensions are compared exactly here, as the registry compares them: callers lower-case them.
std::optional<docx::DocxKind> package_kind(std::string_view extension)
{
    const formats::FileFormat* format = formats::file_format(extension);
    // None covers both an unknown extension and a known one of another route; the callers tell
    // them apart afterwards through route_of.
    if (!format || format->route != formats::FormatRoute::WordPackage)
        return std::nullopt;
    switch (format->flavour) {
    case formats::PackageFlavour::Document:
        return docx::DocxKind::Document;
    case formats::PackageFlavour::MacroDocument:
        return docx::DocxKind::MacroDocument;
    case formats::PackageFlavour::Template:
        return docx::DocxKind::Template;
    case formats::PackageFlavour::MacroTemplate:
        return docx::DocxKind::MacroTemplate;
    }
    return std::nullopt;
}

std::optional<formats::FormatRoute> route_of(std::string_view extension)
{
    const formats::FileFormat* format = formats::file_format(extension);
    // An empty optional compares unequal to every route, so an unknown extension falls past the
    // route checks to the formats module, which decides whether it is Unsupported.
    return format ? std::optional(format->route) : std::nullopt;
}

// The readers and writers of these formats are not part of the program yet. A message (rather than
// Unsupported) keeps the open path from falling back to reading such a file as plain text.

// The formats module's outcome with its error carried as ours, kind and all.
template <typename Value>
std::variant<Value, CommandError, formats::Unsupported> lift(
    std::variant<Value, formats::FormatError, formats::Unsupported> outcome)
{
    // The outcome is taken by value, so the document or byte vector can be moved out instead of
    // copied.
    if (auto* value = std::get_if<Value>(&outcome))
        return std::move(*value);
    if (auto* error = std::get_if<formats::FormatError>(&outcome))
        return CommandError(*error);
    return formats::Unsupported{};
}

std::once_flag g_locale_once;
std::string g_system_locale;

}

OpenOutcome open_by_extension(std::string_view extension, std::span<const std::uint8_t> bytes,
                              const doc::SectionProps& import_settings)
{
    // Only the presence of a kind matters when reading: the four package extensions go through the
    // same reader, which is given just the bytes. Saving does pass the kind on.
    if (package_kind(extension)) {
        auto read = docx::read_docx(bytes);
        if (!read)
            return CommandError(read.error());
        return std::move(*read);
    }
    const auto route = route_of(extension);
    if (route == formats::FormatRoute::JsonForm) {
        // The view reads the caller's bytes in place without copying them, so they must outlive
        // the call.
        auto read = jsonform::read_document_file_json(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        // Only the message is carried over here, under the failed kind, while the package and XML
        // readers' errors are converted whole.
        if (!read)
            return CommandError::failed(read.error().message());
        return std::move(*read);
    }
    if (route == formats::FormatRoute::WordBinary) {
        auto read = docbin::read_doc(bytes, std::nullopt);
        if (!read)
            return CommandError::failed(read.error().message());
        return std::move(*read);
    }
    if (route == formats::FormatRoute::WordXml) {
        auto read = docx::read_single_xml(bytes);
        if (!read)
            return CommandError(read.error());
        return std::move(*read);
    }
    OpenOutcome outcome = lift(formats::import_document(extension, bytes, import_settings));
    // An error or Unsupported skips both passes and is returned unchanged. The Markdown pass is
    // given the source bytes as well as the document built from them.
    if (auto* document = std::get_if<doc::Document>(&outcome)) {
        fit_pictures_to_text_width(*document);
        markdown_rtl_import(formats::normalize_extension(extension), bytes, *document);
    }
    return outcome;
}

SaveOutcome save_by_extension(std::string_view extension, const doc::Document& document, const SaveOptions& options)
{
    if (const auto kind = package_kind(extension)) {
        auto written = docx::write_docx(document, *kind);
        if (!written)
            return CommandError(written.error());
        return std::move(*written);
    }
    // Comments asked for without markup are left out. This combined flag reaches only the formats
    // module's export; the PDF and PNG writers get the options whole.
    const bool include_comments = options.markup && options.comments;
    const auto route = route_of(extension);
    if (route == formats::FormatRoute::JsonForm) {
        const std::string text = jsonform::write_document_pretty(document);
        return std::vector<std::uint8_t>(text.begin(), text.end());
    }
    if (route == formats::FormatRoute::Pdf || route == formats::FormatRoute::Png) {
        auto written =
            route == formats::FormatRoute::Pdf ? save_as_pdf(document, options) : save_as_png(document, options);
        if (!written)
            return std::move(written.error());
        return std::move(*written);
    }
    if (route == formats::FormatRoute::WordXml) {
        // The wordml2003 option has an effect on this route alone; both writers take the same
        // document and share the error handling below.
        auto written = options.wordml2003 ? docx::write_wordml2003(document) : docx::write_flat_opc(document);
        if (!written)
            return CommandError(written.error());
        return std::move(*written);
    }
    return lift(formats::export_document(extension, document, include_comments));
}

void set_system_locale(std::string_view text)
{
    // Threads racing on the first call wait until one text is stored; the texts of the others are
    // dropped.
    std::call_once(g_locale_once, [&] { g_system_locale = std::string(text); });
}

std::string_view system_locale()
{
    // The view stays valid because the string is not assigned again after the first set. Reading
    // does not go through the once flag, so the set must have finished before another thread
    // reads.
    return g_system_locale;
}

CommandError error_from_io(const std::error_code& error)
{
    return CommandError::failed(error.message());
}

}
