/*
 * Turns key events into steps of a two-level mode, tabs and then the open tab's items, and draws
 * the letters that answer at each level. keytips_input runs first in a frame: it filters the event
 * list, follows Alt, and passes letters to type_letter, which matches the text typed so far and
 * dispatches a command, hands over a menu to open or ends the mode. paint_keytip_badges comes
 * after the ribbon has recorded its widgets and places the badges by widget id. Both sides compute
 * targets and letters afresh through keytip_targets and keytips_letters, so a typed letter means
 * what its badge shows as long as the tab and the command table stay the same. The state between
 * frames is the phase, the typed text and the Alt flags in state.keytips.
 */
#include "ui/chrome/keytips.h"

#include "base/utf8.h"
#include "engine/command_spec.h"
#include "ui/frame/app_state.h"
#include "ui/ribbon/ribbon.h"
#include "ui/ribbon/ribbon_catalogue.h"
#include "ui/ribbon/ribbon_layout.h"
#include "ui/shell/control_dispatch.h"
#include "ui/state/interface_settings.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <optional>

namespace calvera::ui {

namespace {

struct TabLetters {
    std::string_view tab;
    std::string_view letters;
};

// No entry may be the beginning of another, because type_letter acts on an exact match at once: a
// tab given plain "J" would make "JT" and the other J pairs impossible to finish. "Q" must stay
// out too, since a tab is matched before the search box.
constexpr TabLetters kTabLetters[] = {
    {"File", "F"},          {"Home", "H"},           {"Insert", "N"},          {"Draw", "D"},
    {"Design", "G"},        {"Layout", "P"},         {"References", "S"},      {"Mailings", "M"},
    {"Review", "R"},        {"Language", "L"},       {"View", "W"},            {"Developer", "V"},
    {"Zotero", "Z"},        {"Help", "Y"},           {"Table Design", "JT"},   {"Table Layout", "JL"},
    {"Picture Format", "JP"}, {"Shape Format", "JD"}, {"SmartArt Design", "JM"}, {"Chart Design", "JC"},
    {"Equation", "JE"},     {"Header & Footer", "JH"}, {"Outlining", "JO"},
};

// Accepts capitals only, so callers raise a character with ascii_upper before asking.
bool is_tip_char(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The letter a shortcut gives, by the rule of the preferred letter: the first alternative, without
// Mod, Ctrl or Shift, ending in one letter or digit.
std::optional<char> shortcut_letter(std::string_view shortcut)
{
    // Without a " / " the search gives npos, and substr then keeps the whole shortcut.
    const std::size_t cut = shortcut.find(" / ");
    std::string_view first = shortcut.substr(0, cut);
    if (first.find("Mod+") != std::string_view::npos || first.find("Ctrl+") != std::string_view::npos ||
        first.find("Shift+") != std::string_view::npos)
        return std::nullopt;
    // Keeps what follows the last plus: "Alt+Q" leaves "Q" and passes, while "Alt+F3" leaves "F3"
    // and fails the length test below, as does an empty shortcut.
    if (const std::size_t plus = first.rfind('+'); plus != std::string_view::npos)
        first.remove_prefix(plus + 1);
    if (first.size() != 1)
        return std::nullopt;
    const char c = base::ascii_upper(first[0]);
    return is_tip_char(c) ? std::optional<char>(c) : std::nullopt;
}

// Gathers the shortcut letters of the whole command table, not just of the commands on the open
// tab, each letter once. keytips_letters keeps them from targets whose own shortcut they are not.
std::string reserved_letters(const engine::CommandTable& table)
{
    std::string out;
    for (const engine::CommandSpec& spec : table.specs) {
        if (auto c = shortcut_letter(spec.shortcut); c && out.find(*c) == std::string::npos)
            out += *c;
    }
    return out;
}

// The words of a label that start with an ASCII letter or digit.
std::vector<std::string_view> label_words(std::string_view label)
{
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < label.size()) {
        while (at < label.size() && (label[at] == ' ' || label[at] == '\n'))
            ++at;
        std::size_t end = at;
        while (end < label.size() && label[end] != ' ' && label[end] != '\n')
            ++end;
        // The end > at test drops the empty word that trailing spaces would leave, so callers may
        // read word[0] without a check. A word that starts with a bracket or a non-ASCII byte is
        // left out as a whole.
        if (end > at && is_tip_char(base::ascii_upper(label[at])))
            words.push_back(label.substr(at, end - at));
        at = end;
    }
    return words;
}

std::string one_line(std::string_view text)
{
    std::string out(text);
    std::ranges::replace(out, '\n', ' ');
    return out;
}

// Appends the targets in catalogue order. The order matters: keytips_letters serves earlier
// targets first, so moving an item in the catalogue can change the letters of those after it.
void add_catalogue_targets(std::string_view tab, std::vector<KeyTipTarget>& out)
{
    auto add_row_items = [&](std::span<const RibbonItemSpec> items) {
        for (const RibbonItemSpec& item : items) {
            if (item.kind == RibbonItemKind::FontBox || item.kind == RibbonItemKind::SizeBox || item.command.empty())
                continue;
            const bool split = item.kind == RibbonItemKind::SplitButton || item.kind == RibbonItemKind::FramedSplitButton;
            // A split button that offers colours counts as a menu: its tip opens the choices. Any
            // other split button runs its command straight away.
            const bool colours = split && !colour_choices(item.main_params).empty();
            const bool menu = item.kind == RibbonItemKind::MenuButton;
            if (menu && row_menu_entries(item.menu).empty())
                continue;  // no menu of its own yet: nothing for its tip to open
            // A row item's widget id is its command, whereas catalogue items below use
            // catalogue_item_key. The id has to equal the one the ribbon records, or the target
            // gets no badge. The flips and state_key members stay empty here, so no switch value
            // is added when the command runs.
            out.push_back({std::string(item.command), "{}", std::string(item.tooltip), std::string(item.command),
                           colours || menu});
        }
    };
    for (const CatalogueGroup& group : catalogue_groups(tab)) {
        for (const CatalogueItem& item : group.items) {
            // Inside this switch, continue moves on to the next catalogue item, while break goes
            // on to the code below that builds a single target.
            switch (item.kind) {
            case CatalogueItemKind::FontRows:
                add_row_items(font_name_size_items());
                add_row_items(character_format_items());
                continue;
            case CatalogueItemKind::ParagraphRows:
                add_row_items(paragraph_list_items());
                add_row_items(paragraph_alignment_items());
                continue;
            case CatalogueItemKind::StyleGallery:
            case CatalogueItemKind::StyleSetGallery:
            case CatalogueItemKind::SymbolStrip:
            case CatalogueItemKind::SizeField:  // a field takes the keyboard by Tab, not by a tip
            case CatalogueItemKind::CropField:
            case CatalogueItemKind::AltTextField:
            case CatalogueItemKind::RotationField:
                continue;
            default:
                break;
            }
            const bool menu = item.kind == CatalogueItemKind::LargeDropdown || item.kind == CatalogueItemKind::SmallDropdown ||
                              item.kind == CatalogueItemKind::EquationPreview;
            // An item without a command can still be a target when it opens a menu; otherwise its
            // tip would have nothing to do.
            if (item.command.empty() && !menu)
                continue;
            // Large labels may hold a line break, which becomes a space. An item without a label
            // lends its tooltip, so that the letters can still come from its words.
            const std::string label = one_line(item.label.empty() ? item.tooltip : item.label);
            out.push_back({std::string(item.command), std::string(item.params), label, catalogue_item_key(item), menu,
                           std::string(item.flips), std::string(item.state_key)});
        }
    }
}

// A tip matched by the letters typed so far: the index of the one equal to them, or none; `prefix`
// tells whether some tip still starts with them.
struct Match {
    std::optional<std::size_t> exact;
    // Set only by tips longer than the typed text. After "J", the tips "JT" and "JL" set it and
    // exact stays empty, so the caller waits for another letter.
    bool prefix = false;
};

Match match_typed(std::span<const std::string> tips, std::string_view typed)
{
    Match m;
    for (std::size_t i = 0; i < tips.size(); ++i) {
        // An empty tip stands for a target without letters and must never match, not even an empty
        // typed text.
        if (tips[i].empty())
            continue;
        if (tips[i] == typed)
            m.exact = i;
        else if (tips[i].starts_with(typed))
            m.prefix = true;
    }
    return m;
}

// The title strip's search box answers to Q at the tabs' level; no tab's letters are Q.
constexpr std::string_view kSearchKeyTip = "Q";

// Owns its strings, because keytip_tab_of returns views into the widget records, which are not
// kept for the length of a command.
struct ShownTab {
    std::string name;
    std::string letters;
};

// The tab a widget of the frame stands for: a tab of the ribbon's row, or the title strip's File
// button, which takes the File tab's place in the workspace layout.
std::optional<std::string_view> keytip_tab_of(const WidgetRecord& w)
{
    // The view points into w.id, so the record must outlive the result.
    if (w.id.starts_with("tab:"))
        return std::string_view(w.id).substr(4);
    if (w.id == "title.file")
        return std::string_view("File");
    return std::nullopt;
}

// The tabs of the strip as the last frame drew them, with letters.
std::vector<ShownTab> shown_tabs(const AppState& state)
{
    std::vector<ShownTab> out;
    for (const WidgetRecord& w : state.widgets) {
        const std::optional<std::string_view> tab = keytip_tab_of(w);
        if (!tab)
            continue;
        const std::string_view name = *tab;
        if (const std::string_view letters = tab_keytip_letters(name); !letters.empty())
            out.push_back({std::string(name), std::string(letters)});
    }
    return out;
}

// The typed letters belong to one level only. Clearing them with each change of phase keeps the
// "JT" that opened a tab from being read as the start of an item's tip.
void set_phase(AppState& state, KeyTipPhase phase)
{
    state.keytips.phase = phase;
    state.keytips.typed.clear();
}

void toggle_mode(AppState& state)
{
    // The Advanced page's "Show KeyTips" switch: off, Alt alone shows none.
    if (state.keytips.phase == KeyTipPhase::Off && !setting(state.ui, kKeytipsEnabled))
        return;
    // Leaving works from either level in one step, unlike Escape, which goes back one level. The
    // mode does not start while the backstage is open.
    set_phase(state, state.keytips.phase == KeyTipPhase::Off && !state.backstage ? KeyTipPhase::Tabs : KeyTipPhase::Off);
}

// Adds one letter and acts as soon as the text equals a tip. For Table Design, "J" matches nothing
// exactly but begins other tips, so the mode waits; "T" then makes "JT", the tab opens and the
// phase becomes Commands with the typed text cleared.
void type_letter(AppState& state, char c)
{
    KeyTipsState& k = state.keytips;
    k.typed += c;
    if (k.phase == KeyTipPhase::Tabs) {
        const std::vector<ShownTab> tabs = shown_tabs(state);
        std::vector<std::string> tips;
        for (const ShownTab& t : tabs)
            tips.push_back(t.letters);
        const Match m = match_typed(tips, k.typed);
        if (m.exact) {
            const std::string name = tabs[*m.exact].name;
            (void)dispatch_command(state, "ui.tab", json::Value::object({{"tab", name}}));
            // File ends the mode instead of going on to the items; keytips_input would end it
            // anyway once the backstage is open.
            set_phase(state, name == "File" ? KeyTipPhase::Off : KeyTipPhase::Commands);
        } else if (k.typed == kSearchKeyTip) {
            // No tab takes Q: it is the search box's tip, and leaves the mode for the search.
            set_phase(state, KeyTipPhase::Off);
            if (auto opened = dispatch_command(state, "tools.search", json::Value::object()); !opened)
                state.notices.push_back(opened.error());
        } else if (!m.prefix) {
            // A letter no tip begins with ends the key tips; it still never reaches the page.
            set_phase(state, KeyTipPhase::Off);
        }
        return;
    }
    // The letters depend on the command table, so without one there is nothing to match and the
    // phase stays as it is.
    if (!state.session.commands)
        return;
    const std::vector<KeyTipTarget> targets = keytip_targets(state.ribbon_tab);
    const std::vector<std::string> tips = keytips_letters(*state.session.commands, targets);
    const Match m = match_typed(tips, k.typed);
    if (m.exact) {
        const KeyTipTarget& target = targets[*m.exact];
        set_phase(state, KeyTipPhase::Off);
        // A menu is not run from here: its widget id is left in open_menu with the frame count
        // back at zero, and the command only served to choose the letter.
        if (target.menu) {
            k.open_menu = target.widget;
            k.open_menu_frames = 0;
        } else {
            auto params = json::parse(target.params);
            // Parameters that fail to parse, or that are not an object, become an empty object, so
            // the set call below has an object to work on.
            json::Value p = params && params->is_object() ? std::move(*params) : json::Value::object();
            // Turning a switch on sends its parameters and the member as true; turning it off
            // sends the member alone. With parameters {"a": 1} and the member "b", a switch that
            // is off sends {"a": 1, "b": true}, and one that is on sends {"b": false}.
            if (!target.flips.empty()) {
                const bool on = state_flag(state, target.state_key);
                if (on)
                    p = json::Value::object();
                p.set(target.flips, !on);
            }
            if (auto result = dispatch_command(state, target.command, p); !result)
                state.notices.push_back(result.error());
            // Focus is asked back for the canvas whether or not the command succeeded. Commands
            // named "ui." are left out, so they make no such request.
            if (!target.command.starts_with("ui."))
                state.canvas_focus_request = true;
        }
    } else if (!m.prefix) {
        set_phase(state, KeyTipPhase::Off);
    }
}

// Reads the key's name and not the text it produces: "KeyH" gives H and "Digit5" gives 5, with or
// without Shift. The exact lengths keep longer names out.
std::optional<char> letter_of(const Key& key)
{
    if (key.name.size() == 4 && key.name.starts_with("Key"))
        return key.name[3];
    if (key.name.size() == 6 && key.name.starts_with("Digit"))
        return key.name[5];
    return std::nullopt;
}

// Under a tab or a large item, centred; over the icon slot of a one-row item, so that its label
// stays readable.
void badge(ImDrawList* dl, const Rect& r, std::string_view text, bool rtl)
{
    const ImVec2 size = ImGui::CalcTextSize(text.data(), text.data() + text.size());
    const float w = std::max(size.x + 8, 16.0f), h = size.y + 2;
    // Items up to 24 high count as rows. Their badge is centred 12 in from the leading edge, the
    // right one when rtl, and 2 above the bottom, so it hangs over the lower edge. On taller items
    // the badge's bottom edge meets the item's: with h at 15 the centre lies 7.5 above it.
    const bool row = r.height() <= 24;
    const float cx = row ? (rtl ? r.max.x - 12 : r.min.x + 12) : (r.min.x + r.max.x) / 2;
    const float cy = row ? r.max.y - 2 : r.max.y - h / 2;
    const ImVec2 lo(cx - w / 2, cy - h / 2), hi(cx + w / 2, cy + h / 2);
    dl->AddRectFilled(lo, hi, IM_COL32(64, 64, 64, 235), 3);
    dl->AddText(ImVec2(cx - size.x / 2, lo.y + 1), IM_COL32(255, 255, 255, 255), text.data(), text.data() + text.size());
}

}

std::string_view tab_keytip_letters(std::string_view tab)
{
    for (const TabLetters& t : kTabLetters) {
        if (t.tab == tab)
            return t.letters;
    }
    return {};
}

std::optional<char> command_keytip_letter(const engine::CommandTable& table, std::string_view id)
{
    const engine::CommandSpec* spec = engine::command_spec_by_id(table, id);
    return spec ? shortcut_letter(spec->shortcut) : std::nullopt;
}

std::vector<KeyTipTarget> keytip_targets(std::string_view tab)
{
    std::vector<KeyTipTarget> out;
    add_catalogue_targets(tab, out);
    return out;
}

// Hands out letters in two passes: first the targets' own shortcuts, then the label letters, the
// alphabet and finally pairs for those still empty. It reads nothing but its arguments, so input
// and painting get the same result. The result runs parallel to targets, index for index.
std::vector<std::string> keytips_letters(const engine::CommandTable& table, std::span<const KeyTipTarget> targets)
{
    const std::string reserved = reserved_letters(table);
    std::vector<std::string> tips(targets.size());
    std::string used;
    auto taken = [&](char c) { return used.find(c) != std::string::npos || reserved.find(c) != std::string::npos; };
    // A target first keeps the letter of its own command's shortcut, reserved or not.
    for (std::size_t i = 0; i < targets.size(); ++i) {
        // When two targets share a command, the first keeps the shortcut's letter and the second
        // is served from its label in the later pass.
        if (auto p = command_keytip_letter(table, targets[i].command); p && used.find(*p) == std::string::npos) {
            tips[i] = std::string(1, *p);
            used += *p;
        }
    }
    std::size_t free = 0, missing = 0;
    for (char c = 'A'; c <= 'Z'; ++c)
        free += taken(c) ? 0 : 1;
    for (const std::string& tip : tips)
        missing += tip.empty() ? 1 : 0;
    char prefix = 'Z';
    // With fewer free letters than targets still waiting, one letter is set aside to begin pairs.
    // It is marked as used so that it never becomes a tip by itself, which would match before the
    // second letter was typed. With 30 targets and no shortcuts, Z is set aside, 25 targets take A
    // to Y and the last five get ZA to ZE.
    if (free < missing) {
        for (char c = 'Z'; c >= 'A'; --c) {
            if (!taken(c)) {
                prefix = c;
                used += c;
                break;
            }
        }
    }
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (!tips[i].empty())
            continue;
        // Candidates stand in order of preference, and repeats do no harm since the first one not
        // taken wins. "Page Break" gives P, A, G, E, then the initials P and B, then the alphabet;
        // with P and A taken the tip is G.
        std::string candidates;
        if (auto p = command_keytip_letter(table, targets[i].command))
            candidates += *p;
        const std::vector<std::string_view> words = label_words(targets[i].label);
        if (!words.empty()) {
            for (char c : words.front()) {
                if (is_tip_char(base::ascii_upper(c)))
                    candidates += base::ascii_upper(c);
            }
            if (words.size() >= 2) {
                for (std::string_view word : words)
                    candidates += base::ascii_upper(word[0]);
            }
        }
        // The whole alphabet closes the list, so a target goes on to a pair only when no single
        // letter is free.
        for (char c = 'A'; c <= 'Z'; ++c)
            candidates += c;
        if (auto it = std::ranges::find_if(candidates, [&](char c) { return !taken(c); }); it != candidates.end()) {
            tips[i] = std::string(1, *it);
            used += *it;
            continue;
        }
        // Only the second letter varies. Reserved letters are skipped there as well, and the
        // search through tips keeps two targets from sharing a pair.
        for (char x = 'A'; x <= 'Z' && tips[i].empty(); ++x) {
            if (reserved.find(x) != std::string::npos)
                continue;
            const std::string two{prefix, x};
            if (std::ranges::find(tips, two) == tips.end())
                tips[i] = two;
        }
        if (tips[i].empty()) {
            // The number is the count of tips filled so far. Each such tip raises that count by
            // one, so the next number differs.
            const auto held = std::ranges::count_if(tips, [](const std::string& t) { return !t.empty(); });
            tips[i] = "?" + std::to_string(held);
        }
    }
    return tips;
}

