/*
 * Records formatting changes as tracked revisions and puts such changes into words. The document
 * is compared with an earlier state of itself, body and parts alike, and what is found goes into
 * the revision list. For display, the old props stored with a change and the current ones are both
 * written as JSON and compared key by key. The resulting property and value entries become text
 * such as "Formatted: Bold, Font size: 12".
 */
#include "engine/cmd/review/review.h"

#include "base/utf8.h"
#include "doc/format_revisions.h"
#include "doc/props/overlay.h"
#include "engine/cmd/tools/autocorrect.h"
#include "engine/cmd/routines.h"
#include "engine/session.h"
#include "jsonform/props_json.h"

#include <fmt/format.h>
#include <unicode/uchar.h>

#include <cmath>

namespace calvera::engine {

// The command's own trait is needed as well, so a command without records_formatting leaves no
// format revisions even while tracking is on.
bool format_revisions_wanted(const Session& session, const CommandSpec& spec)
{
    return session.document.settings->trackChanges && session.options.markup.trackFormatting &&
           spec.traits.records_formatting;
}

void record_format_revisions(Session& session, const CommandSpec& spec, const doc::Document& before)
{
    if (!format_revisions_wanted(session, spec))
        return;
    // The revision list is copied only once a change is really recorded.
    std::vector<doc::Revision> revisions = *session.document.revisions;
    const std::size_t count = revisions.size();
    doc::FormatRevisionContext context{session.author, utc_now_iso8601(), std::nullopt, &*before.revisions,
                                       &revisions};
    doc::record_story_prop_changes(context, before.body, session.document.body, 0);
    for (const auto& [part_id, old_part] : *before.parts) {
        const auto* now_part = session.document.parts->get(part_id);
        // Blocks are paired by index, so a part whose block count changed is skipped, as is one
        // that is gone. Parts added since `before` are not visited.
        if (!now_part || now_part->blocks.size() != old_part.blocks.size())
            continue;
        bool differs = false;
        // Blocks that still share storage cannot differ, so an untouched part is passed over
        // without calling make_mut.
        for (std::size_t i = 0; i < old_part.blocks.size() && !differs; ++i)
            differs = !old_part.blocks[i].shares_with(now_part->blocks[i]);
        if (!differs)
            continue;
        // Looked up again because now_part gives read access only and was found before make_mut.
        auto& part = *session.document.parts.make_mut().get(part_id);
        doc::record_story_prop_changes(context, old_part.blocks, part.blocks, 0);
    }
    // The size alone would miss an entry rewritten in place, hence the full comparison.
    if (revisions.size() != count || !(revisions == *session.document.revisions))
        session.document.revisions.make_mut() = std::move(revisions);
}

// --- Change lists ------------------------------------------------------------------------------------

namespace {

// Lists new and changed members in the order of `current`, then the removed ones. From {bold:
// true, size: 12} to {size: 14} gives size 14, then bold false. If either value is not an object
// the list is empty.
std::vector<json::Value> change_list(const json::Value& previous, const json::Value& current)
{
    std::vector<json::Value> out;
    const auto* before = previous.as_object();
    const auto* now = current.as_object();
    if (!before || !now)
        return out;
    for (const auto& member : *now) {
        const auto* old_value = before->get(member.key);
        if (!old_value || !(*old_value == member.value))
            out.push_back(json::Value::object({{"prop", member.key}, {"value", member.value}}));
    }
    for (const auto& member : *before) {
        // A removed boolean is reported as false and anything else as null, which
        // describe_prop_change renders as "Not ..." and "(default)".
        if (!now->contains(member.key))
            out.push_back(json::Value::object(
                {{"prop", member.key}, {"value", member.value.is_bool() ? json::Value(false) : json::Value()}}));
    }
    return out;
}

// Both sides pass through the same copy and write functions, so the two JSON objects have the same
// form. Props without a recorded change give an empty list.
template <typename Props, typename Copy, typename Write>
std::vector<json::Value> props_change_list(const Props& props, Copy copy, Write write)
{
    if (!props.fmtChange)
        return {};
    return change_list(write(copy(props.fmtChange->old)), write(copy(props)));
}

// Drops the change record from a copy, so that it cannot turn up as a changed property itself.
template <typename Props>
Props without_change(const Props& props)
{
    Props copy = props;
    copy.fmtChange.reset();
    return copy;
}

}

std::vector<json::Value> char_props_change_list(const doc::CharProps& props)
{
    return props_change_list(props, doc::char_props_formatting, jsonform::char_props_to_json);
}

std::vector<json::Value> para_props_change_list(const doc::ParaProps& props)
{
    return props_change_list(props, doc::para_props_formatting, jsonform::para_props_to_json);
}

std::vector<json::Value> section_props_change_list(const doc::SectionProps& props)
{
    return props_change_list(props, doc::section_format_copy, jsonform::section_props_to_json);
}

std::vector<json::Value> table_props_change_list(const doc::TableProps& props)
{
    return props_change_list(props, without_change<doc::TableProps>, jsonform::table_props_to_json);
}

std::vector<json::Value> row_props_change_list(const doc::RowProps& props)
{
    return props_change_list(props, without_change<doc::RowProps>, jsonform::row_props_to_json);
}

std::vector<json::Value> cell_props_change_list(const doc::CellProps& props)
{
    return props_change_list(props, without_change<doc::CellProps>, jsonform::cell_props_to_json);
}

// Splits a camel-case key at its capitals: "spaceBefore" becomes "Space before". Each capital
// starts a new word, so "allCAPS" becomes "All c a p s".
std::string prop_label(std::string_view key)
{
    const std::string_view head = base::utf8::take_chars(key, 64);
    std::string out;
    for (std::size_t i = 0; i < head.size();) {
        const auto decoded = base::utf8::decode(head, i);
        const std::string_view one = head.substr(i, decoded.length);
        if (i == 0) {
            out += utf8_upper(one);
        } else if (u_isUUppercase(static_cast<UChar32>(decoded.scalar))) {
            out += ' ';
            out += utf8_lower(one);
        } else {
            out += one;
        }
        i += one.size();
    }
    return out;
}

// A true boolean is shown by its label alone and a false one as "Not bold"; a missing or null
// value reads "(default)".
std::string describe_prop_change(const json::Value& entry)
{
    std::string label;
    if (const auto* prop = entry.get("prop"); prop && prop->is_string())
        label = prop_label(prop->str());
    const json::Value* value = entry.get("value");
    if (!value || value->is_null())
        return fmt::format("{}: (default)", label);
    if (value->is_bool())
        return value->boolean() ? label : fmt::format("Not {}", utf8_lower(label));
    if (value->is_number()) {
        double number = *value->as_f64();
        if (!std::isfinite(number))
            number = 0;
        std::string text = fmt::format("{:.2f}", number);
        // The decimal point stops the trimming, so zeros before it survive: "10.00" becomes "10."
        // and then "10", while "1.50" becomes "1.5".
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.')
            text.pop_back();
        return fmt::format("{}: {}", label, text);
    }
    if (value->is_string())
        return fmt::format("{}: {}", label, value->str());
    return fmt::format("{}: {}", label, value->to_compact());
}

// An empty list still gives the bare word "Formatted", so there is a description even when no
// single property can be named.
std::string format_change_description(std::span<const json::Value> entries)
{
    if (entries.empty())
        return "Formatted";
    std::string out = "Formatted: ";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0)
            out += ", ";
        out += describe_prop_change(entries[i]);
    }
    return out;
}

}
