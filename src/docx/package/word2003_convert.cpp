/*
 * Converts an element tree of a current Word document into the XML that Word 2003 reads, dropping
 * what that format has no place for. Conversion is a mutual recursion: one function picks a rule
 * for an element, the other walks that element's children and calls back with the depth raised by
 * one. Notes, comments, headers and footers live in parts of their own, so their content is
 * converted in place where the body refers to them. One context is passed through the whole run
 * and carries the annotation numbers, picture names, queued picture bytes and limits. Numbers and
 * names therefore agree only among calls that share the same context.
 */
#include "docx/package/word2003_convert.h"

#include "base/base64.h"
#include "base/utf8.h"
#include "doc/props/bounds.h"
#include "doc/props/wordml_names.h"
#include "docx/package/word2003_names.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

namespace calvera::docx {

namespace {

// The w: local names Word 2003 knows under the same spelling (after wordml_element_name); every
// other w: element is dropped with its subtree.
constexpr auto kKeptNames = [] {
    // The size has to match the list. One entry too many fails to compile, while a larger size
    // would pad the array with empty names, and a bare "w:" would then count as kept.
    std::array<std::string_view, 173> names = {
        "b", "i", "p", "r", "t", "u", "w",
        "br", "cr", "tr", "tc", "jc", "sz", "cs", "em",
        "pPr", "rPr", "tab", "sym", "tbl", "hdr", "ftr", "shd", "ind", "top", "bar", "bCs", "iCs", "bdr", "rtl",
        "tcW", "col", "lvl",
        "trPr", "tcPr", "pBdr", "tabs", "bidi", "left", "caps", "kern", "szCs", "lang", "tblW", "pgSz", "cols",
        "type", "name", "next", "link", "suff", "ilvl",
        "pgNum", "tblPr", "divId", "right", "tl2br", "tr2bl", "color", "tcMar", "pgMar", "style", "start",
        "isLgl", "lvlJc",
        "sectPr", "pStyle", "bottom", "rStyle", "rFonts", "strike", "shadow", "emboss", "vanish", "effect",
        "tblpPr", "tblInd", "wAfter", "hidden", "hMerge", "vMerge", "noWrap", "vAlign", "locked", "legacy",
        "delText", "fldChar", "tblGrid", "gridCol", "framePr", "kinsoku", "spacing", "between", "insideH",
        "insideV", "dstrike", "outline", "imprint", "noProof", "fitText", "wBefore", "titlePg", "docGrid",
        "aliases", "basedOn", "qFormat", "lvlText", "binData",
        "keepNext", "wordWrap", "position", "tblStyle", "trHeight", "gridSpan", "paperSrc", "formProt",
        "instrText", "fldSimple", "separator", "keepLines", "smallCaps", "webHidden", "highlight", "vertAlign",
        "tblLayout", "cantSplit", "tblHeader", "gridAfter", "tcBorders", "tcFitText", "pgBorders", "lnNumType",
        "pgNumType", "noEndnote", "rtlGutter",
        "softHyphen", "endnoteRef", "snapToGrid", "outlineLvl", "specVanish", "tblOverlap", "bidiVisual",
        "tblBorders", "tblCellMar", "gridBefore", "semiHidden", "tblStylePr", "lvlRestart",
        "footnoteRef", "autoSpaceDE", "autoSpaceDN", "lvlOverride",
        "widowControl", "topLinePunct", "autoRedefine",
        "noBreakHyphen", "annotationRef", "overflowPunct", "mirrorIndents", "textAlignment", "textDirection",
        "startOverride",
        "tblCellSpacing", "adjustRightInd",
        "eastAsianLayout", "pageBreakBefore",
        "textboxTightWrap",
        "contextualSpacing",
        "suppressLineNumbers", "suppressAutoHyphens", "tblStyleRowBandSize", "tblStyleColBandSize",
        "continuationSeparator",
    };
    // The list is written by length for reading, but the binary search in is_kept needs it in
    // string order, so it is sorted once at compile time.
    std::sort(names.begin(), names.end());
    return names;
}();

// Lower case without the dot, because wordml_bin_data lowers the extension before it looks here.
constexpr std::array<std::string_view, 9> kPictureExtensions = {"png", "jpg", "jpeg", "gif", "bmp",
                                                                 "emf", "wmf", "tif", "tiff"};

// Drawing extents come in EMU while the shape style is written in points.
constexpr double kEmuPerPoint = doc::kEmuPerPointF64;
// 22 inches, the largest page Word 2003 lays out.
constexpr double kMaxShapePoints = 31680;

// Counts up but stops at the largest value, since overflowing a signed integer is undefined
// behaviour.
void grow(std::int64_t& counter)
{
    if (counter < std::numeric_limits<std::int64_t>::max())
        ++counter;
}

// Gate for notes and comments. Content already being inlined may not pull in another note or
// comment, so two that refer to each other cannot recurse, and the part limit is shared with
// headers and footers.
bool may_inline(const WordMlContext& context)
{
    return !context.inside_inline && context.inlined_parts < kMaxWordMlInlinedParts;
}

// Relationship ids are local to one part, so the caller must pass the list of the part the id was
// read from. The first match wins, and the pointer refers into that list, so it must not outlive
// it.
const Relationship* find_relationship(std::span<const Relationship> rels, std::string_view id)
{
    for (const auto& rel : rels)
        if (rel.id == id)
            return &rel;
    return nullptr;
}

// Tests the name as it stands in the source tree; renaming happens later in kept_element. For
// "w:tbl" the prefix is "w" and "tbl" is looked up, while "v:shape" passes on its prefix alone. A
// name without a prefix is refused.
bool is_kept(std::string_view name)
{
    const auto colon = name.find(':');
    if (colon == std::string_view::npos)
        return false;
    const std::string_view prefix = name.substr(0, colon);
    if (prefix == "o" || prefix == "v" || prefix == "w10")
        return true;
    return prefix == "w" && std::binary_search(kKeptNames.begin(), kKeptNames.end(), name.substr(colon + 1));
}

// Copies an attribute under a new name. An absent one adds nothing, but one that is present and
// empty is still written as empty.
template <typename Attrs>
void add_present(Attrs& attrs, const XmlNode& from, std::string_view source, std::string_view key)
{
    if (const auto value = from.attr(source))
        attrs.emplace_back(std::string(key), std::string(*value));
}

template <typename Children>
void append_all(Children& out, std::vector<XmlChild> more)
{
    for (auto& child : more)
        out.push_back(std::move(child));
}

// Hands over the picture data waiting in the context and empties the queue, so that each w:binData
// is written a single time even when several shapes use its name.
std::vector<XmlChild> take_queue(WordMlContext& context)
{
    std::vector<XmlChild> out;
    for (auto& bin : context.bin_data_queue)
        out.emplace_back(std::move(bin));
    context.bin_data_queue.clear();
    return out;
}

std::vector<XmlChild> one(XmlNode node)
{
    std::vector<XmlChild> out;
    out.emplace_back(std::move(node));
    return out;
}

// Gives zero for a missing extent, a missing attribute or text that is not a number to its last
// character, so "100px" counts as zero. With 12700 EMU to the point, 914400 becomes 72. Negative
// sizes are raised to zero.
double extent_points(const XmlNode* extent, std::string_view key)
{
    double emu = 0;
    if (extent)
        if (const auto text = extent->attr(key)) {
            double parsed = 0;
            const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), parsed);
            if (ec == std::errc() && end == text->data() + text->size())
                emu = parsed;
        }
    return std::clamp(emu / kEmuPerPoint, 0.0, kMaxShapePoints);
}

