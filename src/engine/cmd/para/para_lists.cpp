/*
 * Puts paragraphs into lists, takes them out, moves them between levels and edits the list
 * definitions behind them. A paragraph holds just a list id and a level; the id names an instance
 * in the document's numbering, which points to a definition that several instances may share. The
 * handlers therefore find or create an instance before they write its id into paragraphs, and a
 * changed definition is followed by new stamps for the paragraphs that depend on it. List id 0
 * stands for no list. level_to_json and apply_level_params are the two directions of one JSON
 * form.
 */
#include "engine/cmd/para/para_lists.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/edit/builders.h"
#include "doc/lists/list_label.h"
#include "doc/props/bounds.h"
#include "doc/props/prop_values.h"
#include "doc/props/resolve.h"
#include "doc/story.h"
#include "doc/styles/style_sheet.h"
#include "engine/cmd/para/lists.h"
#include "engine/cmd/para/para.h"
#include "engine/cmd/routines.h"
#include "engine/param_spec.h"
#include "engine/params.h"
#include "engine/session.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace calvera::engine {

namespace {

using Kind = doc::ListKind::Tag;

constexpr std::size_t kMaxLevelText = 64;
constexpr std::size_t kMaxLevelFont = 64;
constexpr std::size_t kMaxLinkedStyle = 253;
constexpr std::size_t kMaxListName = 64;
// Caps the start of a level in list.define; the numbering commands use the larger
// kMaxNumberingValue.
constexpr std::uint32_t kMaxLevelStart = 32767;
constexpr std::uint32_t kMaxNumberingValue = 100000;
constexpr float kMaxPosition = doc::kMaxLength;
constexpr std::uint8_t kLastLevel = doc::kListLevels - 1;

// Looks at direct numbering only. A reference with id 0 is set but means no list, so testing the
// optional alone isn't enough.
bool in_list(const doc::ParaProps& props) { return props.numbering && props.numbering->num != 0; }

bool is_bullet_kind(doc::ListKind kind) { return kind.tag == Kind::Bullet || kind.tag == Kind::CustomBullet; }

doc::Level first_default_level(doc::ListKind kind) { return doc::default_list_levels(kind, 0, 1).front(); }

// The first level of a list matches a kind when both are bullets or both numbers; a kind named in
// the parameters must also have the same level text.
bool first_level_matches(const doc::Numbering& numbering, std::uint32_t num, doc::ListKind kind, bool named)
{
    // A reference to a list or level that doesn't exist matches nothing.
    const doc::Level* first = list_level(numbering, num, 0);
    if (!first || (first->format == doc::NumFormat::Bullet) != is_bullet_kind(kind))
        return false;
    // Without a name any number format will do: the plain numbering command counts a list of roman
    // numerals as its own and so can take it off.
    return !named || first->text == first_default_level(kind).text;
}

// Direct indents would cover those of the level, in points as well as in characters, so all four
// go.
void unset_list_indents(doc::ParaProps& props)
{
    props.indentLeft.reset();
    props.indentFirst.reset();
    props.indentLeftChars.reset();
    props.indentFirstChars.reset();
}

// Joining a list: the level's own indents apply, and a plain paragraph takes the list style.
void join_list(doc::ParaProps& props, std::uint32_t num)
{
    // A paragraph that changes from one list to another keeps its level; one from outside starts
    // at level 0.
    const std::uint8_t level = in_list(props) ? props.numbering->level : 0;
    props.numbering = doc::NumRef{num, level};
    unset_list_indents(props);
    // A style other than Normal is kept, so a numbered heading stays a heading.
    if (!props.style || props.style.view() == "Normal")
        props.style = "ListParagraph";
}

void leave_list_props(doc::ParaProps& props)
{
    // An explicit id 0 instead of a reset: caret_list_id falls back to the style's numbering when
    // the paragraph has no reference, so a reset would let a list from the style show again.
    props.numbering = doc::NumRef{0, 0};
    unset_list_indents(props);
    if (props.style && props.style.view() == "ListParagraph")
        props.style = {};
}

// Decides in this order: `off` takes the paragraphs out; a selection that already matches
// throughout is taken out too; otherwise it joins the list of the paragraph just before it, a like
// bullet list elsewhere in the document, or a new list.
[[nodiscard]] Result<json::Value> apply_list(Session& session, const json::Value& params, doc::ListKind kind)
{
    const auto name = param_str(params, "kind");
    // A name that can't be parsed leaves the command's own kind in force, yet it still counts as
    // named in the comparisons below.
    if (name) {
        if (const auto parsed = doc::parse_list_kind(*name))
            kind = *parsed;
    }
    if (param_bool(params, "off") == std::optional(true))
        return update_selected_paragraphs(session, leave_list_props);

    const auto story = session.selection.focus.story;
    const auto paths = paragraphs_to_update(session);
    const auto& numbering = *session.document.numbering;
    // One paragraph outside a matching list is enough to turn the toggle into a join. An empty
    // selection must not pass as a match, hence the start value.
    bool all_match = !paths.empty();
    for (const auto& path : paths) {
        const auto* paragraph = doc::paragraph_at(session.document, story, path);
        if (!paragraph || !in_list(paragraph->props()) ||
            !first_level_matches(numbering, paragraph->props().numbering->num, kind, name.has_value())) {
            all_match = false;
            break;
        }
    }
    if (all_match)
        return update_selected_paragraphs(session, leave_list_props);

    // Continuing the list right above makes the selection its next items instead of a second list
    // that starts again.
    std::optional<std::uint32_t> chosen;
    const auto [start, end] = selection_range(session.selection);
    if (const auto before = doc::prev_paragraph_path(session.document, start.story, start.path)) {
        const auto* paragraph = doc::paragraph_at(session.document, start.story, *before);
        if (paragraph && in_list(paragraph->props()) &&
            first_level_matches(numbering, paragraph->props().numbering->num, kind, name.has_value()))
            chosen = paragraph->props().numbering->num;
    }
    // Bullets of one kind share a list across the document; a new numbered list starts at 1.
    if (!chosen && is_bullet_kind(kind))
        chosen = find_list_like(numbering, first_default_level(kind));
    // All levels are created at once, so the paragraphs can be indented later without the
    // definition having to grow.
    if (!chosen)
        chosen = add_list(session.document, doc::default_list_levels(kind, 0, doc::kListLevels));
    const std::uint32_t num = *chosen;
    return update_selected_paragraphs(session, [num](doc::ParaProps& props) { join_list(props, num); });
}

// The id of a new list instance on the same definition as `num`, with its level overrides; none
// when there is no such instance.
std::optional<std::uint32_t> duplicate_num(doc::Document& document, std::uint32_t num)
{
    const auto& nums = document.numbering->nums;
    const auto found = std::find_if(nums.begin(), nums.end(), [num](const doc::Num& n) { return n.id == num; });
    if (found == nums.end())
        return std::nullopt;
    // Copied before make_mut and push_back, either of which may move the instances that `found`
    // points into.
    doc::Num copy = *found;
    // One above the largest id: 1, 2 and 7 give 8, and the gap isn't filled.
    std::uint32_t id = 1;
    for (const auto& n : nums)
        id = std::max(id, n.id + 1);
    copy.id = id;
    document.numbering.make_mut().nums.push_back(std::move(copy));
    return id;
}

// The id has to exist, since the search result is dereferenced unchecked: callers pass one from
// duplicate_num or one that has_num has confirmed. The reference is good until the list of
// instances changes.
doc::Num& num_mut(doc::Document& document, std::uint32_t id)
{
    auto& nums = document.numbering.make_mut().nums;
    return *std::find_if(nums.begin(), nums.end(), [id](const doc::Num& n) { return n.id == id; });
}

enum class EndOfRun : std::uint8_t {
    AtOtherParagraph,     // the first paragraph not in the old list ends the run
    AtNonEmptyParagraph,  // other lists are skipped, empty paragraphs too; text outside a list ends it
};

// Moves the paragraphs from the focus on that belong to list `from` into list `to`.
[[nodiscard]] Result<void> move_following_paragraphs(Session& session, std::uint32_t from, std::uint32_t to,
                                                     EndOfRun rule)
{
    const auto& focus = session.selection.focus;
    for (const auto& path : doc::story_paragraph_paths(session.document, focus.story)) {
        // Skips what lies before the focus; the focus paragraph itself is moved.
        if (doc::path_less(path, focus.path))
            continue;
        auto* paragraph = TRY(doc::paragraph_mut_at(session.document, focus.story, path));
        const auto& props = paragraph->props();
        if (props.numbering && props.numbering->num == from) {
            // Kept aside before edit(), because `props` refers to the paragraph that is about to
            // change.
            const std::uint8_t level = props.numbering->level;
            paragraph->edit().props().numbering = doc::NumRef{to, level};
            continue;
        }
        // Take an item of the old list, an empty paragraph, an item of another list, another old
        // item and then plain text. This rule stops at the empty paragraph; the other one also
        // moves the second old item and stops at the text.
        if (rule == EndOfRun::AtOtherParagraph)
            break;
        if (in_list(props))
            continue;
        if (!paragraph->text().empty())
            break;
    }
    return {};
}

// Direct numbering only; caret_list_id is the lookup that also asks the style.
std::optional<doc::NumRef> focus_list(const Session& session)
{
    const auto& focus = session.selection.focus;
    const auto* paragraph = doc::paragraph_at(session.document, focus.story, focus.path);
    if (!paragraph || !in_list(paragraph->props()))
        return std::nullopt;
    return paragraph->props().numbering;
}

struct SplitList {
    doc::NumRef ref;     // the focus paragraph's list and level
    std::uint32_t fresh; // a new list on the same definition, for the paragraphs from the focus on
};

// Only adds the new instance: the paragraphs still point to the old list until
// move_following_paragraphs has run, and the caller sets the start overrides on `fresh`.
[[nodiscard]] Result<SplitList> split_focus_list(Session& session)
{
    const auto ref = focus_list(session);
    if (!ref)
        return tl::make_unexpected(CommandError::failed("not in a numbered list"));
    const auto fresh = duplicate_num(session.document, ref->num);
    if (!fresh)
        return tl::make_unexpected(CommandError::failed("bad list"));
    return SplitList{*ref, *fresh};
}

// Step 1 goes in and -1 goes out. List items change their level, other paragraphs move to the next
// tab position.
template <int step>
[[nodiscard]] Result<json::Value> indent_step(Session& session)
{
    // At least 1, as the interval is a divisor below.
    const float tab = std::max(session.document.settings->defaultTab, 1.0F);
    const auto [start, end] = selection_range(session.selection);
    const auto& sheet = *session.document.styles;
    for (const auto& path : paragraphs_to_update(session)) {
        if (!doc::paragraph_at(session.document, start.story, path))
            continue;
        auto* paragraph = TRY(doc::paragraph_mut_at(session.document, start.story, path));
        // The resolved indent, so a first step starts from what the style gives and not from 0.
        const float left = doc::resolve_para_style(sheet, paragraph->props()).indentLeft;
        auto edit = paragraph->edit();
        auto& props = edit.props();
        if (in_list(props)) {
            auto& level = props.numbering->level;
            // Computed as int: at level 0 a step out gives -1, which clamps to 0, where the
            // unsigned byte would wrap round to 255.
            level = step > 0 ? static_cast<std::uint8_t>(std::min<int>(level + 1, kLastLevel))
                             : static_cast<std::uint8_t>(std::max<int>(level - 1, 0));
            continue;
        }
        // With tabs of 36, an indent of 40 goes in to 72 and out to 36, and one of exactly 36 goes
        // to 72 or 0. Out from 0 stays at 0.
        props.indentLeft = step > 0 ? (std::floor(left / tab) + 1) * tab : std::max((std::ceil(left / tab) - 1) * tab, 0.0F);
        // An explicit 0, not a reset, so a character-based indent of the style isn't inherited
        // beside the new value.
        props.indentLeftChars = 0.0F;
    }
    return selection_to_json(session);
}

// The start value of the numbering commands: whole numbers up to 100000, anything unusable 1.
std::uint32_t numbering_value(const json::Value& params, std::string_view key)
{
    const auto* value = params.get(key);
    if (!value || !value->is_number())
        return 1;
    // Capped in 64 bits before the cast, so that a huge number ends at 100000 rather than wrapping
    // round to a small one.
    if (const auto whole = value->as_u64())
        return static_cast<std::uint32_t>(std::min<std::uint64_t>(*whole, kMaxNumberingValue));
    const auto number = value->as_f64();
    if (!number || !std::isfinite(*number) || *number < 0)
        return 1;
    return static_cast<std::uint32_t>(std::min(std::trunc(*number), static_cast<double>(kMaxNumberingValue)));
}

// A list id from a parameter: a whole number, or a finite non-negative number truncated, capped at
// the largest id.
std::optional<std::uint32_t> list_id_param(const json::Value& params)
{
    const auto* value = params.get("num");
    // An unusable value counts as not given: list.define then makes a new list and list.get takes
    // the caret's.
    if (!value || !value->is_number())
        return std::nullopt;
    if (const auto whole = value->as_u64())
        return static_cast<std::uint32_t>(std::min<std::uint64_t>(*whole, std::numeric_limits<std::uint32_t>::max()));
    const auto number = value->as_f64();
    if (!number || !std::isfinite(*number) || *number < 0)
        return std::nullopt;
    // The cap comes first because converting a double beyond the target's range is undefined.
    return static_cast<std::uint32_t>(
        std::min(std::trunc(*number), static_cast<double>(std::numeric_limits<std::uint32_t>::max())));
}

// Stops at the first missing level, so index and level number agree and the result may be shorter
// than kListLevels.
std::vector<doc::Level> effective_levels(const doc::Numbering& numbering, std::uint32_t num)
{
    std::vector<doc::Level> levels;
    for (std::uint8_t i = 0; i < doc::kListLevels; ++i) {
        const doc::Level* level = list_level(numbering, num, i);
        if (!level)
            break;
        levels.push_back(*level);
    }
    return levels;
}

bool has_num(const doc::Numbering& numbering, std::uint32_t id)
{
    return id != 0 && std::any_of(numbering.nums.begin(), numbering.nums.end(),
                                  [id](const doc::Num& n) { return n.id == id; });
}

// Gives every paragraph of every story that the predicate picks a new stamp, so layout renumbers it.
[[nodiscard]] Result<void> renew_matching_paragraphs(Session& session,
                                                     const std::function<bool(const doc::ParaProps&)>& pick)
{
    // The numbering is shared by the whole document, so the body alone isn't enough: the parts can
    // hold items of the same list.
    std::vector<doc::StoryRef> stories{doc::StoryRef::body()};
    for (const auto& [id, part] : *session.document.parts)
        stories.push_back(doc::StoryRef::part(id));
    for (const auto story : stories) {
        for (const auto& path : doc::story_paragraph_paths(session.document, story)) {
            // Tested through the read-only lookup, so that paragraphs the predicate rejects aren't
            // opened for writing.
            const auto* paragraph = doc::paragraph_at(session.document, story, path);
            if (!paragraph || !pick(paragraph->props()))
                continue;
            // Opening an edit without changing anything is what renews the stamp.
            auto* writable = TRY(doc::paragraph_mut_at(session.document, story, path));
            (void)writable->edit();
        }
    }
    return {};
}

std::string cut_chars(std::string_view text, std::size_t count) { return doc::take_chars(text, count); }

bool blank(std::string_view text) { return base::trim_whitespace(text).empty(); }

float clamp_position(float value) { return std::clamp(value, -kMaxPosition, kMaxPosition); }

std::optional<float> finite_member(const json::Value& entry, std::string_view key)
{
    const auto* value = entry.get(key);
    if (!value || !value->is_number())
        return std::nullopt;
    const auto number = value->as_f64();
    // Tested as float: 1e300 is finite as a double but not once narrowed.
    if (!number || !std::isfinite(static_cast<float>(*number)))
        return std::nullopt;
    return static_cast<float>(*number);
}

// --- Handlers ----------------------------------------------------------------------------------------

[[nodiscard]] Result<json::Value> define_multilevel_list(Session& session, const json::Value& params)
{
    // Edits a list in place when `num` is given and otherwise adds one, then links the level
    // styles, then numbers the selection. The later steps use the id settled by the first.
    const auto* levels_param = params.get("levels");
    const auto* entries = levels_param ? levels_param->as_array() : nullptr;
    if (!entries)
        return tl::make_unexpected(CommandError::bad_params("`levels` (array) is required"));
    const auto target = list_id_param(params);
    // Checked before anything changes; num_mut further down relies on it.
    if (target && !has_num(*session.document.numbering, *target))
        return tl::make_unexpected(CommandError::bad_params("no such list"));

    auto levels = target ? effective_levels(*session.document.numbering, *target)
                         : doc::default_list_levels(doc::ListKind{Kind::Number}, 0, doc::kListLevels);
    // Entries are matched by position: with null first and an object second, the first level stays
    // as it is and the second changes. Entries past the last level are dropped.
    for (std::size_t j = 0; j < levels.size() && j < entries->size(); ++j) {
        if ((*entries)[j].is_object())
            levels[j] = apply_level_params(std::move(levels[j]), static_cast<std::uint8_t>(j), (*entries)[j]);
    }
    base::OptStr name;
    // A blank name counts as none, so an edited list keeps the name it has.
    if (const auto text = param_str(params, "name"); text && !blank(*text))
        name = cut_chars(*text, kMaxListName);

    std::uint32_t num = 0;
    if (target) {
        num = *target;
        auto& numbering = session.document.numbering.make_mut();
        auto& instance = num_mut(session.document, num);
        // The edited levels move into the shared definition, so this instance's own overrides have
        // to go or they would cover the new values.
        instance.levelOverrides.clear();
        const std::uint32_t abstract_id = instance.abstractId;
        for (auto& abstract : numbering.abstracts) {
            if (abstract.id != abstract_id)
                continue;
            abstract.levels = levels;
            if (name)
                abstract.name = name;
        }
        // With lists 3 and 5 on one definition, editing 3 also changes 5, so the paragraphs of
        // both need new stamps.
        std::vector<std::uint32_t> sharing;
        for (const auto& n : numbering.nums) {
            if (n.abstractId == abstract_id)
                sharing.push_back(n.id);
        }
        TRY(renew_matching_paragraphs(session, [&sharing](const doc::ParaProps& props) {
            return props.numbering && std::find(sharing.begin(), sharing.end(), props.numbering->num) != sharing.end();
        }));
    } else {
        num = add_list(session.document, levels, name);
    }

    std::vector<std::string> linked;
    // Also runs for styles that the base levels already had, so such a style now points to this
    // list.
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (!levels[i].style)
            continue;
        const auto text = levels[i].style.view();
        const auto* style = doc::style_by_id(*session.document.styles, text);
        // The id is copied because make_mut may replace the sheet that `style` points into. A
        // style the sheet doesn't have matches nothing in the loop below.
        const std::string id = style ? style->id : std::string(text);
        auto& sheet = session.document.styles.make_mut();
        for (auto& entry : sheet.styles) {
            if (entry.id == id) {
                entry.para.numbering = doc::NumRef{num, static_cast<std::uint8_t>(i)};
                linked.push_back(id);
            }
        }
    }
    // These paragraphs get their number through the style and may have no reference of their own,
    // so the stamps renewed above don't cover them.
    if (!linked.empty()) {
        TRY(renew_matching_paragraphs(session, [&linked](const doc::ParaProps& props) {
            return props.style && std::find(linked.begin(), linked.end(), props.style.view()) != linked.end();
        }));
    }

