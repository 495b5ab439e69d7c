/*
 * Converts one flow paragraph with its inline items into a document paragraph. convert_flow_para
 * visits the items in order and gathers text, runs and objects in a ParagraphContent, then sets
 * the properties and moves the content in within one edit, and normalises the runs last. While
 * gathering, the run lengths add up to the byte length of the text, and each object has one
 * placeholder character there, in the order of the object list. Pictures, notes and revisions go
 * into the context's document on the way, so a call changes more than the paragraph it returns.
 */
#include "formats/flow/builder_internal.h"

#include "base/utf8.h"
#include "doc/construct.h"
#include "doc/paragraph.h"
#include "formats/flow/limits.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>

namespace calvera::formats::flow::builder_detail {

namespace {

constexpr doc::Rgb kRuleColor{0xA0, 0xA0, 0xA0};
constexpr float kRuleWidth = 0.75f;
constexpr float kRuleSpace = 1;

// Below U+0020 only tab, line feed, form feed and U+000E stay. An object replacement character
// from the source has to go because it would stand in the text as a placeholder with no object
// behind it.
bool is_dropped_char(char32_t c)
{
    if (c == doc::kObjectReplacement || c == 0x7F)
        return true;
    if (c < 0x20)
        return c != U'\t' && c != U'\n' && c != U'\f' && c != U'\x0E';
    return c >= 0x80 && c <= 0x9F;
}

// Object characters are the model's own, and the other controls have no meaning in a paragraph.
void append_clean_text(std::string& out, std::string_view text)
{
    std::size_t offset = 0;
    while (offset < text.size()) {
        // Printable ASCII and the two-byte characters past the C1 controls (Arabic, Hebrew, Greek,
        // Cyrillic, accented Latin) are kept as they are, a stretch at a time: most text is nothing else.
        std::size_t end = offset;
        while (end < text.size()) {
            const auto b = static_cast<unsigned char>(text[end]);
            if (b >= 0x20 && b < 0x7F) {
                ++end;
                continue;
            }
            // Bytes C2 to DF open a two-byte sequence. A lead byte at the very end of the text
            // also stops the stretch, which keeps the read of the next byte in range.
            if (b < 0xC2 || b > 0xDF || end + 1 >= text.size())
                break;
            const auto next = static_cast<unsigned char>(text[end + 1]);
            // C2 followed by 80 to 9F encodes the controls U+0080 to U+009F, so it is left to the
            // decoder below, which drops them; C2 A0, the no-break space, passes.
            if ((next & 0xC0) != 0x80 || (b == 0xC2 && next <= 0x9F))
                break;
            end += 2;
        }
        if (end > offset) {
            out.append(text.substr(offset, end - offset));
            offset = end;
            continue;
        }
        // Reached only where no plain stretch can begin, and handles one character before the fast
        // scan resumes. Invalid bytes become the replacement character. The loop moves on only if
        // decode reports a length above zero for invalid input too.
        const auto decoded = base::utf8::decode(text, offset);
        if (!decoded.valid)
            base::utf8::append(out, base::utf8::kReplacement);
        else if (!is_dropped_char(decoded.scalar))
            out.append(text.substr(offset, decoded.length));
        offset += decoded.length;
    }
}

std::string clean_text(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    append_clean_text(out, text);
    return out;
}

doc::CharProps span_style_to_char_props(const SpanStyle& style)
{
    doc::CharProps props;
    if (style.link && !style.link.view().empty())
        props.link = style.link;
    // A size that is not finite or lies outside the limits is left out, not clamped, so the text
    // falls back to the size its style gives.
    if (style.size && std::isfinite(*style.size) && *style.size >= kMinFontSize && *style.size <= kMaxFontSize)
        props.size = style.size;
    if (style.code)
        props.font = OptStr(kCodeFont);
    else if (style.font && !style.font.view().empty())
        props.font = style.font;
    // These flags are set when true and otherwise left unset, not set to false, so that a span
    // without bold does not switch off the bold of its paragraph style.
    if (style.bold)
        props.bold = true;
    if (style.italic)
        props.italic = true;
    if (style.strike)
        props.strike = true;
    if (style.underline)
        props.underline = doc::UnderlineKind::Single;
    if (style.color)
        props.color = doc::Color::rgb(*style.color);
    props.shading = style.background;
    // Superscript wins when a span asks for both.
    if (style.superscript)
        props.vertAlign = doc::VertAlign::Superscript;
    else if (style.subscript)
        props.vertAlign = doc::VertAlign::Subscript;
    return props;
}

// The paragraph under construction: text, runs and objects gathered first and put into the
// paragraph in one edit.
struct ParagraphContent {
    std::string text;
    std::vector<doc::Run> runs;
    std::vector<doc::InlineObject> objects;

