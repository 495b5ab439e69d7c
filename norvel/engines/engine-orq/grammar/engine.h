#pragma once

#include "engines/engine-orq/grammar/allowlist.h"
#include "engines/engine-orq/provider/pack.h"
#include "engines/engine-orq/provider/switches.h"
#include "engines/engine-orq/roles/closed_lists.h"
#include "engines/engine-orq/rules/parser.h"

#include <memory>
#include <string>
#include <vector>

#include <tl/expected.hpp>

// The Arabic grammar checker's engine: the morphology pack, the closed lists and verb valence, and
// the compiled rules of the embedded table that the allow-list names. Built once per pack and only
// read afterwards, so one engine serves any number of checks on any thread.
namespace calvera::orq::grammar {

struct CompiledRule {
    std::string id;
    std::string name_en;
    std::string message_ar;
    std::string severity;
    rules::RuleCall condition;
    std::vector<rules::RuleCall> actions;
};

struct GrammarEngine {
    provider::OrqPack pack;
    AllowlistStatus allowlist;
    std::shared_ptr<const roles::ClosedLists> closed_lists;
    unsigned __int128 load_ms = 0;
    std::vector<CompiledRule> rules;
    std::string pack_name;
    std::string allowlist_path;
    std::string allowlist_digest;
    provider::VerbValence verb_valence;
    provider::SwitchMap switches;
};

// The first failure as the text shown to the user; a missing or rejected allow-list is no failure
// (the engine then has no rules and `allowlist` says why).
[[nodiscard]] tl::expected<GrammarEngine, std::string> load_grammar_engine(const std::string& pack_path, const std::string& resource_dir);
// With the resource folder of the running program, or none when it cannot be found.
[[nodiscard]] tl::expected<GrammarEngine, std::string> load_default_grammar_engine(const std::string& pack_path);

}
