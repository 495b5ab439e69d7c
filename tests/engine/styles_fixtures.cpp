#include "styles_fixtures.h"

namespace calvera::engine {
namespace styles_fixtures {

void edit_paragraph(doc::Document& d, std::uint32_t block, const std::function<void(doc::ParagraphEdit&)>& edit)
{
    auto change = doc::make_block_mut(d.body[block]).paragraph()->edit();
    edit(change);
}

}
}
