/*
 * Carries out the character-formatting commands: the handlers work out a value from their
 * parameters or from the current formatting, then pass an edit of the character properties to
 * for_each_selected_paragraph. That function and collect_selection_formats look for their target
 * in the same order (a cell selection, then the selected text or the word around the caret, then
 * the typing properties), so a toggle judges the text it is about to change. Reading uses resolved
 * formats, with styles counted in, while writing sets direct properties. Document, selection and
 * typing properties are shared through the Session. The command table at the end binds ids,
 * shortcuts, handlers and declared parameters, and format_commands hands it out.
 */
#include "engine/cmd/text/format_char.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/props/bounds.h"
#include "doc/text/char_class.h"
#include "doc/edit/edit.h"
#include "doc/props/overlay.h"
#include "doc/props/resolve.h"
#include "doc/story.h"
#include "docx/ooxml_words.h"
#include "engine/cmd/text/format_values.h"
#include "engine/cmd/routines.h"
#include "engine/declared_params.h"
#include "engine/params.h"
#include "engine/session.h"

#include <array>
#include <cmath>
#include <string>

namespace calvera::engine {

// Turns selections into position ranges that each lie within one paragraph. A range whose ends
// fall in different stories or paragraphs is dropped, not split, so the result can be shorter than
// the input or empty. The order of the input is kept.
std::vector<PosRange> single_paragraph_ranges(const doc::Document& document, const std::vector<Selection>& ranges,
                                              KeepCollapsed keep_collapsed)
{
    std::vector<PosRange> out;
    for (const auto& range : ranges) {
        // Clamping comes before the comparison, so the tests below judge positions brought into
        // the document rather than the ones passed in.
        Selection clamped{doc::clamp_pos(document, range.anchor), doc::clamp_pos(document, range.focus)};
        if (!(clamped.anchor.story == clamped.focus.story) || clamped.anchor.path != clamped.focus.path)
            continue;
        // A collapsed range has no text to format, but in a cell it stands for an empty cell,
        // which is why the caller chooses.
        if (clamped.collapsed() && keep_collapsed == KeepCollapsed::No)
            continue;
        out.push_back(selection_range(clamped));
    }
    return out;
}

// Decides whether the caret counts as being inside a word. ASCII is settled here, and other
// characters go to doc::word_char_class.
bool is_word_char(char32_t c)
{
    // The apostrophe joins the parts of a word, so in "don't" a caret on either side of it still
    // has word characters around it.
    if (c == U'\'' || c == U'_')
        return true;
    if (c < 0x80)
        return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
    return doc::word_char_class(c);
}

// A selection that is not empty is returned as it is. A bare caret gives the word around it, but
// only when strictly inside: in "cat dog", offset 1 gives bytes 0 to 3, while offset 3 (before the
// space) and offset 4 (after it) give none. None tells the callers to work with the typing
// properties instead.
std::optional<PosRange> selection_or_word_range(const Session& session)
{
    auto range = selection_range(session.selection);
    if (!(range.first == range.second))
        return range;
    const auto& caret = session.selection.focus;
    const auto* paragraph = doc::paragraph_at(session.document, caret.story, caret.path);
    if (!paragraph)
        return std::nullopt;
    const std::string_view text = paragraph->text();
    // Offsets count UTF-8 bytes. These checks must precede the decoding below, which needs a
    // character on both sides of the caret and a start on a character boundary; the start and the
    // end of the paragraph can never be inside a word.
    if (caret.off == 0 || caret.off >= text.size() || !base::utf8::is_char_boundary(text, caret.off))
        return std::nullopt;
    const auto before = base::utf8::decode(text, base::utf8::prev_boundary(text, caret.off)).scalar;
    const auto after = base::utf8::decode(text, caret.off).scalar;
    if (!is_word_char(before) || !is_word_char(after))
        return std::nullopt;
    auto word = doc::word_range_at(text, caret.off);
    // Trailing white space belongs to the gap after the word, not to the word.
    while (word.end > word.start) {
        // Steps back by whole characters, since a no-break space takes two bytes in UTF-8 and
        // U+3000 takes three. If the word range of "cat dog" came back as 0 to 4, one step would
        // bring it to 0 to 3.
        const auto back = base::utf8::prev_boundary(text, word.end);
        const auto c = base::utf8::decode(text, back).scalar;
        const bool space = c == U' ' || c == U'\t' || c == U'\n' || c == 0xA0 || c == 0x3000 ||
                           (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F || c == 0x1680;
        if (!space)
            break;
        word.end = back;
    }
    doc::Pos start{caret.story, caret.path, word.start};
    doc::Pos end{caret.story, caret.path, word.end};
    return PosRange{start, end};
}

namespace {

// The ranges of the selected cells, empty when there is no cell selection or when none of the
// cells yields a single-paragraph range. The callers take an empty result as the sign to use the
// ordinary selection. Collapsed ranges are kept so that empty cells get formatted too.
std::vector<PosRange> cell_ranges(const Session& session)
{
    auto cells = cell_selection_cells(session);
    if (!cells || cells->empty())
        return {};
    return single_paragraph_ranges(session.document, *cells, KeepCollapsed::Yes);
}

}

// Applies the edit to the first target that exists: the selected cells, the selected text or the
// word at the caret, else the typing properties. The edit can run many times, even twice for a
// single caret, so it must give the same result on each call and not count its calls. On success
// the selection is returned as JSON.
Result<json::Value> for_each_selected_paragraph(Session& session, const doc::CharPropsEdit& edit)
{
    const auto cells = cell_ranges(session);
    if (!cells.empty()) {
        for (const auto& [start, end] : cells) {
            TRY(doc::edit_char_props_in_range(session.document, start, end, edit));
            if (start == end) {
                auto* paragraph = TRY(doc::paragraph_mut_at(session.document, start.story, start.path));
                (void)paragraph->edit();  // a fresh stamp, so the empty cell is laid out again
            }
        }
        return selection_to_json(session);
    }
    if (auto range = selection_or_word_range(session)) {
        TRY(doc::edit_char_props_in_range(session.document, range->first, range->second, edit));
        return selection_to_json(session);
    }
    // With no text to format, the edit is laid over the current typing properties and the full set
    // is stored, so what the edit leaves alone carries on into the next typed text.
    doc::CharProps props = typing_char_props(session);
    edit(props);
    session.typing_props = std::move(props);
    const auto& caret = session.selection.focus;
    // An empty paragraph has no runs to carry the format, so its mark takes the edit as well. If
    // the paragraph cannot be opened for editing, this step is passed over and the command still
    // succeeds with the typing properties set.
    if (const auto* paragraph = doc::paragraph_at(session.document, caret.story, caret.path);
        paragraph && paragraph->text().empty()) {
        if (auto target = doc::paragraph_mut_at(session.document, caret.story, caret.path)) {
            auto change = (*target)->edit();
            edit(change.mark());
        }
    }
    return selection_to_json(session);
}

// Lists the resolved formats of the text that for_each_selected_paragraph would change, one entry
// for each run the target touches, in document order within a range. At least one entry comes
// back, because the typing properties stand in when no run is found; a toggle can therefore test
// "all of them" without a special case for an empty list.
std::vector<doc::ResolvedRunFormat> collect_selection_formats(const Session& session)
{
    const auto& document = session.document;
    const auto& sheet = *document.styles;
    std::vector<doc::ResolvedRunFormat> out;
    // Resolving against the paragraph's style makes formatting that comes from a style count like
    // direct formatting. Without a paragraph, the style Normal is used.
    auto entry = [&](const doc::Paragraph* paragraph, const doc::CharProps& props) {
        const auto style = paragraph ? doc::paragraph_style_id(paragraph->props()) : std::string_view("Normal");
        out.push_back(doc::resolve_char_style(sheet, style, nullptr, props));
    };
    // Runs store lengths only, so their positions are summed up on the way. A run counts when it
    // overlaps the half-open range: with runs of 5, 3 and 4 bytes and the range 5 to 8, the first
    // ends at 5 and the third starts at 8, so only the second is added.
    auto add_runs = [&](const doc::Paragraph& paragraph, std::uint64_t from, std::uint64_t to) {
        std::uint64_t start = 0;
        for (const auto& run : paragraph.runs()) {
            const std::uint64_t end = start + run.len;
            if (start < to && end > from)
                entry(&paragraph, *run.props);
            start = end;
        }
    };

    for (const auto& [start, end] : cell_ranges(session)) {
        const auto* paragraph = doc::paragraph_at(document, start.story, start.path);
        if (!paragraph)
            continue;
        // An empty cell has no runs, so its paragraph mark speaks for it.
        if (start == end)
            entry(paragraph, paragraph->mark());
        add_runs(*paragraph, start.off, end.off);
        // The limit is tested after a whole paragraph, so the list can exceed it by that
        // paragraph's runs. Past the limit, a toggle or a size step is decided by the formats
        // gathered so far, although the edit still reaches the whole selection.
        if (out.size() > kMaxCollectedFormats)
            break;
    }
    if (!out.empty())
        return out;

    const auto range = selection_or_word_range(session);
    if (!range) {
        const auto& caret = session.selection.focus;
        entry(doc::paragraph_at(document, caret.story, caret.path), typing_char_props(session));
        return out;
    }
    const auto& [start, end] = *range;
    for (const auto& path : doc::paragraphs_in_range(document, start, end)) {
        const auto* paragraph = doc::paragraph_at(document, start.story, path);
        if (!paragraph)
            continue;
        // Only the first and last paragraphs are cut at the selection's ends; those between count
        // from 0 to their full length. When both ends lie in one paragraph, both limits apply to
        // it.
        const std::uint64_t from = path == start.path ? start.off : 0;
        const std::uint64_t to = path == end.path ? end.off : paragraph->text().size();
        add_runs(*paragraph, from, to);
        if (out.size() > kMaxCollectedFormats)
            break;
    }
    // A selection that touches no run, such as one across empty paragraphs, is judged by the
    // typing properties in the style of its first paragraph.
    if (out.empty())
        entry(doc::paragraph_at(document, start.story, start.path), typing_char_props(session));
    return out;
}

namespace {

using Formats = std::vector<doc::ResolvedRunFormat>;

// One on/off property: `has` asks the resolved format, so it sees what styles contribute, while
// `set` writes the direct property. The instances are passed as template arguments by reference,
// which needs static storage, hence constants at namespace scope. Their lambdas capture nothing,
// as a plain function pointer requires.
struct Toggle {
    std::string_view id;
    bool (*has)(const doc::ResolvedRunFormat&);
    void (*set)(doc::CharProps&, bool on);
};

// The complex-script twin is written along with the main property, so both kinds of text follow
// the command. The state is judged by the main property alone.
constexpr Toggle kBold{"format.bold", [](const doc::ResolvedRunFormat& f) { return f.bold; },
    [](doc::CharProps& p, bool on) { p.bold = on, p.boldCs = on; }};
constexpr Toggle kItalic{"format.italic", [](const doc::ResolvedRunFormat& f) { return f.italic; },
    [](doc::CharProps& p, bool on) { p.italic = on, p.italicCs = on; }};
constexpr Toggle kStrikethrough{"format.strikethrough", [](const doc::ResolvedRunFormat& f) { return f.strike; },
    [](doc::CharProps& p, bool on) { p.strike = on; }};
constexpr Toggle kDoubleStrikethrough{"format.doubleStrikethrough",
    [](const doc::ResolvedRunFormat& f) { return f.doubleStrike; },
    [](doc::CharProps& p, bool on) { p.doubleStrike = on; }};
constexpr Toggle kAllCaps{"format.allCaps", [](const doc::ResolvedRunFormat& f) { return f.caps; },
    [](doc::CharProps& p, bool on) { p.caps = on; }};
constexpr Toggle kSmallCaps{"format.smallCaps", [](const doc::ResolvedRunFormat& f) { return f.smallCaps; },
    [](doc::CharProps& p, bool on) { p.smallCaps = on; }};
constexpr Toggle kHidden{"format.hidden", [](const doc::ResolvedRunFormat& f) { return f.hidden; },
    [](doc::CharProps& p, bool on) { p.hidden = on; }};
constexpr Toggle kOutline{"format.outline", [](const doc::ResolvedRunFormat& f) { return f.outline; },
    [](doc::CharProps& p, bool on) { p.outline = on; }};
constexpr Toggle kShadow{"format.shadow", [](const doc::ResolvedRunFormat& f) { return f.shadow; },
    [](doc::CharProps& p, bool on) { p.shadow = on; }};
constexpr Toggle kEmboss{"format.emboss", [](const doc::ResolvedRunFormat& f) { return f.emboss; },
    [](doc::CharProps& p, bool on) { p.emboss = on; }};
constexpr Toggle kEngrave{"format.engrave", [](const doc::ResolvedRunFormat& f) { return f.engrave; },
    [](doc::CharProps& p, bool on) { p.engrave = on; }};
// Subscript and superscript share one property, so switching one on replaces the other. On
// superscript text the subscript toggle finds no subscript and writes Subscript; run again, it
// finds it and writes Baseline.
constexpr Toggle kSubscript{"format.subscript",
    [](const doc::ResolvedRunFormat& f) { return f.vertAlign == doc::VertAlign::Subscript; },
    [](doc::CharProps& p, bool on) { p.vertAlign = on ? doc::VertAlign::Subscript : doc::VertAlign::Baseline; }};
constexpr Toggle kSuperscript{"format.superscript",
    [](const doc::ResolvedRunFormat& f) { return f.vertAlign == doc::VertAlign::Superscript; },
    [](doc::CharProps& p, bool on) { p.vertAlign = on ? doc::VertAlign::Superscript : doc::VertAlign::Baseline; }};
// On gives a single border 0.5 wide with no colour of its own. Off removes the direct value, where
// the toggles above write false or Baseline.
constexpr Toggle kBorder{"format.border", [](const doc::ResolvedRunFormat& f) { return f.border.has_value(); },
    [](doc::CharProps& p, bool on) {
        if (on)
            p.border = doc::Border{doc::BorderStyle::Single, 0.5F, std::nullopt, 0};
        else
            p.border.reset();
    }};

// The optional keeps "left out" apart from false: the first toggles, the second removes the
// underline.
struct UnderlineParams {
    std::optional<bool> value;
};

struct SizeParams {
    float size = 0;
};

}

}

namespace calvera::json {

// The field tables that read_params uses to fill the structs. They specialise a template of
// calvera::json and must be declared before the first read, which is why the engine namespace is
// closed and opened again around them.
template <>
struct Record<engine::UnderlineParams> {
    static constexpr std::string_view name = "UnderlineParams";
    static constexpr auto fields = make_fields(field("value", &engine::UnderlineParams::value));
};

template <>
struct Record<engine::SizeParams> {
    static constexpr std::string_view name = "SizeParams";
    // Marked as required, so the struct's default of 0 is not taken for a size when the member is
    // left out.
    static constexpr auto fields = make_fields(field("size", &engine::SizeParams::size, Presence::Required));
};

}

namespace calvera::engine {

namespace {

// A toggle's "value" of another type toggles, as if it were absent.
constexpr ParamSpec kToggleParams[] = {
    {.name = "value", .type = ParamType::Boolean, .description = "on or off; left out, the selection toggles"}};

// Serves as the handler of one Toggle, fixed at compile time, so the command table can hold it as
// an ordinary function. An explicit value is applied as given. Without one, the property goes off
// only if all collected formats have it: a bold and a plain run together turn bold, and a second
// call then turns both plain.
template <const Toggle& toggle>
[[nodiscard]] Result<json::Value> toggle_handler(Session& session, const json::Value& given)
{
    const auto params = TRY(DeclaredParams::read(given, declare_params(kToggleParams)));
    bool on = false;
    if (const auto value = params.boolean("value")) {
        on = *value;
    } else {
        const auto formats = collect_selection_formats(session);
        bool all = true;
        for (const auto& format : formats)
            all = all && toggle.has(format);
        on = !all;
    }
    return for_each_selected_paragraph(session, [&](doc::CharProps& props) { toggle.set(props, on); });
}

// A style wins over toggling: {"style": "double"} sets a double underline even where there already
// is one. With "value" false beside it, the underline is removed. A value alone means single or
// none, and with neither the selection toggles.
[[nodiscard]] Result<json::Value> underline_with(Session& session, const json::Value& params)
{
    const auto read = TRY(read_params<UnderlineParams>(params));
    // An underline name of the model or of the word-processing files ("wavyDouble", "dashLong");
    // any other text is refused rather than taken as single.
    const auto style = TRY(param_enum<doc::UnderlineKind>(params, "style", docx::find_underline_name));
    doc::UnderlineKind kind = doc::UnderlineKind::Single;
    if (style) {
        kind = *style;
        // Comparing the optional with false holds only for a value that is present and false; a
        // missing one leaves the style in force.
        if (read.value == false)
            kind = doc::UnderlineKind::None;
    } else if (read.value) {
        kind = *read.value ? doc::UnderlineKind::Single : doc::UnderlineKind::None;
    } else {
        // Any kind of underline counts as underlined, so a mix of double and wavy text loses its
        // underline. Switching on from here gives a single one, whatever kind was there before.
        bool all = true;
        for (const auto& format : collect_selection_formats(session))
            all = all && format.underline != doc::UnderlineKind::None;
        kind = all ? doc::UnderlineKind::None : doc::UnderlineKind::Single;
    }
    return for_each_selected_paragraph(session, [kind](doc::CharProps& props) { props.underline = kind; });
}

[[nodiscard]] Result<json::Value> format_underline(Session& session, const json::Value& params)
{
    return underline_with(session, params);
}

// The caller's parameters are ignored and a fixed style is passed on, so repeating the command
// sets the same underline again and does not toggle it.
[[nodiscard]] Result<json::Value> format_double_underline(Session& session, const json::Value&)
{
    return underline_with(session, json::Value::object({{"style", "double"}}));
}

[[nodiscard]] Result<json::Value> format_word_underline(Session& session, const json::Value&)
{
    return underline_with(session, json::Value::object({{"style", "words"}}));
}

// Counted in UTF-8 bytes after trimming, not in characters: a name in three-byte characters fits
// up to 42 of them (126 bytes), and 43 make 129.
constexpr std::size_t kMaxFontNameBytes = 128;

// Trims both ends by whole characters, so that multi-byte spaces go completely and no partial
// sequence is left. The result is a view into the argument, which must outlive it; text made only
// of spaces gives an empty view.
std::string_view trim_ascii_and_unicode_space(std::string_view text)
{
    auto is_space = [](char32_t c) {
        return c == U' ' || (c >= U'\t' && c <= U'\r') || c == 0x85 || c == 0xA0 || c == 0x1680 ||
               (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
               c == 0x3000;
    };
    while (!text.empty()) {
        const auto d = base::utf8::decode(text, 0);
        if (!is_space(d.scalar))
            break;
        text.remove_prefix(d.length);
    }
    while (!text.empty()) {
        const auto back = base::utf8::prev_boundary(text, text.size());
        if (!is_space(base::utf8::decode(text, back).scalar))
            break;
        text = text.substr(0, back);
    }
    return text;
}

// Has three outcomes: a missing or null member gives an empty optional, a usable name gives the
// trimmed text, and anything else (not a string, blank, or too long) is an error that names the
// key.
[[nodiscard]] Result<std::optional<std::string>> read_font_name(const json::Value& params, std::string_view key)
{
    const auto* value = params.get(key);
    if (!value || value->is_null())
        return std::optional<std::string>();
    const auto text = value->as_string();
    // `text` has to stay alive while `trimmed` looks into it; the name is copied into a string of
    // its own on return.
    const auto trimmed = text ? trim_ascii_and_unicode_space(*text) : std::string_view();
    if (!text || trimmed.empty() || trimmed.size() > kMaxFontNameBytes) {
        std::string message = "bad font name `";
        message += key;
        message += '`';
        return tl::make_unexpected(CommandError::bad_params(std::move(message)));
    }
    return std::optional<std::string>(std::string(trimmed));
}

// Both names are read before the first edit, so a bad `eastAsia` beside a good `name` changes
// nothing.
[[nodiscard]] Result<json::Value> format_font(Session& session, const json::Value& params)
{
    const auto name = TRY(read_font_name(params, "name"));
    const auto east_asia = TRY(read_font_name(params, "eastAsia"));
    if (!name && !east_asia)
        return tl::make_unexpected(CommandError::bad_params("`name` or `eastAsia` (string) is required"));
    // FIXME: a name alone should also become the East Asian font when the installed family covers
    // East Asian text; that needs the font database.
    return for_each_selected_paragraph(session, [&](doc::CharProps& props) {
        if (name) {
            // The flags match the fields written here: `name` clears the first two slots and sets
            // the main and complex-script fonts, `eastAsia` clears the third and sets the East
            // Asian font. Giving one of them leaves the other's fields alone.
            doc::clear_font_source_slots(props, doc::FontSlots{true, true, false});
            props.font = base::OptStr(*name);
            props.fontCs = base::OptStr(*name);
        }
        if (east_asia) {
            doc::clear_font_source_slots(props, doc::FontSlots{false, false, true});
            props.fontEa = base::OptStr(*east_asia);
        }
    });
}

// The error text in format_size spells out both limits, so a change to either must be made there
// too.
constexpr float kMinFontSize = 1;
using doc::kMaxFontSize;

// Gives all of the target one absolute size, for complex script as well. There is no range check
// here; callers must pass a size within the limits.
[[nodiscard]] Result<json::Value> set_size(Session& session, float size)
{
    return for_each_selected_paragraph(session, [size](doc::CharProps& props) {
        props.size = size;
        props.sizeCs = size;
    });
}

[[nodiscard]] Result<json::Value> format_size(Session& session, const json::Value& params)
{
    const float size = TRY(read_params<SizeParams>(params)).size;
    // Tested before rounding, so 0.9 is refused even though it would round to 1.
    if (size < kMinFontSize || size > kMaxFontSize)
        return tl::make_unexpected(CommandError::bad_params("size must be between 1 and 1638"));
    // Doubling, rounding and halving gives the nearest half point: 11.3 becomes 22.6, then 23,
    // then 11.5, while 11.2 becomes 22.4, then 22, then 11.
    return set_size(session, static_cast<float>(std::round(static_cast<double>(size) * 2) / 2));
}

// Must stay in ascending order: grown takes the first step above the current size and shrunk
// searches from the top for the first step below it.
constexpr std::array<float, 17> kSizeLadder = {8, 9, 10, 10.5F, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// The first collected format decides. Since set_size writes one value, growing a selection of 11
// and 20 point text makes all of it 12.
float current_size(const Session& session)
{
    const auto formats = collect_selection_formats(session);
    return formats.empty() ? 12.0F : formats.front().size;
}

// The margin of 0.01 keeps a size that sits on a step, give or take float error, from being
// returned as its own successor: 10.5 gives 11. Beyond the ladder it goes to the next multiple of
// ten, so 72 gives 80 and 85 gives 90.
float grown(float current)
{
    for (float step : kSizeLadder) {
        if (step > current + 0.01F)
            return step;
    }
    return static_cast<float>((std::floor(current / 10) + 1) * 10);
}

float shrunk(float current)
{
    if (current <= 8.01F)
        return 1;
    // The index is tested before it is decremented, so the loop visits 0 and the unsigned value
    // never wraps inside the body. Going down, the first match is the nearest smaller step: 12
    // gives 11, 10.5 gives 10, and a size above the ladder gives 72.
    for (std::size_t i = kSizeLadder.size(); i-- > 0;) {
        if (kSizeLadder[i] < current - 0.01F)
            return kSizeLadder[i];
    }
    return 1;
}

[[nodiscard]] Result<json::Value> format_grow_font(Session& session, const json::Value&)
{
    // The step past the ladder can overshoot the top limit: 1638 would grow to 1640, which the
    // clamp brings back.
    return set_size(session, std::clamp(grown(current_size(session)), kMinFontSize, kMaxFontSize));
}

[[nodiscard]] Result<json::Value> format_shrink_font(Session& session, const json::Value&)
{
    return set_size(session, std::clamp(shrunk(current_size(session)), kMinFontSize, kMaxFontSize));
}

// Adds one point without regard to the ladder, so 10.5 becomes 11.5 where the ladder step would
// give 11.
[[nodiscard]] Result<json::Value> format_grow_font1(Session& session, const json::Value&)
{
    return set_size(session, std::clamp(current_size(session) + 1, kMinFontSize, kMaxFontSize));
}

[[nodiscard]] Result<json::Value> format_shrink_font1(Session& session, const json::Value&)
{
    // At the smallest size the subtraction gives 0, and the clamp holds it at 1.
    return set_size(session, std::clamp(current_size(session) - 1, kMinFontSize, kMaxFontSize));
}

// The readable form of kToggleParams, used by the toggle entries of the command table; the two
// describe the same parameter and have to change together.
constexpr std::string_view kValueParams = R"({"value"?: bool})";

constexpr std::string_view kUnderlineNames[] = {"single", "double", "thick", "dotted", "dash",
                                                "dotDash", "dotDotDash", "wave", "words"};
// The style is any underline name of the model or the files; other texts are refused by its reader.
constexpr ParamSpec kUnderlineParams[] = {
    {.name = "value", .type = ParamType::Boolean, .description = "false removes the underline; left out, it toggles"},
    {.name = "style", .type = ParamType::String, .choices = kUnderlineNames},
};
// Each name is trimmed and 1 to 128 bytes; one of the two is needed.
constexpr ParamSpec kFontParams[] = {
    {.name = "name", .type = ParamType::String, .description = "the font of Latin and complex-script text"},
    {.name = "eastAsia", .type = ParamType::String, .description = "the font of East Asian text"},
};
// Sizes outside the range are refused, not brought into it.
constexpr ParamSpec kSizeParams[] = {{.name = "size",
                                      .type = ParamType::Number,
                                      .required = true,
                                      .min = kMinFontSize,
                                      .max = kMaxFontSize,
                                      .description = "points, rounded to the half point"}};
constexpr ParamSpec kColorParams[] = {
    {.name = "color", .type = ParamType::String, .required = true, .description = "RRGGBB or auto"}};
constexpr std::string_view kHighlightNames[] = {
    "yellow", "brightGreen", "turquoise", "pink", "blue", "red", "darkBlue", "teal", "green",
    "violet", "darkRed", "darkYellow", "gray50", "gray25", "black", "white", "none"};
// The file's word, the model's name or the label, in any ASCII case.
constexpr ParamSpec kHighlightParams[] = {
    {.name = "color", .type = ParamType::String, .fallback = "\"yellow\"", .choices = kHighlightNames}};
constexpr ParamSpec kShadingParams[] = {
    {.name = "color", .type = ParamType::String, .description = "RRGGBB; left out or not a colour, the shading goes"}};
constexpr std::string_view kCaseModes[] = {"sentence", "lower", "upper", "title", "toggle"};
constexpr ParamSpec kChangeCaseParams[] = {
    {.name = "mode", .type = ParamType::Enum, .choices = kCaseModes, .description = "left out: follows from the text"}};
constexpr ParamSpec kSpacingParams[] = {
    {.name = "points", .type = ParamType::Number, .required = true, .min = -100, .max = 100}};
constexpr ParamSpec kScaleParams[] = {
    {.name = "percent", .type = ParamType::Number, .required = true, .min = 1, .max = 600}};
constexpr ParamSpec kPositionParams[] = {{.name = "points",
                                          .type = ParamType::Number,
                                          .required = true,
                                          .min = -doc::kMaxLength,
                                          .max = doc::kMaxLength,
                                          .description = "raised (positive) or lowered"}};
constexpr ParamSpec kCharStyleParams[] = {
    {.name = "style", .type = ParamType::String, .required = true, .description = "a style id"}};
constexpr ParamSpec kSetParams[] = {
    {.name = "props", .type = ParamType::Object, .description = "character properties laid over the selection's"}};
constexpr std::string_view kEnclosureStyles[] = {"shrink", "enlarge"};
// The shape must be given; null takes the enclosure away. Texts outside the names are refused.
constexpr ParamSpec kEncloseParams[] = {
    {.name = "shape", .type = ParamType::Any, .required = true,
     .description = "circle, square, triangle or diamond; null removes the enclosure"},
    {.name = "style", .type = ParamType::Enum, .choices = kEnclosureStyles},
    {.name = "text", .type = ParamType::String,
     .description = "one full-width or up to two half-width characters"},
};

// The two sets of traits differ only in formats_column_rows, which Clear All Formatting and Reset
// Character Formatting carry. Change Case also has that flag but not the Formatting protection
// class, so its traits are written out in its own entry.
constexpr CommandTraits kFormatting{.column_block = ColumnBlockUse::OwnWork, .protection = ProtectionClass::Formatting};
constexpr CommandTraits kRowFormatting{
    .formats_column_rows = true, .column_block = ColumnBlockUse::OwnWork, .protection = ProtectionClass::Formatting};

// Takes id, handler and parameters from the same Toggle, so an entry cannot pair one property's id
// with another's handler. Only the label, group and shortcut are left to the table.
template <const Toggle& toggle>
constexpr CommandSpec toggle_spec(std::string_view label, std::string_view group, std::string_view shortcut)
{
    return CommandSpec{toggle.id, label, group, shortcut, kValueParams, always_available, toggle_handler<toggle>, true,
                       kFormatting, declare_params(kToggleParams)};
}

// Most entries state their parameters twice, as readable text and as a declared list, and both
// must be kept in step; commands without parameters use "{}" and kNoParams. The flag after the
// handler is false only for format.fontDialog and format.state, which also have default traits.
constexpr std::array kFormatCommands = {
    toggle_spec<kBold>("Bold", "Home › Font", "Mod+B"),
    toggle_spec<kItalic>("Italic", "Home › Font", "Mod+I"),
    CommandSpec{"format.underline", "Underline", "Home › Font", "Mod+U",
                R"({"value"?: bool, "style"?: "single|double|thick|dotted|dash|dotDash|dotDotDash|wave|words"})",
                always_available, format_underline, true, kFormatting, declare_params(kUnderlineParams)},
    CommandSpec{"format.doubleUnderline", "Double Underline", "Home › Font › Underline", "Mod+Shift+D", "{}",
                always_available, format_double_underline, true, kFormatting, kNoParams},
    CommandSpec{"format.wordUnderline", "Underline Words Only", "Home › Font › Underline", "Mod+Shift+W", "{}",
                always_available, format_word_underline, true, kFormatting, kNoParams},
    toggle_spec<kStrikethrough>("Strikethrough", "Home › Font", "Mod+Shift+X"),
    toggle_spec<kBorder>("Character Border", "Home › Font", ""),
    toggle_spec<kDoubleStrikethrough>("Double Strikethrough", "Home › Font › Font", ""),
    toggle_spec<kSubscript>("Subscript", "Home › Font", "Mod+="),
    toggle_spec<kSuperscript>("Superscript", "Home › Font", "Mod+Shift+="),
    toggle_spec<kAllCaps>("All Caps", "Home › Font › Font", "Mod+Shift+A"),
    toggle_spec<kSmallCaps>("Small Caps", "Home › Font › Font", "Mod+Shift+K"),
    toggle_spec<kHidden>("Hidden", "Home › Font › Font", "Mod+Shift+H"),
    toggle_spec<kOutline>("Outline", "Home › Font › Text Effects", ""),
    toggle_spec<kShadow>("Shadow", "Home › Font › Text Effects", ""),
    toggle_spec<kEmboss>("Emboss", "Home › Font › Font", ""),
    toggle_spec<kEngrave>("Engrave", "Home › Font › Font", ""),
    CommandSpec{"format.font", "Font", "Home › Font", "Mod+Shift+F", R"({"name"?: string, "eastAsia"?: string})",
                always_available, format_font, true, kFormatting, declare_params(kFontParams)},
    CommandSpec{"format.size", "Font Size", "Home › Font", "Mod+Shift+P", R"({"size": number})", always_available,
                format_size, true, kFormatting, declare_params(kSizeParams)},
    CommandSpec{"format.growFont", "Increase Font Size", "Home › Font", "Mod+Shift+. / Mod+Shift+>", "{}",
                always_available, format_grow_font, true, kFormatting, kNoParams},
    CommandSpec{"format.shrinkFont", "Decrease Font Size", "Home › Font", "Mod+Shift+, / Mod+Shift+<", "{}",
                always_available, format_shrink_font, true, kFormatting, kNoParams},
    CommandSpec{"format.growFont1", "Grow Font 1 Point", "Home › Font", "Mod+]", "{}", always_available,
                format_grow_font1, true, kFormatting, kNoParams},
    CommandSpec{"format.shrinkFont1", "Shrink Font 1 Point", "Home › Font", "Mod+[", "{}", always_available,
                format_shrink_font1, true, kFormatting, kNoParams},
    CommandSpec{"format.color", "Font Color", "Home › Font", "", R"({"color": "RRGGBB" | "auto"})", always_available,
                format_color, true, kFormatting, declare_params(kColorParams)},
    CommandSpec{"format.highlight", "Text Highlight Color", "Home › Font", "Mod+Alt+H",
                R"({"color"?: "yellow|brightGreen|turquoise|pink|blue|red|darkBlue|teal|green|violet|darkRed|darkYellow|gray50|gray25|black|white|none" (default yellow; also the labels, any case)})",
                always_available, format_highlight, true, kFormatting, declare_params(kHighlightParams)},
    CommandSpec{"format.shading", "Character Shading", "Home › Font", "", R"({"color"?: "RRGGBB" | null} (left out or null removes the shading))",
                always_available, format_shading, true, kFormatting, declare_params(kShadingParams)},
    CommandSpec{"format.changeCase", "Change Case", "Home › Font", "Shift+F3",
                R"({"mode"?: "sentence|lower|upper|title|toggle"})", always_available, format_change_case, true,
                CommandTraits{.formats_column_rows = true, .column_block = ColumnBlockUse::OwnWork}, declare_params(kChangeCaseParams)},
    CommandSpec{"format.clear", "Clear All Formatting", "Home › Font", "", "{}", always_available, format_clear, true,
                kRowFormatting, kNoParams},
    CommandSpec{"format.resetChar", "Reset Character Formatting", "Home › Font", "Mod+Space", "{}", always_available,
                format_reset_char, true, kRowFormatting, kNoParams},
    CommandSpec{"format.spacing", "Character Spacing", "Home › Font › Font › Advanced", "", R"({"points": number})",
                always_available, format_spacing, true, kFormatting, declare_params(kSpacingParams)},
    CommandSpec{"format.scale", "Character Scale", "Home › Font › Font › Advanced", "", R"({"percent": number})",
                always_available, format_scale, true, kFormatting, declare_params(kScaleParams)},
    CommandSpec{"format.position", "Character Position", "Home › Font › Font › Advanced", "", R"({"points": number})",
                always_available, format_position, true, kFormatting, declare_params(kPositionParams)},
    CommandSpec{"format.charStyle", "Apply Character Style", "Home › Styles", "", R"({"style": string})",
                always_available, format_char_style, true, CommandTraits{.column_block = ColumnBlockUse::OwnWork, .protection = ProtectionClass::StyleFromParams}, declare_params(kCharStyleParams)},
    CommandSpec{"format.set", "Set Character Formatting", "Home › Font › Font", "", R"({"props": CharProps})",
                always_available, format_set, true, kFormatting, declare_params(kSetParams)},
    CommandSpec{"format.fontDialog", "Font Dialog", "Home › Font", "Mod+D", "{}", always_available, format_font_dialog,
                false, {}, kNoParams},
    CommandSpec{"format.enclose", "Enclose Characters", "Home › Font", "",
                R"({"shape": "circle|square|triangle|diamond" | null, "style"?: "shrink|enlarge", "text"?: string})",
                always_available, format_enclose, true, kFormatting, declare_params(kEncloseParams)},
    CommandSpec{"format.state", "Formatting at Selection", "Home › Font", "", "{}", always_available, format_state,
                false, {}, kNoParams},
};

}

// The span points into a constant with static storage, so it stays valid for the whole run and
// callers own nothing.
std::span<const CommandSpec> format_commands() { return kFormatCommands; }

}
