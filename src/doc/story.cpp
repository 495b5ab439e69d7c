/*
 * Turns a story and a block path into the block list, paragraph or table it names, and builds
 * positions, ranges, section lists, plain text and word counts on that. Reading goes from
 * story_blocks through descend to plain pointers, null when a step fails. Writing makes the same
 * checks on the shared blocks first and only then unshares from the top down. Functions that need
 * neighbours or ranges collect the paragraph paths of the whole story and rely on their order
 * under path_less. No state is kept between calls; list counters and the visit guard belong to the
 * caller.
 */
#include "doc/story.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/props/resolve.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

namespace calvera::doc {

// Stories hold millions of blocks: a block is a paragraph and the variant's index, the table
// alternative no more than its box.
static_assert(sizeof(Block) == sizeof(Paragraph) + 8);

namespace {

// A path is a block index followed by any number of row, cell, block triples, so lengths 1, 4 and
// 7 pass and 3 does not. The empty path passes too and leads to the story's own list.
bool path_length_ok(const BlockPath& path) { return path.empty() || (path.size() - 1) % 3 == 0; }

// An empty path counts as index 0, so block_at with an empty path gives the first block of the
// story.
std::uint32_t last_index(const BlockPath& path) { return path.empty() ? 0 : path.back(); }

ModelError no_paragraph(const BlockPath& path) { return ModelError::no_paragraph(fmt_block_path(path)); }

// The list the path's triples lead to, or none.
const BlockList* descend(const BlockList& root, const BlockPath& path)
{
    if (!path_length_ok(path))
        return nullptr;
    const BlockList* list = &root;
    // Each round uses up a block, row and cell index and leaves the final block index over. For
    // 2/0/1/5 the one round enters block 2, row 0, cell 1; the 5 is for the caller to check
    // against the list returned.
    for (std::size_t i = 0; i + 3 <= path.size(); i += 3) {
        if (path[i] >= list->size())
            return nullptr;
        // A path that tries to step into a paragraph ends here, since table() is null for it.
        const Table* table = (*list)[path[i]]->table();
        if (!table || path[i + 1] >= table->rows.size())
            return nullptr;
        const Row& row = table->rows[path[i + 1]];
        if (path[i + 2] >= row.cells.size())
            return nullptr;
        list = &row.cells[path[i + 2]].blocks;
    }
    return list;
}

// The errors of the write resolution, found without changing anything.
[[nodiscard]] Result<const BlockList*> check_blocks_at(const Document& doc, StoryRef story, const BlockPath& path)
{
    // The story is tested before the path, so a missing part is reported as NoStory whatever the
    // path looks like.
    const BlockList* root = story_blocks(doc, story);
    if (!root)
        return tl::make_unexpected(ModelError::no_story(story_debug_text(story)));
    const BlockList* list = descend(*root, path);
    if (!list)
        return tl::make_unexpected(no_paragraph(path));
    return list;
}

// Clamps an offset to the text and moves it back to the start of its character.
std::uint64_t clamp_offset(const Paragraph& paragraph, std::uint64_t off)
{
    const std::string& text = paragraph.text();
    std::uint64_t result = std::min<std::uint64_t>(off, text.size());
    // Bytes of the form 10xxxxxx continue a UTF-8 character. In a text of "a" and a two-byte
    // letter, offset 2 falls on such a byte and moves back to 1. An offset equal to the size is
    // kept and no byte is read there.
    while (result > 0 && result < text.size() && (static_cast<unsigned char>(text[result]) & 0xC0) == 0x80)
        --result;
    return result;
}

bool same_story(StoryRef a, StoryRef b) { return a == b; }

// Sorts Body before parts and parts by id.
int compare_story(StoryRef a, StoryRef b)
{
    if (a.kind != b.kind)
        return a.is_body() ? -1 : 1;
    // The id is not looked at for the body, so two body references compare equal whatever their
    // ids.
    if (a.is_body() || a.id == b.id)
        return 0;
    return a.id < b.id ? -1 : 1;
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b)
{
    // The test subtracts from the maximum instead of adding first, because the sum itself could
    // wrap and look small.
    return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

std::string paragraph_text(const Paragraph& paragraph, PlainTextMode mode)
{
    switch (mode) {
    case PlainTextMode::Visible:
        return visible_text(paragraph);
    case PlainTextMode::MappedSymbols:
        return mapped_visible_text(paragraph);
    case PlainTextMode::WithoutDeletions: {
        // Deleted runs become byte ranges, with neighbours joined. A kept run of 3 bytes followed
        // by deleted runs of 2 and 4 gives {3, 5}, then {3, 9}.
        std::vector<ByteRange> deleted;
        std::uint64_t at = 0;
        for (const Run& run : paragraph.runs()) {
            if (run.props->del && run.len > 0) {
                if (!deleted.empty() && deleted.back().end == at)
                    deleted.back().end = at + run.len;
                else
                    deleted.push_back({at, at + run.len});
            }
            // Kept and empty runs must pass through here as well, or the later ranges would point
            // at the wrong bytes.
            at += run.len;
        }
        return deleted.empty() ? visible_text(paragraph) : visible_text_excluding(paragraph, deleted);
    }
    }
    // Reached only when the mode holds a value outside the enumerators.
    return visible_text(paragraph);
}

// Each paragraph and each table row adds one line with its line feed. Cells recurse into a string
// of their own, so a nested table ends up flattened into one cell of the outer row.
void append_plain_text(const BlockList& blocks, PlainTextMode mode, std::size_t level, std::string& out)
{
    if (level > kMaxWalkLevel)
        return;
    for (const SharedBlock& shared : blocks) {
        if (const Paragraph* paragraph = shared->paragraph()) {
            out += paragraph_text(*paragraph, mode);
            out += '\n';
            continue;
        }
        for (const Row& row : shared->table()->rows) {
            bool first = true;
            for (const Cell& cell : row.cells) {
                std::string text;
                append_plain_text(cell.blocks, mode, level + 1, text);
                // Empty paragraphs at the end of a cell vanish here, while breaks further in
                // become spaces: "a\nb\n\n" turns into "a b". Tabs from a nested table stay as
                // they are.
                while (!text.empty() && text.back() == '\n')
                    text.pop_back();
                std::replace(text.begin(), text.end(), '\n', ' ');
                // The flag is used instead of testing the text so far, so an empty first cell
                // still gets its tab and the columns stay aligned.
                if (!first)
                    out += '\t';
                first = false;
                out += text;
            }
            out += '\n';
        }
    }
}

// U+FFFC is the object replacement character. Treating it as a separator makes two words of
// letters on either side of an inline object.
bool is_word_separator(char32_t c) { return c == 0xFFFC || base::is_unicode_whitespace(c); }

bool is_alphanumeric(char32_t c)
{
    if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC))
        return true;
    // Number characters without the alphabetic property count too, such as the fraction ½, which
    // is of type U_OTHER_NUMBER.
    const auto type = u_charType(static_cast<UChar32>(c));
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

// What a paragraph style gives a paragraph's list membership, worked out once per style and walk.
class StyleNumberingCache {
public:
    // Keeps only a reference: the style sheet must outlive the cache, and changes made to it
    // meanwhile do not reach styles already looked up.
    explicit StyleNumberingCache(const StyleSheet& styles) : m_styles(styles) {}

