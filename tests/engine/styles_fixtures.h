#pragma once

// What the styles tests share, for the files that hold them by subject.

#include "command_cases.h"
#include "doc/block.h"
#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "doc/styles/style_sheet.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace calvera::engine {
namespace styles_fixtures {

using testing::caret_at;
using testing::CommandCase;

inline const doc::ParaProps& para(const Session& session, std::uint32_t block)
{
    return testing::body_para_props(session, block);
}

void edit_paragraph(doc::Document& d, std::uint32_t block, const std::function<void(doc::ParagraphEdit&)>& edit);
// A direct font and colour on the whole paragraph and its mark.
void direct_font(doc::Document& d, std::uint32_t block);
// A paragraph style "Note" on "Quote" and its linked character style "NoteChar".
void add_custom_pair(doc::Document& d);
inline const doc::Style* style(const Session& s, std::string_view id) { return doc::style_by_exact_id(*s.document.styles, id); }

}
}
