/*
 * Turns a document into a .docx package in memory and can save it to disk. write_story produces an
 * ordered list of named parts, pack_parts zips that list with libzip, and write_docx and save_docx
 * chain the two. One WriterContext runs through the story writers and carries media names, used
 * media, header entries, note references and comment paragraph ids from one to the next, so the
 * order of calls in write_story matters. The relationship lists and content types are written
 * last, once the other parts have registered themselves.
 */
#include "docx/write_docx.h"

#include "docx/write_context.h"
#include "docx/write_inline.h"
#include "docx/write_numbering.h"
#include "docx/write_passthrough.h"
#include "docx/write_vml.h"

#include "base/try.h"
#include "base/utf8.h"

#include <zip.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

namespace calvera::docx {

namespace {

using Bytes = std::vector<std::uint8_t>;
using Overrides = std::vector<std::pair<std::string, std::string>>;

Bytes to_bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Adds one part along with its content type and, if it has relationships, its own .rels part.
// "word/header1.xml" gets "word/_rels/header1.xml.rels". The .rels part needs no override because
// content_types_part declares a default type for that extension.
void add_package_part(DocxParts& parts, Overrides& overrides, std::string name, Bytes bytes,
                      std::string content_type, RelationshipRegistry rels)
{
    if (!rels.empty()) {
        const std::size_t slash = name.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash);
        const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
        parts.push_back({folder + "/_rels/" + file + ".rels", to_bytes(write_relationships_part(rels))});
    }
    // Part names in the content type list start with a slash, while the names in the zip do not.
    // This line has to come before the next one, which moves the name away.
    overrides.emplace_back("/" + name, std::move(content_type));
    parts.push_back({std::move(name), std::move(bytes)});
}

std::string word_type(std::string_view suffix) { return std::string(kWordContentPrefix) + std::string(suffix); }

// Returns null when the document has no part with this id, and callers must handle that. The
// pointer leads into the document itself, not to a copy, so block addresses taken through it match
// those seen by a later call for the same id.
const doc::BlockList* story_blocks(const doc::Document& document, std::uint32_t id)
{
    const auto it = document.parts->find(id);
    return it == document.parts->end() ? nullptr : &it->second.blocks;
}

// Fills the text from the right, four bits at a time, and always gives eight upper-case digits:
// 0x1A puts A in the last place and 1 before it, for "0000001A". The fixed form lets ids be
// compared as strings.
std::string hex8(std::uint32_t value)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text(8, '0');
    for (int i = 7; i >= 0; --i, value >>= 4)
        text[i] = digits[value & 15];
    return text;
}

// Gives each comment that has a paragraph an id, attached to its last top-level paragraph.
// ctx.paraIds is keyed by the address of the block's slot in the list, so the document must not
// change between this call and the writing of the comments. ctx.commentParaIds keeps the same ids
// in comment order for the comment side parts.
void assign_comment_para_ids(WriterContext& ctx)
{
    std::uint32_t index = 0;
    for (const auto& [id, comment] : *ctx.document.comments) {
        // The index advances for skipped comments too, so an id depends on the comment's position.
        // If the second of three comments has no story, the others get 10000001 and 10000003.
        const std::uint32_t i = index++;
        const doc::BlockList* blocks = story_blocks(ctx.document, comment.part);
        if (!blocks)
            continue;
        // Walks backwards, since the last block may be something other than a paragraph. A comment
        // with no top-level paragraph gets no id and is later missing from the side parts.
        for (auto it = blocks->rbegin(); it != blocks->rend(); ++it) {
            if ((*it)->paragraph()) {
                const std::string para_id = hex8(0x10000001u + i);
                ctx.commentParaIds.emplace_back(id, para_id);
                ctx.paraIds.emplace(&*it, para_id);
                break;
            }
        }
    }
}

