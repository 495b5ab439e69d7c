/*
 * Turns key texts into one canonical spelling and decides from it which command a key runs, which
 * keys run a command and how a change by the user alters that. The lookup and editing functions
 * pass the text they are given through canonical_shortcut first, so the map and set can be
 * searched by plain string comparison. The command table is only read; what the user changed lives
 * in the assigned and removed collections. Assigning and removing a key update both together, and
 * pruning fits them to a table that has different commands.
 */
#include "engine/keyboard_customization.h"

#include "base/utf8.h"
#include "engine/command_spec.h"
#include "engine/command_table.h"

#include <unicode/ucasemap.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <memory>

namespace calvera::engine {

namespace {

// In the order they are matched, written as the normalised form writes them.
constexpr std::array<std::string_view, 15> kNamedKeys = {
    "Left", "Right", "Up", "Down", "Home", "End", "PageUp", "PageDown",
    "Enter", "Tab", "Backspace", "Delete", "Escape", "Space", "Insert",
};
constexpr int kMaxFunctionKey = 24;

// Lets unique_ptr close the ICU case map on each return path of upper_case, the failing ones
// included.
struct CaseMapClose {
    void operator()(UCaseMap* map) const noexcept { ucasemap_close(map); }
};

// Full upper case, which may give more than one character (ß gives SS); the root locale, so the
// user's language never changes which chord a text names.
std::optional<std::string> upper_case(std::string_view character)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCaseMap, CaseMapClose> map(ucasemap_open("", 0, &status));
    if (U_FAILURE(status))
        return std::nullopt;
    // Only one character comes in, so 32 bytes leave room for an expansion to several. ICU reports
    // a result that doesn't fit through status, which ends as nullopt and not as a cut text.
    std::array<char, 32> out{};
    const int32_t length = ucasemap_utf8ToUpper(map.get(), out.data(), static_cast<int32_t>(out.size()),
                                                character.data(), static_cast<int32_t>(character.size()), &status);
    if (U_FAILURE(status) || length <= 0)
        return std::nullopt;
    // The length is passed on because a result that fills the buffer has no terminating zero.
    return std::string(out.data(), static_cast<std::size_t>(length));
}

// Keeps out what can't be seen in a key text: control characters, DEL and the range up to 159, and
// whitespace. The space bar is therefore written by its name, Space.
bool refused_character(char32_t c)
{
    return c < 32 || (c >= 127 && c <= 159) || c == ' ' || base::is_unicode_whitespace(c);
}

// Tries one character first, then the named keys, then the function keys, and returns the spelling
// the canonical form uses: "k" gives "K", "pageup" gives "PageUp", "f07" gives "F7", and "F25"
// gives none.
std::optional<std::string> normalize_key(std::string_view key)
{
    if (key.empty())
        return std::nullopt;
    const base::utf8::Decoded first = base::utf8::decode(key, 0);
    // A character that spans the whole key is settled in this branch, so a lone "F" is the letter
    // and never reaches the function key test without digits.
    if (first.length == key.size()) {
        if (!first.valid || refused_character(first.scalar))
            return std::nullopt;
        // Most chords end in an ASCII letter, digit or mark, which need no case tables.
        if (first.scalar < 0x80)
            return std::string(1, base::ascii_upper(key[0]));
        return upper_case(key);
    }
    // The longest name, Backspace, has nine bytes; the bound only spares comparisons that can't
    // match.
    if (key.size() < 16) {
        for (std::string_view name : kNamedKeys) {
            if (base::equals_ignore_ascii_case(key, name))
                return std::string(name);
        }
    }
    if (key[0] == 'F' || key[0] == 'f') {
        const std::string_view digits = key.substr(1);
        int number = 0;
        // Digits must run to the end of the key, so "F7x" is refused. A number too large for int
        // sets error, and a minus sign, which from_chars accepts, fails the range check.
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        if (error == std::errc() && end == digits.data() + digits.size() && number >= 1 && number <= kMaxFunctionKey)
            return "F" + std::to_string(number);
    }
    return std::nullopt;
}

// Calls `each` with every alternative of a shortcut text, normalised; alternatives that are no
// chord are skipped. Stops when `each` returns true.
template <typename Each>
bool any_alternative(std::string_view shortcut, Each each)
{
    while (!shortcut.empty()) {
        // The separator includes its spaces, so the slash key itself survives: "Ctrl+/ / F2"
        // splits into "Ctrl+/" and "F2". With no separator left, cut is npos and substr takes the
        // whole rest.
        const std::size_t cut = shortcut.find(" / ");
        if (auto chord = canonical_shortcut(shortcut.substr(0, cut)); chord && each(*chord))
            return true;
        if (cut == std::string_view::npos)
            break;
        shortcut.remove_prefix(cut + 3);
    }
    return false;
}

}

