#include "lists_fixtures.h"

namespace calvera::engine {
namespace lists_fixtures {

void edit_props(doc::Document& d, std::uint32_t block, const std::function<void(doc::ParaProps&)>& edit)
{
    auto change = doc::make_block_mut(d.body[block]).paragraph()->edit();
    edit(change.props());
}

std::function<void(doc::Document&)> in_list(Kind kind, std::vector<std::pair<std::uint32_t, std::uint8_t>> blocks)
{
    return [kind, blocks](doc::Document& d) {
        const auto num = add_list(d, doc::default_list_levels(doc::ListKind{kind}, 0, 9));
        for (const auto& [block, level] : blocks)
            edit_props(d, block, [&](doc::ParaProps& p) { p.numbering = doc::NumRef{num, level}; });
    };
}

}
}
