#include "engines/engine-orq/roles/assign.h"

#include "engines/engine-orq/roles/nominal.h"
#include "engines/engine-orq/roles/predicates.h"
#include "engines/engine-orq/text/token.h"

#include <algorithm>
#include <map>

namespace calvera::orq::roles {

namespace {

constexpr std::size_t kMaxTokens = 64;

enum class Kind : std::uint8_t { None, Mixed, Verb, Nominal, Particle };
enum class Def : std::uint8_t { Unknown, Definite, Indefinite };

std::optional<Case> case_of(std::string_view name)
{
    if (name == "nominative")
        return Case::Nominative;
    if (name == "accusative")
        return Case::Accusative;
    if (name == "genitive")
        return Case::Genitive;
    return std::nullopt;
}

// The case vowel written at the end of the word (on the letter before a final support alif).
std::optional<Case> written_case(std::string_view text)
{
    const auto cells = text::split_cells(text);
    if (cells.empty())
        return std::nullopt;
    const text::LetterCell* cell = &cells.back();
    if (cell->letter == 0x0627 && cell->marks.empty() && cells.size() >= 2)
        cell = &cells[cells.size() - 2];
    std::optional<Case> found;
    int vowels = 0;
    for (char32_t m : cell->marks) {
        if (m == text::kFatha || m == text::kFathatan)
            found = Case::Accusative, ++vowels;
        else if (m == text::kDamma || m == text::kDammatan)
            found = Case::Nominative, ++vowels;
        else if (m == text::kKasra || m == text::kKasratan)
            found = Case::Genitive, ++vowels;
    }
    return vowels == 1 ? found : std::nullopt;
}


struct Tok {
    Kind kind = Kind::None;
    bool verb_kana = false;
    bool prep = false;
    bool inna = false;
    bool vocative = false;
    bool conjunction = false;
    bool proclitic_prep = false;
    bool proclitic_wa = false;
    bool adjective_only = false;
    bool adjective_possible = false;
    bool pronoun_like = false;  // pronoun, demonstrative or relative
    bool demonstrative = false;
    bool relative = false;
    bool proper = false;
    bool construct_possible = false;
    bool has_article = false;
    bool tanwin = false;
    Def def = Def::Unknown;
    std::optional<Case> proven;   // unanimous over the readings
    std::optional<Case> written;  // the final mark typed
    std::string gender;
    std::string person;
    std::string number;
    std::string lemma;
    std::set<std::uint8_t> transitivity;
};

std::string unanimous(const std::vector<LatticeReading>& rs, std::string LatticeReading::* field)
{
    std::optional<std::string> value;
    for (const auto& r : rs) {
        if (value && *value != r.*field)
            return {};
        value = r.*field;
    }
    return value.value_or("");
}

Tok describe(const RoleToken& t, const ClosedLists& closed)
{
    Tok k;
    if (t.readings.empty())
        return k;
    bool all_verb = true, all_nominal = true, all_particle = true;
    for (const auto& r : t.readings) {
        all_verb = all_verb && r.klass == PosClass::Verb;
        all_nominal = all_nominal && is_nominal(r.klass);
        all_particle = all_particle && r.klass == PosClass::Particle;
    }
    k.kind = all_verb ? Kind::Verb : all_nominal ? Kind::Nominal : all_particle ? Kind::Particle : Kind::Mixed;
    const std::string skel = text::lookup_skeleton(t.text);
    if (t.split && t.split->proclitic) {
        const std::string p = text::lookup_skeleton(*t.split->proclitic);
        k.proclitic_prep = p == "ب" || p == "ل" || p == "ك";
        k.proclitic_wa = p == "و" || p == "ف";
    }
    if (k.kind == Kind::Particle) {
        k.prep = class_contains(closed, "prep-simple", t.text) || class_contains_skeleton(closed, "prep-simple", t.text);
        k.inna = class_contains(closed, "inna", t.text) || class_contains_skeleton(closed, "inna", t.text);
        k.vocative = skel == "يا";
        k.conjunction = skel == "و" || skel == "ف" || skel == "ثم" || skel == "او";
    }
    if (k.kind == Kind::Verb) {
        k.verb_kana = std::all_of(t.readings.begin(), t.readings.end(),
                                  [&](const LatticeReading& r) { return class_contains(closed, "kana", r.lemma); });
        k.person = unanimous(t.readings, &LatticeReading::person);
        k.gender = unanimous(t.readings, &LatticeReading::gender);
        k.number = unanimous(t.readings, &LatticeReading::number);
        k.lemma = unanimous(t.readings, &LatticeReading::lemma);
        bool known = true;
        for (const auto& r : t.readings) {
            if (r.transitivity.empty())
                known = false;
            k.transitivity.insert(r.transitivity.begin(), r.transitivity.end());
        }
        if (!known)
            k.transitivity.clear();
    }
    if (k.kind == Kind::Nominal) {
        k.adjective_only = std::all_of(t.readings.begin(), t.readings.end(), [](const auto& r) { return r.klass == PosClass::Adjective; });
        k.adjective_possible = std::any_of(t.readings.begin(), t.readings.end(), [](const auto& r) { return r.klass == PosClass::Adjective; });
        k.pronoun_like = std::all_of(t.readings.begin(), t.readings.end(), [](const auto& r) {
            return r.klass == PosClass::Pronoun || r.klass == PosClass::Demonstrative || r.klass == PosClass::Relative;
        });
        k.demonstrative = std::all_of(t.readings.begin(), t.readings.end(), [](const auto& r) { return r.klass == PosClass::Demonstrative; });
        k.relative = std::all_of(t.readings.begin(), t.readings.end(), [](const auto& r) { return r.klass == PosClass::Relative; });
        k.proper = std::all_of(t.readings.begin(), t.readings.end(), [](const auto& r) { return r.klass == PosClass::ProperNoun; });
        k.construct_possible = std::any_of(t.readings.begin(), t.readings.end(), [](const auto& r) { return r.state == "construct"; });
        k.has_article = t.split && t.split->has_article;
        k.tanwin = text::typed_tanwin(t.split ? t.split->stem : t.text).has_value();
        const std::string state = unanimous(t.readings, &LatticeReading::state);
        if (k.has_article || k.proper || k.pronoun_like || state == "definite")
            k.def = Def::Definite;
        else if (k.tanwin || state == "indefinite")
            k.def = Def::Indefinite;
        if (k.has_article || k.tanwin || k.proper)
            k.construct_possible = false;
        std::optional<Case> c;
        bool same = true;
        for (const auto& r : t.readings) {
            const auto rc = case_of(r.case_);
            if (!rc || (c && *c != *rc))
                same = false;
            c = rc;
        }
        if (same)
            k.proven = c;
        k.gender = unanimous(t.readings, &LatticeReading::gender);
        k.number = unanimous(t.readings, &LatticeReading::number);
        // The vowel on the nun of a sound plural or dual is not its case.
        if (letter_cases(t).empty())
            k.written = written_case(t.split ? t.split->stem : t.text);
    }
    return k;
}

class Analyser {
public:
    Analyser(const std::vector<RoleToken>& tokens, const ClosedLists& closed, const RoleSwitches& switches)
        : m_closed(closed), m_tokens(tokens), m_switches(switches)
    {
        for (const auto& t : tokens)
            m_tok.push_back(describe(t, closed));
        m_out.verdicts.resize(tokens.size());
    }

