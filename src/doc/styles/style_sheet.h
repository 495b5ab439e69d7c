#pragma once

// The styles of a document with the document defaults beneath them, and the operations on them.
// Lookups are linear scans: a sheet holds tens of styles, and list order is part of its meaning
// (the first of two styles with the same id is the one found).

#include "base/opt_str.h"
#include "doc/props/props.h"
#include "doc/styles/style.h"
#include "json/field_table.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace calvera::doc {

struct StyleSheet {
    CharProps defaultChr;  // document default character properties, beneath every style
    ParaProps defaultPara;
    // Whether the document gave paragraph defaults; DOCX writers use it to write the element back.
    bool defaultParaPresent = true;
    std::vector<Style> styles;  // in order of insertion
    OptStr latentStyles;        // the latent-style declarations as XML text, kept verbatim

    friend bool operator==(const StyleSheet&, const StyleSheet&) = default;
};

// A style and its ancestors, root first, the requested style last. It never holds more than this:
// deeper chains keep the requested style and its nearest ancestors.
inline constexpr std::size_t kMaxStyleChain = 32;

// A chain of borrowed styles, valid until the sheet changes. Fixed capacity, so resolution, which
// walks chains for every run laid out, allocates nothing for them.
class StyleChain {
public:
    using const_iterator = const Style* const*;

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const Style& operator[](std::size_t i) const { return *m_items[i]; }
    const Style& back() const { return *m_items[m_size - 1]; }
    const_iterator begin() const { return m_items.data(); }
    const_iterator end() const { return m_items.data() + m_size; }

private:
    friend StyleChain style_chain(const StyleSheet& sheet, std::string_view id);

    std::array<const Style*, kMaxStyleChain> m_items{};
    std::size_t m_size = 0;
};

// No styles, all-unset defaults, `defaultParaPresent` true, no latent styles.
[[nodiscard]] StyleSheet empty_style_sheet();

// The first style whose id equals `id` byte for byte, or null. The pointer is valid until the sheet
// changes.
[[nodiscard]] const Style* style_by_exact_id(const StyleSheet& sheet, std::string_view id);

// By id first; failing that, the first style whose display name equals the key with ASCII letters
// folded (other bytes, and the length, must match exactly). Lets a user name a style either way.
[[nodiscard]] const Style* style_by_id(const StyleSheet& sheet, std::string_view key);

// The style with that id and its `basedOn` ancestors, root first. The walk stops at an ancestor that
// is missing or already in the chain (a cycle), and at kMaxStyleChain styles; an id that names no
// style gives an empty chain.
[[nodiscard]] StyleChain style_chain(const StyleSheet& sheet, std::string_view id);

// An id that no style of the sheet has, derived from a display name: its letters and digits of any
// script, or "Style" when there are none, followed by the first free number from 1 to 9999 when the
// plain form is taken (and the plain form itself, although taken, when every number is).
[[nodiscard]] std::string unique_style_id(const StyleSheet& sheet, std::string_view name);

// Replaces the first style with the same id in place, or appends the style.
void upsert_style(StyleSheet& sheet, Style style);

// Removes the first style with the id and returns it; none, and no change, when there is none. Its
// children take its `basedOn` (or none, where that would make a style its own parent), and `next`
// and `linked` ids that named it are cleared.
std::optional<Style> remove_style(StyleSheet& sheet, std::string_view id);

}
