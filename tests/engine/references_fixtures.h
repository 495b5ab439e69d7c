#pragma once

// Tables of contents, captions and sequence fields, cross-references, notes, the index, citations,
// the reference lists and the whole-document field update, through the command table.
//
// What those tests share, for the files that hold them by subject.

#include "engine/cmd/references/references.h"

#include "command_cases.h"
#include "doc/construct.h"
#include "doc/edit/edit.h"
#include "doc/story.h"
#include "docx/package/flat_opc.h"
#include "engine/cmd/fields/fields.h"
#include "engine/executor.h"
#include "engine/layout_caret_geometry.h"
#include "field_fixtures.h"
#include "flat_package.h"
#include "jsonform/members_json.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace calvera::engine {
namespace references_fixtures {

using testing::CommandCase;
using testing::field_at;
using testing::kObj;
using testing::put_field;
using testing::set_style;
inline const std::string O(kObj);
json::Value run(Session& session, std::string_view id, json::Value params = json::Value::object());
std::string error_of(Session& session, std::string_view id, const json::Value& params);
std::string style_at(const Session& s, std::uint32_t block);
std::string visible(const Session& s, std::uint32_t block);
std::vector<std::string> visible_body(const Session& s);

// Block 0 empty, "Intro" a first-level heading, "body", "More" a second-level heading.
void headings(doc::Document& d);

// A body of entry fields, one per paragraph, then an empty paragraph for the index.
Session index_session(const std::vector<std::string>& entries, std::size_t per_page = 1);

std::vector<std::string> index_lines(const Session& s);
doc::Source make_source(std::string tag, std::string author, std::string year, std::string title);

}
}