// Only the press of another key spoils the tap, so letting go of a key that was held before Alt
// does no harm. Alt down, Tab down, Alt up gives no tap; Alt down, Alt up gives one.
bool follow_alt_tap(bool& down, bool& spoiled, const KeyEvent& key, bool& tapped)
{
    tapped = false;
    if (key.key.name != "AltLeft" && key.key.name != "AltRight") {
        if (key.pressed)
            spoiled = true;
        return false;
    }
    // A repeat of a held Alt must not come in here: it would clear spoiled and make Alt with
    // another key look like a clean tap on release.
    if (key.pressed && !key.repeat) {
        down = true;
        spoiled = false;
    } else if (!key.pressed) {
        // A release whose press was not seen here leaves down false and so is no tap.
        tapped = down && !spoiled;
        down = false;
    }
    return true;
}

std::string_view keytip_phase_name(KeyTipPhase phase)
{
    switch (phase) {
    case KeyTipPhase::Off:
        return "off";
    case KeyTipPhase::Tabs:
        return "tabs";
    case KeyTipPhase::Commands:
        return "commands";
    }
    return "off";
}

tl::expected<json::Value, std::string> keytips_back_command(AppState& state, const json::Value&)
{
    KeyTipsState& k = state.keytips;
    if (k.phase == KeyTipPhase::Commands)
        set_phase(state, KeyTipPhase::Tabs);
    else if (k.phase == KeyTipPhase::Tabs)
        set_phase(state, KeyTipPhase::Off);
    // k refers to the live state, so this is the level after the step, not the one before it.
    return json::Value::object({{"phase", std::string(keytip_phase_name(k.phase))}});
}

