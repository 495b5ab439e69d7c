/*
 * Converts a single-file Word 2003 XML document into the part table of a DOCX package, held in
 * memory. read_wordml2003 parses the tree, stores the embedded pictures first, then lets Converter
 * rewrite the body, styles and lists node by node. Context is the state these steps share: during
 * conversion, notes, comments, headers and footers are moved out into their own lists, and
 * relationships are added to the registry of the part that will hold the reference. Those lists
 * and registries are written only after converting ends, and the content types last, since they
 * describe what was stored.
 */
#include "docx/word2003_read.h"

#include "base/base64.h"
#include "base/try.h"
#include "base/utf8.h"
#include "docx/entry_points.h"
#include "docx/warnings.h"
#include "docx/word2003_convert.h"
#include "docx/word2003_write.h"
#include "docx/write_rels.h"
#include "docx/xml.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <memory>
#include <set>
#include <string>

namespace calvera::docx {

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

constexpr std::string_view kRelBase = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
// Relationship registries are indexed by part: 0 is the document, 1 footnotes, 2 endnotes, 3
// comments, and header or footer number p, counted from 0, uses 4 + p. The "list" arguments below
// are such indexes.
constexpr std::size_t kFirstStoryList = 4;

// The element tests below match on these prefixes, so they have to stay w, wx and aml.
const std::array<XmlNamespace, 3> kWordMl2003Prefixes = {{
    {"w", kWordMl2003Namespace},
    {"wx", kWordMl2003AuxNamespace},
    {"aml", kAmlNamespace},
}};

std::string rel_type(std::string_view last) { return std::string(kRelBase) + std::string(last); }

// A header or footer lifted out of its section; file is relative to word/, as relationships of the
// document need it.
struct StoryRecord {
    std::string file;
    std::string root;  // "w:hdr" or "w:ftr"
    std::vector<XmlChild> children;
};

// rels grows together with stories, one registry for each record, which keeps index 4 + p valid.
// story_count covers comments, notes, headers and footers together against one limit.
struct Context {
    std::vector<RelationshipRegistry> rels = std::vector<RelationshipRegistry>(kFirstStoryList);
    std::vector<XmlChild> footnotes;
    std::vector<XmlChild> endnotes;
    std::vector<XmlChild> comments;
    std::vector<StoryRecord> stories;
    std::map<std::string, std::string, std::less<>> pictures;  // w:name to "media/image{n}.{ext}"
    PartTable parts;
    std::int64_t next_note = 1;
    std::int64_t story_count = 0;
    std::uint64_t picture_bytes = 0;
    std::vector<std::pair<std::string, std::string>> overrides;  // part name, content type word
};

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

bool is_ascii_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

bool starts_with_bytes(const std::vector<std::uint8_t>& data, std::string_view prefix, std::size_t at = 0)
{
    // The first test keeps the subtraction from wrapping when the offset lies beyond the data.
    if (data.size() < at || prefix.size() > data.size() - at)
        return false;
    return std::equal(prefix.begin(), prefix.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

// The bytes decide before the name does, so a PNG called "x.gif" still ends up as png. The result
// becomes part of a package path and an entry in the content types.
std::string picture_extension(const std::vector<std::uint8_t>& data, std::string_view name)
{
    if (starts_with_bytes(data, "\x89PNG"))
        return "png";
    if (starts_with_bytes(data, "\xFF\xD8"))
        return "jpeg";
    if (starts_with_bytes(data, "GIF8"))
        return "gif";
    if (starts_with_bytes(data, "BM"))
        return "bmp";
    // The marker sits at offset 40 and is four bytes long, hence the minimum of 44.
    if (data.size() >= 44 && starts_with_bytes(data, " EMF", 40))
        return "emf";
    if (data.size() >= 4) {
        // Assembled from the low byte up, whatever the byte order of the machine: D7 CD C6 9A
        // reads as 0x9AC6CDD7.
        const std::uint32_t word = static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
                                   static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
        if (word == 0x9AC6CDD7 || word == 0x00090001)
            return "wmf";
    }
    // A name such as "wordml://03000001.png" usually says what the bytes are when they do not.
    const auto dot = name.rfind('.');
    if (dot != std::string_view::npos) {
        const std::string_view ext = name.substr(dot + 1);
        const bool plain = !ext.empty() && ext.size() <= 5 && std::all_of(ext.begin(), ext.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        });
        // Short and alphanumeric only, because the text goes into a part name. rels and xml are
        // left out as content_types declares those two itself.
        if (plain && ext != "rels" && ext != "xml")
            return std::string(ext);
    }
    return "bin";
}

// Stores one w:binData as a media part and records its name for link_picture. The first picture of
// a name wins; later ones, and those past the count limit, are passed over quietly. Bad base64
// skips the picture with a warning, whereas exceeding a size limit fails the whole read.
[[nodiscard]] Result<void> collect_picture(Context& context, const XmlNode& bin)
{
    const auto name = bin.attr("w:name");
    if (!name || context.pictures.contains(*name) || context.pictures.size() >= kMaxWordMlPictures)
        return {};
    // The characters are counted before any are copied, so oversized text is refused without
    // allocating for it.
    std::size_t length = 0;
    for (const auto& child : bin.children)
        if (const std::string* text = child.text())
            length += static_cast<std::size_t>(std::count_if(text->begin(), text->end(), [](char c) { return !is_ascii_space(c); }));
    if (length > kMaxWordMlPictureText)
        return tl::make_unexpected(DocxError::limit("picture " + std::string(*name) + " is larger than the size limit"));
    std::string text;
    text.reserve(length);
    for (const auto& child : bin.children)
        if (const std::string* piece = child.text())
            for (const char c : *piece)
                if (!is_ascii_space(c))
                    text += c;
    // Padding is removed and declared optional, which makes "QUI=" and "QUI" decode alike to "AB".
    while (!text.empty() && text.back() == '=')
        text.pop_back();
    auto decoded = base::base64_decode(text, base::Base64Padding::Optional);
    if (!decoded) {
        warn(kWordMl2003LogTarget, "wordml2003: skipping picture " + std::string(*name) + ": invalid base64");
        return {};
    }
    const std::uint64_t size = decoded->size();
    // The sum sticks at the maximum instead of wrapping to a small number that would pass the
    // limit test.
    context.picture_bytes = size > std::numeric_limits<std::uint64_t>::max() - context.picture_bytes
                                ? std::numeric_limits<std::uint64_t>::max()
                                : context.picture_bytes + size;
    if (context.picture_bytes > kMaxWordMlPictureBytes)
        return tl::make_unexpected(DocxError::limit("pictures larger than the size limit"));
    // The number comes from the pictures stored so far, so a skipped one leaves no gap. The target
    // is relative to word/: media/image1.png names the part word/media/image1.png.
    const std::string target = "media/image" + std::to_string(context.pictures.size() + 1) + "." +
                               picture_extension(*decoded, *name);
    context.parts["word/" + target] = std::make_shared<const std::vector<std::uint8_t>>(std::move(*decoded));
    context.pictures.emplace(std::string(*name), target);
    return {};
}

// Runs over the whole tree before anything is converted, because a v:imagedata may come before the
// w:binData it names. Elements nested too deep are left out without an error.
[[nodiscard]] Result<void> collect_bin_data(Context& context, const XmlNode& node, std::size_t depth)
{
    if (depth > kMaxXmlWalkDepth)
        return {};
    for (const auto& child : node.children) {
        const XmlNode* element = child.element();
        if (!element)
            continue;
        if (element->name == "w:binData")
            TRY(collect_picture(context, *element));
        else
            TRY(collect_bin_data(context, *element, depth + 1));
    }
    return {};
}

// Decides which names survive into DOCX: those without a prefix, xml: ones and the prefixes in
// kNamespaces.
bool passes(std::string_view name)
{
    const auto colon = name.find(':');
    if (colon == std::string_view::npos)
        return true;
    const std::string_view prefix = name.substr(0, colon);
    if (prefix == "xml")
        return true;
    return std::any_of(kNamespaces.begin(), kNamespaces.end(), [&](const XmlNamespace& ns) { return ns.prefix == prefix; });
}

// Hyphenated names become camel case: "w:before-autospacing" turns into "w:beforeAutospacing", as
// the hyphen is dropped and the next letter raised. The three names compared first have no hyphen
// to go by, so they are mapped by hand.
std::string mapped_name(std::string_view name)
{
    if (!name.starts_with("w:"))
        return std::string(name);
    if (name == "w:vmerge")
        return "w:vMerge";
    if (name == "w:hmerge")
        return "w:hMerge";
    if (name == "w:fareast")
        return "w:eastAsia";
    std::string out = "w:";
    bool upper = false;
    for (const char c : name.substr(2)) {
        if (c == '-') {
            upper = true;
            continue;
        }
        out += upper ? base::ascii_upper(c) : c;
        upper = false;
    }
    return out;
}

std::vector<XmlAttr> converted_attrs(const XmlNode& element)
{
    std::vector<XmlAttr> out;
    for (const auto& [key, value] : element.attrs)
        if (passes(key))
            out.emplace_back(mapped_name(key), value);
    return out;
}

// Gives the id as it was written if it is an integer that fits 64 bits, otherwise "0". Start and
// end markers convert their ids alike, so they still pair up.
std::string annotation_id(const XmlNode& annotation)
{
    const auto id = annotation.attr("aml:id");
    if (!id || id->empty())
        return "0";
    std::string_view digits = *id;
    if (digits.front() == '+' || digits.front() == '-')
        digits.remove_prefix(1);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return "0";
    // from_chars takes no leading "+"; the sign does not change whether the magnitude fits, except
    // for the one extra negative value.
    std::int64_t value = 0;
    const std::string signed_text = id->front() == '-' ? std::string(*id) : std::string(digits);
    const auto [end, ec] = std::from_chars(signed_text.data(), signed_text.data() + signed_text.size(), value);
    if (ec != std::errc() || end != signed_text.data() + signed_text.size())
        return "0";
    // The parsed value served only as a range check; the original text is returned, so "007" stays
    // "007".
    return std::string(*id);
}

std::string_view number_format(const XmlNode& nfc)
{
    const auto val = nfc.attr("w:val");
    if (!val)
        return "decimal";
    std::string_view text = base::trim_whitespace(*val);
    // from_chars accepts no plus sign for itself. A minus sign is left in and makes the unsigned
    // parse fail, so "-1" ends as decimal.
    if (text.starts_with('+'))
        text.remove_prefix(1);
    std::uint32_t code = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), code);
    // The end test refuses trailing characters: "23" is a bullet but "23x" falls back to decimal.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return "decimal";
    switch (code) {
    case 1: return "upperRoman";
    case 2: return "lowerRoman";
    case 3: return "upperLetter";
    case 4: return "lowerLetter";
    case 5: return "ordinal";
    case 6: return "cardinalText";
    case 7: return "ordinalText";
    case 9: return "chicago";
    case 14:
    case 19: return "decimalFullWidth";
    case 15: return "decimalHalfWidth";
    case 18: return "decimalEnclosedCircle";
    case 22: return "decimalZero";
    case 23: return "bullet";
    case 24: return "ganada";
    case 25: return "chosung";
    case 26: return "decimalEnclosedFullstop";
    case 27: return "decimalEnclosedParen";
    case 255: return "none";
    default: return "decimal";
    }
}

