#include "layout/doc_layout.h"

#include <cstdint>
#include <utility>

namespace calvera::layout {

namespace {

// Every line run of every layout is hashed, so the hash is a multiply per path element with one
// fold at the end; the table masks the low bits, which the fold fills from the high ones.
std::uint64_t story_path_hash(const doc::StoryRef& story, const doc::BlockPath& path)
{
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
    std::uint64_t h = (static_cast<std::uint64_t>(story.kind) << 32 | (story.is_part() ? story.id : 0)) ^ path.size();
    h *= kMultiplier;
    for (const auto index : path)
        h = (h ^ index) * kMultiplier;
    h ^= h >> 29;
    // 0 stays free for the table's empty slots.
    return h | 1;
}

// Null where the pages no longer hold a line run there: a lookup in pages changed after the build
// finds nothing rather than reading past them.
const LineRun* run_at(const PageList& pages, const ItemRef& ref)
{
    if (ref.page >= pages.size() || ref.item >= pages[ref.page].body.size())
        return nullptr;
    return pages[ref.page].body[ref.item].get_if<LineRun>();
}

bool shows(const LineRun* run, const doc::StoryRef& story, const doc::BlockPath& path)
{
    return run && run->story == story && run->path == path;
}

}

void PageList::append_shared(const PageList& other, std::size_t from)
{
    if (from < other.m_pages.size())
        m_pages.insert(m_pages.end(), other.m_pages.begin() + static_cast<std::ptrdiff_t>(from), other.m_pages.end());
}

void LayoutIndex::build(const PageList& pages)
{
    m_slots.clear();
    m_refs.clear();
    m_paragraphs = 0;
    // Sized by the items rather than the runs, which would take a walk over every item of its own.
    std::size_t items = 0;
    for (const auto& page : pages)
        items += page.body.size();
    if (items == 0)
        return;
    std::size_t capacity = 16;
    while (capacity < 2 * items)
        capacity *= 2;
    m_slots.assign(capacity, Slot{});
    m_refs.reserve(items);
    const std::size_t mask = capacity - 1;

    // Pass one files every run under its paragraph's slot and counts the slot's runs; `first` holds
    // the first run of the slot meanwhile, for checking keys. A paragraph's runs mostly follow each
    // other (one per page or column it spans), so the last slot is tried before the table.
    std::vector<std::uint32_t> slot_of;
    slot_of.reserve(items);
    const LineRun* last = nullptr;
    std::uint64_t last_hash = 0;
    std::size_t last_slot = 0;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const auto& body = pages[p].body;
        for (std::size_t i = 0; i < body.size(); ++i) {
            const auto* run = body[i].get_if<LineRun>();
            if (!run)
                continue;
            m_refs.push_back(ItemRef{p, i});
            const std::uint64_t hash = story_path_hash(run->story, run->path);
            if (hash != last_hash || !shows(last, run->story, run->path)) {
                std::size_t at = hash & mask;
                while (m_slots[at].count != 0 &&
                       !(m_slots[at].hash == hash && shows(run_at(pages, m_refs[m_slots[at].first]), run->story, run->path)))
                    at = (at + 1) & mask;
                if (m_slots[at].count == 0) {
                    m_slots[at] = Slot{hash, static_cast<std::uint32_t>(m_refs.size() - 1), 0};
                    ++m_paragraphs;
                }
                last = run;
                last_hash = hash;
                last_slot = at;
            }
            ++m_slots[last_slot].count;
            slot_of.push_back(static_cast<std::uint32_t>(last_slot));
        }
    }

    // Pass two lays the slices out in slot order, then places the runs from the back, so that each
    // slice keeps page and list order and `first` ends at the slice's start.
    std::uint32_t end = 0;
    for (auto& slot : m_slots) {
        end += slot.count;
        slot.first = end;
    }
    std::vector<ItemRef> refs(m_refs.size());
    for (std::size_t k = m_refs.size(); k-- > 0;)
        refs[--m_slots[slot_of[k]].first] = m_refs[k];
    m_refs = std::move(refs);
}

std::span<const ItemRef> LayoutIndex::find(const PageList& pages, const doc::StoryRef& story,
                                           const doc::BlockPath& path) const
{
    if (m_slots.empty())
        return {};
    const std::uint64_t hash = story_path_hash(story, path);
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t at = hash & mask; m_slots[at].count != 0; at = (at + 1) & mask) {
        const Slot& slot = m_slots[at];
        if (slot.hash == hash && shows(run_at(pages, m_refs[slot.first]), story, path))
            return std::span<const ItemRef>(m_refs).subspan(slot.first, slot.count);
    }
    return {};
}

void build_layout_index(DocLayout& layout) { layout.index.build(layout.pages); }

std::optional<ObjectPlacement> find_page_object(const PageList& pages, const doc::Pos& pos,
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

std::optional<ObjectPlacement> find_object_placement(const PageList& pages, const doc::Pos& pos,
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
