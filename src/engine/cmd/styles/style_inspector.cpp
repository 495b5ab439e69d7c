/*
 * Reports which styles and which direct formatting apply at the start of the selection, and clears
 * one of four formatting levels on request. `inspect_styles` gathers the paragraph and character
 * properties, and `direct_members` tests a written property by resolving it alone over the style
 * and comparing the JSON with the style's own. The pane toggle and the plain inspect command
 * answer with this report. Clearing works over the selected range, while the report looks at its
 * start.
 */
#include "engine/cmd/styles/style_inspector.h"

#include "base/try.h"
#include "doc/edit/edit.h"
#include "doc/paragraph_fields.h"
#include "doc/props/resolve.h"
#include "doc/story.h"
#include "doc/styles/style_sheet_fields.h"
#include "engine/cmd/text/format_char.h"
#include "engine/cmd/styles/resolved_format_json.h"
#include "engine/cmd/routines.h"
#include "engine/params.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "json/reader.h"
#include "json/record_io.h"
#include "jsonform/instances.h"

#include <algorithm>
#include <array>
#include <string>

namespace calvera::engine {

namespace {

// Kept out of the report: list membership and revisions are not formatting the user applied on top
// of a style, and the language, direction and hyperlink of a run belong to its text.
constexpr std::array<std::string_view, 4> kParaKeysLeftOut = {"style", "numbering", "numChange", "fmtChange"};
constexpr std::array<std::string_view, 8> kCharKeysLeftOut = {"style", "lang", "link", "rtl",
                                                              "noProof", "ins", "del", "fmtChange"};

// `clear_formatting_level` switches on the position in this list: 0 to 2 have their own cases and
// 3 falls to the default branch, so the order must stay.
constexpr std::array<std::string_view, 4> kLevels = {"paragraphStyle", "paragraphFormatting", "characterStyle",
                                                     "characterFormatting"};

// Gives nothing when the reader rejects the value. It lets `direct_members` build a record with
// one property set without naming the field.
template <typename T>
std::optional<T> read_back(const json::Value& value)
{
    json::TreeReader reader(value);
    T out{};
    if (!json::read_into(reader, out))
        return std::nullopt;
    return out;
}

// Falls back to the id for a style the sheet lacks. The view points into the sheet or at the
// caller's id, so both have to outlive it.
std::string_view style_name(const Session& session, std::string_view id)
{
    const auto* style = doc::style_by_exact_id(*session.document.styles, id);
    return style ? std::string_view(style->name) : id;
}

// The direct members that change the resolved format: each alone over the style, compared with the
// style alone.
template <typename Props, typename Resolve, std::size_t N>
json::Value direct_members(const Props& direct, const std::array<std::string_view, N>& left_out,
                           const Resolve& resolve)
{
    // What the style gives on its own. `resolve` puts the style in, so the records passed to it
    // need not carry one.
    const json::Value baseline = resolve(Props{});
    auto out = json::Value::array();
    const json::Value written = json::to_tree(direct);
    const auto* members = written.as_object();
    if (!members)
        return out;
    for (const auto& [key, value] : *members) {
        if (value.is_null() || std::find(left_out.begin(), left_out.end(), key) != left_out.end())
            continue;
        auto single = json::Value::object();
        single.set(std::string(key), value);
        const auto alone = read_back<Props>(single);
        // A property that makes no difference is left out: an alignment equal to the style's
        // resolves to the same JSON as the baseline.
        if (!alone || resolve(*alone) == baseline)
            continue;
        out.push(json::Value::object({{"property", std::string(key)}, {"value", value}}));
    }
    return out;
}

// Uses the typing properties at a bare caret or when the selection starts at the paragraph's end,
// else those of the run that holds the first selected byte.
doc::CharProps inspected_char_props(const Session& session, const doc::Pos& start)
{
    if (session.selection.collapsed())
        return typing_char_props(session);
    const auto* paragraph = doc::paragraph_at(session.document, start.story, start.path);
    if (!paragraph || start.off >= paragraph->text().size())
        return typing_char_props(session);
    std::uint64_t end = 0;
    for (const auto& run : paragraph->runs()) {
        // `end` is the offset just past the run. With runs of 5 and 3 bytes and a start at 5, the
        // first gives 5, which is not greater, and the second gives 8, so the second is chosen.
        end += run.len;
        if (end > start.off)
            return *run.props;
    }
    return paragraph->mark();
}

[[nodiscard]] Result<json::Value> toggle_style_inspector(Session& session, const json::Value& params)
{
    const auto value = params.get("value");
    // A boolean sets the pane; a missing value or one of another type flips it.
    const auto given = value ? value->as_bool() : std::nullopt;
    session.view.styleInspector = given.value_or(!session.view.styleInspector);
    auto report = inspect_styles(session);
    report.set("pane", json::Value(session.view.styleInspector));
    return report;
}

[[nodiscard]] Result<json::Value> inspect_styles_command(Session& session, const json::Value&)
{
    return inspect_styles(session);
}

// Checks the level before touching the document. The paragraph levels share the answer at the end,
// while the character levels return what `for_each_selected_paragraph` gives.
[[nodiscard]] Result<json::Value> clear_formatting_level(Session& session, const json::Value& params)
{
    const auto level = TRY(param_str_required(params, "level"));
    const auto found = std::find(kLevels.begin(), kLevels.end(), level);
    if (found == kLevels.end()) {
        std::string names;
        for (const auto name : kLevels)
            names += (names.empty() ? "" : ", ") + std::string(name);
        return tl::make_unexpected(
            CommandError::bad_params("unknown level `" + std::string(level) + "`; expected one of " + names));
    }
    const auto [start, end] = selection_range(session.selection);
    switch (found - kLevels.begin()) {
    case 0:
        if (auto done = doc::edit_para_props_in_range(session.document, start, end,
                                                      [](doc::ParaProps& props) { props.style = {}; });
            !done)
            return tl::make_unexpected(command_error_from_doc(done.error()));
        break;
    case 1:
        if (auto done = doc::edit_para_props_in_range(session.document, start, end,
                                                      [](doc::ParaProps& props) {
                                                          // Starting from fresh properties clears whatever is
                                                          // not copied back, including fields added to
                                                          // `ParaProps` later. The style is a level of its own
                                                          // and numbering is list membership, so both stay.
                                                          doc::ParaProps kept;
                                                          kept.style = props.style;
                                                          kept.numbering = props.numbering;
                                                          props = std::move(kept);
                                                      });
            !done)
            return tl::make_unexpected(command_error_from_doc(done.error()));
        break;
    case 2:
        return for_each_selected_paragraph(session, [](doc::CharProps& props) { props.style = {}; });
    default:
        return for_each_selected_paragraph(session, [](doc::CharProps& props) {
            // The style is a level of its own, and the other members kept belong to the text.
            // Without `ins` and `del`, clearing the formatting would also drop the run's
            // tracked-change marks.
            doc::CharProps kept;
            kept.style = props.style;
            kept.lang = props.lang;
            kept.link = props.link;
            kept.ins = props.ins;
            kept.del = props.del;
            kept.noProof = props.noProof;
            kept.rtl = props.rtl;
            props = std::move(kept);
        });
    }
    return selection_to_json(session);
}

constexpr ParamSpec kInspectorParams[] = {
    {.name = "value", .type = ParamType::Boolean, .description = "show or hide the pane; left out, it toggles"}};
// Repeats `kLevels` for the declared choices; a level added to one has to be added to the other.
constexpr std::string_view kLevelNames[] = {"paragraphStyle", "paragraphFormatting", "characterStyle", "characterFormatting"};
constexpr ParamSpec kClearLevelParams[] = {
    {.name = "level", .type = ParamType::String, .required = true, .choices = kLevelNames}};

// Just the clear command changes the document, so it alone has the true flag and the formatting
// protection class.
constexpr std::array kInspectorCommands = {
    CommandSpec{"styles.inspector", "Style Inspector", "Home › Styles", "Shift+F1",
                R"({"value"?: bool (show/hide the pane)})", always_available, toggle_style_inspector, false, {},
                declare_params(kInspectorParams)},
    CommandSpec{"styles.inspect", "Inspect Styles at Selection", "Home › Styles › Style Inspector", "", "{}",
                always_available, inspect_styles_command, false, {}, kNoParams},
    CommandSpec{"styles.inspectorClear", "Clear Formatting Level", "Home › Styles › Style Inspector", "",
                R"({"level": "paragraphStyle|paragraphFormatting|characterStyle|characterFormatting"})",
                always_available, clear_formatting_level, true,
                CommandTraits{.protection = ProtectionClass::Formatting}, declare_params(kClearLevelParams)},
};

}

// Leaves the session unchanged. With no paragraph at the start it goes on with empty properties,
// which are reported under "Normal".
json::Value inspect_styles(const Session& session)
{
    const auto [start, end] = selection_range(session.selection);
    const auto& sheet = *session.document.styles;
    const auto* paragraph = doc::paragraph_at(session.document, start.story, start.path);
    const doc::ParaProps para = paragraph ? paragraph->props() : doc::ParaProps{};
    const std::string para_style = para.style ? std::string(para.style.view()) : std::string("Normal");
    const auto resolve_para = [&](doc::ParaProps props) {
        // Puts the paragraph's style onto the record, since `direct_members` passes records
        // without one; baseline and trial then differ in one property.
        props.style = base::OptStr(para_style);
        return resolved_para_format_to_json(doc::resolve_para_style(sheet, props));
    };

    const doc::CharProps chr = inspected_char_props(session, start);
    const base::OptStr char_style = chr.style;
    const auto resolve_char = [&](doc::CharProps props) {
        props.style = char_style;
        // The paragraph style goes in too, so a character property counts as direct when it
        // differs from what both styles give together.
        return resolved_char_format_to_json(doc::resolve_char_style(sheet, para_style, nullptr, props));
    };

    auto paragraph_member = json::Value::object();
    paragraph_member.set("style", json::Value(para_style));
    paragraph_member.set("styleName", json::Value(std::string(style_name(session, para_style))));
    paragraph_member.set("direct", direct_members(para, kParaKeysLeftOut, resolve_para));

    auto character_member = json::Value::object();
    character_member.set("style", char_style ? json::Value(std::string(char_style.view())) : json::Value());
    character_member.set("styleName", char_style ? json::Value(std::string(style_name(session, char_style.view())))
                                                 : json::Value());
    character_member.set("direct", direct_members(chr, kCharKeysLeftOut, resolve_char));
    return json::Value::object({{"paragraph", std::move(paragraph_member)}, {"character", std::move(character_member)}});
}

std::span<const CommandSpec> style_inspector_commands() { return kInspectorCommands; }

}
