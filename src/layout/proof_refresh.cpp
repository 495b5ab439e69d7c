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

using Replacements = std::unordered_map<const ParaLayout*, SharedParaLayout>;

bool shows_replaced(const std::vector<PageItem>& items, const Replacements& replaced)
{
    for (const PageItem& item : items) {
        if (const auto* run = std::get_if<LineRun>(&item.value); run && replaced.contains(run->para.get()))
            return true;
        if (const auto* group = std::get_if<Group>(&item.value); group && shows_replaced(group->children, replaced))
            return true;
    }
    return false;
}

void point_at_replacements(std::vector<PageItem>& items, const Replacements& replaced)
{
    for (PageItem& item : items) {
        if (auto* run = std::get_if<LineRun>(&item.value)) {
            if (const auto found = replaced.find(run->para.get()); found != replaced.end())
                run->para = found->second;
        } else if (auto* group = std::get_if<Group>(&item.value)) {
            point_at_replacements(group->children, replaced);
        }
    }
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
    if (wanted.empty())
        return out;
    for (const LayoutPage& page : layout->pages) {
        collect_shown(page.body, wanted);
        collect_shown(page.header, wanted);
        collect_shown(page.footer, wanted);
    }
    Replacements replaced;
    for (auto& [key, state] : context.proof_caches.proof_states) {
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
        replaced.insert_or_assign(cached->second.get(), copy);
        cached->second = std::move(copy);
        ++out.replaced;
    }
    if (replaced.empty())
        return out;
    // Other holders (the canvas, an earlier frame) keep the layout they have: the pages are shared
    // handles, and only a page that shows a changed paragraph is copied.
    auto fresh = std::make_shared<DocLayout>(*layout);
    for (std::size_t i = 0; i < fresh->pages.size(); ++i) {
        const LayoutPage& page = std::as_const(fresh->pages)[i];
        if (!shows_replaced(page.body, replaced) && !shows_replaced(page.header, replaced) &&
            !shows_replaced(page.footer, replaced))
            continue;
        LayoutPage& mutable_page = fresh->pages[i];
        point_at_replacements(mutable_page.body, replaced);
        point_at_replacements(mutable_page.header, replaced);
        point_at_replacements(mutable_page.footer, replaced);
    }
    layout = std::move(fresh);
    return out;
}

}
