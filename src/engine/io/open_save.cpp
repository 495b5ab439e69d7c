/*
 * Turns a file or a block of bytes into a document ready for editing, and a document back into
 * bytes for saving. Opening a path checks access, maps or reads the file within a size limit and
 * hands the bytes on, with HTML taking its own way because it needs the folder. The extension and
 * the leading bytes together choose the reader, and where they disagree the bytes win. Documents
 * from these routes pass through finish_open before they are returned. Saving encodes by extension
 * first and then, for Word packages with a password, encrypts the result; writing it to disk is
 * left to the caller.
 */
#include "engine/io/open_save.h"

#include "base/files.h"
#include "base/log.h"
#include "base/try.h"
#include "base/utf8.h"
#include "doc/construct.h"
#include "docbin/read_doc.h"
#include "docx/docx_error.h"
#include "docx/package/encryption.h"
#include "docx/package/package.h"
#include "docx/read/read_docx.h"
#include "engine/file_access.h"
#include "engine/io/format_dispatch.h"
#include "engine/io/field_refresh.h"
#include "engine/io/html_open.h"
#include "formats/exchange_dispatch.h"
#include "formats/plain_text.h"
#include "formats/registry.h"
#include "formats/text_decode.h"
#include "layout/units.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace calvera::engine {

