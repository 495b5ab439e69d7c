#include "engine/cmd/caret.h"

#include "base/try.h"
#include "doc/construct.h"
#include "doc/inline_object.h"
#include "doc/paragraph.h"
#include "doc/text/segmentation.h"
#include "doc/story.h"
#include "engine/caret_geometry.h"
#include "engine/cmd/routines.h"
#include "engine/executor.h"
#include "engine/session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace calvera::engine {
namespace {

using doc::body_pos;

// --- Documents -----------------------------------------------------------------------------------

struct Para {
    std::string text;
    bool rtl = false;
};

doc::Paragraph paragraph(const Para& spec)
{
    auto made = doc::paragraph_from_text(spec.text, doc::CharProps{});
    if (spec.rtl)
        made.edit().props().bidi = true;
    return made;
}

doc::BlockList blocks_of(const std::vector<Para>& paragraphs)
{
    doc::BlockList blocks;
    for (const auto& spec : paragraphs)
        blocks.push_back(doc::share_block(doc::Block(paragraph(spec))));
    return blocks;
}

doc::Document document_of(const std::vector<Para>& paragraphs)
{
    auto document = doc::new_document();
    document.body = blocks_of(paragraphs);
    return document;
}

// One row of cells, one paragraph each.
doc::Block table_of(const std::vector<std::string>& cells)
{
    doc::Row row;
    for (const auto& text : cells) {
        doc::Cell cell;
        cell.blocks = blocks_of({{text}});
        row.cells.push_back(std::move(cell));
    }
    doc::Table table;
    table.rows.push_back(std::move(row));
    table.grid.assign(cells.size(), 72.0f);
    return doc::Block(std::move(table));
}

Session session_at(doc::Document document, const doc::Pos& caret)
{
    auto session = session_new(std::move(document));
    session.selection = selection_caret(caret);
    return session;
}

doc::Pos part_pos(std::uint32_t part, std::uint32_t block, std::uint64_t off)
{
    return doc::Pos{doc::StoryRef::part(part), {block}, off};
}

json::Value extending() { return json::Value::object({{"extend", true}}); }

json::Value run(Session& session, std::string_view id, const json::Value& params = json::Value::object())
{
    auto result = execute(session, id, params);
    EXPECT_TRUE(result.has_value()) << id << ": " << (result ? std::string() : result.error().message());
    return result ? *result : json::Value();
}

// --- A stand-in layout: lines of fixed-width caret stops -------------------------------------------

constexpr float kCharWidth = 10;
constexpr float kLineHeight = 20;
constexpr float kTop = 72;
constexpr float kRightEdge = 540;

struct Stop {
    std::uint64_t off = 0;
    float x = 0;
};

struct Line {
    doc::StoryRef story;
    doc::BlockPath path;
    std::size_t page = 0;
    float y = 0;
    std::uint64_t start = 0;
    std::uint64_t end = 0;  // where the next line starts; the text's length on the last line
    bool last = false;
    bool rtl = false;
    std::vector<Stop> stops;  // in text order; the last line's include the text's end
};

class LineTable final : public CaretGeometry {
public:
    std::vector<Line> lines;  // page by page, top to bottom
    std::size_t pages = 1;

    std::size_t page_count() const override { return pages; }

    std::optional<CaretRect> caret_rect(const doc::Pos& pos, std::size_t page) const override
    {
        const Line* line = line_of(pos, page);
        if (!line)
            return std::nullopt;
        return CaretRect{line->page, x_of(*line, pos.off), line->y, kLineHeight};
    }

    std::optional<doc::Pos> hit_test_page(std::size_t page, doc::StoryRef story, float x, float y) const override
    {
        const Line* best = nullptr;
        float best_distance = 0;
        for (const auto& line : lines) {
            if (line.page != page || !(line.story == story))
                continue;
            const float distance = y < line.y ? line.y - y : (y >= line.y + kLineHeight ? y - line.y - kLineHeight : 0);
            if (!best || distance < best_distance) {
                best = &line;
                best_distance = distance;
            }
        }
        if (!best)
            return std::nullopt;
        return doc::Pos{best->story, best->path, nearest_stop(*best, x)};
    }

    VisualStep visual_caret_step(const doc::Pos& pos, CaretDirection direction, std::size_t page) const override
    {
        const Line* line = line_of(pos, page);
        if (!line)
            return {VisualStep::NotLaidOut{}};
        const float x = x_of(*line, pos.off);
        const Stop* best = nullptr;
        for (const auto& stop : line->stops) {
            const bool beyond = direction == CaretDirection::Right ? stop.x > x + 0.01f : stop.x < x - 0.01f;
            if (beyond && (!best || std::fabs(stop.x - x) < std::fabs(best->x - x)))
                best = &stop;
        }
        if (best)
            return {VisualStep::OnLine{best->off}};
        return {VisualStep::LineEdge{line->start, line->end, line->last, line->rtl}};
    }

    std::optional<VerticalTarget> vertical_caret_target(const doc::Pos& pos, GoalColumn goal, int direction,
                                                        std::size_t page) const override
    {
        const Line* line = line_of(pos, page);
        if (!line)
            return std::nullopt;
        const float x = goal.set ? goal.x : x_of(*line, pos.off);
        const Line* target = nearest_line(line->story, line->page, line->y, direction);
        if (!target && !(direction < 0 && line->page == 0))
            target = nearest_line(line->story, line->page + direction, direction < 0 ? 1e9f : -1e9f, direction);
        if (!target)
            return std::nullopt;
        return VerticalTarget{doc::Pos{target->story, target->path, nearest_stop(*target, x)}, x};
    }

