#include "layout/proof_refresh.h"

#include "layout/para/para_layout.h"
#include "layout/spelling_marks.h"

#include <memory>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace calvera::layout {

namespace {

using Superseded = std::unordered_map<const ParaLayout*, ProofCaches::Superseded>;

// The replacement of a live superseded layout; null for anything else.
const SharedParaLayout* replacement(const Superseded& superseded, const ParaLayout* para)
{
    const auto found = superseded.find(para);
    if (found == superseded.end() || found->second.old.lock().get() != para)
        return nullptr;
    return &found->second.current;
}

bool shows_superseded(const std::vector<PageItem>& items, const Superseded& superseded)
{
    for (const PageItem& item : items) {
        if (const auto* run = std::get_if<LineRun>(&item.value); run && replacement(superseded, run->para.get()))
            return true;
        if (const auto* group = std::get_if<Group>(&item.value); group && shows_superseded(group->children, superseded))
            return true;
    }
    return false;
}

bool page_shows_superseded(const LayoutPage& page, const Superseded& superseded)
{
    return shows_superseded(page.body, superseded) || shows_superseded(page.header, superseded) ||
           shows_superseded(page.footer, superseded);
}

void point_at_replacements(std::vector<PageItem>& items, const Superseded& superseded)
{
    for (PageItem& item : items) {
        if (auto* run = std::get_if<LineRun>(&item.value)) {
            if (const SharedParaLayout* current = replacement(superseded, run->para.get()))
                run->para = *current;
        } else if (auto* group = std::get_if<Group>(&item.value)) {
            point_at_replacements(group->children, superseded);
        }
    }
}

bool layout_shows_superseded(const DocLayout& layout, const Superseded& superseded)
{
    for (const LayoutPage& page : layout.pages)
        if (page_shows_superseded(page, superseded))
            return true;
    return false;
}

void collect_shown(const std::vector<PageItem>& items, std::unordered_map<const ParaLayout*, bool>& wanted)
{
    for (const PageItem& item : items) {
        if (const auto* run = std::get_if<LineRun>(&item.value)) {
            if (const auto found = wanted.find(run->para.get()); found != wanted.end())
                found->second = true;
        } else if (const auto* group = std::get_if<Group>(&item.value)) {
            collect_shown(group->children, wanted);
        }
    }
}

bool needs_marks(const ProofState& state, std::uint64_t revision)
{
    return state.stale || (!state.marks_final && state.revision != revision);
}

void note_superseded(Superseded& superseded, const SharedParaLayout& old, const SharedParaLayout& current)
{
    // A layout replaced twice: whoever still shows the first one gets the latest.
    for (auto& [address, entry] : superseded)
        if (entry.current == old)
            entry.current = current;
    superseded.insert_or_assign(old.get(), ProofCaches::Superseded{old, current});
}

}

void point_at_refreshed_marks(DocLayout& layout, LayoutContext& context)
{
    Superseded& superseded = context.proof_caches.superseded;
    std::erase_if(superseded, [](const auto& entry) { return entry.second.old.expired(); });
    if (superseded.empty())
        return;
    for (std::size_t i = 0; i < layout.pages.size(); ++i) {
        // Only a page that shows a replaced layout is copied, if shared.
        if (!page_shows_superseded(std::as_const(layout.pages)[i], superseded))
            continue;
        LayoutPage& page = layout.pages[i];
        point_at_replacements(page.body, superseded);
        point_at_replacements(page.header, superseded);
        point_at_replacements(page.footer, superseded);
    }
}

MarksRefresh refresh_proof_marks(SharedDocLayout& layout, const doc::Document& document, LayoutContext& context,
                                 const LayoutOptions& options)
{
    MarksRefresh out;
    if (!layout || options.show_proofing == 0)
        return out;
    const std::uint64_t revision = proofing_revision();
    // The cached paragraphs waiting for answers, then those of them this layout shows: a paragraph
    // kept for undo is marked again when a layout takes it from the cache.
    std::unordered_map<const ParaLayout*, bool> wanted;
    for (const auto& [key, state] : context.proof_caches.proof_states) {
        if (!needs_marks(state, revision))
            continue;
        if (const auto cached = context.paragraph_cache.find(key); cached != context.paragraph_cache.end())
            wanted.emplace(cached->second.get(), false);
    }
    if (!wanted.empty()) {
        for (const LayoutPage& page : layout->pages) {
            collect_shown(page.body, wanted);
            collect_shown(page.header, wanted);
            collect_shown(page.footer, wanted);
        }
    }
    bool replaced = false;
    for (auto& [key, state] : context.proof_caches.proof_states) {
        if (wanted.empty())
            break;
        if (!needs_marks(state, revision))
            continue;
        const auto cached = context.paragraph_cache.find(key);
        if (cached == context.paragraph_cache.end())
            continue;
        if (const auto shown = wanted.find(cached->second.get()); shown == wanted.end() || !shown->second)
            continue;
        ++out.checked;
        const doc::CharProps* cell_chr = state.cell_format ? &*state.cell_format : nullptr;
        ParagraphMarks marks = paragraph_marks(document, state.paragraph(), cell_chr, options);
        state.revision = revision;
        state.marks_final = marks.final && revision == proofing_revision();
        state.stale = false;
        if (marks.marks == cached->second->proof_marks)
            continue;
        auto copy = std::make_shared<ParaLayout>(*cached->second);
        copy->proof_marks = std::move(marks.marks);
        SharedParaLayout current = std::move(copy);
        note_superseded(context.proof_caches.superseded, cached->second, current);
        cached->second = std::move(current);
        ++out.replaced;
        replaced = true;
    }
    // Also pages a layout since took over from before an earlier refresh.
    if (!replaced && !layout_shows_superseded(*layout, context.proof_caches.superseded))
        return out;
    // Other holders (the canvas, an earlier frame) keep the layout they have: the pages are shared
    // handles, and only a page that shows a changed paragraph is copied.
    auto fresh = std::make_shared<DocLayout>(*layout);
    point_at_refreshed_marks(*fresh, context);
    layout = std::move(fresh);
    return out;
}

}
