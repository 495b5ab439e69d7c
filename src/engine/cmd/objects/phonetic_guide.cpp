/*
 * Sets, changes, removes and reports a small reading over base text, held as one Ruby object in
 * the paragraph. The command first looks for a guide at the selection: a guide found there is
 * changed in place, or swapped back for its base text when the reading is empty; otherwise the
 * selected text is deleted and a Ruby object carrying it is inserted instead. Successful paths end
 * by returning phonetic_guide_state, which reads the document again. Both functions rely on one
 * relation, raise = 0.2 * size + 0.8 * base size + offset, and have to be changed together.
 */
#include "engine/cmd/objects/phonetic_guide.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/edit/edit.h"
#include "doc/edit/range_edit.h"
#include "doc/paragraph.h"
#include "doc/props/bounds.h"
#include "doc/props/resolve.h"
#include "doc/story.h"
#include "engine/cmd/routines.h"
#include "engine/selection.h"
#include "engine/session.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace calvera::engine {

namespace {

using Ruby = doc::InlineObject::Ruby;

// Counted in characters, not bytes, and applied to the reading as well as to the base text.
constexpr std::size_t kMaxChars = 255;
constexpr float kMaxSize = doc::kMaxLength;
constexpr float kDefaultBaseSize = 10.5F;
// U+FFFC, the character that stands for an object in the text, takes three bytes in UTF-8, so a
// guide at offset n ends at n + 3.
constexpr std::uint64_t kAnchorBytes = 3;
// The order matters: an index here is cast to doc::RubyAlign and back again, so the names must
// stay in step with the enum's values.
constexpr std::array<std::string_view, 6> kAlignNames{"center",   "distributeLetter", "distributeSpace",
                                                      "left",     "right",            "rightVertical"};

// Covers the controls below 0x20 (tab and line breaks among them), 0x7F to 0x9F, and the object
// character.
bool excluded(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xFFFC; }

// At most `limit` characters, control and object characters dropped.
std::string visible_prefix(std::string_view text, std::size_t limit)
{
    std::string out;
    std::size_t kept = 0;
    for (std::size_t at = 0; at < text.size() && kept < limit;) {
        const auto decoded = base::utf8::decode(text, at);
        // Moves on by at least one byte, so the loop ends even if a decode reports length 0.
        const std::size_t next = at + std::max<std::size_t>(decoded.length, 1);
        if (!excluded(decoded.scalar)) {
            out.append(text.substr(at, next - at));
            // Dropped characters don't use up the limit: with a limit of 3, "a", tab, "bcd" gives
            // "abc".
            ++kept;
        }
        at = next;
    }
    return out;
}

const doc::CharProps& props_at(const doc::Paragraph& paragraph, std::uint64_t offset)
{
    // `end` is where the current run stops, and an offset on a boundary belongs to the run after
    // it. With runs of 4 and 6 bytes, offset 4 finds the second run, and offset 10 falls through
    // to the paragraph mark. The result is a reference into the paragraph, so copy it before
    // editing.
    std::uint64_t end = 0;
    for (const auto& run : paragraph.runs()) {
        end += run.len;
        if (end > offset)
            return *run.props;
    }
    return paragraph.mark();
}

float base_font_size_at(const Session& session, const doc::Pos& pos)
{
    const doc::Paragraph* paragraph = doc::paragraph_at(session.document, pos.story, pos.path);
    if (!paragraph)
        return kDefaultBaseSize;
    // The size may come from a style and not from the run itself, so it is resolved through the
    // paragraph's style. A size that isn't finite falls back to the default, as does a position
    // without a paragraph.
    const auto resolved = doc::resolve_char_style(*session.document.styles, doc::paragraph_style_id(paragraph->props()),
                                                  nullptr, props_at(*paragraph, pos.off));
    return std::isfinite(resolved.size) ? std::clamp(resolved.size, 1.0F, kMaxSize) : kDefaultBaseSize;
}

const Ruby* ruby_at(const doc::Paragraph& paragraph, std::uint64_t offset)
{
    const doc::InlineObject* object = doc::object_at(paragraph, offset);
    // Null both when no object stands at the offset and when the object is of another kind.
    return object ? std::get_if<Ruby>(&object->value) : nullptr;
}

std::optional<doc::Pos> phonetic_guide_at_selection(const Session& session)
{
    // Gives the position of the guide's anchor, not of the caret, so that callers can pass its
    // offset straight to ruby_at.
    const auto [start, end] = selection_range(session.selection);
    if (!(start.story == end.story) || start.path != end.path)
        return std::nullopt;
    const doc::Paragraph* paragraph = doc::paragraph_at(session.document, start.story, start.path);
    if (!paragraph)
        return std::nullopt;
    // A caret counts as being on a guide from either side. Between two guides the one after the
    // caret wins, because it is tried first.
    if (start.off == end.off) {
        if (ruby_at(*paragraph, start.off))
            return start;
        // The comparison comes first because the offset is unsigned: at offset 1 the subtraction
        // would wrap round to a huge value.
        if (start.off >= kAnchorBytes && ruby_at(*paragraph, start.off - kAnchorBytes))
            return doc::Pos{start.story, start.path, start.off - kAnchorBytes};
        return std::nullopt;
    }
    // A range has to cover exactly the one anchor. A selection of the guide plus a neighbouring
    // letter doesn't designate it.
    if (end.off == start.off + kAnchorBytes && ruby_at(*paragraph, start.off))
        return start;
    return std::nullopt;
}

// JSON has no way to write NaN or infinity, so those become null.
json::Value number_or_null(float v) { return std::isfinite(v) ? json::Value(v) : json::Value(); }

// The reported offset is worked out by subtracting floats; rounding hides the residue, so
// 1.2000003 is shown as 1.2.
float round_tenth(float v) { return static_cast<float>(std::round(static_cast<double>(v) * 10) / 10); }

float clamp_finite(float v, float low, float high) { return std::isfinite(v) ? std::clamp(v, low, high) : 0.0F; }

std::optional<float> finite_member(const json::Value& params, std::string_view key)
{
    // A member that is missing, not a number or not finite counts as not given, which lets the
    // callers fall back to a stored or usual value.
    const json::Value* value = params.get(key);
    if (!value || !value->is_number())
        return std::nullopt;
    const auto v = static_cast<float>(*value->as_f64());
    return std::isfinite(v) ? std::optional(v) : std::nullopt;
}

[[nodiscard]] Result<json::Value> set_phonetic_guide(Session& session, const json::Value& params)
{
    // A missing `ruby` and a null one mean different things: missing asks the interface to open
    // the dialog and changes nothing in the document, while null goes on with an empty reading,
    // which removes the guide.
    const json::Value* ruby_value = params.get("ruby");
    if (!ruby_value) {
        session.interface_requests.push_back(json::Value::object({{"open", json::Value("phonetic")}}));
        return phonetic_guide_state(session);
    }
    // Stays empty for null, and also for a text that has nothing left after control characters and
    // outer white space are dropped.
    std::string reading;
    if (ruby_value->is_string())
        reading = std::string(base::trim_whitespace(visible_prefix(ruby_value->str(), kMaxChars)));
    else if (!ruby_value->is_null())
        return tl::make_unexpected(CommandError::bad_params("`ruby` must be a string or null"));
    // Parameters are checked before the document is touched, so a bad alignment name leaves it
    // unchanged. An `align` that isn't a string is ignored.
    std::optional<doc::RubyAlign> align;
    if (const json::Value* name = params.get("align"); name && name->is_string()) {
        const auto found = std::find(kAlignNames.begin(), kAlignNames.end(), name->str());
        if (found == kAlignNames.end())
            return tl::make_unexpected(CommandError::bad_params("unknown alignment `" + std::string(name->str()) + "`"));
        align = static_cast<doc::RubyAlign>(found - kAlignNames.begin());
    }
    const auto size = finite_member(params, "size").transform([](float v) { return std::clamp(v, 1.0F, kMaxSize); });
    const auto offset =
        finite_member(params, "offset").transform([](float v) { return std::clamp(v, -kMaxSize, kMaxSize); });

    if (const auto at = phonetic_guide_at_selection(session)) {
        auto paragraph = doc::paragraph_mut_at(session.document, at->story, at->path);
        if (!paragraph)
            return tl::make_unexpected(command_error_from_doc(std::move(paragraph.error())));
        const Ruby* existing = ruby_at(**paragraph, at->off);
        if (!existing)
            return tl::make_unexpected(CommandError::failed("no phonetic guide at the selection"));
        if (!reading.empty()) {
            // Read through `existing` before the paragraph is opened for editing. A guide that
            // stores no base size uses the font size at its position.
            const float b = existing->base_size > 0 ? existing->base_size : base_font_size_at(session, *at);
            doc::ParagraphEdit edit = (*paragraph)->edit();
            auto* object = doc::object_at_mut(edit, at->off);
            auto& ruby = std::get<Ruby>(object->value);
            ruby.ruby = reading;
            if (align)
                ruby.align = *align;
            // Solves the raise relation for the offset, using the old size, so it has to run
            // before the new size is stored. With b 10, size 5 and raise 9 the offset is 0; a new
            // size of 10 then gives raise 10 and the offset is still 0.
            const float kept_offset = ruby.raise - b * 0.8F - ruby.size * 0.2F;
            if (size)
                ruby.size = *size;
            ruby.raise = clamp_finite(ruby.size * 0.2F + b * 0.8F + offset.value_or(kept_offset), 0, kMaxSize);
            ruby.base_size = b;
            // Selects exactly the anchor, the range form phonetic_guide_at_selection accepts, so
            // the state returned next describes this guide.
            session.selection = Selection{*at, doc::Pos{at->story, at->path, at->off + kAnchorBytes}};
            return phonetic_guide_state(session);
        }
        // An empty reading text puts the base text back where the guide stood.
        const std::string base = existing->base;
        // A copy, like the base text above, because delete_range is about to change the paragraph
        // they come from.
        const doc::CharProps props = props_at(**paragraph, at->off);
        const doc::Pos end{at->story, at->path, at->off + kAnchorBytes};
        auto removed = doc::delete_range(session.document, *at, end);
        if (!removed)
            return tl::make_unexpected(command_error_from_doc(std::move(removed.error())));
        auto after = doc::insert_text_at(session.document, *removed, base, props);
        if (!after)
            return tl::make_unexpected(command_error_from_doc(std::move(after.error())));
        // The restored text is left selected, ready for a new guide to be set over it.
        session.selection = Selection{*removed, *after};
        return phonetic_guide_state(session);
    }
    if (reading.empty())
        return tl::make_unexpected(CommandError::failed("no phonetic guide at the selection"));
    const auto [start, end] = selection_range(session.selection);
    if (!(start.story == end.story) || start.path != end.path || start.off == end.off)
        return tl::make_unexpected(
            CommandError::failed("select the text, within one paragraph, to set a phonetic guide over"));
    const doc::Paragraph* paragraph = doc::paragraph_at(session.document, start.story, start.path);
    if (!paragraph)
        return tl::make_unexpected(CommandError::failed("no paragraph at the selection"));
    const std::string_view text = paragraph->text();
    std::string base;
    // Offsets past the end or in the middle of a character leave `base` empty, and the plain-text
    // check below then refuses the selection.
    if (end.off <= text.size() && base::utf8::floor_boundary(text, start.off) == start.off &&
        base::utf8::floor_boundary(text, end.off) == end.off)
        base = std::string(text.substr(start.off, end.off - start.off));
    std::size_t chars = 0;
    // Starts out false for an empty base, so that case needs no error of its own.
    bool plain = !base.empty();
    for (std::size_t at = 0; at < base.size();) {
        const auto decoded = base::utf8::decode(base, at);
        plain = plain && !excluded(decoded.scalar);
        ++chars;
        at += std::max<std::size_t>(decoded.length, 1);
    }
    if (!plain)
        return tl::make_unexpected(
            CommandError::failed("a phonetic guide goes over plain text (no objects, tabs or breaks)"));
    if (chars > kMaxChars)
        return tl::make_unexpected(CommandError::failed("a phonetic guide covers at most " + std::to_string(kMaxChars) +
                                                        " characters"));
    // Properties and font size are both taken before the deletion, while the selected run still
    // exists.
    const doc::CharProps props = props_at(*paragraph, start.off);
    const float b = base_font_size_at(session, start);
    Ruby ruby;
    ruby.base = base;
    ruby.ruby = reading;
    // Half the whole-point base size, at least 1: a base of 10.5 gives 5, and a base of 1 gives 1
    // instead of 0.5. phonetic_guide_state offers the same figure.
    ruby.size = size.value_or(std::max(std::floor(b) * 0.5F, 1.0F));
    ruby.align = align.value_or(doc::RubyAlign::Center);
    // With b 10.5, size 5 and no offset this is 1 + 8.4 = 9.4. A large negative offset stops at 0.
    ruby.raise = clamp_finite(ruby.size * 0.2F + offset.value_or(0) + b * 0.8F, 0, kMaxSize);
    ruby.base_size = b;
    auto removed = doc::delete_range(session.document, start, end);
    if (!removed)
        return tl::make_unexpected(command_error_from_doc(std::move(removed.error())));
    auto after = doc::insert_object_at(session.document, *removed, doc::InlineObject{std::move(ruby)}, props);
    if (!after)
        return tl::make_unexpected(command_error_from_doc(std::move(after.error())));
    session.selection = Selection{*removed, *after};
    return phonetic_guide_state(session);
}

constexpr CommandTraits kFormatting{.column_block = ColumnBlockUse::OwnWork, .protection = ProtectionClass::Formatting};

// The other members only count when ruby is given.
constexpr ParamSpec kPhoneticParams[] = {
    {.name = "ruby", .type = ParamType::Any, .description = "the reading, a text or null; left out, the dialog opens"},
    {.name = "align", .type = ParamType::Enum, .choices = kAlignNames,
     .description = "how the reading lines up over its base"},
    {.name = "size", .type = ParamType::Number, .min = 1, .max = kMaxSize, .description = "the reading's size in points"},
    {.name = "offset", .type = ParamType::Number, .min = -kMaxSize, .max = kMaxSize,
     .description = "points the reading rises by beyond the usual"},
};

// The alignment names are spelled out again in the parameter text, so a change to kAlignNames has
// to be made here too.
constexpr std::array kPhoneticCommands = {
    CommandSpec{"format.phonetic", "Phonetic Guide", "Home › Font", "",
                R"({"ruby"?: string | null, "align"?: "center|distributeLetter|distributeSpace|left|right|rightVertical", "size"?: number, "offset"?: number})",
                always_available, set_phonetic_guide, true, kFormatting, declare_params(kPhoneticParams)},
};

}

