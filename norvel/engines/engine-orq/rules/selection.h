#pragma once

#include "engines/engine-orq/provider/attested.h"
#include "engines/engine-orq/provider/pack.h"
#include "engines/engine-orq/provider/switches.h"
#include "engines/engine-orq/rules/hosts.h"
#include "engines/engine-orq/text/token.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <string_view>
#include <vector>

// The neighbours of a word rule readings out before any check reads its features: after a word that
// only governs nouns a verb reading is no reading, after one that only governs verbs a noun reading
// is none, and the word after a governor narrows the governor the same way.
namespace calvera::orq::rules {

// Removes from `readings` the governors of a kind the next word cannot follow: nominal governors
// before a word that is only a verb, verbal governors before a word with no verb reading. Readings
// that govern nothing always stay, so only a list of such governors alone can be emptied.
void narrow_by_next_word(std::vector<provider::PackEntry>& readings, const std::vector<provider::PackEntry>& next);

// The cached readings of the sentence's word at `index`, narrowed by the word before it and the word
// after it. The abstention and the tier settlement are those of the word's own readings.
// Shared with the pack's memo when nothing was narrowed away.
[[nodiscard]] std::shared_ptr<const provider::TokenReadings> selected_readings(const SentenceContext& context, std::size_t index);
// The pack's memoised readings of the sentence's word at `index` under the context's switches.
[[nodiscard]] std::shared_ptr<const provider::MemoReadings> context_readings(const SentenceContext& context, std::size_t index);

// The switches asked about at nearly every call, read once per sentence rather than looked up by name.
enum class HotSwitch : std::uint8_t {
    SelectGovernor,
    SelectSuccessor,
    FcUnits,
    FcMarks,
    FcClasses,
    FcStemEnding,
    FcRefuse,
    FcGovern,
    AttestedFinite,
    ArtProclitic,
};
inline constexpr std::array<std::string_view, 10> kHotSwitchNames{"select-governor", "select-successor", "fc-units",  "fc-marks",
                                                                  "fc-classes",      "fc-stem-ending",   "fc-refuse", "fc-govern",
                                                                  "attested-finite", "art-proclitic"};
// Default on, as `provider::switch_on`.
[[nodiscard]] bool switch_on(const SentenceContext& context, HotSwitch which);

// The pack's answers for the words of one sentence under one switch map, each looked up once however
// many calls at however many focus words ask for it. Filled as it is asked, so it belongs to one
// check on one thread; the pack and the switch map must outlive it.
class SentenceReadings {
public:
    SentenceReadings(const provider::OrqPack& pack, const provider::SwitchMap& switches, std::size_t words)
        : m_pack(pack), m_switches(switches), m_key(provider::switch_key(switches)), m_slots(words), m_forms(words), m_compatible(words), m_answers(words)
    {
        for (std::size_t i = 0; i < kHotSwitchNames.size(); ++i)
            m_on[i] = provider::switch_on(switches, kHotSwitchNames[i]);
    }
    [[nodiscard]] std::shared_ptr<const provider::MemoReadings> at(std::size_t index, std::string_view token) const;
    [[nodiscard]] bool on(HotSwitch which) const { return m_on[static_cast<std::size_t>(which)]; }
    [[nodiscard]] const text::PreparedWord& forms(std::size_t index, std::string_view token) const;
    [[nodiscard]] const std::vector<const provider::PackEntry*>& compatible(std::size_t index, std::string_view token) const;

    // Answers that depend on the word and the sentence but not on the focus word, kept as first given.
    struct WordAnswers {
        std::shared_ptr<const provider::TokenReadings> selected;
        std::array<std::optional<PredicateOutcome>, 3> governed;  // by "prep-simple", "sub", "jus"
        std::optional<std::optional<std::set<std::string>>> classes;
        std::optional<std::optional<std::variant<provider::ProvenSplit, provider::CutFailure>>> split;
    };
    // None for an index outside the sentence.
    [[nodiscard]] WordAnswers* answers(std::size_t index) const { return index < m_answers.size() ? &m_answers[index] : nullptr; }

private:
    const provider::OrqPack& m_pack;
    const provider::SwitchMap& m_switches;
    provider::SwitchKey m_key;
    mutable std::vector<std::shared_ptr<const provider::MemoReadings>> m_slots;
    std::array<bool, kHotSwitchNames.size()> m_on{};
    mutable std::vector<std::optional<text::PreparedWord>> m_forms;
    mutable std::vector<std::optional<std::vector<const provider::PackEntry*>>> m_compatible;
    mutable std::vector<WordAnswers> m_answers;
};

// `text::word_matches` on the sentence's word at `index`.
[[nodiscard]] bool context_word_matches(const SentenceContext& context, std::size_t index, std::string_view pattern, text::MatchMode mode);
// Its `compatible_entries` in the context's pack.
[[nodiscard]] std::vector<const provider::PackEntry*> context_compatible(const SentenceContext& context, std::size_t index);
[[nodiscard]] bool selected_all_nominal(const SentenceContext& context, std::size_t index);
[[nodiscard]] bool has_token_readings(const provider::OrqPack& pack, const provider::SwitchMap& switches, std::string_view token);

}
