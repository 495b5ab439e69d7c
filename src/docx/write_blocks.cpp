/*
 * Turns lists of blocks into WordprocessingML, with tracked changes, content controls, moves, a
 * contents field and section properties. write_blocks drives it: each paragraph goes through
 * write_block_paragraph to write_paragraph, and each table to write_table, which calls
 * write_blocks again for its cells. Facts about the next paragraph travel in WriterContext fields,
 * which must be set right before the call and are cleared when taken. The context also carries
 * open moves and the revision counter from one paragraph to the next. write_section notes the
 * headers and footers whose parts are to be written afterwards.
 */
#include "docx/write_context.h"
#include "docx/collect.h"
#include "docx/write_controls.h"
#include "docx/write_inline.h"

#include "base/utf8.h"
#include "doc/props/overlay.h"
#include "doc/paragraph.h"

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <utility>

namespace calvera::docx {

namespace {

using doc::CharProps;
using doc::InlineObject;
using doc::Paragraph;

// Bounds the recursion through nested tables: blocks at depth 24 are still written, and at 25 a
// bare paragraph stands in for the content.
constexpr std::uint32_t kMaxDepth = 25;

// Gives null for an index beyond the list, so callers must be ready for a mark whose revision does
// not exist.
const doc::Revision* revision_at(const WriterContext& ctx, std::uint32_t index)
{
    const auto& revisions = *ctx.document.revisions;
    return index < revisions.size() ? &revisions[index] : nullptr;
}

// Both tests are false for null, so a run with an unknown revision is treated as a plain insertion
// or deletion.
bool is_format(const doc::Revision* rev) { return rev && rev->kind == doc::RevisionKind::Format; }
bool is_move(const doc::Revision* rev) { return rev && rev->move_name.has_value(); }

// The wrapper name of a revision mark, or empty when a format revision writes none.
std::string_view wrapper_name(const WriterContext& ctx, std::uint32_t index, bool insert)
{
    const doc::Revision* rev = revision_at(ctx, index);
    if (is_format(rev))
        return {};
    if (insert)
        return is_move(rev) ? "w:moveTo" : "w:ins";
    return is_move(rev) ? "w:moveFrom" : "w:del";
}

}  // namespace

// Opens the insertion outside and the deletion inside. An insertion that already surrounds the
// whole control is not opened again. Each tag opened takes a fresh revision id from the context.
void open_revision_wrappers(WriterContext& ctx, std::string& out, const CharProps& p)
{
    if (p.ins && p.ins != ctx.enclosingInsertion) {
        if (auto name = wrapper_name(ctx, *p.ins, true); !name.empty())
            start_tag_with_attrs(out, name, revision_attributes(ctx, *p.ins));
    }
    if (p.del) {
        if (auto name = wrapper_name(ctx, *p.del, false); !name.empty())
            start_tag_with_attrs(out, name, revision_attributes(ctx, *p.del));
    }
}

// Closes in the reverse order, deletion first. The tags are worked out again from the same
// properties, so ctx.enclosingInsertion must not change between the two calls, or the tags would
// no longer match.
void close_revision_wrappers(const WriterContext& ctx, std::string& out, const CharProps& p)
{
    if (p.del) {
        if (auto name = wrapper_name(ctx, *p.del, false); !name.empty())
            xml_end_tag(out, name);
    }
    if (p.ins && p.ins != ctx.enclosingInsertion) {
        if (auto name = wrapper_name(ctx, *p.ins, true); !name.empty())
            xml_end_tag(out, name);
    }
}

// Writes one run with its revision tags around content that is already markup. The body is
// appended without escaping.
void write_run_around(WriterContext& ctx, std::string& out, const CharProps& props, std::string_view body)
{
    open_revision_wrappers(ctx, out, props);
    out += "<w:r>";
    write_rpr_element(out, props);
    out += body;
    out += "</w:r>";
    close_revision_wrappers(ctx, out, props);
}

// Tells whether text goes into the element for deleted text. Text that was moved away keeps the
// ordinary element. An unknown revision counts as a deletion, in step with the tag wrapper_name
// picks for it.
bool is_deleted_text(const WriterContext& ctx, const CharProps& p)
{
    if (!p.del)
        return false;
    const doc::Revision* rev = revision_at(ctx, *p.del);
    return !rev || (!is_format(rev) && !is_move(rev));
}

namespace {

using Membership = std::pair<std::uint32_t, bool>;  // revision index, moved-to

// Lists the moves a run takes part in, at most one as source and one as destination. Text that was
// moved in and then moved away again is in both.
std::vector<Membership> move_memberships(const WriterContext& ctx, const CharProps& p)
{
    std::vector<Membership> list;
    if (p.del && is_move(revision_at(ctx, *p.del)))
        list.emplace_back(*p.del, false);
    if (p.ins && is_move(revision_at(ctx, *p.ins)))
        list.emplace_back(*p.ins, true);
    return list;
}

// Brings the open move ranges into line with the list: ranges no longer in it are ended first,
// then new ones are started. Neighbours in the same move write nothing between them, so one range
// can cover many runs. An empty list ends every open range.
void sync_move_ranges(WriterContext& ctx, std::string& out, const std::vector<Membership>& list)
{
    auto& open = ctx.openMoves;
    for (auto it = open.begin(); it != open.end();) {
        // Source and destination are compared as well as the revision. With source 5 open and
        // destination 5 wanted, the source range is ended and a destination range started.
        const bool kept = std::find(list.begin(), list.end(), Membership{it->rev, it->to}) != list.end();
        if (kept) {
            ++it;
            continue;
        }
        xml_empty_tag(out, it->to ? "w:moveToRangeEnd" : "w:moveFromRangeEnd", {{"w:id", it->id}});
        it = open.erase(it);
    }
    for (const auto& [rev, to] : list) {
        const bool already = std::any_of(open.begin(), open.end(),
                                         [&, rev = rev, to = to](const OpenMoveRange& r) { return r.rev == rev && r.to == to; });
        if (already)
            continue;
        const doc::Revision* revision = revision_at(ctx, rev);
        // The name is what ties the source range to its destination range.
        const std::string name = revision && revision->move_name ? std::string(*revision->move_name) : std::string();
        RevisionIdentity identity = revision_identity(ctx, rev);
        OwnedAttrs attrs{{"w:id", identity.id}, {"w:name", name}, {"w:author", identity.author}};
        if (!identity.date.empty())
            attrs.emplace_back("w:date", identity.date);
        xml_empty_tag(out, to ? "w:moveToRangeStart" : "w:moveFromRangeStart", attrs);
        // The id is kept because the end marker must repeat the one written at the start.
        open.push_back({identity.id, rev, to});
    }
}

}  // namespace

// Writes the formatting from before a tracked change. The caller must have the run properties
// element open and add this last, after the current properties.
void write_rpr_change(WriterContext& ctx, std::string& out, const doc::PropChange<CharProps>& change)
{
    start_tag_with_attrs(out, "w:rPrChange", revision_attributes(ctx, change.rev));
    xml_start_tag(out, "w:rPr");
    write_char_props(out, change.old);
    xml_end_tag(out, "w:rPr");
    xml_end_tag(out, "w:rPrChange");
}

// The old formatting has to sit inside the run properties, so with a tracked change that element
// is opened here even if the current properties are empty.
void write_run_props_with_change(WriterContext& ctx, std::string& out, const CharProps& p)
{
    if (p.fmtChange) {
        xml_start_tag(out, "w:rPr");
        write_char_props(out, p);
        write_rpr_change(ctx, out, *p.fmtChange);
        xml_end_tag(out, "w:rPr");
    } else {
        write_rpr_element(out, p);
    }
}

namespace {

enum class PieceKind : std::uint8_t { Text, Tab, Break, NoBreakHyphen, SoftHyphen, Object };

// A stretch of a paragraph that becomes one child of a run. It points into the paragraph, which
// must outlive it. The offset is the byte position in the paragraph text and is left at 0 for
// ordinary text.
struct Piece {
    PieceKind kind = PieceKind::Text;
    const doc::Run* run = nullptr;
    std::string text;
    std::string_view breakType;
    std::uint64_t offset = 0;
    const InlineObject* object = nullptr;
};

// Cuts the runs into plain text and the characters that need an element of their own. The text
// "a", tab, "b" in one run gives three pieces that share that run.
std::vector<Piece> cut_pieces(const Paragraph& para)
{
    std::vector<Piece> pieces;
    const std::string& text = para.text();
    std::uint64_t start = 0;
    // Counts placeholders across all runs, since the n-th U+FFFC in the text stands for the n-th
    // object.
    std::size_t object_index = 0;
    for (const doc::Run& run : para.runs()) {
        const std::uint64_t begin = start;
        // Moves on before any run is skipped, so the runs after it keep their right positions.
        start += run.len;
        if (run.len == 0)
            continue;
        // Leaves out a run that reaches past the text or cuts a UTF-8 character in two. Comparing
        // the length with what remains avoids an overflow that adding the two could cause.
        if (begin > text.size() || run.len > text.size() - begin || !base::utf8::is_char_boundary(text, begin) ||
            !base::utf8::is_char_boundary(text, begin + run.len))
            continue;
        std::string pending;
        auto flush = [&] {
            if (!pending.empty()) {
                pieces.push_back({PieceKind::Text, &run, std::move(pending), {}, 0, nullptr});
                pending.clear();
            }
        };
        std::size_t at = begin;
        const std::size_t end = begin + run.len;
        while (at < end) {
            const auto decoded = base::utf8::decode(text, at);
            const std::size_t len = decoded.length;
            // Text collected so far must go out first, or it would land behind the special
            // character.
            auto special = [&](PieceKind kind, std::string_view type = {}) {
                flush();
                pieces.push_back({kind, &run, {}, type, at, nullptr});
            };
            // An invalid sequence is treated as the replacement character, which matches no case,
            // so its bytes stay with the surrounding text.
            switch (decoded.valid ? decoded.scalar : base::utf8::kReplacement) {
            case 0x09: special(PieceKind::Tab); break;
            case 0x0A: special(PieceKind::Break); break;
            case 0x0C: special(PieceKind::Break, "page"); break;
            case 0x0E: special(PieceKind::Break, "column"); break;
            case 0xAD: special(PieceKind::SoftHyphen); break;
            case 0x2011: special(PieceKind::NoBreakHyphen); break;
            case 0xFFFC: {
                flush();
                const auto& objects = para.objects();
                // A placeholder without an object becomes an empty text piece, which the writer
                // later passes over. An object piece therefore has its object set.
                if (object_index < objects.size())
                    pieces.push_back({PieceKind::Object, &run, {}, {}, at, &objects[object_index]});
                else
                    pieces.push_back({PieceKind::Text, &run, {}, {}, at, nullptr});
                ++object_index;
                break;
            }
            default: pending.append(text, at, len); break;
            }
            at += len;
        }
        flush();
    }
    return pieces;
}

bool is_marker(const InlineObject* object)
{
    return object && (std::holds_alternative<InlineObject::ControlStart>(object->value) ||
                      std::holds_alternative<InlineObject::ControlEnd>(object->value));
}

// The inline controls written where their markers stand that a tracked insertion holds whole, markers
// and every run between them, by the start marker's offset: such a control is written inside one
// w:ins, the only way the format marks a control as inserted. Those whose contents are older than
// their markers cannot be marked so and are written as they are.
std::map<std::uint64_t, std::pair<std::uint64_t, std::uint32_t>> inserted_controls(
    const WriterContext& ctx, const Paragraph& para, const std::vector<Piece>& pieces,
    const std::vector<std::uint64_t>& markers)
{
    std::map<std::uint64_t, std::pair<std::uint64_t, std::uint32_t>> out;
    // Start markers not yet matched. The latest is taken first, so nested controls pair up from
    // the inside out.
    std::vector<std::uint64_t> open;
    for (const Piece& piece : pieces) {
        if (piece.kind != PieceKind::Object || !piece.object)
            continue;
        const InlineObject* object = piece.object;
        const std::uint64_t offset = piece.offset;
        if (std::holds_alternative<InlineObject::ControlStart>(object->value)) {
            open.push_back(offset);
            continue;
        }
        if (!std::holds_alternative<InlineObject::ControlEnd>(object->value) || open.empty())
            continue;
        const std::uint64_t start = open.back();
        open.pop_back();
        // Both markers must be among those to be written in this paragraph; otherwise the control
        // gets no tag here that an insertion could surround.
        if (!std::binary_search(markers.begin(), markers.end(), start) ||
            !std::binary_search(markers.begin(), markers.end(), offset))
            continue;
        std::optional<std::uint32_t> ins;
        bool whole = true;
        std::uint64_t at = 0;
        for (const auto& run : para.runs()) {
            const std::uint64_t end = at + run.len;
            // Picks the runs that touch the span from the start marker to the end marker, both
            // included. With markers at 3 and 10, a run over bytes 0 to 2 is left out and one
            // beginning at 10 still counts.
            if (run.len != 0 && end > start && at <= offset) {
                if (!ins)
                    ins = run.props->ins;
                // The first run sets the revision. A run without an insertion, with another one,
                // or with a deletion on top spoils the whole control.
                whole = whole && run.props->ins && run.props->ins == ins && !run.props->del;
            }
            at = end;
        }
        // A move or a format revision has another wrapper name or none, so it is turned away here.
        if (whole && ins && wrapper_name(ctx, *ins, true) == "w:ins")
            out[start] = {offset, *ins};
    }
    return out;
}

// Whether the paragraph holds the reference to the note being written, which then writes the
// note's reference mark at its own place.
bool holds_own_note_ref(const WriterContext& ctx, const Paragraph& para)
{
    if (!ctx.currentNote)
        return false;
    for (const InlineObject& object : para.objects())
        if (const auto* ref = std::get_if<InlineObject::NoteRef>(&object.value))
            if (ref->kind == ctx.currentNote->first && ref->id == ctx.currentNote->second)
                return true;
    return false;
}

// Writes one paragraph: its properties, anything waiting in the context, then the pieces as runs,
// links, controls and objects. What the context holds for this paragraph is taken out early,
// because writing an object may lead to further paragraphs that must not see it.
void write_paragraph(WriterContext& ctx, std::string& out, const Paragraph& para, RelationshipRegistry& rels,
                     bool is_body, std::uint32_t depth, bool drop_cap_head)
{
    // Taking the place out of the context lets just one paragraph use its id. The second half of a
    // split drop cap finds null and is written without one.
    const doc::SharedBlock* place = std::exchange(ctx.currentBlock, nullptr);
    if (auto it = place ? ctx.paraIds.find(place) : ctx.paraIds.end(); it != ctx.paraIds.end())
        xml_start_tag(out, "w:p", {{"w14:paraId", it->second}, {"w14:textId", "77777777"}});
    else
        xml_start_tag(out, "w:p");

    doc::ParaProps props = para.props();
    // Only the paragraph holding the large letter keeps the setting; elsewhere it would be applied
    // a second time.
    if (!drop_cap_head)
        props.dropCap.reset();
    const CharProps& mark = para.mark();
    // For the paragraph mark the revision has to exist, unlike for runs, where an unknown one is
    // still written as an insertion or deletion.
    const bool mark_ins = mark.ins && !is_format(revision_at(ctx, *mark.ins)) && revision_at(ctx, *mark.ins);
    const bool mark_del = mark.del && !is_format(revision_at(ctx, *mark.del)) && revision_at(ctx, *mark.del);
    const bool mark_needs =
        has_formatting(mark) || mark_ins || mark_del || mark.fmtChange.has_value();
    // Only paragraphs of the body may end a section, so a section found in a cell, note or header
    // is not written.
    const bool with_section = is_body && para.section();
    // The children follow the order of the schema: paragraph properties, properties of the mark,
    // section, and the tracked change last. With none of them the element is left out.
    if (!(props == doc::ParaProps{}) || mark_needs || with_section) {
        xml_start_tag(out, "w:pPr");
        std::optional<OwnedAttrs> numbering_change;
        if (props.numChange) {
            numbering_change = revision_attributes(ctx, props.numChange->rev);
            numbering_change->emplace_back("w:original", props.numChange->original);
        }
        write_para_props(out, props, drop_cap_head, numbering_change ? &*numbering_change : nullptr);
        if (mark_needs) {
            xml_start_tag(out, "w:rPr");
            // The marks for insertion and deletion come before the formatting and the tracked
            // change after it, as the schema orders them.
            if (mark_ins)
                xml_empty_tag(out, is_move(revision_at(ctx, *mark.ins)) ? "w:moveTo" : "w:ins",
                              revision_attributes(ctx, *mark.ins));
            if (mark_del)
                xml_empty_tag(out, is_move(revision_at(ctx, *mark.del)) ? "w:moveFrom" : "w:del",
                              revision_attributes(ctx, *mark.del));
            write_char_props(out, mark);
            if (mark.fmtChange)
                write_rpr_change(ctx, out, *mark.fmtChange);
            xml_end_tag(out, "w:rPr");
        }
        if (with_section)
            write_section(ctx, out, *para.section(), rels);
        if (props.fmtChange) {
            start_tag_with_attrs(out, "w:pPrChange", revision_attributes(ctx, props.fmtChange->rev));
            xml_start_tag(out, "w:pPr");
            write_para_props(out, props.fmtChange->old, false, nullptr);
            xml_end_tag(out, "w:pPr");
            xml_end_tag(out, "w:pPrChange");
        }
        xml_end_tag(out, "w:pPr");
    }

    // The note's own reference mark goes into the first paragraph written. If that paragraph holds
    // the reference itself, the pending name stays set for the object to use at its place.
    if (ctx.pendingRefMark && !holds_own_note_ref(ctx, para)) {
        const std::string name = std::move(*ctx.pendingRefMark);
        ctx.pendingRefMark.reset();
        out += "<w:r><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr>";
        xml_empty_tag(out, name);
        out += "</w:r>";
    }
    // Paragraphs in table cells have a greater depth and are passed over, so the watermark goes
    // into the first paragraph outside a table. Clearing it keeps it to one copy.
    if (depth == 0 && ctx.watermark) {
        out += *ctx.watermark;
        ctx.watermark.reset();
    }
    // The contents field captured in the block before opens in the first entry paragraph.
    const bool toc_begin = std::exchange(ctx.tocAfterFirst, false);
    // The flag is cleared whether or not a field is waiting, so it cannot reach a later paragraph.
    if (toc_begin && ctx.pendingToc) {
        const PendingTocField field = std::move(*ctx.pendingToc);
        ctx.pendingToc.reset();
        open_revision_wrappers(ctx, out, field.props);
        write_field_start(ctx, out, field.instr, field.locked, field.dirty, {}, field.props);
        close_revision_wrappers(ctx, out, field.props);
    }
    // Read and cleared before the pieces are written, so that a paragraph inside an object cannot
    // close the contents field too early.
    const bool toc_end = std::exchange(ctx.tocLastBlock, false);

    std::vector<std::uint64_t> markers = std::move(ctx.markerOffsets);
    ctx.markerOffsets.clear();
    // Sorted because the marker tests below and in inserted_controls use binary search.
    std::sort(markers.begin(), markers.end());

    const std::vector<Piece> pieces = cut_pieces(para);
    const auto inserted = inserted_controls(ctx, para, pieces, markers);
    // The end marker's offset of the control written inside one insertion; no offset reaches the
    // maximum. (An optional here draws a false uninitialised warning from the optimiser.)
    constexpr std::uint64_t kNoInsertion = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t inserted_end = kNoInsertion;
    std::optional<std::string> open_link;
    // Ends an open link if there is one, so it can be called without a test.
    auto close_link = [&] {
        if (open_link) {
            xml_end_tag(out, "w:hyperlink");
            open_link.reset();
        }
    };
    for (std::size_t i = 0; i < pieces.size();) {
        const Piece& piece = pieces[i];
        if (piece.kind == PieceKind::Object && is_marker(piece.object)) {
            // A marker missing from the list writes nothing at this place. Either way it makes no
            // run.
            if (std::binary_search(markers.begin(), markers.end(), piece.offset)) {
                // A link must not reach across the edge of a control, since the elements would
                // overlap.
                close_link();
                if (const auto* start = std::get_if<InlineObject::ControlStart>(&piece.object->value)) {
                    // Only one insertion is open at a time. A control nested in an inserted one
                    // finds inserted_end set and gets no second tag.
                    if (const auto it = inserted.find(piece.offset); it != inserted.end() && inserted_end == kNoInsertion) {
                        start_tag_with_attrs(out, "w:ins", revision_attributes(ctx, it->second.second));
                        inserted_end = it->second.first;
                        // From here to the end marker, open_revision_wrappers leaves out this
                        // insertion, as the tag around the control already says it.
                        ctx.enclosingInsertion = it->second.second;
                    }
                    write_control_start(out, start->control);
                } else {
                    out += kControlEnd;
                    // The control ends before the insertion around it. Clearing the context
                    // afterwards makes later runs write their own insertion tags again.
                    if (inserted_end == piece.offset) {
                        xml_end_tag(out, "w:ins");
                        inserted_end = kNoInsertion;
                        ctx.enclosingInsertion.reset();
                    }
                }
            }
            ++i;
            continue;
        }
        const CharProps& p = *piece.run->props;
        if (!p.link) {
            close_link();
        } else if (!open_link || *open_link != *p.link) {
            // Reached when the target differs from the open one. Neighbouring runs with an equal
            // target share one link even if their formatting differs.
            close_link();
            const std::string_view link = *p.link;
            // An empty target opens no element, so the run is written as ordinary text.
            if (!link.empty()) {
                // A target such as "#intro" points into the document and becomes the anchor
                // "intro". Other targets need a relationship in the part being written.
                if (link.front() == '#') {
                    xml_start_tag(out, "w:hyperlink", {{"w:anchor", link.substr(1)}, {"w:history", "1"}});
                } else {
                    const std::string id = add_relationship(rels, kRelHyperlink, link, true);
                    xml_start_tag(out, "w:hyperlink", {{"r:id", id}, {"w:history", "1"}});
                }
                open_link = std::string(link);
            }
        }
        // Objects are handed over whole and make no part of a text run, so the grouping below also
        // stops at them.
        if (piece.kind == PieceKind::Object) {
            write_inline_object(ctx, out, *piece.object, *piece.run, rels, depth);
            ++i;
            continue;
        }
        // Gathers the following pieces with equal properties into one run, so "a", tab, "b" make a
        // single element with three children. Equal properties include the link and the revisions,
        // so neither changes within the group.
        std::size_t j = i;
        while (j < pieces.size() && pieces[j].kind != PieceKind::Object &&
               (pieces[j].run == piece.run || *pieces[j].run->props == p))
            ++j;
        // The range markers must stand outside the insertion, deletion and move tags, so they are
        // written before those open.
        sync_move_ranges(ctx, out, move_memberships(ctx, p));
        open_revision_wrappers(ctx, out, p);
        out += "<w:r>";
        write_run_props_with_change(ctx, out, p);
        const bool deleted = is_deleted_text(ctx, p);
        for (std::size_t k = i; k < j; ++k) {
            const Piece& q = pieces[k];
            switch (q.kind) {
            case PieceKind::Text:
                // Deleted text needs its own element name. The space attribute keeps leading and
                // trailing blanks, which would otherwise be dropped on reading.
                if (!q.text.empty())
                    xml_text_element(out, deleted ? "w:delText" : "w:t", {{"xml:space", "preserve"}}, q.text);
                break;
            case PieceKind::Tab: out += "<w:tab/>"; break;
            case PieceKind::Break:
                if (q.breakType.empty())
                    out += "<w:br/>";
                else
                    xml_empty_tag(out, "w:br", {{"w:type", q.breakType}});
                break;
            case PieceKind::NoBreakHyphen: out += "<w:noBreakHyphen/>"; break;
            case PieceKind::SoftHyphen: out += "<w:softHyphen/>"; break;
            case PieceKind::Object: break;
            }
        }
        out += "</w:r>";
        close_revision_wrappers(ctx, out, p);
        // Goes on after the group, and by at least one piece, so the loop is sure to end.
        i = std::max(i + 1, j);
    }
    close_link();
    // Closes the contents field opened in the first entry paragraph, which may be an earlier one.
    if (toc_end)
        out += "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
    // The mark counts like a last run. If it belongs to the same move the range stays open into
    // the next paragraph; otherwise it ends here.
    sync_move_ranges(ctx, out, move_memberships(ctx, mark));
    out += "</w:p>";
}

// Tells whether the first character can stand alone as a drop cap. It cannot if it is a tab, a
// break or an object, or if nothing would be left for the paragraph after it.
bool splits_for_drop_cap(const Paragraph& para)
{
    if (!para.props().dropCap || *para.props().dropCap == 0 || para.text().empty())
        return false;
    const auto first = base::utf8::decode(para.text(), 0);
    switch (first.scalar) {
    case 0x09:
    case 0x0A:
    case 0x0C:
    case 0x0E:
    case 0xFFFC: return false;
    default: return para.text().size() > first.length;
    }
}

// Word keeps a drop cap in a paragraph of its own before the rest of the text, so such a paragraph
// is written as two. Others go straight on to write_paragraph.
void write_block_paragraph(WriterContext& ctx, std::string& out, const Paragraph& para, RelationshipRegistry& rels,
                           bool is_body, std::uint32_t depth)
{
    // Taken out of the context so that the one-letter paragraph does not get offsets meant for the
    // whole text.
    std::vector<std::uint64_t> markers = std::move(ctx.markerOffsets);
    ctx.markerOffsets.clear();
    if (splits_for_drop_cap(para)) {
        Paragraph head = para;
        const std::size_t first_len = base::utf8::decode(para.text(), 0).length;
        auto tail = doc::split_paragraph(head, first_len);
        if (tail) {
            // A section ends with the paragraph that carries it. On the first half it would part
            // the letter from its text, so only the second half carries it.
            head.edit().section() = base::Box<doc::SectionProps>();
            write_paragraph(ctx, out, head, rels, false, depth, true);
            {
                auto edit = tail->edit();
                edit.props().dropCap.reset();
                if (para.section())
                    edit.section() = *para.section();
                else
                    edit.section() = base::Box<doc::SectionProps>();
            }
            // Offsets are moved to count from the start of the second half: after a first letter
            // of two bytes, a marker at 7 is found at 5.
            for (std::uint64_t off : markers)
                if (off >= first_len)
                    ctx.markerOffsets.push_back(off - first_len);
            write_paragraph(ctx, out, *tail, rels, is_body, depth, false);
            return;
        }
    }
    // No split took place, so the markers go back unchanged.
    ctx.markerOffsets = std::move(markers);
    write_paragraph(ctx, out, para, rels, is_body, depth, false);
}

// Writes a table: properties, grid, then the rows with the content controls around rows and cells.
// Rows without cells are left out, and a table with no other rows writes nothing.
void write_table(WriterContext& ctx, std::string& out, const doc::Table& table, RelationshipRegistry& rels,
                 std::uint32_t depth)
{
    std::vector<const doc::Row*> rows;
    for (const doc::Row& row : table.rows)
        if (!row.cells.empty())
            rows.push_back(&row);
    if (rows.empty())
        return;
    out += "<w:tbl>";
    std::optional<OwnedAttrs> change;
    if (table.props.fmtChange)
        change = revision_attributes(ctx, table.props.fmtChange->rev);
    write_tblpr_element(out, table.props, change ? &*change : nullptr);

    std::size_t columns = table.grid.size();
    for (const doc::Row* row : rows) {
        std::size_t sum = 0;
        // A span of 0 counts as one column, and a single span as no more than 63.
        for (const doc::Cell& cell : row->cells)
            sum += std::clamp<std::uint32_t>(cell.props.span, 1, 63);
        columns = std::max(columns, sum);
    }
    // Word allows 63 columns at most, and the grid needs at least one.
    columns = std::clamp<std::size_t>(columns, 1, 63);
    out += "<w:tblGrid>";
    for (std::size_t i = 0; i < columns; ++i) {
        // Columns beyond the stored grid get 72 points. With two stored widths and a row of spans
        // 2 and 1, the grid has three columns and the third is 72 wide.
        const float width = i < table.grid.size() ? table.grid[i] : 72.0f;
        xml_empty_tag(out, "w:gridCol", {{"w:w", twips_text(width, 0, 14400)}});
    }
    out += "</w:tblGrid>";

    // Number of controls open around rows. It limits how many end tags a row may write, so a close
    // without an open is ignored.
    std::uint32_t open_rows = 0;
    for (const doc::Row* row : rows) {
        for (const auto& control : row->controls.open)
            write_control_start(out, control);
        open_rows += static_cast<std::uint32_t>(row->controls.open.size());
        out += "<w:tr>";
        std::optional<OwnedAttrs> row_change;
        if (row->props.fmtChange)
            row_change = revision_attributes(ctx, row->props.fmtChange->rev);
        std::optional<OwnedAttrs> row_ins;
        // The insertion of a row is written only if its revision exists; the deletion below
        // follows the same rule.
        if (row->props.ins && revision_at(ctx, *row->props.ins))
            row_ins = revision_attributes(ctx, *row->props.ins);
        std::optional<OwnedAttrs> row_del;
        if (row->props.del && revision_at(ctx, *row->props.del))
            row_del = revision_attributes(ctx, *row->props.del);
        write_row_props_element(out, row->props, row_change ? &*row_change : nullptr, row_ins ? &*row_ins : nullptr,
                                row_del ? &*row_del : nullptr);
        std::uint32_t open_cells = 0;
        for (const doc::Cell& cell : row->cells) {
            for (const auto& control : cell.controls.open)
                write_control_start(out, control);
            open_cells += static_cast<std::uint32_t>(cell.controls.open.size());
            out += "<w:tc>";
            std::optional<OwnedAttrs> cell_change;
            if (cell.props.fmtChange)
                cell_change = revision_attributes(ctx, cell.props.fmtChange->rev);
            out += "<w:tcPr>";
            write_cell_props(out, cell.props);
            // The old properties stand inside the current ones and after them, as the schema
            // orders a tracked change.
            if (cell_change) {
                start_tag_with_attrs(out, "w:tcPrChange", *cell_change);
                out += "<w:tcPr>";
                write_cell_props(out, cell.props.fmtChange->old);
                out += "</w:tcPr></w:tcPrChange>";
            }
            out += "</w:tcPr>";
            // The greater depth counts the nesting and keeps top-level matters, such as the
            // watermark, out of cells. write_blocks also sees to the closing paragraph that a cell
            // must have.
            write_blocks(ctx, out, cell.blocks, rels, false, depth + 1);
            out += "</w:tc>";
            const std::uint32_t n = std::min(open_cells, cell.controls.close);
            for (std::uint32_t i = 0; i < n; ++i)
                out += kControlEnd;
            open_cells -= n;
        }
        // Controls still open around cells must end inside their row, or the elements would
        // overlap.
        for (; open_cells > 0; --open_cells)
            out += kControlEnd;
        out += "</w:tr>";
        const std::uint32_t n = std::min(open_rows, row->controls.close);
        for (std::uint32_t i = 0; i < n; ++i)
            out += kControlEnd;
        open_rows -= n;
    }
    // Likewise for controls around rows, which must end before the table does.
    for (; open_rows > 0; --open_rows)
        out += kControlEnd;
    out += "</w:tbl>";
}

// Indexes into the block list; the last one is included.
struct TocRange {
    std::size_t first = 0;
    std::size_t last = 0;
};

// Looks for a contents field that holds no result of its own, so that its entries can be the
// paragraphs that follow.
bool is_toc_field_paragraph(const Paragraph& para)
{
    for (const InlineObject& object : para.objects())
        if (const auto* field = std::get_if<InlineObject::Field>(&object.value))
            if (field->result.empty() && is_toc_instruction(field->instr))
                return true;
    return false;
}

// An entry is known by a style id that starts with "TOC", apart from the heading. A table is none,
// nor is a paragraph that ends a section, so the range cannot cross a section.
bool is_toc_entry(const doc::Block& block)
{
    const Paragraph* para = block.paragraph();
    if (!para || para->section())
        return false;
    const std::string_view style = para->props().style.view();
    return style.size() >= 3 && style.starts_with("TOC") && style != "TOCHeading";
}

// The field paragraph of the first table of contents and the entry paragraphs right after it.
std::optional<TocRange> find_toc_range(const doc::BlockList& blocks)
{
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        const Paragraph* para = blocks[k]->paragraph();
        if (!para || para->section() || !is_toc_field_paragraph(*para))
            continue;
        // Stretches over the entries right behind the field: a field at 4 with entries at 5 to 7
        // gives 4 and 7. With no entry the search is over, and a later contents field is not
        // tried.
        std::size_t last = k;
        while (last + 1 < blocks.size() && is_toc_entry(*blocks[last + 1]))
            ++last;
        if (last == k)
            return std::nullopt;
        return TocRange{k, last};
    }
    return std::nullopt;
}

// Opens a control of three nested elements. write_blocks ends it with kControlEnd after the last
// entry.
constexpr std::string_view kTocControlStart =
    "<w:sdt><w:sdtPr><w:docPartObj><w:docPartGallery w:val=\"Table of Contents\"/><w:docPartUnique/>"
    "</w:docPartObj></w:sdtPr><w:sdtContent>";

}  // namespace

