/*
 * Draws the dialog for finding, replacing and going to a page or bookmark, and turns what was
 * entered into editor commands. The dialog's state lives in a JSON form that survives between
 * frames: opening seeds it from the session's last search and the current selection, and the body
 * function then runs per frame, copying fields out, drawing them and writing edits back. Only
 * after the write-back are the command parameters built from the form, so a click acts on the text
 * shown in that same frame. The body returns true when the dialog is to close; command results and
 * errors come back as the form's message.
 */
#include "ui/dialogs/find/find_dialog.h"

#include "base/utf8.h"
#include "doc/construct.h"
#include "engine/selection.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/appearance.h"
#include "ui/widgets/dialog_buttons.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

namespace calvera::ui {

namespace {

constexpr float kFindFieldWidth = 240;
constexpr float kReplaceFieldWidth = 228;
constexpr float kGotoFieldWidth = 220;

// The codes offered for a plain search. Names are marked for translation here and translated when
// the menu is drawn; the code itself is inserted untranslated.
constexpr SpecialCode kFindCodes[] = {
    {tr_noop("Paragraph Mark"), "^p"},     {tr_noop("Tab Character"), "^t"},      {tr_noop("Any Character"), "^?"},
    {tr_noop("Any Digit"), "^#"},          {tr_noop("Any Letter"), "^$"},         {tr_noop("Caret Character"), "^^"},
    {tr_noop("Section Character"), "^%"},  {tr_noop("Paragraph Character"), "^v"}, {tr_noop("Column Break"), "^n"},
    {tr_noop("Em Dash"), "^+"},            {tr_noop("En Dash"), "^="},            {tr_noop("Graphic"), "^g"},
    {tr_noop("Manual Line Break"), "^l"},  {tr_noop("Manual Page Break"), "^m"}, {tr_noop("Nonbreaking Hyphen"), "^~"},
    {tr_noop("Nonbreaking Space"), "^s"},  {tr_noop("Optional Hyphen"), "^-"},   {tr_noop("Section Break"), "^b"},
    {tr_noop("White Space"), "^w"},
};
// With wildcards on, the pattern operators come first, and the paragraph mark is written "^13"
// instead of the "^p" of the plain list.
constexpr SpecialCode kFindWildcardCodes[] = {
    {tr_noop("Any Character"), "?"},        {tr_noop("Character in Range"), "[-]"}, {tr_noop("Beginning of Word"), "<"},
    {tr_noop("End of Word"), ">"},          {tr_noop("Expression"), "()"},          {tr_noop("Not"), "[!]"},
    {tr_noop("Num Occurrences"), "{,}"},    {tr_noop("Previous 1 or More"), "@"},   {tr_noop("0 or More Characters"), "*"},
    {tr_noop("Paragraph Mark"), "^13"},     {tr_noop("Tab Character"), "^t"},       {tr_noop("Caret Character"), "^^"},
    {tr_noop("Section Character"), "^%"},   {tr_noop("Paragraph Character"), "^v"}, {tr_noop("Column Break"), "^n"},
    {tr_noop("Em Dash"), "^+"},             {tr_noop("En Dash"), "^="},             {tr_noop("Graphic"), "^g"},
    {tr_noop("Manual Line Break"), "^l"},   {tr_noop("Manual Page Break"), "^m"},  {tr_noop("Nonbreaking Hyphen"), "^~"},
    {tr_noop("Nonbreaking Space"), "^s"},   {tr_noop("Optional Hyphen"), "^-"},
};
// Serves both replace modes. The first entry, a reference to a matched group, must stay first,
// because special_codes drops it by position when wildcards are off.
constexpr SpecialCode kReplaceWildcardCodes[] = {
    {tr_noop("Find What Expression"), "\\1"},
    {tr_noop("Paragraph Mark"), "^p"},     {tr_noop("Tab Character"), "^t"},      {tr_noop("Caret Character"), "^^"},
    {tr_noop("Section Character"), "^%"},  {tr_noop("Paragraph Character"), "^v"}, {tr_noop("Clipboard Contents"), "^c"},
    {tr_noop("Column Break"), "^n"},       {tr_noop("Em Dash"), "^+"},            {tr_noop("En Dash"), "^="},
    {tr_noop("Find What Text"), "^&"},     {tr_noop("Manual Line Break"), "^l"},  {tr_noop("Manual Page Break"), "^m"},
    {tr_noop("Nonbreaking Hyphen"), "^~"}, {tr_noop("Nonbreaking Space"), "^s"},  {tr_noop("Optional Hyphen"), "^-"},
};

// A missing member and one of another type both read as an empty string, so callers need no check
// of their own on the form.
std::string text(const json::Value& object, std::string_view key)
{
    const json::Value* v = object.get(key);
    return v && v->is_string() ? std::string(v->str()) : std::string();
}

// Only a true boolean counts; a missing member or one of another type, such as the number 1, reads
// as false.
bool flag(const json::Value& object, std::string_view key)
{
    const json::Value* v = object.get(key);
    return v && v->is_bool() && v->boolean();
}

// Returns a reference into the form itself, so setting a member on it changes the dialog's stored
// state. If "extra" is missing or not an object, an empty object takes its place first.
json::Value& extra_of(json::Value& form)
{
    json::Value* extra = form.get("extra");
    if (!extra || !extra->is_object())
        extra = &form.set("extra", json::Value::object());
    return *extra;
}

// A result member as the JSON writer writes it: a number as its digits, a missing key as null.
std::string result_text(const json::Value& result, std::string_view key)
{
    const json::Value* v = result.get(key);
    return v ? v->to_compact() : std::string("null");
}

// The search resumes after the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty: an empty pattern matches at each position and the loop
// would not end.
std::string replace_all(std::string text, std::string_view from, std::string_view to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Parses the whole string or nothing: "12a" fails because the parse stops before the end, and a
// value too large for T fails through the error code. std::from_chars takes a leading minus for
// signed types but no leading plus, so callers strip "+" themselves.
template <typename T>
std::optional<T> whole_number(std::string_view digits)
{
    if (digits.empty())
        return std::nullopt;
    T out{};
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
    if (ec != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return out;
}

// Accepts ASCII digits only and rejects the empty string, so a lone "-" or "+" is not taken for a
// number.
bool all_digits(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A box of the options row, greyed out (and not changeable) while `disabled`; its value is kept
// and still sent.
void option_box(AppState& state, std::string_view id, std::string_view english, json::Value& owner,
                std::string_view key, bool disabled)
{
    bool value = flag(owner, key);
    if (disabled)
        ImGui::BeginDisabled();
    if (form_checkbox(state, id, english, value))
        owner.set(std::string(key), value);
    if (disabled)
        ImGui::EndDisabled();
}

// Draws one tab of the tab row. The part of the label after "###" is what ImGui uses as the
// identifier, so it stays the same when the translated text changes, and it is left out of the
// measured width.
void page_button(AppState& state, json::Value& form, std::string_view english, std::string_view page)
{
    const bool selected = text(form, "tab") == page;
    const std::string label = widget_label(tr(english), dialog_rtl()) + "###find.tab." + std::string(page);
    const float w = ImGui::CalcTextSize(label.c_str(), nullptr, true).x;
    // Clicking the tab already shown changes nothing, so its message stays; moving to another tab
    // clears the message, which belonged to the page being left.
    if (ImGui::Selectable(label.c_str(), selected, 0, ImVec2(w, 0)) && !selected) {
        form.set("tab", page);
        form.set("message", "");
    }
    record_dialog_control(state, "find.tab." + std::string(page));
}

// Buttons in reading order from the trailing edge's other end; returns the index clicked, or -1.
int button_row(AppState& state, std::span<const std::string_view> english)
{
    ImGui::Dummy(ImVec2(0, 8));
    const bool rtl = dialog_rtl();
    // The row's width must be known before the first button is placed. With three buttons at the
    // minimum width of 84 and a spacing of 8, the total is 3 * 92 = 276; with 400 available, the
    // row starts 124 further right.
    float total = 0;
    std::vector<std::string> labels;
    for (std::string_view e : english) {
        labels.push_back(widget_label(tr(e), rtl) + "###find.button." + std::string(e));
        total += std::max(84.0f, ImGui::CalcTextSize(labels.back().c_str(), nullptr, true).x +
                                     ImGui::GetStyle().FramePadding.x * 2) +
                 ImGui::GetStyle().ItemSpacing.x;
    }
    // The clamp to zero keeps the row at the cursor when the window is narrower than the buttons,
    // instead of moving it left.
    if (!rtl)
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, ImGui::GetContentRegionAvail().x - total));
    int clicked = -1;
    for (std::size_t k = 0; k < english.size(); ++k) {
        // Right to left, the buttons are drawn in reverse, so with three of them the first one
        // drawn is index 2. The index returned still refers to the caller's order, so callers need
        // not know the direction.
        const std::size_t i = rtl ? english.size() - 1 - k : k;
        if (k > 0)
            ImGui::SameLine();
        const float w = std::max(84.0f, ImGui::CalcTextSize(labels[i].c_str(), nullptr, true).x +
                                            ImGui::GetStyle().FramePadding.x * 2);
        if (ImGui::Button(labels[i].c_str(), ImVec2(w, 28)))
            clicked = static_cast<int>(i);
        record_dialog_control(state, "find.button." + std::string(english[i]));
    }
    return clicked;
}

// The false argument turns key repeat off, so holding Enter runs a command once and not again for
// as long as it is held.
bool key_pressed(ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false); }

void show_result(AppState& state, json::Value& form, const TabResult& ran, const std::string& success)
{
    (void)state;
    form.set("message", ran ? success : ran.error());
}

// Draws the Go To page and returns true when the dialog is to close. The target is a page entry or
// a bookmark name depending on "goto_what", and both modes share the one "goto_target" field.
bool goto_body(AppState& state, Dialog& dialog)
{
    json::Value& form = dialog.form;
    // Taken before the radio buttons are drawn, so a change of mode shows its own field and
    // buttons from the next frame on.
    const bool bookmark_mode = text(form, "goto_what") == "bookmark";
    if (begin_form_grid("goto")) {
        form_row(tr_noop("Go to what:"));
        const auto choice = [&](std::string_view english, std::string_view value) {
            const std::string label = widget_label(tr(english), dialog_rtl()) + "###goto." + std::string(value);
            if (ImGui::RadioButton(label.c_str(), text(form, "goto_what") == value)) {
                form.set("goto_what", value);
                // Both modes keep their entry in this member, so it is emptied; otherwise a typed
                // page number would turn up as the chosen bookmark.
                form.set("goto_target", "");
            }
            record_dialog_control(state, "goto." + std::string(value));
        };
        // The items of a line are laid out left to right, so the choices are submitted in reverse
        // to read correctly from the right.
        if (dialog_rtl()) {
            choice(tr_noop("Bookmark"), "bookmark");
            ImGui::SameLine();
            choice(tr_noop("Page"), "page");
        } else {
            choice(tr_noop("Page"), "page");
            ImGui::SameLine();
            choice(tr_noop("Bookmark"), "bookmark");
        }
        std::string target = text(form, "goto_target");
        if (!bookmark_mode) {
            form_row(tr_noop("Enter page number:"));
            (void)form_text_field(state, "goto.target", target, kGotoFieldWidth);
        } else {
            form_row(tr_noop("Enter bookmark name:"));
            std::vector<std::string> names;
            // Bookmarks whose names begin with an underscore are hidden ones by Word's convention,
            // so they are left out of the list along with unnamed ones.
            for (const doc::BookmarkEntry& b : doc::bookmark_list(state.session.document))
                if (!b.name.empty() && b.name[0] != '_')
                    names.push_back(b.name);
            if (names.empty()) {
                form_label(tr_noop("This document has no bookmarks."));
            } else {
                ImGui::SetNextItemWidth(kGotoFieldWidth);
                if (ImGui::BeginCombo("##goto_bookmark", target.c_str())) {
                    for (const std::string& name : names) {
                        if (ImGui::Selectable(name.c_str(), name == target))
                            target = name;
                        record_dialog_control(state, "goto.bookmark." + name);
                    }
                    ImGui::EndCombo();
                }
                record_dialog_control(state, "goto.bookmark");
            }
        }
        // Written back before the target is read again below, so the buttons act on what was typed
        // or picked in this frame.
        form.set("goto_target", target);
        end_form_grid();
    }
    if (!bookmark_mode)
        bidi_label(tr_for_direction("Type +2 or -1 to move from the page you are on."), dialog_rtl());
    form_message_label(state, text(form, "message"));

    const std::string target = text(form, "goto_target");
    // A blank page entry, spaces included, swaps the single Go To button for Previous and Next,
    // which step from the current page.
    const bool stepping = !bookmark_mode && base::trim_whitespace(target).empty();
    static constexpr std::string_view kStep[] = {tr_noop("Previous"), tr_noop("Next"), tr_noop("Close")};
    static constexpr std::string_view kGo[] = {tr_noop("Go To"), tr_noop("Close")};
    const std::span<const std::string_view> buttons = stepping ? std::span<const std::string_view>(kStep)
                                                               : std::span<const std::string_view>(kGo);
    const int clicked = button_row(state, buttons);
    // Buttons are compared by their English names, which are the untranslated keys in the arrays,
    // so the test holds in any interface language. Closing is decided before any command is run.
    if (key_pressed(ImGuiKey_Escape) || (clicked >= 0 && buttons[static_cast<std::size_t>(clicked)] == "Close"))
        return true;
    // Enter acts on the last button before "Close".
    const bool enter = key_pressed(ImGuiKey_Enter) || key_pressed(ImGuiKey_KeyPadEnter);
    std::optional<json::Value> params;
    // Only Previous needs a case of its own. Next, as index 1, and Enter fall through to
    // goto_page_params, which turns the blank entry into one page forward.
    if (stepping && clicked == 0) {
        params = json::Value::object({{"pageBy", -1}});
    } else if ((clicked >= 0) || enter) {
        if (bookmark_mode) {
            // With no bookmark chosen, `params` stays empty and nothing is dispatched.
            if (!target.empty())
                params = json::Value::object({{"bookmark", target}});
        } else if (!(params = goto_page_params(target))) {
            form.set("message", std::string(tr("Type a page number, or +2 / -1.")));
        }
    }
    if (params) {
        const TabResult ran = dispatch_command(state, "edit.goto", *params);
        // Success clears an earlier message, such as the hint about what to type.
        form.set("message", ran ? std::string() : ran.error());
    }
    return false;
}

}

// The replacement field's plain list is the wildcard list without its first entry; the search
// field has a separate table per mode.
std::span<const SpecialCode> special_codes(bool replace_field, bool wildcards)
{
    if (replace_field)
        return wildcards ? std::span<const SpecialCode>(kReplaceWildcardCodes)
                         : std::span<const SpecialCode>(kReplaceWildcardCodes).subspan(1);
    return wildcards ? std::span<const SpecialCode>(kFindWildcardCodes) : std::span<const SpecialCode>(kFindCodes);
}

// Turns the typed page entry into "edit.goto" parameters: "12" gives page 12, "+2" gives pageBy 2,
// "-3" gives pageBy -3 and a blank entry gives pageBy 1. Returns nothing for "0", a lone sign,
// other text or a number out of range, and the caller then shows a hint.
std::optional<json::Value> goto_page_params(std::string_view typed)
{
    // The typographic minus sign U+2212 is turned into the ASCII hyphen first, since the checks
    // and the number parser below know only that one.
    const std::string target = replace_all(std::string(base::trim_whitespace(typed)), "\u2212", "-");
    const std::string_view t = target;
    if (t.empty())
        return json::Value::object({{"pageBy", 1}});
    // The digits are checked without the sign, but the number is parsed with it, so the result is
    // already negative.
    if (t[0] == '-' && all_digits(t.substr(1))) {
        if (const auto n = whole_number<std::int64_t>(t))
            return json::Value::object({{"pageBy", *n}});
        return std::nullopt;
    }
    if (t[0] == '+') {
        // One further plus is tolerated, so "++2" means the same as "+2". The sign is removed
        // before parsing, and "+-3" fails because what is left is not all digits.
        std::string_view rest = t.substr(1);
        if (!rest.empty() && rest[0] == '+')
            rest.remove_prefix(1);
        if (all_digits(rest))
            if (const auto n = whole_number<std::int64_t>(rest))
                return json::Value::object({{"pageBy", *n}});
        return std::nullopt;
    }
    if (all_digits(t))
        if (const auto n = whole_number<std::uint64_t>(t); n && *n != 0)
            return json::Value::object({{"page", *n}});
    return std::nullopt;
}

// Builds the dialog's starting form for the given tab, "find", "replace" or "goTo". The members
// set here are the ones the body reads back on later frames.
Dialog find_dialog_for_page(AppState& state, std::string_view page)
{
    const engine::FindState& last = state.session.find;
    const std::string selected = engine::selected_text(state.session);
    json::Value form = json::Value::object();
    // Selected text takes precedence over the last search; with nothing selected, the last search
    // text is offered again.
    form.set("query", selected.empty() ? last.text : selected);
    form.set("replace", last.with);
    form.set("match_case", last.options.matchCase);
    form.set("whole_word", last.options.wholeWord);
    form.set("regex", last.options.regex);
    // The options section starts open when one of these options is still on from the last search,
    // so that a setting that narrows the results is not out of sight.
    const bool more = last.options.wildcards || last.options.matchPrefix || last.options.matchSuffix ||
                      last.options.ignorePunct || last.options.ignoreSpace;
    form.set("extra", json::Value::object({{"wildcards", last.options.wildcards},
                                           {"prefix", last.options.matchPrefix},
                                           {"suffix", last.options.matchSuffix},
                                           {"ignorePunct", last.options.ignorePunct},
                                           {"ignoreSpace", last.options.ignoreSpace},
                                           {"more", more},
                                           {"toReplace", false}}));
    form.set("tab", page);
    form.set("goto_what", "page");
    form.set("goto_target", "");
    form.set("message", "");
    // A one-time request: the body clears it when it puts the keyboard focus in the search field.
    // Opened on the Go To tab, it waits until Find or Replace is shown.
    form.set("focus", true);
    return Dialog{"find", std::move(form), json::Value::object()};
}

// Builds the parameters shared by find, replace, replace all and highlight, translating the form's
// names to the command's, such as "query" to "text" and "prefix" to "matchPrefix". Without an
// "extra" member the options kept there are sent as false.
json::Value find_params(const AppState& state, const json::Value& form)
{
    const json::Value* extra_member = form.get("extra");
    const json::Value extra = extra_member ? *extra_member : json::Value::object();
    return json::Value::object({
        {"text", text(form, "query")},
        {"with", text(form, "replace")},
        {"matchCase", flag(form, "match_case")},
        {"wholeWord", flag(form, "whole_word")},
        {"regex", flag(form, "regex")},
        {"wildcards", flag(extra, "wildcards")},
        {"matchPrefix", flag(extra, "prefix")},
        {"matchSuffix", flag(extra, "suffix")},
        {"ignorePunct", flag(extra, "ignorePunct")},
        {"ignoreSpace", flag(extra, "ignoreSpace")},
        {"looseArabic", state.session.find.options.looseArabic},
    });
}

// Draws one frame of the dialog and runs at most one of the bottom row's commands. Returns true
// when the dialog is to close.
bool find_dialog_body(AppState& state, Dialog& dialog)
{
    json::Value& form = dialog.form;
    const bool rtl = dialog_rtl();
    // The tab row, from the reading start.
    constexpr std::pair<std::string_view, std::string_view> kTabs[] = {
        {tr_noop("Find"), "find"}, {tr_noop("Replace"), "replace"}, {tr_noop("Go To"), "goTo"}};
    // The labels are built here only to measure the row before it is placed; page_button builds
    // the same text again when it draws.
    std::vector<std::string> tab_labels;
    for (const auto& [english, page] : kTabs)
        tab_labels.push_back(widget_label(tr(english), rtl) + "###find.tab." + std::string(page));
    start_mirrored_row(labels_row_width(tab_labels));
    for (std::size_t k = 0; k < std::size(kTabs); ++k) {
        const auto& [english, page] = kTabs[rtl ? std::size(kTabs) - 1 - k : k];
        if (k > 0)
            ImGui::SameLine();
        page_button(state, form, english, page);
    }
    ImGui::Separator();
    // Read after the tab row, so a click on a tab shows the new page in the same frame.
    const std::string tab = text(form, "tab");
    if (tab == "goTo")
        return goto_body(state, dialog);

    const bool replacing = tab == "replace";
    json::Value& extra = extra_of(form);
    // The Find tab has no replacement field, so codes from the Special menu must go to the search
    // text, even if the replacement field was the last one used on the other tab.
    if (!replacing)
        extra.set("toReplace", false);
    std::string query = text(form, "query");
    std::string replacement = text(form, "replace");
    if (begin_form_grid("find-fields")) {
        form_row(tr_noop("Find what:"));
        if (flag(form, "focus")) {
            // ImGui gives the focus to the next widget submitted, so this must come before the
            // text field.
            ImGui::SetKeyboardFocusHere();
            form.set("focus", false);
        }
        (void)form_text_field(state, "find_what", query, kFindFieldWidth);
        // "toReplace" remembers which field was left last. Opening the Special menu takes the
        // focus away from the text, so this is how the menu knows where to put its code. The check
        // refers to the item just drawn and must directly follow its field.
        if (ImGui::IsItemDeactivated())
            extra.set("toReplace", false);
        if (replacing) {
            form_row(tr_noop("Replace with:"));
            (void)form_text_field(state, "replace_with", replacement, kReplaceFieldWidth);
            if (ImGui::IsItemDeactivated())
                extra.set("toReplace", true);
        }
        end_form_grid();
    }
    // Stored before the Special menu is drawn, because the menu appends to the form's copy;
    // storing these local strings later would overwrite the added code.
    form.set("query", query);
    form.set("replace", replacement);

    // Read once before the boxes are drawn, so switching wildcards greys out or frees the other
    // options from the next frame on.
    const bool wildcards = flag(extra, "wildcards");
    option_box(state, "find.match_case", tr_noop("Match case"), form, "match_case", wildcards);
    option_box(state, "find.whole_word", tr_noop("Whole words"), form, "whole_word", wildcards);
    option_box(state, "find.wildcards", tr_noop("Use wildcards"), extra, "wildcards", false);
    {
        bool loose = state.session.find.options.looseArabic;
        if (wildcards)
            ImGui::BeginDisabled();
        // The setting is the session's, shared with the ribbon's toggle and the navigation search.
        if (form_checkbox(state, "find.looseArabic", tr_noop("Loose Arabic matching"), loose))
            (void)dispatch_command(state, "language.looseSearch", json::Value::object({{"on", loose}}));
        if (wildcards)
            ImGui::EndDisabled();
    }
    const bool more = flag(extra, "more");
    const std::string options_label =
        std::string(more ? "v " : "> ") + widget_label(tr("Search Options"), rtl) + "###find.more";
    start_mirrored_row(ImGui::CalcTextSize(options_label.c_str(), nullptr, true).x);
    if (ImGui::Selectable(options_label.c_str(), more, 0, ImVec2(ImGui::CalcTextSize(options_label.c_str(), nullptr, true).x, 0)))
        extra.set("more", !more);
    record_dialog_control(state, "find.more");
    // Read again instead of using `more`, so a click on the heading opens or closes the section in
    // this frame.
    if (flag(extra, "more")) {
        option_box(state, "find.prefix", tr_noop("Match prefix"), extra, "prefix", wildcards);
        option_box(state, "find.suffix", tr_noop("Match suffix"), extra, "suffix", wildcards);
        option_box(state, "find.ignorePunct", tr_noop("Ignore punctuation characters"), extra, "ignorePunct", wildcards);
        option_box(state, "find.ignoreSpace", tr_noop("Ignore white-space characters"), extra, "ignoreSpace", wildcards);
        option_box(state, "find.regex", tr_noop("Regular expressions"), form, "regex", false);
        const std::string special = widget_label(tr("Special"), rtl) + " v###find.special";
        if (ImGui::Button(special.c_str()))
            ImGui::OpenPopup("find.special.menu");
        record_dialog_control(state, "find.special");
        if (ImGui::BeginPopup("find.special.menu")) {
            // Chooses both the list of codes and the field that receives them, so a code is
            // offered only for the field it will be added to.
            const bool into_replace = flag(extra, "toReplace");
            for (const SpecialCode& code : special_codes(into_replace, wildcards)) {
                const std::string label = widget_label(tr(code.name), rtl) + "   " + std::string(code.code) +
                                          "###special." + std::string(code.code);
                if (ImGui::Selectable(label.c_str())) {
                    // The code goes at the end of the text, not at the caret: "ab" with a
                    // paragraph mark becomes "ab^p".
                    if (into_replace)
                        form.set("replace", text(form, "replace") + std::string(code.code));
                    else
                        form.set("query", text(form, "query") + std::string(code.code));
                }
                record_dialog_control(state, "find.special." + std::string(code.code));
            }
            ImGui::EndPopup();
        }
    }
    // Built after the fields, options and Special menu, so the commands below get this frame's
    // changes.
    const json::Value params = find_params(state, form);
    if (!replacing) {
        const bool on = state.session.find.highlight;
        const std::string label = widget_label(tr("Reading Highlight"), rtl) + "###find.highlight";
        start_mirrored_row(ImGui::CalcTextSize(label.c_str(), nullptr, true).x);
        if (ImGui::Selectable(label.c_str(), on, 0, ImVec2(ImGui::CalcTextSize(label.c_str(), nullptr, true).x, 0))) {
            json::Value with = params;
            // The session holds whether highlighting is on, and the command receives the opposite
            // of it along with the current search.
            with.set("highlight", !on);
            const TabResult ran = dispatch_command(state, "edit.advancedFind", with);
            if (!ran)
                form.set("message", ran.error());
            else if (on)
                form.set("message", "");
            else
            {
                const std::string count = result_text(*ran, "count");
                const FillArgument args[] = {{"count", count}};
                form.set("message", tr_fill(tr("{count} items highlighted"), args));
            }
        }
        record_dialog_control(state, "find.highlight");
    }
    form_message_label(state, text(form, "message"));

    static constexpr std::string_view kReplaceButtons[] = {tr_noop("Replace All"), tr_noop("Replace"),
                                                           tr_noop("Find Next"), tr_noop("Close")};
    static constexpr std::string_view kFindButtons[] = {tr_noop("Find Next"), tr_noop("Close")};
    const std::span<const std::string_view> buttons = replacing ? std::span<const std::string_view>(kReplaceButtons)
                                                                : std::span<const std::string_view>(kFindButtons);
    const int clicked = button_row(state, buttons);
    const std::string_view pressed = clicked >= 0 ? buttons[static_cast<std::size_t>(clicked)] : std::string_view();
    if (pressed == "Close" || key_pressed(ImGuiKey_Escape))
        return true;
    if (pressed == "Replace All") {
        const TabResult ran = dispatch_command(state, "edit.replaceAll", params);
        // The result is read only if the command succeeded; on failure the empty text is ignored,
        // because show_result puts the error in its place.
        show_result(state, form, ran, ran ? "All done. We made " + result_text(*ran, "replaced") + " replacements." : "");
    } else if (pressed == "Replace") {
        (void)dispatch_command(state, "edit.replace", params);
    } else if (pressed == "Find Next" || key_pressed(ImGuiKey_Enter) || key_pressed(ImGuiKey_KeyPadEnter)) {
        const TabResult ran = dispatch_command(state, "edit.findNext", params);
        std::string match;
        if (ran) {
            const json::Value* index = ran->get("index");
            // The index counts from zero and the message from one, so index 4 of 12 reads "Match 5
            // of 12". A result without a usable index is shown as match 1.
            const std::string number =
                index && index->is_u64() ? std::to_string(index->u64() + 1) : std::string("1");
            match = "Match " + number + " of " + result_text(*ran, "count");
        }
        show_result(state, form, ran, match);
    }
    return false;
}

}
