/*
 * Keeps a document's colours for tashkeel marks and symbols as one line of text in a custom
 * property. The state command parses that text into a ReadingColourPref and answers it as JSON;
 * the set command changes the parsed preference, formats it, stores it and answers from the stored
 * text. For drawing, reading_colours_for_view turns the same preference into layout paint colours.
 * The formatter and the parser must agree on the text, because it is the only place where the
 * settings persist.
 */
#include "engine/cmd/view/reading_colours.h"

#include "base/utf8.h"
#include "doc/construct.h"
#include "doc/document.h"
#include "doc/props/prop_values.h"
#include "engine/availability.h"
#include "engine/cmd/file/accessibility_check.h"
#include "engine/session.h"

#include <array>
#include <algorithm>
#include <cctype>

namespace calvera::engine {

namespace {

// Indexed by the value of ReadingMode and searched to get one back, so the order here must match
// the enumerators.
constexpr std::array<std::string_view, 3> kModeNames = {"off", "auto", "custom"};

struct Preset {
    std::string_view name;
    doc::Rgb tashkeel;
    doc::Rgb symbols;
};

constexpr std::array kPresets = {
    Preset{"ink-on-cream", {0xB0, 0x3A, 0x2E}, {0x5A, 0x5A, 0x5A}},
    Preset{"night-reading", {0xFF, 0x8A, 0x80}, {0x9A, 0xA0, 0xA6}},
    Preset{"high-contrast", {0xB0, 0x00, 0x20}, {0x00, 0x00, 0x00}},
};

// An optional single "#" and exactly six hexadecimal digits, either case.
std::optional<doc::Rgb> parse_hex_colour(std::string_view text)
{
    // Only one "#" is dropped: "##B03A2" becomes "#B03A2", which has six characters but fails the
    // digit test below.
    if (!text.empty() && text.front() == '#')
        text.remove_prefix(1);
    if (text.size() != 6)
        return std::nullopt;
    for (const char c : text) {
        // The cast matters because isxdigit is undefined for negative values, which a plain char
        // can hold for non-ASCII bytes.
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
    }
    return doc::parse_color(text);
}

// A channel item's value: "1" or "0", a colon and a colour, with nothing around them.
std::optional<ReadingChannel> parse_channel(std::string_view value)
{
    // The length test comes first so that both index reads stay in range. A bare "1:" passes here
    // and is refused below, since its colour is empty.
    if (value.size() < 2 || (value[0] != '1' && value[0] != '0') || value[1] != ':')
        return std::nullopt;
    const auto colour = parse_hex_colour(value.substr(2));
    if (!colour)
        return std::nullopt;
    return ReadingChannel{value[0] == '1', *colour};
}

// The colour is written even when the channel follows the text, so turning follow off later can
// bring it back.
std::string format_channel(const ReadingChannel& channel)
{
    return std::string(channel.follow ? "1:" : "0:") + doc::rgb_to_hex(channel.colour);
}

json::Value channel_json(const ReadingChannel& channel)
{
    return json::Value::object({{"follow", channel.follow}, {"colour", doc::rgb_to_hex(channel.colour)}});
}

bool low_contrast(const doc::Rgb& colour)
{
    // The text is taken as black on a white page.
    return contrast_ratio(colour, doc::Rgb{255, 255, 255}) < 4.5;
}

json::Value state_json(const ReadingColourPref& pref)
{
    json::Value state = json::Value::object({
        {"mode", std::string(kModeNames[static_cast<std::size_t>(pref.mode)])},
        {"tashkeel", channel_json(pref.tashkeel)},
        {"symbols", channel_json(pref.symbols)},
    });
    json::Value presets = json::Value::array();
    for (const Preset& preset : kPresets)
        presets.push(std::string(preset.name));
    state.set("presets", std::move(presets));
    // Outside custom mode the answer has no "warnings" member at all; in custom mode it is present
    // even when empty. A channel that follows the text is not judged, as its own colour is not
    // used.
    if (pref.mode == ReadingMode::Custom) {
        json::Value warnings = json::Value::array();
        if (!pref.tashkeel.follow && low_contrast(pref.tashkeel.colour))
            warnings.push("LowTashkeelContrast");
        if (!pref.symbols.follow && low_contrast(pref.symbols.colour))
            warnings.push("LowSymbolContrast");
        state.set("warnings", std::move(warnings));
    }
    return state;
}

// One channel's member of the parameters; an error text when its colour is not usable.
std::optional<std::string> apply_channel(const json::Value& params, std::string_view key, ReadingChannel& channel)
{
    // A missing member, or one that is not an object, leaves the channel as it was and is no
    // error.
    const json::Value* member = params.get(key);
    if (!member || !member->is_object())
        return std::nullopt;
    const json::Value* colour = member->get("colour");
    const json::Value* follow = member->get("follow");
    // A null colour counts as not given, so the call can still change "follow" alone.
    if (colour && !colour->is_null()) {
        const auto rgb = colour->is_string() ? parse_hex_colour(colour->str()) : std::nullopt;
        if (!rgb)
            return std::string("`colour` must be a colour like C0392B");
        channel.colour = *rgb;
        // Giving a colour stops the channel following unless the same object says otherwise:
        // {"colour": "C0392B"} clears follow, while adding "follow": true keeps the colour stored
        // but unused.
        channel.follow = follow && follow->is_bool() && follow->boolean();
        return std::nullopt;
    }
    if (follow && follow->is_bool())
        channel.follow = follow->boolean();
    return std::nullopt;
}

[[nodiscard]] Result<json::Value> reading_state(Session& session, const json::Value&)
{
    return state_json(reading_colour_pref(session.document));
}

// Starts from the stored preference and applies mode, then preset, then single channels, so later
// steps override earlier ones. Each error returns before the property is written, leaving the
// document unchanged.
[[nodiscard]] Result<json::Value> reading_set(Session& session, const json::Value& params)
{
    ReadingColourPref pref = reading_colour_pref(session.document);
    const json::Value* mode = params.get("mode");
    if (mode && mode->is_string()) {
        const auto found = std::find(kModeNames.begin(), kModeNames.end(), mode->str());
        if (found == kModeNames.end())
            return tl::make_unexpected(CommandError::bad_params("`mode` must be off, auto or custom"));
        pref.mode = static_cast<ReadingMode>(found - kModeNames.begin());
    }
    if (const json::Value* preset = params.get("preset");
        preset && preset->is_string()) {
        const auto found = std::find_if(kPresets.begin(), kPresets.end(),
                                        [&](const Preset& p) { return p.name == preset->str(); });
        if (found == kPresets.end())
            return tl::make_unexpected(CommandError::bad_params("unknown `preset`"));
        // A preset wins over a "mode" in the same call, even "off".
        pref.mode = ReadingMode::Custom;
        pref.tashkeel = {false, found->tashkeel};
        pref.symbols = {false, found->symbols};
    }
    if (params.is_object()) {
        // Copied after the preset is applied, so only changes made by the channel members count in
        // the test below.
        const ReadingColourPref before = pref;
        for (const auto& [key, channel] : {std::pair{std::string_view("tashkeel"), &pref.tashkeel},
                                           std::pair{std::string_view("symbols"), &pref.symbols}}) {
            if (auto error = apply_channel(params, key, *channel))
                return tl::make_unexpected(CommandError::bad_params(std::move(*error)));
        }
        // With "auto" stored, a new tashkeel colour alone switches to custom. The presence of
        // "mode" in the call prevents that, and repeating the current values does not switch
        // either.
        if ((pref.tashkeel != before.tashkeel || pref.symbols != before.symbols) && !params.get("mode"))
            pref.mode = ReadingMode::Custom;
    }
    // Written even when nothing changed, so the document says what it is shown with. The answer is
    // what was kept: "off" and "auto" keep no channels, so colours given with them are not kept and
    // must not be reported as if they were.
    const std::string text = format_reading_colours(pref);
    doc::set_custom_prop(session.document, kReadingColoursProperty, text);
    return state_json(parse_reading_colour_pref(text));
}

// The names of kPresets, in its order, for the declaration.
constexpr std::array<std::string_view, 3> kPresetNames = {"ink-on-cream", "night-reading", "high-contrast"};
// Checks only the counts; a renamed or reordered preset must be changed in both arrays by hand.
static_assert(kPresetNames.size() == kPresets.size());

// A colour given without mode switches to custom; what is left out stays.
constexpr ParamSpec kReadingSetParams[] = {
    {.name = "mode", .type = ParamType::Enum, .choices = kModeNames},
    {.name = "tashkeel", .type = ParamType::Object, .description = "{follow?: bool, colour?: RRGGBB}: the marks' colour"},
    {.name = "symbols", .type = ParamType::Object, .description = "{follow?: bool, colour?: RRGGBB}: the symbols' colour"},
    {.name = "preset", .type = ParamType::Enum, .choices = kPresetNames, .description = "both colours at once, in custom mode"},
};

constexpr std::string_view kGroup = "View \u203a Reading Colours";

constexpr std::array kReadingColourCommands = {
    CommandSpec{"view.readingState", "Reading Colours State", kGroup, "", "{}", always_available, reading_state,
                false, {}, kNoParams},
    CommandSpec{"view.readingSet", "Reading Colours", kGroup, "",
                R"({"mode"?: "off" | "auto" | "custom", "tashkeel"?: {"follow"?: bool, "colour"?: "RRGGBB"}, )"
                R"("symbols"?: {"follow"?: bool, "colour"?: "RRGGBB"}, "preset"?: string})",
                always_available, reading_set, true, {}, declare_params(kReadingSetParams)},
};

}

std::string format_reading_colours(const ReadingColourPref& pref)
{
    switch (pref.mode) {
    case ReadingMode::Off:
        return "off";
    case ReadingMode::Auto:
        return "auto";
    case ReadingMode::Custom:
        break;
    }
    return "custom;t=" + format_channel(pref.tashkeel) + ";s=" + format_channel(pref.symbols);
}

// Never fails: "auto", empty text and unknown heads all give the default preference, so reading
// "auto" back relies on the default mode. For "custom; t=0:B03A2E ;s=1:5A5A5A" the pieces are
// trimmed, t gets its own colour and s follows the text.
ReadingColourPref parse_reading_colour_pref(std::string_view text)
{
    ReadingColourPref pref;
    text = base::trim_whitespace(text);
    const std::size_t head_end = text.find(';');
    const std::string_view head = base::trim_whitespace(text.substr(0, head_end));
    if (head == "off") {
        pref.mode = ReadingMode::Off;
        return pref;
    }
    if (head != "custom")
        return pref;
    pref.mode = ReadingMode::Custom;
    // Without the npos test, adding 1 would wrap to 0 and the head would be read again as a piece.
    std::string_view rest = head_end == std::string_view::npos ? std::string_view() : text.substr(head_end + 1);
    while (!rest.empty()) {
        const std::size_t end = rest.find(';');
        const std::string_view piece = base::trim_whitespace(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const std::size_t equals = piece.find('=');
        // Keys are one byte: "t " before the "=" is another key, and ignored.
        if (equals != 1)
            continue;
        // An "=" at index 1 guarantees at least two characters, so piece[0] and substr(2) are in
        // range.
        ReadingChannel* channel = piece[0] == 't' ? &pref.tashkeel : piece[0] == 's' ? &pref.symbols : nullptr;
        if (!channel)
            continue;
        // An unreadable value leaves the channel as it stood; with a repeated key, the last
        // readable value wins.
        if (auto read = parse_channel(piece.substr(2)))
            *channel = *read;
    }
    return pref;
}

// The first property whose name matches, ignoring ASCII case, decides, even if its text is
// unreadable. With no match the default preference applies.
ReadingColourPref reading_colour_pref(const doc::Document& document)
{
    for (const doc::CustomProp& prop : *document.customProps) {
        if (base::equals_ignore_ascii_case(prop.name, kReadingColoursProperty))
            return parse_reading_colour_pref(prop.value);
    }
    return {};
}

// No value means no reading colours. Custom mode with both channels following still returns a
// value, with neither member set here.
std::optional<layout::paint::ReadingColours> reading_colours_for_view(const ReadingColourPref& pref)
{
    layout::paint::ReadingColours colours;
    switch (pref.mode) {
    case ReadingMode::Off:
        return std::nullopt;
    case ReadingMode::Auto:
        // Automatic colouring is asked for the diacritics only; punctuation keeps its default.
        colours.diacritics = layout::paint::ReadingColours::Automatic{};
        return colours;
    case ReadingMode::Custom:
        break;
    }
    if (!pref.tashkeel.follow)
        colours.diacritics = pref.tashkeel.colour;
    if (!pref.symbols.follow)
        colours.punctuation = pref.symbols.colour;
    return colours;
}

std::span<const CommandSpec> reading_colour_commands() { return kReadingColourCommands; }

}
