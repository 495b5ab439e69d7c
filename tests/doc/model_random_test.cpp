// A fixed-seed run of random position edits over a document with tables and objects. After every
// step the document keeps its invariants, a copy taken before the step still shows the old
// document, and a step that fails has changed nothing, not even which blocks are shared.

#include "base/try.h"
#include "doc/construct.h"
#include "doc/edit/edit.h"
#include "doc/story.h"
#include "doc/model_fields.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace calvera;
using namespace calvera::doc;

namespace {

// The UTF-8 form of U+FFFC, three bytes long. Paragraph text holds one for each inline object.
constexpr std::string_view kObjectChar = "\xEF\xBF\xBC";

SharedBlock para(std::string_view text) { return share_block(Block(paragraph_from_text(text, CharProps{}))); }

// A copy that shares nothing with the original, to compare against after an edit.
BlockList deep_blocks(const BlockList& blocks)
{
    BlockList out;
    for (const SharedBlock& shared : blocks) {
        // This copies the table structure, but the cells still hold handles to the same inner
        // blocks, so each cell list has to be rebuilt by recursion.
        Block block = *shared;
        if (Table* table = block.table())
            for (Row& row : table->rows)
                for (Cell& cell : row.cells)
                    cell.blocks = deep_blocks(cell.blocks);
        out.push_back(share_block(std::move(block)));
    }
    return out;
}

Document deep_copy(const Document& doc)
{
    // Body and parts are rebuilt below. The other members, such as styles and settings, stay
    // shared with the original.
    Document out = doc;
    out.body = deep_blocks(doc.body);
    PartMap parts;
    for (const auto& [id, part] : *doc.parts)
        parts.insert_or_assign(id, Part{part.kind, deep_blocks(part.blocks), part.body});
    out.parts = Cow<PartMap>(std::move(parts));
    return out;
}

std::size_t count_object_chars(std::string_view text)
{
    std::size_t n = 0;
    // The search resumes three bytes on, past the whole character just found.
    for (std::size_t at = text.find(kObjectChar); at != std::string_view::npos; at = text.find(kObjectChar, at + 3))
        ++n;
    return n;
}

// ASSERT macros return from this function and not from the test, so the caller has to look at the
// failure flags afterwards.
void check_invariants(const Document& doc)
{
    // Part 1 is the header the test adds. The edits never remove a part, so both lookups have a
    // story to find.
    for (StoryRef story : {StoryRef::body(), StoryRef::part(1)}) {
        const BlockList& blocks = *story_blocks(doc, story);
        ASSERT_FALSE(blocks.empty());
        for (const BlockPath& path : story_paragraph_paths(doc, story)) {
            const Paragraph& p = *paragraph_at(doc, story, path);
            // Runs must cover the text exactly, counted in bytes: a text of 13 bytes needs run
            // lengths that add up to 13.
            std::uint64_t covered = 0;
            for (const Run& run : p.runs())
                covered += run.len;
            ASSERT_EQ(covered, p.text().size()) << fmt_block_path(path);
            // A marker without an object, or an object without a marker, breaks the pairing of
            // text and objects.
            ASSERT_EQ(count_object_chars(p.text()), p.objects().size()) << fmt_block_path(path);
        }
    }
    // The body must end in a paragraph, so removing the last one may not leave the table at the
    // end. The check for an empty list above has to come first, because back() needs an element.
    ASSERT_TRUE(doc.body.back()->is_paragraph());
}

std::vector<const void*> identities(const Document& doc)
{
    std::vector<const void*> out;
    for (const auto& block : doc.body)
        out.push_back(block.identity());
    return out;
}

SharedBlock two_by_two()
{
    Table table;
    for (int r = 0; r < 2; ++r) {
        Row row;
        for (int c = 0; c < 2; ++c) {
            Cell cell;
            // Five single-byte characters and four of two bytes make 13 bytes, so a random offset
            // such as 6 falls inside a character and tests the boundary check.
            cell.blocks = {para("cell \xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A")};
            row.cells.push_back(std::move(cell));
        }
        table.rows.push_back(std::move(row));
    }
    return share_block(Block(std::move(table)));
}

}

