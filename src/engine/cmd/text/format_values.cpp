/*
 * Turns JSON parameters into character formatting edits on the session's selection and answers
 * with the selection as JSON. The single-property commands check their parameter first and then
 * hand a small edit to for_each_selected_paragraph, so a refused parameter changes nothing.
 * Clearing works on the selection or the word at the caret, and falls back to the typing
 * properties. Changing case collects the characters of a paragraph, maps them, groups the
 * differences into pieces and writes those from back to front, then moves the selection ends to
 * match. Enclosing finds the text or field to replace, selects it, and puts plain text or an EQ
 * field in its place.
 */
#include "engine/cmd/text/format_values.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/edit/edit.h"
#include "doc/inline_object_fields.h"
#include "doc/props/bounds.h"
#include "doc/props/overlay.h"
#include "doc/props/prop_values.h"
#include "doc/props/resolved_fields.h"
#include "doc/story.h"
#include "doc/styles/style_sheet_fields.h"
#include "docx/ooxml_words.h"
#include "engine/cmd/file/agents.h"
#include "engine/cmd/tools/autocorrect.h"
#include "engine/cmd/fields/control_checks.h"
#include "engine/cmd/text/format_char.h"
#include "engine/cmd/routines.h"
#include "engine/params.h"
#include "engine/session.h"
#include "json/reader.h"
#include "json/record_io.h"
#include "jsonform/instances.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace calvera::engine {

namespace {

CommandError bad(std::string text) { return CommandError::bad_params(std::move(text)); }

// An absent key and a value that is not a string both come back as nullopt, so a caller that must
// tell them apart has to look at params itself.
std::optional<std::string_view> string_member(const json::Value& params, std::string_view key)
{
    const auto* value = params.get(key);
    return value ? value->as_string() : std::nullopt;
}

[[nodiscard]] Result<std::string_view> required_string(const json::Value& params, std::string_view key)
{
    if (auto text = string_member(params, key))
        return *text;
    return tl::make_unexpected(bad("`" + std::string(key) + "` (string) is required"));
}

// Demands a finite number because the callers pass it to std::clamp, which returns NaN unchanged;
// without the test a NaN would end up stored in a float property.
[[nodiscard]] Result<double> required_number(const json::Value& params, std::string_view key)
{
    const auto* value = params.get(key);
    const auto number = value && value->is_number() ? value->as_f64() : std::nullopt;
    if (!number || !std::isfinite(*number))
        return tl::make_unexpected(bad("`" + std::string(key) + "` (number) is required"));
    return *number;
}

}

Result<json::Value> format_color(Session& session, const json::Value& params)
{
    const std::string_view text = TRY(required_string(params, "color"));
    const auto color = doc::parse_color_lenient(text);
    if (!color)
        return tl::make_unexpected(bad("color must be RRGGBB or auto"));
    return for_each_selected_paragraph(session, [&](doc::CharProps& props) { props.color = *color; });
}

namespace {

// The colour parameter takes the file's word, the model's name or the label, in any ASCII case;
// the file's word and the model's name come from their own tables.
struct HighlightName {
    doc::HighlightColor value;
    std::string_view label;
};

// None has a row of its own, so taking a highlight away goes through the same lookup and edit as
// setting a colour.
constexpr std::array<HighlightName, 17> kHighlights = {{
    {doc::HighlightColor::None, "No Color"},
    {doc::HighlightColor::Yellow, "Yellow"},
    {doc::HighlightColor::BrightGreen, "Bright Green"},
    {doc::HighlightColor::Turquoise, "Turquoise"},
    {doc::HighlightColor::Pink, "Pink"},
    {doc::HighlightColor::Blue, "Blue"},
    {doc::HighlightColor::Red, "Red"},
    {doc::HighlightColor::DarkBlue, "Dark Blue"},
    {doc::HighlightColor::Teal, "Teal"},
    {doc::HighlightColor::Green, "Green"},
    {doc::HighlightColor::Violet, "Violet"},
    {doc::HighlightColor::DarkRed, "Dark Red"},
    {doc::HighlightColor::DarkYellow, "Dark Yellow"},
    {doc::HighlightColor::Gray50, "Gray-50%"},
    {doc::HighlightColor::Gray25, "Gray-25%"},
    {doc::HighlightColor::Black, "Black"},
    {doc::HighlightColor::White, "White"},
}};

// Drops hyphens, spaces and percent signs so that spellings of a label meet: "Gray-25%", "gray 25"
// and "Gray25" differ at most in case afterwards.
std::string without_label_marks(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (c != '-' && c != ' ' && c != '%')
            out += c;
    }
    return out;
}

}

