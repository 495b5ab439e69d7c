/*
 * Answers small questions about one token of an Arabic sentence, or about a pair of neighbours,
 * from the token's candidate readings, its final vowel mark and fixed word lists. Tests that ask
 * whether all or some readings share a property feed the answers on definiteness, idafa and
 * governor class, and further functions build on these to judge verb agreement and the cases a
 * letter ending allows. Definiteness and the idafa check call each other, moving one token to the
 * right each time. No result is kept between calls. Where the readings disagree, the answer is
 * usually a separate undecided value, such as 2, 255, an empty optional, an empty set or an
 * abstain code.
 */
#include "engines/engine-orq/roles/predicates.h"

#include "engines/engine-orq/text/token.h"

#include <algorithm>
#include <array>
#include <set>

namespace calvera::orq::roles {

namespace lists {
namespace {
// Leaves out the duals هذان and هاتان, which d8 has: they change form with case, so declinability
// must not report them as closed indeclinables.
constexpr std::array<std::string_view, 6> d6{"هذا", "هذه", "هؤلاء", "ذلك", "تلك", "أولئك"};
// The dual relatives اللذان and اللتان are absent for the same reason as the dual demonstratives:
// their endings vary with case.
constexpr std::array<std::string_view, 19> pr{"أنا", "نحن", "أنت", "أنتما", "أنتم", "أنتن", "هو", "هي", "هما", "هم",
                                              "هن", "الذي", "التي", "الذين", "اللاتي", "اللائي", "اللواتي", "من", "ما"};
constexpr std::array<std::string_view, 29> p29{"من", "إلى", "عن", "على", "في", "ب", "ل", "ك", "رب", "إن", "أن", "كأن", "لكن", "ليت", "لعل",
                                               "لم", "لن", "لما", "لا", "ما", "و", "ف", "ثم", "أو", "أم", "هل", "قد", "سوف", "يا"};
constexpr std::array<std::string_view, 9> sv{"قال", "قول", "قل", "اجاب", "سال", "صرح", "اعلن", "رد", "نادى"};
constexpr std::array<std::string_view, 24> tov{"ظن", "حسب", "خال", "زعم", "عد", "حجا", "هب", "علم", "راى", "وجد", "درى", "الفى",
                                               "جعل", "صير", "اتخذ", "ترك", "اعطى", "منح", "منع", "كسا", "البس", "سال", "وهب", "رد"};
constexpr std::array<std::string_view, 34> adv{"لَيْل", "نَهَار", "صَبَاح", "مَسَاء", "ظُهْر", "عَصْر", "فَجْر", "يَوْم", "غَد", "أَمْس", "عَام", "سَنَة",
                                               "شَهْر", "أُسْبُوع", "سَاعَة", "وَقْت", "حِين", "مَرَّة", "أَبَد", "دَائِم", "فَرَح", "سُرُور", "حُزْن", "خَوْف",
                                               "شَوْق", "سُرْعَة", "بُطْء", "صَبْر", "جِدّ", "طَوْع", "كَثِير", "قَلِيل", "مُبَكِّر", "مَعًا"};
constexpr std::array<std::string_view, 8> d8{"هذا", "هذه", "هذان", "هاتان", "هؤلاء", "ذلك", "تلك", "أولئك"};
// Used with two matchers: is_zarf compares the word itself, is_zarf_skeleton the skeleton. An edit
// here changes both answers, and idafa_check uses the first for the leading word and the second
// for the following one.
constexpr std::array<std::string_view, 27> zarf{"خِلَالَ", "أَمَامَ", "خَلْفَ", "بَيْنَ", "عِنْدَ", "فَوْقَ", "تَحْتَ", "قَبْلَ", "بَعْدَ",
                                                "وَرَاءَ", "حَوْلَ", "دُونَ", "لَدَى", "مَعَ", "إِزَاءَ", "حِينَ", "يَوْمَ", "لَيْلَةَ",
                                                "صَبَاحَ", "مَسَاءَ", "الْيَوْمَ", "غَدًا", "أَمْسِ", "الْآنَ", "ظُهْرَ", "عَصْرَ", "سَاعَةَ"};
constexpr std::array<std::string_view, 6> mudaf{"كُلّ", "بَعْض", "غَيْر", "ذُو", "مِثْل", "جَمِيع"};
constexpr std::array<std::string_view, 5> coord{"وَ", "فَ", "أَوْ", "ثُمَّ", "أَمْ"};
// Narrower than coord: أَوْ and أَمْ are missing, so opens_clause does not treat the word after
// them as the start of a clause.
constexpr std::array<std::string_view, 3> ccoord{"وَ", "فَ", "ثُمَّ"};
constexpr std::array<std::string_view, 4> preverb{"هَلْ", "قَدْ", "لَقَدْ", "سَوْفَ"};
constexpr std::array<std::string_view, 12> openers{"يَا", "إِنْ", "إِذَا", "لَوْ", "لَوْلَا", "مَنْ", "مَهْمَا", "كُلَّمَا", "أَيْنَمَا", "إِلَّا", "تَاللّٰهِ", "وَاللّٰهِ"};
constexpr std::array<std::string_view, 4> neg{"لَمْ", "لَنْ", "لَا", "مَا"};
constexpr std::array<std::string_view, 16> multi{"حَتَّى", "كَيْ", "إِذَنْ", "إِذًا", "أَوْ", "مَا", "لَا", "خَلَا", "عَدَا", "حَاشَا", "مُذْ", "مُنْذُ", "مَتَى", "تَ", "وَ", "فَ"};
constexpr std::array<std::string_view, 2> dhu{"ذَا", "ذِي"};
constexpr std::array<std::string_view, 9> simple{"مِنْ", "إِلَى", "عَنْ", "عَلَى", "فِي", "بِ", "لِ", "كَ", "رُبَّ"};
}
// These spans only view the constexpr arrays above, which live for the whole program. They are
// constant-initialized, so static initializers elsewhere can already read them.
const std::span<const std::string_view> kDemonstratives6{d6};
const std::span<const std::string_view> kPronounsAndRelatives{pr};
const std::span<const std::string_view> kParticles29{p29};
const std::span<const std::string_view> kSayingVerbs{sv};
const std::span<const std::string_view> kTwoObjectVerbs{tov};
const std::span<const std::string_view> kAdverbialNouns{adv};
const std::span<const std::string_view> kDemonstratives8{d8};
const std::span<const std::string_view> kZarfList{zarf};
const std::span<const std::string_view> kAlwaysMudaf{mudaf};
const std::span<const std::string_view> kCoordinators{coord};
const std::span<const std::string_view> kClauseCoordinators{ccoord};
const std::span<const std::string_view> kPreVerbParticles{preverb};
const std::span<const std::string_view> kSpecialOpeners{openers};
const std::span<const std::string_view> kNegators{neg};
const std::span<const std::string_view> kMultiFunctionParticles{multi};
const std::span<const std::string_view> kDhuForms{dhu};
const std::span<const std::string_view> kSimplePrepositions{simple};
}

namespace {

// An index past the end yields a shared empty token rather than an error, so callers may ask about
// i + 1 without a bounds check. The returned reference otherwise points into t and lasts only as
// long as that vector is left unchanged.
const RoleToken& token_at(const Tokens& t, std::size_t i)
{
    static const RoleToken empty;
    return i < t.size() ? t[i] : empty;
}

const std::vector<LatticeReading>& readings(const Tokens& t, std::size_t i) { return token_at(t, i).readings; }

// Unlike std::all_of, a token without readings gives false here, so a missing analysis never
// counts as agreement. The negated form, !every(...), is therefore true for such a token.
template <class P>
bool every(const Tokens& t, std::size_t i, P p)
{
    const auto& rs = readings(t, i);
    return !rs.empty() && std::all_of(rs.begin(), rs.end(), p);
}

// One matching reading is enough, and the predicate sees one reading at a time: conditions joined
// inside it must hold for the same reading, while two separate calls may be met by different ones.
template <class P>
bool some(const Tokens& t, std::size_t i, P p)
{
    const auto& rs = readings(t, i);
    return std::any_of(rs.begin(), rs.end(), p);
}

bool has_article(const Tokens& t, std::size_t i) { return token_at(t, i).split && token_at(t, i).split->has_article; }
bool has_tanwin(const Tokens& t, std::size_t i) { return token_at(t, i).split && token_at(t, i).split->ends_in_tanwin; }

// The ending text is looked at only for readings segmented as a sound ending, so a noun whose stem
// merely finishes in the same letters does not match.
bool sound_ending(const LatticeReading& r, std::initializer_list<std::string_view> endings)
{
    return r.segment.kind == Segment::Kind::SoundEnding && std::find(endings.begin(), endings.end(), r.segment.ending) != endings.end();
}

std::vector<char32_t> plain_letters(std::string_view text)
{
    std::vector<char32_t> out;
    for (char32_t c : text::scalars(text))
        if (!text::is_mark(c) && c != text::kTatweel)
            out.push_back(c);
    return out;
}

bool begins_with_mu(std::string_view lemma) { return text::normalize_token(lemma).starts_with("مُ"); }

bool skeleton_equals_entry(std::string_view text, std::span<const std::string_view> list)
{
    return text::skeleton_in_list(text, list);
}

// In these codes the last value means absent or unrecognized: 2 for gender and voice, 255 for
// person, number and tense, where 2 is already a real value. verb_summary reuses the same value
// for readings that differ.
std::uint8_t gender_code(std::string_view g) { return g == "masculine" ? 0 : g == "feminine" ? 1 : 2; }
std::uint8_t voice_code(std::string_view v) { return v == "active" ? 0 : v == "passive" ? 1 : 2; }
std::uint8_t person_code(std::string_view p) { return p == "1" ? 1 : p == "2" ? 2 : p == "3" ? 3 : 255; }
std::uint8_t number_code(std::string_view n) { return n == "singular" ? 0 : n == "dual" ? 1 : n == "plural" ? 2 : 255; }
// The pack calls the imperfect "present".
std::uint8_t tense_code(std::string_view t) { return t == "past" ? 0 : (t == "present" || t == "imperfect") ? 1 : t == "imperative" ? 2 : 255; }

bool is_imperfect_verb(const LatticeReading& r) { return r.klass == PosClass::Verb && tense_code(r.tense) == 1; }

}

bool is_clause_punctuation(std::string_view text)
{
    return text == "." || text == "!" || text == ":" || text == "?" || text == "؟" || text == "،" || text == "؛";
}

std::optional<GovernorKind> subjunctive_or_jussive_particle(std::string_view word)
{
    const std::string n = text::normalize_token(word);
    // The normalized لن is accepted with or without its fatha, but لم below needs the fatha: a
    // normalized form with no mark at all gives no answer there.
    if (n == "لن" || n == "لَن")
        return GovernorKind::Nasb;
    if (n == "لَم")
        return GovernorKind::Jazm;
    return std::nullopt;
}

Declinability declinability(const Tokens& t, std::size_t i)
{
    const auto& rs = readings(t, i);
    // All readings must share one class before the first reading may stand for the token in the
    // tests below.
    if (rs.empty() || std::any_of(rs.begin(), rs.end(), [&](const auto& r) { return r.klass != rs.front().klass; }))
        return Declinability::Undecided;
    const std::string& text = token_at(t, i).text;
    const PosClass c = rs.front().klass;
    if ((c == PosClass::Demonstrative && skeleton_equals_entry(text, lists::kDemonstratives6))
        || (c == PosClass::Pronoun && skeleton_equals_entry(text, lists::kPronounsAndRelatives))
        || (c == PosClass::Particle && skeleton_equals_entry(text, lists::kParticles29)))
        return Declinability::ClosedIndeclinable;
    const bool nominal = c == PosClass::Noun || c == PosClass::Adjective || c == PosClass::ProperNoun || c == PosClass::Numeral;
    // Every reading has to be exactly triptote or diptote. A single reading with another
    // declension, or with none recorded, leaves the word undecided rather than indeclinable.
    if (nominal && std::all_of(rs.begin(), rs.end(), [](const auto& r) { return r.declension == "triptote" || r.declension == "diptote"; }))
        return Declinability::Declinable;
    return Declinability::Undecided;
}

bool is_saying_verb(const Tokens& t, std::size_t i)
{
    return some(t, i, [](const LatticeReading& r) { return text::skeleton_in_list(r.lemma, lists::kSayingVerbs); });
}

bool is_two_object_verb(const Tokens& t, std::size_t i)
{
    // Either source suffices: a reading that records two objects in its transitivity, or a lemma
    // on the list. As one reading is enough, the answer means the verb may take two objects, not
    // that it must.
    return some(t, i, [](const LatticeReading& r) { return r.transitivity.contains(2) || text::skeleton_in_list(r.lemma, lists::kTwoObjectVerbs); });
}

bool is_adverbial_noun(const Tokens& t, std::size_t i)
{
    // A plural reading is passed over even when its lemma is listed, while a reading with no
    // number recorded still counts.
    return some(t, i, [](const LatticeReading& r) { return r.number != "plural" && text::skeleton_in_list(r.lemma, lists::kAdverbialNouns); });
}

bool is_demonstrative(const Tokens& t, std::size_t i) { return text::skeleton_in_list(token_at(t, i).text, lists::kDemonstratives8); }
bool is_zarf(const Tokens& t, std::size_t i) { return text::word_in_list(token_at(t, i).text, lists::kZarfList); }
bool is_zarf_skeleton(const Tokens& t, std::size_t i) { return text::skeleton_in_list(token_at(t, i).text, lists::kZarfList); }

std::optional<std::string> gender_text(const LatticeReading& r)
{
    if (r.gender == "masculine")
        return "Masculine";
    if (r.gender == "feminine")
        return "Feminine";
    return std::nullopt;
}

std::optional<std::string> number_text(const LatticeReading& r)
{
    if (r.number == "singular")
        return "Singular";
    if (r.number == "dual")
        return "Dual";
    if (r.number == "plural")
        return "Plural";
    return std::nullopt;
}

std::optional<std::string> number_text_inferred(const LatticeReading& r)
{
    if (auto n = number_text(r))
        return n;
    const auto k = r.segment.kind;
    // A noun or adjective with no number recorded is taken as singular only when its segmentation
    // shows no number ending. A sound ending is left out of the list because it marks a dual or
    // plural, and guessing singular there would be wrong.
    if ((r.klass == PosClass::Noun || r.klass == PosClass::Adjective)
        && (k == Segment::Kind::Whole || k == Segment::Kind::Article || k == Segment::Kind::NounPronoun || k == Segment::Kind::SupportAlif))
        return "Singular";
    return std::nullopt;
}

std::optional<char32_t> final_single_mark(const Tokens& t, std::size_t i)
{
    const auto cells = text::split_cells(token_at(t, i).text);
    if (cells.empty())
        return std::nullopt;
    // Tanwin al-fath sits on the letter before the alif that carries it (خَالِدًا), not on the alif.
    if (cells.size() >= 2 && cells.back().letter == 0x0627 && cells.back().marks.empty()) {
        // For خَالِدًا the last cell is a bare alif and the one before it carries fathatan alone,
        // so fathatan is returned. Without this step the bare alif would report no mark and the
        // accusative would be lost.
        const auto& before = cells[cells.size() - 2].marks;
        if (before.size() == 1 && before.front() == text::kFathatan)
            return text::kFathatan;
    }
    // Exactly one mark is required. A last letter with no mark, or with two, gives no answer, and
    // callers then treat the ending as unmarked.
    if (cells.back().marks.size() != 1)
        return std::nullopt;
    return cells.back().marks.front();
}

// Returns 0 for indefinite, 1 for definite and 2 for undecided. The tests run from the surest sign
// to the weakest, and the first that applies decides: article, class, attached pronoun, tanwin,
// sound ending, then the idafa with the next word.
std::uint8_t definiteness(const Tokens& t, std::size_t i)
{
    const auto& rs = readings(t, i);
    if (rs.empty())
        return 2;
    if (has_article(t, i))
        return 1;
    if (every(t, i, [](const auto& r) { return r.klass == PosClass::ProperNoun || r.klass == PosClass::Demonstrative || r.klass == PosClass::Pronoun; }))
        return 1;
    if (every(t, i, [](const auto& r) { return r.pronoun.has_value(); }))
        return 1;
    // Tanwin marks a common noun as indefinite, but a name may carry it and stay definite, as
    // مُحَمَّدٌ does. One proper-noun reading is thus enough to turn 0 into 2.
    if (has_tanwin(t, i))
        return some(t, i, [](const auto& r) { return r.klass == PosClass::ProperNoun; }) ? 2 : 0;
    // A dual or sound plural keeps its nun only outside the construct state, and the nun stands where
    // a singular has its tanwin: مُجْتَهِدُونَ is as indefinite as مُجْتَهِدٌ.
    if (every(t, i, [](const auto& r) {
            return (r.klass == PosClass::Noun || r.klass == PosClass::Adjective) && !r.pronoun.has_value() && sound_ending(r, {"ون", "ين", "ان"});
        }))
        return 0;
    // idafa_check asks for the definiteness of i + 1, which may ask about i + 2, so a run of
    // possible heads is resolved from its right end. The recursion stops at the last token because
    // of the bound tested here. A refused idafa and an abstention both leave the word undecided.
    if (can_head_idafa(t, i) && i + 1 < t.size())
        return idafa_check(t, i, i + 1, t.size(), false).kind == IdafaAnswer::Kind::Idafa ? 1 : 2;
    return 2;
}

std::optional<std::string> unanimous_feature(const Tokens& t, std::size_t i, FeatureExtractor f)
{
    // Readings without a value are ignored rather than counted as dissent: Masculine, none,
    // Masculine gives Masculine, while Masculine, Feminine gives nothing. subject_number is
    // stricter and gives up on one missing value.
    std::set<std::string> seen;
    for (const auto& r : readings(t, i))
        if (auto v = f(r))
            seen.insert(*v);
    return seen.size() == 1 ? std::optional<std::string>(*seen.begin()) : std::nullopt;
}

std::optional<VerbSummary> verb_summary(const Tokens& t, std::size_t i)
{
    const auto& rs = readings(t, i);
    // One reading outside the verb class withholds the whole summary, so callers that get one know
    // the token is a verb in every reading.
    if (rs.empty() || std::any_of(rs.begin(), rs.end(), [](const auto& r) { return r.klass != PosClass::Verb; }))
        return std::nullopt;
    VerbSummary s;
    // The suffix is filled only when every reading is split into verb affixes and all name the
    // same suffix. A present but empty suffix thus means agreed to have none, whereas a missing
    // one means not known.
    const bool all_affixes = std::all_of(rs.begin(), rs.end(), [](const auto& r) { return r.segment.kind == Segment::Kind::VerbAffixes; });
    if (all_affixes && std::all_of(rs.begin(), rs.end(), [&](const auto& r) { return r.segment.suffix == rs.front().segment.suffix; }))
        s.suffix = rs.front().segment.suffix;
    s.all_object_pronoun = all_affixes && std::all_of(rs.begin(), rs.end(), [](const auto& r) { return r.segment.object_pronoun; });
    // Each feature is merged on its own, so a dispute over gender does not spoil person or tense.
    // Readings coded 0 and 2 for gender differ and give 2, the same value as when none records a
    // gender: callers cannot tell disputed from absent.
    auto common = [&](auto code, std::uint8_t none, std::uint8_t differ) {
        const std::uint8_t first = code(rs.front());
        for (const auto& r : rs)
            if (code(r) != first)
                return differ;
        return first == none ? differ : first;
    };
    s.gender = common([](const LatticeReading& r) { return gender_code(r.gender); }, 2, 2);
    s.voice = common([](const LatticeReading& r) { return voice_code(r.voice); }, 2, 2);
    s.person = common([](const LatticeReading& r) { return person_code(r.person); }, 255, 255);
    s.number = common([](const LatticeReading& r) { return number_code(r.number); }, 255, 255);
    s.tense = common([](const LatticeReading& r) { return tense_code(r.tense); }, 255, 255);
    return s;
}

// True when the final mark cannot be trusted to show case under at least one reading. A token
// without readings gives false, so that answer alone does not prove the case is visible.
bool ending_hides_case(const Tokens& t, std::size_t i, std::optional<char32_t> final_mark)
{
    const bool article = has_article(t, i);
    return some(t, i, [&](const LatticeReading& r) {
        const auto& d = r.declension;
        if (d.find("maqsur") != std::string::npos || d.find("manqus") != std::string::npos || d.find("defective") != std::string::npos
            || d.find("indeclinable") != std::string::npos || d.find("sound-f-plural") != std::string::npos)
            return true;
        // A diptote without the article takes fatha in the genitive as well as the accusative, so
        // the mark fits two cases. With the article it takes kasra in the genitive and the doubt
        // is gone.
        if (d.find("diptote") != std::string::npos && final_mark == text::kFatha && !article)
            return true;
        // Duals and sound plurals show case in the letters before the nun, and the mark on the nun
        // stays the same in every case.
        if (r.segment.kind == Segment::Kind::SoundEnding)
            return true;
        return !(r.klass == PosClass::Noun || r.klass == PosClass::Adjective || r.klass == PosClass::ProperNoun || r.klass == PosClass::Numeral);
    });
}

bool participle_like(const Tokens& t, std::size_t i)
{
    return some(t, i, [](const LatticeReading& r) {
        if (begins_with_mu(r.lemma))
            return true;
        const auto l = plain_letters(r.lemma);
        // Matches the pattern of كَاتِب: its letters without marks are ك ا ت ب, four in all with
        // alif second. It tests shape only, so any other four-letter lemma with alif second passes
        // too.
        return l.size() == 4 && l[1] == 0x0627;
    });
}

bool participle_plural(const Tokens& t, std::size_t i)
{
    const auto& rs = readings(t, i);
    if (rs.empty())
        return false;
    for (const auto& r : rs) {
        // Readings that are not sound plurals are skipped, not refused. The function therefore
        // returns true unless a plural reading contradicts it, and a dual in ان passes untouched,
        // which letter_ending_cases relies on.
        if (!sound_ending(r, {"و", "ي", "ون", "ين"}) || r.number != "plural")
            continue;
        const auto l = plain_letters(r.lemma);
        const bool mu = begins_with_mu(r.lemma);
        // A lemma of fewer than four letters, such as سَنَة, fails at once. With four letters it
        // needs alif in second or third place or an initial مُ, so مُسْلِم passes; with more than
        // four, as in مُجْتَهِد, only the initial مُ will do.
        if (l.size() < 4)
            return false;
        if (l.size() == 4 && l[1] != 0x0627 && l[2] != 0x0627 && !mu)
            return false;
        if (l.size() > 4 && !mu)
            return false;
    }
    return true;
}

bool has_pronoun_or_ending(const Tokens& t, std::size_t i)
{
    return some(t, i, [](const LatticeReading& r) {
        return r.pronoun || r.segment.kind == Segment::Kind::NounPronoun || r.segment.kind == Segment::Kind::SoundEnding;
    });
}

bool has_verb_and_nominal(const Tokens& t, std::size_t i)
{
    return some(t, i, [](const auto& r) { return r.klass == PosClass::Verb; }) && some(t, i, [](const auto& r) { return is_nominal(r.klass); });
}

bool all_noun_or_proper(const Tokens& t, std::size_t i)
{
    return every(t, i, [](const auto& r) { return r.klass == PosClass::Noun || r.klass == PosClass::ProperNoun; });
}

// The two-letter endings still have their nun, which a dual or sound plural drops as the first
// term of an idafa. all_construct_endings covers the one-letter forms left after the drop.
bool all_two_letter_endings(const Tokens& t, std::size_t i)
{
    return every(t, i, [](const LatticeReading& r) { return r.segment.kind == Segment::Kind::SoundEnding && text::scalars(r.segment.ending).size() == 2; });
}

bool all_nominative_endings(const Tokens& t, std::size_t i)
{
    return every(t, i, [](const LatticeReading& r) { return sound_ending(r, {"ا", "و", "ان", "ون"}); });
}

bool all_waw_endings(const Tokens& t, std::size_t i)
{
    return every(t, i, [](const LatticeReading& r) { return sound_ending(r, {"و", "ون"}); });
}

bool all_construct_endings(const Tokens& t, std::size_t i)
{
    return every(t, i, [](const LatticeReading& r) { return r.klass == PosClass::Noun && sound_ending(r, {"ا", "ي", "و"}); });
}

bool all_plain_nouns(const Tokens& t, std::size_t i)
{
    return every(t, i, [](const LatticeReading& r) {
        if (r.klass != PosClass::Noun && r.klass != PosClass::Numeral)
            return false;
        // A diptote has no tanwin even outside an idafa, so its bare final vowel says nothing
        // about a construct. idafa_check deals with it separately.
        if (r.declension == "diptote")
            return false;
        return r.segment.kind != Segment::Kind::SoundEnding || text::scalars(r.segment.ending).size() != 2;
    });
}

bool all_bare_third_singular_verbs(const Tokens& t, std::size_t i)
{
    return every(t, i, [](const LatticeReading& r) {
        if (r.klass != PosClass::Verb || r.person != "3" || !(r.number == "singular" || r.number.empty()))
            return false;
        // An affixed form still counts as bare when neither a suffix nor an object pronoun follows
        // the stem. A missing number is accepted as singular, but a missing person is not.
        return r.segment.kind == Segment::Kind::Whole
            || (r.segment.kind == Segment::Kind::VerbAffixes && r.segment.suffix.empty() && !r.segment.object_pronoun);
    });
}

bool all_nominal(const Tokens& t, std::size_t i)
{
    return every(t, i, [](const auto& r) { return is_nominal(r.klass); });
}

// ---- idafa ----

bool opens_clause(const Tokens& t, std::size_t i)
{
    if (i == 0)
        return true;
    const std::string& prev = token_at(t, i - 1).text;
    return text::word_in_list(prev, lists::kClauseCoordinators) || is_clause_punctuation(prev);
}

std::optional<Case> case_by_final_mark(const Tokens& t, std::size_t i)
{
    // The letter endings must be tested before the mark: مُسْلِمُونَ ends in a fatha that belongs
    // to the nun and would otherwise read as accusative. ي and ين serve both accusative and
    // genitive, so they give no case.
    if (all_nominative_endings(t, i))
        return Case::Nominative;
    // This exit needs every reading to have the ending. If only some do, the final mark below
    // decides.
    if (every(t, i, [](const LatticeReading& r) { return sound_ending(r, {"ي", "ين"}); }))
        return std::nullopt;
    const auto m = final_single_mark(t, i);
    if (m == text::kFathatan || m == text::kFatha)
        return Case::Accusative;
    if (m == text::kDammatan || m == text::kDamma)
        return Case::Nominative;
    if (m == text::kKasratan || m == text::kKasra)
        return Case::Genitive;
    return std::nullopt;
}

bool genitive_cue(const Tokens& t, std::size_t i)
{
    const auto m = final_single_mark(t, i);
    // Only a plain kasra counts as a mark here, and idafa_check tests for kasratan by itself. The
    // endings ي and ين are accusative as well, so this is a cue to weigh with other signs, not a
    // proof of the genitive.
    return m == text::kKasra || every(t, i, [](const LatticeReading& r) { return sound_ending(r, {"ي", "ين"}); });
}

// True when some reading is a name and nothing on the word points to the genitive. idafa_check
// uses it to hold back: such a name may be a sentence part of its own rather than the possessor of
// the noun before it.
bool may_be_proper_noun(const Tokens& t, std::size_t i)
{
    if (has_article(t, i) || every(t, i, [](const auto& r) { return r.pronoun.has_value(); }))
        return false;
    return some(t, i, [](const auto& r) { return r.klass == PosClass::ProperNoun; }) && final_single_mark(t, i) != text::kKasra
        && !every(t, i, [](const LatticeReading& r) { return sound_ending(r, {"ي", "ين"}); });
}

bool can_head_idafa(const Tokens& t, std::size_t i)
{
    // The first term of an idafa takes no article, no tanwin and no attached pronoun, so any of
    // these rules the word out before its class is considered.
    if (has_article(t, i) || has_tanwin(t, i) || every(t, i, [](const auto& r) { return r.pronoun.has_value(); }))
        return false;
    return text::word_in_list(token_at(t, i).text, lists::kAlwaysMudaf) || all_plain_nouns(t, i) || all_construct_endings(t, i);
}

namespace {

// The abstain code has meaning only with Kind::Abstain. The other two answers put A1 there merely
// to fill the field, so read the kind first.
IdafaAnswer not_idafa() { return {IdafaAnswer::Kind::NotIdafa, AbstainCode::A1}; }
IdafaAnswer idafa() { return {IdafaAnswer::Kind::Idafa, AbstainCode::A1}; }
IdafaAnswer abstain(AbstainCode c) { return {IdafaAnswer::Kind::Abstain, c}; }

bool short_vowel(std::optional<char32_t> m) { return m == text::kFatha || m == text::kDamma || m == text::kKasra; }

bool ends_in_bare_at(std::string_view text)
{
    const auto s = text::scalars(text);
    // The taa has to be the very last scalar: مُعَلِّمَات passes, while مُعَلِّمَاتُ ends in the
    // damma and does not.
    return s.size() >= 2 && s[s.size() - 2] == 0x0627 && s.back() == 0x062A;
}

}

// Decides whether the words at f and s form an idafa, looking no further than limit for the words
// after s. First s is vetted, then an adverbial f is handled, then an f that could be a head, and
// last an f with article or tanwin. That last route opens only when o is set; definiteness passes
// false, idafa_status passes whether f opens a clause.
IdafaAnswer idafa_check(const Tokens& t, std::size_t f, std::size_t s, std::size_t limit, bool o)
{
    if (s >= limit || s >= t.size() || readings(t, s).empty())
        return not_idafa();
    if (!all_nominal(t, s))
        return not_idafa();
    if (is_zarf_skeleton(t, s) || (t[s].split && t[s].split->proclitic) || readings(t, f).empty())
        return not_idafa();
    // This lookup does not know about limit: definiteness may examine words up to the end of the
    // token vector.
    const std::uint8_t d = definiteness(t, s);
    const bool z = is_zarf(t, f);
    const std::size_t n = s + 1;
    // An adverbial first word is never confirmed as an idafa. It abstains when the next word is
    // definite or is itself followed by a nominal, and otherwise answers no.
    if (z) {
        if (d == 1)
            return abstain(AbstainCode::A20);
        if (n >= limit || n >= t.size())
            return not_idafa();
        return all_nominal(t, n) ? abstain(AbstainCode::A20) : not_idafa();
    }
    const bool f_marked = has_article(t, f) || has_tanwin(t, f);
    if (!f_marked) {
        const bool f_pronoun = every(t, f, [](const auto& r) { return r.pronoun.has_value(); });
        const bool always_mudaf = text::word_in_list(token_at(t, f).text, lists::kAlwaysMudaf);
        if (!f_pronoun && (always_mudaf || all_plain_nouns(t, f) || all_construct_endings(t, f))) {
            // A visible short vowel with no tanwin is the strongest sign of a construct, since an
            // indefinite noun standing alone would show tanwin. Without it the branches below
            // become more cautious.
            const bool shrt = short_vowel(final_single_mark(t, f));
            // A chain means that s could itself head an idafa with the word after it. If s is not
            // known to be definite, a chain is accepted only when f shows its short vowel.
            const bool chain = n < limit && n < t.size() && can_head_idafa(t, s) && all_nominal(t, n);
            if (d == 1 && !shrt && may_be_proper_noun(t, s))
                return abstain(AbstainCode::A15);
            if (chain && d != 1 && !shrt)
                return abstain(AbstainCode::A7);
            // With no chain and no definite second word, the evidence must come from elsewhere:
            // from f being a word that is always a first term, or from the case marks of the pair.
            if (!chain && d != 1) {
                if (always_mudaf && shrt)
                    return idafa();
                if (always_mudaf && !shrt && d == 0)
                    return abstain(AbstainCode::A7);
                // A typed short vowel without tanwin on a plain noun and a kasra on the word after it:
                // had the first word lost only its tanwin, an adjective after it would share its case
                // (ثَلَاثَةُ رِجَالٍ, خَمْسَةَ كُتُبٍ). A genitive first word leaves a genitive adjective open.
                if (shrt && final_single_mark(t, s) == text::kKasratan
                    && (case_by_final_mark(t, f) != Case::Genitive || !some(t, s, [](const auto& r) { return r.klass == PosClass::Adjective; })))
                    return idafa();
                return not_idafa();
            }
            // Left here are a definite second word and a chain whose head shows a short vowel. For
            // كِتَابُ الرَّجُلِ, f ends in damma and s has the article, so d is 1, the name test
            // fails and the answer is idafa.
            return idafa();
        }
        // Names and diptotes lack tanwin for reasons of their own, so a definite word after them
        // is left open. A word that is a name in every reading falls through and ends as not an
        // idafa, because the last route requires an article or tanwin.
        const bool some_without = some(t, f, [](const auto& r) { return !r.pronoun.has_value(); });
        const bool proper_or_diptote = some(t, f, [](const auto& r) { return r.klass == PosClass::ProperNoun || r.declension == "diptote"; });
        if (some_without && proper_or_diptote) {
            if (!every(t, f, [](const auto& r) { return r.klass == PosClass::ProperNoun; }))
                return d == 1 ? abstain(AbstainCode::A15) : not_idafa();
        }
    }
    // Counts only definiteness visible on s itself. The value d is not used because it can also
    // come from an idafa that s forms with a later word.
    const bool sdef = has_article(t, s) || every(t, s, [](const auto& r) { return r.pronoun.has_value(); })
        || every(t, s, [](const auto& r) { return r.klass == PosClass::ProperNoun; });
    const auto fc = case_by_final_mark(t, f);
    // An article or tanwin normally excludes a construct. Here f is nominative or accusative while
    // s has a genitive cue, so s cannot be an adjective or apposition sharing the case of f, and
    // the pair is taken as an idafa unless one of the doubts below applies.
    if (o && f_marked && every(t, f, [](const auto& r) { return r.klass == PosClass::Noun; }) && sdef && all_noun_or_proper(t, s)
        && genitive_cue(t, s) && (fc == Case::Nominative || fc == Case::Accusative)) {
        // One possible verb reading between s and limit is enough to abstain, as the two nouns may
        // then belong to different parts of a larger clause.
        for (std::size_t k = n; k < limit && k < t.size(); ++k)
            if (some(t, k, [](const auto& r) { return r.klass == PosClass::Verb; }))
                return abstain(AbstainCode::A22);
        const auto sound = [](const LatticeReading& r) { return r.segment.kind == Segment::Kind::SoundEnding; };
        if (some(t, f, sound) || some(t, s, sound))
            return abstain(AbstainCode::A22);
        if (ends_in_bare_at(token_at(t, f).text) || ends_in_bare_at(token_at(t, s).text))
            return abstain(AbstainCode::A22);
        return idafa();
    }
    return not_idafa();
}

namespace {

// 1 when the token is wholly verb or wholly particle, 2 when its readings mix; none when all nominal.
std::optional<std::uint8_t> non_nominal_status(const Tokens& t, std::size_t i)
{
    if (all_nominal(t, i))
        return std::nullopt;
    // A mix of verb and particle readings gives 2, although neither could be nominal, and so does
    // a token without readings.
    const bool verbs = every(t, i, [](const auto& r) { return r.klass == PosClass::Verb; });
    const bool particles = every(t, i, [](const auto& r) { return r.klass == PosClass::Particle; });
    return verbs || particles ? 1 : 2;
}

}

// Returns 0 for an idafa with the next word, 1 for none and 2 for undecided. The scale is not that
// of definiteness, where 1 is the positive answer and 0 the negative.
std::uint8_t idafa_status(const Tokens& t, std::size_t i)
{
    if (i >= t.size() || readings(t, i).empty())
        return 2;
    if (auto s = non_nominal_status(t, i))
        return *s;
    if (i + 1 >= t.size())
        return 1;
    const std::size_t s = i + 1;
    if (readings(t, s).empty())
        return 2;
    if (auto st = non_nominal_status(t, s))
        return *st;
    if (text::word_in_list(t[s].text, lists::kCoordinators))
        return 1;
    // The whole sentence is the limit here, so a verb far to the right can still cause an
    // abstention.
    const IdafaAnswer a = idafa_check(t, i, s, t.size(), opens_clause(t, i));
    if (a.kind == IdafaAnswer::Kind::Idafa)
        return 0;
    if (a.kind == IdafaAnswer::Kind::Abstain)
        return 2;
    if (every(t, i, [](const auto& r) { return r.pronoun.has_value(); }))
        return 1;
    const std::uint8_t d = definiteness(t, s);
    const bool split = t[i].split.has_value();
    const bool art = has_article(t, i), tan = has_tanwin(t, i);
    // A refusal from idafa_check is final only when the next word is indefinite and this one has
    // an article or tanwin: الْكِتَابُ جَدِيدٌ gives 1. In other cases the refusal is weaker, and
    // it stands only if the pair is confirmed as a false idafa; anything else is 2.
    if (!split || (!tan && (d != 0 || !art)) || (tan && d != 0))
        return false_idafa(t, i) == 0 ? 1 : 2;
    return 1;
}

// Uses the scale of idafa_status: 0 for an adjective in a false idafa with the next noun, 1 for
// not, 2 for undecided. Without an adjective reading it answers 1 before looking at the next word.
std::uint8_t false_idafa(const Tokens& t, std::size_t i)
{
    if (i >= t.size() || readings(t, i).empty())
        return 2;
    if (auto s = non_nominal_status(t, i))
        return *s;
    if (!some(t, i, [](const auto& r) { return r.klass == PosClass::Adjective; }))
        return 1;
    if (i + 1 >= t.size())
        return 1;
    const std::size_t s = i + 1;
    if (readings(t, s).empty())
        return 2;
    if (auto st = non_nominal_status(t, s))
        return *st;
    const bool all_adjective = every(t, i, [](const auto& r) { return r.klass == PosClass::Adjective; });
    // A verdict needs the article on both words and an adjective in every reading. Participle
    // shapes are held back as undecided.
    if (!(all_adjective && has_article(t, i) && has_article(t, s) && !participle_like(t, i)))
        return 2;
    // In الْحَسَنُ الْوَجْهِ the first word is nominative and the second ends in kasra. An
    // adjective following the first would share its case, so the mismatch shows a false idafa and
    // gives 0.
    const auto c = case_by_final_mark(t, i);
    if (genitive_cue(t, s) && (c == Case::Nominative || c == Case::Accusative))
        return 0;
    // Equal final marks fit two words that simply agree, hence 1. Different marks without the
    // genitive pattern above prove nothing.
    const auto ms = final_single_mark(t, s), mt = final_single_mark(t, i);
    if (!ms || !mt)
        return 2;
    return *ms == *mt ? 1 : 2;
}

// ---- governor class ----

std::optional<GovernorClass> governor_class(const Tokens& t, const ClosedLists& closed, std::size_t i)
{
    const std::string& word = token_at(t, i).text;
    const std::string n = text::normalize_token(word);
    // With the nun unmarked the word fits more than one governor: أن may be أَنْ before a verb or
    // أَنَّ before a noun. No class is given, whatever follows.
    if (n == "أن" || n == "إن" || n == "ان" || n == "أَن" || n == "إِن")
        return std::nullopt;
    // Words with several grammatical functions are refused before the closed lists are consulted,
    // so adding a word to that list switches off its class here.
    if (text::word_in_list(word, lists::kMultiFunctionParticles))
        return std::nullopt;
    std::vector<GovernorClass> found;
    // At the last token i + 1 has no readings, so both flags are false and the rules that depend
    // on the next word do not fire.
    const bool next_nominal = all_nominal(t, i + 1);
    const bool next_imperfect = every(t, i + 1, is_imperfect_verb);
    static constexpr std::array<std::string_view, 1> li{"لِ"};
    if (class_contains(closed, "prep-simple", word)) {
        if (text::word_in_list(word, lists::kSimplePrepositions)) {
            // لِ also stands before verbs, so it counts as a preposition only when a nominal
            // follows. The other simple prepositions need no such support.
            if (!text::word_in_list(word, li) || next_nominal)
                found.push_back({"jarr_particles", GovernorKind::Jarr, false});
        } else {
            const auto s = text::scalars(word);
            // A word typed with no marks is matched by letters alone, as من against مِنْ. That is
            // weaker evidence, so it also needs a nonzero hint and a nominal after it, and
            // one-letter words are excluded.
            if (std::none_of(s.begin(), s.end(), text::is_mark)) {
                const auto letters = plain_letters(word);
                const bool listed = letters.size() >= 2 && std::any_of(lists::kSimplePrepositions.begin(), lists::kSimplePrepositions.end(),
                                                                       [&](std::string_view e) { return plain_letters(e) == letters; });
                if (listed && token_at(t, i).hint != 0 && next_nominal)
                    found.push_back({"jarr_particles", GovernorKind::Jarr, false});
            }
        }
    }
    if (class_contains(closed, "inna", word)) {
        found.push_back({"inna_sisters", GovernorKind::Inna, false});
    } else if (word.size() >= 4) {
        static constexpr std::array<std::string_view, 14> endings{"هُ", "هَا", "هُمَا", "هُمْ", "هُنَّ", "كَ", "كِ", "كُمَا", "كُمْ", "كُنَّ", "نِي", "نَا", "نِيَ", "يَ"};
        // Strips one attached pronoun and looks up the rest: إِنَّهُ without هُ leaves إِنَّ. The
        // search stops at the first ending that fits, even if the remainder is not listed, so نِيَ
        // must stay ahead of يَ, which would also match it.
        for (std::string_view e : endings) {
            if (word.size() >= e.size() && std::string_view(word).ends_with(e)) {
                if (class_contains(closed, "inna", std::string_view(word).substr(0, word.size() - e.size())))
                    found.push_back({"inna_sisters", GovernorKind::Inna, true});
                break;
            }
        }
    }
    if (class_contains(closed, "kana", word)) {
        found.push_back({"kana_sisters", GovernorKind::Kana, false});
    } else if (auto particle = particle_before(closed, word)) {
        // Such a word counts only when its own particle or one of the negators stands directly
        // before it. Otherwise nothing is added, and the lemma test below is not tried either.
        if (i > 0) {
            const std::array<std::string_view, 1> one{*particle};
            const std::string& prev = t[i - 1].text;
            if (text::word_in_list(prev, one) || text::word_in_list(prev, lists::kNegators))
                found.push_back({"kana_sisters", GovernorKind::Kana, false});
        }
    } else if (every(t, i, [&](const LatticeReading& r) { return r.klass == PosClass::Verb && class_contains_skeleton(closed, "kana", r.lemma); })) {
        // Records whether the verb already contains its subject: first and second person do, and
        // so do the listed suffixes, as وا in كَانُوا. When the readings disagree on person, the
        // suffix alone decides.
        bool attached = false;
        if (auto v = verb_summary(t, i)) {
            if (v->person == 1 || v->person == 2)
                attached = true;
            else if (v->suffix)
                for (std::string_view s : {"ا", "ن", "وا", "تا", "ون", "ان"})
                    attached = attached || *v->suffix == s;
        }
        found.push_back({"kana_sisters", GovernorKind::Kana, attached});
    }
    static constexpr std::array<std::string_view, 2> lan_an{"لَنْ", "أَنْ"};
    static constexpr std::array<std::string_view, 1> an{"أَنْ"};
    if (class_contains(closed, "sub", word) && text::word_in_list(word, lan_an)) {
        if (next_imperfect || !text::word_in_list(word, an))
            found.push_back({"nasb_particles", GovernorKind::Nasb, false});
    }
    static constexpr std::array<std::string_view, 2> lam{"لَمْ", "لَمَّا"};
    if (class_contains(closed, "jus", word) && text::word_in_list(word, lam))
        found.push_back({"jazm_particles", GovernorKind::Jazm, false});
    if (auto k = subjunctive_or_jussive_particle(word); k && next_imperfect)
        found.push_back({*k == GovernorKind::Nasb ? "nasb_particles" : "jazm_particles", *k, false});
    // The blocks above add candidates independently and none outranks another, so a class is
    // returned only when exactly one was collected.
    if (found.size() != 1)
        return std::nullopt;
    return found.front();
}

// ---- verb-subject agreement ----

std::optional<std::string> subject_number(const Tokens& t, std::size_t i)
{
    const auto& rs = readings(t, i);
    if (rs.empty())
        return std::nullopt;
    std::optional<std::string> common;
    for (const auto& r : rs) {
        // A reading whose number is neither recorded nor inferable voids the answer, as does a
        // disagreement. The loop runs at least once and either returns or sets common, so it holds
        // a value afterwards.
        auto n = number_text_inferred(r);
        if (!n || (common && *common != *n))
            return std::nullopt;
        common = n;
    }
    if (*common == "Singular")
        return "singular";
    return *common == "Dual" ? "dual" : "plural";
}

std::optional<std::string> subject_gender(const Tokens& t, std::size_t i)
{
    const auto& rs = readings(t, i);
    // The first reading has to name a gender; later ones may omit it but must not contradict it.
    // The order of the readings therefore matters when some lack a gender.
    if (rs.empty() || gender_code(rs.front().gender) == 2)
        return std::nullopt;
    for (const auto& r : rs)
        if (gender_code(r.gender) != 2 && r.gender != rs.front().gender)
            return std::nullopt;
    return rs.front().gender;
}

// Compares the verb at v with its explicit subject at s and gives Holds or Fails only when the
// features settle it; each other exit carries a reason. verdicts must use the same indexes as t,
// since s addresses both.
AgreementVerdict verb_subject_agreement(const Tokens& t, const std::vector<TokenVerdict>& verdicts, std::size_t v, std::size_t s)
{
    using text::Truth;
    auto unknown = [](Reason r) { return AgreementVerdict{Truth::Unknown, std::move(r)}; };
    auto abstain = [&](AbstainCode c) { return unknown(Reason::abstain(c)); };
    if (s >= verdicts.size())
        return unknown(Reason::of(Reason::Kind::MissingReading));
    const TokenVerdict& w = verdicts[s];
    const auto role = unique_role(w);
    if (!role)
        return unknown(w.reason.value_or(Reason::of(Reason::Kind::OutsideRules)));
    // The subject must already have been assigned to this very verb. A role of Fail or NaibFail
    // governed by another word abstains.
    if ((*role != Role::Fail && *role != Role::NaibFail) || w.governor != v)
        return abstain(AbstainCode::A18);
    const auto summary = verb_summary(t, v);
    if (!summary)
        return abstain(AbstainCode::A1);
    if (every(t, s, [](const auto& r) { return r.klass == PosClass::Pronoun; }))
        return abstain(AbstainCode::A18);
    // A verb with an explicit subject stays singular, so a dual or plural suffix is an error in
    // itself: حَضَرُوا with the subject الطُّلَّابُ has suffix وا and number 2, which Fails. This
    // comes before the person test, so the suffix settles it first.
    static constexpr std::array<std::string_view, 5> subject_suffixes{"ا", "ن", "وا", "ون", "ان"};
    if (summary->suffix && std::find(subject_suffixes.begin(), subject_suffixes.end(), *summary->suffix) != subject_suffixes.end()
        && (summary->number == 1 || summary->number == 2))
        return AgreementVerdict{Truth::Fails, std::nullopt};
    if (summary->person != 3)
        return abstain(AbstainCode::A18);
    if (summary->gender == 2)
        return abstain(AbstainCode::A1);
    const auto number = subject_number(t, s);
    if (!number)
        return abstain(AbstainCode::A16);
    // Reached when the verb is not agreed to be singular but has no telling suffix, for instance
    // because its readings differ in number.
    if (summary->number != 0)
        return abstain(AbstainCode::A18);
    const std::string verb_gender = summary->gender == 0 ? "masculine" : "feminine";
    if (*number == "plural") {
        // A plural without a waw ending permits either gender on the verb, so agreement Holds
        // without comparing anything.
        if (!all_waw_endings(t, s))
            return AgreementVerdict{Truth::Holds, std::nullopt};
        // A sound masculine plural calls for a masculine verb, so حَضَرَتْ with الْمُسْلِمُونَ
        // Fails. Plurals such as بَنُونَ, which allow both, do not pass the participle test and
        // abstain.
        if (!participle_plural(t, s))
            return abstain(AbstainCode::A21);
        return AgreementVerdict{summary->gender == 0 ? Truth::Holds : Truth::Fails, std::nullopt};
    }
    // A numeral of three to ten takes the gender opposite to its counted noun, and the verb agrees
    // with the noun (حَضَرَ ثَلَاثَةُ رِجَالٍ): the numeral's own form gender proves nothing here.
    if (every(t, s, [](const LatticeReading& r) { return r.klass == PosClass::Numeral; }))
        return abstain(AbstainCode::A16);
    const auto gender = subject_gender(t, s);
    if (!gender)
        return abstain(AbstainCode::A16);
    return AgreementVerdict{*gender == verb_gender ? Truth::Holds : Truth::Fails, std::nullopt};
}

// ---- letter-ending case sets ----

std::set<Case> letter_ending_cases(const Tokens& t, const ClosedLists& closed, std::size_t i)
{
    const auto& rs = readings(t, i);
    if (rs.empty())
        return {};
    // All readings must have the same ending, since its letters alone decide the case. An empty
    // set from this function means no verdict, not that no case is possible.
    if (!std::all_of(rs.begin(), rs.end(), [&](const LatticeReading& r) {
            return r.segment.kind == Segment::Kind::SoundEnding && r.segment.ending == rs.front().segment.ending;
        }))
        return {};
    if (!participle_plural(t, i))
        return {};
    const std::string& e = rs.front().segment.ending;
    if (e == "ان" || e == "ون")
        return {Case::Nominative};
    if (e == "ين")
        return {Case::Accusative, Case::Genitive};
    if (text::scalars(e).size() != 1 || !(e == "ا" || e == "و" || e == "ي"))
        return {};
    // A one-letter ending is what remains when the nun drops in a construct, so it is trusted only
    // before a definite nominal that has a split and no proclitic. Without that neighbour the
    // letter could be something else.
    const std::size_t n = i + 1;
    if (n >= t.size() || !all_nominal(t, n) || definiteness(t, n) != 1 || !t[n].split || t[n].split->proclitic)
        return {};
    const bool five = std::all_of(rs.begin(), rs.end(), [&](const LatticeReading& r) { return r.klass == PosClass::Noun && is_five_noun(closed, r.lemma); });
    // For the five nouns each letter stands for one case: أَبُو nominative, أَبَا accusative,
    // أَبِي genitive. For the rest, alif is a dual nominative, waw a plural nominative, and ي
    // covers both other cases. Mixing the two would turn أَبَا into a nominative.
    if (five)
        return e == "و" ? std::set<Case>{Case::Nominative} : e == "ا" ? std::set<Case>{Case::Accusative} : std::set<Case>{Case::Genitive};
    return e == "ي" ? std::set<Case>{Case::Accusative, Case::Genitive} : std::set<Case>{Case::Nominative};
}

bool letter_nominative_only(const Tokens& t, const ClosedLists& closed, std::size_t i)
{
    return letter_ending_cases(t, closed, i) == std::set<Case>{Case::Nominative};
}

bool letter_excludes_nominative(const Tokens& t, const ClosedLists& closed, std::size_t i)
{
    const auto c = letter_ending_cases(t, closed, i);
    // The emptiness test matters: an undecided token also lacks the nominative. Such a token gives
    // false here and in letter_nominative_only, so the two are not opposites.
    return !c.empty() && !c.contains(Case::Nominative);
}

}