    if (param_bool(params, "apply") != std::optional(false))
        TRY(update_selected_paragraphs(session, [num](doc::ParaProps& props) { join_list(props, num); }));
    auto result = selection_to_json(session);
    result.set("num", json::Value(num));
    return result;
}

[[nodiscard]] Result<json::Value> list_definition(Session& session, const json::Value& params)
{
    std::optional<std::uint32_t> num = list_id_param(params);
    if (!num)
        num = caret_list_id(session);
    if (!num)
        return tl::make_unexpected(CommandError::failed("not in a list"));
    // Also catches a paragraph whose reference leads to a list that doesn't exist.
    if (!has_num(*session.document.numbering, *num))
        return tl::make_unexpected(CommandError::bad_params("no such list"));
    auto levels = json::Value::array();
    for (const auto& level : effective_levels(*session.document.numbering, *num))
        levels.push(level_to_json(level));
    return json::Value::object({{"num", json::Value(*num)}, {"levels", std::move(levels)}});
}

[[nodiscard]] Result<json::Value> set_numbering_value(Session& session, const json::Value& params)
{
    const std::uint32_t value = numbering_value(params, "value");
    const auto [ref, fresh] = TRY(split_focus_list(session));
    // Replaces the overrides copied with the instance. With the caret on level 1 and a value of 5,
    // level 1 starts at 5 and the others have no start override.
    num_mut(session.document, fresh).startOverrides = {{ref.level, value}};
    TRY(move_following_paragraphs(session, ref.num, fresh, EndOfRun::AtOtherParagraph));
    return selection_to_json(session);
}