Result<json::Value> format_highlight(Session& session, const json::Value& params)
{
    // No colour given, or one that is not a string, means yellow; a string that matches no row is
    // an error instead.
    const std::string_view name = string_member(params, "color").value_or("yellow");
    const std::string bare = without_label_marks(name);
    // The first row that matches in one of three spellings wins. Marks are stripped from both
    // sides for the label alone, so "dark-blue" finds "Dark Blue", while the other two names are
    // compared with the text as it was given.
    for (const auto& entry : kHighlights) {
        if (base::equals_ignore_ascii_case(name, docx::highlight_word(entry.value)) ||
            base::equals_ignore_ascii_case(bare, without_label_marks(entry.label)) ||
            base::equals_ignore_ascii_case(name, json::enum_name(entry.value))) {
            const auto value = entry.value;
            return for_each_selected_paragraph(session, [value](doc::CharProps& props) { props.highlight = value; });
        }
    }
    return tl::make_unexpected(bad("unknown highlight colour `" + std::string(name) + "`"));
}

Result<json::Value> format_shading(Session& session, const json::Value& params)
{
    // Shading is optional here: without a colour that parses, the edit assigns an empty value and
    // so removes the shading.
    const auto text = string_member(params, "color");
    const std::optional<doc::Rgb> color = text ? doc::parse_color(*text) : std::nullopt;
    return for_each_selected_paragraph(session, [color](doc::CharProps& props) { props.shading = color; });
}

Result<json::Value> format_spacing(Session& session, const json::Value& params)
{
    // Values out of range are pulled to the nearest bound, not refused: 250 points becomes 100.
    const double value = std::clamp(TRY(required_number(params, "points")), -100.0, 100.0);
    return for_each_selected_paragraph(session, [value](doc::CharProps& props) { props.spacing = static_cast<float>(value); });
}

Result<json::Value> format_scale(Session& session, const json::Value& params)
{
    // The lower bound is 1, so 0 or a negative percentage gives the narrowest scale and never a
    // zero or mirrored one.
    const double value = std::clamp(TRY(required_number(params, "percent")), 1.0, 600.0);
    return for_each_selected_paragraph(session, [value](doc::CharProps& props) { props.scale = static_cast<float>(value); });
}

Result<json::Value> format_position(Session& session, const json::Value& params)
{
    // The template argument is spelled out because std::clamp needs one type for the value and
    // both bounds; the bounds are converted to double whatever type the constant has.
    const double value = std::clamp<double>(TRY(required_number(params, "points")), -doc::kMaxLength, doc::kMaxLength);
    return for_each_selected_paragraph(session,
                                       [value](doc::CharProps& props) { props.position = static_cast<float>(value); });
}

Result<json::Value> format_char_style(Session& session, const json::Value& params)
{
    // The text is matched as a style id, and an unknown one is refused before the document is
    // touched.
    const std::string_view name = TRY(required_string(params, "style"));
    const auto* style = doc::style_by_id(*session.document.styles, name);
    if (!style)
        return tl::make_unexpected(bad("no style `" + std::string(name) + "`"));
    // A copy of the id, so the edit does not read through the style pointer while the document is
    // being changed.
    const std::string id = style->id;
    return for_each_selected_paragraph(session, [&id](doc::CharProps& props) { props.style = base::OptStr(id); });
}

Result<json::Value> format_set(Session& session, const json::Value& params)
{
    // Stands in for an absent "props". Being an lvalue like *value, it lets the conditional below
    // yield a reference and not a copy of the whole tree.
    static const json::Value kNull;
    const json::Value* value = params.get("props");
    json::TreeReader reader(value ? *value : kNull);
    doc::CharProps overlay;
    if (auto read = json::read_into(reader, overlay); !read)
        return tl::make_unexpected(bad(read.error().message()));
    // Each Cs twin follows its plain property unless the caller gave it: a size of 14 alone sets
    // sizeCs to 14 too, while an explicit sizeCs of 12 stays 12. If neither is given, the copy of
    // an unset value leaves the twin unset.
    if (!overlay.sizeCs)
        overlay.sizeCs = overlay.size;
    if (!overlay.boldCs)
        overlay.boldCs = overlay.bold;
    if (!overlay.italicCs)
        overlay.italicCs = overlay.italic;
    return for_each_selected_paragraph(session, [&overlay](doc::CharProps& props) { doc::overlay_char_props(props, overlay); });
}

namespace {

// Every property unset but the hyperlink and the revision marks.
doc::CharProps keep_marks(const doc::CharProps& props)
{
    // Built up from an empty value, not by erasing fields, so a property added to CharProps later
    // is cleared by default. The four copied fields are no mere looks: losing ins or del would
    // turn tracked text into ordinary text.
    doc::CharProps out;
    out.link = props.link;
    out.ins = props.ins;
    out.del = props.del;
    out.fmtChange = props.fmtChange;
    return out;
}

void clear_para_props(doc::ParaProps& props)
{
    // The section a paragraph ends is no paragraph formatting; it lives elsewhere.
    props = doc::ParaProps{};
}

}

