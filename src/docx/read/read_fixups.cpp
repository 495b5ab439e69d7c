/*
 * Reads the main document part from its root and then makes the repairs that need a whole body or
 * every part. read_main_story takes the page background, feeds the body piece by piece through one
 * StoryState into one block list, and stores that list before it touches tables of contents. Link
 * styles are stripped first, then the table's field is folded into its heading, and the final
 * section comes last. close_read works on what other readers left in the context, such as text-box
 * links, connector ids and a watermark, and ends by normalizing the document.
 */
#include "docx/read/read_fixups.h"

#include "base/utf8.h"
#include "doc/construct.h"
#include "doc/edit/edit.h"
#include "doc/edit/story_walks.h"
#include "doc/props/prop_values.h"
#include "doc/props/wordml_names.h"
#include "doc/range.h"
#include "docx/collect.h"
#include "docx/read/read_blocks.h"
#include "docx/read/read_media.h"
#include "docx/read/read_revisions.h"
#include "docx/warnings.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <unordered_set>
#include <variant>
#include <vector>

namespace calvera::docx {

namespace {

using IO = doc::InlineObject;

// The three UTF-8 bytes of U+FFFC, which stands in a paragraph's text for an inline object. The
// k-th occurrence pairs with the k-th entry of objects(), and offsets step over it by its size,
// not by one.
constexpr std::string_view kObjectChar = "\xEF\xBF\xBC";
constexpr std::size_t kMaxFillTypeChars = 32;
constexpr std::size_t kMaxPictureTitleChars = 255;

// --- Page background --------------------------------------------------------------------------

void read_page_color(ReaderContext& ctx, const XmlNode& background)
{
    // The settings are opened for writing only once a colour has parsed, so a missing or
    // unreadable value leaves them untouched.
    if (auto color = background.attr(w::kColor))
        if (auto rgb = doc::parse_color(*color))
            ctx.doc.settings.make_mut().pageColor = *rgb;
}

void read_page_picture(ReaderContext& ctx, const XmlNode& background, std::span<const Relationship> rels)
{
    const XmlNode* vml = background.child("v:background");
    const XmlNode* fill = vml ? vml->child("v:fill") : nullptr;
    if (!fill)
        return;
    // The relationship id may stand in one of three attributes. The first one present decides,
    // even if it later resolves to no media.
    auto ref = fill->attr("r:id");
    if (!ref)
        ref = fill->attr("r:embed");
    if (!ref)
        ref = fill->attr("o:relid");
    if (!ref)
        return;
    // Without media the picture is given up whole; its type and title are not stored on their own.
    auto media = media_name_for_relationship(ctx, rels, *ref);
    if (!media)
        return;
    doc::PagePicture picture;
    picture.media = std::move(*media);
    picture.fill_type = std::string(base::utf8::take_chars(fill->attr("type").value_or(""), kMaxFillTypeChars));
    picture.title = std::string(base::utf8::take_chars(fill->attr("o:title").value_or(""), kMaxPictureTitleChars));
    ctx.doc.settings.make_mut().pagePicture = std::move(picture);
}

// --- Tables of contents -----------------------------------------------------------------------

const doc::Paragraph* paragraph_of(const doc::BlockList& blocks, std::size_t i)
{
    // An index past the end gives null like a block that is no paragraph, so callers may look one
    // block ahead without checking the size.
    return i < blocks.size() ? blocks[i]->paragraph() : nullptr;
}

bool is_toc_heading(const doc::Paragraph* p) { return p && p->props().style == "TOCHeading"; }

bool is_toc_entry(const doc::Paragraph* p)
{
    // A paragraph that carries a section does not count as an entry, so a section break ends the
    // run of entries. Any other style id beginning with "TOC" counts, "TOC1" and "TOC9" alike.
    return p && !p->section() && p->props().style.view().starts_with("TOC") && p->props().style != "TOCHeading";
}

// Looks for a collapsed Field, which is what fix_toc_headings puts into a heading, so a heading
// that already has its table's field is passed over.
bool holds_toc_field(const doc::Paragraph& p)
{
    return std::any_of(p.objects().begin(), p.objects().end(), [](const IO& object) {
        const auto* field = std::get_if<IO::Field>(&object.value);
        return field && is_toc_instruction(field->instr);
    });
}

// The Field that replaces the table of contents, and whether the entries hold a live field whose
// end must be found and removed too.
struct Replacement {
    IO::Field field;
    bool live = false;
};

std::optional<Replacement> replacement_for(const doc::Paragraph& first)
{
    // The text must begin with the object character: only then is objects().front() the object at
    // offset 0, the one whose bytes fix_toc_headings later removes from the front.
    if (!first.text().starts_with(kObjectChar) || first.objects().empty())
        return std::nullopt;
    const IO& object = first.objects().front();
    if (const auto* start = std::get_if<IO::FieldStart>(&object.value); start && is_toc_instruction(start->instr)) {
        Replacement r;
        r.field.instr = start->instr;
        r.field.locked = start->locked;
        r.field.dirty = start->dirty;
        r.live = true;
        return r;
    }
    // A collapsed field is taken only when its result is empty. One with result text stays where
    // it is, since moving it would carry that text into the heading.
    if (const auto* field = std::get_if<IO::Field>(&object.value);
        field && is_toc_instruction(field->instr) && field->result.empty())
        return Replacement{*field, false};
    return std::nullopt;
}

// The block index of the entry paragraph whose last character is the FieldEnd closing the field
// started by the first object of block `first`; none when the entries do not end that cleanly.
std::optional<std::size_t> live_toc_end(const doc::BlockList& blocks, std::size_t first)
{
    // Counts the fields open at this point, across paragraphs, because entries often hold
    // page-reference fields of their own. With a table start and one nested field in the first
    // entry the count goes 1, 2, 1; a second entry with a nested field and the table's end goes 2,
    // 1, 0, and that 0 marks the end sought.
    std::int64_t open = 0;
    for (std::size_t i = first; is_toc_entry(paragraph_of(blocks, i)); ++i) {
        const doc::Paragraph& p = *paragraph_of(blocks, i);
        std::size_t index = 0;
        // Text position and object index advance together; the walk stops as soon as either runs
        // out.
        for (std::size_t at = p.text().find(kObjectChar); at != std::string::npos && index < p.objects().size();
             at = p.text().find(kObjectChar, at + kObjectChar.size()), ++index) {
            const IO& object = p.objects()[index];
            if (std::holds_alternative<IO::FieldStart>(object.value)) {
                ++open;
            } else if (std::holds_alternative<IO::FieldEnd>(object.value)) {
                // An end before any start belongs to no field counted here. The guard keeps the
                // count from going below zero.
                if (open == 0)
                    return std::nullopt;
                if (--open == 0) {
                    const bool last_char = at + kObjectChar.size() == p.text().size();
                    // Text after the end would lie outside the field, and a further entry after
                    // this block would mean that the field does not cover the whole table. In both
                    // cases the table is left as it is.
                    if (!last_char || is_toc_entry(paragraph_of(blocks, i + 1)))
                        return std::nullopt;
                    return i;
                }
            }
        }
    }
    // The entries stopped while the field was still open.
    return std::nullopt;
}

doc::CharProps first_text_props(const doc::Paragraph& p)
{
    // Empty runs are skipped because they format no text; a paragraph without text gives the
    // properties of its mark.
    for (const doc::Run& run : p.runs())
        if (run.len > 0)
            return *run.props;
    return p.mark();
}

// Offsets are bytes into the paragraph's text, with `to` exclusive. A block that is no paragraph
// is left alone.
void remove_bytes(doc::SharedBlock& block, std::uint64_t from, std::uint64_t to)
{
    if (doc::Paragraph* p = doc::make_block_mut(block).paragraph())
        (void)doc::delete_in_paragraph(*p, from, to);
}

}


void drop_hyperlink_char_style(doc::CharProps& props)
{
    if (props.link && props.style == "Hyperlink")
        props.style.reset();
}

void drop_toc_hyperlink_styles(doc::Document& doc)
{
    // The spans are collected before the first edit. Changing character properties moves no text,
    // so the later spans still fit.
    const doc::FieldCollection fields = doc::collect_fields(doc::StoryRef::body(), doc.body);
    for (const doc::FieldSpan& span : fields.spans)
        if (is_toc_instruction(span.instr))
            (void)doc::edit_char_props_in_range(doc, span.start, span.end, drop_hyperlink_char_style);
}

void fix_toc_headings(doc::BlockList& body)
{
    if (body.size() < 2)
        return;
    // The loop edits inside paragraphs and neither adds nor removes blocks, so the indexes stay
    // valid from one heading to the next.
    for (std::size_t i = 0; i + 1 < body.size(); ++i) {
        const doc::Paragraph* heading = paragraph_of(body, i);
        if (!is_toc_heading(heading) || holds_toc_field(*heading))
            continue;
        const doc::Paragraph* first = paragraph_of(body, i + 1);
        if (!first)
            continue;
        auto replacement = replacement_for(*first);
        if (!replacement)
            continue;
        std::optional<std::size_t> last;
        // A collapsed field is one character and needs no search for an end. A live one without a
        // clean end is skipped before anything has been changed.
        if (replacement->live) {
            last = live_toc_end(body, i + 1);
            if (!last)
                continue;
        }
        // Copied before the edits: they change the runs that `first` gives access to, and
        // make_block_mut may put another block in its slot.
        const doc::CharProps props = first_text_props(*first);

        // The end goes first, then the start. Where one paragraph holds both in 20 bytes of text,
        // bytes 17 to 20 are removed and then bytes 0 to 3, which leaves 14.
        if (last) {
            const std::uint64_t size = body[*last]->paragraph()->text().size();
            remove_bytes(body[*last], size - kObjectChar.size(), size);
        }
        remove_bytes(body[i + 1], 0, kObjectChar.size());
        // The field is appended after the heading's own text, with the formatting of the first
        // entry's text.
        doc::Paragraph& target = *doc::make_block_mut(body[i]).paragraph();
        (void)doc::insert_object_in_paragraph(target, target.text().size(), IO{std::move(replacement->field)}, props);
    }
}

namespace {

// Reads the body's elements in order, as read_blocks would; freed as read, what each element's
// subtree holds of its own goes as soon as it is read, so the parsed body does not stay whole beside
// the blocks made from it. The body's list is read where it lies: taking it out of a parsed tree
// would copy it.
void read_body_blocks(ReaderContext& ctx, StoryState& story, XmlNode& body, std::span<const Relationship> rels,
                      doc::BlockList& out, BodyElements elements)
{
    // A body read in pieces comes here once a piece: the list grows by doubling, not by each piece.
    if (const std::size_t wanted = out.size() + body.children.size(); wanted > out.capacity())
        out.reserve(std::max(wanted, 2 * out.capacity()));
    for (XmlChild& element : body.children) {
        // A span of one, so that the element can be released before the next is read. What must
        // last from one element to the next, such as an open field, is carried in `story`.
        read_block_children(ctx, story, std::span<const XmlChild>(&element, 1), rels, out, 0);
        // Putting an empty string in the element's place destroys its subtree, while the list
        // keeps its length and the loop its iterators.
        if (elements == BodyElements::FreedAsRead)
            element.value.emplace<std::string>();
    }
    if (elements == BodyElements::FreedAsRead)
        body.children.clear();
}

}

void read_main_story(ReaderContext& ctx, MainPart& part, std::span<const Relationship> rels, BodyElements elements)
{
    XmlNode& root = part.root;
    if (root.children.empty())
        return;
    if (const XmlNode* background = root.child(w::kBackground)) {
        read_page_color(ctx, *background);
        read_page_picture(ctx, *background, rels);
    }
    // A piece's tree goes once read, whatever the caller asked for the whole tree.
    if (part.pieces)
        elements = BodyElements::Kept;
    // Read after the blocks, as the last thing of the body.
    std::optional<XmlNode> sect;
    bool found_body = false;
    // Story and block list live outside the loop over the pieces, so a field opened in one piece
    // can be closed in a later one.
    StoryState story;
    doc::BlockList blocks;
    for_each_body_piece(part, [&](XmlNode& body) {
        found_body = true;
        // Taken before the blocks are read, because reading may free the piece's elements, and
        // copied because the piece itself does not last. The first section properties found are
        // kept.
        if (const XmlNode* found = sect ? nullptr : body.child(w::kSectPr))
            sect = *found;
        read_body_blocks(ctx, story, body, rels, blocks, elements);
    });
    if (!found_body)
        return;
    finish_story(story, blocks);
    ctx.doc.body = std::move(blocks);
    // Has to run while the table's field is still live: the next step removes its start and end,
    // and its entries could then no longer be found as a field's span.
    drop_toc_hyperlink_styles(ctx.doc);
    fix_toc_headings(ctx.doc.body);
    if (sect)
        ctx.doc.lastSection = read_section(ctx, *sect, rels);
}

// --- Closing steps ------------------------------------------------------------------------------

bool has_drawing_id(const doc::InlineObject& object)
{
    // An id of 0 means none. In a group the direct children that are shapes are tested.
    if (const auto* shape = std::get_if<IO::Shape>(&object.value))
        return shape->extra.id != 0;
    if (const auto* group = std::get_if<IO::Group>(&object.value))
        return std::any_of(group->children.begin(), group->children.end(), [](const doc::GroupChild& child) {
            const auto* shape = std::get_if<IO::Shape>(&child.obj.value);
            return shape && shape->extra.id != 0;
        });
    return false;
}

void clear_unreferenced_drawing_id(doc::InlineObject& object, const std::set<std::uint32_t>& referenced)
{
    // With ids 5 and 7 and only 7 referred to, 5 becomes 0 and 7 stays.
    auto clear = [&](IO::Shape& shape) {
        if (!referenced.contains(shape.extra.id))
            shape.extra.id = 0;
    };
    if (auto* shape = std::get_if<IO::Shape>(&object.value)) {
        clear(*shape);
    } else if (auto* group = std::get_if<IO::Group>(&object.value)) {
        for (doc::GroupChild& child : group->children)
            if (auto* member = std::get_if<IO::Shape>(&child.obj.value))
                clear(*member);
    }
}

void link_text_box_chains(ReaderContext& ctx)
{
    std::vector<TextBoxLink> links = std::move(ctx.textBoxLinks);
    // A moved-from vector has no promised content; clearing it makes sure that the context holds
    // no links afterwards.
    ctx.textBoxLinks.clear();
    if (links.size() < 2)
        return;
    // The stable sort keeps links of equal chain and number in the order they were met, so the
    // removal of duplicates below keeps the first of them.
    std::stable_sort(links.begin(), links.end(), [](const TextBoxLink& a, const TextBoxLink& b) {
        return std::tie(a.chain, a.seq) < std::tie(b.chain, b.seq);
    });
    links.erase(std::unique(links.begin(), links.end(),
                            [](const TextBoxLink& a, const TextBoxLink& b) { return a.chain == b.chain && a.seq == b.seq; }),
                links.end());
    for (std::size_t start = 0; start < links.size();) {
        std::size_t end = start;
        while (end < links.size() && links[end].chain == links[start].chain)
            ++end;
        // A chain counts only if it has its box number 0. Gaps are not tested: numbers 0, 2 and 5
        // are linked in that order.
        if (links[start].seq == 0) {
            const std::size_t last = std::min(end, start + doc::kMaxTextBoxChain);
            // The last box gets no successor: for boxes at 4, 5 and 6, with `last` at 7, the links
            // made are 4 to 5 and 5 to 6. A box whose part is not in the document is skipped.
            for (std::size_t i = start; i + 1 < last; ++i)
                if (ctx.doc.parts->contains(links[i].part))
                    ctx.doc.parts.make_mut().get(links[i].part)->body.next = links[i + 1].part;
        }
        start = end;
    }
}

void clear_unused_drawing_ids(ReaderContext& ctx)
{
    // Without any drawing id in the document the walk over its objects is spared.
    if (!ctx.drawingIdsSeen)
        return;
    const std::set<std::uint32_t>& referenced = ctx.connectorIds;
    doc::edit_objects_everywhere(ctx.doc, has_drawing_id,
                                 [&](doc::InlineObject& object) { clear_unreferenced_drawing_id(object, referenced); });
}

void hand_over_watermark(ReaderContext& ctx)
{
    if (ctx.watermark)
        ctx.doc.settings.make_mut().watermark = std::move(*ctx.watermark);
    // Moving the value out leaves the optional engaged, so it is emptied by hand.
    ctx.watermark.reset();
}

// Paragraphs may still name the styles the sheet's cap dropped, and those show with none of their
// formatting: the warning says how many, so that the loss is not silent.
void report_paragraphs_of_cut_styles(ReaderContext& ctx)
{
    if (!ctx.stylesCut)
        return;
    // The views point into the style ids of the document, which must not change while this set is
    // in use.
    std::unordered_set<std::string_view> ids;
    for (const doc::Style& style : ctx.doc.styles->styles)
        ids.insert(style.id);
    const auto missing = [&ids](const doc::OptStr& id) { return id.has_value() && !ids.contains(id.view()); };
    std::size_t count = 0;
    // Counts paragraphs, not places: one with a missing paragraph style and two runs of missing
    // styles adds 1.
    const auto visit = [&](const doc::Paragraph& paragraph) {
        bool names_missing = missing(paragraph.props().style);
        for (const doc::Run& run : paragraph.runs())
            names_missing = names_missing || missing(run.props->style);
        if (names_missing)
            ++count;
    };
    for (const auto& block : ctx.doc.body)
        doc::for_each_paragraph(*block, visit);
    if (count > 0)
        docx::warn(kReadLogTarget,
                   fmt::format("docx: {} paragraphs name styles past the first 10000; they are shown without them",
                               count));
}

// Called too early, these steps would judge by incomplete lists: a drawing id would be cleared
// although a connector in a part still to be read refers to it.
void close_read(ReaderContext& ctx)
{
    report_paragraphs_of_cut_styles(ctx);
    check_move_names(ctx);
    link_text_box_chains(ctx);
    clear_unused_drawing_ids(ctx);
    hand_over_watermark(ctx);
    doc::normalize_document(ctx.doc);
}

}
