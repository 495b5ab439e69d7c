/*
 * Turns the footnote, endnote and comment parts into parts of the document and leaves tables in
 * the reader context that lead from the file's ids to the model's. The number of parts is capped
 * across all three kinds together. Comments need a second stage: they are gathered in a local map,
 * joined with the extension parts through the paragraph id of their last paragraph, and from there
 * through the durable id. The durable ids must therefore be read before the UTC dates, and the
 * finished map goes into the document at the end.
 */
#include "docx/read/read_parts.h"

#include "base/number_text.h"
#include "base/utf8.h"
#include "doc/construct.h"
#include "doc/props/wordml_names.h"
#include "docx/read/read_blocks.h"
#include "docx/read/read_budget.h"
#include "docx/read/read_context.h"
#include "docx/read/read_values.h"
#include "docx/warnings.h"

#include <algorithm>
#include <map>
#include <set>

namespace calvera::docx {

namespace {

// Reading stops at 50,000 parts: notes test for more than this value, comments for at least one
// above it, which is the same point.
constexpr std::size_t kMaxParts = 49'999;

// Accepts up to eight characters: hexadecimal digits after an optional plus, which counts towards
// the eight. The value must lie from 1 to 2147483646, so "0" and "7FFFFFFF" are refused, while
// "1A" passes as 1 * 16 + 10 = 26.
bool valid_durable_id(std::string_view v)
{
    if (v.empty() || v.size() > 8)
        return false;
    std::string_view digits = v.front() == '+' ? v.substr(1) : v;
    if (digits.empty())
        return false;
    std::uint64_t value = 0;
    for (char c : digits) {
        const int d = base::ascii_hex_value(c);
        if (d < 0)
            return false;
        value = value * 16 + d;
    }
    return value >= 1 && value <= 2147483646;
}

// Checks length and alphabet, not whether the text is a real date: 2024-01-02T03:04:05Z passes,
// while a space, a quote or an angle bracket fails.
bool valid_utc_date(std::string_view v)
{
    if (v.size() > 40)
        return false;
    for (char c : v)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' || c == '-' ||
              c == '.' || c == '+'))
            return false;
    return true;
}

}

// An ordinary note gets a part and an entry in the id table; a separator goes to its own slot and
// gets neither. When two notes share an id, the table ends up naming the later one.
void read_notes_part(ReaderContext& ctx, const XmlNode& root, std::span<const Relationship> rels, bool footnotes)
{
    std::string_view element = footnotes ? w::kFootnote : w::kEndnote;
    auto kind = footnotes ? doc::NoteKind::Footnote : doc::NoteKind::Endnote;
    auto part_kind = footnotes ? doc::PartKind::Footnote : doc::PartKind::Endnote;
    auto& ids = footnotes ? ctx.footnoteIds : ctx.endnoteIds;
    doc::NoteSeparators& separators = footnotes ? ctx.doc.footnoteSeparators : ctx.doc.endnoteSeparators;
    for (const XmlChild& c : root.children) {
        const XmlNode* note = c.element();
        if (!note || note->name != element)
            continue;
        auto type = note->attr(w::kType);
        if (type && *type != "normal") {
            std::optional<doc::BlockList>* slot = *type == "separator"              ? &separators.separator
                                                  : *type == "continuationSeparator" ? &separators.continuationSeparator
                                                  : *type == "continuationNotice"   ? &separators.continuationNotice
                                                                                    : nullptr;
            // An unknown type has no slot, and a filled slot is not overwritten, so the first
            // separator of each type wins.
            if (!slot || *slot)
                continue;
            // The flag must cover this read alone; left set, it would still apply to the ordinary
            // notes that follow.
            ctx.readingSeparator = true;
            doc::BlockList blocks = read_story_blocks(ctx, *note, rels);
            ctx.readingSeparator = false;
            // A story is stored with at least one paragraph, so an element without content gets an
            // empty one.
            if (blocks.empty())
                blocks.push_back(doc::share_block(doc::Block(doc::new_paragraph())));
            *slot = std::move(blocks);
            continue;
        }
        auto id = int_attr(*note, w::kId);
        if (!id)
            continue;
        if (ctx.doc.parts->size() > kMaxParts) {
            docx::warn(kReadLogTarget, "docx: more than 50000 notes; the rest are dropped");
            break;
        }
        // The part is added first so that the note's own reference mark can name it.
        std::uint32_t part = doc::add_part_or_zero(ctx.doc, part_kind, {});
        if (part == 0)
            break;
        ctx.currentNote = std::make_pair(kind, part);
        doc::BlockList blocks = read_story_blocks(ctx, *note, rels);
        ctx.currentNote.reset();
        if (blocks.empty())
            blocks.push_back(doc::share_block(doc::Block(doc::new_paragraph())));
        // The part is fetched by number here, not held by pointer across the read, so growth of
        // the list in between does no harm.
        ctx.doc.parts.make_mut().get(part)->blocks = std::move(blocks);
        ids[*id] = part;
    }
}