// Splits at the last plus into key and modifiers, then rebuilds the text in fixed order: "
// shift+mod+k " gives key "k" and modifiers "shift+mod", and so "Mod+Shift+K".
std::optional<std::string> canonical_shortcut(std::string_view text)
{
    text = base::trim_whitespace(text);
    if (text.empty() || text.size() > kMaxShortcutBytes)
        return std::nullopt;
    std::string_view key, modifiers;
    // The plus key is its own separator's character: "Ctrl++" means Ctrl with plus. Splitting at
    // the last plus would leave an empty key, which is refused.
    if (text.ends_with("++")) {
        key = "+";
        modifiers = text.substr(0, text.size() - 2);
    } else if (const std::size_t plus = text.rfind('+'); plus != std::string_view::npos) {
        key = text.substr(plus + 1);
        modifiers = text.substr(0, plus);
    } else {
        key = text;
    }
    bool mod = false, ctrl = false, alt = false, shift = false;
    // Modifiers only set flags, so their order and repeats don't matter. Empty pieces are passed
    // over, but one unknown word refuses the whole text. Pieces aren't trimmed, so "Ctrl + K" is
    // no key.
    while (!modifiers.empty()) {
        const std::size_t plus = modifiers.find('+');
        const std::string_view piece = modifiers.substr(0, plus);
        if (base::equals_ignore_ascii_case(piece, "mod"))
            mod = true;
        else if (base::equals_ignore_ascii_case(piece, "ctrl"))
            ctrl = true;
        else if (base::equals_ignore_ascii_case(piece, "alt"))
            alt = true;
        else if (base::equals_ignore_ascii_case(piece, "shift"))
            shift = true;
        else if (!piece.empty())
            return std::nullopt;
        if (plus == std::string_view::npos)
            break;
        modifiers.remove_prefix(plus + 1);
    }
    auto name = normalize_key(key);
    if (!name)
        return std::nullopt;
    std::string chord;
    if (mod)
        chord += "Mod+";
    if (ctrl)
        chord += "Ctrl+";
    if (alt)
        chord += "Alt+";
    if (shift)
        chord += "Shift+";
    return chord + *name;
}

// Looks at the table alone, without the user's changes, so callers can tell a key's built-in
// command from the one it runs now. Table order decides when two commands list the same key.
const CommandSpec* default_shortcut_owner(const CommandTable& table, std::string_view chord)
{
    const auto wanted = canonical_shortcut(chord);
    if (!wanted)
        return nullptr;
    for (const CommandSpec& spec : table.specs) {
        if (!spec.shortcut.empty() &&
            any_alternative(spec.shortcut, [&](const std::string& one) { return one == *wanted; }))
            return &spec;
    }
    return nullptr;
}

// A key may stand in both collections. The assigned command then wins, and the removed entry
// matters only when that binding is gone or names a command the table lacks.
const CommandSpec* lookup_command_shortcut(const KeyboardCustomization& keymap, const CommandTable& table,
                                                   std::string_view chord)
{
    const auto normal = canonical_shortcut(chord);
    if (!normal)
        return nullptr;
    // A binding to a command this table does not have falls through to the defaults.
    if (const auto it = keymap.assigned.find(*normal); it != keymap.assigned.end()) {
        if (const CommandSpec* spec = command_spec_by_id(table, it->second))
            return spec;
    }
    if (keymap.removed.contains(*normal))
        return nullptr;
    return default_shortcut_owner(table, *normal);
}

KeyboardCustomization read_keyboard_customization(const json::Value& stored)
{
    KeyboardCustomization keymap;
    const json::Value* assigned = stored.get("assigned");
    if (const json::Object* entries = assigned ? assigned->as_object() : nullptr) {
        std::size_t seen = 0;
        for (const json::Member& entry : *entries) {
            // Skipped entries count too, so the loop stays bounded however many of them are bad.
            if (seen++ == kMaxKeyboardEntries)
                break;
            const auto chord = canonical_shortcut(entry.key);
            if (!chord || !entry.value.is_string() || entry.value.str().empty() ||
                entry.value.str().size() > kMaxKeyboardCommandBytes)
                continue;
            // Two stored spellings of one chord, such as "ctrl+k" and "Ctrl+K", meet in one entry
            // and the later one wins. The id isn't checked against a table here;
            // prune_keyboard_customization does that.
            keymap.assigned[*chord] = std::string(entry.value.str());
        }
    }
    const json::Value* removed = stored.get("removed");
    if (const json::Array* chords = removed ? removed->as_array() : nullptr) {
        std::size_t seen = 0;
        for (const json::Value& chord : *chords) {
            if (seen++ == kMaxKeyboardEntries)
                break;
            if (!chord.is_string())
                continue;
            if (auto normal = canonical_shortcut(chord.str()))
                keymap.removed.insert(*std::move(normal));
        }
    }
    return keymap;
}