constexpr std::string_view kDefaultDefinedBullet = "\u2605";

[[nodiscard]] Result<json::Value> define_bullet(Session& session, const json::Value& params)
{
    // The bullet command runs in this command's own undo step, so one Undo takes the bullet away.
    const auto given = param_str(params, "char");
    // The character goes in as the `kind`, so apply_list decides as it does for the bullet
    // command, including taking the bullet off. Other parameters aren't passed on.
    return para_bullets(session, json::Value::object({{"kind", std::string(given.value_or(kDefaultDefinedBullet))}}));
}

[[nodiscard]] Result<json::Value> define_number(Session& session, const json::Value& params)
{
    const auto format = param_str(params, "format");
    const auto text = param_str(params, "text");
    // A new list is added on each call, even when a like one exists; the parameters shape the
    // first level and the deeper ones keep their defaults.
    auto levels = doc::default_list_levels(doc::ListKind{Kind::Number}, 0, doc::kListLevels);
    levels[0].format = format ? doc::numformat_from_name(*format) : doc::NumFormat::Decimal;
    levels[0].text = text ? cut_chars(*text, kMaxLevelText) : std::string("%1.");
    levels[0].start = numbering_value(params, "start");
    const std::uint32_t num = add_list(session.document, std::move(levels));
    // Sets level 0 and ListParagraph whatever the paragraph had before, where join_list would keep
    // the level and a style of its own.
    return update_selected_paragraphs(session, [num](doc::ParaProps& props) {
        props.numbering = doc::NumRef{num, 0};
        props.style = "ListParagraph";
    });
}