// Filled by emplace_back because a braced list would copy the node with its subtree.
std::vector<XmlChild> one(XmlNode node)
{
    std::vector<XmlChild> out;
    out.emplace_back(std::move(node));
    return out;
}

// Stops at the maximum, as signed overflow would be undefined.
void grow(std::int64_t& counter)
{
    if (counter < std::numeric_limits<std::int64_t>::max())
        ++counter;
}

// Rewrites nodes into their DOCX form. children and element call each other down the tree; list
// names the registry that receives relationships made on the way, and depth bounds the recursion.
// Content moved to another part must be converted with that part's list, or its ids would point
// into the wrong .rels file.
class Converter {
public:
    explicit Converter(Context& context) : m_context(context) {}

    std::vector<XmlChild> children(const XmlNode& element, std::size_t list, std::size_t depth)
    {
        std::vector<XmlChild> out;
        for (const auto& child : element.children) {
            if (const std::string* text = child.text()) {
                out.emplace_back(*text);
                continue;
            }
            // One source element can yield no node, one or several, and they are spliced in at its
            // place.
            for (auto& node : this->element(*child.element(), list, depth + 1))
                out.push_back(std::move(node));
        }
        return out;
    }

    std::vector<XmlChild> element(const XmlNode& e, std::size_t list, std::size_t depth)
    {
        // An element beyond the limit is dropped with all it contains.
        if (depth > kMaxWordMlDepth)
            return {};
        const std::string_view name = e.name;
        // These wrappers vanish and their content moves up: a w:p inside wx:sect becomes a direct
        // child of w:body. The tests by name must stay ahead of the passes() filter, which could
        // otherwise discard such elements.
        if (name == "wx:sect" || name == "wx:sub-section" || name == "wx:pBdrGroup")
            return children(e, list, depth);
        // Fonts, styles, lists and picture data are taken from the root by read_wordml2003, so
        // they are not repeated here; the others are not carried over.
        if (name == "w:fonts" || name == "w:docPr" || name == "w:lists" || name == "w:styles" ||
            name == "w:binData" || name == "w:latentStyles" || name == "w:versionOfBuiltInStyleNames")
            return {};
        if (name == "aml:annotation")
            return annotation(e, list, depth);
        if (name == "w:footnote" || name == "w:endnote")
            return note(e, depth, name == "w:footnote");
        if (name == "w:sectPr")
            return section(e, list, depth);
        if (name == "w:hlink")
            return hyperlink(e, list, depth);
        if (name == "w:listPr")
            return one(list_reference(e));
        if (name == "w:nfc")
            return one(XmlNode{.name = "w:numFmt", .attrs = {{"w:val", std::string(number_format(e))}}});
        if (!passes(name))
            return {};
        XmlNode out{.name = mapped_name(name), .attrs = converted_attrs(e)};
        if (name == "v:imagedata")
            link_picture(out, list);
        if (name == "w:style")
            for (auto& [key, value] : out.attrs)
                if (key == "w:default" && value == "on")
                    value = "1";
        out.children = children(e, list, depth);
        return one(std::move(out));
    }