// With a range, both the character and the paragraph properties in it are reset. At a caret
// between words there are no characters to act on, so the typing properties and the caret's own
// paragraph are reset.
Result<json::Value> format_clear(Session& session, const json::Value&)
{
    if (auto range = selection_or_word_range(session)) {
        // The character style goes too, since keep_marks does not carry it over; format_reset_char
        // is the command that keeps it.
        TRY(doc::edit_char_props_in_range(session.document, range->first, range->second,
                                          [](doc::CharProps& props) { props = keep_marks(props); }));
        TRY(doc::edit_para_props_in_range(session.document, range->first, range->second, clear_para_props));
        return selection_to_json(session);
    }
    session.typing_props = doc::CharProps{};
    const auto& caret = session.selection.focus;
    auto* paragraph = TRY(doc::paragraph_mut_at(session.document, caret.story, caret.path));
    clear_para_props(paragraph->edit().props());
    return selection_to_json(session);
}

// Removes direct character formatting but keeps the character style, and leaves paragraph
// properties alone, unlike format_clear.
Result<json::Value> format_reset_char(Session& session, const json::Value&)
{
    if (auto range = selection_or_word_range(session)) {
        TRY(doc::edit_char_props_in_range(session.document, range->first, range->second, [](doc::CharProps& props) {
            // Taken before the assignment below, which would otherwise have dropped it.
            const auto style = props.style;
            props = keep_marks(props);
            props.style = style;
        }));
        return selection_to_json(session);
    }
    session.typing_props = doc::CharProps{};
    return selection_to_json(session);
}

// Changes nothing in the document; it queues a request for the interface to open the font dialog.
Result<json::Value> format_font_dialog(Session& session, const json::Value&)
{
    session.interface_requests.push_back(json::Value::object({{"open", "font"}}));
    return selection_to_json(session);
}

// --- Change case -------------------------------------------------------------------------------------

namespace {

// The order is tied to the names in json::Enum<CaseMode>, which are listed by position; add or
// move a mode in both places.
enum class CaseMode : std::uint8_t { Sentence, Lower, Upper, Title, Toggle };

struct ChangeCaseParams {
    // Absent: the mode follows from the text. A name outside the list is refused, never guessed.
    std::optional<CaseMode> mode;
};

}

}

namespace calvera::json {

// A specialisation has to be declared in the template's own namespace, which is why
// calvera::engine is closed and reopened around these two. They can still name the types of the
// unnamed namespace above because they are in the same translation unit.
template <>
struct Enum<engine::CaseMode> {
    static constexpr std::array<std::string_view, 5> names = {"sentence", "lower", "upper", "title", "toggle"};
};

template <>
struct Record<engine::ChangeCaseParams> {
    static constexpr std::string_view name = "ChangeCaseParams";
    static constexpr auto fields = make_fields(field("mode", &engine::ChangeCaseParams::mode));
};

}

namespace calvera::engine {

namespace {

// One decoded character. Offset and length count bytes of the paragraph's UTF-8 text, and run is
// an index into paragraph.runs() as it was when collected, so it goes stale once runs are split or
// removed.
struct CaseChar {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    char32_t scalar = 0;
    std::size_t run = 0;
};

bool is_alpha(char32_t c) { return u_isUAlphabetic(static_cast<UChar32>(c)) != 0; }
// The ASCII test comes first to spare the usual letters a library call. A digit or punctuation
// mark is neither upper nor lower.
bool has_upper(char32_t c) { return (c >= U'A' && c <= U'Z') || u_isUUppercase(static_cast<UChar32>(c)); }
bool has_lower(char32_t c) { return (c >= U'a' && c <= U'z') || u_isULowercase(static_cast<UChar32>(c)); }

// The characters of [from, to) outside tracked deletions.
std::vector<CaseChar> collect_case_chars(const doc::Paragraph& paragraph, std::uint64_t from, std::uint64_t to)
{
    std::vector<CaseChar> out;
    const std::string_view text = paragraph.text();
    const std::uint64_t last = std::min<std::uint64_t>(to, text.size());
    // The inner min keeps the unsigned subtraction from wrapping when from lies past the end of
    // the text; the reserve is then 0.
    out.reserve(static_cast<std::size_t>(last - std::min(from, last)));  // one per byte at most
    // Runs store only their length, so their start is summed up along the way. Deleted runs must
    // still advance both the sum and the index, or the runs after them would be read at wrong
    // offsets.
    std::uint64_t run_start = 0;
    std::size_t index = 0;
    for (const auto& run : paragraph.runs()) {
        const std::uint64_t run_end = run_start + run.len;
        if (!run.props->del) {
            // Walks the overlap of the run and the range: a run over bytes 4 to 10 with a range of
            // 6 to 8 gives 6 and 7.
            for (std::uint64_t i = std::max(run_start, from); i < std::min(run_end, to);) {
                const auto d = base::utf8::decode(text, i);
                out.push_back(CaseChar{i, d.length, d.scalar, index});
                // Steps at least one byte, so a decode that reports no length cannot stall the
                // loop.
                i += std::max<std::size_t>(d.length, 1);
            }
        }
        run_start = run_end;
        ++index;
    }
    return out;
}

// A character's own mapping, remembered by the thread: a text holds few distinct letters many
// times over, and one character alone maps the same wherever it stands.
struct RememberedMapping {
    char32_t scalar = 0;  // none yet: only characters past ASCII are kept
    std::uint8_t length = 0;
    // A mapping longer than this is still used, but not remembered.
    std::array<char, 15> bytes{};
};

// The case commands map a character at a time. ASCII letters map alone; the others go through the
// case map once per thread and distinct character (while they keep their slot).
void append_mapped(std::string& out, char32_t c, bool upper)
{
    if (c < 0x80) {
        const char ascii = static_cast<char>(c);
        out.push_back(upper ? base::ascii_upper(ascii) : base::ascii_lower(ascii));
        return;
    }
    // Lower case is kept in table 0 and upper case in table 1, with the slot picked by the low
    // byte of the scalar. U+0430 and U+0130 both land in slot 0x30, so the later one takes the
    // slot over.
    thread_local std::array<std::array<RememberedMapping, 256>, 2> remembered;
    RememberedMapping& slot = remembered[upper ? 1 : 0][c & 0xFF];
    // The whole scalar is compared, since many share a slot. An unused slot holds 0, which cannot
    // match because ASCII has already returned.
    if (slot.scalar == c) {
        out.append(slot.bytes.data(), slot.length);
        return;
    }
    std::string encoded;
    base::utf8::append(encoded, c);
    const std::string mapped = upper ? utf8_upper(encoded) : utf8_lower(encoded);
    out += mapped;
    if (mapped.size() <= slot.bytes.size()) {
        slot.scalar = c;
        slot.length = static_cast<std::uint8_t>(mapped.size());
        std::copy(mapped.begin(), mapped.end(), slot.bytes.begin());
    }
}

// Lowers character i, choosing the form of a capital sigma by its neighbours: with a letter before
// and none after it becomes the final form, otherwise the ordinary one. The neighbours come from
// the collected list, so a tracked deletion between two letters does not part them.
void append_lower_in_context(std::string& out, const std::vector<CaseChar>& chars, std::size_t i)
{
    if (chars[i].scalar == 0x03A3) {
        const bool letter_before = i > 0 && is_alpha(chars[i - 1].scalar);
        const bool letter_after = i + 1 < chars.size() && is_alpha(chars[i + 1].scalar);
        out += letter_before && !letter_after ? "\u03C2" : "\u03C3";
        return;
    }
    append_mapped(out, chars[i].scalar, false);
}

// Every character's mapping laid end to end in one text: character i maps to
// text[ends[i - 1], ends[i]) (from 0 for the first).
struct MappedChars {
    std::string text;
    // Needed because a mapping may take a different number of bytes from its source, so source
    // offsets cannot be used to find it in text.
    std::vector<std::size_t> ends;

