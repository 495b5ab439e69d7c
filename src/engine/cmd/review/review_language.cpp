/*
 * Assigns a proofing language, or the wish to leave text out of proofing, to the character
 * properties of the selection. A tag from the caller is first brought to canonical case or
 * refused; then come the detection preference and the document's default, and last the selected
 * text through for_each_selected_paragraph. The editor command has no logic of its own and goes
 * through the executor to review.spelling. The command tables bind the handlers to their ids, and
 * two span accessors hand the tables out.
 */
#include "engine/cmd/review/review_language.h"

#include "base/debug_quoted.h"
#include "base/try.h"
#include "base/utf8.h"
#include "engine/availability.h"
#include "engine/cmd/text/format_char.h"
#include "engine/executor.h"
#include "engine/params.h"
#include "engine/session.h"
#include "proof/proofing_generation.h"

#include <algorithm>
#include <array>
#include <vector>

namespace calvera::engine {

namespace {

constexpr std::size_t kMaxTagChars = 35;
constexpr std::size_t kMaxSubtagChars = 8;
constexpr std::string_view kDefaultLanguage = "en-US";

// Compares plain ranges, so the answer doesn't depend on the C locale, and a byte of a multi-byte
// character is simply not a letter.
bool ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool ascii_digit(char c) { return c >= '0' && c <= '9'; }

[[nodiscard]] Result<json::Value> set_language(Session& session, const json::Value& params)
{
    std::optional<std::string> lang;
    if (const auto given = param_str(params, "lang")) {
        // The tag is checked before anything is written, so a refused one leaves the preference,
        // the styles and the text as they were.
        lang = canonical_language_tag(*given);
        if (!lang)
            return tl::make_unexpected(CommandError::bad_params(
                "`lang` must be a language tag such as pl-PL or en-US, not " + base::debug_quoted(*given)));
    }
    const std::optional<bool> no_proof = param_bool(params, "noProof");
    const std::optional<bool> detect = param_bool(params, "detect");
    if (detect && *detect != session.options.detectLanguage) {
        session.options.detectLanguage = *detect;
        proof::bump_proofing_generation();
    }
    if (param_bool(params, "default").value_or(false)) {
        if (!lang)
            return tl::make_unexpected(CommandError::bad_params("`default` needs `lang`"));
        doc::StyleSheet& sheet = session.document.styles.make_mut();
        sheet.defaultChr.lang = OptStr(*lang);
        // Both places are written because in the Word style model a style's own property outranks
        // the document defaults: an older language on Normal would hide the new one.
        for (doc::Style& style : sheet.styles) {
            if (style.id == "Normal") {
                style.chr.lang = OptStr(*lang);
                break;
            }
        }
    }
    // A call with only `detect` ends here and leaves the text alone. With no member at all the
    // selection becomes en-US, while `noProof` by itself keeps the languages the text has.
    if (!lang && !no_proof) {
        if (detect)
            return json::Value::object({{"detect", session.options.detectLanguage}});
        lang = std::string(kDefaultLanguage);
    }
    return for_each_selected_paragraph(session, [&](doc::CharProps& props) {
        if (lang)
            props.lang = OptStr(*lang);
        if (no_proof)
            props.noProof = *no_proof;
    });
}

[[nodiscard]] Result<json::Value> open_editor(Session& session, const json::Value& params)
{
    return execute(session, "review.spelling", params);
}

constexpr ParamSpec kLanguageParams[] = {
    {.name = "lang", .type = ParamType::String, .description = "a BCP 47 tag; an unusable one is refused; with neither it nor noProof, en-US"},
    {.name = "noProof", .type = ParamType::Boolean, .description = "leave the text out of proofing"},
    {.name = "detect", .type = ParamType::Boolean, .description = "detect the language automatically, a preference"},
    {.name = "default", .type = ParamType::Boolean, .fallback = "false", .description = "also the document's default; needs lang"},
};

constexpr std::array kReviewLanguageCommands = {
    CommandSpec{"review.language", "Language", "Review \u203a Language", "",
                R"({"lang"?: "en-US|en-GB|pl-PL|fr-FR|…" (BCP 47; default en-US), "noProof"?: bool, "detect"?: bool (detect language automatically, a preference), "default"?: bool (also the document's default language)})",
                always_available, set_language, true, {}, declare_params(kLanguageParams)},
};

constexpr std::array kEditorCommands = {
    CommandSpec{"review.editor", "Editor", "Home \u203a Editor", "", "{}", always_available, open_editor, false, {}, kNoParams},
};

}

// Splits at the separators, then sets each subtag's case by its length: "PL_pl" gives "pl-PL" and
// "zh-hant-tw" gives "zh-Hant-TW".
std::optional<std::string> canonical_language_tag(std::string_view text)
{
    if (text.empty() || base::utf8::scalar_count(text) > kMaxTagChars)
        return std::nullopt;
    std::vector<std::string> parts;
    std::string part;
    for (char c : text) {
        if (c == '-' || c == '_') {
            parts.push_back(std::move(part));
            // A moved-from string has an unspecified value, so it is cleared before the next
            // subtag is gathered.
            part.clear();
        } else if (ascii_alpha(c) || ascii_digit(c)) {
            part.push_back(c);
        } else {
            return std::nullopt;
        }
    }
    // No separator follows the last subtag. Pushing it here also means front() has an element, and
    // "en-" leaves an empty subtag that the loop below refuses.
    parts.push_back(std::move(part));
    const std::string& primary = parts.front();
    if (primary.size() < 2 || primary.size() > kMaxSubtagChars ||
        !std::all_of(primary.begin(), primary.end(), ascii_alpha))
        return std::nullopt;
    std::string out;
    bool extension = false;  // after a singleton ("x-", "u-") subtags keep lower case
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::string p = base::to_ascii_lower(parts[i]);
        if (p.empty() || p.size() > kMaxSubtagChars)
            return std::nullopt;
        // The letters test leaves a region such as "419" alone. After a singleton nothing is
        // raised, so "en-x-us" keeps its small "us".
        if (i > 0 && !extension) {
            const bool alpha = std::all_of(p.begin(), p.end(), ascii_alpha);
            if (p.size() == 1)
                extension = true;
            else if (alpha && p.size() == 2)
                for (char& c : p)
                    c = static_cast<char>(c - 'a' + 'A');
            else if (alpha && p.size() == 4)
                p[0] = static_cast<char>(p[0] - 'a' + 'A');
        }
        if (i > 0)
            out += '-';
        out += p;
    }
    return out;
}

std::span<const CommandSpec> review_language_commands() { return kReviewLanguageCommands; }
std::span<const CommandSpec> editor_commands() { return kEditorCommands; }

}
