// Which drawing ids a read keeps: those connectors refer to, in shapes and in groups.

#include "docx/read/read_fixups.h"

#include "doc/styles/builtin_styles.h"
#include "doc/construct.h"
#include "doc/styles/style_sheet.h"
#include "doc/table.h"
#include "docx/collect.h"
#include "docx/read/read_media.h"
#include "read_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::docx {
namespace {

using IO = doc::InlineObject;

// An id of 0 stands for a shape without one, which is also the value that clearing leaves.
IO shape_with_id(std::uint32_t id)
{
    IO::Shape shape;
    shape.extra.id = id;
    return IO{shape};
}

IO group_of(std::vector<std::uint32_t> ids)
{
    IO::Group group;
    for (std::uint32_t id : ids)
        group.children.push_back(doc::GroupChild{0, 0, shape_with_id(id)});
    return IO{group};
}

std::uint32_t shape_id(const IO& object) { return std::get<IO::Shape>(object.value).extra.id; }

TEST(ClearUnusedDrawingIds, KeepsOnlyIdsConnectorsReferTo)
{
    // The second pass has the same unused ids but the flag off. The step must then leave them
    // alone, which shows that it relies on the reader having set drawingIdsSeen.
    for (bool seen : {true, false}) {
        SCOPED_TRACE(seen ? "ids were read" : "no ids were read");
        doc::Paragraph p = doc::new_paragraph();
        // Each object goes in at the end of the text so far, so objects() lists them in this
        // order: shape 5, shape 7, group. The indexes checked below depend on it.
        for (const IO& object : {shape_with_id(5), shape_with_id(7), group_of({5, 8})})
            (void)doc::insert_object_in_paragraph(p, p.text().size(), object, {});
        doc::Document d = doc::new_document();
        d.body = {doc::share_block(doc::Block(std::move(p)))};
        // Puts a shape in a header as well, because ids have to be cleared in the other parts and
        // not just in the body.
        const std::uint32_t header = doc::add_part_or_zero(d, doc::PartKind::Header, {});
        auto& header_blocks = d.parts.make_mut().get(header)->blocks;
        doc::Paragraph hp = doc::new_paragraph();
        (void)doc::insert_object_in_paragraph(hp, 0, shape_with_id(9), {});
        header_blocks = {doc::share_block(doc::Block(std::move(hp)))};

        PartTable package;
        ReaderContext ctx(package, std::move(d));
        // Id 5 is on the first shape and on a child of the group, and both must keep it. Ids 7, 8
        // and 9 have no connector and go to 0.
        ctx.connectorIds = {5};
        ctx.drawingIdsSeen = seen;
        clear_unused_drawing_ids(ctx);

        // Read from ctx.doc, since the document was moved into the context.
        const auto& objects = ctx.doc.body[0]->paragraph()->objects();
        const auto& group = std::get<IO::Group>(objects[2].value);
        EXPECT_EQ(shape_id(objects[0]), 5u);
        EXPECT_EQ(shape_id(objects[1]), seen ? 0u : 7u);
        EXPECT_EQ(shape_id(group.children[0].obj), 5u);
        EXPECT_EQ(shape_id(group.children[1].obj), seen ? 0u : 8u);
        EXPECT_EQ(shape_id(ctx.doc.parts->get(header)->blocks[0]->paragraph()->objects()[0]), seen ? 0u : 9u);
    }
}

TEST(HasDrawingId, ShapesAndGroupsWithSuchShapes)
{
    // One child with an id is enough for a group to count; a group of shapes without ids does not,
    // and neither does an object that is no drawing.
    EXPECT_TRUE(has_drawing_id(shape_with_id(3)));
    EXPECT_FALSE(has_drawing_id(shape_with_id(0)));
    EXPECT_TRUE(has_drawing_id(group_of({0, 4})));
    EXPECT_FALSE(has_drawing_id(group_of({0, 0})));
    EXPECT_FALSE(has_drawing_id(IO{IO::FieldEnd{}}));
}
}
}
