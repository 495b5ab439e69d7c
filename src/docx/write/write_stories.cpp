// The parts of the stories beside the body: headers and footers, footnotes and endnotes, and the
// comments with the parts that extend them (threads, durable ids and dates).

#include "docx/write/write_docx_internal.h"
#include "docx/write/write_inline.h"
#include "docx/drawing/write_vml.h"

#include "base/utf8.h"
#include "doc/props/wordml_names.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace calvera::docx::write_docx_detail {

namespace {

// Fills the text from its last place to its first, four bits at a time, so the result is eight
// uppercase digits with leading zeros: 26 gives "0000001A".
std::string hex8(std::uint32_t value)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text(8, '0');
    for (int i = 7; i >= 0; --i, value >>= 4)
        text[i] = digits[value & 15];
    return text;
}

// Parses a stored id as hexadecimal and accepts it from 1 to 0x7FFFFFFE. The out parameter is set
// only on success, so a caller must test the result before reading it. One leading plus sign is
// dropped, so "+1A" gives 26.
bool usable_durable_id(std::string_view text, std::uint32_t& value)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    // At most eight digits reach the loop, which keeps the 64-bit sum far from overflow. A lone
    // "+" is empty by now and fails here too.
    if (text.empty() || text.size() > 8)
        return false;
    std::uint64_t v = 0;
    for (char c : text) {
        const int digit = base::ascii_hex_value(c);
        if (digit < 0)
            return false;
        v = v * 16 + static_cast<std::uint64_t>(digit);
    }
    // "0", "7FFFFFFF" and "FFFFFFFF" all parse but lie outside the range, so they are refused.
    if (v < 1 || v > 0x7FFFFFFE)
        return false;
    value = static_cast<std::uint32_t>(v);
    return true;
}

}

// Writes one part for each entry of ctx.headers. write_section adds those entries while it writes
// the section properties, so this must run after the sections are written, or their references
// would point to parts that do not exist.
void header_footer_parts(WriterContext& ctx, DocxParts& parts, Overrides& overrides)
{
    for (std::size_t n = 0; n < ctx.headers.size(); ++n) {
        // The entry is copied and the size is read again on each turn, so the loop stays valid
        // even if writing a story makes ctx.headers grow.
        const HeaderEntry entry = ctx.headers[n];
        RelationshipRegistry rels;
        std::string out(kXmlDeclaration);
        const std::string_view root = entry.footer ? w::kFtr : w::kHdr;
        xml_start_tag(out, root, root_namespace_attrs());
        static const doc::BlockList none;
        // The id that write_section reserves for the watermark need not have a story. A null
        // result is written as an empty list, and write_blocks then puts the watermark into a
        // paragraph of its own.
        const doc::BlockList* blocks = story_blocks(ctx.document, entry.id);
        // Every header shows the document's watermark, centred in the text area of the last section.
        if (!entry.footer && ctx.document.settings->watermark) {
            const doc::SectionProps& section = ctx.document.lastSection;
            // What is left of the page between the margins: a height of 792 with margins of 72 and
            // 72 gives 648.
            const float height = section.pageH - section.marginTop - section.marginBottom;
            // The finished markup waits in ctx.watermark until the first paragraph at depth 0
            // takes it. The counter goes up for each header, so no two watermarks are made with
            // the same number.
            ctx.watermark = write_text_watermark(*ctx.document.settings->watermark, ++ctx.watermarkCount,
                                                 doc::section_text_width(section), height);
        }
        write_blocks(ctx, out, blocks ? *blocks : none, rels, false, 0);
        // Drops a watermark that no paragraph took, so that it cannot turn up in the next part.
        ctx.watermark.reset();
        xml_end_tag(out, root);
        add_package_part(parts, overrides, "word/" + entry.file, to_bytes(out),
                         word_type(entry.footer ? "footer+xml" : "header+xml"), std::move(rels));
    }
}

