/*
 * Writes the inline objects of a paragraph as run-level WordprocessingML, appended to a string.
 * write_inline_object picks the writer by the kind of object, and the writers share state through
 * WriterContext. A note reference puts its note on a list, and write_note_entries later walks that
 * list with the same numbering, so it has to run after the stories that refer to notes. A contents
 * field can be parked in the context for the block writer, and bookmark ids and the table of
 * unanchored comment replies are made on first use and kept.
 */
#include "docx/write/write_inline.h"

#include "doc/props/bounds.h"
#include "docx/collect.h"
#include "docx/drawing/write_chart_diagram.h"
#include "docx/drawing/write_drawing.h"
#include "docx/math/write_omml.h"
#include "docx/write/write_passthrough.h"
#include "docx/write/write_props.h"
#include "docx/xml.h"

#include "base/utf8.h"
#include "doc/props/overlay.h"
#include "base/overloaded.h"
#include "doc/props/wordml_names.h"

#include <algorithm>
#include <map>
#include <set>
#include <cmath>

namespace calvera::docx {

namespace {

using doc::CharProps;
using doc::InlineObject;

// Revision wrappers, <w:r> and the run properties of an object run.
void open_object_run(WriterContext& ctx, std::string& out, const CharProps& props, bool wrappers = true)
{
    // Pass the same props and the same flag to close_object_run, or the wrapper elements will not
    // balance.
    if (wrappers)
        open_revision_wrappers(ctx, out, props);
    out += "<w:r>";
    // A tracked formatting change belongs inside the run properties, after the current ones, so
    // the element is opened by hand here and is written even if props adds nothing to it.
    if (props.fmtChange) {
        out += "<w:rPr>";
        write_char_props(out, props);
        write_rpr_change(ctx, out, *props.fmtChange);
        out += "</w:rPr>";
    } else {
        write_rpr_element(out, props);
    }
}

// The run closes before the wrappers, because they enclose it.
void close_object_run(const WriterContext& ctx, std::string& out, const CharProps& props, bool wrappers = true)
{
    out += "</w:r>";
    if (wrappers)
        close_revision_wrappers(ctx, out, props);
}

// A run of its own with plain run properties and the given content.
void plain_run(std::string& out, const CharProps& props, std::string_view content)
{
    // The content is appended as it is, so it has to be finished, escaped markup.
    out += "<w:r>";
    write_rpr_element(out, props);
    out += content;
    out += "</w:r>";
}

// Index entries, contents entries and authority marks show nothing: Word writes them as a begin
// marker, the instruction and the end marker, with no separator, and readers take a result part
// after a separator for the text the mark stands at.
bool is_mark_field(std::string_view instr)
{
    const std::string_view code = base::trim_whitespace(instr);
    // The field name ends at the first blank, tab or quote, so both XE "Apple" and XE"Apple" give
    // XE. With none of these, find_first_of returns npos and min cuts it to the full length.
    const std::size_t end = std::min(code.find_first_of(" \t\""), code.size());
    const std::string_view name = code.substr(0, end);
    return base::equals_ignore_ascii_case(name, "XE") || base::equals_ignore_ascii_case(name, "TC") ||
           base::equals_ignore_ascii_case(name, "TA");
}

// Writes a complete field: begin, instruction, optional separator, optional result and end, all
// inside one pair of revision wrappers.
void write_field(WriterContext& ctx, std::string& out, const InlineObject::Field& field, const CharProps& props)
{
    // Clearing the flag makes this happen once: a second contents field in the same block is
    // written in place like any other. The run properties are parked with the instruction, because
    // the field's runs are written later.
    if (ctx.tocFirstBlock && is_toc_instruction(field.instr)) {
        // The block writer spreads the contents field over the entry paragraphs that follow.
        ctx.tocFirstBlock = false;
        ctx.pendingToc = PendingTocField{field.instr, field.locked, field.dirty, props};
        return;
    }
    open_revision_wrappers(ctx, out, props);
    // The separator is left out only for a mark field without a result. An empty PAGE field still
    // gets one, and so does an XE field that holds a result, since the result run has to follow a
    // separator.
    const bool separate = !field.result.empty() || !is_mark_field(field.instr);
    write_field_start(ctx, out, field.instr, field.locked, field.dirty, field.form, props, separate);
    if (!field.result.empty()) {
        out += "<w:r>";
        write_rpr_element(out, props);
        write_text_with_breaks(is_deleted_text(ctx, props), field.result, out);
        out += "</w:r>";
    }
    plain_run(out, props, "<w:fldChar w:fldCharType=\"end\"/>");
    close_revision_wrappers(ctx, out, props);
}

// Decides the first note id both in write_note_ref and in write_note_entries, so references and
// entries stay matched.
bool note_has_continuation_notice(const doc::Document& document, doc::NoteKind kind)
{
    const doc::NoteSeparators& seps =
        kind == doc::NoteKind::Footnote ? document.footnoteSeparators : document.endnoteSeparators;
    return seps.continuationNotice.has_value();
}

// Plays two roles. Inside the note being written, a reference to that same note becomes its own
// mark; anywhere else it becomes a numbered reference, and the note joins the list of notes to
// write.
void write_note_ref(WriterContext& ctx, std::string& out, const InlineObject::NoteRef& ref, const CharProps& props)
{
    CharProps mark = props;
    // A run with neither a character style nor a vertical alignment would show the mark at full
    // size on the baseline, so it is raised here.
    if (!mark.style && !mark.vertAlign)
        mark.vertAlign = doc::VertAlign::Superscript;
    const bool self = ctx.currentNote && ctx.currentNote->first == ref.kind && ctx.currentNote->second == ref.id;
    if (self) {
        // The mark is used up by the first self-reference; a further one in the same note writes
        // nothing.
        if (!ctx.pendingRefMark)
            return;
        // The name is moved out before the reset, which destroys the stored string.
        const std::string name = std::move(*ctx.pendingRefMark);
        ctx.pendingRefMark.reset();
        open_revision_wrappers(ctx, out, mark);
        out += "<w:r>";
        write_run_props_with_change(ctx, out, mark);
        xml_empty_tag(out, name);
        out += "</w:r>";
        close_revision_wrappers(ctx, out, mark);
        return;
    }
    // Notes are numbered in the order of their first reference, and a repeated one keeps its
    // number. References to notes 7, 3 and 7 leave the list {7, 3} and, with base 1, get the ids
    // 1, 2 and 1.
    std::vector<std::uint32_t>& list = ref.kind == doc::NoteKind::Footnote ? ctx.footnoteRefs : ctx.endnoteRefs;
    auto it = std::find(list.begin(), list.end(), ref.id);
    // Taken before push_back, which may invalidate the iterator. For a note not yet listed this is
    // the current size, which is the index it is about to get.
    const std::size_t position = static_cast<std::size_t>(it - list.begin());
    if (it == list.end())
        list.push_back(ref.id);
    // Must equal the base in write_note_entries: the first note has id 1, or 2 when there is a
    // continuation notice.
    const std::size_t base = note_has_continuation_notice(ctx.document, ref.kind) ? 2 : 1;
    const std::string id = std::to_string(position + base);
    const std::string_view element = ref.kind == doc::NoteKind::Footnote ? w::kFootnoteReference : w::kEndnoteReference;
    open_object_run(ctx, out, mark);
    if (!ref.custom.empty()) {
        // The flag tells the reader to show the text that follows in this run in place of an
        // automatic number.
        xml_empty_tag(out, element, {{w::kCustomMarkFollows, "1"}, {w::kId, id}});
        xml_text_element(out, w::kT, {{"xml:space", "preserve"}}, ref.custom);
    } else {
        xml_empty_tag(out, element, {{w::kId, id}});
    }
    close_object_run(ctx, out, mark);
}

// Gathers the ids of comments that have a start marker in these blocks, going down into table
// cells. End markers do not count. The outermost call passes depth 0, and blocks below depth 64
// are skipped.
void collect_comment_anchors(const doc::BlockList& blocks, std::set<std::uint32_t>& out, std::size_t depth)
{
    // Tables nest no deeper than this in what the readers build.
    if (depth > 64)
        return;
    for (const auto& block : blocks) {
        if (const doc::Paragraph* paragraph = block->paragraph()) {
            for (const InlineObject& object : paragraph->objects())
                if (const auto* start = std::get_if<InlineObject::CommentStart>(&object.value))
                    out.insert(start->id);
        } else if (const doc::Table* table = block->table()) {
            for (const auto& row : table->rows)
                for (const auto& cell : row.cells)
                    collect_comment_anchors(cell.blocks, out, depth + 1);
        }
    }
}

// Direct replies without markers of their own, by the comment they answer, in id order.
const std::map<std::uint32_t, std::vector<std::uint32_t>>& unanchored_replies(WriterContext& ctx)
{
    // Built on the first call and kept in ctx, so that the document is not walked again for every
    // comment marker. It relies on the document staying unchanged during the write.
    if (!ctx.unanchoredReplies) {
        std::set<std::uint32_t> anchored;
        collect_comment_anchors(ctx.document.body, anchored, 0);
        for (const auto& [id, part] : *ctx.document.parts)
            collect_comment_anchors(part.blocks, anchored, 0);
        std::map<std::uint32_t, std::vector<std::uint32_t>> replies;
        // A comment naming itself as its parent is not a reply, and a reply with a start marker of
        // its own is written where that marker stands.
        for (const auto& [id, comment] : *ctx.document.comments)
            if (comment.parent && *comment.parent != id && !anchored.contains(id))
                replies[*comment.parent].push_back(id);
        ctx.unanchoredReplies = std::move(replies);
    }
    return *ctx.unanchoredReplies;
}

// The unanchored replies to the comment at any depth, each once.
void collect_replies(WriterContext& ctx, std::uint32_t id, std::vector<std::uint32_t>& out, std::set<std::uint32_t>& seen)
{
    // The reference stays good through the recursion, because the table is filled once and not
    // changed afterwards.
    const auto& all = unanchored_replies(ctx);
    const auto found = all.find(id);
    if (found == all.end())
        return;
    for (const std::uint32_t reply : found->second) {
        // Recording the id before going deeper ends the recursion even when parents form a ring.
        // If 2 answers 1 and 3 answers 2, starting from 1 yields 2 and then 3.
        if (!seen.insert(reply).second)
            continue;
        out.push_back(reply);
        collect_replies(ctx, reply, out, seen);
    }
}

// A start is a single marker. An end is the range end followed by a run with the comment
// reference, the element that ties the comment to the text.
void write_one_comment_mark(WriterContext& ctx, std::string& out, std::uint32_t id, bool end)
{
    const std::string text = std::to_string(id);
    if (!end) {
        xml_empty_tag(out, w::kCommentRangeStart, {{w::kId, text}});
        return;
    }
    xml_empty_tag(out, w::kCommentRangeEnd, {{w::kId, text}});
    out += "<w:r><w:rPr>";
    xml_val_element(out, w::kRStyle, comment_reference_style(ctx.document));
    out += "</w:rPr>";
    xml_empty_tag(out, w::kCommentReference, {{w::kId, text}});
    out += "</w:r>";
}

// A marker whose comment is not in the document is dropped, as its id would lead nowhere. Start
// and end gather the same replies in the same order, so each range opened for a reply is also
// closed.
void write_comment_mark(WriterContext& ctx, std::string& out, std::uint32_t id, bool end)
{
    if (!ctx.document.comments->contains(id))
        return;
    write_one_comment_mark(ctx, out, id, end);
    // Word and LibreOffice keep only the comments that the text references, so a reply held
    // without markers shares the range of the comment it answers, as Word writes its replies.
    std::vector<std::uint32_t> replies;
    // Seeded with the comment itself, so a ring of replies cannot write its markers twice.
    std::set<std::uint32_t> seen{id};
    collect_replies(ctx, id, replies, seen);
    for (const std::uint32_t reply : replies)
        write_one_comment_mark(ctx, out, reply, end);
}

// Empty markup counts as unusable without being parsed, which sends write_opaque to its text.
bool parses_as_xml(std::string_view xml) { return !xml.empty() && parse_xml(xml).has_value(); }

std::string_view ruby_align_name(doc::RubyAlign align)
{
    switch (align) {
    case doc::RubyAlign::Center: return "center";
    case doc::RubyAlign::DistributeLetter: return "distributeLetter";
    case doc::RubyAlign::DistributeSpace: return "distributeSpace";
    case doc::RubyAlign::Left: return "left";
    case doc::RubyAlign::Right: return "right";
    case doc::RubyAlign::RightVertical: return "rightVertical";
    }
    return "center";
}

// Replaces NaN alone; infinities pass through and are brought into range by the clamp in
// write_ruby. NaN has to go first because clamp would hand it back unchanged.
float finite_or(float value, float fallback) { return std::isnan(value) ? fallback : value; }

// WordprocessingML stores these sizes in half points: 10.5 becomes "21".
std::string half_points(float points) { return std::to_string(round_half_away(2.0 * points)); }

// Writes the annotation and its base text as two runs nested in one outer run. Sizes are forced
// into range first: an annotation size of NaN becomes 5 points and one of 0.2 becomes 1.
void write_ruby(WriterContext& ctx, std::string& out, const InlineObject::Ruby& ruby, const CharProps& props)
{
    const float size = std::clamp(finite_or(ruby.size, 5), 1.0f, doc::kMaxLength);
    const float raise = std::clamp(finite_or(ruby.raise, 0), 0.0f, doc::kMaxLength);
    float base_size = 10.5f;
    // The base size comes from the object if it is a normal positive number, which rules out zero,
    // NaN and infinity; otherwise from the run, and failing that it is 10.5 points.
    if (std::isnormal(ruby.base_size) && ruby.base_size > 0)
        base_size = ruby.base_size;
    else if (props.size)
        base_size = *props.size;
    // The run's own size has not been checked yet, so it may still be NaN or out of range here.
    base_size = std::clamp(finite_or(base_size, 10.5f), 1.0f, doc::kMaxLength);

    const std::string_view text_element = is_deleted_text(ctx, props) ? w::kDelText : w::kT;
    open_revision_wrappers(ctx, out, props);
    out += "<w:r>";
    write_rpr_element(out, props);
    out += "<w:ruby><w:rubyPr>";
    xml_val_element(out, w::kRubyAlign, ruby_align_name(ruby.align));
    xml_val_element(out, w::kHps, half_points(size));
    xml_val_element(out, w::kHpsRaise, half_points(raise));
    xml_val_element(out, w::kHpsBaseText, half_points(base_size));
    xml_val_element(out, w::kLid, ruby.lang.empty() ? std::string_view("ja-JP") : std::string_view(ruby.lang));
    out += "</w:rubyPr><w:rt><w:r>";
    // The annotation starts from the run's formatting, takes the ruby's own properties on top, and
    // gets the clamped size last, so that its run agrees with the hps value above.
    CharProps annotation = props;
    doc::overlay_char_props(annotation, ruby.props);
    annotation.size = size;
    write_rpr_element(out, annotation);
    xml_text_element(out, text_element, {{"xml:space", "preserve"}}, ruby.ruby);
    out += "</w:r></w:rt><w:rubyBase><w:r>";
    write_rpr_element(out, props);
    xml_text_element(out, text_element, {{"xml:space", "preserve"}}, ruby.base);
    out += "</w:r></w:rubyBase></w:ruby></w:r>";
    close_revision_wrappers(ctx, out, props);
}

// Tries the kept markup first, then the plain text, and writes nothing if there is neither. Kept
// markup goes out without revision wrappers, while the text fallback is an ordinary object run.
void write_opaque(WriterContext& ctx, std::string& out, const InlineObject::Opaque& opaque, const CharProps& props,
                  RelationshipRegistry& rels)
{
    if (opaque.format == "docx" && parses_as_xml(opaque.xml)) {
        // The ids the kept markup names are related again in this package; markup whose
        // relationships cannot be carried over would point at something else and is left out.
        if (std::optional<std::string> markup = relate_kept_markup(ctx, opaque.xml, rels)) {
            // The run formatting was read off the kept run; it goes back inside it.
            std::string run_props;
            write_rpr_element(run_props, props);
            // The offset 5 is the length of "<w:r>", so the properties land as the run's first
            // child, where the schema wants them. A run that already opens with properties is left
            // alone, since it may have only one such element.
            if (!run_props.empty() && markup->starts_with("<w:r>") && !markup->starts_with("<w:r><w:rPr"))
                markup->insert(5, run_props);
            out += *markup;
            return;
        }
    }
    // Reached when the content has another format, does not parse, or names relationships that
    // could not be carried over.
    if (opaque.text.empty())
        return;
    open_object_run(ctx, out, props);
    xml_text_element(out, w::kT, {{"xml:space", "preserve"}}, opaque.text);
    close_object_run(ctx, out, props);
}

}  // namespace

// Writes the begin run, the instruction run and, if asked, the separator run. The caller supplies
// the revision wrappers around them, the result, and the end marker that balances the begin.
void write_field_start(WriterContext& ctx, std::string& out, std::string_view instr, bool locked, bool dirty,
                       std::string_view form, const CharProps& props, bool separate)
{
    std::vector<XmlAttrView> attrs{{w::kFldCharType, "begin"}};
    if (locked)
        attrs.emplace_back(w::kFldLock, "1");
    if (dirty)
        attrs.emplace_back(w::kDirty, "true");
    out += "<w:r>";
    write_rpr_element(out, props);
    // The form data is finished markup that sits inside the begin marker, so that element needs a
    // start and an end tag instead of an empty one.
    if (form.empty()) {
        xml_empty_tag(out, w::kFldChar, attrs);
    } else {
        xml_start_tag(out, w::kFldChar, attrs);
        out += form;
        out += "</w:fldChar>";
    }
    out += "</w:r><w:r>";
    write_rpr_element(out, props);
    // The instruction gets exactly one blank on either side, however it was stored: "PAGE" and "
    // PAGE " both become " PAGE ".
    std::string code = " ";
    code += base::trim_whitespace(instr);
    code += ' ';
    // Instructions inside a tracked deletion need their own element name, as deleted text does.
    xml_text_element(out, is_deleted_text(ctx, props) ? w::kDelInstrText : w::kInstrText,
                     {{"xml:space", "preserve"}}, code);
    out += "</w:r>";
    if (separate)
        plain_run(out, props, "<w:fldChar w:fldCharType=\"separate\"/>");
}

// Needs a run with non-null props. Markers such as bookmarks, comment ranges and permissions are
// written between runs and take no formatting from it, and content control markers produce no
// output here.
void write_inline_object(WriterContext& ctx, std::string& out, const InlineObject& object, const doc::Run& run,
                         RelationshipRegistry& rels, std::uint32_t depth)
{
    const CharProps& props = *run.props;
    std::visit(
        base::overloaded{
            [&](const InlineObject::Image&) { write_image_run(ctx, out, object, props, rels); },
            [&](const InlineObject::Graphic& graphic) { write_chart_or_diagram_frame(ctx, out, graphic, props, rels); },
            [&](const InlineObject::Shape&) { write_shape_run(ctx, out, object, props, rels, depth); },
            [&](const InlineObject::Group&) { write_group_run(ctx, out, object, props, rels, depth); },
            [&](const InlineObject::Field& field) { write_field(ctx, out, field, props); },
            [&](const InlineObject::FieldStart& start) {
                // The wrappers close again right after the start, because the runs up to the
                // matching FieldEnd are separate objects and bring their own.
                open_revision_wrappers(ctx, out, props);
                write_field_start(ctx, out, start.instr, start.locked, start.dirty, {}, props);
                close_revision_wrappers(ctx, out, props);
            },
            [&](const InlineObject::FieldEnd&) {
                open_object_run(ctx, out, props);
                out += "<w:fldChar w:fldCharType=\"end\"/>";
                close_object_run(ctx, out, props);
            },
            [](const InlineObject::ControlStart&) {},
            [](const InlineObject::ControlEnd&) {},
            [&](const InlineObject::NoteRef& ref) { write_note_ref(ctx, out, ref, props); },
            [&](const InlineObject::BookmarkStart& mark) {
                // Start and end look the id up by name, which is what pairs them in the output.
                xml_empty_tag(out, w::kBookmarkStart, {{w::kId, bookmark_id(ctx, mark.name)}, {w::kName, mark.name}});
            },
            [&](const InlineObject::BookmarkEnd& mark) {
                xml_empty_tag(out, w::kBookmarkEnd, {{w::kId, bookmark_id(ctx, mark.name)}});
            },
            [&](const InlineObject::CommentStart& mark) { write_comment_mark(ctx, out, mark.id, false); },
            [&](const InlineObject::CommentEnd& mark) { write_comment_mark(ctx, out, mark.id, true); },
            [&](const InlineObject::PermStart& mark) {
                const std::string id = std::to_string(mark.id);
                // Group and editor are written only when set; the matching PermEnd carries the id
                // alone.
                std::vector<XmlAttrView> attrs{{w::kId, id}};
                if (!mark.group.empty())
                    attrs.emplace_back(w::kEdGrp, mark.group);
                if (!mark.editor.empty())
                    attrs.emplace_back(w::kEd, mark.editor);
                xml_empty_tag(out, w::kPermStart, attrs);
            },
            [&](const InlineObject::PermEnd& mark) {
                xml_empty_tag(out, w::kPermEnd, {{w::kId, std::to_string(mark.id)}});
            },
            [&](const InlineObject::Equation& equation) {
                // Stays empty when the run has no colour.
                std::optional<doc::Rgb> holding;
                if (props.color)
                    holding = props.color->explicit_rgb();
                // The counter lives in ctx and is handed to each equation in turn. When no
                // numbered copy comes back, the equation's own math is written.
                const std::optional<doc::Math> numbered =
                    number_equation_rows(equation.math, equation.display, ctx.equationCounter);
                write_equation(out, equation.linear, equation.display, numbered ? *numbered : equation.math, holding);
            },
            [&](const InlineObject::Ruby& ruby) { write_ruby(ctx, out, ruby, props); },
            [&](const InlineObject::Opaque& opaque) { write_opaque(ctx, out, opaque, props, rels); },
        },
        object.value);
}

// Writes one entry for each listed note, in list order, and nothing when the list is empty.
void write_note_entries(WriterContext& ctx, std::string& out, bool endnotes, RelationshipRegistry& rels)
{
    const doc::NoteKind kind = endnotes ? doc::NoteKind::Endnote : doc::NoteKind::Footnote;
    const std::size_t base = note_has_continuation_notice(ctx.document, kind) ? 2 : 1;
    const std::string_view entry = endnotes ? w::kEndnote : w::kFootnote;
    // A reference, not a copy: write_note_ref appends to this same list while the loop below runs,
    // and a copy would miss those notes.
    const std::vector<std::uint32_t>& refs = endnotes ? ctx.endnoteRefs : ctx.footnoteRefs;
    static const doc::BlockList none;
    // A note may refer to another note, which then joins the list while it is walked.
    for (std::size_t k = 0; k < refs.size(); ++k) {
        // Copied out, because a nested reference can grow the vector and move its storage. The
        // loop uses an index and reads the size anew each time for the same reason.
        const std::uint32_t id = refs[k];
        // The same sum as in write_note_ref: the first listed note gets id 1 with base 1, or 2
        // with base 2.
        xml_start_tag(out, entry, {{w::kId, std::to_string(k + base)}});
        ctx.currentNote = std::pair{kind, id};
        // Lets the first self-reference in the note's text write the mark. Both fields are cleared
        // after the blocks, so that an unused mark does not turn up in a later story.
        ctx.pendingRefMark = std::string(endnotes ? w::kEndnoteRef : w::kFootnoteRef);
        const auto it = ctx.document.parts->find(id);
        // A listed note without a part still gets an entry, an empty one, so that its reference
        // has a target.
        write_blocks(ctx, out, it == ctx.document.parts->end() ? none : it->second.blocks, rels, false, 0);
        ctx.currentNote.reset();
        ctx.pendingRefMark.reset();
        xml_end_tag(out, entry);
    }
}

// Splits text at tabs and line ends, which have elements of their own: "a\tb\nc" becomes text a, a
// tab, text b, a break and text c. Other control characters and the object replacement character
// are dropped; XML 1.0 does not allow those controls at all.
void write_text_with_breaks(bool deleted, std::string_view text, std::string& out)
{
    const std::string_view element = deleted ? w::kDelText : w::kT;
    std::string piece;
    // An empty piece writes nothing, so a leading tab or two breaks in a row leave no empty text
    // element behind.
    auto flush = [&] {
        if (!piece.empty()) {
            xml_text_element(out, element, {{"xml:space", "preserve"}}, piece);
            piece.clear();
        }
    };
    std::size_t at = 0;
    while (at < text.size()) {
        const auto decoded = base::utf8::decode(text, at);
        const char32_t c = decoded.valid ? decoded.scalar : base::utf8::kReplacement;
        if (c == '\t') {
            flush();
            out += "<w:tab/>";
        } else if (c == '\n' || c == '\r') {
            flush();
            out += "<w:br/>";
        } else if (c >= 0x20 && c != doc::kObjectReplacement) {
            piece.append(text, at, decoded.length);
        }
        at += decoded.length;
    }
    flush();
}

// Hands out 0, 1, 2 and so on in the order names are first seen, by either end of a bookmark. The
// size is read before the new entry goes in, and ids stay unique as long as no entry is erased.
std::string bookmark_id(WriterContext& ctx, std::string_view name)
{
    auto it = ctx.bookmarkIds.find(std::string(name));
    if (it == ctx.bookmarkIds.end())
        it = ctx.bookmarkIds.emplace(std::string(name), static_cast<std::uint32_t>(ctx.bookmarkIds.size())).first;
    return std::to_string(it->second);
}

// Looks for the first character style with this name, ignoring case, and returns its id, which may
// differ from the usual one. The fixed id at the end is used when there is no such style.
std::string comment_reference_style(const doc::Document& document)
{
    for (const doc::Style& style : document.styles->styles)
        if (style.kind == doc::StyleKind::Character && base::equals_ignore_ascii_case(style.name, "annotation reference"))
            return style.id;
    return "CommentReference";
}


}
