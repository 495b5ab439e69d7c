/*
 * Reads the JSON parameters of the Options commands, applies them to an Options object and tells
 * the host what changed. Work runs in two stages: read_options_params checks everything and fills
 * an OptionsParams without changing a setting, then options_command applies it and calls the host.
 * A bad parameter is therefore refused before anything changes. Absent members stay empty
 * throughout, which keeps "not given" apart from "given as false". The code knows no session:
 * storage, dictionaries and the dialog are reached through OptionsHost, rule ids and locale tags
 * through OptionsServices.
 */
#include "engine/cmd/file/options_params.h"

#include "base/env.h"
#include "base/try.h"
#include "base/utf8.h"
#include "engine/params.h"

#include <algorithm>

#include <sys/stat.h>

namespace calvera::engine {

namespace {

namespace utf8 = base::utf8;

// The C0 range, DEL and the C1 range. Tab and line feed fall in the first, so they count as
// control characters here as well.
bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

// Tests whole code points rather than bytes, because a continuation byte of a multi-byte character
// can have a value between 0x80 and 0x9F and would pass for a control character. Stops at the
// first match; empty text gives false.
template <typename Pred>
bool any_scalar(std::string_view text, Pred pred)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto decoded = utf8::decode(text, i);
        if (pred(decoded.scalar))
            return true;
        i += decoded.length;
    }
    return false;
}

std::string quoted_key(std::string_view key)
{
    std::string text = "`";
    text += key;
    text += '`';
    return text;
}

CommandError bad(std::string text) { return CommandError::bad_params(std::move(text)); }

CommandError must_be_true_or_false(std::string_view key) { return bad(quoted_key(key) + " must be true or false"); }

// Three outcomes: absent gives nullopt, true or false gives that value, and any other kind is an
// error. Callers that test the optional ask whether the switch was given, not whether it is on.
[[nodiscard]] Result<std::optional<bool>> read_switch(const json::Value& params, std::string_view key)
{
    const json::Value* value = param_member(params, key);
    if (!value)
        return std::nullopt;
    if (!value->is_bool())
        return tl::make_unexpected(must_be_true_or_false(key));
    return value->boolean();
}

// A string member, or `message` when present with another kind.
[[nodiscard]] Result<std::optional<std::string_view>> read_string(const json::Value& params, std::string_view key,
                                                                  std::string_view message)
{
    const json::Value* value = param_member(params, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        return tl::make_unexpected(bad(std::string(message)));
    return std::string_view(value->str());
}

// Trims, drops control characters and keeps the first kMaxInitialsChars code points. Longer text
// is cut, not refused, and dropped characters don't use up the limit. The result can be empty, in
// which case shown_initials falls back to the author's name.
std::string clean_initials(std::string_view text)
{
    std::string out;
    std::size_t kept = 0;
    const auto trimmed = base::trim_whitespace(text);
    for (std::size_t i = 0; i < trimmed.size() && kept < kMaxInitialsChars;) {
        const auto decoded = utf8::decode(trimmed, i);
        if (!is_control(decoded.scalar)) {
            out.append(trimmed.substr(i, decoded.length));
            ++kept;
        }
        i += decoded.length;
    }
    return out;
}

// An empty optional stands for "auto", the region's own units. The word is matched exactly here,
// while names_auto ignores case.
[[nodiscard]] Result<std::optional<Units>> read_units(std::string_view text)
{
    if (text == "auto")
        return std::optional<Units>();
    const auto& names = json::Enum<Units>::names;
    // The index in the name list is cast to the enumerator, so the names must stand in the order
    // of the enumerators, counted from zero.
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == text)
            return std::optional<Units>(static_cast<Units>(i));
    }
    return tl::make_unexpected(bad("`units` is one of inches, centimeters, millimeters, points, picas, auto"));
}

// Used for the region and the dictionaries folder, where empty text also means going back to the
// system's choice. Expects trimmed text: " auto " would not match.
bool names_auto(std::string_view trimmed) { return trimmed.empty() || base::equals_ignore_ascii_case(trimmed, "auto"); }

// A leading "~/" stands for the home folder, as in a shell; without HOME the text stays as written.
std::string expand_home(std::string_view path)
{
    if (!path.starts_with("~/"))
        return std::string(path);
    const auto home = base::env::get("HOME");
    if (!home)
        return std::string(path);
    const auto rest = path.substr(2);
    // For "~//srv/dic" the remainder is "/srv/dic", already a full path, and it replaces the home
    // folder instead of being joined to it.
    if (rest.starts_with('/'))
        return std::string(rest);
    std::string joined = *home;
    // Avoids a doubled slash: "/home/u" and "/home/u/" both give "/home/u/dic" for "~/dic". An
    // empty HOME adds no slash, so the result "dic" is relative and the caller refuses it.
    if (!joined.empty() && joined.back() != '/')
        joined += '/';
    joined += rest;
    return joined;
}

