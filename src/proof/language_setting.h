#pragma once

// The proofing language of a document as one small setting, stored with it as a line of text:
// whether the language is detected, over which scope, an optional pinned language tag
// ("ar-SA-najdi") and an optional register of Arabic. Malformed text never fails: it gives an
// absent tag or the default setting.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace calvera::proof {

enum class Register : std::uint8_t { Classical = 0, Formal = 1, National = 2, Friendly = 3, None = 255 };
enum class LanguageScope : std::uint8_t { Selection = 0, Sentence = 1, Document = 2 };

struct LanguageTag {
    std::string language;                // two or three letters, lower case
    std::optional<std::string> region;   // two letters or GULF, upper case
    std::optional<std::string> variety;  // as typed
    Register register_ = Register::None;

    friend bool operator==(const LanguageTag&, const LanguageTag&) = default;
};

struct LanguageSetting {
    std::optional<LanguageTag> pin;  // its register is always none: the register is `mode`
    bool detect = true;
    LanguageScope scope = LanguageScope::Document;
    Register mode = Register::None;

    friend bool operator==(const LanguageSetting&, const LanguageSetting&) = default;
};

inline constexpr std::size_t kMaxLanguageSettingBytes = 512;

[[nodiscard]] Register parse_register(std::string_view text);
// "auto" for none.
[[nodiscard]] std::string_view register_name(Register value);
[[nodiscard]] std::optional<LanguageScope> parse_scope(std::string_view text);
[[nodiscard]] std::string_view scope_name(LanguageScope scope);
[[nodiscard]] std::optional<LanguageTag> parse_language_tag(std::string_view text);
[[nodiscard]] std::string format_language_tag(const LanguageTag& tag);
[[nodiscard]] LanguageTag tag_to_pin(const LanguageTag& tag);
[[nodiscard]] LanguageSetting parse_language_setting(std::string_view text);
[[nodiscard]] std::string format_language_setting(const LanguageSetting& setting);

}
