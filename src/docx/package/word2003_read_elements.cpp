/*
 * Converts Word 2003 elements into DOCX elements by walking the tree recursively. A central
 * dispatch drops, unwraps or restructures special elements, and the others pass through with their
 * names respelled. Content that DOCX keeps in separate parts, such as notes, comments, headers and
 * footers, is moved into the shared Context and replaced by a reference. A list number travels
 * down the recursion to say which part's relationships receive links and pictures, and a depth
 * value limits the nesting.
 */
#include "docx/package/word2003_read.h"

#include "base/utf8.h"
#include "doc/props/wordml_names.h"
#include "docx/package/word2003_convert.h"
#include "docx/package/word2003_read_internal.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>

namespace calvera::docx::word2003_detail {

namespace {

constexpr std::string_view kRelBase = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Names without a prefix and those prefixed "xml" pass; otherwise the prefix must be one of
// kNamespaces. Used for elements and attributes alike.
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

// The reverse of the writer's respelling. Hyphens are removed and the letter after one is raised,
// so "w:first-line-chars" becomes "w:firstLineChars". Names outside the "w:" prefix are returned
// as they are.
std::string mapped_name(std::string_view name)
{
    if (!name.starts_with(w::kPrefix))
        return std::string(name);
    // These three cannot be derived from hyphens: two have lost their capital without a hyphen to
    // mark it, and the third is a different word altogether.
    if (name == w::kVmerge)
        return w::kVMerge;
    if (name == w::kHmerge)
        return w::kHMerge;
    if (name == w::kFareast)
        return w::kEastAsia;
    std::string out = w::kPrefix;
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

}

// Keeps the order and the values of the attributes; only names change, and attributes that fail
// passes are dropped.
std::vector<XmlAttr> converted_attrs(const XmlNode& element)
{
    std::vector<XmlAttr> out;
    for (const auto& [key, value] : element.attrs)
        if (passes(key))
            out.emplace_back(mapped_name(key), value);
    return out;
}

namespace {

// Accepts an optional sign and decimal digits that fit 64 bits, and otherwise gives "0". The
// original text is returned, not the parsed number, so a start and an end written alike still
// match. "12a" and a lone "-" both give "0".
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
    return std::string(*id);
}

// Anything that is not a whole unsigned number after trimming, including an empty or overflowing
// one, falls back to "decimal", as do 0 and unlisted codes.
std::string_view number_format(const XmlNode& nfc)
{
    const auto val = nfc.attr(w::kVal);
    if (!val)
        return "decimal";
    std::string_view text = base::trim_whitespace(*val);
    // from_chars does not accept a leading plus, so one is removed by hand: "+2" reads as 2 and
    // gives "lowerRoman".
    if (text.starts_with('+'))
        text.remove_prefix(1);
    std::uint32_t code = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), code);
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
    // Two codes share this format, so a file that used 19 is written back as 14 by the writer's
    // table.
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

// Moves the node into the vector; a braced initialiser list would copy the whole subtree.
std::vector<XmlChild> one(XmlNode node)
{
    std::vector<XmlChild> out;
    out.emplace_back(std::move(node));
    return out;
}

// Stops at the maximum, since overflowing a signed integer is undefined behaviour.
void grow(std::int64_t& counter)
{
    if (counter < std::numeric_limits<std::int64_t>::max())
        ++counter;
}

// Holds nothing but a reference to the Context, so a new Converter can be made for each call while
// note numbers, stories and relationships carry on from the previous one.
class Converter {
public:
    explicit Converter(Context& context) : m_context(context) {}

    // Text is copied unchanged and keeps its place among the elements. An element may turn into no
    // node, one or several, so results are spliced in and depth grows by one here.
    std::vector<XmlChild> children(const XmlNode& element, std::size_t list, std::size_t depth)
    {
        std::vector<XmlChild> out;
        for (const auto& child : element.children) {
            if (const std::string* text = child.text()) {
                out.emplace_back(*text);
                continue;
            }
            for (auto& node : this->element(*child.element(), list, depth + 1))
                out.push_back(std::move(node));
        }
        return out;
    }