// stat follows symbolic links, so a link to a folder is accepted. Any failure, such as a missing
// path or no permission, reads as no folder, and entry is then not looked at.
bool is_folder(const std::string& path)
{
    struct stat entry;
    return ::stat(path.c_str(), &entry) == 0 && S_ISDIR(entry.st_mode);
}

// Checks run from cheap to costly: auto, length and control characters, full path, and last the
// file system. Malformed text is a parameter error, while a well-formed path with no folder behind
// it is a failed command. The length is measured before "~/" is expanded. A bare "~" isn't
// expanded and is refused as not a full path.
[[nodiscard]] Result<OptStr> read_dictionaries_folder(std::string_view text)
{
    const auto trimmed = base::trim_whitespace(text);
    if (names_auto(trimmed))
        return OptStr();
    if (utf8::scalar_count(trimmed) > kMaxFolderPathChars || any_scalar(trimmed, is_control))
        return tl::make_unexpected(bad("`dictionariesFolder` isn't a folder path"));
    std::string path = expand_home(trimmed);
    if (!path.starts_with('/'))
        return tl::make_unexpected(bad("`dictionariesFolder`: " + std::string(trimmed) + " isn't a full path"));
    if (!is_folder(path))
        return tl::make_unexpected(CommandError::failed("no folder at " + path));
    return OptStr(path);
}

// An empty object is valid and sets nothing, so by itself it doesn't count as a setting in
// any_setting.
[[nodiscard]] Result<void> read_marks(const json::Value& params, OptionsParams& out)
{
    const json::Value* marks = param_member(params, "marks");
    if (!marks)
        return {};
    if (!marks->is_object())
        return tl::make_unexpected(bad("`marks` must be an object of true/false"));
    for (std::size_t i = 0; i < kMarksMembers.size(); ++i)
        out.marks[i] = TRY(read_switch(*marks, kMarksMembers[i].first));
    return {};
}

[[nodiscard]] Result<void> read_grammar_rules(const json::Value& params, const OptionsServices& services,
                                              OptionsParams& out)
{
    const json::Value* rules = param_member(params, "grammarRules");
    if (!rules)
        return {};
    if (!rules->is_object())
        return tl::make_unexpected(bad("`grammarRules` must be an object of rule ids and true/false"));
    // Objects keep their members in byte order of the keys, which is the order the rules are read.
    for (const auto& [id, value] : *rules->as_object()) {
        if (!value.is_bool())
            return tl::make_unexpected(bad("`grammarRules` values must be true or false"));
        // A host without the lookup can't vouch for any id, so each one is refused. The check must
        // pass here, since apply_options_params drops unknown ids without a word.
        if (!services.rule_position || !services.rule_position(id))
            return tl::make_unexpected(bad("`grammarRules`: unknown rule " + quoted_key(id)));
        out.grammarRules.emplace_back(id, value.boolean());
    }
    return {};
}

}

// Decides between changing settings and opening the dialog. The optionals are tested for presence,
// so {"overtype": false} is a setting. The pane is left out on purpose: it only says where the
// dialog opens. Empty lists and objects count as nothing given.
bool OptionsParams::any_setting() const
{
    const auto given = [](const auto& value) { return value.has_value(); };
    return author || initials || units || region || dictionariesFolder || std::ranges::any_of(switches, given) ||
           std::ranges::any_of(marks, given) || !grammarRules.empty() || checkSpelling || !addWords.empty() ||
           !removeWords.empty();
}

// Finds a switch by its Options member, which spares callers an index into kOptionsSwitches.
// Nullopt means the switch wasn't given, or the member isn't in that table.
std::optional<bool> OptionsParams::switch_value(bool Options::*member) const
{
    for (std::size_t i = 0; i < kOptionsSwitches.size(); ++i) {
        if (kOptionsSwitches[i].second == member)
            return switches[i];
    }
    return std::nullopt;
}

