/*
 * Gives text its fill, outline, shadow, glow and reflection, and inserts and restyles WordArt,
 * which is a text box shape whose text carries such effects. JSON parameters are first read into a
 * `TextEffectsEdit`, which is then laid over the effects of each run and brought into range before
 * it is stored. The WordArt style, fill and outline commands only repack their parameters and pass
 * them to `set_text_effects`, so they share its choice of target and its errors. The transform is
 * different: it belongs to the shape and not to the characters, and is written through
 * `update_object_at`.
 */
#include "engine/cmd/objects/text_effects.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/construct.h"
#include "doc/edit/edit.h"
#include "doc/paragraph.h"
#include "doc/props/prop_values.h"
#include "doc/section.h"
#include "doc/story.h"
#include "engine/cmd/objects/object_refs.h"
#include "engine/cmd/routines.h"
#include "engine/cmd/text/format_char.h"
#include "engine/params.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "fonts/glyphs.h"
#include "fonts/resolve.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace calvera::engine {

namespace {

using doc::Rgb;

// Stands in, index by index, for colours the document's theme doesn't have. The order has to match
// `ThemeIndex`, whose names cover the first nine entries.
constexpr std::array<Rgb, 12> kDefaultColors{{{0x00, 0x00, 0x00}, {0xFF, 0xFF, 0xFF}, {0x0E, 0x28, 0x41},
                                              {0xE8, 0xE8, 0xE8}, {0x15, 0x60, 0x82}, {0xE9, 0x71, 0x32},
                                              {0x19, 0x6B, 0x24}, {0x0F, 0x9E, 0xD5}, {0xA0, 0x2B, 0x93},
                                              {0x4E, 0xA7, 0x2E}, {0x46, 0x78, 0x86}, {0x96, 0x60, 0x7D}}};
enum ThemeIndex : std::size_t { Dark1, Light1, Dark2, Light2, Accent1, Accent2, Accent3, Accent4, Accent5 };

// `index` must be below 12, since the fallback table is read without a check. With a theme of four
// colours, index 4 (`Accent1`) gives the default 15 60 82.
Rgb theme_color(std::span<const Rgb> colors, std::size_t index)
{
    return index < colors.size() ? colors[index] : kDefaultColors[index];
}

// Gives the same result as `theme_color` with `Accent1`, fallback included, so the two must be
// changed together. It is the colour of a glow that names none.
Rgb accent1(const Session& session)
{
    const auto& colors = session.document.settings->themeColors;
    return colors.size() >= 5 ? colors[4] : Rgb{0x15, 0x60, 0x82};
}

// These three helpers make opaque values, with a transparency of 0. The gradient has two stops, at
// 0 and 100, and runs at 90 degrees.
doc::TextFill solid(Rgb color) { return doc::TextFill{doc::SolidFill{color, 0}}; }
doc::TextFill gradient(Rgb from, Rgb to) { return doc::TextFill{doc::GradientFill{{{0, from, 0}, {100, to, 0}}, 90}}; }
doc::TextOutline outline(Rgb color, float width) { return doc::TextOutline{color, width, 0}; }

std::optional<doc::TextEffects> wordart_preset(const Session& session, std::string_view name)
{
    // The qualifier is needed: without it the lookup would stop at this function, which takes a
    // `Session`, and not reach the public one that takes the theme's colours.
    return engine::wordart_preset(session.document.settings->themeColors, name);
}

std::optional<doc::Shadow> shadow_preset(std::string_view name)
{
    // The angles go up in steps of 45 from right (0) through bottom (90) and left (180) to top
    // (270), so they turn clockwise. Apart from the angle the eight presets are alike.
    constexpr std::array<std::pair<std::string_view, float>, 8> kAngles{{{"offsetRight", 0},
                                                                         {"offsetBottomRight", 45},
                                                                         {"offsetBottom", 90},
                                                                         {"offsetBottomLeft", 135},
                                                                         {"offsetLeft", 180},
                                                                         {"offsetTopLeft", 225},
                                                                         {"offsetTop", 270},
                                                                         {"offsetTopRight", 315}}};
    for (const auto& [preset, angle] : kAngles) {
        if (preset == name)
            return doc::Shadow{{0, 0, 0}, 60, 4, 3, angle, false};
    }
    // This one has no direction, so it stands outside the table with numbers of its own.
    if (name == "offsetCenter")
        return doc::Shadow{{0, 0, 0}, 60, 5, 0, 45, false};
    return std::nullopt;
}

// `std::clamp` would let NaN through, so values that aren't finite are caught first. Infinity also
// becomes `otherwise` and not the upper bound: with a range of 0 to 100 it gives 0, while 250
// gives 100. `otherwise` itself isn't clamped.
float clamp_finite(float v, float low, float high, float otherwise = 0)
{
    return std::isfinite(v) ? std::clamp(v, low, high) : otherwise;
}

// Every value within its stored range.
void text_effect_geometry(doc::TextEffects& e)
{
    // A fill of the kind `NoFill` matches neither case below and stays as it is.
    if (e.fill) {
        if (auto* s = std::get_if<doc::SolidFill>(&e.fill->value))
            s->transparency = clamp_finite(s->transparency, 0, 100);
        if (auto* g = std::get_if<doc::GradientFill>(&e.fill->value)) {
            // The cut comes before the sort, so the first ten stops as given are kept, not the ten
            // with the lowest positions.
            if (g->stops.size() > 10)
                g->stops.resize(10);
            for (auto& stop : g->stops) {
                stop.pos = clamp_finite(stop.pos, 0, 100);
                stop.transparency = clamp_finite(stop.transparency, 0, 100);
            }
            // Clamping can make positions equal: -5 and 0 both end at 0. The stable sort keeps
            // such stops in their given order, which decides how the colours meet there. It has to
            // run after the clamping, because a NaN position would break the ordering the sort
            // depends on.
            std::stable_sort(g->stops.begin(), g->stops.end(),
                             [](const doc::GradStop& a, const doc::GradStop& b) { return a.pos < b.pos; });
            // This angle is clamped and not wrapped: 450 becomes 360 here, while a shadow's 450
            // becomes 90.
            g->angle = clamp_finite(g->angle, 0, 360);
            // A gradient without stops has no colour to show, so the whole fill goes. `g` points
            // into `e.fill` and is invalid after the reset, which is why this comes last.
            if (g->stops.empty())
                e.fill.reset();
        }
    }
    if (e.outline) {
        e.outline->width = clamp_finite(e.outline->width, 0, 20);
        e.outline->transparency = clamp_finite(e.outline->transparency, 0, 100);
    }
    if (e.shadow) {
        auto& s = *e.shadow;
        // Transparency falls back to 60, the presets' value, when it isn't finite; the other
        // numbers of a shadow fall back to 0.
        s.transparency = clamp_finite(s.transparency, 0, 100, 60);
        s.blur = clamp_finite(s.blur, 0, 100);
        s.distance = clamp_finite(s.distance, 0, 200);
        // Wraps the angle into 0 up to but not including 360. `fmod` keeps the sign, so -45 stays
        // -45 and becomes 315 by adding 360, while 765 becomes 45.
        float angle = std::fmod(clamp_finite(s.angle, -1000000, 1000000), 360.0F);
        if (angle < 0)
            angle += 360;
        // A tiny negative angle such as -0.000001 rounds to exactly 360 when 360 is added in
        // float, and is stored as 0.
        s.angle = angle >= 360 ? 0 : angle;
    }
    if (e.glow) {
        e.glow->size = clamp_finite(e.glow->size, 0, 150);
        e.glow->transparency = clamp_finite(e.glow->transparency, 0, 100);
        // A glow of size 0 shows nothing. Dropping it lets a record with nothing else in it
        // compare equal to the empty one in `apply_text_effects_edit`.
        if (!(e.glow->size > 0))
            e.glow.reset();
    }
    if (e.reflection) {
        auto& r = *e.reflection;
        for (float* v : {&r.transparency, &r.size, &r.distance, &r.blur})
            *v = clamp_finite(*v, 0, 100);
    }
}

// Keep (absent), remove (a set empty optional) or set a member.
template <typename T>
using MemberEdit = std::optional<std::optional<T>>;

// The parameters once read, independent of the text they will be applied to. One edit can
// therefore be used on many runs with different effects. `style` has no "remove" state, since
// taking everything away is what `clear` does.
struct TextEffectsEdit {
    bool clear = false;
    std::optional<doc::TextEffects> style;
    MemberEdit<doc::TextFill> fill;
    MemberEdit<doc::TextOutline> outline;
    MemberEdit<doc::Shadow> shadow;
    MemberEdit<doc::Glow> glow;
    MemberEdit<doc::Reflection> reflection;
};

// A missing member, a wrong type and a number that isn't finite all give nullopt, which the
// callers replace by a default without an error. The test follows the narrowing to float, so a
// double such as 1e300, which turns into infinity there, is caught too.
std::optional<float> number_of(const json::Value& object, std::string_view key)
{
    const json::Value* value = object.get(key);
    if (!value || !value->is_number())
        return std::nullopt;
    const auto v = static_cast<float>(*value->as_f64());
    return std::isfinite(v) ? std::optional(v) : std::nullopt;
}

// Takes null, so the result of `get` can be handed over without a test. A string that isn't a
// colour gives nullopt just like a missing one.
std::optional<Rgb> colour_of(const json::Value* value)
{
    return value && value->is_string() ? doc::parse_color(value->str()) : std::nullopt;
}

CommandError bad(std::string text) { return CommandError::bad_params(std::move(text)); }

// Only reads: the document isn't changed here, so an error in a later key leaves nothing half
// done. A key that isn't given leaves its member empty, which means "keep". Most ranges are left
// to `text_effect_geometry`, which runs when the edit is applied.
[[nodiscard]] Result<TextEffectsEdit> read_edit(const Session& session, const json::Value& params)
{
    TextEffectsEdit edit;
    if (!params.is_object())
        return edit;
    // A style that isn't a string is passed over, while a string that names no preset is an error.
    if (const json::Value* style = params.get("style"); style && style->is_string()) {
        edit.style = wordart_preset(session, style->str());
        if (!edit.style)
            return tl::make_unexpected(bad("unknown WordArt style `" + std::string(style->str()) + "`"));
    }
    if (const json::Value* clear = params.get("clear"))
        edit.clear = clear->is_bool() && clear->boolean();

    constexpr std::string_view kFillError = "`fill`: a colour, \"none\", an object or null";
    if (const json::Value* fill = params.get("fill")) {
        if (fill->is_null()) {
            // The typed empty optional matters. It fills the outer optional with an empty inner
            // one, which means "remove"; assigning `std::nullopt` would empty the outer one and
            // mean "keep".
            edit.fill = std::optional<doc::TextFill>{};
        } else if (fill->is_string()) {
            // "none" is stored as a fill of its own that leaves the letters hollow. Null removes
            // the fill, and the run's own colour shows again.
            if (fill->str() == "none")
                edit.fill = std::optional(doc::TextFill{doc::NoFill{}});
            else if (const auto color = doc::parse_color(fill->str()))
                edit.fill = std::optional(solid(*color));
            else
                return tl::make_unexpected(bad(std::string(kFillError)));
        } else if (fill->is_object()) {
            if (const json::Value* stops = fill->get("gradient"); stops && stops->is_array()) {
                std::vector<Rgb> colors;
                for (const auto& item : *stops->as_array()) {
                    // Entries that aren't colours are skipped, and so are those after the tenth
                    // usable one. The command goes on with what is left.
                    if (const auto color = colour_of(&item); color && colors.size() < 10)
                        colors.push_back(*color);
                }
                // A list without one usable colour counts as removing the fill, not as an error.
                if (colors.empty()) {
                    edit.fill = std::optional<doc::TextFill>{};
                } else {
                    doc::GradientFill g;
                    // Spreads the colours evenly from 0 to 100: three colours give `last` = 2 and
                    // the positions 0, 50 and 100. The minimum of 2 keeps `last` at 1 for a single
                    // colour, which then sits at 0 instead of being divided by zero.
                    const float last = static_cast<float>(std::max<std::size_t>(colors.size(), 2) - 1);
                    for (std::size_t i = 0; i < colors.size(); ++i)
                        g.stops.push_back({100.0F * static_cast<float>(i) / last, colors[i], 0});
                    g.angle = number_of(*fill, "angle").value_or(90);
                    edit.fill = std::optional(doc::TextFill{std::move(g)});
                }
            } else {
                // Also reached when `gradient` is there but isn't an array, so such an object
                // needs a readable `color` or is refused.
                const auto color = colour_of(fill->get("color"));
                if (!color)
                    return tl::make_unexpected(bad(std::string(kFillError)));
                edit.fill = std::optional(doc::TextFill{doc::SolidFill{*color, number_of(*fill, "transparency").value_or(0)}});
            }
        } else {
            return tl::make_unexpected(bad(std::string(kFillError)));
        }
    }

    if (const json::Value* line = params.get("outline")) {
        if (line->is_null()) {
            edit.outline = std::optional<doc::TextOutline>{};
        } else if (line->is_string()) {
            // "none" keeps an outline record without a colour, whereas null takes the record away.
            if (line->str() == "none")
                edit.outline = std::optional(doc::TextOutline{std::nullopt, 0.75F, 0});
            else if (const auto color = doc::parse_color(line->str()))
                edit.outline = std::optional(outline(*color, 0.75F));
            else
                return tl::make_unexpected(bad("`outline`: a colour"));
        } else if (line->is_object()) {
            doc::TextOutline o;
            const json::Value* color = line->get("color");
            // Three cases: a null colour gives an outline without one, a readable colour is used,
            // and a missing or unreadable one becomes `Rgb{}`. So {"width": 2} sets a 2 pt outline
            // in that default colour.
            o.color = color && color->is_null() ? std::nullopt : std::optional(colour_of(color).value_or(Rgb{}));
            o.width = number_of(*line, "width").value_or(0.75F);
            o.transparency = number_of(*line, "transparency").value_or(0);
            edit.outline = std::optional(o);
        } else {
            return tl::make_unexpected(bad("`outline`: a colour, \"none\", an object or null"));
        }
    }

    if (const json::Value* shadow = params.get("shadow")) {
        auto preset = [](std::string_view name) -> Result<doc::Shadow> {
            if (auto found = shadow_preset(name))
                return *found;
            return tl::make_unexpected(bad("unknown shadow preset `" + std::string(name) + "`"));
        };
        // For a shadow, null, false and "none" all mean "remove", as there is no separate stored
        // state for "none" like that of the fill and outline.
        if (shadow->is_null() || (shadow->is_bool() && !shadow->boolean()) ||
            (shadow->is_string() && shadow->str() == "none")) {
            edit.shadow = std::optional<doc::Shadow>{};
        } else if (shadow->is_bool()) {
            // The dereference relies on "offsetBottomRight" being in the table of `shadow_preset`;
            // renaming it there would break this line and the object case below.
            edit.shadow = std::optional(*shadow_preset("offsetBottomRight"));
        } else if (shadow->is_string()) {
            edit.shadow = std::optional(TRY(preset(shadow->str())));
        } else if (shadow->is_object()) {
            const json::Value* name = shadow->get("preset");
            // An object starts from a preset, and the members it gives replace the preset's.
            // {"preset": "offsetLeft", "blur": 10} keeps the angle 180, the distance 3 and the
            // transparency 60, and changes only the blur. An unknown preset name is an error here
            // too.
            doc::Shadow s = name && name->is_string() ? TRY(preset(name->str())) : *shadow_preset("offsetBottomRight");
            if (const auto color = colour_of(shadow->get("color")))
                s.color = *color;
            s.transparency = number_of(*shadow, "transparency").value_or(s.transparency);
            s.blur = number_of(*shadow, "blur").value_or(s.blur);
            s.distance = number_of(*shadow, "distance").value_or(s.distance);
            s.angle = number_of(*shadow, "angle").value_or(s.angle);
            edit.shadow = std::optional(s);
        } else {
            return tl::make_unexpected(bad("`shadow`: a preset name, an object or null"));
        }
    }

    if (const json::Value* glow = params.get("glow")) {
        if (glow->is_null() || (glow->is_string() && glow->str() == "none")) {
            edit.glow = std::optional<doc::Glow>{};
        } else if (glow->is_number()) {
            const auto size = static_cast<float>(*glow->as_f64());
            // The finite test must come first, as a NaN would pass through the clamp. A size of
            // 200 is stored as 150, while 0 or less removes the glow.
            if (std::isfinite(size) && std::clamp(size, 0.0F, 150.0F) > 0)
                edit.glow = std::optional(doc::Glow{accent1(session), std::clamp(size, 0.0F, 150.0F), 60});
            else
                edit.glow = std::optional<doc::Glow>{};
        } else if (glow->is_object()) {
            // The accent colour is looked up now and stored as plain RGB, so the glow doesn't
            // follow a later change of theme. The size is clamped before the test below, which
            // turns {"size": -3} into 0 and thus into a removal.
            doc::Glow g{colour_of(glow->get("color")).value_or(accent1(session)),
                        std::clamp(number_of(*glow, "size").value_or(5), 0.0F, 150.0F),
                        std::clamp(number_of(*glow, "transparency").value_or(60), 0.0F, 100.0F)};
            edit.glow = g.size > 0 ? std::optional(g) : std::optional<doc::Glow>{};
        } else {
            return tl::make_unexpected(bad("`glow`: a size in points, an object or null"));
        }
    }

    if (const json::Value* reflection = params.get("reflection")) {
        // Unlike the other effects, a reflection takes no strings, so "none" ends in the error
        // below; null or false removes it.
        if (reflection->is_null() || (reflection->is_bool() && !reflection->boolean())) {
            edit.reflection = std::optional<doc::Reflection>{};
        } else if (reflection->is_bool()) {
            edit.reflection = std::optional(doc::Reflection{});
        } else if (reflection->is_object()) {
            // Missing members get these defaults and aren't taken from the reflection the text
            // already has, so {"size": 80} also sets the transparency to 50.
            edit.reflection = std::optional(doc::Reflection{number_of(*reflection, "transparency").value_or(50),
                                                            number_of(*reflection, "size").value_or(50),
                                                            number_of(*reflection, "distance").value_or(0),
                                                            number_of(*reflection, "blur").value_or(0.5F)});
        } else {
            return tl::make_unexpected(bad("`reflection`: true, an object or null"));
        }
    }
    return edit;
}

// The order is the rule: the old effects, or nothing after `clear`, then the style, then single
// members. {"style": "glowing", "glow": null} thus gives the style without its glow.
void apply_text_effects_edit(const TextEffectsEdit& edit, doc::CharProps& props)
{
    doc::TextEffects record;
    if (!edit.clear && props.textEffects)
        record = *props.textEffects;
    // A style replaces the whole record, old shadow and reflection included, and doesn't mix with
    // what was there.
    if (edit.style)
        record = *edit.style;
    if (edit.fill)
        record.fill = *edit.fill;
    if (edit.outline)
        record.outline = *edit.outline;
    if (edit.shadow)
        record.shadow = *edit.shadow;
    if (edit.glow)
        record.glow = *edit.glow;
    if (edit.reflection)
        record.reflection = *edit.reflection;
    text_effect_geometry(record);
    // Text without effects is kept as an absent record and not as an empty one, so that there is
    // just one way to store it.
    if (record == doc::TextEffects{})
        props.textEffects.reset();
    else
        props.textEffects = record;
}

// Edits every run from the start to the end of the box's story, whatever is selected inside it.
// The selection isn't moved; the answer just reports it.
[[nodiscard]] Result<json::Value> edit_whole_story(Session& session, std::uint32_t story, const TextEffectsEdit& edit)
{
    const doc::StoryRef ref = doc::StoryRef::part(story);
    const doc::Pos start = doc::story_start_pos(session.document, ref);
    const doc::Pos end = doc::story_end_pos(session.document, ref);
    auto done = doc::edit_char_props_in_range(session.document, start, end,
                                              [&edit](doc::CharProps& props) { apply_text_effects_edit(edit, props); });
    if (!done)
        return tl::make_unexpected(command_error_from_doc(std::move(done.error())));
    return selection_to_json(session);
}

[[nodiscard]] Result<json::Value> set_text_effects(Session& session, const json::Value& params)
{
    // Reading comes before the choice of target, so bad parameters are reported even when no text
    // would be changed.
    const TextEffectsEdit edit = TRY(read_edit(session, params));
    // A selected shape with a text box gets the change in all its text. Any other selected object,
    // or a shape without text, falls through to the tests below.
    if (const auto pos = selected_inline_object(session)) {
        const doc::Paragraph* paragraph = doc::paragraph_at(session.document, pos->story, pos->path);
        const doc::InlineObject* object = paragraph ? doc::object_at(*paragraph, pos->off) : nullptr;
        const auto* shape = object ? std::get_if<doc::InlineObject::Shape>(&object->value) : nullptr;
        if (shape && shape->story) {
            const doc::Part* part = session.document.parts->get(*shape->story);
            if (part && part->kind == doc::PartKind::TextBox)
                return edit_whole_story(session, *shape->story, edit);
        }
    }
    const doc::Pos& focus = session.selection.focus;
    // A bare caret in a text box also means the whole box. A range selected inside the box doesn't
    // come in here and is formatted as a range by the last call.
    if (session.selection.collapsed() && focus.story.is_part()) {
        const doc::Part* part = session.document.parts->get(focus.story.id);
        if (part && part->kind == doc::PartKind::TextBox)
            return edit_whole_story(session, focus.story.id, edit);
    }
    return for_each_selected_paragraph(session,
                                       [&edit](doc::CharProps& props) { apply_text_effects_edit(edit, props); });
}

// --- WordArt ------------------------------------------------------------------------------------

constexpr std::array<std::string_view, 41> kWarps{
    "textNoShape",       "textPlain",         "textStop",           "textTriangle",
    "textTriangleInverted", "textChevron",    "textChevronInverted", "textRingInside",
    "textRingOutside",   "textArchUp",        "textArchDown",       "textCircle",
    "textButton",        "textArchUpPour",    "textArchDownPour",   "textCirclePour",
    "textButtonPour",    "textCurveUp",       "textCurveDown",      "textCanUp",
    "textCanDown",       "textWave1",         "textWave2",          "textDoubleWave1",
    "textWave4",         "textInflate",       "textDeflate",        "textInflateBottom",
    "textDeflateBottom", "textInflateTop",    "textDeflateTop",     "textDeflateInflate",
    "textDeflateInflateDeflate", "textFadeRight", "textFadeLeft",   "textFadeUp",
    "textFadeDown",      "textSlantUp",       "textSlantDown",      "textCascadeUp",
    "textCascadeDown"};

// The comparison is exact and case-sensitive. "none" isn't in the list, so callers have to handle
// it before they ask.
bool known_warp(std::string_view name) { return std::find(kWarps.begin(), kWarps.end(), name) != kWarps.end(); }

constexpr std::string_view kDefaultWordArt = "Your text here";
constexpr std::size_t kMaxWordArtChars = 1000;
constexpr float kWordArtSize = 36;

// Gives text that fits in one paragraph and isn't blank. A missing text, one of another type, and
// one with only whitespace left after the filtering all become the default text.
std::string word_art_text(const json::Value& params)
{
    const json::Value* value = params.get("text");
    if (!value || !value->is_string())
        return std::string(kDefaultWordArt);
    // Control characters go, and the object character too: in a paragraph it stands for an object.
    std::string out;
    // Counts the characters kept, not bytes and not those dropped: "é" takes two bytes in UTF-8
    // but counts once, and a control character doesn't use up the limit.
    std::size_t kept = 0;
    const std::string_view text = value->str();
    for (std::size_t at = 0; at < text.size() && kept < kMaxWordArtChars;) {
        const auto decoded = base::utf8::decode(text, at);
        // Moves on by at least one byte, so the loop ends even if the decoder reports a length of
        // 0.
        const std::size_t next = at + std::max<std::size_t>(decoded.length, 1);
        const char32_t c = decoded.scalar;
        // Tabs and line breaks are below 0x20 and go as well, without a space in their place:
        // "a\nb" becomes "ab".
        if (!(c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xFFFC)) {
            out.append(text.substr(at, next - at));
            ++kept;
        }
        at = next;
    }
    // Trimming serves only the test; spaces around real text are kept in the result.
    return base::trim_whitespace(out).empty() ? std::string(kDefaultWordArt) : out;
}

// The advances of the text in the bold face at 36 pt, plus 24 pt; character by character.
float word_art_text_width(const Session& session, std::string_view text)
{
    const auto& chr = session.document.styles->defaultChr;
    // Measures in the document's default font, or in the settings' minor font if the default
    // properties name none.
    const std::string family = chr.font ? std::string(chr.font.view()) : session.document.settings->minorFont;
    const fonts::ResolvedFace resolved = fonts::resolve_family(family, true, false);
    // Keeps the division at the end from dividing by zero for a face that reports no em size.
    const double em = std::max(resolved.face->units_per_em, 1.0);
    double width = 0;
    for (std::size_t at = 0; at < text.size();) {
        const auto decoded = base::utf8::decode(text, at);
        width += fonts::glyph_advance(*resolved.face, fonts::glyph_for_char(*resolved.face, decoded.scalar));
        at += std::max<std::size_t>(decoded.length, 1);
    }
    // Converts font units to points. Ten glyphs of 1000 units in a face with 2000 units per em
    // give 10000 * 36 / 2000 = 180, and 204 with the margin added.
    return static_cast<float>(width * kWordArtSize / em) + 24;
}

// Builds the styled paragraph, stores it as a new text box part, and anchors a shape showing that
// part at the insertion point. The style and the warp are checked before the part is added, so an
// unknown name leaves the document untouched.
[[nodiscard]] Result<json::Value> insert_word_art(Session& session, const json::Value& params)
{
    const std::string text = word_art_text(params);
    const json::Value* style_value = params.get("style");
    const std::string_view style = style_value && style_value->is_string() ? style_value->str() : "solid";
    const auto effects = wordart_preset(session, style);
    if (!effects)
        return tl::make_unexpected(bad("unknown WordArt style `" + std::string(style) + "`"));
    std::optional<std::string> warp;
    // A missing transform, one that isn't a string, and "none" all leave the shape without a warp.
    if (const json::Value* transform = params.get("transform");
        transform && transform->is_string() && transform->str() != "none") {
        if (!known_warp(transform->str()))
            return tl::make_unexpected(bad("unknown text warp `" + std::string(transform->str()) + "`"));
        warp = std::string(transform->str());
    }
    doc::CharProps props;
    props.bold = true;
    props.size = kWordArtSize;
    props.textEffects = *effects;
    const auto sections = doc::section_list(session.document);
    // The room is the first section's text width, whichever section the caret is in; 468 serves
    // when there are no sections. A page 612 wide with margins of 72 and no gutter also gives 468.
    float available = 468;
    if (!sections.empty()) {
        const auto& s = sections.front().props;
        available = std::max(s.pageW - s.marginLeft - s.marginRight - s.gutter, 72.0F);
    }
    // The box is as wide as its text, but at least 72 and at most the room available. `std::clamp`
    // needs an upper bound that isn't below the lower one, which the `max` ensures.
    const float w = std::clamp(word_art_text_width(session, text), 72.0F, std::max(available, 72.0F));
    // The height follows from the warp: a circle gets a square box, the two arches half the width,
    // other warps a fixed height. Text 204 wide in "textArchUp" gets a height of 102.
    float h = 55.8F;
    if (warp) {
        if (*warp == "textCircle")
            h = w;
        else if (*warp == "textArchUp" || *warp == "textArchDown")
            h = w * 0.5F;
        else
            h = 89.28F;
    }
    h = std::clamp(h, 18.0F, 2000.0F);
    doc::Paragraph paragraph = doc::paragraph_from_text(text, props);
    paragraph.edit().props().align = doc::ParaAlign::Center;
    doc::BlockList blocks;
    blocks.push_back(doc::share_block(doc::Block(std::move(paragraph))));
    // The part has to exist before the shape, because the shape refers to it by the id returned
    // here.
    auto story = doc::add_part(session.document, doc::PartKind::TextBox, std::move(blocks));
    if (!story)
        return tl::make_unexpected(command_error_from_doc(std::move(story.error())));
    doc::InlineObject::Shape shape;
    shape.kind = doc::ShapeKind::TextBox;
    shape.w = w;
    shape.h = h;
    shape.story = *story;
    if (warp)
        shape.extra.warp = doc::TextWarp{*warp, {}};
    shape.placement.wrap = doc::WrapKind::InFrontOfText;
    shape.placement.hRel = doc::RelFrom::Margin;
    shape.placement.hAlign = doc::ObjAlign::Center;
    shape.placement.vRel = doc::RelFrom::Paragraph;
    const doc::CharProps anchor_props = typing_char_props(session);
    const doc::Pos at = TRY(insertion_point(session));
    auto inserted = doc::insert_object_at(session.document, at, doc::InlineObject{std::move(shape)}, anchor_props);
    if (!inserted)
        return tl::make_unexpected(command_error_from_doc(std::move(inserted.error())));
    const doc::StoryRef ref = doc::StoryRef::part(*story);
    // Selects all of the new text inside the box, so the user can go on with it at once.
    session.selection = Selection{doc::story_start_pos(session.document, ref), doc::story_end_pos(session.document, ref)};
    return json::Value::object({{"story", json::Value(static_cast<std::uint64_t>(*story))}});
}

// Passes on just the style and drops any other key. The check is needed here because `read_edit`
// would silently accept a missing style and change nothing.
[[nodiscard]] Result<json::Value> set_word_art_style(Session& session, const json::Value& params)
{
    const json::Value* style = params.get("style");
    if (!style || !style->is_string())
        return tl::make_unexpected(bad("`style` (string) is required"));
    return set_text_effects(session, json::Value::object({{"style", *style}}));
}

[[nodiscard]] Result<json::Value> set_word_art_fill(Session& session, const json::Value& params)
{
    // `fill` wins over `color` whenever the key is present, even with the value null: {"fill":
    // null, "color": "FF0000"} removes the fill. With neither key the default-built value is
    // passed on.
    json::Value value;
    if (params.is_object()) {
        if (const json::Value* fill = params.get("fill"))
            value = *fill;
        else if (const json::Value* color = params.get("color"))
            value = *color;
    }
    return set_text_effects(session, json::Value::object({{"fill", std::move(value)}}));
}

[[nodiscard]] Result<json::Value> set_word_art_outline(Session& session, const json::Value& params)
{
    // Accepts two forms. {"outline": "none"} passes on the member, while {"color": "FF0000",
    // "width": 2} has no such member and is itself taken as the outline object.
    const json::Value* member = params.get("outline");
    return set_text_effects(session, json::Value::object({{"outline", member ? *member : params}}));
}

[[nodiscard]] Result<json::Value> set_word_art_transform(Session& session, const json::Value& params)
{
    const json::Value* preset = params.get("preset");
    if (!preset || !preset->is_string())
        return tl::make_unexpected(bad("`preset` (string) is required"));
    // Stays empty for "none", which later takes the warp off the shape.
    std::optional<doc::TextWarp> warp;
    if (preset->str() != "none") {
        if (!known_warp(preset->str()))
            return tl::make_unexpected(bad("unknown text warp `" + std::string(preset->str()) + "`"));
        warp = doc::TextWarp{std::string(preset->str()), {}};
        if (const auto adj = number_of(params, "adj")) {
            // The fraction is cut off towards zero and the result held within ±100,000,000, so the
            // conversion to an integer is well defined: 12500.7 gives 12500 and -2.9 gives -2.
            const double clamped = std::clamp(static_cast<double>(*adj), -1e12, 1e12);
            const auto value = static_cast<std::int64_t>(std::clamp(std::trunc(clamped), -1e8, 1e8));
            warp->adj.emplace_back("adj", value);
        }
    }
    std::optional<doc::Pos> pos = selected_inline_object(session);
    auto is_shape = [&](const doc::Pos& at) {
        const doc::Paragraph* paragraph = doc::paragraph_at(session.document, at.story, at.path);
        const doc::InlineObject* object = paragraph ? doc::object_at(*paragraph, at.off) : nullptr;
        return object && std::holds_alternative<doc::InlineObject::Shape>(object->value);
    };
    // If no shape is selected, the one whose text box holds the caret or selection is used, so the
    // command also works while its text is being edited.
    if (!pos || !is_shape(*pos)) {
        pos.reset();
        const doc::Pos& focus = session.selection.focus;
        if (focus.story.is_part()) {
            // U+FFFC, the character that stands for an object, takes three bytes in UTF-8. Going
            // back by 3 leads from just behind the object to the object itself, and the test keeps
            // the offset from dropping below zero. `is_shape` then confirms what was found.
            if (auto anchor = doc::text_box_anchor_pos(session.document, focus.story.id); anchor && anchor->off >= 3) {
                anchor->off -= 3;
                if (is_shape(*anchor))
                    pos = anchor;
            }
        }
    }
    if (!pos)
        return tl::make_unexpected(CommandError::not_available("select a shape or WordArt first"));
    // The warp is replaced as a whole, so adjust values of the former one don't carry over to the
    // new preset. An empty box removes it.
    TRY(update_object_at(session, *pos, [&warp](doc::InlineObject& object) {
        if (auto* shape = std::get_if<doc::InlineObject::Shape>(&object.value))
            shape->extra.warp = warp ? base::Box<doc::TextWarp>(*warp) : base::Box<doc::TextWarp>();
    }));
    return json::Value::object({{"transform", warp ? json::Value(warp->preset) : json::Value()}});
}

constexpr CommandTraits kFormatting{.protection = ProtectionClass::Formatting};
constexpr std::string_view kWordArtGroup = "Shape Format › WordArt Styles";

// These names have to match the branches of the public `wordart_preset`, which is where a style is
// really accepted or refused.
constexpr std::string_view kWordArtStyles[] = {"solid", "outlined", "hollow", "gradient", "shadowed", "glowing", "reflected", "sunset"};
// A short choice to offer. The handlers themselves test against the longer `kWarps`, where
// "textSlantUp" is found as well.
constexpr std::string_view kCommonWarps[] = {"textArchUp", "textArchDown", "textCircle", "textWave1", "none"};
// An unknown style or text warp is refused.
constexpr ParamSpec kInsertWordArtParams[] = {
    {.name = "text", .type = ParamType::String},
    {.name = "style", .type = ParamType::String, .fallback = "\"solid\"", .choices = kWordArtStyles},
    {.name = "transform", .type = ParamType::String, .choices = kCommonWarps, .description = "any preset text warp"},
};
// Members that take several forms, such as a string, an object or null, are declared as `Any`;
// `read_edit` tells the forms apart and reports the ones it can't use.
constexpr ParamSpec kTextEffectsParams[] = {
    {.name = "style", .type = ParamType::String, .choices = kWordArtStyles},
    {.name = "clear", .type = ParamType::Boolean, .fallback = "false"},
    {.name = "fill", .type = ParamType::Any, .description = "RRGGBB, \"none\", {color, transparency?}, {gradient, angle?} or null"},
    {.name = "outline", .type = ParamType::Any, .description = "RRGGBB, {color?, width?}, \"none\" or null"},
    {.name = "shadow", .type = ParamType::Any, .description = "a preset name, {preset?, color?, …} or null"},
    {.name = "glow", .type = ParamType::Any, .description = "a size in points, {size, color?} or null"},
    {.name = "reflection", .type = ParamType::Any, .description = "true, an object or null"},
};
constexpr ParamSpec kWordArtStyleParams[] = {
    {.name = "style", .type = ParamType::String, .required = true, .choices = kWordArtStyles}};
constexpr ParamSpec kTextFillParams[] = {
    {.name = "fill", .type = ParamType::Any, .description = "RRGGBB, \"none\", {gradient, angle?} or null"},
    {.name = "color", .type = ParamType::Any, .description = "read when fill is not given"},
};
// Without outline, the parameters themselves are the outline.
constexpr ParamSpec kTextOutlineParams[] = {
    {.name = "outline", .type = ParamType::Any, .description = "\"none\" or null removes it"},
    {.name = "color", .type = ParamType::Any, .description = "RRGGBB or null"},
    {.name = "width", .type = ParamType::Number, .description = "points"},
};
constexpr ParamSpec kTransformParams[] = {
    {.name = "preset", .type = ParamType::String, .required = true, .choices = kCommonWarps,
     .description = "any preset text warp; none takes it away"}};

// The handlers here are always available, because they find their target themselves. Only
// `set_word_art_transform` can then answer that a shape has to be selected first.
constexpr std::array kWordArtCommands = {
    CommandSpec{"insert.wordArt", "WordArt", "Insert › Text", "",
                R"({"text"?: string, "style"?: WordArt style id (see format.textEffects), "transform"?: "textArchUp"|"textArchDown"|"textCircle"|"textWave1"|… (a DrawingML preset text warp)})",
                always_available, insert_word_art, true, {}, declare_params(kInsertWordArtParams)},
    CommandSpec{"format.textEffects", "Text Effects", "Home › Font", "",
                R"({"style"?: "solid"|"outlined"|"hollow"|"gradient"|"shadowed"|"glowing"|"reflected"|"sunset", "clear"?: bool, "fill"?: "RRGGBB"|"none" (hollow)|{"color": "RRGGBB", "transparency"?: %}|{"gradient": ["RRGGBB", …], "angle"?: deg}|null (the run's colour), "outline"?: "RRGGBB"|"none"|{"color"?: "RRGGBB"|null, "width"?: pt, "transparency"?: %}|null, "shadow"?: preset|{"color"?, "transparency"?, "blur"?, "distance"?, "angle"?}|null, "glow"?: pt|{"color"?, "size"?, "transparency"?}|null, "reflection"?: bool|{"transparency"?: %, "size"?: %, "distance"?: pt}|null}  (an omitted key is left as it is; with a shape selected or the caret in a text box, the box's whole text))",
                always_available, set_text_effects, true,
                CommandTraits{.column_block = ColumnBlockUse::OwnWork, .protection = ProtectionClass::Formatting},
                declare_params(kTextEffectsParams)},
    CommandSpec{"wordArt.style", "WordArt Styles", kWordArtGroup, "",
                R"({"style": "solid"|"outlined"|"hollow"|"gradient"|"shadowed"|"glowing"|"reflected"|"sunset"})",
                always_available, set_word_art_style, true, {}, declare_params(kWordArtStyleParams)},
    CommandSpec{"wordArt.textFill", "Text Fill", kWordArtGroup, "",
                R"({"fill": "RRGGBB"|"none"|{"gradient": ["RRGGBB", …], "angle"?: deg}|null})", always_available,
                set_word_art_fill, true, {}, declare_params(kTextFillParams)},
    CommandSpec{"wordArt.textOutline", "Text Outline", kWordArtGroup, "",
                R"({"color"?: "RRGGBB"|null, "width"?: pt} or {"outline": "none"|null})", always_available,
                set_word_art_outline, true, {}, declare_params(kTextOutlineParams)},
    CommandSpec{"wordArt.transform", "Transform", kWordArtGroup, "",
                R"({"preset": "textArchUp"|"textArchDown"|"textCircle"|"textWave1"|"textSlantUp"|"textSlantDown"|"textInflate"|"textDeflate"|"textChevron"|"textChevronInverted"|"textTriangle"|"textTriangleInverted"|… (any DrawingML preset text warp)|"none", "adj"?: n (the preset's adjust value)})",
                always_available, set_word_art_transform, true, {}, declare_params(kTransformParams)},
};

}

