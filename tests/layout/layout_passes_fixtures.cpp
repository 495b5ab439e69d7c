/*
 * Supplies the fake page driver and the sample document behind the pass tests. PassesTest::run
 * hands the script to run_layout_passes as a callback; a call either asks for a retry with one
 * more page or returns pages whose runs name only a footnote story.
 */
#include "layout_passes_fixtures.h"

#include "layout/para/para_layout.h"

#include <algorithm>

namespace calvera::layout {
namespace layout_passes_fixtures {

PageRunResult ScriptedRun::operator()(const PageRunInput& input)
{
    may_retry.push_back(input.may_retry);
    counts.push_back(input.counts);
    maps.push_back(input.note_pages);
    // A retry returns before layouts is raised, so the next call still reads the same script
    // entry.
    if (input.may_retry && retry_requests > 0) {
        --retry_requests;
        PageCounts found = input.counts;
        found.total += 1;
        return found;
    }
    DocLayout layout;
    // Runs past the last entry repeat it.
    const auto& script = note_pages.empty() ? std::vector<std::pair<std::uint32_t, std::uint64_t>>{}
                                            : note_pages[std::min<std::size_t>(layouts, note_pages.size() - 1)];
    for (const auto& [note, page] : script) {
        if (layout.pages.size() <= page)
            layout.pages.resize(page + 1);
        LineRun run;
        run.story = doc::StoryRef::part(note);
        layout.pages[page].body.push_back(run);
    }
    ++layouts;
    return layout;
}

doc::Document document_with_footnotes(bool each_page)
{
    doc::Document document = doc::new_document();
    for (const std::uint32_t id : {5u, 6u}) {
        doc::Part part;
        part.kind = doc::PartKind::Footnote;
        document.parts.make_mut().insert_or_assign(id, part);
    }
    // Part 9 is no footnote, so note_page_map has something to leave out.
    doc::Part header;
    header.kind = doc::PartKind::Header;
    document.parts.make_mut().insert_or_assign(9, header);
    if (each_page)
        document.lastSection.footnotePr.numRestart = doc::NoteRestart::EachPage;
    return document;
}

void PassesTest::run(const doc::Document& document, ScriptedRun& script)
{
    // Captured by reference so the test sees what was recorded.
    run_layout_passes(out, document, context, options, [&](const PageRunInput& input) { return script(input); });
}

}
}