// Gives the words trimmed and in the order given, duplicates included. One bad element refuses the
// whole list, so a dictionary is never changed by half of it. An absent list and an empty one both
// give no words.
Result<std::vector<std::string>> param_word_list(const json::Value& params, std::string_view key)
{
    std::vector<std::string> words;
    const json::Value* list = param_member(params, key);
    if (!list)
        return words;
    const auto not_a_list = [&] { return tl::make_unexpected(bad(quoted_key(key) + " must be a list of words")); };
    if (!list->is_array())
        return not_a_list();
    const auto& elements = *list->as_array();
    // Checked before the reserve and the loop, so an oversized list costs neither memory nor time.
    if (elements.size() > kMaxWordListLength) {
        return tl::make_unexpected(
            bad(quoted_key(key) + " takes at most " + std::to_string(kMaxWordListLength) + " words"));
    }
    words.reserve(elements.size());
    for (const auto& element : elements) {
        if (!element.is_string())
            return not_a_list();
        const std::string_view given = element.str();
        const auto word = base::trim_whitespace(given);
        // After trimming, whitespace can only be left inside the text: " colour " passes as
        // "colour", "two words" is refused. Length is counted in code points, not bytes, so
        // accented letters count as one each when they are single code points.
        const bool single = !word.empty() && utf8::scalar_count(word) <= kMaxWordChars &&
                            !any_scalar(word, [](char32_t c) { return is_control(c) || base::is_unicode_whitespace(c); });
        if (!single) {
            return tl::make_unexpected(bad(quoted_key(key) + ": " + std::string(given) +
                                           " isn't a single word of at most " + std::to_string(kMaxWordChars) +
                                           " characters"));
        }
        words.emplace_back(word);
    }
    return words;
}

// Reads in a fixed order and returns the first error met, which decides the message when several
// parameters are wrong. Nothing is applied here, though the dictionaries folder is looked up on
// disk.
Result<OptionsParams> read_options_params(const json::Value& params, const OptionsServices& services)
{
    OptionsParams out;

    if (const auto pane = param_str(params, "pane")) {
        const auto known = std::ranges::find(kOptionsPanes, *pane);
        if (known == kOptionsPanes.end()) {
            std::string text = "unknown pane " + quoted_key(*pane) + "; one of ";
            for (std::size_t i = 0; i < kOptionsPanes.size(); ++i) {
                if (i > 0)
                    text += ", ";
                text += kOptionsPanes[i];
            }
            return tl::make_unexpected(bad(std::move(text)));
        }
        out.pane = *known;
    }

    if (const auto author = TRY(read_string(params, "author", "`author` must be a string")))
        out.author = std::string(*author);
    if (const auto initials = TRY(read_string(params, "initials", "`initials` must be a string")))
        out.initials = clean_initials(*initials);
    if (const auto units = TRY(read_string(params, "units",
                                           "`units` is one of inches, centimeters, millimeters, points, picas, auto")))
        out.units = TRY(read_units(*units));
    if (const auto region = TRY(read_string(params, "region", "`region` must be a locale tag like pl-PL, or auto"))) {
        const auto trimmed = base::trim_whitespace(*region);
        // An empty OptStr stands for auto. Other text goes through the host's locale_tag, so
        // "pl_PL.UTF-8" is kept as "pl-PL"; without that callback the trimmed text is kept as it
        // is.
        if (names_auto(trimmed))
            out.region = OptStr();
        else
            out.region = OptStr(services.locale_tag ? services.locale_tag(trimmed) : std::string(trimmed));
    }
    if (const auto folder = TRY(read_string(params, "dictionariesFolder",
                                            "`dictionariesFolder` must be a folder path, or auto")))
        out.dictionariesFolder = TRY(read_dictionaries_folder(*folder));

    for (std::size_t i = 0; i < kOptionsSwitches.size(); ++i)
        out.switches[i] = TRY(read_switch(params, kOptionsSwitches[i].first));
    TRY(read_marks(params, out));
    TRY(read_grammar_rules(params, services, out));
    out.checkSpelling = TRY(read_switch(params, "checkSpelling"));
    out.addWords = TRY(param_word_list(params, "addWords"));
    out.removeWords = TRY(param_word_list(params, "removeWords"));
    return out;
}

// Copies just the members that were given and leaves the rest of Options alone. It does no
// checking, so the parameters should come from read_options_params. Telling the proofing host is
// left to options_command.
void apply_options_params(Options& options, const OptionsParams& params, const OptionsServices& services)
{
    if (params.units)
        options.measurementUnits = *params.units;
    if (params.region)
        options.region = *params.region;
    if (params.dictionariesFolder)
        options.dictionariesFolder = *params.dictionariesFolder;
    for (std::size_t i = 0; i < kOptionsSwitches.size(); ++i) {
        if (params.switches[i])
            options.*kOptionsSwitches[i].second = *params.switches[i];
    }
    for (std::size_t i = 0; i < kMarksMembers.size(); ++i) {
        if (params.marks[i])
            options.marks.*kMarksMembers[i].second = *params.marks[i];
    }
    // Without rule changes the stored list stays exactly as it is, ids unknown to the table
    // included; the clean-up below runs only when rules were given.
    if (params.grammarRules.empty())
        return;

    auto& off = options.grammarRulesOff;
    for (const auto& [id, on] : params.grammarRules) {
        // Erasing first serves both cases: turning a rule on is just the removal, and turning off
        // one that is already off doesn't list it twice.
        std::erase(off, id);
        if (!on)
            off.push_back(id);
    }
    // Kept in the rule table's order, each id once; ids the table no longer knows are dropped.
    std::vector<std::pair<std::size_t, std::string>> ordered;
    for (auto& id : off) {
        if (const auto position = services.rule_position ? services.rule_position(id) : std::nullopt)
            ordered.emplace_back(*position, std::move(id));
    }
    // Sorting by position puts equal ids side by side, so comparing with the last one kept is
    // enough to drop repeats. With "b" at position 7 already off and "a" at position 2 turned off,
    // the list goes from b, a to a, b.
    std::ranges::stable_sort(ordered, {}, &std::pair<std::size_t, std::string>::first);
    off.clear();
    for (auto& [position, id] : ordered) {
        if (off.empty() || off.back() != id)
            off.push_back(std::move(id));
    }
}

