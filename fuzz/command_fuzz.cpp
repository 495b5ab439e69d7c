// Runs short sequences of commands, chosen from the built-in table, with parameters made from the
// input, on a small document with Latin and Arabic paragraphs, a bulleted list and a table. No
// command may crash, and a command that fails must leave the document, the selection and the undo
// and redo histories exactly as they were.
//
// The commands that read or write files or the clipboard are left out, and the process runs under a
// file access policy that grants no folder at all, so that a command reaching a path anyway is
// refused before it touches the disk. Set CALVERA_FUZZ_LIST=1 to print the commands taken part.

#include "doc/construct.h"
#include "doc/story.h"
#include "engine/command_table.h"
#include "engine/executor.h"
#include "engine/file_access.h"
#include "engine/session.h"
#include "json/value.h"
#include "jsonform/document_json.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace calvera;
using engine::CommandSpec;
using engine::Session;

// What the sketch of one command names: its keys and the literal texts its values may take.
struct Candidate {
    const CommandSpec* spec = nullptr;
    // In the order the sketch gives them. A key the sketch names twice is stored twice and so is
    // drawn more often.
    std::vector<std::string> keys;
};

// Built once and then only read. Inputs work on a copy of the session, so nothing one input does
// reaches the next.
struct Fixture {
    std::vector<Candidate> commands;
    // The keys of the kept commands, sorted and without repeats, so a command can also be handed a
    // key meant for another.
    std::vector<std::string> all_keys;
    std::vector<std::string> words;  // every quoted text of every sketch, alternatives split at '|'
    std::vector<engine::Selection> selections;
    std::unique_ptr<Session> session;
};

// A file command, the options, restricting editing: the commands protection never refuses, except
// undo, redo and undo-to, which clear a pending move and are worth running.
bool touches_the_outside(const CommandSpec& spec)
{
    // Tested first, so a command that keeps a pending move is left out whatever its protection
    // class.
    if (spec.traits.pending_move == engine::PendingMoveRule::Keeps)
        return true;  // cut and the pastes: the clipboard
    return spec.traits.protection == engine::ProtectionClass::Exempt &&
           spec.traits.pending_move != engine::PendingMoveRule::Clears;
}

// Scans the quoted texts of a sketch. From {"side"?: "left|right"} the first text is followed by ?
// and a colon, so "side" becomes a key; the second has no colon, so it only adds "left" and
// "right" to the words. "side" goes into the words too.
void collect_sketch(std::string_view sketch, std::vector<std::string>& keys, std::set<std::string>& words)
{
    std::size_t at = 0;
    while ((at = sketch.find('"', at)) != std::string_view::npos) {
        const std::size_t end = sketch.find('"', at + 1);
        // A quote that is not closed ends the scan; what was collected before it stays.
        if (end == std::string_view::npos)
            break;
        const std::string_view text = sketch.substr(at + 1, end - at - 1);
        std::size_t after = end + 1;
        if (after < sketch.size() && sketch[after] == '?')
            ++after;
        // The colon has to follow the closing quote or its question mark directly, since spaces
        // are not skipped.
        if (after < sketch.size() && sketch[after] == ':')
            keys.emplace_back(text);
        std::size_t from = 0;
        // from may equal the size but not pass it, so substr stays in range: for "a|" the second
        // round starts at 2, yields an empty word and stops.
        while (from <= text.size()) {
            const std::size_t bar = text.find('|', from);
            const std::string_view word = text.substr(from, bar == std::string_view::npos ? bar : bar - from);
            // Words of 40 bytes or more are dropped, as are the empty ones beside a stray bar.
            if (!word.empty() && word.size() < 40)
                words.emplace(word);
            if (bar == std::string_view::npos)
                break;
            from = bar + 1;
        }
        at = end + 1;
    }
}

