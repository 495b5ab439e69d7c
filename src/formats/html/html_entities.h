#pragma once

// Character references (an ampersand, a name or number, a semicolon) as the HTML and Markdown
// readers decode them. The names are every semicolon-terminated name of the HTML standard; a
// reference that is unknown or malformed stays literal text.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace calvera::formats::html {

// The bytes looked at after an ampersand for the closing semicolon: a name has at most 32 bytes.
inline constexpr std::size_t kCharRefWindow = 33;

// Every recognised reference replaced; decoded text is never scanned again.
[[nodiscard]] std::string decode_char_refs(std::string_view text);
// As decode_char_refs, appending to `out`.
void append_char_refs_decoded(std::string_view text, std::string& out);
// One reference without its "&" and ";": a name, "#" and decimal digits, or "#x" and hex digits.
[[nodiscard]] std::optional<std::string> decode_char_ref(std::string_view name);

namespace detail {

// Offsets into one block of bytes rather than pointers, so that the table needs no relocation
// when the program starts.
struct NamedReference {
    std::uint16_t offset;  // of the name in kNamedReferenceBytes; its text follows it
    std::uint8_t name_size;
    std::uint8_t text_size;
};
extern const char kNamedReferenceBytes[];
// Sorted by name, byte for byte.
extern const NamedReference kNamedReferences[];
extern const std::size_t kNamedReferenceCount;

inline std::string_view reference_name(const NamedReference& entry)
{
    return {kNamedReferenceBytes + entry.offset, entry.name_size};
}

inline std::string_view reference_text(const NamedReference& entry)
{
    return {kNamedReferenceBytes + entry.offset + entry.name_size, entry.text_size};
}

}

}
