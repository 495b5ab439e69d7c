/*
 * Finds arabized-noun readings by walking the word's letters through a trie of templates, then
 * writes out each candidate's vocalised form and keeps those that agree with the word as typed.
 * The walk sees letters without marks and with folded hamza seats, so it admits too much on
 * purpose, and the final comparison narrows it down. A word with alef madda is walked in several
 * spellings, and one shared set stops a reading from being reported twice. Trie, templates, root
 * maps and rows refer to each other by position, so they have to be built together.
 */
#include "engines/dalilex-core/nouns/arabize_readings.h"

#include "engines/dalilex-core/nouns/rule_forms.h"
#include "engines/dalilex-core/text/arabic_text.h"
#include "engines/dalilex-core/text/letter_clusters.h"
#include "engines/dalilex-core/text/templates.h"

#include <algorithm>
#include <array>
#include <optional>
#include <set>

namespace calvera::dalilex::nouns {

namespace {

using text::from_chars;
using text::to_chars;

// Identifies the one rule that apply_hamza_rules holds back to its second pass.
constexpr std::string_view kHamzaPairToMadda = "\u0623\u064E\u0623\u0652";  // أَأْ

std::string replace_all(std::string text, std::string_view from, std::string_view to)
{
    // An empty search text is found at every position, so the loop below would never end.
    if (from.empty())
        return text;
    // The search resumes after the inserted text, so a replacement that contains the searched text
    // is not replaced again.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A word typed with alef madda may meet a template that writes the two hamzas the madda stands for.
std::vector<std::string> madda_variants(std::u32string_view word)
{
    // Every madda doubles the list, so two of them give four spellings; the caller limits their
    // number before calling.
    std::vector<std::u32string> list{std::u32string()};
    for (char32_t c : word) {
        std::vector<std::u32string> next;
        next.reserve(list.size() * 2);
        for (const auto& t : list) {
            next.push_back(t + c);
            if (c == U'\u0622')
                next.push_back(t + U"\u0621\u0621");
        }
        list = std::move(next);
    }
    std::vector<std::string> out;
    out.reserve(list.size());
    for (const auto& t : list)
        out.push_back(from_chars(t));
    // Sorting gives a fixed order of spellings and brings equal ones together for unique.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Applies the spelling rules in table order, except that the rule merging a hamza pair into madda
// waits for a second pass. With no rules loaded the form comes back untouched, the initial kasra
// case included.
std::string apply_hamza_rules(const NounDataSet& data, std::string form)
{
    if (data.hamza_rules.empty())
        return form;
    const auto is_madda_pair = [](const auto& rule) { return rule.first == kHamzaPairToMadda && rule.second == "\u0622"; };
    // The other rules run while the two hamzas are still separate; merging them first would hide
    // the pair from these rules.
    for (const auto& rule : data.hamza_rules) {
        if (!is_madda_pair(rule))
            form = replace_all(std::move(form), rule.first, rule.second);
    }
    for (const auto& rule : data.hamza_rules) {
        if (is_madda_pair(rule))
            form = replace_all(std::move(form), rule.first, rule.second);
    }
    // Only at the very start of the form does a hamza on alef with kasra move below the alef.
    if (form.starts_with("\u0623\u0650"))
        form = "\u0625\u0650" + form.substr(std::string_view("\u0623\u0650").size());
    return form;
}

std::string text_member(const Row& row, std::string_view key) { return std::string(json_field_str(row, key)); }

// Writes the row's form for each root and appends a reading when that form agrees with the word.
// The set of seen pairs belongs to the caller and spans all spellings and templates of one word.
void assemble(const NounDataSet& data, std::string_view word, const Row& row, const std::vector<std::string>& roots,
              std::set<std::pair<std::string, std::string>>& seen, std::vector<WordAnalysis>& out)
{
    const std::string type_id = text_member(row, "type_id");
    const Row* pattern = nullptr;
    if (!data.pattern_index.empty()) {
        // A type_id of 12 is looked up as "arabize:12". A missing pattern does not stop the
        // reading; the members read from it are just empty.
        if (const auto found = data.pattern_index.find("arabize:" + type_id);
            found != data.pattern_index.end() && found->second < data.patterns.size())
            pattern = &data.patterns[found->second];
    }
    const auto pattern_text = [&](std::string_view key) { return pattern ? text_member(*pattern, key) : std::string(); };
    for (const auto& root : roots) {
        const std::u32string letters = to_chars(root);
        std::string form = text_member(row, "prefix");
        // The root fills the template first, then the suffix is attached behind the prefix already
        // there. The hamza rules come last so that they also see the joints between the parts.
        form += attach_suffix(text::apply_root_to_template(json_field_str(row, "original_template"), letters),
                              json_field_str(row, "suffix"), json_field_str(row, "orth_rule"));
        form = apply_hamza_rules(data, std::move(form));

        WordAnalysis a;
        a.type_id = json_field_i64(row, "type_id");
        a.pos = "noun";
        a.root = root;
        a.root_norm = root;
        // Lemma and plural are filled from the pattern row's templates, while the vocalised form
        // comes from the arabize row's own template.
        a.lemma = text::apply_root_to_template(pattern_text("template"), letters);
        a.vocalized = form;
        a.prefix = text_member(row, "prefix");
        a.suffix = text_member(row, "suffix");
        a.source = "arabize";
        a.pattern = pattern_text("pattern_ar");
        a.gender = text_member(row, "gender");
        a.number = text_member(row, "number");
        a.state = text_member(row, "state");
        a.plural = text::apply_root_to_template(pattern_text("plural_template"), letters);
        a.extra["pattern_id"] = json::Value(pattern_text("pattern_id"));
        a.extra["pattern_name"] = json::Value(pattern_text("pattern_name"));
        for (std::string_view key : {"table_no", "pattern_type", "category", "possessive_person", "possessive_gender",
                                     "possessive_number", "number_type_id", "gender_type_id", "word_class_type_id"})
            a.extra[std::string(key)] = json::Value(text_member(row, key));
        a.extra["template_id"] = json::Value(text_member(row, "arabize_id"));
        // Only the text "1" counts as definite; a number or a boolean does not.
        const json::Value* definite = row.get("is_definite");
        a.extra["is_definite"] = json::Value(definite && definite->is_string() && definite->str() == "1");

        // Brings back what the folded walk ignored: a form whose marks or hamzas contradict the
        // typed word is dropped here.
        if (!text::vocalized_forms_agree(word, form))
            continue;
        // The pair is recorded only after the form has agreed, so a failed attempt does not block
        // a later one with the same root and template id.
        if (!seen.emplace(root, text_member(row, "arabize_id")).second)
            continue;
        out.push_back(std::move(a));
    }
}

}

std::vector<WordAnalysis> arabize_readings(const NounDataSet& data, std::string_view word)
{
    std::vector<WordAnalysis> out;
    const std::u32string prepared = to_chars(text::fold_hamza_seats(text::strip_diacritics(word)));
    // The limit counts letters after the marks are removed, so full vowelling does not make a word
    // too long.
    if (prepared.size() > data.arabize_max_letters)
        return out;
    // Holds down the doubling in madda_variants.
    if (static_cast<std::size_t>(std::count(prepared.begin(), prepared.end(), U'\u0622')) > data.arabize_max_variable)
        return out;
    std::set<std::pair<std::string, std::string>> seen;
    for (const auto& variant_text : madda_variants(prepared)) {
        const std::u32string variant = to_chars(variant_text);
        // Several nodes can be live at once, because one letter may match both a literal child and
        // a root position.
        std::vector<std::size_t> nodes{0};
        for (char32_t c : variant) {
            std::vector<std::size_t> next;
            for (std::size_t n : nodes) {
                const auto& node = data.arabize_trie[n];
                if (const auto found = node.children.find(c); found != node.children.end())
                    next.push_back(found->second);
                // The trie does not tell root digits apart, so a repeated digit is checked only
                // later, with the cells.
                if (node.radical_child)
                    next.push_back(*node.radical_child);
            }
            nodes = std::move(next);
            if (nodes.empty())
                break;
        }
        for (std::size_t n : nodes) {
            for (std::size_t t : data.arabize_trie[n].accepts) {
                const ArabizeTemplate& templ = data.arabize_templates[t];
                // Each cell remembers the letter seen for one root digit. For a template 1212, the
                // letters zlzl fill cell 0 with z and cell 1 with l and pass, while zlzm is
                // rejected at its fourth letter.
                std::array<std::optional<char32_t>, 5> cells;
                bool rejected = false;
                for (std::size_t i = 0; i < templ.letters.size() && i < variant.size(); ++i) {
                    const char32_t l = templ.letters[i];
                    if (l < U'1' || l > U'5')
                        continue;
                    auto& cell = cells[l - U'1'];
                    if (cell && *cell != variant[i]) {
                        rejected = true;
                        break;
                    }
                    cell = variant[i];
                }
                if (rejected)
                    continue;
                // The key is put together in the order of templ.radicals, which must be the order
                // the root maps were keyed in. Positions count from zero, since digit 1 writes
                // cell 0.
                std::u32string key;
                for (unsigned s : templ.radicals) {
                    if (cells[s])
                        key.push_back(*cells[s]);
                }
                const auto& map = data.arabize_root_maps[templ.group];
                const auto roots = map.find(key);
                if (roots == map.end())
                    continue;
                // One key can lead to several roots when the template uses only some of the root
                // letters, so all of them are passed on.
                assemble(data, word, data.arabize_rows[templ.row], roots->second, seen, out);
            }
        }
    }
    return out;
}

}