// Wraps the content of a tracked change in an annotation. The children are converted under the
// parent's name, not the wrapper's, so rules that depend on the parent work as if the wrapper were
// absent.
std::vector<XmlChild> revision(WordMlContext& context, const XmlNode& element, std::span<const Relationship> rels,
                               std::string_view parent_name, std::size_t depth, std::string_view type)
{
    // Word 2003 marks inserted or deleted paragraph marks and rows differently; those are not kept.
    if (parent_name == w::kRPr || parent_name == w::kTrPr)
        return {};
    // Changes without an id all use the empty key and therefore share one number.
    const std::int64_t id = wordml_annotation_id(context, 'r', element.attr(w::kId).value_or(""));
    std::vector<XmlAttr> attrs;
    add_present(attrs, element, w::kAuthor, "aml:author");
    add_present(attrs, element, w::kDate, "aml:createdate");
    return one(wordml_annotation(type, id, std::move(attrs),
                                 wordml_convert_children(context, element, rels, parent_name, depth)));
}

// Puts the note itself where its reference stood. The reference disappears without a trace when it
// has no id, the note is unknown, or inlining is not allowed at this point.
std::vector<XmlChild> note_inline(WordMlContext& context, const XmlNode& reference, std::size_t depth, bool footnote)
{
    const auto id = reference.attr(w::kId);
    if (!id || !may_inline(context))
        return {};
    const RelatedNotes& notes = footnote ? context.footnotes : context.endnotes;
    const auto it = notes.notes.find(*id);
    if (it == notes.notes.end())
        return {};
    // Counted after the lookup has succeeded, so dangling references do not use up the limit.
    grow(context.inlined_parts);
    const std::string_view name = footnote ? w::kFootnote : w::kEndnote;
    context.inside_inline = true;
    XmlNode note{.name = std::string(name)};
    // The note's own relationships are passed, because a picture or link id inside it means
    // nothing in the body's list.
    note.children = wordml_convert_children(context, it->second, notes.rels, name, depth);
    // Resetting to false is enough here, as may_inline has already established that the flag was
    // false on entry.
    context.inside_inline = false;
    return one(std::move(note));
}