    // Two passes, since DOCX expects all w:abstractNum elements before the first w:num. A
    // w:listDef without an id, or a w:list missing either of its two ids, cannot be linked and is
    // left out.
    std::vector<XmlChild> lists(const XmlNode& lists)
    {
        std::vector<XmlChild> out;
        for (const auto& child : lists.children) {
            const XmlNode* def = child.element();
            if (!def || def->name != "w:listDef")
                continue;
            const auto id = def->attr("w:listDefId");
            if (!id)
                continue;
            XmlNode abstract{.name = "w:abstractNum", .attrs = {{"w:abstractNumId", std::string(*id)}}};
            for (const auto& part : def->children) {
                const XmlNode* e = part.element();
                if (!e)
                    continue;
                const std::string val(e->attr("w:val").value_or(""));
                if (e->name == "w:lsid") {
                    abstract.children.emplace_back(XmlNode{.name = "w:nsid", .attrs = {{"w:val", val}}});
                } else if (e->name == "w:plt") {
                    const std::string_view type = val == "HybridMultilevel" ? "hybridMultilevel"
                                                  : val == "SingleLevel"    ? "singleLevel"
                                                                            : "multilevel";
                    abstract.children.emplace_back(
                        XmlNode{.name = "w:multiLevelType", .attrs = {{"w:val", std::string(type)}}});
                } else if (e->name == "w:listStyleLink") {
                    abstract.children.emplace_back(XmlNode{.name = "w:numStyleLink", .attrs = {{"w:val", val}}});
                } else {
                    for (auto& node : element(*e, 0, 2))
                        abstract.children.push_back(std::move(node));
                }
            }
            out.emplace_back(std::move(abstract));
        }
        for (const auto& child : lists.children) {
            const XmlNode* list = child.element();
            if (!list || list->name != "w:list")
                continue;
            const auto ilfo = list->attr("w:ilfo");
            const auto ilst = list->child_val("w:ilst");
            if (!ilfo || !ilst)
                continue;
            // w:ilfo is the number that paragraphs refer to and w:ilst the definition behind it:
            // ilfo 3 with ilst 1 gives w:num 3 pointing to w:abstractNum 1.
            XmlNode num{.name = "w:num", .attrs = {{"w:numId", std::string(*ilfo)}}};
            num.children.emplace_back(XmlNode{.name = "w:abstractNumId", .attrs = {{"w:val", std::string(*ilst)}}});
            for (const auto& part : list->children)
                if (const XmlNode* e = part.element(); e && e->name == "w:lvlOverride")
                    for (auto& node : element(*e, 0, 2))
                        num.children.push_back(std::move(node));
            out.emplace_back(std::move(num));
        }
        return out;
    }

private:
    Context& m_context;

