/*
 * Carries out version history, new documents from templates, saving as a template, the AutoSave
 * switch, the compatibility check and sharing, and declares each command with its parameters in
 * constant tables. A handler reads its parameters from JSON, works on the shared Session and
 * returns a JSON value or a CommandError, with TRY passing an error straight to the caller. Two of
 * the handlers depend on session.revision_store: with a store, versions go to docstore_command and
 * the AutoSave switch is read from the store's settings; without one, both live in the session
 * alone. Steps that can refuse a request come before those that replace the document or write a
 * file.
 */
#include "engine/cmd/file/file_info_commands.h"

#include "base/files.h"
#include "base/try.h"
#include "doc/story.h"
#include "engine/availability.h"
#include "engine/cmd/insert/header_footer.h"
#include "engine/cmd/file/template_documents.h"
#include "engine/cmd/routines.h"
#include "engine/file_access.h"
#include "engine/io/open_save.h"
#include "engine/params.h"
#include "engine/recovery/saved_revisions.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "engine/undo.h"

#include <array>

namespace calvera::engine {

namespace {

constexpr std::string_view kOpaqueIssue = "Some embedded objects from the original file are shown as text only.";
constexpr std::string_view kShareHint = "Save or export a copy (PDF, Word document) to share it.";
constexpr std::string_view kTemplateExtension = ".dotx";

// --- file.versions ------------------------------------------------------------------------------

[[nodiscard]] Result<json::Value> memory_versions(Session& session, const json::Value& params)
{
    // Saving comes before restoring, so when one call asks for both, the restore index counts in
    // the list as it stands after the save. At the limit the oldest entries go first: with size
    // equal to kMaxMemoryVersions, size - kMaxMemoryVersions + 1 is 1, so one entry is dropped and
    // the new one fills the list again. Each dropped entry moves the indexes of the remaining
    // versions down by one.
    if (const auto label = param_str(params, "save")) {
        if (session.versions.size() >= kMaxMemoryVersions)
            session.versions.erase(session.versions.begin(),
                                   session.versions.begin() + static_cast<std::ptrdiff_t>(
                                                                  session.versions.size() - kMaxMemoryVersions + 1));
        session.versions.push_back(MemoryVersion{std::string(*label), utc_now_iso8601(), session.document});
    }
    // A negative or non-finite index asks for no restore at all.
    if (const auto index = param_u64(params, "restore")) {
        // The index is checked before the undo step is pushed, so a wrong one leaves the document
        // and the undo history as they were. A version saved earlier in the same call stays in the
        // list. With three versions, 0 to 2 are accepted and 3 is refused.
        if (*index >= session.versions.size())
            return tl::make_unexpected(CommandError::bad_params("no such version"));
        // The undo step has to be recorded while the session still holds the document that is
        // about to be replaced; after the assignment there would be nothing left to go back to.
        push_undo(session, "Restore Version");
        session.document = session.versions[*index].document;
        mark_document_changed(session);
        // The selection was made in the replaced document and may point at paragraphs or offsets
        // that the restored one doesn't have.
        clamp_selection(session);
    }
    // Each successful call returns the whole list, even one that neither saved nor restored. The
    // index given here is the number that "restore" takes, and it holds only until a later save
    // drops old entries.
    json::Value list = json::Value::array();
    std::uint64_t index = 0;
    for (const MemoryVersion& version : session.versions)
        list.push(json::Value::object({{"index", index++}, {"label", version.label}}));
    return list;
}

[[nodiscard]] Result<json::Value> file_versions(Session& session, const json::Value& params)
{
    // The two ways don't share a list: versions kept in session.versions are not consulted while a
    // revision store is present.
    if (session.revision_store)
        return docstore_command(session, params);
    return memory_versions(session, params);
}

// --- file.newFromTemplate, file.saveTemplate -------------------------------------------------------

[[nodiscard]] Result<json::Value> file_new_from_template(Session& session, const json::Value& params)
{
    // A catalogue template or a gallery blank document; a path opens that file as the template.
    if (param_member(params, "id") || param_member(params, "blank"))
        return new_document_from_catalogue(
            session, params, templates::template_catalog_load(template_packs_folder(), templates::template_prefs_folder()));
    // The path is required only on this branch. The file is opened before install_new_document is
    // called, so a file that can't be opened leaves the session's present document in place.
    const std::string_view path = TRY(param_str_required(params, "path"));
    OpenedDocument opened = TRY(open_path_with_locale(path, std::nullopt, session_locale(session)));
    install_new_document(session, std::move(opened.document));
    return selection_to_json(session);
}

[[nodiscard]] Result<json::Value> file_save_template(Session& session, const json::Value& params)
{
    // The path is made final first, since the extension decides how the document is encoded and
    // both checks below must see the name that is really written. "letter" becomes "letter.dotx"
    // and "letter.docx" becomes "letter.docx.dotx", while a path already ending in ".dotx" is
    // kept.
    std::string path(TRY(param_str_required(params, "path")));
    if (!(path.size() >= 5 && path.ends_with(kTemplateExtension)))
        path += kTemplateExtension;
    // Both checks must pass before anything is encoded or written; either one ends the command
    // with its own error.
    TRY(guard_revision_store_path(session, path));
    TRY(automation_write_path(path));
    std::optional<std::string_view> password;
    // The encoder gets the session's password when there is one, as a view into text that the
    // session owns, so session.password must not change before encoding is done.
    if (session.password)
        password = session.password->text();
    // document_for_saving yields a document only when one different from the session's is to be
    // written; otherwise the session's own is used by reference. The optional owns that other
    // document and must outlive the reference taken from it.
    const std::optional<doc::Document> without_empty_parts = document_for_saving(session);
    const doc::Document& saved = without_empty_parts ? *without_empty_parts : session.document;
    // The extension picks the template flavour of the Word writer.
    const auto bytes = TRY(encode_for_save(path, saved, password, ExportOptions{}));
    // The message names the path in front of the system's text, and the error kind is passed on so
    // that callers can still tell the causes apart.
    if (auto written = automation_write_file(path, bytes, base::kDocumentSave); !written)
        return tl::make_unexpected(CommandError::failed(path + ": " + written.error().message(), written.error().kind()));
    // The session's own file, name and modified state stay: the template is a copy.
    if (session.save_observer)
        session.save_observer->after_save(session, path, bytes);
    return json::Value::object({{"path", path}});
}

// --- file.autosave, file.compatibility, file.share ---------------------------------------------------

[[nodiscard]] Result<json::Value> file_autosave(Session& session, const json::Value& params)
{
    // The desktop keeps the switch with the user's save settings, so that it outlives the session.
    const bool current = session.revision_store ? session.revision_store->settings().autoSaveEnabled : session.autosave;
    // Without a value the switch flips: current true gives false. With one it is set outright, so
    // repeating the call changes nothing.
    const bool next = param_bool(params, "value").value_or(!current);
    if (session.revision_store)
        session.revision_store->set_autosave(next);
    // The session's own flag is written even when a store holds the setting, which keeps the two
    // equal for code that reads only the session.
    session.autosave = next;
    return json::Value::object({{"value", next}});
}

bool holds_opaque_object(const doc::Paragraph& paragraph)
{
    // One opaque object is enough, so the search ends at the first.
    for (const doc::InlineObject& object : paragraph.objects())
        if (std::holds_alternative<doc::InlineObject::Opaque>(object.value))
            return true;
    return false;
}

// Walks the paragraphs of the body until one holds an opaque object. Headers, footers, notes and
// the other parts are not looked at.
[[nodiscard]] Result<json::Value> file_compatibility(Session& session, const json::Value&)
{
    constexpr doc::StoryRef kBody = doc::StoryRef::body();
    json::Value issues = json::Value::array();
    for (const doc::BlockPath& path : doc::story_paragraph_paths(session.document, kBody)) {
        const doc::Paragraph* paragraph = doc::paragraph_at(session.document, kBody, path);
        if (paragraph && holds_opaque_object(*paragraph)) {
            issues.push(json::Value(kOpaqueIssue));
            // The issue is a general sentence without a place or count, so a second match would
            // only repeat it.
            break;
        }
    }
    return json::Value::object({{"issues", std::move(issues)}});
}

[[nodiscard]] Result<json::Value> file_share(Session& session, const json::Value&)
{
    // Nothing is sent from here: the command queues a request for the interface to open its save
    // view and returns the hint at once.
    session.interface_requests.push_back(json::Value::object({{"open", "saveAs"}}));
    return json::Value::object({{"hint", kShareHint}});
}

// File commands work on the file, not on the content that protection guards.
constexpr CommandTraits kFileInfoTraits{.records_formatting = false, .protection = ProtectionClass::Exempt};

constexpr ParamSpec kSaveTemplateParams[] = {{.name = "path", .type = ParamType::String, .required = true}};
constexpr ParamSpec kAutosaveParams[] = {{.name = "value", .type = ParamType::Boolean, .description = "left out, it toggles"}};

// Without a revision store the versions are kept in memory, and only save and restore count.
constexpr std::array<std::string_view, 1> kRevisionFormats = {"wordml2003"};
constexpr ParamSpec kVersionsParams[] = {
    {.name = "save", .type = ParamType::String, .description = "keep the document as a version with this label"},
    {.name = "restore", .type = ParamType::Count, .description = "the version to go back to, by its place in the list"},
    {.name = "sequence", .type = ParamType::Count, .description = "with restore, the saved revision by its number instead"},
    {.name = "scan", .type = ParamType::Boolean, .description = "true: refresh the inventory of revision stores"},
    {.name = "root", .type = ParamType::String, .description = "a revision store of the inventory; needs fileId"},
    {.name = "fileId", .type = ParamType::String, .description = "the document in that store"},
    {.name = "markup", .type = ParamType::Boolean, .description = "with save: include the markup; left out, as printing does"},
    {.name = "format", .type = ParamType::String, .choices = kRevisionFormats,
     .description = "with save: as file.save takes it"},
    {.name = "compactPdf", .type = ParamType::Boolean, .fallback = "false"},
};

// A path opens that file as the template; id takes a catalogue template and blank a gallery blank,
// and the members after them only count with one of the two.
constexpr auto kPaletteIds = [] {
    // The ids are taken from kPalettePresets at compile time, so the accepted choices follow that
    // table without a second list to maintain.
    std::array<std::string_view, templates::kPalettePresets.size()> ids{};
    for (std::size_t i = 0; i < ids.size(); ++i)
        ids[i] = templates::kPalettePresets[i].id;
    return ids;
}();
constexpr std::array<std::string_view, 2> kBlankLanguages = {"ar", "en"};
constexpr ParamSpec kNewFromTemplateParams[] = {
    {.name = "path", .type = ParamType::String, .description = "a template file; needed without id and blank"},
    {.name = "id", .type = ParamType::String, .description = "an installed template of the catalogue"},
    {.name = "blank", .type = ParamType::Enum, .choices = kBlankLanguages, .description = "a blank document in that language"},
    {.name = "language", .type = ParamType::Enum, .choices = kTemplateLanguageNames,
     .description = "the template's variant; left out, its first"},
    {.name = "pageSize", .type = ParamType::Enum, .choices = kTemplateSizeNames,
     .description = "left out, the template's own; a blank's is A4"},
    {.name = "orientation", .type = ParamType::Enum, .choices = kTemplateOrientationNames},
    {.name = "example", .type = ParamType::Boolean, .fallback = "false",
     .description = "the template's filled-in example, where it has one"},
    {.name = "palette", .type = ParamType::String, .choices = kPaletteIds,
     .description = "recolours the template's accents and tints; any other name keeps them"},
    {.name = "companyName", .type = ParamType::String},
    {.name = "logoWordmark", .type = ParamType::String},
    {.name = "contactDetails", .type = ParamType::String},
};

constexpr std::array kVersionsCommands = {
    CommandSpec{"file.versions", "Version History", "File \u203a Info", "",
                R"({"save"?: label, "restore"?: index, "sequence"?: sequence, "scan"?: true, "root"?: root, "fileId"?: fileId})",
                always_available, file_versions, false, kFileInfoTraits, declare_params(kVersionsParams)},
};

// The usage string of file.newFromTemplate spells out the palette names by hand. Unlike
// kPaletteIds it doesn't follow kPalettePresets, so a palette added or renamed there has to be
// changed here as well.
constexpr std::array kFileInfoCommands = {
    CommandSpec{"file.newFromTemplate", "New from Template", "File \u203a New", "",
                R"({"path": string} | {"id": string, "language"?: "ar|en|bi", "pageSize"?: "A4|Letter|DL|C5|Custom", "orientation"?: "portrait|landscape", "example"?: bool, "palette"?: "template|black-white|ink-saving|corporate-blue|green|burgundy|teal|sand-gold|purple|slate" (recolours the template's accents and tints; any other name keeps them), "companyName"?: string, "logoWordmark"?: string, "contactDetails"?: string} | {"blank": "ar|en", "pageSize"?, "orientation"?})",
                always_available, file_new_from_template, false, kFileInfoTraits,
                declare_params(kNewFromTemplateParams)},
    CommandSpec{"file.saveTemplate", "Save as Template", "File \u203a Save As", "", R"({"path": string})",
                always_available, file_save_template, false, kFileInfoTraits, declare_params(kSaveTemplateParams)},
    CommandSpec{"file.autosave", "AutoSave", "Quick Access Toolbar", "", R"({"value"?: bool (omit to toggle)})",
                always_available, file_autosave, false, kFileInfoTraits, declare_params(kAutosaveParams)},
    CommandSpec{"file.compatibility", "Check Compatibility", "File \u203a Info", "", "{}", always_available,
                file_compatibility, false, kFileInfoTraits, kNoParams},
    CommandSpec{"file.share", "Share", "File", "", "{}", always_available, file_share, false, kFileInfoTraits,
                kNoParams},
};

}

// Both spans view constants of static lifetime, so a caller may keep them for as long as the
// program runs.
std::span<const CommandSpec> versions_commands() { return kVersionsCommands; }
std::span<const CommandSpec> file_info_commands() { return kFileInfoCommands; }

}
