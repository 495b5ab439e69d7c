/*
 * Answers the questions the ribbon and menus ask of the application state: whether a command can
 * run, whether a check mark is set, and what the caret's paragraph looks like. The availability
 * functions end in unavailable_reason, where empty text means the command is available. state_flag
 * resolves a dotted key from the item tables against the selected object, the view, the document
 * or the kept preferences. layout_choice_key works the other way, building such a key from a
 * command and its parameters.
 */
#include "ui/canvas/picture_crop.h"
#include "ui/ribbon/ribbon_internal.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/interface_command.h"

#include "engine/cmd/file/agents.h"
#include "engine/cmd/page/page.h"
#include "engine/cmd/para/para.h"
#include "engine/cmd/para/para_lists.h"
#include "engine/cmd/view/reading_colours.h"
#include "ui/canvas/text_box_link.h"
#include "ui/ribbon/contextual_tabs.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <cfloat>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace calvera::ui {

namespace ribbon_detail {

// Items keep their parameters as JSON text; only a command that looks at them has them read.
std::string_view item_unavailable(const AppState& state, std::string_view id, std::string_view params)
{
    // The text is parsed only for an interface command with a takes test; for other commands the
    // parameters could not change the answer. Text that fails to parse is treated as an empty
    // object.
    const InterfaceCommandSpec* spec = interface_command(id);
    if (!spec || !spec->takes)
        return unavailable_reason(state, id);
    auto parsed = json::parse(params);
    return unavailable_reason(state, id, parsed ? *parsed : json::Value::object());
}

bool item_enabled(const AppState& state, std::string_view id, std::string_view params)
{
    return item_unavailable(state, id, params).empty();
}

}

using namespace ribbon_detail;

bool is_command_enabled(const AppState& state, std::string_view id)
{
    return unavailable_reason(state, id).empty();
}

bool is_entry_enabled(const AppState& state, std::string_view id, const json::Value& params)
{
    return unavailable_reason(state, id, params).empty();
}

bool is_entry_enabled(const AppState& state, std::string_view id, std::string_view params_json)
{
    return item_enabled(state, id, params_json);
}

std::string_view unavailable_reason(const AppState& state, std::string_view id, const json::Value& params)
{
    // The takes test comes first, so parameters the command does not accept are refused even when
    // the command itself could run. Engine commands have no such test here and go straight to the
    // check by id.
    if (const InterfaceCommandSpec* command = interface_command(id); command && command->takes && !command->takes(params))
        return tr_noop("Not available in this version");
    return unavailable_reason(state, id);
}

// Interface commands are looked up before engine commands, so an id known to both is answered by
// the interface. An id found in neither, or asked for while the session has no command table, gets
// the same reason text as one that is not offered.
std::string_view unavailable_reason(const AppState& state, std::string_view id)
{
    if (const InterfaceCommandSpec* command = interface_command(id))
        return interface_command_unavailable(state, *command).value_or(std::string_view());
    const engine::CommandSpec* spec =
        state.session.commands ? engine::command_spec_by_id(*state.session.commands, id) : nullptr;
    if (!spec)
        return tr_noop("Not available in this version");
    // A command without an availability test counts as available once it is found.
    if (spec->availability) {
        if (const engine::AvailabilityReason reason = spec->availability(state.session))
            return *reason;
    }
    return {};
}

