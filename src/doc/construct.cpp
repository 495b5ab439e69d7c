#include "doc/construct.h"

#include "base/utf8.h"
#include "doc/styles/builtin_styles.h"
#include "doc/paragraph_block.h"
#include "doc/story.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace calvera::doc {

namespace {

constexpr std::string_view kObjectChar = "\xEF\xBF\xBC";
constexpr std::uint32_t kMaxPartId = std::numeric_limits<std::uint32_t>::max();

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b)
{
    return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

SharedBlock empty_paragraph_block() { return share_block(Block(new_paragraph())); }

// Every paragraph of the list at any table depth, in reading order. An explicit stack, so that
// deeply nested tables from a file cannot exhaust the call stack.
template <typename Fn>
void for_each_paragraph_deep(const BlockList& blocks, Fn&& fn)
{
    struct Frame {
        const BlockList* list;
        std::size_t next;
    };
    std::vector<Frame> stack{{&blocks, 0}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next >= frame.list->size()) {
            stack.pop_back();
            continue;
        }
        const Block& block = *(*frame.list)[frame.next++];
        if (const Paragraph* paragraph = block.paragraph()) {
            fn(*paragraph);
            continue;
        }
        const Table& table = *block.table();
        for (auto row = table.rows.rbegin(); row != table.rows.rend(); ++row)
            for (auto cell = row->cells.rbegin(); cell != row->cells.rend(); ++cell)
                stack.push_back({&cell->blocks, 0});
    }
}

// Calls fn(object, byte offset of its U+FFFC) for each object character that has an object.
template <typename Fn>
void for_each_anchored_object(const Paragraph& paragraph, Fn&& fn)
{
    const std::string& text = paragraph.text();
    std::size_t index = 0;
    for (std::size_t at = text.find(kObjectChar); at != std::string::npos;
         at = text.find(kObjectChar, at + kObjectChar.size()), ++index) {
        if (index >= paragraph.objects().size())
            return;
        fn(paragraph.objects()[index], at);
    }
}

// The stories in the order the document-wide queries visit them: the body, then the parts by id.
template <typename Fn>
void for_each_story(const Document& doc, Fn&& fn)
{
    fn(StoryRef::body(), doc.body);
    for (const auto& [id, part] : *doc.parts)
        fn(StoryRef::part(id), part.blocks);
}

const InlineObject::Shape* as_shape(const InlineObject& object)
{
    return std::get_if<InlineObject::Shape>(&object.value);
}

bool shows_text_box(const InlineObject& object, std::uint32_t id)
{
    if (const auto* shape = as_shape(object))
        return shape->story == id;
    if (const auto* group = std::get_if<InlineObject::Group>(&object.value)) {
        for (const GroupChild& child : group->children)
            if (const auto* member = as_shape(child.obj); member && member->story == id)
                return true;
    }
    return false;
}

std::vector<StoryReference> shown_text_boxes(const InlineObject& object)
{
    std::vector<StoryReference> out;
    if (const auto* shape = as_shape(object)) {
        if (shape->story)
            out.push_back({*shape->story, {PartKind::TextBox}});
    } else if (const auto* group = std::get_if<InlineObject::Group>(&object.value)) {
        for (const GroupChild& child : group->children)
            if (const auto* member = as_shape(child.obj); member && member->story)
                out.push_back({*member->story, {PartKind::TextBox}});
    }
    return out;
}

float finite_or_zero(float value) { return std::isfinite(value) ? value : 0.0f; }

void normalize_runs_deep(BlockList& blocks)
{
    std::vector<BlockList*> stack{&blocks};
    while (!stack.empty()) {
        BlockList* list = stack.back();
        stack.pop_back();
        for (SharedBlock& shared : *list) {
            Block& block = make_block_mut(shared);
            if (Paragraph* paragraph = block.paragraph()) {
                normalize_runs(*paragraph);
                continue;
            }
            for (Row& row : block.table()->rows)
                for (Cell& cell : row.cells)
                    stack.push_back(&cell.blocks);
        }
    }
}

bool same_bytes(const base::Bytes& a, const base::Bytes& b)
{
    static const std::vector<std::uint8_t> none;
    const auto& x = a ? *a : none;
    const auto& y = b ? *b : none;
    return x == y;
}

}

Settings default_settings() { return Settings{}; }

Document new_document()
{
    Document doc;
    doc.body.push_back(empty_paragraph_block());
    doc.styles = Cow<StyleSheet>(builtin_style_sheet());
    return doc;
}

