/*
 * Works out what a paragraph is and what stands before it: its kind, its list membership, its
 * label and the blocks of the notes it refers to. Answers that depend on a style id alone are kept
 * in maps on the Flattener, so they assume a style sheet that stays the same during the run.
 * Labels and note marks come from running counters instead, so list_label and note give the right
 * numbers only when called once per paragraph or reference, in document order. While a note's
 * blocks are flattened, the list counters are swapped out and further note references give
 * nothing.
 */
#include "formats/flow/flatten_internal.h"

#include "base/utf8.h"
#include "doc/lists/list_label.h"
#include "doc/props/overlay.h"
#include "doc/props/prop_values.h"
#include "doc/styles/style_sheet.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace calvera::formats::flow::flatten_detail {

namespace {

// Outline levels 0 to 4 are headings 1 to 5 and 5 to 8 all heading 6; level 9 and above is body
// text, the level the built-in "TOC Heading" style carries so that it stays out of the outline.
constexpr std::uint8_t kBodyTextOutlineLevel = 9;
constexpr std::uint8_t kLastDistinctHeadingOutline = 4;

}

bool is_blank(std::string_view text) { return base::trim_whitespace(text).empty(); }


// A border can be present and still draw nothing, through style None or a width of zero, so
// presence alone is not enough.
bool border_visible(const std::optional<doc::Border>& border)
{
    return border && border->style != doc::BorderStyle::None && border->width > 0;
}

// The direction the paragraph style's chain gives, when it gives one (the style sheet's cell-text
// resolution: the chain over empty bases).
std::optional<bool> Flattener::style_bidi(std::string_view style_id)
{
    // The stored value is itself optional: a style that gives no direction is remembered as such
    // and not resolved again.
    if (const auto found = m_style_bidi.find(style_id); found != m_style_bidi.end())
        return found->second;
    const auto props = doc::apply_style_chain(*m_document.styles, style_id, {}, {});
    const std::optional<bool> bidi = props.para.bidi;
    m_style_bidi.emplace(std::string(style_id), bidi);
    return bidi;
}

// The kind the paragraph style's chain names (title, quote or code), Normal when it names none;
// worked out once per style, as every paragraph of a style asks the same.
ParaKind Flattener::style_kind(std::string_view style_id)
{
    if (const auto found = m_style_kinds.find(style_id); found != m_style_kinds.end())
        return found->second;
    const auto& chain = m_resolver.chain(style_id);
    const auto has_id = [&](std::string_view id) {
        return std::any_of(chain.begin(), chain.end(), [&](const doc::Style* s) { return s->id == id; });
    };
    ParaKind kind = ParaKind::Normal;
    // The order settles styles whose chain names several kinds: Title wins over a quote and a
    // quote over code. A match anywhere in the chain counts, so a style based on Quote is a quote
    // whatever its own id.
    if (has_id("Title")) {
        kind = ParaKind::Title;
    } else if (has_id("Quote") || has_id("IntenseQuote")) {
        kind = ParaKind::Quote;
    } else if (is_code_style_name(style_id) || std::any_of(chain.begin(), chain.end(), [](const doc::Style* s) {
                   return is_code_style_name(s->id) || is_code_style_name(s->name);
               })) {
        // The style id itself is tested as well as the chain, so a code-like id counts even when
        // the chain holds no style for it.
        kind = ParaKind::Code;
    }
    m_style_kinds.emplace(std::string(style_id), kind);
    return kind;
}

// The character style chain, ancestors first, overlaid into one record.
const doc::CharProps& Flattener::char_style_props(std::string_view style_id)
{
    if (const auto found = m_char_styles.find(style_id); found != m_char_styles.end())
        return found->second;
    // Starts empty and takes each style in chain order, so what a nearer style sets replaces what
    // an ancestor set.
    doc::CharProps props;
    for (const doc::Style* style : m_resolver.chain(style_id))
        doc::overlay_char_props(props, style->chr);
    // Drops any style reference the overlays brought in, which leaves formatting only.
    props.style.reset();
    return m_char_styles.emplace(std::string(style_id), std::move(props)).first->second;
}

// The label as the layout counts it, in document order; a bullet in a symbol font becomes the
// character it shows.
void Flattener::list_label(const doc::ParaProps& props, FlowPara& para)
{
    // A paragraph without numbering leaves before the counters are touched.
    const auto ref = m_resolver.para(props).numbering;
    if (!ref)
        return;
    // Has to come before list_counters_of below, which reads the same m_counters to get this
    // paragraph's number.
    const auto label = doc::list_label(m_counters, *m_document.numbering, ref->num, ref->level);
    if (!label)
        return;
    const OptStr& font = label->level.chr.font;
    para.label = font && doc::symbol_font_table(font.view()) ? doc::symbol_text_to_unicode(label->text, font.view())
                                                             : label->text;
    para.list_format = label->level.format;
    // A level at or past kListLevels reads the last counter instead of running off the end of the
    // array.
    if (const auto values = doc::list_counters_of(m_counters, *m_document.numbering, ref->num))
        para.list_number = (*values)[std::min<std::size_t>(ref->level, doc::kListLevels - 1)];
}