void read_comments_part(ReaderContext& ctx, const XmlNode& root, std::span<const Relationship> rels,
                        const CommentExtensions& ext)
{
    doc::CommentMap comments;
    std::map<std::string, std::uint32_t, std::less<>> by_para;
    std::map<std::string, std::uint32_t, std::less<>> by_durable;
    std::set<std::uint32_t> taken;  // ids handed out through the w:id table
    std::uint32_t next_free = 0;
    for (const XmlChild& c : root.children) {
        const XmlNode* el = c.element();
        if (!el || el->name != w::kComment)
            continue;
        if (ctx.doc.parts->size() >= kMaxParts + 1)
            break;
        std::string wid(el->attr(w::kId).value_or(""));
        // Ids are compared as text, so the first comment with a given w:id wins. "7" and "07" pass
        // as different here and are separated by number below.
        if (ctx.commentIds.contains(wid))
            continue;
        std::optional<std::uint32_t> id;
        if (const auto number = base::parse_unsigned_number(wid, UINT32_MAX, base::PlusSign::Allowed))
            id = static_cast<std::uint32_t>(*number);
        // A w:id that is no number, or a number already in use, is replaced by the lowest free
        // one. For "7", "x" and "0" in that order the results are 7, 0 and 1, since "x" has
        // already taken 0.
        if (!id || comments.contains(*id)) {
            while (comments.contains(next_free) || taken.contains(next_free))
                ++next_free;
            id = next_free;
        }
        doc::Comment comment;
        comment.author = std::string(el->attr(w::kAuthor).value_or(""));
        comment.initials = std::string(el->attr(w::kInitials).value_or(""));
        comment.date = std::string(el->attr(w::kDate).value_or(""));
        // A refused charge ends the loop but not the function: the comments gathered so far still
        // get their extensions and reach the document.
        if (!charge_built(1, comment.author.size() + comment.initials.size() + comment.date.size()))
            break;
        doc::BlockList blocks = read_story_blocks(ctx, *el, rels);
        comment.part = doc::add_part_or_zero(ctx.doc, doc::PartKind::Comment, std::move(blocks));
        // The extension parts refer to a comment by the paragraph id of its last paragraph. Direct
        // children alone are considered, so a paragraph inside a table is not.
        const XmlNode* last = nullptr;
        for (const XmlChild& pc : el->children)
            if (const XmlNode* p = pc.element(); p && p->name == w::kP)
                last = p;
        if (last)
            if (auto para = last->attr("w14:paraId"))
                by_para.insert_or_assign(std::string(*para), *id);
        comments.insert_or_assign(*id, std::move(comment));
        // The model id may differ from the number in the file, so a reference has to be resolved
        // through this table.
        ctx.commentIds.emplace(std::move(wid), *id);
        taken.insert(*id);
    }
    // Finds an attribute by its local name whatever its prefix, so "w16cid:paraId" and "paraId"
    // both match "paraId".
    auto first_attr = [](const XmlNode& el, std::string_view local) -> std::optional<std::string_view> {
        for (const auto& [name, value] : el.attrs) {
            auto colon = name.rfind(':');
            if ((colon == std::string::npos ? std::string_view(name) : std::string_view(name).substr(colon + 1)) == local)
                return value;
        }
        return std::nullopt;
    };
    if (ext.extended)
        for (const XmlChild& c : ext.extended->children) {
            const XmlNode* ex = c.element();
            if (!ex || ex->local_name() != "commentEx")
                continue;
            auto it = by_para.find(ex->attr("w15:paraId").value_or(""));
            if (it == by_para.end())
                continue;
            // The pointer is never null, since each id in by_para was also put into comments.
            // Clearing the parent first lets a repeated entry for the same paragraph replace the
            // earlier one.
            doc::Comment* comment = comments.get(it->second);
            comment->parent.reset();
            // A parent that is unknown, or is the comment itself, is ignored and the comment stays
            // without one.
            if (auto parent = ex->attr("w15:paraIdParent"))
                if (auto p = by_para.find(*parent); p != by_para.end() && p->second != it->second)
                    comment->parent = p->second;
            auto done = ex->attr("w15:done");
            comment->resolved = done == std::optional<std::string_view>("true") || done == std::optional<std::string_view>("1");
        }
    if (ext.ids)
        for (const XmlChild& c : ext.ids->children) {
            const XmlNode* el = c.element();
            if (!el || el->local_name() != "commentId")
                continue;
            auto para = first_attr(*el, "paraId");
            auto it = para ? by_para.find(*para) : by_para.end();
            if (it == by_para.end())
                continue;
            auto durable = first_attr(*el, "durableId");
            if (!durable || !valid_durable_id(*durable))
                continue;
            // Both parts are brought to upper case before matching, so "1a2b" in one finds "1A2B"
            // in the other.
            std::string upper;
            for (char ch : *durable)
                upper += base::ascii_upper(ch);
            comments.get(it->second)->durableId = upper;
            by_durable.insert_or_assign(upper, it->second);
        }
    if (ext.extensible)
        for (const XmlChild& c : ext.extensible->children) {
            const XmlNode* el = c.element();
            if (!el || el->local_name() != "commentExtensible")
                continue;
            auto durable = first_attr(*el, "durableId");
            if (!durable)
                continue;
            std::string upper;
            for (char ch : *durable)
                upper += base::ascii_upper(ch);
            auto it = by_durable.find(upper);
            if (it == by_durable.end())
                continue;
            auto date = first_attr(*el, "dateUtc");
            if (date && valid_utc_date(*date))
                comments.get(it->second)->dateUtc = *date;
        }
    ctx.doc.comments = base::Cow<doc::CommentMap>(std::move(comments));
}

}
