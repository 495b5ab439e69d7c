/*
 * Narrows the dictionary readings of a word by what its neighbours allow, and caches the per-word
 * lookups for one sentence. Each reading is classed by whether it governs nouns, verbs or nothing;
 * select_readings uses these classes first from the word before and then from the word after. The
 * neighbours enter with their raw memoised readings, not their selected ones, so selecting one
 * word never triggers selecting another. The context_* functions use the SentenceReadings cache
 * when the context has one and otherwise ask the provider directly.
 */
#include "engines/engine-orq/rules/selection.h"

#include "engines/engine-orq/provider/attested.h"

#include <algorithm>
#include <set>

namespace calvera::orq::rules {

namespace {

enum class Governs : std::uint8_t { Nothing, Nominal, Verbal };

bool is_verb(const provider::PackEntry& e) { return e.pos == "verb"; }

// A preposition's "genitive" and inna's "ism:accusative" may carry more after them; a mood is
// named exactly.
Governs governs(const provider::PackEntry& e)
{
    if (!e.governs_case)
        return Governs::Nothing;
    const std::string& g = *e.governs_case;
    if (g.starts_with("genitive") || g.starts_with("ism:accusative"))
        return Governs::Nominal;
    if (g == "jussive" || g == "subjunctive")
        return Governs::Verbal;
    // Any other case text counts as governing nothing. Such a reading is never ruled out by the
    // next word, but it still counts as a kind of its own when the word before is asked for a
    // single kind.
    return Governs::Nothing;
}

// Lives as long as the program, so readings_at can point to it without owning it.
const provider::TokenReadings kNoReadings;

std::shared_ptr<const provider::TokenReadings> readings_at(const SentenceContext& ctx, std::size_t i)
{
    // The empty owner makes a non-null pointer that never deletes the static object, so callers
    // can read the result without a null test.
    if (!ctx.pack || i >= ctx.analysis.tokens.size())
        return std::shared_ptr<const provider::TokenReadings>(std::shared_ptr<void>(), &kNoReadings);
    // The returned pointer shares ownership of the whole memo entry but points at its answer
    // member, which keeps the entry alive for as long as the caller holds the readings.
    auto entry = context_readings(ctx, i);
    const provider::TokenReadings* answer = &entry->answer;
    return std::shared_ptr<const provider::TokenReadings>(std::move(entry), answer);
}

using EntryRefs = std::vector<const provider::PackEntry*>;

// The pointers refer into the given vector, so its owner must be kept alive and unchanged while
// they are used.
EntryRefs refs_of(const std::vector<provider::PackEntry>& readings)
{
    EntryRefs out;
    out.reserve(readings.size());
    for (const auto& e : readings)
        out.push_back(&e);
    return out;
}

// What the next word's readings leave a governor before it.
struct NextWord {
    bool all_verbs = false;
    bool any_verb = false;
    // For an empty list all_verbs would be true and any_verb false, which would rule out every
    // governor. Both narrowing functions therefore return before building this when there is no
    // next reading.
    explicit NextWord(const std::vector<provider::PackEntry>& next)
        : all_verbs(std::all_of(next.begin(), next.end(), is_verb)), any_verb(std::any_of(next.begin(), next.end(), is_verb))
    {
    }
    [[nodiscard]] bool rules_out(const provider::PackEntry& e) const
    {
        // A next word read as both verb and noun rules out nothing. One read only as a verb rules
        // out nominal governors, and one read only as a noun rules out verbal ones.
        const Governs g = governs(e);
        return (g == Governs::Nominal && all_verbs) || (g == Governs::Verbal && !any_verb);
    }
};

// The readings are narrowed as references, so that the common case, where nothing goes, copies nothing.
void narrow_refs_by_next_word(EntryRefs& readings, const std::vector<provider::PackEntry>& next)
{
    // A sole reading is kept even if the next word contradicts it.
    if (next.empty() || readings.size() < 2)
        return;
    const NextWord after(next);
    std::erase_if(readings, [&](const provider::PackEntry* e) { return after.rules_out(*e); });
}

}

std::shared_ptr<const provider::MemoReadings> SentenceReadings::at(std::size_t index, std::string_view token) const
{
    // An index past the sentence is still answered, just without being kept in a slot.
    if (index >= m_slots.size())
        return provider::memo_readings(m_pack, token, m_switches, m_key);
    auto& slot = m_slots[index];
    if (!slot)
        slot = provider::memo_readings(m_pack, token, m_switches, m_key);
    return slot;
}

bool switch_on(const SentenceContext& ctx, HotSwitch which)
{
    // The cached flags are indexed by the enumerator, and the lookup by name uses the same number
    // in kHotSwitchNames, so the two lists must stay in the same order.
    if (ctx.readings)
        return ctx.readings->on(which);
    return provider::switch_on(ctx.switches, kHotSwitchNames[static_cast<std::size_t>(which)]);
}

const text::PreparedWord& SentenceReadings::forms(std::size_t index, std::string_view token) const
{
    // The slot is filled from the first token given and later tokens are ignored, so an index must
    // always come with its own word. Unlike at(), an index outside the sentence throws here.
    auto& slot = m_forms.at(index);
    if (!slot)
        slot = text::prepare_word(token);
    return *slot;
}

const std::vector<const provider::PackEntry*>& SentenceReadings::compatible(std::size_t index, std::string_view token) const
{
    auto& slot = m_compatible.at(index);
    if (!slot)
        slot = provider::compatible_entries(m_pack, token);
    return *slot;
}

bool context_word_matches(const SentenceContext& ctx, std::size_t index, std::string_view pattern, text::MatchMode mode)
{
    const std::string& token = ctx.analysis.tokens[index].text;
    return ctx.readings ? text::word_matches(ctx.readings->forms(index, token), pattern, mode) : text::word_matches(token, pattern, mode);
}

// The list is returned by value, so even a cached one is copied; the entries it points to are not.
std::vector<const provider::PackEntry*> context_compatible(const SentenceContext& ctx, std::size_t index)
{
    const std::string& token = ctx.analysis.tokens[index].text;
    return ctx.readings ? ctx.readings->compatible(index, token) : provider::compatible_entries(*ctx.pack, token);
}

// Needs an index inside the sentence and a pack when there is no cache; readings_at tests both
// before calling.
std::shared_ptr<const provider::MemoReadings> context_readings(const SentenceContext& ctx, std::size_t index)
{
    const std::string& token = ctx.analysis.tokens[index].text;
    if (ctx.readings)
        return ctx.readings->at(index, token);
    return provider::memo_readings(*ctx.pack, token, ctx.switches, provider::switch_key(ctx.switches));
}

void narrow_by_next_word(std::vector<provider::PackEntry>& readings, const std::vector<provider::PackEntry>& next)
{
    if (next.empty() || readings.size() < 2)
        return;
    const NextWord after(next);
    std::erase_if(readings, [&](const provider::PackEntry& e) { return after.rules_out(e); });
}

namespace {

std::shared_ptr<const provider::TokenReadings> select_readings(const SentenceContext& ctx, std::size_t index)
{
    const std::size_t n = ctx.analysis.tokens.size();
    // rs points into these readings, so own has to stay in scope until the result is built.
    std::shared_ptr<const provider::TokenReadings> own = readings_at(ctx, index);
    EntryRefs rs = refs_of(own->readings);
    if (index > 0 && switch_on(ctx, HotSwitch::SelectGovernor)) {
        // Held in a named variable because the pointers in before refer into it.
        const auto before_readings = readings_at(ctx, index - 1);
        EntryRefs before = refs_of(before_readings->readings);
        if (switch_on(ctx, HotSwitch::SelectSuccessor))
            narrow_refs_by_next_word(before, own->readings);
        std::set<Governs> kinds;
        for (const auto* e : before)
            kinds.insert(governs(*e));
        // Only a governor that is one kind in every reading it has left decides anything.
        if (kinds.size() == 1) {
            auto verb = [](const provider::PackEntry* e) { return is_verb(*e); };
            // The guards keep this step from emptying the list. After a nominal governor, {noun,
            // verb} becomes {noun}, but a word with only verb readings is left as it is; after a
            // verbal governor, a word with no verb reading is left alone.
            if (*kinds.begin() == Governs::Nominal && !std::all_of(rs.begin(), rs.end(), verb))
                std::erase_if(rs, verb);
            else if (*kinds.begin() == Governs::Verbal && std::any_of(rs.begin(), rs.end(), verb))
                std::erase_if(rs, [](const provider::PackEntry* e) { return !is_verb(*e); });
        }
    }
    // This runs on what the governor step left, and the order can change the result. Take a
    // reading that governs the genitive and a verb reading, after a nominal governor and before a
    // word that is only a verb: the verb goes first, and the remaining reading stays because it is
    // the only one.
    if (switch_on(ctx, HotSwitch::SelectSuccessor) && index + 1 < n)
        narrow_refs_by_next_word(rs, readings_at(ctx, index + 1)->readings);
    // The steps above only remove, so an equal size means nothing changed and the shared readings
    // can be returned without a copy.
    if (rs.size() == own->readings.size())
        return own;
    auto narrowed = std::make_shared<provider::TokenReadings>();
    narrowed->abstention = own->abstention;
    narrowed->tier_settled = own->tier_settled;
    narrowed->readings.reserve(rs.size());
    // The entries are copied, so the narrowed result does not depend on the memo entry they came
    // from.
    for (const auto* e : rs)
        narrowed->readings.push_back(*e);
    return narrowed;
}

}

std::shared_ptr<const provider::TokenReadings> selected_readings(const SentenceContext& ctx, std::size_t index)
{
    if (index >= ctx.analysis.tokens.size())
        return std::make_shared<const provider::TokenReadings>();
    // Null when the context has no cache; the selection is then worked out anew on each call.
    auto* kept = ctx.readings ? ctx.readings->answers(index) : nullptr;
    if (!kept)
        return select_readings(ctx, index);
    // A null pointer marks a word not yet asked about. The selection depends on the sentence and
    // not on the focus word, so the first answer serves every later call.
    if (!kept->selected)
        kept->selected = select_readings(ctx, index);
    return kept->selected;
}

bool selected_all_nominal(const SentenceContext& ctx, std::size_t index)
{
    const auto r = selected_readings(ctx, index);
    // The emptiness test makes a word without readings, or an index outside the sentence, answer
    // false; all_of alone would say true.
    return !r->readings.empty() && std::all_of(r->readings.begin(), r->readings.end(), [](const provider::PackEntry& e) {
        return e.pos == "noun" || e.pos == "proper-noun" || e.pos == "adjective";
    });
}

bool has_token_readings(const provider::OrqPack& pack, const provider::SwitchMap& switches, std::string_view token)
{
    // Looks at the token by itself: no neighbours are consulted and nothing is narrowed.
    return !provider::cached_token_readings(pack, token, switches).readings.empty();
}

}
