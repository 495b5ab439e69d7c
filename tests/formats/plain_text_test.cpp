#include "formats/plain_text.h"

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "formats/flow/builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::formats {
namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text)
{
    return {text.begin(), text.end()};
}

std::vector<std::string> texts(const doc::Document& document)
{
    std::vector<std::string> out;
    for (const auto& block : document.body)
        out.push_back(block->paragraph() ? block->paragraph()->text() : "<table>");
    return out;
}

doc::SharedBlock para(std::string_view text, std::optional<doc::NumRef> numbering = std::nullopt)
{
    auto paragraph = doc::paragraph_from_text(text, doc::CharProps{});
    if (numbering)
        paragraph.edit().props().numbering = numbering;
    return doc::share_block(std::move(paragraph));
}

TEST(ReadPlainTextBounded, RefusesMoreLinesThanTheBound)
{
    struct Case {
        std::string text;
        bool opens;
    };
    // Every line end counts, whichever form it takes; the lines counted are those after folding.
    const Case cases[] = {
        {"a\nb\nc", true},
        {"a\r\nb\r\nc", true},
        {"a\nb\nc\n", false},
        {"\r\r\r", false},
        {"\n\n\n\n\n\n", false},
    };
    for (const auto& c : cases) {
        auto read = read_plain_text_bounded(bytes_of(c.text), PlainTextLimits{.max_lines = 3});
        if (c.opens) {
            ASSERT_TRUE(std::holds_alternative<doc::Document>(read)) << c.text;
            EXPECT_EQ(std::get<doc::Document>(read).body.size(), 3u);
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<FormatError>(read)) << c.text;
        EXPECT_EQ(std::get<FormatError>(read).message, "limit exceeded: the text has more than 3 lines");
    }
}

TEST(ReadPlainTextBounded, RefusesMoreTextThanTheBound)
{
    struct Case {
        std::string bytes;
        bool opens;
    };
    // Eight bytes at most, counted in the file and again in its UTF-8 text: a legacy or UTF-16 file
    // is refused when either side is over.
    const Case cases[] = {
        {"abcdefgh", true},
        {"abcd\nefgh", false},
        {"\xEF\xBB\xBF" "abcde", true},                 // the mark counts in the file
        {"\xEF\xBB\xBF" "abcdef", false},
        {"\xE9\xE8\xE0\xF9", true},                    // windows-1252, two bytes each in UTF-8
        {"\xE9\xE8\xE0\xF9\xE7", false},              // five bytes in the file, ten decoded
        {std::string("\xFF\xFE" "a\0b\0c\0", 8), true},  // UTF-16: eight bytes, three decoded
        {std::string("\xFF\xFE" "a\0b\0c\0d\0", 10), false},
    };
    for (const auto& c : cases) {
        auto read = read_plain_text_bounded(bytes_of(c.bytes), PlainTextLimits{.max_text_bytes = 8});
        if (c.opens) {
            EXPECT_TRUE(std::holds_alternative<doc::Document>(read)) << c.bytes;
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<FormatError>(read)) << c.bytes;
        EXPECT_EQ(std::get<FormatError>(read).message, "limit exceeded: the text has more than 8 bytes");
        EXPECT_EQ(std::get<FormatError>(read).kind, FormatErrorKind::Unreadable);
    }
}

doc::SharedBlock table(std::vector<std::vector<doc::BlockList>> rows)
{
    doc::Table t;
    for (auto& cells : rows) {
        doc::Row row;
        for (auto& blocks : cells) {
            doc::Cell cell;
            cell.blocks = std::move(blocks);
            row.cells.push_back(std::move(cell));
        }
        t.rows.push_back(std::move(row));
    }
    return doc::share_block(std::move(t));
}

// One list instance (id 1) whose level 0 is numbered and level 1 a bullet, another (id 2) all
// bullets.
doc::Document list_document(doc::BlockList body)
{
    auto document = doc::new_document();
    auto& numbering = document.numbering.make_mut();
    doc::AbstractNum numbered{.id = 10};
    numbered.levels.resize(9);
    for (auto& level : numbered.levels)
        level.format = doc::NumFormat::Bullet;
    numbered.levels[0].format = doc::NumFormat::Decimal;
    doc::AbstractNum bullets{.id = 20};
    bullets.levels.resize(9);
    for (auto& level : bullets.levels)
        level.format = doc::NumFormat::Bullet;
    numbering.abstracts = {numbered, bullets};
    numbering.nums = {doc::Num{.id = 1, .abstractId = 10}, doc::Num{.id = 2, .abstractId = 20}};
    document.body = std::move(body);
    return document;
}