constexpr std::string_view kDefineParams =
    R"({"levels": [{"format"?: "decimal|lowerLetter|upperLetter|lowerRoman|upperRoman|decimalZero|ordinal|bullet|none", "text"?: "%1.%2." (%n = level n's number; the bullet character for bullet), "start"?: n, "restartAfter"?: 0-8 (0 = never; omit = the level above), "style"?: paragraph style linked to the level | null, "align"?: "left|center|right", "alignedAt"?: pt, "indentAt"?: pt, "follow"?: "tab|space|nothing", "tabAt"?: pt | null, "font"?: string | null, "bold"?: bool, "italic"?: bool, "color"?: "RRGGBB" | null, "legal"?: bool}, …] (index = level, up to 9; fields left out keep the base list's), "num"?: list id to change in place (default: a new list), "apply"?: bool (default true: number the selected paragraphs), "name"?: string})";

constexpr ParamSpec kDefineList[] = {
    {.name = "levels", .type = ParamType::Array, .required = true,
     .description = "one entry a level, up to 9; fields left out keep the base list's"},
    {.name = "num", .type = ParamType::Count, .description = "the list to change in place; left out, a new list"},
    {.name = "apply", .type = ParamType::Boolean, .fallback = "true", .description = "number the selected paragraphs"},
    {.name = "name", .type = ParamType::String},
};
constexpr ParamSpec kGetList[] = {
    {.name = "num", .type = ParamType::Count, .description = "the list; left out, the caret's"}};
