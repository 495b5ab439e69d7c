/*
 * Restyles a whole document: theme fonts and colours, style sets, default paragraph spacing,
 * watermark, page colour and page borders. Handlers read their parameters, change the session's
 * settings, style sheet or sections, and answer with the selection as JSON; the theme list answers
 * with names instead. Fonts go through `set_theme_fonts` and accents through `apply_accent_color`,
 * which keep the settings and the styles in step. Order matters in the style set command: fonts
 * and accent go over the fresh sheet first, then the set's own colours are put back.
 */
#include "engine/cmd/styles/design.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/props/prop_values.h"
#include "doc/story.h"
#include "doc/styles/builtin_styles.h"
#include "docx/ooxml_words.h"
#include "engine/cmd/page/page.h"
#include "engine/cmd/para/para_borders.h"
#include "engine/cmd/routines.h"
#include "engine/params.h"
#include "engine/session.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace calvera::engine {

namespace {

// Splits 0xRRGGBB into bytes: for 0x156082 the shifts give 0x15, 0x1560 and 0x156082, and the
// casts keep the low byte of each, so red is 0x15, green 0x60 and blue 0x82.
constexpr doc::Rgb hex(std::uint32_t value)
{
    return doc::Rgb{static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                    static_cast<std::uint8_t>(value)};
}

struct Theme {
    std::string_view name;
    std::string_view heading;
    std::string_view body;
    std::array<doc::Rgb, 6> accents;
};

// `design_themes` and `builtin_theme_fonts` both follow this order, so moving a row moves it in
// both. Lookup ignores ASCII case, so names must differ by more than case, or the later row could
// not be reached.
constexpr std::array<Theme, 6> kThemes = {{
    {"Norvel Calvera", "Aptos Display", "Aptos",
     {hex(0x156082), hex(0xE97132), hex(0x196B24), hex(0x0F9ED5), hex(0xA02B93), hex(0x4EA72E)}},
    {"Studio", "Georgia", "Georgia",
     {hex(0x8C2F39), hex(0xC98B2E), hex(0x3E5C76), hex(0x6B8F71), hex(0x9A6FB0), hex(0x4A4A4A)}},
    {"Gallery", "Helvetica Neue", "Helvetica Neue",
     {hex(0x222222), hex(0xE63946), hex(0x457B9D), hex(0x1D3557), hex(0xA8DADC), hex(0xF4A261)}},
    {"Atelier", "Palatino", "Palatino",
     {hex(0x6D597A), hex(0xB56576), hex(0xE56B6F), hex(0xEAAC8B), hex(0x355070), hex(0x8E9AAF)}},
    {"Darkroom", "Futura", "Avenir Next",
     {hex(0x264653), hex(0x2A9D8F), hex(0xE9C46A), hex(0xF4A261), hex(0xE76F51), hex(0x5E548E)}},
    {"Sketchbook", "Gill Sans", "Gill Sans",
     {hex(0x588157), hex(0x3A5A40), hex(0xA3B18A), hex(0xDAD7CD), hex(0x344E41), hex(0xBC6C25)}},
}};

// The theme colour list keeps dark 1, light 1, dark 2 and light 2 before the six accents.
constexpr std::size_t kFirstAccent = 4;
// The accent of the built-in heading styles, for a theme list too short to hold one.
constexpr doc::Rgb kDefaultAccent = hex(0x0F4761);
// The font the built-in heading styles name before any theme is applied.
constexpr std::string_view kBuiltinHeadingFont = "Aptos Display";
constexpr std::size_t kMaxWatermarkChars = 200;
constexpr float kPageBorderSpace = 24;
constexpr float kDefaultPageBorderWidth = 1;
// A requested width is clamped to the range 0.25 to 6: 10 becomes 6 and 0.1 becomes 0.25.
constexpr float kMinPageBorderWidth = 0.25F;
constexpr float kMaxPageBorderWidth = 6;

CommandError bad(std::string text) { return CommandError::bad_params(std::move(text)); }

// Ignores ASCII case, so "studio" finds "Studio". The result points into the constant table and
// needs no owner; an unknown name gives null, which callers must check.
const Theme* find_theme(std::string_view name)
{
    const auto found = std::find_if(kThemes.begin(), kThemes.end(),
                                    [&](const Theme& t) { return base::equals_ignore_ascii_case(t.name, name); });
    return found == kThemes.end() ? nullptr : &*found;
}

// Matches by prefix, so "Heading9" counts and "Subtitle" does not. This is wider than the rule in
// `apply_accent_color`, which leaves out "Title" and "Heading9".
bool heading_like(std::string_view id) { return id.starts_with("Heading") || id == "Title"; }

// Colours the heading styles with the first accent, then writes the accents to the theme colours
// from slot 4 on. A short list keeps its length: with 7 entries, slots 4 to 6 take the first three
// accents and the others are dropped.
void apply_theme_colors(doc::Document& document, const std::array<doc::Rgb, 6>& accents)
{
    apply_accent_color(document, accents[0]);
    auto& colors = document.settings.make_mut().themeColors;
    for (std::size_t i = 0; i < accents.size() && kFirstAccent + i < colors.size(); ++i)
        colors[kFirstAccent + i] = accents[i];
}

// Looks the theme up before changing anything, so an unknown name leaves the document as it was.
[[nodiscard]] Result<json::Value> design_theme(Session& session, const json::Value& params)
{
    const auto name = TRY(param_str_required(params, "name"));
    const Theme* theme = find_theme(name);
    if (!theme)
        return tl::make_unexpected(bad("unknown theme `" + std::string(name) + "`"));
    set_theme_fonts(session, theme->heading, theme->body);
    apply_theme_colors(session.document, theme->accents);
    // Stores the table's spelling, not the caller's: "studio" is recorded as "Studio". A suffix
    // added by `design_effects` goes away with the old name.
    session.document.settings.make_mut().themeName = std::string(theme->name);
    return selection_to_json(session);
}

// Leaves the theme name and colours alone. With `body` left out, the heading font serves for both.
[[nodiscard]] Result<json::Value> design_theme_fonts(Session& session, const json::Value& params)
{
    const auto heading = TRY(param_str_required(params, "heading"));
    const auto body = param_str(params, "body").value_or(heading);
    set_theme_fonts(session, heading, body);
    return selection_to_json(session);
}

// Colour sets go by the theme names: "Darkroom" here takes that row's accents, while the fonts and
// the stored theme name stay.
[[nodiscard]] Result<json::Value> design_theme_colors(Session& session, const json::Value& params)
{
    const auto name = TRY(param_str_required(params, "name"));
    const Theme* theme = find_theme(name);
    if (!theme)
        return tl::make_unexpected(bad("unknown colours `" + std::string(name) + "`"));
    apply_theme_colors(session.document, theme->accents);
    return selection_to_json(session);
}

// --- Style sets ------------------------------------------------------------------------------------

doc::Style* style_with_id(std::vector<doc::Style>& styles, std::string_view id)
{
    const auto found = std::find_if(styles.begin(), styles.end(), [&](const doc::Style& s) { return s.id == id; });
    return found == styles.end() ? nullptr : &*found;
}

// Gives the fresh built-in styles the set's character and returns the text colours it chose, which
// the accent colouring afterwards leaves alone.
std::vector<std::pair<std::string, doc::Rgb>> apply_style_set(std::vector<doc::Style>& styles, std::string_view set,
                                                              doc::Rgb accent)
{
    // Holds ids rather than pointers, because the caller appends styles to the vector and moves
    // the sheet before it uses this list.
    std::vector<std::pair<std::string, doc::Rgb>> fixed_colors;
    // Sets the colour and notes it in one step. Without the note the colour would be lost on
    // "Heading1" to "Heading5", since `apply_accent_color` runs later.
    const auto set_color = [&](doc::Style& style, doc::Rgb color) {
        style.chr.color = doc::Color::rgb(color);
        fixed_colors.emplace_back(style.id, color);
    };
    // Handles the sets that change the heading-like styles as a group. "default" matches no branch
    // here or below, so it keeps the built-in look.
    for (auto& style : styles) {
        if (!heading_like(style.id))
            continue;
        if (set == "basic") {
            set_color(style, hex(0x262626));
            style.chr.bold = true;
        } else if (set == "casual") {
            style.chr.italic = true;
        } else if (set == "centered") {
            style.para.align = doc::ParaAlign::Center;
        } else if (set == "minimalist") {
            style.chr.caps = true;
            style.chr.spacing = 1.0F;
            set_color(style, hex(0x404040));
        }
    }
    if (set == "lines") {
        for (std::string_view id : {"Title", "Heading1"}) {
            if (auto* style = style_with_id(styles, id)) {
                doc::Borders borders;
                // "Title" is outside the reach of `apply_accent_color`, so its rule has to get the
                // accent here; the one under "Heading1" is recoloured later to the same accent.
                borders.bottom = doc::Border{doc::BorderStyle::Single, 0.75F, accent, 1.0F};
                style->para.borders = borders;
            }
        }
    } else if (set == "shaded") {
        // White text on an accent fill. The colour has to go through `set_color`, or the later
        // accent pass would leave the text in the colour of its background.
        if (auto* style = style_with_id(styles, "Heading1")) {
            style->para.shading = accent;
            set_color(*style, hex(0xFFFFFF));
        }
    } else if (set == "title") {
        if (auto* style = style_with_id(styles, "Title"))
            style->chr.size = 36.0F;
    }
    return fixed_colors;
}

// Rebuilds the style sheet from the built-in one, shaped by the set, and carries over the
// document's own styles. Earlier changes to built-in styles and to the default paragraph spacing
// are replaced, since the new sheet brings its own.
[[nodiscard]] Result<json::Value> design_style_set(Session& session, const json::Value& params)
{
    const auto name = TRY(param_str_required(params, "name"));
    const auto& theme_colors = session.document.settings->themeColors;
    // A list of five or more entries gives slot 4; a shorter one gives the default accent.
    const doc::Rgb accent = theme_colors.size() > kFirstAccent ? theme_colors[kFirstAccent] : kDefaultAccent;

    doc::StyleSheet sheet = doc::builtin_style_sheet();
    const auto fixed_colors = apply_style_set(sheet.styles, name, accent);
    // Runs after `apply_style_set`, so the set's look does not reach the document's own styles,
    // even one whose id starts with "Heading".
    for (const auto& style : session.document.styles->styles) {
        if (!style.builtin)
            sheet.styles.push_back(style);
    }
    sheet.defaultChr.font = session.document.styles->defaultChr.font;
    session.document.styles = base::Cow<doc::StyleSheet>(std::move(sheet));

    // Copies are needed: `set_theme_fonts` takes views and overwrites both settings strings before
    // it reads the views again for the styles.
    const std::string heading = session.document.settings->majorFont;
    const std::string body = session.document.settings->minorFont;
    set_theme_fonts(session, heading, body);
    apply_accent_color(session.document, accent);
    // Puts the set's colours back after the accent pass. With "basic", "Heading1" starts at
    // 0x262626, takes the accent in the call above and returns to 0x262626 here.
    if (!fixed_colors.empty()) {
        auto& styles = session.document.styles.make_mut().styles;
        for (const auto& [id, color] : fixed_colors) {
            if (auto* style = style_with_id(styles, id))
                style->chr.color = doc::Color::rgb(color);
        }
    }
    return selection_to_json(session);
}

// --- Paragraph spacing -----------------------------------------------------------------------------

struct SpacingPreset {
    std::string_view name;
    float line;   // a multiple of single spacing
    float after;  // points
};
constexpr std::array<SpacingPreset, 6> kSpacingPresets = {{
    {"none", 1.0F, 0},
    {"compact", 1.0F, 4},
    {"tight", 1.15F, 6},
    {"open", 1.15F, 10},
    {"relaxed", 1.5F, 6},
    {"double", 2.0F, 8},
}};
// Stands outside the table because it also answers for a name the table lacks: "default" is not
// found there and so ends up here.
constexpr SpacingPreset kDefaultSpacing = {"default", 1.15F, 8};

// Changes the sheet's paragraph defaults, not the paragraphs themselves. "open" gives 0 before, 10
// points after and 1.15 lines. Names are compared with case, unlike theme names.
[[nodiscard]] Result<json::Value> set_paragraph_spacing(Session& session, const json::Value& params)
{
    const auto value = TRY(param_str_required(params, "value"));
    const auto found = std::find_if(kSpacingPresets.begin(), kSpacingPresets.end(),
                                    [&](const SpacingPreset& p) { return p.name == value; });
    const SpacingPreset& preset = found == kSpacingPresets.end() ? kDefaultSpacing : *found;
    auto& defaults = session.document.styles.make_mut().defaultPara;
    defaults.spaceBefore = 0.0F;
    defaults.spaceAfter = preset.after;
    defaults.lineSpacing = doc::LineSpacing{doc::LineRule::Multiple, preset.line};
    return selection_to_json(session);
}

// --- Page background -------------------------------------------------------------------------------

[[nodiscard]] Result<json::Value> design_watermark(Session& session, const json::Value& params)
{
    // Keeps the handle rather than a writable reference, so that removing a watermark that is not
    // there changes nothing.
    auto& settings = session.document.settings;
    // An explicit true removes the watermark and the other parameters are not read; false or a
    // missing value goes on to edit it.
    if (param_bool(params, "remove") == std::optional<bool>(true)) {
        if (settings->watermark)
            settings.make_mut().watermark.reset();
        return selection_to_json(session);
    }
    // Starts from the present watermark, so a call that gives just `color` keeps the text and the
    // direction. Without one it starts from the defaults of `doc::Watermark`.
    doc::Watermark mark = settings->watermark.value_or(doc::Watermark{});
    if (const auto text = param_str(params, "text"))
        mark.text = std::string(base::utf8::take_chars(*text, kMaxWatermarkChars));
    if (const auto diagonal = param_bool(params, "diagonal"))
        mark.diagonal = *diagonal;
    // Text that does not parse as a colour is ignored, and the former colour stays.
    if (const auto color = param_str(params, "color")) {
        if (const auto rgb = doc::parse_color(*color))
            mark.color = *rgb;
    }
    settings.make_mut().watermark = std::move(mark);
    return selection_to_json(session);
}

// A missing colour and one that does not parse have the same effect: the page colour is cleared.
[[nodiscard]] Result<json::Value> design_page_color(Session& session, const json::Value& params)
{
    const auto text = param_str(params, "color");
    const auto color = text ? doc::parse_color(*text) : std::nullopt;
    auto& settings = session.document.settings.make_mut();
    settings.pageColor = color;
    // The picture goes in either case, also when the colour is being cleared.
    settings.pagePicture.reset();
    return selection_to_json(session);
}

bool draws(const std::optional<doc::Border>& side) { return side && side->style != doc::BorderStyle::None && side->width > 0; }

// The borders the parameters ask for; none removes them.
[[nodiscard]] Result<std::optional<doc::Borders>> requested_page_borders(const json::Value& params)
{
    // There are three outcomes: an error for parameters that cannot be read, an empty optional to
    // remove the borders, or the borders to set.
    doc::Borders out;
    // Once `sides` is present, `kind`, `width`, `color` and `style` are not looked at.
    if (const auto* sides = param_member(params, "sides")) {
        out = TRY(read_border_sides(*sides, kPageBorderSpace, kPageBorderSpace));
        // `Borders` can also hold inner lines, which have no place around a page.
        out.between.reset();
        out.inside_v.reset();
        // Borders that would draw nothing become a removal, so the section does not store an
        // invisible frame.
        if (!draws(out.top) && !draws(out.left) && !draws(out.bottom) && !draws(out.right))
            return std::optional<doc::Borders>();
        return std::optional<doc::Borders>(std::move(out));
    }
    if (param_str(params, "kind") == std::optional<std::string_view>("none"))
        return std::optional<doc::Borders>();
    const auto width = param_f32(params, "width");
    const auto color = param_str(params, "color");
    const auto style = TRY(param_enum<doc::BorderStyle>(params, "style", docx::find_border_style));
    // A width left out gives 1, one that is given is clamped, and a colour that does not parse
    // stays unset. The same side then serves all four edges.
    const doc::Border side{style.value_or(doc::BorderStyle::Single),
                           width ? std::clamp(*width, kMinPageBorderWidth, kMaxPageBorderWidth)
                                 : kDefaultPageBorderWidth,
                           color ? doc::parse_color(*color) : std::nullopt, kPageBorderSpace};
    out.top = out.left = out.bottom = out.right = side;
    return std::optional<doc::Borders>(std::move(out));
}

// Reads the borders and settles the target sections before changing the first one, so bad
// parameters leave the document untouched.
[[nodiscard]] Result<json::Value> set_page_borders(Session& session, const json::Value& params)
{
    const auto borders = TRY(requested_page_borders(params));
    const auto sections = doc::section_list(session.document);
    std::vector<std::size_t> targets;
    const auto apply_to = param_str(params, "applyTo");
    if (apply_to == std::optional<std::string_view>("document")) {
        for (std::size_t i = 0; i < sections.size(); ++i)
            targets.push_back(i);
    } else if (!apply_to || *apply_to == "section") {
        // A missing `applyTo` means the same as "section": the one that holds the caret.
        targets.push_back(caret_section_position(session));
    } else {
        return tl::make_unexpected(bad("unknown `applyTo` `" + std::string(*apply_to) + "`"));
    }
    for (const auto position : targets) {
        auto& section = section_props_mut(session, sections, position);
        if (borders) {
            section.pageBorders = *borders;
            // Written together with the borders; a removal leaves this setting as it is.
            section.pgOffsetFrom = doc::PageBorderOffset::Page;
        } else {
            section.pageBorders.reset();
        }
    }
    return selection_to_json(session);
}

// --- Without a change ------------------------------------------------------------------------------

[[nodiscard]] Result<json::Value> design_set_default(Session& session, const json::Value&)
{
    session.status_message = "These settings will be used for new documents.";
    return selection_to_json(session);
}

[[nodiscard]] Result<json::Value> design_themes(Session&, const json::Value&)
{
    auto names = json::Value::array();
    for (const auto& theme : kThemes)
        names.push(json::Value(theme.name));
    return names;
}

constexpr std::string_view kDocumentFormatting = "Design › Document Formatting";
constexpr std::string_view kPageBackground = "Design › Page Background";

constexpr ParamSpec kThemeParams[] = {{.name = "name", .type = ParamType::String, .required = true, .description = "a theme of design.themes"}};
constexpr ParamSpec kThemeFontsParams[] = {
    {.name = "heading", .type = ParamType::String, .required = true},
    {.name = "body", .type = ParamType::String, .description = "left out, the heading font"},
};
constexpr ParamSpec kThemeColorsParams[] = {{.name = "name", .type = ParamType::String, .required = true, .description = "a colour set"}};
// Has to match the names `apply_style_set` handles, plus "default", which has no branch there.
constexpr std::string_view kStyleSets[] = {"default", "basic", "lines", "shaded", "casual", "centered", "minimalist", "title"};
constexpr ParamSpec kStyleSetParams[] = {{.name = "name", .type = ParamType::String, .required = true, .choices = kStyleSets}};
// The names in `kSpacingPresets` plus "default"; a preset added there needs its name here and in
// the command's parameter text.
constexpr std::string_view kSpacingNames[] = {"default", "none", "compact", "tight", "open", "relaxed", "double"};
constexpr ParamSpec kSpacingParams[] = {{.name = "value", .type = ParamType::String, .required = true, .choices = kSpacingNames}};
constexpr ParamSpec kWatermarkParams[] = {
    {.name = "text", .type = ParamType::String},
    {.name = "remove", .type = ParamType::Boolean, .fallback = "false"},
    {.name = "diagonal", .type = ParamType::Boolean},
    {.name = "color", .type = ParamType::String, .description = "RRGGBB"},
};
constexpr ParamSpec kPageColorParams[] = {
    {.name = "color", .type = ParamType::String, .description = "RRGGBB; left out or null, no page colour"}};
constexpr std::string_view kPageBorderKinds[] = {"box", "none"};
// These are the offered choices; the handler itself accepts whatever `docx::find_border_style`
// knows.
constexpr std::string_view kPageBorderStyles[] = {"single", "double", "dotted", "dashed", "thick", "triple", "dotDash", "wave"};
constexpr std::string_view kApplyToNames[] = {"section", "document"};
constexpr ParamSpec kPageBorderParams[] = {
    {.name = "kind", .type = ParamType::String, .fallback = "\"box\"", .choices = kPageBorderKinds},
    {.name = "width", .type = ParamType::Number, .description = "points"},
    {.name = "color", .type = ParamType::String, .description = "RRGGBB"},
    {.name = "style", .type = ParamType::String, .choices = kPageBorderStyles,
     .description = "any border style of the files; other texts are refused"},
    {.name = "sides", .type = ParamType::Object, .description = "exactly these sides, instead of kind"},
    {.name = "applyTo", .type = ParamType::String, .fallback = "\"section\"", .choices = kApplyToNames},
};

// The flag after the handler is true for the commands that write to the document and false for the
// last two, which do not. The JSON text and the declared parameters describe the same input, so a
// new parameter belongs in both.
constexpr std::array kDesignCommands = {
    CommandSpec{"design.theme", "Themes", kDocumentFormatting, "", R"({"name": string})", always_available,
                design_theme, true, {}, declare_params(kThemeParams)},
    CommandSpec{"design.themeFonts", "Fonts", kDocumentFormatting, "", R"({"heading": string, "body"?: string})",
                always_available, design_theme_fonts, true, {}, declare_params(kThemeFontsParams)},
    CommandSpec{"design.themeColors", "Colors", kDocumentFormatting, "", R"({"name": string})", always_available,
                design_theme_colors, true, {}, declare_params(kThemeColorsParams)},
    CommandSpec{"design.styleSet", "Style Set", kDocumentFormatting, "",
                R"({"name": "default|basic|lines|shaded|casual|centered|minimalist|title"})", always_available,
                design_style_set, true, {}, declare_params(kStyleSetParams)},
    CommandSpec{"design.paragraphSpacing", "Paragraph Spacing", kDocumentFormatting, "",
                R"({"value": "default|none|compact|tight|open|relaxed|double"})", always_available,
                set_paragraph_spacing, true, {}, declare_params(kSpacingParams)},
    CommandSpec{"design.watermark", "Watermark", kPageBackground, "",
                R"({"text"?: string, "remove"?: bool, "diagonal"?: bool, "color"?: "RRGGBB"})", always_available,
                design_watermark, true, {}, declare_params(kWatermarkParams)},
    CommandSpec{"design.pageColor", "Page Color", kPageBackground, "", R"({"color"?: "RRGGBB" | null})",
                always_available, design_page_color, true, {}, declare_params(kPageColorParams)},
    CommandSpec{"design.pageBorders", "Page Borders", kPageBackground, "",
                R"({"kind"?: "box|none", "width"?: pt, "color"?: "RRGGBB", "style"?: "single|double|dotted|dashed|thick|triple|dotDash|wave", "sides"?: {"top"|"left"|"bottom"|"right": {"style"?, "width"?: pt, "color"?: "RRGGBB"} | null} (exactly these sides, instead of `kind`), "applyTo"?: "section|document"})",
                always_available, set_page_borders, true, {}, declare_params(kPageBorderParams)},
    CommandSpec{"design.setDefault", "Set as Default", kDocumentFormatting, "", "{}", always_available,
                design_set_default, false, {}, kNoParams},
    CommandSpec{"design.themes", "Theme List", kDocumentFormatting, "", "{}", always_available, design_themes, false,
                {}, kNoParams},
};

constexpr std::string_view kDefaultEffect = "Subtle";
// The fallback repeats `kDefaultEffect` as JSON text, so the two must change together.
constexpr ParamSpec kEffectsParams[] = {{.name = "name", .type = ParamType::String, .fallback = "\"Subtle\""}};

// The theme keeps one effect suffix: "Northwind (Subtle)" becomes "Northwind (Moderate)".
[[nodiscard]] Result<json::Value> design_effects(Session& session, const json::Value& params)
{
    const auto effect = param_str(params, "name").value_or(kDefaultEffect);
    const std::string& current = session.document.settings->themeName;
    // Cuts at the first " (", so "Studio (Subtle)" gives "Studio"; without a suffix `find` returns
    // npos and the whole name is kept. Nothing but the theme name changes in this command.
    const std::string base = current.substr(0, current.find(" ("));
    session.document.settings.make_mut().themeName = base + " (" + std::string(effect) + ")";
    return selection_to_json(session);
}

constexpr std::array kDesignEffectsCommands = {
    CommandSpec{"design.effects", "Effects", "Design › Document Formatting", "",
                R"({"name"?: string (the theme's effect; default Subtle)})", always_available, design_effects, true, {},
                declare_params(kEffectsParams)},
};

}

