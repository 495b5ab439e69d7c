#pragma once

// What the note area tests share, for the files that hold them by subject.

#include "layout/notes/note_area.h"

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "fonts/resolve.h"
#include "layout/page_driver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace calvera::layout {
namespace note_area_fixtures {

inline constexpr std::string_view kFace = "Liberation Serif";

#define REQUIRE_FACE()                                                                                     \
    do {                                                                                                   \
        if (!fonts::family_installed(kFace))                                                               \
            GTEST_SKIP() << "Liberation Serif is not installed";                                           \
    } while (false)

doc::CharProps text_props();

// `lines` lines of exactly 12 pt in one paragraph.
doc::Paragraph lines_para(int lines, std::string_view word = "line");
doc::SharedBlock block(doc::Paragraph paragraph);
doc::Document letter();
std::uint32_t add_note(doc::Document& document, doc::PartKind kind, int lines);

// A body paragraph of `lines` lines whose last line ends with references to the notes, in order.
doc::Paragraph referencing_all(int lines, const std::vector<std::uint32_t>& ids, doc::NoteKind kind);
doc::Paragraph referencing(int lines, std::uint32_t id, doc::NoteKind kind);
DocLayout lay_out(const doc::Document& document);
std::vector<const LineRun*> story_runs(const LayoutPage& page, doc::StoryRef story);
std::vector<const Rule*> rules(const LayoutPage& page);

}
}