    ChunkAnalysis run()
    {
        std::size_t i = 0;
        const std::size_t n = m_tok.size();
        while (i < n && !m_stopped) {
            const Tok& t = m_tok[i];
            if (t.kind == Kind::None || t.kind == Kind::Mixed) {
                broken_from(i, clause_opener(i));
                break;
            }
            if (t.kind == Kind::Particle) {
                if (t.vocative) {
                    other(i);
                    for (std::size_t j = i + 1; j < n; ++j)
                        m_out.verdicts[j] = ChunkVerdict::abstention(AbstainCode::A13);
                    clause(std::nullopt, i, n, 5);
                    break;
                }
                if (t.inna) {
                    i = inna_clause(i);
                    continue;
                }
                if (t.prep) {
                    const std::size_t start = i;
                    i = prepositional(i);
                    // A fronted predicate: the indefinite nominal after it is the delayed mubtada.
                    if (start == 0 && plain_nominal(i) && !m_stopped) {
                        const std::size_t head = i;
                        const FrameRecord pp = frame(start + 1, start, head, FrameKind::PrepPhrase);
                        const Group g = group(head, false);
                        const FrameRecord subject = frame(head, head, g.end, FrameKind::NominalPhrase);
                        ClauseRecord record{std::nullopt, start, g.end, 5};
                        nominal_clause_roles(record, m_tokens, pp, std::span(&subject, 1), m_out.verdicts, start, g.end);
                        i = g.end;
                        m_out.clauses.push_back(record);
                    }
                    continue;
                }
                other(i);
                ++i;
                continue;
            }
            if (t.kind == Kind::Verb) {
                i = t.verb_kana ? kana_clause(i) : verb_clause(i);
                continue;
            }
            if (t.proclitic_prep) {
                i = prepositional(i);
                continue;
            }
            i = nominal_clause(i);
        }
        return std::move(m_out);
    }

private:
    struct Group {
        std::size_t end = 0;
        bool predicate_taken = false;  // an A7 candidate stood right after the head
        Def def = Def::Unknown;
    };

    bool clause_opener(std::size_t i) const { return i == 0 || (m_tok[i - 1].kind == Kind::Particle && m_tok[i - 1].conjunction); }