Document document_from_plain_text(std::string_view text)
{
    Document doc = new_document();
    BlockList body;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        std::string_view piece = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        while (!piece.empty() && piece.back() == '\r')
            piece.remove_suffix(1);
        body.push_back(share_paragraph_block(paragraph_from_text(piece, CharProps{})));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    doc.body = std::move(body);
    normalize_document(doc);
    return doc;
}

bool normalize_document_touched(Document& doc, std::span<const BlockSpan> touched)
{
    bool repaired = false;
    const auto needs_paragraph = [](const Cell& cell) { return cell.blocks.empty() || cell.blocks.back()->is_table(); };
    for (const BlockSpan& span : touched) {
        const std::size_t end = std::min(span.end, doc.body.size());
        for (std::size_t i = span.begin; i < end; ++i) {
            SharedBlock& shared = doc.body[i];
            const Table* peek = shared->table();
            if (!peek)
                continue;
            const bool repair = std::any_of(peek->rows.begin(), peek->rows.end(), [&](const Row& row) {
                return std::any_of(row.cells.begin(), row.cells.end(), needs_paragraph);
            });
            if (!repair)
                continue;
            for (Row& row : make_block_mut(shared).table()->rows)
                for (Cell& cell : row.cells)
                    if (needs_paragraph(cell))
                        cell.blocks.push_back(empty_paragraph_block());
            repaired = true;
        }
    }

    // After the cells: a paragraph appended here is new and needs no look of its own.
    if (doc.body.empty() || doc.body.back()->is_table()) {
        doc.body.push_back(empty_paragraph_block());
        repaired = true;
    }

    const bool empty_part = std::any_of(doc.parts->begin(), doc.parts->end(),
                                        [](const auto& entry) { return entry.second.blocks.empty(); });
    if (empty_part) {
        for (auto& [id, part] : doc.parts.make_mut())
            if (part.blocks.empty())
                part.blocks.push_back(empty_paragraph_block());
        repaired = true;
    }
    return repaired;
}

void normalize_document(Document& doc)
{
    const BlockSpan whole{0, doc.body.size()};
    normalize_document_touched(doc, {&whole, 1});
}

void normalize_all_runs(Document& doc)
{
    normalize_runs_deep(doc.body);
    if (!doc.parts->empty())
        for (auto& [id, part] : doc.parts.make_mut())
            normalize_runs_deep(part.blocks);
    for (NoteSeparators* separators : {&doc.footnoteSeparators, &doc.endnoteSeparators})
        for (auto* story : {&separators->separator, &separators->continuationSeparator,
                            &separators->continuationNotice})
            if (*story)
                normalize_runs_deep(**story);
}

Result<std::uint32_t> add_part(Document& doc, PartKind kind, BlockList blocks)
{
    std::uint32_t id = 1;
    const PartMap& parts = *doc.parts;
    if (!parts.empty()) {
        const std::uint32_t largest = parts.items().back().first;
        if (largest < kMaxPartId) {
            id = largest + 1;
        } else {
            // Every id below the largest may be taken: take the first gap.
            std::uint64_t candidate = static_cast<std::uint64_t>(parts.size()) + 1;
            for (std::size_t j = 0; j < parts.size(); ++j) {
                if (j + 1 < parts.items()[j].first) {
                    candidate = j + 1;
                    break;
                }
            }
            if (candidate > kMaxPartId)
                return tl::make_unexpected(ModelError::message_only("no free part id"));
            id = static_cast<std::uint32_t>(candidate);
        }
    }
    if (blocks.empty())
        blocks.push_back(empty_paragraph_block());
    doc.parts.make_mut().insert_or_assign(id, Part{kind, std::move(blocks), TextBody{}});
    return id;
}

std::uint32_t add_part_or_zero(Document& doc, PartKind kind, BlockList blocks)
{
    auto id = add_part(doc, kind, std::move(blocks));
    return id ? *id : 0;
}

std::string add_media(Document& doc, base::Bytes bytes, std::string_view ext)
{
    for (const auto& [name, stored] : *doc.media)
        if (same_bytes(stored, bytes))
            return name;
    std::size_t n = doc.media->size() + 1;
    std::string name;
    do {
        name = "image" + std::to_string(n++) + "." + std::string(ext);
    } while (doc.media->contains(name));
    if (!bytes)
        bytes = base::make_bytes({});
    doc.media.make_mut().insert_or_assign(name, std::move(bytes));
    return name;
}

void set_custom_prop(Document& doc, std::string_view name, std::string_view value)
{
    auto& props = doc.customProps.make_mut();
    for (CustomProp& prop : props) {
        if (base::equals_ignore_ascii_case(prop.name, name)) {
            prop.kind = "lpwstr";
            prop.value = std::string(value);
            return;
        }
    }
    props.push_back(CustomProp{std::string(name), "lpwstr", std::string(value)});
}

