// Paragraphs as w:p: their properties and mark, the runs cut at tabs, breaks and inline objects,
// hyperlinks, and a drop cap's paragraph split from the rest.

#include "docx/write/write_blocks_internal.h"
#include "docx/write/write_controls.h"
#include "docx/write/write_inline.h"

#include "base/utf8.h"
#include "doc/paragraph.h"
#include "doc/props/wordml_names.h"

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <utility>

namespace calvera::docx {

using namespace write_blocks_detail;

namespace {

using doc::CharProps;
using doc::InlineObject;
using doc::Paragraph;

// Text is the only kind that carries characters; the others become an element of their own inside
// the run, except Object, which ends the run.
enum class PieceKind : std::uint8_t { Text, Tab, Break, NoBreakHyphen, SoftHyphen, Object };

// A stretch of one run that is written as a single element. It points into the paragraph's runs
// and objects, so it is valid only while that paragraph is left unchanged.
struct Piece {
    PieceKind kind = PieceKind::Text;
    const doc::Run* run = nullptr;
    std::string text;
    // Empty for a line break, otherwise the w:type of the break.
    std::string_view breakType;
    // Byte offset in the paragraph's text, filled in for special characters and objects; plain
    // text pieces leave it at 0.
    std::uint64_t offset = 0;
    const InlineObject* object = nullptr;
};

// Cuts each run at its special characters, collecting ordinary text in `pending` and flushing it
// before each cut. One run over "a", a tab and "b" gives Text "a", Tab at offset 1 and Text "b". A
// piece never spans two runs.
std::vector<Piece> cut_pieces(const Paragraph& para)
{
    std::vector<Piece> pieces;
    const std::string& text = para.text();
    std::uint64_t start = 0;
    // Objects carry no position of their own here: the first U+FFFC met takes the first object,
    // the second takes the next, and so on across all runs.
    std::size_t object_index = 0;
    for (const doc::Run& run : para.runs()) {
        const std::uint64_t begin = start;
        start += run.len;
        if (run.len == 0)
            continue;
        // A run that reaches past the text or cuts a character in half gives no pieces, while
        // `start` has already moved on for the runs after it. Comparing with the remaining size
        // avoids an overflow in begin + run.len.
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
            auto special = [&](PieceKind kind, std::string_view type = {}) {
                flush();
                pieces.push_back({kind, &run, {}, type, at, nullptr});
            };
            // An undecodable byte is looked up as the replacement character, which matches no
            // special case, so its bytes join the pending text unchanged.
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
                // A placeholder with no object left becomes an empty text piece, which later
                // writes no w:t.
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

// False for a null object as well, so callers may test a piece without checking first.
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
    // A stack, because controls nest: an end marker belongs to the innermost start still open, and
    // an end without a start is ignored.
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
        // Both markers have to be among those written in this paragraph. The binary search relies
        // on the caller having sorted `markers`.
        if (!std::binary_search(markers.begin(), markers.end(), start) ||
            !std::binary_search(markers.begin(), markers.end(), offset))
            continue;
        std::optional<std::uint32_t> ins;
        bool whole = true;
        std::uint64_t at = 0;
        for (const auto& run : para.runs()) {
            const std::uint64_t end = at + run.len;
            // Picks the runs that overlap the span from the start marker to the end marker, both
            // included. With markers at 2 and 10, a run over 0 to 2 stays out, while one beginning
            // at 10 counts because it holds the end marker.
            if (run.len != 0 && end > start && at <= offset) {
                if (!ins)
                    ins = run.props->ins;
                // One run with another insertion, with none, or with a deletion is enough to rule
                // the control out.
                whole = whole && run.props->ins && run.props->ins == ins && !run.props->del;
            }
            at = end;
        }
        // Asking for the wrapper name keeps out revisions that would be written as something other
        // than w:ins, such as a move.
        if (whole && ins && wrapper_name(ctx, *ins, true) == w::kIns)
            out[start] = {offset, *ins};
    }
    return out;
}

// Whether the paragraph holds the reference to the note being written, which then writes the
// note's reference mark at its own place.
bool holds_own_note_ref(const WriterContext& ctx, const Paragraph& para)
{
    // Outside a note there is no own reference to look for.
    if (!ctx.currentNote)
        return false;
    for (const InlineObject& object : para.objects())
        if (const auto* ref = std::get_if<InlineObject::NoteRef>(&object.value))
            if (ref->kind == ctx.currentNote->first && ref->id == ctx.currentNote->second)
                return true;
    return false;
}

// Writes properties first, then the one-time items waiting in the context, then the pieces. The
// context fields currentBlock, tocAfterFirst, tocLastBlock and markerOffsets describe just this
// paragraph and are cleared as they are read, so a caller has to set them anew before each call.
// `drop_cap_head` marks the paragraph that holds only the enlarged first character.
void write_paragraph(WriterContext& ctx, std::string& out, const Paragraph& para, RelationshipRegistry& rels,
                     bool is_body, std::uint32_t depth, bool drop_cap_head)
{
    // Taking the block out of the context lets one paragraph use its id. When a drop cap splits a
    // block in two, the head gets the w14:paraId and the rest gets none, so the id is not
    // repeated.
    const doc::SharedBlock* place = std::exchange(ctx.currentBlock, nullptr);
    if (auto it = place ? ctx.paraIds.find(place) : ctx.paraIds.end(); it != ctx.paraIds.end())
        xml_start_tag(out, w::kP, {{"w14:paraId", it->second}, {"w14:textId", "77777777"}});
    else
        xml_start_tag(out, w::kP);

    doc::ParaProps props = para.props();
    // The drop cap belongs to the head alone. It is cleared on this copy before the comparison
    // with default properties, so that it does not by itself cause a w:pPr.
    if (!drop_cap_head)
        props.dropCap.reset();
    const CharProps& mark = para.mark();
    // A mark counts only when its revision exists and is no format change; those are written as
    // w:rPrChange instead.
    const bool mark_ins = mark.ins && !is_format(revision_at(ctx, *mark.ins)) && revision_at(ctx, *mark.ins);
    const bool mark_del = mark.del && !is_format(revision_at(ctx, *mark.del)) && revision_at(ctx, *mark.del);
    const bool mark_needs =
        has_formatting(mark) || mark_ins || mark_del || mark.fmtChange.has_value();
    // Section properties are written for body paragraphs only; elsewhere they are ignored.
    const bool with_section = is_body && para.section();
    if (!(props == doc::ParaProps{}) || mark_needs || with_section) {
        xml_start_tag(out, w::kPPr);
        std::optional<OwnedAttrs> numbering_change;
        // The attributes are prepared here because write_para_props is not given the context that
        // revisions are looked up in.
        if (props.numChange) {
            numbering_change = revision_attributes(ctx, props.numChange->rev);
            numbering_change->emplace_back(w::kOriginal, props.numChange->original);
        }
        write_para_props(out, props, drop_cap_head, numbering_change ? &*numbering_change : nullptr);
        if (mark_needs) {
            // Within w:pPr the schema wants the plain properties, then the mark's w:rPr, then the
            // section, then w:pPrChange. Inside w:rPr the insertion and deletion marks come before
            // the formatting, and the tracked change comes last.
            xml_start_tag(out, w::kRPr);
            if (mark_ins)
                xml_empty_tag(out, is_move(revision_at(ctx, *mark.ins)) ? w::kMoveTo : w::kIns,
                              revision_attributes(ctx, *mark.ins));
            if (mark_del)
                xml_empty_tag(out, is_move(revision_at(ctx, *mark.del)) ? w::kMoveFrom : w::kDel,
                              revision_attributes(ctx, *mark.del));
            write_char_props(out, mark);
            if (mark.fmtChange)
                write_rpr_change(ctx, out, *mark.fmtChange);
            xml_end_tag(out, w::kRPr);
        }
        if (with_section)
            write_section(ctx, out, *para.section(), rels);
        if (props.fmtChange) {
            start_tag_with_attrs(out, w::kPPrChange, revision_attributes(ctx, props.fmtChange->rev));
            xml_start_tag(out, w::kPPr);
            write_para_props(out, props.fmtChange->old, false, nullptr);
            xml_end_tag(out, w::kPPr);
            xml_end_tag(out, w::kPPrChange);
        }
        xml_end_tag(out, w::kPPr);
    }

    // The note's reference mark goes in front of the first paragraph's text unless the paragraph
    // has the reference itself. In that case the name is left pending here.
    if (ctx.pendingRefMark && !holds_own_note_ref(ctx, para)) {
        const std::string name = std::move(*ctx.pendingRefMark);
        ctx.pendingRefMark.reset();
        out += "<w:r><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr>";
        xml_empty_tag(out, name);
        out += "</w:r>";
    }
    // Only a paragraph at the outermost depth takes the watermark, and the reset makes it appear
    // once.
    if (depth == 0 && ctx.watermark) {
        out += *ctx.watermark;
        ctx.watermark.reset();
    }
    // The contents field captured in the block before opens in the first entry paragraph.
    const bool toc_begin = std::exchange(ctx.tocAfterFirst, false);
    if (toc_begin && ctx.pendingToc) {
        const PendingTocField field = std::move(*ctx.pendingToc);
        ctx.pendingToc.reset();
        // Opens the contents field without closing it; the result is the entry paragraphs
        // themselves, and the end marker follows in the paragraph flagged by tocLastBlock.
        open_revision_wrappers(ctx, out, field.props);
        write_field_start(ctx, out, field.instr, field.locked, field.dirty, {}, field.props);
        close_revision_wrappers(ctx, out, field.props);
    }
    // Read now but acted on after the last piece, so that the field's end falls behind the text of
    // the last entry.
    const bool toc_end = std::exchange(ctx.tocLastBlock, false);

    std::vector<std::uint64_t> markers = std::move(ctx.markerOffsets);
    ctx.markerOffsets.clear();
    // Needed by the binary searches here and in inserted_controls.
    std::sort(markers.begin(), markers.end());

    const std::vector<Piece> pieces = cut_pieces(para);
    const auto inserted = inserted_controls(ctx, para, pieces, markers);
    // The end marker's offset of the control written inside one insertion; no offset reaches the
    // maximum. (An optional here draws a false uninitialised warning from the optimiser.)
    constexpr std::uint64_t kNoInsertion = std::numeric_limits<std::uint64_t>::max();
    // Holds the end offset of the open w:ins, and doubles as the flag that one is open.
    std::uint64_t inserted_end = kNoInsertion;
    std::optional<std::string> open_link;
    auto close_link = [&] {
        if (open_link) {
            xml_end_tag(out, w::kHyperlink);
            open_link.reset();
        }
    };
    // Each round handles either a control marker, another object, or a group of pieces that share
    // one w:r.
    for (std::size_t i = 0; i < pieces.size();) {
        const Piece& piece = pieces[i];
        if (piece.kind == PieceKind::Object && is_marker(piece.object)) {
            // A marker whose offset is not listed writes nothing and is stepped over.
            if (std::binary_search(markers.begin(), markers.end(), piece.offset)) {
                // A control may start inside a link and end outside it, so the link is closed at
                // each marker to keep the elements nested. The next linked piece opens it again.
                close_link();
                if (const auto* start = std::get_if<InlineObject::ControlStart>(&piece.object->value)) {
                    // Only the outermost inserted control opens a w:ins. A control nested in it
                    // finds inserted_end already set and relies on the wrapper around it.
                    if (const auto it = inserted.find(piece.offset); it != inserted.end() && inserted_end == kNoInsertion) {
                        start_tag_with_attrs(out, w::kIns, revision_attributes(ctx, it->second.second));
                        inserted_end = it->second.first;
                        // Set for as long as this w:ins is open, so that the shared run code can
                        // tell which insertion already surrounds it.
                        ctx.enclosingInsertion = it->second.second;
                    }
                    write_control_start(out, start->control);
                } else {
                    out += kControlEnd;
                    // The control's end has been written by now, so the insertion closes around
                    // it, the reverse of the opening order.
                    if (inserted_end == piece.offset) {
                        xml_end_tag(out, w::kIns);
                        inserted_end = kNoInsertion;
                        ctx.enclosingInsertion.reset();
                    }
                }
            }
            ++i;
            continue;
        }
        const CharProps& p = *piece.run->props;
        // Neighbouring pieces with the same target share one w:hyperlink; a change of target
        // closes the old one first. An empty target opens none.
        if (!p.link) {
            close_link();
        } else if (!open_link || *open_link != *p.link) {
            close_link();
            const std::string_view link = *p.link;
            if (!link.empty()) {
                // A target such as "#intro" points inside the document and is written as the
                // anchor "intro", without a relationship. Other targets become an external
                // relationship.
                if (link.front() == '#') {
                    xml_start_tag(out, w::kHyperlink, {{w::kAnchor, link.substr(1)}, {w::kHistory, "1"}});
                } else {
                    const std::string id = add_relationship(rels, kRelHyperlink, link, true);
                    xml_start_tag(out, w::kHyperlink, {{"r:id", id}, {w::kHistory, "1"}});
                }
                open_link = std::string(link);
            }
        }
        // Objects write their own runs, so they cannot join a group, but they stay inside the link
        // that is open.
        if (piece.kind == PieceKind::Object) {
            write_inline_object(ctx, out, *piece.object, *piece.run, rels, depth);
            ++i;
            continue;
        }
        // Extends the group over following pieces with equal properties, even from other runs, so
        // neighbouring runs that are formatted alike merge into one w:r. An object ends the group.
        std::size_t j = i;
        while (j < pieces.size() && pieces[j].kind != PieceKind::Object &&
               (pieces[j].run == piece.run || *pieces[j].run->props == p))
            ++j;
        // Brings the move ranges up to date before the revision wrapper opens, which keeps their
        // markers outside it.
        sync_move_ranges(ctx, out, move_memberships(ctx, p));
        open_revision_wrappers(ctx, out, p);
        out += "<w:r>";
        write_run_props_with_change(ctx, out, p);
        // The group has one set of properties, so one answer holds for all its text.
        const bool deleted = is_deleted_text(ctx, p);
        for (std::size_t k = i; k < j; ++k) {
            const Piece& q = pieces[k];
            switch (q.kind) {
            case PieceKind::Text:
                // The attribute keeps leading and trailing spaces, which a reader may otherwise
                // strip.
                if (!q.text.empty())
                    xml_text_element(out, deleted ? w::kDelText : w::kT, {{"xml:space", "preserve"}}, q.text);
                break;
            case PieceKind::Tab: out += "<w:tab/>"; break;
            case PieceKind::Break:
                if (q.breakType.empty())
                    out += "<w:br/>";
                else
                    xml_empty_tag(out, w::kBr, {{w::kType, q.breakType}});
                break;
            case PieceKind::NoBreakHyphen: out += "<w:noBreakHyphen/>"; break;
            case PieceKind::SoftHyphen: out += "<w:softHyphen/>"; break;
            // Not reached, since a group stops before an object; it is here to cover the
            // enumeration.
            case PieceKind::Object: break;
            }
        }
        out += "</w:r>";
        close_revision_wrappers(ctx, out, p);
        // The group contains at least piece i, so j is already past it; the maximum makes sure
        // that the loop moves on.
        i = std::max(i + 1, j);
    }
    // The link is closed before the end of the contents field, which belongs directly in the
    // paragraph.
    close_link();
    if (toc_end)
        out += "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
    // The paragraph mark can be part of a move too, so the ranges are matched to its own
    // properties before the paragraph closes.
    sync_move_ranges(ctx, out, move_memberships(ctx, mark));
    out += "</w:p>";
}

// True when the first character is ordinary and something follows it. "Ab" is split, while "A"
// alone is not, because nothing would remain for the second paragraph. A leading tab, break or
// object cannot serve as the enlarged letter.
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

}  // namespace

namespace write_blocks_detail {

// Writes one paragraph of a block, or two when it has a drop cap: a head with the first character
// and a tail with the rest. The marker offsets are taken out of the context first, because
// write_paragraph consumes them and they are meant for the tail.
void write_block_paragraph(WriterContext& ctx, std::string& out, const Paragraph& para, RelationshipRegistry& rels,
                           bool is_body, std::uint32_t depth)
{
    std::vector<std::uint64_t> markers = std::move(ctx.markerOffsets);
    ctx.markerOffsets.clear();
    if (splits_for_drop_cap(para)) {
        Paragraph head = para;
        // A length in bytes, not characters: 1 for "A", but 2 for "É" as a single code point.
        const std::size_t first_len = base::utf8::decode(para.text(), 0).length;
        auto tail = doc::split_paragraph(head, first_len);
        if (tail) {
            // A section ends with the paragraph that carries its properties, so they must sit on
            // the tail. Left on the head, they would end the section between the letter and its
            // text.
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
            // Offsets are counted anew from the start of the tail: with a first character of 2
            // bytes, a marker at 7 moves to 5. No marker falls in the head, whose only character
            // is not an object.
            for (std::uint64_t off : markers)
                if (off >= first_len)
                    ctx.markerOffsets.push_back(off - first_len);
            write_paragraph(ctx, out, *tail, rels, is_body, depth, false);
            return;
        }
    }
    // Without a split the offsets go back unchanged.
    ctx.markerOffsets = std::move(markers);
    write_paragraph(ctx, out, para, rels, is_body, depth, false);
}

}

}
