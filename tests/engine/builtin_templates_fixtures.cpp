/*
 * Loads the templates' JSON sources from the checkout, locates the folder the build installs them
 * to, and pulls the text out of a document. The sources give the expected side of a comparison;
 * `body_text` gives the actual side through the executor, while `visible_text` reads the body
 * story directly.
 */
#include "builtin_templates_fixtures.h"

#include "doc/story.h"
#include "engine/executor.h"
#include "json/record_io.h"
#include "json/value.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace calvera::engine {
namespace builtin_templates_fixtures {

namespace fs = std::filesystem;

std::string read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string builtin_folder() { return (fs::path(CALVERA_CLI_PATH).parent_path() / "templates").string(); }

std::vector<Source> sources()
{
    std::vector<Source> out;
    for (const auto& e : fs::directory_iterator(fs::path(CALVERA_SOURCE_DIR) / "data/templates")) {
        if (e.path().extension() != ".json")
            continue;
        // A source that does not parse fails the test here but is skipped, so the others are still
        // collected.
        const auto value = json::read_json<json::Value>(read(e.path()));
        EXPECT_TRUE(value) << e.path();
        if (!value)
            continue;
        Source s;
        s.id = std::string(value->get("template")->get("id")->str());
        for (const auto& st : *value->get("styles")->as_array())
            s.styles.emplace_back(st.get("name")->str());
        // The text is the second element of each entry. Source order is kept, because callers join
        // the texts into a whole body.
        for (const char* language : {"ar", "en"})
            for (const auto& pair : *value->get(language)->as_array())
                s.texts[language].emplace_back((*pair.as_array())[1].str());
        out.push_back(std::move(s));
    }
    // Directory iteration has no fixed order, so sorting makes runs repeatable.
    std::sort(out.begin(), out.end(), [](const Source& a, const Source& b) { return a.id < b.id; });
    return out;
}

std::string body_text(Session& session)
{
    auto got = execute(session, "document.text", json::Value::object());
    EXPECT_TRUE(got);
    return got ? std::string(got->get("text")->str()) : std::string();
}

std::string visible_text(const doc::Document& document)
{
    return doc::story_plain_text(document, doc::StoryRef::body(), doc::PlainTextMode::Visible);
}

}
}
