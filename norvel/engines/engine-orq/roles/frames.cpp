/*
 * Cuts a clause into frames, one per phrase or single token, and gives provisional verdicts to the
 * tokens in them. The clause scan calls the frame reader at a position, which classifies the token
 * by lists, governors and readings and hands nouns to the phrase builder; the scan then resumes at
 * the end of that frame. Where the evidence is split, a frame carries a reason instead of a role.
 * A further pass collects the noun phrases at the head of a frame sequence until something blocks
 * it, using the adjective test to catch two phrases that may really be one.
 */
#include "engines/engine-orq/roles/frames.h"

#include "engines/engine-orq/roles/predicates.h"
#include "engines/engine-orq/text/token.h"

#include <algorithm>

namespace calvera::orq::roles {

namespace {

// The test for empty readings is needed because all_of is true of an empty range: a token without
// readings would otherwise count as verb and noun at once.
template <typename Pred>
bool every_reading(const std::vector<RoleToken>& tokens, std::size_t i, Pred pred)
{
    return i < tokens.size() && !tokens[i].readings.empty() && std::all_of(tokens[i].readings.begin(), tokens[i].readings.end(), pred);
}

template <typename Pred>
bool some_reading(const std::vector<RoleToken>& tokens, std::size_t i, Pred pred)
{
    return i < tokens.size() && std::any_of(tokens[i].readings.begin(), tokens[i].readings.end(), pred);
}

bool all_verbs(const std::vector<RoleToken>& tokens, std::size_t i)
{
    return every_reading(tokens, i, [](const LatticeReading& r) { return r.klass == PosClass::Verb; });
}

bool all_nominal_readings(const std::vector<RoleToken>& tokens, std::size_t i)
{
    return every_reading(tokens, i, [](const LatticeReading& r) { return is_nominal(r.klass); });
}

bool in_list(const std::vector<RoleToken>& tokens, std::size_t i, std::span<const std::string_view> list)
{
    return i < tokens.size() && text::word_in_list(tokens[i].text, list);
}

// A word without a split, or with a split that has no proclitic, matches no letter.
bool proclitic_is(const RoleToken& t, std::initializer_list<std::string_view> letters)
{
    if (!t.split || !t.split->proclitic)
        return false;
    return std::find(letters.begin(), letters.end(), *t.split->proclitic) != letters.end();
}

ChunkVerdict blocked(Reason reason)
{
    ChunkVerdict v;
    v.reason = std::move(reason);
    return v;
}

FrameRecord one_token(std::size_t i, FrameKind kind, ChunkVerdict verdict)
{
    FrameRecord f;
    f.start = f.head = i;
    f.end = i + 1;
    f.kind = kind;
    f.slots.push_back(FrameSlot{i, std::move(verdict)});
    return f;
}

// The governor is recorded twice, as the plain token index and as the pair with Jarr from which a
// certificate later takes its governor. For an attached preposition the caller passes the word's
// own index.
ChunkVerdict majrur(std::size_t governor, std::string list, bool sound)
{
    ChunkVerdict v = ChunkVerdict::certain(Role::Majrur, governor, Basis{Basis::Kind::ClosedList, std::move(list)});
    v.governed_by = std::pair{governor, GovernorKind::Jarr};
    v.path_sound = sound;
    return v;
}

std::optional<std::string> feature(const std::vector<RoleToken>& tokens, std::size_t i, FeatureExtractor f)
{
    return unanimous_feature(tokens, i, f);
}

// A clash needs a value on both sides. A feature on which the readings do not agree gives no
// evidence, so it does not rule the pair out.
bool features_clash(const std::vector<RoleToken>& tokens, std::size_t a, std::size_t b, FeatureExtractor f)
{
    const auto x = feature(tokens, a, f);
    const auto y = feature(tokens, b, f);
    return x && y && *x != *y;
}

// One adjective reading is enough, provided that the token is nominal throughout and no reading
// makes it a proper noun, demonstrative or pronoun.
bool adjective_candidate(const std::vector<RoleToken>& tokens, std::size_t n)
{
    if (!all_nominal_readings(tokens, n))
        return false;
    if (!some_reading(tokens, n, [](const LatticeReading& r) { return r.klass == PosClass::Adjective; }))
        return false;
    return !some_reading(tokens, n, [](const LatticeReading& r) {
        return r.klass == PosClass::ProperNoun || r.klass == PosClass::Demonstrative || r.klass == PosClass::Pronoun;
    });
}

// The case the typed final vowel shows (on the letter before a bare support alif, shadda aside),
// where the word's ending can show one at all.
std::optional<Case> shown_case(const std::vector<RoleToken>& tokens, std::size_t i)
{
    if (i >= tokens.size() || tokens[i].readings.empty())
        return std::nullopt;
    const auto cells = text::split_cells(tokens[i].text);
    if (cells.empty())
        return std::nullopt;
    const text::LetterCell* cell = &cells.back();
    // In كِتَابًا the last letter is a bare alif, so the ب before it is examined, and its fathatan
    // shows the accusative. A word that ends in any other alif, in a waw or in a ya shows no case
    // here.
    if (cell->letter == 0x0627 && cell->marks.empty() && cells.size() >= 2)
        cell = &cells[cells.size() - 2];
    else if (cell->letter == 0x0627 || cell->letter == 0x0648 || cell->letter == 0x064A)
        return std::nullopt;
    std::optional<Case> shown;
    // Just one case vowel may stand on the letter. With none there is no evidence, and with two
    // the marks may contradict each other, so both give nullopt.
    int vowels = 0;
    for (char32_t m : cell->marks) {
        if (m == text::kFatha || m == text::kFathatan)
            shown = Case::Accusative, ++vowels;
        else if (m == text::kDamma || m == text::kDammatan)
            shown = Case::Nominative, ++vowels;
        else if (m == text::kKasra || m == text::kKasratan)
            shown = Case::Genitive, ++vowels;
    }
    // Words in ات are left out because the sound feminine plural takes a kasra in the accusative
    // as well as in the genitive, so that vowel does not single out one case.
    if (vowels != 1 || text::lookup_skeleton(tokens[i].text).ends_with("ات") || ending_hides_case(tokens, i, final_single_mark(tokens, i)))
        return std::nullopt;
    return shown;
}

// The first test that matches decides the frame, so their order is part of the rules: closed lists
// and governors come before the readings are consulted, and the tests near the end rely on what
// the earlier ones have excluded.
FrameRecord read_frame(const std::vector<RoleToken>& tokens, const ClosedLists& closed, std::size_t i, std::size_t s, std::size_t e)
{
    const std::size_t n = tokens.size();
    const std::string& text = i < n ? tokens[i].text : std::string();
    if (is_clause_punctuation(text) || in_list(tokens, i, lists::kPreVerbParticles))
        return one_token(i, FrameKind::ParticleToken, ChunkVerdict::position_other());
    if (in_list(tokens, i, lists::kSpecialOpeners))
        return one_token(i, FrameKind::OpenerToken, ChunkVerdict::abstention(AbstainCode::A13));
    if (in_list(tokens, i, lists::kCoordinators))
        return one_token(i, FrameKind::CoordinatorToken, ChunkVerdict::position_other());
    // Every governor kind except Jarr returns from the switch, so the code after it deals with
    // prepositions alone.
    if (const auto g = governor_class(tokens, closed, i)) {
        switch (g->kind) {
        case GovernorKind::Inna:
            return one_token(i, FrameKind::InnaHead, ChunkVerdict::position_other());
        case GovernorKind::Kana:
            return one_token(i, FrameKind::KanaHead, ChunkVerdict::position_other());
        case GovernorKind::Nasb:
        case GovernorKind::Jazm:
            return one_token(i, FrameKind::ParticleToken, ChunkVerdict::position_other());
        case GovernorKind::Jarr:
            break;
        }
        const std::size_t next = i + 1;
        if (next < e && all_nominal_readings(tokens, next)) {
            FrameRecord p = nominal_phrase(tokens, next, e, FrameKind::PrepPhrase, false);
            p.slots.push_back(FrameSlot{i, ChunkVerdict::position_other()});
            // The majrur slot is added last so that it wins over an undecided slot that the phrase
            // builder may have left on the same noun. A doubtful idafa after the preposition thus
            // does not cost the noun its genitive role.
            p.slots.push_back(FrameSlot{next, majrur(i, g->name, true)});
            p.head = i;
            return p;
        }
        // At the clause end, or before a token that is not wholly nominal, the preposition stands
        // alone and nothing is marked as governed.
        return one_token(i, FrameKind::PrepPhrase, ChunkVerdict::position_other());
    }
    if (in_list(tokens, i, lists::kMultiFunctionParticles)) {
        // A negator directly before a token with verb readings alone is settled by that verb. In
        // other positions the particle keeps several functions and blocks the frame.
        if (in_list(tokens, i, lists::kNegators) && i + 1 < e && all_verbs(tokens, i + 1))
            return one_token(i, FrameKind::ParticleToken, ChunkVerdict::position_other());
        return one_token(i, FrameKind::BlockedToken, blocked(Reason::of(Reason::Kind::AmbiguousGovernor)));
    }
    if (in_list(tokens, i, lists::kNegators))
        return one_token(i, FrameKind::ParticleToken, ChunkVerdict::position_other());
    if (i < n && proclitic_is(tokens[i], {"بِ", "لِ", "كَ"})) {
        // The whole word is known too: the attached preposition may be a letter of the word itself.
        if (tokens[i].split_ok)
            return one_token(i, FrameKind::BlockedToken, ChunkVerdict::abstention(AbstainCode::A12));
        // Preposition and noun are one token here, so the phrase starts at i itself. The majrur
        // verdict is still given when some reading is not nominal, but its path is then marked as
        // not sound.
        FrameRecord p = nominal_phrase(tokens, i, e, FrameKind::PrepPhrase, false);
        p.slots.push_back(FrameSlot{i, majrur(i, "jarr_particles", all_nominal_readings(tokens, i))});
        return p;
    }
    // A word that passes this test is not framed here; it falls through and is normally read as a
    // noun phrase below.
    if (in_list(tokens, i, lists::kAlwaysMudaf) || in_list(tokens, i, lists::kDhuForms)) {
        const bool plain = all_nominal_readings(tokens, i)
            && !some_reading(tokens, i, [](const LatticeReading& r) { return r.klass == PosClass::ProperNoun; });
        if (!plain)
            return one_token(i, FrameKind::BlockedToken, ChunkVerdict::abstention(AbstainCode::A3));
    }
    // With an attached conjunction the token goes on if its readings are wholly nominal or wholly
    // verbal. No readings, or a mixture with other classes, blocks it.
    if (i < n && proclitic_is(tokens[i], {"وَ", "فَ"})) {
        const bool unread = tokens[i].readings.empty();
        const bool other_class = some_reading(tokens, i, [](const LatticeReading& r) { return !is_nominal(r.klass); }) && !all_verbs(tokens, i);
        if (unread || other_class)
            return one_token(i, FrameKind::BlockedToken, blocked(Reason::of(Reason::Kind::LongDistance)));
    }
    // This comes before the test for missing readings, so a listed adverb opens its phrase even
    // when it has none.
    if (in_list(tokens, i, lists::kZarfList))
        return nominal_phrase(tokens, i, e, FrameKind::AdverbPhrase, false);
    if (i >= n || tokens[i].readings.empty())
        return one_token(i, FrameKind::BlockedToken, blocked(Reason::of(Reason::Kind::MissingReading)));
    if (all_verbs(tokens, i))
        return one_token(i, FrameKind::VerbToken, ChunkVerdict::position_other());
    const bool verb = some_reading(tokens, i, [](const LatticeReading& r) { return r.klass == PosClass::Verb; });
    const bool nominal = some_reading(tokens, i, [](const LatticeReading& r) { return is_nominal(r.klass); });
    // A word that may be verb or noun would change the structure of the whole clause, so neither
    // is chosen; the word itself is kept in the reason.
    if (verb && nominal)
        return one_token(i, FrameKind::BlockedToken, blocked(Reason{Reason::Kind::GardenPath, tokens[i].text, AbstainCode::A6}));
    if (!all_nominal_readings(tokens, i))
        return one_token(i, FrameKind::BlockedToken, ChunkVerdict::abstention(AbstainCode::A1));
    return nominal_phrase(tokens, i, e, FrameKind::NominalPhrase, i == s);
}

}

std::vector<FrameRecord> clause_frames(const std::vector<RoleToken>& tokens, const ClosedLists& closed, std::size_t start, std::size_t end)
{
    std::vector<FrameRecord> frames;
    std::size_t i = start;
    while (i < end) {
        FrameRecord f = read_frame(tokens, closed, i, start, end);
        // The maximum guarantees progress by at least one token, so the loop ends whatever end a
        // frame reports.
        const std::size_t next = std::max(f.end, i + 1);
        frames.push_back(std::move(f));
        i = next;
    }
    return frames;
}

// Builds the phrase in two stages, first a chain of idafa pairs and then adjectives. In the chain
// h is the head of the current pair and n the word after it; g becomes the noun that the
// adjectives must match. For three nouns with two proved pairs, token 1 gets governor 0, token 2
// gets governor 1, and g ends as 2. The caller's first flag reaches idafa_check for the opening
// pair alone.
FrameRecord nominal_phrase(const std::vector<RoleToken>& tokens, std::size_t r, std::size_t e, FrameKind kind, bool first)
{
    FrameRecord f;
    f.start = f.head = r;
    f.kind = kind;
    std::size_t last = r;
    auto place = [&](std::size_t token, ChunkVerdict v) {
        f.slots.push_back(FrameSlot{token, std::move(v)});
        last = std::max(last, token);
    };

    std::size_t h = r;
    std::size_t n = r + 1;
    std::size_t g = r;
    bool first_pair = true;
    while (n < e) {
        const IdafaAnswer a = idafa_check(tokens, h, n, e, first_pair && first);
        first_pair = false;
        if (a.kind == IdafaAnswer::Kind::Idafa) {
            ChunkVerdict v = ChunkVerdict::certain(Role::MudafIlayh, h, Basis{Basis::Kind::Position, {}});
            v.path_sound = all_nominal_readings(tokens, n);
            place(n, std::move(v));
            // The chain continues when the second term can itself head an idafa and another token
            // follows. Otherwise that term becomes the noun for adjectives to match.
            if (can_head_idafa(tokens, n) && n + 1 < e) {
                h = n;
                ++n;
                continue;
            }
            g = n;
            ++n;
            break;
        }
        // The chain ends before n, so n is not part of an idafa and is offered to the adjective
        // loop instead.
        if (a.kind == IdafaAnswer::Kind::NotIdafa) {
            g = h;
            n = h + 1;
            break;
        }
        // The pair may or may not be an idafa: the phrase ends there, every word of it undecided.
        const ChunkVerdict abstain = ChunkVerdict::abstention(a.code);
        // The doubt covers n and the phrase's first word r. Second terms that earlier pairs proved
        // keep their slots: with r = 0, a proved pair 0-1 and a doubtful pair 1-2, token 1 stays
        // MudafIlayh while 0 and 2 abstain.
        f.slots.push_back(FrameSlot{n, abstain});
        std::size_t phrase_end = n + 1;
        const std::size_t m = h + 2;
        // If the doubtful word is one that takes a second term itself, the noun after it belongs
        // with it and shares its doubt. Otherwise that noun would start a new phrase and could be
        // given a role of its own.
        if ((in_list(tokens, n, lists::kAlwaysMudaf) || in_list(tokens, n, lists::kDhuForms)) && m < tokens.size() && m < e
            && all_nominal_readings(tokens, m)) {
            f.slots.push_back(FrameSlot{m, abstain});
            phrase_end = m + 1;
        }
        f.slots.push_back(FrameSlot{r, abstain});
        f.end = phrase_end;
        f.nominal_head = false;
        return f;
    }

    // Every adjective is compared with the noun g, not with the adjective before it.
    while (n < tokens.size() && n < e) {
        if (!adjective_candidate(tokens, n))
            break;
        // A value of 2 on the noun matches nothing, not even another 2; any other value must be
        // equal on both words.
        const std::uint8_t dg = definiteness(tokens, g);
        if (dg == 2 || dg != definiteness(tokens, n))
            break;
        if (features_clash(tokens, g, n, gender_text) || features_clash(tokens, g, n, number_text))
            break;
        // The governor is recorded when the adjective describes the phrase's first word. After an
        // idafa the noun g is a later one, and the field stays empty.
        ChunkVerdict v = ChunkVerdict::certain(Role::Naat, g == r ? std::optional<std::size_t>(r) : std::nullopt, Basis{Basis::Kind::Position, {}});
        place(n, std::move(v));
        ++n;
    }
    // last begins at r, so a noun with no followers ends at r + 1.
    f.end = last + 1;
    f.nominal_head = all_nominal_readings(tokens, r);
    return f;
}

// Returns the phrases gathered so far even when it stops early; a set reason tells the caller that
// the list may be incomplete.
LeadingPhrases leading_phrases(const std::vector<RoleToken>& tokens, std::span<const FrameRecord> frames)
{
    LeadingPhrases out;
    const FrameRecord* prev = nullptr;
    for (const FrameRecord& f : frames) {
        switch (f.kind) {
        case FrameKind::NominalPhrase:
            // وَالْمُعَلِّمُ is a coordinator and a noun in one word: the scan stops there as it
            // stops at a separate وَ.
            if (prev && f.start < tokens.size() && tokens[f.start].split && tokens[f.start].split->proclitic
                && (*tokens[f.start].split->proclitic == "وَ" || *tokens[f.start].split->proclitic == "فَ")) {
                out.reason = Reason::of(Reason::Kind::Coordination);
                return out;
            }
            // Two phrases that touch may be a noun and its adjective. If the last word before the
            // boundary agrees with the first word after it, the scan stops with A7. The test for
            // zero keeps prev->end - 1 from wrapping around.
            if (prev
                && (prev->kind == FrameKind::NominalPhrase || prev->kind == FrameKind::PrepPhrase || prev->kind == FrameKind::AdverbPhrase)
                && prev->end == f.head && prev->end != 0 && agrees_as_adjective(tokens, prev->end - 1, f.start)) {
                out.reason = Reason::abstain(AbstainCode::A7);
                return out;
            }
            out.phrases.push_back(f);
            break;
        // These frames add no phrase but still become prev, so a particle between two nouns
        // prevents the test for touching phrases from pairing them.
        case FrameKind::PrepPhrase:
        case FrameKind::AdverbPhrase:
        case FrameKind::ParticleToken:
            break;
        case FrameKind::CoordinatorToken:
            out.reason = Reason::of(Reason::Kind::Coordination);
            return out;
        case FrameKind::OpenerToken:
            out.reason = Reason::abstain(AbstainCode::A13);
            return out;
        case FrameKind::BlockedToken:
            // The first slot holds the blocked token's own reason, which is passed on;
            // LongDistance is the fallback.
            out.reason = !f.slots.empty() && f.slots.front().verdict.reason ? *f.slots.front().verdict.reason
                                                                            : Reason::of(Reason::Kind::LongDistance);
            return out;
        default:
            // The governors (inna, kana and the kinds no frame reader gives) and verbs open a clause
            // of their own: what follows them is not this clause's phrase.
            out.reason = Reason::of(Reason::Kind::LongDistance);
            return out;
        }
        prev = &f;
    }
    return out;
}

// Answers whether b could be an adjective of a, not whether it is one. Missing gender, number or
// case evidence leaves the answer true, whereas definiteness must be known and equal.
bool agrees_as_adjective(const std::vector<RoleToken>& tokens, std::size_t a, std::size_t b)
{
    const std::uint8_t da = definiteness(tokens, a);
    if (da == 2 || da != definiteness(tokens, b))
        return false;
    // This refuses b when its readings are entirely names, demonstratives or pronouns. It is
    // looser than adjective_candidate, where one such reading is enough to refuse.
    if (every_reading(tokens, b, [](const LatticeReading& r) {
            return r.klass == PosClass::ProperNoun || r.klass == PosClass::Demonstrative || r.klass == PosClass::Pronoun;
        }))
        return false;
    // Only an adjective or a participle (الْمُعَلِّمُ) can describe a noun; a plain noun after a noun
    // (فَتَحَ الْوَلَدُ الباب) is none.
    if (!some_reading(tokens, b, [](const LatticeReading& r) { return r.klass == PosClass::Adjective; }) && !participle_like(tokens, b))
        return false;
    // Number is compared here through number_text_inferred, while the adjective loop in
    // nominal_phrase uses number_text, so the two tests can differ on the same pair.
    if (features_clash(tokens, a, b, gender_text) || features_clash(tokens, a, b, number_text_inferred))
        return false;
    // An adjective takes its noun's case: final vowels that show two different cases prove that the
    // second word is no adjective of the first (كَتَبَ الطَّالِبُ الدَّرْسَ has a subject and an object).
    const auto ca = shown_case(tokens, a);
    const auto cb = shown_case(tokens, b);
    // A word that shows no case cannot refute the match: nominative against nothing gives true,
    // nominative against accusative gives false.
    return !(ca && cb && *ca != *cb);
}

}
