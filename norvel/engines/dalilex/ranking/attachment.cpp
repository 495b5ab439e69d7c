// Every written word a closed word makes with one attached pronoun, listed ahead of any query. The
// written result is often not the plain sum of its parts (عَلَى + هُ is عَلَيْهِ, مِنْ + نِي is مِنِّي), so the
// spelling rules are applied here once instead of being undone at each lookup.
#include "engines/dalilex/ranking/resources.h"


#include "engines/dalilex-core/text/arabic_text.h"
#include "engines/dalilex-core/text/letter_clusters.h"

#include <algorithm>

namespace calvera::dalilex::ranking {

namespace {

using text::kAlef;
using text::kAlefMaqsura;
using text::kYeh;
using text::kWaw;
using text::kNoon;
using text::kHeh;
using text::kLam;
using text::kTehMarbuta;
using text::kTeh;


// The marks are decoded before the search so that whole code points are compared, not bytes.
bool has_mark(const text::LetterCluster& cluster, char32_t mark)
{
    return text::to_chars(cluster.marks).find(mark) != std::u32string::npos;
}

bool has_short_vowel(const text::LetterCluster& cluster)
{
    return has_mark(cluster, text::kFatha) || has_mark(cluster, text::kDamma) || has_mark(cluster, text::kKasra);
}

// Matches a whole item of a list separated by bars, not a substring: "accusative" is not found in
// "accusative_ism|genitive". An empty list counts as one empty item.
bool contains_piece(std::string_view list, std::string_view piece)
{
    std::size_t start = 0;
    while (true) {
        const auto bar = list.find('|', start);
        const auto item = list.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
        if (item == piece)
            return true;
        if (bar == std::string_view::npos)
            return false;
        start = bar + 1;
    }
}

// Tells whether the row also lists the word with its last letter turned into yeh, marks ignored:
// for عَلَى the bare form على becomes علي, and one of the row's forms must strip to that.
bool row_has_ya_variant(const Row& row, std::string_view word)
{
    auto letters = text::to_chars(text::strip_diacritics(word));
    if (letters.empty())
        letters.push_back(kYeh);
    else
        letters.back() = kYeh;
    const std::string wanted = text::from_chars(letters);
    const auto forms = row_forms(row);
    return std::any_of(forms.begin(), forms.end(),
                       [&](const std::string& form) { return text::strip_diacritics(form) == wanted; });
}

// Takes an explicit row with "no" to forbid; a reason that is absent from the table is permitted.
bool forbidden(const std::vector<Row>& compat, std::string_view reason)
{
    return std::any_of(compat.begin(), compat.end(), [&](const Row& row) {
        return row_text(row, "reason") == reason && row_text(row, "allowed") == "no";
    });
}

// One closed word that may take a pronoun. The row points into the caller's tables and supplies
// the listed spellings, while id and table name the entry that is reported; for built words the
// two can come from different rows. A host without government is skipped when the pronouns are
// attached.
struct Host {
    std::string form;
    std::string id;
    std::string table;
    std::optional<std::string> government;
    const Row* row = nullptr;
};

// Replaces the marks of the last letter and keeps the letter; with shadda set, the doubling is
// added after the new marks.
std::string with_mark_text(std::string_view text, std::u32string_view marks, bool shadda)
{
    return rewrite_final_letter(text, std::nullopt, marks, shadda);
}

// Builds a string of one or two characters; a zero second character means there is none.
std::string from(char32_t a, char32_t b = 0)
{
    std::string out;
    text::append_char(out, a);
    if (b)
        text::append_char(out, b);
    return out;
}

}

// Names what the word governs, "noun", "verb", "acc" or "gen", or nothing when it takes no
// attached pronoun. The order of the tests matters: a zarf is settled by its annexation column
// alone, and a fil with an accusative effect is a verb whatever it requires next.
std::optional<std::string> closed_word_government(const Row& row, std::string_view table)
{
    if (table == "zarf") {
        const std::string takes = row_text(row, "takes_annexation");
        return takes == "yes" || takes == "optional" ? std::optional<std::string>("noun") : std::nullopt;
    }
    const std::string effects = row_text(row, "effect_on_next");
    if (row_text(row, "word_class") == "fil" && contains_piece(effects, "accusative"))
        return "verb";
    const std::string requires_next = row_text(row, "requires");
    if (!requires_next.empty() && requires_next != "none")
        return std::nullopt;
    const std::string group = row_text(row, "group");
    // Only the first listed effect counts here, so "accusative_ism|x" qualifies and
    // "x|accusative_ism" does not. Without a bar, find returns npos and substr yields the whole
    // text.
    if (group == "nasikh" && effects.substr(0, effects.find('|')) == "accusative_ism")
        return "acc";
    if (contains_piece(effects, "genitive")) {
        if (group == "qasam")
            return std::nullopt;
        const std::string form = row_text(row, "form_vowelized");
        // A genitive word ending in alef maqsura needs a listed yeh spelling, since the pronoun is
        // attached to that one, as عَلَى is to عَلَيْ.
        if (form.ends_with("\u0649") && !row_has_ya_variant(row, form))
            return std::nullopt;
        return "gen";
    }
    return std::nullopt;
}

// An absent base or absent marks leave that part of the last letter alone, whereas present but
// empty marks clear it. The shadda goes on after the marks, and the result is normalised so that
// it compares equal to forms normalised elsewhere. A word without clusters has nothing to rewrite.
std::string rewrite_final_letter(std::string_view word, std::optional<char32_t> base,
                                 std::optional<std::u32string_view> marks, bool add_shadda)
{
    auto clusters = text::letter_clusters(word);
    if (!clusters.empty()) {
        auto& last = clusters.back();
        if (base)
            last.base = *base;
        if (marks) {
            last.marks.clear();
            for (char32_t m : *marks)
                text::append_char(last.marks, m);
        }
        if (add_shadda)
            text::append_char(last.marks, text::kShadda);
    }
    return text::normalize_arabic_marks(text::join_clusters(clusters));
}

// Works in two passes: it first gathers the hosts from particles, zarf and built words, then joins
// each governing host with each fitting pronoun and files the spellings under their bare form. A
// sound change that is not enabled drops the combinations that depend on it instead of writing
// them unchanged.
AttachmentTable build_attachment_table(const ClosedTables& closed, const std::set<std::string>& sound_changes,
                                       const std::vector<Row>& affix_compat)
{
    // Being static, this lets a missing table yield a reference to an empty one instead of a
    // dangling temporary.
    static const std::vector<Row> none;
    const auto rows = [&](std::string_view name) -> const std::vector<Row>& {
        const auto it = closed.find(name);
        return it == closed.end() ? none : it->second;
    };
    const auto on = [&](const char* id) { return sound_changes.contains(id); };

    // Pointers into the closed tables, which stay unchanged during the build. When an id occurs
    // twice, the later row wins, and the pronoun table is read after the particles.
    std::unordered_map<std::string, const Row*> by_id;
    for (const char* table : {"particles", "pronouns_demonstratives_relatives"})
        for (const auto& row : rows(table))
            by_id[row_text(row, "id")] = &row;

    std::vector<Host> hosts;
    for (const char* table : {"particles", "zarf"}) {
        for (const auto& row : rows(table)) {
            std::string form = row_text(row, "form_vowelized");
            if (form.empty())
                form = row_text(row, "form_bare");
            form = text::normalize_arabic_marks(form);
            if (is_word_form(form))
                hosts.push_back({form, row_text(row, "id"), table, closed_word_government(row, table), &row});
        }
    }
    for (const auto& row : rows("built_words")) {
        const std::string id = row_text(row, "id");
        const std::string members = row_text(row, "members_ref");
        std::size_t start = 0;
        // The <= lets the last item through: for "a|b" the starts are 0 and 2, and then 4 ends the
        // loop. An empty list gives one empty id, which is skipped when no row carries it.
        while (start <= members.size()) {
            auto bar = members.find('|', start);
            if (bar == std::string::npos)
                bar = members.size();
            const auto it = by_id.find(members.substr(start, bar - start));
            start = bar + 1;
            if (it == by_id.end())
                continue;
            const Row& member = *it->second;
            const std::string form = text::normalize_arabic_marks(row_text(member, "form_vowelized"));
            if (!is_word_form(form))
                continue;
            std::optional<std::string> government;
            // An annexed noun entry governs as a noun whatever its member does; otherwise the
            // member is judged by the particle rules, even if it was found in the pronoun table.
            if (row_text(row, "word_kind") == "noun" && row_text(row, "condition").starts_with("annexed_"))
                government = "noun";
            else
                government = closed_word_government(member, "particles");
            // The id is the built word's but the row is the member's, because the spelling checks
            // below need the forms of the word actually written.
            hosts.push_back({form, id, "built_words", government, &member});
        }
        const std::string closed_refs = row_text(row, "members_closed_ref");
        start = 0;
        while (start <= closed_refs.size()) {
            auto bar = closed_refs.find('|', start);
            if (bar == std::string::npos)
                bar = closed_refs.size();
            const std::string piece = closed_refs.substr(start, bar - start);
            start = bar + 1;
            // A reference has the shape file#form; the part before the hash only decides the
            // government, and the form is taken from the reference itself.
            const auto hash = piece.find('#');
            if (hash == std::string::npos)
                continue;
            const std::string form = text::normalize_arabic_marks(piece.substr(hash + 1));
            if (!is_word_form(form))
                continue;
            // References to other files keep no government, so the host is listed but never joined
            // to a pronoun.
            std::optional<std::string> government;
            if (piece.substr(0, hash) == "zarf_words.tsv")
                government = "noun";
            hosts.push_back({form, id, "built_words", government, &row});
        }
    }

    const bool tanwin_forbidden = forbidden(affix_compat, "tanwin_with_possessive");
    const bool verb_speaker_forbidden = forbidden(affix_compat, "speaker_ya_on_verb_without_nun_wiqaya");
    // The set drops an entry reached twice with the same form, host and pronoun, and keeps the
    // entries under one key in a fixed order.
    std::unordered_map<std::string, std::set<AttachedForm>> table;

    for (const auto& host : hosts) {
        if (!host.government)
            continue;
        const std::string& gov = *host.government;
        // Both "acc" and "gen" hosts count as particles when the pronoun's host column is checked.
        const std::string host_kind = gov == "verb" ? "verb_past" : gov == "noun" ? "noun" : "particle";
        const auto host_chars = text::to_chars(host.form);
        // The three tanwin marks are consecutive code points, so a range test covers them.
        const bool tanwin = std::any_of(host_chars.begin(), host_chars.end(),
                                        [](char32_t c) { return c >= text::kFathatan && c <= text::kKasratan; });
        if (tanwin && tanwin_forbidden)
            continue;

        // A superscript alef without a short vowel is read with fatha on its letter (هَٰ).
        auto host_clusters = text::letter_clusters(host.form);
        for (auto& cluster : host_clusters)
            if (has_mark(cluster, text::kSuperscriptAlef) && !has_short_vowel(cluster))
                text::append_char(cluster.marks, text::kFatha);
        const std::string host_text = text::normalize_arabic_marks(text::join_clusters(host_clusters));

        for (const auto& pronoun : rows("pronouns_demonstratives_relatives")) {
            const std::string set = row_text(pronoun, "set");
            // Only attached pronouns in an accusative or genitive set can follow a host; attached
            // subject endings are left out.
            if (set.find("attached") == std::string::npos ||
                (set.find("acc") == std::string::npos && set.find("gen") == std::string::npos))
                continue;
            const std::string pronoun_host = row_text(pronoun, "host");
            if (!contains_piece(pronoun_host, "any") && !contains_piece(pronoun_host, host_kind))
                continue;
            const std::string p = text::normalize_arabic_marks(row_text(pronoun, "form_vowelized"));
            if (!is_word_form(p))
                continue;
            const std::string p_bare = text::strip_diacritics(p);
            // The speaker's pronoun is recognised by person and number or, failing that, by its
            // bare spelling ي or ني.
            const bool speaker = (row_text(pronoun, "person") == "1" && row_text(pronoun, "number") == "singular") ||
                                 p_bare == "\u064A" || p_bare == "\u0646\u064A";
            const bool wiqaya = contains_piece(row_text(pronoun, "affix_ref"), "afx_wiqaya");

            std::string h = host_text;
            auto clusters = text::letter_clusters(h);
            if (clusters.empty())
                continue;
            // Marks hosts whose final noon is doubled before the speaker's yeh, as مِنْ is in
            // مِنِّي. It needs a noon with sukun, so إِنَّ does not qualify.
            bool nun_doubling = false;
            if (clusters.back().base == kNoon && has_mark(clusters.back(), text::kSukun)) {
                if (gov == "noun" && row_text(*host.row, "built_on") == "sukun") {
                    nun_doubling = true;
                } else {
                    // Apart from nouns built on sukun, doubling must be shown by the row: for مِنْ
                    // the bare target is مني, and a listed form with a shadda has to strip to it.
                    const std::string doubled = text::strip_diacritics(h) + from(kYeh);
                    for (const auto& form : row_forms(*host.row))
                        if (form.find("\u0651") != std::string::npos && text::strip_diacritics(form) == doubled)
                            nun_doubling = true;
                }
            }
            if (speaker) {
                // The form with the protecting noon suits accusative particles, verbs and doubling
                // hosts, so a plain genitive such as لِ never yields لِنِي.
                if (wiqaya && !(gov == "acc" || gov == "verb" || nun_doubling))
                    continue;
                // The plain yeh is refused where the noon is required, which keeps مِنْ from also
                // producing مِنِي.
                if (!wiqaya && ((gov == "verb" && verb_speaker_forbidden) || nun_doubling))
                    continue;
            }

            const char32_t final_letter = clusters.back().base;
            bool to_ya = false;
            if (final_letter == kAlefMaqsura) {
                // After a verb the sound stays long and is written with a plain alef, so عَسَى +
                // هُ becomes عَسَاهُ.
                if (gov == "verb") {
                    h = rewrite_final_letter(h, kAlef, U"", false);
                } else if (on("sc_ala_alayhi")) {
                    to_ya = true;
                } else {
                    continue;
                }
            } else if (final_letter == kAlef && (gov == "gen" || gov == "acc") && row_has_ya_variant(*host.row, h)) {
                if (!on("sc_ala_alayhi"))
                    continue;
                to_ya = true;
            } else if (final_letter == kTehMarbuta) {
                if (!on("sc_ta_marbuta_to_ta"))
                    continue;
                // The marks are passed as absent, so the vowel on the teh marbuta survives on the
                // teh.
                h = rewrite_final_letter(h, kTeh, std::nullopt, false);
            }
            // The yeh takes a sukun, turning عَلَى into عَلَيْ; the branches below rely on this
            // ending.
            if (to_ya)
                h = rewrite_final_letter(h, kYeh, std::u32string_view(U"\u0652"), false);

            std::vector<std::string> forms;
            // The host may have been rewritten above, so its last letter has to be read again.
            clusters = text::letter_clusters(h);
            const auto& last = clusters.back();
            if (speaker && wiqaya) {
                // With doubling, the host's own noon serves for both: مِنْ takes kasra and shadda,
                // and only the yeh is added. Otherwise the pronoun is appended whole, as in
                // إِنَّنِي.
                forms.push_back(nun_doubling ? with_mark_text(h, U"\u0650", true) + from(kYeh) : h + p);
            } else if (speaker) {
                const bool bare_long = (last.base == kWaw || last.base == kAlefMaqsura || last.base == kAlef) &&
                                       last.marks.empty();
                if (bare_long) {
                    if (!on("sc_ya_speaker_after_long"))
                        continue;
                    // After an unmarked long vowel the yeh needs a fatha and the host stays as it
                    // is.
                    forms.push_back(h + from(kYeh, text::kFatha));
                } else if (last.base == kYeh) {
                    if (!on("sc_ya_speaker_after_long"))
                        continue;
                    // The host's yeh and the speaker's yeh merge into one doubled letter: عَلَيْ
                    // becomes عَلَيَّ.
                    forms.push_back(with_mark_text(h, U"\u064E", true));
                } else {
                    // The speaker's kasra replaces the last vowel; a doubled letter stays doubled (إِنِّي, لَعَلِّي).
                    const std::string k = with_mark_text(h, U"\u0650", has_mark(last, text::kShadda));
                    // Both readings of the yeh are kept, so لِ gives لِي and لِيَ under the same
                    // bare key.
                    forms.push_back(k + from(kYeh));
                    forms.push_back(k + from(kYeh, text::kFatha));
                }
            } else {
                const auto p_chars = text::to_chars(p);
                // A final letter with sukun merges with an equal first letter of the pronoun: مِنْ
                // + نَا loses the sukun, gains a shadda and takes the rest of the pronoun, giving
                // مِنَّا. Verbs are left out of this merge.
                if (gov != "verb" && has_mark(last, text::kSukun) && !p_chars.empty() && p_chars.front() == last.base) {
                    forms.push_back(with_mark_text(h, U"", true) + text::from_chars(std::u32string_view(p_chars).substr(1)));
                } else {
                    // The one-letter لِ takes fatha before pronouns other than the speaker's. This
                    // must come before the heh test below, where its old kasra would make لَهُ
                    // into لِهِ.
                    if (gov == "gen" && clusters.size() == 1 && last.base == kLam)
                        h = with_mark_text(h, U"\u064E", false);
                    clusters = text::letter_clusters(h);
                    const auto& end = clusters.back();
                    const bool heh_damma = p_chars.size() >= 2 && p_chars[0] == kHeh && p_chars[1] == text::kDamma;
                    // After a kasra, or a yeh without a short vowel, the pronoun's damma becomes
                    // kasra: بِ + هُ gives بِهِ, and عَلَيْ + هُمْ gives عَلَيْهِمْ.
                    if (heh_damma && (has_mark(end, text::kKasra) || (end.base == kYeh && !has_short_vowel(end)))) {
                        const std::string candidate =
                            from(kHeh, text::kKasra) + text::from_chars(std::u32string_view(p_chars).substr(2));
                        const auto listed = row_forms(pronoun);
                        // The changed pronoun must be among the forms its row lists; if not, the
                        // pair is dropped, not written with damma.
                        if (!on("sc_ha_pronoun_kasra") ||
                            std::find(listed.begin(), listed.end(), candidate) == listed.end())
                            continue;
                        forms.push_back(h + candidate);
                    } else {
                        forms.push_back(h + p);
                    }
                }
            }
            for (const auto& raw : forms) {
                std::string form = text::normalize_arabic_marks(raw);
                std::string bare = text::strip_diacritics(form);
                // The key has no marks, so a lookup by bare letters finds all vocalisations, and
                // the stored form tells them apart.
                table[std::move(bare)].insert({std::move(form), host.table, host.id, row_text(pronoun, "id")});
            }
        }
    }

    AttachmentTable out;
    for (auto& [bare, entries] : table)
        out.emplace(bare, std::vector<AttachedForm>(entries.begin(), entries.end()));
    return out;
}

}