// Notes count apart from the body's lists, each kind in the number format the settings give it.
std::optional<FlowInline::Note> Flattener::note(const doc::InlineObject::NoteRef& ref)
{
    // A reference met inside a note gives nothing and uses up no number; this also ends the
    // recursion when a note refers to itself.
    if (m_notes == Notes::Drop || m_in_note)
        return std::nullopt;
    FlowInline::Note out;
    out.endnote = ref.kind == doc::NoteKind::Endnote;
    out.custom = ref.custom;
    // Only automatic marks count: an automatic note, one marked "*" and another automatic one
    // count 1, nothing and 2.
    if (ref.custom.empty()) {
        std::uint32_t& count = out.endnote ? m_endnotes : m_footnotes;
        // Stays at the maximum rather than wrapping round to 0.
        if (count < std::numeric_limits<std::uint32_t>::max())
            ++count;
        const auto& settings = *m_document.settings;
        out.mark = doc::format_list_number(out.endnote ? settings.endnoteFormat : settings.footnoteFormat, count);
    } else {
        out.mark = ref.custom;
    }
    const auto part = m_document.parts->find(ref.id);
    // An id without a footnote or endnote part still gives a note with its mark, only without
    // blocks.
    if (part != m_document.parts->end() &&
        (part->second.kind == doc::PartKind::Footnote || part->second.kind == doc::PartKind::Endnote)) {
        // Lists inside the note start from empty counters. The body's are put back afterwards, so
        // a body list that had reached 3 goes on with 4.
        doc::ListCounters body_counters = std::exchange(m_counters, {});
        m_in_note = true;
        out.blocks = block_list(part->second.blocks, 0, 1);
        m_in_note = false;
        m_counters = std::move(body_counters);
    }
    return out;
}

ParagraphClass Flattener::classify(const doc::Paragraph& paragraph)
{
    ParagraphClass out;
    const auto resolved = m_resolver.para(paragraph.props());
    const std::string_view style_id = doc::paragraph_style_id(paragraph.props());
    // The outline level comes before the style's name, so a paragraph in a Title style with
    // outline level 0 is a heading of level 1.
    if (resolved.outlineLevel && *resolved.outlineLevel < kBodyTextOutlineLevel) {
        out.kind = ParaKind::Heading;
        out.heading_level = *resolved.outlineLevel <= kLastDistinctHeadingOutline
                                ? static_cast<std::uint8_t>(*resolved.outlineLevel + 1)
                                : kMaxHeadingLevel;
    } else {
        out.kind = style_kind(style_id);
        // Only an otherwise Normal paragraph can become a rule. It needs a visible bottom border,
        // nothing but marker objects and no text beyond whitespace, so no content is lost when it
        // is written as a line.
        if (out.kind == ParaKind::Normal && resolved.borders && border_visible(resolved.borders->bottom) &&
            std::all_of(paragraph.objects().begin(), paragraph.objects().end(),
                        [](const doc::InlineObject& o) { return doc::is_marker_kind(o.kind()); }) &&
            is_blank(doc::visible_text(paragraph))) {
            out.kind = ParaKind::Rule;
        }
    }
    // Decided apart from the kind, so a numbered heading keeps both its heading level and its list
    // level.
    if (resolved.numbering) {
        const auto& numbering = *m_document.numbering;
        const auto ref = *resolved.numbering;
        const auto num = std::find_if(numbering.nums.begin(), numbering.nums.end(),
                                      [&](const doc::Num& n) { return n.id == ref.num; });
        const doc::Level* level = nullptr;
        if (num != numbering.nums.end()) {
            // An override replaces the whole level; the abstract definition is consulted only when
            // no override matches.
            for (const auto& [index, replacement] : num->levelOverrides) {
                if (index == ref.level)
                    level = &replacement;
            }
            if (!level) {
                const auto abstract =
                    std::find_if(numbering.abstracts.begin(), numbering.abstracts.end(),
                                 [&](const doc::AbstractNum& a) { return a.id == num->abstractId; });
                if (abstract != numbering.abstracts.end() && ref.level < abstract->levels.size())
                    level = &abstract->levels[ref.level];
            }
        }
        // With an unknown num, an unknown abstract or a level past its end, the list fields keep
        // their defaults.
        if (level) {
            // Format None shows no number, so it goes with the bullets.
            const bool bullet = level->format == doc::NumFormat::Bullet || level->format == doc::NumFormat::None;
            out.list = bullet ? ListKind::Bullet : ListKind::Ordered;
            out.list_level = std::min(ref.level, kMaxListLevel);
        }
    }
    return out;
}

}