    // The view points into text, so it lasts only as long as this object and its text stay
    // unchanged.
    std::string_view at(std::size_t i) const
    {
        const std::size_t from = i == 0 ? 0 : ends[i - 1];
        return std::string_view(text).substr(from, ends[i] - from);
    }
};

MappedChars map_chars(const std::vector<CaseChar>& chars, CaseMode mode, bool starts_sentence)
{
    MappedChars out;
    out.text.reserve(chars.size() + chars.size() / 2);
    out.ends.reserve(chars.size());
    // A title starts with a capital wherever the range begins. A sentence does so only if the
    // caller says the range opens one; otherwise the first capital waits for a full stop,
    // exclamation mark or question mark. The other modes ignore the flag.
    bool capitalize_next = mode == CaseMode::Title || starts_sentence;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i].scalar;
        switch (mode) {
        case CaseMode::Upper:
            append_mapped(out.text, c, true);
            break;
        case CaseMode::Lower:
            append_lower_in_context(out.text, chars, i);
            break;
        case CaseMode::Toggle:
            // Characters without case take the upper branch and come out as they were.
            if (has_upper(c))
                append_lower_in_context(out.text, chars, i);
            else
                append_mapped(out.text, c, true);
            break;
        case CaseMode::Title:
        case CaseMode::Sentence:
            // The flag waits for a letter, so opening quotes, brackets and digits are passed over:
            // "hi. (you" becomes "Hi. (You". Letters that are not due a capital are lowered, so
            // "NASA" becomes "Nasa".
            if (capitalize_next && is_alpha(c)) {
                append_mapped(out.text, c, true);
                capitalize_next = false;
            } else {
                append_lower_in_context(out.text, chars, i);
            }
            // Tested after the character is written, so it arms the flag for what follows. In a
            // title only white space does that, which turns "well-known" into "Well-known".
            if (mode == CaseMode::Title ? base::is_unicode_whitespace(c) : (c == U'.' || c == U'!' || c == U'?'))
                capitalize_next = true;
            break;
        }
        // One entry per input character, even where nothing changed, keeps the indexes of ends and
        // chars in step.
        out.ends.push_back(out.text.size());
    }
    return out;
}

// A stretch of changed bytes within one run, in offsets from before the edit, and the text that
// replaces it.
struct Piece {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::size_t run = 0;
    std::string text;
};

// What a piece did to the paragraph: the old bytes from start to end now take up length bytes.
struct Adjustment {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::uint64_t length = 0;
};