std::vector<BookmarkEntry> bookmark_list(const Document& doc)
{
    std::vector<BookmarkEntry> out;
    for (const BlockPath& path : story_paragraph_paths(doc, StoryRef::body())) {
        const Paragraph& paragraph = *paragraph_at(doc, StoryRef::body(), path);
        for_each_anchored_object(paragraph, [&](const InlineObject& object, std::size_t at) {
            if (const auto* start = std::get_if<InlineObject::BookmarkStart>(&object.value))
                out.push_back({start->name, Pos{StoryRef::body(), path, at}});
        });
    }
    return out;
}

std::size_t paragraph_count(const BlockList& blocks)
{
    std::vector<BlockPath> paths;
    BlockPath prefix;
    collect_paragraph_paths(blocks, prefix, paths, 0);
    return paths.size();
}

std::uint64_t story_word_count(const Document& doc, StoryRef story)
{
    const BlockList* blocks = story_blocks(doc, story);
    if (!blocks)
        return 0;
    ListCounters counters;
    return blocks_word_count(*blocks, *doc.numbering, *doc.styles, counters, 0);
}

std::uint64_t document_word_count(const Document& doc)
{
    std::uint64_t total = 0;
    for (StoryRef story : collect_story_refs(doc, {StoryRef::body()}, word_count_story_refs))
        total = saturating_add(total, story_word_count(doc, story));
    return total;
}

std::vector<StoryReference> word_count_story_refs(const InlineObject& object)
{
    if (const auto* note = std::get_if<InlineObject::NoteRef>(&object.value))
        return {StoryReference{note->id, {PartKind::Footnote, PartKind::Endnote}}};
    return shown_text_boxes(object);
}

std::vector<StoryReference> text_box_story_refs(const InlineObject& object) { return shown_text_boxes(object); }

std::vector<StoryRef> collect_story_refs(const Document& doc, const std::vector<StoryRef>& seeds,
                                         const StoryClassifier& classifier)
{
    std::vector<StoryRef> result = seeds;
    std::set<std::uint32_t> visited;
    for (StoryRef seed : seeds)
        if (seed.is_part())
            visited.insert(seed.id);
    for (std::size_t i = 0; i < result.size(); ++i) {
        const BlockList* blocks = story_blocks(doc, result[i]);
        if (!blocks)
            continue;
        for_each_paragraph_deep(*blocks, [&](const Paragraph& paragraph) {
            for (const InlineObject& object : paragraph.objects()) {
                for (const StoryReference& ref : classifier(object)) {
                    const Part* part = doc.parts->get(ref.id);
                    if (!part || visited.contains(ref.id) ||
                        std::find(ref.kinds.begin(), ref.kinds.end(), part->kind) == ref.kinds.end())
                        continue;
                    visited.insert(ref.id);
                    result.push_back(StoryRef::part(ref.id));
                }
            }
        });
    }
    return result;
}

std::vector<std::vector<std::uint32_t>> part_link_chains(const Document& doc)
{
    const PartMap& parts = *doc.parts;
    const auto text_box = [&](std::uint32_t id) -> const Part* {
        const Part* part = parts.get(id);
        return part && part->kind == PartKind::TextBox ? part : nullptr;
    };
    base::FlatMap<std::uint32_t, std::uint32_t> predecessor;
    for (const auto& [id, part] : parts) {
        if (part.kind != PartKind::TextBox || !part.body.next || *part.body.next == id || !text_box(*part.body.next))
            continue;
        if (!predecessor.contains(*part.body.next))
            predecessor.insert_or_assign(*part.body.next, id);
    }
    const auto follows = [&](std::uint32_t target, std::uint32_t from) {
        const std::uint32_t* pred = predecessor.get(target);
        return pred && *pred == from;
    };

    std::vector<std::vector<std::uint32_t>> chains;
    for (const auto& [id, part] : parts) {
        if (part.kind != PartKind::TextBox || predecessor.contains(id))
            continue;
        if (!part.body.next || !follows(*part.body.next, id))
            continue;
        std::vector<std::uint32_t> chain{id};
        while (chain.size() < kMaxTextBoxChain) {
            const std::uint32_t last = chain.back();
            const auto& next = parts.get(last)->body.next;
            if (!next || !follows(*next, last) || std::find(chain.begin(), chain.end(), *next) != chain.end())
                break;
            chain.push_back(*next);
        }
        chains.push_back(std::move(chain));
    }
    return chains;
}

