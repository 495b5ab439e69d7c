#include "engines/cv-grammar/lexicon/word_readings.h"

#include "base/utf8.h"
#include "engines/cv-grammar/lexicon/proclitics.h"

#include <algorithm>
#include <array>
#include <map>
#include <mutex>

namespace calvera::cvgrammar {

namespace {

namespace utf8 = base::utf8;


constexpr std::array<std::string_view, 8> kClosedClasses = {"numeral",     "pronoun",     "particle",     "relative",
                                                             "conjunction", "preposition", "interjection", "demonstrative"};

// The text with the marks after its last letter dropped: the case ending a reading may or may not
// spell out.
std::string without_final_marks(std::string_view text)
{
    std::size_t cut = text.size();
    while (cut > 0) {
        std::size_t at = cut - 1;
        while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
            --at;
        if (!is_arabic_vowel_mark(utf8::decode(text, at).scalar))
            break;
        cut = at;
    }
    return std::string(text.substr(0, cut));
}

// The word's bytes up to and including its first `letters` counted letters.
std::size_t prefix_bytes(std::string_view word, std::size_t letters)
{
    std::size_t seen = 0;
    for (std::size_t i = 0; i < word.size();) {
        const auto d = utf8::decode(word, i);
        const std::size_t n = d.length == 0 ? 1 : d.length;
        if (!uncounted_in_letters(d.scalar)) {
            if (seen == letters)
                return i;
            ++seen;
        }
        i += n;
    }
    return word.size();
}

bool ends_with(std::string_view text, std::string_view tail);

// The proclitic as written, each conjunction and preposition letter with its vowel; the article's
// letters are left bare, as their marks depend on the letter after them.
std::string vowelled_head(std::string_view head)
{
    std::size_t article = 0;
    if (ends_with(head, "ال"))
        article = std::string_view("ال").size();
    else if (ends_with(head, "لل"))
        article = std::string_view("ل").size();
    std::string out;
    for (std::size_t i = 0; i < head.size();) {
        const auto d = utf8::decode(head, i);
        const std::size_t n = d.length == 0 ? 1 : d.length;
        out.append(head.substr(i, n));
        if (i + n <= head.size() - article)
            if (const auto vowel = proclitic_vowel(d.scalar))
                out += utf8::encode(*vowel);
        i += n;
    }
    return out;
}

bool ends_with(std::string_view text, std::string_view tail) { return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail; }

void store(LexiconPack& pack, std::string_view word, const std::optional<WordAnalysis>& answer)
{
    auto shared = std::make_shared<const CachedAnswer>(CachedAnswer{answer});
    const std::scoped_lock lock(*pack.cache_lock);
    pack.cache.insert(std::string(word), std::move(shared));
}

}

std::vector<std::string> marks_by_letter(std::string_view text)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto d = utf8::decode(text, i);
        const std::size_t n = d.length == 0 ? 1 : d.length;
        if (!uncounted_in_letters(d.scalar))
            out.emplace_back();
        else if (is_arabic_vowel_mark(d.scalar) && !out.empty())
            out.back().append(text.substr(i, n));
        i += n;
    }
    return out;
}

LookupContext lookup_context(const LexiconPack& pack, std::size_t prefix_letters, bool article)
{
    LookupContext context;
    context.prefix_letters = prefix_letters;
    context.article = article;
    context.closed_pos = pack.closed_pos ? &*pack.closed_pos : nullptr;
    context.priors_none = pack.meta.priors && *pack.meta.priors == "none";
    return context;
}