// Writes the footnotes or the endnotes part: the separator entries first, then the notes
// themselves. Without references and without stored separators there is no part and no
// relationship. Links inside the notes go to the part's own relationships, while the part itself
// is registered in those of the main document.
void notes_part(WriterContext& ctx, DocxParts& parts, Overrides& overrides, RelationshipRegistry& main_rels,
                bool endnotes)
{
    const doc::NoteSeparators& seps = endnotes ? ctx.document.endnoteSeparators : ctx.document.footnoteSeparators;
    const std::vector<std::uint32_t>& refs = endnotes ? ctx.endnoteRefs : ctx.footnoteRefs;
    if (refs.empty() && seps.empty())
        return;
    RelationshipRegistry rels;
    const std::string_view root = endnotes ? w::kEndnotes : w::kFootnotes;
    const std::string_view entry = endnotes ? w::kEndnote : w::kFootnote;
    std::string out(kXmlDeclaration);
    xml_start_tag(out, root, root_namespace_attrs());
    // One separator entry. The pointer leads to the optional in the document, so an absent story
    // can be told from one that is stored but empty.
    struct Row {
        const std::optional<doc::BlockList>* story;
        std::string_view id;
        std::string_view type;
    };
    // The separators take the ids -1, 0 and 1, so a note written after them must not use these.
    const Row rows[] = {{&seps.separator, "-1", "separator"},
                        {&seps.continuationSeparator, "0", "continuationSeparator"},
                        {&seps.continuationNotice, "1", "continuationNotice"}};
    for (const Row& row : rows) {
        if (*row.story) {
            xml_start_tag(out, entry, {{w::kType, row.type}, {w::kId, row.id}});
            // An entry needs at least one paragraph, so an empty stored story gets a bare one.
            if ((*row.story)->empty())
                out += "<w:p/>";
            else
                write_blocks(ctx, out, **row.story, rels, false, 0);
            xml_end_tag(out, entry);
        } else if (row.type != "continuationNotice") {
            // The two separators get a default paragraph when the document stores none. An absent
            // continuation notice is simply left out.
            xml_start_tag(out, entry, {{w::kType, row.type}, {w::kId, row.id}});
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

// Gives the last paragraph of each comment an id, by which the extended comment parts refer to the
// comment. It must run before comment_parts, because write_paragraph looks the ids up while the
// comment is being written.
void assign_comment_para_ids(WriterContext& ctx)
{
    std::uint32_t index = 0;
    for (const auto& [id, comment] : *ctx.document.comments) {
        // The number advances for skipped comments too, so an id follows from the comment's place
        // in the map: the third comment gets 10000003 even if the second has no story.
        const std::uint32_t i = index++;
        const doc::BlockList* blocks = story_blocks(ctx.document, comment.part);
        if (!blocks)
            continue;
        for (auto it = blocks->rbegin(); it != blocks->rend(); ++it) {
            if ((*it)->paragraph()) {
                const std::string para_id = hex8(0x10000001u + i);
                ctx.commentParaIds.emplace_back(id, para_id);
                // The key is the address of the block in its list. Copying or rebuilding the list
                // between here and the writing would lose the id.
                ctx.paraIds.emplace(&*it, para_id);
                break;
            }
        }
    }
}

// Writes the comments part, then the parts that extend it: threads and resolved state, durable
// ids, and UTC dates. They are tied together by the paragraph ids from assign_comment_para_ids and
// the durable ids chosen here. A comment without a paragraph has no paragraph id and is missing
// from the extending parts.
void comment_parts(WriterContext& ctx, DocxParts& parts, Overrides& overrides, RelationshipRegistry& main_rels)
{
    const doc::Document& document = ctx.document;
    const doc::Settings& settings = *document.settings;
    if (document.comments->size() == 0)
        return;
    RelationshipRegistry rels;
    std::string out(kXmlDeclaration);
    xml_start_tag(out, w::kComments, root_namespace_attrs());
    for (const auto& [id, comment] : *document.comments) {
        const std::string id_text = std::to_string(id);
        std::vector<XmlAttrView> attrs{{w::kId, id_text}};
        const std::string_view author = settings.removePersonalInfo ? std::string_view("Author")
                                        : comment.author.empty()     ? std::string_view("Unknown")
                                                                     : std::string_view(comment.author);
        attrs.emplace_back(w::kAuthor, author);
        if (!comment.date.empty() && !settings.removeDateTime)
            attrs.emplace_back(w::kDate, comment.date);
        // The fixed initial goes with the fixed author name above, so neither gives the person
        // away.
        if (settings.removePersonalInfo)
            attrs.emplace_back(w::kInitials, "A");
        else if (!comment.initials.empty())
            attrs.emplace_back(w::kInitials, comment.initials);
        xml_start_tag(out, w::kComment, attrs);
        if (const doc::BlockList* blocks = story_blocks(document, comment.part))
            write_blocks(ctx, out, *blocks, rels, false, 0);
        xml_end_tag(out, w::kComment);
    }
    xml_end_tag(out, w::kComments);
    (void)add_relationship(main_rels, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments",
                           "comments.xml");
    add_package_part(parts, overrides, "word/comments.xml", to_bytes(out), word_type("comments+xml"), std::move(rels));

    // Leads from a comment's id to its paragraph id, which is how a reply names its parent.
    std::map<std::uint32_t, std::string> para_of(ctx.commentParaIds.begin(), ctx.commentParaIds.end());
    std::string ex(kXmlDeclaration);
    xml_start_tag(ex, "w15:commentsEx",
                  {{"xmlns:w15", "http://schemas.microsoft.com/office/word/2012/wordml"},
                   {"xmlns:mc", "http://schemas.openxmlformats.org/markup-compatibility/2006"}});
    for (const auto& [id, para_id] : ctx.commentParaIds) {
        // The lookup needs no test, as the ids in ctx.commentParaIds were taken from this same
        // map.
        const doc::Comment& comment = document.comments->find(id)->second;
        std::vector<XmlAttrView> attrs{{"w15:paraId", para_id}};
        if (comment.parent) {
            // A reply whose parent has no paragraph id is written without a parent, as a comment
            // of its own.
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

    // With no paragraph ids the two parts below would have no entries, so they are not written.
    if (ctx.commentParaIds.empty())
        return;
    std::set<std::string> used;
    // Keeps the ids as the document spells them. The search below passes over candidates equal to
    // one of these, which covers comments that the loop has not reached yet.
    std::set<std::string> stored;
    for (const auto& [id, comment] : *document.comments)
        if (comment.durableId)
            stored.emplace(*comment.durableId);
    std::uint32_t counter = 0x10000000u;
    std::vector<std::pair<std::string, std::optional<std::string>>> ids;  // durable id, UTC date
    for (const auto& [id, para_id] : ctx.commentParaIds) {
        const doc::Comment& comment = document.comments->find(id)->second;
        std::string chosen;
        std::uint32_t value = 0;
        // The first comment to bring an id keeps it. A later one with the same id gets a new one.
        if (comment.durableId && usable_durable_id(*comment.durableId, value) && !used.count(hex8(value)))
            chosen = hex8(value);
        while (chosen.empty()) {
            // Counting up comes before use, so the first candidate is 10000001. The counter stops
            // at its maximum instead of wrapping to zero.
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
        if (!settings.removeDateTime) {
            // A stored UTC date is preferred. Failing that, a plain date serves if it ends in "Z",
            // which marks it as UTC already; a local time is not converted.
            if (comment.dateUtc)
                utc = std::string(*comment.dateUtc);
            else if (!comment.date.empty() && comment.date.back() == 'Z')
                utc = comment.date;
        }
        // One entry for each paragraph id, in the same order. The loop over ids below pairs the
        // two lists by index.
        ids.emplace_back(chosen, utc);
    }
    std::string cid(kXmlDeclaration);
    xml_start_tag(cid, "w16cid:commentsIds",
                  {{"xmlns:mc", "http://schemas.openxmlformats.org/markup-compatibility/2006"},
                   {"xmlns:w16cid", "http://schemas.microsoft.com/office/word/2016/wordml/cid"},
                   {"mc:Ignorable", "w16cid"}});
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
        // A comment without a UTC date still gets its entry, with the durable id alone.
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

}
