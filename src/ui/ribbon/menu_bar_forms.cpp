/*
 * Builds the theme rows of the menus and the small form that asks for a value when an entry's
 * parameters hold a placeholder. The theme rows are made once, on first use, and handed out as
 * views from then on. For a form, the placeholder gives a first description of the field, the
 * command's declared parameters refine it, and the typed text is checked against the result before
 * the command is dispatched. Typed text, message and focus request live in a per-thread map keyed
 * by command, so they survive from frame to frame, while the field description is worked out anew
 * each time the form is drawn.
 */
#include "ui/ribbon/menu_bar_forms.h"

#include "base/number_text.h"
#include "base/utf8.h"
#include "engine/command_table.h"
#include "engine/session.h"
#include "ui/i18n/i18n.h"
#include "ui/ribbon/ribbon.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/appearance.h"
#include "ui/theme/theme_palette.h"
#include "ui/widgets/item_rect.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace calvera::ui {

namespace {

constexpr float kFieldWidth = 120;

// A typed value needs no more than this; a pasted page is cut rather than sent.
constexpr std::size_t kMaxTypedChars = 200;

// Tests for two dots in a row, so a decimal such as "0.5" is not taken for a range.
bool is_range(std::string_view text) { return text.find("..") != std::string_view::npos; }

bool is_placeholder(const json::Value& value)
{
    if (!value.is_string())
        return false;
    const std::string_view text = value.str();
    // Narrower than is_choice_text: alternatives with "|" become submenu rows and "RRGGBB" is a
    // colour, so neither gets a typed field. What remains is "<...>" and ranges.
    return text.find('|') == std::string_view::npos && is_choice_text(text) && text != "RRGGBB";
}

// The placeholders that stand for a number: a size in points, a count or an angle, and ranges.
bool numeric_placeholder(std::string_view text)
{
    return text == "<pt>" || text == "<n>" || is_range(text);
}

// The finite test matters because floor of infinity equals infinity, which would otherwise count
// as whole and then be cast to an integer.
bool whole(double v) { return std::isfinite(v) && std::floor(v) == v; }

// The shortest form of a bound in a message: "0", "150", "0.5".
std::string bound_text(double v)
{
    // Below 1e15 the cast to long long is exact and in range, so 150.0 gives "150". Other values
    // go through to_string: 0.5 becomes "0.500000" and loses its trailing zeros. The decimal point
    // stops that loop before it reaches the integer digits, and is then dropped itself if nothing
    // follows it.
    if (whole(v) && std::fabs(v) < 1e15)
        return std::to_string(static_cast<long long>(v));
    std::string out = std::to_string(v);
    while (!out.empty() && out.back() == '0')
        out.pop_back();
    if (!out.empty() && out.back() == '.')
        out.pop_back();
    return out;
}

// Arabic-Indic and Extended Arabic-Indic digits, the Arabic decimal separator and a decimal comma
// read as the ASCII a number is parsed from; spaces around the value are dropped.
std::string number_text(std::string_view typed)
{
    std::string out;
    for (std::size_t at = 0; at < typed.size();) {
        const base::utf8::Decoded d = base::utf8::decode(typed, at);
        const char32_t c = d.scalar;
        // Steps at least one byte even when the decoder reports a length of 0, so the loop ends on
        // malformed text too.
        at += d.length > 0 ? d.length : 1;
        if (c >= U'\u0660' && c <= U'\u0669')
            out += static_cast<char>('0' + (c - U'\u0660'));
        else if (c >= U'\u06F0' && c <= U'\u06F9')
            out += static_cast<char>('0' + (c - U'\u06F0'));
        else if (c == U'\u066B' || c == U',')
            out += '.';
        else if (c == U'\u2212')
            out += '-';
        else
            out += base::utf8::encode(c);
    }
    // Text of nothing but spaces and tabs comes back empty, which placeholder_params answers with
    // a request to type a value. As an example, " ٢٫٥ " comes back as "2.5".
    const std::size_t first = out.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return out.substr(first, out.find_last_not_of(" \t") - first + 1);
}

std::string range_message(const PlaceholderField& field)
{
    // Needs both bounds. They are set as a pair in placeholder_field and declared_field, so
    // callers test min alone.
    const std::string lo = bound_text(*field.min), hi = bound_text(*field.max);
    const std::array<FillArgument, 2> args = {{{"min", lo}, {"max", hi}}};
    return field.whole ? tr_fill(tr("Enter a whole number from {min} to {max}."), args)
                       : tr_fill(tr("Enter a number from {min} to {max}."), args);
}


// What a form keeps between frames: the text typed and the message shown under it.
struct FormMemory {
    // The typed text is kept when a value is refused, so it can be corrected instead of typed
    // again. Focus starts out true so that the first drawing of a form takes the keyboard.
    std::string typed;
    std::string message;
    bool focus = true;
};

// By command: one form is open at a time, and each keeps its text while its menu is reopened.
thread_local std::map<std::string, FormMemory, std::less<>> t_forms;

// Takes the rectangle of the last item drawn, so it has to be called directly after the item it
// names.
void record(AppState& state, std::string id, bool enabled)
{
    state.widgets.push_back({std::move(id), last_item_rect(), enabled, false});
}

}

