/*
 * Combines and reduces property records by walking their field tables: one loop copies the set
 * fields of a record over another, and a second unsets those that repeat a base. A member that
 * needs other treatment is excluded by its type through a Skip trait, and the calling function
 * deals with it or leaves it alone. Font names and the font source have to stay in step, so the
 * code that changes one also looks at the other. The remaining functions split formatting from
 * links and tracked changes, or test a record.
 */
#include "doc/props/overlay.h"
#include "doc/props/props_fields.h"
#include "doc/props/wordml_names.h"

#include <algorithm>
#include <string_view>
#include <type_traits>

namespace calvera::doc {
namespace {

// The overloads give the three kinds of optional member one name, so the generic loops compile for
// each field; a member of another kind needs an overload here and in `unset`.
template <typename T>
bool is_set(const std::optional<T>& value)
{
    return value.has_value();
}
bool is_set(const OptStr& value) { return value.has_value(); }
template <typename T>
bool is_set(const Box<T>& value)
{
    return value.has_value();
}

template <typename T>
void unset(std::optional<T>& value)
{
    value.reset();
}
void unset(OptStr& value) { value.reset(); }
template <typename T>
void unset(Box<T>& value)
{
    value.reset();
}

// The loops see a table entry as a const reference, so both qualifiers come off before its Member
// type is read.
template <typename F>
using MemberOf = typename std::remove_cvref_t<F>::Member;

// Copies every field that the overlay sets, walking the record's field table so that a field added
// to the record and its table takes part without further code. `Skip<Member>` names the members
// that the caller handles itself (by type: each of them has a type of its own in its record).
template <typename R, template <typename> class Skip>
void overlay_set_fields(R& base, const R& overlay)
{
    json::for_each_field<R>([&](const auto& field) {
        if constexpr (!Skip<MemberOf<decltype(field)>>::value) {
            const auto& value = field.get(overlay);
            // Set is not the same as true: an overlay with bold = false turns off the base's bold,
            // while an unset bold leaves it alone.
            if (is_set(value))
                field.get(base) = value;
        }
    });
}

template <typename M>
struct SkipNothing : std::false_type {};

// Left to the loop, an overlay that sets just a shadow would replace the whole record and lose the
// base's glow.
template <typename M>
struct SkipCharMerged : std::is_same<M, Box<TextEffects>> {};

template <typename M>
struct SkipParaChanges
    : std::bool_constant<std::is_same_v<M, Box<NumChange>> || std::is_same_v<M, Box<PropChange<ParaProps>>>> {};

template <typename M>
struct SkipCharStripExempt
    : std::bool_constant<std::is_same_v<M, Box<TextEffects>> || std::is_same_v<M, Box<PropChange<CharProps>>>> {};

// The `font` slot answers to four attribute names because the ascii and hAnsi forms share one
// field.
bool names_slot(std::string_view name, FontSlots slots)
{
    if (slots.font && (name == w::kAscii || name == w::kHAnsi || name == w::kAsciiTheme || name == w::kHAnsiTheme))
        return true;
    if (slots.font_cs && (name == w::kCs || name == w::kCstheme))
        return true;
    return slots.font_ea && (name == w::kEastAsia || name == w::kEastAsiaTheme);
}

}

void clear_font_source_slots(CharProps& props, FontSlots slots)
{
    if (!props.fontSource)
        return;
    FontSource& source = *props.fontSource;
    std::erase_if(source.attrs, [&](const auto& attr) { return names_slot(attr.first, slots); });
    if (slots.font)
        source.font.reset();
    if (slots.font_cs)
        source.fontCs.reset();
    if (slots.font_ea)
        source.fontEa.reset();
    // This has to come last, since `source` refers into the box that is emptied here.
    if (source.attrs.empty())
        props.fontSource.reset();
}

void overlay_text_effects(TextEffects& base, const TextEffects& overlay)
{
    overlay_set_fields<TextEffects, SkipNothing>(base, overlay);
}

void overlay_char_props(CharProps& base, const CharProps& overlay)
{
    // An overlay with a font source of its own replaces the base's in the loop below, so nothing
    // needs clearing. Otherwise an overlay that sets only `font` drops w:asciiTheme from the
    // base's source but leaves w:eastAsiaTheme in it.
    if (!overlay.fontSource)
        clear_font_source_slots(base, {.font = overlay.font.has_value(),
                                       .font_cs = overlay.fontCs.has_value(),
                                       .font_ea = overlay.fontEa.has_value()});
    overlay_set_fields<CharProps, SkipCharMerged>(base, overlay);
    // The base may have no effects yet, so ensure() has to supply a record to merge into.
    if (overlay.textEffects)
        overlay_text_effects(base.textEffects.ensure(), *overlay.textEffects);
}

// The base is taken by value, so the caller's record stays as it was.
CharProps overlaid_char_props(CharProps base, const CharProps& overlay)
{
    overlay_char_props(base, overlay);
    return base;
}

void overlay_para_props(ParaProps& base, const ParaProps& overlay)
{
    // The base keeps its own change records, because the loop passes over them.
    overlay_set_fields<ParaProps, SkipParaChanges>(base, overlay);
}

CharProps strip_char_props_equal_to(CharProps props, const CharProps& base)
{
    const bool had_source = props.fontSource.has_value();
    // The names are saved before the loop, which may unset any of them singly: if only `fontCs`
    // equals the base's, it alone would vanish and the run would no longer match its font source.
    const OptStr font = props.font;
    const OptStr font_cs = props.fontCs;
    const OptStr font_ea = props.fontEa;

    json::for_each_field<CharProps>([&](const auto& field) {
        if constexpr (!SkipCharStripExempt<MemberOf<decltype(field)>>::value) {
            auto& value = field.get(props);
            // With size 12 in both records the size is unset; 12 against 14 stays. A field that is
            // already unset stays so whatever the base holds, so overlaying the result on the base
            // gives the base's value there.
            if (value == field.get(base))
                unset(value);
        }
    });

    // A font source equal to the base's was unset by the loop, and then the names that repeat the
    // base may go with it.
    if (had_source && props.fontSource) {
        props.font = font;
        props.fontCs = font_cs;
        props.fontEa = font_ea;
    }
    return props;
}

CharProps char_props_formatting(const CharProps& props)
{
    CharProps formatting = props;
    formatting.link.reset();
    formatting.ins.reset();
    formatting.del.reset();
    formatting.fmtChange.reset();
    return formatting;
}

// These are the same four fields that char_props_formatting resets, so the two functions split a
// record with nothing lost or repeated; a change to one list belongs in the other.
CharProps char_props_revision_part(const CharProps& props)
{
    CharProps part;
    part.link = props.link;
    part.ins = props.ins;
    part.del = props.del;
    part.fmtChange = props.fmtChange;
    return part;
}

ParaProps para_props_formatting(const ParaProps& props)
{
    ParaProps formatting = props;
    formatting.numChange.reset();
    formatting.fmtChange.reset();
    return formatting;
}

bool props_are_default(const CharProps& props)
{
    static const CharProps unset;
    return props == unset;
}

bool borders_visible(const Borders& borders)
{
    const std::optional<Border>* edges[] = {&borders.top,    &borders.left,    &borders.bottom,
                                            &borders.right,  &borders.between, &borders.inside_v};
    return std::any_of(std::begin(edges), std::end(edges), [](const std::optional<Border>* edge) {
        // A border with only its style set does not count, since its width defaults to 0.
        return edge->has_value() && (*edge)->style != BorderStyle::None && (*edge)->width > 0;
    });
}

}
