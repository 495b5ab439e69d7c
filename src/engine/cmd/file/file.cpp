/*
 * Implements the commands that create, open, rename, save, export, encrypt, print and close a
 * session's document, and lists them with the document commands for agents in one table. A handler
 * takes the session and JSON parameters and returns JSON or a CommandError. Saves and exported
 * copies share write_document, which encodes in memory before it touches the disk; file_save may
 * then bind the session to the written file, while file_export_copy leaves it alone. Where the
 * user must be asked, the handler queues a request in session.interface_requests and returns at
 * once. The handlers share the session's file_path, password and source_warnings.
 */
#include "engine/cmd/file/file.h"
#include "engine/recovery/save_observer.h"

#include "base/base64.h"
#include "base/files.h"
#include "base/try.h"
#include "base/utf8.h"
#include "docx/docx_error.h"
#include "docx/package/entry_points.h"
#include "doc/construct.h"
#include "doc/story.h"
#include "engine/availability.h"
#include "engine/cmd/file/agents.h"
#include "engine/cmd/file/document_info.h"
#include "engine/cmd/file/export.h"
#include "engine/cmd/insert/header_footer.h"
#include "engine/cmd/routines.h"
#include "engine/file_access.h"
#include "engine/io/open_save.h"
#include "engine/layout_caret_geometry.h"
#include "engine/declared_params.h"
#include "engine/params.h"
#include "engine/samples.h"
#include "engine/session.h"
#include "formats/registry.h"

#include <array>
#include <filesystem>

