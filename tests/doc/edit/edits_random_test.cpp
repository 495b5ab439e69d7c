// Random sequences of edits over a document with tables, objects and content controls, checking
// after every step that the model's invariants still hold.

#include "base/try.h"
#include "doc/block.h"
#include "doc/control.h"
#include "doc/edit/edit.h"
#include "doc/edit/fragment.h"
#include "doc/paragraph.h"
#include "doc/edit/range_edit.h"
#include "doc/story.h"
#include "doc/model_fields.h"

#include "fixtures.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::doc {
namespace {

using namespace calvera::doc_test;

// The nesting is rows, then cells, then the paragraph texts of a cell. The grid gets one entry for
// each cell of the first row, so there must be at least one row.
Table grid_of(std::vector<std::vector<std::vector<std::string>>> rows)
{
    Table table;
    for (auto& cells : rows) {
        Row row;
        for (auto& paragraphs : cells) {
            Cell cell;
            for (const std::string& text : paragraphs)
                cell.blocks.push_back(share_block(Block(marked(text))));
            row.cells.push_back(std::move(cell));
        }
        table.rows.push_back(std::move(row));
    }
    table.grid.assign(table.rows[0].cells.size(), 72.0f);
    return table;
}

Document fixture()
{
    Document doc;
    // The controls take different shapes: inside one paragraph, from block 1 to block 2, across
    // two paragraphs of one cell, and nested. Each "[" closes within its own block list, which
    // check_list demands from the first step on.
    const std::vector<Block> blocks{
        Block(marked("Intro [ctl#] text")),
        Block(marked("[spans")),
        Block(marked("two] paras #")),
        Block(grid_of({{{"a[b]c", "d#"}, {"[e", "e]"}}, {{"f"}, {"g", "[h#i]"}}})),
        Block(marked("between")),
        Block(grid_of({{{"[[x]]"}, {"y#z"}}})),
        Block(marked("end [[nested] #]")),
    };
    for (const Block& block : blocks)
        doc.body.push_back(share_block(block));
    return doc;
}

// Checks one block list and then calls itself for the list in each table cell. The failures are
// non-fatal, so one broken step can report several problems, and where names the step that led to
// them.
void check_list(const BlockList& blocks, std::size_t level, const std::string& where)
{
    const auto events = collect_control_events(blocks);
    // Pairing is done on one block list at a time, so a start marker left in a cell while its end
    // moved to the body would show up as unmatched in the cell's list.
    const auto pairing = pair_control_events(events);
    EXPECT_TRUE(pairing.unmatched.empty()) << where << ": unpaired control marker at level " << level;
    for (const SharedBlock& block : blocks) {
        if (const Paragraph* paragraph = block->paragraph()) {
            // Run lengths count bytes, so their sum must equal the byte size of the text: a gap or
            // an overlap after an edit makes the two differ.
            std::uint64_t covered = 0;
            for (const Run& run : paragraph->runs())
                covered += run.len;
            EXPECT_EQ(covered, paragraph->text().size()) << where << ": runs of \"" << paragraph->text() << "\"";
            // Each object has one placeholder character in the text. That character takes three
            // bytes in UTF-8, hence the step of 3 to look for the next one.
            std::size_t slots = 0;
            for (std::size_t at = paragraph->text().find(kObjectChar); at != std::string::npos;
                 at = paragraph->text().find(kObjectChar, at + 3))
                ++slots;
            EXPECT_EQ(slots, paragraph->objects().size()) << where << ": objects of \"" << paragraph->text() << "\"";
            continue;
        }
        for (const Row& row : block->table()->rows)
            for (const Cell& cell : row.cells)
                check_list(cell.blocks, level + 1, where);
    }
}

// Draws random edits from one seeded generator. The same seed repeats the same steps with the same
// standard library, but the distribution's algorithm is left to the library, so another one may
// give other steps.
class Edits {
public:
    explicit Edits(std::uint32_t seed) : m_random(seed) {}

