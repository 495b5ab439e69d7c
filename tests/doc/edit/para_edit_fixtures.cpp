/*
 * Builds character properties, bookmarks and paragraphs for the edit tests, and reads back run
 * lengths.
 */
#include "para_edit_fixtures.h"

namespace calvera::doc {
namespace para_edit_fixtures {

CharProps bold()
{
    CharProps p;
    p.bold = true;
    return p;
}

InlineObject bookmark(std::string name)
{
    InlineObject::BookmarkStart b;
    b.name = std::move(name);
    return InlineObject{b};
}

std::vector<std::uint64_t> lengths(const Paragraph& p)
{
    std::vector<std::uint64_t> out;
    for (const doc::Run& run : p.runs())
        out.push_back(run.len);
    return out;
}

// The caller must make the run lengths add up to the text's size in bytes, as nothing here checks
// them.
Paragraph raw(std::string text, std::vector<Run> runs, CharProps mark)
{
    Paragraph p;
    auto edit = p.edit();
    edit.text() = std::move(text);
    edit.runs() = std::move(runs);
    edit.mark() = std::move(mark);
    return p;
}

}
}
