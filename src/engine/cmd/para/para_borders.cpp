/*
 * Turns the JSON parameters of the border, tab stop, East Asian typography and direct property
 * commands into edits of the selected paragraphs. The handlers first read and check their
 * parameters, so a refused value leaves the document as it was, and then mostly pass a lambda to
 * update_selected_paragraphs. para_set walks the paragraphs itself, because sides of the page can
 * be mapped to stored sides only once the direction of the paragraph at hand is resolved. Styles
 * are consulted to clear inherited tab stops, to find that direction and to report the typography
 * flags.
 */
#include "engine/cmd/para/para_borders.h"

#include "base/try.h"
#include "doc/props/bounds.h"
#include "doc/props/overlay.h"
#include "doc/props/prop_values.h"
#include "doc/props/props_fields.h"
#include "doc/props/resolve.h"
#include "doc/story.h"
#include "docx/ooxml_words.h"
#include "engine/cmd/para/para.h"
#include "engine/cmd/routines.h"
#include "engine/params.h"
#include "engine/session.h"
#include "json/reader.h"
#include "json/record_io.h"
#include "jsonform/instances.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace calvera::engine {
namespace {

// The `kind` names of the Borders button and menu, in the order the parameter text lists them.
enum class BorderKind : std::uint8_t { Bottom, Top, Left, Right, None, All, Outside, Inside, HorizontalLine };

}
}

namespace calvera::json {

// para_borders turns the checked enum back into one of these names and apply_border_kind compares
// it with string literals, so a spelling changed here must be changed there too.
template <>
struct Enum<engine::BorderKind> {
    static constexpr std::array<std::string_view, 9> names = {"bottom", "top",     "left",   "right",         "none",
                                                              "all",    "outside", "inside", "horizontalLine"};
};

}