    std::optional<LineBounds> line_bounds_at(const doc::Pos& pos, std::size_t page) const override
    {
        const Line* line = line_of(pos, page);
        if (!line)
            return std::nullopt;
        return LineBounds{doc::Pos{pos.story, pos.path, line->start},
                          doc::Pos{pos.story, pos.path, line->stops.back().off}};
    }

private:
    const Line* line_of(const doc::Pos& pos, std::size_t page) const
    {
        const Line* elsewhere = nullptr;
        for (const auto& line : lines) {
            if (!(line.story == pos.story) || line.path != pos.path || pos.off < line.start)
                continue;
            if (pos.off > line.end || (pos.off == line.end && !line.last))
                continue;
            if (line.page == page)
                return &line;
            if (!elsewhere)
                elsewhere = &line;
        }
        return elsewhere;
    }

    const Line* nearest_line(doc::StoryRef story, std::size_t page, float y, int direction) const
    {
        const Line* best = nullptr;
        for (const auto& line : lines) {
            if (line.page != page || !(line.story == story))
                continue;
            if (direction < 0 ? line.y < y && (!best || line.y > best->y) : line.y > y && (!best || line.y < best->y))
                best = &line;
        }
        return best;
    }

    static float x_of(const Line& line, std::uint64_t off)
    {
        for (const auto& stop : line.stops) {
            if (stop.off == off)
                return stop.x;
        }
        return line.stops.front().x;
    }

