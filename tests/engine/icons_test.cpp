/*
 * Checks the insert.icon command in its two roles. With a string id it draws a library icon and
 * puts it at the caret as a picture; without one it answers with the matching icons and asks the
 * interface to open the icon dialog, leaving the document alone. The tests follow an inserted
 * picture from its size in points through its media entry to decoded pixels, and then through a
 * DOCX write and read. The search behind the listing is also called directly.
 */
#include "engine/cmd/insert/icons.h"

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "docx/read/read_docx.h"
#include "docx/write/write_docx.h"
#include "engine/executor.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "render/picture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace calvera::engine {
namespace {

// The caret stands before "ab", so an inserted icon becomes the object at offset 0, which is where
// picture_at_start looks.
Session text_session()
{
    Session session = session_new(doc::document_from_plain_text("ab"));
    session.selection = selection_caret(doc::body_pos(0, 0));
    return session;
}

// Throws when there is no picture, since a reference has nothing to stand for one; the test then
// fails with that message. The reference is good only while the document keeps the picture.
const doc::InlineObject::Image& picture_at_start(const doc::Document& document)
{
    const doc::Paragraph* paragraph = doc::paragraph_at(document, doc::StoryRef::body(), {0});
    const doc::InlineObject* object = paragraph ? doc::object_at(*paragraph, 0) : nullptr;
    if (!object || !std::holds_alternative<doc::InlineObject::Image>(object->value))
        throw std::runtime_error("no picture at the start");
    return std::get<doc::InlineObject::Image>(object->value);
}

// Counts up until `at` gives null, which marks the end of the list. An answer without "icons"
// gives no ids; each entry that is there must have a string id.
std::vector<std::string> listed_ids(const json::Value& answer)
{
    std::vector<std::string> ids;
    if (const json::Value* icons = answer.get("icons"))
        for (std::size_t i = 0; icons->at(i); ++i)
            ids.emplace_back(*icons->at(i)->get("id")->as_string());
    return ids;
}

TEST(InsertIcon, DrawsTheIconAsAPictureOfItsSize)
{
    struct Case {
        const char* name;
        json::Value params;
        float points;            // the picture's side in the document
        std::uint32_t pixels;    // the side the icon was drawn at
        std::uint8_t red;        // the colour of its ink
    };
    // Pixels follow points at 300 to the inch, held between 64 and 1024. So 72 points give 72 / 72
    // * 300 = 300 and 36 give 150; 4 points would give about 17 and are raised to 64, and 468
    // would give 1950 and are cut to 1024. The size in points has bounds of its own: 1 becomes 4.
    const Case cases[] = {
        {"default size and colour", json::Value::object({{"id", "star"}}), 72, 300, 0},
        {"the smallest size draws at 64 pixels", json::Value::object({{"id", "star"}, {"size", 1}}), 4, 64, 0},
        {"a huge size is kept within the text width, drawn at 1024 pixels",
         json::Value::object({{"id", "star"}, {"size", 1e9}}), 468, 1024, 0},
        {"a size that is no number is 72", json::Value::object({{"id", "star"}, {"size", "big"}}), 72, 300, 0},
        {"a colour, and the id trimmed", json::Value::object({{"id", " star "}, {"size", 36}, {"color", "#FF0000"}}),
         36, 150, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session session = text_session();
        const auto answer = execute(session, "insert.icon", c.params);
        ASSERT_TRUE(answer) << answer.error().message();
        EXPECT_EQ(answer->get("icon")->as_string(), "star");
        const auto& image = picture_at_start(session.document);
        EXPECT_FLOAT_EQ(image.w, c.points);
        EXPECT_FLOAT_EQ(image.h, c.points);
        EXPECT_EQ(image.alt, "Star");
        const auto pixmap = render::decode_pixmap(*session.document.media->find(image.media)->second);
        ASSERT_TRUE(pixmap);
        EXPECT_EQ(pixmap->width, c.pixels);
        EXPECT_EQ(pixmap->height, c.pixels);
        // The star's centre is ink-free; its top point is ink of the asked colour.
        const auto pixel = [&](double gx, double gy) {
            const std::size_t x = std::size_t(gx / 24 * pixmap->width), y = std::size_t(gy / 24 * pixmap->height);
            return &pixmap->data[(y * pixmap->width + x) * 4];
        };
        EXPECT_EQ(pixel(12, 12.5)[3], 0);
        const std::uint8_t* tip = pixel(12, 3.6);
        EXPECT_GT(tip[3], 200);
        // In premultiplied data a full red equals the alpha, not 255, so the expected value is
        // taken from the pixel's own alpha; for black ink it is 0.
        EXPECT_EQ(tip[0], c.red == 255 ? tip[3] : 0);  // premultiplied
        EXPECT_EQ(tip[1], 0);
        // Drawing the icon, storing its media and placing the picture make one undo step, so a
        // single undo must take the picture out.
        EXPECT_EQ(session.undo_stack.size(), 1U);
        EXPECT_EQ(session.undo_stack.back()->label, "Icons");
        ASSERT_TRUE(execute(session, "edit.undo", json::Value::object()));
        EXPECT_TRUE(doc::paragraph_at(session.document, doc::StoryRef::body(), {0})->objects().empty());
    }
}

TEST(InsertIcon, ListsAndSearchesTheLibraryWithoutAnId)
{
    struct Case {
        const char* name;
        json::Value params;
        std::optional<std::vector<std::string>> ids;  // none: only the count is checked
        std::size_t count;
    };
    // These lists are compared whole, so they fix the order of the answer as well as its members.
    const std::vector<std::string> weather = {"sun", "cloud", "rain", "lightning", "moon", "snowflake", "droplet"};
    const std::vector<std::string> arrows = {"arrow-right", "arrow-left", "arrow-up", "arrow-down", "refresh", "swap"};
    // Query words are split at any run of spaces, compared without regard to case, and must all
    // match the same icon: "sun  DAY" leaves only the sun. A category narrows the search further,
    // but one that is not known is ignored instead of giving an empty list.
    const Case cases[] = {
        {"everything", json::Value::object(), std::nullopt, 61},
        {"not an object", json::Value(3), std::nullopt, 61},
        {"a category in any case with spaces", json::Value::object({{"category", "  weather "}}), weather, 7},
        {"an unknown category filters nothing", json::Value::object({{"category", "Food"}}), std::nullopt, 61},
        {"a word of the category name", json::Value::object({{"query", "arrow"}}), arrows, 6},
        {"every word must match", json::Value::object({{"query", "sun  DAY"}}), std::vector<std::string>{"sun"}, 1},
        {"a keyword with a space", json::Value::object({{"query", "new user"}}),
         std::vector<std::string>{"person-add"}, 1},
        {"query within a category", json::Value::object({{"query", "winter"}, {"category", "Nature"}}),
         std::vector<std::string>{"tree"}, 1},
        {"no match", json::Value::object({{"query", "zebra"}}), std::vector<std::string>{}, 0},
        {"an id that is no string lists", json::Value::object({{"id", 5}}), std::nullopt, 61},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session session = text_session();
        const auto answer = execute(session, "insert.icon", c.params);
        ASSERT_TRUE(answer) << answer.error().message();
        const auto ids = listed_ids(*answer);
        EXPECT_EQ(ids.size(), c.count);
        if (c.ids) {
            EXPECT_EQ(ids, *c.ids);
        }
        // Listing queues exactly one request to open the dialog, even when the search finds
        // nothing.
        ASSERT_EQ(session.interface_requests.size(), 1U);
        EXPECT_EQ(session.interface_requests[0].to_compact(), R"({"open":"icons"})");
        EXPECT_TRUE(doc::paragraph_at(session.document, doc::StoryRef::body(), {0})->objects().empty());
    }
    Session session = text_session();
    const auto answer = execute(session, "insert.icon", json::Value::object({{"query", "wifi"}}));
    ASSERT_TRUE(answer);
    // Compares the whole answer, so a new, renamed or reordered key in an icon's entry shows up
    // here.
    EXPECT_EQ(answer->to_compact(),
              R"({"icons":[{"category":"Technology","id":"wifi","keywords":["wifi","signal","network","internet"],)"
              R"("name":"Wireless"}]})");
}

TEST(InsertIcon, RefusesAnUnknownIdAndABadColourLeavingTheDocumentAlone)
{
    struct Case {
        json::Value params;
        const char* message;
    };
    // Ids are compared with case, so "Star" is refused though "star" exists, and a quote in the id
    // is escaped in the message. A colour needs six hexadecimal digits: a colour name and a string
    // of five digits both fail.
    const Case cases[] = {
        {json::Value::object({{"id", "Star"}}),
         R"(bad parameters: no icon "Star" (insert.icon without an id lists them))"},
        {json::Value::object({{"id", "a\"b"}}),
         R"(bad parameters: no icon "a\"b" (insert.icon without an id lists them))"},
        {json::Value::object({{"id", "star"}, {"color", "red"}}), R"(bad parameters: bad color "red": use RRGGBB)"},
        {json::Value::object({{"id", "star"}, {"color", "12345"}}), R"(bad parameters: bad color "12345": use RRGGBB)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Session session = text_session();
        // A full copy taken before the command, so that the comparison below catches a change
        // anywhere in the document, not only at the caret.
        const doc::Document before = session.document;
        const auto answer = execute(session, "insert.icon", c.params);
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error().message(), c.message);
        EXPECT_EQ(session.document, before);
        EXPECT_TRUE(session.undo_stack.empty());
    }
}

TEST(InsertIcon, SearchServesTheDialogInLibraryOrder)
{
    // Here `name` holds the id, such as "info"; the readable title is a different value, as "wifi"
    // and "Wireless" show in the command's answer.
    const auto found = search_icons("help", std::nullopt);
    std::vector<std::string_view> ids;
    for (const auto* icon : found)
        ids.push_back(icon->name);
    EXPECT_EQ(ids, (std::vector<std::string_view>{"info", "question"}));
    EXPECT_TRUE(search_icons("help", render::IconCategory::Transport).empty());
    // An empty query matches every icon, so only the category filters.
    EXPECT_EQ(search_icons("", render::IconCategory::Shapes).size(), 5U);
}

TEST(InsertIcon, TheIconPictureSurvivesADocxRoundTrip)
{
    Session session = text_session();
    // The colour is given without "#" here, while an earlier case has it; the command takes both.
    ASSERT_TRUE(
        execute(session, "insert.icon", json::Value::object({{"id", "heart"}, {"size", 48}, {"color", "C00000"}})));
    const auto& inserted = picture_at_start(session.document);
    const auto bytes = docx::write_docx(session.document);
    ASSERT_TRUE(bytes) << bytes.error().message();
    const auto read = docx::read_docx(*bytes);
    ASSERT_TRUE(read) << read.error().message();
    const auto& image = picture_at_start(*read);
    EXPECT_FLOAT_EQ(image.w, 48);
    EXPECT_FLOAT_EQ(image.h, 48);
    EXPECT_EQ(image.alt, "Heart");
    EXPECT_EQ(image.placement.wrap, doc::WrapKind::Inline);
    // Each picture is looked up by its own document's media id and the bytes are compared, because
    // reading the file may number the media differently.
    EXPECT_EQ(*read->media->find(image.media)->second, *session.document.media->find(inserted.media)->second);
}

}
}