namespace {

constexpr std::array<std::uint8_t, 4> kZipSignature = {0x50, 0x4B, 0x03, 0x04};
constexpr std::array<std::uint8_t, 8> kOleSignature = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::string_view kRtfSignature = "{\\rtf";

// The paper table's sizes, so that a new or imported page measures what Page Setup names it.
constexpr layout::PaperSize kLetterPaper = layout::kPaperSizes[0];
constexpr layout::PaperSize kA4Paper = layout::kPaperSizes[4];
// Ties the two indexes above to their names, so that reordering the paper table fails to compile
// instead of changing the default page.
static_assert(kLetterPaper.name == "Letter" && kA4Paper.name == "A4");

// How much of data without a known format the text test judges.
constexpr std::size_t kTextTestBytes = 65'536;

// None means that no container is recognised in the bytes, or that the extension calls for none.
// With None on either side there is no contradiction between name and content.
enum class ContentKind : std::uint8_t { None, Zip, Ole, Rtf };

bool begins_with(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> prefix)
{
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

bool begins_with(std::span<const std::uint8_t> bytes, std::string_view prefix)
{
    // The cast matters where char is signed: a prefix character above 0x7F would otherwise compare
    // as a negative number and not match its byte.
    return bytes.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), bytes.begin(),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

// What can be recognised depends on the length: under 4 bytes nothing, at 4 just ZIP, from 5 also
// RTF and from 8 also OLE. Shorter data reports None even if it is the start of a signature.
ContentKind content_kind(std::span<const std::uint8_t> bytes)
{
    const auto n = bytes.size();
    if (n < 4)
        return ContentKind::None;
    if (begins_with(bytes, kZipSignature))
        return ContentKind::Zip;
    if (n >= 5 && n <= 7)
        return begins_with(bytes, kRtfSignature) ? ContentKind::Rtf : ContentKind::None;
    if (n >= 8 && begins_with(bytes, kOleSignature))
        return ContentKind::Ole;
    if (n >= 8 && begins_with(bytes, kRtfSignature))
        return ContentKind::Rtf;
    return ContentKind::None;
}

// An unknown extension is treated like a format without a container.
ContentKind expected_kind(std::string_view extension)
{
    const formats::FileFormat* format = formats::file_format(extension);
    switch (format ? format->container : formats::Container::None) {
    case formats::Container::Zip:
        return ContentKind::Zip;
    case formats::Container::Ole:
        return ContentKind::Ole;
    case formats::Container::Rtf:
        return ContentKind::Rtf;
    case formats::Container::None:
        break;
    }
    return ContentKind::None;
}

// An unknown extension gives no value, which compares unequal to every route, so callers can
// compare without testing first.
std::optional<formats::FormatRoute> route_of(std::string_view extension)
{
    const formats::FileFormat* format = formats::file_format(extension);
    return format ? std::optional(format->route) : std::nullopt;
}

bool opens_as_docx_or_doc(std::string_view extension)
{
    const auto route = route_of(extension);
    return route == formats::FormatRoute::WordPackage || route == formats::FormatRoute::WordBinary;
}

// Other text formats share the Text route, so the route alone is not enough; they have to go on to
// their own readers.
bool is_plain_text(std::string_view extension)
{
    const formats::FileFormat* format = formats::file_format(extension);
    return format && format->route == formats::FormatRoute::Text && format->text == formats::TextFormat::PlainText;
}

CommandError failure(std::string text, ErrorCause cause = {})
{
    return CommandError::failed(std::move(text), cause);
}

// A format, or a flavour of one, that the program does not read or write (yet).
CommandError unsupported(std::string text)
{
    return failure(std::move(text), formats::FormatErrorKind::Unsupported);
}

// True for a missing and for a wrong password alike. Such errors are passed on unchanged, so that
// the caller still sees the kind and can ask again.
bool asks_for_password(const CommandError& error)
{
    const auto kind = cause_of<docx::DocxErrorKind>(error);
    return kind == docx::DocxErrorKind::PasswordRequired || kind == docx::DocxErrorKind::WrongPassword;
}

std::string quoted_open_failure(std::string_view name, std::string_view detail)
{
    return std::string(name) + ": not a document Norvel Calvera can open (" + std::string(detail) + ")";
}

// An encrypted Word package: decrypted with the password, then read as any other package. The
// reader's kinds (PasswordRequired, WrongPassword) stay the cause, so the caller can ask again.
[[nodiscard]] Result<OpenedDocument> read_encrypted_package(std::span<const std::uint8_t> bytes,
                                                            std::optional<std::string_view> password)
{
    auto read = docx::read_docx_with_password(bytes, password);
    if (!read)
        return tl::make_unexpected(CommandError(read.error()));
    // Not finished yet: both callers send the document through finish_open and keep the encrypted
    // mark.
    return OpenedDocument{std::move(*read), true};
}

// The steps every opened document goes through before it reaches an editor.
OpenedDocument finish_open(doc::Document document, bool encrypted)
{
    // Warnings stay empty here. The functions that collect them fill them in after this returns,
    // which also catches what is logged during these two steps.
    doc::normalize_document(document);
    refresh_date_time_fields(document, utc_now());
    return OpenedDocument{std::move(document), encrypted};
}

[[nodiscard]] Result<OpenedDocument> open_plain_text(std::span<const std::uint8_t> bytes,
                                                     const doc::SectionProps& section_defaults)
{
    // The fixed "txt" makes this the reader for whatever was judged to be text, whatever the
    // file's own extension says.
    auto outcome = formats::import_document("txt", bytes, section_defaults);
    if (auto* error = std::get_if<formats::FormatError>(&outcome))
        return tl::make_unexpected(CommandError(*error));
    return finish_open(std::move(std::get<doc::Document>(outcome)), false);
}

}

doc::SectionProps import_section_defaults(const Locale& locale)
{
    // Just the page size follows the locale; the other section values keep their defaults. Any
    // default paper other than Letter gives A4.
    doc::SectionProps section;
    const bool letter = default_paper_size(locale) == Paper::Letter;
    const layout::PaperSize& paper = letter ? kLetterPaper : kA4Paper;
    section.pageW = paper.width;
    section.pageH = paper.height;
    return section;
}

// The dot is looked for in the last path component alone, so "a.b/c" has no extension. "x.tar.GZ"
// gives "gz", ".md" gives "md", and a name that ends in a dot gives an empty string.
std::string path_extension(std::string_view name)
{
    const auto separator = name.find_last_of("/\\");
    const std::string_view file = separator == std::string_view::npos ? name : name.substr(separator + 1);
    const auto dot = file.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == file.size())
        return {};
    return base::to_ascii_lower(file.substr(dot + 1));
}

bool is_docx_family_path(std::string_view path) { return formats::is_word_package(path_extension(path)); }

Result<OpenedDocument> open_document_path(std::string_view path)
{
    return open_path_with_locale(path, std::nullopt, Locale{});
}

Result<OpenedDocument> open_document_bytes(std::string_view name, std::span<const std::uint8_t> bytes)
{
    return open_bytes_with_locale(name, bytes, std::nullopt, Locale{});
}

