#include "layout/table/content_widths.h"

#include "layout/paragraph_cache.h"
#include "layout/paragraph_layout_key.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace calvera::layout {

namespace {

constexpr float kMaxClusterWidth = 100000;

// A maximum that ignores an operand that is not a number.
float max_of(float a, float b)
{
    if (std::isnan(a))
        return b;
    if (std::isnan(b))
        return a;
    return std::max(a, b);
}

float positive_or_zero(float v) { return std::isfinite(v) && v > 0 ? v : 0.0F; }

}

ContentWidths cluster_content_widths(const ParaLayout& para)
{
    float min = 0;
    float max = 0;
    float piece = 0;
    float line = 0;
    float pending = 0;
    for (const Cluster& cluster : para.clusters) {
        const float w = std::isfinite(cluster.advance) ? std::clamp(cluster.advance, 0.0F, kMaxClusterWidth) : 0.0F;
        switch (cluster.kind) {
        case ClusterKind::LineBreak:
        case ClusterKind::PageBreak:
        case ClusterKind::ColumnBreak:
            min = max_of(min, piece);
            max = max_of(max, line);
            piece = line = pending = 0;
            break;
        case ClusterKind::Space:
            min = max_of(min, piece);
            piece = 0;
            pending += w;
            break;
        default:
            piece += w;
            pending += w;
            line += pending;
            pending = 0;
            if (cluster.break_after) {
                min = max_of(min, piece);
                piece = 0;
            }
            break;
        }
    }
    min = max_of(min, piece);
    max = max_of(max, line);
    return ContentWidths{min, max};
}

ContentWidths paragraph_content_widths(LayoutState& state, const doc::Paragraph& paragraph, const CellText* cell_text,
                                       std::optional<doc::ListLabel> label, float width)
{
    LayoutContext& context = *state.context;
    const KeyedParagraph keyed =
        paragraph_layout_key(state, paragraph, cell_text, std::span<const Exclusion>{}, width, label ? &*label : nullptr);
    const std::uint64_t key_hash = UsedKeys::hash_of(keyed.key);
    context.used_keys.insert_hash(key_hash);
    context.table_rows.note_key(key_hash, keyed.key.page_fields.has_value());
    if (const auto found = context.width_cache.find(keyed.key); found != context.width_cache.end()) {
        ++context.cache_hits;
        return found->second;
    }
    ++context.cache_misses;
    const ParagraphLayoutRequest request = layout_request(state, cell_text, {}, std::move(label), width, keyed);
    const std::shared_ptr<ParaLayout> laid_out =
        state.paragraph_layouter ? state.paragraph_layouter(paragraph, request) : lay_out_paragraph(paragraph, request);
    ContentWidths widths = laid_out ? cluster_content_widths(*laid_out) : ContentWidths{};
    if (laid_out) {
        const auto& format = laid_out->format;
        const float extra = positive_or_zero(format.indentRight) + positive_or_zero(format.indentLeft) +
                            positive_or_zero(format.indentFirst);
        widths.min += extra;
        widths.max += extra;
    }
    context.width_cache.insert_or_assign(keyed.key, widths);
    return widths;
}

}