void keytips_input(AppState& state, std::vector<InputEvent>& events)
{
    KeyTipsState& k = state.keytips;
    // Switched off in the options, or covered by the File tab or a dialog: tips shown a moment ago
    // would answer letters the user now types elsewhere.
    if (k.phase != KeyTipPhase::Off && (!setting(state.ui, kKeytipsEnabled) || state.backstage || state.dialog)) {
        set_phase(state, KeyTipPhase::Off);
        // Forgetting Alt as well means that releasing an Alt held through the change does not
        // count as a tap and bring the tips straight back.
        k.alt_down = false;
        k.alt_spoiled = false;
    }
    std::vector<InputEvent> kept;
    // type_letter may end the mode before the text event of the same key press comes up in this
    // list. This flag remembers that a tip took the key, so the text is still dropped; otherwise
    // the Q that opens the search could be typed into it.
    bool typed_tip = false;
    for (InputEvent& event : events) {
        if (const auto* key = std::get_if<KeyEvent>(&event)) {
            bool tapped = false;
            // Alt's own events are taken out even while the mode is off. Other key events pass
            // through this call too, since their presses spoil a tap.
            if (follow_alt_tap(k.alt_down, k.alt_spoiled, *key, tapped)) {
                if (tapped)
                    toggle_mode(state);
                continue;
            }
            const Modifiers& m = key->modifiers;
            // F10 with Ctrl, Alt or Shift is left in the list for others.
            if (key->pressed && key->key.name == "F10" && !m.ctrl && !m.alt && !m.shift) {
                toggle_mode(state);
                continue;
            }
            // Escape belongs to the key tips while they show, with or without modifiers: it goes
            // through the command, as any other caller's step back does.
            if (k.phase != KeyTipPhase::Off && key->key.name == "Escape") {
                // Only the press steps back. The release is dropped too if the mode is still on by
                // then.
                if (key->pressed) {
                    if (auto back = dispatch_command(state, "ui.keytips.back", json::Value::object()); !back)
                        state.notices.push_back(back.error());
                }
                continue;
            }
            // Alt and Shift are allowed, so a tip can be typed with either held, while Ctrl and
            // Command combinations stay shortcuts. Keys that give no letter, such as the arrows,
            // pass on and leave the mode as it is.
            if (k.phase != KeyTipPhase::Off && !m.ctrl && !m.command) {
                if (auto c = letter_of(key->key)) {
                    if (key->pressed) {
                        type_letter(state, *c);
                        typed_tip = true;
                    }
                    continue;
                }
            }
        } else if (std::holds_alternative<TextEvent>(event) && (k.phase != KeyTipPhase::Off || typed_tip)) {
            // The letters of a tip never reach the document, nor the search box the last one opened.
            continue;
        } else if (const auto* button = std::get_if<PointerButtonEvent>(&event); button && button->pressed) {
            // A click ends the mode but stays in the list, so it still reaches what lies under the
            // pointer. Marking the tap as spoiled keeps Alt with a click from opening the tips on
            // release.
            k.alt_spoiled = true;
            if (k.phase != KeyTipPhase::Off)
                set_phase(state, KeyTipPhase::Off);
        }
        kept.push_back(std::move(event));
    }
    events = std::move(kept);
}

