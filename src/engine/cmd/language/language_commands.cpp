/*
 * Handles the language commands, which work on two stores: a setting kept as text in a custom
 * property of the document, and options of the session. The handlers for document settings read
 * the whole setting, change one part and write it back, so the other parts survive. They reply
 * with language_state, which combines both stores into the values in effect. Proofing detection
 * and loose Arabic search are plain session switches and reply with their new value, after making
 * results computed under the old value stale.
 */
#include "engine/cmd/language/language_commands.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/construct.h"
#include "engine/availability.h"
#include "engine/declared_params.h"
#include "engine/params.h"
#include "engine/session.h"
#include "proof/language_setting.h"
#include "proof/proofing_generation.h"

#include <algorithm>
#include <array>

namespace calvera::engine {

namespace {

// Looked up without regard to case when reading, testing and erasing, so these agree on what
// counts as the setting.
constexpr std::string_view kSettingProperty = "Norvel.Language";

CommandError bad(std::string text) { return CommandError::bad_params(std::move(text)); }

// The first property with the name wins. A document without one gets a default setting, so callers
// need no separate case for it.
proof::LanguageSetting read_setting(const doc::Document& document)
{
    for (const doc::CustomProp& prop : *document.customProps) {
        if (base::equals_ignore_ascii_case(prop.name, kSettingProperty))
            return proof::parse_language_setting(prop.value);
    }
    return {};
}

// Stores the setting, or removes the property when the setting equals the default, so that a reset
// document carries no leftover entry.
void write_setting(doc::Document& document, const proof::LanguageSetting& setting)
{
    if (setting == proof::LanguageSetting{}) {
        const auto& props = *document.customProps;
        const auto named
            = [](const doc::CustomProp& p) { return base::equals_ignore_ascii_case(p.name, kSettingProperty); };
        // Looking first means make_mut is called only when there is something to erase.
        if (std::any_of(props.begin(), props.end(), named))
            std::erase_if(document.customProps.make_mut(), named);
        return;
    }
    doc::set_custom_prop(document, kSettingProperty, proof::format_language_setting(setting));
}

// The option is held as text. Parsing it and naming it again yields the register's own name,
// whatever spelling was stored.
std::string_view default_mode_name(const Session& session)
{
    return proof::register_name(proof::parse_register(session.options.languageDefaultMode));
}

// The common reply of the commands that deal with the language setting. It gives the raw values
// along with the combined ones, so the interface need not repeat the rules.
json::Value language_state(const Session& session)
{
    const proof::LanguageSetting setting = read_setting(session.document);
    const auto& props = *session.document.customProps;
    // Tells whether the property is there, not whether it differs from the default.
    const bool stored = std::any_of(props.begin(), props.end(), [](const doc::CustomProp& p) {
        return base::equals_ignore_ascii_case(p.name, kSettingProperty);
    });
    const std::string_view mode = proof::register_name(setting.mode);
    // Detection runs only when document and session both allow it. A document mode of None defers
    // to the session default: if that is formal, "effectiveMode" names formal while "mode" still
    // names None.
    return json::Value::object({
        {"defaultMode", default_mode_name(session)},
        {"detect", setting.detect},
        {"detectGlobal", session.options.detectVariety},
        {"detecting", setting.detect && session.options.detectVariety},
        {"effectiveMode", setting.mode == proof::Register::None ? default_mode_name(session) : mode},
        {"mode", mode},
        {"pin", setting.pin ? json::Value(proof::format_language_tag(*setting.pin)) : json::Value()},
        {"scope", proof::scope_name(setting.scope)},
        {"stored", stored},
    });
}

std::string not_a_pin(std::string_view text)
{
    return "`" + std::string(text) + "` is not a language pin (examples: ar, ar-fusha, ar-SA-najdi-riyadh, en-GB)";
}

[[nodiscard]] Result<json::Value> state(Session& session, const json::Value&) { return language_state(session); }

constexpr ParamSpec kDetectParams[] = {
    {.name = "on", .type = ParamType::Boolean, .required = true},
    {.name = "global", .type = ParamType::Boolean, .fallback = "false", .description = "also the default for new documents"},
};

// Switches detection for the document or, with "global", for the session.
[[nodiscard]] Result<json::Value> detect(Session& session, const json::Value& given)
{
    // The dereferences below lean on kDetectParams, which marks "on" as required and gives
    // "global" a fallback.
    const auto params = TRY(DeclaredParams::read(given, declare_params(kDetectParams)));
    const auto on = params.boolean("on");
    // The global form changes the session option and returns, so the document's own setting stays
    // as it is.
    if (*params.boolean("global")) {
        session.options.detectVariety = *on;
        return language_state(session);
    }
    proof::LanguageSetting setting = read_setting(session.document);
    setting.detect = *on;
    write_setting(session.document, setting);
    return language_state(session);
}

// An unknown scope is refused before the setting is read, which leaves the document untouched.
[[nodiscard]] Result<json::Value> scope(Session& session, const json::Value& params)
{
    const std::string_view text = TRY(param_str_required(params, "scope"));
    const auto parsed = proof::parse_scope(text);
    if (!parsed)
        return tl::make_unexpected(bad("`scope` must be selection, sentence or document"));
    proof::LanguageSetting setting = read_setting(session.document);
    setting.scope = *parsed;
    write_setting(session.document, setting);
    return language_state(session);
}

// Sets the pin from a full language tag. A blank text removes the pin and leaves the mode alone.
[[nodiscard]] Result<json::Value> pin(Session& session, const json::Value& params)
{
    const std::string_view text = base::trim_whitespace(TRY(param_str_required(params, "pin")));
    proof::LanguageSetting setting = read_setting(session.document);
    if (text.empty()) {
        setting.pin.reset();
    } else {
        const auto tag = proof::parse_language_tag(text);
        if (!tag)
            return tl::make_unexpected(bad(not_a_pin(text)));
        setting.pin = proof::tag_to_pin(*tag);
        // A tag that names a register also sets the document's mode, since the mode is kept beside
        // the pin. A tag without one must not reset a mode chosen earlier.
        if (tag->register_ != proof::Register::None)
            setting.mode = tag->register_;
    }
    write_setting(session.document, setting);
    return language_state(session);
}

// A part of the pin: absent keeps the current one, null or blank leaves it out, a string sets it.
[[nodiscard]] Result<std::optional<std::string>> pin_part(const json::Value& params, std::string_view key,
                                                          const std::optional<std::string>& current)
{
    const json::Value* value = params.get(key);
    // A missing key and a null mean different things here, so the two are tested apart: the first
    // keeps the current part and the second drops it.
    if (!value)
        return current;
    if (value->is_null())
        return std::optional<std::string>();
    if (!value->is_string())
        return tl::make_unexpected(bad("`" + std::string(key) + "` must be a string or null"));
    const std::string_view trimmed = base::trim_whitespace(*value->as_string());
    return trimmed.empty() ? std::optional<std::string>() : std::optional<std::string>(std::string(trimmed));
}

// Changes single parts of the pin. The parts are joined into a tag and parsed like typed text, so
// a combination the parser does not accept is refused and the old pin stays.
[[nodiscard]] Result<json::Value> variety(Session& session, const json::Value& params)
{
    proof::LanguageSetting setting = read_setting(session.document);
    // Without a pin the language starts as "ar", so a variety or country can be sent alone.
    std::string language = setting.pin ? setting.pin->language : "ar";
    if (const auto given = param_str(params, "language"))
        language = std::string(base::trim_whitespace(*given));
    const std::optional<std::string> none;
    const auto country = TRY(pin_part(params, "country", setting.pin ? setting.pin->region : none));
    const auto kind = TRY(pin_part(params, "variety", setting.pin ? setting.pin->variety : none));
    // The order is language, country, variety. With ar-SA pinned, {"variety": "najdi"} gives
    // ar-SA-najdi; a null country after that gives ar-najdi.
    std::string joined = language;
    if (country)
        joined += "-" + *country;
    if (kind)
        joined += "-" + *kind;
    const auto tag = proof::parse_language_tag(joined);
    if (!tag)
        return tl::make_unexpected(bad(not_a_pin(joined)));
    // Unlike the pin command, this one leaves the mode as it was.
    setting.pin = proof::tag_to_pin(*tag);
    write_setting(session.document, setting);
    return language_state(session);
}

// Sets the register for the document or, with "default", the one used where a document has none of
// its own.
[[nodiscard]] Result<json::Value> mode(Session& session, const json::Value& params)
{
    const std::string_view text = base::trim_whitespace(TRY(param_str_required(params, "mode")));
    proof::Register value = proof::Register::None;
    // "auto" has to be recognised first: it stands for None, which is also what parse_register
    // returns for a text it does not know.
    if (!base::equals_ignore_ascii_case(text, "auto")) {
        value = proof::parse_register(text);
        if (value == proof::Register::None)
            return tl::make_unexpected(bad("`mode` must be auto, classical, formal, national or friendly"));
    }
    // The default goes into the session options as a name, which default_mode_name parses again.
    // The document is not written in this case.
    if (param_bool(params, "default").value_or(false)) {
        session.options.languageDefaultMode = std::string(proof::register_name(value));
        return language_state(session);
    }
    proof::LanguageSetting setting = read_setting(session.document);
    setting.mode = value;
    write_setting(session.document, setting);
    return language_state(session);
}

// Writing a default setting makes write_setting erase the property, so "stored" is false in the
// reply. The session options stay.
[[nodiscard]] Result<json::Value> clear(Session& session, const json::Value&)
{
    write_setting(session.document, proof::LanguageSetting{});
    return language_state(session);
}

// Switches language detection for proofing, a different option from the one that the detect
// command sets.
[[nodiscard]] Result<json::Value> detect_proofing(Session& session, const json::Value& params)
{
    const bool on = param_bool(params, "on").value_or(!session.options.detectLanguage);
    // The generation moves on only for a real change; setting the same value again keeps the
    // existing marks.
    if (on != session.options.detectLanguage) {
        session.options.detectLanguage = on;
        // Marks depend on the detected languages.
        proof::bump_proofing_generation();
    }
    return json::Value::object({{"on", on}});
}

// Clears the find results even when the value stays the same. Matches, current index and highlight
// cache go together, because the index and the highlights refer to the list that is emptied.
[[nodiscard]] Result<json::Value> loose_search(Session& session, const json::Value& params)
{
    const bool on = param_bool(params, "on").value_or(!session.find.options.looseArabic);
    session.find.options.looseArabic = on;
    // The cached matches were found under the other rule.
    session.find.matches.clear();
    session.find.current = 0;
    session.find.highlight_cache.reset();
    return json::Value::object({{"on", on}});
}

constexpr std::string_view kLanguage = "Language";

// Offered as the declared choices; the scope handler's error text lists the same names, so change
// both together.
constexpr std::string_view kScopeNames[] = {"selection", "sentence", "document"};
constexpr ParamSpec kScopeParams[] = {{.name = "scope", .type = ParamType::String, .required = true, .choices = kScopeNames}};
constexpr ParamSpec kPinParams[] = {
    {.name = "pin", .type = ParamType::String, .required = true, .description = "a language tag: ar, ar-EG, …"}};
constexpr ParamSpec kVarietyParams[] = {
    {.name = "variety", .type = ParamType::Any, .description = "a variety, or null for none"},
    {.name = "country", .type = ParamType::Any, .description = "a region, or null for none"},
    {.name = "language", .type = ParamType::String, .description = "left out: the pinned language, else ar"},
};
// "auto" is not a register but the handler's word for None. The others have to be names that
// parse_register knows.
constexpr std::string_view kModeNames[] = {"auto", "classical", "formal", "national", "friendly"};
constexpr ParamSpec kModeParams[] = {
    {.name = "mode", .type = ParamType::String, .required = true, .choices = kModeNames},
    {.name = "default", .type = ParamType::Boolean, .fallback = "false", .description = "also the default for new documents"},
};
// Shared by the two toggles, detectProofing and looseSearch.
constexpr ParamSpec kOnParams[] = {{.name = "on", .type = ParamType::Boolean, .description = "left out, it toggles"}};

// Fills in the fields the language commands have in common: no text in the fourth field, and
// availability at all times, as none of them needs a selection.
constexpr CommandSpec language_spec(std::string_view id, std::string_view label, std::string_view group,
                                    std::string_view params, HandlerFn handler, bool changes, ParamList declared = {})
{
    return CommandSpec{id, label, group, "", params, always_available, handler, changes, {}, declared};
}

// The flag after the handler is false for the state query and the two session toggles, which do
// not write to the document. It is true for the rest, including detect and mode, whose global
// forms change just the session.
constexpr std::array kLanguageCommands = {
    language_spec("language.state", "Language", kLanguage, "{}", state, false, kNoParams),
    language_spec("language.detect", "Detect language automatically", kLanguage, R"({"on": bool, "global"?: bool})",
                  detect, true, declare_params(kDetectParams)),
    language_spec("language.scope", "Language", kLanguage, R"({"scope": "selection" | "sentence" | "document"})",
                  scope, true, declare_params(kScopeParams)),
    language_spec("language.pin", "Language", kLanguage, R"({"pin": string})", pin, true,
                  declare_params(kPinParams)),
    language_spec("language.variety", "Language", kLanguage,
                  R"({"variety"?: string | null, "country"?: string | null, "language"?: string})", variety, true,
                  declare_params(kVarietyParams)),
    language_spec("language.mode", "Language", kLanguage,
                  R"({"mode": "auto" | "classical" | "formal" | "national" | "friendly", "default"?: bool})", mode,
                  true, declare_params(kModeParams)),
    language_spec("language.clear", "Reset", kLanguage, "{}", clear, true, kNoParams),
    language_spec("language.detectProofing", "Detect language automatically", "Language \u203a Proofing language",
                  R"({"on"?: bool (default: toggle)})", detect_proofing, false,
                  declare_params(kOnParams)),
    language_spec("language.looseSearch", "Loose Arabic matching", "Language \u203a Search",
                  R"({"on"?: bool (default: toggle)})", loose_search, false,
                  declare_params(kOnParams)),
};

}

std::span<const CommandSpec> language_commands() { return kLanguageCommands; }

}
