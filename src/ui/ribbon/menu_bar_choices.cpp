/*
 * Turns the parameters of a menu entry into the rows of a submenu, and draws the language
 * submenus. The text tests decide whether parameters stand for a choice at all; the builders then
 * expand them into labelled copies of the parameters, and no command runs there. The language
 * menus share one drawing loop, which compares each row with the current setting, runs the command
 * of a chosen row and closes the popup. Labels stay English in the tables and in the returned
 * entries; the language rows are translated at the moment they are drawn.
 */
#include "ui/ribbon/menu_bar_choices.h"

#include "base/number_text.h"
#include "base/utf8.h"
#include "ui/i18n/i18n.h"
#include "ui/ribbon/ribbon.h"
#include "ui/shell/control_dispatch.h"
#include "ui/widgets/item_rect.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <algorithm>
#include <array>

namespace calvera::ui {

namespace {

// Pairs a parameter value with its English label. Both views point at string literals in the
// tables below, so they stay valid for the whole run.
struct ValueLabel {
    std::string_view value;
    std::string_view label;
};

// Looked up by value alone, without the command, so a value has one label wherever it occurs:
// "center" reads "Align Center" even outside table cells. Highlight colours need their own table
// for this reason, since "none" is "No Color" there and "None" here.
constexpr ValueLabel kValueLabels[] = {
    {"all", tr_noop("All Markup")},
    {"none", tr_noop("None")},
    {"auto", tr_noop("Automatic")},
    {"wide", tr_noop("Wide")},
    {"page", tr_noop("Page")},
    {"line", tr_noop("Line")},
    {"star", tr_noop("Star")},
    {"open", tr_noop("Open")},
    {"blank", tr_noop("Blank")},
    {"title", tr_noop("Title")},
    {"arrow", tr_noop("Arrow")},
    {"heart", tr_noop("Heart")},
    {"tight", tr_noop("Tight")},
    {"narrow", tr_noop("Narrow")},
    {"medium", tr_noop("Medium")},
    {"double", tr_noop("Double")},
    {"matrix", tr_noop("Matrix")},
    {"center", tr_noop("Align Center")},
    {"restartPage", tr_noop("Restart Each Page")},
    {"centerRight", tr_noop("Align Center Right")},
    {"bottomCenter", tr_noop("Align Bottom Center")},
    {"elbowConnector", tr_noop("Elbow Connector")},
    {"roundedRectangle", tr_noop("Rounded Rectangle")},
    {"ellipse", tr_noop("Oval")},
    {"diamond", tr_noop("Diamond")},
    {"default", tr_noop("Default")},
    {"compact", tr_noop("Compact")},
    {"relaxed", tr_noop("Relaxed")},
    {"tabular", tr_noop("Tabular")},
    {"topLeft", tr_noop("Align Top Left")},
    {"document", tr_noop("Document")},
    {"triangle", tr_noop("Triangle")},
    {"noMarkup", tr_noop("No Markup")},
    {"calendar", tr_noop("Calendar")},
    {"topRight", tr_noop("Align Top Right")},
    {"rectangle", tr_noop("Rectangle")},
    {"topCenter", tr_noop("Align Top Center")},
    {"continuous", tr_noop("Continuous")},
    {"blankThree", tr_noop("Blank (Three Columns)")},
    {"pageNumber", tr_noop("Page Number")},
    {"centerLeft", tr_noop("Align Center Left")},
    {"bottomLeft", tr_noop("Align Bottom Left")},
    {"bottomRight", tr_noop("Align Bottom Right")},
    {"restartSection", tr_noop("Restart Each Section")},
    {"curvedConnector", tr_noop("Curved Connector")},
    {"straightConnector", tr_noop("Straight Connector")},
};

// Replaces whatever alternatives the model lists for table.cellAlign. The order here is the order
// of the submenu, row by row from the top left cell corner to the bottom right.
constexpr std::string_view kCellAlignments[] = {"topLeft",    "topCenter",  "topRight",     "centerLeft", "center",
                                                "centerRight", "bottomLeft", "bottomCenter", "bottomRight"};
constexpr std::string_view kShapes[] = {"rectangle", "roundedRectangle", "ellipse",           "triangle",
                                        "diamond",   "line",             "arrow",             "star",
                                        "heart",     "straightConnector", "elbowConnector", "curvedConnector"};

// The highlight colours are the colour names of Office Open XML's highlight (ECMA-376 §17.18.40).
constexpr ValueLabel kHighlightColours[] = {
    {"none", tr_noop("No Color")},     {"yellow", tr_noop("Yellow")},       {"green", tr_noop("Bright Green")},
    {"cyan", tr_noop("Turquoise")},    {"magenta", tr_noop("Pink")},        {"blue", tr_noop("Blue")},
    {"red", tr_noop("Red")},           {"darkBlue", tr_noop("Dark Blue")},  {"darkCyan", tr_noop("Teal")},
    {"darkGreen", tr_noop("Green")},   {"darkMagenta", tr_noop("Violet")},  {"darkRed", tr_noop("Dark Red")},
    {"darkYellow", tr_noop("Dark Yellow")}, {"darkGray", tr_noop("Gray-50%")}, {"lightGray", tr_noop("Gray-25%")},
    {"black", tr_noop("Black")},       {"white", tr_noop("White")},
};

constexpr std::string_view kStateToggles[] = {"layout.hyphenation", "language.looseSearch",
                                              "language.detectProofing"};

constexpr LanguageRow kScopeRows[] = {
    {"selection", tr_noop("Selection")},
    {"sentence", tr_noop("Sentence")},
    {"document", tr_noop("Document")},
};
constexpr LanguageRow kModeRows[] = {
    {"auto", tr_noop("Automatic")},   {"classical", tr_noop("Classical")}, {"formal", tr_noop("Formal")},
    {"national", tr_noop("National")}, {"friendly", tr_noop("Friendly")},
};
// The empty value unpins: the pin is then worked out from the text.
constexpr LanguageRow kArabicVarieties[] = {
    {"", tr_noop("Automatic")},
    {"ar-fusha", tr_noop("Fusha")},
    {"ar-SA-najdi-riyadh", tr_noop("Najdi")},
    {"ar-SA", tr_noop("Saudi Arabia")},
};
constexpr LanguageRow kEnglishVarieties[] = {
    {"", tr_noop("Automatic")},
    {"en-US", tr_noop("English (US)")},
    {"en-GB", tr_noop("English (UK)")},
};
// A single row rather than an empty list, so a family without known varieties still offers the
// entry that unpins.
constexpr LanguageRow kNoVarieties[] = {{"", tr_noop("Automatic")}};

// One checkable row of a language submenu; true when chosen in this frame.
bool language_row(AppState& state, std::string_view command, const LanguageRow& row, bool checked)
{
    const std::string label(tr(row.label));
    const bool rtl = interface_is_rtl(state);
    // The ImGui ID comes from the value, not the label, so it stays the same when the interface
    // language changes. The end pointer is passed because a string_view carries its own length.
    ImGui::PushID(row.value.data(), row.value.data() + row.value.size());
    const bool chosen = ImGui::MenuItem(widget_label(label, rtl).c_str(), nullptr, checked);
    ImGui::PopID();
    // The rectangle is that of the last item drawn, so this has to follow MenuItem before another
    // item is submitted. The recorded name uses the plain translated label, not the text
    // widget_label prepared for display.
    state.widgets.push_back({"menu:" + std::string(command) + ":" + label, last_item_rect(), true, checked});
    return chosen;
}

void language_rows(AppState& state, std::string_view command, std::string_view key,
                   std::span<const LanguageRow> rows, std::string_view current)
{
    // The loop goes on after a choice, so the remaining rows are still drawn and recorded in the
    // frame in which the popup is told to close.
    for (const LanguageRow& row : rows) {
        if (!language_row(state, command, row, row.value == current))
            continue;
        // The command answers with the new setting; the menu shows it from the state next frame.
        (void)dispatch_command(state, command, json::Value::object({{key, row.value}}));
        ImGui::CloseCurrentPopup();
    }
}

}

bool is_choice_text(std::string_view text)
{
    // Must come first: front() and back() are undefined on an empty view.
    if (text.empty())
        return false;
    if (text.front() == '<' && text.back() == '>')
        return true;
    return text.contains('|') || text.contains("..") || text == "RRGGBB";
}

bool params_have_choices(const json::Value& params)
{
    const json::Object* object = params.as_object();
    if (!object)
        return false;
    // Looks at the top-level string members alone; a choice text inside a nested object or array
    // does not count.
    return std::ranges::any_of(*object, [](const json::Member& m) {
        return m.value.is_string() && is_choice_text(m.value.str());
    });
}

bool is_state_toggle(std::string_view command)
{
    return std::ranges::find(kStateToggles, command) != std::end(kStateToggles);
}

std::string_view choice_value_label(std::string_view value)
{
    // The result views either the static table or the argument itself, so for an unlisted value it
    // lives no longer than the text passed in. The comparison is case-sensitive.
    for (const ValueLabel& row : kValueLabels) {
        if (row.value == value)
            return row.label;
    }
    return value;
}

std::optional<std::vector<ChoiceEntry>> choice_alternatives(std::string_view command, const json::Value& params)
{
    const json::Object* object = params.as_object();
    if (!object)
        return std::nullopt;
    // The search is for "|" alone. Parameters holding just a placeholder such as "<paper name>" or
    // a range end in nullopt here, although params_have_choices is true for them.
    const auto found = std::ranges::find_if(*object, [](const json::Member& m) {
        return m.value.is_string() && m.value.str().contains('|');
    });
    if (found == object->end())
        return std::nullopt;
    std::vector<std::string> alternatives;
    // For these two commands the member holding "|" still decides which key is replaced, but its
    // text is ignored in favour of the full list.
    if (command == "table.cellAlign") {
        alternatives.assign(std::begin(kCellAlignments), std::end(kCellAlignments));
    } else if (command == "insert.shape") {
        alternatives.assign(std::begin(kShapes), std::end(kShapes));
    } else {
        // Alternatives are kept as written, empty ones too: the model's text is the list.
        std::string_view rest = found->value.str();
        // "none|continuous|restartPage" is cut at 4, then at 10, and the last piece has no bar and
        // ends the loop. The piece is stored before that test, so the last one is kept; "a||b"
        // gives "a", "" and "b".
        while (true) {
            const std::size_t cut = rest.find('|');
            alternatives.emplace_back(rest.substr(0, cut));
            if (cut == std::string_view::npos)
                break;
            rest.remove_prefix(cut + 1);
        }
    }
    const bool numeric = command == "para.lineSpacing" || command == "view.readLineSpacing";
    std::vector<ChoiceEntry> out;
    for (const std::string& piece : alternatives) {
        // Each entry starts from a fresh copy, so the other members pass through unchanged and no
        // alternative leaks into the next. For the line spacing commands "1.5" becomes the number
        // 1.5; a piece that does not parse stays text.
        json::Value next = params;
        std::optional<double> number = numeric ? base::parse_finite_number(piece) : std::nullopt;
        next.as_object()->set(found->key, number ? json::Value(*number) : json::Value(piece));
        out.push_back(ChoiceEntry{std::string(choice_value_label(piece)), std::move(next)});
    }
    return out;
}

std::optional<ColourChoices> colour_choices_for(std::string_view command)
{
    ColourChoices out;
    // Highlighting returns before palette is set, because its colours are a closed list. The
    // commands below get one leading entry and the palette after it.
    if (command == "format.highlight") {
        for (const ValueLabel& colour : kHighlightColours)
            out.entries.push_back({std::string(colour.label), json::Value::object({{"color", colour.value}})});
        return out;
    }
    if (command == "format.color") {
        out.entries.push_back({std::string(tr_noop("Automatic")), json::Value::object({{"color", "auto"}})});
    } else if (command == "para.shading" || command == "table.shading" || command == "design.pageColor") {
        // Removing a colour is sent as a JSON null, whereas the automatic text colour above is the
        // string "auto". The two are not interchangeable.
        out.entries.push_back({std::string(tr_noop("No Color")), json::Value::object({{"color", nullptr}})});
    } else {
        return std::nullopt;
    }
    out.palette = true;
    return out;
}

std::span<const LanguageRow> language_scope_rows() { return kScopeRows; }

std::span<const LanguageRow> language_mode_rows() { return kModeRows; }

std::string language_family(std::optional<std::string_view> tag)
{
    // "ar-SA" is cut at 2 and gives "ar"; a tag without a separator is taken whole, because substr
    // accepts npos as its length. An empty tag is not the same as no tag: it gives an empty
    // family.
    const std::string_view text = tag ? *tag : std::string_view("en-US");
    return base::to_ascii_lower(text.substr(0, text.find_first_of("-_")));
}

std::span<const LanguageRow> language_variety_rows(std::optional<std::string_view> tag,
                                                   std::optional<std::string_view> family_override)
{
    // The override is compared as given, without the lower-casing language_family applies to a
    // tag, so it has to be "ar" or "en" exactly to select those lists.
    const std::string family = family_override ? std::string(*family_override) : language_family(tag);
    if (family == "ar")
        return kArabicVarieties;
    if (family == "en")
        return kEnglishVarieties;
    return kNoVarieties;
}

void language_scope_menu(AppState& state, std::string_view current_scope)
{
    language_rows(state, "language.scope", "scope", kScopeRows, current_scope);
}

void language_pin_menu(AppState& state, std::optional<std::string_view> tag,
                       std::optional<std::string_view> family_override, std::string_view current_variety)
{
    language_rows(state, "language.pin", "pin", language_variety_rows(tag, family_override), current_variety);
}

void language_mode_menu(AppState& state, std::string_view current_mode)
{
    language_rows(state, "language.mode", "mode", kModeRows, current_mode);
}

}