    // Once the limit is reached, callers drop the item together with its reference, so no
    // reference is left without a target.
    bool story_room() const { return m_context.story_count < kMaxWordMlStories; }

    void link_picture(XmlNode& out, std::size_t list)
    {
        // src is a view into the attributes of out, so the lookup must be over before they are
        // changed.
        const auto src = out.attr("src");
        if (!src || list >= m_context.rels.size())
            return;
        const auto it = m_context.pictures.find(*src);
        // A picture that was skipped or never embedded leaves the element as it is.
        if (it == m_context.pictures.end())
            return;
        const std::string id = m_context.rels[list].add(rel_type("image"), it->second);
        // An r:id from the source would belong to no registry here and would double the attribute.
        erase_if(out.attrs, [](const XmlAttr& a) { return a.first == "r:id"; });
        out.attrs.emplace_back("r:id", id);
    }

    std::vector<XmlChild> content_of(const XmlNode& annotation, std::size_t list, std::size_t depth)
    {
        const XmlNode* content = annotation.child("aml:content");
        return content ? children(*content, list, depth) : std::vector<XmlChild>{};
    }

    // The w:type of an aml:annotation selects what it becomes: a comment, a tracked change, or a
    // bare range or bookmark marker. An unlisted type disappears along with its content.
    std::vector<XmlChild> annotation(const XmlNode& e, std::size_t list, std::size_t depth)
    {
        const std::string id = annotation_id(e);
        std::vector<XmlAttr> common = {{"w:id", id}};
        if (const auto author = e.attr("aml:author"))
            common.emplace_back("w:author", std::string(*author));
        if (const auto date = e.attr("aml:createdate"))
            common.emplace_back("w:date", std::string(*date));
        const std::string_view type = e.attr("w:type").value_or("");
        if (type == "Word.Comment") {
            if (!story_room())
                return {};
            grow(m_context.story_count);
            XmlNode comment{.name = "w:comment", .attrs = common};
            if (const auto initials = e.attr("w:initials"))
                comment.attrs.emplace_back("w:initials", std::string(*initials));
            // The comment's content goes to the comments part, so its relationships belong to
            // registry 3; only a w:commentReference stays in the text.
            comment.children = content_of(e, 3, depth);
            m_context.comments.emplace_back(std::move(comment));
            return one(XmlNode{.name = "w:commentReference", .attrs = {{"w:id", id}}});
        }
        if (type == "Word.Deletion" || type == "Word.Insertion") {
            XmlNode change{.name = type == "Word.Deletion" ? "w:del" : "w:ins", .attrs = std::move(common)};
            change.children = content_of(e, list, depth);
            return one(std::move(change));
        }
        if (type == "Word.Comment.Start")
            return one(XmlNode{.name = "w:commentRangeStart", .attrs = {{"w:id", id}}});
        if (type == "Word.Comment.End")
            return one(XmlNode{.name = "w:commentRangeEnd", .attrs = {{"w:id", id}}});
        if (type == "Word.Bookmark.Start")
            return one(XmlNode{.name = "w:bookmarkStart",
                               .attrs = {{"w:id", id}, {"w:name", std::string(e.attr("w:name").value_or(""))}}});
        if (type == "Word.Bookmark.End")
            return one(XmlNode{.name = "w:bookmarkEnd", .attrs = {{"w:id", id}}});
        return {};
    }