// Works out the id, author and date for one revision element. Each call uses up a number, so a
// revision that covers three runs appears under three ids; call it once for each element written.
RevisionIdentity revision_identity(WriterContext& ctx, std::uint32_t index)
{
    ++ctx.revisionCounter;
    RevisionIdentity identity;
    identity.id = std::to_string(ctx.revisionCounter);
    const doc::Settings& settings = *ctx.document.settings;
    const doc::Revision* rev = revision_at(ctx, index);
    // Removing personal information comes before everything else. An unknown revision or an empty
    // author gives "Unknown".
    if (settings.removePersonalInfo)
        identity.author = "Author";
    else if (rev && !rev->author.empty())
        identity.author = rev->author;
    else
        identity.author = "Unknown";
    // An empty date tells the callers to leave the attribute out.
    if (rev && !settings.removeDateTime)
        identity.date = rev->date;
    return identity;
}

OwnedAttrs revision_attributes(WriterContext& ctx, std::uint32_t index)
{
    RevisionIdentity identity = revision_identity(ctx, index);
    OwnedAttrs attrs{{"w:id", std::move(identity.id)}, {"w:author", std::move(identity.author)}};
    if (!identity.date.empty())
        attrs.emplace_back("w:date", std::move(identity.date));
    return attrs;
}