std::optional<WordAnalysis> assemble_word_analysis(std::string_view word, std::string_view skeleton, std::string_view matched_skeleton,
                                                   const LookupContext& context, const AmbiguitySettings& settings,
                                                   const std::vector<ReadingRow>& input)
{
    const std::vector<ReadingRow> rows = keep_weighted_readings(drop_excluded_readings(input, settings, context.article), settings);
    if (rows.empty())
        return std::nullopt;

    // A reading of the remainder after a proclitic is written onto the word's own letters, with the
    // proclitic as the writer wrote it in front; the word's letters are never changed.
    const std::size_t head = prefix_bytes(word, context.prefix_letters);
    const std::string_view written_head = word.substr(0, context.prefix_letters == 0 ? 0 : head);
    const std::string_view remainder = word.substr(written_head.size());
    const std::string head_text = vowelled_head(written_head);
    const std::size_t word_letters = base_letter_count(word);

    struct Building {
        ReadingGroup group;
        std::string key;
        double weight = 0.0;
    };
    std::vector<Building> groups;
    std::map<std::string, std::size_t> by_key;
    bool weights_equal = true;
    for (const ReadingRow& row : rows) {
        weights_equal = weights_equal && row.weight == rows.front().weight;
        const auto fitted = apply_marks_to_word(remainder, row.vocalized);
        const std::string text = head_text + (fitted ? *fitted : row.vocalized);
        const std::string key = settings.ignore_final_marks ? without_final_marks(text) : text;
        auto [it, fresh] = by_key.try_emplace(key, groups.size());
        if (fresh) {
            Building b;
            b.key = key;
            b.group.vocalized = text;
            b.group.pos = row.pos;
            b.group.gloss = row.gloss_en;
            if (base_letter_count(text) == word_letters)
                b.group.marks = marks_by_letter(text);
            groups.push_back(std::move(b));
        }
        Building& b = groups[it->second];
        if (b.group.gloss.empty())
            b.group.gloss = row.gloss_en;
        // An ending the group's readings disagree on is the case of the sentence, not of the word:
        // the group is then written without it.
        if (b.group.vocalized != text)
            b.group.vocalized = b.key;
        if (row.id)
            b.group.ids.push_back(*row.id);
        b.weight += row.weight;
    }

    double total = 0.0;
    for (const Building& b : groups)
        total += b.weight;
    const bool informed = !context.priors_none && !weights_equal && total > 0.0;
    WordAnalysis analysis;
    analysis.word = std::string(word);
    analysis.skeleton = std::string(skeleton);
    analysis.matched_skeleton = std::string(matched_skeleton);
    analysis.prefix_letters = context.prefix_letters;
    for (Building& b : groups) {
        if (b.group.marks && b.group.vocalized == b.key)
            b.group.marks = marks_by_letter(b.key);
        b.group.share = informed ? b.weight / total : 1.0 / static_cast<double>(groups.size());
        analysis.groups.push_back(std::move(b.group));
    }
    std::stable_sort(analysis.groups.begin(), analysis.groups.end(), [](const ReadingGroup& a, const ReadingGroup& b) { return a.share > b.share; });
    analysis.top_share = analysis.groups.front().share;
    const double runner_up = analysis.groups.size() > 1 ? analysis.groups[1].share : 0.0;

    const auto closed = [&](const std::string& pos) {
        if (context.closed_pos)
            return context.closed_pos->contains(pos);
        return std::find(kClosedClasses.begin(), kClosedClasses.end(), pos) != kClosedClasses.end();
    };
    const bool closed_group = settings.closed_class_decides
        && std::any_of(analysis.groups.begin(), analysis.groups.end(), [&](const ReadingGroup& g) { return closed(g.pos); });
    std::set<std::vector<std::string>> patterns;
    for (const ReadingGroup& g : analysis.groups) {
        std::vector<std::string> marks = marks_by_letter(g.vocalized);
        if (settings.ignore_final_marks && !marks.empty())
            marks.back().clear();
        patterns.insert(std::move(marks));
    }
    const std::size_t n = analysis.groups.size();
    if (!informed && n > settings.max_uninformed_groups)
        analysis.decision = Ambiguity::Ambiguous;
    else if (closed_group || n < settings.min_groups || static_cast<float>(analysis.top_share) >= settings.dominant_share)
        analysis.decision = Ambiguity::Decided;
    else if (patterns.size() < settings.min_differing_groups)
        analysis.decision = Ambiguity::Ambiguous;
    else if (utf8::scalar_count(matched_skeleton) < settings.min_letters)
        analysis.decision = Ambiguity::Ambiguous;
    else if (settings.margin && analysis.top_share - runner_up > static_cast<double>(*settings.margin))
        analysis.decision = Ambiguity::Decided;
    else if (!settings.check_mark_positions)
        analysis.decision = Ambiguity::Open;
    else {
        // The two leading readings settle it: where they part before the last letter the bare word
        // reads two ways; where they part only on the ending, the case decides and not the reader.
        const auto& a = analysis.groups[0].marks;
        const auto& b = analysis.groups[1].marks;
        bool inner = !a || !b || a->size() != b->size();
        for (std::size_t i = 0; !inner && i + 1 < a->size(); ++i)
            inner = (*a)[i] != (*b)[i];
        analysis.decision = inner ? Ambiguity::Ambiguous : Ambiguity::Decided;
    }
    return analysis;
}

