#pragma once

// Branding values written into a new document's content controls: every control whose tag a pair
// of the plan names, in every story, takes the pair's value in place of its content.

#include "doc/document.h"
#include "engine/command_error.h"
#include "templates/apply.h"

namespace calvera::engine {

// The pairs in plan order. A control keeps the character formatting of the run its content starts
// in, and no longer shows its placeholder. Stops at the first edit that fails; fails as well when a
// value of the plan found no control in the document, the document being then partly filled.
[[nodiscard]] Result<void> fill_branding_controls(doc::Document& document, const templates::BrandingPlan& plan);

}
