/*
 * Ranks readings by tier, tells which kind of noun a reading is, and boils a list of readings down
 * to one summary. A reading made by new_ranked_reading gets its rank from its tier name and its
 * fine part of speech from a rule table, which is parsed and sorted once and then searched from
 * the top. rank_summary reads those ranks back, leaves out the candidates and compares what is
 * left. It decodes name readings from the JSON cells, so the two name converters must agree on
 * keys and types.
 */
#include "engines/dalilex/ranking/tiers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <mutex>
#include <set>

namespace calvera::dalilex::ranking {

namespace {

// The position sets the rank: index 0 is rank 1. Both tier_rank and tier_name rely on this order
// and on "candidate" standing last as the fallback.
constexpr std::array<std::string_view, 5> kTiers{"held_closed", "held_lexical", "name_tier", "generated", "candidate"};

// Which kind of noun a reading is, from the evidence its record carries; the first rule that matches
// decides. The last column says where each kind of evidence comes from.
constexpr std::string_view kPosFineRules =
    "order\tfield\top\tvalue\tpos_fine\tsource\n"
    "10\ttable\teq\tzarf\tzarf\tbases zarf table (closed list of declinable/fused adverbs; a noun in grammar)\n"
    "20\tcls\teq\tproper_name\tproper_name\tnames tier (optional names file, source names-draft)\n"
    "30\tnoun_types\tprefix\tPRP.ALAM\tproper_name\tnouns.db types: PRP.ALAM* (proper noun) on the lexicon entry\n"
    "40\tnoun_types\teq\tSPC.NISBA\tnisba_adjective\tnouns.db types: SPC.NISBA (relative adjective)\n"
    "50\tnoun_types\teq\tORG.MUSHTAQ.FAIL\tparticiple_active\tnouns.db types: ORG.MUSHTAQ.FAIL (active participle)\n"
    "60\tnoun_types\teq\tORG.MUSHTAQ.MAFUL\tparticiple_passive\tnouns.db types: ORG.MUSHTAQ.MAFUL (passive participle)\n"
    "70\tnoun_types\tprefix\tMSD\tmasdar\tnouns.db types: MSD* (verbal noun and its kinds)\n"
    "80\tnoun_types\teq\tORG.MUSHTAQ.SIFA\tadjective\tnouns.db types: ORG.MUSHTAQ.SIFA (assimilated adjective)\n"
    "90\tnoun_types\teq\tORG.MUSHTAQ.MUBALAGHA\tadjective\tnouns.db types: ORG.MUSHTAQ.MUBALAGHA (intensive form)\n"
    "100\tnoun_types\teq\tORG.MUSHTAQ.TAFDIL\tadjective\tnouns.db types: ORG.MUSHTAQ.TAFDIL (elative)\n"
    "110\ttense_id\teq\t101\tparticiple_active\tderived-noun kind: derived.db tenses 101 (ism al-fa'il)\n"
    "120\ttense_id\teq\t102\tparticiple_passive\tderived-noun kind: derived.db tenses 102 (ism al-maf'ul)\n"
    "130\ttense_id\teq\t103\tadjective\tderived-noun kind: derived.db tenses 103 (sifa mushabbaha)\n"
    "140\ttense_id\teq\t107\tadjective\tderived-noun kind: derived.db tenses 107 (af'al al-tafdil)\n"
    "150\ttense_id\teq\t108\tadjective\tderived-noun kind: derived.db tenses 108 (siyagh al-mubalagha)\n"
    "160\ttense_id\teq\t109\tmasdar\tderived-noun kind: derived.db tenses 109 (masdar al-marra)\n"
    "170\ttense_id\teq\t110\tmasdar\tderived-noun kind: derived.db tenses 110 (masdar al-hay'a)\n"
    "180\ttense_id\teq\t111\tmasdar\tderived-noun kind: derived.db tenses 111 (masdar mimi)\n"
    "190\ttense_id\teq\t114\tmasdar\tderived-noun kind: derived.db tenses 114 (masdar, rule-draft)\n"
    "200\ttense_id\teq\t104\tnoun\tderived-noun kind: derived.db tenses 104 (ism makan)\n"
    "210\ttense_id\teq\t105\tnoun\tderived-noun kind: derived.db tenses 105 (ism zaman)\n"
    "220\ttense_id\teq\t106\tnoun\tderived-noun kind: derived.db tenses 106 (ism ala)\n"
    "230\ttense_id\tany\t\tunknown_noun\tderived-noun kind: other derived.db tenses (112/113 ta'ajjub forms) are not mapped\n"
    "240\tpattern_id\tprefix\tNIS_\tnisba_adjective\tnouns.db patterns: NIS_* (nisba pattern)\n"
    "250\tpattern_id\tprefix\tMAS\tmasdar\tnouns.db patterns: MAS*/MASQ* (masdar patterns)\n"
    "260\tpattern_id\tprefix\tDER_AP\tparticiple_active\tnouns.db patterns: DER_AP* (active participle templates)\n"
    "270\tpattern_id\tprefix\tDER_PP\tparticiple_passive\tnouns.db patterns: DER_PP* (passive participle templates)\n"
    "280\tpattern_id\tprefix\tDER_MUSH\tadjective\tnouns.db patterns: DER_MUSH* (assimilated adjective)\n"
    "290\tpattern_id\tprefix\tDER_MUB\tadjective\tnouns.db patterns: DER_MUB* (intensive)\n"
    "300\tpattern_id\tprefix\tDER_ELAT\tadjective\tnouns.db patterns: DER_ELAT* (elative)\n"
    "310\tnoun_types\tprefix\tORG\tnoun\tnouns.db types: other ORG.* (concrete/abstract, time, place, instrument)\n"
    "320\tpattern_id\tany\t\tnoun\tany other lexicon pattern (BARE3, AUG3, QUAD, FEM, DIP, TAS, DER_LOC, DER_INST, arabize:*)\n"
    "330\t*\tany\t\tunknown_noun\tnoun reading without type, derived kind or pattern\n";

struct PosFineRule {
    std::int64_t order = 0;
    std::string field, op, value, pos_fine;
};

// Needs at least five columns and a whole number in the first; a later column, such as the source,
// is ignored. The heading line is dropped by the same test, because "order" is not a number.
std::optional<PosFineRule> parse_pos_fine_rule(std::string_view line)
{
    while (line.ends_with('\r'))
        line.remove_suffix(1);
    std::vector<std::string_view> columns;
    std::size_t start = 0;
    while (true) {
        const auto tab = line.find('\t', start);
        columns.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos)
            break;
        start = tab + 1;
    }
    if (columns.size() < 5)
        return std::nullopt;
    std::string_view number = columns[0];
    const char* begin = number.data();
    // from_chars takes no leading plus, so it is stepped over by hand.
    if (!number.empty() && number.front() == '+')
        ++begin;
    std::int64_t order = 0;
    const auto [end, ec] = std::from_chars(begin, number.data() + number.size(), order);
    if (ec != std::errc() || end != number.data() + number.size() || begin == number.data() + number.size())
        return std::nullopt;
    return PosFineRule{order, std::string(columns[1]), std::string(columns[2]), std::string(columns[3]),
                       std::string(columns[4])};
}

const std::vector<PosFineRule>& pos_fine_rules()
{
    // Built on the first call and shared afterwards; the language makes this initialisation
    // thread-safe.
    static const std::vector<PosFineRule> rules = [] {
        std::vector<PosFineRule> out;
        std::size_t start = 0;
        while (start < kPosFineRules.size()) {
            auto end = kPosFineRules.find('\n', start);
            if (end == std::string_view::npos)
                end = kPosFineRules.size();
            if (auto rule = parse_pos_fine_rule(kPosFineRules.substr(start, end - start)))
                out.push_back(std::move(*rule));
            start = end + 1;
        }
        // Rules with the same order number keep their order in the table, which matters because
        // the first match wins.
        std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
        return out;
    }();
    return rules;
}

// A null, a missing value or an empty string adds nothing, which keeps an "any" rule from matching
// it. A number becomes its JSON text, so a tense_id of 101 equals the "101" in the rules. An array
// adds one text for each item, so a rule matches if one item fits.
void value_texts(const json::Value* value, std::vector<std::string>& out)
{
    if (!value || value->is_null())
        return;
    if (const auto* items = value->as_array()) {
        for (const auto& item : *items)
            out.push_back(item.is_string() ? std::string(item.str()) : item.to_compact());
        return;
    }
    if (value->is_string()) {
        if (!value->str().empty())
            out.emplace_back(value->str());
        return;
    }
    out.push_back(value->to_compact());
}

}