// Set-up has to succeed in full: the block numbers and selections in make_fixture assume each
// earlier command took effect, so a failure aborts at once.
void must(Session& session, std::string_view id, json::Value params = json::Value::object())
{
    if (!engine::execute(session, id, params)) {
        std::fprintf(stderr, "the fixture's %.*s failed\n", static_cast<int>(id.size()), id.data());
        std::abort();
    }
}

Fixture make_fixture()
{
    // Deny every path: whatever slips past the trait filter fails its file check.
    engine::set_process_file_access_policy(std::make_shared<const engine::FileAccessPolicy>());

    Fixture fixture;
    // Seven lines give body blocks 0 to 6, and the positions below count on that order and on the
    // lengths of these lines.
    auto document = doc::document_from_plain_text(
        "Chapter one\n"
        "The quick brown fox jumps over the lazy dog. It ran.\n"
        "مرحبا بالعالم، هذا نص عربي قصير. وجملة ثانية.\n"
        "first item\n"
        "second item\n"
        "عنصر ثالث\n"
        "Closing words 12.5 and (note)");
    fixture.session = std::make_unique<Session>(engine::session_new(std::move(document)));
    Session& session = *fixture.session;
    using engine::Selection;
    session.selection = engine::selection_caret(doc::body_pos(0, 0));
    must(session, "para.heading1");
    session.selection = engine::selection_caret(doc::body_pos(2, 0));
    must(session, "para.rtl");
    // Blocks 3 to 5 become the list, and the demote that follows acts on the last of them alone.
    session.selection = Selection{doc::body_pos(3, 0), doc::body_pos(5, 2)};
    must(session, "para.bullets");
    session.selection = engine::selection_caret(doc::body_pos(5, 0));
    must(session, "para.demote");
    // The table goes in after the paragraph commands and at the last line, so the block numbers
    // used above are not shifted by it.
    session.selection = engine::selection_caret(doc::body_pos(6, 0));
    must(session, "insert.table", json::Value::object({{"rows", 2}, {"cols", 3}}));

    // Looks the table up instead of assuming its index. The walk ends when block_at returns null,
    // and the last table found wins.
    std::uint32_t table_block = 0;
    for (std::uint32_t i = 0; const doc::Block* block = doc::block_at(session.document, doc::StoryRef::body(), {i});
         ++i) {
        if (block->is_table())
            table_block = i;
    }
    // The path reads block, row, column, block within the cell: here the first row's second cell.
    // In the 2 by 3 table, {1, 2} below is the last cell.
    const doc::Pos cell{doc::StoryRef::body(), {table_block, 0, 1, 0}, 0};
    session.selection = engine::selection_caret(cell);
    must(session, "text.insert", json::Value::object({{"text", "خلية cell"}}));
    // Without this an input could undo the set-up itself and take the table or the list away;
    // every input now starts with empty histories.
    session.undo_stack.clear();
    session.redo_stack.clear();

    // Carets and ranges of different kinds: (1, 4) to (1, 15) covers "quick brown", the range in
    // block 2 runs backwards, others cross paragraphs, the list or table cells, and (4, 11) is the
    // end of "second item".
    fixture.selections = {
        engine::selection_caret(doc::body_pos(0, 0)),
        Selection{doc::body_pos(1, 4), doc::body_pos(1, 15)},
        Selection{doc::body_pos(2, 6), doc::body_pos(2, 0)},
        Selection{doc::body_pos(1, 10), doc::body_pos(4, 3)},
        Selection{doc::body_pos(0, 0), doc::body_pos(table_block + 1, 0)},
        engine::selection_caret(cell),
        Selection{cell, doc::Pos{doc::StoryRef::body(), {table_block, 1, 2, 0}, 0}},
        engine::selection_caret(doc::body_pos(4, 11)),
    };

    std::set<std::string> words;
    std::set<std::string> keys;
    for (const auto& spec : session.commands->specs) {
        if (touches_the_outside(spec) || !spec.handler)
            continue;
        // Points at the entry in the command table itself, so that table must stay in place as
        // long as the fixture is used.
        Candidate candidate{&spec, {}};
        collect_sketch(spec.params, candidate.keys, words);
        keys.insert(candidate.keys.begin(), candidate.keys.end());
        fixture.commands.push_back(std::move(candidate));
    }
    // The sets give a sorted order, so the same input bytes pick the same key or word in every run
    // with the same table.
    fixture.all_keys.assign(keys.begin(), keys.end());
    fixture.words.assign(words.begin(), words.end());
    // Only the variable's presence counts; an empty value or 0 prints the list too.
    if (std::getenv("CALVERA_FUZZ_LIST")) {
        for (const auto& candidate : fixture.commands)
            std::fprintf(stderr, "%.*s\n", static_cast<int>(candidate.spec->id.size()), candidate.spec->id.data());
    }
    return fixture;
}

