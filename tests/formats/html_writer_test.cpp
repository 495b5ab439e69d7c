/*
 * Checks what surrounds the written blocks: the head with its metadata, the language, the style
 * sheet and the closing tags. The first test passes a flow document and a language directly, while
 * the second starts from a doc::Document, whose default character properties supply the language.
 * The second changes one document step by step, so its checks depend on their order.
 */
#include "formats/html/html_writer.h"

#include "html_writer_fixtures.h"

#include "doc/construct.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::formats::html {
namespace {

using namespace html_writer_fixtures;

TEST(html_writer, document_frame)
{
    flow::FlowDoc empty;
    EXPECT_EQ(write_html_document(empty, "en"), kHead + kStyleSheet + "</body>\n</html>\n");

    flow::FlowDoc props;
    props.title = "Bread & Butter <\"x\">";
    props.author = "O'Brien";
    props.subject = "S";
    props.keywords = "K";
    props.description = "D";
    // The creation time does not appear in the expected head. The other properties follow in a
    // fixed order: author, description, keywords, subject.
    props.created = "2024-01-01T10:00";
    props.blocks.push_back(para("Hi"));
    EXPECT_EQ(write_html_document(props, "ar\"x"),
              "<!DOCTYPE html>\n<html lang=\"ar&quot;x\">\n<head>\n<meta charset=\"utf-8\">\n"
              "<meta name=\"generator\" content=\"Norvel Calvera\">\n"
              "<title>Bread &amp; Butter &lt;&quot;x&quot;&gt;</title>\n"
              "<meta name=\"author\" content=\"O'Brien\">\n"
              "<meta name=\"description\" content=\"D\">\n"
              "<meta name=\"keywords\" content=\"K\">\n"
              "<meta name=\"subject\" content=\"S\">\n" +
                  kStyleSheet + "<p>Hi</p>\n</body>\n</html>\n");
}

TEST(html_writer, language_comes_from_the_default_character_properties)
{
    doc::Document document = doc::document_from_plain_text("Hi");
    // With no language set, the page falls back to "en", the value that kHead contains.
    document.styles.make_mut().defaultChr.lang.reset();
    EXPECT_EQ(write_html(document), kHead + kStyleSheet + "<p>Hi</p>\n</body>\n</html>\n");
    EXPECT_EQ(write_html_fragment(document), "<meta charset=\"utf-8\"><p>Hi</p>\n");

    document.styles.make_mut().defaultChr.lang = "ar-EG";
    const std::string html = write_html(document);
    EXPECT_TRUE(html.starts_with("<!DOCTYPE html>\n<html lang=\"ar-EG\">\n")) << html;
    // The fragment carries no language.
    EXPECT_EQ(write_html_fragment(document), "<meta charset=\"utf-8\"><p>Hi</p>\n");
    // An empty tag is no language.
    document.styles.make_mut().defaultChr.lang = "";
    EXPECT_TRUE(write_html(document).starts_with("<!DOCTYPE html>\n<html lang=\"en\">\n"));
}

}
}