    void clause(std::optional<std::size_t> anchor, std::size_t start, std::size_t end, std::uint8_t kind)
    {
        m_out.clauses.push_back(ClauseRecord{anchor, start, end, kind});
    }

    void other(std::size_t i) { m_out.verdicts[i] = ChunkVerdict::position_other(); }

    // No reading, or readings of more than one class: nothing after this word can be proved.
    void broken_from(std::size_t i, bool opener)
    {
        Reason reason = Reason::of(Reason::Kind::MissingReading);
        if (opener && m_tok[i].kind == Kind::Mixed)
            reason = Reason{Reason::Kind::GardenPath, m_tokens[i].text, AbstainCode::A6};
        for (std::size_t j = i; j < m_tok.size(); ++j) {
            m_out.verdicts[j] = ChunkVerdict{};
            m_out.verdicts[j].reason = reason;
            m_out.verdicts[j].path_sound = false;
        }
    }

    std::size_t prepositional(std::size_t i)
    {
        const std::size_t n = m_tok.size();
        if (m_tok[i].kind == Kind::Nominal && m_tok[i].proclitic_prep) {
            auto v = ChunkVerdict::certain(Role::Majrur, i, Basis{Basis::Kind::ClosedList, "prep-simple"});
            v.governed_by = std::pair{i, GovernorKind::Jarr};
            m_out.verdicts[i] = v;
            return group(i, false).end;
        }
        m_out.verdicts[i] = ChunkVerdict::certain(Role::Other, std::nullopt, Basis{Basis::Kind::ClosedList, "prep-simple"});
        const std::size_t j = i + 1;
        if (j >= n || m_tok[j].kind != Kind::Nominal || m_tok[j].proclitic_wa || m_tok[j].proclitic_prep)
            return j;
        auto v = ChunkVerdict::certain(Role::Majrur, i, Basis{Basis::Kind::ClosedList, "prep-simple"});
        v.governed_by = std::pair{i, GovernorKind::Jarr};
        m_out.verdicts[j] = v;
        return group(j, false).end;
    }

    bool plain_nominal(std::size_t j) const
    {
        return j < m_tok.size() && m_tok[j].kind == Kind::Nominal && !m_tok[j].proclitic_wa && !m_tok[j].proclitic_prep;
    }

    // The next nominal after `j`, with prepositional phrases between taken as they come; stops at a
    // coordination (which abstains) and at anything else.
    std::size_t next_head(std::size_t j, bool& coordination)
    {
        coordination = false;
        while (j < m_tok.size()) {
            const Tok& t = m_tok[j];
            if (t.kind == Kind::Particle && t.prep) {
                j = prepositional(j);
                continue;
            }
            if (t.kind == Kind::Nominal && t.proclitic_prep) {
                j = prepositional(j);
                continue;
            }
            if (t.kind == Kind::Nominal && t.proclitic_wa) {
                coordination = true;
                return j;
            }
            if (t.kind == Kind::Particle && t.conjunction && plain_nominal(j + 1)) {
                other(j);
                coordination = true;
                return j + 1;
            }
            return j;
        }
        return j;
    }

    // A coordinated nominal and everything after it: which term a later word belongs to is not proved.
    void coordinate(std::size_t j)
    {
        for (std::size_t x = j; x < m_tok.size(); ++x) {
            if (m_tok[x].kind == Kind::Particle) {
                other(x);
                continue;
            }
            m_out.verdicts[x] = ChunkVerdict{};
            m_out.verdicts[x].reason = Reason::of(Reason::Kind::Coordination);
        }
        m_stopped = true;
    }