const Fixture& fixture()
{
    // The first input pays for the set-up and installs the file access policy; later calls return
    // the same object.
    static const Fixture made = make_fixture();
    return made;
}

// The list must not be empty, or size() - 1 wraps round. Once the input is used up the draw gives
// 0, so the first item is returned.
template <typename T>
const T& pick(FuzzedDataProvider& input, const std::vector<T>& items)
{
    return items[input.ConsumeIntegralInRange<std::size_t>(0, items.size() - 1)];
}

// Declared ahead because objects and values build each other.
json::Value make_value(FuzzedDataProvider& input, const Fixture& f, const Candidate& command, int depth);

json::Value make_object(FuzzedDataProvider& input, const Fixture& f, const Candidate& command, int depth)
{
    json::Value object = json::Value::object();
    const int members = input.ConsumeIntegralInRange(0, 4);
    for (int i = 0; i < members; ++i) {
        // Three draws in four take one of the command's own keys, to get past the checks on names;
        // the rest take a key from any command.
        const bool own = !command.keys.empty() && input.ConsumeIntegralInRange(0, 3) != 0;
        std::string key = own ? pick(input, command.keys) : pick(input, f.all_keys);
        object.set(std::move(key), make_value(input, f, command, depth + 1));
    }
    return object;
}