    // The order of the tests matters: special elements must be caught before the general rule at
    // the end, which would otherwise copy them under a respelled name.
    std::vector<XmlChild> element(const XmlNode& e, std::size_t list, std::size_t depth)
    {
        // Bounds the recursion on deeply nested input. An element at depth 256 is still converted;
        // one at 257 is dropped with all its content.
        if (depth > kMaxWordMlDepth)
            return {};
        const std::string_view name = e.name;
        // These wrappers vanish and their children move up one level. That makes a section's
        // w:sectPr a direct child of the body, where read_wordml2003 searches for it.
        if (name == "wx:sect" || name == "wx:sub-section" || name == "wx:pBdrGroup")
            return children(e, list, depth);
        // Dropped wherever the walk meets them. Fonts, lists and styles are fetched from the root
        // by read_wordml2003, and picture data has already been collected.
        if (name == w::kFonts || name == w::kDocPr || name == w::kLists || name == w::kStyles ||
            name == w::kBinData || name == w::kLatentStyles || name == w::kVersionOfBuiltInStyleNames)
            return {};
        if (name == "aml:annotation")
            return annotation(e, list, depth);
        if (name == w::kFootnote || name == w::kEndnote)
            return note(e, depth, name == w::kFootnote);
        if (name == w::kSectPr)
            return section(e, list, depth);
        if (name == w::kHlink)
            return hyperlink(e, list, depth);
        if (name == w::kListPr)
            return one(list_reference(e));
        if (name == w::kNfc)
            return one(XmlNode{.name = w::kNumFmt, .attrs = {{w::kVal, std::string(number_format(e))}}});
        if (!passes(name))
            return {};
        XmlNode out{.name = mapped_name(name), .attrs = converted_attrs(e)};
        // Runs on the converted attributes, so the r:id it adds is not passed through the filter
        // again.
        if (name == "v:imagedata")
            link_picture(out, list);
        // The only on/off value rewritten in this function; other attribute values go through as
        // they stand.
        if (name == w::kStyle)
            for (auto& [key, value] : out.attrs)
                if (key == w::kDefault && value == "on")
                    value = "1";
        out.children = children(e, list, depth);
        return one(std::move(out));
    }

    // Goes over the children twice, because DOCX expects all w:abstractNum elements ahead of the
    // w:num elements that refer to them, whatever order the source has.
    std::vector<XmlChild> lists(const XmlNode& lists)
    {
        std::vector<XmlChild> out;
        for (const auto& child : lists.children) {
            const XmlNode* def = child.element();
            if (!def || def->name != w::kListDef)
                continue;
            // Without an id no list could refer to the definition, so it is skipped.
            const auto id = def->attr(w::kListDefId);
            if (!id)
                continue;
            XmlNode abstract{.name = w::kAbstractNum, .attrs = {{w::kAbstractNumId, std::string(*id)}}};
            for (const auto& part : def->children) {
                const XmlNode* e = part.element();
                if (!e)
                    continue;
                const std::string val(e->attr(w::kVal).value_or(""));
                if (e->name == w::kLsid) {
                    abstract.children.emplace_back(XmlNode{.name = w::kNsid, .attrs = {{w::kVal, val}}});
                } else if (e->name == w::kPlt) {
                    // Any other value, a missing one included, counts as "multilevel".
                    const std::string_view type = val == "HybridMultilevel" ? "hybridMultilevel"
                                                  : val == "SingleLevel"    ? "singleLevel"
                                                                            : "multilevel";
                    abstract.children.emplace_back(
                        XmlNode{.name = w::kMultiLevelType, .attrs = {{w::kVal, std::string(type)}}});
                } else if (e->name == w::kListStyleLink) {
                    abstract.children.emplace_back(XmlNode{.name = w::kNumStyleLink, .attrs = {{w::kVal, val}}});
                } else {
                    // The remaining children, such as the levels, take the general route, where
                    // w:nfc turns into w:numFmt.
                    for (auto& node : element(*e, 0, 2))
                        abstract.children.push_back(std::move(node));
                }
            }
            out.emplace_back(std::move(abstract));
        }
        for (const auto& child : lists.children) {
            const XmlNode* list = child.element();
            if (!list || list->name != w::kList)
                continue;
            // Both numbers are needed: one names the list and the other its definition. A w:list
            // with w:ilfo 3 and w:ilst 1 becomes w:num 3 pointing at abstract definition 1, and
            // paragraphs keep referring to 3.
            const auto ilfo = list->attr(w::kIlfo);
            const auto ilst = list->child_val(w::kIlst);
            if (!ilfo || !ilst)
                continue;
            XmlNode num{.name = w::kNum, .attrs = {{w::kNumId, std::string(*ilfo)}}};
            num.children.emplace_back(XmlNode{.name = w::kAbstractNumId, .attrs = {{w::kVal, std::string(*ilst)}}});
            for (const auto& part : list->children)
                if (const XmlNode* e = part.element(); e && e->name == w::kLvlOverride)
                    for (auto& node : element(*e, 0, 2))
                        num.children.push_back(std::move(node));
            out.emplace_back(std::move(num));
        }
        return out;
    }

private:
    Context& m_context;

    // One budget shared by comments, notes, headers and footers; callers check it before they grow
    // story_count.
    bool story_room() const { return m_context.story_count < kMaxWordMlStories; }