    // The nominal group of a head: the second terms of an idafa chain and the adjectives that
    // describe one of its nominals.
    Group group(std::size_t head, bool predicate, std::optional<Case> khabar_case = std::nullopt)
    {
        Group g;
        std::vector<std::size_t> members{head};
        std::size_t cur = head;
        std::size_t j = head + 1;
        auto member_def = [&](std::size_t m) {
            // A first term takes the definiteness of the chain that completes it.
            std::size_t last = m;
            for (std::size_t x : members)
                if (x > last && m_out.verdicts[x].role == Role::MudafIlayh)
                    last = x;
            return m_tok[last].def;
        };
        while (j < m_tok.size() && plain_nominal(j)) {
            const Tok& t = m_tok[j];
            if (t.relative) {
                m_out.verdicts[j] = ChunkVerdict::abstention(AbstainCode::A12);
                ++j;
                break;
            }
            if (t.pronoun_like)
                break;
            const Tok& c = m_tok[cur];
            if (!t.adjective_only && c.construct_possible && !(t.adjective_possible && c.def == Def::Indefinite)) {
                if (t.proven == Case::Genitive || (t.def == Def::Definite && (!t.proven || t.proven == Case::Genitive) && !t.written)
                    || (t.def == Def::Definite && t.written == Case::Genitive)) {
                    m_out.verdicts[j] = ChunkVerdict::certain(Role::MudafIlayh, cur, Basis{Basis::Kind::Position, {}});
                    m_idafa_first.insert(cur);
                    members.push_back(j);
                    cur = j;
                    ++j;
                    continue;
                }
                if (t.proven || t.written)
                    break;
                m_out.verdicts[j] = ChunkVerdict::abstention(AbstainCode::A9);
                ++j;
                break;
            }
            if (!t.adjective_possible)
                break;
            const Def head_def = member_def(head);
            const Tok& h = m_tok[head];
            // Where the predicate takes another case than the noun (inna, kana), the adjective's own
            // case tells a naat from the predicate.
            const bool naat_by_case = khabar_case && t.proven && h.proven && *t.proven == *h.proven && *t.proven != *khabar_case;
            if (predicate && !naat_by_case && t.def == head_def && t.def != Def::Unknown) {
                if (t.proven && h.proven && *t.proven != *h.proven)
                    break;
                m_out.verdicts[j] = ChunkVerdict::abstention(AbstainCode::A7);
                g.predicate_taken = true;
                ++j;
                break;
            }
            std::vector<std::size_t> candidates;
            for (std::size_t m : members) {
                const Tok& mt = m_tok[m];
                if (member_def(m) != t.def || t.def == Def::Unknown)
                    continue;
                if (!t.gender.empty() && !mt.gender.empty() && t.gender != mt.gender)
                    continue;
                if (t.proven && mt.proven && *t.proven != *mt.proven)
                    continue;
                candidates.push_back(m);
            }
            if (candidates.empty())
                break;
            if (candidates.size() > 1) {
                m_out.verdicts[j] = ChunkVerdict::abstention(AbstainCode::A12);
                ++j;
                break;
            }
            m_out.verdicts[j] = ChunkVerdict::certain(Role::Naat, candidates.front(), Basis{Basis::Kind::Position, {}});
            ++j;
        }
        g.end = j;
        g.def = member_def(head);
        m_group_def[head] = g.def;
        return g;
    }

    // What follows a mubtada or the noun of inna or kana: its predicate, or the reason there is none.
    std::size_t predicate(std::size_t head, const Group& g, std::optional<std::size_t> governor, Role role, GovernorKind kind,
                          const char* list)
    {
        std::size_t k = g.end;
        const std::size_t n = m_tok.size();
        if (k >= n)
            return k;
        if (g.predicate_taken) {
            if (plain_nominal(k)) {
                m_out.verdicts[k] = ChunkVerdict::abstention(AbstainCode::A8);
                return group(k, false).end;
            }
            return k;
        }
        const Tok& t = m_tok[k];
        if (t.kind == Kind::Particle && t.prep)
            return prepositional(k);
        if (t.kind == Kind::Nominal && t.proclitic_prep)
            return prepositional(k);
        if (t.kind == Kind::Verb) {
            // A verbal predicate: its subject is a pronoun referring back to the head.
            other(k);
            bool coordination = false;
            std::size_t j = next_head(k + 1, coordination);
            if (coordination) {
                coordinate(j);
                return j + 1;
            }
            if (plain_nominal(j)) {
                m_out.verdicts[j] = ChunkVerdict::abstention(AbstainCode::A18);
                return group(j, false).end;
            }
            return j;
        }
        if (!plain_nominal(k)) {
            if (t.kind == Kind::Nominal && t.proclitic_wa) {
                coordinate(k);
                return k + 1;
            }
            return k;
        }
        const Group kg = group(k, false);
        if (kg.def == Def::Definite && g.def == Def::Definite && !(t.proven && m_tok[head].proven && *t.proven != *m_tok[head].proven)) {
            m_out.verdicts[k] = ChunkVerdict::abstention(AbstainCode::A7);
            return kg.end;
        }
        auto v = ChunkVerdict::certain(role, governor ? governor : std::optional<std::size_t>(head),
                                       list ? Basis{Basis::Kind::ClosedList, list} : Basis{Basis::Kind::Position, {}});
        if (governor)
            v.governed_by = std::pair{*governor, kind};
        m_out.verdicts[k] = v;
        return kg.end;
    }

    // The frame of the phrase [start, end) headed by `head`, with the verdicts its words were given.
    FrameRecord frame(std::size_t start, std::size_t head, std::size_t end, FrameKind kind) const
    {
        FrameRecord f;
        f.start = start;
        f.head = head;
        f.end = end;
        f.kind = kind;
        for (std::size_t x = std::min(start, head) + 1; x < end && x < m_out.verdicts.size(); ++x)
            if (x != start)
                f.slots.push_back(FrameSlot{x, m_out.verdicts[x]});
        return f;
    }

