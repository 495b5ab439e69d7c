/*
 * Converts a DOCX package into a single WordprocessingML 2003 XML file. write_wordml2003 builds
 * the parts and passes them to wordml2003_from_package, which finds the main part through its
 * relationships, loads notes, comments, styles and numbering, and assembles the root element. One
 * WordMlContext is shared by the body, list and style conversions, and its notes and comments are
 * filled before the first of these. The body is converted first but placed last, after properties,
 * fonts, lists, styles and settings.
 */
#include "docx/package/word2003_write.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/props/wordml_names.h"
#include "docx/package/entry_points.h"
#include "docx/package/package.h"
#include "docx/package/word2003_convert.h"
#include "docx/package/word2003_names.h"
#include "docx/write/write_docx.h"

#include <algorithm>
#include <memory>
#include <string>

namespace calvera::docx {

namespace {

constexpr std::string_view kRelBase = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
// The mso-application instruction is what lets Windows associate a plain .xml file with Word.
constexpr std::string_view kProlog =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<?mso-application progid=\"Word.Document\"?>\n";

std::string rel_type(std::string_view last) { return std::string(kRelBase) + std::string(last); }

// Follows child names downwards and gives null as soon as one step is missing. A null start is
// accepted too, so callers need not test for absent defaults first.
const XmlNode* path(const XmlNode* node, std::initializer_list<std::string_view> names)
{
    for (const auto name : names) {
        if (!node)
            return nullptr;
        node = node->child(name);
    }
    return node;
}

// Copies the container's properties except w:rFonts, which wordml2003_from_package writes
// separately as the document's default fonts. A null container gives an empty list, and
// merge_default_properties then does nothing.
std::vector<XmlNode> default_properties(const XmlNode* container)
{
    std::vector<XmlNode> out;
    if (!container)
        return out;
    for (const auto& child : container->children)
        if (const XmlNode* e = child.element(); e && e->name != w::kRFonts)
            out.push_back(*e);
    return out;
}

XmlNode text_element(std::string_view name, std::string_view text)
{
    XmlNode node{.name = std::string(name)};
    node.children.emplace_back(std::string(text));
    return node;
}

// Values that are blank after trimming are left out, as is a revision of 0, but the element itself
// is returned even when it has no children.
XmlNode document_properties(const doc::CoreProps& core)
{
    XmlNode props{.name = "o:DocumentProperties"};
    const auto add = [&](std::string_view name, std::string_view value) {
        const std::string_view trimmed = base::trim_whitespace(value);
        if (!trimmed.empty())
            props.children.emplace_back(text_element(name, trimmed));
    };
    add("o:Title", core.title);
    add("o:Subject", core.subject);
    add("o:Author", core.creator);
    add("o:Keywords", core.keywords);
    add("o:Description", core.description);
    add("o:LastAuthor", core.lastModifiedBy);
    if (core.revision != 0)
        add("o:Revision", std::to_string(core.revision));
    add("o:Created", core.created);
    add("o:LastSaved", core.modified);
    add("o:Category", core.category);
    return props;
}

// A missing or unknown value falls through to "Multilevel", since an empty optional equals neither
// string.
std::string_view multi_level_type(std::optional<std::string_view> value)
{
    if (value == "hybridMultilevel")
        return "HybridMultilevel";
    if (value == "singleLevel")
        return "SingleLevel";
    return "Multilevel";
}

// Two passes over the numbering put the definitions ahead of the instances whatever their order in
// the source. For example, a w:num with id 3 that refers to abstract definition 1 becomes a list
// whose ilfo is 3 and whose ilst is 1. With neither kind present the result is nullopt, so the
// caller writes no empty element.
std::optional<XmlNode> lists(WordMlContext& context, const XmlNode& numbering, std::span<const Relationship> rels)
{
    std::vector<XmlNode> definitions;
    std::vector<XmlNode> instances;
    for (const auto& child : numbering.children) {
        const XmlNode* abstract = child.element();
        if (!abstract || abstract->name != w::kAbstractNum)
            continue;
        const auto id = abstract->attr(w::kAbstractNumId);
        // Instances refer to a definition by this id, so one without it could not be reached and
        // is dropped.
        if (!id)
            continue;
        XmlNode def{.name = w::kListDef, .attrs = {{w::kListDefId, std::string(*id)}}};
        for (const auto& part : abstract->children) {
            const XmlNode* e = part.element();
            if (!e)
                continue;
            const auto val = std::string(e->attr(w::kVal).value_or(""));
            if (e->name == w::kLvl) {
                // One source element may convert to several nodes, so the results are spliced in
                // one by one.
                for (auto& node : wordml_convert_element(context, *e, rels, w::kAbstractNum, 3))
                    def.children.push_back(std::move(node));
            } else if (e->name == w::kNsid) {
                def.children.emplace_back(XmlNode{.name = w::kLsid, .attrs = {{w::kVal, val}}});
            } else if (e->name == w::kMultiLevelType) {
                def.children.emplace_back(XmlNode{
                    .name = w::kPlt, .attrs = {{w::kVal, std::string(multi_level_type(e->attr(w::kVal)))}}});
            } else if (e->name == w::kNumStyleLink) {
                def.children.emplace_back(XmlNode{.name = w::kListStyleLink, .attrs = {{w::kVal, val}}});
            }
        }
        definitions.push_back(std::move(def));
    }
    for (const auto& child : numbering.children) {
        const XmlNode* num = child.element();
        if (!num || num->name != w::kNum)
            continue;
        const auto num_id = num->attr(w::kNumId);
        // Here the abstract id is the value of a child element, while on the definition itself it
        // is an attribute.
        const auto abstract_id = num->child_val(w::kAbstractNumId);
        if (!num_id || !abstract_id)
            continue;
        XmlNode list{.name = w::kList, .attrs = {{w::kIlfo, std::string(*num_id)}}};
        list.children.emplace_back(XmlNode{.name = w::kIlst, .attrs = {{w::kVal, std::string(*abstract_id)}}});
        // Level overrides are the remaining children carried over; they follow the reference to
        // the definition.
        for (const auto& part : num->children)
            if (const XmlNode* e = part.element(); e && e->name == w::kLvlOverride)
                for (auto& node : wordml_convert_element(context, *e, rels, w::kNum, 3))
                    list.children.push_back(std::move(node));
        instances.push_back(std::move(list));
    }
    if (definitions.empty() && instances.empty())
        return std::nullopt;
    XmlNode out{.name = w::kLists};
    for (auto& def : definitions)
        out.children.emplace_back(std::move(def));
    for (auto& list : instances)
        out.children.emplace_back(std::move(list));
    return out;
}

// The spellings of a true switch are matched exactly, and an absent attribute counts as off.
bool is_on(std::optional<std::string_view> value) { return value == "true" || value == "on" || value == "1"; }

}

// Presence is judged by element name alone, so attributes of a default and of the style's own
// element are not combined. With defaults w:sz 24 and w:lang, a style that sets w:sz 28 ends up
// with w:lang followed by its own w:sz 28. An empty list of defaults returns early and creates no
// container.
void merge_default_properties(XmlNode& style, std::string_view container, std::span<const XmlNode> defaults)
{
    if (defaults.empty())
        return;
    XmlNode* target = nullptr;
    for (auto& child : style.children)
        if (XmlNode* e = child.element(); e && e->name == container) {
            target = e;
            break;
        }
    if (!target) {
        // A new container has to respect the order of a style's children. In a style holding
        // w:name, w:rPr and w:tblPr, a new w:pPr lands before w:rPr; if w:rPr were the missing one
        // it would land before w:tblPr. With no such follower it goes at the end.
        auto at = std::find_if(style.children.begin(), style.children.end(), [&](const XmlChild& child) {
            const XmlNode* e = child.element();
            if (!e)
                return false;
            // Table property containers (w:tblPr, w:trPr, w:tcPr, w:tblStylePr) follow the run and
            // paragraph ones in a style.
            return e->name.starts_with(w::kT) || (container == w::kPPr && e->name == w::kRPr);
        });
        at = style.children.insert(at, XmlChild(XmlNode{.name = std::string(container)}));
        // Taken from the iterator that insert returned, because inserting may reallocate the
        // children and invalidate earlier pointers.
        target = at->element();
    }
    std::vector<XmlChild> merged;
    for (const auto& property : defaults) {
        const bool present = std::any_of(target->children.begin(), target->children.end(), [&](const XmlChild& c) {
            const XmlNode* e = c.element();
            return e && e->name == property.name;
        });
        if (!present)
            merged.emplace_back(property);
    }
    // The style's own children are moved out after the presence tests above, which still need to
    // read them.
    for (auto& child : target->children)
        merged.push_back(std::move(child));
    target->children = std::move(merged);
}

Result<std::vector<std::uint8_t>> write_wordml2003(const doc::Document& document)
{
    // The built parts are moved rather than copied into the shared table, so their bytes are not
    // held twice. document.core must be set, as it is dereferenced for the call below.
    DocxParts built = TRY(write_story(document, DocxKind::Document));
    PartTable parts;
    for (auto& part : built)
        parts.emplace(std::move(part.name), std::make_shared<const std::vector<std::uint8_t>>(std::move(part.bytes)));
    built.clear();
    return wordml2003_from_package(parts, *document.core);
}

Result<std::vector<std::uint8_t>> wordml2003_from_package(const PartTable& parts, const doc::CoreProps& core)
{
    std::string main_part = "word/document.xml";
    // The first officeDocument relationship settles the search. If its target is not among the
    // parts, the conventional name above stays in force.
    for (const auto& rel : read_relationships(parts, "")) {
        if (!rel_type_matches(rel.rel_type, rel_type("officeDocument")))
            continue;
        if (find_part(parts, rel.target))
            main_part = rel.target;
        break;
    }
    // Read after the main part is settled, since the notes, styles, numbering and links below are
    // resolved against that part's relationships.
    const auto main_rels = read_relationships(parts, main_part);

    WordMlContext context{.parts = &parts};
    // The converter receives notes and comments through the context, so they must be in place
    // before the body is converted.
    context.footnotes = collect_related_notes(main_rels, parts, rel_type("footnotes"), w::kFootnote);
    context.endnotes = collect_related_notes(main_rels, parts, rel_type("endnotes"), w::kEndnote);
    context.comments = collect_related_notes(main_rels, parts, rel_type("comments"), w::kComment);
    const auto styles = find_related_xml(main_rels, parts, rel_type("styles"));
    const auto numbering = find_related_xml(main_rels, parts, rel_type("numbering"));

    std::vector<XmlChild> body;
    // A missing main part, or one without w:body, leaves the body empty and the output is still
    // written; a main part that does not parse ends the conversion with its error.
    if (const base::Bytes* main = find_part(parts, main_part); main && *main) {
        const XmlNode root = TRY(parse_xml(std::span<const std::uint8_t>(**main)));
        if (const XmlNode* body_element = root.child(w::kBody))
            body = wordml_convert_children(context, *body_element, main_rels, w::kBody, 1);
    }

    // The root declares the namespace prefixes for the whole file. Its xml:space="preserve" is
    // inherited by the elements below, so spaces at the edges of text runs survive.
    XmlNode word{.name = w::kWordDocument,
                 .attrs = {{"xmlns:w", std::string(kWordMl2003Namespace)},
                           {"xmlns:wx", std::string(kWordMl2003AuxNamespace)},
                           {"xmlns:o", "urn:schemas-microsoft-com:office:office"},
                           {"xmlns:v", "urn:schemas-microsoft-com:vml"},
                           {"xmlns:w10", "urn:schemas-microsoft-com:office:word"},
                           {"xmlns:aml", std::string(kAmlNamespace)},
                           {w::kMacrosPresent, "no"},
                           {w::kEmbeddedObjPresent, "no"},
                           {w::kOcxPresent, "no"},
                           {"xml:space", "preserve"}}};
    word.children.emplace_back(document_properties(core));

    const XmlNode* defaults = styles ? styles->child(w::kDocDefaults) : nullptr;
    // The default fonts get an element of their own here, which is why default_properties skips
    // them; without attributes nothing is written.
    if (const XmlNode* fonts = path(defaults, {w::kRPrDefault, w::kRPr, w::kRFonts})) {
        auto attrs = wordml_attributes(*fonts);
        if (!attrs.empty()) {
            XmlNode fonts_element{.name = w::kFonts};
            fonts_element.children.emplace_back(XmlNode{.name = w::kDefaultFonts, .attrs = std::move(attrs)});
            word.children.emplace_back(std::move(fonts_element));
        }
    }
    if (numbering)
        if (auto made = lists(context, *numbering, main_rels))
            word.children.emplace_back(std::move(*made));

    // Written even when the package has no styles, in which case it stays empty.
    XmlNode style_sheet{.name = w::kStyles};
    if (styles) {
        const auto paragraph_defaults = default_properties(path(defaults, {w::kPPrDefault, w::kPPr}));
        const auto run_defaults = default_properties(path(defaults, {w::kRPrDefault, w::kRPr}));
        for (const auto& child : styles->children) {
            const XmlNode* style = child.element();
            if (!style || style->name != w::kStyle)
                continue;
            // The parsed styles are read-only here, so defaults are merged into a copy.
            XmlNode copy = *style;
            // The document defaults are folded into the default paragraph style alone; other
            // styles are converted with just the properties they state.
            if (copy.attr(w::kType) == "paragraph" && is_on(copy.attr(w::kDefault))) {
                merge_default_properties(copy, w::kPPr, paragraph_defaults);
                merge_default_properties(copy, w::kRPr, run_defaults);
            }
            for (auto& node : wordml_convert_element(context, copy, main_rels, w::kStyles, 2))
                style_sheet.children.push_back(std::move(node));
        }
    }
    word.children.emplace_back(std::move(style_sheet));

    XmlNode settings{.name = w::kDocPr};
    settings.children.emplace_back(XmlNode{.name = w::kView, .attrs = {{w::kVal, "print"}}});
    settings.children.emplace_back(XmlNode{.name = w::kZoom, .attrs = {{w::kPercent, "100"}}});
    word.children.emplace_back(std::move(settings));

    // The converted body goes into one wx:sect wrapper inside w:body.
    XmlNode sect{.name = "wx:sect"};
    sect.children = std::move(body);
    XmlNode body_element{.name = w::kBody};
    body_element.children.emplace_back(std::move(sect));
    word.children.emplace_back(std::move(body_element));

    std::string out(kProlog);
    out += word.to_xml();
    return std::vector<std::uint8_t>(out.begin(), out.end());
}

}
