/*
 * Checks that inline pictures wider than the text are scaled down to its width and that other
 * pictures are left alone. Each case puts the same picture into a body paragraph and a table cell,
 * runs the fitting once and looks at both.
 */
#include "engine/io/fit_pictures.h"

#include "doc/construct.h"
#include "doc/edit/table_edit.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

doc::InlineObject picture(float w, float h, doc::WrapKind wrap = doc::WrapKind::Inline)
{
    doc::InlineObject::Image image;
    image.w = w;
    image.h = h;
    image.placement.wrap = wrap;
    return doc::InlineObject{image};
}

const doc::InlineObject::Image& image_of(const doc::Paragraph& paragraph, std::size_t i)
{
    return std::get<doc::InlineObject::Image>(paragraph.objects()[i].value);
}

TEST(fit_pictures, wide_inline_pictures_shrink_to_the_narrowest_text_width)
{
    struct Case {
        float page_w;
        float w, h;
        doc::WrapKind wrap;
        float expected_w, expected_h;
    };
    // Text width is the page less 72-point margins on both sides.
    const Case cases[] = {
        {444, 10, 10, doc::WrapKind::Inline, 10, 10},
        {444, 600, 1, doc::WrapKind::Inline, 300, 1},
        {444, 600, 300, doc::WrapKind::Inline, 300, 150},
        {444, 600, 300, doc::WrapKind::Square, 600, 300},
        {160, 100, 50, doc::WrapKind::Inline, 36, 18},  // less than 36 points of text fits to 36
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.w);
        doc::Document document = doc::new_document();
        document.lastSection.pageW = c.page_w;
        doc::Paragraph paragraph = doc::new_paragraph();
        paragraph.edit().objects().push_back(picture(c.w, c.h, c.wrap));
        doc::Table table = doc::new_table(1, 1, 300);
        table.rows[0].cells[0].blocks = {doc::share_block(paragraph)};
        document.body = {doc::share_block(paragraph), doc::share_block(std::move(table))};
        const auto stamp = document.body[0]->paragraph()->stamp();

        fit_pictures_to_text_width(document);
        const auto& top = image_of(*document.body[0]->paragraph(), 0);
        EXPECT_FLOAT_EQ(top.w, c.expected_w);
        EXPECT_FLOAT_EQ(top.h, c.expected_h);
        const auto& in_cell = image_of(*document.body[1]->table()->rows[0].cells[0].blocks[0]->paragraph(), 0);
        EXPECT_FLOAT_EQ(in_cell.w, c.expected_w);
        // The stamp must change exactly when the picture was resized, so a paragraph that needed
        // no fitting keeps its old one.
        EXPECT_EQ(document.body[0]->paragraph()->stamp() != stamp, c.expected_w != c.w);
    }
}

}
}