    // A demonstrative alone before a nominal: هَذَا كِتَابٌ, هَذَا الْكِتَابُ جَدِيدٌ, or an apposition
    // that nothing after it settles.
    std::size_t demonstrative_clause(std::size_t i)
    {
        const std::size_t n = m_tok.size();
        const FrameRecord head = frame(i, i, i + 1, FrameKind::NominalPhrase);
        std::vector<FrameRecord> after;
        std::size_t k = i + 1;
        while (after.size() < 3 && plain_nominal(k)) {
            const std::size_t end = group(k, false).end;
            after.push_back(frame(k, k, end, FrameKind::NominalPhrase));
            k = end;
        }
        // Whatever else follows is one frame more: the demonstrative's noun then has no single predicate.
        std::size_t counted = after.size();
        if (after.size() < 3 && k < n)
            ++counted;
        std::vector<FrameRecord> view = after;
        while (view.size() < counted)
            view.push_back(FrameRecord{{}, k, k, k + 1, true, FrameKind::ParticleToken});
        ClauseRecord record{std::nullopt, i, k, 5};
        nominal_clause_roles(record, m_tokens, head, view, m_out.verdicts, i, n);
        std::size_t end = after.front().end;
        if (record.clause_kind == 1 && after.size() >= 2 && m_out.verdicts[after[1].start].role == Role::Khabar) {
            end = after[1].end;
        } else if (after.size() >= 2) {
            // A second nominal after an unsettled apposition: two predicate candidates.
            m_out.verdicts[after[1].start] = ChunkVerdict::abstention(AbstainCode::A8);
            end = after[1].end;
        }
        record.end = end;
        m_out.clauses.push_back(record);
        return end;
    }

    std::size_t nominal_clause(std::size_t i)
    {
        const Tok& t = m_tok[i];
        Group g = group(i, true);
        if (t.demonstrative && g.end == i + 1 && plain_nominal(g.end))
            return demonstrative_clause(i);
        if (g.def != Def::Definite) {
            m_out.verdicts[i] = ChunkVerdict::abstention(AbstainCode::A13);
            clause(std::nullopt, i, g.end, 4);
            return g.end;
        }
        m_out.verdicts[i] = ChunkVerdict::certain(Role::Mubtada, std::nullopt, Basis{Basis::Kind::Position, {}});
        // A nominal right after the subject whose definiteness its marks settle: the predicate when
        // indefinite, an adjective or the predicate when definite.
        const FrameRecord subject = frame(i, i, g.end, FrameKind::NominalPhrase);
        std::size_t last_term = i;
        for (const FrameSlot& s : subject.slots)
            if (s.verdict.role == Role::MudafIlayh)
                last_term = s.token;
        if (!g.predicate_taken && plain_nominal(g.end) && definiteness(m_tokens, last_term) == 1 && definiteness(m_tokens, g.end) != 2) {
            const std::size_t k = g.end;
            const std::size_t end = group(k, false).end;
            const FrameRecord next = frame(k, k, end, FrameKind::NominalPhrase);
            ClauseRecord record{std::nullopt, i, end, 5};
            nominal_clause_roles(record, m_tokens, subject, std::span(&next, 1), m_out.verdicts, i, end);
            m_out.clauses.push_back(record);
            return end;
        }
        const std::size_t end = predicate(i, g, std::nullopt, Role::Khabar, GovernorKind::Jarr, nullptr);
        clause(std::nullopt, i, end, 1);
        return end;
    }

    std::size_t inna_clause(std::size_t i)
    {
        m_out.verdicts[i] = ChunkVerdict::certain(Role::Other, std::nullopt, Basis{Basis::Kind::ClosedList, "inna"});
        bool coordination = false;
        const std::size_t j = next_head(i + 1, coordination);
        if (coordination || !plain_nominal(j)) {
            if (j < m_tok.size() && m_out.verdicts[j].role == std::nullopt && !m_out.verdicts[j].reason)
                m_out.verdicts[j] = ChunkVerdict::abstention(AbstainCode::A8);
            clause(i, i, j + 1, 2);
            return j + 1;
        }
        auto v = ChunkVerdict::certain(Role::IsmInna, i, Basis{Basis::Kind::ClosedList, "inna"});
        v.governed_by = std::pair{i, GovernorKind::Inna};
        m_out.verdicts[j] = v;
        const Group g = group(j, true, Case::Nominative);
        const std::size_t end = predicate(j, g, i, Role::KhabarInna, GovernorKind::Inna, "inna");
        clause(i, i, end, 2);
        return end;
    }