    // Gives 0 to n - 1. The argument must not be 0, since n - 1 would wrap to the largest value.
    std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(m_random); }

    Pos random_pos(const Document& doc)
    {
        const auto paths = story_paragraph_paths(doc, StoryRef::body());
        const BlockPath& path = paths[below(paths.size())];
        const std::string& text = paragraph_at(doc, StoryRef::body(), path)->text();
        std::vector<std::uint64_t> boundaries;
        // Bytes of the form 10xxxxxx continue a UTF-8 character and are skipped. For "a" followed
        // by an object character the size is 4 and the choices are 0, 1 and 4. The end of the text
        // is accepted too, so an empty paragraph still offers 0.
        for (std::uint64_t at = 0; at <= text.size(); ++at)
            if (at == text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80)
                boundaries.push_back(at);
        return Pos{StoryRef::body(), path, boundaries[below(boundaries.size())]};
    }

    // Makes one random edit and returns a description for the failure message. The paths in it are
    // those from before the edit, since the positions are drawn first.
    std::string step(Document& doc)
    {
        switch (below(5)) {
        case 0: {
            const Pos pos = random_pos(doc);
            (void)insert_text_at(doc, pos, "ab", CharProps{});
            return "insert text at " + fmt_block_path(pos.path);
        }
        case 1: {
            const Pos pos = random_pos(doc);
            (void)split_paragraph_at(doc, pos);
            return "split at " + fmt_block_path(pos.path);
        }
        case 2: {
            const Pos pos = random_pos(doc);
            (void)insert_object_at(doc, pos, InlineObject{InlineObject::Image{}}, CharProps{});
            return "insert object at " + fmt_block_path(pos.path);
        }
        case 3: {
            // The two ends are drawn independently, so a can come after b or lie in another cell,
            // and the delete must succeed all the same. Separate statements also fix the order of
            // the draws, which arguments of one call would not.
            const Pos a = random_pos(doc);
            const Pos b = random_pos(doc);
            const auto result = delete_range(doc, a, b);
            EXPECT_TRUE(result.has_value()) << result.error().message();
            return "delete " + fmt_block_path(a.path) + "@" + std::to_string(a.off) + " .. " +
                   fmt_block_path(b.path) + "@" + std::to_string(b.off);
        }
        default: {
            const Pos a = random_pos(doc);
            const Pos b = random_pos(doc);
            const Fragment fragment = copy_range(doc, a, b);
            // The target may lie inside the copied range. That works because the fragment is
            // complete before the document changes.
            const Pos at = random_pos(doc);
            const auto result = insert_blocks_at(doc, at, fragment);
            EXPECT_TRUE(result.has_value()) << result.error().message();
            return "copy " + fmt_block_path(a.path) + " .. " + fmt_block_path(b.path) + " to " +
                   fmt_block_path(at.path);
        }
        }
    }

private:
    std::mt19937 m_random;
};

TEST(RandomEdits, KeepTheDocumentValid)
{
    // Each seed starts with a fresh generator and document and makes up to 300 steps. Going back
    // to the fixture when the document has grown too large does not reset the generator, so the
    // following steps are new ones.
    for (const std::uint32_t seed : {7u, 1234u, 99991u}) {
        SCOPED_TRACE(seed);
        Edits edits(seed);
        Document doc = fixture();
        for (int i = 0; i < 300; ++i) {
            const std::string what = edits.step(doc);
            check_list(doc.body, 0, "step " + std::to_string(i) + ": " + what);
            // The checks do not stop the test themselves. Without this return, the later steps
            // would run on a broken document and bury the first failure.
            if (::testing::Test::HasFailure())
                return;
            // Documents grow with every copy; keep them small enough to stay quick.
            if (story_paragraph_paths(doc, StoryRef::body()).size() > 80)
                doc = fixture();
        }
    }
}

}
}
