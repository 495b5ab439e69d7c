/*
 * Settles what each nominal after a verb is to it: subject, object, deputy subject of a passive,
 * or undecided with a reason code. verb_clause_roles takes the leading phrases as candidates,
 * writes verdicts for what lies outside them, then branches on the verb's voice, person, suffix
 * and number. For an active third-person singular verb with two or more candidates, letter endings
 * are tried first, then gender agreement, and typed final marks last, through order_marks_roles.
 * Results go into one shared verdict list indexed by token. A chosen object still passes through
 * object_verdict, which can turn it into an abstention.
 */
#include "engines/engine-orq/roles/verb_clause.h"

#include "engines/engine-orq/roles/predicates.h"
#include "engines/engine-orq/text/token.h"

#include <algorithm>
#include <array>

namespace calvera::orq::roles {

namespace {

// Matched whole against the verb's suffix, not as an ending, so ون needs its own entry although ن
// is listed.
constexpr std::array<std::string_view, 8> kPluralSubjectSuffixes{"ا", "ن", "وا", "ون", "ان", "تم", "تن", "تما"};

// A second write to the same token replaces the first, so the order in which callers write decides
// which verdict stands.
void set(std::vector<ChunkVerdict>& verdicts, std::size_t token, ChunkVerdict v)
{
    if (token < verdicts.size())
        verdicts[token] = std::move(v);
}

// Fills in the reason alone; the other fields keep their defaults, so no role is claimed.
ChunkVerdict with_reason(Reason r)
{
    ChunkVerdict v;
    v.reason = std::move(r);
    return v;
}

// Starting at or past the end does nothing, so callers pass 1 or 2 without checking how many
// candidates there are.
void rest_from(std::vector<ChunkVerdict>& verdicts, std::span<const FrameRecord> candidates, std::size_t k, const Reason& r)
{
    for (std::size_t j = k; j < candidates.size(); ++j)
        set(verdicts, candidates[j].start, with_reason(r));
}

// Each reading must allow exactly {0}; one reading with {0, 1} makes the answer false. The test
// for empty readings is needed because all_of is true on an empty list, which would make an
// unknown verb intransitive.
bool all_intransitive(const std::vector<RoleToken>& tokens, std::size_t v)
{
    return v < tokens.size() && !tokens[v].readings.empty()
        && std::all_of(tokens[v].readings.begin(), tokens[v].readings.end(),
                       [](const LatticeReading& r) { return r.transitivity == std::set<std::uint8_t>{0}; });
}

// A word without readings is not taken for a noun, although all_of alone would say so.
bool all_nouns(const std::vector<RoleToken>& tokens, std::size_t i)
{
    return i < tokens.size() && !tokens[i].readings.empty()
        && std::all_of(tokens[i].readings.begin(), tokens[i].readings.end(), [](const LatticeReading& r) { return r.klass == PosClass::Noun; });
}

// Compares the vowelled spelling, so a proclitic typed without its vowel, or with another one, is
// not recognised here.
bool attached_preposition(const std::vector<RoleToken>& tokens, std::size_t i)
{
    if (i >= tokens.size() || !tokens[i].split || !tokens[i].split->proclitic)
        return false;
    const std::string& p = *tokens[i].split->proclitic;
    return p == "بِ" || p == "لِ" || p == "كَ";
}

// False also when the token has no split, so a false answer means that nothing was shown, not that
// the word is indefinite.
bool split_shows_article_or_tanwin(const std::vector<RoleToken>& tokens, std::size_t i)
{
    return i < tokens.size() && tokens[i].split && (tokens[i].split->has_article || tokens[i].split->ends_in_tanwin);
}

// The final vowel, when the word's ending can show a case at all: not after a long vowel letter, not
// on a feminine plural's ta, not where the pack's readings say the ending hides the case.
std::optional<char32_t> case_showing_mark(const std::vector<RoleToken>& tokens, std::size_t i)
{
    const auto mark = final_single_mark(tokens, i);
    if (!mark || i >= tokens.size() || tokens[i].readings.empty())
        return std::nullopt;
    const auto cells = text::split_cells(tokens[i].text);
    if (cells.empty())
        return std::nullopt;
    const char32_t last = cells.back().letter;
    // In an accusative such as كتابًا the fathatan sits before a final alif that carries no mark
    // of its own. That alif is only a support for the tanwin, so it must not be rejected as a long
    // vowel below.
    const bool support_alif = last == 0x0627 && *mark == text::kFathatan && cells.back().marks.empty();
    if ((last == 0x0627 && !support_alif) || last == 0x0648 || last == 0x064A)
        return std::nullopt;
    // The test goes by letters alone, so a word like أوقات, whose ta belongs to the root, gives no
    // mark either.
    if (text::lookup_skeleton(tokens[i].text).ends_with("ات"))
        return std::nullopt;
    if (ending_hides_case(tokens, i, mark))
        return std::nullopt;
    return mark;
}

}

// The order of the tests matters: a zarf is refused before definiteness is asked, because even a
// definite one may be an adverbial rather than an object. The basis is used only when the verdict
// is certain; an abstention drops it.
ChunkVerdict object_verdict(const std::vector<RoleToken>& tokens, std::size_t verb, std::size_t c, Basis basis, Role role)
{
    if (is_zarf(tokens, c))
        return ChunkVerdict::abstention(AbstainCode::A5);
    const std::uint8_t d = definiteness(tokens, c);
    if (d == 1)
        return ChunkVerdict::certain(role, verb, std::move(basis));
    if (d == 0 && is_adverbial_noun(tokens, c))
        return ChunkVerdict::abstention(AbstainCode::A20);
    // Reached with definiteness 2 as well as 0, so an undecided word still becomes certain when
    // its readings are all nouns. If one reading is something else, 2 gives A15 and 0 gives A5.
    if (all_nouns(tokens, c))
        return ChunkVerdict::certain(role, verb, std::move(basis));
    return ChunkVerdict::abstention(d == 2 ? AbstainCode::A15 : AbstainCode::A5);
}

// The first reading must name a gender, while later readings without one are passed over.
// Masculine followed by a blank gives 0; masculine followed by feminine gives 2.
std::uint8_t unanimous_gender(const RoleToken& token)
{
    if (token.readings.empty())
        return 2;
    const std::string& first = token.readings.front().gender;
    if (first != "masculine" && first != "feminine")
        return 2;
    for (const auto& r : token.readings)
        if (r.gender != first && (r.gender == "masculine" || r.gender == "feminine"))
            return 2;
    return first == "masculine" ? 0 : 1;
}

// Stops at the first reading that has no usable number or disagrees with those before it. Two
// singulars give 0, a singular and a plural give 255, and so does a token without readings.
std::uint8_t unanimous_number(const RoleToken& token)
{
    std::optional<std::uint8_t> common;
    for (const auto& r : token.readings) {
        std::uint8_t n = 255;
        if (r.number == "singular")
            n = 0;
        else if (r.number == "dual")
            n = 1;
        else if (r.number == "plural")
            n = 2;
        else if ((r.klass == PosClass::Noun || r.klass == PosClass::Adjective)
                 && (r.segment.kind == Segment::Kind::Whole || r.segment.kind == Segment::Kind::Article
                     || r.segment.kind == Segment::Kind::NounPronoun || r.segment.kind == Segment::Kind::SupportAlif))
            n = 0;
        // 255 doubles as the mark for a reading whose number could not be told; one such reading
        // makes the whole word unknown, even if the others agree.
        if (n == 255 || (common && *common != n))
            return 255;
        common = n;
    }
    return common.value_or(255);
}

// No value can mean either a kasra or no case-showing mark. A caller that must tell these apart
// asks final_single_mark as well, as order_marks_roles does for its second candidate.
std::optional<Case> mark_case_no_kasra(const std::vector<RoleToken>& tokens, std::size_t i)
{
    const auto mark = case_showing_mark(tokens, i);
    if (!mark)
        return std::nullopt;
    if (*mark == text::kFatha || *mark == text::kFathatan)
        return Case::Accusative;
    if (*mark == text::kDamma || *mark == text::kDammatan)
        return Case::Nominative;
    return std::nullopt;
}

bool construct_state_risk(const std::vector<RoleToken>& tokens, std::size_t f, std::size_t s, const RoleSwitches& switches)
{
    // With the guard switched off no risk is reported, and callers go on to object_verdict. The
    // two words must also be neighbours, since the first would have to govern the second directly.
    if (!switches.construct_guard || s != f + 1 || f >= tokens.size() || s >= tokens.size())
        return false;
    // The head of an idafa takes no tanwin, and normally no article, so either one on the first
    // word rules the construction out.
    if (split_shows_article_or_tanwin(tokens, f) || tokens[f].readings.empty())
        return false;
    const auto& rs = tokens[f].readings;
    // One verbal or particle reading is enough to drop the risk. So is an attached pronoun, which
    // already fills the place of the second term.
    const bool nominal = std::all_of(rs.begin(), rs.end(), [](const LatticeReading& r) {
        const bool cls = r.klass == PosClass::Noun || r.klass == PosClass::Adjective || r.klass == PosClass::ProperNoun || r.klass == PosClass::Numeral;
        return cls && !r.pronoun && r.segment.kind != Segment::Kind::NounPronoun;
    });
    // Proper nouns pass the test above but cannot carry this one: a word read only as a proper
    // noun is not treated as a possible head.
    const bool head_like = std::any_of(rs.begin(), rs.end(), [](const LatticeReading& r) {
        return r.klass == PosClass::Noun || r.klass == PosClass::Adjective || r.klass == PosClass::Numeral;
    });
    if (!nominal || !head_like)
        return false;
    if (final_single_mark(tokens, s) != text::kFatha || split_shows_article_or_tanwin(tokens, s))
        return false;
    return !has_pronoun_or_ending(tokens, s);
}

// Returns true when it has written a verdict for both candidates, even if these are abstentions,
// and the caller must then leave them alone. Every return of false comes before the first write,
// so the caller can still apply its own fallback.
bool order_marks_roles(const std::vector<RoleToken>& tokens, std::size_t v, std::span<const FrameRecord> cands,
                       std::span<const FrameRecord> after, const std::optional<Reason>& reason, std::vector<ChunkVerdict>& verdicts,
                       const RoleSwitches& switches)
{
    if (!switches.order_marks || cands.size() != 2)
        return false;
    const FrameRecord& c0 = cands[0];
    const FrameRecord& c1 = cands[1];
    // A reason means the candidate list was cut short, so a further nominal might compete for a
    // role. Three kinds are tolerated, and only when a prepositional or adverb phrase, or for
    // Coordination a separate وَ or فَ, starts right where the second candidate ends.
    if (reason) {
        const auto k = reason->kind;
        if (k != Reason::Kind::MissingReading && k != Reason::Kind::Coordination && k != Reason::Kind::LongDistance)
            return false;
        // A prepositional frame begins at its preposition, which is its head, not its start.
        const bool phrase_follows = std::any_of(after.begin(), after.end(), [&](const FrameRecord& f) {
            return std::min(f.start, f.head) == c1.end && (f.kind == FrameKind::PrepPhrase || f.kind == FrameKind::AdverbPhrase);
        });
        const bool conjunction_follows = k == Reason::Kind::Coordination && c1.end < tokens.size()
            && (tokens[c1.end].text == "وَ" || tokens[c1.end].text == "فَ");
        if (!phrase_follows && !conjunction_follows)
            return false;
    }
    // Verb and candidates must touch: with the verb at 3, the first candidate starts at 4, and if
    // it ends at 5 the second must start at 5. Two-object verbs are left out because an accusative
    // there may be either object.
    if (c0.start != v + 1 || c1.start != c0.end || is_two_object_verb(tokens, v))
        return false;
    if (attached_preposition(tokens, c0.start) || attached_preposition(tokens, c1.start))
        return false;
    const auto mark = case_showing_mark(tokens, c0.start);
    if (!mark)
        return false;
    const auto second = mark_case_no_kasra(tokens, c1.start);
    // Object before subject is recognised but not asserted: both get A39. Returning true keeps the
    // caller from replacing that code with A4.
    if (*mark == text::kFatha || *mark == text::kFathatan) {
        if (second != Case::Nominative)
            return false;
        set(verdicts, c0.start, ChunkVerdict::abstention(AbstainCode::A39));
        set(verdicts, c1.start, ChunkVerdict::abstention(AbstainCode::A39));
        return true;
    }
    if (*mark == text::kDamma || *mark == text::kDammatan) {
        // An empty `second` also covers a kasra, so the raw mark is checked too. A kasra falls
        // through to the accusative test below, fails it, and leaves both candidates undecided.
        if (!second && final_single_mark(tokens, c1.start) != text::kKasra && final_single_mark(tokens, c1.start) != text::kKasratan) {
            // The typed damma proves the subject; the second nominal's ending shows no case, and only
            // a transitive verb's need of an object makes it one (فَتَحَ الْوَلَدُ الباب).
            set(verdicts, c0.start, ChunkVerdict::certain(Role::Fail, v, Basis{Basis::Kind::OrderAndMarks, {}}));
            // Each reading must be exactly {1}. Since definiteness 1 is also required,
            // object_verdict can answer here only with a certain object or, for a zarf, with A5.
            const bool transitive = v < tokens.size() && !tokens[v].readings.empty()
                && std::all_of(tokens[v].readings.begin(), tokens[v].readings.end(),
                               [](const LatticeReading& r) { return r.transitivity == std::set<std::uint8_t>{1}; });
            set(verdicts, c1.start,
                transitive && definiteness(tokens, c1.start) == 1 ? object_verdict(tokens, v, c1.start, Basis{Basis::Kind::Valence, {}})
                                                                 : ChunkVerdict::abstention(AbstainCode::A4));
            return true;
        }
        // Two nominatives end here, as the second may be joined to the subject instead of being an
        // object.
        if (second != Case::Accusative)
            return false;
        set(verdicts, c0.start, ChunkVerdict::certain(Role::Fail, v, Basis{Basis::Kind::OrderAndMarks, {}}));
        set(verdicts, c1.start,
            construct_state_risk(tokens, c0.start, c1.start, switches)
                ? ChunkVerdict::abstention(AbstainCode::A42)
                : object_verdict(tokens, v, c1.start, Basis{Basis::Kind::OrderAndMarks, {}}));
        return true;
    }
    // A kasra on the first nominal shows neither subject nor object, so the marks decide nothing.
    return false;
}

void verb_clause_roles(ClauseRecord& clause, const std::vector<RoleToken>& tokens, const ClosedLists& closed, const RoleSwitches& switches,
                       const FrameRecord& verb, std::span<const FrameRecord> after, std::vector<ChunkVerdict>& verdicts, std::size_t end)
{
    const std::size_t v = verb.head;
    clause.anchor = v;
    clause.start = verb.start;
    clause.end = end;
    clause.clause_kind = 0;

    // `phrases` holds the candidates that can take a role, and `reason`, when set, says why
    // collecting them stopped. The verdicts written next cover frames outside that list; the
    // branches after them handle the candidates.
    const LeadingPhrases lead = leading_phrases(tokens, after);
    const std::vector<FrameRecord>& c = lead.phrases;
    const std::optional<Reason>& r = lead.reason;
    auto is_candidate = [&](std::size_t start) {
        return std::any_of(c.begin(), c.end(), [&](const FrameRecord& f) { return f.start == start; });
    };
    if (r && r->kind == Reason::Kind::Coordination) {
        // What follows a conjunction may be joined to a candidate or open a clause of its own.
        for (const FrameRecord& f : after)
            if (f.kind == FrameKind::NominalPhrase && !is_candidate(f.start))
                set(verdicts, f.head, with_reason(*r));
    }
    // Only the first nominal outside the candidates gets A7; the break leaves later ones as they
    // were.
    if (r && *r == Reason::abstain(AbstainCode::A7)) {
        for (const FrameRecord& f : after)
            if (f.kind == FrameKind::NominalPhrase && !is_candidate(f.start)) {
                set(verdicts, f.head, ChunkVerdict::abstention(AbstainCode::A7));
                break;
            }
    }
    for (const FrameRecord& f : after)
        if (f.kind == FrameKind::AdverbPhrase)
            set(verdicts, f.head, ChunkVerdict::abstention(AbstainCode::A5));

    // Without a summary neither voice nor person is known, so no branch below could be chosen.
    const auto summary = verb_summary(tokens, v);
    if (!summary) {
        rest_from(verdicts, c, 0, Reason::abstain(AbstainCode::A1));
        return;
    }
    // After a saying verb a second nominal may belong to the quoted words. A single candidate goes
    // on through the ordinary branches.
    if (c.size() >= 2 && is_saying_verb(tokens, v)) {
        rest_from(verdicts, c, 0, Reason::abstain(AbstainCode::A23));
        return;
    }
    const Reason long_distance = Reason::of(Reason::Kind::LongDistance);
    // Voice 1 is the passive: the first candidate becomes deputy subject, but under the same tests
    // as an object, so a zarf in that place still gets A5.
    if (summary->voice == 1) {
        if (!c.empty())
            set(verdicts, c[0].start, object_verdict(tokens, v, c[0].start, Basis{Basis::Kind::Position, {}}, Role::NaibFail));
        rest_from(verdicts, c, 1, long_distance);
        return;
    }
    // These two are not opposites: for a word whose letters show no case both are false, and the
    // later steps must decide.
    auto nominative = [&](std::size_t i) { return letter_nominative_only(tokens, closed, i); };
    auto oblique = [&](std::size_t i) { return letter_excludes_nominative(tokens, closed, i); };
    auto fail = [&](std::size_t i, Basis::Kind b) { set(verdicts, i, ChunkVerdict::certain(Role::Fail, v, Basis{b, {}})); };
    auto object = [&](std::size_t i, Basis::Kind b) { set(verdicts, i, object_verdict(tokens, v, i, Basis{b, {}})); };

    if (summary->person != 1 && summary->person != 2) {
        const bool plural_suffix = summary->suffix
            && std::find(kPluralSubjectSuffixes.begin(), kPluralSubjectSuffixes.end(), *summary->suffix) != kPluralSubjectSuffixes.end();
        // An attached object pronoun is handled in the same way, since the object place is already
        // taken and the nominal need not be the subject. A19 is kept for a lone candidate after a
        // verb with only intransitive readings and no cut-off reason.
        if (plural_suffix || summary->all_object_pronoun) {
            // The suffix may itself be the subject: the nominal after it is the subject only by its letters.
            if (!c.empty()) {
                const std::size_t h = c[0].start;
                if (nominative(h))
                    fail(h, Basis::Kind::LetterEnding);
                else
                    set(verdicts, h,
                        ChunkVerdict::abstention(all_intransitive(tokens, v) && !r && c.size() == 1 ? AbstainCode::A19 : AbstainCode::A18));
            }
            rest_from(verdicts, c, 1, Reason::abstain(AbstainCode::A18));
            return;
        }
        if (summary->person != 3) {
            rest_from(verdicts, c, 0, Reason::abstain(AbstainCode::A4));
            return;
        }
        // The verb is not known to be singular, so only typed marks may decide, and only if its
        // readings are all bare third-person singular. order_marks_roles needs exactly two
        // candidates, so a lone nominal gets A4 here even with a typed damma.
        if (summary->number != 0) {
            const bool by_marks = summary->voice == 0 && all_bare_third_singular_verbs(tokens, v)
                && order_marks_roles(tokens, v, c, after, r, verdicts, switches);
            if (!by_marks)
                rest_from(verdicts, c, 0, Reason::abstain(AbstainCode::A4));
            return;
        }
        if (c.size() == 1) {
            const std::size_t h = c[0].start;
            if (nominative(h))
                fail(h, Basis::Kind::LetterEnding);
            else if (switches.order_marks && mark_case_no_kasra(tokens, h) == Case::Nominative)
                // A typed damma leaves the one nominal after the verb no other role: a hal, an
                // adverbial or an object would be accusative.
                fail(h, Basis::Kind::OrderAndMarks);
            else
                set(verdicts, h,
                    ChunkVerdict::abstention(!oblique(h) && all_intransitive(tokens, v) && !r ? AbstainCode::A19 : AbstainCode::A4));
            return;
        }
        if (c.size() >= 2) {
            const std::size_t h0 = c[0].start;
            const std::size_t h1 = c[1].start;
            // Letter evidence on one word settles both: if the first excludes the nominative and
            // the second does not, the second is the subject and the first the object. Once the
            // branches testing o0 against o1 are passed the two flags are equal, so requiring both
            // false for the gender step rules out two oblique words.
            const bool n0 = nominative(h0), o0 = oblique(h0), n1 = nominative(h1), o1 = oblique(h1);
            if (n0) {
                fail(h0, Basis::Kind::LetterEnding);
                if (n1)
                    set(verdicts, h1, ChunkVerdict::abstention(AbstainCode::A4));
                else
                    object(h1, Basis::Kind::LetterEnding);
            } else if (o0 && !o1) {
                object(h0, Basis::Kind::LetterEnding);
                fail(h1, Basis::Kind::LetterEnding);
            } else if (o1 && !o0) {
                fail(h0, Basis::Kind::LetterEnding);
                object(h1, Basis::Kind::LetterEnding);
            } else if (n1) {
                fail(h1, Basis::Kind::LetterEnding);
                object(h0, Basis::Kind::LetterEnding);
            } else if (summary->gender == 1 && h0 < tokens.size() && h1 < tokens.size() && unanimous_gender(tokens[h0]) == 1
                       && unanimous_number(tokens[h0]) == 0 && unanimous_gender(tokens[h1]) == 0 && unanimous_number(tokens[h1]) == 0
                       && !o0 && !o1) {
                // A feminine verb with a feminine nominal and a masculine one: the feminine one is its subject.
                fail(h0, Basis::Kind::GenderAgreement);
                // Gender decides only when the feminine singular comes first and the masculine
                // singular second. The subject stays certain even if the second word may be its
                // genitive; only the object is withheld, with A42.
                if (construct_state_risk(tokens, h0, h1, switches))
                    set(verdicts, h1, ChunkVerdict::abstention(AbstainCode::A42));
                else
                    object(h1, Basis::Kind::GenderAgreement);
            } else {
                // Returns without reaching the LongDistance step, since the fallback already
                // covers the whole list: with three candidates order_marks_roles declines and all
                // three get A4.
                if (!order_marks_roles(tokens, v, c, after, r, verdicts, switches))
                    rest_from(verdicts, c, 0, Reason::abstain(AbstainCode::A4));
                return;
            }
            rest_from(verdicts, c, 2, long_distance);
        }
        return;
    }
    // A first- or second-person verb carries its subject: the nominal after it is the object.
    if (!c.empty()) {
        // The subject is inside the verb, so the letter endings are not consulted. If an object
        // pronoun is attached as well, both places are filled and the nominal gets A5.
        const std::size_t h = c[0].start;
        if (summary->all_object_pronoun)
            set(verdicts, h, ChunkVerdict::abstention(AbstainCode::A5));
        else
            object(h, Basis::Kind::AttachedPronoun);
    }
    rest_from(verdicts, c, 1, long_distance);
}

}
