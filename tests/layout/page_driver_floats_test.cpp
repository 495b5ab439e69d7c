// Floating pictures in the body and in headers: where they are drawn, and how the lines beside them
// make room.

#include "page_driver_fixtures.h"

#include "layout/para/para_layout.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace calvera::layout {
namespace {

using namespace page_driver_fixtures;

const std::string kSentences =
    "Text that wraps beside a floating picture runs over many lines, so that some of them lie beside the "
    "picture and some below it, and each one shows where its room begins and ends on the page. The words go on "
    "for a while longer so that the paragraph is tall enough to pass the bottom of the picture. ";
const std::string kText = kSentences + kSentences + kSentences;

doc::InlineObject picture(doc::WrapKind wrap, float w, float h)
{
    doc::InlineObject::Image image;
    image.media = "picture.png";
    image.w = w;
    image.h = h;
    image.placement.wrap = wrap;
    image.placement.hRel = doc::RelFrom::Margin;
    image.placement.vRel = doc::RelFrom::Paragraph;
    image.placement.dist = 9;
    image.placement.distTop = 0;
    image.placement.distBottom = 0;
    doc::InlineObject object;
    object.value = std::move(image);
    return object;
}

doc::Paragraph with_picture(doc::InlineObject object)
{
    doc::Paragraph paragraph = para({.text = kText});
    EXPECT_TRUE(doc::insert_object_in_paragraph(paragraph, 0, std::move(object), text_props()));
    return paragraph;
}

const PictureBox* first_picture(const std::vector<PageItem>& items, std::size_t* index = nullptr)
{
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (const auto* box = items[i].get_if<PictureBox>()) {
            if (index)
                *index = i;
            return box;
        }
    }
    return nullptr;
}

TEST(PageDriverFloats, LinesBesideASquarePictureAreShortenedByItsWidthAndDistance)
{
    REQUIRE_FACE();
    struct Case {
        const char* name;
        doc::WrapSide side;
        std::optional<doc::ObjAlign> align;
        float beside_start;  // of the lines beside it, relative to the margin
        float beside_end;
    };
    // A 120 x 60 picture with 9 pt of distance on a 468 pt column.
    const Case cases[] = {
        {"left edge, both sides", doc::WrapSide::BothSides, doc::ObjAlign::Start, 129, 468},
        {"right edge, both sides", doc::WrapSide::BothSides, doc::ObjAlign::End, 0, 468 - 129},
        {"right edge, text on the left only", doc::WrapSide::Left, doc::ObjAlign::End, 0, 468 - 129},
        {"left edge, largest side", doc::WrapSide::Largest, doc::ObjAlign::Start, 129, 468},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc::InlineObject object = picture(doc::WrapKind::Square, 120, 60);
        auto& placement = std::get<doc::InlineObject::Image>(object.value).placement;
        placement.hAlign = c.align;
        placement.wrapText = c.side;
        doc::Document document = letter();
        add(document, with_picture(std::move(object)));
        const DocLayout layout = lay_out(document);
        ASSERT_EQ(layout.pages.size(), 1U);
        const auto lines = runs(layout.pages[0].body);
        ASSERT_EQ(lines.size(), 1U);
        const ParaLayout& para = *lines[0]->para;
        ASSERT_GT(para.lines.size(), 6U);
        int beside = 0;
        int below = 0;
        for (const auto& line : para.lines) {
            if (line.top + 0.01 < 60) {
                ++beside;
                EXPECT_NEAR(line.start_x, c.beside_start, 0.01);
                EXPECT_NEAR(line.end_x, c.beside_end, 0.01);
            } else {
                ++below;
                EXPECT_NEAR(line.start_x, 0, 0.01);
                EXPECT_NEAR(line.end_x, 468, 0.01);
            }
        }
        EXPECT_EQ(beside, 5) << "12 pt lines beside a 60 pt picture";
        EXPECT_GT(below, 0);

        const PictureBox* box = first_picture(layout.pages[0].body);
        ASSERT_NE(box, nullptr);
        EXPECT_NEAR(box->rect.x, c.align == doc::ObjAlign::Start ? 72 : 540 - 120, 0.01);
        EXPECT_NEAR(box->rect.y, 72, 0.01);
        EXPECT_NEAR(box->rect.w, 120, 0.01);
    }
}

