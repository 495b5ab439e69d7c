/*
 * Turns a context and a bar width into the commands and strip size to show, using constant tables
 * and two width limits. options_bar_fit ties these together: it counts what options_bar_commands
 * returns, subtracts the strip width that typography_mode leads to, and works out how many chips
 * the rest can hold. The remaining functions supply default command parameters, write font sizes
 * as text, and edit a list of recent fonts that the caller owns and passes in.
 */
#include "ui/chrome/options_bar_model.h"

#include "base/utf8.h"
#include "ui/i18n/i18n.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <span>

namespace calvera::ui {

namespace {

constexpr std::array<std::string_view, 10> kDocument = {"edit.undo",       "edit.redo",    "edit.paste",
                                                        "format.fontDialog", "para.dialog",  "insert.table",
                                                        "insert.picture",  "view.zoomIn",  "view.zoomOut",
                                                        "view.zoom100"};
constexpr std::array<std::string_view, 16> kText = {
    "format.bold",     "format.italic",     "format.underline", "format.strikethrough",
    "format.growFont", "format.shrinkFont", "format.color",     "format.highlight",
    "para.alignLeft",  "para.alignCenter",  "para.alignRight",  "para.justify",
    "para.bullets",    "para.numbering",    "insert.link",      "format.clear"};
constexpr std::array<std::string_view, 15> kArabicText = {
    "format.bold",      "format.italic",   "format.underline",    "format.growFont",
    "format.shrinkFont", "para.rtl",       "para.ltr",            "para.alignRight",
    "para.alignCenter", "para.alignLeft",  "para.justify",        "review.tashkeelOpen",
    "review.tashkeelRemove", "review.vowelize", "review.spelling"};
constexpr std::array<std::string_view, 14> kTable = {
    "table.insertRowAbove", "table.insertRowBelow", "table.insertColumnLeft", "table.insertColumnRight",
    "table.deleteRow",      "table.deleteColumn",   "table.merge",            "table.split",
    "table.shading",        "table.borders",        "table.autofit",          "table.rtl",
    "table.properties",     "table.deleteTable"};
constexpr std::array<std::string_view, 12> kPictures = {
    "picture.crop",         "arrange.wrap",   "arrange.position", "arrange.bringForward",
    "arrange.sendBackward", "arrange.align",  "arrange.rotate",   "picture.border",
    "picture.style",        "picture.altText", "picture.reset",   "picture.change"};
constexpr std::array<std::string_view, 12> kShapes = {
    "shape.fill",           "shape.outline", "shape.effects",  "arrange.wrap",
    "arrange.position",     "arrange.bringForward", "arrange.sendBackward", "arrange.align",
    "arrange.rotate",       "arrange.group", "arrange.ungroup", "object.altText"};
constexpr std::array<std::string_view, 3> kObject = {"edit.undo", "edit.redo", "tools.search"};

// What the typography strip shows itself when it is wide.
constexpr std::array<std::string_view, 4> kInTheWideStrip = {"format.bold", "format.italic", "format.underline",
                                                             "format.color"};

// Both limits are lower bounds, so exactly 900 is wide and exactly 600 is medium. typography_mode
// and options_bar_commands each compare against them; if one used other limits, a command could be
// missing from both the strip and the chips, or appear twice.
constexpr float kWideBar = 900;
constexpr float kMediumBar = 600;

// The spans refer to constant arrays with static lifetime, so callers may keep them. Object, and a
// value outside the enumeration, leave the switch and get kObject.
std::span<const std::string_view> command_set(OptionsBarContext context)
{
    switch (context) {
    case OptionsBarContext::Document:
        return kDocument;
    case OptionsBarContext::Text:
        return kText;
    case OptionsBarContext::ArabicText:
        return kArabicText;
    case OptionsBarContext::Table:
        return kTable;
    case OptionsBarContext::Pictures:
        return kPictures;
    case OptionsBarContext::Shapes:
        return kShapes;
    case OptionsBarContext::Object:
        break;
    }
    return kObject;
}

bool text_context(OptionsBarContext context)
{
    return context == OptionsBarContext::Text || context == OptionsBarContext::ArabicText;
}

}

std::string_view options_bar_label(OptionsBarContext context)
{
    // Indexed by the enumerator's value, so the order here must follow the declaration of
    // OptionsBarContext. An index past the end falls back to the first label instead of reading
    // outside the array.
    static constexpr std::array<std::string_view, 7> kLabels = {
        tr_noop("Document"), tr_noop("Text"),   tr_noop("Arabic Text"), tr_noop("Table"),
        tr_noop("Pictures"), tr_noop("Shapes"), tr_noop("Object")};
    const auto index = static_cast<std::size_t>(context);
    return index < kLabels.size() ? kLabels[index] : kLabels[0];
}

// Tests run from the widest limit down. A width that is not a number fails both comparisons and
// ends as Narrow, which matches the branch options_bar_commands takes for it.
TypographyMode typography_mode(OptionsBarContext context, float bar_width)
{
    if (!text_context(context))
        return TypographyMode::None;
    if (bar_width >= kWideBar)
        return TypographyMode::Wide;
    if (bar_width >= kMediumBar)
        return TypographyMode::Medium;
    return TypographyMode::Narrow;
}

float typography_strip_width(TypographyMode mode)
{
    switch (mode) {
    case TypographyMode::Wide:
        return 360;
    case TypographyMode::Medium:
        return 176;
    case TypographyMode::None:
    case TypographyMode::Narrow:
        break;
    }
    return 0;
}

std::vector<std::string_view> options_bar_commands(OptionsBarContext context, float bar_width)
{
    const std::span<const std::string_view> set = command_set(context);
    std::vector<std::string_view> out;
    // Contexts without a typography strip, and text contexts at medium width, take their whole set
    // unchanged. For example, Text at 700 gives all 16 commands, at 900 it gives 12 because four
    // are in the strip, and at 500 it gives 17 with the font dialog in front.
    if (!text_context(context) || (bar_width >= kMediumBar && bar_width < kWideBar)) {
        out.assign(set.begin(), set.end());
        return out;
    }
    if (bar_width >= kWideBar) {
        for (const std::string_view id : set) {
            if (std::ranges::find(kInTheWideStrip, id) == kInTheWideStrip.end())
                out.push_back(id);
        }
        return out;
    }
    // Narrower than the medium bar, or a width that is no number: the strip shows nothing.
    out.push_back("format.fontDialog");
    out.insert(out.end(), set.begin(), set.end());
    return out;
}

// Worked example: Document at 900 without the classic chip has 900 - 104 - 76 = 720 points of room
// for 10 commands. Eight chips need 704 + 44 = 748 and do not fit; seven need 616 + 44 = 660 and
// do, so visible is 7 and total is 10.
OptionsBarFit options_bar_fit(OptionsBarContext context, float bar_width, bool classic_chip)
{
    constexpr float kChip = 88, kMore = 44, kEndButtons = 76;
    constexpr float kBadge = 104, kBadgeAndClassicChip = 262;
    OptionsBarFit fit;
    fit.total = options_bar_commands(context, bar_width).size();
    const float typography = typography_strip_width(typography_mode(context, bar_width));
    // Clamped at zero because the fixed parts can be wider than a small bar.
    const float room = std::max(bar_width - (classic_chip ? kBadgeAndClassicChip : kBadge) - typography - kEndButtons, 0.0f);
    // Commands keep their priority in list order: the largest leading run that fits, with the
    // "More tools" button when some are left over.
    for (std::size_t n = fit.total + 1; n-- > 0;) {
        // Tried from the full count downwards, since the full count is the one case that needs no
        // overflow button: three commands fit in exactly 264 points, but with 263 the answer is
        // two plus the button. If even the button alone does not fit, nothing matches and visible
        // keeps its default of 0.
        if (kChip * static_cast<float>(n) + (n < fit.total ? kMore : 0) <= room) {
            fit.visible = n;
            break;
        }
    }
    return fit;
}

json::Value workspace_command_params(std::string_view id)
{
    struct Default {
        std::string_view id;
        std::string_view params;
    };
    static constexpr Default kDefaults[] = {
        {"shape.fill", R"({"color": "D8890E"})"},
        {"insert.table", R"({"rows": 3, "cols": 3})"},
        {"insert.shape", R"({"kind": "rect"})"},
        {"format.color", R"({"color": "auto"})"},
        {"arrange.wrap", R"({"wrap": "square"})"},
        {"table.shading", R"({"color": "F2F2F2"})"},
        {"table.autofit", R"({"mode": "contents"})"},
        {"arrange.align", R"({"align": "center"})"},
        {"picture.style", R"({"style": "simpleFrame"})"},
        {"shape.outline", R"({"color": "333333", "width": 1.0})"},
        {"shape.effects", R"({"shadow": true})"},
        {"arrange.rotate", R"({"angle": 90.0})"},
        {"picture.border", R"({"color": "444444", "width": 1.0})"},
        {"object.altText", R"({"text": ""})"},
        {"picture.altText", R"({"text": ""})"},
        {"review.vowelize", R"({"mode": "minimal"})"},
        {"format.highlight", R"({"color": "yellow"})"},
        {"arrange.position", R"({"x": 72.0, "y": 72.0})"},
    };
    // The matching text is parsed anew on each call, so the caller gets a value of its own to
    // change. An id without an entry, or a text that does not parse, ends at the empty object
    // below.
    for (const Default& d : kDefaults) {
        if (d.id == id) {
            if (auto parsed = json::parse(d.params))
                return std::move(*parsed);
        }
    }
    return json::Value::object();
}

std::string typography_size_text(double size)
{
    // Infinity and NaN have no useful text in a size box, so they give an empty string.
    if (!std::isfinite(size))
        return {};
    char buffer[32];
    // The 1e15 limit keeps the plain form to at most 15 digits and a sign, well inside the buffer;
    // larger whole numbers use the exponent form of %g. That format also keeps six significant
    // digits, so 10.5 stays "10.5" and 12.34567 becomes "12.3457".
    const bool whole = size == std::floor(size) && std::abs(size) < 1e15;
    const int n = whole ? std::snprintf(buffer, sizeof buffer, "%.0f", size)
                        : std::snprintf(buffer, sizeof buffer, "%g", size);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

void push_recent_font(std::vector<std::string>& recent, std::string_view name)
{
    const std::string_view trimmed = base::trim_whitespace(name);
    if (trimmed.empty() || trimmed.size() > kMaxRecentFontBytes)
        return;
    // Erasing before inserting turns a repeat into a move to the front, with the newest spelling
    // kept: {"Alpha", "Beta"} and "beta" give {"beta", "Alpha"}.
    std::erase_if(recent, [&](const std::string& entry) { return base::equals_ignore_ascii_case(entry, trimmed); });
    recent.insert(recent.begin(), std::string(trimmed));
    if (recent.size() > kMaxRecentFonts)
        recent.resize(kMaxRecentFonts);
}

void remember_applied_font(std::vector<std::string>& recent, std::string_view id, const json::Value& params)
{
    // Stays null for other commands and for a missing member, and a value that is not a string is
    // ignored too, so malformed parameters leave the list as it was.
    const json::Value* name = nullptr;
    if (id == "format.set") {
        const json::Value* props = params.get("props");
        name = props ? props->get("font") : nullptr;
    } else if (id == "format.font") {
        name = params.get("name");
    }
    if (name && name->as_string())
        push_recent_font(recent, *name->as_string());
}

}
