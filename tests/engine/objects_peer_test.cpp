#include "soffice_peer.h"

#include "base/base64.h"
#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "docx/write/write_docx.h"
#include "engine/cmd/objects/object_refs.h"
#include "engine/executor.h"
#include "engine/io/open_save.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "render/pixmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace calvera::engine {
namespace {

std::string png_base64(std::uint32_t width, std::uint32_t height)
{
    render::Pixmap pixmap;
    pixmap.width = width;
    pixmap.height = height;
    pixmap.data.assign(std::size_t{width} * height * 4, 0xC0);
    return base::base64_encode(render::encode_png(pixmap));
}

struct Placed {
    std::string kind;  // "picture", "shape" or "textBox"
    std::string wrap;
    float w = 0;
    float h = 0;
};

// Objects one per paragraph, each inserted, sized and wrapped by the commands.
Session build(const std::vector<Placed>& objects)
{
    std::string text;
    for (std::size_t i = 0; i < objects.size(); ++i)
        text += (i ? "\n" : "") + std::string("Paragraph of text beside an object, long enough to wrap.");
    Session session = session_new(doc::document_from_plain_text(text));
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const Placed& placed = objects[i];
        const auto block = static_cast<std::uint32_t>(i);
        session.selection = selection_caret(doc::body_pos(block, 0));
        if (placed.kind == "picture")
            EXPECT_TRUE(execute(session, "insert.picture",
                                json::Value::object({{"data", json::Value(png_base64(40, 30))}, {"width", 90}})));
        else if (placed.kind == "shape")
            EXPECT_TRUE(execute(session, "insert.shape", json::Value::object({{"kind", "ellipse"}})));
        else
            EXPECT_TRUE(execute(session, "insert.textBox", json::Value::object({{"text", "boxed"}})));
        session.selection = Selection{doc::body_pos(block, 0), doc::body_pos(block, 3)};
        EXPECT_TRUE(execute(session, "picture.size",
                            json::Value::object({{"width", placed.w}, {"height", placed.h}, {"lockAspect", false}})));
        EXPECT_TRUE(execute(session, "arrange.wrap", json::Value::object({{"wrap", json::Value(placed.wrap)}})));
    }
    return session;
}

// The frames and shapes of a flat ODT in document order, each as its start tag.
std::vector<std::string_view> drawn_objects(std::string_view xml)
{
    std::vector<std::string_view> out;
    const std::size_t body = xml.find("<office:body");
    for (std::size_t at = xml.find('<', body); at != std::string_view::npos; at = xml.find('<', at + 1)) {
        const std::string_view rest = xml.substr(at);
        if (rest.starts_with("<draw:frame ") || rest.starts_with("<draw:custom-shape ")) {
            out.push_back(rest.substr(0, rest.find('>') + 1));
            // A frame's own contents are not objects of their own.
            if (rest.starts_with("<draw:frame ")) {
                const std::size_t close = xml.find("</draw:frame>", at);
                if (close != std::string_view::npos)
                    at = close;
            }
        }
    }
    return out;
}

std::string wrap_of(std::string_view xml, std::string_view start_tag)
{
    if (start_tag.find("text:anchor-type=\"as-char\"") != std::string_view::npos)
        return "inline";
    const auto style = testing::attribute_of(start_tag, 0, "draw:style-name");
    if (!style)
        return "?";
    const std::size_t at = testing::named_element(xml, "style:style", *style);
    if (at == std::string_view::npos)
        return "?";
    const std::string_view element = testing::element_at(xml, at, "style:style");
    const std::size_t props = element.find("<style:graphic-properties");
    if (props == std::string_view::npos)
        return "?";
    const auto wrap = testing::attribute_of(element, props, "style:wrap").value_or("");
    const auto contour = testing::attribute_of(element, props, "style:wrap-contour").value_or("false");
    const auto background = testing::attribute_of(element, props, "style:run-through").value_or("foreground");
    if (wrap == "run-through")
        return background == "background" ? "behindText" : "inFrontOfText";
    if (wrap == "none")
        return "topAndBottom";
    if (contour == "true")
        return testing::attribute_of(element, props, "style:wrap-contour-mode").value_or("") == "outside"
                   ? "tight"
                   : "through";
    return "square";
}

TEST(ObjectsPeer, LibreOfficeSeesEveryObjectWithItsSizeAndWrap)
{
    if (!testing::have_soffice())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    const std::vector<Placed> objects = {
        {"picture", "inline", 90, 60},       {"picture", "square", 120, 80},   {"picture", "tight", 100, 100},
        {"picture", "through", 70, 140},     {"shape", "topAndBottom", 150, 50}, {"shape", "behindText", 200, 90},
        {"textBox", "inFrontOfText", 144, 72},
    };
    Session session = build(objects);
    // A picture turned by 30 degrees and one cropped keep their frames.
    session.selection = Selection{doc::body_pos(1, 0), doc::body_pos(1, 3)};
    ASSERT_TRUE(execute(session, "arrange.rotation", json::Value::object({{"degrees", 30}})));
    session.selection = Selection{doc::body_pos(2, 0), doc::body_pos(2, 3)};
    ASSERT_TRUE(execute(session, "picture.crop", json::Value::object({{"left", 0.1}, {"right", 0.1}})));

    testing::PeerFolder folder("objects");
    ASSERT_TRUE(docx::save_docx(session.document, (folder.path() / "objects.docx").string()).has_value());
    const auto flat = folder.convert("objects.docx", "fodt", "fodt");
    ASSERT_TRUE(flat) << "LibreOffice wrote nothing";
    const auto drawn = drawn_objects(*flat);
    ASSERT_EQ(drawn.size(), objects.size()) << *flat;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        SCOPED_TRACE(std::string(drawn[i]));
        const auto width = testing::odf_points(testing::attribute_of(drawn[i], 0, "svg:width").value_or(""));
        const auto height = testing::odf_points(testing::attribute_of(drawn[i], 0, "svg:height").value_or(""));
        ASSERT_TRUE(width && height);
        EXPECT_NEAR(*width, objects[i].w, 1.0);
        EXPECT_NEAR(*height, objects[i].h, 1.0);
        EXPECT_EQ(wrap_of(*flat, drawn[i]), objects[i].wrap);
    }

    // Our own reading of the file gives the objects back as they were made.
    auto opened = open_document_path((folder.path() / "objects.docx").string());
    ASSERT_TRUE(opened) << opened.error().message();
    Session reread = session_new(std::move(opened->document));
    const auto ours = selection_pane_objects(session);
    const auto theirs = selection_pane_objects(reread);
    ASSERT_EQ(theirs.size(), ours.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(theirs[i].object.kind(), ours[i].object.kind());
        const auto a = *object_size(ours[i].object);
        const auto b = *object_size(theirs[i].object);
        EXPECT_NEAR(a.first, b.first, 0.1);
        EXPECT_NEAR(a.second, b.second, 0.1);
        EXPECT_EQ(placement_of(theirs[i].object)->wrap, placement_of(ours[i].object)->wrap);
        EXPECT_NEAR(placement_of(theirs[i].object)->rot, placement_of(ours[i].object)->rot, 0.01);
    }
}

}
}