    std::optional<NumRef> numbering_of(std::string_view style_id)
    {
        for (const auto& [id, ref] : m_entries)
            if (id == style_id)
                return ref;
        // Resolving from empty properties leaves just what the style chain itself gives. A style
        // without numbering is stored as well, so its chain is not resolved again for the next
        // paragraph.
        auto ref = apply_style_chain(m_styles, style_id, ParaProps{}, CharProps{}).para.numbering;
        m_entries.emplace_back(std::string(style_id), ref);
        return ref;
    }

private:
    const StyleSheet& m_styles;
    std::vector<std::pair<std::string, std::optional<NumRef>>> m_entries;
};

// Walks in reading order with one set of counters for the whole recursion, because list_label gets
// those counters for each numbered paragraph. Visiting cells in another order could change the
// label texts that are counted.
std::uint64_t count_blocks(const BlockList& blocks, const Numbering& numbering, StyleNumberingCache& styles,
                           ListCounters& counters, std::size_t level)
{
    if (level > kMaxWalkLevel)
        return 0;
    std::uint64_t total = 0;
    for (const SharedBlock& shared : blocks) {
        if (const Table* table = shared->table()) {
            for (const Row& row : table->rows)
                for (const Cell& cell : row.cells)
                    total = saturating_add(total, count_blocks(cell.blocks, numbering, styles, counters, level + 1));
            continue;
        }
        const Paragraph& paragraph = *shared->paragraph();
        // The paragraph's own reference wins over the style's. A direct reference with num 0
        // therefore takes the paragraph out of its style's list, as the style is asked only when
        // there is no reference at all.
        std::optional<NumRef> ref = paragraph.props().numbering;
        if (!ref)
            ref = styles.numbering_of(paragraph_style_id(paragraph.props()));
        if (ref && ref->num != 0) {
            // list_label is called before the format is known, so bullet paragraphs go through the
            // counters too; only their text is left out of the total.
            if (auto label = list_label(counters, numbering, ref->num, ref->level);
                label && label->level.format != NumFormat::Bullet && label->level.format != NumFormat::None)
                total = saturating_add(total, count_words(label->text));
        }
        // Label and text are counted apart: the label "1." before the text "Intro" gives two
        // words.
        total = saturating_add(total, count_words(visible_text(paragraph)));
    }
    return total;
}

}

std::string fmt_block_path(const BlockPath& path)
{
    std::string out;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (i > 0)
            out += '/';
        out += std::to_string(path[i]);
    }
    return out;
}