    static std::uint64_t nearest_stop(const Line& line, float x)
    {
        const Stop* best = &line.stops.front();
        for (const auto& stop : line.stops) {
            if (std::fabs(stop.x - x) < std::fabs(best->x - x))
                best = &stop;
        }
        return best->off;
    }
};

// Lines of `columns` caret stops from the top of page `first_page`, `per_page` lines to a page;
// right-to-left paragraphs run from the right edge.
void lay_out(LineTable& table, const doc::Document& document, doc::StoryRef story, std::size_t columns,
             std::size_t per_page, std::size_t first_page = 0)
{
    std::size_t row = 0;
    for (const auto& path : doc::story_paragraph_paths(document, story)) {
        const auto* paragraph = doc::paragraph_at(document, story, path);
        const auto& text = paragraph->text();
        auto offsets = doc::grapheme_boundaries(text);
        offsets.push_back(text.size());
        const std::size_t clusters = offsets.size() - 1;
        const bool rtl = paragraph_is_rtl(document, *paragraph);
        for (std::size_t first = 0;; first += columns, ++row) {
            Line line;
            line.story = story;
            line.path = path;
            line.page = first_page + row / per_page;
            line.y = kTop + static_cast<float>(row % per_page) * kLineHeight;
            line.last = first + columns >= clusters;
            const std::size_t stop_end = line.last ? clusters + 1 : first + columns;
            line.start = offsets[first];
            line.end = offsets[std::min(first + columns, clusters)];
            line.rtl = rtl;
            for (std::size_t i = first; i < stop_end; ++i) {
                const float x = static_cast<float>(i - first) * kCharWidth;
                line.stops.push_back({offsets[i], rtl ? kRightEdge - x : x});
            }
            table.lines.push_back(std::move(line));
            if (table.lines.back().last) {
                ++row;
                break;
            }
        }
    }
    table.pages = std::max(table.pages, first_page + (row + per_page - 1) / per_page);
}

// --- The records ---------------------------------------------------------------------------------

TEST(CaretCommands, RecordsKeepTheirOrderAndTexts)
{
    struct Row {
        std::string_view id;
        std::string_view label;
        std::string_view shortcut;
    };
    const Row rows[] = {
        {"caret.left", "Left", "Left"},
        {"caret.right", "Right", "Right"},
        {"caret.up", "Up", "Up"},
        {"caret.down", "Down", "Down"},
        {"caret.wordLeft", "Word Left", "Mod+Left / Alt+Left"},
        {"caret.wordRight", "Word Right", "Mod+Right / Alt+Right"},
        {"caret.home", "Line Start", "Home"},
        {"caret.end", "Line End", "End"},
        {"caret.paraUp", "Paragraph Up", "Mod+Up / Alt+Up"},
        {"caret.paraDown", "Paragraph Down", "Mod+Down / Alt+Down"},
        {"caret.docStart", "Document Start", "Mod+Home"},
        {"caret.docEnd", "Document End", "Mod+End"},
        {"caret.pageUp", "Page Up", "PageUp"},
        {"caret.pageDown", "Page Down", "PageDown"},
        {"caret.set", "Set Caret", ""},
        {"select.text", "Select Text", ""},
    };
    const auto specs = caret_commands();
    ASSERT_EQ(specs.size(), std::size(rows));
    const auto session = session_new(doc::new_document());
    for (std::size_t i = 0; i < specs.size(); ++i) {
        SCOPED_TRACE(std::string(rows[i].id));
        EXPECT_EQ(specs[i].id, rows[i].id);
        EXPECT_EQ(specs[i].label, rows[i].label);
        EXPECT_EQ(specs[i].shortcut, rows[i].shortcut);
        EXPECT_EQ(specs[i].group, "Navigation");
        const std::string_view params = rows[i].id == "caret.set"
                                            ? R"({"pos": Pos, "extend"?: bool} | {"page": n, "x": pt, "y": pt})"
                                        : rows[i].id == "select.text" ? R"({"text": string, "occurrence"?: n})"
                                                                      : R"({"extend"?: bool})";
        EXPECT_EQ(specs[i].params, params);
        EXPECT_FALSE(specs[i].changes_document);
        ASSERT_NE(specs[i].availability, nullptr);
        EXPECT_EQ(specs[i].availability(session), std::nullopt);
    }
}

// --- Logical steps -------------------------------------------------------------------------------

TEST(CaretMove, ArrowsStepOverWholeClusters)
{
    auto with_object = paragraph({"ab"});
    MUST(doc::insert_object_in_paragraph(with_object, 1, doc::InlineObject{doc::InlineObject::Image{}}, {}));
    struct Case {
        std::string name;
        doc::Paragraph paragraph;
        std::uint64_t from;
        std::string_view command;
        std::uint64_t to;
    };
    const Case cases[] = {
        {"combining mark", paragraph({"e\xCC\x81x"}), 0, "caret.right", 3},
        {"combining mark back", paragraph({"e\xCC\x81x"}), 3, "caret.left", 0},
        {"inline object", with_object, 1, "caret.right", 4},
        {"inline object back", with_object, 4, "caret.left", 1},
        {"emoji with skin tone", paragraph({"a\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD" "b"}), 1, "caret.right", 9},
        {"family emoji", paragraph({"\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"}), 0,
         "caret.right", 18},
        {"flag", paragraph({"\xF0\x9F\x87\xB8\xF0\x9F\x87\xA6" "x"}), 8, "caret.left", 0},
        // Arabic letter with fatha and shadda in a left-to-right paragraph: without a layout the
        // arrows step logically, still a whole cluster at a time.
        {"arabic marks", paragraph({"a\xD8\xA8\xD9\x8E\xD9\x91"}), 1, "caret.right", 7},
        {"arabic marks back", paragraph({"a\xD8\xA8\xD9\x8E\xD9\x91"}), 7, "caret.left", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = doc::new_document();
        document.body = {doc::share_block(doc::Block(c.paragraph))};
        auto session = session_at(std::move(document), body_pos(0, c.from));
        run(session, c.command);
        EXPECT_EQ(session.selection, selection_caret(body_pos(0, c.to)));
    }
}

TEST(CaretMove, ArrowsCrossParagraphsAndCellsAndStopAtTheStoryEnds)
{
    auto document = document_of({{"ab"}});
    document.body.push_back(doc::share_block(table_of({"c1", "c2"})));
    document.body.push_back(doc::share_block(doc::Block(paragraph({"z"}))));
    const doc::Pos first_cell{doc::StoryRef::body(), {1, 0, 0, 0}, 0};
    const doc::Pos second_cell_end{doc::StoryRef::body(), {1, 0, 1, 0}, 2};
    struct Case {
        std::string name;
        doc::Pos from;
        std::string_view command;
        doc::Pos to;
    };
    const Case cases[] = {
        {"into the first cell", body_pos(0, 2), "caret.right", first_cell},
        {"back out of it", first_cell, "caret.left", body_pos(0, 2)},
        {"from the last cell on", second_cell_end, "caret.right", body_pos(2, 0)},
        {"back into the last cell", body_pos(2, 0), "caret.left", second_cell_end},
        {"story start", body_pos(0, 0), "caret.left", body_pos(0, 0)},
        {"story end", body_pos(2, 1), "caret.right", body_pos(2, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = session_at(document, c.from);
        run(session, c.command);
        EXPECT_EQ(session.selection, selection_caret(c.to));
    }
}

TEST(CaretMove, ArrowsCollapseASelectionTowardTheirSide)
{
    struct Case {
        std::string name;
        bool rtl;
        std::string_view command;
        std::uint64_t to;
    };
    const Case cases[] = {
        {"left, left to right", false, "caret.left", 2},
        {"right, left to right", false, "caret.right", 8},
        {"left, right to left", true, "caret.left", 8},
        {"right, right to left", true, "caret.right", 2},
    };
    for (const auto& c : cases) {
        for (const bool backwards : {false, true}) {
            SCOPED_TRACE(c.name + (backwards ? ", focus first" : ", anchor first"));
            auto session = session_new(document_of({{"abcdefghij", c.rtl}}));
            session.selection = backwards ? Selection{body_pos(0, 8), body_pos(0, 2)}
                                          : Selection{body_pos(0, 2), body_pos(0, 8)};
            session.typing_props = doc::CharProps{};
            session.caret.goal = GoalColumn{true, 30};
            run(session, c.command);
            EXPECT_EQ(session.selection, selection_caret(body_pos(0, c.to)));
            // Collapsing is no move: the typing properties stay; the goal column goes.
            EXPECT_TRUE(session.typing_props.has_value());
            EXPECT_FALSE(session.caret.goal.set);
        }
    }
}

TEST(CaretMove, CollapsingWithTheFocusOnATableTakesTheArrowsSide)
{
    auto document = document_of({{"abc"}});
    document.body.push_back(doc::share_block(table_of({"x"})));
    const doc::Pos on_table = body_pos(1, 0);
    for (const auto& [command, expected] : {std::pair{"caret.left", body_pos(0, 1)}, std::pair{"caret.right", on_table}}) {
        SCOPED_TRACE(command);
        auto session = session_new(document);
        session.selection = Selection{body_pos(0, 1), on_table};
        const auto result = run(session, command);
        const auto caret = pos_value(expected);
        EXPECT_EQ(result, json::Value::object({{"anchor", caret}, {"focus", caret}}));
    }
}

TEST(CaretMove, ExtendCountsOnlyWhenTrue)
{
    struct Case {
        std::string name;
        json::Value params;
        Selection expected;
    };
    const Case cases[] = {
        {"true", extending(), Selection{body_pos(0, 2), body_pos(0, 3)}},
        {"false", json::Value::object({{"extend", false}}), selection_caret(body_pos(0, 3))},
        {"a string", json::Value::object({{"extend", "true"}}), selection_caret(body_pos(0, 3))},
        {"a number", json::Value::object({{"extend", 1}}), selection_caret(body_pos(0, 3))},
        {"not an object", json::Value(true), selection_caret(body_pos(0, 3))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = session_at(document_of({{"abcdef"}}), body_pos(0, 2));
        run(session, "caret.right", c.params);
        EXPECT_EQ(session.selection, c.expected);
    }
}

TEST(CaretMove, EveryMoveDropsThePendingTypingProperties)
{
    auto session = session_at(document_of({{"one two"}, {"three"}}), body_pos(0, 3));
    for (std::string_view command : {"caret.left", "caret.right", "caret.wordLeft", "caret.wordRight", "caret.paraUp",
                                     "caret.paraDown", "caret.docStart", "caret.docEnd"}) {
        SCOPED_TRACE(std::string(command));
        session.typing_props = doc::CharProps{};
        run(session, command);
        EXPECT_FALSE(session.typing_props.has_value());
    }
    session.typing_props = doc::CharProps{};
    run(session, "caret.set", json::Value::object({{"pos", pos_value(body_pos(1, 2))}}));
    EXPECT_FALSE(session.typing_props.has_value());
}

// --- Visual steps --------------------------------------------------------------------------------

TEST(CaretMove, ArrowsMoveVisuallyThroughRightToLeftLines)
{
    // "مرحبا بكم" (eight letters and a space, 17 bytes) in a right-to-left paragraph between two
    // left-to-right ones, laid out four caret stops to a line: 0-6 | 8-13 | 15-17.
    const std::string arabic = "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD9\x83\xD9\x85";
    const auto document = document_of({{"ab"}, {arabic, true}, {"cd"}});
    LineTable layout;
    lay_out(layout, document, doc::StoryRef::body(), 4, 50);
    struct Case {
        std::string name;
        std::uint64_t from;
        std::string_view command;
        doc::Pos to;
    };
    const Case cases[] = {
        {"left reads on", 0, "caret.left", body_pos(1, 2)},
        {"right goes back", 4, "caret.right", body_pos(1, 2)},
        {"left at the line's left end goes to the next line", 6, "caret.left", body_pos(1, 8)},
        {"right at a line's start goes back to the line before", 8, "caret.right", body_pos(1, 6)},
        {"left at the paragraph's end goes to the next paragraph", 17, "caret.left", body_pos(2, 0)},
        {"right at the paragraph's start goes to the one before", 0, "caret.right", body_pos(0, 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = session_at(document, body_pos(1, c.from));
        session.caret.geometry = &layout;
        session.caret.goal = GoalColumn{true, 5};
        run(session, c.command);
        EXPECT_EQ(session.selection, selection_caret(c.to));
        EXPECT_FALSE(session.caret.goal.set);
    }
}

TEST(CaretMove, ArrowsFollowTheScreenInMixedLines)
{
    // "ab عر" in a left-to-right paragraph shows the Arabic word reversed: a b ␠ ر ع. The caret
    // offsets with their x, as a layout lists them: after the space (2) the logical order jumps.
    const std::string text = "ab \xD8\xB9\xD8\xB1";
    const auto document = document_of({{text}, {"next"}});
    LineTable layout;
    layout.lines.push_back(Line{doc::StoryRef::body(), {0}, 0, kTop, 0, 7, true, false,
                                {{0, 0}, {1, 10}, {2, 20}, {3, 50}, {5, 40}, {7, 30}}});
    layout.lines.push_back(Line{doc::StoryRef::body(), {1}, 0, kTop + kLineHeight, 0, 4, true, false,
                                {{0, 0}, {1, 10}, {2, 20}, {3, 30}, {4, 40}}});
    struct Case {
        std::uint64_t from;
        std::string_view command;
        doc::Pos to;
    };
    const Case cases[] = {
        {2, "caret.right", body_pos(0, 7)},
        {7, "caret.right", body_pos(0, 5)},
        {5, "caret.right", body_pos(0, 3)},
        {3, "caret.right", body_pos(1, 0)},  // the right end of the paragraph's last line
        {3, "caret.left", body_pos(0, 5)},
        {7, "caret.left", body_pos(0, 2)},
        {0, "caret.left", body_pos(0, 0)},  // the story's start
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " from " + std::to_string(c.from));
        auto session = session_at(document, body_pos(0, c.from));
        session.caret.geometry = &layout;
        run(session, c.command);
        EXPECT_EQ(session.selection, selection_caret(c.to));
    }
}

TEST(CaretMove, ArrowsStepLogicallyWhereTheLayoutIsNotAsked)
{
    // The layout below lists the stops of both lines backwards, so a visual step would go the
    // other way: it must not be asked for a left-to-right paragraph without right-to-left letters,
    // and its "not laid out" answer falls back to the logical step too.
    const auto document = document_of({{"abc"}, {"\xD8\xB9\xD8\xB1", true}});
    LineTable layout;
    layout.lines.push_back(Line{doc::StoryRef::body(), {0}, 0, kTop, 0, 3, true, false,
                                {{0, 30}, {1, 20}, {2, 10}, {3, 0}}});
    struct Case {
        std::string name;
        const CaretGeometry* geometry;
        doc::Pos from;
        std::string_view command;
        doc::Pos to;
    };
    const Case cases[] = {
        {"left to right, laid out", &layout, body_pos(0, 1), "caret.right", body_pos(0, 2)},
        {"right to left, not laid out", &layout, body_pos(1, 0), "caret.right", body_pos(1, 2)},
        {"right to left, no layout", nullptr, body_pos(1, 2), "caret.left", body_pos(1, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = session_at(document, c.from);
        session.caret.geometry = c.geometry;
        run(session, c.command);
        EXPECT_EQ(session.selection, selection_caret(c.to));
    }
}

// --- Words ---------------------------------------------------------------------------------------

TEST(CaretMove, WordMovesStopAtWordStarts)
{
    struct Case {
        std::string name;
        Para paragraph;
        std::uint64_t from;
        std::string_view command;
        std::uint64_t to;
    };
    const Case cases[] = {
        {"apostrophe inside a word", {"don't stop"}, 0, "caret.wordRight", 6},
        {"apostrophe before a word", {"'quoted"}, 0, "caret.wordRight", 1},
        {"full stop after a word", {"end."}, 0, "caret.wordRight", 3},
        {"full stop alone", {"end. next"}, 3, "caret.wordRight", 5},
        {"no-break space", {"a\xC2\xA0" "b"}, 0, "caret.wordRight", 3},
        {"tab", {"a\tb"}, 0, "caret.wordRight", 1},
        {"several spaces", {"a   b"}, 0, "caret.wordRight", 4},
        {"from inside a word", {"hello world"}, 2, "caret.wordRight", 6},
        {"combining mark", {"cafe\xCC\x81 bar"}, 0, "caret.wordRight", 7},
        {"emoji", {"hi \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD yo"}, 3, "caret.wordRight", 12},
        {"back to the word start", {"don't stop"}, 10, "caret.wordLeft", 6},
        {"back over the apostrophe", {"don't stop"}, 6, "caret.wordLeft", 0},
        {"back over punctuation", {"end. next"}, 5, "caret.wordLeft", 0},
        {"back from inside a word", {"hello world"}, 9, "caret.wordLeft", 6},
        // "مرحبا بالعالم": Word Left reads on in a right-to-left paragraph.
        {"arabic, left reads on", {"\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85", true},
         4, "caret.wordLeft", 11},
        {"arabic, right goes back", {"\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85", true},
         15, "caret.wordRight", 11},
        // "كَتَبَ الدرس": the vowel marks belong to the word.
        {"arabic with vowel marks", {"\xD9\x83\xD9\x8E\xD8\xAA\xD9\x8E\xD8\xA8\xD9\x8E \xD8\xA7\xD9\x84\xD8\xAF\xD8\xB1\xD8\xB3", true},
         0, "caret.wordLeft", 13},
        // "عـلي": the tatweel joins, it does not split.
        {"arabic tatweel", {"\xD8\xB9\xD9\x80\xD9\x84\xD9\x8A x", true}, 0, "caret.wordLeft", 9},
        // "مرحبا Calvera 👍🏽" in a right-to-left paragraph.
        {"mixed, left reads on", {"\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 Calvera \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", true},
         11, "caret.wordLeft", 19},
        {"mixed, the emoji is one step", {"\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 Calvera \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", true},
         19, "caret.wordLeft", 27},
        {"mixed, right goes back", {"\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 Calvera \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", true},
         19, "caret.wordRight", 11},
        // Arabic text in a left-to-right paragraph keeps the paragraph's sense.
        {"arabic in a left-to-right paragraph", {"ab \xD8\xB9\xD8\xB1 cd"}, 3, "caret.wordRight", 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = session_at(document_of({c.paragraph}), body_pos(0, c.from));
        session.caret.goal = GoalColumn{true, 5};
        run(session, c.command);
        EXPECT_EQ(session.selection, selection_caret(body_pos(0, c.to)));
        EXPECT_FALSE(session.caret.goal.set);
    }
}

TEST(CaretMove, WordMovesCrossParagraphsAtTheirEnds)
{
    const auto document = document_of({{"one"}, {"two"}});
    struct Case {
        doc::Pos from;
        std::string_view command;
        doc::Pos to;
    };
    const Case cases[] = {
        {body_pos(0, 3), "caret.wordRight", body_pos(1, 0)},
        {body_pos(1, 0), "caret.wordLeft", body_pos(0, 3)},
        {body_pos(1, 3), "caret.wordRight", body_pos(1, 3)},
        {body_pos(0, 0), "caret.wordLeft", body_pos(0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " from " + doc::fmt_block_path(c.from.path));
        auto session = session_at(document, c.from);
        run(session, c.command);
        EXPECT_EQ(session.selection, selection_caret(c.to));
    }
}

// --- Paragraphs and story ends -------------------------------------------------------------------

TEST(CaretMove, ParagraphMovesGoToParagraphStarts)
{
    auto document = document_of({{"one"}});
    document.body.push_back(doc::share_block(table_of({"cell"})));
    document.body.push_back(doc::share_block(doc::Block(paragraph({"three"}))));
    const doc::Pos cell{doc::StoryRef::body(), {1, 0, 0, 0}, 0};
    struct Case {
        std::string name;
        doc::Pos from;
        std::string_view command;
        doc::Pos to;
    };
    const Case cases[] = {
        {"up inside", body_pos(2, 3), "caret.paraUp", body_pos(2, 0)},
        {"up at a start", body_pos(2, 0), "caret.paraUp", cell},
        {"up at the first start", body_pos(0, 0), "caret.paraUp", body_pos(0, 0)},
        {"down", body_pos(0, 1), "caret.paraDown", cell},
        {"down in the last", body_pos(2, 1), "caret.paraDown", body_pos(2, 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = session_at(document, c.from);
        run(session, c.command);
        EXPECT_EQ(session.selection, selection_caret(c.to));
    }
}

TEST(CaretMove, DocumentStartAndEndStayInTheCaretsStory)
{
    auto document = document_of({{"body"}, {"text"}});
    const auto header = MUST(doc::add_part(document, doc::PartKind::Header, blocks_of({{"head"}, {"er"}})));
    struct Case {
        doc::Pos from;
        std::string_view command;
        doc::Pos to;
    };
    const Case cases[] = {
        {body_pos(1, 2), "caret.docStart", body_pos(0, 0)},
        {body_pos(0, 2), "caret.docEnd", body_pos(1, 4)},
        {part_pos(header, 1, 1), "caret.docStart", part_pos(header, 0, 0)},
        {part_pos(header, 0, 1), "caret.docEnd", part_pos(header, 1, 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + (c.from.story.is_body() ? " in the body" : " in the header"));
        auto session = session_at(document, c.from);
        run(session, c.command);
        EXPECT_EQ(session.selection, selection_caret(c.to));
        session.selection = selection_caret(c.from);
        run(session, c.command, extending());
        EXPECT_EQ(session.selection, (Selection{c.from, c.to}));
    }
}

// --- Lines, pages and points ----------------------------------------------------------------------

TEST(CaretMove, LineAndPageMovesNeedALayout)
{
    for (std::string_view command : {"caret.up", "caret.down", "caret.home", "caret.end", "caret.pageUp",
                                     "caret.pageDown"}) {
        SCOPED_TRACE(std::string(command));
        auto session = session_at(document_of({{"abc"}}), body_pos(0, 1));
        session.selection.anchor = body_pos(0, 0);
        const Selection before = session.selection;
        const auto result = execute(session, command, extending());
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().message(), "not available: " + std::string(command) + ": the document is not laid out");
        EXPECT_EQ(session.selection, before);
    }
    auto session = session_at(document_of({{"abc"}}), body_pos(0, 1));
    const auto result = execute(session, "caret.set", json::Value::object({{"page", 0}, {"x", 1}, {"y", 1}}));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message(), "not available: caret.set: the document is not laid out");
}

TEST(CaretMove, VerticalMovesKeepTheGoalColumnThroughShortLines)
{
    const auto document = document_of({{"aaaaaaaaaa"}, {"bb"}, {"cccccccccc"}});
    LineTable layout;
    lay_out(layout, document, doc::StoryRef::body(), 20, 50);

    auto session = session_at(document, body_pos(0, 7));
    session.caret.geometry = &layout;
    run(session, "caret.down");
    EXPECT_EQ(session.selection, selection_caret(body_pos(1, 2)));
    EXPECT_EQ(session.caret.goal, (GoalColumn{true, 70}));
    run(session, "caret.down");
    EXPECT_EQ(session.selection, selection_caret(body_pos(2, 7)));
    run(session, "caret.up", extending());
    EXPECT_EQ(session.selection, (Selection{body_pos(2, 7), body_pos(1, 2)}));

    // Home clears the goal, so the next step down aims at the caret's own column.
    session.selection = selection_caret(body_pos(0, 7));
    run(session, "caret.down");
    run(session, "caret.home");
    EXPECT_FALSE(session.caret.goal.set);
    run(session, "caret.down");
    EXPECT_EQ(session.selection, selection_caret(body_pos(2, 0)));
}

TEST(CaretMove, VerticalMovesPastTheFirstAndLastLineGoToTheStoryEnds)
{
    auto document = document_of({{"body"}});
    const auto header = MUST(doc::add_part(document, doc::PartKind::Header, blocks_of({{"head line"}, {"two"}})));
    LineTable layout;
    lay_out(layout, document, doc::StoryRef::body(), 20, 50);
    lay_out(layout, document, doc::StoryRef::part(header), 4, 50);
    struct Case {
        std::string name;
        doc::Pos from;
        std::string_view command;
        doc::Pos to;
    };
    const Case cases[] = {
        {"up from the header's first line", part_pos(header, 0, 2), "caret.up", part_pos(header, 0, 0)},
        {"down from the header's last line", part_pos(header, 1, 1), "caret.down", part_pos(header, 1, 3)},
        {"down to the header's next line", part_pos(header, 0, 2), "caret.down", part_pos(header, 0, 5)},
        {"not laid out", doc::Pos{doc::StoryRef::part(99), {0}, 0}, "caret.down", doc::Pos{doc::StoryRef::part(99), {0}, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = session_new(document);
        session.selection = selection_caret(c.from);
        session.caret.geometry = &layout;
        // Aims at the goal's x, which a found target keeps and a missing one leaves alone.
        session.caret.goal = GoalColumn{true, 12};
        // The handler's own answer; the executor clamps a part that does not exist afterwards.
        auto result = execute(session, c.command, json::Value::object());
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result->get("focus"), pos_value(c.to));
        EXPECT_EQ(session.caret.goal, (GoalColumn{true, 12}));
    }
}

TEST(CaretMove, VerticalMovesFollowTheCaretAcrossPages)
{
    const auto document = document_of({{"one"}, {"two"}, {"three"}});
    LineTable layout;
    lay_out(layout, document, doc::StoryRef::body(), 20, 2);
    ASSERT_EQ(layout.pages, 2U);

    auto session = session_at(document, body_pos(1, 2));
    session.caret.geometry = &layout;
    run(session, "caret.down");
    EXPECT_EQ(session.selection, selection_caret(body_pos(2, 2)));
    EXPECT_EQ(session.caret.page_hint, 1U);
    run(session, "caret.up");
    EXPECT_EQ(session.selection, selection_caret(body_pos(1, 2)));
    EXPECT_EQ(session.caret.page_hint, 0U);
}

TEST(CaretMove, HomeAndEndGoToTheLineEnds)
{
    // "hello world" four stops to a line: "hell" | "o wo" | "rld".
    const auto document = document_of({{"hello world"}, {"x"}});
    LineTable layout;
    lay_out(layout, document, doc::StoryRef::body(), 4, 50);
    struct Case {
        std::string name;
        doc::Pos from;
        std::string_view command;
        doc::Pos to;
    };
    const Case cases[] = {
        {"home on a middle line", body_pos(0, 6), "caret.home", body_pos(0, 4)},
        {"end on a middle line", body_pos(0, 4), "caret.end", body_pos(0, 7)},
        {"end on the last line", body_pos(0, 8), "caret.end", body_pos(0, 11)},
        {"home at a line start", body_pos(0, 8), "caret.home", body_pos(0, 8)},
        {"not laid out", doc::Pos{doc::StoryRef::part(7), {0}, 0}, "caret.end", doc::Pos{doc::StoryRef::part(7), {0}, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = session_new(document);
        session.selection = selection_caret(c.from);
        session.caret.geometry = &layout;
        session.caret.goal = GoalColumn{true, 5};
        auto result = execute(session, c.command, json::Value::object());
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result->get("focus"), pos_value(c.to));
        EXPECT_EQ(*result->get("anchor"), pos_value(c.to));
        EXPECT_FALSE(session.caret.goal.set);
    }
}

TEST(CaretMove, PageMovesHitTheNeighbourPageAtTheCaretsColumn)
{
    // Six paragraphs, two lines to a page: three pages.
    const auto document = document_of({{"p0"}, {"p1 line"}, {"p2"}, {"p3 line"}, {"p4"}, {"p5 line"}});
    LineTable layout;
    lay_out(layout, document, doc::StoryRef::body(), 20, 2);
    ASSERT_EQ(layout.pages, 3U);
    struct Case {
        std::string name;
        doc::Pos from;
        std::string_view command;
        doc::Pos to;
        std::size_t page;
    };
    const Case cases[] = {
        {"down", body_pos(1, 5), "caret.pageDown", body_pos(3, 5), 1},
        {"up", body_pos(3, 5), "caret.pageUp", body_pos(1, 5), 0},
        {"up on the first page", body_pos(1, 5), "caret.pageUp", body_pos(1, 5), 0},
        {"down on the last page hits it again", body_pos(4, 1), "caret.pageDown", body_pos(4, 1), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = session_at(document, c.from);
        session.caret.geometry = &layout;
        session.caret.goal = GoalColumn{true, 5};
        session.typing_props = doc::CharProps{};
        run(session, c.command);
        EXPECT_EQ(session.selection, selection_caret(c.to));
        EXPECT_EQ(session.caret.page_hint, c.page);
        EXPECT_EQ(session.caret.goal, (GoalColumn{true, 5}));
        EXPECT_FALSE(session.typing_props.has_value());
    }
}

TEST(CaretMove, PageMovesLeaveACaretThatIsNotLaidOut)
{
    const auto document = document_of({{"abc"}});
    LineTable layout;  // no lines at all
    auto session = session_new(document);
    session.selection = Selection{body_pos(0, 0), body_pos(0, 2)};
    session.caret.geometry = &layout;
    session.typing_props = doc::CharProps{};
    for (std::string_view command : {"caret.pageDown", "caret.pageUp"}) {
        SCOPED_TRACE(std::string(command));
        run(session, command);
        EXPECT_EQ(session.selection, (Selection{body_pos(0, 0), body_pos(0, 2)}));
        EXPECT_TRUE(session.typing_props.has_value());
    }
}

TEST(CaretSet, PlacesTheCaretAtAClampedPosition)
{
    const std::string arabic = "\xD8\xB9\xD8\xB1";  // two letters, four bytes
    const auto document = document_of({{"abc"}, {arabic, true}});
    struct Case {
        std::string name;
        doc::Pos asked;
        doc::Pos expected;
    };
    const Case cases[] = {
        {"inside", body_pos(0, 1), body_pos(0, 1)},
        {"beyond the text", body_pos(0, 40), body_pos(0, 3)},
        {"inside a letter", body_pos(1, 3), body_pos(1, 2)},
        {"past the last paragraph", body_pos(9, 0), body_pos(1, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = session_at(document, body_pos(0, 0));
        session.caret.goal = GoalColumn{true, 5};
        run(session, "caret.set", json::Value::object({{"pos", pos_value(c.asked)}}));
        EXPECT_EQ(session.selection, selection_caret(c.expected));
        EXPECT_FALSE(session.caret.goal.set);
    }
    auto session = session_at(document, body_pos(0, 1));
    run(session, "caret.set", json::Value::object({{"pos", pos_value(body_pos(1, 4))}, {"extend", true}}));
    EXPECT_EQ(session.selection, (Selection{body_pos(0, 1), body_pos(1, 4)}));
}

TEST(CaretSet, HitsThePointOnAPage)
{
    auto document = document_of({{"first"}, {"second"}});
    const auto header = MUST(doc::add_part(document, doc::PartKind::Header, blocks_of({{"head"}})));
    LineTable layout;
    lay_out(layout, document, doc::StoryRef::body(), 20, 1);
    // The header on both pages, above the body.
    lay_out(layout, document, doc::StoryRef::part(header), 20, 1, 0);
    lay_out(layout, document, doc::StoryRef::part(header), 20, 1, 1);
    for (auto& line : layout.lines) {
        if (line.story.is_part())
            line.y = 20;
    }
    struct Case {
        std::string name;
        json::Value params;
        doc::Pos expected;
        std::size_t page;
    };
    const Case cases[] = {
        {"on a line", json::Value::object({{"page", 1}, {"x", 31}, {"y", kTop + 5}}), body_pos(1, 3), 1},
        {"between lines", json::Value::object({{"page", 0}, {"x", 500}, {"y", 400}}), body_pos(0, 5), 0},
        {"a fraction of a page", json::Value::object({{"page", 1.7}, {"x", 0}, {"y", kTop}}), body_pos(1, 0), 1},
        {"in the header",
         json::Value::object({{"page", 1}, {"x", 20}, {"y", 25}, {"story", json::Value::object({{"part", header}})}}),
         part_pos(header, 0, 2), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = session_at(document, body_pos(0, 0));
        session.caret.geometry = &layout;
        run(session, "caret.set", c.params);
        EXPECT_EQ(session.selection, selection_caret(c.expected));
        EXPECT_EQ(session.caret.page_hint, c.page);
    }
}

TEST(CaretSet, RefusesBadParameters)
{
    const auto document = document_of({{"one"}, {"two"}});
    LineTable layout;
    lay_out(layout, document, doc::StoryRef::body(), 20, 1);
    ASSERT_EQ(layout.pages, 2U);
    struct Case {
        std::string name;
        json::Value params;
        std::string error;
    };
    const Case cases[] = {
        {"a number for pos", json::Value::object({{"pos", 5}}), "bad parameters: bad `pos`"},
        {"a pos without offset", json::Value::object({{"pos", json::Value::object({{"story", "body"}, {"path", json::Value::array({0})}})}}),
         "bad parameters: bad `pos`"},
        {"nothing", json::Value::object(), "bad parameters: `pos` or `page`/`x`/`y` required"},
        {"no y", json::Value::object({{"page", 0}, {"x", 1}}), "bad parameters: `pos` or `page`/`x`/`y` required"},
        {"a negative page", json::Value::object({{"page", -1}, {"x", 1}, {"y", 1}}),
         "bad parameters: `pos` or `page`/`x`/`y` required"},
        {"x beyond single precision", json::Value::object({{"page", 0}, {"x", 1e39}, {"y", 1}}),
         "bad parameters: `pos` or `page`/`x`/`y` required"},
        {"a page without text", json::Value::object({{"page", 2}, {"x", 72}, {"y", 100}}),
         "bad parameters: no text on that page"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = session_at(document, body_pos(0, 1));
        session.caret.geometry = &layout;
        const auto result = execute(session, "caret.set", c.params);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().message(), c.error);
        EXPECT_EQ(session.selection, selection_caret(body_pos(0, 1)));
        // A click on a page without text still puts the caret's page there.
        EXPECT_EQ(session.caret.page_hint, c.name == "a page without text" ? 2U : 0U);
    }
}

// --- Shared steps --------------------------------------------------------------------------------

TEST(CaretSteps, WordStopsOnCaretStopsOnly)
{
    struct Case {
        std::string text;
        std::size_t from;
        std::size_t next;
        std::size_t prev;
    };
    const Case cases[] = {
        {"", 0, 0, 0},
        {"ab cd", 5, 5, 3},
        {"ab cd", 40, 5, 3},  // beyond the text counts as its end
        {"ab cd", 1, 3, 0},
        {"  ab", 0, 2, 0},   // spaces alone at the start
        {"a\xE2\x80\x8D" "b c", 0, 6, 0},  // a joiner is part of the word
        {"x \xF0\x9F\x87\xB8\xF0\x9F\x87\xA6", 2, 10, 0},  // a flag is one non-word step; back over it to the word
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " from " + std::to_string(c.from));
        EXPECT_EQ(next_word_stop(c.text, c.from), c.next);
        EXPECT_EQ(prev_word_stop(c.text, c.from), c.prev);
    }
}

TEST(CaretSteps, RightToLeftLettersAreFoundInEveryRange)
{
    struct Case {
        std::string name;
        std::string text;
        bool rtl;
    };
    const Case cases[] = {
        {"latin", "abc \xC3\xA9", false},
        {"just below hebrew", "\xD5\xBF", false},           // U+057F
        {"hebrew", "a\xD6\x90", true},                      // U+0590
        {"arabic extended", "\xE0\xA3\xBF", true},          // U+08FF
        {"devanagari", "\xE0\xA4\x80", false},              // U+0900
        {"hebrew presentation forms", "\xEF\xAC\x9D", true}, // U+FB1D
        {"arabic presentation forms b", "\xEF\xBB\xBF", true},  // U+FEFF
        {"emoji", "\xF0\x9F\x91\x8D", false},
        {"old south arabian", "\xF0\x90\xA9\xA0", true},    // U+10A60
        {"adlam", "\xF0\x9E\xA4\x80", true},                // U+1E900
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(has_rtl_char(c.text), c.rtl);
    }
}

}
}