Result<OpenedDocument> open_path_with_locale(std::string_view path, std::optional<std::string_view> password,
                                             const Locale& locale, InputBytes input)
{
    // Comes before any system call, so a refused path is not even looked up.
    TRY(automation_read_path(path));
    const std::string shown(path);
    // The error number is passed by value, so building the message cannot disturb it even if errno
    // changes on the way.
    const auto system_failure = [&](int os_error) {
        return tl::make_unexpected(
            failure(shown + ": " + std::strerror(os_error), base::FileError::from_errno(os_error).kind()));
    };
    const auto too_large = [&] {
        return tl::make_unexpected(failure(shown + ": file is larger than 2 GB", base::FileErrorKind::TooLarge));
    };
    // The system calls would stop at an embedded null while the extension is taken from the whole
    // path, so the file opened and the format chosen could belong to different names.
    if (shown.find('\0') != std::string::npos)
        return system_failure(EINVAL);
    struct stat st {};
    if (::stat(shown.c_str(), &st) != 0)
        return system_failure(errno);
    // A size means something for regular files alone. Refusing here spares opening and reading a
    // file that is known to be too large.
    if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > kMaxOpenBytes)
        return too_large();
    // Whatever the path names is read as a file: a pipe or /dev/stdin gives what its writer sends.
    // The read is bounded, which also refuses a file that grew past the limit since the look above.
    const int fd = ::open(shown.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return system_failure(errno);
    const auto open_read = [&](std::span<const std::uint8_t> bytes) -> Result<OpenedDocument> {
        // An HTML file on disk brings the pictures beside it; HTML given as bytes has no folder.
        if (formats::text_format_from_extension(path_extension(path)) == formats::TextFormat::Html) {
            // HTML does not go through open_bytes_with_locale, so it collects its warnings here.
            // The collector has to exist before the reader runs and is emptied after finish_open.
            base::log::CollectedWarnings capture;
            return open_html_path(path, bytes, locale).transform([&capture](doc::Document document) {
                OpenedDocument opened = finish_open(std::move(document), false);
                opened.warnings = capture.take();
                return opened;
            });
        }
        return open_bytes_with_locale(path, bytes, password, locale);
    };
    // The size of what was opened, not of what the look above saw.
    struct stat opened_st {};
    // An empty mapping is an error, and some system files report size 0 yet have content, so both
    // take the read loop below. So do pipes and anything whose status cannot be read.
    if (input == InputBytes::Mapped && ::fstat(fd, &opened_st) == 0 && S_ISREG(opened_st.st_mode) &&
        opened_st.st_size > 0) {
        // The path may have been replaced or the file may have grown between the first look and
        // the open, so the limit is tested again on the opened file.
        if (static_cast<std::uint64_t>(opened_st.st_size) > kMaxOpenBytes) {
            ::close(fd);
            return too_large();
        }
        const auto size = static_cast<std::size_t>(opened_st.st_size);
        void* const at = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        // The mapping stays valid after the descriptor is closed. It must last until open_read has
        // returned, and is released before the result goes to the caller.
        if (at != MAP_FAILED) {
            ::close(fd);
            // Nothing read from the bytes outlives the open: the document holds copies.
            auto result = open_read(std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(at), size));
            ::munmap(at, size);
            return result;
        }
        // A file system that cannot map the file is read the ordinary way.
    }
    std::vector<std::uint8_t> bytes;
    // A hint to avoid regrowth. The loop goes by what it reads, so a size that has changed since
    // does no harm.
    if (S_ISREG(st.st_mode))
        bytes.reserve(static_cast<std::size_t>(st.st_size));
    std::uint8_t buffer[65'536];
    int read_error = 0;
    // Goes on at exactly the limit, because one more read is needed to tell a file that ends there
    // from a longer one. The overshoot is at most one buffer, and the test after the loop refuses
    // it.
    while (bytes.size() <= kMaxOpenBytes) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            // Kept aside because close may change errno. The bytes read so far are then dropped,
            // so a partly read file is not opened as if it were complete.
            read_error = errno;
            break;
        }
        if (got == 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    ::close(fd);
    if (read_error != 0)
        return system_failure(read_error);
    if (bytes.size() > kMaxOpenBytes)
        return too_large();
    return open_read(bytes);
}

namespace {
[[nodiscard]] Result<OpenedDocument> open_bytes_uncaptured(std::string_view name, std::span<const std::uint8_t> bytes,
                                                           std::optional<std::string_view> password,
                                                           const Locale& locale);
}

Result<OpenedDocument> open_bytes_with_locale(std::string_view name, std::span<const std::uint8_t> bytes,
                                              std::optional<std::string_view> password, const Locale& locale)
{
    // One collector around the whole open serves all the returns of the inner function. If the
    // open fails, the warnings are discarded and the error alone is reported.
    base::log::CollectedWarnings capture;
    auto opened = open_bytes_uncaptured(name, bytes, password, locale);
    if (opened)
        opened->warnings = capture.take();
    return opened;
}