std::span<const MenuTheme> menu_themes() { return engine::builtin_theme_fonts(); }

namespace {

std::vector<ThemeChoice> make_theme_choices(std::string_view command)
{
    const bool fonts = command == "design.themeFonts";
    // "design.themes" lists the same themes but runs "design.theme"; the other commands run under
    // their own id. Font choices send the heading and body fonts instead of a theme name, and show
    // both in the label.
    const std::string runs = command == "design.themes" ? std::string("design.theme") : std::string(command);
    std::vector<ThemeChoice> out;
    for (const MenuTheme& theme : menu_themes()) {
        if (fonts) {
            out.push_back({std::string(theme.name) + " (" + std::string(theme.heading) + ", " + std::string(theme.body) +
                               ")",
                           runs, json::Value::object({{"heading", theme.heading}, {"body", theme.body}})});
        } else {
            out.push_back({std::string(theme.name), runs, json::Value::object({{"name", theme.name}})});
        }
    }
    return out;
}

// The rows hold views into choices and params, so neither vector may change once the rows exist.
struct KeptThemes {
    std::string_view command;
    std::vector<ThemeChoice> choices;
    std::vector<std::string> params;  // each choice's parameters as JSON text, which a menu row views
    std::vector<MenuEntry> rows;
};

// Filled once and never changed after, so the rows' views of the choices' texts stay valid.
const std::array<KeptThemes, 4>& kept_themes()
{
    static const std::array<KeptThemes, 4> kept = [] {
        std::array<KeptThemes, 4> out{
            {{"design.theme", {}, {}, {}}, {"design.themes", {}, {}, {}}, {"design.themeColors", {}, {}, {}},
             {"design.themeFonts", {}, {}, {}}}};
        for (KeptThemes& themes : out) {
            // Both text vectors are completed before the first row is added. A row made earlier
            // would view strings that move when a vector grows. Returning the array is harmless,
            // since moving a vector leaves its elements where they are.
            themes.choices = make_theme_choices(themes.command);
            for (const ThemeChoice& choice : themes.choices)
                themes.params.push_back(choice.params.to_compact());
            for (std::size_t i = 0; i < themes.choices.size(); ++i)
                themes.rows.push_back({themes.choices[i].label, themes.choices[i].command, themes.params[i]});
        }
        return out;
    }();
    return kept;
}

const KeptThemes* kept_themes_of(std::string_view command)
{
    // Matches the four ids of the kept array exactly; any other command gives null, which
    // theme_menu_rows turns into an empty span.
    for (const KeptThemes& themes : kept_themes()) {
        if (themes.command == command)
            return &themes;
    }
    return nullptr;
}

}

const std::vector<ThemeChoice>* theme_choices(std::string_view command)
{
    const KeptThemes* themes = kept_themes_of(command);
    return themes ? &themes->choices : nullptr;
}

std::span<const MenuEntry> theme_menu_rows(std::string_view command)
{
    const KeptThemes* themes = kept_themes_of(command);
    return themes ? std::span<const MenuEntry>(themes->rows) : std::span<const MenuEntry>();
}

std::optional<PlaceholderField> placeholder_field(const json::Value& params)
{
    if (!params.is_object())
        return std::nullopt;
    // Stops at the first placeholder, since a form has one field. Further placeholders are dropped
    // later by placeholder_params.
    for (const auto& [key, value] : *params.as_object()) {
        if (!is_placeholder(value))
            continue;
        const std::string_view text = value.str();
        PlaceholderField field{std::string(key), numeric_placeholder(text)};
        // "0..150" splits at 1 into 0 and 150 and is whole; "0.5..3" splits at 3 and is not,
        // because 0.5 has a fraction. If a side does not parse or the order is reversed, the field
        // stays numeric but has no bounds from here.
        if (is_range(text)) {
            const std::size_t dots = text.find("..");
            const auto lo = base::parse_finite_number(text.substr(0, dots));
            const auto hi = base::parse_finite_number(text.substr(dots + 2));
            if (lo && hi && *lo <= *hi) {
                field.min = lo;
                field.max = hi;
                field.whole = whole(*lo) && whole(*hi);
            }
        }
        return field;
    }
    return std::nullopt;
}