std::uint64_t tier_rank(std::string_view tier)
{
    // Stops before the last tier, so "candidate" and unknown names both fall through to 5;
    // "name_tier" at index 2 gives 3.
    for (std::size_t i = 0; i + 1 < kTiers.size(); ++i)
        if (kTiers[i] == tier)
            return i + 1;
    return 5;
}

std::string_view tier_name(std::uint64_t rank)
{
    return rank >= 1 && rank <= kTiers.size() ? kTiers[rank - 1] : kTiers.back();
}

RankedReading new_ranked_reading(std::string pos, std::string tier, std::uint64_t sub_rank, json::Value cells)
{
    // Made in one piece: a reading made first and filled in after would make an empty object for
    // its cells only to drop it, once for every reading ranked.
    std::optional<std::string> pos_fine = pos_fine_for_reading(pos, cells);
    // Taken before the tier is moved into the reading, just as pos_fine is worked out before pos
    // and cells are moved.
    const std::uint64_t rank = tier_rank(tier);
    return RankedReading{.pos = std::move(pos),
                         .tier = std::move(tier),
                         .pos_fine = std::move(pos_fine),
                         .cells = cells.is_object() ? std::move(cells) : json::Value::object(),
                         .tier_rank = rank,
                         .sub_rank = sub_rank};
}

