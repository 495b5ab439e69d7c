#pragma once

// Tracked formatting changes in the model: the rule for one record, the walk over two block lists,
// and accepting or rejecting each kind of property record.
//
// What those tests share, for the files that hold them by subject.

#include "doc/format_revisions.h"

#include "doc/construct.h"
#include "doc/document.h"
#include "doc/model_fields.h"

#include <gtest/gtest.h>

namespace calvera::doc {
namespace format_revisions_fixtures {

CharProps bold();
CharProps with_change(CharProps props, std::uint32_t rev, CharProps old);

}
}