PlaceholderField declared_field(PlaceholderField field, engine::ParamList declared)
{
    const auto spec = std::ranges::find(declared.items, std::string_view(field.key), &engine::ParamSpec::name);
    if (spec == declared.items.end())
        return field;
    using engine::ParamType;
    // Finite declared bounds replace those of the placeholder, and whole is decided again with
    // them: a field that was whole through "0..150" accepts 12.5 if the parameter is declared as
    // neither Count nor Any. With an infinite bound on either side the placeholder's range stands.
    const bool counted = spec->type == ParamType::Count || spec->type == ParamType::Any;
    if (field.numeric && std::isfinite(spec->min) && std::isfinite(spec->max) && spec->min <= spec->max) {
        field.min = spec->min;
        field.max = spec->max;
        field.whole = counted && whole(spec->min) && whole(spec->max);
    }
    // A numeric field takes words as well if the parameter is declared as Any. The declared
    // choices are copied in every case and appear in the field's hint.
    field.words_too = field.numeric && spec->type == ParamType::Any;
    field.words.assign(spec->choices.begin(), spec->choices.end());
    return field;
}

tl::expected<json::Value, std::string> placeholder_params(const PlaceholderField& field, const json::Value& params,
                                                          std::string_view typed)
{
    json::Value out = json::Value::object();
    if (params.is_object()) {
        for (const auto& [key, value] : *params.as_object()) {
            // Leaves out the field's own key, which is set below, and any other placeholder,
            // because the command would otherwise receive the literal "<...>" text as a value.
            if (key != field.key && !is_placeholder(value))
                out.set(key, value);
        }
    }
    const std::string_view kept = base::utf8::take_chars(typed, kMaxTypedChars);
    const auto refuse = [](std::string message) { return tl::make_unexpected(std::move(message)); };
    if (!field.numeric) {
        // Blank text is refused, but text that passes is sent as typed, with its surrounding
        // spaces. Numbers are trimmed by number_text instead.
        if (kept.find_first_not_of(" \t") == std::string_view::npos)
            return refuse(std::string(tr("Type a value first.")));
        out.set(field.key, json::Value(kept));
        return out;
    }
    const std::string text = number_text(kept);
    if (text.empty())
        return refuse(std::string(tr("Type a value first.")));
    const std::optional<double> number = base::parse_finite_number(text, base::PlusSign::Allowed);
    const bool digits = text.find_first_of("0123456789") != std::string::npos;
    // A text without digits counts as a word, so "auto" is sent as text, but "12pt" holds digits
    // and is refused as a bad number. The word is not compared with field.words; that is left to
    // the command.
    if (!number && field.words_too && !digits) {
        out.set(field.key, json::Value(text));
        return out;
    }
    if (!number)
        return refuse(field.min ? range_message(field) : std::string(tr("Enter a number.")));
    // With bounds 0 to 150 and whole set, both 151 and 12.5 are refused here. The integer cast
    // below therefore gets a value that has passed the whole-number test.
    if (field.min && (*number < *field.min || *number > *field.max || (field.whole && !whole(*number))))
        return refuse(range_message(field));
    // A whole range's commands count levels and percentages: they take JSON integers.
    if (field.whole)
        out.set(field.key, json::Value(static_cast<std::int64_t>(*number)));
    else
        out.set(field.key, json::Value(*number));
    return out;
}