// The views must not point into `majorFont`, `minorFont` or a style's font, since those are
// overwritten while the views are still in use.
void set_theme_fonts(Session& session, std::string_view heading, std::string_view body)
{
    auto& settings = session.document.settings.make_mut();
    settings.majorFont = std::string(heading);
    settings.minorFont = std::string(body);
    auto& sheet = session.document.styles.make_mut();
    sheet.defaultChr.font = body;
    // Styles without a font of their own are skipped. With "Futura" and "Avenir Next", "Heading2"
    // and a style in "Aptos Display" become Futura if they name a font, and a body style in
    // "Courier" becomes Avenir Next.
    for (auto& style : sheet.styles) {
        if (!style.chr.font)
            continue;
        // The second test leaves a style alone that already has the new heading font, so it is not
        // turned to the body font.
        if (style.chr.font == kBuiltinHeadingFont || heading_like(style.id))
            style.chr.font = heading;
        else if (!(style.chr.font == heading))
            style.chr.font = body;
    }
}

// Overwrites the text colour of the matching styles whatever it was, so a caller with colours of
// its own has to set them afterwards, as `design_style_set` does.
void apply_accent_color(doc::Document& document, doc::Rgb color)
{
    // "Heading" and one character up to the digit 5: the heading styles of levels 1 to 5.
    const auto takes_accent = [](std::string_view id) {
        return (id.size() == 8 && id.starts_with("Heading") && static_cast<unsigned char>(id[7]) <= '5') ||
               id == "IntenseQuote" || id == "IntenseEmphasis" || id == "IntenseReference";
    };
    auto& sheet = document.styles.make_mut();
    for (auto& style : sheet.styles) {
        if (!takes_accent(style.id))
            continue;
        style.chr.color = doc::Color::rgb(color);
        // Recolours borders that exist; a missing side is not created, and the left and right
        // sides keep their colour.
        if (style.para.borders) {
            if (style.para.borders->top)
                style.para.borders->top->color = color;
            if (style.para.borders->bottom)
                style.para.borders->bottom->color = color;
        }
    }
    // A list of four entries or fewer has no accent slot and is not grown to get one.
    if (document.settings->themeColors.size() > kFirstAccent)
        document.settings.make_mut().themeColors[kFirstAccent] = color;
}

std::span<const CommandSpec> design_command_specs() { return kDesignCommands; }

std::span<const CommandSpec> design_effects_commands() { return kDesignEffectsCommands; }

}

namespace calvera::engine {

std::span<const ThemeFonts> builtin_theme_fonts()
{
    // Built at compile time from `kThemes` and sized by it, so a new theme appears without an edit
    // here. `static` keeps the array alive after the return, which the span depends on.
    static constexpr std::array<ThemeFonts, kThemes.size()> fonts = [] {
        std::array<ThemeFonts, kThemes.size()> out{};
        for (std::size_t i = 0; i < kThemes.size(); ++i)
            out[i] = {kThemes[i].name, kThemes[i].heading, kThemes[i].body};
        return out;
    }();
    return fonts;
}

}