// Writes a list of blocks in order, with the controls that begin and end around them, and makes
// sure that the list ends in a paragraph. Depth 0 is a story itself; table cells call it with one
// more.
void write_blocks(WriterContext& ctx, std::string& out, const doc::BlockList& blocks, RelationshipRegistry& rels,
                  bool is_body, std::uint32_t depth)
{
    if (depth >= kMaxDepth) {
        out += "<w:p/>";
        return;
    }
    const ControlPlan plan = plan_content_controls(blocks);
    // The table of contents gets a wrapper of its own unless a block-level control already holds it.
    TocRange toc;
    bool wrapper = false;
    if (is_body) {
        if (const std::optional<TocRange> range = find_toc_range(blocks)) {
            toc = *range;
            // Counts the controls that hold the field paragraph: those begun up to and including
            // it, less those ended before it. One begun two blocks earlier and still open gives 1,
            // so no wrapper is added.
            std::int64_t open = 0;
            for (std::size_t k = 0; k <= toc.first; ++k)
                open += static_cast<std::int64_t>(plan.opens[k].size());
            for (std::size_t k = 0; k < toc.first; ++k)
                open -= plan.closes[k];
            wrapper = open <= 0;
        }
    }
    // Becomes true once the field paragraph has left its field in ctx.pendingToc. Without that no
    // later paragraph may open or close the field.
    bool captured = false;
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        for (const doc::ContentControl* control : plan.opens[k])
            write_control_start(out, *control);
        if (wrapper) {
            if (k == toc.first) {
                out += kTocControlStart;
                ctx.tocFirstBlock = true;
            }
            // Set anew for each block. With a field at 4 and entries to 7, block 5 opens the field
            // and block 7 closes it; with a single entry the same paragraph does both.
            ctx.tocAfterFirst = k == toc.first + 1 && captured;
            ctx.tocLastBlock = k == toc.last && captured;
        }
        const doc::Block& block = *blocks[k];
        if (const Paragraph* para = block.paragraph()) {
            // Set directly before the call, since write_block_paragraph and write_paragraph take
            // these values out of the context.
            ctx.markerOffsets = block_marker_offsets(plan, static_cast<std::uint32_t>(k));
            ctx.currentBlock = &blocks[k];
            write_block_paragraph(ctx, out, *para, rels, is_body, depth);
        } else {
            write_table(ctx, out, *block.table(), rels, depth);
        }
        if (wrapper) {
            if (k == toc.first) {
                ctx.tocFirstBlock = false;
                captured = ctx.pendingToc.has_value();
            }
            // The wrapper began after any control opened before this block, so it has to end
            // before those are closed below.
            if (k == toc.last)
                out += kControlEnd;
        }
        for (std::uint32_t i = 0; i < plan.closes[k]; ++i)
            out += kControlEnd;
    }
    // Ends the moves still open at the end of a story, so that no range runs on into the next
    // part.
    if (depth == 0)
        sync_move_ranges(ctx, out, {});
    // A cell or story must not end with a table, nor be empty, so a closing paragraph is added. At
    // depth 0 it also takes a watermark that found no paragraph before, as in an empty header.
    if (blocks.empty() || blocks.back()->is_table()) {
        if (depth == 0 && ctx.watermark) {
            out += "<w:p>";
            out += *ctx.watermark;
            out += "</w:p>";
            ctx.watermark.reset();
        } else {
            out += "<w:p/>";
        }
    }
}