    // Adds an image relationship to the part that holds the shape and points the shape at it. If
    // src is missing or names no collected picture, the element is left as it was.
    void link_picture(XmlNode& out, std::size_t list)
    {
        const auto src = out.attr("src");
        if (!src || list >= m_context.rels.size())
            return;
        const auto it = m_context.pictures.find(*src);
        if (it == m_context.pictures.end())
            return;
        const std::string id = m_context.rels[list].add(rel_type("image"), it->second);
        // An r:id carried over from the source would refer to nothing in the new package and would
        // duplicate the attribute added next.
        erase_if(out.attrs, [](const XmlAttr& a) { return a.first == "r:id"; });
        out.attrs.emplace_back("r:id", id);
    }

    // An annotation without aml:content gives no children, so an empty insertion or comment is
    // still produced.
    std::vector<XmlChild> content_of(const XmlNode& annotation, std::size_t list, std::size_t depth)
    {
        const XmlNode* content = annotation.child("aml:content");
        return content ? children(*content, list, depth) : std::vector<XmlChild>{};
    }

    // The type decides the result: comments move to their own part, tracked changes wrap their
    // content in place, and range and bookmark marks become empty elements. Other types are
    // dropped together with their content.
    std::vector<XmlChild> annotation(const XmlNode& e, std::size_t list, std::size_t depth)
    {
        const std::string id = annotation_id(e);
        std::vector<XmlAttr> common = {{w::kId, id}};
        if (const auto author = e.attr("aml:author"))
            common.emplace_back(w::kAuthor, std::string(*author));
        if (const auto date = e.attr("aml:createdate"))
            common.emplace_back(w::kDate, std::string(*date));
        const std::string_view type = e.attr(w::kType).value_or("");
        if (type == "Word.Comment") {
            if (!story_room())
                return {};
            // Counted before the content is converted, so comments or notes nested inside are
            // measured against the updated budget.
            grow(m_context.story_count);
            XmlNode comment{.name = w::kComment, .attrs = common};
            if (const auto initials = e.attr(w::kInitials))
                comment.attrs.emplace_back(w::kInitials, std::string(*initials));
            // List 3 belongs to the comments part. Links and pictures inside a comment must be
            // registered there and not with the part where the comment was anchored.
            comment.children = content_of(e, 3, depth);
            m_context.comments.emplace_back(std::move(comment));
            return one(XmlNode{.name = w::kCommentReference, .attrs = {{w::kId, id}}});
        }
        if (type == "Word.Deletion" || type == "Word.Insertion") {
            XmlNode change{.name = type == "Word.Deletion" ? w::kDel : w::kIns, .attrs = std::move(common)};
            // The content stays in the same part, so the caller's list is passed on unchanged.
            change.children = content_of(e, list, depth);
            return one(std::move(change));
        }
        if (type == "Word.Comment.Start")
            return one(XmlNode{.name = w::kCommentRangeStart, .attrs = {{w::kId, id}}});
        if (type == "Word.Comment.End")
            return one(XmlNode{.name = w::kCommentRangeEnd, .attrs = {{w::kId, id}}});
        if (type == "Word.Bookmark.Start")
            return one(XmlNode{.name = w::kBookmarkStart,
                               .attrs = {{w::kId, id}, {w::kName, std::string(e.attr(w::kName).value_or(""))}}});
        if (type == "Word.Bookmark.End")
            return one(XmlNode{.name = w::kBookmarkEnd, .attrs = {{w::kId, id}}});
        return {};
    }

    // Moves the note's content to the footnotes or endnotes and leaves a reference with the same
    // id in its place.
    std::vector<XmlChild> note(const XmlNode& e, std::size_t depth, bool footnote)
    {
        // A w:type marks special notes such as separators, which are not part of the running text,
        // so they leave no reference.
        if (e.attr(w::kType) || !story_room())
            return {};
        grow(m_context.story_count);
        // The number is taken and the counter advanced before the content is converted, so a
        // nested note gets a different one. Footnotes and endnotes share the counter: a footnote
        // numbered 5 may be followed by endnote 6.
        const std::string id = std::to_string(m_context.next_note);
        grow(m_context.next_note);
        XmlNode converted{.name = e.name, .attrs = {{w::kId, id}}};
        converted.children = children(e, footnote ? 1 : 2, depth);
        (footnote ? m_context.footnotes : m_context.endnotes).emplace_back(std::move(converted));
        return one(XmlNode{.name = footnote ? w::kFootnoteReference : w::kEndnoteReference, .attrs = {{w::kId, id}}});
    }