// Anything but a usable number starts at 1.
constexpr ParamSpec kNumberingValueList[] = {
    {.name = "value", .type = ParamType::Count, .fallback = "1", .max = kMaxNumberingValue}};
constexpr ParamSpec kDefineBulletList[] = {
    {.name = "char", .type = ParamType::String, .fallback = "\"\u2605\"", .description = "the bullet character"}};
constexpr ParamSpec kDefineNumberList[] = {
    {.name = "format", .type = ParamType::String, .fallback = "\"decimal\"",
     .description = "a number format: decimal, upperRoman, lowerLetter, …"},
    {.name = "text", .type = ParamType::String, .fallback = "\"%1.\"", .description = "%1 stands for the number"},
    {.name = "start", .type = ParamType::Count, .fallback = "1", .max = kMaxNumberingValue},
};

constexpr CommandTraits kFormatting{.protection = ProtectionClass::Formatting};

// list.get is the entry that changes nothing, hence its false flag and empty traits.
constexpr std::array kListCommands = {
    CommandSpec{"list.define", "Define New Multilevel List", "Home › Paragraph › Multilevel List", "", kDefineParams,
                always_available, define_multilevel_list, true, kFormatting, declare_params(kDefineList)},
    CommandSpec{"list.get", "List Definition", "Home › Paragraph › Multilevel List", "",
                R"({"num"?: list id (default: the caret's list)} → {"num", "levels": [as list.define]})",
                always_available, list_definition, false, {}, declare_params(kGetList)},
};

