/*
 * Gives a document's first paragraph a landscape section of its own, so tests have two sections.
 */
#include "page_fixtures.h"

namespace calvera::engine {
namespace page_fixtures {

void two_sections(doc::Document& d)
{
    doc::SectionProps first;
    first.landscape = true;
    first.pageW = 792;
    first.pageH = 612;
    doc::make_block_mut(d.body[0]).paragraph()->edit().section() = first;
}

}
}