// Writes word/document.xml as a string. The caller keeps main_rels open afterwards, because notes,
// comments, styles and other parts still add their relationships to it.
std::string main_document(WriterContext& ctx, RelationshipRegistry& rels)
{
    const doc::Document& document = ctx.document;
    const doc::Settings& settings = *document.settings;
    std::string out(kXmlDeclaration);
    xml_start_tag(out, "w:document", root_namespace_attrs());

    // The picture is used only if its media has both a package name and an entry in the document.
    // Otherwise it stays null and the page colour alone, if set, decides whether a background is
    // written.
    const doc::PagePicture* picture = nullptr;
    if (settings.pagePicture && ctx.mediaNames.count(settings.pagePicture->media) &&
        document.media->contains(settings.pagePicture->media))
        picture = &*settings.pagePicture;
    if (picture || settings.pageColor) {
        if (settings.pageColor)
            xml_start_tag(out, "w:background", {{"w:color", hex_color(*settings.pageColor)}});
        else
            xml_start_tag(out, "w:background");
        if (picture) {
            // Marking the media as used is what makes write_story store its bytes; without it the
            // relationship below would point to a part that is not in the package.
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
        xml_end_tag(out, "w:background");
    }
    out += "<w:body>";
    write_blocks(ctx, out, document.body, rels, true, 0);
    write_section(ctx, out, document.lastSection, rels);
    out += "</w:body></w:document>";
    return out;
}

// Writes one part for each entry in ctx.headers, each with its own relationships. It has to run
// after main_document, since the entries must already be there when the loop starts.
void header_footer_parts(WriterContext& ctx, DocxParts& parts, Overrides& overrides)
{
    // The size is read again on each pass and the entry is copied, so the loop stays valid even if
    // writing the blocks adds entries to ctx.headers.
    for (std::size_t n = 0; n < ctx.headers.size(); ++n) {
        const HeaderEntry entry = ctx.headers[n];
        RelationshipRegistry rels;
        std::string out(kXmlDeclaration);
        const std::string_view root = entry.footer ? "w:ftr" : "w:hdr";
        xml_start_tag(out, root, root_namespace_attrs());
        static const doc::BlockList none;
        const doc::BlockList* blocks = story_blocks(ctx.document, entry.id);
        // Every header shows the document's watermark, centred in the text area of the last section.
        if (!entry.footer && ctx.document.settings->watermark) {
            const doc::SectionProps& section = ctx.document.lastSection;
            // The height left between the margins: a page 842 high with margins of 72 at top and
            // bottom leaves 698.
            const float height = section.pageH - section.marginTop - section.marginBottom;
            ctx.watermark = write_text_watermark(*ctx.document.settings->watermark, ++ctx.watermarkCount,
                                                 doc::section_text_width(section), height);
        }
        // A header whose story is not found still gets a part, written from an empty list, so a
        // reference to its file does not dangle.
        write_blocks(ctx, out, blocks ? *blocks : none, rels, false, 0);
        // Cleared after each part, or the watermark would still be set while the next footer is
        // written.
        ctx.watermark.reset();
        xml_end_tag(out, root);
        add_package_part(parts, overrides, "word/" + entry.file, to_bytes(out),
                         word_type(entry.footer ? "footer+xml" : "header+xml"), std::move(rels));
    }
}

// Writes the footnotes or the endnotes part and links it from the main document. The references
// come from ctx, so the stories that cite notes must be written first.
void notes_part(WriterContext& ctx, DocxParts& parts, Overrides& overrides, RelationshipRegistry& main_rels,
                bool endnotes)
{
    const doc::NoteSeparators& seps = endnotes ? ctx.document.endnoteSeparators : ctx.document.footnoteSeparators;
    const std::vector<std::uint32_t>& refs = endnotes ? ctx.endnoteRefs : ctx.footnoteRefs;
    // Without references the part is still written if the document holds separators of its own,
    // which would otherwise be lost.
    if (refs.empty() && seps.empty())
        return;
    RelationshipRegistry rels;
    const std::string_view root = endnotes ? "w:endnotes" : "w:footnotes";
    const std::string_view entry = endnotes ? "w:endnote" : "w:footnote";
    std::string out(kXmlDeclaration);
    xml_start_tag(out, root, root_namespace_attrs());
    struct Row {
        const std::optional<doc::BlockList>* story;
        std::string_view id;
        std::string_view type;
    };
    // The separators take the ids -1, 0 and 1, so an ordinary note in the same part must not use
    // these.
    const Row rows[] = {{&seps.separator, "-1", "separator"},
                        {&seps.continuationSeparator, "0", "continuationSeparator"},
                        {&seps.continuationNotice, "1", "continuationNotice"}};
    for (const Row& row : rows) {
        // Three cases: a stored separator with content is written as it is, a stored but empty one
        // becomes a single empty paragraph so the entry has a block, and a missing one gets the
        // default line below. A missing continuation notice is left out altogether.
        if (*row.story) {
            xml_start_tag(out, entry, {{"w:type", row.type}, {"w:id", row.id}});
            if ((*row.story)->empty())
                out += "<w:p/>";
            else
                write_blocks(ctx, out, **row.story, rels, false, 0);
            xml_end_tag(out, entry);
        } else if (row.type != "continuationNotice") {
            xml_start_tag(out, entry, {{"w:type", row.type}, {"w:id", row.id}});
            out += "<w:p><w:pPr><w:spacing w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/></w:pPr><w:r>";
            out += row.type == "separator" ? "<w:separator/>" : "<w:continuationSeparator/>";
            out += "</w:r></w:p>";
            xml_end_tag(out, entry);
        }
    }
    write_note_entries(ctx, out, endnotes, rels);
    xml_end_tag(out, root);
    const std::string file = endnotes ? "endnotes.xml" : "footnotes.xml";
    (void)add_relationship(main_rels,
                           endnotes ? "http://schemas.openxmlformats.org/officeDocument/2006/relationships/endnotes"
                                    : "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footnotes",
                           file);
    add_package_part(parts, overrides, "word/" + file, to_bytes(out),
                     word_type(endnotes ? "endnotes+xml" : "footnotes+xml"), std::move(rels));
}

// Parses a stored durable id of one to eight hex digits, with an optional leading plus sign, and
// accepts values from 1 to 7FFFFFFE. "+1A" gives 1 * 16 + 10 = 26, while "0" and "80000000" are
// refused. The value argument is set only when the result is true.
bool usable_durable_id(std::string_view text, std::uint32_t& value)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.size() > 8)
        return false;
    std::uint64_t v = 0;
    for (char c : text) {
        const int digit = base::ascii_hex_value(c);
        if (digit < 0)
            return false;
        v = v * 16 + static_cast<std::uint64_t>(digit);
    }
    if (v < 1 || v > 0x7FFFFFFE)
        return false;
    value = static_cast<std::uint32_t>(v);
    return true;
}

