/*
 * Judges a command against the document's protection before it runs. `check_protection` goes from
 * the narrow rules to the broad ones: exemption, control locks, locked styles and formatting, then
 * the protection mode. Where the mode leaves room for edits in certain places, the answer is
 * `EditableRegions`, and the outcome has to be compared once the command has run. The permission
 * ranges that the answer depends on are collected afresh from the markers in the text at each
 * call.
 */
#include "engine/protection.h"

#include "engine/protection_internal.h"

#include "base/utf8.h"
#include "doc/construct.h"
#include "doc/control.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "doc/styles/style_sheet.h"
#include "engine/session.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <variant>

namespace calvera::engine {

namespace protection_detail {

std::vector<doc::StoryRef> stories_in_order(const doc::Document& document)
{
    std::vector<doc::StoryRef> stories{doc::StoryRef::body()};
    for (const auto& entry : *document.parts)
        stories.push_back(doc::StoryRef::part(entry.first));
    return stories;
}

}

using protection_detail::kObjectChar;
using protection_detail::stories_in_order;

namespace {

CommandError refuse(std::string_view id, std::string_view text)
{
    std::string message(id);
    message += ": ";
    message += text;
    return CommandError::not_available(std::move(message));
}

// The style a style-applying command names; none when it names none and the general formatting
// rules decide.
std::optional<std::string_view> applied_style(const CommandSpec& spec, const json::Value& params)
{
    // None from a `StyleFromParams` command sends `check_protection` on to `formatting_command`,
    // which counts that class as formatting, so leaving out the style does not avoid the rule.
    switch (spec.traits.protection) {
    case ProtectionClass::StyleFromParams:
        if (const auto* object = params.as_object()) {
            if (const auto* style = object->get("style"); style && style->is_string())
                return std::string_view(style->str());
        }
        return std::nullopt;
    case ProtectionClass::FixedStyle:
        return spec.traits.style;
    default:
        return std::nullopt;
    }
}

// Ids match exactly, names without regard to ASCII case.
bool style_locked(const doc::Document& document, std::string_view style)
{
    // A match that is not locked does not end the search, since another style may carry the same
    // word as its name. A style the sheet does not hold counts as not locked.
    for (const auto& candidate : document.styles->styles) {
        if (candidate.locked && (candidate.id == style || base::equals_ignore_ascii_case(candidate.name, style)))
            return true;
    }
    return false;
}

bool formatting_command(const CommandSpec& spec)
{
    return spec.traits.protection == ProtectionClass::Formatting ||
           spec.traits.protection == ProtectionClass::StyleFromParams;
}

}

std::vector<PermissionRange> permission_ranges(const doc::Document& document)
{
    std::vector<PermissionRange> ranges;
    for (const doc::StoryRef story : stories_in_order(document)) {
        // Indexes into `ranges` of the starts still waiting for an end. Indexes stay valid when
        // `push_back` moves the elements, where pointers would not. The list is new for each
        // story, so a range can span paragraphs but not stories.
        std::vector<std::size_t> open;
        for (const doc::BlockPath& path : doc::story_paragraph_paths(document, story)) {
            const doc::Paragraph* paragraph = doc::paragraph_at(document, story, path);
            if (!paragraph)
                continue;
            const std::string& text = paragraph->text();
            const auto& objects = paragraph->objects();
            // The nth object character in the text belongs to `objects[n]`, so `index` has to
            // advance with every one found, whatever kind of object it is.
            std::size_t index = 0;
            for (std::size_t at = text.find(kObjectChar); at != std::string::npos && index < objects.size();
                 at = text.find(kObjectChar, at + kObjectChar.size()), ++index) {
                const auto& value = objects[index].value;
                if (const auto* start = std::get_if<doc::InlineObject::PermStart>(&value)) {
                    // Offsets count bytes and the object character takes three: a marker at 1
                    // gives a range starting at 4. The end begins as the same place and is moved
                    // when the matching marker turns up.
                    const doc::Pos after{story, path, at + kObjectChar.size()};
                    ranges.push_back(PermissionRange{start->group, start->editor, after, after, start->id});
                    open.push_back(ranges.size() - 1);
                } else if (const auto* end = std::get_if<doc::InlineObject::PermEnd>(&value)) {
                    // The latest open start with this id wins. Ranges may overlap without nesting:
                    // start 1, start 2, end 1, end 2 closes both correctly.
                    const auto found = std::find_if(open.rbegin(), open.rend(),
                                                    [&](std::size_t i) { return ranges[i].id == end->id; });
                    if (found == open.rend())
                        continue;
                    ranges[*found].end = doc::Pos{story, path, at};
                    // `base()` of a reverse iterator points one element further on, hence the
                    // `next`: with 4, 7, 9 open and 7 found, this erases 7 and not 9.
                    open.erase(std::next(found).base());
                }
            }
        }
    }
    return ranges;
}

bool user_may_edit(const PermissionRange& range, std::string_view author)
{
    if (doc::is_everyone_group(range.group))
        return true;
    // The test for an empty editor keeps a range that names nobody from matching an empty author.
    return !range.editor.empty() && base::equals_ignore_ascii_case(range.editor, base::trim_whitespace(author));
}

bool user_has_editable_range(const Session& session)
{
    const auto ranges = permission_ranges(session.document);
    return std::any_of(ranges.begin(), ranges.end(),
                       [&](const PermissionRange& range) { return user_may_edit(range, session.author); });
}

Result<AfterCheck> check_protection(const Session& session, const CommandSpec& spec, const json::Value& params)
{
    const std::string_view id = spec.id;
    const auto& settings = *session.document.settings;
    if (!settings.protection)
        return AfterCheck::None;
    const ProtectionClass kind = spec.traits.protection;
    if (kind == ProtectionClass::Exempt)
        return AfterCheck::None;
    if (kind == ProtectionClass::ControlProperties) {
        // The presence of either key is enough for a refusal, whatever its value. This comes
        // before the mode is looked at, so it holds in every mode.
        if (const auto* object = params.as_object(); object && (object->contains("lockEdit") || object->contains("lockDelete")))
            return tl::make_unexpected(refuse(id, "stop protection before changing a content control's locks"));
    }

    // Stands apart from the mode: a command that passes here still has to pass the mode's own rule
    // below.
    if (settings.protectFormatting) {
        if (const auto style = applied_style(spec, params)) {
            if (style_locked(session.document, *style))
                return tl::make_unexpected(refuse(id, "the style " + std::string(*style) + " is locked in this document"));
        } else if (formatting_command(spec)) {
            return tl::make_unexpected(refuse(id, "formatting is limited to the document's styles"));
        }
    }

    const std::string_view mode = *settings.protection;
    if (mode == "readOnly") {
        if (user_has_editable_range(session))
            return AfterCheck::EditableRegions;
        return tl::make_unexpected(refuse(id, "the document is protected (read only)"));
    }
    // Comment commands run without a later comparison; others need a range open to the author.
    if (mode == "comments") {
        if (kind == ProtectionClass::Comment)
            return AfterCheck::None;
        if (user_has_editable_range(session))
            return AfterCheck::EditableRegions;
        return tl::make_unexpected(refuse(id, "only comments are allowed in this document"));
    }
    if (mode == "forms") {
        // Form filling looks at editable controls and not at permission ranges, as the later
        // comparison does.
        if (doc::editable_control_count(session.document) != 0)
            return AfterCheck::EditableRegions;
        return tl::make_unexpected(refuse(id, "the document is protected (read only)"));
    }
    return AfterCheck::None;
}

}
