#pragma once

// Document copies share every block neither of them has changed: undo steps and snapshots are
// plain copies, so an edit must never show through to a copy, and a copy must cost no block copies.
//
// What those tests share, for the files that hold them by subject.

#include "doc/document.h"

#include "base/try.h"
#include "doc/construct.h"
#include "doc/edit/edit.h"
#include "doc/story.h"
#include "doc/model_fields.h"

#include "fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace model_document_fixtures {

using namespace calvera;
using namespace calvera::doc;
using namespace calvera::doc_test;
SharedBlock para(std::string_view text);

}
