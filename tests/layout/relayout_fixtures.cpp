/*
 * Builds documents with set line heights, lays them out and compares two layouts. The layout
 * context belongs to the caller: a second lay_out with the same context can reuse what the first
 * left in it, while a new context gives a layout from scratch. expect_same_geometry then holds the
 * one against the other.
 */
#include "relayout_fixtures.h"

namespace calvera::layout {
namespace relayout_fixtures {

doc::CharProps text_props()
{
    doc::CharProps props;
    props.font = doc::OptStr(kFace);
    props.size = 12;
    return props;
}

doc::Paragraph lines_para(int lines, std::string_view word, bool keep_next)
{
    std::string text;
    for (int i = 0; i < lines; ++i) {
        if (i > 0)
            text += '\n';
        text += std::string(word) + " " + std::to_string(i + 1);
    }
    doc::Paragraph paragraph = doc::paragraph_from_text(text, text_props());
    auto e = paragraph.edit();
    e.mark() = text_props();
    // An exact pitch makes the height independent of the font's metrics: three lines take 3 * 12 +
    // 6 = 42 points with the space after.
    e.props().lineSpacing = doc::LineSpacing{doc::LineRule::Exactly, 12};
    e.props().spaceAfter = 6;
    e.props().widowControl = true;
    if (keep_next)
        e.props().keepNext = true;
    return paragraph;
}

doc::SharedBlock block_of(doc::Paragraph paragraph) { return doc::share_block(doc::Block(std::move(paragraph))); }

doc::InlineObject page_field()
{
    doc::InlineObject::Field value;
    value.instr = "PAGE";
    value.result = "0";
    return doc::InlineObject{value};
}

doc::Document plain_document(int paragraphs)
{
    doc::Document document = doc::new_document();
    document.lastSection.pageW = 612;
    document.lastSection.pageH = 792;
    document.lastSection.marginTop = 72;
    document.lastSection.marginBottom = 72;
    document.lastSection.marginLeft = 72;
    document.lastSection.marginRight = 72;
    // Drops whatever a new document starts with, so that paragraph i is block i.
    document.body.clear();
    // Six paragraphs in a row hold 21 lines and take 288 points of the 648 between the margins, so
    // pages break at differing places in the pattern. Paragraphs 3, 10, 17 and so on keep with the
    // next.
    for (int i = 0; i < paragraphs; ++i)
        document.body.push_back(block_of(lines_para(i % 6 + 1, "line", i % 7 == 3)));
    return document;
}

DocLayout lay_out(const doc::Document& document, LayoutContext& context)
{
    DocLayout layout;
    layout_document(layout, document, context, print_layout_options(NumeralMode::Arabic));
    return layout;
}

void expect_same_geometry(const DocLayout& got, const DocLayout& want)
{
    // A failed ASSERT leaves only this function, and the caller goes on. The size checks must stay
    // fatal, as the loops index both layouts by the first one's counts.
    ASSERT_EQ(got.pages.size(), want.pages.size());
    for (std::size_t p = 0; p < got.pages.size(); ++p) {
        const LayoutPage& a = got.pages[p];
        const LayoutPage& b = want.pages[p];
        EXPECT_EQ(a.number, b.number) << "page " << p;
        EXPECT_EQ(a.first_block, b.first_block) << "page " << p;
        EXPECT_EQ(a.body_rect, b.body_rect) << "page " << p;
        ASSERT_EQ(a.body.size(), b.body.size()) << "page " << p;
        for (std::size_t i = 0; i < a.body.size(); ++i) {
            const auto* ra = a.body[i].get_if<LineRun>();
            const auto* rb = b.body[i].get_if<LineRun>();
            // Both items must be line runs or neither, which makes it safe to read rb once ra is
            // known to be set.
            ASSERT_EQ(ra == nullptr, rb == nullptr) << "page " << p << " item " << i;
            if (!ra) {
                // Other items, such as those of tables, are compared by kind alone.
                EXPECT_EQ(a.body[i].value.index(), b.body[i].value.index()) << "page " << p << " item " << i;
                continue;
            }
            EXPECT_EQ(ra->path, rb->path) << "page " << p << " item " << i;
            EXPECT_EQ(ra->story, rb->story) << "page " << p << " item " << i;
            EXPECT_EQ(ra->first_line, rb->first_line) << "page " << p << " item " << i;
            EXPECT_EQ(ra->end_line, rb->end_line) << "page " << p << " item " << i;
            EXPECT_EQ(ra->origin, rb->origin) << "page " << p << " item " << i;
            EXPECT_EQ(ra->para->lines, rb->para->lines) << "page " << p << " item " << i;
        }
        // Headers and footers are compared by item count, not by content.
        EXPECT_EQ(a.header.size(), b.header.size()) << "page " << p;
        EXPECT_EQ(a.footer.size(), b.footer.size()) << "page " << p;
    }
}

}
}