std::optional<std::string> pos_fine_for_reading(std::string_view pos, const json::Value& cells)
{
    const json::Value* table = cells.get("table");
    // A reading from the zarf table passes whatever its pos, and rule 10 then names it; other
    // readings must be a noun or a proper name.
    const bool zarf = table && table->is_string() && table->str() == "zarf";
    if (pos != "noun" && pos != "proper_name" && !zarf)
        return std::nullopt;
    // Example: tense_id 112 with pattern_id "MAS1" gives "unknown_noun", because rule 230 takes a
    // tense not mapped above it and ends the search before pattern rule 250. With "MSD" among the
    // noun_types, rule 70 would match earlier and give "masdar".
    for (const auto& rule : pos_fine_rules()) {
        std::vector<std::string> values;
        // The "*" field supplies one empty value, so an "any" rule on it matches without evidence.
        // Rule 330 uses this as the catch-all, which is why it must sort last. "cls" tests the pos
        // argument, not a cell.
        if (rule.field == "*")
            values.emplace_back();
        else if (rule.field == "cls")
            values.emplace_back(pos);
        else
            value_texts(cells.get(rule.field), values);
        bool match = false;
        if (rule.op == "eq")
            match = std::find(values.begin(), values.end(), rule.value) != values.end();
        else if (rule.op == "prefix")
            match = std::any_of(values.begin(), values.end(), [&](const auto& v) { return v.starts_with(rule.value); });
        else if (rule.op == "any")
            match = !values.empty();
        if (match)
            return rule.pos_fine;
    }
    return std::nullopt;
}

// Strings, arrays and objects count by being non-empty, so the strings "0" and "false" are true.
bool json_truthy(const json::Value& value)
{
    if (value.is_null())
        return false;
    if (value.is_bool())
        return value.boolean();
    if (value.is_number()) {
        const double d = *value.as_f64();
        return std::isnan(d) || d != 0.0;
    }
    if (value.is_string())
        return !value.str().empty();
    if (const auto* items = value.as_array())
        return !items->empty();
    if (const auto* object = value.as_object())
        return !object->empty();
    return false;
}