std::string fmt_doc_error(const ModelError& error) { return error.message(); }

const BlockList* story_blocks(const Document& doc, StoryRef story)
{
    if (story.is_body())
        return &doc.body;
    const Part* part = doc.parts->get(story.id);
    return part ? &part->blocks : nullptr;
}

const BlockList* story_blocks_at(const Document& doc, StoryRef story, const BlockPath& path)
{
    const BlockList* root = story_blocks(doc, story);
    return root ? descend(*root, path) : nullptr;
}

// The final index is checked here, since descend leaves it open. The result points at the shared
// block itself, not at a copy.
const Block* block_at(const Document& doc, StoryRef story, const BlockPath& path)
{
    const BlockList* list = story_blocks_at(doc, story, path);
    const std::uint32_t k = last_index(path);
    return list && k < list->size() ? &*(*list)[k] : nullptr;
}

const Paragraph* paragraph_at(const Document& doc, StoryRef story, const BlockPath& path)
{
    const Block* block = block_at(doc, story, path);
    return block ? block->paragraph() : nullptr;
}

const Table* table_at(const Document& doc, StoryRef story, const BlockPath& path)
{
    const Block* block = block_at(doc, story, path);
    return block ? block->table() : nullptr;
}

Result<BlockList*> blocks_mut_at(Document& doc, StoryRef story, const BlockPath& path)
{
    // Checked on the shared blocks first, so that a failing call unshares nothing.
    TRY(check_blocks_at(doc, story, path));
    // The check above makes both the part lookup and the table() calls below non-null.
    BlockList* list = story.is_body() ? &doc.body : &doc.parts.make_mut().get(story.id)->blocks;
    for (std::size_t i = 0; i + 3 <= path.size(); i += 3) {
        // The block is unshared before the pointer into its cell is taken; the other way round,
        // writes would land in the copy that other holders see.
        Table& table = *make_block_mut((*list)[path[i]]).table();
        list = &table.rows[path[i + 1]].cells[path[i + 2]].blocks;
    }
    return list;
}

