/*
 * Works out how a legacy form field looks from its form data and, for lists and text boxes, from
 * its stored result. The XML text is first flattened into a list of tags in document order; the
 * look builders then cut out the element for their kind and read settings from the tags inside it.
 * The tags are views into the caller's text, so they must not outlive the call, while the look
 * that is returned owns its strings. Unreadable or absent values fall back to defaults instead of
 * failing.
 */
#include "layout/para/form_fields.h"

#include "doc/props/bounds.h"
#include "layout/para/kept_markup.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace calvera::layout {

namespace {

// The form data gives a check box's size in half-points; a box is 1 point at the least and at most
// the model's largest length.
constexpr float kMinBoxSize = 1;
constexpr float kMaxBoxSize = doc::kMaxLength;
constexpr std::size_t kMaxListEntries = 1000;

// One start or empty tag of the form data: its name without the prefix, its attributes raw.
struct Tag {
    std::string_view name;
    std::string_view attrs;
    bool closing = false;
    bool empty = false;
};

// Both element and attribute names pass through here, so `w:val` and `val` are treated alike.
std::string_view local_name(std::string_view name)
{
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The form data comes from our own XML writer: one element per tag, attribute values in double
// quotes with the five entities escaped. Anything else ends the scan.
std::vector<Tag> scan_tags(std::string_view xml)
{
    std::vector<Tag> tags;
    std::size_t i = 0;
    while (i < xml.size()) {
        const std::size_t open = xml.find('<', i);
        if (open == std::string_view::npos)
            break;
        std::size_t close = open + 1;
        // A `>` inside a quoted value does not end the tag, so `val="a>b"` stays in one piece.
        bool quoted = false;
        while (close < xml.size() && (quoted || xml[close] != '>')) {
            if (xml[close] == '"')
                quoted = !quoted;
            ++close;
        }
        // A tag that is never closed ends the scan; the tags read before it are kept.
        if (close >= xml.size())
            break;
        std::string_view body = xml.substr(open + 1, close - open - 1);
        Tag tag;
        if (!body.empty() && body.front() == '/') {
            tag.closing = true;
            body.remove_prefix(1);
        }
        if (!body.empty() && body.back() == '/') {
            tag.empty = true;
            body.remove_suffix(1);
        }
        const std::size_t space = body.find_first_of(" \t\r\n");
        tag.name = local_name(body.substr(0, space));
        tag.attrs = space == std::string_view::npos ? std::string_view {} : body.substr(space);
        // The XML declaration and comment or doctype marks are dropped, so the later steps see
        // elements only.
        if (!tag.name.empty() && tag.name.front() != '?' && tag.name.front() != '!')
            tags.push_back(tag);
        i = close + 1;
    }
    return tags;
}

// The "val" attribute, whatever its prefix.
std::optional<std::string> val_of(const Tag& tag)
{
    std::string_view rest = tag.attrs;
    while (!rest.empty()) {
        // Each pass takes one attribute and needs `="` with nothing between the two characters.
        // Anything else gives no value, even if a "val" follows later.
        const std::size_t eq = rest.find('=');
        if (eq == std::string_view::npos || eq + 1 >= rest.size() || rest[eq + 1] != '"')
            return std::nullopt;
        std::string_view key = rest.substr(0, eq);
        while (
            !key.empty() && (key.front() == ' ' || key.front() == '\t' || key.front() == '\r' || key.front() == '\n'))
            key.remove_prefix(1);
        const std::size_t end = rest.find('"', eq + 2);
        if (end == std::string_view::npos)
            return std::nullopt;
        if (local_name(key) == "val")
            return unescape_kept_text(rest.substr(eq + 2, end - eq - 2));
        rest.remove_prefix(end + 1);
    }
    return std::nullopt;
}

std::optional<long long> int_of(const Tag& tag)
{
    const auto v = val_of(tag);
    if (!v)
        return std::nullopt;
    long long out = 0;
    const auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), out);
    // The whole value must be a number that fits: "12pt", an empty string and an overflowing value
    // all give none.
    if (ec != std::errc {} || end != v->data() + v->size())
        return std::nullopt;
    return out;
}

// An on-off value: no "val" is on; "0", "false" and "off" are off.
bool on_of(const Tag& tag)
{
    const auto v = val_of(tag);
    return !v || (*v != "0" && *v != "false" && *v != "off");
}