    std::size_t kana_clause(std::size_t i)
    {
        other(i);
        const Tok& verb = m_tok[i];
        bool coordination = false;
        const std::size_t j = next_head(i + 1, coordination);
        if (coordination) {
            coordinate(j);
            return j + 1;
        }
        if (!plain_nominal(j)) {
            clause(i, i, j, 3);
            return j;
        }
        if (!verb.person.empty() && verb.person != "3") {
            // The noun of kana is the pronoun in the verb; the nominal after it is the predicate.
            auto v = ChunkVerdict::certain(Role::KhabarKana, i, Basis{Basis::Kind::AttachedPronoun, {}});
            v.governed_by = std::pair{i, GovernorKind::Kana};
            m_out.verdicts[j] = v;
            const std::size_t end = group(j, false).end;
            clause(i, i, end, 3);
            return end;
        }
        auto v = ChunkVerdict::certain(Role::IsmKana, i, Basis{Basis::Kind::ClosedList, "kana"});
        v.governed_by = std::pair{i, GovernorKind::Kana};
        m_out.verdicts[j] = v;
        const Group g = group(j, true, Case::Accusative);
        const std::size_t k = g.end;
        const bool complete = is_complete_kana(m_closed, m_tokens[i].text) || is_complete_kana(m_closed, verb.lemma);
        if (complete && !g.predicate_taken && !(k < m_tok.size() && (plain_nominal(k) || m_tok[k].prep || m_tok[k].proclitic_prep))) {
            // Kana that may stand complete, with nothing after its nominal: no predicate proves it incomplete.
            m_out.verdicts[j] = ChunkVerdict::abstention(AbstainCode::A8);
            clause(i, i, k, 3);
            return k;
        }
        const std::size_t end = predicate(j, g, i, Role::KhabarKana, GovernorKind::Kana, "kana");
        clause(i, i, end, 3);
        return end;
    }

    Basis case_basis(std::size_t h) const
    {
        return m_tok[h].written ? Basis{Basis::Kind::OrderAndMarks, {}} : Basis{Basis::Kind::LetterEnding, {}};
    }