// Writes the properties of one section, with references to its headers and footers. It must be
// called in document order, because ctx.headerMemory carries forward what earlier sections had.
// New files are noted in ctx.headers for header_footer_parts to write.
void write_section(WriterContext& ctx, std::string& out, const doc::SectionProps& section, RelationshipRegistry& rels)
{
    out += "<w:sectPr>";
    std::array<std::optional<std::uint32_t>, 3> headers = {section.headers.primary, section.headers.first,
                                                          section.headers.even};
    std::optional<std::uint32_t> watermark_id;
    const doc::Settings& settings = *ctx.document.settings;
    if (settings.watermark) {
        // Only the first 200 characters are looked at, and a text that is blank there adds no
        // header.
        const std::string_view text = base::utf8::take_chars(settings.watermark->text, 200);
        if (!base::trim_whitespace(text).empty()) {
            watermark_id = ctx.reservedHeaderId;
            // A section without a header of its own shows that of the section before. The reserved
            // header therefore fills a place only if neither this section nor an earlier one has a
            // header there.
            if (!ctx.headerMemory[0] && !headers[0])
                headers[0] = watermark_id;
            if (section.titlePage && !ctx.headerMemory[1] && !headers[1])
                headers[1] = watermark_id;
            if (settings.evenOddHeaders && !ctx.headerMemory[2] && !headers[2])
                headers[2] = watermark_id;
        }
    }
    // Remembers the headers now in force, the reserved one included, so that the next section
    // inherits it instead of referring to it again.
    for (std::size_t i = 0; i < 3; ++i)
        if (headers[i])
            ctx.headerMemory[i] = headers[i];

    static constexpr std::string_view kinds[] = {"default", "first", "even"};
    const std::array<std::optional<std::uint32_t>, 3> footers = {section.footers.primary, section.footers.first,
                                                                section.footers.even};
    for (int group = 0; group < 2; ++group) {
        const bool footer = group == 1;
        const auto& ids = footer ? footers : headers;
        for (std::size_t i = 0; i < 3; ++i) {
            if (!ids[i])
                continue;
            const std::uint32_t id = *ids[i];
            // A reference needs a stored header or footer behind it, or it is skipped. The
            // reserved watermark header is let through without this test, as it need not have a
            // stored part.
            if (footer || id != watermark_id) {
                const auto it = ctx.document.parts->find(id);
                if (it == ctx.document.parts->end() ||
                    (it->second.kind != doc::PartKind::Header && it->second.kind != doc::PartKind::Footer))
                    continue;
            }
            std::string file;
            std::size_t same_group = 0;
            // Finds the file of an id that was used before, so sections can share it, and counts
            // the files of the same group for the next name. With two headers and one footer
            // noted, a new header becomes header3.xml and a new footer footer2.xml.
            for (const HeaderEntry& entry : ctx.headers) {
                if (entry.footer != footer)
                    continue;
                ++same_group;
                if (entry.id == id && file.empty())
                    file = entry.file;
            }
            if (file.empty()) {
                file = std::string(footer ? "footer" : "header") + std::to_string(same_group + 1) + ".xml";
                ctx.headers.push_back({file, id, footer});
            }
            // The relationship is asked for with every reference, even when the file is shared
            // with an earlier section.
            const std::string rid = add_relationship(
                rels,
                footer ? "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer"
                       : "http://schemas.openxmlformats.org/officeDocument/2006/relationships/header",
                file);
            xml_empty_tag(out, footer ? "w:footerReference" : "w:headerReference",
                          {{"w:type", kinds[i]}, {"r:id", rid}});
        }
    }
    // The references come first in the element, then the properties, and the tracked change last,
    // as the schema orders them.
    write_section_props(out, section);
    if (section.fmtChange) {
        start_tag_with_attrs(out, "w:sectPrChange", revision_attributes(ctx, section.fmtChange->rev));
        out += "<w:sectPr>";
        write_section_props(out, section.fmtChange->old);
        out += "</w:sectPr></w:sectPrChange>";
    }
    out += "</w:sectPr>";
}

}