constexpr CommandTraits kNumberingFormatting{.column_block = ColumnBlockUse::OwnWork, .protection = ProtectionClass::Formatting};

constexpr std::array kNumberingToolCommands = {
    CommandSpec{"para.setNumberingValue", "Set Numbering Value", "Home › Paragraph › Numbering", "",
                R"({"value"?: n (default 1, at most 100000)})", always_available, set_numbering_value, true,
                kNumberingFormatting, declare_params(kNumberingValueList)},
    CommandSpec{"para.defineBullet", "Define New Bullet", "Home › Paragraph › Bullets", "", R"({"char"?: string (default ★)})",
                always_available, define_bullet, true, kNumberingFormatting, declare_params(kDefineBulletList)},
    CommandSpec{"para.defineNumber", "Define New Number Format", "Home › Paragraph › Numbering", "",
                R"({"format"?: "decimal|upperRoman|lowerLetter…", "text"?: "%1.", "start"?: n})", always_available,
                define_number, true, kNumberingFormatting, declare_params(kDefineNumberList)},
};

}

Result<json::Value> para_indent(Session& session, const json::Value&) { return indent_step<1>(session); }
Result<json::Value> para_outdent(Session& session, const json::Value&) { return indent_step<-1>(session); }

// The kind given here is a default that a parsed `kind` parameter overrides; the numbering and
// multilevel commands work alike.
Result<json::Value> para_bullets(Session& session, const json::Value& params)
{
    return apply_list(session, params, doc::ListKind{Kind::Bullet});
}

Result<json::Value> para_numbering(Session& session, const json::Value& params)
{
    return apply_list(session, params, doc::ListKind{Kind::Number});
}

Result<json::Value> para_multilevel(Session& session, const json::Value& params)
{
    return apply_list(session, params, doc::ListKind{Kind::Legal});
}

Result<json::Value> para_list_level(Session& session, const json::Value& params)
{
    const auto level = param_u64(params, "level");
    // A missing level means 0, and one past the end means the last level. The cap precedes the
    // cast, as 256 would become 0 in a byte.
    const auto stored = static_cast<std::uint8_t>(std::min<std::uint64_t>(level.value_or(0), kLastLevel));
    return update_selected_paragraphs(session, [stored](doc::ParaProps& props) {
        // Paragraphs without a reference aren't drawn into a list by this.
        if (props.numbering)
            props.numbering->level = stored;
    });
}

Result<json::Value> para_restart_numbering(Session& session, const json::Value&)
{
    const auto [ref, fresh] = TRY(split_focus_list(session));
    // A start override on every level makes the new list count again from its start values,
    // although its counters belong to the same definition as the old one.
    std::vector<std::pair<std::uint8_t, std::uint32_t>> starts;
    // Asks the old list, which `fresh` was copied from, and leaves out levels that it doesn't
    // have.
    for (std::uint8_t i = 0; i < doc::kListLevels; ++i) {
        if (const doc::Level* level = list_level(*session.document.numbering, ref.num, i))
            starts.emplace_back(i, level->start);
    }
    num_mut(session.document, fresh).startOverrides = std::move(starts);
    // Goes on past empty paragraphs and other lists, so items further down follow the restart;
    // setting a value stops sooner.
    TRY(move_following_paragraphs(session, ref.num, fresh, EndOfRun::AtNonEmptyParagraph));
    return selection_to_json(session);
}

