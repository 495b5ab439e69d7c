#pragma once

#include "engines/engine-orq/provider/pack.h"
#include "engines/engine-orq/roles/records.h"

#include <string>
#include <vector>

// The sentence as role assignment reads it when it comes from the attested readings of its words:
// each attested reading is one token, its cell built from the pack, a vowelled proclitic cut off
// where the whole text has no reading.
namespace calvera::orq::roles {

// The attested readings of a sentence's words laid out flat, with the word each came from.
struct FlatReadings {
    std::vector<provider::PackEntry> readings;
    std::vector<std::size_t> token_of;
};

[[nodiscard]] FlatReadings lattice_token_readings(const provider::OrqPack& pack, const std::vector<std::string>& words,
                                                  const provider::SwitchMap& switches);

// The text an attested reading carries: its vocalized spelling, else its surface.
[[nodiscard]] std::string attested_text(const provider::PackEntry& reading);

// Borrows the readings, the pack and the valence table; nothing is cached between calls.
class AttestedLatticeView final : public RoleInput {
public:
    AttestedLatticeView(const std::vector<provider::PackEntry>& tokens, const provider::OrqPack& pack, const provider::VerbValence& valence)
        : m_tokens(tokens), m_pack(pack), m_valence(valence)
    {
    }
    [[nodiscard]] std::size_t token_count() const override { return m_tokens.size(); }
    [[nodiscard]] std::optional<std::string> token_text(std::size_t i) const override;
    [[nodiscard]] std::vector<LatticeReading> token_readings(std::size_t i) const override;
    [[nodiscard]] std::optional<TokenSplit> token_split(std::size_t i) const override;
    [[nodiscard]] bool split_check(std::size_t i) const override;
    [[nodiscard]] std::uint8_t token_hint(std::size_t) const override { return 0; }

private:
    const std::vector<provider::PackEntry>& m_tokens;
    const provider::OrqPack& m_pack;
    const provider::VerbValence& m_valence;
};

}