// Carries an offset from before the edits to its place after them. The adjustments must be in
// rising order and must not overlap. With one of {3, 5, 3}, offset 7 moves to 8, offset 3 stays,
// and offset 4, inside the piece, goes to the end of the replacement at 6.
std::uint64_t adjusted(std::uint64_t offset, const std::vector<Adjustment>& adjustments)
{
    // Signed, because a replacement may be shorter than what it replaces.
    std::int64_t shift = 0;
    for (const auto& a : adjustments) {
        if (offset >= a.end) {
            shift += static_cast<std::int64_t>(a.length) - static_cast<std::int64_t>(a.end - a.start);
        } else if (offset > a.start) {
            return static_cast<std::uint64_t>(static_cast<std::int64_t>(a.start) + shift) + a.length;
        }
    }
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(offset) + shift);
}

// Picks the next step of a cycle from the letters present: "hello" gives upper, "HELLO" gives
// title, and "Hello", having both, gives lower. Text with no cased letters also gives upper, which
// leaves it unchanged.
CaseMode mode_from_text(const Session& session, const doc::Pos& start, const doc::Pos& end)
{
    bool upper = false;
    bool lower = false;
    for (const auto& path : doc::paragraphs_in_range(session.document, start, end)) {
        const auto* paragraph = doc::paragraph_at(session.document, start.story, path);
        if (!paragraph)
            continue;
        // Only the first and last paragraphs are cut by the range; those between are read whole.
        const std::uint64_t from = path == start.path ? start.off : 0;
        const std::uint64_t to = path == end.path ? end.off : paragraph->text().size();
        for (const auto& c : collect_case_chars(*paragraph, from, to)) {
            upper = upper || has_upper(c.scalar);
            lower = lower || has_lower(c.scalar);
        }
    }
    if (!upper)
        return CaseMode::Upper;
    return lower ? CaseMode::Lower : CaseMode::Title;
}

// True for text the session's own author inserted as a tracked change. The index is checked
// against the list before use, so a mark without an entry counts as not one's own.
bool own_insertion(const Session& session, const doc::CharProps& props)
{
    const auto& revisions = *session.document.revisions;
    return props.ins && *props.ins < revisions.size() && revisions[*props.ins].author == session.author;
}

}