TEST(PositionEditsRandom, KeepInvariantsAndNeverShowThroughCopies)
{
    Document doc = new_document();
    doc.body = {para("Hello \xC3\xA9t\xC3\xA9"), two_by_two(), para("world"), para("")};
    MUST(add_part(doc, PartKind::Header, {para("header")}));
    // The standard fixes the output of mt19937, and pick uses a plain remainder instead of a
    // library distribution, so a failing step number can be reproduced.
    std::mt19937 rng(20261219);
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    // The texts mix one, two and four byte characters, an empty string, and one with a bare object
    // character, which must not end up in a paragraph without an object.
    const char* texts[] = {"a", "\xD8\xA8", "x\xEF\xBF\xBCy", "", "\xF0\x9F\x98\x80"};

    for (int step = 0; step < 600; ++step) {
        SCOPED_TRACE(step);
        // About one step in five goes to a part numbered 0 to 2. A single part was added, so some
        // of these steps name a missing story and must fail cleanly.
        const StoryRef story = pick(5) == 0 ? StoryRef::part(pick(3)) : StoryRef::body();
        auto paths = story_paragraph_paths(doc, story);
        // A missing story has no paragraph paths, and pick(0) would divide by zero, so path {0} is
        // used instead.
        Pos pos{story, paths.empty() ? BlockPath{0} : paths[pick(paths.size())], 0};
        if (pick(10) == 0)
            pos.path.back() += 7;  // a paragraph that is not there
        const Paragraph* target = paragraph_at(doc, story, pos.path);
        // The offset can go up to two bytes past the end: for a text of 5 bytes it is between 0
        // and 7.
        pos.off = pick((target ? target->text().size() : 0) + 3);
        Pos other = pos;
        if (target)
            other.off = pick(target->text().size() + 1);

        // The snapshot shares blocks with doc, so the edit has to copy before it writes. The deep
        // copy shares none of them and keeps the old content even if a write slips through.
        const Document snapshot = doc;
        const Document expected_snapshot = deep_copy(doc);
        const auto shared_before = identities(doc);

        bool ok = true;
        switch (pick(7)) {
        case 0:
            ok = insert_text_at(doc, pos, texts[pick(std::size(texts))], CharProps{}).has_value();
            break;
        case 1:
            ok = insert_object_at(doc, pos, InlineObject{InlineObject::BookmarkStart{"b"}}, CharProps{}).has_value();
            break;
        case 2:
            ok = split_paragraph_at(doc, pos).has_value();
            break;
        case 3:
            // Toggling instead of setting makes runs split and become equal again over many steps.
            // An unset value counts as not bold.
            ok = edit_char_props_in_range(doc, pos, other, [](CharProps& p) { p.bold = !p.bold.value_or(false); })
                     .has_value();
            break;
        case 4:
            ok = edit_para_props_in_range(doc, pos, other, [](ParaProps& p) { p.keepNext = true; }).has_value();
            break;
        case 5:
            ok = remove_block_at(doc, story, pos.path).has_value();
            break;
        case 6:
            ok = insert_block_at(doc, story, pos.path, Block(paragraph_from_text("new", CharProps{}))).has_value();
            break;
        }

        EXPECT_EQ(snapshot, expected_snapshot);
        if (!ok) {
            EXPECT_EQ(doc, expected_snapshot);
            // Equal content is not enough here: an edit that copied a block and then failed would
            // pass the comparison above but change an address.
            EXPECT_EQ(identities(doc), shared_before);
        }
        check_invariants(doc);
        // Later steps would start from a broken document, so the run ends at the first failure.
        if (HasFatalFailure() || HasFailure())
            return;
    }
}
