/*
 * Creates documents and restores their structural rules: the body ends in a paragraph, and no part
 * is left without blocks. Plain text is split into paragraphs and then goes through the same
 * repair that can be run over a whole document or only over edited block ranges. That repair reads
 * shared tables and parts first and unshares them only once it knows something must change. New
 * parts and media get ids and names that do not collide with those the document already holds.
 */
#include "doc/construct.h"

#include "base/utf8.h"
#include "doc/styles/builtin_styles.h"
#include "doc/paragraph_block.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace calvera::doc {

namespace {

constexpr std::uint32_t kMaxPartId = std::numeric_limits<std::uint32_t>::max();

SharedBlock empty_paragraph_block() { return share_block(Block(new_paragraph())); }

// Works through a list of pending block lists instead of recursing, so table depth costs heap
// rather than call stack. The stored pointers stay valid because no block list grows or shrinks
// during the walk.
void normalize_runs_deep(BlockList& blocks)
{
    std::vector<BlockList*> stack{&blocks};
    while (!stack.empty()) {
        BlockList* list = stack.back();
        stack.pop_back();
        for (SharedBlock& shared : *list) {
            // Unshare before descending: the cell lists pushed below must belong to this
            // document's own copy of the table, or the runs of other holders would change too.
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

// A null buffer counts as equal to an empty one, which matches how add_media stores null bytes.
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

// A text of n line feeds gives n + 1 paragraphs: "a\r\nb\n" becomes "a", "b" and an empty one, and
// an empty text still gives one empty paragraph.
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
        // A span may reach past the body, for instance after blocks were deleted, so its end is
        // clamped; a span that begins past the end is simply skipped.
        const std::size_t end = std::min(span.end, doc.body.size());
        for (std::size_t i = span.begin; i < end; ++i) {
            SharedBlock& shared = doc.body[i];
            // Look through const access first, since make_block_mut may copy a shared table and
            // most tables need no repair.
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

    // Parts are checked only for having no blocks at all; one that ends with a table is left as it
    // is.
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
    // With no parts there is nothing to normalise, so the shared map is not unshared for nothing.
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
        // The map is ordered by id, so its last item holds the largest. Ids 2 and 5 give 6: gaps
        // are left alone until the top id is taken.
        const std::uint32_t largest = parts.items().back().first;
        if (largest < kMaxPartId) {
            id = largest + 1;
        } else {
            // Every id below the largest may be taken: take the first gap.
            std::uint64_t candidate = static_cast<std::uint64_t>(parts.size()) + 1;
            // With ids counted from 1 and no gap, item j holds id j + 1; the first larger id
            // reveals the gap. For ids 1, 2 and the maximum, j = 2 finds 3 below the maximum and
            // takes 3.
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
    // Only the bytes are compared, so identical data given with another extension returns the name
    // it already has.
    for (const auto& [name, stored] : *doc.media)
        if (same_bytes(stored, bytes))
            return name;
    // Counting starts one past the number of stored items and moves on while the name is taken:
    // with only "image2.png" stored, a new png tries that name first and becomes "image3.png".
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
        // The first match keeps its place in the list, but its kind is overwritten along with its
        // value, so a property of another type becomes text.
        if (base::equals_ignore_ascii_case(prop.name, name)) {
            prop.kind = "lpwstr";
            prop.value = std::string(value);
            return;
        }
    }
    props.push_back(CustomProp{std::string(name), "lpwstr", std::string(value)});
}

bool is_everyone_group(std::string_view name)
{
    return name.size() == 8 && base::equals_ignore_ascii_case(name, "everyone");
}

}
