/*
 * Carries out the view commands on the session's view, reading and option state and publishes them
 * in three constant tables. A handler takes the session and JSON parameters, checks any value
 * before storing it, so a refused one leaves the state as it was, and answers in JSON. Changes of
 * mode, marks and numerals also drop the layout caches once the new state is set. Requests to open
 * a dialog or window are queued in the session's interface_requests instead. Zoom is kept twice,
 * options.plainZoom for the plain view and view.zoom otherwise, and the zoom handlers pick one
 * through in_plain_view.
 */
#include "engine/cmd/view/view.h"

#include "base/try.h"
#include "base/utf8.h"
#include "engine/cmd/routines.h"
#include "engine/declared_params.h"
#include "engine/layout_caret_geometry.h"
#include "engine/params.h"
#include "engine/session.h"
#include "layout/layout_options.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace calvera::engine {

namespace {

// Indexed by the numeric value of ViewMode in set_view_mode, so the names must stay in the order
// of the enumerators.
constexpr std::array<std::string_view, 6> kModeNames = {"print", "web", "draft", "read", "outline", "plain"};
// The position of a name here is cast to PlainColumn and back again in view_plain_column, so this
// order must match that enum.
constexpr std::array<std::string_view, 3> kPlainColumnNames = {"full", "comfortable", "narrow"};
// zoom_fit takes positions in this list as template arguments: 0 is onePage, 1 is pageWidth and 3
// is multiplePages. Reordering the names would change what those commands do.
constexpr std::array<std::string_view, 4> kFits = {"onePage", "pageWidth", "textWidth", "multiplePages"};
// Percentages in ascending order, which plain_zoom_step relies on when it takes the first match
// from either end. The first and last entries equal the limits to which the plain zoom is clamped.
constexpr int kPlainZoomSteps[] = {25, 33, 50, 67, 75, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300, 400, 500};

// The `value` member as given, null included: a null value is a wrong value here, not an absent one.
const json::Value* value_member(const json::Value& params)
{
    // Callers tell three cases apart: no pointer means report the current value, open a dialog or
    // refuse, a usable kind is applied, and an explicit null falls into the wrong-kind branch.
    return params.get("value");
}

// Chooses the zoom store for view_zoom and zoom_step. Read mode takes precedence: while readMode
// is set the answer is false, whatever the mode is.
bool in_plain_view(const Session& session)
{
    return session.view.mode == ViewMode::Plain && !session.view.readMode;
}

// --- Toggles ------------------------------------------------------------------------------------------

// A boolean `value` sets the switch; anything else (absent, null, another kind) inverts it.
constexpr ParamSpec kToggleDecl[] = {{.name = "value", .type = ParamType::Boolean}};

// Writes through the reference, so the caller must pass the session's own field and not a copy.
// The answer carries the value after the change.
json::Value toggle(bool& flag, const json::Value& params)
{
    // Nothing in the declaration can be refused.
    const auto declared = MUST(DeclaredParams::read(params, declare_params(kToggleDecl)));
    // With the flag on, a missing value turns it off, while an explicit true leaves it on. Sending
    // a boolean is therefore repeatable, and sending nothing is not.
    flag = declared.boolean("value").value_or(!flag);
    return json::Value::object({{"value", flag}});
}

// The member pointer is a template argument, so each flag gets a plain function that fits the
// handler type. It leaves the layout caches alone; a flag that needs them dropped needs a handler
// like view_marks.
template <bool ViewState::*Flag>
[[nodiscard]] Result<json::Value> toggle_command(Session& session, const json::Value& params)
{
    return toggle(session.view.*Flag, params);
}

// Has its own handler, unlike the other switches, because the layout caches must be dropped after
// the flag changes. They are dropped even when the value sent equals the current one.
[[nodiscard]] Result<json::Value> view_marks(Session& session, const json::Value& params)
{
    json::Value out = toggle(session.view.marks, params);
    reset_layout_caches(session);
    return out;
}

// --- Modes --------------------------------------------------------------------------------------------

json::Value set_view_mode(Session& session, ViewMode mode, bool read)
{
    // Must run before readMode is overwritten below, as it compares the old flag with the new.
    // Entering read mode starts from default reading settings; repeating the command while already
    // in it keeps the column, text size and spacing chosen so far.
    if (read && !session.view.readMode)
        session.reading = ReadingSettings{};
    session.view.mode = mode;
    session.view.readMode = read;
    // Dropped on every mode command, even one that names the current mode. view_plain_column
    // relies on this when the column is changed outside the plain mode.
    reset_layout_caches(session);
    return json::Value::object(
        {{"mode", kModeNames[static_cast<std::size_t>(mode)]}, {"readMode", read}});
}

// Mode and read flag are fixed at compile time and the parameters are ignored. Read mode is the
// pair Print and true, so leaving it for any other view command here also clears the flag.
template <ViewMode Mode, bool Read>
[[nodiscard]] Result<json::Value> mode_command(Session& session, const json::Value&)
{
    return set_view_mode(session, Mode, Read);
}

// --- Reading settings ---------------------------------------------------------------------------------

[[nodiscard]] Result<json::Value> read_column_width(Session& session, const json::Value& params)
{
    // The names also appear in kColumnWidthNames, which adds "auto"; a new width has to be entered
    // in both places.
    static constexpr std::pair<std::string_view, float> kWidths[] = {
        {"narrow", 180}, {"medium", 240}, {"wide", 350}, {"page", 612}};
    const auto value = param_str(params, "value");
    // Auto is kept as a cleared switch with width 0 and reported as a null width, so a caller can
    // tell it from the fixed widths, which come back as numbers.
    if (value == std::optional<std::string_view>("auto")) {
        session.reading.column_on = false;
        session.reading.column_width = 0;
        return json::Value::object({{"width", json::Value()}});
    }
    for (const auto& [name, width] : kWidths) {
        if (value == std::optional<std::string_view>(name)) {
            session.reading.column_on = true;
            session.reading.column_width = width;
            return json::Value::object({{"width", static_cast<double>(width)}});
        }
    }
    return tl::make_unexpected(CommandError::bad_params("column width must be auto, narrow, medium, wide, or page"));
}

// Stores a factor but answers with the percentage as it was given: 120 is kept as 1.2 and reported
// as 120. Both limits, 75 and 150, are accepted.
[[nodiscard]] Result<json::Value> read_text_size(Session& session, const json::Value& params)
{
    const json::Value* value = value_member(params);
    if (!value || !value->is_number())
        return tl::make_unexpected(CommandError::bad_params("reading text size must be a percentage"));
    const double percent = *value->as_f64();
    // The finite check is needed for NaN, which compares false with both limits and would
    // otherwise pass.
    if (!std::isfinite(percent) || percent < 75 || percent > 150)
        return tl::make_unexpected(CommandError::bad_params("reading text size must be 75–150%"));
    session.reading.text_size = static_cast<float>(percent / 100);
    return json::Value::object({{"percent", percent}});
}

[[nodiscard]] Result<json::Value> read_line_spacing(Session& session, const json::Value& params)
{
    const json::Value* value = value_member(params);
    // Following the document only clears the switch. The last spacing number stays stored but is
    // out of use until spacing_on is set again.
    if (value && value->is_string() && value->str() == "document") {
        session.reading.spacing_on = false;
        return json::Value::object({{"spacing", json::Value()}});
    }
    if (value && value->is_number()) {
        const double spacing = *value->as_f64();
        for (double allowed : {1.0, 1.25, 1.5, 2.0}) {
            // Exact comparison works because 1, 1.25, 1.5 and 2 have exact binary forms. Nothing
            // is rounded to the nearest choice, so 1.3 is refused.
            if (spacing == allowed) {
                session.reading.spacing_on = true;
                session.reading.spacing = static_cast<float>(spacing);
                return json::Value::object({{"spacing", spacing}});
            }
        }
    }
    return tl::make_unexpected(CommandError::bad_params("reading line spacing must be document, 1, 1.25, 1.5, or 2"));
}

// --- Zoom ---------------------------------------------------------------------------------------------

json::Value plain_zoom_report(const Session& session)
{
    // Only the report is clamped; the stored option is not corrected. A stored 8 is reported as 5,
    // and a value that is not finite as 1. The fit is always empty, since fit modes do not apply
    // to the plain view.
    const float zoom = std::isfinite(session.options.plainZoom) ? std::clamp(session.options.plainZoom, 0.25f, 5.0f) : 1.0f;
    return json::Value::object({{"zoom", static_cast<double>(zoom)}, {"fit", ""}});
}

// Used outside the plain view. The zoom goes through finite_or_null because JSON has no number for
// NaN or infinity.
json::Value zoom_report(const Session& session)
{
    return json::Value::object({{"zoom", finite_or_null(session.view.zoom)}, {"fit", session.view.fit}});
}

// Sets or asks for the zoom, and is also where zoom_to, zoom_fit and the page-view branch of
// zoom_step end up. The two views differ on purpose in the checks below: the plain view clamps a
// number, so 1000 becomes 500%, while the other views refuse it.
[[nodiscard]] Result<json::Value> view_zoom(Session& session, const json::Value& params)
{
    const json::Value* value = value_member(params);
    if (in_plain_view(session)) {
        if (!value) {
            // A missing value changes no zoom. It queues a request for the dialog and still
            // answers with the current zoom.
            session.interface_requests.push_back(json::Value::object({{"open", "zoom"}}));
        } else if (value->is_number()) {
            session.options.plainZoom = static_cast<float>(std::clamp(*value->as_f64(), 25.0, 500.0) / 100);
        } else if (!value->is_string()) {
            // Strings do not reach this refusal: a fit name has no effect in the plain view and
            // simply yields the report, so the fit commands succeed there without changing
            // anything.
            return tl::make_unexpected(CommandError::bad_params("zoom percent"));
        }
        return plain_zoom_report(session);
    }
    if (!value) {
        session.interface_requests.push_back(json::Value::object({{"open", "zoom"}}));
    } else if (value->is_string()) {
        const std::string_view fit = value->str();
        if (std::find(kFits.begin(), kFits.end(), fit) == kFits.end())
            return tl::make_unexpected(CommandError::bad_params("zoom percent or fit mode"));
        session.view.fit = std::string(fit);
        // Both layout flags follow from the fit name: multiplePages sets the first, onePage and
        // pageWidth the second, and textWidth neither. The numeric zoom is left as it was.
        session.view.multiPage = fit == "multiplePages";
        session.view.singleColumn = fit == "onePage" || fit == "pageWidth";
    } else if (value->is_number()) {
        const double percent = *value->as_f64();
        // Written as a negated range so that NaN, for which both comparisons are false, is refused
        // too.
        if (!(percent >= 10 && percent <= 500))
            return tl::make_unexpected(CommandError::bad_params("zoom must be 10–500%"));
        session.view.zoom = static_cast<float>(percent / 100);
        // A fixed percentage replaces any fit mode, so the name is cleared and the zoom becomes
        // the value that counts.
        session.view.fit.clear();
        session.view.multiPage = false;
    } else {
        return tl::make_unexpected(CommandError::bad_params("zoom percent or fit mode"));
    }
    return zoom_report(session);
}

// Builds the parameters a caller would have sent, so the plain and page views each apply their own
// rules to the same percentage.
template <int Percent>
[[nodiscard]] Result<json::Value> zoom_to(Session& session, const json::Value&)
{
    return view_zoom(session, json::Value::object({{"value", Percent}}));
}

template <std::size_t Fit>
[[nodiscard]] Result<json::Value> zoom_fit(Session& session, const json::Value&)
{
    return view_zoom(session, json::Value::object({{"value", kFits[Fit]}}));
}

// Steps through the presets in the plain view and by tenths elsewhere. Only the sign of Direction
// counts: positive enlarges, anything else reduces.
template <int Direction>
[[nodiscard]] Result<json::Value> zoom_step(Session& session, const json::Value&)
{
    if (in_plain_view(session)) {
        const float zoom = session.options.plainZoom;
        // A zoom that is not finite counts as 100%, because plain_zoom_step converts its argument
        // to an integer and needs a real number.
        const double percent = std::isfinite(zoom) ? std::clamp(zoom, 0.25f, 5.0f) * 100.0 : 100.0;
        session.options.plainZoom = static_cast<float>(plain_zoom_step(Direction, percent)) / 100;
        return plain_zoom_report(session);
    }
    // Rounding to a tenth first keeps the steps on round values and stops float error from
    // building up. From 1.25 the base becomes 1.3, so zooming in gives 140% and zooming out 120%.
    // The limits 5.0 and 0.1 match the 10–500 range view_zoom accepts.
    double z = std::round(static_cast<double>(session.view.zoom) * 10) / 10;
    z = Direction > 0 ? std::min(z + 0.1, 5.0) : std::max(z - 0.1, 0.1);
    return view_zoom(session, json::Value::object({{"value", z * 100}}));
}

// --- Interface requests, state, numerals, plain view ---------------------------------------------------

[[nodiscard]] Result<json::Value> view_new_window(Session& session, const json::Value&)
{
    // The session only records the wish; the answer is the selection, which this command does not
    // change.
    session.interface_requests.push_back(json::Value::object({{"open", "newWindow"}}));
    return selection_to_json(session);
}

[[nodiscard]] Result<json::Value> view_split(Session& session, const json::Value&)
{
    // Queued as a toggle, not as a state, because no split flag is kept here.
    session.interface_requests.push_back(json::Value::object({{"toggle", "split"}}));
    return selection_to_json(session);
}

[[nodiscard]] Result<json::Value> view_state(Session& session, const json::Value&)
{
    return view_state_to_json(session.view);
}

// Without a value it reports the current mode. With one, the name is checked in lower case and
// stored that way, so "Hindi" is kept and reported as "hindi".
[[nodiscard]] Result<json::Value> view_numeral(Session& session, const json::Value& params)
{
    if (const json::Value* value = value_member(params)) {
        const std::string lower = value->is_string() ? base::to_ascii_lower(value->str()) : std::string();
        // The kind is tested first, so the empty stand-by text for a non-string, null included, is
        // never parsed. The parsed result serves only as a check; the name itself is what is
        // stored.
        if (!value->is_string() || !layout::parse_numeral_mode(lower))
            return tl::make_unexpected(CommandError::bad_params("numeral mode: arabic|hindi|context|system|stored"));
        session.view.numeral = lower;
        reset_layout_caches(session);
    }
    return json::Value::object({{"value", session.view.numeral}});
}

[[nodiscard]] Result<json::Value> view_plain_column(Session& session, const json::Value& params)
{
    if (const json::Value* value = value_member(params)) {
        // A value of another kind is given the end iterator, so it shares the refusal below with
        // unknown names.
        const auto found = value->is_string() ? std::find(kPlainColumnNames.begin(), kPlainColumnNames.end(), value->str())
                                              : kPlainColumnNames.end();
        if (found == kPlainColumnNames.end())
            return tl::make_unexpected(CommandError::bad_params("plain column: full|comfortable|narrow"));
        // The distance from the start of the list is the enum value: "comfortable" is at position
        // 1 and becomes PlainColumn 1.
        session.options.plainColumn = static_cast<PlainColumn>(found - kPlainColumnNames.begin());
        // In other modes the caches can stay, since switching to the plain view drops them in
        // set_view_mode anyway.
        if (session.view.mode == ViewMode::Plain)
            reset_layout_caches(session);
    }
    return json::Value::object({{"value", kPlainColumnNames[static_cast<std::size_t>(session.options.plainColumn)]}});
}

// Immersive Reader is a view flag the interface reads; page movement is the side-by-side layout
// of pages, which fits several pages to the window, or the vertical one at the last zoom.
[[nodiscard]] Result<json::Value> view_immersive(Session& session, const json::Value&)
{
    session.view.immersive = !session.view.immersive;
    return json::Value::object({{"value", session.view.immersive}});
}

// Leaves view.zoom untouched, so with the fit cleared the last numeric zoom applies again.
[[nodiscard]] Result<json::Value> view_vertical(Session& session, const json::Value&)
{
    session.view.multiPage = false;
    session.view.fit.clear();
    return json::Value::object({{"pageMovement", "vertical"}});
}

[[nodiscard]] Result<json::Value> view_side_to_side(Session& session, const json::Value&)
{
    session.view.multiPage = true;
    session.view.fit = "multiplePages";
    return json::Value::object({{"pageMovement", "sideToSide"}});
}

constexpr std::string_view kToggleSketch = R"({"value"?: bool})";

// Fills in what the view commands have in common, above all always_available, so that no table
// entry needs its own availability rule. Being constexpr, it lets the tables be built at compile
// time.
constexpr CommandSpec view_spec(std::string_view id, std::string_view label, std::string_view group,
                                std::string_view shortcut, std::string_view params, HandlerFn handler,
                                ParamList declared = {})
{
    return CommandSpec{id, label, group, shortcut, params, always_available, handler, false, CommandTraits{}, declared};
}

constexpr std::string_view kColumnWidthNames[] = {"auto", "narrow", "medium", "wide", "page"};
// Each of these refuses what it cannot use with a text of its own.
constexpr ParamSpec kColumnWidthDecl[] = {
    {.name = "value", .type = ParamType::String, .required = true, .choices = kColumnWidthNames}};
// The limits repeat those tested in read_text_size; change both together.
constexpr ParamSpec kTextSizeDecl[] = {
    {.name = "value", .type = ParamType::Number, .required = true, .min = 75, .max = 150, .description = "percent"}};
// Declared as Any because the handler accepts either the word "document" or a number.
constexpr ParamSpec kLineSpacingDecl[] = {
    {.name = "value", .type = ParamType::Any, .required = true, .description = "\"document\", 1, 1.25, 1.5 or 2"}};
// Not required, because leaving the value out has a meaning of its own: it opens the dialog.
constexpr ParamSpec kZoomDecl[] = {
    {.name = "value", .type = ParamType::Any,
     .description = "a percent (10-500) or pageWidth, onePage, multiplePages; left out, the zoom dialog opens"}};
constexpr std::string_view kNumeralNames[] = {"arabic", "hindi", "context", "system", "stored"};
constexpr ParamSpec kNumeralDecl[] = {
    {.name = "value", .type = ParamType::String, .choices = kNumeralNames, .description = "any case; left out, tells the current one"}};
// Repeats kPlainColumnNames, against which the handler checks. A name added to only one of them
// would be declared but refused, or accepted but not declared.
constexpr std::string_view kPlainColumnDeclNames[] = {"full", "comfortable", "narrow"};
constexpr ParamSpec kPlainColumnDecl[] = {
    {.name = "value", .type = ParamType::String, .choices = kPlainColumnDeclNames, .description = "left out, tells the current one"}};

// The order of entries is the order callers see. Most switches need no code of their own: a new
// one takes an entry with toggle_command and the ViewState flag, provided that its change does not
// call for new layout.
constexpr std::array kViewCommands = {
    view_spec("view.marks", "Show/Hide \u00b6", "Home \u203a Paragraph", "Mod+Shift+8 / Mod+8", "{}", view_marks,
              declare_params(kToggleDecl)),
    view_spec("view.printLayout", "Print Layout", "View \u203a Views", "Mod+Alt+P", "{}",
              mode_command<ViewMode::Print, false>, kNoParams),
    view_spec("view.webLayout", "Web Layout", "View \u203a Views", "", "{}", mode_command<ViewMode::Web, false>,
              kNoParams),
    view_spec("view.draft", "Draft", "View \u203a Views", "Mod+Alt+N", "{}", mode_command<ViewMode::Draft, false>,
              kNoParams),
    view_spec("view.outline", "Outline", "View \u203a Views", "Mod+Alt+O", "{}",
              mode_command<ViewMode::Outline, false>, kNoParams),
    view_spec("view.readMode", "Read Mode", "View \u203a Views", "", "{}", mode_command<ViewMode::Print, true>,
              kNoParams),
    view_spec("view.readColumnWidth", "Reading Column Width", "Reading \u203a Layout", "",
              R"({"value": "auto" | "narrow" | "medium" | "wide" | "page"})", read_column_width,
              declare_params(kColumnWidthDecl)),
    view_spec("view.readTextSize", "Reading Text Size", "Reading \u203a Layout", "", R"({"value": percent (75–150)})",
              read_text_size, declare_params(kTextSizeDecl)),
    view_spec("view.readLineSpacing", "Reading Line Spacing", "Reading \u203a Layout", "",
              R"({"value": "document" | 1.0 | 1.25 | 1.5 | 2.0})", read_line_spacing,
              declare_params(kLineSpacingDecl)),
    view_spec("view.hideWhiteSpace", "Hide White Space", "View \u203a Show", "", kToggleSketch,
              toggle_command<&ViewState::hideWhiteSpace>, declare_params(kToggleDecl)),
    view_spec("view.focus", "Focus", "View \u203a Immersive", "", "{}", toggle_command<&ViewState::focusMode>,
              declare_params(kToggleDecl)),
    view_spec("view.ruler", "Ruler", "View \u203a Show", "", "{}", toggle_command<&ViewState::ruler>,
              declare_params(kToggleDecl)),
    view_spec("view.gridlines", "Gridlines", "View \u203a Show", "", kToggleSketch,
              toggle_command<&ViewState::gridlines>, declare_params(kToggleDecl)),
    view_spec("table.viewGridlines", "View Gridlines", "Table Layout \u203a Table", "", kToggleSketch,
              toggle_command<&ViewState::tableGridlines>, declare_params(kToggleDecl)),
    view_spec("view.navigationPane", "Navigation Pane", "View \u203a Show", "", "{}",
              toggle_command<&ViewState::navPane>, declare_params(kToggleDecl)),
    view_spec("view.zoom", "Zoom", "View \u203a Zoom", "",
              R"({"value"?: percent (10-500) | "pageWidth" | "onePage" | "multiplePages"} (left out: the zoom dialog))", view_zoom,
              declare_params(kZoomDecl)),
    view_spec("view.zoom100", "100%", "View \u203a Zoom", "", "{}", zoom_to<100>, kNoParams),
    view_spec("view.zoomIn", "Zoom In", "View \u203a Zoom", "", "{}", zoom_step<1>, kNoParams),
    view_spec("view.zoomOut", "Zoom Out", "View \u203a Zoom", "", "{}", zoom_step<-1>, kNoParams),
    view_spec("view.onePage", "One Page", "View \u203a Zoom", "", "{}", zoom_fit<0>, kNoParams),
    view_spec("view.multiplePages", "Multiple Pages", "View \u203a Zoom", "", "{}", zoom_fit<3>, kNoParams),
    view_spec("view.pageWidth", "Page Width", "View \u203a Zoom", "", "{}", zoom_fit<1>, kNoParams),
    view_spec("view.darkMode", "Switch Modes", "View \u203a Dark Mode", "", "{}", toggle_command<&ViewState::darkMode>,
              declare_params(kToggleDecl)),
    view_spec("view.stylesPane", "Styles Pane", "Home \u203a Styles", "", "{}", toggle_command<&ViewState::stylesPane>,
              declare_params(kToggleDecl)),
    view_spec("view.commentsPane", "Comments Pane", "Review \u203a Comments", "", "{}",
              toggle_command<&ViewState::commentsPane>, declare_params(kToggleDecl)),
    view_spec("view.accessibilityPane", "Accessibility Pane", "Review \u203a Accessibility", "", kToggleSketch,
              toggle_command<&ViewState::accessibilityPane>, declare_params(kToggleDecl)),
    view_spec("view.altTextPane", "Alt Text Pane", "Review \u203a Accessibility", "", kToggleSketch,
              toggle_command<&ViewState::altTextPane>, declare_params(kToggleDecl)),
    view_spec("view.newWindow", "New Window", "View \u203a Window", "", "{}", view_new_window, kNoParams),
    view_spec("view.split", "Split", "View \u203a Window", "Mod+Alt+S", "{}", view_split, kNoParams),
    view_spec("view.fullScreen", "Full Screen", "View \u203a Window", "F11", kToggleSketch,
              toggle_command<&ViewState::fullScreen>, declare_params(kToggleDecl)),
    view_spec("view.state", "View State", "View", "", "{}", view_state, kNoParams),
    view_spec("view.numeral", "Numerals", "File \u203a Options \u203a Advanced", "",
              R"({"value"?: "arabic|hindi|context|system|stored"})", view_numeral,
              declare_params(kNumeralDecl)),
};

// These three only set view fields and neither read their parameters nor drop the layout caches.
constexpr std::array kImmersiveViewCommands = {
    view_spec("view.immersive", "Immersive Reader", "View \u203a Immersive", "", "{}", view_immersive, kNoParams),
    view_spec("view.vertical", "Vertical", "View \u203a Page Movement", "", "{}", view_vertical, kNoParams),
    view_spec("view.sideToSide", "Side to Side", "View \u203a Page Movement", "", "{}", view_side_to_side, kNoParams),
};

constexpr std::array kPlainViewCommands = {
    view_spec("view.plainView", "Plain View", "View \u203a Views", "Mod+Alt+W", "{}",
              mode_command<ViewMode::Plain, false>, kNoParams),
    view_spec("view.plainColumn", "Column Width", "View \u203a Views", "",
              R"({"value"?: "full" | "comfortable" | "narrow"})", view_plain_column,
              declare_params(kPlainColumnDecl)),
};

}