json::Value phonetic_guide_state(const Session& session)
{
    if (const auto at = phonetic_guide_at_selection(session)) {
        const doc::Paragraph* paragraph = doc::paragraph_at(session.document, at->story, at->path);
        // Dereferenced without a check because phonetic_guide_at_selection has just found both the
        // paragraph and the guide at this position.
        const Ruby& ruby = *ruby_at(*paragraph, at->off);
        const float b = ruby.base_size > 0 ? ruby.base_size : base_font_size_at(session, *at);
        return json::Value::object({{"base", json::Value(ruby.base)},
                                    {"ruby", json::Value(ruby.ruby)},
                                    {"align", json::Value(kAlignNames[static_cast<std::size_t>(ruby.align)])},
                                    {"size", number_or_null(ruby.size)},
                                    {"offset", number_or_null(round_tenth(ruby.raise - b * 0.8F - ruby.size * 0.2F))},
                                    {"existing", json::Value(true)}});
    }
    const auto [start, end] = selection_range(session.selection);
    // Cleaned and cut to the limit for display. It stays empty when the selection runs across
    // paragraphs, which the command would refuse.
    std::string base;
    if (start.story == end.story && start.path == end.path)
        base = visible_prefix(selected_text(session), kMaxChars);
    const float b = base_font_size_at(session, start);
    return json::Value::object({{"base", json::Value(base)},
                                {"ruby", json::Value("")},
                                {"align", json::Value("center")},
                                {"size", json::Value(std::max(std::floor(b) * 0.5F, 1.0F))},
                                {"offset", json::Value(0.0)},
                                {"existing", json::Value(false)}});
}

std::span<const CommandSpec> phonetic_guide_commands() { return kPhoneticCommands; }

}