TEST(PageDriverFloats, EachWrapKindTakesItsRoom)
{
    REQUIRE_FACE();
    struct Case {
        const char* name;
        doc::WrapKind wrap;
        bool shortened;      // lines beside the picture start after it
        float first_line;    // top of the paragraph's first line
        bool behind;         // drawn before the text
    };
    const Case cases[] = {
        {"square", doc::WrapKind::Square, true, 0, false},
        {"tight without an outline wraps its box", doc::WrapKind::Tight, true, 0, false},
        {"top and bottom: no line beside it", doc::WrapKind::TopAndBottom, false, 60, false},
        {"behind the text", doc::WrapKind::BehindText, false, 0, true},
        {"in front of the text", doc::WrapKind::InFrontOfText, false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc::InlineObject object = picture(c.wrap, 120, 60);
        std::get<doc::InlineObject::Image>(object.value).placement.hAlign = doc::ObjAlign::Start;
        doc::Document document = letter();
        add(document, with_picture(std::move(object)));
        const DocLayout layout = lay_out(document);
        const auto& body = layout.pages[0].body;
        const auto lines = runs(body);
        ASSERT_EQ(lines.size(), 1U);
        const auto& first = lines[0]->para->lines.front();
        EXPECT_NEAR(first.top, c.first_line, 0.01);
        EXPECT_NEAR(first.start_x, c.shortened ? 129 : 0, 0.01);

        std::size_t picture_at = 0;
        ASSERT_NE(first_picture(body, &picture_at), nullptr);
        std::size_t run_at = 0;
        while (!body[run_at].get_if<LineRun>())
            ++run_at;
        EXPECT_EQ(picture_at < run_at, c.behind);
        EXPECT_EQ(layout.pages[0].behind_items, c.behind ? 1U : 0U);
        const auto frame = std::find_if(body.begin(), body.end(), [](const PageItem& i) { return i.get_if<ObjectFrame>(); });
        ASSERT_NE(frame, body.end());
        EXPECT_EQ(frame->get_if<ObjectFrame>()->wrap, c.wrap);
        EXPECT_EQ(frame->get_if<ObjectFrame>()->offset, 0U);
    }
}

TEST(PageDriverFloats, TheNextParagraphWrapsAroundAnEarlierFloat)
{
    REQUIRE_FACE();
    doc::InlineObject object = picture(doc::WrapKind::Square, 100, 100);
    std::get<doc::InlineObject::Image>(object.value).placement.hAlign = doc::ObjAlign::End;
    doc::Document document = letter();
    doc::Paragraph anchor = para({.lines = 1});
    ASSERT_TRUE(doc::insert_object_in_paragraph(anchor, 0, std::move(object), text_props()));
    add(document, std::move(anchor));
    add(document, para({.text = kText}));
    const DocLayout layout = lay_out(document);
    const auto lines = runs(layout.pages[0].body);
    ASSERT_EQ(lines.size(), 2U);
    const ParaLayout& second = *lines[1]->para;
    // The second paragraph starts 12 pt down, so 88 pt of it lie beside the picture.
    ASSERT_GT(second.lines.size(), 8U);
    for (std::size_t i = 0; i < second.lines.size(); ++i) {
        SCOPED_TRACE(i);
        const bool beside = second.lines[i].top + 0.01 < 88;
        EXPECT_NEAR(second.lines[i].end_x, beside ? 468 - 109 : 468, 0.01);
    }
}

TEST(PageDriverFloats, AParagraphGoingOnToTheNextPageStopsWrapping)
{
    REQUIRE_FACE();
    // A tall picture at the foot of page 1: the paragraph's lines on page 2 take the full width.
    doc::InlineObject object = picture(doc::WrapKind::Square, 100, 600);
    std::get<doc::InlineObject::Image>(object.value).placement.hAlign = doc::ObjAlign::Start;
    doc::Document document = letter();
    add(document, para({.lines = 50}));
    std::string text;
    for (int i = 0; i < 6; ++i)
        text += kText + " ";
    doc::Paragraph long_one = para({.text = text});
    ASSERT_TRUE(doc::insert_object_in_paragraph(long_one, 0, std::move(object), text_props()));
    add(document, std::move(long_one));
    const DocLayout layout = lay_out(document);
    ASSERT_GE(layout.pages.size(), 2U);
    const auto on_first = runs(layout.pages[0].body);
    const auto on_second = runs(layout.pages[1].body);
    ASSERT_EQ(on_first.size(), 2U);
    ASSERT_GE(on_second.size(), 1U);
    const LineRun& first_piece = *on_first[1];
    for (std::size_t i = first_piece.first_line; i < first_piece.end_line; ++i)
        EXPECT_NEAR(first_piece.para->lines[i].start_x, 109, 0.01);
    const LineRun& rest = *on_second[0];
    for (std::size_t i = rest.first_line; i < rest.end_line; ++i)
        EXPECT_NEAR(rest.para->lines[i].start_x, 0, 0.01) << i;
    EXPECT_NE(first_picture(layout.pages[0].body), nullptr);
    EXPECT_EQ(first_picture(layout.pages[1].body), nullptr) << "the float goes with its paragraph's first piece";
}

TEST(PageDriverFloats, TextBesideAFramedParagraphWraps)
{
    REQUIRE_FACE();
    doc::TextFrame frame;
    frame.w = 100;
    frame.h = 80;
    frame.hExact = true;
    frame.hAnchor = "margin";
    frame.vAnchor = "text";
    frame.hSpace = 9;
    doc::Document document = letter();
    doc::Paragraph framed = para({.text = "In the frame"});
    framed.edit().props().frame = frame;
    add(document, std::move(framed));
    add(document, para({.text = kText}));
    const DocLayout layout = lay_out(document);
    const auto lines = runs(layout.pages[0].body);
    ASSERT_EQ(lines.size(), 2U);
    const ParaLayout& text = *lines[1]->para;
    EXPECT_NEAR(text.lines.front().start_x, 109, 0.01);
    EXPECT_NEAR(text.lines.back().start_x, 0, 0.01);
}

TEST(PageDriverFloats, AFloatInTheHeaderIsPlacedOnThePage)
{
    REQUIRE_FACE();
    doc::InlineObject object = picture(doc::WrapKind::InFrontOfText, 50, 20);
    auto& placement = std::get<doc::InlineObject::Image>(object.value).placement;
    placement.hRel = doc::RelFrom::Page;
    placement.vRel = doc::RelFrom::Page;
    placement.x = 500;
    placement.y = 30;
    doc::Paragraph header = para({.lines = 1});
    ASSERT_TRUE(doc::insert_object_in_paragraph(header, 0, std::move(object), text_props()));
    doc::Document document = letter();
    const std::uint32_t id = add_part(document, doc::PartKind::Header, std::move(header));
    document.lastSection.headers.primary = id;
    add(document, para({.lines = 1}));
    const DocLayout layout = lay_out(document);
    const PictureBox* box = first_picture(layout.pages[0].header);
    ASSERT_NE(box, nullptr);
    EXPECT_NEAR(box->rect.x, 500, 0.01);
    EXPECT_NEAR(box->rect.y, 30, 0.01);
}

TEST(PageDriverFloats, AFloatInATableCellStaysInItsCellAndWrapsItsText)
{
    REQUIRE_FACE();
    // Measured from the cell, whatever frames it names: a cell is laid out off the page.
    doc::InlineObject object = picture(doc::WrapKind::Square, 60, 40);
    auto& placement = std::get<doc::InlineObject::Image>(object.value).placement;
    placement.hRel = doc::RelFrom::Page;
    placement.hAlign = doc::ObjAlign::End;
    doc::Table table;
    doc::Row row;
    doc::Cell cell;
    cell.blocks.push_back(doc::share_block(doc::Block(with_picture(std::move(object)))));
    row.cells.push_back(std::move(cell));
    table.rows.push_back(std::move(row));
    doc::Document document = letter();
    document.body.push_back(doc::share_block(doc::Block(std::move(table))));
    const DocLayout layout = lay_out(document);
    const PictureBox* box = first_picture(layout.pages[0].body);
    ASSERT_NE(box, nullptr);
    const auto* cell_box = [&]() -> const CellBox* {
        for (const auto& item : layout.pages[0].body)
            if (const auto* c = item.get_if<CellBox>())
                return c;
        return nullptr;
    }();
    ASSERT_NE(cell_box, nullptr);
    EXPECT_GE(box->rect.x, cell_box->rect.x - 0.01);
    EXPECT_LE(box->rect.x + box->rect.w, cell_box->rect.x + cell_box->rect.w + 0.01);
    const auto lines = runs(layout.pages[0].body);
    ASSERT_EQ(lines.size(), 1U);
    const auto& first = lines[0]->para->lines.front();
    const auto& last = lines[0]->para->lines.back();
    EXPECT_LT(first.end_x + 0.01, last.end_x) << "lines beside the picture end before it";
}

TEST(PageDriverFloats, AFloatThatMayNotOverlapMovesDownBelowEarlierOnes)
{
    REQUIRE_FACE();
    // Two 100 x 50 pictures in front of the text, both asked for 100 pt down the page.
    struct Case {
        const char* name;
        bool first_overlaps;
        bool second_overlaps;
        bool apart;  // in two paragraphs, not one
        float second_x;
        float second_y;
    };
    const Case cases[] = {
        {"both may overlap", true, true, false, 72, 100},
        {"neither may overlap", false, false, false, 72, 150},
        {"neither may overlap, in two paragraphs", false, false, true, 72, 150},
        {"only the second may not: the first does not hold it off", true, false, false, 72, 100},
        {"only the first may not: the second may lie over it", false, true, false, 72, 100},
        {"side by side they do not meet", false, false, false, 200, 100},
    };
    const auto make = [](const char* media, bool overlap, float x) {
        doc::InlineObject object = picture(doc::WrapKind::InFrontOfText, 100, 50);
        auto& image = std::get<doc::InlineObject::Image>(object.value);
        image.media = media;
        image.placement.hRel = doc::RelFrom::Page;
        image.placement.vRel = doc::RelFrom::Page;
        image.placement.x = x;
        image.placement.y = 100;
        image.placement.allowOverlap = overlap;
        return object;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc::Document document = letter();
        doc::Paragraph first = para({.lines = 1});
        if (c.apart) {
            ASSERT_TRUE(doc::insert_object_in_paragraph(first, 0, make("a.png", c.first_overlaps, 72), text_props()));
            doc::Paragraph second = para({.lines = 1});
            ASSERT_TRUE(doc::insert_object_in_paragraph(second, 0, make("b.png", c.second_overlaps, c.second_x),
                                                        text_props()));
            add(document, std::move(first));
            add(document, std::move(second));
        } else {
            ASSERT_TRUE(doc::insert_object_in_paragraph(first, 0, make("b.png", c.second_overlaps, c.second_x),
                                                        text_props()));
            ASSERT_TRUE(doc::insert_object_in_paragraph(first, 0, make("a.png", c.first_overlaps, 72), text_props()));
            add(document, std::move(first));
        }
        const DocLayout layout = lay_out(document);
        ASSERT_EQ(layout.pages.size(), 1U);
        const PictureBox* a = nullptr;
        const PictureBox* b = nullptr;
        for (const auto& item : layout.pages[0].body)
            if (const auto* box = item.get_if<PictureBox>())
                (box->media == "a.png" ? a : b) = box;
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_NEAR(a->rect.x, 72, 0.01);
        EXPECT_NEAR(a->rect.y, 100, 0.01);
        EXPECT_NEAR(b->rect.x, c.second_x, 0.01);
        EXPECT_NEAR(b->rect.y, c.second_y, 0.01);
    }
}

TEST(PageDriverFloats, FloatsInACellThatMayNotOverlapMoveDownInTheCell)
{
    REQUIRE_FACE();
    // The cell's own flow keeps its floats apart as the page does, measured from the cell.
    doc::Paragraph paragraph = para({.lines = 1});
    for (const char* media : {"b.png", "a.png"}) {
        doc::InlineObject object = picture(doc::WrapKind::InFrontOfText, 40, 30);
        auto& image = std::get<doc::InlineObject::Image>(object.value);
        image.media = media;
        image.placement.hRel = doc::RelFrom::Column;
        image.placement.x = 0;
        image.placement.y = 0;
        image.placement.allowOverlap = false;
        ASSERT_TRUE(doc::insert_object_in_paragraph(paragraph, 0, std::move(object), text_props()));
    }
    doc::Table table;
    doc::Row row;
    doc::Cell cell;
    cell.blocks.push_back(doc::share_block(doc::Block(std::move(paragraph))));
    row.cells.push_back(std::move(cell));
    table.rows.push_back(std::move(row));
    doc::Document document = letter();
    document.body.push_back(doc::share_block(doc::Block(std::move(table))));
    const DocLayout layout = lay_out(document);
    const PictureBox* a = nullptr;
    const PictureBox* b = nullptr;
    for (const auto& item : layout.pages[0].body)
        if (const auto* box = item.get_if<PictureBox>())
            (box->media == "a.png" ? a : b) = box;
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NEAR(b->rect.x, a->rect.x, 0.01);
    EXPECT_NEAR(b->rect.y, a->rect.y + 30, 0.01);
}

}
}

