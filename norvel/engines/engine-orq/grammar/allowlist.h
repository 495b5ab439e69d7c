#pragma once

#include "engines/engine-orq/roles/records.h"

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The allow-list of grammar rules: a file of the installation that names the rules of the embedded
// table the checker may run. Only the one file this program was built with counts, so a rule that
// was never reviewed for release cannot be switched on by editing the file.
namespace calvera::orq::grammar {

inline constexpr std::string_view kAllowlistRelativePath = "dictionaries/arabic-grammar/beta-allowlist.json";
inline constexpr std::size_t kAllowlistMaxBytes = 65536;
// The SHA-256 of data/arabic/grammar/beta-allowlist.json as shipped; the file and this value change together.
inline constexpr std::string_view kAllowlistPinnedDigest = "5c9a61ccf0aed464b81a1faa6b583d5d209599388459f279cf14ea612096b1b5";
inline constexpr std::string_view kGrammarTesterTag = "engines-cv-tester-20261118c";

enum class AllowlistState : std::uint8_t { Verified = 0, Missing = 1, Rejected = 2 };

struct AllowlistStatus {
    std::string digest;          // 64 lower-case hexadecimal digits; empty when nothing was digested
    std::set<std::string> allowed;  // empty unless Verified
    std::size_t rule_count = 0;  // rows of the embedded table, whatever the state
    AllowlistState state = AllowlistState::Missing;
    bool operator==(const AllowlistStatus&) const = default;
};

[[nodiscard]] std::string_view allowlist_state_name(AllowlistState state);

// Never fails: every problem ends in a Missing or Rejected status. The folder must be absolute.
[[nodiscard]] AllowlistStatus load_grammar_allowlist(std::string_view resource_dir);
[[nodiscard]] AllowlistStatus parse_grammar_allowlist(std::span<const std::uint8_t> bytes);
[[nodiscard]] AllowlistStatus new_allowlist_status(AllowlistState state, std::string digest);

// "{name} {version} engines-cv-tester-20261118c": the label of a case-ending tester result.
[[nodiscard]] std::string grammar_engine_build_id(std::string_view engine_name, std::string_view engine_version);

// One text per note: its kind's name, a closed list's with its class name quoted after it.
[[nodiscard]] std::vector<std::string> category_texts(std::span<const roles::Basis> notes);
[[nodiscard]] std::vector<std::string> candidate_lemmas(std::span<const roles::LatticeReading> candidates);

}