TEST(plain_text_read, line_ends_and_control_characters)
{
    struct Case {
        std::string_view bytes;
        std::vector<std::string> paragraphs;
    };
    const Case cases[] = {
        {"a\r\nb\rc\n", {"a", "b", "c", ""}},
        {"page\fbreak", {"page\fbreak"}},
        {"v\vt\tx", {"vt\tx"}},
        {"n\xC2\x85" "el", {"nel"}},
        {"\r\r\n", {"", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.bytes));
        EXPECT_EQ(texts(read_plain_text(bytes_of(c.bytes))), c.paragraphs);
    }
}

TEST(plain_text_read, decodes_the_encodings_of_text_files)
{
    struct Case {
        std::string_view name;
        std::vector<std::uint8_t> bytes;
        std::string text;
    };
    const Case cases[] = {
        {"utf-8", bytes_of("caf\xC3\xA9"), "café"},
        {"utf-8 with mark", bytes_of("\xEF\xBB\xBF" "caf\xC3\xA9"), "café"},
        {"utf-16 le with mark", {0xFF, 0xFE, 'h', 0, 'i', 0}, "hi"},
        {"utf-16 be with mark", {0xFE, 0xFF, 0, 'h', 0, 'i'}, "hi"},
        {"utf-16 le without mark", {'h', 0, 'i', 0, '!', 0}, "hi!"},
        {"utf-16 le arabic", {0xFF, 0xFE, 0x44, 0x06, 0x27, 0x06}, "\u0644\u0627"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_EQ(texts(read_plain_text(c.bytes)), std::vector<std::string>{c.text});
    }
}

TEST(plain_text_direction, follows_the_letters_of_the_text)
{
    struct Case {
        std::string_view name;
        std::string_view text;
        std::vector<std::optional<bool>> bidi;
    };
    const Case cases[] = {
        {"mostly arabic", "\u0645\u0631\u062D\u0628\u0627 \u0628\u0643\u0645\nok", {true, true}},
        {"mostly english", "hello there my friend\n\u0645\u0631\u062D\u0628\u0627 x", {std::nullopt, true}},
        {"no right-to-left letters", "one\ntwo", {std::nullopt, std::nullopt}},
        {"left-to-right mark first", "\u200E\u0645 abc defgh\nhello", {std::nullopt, std::nullopt}},
        {"harakat are letters", "\u0628\u064E\u064E\u064E\u064E ab\nok", {true, true}},
        {"digits before the first letter", "12, \u0645 abcdefgh\nxyz", {true, std::nullopt}},
        {"right-to-left mark first", "\u200Fabc defgh\nhello \u0645", {true, std::nullopt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        auto document = doc::document_from_plain_text(c.text);
        detect_plain_text_direction(document);
        std::vector<std::optional<bool>> bidi;
        for (const auto& block : document.body)
            bidi.push_back(block->paragraph()->props().bidi);
        EXPECT_EQ(bidi, c.bidi);
    }
}

TEST(plain_text_direction, counts_and_marks_cells_of_nested_tables)
{
    auto para = [](std::string_view text) {
        flow::FlowPara p;
        flow::push_text_run(p.inlines, text, flow::SpanStyle{});
        return flow::FlowBlock{p};
    };
    auto table = [](std::vector<flow::FlowBlock> blocks) {
        flow::FlowCell cell;
        cell.blocks = std::move(blocks);
        flow::FlowTable t;
        t.rows.push_back(flow::FlowRow{{cell}});
        return flow::FlowBlock{t};
    };
    flow::FlowDoc flow;
    // The Arabic letters stand only in the inner table, yet they make the whole text mostly right to left.
    flow.blocks = {para("ab"), table({para("cd"), table({para("\u0645\u0631\u062D\u0628\u0627\u0645")})})};
    auto document = flow::blocks_to_document(flow, doc::SectionProps{});
    const auto counts = count_text_direction_letters(document);
    EXPECT_EQ(counts.letters, 10u);
    EXPECT_EQ(counts.rtl_letters, 6u);
    detect_plain_text_direction(document);
    EXPECT_EQ(document.body[0]->paragraph()->props().bidi, true);
    const auto& outer = *document.body[1]->table();
    EXPECT_EQ(outer.rows[0].cells[0].blocks[0]->paragraph()->props().bidi, true);
    const auto& inner = *outer.rows[0].cells[0].blocks[1]->table();
    EXPECT_EQ(inner.rows[0].cells[0].blocks[0]->paragraph()->props().bidi, true);
}

TEST(plain_text_direction, keeps_a_direction_already_set)
{
    auto document = doc::document_from_plain_text("\u0645\u0631\u062D\u0628\u0627");
    doc::make_block_mut(document.body[0]).paragraph()->edit().props().bidi = false;
    detect_plain_text_direction(document);
    EXPECT_EQ(document.body[0]->paragraph()->props().bidi, false);
}

TEST(plain_text_write, lines_lists_tables_and_breaks)
{
    struct Case {
        std::string_view name;
        doc::BlockList body;
        std::string text;
    };
    const doc::NumRef numbered{1, 0};
    const doc::NumRef bullet1{1, 1};
    Case cases[] = {
        {"paragraphs", {para("x"), para("y")}, "x\r\ny"},
        {"numbered", {para("a", numbered), para("b", numbered), para("c", numbered)}, "1.\ta\r\n2.\tb\r\n3.\tc"},
        {"plain paragraph restarts", {para("a", numbered), para("p"), para("b", numbered)}, "1.\ta\r\np\r\n1.\tb"},
        {"bullet at level 1", {para("a", bullet1)}, "\t◦\ta"},
        {"table", {table({{{para("a")}, {para("b")}}, {{para("c")}, {para("d"), para("e")}}})}, "a\tb\r\nc\td e"},
        {"table restarts numbering",
         {para("a", numbered), table({{{para("t")}}}), para("b", numbered)},
         "1.\ta\r\nt\r\n1.\tb"},
        // A page break ends the flattened paragraph, so what follows it starts a line.
        {"breaks", {para("l1\nl2\fp\x0E" "c")}, "l1\r\nl2\r\npc"},
        {"empty body", {}, ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_EQ(write_plain_text(list_document(std::move(c.body))), c.text);
    }
}

// The flattening turns tables nested eight deep into the paragraphs of their cells, so text that
// deep is written instead of coming out empty.
TEST(plain_text_write, keeps_the_text_of_deeply_nested_tables)
{
    doc::SharedBlock inner = table({{{para("deep")}}});
    for (int i = 0; i < 12; ++i)
        inner = table({{{inner}}});
    EXPECT_EQ(write_plain_text(list_document({inner})), "deep");
}

TEST(plain_text_write, leaves_out_what_the_reader_does_not_see)
{
    auto document = list_document({});
    auto& revisions = document.revisions.make_mut();
    revisions.push_back(doc::Revision{doc::RevisionKind::Delete, "A", "", {}});
    doc::CharProps deleted;
    deleted.del = 0;
    doc::CharProps hidden;
    hidden.hidden = true;
    doc::CharProps symbol;
    symbol.font = base::OptStr("Symbol");
    auto paragraph = doc::new_paragraph();
    {
        auto edit = paragraph.edit();
        edit.text() = "keep gone hid \xEF\x80\xA1 \xEF\xBF\xBC \xEF\xBF\xBC";
        edit.runs() = {doc::Run{5, doc::share_run_props({})}, doc::Run{5, doc::share_run_props(deleted)},
                       doc::Run{4, doc::share_run_props(hidden)}, doc::Run{4, doc::share_run_props(symbol)},
                       doc::Run{7, doc::share_run_props({})}};
        doc::InlineObject::Field field;
        field.result = "7";
        doc::InlineObject::Ruby ruby;
        ruby.base = "base";
        edit.objects() = {doc::InlineObject{field}, doc::InlineObject{ruby}};
    }
    document.body = {doc::share_block(std::move(paragraph))};
    // U+F021 in the Symbol font is the exclamation mark.
    EXPECT_EQ(write_plain_text(document), "keep ! 7 base");
}

TEST(plain_text_write, markers_cycle_by_level)
{
    flow::ListMarkerState state;
    EXPECT_EQ(flow::list_marker_text(state, flow::ListKind::Ordered, 1), "a.");
    EXPECT_EQ(flow::list_marker_text(state, flow::ListKind::Ordered, 1), "b.");
    EXPECT_EQ(flow::list_marker_text(state, flow::ListKind::Ordered, 2), "i.");
    EXPECT_EQ(flow::list_marker_text(state, flow::ListKind::Ordered, 1), "c.");
    EXPECT_EQ(flow::list_marker_text(state, flow::ListKind::Ordered, 2), "i.");
    EXPECT_EQ(flow::list_marker_text(state, flow::ListKind::Bullet, 5), "▪");
}

}
}
