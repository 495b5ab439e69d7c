#pragma once

// What the tests of the role calls share: hand-built role tokens and verdicts, and a host that
// answers the role calls over a role analysis.

#include "engines/engine-orq/roles/predicates.h"
#include "engines/engine-orq/rules/hosts.h"
#include "engines/engine-orq/text/token.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::orq::text {
inline void PrintTo(const PredicateOutcome& o, std::ostream* os) { *os << truth_name(o.truth) << " \"" << o.reason << "\""; }
}

namespace calvera::orq::rules {
namespace roles_host_fixtures {

using roles::Case;
using roles::GovernorKind;
using roles::LatticeReading;
using roles::PosClass;
using roles::Reason;
using roles::Role;
using roles::RoleToken;
using roles::Segment;
using roles::TokenVerdict;
using text::Truth;

// A sentence token with its text and readings and nothing else.
RoleToken role_token(std::string text, std::vector<LatticeReading> readings = {});

// Never consulted by the role calls it stands behind; says so when it is.
class InnerHost final : public RuleHost {
public:
    PredicateOutcome call(const RuleCall& c) const override;
    PredicateOutcome action(const RuleCall& a) const override;
};

LatticeReading reading(PosClass k, std::string gender = {}, std::string number = {}, std::string person = {});
TokenVerdict decided(Role r, std::optional<std::size_t> governor = std::nullopt);
TokenVerdict undecided(Reason r);
RuleCall parsed(std::string_view text);

struct Fixture {
    roles::RoleAnalysis a;
    InnerHost inner;
    PredicateOutcome ask(std::size_t focus, std::string_view call) const;
};

}
}