// `bullet` and `numbered` describe the paragraph's own level, but `multilevel` is judged from all
// levels of the list.
ListLevelInfo numbering_level_info(const doc::Numbering& numbering, std::optional<doc::NumRef> ref)
{
    if (!ref || ref->num == 0)
        return {};
    const doc::Level* own = list_level(numbering, ref->num, ref->level);
    if (!own)
        return {};
    ListLevelInfo info;
    info.bullet = own->format == doc::NumFormat::Bullet;
    info.numbered = !info.bullet;
    for (std::uint8_t i = 0; i < doc::kListLevels && !info.multilevel; ++i) {
        const doc::Level* level = list_level(numbering, ref->num, i);
        if (!level)
            continue;
        if (level->legal) {
            info.multilevel = true;
            break;
        }
        const auto& text = level->text;
        for (std::size_t at = text.find('%'); at != std::string::npos && at + 1 < text.size();
             at = text.find('%', at + 1)) {
            const char digit = text[at + 1];
            // A level whose text shows another level's number makes the list multilevel. At index
            // 1 the own digit is 2, so `%1.%2.` qualifies by its %1; `%1.` at index 0 doesn't.
            if (digit >= '0' && digit <= '9' && digit != static_cast<char>('1' + i)) {
                info.multilevel = true;
                break;
            }
        }
    }
    return info;
}

// Reports what the style itself sets, unresolved. A key is left out when the property isn't set,
// so a false stays distinct from nothing said.
json::Value style_format_summary(const doc::Style& style)
{
    auto out = json::Value::object();
    const auto& chr = style.chr;
    const auto& para = style.para;
    if (chr.font)
        out.set("font", json::Value(std::string(chr.font.view())));
    if (chr.size)
        out.set("size", finite_or_null(*chr.size));
    if (chr.bold)
        out.set("bold", json::Value(*chr.bold));
    if (chr.italic)
        out.set("italic", json::Value(*chr.italic));
    if (chr.caps)
        out.set("caps", json::Value(*chr.caps));
    if (chr.smallCaps)
        out.set("smallCaps", json::Value(*chr.smallCaps));
    if (chr.color) {
        if (const auto rgb = chr.color->explicit_rgb())
            out.set("color", json::Value(doc::rgb_to_hex(*rgb)));
    }
    if (para.align)
        out.set("align", json::Value(std::string(json::enum_name(*para.align))));
    if (para.spaceBefore)
        out.set("spaceBefore", finite_or_null(*para.spaceBefore));
    if (para.spaceAfter)
        out.set("spaceAfter", finite_or_null(*para.spaceAfter));
    if (para.indentLeft)
        out.set("indentLeft", finite_or_null(*para.indentLeft));
    // Under the other rules the value is no multiple of the line height, so it isn't reported
    // under this key.
    if (para.lineSpacing && para.lineSpacing->rule == doc::LineRule::Multiple)
        out.set("lineSpacing", finite_or_null(para.lineSpacing->value));
    return out;
}

json::Value level_to_json(const doc::Level& level)
{
    auto out = json::Value::object();
    out.set("format", json::Value(std::string(doc::numformat_name(level.format))));
    out.set("text", json::Value(level.text));
    out.set("start", json::Value(level.start));
    // 0 says never, null the default of restarting after the level above, and another number a
    // chosen level.
    if (!level.restart)
        out.set("restartAfter", json::Value(0));
    else if (level.restartAfter)
        out.set("restartAfter", json::Value(*level.restartAfter));
    else
        out.set("restartAfter", json::Value());
    out.set("style", level.style ? json::Value(std::string(level.style.view())) : json::Value());
    out.set("align", json::Value(level.align == doc::ParaAlign::Center  ? "center"
                                 : level.align == doc::ParaAlign::Right ? "right"
                                                                        : "left"));
    // The number starts to the left of the text by the hanging part: an indent of 36 with 18
    // hanging is aligned at 18.
    const float aligned_at = level.indent - level.hanging;
    out.set("alignedAt", finite_or_null(aligned_at));
    out.set("indentAt", finite_or_null(level.indent));
    out.set("follow", json::Value(std::string(json::enum_name(level.suffix))));
    out.set("tabAt", level.tab ? finite_or_null(*level.tab) : json::Value());
    out.set("font", level.chr.font ? json::Value(std::string(level.chr.font.view())) : json::Value());
    out.set("bold", json::Value(level.chr.bold.value_or(false)));
    out.set("italic", json::Value(level.chr.italic.value_or(false)));
    std::optional<doc::Rgb> color = level.chr.color ? level.chr.color->explicit_rgb() : std::nullopt;
    out.set("color", color ? json::Value(doc::rgb_to_hex(*color)) : json::Value());
    out.set("legal", json::Value(level.legal));
    return out;
}