void note_proclitic_groups(WordAnalysis& analysis, const std::vector<std::string>& proclitic_texts)
{
    const std::size_t letters = base_letter_count(analysis.word);
    for (ReadingGroup& g : analysis.groups) {
        if (std::find(proclitic_texts.begin(), proclitic_texts.end(), g.vocalized) == proclitic_texts.end())
            continue;
        if (base_letter_count(g.vocalized) == letters)
            g.marks = marks_by_letter(g.vocalized);
        else
            g.marks.reset();
    }
}

std::optional<WordAnalysis> lexicon_word_readings(LexiconPack& pack, std::string_view word)
{
    if (!lexicon_word_checks(word))
        return std::nullopt;
    {
        const std::scoped_lock lock(*pack.cache_lock);
        if (auto hit = pack.cache.find(std::string(word)))
            return (*hit)->analysis;
    }
    std::optional<WordAnalysis> answer;
    const std::string skeleton = letter_skeleton(word);
    if (utf8::scalar_count(skeleton) <= 1) {
        store(pack, word, answer);
        return answer;
    }
    const AmbiguitySettings snapshot = pack.settings_snapshot();
    std::vector<ReadingRow> rows = skeleton_readings(pack, skeleton);
    const std::vector<ReadingRow> candidates = single_letter_proclitic_readings(pack, word, skeleton);
    const auto known_form = [&] { return pack.form_has_skel && skeleton_in_forms(pack, skeleton); };
    if (!candidates.empty() && (!rows.empty() || known_form())) {
        if (rows.empty())
            rows = readings_or_surfaces(pack, skeleton);
        const std::size_t direct = rows.size();
        if (rows.size() > 3)
            rows.resize(3);
        std::vector<std::string> noted;
        const std::size_t room = 6 - rows.size();
        for (std::size_t i = 0; i < candidates.size() && i < room; ++i) {
            rows.push_back(candidates[i]);
            noted.push_back(candidates[i].vocalized);
        }
        AmbiguitySettings settings = snapshot;
        if (direct > 0) {
            settings.margin.reset();
            settings.max_uninformed_groups = 6;
            settings.dominant_share = 1.01F;
            settings.min_weight = 0.0F;
            settings.closed_class_decides = false;
            settings.check_mark_positions = false;
        }
        answer = assemble_word_analysis(word, skeleton, skeleton, lookup_context(pack, 0, false), settings, rows);
        if (answer)
            note_proclitic_groups(*answer, noted);
    } else if (!rows.empty()) {
        answer = assemble_word_analysis(word, skeleton, skeleton, lookup_context(pack, 0, false), snapshot, rows);
    } else if (!known_form()) {
        const std::size_t letters = base_letter_count(word);
        for (const Proclitic& entry : pack.proclitics) {
            if (!std::string_view(skeleton).starts_with(entry.text) || entry.letters >= letters)
                continue;
            const std::string_view rest = std::string_view(skeleton).substr(entry.text.size());
            if (utf8::scalar_count(rest) <= 1)
                continue;
            const std::vector<ReadingRow> found = skeleton_readings(pack, rest);
            if (found.empty())
                continue;
            const bool article = ends_with(entry.text, "ال") || ends_with(entry.text, "لل");
            answer = assemble_word_analysis(word, skeleton, rest, lookup_context(pack, entry.letters, article), snapshot, found);
            break;
        }
    }
    store(pack, word, answer);
    return answer;
}

}