    void append(std::string_view piece, const doc::CharProps& props)
    {
        if (piece.empty())
            return;
        text += piece;
        add_run(piece.size(), props);
    }

    // The text cleaned straight into the paragraph's own, sparing a copy of every span.
    void append_cleaned(std::string_view raw, const doc::CharProps& props)
    {
        // The run gets the growth of the cleaned text, not the length of the raw span, since
        // cleaning can drop characters or put a longer replacement in place of an invalid byte. A
        // span of dropped characters alone adds no run.
        const std::size_t before = text.size();
        append_clean_text(text, raw);
        if (text.size() > before)
            add_run(text.size() - before, props);
    }

    // Neighbouring pieces with equal properties share a run: "ab" and "cd", both bold, give one
    // run of length 4. Lengths count bytes, so "é" adds 2.
    void add_run(std::size_t size, const doc::CharProps& props)
    {
        if (!runs.empty() && *runs.back().props == props)
            runs.back().len += size;
        else
            runs.push_back(doc::Run{size, doc::share_run_props(props)});
    }

    void append_object(doc::InlineObject object)
    {
        // Object and placeholder go in together to keep the two sequences in step. The placeholder
        // takes the plain append, because append_cleaned would drop it.
        objects.push_back(std::move(object));
        append(doc::kObjectReplacementUtf8, doc::CharProps{});
    }
};

float picture_extent(float value)
{
    // The test comes first because clamp hands NaN back unchanged. An infinite extent thus gets
    // the default size and not the maximum, while 0 and negative values become 1.
    if (!std::isfinite(value))
        value = kDefaultPictureSize;
    return std::clamp(value, 1.0f, kMaxPictureHeight);
}

std::optional<std::string> paragraph_style_id(const FlowPara& para)
{
    switch (para.kind) {
    case ParaKind::Heading: {
        // Level 0 gives "Heading1", and a level past the maximum gives the last heading style.
        const auto level = std::clamp<std::uint8_t>(para.heading_level, 1, kMaxHeadingLevel);
        return "Heading" + std::to_string(level);
    }
    case ParaKind::Title:
        return "Title";
    case ParaKind::Quote:
        return "Quote";
    case ParaKind::Code:
        return std::string(kCodeStyleId);
    case ParaKind::Normal:
    case ParaKind::Rule:
        break;
    }
    return std::nullopt;
}

// The note's blocks become a story of their own; the reference names it.
std::optional<doc::InlineObject::NoteRef> convert_note(Context& context, const FlowInline::Note& note)
{
    if (context.in_note)
        return std::nullopt;
    // Converting the note's blocks can lead back here, and the flag makes such an inner note yield
    // nothing. It has to be cleared again straight after, or the notes that follow in the document
    // would be lost.
    context.in_note = true;
    // The note is a story of its own, so its tables count from depth 0, while nesting starts at 1.
    doc::BlockList blocks = convert_flow_blocks(context, note.blocks, 0, 1);
    context.in_note = false;
    if (blocks.empty())
        blocks.push_back(doc::share_block(doc::new_paragraph()));
    const auto kind = note.endnote ? doc::NoteKind::Endnote : doc::NoteKind::Footnote;
    const std::uint32_t id = doc::add_part_or_zero(
        context.document, note.endnote ? doc::PartKind::Endnote : doc::PartKind::Footnote, std::move(blocks));
    if (id == 0)
        return std::nullopt;
    return doc::InlineObject::NoteRef{kind, id, note.custom};
}

}

doc::Paragraph convert_flow_para(Context& context, const FlowPara& para, std::optional<std::uint32_t> list)
{
    doc::Paragraph paragraph = doc::new_paragraph();
    ParagraphContent content;
    const bool code = para.kind == ParaKind::Code;
    for (const auto& item : para.inlines) {
        std::visit(
            [&](const auto& value) {
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, FlowSpan>) {
                    doc::CharProps props = span_style_to_char_props(value.style);
                    if (value.style.ins)
                        props.ins = intern_revision(context, doc::RevisionKind::Insert, *value.style.ins);
                    if (value.style.del)
                        props.del = intern_revision(context, doc::RevisionKind::Delete, *value.style.del);
                    // A code span sets the code font itself; it is taken off here only in code
                    // paragraphs and stays on a code span inside ordinary text.
                    if (code && props.font == kCodeFont)
                        props.font.reset();
                    content.append_cleaned(value.text, props);
                } else if constexpr (std::is_same_v<T, FlowImage>) {
                    doc::InlineObject::Image image;
                    image.media = doc::add_media(context.document, value.data, value.format);
                    image.alt = value.alt;
                    image.w = picture_extent(value.width);
                    image.h = picture_extent(value.height);
                    content.append_object(std::move(image));
                } else if constexpr (std::is_same_v<T, FlowInline::Bookmark>) {
                    // A flow bookmark marks a point, so its start and end stand side by side, each
                    // with its own placeholder.
                    content.append_object(doc::InlineObject::BookmarkStart{value.name});
                    content.append_object(doc::InlineObject::BookmarkEnd{value.name});
                } else if constexpr (std::is_same_v<T, FlowInline::Equation>) {
                    std::string linear = clean_text(value.linear);
                    // This return leaves only the visitor: an equation with no text after cleaning
                    // is skipped and the next item follows.
                    if (linear.empty())
                        return;
                    doc::InlineObject::Equation equation;
                    equation.linear = std::move(linear);
                    equation.display = value.display;
                    content.append_object(std::move(equation));
                } else if constexpr (std::is_same_v<T, FlowInline::Note>) {
                    if (auto ref = convert_note(context, value))
                        content.append_object(std::move(*ref));
                }
                // Drawing texts stand for what the model cannot carry; the document has no place for them.
            },
            item.value);
    }