Result<Paragraph*> paragraph_mut_at(Document& doc, StoryRef story, const BlockPath& path)
{
    // Index and kind are tested on the shared blocks, so a refused call changes nothing. The peek
    // pointer must not be used after blocks_mut_at, which may have put new copies in its place.
    const BlockList* peek = TRY(check_blocks_at(doc, story, path));
    const std::uint32_t k = last_index(path);
    if (k >= peek->size() || !(*peek)[k]->is_paragraph())
        return tl::make_unexpected(no_paragraph(path));
    BlockList* list = TRY(blocks_mut_at(doc, story, path));
    return make_block_mut((*list)[k]).paragraph();
}

Result<Table*> table_mut_at(Document& doc, StoryRef story, const BlockPath& path)
{
    // Follows paragraph_mut_at step by step; a block that is a paragraph is reported with the same
    // NoParagraph error.
    const BlockList* peek = TRY(check_blocks_at(doc, story, path));
    const std::uint32_t k = last_index(path);
    if (k >= peek->size() || !(*peek)[k]->is_table())
        return tl::make_unexpected(no_paragraph(path));
    BlockList* list = TRY(blocks_mut_at(doc, story, path));
    return make_block_mut((*list)[k]).table();
}

Pos story_start_pos(const Document& doc, StoryRef story)
{
    auto paths = story_paragraph_paths(doc, story);
    return Pos{story, paths.empty() ? single_index_path(0) : std::move(paths.front()), 0};
}

Pos story_end_pos(const Document& doc, StoryRef story)
{
    auto paths = story_paragraph_paths(doc, story);
    Pos pos{story, paths.empty() ? single_index_path(0) : std::move(paths.back()), 0};
    if (const Paragraph* paragraph = paragraph_at(doc, story, pos.path))
        pos.off = paragraph->text().size();
    return pos;
}

Pos clamp_pos(const Document& doc, const Pos& pos)
{
    if (const Paragraph* paragraph = paragraph_at(doc, pos.story, pos.path))
        return Pos{pos.story, pos.path, clamp_offset(*paragraph, pos.off)};

    // When the part is gone, the old path is still compared below, now against the paths of the
    // body.
    StoryRef story = pos.story.is_part() && doc.parts->contains(pos.story.id) ? pos.story : StoryRef::body();
    const auto paths = story_paragraph_paths(doc, story);
    BlockPath path = single_index_path(0);
    if (!paths.empty()) {
        path = paths.front();
        // Searches from the back for the last path not after the old one. With paragraphs 0, 1 and
        // 3, a position in 2 goes to 1. If block 1 has become a table, a position at 1 goes to 0,
        // because the table's inner paths sort after it.
        for (auto it = paths.rbegin(); it != paths.rend(); ++it) {
            if (!path_less(pos.path, *it)) {
                path = *it;
                break;
            }
        }
    }
    const Paragraph* paragraph = paragraph_at(doc, story, path);
    // The old offset is applied to the paragraph found, so it may land in mid-text there or be cut
    // to the end.
    const std::uint64_t off = paragraph ? clamp_offset(*paragraph, pos.off) : 0;
    return Pos{story, std::move(path), off};
}

std::optional<BlockPath> next_paragraph_path(const Document& doc, StoryRef story, const BlockPath& path)
{
    const auto paths = story_paragraph_paths(doc, story);
    // The binary search needs the paths sorted by path_less, which the walk provides. It may stop
    // at a later path when the one asked for is absent, hence the test for equality.
    auto it = std::lower_bound(paths.begin(), paths.end(), path, path_less);
    if (it == paths.end() || *it != path || it + 1 == paths.end())
        return std::nullopt;
    return *(it + 1);
}

std::optional<BlockPath> prev_paragraph_path(const Document& doc, StoryRef story, const BlockPath& path)
{
    const auto paths = story_paragraph_paths(doc, story);
    auto it = std::lower_bound(paths.begin(), paths.end(), path, path_less);
    if (it == paths.end() || *it != path || it == paths.begin())
        return std::nullopt;
    return *(it - 1);
}

