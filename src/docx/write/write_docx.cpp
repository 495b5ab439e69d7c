/*
 * Builds the ordered part set of a word-processing package, packs it and saves it. The main
 * document is rendered to a string first, because rendering fills the shared WriterContext and the
 * main relationships, which the later steps turn into parts. Two registries gather relationships
 * along the way, one for the main document and one for the package, and each is serialised once
 * the last step that can add to it has run. The content types part is made at the very end, when
 * the overrides and the extension defaults are complete, though it stands first in the result.
 */
#include "docx/write/write_docx.h"

#include "docx/write/write_context.h"
#include "docx/write/write_docx_internal.h"
#include "docx/write/write_numbering.h"
#include "docx/write/write_passthrough.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/props/wordml_names.h"

#include <algorithm>
#include <map>

namespace calvera::docx {

namespace write_docx_detail {

Bytes to_bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// The name comes without a leading slash, since the override adds one. The relationships part
// takes its path from the name: "word/styles.xml" gives "word/_rels/styles.xml.rels". It gets no
// override of its own, because content_types_part declares the "rels" extension as a default.
void add_package_part(DocxParts& parts, Overrides& overrides, std::string name, Bytes bytes,
                      std::string content_type, RelationshipRegistry rels)
{
    if (!rels.empty()) {
        const std::size_t slash = name.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash);
        const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
        parts.push_back({folder + "/_rels/" + file + ".rels", to_bytes(write_relationships_part(rels))});
    }
    // This must come before the next line, which moves the name away.
    overrides.emplace_back("/" + name, std::move(content_type));
    parts.push_back({std::move(name), std::move(bytes)});
}

std::string word_type(std::string_view suffix) { return std::string(kWordContentPrefix) + std::string(suffix); }

// The pointer aims into the document's own part map, so it is good only as long as that entry
// lives.
const doc::BlockList* story_blocks(const doc::Document& document, std::uint32_t id)
{
    const auto it = document.parts->find(id);
    return it == document.parts->end() ? nullptr : &it->second.blocks;
}

}

namespace {

using namespace write_docx_detail;

// Relationships are added to rels while the markup is written, so rels may be serialised only
// after this returns. Media, notes and headers met on the way are recorded in ctx for write_story
// to pick up.
std::string main_document(WriterContext& ctx, RelationshipRegistry& rels)
{
    const doc::Document& document = ctx.document;
    const doc::Settings& settings = *document.settings;
    std::string out(kXmlDeclaration);
    xml_start_tag(out, w::kDocument, root_namespace_attrs());

    const doc::PagePicture* picture = nullptr;
    // The picture needs both a package name and an entry in the media map; otherwise its r:id
    // would lead to a part that is never written, and the picture is left out.
    if (settings.pagePicture && ctx.mediaNames.count(settings.pagePicture->media) &&
        document.media->contains(settings.pagePicture->media))
        picture = &*settings.pagePicture;
    if (picture || settings.pageColor) {
        if (settings.pageColor)
            xml_start_tag(out, w::kBackground, {{w::kColor, hex_color(*settings.pageColor)}});
        else
            xml_start_tag(out, w::kBackground);
        if (picture) {
            // Marks the bytes for writing: write_story drops media whose key is not in this set.
            ctx.usedMedia.insert(picture->media);
            const std::string rid = add_relationship(rels, kRelImage, "media/" + ctx.mediaNames[picture->media]);
            xml_start_tag(out, "v:background", {{"id", "_x0000_s1025"}, {"o:bwmode", "white"}});
            std::vector<XmlAttrView> attrs{{"r:id", rid}};
            if (!picture->fill_type.empty())
                attrs.emplace_back("type", picture->fill_type);
            if (!picture->title.empty())
                attrs.emplace_back("o:title", picture->title);
            xml_empty_tag(out, "v:fill", attrs);
            xml_end_tag(out, "v:background");
        }
        xml_end_tag(out, w::kBackground);
    }
    out += "<w:body>";
    write_blocks(ctx, out, document.body, rels, true, 0);
    // The last section's properties follow the blocks, since WordprocessingML wants them as the
    // final child of the body.
    write_section(ctx, out, document.lastSection, rels);
    out += "</w:body></w:document>";
    return out;
}

std::string_view main_content_type(DocxKind kind)
{
    switch (kind) {
    case DocxKind::Document:
        return "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
    case DocxKind::MacroDocument: return "application/vnd.ms-word.document.macroEnabled.main+xml";
    case DocxKind::Template:
        return "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml";
    case DocxKind::MacroTemplate: return "application/vnd.ms-word.template.macroEnabledTemplate.main+xml";
    }
    // Reached only by a value outside the four enumerators.
    return {};
}

// Defaults are keyed by extension without the dot, overrides by part name with a leading slash. An
// override wins over a default for the same part, so the generic "xml" entry covers just the parts
// that have none.
std::string content_types_part(const std::map<std::string, std::string>& defaults, const Overrides& overrides)
{
    std::string out(kXmlDeclaration);
    xml_start_tag(out, "Types", {{"xmlns", "http://schemas.openxmlformats.org/package/2006/content-types"}});
    xml_empty_tag(out, "Default",
                  {{"Extension", "rels"}, {"ContentType", "application/vnd.openxmlformats-package.relationships+xml"}});
    xml_empty_tag(out, "Default", {{"Extension", "xml"}, {"ContentType", "application/xml"}});
    // "rels" and "xml" are already declared above, and an extension may be declared only once.
    for (const auto& [ext, type] : defaults)
        if (ext != "xml" && ext != "rels")
            xml_empty_tag(out, "Default", {{"Extension", ext}, {"ContentType", type}});
    for (const auto& [name, type] : overrides)
        xml_empty_tag(out, "Override", {{"PartName", name}, {"ContentType", type}});
    xml_end_tag(out, "Types");
    return out;
}

}  // namespace

