/*
 * Builds list documents directly, without commands, and reads back what they show, so tests can
 * set up a state and check the outcome independently of the command under test.
 */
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
    // The kind and blocks are captured by value, because the function runs after `in_list` has
    // returned. All its blocks share one new list.
    return [kind, blocks](doc::Document& d) {
        const auto num = add_list(d, doc::default_list_levels(doc::ListKind{kind}, 0, 9));
        for (const auto& [block, level] : blocks)
            edit_props(d, block, [&](doc::ParaProps& p) { p.numbering = doc::NumRef{num, level}; });
    };
}

std::vector<std::string> labels(const Session& session)
{
    doc::ListCounters counters;
    std::vector<std::string> out;
    for (const auto& block : session.document.body) {
        const auto* paragraph = block->paragraph();
        const auto ref = paragraph ? paragraph->props().numbering : std::nullopt;
        std::optional<doc::ListLabel> label;
        // Number 0 means outside any list, so it gets an empty label and leaves the counters
        // alone.
        if (ref && ref->num != 0)
            label = doc::list_label(counters, *session.document.numbering, ref->num, ref->level);
        out.push_back(label ? label->text : std::string());
    }
    return out;
}

const doc::Level& first_level(const Session& s, std::uint32_t block)
{
    const auto* level = list_level(*s.document.numbering, para(s, block).numbering->num, 0);
    EXPECT_NE(level, nullptr);
    // Static, so that the reference returned after a failure stays valid.
    static const doc::Level kNone;
    return level ? *level : kNone;
}

}
}
