/*
 * Runs the font commands through the executor and checks their results, status messages and
 * refusals. One test feeds them bad or missing parameters. The other takes a renamed font through
 * its whole course: added from base64 data, listed, used in a PDF, removed, and refused when
 * removed again.
 */
#include "engine/cmd/font/font_commands.h"

#include "../fonts/fixtures.h"
#include "../support/temp_folder.h"
#include "base/base64.h"
#include "base/process.h"
#include "caret_fixtures.h"
#include "engine/file_access.h"
#include "fonts/resolve.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace caret_fixtures;

// Gives "ok" on success, so a command that should have failed shows up as a plain mismatch of
// strings.
std::string error_of(Session& session, std::string_view id, const json::Value& params)
{
    auto result = execute(session, id, params);
    return result ? std::string("ok") : result.error().message();
}

TEST(FontCommands, RefusalsAndThePickerRequest)
{
    auto session = session_at(document_of({{"x"}}), body_pos(0, 0));
    EXPECT_EQ(run(session, "font.add"), json::Value::object({{"pending", true}}));
    EXPECT_EQ(session.interface_requests, std::vector<json::Value>{json::Value::object({{"open", "addFont"}})});
    // The url is refused even though a path is given beside it.
    EXPECT_EQ(error_of(session, "font.add", json::Value::object({{"url", "https://x"}, {"path", "/x.ttf"}})),
              R"(adding a font from a link isn't available yet: download the font file and add it with {"path"} or {"data"})");
    EXPECT_EQ(error_of(session, "font.add", json::Value::object({{"data", "not base64!"}})),
              "bad parameters: bad base64 data");
    EXPECT_EQ(error_of(session, "font.add", json::Value::object({{"data", ""}})), "the font file is empty");
    // A name of spaces alone is trimmed to nothing and counts as missing.
    EXPECT_EQ(error_of(session, "font.remove", json::Value::object({{"family", "   "}})),
              "bad parameters: family is required");
    EXPECT_FALSE(run(session, "font.list").get("families")) << "families only when asked";
    EXPECT_EQ(run(session, "font.loadSystem"), json::Value::object({{"pending", true}}));
}

TEST(FontCommands, AnAddedFontIsUsedAndEmbeddedAtOnceAndRemovedAgain)
{
    // Stays in force to the end of the test, so it covers the export into the temporary folder.
    FileAccessScope unrestricted(nullptr);
    testing_support::TempFolder folder;
    // A built-in font under a new family name, so that finding the name later can only be due to
    // the added file.
    const std::vector<std::uint8_t> font = fonts::fixtures::renamed_font(fonts::fixtures::builtin_bytes(0), "Added Face Test");
    auto session = session_at(document_of({{"Words in the added face"}}), body_pos(0, 0));
    const json::Value entry = run(session, "font.add",
                                  json::Value::object({{"data", base::base64_encode(font)}, {"name", "added.ttf"}}));
    EXPECT_EQ(*entry.get("families"), json::Value::array({"Added Face Test"}));
    EXPECT_EQ(session.status_message, "Added Added Face Test");
    EXPECT_EQ(run(session, "font.list").get("fonts")->as_array()->size(), 1u);

    run(session, "select.all");
    run(session, "format.font", json::Value::object({{"name", "Added Face Test"}}));
    run(session, "file.exportPdf", json::Value::object({{"path", folder / "out.pdf"}}));
    base::process::Command pdffonts{"pdffonts", {folder / "out.pdf"}};
    pdffonts.lookup = base::process::Lookup::SearchPath;
    pdffonts.out = base::process::Stdio::pipe();
    auto listed = base::process::run(pdffonts);
    ASSERT_TRUE(listed);
    // PostScript names have no spaces, and an embedded subset may carry a prefix, so this looks
    // for the joined name anywhere in the listing.
    EXPECT_NE(listed->out.find("AddedFaceTest"), std::string::npos) << listed->out;

    // The spaces around the name are trimmed before the lookup, so the family is still found.
    const json::Value removed = run(session, "font.remove", json::Value::object({{"family", " Added Face Test "}}));
    EXPECT_EQ(removed.get("removed")->as_array()->size(), 1u);
    EXPECT_EQ(session.status_message, "Removed Added Face Test");
    EXPECT_TRUE(fonts::resolve_family("Added Face Test", false, false).substituted) << "the text falls back again";
    EXPECT_EQ(error_of(session, "font.remove", json::Value::object({{"family", "Added Face Test"}})),
              "Added Face Test isn't a font you added");
}

}
}
