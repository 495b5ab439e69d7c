#pragma once

// What the run preparation tests share, for the files that hold them by subject.

#include "layout/run_preparation.h"

#include "doc/construct.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace calvera::layout {
namespace run_preparation_fixtures {

doc::Paragraph note_paragraph(std::vector<std::pair<std::uint32_t, doc::NoteKind>> notes);

doc::Paragraph ending_section(doc::Paragraph paragraph, const doc::SectionProps& section);

doc::SharedBlock block(doc::Paragraph paragraph);

doc::SharedBlock table_of(doc::Paragraph paragraph);

void add_parts(doc::Document& document, std::initializer_list<std::uint32_t> ids, doc::PartKind kind);

}
}
