#pragma once

// Carrying the settings the model does not represent from an opened settings part into the saved
// one, on the text alone: the kept part's elements are copied byte for byte, the modelled ones give
// way to the generated elements, and generated elements the kept part lacks go in at their place in
// the schema's order.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::docx {

struct SettingsChild {
    std::string name;       // the qualified tag name as written
    std::size_t start = 0;  // offset of its "<"
    std::size_t end = 0;    // one past the ">" that closes it

    friend bool operator==(const SettingsChild&, const SettingsChild&) = default;
};

struct SettingsScan {
    std::size_t contentStart = 0;  // just past the start tag of w:settings
    std::size_t contentEnd = 0;    // at the first end tag of w:settings
    std::vector<SettingsChild> children;

    friend bool operator==(const SettingsScan&, const SettingsScan&) = default;
};

// The top-level children of w:settings, found by tags alone. Nothing for text that has no usable
// w:settings element, a CDATA section or declaration inside it, or an unbalanced child.
[[nodiscard]] std::optional<SettingsScan> scan_settings_children(std::string_view xml);
// True when the part holds a child the model does not read, so it must be kept for the save.
[[nodiscard]] bool settings_need_keeping(std::string_view bytes);
// The kept w:compat with the generated compatibility mode put in; nothing when it cannot take it.
[[nodiscard]] std::optional<std::string> merge_compat_mode(std::string_view stored, std::string_view generated);
// The kept settings with the generated ones merged in; nothing when no safe merge is possible, and
// the generated part is then written as it is.
[[nodiscard]] std::optional<std::string> merge_settings(std::string_view stored, std::string_view generated);
// The place of a settings child in the schema's sequence; 98 for a name the sequence lacks.
[[nodiscard]] std::size_t settings_schema_index(std::string_view name);

}