// Writes comments.xml and up to three side parts that add data to it. commentsExtended links to a
// comment by paragraph id, commentsIds maps the paragraph id to a durable id, and
// commentsExtensible uses the durable id to carry the UTC date. assign_comment_para_ids must have
// run before, since the paragraph ids have to be known while the comment blocks are written.
void comment_parts(WriterContext& ctx, DocxParts& parts, Overrides& overrides, RelationshipRegistry& main_rels)
{
    const doc::Document& document = ctx.document;
    const doc::Settings& settings = *document.settings;
    if (document.comments->size() == 0)
        return;
    RelationshipRegistry rels;
    std::string out(kXmlDeclaration);
    xml_start_tag(out, "w:comments", root_namespace_attrs());
    for (const auto& [id, comment] : *document.comments) {
        const std::string id_text = std::to_string(id);
        std::vector<XmlAttrView> attrs{{"w:id", id_text}};
        // With personal information removed, each comment gets the same neutral author and
        // initials. Otherwise an empty author becomes "Unknown", so the author attribute never
        // comes out empty.
        const std::string_view author = settings.removePersonalInfo ? std::string_view("Author")
                                        : comment.author.empty()     ? std::string_view("Unknown")
                                                                     : std::string_view(comment.author);
        attrs.emplace_back("w:author", author);
        if (!comment.date.empty() && !settings.removeDateTime)
            attrs.emplace_back("w:date", comment.date);
        if (settings.removePersonalInfo)
            attrs.emplace_back("w:initials", "A");
        else if (!comment.initials.empty())
            attrs.emplace_back("w:initials", comment.initials);
        xml_start_tag(out, "w:comment", attrs);
        if (const doc::BlockList* blocks = story_blocks(document, comment.part))
            write_blocks(ctx, out, *blocks, rels, false, 0);
        xml_end_tag(out, "w:comment");
    }
    xml_end_tag(out, "w:comments");
    (void)add_relationship(main_rels, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments",
                           "comments.xml");
    add_package_part(parts, overrides, "word/comments.xml", to_bytes(out), word_type("comments+xml"), std::move(rels));

    // Looks up a parent's paragraph id for replies. If the parent has none, the reply is written
    // without the link, as a comment of its own.
    std::map<std::uint32_t, std::string> para_of(ctx.commentParaIds.begin(), ctx.commentParaIds.end());
    std::string ex(kXmlDeclaration);
    xml_start_tag(ex, "w15:commentsEx",
                  {{"xmlns:w15", "http://schemas.microsoft.com/office/word/2012/wordml"},
                   {"xmlns:mc", "http://schemas.openxmlformats.org/markup-compatibility/2006"}});
    for (const auto& [id, para_id] : ctx.commentParaIds) {
        // The ids were collected from this same comment list, so the lookup finds its entry.
        const doc::Comment& comment = document.comments->find(id)->second;
        std::vector<XmlAttrView> attrs{{"w15:paraId", para_id}};
        if (comment.parent) {
            if (auto it = para_of.find(*comment.parent); it != para_of.end())
                attrs.emplace_back("w15:paraIdParent", it->second);
        }
        attrs.emplace_back("w15:done", comment.resolved ? "1" : "0");
        xml_empty_tag(ex, "w15:commentEx", attrs);
    }
    xml_end_tag(ex, "w15:commentsEx");
    (void)add_relationship(main_rels, "http://schemas.microsoft.com/office/2011/relationships/commentsExtended",
                           "commentsExtended.xml");
    add_package_part(parts, overrides, "word/commentsExtended.xml", to_bytes(ex), word_type("commentsExtended+xml"),
                     {});

    // With no paragraph ids there is nothing to key the last two parts by, so they are not
    // written.
    if (ctx.commentParaIds.empty())
        return;
    std::set<std::string> used;
    std::set<std::string> stored;
    // Collects the stored ids of all comments up front, so a generated id can avoid one that
    // belongs to a comment further down the list.
    for (const auto& [id, comment] : *document.comments)
        if (comment.durableId)
            stored.emplace(*comment.durableId);
    std::uint32_t counter = 0x10000000u;
    std::vector<std::pair<std::string, std::optional<std::string>>> ids;  // durable id, UTC date
    for (const auto& [id, para_id] : ctx.commentParaIds) {
        const doc::Comment& comment = document.comments->find(id)->second;
        std::string chosen;
        std::uint32_t value = 0;
        // A stored id is kept in its eight-digit form if it is valid and not yet taken. When two
        // comments share the id "1A", the first keeps "0000001A" and the second gets a generated
        // one.
        if (comment.durableId && usable_durable_id(*comment.durableId, value) && !used.count(hex8(value)))
            chosen = hex8(value);
        // The counter goes up before use, so the first generated id is 10000001. It stops at
        // FFFFFFFF instead of wrapping to zero, and the last branch then ends the loop.
        while (chosen.empty()) {
            if (counter != 0xFFFFFFFFu)
                ++counter;
            const std::string candidate = hex8(counter);
            if (!used.count(candidate) && !stored.count(candidate))
                chosen = candidate;
            else if (counter == 0xFFFFFFFFu)
                chosen = candidate;  // every id is taken: give up on uniqueness rather than loop
        }
        used.insert(chosen);
        std::optional<std::string> utc;
        // The date counts as UTC if it was stored as such or if the comment's own date ends in Z.
        // A date without that mark may be local time, so no UTC value is written for it.
        if (!settings.removeDateTime) {
            if (comment.dateUtc)
                utc = std::string(*comment.dateUtc);
            else if (!comment.date.empty() && comment.date.back() == 'Z')
                utc = comment.date;
        }
        ids.emplace_back(chosen, utc);
    }
    std::string cid(kXmlDeclaration);
    xml_start_tag(cid, "w16cid:commentsIds",
                  {{"xmlns:mc", "http://schemas.openxmlformats.org/markup-compatibility/2006"},
                   {"xmlns:w16cid", "http://schemas.microsoft.com/office/word/2016/wordml/cid"},
                   {"mc:Ignorable", "w16cid"}});
    // ids was filled in one pass over ctx.commentParaIds, with one entry for each, so the same
    // index pairs the paragraph id with its durable id.
    for (std::size_t i = 0; i < ids.size(); ++i)
        xml_empty_tag(cid, "w16cid:commentId",
                      {{"w16cid:paraId", ctx.commentParaIds[i].second}, {"w16cid:durableId", ids[i].first}});
    xml_end_tag(cid, "w16cid:commentsIds");
    (void)add_relationship(main_rels, "http://schemas.microsoft.com/office/2016/09/relationships/commentsIds",
                           "commentsIds.xml");
    add_package_part(parts, overrides, "word/commentsIds.xml", to_bytes(cid), word_type("commentsIds+xml"), {});

    std::string cex(kXmlDeclaration);
    xml_start_tag(cex, "w16cex:commentsExtensible",
                  {{"xmlns:mc", "http://schemas.openxmlformats.org/markup-compatibility/2006"},
                   {"xmlns:w16cex", "http://schemas.microsoft.com/office/word/2018/wordml/cex"},
                   {"mc:Ignorable", "w16cex"}});
    for (const auto& [durable, utc] : ids) {
        if (utc)
            xml_empty_tag(cex, "w16cex:commentExtensible", {{"w16cex:durableId", durable}, {"w16cex:dateUtc", *utc}});
        else
            xml_empty_tag(cex, "w16cex:commentExtensible", {{"w16cex:durableId", durable}});
    }
    xml_end_tag(cex, "w16cex:commentsExtensible");
    (void)add_relationship(main_rels, "http://schemas.microsoft.com/office/2018/08/relationships/commentsExtensible",
                           "commentsExtensible.xml");
    add_package_part(parts, overrides, "word/commentsExtensible.xml", to_bytes(cex),
                     word_type("commentsExtensible+xml"), {});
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
    // Reached only if the value is none of the enumerators; the switch has no default so that a
    // compiler can warn about a newly added kind.
    return {};
}