std::optional<std::vector<std::uint32_t>> text_box_chain_of(const Document& doc, std::uint32_t id)
{
    for (auto& chain : part_link_chains(doc))
        if (std::find(chain.begin(), chain.end(), id) != chain.end())
            return std::move(chain);
    return std::nullopt;
}

std::optional<Pos> text_box_anchor_pos(const Document& doc, std::uint32_t id)
{
    std::vector<StoryRef> stories{StoryRef::body()};
    for (const auto& [part_id, part] : *doc.parts)
        if (part_id != id)
            stories.push_back(StoryRef::part(part_id));
    for (StoryRef story : stories) {
        for (const BlockPath& path : story_paragraph_paths(doc, story)) {
            const Paragraph& paragraph = *paragraph_at(doc, story, path);
            std::optional<std::size_t> found;
            for_each_anchored_object(paragraph, [&](const InlineObject& object, std::size_t at) {
                if (!found && shows_text_box(object, id))
                    found = at;
            });
            if (found)
                return Pos{story, path, *found + kObjectChar.size()};
        }
    }
    return std::nullopt;
}

base::FlatMap<std::uint32_t, FrameSize> text_box_sizes(const Document& doc, const std::set<std::uint32_t>& ids)
{
    base::FlatMap<std::uint32_t, FrameSize> sizes;
    const auto offer = [&](const std::optional<std::uint32_t>& story, FrameSize size) {
        if (story && ids.contains(*story) && !sizes.contains(*story))
            sizes.insert_or_assign(*story, size);
    };
    const auto factor = [](float outer, float extent) {
        return std::isfinite(extent) && extent > 0 ? finite_or_zero(outer) / extent : 1.0f;
    };
    for_each_story(doc, [&](StoryRef, const BlockList& blocks) {
        for_each_paragraph_deep(blocks, [&](const Paragraph& paragraph) {
            for (const InlineObject& object : paragraph.objects()) {
                if (const auto* shape = as_shape(object)) {
                    offer(shape->story, {shape->w, shape->h});
                    continue;
                }
                const auto* group = std::get_if<InlineObject::Group>(&object.value);
                if (!group)
                    continue;
                const float fx = factor(group->w, group->ch_w);
                const float fy = factor(group->h, group->ch_h);
                for (const GroupChild& child : group->children)
                    if (const auto* member = as_shape(child.obj))
                        offer(member->story, {finite_or_zero(member->w) * fx, finite_or_zero(member->h) * fy});
            }
        });
    });
    return sizes;
}

std::uint32_t next_shape_id(const Document& doc)
{
    std::optional<std::uint32_t> largest;
    const auto see = [&](const InlineObject& object) {
        if (const auto* shape = as_shape(object))
            largest = std::max(largest.value_or(0), shape->extra.id);
    };
    for_each_story(doc, [&](StoryRef, const BlockList& blocks) {
        for_each_paragraph_deep(blocks, [&](const Paragraph& paragraph) {
            for (const InlineObject& object : paragraph.objects()) {
                see(object);
                if (const auto* group = std::get_if<InlineObject::Group>(&object.value))
                    for (const GroupChild& child : group->children)
                        see(child.obj);
            }
        });
    });
    if (!largest)
        return 1;
    return *largest == std::numeric_limits<std::uint32_t>::max() ? *largest : *largest + 1;
}

void remove_orphan_text_boxes(Document& doc)
{
    const PartMap& parts = *doc.parts;
    const bool any_text_box = std::any_of(parts.begin(), parts.end(),
                                          [](const auto& entry) { return entry.second.kind == PartKind::TextBox; });
    if (!any_text_box)
        return;
    std::vector<StoryRef> seeds{StoryRef::body()};
    for (const auto& [id, part] : parts)
        if (part.kind != PartKind::TextBox)
            seeds.push_back(StoryRef::part(id));
    std::set<std::uint32_t> reachable;
    for (StoryRef story : collect_story_refs(doc, seeds, text_box_story_refs))
        if (story.is_part())
            reachable.insert(story.id);

    std::vector<std::uint32_t> orphans;
    for (const auto& [id, part] : parts)
        if (part.kind == PartKind::TextBox && !reachable.contains(id))
            orphans.push_back(id);
    if (orphans.empty())
        return;
    PartMap& owned = doc.parts.make_mut();
    for (std::uint32_t id : orphans)
        owned.erase(id);
    for (auto& [id, part] : owned)
        if (part.body.next && !owned.contains(*part.body.next))
            part.body.next.reset();
}

bool is_everyone_group(std::string_view name)
{
    return name.size() == 8 && base::equals_ignore_ascii_case(name, "everyone");
}

}
