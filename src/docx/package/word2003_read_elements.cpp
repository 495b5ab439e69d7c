#include "docx/package/word2003_read.h"

#include "base/utf8.h"
#include "docx/package/word2003_convert.h"
#include "docx/package/word2003_read_internal.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>

namespace calvera::docx::word2003_detail {

namespace {

constexpr std::string_view kRelBase = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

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

}

std::vector<XmlAttr> converted_attrs(const XmlNode& element)
{
    std::vector<XmlAttr> out;
    for (const auto& [key, value] : element.attrs)
        if (passes(key))
            out.emplace_back(mapped_name(key), value);
    return out;
}

namespace {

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

std::string_view number_format(const XmlNode& nfc)
{
    const auto val = nfc.attr("w:val");
    if (!val)
        return "decimal";
    std::string_view text = base::trim_whitespace(*val);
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

std::vector<XmlChild> one(XmlNode node)
{
    std::vector<XmlChild> out;
    out.emplace_back(std::move(node));
    return out;
}

void grow(std::int64_t& counter)
{
    if (counter < std::numeric_limits<std::int64_t>::max())
        ++counter;
}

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
            for (auto& node : this->element(*child.element(), list, depth + 1))
                out.push_back(std::move(node));
        }
        return out;
    }

    std::vector<XmlChild> element(const XmlNode& e, std::size_t list, std::size_t depth)
    {
        if (depth > kMaxWordMlDepth)
            return {};
        const std::string_view name = e.name;
        if (name == "wx:sect" || name == "wx:sub-section" || name == "wx:pBdrGroup")
            return children(e, list, depth);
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

    bool story_room() const { return m_context.story_count < kMaxWordMlStories; }

    void link_picture(XmlNode& out, std::size_t list)
    {
        const auto src = out.attr("src");
        if (!src || list >= m_context.rels.size())
            return;
        const auto it = m_context.pictures.find(*src);
        if (it == m_context.pictures.end())
            return;
        const std::string id = m_context.rels[list].add(rel_type("image"), it->second);
        erase_if(out.attrs, [](const XmlAttr& a) { return a.first == "r:id"; });
        out.attrs.emplace_back("r:id", id);
    }

    std::vector<XmlChild> content_of(const XmlNode& annotation, std::size_t list, std::size_t depth)
    {
        const XmlNode* content = annotation.child("aml:content");
        return content ? children(*content, list, depth) : std::vector<XmlChild>{};
    }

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

    std::vector<XmlChild> note(const XmlNode& e, std::size_t depth, bool footnote)
    {
        if (e.attr("w:type") || !story_room())
            return {};
        grow(m_context.story_count);
        const std::string id = std::to_string(m_context.next_note);
        grow(m_context.next_note);
        XmlNode converted{.name = e.name, .attrs = {{"w:id", id}}};
        converted.children = children(e, footnote ? 1 : 2, depth);
        (footnote ? m_context.footnotes : m_context.endnotes).emplace_back(std::move(converted));
        return one(XmlNode{.name = footnote ? "w:footnoteReference" : "w:endnoteReference", .attrs = {{"w:id", id}}});
    }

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
            const std::size_t position = m_context.stories.size();
            const std::string file = (header ? "header" : "footer") + std::to_string(position + 1) + ".xml";
            m_context.stories.push_back({file, part->name, {}});
            m_context.rels.emplace_back();
            auto converted = children(*part, kFirstStoryList + position, depth + 1);
            m_context.stories[position].children = std::move(converted);
            std::string id;
            if (list < m_context.rels.size())
                id = m_context.rels[list].add(rel_type(header ? "header" : "footer"), file);
            out.children.emplace_back(XmlNode{.name = header ? "w:headerReference" : "w:footerReference",
                                              .attrs = {{"w:type", std::string(type)}, {"r:id", id}}});
        }
        for (auto& node : others)
            out.children.push_back(std::move(node));
        return one(std::move(out));
    }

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

}

std::string rel_type(std::string_view last) { return std::string(kRelBase) + std::string(last); }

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