Result<json::Value> format_change_case(Session& session, const json::Value& params)
{
    const auto read = TRY(read_params<ChangeCaseParams>(params));
    auto [start, end] = selection_range(session.selection);
    // A caret inside a word acts on the word; between words there is nothing to change and the
    // command succeeds without an edit.
    if (start == end) {
        const auto word = selection_or_word_range(session);
        if (!word)
            return selection_to_json(session);
        start = word->first;
        end = word->second;
    }
    if (start == end)
        return selection_to_json(session);
    // Has to come before the loop, so that a refusal leaves no paragraph half converted.
    TRY(check_control_contents_locked(session, start, end));

    // Settled once from the whole range before anything is edited; judging each paragraph
    // separately could give them different cases.
    const CaseMode mode = read.mode ? *read.mode : mode_from_text(session, start, end);

    const bool tracking = session.document.settings->trackChanges;
    for (const auto& path : doc::paragraphs_in_range(session.document, start, end)) {
        const auto* paragraph = doc::paragraph_at(session.document, start.story, path);
        if (!paragraph)
            continue;
        const std::uint64_t from = path == start.path ? start.off : 0;
        const std::uint64_t to = path == end.path ? end.off : paragraph->text().size();
        const auto chars = collect_case_chars(*paragraph, from, to);
        // Only a range that reaches the start of the paragraph counts as opening a sentence there.
        const auto mapped = map_chars(chars, mode, from == 0);
        std::vector<Piece> pieces;
        const std::string_view text = paragraph->text();
        for (std::size_t i = 0; i < chars.size(); ++i) {
            const auto& c = chars[i];
            const std::string_view to_text = mapped.at(i);
            // Characters that map to themselves are left out, so they get no tracked change and
            // keep their place.
            if (to_text == text.substr(c.offset, c.length))
                continue;
            // Touching changes in one run are joined: upper case on "ab-cd" gives the two pieces
            // "AB" and "CD". A run boundary also splits, because a piece takes its properties from
            // a single run.
            if (!pieces.empty() && pieces.back().end == c.offset && pieces.back().run == c.run) {
                pieces.back().end = c.offset + c.length;
                pieces.back().text += to_text;
            } else {
                pieces.push_back(Piece{c.offset, c.offset + c.length, c.run, std::string(to_text)});
            }
        }
        // Leaves before the paragraph is opened for change or a revision is made, so unaffected
        // paragraphs stay as they are.
        if (pieces.empty())
            continue;
        // Decided for all pieces before the first edit, while their run indexes still fit the
        // paragraph. Text the author has inserted under tracking is rewritten in place, without a
        // deletion and insertion on top.
        std::vector<bool> tracked(pieces.size(), false);
        bool any_tracked = false;
        for (std::size_t p = 0; p < pieces.size(); ++p) {
            tracked[p] = tracking && !own_insertion(session, *paragraph->runs()[pieces[p].run].props);
            any_tracked = any_tracked || tracked[p];
        }
        std::uint32_t ins_revision = 0;
        std::uint32_t del_revision = 0;
        if (any_tracked) {
            ins_revision = intern_revision(session, doc::RevisionKind::Insert);
            del_revision = intern_revision(session, doc::RevisionKind::Delete);
        }
        auto* target = TRY(doc::paragraph_mut_at(session.document, start.story, path));
        std::vector<Adjustment> adjustments(pieces.size());
        // Back to front, because an edit shifts the bytes and runs behind it; the offsets and run
        // indexes of the pieces still to come lie before it and stay right.
        for (std::size_t p = pieces.size(); p-- > 0;) {
            const Piece& piece = pieces[p];
            if (tracked[p]) {
                // A copy, taken before the deletion mark is applied: marking part of a run splits
                // it, and the index may then name another run.
                doc::CharProps props = *target->runs()[piece.run].props;
                TRY(doc::apply_char_props(*target, piece.start, piece.end,
                                          [del_revision](doc::CharProps& c) { c.del = del_revision; }));
                // The new text is a plain insertion: it carries the new revision, no deletion, and
                // no record of an earlier formatting, but otherwise looks like the text it
                // replaces.
                props.ins = ins_revision;
                props.del.reset();
                props.fmtChange.reset();
                TRY(doc::insert_text_in_paragraph(*target, piece.end, piece.text, props));
                // The struck text stays and the new text follows it, so both count. Replacing "ab"
                // at 3 to 5 with "AB" gives a length of 4, and an offset of 5 moves to 7.
                adjustments[p] = {piece.start, piece.end, piece.end - piece.start + piece.text.size()};
            } else if (piece.text.size() != piece.end - piece.start) {
                // Copied first, since deleting the piece may remove its run altogether. This path
                // is for a changed byte count, which run lengths have to follow.
                const doc::CharProps props = *target->runs()[piece.run].props;
                TRY(doc::delete_in_paragraph(*target, piece.start, piece.end));
                TRY(doc::insert_text_in_paragraph(*target, piece.start, piece.text, props));
                adjustments[p] = {piece.start, piece.end, piece.text.size()};
            } else {
                // Equal size means run lengths still add up to the text, so the bytes can be
                // overwritten without touching the runs.
                auto edit = target->edit();
                edit.text().replace(piece.start, piece.text.size(), piece.text);
                adjustments[p] = {piece.start, piece.end, piece.text.size()};
            }
        }
        (void)target->edit();
        // Anchor and focus are moved separately, which keeps the direction of the selection. The
        // local start and end keep their old offsets, which stay right for the paragraphs still to
        // be visited.
        for (doc::Pos* end_pos : {&session.selection.anchor, &session.selection.focus}) {
            if (end_pos->story == start.story && end_pos->path == path)
                end_pos->off = adjusted(end_pos->off, adjustments);
        }
    }
    return selection_to_json(session);
}

// --- The formatting report ---------------------------------------------------------------------------

Result<json::Value> format_state(Session& session, const json::Value&) { return formatting_state_json(session); }

}

// --- Enclosed characters -----------------------------------------------------------------------------