// Lists the type of each part, by file extension first and then by exact name, where an override
// wins over a default.
std::string content_types_part(const std::map<std::string, std::string>& defaults, const Overrides& overrides)
{
    std::string out(kXmlDeclaration);
    xml_start_tag(out, "Types", {{"xmlns", "http://schemas.openxmlformats.org/package/2006/content-types"}});
    xml_empty_tag(out, "Default",
                  {{"Extension", "rels"}, {"ContentType", "application/vnd.openxmlformats-package.relationships+xml"}});
    xml_empty_tag(out, "Default", {{"Extension", "xml"}, {"ContentType", "application/xml"}});
    // Both extensions were declared above, and the package format allows only one default for each
    // extension.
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

// Builds the full list of parts, in the order in which they go into the archive. Names and ids are
// prepared first, then the main story, then the stories it refers to, then the media and kept
// parts, and at the end the lists that describe the rest.
Result<DocxParts> write_story(const doc::Document& document, DocxKind kind)
{
    WriterContext ctx(document);
    // Reserves the highest id that no document part uses. If FFFFFFFF is taken, FFFFFFFE is tried
    // next; zero is never chosen.
    for (std::uint32_t id = 0xFFFFFFFFu; id > 0; --id) {
        if (!document.parts->contains(id)) {
            ctx.reservedHeaderId = id;
            break;
        }
    }
    {
        MediaNamer namer;
        static const Bytes empty;
        // All media get a file name here, because the story writers need the names before it is
        // known which media are used. Null bytes are named as if they were empty.
        for (const auto& [key, bytes] : *document.media)
            ctx.mediaNames.emplace(key, namer.name(key, bytes ? *bytes : empty));
    }
    RelationshipRegistry package_rels;
    RelationshipRegistry main_rels;
    assign_comment_para_ids(ctx);

    // Must come before the header, note and comment writers, which work from what ctx has gathered
    // by then. The text is held back and put at the front of the list later.
    const std::string main = main_document(ctx, main_rels);
    DocxParts parts;
    Overrides overrides;
    header_footer_parts(ctx, parts, overrides);
    notes_part(ctx, parts, overrides, main_rels, false);
    notes_part(ctx, parts, overrides, main_rels, true);
    comment_parts(ctx, parts, overrides, main_rels);

    (void)add_relationship(main_rels, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles",
                           "styles.xml");
    add_package_part(parts, overrides, "word/styles.xml", to_bytes(write_styles_part(*document.styles)),
                     word_type("styles+xml"), {});
    // A document for which no numbering part is produced gets neither the part nor a relationship
    // to it.
    if (auto numbering = write_numbering_part(*document.numbering)) {
        (void)add_relationship(main_rels, kRelNumbering, "numbering.xml");
        add_package_part(parts, overrides, "word/numbering.xml", to_bytes(*numbering), word_type("numbering+xml"), {});
    }

    {
        RelationshipRegistry settings_rels;
        std::string settings = write_settings_part(document, settings_rels, false, false);
        (void)add_relationship(main_rels,
                               "http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings",
                               "settings.xml");
        add_package_part(parts, overrides, "word/settings.xml", to_bytes(settings), word_type("settings+xml"),
                         std::move(settings_rels));
        (void)add_relationship(main_rels, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme",
                               "theme/theme1.xml");
        add_package_part(parts, overrides, "word/theme/theme1.xml", to_bytes(write_theme_part(document)),
                         "application/vnd.openxmlformats-officedocument.theme+xml", {});
    }

    std::map<std::string, std::string> defaults;
    // Runs after the stories, when ctx.usedMedia holds what they refer to. Media that were named
    // but never used are left out of the package, as are those with null bytes.
    for (const auto& [key, file] : ctx.mediaNames) {
        if (!ctx.usedMedia.count(key))
            continue;
        const auto it = document.media->find(key);
        if (it == document.media->end() || !it->second)
            continue;
        parts.push_back({"word/media/" + file, *it->second});
        const std::size_t dot = file.rfind('.');
        // Media take their type from the extension instead of an override. The key is lower case,
        // so "image1.PNG" and "image2.png" share the one entry "png"; a name without a dot is used
        // whole.
        defaults[base::to_ascii_lower(dot == std::string::npos ? file : file.substr(dot + 1))] =
            std::string(media_content_type(file));
    }
    queue_kept_parts(ctx, main_rels, package_rels, parts);
    // Drains what is waiting in ctx.pending, so it has to follow the last call that can queue a
    // part. The entries are moved from and must not be read again.
    for (PendingPart& pending : ctx.pending)
        add_package_part(parts, overrides, std::move(pending.name), std::move(pending.bytes),
                         std::move(pending.contentType), std::move(pending.rels));
    for (PendingPart& vba : vba_project_parts(document, kind, main_rels, parts))
        add_package_part(parts, overrides, std::move(vba.name), std::move(vba.bytes), std::move(vba.contentType),
                         std::move(vba.rels));

    // main_rels is turned into text only here; a relationship added to it after this line would
    // not reach the package. Each insert goes to the front, so the last one made comes first:
    // content types, package relationships, main document, its relationships, then the rest.
    parts.insert(parts.begin(), {"word/_rels/document.xml.rels", to_bytes(write_relationships_part(main_rels))});
    parts.insert(parts.begin(), {"word/document.xml", to_bytes(main)});
    overrides.insert(overrides.begin(), {"/word/document.xml", std::string(main_content_type(kind))});

    (void)add_relationship(package_rels,
                           "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument",
                           "word/document.xml");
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

    parts.insert(parts.begin(), {"_rels/.rels", to_bytes(write_relationships_part(package_rels))});
    // Written last because it needs the complete overrides and defaults, yet placed first in the
    // archive.
    parts.insert(parts.begin(), {"[Content_Types].xml", to_bytes(content_types_part(defaults, overrides))});
    return parts;
}

// Deflate's fastest level: about ten times quicker than the usual 6 on the repetitive markup of a
// long document, for archives about a third larger. Every reader inflates any level alike.
constexpr zip_uint32_t kDeflateLevel = 1;

// Zips the parts into a memory buffer and returns its bytes. libzip reads the part data only when
// the archive is closed, so parts must stay alive and unchanged until then.
Result<Bytes> pack_parts(const DocxParts& parts)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer) {
        DocxError failure = DocxError::zip(zip_error_strerror(&error));
        zip_error_fini(&error);
        return tl::unexpected(std::move(failure));
    }
    // The archive takes over one reference to the buffer and drops it on closing. This extra one
    // keeps the buffer alive, so the finished zip can be read back afterwards.
    zip_source_keep(buffer);
    std::unique_ptr<zip_source_t, decltype(&zip_source_free)> keep(buffer, &zip_source_free);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive) {
        DocxError failure = DocxError::zip(zip_error_strerror(&error));
        zip_error_fini(&error);
        return tl::unexpected(std::move(failure));
    }
    zip_error_fini(&error);
    // The message has to be taken before the archive is discarded, since it belongs to the
    // archive.
    auto fail = [&]() -> tl::unexpected<DocxError> {
        DocxError failure = DocxError::zip(zip_strerror(archive));
        zip_discard(archive);
        return tl::unexpected(std::move(failure));
    };
    for (const PackagePart& part : parts) {
        // The final zero tells libzip not to free the data, which remains owned by the part.
        zip_source_t* data = zip_source_buffer(archive, part.bytes.data(), part.bytes.size(), 0);
        if (!data)
            return fail();
        const zip_int64_t index = zip_file_add(archive, part.name.c_str(), data, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // libzip takes over the source only when the add succeeds, so after a failure it must
            // be freed here.
            zip_source_free(data);
            return fail();
        }
        const auto i = static_cast<zip_uint64_t>(index);
        const std::string lower = base::to_ascii_lower(part.name);
        // These image formats are already compressed, so deflating them again would cost time for
        // almost no gain.
        const bool stored = lower.ends_with(".png") || lower.ends_with(".jpg") || lower.ends_with(".jpeg") ||
                            lower.ends_with(".gif") || lower.ends_with(".webp");
        // 1980-01-01 00:00:00, the earliest DOS date: time 0, date (0 << 9) | (1 << 5) | 1.
        const zip_int32_t method = stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
        // The fixed time keeps the clock out of the archive. The upper 16 bits of the attributes
        // hold the Unix mode, here a regular file with permissions 644.
        if (zip_set_file_compression(archive, i, method, stored ? 0 : kDeflateLevel) < 0 ||
            zip_file_set_dostime(archive, i, 0, 0x21, 0) < 0 ||
            zip_file_set_external_attributes(archive, i, 0, ZIP_OPSYS_UNIX, 0100644u << 16) < 0)
            return fail();
    }
    // The compression and writing happen in this call, so errors in them show up here. A failed
    // close leaves the archive open, which is why fail may still discard it.
    if (zip_close(archive) < 0)
        return fail();

    if (zip_source_open(buffer) < 0)
        return tl::unexpected(DocxError::zip(zip_error_strerror(zip_source_error(buffer))));
    Bytes out;
    std::uint8_t chunk[65536];
    for (;;) {
        // A read returns the number of bytes, zero at the end or a negative value on error, and
        // may fill only part of the chunk.
        const zip_int64_t n = zip_source_read(buffer, chunk, sizeof chunk);
        if (n < 0) {
            DocxError failure = DocxError::zip(zip_error_strerror(zip_source_error(buffer)));
            zip_source_close(buffer);
            return tl::unexpected(std::move(failure));
        }
        if (n == 0)
            break;
        out.insert(out.end(), chunk, chunk + n);
    }
    zip_source_close(buffer);
    return out;
}

Result<Bytes> write_docx(const doc::Document& document, DocxKind kind)
{
    auto parts = TRY(write_story(document, kind));
    return pack_parts(parts);
}

// The package is complete in memory before the path is touched, so a failure while building it
// leaves an existing file as it was. Such a failure is reported as a file error of kind Other with
// the original message.
base::FileResult<void> save_docx(const doc::Document& document, std::string_view path, DocxKind kind)
{
    auto bytes = write_docx(document, kind);
    if (!bytes)
        return tl::unexpected(base::FileError(base::FileErrorKind::Other, bytes.error().message()));
    return base::atomic_save(path, *bytes);
}

}