bool placeholder_form(AppState& state, std::string_view command, const json::Value& params, bool take_keyboard)
{
    std::optional<PlaceholderField> field = placeholder_field(params);
    if (!field)
        return false;
    // Without a table entry for the command, the form works from the placeholder alone.
    if (const engine::CommandSpec* spec = engine::command_spec_by_id(*state.session.commands, command))
        field = declared_field(std::move(*field), spec->declared);
    // The map's transparent comparison lets a string_view be looked up directly; a string is built
    // just for a command's first form. Map nodes do not move, so the reference taken below stays
    // valid when other forms are added.
    auto found = t_forms.find(command);
    if (found == t_forms.end())
        found = t_forms.emplace(std::string(command), FormMemory{}).first;
    FormMemory& memory = found->second;
    // Reopening the menu asks for the keyboard again, as the focus flag was cleared when the field
    // last took it.
    if (ImGui::IsWindowAppearing() || take_keyboard)
        memory.focus = true;

    const bool rtl = interface_is_rtl(state);
    const bool enabled = is_command_enabled(state, command);
    const std::string prefix = "form:" + std::string(command) + ":";
    const ImGuiStyle& style = ImGui::GetStyle();
    const std::string apply = widget_label(tr("Apply"), rtl);
    const float button_width = ImGui::CalcTextSize(apply.c_str()).x + style.FramePadding.x * 2;
    const float row = kFieldWidth + style.ItemSpacing.x + button_width;
    // The row stands at the reading start: at the right of the menu in the Arabic interface, with
    // the button on the field's left.
    const float room = ImGui::GetContentRegionAvail().x;
    const float start = ImGui::GetCursorPosX();
    if (rtl && room > row)
        ImGui::SetCursorPosX(start + room - row);

    ImGui::BeginDisabled(!enabled);
    bool submit = false;
    const auto draw_field = [&] {
        ImGui::SetNextItemWidth(kFieldWidth);
        // SetKeyboardFocusHere acts on the next item, so nothing may be drawn between it and the
        // input. The flag is kept while the command is disabled, and the field takes the keyboard
        // once it is enabled.
        if (memory.focus && enabled) {
            ImGui::SetKeyboardFocusHere();
            memory.focus = false;
        }
        // With bounds 0 and 150 and the word "auto" the hint reads "0–150, auto"; without bounds
        // it starts with the first word.
        std::string hint = field->min ? bound_text(*field->min) + "\xe2\x80\x93" + bound_text(*field->max)
                                      : std::string();
        for (const std::string& word : field->words)
            hint += (hint.empty() ? "" : ", ") + word;
        // With this flag the call returns true on Enter and not on every edit, which is why
        // clearing an old message relies on IsItemEdited below.
        if (ImGui::InputTextWithHint("##value", hint.c_str(), &memory.typed, ImGuiInputTextFlags_EnterReturnsTrue))
            submit = true;
        if (ImGui::IsItemEdited())
            memory.message.clear();
        record(state, prefix + "field", enabled);
    };
    const auto draw_button = [&] {
        // ImGui takes the ID from the part after "###", so the button keeps its identity when the
        // translated label changes.
        if (ImGui::Button((apply + "###apply").c_str()))
            submit = true;
        record(state, prefix + "apply", enabled);
    };
    // ImGui places items from left to right, so the button is drawn first to stand on the left of
    // the field in the Arabic interface.
    if (rtl) {
        draw_button();
        ImGui::SameLine();
        draw_field();
    } else {
        draw_field();
        ImGui::SameLine();
        draw_button();
    }
    ImGui::EndDisabled();
    // Returns before the submit handling, so a disabled command is not dispatched from here, and
    // its reason is shown in place of any earlier message.
    if (!enabled) {
        ImGui::BeginDisabled();
        interface_text(tr(unavailable_reason(state, command)));
        ImGui::EndDisabled();
        return false;
    }

    bool ran = false;
    if (submit) {
        // Three outcomes: the text is refused here, the command refuses the parameters, or it
        // runs. Both refusals keep the typed text and set focus, which takes effect next frame
        // because the field has already been drawn in this one.
        auto run_with = placeholder_params(*field, params, memory.typed);
        if (!run_with) {
            memory.message = std::move(run_with.error());
            memory.focus = true;
        } else if (TabResult result = dispatch_command(state, command, *run_with); !result) {
            // The command said no: nothing ran, and the form says why where the value was typed.
            memory.message = std::move(result.error());
            memory.focus = true;
        } else {
            // Clearing both texts makes the form start empty the next time it opens. This is the
            // one path that returns true.
            memory.typed.clear();
            memory.message.clear();
            state.canvas_focus_request = true;
            ran = true;
        }
    }
    // Drawn after the submit handling, so a refusal appears in the frame that caused it.
    if (!memory.message.empty()) {
        const ThemePalette pal = current_palette(state);
        ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(pal.status_red));
        // The wrap position is measured in window coordinates, hence the cursor offset. Wrapping
        // at the row's width, but at no less than 200, keeps a long message from stretching the
        // menu: a row of 178 wraps at 200.
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + std::max(row, 200.0f));
        interface_text(memory.message);
        ImGui::PopTextWrapPos();
        ImGui::PopStyleColor();
        record(state, prefix + "message", true);
    }
    return ran;
}

}
