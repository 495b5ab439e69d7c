/*
 * Flattens one paragraph into one or more flow paragraphs. The runs divide the text between them,
 * and each U+FFFC in it stands for the next entry in the paragraph's object list, so text and
 * objects must be consumed in step. Text gathers in a pending string that is flushed with the
 * run's style before a separate inline item is added, at a page break and at the end of the run.
 * Page breaks cut the paragraph, and the last piece is appended after the loop.
 */
#include "formats/flow/flatten_internal.h"

#include "base/utf8.h"
#include "doc/math_linear.h"
#include "doc/props/overlay.h"
#include "doc/story.h"
#include "formats/flow/pictures.h"

#include <algorithm>
#include <string_view>
#include <type_traits>

namespace calvera::formats::flow::flatten_detail {

namespace {

constexpr std::string_view kHiddenBookmark = "_GoBack";

// Object kinds without a placement count as visible. The requires test lets a new kind compile
// here without being listed.
bool placement_hidden(const doc::InlineObject& object)
{
    return std::visit(
        [](const auto& value) {
            if constexpr (requires { value.placement.hidden; })
                return value.placement.hidden;
            else
                return false;
        },
        object.value);
}

}

// A text box is a story of its own, which the writers never visit: its text goes into the paragraph
// that holds the shape, so that it is not lost. Group members count too.
void Flattener::append_text_box_text(const doc::InlineObject& object, std::string& pending, std::size_t depth) const
{
    // A hidden group hides its children too, because the walk stops before reaching them. The
    // depth limit bounds groups inside groups.
    if (depth > kMaxNesting || placement_hidden(object))
        return;
    if (const auto* shape = std::get_if<doc::InlineObject::Shape>(&object.value)) {
        if (!shape->story)
            return;
        // The shape names its story by key, so a key that is not found, or that leads to another
        // kind of part, adds no text.
        const auto part = m_document.parts->find(*shape->story);
        if (part == m_document.parts->end() || part->second.kind != doc::PartKind::TextBox)
            return;
        // Deleted text is left out even when revisions are kept, since the result is plain text
        // and cannot carry marks of its own.
        const std::string text =
            doc::story_plain_text(m_document, doc::StoryRef::part(*shape->story), doc::PlainTextMode::WithoutDeletions);
        // Keeps words apart: "ab" followed by a box holding "cd" becomes "ab cd".
        if (!text.empty() && !pending.empty() && pending.back() != ' ')
            pending += ' ';
        pending += text;
    } else if (const auto* group = std::get_if<doc::InlineObject::Group>(&object.value)) {
        for (const auto& child : group->children)
            append_text_box_text(child.obj, pending, depth + 1);
    }
}

// Takes two property sets: format has the character style merged in and decides the look, while
// direct holds only what is set on the run and supplies the revision marks.
SpanStyle Flattener::span_style(const doc::CharProps& format, const doc::CharProps& direct, bool code_paragraph) const
{
    SpanStyle style;
    const bool monospace = format.font && is_monospace_font(format.font.view());
    // In a code paragraph the whole block already says code, so its spans are neither marked as
    // code nor given a font.
    style.code = monospace && !code_paragraph;
    if (format.font && !style.code && !code_paragraph)
        style.font = format.font;
    style.bold = format.bold.value_or(false);
    style.italic = format.italic.value_or(false);
    // The underline of a link is dropped, leaving it to the link itself to show.
    style.underline = format.underline && *format.underline != doc::UnderlineKind::None && !format.link;
    style.strike = format.strike.value_or(false) || format.doubleStrike.value_or(false);
    if (format.vertAlign) {
        style.superscript = *format.vertAlign == doc::VertAlign::Superscript;
        style.subscript = *format.vertAlign == doc::VertAlign::Subscript;
    }
    style.link = format.link;
    style.size = format.size;
    if (format.color)
        style.color = format.color->explicit_rgb();
    // A highlight wins over shading; an explicit None counts as no highlight and lets the shading
    // through.
    if (format.highlight && *format.highlight != doc::HighlightColor::None)
        style.background = doc::highlight_rgb(*format.highlight);
    else
        style.background = format.shading;
    if (m_revisions == Revisions::Keep) {
        auto marks = export_revision_marks(*m_document.revisions, direct);
        style.ins = std::move(marks.ins);
        style.del = std::move(marks.del);
    }
    return style;
}

void Flattener::paragraph(const doc::Paragraph& paragraph, std::vector<FlowBlock>& out)
{
    const ParagraphClass cls = classify(paragraph);
    const auto& props = paragraph.props();
    FlowPara para;
    para.kind = cls.kind;
    para.heading_level = cls.heading_level;
    para.list = cls.list;
    para.list_level = cls.list_level;
    para.align = props.align;
    para.page_break_before = props.pageBreakBefore.value_or(false);
    // Direction set on the paragraph wins, even when it says left to right; only an unset value
    // falls back to the style.
    para.rtl = props.bidi ? props.bidi : style_bidi(doc::paragraph_style_id(props));
    // The label has to be in place before the runs are read, as a leading page break moves it on
    // to the next piece.
    if (para.list != ListKind::None)
        list_label(props, para);
    const bool code = cls.kind == ParaKind::Code;

    const auto& objects = paragraph.objects();
    std::size_t next_object = 0;
    // Gives the objects out in text order and null once they run out, so surplus object characters
    // are skipped.
    const auto take_object = [&]() -> const doc::InlineObject* {
        return next_object < objects.size() ? &objects[next_object++] : nullptr;
    };
    // Ends the current piece and starts another that keeps the kind, alignment and direction.
    // Pending text must be flushed first, or it would land after the break. If nothing came before
    // the break, no empty piece is written and the list label moves on, so the item keeps its
    // number. Otherwise the label stays with the first piece, and the next one is not a list item.
    const auto break_paragraph = [&] {
        FlowPara next;
        next.kind = para.kind;
        next.heading_level = para.heading_level;
        next.align = para.align;
        next.rtl = para.rtl;
        next.page_break_before = true;
        if (para.inlines.empty()) {
            next.list = para.list;
            next.list_level = para.list_level;
            next.label = std::move(para.label);
            next.list_format = para.list_format;
            next.list_number = para.list_number;
        } else {
            out.emplace_back(std::move(para));
        }
        para = std::move(next);
    };

    const std::string& text = paragraph.text();
    // A span per run at most, unless objects come between: the list is not moved while it grows.
    para.inlines.reserve(paragraph.runs().size());
    std::uint64_t start = 0;
    std::string pending;
    for (const doc::Run& run : paragraph.runs()) {
        // The start is limited to the text size because substr throws beyond it; a run length that
        // reaches past the end is simply cut short.
        const std::string_view piece = std::string_view(text).substr(
            std::min<std::uint64_t>(start, text.size()), run.len);
        start += run.len;
        const doc::CharProps& direct = *run.props;
        doc::CharProps styled;
        const doc::CharProps* format = &direct;
        // The character style forms the base and the run's direct properties are laid over it, so
        // direct settings win. Without a style the copy is avoided.
        if (direct.style) {
            styled = char_style_props(direct.style.view());
            doc::overlay_char_props(styled, direct);
            format = &styled;
        }
        const bool hidden = format->hidden.value_or(false);
        const bool deleted = format->del.has_value();
        if (hidden || (deleted && m_revisions == Revisions::Drop)) {
            // The run's objects are passed over, so later U+FFFCs still find their own.
            for (std::size_t at = piece.find(doc::kObjectReplacementUtf8); at != std::string_view::npos;
                 at = piece.find(doc::kObjectReplacementUtf8, at + doc::kObjectReplacementUtf8.size()))
                take_object();
            continue;
        }
        const SpanStyle style = span_style(*format, direct, code);
        // Captures this run's style, so text must not stay pending when the next run begins.
        // Clearing afterwards leaves the string ready for use whatever the call did with it.
        const auto push_pending = [&] {
            push_text_run(para.inlines, pending, style);
            pending.clear();
        };
        std::size_t offset = 0;
        while (offset < piece.size()) {
            // Only a page break and an object character (U+FFFC, lead byte 0xEF) need a look of their
            // own; every other character, valid or not, goes into the text as its bytes. Neither byte
            // can be the tail of another character, so the stretch before them is taken whole.
            std::size_t stop = offset;
            while (stop < piece.size() && piece[stop] != '\f' && static_cast<unsigned char>(piece[stop]) != 0xEF)
                ++stop;
            if (stop > offset) {
                pending += piece.substr(offset, stop - offset);
                offset = stop;
                continue;
            }
            const auto decoded = base::utf8::decode(piece, offset);
            const std::string_view ch = piece.substr(offset, decoded.length);
            offset += decoded.length;
            // A page break in deleted text does not split the paragraph; its character falls
            // through to the text below.
            if (decoded.scalar == U'\f' && !deleted) {
                push_pending();
                break_paragraph();
                continue;
            }
            // Other characters that begin with 0xEF, and broken sequences, also stop the scan
            // above and are added here as plain text.
            if (decoded.scalar != doc::kObjectReplacement || !decoded.valid) {
                pending += ch;
                continue;
            }
            // The object is taken before its visibility is tested, so a hidden one still uses up
            // its character and the later ones stay matched.
            const doc::InlineObject* object = take_object();
            if (!object || placement_hidden(*object))
                continue;
            std::visit(
                [&](const auto& value) {
                    using T = std::decay_t<decltype(value)>;
                    using IO = doc::InlineObject;
                    if constexpr (std::is_same_v<T, IO::Field>) {
                        pending += value.result;
                    } else if constexpr (std::is_same_v<T, IO::Ruby>) {
                        pending += value.base;
                    } else if constexpr (std::is_same_v<T, IO::Opaque>) {
                        pending += value.text;
                    } else if constexpr (std::is_same_v<T, IO::BookmarkStart>) {
                        if (value.name == kHiddenBookmark)
                            return;
                        // Flushing first keeps the bookmark at its exact place between the text
                        // before and after it.
                        push_pending();
                        para.inlines.push_back(FlowInline{FlowInline::Bookmark{value.name}});
                    } else if constexpr (std::is_same_v<T, IO::Equation>) {
                        push_pending();
                        FlowInline::Equation equation;
                        // The stored linear form is preferred; the math tree is converted only
                        // when that form is empty.
                        equation.linear = value.linear.empty() ? doc::math_to_linear_string(value.math.nodes)
                                                               : value.linear;
                        equation.display = value.display;
                        para.inlines.push_back(FlowInline{std::move(equation)});
                    } else if constexpr (std::is_same_v<T, IO::Image>) {
                        push_pending();
                        const auto found = m_document.media->find(value.media);
                        // With no picture data the alternative text takes the image's place and
                        // joins the run's following text.
                        if (found == m_document.media->end() || !found->second) {
                            pending += value.alt;
                            return;
                        }
                        FlowImage image;
                        image.format = picture_format_name(*found->second, value.media);
                        image.alt = value.alt;
                        image.data = found->second;
                        image.width = value.w;
                        image.height = value.h;
                        para.inlines.push_back(FlowInline{std::move(image)});
                    } else if constexpr (std::is_same_v<T, IO::Graphic>) {
                        push_pending();
                        if (!is_blank(value.alt))
                            para.inlines.push_back(FlowInline{FlowInline::DrawingText{value.alt}});
                    } else if constexpr (std::is_same_v<T, IO::Shape> || std::is_same_v<T, IO::Group>) {
                        // Box text is not flushed here, so it takes on the style of the run that
                        // holds the shape.
                        append_text_box_text(*object, pending, 0);
                    } else if constexpr (std::is_same_v<T, IO::NoteRef>) {
                        // The text is split only when there is a note to insert; otherwise it runs
                        // on unbroken.
                        if (auto flow_note = note(value)) {
                            push_pending();
                            para.inlines.push_back(FlowInline{std::move(*flow_note)});
                        }
                    }
                },
                object->value);
        }
        push_pending();
    }
    // These marks belong to the paragraph mark, which ends the paragraph, so after page breaks
    // only the last piece carries them.
    if (m_revisions == Revisions::Keep) {
        auto marks = export_revision_marks(*m_document.revisions, paragraph.mark());
        if (marks.ins)
            para.mark_ins = std::move(*marks.ins);
        if (marks.del)
            para.mark_del = std::move(*marks.del);
    }
    // Appended even without any inlines, so an empty paragraph in the document stays a paragraph
    // in the output.
    out.emplace_back(std::move(para));
}

}