// Works like note_inline, but the result is an annotation that carries the comment's author, date
// and initials, read from the comment and not from the reference.
std::vector<XmlChild> comment_inline(WordMlContext& context, const XmlNode& reference, std::size_t depth)
{
    const auto id = reference.attr(w::kId);
    if (!id || !may_inline(context) || context.comments.notes.empty())
        return {};
    const auto it = context.comments.notes.find(*id);
    if (it == context.comments.notes.end())
        return {};
    grow(context.inlined_parts);
    // Kind 'c' and the source id give the same number that the range start and end markers
    // receive, which is what ties the three together.
    const std::int64_t number = wordml_annotation_id(context, 'c', *id);
    context.inside_inline = true;
    auto content = wordml_convert_children(context, it->second, context.comments.rels, w::kComment, depth);
    context.inside_inline = false;
    std::vector<XmlAttr> attrs;
    add_present(attrs, it->second, w::kAuthor, "aml:author");
    add_present(attrs, it->second, w::kDate, "aml:createdate");
    add_present(attrs, it->second, w::kInitials, w::kInitials);
    return one(wordml_annotation("Word.Comment", number, std::move(attrs), std::move(content)));
}

// A link whose relationship is missing or internal gets no destination, yet its text is still
// converted, so no words are lost.
std::vector<XmlChild> hyperlink(WordMlContext& context, const XmlNode& element, std::span<const Relationship> rels,
                                std::size_t depth)
{
    XmlNode link{.name = w::kHlink};
    if (const auto id = element.attr("r:id"))
        if (const Relationship* rel = find_relationship(rels, *id); rel && rel->external)
            link.attrs.emplace_back(w::kDest, rel->target);
    add_present(link.attrs, element, w::kAnchor, w::kBookmark);
    add_present(link.attrs, element, w::kTooltip, w::kScreenTip);
    add_present(link.attrs, element, w::kTgtFrame, w::kTarget);
    link.children = wordml_convert_children(context, element, rels, w::kHlink, depth);
    return one(std::move(link));
}

// Builds a VML picture from a drawing. If the image is not embedded, its relationship is unknown
// or external, or its data cannot be used, the whole drawing is dropped.
std::vector<XmlChild> picture(WordMlContext& context, const XmlNode& drawing, std::span<const Relationship> rels)
{
    const XmlNode* blip = drawing.find("a:blip");
    if (!blip)
        return {};
    const auto embed = blip->attr("r:embed");
    if (!embed)
        return {};
    const Relationship* rel = find_relationship(rels, *embed);
    if (!rel || rel->external)
        return {};
    // Must run before the queue is taken below: on first use of an image this call is what puts
    // its w:binData there.
    const auto name = wordml_bin_data(context, rel->target);
    if (!name)
        return {};
    const XmlNode* extent = drawing.find("wp:extent");
    const std::string width = format_points_trimmed(extent_points(extent, "cx"));
    const std::string height = format_points_trimmed(extent_points(extent, "cy"));
    std::string description;
    if (const XmlNode* doc_pr = drawing.find("wp:docPr"))
        description = std::string(doc_pr->attr("descr").value_or(""));
    const std::string shape_id = "_x0000_i" + std::to_string(context.next_shape);
    grow(context.next_shape);

    // The path traces a full rectangle in the 21600 by 21600 coordinate space, so the picture
    // fills exactly the width and height given in the style.
    XmlNode shape{.name = "v:shape",
                  .attrs = {{"id", shape_id},
                            {"style", "width:" + width + "pt;height:" + height + "pt"},
                            {"coordsize", "21600,21600"},
                            {"o:spt", "75"},
                            {"path", "m0,0l0,21600,21600,21600,21600,0xe"},
                            {"filled", "f"},
                            {"stroked", "f"}}};
    if (!description.empty())
        shape.attrs.emplace_back("alt", description);
    shape.children.emplace_back(XmlNode{.name = "v:imagedata", .attrs = {{"src", *name}, {"o:title", description}}});
    XmlNode pict{.name = w::kPict};
    // The data goes in ahead of the shape whose v:imagedata names it. For an image already written
    // earlier, nothing new is queued and the name alone is enough.
    pict.children = take_queue(context);
    pict.children.emplace_back(std::move(shape));
    return one(std::move(pict));
}