// Writes the keys name_reading_from_json demands, so the two must change together. An unset
// diptote becomes null, which the reader takes as unset again.
json::Value name_reading_to_json(const NameReading& n)
{
    json::Value prefix = json::Value::array();
    for (const auto& p : n.prefix)
        prefix.push(p);
    return json::Value::object({{"pos", n.pos},
                                {"source", n.source},
                                {"id", n.id},
                                {"name", n.name},
                                {"vocalized", n.vocalized},
                                {"sex", n.sex},
                                {"votes", n.votes},
                                {"basis", n.basis},
                                {"prefix", std::move(prefix)},
                                {"gender", n.gender},
                                {"diptote", n.diptote ? json::Value(*n.diptote) : json::Value()},
                                {"declension", n.declension},
                                {"grammar_basis", n.grammar_basis}});
}

std::optional<NameReading> name_reading_from_json(const json::Value& value)
{
    if (!value.is_object())
        return std::nullopt;
    NameReading n;
    const auto text = [&](std::string_view key, std::string& out) {
        const json::Value* v = value.get(key);
        if (!v || !v->is_string())
            return false;
        out = std::string(v->str());
        return true;
    };
    if (!text("pos", n.pos) || !text("source", n.source) || !text("id", n.id) || !text("name", n.name) ||
        !text("vocalized", n.vocalized) || !text("sex", n.sex) || !text("votes", n.votes) || !text("basis", n.basis) ||
        !text("gender", n.gender) || !text("declension", n.declension) || !text("grammar_basis", n.grammar_basis))
        return std::nullopt;
    const json::Value* prefix = value.get("prefix");
    if (!prefix || !prefix->is_array())
        return std::nullopt;
    // A single item that is not a string refuses the whole reading; a partly filled one is not
    // returned.
    for (const auto& item : *prefix->as_array()) {
        if (!item.is_string())
            return std::nullopt;
        n.prefix.emplace_back(item.str());
    }
    // Null and a missing key both leave diptote unset, which is not the same as false; another
    // type refuses the reading.
    if (const json::Value* diptote = value.get("diptote"); diptote && !diptote->is_null()) {
        if (!diptote->is_bool())
            return std::nullopt;
        n.diptote = diptote->boolean();
    }
    return n;
}

RankSummary rank_summary(std::span<const RankedReading> readings)
{
    RankSummary summary;
    std::vector<const RankedReading*> kept;
    // Candidates take no part in the summary. With nothing else in the list, the tier stays unset
    // and both flags stay false.
    for (const auto& r : readings)
        if (r.tier != "candidate")
            kept.push_back(&r);
    if (kept.empty())
        return summary;
    // Names are gathered from all kept tiers, not just the best, since the contest below can set a
    // lexical reading against a name ranked under it. Cells that do not decode are left out.
    std::vector<NameReading> names;
    for (const auto* r : kept)
        if (r->pos == "proper_name")
            if (auto name = name_reading_from_json(r->cells))
                names.push_back(std::move(*name));
    std::uint64_t best = 5;
    for (const auto* r : kept)
        best = std::min(best, r->tier_rank);
    // A set, so repeats merge and top_pos comes out sorted: two noun readings at the best rank
    // give one entry and count as unique, while a noun and a particle count as ambiguous.
    std::set<std::string> top;
    for (const auto* r : kept)
        if (r->tier_rank == best)
            top.insert(r->pos);
    summary.top_pos.assign(top.begin(), top.end());
    summary.tier = std::string(tier_name(best));
    summary.unique = summary.top_pos.size() == 1;
    summary.ambiguous = summary.top_pos.size() > 1;
    // Runs only when the best tier is "held_lexical" and a name was decoded. With "noun" alone on
    // top the contest is "noun_vs_name"; with "adjective" too it is "adjective+noun_vs_name". The
    // name fields come from the first decoded name in the input, so the order of the readings
    // decides which one is shown.
    if (best == 2 && !names.empty()) {
        std::string joined;
        for (const auto& pos : summary.top_pos)
            joined += (joined.empty() ? "" : "+") + pos;
        summary.contest = joined + "_vs_name";
        summary.name_sex = names.front().sex;
        summary.name_votes = names.front().votes;
        summary.name_basis = names.front().basis;
        summary.name_id = names.front().id;
    }
    // Looks at all kept readings, not just the top ones, and keeps the smallest string, so the
    // result does not depend on their order.
    for (const auto* r : kept)
        if (r->via_variant && (!summary.via_variant || *r->via_variant < *summary.via_variant))
            summary.via_variant = r->via_variant;
    return summary;
}

}