    {
        // The enclosing braces end the edit before normalize_runs works on the same paragraph.
        auto edit = paragraph.edit();
        auto& props = edit.props();
        const auto style = paragraph_style_id(para);
        if (style)
            props.style = OptStr(*style);
        // A rule becomes a paragraph with a bottom border, which takes precedence over borders the
        // flow paragraph brings along.
        if (para.kind == ParaKind::Rule) {
            doc::Borders borders;
            borders.bottom = doc::Border{doc::BorderStyle::Single, kRuleWidth, kRuleColor, kRuleSpace};
            props.borders = borders;
        } else if (para.borders) {
            props.borders = *para.borders;
        }
        // A heading or quote inside a list keeps its own style and still gets the numbering;
        // ListParagraph is only for kinds without a style. The level is clamped so that it points
        // to one the definition has.
        if (list) {
            if (!style)
                props.style = OptStr("ListParagraph");
            props.numbering = doc::NumRef{*list, std::min(para.list_level, kMaxListLevel)};
        }
        props.align = para.align;
        props.bidi = para.rtl;
        props.spaceBefore = para.space_before;
        props.spaceAfter = para.space_after;
        props.indentLeft = para.indent_left;
        props.indentRight = para.indent_right;
        props.indentFirst = para.indent_first;
        props.lineSpacing = para.line_spacing;
        if (para.page_break_before)
            props.pageBreakBefore = true;
        if (para.section)
            edit.section() = *para.section;
        if (para.mark_ins)
            edit.mark().ins = intern_revision(context, doc::RevisionKind::Insert, *para.mark_ins);
        if (para.mark_del)
            edit.mark().del = intern_revision(context, doc::RevisionKind::Delete, *para.mark_del);
        edit.text() = std::move(content.text);
        edit.runs() = std::move(content.runs);
        edit.objects() = std::move(content.objects);
    }
    doc::normalize_runs(paragraph);
    return paragraph;
}

}