// Resolves one key to true or false by trying the prefixes in turn. An unknown key gives false, so
// with a leading ! it gives true.
bool state_flag(const AppState& state, std::string_view key)
{
    // The rest of the key is resolved from the start, so "!view.showMarkup" is true exactly when
    // "view.showMarkup" is false.
    if (key.starts_with('!'))
        return !state_flag(state, key.substr(1));
    // The object lookup goes first and may decline with an empty optional; only then are the tests
    // below tried.
    if (const std::optional<bool> object = object_state_flag(state.session, key))
        return *object;
    if (key == "picture.cropMode")
        return crop_target(state).has_value();
    if (key == "textBox.linkPending")
        return text_box_link_pending(state);
    const engine::ViewState& view = state.session.view;
    // Returns what follows the prefix, or nothing when the key does not start with it:
    // "fit.onePage" with "fit." gives "onePage".
    const auto suffix = [&](std::string_view prefix) -> std::optional<std::string_view> {
        if (!key.starts_with(prefix))
            return std::nullopt;
        return key.substr(prefix.size());
    };
    if (auto flag = suffix("view.")) {
        struct Flag {
            std::string_view name;
            bool engine::ViewState::*member;
        };
        // A new boolean view setting needs a row here before a table can use it as a key. The name
        // is matched exactly, capitals included.
        static constexpr Flag kFlags[] = {
            {"readMode", &engine::ViewState::readMode},
            {"focusMode", &engine::ViewState::focusMode},
            {"ruler", &engine::ViewState::ruler},
            {"gridlines", &engine::ViewState::gridlines},
            {"tableGridlines", &engine::ViewState::tableGridlines},
            {"navPane", &engine::ViewState::navPane},
            {"commentsPane", &engine::ViewState::commentsPane},
            {"accessibilityPane", &engine::ViewState::accessibilityPane},
            {"altTextPane", &engine::ViewState::altTextPane},
            {"multiPage", &engine::ViewState::multiPage},
            {"darkMode", &engine::ViewState::darkMode},
            {"showMarkup", &engine::ViewState::showMarkup},
            {"hideInk", &engine::ViewState::hideInk},
            {"hideWhiteSpace", &engine::ViewState::hideWhiteSpace},
            {"designMode", &engine::ViewState::designMode},
            {"fullScreen", &engine::ViewState::fullScreen},
        };
        for (const Flag& f : kFlags) {
            if (f.name == *flag)
                return view.*f.member;
        }
        // A "view." key missing from the table stops here as false and does not reach the later
        // tests.
        return false;
    }
    if (auto mode = suffix("mode.")) {
        // Reading mode stands over the view it came from, so none of the others shows as current.
        if (view.readMode)
            return false;
        static constexpr std::pair<std::string_view, engine::ViewMode> kModes[] = {
            {"print", engine::ViewMode::Print}, {"web", engine::ViewMode::Web},
            {"draft", engine::ViewMode::Draft}, {"outline", engine::ViewMode::Outline},
            {"plain", engine::ViewMode::Plain},
        };
        for (const auto& [name, value] : kModes) {
            if (name == *mode)
                return view.mode == value;
        }
        return false;
    }
    if (auto irab = suffix("irab.")) {
        const engine::IrabPrefs& prefs = state.session.options.irab;
        static constexpr std::string_view kLayers[] = {"layer.parts", "layer.roles", "layer.both"};
        // The position in kLayers is cast to IrabLayer, so the names must stay in the order of the
        // enum's values.
        for (std::size_t i = 0; i < std::size(kLayers); ++i) {
            if (*irab == kLayers[i])
                return prefs.layer == static_cast<engine::IrabLayer>(i);
        }
        return *irab == "on" ? prefs.on : *irab == "legend" ? prefs.legend : *irab == "panel" && prefs.panel;
    }
    if (auto fit = suffix("fit."))
        return view.fit == *fit;
    if (auto numeral = suffix("numeral."))
        return view.numeral == *numeral;
    if (auto level = suffix("outline.level")) {
        // Level 0 stands for all levels. Otherwise the suffix must be one character, which becomes
        // a number by subtracting '0': "outline.level3" is true while showLevel is 3, and
        // "outline.level12" is false.
        if (*level == "All")
            return view.outline.showLevel == 0;
        return level->size() == 1 && view.outline.showLevel == static_cast<std::uint8_t>((*level)[0] - '0');
    }
    if (key == "outline.showFormatting")
        return !view.outline.hideFormatting;
    if (key == "outline.firstLineOnly")
        return view.outline.firstLineOnly;
    if (key == "document.trackRevisions")
        return state.session.document.settings->trackChanges;
    // One comparison serves both keys: in a left-to-right paragraph rtl is false, so "para.rtl"
    // gives false and "para.ltr" gives true.
    if (key == "para.rtl" || key == "para.ltr")
        return caret_paragraph_state(state.session).rtl == (key == "para.rtl");
    if (auto reading = suffix("reading.")) {
        static constexpr std::pair<std::string_view, engine::ReadingMode> kModes[] = {
            {"off", engine::ReadingMode::Off}, {"auto", engine::ReadingMode::Auto},
            {"custom", engine::ReadingMode::Custom}};
        const engine::ReadingMode mode = engine::reading_colour_pref(state.session.document).mode;
        for (const auto& [name, value] : kModes) {
            if (name == *reading)
                return mode == value;
        }
        return false;
    }
    // The page setup at the caret: what the Layout tab's menus and the menu bar check.
    if (auto orientation = suffix("orientation."))
        return engine::section_at_caret(state.session).landscape == (*orientation == "landscape");
    // The suffix is wrapped in an optional so that a result holding no preset name simply fails to
    // match.
    if (auto margins = suffix("margins."))
        return engine::margins_preset_name(state.session) == std::optional<std::string_view>(*margins);
    if (auto columns = suffix("columns."))
        return engine::columns_state_name(state.session) == std::optional<std::string_view>(*columns);
    if (auto direction = suffix("textDirection."))
        return json::enum_name(engine::text_direction_at_caret(state.session)) == *direction;
    if (auto theme = suffix("theme.")) {
        // With no theme kept, or a value that is not text, the light theme counts as current. The
        // kept name is lowered but the key is not, so keys must be written in lower case.
        const json::Value* kept = state.ui.kept.get("theme");
        const std::string_view name = kept && kept->is_string() ? kept->str() : std::string_view("light");
        return base::to_ascii_lower(name) == *theme;
    }
    if (auto lang = suffix("lang.")) {
        // The JSON must be held in a local, since the pointer taken from it below points into it.
        const json::Value format = engine::formatting_state_json(state.session);
        const json::Value* v = format.get("lang");
        // Both sides are lowered, so "en-us" in the document still matches the key "lang.en-US".
        return v && v->is_string() && base::to_ascii_lower(v->str()) == base::to_ascii_lower(*lang);
    }
    if (auto format_key = suffix("format.")) {
        const json::Value format = engine::formatting_state_json(state.session);
        const json::Value* v = format.get(*format_key);
        // Only a boolean counts; a format field that holds text or a number reads as unchecked.
        return v && v->is_bool() && v->boolean();
    }
    return false;
}