// The tags inside the first element called `name` (its own tag excluded).
std::vector<Tag> inside(const std::vector<Tag>& tags, std::string_view name)
{
    // End tags of nested elements stay in the list, which is why readers of the result test
    // `closing`. If the element's own end tag is missing, everything up to the end of the data
    // counts as inside.
    std::vector<Tag> out;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        if (tags[i].closing || tags[i].name != name)
            continue;
        if (tags[i].empty)
            return out;
        // Counts open elements, starting with the one found, so that a nested element's end tag
        // does not end the search. Empty tags have no end tag and leave the count alone.
        std::size_t depth = 1;
        for (std::size_t k = i + 1; k < tags.size(); ++k) {
            if (tags[k].closing) {
                if (--depth == 0)
                    return out;
            } else if (!tags[k].empty) {
                ++depth;
            }
            out.push_back(tags[k]);
        }
        return out;
    }
    return out;
}

const Tag* first_named(const std::vector<Tag>& tags, std::string_view name)
{
    // The pointer refers into the caller's vector, so that vector must outlive it; a temporary
    // must not be passed.
    for (const auto& t : tags) {
        if (!t.closing && t.name == name)
            return &t;
    }
    return nullptr;
}

FormFieldLook check_box_look(const std::vector<Tag>& tags)
{
    const std::vector<Tag> box = inside(tags, "checkBox");
    bool checked = false;
    // With neither tag present the box stays unchecked, while a bare tag without a value checks
    // it.
    if (const Tag* d = first_named(box, "default"))
        checked = on_of(*d);
    // The current state, when kept, wins over the state the form starts in.
    if (const Tag* c = first_named(box, "checked"))
        checked = on_of(*c);
    FormFieldLook look;
    look.check_box = true;
    look.checked = checked;
    look.text = std::string(checked ? kCheckBoxChecked : kCheckBoxUnchecked);
    const Tag* automatic = first_named(box, "sizeAuto");
    // Automatic sizing wins over an explicit size and leaves `size` empty, which means the size of
    // the field's run.
    if (!(automatic && on_of(*automatic))) {
        if (const Tag* s = first_named(box, "size")) {
            // 20 half-points make a box of 10 points; 1 half-point would be 0.5 and is raised to
            // 1. Zero, negative and unreadable sizes leave the run's size in force.
            if (const auto half_points = int_of(*s); half_points && *half_points > 0)
                look.size
                    = std::clamp(static_cast<float>(*half_points) / doc::kHalfPointsPerPoint, kMinBoxSize, kMaxBoxSize);
        }
    }
    return look;
}

FormFieldLook drop_down_look(const std::vector<Tag>& tags, std::string_view result)
{
    FormFieldLook look;
    // A stored result is shown as it stands, without checking it against the list's entries.
    if (!result.empty()) {
        look.text = std::string(result);
        return look;
    }
    const std::vector<Tag> list = inside(tags, "ddList");
    std::vector<std::string> entries;
    for (const auto& t : list) {
        // An entry without a value is kept as an empty string, so that the indices below still
        // count the right entries.
        if (!t.closing && t.name == "listEntry" && entries.size() < kMaxListEntries)
            entries.push_back(val_of(t).value_or(""));
    }
    if (entries.empty())
        return look;
    // The chosen index replaces the default one, and an unreadable choice keeps the default. With
    // three entries, a default of 1 and a choice of 7, the index is out of range and the first
    // entry is shown, not the default.
    long long index = 0;
    if (const Tag* d = first_named(list, "default"))
        index = int_of(*d).value_or(0);
    if (const Tag* r = first_named(list, "result"))
        index = int_of(*r).value_or(index);
    if (index < 0 || index >= static_cast<long long>(entries.size()))
        index = 0;
    look.text = entries[static_cast<std::size_t>(index)];
    return look;
}

FormFieldLook text_look(const std::vector<Tag>& tags, std::string_view result)
{
    FormFieldLook look;
    if (!result.empty()) {
        look.text = std::string(result);
        return look;
    }
    const std::vector<Tag> input = inside(tags, "textInput");
    // A default that is present but empty counts as none, so the field keeps a visible width.
    if (const Tag* d = first_named(input, "default"); d && val_of(*d) && !val_of(*d)->empty())
        look.text = *val_of(*d);
    else
        look.text = std::string(kEmptyTextFormField);
    return look;
}

}

std::optional<FormFieldLook> form_field_look(std::string_view name, std::string_view result, std::string_view form)
{
    // The names below are compared exactly, so the caller must pass the field's name in upper
    // case.
    const std::vector<Tag> tags = scan_tags(form);
    if (name == "FORMCHECKBOX")
        return check_box_look(tags);
    if (name == "FORMDROPDOWN")
        return drop_down_look(tags, result);
    if (name == "FORMTEXT")
        return text_look(tags, result);
    return std::nullopt;
}

}
