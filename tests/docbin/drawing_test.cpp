/*
 * Writes drawing records byte by byte, places them in an in-memory document and checks that the
 * reader turns anchored shapes into floating objects of a paragraph. The record helpers nest:
 * inner content is finished first, then wrapped, up to the drawing group. Anchor positions are
 * written separately and meet their shapes only through the shape ids 1025 to 1027, which must
 * therefore agree in the group, the anchors and the text box ids.
 */
#include "doc_builder.h"

#include "docbin/read_doc.h"
#include "doc/block.h"
#include "doc/paragraph.h"

#include <gtest/gtest.h>

namespace calvera::docbin {
namespace {

using test::ByteVec;
using test::put16;
using test::put32;
using test::set32;

// The length field counts the content without the eight header bytes, so nested records have to be
// complete before they are wrapped. The low four bits of `ver_inst` are the version, the rest the
// instance: 0x1F is version 0xF, instance 1.
ByteVec record(std::uint16_t ver_inst, std::uint16_t type, const ByteVec& content)
{
    ByteVec out;
    put16(out, ver_inst);
    put16(out, type);
    put32(out, static_cast<std::uint32_t>(content.size()));
    out.insert(out.end(), content.begin(), content.end());
    return out;
}

ByteVec join(std::initializer_list<ByteVec> parts)
{
    ByteVec out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The shape type travels in the instance bits, not in the content: type 75 gives 0x2 | (75 << 4) =
// 0x4B2.
ByteVec fsp(std::uint16_t type, std::uint32_t spid, std::uint32_t persist = 0)
{
    ByteVec c;
    put32(c, spid);
    put32(c, persist);
    return record(static_cast<std::uint16_t>(0x2 | (type << 4)), 0xF00A, c);
}

// Each property takes six bytes, and their number goes into the instance bits: two properties give
// 0x23. A reader finds the end of the list by that count.
ByteVec fopt(const std::vector<std::pair<std::uint16_t, std::uint32_t>>& props)
{
    ByteVec c;
    for (const auto& [id, v] : props) {
        put16(c, id);
        put32(c, v);
    }
    return record(static_cast<std::uint16_t>(0x3 | (props.size() << 4)), 0xF00B, c);
}

ByteVec sp(std::initializer_list<ByteVec> parts) { return record(0x0F, 0xF004, join(parts)); }

ByteVec fbse_png()
{
    ByteVec blip(16, 0x22);
    blip.push_back(0xFF);
    const ByteVec png = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 7, 7};
    blip.insert(blip.end(), png.begin(), png.end());
    ByteVec content(36, 0);
    const ByteVec embedded = record(0x6E0, 0xF01E, blip);
    content.insert(content.end(), embedded.begin(), embedded.end());
    return record(0x0602, 0xF007, content);
}

// A drawing group with one picture in the store and, in the main drawing, a picture shape (spid
// 1025), a rectangle without fill (1026) and a text box (1027) whose story is text box 1.
ByteVec drawing_group()
{
    // Instance 1 in 0x1F is the number of store entries; a second picture needs 0x2F here.
    const ByteVec store = record(0x1F, 0xF001, fbse_png());
    const ByteVec dgg = record(0x0F, 0xF000, store);
    // Property 0x0104 picks the store entry counted from 1, so the value 1 means the first
    // picture. Property 0x0004 is the rotation in 16.16 fixed point, hence 90 shifted by 16. Shape
    // 1024 belongs to the group itself and gets no anchor.
    const ByteVec group = record(0x0F, 0xF003,
                                 join({sp({fsp(0, 1024, 0x05)}),
                                       sp({fsp(75, 1025), fopt({{0x0104, 1}})}),
                                       sp({fsp(1, 1026), fopt({{0x01BF, 0x100000}, {0x0004, 90u << 16}})}),
                                       sp({fsp(202, 1027), record(0, 0xF00D, ByteVec(4, 0))})}));
    const ByteVec dg = record(0x0F, 0xF002, join({record(0x10, 0xF008, ByteVec(8, 0)), group}));
    ByteVec out = dgg;
    // This single byte stands between the group data and the drawing and names the drawing's
    // place; 0 is the main document.
    out.push_back(0);
    out.insert(out.end(), dg.begin(), dg.end());
    return out;
}

// All positions come first, then the fixed-size entries, so the loop runs twice. Three anchors
// give 4 * 4 + 3 * 26 = 94 bytes.
ByteVec anchors(const std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint16_t>>& entries)
{
    ByteVec out;
    for (const auto& [cp, spid, flags] : entries)
        put32(out, cp);
    // n entries need n + 1 positions; this one closes the last range.
    put32(out, 100);
    for (const auto& [cp, spid, flags] : entries) {
        ByteVec f(26, 0);
        set32(f, 0, spid);
        set32(f, 4, 0);
        set32(f, 8, 0);
        set32(f, 12, 2880);  // 144 pt wide
        set32(f, 16, 1440);  // 72 pt high
        test::set16(f, 20, flags);
        out.insert(out.end(), f.begin(), f.end());
    }
    return out;
}

TEST(Drawings, AnchoredShapesBecomeFloatingObjects)
{
    test::DocBuilder b;
    // Positions: a is 0, the anchors are 1 and 2, b is 3, the mark is 4. The literal is split
    // because b is a hex digit and would otherwise be read as part of the escape.
    b.text = u"a\x08\x08" u"b\r";
    b.ccp_text = 5;
    std::u16string box = u"inside\r";
    b.text += box;
    b.ccp_txbx = static_cast<std::uint32_t>(box.size());
    b.textbox_cps = {0, static_cast<std::uint32_t>(box.size()), static_cast<std::uint32_t>(box.size()) + 1};
    b.textbox_ids = {1027, 0};
    b.raw_pairs[50] = drawing_group();
    // wr 2 (square) for the picture; wr 3 below the text for the rectangle; the text box at the same CP.
    b.raw_pairs[40] = anchors({{1, 1025, 2 << 5}, {2, 1026, (3 << 5) | 0x4000}, {2, 1027, 0}});
    auto read = read_doc(b.build(), std::nullopt);
    ASSERT_TRUE(read.has_value()) << read.error().message();
    const doc::Paragraph& p = *read->body[0]->paragraph();
    // Two anchor characters yield three objects, since the rectangle and the text box share CP 2.
    EXPECT_EQ(p.text(), "a\uFFFC\uFFFC\uFFFC" "b");
    ASSERT_EQ(p.objects().size(), 3u);

    const auto& image = std::get<doc::InlineObject::Image>(p.objects()[0].value);
    EXPECT_EQ(image.media, "image1.png");
    EXPECT_EQ(image.placement.wrap, doc::WrapKind::Square);
    EXPECT_EQ(image.w, 144.0f);
    EXPECT_EQ(image.h, 72.0f);
    // No property of the shape sets a distance, so this value is the reader's default.
    EXPECT_EQ(image.placement.dist, 9.0f);

    const auto& rect = std::get<doc::InlineObject::Shape>(p.objects()[1].value);
    EXPECT_EQ(rect.kind, doc::ShapeKind::Rectangle);
    EXPECT_FALSE(rect.fill.has_value());
    EXPECT_EQ(rect.stroke, (doc::Rgb{0, 0, 0}));
    EXPECT_EQ(rect.stroke_width, 0.75f);
    EXPECT_EQ(rect.placement.wrap, doc::WrapKind::BehindText);
    // Turned by 90 degrees: the box swaps its sides about its centre.
    EXPECT_EQ(rect.w, 72.0f);
    EXPECT_EQ(rect.h, 144.0f);
    // The unturned box is 144 by 72 at the origin with its centre at (72, 36). Turned, it is 72 by
    // 144, so its corner lies at 72 - 36 = 36 and 36 - 72 = -36.
    EXPECT_EQ(rect.placement.x, 36.0f);
    EXPECT_EQ(rect.placement.y, -36.0f);

    const auto& text_box = std::get<doc::InlineObject::Shape>(p.objects()[2].value);
    EXPECT_EQ(text_box.kind, doc::ShapeKind::TextBox);
    ASSERT_TRUE(text_box.story.has_value());
    const auto& part = read->parts->find(*text_box.story)->second;
    EXPECT_EQ(part.blocks[0]->paragraph()->text(), "inside");
    EXPECT_TRUE(read->media->contains("image1.png"));
}

}
}