json::Value make_value(FuzzedDataProvider& input, const Fixture& f, const Candidate& command, int depth)
{
    // Below depth 2 only cases 0 to 8 remain, which hold no other values, so nesting ends.
    // Parameters start at depth 0, their members are at 1, and a value at depth 3 is always a
    // scalar. Used-up input draws 0, which gives null.
    switch (input.ConsumeIntegralInRange(0, depth > 2 ? 8 : 11)) {
    case 0:
        return json::Value();
    case 1:
        return json::Value(input.ConsumeBool());
    case 2:
        return json::Value(input.ConsumeIntegralInRange<std::int64_t>(-3, 12));
    case 3: {
        static const std::int64_t edges[] = {0, -1, 255, 256, 1584, 65535, 1 << 20, std::numeric_limits<std::int32_t>::max(),
                                             std::numeric_limits<std::int64_t>::min(),
                                             std::numeric_limits<std::int64_t>::max()};
        return json::Value(edges[input.ConsumeIntegralInRange<std::size_t>(0, std::size(edges) - 1)]);
    }
    case 4:
        // The two largest unsigned values, neither of which fits a signed 64-bit integer.
        return json::Value(std::numeric_limits<std::uint64_t>::max() - input.ConsumeIntegralInRange<std::uint64_t>(0, 1));
    case 5: {
        // Includes negative zero, a subnormal (1e-310), values that overflow when multiplied by
        // ten (1e308), and 4e9, which is too large for a signed 32-bit integer.
        static const double edges[] = {0.5, -0.0, 1.5, 72.25, -12.75, 1e308, -1e308, 1e-310, 4e9, 0.001};
        return json::Value(edges[input.ConsumeIntegralInRange<std::size_t>(0, std::size(edges) - 1)]);
    }
    case 6:
    case 7:
        return json::Value(pick(input, f.words));
    case 8: {
        static const std::vector<std::string> texts = {"", " ", "a", "Heading 1", "Normal", "x\ny", "\t",
                                                       "سلام", "\u200f", "%1.", "{", "=SUM(ABOVE)", "\\h",
                                                       "SEQ Figure", "0", "-1", "1e999", "#FF0000"};
        // Half the draws take up to 24 bytes from the input as they are, which need not be valid
        // UTF-8.
        if (input.ConsumeBool())
            return json::Value(pick(input, texts));
        return json::Value(input.ConsumeRandomLengthString(24));
    }
    case 9: {
        json::Value array = json::Value::array();
        const int items = input.ConsumeIntegralInRange(0, 4);
        for (int i = 0; i < items; ++i)
            array.push(make_value(input, f, command, depth + 1));
        return array;
    }
    case 10: {
        // Something shaped like a position, the commonest structured parameter.
        json::Value path = json::Value::array();
        const int steps = input.ConsumeIntegralInRange(1, 4);
        for (int i = 0; i < steps; ++i)
            path.push(json::Value(input.ConsumeIntegralInRange<std::int64_t>(-1, 9)));
        // Depth 3 keeps a story other than "body" a scalar. Offsets run from -1 to 80, past the
        // end of the fixture's longest paragraph, which has 52 characters.
        return json::Value::object({{"story", input.ConsumeBool() ? json::Value("body") : make_value(input, f, command, 3)},
                                    {"path", std::move(path)},
                                    {"off", json::Value(input.ConsumeIntegralInRange<std::int64_t>(-1, 80))}});
    }
    default:
        return make_object(input, f, command, depth);
    }
}

// Prints the broken promise, the command and its parameters, then aborts so that the fuzzer keeps
// the input.
[[noreturn]] void fail(std::string_view what, const CommandSpec& spec, const json::Value& params)
{
    std::fprintf(stderr, "%.*s after a failed %.*s %s\n", static_cast<int>(what.size()), what.data(),
                 static_cast<int>(spec.id.size()), spec.id.data(), params.to_compact().c_str());
    std::abort();
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Fixture& f = fixture();
    FuzzedDataProvider input(data, size);
    // A copy, so each input starts from the same document. The steps below share it, which gives
    // undo and redo something to act on.
    Session session = *f.session;
    session.selection = pick(input, f.selections);
    for (int step = 0; step < 6 && input.remaining_bytes() > 0; ++step) {
        const Candidate& command = pick(input, f.commands);
        json::Value params;
        // One draw in eight passes any value at all, such as null or an array, where a command
        // expects an object.
        if (input.ConsumeIntegralInRange(0, 7) != 0)
            params = make_object(input, f, command, 0);
        else
            params = make_value(input, f, command, 1);
        // Copies taken before the command runs, because a failed one is compared with them
        // afterwards.
        const doc::Document document = session.document;
        const engine::Selection selection = session.selection;
        const auto cells = session.cell_selection;
        const engine::UndoStack undo = session.undo_stack;
        const engine::UndoStack redo = session.redo_stack;
        const std::uint64_t revision = session.revision;
        // A command that succeeds may change anything; only a failure is held to the checks below,
        // and after passing them the session goes on to the next step.
        if (engine::execute(session, command.spec->id, params))
            continue;
        if (!jsonform::documents_equal(session.document, document))
            fail("the document changed", *command.spec, params);
        if (session.selection != selection || session.cell_selection != cells)
            fail("the selection moved", *command.spec, params);
        if (session.undo_stack != undo || session.redo_stack != redo)
            fail("the history changed", *command.spec, params);
        // Catches a failed command that moved the counter even though the document still compares
        // equal.
        if (session.revision != revision)
            fail("the revision moved", *command.spec, params);
    }
    return 0;
}