namespace calvera::layout {
namespace {

using namespace page_driver_fixtures;

// A float in a cell that is not laid out in its cell is measured from the page once the table
// stands on it: it lands where the page says, the cell's lines keep their whole width, and the
// body text after the table wraps around it. Laid out in its cell, the same float stays there.
TEST(PageDriverFloats, AFloatNotLaidOutInItsCellIsMeasuredFromThePage)
{
    REQUIRE_FACE();
    for (const bool in_cell : {false, true}) {
        SCOPED_TRACE(in_cell ? "laid out in its cell" : "measured from the page");
        doc::InlineObject object = picture(doc::WrapKind::Square, 60, 40);
        auto& placement = std::get<doc::InlineObject::Image>(object.value).placement;
        placement.hRel = doc::RelFrom::Page;
        placement.hAlign = doc::ObjAlign::End;
        placement.vRel = doc::RelFrom::Page;
        placement.y = 400;
        placement.layoutInCell = in_cell;
        doc::Table table;
        doc::Row row;
        doc::Cell cell;
        cell.blocks.push_back(doc::share_block(doc::Block(with_picture(std::move(object)))));
        row.cells.push_back(std::move(cell));
        table.rows.push_back(std::move(row));
        doc::Document document = letter();
        document.body.push_back(doc::share_block(doc::Block(std::move(table))));
        document.body.push_back(doc::share_block(doc::Block(para({.text = kText}))));
        document.body.push_back(doc::share_block(doc::Block(para({.text = kText}))));
        const DocLayout layout = lay_out(document);
        const auto& items = layout.pages[0].body;
        const PictureBox* box = first_picture(items);
        ASSERT_NE(box, nullptr);
        const auto lines = runs(items);
        ASSERT_GE(lines.size(), 3U);
        const LineRun* in_table = lines[0];
        ASSERT_EQ(in_table->path.size(), 4U);
        if (!in_cell) {
            EXPECT_NEAR(box->rect.x, 612 - 60, 0.01);
            EXPECT_NEAR(box->rect.y, 400, 0.01);
            // No line of the cell makes room for it.
            const auto& cell_lines = in_table->para->lines;
            for (std::size_t i = 0; i + 1 < cell_lines.size(); ++i)
                EXPECT_NEAR(cell_lines[i].end_x, cell_lines.front().end_x, 40) << i;
            // A body line beside the picture ends before it, less its distance of 9 pt.
            bool beside = false;
            for (std::size_t r = 1; r < lines.size(); ++r) {
                for (const auto& line : lines[r]->para->lines) {
                    const float top = lines[r]->origin.y + line.top - lines[r]->para->lines.front().top;
                    if (top + line.height <= 400 || top >= 440)
                        continue;
                    beside = true;
                    EXPECT_LE(lines[r]->origin.x + line.end_x, 612 - 60 - 9 + 0.01);
                }
            }
            EXPECT_TRUE(beside) << "the body text reaches the picture's height";
        } else {
            const auto* cell_box = [&]() -> const CellBox* {
                for (const auto& item : items)
                    if (const auto* c = item.get_if<CellBox>())
                        return c;
                return nullptr;
            }();
            ASSERT_NE(cell_box, nullptr);
            EXPECT_LE(box->rect.x + box->rect.w, cell_box->rect.x + cell_box->rect.w + 0.01);
            // 400 pt below the cell's top, not the page's.
            EXPECT_NEAR(box->rect.y, cell_box->rect.y + 400, 0.01);
        }
    }
}

}
}