void paint_keytip_badges(AppState& state)
{
    const KeyTipsState& k = state.keytips;
    if (k.phase == KeyTipPhase::Off)
        return;
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    if (k.phase == KeyTipPhase::Tabs) {
        // The loop appends to the vector it walks. The count is fixed beforehand so that the new
        // "keytip:" records are not visited, and each record is copied because push_back may move
        // the storage and leave a reference dangling.
        const std::size_t count = state.widgets.size();
        for (std::size_t i = 0; i < count; ++i) {
            const WidgetRecord w = state.widgets[i];
            // Shown while nothing or "Q" has been typed; after "J" it disappears along with the
            // tabs that no longer fit.
            if (w.id == "title.search" && kSearchKeyTip.starts_with(k.typed)) {
                badge(dl, w.rect, kSearchKeyTip, false);
                state.widgets.push_back({"keytip:" + std::string(kSearchKeyTip), w.rect, true, false});
            }
            const std::optional<std::string_view> tab = keytip_tab_of(w);
            if (!tab)
                continue;
            const std::string_view letters = tab_keytip_letters(*tab);
            if (!letters.empty() && letters.starts_with(k.typed)) {
                badge(dl, w.rect, letters, false);
                state.widgets.push_back({"keytip:" + std::string(letters), w.rect, true, false});
            }
        }
        return;
    }
    if (!state.session.commands)
        return;
    const std::vector<KeyTipTarget> targets = keytip_targets(state.ribbon_tab);
    const std::vector<std::string> tips = keytips_letters(*state.session.commands, targets);
    for (std::size_t i = 0; i < targets.size(); ++i) {
        // Typing narrows the badges: after the first letter of a pair, only the tips that begin
        // with it remain.
        if (tips[i].empty() || !tips[i].starts_with(k.typed))
            continue;
        for (std::size_t at = 0; at < state.widgets.size(); ++at) {
            // The first widget with the id gets the badge. The rectangle is copied before the
            // append, and the break ends the walk before the grown vector is read again. A target
            // whose widget was not recorded this frame gets no badge.
            if (state.widgets[at].id == targets[i].widget) {
                const Rect rect = state.widgets[at].rect;
                badge(dl, rect, tips[i], state.interface_language == "ar");
                state.widgets.push_back({"keytip:" + tips[i], rect, true, false});
                break;
            }
        }
    }
}

}