// Works on a copy and returns it. A field that is absent or has an unusable value mostly leaves
// the level as it was; null removes an optional setting.
doc::Level apply_level_params(doc::Level level, std::uint8_t index, const json::Value& entry)
{
    if (const auto format = param_str(entry, "format"))
        level.format = doc::numformat_from_name(*format);
    if (const auto text = param_str(entry, "text"))
        level.text = cut_chars(*text, kMaxLevelText);
    // 40000 is stored as 32767 and 2.9 as 2; a negative start is ignored.
    if (const auto start = finite_member(entry, "start"); start && *start >= 0)
        level.start = static_cast<std::uint32_t>(std::min(std::trunc(*start), static_cast<float>(kMaxLevelStart)));
    if (const auto* restart = entry.get("restartAfter")) {
        if (restart->is_null()) {
            level.restart = true;
            level.restartAfter.reset();
        } else if (const auto after = restart->as_u64()) {
            if (*after == 0) {
                level.restart = false;
                level.restartAfter.reset();
            } else {
                // Capped before the cast, as 300 would become 44 in a byte.
                const auto capped = static_cast<std::uint8_t>(std::min<std::uint64_t>(*after, kLastLevel));
                level.restart = true;
                // The parameter counts levels from 1 and `index` from 0, so equal values name the
                // level directly above, which is the default. At index 2 a 2 is stored as no
                // choice and a 1 as 1.
                level.restartAfter = capped == index ? std::nullopt : std::optional(capped);
            }
        }
    }
    if (const auto* style = entry.get("style")) {
        if (style->is_null()) {
            level.style = {};
        } else if (const auto text = style->as_string()) {
            level.style = text->empty() ? base::OptStr() : base::OptStr(cut_chars(*text, kMaxLinkedStyle));
        }
    }
    if (const auto align = param_str(entry, "align")) {
        level.align = *align == "center"  ? doc::ParaAlign::Center
                      : *align == "right" ? doc::ParaAlign::Right
                                          : doc::ParaAlign::Left;
    }
    // Taken before the indent changes, so that moving the text alone leaves the number in place:
    // indent 36 and hanging 18 with `indentAt` 54 keep 18 and end with a hanging of 36.
    const float aligned_at = finite_member(entry, "alignedAt").transform(clamp_position).value_or(level.indent - level.hanging);
    if (const auto indent = finite_member(entry, "indentAt"))
        level.indent = clamp_position(*indent);
    level.hanging = level.indent - aligned_at;
    if (const auto follow = param_str(entry, "follow")) {
        level.suffix = *follow == "nothing" ? doc::LevelSuffix::Nothing
                       : *follow == "space" ? doc::LevelSuffix::Space
                                            : doc::LevelSuffix::Tab;
    }
    if (const auto* tab = entry.get("tabAt")) {
        // Null removes the tab, whereas a value that is no finite number keeps the old one.
        if (tab->is_null())
            level.tab.reset();
        else if (const auto at = finite_member(entry, "tabAt"))
            level.tab = clamp_position(*at);
    }
    if (const auto* font = entry.get("font")) {
        if (font->is_null()) {
            level.chr.font = {};
        } else if (const auto text = font->as_string()) {
            level.chr.font = blank(*text) ? base::OptStr() : base::OptStr(cut_chars(*text, kMaxLevelFont));
        }
    }
    if (const auto bold = param_bool(entry, "bold"))
        level.chr.bold = *bold;
    if (const auto italic = param_bool(entry, "italic"))
        level.chr.italic = *italic;
    if (const auto legal = param_bool(entry, "legal"))
        level.legal = *legal;
    if (const auto* color = entry.get("color")) {
        if (color->is_null()) {
            level.chr.color.reset();
        } else if (const auto text = color->as_string()) {
            // A colour that can't be parsed keeps the old one instead of clearing it.
            if (const auto parsed = doc::parse_color_lenient(*text))
                level.chr.color = *parsed;
        }
    }
    return level;
}

std::optional<std::uint32_t> caret_list_id(const Session& session)
{
    const auto& focus = session.selection.focus;
    const auto* paragraph = doc::paragraph_at(session.document, focus.story, focus.path);
    if (!paragraph)
        return std::nullopt;
    std::optional<doc::NumRef> ref = paragraph->props().numbering;
    // A direct reference, even one with id 0, is final. Without one the style is asked, through
    // properties that hold nothing but the style.
    if (!ref) {
        doc::ParaProps style_only;
        style_only.style = paragraph->props().style;
        ref = doc::resolve_para_style(*session.document.styles, style_only).numbering;
    }
    if (!ref || ref->num == 0)
        return std::nullopt;
    return ref->num;
}

// The tables are static, so the spans stay valid for the whole run.
std::span<const CommandSpec> list_commands() { return kListCommands; }
std::span<const CommandSpec> numbering_tool_commands() { return kNumberingToolCommands; }

}
