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
    return Governs::Nothing;
}

provider::TokenReadings readings_at(const SentenceContext& ctx, std::size_t i)
{
    if (!ctx.pack || i >= ctx.analysis.tokens.size())
        return {};
    return provider::cached_token_readings(*ctx.pack, ctx.analysis.tokens[i].text, ctx.switches);
}

}

void narrow_by_next_word(std::vector<provider::PackEntry>& readings, const std::vector<provider::PackEntry>& next)
{
    if (next.empty() || readings.size() < 2)
        return;
    const bool all_verbs = std::all_of(next.begin(), next.end(), is_verb);
    const bool any_verb = std::any_of(next.begin(), next.end(), is_verb);
    std::erase_if(readings, [&](const provider::PackEntry& e) {
        const Governs g = governs(e);
        return (g == Governs::Nominal && all_verbs) || (g == Governs::Verbal && !any_verb);
    });
}

provider::TokenReadings selected_readings(const SentenceContext& ctx, std::size_t index)
{
    const std::size_t n = ctx.analysis.tokens.size();
    if (index >= n)
        return {};
    provider::TokenReadings r = readings_at(ctx, index);
    if (index > 0 && provider::switch_on(ctx.switches, "select-governor")) {
        provider::TokenReadings before = readings_at(ctx, index - 1);
        if (provider::switch_on(ctx.switches, "select-successor"))
            narrow_by_next_word(before.readings, r.readings);
        std::set<Governs> kinds;
        for (const auto& e : before.readings)
            kinds.insert(governs(e));
        // Only a governor that is one kind in every reading it has left decides anything.
        if (kinds.size() == 1) {
            auto& rs = r.readings;
            if (*kinds.begin() == Governs::Nominal && !std::all_of(rs.begin(), rs.end(), is_verb))
                std::erase_if(rs, is_verb);
            else if (*kinds.begin() == Governs::Verbal && std::any_of(rs.begin(), rs.end(), is_verb))
                std::erase_if(rs, [](const provider::PackEntry& e) { return !is_verb(e); });
        }
    }
    if (provider::switch_on(ctx.switches, "select-successor") && index + 1 < n)
        narrow_by_next_word(r.readings, readings_at(ctx, index + 1).readings);
    return r;
}

bool selected_all_nominal(const SentenceContext& ctx, std::size_t index)
{
    const auto r = selected_readings(ctx, index);
    return !r.readings.empty() && std::all_of(r.readings.begin(), r.readings.end(), [](const provider::PackEntry& e) {
        return e.pos == "noun" || e.pos == "proper-noun" || e.pos == "adjective";
    });
}

bool has_token_readings(const provider::OrqPack& pack, const provider::SwitchMap& switches, std::string_view token)
{
    return !provider::cached_token_readings(pack, token, switches).readings.empty();
}

}
