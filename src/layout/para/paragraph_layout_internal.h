#pragma once

// What the paragraph layout's units share: paragraph_layout.cpp resolves the paragraph's format and
// runs the layout, paragraph_layout_runs.cpp shapes its runs into clusters, and
// paragraph_layout_breaks.cpp marks its break opportunities, hyphenation points and list label.
// Only units of this folder include it.

#include "layout/para/paragraph_layout.h"

#include "base/utf8.h"
#include "doc/props/bounds.h"
#include "doc/props/resolve.h"
#include "layout/para/hyphenation.h"
#include "layout/para/para_build.h"
#include "layout/para/shape_cache.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::layout::paragraph_detail {

namespace utf8 = base::utf8;

inline constexpr float kMinFontSize = doc::kMinFontSize;
inline constexpr float kMaxFontSize = doc::kMaxFontSize;
inline constexpr float kFallbackCharUnit = 12;
inline constexpr float kMaxIndent = doc::kMaxLength;
inline constexpr float kMaxGridValue = doc::kMaxLength;
inline constexpr float kFallbackGridBase = 10.5f;
inline constexpr float kFallbackLinePitch = 18;
inline constexpr float kCharSpaceUnits = 4096;
inline constexpr float kMaxDropCapSize = 1000;
inline constexpr float kDropCapGap = 0.3f;
inline constexpr int kMaxGridCells = 64;
inline constexpr std::size_t kMinHyphenWordChars = 5;
inline constexpr char32_t kObjectChar = 0xFFFC;
inline constexpr char32_t kSoftHyphen = 0x00AD;
inline constexpr char32_t kRightSingleQuote = 0x2019;
inline constexpr std::size_t kOwnCacheLongest = 48;

const doc::Document& fallback_document();

bool is_special(char32_t c);

bool is_rtl_class(char32_t c);

bool is_grid_east_asian(char32_t c);

bool counts_as_set(const std::optional<float>& points, const std::optional<float>& chars);

struct LangSpan {
    std::size_t start = 0;
    std::size_t end = 0;
    ProofLang lang;
    proof::hyphen::HyphenLang hyphen = proof::hyphen::HyphenLang::English;
};

// The visible text (hidden ranges left out) with the way back to paragraph offsets.
struct VisibleText {
    std::string_view whole;  // the paragraph's text, borrowed, when nothing is hidden
    std::string kept;        // else the text that is not
    bool filtered = false;
    std::vector<std::uint32_t> to_para;  // paragraph offset of each visible byte; empty: identity
    std::size_t para_len = 0;

    std::string_view text() const { return filtered ? std::string_view(kept) : whole; }

    // A position before a visible character: where that character stands in the paragraph.
    std::size_t start_of(std::size_t p) const
    {
        if (to_para.empty())
            return p;
        return p < to_para.size() ? to_para[p] : para_len;
    }
    // A position after a visible character: just after that character in the paragraph.
    std::size_t end_of(std::size_t p) const
    {
        if (to_para.empty() || p == 0)
            return p;
        return to_para[p - 1] + 1;
    }
};

VisibleText visible_text_of(std::string_view text, const std::vector<TextRange>& hidden);

bool is_hyphen_word_char(char32_t c);

class Driver {
public:
    Driver(const doc::Paragraph& paragraph, const ParaLayoutEnv& env, std::size_t shape_window);

    ParaLayout run();

private:
    ParaLayout& para() { return m_build.para; }
    void resolve_format();
    RunStyleRef run_style(const doc::CharProps& props) const
    {
        return std::make_shared<const RunStyle>(
            doc::resolve_char_style(m_sheet, m_style_id, m_env.table_chr, props));
    }
    std::size_t shape_drop_cap(const RunStyleRef& style, std::size_t run_end);
    void lay_out_runs();
    void hidden_run(std::size_t start, std::size_t end, const RunStyle& style, bool deleted_hidden);
    void visible_run(std::size_t start, std::size_t end, const RunStyleRef& style);
    void special_cluster(ClusterKind kind, std::size_t start, std::size_t end, const RunStyleRef& style);
    void snap_to_character_grid();
    void mark_breaks(const VisibleText& visible);
    void build_label();
    void hyphen_points(const VisibleText& visible);
    // The spans follow the runs, ascending and apart, so the one holding an offset is the last that
    // starts at or before it; a paragraph of many runs asks once a word.
    const LangSpan* span_at(std::size_t offset) const
    {
        auto it = std::upper_bound(m_lang_spans.begin(), m_lang_spans.end(), offset,
                                   [](std::size_t v, const LangSpan& span) { return v < span.start; });
        if (it != m_lang_spans.begin() && offset < std::prev(it)->end)
            return &*std::prev(it);
        return m_lang_spans.empty() ? nullptr : &m_lang_spans.back();
    }
    proof::hyphen::HyphenLang hyphen_lang_at(std::size_t offset) const
    {
        const LangSpan* span = span_at(offset);
        return span ? span->hyphen : proof::hyphen::HyphenLang::English;
    }

    const doc::Paragraph& m_paragraph;
    const ParaLayoutEnv& m_env;
    const doc::Document& m_document;
    const doc::StyleSheet& m_sheet;
    const doc::Settings& m_settings;
    std::string_view m_text;
    std::string_view m_style_id;
    // Without a cache from the caller the paragraph still reuses its own results: right-to-left
    // text in runs not marked so is shaped word by word, and words recur. Only words: a longer
    // segment does not come back within one paragraph, and keeping it costs a copy and a hash.
    ShapeCache m_own_shapes{kOwnCacheLongest};
    ParaBuild m_build;
    RunStyleRef m_mark_style;
    std::uint32_t m_mark_run = 0;
    std::size_t m_next_object = 0;
    std::vector<LangSpan> m_lang_spans;
};

}