std::vector<SectionEntry> section_list(const Document& doc)
{
    std::vector<SectionEntry> out;
    for (std::size_t i = 0; i < doc.body.size(); ++i) {
        if (const Paragraph* paragraph = doc.body[i]->paragraph(); paragraph && paragraph->section())
            out.push_back({i, *paragraph->section()});
    }
    // When the last body paragraph ends a section itself, its block appears twice: first with its
    // own properties, then with lastSection. An empty body gives index 0, as size() - 1 would
    // wrap.
    out.push_back({doc.body.empty() ? 0 : doc.body.size() - 1, doc.lastSection});
    return out;
}

std::size_t section_index_of_block(const Document& doc, std::size_t block)
{
    const auto sections = section_list(doc);
    // With sections ending at blocks 4 and 9, block 4 is in section 0 and block 5 in section 1.
    // The first match wins when two entries share a block.
    for (std::size_t i = 0; i < sections.size(); ++i)
        if (sections[i].block >= block)
            return i;
    return 0;
}

bool path_less(const BlockPath& a, const BlockPath& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

// A later criterion is used only when the earlier ones are equal. The comparisons are strict, so
// equal positions are not swapped.
OrderedRange ordered_range(const Pos& a, const Pos& b)
{
    bool swap = false;
    if (const int story = compare_story(a.story, b.story); story != 0)
        swap = story > 0;
    else if (a.path != b.path)
        swap = path_less(b.path, a.path);
    else
        swap = b.off < a.off;
    return swap ? OrderedRange{b, a} : OrderedRange{a, b};
}

BlockPath single_index_path(std::uint32_t index) { return BlockPath{index}; }

Pos body_pos(std::uint32_t index, std::uint64_t off) { return Pos{StoryRef::body(), single_index_path(index), off}; }

BlockPath with_last_index(const BlockPath& path, std::uint32_t index)
{
    BlockPath out = path;
    if (!out.empty())
        out.back() = index;
    return out;
}

std::optional<TablePathOf> table_path_of(const BlockPath& path)
{
    if (path.size() <= 3)
        return std::nullopt;
    const std::size_t n = path.size();
    // For 2/0/1/5 this gives table 2, row 0 and cell 1. Only the length is tested, not whether the
    // path exists in a document.
    return TablePathOf{BlockPath(path.begin(), path.end() - 3), path[n - 3], path[n - 2]};
}

void collect_paragraph_paths(const BlockList& blocks, BlockPath& prefix, std::vector<BlockPath>& out,
                             std::size_t level)
{
    if (level > kMaxWalkLevel)
        return;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        prefix.push_back(static_cast<std::uint32_t>(i));
        if (blocks[i]->is_paragraph()) {
            out.push_back(prefix);
        } else {
            const Table& table = *blocks[i]->table();
            for (std::size_t r = 0; r < table.rows.size(); ++r) {
                for (std::size_t c = 0; c < table.rows[r].cells.size(); ++c) {
                    // Row and cell go on top of the table's own index, and the recursion adds the
                    // block index, which makes the triples that descend reads. Each push has its
                    // pop, so the next cell starts from the same prefix.
                    prefix.push_back(static_cast<std::uint32_t>(r));
                    prefix.push_back(static_cast<std::uint32_t>(c));
                    collect_paragraph_paths(table.rows[r].cells[c].blocks, prefix, out, level + 1);
                    prefix.pop_back();
                    prefix.pop_back();
                }
            }
        }
        prefix.pop_back();
    }
}

std::vector<BlockPath> story_paragraph_paths(const Document& doc, StoryRef story)
{
    std::vector<BlockPath> out;
    if (const BlockList* blocks = story_blocks(doc, story)) {
        BlockPath prefix;
        collect_paragraph_paths(*blocks, prefix, out, 0);
    }
    return out;
}

