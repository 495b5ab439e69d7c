/*
 * Turns a parsed Word 2003 XML tree into the named parts of a DOCX package held in memory.
 * Pictures are collected first, then the body, styles and lists are converted, and along the way
 * the shared Context gathers notes, comments, headers, footers and relationships. Those gathered
 * pieces are written out as parts afterwards. The order matters: a part's relationships are
 * written only once everything that adds to them has run, and the content types come last because
 * they describe what was produced.
 */
#include "docx/package/word2003_read.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/props/wordml_names.h"
#include "docx/package/word2003_convert.h"
#include "docx/package/word2003_namespaces.h"
#include "docx/package/word2003_read_internal.h"
#include "docx/write/write_rels.h"
#include "docx/xml.h"

#include <algorithm>
#include <array>
#include <memory>
#include <set>
#include <string>

namespace calvera::docx {

using namespace word2003_detail;

namespace {

// The namespace declarations of a package's root element, as a converted tree carries them.
xml::XmlList<XmlAttr> namespace_attr_list()
{
    auto declared = root_namespace_attrs();
    xml::XmlList<XmlAttr> attrs;
    attrs.reserve(declared.size());
    for (auto& [key, value] : declared)
        attrs.emplace_back(XmlName(key), std::move(value));
    return attrs;
}

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Ties the three 2003 namespaces to the prefixes that the conversion code compares against, as in
// "w:sectPr", "wx:sect" and "aml:annotation".
const std::array<XmlNamespace, 3> kWordMl2003Prefixes = {{
    {"w", kWordMl2003Namespace},
    {"wx", kWordMl2003AuxNamespace},
    {"aml", kAmlNamespace},
}};

// Stores the text as immutable shared bytes. A second call with the same name replaces the first
// part.
void put_part(Context& context, const std::string& name, std::string text)
{
    context.parts[name] = std::make_shared<const std::vector<std::uint8_t>>(text.begin(), text.end());
}

void put_xml_part(Context& context, const std::string& name, const XmlNode& root)
{
    std::string text(kDeclaration);
    write_xml_tree(root, text);
    put_part(context, name, std::move(text));
}

XmlNode story_root(std::string_view name, std::vector<XmlChild> children)
{
    XmlNode root{.name = XmlName(name), .attrs = namespace_attr_list()};
    root.children = std::move(children);
    return root;
}

// The list number picks one part's relationships: 0 is the document, 1 footnotes, 2 endnotes, 3
// comments, and from kFirstStoryList on there is one for each header or footer. A part without
// relationships gets no .rels file.
void put_relationships(Context& context, std::size_t list, std::string_view file)
{
    if (list < context.rels.size() && !context.rels[list].empty())
        put_part(context, "word/_rels/" + std::string(file) + ".rels", write_relationships_part(context.rels[list]));
}

// Properties that are absent, or blank after trimming, are left out, so the result may be a root
// element with no content. The output follows the order of the table, not that of the source.
std::string core_properties(const XmlNode& props)
{
    std::string out(kDeclaration);
    xml_start_tag(out, "cp:coreProperties",
                  {{"xmlns:cp", "http://schemas.openxmlformats.org/package/2006/metadata/core-properties"},
                   {"xmlns:dc", "http://purl.org/dc/elements/1.1/"},
                   {"xmlns:dcterms", "http://purl.org/dc/terms/"}});
    constexpr std::pair<std::string_view, std::string_view> kProperties[] = {
        {"o:Title", "dc:title"},           {"o:Subject", "dc:subject"},          {"o:Author", "dc:creator"},
        {"o:Keywords", "cp:keywords"},     {"o:Description", "dc:description"},  {"o:LastAuthor", "cp:lastModifiedBy"},
        {"o:Revision", "cp:revision"},     {"o:Category", "cp:category"},        {"o:Created", "dcterms:created"},
        {"o:LastSaved", "dcterms:modified"},
    };
    for (const auto& [source, target] : kProperties)
        if (const XmlNode* e = props.child(source)) {
            const std::string text = e->text();
            const std::string_view trimmed = base::trim_whitespace(text);
            if (!trimmed.empty())
                xml_text_element(out, target, {}, trimmed);
        }
    xml_end_tag(out, "cp:coreProperties");
    return out;
}

std::string_view picture_content_type(std::string_view extension)
{
    if (extension == "png")
        return "image/png";
    if (extension == "jpeg" || extension == "jpg")
        return "image/jpeg";
    if (extension == "gif")
        return "image/gif";
    if (extension == "bmp")
        return "image/bmp";
    if (extension == "emf")
        return "image/x-emf";
    if (extension == "wmf")
        return "image/x-wmf";
    return "application/octet-stream";
}

// Reads context.pictures, context.overrides and context.parts, so it gives a complete answer only
// after all of those have been filled.
std::string content_types(const Context& context)
{
    std::string out(kDeclaration);
    xml_start_tag(out, "Types", {{"xmlns", "http://schemas.openxmlformats.org/package/2006/content-types"}});
    xml_empty_tag(out, "Default",
                  {{"Extension", "rels"}, {"ContentType", "application/vnd.openxmlformats-package.relationships+xml"}});
    xml_empty_tag(out, "Default", {{"Extension", "xml"}, {"ContentType", "application/xml"}});
    // A set, because a package may declare a default type only once per extension: two PNG
    // pictures must still give a single entry.
    std::set<std::string> extensions;
    for (const auto& [name, target] : context.pictures)
        extensions.insert(target.substr(target.rfind('.') + 1));
    for (const auto& extension : extensions)
        xml_empty_tag(out, "Default", {{"Extension", extension}, {"ContentType", picture_content_type(extension)}});
    xml_empty_tag(out, "Override",
                  {{"PartName", "/word/document.xml"},
                   {"ContentType", "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"}});
    // The stored word completes the type, so "footnotes" yields a type ending in
    // "wordprocessingml.footnotes+xml". Part names here start with a slash, unlike the keys of
    // context.parts.
    for (const auto& [part, word] : context.overrides) {
        const std::string type = "application/vnd.openxmlformats-officedocument.wordprocessingml." + word + "+xml";
        xml_empty_tag(out, "Override", {{"PartName", part}, {"ContentType", type}});
    }
    if (context.parts.contains("docProps/core.xml"))
        xml_empty_tag(out, "Override",
                      {{"PartName", "/docProps/core.xml"},
                       {"ContentType", "application/vnd.openxmlformats-package.core-properties+xml"}});
    xml_end_tag(out, "Types");
    return out;
}

}


// Parse errors, a wrong root and picture errors return early through TRY or the check on the root
// name; no partly built package is handed back.
Result<PartTable> read_wordml2003(std::span<const std::uint8_t> bytes)
{
    const XmlNode root = TRY(parse_xml(bytes, kWordMl2003Prefixes));
    if (root.name != w::kWordDocument)
        return tl::make_unexpected(DocxError::not_word("root element is " + root.name));

    Context context;
    // Must come before any conversion, because a v:imagedata finds its picture by looking up its
    // src in context.pictures.
    TRY(collect_bin_data(context, root, 0));

    std::vector<XmlChild> body;
    if (const XmlNode* body_element = root.child(w::kBody))
        body = convert_children(context, *body_element, 0, 0);
    // Word 2003 closes every section with a w:sectPr; only the body's last one is the final
    // section's, and DOCX wants it as the body's last child.
    const auto is_sect_pr = [](const XmlChild& c) { return c.element() && c.element()->name == w::kSectPr; };
    // Searches from the back for the last section among the body's direct children. Section
    // properties inside a paragraph are not direct children, so they stay where they are.
    if (const auto last = std::find_if(body.rbegin(), body.rend(), is_sect_pr); last != body.rend()) {
        XmlChild kept = std::move(*last);
        // std::next(last).base() is the forward iterator to the very element that last refers to.
        // The slot is erased before erase_if runs, so the predicate never inspects a moved-from
        // node. Children p, sectPr, p, sectPr end up as p, p and the second sectPr.
        body.erase(std::next(last).base());
        std::erase_if(body, is_sect_pr);
        body.push_back(std::move(kept));
    }
    XmlNode document{.name = w::kDocument, .attrs = namespace_attr_list()};
    XmlNode body_node{.name = w::kBody};
    body_node.children = std::move(body);
    document.children.emplace_back(std::move(body_node));

    std::vector<XmlChild> styles;
    // The default fonts become w:docDefaults, wrapped as w:rPrDefault, w:rPr and w:rFonts. They go
    // in ahead of the styles because DOCX expects w:docDefaults first in the styles part.
    if (const XmlNode* fonts = root.child(w::kFonts))
        if (const XmlNode* defaults = fonts->child(w::kDefaultFonts)) {
            XmlNode r_pr{.name = w::kRPr};
            r_pr.children.emplace_back(XmlNode{.name = w::kRFonts, .attrs = converted_attrs(*defaults)});
            XmlNode r_pr_default{.name = w::kRPrDefault};
            r_pr_default.children.emplace_back(std::move(r_pr));
            XmlNode doc_defaults{.name = w::kDocDefaults};
            doc_defaults.children.emplace_back(std::move(r_pr_default));
            styles.emplace_back(std::move(doc_defaults));
        }
    // Only w:style children are taken over. They start at depth 2, their real depth below the
    // root, so the nesting limit counts them correctly.
    if (const XmlNode* style_sheet = root.child(w::kStyles))
        for (const auto& child : style_sheet->children)
            if (const XmlNode* style = child.element(); style && style->name == w::kStyle)
                for (auto& node : convert_element(context, *style, 0, 2))
                    styles.push_back(std::move(node));
    // Written even when there are no styles, so the relationship and the content type added below
    // always have a part to point to.
    put_xml_part(context, "word/styles.xml", story_root(w::kStyles, std::move(styles)));
    (void)context.rels[0].add(rel_type("styles"), "styles.xml");
    context.overrides.emplace_back("/word/styles.xml", "styles");

    if (const XmlNode* lists = root.child(w::kLists)) {
        put_xml_part(context, "word/numbering.xml", story_root(w::kNumbering, convert_lists(context, *lists)));
        (void)context.rels[0].add(rel_type("numbering"), "numbering.xml");
        context.overrides.emplace_back("/word/numbering.xml", "numbering");
    }

    // These vectors were filled while the body, styles and lists were converted, so this step has
    // to follow all three. The list number must match the one the converter used for that kind of
    // content, or its links and pictures would be looked up in the wrong .rels file.
    const struct {
        std::vector<XmlChild>* notes;
        std::string_view word;
        std::string_view root;
        std::size_t list;
    } note_parts[] = {
        {&context.footnotes, "footnotes", w::kFootnotes, 1},
        {&context.endnotes, "endnotes", w::kEndnotes, 2},
        {&context.comments, "comments", w::kComments, 3},
    };
    for (const auto& part : note_parts) {
        if (part.notes->empty())
            continue;
        const std::string file = std::string(part.word) + ".xml";
        put_xml_part(context, "word/" + file, story_root(part.root, std::move(*part.notes)));
        put_relationships(context, part.list, file);
        (void)context.rels[0].add(rel_type(part.word), file);
        context.overrides.emplace_back("/word/" + file, std::string(part.word));
    }

    // The relationship from the document to a header or footer was already added when its section
    // was converted, so only the part, its own relationships and its content type remain. Story i
    // owns the list kFirstStoryList + i.
    for (std::size_t i = 0; i < context.stories.size(); ++i) {
        StoryRecord& story = context.stories[i];
        put_xml_part(context, "word/" + story.file, story_root(story.root, std::move(story.children)));
        put_relationships(context, kFirstStoryList + i, story.file);
        context.overrides.emplace_back("/word/" + story.file, story.root == w::kFtr ? "footer" : "header");
    }

    put_xml_part(context, "word/document.xml", document);
    // List 0 is written this late because styles, numbering and the notes each add an entry to it
    // above; written earlier, the file would lack them.
    put_relationships(context, 0, "document.xml");

    RelationshipRegistry package_rels;
    (void)package_rels.add(rel_type("officeDocument"), "word/document.xml");
    // The core properties part exists only if the source has o:DocumentProperties, and
    // content_types checks for that part by name.
    if (const XmlNode* props = root.child("o:DocumentProperties")) {
        put_part(context, "docProps/core.xml", core_properties(*props));
        (void)package_rels.add("http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
                               "docProps/core.xml");
    }
    put_part(context, "_rels/.rels", write_relationships_part(package_rels));
    put_part(context, "[Content_Types].xml", content_types(context));
    return std::move(context.parts);
}

}