    // Notes carrying a w:type, such as separators, are dropped. Footnotes and endnotes draw on one
    // counter starting at 1, so a footnote followed by an endnote gets ids 1 and 2.
    std::vector<XmlChild> note(const XmlNode& e, std::size_t depth, bool footnote)
    {
        if (e.attr("w:type") || !story_room())
            return {};
        grow(m_context.story_count);
        const std::string id = std::to_string(m_context.next_note);
        // The id is taken before the content is converted, so a note nested inside gets a
        // different one.
        grow(m_context.next_note);
        XmlNode converted{.name = e.name, .attrs = {{"w:id", id}}};
        converted.children = children(e, footnote ? 1 : 2, depth);
        (footnote ? m_context.footnotes : m_context.endnotes).emplace_back(std::move(converted));
        return one(XmlNode{.name = footnote ? "w:footnoteReference" : "w:endnoteReference", .attrs = {{"w:id", id}}});
    }

    // Splits a w:sectPr: headers and footers become stories in their own parts and leave
    // references behind. References are written ahead of the other children, the order DOCX
    // requires in w:sectPr.
    std::vector<XmlChild> section(const XmlNode& e, std::size_t list, std::size_t depth)
    {
        XmlNode out{.name = "w:sectPr", .attrs = converted_attrs(e)};
        std::vector<XmlChild> others;
        for (const auto& child : e.children) {
            const XmlNode* part = child.element();
            if (!part)
                continue;
            if (part->name != "w:hdr" && part->name != "w:ftr") {
                for (auto& node : element(*part, list, depth + 1))
                    others.push_back(std::move(node));
                continue;
            }
            if (!story_room())
                continue;
            grow(m_context.story_count);
            const bool header = part->name == "w:hdr";
            const std::string_view type_attr = part->attr("w:type").value_or("");
            const std::string_view type = type_attr == "first" ? "first" : type_attr == "even" ? "even" : "default";
            // The record and its registry are added before the content is converted, because a
            // section nested inside may add more. For the same reason the record is reached by
            // index afterwards: a reference could dangle once the vector grows.
            const std::size_t position = m_context.stories.size();
            // One count serves both kinds, so a header followed by a footer gives header1.xml and
            // footer2.xml.
            const std::string file = (header ? "header" : "footer") + std::to_string(position + 1) + ".xml";
            m_context.stories.push_back({file, part->name, {}});
            m_context.rels.emplace_back();
            auto converted = children(*part, kFirstStoryList + position, depth + 1);
            m_context.stories[position].children = std::move(converted);
            std::string id;
            // The reference lives in the part that holds the section, so its id comes from list
            // and not from the new story's registry.
            if (list < m_context.rels.size())
                id = m_context.rels[list].add(rel_type(header ? "header" : "footer"), file);
            out.children.emplace_back(XmlNode{.name = header ? "w:headerReference" : "w:footerReference",
                                              .attrs = {{"w:type", std::string(type)}, {"r:id", id}}});
        }
        for (auto& node : others)
            out.children.push_back(std::move(node));
        return one(std::move(out));
    }

