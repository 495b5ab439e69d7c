#pragma once

// What the protection tests share, for the files that hold them by subject.

#include "engine/protection.h"

#include "doc/construct.h"
#include "doc/edit/edit.h"
#include "doc/edit/range_edit.h"
#include "doc/story.h"
#include "engine/executor.h"
#include "engine/session.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace calvera::engine {
namespace protection_fixtures {

using Object = doc::InlineObject;
void put_object(doc::Document& document, const doc::Pos& pos, Object object);

// "ab[cd]ef" then "locked": the first paragraph holds an editable region around "cd" (offsets 5
// and 6), the rest is locked.
doc::Document with_region(std::string group, std::string editor);

void protect(doc::Document& document, std::string_view mode, bool formatting = false);
Session protected_session(doc::Document document, std::string_view author = kDefaultAuthor);

}
}
