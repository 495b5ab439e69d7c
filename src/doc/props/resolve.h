#pragma once

// Effective formatting is not stored: it is layered on demand from the style sheet, lowest first.
// Text: document defaults, the table style's cell formatting, the paragraph style chain (root first,
// paragraph styles only), the run's character style chain, direct formatting. Paragraphs: document
// defaults, the table style's paragraph properties, the paragraph style chain, direct formatting.
// A paragraph style's linked character style plays no part. Nothing here fails or changes the sheet:
// missing styles and broken or cyclic chains contribute what the chain holds.

#include "doc/props/props.h"
#include "doc/props/resolved.h"
#include "doc/styles/style_sheet.h"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace calvera::doc {

// The style of a paragraph that names none.
inline constexpr std::string_view kNormalStyleId = "Normal";

struct StyleProps {
    ParaProps para;
    CharProps chr;

    friend bool operator==(const StyleProps&, const StyleProps&) = default;
};

// The paragraph's style id: its `style`, or "Normal" when unset. An id that names no style is kept
// as it is, so such a paragraph is not treated as "Normal".
[[nodiscard]] std::string_view paragraph_style_id(const ParaProps& props);

// Every inherited stop at least 0.5 pt away from all new stops, in inherited order, then the new
// stops in theirs. Not sorted; stops that clear a position are kept like any other.
[[nodiscard]] std::vector<TabStop> merge_tab_stops(const std::vector<TabStop>& inherited,
                                                   const std::vector<TabStop>& added);

// Overlays the paragraph-kind styles of the id's chain, root first, on the two records (tab stops
// merged), and clears the paragraph record's `style`.
[[nodiscard]] StyleProps apply_style_chain(const StyleSheet& sheet, std::string_view id, ParaProps para,
                                           CharProps chr);

// `extra`, when given, is what a table style gives the paragraphs of a cell. Indents given in
// characters become points at the font size of the paragraph style's text.
[[nodiscard]] ResolvedParaFormat resolve_para_style(const StyleSheet& sheet, const ParaProps& direct,
                                                    const ParaProps* extra = nullptr);

// `paragraph_style` is the id of the paragraph's style, "Normal" when none is given; `extra`, when
// given, is what a table style gives the text of a cell. The run's character style is the `style` of
// `direct`; paragraph and character styles of its chain contribute.
[[nodiscard]] ResolvedRunFormat resolve_char_style(const StyleSheet& sheet,
                                                   std::optional<std::string_view> paragraph_style,
                                                   const CharProps* extra, const CharProps& direct);

// Resolves many paragraphs and runs against one sheet, remembering each style's chain and what a
// paragraph style gives a paragraph and its text, so that a document costs one chain walk per
// distinct style rather than several per paragraph and run. Every result equals that of the free
// functions above. The sheet is borrowed and must neither change nor move while the resolver lives;
// the resolver itself belongs to one thread.
class StyleResolver {
public:
    explicit StyleResolver(const StyleSheet& sheet);
    ~StyleResolver();
    StyleResolver(StyleResolver&&) noexcept;
    StyleResolver& operator=(StyleResolver&&) noexcept;

    const StyleSheet& sheet() const { return *m_sheet; }

    // As resolve_para_style.
    [[nodiscard]] ResolvedParaFormat para(const ParaProps& direct, const ParaProps* extra = nullptr);

    // What every run of a paragraph starts from: document defaults, the table style's cell layer (when
    // given) and the paragraph style chain ("Normal" when none is given). Without an extra layer the
    // record is kept, and the reference stays valid as long as the resolver.
    [[nodiscard]] const CharProps& text_base(std::optional<std::string_view> paragraph_style);
    [[nodiscard]] CharProps text_base(std::optional<std::string_view> paragraph_style, const CharProps* extra);

    // One run from its paragraph's text base; run(text_base(s, extra), direct) equals
    // resolve_char_style(sheet, s, extra, direct).
    [[nodiscard]] ResolvedRunFormat run(const CharProps& base, const CharProps& direct);

    [[nodiscard]] const StyleChain& chain(std::string_view id);

private:
    struct Entry;
    Entry& entry(std::string_view id);

    const StyleSheet* m_sheet;
    std::vector<std::unique_ptr<Entry>> m_entries;
};

}
