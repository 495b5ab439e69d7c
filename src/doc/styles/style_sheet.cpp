#include "doc/styles/style_sheet.h"

#include "base/utf8.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace calvera::doc {
namespace {

// Letters of every script (with the marks that count as alphabetic, so vowel signs stay with their
// letters) and every numeric character, superscript digits included.
bool is_id_char(char32_t c)
{
    const auto scalar = static_cast<UChar32>(c);
    return u_hasBinaryProperty(scalar, UCHAR_ALPHABETIC) || (U_GET_GC_MASK(scalar) & U_GC_N_MASK) != 0;
}

// Resolution looks ids up for every run laid out, in sheets where many ids share a length ("Heading1"
// … "Heading9"): telling most of them apart by their last byte saves the call to memcmp.
bool same_id(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && (a.empty() || (a.back() == b.back() && a == b));
}

bool id_taken(const StyleSheet& sheet, std::string_view id)
{
    return style_by_exact_id(sheet, id) != nullptr;
}

constexpr int kMaxIdSuffix = 9999;

}

StyleSheet empty_style_sheet()
{
    return StyleSheet{};
}

const Style* style_by_exact_id(const StyleSheet& sheet, std::string_view id)
{
    for (const Style& style : sheet.styles) {
        if (same_id(style.id, id))
            return &style;
    }
    return nullptr;
}

const Style* style_by_id(const StyleSheet& sheet, std::string_view key)
{
    if (const Style* style = style_by_exact_id(sheet, key))
        return style;
    for (const Style& style : sheet.styles) {
        if (base::equals_ignore_ascii_case(style.name, key))
            return &style;
    }
    return nullptr;
}

StyleChain style_chain(const StyleSheet& sheet, std::string_view id)
{
    StyleChain chain;
    const Style* current = style_by_exact_id(sheet, id);
    if (!current)
        return chain;
    chain.m_items[chain.m_size++] = current;
    while (current->basedOn) {
        const Style* parent = style_by_exact_id(sheet, current->basedOn.view());
        if (!parent || chain.m_size == kMaxStyleChain)
            break;
        // Lookups return the first style with an id, so a repeated id is a repeated pointer.
        const auto first = chain.m_items.begin();
        const auto last = first + static_cast<std::ptrdiff_t>(chain.m_size);
        if (std::find(first, last, parent) != last)
            break;
        chain.m_items[chain.m_size++] = parent;
        current = parent;
    }
    std::reverse(chain.m_items.begin(), chain.m_items.begin() + static_cast<std::ptrdiff_t>(chain.m_size));
    return chain;
}

std::string unique_style_id(const StyleSheet& sheet, std::string_view name)
{
    std::string base;
    for (std::size_t offset = 0; offset < name.size();) {
        const auto decoded = base::utf8::decode(name, offset);
        if (decoded.valid && is_id_char(decoded.scalar))
            base.append(name.substr(offset, decoded.length));
        offset += decoded.length;
    }
    if (base.empty())
        base = "Style";
    if (!id_taken(sheet, base))
        return base;
    // Only ids that start with the base can take a candidate; sorting them once keeps a sheet with
    // thousands of numbered copies from costing a scan per candidate.
    std::vector<std::string_view> taken;
    for (const Style& style : sheet.styles) {
        if (std::string_view(style.id).starts_with(base))
            taken.push_back(style.id);
    }
    std::sort(taken.begin(), taken.end());
    for (int n = 1; n <= kMaxIdSuffix; ++n) {
        std::string candidate = base + std::to_string(n);
        if (!std::binary_search(taken.begin(), taken.end(), std::string_view(candidate)))
            return candidate;
    }
    return base;
}

void upsert_style(StyleSheet& sheet, Style style)
{
    for (Style& existing : sheet.styles) {
        if (existing.id == style.id) {
            existing = std::move(style);
            return;
        }
    }
    sheet.styles.push_back(std::move(style));
}

std::optional<Style> remove_style(StyleSheet& sheet, std::string_view id)
{
    const auto it = std::find_if(sheet.styles.begin(), sheet.styles.end(),
                                 [&](const Style& style) { return style.id == id; });
    if (it == sheet.styles.end())
        return std::nullopt;
    Style removed = std::move(*it);
    sheet.styles.erase(it);

    for (Style& style : sheet.styles) {
        if (style.basedOn == removed.id) {
            // Re-parenting onto the removed style's parent must not make a style its own parent
            // (a style that was the parent of its own parent).
            if (removed.basedOn && removed.basedOn != style.id)
                style.basedOn = removed.basedOn;
            else
                style.basedOn.reset();
        }
        if (style.next == removed.id)
            style.next.reset();
        if (style.linked == removed.id)
            style.linked.reset();
    }
    return removed;
}

}