namespace {

[[nodiscard]] Result<OpenedDocument> open_bytes_uncaptured(std::string_view name, std::span<const std::uint8_t> bytes,
                                                           std::optional<std::string_view> password,
                                                           const Locale& locale)
{
    const doc::SectionProps defaults = import_section_defaults(locale);
    const std::string extension = path_extension(name);
    if (extension.empty())
        return open_by_content(name, extension, bytes, password, defaults);
    // Must come before the signature test. An encrypted package is itself an OLE compound file, so
    // under a binary Word name the bytes would seem to fit and go to the wrong reader.
    if (opens_as_docx_or_doc(extension) && docx::is_encrypted_package(bytes))
        return read_encrypted_package(bytes, password).transform([](OpenedDocument opened) {
            return finish_open(std::move(opened.document), true);
        });
    const auto found = content_kind(bytes);
    const auto expected = expected_kind(extension);
    // Content overrules the name only if both point to a container and they differ. If the name
    // calls for ZIP and the bytes begin as RTF, the file is read as RTF. Bytes with no known
    // signature stay with the named format, whose reader then gives its own error.
    if (found != ContentKind::None && expected != ContentKind::None && found != expected)
        return open_by_content(name, extension, bytes, password, defaults);

    if (is_plain_text(extension))
        return open_plain_text(bytes, defaults);
    // Errors on this route get the file name put in front and carry no cause, unlike the general
    // route below, which passes the error on as it came.
    if (route_of(extension) == formats::FormatRoute::JsonForm) {
        auto outcome = open_by_extension(extension, bytes, defaults);
        if (auto* error = std::get_if<CommandError>(&outcome))
            return tl::make_unexpected(failure(std::string(name) + ": " + error->text()));
        return finish_open(std::move(std::get<doc::Document>(outcome)), false);
    }
    // Handled apart from open_by_extension because this reader takes the password and reports
    // whether the file was encrypted.
    if (route_of(extension) == formats::FormatRoute::WordBinary)
        return read_doc_bytes(bytes, password).transform([](OpenedDocument opened) {
            return finish_open(std::move(opened.document), opened.encrypted);
        });
    // There are three outcomes: a document, an error, or neither when no reader took the
    // extension. The last falls through to the tests below.
    auto outcome = open_by_extension(extension, bytes, defaults);
    if (auto* document = std::get_if<doc::Document>(&outcome))
        return finish_open(std::move(*document), false);
    if (auto* error = std::get_if<CommandError>(&outcome))
        return tl::make_unexpected(std::move(*error));
    // A text format whose reader is not part of the program yet: read by its content it would
    // open as its own markup, which is no faithful reading of the document.
    if (formats::text_format_from_extension(extension))
        return tl::make_unexpected(unsupported(std::string(name) + ": unsupported format `." + extension +
                                               "`: this format cannot be read yet"));
    // An extension without a reader leaves the decision to the bytes, so a text file with an
    // unknown ending still opens as plain text.
    return open_by_content(name, extension, bytes, password, defaults);
}

}

// Tries the signatures first and the text test last, since the text test has no signature to rely
// on. The extension has no say in the choice; it serves the wording of the errors alone.
Result<OpenedDocument> open_by_content(std::string_view name, std::string_view extension,
                                       std::span<const std::uint8_t> bytes, std::optional<std::string_view> password,
                                       const doc::SectionProps& section_defaults)
{
    if (bytes.size() >= kOleSignature.size() && begins_with(bytes, kOleSignature)) {
        // Both encrypted packages and binary Word files carry this signature, so the package test
        // has to come first.
        if (docx::is_encrypted_package(bytes))
            return read_encrypted_package(bytes, password).transform([](OpenedDocument opened) {
                return finish_open(std::move(opened.document), true);
            });
        auto read = read_doc_bytes(bytes, password);
        if (!read) {
            // Password errors leave unwrapped. Other failures get the file name and the reader's
            // text as detail, but keep their cause.
            if (asks_for_password(read.error()))
                return read;
            return tl::make_unexpected(
                failure(quoted_open_failure(name, read.error().text()), read.error().cause()));
        }
        return finish_open(std::move(read->document), read->encrypted);
    }
    if (begins_with(bytes, kZipSignature)) {
        // A ZIP of any kind is given to the Word reader, so an archive that is no Word document is
        // refused by that reader's error.
        auto read = docx::read_docx(bytes);
        if (!read)
            return tl::make_unexpected(failure(quoted_open_failure(name, read.error().message()), read.error().kind()));
        return finish_open(std::move(*read), false);
    }
    if (begins_with(bytes, kRtfSignature)) {
        auto outcome = formats::import_by_extension("rtf", bytes);
        if (auto* document = std::get_if<doc::Document>(&outcome))
            return finish_open(std::move(*document), false);
        if (auto* error = std::get_if<formats::FormatError>(&outcome))
            return tl::make_unexpected(CommandError(*error));
        return tl::make_unexpected(
            unsupported(std::string(name) + ": unsupported format `.rtf`: RTF cannot be read yet"));
    }
    // The text test looks at the first 64 KiB alone, so it is asked about them: judged whole, a
    // UTF-16 file of odd length would never be taken for UTF-16.
    if (!formats::looks_like_text(bytes.first(std::min<std::size_t>(bytes.size(), kTextTestBytes)))) {
        if (extension.empty())
            return tl::make_unexpected(
                unsupported(std::string(name) + ": not a document or text file Norvel Calvera can open"));
        return tl::make_unexpected(unsupported(std::string(name) + ": unsupported format `." + std::string(extension) +
                                               "` (not a document or text file)"));
    }
    return open_plain_text(bytes, section_defaults);
}