// The spans point into constant arrays of static storage, so callers may keep them for the whole
// run of the program.
std::span<const CommandSpec> view_commands() { return kViewCommands; }
std::span<const CommandSpec> immersive_view_commands() { return kImmersiveViewCommands; }

std::span<const CommandSpec> plain_view_commands()
{
    return kPlainViewCommands;
}

// Works for percentages between the presets as well: from 120 it gives 125 upwards and 110
// downwards. The percent must not be NaN; values out of range are clamped to 25 and 500 first.
int plain_zoom_step(int direction, double percent)
{
    // Rounding undoes the float error of the stored factor. 0.9 is held as slightly less than 0.9,
    // and without rounding a step up from it would find 90 again and never move on.
    const int q = static_cast<int>(std::clamp(std::round(percent), 25.0, 500.0));
    if (direction > 0) {
        for (int step : kPlainZoomSteps) {
            if (step > q)
                return step;
        }
        // Reached only when the percent is already 500, as any smaller one has a greater step in
        // the list.
        return 500;
    }
    for (auto it = std::rbegin(kPlainZoomSteps); it != std::rend(kPlainZoomSteps); ++it) {
        if (*it < q)
            return *it;
    }
    return 25;
}

// Clamps instead of refusing, unlike view_zoom, so a saved 5 opens at 10%. The zoom of the plain
// view is not touched.
void apply_saved_zoom(Session& session, double percent, std::string_view fit)
{
    session.view.zoom = static_cast<float>(std::clamp(percent, 10.0, 500.0) / 100);
    // An unknown name, and "multiplePages" too, becomes the empty fit, leaving the numeric zoom in
    // force.
    const bool known = fit == "onePage" || fit == "pageWidth" || fit == "textWidth";
    session.view.fit = known ? std::string(fit) : std::string();
    session.view.multiPage = false;
    // Derived from the cleaned name and not from the argument, by the same rule as in view_zoom:
    // textWidth and the empty fit give false.
    session.view.singleColumn = session.view.fit == "onePage" || session.view.fit == "pageWidth";
}

}
