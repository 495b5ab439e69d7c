#pragma once

// Fingerprints that keep the layout caches honest: of the document's formatting (style sheet,
// numbering and the settings that shape every paragraph) and of records that enter paragraph keys.

#include "doc/document.h"
#include "layout/layout_options.h"

#include <cstdint>
#include <optional>
#include <span>

namespace calvera::layout {

struct Exclusion;
struct FormattingMemo;

// The style sheet and numbering hashed through their field tables, streamed into the hasher
// without building their JSON text. `memo` remembers the result by the identity of the two
// shared records, so an unchanged document costs two pointer comparisons.
[[nodiscard]] std::uint64_t style_numbering_hash(const doc::Document& document, std::optional<FormattingMemo>& memo);

// Everything outside a paragraph's own content and its key that shapes laid-out paragraphs; a
// change empties the paragraph and width caches.
[[nodiscard]] std::uint64_t formatting_fingerprint(const doc::Document& document, const LayoutOptions& options,
                                                   std::optional<FormattingMemo>& memo);


// Whether a paragraph laid out against one list of exclusions must be laid out again for the
// other. Unlike the fingerprints, numbers compare by value here: 0.0 equals -0.0 and a NaN equals
// nothing. Lists of different lengths are unequal.
[[nodiscard]] bool exclusions_equal(std::span<const Exclusion> a, std::span<const Exclusion> b);

}