std::vector<std::string> shortcut_display(const KeyboardCustomization& custom, const CommandTable& table,
                                          std::string_view command)
{
    std::vector<std::string> keys;
    auto add = [&](const std::string& key) {
        if (std::find(keys.begin(), keys.end(), key) == keys.end())
            keys.push_back(key);
    };
    const bool customised = !custom.assigned.empty() || !custom.removed.empty();
    if (const CommandSpec* spec = command_spec_by_id(table, command)) {
        // Returning false keeps any_alternative going through all alternatives. With user entries
        // present, a built-in key is listed only if the lookup still leads to this command.
        any_alternative(spec->shortcut, [&](const std::string& key) {
            if (!customised || lookup_command_shortcut(custom, table, key) == spec)
                add(key);
            return false;
        });
    }
    for (const auto& [key, id] : custom.assigned) {
        if (id == command)
            add(key);
    }
    return keys;
}

Result<std::optional<std::string>> assign_shortcut(KeyboardCustomization& custom, const CommandTable& table,
                                                   std::string_view command, std::string_view text)
{
    if (!command_spec_by_id(table, command))
        return tl::unexpected(CommandError::bad_params(fmt::format("unknown command `{}`", command)));
    const auto key = canonical_shortcut(text);
    if (!key)
        return tl::unexpected(
            CommandError::bad_params(fmt::format("`{}` isn't a key (e.g. Mod+Shift+K, Alt+F7, F2)", text)));
    // Read before anything changes: after the update the lookup would find the new command and
    // there would be nothing to report.
    std::optional<std::string> previous;
    if (const CommandSpec* owner = lookup_command_shortcut(custom, table, *key); owner && owner->id != command)
        previous = std::string(owner->id);
    const CommandSpec* builtin = default_shortcut_owner(table, *key);
    if (builtin && builtin->id == command) {
        // The command's own key: dropping the user's entries brings the built-in binding back.
        custom.removed.erase(*key);
        custom.assigned.erase(*key);
    } else {
        // If the key is another command's built-in one, it is also switched off. Say Mod+K belongs
        // to A and is given to B: assigned maps it to B and removed holds it. Giving it back to A
        // erases both entries.
        custom.assigned[*key] = std::string(command);
        if (builtin)
            custom.removed.insert(*key);
    }
    return previous;
}

Result<bool> remove_shortcut(KeyboardCustomization& custom, const CommandTable& table, std::string_view command,
                             std::string_view text)
{
    const auto key = canonical_shortcut(text);
    if (!key)
        return tl::unexpected(CommandError::bad_params(fmt::format("`{}` isn't a key", text)));
    const CommandSpec* owner = lookup_command_shortcut(custom, table, *key);
    if (!owner || owner->id != command)
        return false;
    // Erasing the assignment alone would let the key's built-in command show through again, so a
    // key that has one is also switched off. After a true answer the key runs nothing.
    custom.assigned.erase(*key);
    if (default_shortcut_owner(table, *key))
        custom.removed.insert(*key);
    return true;
}

// Dropping an assignment doesn't by itself revive the key's built-in command: a removed entry
// stays as long as the table has an owner for that key.
void prune_keyboard_customization(KeyboardCustomization& custom, const CommandTable& table)
{
    std::erase_if(custom.assigned, [&](const auto& entry) { return !command_spec_by_id(table, entry.second); });
    std::erase_if(custom.removed, [&](const std::string& key) { return !default_shortcut_owner(table, key); });
}

// Map and set are walked in sorted order, so equal customisations are written in the same order.
// Both members are present even when empty.
json::Value keyboard_customization_to_json(const KeyboardCustomization& custom)
{
    json::Value assigned = json::Value::object();
    for (const auto& [key, id] : custom.assigned)
        assigned.set(key, json::Value(id));
    json::Value removed = json::Value::array();
    for (const std::string& key : custom.removed)
        removed.push(json::Value(key));
    return json::Value::object({{"assigned", std::move(assigned)}, {"removed", std::move(removed)}});
}

}