namespace calvera::engine {

namespace {

namespace utf8 = base::utf8;

CommandError bad(std::string text) { return CommandError::bad_params(std::move(text)); }

// Folds case so that "Plan.DOCX" and "plan.docx" are treated alike by the format checks. A path
// without an extension gives an empty string rather than an error, so callers can compare the
// result directly.
std::string lower_extension(std::string_view path) { return base::to_ascii_lower(file_extension(path).value_or("")); }

bool is_word_path(std::string_view path) { return formats::is_word_package(lower_extension(path)); }

// An extension missing from the format registry counts as not binding. file_save relies on this to
// decide whether the written file becomes the session's own file or is a one-off output.
bool binds_session(std::string_view extension)
{
    const formats::FileFormat* format = formats::file_format(extension);
    return format && format->binds_session;
}

// The text is built through DocxError so that it reads like the encryption errors of the docx
// code, then rewrapped as a parameter error. The limit counts Unicode scalars, as the checks in
// take_save_password and file_encrypt do.
CommandError password_too_long()
{
    return bad(docx::DocxError::encrypted("passwords are at most " + std::to_string(kMaxPasswordChars) + " characters")
                   .message());
}

// Queues an object with a single key, such as {"open": "print"}, at the end of the session's list.
// Nothing is carried out here: the calling command returns its own result without waiting for an
// answer.
void request_interface(Session& session, std::string_view key, json::Value value)
{
    json::Object request;
    request.set(std::string(key), std::move(value));
    session.interface_requests.emplace_back(std::move(request));
}

// Stores an owned copy of the text, so the JSON it came from may go away. The argument must not be
// a view into session.password itself, because the old text is wiped before the new one is copied.
void set_password(Session& session, std::string_view password)
{
    // The old secret is wiped explicitly before the assignment below replaces it.
    if (session.password)
        session.password->wipe();
    session.password = SecretText(std::string(password));
}

// --- file.new, file.open, file.rename --------------------------------------------------------------

void stamp_author(const Session& session, doc::Document& document)
{
    // A session author that clean_user_name turns down is replaced by kFallbackAuthor, so both
    // core properties below get a name in either case.
    const std::string author = clean_user_name(session.author).value_or(std::string(kFallbackAuthor));
    auto& core = document.core.make_mut();
    core.creator = author;
    core.lastModifiedBy = author;
}

// The template name is compared exactly: any other value, or none, is the blank document.
doc::Document template_document(const Session& session, std::optional<std::string_view> name)
{
    for (const BuiltInDocument& built_in : kBuiltInDocuments) {
        if (name && *name == built_in.name)
            return built_in.build();
    }
    return blank_session_document(session);
}

// These names only declare the choices. template_document looks a name up in kBuiltInDocuments, so
// a new template must be added there as well, or its name yields the blank document.
constexpr std::string_view kTemplateNames[] = {"blank", "sample", "letter", "resume", "report"};
// Any other name is a blank document.
constexpr ParamSpec kNewParams[] = {{.name = "template", .type = ParamType::String, .choices = kTemplateNames}};

// Parameters are read before anything changes, so a rejected call leaves the open document in
// place. The new document is complete, author included, before it replaces the old one. Dropping
// file_path makes the next file.save without a path ask for a destination instead of writing over
// the previous document's file, and the old file's warnings go with it.
[[nodiscard]] Result<json::Value> file_new(Session& session, const json::Value& given)
{
    const auto params = TRY(DeclaredParams::read(given, declare_params(kNewParams)));
    doc::Document document = template_document(session, params.text("template"));
    stamp_author(session, document);
    replace_document(session, std::move(document));
    session.file_path.reset();
    session.source_warnings.clear();
    return selection_to_json(session);
}

// Produces the document without touching the session, which is const here, so a failed open costs
// the caller nothing. Bytes given in `data` win over the disk: the path is then passed along as a
// name and no file is read in this function.
[[nodiscard]] Result<OpenedDocument> open_from_params(const Session& session, std::string_view path,
                                                      std::optional<std::string_view> password,
                                                      std::optional<std::string_view> data)
{
    const Locale locale = session_locale(session);
    if (data) {
        auto bytes = base::base64_decode(*data);
        if (!bytes)
            return tl::make_unexpected(bad("bad base64"));
        // Undecodable base64 is an error, but base64 that decodes to zero bytes is an empty file
        // and opens as a blank document, matching the treatment of an empty file on disk below.
        if (bytes->empty())
            return OpenedDocument{blank_session_document(session), false};
        return open_bytes_with_locale(path, *bytes, password, locale);
    }
    // An empty file has no content for a reader to parse, so it becomes a blank document. If
    // automation_read_path refuses the path, the shortcut is skipped and the ordinary open below
    // reports the outcome.
    if (base::is_empty_regular_file(path) && automation_read_path(path))
        return OpenedDocument{blank_session_document(session), false};
    return open_path_with_locale(path, password, locale);
}

// Without a path the desktop asks for the file.
constexpr ParamSpec kOpenParams[] = {
    {.name = "path", .type = ParamType::String},
    {.name = "data", .type = ParamType::String, .description = "the file's bytes in base64; `path` then only names it"},
    {.name = "password", .type = ParamType::String, .description = "for a password-protected Word document"},
};

// Opens in two stages: open_from_params reads and parses, and only on success does the session
// change. A wrong password or a damaged file therefore returns through TRY with the previous
// document, path and warnings still in place.
[[nodiscard]] Result<json::Value> file_open(Session& session, const json::Value& params)
{
    const auto declared = TRY(DeclaredParams::read(params, declare_params(kOpenParams)));
    const auto path = declared.text("path");
    // The path decides alone: `data` without a path also ends here, since the path is what names
    // the document.
    if (!path) {
        request_interface(session, "open", json::Value("openFile"));
        return selection_to_json(session);
    }
    const auto password = declared.text("password");
    auto opened = TRY(open_from_params(session, *path, password, declared.text("data")));
    replace_document(session, std::move(opened.document));
    session.direction_fixed = true;
    session.file_path = std::string(*path);
    // This must be a copy, because the strings in opened.warnings are moved into the result
    // further down. file_save later repeats the session's copy when it writes over this same file.
    session.source_warnings = opened.warnings;
    // The password is kept only when the file really was encrypted, so that later saves of a Word
    // file encrypt it again. A password supplied for an unencrypted file is not stored here.
    if (opened.encrypted) {
        if (password)
            set_password(session, *password);
        mark_saved(session);
    }
    json::Object result{
        {"path", *path},
        {"paragraphs", static_cast<std::uint64_t>(doc::paragraph_count(session.document.body))},
        {"words", doc::story_word_count(session.document, doc::StoryRef::body())},
        {"encrypted", opened.encrypted},
    };
    // What the reader left out or repaired, for the desktop and the automation clients to show.
    if (!opened.warnings.empty()) {
        json::Array warnings;
        for (auto& warning : opened.warnings)
            warnings.push_back(json::Value(std::move(warning)));
        result.set("warnings", json::Value(std::move(warnings)));
    }
    return json::Value(std::move(result));
}

// Keeps the folder and the last extension and replaces what lies between. With "docs/report.docx"
// and "Plan" the folder part is "docs/", the name is added, then ".docx", giving "docs/Plan.docx".
// A path without a slash has no folder part, and for "a.tar.gz" only ".gz" survives. The extension
// keeps its original case.
std::string renamed_path(std::string_view current, std::string_view name)
{
    const auto slash = current.rfind('/');
    std::string path(slash == std::string_view::npos ? std::string_view() : current.substr(0, slash + 1));
    path += name;
    if (const auto extension = file_extension(current)) {
        path += '.';
        path += *extension;
    }
    return path;
}

constexpr ParamSpec kRenameParams[] = {
    {.name = "name", .type = ParamType::String, .required = true,
     .description = "the document's name without its extension"}};

// An unsaved document just remembers the name in unsaved_name; otherwise the file on disk is
// renamed as well. The returned path is null in the first case.
[[nodiscard]] Result<json::Value> file_rename(Session& session, const json::Value& params)
{
    const auto declared = TRY(DeclaredParams::read(params, declare_params(kRenameParams)));
    // The dereference depends on `name` being declared required in kRenameParams: a call without
    // it has already failed in DeclaredParams::read.
    const auto given = *declared.text("name");
    // Trimming comes before validation, because is_valid_document_name refuses a trailing space. "
    // Plan " is thus accepted as "Plan", while a name of spaces alone becomes empty and is
    // refused.
    const std::string name(base::trim_whitespace(given));
    if (!is_valid_document_name(name))
        return tl::make_unexpected(
            bad("Enter a valid document name (up to 200 characters, without path separators)."));
    if (!session.file_path) {
        session.unsaved_name = name;
    } else {
        const std::string target = renamed_path(*session.file_path, name);
        // Renaming to the current name is a success that does nothing: no path checks run and the
        // disk is not touched.
        if (target != *session.file_path) {
            // A rename takes a file away from one place and creates it in another, so both paths
            // must pass the read and the write check before the disk changes.
            TRY(automation_read_path(*session.file_path));
            TRY(automation_write_path(*session.file_path));
            TRY(automation_read_path(target));
            TRY(automation_write_path(target));
            if (auto renamed = base::rename_document(*session.file_path, target); !renamed)
                return tl::make_unexpected(CommandError(renamed.error()));
            // Assigned only after the rename succeeded, so on failure the session still points at
            // the file that exists.
            session.file_path = target;
        }
    }
    const json::Value path = session.file_path ? json::Value(*session.file_path) : json::Value();
    return json::Value::object({{"name", name}, {"path", path}});
}

// --- file.save, file.saveAs, file.encrypt ----------------------------------------------------------

// Step 2 of a save: a password given with it protects this and later saves of Word files.
[[nodiscard]] Result<void> take_save_password(Session& session, const json::Value& params, std::string_view destination)
{
    const json::Value* password = params.get("password");
    // A null password means the same as none here and leaves the session's current password in
    // force. An empty string is an error instead, so that a save cannot silently drop the
    // encryption.
    if (!password || password->is_null())
        return {};
    if (!password->is_string() || password->str().empty())
        return tl::make_unexpected(bad("`password` must be a non-empty string (file.encrypt removes a password)"));
    if (!is_word_path(destination))
        return tl::make_unexpected(bad("only Word documents (.docx, .docm, .dotx, .dotm) can be saved with a password"));
    // Counts Unicode scalars, not bytes: "é" as one code point takes two bytes in UTF-8 but counts
    // as one character.
    if (utf8::scalar_count(password->str()) > kMaxPasswordChars)
        return tl::make_unexpected(password_too_long());
    set_password(session, password->str());
    return {};
}

// The two forms an .xml file can be written in.
bool is_xml_form(const json::Value& format)
{
    return format.is_string() && (format.str() == "flatopc" || format.str() == "wordml2003");
}

// Expects the extension already lowercased, as file_save passes it; "XML" would be refused. A
// missing or null `format` passes, and the form is then settled by keeps_wordml2003.
[[nodiscard]] Result<void> check_format(const json::Value& params, std::string_view extension)
{
    const json::Value* format = params.get("format");
    if (!format || format->is_null())
        return {};
    if (!is_xml_form(*format) || extension != "xml")
        return tl::make_unexpected(bad(R"(`format` is "wordml2003" or "flatopc", and only for an .xml file)"));
    return {};
}

// Treats an explicit null like a missing key. A true result also guarantees that
// params.get("format") is not a null pointer, which file_export_copy depends on when it
// dereferences it.
bool has_format(const json::Value& params)
{
    const json::Value* format = params.get("format");
    return format && !format->is_null();
}

// Saving over a Word 2003 XML file without naming a format keeps that form; a new, unreadable or
// Flat OPC destination gets Flat OPC. The first element decides, so the file's head is enough.
bool keeps_wordml2003(std::string_view destination)
{
    constexpr std::size_t kSniffedBytes = 65'536;
    // A destination that may not be read is no error at this point: the answer is simply false,
    // and the write check in write_document decides whether the save can go on.
    if (!automation_read_path(destination))
        return false;
    const auto head = base::read_file_prefix(destination, kSniffedBytes);
    return head && docx::is_wordml2003(*head);
}

// Order matters here. The path is checked first, then the whole file is encoded in memory, so a
// document that cannot be encoded never disturbs the file already at the destination. The
// observer's before_save runs next and can still stop the write, and after_save runs only once the
// bytes are on disk. The session's path and modified flag are left to the caller.
[[nodiscard]] Result<void> write_document(Session& session, std::string_view destination, const SaveOptions& save,
                                          bool create_new)
{
    TRY(automation_write_path(destination));
    // SaveOptions carries two booleans where the exporter takes a mode: with markup on but
    // comments off, markup is true and markup_mode is 0; with both on, it is 1.
    const ExportOptions options{.markup = save.markup,
                                .markup_mode = static_cast<std::uint8_t>(save.comments ? 1 : 0),
                                .wordml2003 = save.wordml2003,
                                .compact_pdf = save.compact_pdf};
    // This is a view of the text held by session.password, so the stored password must not be
    // replaced or wiped until encoding is finished.
    std::optional<std::string_view> password;
    if (session.password)
        password = session.password->text();
    // A header or footer opened for editing and left empty is not the writer's: it is left out.
    const std::optional<doc::Document> without_empty_parts = document_for_saving(session);
    // Refers either to the trimmed copy or to the live document, which avoids copying the document
    // when nothing has to be left out. The optional above owns the trimmed copy and must outlive
    // this reference.
    const doc::Document& saved = without_empty_parts ? *without_empty_parts : session.document;
    const auto bytes = TRY(encode_for_save(destination, saved, password, options));
    if (session.save_observer) {
        if (auto ready = session.save_observer->before_save(session, destination); !ready)
            return tl::make_unexpected(CommandError::failed(std::string(destination) + ": " + ready.error()));
    }
    // create_new selects the write mode that goes with the `createNew` parameter. The error below
    // is prefixed with the destination and keeps its kind, so callers can still tell failures
    // apart.
    auto written = automation_write_file(destination, bytes, create_new ? base::kDocumentSaveNew : base::kDocumentSave);
    if (!written)
        return tl::make_unexpected(
            CommandError::failed(std::string(destination) + ": " + written.error().message(), written.error().kind()));
    if (session.save_observer)
        session.save_observer->after_save(session, destination, bytes);
    return {};
}

// Declared ahead because file_save needs it, while the definition stands with resolve_for_compare
// further down.
bool is_same_document_file(const Session& session, const std::string& path);

// The destination is the given path, else the session's file; with neither, the Save As dialog is
// requested and the result says saved: false, which is not an error. All parameter checks come
// before write_document, so a rejected call writes nothing.
[[nodiscard]] Result<json::Value> file_save(Session& session, const json::Value& params)
{
    std::string destination;
    if (const auto path = param_str(params, "path")) {
        destination = std::string(*path);
    } else if (session.file_path) {
        destination = *session.file_path;
    } else {
        request_interface(session, "open", json::Value("saveAs"));
        return json::Value::object({{"saved", false}});
    }
    TRY(take_save_password(session, params, destination));
    const std::string extension = lower_extension(destination);
    SaveOptions save = markup_param(session, params);
    TRY(check_format(params, extension));
    // An explicit `format` always wins. The existing file must be looked at before the write,
    // since afterwards it holds the new content and no longer tells which form it had.
    if (extension == "xml" && !has_format(params) && keeps_wordml2003(destination))
        save.wordml2003 = true;
    const auto create_new = param_bool(params, "createNew");
    TRY(write_document(session, destination, save, create_new.value_or(false)));

    // A stored password does not make each output encrypted: saving to an extension that is not a
    // Word package reports false even while the session keeps its password for later Word saves.
    const bool encrypted = session.password.has_value() && formats::is_word_package(extension);
    json::Value result = json::Value::object({{"saved", true}, {"path", destination}, {"encrypted", encrypted}});
    // Must be worked out before file_path is set to the destination below; after that the two
    // would match for any save.
    const bool over_source = is_same_document_file(session, destination);
    // Writing over the source makes permanent whatever the reader left out or repaired, so the
    // warnings from opening are repeated with the result. They stay in the session, and a second
    // save over the same file reports them again.
    if (over_source && !session.source_warnings.empty()) {
        json::Array warnings;
        for (const auto& warning : session.source_warnings)
            warnings.push_back(json::Value(warning));
        result.set("warnings", json::Value(std::move(warnings)));
    }
    // For a format that does not bind, the file is written but the session keeps its old path and
    // modified state, so unsaved changes still count as unsaved.
    if (binds_session(extension)) {
        // The session now belongs to a different file from the one the warnings were about, so
        // they no longer apply.
        if (!over_source)
            session.source_warnings.clear();
        session.file_path = destination;
        session.modified = false;
        mark_saved(session);
    }
    return result;
}

// Differs from file_save in one case only: without a path it asks for one even when the session
// already has a file, instead of saving over that file.
[[nodiscard]] Result<json::Value> file_save_as(Session& session, const json::Value& params)
{
    if (param_str(params, "path"))
        return file_save(session, params);
    request_interface(session, "open", json::Value("saveAs"));
    return json::Value::object({{"saved", false}});
}

// Two spellings of one file must compare equal, so links and "." or ".." parts are resolved as far
// as the file system allows; a copy that does not exist yet is placed under its resolved folder.
std::string resolve_for_compare(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path given{path};
    // An existing file is resolved completely, so a link and its target give the same string. The
    // error_code overloads keep file system failures from throwing; a failure falls through to the
    // folder step.
    if (fs::exists(given, error)) {
        fs::path resolved = fs::canonical(given, error);
        if (!error)
            return resolved.string();
    }
    // Handles a file that does not exist yet. With the working folder /work, "copy.docx" has no
    // parent, so "." is resolved and the result is "/work/copy.docx". A last part of "." or ".."
    // is excluded, since it names a folder and would be appended unresolved.
    if (given.has_filename() && given.filename() != "." && given.filename() != "..") {
        error.clear();
        const fs::path folder = fs::canonical(given.has_parent_path() ? given.parent_path() : fs::path("."), error);
        if (!error)
            return (folder / given.filename()).string();
    }
    // Reached when even the folder cannot be resolved; the text comes back unchanged and
    // is_same_document_file makes a last comparison on it.
    return path;
}

// An export over the document's own file would replace it behind the session's back.
bool is_same_document_file(const Session& session, const std::string& path)
{
    // A document that was never saved has no file of its own, so no destination can clash with it.
    if (!session.file_path)
        return false;
    const std::string source = resolve_for_compare(*session.file_path);
    const std::string copy = resolve_for_compare(path);
    if (source == copy)
        return true;
    // Catches spellings that could not be resolved on disk. If the folder "gone" does not exist,
    // "gone/./a.docx" and "gone/a.docx" both come back unchanged and differ as strings, yet both
    // normalize to "gone/a.docx".
    return std::filesystem::path(source).lexically_normal() == std::filesystem::path(copy).lexically_normal();
}

[[nodiscard]] Result<json::Value> file_export_copy(Session& session, const json::Value& params)
{
    const auto path = param_str(params, "path");
    if (!path)
        return tl::make_unexpected(bad("`path` (string) is required"));
    const std::string destination(*path);
    // This has to come before the write, and it compares resolved paths, so a link to the
    // document's file or a detour through ".." is refused too.
    if (is_same_document_file(session, destination))
        return tl::make_unexpected(bad("Choose a different file name for the exported copy."));
    // Without `format`, an .xml copy is written as Flat OPC even over an existing Word 2003 XML
    // file: unlike file_save, this command does not look at what the destination holds.
    if (has_format(params)) {
        if (!is_xml_form(*params.get("format")) || lower_extension(destination) != "xml")
            return tl::make_unexpected(
                bad("`format` must be wordml2003 or flatopc and the copy must have an .xml extension"));
    }
    // The session's file, name and modified state stay as they were: this is a copy, not a save.
    TRY(write_document(session, destination, markup_param(session, params), false));
    const bool encrypted = session.password.has_value() && formats::is_word_package(lower_extension(destination));
    return json::Value::object({{"encrypted", encrypted}, {"exported", true}, {"path", destination}});
}

// Changes only the password kept in the session; the file on disk stays as it is until the next
// save. The result tells whether a password is set now.
[[nodiscard]] Result<json::Value> file_encrypt(Session& session, const json::Value& params)
{
    const json::Value* password = params.get("password");
    if (!password || !(password->is_null() || password->is_string()))
        return tl::make_unexpected(bad("`password` must be a string, or null to remove the password"));
    // Null and the empty string both remove the password. Removing one that was never set changes
    // nothing, so the document is not marked as changed.
    if (password->is_null() || password->str().empty()) {
        if (session.password) {
            session.password->wipe();
            session.password.reset();
            mark_document_changed(session);
        }
    } else if (utf8::scalar_count(password->str()) > kMaxPasswordChars) {
        // The length is tested before the comparison and before storing, so a refused password
        // leaves the current one in force.
        return tl::make_unexpected(password_too_long());
    } else if (!session.password || session.password->text() != password->str()) {
        // Reached only when the text differs from the stored one; giving the same password again
        // does not create an unsaved change.
        set_password(session, password->str());
        mark_document_changed(session);
    }
    return json::Value::object({{"encrypted", session.password.has_value()}});
}

// --- Export, print and close ------------------------------------------------------------------------

constexpr ParamSpec kPrintMarkupParams[] = {
    {.name = "value", .type = ParamType::Boolean, .description = "left out, it toggles"}};

[[nodiscard]] Result<json::Value> file_print_markup(Session& session, const json::Value& given)
{
    const auto params = TRY(DeclaredParams::read(given, declare_params(kPrintMarkupParams)));
    // Without a value the option is flipped: true becomes false. It is a session option and the
    // default that markup_param uses for later saves and exports, so one call affects the ones
    // that follow.
    session.options.printMarkup = params.boolean("value").value_or(!session.options.printMarkup);
    return json::Value::object({{"value", session.options.printMarkup}});
}

[[nodiscard]] Result<json::Value> file_print(Session& session, const json::Value&)
{
    request_interface(session, "open", json::Value("print"));
    return selection_to_json(session);
}

[[nodiscard]] Result<json::Value> file_close(Session& session, const json::Value&)
{
    request_interface(session, "close", json::Value(true));
    return selection_to_json(session);
}

// --- Privacy ----------------------------------------------------------------------------------------

json::Value privacy_json(const doc::Document& document)
{
    return json::Value::object({{"removePersonalInfo", document.settings->removePersonalInfo},
                                {"removeDateTime", document.settings->removeDateTime}});
}

// At least one of the two is needed.
constexpr ParamSpec kPrivacyParams[] = {
    {.name = "removePersonalInfo", .type = ParamType::Boolean, .description = "save authors as \"Author\""},
    {.name = "removeDateTime", .type = ParamType::Boolean, .description = "save comments and changes without dates"},
};

[[nodiscard]] Result<json::Value> file_privacy_options(Session& session, const json::Value& given)
{
    const auto params = TRY(DeclaredParams::read(given, declare_params(kPrivacyParams)));
    const auto personal = params.boolean("removePersonalInfo");
    const auto dates = params.boolean("removeDateTime");
    // Tests whether the options were given, not what they are: {"removeDateTime": false} is a
    // valid call that switches the option off and leaves removePersonalInfo as it was. An empty
    // call is refused before the settings are opened for writing.
    if (!personal && !dates)
        return tl::make_unexpected(bad("give removePersonalInfo or removeDateTime (file.privacy reads them)"));
    auto& settings = session.document.settings.make_mut();
    if (personal)
        settings.removePersonalInfo = *personal;
    if (dates)
        settings.removeDateTime = *dates;
    return privacy_json(session.document);
}

[[nodiscard]] Result<json::Value> file_privacy(Session& session, const json::Value&)
{
    return privacy_json(session.document);
}

// The type is Any because null is a legal value here. file_encrypt checks for itself that it got a
// string or null.
constexpr ParamSpec kEncryptParams[] = {
    {.name = "password", .type = ParamType::Any, .required = true,
     .description = "Word documents are saved encrypted with it; null or \"\" saves them unencrypted"}};
// Shared by the save and export declarations so that `markup` is described the same way in each of
// them. markup_param supplies the default named here.
constexpr ParamSpec kMarkupParam = {
    .name = "markup", .type = ParamType::Boolean, .description = "comments and tracked changes shown; default file.printMarkup"};
constexpr ParamSpec kExportPdfParams[] = {
    {.name = "path", .type = ParamType::String, .required = true},
    kMarkupParam,
    {.name = "compactPdf", .type = ParamType::Boolean, .fallback = "false", .description = "the smaller of two writings"},
};
// Fallbacks are written as JSON text, hence the quoted numbers. At the fallback scale of 2 pixels
// a point, a length of 612 points comes to 1224 pixels; the upper limit of 8 makes it 4896.
constexpr ParamSpec kExportPngParams[] = {
    {.name = "path", .type = ParamType::String, .required = true},
    {.name = "page", .type = ParamType::Count, .fallback = "1", .min = 1, .description = "1-based"},
    {.name = "scale", .type = ParamType::Number, .fallback = "2", .min = 0.1, .max = 8, .description = "pixels a point"},
    kMarkupParam,
    {.name = "proofing", .type = ParamType::Boolean, .fallback = "false", .description = "spelling and grammar marks"},
};
// The same two strings are tested in is_xml_form; a form added in one place must be added in the
// other.
constexpr std::array<std::string_view, 2> kXmlForms = {"flatopc", "wordml2003"};
constexpr ParamSpec kXmlFormParam = {.name = "format", .type = ParamType::Enum, .choices = kXmlForms,
                                     .description = "an .xml file only: Word XML Document (flatopc) or Word 2003 XML"};
// kExportPdfParams spells out the same parameter because it is defined before this constant, so a
// change to the description or fallback belongs in both.
constexpr ParamSpec kCompactPdfParam = {
    .name = "compactPdf", .type = ParamType::Boolean, .fallback = "false", .description = "the smaller of two writings"};
// kSaveAsParams takes the password and createNew entries from this array by index, 1 and 5.
// Inserting or reordering entries here means adjusting those indexes, or file.saveAs declares the
// wrong parameters without a compile error.
constexpr ParamSpec kSaveParams[] = {
    {.name = "path", .type = ParamType::String,
     .description = "left out, the document's file; with none, the Save As dialog opens"},
    {.name = "password", .type = ParamType::String,
     .description = "Word documents only: this and later saves are encrypted with it, as file.encrypt does"},
    kMarkupParam,
    kXmlFormParam,
    kCompactPdfParam,
    {.name = "createNew", .type = ParamType::Boolean, .fallback = "false", .description = "never overwrite a file"},
};
// Without a path the dialog opens and the rest is left alone.
constexpr ParamSpec kSaveAsParams[] = {
    {.name = "path", .type = ParamType::String, .description = "left out, the Save As dialog opens"},
    kSaveParams[1],
    kMarkupParam,
    kXmlFormParam,
    kCompactPdfParam,
    kSaveParams[5],
};
constexpr ParamSpec kExportCopyParams[] = {
    {.name = "path", .type = ParamType::String, .required = true, .description = "not the document's own file"},
    kMarkupParam,
    kCompactPdfParam,
    kXmlFormParam,
};
constexpr std::array<std::string_view, 4> kPrintRanges = {"all", "current", "selection", "custom"};
constexpr std::array<std::string_view, 3> kPrintParities = {"all", "odd", "even"};
// `range` has no fallback because its default depends on `pages`: with pages given it is custom,
// otherwise all. String fallbacks are JSON text and so carry their own quotes, as in "\"all\"".
constexpr ParamSpec kPrintPdfParams[] = {
    {.name = "path", .type = ParamType::String, .required = true, .description = ".pdf is added when it is missing"},
    kMarkupParam,
    {.name = "range", .type = ParamType::Enum, .choices = kPrintRanges,
     .description = "selection: the pages it touches; left out, custom with pages, else all"},
    {.name = "pages", .type = ParamType::String, .description = "like \"1-3,5\"; implies custom"},
    {.name = "parity", .type = ParamType::Enum, .fallback = "\"all\"", .choices = kPrintParities},
    {.name = "copies", .type = ParamType::Count, .fallback = "1", .min = 1, .max = kMaxPrintCopies},
    {.name = "collate", .type = ParamType::Boolean, .fallback = "true"},
    {.name = "orientation", .type = ParamType::Enum, .fallback = "\"auto\"", .choices = kPrintOrientationNames,
     .description = "auto: each section as the document sets it; portrait or landscape: every page turned so"},
};
constexpr ParamSpec kPropertiesParams[] = {
    {.name = "title", .type = ParamType::String},    {.name = "subject", .type = ParamType::String},
    {.name = "author", .type = ParamType::String},   {.name = "keywords", .type = ParamType::String},
    {.name = "comments", .type = ParamType::String}, {.name = "category", .type = ParamType::String},
    {.name = "custom", .type = ParamType::Object, .description = "{name: text, or null to remove}"},
};
constexpr ParamSpec kAuthorParams[] = {
    {.name = "name", .type = ParamType::String, .required = true, .description = "the author of new changes and comments"}};
constexpr ParamSpec kSetTextParams[] = {{.name = "text", .type = ParamType::String, .required = true}};

// --- The list ----------------------------------------------------------------------------------------

// The command itself only asks the desktop to close; `force` is read by the desktop's control channel
// and the MCP bridge before they run it.
constexpr ParamSpec kCloseParams[] = {
    {.name = "force", .type = ParamType::Boolean, .fallback = "false",
     .description = "discard unsaved changes instead of refusing to close"}};

// A file command works on the file, not on the content that protection guards.
constexpr CommandTraits kFileTraits{.records_formatting = false, .protection = ProtectionClass::Exempt};

constexpr ParamSpec kInspectParams[] = {
    {.name = "text", .type = ParamType::Boolean, .fallback = "true", .description = "false: the blocks without their text"}};
constexpr ParamSpec kParagraphParams[] = {
    {.name = "path", .type = ParamType::Array, .fallback = "[0]", .description = "the paragraph's block path in its story"},
    {.name = "story", .type = ParamType::Any, .description = "\"body\" or {part}; left out, the caret's story"},
};

constexpr std::array kFileCommands = {
    CommandSpec{"file.rename", "Rename Document", "File \u203a Info", "",
                R"({"name": string (document name without its extension)})", always_available, file_rename, false,
                kFileTraits, declare_params(kRenameParams)},
    CommandSpec{"file.new", "New", "File", "Mod+N", R"({"template"?: "blank|sample|letter|resume|report"})",
                always_available, file_new, false, kFileTraits, declare_params(kNewParams)},
    CommandSpec{"file.open", "Open", "File", "Mod+O / Mod+F12 / Mod+Alt+F2",
                R"({"path": string, "data"?: base64 (the file's bytes; `path` then only names it), "password"?: string (for a password-protected Word document)})",
                always_available, file_open, false, kFileTraits, declare_params(kOpenParams)},
    CommandSpec{"file.save", "Save", "File", "Mod+S / Shift+F12 / Alt+Shift+F2",
                R"({"path"?: string, "password"?: string (encrypt this and later saves with it, as file.encrypt does), "markup"?: bool (Print Markup for a PDF, PNG, HTML, Markdown or text copy: comments shown; default file.printMarkup), "format"?: "wordml2003" (an .xml file as a Word 2003 XML Document) | "flatopc" (as a Word XML Document, the default; saving over a Word 2003 XML file keeps that format)})",
                always_available, file_save, false, kFileTraits, declare_params(kSaveParams)},
    CommandSpec{"file.saveAs", "Save As", "File", "F12 / Alt+F2",
                R"({"path"?: string (left out, the Save As dialog opens), "password"?: string, "markup"?: bool, "format"?: string (as file.save)})",
                always_available, file_save_as, false, kFileTraits, declare_params(kSaveAsParams)},
    CommandSpec{"file.exportCopy", "Export a copy", "File \u203a Export", "",
                "{\"path\": string (different from the source), \"markup\"?: bool, \"compactPdf\"?: bool, "
                "\"format\"?: \"wordml2003\" | \"flatopc\" (XML only)}; preserves document identity, dirty/clean "
                "state and Save destination",
                always_available, file_export_copy, false, kFileTraits, declare_params(kExportCopyParams)},
    CommandSpec{"file.encrypt", "Encrypt with Password", "File \u203a Info \u203a Protect Document", "",
                R"({"password": string (Word documents are saved encrypted with it) | null or "" (saved unencrypted)})",
                always_available, file_encrypt, false, kFileTraits, declare_params(kEncryptParams)},
    CommandSpec{"file.exportPdf", "Export PDF", "File \u203a Export", "",
                R"({"path": string, "markup"?: bool (Print Markup: tracked changes marked up and each page scaled down beside the comments in balloons; default file.printMarkup), "compactPdf"?: bool})",
                always_available, file_export_pdf, false, kFileTraits, declare_params(kExportPdfParams)},
    CommandSpec{"file.exportPng", "Export Page as PNG", "File \u203a Export", "",
                R"({"path": string, "page"?: n (1-based), "scale"?: px per pt, "markup"?: bool (the page with its comments in balloons beside it; default file.printMarkup), "proofing"?: bool (spelling and grammar marks under the words, once the checkers have answered; default false)})",
                always_available, file_export_png, false, kFileTraits, declare_params(kExportPngParams)},
    CommandSpec{"file.printMarkup", "Print Markup", "File \u203a Print", "",
                "{\"value\"?: bool (omit to toggle)} \u2014 PDFs, prints and copies show comments (balloons beside "
                "each page; a list at the end of HTML, Markdown and text) and tracked changes",
                always_available, file_print_markup, false, kFileTraits, declare_params(kPrintMarkupParams)},
    CommandSpec{"file.printPdf", "Print to PDF", "File \u203a Print", "",
                R"({"path": string, "range"?: "all" | "current" | "selection" (the pages the selection touches) | "custom", "pages"?: "1-3,5" (implies custom), "parity"?: "all" | "odd" | "even", "copies"?: 1-999, "collate"?: bool (default true), "orientation"?: "auto" (each section as the document sets it, the default) | "portrait" | "landscape" (every page turned that way)})",
                always_available, file_print_pdf, false, kFileTraits, declare_params(kPrintPdfParams)},
    CommandSpec{"file.print", "Print", "File", "Mod+P / Mod+Shift+F12 / Mod+F2 / Mod+Alt+I", "{}", always_available,
                file_print, false, kFileTraits, kNoParams},
    CommandSpec{"file.close", "Close", "File", "Mod+W / Mod+F4",
                R"({"force"?: bool (desktop app's control channel and MCP bridge only: without it a document with unsaved changes is an error and stays open; with it the changes are discarded. Headless sessions never ask)})",
                always_available, file_close, false, kFileTraits, declare_params(kCloseParams)},
    CommandSpec{"file.properties", "Properties", "File \u203a Info", "",
                "{\"title\"?, \"subject\"?, \"author\"?, \"keywords\"?, \"comments\"?, \"category\"?, \"custom\"?: "
                "{name: string | null (removes)}}",
                always_available, file_properties, true, kFileTraits, declare_params(kPropertiesParams)},
    CommandSpec{"file.info", "Info", "File", "", "{}", always_available, file_info, false, kFileTraits, kNoParams},
    CommandSpec{"file.setAuthor", "User Name", "File \u203a Options \u203a General", "",
                R"({"name": string (author of new tracked changes and comments)})", always_available, file_set_author,
                false, kFileTraits, declare_params(kAuthorParams)},
    CommandSpec{"file.privacyOptions", "Privacy Options", "File \u203a Options \u203a Save", "",
                "{\"removePersonalInfo\"?: bool (save comment and revision authors as \"Author\", no creator or "
                "last-modified-by), \"removeDateTime\"?: bool (save comments and tracked changes without dates)} "
                "\u2014 at least one; the open document keeps its real names and dates",
                always_available, file_privacy_options, true, kFileTraits, declare_params(kPrivacyParams)},
    CommandSpec{"file.privacy", "Privacy Settings", "File \u203a Options \u203a Save", "",
                "{} \u2192 {\"removePersonalInfo\": bool, \"removeDateTime\": bool} (file.privacyOptions changes them)",
                always_available, file_privacy, false, kFileTraits, kNoParams},
    CommandSpec{"document.inspect", "Inspect Document", "Agents", "", R"({"text"?: bool})", always_available,
                document_inspect, false, {}, declare_params(kInspectParams)},
    CommandSpec{"document.text", "Document Text", "Agents", "", "{}", always_available, document_text, false, {}, kNoParams},
    CommandSpec{"document.paragraph", "Paragraph Details", "Agents", "", R"({"path"?: [n] (default [0]), "story"?: Story})",
                always_available, document_paragraph, false, {}, declare_params(kParagraphParams)},
    CommandSpec{"document.selection", "Selection", "Agents", "", "{}", always_available, document_selection, false, {}, kNoParams},
    CommandSpec{"document.layout", "Layout Summary", "Agents", "", "{}", always_available, document_layout, false, {}, kNoParams},
    CommandSpec{"document.setText", "Replace Document Text", "Agents", "", R"({"text": string})", always_available,
                document_set_text, true, {}, declare_params(kSetTextParams)},
};

}

// Takes only the page width and height from the session's locale; the other section properties
// stay as new_document made them. Normalizing comes last so that it sees the final page size. No
// author is stamped here: file_new and new_blank_document do that themselves, and an empty file
// that is opened goes without.
doc::Document blank_session_document(const Session& session)
{
    // The session has no default document language yet; the blank document keeps the built-in one.
    doc::Document document = doc::new_document();
    const doc::SectionProps page = import_section_defaults(session_locale(session));
    document.lastSection.pageW = page.pageW;
    document.lastSection.pageH = page.pageH;
    doc::normalize_document(document);
    return document;
}

doc::Document new_blank_document(const Session& session)
{
    doc::Document document = blank_session_document(session);
    stamp_author(session, document);
    return document;
}

// Gathers the options but does not validate them: an unknown `format` simply leaves wordml2003
// false. The callers do the refusing, file_save through check_format and file_export_copy by its
// own test.
SaveOptions markup_param(const Session& session, const json::Value& params)
{
    SaveOptions options;
    options.markup = param_bool(params, "markup").value_or(session.options.printMarkup);
    // Comments need both switches. With markup on and the session's comment display off, tracked
    // changes are still marked up but comments are not asked for; with markup off, the comment
    // setting has no effect.
    options.comments = options.markup && session.options.markup.comments;
    const auto format = param_str(params, "format");
    options.wordml2003 = format && *format == "wordml2003";
    options.compact_pdf = param_bool(params, "compactPdf").value_or(false);
    options.numerals = session_numeral_mode(session);
    return options;
}

// Looks only at the part after the last slash, so the dot in "dir.d/readme" does not count.
// "a.tar.gz" gives "gz", and "a." gives an empty extension, which is not the same as none. The
// case is kept; lower_extension folds it.
std::optional<std::string> file_extension(std::string_view path)
{
    const auto slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // Without this test the last dot of ".." would be found at position 1 and the parent folder
    // would seem to have an empty extension.
    if (name == "..")
        return std::nullopt;
    const auto dot = name.rfind('.');
    // A dot in first place marks a hidden file such as ".profile", whose whole name is the name
    // and not an extension.
    if (dot == std::string_view::npos || dot == 0)
        return std::nullopt;
    return std::string(name.substr(dot + 1));
}

// Judges a name without its extension. Inner dots and leading spaces pass, so "v1.2" is valid, but
// "v1." and "v1 " are refused for how they end.
bool is_valid_document_name(std::string_view name)
{
    if (name.empty() || name == "." || name == ".." || name.ends_with(' ') || name.ends_with('.'))
        return false;
    if (utf8::scalar_count(name) > kMaxDocumentNameChars)
        return false;
    // Steps through the name one scalar at a time, advancing by the decoded length, so multi-byte
    // characters are judged whole and not byte by byte.
    for (std::size_t i = 0; i < name.size();) {
        const auto decoded = utf8::decode(name, i);
        i += decoded.length;
        const char32_t c = decoded.scalar;
        // Refuses the control characters below 0x20 as well as 0x7F to 0x9F, which include DEL and
        // the C1 controls.
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
            return false;
        // The range test has to come before the cast, which would cut a larger scalar down to its
        // low byte: U+012F would turn into 0x2F, the slash, and a valid letter would be refused.
        // The slash itself must be refused because renamed_path puts the name straight into a
        // path.
        if (c < 0x80 && std::string_view("\"*/:<>?\\|").find(static_cast<char>(c)) != std::string_view::npos)
            return false;
    }
    return true;
}

// The span refers to a constant array with static storage, so callers may keep it for the life of
// the program without copying the entries.
std::span<const CommandSpec> file_commands() { return kFileCommands; }

}
