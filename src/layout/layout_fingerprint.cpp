/*
 * Reduces formatting inputs to 64-bit hashes, fed to a HashStream as plain values or as compact
 * JSON that goes through HashSink without being stored. formatting_fingerprint includes the
 * memoised style and numbering hash, while labels, cell text and exclusions are hashed on their
 * own. The order and width of the fields are part of each result, so changing either changes the
 * hashes. exclusions_equal compares the exclusions themselves and uses a hash only for an early
 * mismatch between outlines.
 */
#include "layout/layout_fingerprint.h"

#include "doc/lists/numbering_fields.h"
#include "jsonform/props_json.h"
#include "doc/styles/style_sheet_fields.h"
#include "json/record_io.h"
#include "jsonform/instances.h"
#include "layout/cell_text.h"
#include "layout/layout_context.h"
#include "layout/para/contour.h"
#include "layout/para/para_layout.h"
#include "layout/hash_stream.h"

#include <cmath>
#include <limits>
#include <span>

namespace calvera::layout {

namespace {

// The compact JSON form, fed to the hasher as it is written.
class HashSink final : public json::Sink {
public:
    explicit HashSink(HashStream& hasher) : m_hasher(hasher) {}
    [[nodiscard]] json::Result<void> write(std::string_view bytes) override
    {
        m_hasher.bytes(bytes.data(), bytes.size());
        return {};
    }

private:
    // Borrowed, so the hasher must outlive the sink; here both are locals of one call, or the
    // hasher belongs to the caller.
    HashStream& m_hasher;
};

template <typename T>
void hash_compact(HashStream& hasher, const T& value)
{
    HashSink sink(hasher);
    // Writing into the hasher cannot fail; a failure would only leave a shorter image, which still
    // tells the value apart from the next one written after it by the terminator.
    (void)json::to_compact(value, sink);
    // The byte 0xFF does not occur in UTF-8, so it cannot be mistaken for part of the JSON before
    // it.
    hasher.u8(0xFF);
}

}

std::uint64_t style_numbering_hash(const doc::Document& document, std::optional<FormattingMemo>& memo)
{
    // One hash covers both records, so a change of either handle hashes both again. Identity
    // decides here: an equal but separate copy also misses the memo.
    if (memo && memo->styles.shares_with(document.styles) && memo->numbering.shares_with(document.numbering))
        return memo->hash;
    HashStream hasher;
    hash_compact(hasher, *document.styles);
    hash_compact(hasher, *document.numbering);
    // The memo takes its own handles to both records along with the hash, replacing those it held
    // before.
    memo = FormattingMemo{document.styles, document.numbering, hasher.finish()};
    return memo->hash;
}

std::uint64_t formatting_fingerprint(const doc::Document& document, const LayoutOptions& options,
                                     std::optional<FormattingMemo>& memo)
{
    const auto& settings = *document.settings;
    HashStream hasher;
    const bool plain = options.view_mode == ViewMode::PlainView;
    // The flag goes in ahead of the fields that depend on it, so the stream shows whether they
    // follow. Outside the plain view its margin and setting are left out, and changing them there
    // does not alter the fingerprint.
    hasher.u64(plain ? 1 : 0);
    if (plain) {
        hasher.f32(options.plain_margin);
        hasher.u8(options.plain_view);
    }
    hasher.u64(style_numbering_hash(document, memo));
    // Every NaN and infinity is one value, as its JSON null would be.
    hasher.f32(std::isfinite(settings.defaultTab) ? settings.defaultTab : std::numeric_limits<float>::quiet_NaN());
    hasher.u8(static_cast<std::uint8_t>(settings.footnoteFormat));
    hasher.u8(options.show_marks);
    hasher.u8(options.final_view);
    hasher.u8(options.final_body);
    hasher.u64(static_cast<std::uint64_t>(options.numeral_mode));
    hasher.u8(options.field_codes);
    hasher.u8(settings.autoHyphenation ? 1 : 0);
    hasher.f32(settings.hyphenationZone);
    hasher.u8(settings.hyphenateCaps ? 1 : 0);
    hasher.u32(settings.consecutiveHyphenLimit);
    const bool outline = options.view_mode == ViewMode::Outline;
    hasher.u64(outline ? 1 : 0);
    // A missing outline record counts as showing formatting: 0 goes in only when the record exists
    // and turns formatting off.
    if (outline)
        hasher.u8(options.outline && !options.outline->show_formatting ? 0 : 1);
    return hasher.finish();
}

std::uint64_t list_label_fingerprint(const doc::ListLabel& label)
{
    HashStream hasher;
    // text() closes the string with its own terminator, so the label's characters cannot run into
    // the level that follows.
    hasher.text(label.text);
    hash_compact(hasher, label.level);
    return hasher.finish();
}

std::uint64_t cell_text_fingerprint(const CellText& cell_text)
{
    HashStream hasher;
    HashSink sink(hasher);
    (void)jsonform::write_para_props_compact(cell_text.para, sink);
    // Ends the paragraph properties before the same sink takes the character properties, so the
    // two images keep a fixed border.
    hasher.u8(0xFF);
    (void)jsonform::write_char_props_compact(cell_text.chr, sink);
    hasher.u8(0xFF);
    return hasher.finish();
}

std::uint64_t exclusions_fingerprint(std::span<const Exclusion> exclusions)
{
    HashStream hasher;
    // The count goes first because entries differ in length: one with an outline adds eight bytes
    // for its fingerprint.
    hasher.u64(exclusions.size());
    for (const auto& exclusion : exclusions) {
        hasher.f32(exclusion.top);
        hasher.f32(exclusion.bottom);
        hasher.f32(exclusion.left);
        hasher.f32(exclusion.right);
        hasher.u8(exclusion.top_bottom ? 1 : 0);
        // The outline enters through its fingerprint, which covers its points and distances.
        hasher.u8(exclusion.contour ? 1 : 0);
        if (exclusion.contour)
            hasher.u64(exclusion.contour->fingerprint);
        hasher.u8(exclusion.side);
    }
    return hasher.finish();
}

bool exclusions_equal(std::span<const Exclusion> a, std::span<const Exclusion> b)
{
    if (a.size() != b.size())
        return false;
    const auto contours_equal = [](const Contour* x, const Contour* y) {
        // With at least one pointer null, they are equal only when both are.
        if (!x || !y)
            return x == y;
        // The cheap fields are compared first, and a differing fingerprint settles the matter.
        // Equal fingerprints do not: the points are still compared, and the equal sizes checked
        // here keep that loop inside both lists.
        if (x->side_distance != y->side_distance || x->top_distance != y->top_distance ||
            x->bottom_distance != y->bottom_distance || x->through != y->through ||
            x->fingerprint != y->fingerprint || x->points.size() != y->points.size())
            return false;
        // Order counts: the same outline listed from another starting point is unequal.
        for (std::size_t i = 0; i < x->points.size(); ++i) {
            if (x->points[i].x != y->points[i].x || x->points[i].y != y->points[i].y)
                return false;
        }
        return true;
    };
    for (std::size_t i = 0; i < a.size(); ++i) {
        const Exclusion& x = a[i];
        const Exclusion& y = b[i];
        // There is no shortcut for identical entries, so a list with a NaN edge is unequal even to
        // itself and leads to a new layout.
        if (x.top != y.top || x.bottom != y.bottom || x.left != y.left || x.right != y.right ||
            x.top_bottom != y.top_bottom || x.side != y.side || !contours_equal(x.contour.get(), y.contour.get()))
            return false;
    }
    return true;
}

}