// Reads the header or footer part and converts it into a story inside the section. It checks the
// part limit but not inside_inline, unlike notes and comments.
std::optional<XmlNode> inline_header_footer(WordMlContext& context, const XmlNode& reference,
                                            std::span<const Relationship> rels, std::size_t depth, bool header)
{
    if (context.inlined_parts >= kMaxWordMlInlinedParts || !context.parts)
        return std::nullopt;
    const auto id = reference.attr("r:id");
    if (!id)
        return std::nullopt;
    const Relationship* rel = find_relationship(rels, *id);
    if (!rel || rel->external)
        return std::nullopt;
    auto root = read_xml_part(*context.parts, rel->target);
    if (!root || !*root)
        return std::nullopt;
    grow(context.inlined_parts);
    // Two lists are in play: the reference was resolved through the list passed in, and ids inside
    // the header or footer resolve through that part's own.
    const auto part_rels = read_relationships(*context.parts, rel->target);
    const std::string_view type_attr = reference.attr(w::kType).value_or("");
    // Word 2003 calls the ordinary header "odd", so "default", a missing type and any unknown
    // value all end up there.
    const std::string_view type = type_attr == "first" ? "first" : type_attr == "even" ? "even" : "odd";
    const std::string_view name = header ? w::kHdr : w::kFtr;
    // The earlier value is saved because a section may itself be met inside inlined content;
    // setting false afterwards would let notes nest there. While the flag is set, note and comment
    // references in the story are dropped.
    const bool was_inside = context.inside_inline;
    context.inside_inline = true;
    XmlNode story{.name = std::string(name), .attrs = {{w::kType, std::string(type)}}};
    story.children = wordml_convert_children(context, **root, part_rels, name, depth);
    context.inside_inline = was_inside;
    return story;
}

// Rebuilds the section with its header and footer stories first and the other properties after
// them, whatever their order in the source. Attributes and text directly on the section are not
// carried over.
std::vector<XmlChild> section(WordMlContext& context, const XmlNode& sect_pr, std::span<const Relationship> rels,
                              std::size_t depth)
{
    XmlNode out{.name = w::kSectPr};
    // Held back until the loop ends, so that a property standing before a header reference still
    // lands behind the story.
    std::vector<XmlChild> others;
    for (const auto& child : sect_pr.children) {
        const XmlNode* element = child.element();
        if (!element)
            continue;
        if (element->name == w::kHeaderReference || element->name == w::kFooterReference) {
            if (auto story = inline_header_footer(context, *element, rels, depth + 1,
                                                  element->name == w::kHeaderReference))
                out.children.emplace_back(std::move(*story));
            continue;
        }
        append_all(others, wordml_convert_element(context, *element, rels, w::kSectPr, depth + 1));
    }
    append_all(out.children, std::move(others));
    return one(std::move(out));
}

// Handles elements that survive under the same or a renamed tag. Image data whose bytes cannot be
// supplied is removed, while the shape around it stays.
std::vector<XmlChild> kept_element(WordMlContext& context, const XmlNode& element, std::span<const Relationship> rels,
                                   std::size_t depth)
{
    XmlNode out{.name = wordml_element_name(element.name), .attrs = wordml_attributes(element)};
    if (element.name == "v:imagedata") {
        auto id = element.attr("r:id");
        // The picture may be named by either attribute; r:id takes precedence when both are
        // present.
        if (!id)
            id = element.attr("r:pict");
        const Relationship* rel = id ? find_relationship(rels, *id) : nullptr;
        const auto name = rel && !rel->external ? wordml_bin_data(context, rel->target) : std::nullopt;
        if (!name)
            return {};
        erase_if(out.attrs, [](const XmlAttr& a) { return a.first == "flipH" || a.first == "flipV" || a.first == "rot"; });
        out.attrs.emplace_back("src", *name);
    }
    // Children are told the source name, not the renamed one, because the parent checks in
    // wordml_convert_element compare against source names.
    out.children = wordml_convert_children(context, element, rels, element.name, depth);
    return one(std::move(out));
}

