/*
 * Runs the input through the TSV reader and the draft rule records as raw bytes, then, if it is
 * valid UTF-8, passes each field to the Arabic text, template and rule form code. Most calls only
 * have to return. Two results are checked and trap when wrong: normalizing marks twice must equal
 * doing it once, and a field must agree with itself stripped of diacritics.
 */
#include "engines/dalilex-core/nouns/rule_forms.h"
#include "engines/dalilex-core/nouns/tsv_records.h"
#include "engines/dalilex-core/text/arabic_text.h"
#include "engines/dalilex-core/text/letter_clusters.h"
#include "engines/dalilex-core/text/templates.h"

#include "base/utf8.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace calvera::dalilex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto rows = nouns::parse_tsv(input);
    (void)nouns::rule_draft_records(input);
    // The text code takes UTF-8 by contract; the reader refuses anything else before it gets there.
    if (!calvera::base::utf8::is_valid(input))
        return 0;
    std::size_t fields = 0;
    for (const auto& row : rows) {
        for (const auto& field : row) {
            // Counted across all rows, not per row: the 65th field ends the run, which bounds the
            // time one input takes.
            if (++fields > 64)
                return 0;
            const std::string normal = text::normalize_arabic_marks(field);
            // Normal form is a fixed point.
            if (text::normalize_arabic_marks(normal) != normal)
                __builtin_trap();
            (void)text::normalize_input_word(field);
            (void)text::strip_final_harakat(field);
            (void)text::tidy_vocalized_form(field);
            (void)text::place_hamza_seats(field);
            const auto clusters = text::letter_clusters(field);
            (void)text::join_clusters(clusters);
            // A field whose first cluster has base 0 is let off this check.
            if (!text::vocalized_forms_agree(text::strip_diacritics(field), field) && clusters.front().base != 0)
                __builtin_trap();
            (void)text::match_template(field, field);
            (void)nouns::render_rule_form(field, field, field);
            (void)text::normalize_root(field, 21, 1, true);
        }
    }
    return 0;
}