    // An outside address needs an external relationship, while a bookmark is carried by w:anchor
    // alone; a link may have both.
    std::vector<XmlChild> hyperlink(const XmlNode& e, std::size_t list, std::size_t depth)
    {
        XmlNode out{.name = "w:hyperlink"};
        if (const auto dest = e.attr("w:dest"); dest && !dest->empty() && list < m_context.rels.size())
            out.attrs.emplace_back("r:id", m_context.rels[list].add(rel_type("hyperlink"), *dest, true));
        const auto copy = [&](std::string_view from, std::string_view to) {
            if (const auto value = e.attr(from))
                out.attrs.emplace_back(std::string(to), std::string(*value));
        };
        copy("w:bookmark", "w:anchor");
        copy("w:screenTip", "w:tooltip");
        copy("w:target", "w:tgtFrame");
        out.children = children(e, list, depth);
        return one(std::move(out));
    }

    // Keeps just the level and the list number, level first as DOCX orders them. The search for
    // w:ilvl goes on past one without a value.
    static XmlNode list_reference(const XmlNode& e)
    {
        XmlNode out{.name = "w:numPr"};
        for (const auto& child : e.children)
            if (const XmlNode* ilvl = child.element(); ilvl && ilvl->name == "w:ilvl")
                if (const auto val = ilvl->attr("w:val")) {
                    out.children.emplace_back(XmlNode{.name = "w:ilvl", .attrs = {{"w:val", std::string(*val)}}});
                    break;
                }
        if (const XmlNode* ilfo = e.child("w:ilfo"))
            if (const auto val = ilfo->attr("w:val"))
                out.children.emplace_back(XmlNode{.name = "w:numId", .attrs = {{"w:val", std::string(*val)}}});
        return out;
    }
};