// Removes two layers of wrapping, the element and its named child, and converts what is inside as
// if it stood directly in the parent. Without that child the result is empty.
std::vector<XmlChild> children_of_child(WordMlContext& context, const XmlNode& element, std::string_view child_name,
                                        std::span<const Relationship> rels, std::string_view parent_name,
                                        std::size_t depth)
{
    const XmlNode* inner = element.child(child_name);
    if (!inner)
        return {};
    return wordml_convert_children(context, *inner, rels, parent_name, depth);
}

}

// Text passes through unchanged. A child may yield no elements or several, since wrappers dissolve
// into their contents, so results are appended to one flat list.
std::vector<XmlChild> wordml_convert_children(WordMlContext& context, const XmlNode& element,
                                              std::span<const Relationship> rels, std::string_view parent_name,
                                              std::size_t depth)
{
    std::vector<XmlChild> out;
    for (const auto& child : element.children) {
        if (const std::string* text = child.text())
            out.emplace_back(*text);
        else
            append_all(out, wordml_convert_element(context, *child.element(), rels, parent_name, depth + 1));
    }
    return out;
}

// The rules run from special to general, and the first match returns. The special ones have to
// come before is_kept, because names such as w:sectPr are also in the kept list and would
// otherwise be copied without their conversion.
std::vector<XmlChild> wordml_convert_element(WordMlContext& context, const XmlNode& element,
                                             std::span<const Relationship> rels, std::string_view parent_name,
                                             std::size_t depth)
{
    // Content nested too deeply is cut off silently, which bounds the recursion on the stack.
    if (depth > kMaxWordMlDepth)
        return {};
    const std::string_view name = element.name;
    if (name == w::kSdt)
        return children_of_child(context, element, w::kSdtContent, rels, parent_name, depth);
    // Only the fallback branch is used, as it holds the form meant for readers that lack the newer
    // features.
    if (name == "mc:AlternateContent")
        return children_of_child(context, element, "mc:Fallback", rels, parent_name, depth);
    // Word 2003 output has no separate notion of a move here: the destination becomes an insertion
    // and the source a deletion.
    if (name == w::kIns || name == w::kMoveTo)
        return revision(context, element, rels, parent_name, depth, "Word.Insertion");
    if (name == w::kDel || name == w::kMoveFrom)
        return revision(context, element, rels, parent_name, depth, "Word.Deletion");
    if (name == w::kBookmarkStart || name == w::kBookmarkEnd || name == w::kCommentRangeStart ||
        name == w::kCommentRangeEnd) {
        const auto id = element.attr(w::kId);
        if (!id)
            return {};
        // The prefix separates the two pairs of markers. Bookmarks and comments are numbered
        // apart, so a bookmark and a comment that both have id 0 do not collide.
        const bool bookmark = name.starts_with(w::kBookmark);
        const std::int64_t number = wordml_annotation_id(context, bookmark ? 'b' : 'c', *id);
        if (name == w::kBookmarkStart)
            return one(wordml_annotation("Word.Bookmark.Start", number,
                                         {{w::kName, std::string(element.attr(w::kName).value_or(""))}}, std::nullopt));
        if (name == w::kBookmarkEnd)
            return one(wordml_annotation("Word.Bookmark.End", number, {}, std::nullopt));
        return one(wordml_annotation(name == w::kCommentRangeStart ? "Word.Comment.Start" : "Word.Comment.End",
                                     number, {}, std::nullopt));
    }
    if (name == w::kCommentReference)
        return comment_inline(context, element, depth);
    if (name == w::kFootnoteReference || name == w::kEndnoteReference)
        return note_inline(context, element, depth, name == w::kFootnoteReference);
    if (name == w::kHyperlink)
        return hyperlink(context, element, rels, depth);
    if (name == w::kDrawing)
        return picture(context, element, rels);
    if (name == w::kPict) {
        XmlNode pict{.name = w::kPict};
        pict.children = take_queue(context);
        append_all(pict.children, wordml_convert_children(context, element, rels, w::kPict, depth));
        return one(std::move(pict));
    }
    if (name == w::kSectPr)
        return section(context, element, rels, depth);
    // Applies only directly under paragraph properties. Elsewhere the element falls through to
    // is_kept, whose list lacks it, and is dropped.
    if (name == w::kNumPr && parent_name == w::kPPr)
        return one(wordml_list_reference(element.children));
    // The same holds for a number format outside a list level, for example one that sets footnote
    // numbering.
    if (name == w::kNumFmt && parent_name == w::kLvl)
        return one(wordml_number_format(element));
    if (name == w::kTblLook) {
        const auto val = element.attr(w::kVal);
        if (!val)
            return {};
        return one(wordml_table_look(*val));
    }
    if (name == w::kObject || name == w::kTxbxContent || !is_kept(name))
        return {};
    return kept_element(context, element, rels, depth);
}

