#pragma once

// What the layout pass tests share, for the files that hold them by subject.

#include "layout/layout_passes.h"

#include "doc/construct.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace calvera::layout {
namespace layout_passes_fixtures {

// A stand-in page driver: asks for other page counts a given number of times, then places the
// footnotes on the pages a script gives for its n-th run.
struct ScriptedRun {
    int retry_requests = 0;
    std::vector<std::vector<std::pair<std::uint32_t, std::uint64_t>>> note_pages;  // per run
    std::vector<PageRunInput> seen;  // copies of what each run was told
    std::vector<bool> may_retry;
    std::vector<PageCounts> counts;
    std::vector<NotePageMap> maps;
    int layouts = 0;

    PageRunResult operator()(const PageRunInput& input);
};

doc::Document document_with_footnotes(bool each_page);

struct PassesTest : testing::Test {
    LayoutContext context;
    LayoutOptions options;
    DocLayout out;

    void run(const doc::Document& document, ScriptedRun& script);
};

}
}