std::vector<BlockPath> paragraphs_in_range(const Document& doc, const Pos& a, const Pos& b)
{
    const auto [start, end] = ordered_range(a, b);
    if (!same_story(start.story, end.story))
        return {};
    std::vector<BlockPath> out;
    for (auto& path : story_paragraph_paths(doc, start.story)) {
        // Both ends are included, and neither needs to name an existing paragraph, as paths are
        // only compared.
        if (!path_less(path, start.path) && !path_less(end.path, path))
            out.push_back(std::move(path));
    }
    return out;
}

std::vector<BlockPath> selected_paragraph_paths(const Document& doc, const Pos& a, const Pos& b)
{
    const auto [start, end] = ordered_range(a, b);
    auto paths = paragraphs_in_range(doc, start, end);
    // A selection from the middle of paragraph 0 to offset 0 of paragraph 2 yields 0 and 1. A bare
    // caret at offset 0 keeps its paragraph, because both paths are then equal.
    if (end.off == 0 && start.path != end.path && paths.size() >= 2 && paths.back() == end.path)
        paths.pop_back();
    return paths;
}

std::string story_plain_text(const Document& doc, StoryRef story, PlainTextMode mode)
{
    std::string out;
    if (const BlockList* blocks = story_blocks(doc, story))
        append_plain_text(*blocks, mode, 0, out);
    // Removes a single line feed, so an empty last paragraph still shows: "a" and an empty one
    // give "a\n".
    if (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

std::uint64_t count_words(std::string_view text)
{
    std::uint64_t words = 0;
    // The first flag marks a piece between separators, the second that the piece has been counted.
    // "it's - 42" has three pieces but two words, as the dash holds no letter or digit.
    bool in_piece = false;
    bool counted = false;
    for (std::size_t at = 0; at < text.size();) {
        const auto decoded = base::utf8::decode(text, at);
        at += decoded.length;
        if (is_word_separator(decoded.scalar)) {
            in_piece = false;
            continue;
        }
        if (!in_piece) {
            in_piece = true;
            counted = false;
        }
        if (!counted && is_alphanumeric(decoded.scalar)) {
            counted = true;
            ++words;
        }
    }
    return words;
}

std::uint64_t blocks_word_count(const BlockList& blocks, const Numbering& numbering, const StyleSheet& styles,
                                ListCounters& counters, std::size_t level)
{
    // The style cache lasts for this call only, while the counters are the caller's and carry list
    // numbers on to its next call.
    StyleNumberingCache cache(styles);
    return count_blocks(blocks, numbering, cache, counters, level);
}

Pos skip_marker_objects(const Document& doc, const Pos& pos)
{
    const Paragraph* paragraph = paragraph_at(doc, pos.story, pos.path);
    if (!paragraph)
        return pos;
    Pos out = pos;
    while (base::utf8::is_char_boundary(paragraph->text(), out.off)) {
        const InlineObject* object = object_at(*paragraph, out.off);
        if (!object || object->kind() != InlineObjectKind::FieldEnd)
            break;
        // U+FFFC takes 3 bytes in UTF-8. Two field-end markers at offset 5 move the position to
        // 11.
        out.off += 3;
    }
    return out;
}

// All refusals come before the first change, so a refused id leaves the guard as it was and must
// not be removed by the caller.
bool visit_story_once(StoryVisitGuard& guard, std::uint32_t id)
{
    if (std::find(guard.ids.begin(), guard.ids.end(), id) != guard.ids.end())
        return false;
    if (guard.ids.size() >= kMaxVisitIds)
        return false;
    // Counts the entries made while another id is held. Removing an id does not lower it; it
    // restarts at 0 only when a story is entered with no ids held, so one outermost visit allows
    // 64 inner ones in all.
    if (!guard.ids.empty()) {
        if (guard.nested >= kMaxVisitNesting)
            return false;
        ++guard.nested;
    } else {
        guard.nested = 0;
    }
    ++guard.total;
    guard.ids.push_back(id);
    return true;
}

}