// The id comes first, then the given attributes, then the type. No content leaves the element
// empty, as range markers need, whereas an empty list still writes an aml:content holder.
XmlNode wordml_annotation(std::string_view type, std::int64_t id, std::vector<XmlAttr> attributes,
                          std::optional<std::vector<XmlChild>> content)
{
    XmlNode annotation{.name = "aml:annotation", .attrs = {{"aml:id", std::to_string(id)}}};
    for (auto& attr : attributes)
        annotation.attrs.push_back(std::move(attr));
    annotation.attrs.emplace_back(w::kType, std::string(type));
    if (content) {
        XmlNode holder{.name = "aml:content"};
        holder.children = std::move(*content);
        annotation.children.emplace_back(std::move(holder));
    }
    return annotation;
}

// Maps a source id to one number for the whole output, handing out the next on first sight. With
// the counter at 7, bookmark "0" gets 7, comment "0" gets 8, and asking for bookmark "0" again
// gives 7.
std::int64_t wordml_annotation_id(WordMlContext& context, char kind, std::string_view id)
{
    auto key = std::make_pair(kind, std::string(id));
    if (const auto it = context.annotations.find(key); it != context.annotations.end())
        return it->second;
    const std::int64_t number = context.next_annotation;
    grow(context.next_annotation);
    context.annotations.emplace(std::move(key), number);
    return number;
}

// Returns the name under which a picture part is embedded, queueing its bytes on first use. Later
// calls find the name in the map, so a picture shown twice is stored once. Failures are not
// remembered and are tried again.
std::optional<std::string> wordml_bin_data(WordMlContext& context, std::string_view part_name)
{
    if (const auto it = context.bin_data_names.find(part_name); it != context.bin_data_names.end())
        return it->second;
    // The last dot counts, and a name with no dot or nothing after it has no usable type.
    const auto dot = part_name.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == part_name.size())
        return std::nullopt;
    const std::string extension = base::to_ascii_lower(part_name.substr(dot + 1));
    if (std::find(kPictureExtensions.begin(), kPictureExtensions.end(), extension) == kPictureExtensions.end())
        return std::nullopt;
    // Checked after the lookup above, so pictures already embedded stay usable once the limit is
    // reached.
    if (context.bin_data_names.size() >= kMaxWordMlPictures || !context.parts)
        return std::nullopt;
    const base::Bytes* bytes = find_part(*context.parts, part_name);
    if (!bytes || !*bytes)
        return std::nullopt;
    std::string number = std::to_string(context.bin_data_names.size() + 1);
    if (number.size() < 4)
        number.insert(0, 4 - number.size(), '0');
    std::string name = "wordml://0300" + number + "." + extension;
    XmlNode bin{.name = w::kBinData, .attrs = {{w::kName, name}, {"xml:space", "preserve"}}};
    bin.children.emplace_back(base::base64_encode(**bytes));
    // The node waits here until a w:pict takes the queue; until then the returned name refers to
    // data that is not yet in the output tree.
    context.bin_data_queue.push_back(std::move(bin));
    context.bin_data_names.emplace(std::string(part_name), name);
    return name;
}

// Returns a copy, so it stays valid after the list is gone. External and internal targets are not
// told apart, and a caller that cares has to check that itself.
std::optional<std::string> relationship_target(std::span<const Relationship> rels, std::string_view id)
{
    if (const Relationship* rel = find_relationship(rels, id))
        return rel->target;
    return std::nullopt;
}

}