// Without "value" the current state is flipped: overtype on becomes off. Returns the state after
// the change.
bool apply_overtype(Options& options, const json::Value& params)
{
    options.overtype = param_bool(params, "value").value_or(!options.overtype);
    return options.overtype;
}

json::Value overtype_command(Options& options, const json::Value& params)
{
    return json::Value::object({{"value", apply_overtype(options, params)}});
}

// With no setting given, asks for the dialog and answers with "opened" true. Otherwise applies the
// settings, passes the affected ones to the host and answers with "opened" false. Only the
// parameters and the author can make it fail.
Result<json::Value> options_command(OptionsHost& host, const json::Value& params)
{
    const OptionsParams given = TRY(read_options_params(params, host.services()));

    if (!given.any_setting()) {
        host.request_ui(json::Value::object({{"open", "options"}, {"pane", given.pane}}));
        json::Value settings = host.settings();
        settings.set("opened", true);
        return settings;
    }

    // Goes first because it is the one host call that can return an error; at this point neither
    // Options nor the dictionary has been touched.
    if (given.author)
        TRY(host.set_author(*given.author));
    if (given.initials)
        host.set_initials(*given.initials);
    Options& options = host.options();
    apply_options_params(options, given, host.services());
    // Reads the folder back from options, so it must come after apply_options_params.
    if (given.dictionariesFolder)
        host.set_dictionaries_folder(options.dictionariesFolder);
    // The host takes both languages and the whole list at once, so the values passed are those now
    // in force, not just the ones given. Turning Arabic on alone still sends the stored English
    // switch along.
    if (given.switch_value(&Options::grammarEnglish) || given.switch_value(&Options::grammarArabic) ||
        !given.grammarRules.empty())
        host.apply_grammar_settings(options.grammarEnglish, options.grammarArabic, options.grammarRulesOff);
    // The outer test asks whether the switch was given; the value passed on may well be false.
    if (const auto ambiguous = given.switch_value(&Options::markAmbiguous))
        host.set_mark_ambiguous(*ambiguous);
    if (given.checkSpelling)
        host.set_check_spelling(*given.checkSpelling);
    // Additions come before removals, so a word in both lists is removed last.
    for (const auto& word : given.addWords)
        host.add_dictionary_word(word);
    for (const auto& word : given.removeWords)
        host.remove_dictionary_word(word);
    // One save after both loops, not one for each word.
    if (!given.addWords.empty() || !given.removeWords.empty())
        host.save_dictionary(given.removeWords);
    // Has to follow the changes, so that layout built later sees the new settings. It runs for any
    // setting, even the initials alone.
    host.reset_layout_caches();

    json::Value settings = host.settings();
    settings.set("opened", false);
    return settings;
}

// Stored initials win when they hold more than whitespace. Otherwise the first character of each
// word of the author's name is taken with its case unchanged: "ada b. smith" gives "abs". An empty
// name gives empty initials.
std::string shown_initials(std::string_view stored, std::string_view author)
{
    const auto trimmed = base::trim_whitespace(stored);
    if (!trimmed.empty())
        return std::string(trimmed);
    std::string initials;
    // Set at the start and again by whitespace, and cleared after one character is taken, so
    // repeated spaces add nothing and a hyphen doesn't begin a new word.
    bool at_word_start = true;
    for (std::size_t i = 0; i < author.size();) {
        const auto decoded = utf8::decode(author, i);
        if (base::is_unicode_whitespace(decoded.scalar)) {
            at_word_start = true;
        } else if (at_word_start) {
            initials.append(author.substr(i, decoded.length));
            at_word_start = false;
        }
        i += decoded.length;
    }
    return initials;
}

}