namespace calvera::layout {
namespace {

using namespace page_driver_fixtures;

// A picture wrapped tightly without a wrap polygon of its own wraps along the outline of its
// opaque part, which the context's decoder gives: a picture opaque in its left half only lets
// the text come in over its clear right half. Without the decoder it wraps along its rectangle.
TEST(PageDriverFloats, ATightPictureWrapsAlongItsAlpha)
{
    REQUIRE_FACE();
    struct Case {
        const char* name;
        bool decoder;
        float beside_start;  // of the lines beside the picture, from the margin
    };
    // A 120 x 60 picture at the margin's left edge with 9 pt of distance.
    const Case cases[] = {
        {"with the decoder: the opaque half and the distance", true, 60 + 9},
        {"without: the whole picture", false, 120 + 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc::InlineObject object = picture(doc::WrapKind::Tight, 120, 60);
        auto& placement = std::get<doc::InlineObject::Image>(object.value).placement;
        placement.hAlign = doc::ObjAlign::Start;
        doc::Document document = letter();
        document.media.make_mut().insert_or_assign(
            "picture.png", std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{1, 2, 3}));
        add(document, with_picture(std::move(object)));
        LayoutContext context;
        int decodes = 0;
        if (c.decoder) {
            context.picture_contours.alpha = [&](std::span<const std::uint8_t>) -> std::optional<AlphaMask> {
                ++decodes;
                AlphaMask mask{96, 48, std::vector<std::uint8_t>(96 * 48, 0)};
                for (std::uint32_t y = 0; y < 48; ++y)
                    std::fill_n(mask.alpha.begin() + y * 96, 48, std::uint8_t{255});
                return mask;
            };
        }
        const DocLayout layout = lay_out(document, context);
        const auto lines = runs(layout.pages[0].body);
        ASSERT_EQ(lines.size(), 1U);
        int beside = 0;
        for (const auto& line : lines[0]->para->lines) {
            if (line.top + line.height > 60.5F)
                continue;
            ++beside;
            EXPECT_NEAR(line.start_x, c.beside_start, 1.0) << line.top;
        }
        EXPECT_GT(beside, 2);
        if (c.decoder) {
            EXPECT_EQ(decodes, 1) << "decoded once for the whole layout";
        }
    }
}

}
}