// Gives the state_flag key for a layout choice, so that a caller holding only the command and
// parameters can ask whether it is current. Other commands, and parameters without a usable value,
// give nothing.
std::optional<std::string> layout_choice_key(std::string_view command, const json::Value& params)
{
    const auto text = [&](std::string_view name) -> std::optional<std::string_view> {
        const json::Value* v = params.get(name);
        return v && v->is_string() ? std::optional<std::string_view>(v->str()) : std::nullopt;
    };
    if (command == "layout.margins") {
        if (auto preset = text("preset"))
            return "margins." + std::string(*preset);
    } else if (command == "layout.orientation") {
        if (auto value = text("value"))
            return "orientation." + std::string(*value);
    } else if (command == "layout.textDirection") {
        if (auto value = text("value"))
            return "textDirection." + std::string(*value);
    } else if (command == "layout.columns") {
        // The preset is looked at before the count: {"count":2,"preset":"left"} gives
        // "columns.left", while {"count":2} alone gives "columns.two".
        if (auto preset = text("preset"))
            return "columns." + std::string(*preset);
        const json::Value* count = params.get("count");
        static constexpr std::string_view kCounts[] = {"one", "two", "three"};
        if (count && count->is_number()) {
            const double n = count->as_f64().value_or(0);
            // Only the whole numbers 1 to 3 have a name. The range test comes before the cast,
            // which keeps the index within kCounts; 2.5 and 4 give nothing.
            if (n >= 1 && n <= 3 && n == std::floor(n))
                return "columns." + std::string(kCounts[static_cast<std::size_t>(n) - 1]);
        }
    }
    return std::nullopt;
}

// Joins the paragraph's resolved format with the list level it belongs to. The alignment is turned
// into its physical side using the direction, so both are taken from the same resolved format.
ParagraphState caret_paragraph_state(const engine::Session& session)
{
    const doc::ResolvedParaFormat format = engine::caret_para_format(session);
    const engine::ListLevelInfo list = engine::numbering_level_info(*session.document.numbering, format.numbering);
    ParagraphState out;
    out.bulleted = list.bullet;
    out.numbered = list.numbered;
    out.multilevel = list.multilevel;
    out.rtl = format.bidi;
    out.alignment = physical_alignment(static_cast<std::uint8_t>(format.align), format.bidi);
    return out;
}

// Takes one snapshot of what the controls read while they are drawn; it does not follow later
// changes to the state.
RibbonInputs ribbon_inputs(const AppState& state)
{
    RibbonInputs inputs;
    inputs.format_state = engine::formatting_state_json(state.session);
    inputs.paragraph = caret_paragraph_state(state.session);
    inputs.marks = state.session.view.marks;
    return inputs;
}

bool interface_is_rtl(const AppState& state) { return state.interface_language == "ar"; }

bool ribbon_collapsed(const AppState& state)
{
    const json::Value* v = state.ui.kept.get("ribbonCollapsed");
    // A missing or non-boolean value counts as not collapsed.
    return v && v->is_bool() && v->boolean();
}

}
