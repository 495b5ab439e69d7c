/*
 * Wraps a paragraph in a shared block, handing out one common block for paragraphs that hold
 * nothing.
 */
#include "doc/paragraph_block.h"

#include <utility>

namespace calvera::doc {

namespace {

// Compares record addresses, not values, which is cheap; an unset record held as a private copy
// therefore does not count as empty.
bool has_nothing_of_its_own(const Paragraph& paragraph)
{
    return paragraph.text().empty() && paragraph.runs().empty() && paragraph.objects().empty() &&
           !paragraph.section() && !paragraph.auto_direction() && &paragraph.props() == &*unset_para_props() &&
           &paragraph.mark() == &*unset_run_props();
}

}

SharedBlock share_paragraph_block(Paragraph paragraph)
{
    static const SharedBlock empty = share_block(Block(new_paragraph()));
    if (has_nothing_of_its_own(paragraph))
        return empty;
    return share_block(Block(std::move(paragraph)));
}

}
