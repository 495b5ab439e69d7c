#include "layout/doc_layout.h"

#include <cstdint>

namespace calvera::layout {

namespace {

// The finaliser of splitmix64: every input bit reaches every output bit.
std::uint64_t mix(std::uint64_t v)
{
    v ^= v >> 30;
    v *= 0xBF58476D1CE4E5B9ULL;
    v ^= v >> 27;
    v *= 0x94D049BB133111EBULL;
    return v ^ (v >> 31);
}

}

// Only the index's own table reads this hash, once per line run of every layout: a keyed hash of
// the bytes cost more than the rest of building the index.
std::size_t StoryPathHash::operator()(const StoryPath& key) const
{
    std::uint64_t h = mix(key.path.size() ^ (static_cast<std::uint64_t>(key.story.kind) << 32));
    h = mix(h ^ (key.story.is_part() ? key.story.id : 0));
    for (const auto index : key.path)
        h = mix(h ^ index);
    return static_cast<std::size_t>(h);
}

void build_layout_index(DocLayout& layout)
{
    layout.index.clear();
    std::size_t runs = 0;
    for (const auto& page : layout.pages) {
        for (const auto& item : page.body)
            runs += item.get_if<LineRun>() ? 1 : 0;
    }
    layout.index.reserve(runs);
    // A paragraph's runs mostly follow each other (one per page or column it spans), so the last
    // entry is tried before the table.
    std::vector<ItemRef>* last = nullptr;
    const StoryPath* last_key = nullptr;
    for (std::size_t p = 0; p < layout.pages.size(); ++p) {
        const auto& body = layout.pages[p].body;
        for (std::size_t i = 0; i < body.size(); ++i) {
            const auto* run = body[i].get_if<LineRun>();
            if (!run)
                continue;
            if (!last || !(last_key->story == run->story && last_key->path == run->path)) {
                const auto [entry, inserted] = layout.index.try_emplace(StoryPath{run->path, run->story});
                last = &entry->second;
                last_key = &entry->first;
            }
            last->push_back(ItemRef{p, i});
        }
    }
}

std::optional<ObjectPlacement> find_page_object(const std::vector<LayoutPage>& pages, const doc::Pos& pos,
                                                std::size_t page)
{
    if (page >= pages.size())
        return std::nullopt;
    const auto& target = pages[page];
    for (const auto* list : {&target.body, &target.header, &target.footer}) {
        for (auto it = list->rbegin(); it != list->rend(); ++it) {
            const auto* frame = it->get_if<ObjectFrame>();
            if (!frame || !(frame->story == pos.story) || frame->path != pos.path || frame->offset != pos.off)
                continue;
            return ObjectPlacement{page,
                                   doc::Pos{frame->story, frame->path, frame->offset},
                                   frame->text_box,
                                   frame->transform,
                                   frame->rect,
                                   frame->anchor,
                                   frame->wrap};
        }
    }
    return std::nullopt;
}

std::optional<ObjectPlacement> find_object_placement(const std::vector<LayoutPage>& pages, const doc::Pos& pos,
                                                     std::size_t hint)
{
    if (auto found = find_page_object(pages, pos, hint))
        return found;
    for (std::size_t page = 0; page < pages.size(); ++page) {
        if (page == hint)
            continue;
        if (auto found = find_page_object(pages, pos, page))
            return found;
    }
    return std::nullopt;
}

}
