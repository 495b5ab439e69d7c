/*
 * Turns the inline content of a paragraph into text and objects on a ContentBuilder.
 * read_inline_content reads runs through read_run and goes down through wrappers such as links and
 * tracked changes, handing each level its own InheritedRun. read_run settles the run's properties
 * once and gives its children in order to read_run_child. Text and visible objects pass through
 * the push functions of the field code, so an open field in the StoryState decides what becomes of
 * them; range markers and comment ends go straight to the builder.
 */
#include "docx/read/read_blocks.h"

#include "base/utf8.h"
#include "doc/props/wordml_names.h"
#include "docx/read/read_blocks_internal.h"
#include "docx/read/read_controls.h"
#include "docx/drawing/read_drawing.h"
#include "docx/read/read_fields.h"
#include "docx/math/read_math.h"
#include "docx/read/read_passthrough.h"
#include "docx/read/read_revisions.h"
#include "docx/read/read_values.h"
#include "docx/drawing/read_vml.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace calvera::docx {

using namespace blocks_detail;

namespace {

// The words a kept drawing shows: runs of text boxes and DrawingML text. Its other text nodes are
// numbers (position offsets, sizes, percentages) that nobody reads as text, and deleted text is
// not shown either.
void collect_shown_text(const XmlNode& node, std::string& out, std::size_t depth = 0)
{
    // Text nested deeper than the limit is left out, which bounds the recursion for any input.
    if (depth > xml::kMaxXmlWalkDepth)
        return;
    // The direct parent decides: text counts only as a child of one of these two elements.
    const bool shown = node.name == w::kT || node.name == "a:t";
    for (const auto& child : node.children) {
        if (const std::string* t = child.text()) {
            if (shown)
                out += *t;
        } else {
            collect_shown_text(*child.element(), out, depth + 1);
        }
    }
}

using IO = doc::InlineObject;

// Ink, and the newer charts with their fallback picture, offered as a choice of alternate content:
// kept whole as a graphic instead of being read from one branch.
std::optional<doc::InlineObject> read_alternate_graphic(ReaderContext& ctx, const StoryState& story,
                                                        const XmlNode& alternate, Rels rels)
{
    // Ink is tried first; the chart reader sees the element only when it holds no ink that could
    // be read.
    if (auto ink = read_ink_alternate(ctx, story, alternate, rels))
        return ink;
    return read_chart_ext_alternate(ctx, story, alternate, rels);
}

doc::CharProps default_run_props(const InheritedRun& inherited)
{
    doc::CharProps props;
    if (inherited.link)
        props.link = *inherited.link;
    // The revision marks are passed on as they are, so content without run properties still counts
    // as inserted or deleted.
    props.ins = inherited.ins;
    props.del = inherited.del;
    return props;
}

std::optional<std::int64_t> note_map_id(const XmlNode& element)
{
    auto v = element.attr(w::kId);
    if (!v)
        return std::nullopt;
    return attr_int(*v);
}

// A w:t nearly always holds one text child: it is read in place instead of joined into a copy first.
std::string sanitized_text(const XmlNode& el)
{
    if (el.children.size() == 1)
        if (const std::string* t = el.children.front().text())
            return sanitize_flat_text(*t);
    return sanitize_flat_text(el.text());
}

void push_file_text(StoryState& story, ContentBuilder& builder, const XmlNode& el, const doc::CharProps& props)
{
    // The same shortcut as in sanitized_text: a single text child is passed on without a copy.
    if (el.children.size() == 1)
        if (const std::string* t = el.children.front().text())
            return push_sanitized_text(story, builder, *t, props);
    push_sanitized_text(story, builder, el.text(), props);
}

// A note reference is held back until it is known whether mark text follows it. The note is
// emptied before the push, so a later call does not emit it again.
void complete_note(StoryState& story, ContentBuilder& builder, std::optional<PendingNote>& note,
                   const doc::CharProps& props)
{
    if (!note)
        return;
    // A reference without a mark of its own and one whose announced mark never came both end with
    // an empty mark.
    IO::NoteRef ref{note->kind, note->id, note->custom.value_or("")};
    note.reset();
    push_inline_object(story, builder, IO{std::move(ref)}, props);
}

void read_run(ReaderContext& ctx, StoryState& story, ContentBuilder& builder, const XmlNode& run, Rels rels,
              const InheritedRun& inherited, std::size_t depth)
{
    const XmlNode* rpr = run.child_named(ctx.names.runProps);
    const base::Cow<doc::CharProps> record =
        rpr ? read_run_record(ctx, *rpr, inherited) : ctx.runProps.share(default_run_props(inherited));
    const doc::CharProps& props = *record;
    // The builder is given the address of a local variable, so the outer pointer must be back in
    // place before this function returns. An early return in between would leave it pointing at a
    // dead record.
    const base::Cow<doc::CharProps>* outer = std::exchange(builder.record, &record);
    std::optional<PendingNote> note;
    for (const XmlChild& child : run.children)
        if (const XmlNode* el = child.element())
            read_run_child(ctx, story, builder, *el, props, rels, note, depth + 1);
    // A reference that is the run's last child has nothing after it to complete it, so it is
    // emitted here, still with this run's record.
    complete_note(story, builder, note, props);
    builder.record = outer;
}

std::optional<std::string> hyperlink_target(const XmlNode& link, Rels rels)
{
    auto id = link.attr("r:id");
    if (!id)
        return std::nullopt;
    for (const auto& rel : rels) {
        // The first relationship with the id decides, and one whose target is blank counts as no
        // target.
        if (rel.id != *id)
            continue;
        auto t = base::trim_whitespace(rel.target);
        if (t.empty())
            return std::nullopt;
        return std::string(t);
    }
    return std::nullopt;
}

void read_simple_field(ReaderContext& ctx, StoryState& story, ContentBuilder& builder, const XmlNode& fld, Rels rels,
                       const InheritedRun& inherited, std::size_t depth)
{
    std::string instr(fld.attr(w::kInstr).value_or(""));
    doc::CharProps props = default_run_props(inherited);
    // The field itself takes the formatting of its first direct run, or the inherited properties
    // where that run has none.
    if (const XmlNode* r = fld.child(w::kR))
        if (const XmlNode* rpr = r->child(w::kRPr))
            props = read_run_props_in_context(ctx, *rpr, inherited);
    // A simple field is played through the steps of a complex one. Its instruction is complete
    // from the start, so the separator follows at once and the children are read as its result.
    open_field(story, props, std::move(instr), attr_flag(fld, w::kFldLock), attr_flag(fld, w::kDirty), {});
    separate_field(story, builder);
    read_inline_children(ctx, story, builder, fld, rels, inherited, depth + 1);
    close_field(story, builder);
}

// An equation stands in the paragraph as one object; a colour shared by all of its runs becomes the
// colour of the run that holds it, so that recolouring the equation is one change.
void push_equation(StoryState& story, ContentBuilder& builder, const XmlNode& omath, doc::MathJc jc, bool display,
                   const InheritedRun& inherited)
{
    // The shared colour is taken out of the nodes before the linear text is made from them.
    doc::Math math = read_math(omath, jc);
    doc::CharProps props = default_run_props(inherited);
    if (auto color = hoist_math_color(math.nodes))
        props.color = doc::Color::rgb(*color);
    // Must come before the push below, which moves the nodes away.
    std::string linear = doc::math_to_linear_string(math.nodes);
    push_inline_object(story, builder, IO{IO::Equation{std::move(linear), display, std::move(math)}}, props);
}

void read_field_char(StoryState& story, ContentBuilder& builder, const XmlNode& el, const doc::CharProps& props)
{
    auto type = el.attr(w::kFldCharType);
    // A missing or unknown type changes nothing in the field state.
    if (!type)
        return;
    if (*type == "begin") {
        std::string form;
        if (const XmlNode* ff = el.child(w::kFfData)) {
            // Form data of more than 65,536 bytes is dropped, but the field is still opened, so
            // its separator and end find their partner.
            form = ff->to_xml();
            if (form.size() > 65'536)
                form.clear();
        }
        // The instruction starts out empty and is filled by add_instruction from the runs up to
        // the separator.
        open_field(story, props, {}, attr_flag(el, w::kFldLock), attr_flag(el, w::kDirty), std::move(form));
    } else if (*type == "separate") {
        separate_field(story, builder);
    } else if (*type == "end") {
        close_field(story, builder);
    }
}

bool is_kept_run_markup(std::string_view name)
{
    return name == w::kDrawing || name == w::kPict || name == w::kObject || name == w::kContentPart;
}

// A branch of run content that holds kept drawing markup and nothing else.
bool holds_only_kept_markup(const XmlNode& branch)
{
    // An empty branch answers false, so it is read the ordinary way and adds nothing.
    bool any = false;
    for (const XmlChild& c : branch.children) {
        const XmlNode* child = c.element();
        if (!child)
            continue;
        if (!is_kept_run_markup(child->name))
            return false;
        any = true;
    }
    return any;
}

// Run content kept as its markup, its shown words as the object's text.
void keep_run_child(ReaderContext& ctx, StoryState& story, ContentBuilder& builder, const XmlNode& el,
                    const doc::CharProps& props, Rels rels)
{
    std::string text;
    collect_shown_text(el, text);
    // The element was a child of a run, so its markup is wrapped in a run again to stand on its
    // own.
    push_inline_object(story, builder,
                       IO{IO::Opaque{"docx", "<w:r>" + keep_run_markup(ctx, el, rels) + "</w:r>", sanitize_flat_text(text)}},
                       props);
}

}

void read_inline_children(ReaderContext& ctx, StoryState& story, ContentBuilder& builder, const XmlNode& element,
                          Rels rels, const InheritedRun& inherited, std::size_t depth)
{
    // Each wrapper adds to the depth, and what lies deeper than the limit is left out.
    if (depth > kMaxBlockDepth)
        return;
    for (const XmlChild& c : element.children)
        if (const XmlNode* el = c.element())
            read_inline_content(ctx, story, builder, *el, rels, inherited, depth);
}

void read_inline_content(ReaderContext& ctx, StoryState& story, ContentBuilder& builder, const XmlNode& el,
                         Rels rels, const InheritedRun& inherited, std::size_t depth)
{
    if (el.name == ctx.names.run) {
        read_run(ctx, story, builder, el, rels, inherited, depth);
        return;
    }
    // Read by the paragraph reader before its content; none of the names below.
    if (el.name == ctx.names.paraProps)
        return;
    const std::string_view n = el.name;
    if (n == w::kBr || n == w::kCr) {
        // A break standing outside a run takes the inherited properties. The note is only there to
        // satisfy the call, as a break does not set one.
        std::optional<PendingNote> note;
        read_run_child(ctx, story, builder, el, default_run_props(inherited), rels, note, depth + 1);
    } else if (n == w::kHyperlink) {
        auto target = hyperlink_target(el, rels);
        auto anchor = el.attr(w::kAnchor);
        InheritedRun next = inherited;
        // Target "guide" with anchor "top" gives "guide#top", and the anchor alone gives "#top".
        // With neither, the link of an enclosing hyperlink stays in force.
        if (anchor && !anchor->empty())
            next.link = (target ? *target : std::string()) + "#" + std::string(*anchor);
        else if (target)
            next.link = *target;
        read_inline_children(ctx, story, builder, el, rels, next, depth + 1);
    } else if (n == w::kIns || n == w::kMoveTo) {
        // Changes a copy, so the mark ends with this element. A deletion mark from outside remains
        // in it, and content that was inserted and then deleted carries both.
        InheritedRun next = inherited;
        next.ins = n == w::kIns ? intern_docx_revision(ctx, doc::RevisionKind::Insert, el)
                                : read_move_revision(ctx, MoveKind::To, el, false);
        read_inline_children(ctx, story, builder, el, rels, next, depth + 1);
    } else if (n == w::kDel || n == w::kMoveFrom) {
        // The counterpart for deletions: an insertion mark from outside stays beside the deletion.
        InheritedRun next = inherited;
        next.del = n == w::kDel ? intern_docx_revision(ctx, doc::RevisionKind::Delete, el)
                                : read_move_revision(ctx, MoveKind::From, el, false);
        read_inline_children(ctx, story, builder, el, rels, next, depth + 1);
    } else if (n == w::kSmartTag || n == w::kCustomXml || n == w::kDir || n == w::kBdo) {
        // These wrappers leave no trace of their own; their content is read as if it stood
        // directly in the parent.
        read_inline_children(ctx, story, builder, el, rels, inherited, depth + 1);
    } else if (n == w::kSdt) {
        read_inline_control(ctx, story, builder, el, rels, inherited, depth);
    } else if (n == w::kFldSimple) {
        read_simple_field(ctx, story, builder, el, rels, inherited, depth);
    } else if (n == w::kBookmarkStart || n == w::kBookmarkEnd || n == w::kPermStart || n == w::kPermEnd ||
               n == w::kCommentRangeStart || n == w::kCommentRangeEnd) {
        // Appended directly rather than pushed, so an open field neither drops the marker nor
        // collects it into its result.
        if (auto marker = read_range_marker(ctx, el))
            builder.append_object(std::move(*marker), default_run_props(inherited));
    } else if (n == w::kMoveFromRangeStart || n == w::kMoveFromRangeEnd || n == w::kMoveToRangeStart ||
               n == w::kMoveToRangeEnd) {
        // Only noted in the context for the moves inside the range; nothing enters the paragraph.
        track_move_range(ctx, el);
    } else if (n == "m:oMath") {
        push_equation(story, builder, el, doc::MathJc::CenterGroup, false, inherited);
    } else if (n == "m:oMathPara") {
        const doc::MathJc jc = omath_para_jc(el);
        // Each equation of the group becomes an object of its own, and they share the group's
        // alignment.
        for (const XmlChild& c : el.children)
            if (const XmlNode* omath = c.element(); omath && omath->name == "m:oMath")
                push_equation(story, builder, *omath, jc, true, inherited);
    } else if (n == "mc:AlternateContent") {
        if (auto object = read_alternate_graphic(ctx, story, el, rels)) {
            push_inline_object(story, builder, std::move(*object), default_run_props(inherited));
            return;
        }
        // When no branch is chosen the element adds nothing.
        if (const XmlNode* branch = choose_alternate(el))
            read_inline_children(ctx, story, builder, *branch, rels, inherited, depth + 1);
    }
}

void read_run_child(ReaderContext& ctx, StoryState& story, ContentBuilder& builder, const XmlNode& el,
                    const doc::CharProps& props, Rels rels, std::optional<PendingNote>& note, std::size_t depth)
{
    if (depth > kMaxBlockDepth)
        return;
    const bool is_text = el.name == ctx.names.text;
    // Text after a reference with a custom mark is that mark and not paragraph text. It is
    // gathered over several text elements until another kind of child comes: a reference, "*" and
    // a tab give the mark "*" and then the tab.
    if (note && note->custom && is_text) {
        *note->custom += sanitized_text(el);
        return;
    }
    // Tested before the pending note is completed, so run properties do not cut a mark short.
    if (el.name == ctx.names.runProps)
        return;
    // Any other child ends the wait. Emitting the reference now keeps it ahead of this child's
    // content, and a second reference finds `note` empty.
    complete_note(story, builder, note, props);

    const std::string_view n = el.name;
    // Deleted text is read like other text; that it is deleted is recorded in the properties.
    if (is_text || n == w::kDelText) {
        push_file_text(story, builder, el, props);
    } else if (n == w::kTab || n == w::kPtab) {
        push_text(story, builder, "\t", props);
    } else if (n == w::kBr || n == w::kCr) {
        // A break between two pieces of an instruction adds nothing to it.
        if (in_field_instruction(story))
            return;
        // A line break is the default, so w:cr and a break of unknown type become "\n". Column and
        // page breaks get control characters of their own.
        std::string_view ch = "\n";
        if (n == w::kBr) {
            auto type = el.attr(w::kType);
            if (type == std::optional<std::string_view>("column"))
                ch = "\x0E";
            else if (type == std::optional<std::string_view>("page"))
                ch = "\x0C";
        }
        push_text(story, builder, ch, props);
    } else if (n == w::kSoftHyphen) {
        // U+00AD, the soft hyphen, in UTF-8.
        push_text(story, builder, "\xC2\xAD", props);
    } else if (n == w::kNoBreakHyphen) {
        // U+2011, the non-breaking hyphen, in UTF-8.
        push_text(story, builder, "\xE2\x80\x91", props);
    } else if (n == w::kSym) {
        auto code = attr_hex_u32(el.attr(w::kChar).value_or(""));
        // Control characters, surrogates and values beyond Unicode have no place in the text, so
        // such a symbol is left out. "F0B7" passes, as it lies in the private use area that symbol
        // fonts draw from.
        if (!code || *code < 32 || *code > 0x10FFFF || (*code >= 0xD800 && *code <= 0xDFFF))
            return;
        // The font applies to this one character, so it is set on a copy; the rest of the run
        // keeps `props`.
        doc::CharProps sym = props;
        if (auto font = el.attr(w::kFont); font && !font->empty())
            sym.font = *font;
        push_text(story, builder, base::utf8::encode(*code), sym);
    } else if (n == w::kFldChar) {
        read_field_char(story, builder, el, props);
    } else if (n == w::kInstrText || n == w::kDelInstrText) {
        // An instruction may be split over several runs, each adding its piece here.
        add_instruction(story, el.text(), props.size);
    } else if (n == w::kPgNum) {
        // The field is pushed as one finished object with no open or close step; its other members
        // are left empty or false.
        push_inline_object(story, builder, IO{IO::Field{"PAGE", {}, false, false, false, {}}}, props);
    } else if (n == w::kFootnoteReference || n == w::kEndnoteReference) {
        bool foot = n == w::kFootnoteReference;
        auto id = note_map_id(el);
        if (!id)
            return;
        const auto& map = foot ? ctx.footnoteIds : ctx.endnoteIds;
        // The map leads from the file's id to the one used in the model. A reference to a note
        // that is not in it is dropped.
        auto it = map.find(*id);
        if (it == map.end())
            return;
        PendingNote pending{foot ? doc::NoteKind::Footnote : doc::NoteKind::Endnote, it->second, std::nullopt};
        // An empty string differs from no value: it announces that mark text follows, and the test
        // at the top of this function then catches it.
        if (attr_flag(el, w::kCustomMarkFollows))
            pending.custom = std::string();
        note = std::move(pending);
    } else if (n == w::kFootnoteRef || n == w::kEndnoteRef) {
        // This is the mark inside a note's own text. It is read only while a note is being read
        // and only if the kinds agree, so a footnote mark inside an endnote adds nothing.
        if (!ctx.currentNote)
            return;
        auto kind = n == w::kFootnoteRef ? doc::NoteKind::Footnote : doc::NoteKind::Endnote;
        if (ctx.currentNote->first == kind)
            note = PendingNote{kind, ctx.currentNote->second, std::nullopt};
    } else if (n == w::kCommentReference) {
        // A comment whose end was already seen needs no second one. One without it ends here, at
        // its reference, and is recorded so that a repeated reference adds nothing.
        auto it = ctx.commentIds.find(el.attr(w::kId).value_or(""));
        if (it == ctx.commentIds.end() || ctx.commentEndsSeen.contains(it->second))
            return;
        ctx.commentEndsSeen.insert(it->second);
        builder.append_object(IO{IO::CommentEnd{it->second}}, props);
    } else if (n == w::kSeparator || n == w::kContinuationSeparator) {
        // Separator lines are content only while a separator is being read; elsewhere they are
        // skipped.
        if (!ctx.readingSeparator)
            return;
        push_inline_object(story, builder, IO{IO::Opaque{"docx", "<w:r><" + el.name + "/></w:r>", {}}}, props);
    } else if (n == w::kDrawing || n == w::kPict) {
        std::optional<IO> object = n == w::kDrawing
                                       ? read_drawing(ctx, story, el, rels)
                                       : read_vml(ctx, story.textBoxDepth, story.headerOrFooter, el, rels);
        if (object) {
            push_inline_object(story, builder, std::move(*object), props);
            return;
        }
        // The watermark went to the settings; anything else the readers cannot model is kept whole
        // rather than lost.
        if (n == w::kPict && story.headerOrFooter && is_vml_watermark(el))
            return;
        keep_run_child(ctx, story, builder, el, props, rels);
    } else if (n == w::kObject) {
        // The object is shown as its picture and kept on it; an object that shows no picture
        // the readers know keeps its markup whole, the object's parts with it.
        if (auto object = read_object_element(ctx, story, el, rels)) {
            push_inline_object(story, builder, std::move(*object), props);
            return;
        }
        keep_run_child(ctx, story, builder, el, props, rels);
    } else if (n == w::kContentPart) {
        // Only ink is known to live in a content part; anything else it points to is dropped.
        if (auto object = read_content_part(ctx, el, rels))
            push_inline_object(story, builder, std::move(*object), props);
    } else if (n == w::kRuby) {
        // The words collected for the object include both the base text and the reading set above
        // it, since both are text elements inside the ruby.
        keep_run_child(ctx, story, builder, el, props, rels);
    } else if (n == "mc:AlternateContent") {
        if (auto object = read_alternate_graphic(ctx, story, el, rels)) {
            push_inline_object(story, builder, std::move(*object), props);
            return;
        }
        const XmlNode* branch = choose_alternate(el);
        if (!branch)
            return;
        if (holds_only_kept_markup(*branch)) {
            // The chosen branch is read when every drawing in it becomes a model object, charts
            // and diagrams among them. A drawing the readers cannot model is kept with its
            // alternatives: programs that cannot show the chosen branch fall back to the picture
            // beside it instead of failing.
            std::vector<IO> objects;
            // For a branch with ink the list stays empty, which sends the whole element to
            // keep_run_child below.
            if (!holds_ink(*branch))
                for (const XmlChild& c : branch->children) {
                    const XmlNode* child = c.element();
                    if (!child)
                        continue;
                    std::optional<IO> object;
                    if (child->name == w::kDrawing)
                        object = read_drawing(ctx, story, *child, rels);
                    else if (child->name == w::kPict)
                        object = read_vml(ctx, story.textBoxDepth, story.headerOrFooter, *child, rels);
                    else if (child->name == w::kObject)
                        object = read_object_element(ctx, story, *child, rels);
                    // One drawing that cannot be modelled gives up the whole branch. Had an
                    // earlier one been pushed already, it would appear twice, once as an object
                    // and once in the kept markup; hence the objects wait in a list.
                    if (!object || !reads_as_model_object(*object)) {
                        objects.clear();
                        break;
                    }
                    objects.push_back(std::move(*object));
                }
            if (objects.empty()) {
                keep_run_child(ctx, story, builder, el, props, rels);
                return;
            }
            for (IO& object : objects)
                push_inline_object(story, builder, std::move(object), props);
            return;
        }
        // The branch's children are read as if they stood in the run. They share its pending note,
        // so a reference inside the branch can still take mark text that follows outside it.
        for (const XmlChild& c : branch->children)
            if (const XmlNode* child = c.element())
                read_run_child(ctx, story, builder, *child, props, rels, note, depth + 1);
    }
}

}
