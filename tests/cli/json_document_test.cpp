// A document in the model's JSON form whose run length is unusable: the message names the kind of
// value wanted as the reader's descriptions do, an unsigned size.

#include "documents.h"

#include "doc/construct.h"
#include "json/value.h"
#include "jsonform/document_json.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace calvera;

TEST(JsonDocument, RunLengthErrorsNameAnUnsignedSize)
{
    // The five letters of "hello" form one run, so the written form holds the length as 5. The
    // search text includes the writer's space after the colon.
    const std::string written = jsonform::write_document_pretty(doc::document_from_plain_text("hello"));
    const std::string needle = "\"len\": 5";
    const auto at = written.find(needle);
    ASSERT_NE(at, std::string::npos) << written;
    struct Case {
        std::string len;
        std::string message;
    };
    // A negative integer has the right type but an unusable value; a fraction or a string is
    // already the wrong type. The two openings keep these apart.
    const Case cases[] = {
        {"-1", "invalid value: integer `-1`, expected usize"},
        {"2.5", "invalid type: floating point `2.5`, expected usize"},
        {"\"5\"", "invalid type: string \"5\", expected usize"},
    };
    std::string folder = ::testing::TempDir() + "cli-json-XXXXXX";
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const std::string path = folder + "/bad.json";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.len);
        // Starting from a fresh copy keeps the offset `at` right for each case, whatever the
        // length of the text put in before.
        std::string text = written;
        text.replace(at, needle.size(), "\"len\": " + c.len);
        const auto read = jsonform::read_document_json(text);
        ASSERT_FALSE(read.has_value());
        EXPECT_NE(read.error().message().find(c.message), std::string::npos) << read.error().message();
        // The changed text is still well-formed JSON, so the refusal has to come from the document
        // reader, whether it starts from text or from a parsed tree.
        const auto tree = json::parse(text);
        ASSERT_TRUE(tree.has_value());
        const auto from_tree = jsonform::read_document_value(*tree);
        ASSERT_FALSE(from_tree.has_value());
        EXPECT_NE(from_tree.error().message().find(c.message), std::string::npos) << from_tree.error().message();

        // The same text goes through a file, to show that the session's failure keeps the reader's
        // message.
        std::ofstream(path, std::ios::binary) << text;
        auto opened = cli::open_document_session(path);
        ASSERT_TRUE(std::holds_alternative<cli::Failure>(opened));
        EXPECT_NE(std::get<cli::Failure>(opened).message.find(c.message), std::string::npos)
            << std::get<cli::Failure>(opened).message;
    }
    // The file goes first, since rmdir removes only an empty folder.
    std::remove(path.c_str());
    ::rmdir(folder.c_str());
}