    // Takes headers and footers out into stories and leaves references to them. Text directly
    // inside the element is ignored.
    std::vector<XmlChild> section(const XmlNode& e, std::size_t list, std::size_t depth)
    {
        XmlNode out{.name = w::kSectPr, .attrs = converted_attrs(e)};
        // Held back so that the references come first, as DOCX requires within w:sectPr.
        std::vector<XmlChild> others;
        for (const auto& child : e.children) {
            const XmlNode* part = child.element();
            if (!part)
                continue;
            if (part->name != w::kHdr && part->name != w::kFtr) {
                for (auto& node : element(*part, list, depth + 1))
                    others.push_back(std::move(node));
                continue;
            }
            if (!story_room())
                continue;
            grow(m_context.story_count);
            const bool header = part->name == w::kHdr;
            const std::string_view type_attr = part->attr(w::kType).value_or("");
            // Anything except "first" and "even", including the usual "odd" or no type, becomes
            // "default".
            const std::string_view type = type_attr == "first" ? "first" : type_attr == "even" ? "even" : "default";
            const std::size_t position = m_context.stories.size();
            // Headers and footers are numbered together by position, so one header followed by one
            // footer gives header1.xml and footer2.xml.
            const std::string file = (header ? "header" : "footer") + std::to_string(position + 1) + ".xml";
            // The story and its relationship list are added together and before the content is
            // converted. That reserves the position, so a story nested inside takes the next one
            // and story i stays paired with list kFirstStoryList + i.
            m_context.stories.push_back({file, part->name, {}});
            m_context.rels.emplace_back();
            auto converted = children(*part, kFirstStoryList + position, depth + 1);
            // Stored by index and not through a reference, since the conversion above may have
            // added stories and moved the vector's elements.
            m_context.stories[position].children = std::move(converted);
            std::string id;
            // The relationship belongs to the part that contains the section, not to the new
            // header or footer.
            if (list < m_context.rels.size())
                id = m_context.rels[list].add(rel_type(header ? "header" : "footer"), file);
            out.children.emplace_back(XmlNode{.name = header ? w::kHeaderReference : w::kFooterReference,
                                              .attrs = {{w::kType, std::string(type)}, {"r:id", id}}});
        }
        for (auto& node : others)
            out.children.push_back(std::move(node));
        return one(std::move(out));
    }

    // A link may have an outside target, a bookmark or both. The content is converted in place
    // with the same list.
    std::vector<XmlChild> hyperlink(const XmlNode& e, std::size_t list, std::size_t depth)
    {
        XmlNode out{.name = w::kHyperlink};
        // The final argument marks the target as external to the package. An empty destination
        // gets no relationship, so a link to a bookmark alone carries just its anchor.
        if (const auto dest = e.attr(w::kDest); dest && !dest->empty() && list < m_context.rels.size())
            out.attrs.emplace_back("r:id", m_context.rels[list].add(rel_type("hyperlink"), *dest, true));
        const auto copy = [&](std::string_view from, std::string_view to) {
            if (const auto value = e.attr(from))
                out.attrs.emplace_back(std::string(to), std::string(*value));
        };
        copy(w::kBookmark, w::kAnchor);
        copy(w::kScreenTip, w::kTooltip);
        copy(w::kTarget, w::kTgtFrame);
        out.children = children(e, list, depth);
        return one(std::move(out));
    }

    // The reverse of the writer's wordml_list_reference. Children other than level and list are
    // dropped, and the list number is kept, so it matches the w:num made in lists().
    static XmlNode list_reference(const XmlNode& e)
    {
        XmlNode out{.name = w::kNumPr};
        for (const auto& child : e.children)
            if (const XmlNode* ilvl = child.element(); ilvl && ilvl->name == w::kIlvl)
                if (const auto val = ilvl->attr(w::kVal)) {
                    out.children.emplace_back(XmlNode{.name = w::kIlvl, .attrs = {{w::kVal, std::string(*val)}}});
                    // Only the first level with a value counts; ones without a w:val are passed
                    // over.
                    break;
                }
        if (const XmlNode* ilfo = e.child(w::kIlfo))
            if (const auto val = ilfo->attr(w::kVal))
                out.children.emplace_back(XmlNode{.name = w::kNumId, .attrs = {{w::kVal, std::string(*val)}}});
        return out;
    }
};

}

// Completes a short word such as "image" or "footnotes" to the full relationship type.
std::string rel_type(std::string_view last) { return std::string(kRelBase) + std::string(last); }

// Depth is given by the caller so that conversion can start below the root and still respect the
// limit.
std::vector<XmlChild> convert_element(Context& context, const XmlNode& element, std::size_t list, std::size_t depth)
{
    return Converter(context).element(element, list, depth);
}

std::vector<XmlChild> convert_children(Context& context, const XmlNode& element, std::size_t list, std::size_t depth)
{
    return Converter(context).children(element, list, depth);
}

std::vector<XmlChild> convert_lists(Context& context, const XmlNode& lists) { return Converter(context).lists(lists); }

}