XmlNode story_root(std::string_view name, std::vector<XmlChild> children)
{
    XmlNode root{.name = XmlName(name), .attrs = namespace_attr_list()};
    root.children = std::move(children);
    return root;
}

// A part without relationships gets no .rels file. The registry has to be complete by now, as
// later additions would not be written. Registry 4 for header1.xml becomes
// word/_rels/header1.xml.rels.
void put_relationships(Context& context, std::size_t list, std::string_view file)
{
    if (list < context.rels.size() && !context.rels[list].empty())
        put_part(context, "word/_rels/" + std::string(file) + ".rels", write_relationships_part(context.rels[list]));
}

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
            // Missing and blank properties are left out rather than written as empty elements.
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

std::string content_types(const Context& context)
{
    std::string out(kDeclaration);
    xml_start_tag(out, "Types", {{"xmlns", "http://schemas.openxmlformats.org/package/2006/content-types"}});
    xml_empty_tag(out, "Default",
                  {{"Extension", "rels"}, {"ContentType", "application/vnd.openxmlformats-package.relationships+xml"}});
    xml_empty_tag(out, "Default", {{"Extension", "xml"}, {"ContentType", "application/xml"}});
    // A set, since each extension may be declared only once however many pictures use it.
    std::set<std::string> extensions;
    for (const auto& [name, target] : context.pictures)
        extensions.insert(target.substr(target.rfind('.') + 1));
    for (const auto& extension : extensions)
        xml_empty_tag(out, "Default", {{"Extension", extension}, {"ContentType", picture_content_type(extension)}});
    xml_empty_tag(out, "Override",
                  {{"PartName", "/word/document.xml"},
                   {"ContentType", "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"}});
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

Result<PartTable> read_wordml2003(std::span<const std::uint8_t> bytes)
{
    const XmlNode root = TRY(parse_xml(bytes, kWordMl2003Prefixes));
    if (root.name != "w:wordDocument")
        return tl::make_unexpected(DocxError::not_word("root element is " + root.name));

    Context context;
    // Fills context.pictures, which link_picture consults during the conversion below.
    TRY(collect_bin_data(context, root, 0));
    Converter converter(context);

    std::vector<XmlChild> body;
    if (const XmlNode* body_element = root.child("w:body"))
        body = converter.children(*body_element, 0, 0);
    // Word 2003 closes every section with a w:sectPr; only the body's last one is the final
    // section's, and DOCX wants it as the body's last child.
    const auto is_sect_pr = [](const XmlChild& c) { return c.element() && c.element()->name == "w:sectPr"; };
    // base() of the next reverse iterator points at the same element as last. The moved-from slot
    // is erased before erase_if looks at the rest. Paragraph, w:sectPr, paragraph, w:sectPr ends
    // as two paragraphs and the final w:sectPr; those inside paragraph properties are not direct
    // children and stay.
    if (const auto last = std::find_if(body.rbegin(), body.rend(), is_sect_pr); last != body.rend()) {
        XmlChild kept = std::move(*last);
        body.erase(std::next(last).base());
        std::erase_if(body, is_sect_pr);
        body.push_back(std::move(kept));
    }
    XmlNode document{.name = "w:document", .attrs = namespace_attr_list()};
    XmlNode body_node{.name = "w:body"};
    body_node.children = std::move(body);
    document.children.emplace_back(std::move(body_node));

    std::vector<XmlChild> styles;
    // Default fonts go in first, as w:docDefaults has to precede the styles.
    if (const XmlNode* fonts = root.child("w:fonts"))
        if (const XmlNode* defaults = fonts->child("w:defaultFonts")) {
            XmlNode r_pr{.name = "w:rPr"};
            r_pr.children.emplace_back(XmlNode{.name = "w:rFonts", .attrs = converted_attrs(*defaults)});
            XmlNode r_pr_default{.name = "w:rPrDefault"};
            r_pr_default.children.emplace_back(std::move(r_pr));
            XmlNode doc_defaults{.name = "w:docDefaults"};
            doc_defaults.children.emplace_back(std::move(r_pr_default));
            styles.emplace_back(std::move(doc_defaults));
        }
    if (const XmlNode* style_sheet = root.child("w:styles"))
        for (const auto& child : style_sheet->children)
            if (const XmlNode* style = child.element(); style && style->name == "w:style")
                for (auto& node : converter.element(*style, 0, 2))
                    styles.push_back(std::move(node));
    // Written even when the source has no styles, so the relationship and the override below hold
    // in either case.
    put_xml_part(context, "word/styles.xml", story_root("w:styles", std::move(styles)));
    (void)context.rels[0].add(rel_type("styles"), "styles.xml");
    context.overrides.emplace_back("/word/styles.xml", "styles");

    if (const XmlNode* lists = root.child("w:lists")) {
        put_xml_part(context, "word/numbering.xml", story_root("w:numbering", converter.lists(*lists)));
        (void)context.rels[0].add(rel_type("numbering"), "numbering.xml");
        context.overrides.emplace_back("/word/numbering.xml", "numbering");
    }

    // From here on nothing is converted, so the notes, comments and stories collected so far are
    // complete and may be moved out.
    const struct {
        std::vector<XmlChild>* notes;
        std::string_view word;
        std::string_view root;
        std::size_t list;
    } note_parts[] = {
        {&context.footnotes, "footnotes", "w:footnotes", 1},
        {&context.endnotes, "endnotes", "w:endnotes", 2},
        {&context.comments, "comments", "w:comments", 3},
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

    for (std::size_t i = 0; i < context.stories.size(); ++i) {
        StoryRecord& story = context.stories[i];
        put_xml_part(context, "word/" + story.file, story_root(story.root, std::move(story.children)));
        put_relationships(context, kFirstStoryList + i, story.file);
        context.overrides.emplace_back("/word/" + story.file, story.root == "w:ftr" ? "footer" : "header");
    }

    // The document's relationships go out after the styles, numbering and notes have been added to
    // registry 0. The header and footer ones were added during conversion.
    put_xml_part(context, "word/document.xml", document);
    put_relationships(context, 0, "document.xml");

    RelationshipRegistry package_rels;
    (void)package_rels.add(rel_type("officeDocument"), "word/document.xml");
    if (const XmlNode* props = root.child("o:DocumentProperties")) {
        put_part(context, "docProps/core.xml", core_properties(*props));
        (void)package_rels.add("http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
                               "docProps/core.xml");
    }
    put_part(context, "_rels/.rels", write_relationships_part(package_rels));
    // Must come last, since it looks at the pictures, overrides and parts gathered above.
    put_part(context, "[Content_Types].xml", content_types(context));
    // The explicit move is needed because a member of a local variable is not moved by return on
    // its own.
    return std::move(context.parts);
}

}