std::string_view docx_kind_debug_text(DocxKind kind)
{
    switch (kind) {
    case DocxKind::Document: return "Document";
    case DocxKind::MacroDocument: return "MacroDocument";
    case DocxKind::Template: return "Template";
    case DocxKind::MacroTemplate: return "MacroTemplate";
    }
    return "Document";
}

// The order of the steps matters: the main text, then the side stories, then the parts queued in
// ctx, and the relationship and content type parts once nothing more can be added to them.
Result<DocxParts> write_story(const doc::Document& document, DocxKind kind)
{
    WriterContext ctx(document);
    // Takes the highest id that no part uses, counting down: if 0xFFFFFFFF is taken, 0xFFFFFFFE is
    // tried next. Zero is never tried.
    for (std::uint32_t id = 0xFFFFFFFFu; id > 0; --id) {
        if (!document.parts->contains(id)) {
            ctx.reservedHeaderId = id;
            break;
        }
    }
    {
        // Every media item is named before any markup is written, because main_document looks the
        // names up by key. An item with null bytes is named as if it were empty, and its bytes are
        // skipped further down.
        MediaNamer namer;
        static const Bytes empty;
        for (const auto& [key, bytes] : *document.media)
            ctx.mediaNames.emplace(key, namer.name(key, bytes ? *bytes : empty));
    }
    RelationshipRegistry package_rels;
    RelationshipRegistry main_rels;
    assign_comment_para_ids(ctx);

    // Rendered ahead of the headers, notes and comments, since the references met here decide
    // which of those are needed and how the notes are numbered.
    const std::string main = main_document(ctx, main_rels);
    DocxParts parts;
    // The main document's override comes first; every other part only appends to the list.
    Overrides overrides;
    overrides.emplace_back(std::string("/word/document.xml"), std::string(main_content_type(kind)));
    header_footer_parts(ctx, parts, overrides);
    notes_part(ctx, parts, overrides, main_rels, false);
    notes_part(ctx, parts, overrides, main_rels, true);
    comment_parts(ctx, parts, overrides, main_rels);

    (void)add_relationship(main_rels, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles",
                           "styles.xml");
    add_package_part(parts, overrides, "word/styles.xml", to_bytes(write_styles_part(*document.styles)),
                     word_type("styles+xml"), {});
    // The relationship and the part are added together or not at all, so neither can exist without
    // the other.
    if (auto numbering = write_numbering_part(*document.numbering)) {
        (void)add_relationship(main_rels, kRelNumbering, "numbering.xml");
        add_package_part(parts, overrides, "word/numbering.xml", to_bytes(*numbering), word_type("numbering+xml"), {});
    }

    add_settings_parts(document, main_rels, parts, overrides);

    std::map<std::string, std::string> defaults;
    for (const auto& [key, file] : ctx.mediaNames) {
        // Media that no written story has marked as used stays out of the package.
        if (!ctx.usedMedia.count(key))
            continue;
        const auto it = document.media->find(key);
        if (it == document.media->end() || !it->second)
            continue;
        parts.push_back({"word/media/" + file, *it->second});
        const std::size_t dot = file.rfind('.');
        // Keyed by the lower-case extension, so "a.PNG" and "b.png" share the one entry "png". A
        // name without a dot serves as its own key.
        defaults[base::to_ascii_lower(dot == std::string::npos ? file : file.substr(dot + 1))] =
            std::string(media_content_type(file));
    }
    // Handed both registries and ctx, so it has to run before the pending loop and before either
    // registry is serialised.
    queue_kept_parts(ctx, main_rels, package_rels, parts);
    // The entries are moved from, so ctx.pending must not be read after this loop.
    for (PendingPart& pending : ctx.pending)
        add_package_part(parts, overrides, std::move(pending.name), std::move(pending.bytes),
                         std::move(pending.contentType), std::move(pending.rels));
    for (PendingPart& vba : vba_project_parts(document, kind, main_rels, parts))
        add_package_part(parts, overrides, std::move(vba.name), std::move(vba.bytes), std::move(vba.contentType),
                         std::move(vba.rels));

    // The front inserts run in reverse: the last one ends up first. The final order is
    // "[Content_Types].xml", "_rels/.rels", "word/document.xml", "word/_rels/document.xml.rels"
    // and then the rest. From here on main_rels must not grow.
    parts.insert(parts.begin(), {"word/_rels/document.xml.rels", to_bytes(write_relationships_part(main_rels))});
    parts.insert(parts.begin(), {"word/document.xml", to_bytes(main)});

    (void)add_relationship(package_rels,
                           "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument",
                           "word/document.xml");
    add_doc_props_parts(document, package_rels, parts, overrides);

    // Waits for add_doc_props_parts, which relates its parts from the package.
    parts.insert(parts.begin(), {"_rels/.rels", to_bytes(write_relationships_part(package_rels))});
    parts.insert(parts.begin(), {"[Content_Types].xml", to_bytes(content_types_part(defaults, overrides))});
    return parts;
}

Result<Bytes> write_docx(const doc::Document& document, DocxKind kind)
{
    auto parts = TRY(write_story(document, kind));
    return pack_parts(parts);
}

// The package is built completely in memory first, so a document that cannot be written returns
// here before the path is touched.
base::FileResult<void> save_docx(const doc::Document& document, std::string_view path, DocxKind kind)
{
    auto bytes = write_docx(document, kind);
    if (!bytes)
        return tl::unexpected(base::FileError(base::FileErrorKind::Other, bytes.error().message()));
    return base::atomic_save(path, *bytes);
}

}