// Builds a complete record for a style name, or nullopt for an unknown one. Members a style
// doesn't set stay empty, so applying it also clears them from the text. The colours are taken
// from `theme` at the time of the call and stored as plain RGB.
std::optional<doc::TextEffects> wordart_preset(std::span<const doc::Rgb> theme, std::string_view name)
{
    auto c = [&](std::size_t i) { return theme_color(theme, i); };
    doc::TextEffects out;
    if (name == "solid") {
        out.fill = solid(c(Accent1));
    } else if (name == "outlined") {
        out.fill = solid(c(Light1));
        out.outline = outline(c(Accent1), 1);
    } else if (name == "hollow") {
        // The fill is set to `NoFill` and not left empty, since an empty one would show the run's
        // own colour and the letters wouldn't be hollow.
        out.fill = doc::TextFill{doc::NoFill{}};
        out.outline = outline(c(Dark2), 1);
    } else if (name == "gradient") {
        out.fill = gradient(c(Accent1), c(Accent4));
    } else if (name == "shadowed") {
        out.fill = solid(c(Dark2));
        out.shadow = doc::Shadow{{0, 0, 0}, 55, 3, 3, 45, false};
    } else if (name == "glowing") {
        out.fill = solid(c(Light1));
        out.outline = outline(c(Accent1), 0.5F);
        out.glow = doc::Glow{c(Accent1), 6, 55};
    } else if (name == "reflected") {
        out.fill = solid(c(Accent1));
        out.reflection = doc::Reflection{50, 50, 0, 0.5F};
    } else if (name == "sunset") {
        out.fill = gradient(c(Accent2), c(Accent5));
        out.outline = outline(c(Dark2), 0.5F);
    } else {
        return std::nullopt;
    }
    return out;
}

std::span<const CommandSpec> word_art_commands() { return kWordArtCommands; }

}