namespace calvera::engine {

namespace {

// Both tables follow the order of EnclosureShape: the enum value is the index into them and the
// index is cast back, so a new shape needs its place in all three.
constexpr std::array<std::string_view, 4> kShapeNames = {"circle", "square", "triangle", "diamond"};
constexpr std::array<std::string_view, 4> kShapeSymbols = {"\u25CB", "\u25A1", "\u25B3", "\u25C7"};
constexpr std::string_view kFieldStart = "eq \\o\\ac(";

// Tells full-width characters by block ranges. The half-width forms from U+FF61 to U+FFDF fall
// between two ranges and so count as narrow.
bool is_wide(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

}

// Ignores surrounding white space and ASCII case, so " Square " gives the second shape; an unknown
// name gives nullopt and the caller reports it.
std::optional<EnclosureShape> parse_enclosure_shape(std::string_view text)
{
    text = base::trim_whitespace(text);
    for (std::size_t i = 0; i < kShapeNames.size(); ++i) {
        if (base::equals_ignore_ascii_case(text, kShapeNames[i]))
            return static_cast<EnclosureShape>(i);
    }
    return std::nullopt;
}

std::optional<EnclosureStyle> parse_enclosure_style(std::string_view text)
{
    text = base::trim_whitespace(text);
    if (base::equals_ignore_ascii_case(text, "shrink"))
        return EnclosureStyle::Shrink;
    if (base::equals_ignore_ascii_case(text, "enlarge"))
        return EnclosureStyle::Enlarge;
    return std::nullopt;
}

// Builds the instruction that parse_enclosed_chars_field reads back. The text "a)" in a circle
// gives eq \o\ac(○,a\)) and the enlarged style adds its switch after the closing bracket; shrink
// writes no switch.
std::string enclosed_chars_field_code(const Enclosure& enclosure)
{
    std::string out(kFieldStart);
    out += kShapeSymbols[static_cast<std::size_t>(enclosure.shape)];
    out += ',';
    for (char c : enclosure.text) {
        // These characters have a meaning within the field's brackets, so they are escaped; a bare
        // ")" would end the text early when read back.
        if (c == '(' || c == ')' || c == ',' || c == ';' || c == '\\')
            out += '\\';
        out += c;
    }
    out += ')';
    if (enclosure.style == EnclosureStyle::Enlarge)
        out += " \\* enlarge";
    return out;
}

// Reads only the form written above: the exact opening, a known symbol, a comma, then text up to
// an unescaped closing bracket. Other instructions give nullopt, so ordinary EQ fields are not
// taken for enclosures.
std::optional<Enclosure> parse_enclosed_chars_field(std::string_view instruction)
{
    instruction = base::trim_whitespace(instruction);
    if (!instruction.starts_with(kFieldStart))
        return std::nullopt;
    std::string_view rest = instruction.substr(kFieldStart.size());
    Enclosure enclosure;
    bool shape_found = false;
    for (std::size_t i = 0; i < kShapeSymbols.size(); ++i) {
        if (rest.starts_with(kShapeSymbols[i])) {
            enclosure.shape = static_cast<EnclosureShape>(i);
            rest.remove_prefix(kShapeSymbols[i].size());
            shape_found = true;
            break;
        }
    }
    if (!shape_found || !rest.starts_with(","))
        return std::nullopt;
    rest.remove_prefix(1);
    std::size_t i = 0;
    bool closed = false;
    // Going byte by byte is enough for UTF-8, as the bytes of a longer character are never equal
    // to an ASCII one. A backslash takes the next byte as it is, so "\)" adds a bracket and does
    // not close the text.
    for (; i < rest.size(); ++i) {
        if (rest[i] == '\\' && i + 1 < rest.size()) {
            enclosure.text += rest[++i];
        } else if (rest[i] == ')') {
            closed = true;
            break;
        } else {
            enclosure.text += rest[i];
        }
    }
    if (!closed)
        return std::nullopt;
    // Only what follows the closing bracket is searched, so enclosed text cannot be mistaken for
    // the switch.
    const std::string after = base::to_ascii_lower(rest.substr(i + 1));
    if (after.find("\\* enlarge") != std::string::npos)
        enclosure.style = EnclosureStyle::Enlarge;
    return enclosure;
}

// Accepts one character of either width or two narrow ones: "12" fits, while an empty text or a
// wide character with a digit does not. Control characters are refused, and so is U+FFFC, the mark
// that holds an object's place in the text.
bool enclosed_text_fits(std::string_view text)
{
    std::vector<char32_t> chars;
    for (std::size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        const char32_t c = d.scalar;
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xFFFC)
            return false;
        chars.push_back(c);
        i += std::max<std::size_t>(d.length, 1);
    }
    if (chars.size() == 1)
        return true;
    return chars.size() == 2 && !is_wide(chars[0]) && !is_wide(chars[1]);
}

namespace {

// What an enclosure command replaces: the range, the bare text in it, the properties the
// replacement gets, and, when the range is already an enclosure field, its parsed form.
struct EnclosureTarget {
    doc::Pos start;
    doc::Pos end;
    std::string text;
    doc::CharProps props;
    std::optional<Enclosure> existing;
};

std::optional<EnclosureTarget> enclosure_field_at(const doc::Paragraph& paragraph, const doc::Pos& at)
{
    const auto* object = doc::object_at(paragraph, at.off);
    const auto* field = object ? std::get_if<doc::InlineObject::Field>(&object->value) : nullptr;
    if (!field)
        return std::nullopt;
    auto parsed = parse_enclosed_chars_field(field->instr);
    if (!parsed)
        return std::nullopt;
    doc::Pos end = at;
    // The object's place in the text is one U+FFFC, three bytes in UTF-8.
    end.off += 3;
    // Braces fix the order of evaluation from left to right, so the text is copied before parsed
    // is moved from; keep the move last.
    return EnclosureTarget{at, end, parsed->text, run_props_holding(paragraph, at.off), std::move(parsed)};
}

CommandError failed(std::string_view text) { return CommandError::failed(std::string(text)); }

// Finds what to enclose without changing anything: an enclosure field that is selected or next to
// the caret, or else selected text that fits. The two failures of a caret with no field beside it
// matter to format_enclose, which can still insert given text there.
[[nodiscard]] Result<EnclosureTarget> find_enclosure_target(const Session& session)
{
    const auto [start, end] = selection_range(session.selection);
    if (!(start.story == end.story) || start.path != end.path)
        return tl::make_unexpected(failed("select characters within one paragraph"));
    const auto* paragraph = doc::paragraph_at(session.document, start.story, start.path);
    if (!paragraph)
        return tl::make_unexpected(failed("no paragraph at the selection"));
    const std::string_view text = paragraph->text();
    if (start == end) {
        // Offsets are checked against the text first, as substr throws on a start past the end and
        // a cut inside a character would give broken UTF-8.
        if (start.off > text.size() || !base::utf8::is_char_boundary(text, start.off))
            return tl::make_unexpected(failed("select the characters to enclose"));
        // The field before the caret is tried ahead of the one after it, so between two enclosures
        // the left one is chosen. The test for 3 keeps the subtraction from wrapping.
        if (start.off >= 3 && text.substr(start.off - 3, 3) == "\xEF\xBF\xBC") {
            doc::Pos before = start;
            before.off -= 3;
            if (auto found = enclosure_field_at(*paragraph, before))
                return *found;
        }
        if (auto found = enclosure_field_at(*paragraph, start))
            return *found;
        return tl::make_unexpected(failed("select the characters to enclose"));
    }
    if (end.off > text.size() || !base::utf8::is_char_boundary(text, start.off) ||
        !base::utf8::is_char_boundary(text, end.off))
        return tl::make_unexpected(failed("bad selection"));
    const std::string_view selected = text.substr(start.off, end.off - start.off);
    // If the selected object is not an enclosure, control falls through to the fit test, which
    // refuses U+FFFC, and the command fails with the message at the end.
    if (selected == "\xEF\xBF\xBC") {
        if (auto found = enclosure_field_at(*paragraph, start))
            return *found;
    }
    if (enclosed_text_fits(selected))
        return EnclosureTarget{start, end, std::string(selected), run_props_holding(*paragraph, start.off), std::nullopt};
    return tl::make_unexpected(failed("select one full-width character or up to two half-width characters"));
}

}

// Reports the state without an edit. Plain text that could be enclosed is given the defaults,
// shrink and circle; a failed search becomes nullopt and its message is dropped.
std::optional<Enclosure> enclosure_at_selection(const Session& session)
{
    auto found = find_enclosure_target(session);
    if (!found)
        return std::nullopt;
    if (found->existing)
        return Enclosure{found->text, found->existing->style, found->existing->shape};
    return Enclosure{found->text, EnclosureStyle::Shrink, EnclosureShape::Circle};
}

Result<json::Value> format_enclose(Session& session, const json::Value& params)
{
    // Absent and null differ: null asks for the enclosure to be removed, while an absent shape is
    // an error, so removal never happens by omission.
    const json::Value* shape_value = params.get("shape");
    if (!shape_value)
        return tl::make_unexpected(bad("`shape` is required: circle, square, triangle, diamond, or null to remove"));
    std::optional<EnclosureShape> shape;
    if (!shape_value->is_null()) {
        const auto text = shape_value->as_string();
        shape = text ? parse_enclosure_shape(*text) : std::nullopt;
        if (!shape)
            return tl::make_unexpected(bad("shape: circle|square|triangle|diamond|null"));
    }
    std::optional<EnclosureStyle> style;
    if (const auto text = string_member(params, "style")) {
        style = parse_enclosure_style(*text);
        if (!style)
            return tl::make_unexpected(bad("style: shrink|enlarge"));
    }
    std::optional<std::string> given;
    // When the enclosure is being removed, a given text is neither checked nor used; the text
    // already in the field is what remains.
    if (const auto text = string_member(params, "text"); text && shape) {
        if (!enclosed_text_fits(*text))
            return tl::make_unexpected(bad("text: one full-width character or up to two half-width characters"));
        given = std::string(*text);
    }
    auto found = find_enclosure_target(session);
    EnclosureTarget target;
    if (found) {
        target = std::move(*found);
        // Only the text changes; the range and properties still come from what was found.
        if (given)
            target.text = *given;
    } else {
        // A failed search can be made good only by a caret together with a given text. The target
        // is then an empty range with the typing properties, so the enclosure is inserted and
        // replaces nothing.
        if (!given || !session.selection.collapsed())
            return tl::make_unexpected(found.error());
        target = EnclosureTarget{session.selection.focus, session.selection.focus, *given, typing_char_props(session),
                                 std::nullopt};
    }
    // Comes before the selection is moved, so this refusal leaves the session as it was.
    if (!shape && !target.existing)
        return tl::make_unexpected(failed("no enclosed characters at the selection"));
    // insertion_point is given only the session, so the selection has to cover the target before
    // the call.
    session.selection = Selection{target.start, target.end};
    const doc::Pos at = TRY(insertion_point(session));
    doc::Pos after = at;
    if (!shape) {
        after = TRY(doc::insert_text_at(session.document, at, target.text, target.props));
    } else {
        // The style is the one asked for, else that of the existing enclosure, else shrink;
        // changing just the shape thus keeps an enlarged style.
        Enclosure enclosure{target.text,
                            style.value_or(target.existing ? target.existing->style : EnclosureStyle::Shrink), *shape};
        doc::InlineObject::Field field;
        field.instr = enclosed_chars_field_code(enclosure);
        field.result = target.text;
        after = TRY(doc::insert_object_at(session.document, at, doc::InlineObject(std::move(field)), target.props));
    }
    // Selects what was put in, so a following call finds the new field as an existing enclosure
    // and can restyle or remove it.
    session.selection = Selection{at, after};
    return selection_to_json(session);
}

}
