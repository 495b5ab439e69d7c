/*
 * Makes the list definition for one run of list items. new_list records the first kind seen at
 * each level, has the levels copied from cached numbered and bullet templates, and appends an
 * abstract definition and a num pointing to it. The run must not be empty and must hold list items
 * only.
 */
#include "formats/flow/builder.h"

#include "doc/edit/builders.h"
#include "formats/flow/builder_internal.h"
#include "formats/flow/limits.h"

#include <algorithm>

namespace calvera::formats::flow {

namespace builder_detail {

std::uint32_t new_list(Context& context, std::span<const FlowBlock> run)
{
    const ListKind own = run.front().para()->list;
    RecordedListKinds recorded;
    for (const auto& block : run) {
        const FlowPara& para = *block.para();
        // The first item at a level settles its kind: a bullet and then a number at level 1 leave
        // level 1 a bullet. Levels past the limit share the last slot, matching the clamp in
        // convert_flow_para.
        auto& slot = recorded[std::min(para.list_level, kMaxListLevel)];
        if (!slot)
            slot = para.list;
    }
    if (context.numbered_levels.empty()) {
        context.numbered_levels =
            doc::default_list_levels(doc::ListKind{doc::ListKind::Tag::Number}, 0, kListLevelCount);
        context.bullet_levels = doc::default_list_levels(doc::ListKind{doc::ListKind::Tag::Bullet}, 0, kListLevelCount);
    }
    const auto& numbered = context.numbered_levels;
    const auto& bullets = context.bullet_levels;

    auto& numbering = context.document.numbering.make_mut();
    doc::AbstractNum abstract;
    if (!numbering.abstracts.empty()) {
        std::uint32_t largest = 0;
        for (const auto& a : numbering.abstracts)
            largest = std::max(largest, a.id);
        abstract.id = largest + 1;
    }
    abstract.levels = list_levels_from_templates(numbered, bullets, recorded, own, 0, kListLevelCount);
    doc::Num num;
    num.id = 1;
    if (!numbering.nums.empty()) {
        std::uint32_t largest = 0;
        for (const auto& n : numbering.nums)
            largest = std::max(largest, n.id);
        // Ids 2 and 7 give 8. At the top of the range the addition wraps to 0, which is replaced
        // by 1, so no list gets the id 0.
        num.id = largest + 1 == 0 ? 1 : largest + 1;
    }
    num.abstractId = abstract.id;
    numbering.abstracts.push_back(std::move(abstract));
    numbering.nums.push_back(num);
    return num.id;
}

}

std::vector<doc::Level> list_levels_from_templates(std::span<const doc::Level> numbered,
                                                   std::span<const doc::Level> bullet,
                                                   const RecordedListKinds& recorded, ListKind own,
                                                   std::uint8_t first, std::uint8_t end)
{
    std::vector<doc::Level> levels;
    for (unsigned i = first; i < end; ++i) {
        // Levels the run does not use take the list's own kind: in a numbered list with bullets at
        // level 1, only level 1 comes from the bullet template.
        ListKind kind = own;
        if (i < recorded.size() && recorded[i])
            kind = *recorded[i];
        const auto templates = kind == ListKind::Bullet ? bullet : numbered;
        if (i < templates.size()) {
            levels.push_back(templates[i]);
        } else {
            doc::Level level;
            level.text = "%1.";
            levels.push_back(std::move(level));
        }
    }
    return levels;
}

}