    std::size_t verb_clause(std::size_t i)
    {
        other(i);
        const Tok& verb = m_tok[i];
        std::vector<std::size_t> heads;
        std::size_t j = i + 1;
        bool coordination = false;
        while (heads.size() < 2) {
            j = next_head(j, coordination);
            if (coordination) {
                coordinate(j);
                ++j;
                break;
            }
            if (!plain_nominal(j))
                break;
            heads.push_back(j);
            j = group(j, false).end;
        }
        clause(i, i, j, 0);
        if (heads.empty())
            return j;
        auto set = [&](std::size_t h, ChunkVerdict v) { m_out.verdicts[h] = std::move(v); };
        auto abstain_all_heads = [&](AbstainCode c) {
            for (std::size_t h : heads)
                set(h, ChunkVerdict::abstention(c));
        };
        const bool transitive = verb.transitivity.contains(1) || verb.transitivity.contains(2);
        const bool intransitive = !verb.transitivity.empty() && !transitive;
        auto object = [&](std::size_t h, Basis basis) {
            const auto gd = m_group_def.find(h);
            if ((gd == m_group_def.end() ? m_tok[h].def : gd->second) != Def::Definite) {
                set(h, ChunkVerdict::abstention(AbstainCode::A20));
                return;
            }
            // Right after a nominal that may be a first term, a bare fatha may be a diptote genitive.
            if (m_switches.construct_guard && basis.kind != Basis::Kind::AttachedPronoun && h > 0 && m_tok[h - 1].construct_possible
                && !m_tok[h].has_article && !m_tok[h].tanwin && m_tok[h].written == Case::Accusative) {
                set(h, ChunkVerdict::abstention(AbstainCode::A42));
                return;
            }
            set(h, ChunkVerdict::certain(Role::MafulBihi, i, std::move(basis)));
        };
        if (text::lookup_skeleton(verb.lemma) == "قال" && heads.size() >= 2) {
            abstain_all_heads(AbstainCode::A23);
            return j;
        }
        if (!verb.person.empty() && verb.person != "3") {
            // The subject is the pronoun in the verb.
            if (intransitive || !transitive)
                set(heads[0], ChunkVerdict::abstention(intransitive ? AbstainCode::A19 : AbstainCode::A20));
            else
                object(heads[0], Basis{Basis::Kind::AttachedPronoun, {}});
            if (heads.size() > 1)
                set(heads[1], ChunkVerdict{});
            return j;
        }
        if (verb.number == "plural") {
            abstain_all_heads(AbstainCode::A18);
            return j;
        }
        if (verb.person.empty() || verb.gender.empty()) {
            abstain_all_heads(AbstainCode::A16);
            return j;
        }
        const std::size_t h1 = heads[0];
        // Plain values rather than optionals: GCC's release build sees them as maybe uninitialised.
        const bool has_h2 = heads.size() > 1;
        const std::size_t h2v = has_h2 ? heads[1] : 0;
        const auto c1 = m_switches.order_marks ? m_tok[h1].proven : std::nullopt;
        const int c2 = has_h2 && m_switches.order_marks && m_tok[h2v].proven ? static_cast<int>(*m_tok[h2v].proven) : -1;
        constexpr int kNom = static_cast<int>(Case::Nominative), kAcc = static_cast<int>(Case::Accusative), kGen = static_cast<int>(Case::Genitive);
        if (c1 == Case::Accusative && c2 == kNom) {
            abstain_all_heads(AbstainCode::A39);
            return j;
        }
        if (c1 == Case::Nominative) {
            set(h1, ChunkVerdict::certain(Role::Fail, i, case_basis(h1)));
            if (has_h2) {
                if (c2 == kAcc)
                    object(h2v, case_basis(h2v));
                else if (c2 < 0 && transitive)
                    object(h2v, Basis{Basis::Kind::Valence, {}});
                else if (c2 < 0)
                    set(h2v, ChunkVerdict::abstention(intransitive ? AbstainCode::A19 : AbstainCode::A4));
                else
                    set(h2v, ChunkVerdict{});
            }
            return j;
        }
        if (!c1 && has_h2 && verb.gender == "feminine" && m_tok[h1].gender == "feminine" && m_tok[h2v].gender == "masculine") {
            set(h1, ChunkVerdict::certain(Role::Fail, i, Basis{Basis::Kind::GenderAgreement, {}}));
            if (c2 != kNom && c2 != kGen)
                object(h2v, Basis{Basis::Kind::GenderAgreement, {}});
            return j;
        }
        if (intransitive && !c1) {
            set(h1, ChunkVerdict::abstention(AbstainCode::A19));
            if (has_h2)
                set(h2v, ChunkVerdict::abstention(AbstainCode::A19));
            return j;
        }
        abstain_all_heads(c1 == Case::Accusative ? AbstainCode::A18 : AbstainCode::A4);
        return j;
    }

public:
    // The first terms of the idafa chains found, for the verdicts' idafa status.
    std::set<std::size_t> m_idafa_first;

private:
    const ClosedLists& m_closed;
    const std::vector<RoleToken>& m_tokens;
    RoleSwitches m_switches;
    std::vector<Tok> m_tok;
    ChunkAnalysis m_out;
    bool m_stopped = false;
    std::map<std::size_t, Def> m_group_def;
};

}

std::set<Case> letter_cases(const RoleToken& token)
{
    const std::string skel = text::lookup_skeleton(token.split ? token.split->stem : token.text);
    auto ends = [&](std::string_view tail) { return skel.size() >= tail.size() + 2 && skel.ends_with(tail); };
    bool plural_or_dual = !token.readings.empty();
    for (const auto& r : token.readings)
        plural_or_dual = plural_or_dual && (r.number == "plural" || r.number == "dual") && !r.case_.empty();
    if (!plural_or_dual)
        return {};
    if (ends("ون"))
        return {Case::Nominative};
    if (ends("ين"))
        return {Case::Accusative, Case::Genitive};
    if (ends("ان"))
        return {Case::Nominative};
    return {};
}

bool letter_veto(const std::vector<RoleToken>& tokens, const ChunkAnalysis& analysis)
{
    for (std::size_t i = 0; i < analysis.verdicts.size() && i < tokens.size(); ++i) {
        const auto& v = analysis.verdicts[i];
        if (!v.role)
            continue;
        const auto implied = implied_case(*v.role);
        if (!implied)
            continue;
        if (v.bases.empty() || !std::all_of(v.bases.begin(), v.bases.end(), [](const Basis& b) { return b.kind == Basis::Kind::Position; }))
            continue;
        const auto cases = letter_cases(tokens[i]);
        if (!cases.empty() && !cases.contains(*implied))
            return false;
    }
    return true;
}

TokenVerdict merge_verdicts(const std::vector<RoleToken>& tokens, const std::vector<ChunkAnalysis>& kept, std::size_t t)
{
    TokenVerdict out;
    std::optional<Reason> reason;
    std::set<std::optional<std::size_t>> governors;
    std::set<std::pair<std::size_t, GovernorKind>> governed;
    std::vector<Basis> bases;
    bool sound = true;
    for (const auto& a : kept) {
        if (t >= a.verdicts.size()) {
            if (!reason)
                reason = Reason::of(Reason::Kind::MissingReading);
            continue;
        }
        const auto& v = a.verdicts[t];
        if (!v.role) {
            if (!reason)
                reason = v.reason ? *v.reason : Reason::of(Reason::Kind::OutsideRules);
        } else {
            out.roles.insert(*v.role);
            governors.insert(v.governor);
            if (bases.empty())
                bases = v.bases;
        }
        if (v.governed_by)
            governed.insert(*v.governed_by);
        sound = sound && v.path_sound;
    }
    if (t < tokens.size())
        out.letter_cases = letter_cases(tokens[t]);
    if (governed.size() == 1 && !reason)
        out.governed_by = *governed.begin();
    if (!reason && (out.roles.size() >= 2 || governors.size() >= 2)) {
        out.reason = Reason::of(Reason::Kind::AlternativesDisagree);
    } else if (!reason && !sound) {
        out.reason = Reason::abstain(AbstainCode::A1);
    } else if (!reason && out.roles.size() == 1) {
        out.decided = true;
        out.governor = *governors.begin();
        out.bases = std::move(bases);
    } else {
        out.reason = reason;
    }
    return out;
}

bool has_mark_conflict(const std::vector<RoleToken>& tokens, std::size_t t, const TokenVerdict& v)
{
    const auto role = unique_role(v);
    if (!role || t >= tokens.size())
        return false;
    const auto implied = implied_case(*role);
    if (!implied || v.governed_by)
        return false;
    const RoleToken& tok = tokens[t];
    if (tok.readings.empty())
        return false;
    const auto cells = text::split_cells(tok.text);
    if (cells.empty())
        return false;
    const char32_t last = cells.back().letter;
    if (last == 0x0627 && !(cells.size() >= 2 && text::typed_tanwin(tok.text)))
        return false;
    if (last == 0x0648 || last == 0x064A || text::lookup_skeleton(tok.text).ends_with("ات") || !letter_cases(tok).empty())
        return false;
    for (const auto& r : tok.readings) {
        const std::string& d = r.declension;
        if (d.find("maqsur") != std::string::npos || d.find("manqus") != std::string::npos || d.find("defective") != std::string::npos
            || d.find("indeclinable") != std::string::npos || d.find("sound-f-plural") != std::string::npos)
            return false;
        if (!(r.klass == PosClass::Noun || r.klass == PosClass::Adjective || r.klass == PosClass::ProperNoun || r.klass == PosClass::Numeral))
            return false;
        if (r.pronoun)
            return false;
    }
    const auto written = written_case(tok.text);
    if (!written || *written == *implied)
        return false;
    if (*implied != Case::Genitive)
        return true;
    const bool fatha = *written == Case::Accusative;
    if (!fatha)
        return true;
    return tok.split && (tok.split->has_article || tok.split->ends_in_tanwin);
}

RoleAnalysis assign_roles(const RoleInput& input, std::shared_ptr<const ClosedLists> closed, const provider::SwitchMap& switches)
{
    const std::size_t n = input.token_count();
    std::vector<RoleToken> tokens;
    tokens.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        RoleToken t;
        t.split = input.token_split(i);
        t.text = input.token_text(i).value_or("");
        t.readings = input.token_readings(i);
        t.split_ok = t.split && t.split->proclitic ? input.split_check(i) : false;
        t.hint = input.token_hint(i);
        tokens.push_back(std::move(t));
    }
    RoleSwitches sw;
    sw.order_marks = provider::switch_on(switches, "role-order-marks");
    sw.mark_conflict = provider::switch_on(switches, "role-mark-conflict");
    sw.construct_guard = provider::switch_on(switches, "role-construct-guard");