namespace calvera::engine {

namespace {

constexpr std::size_t kMaxTabStops = 64;
constexpr float kMaxTabPos = doc::kMaxLength;
// Stops less than this far apart count as the same stop: 72.3 replaces 72, while 72.5 stands
// beside it.
constexpr float kSameTabPos = 0.5F;
constexpr float kMinBorderWidth = 0.25F;
constexpr float kMaxBorderWidth = 6;
constexpr float kDefaultBorderWidth = 0.5F;
constexpr float kHorizontalLineWidth = 1.5F;
constexpr float kParaBorderSpace = 1;
constexpr float kParaBorderSideSpace = 4;
constexpr float kMinDefaultTab = 1;
constexpr float kMaxDefaultTab = doc::kMaxLength;
constexpr float kMaxIndent = doc::kMaxLength;

CommandError bad(std::string text) { return CommandError::bad_params(std::move(text)); }

// A given width is clamped, not refused: 0 becomes 0.25 and 10 becomes 6. A zero width therefore
// can't switch a side off.
float border_width(const json::Value& params)
{
    const auto width = param_f32(params, "width");
    return width ? std::clamp(*width, kMinBorderWidth, kMaxBorderWidth) : kDefaultBorderWidth;
}

[[nodiscard]] Result<doc::BorderStyle> border_style(const json::Value& params)
{
    const auto style = TRY(param_enum<doc::BorderStyle>(params, "style", docx::find_border_style));
    return style.value_or(doc::BorderStyle::Single);
}

std::optional<doc::Rgb> border_color(const json::Value& params)
{
    const auto color = param_str(params, "color");
    return color ? doc::parse_color(*color) : std::nullopt;
}

// A stored side with style None or no width counts as absent, so toggling such a side draws it.
bool visible(const std::optional<doc::Border>& side)
{
    return side && side->style != doc::BorderStyle::None && side->width > 0;
}

std::array<std::optional<doc::Border>*, 6> sides_of(doc::Borders& borders)
{
    return {&borders.top, &borders.left, &borders.bottom, &borders.right, &borders.between, &borders.inside_v};
}

// Top, left, bottom and right toggle: a visible side goes, an absent or invisible one takes the
// spec. The groups overwrite without looking at what was there. horizontalLine has no branch,
// since para_borders deals with it earlier.
void apply_border_kind(doc::Borders& borders, std::string_view kind, const doc::Border& spec)
{
    auto toggle = [&spec](std::optional<doc::Border>& side) { side = visible(side) ? std::nullopt : std::optional(spec); };
    if (kind == "all") {
        for (auto* side : sides_of(borders))
            *side = spec;
    } else if (kind == "outside") {
        borders.top = borders.left = borders.bottom = borders.right = spec;
    } else if (kind == "inside") {
        borders.between = spec;
    } else if (kind == "top") {
        toggle(borders.top);
    } else if (kind == "left") {
        toggle(borders.left);
    } else if (kind == "bottom") {
        toggle(borders.bottom);
    } else if (kind == "right") {
        toggle(borders.right);
    } else if (kind == "none") {
        borders = {};
    }
    // Once the last visible side is gone, leftovers such as a side with style None are dropped
    // too.
    auto all = sides_of(borders);
    if (std::none_of(all.begin(), all.end(), [](const auto* side) { return visible(*side); }))
        borders = {};
}

template <typename T>
[[nodiscard]] tl::expected<T, json::Error> read_model_value(const json::Value& value)
{
    json::TreeReader reader(value);
    T out{};
    if (auto read = json::read_into(reader, out); !read)
        return tl::make_unexpected(read.error());
    return out;
}

// A list of tab stops: none when absent or null; BadParams for anything unusable.
[[nodiscard]] Result<std::optional<std::vector<doc::TabStop>>> read_tab_list(const json::Value& params,
                                                                              std::string_view key)
{
    const auto* value = params.get(key);
    // Absent and null both mean no list, which para_tabs keeps apart from an empty one: an empty
    // `tabs` wipes the paragraph's own stops, a missing one leaves them.
    if (!value || value->is_null())
        return std::optional<std::vector<doc::TabStop>>();
    const std::string name(key);
    if (!value->is_array())
        return tl::make_unexpected(bad("`" + name + "`: expected a list of tab stops"));
    auto read = read_model_value<std::vector<doc::TabStop>>(*value);
    if (!read)
        return tl::make_unexpected(bad("`" + name + "`: " + read.error().message()));
    if (read->size() > kMaxTabStops)
        return tl::make_unexpected(bad("at most " + std::to_string(kMaxTabStops) + " tab stops"));
    for (const auto& stop : *read) {
        // The finite check also protects the sort in para_tabs, whose comparison gives no
        // consistent order with NaN.
        if (!std::isfinite(stop.pos) || std::abs(stop.pos) > kMaxTabPos)
            return tl::make_unexpected(bad("tab positions are points within ±1584"));
    }
    return std::optional(std::move(*read));
}

[[nodiscard]] Result<std::vector<float>> read_clear_list(const json::Value& params)
{
    const auto* value = params.get("clear");
    if (!value || value->is_null())
        return std::vector<float>();
    if (!value->is_array())
        return tl::make_unexpected(bad("`clear`: expected a list of positions"));
    auto read = read_model_value<std::vector<float>>(*value);
    if (!read)
        return tl::make_unexpected(bad("`clear`: " + read.error().message()));
    if (read->size() > kMaxTabStops ||
        std::any_of(read->begin(), read->end(), [](float x) { return !std::isfinite(x); }))
        return tl::make_unexpected(bad("`clear` is at most " + std::to_string(kMaxTabStops) + " positions in points"));
    return std::move(*read);
}

void remove_near(std::vector<doc::TabStop>& stops, float pos)
{
    std::erase_if(stops, [pos](const doc::TabStop& stop) { return std::abs(stop.pos - pos) < kSameTabPos; });
}

bool near_any(const std::vector<doc::TabStop>& stops, float pos)
{
    return std::any_of(stops.begin(), stops.end(),
                       [pos](const doc::TabStop& stop) { return std::abs(stop.pos - pos) < kSameTabPos; });
}

// The order is shared by index with asian_fields and with the `resolved` array in
// para_asian_typography; a flag moved in one of them alone would be read or written under
// another's name.
constexpr std::array<std::string_view, 6> kAsianFlags = {"kinsoku",     "wordWrap",   "overflowPunct",
                                                         "topLinePunct", "autoSpaceDE", "autoSpaceDN"};

std::array<std::optional<bool>*, 6> asian_fields(doc::ParaProps& props)
{
    return {&props.kinsoku, &props.wordWrap, &props.overflowPunct, &props.topLinePunct, &props.autoSpaceDE,
            &props.autoSpaceDN};
}

}

// Builds the whole set from nothing: a side that is missing, null or false stays off. With an
// empty object for top and a width of 10 for left, top gets a single line of 0.5 at `space` and
// left one of 6 at `side_space`.
Result<doc::Borders> read_border_sides(const json::Value& sides, float space, float side_space)
{
    if (!sides.is_object())
        return tl::make_unexpected(bad("`sides` is an object"));
    doc::Borders out;
    const std::array<std::pair<std::string_view, std::optional<doc::Border>*>, 5> members = {{
        {"top", &out.top},
        {"left", &out.left},
        {"bottom", &out.bottom},
        {"right", &out.right},
        {"between", &out.between},
    }};
    for (const auto& [key, side] : members) {
        const auto* member = sides.get(key);
        if (!member || !member->is_object())
            continue;
        const bool edge = key == "left" || key == "right";
        *side = doc::Border{TRY(border_style(*member)), border_width(*member), border_color(*member),
                            edge ? side_space : space};
    }
    return out;
}

Result<json::Value> para_borders(Session& session, const json::Value& params)
{
    // `sides` wins over `kind`, which isn't even read then, and the given set replaces the old
    // borders without toggling.
    if (const auto* sides = params.get("sides")) {
        const auto borders = TRY(read_border_sides(*sides, kParaBorderSpace, kParaBorderSideSpace));
        return update_selected_paragraphs(session, [&borders](doc::ParaProps& props) { props.borders = borders; });
    }
    const std::string kind(json::enum_name(TRY(param_enum<BorderKind>(params, "kind")).value_or(BorderKind::Bottom)));
    doc::Border spec{TRY(border_style(params)), border_width(params), border_color(params),
                     kind == "left" || kind == "right" ? kParaBorderSideSpace : kParaBorderSpace};
    // The line isn't a toggle: asked for twice, it stays. It drops the other sides and fixes width
    // and distance, while style and colour still come from the parameters.
    if (kind == "horizontalLine") {
        spec.width = kHorizontalLineWidth;
        spec.space = kParaBorderSpace;
        return update_selected_paragraphs(session, [&spec](doc::ParaProps& props) {
            doc::Borders line;
            line.bottom = spec;
            props.borders = line;
        });
    }
    // The toggle is decided paragraph by paragraph from direct borders. With `bottom` on a mixed
    // selection, those that have the line lose it and the others gain it.
    return update_selected_paragraphs(session, [&spec, &kind](doc::ParaProps& props) {
        doc::Borders borders = props.borders ? *props.borders : doc::Borders{};
        apply_border_kind(borders, kind, spec);
        props.borders = borders;
    });
}

Result<json::Value> para_asian_typography(Session& session, const json::Value& params)
{
    std::array<std::optional<bool>, 6> given;
    bool any = false;
    for (std::size_t i = 0; i < kAsianFlags.size(); ++i) {
        given[i] = param_bool(params, kAsianFlags[i]);
        any = any || given[i].has_value();
    }
    auto result = selection_to_json(session);
    if (any) {
        result = TRY(update_selected_paragraphs(session, [&given](doc::ParaProps& props) {
            const auto fields = asian_fields(props);
            for (std::size_t i = 0; i < fields.size(); ++i) {
                if (given[i])
                    *fields[i] = given[i];
            }
        }));
    }
    // Read after the edit, so the answer shows the new state as resolved, not an echo of the
    // parameters.
    const auto format = caret_para_format(session);
    const std::array<bool, 6> resolved = {format.kinsoku,      format.wordWrap,    format.overflowPunct,
                                          format.topLinePunct, format.autoSpaceDe, format.autoSpaceDn};
    auto flags = json::Value::object();
    for (std::size_t i = 0; i < kAsianFlags.size(); ++i)
        flags.set(std::string(kAsianFlags[i]), json::Value(resolved[i]));
    result.set("asianTypography", std::move(flags));
    return result;
}

// For a paragraph the order is: start from `tabs` or its own stops, then `clearAll`, `clear` and
// `set`, then sort and cut. A later step wins, so `clear` and `set` at 72 together leave the new
// stop.
Result<json::Value> para_tabs(Session& session, const json::Value& params)
{
    const auto tabs = TRY(read_tab_list(params, "tabs"));
    const auto set = TRY(read_tab_list(params, "set"));
    const auto clear = TRY(read_clear_list(params));
    const bool clear_all = param_bool(params, "clearAll") == std::optional(true);
    // The default interval belongs to the document's settings, not to a paragraph. It is written
    // after the lists have been checked, so a bad list leaves it unchanged.
    if (const auto interval = param_f32(params, "default"))
        session.document.settings.make_mut().defaultTab = std::clamp(*interval, kMinDefaultTab, kMaxDefaultTab);
    const bool edits = tabs || (set && !set->empty()) || !clear.empty() || clear_all;
    if (!edits)
        return selection_to_json(session);

    const doc::StyleSheet sheet = *session.document.styles;
    return update_selected_paragraphs(session, [&](doc::ParaProps& props) {
        // Resolving without the paragraph's own stops gives the ones it inherits. This is done on
        // a copy because the direct stops are still needed as the starting list.
        doc::ParaProps without_stops = props;
        without_stops.tabs.reset();
        const auto inherited = doc::resolve_para_style(sheet, without_stops).tabs;
        std::vector<doc::TabStop> list = tabs ? *tabs : props.tabs.value_or(std::vector<doc::TabStop>{});
        // Leaving an inherited stop out of the direct list wouldn't remove it, so a Clear entry is
        // put at its position.
        if (clear_all) {
            list.clear();
            for (const auto& stop : inherited) {
                remove_near(list, stop.pos);
                list.push_back({stop.pos, doc::TabAlign::Clear, doc::TabLeader::None});
            }
        }
        for (const float x : clear) {
            remove_near(list, x);
            // A direct stop just vanishes, but an inherited one needs a Clear entry: with 72 from
            // the style, clearing 72.2 stores Clear at 72.2.
            if (near_any(inherited, x))
                list.push_back({x, doc::TabAlign::Clear, doc::TabLeader::None});
        }
        if (set) {
            for (const auto& stop : *set) {
                remove_near(list, stop.pos);
                list.push_back(stop);
            }
        }
        std::stable_sort(list.begin(), list.end(),
                         [](const doc::TabStop& a, const doc::TabStop& b) { return a.pos < b.pos; });
        // Cut after sorting, so the stops furthest right go: 60 own stops and 10 new ones
        // elsewhere leave the leftmost 64.
        if (list.size() > kMaxTabStops)
            list.resize(kMaxTabStops);
        props.tabs = std::move(list);
    });
}

// Lays `props` over the direct properties and then applies `onPage`, whose left and right mean
// sides of the page. Both are parsed before the loop starts to write.
Result<json::Value> para_set(Session& session, const json::Value& params)
{
    static const json::Value kNull;
    const auto* props_param = params.get("props");
    auto overlay_read = read_model_value<doc::ParaProps>(props_param ? *props_param : kNull);
    if (!overlay_read)
        return tl::make_unexpected(bad(overlay_read.error().message()));
    const doc::ParaProps overlay = std::move(*overlay_read);

    enum class OnPage : std::uint8_t { Left, Right, Other };
    std::optional<std::pair<OnPage, doc::ParaAlign>> align;
    std::optional<float> page_left;
    std::optional<float> page_right;
    if (const auto* on_page = params.get("onPage"); on_page && on_page->is_object()) {
        if (const auto text = param_str(*on_page, "align")) {
            static constexpr std::array<std::pair<std::string_view, std::pair<OnPage, doc::ParaAlign>>, 6> kNames = {{
                {"left", {OnPage::Left, doc::ParaAlign::Left}},
                {"right", {OnPage::Right, doc::ParaAlign::Right}},
                {"center", {OnPage::Other, doc::ParaAlign::Center}},
                {"justify", {OnPage::Other, doc::ParaAlign::Justify}},
                {"both", {OnPage::Other, doc::ParaAlign::Justify}},
                {"distribute", {OnPage::Other, doc::ParaAlign::Distribute}},
            }};
            for (const auto& [name, value] : kNames) {
                if (*text == name)
                    align = value;
            }
            if (!align)
                return tl::make_unexpected(bad("unknown alignment `" + std::string(*text) + "`"));
        }
        auto indent = [&](std::string_view key) {
            return param_f32(*on_page, key).transform([](float v) { return std::clamp(v, -kMaxIndent, kMaxIndent); });
        };
        page_left = indent("left");
        page_right = indent("right");
    }

    const auto story = session.selection.focus.story;
    const auto& sheet = *session.document.styles;
    for (const auto& path : selected_paragraph_refs(session)) {
        const auto* paragraph = doc::paragraph_at(session.document, story, path);
        if (!paragraph)
            continue;
        // The direction is resolved on a copy with the overlay already in it, so a call that
        // switches direction or style has its page sides mapped by the new direction, not the old
        // one.
        doc::ParaProps preview = paragraph->props();
        doc::overlay_para_props(preview, overlay);
        const bool rtl = doc::resolve_para_style(sheet, preview).bidi;
        auto* writable = TRY(doc::paragraph_mut_at(session.document, story, path));
        auto edit = writable->edit();
        auto& props = edit.props();
        doc::overlay_para_props(props, overlay);
        if (overlay.bidi)
            edit.auto_direction() = std::nullopt;
        if (align) {
            // Stored sides follow the reading direction: `left` on the page is stored as Right in
            // a right-to-left paragraph.
            const auto [side, value] = *align;
            props.align = side == OnPage::Left    ? (rtl ? doc::ParaAlign::Right : doc::ParaAlign::Left)
                          : side == OnPage::Right ? (rtl ? doc::ParaAlign::Left : doc::ParaAlign::Right)
                                                  : value;
        }
        // Written after the overlay, so page sides win over indents in `props`. In a right-to-left
        // paragraph a left of 36 goes to indentRight.
        if (page_left)
            (rtl ? props.indentRight : props.indentLeft) = *page_left;
        if (page_right)
            (rtl ? props.indentLeft : props.indentRight) = *page_right;
    }
    return selection_to_json(session);
}

}
