#pragma once

// What the model edit tests share, for the files that hold them by subject.

#include "doc/edit/edit.h"

#include "doc/construct.h"
#include "doc/story.h"
#include "doc/model_fields.h"

#include "base/try.h"

#include "fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace model_edit_fixtures {

using namespace calvera;
using namespace calvera::doc;
using namespace calvera::doc_test;
SharedBlock para(std::string_view text);
SharedBlock table_of_cells(std::vector<BlockList> cells);
inline const Paragraph& body_para(const Document& doc, std::size_t i) { return *doc.body[i]->paragraph(); }

}