    RoleAnalysis result;
    if (n == 0 || n > kMaxTokens || !closed) {
        result = abstain_all(n, Reason::of(Reason::Kind::Cap));
    } else {
        Analyser analyser(tokens, *closed, sw);
        ChunkAnalysis chunk = analyser.run();
        std::vector<ChunkAnalysis> kept;
        if (letter_veto(tokens, chunk))
            kept.push_back(std::move(chunk));
        if (kept.empty()) {
            result = abstain_all(n, Reason::abstain(AbstainCode::A14));
        } else {
            for (std::size_t i = 0; i < n; ++i) {
                TokenVerdict v = merge_verdicts(tokens, kept, i);
                v.idafa = analyser.m_idafa_first.contains(i) ? 0 : (v.decided ? 1 : 2);
                if (sw.mark_conflict && has_mark_conflict(tokens, i, v)) {
                    v.governor.reset();
                    v.governed_by.reset();
                    v.bases.clear();
                    v.decided = false;
                    v.reason = Reason::abstain(AbstainCode::A41);
                }
                result.verdicts.push_back(std::move(v));
            }
            result.chunk_analyses = std::move(kept);
        }
    }
    result.tokens = std::move(tokens);
    result.closed = std::move(closed);
    result.switches = sw;
    return result;
}

std::optional<Case> token_case(const RoleAnalysis& analysis, std::size_t token)
{
    std::size_t at = token;
    for (int hops = 0; hops < 8 && at < analysis.verdicts.size(); ++hops) {
        const auto role = unique_role(analysis.verdicts[at]);
        if (!role)
            return std::nullopt;
        if (*role != Role::Naat)
            return implied_case(*role);
        if (!analysis.verdicts[at].governor)
            return std::nullopt;
        at = *analysis.verdicts[at].governor;
    }
    return std::nullopt;
}

}
