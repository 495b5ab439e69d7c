#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// The notation in which the dictionary data writes its patterns: the digits 1 to 5 stand for the
// root letters, the codes A E Q S W X (either case), ` and ~ for marks; everything else is literal.
namespace calvera::dalilex::text {

[[nodiscard]] std::string apply_root_to_template(std::string_view templ, std::u32string_view root);
[[nodiscard]] std::string fill_template(std::string_view templ, std::string_view root);
// The skeleton with its root slots, e.g. "123" for 1Q2Q3Q: the key by which patterns meet bare words.
[[nodiscard]] std::string template_bare_form(std::string_view templ);
[[nodiscard]] std::string keep_shadda_codes(std::string_view text);
[[nodiscard]] std::string diptote_vowels(std::string_view text);
// The root with its underlying final weak letter (دعا → دعو, رمى → رمي).
[[nodiscard]] std::string normalize_root(std::string_view root, std::int64_t type_id, std::int64_t present_id,
                                         bool rule_draft);
[[nodiscard]] std::string vocalize_proclitics(std::string_view text);
// Root slot (0 to 4) → letter, when the word could have been built from the template.
[[nodiscard]] std::optional<std::map<unsigned, char32_t>> match_template(std::string_view templ,
                                                                         std::string_view word);

}
