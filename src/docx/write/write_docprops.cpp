/*
 * Builds the package's document properties (core, extended and custom) and collects the VBA
 * project with the parts it refers to. add_doc_props_parts is the entry for the properties: for
 * each part it registers a package relationship, appends the bytes and records a content-type
 * override, and the three must agree on the part's name. The extended properties and the VBA step
 * also read records kept in the document's passthrough map, through kept_text_lines, and filter
 * them before writing. vba_project_parts doesn't add to the package itself but returns pending
 * parts with their own relationships.
 */
#include "docx/write/write_context.h"
#include "docx/write/write_docx_internal.h"
#include "docx/write/write_passthrough.h"

#include "base/utf8.h"
#include "doc/construct.h"
#include "docx/package/kept_parts.h"
#include "docx/warnings.h"

#include <algorithm>
#include <array>
#include <set>

namespace calvera::docx {

namespace {

// The extended properties that may be carried over from kept text. Other keys are dropped, which
// also keeps the computed ones, such as Words, from being written a second time.
constexpr std::array<std::string_view, 8> kKeptAppKeys = {"Manager",   "Company",       "Template",      "ScaleCrop",
                                                          "SharedDoc", "HyperlinkBase", "LinksUpToDate", "HyperlinksChanged"};

constexpr std::string_view kWriteLogTarget = "scribova_docx::write";
constexpr std::string_view kVbaContentType = "application/vnd.ms-office.vbaProject";

void text_element(std::string& out, std::string_view name, std::string_view text)
{
    xml_text_element(out, name, {}, text);
}

// Reads the lowest bit of the enum value, so this depends on the numbering of DocxKind:
// macro-enabled kinds must have odd values. Renumbering or inserting kinds changes the answer.
bool is_macro_kind(DocxKind kind) { return (static_cast<std::uint8_t>(kind) & 1) != 0; }

// A value type usable as an element name of the docPropsVTypes vocabulary.
bool is_plain_type_name(std::string_view kind)
{
    // ASCII letters and digits only, and at least one of them: "i4" and "bool" pass, while an
    // empty kind or one with a colon or space does not.
    return !kind.empty() && std::all_of(kind.begin(), kind.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

}  // namespace

std::optional<std::vector<std::string>> kept_text_lines(const doc::Document& document, std::string_view key)
{
    const auto it = document.passthrough->find(std::string(key));
    // A key stored with a null pointer counts as absent; an entry that exists but holds no bytes
    // is still split into lines.
    if (it == document.passthrough->end() || !it->second)
        return std::nullopt;
    return record_lines(std::string_view(reinterpret_cast<const char*>(it->second->data()), it->second->size()));
}

std::string write_core_props_part(const doc::Document& document)
{
    const doc::CoreProps& core = *document.core;
    // Under this setting the creator and the last editor are left out. The remaining properties,
    // dates included, are written as usual.
    const bool anonymous = document.settings->removePersonalInfo;
    std::string out(kXmlDeclaration);
    xml_start_tag(out, "cp:coreProperties",
                  {{"xmlns:cp", "http://schemas.openxmlformats.org/package/2006/metadata/core-properties"},
                   {"xmlns:dc", "http://purl.org/dc/elements/1.1/"},
                   {"xmlns:dcterms", "http://purl.org/dc/terms/"},
                   {"xmlns:dcmitype", "http://purl.org/dc/dcmitype/"},
                   {"xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance"}});
    // Empty text means that the property is not set, and no element is written for it.
    auto optional = [&](std::string_view name, const std::string& value) {
        if (!value.empty())
            text_element(out, name, value);
    };
    optional("dc:title", core.title);
    optional("dc:subject", core.subject);
    if (!anonymous)
        optional("dc:creator", core.creator);
    optional("cp:keywords", core.keywords);
    optional("dc:description", core.description);
    if (!anonymous)
        optional("cp:lastModifiedBy", core.lastModifiedBy);
    optional("cp:category", core.category);
    // Zero stands for "no revision number".
    if (core.revision != 0)
        text_element(out, "cp:revision", std::to_string(core.revision));
    // The xsi:type attribute is required on both dates by the core-properties format, which is why
    // they don't go through `optional`.
    if (!core.created.empty())
        xml_text_element(out, "dcterms:created", {{"xsi:type", "dcterms:W3CDTF"}}, core.created);
    if (!core.modified.empty())
        xml_text_element(out, "dcterms:modified", {{"xsi:type", "dcterms:W3CDTF"}}, core.modified);
    xml_end_tag(out, "cp:coreProperties");
    return out;
}

std::string write_app_props_part(const doc::Document& document)
{
    std::string out(kXmlDeclaration);
    xml_start_tag(out, "Properties",
                  {{"xmlns", "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties"},
                   {"xmlns:vt", "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes"}});
    text_element(out, "Application", "Norvel Calvera");
    // Words and paragraphs are counted afresh from the body at each save, not taken from the kept
    // values.
    text_element(out, "Words", std::to_string(doc::story_word_count(document, doc::StoryRef::body())));
    text_element(out, "Paragraphs", std::to_string(doc::paragraph_count(document.body)));
    text_element(out, "DocSecurity", "0");
    if (auto lines = kept_text_lines(document, "scribova:app.kept")) {
        for (const std::string& line : *lines) {
            // A record is a key, a tab and the value. "ScaleCrop\tfalse" has its tab at 9, giving
            // the key "ScaleCrop" and the value "false". Only the first tab splits, so later ones
            // stay in the value; a line without a tab is skipped.
            const std::size_t tab = line.find('\t');
            if (tab == std::string::npos)
                continue;
            const std::string_view key(line.data(), tab);
            if (std::find(kKeptAppKeys.begin(), kKeptAppKeys.end(), key) == kKeptAppKeys.end())
                continue;
            // Company and manager can identify people too, so they follow the same setting that
            // hides the creator in the core properties.
            if (document.settings->removePersonalInfo && (key == "Company" || key == "Manager"))
                continue;
            text_element(out, key, std::string_view(line).substr(tab + 1));
        }
    }
    xml_end_tag(out, "Properties");
    return out;
}

}

namespace calvera::docx {

// Returns the related parts first and the project last. `parts` is the package so far and serves
// to avoid name clashes. On both early returns main_rels is untouched, so no relationship points
// to a missing project.
std::vector<PendingPart> vba_project_parts(const doc::Document& document, DocxKind kind,
                                           RelationshipRegistry& main_rels, const DocxParts& parts)
{
    const base::Bytes* project = document.passthrough->get(std::string(kVbaProjectPart));
    if (!project || !*project || (*project)->empty())
        return {};
    // The target format decides: saving to a kind without macros drops the project with a warning,
    // and the save goes on.
    if (!is_macro_kind(kind)) {
        warn(kWriteLogTarget, "docx: " + std::string(docx_kind_debug_text(kind)) +
                                  " can't hold macros; the VBA project is left out");
        return {};
    }
    std::vector<PendingPart> out;
    RelationshipRegistry project_rels;
    // Part names are compared without regard to ASCII case, here and in in_package, as package
    // names that differ only in case are equivalent.
    std::set<std::string> added;  // lower-cased
    auto in_package = [&](std::string_view name) {
        return std::any_of(parts.begin(), parts.end(),
                           [&](const PackagePart& part) { return base::equals_ignore_ascii_case(part.name, name); });
    };
    for (const std::string& line : kept_text_lines(document, kVbaRelatedKey).value_or(std::vector<std::string>())) {
        const std::vector<std::string_view> fields = record_fields(line);
        // A record holds relationship type, part name and content type; one with another number of
        // fields is skipped.
        if (fields.size() != 3)
            continue;
        const std::string_view type = fields[0];
        const std::string_view name = fields[1];
        const base::Bytes* bytes = document.passthrough->get(std::string(name));
        // The name must be longer than "word/" because the target below is what follows those five
        // characters. A record whose bytes were not kept is skipped as well.
        if (name.size() <= 5 || !name.starts_with("word/") || !bytes || !*bytes)
            continue;
        const std::string lower = base::to_ascii_lower(name);
        // A part named by two records is copied once but gets a relationship for both. A reserved
        // name, or one the package already holds, is skipped together with its relationship.
        if (!added.contains(lower)) {
            if (lower == "word/vbaproject.bin" || lower == "word/document.xml" || lower.ends_with(".rels") ||
                in_package(name))
                continue;
            added.insert(lower);
            out.push_back({std::string(name), **bytes, std::string(fields[2]), {}});
        }
        std::string target(name.substr(5));
        // A colon in the first path segment would make the target read as a URI with a scheme.
        // "word/a:b.xml" therefore becomes "./a:b.xml", while "word/sub/a:b.xml" stays
        // "sub/a:b.xml".
        if (target.substr(0, target.find('/')).find(':') != std::string::npos)
            target.insert(0, "./");
        (void)add_relationship(project_rels, type, target);
    }
    (void)add_relationship(main_rels, kRelVbaProjectType, "vbaProject.bin");
    // Comes after the loop because project_rels is moved into the part and must be complete by
    // then.
    out.push_back({std::string(kVbaProjectPart), **project, std::string(kVbaContentType), std::move(project_rels)});
    return out;
}

// Properties keep their order in the list. Each value is one child of its property element, either
// the kept markup or a typed text element.
std::string write_custom_props_part(const std::vector<doc::CustomProp>& props)
{
    std::string out(kXmlDeclaration);
    xml_start_tag(out, "Properties",
                  {{"xmlns", "http://schemas.openxmlformats.org/officeDocument/2006/custom-properties"},
                   {"xmlns:vt", "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes"}});
    std::uint32_t pid = 2;
    for (const doc::CustomProp& prop : props) {
        // Skipped before the number is taken, so the ids run without gaps: the names "A", "" and
        // "B" give pid 2 for A and 3 for B.
        if (prop.name.empty())
            continue;
        const std::string pid_text = std::to_string(pid++);
        xml_start_tag(out, "property",
                      {{"fmtid", "{D5CDD505-2E9C-101B-9397-08002B2CF9AE}"}, {"pid", pid_text}, {"name", prop.name}});
        if (prop.kind == "raw") {
            // Kept as read: the value element with its content.
            out += prop.value;
        } else {
            // The kind becomes part of an element name, so one that doesn't fit is written as a
            // plain string, vt:lpwstr, and the value is kept.
            const std::string element = "vt:" + (is_plain_type_name(prop.kind) ? prop.kind : std::string("lpwstr"));
            xml_text_element(out, element, {}, prop.value);
        }
        xml_end_tag(out, "property");
    }
    xml_end_tag(out, "Properties");
    return out;
}

void add_custom_props_part(const doc::Document& document, RelationshipRegistry& package_rels, DocxParts& parts,
                           std::vector<std::pair<std::string, std::string>>& overrides)
{
    // Without custom properties nothing is registered, so relationship, part and override appear
    // together or not at all.
    if (document.customProps->empty())
        return;
    (void)add_relationship(package_rels,
                           "http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties",
                           "docProps/custom.xml");
    const std::string text = write_custom_props_part(*document.customProps);
    parts.push_back({"docProps/custom.xml", std::vector<std::uint8_t>(text.begin(), text.end())});
    // Overrides name the part with a leading slash, whereas part names and relationship targets
    // here go without it.
    overrides.emplace_back("/docProps/custom.xml",
                           "application/vnd.openxmlformats-officedocument.custom-properties+xml");
}

namespace write_docx_detail {

// Core and extended properties are written for every document; the custom part comes last and
// depends on the document having custom properties.
void add_doc_props_parts(const doc::Document& document, RelationshipRegistry& package_rels, DocxParts& parts,
                         Overrides& overrides)
{
    (void)add_relationship(package_rels,
                           "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
                           "docProps/core.xml");
    (void)add_relationship(package_rels,
                           "http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties",
                           "docProps/app.xml");
    parts.push_back({"docProps/core.xml", to_bytes(write_core_props_part(document))});
    overrides.emplace_back("/docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml");
    parts.push_back({"docProps/app.xml", to_bytes(write_app_props_part(document))});
    overrides.emplace_back("/docProps/app.xml",
                           "application/vnd.openxmlformats-officedocument.extended-properties+xml");
    add_custom_props_part(document, package_rels, parts, overrides);
}

}

}