// Returns the document unfinished, with its encryption mark. The callers here run finish_open on
// it themselves.
Result<OpenedDocument> read_doc_bytes(std::span<const std::uint8_t> bytes, std::optional<std::string_view> password)
{
    auto read = docbin::read_doc_noting_encryption(bytes, password);
    if (!read) {
        // The password kinds travel as the package reader's, whose texts are the same, so that every
        // caller asks for a password the one way.
        ErrorCause cause;
        // Kinds that match none of these branches leave the cause empty, and the message alone
        // tells what went wrong. Encrypted is not among the kinds asks_for_password accepts, so it
        // does not lead to another password question.
        if (read.error().kind() == docbin::DocErrorKind::PasswordRequired)
            cause = docx::DocxErrorKind::PasswordRequired;
        else if (read.error().kind() == docbin::DocErrorKind::WrongPassword)
            cause = docx::DocxErrorKind::WrongPassword;
        // A compound file of another Word version (6.0, 95) is a format the program does not
        // read, not a damaged document.
        else if (read.error().kind() == docbin::DocErrorKind::Encryption)
            cause = docx::DocxErrorKind::Encrypted;
        else if (read.error().kind() == docbin::DocErrorKind::NotWord97)
            cause = formats::FormatErrorKind::Unsupported;
        return tl::make_unexpected(failure(read.error().message(), cause));
    }
    OpenedDocument opened;
    opened.document = std::move(read->document);
    opened.encrypted = read->encrypted;
    return opened;
}

Result<std::vector<std::uint8_t>> encode_document(std::string_view path, const doc::Document& document,
                                                  const ExportOptions& options)
{
    const std::string extension = path_extension(path);
    // Comments need markup to be on and its mode to be other than 0. With markup on and mode 0,
    // the save options below still carry markup but no comments.
    const bool with_comments = options.markup && options.markup_mode != 0;
    if (is_plain_text(extension)) {
        auto outcome = formats::export_document(extension, document, with_comments);
        return std::move(std::get<std::vector<std::uint8_t>>(outcome));
    }
    const SaveOptions save{.markup = options.markup,
                           .comments = with_comments,
                           .wordml2003 = options.wordml2003,
                           .compact_pdf = options.compact_pdf};
    auto outcome = save_by_extension(extension, document, save);
    if (auto* bytes = std::get_if<std::vector<std::uint8_t>>(&outcome))
        return std::move(*bytes);
    if (auto* error = std::get_if<CommandError>(&outcome))
        return tl::make_unexpected(std::move(*error));
    // Reached when the save gives neither bytes nor an error, that is, when no writer took the
    // extension.
    return tl::make_unexpected(unsupported(std::string(path) + ": can't save as `." + extension + "`"));
}

Result<std::vector<std::uint8_t>> encode_for_save(std::string_view path, const doc::Document& document,
                                                  std::optional<std::string_view> password,
                                                  const ExportOptions& options)
{
    auto bytes = TRY(encode_document(path, document, options));
    // The password applies to Word package names alone; for other formats the encoded bytes are
    // returned as they are.
    if (!password || !is_docx_family_path(path))
        return bytes;
    // On failure nothing is written: saving the document unprotected instead would give away what
    // the user asked to protect.
    auto encrypted = docx::encrypt_package(bytes, *password, docx::kSaveSpinCount);
    // Comes after the encryption, which reads these bytes, and before the error test, so the
    // unprotected copy is cleared on failure too. Using the capacity instead of the size includes
    // the buffer's spare room.
    docx::wipe_bytes(bytes.data(), bytes.capacity());
    if (!encrypted)
        return tl::make_unexpected(CommandError(encrypted.error()));
    return std::move(*encrypted);
}

}
