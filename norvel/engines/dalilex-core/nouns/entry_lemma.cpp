/*
 * Settles which vocalised spelling stands for an entry: a form built from root and pattern
 * replaces the stored lemma only where the two agree. Declension questions go straight to
 * noun_declension.
 */
#include "engines/dalilex-core/nouns/entry_lemma.h"

#include "engines/dalilex-core/nouns/declension.h"
#include "engines/dalilex-core/text/arabic_text.h"
#include "engines/dalilex-core/text/letter_clusters.h"
#include "engines/dalilex-core/text/templates.h"

namespace calvera::dalilex::nouns {

std::string declension_label(const NounDataSet& data, const Row& entry) { return noun_declension(data, entry); }

std::string entry_vocalized_lemma(const NounDataSet& data, const Row& entry)
{
    if (entry.contains("_vocalized"))
        return std::string(json_field_str(entry, "_vocalized"));
    const std::string v(json_field_str(entry, "lemma_vocalized"));
    std::u32string root = text::to_chars(json_field_str(entry, "root"));
    // With rule_draft set, a root letter آ (U+0622) becomes أ (U+0623) before the template is
    // filled, which can change both the agreement test and the lemma returned.
    if (data.rule_draft) {
        for (auto& c : root) {
            if (c == 0x0622)
                c = 0x0623;
        }
    }
    const Row* pattern = find_pattern(data, json_field_str(entry, "pattern_id"));
    if (root.empty() || !pattern)
        return v;
    const std::string filled = text::apply_root_to_template(json_field_str(*pattern, "template"), root);
    return text::vocalized_forms_agree(v, filled) ? filled : v;
}

}
