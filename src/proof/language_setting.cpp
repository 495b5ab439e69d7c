/*
 * Turns the one-line text form of the proofing setting into its struct and back. The text is cut
 * on ';' into key=value items, and a pin's value goes on to the tag parser, which cuts it on '-'
 * and takes parts from both ends: language and region from the front, a register from the back,
 * the variety from what is left. Input that can't be read yields an absent value or a default, so
 * callers need no error path. The functions share no mutable state.
 */
#include "proof/language_setting.h"

#include "base/utf8.h"

#include <algorithm>
#include <vector>

namespace calvera::proof {

namespace {

constexpr std::size_t kMaxTagBytes = 64;
constexpr std::size_t kMaxTagParts = 6;

bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool ascii_alnum(char c) { return ascii_letter(c) || (c >= '0' && c <= '9'); }

// Empty pieces are kept: "a--b" gives "a", "" and "b", and empty text gives one empty piece, so
// front() on the result is valid. The pieces are views into the caller's text, which must outlive
// them.
std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> out;
    for (;;) {
        const std::size_t at = text.find(separator);
        out.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return out;
        text.remove_prefix(at + 1);
    }
}

std::string upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    return out;
}

}

// Unknown text and "auto" both come back as None, so a caller can't tell them apart from the
// result.
Register parse_register(std::string_view text)
{
    const std::string_view t = base::trim_whitespace(text);
    static constexpr std::pair<std::string_view, Register> kNames[] = {
        {"classical", Register::Classical}, {"formal", Register::Formal},
        {"national", Register::National}, {"friendly", Register::Friendly}};
    for (const auto& [name, value] : kNames) {
        if (base::equals_ignore_ascii_case(t, name))
            return value;
    }
    return Register::None;
}

std::string_view register_name(Register value)
{
    switch (value) {
    case Register::Classical: return "classical";
    case Register::Formal: return "formal";
    case Register::National: return "national";
    case Register::Friendly: return "friendly";
    case Register::None: break;
    }
    return "auto";
}

// The empty result leaves the fallback to the caller; parse_language_setting takes Document.
std::optional<LanguageScope> parse_scope(std::string_view text)
{
    const std::string t = base::to_ascii_lower(base::trim_whitespace(text));
    if (t == "selection")
        return LanguageScope::Selection;
    if (t == "sentence")
        return LanguageScope::Sentence;
    if (t == "document")
        return LanguageScope::Document;
    return std::nullopt;
}

std::string_view scope_name(LanguageScope scope)
{
    switch (scope) {
    case LanguageScope::Selection: return "selection";
    case LanguageScope::Sentence: return "sentence";
    case LanguageScope::Document: break;
    }
    return "document";
}

// "ar-sa-najdi-formal" gives language "ar", region "SA", variety "najdi" and register Formal. A
// region counts only right after the language, and a register only as the last part.
std::optional<LanguageTag> parse_language_tag(std::string_view text)
{
    const std::string_view t = base::trim_whitespace(text);
    if (t.empty() || t.size() > kMaxTagBytes)
        return std::nullopt;
    std::vector<std::string_view> parts = split(t, '-');
    if (parts.size() > kMaxTagParts)
        return std::nullopt;
    for (std::string_view part : parts) {
        // An empty part means a leading, trailing or doubled hyphen. Allowing only letters and
        // digits also keeps ';' and '=' out of a tag, so a written pin can't break up the setting
        // line.
        if (part.empty() || !std::all_of(part.begin(), part.end(), ascii_alnum))
            return std::nullopt;
    }
    LanguageTag tag;
    const std::string_view language = parts.front();
    if (language.size() < 2 || language.size() > 3 || !std::all_of(language.begin(), language.end(), ascii_letter))
        return std::nullopt;
    tag.language = base::to_ascii_lower(language);
    std::size_t next = 1;
    // A part of another length is left for the variety: "ar-najdi" has no region.
    if (next < parts.size()
        && ((parts[next].size() == 2 && std::all_of(parts[next].begin(), parts[next].end(), ascii_letter))
            || base::equals_ignore_ascii_case(parts[next], "gulf"))) {
        tag.region = upper(parts[next]);
        ++next;
    }
    std::size_t last = parts.size();
    // The bound keeps the language and region from being read as a register.
    if (next < last && parse_register(parts[last - 1]) != Register::None) {
        tag.register_ = parse_register(parts[last - 1]);
        --last;
        // Two registers in a row name no tag.
        if (next < last && parse_register(parts[last - 1]) != Register::None)
            return std::nullopt;
    }
    if (next < last) {
        std::string variety;
        for (std::size_t i = next; i < last; ++i) {
            if (i > next)
                variety += '-';
            variety += parts[i];
        }
        tag.variety = std::move(variety);
    }
    return tag;
}

// The register is left out, so a tag that has one does not survive a round trip whole.
std::string format_language_tag(const LanguageTag& tag)
{
    std::string out = tag.language;
    if (tag.region)
        out += "-" + *tag.region;
    if (tag.variety)
        out += "-" + *tag.variety;
    return out;
}

LanguageTag tag_to_pin(const LanguageTag& tag)
{
    LanguageTag pin = tag;
    pin.register_ = Register::None;
    return pin;
}

LanguageSetting parse_language_setting(std::string_view text)
{
    LanguageSetting setting;
    if (text.size() > kMaxLanguageSettingBytes)
        return setting;
    const std::size_t first = text.find(';');
    if (first == std::string_view::npos || base::trim_whitespace(text.substr(0, first)) != "v1")
        return setting;
    // Items may come in any order, unknown keys are passed over, and a repeated key overwrites the
    // earlier one.
    const std::vector<std::string_view> items = split(text.substr(first + 1), ';');
    for (std::string_view item : items) {
        const std::size_t eq = item.find('=');
        if (eq == std::string_view::npos)
            continue;
        const std::string_view key = base::trim_whitespace(item.substr(0, eq));
        const std::string_view value = item.substr(eq + 1);
        if (key == "pin") {
            const auto tag = parse_language_tag(value);
            // An unreadable or empty pin also clears a pin set by an earlier item. A register
            // inside the pin is dropped, not moved to mode.
            setting.pin = tag ? std::optional(tag_to_pin(*tag)) : std::nullopt;
        } else if (key == "mode") {
            setting.mode = base::equals_ignore_ascii_case(base::trim_whitespace(value), "auto") ? Register::None
                                                                                                : parse_register(value);
        } else if (key == "scope") {
            setting.scope = parse_scope(value).value_or(LanguageScope::Document);
        } else if (key == "detect") {
            // Anything but "off", even an empty value, leaves detection on.
            setting.detect = !base::equals_ignore_ascii_case(base::trim_whitespace(value), "off");
        }
    }
    return setting;
}

// The default setting is written "v1;detect=auto;pin=;mode=auto". The scope appears only when it
// differs from Document, which the parser assumes when the key is absent.
std::string format_language_setting(const LanguageSetting& setting)
{
    std::string out = "v1;detect=";
    out += setting.detect ? "auto" : "off";
    out += ";pin=";
    if (setting.pin)
        out += format_language_tag(*setting.pin);
    out += ";mode=";
    out += register_name(setting.mode);
    if (setting.scope != LanguageScope::Document) {
        out += ";scope=";
        out += scope_name(setting.scope);
    }
    return out;
}

}
