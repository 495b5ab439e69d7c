/*
 * Follows exports and PDF printing from the command to the file on disk. A save_answer hook takes
 * the dialog's place: it notes the suggested name and returns a path the test has set, so the file
 * is already written when dispatch_command returns its "pending" reply. Other parts call
 * handle_file_dialog_answer and export_copy_flow directly, to try a changed document and a format
 * that needs an outside encoder.
 */
#include "ui/dialogs/file_dialogs.h"

#include "file_dialogs_fixtures.h"
#include "../support/jbig2_stand_in.h"
#include "ui/state/interface_settings.h"

#include <gtest/gtest.h>

#include <fstream>

namespace calvera::ui {
namespace {

using namespace file_dialogs_fixtures;

// An export or print command that comes without a destination asks for one, suggesting the tab's
// name with the format's extension; the answer runs the export for the document as it was asked.
TEST(FileDialogs, ExportsAskWhereThenWriteTheChosenFormat)
{
    const fs::path dir = fs::temp_directory_path() / ("calvera-export-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    AppState state = blank_state();
    ASSERT_TRUE(engine::execute(state.session, "text.insert", json::Value::object({{"text", "Exported words"}})));
    state.display_name = "Report";
    std::vector<std::string> suggested;
    std::string answer;
    // The hook holds answer by reference, so each case sets the path before it dispatches its
    // command.
    state.file_dialog_hooks->save_answer = [&](std::string_view name) {
        suggested.emplace_back(name);
        return std::optional<std::string>(answer);
    };
    struct Case {
        std::string id;
        json::Value params;
        std::string suggested;
        std::string reply;
        std::string head;  // the written file's first bytes
    };
    // Null parameters, an empty object and a path of blanks all count as having no destination.
    // The last column is the format's signature; a .docx is a zip archive and so starts with "PK".
    const Case cases[] = {
        {"file.exportCopy", json::Value::object(), "Report.docx", R"({"pending":"exportCopy"})", "PK"},
        {"file.exportPdf", json::Value(), "Report.pdf", R"({"pending":"exportPdf"})", "%PDF"},
        {"file.exportPdf", json::Value::object({{"path", "  "}}), "Report.pdf", R"({"pending":"exportPdf"})", "%PDF"},
        {"file.exportPng", json::Value::object(), "Report.png", R"({"pending":"exportPng"})", "\x89PNG"},
        {"file.printPdf", json::Value::object(), "Report.pdf", R"({"pending":"printPdf"})", "%PDF"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id + " " + c.params.to_compact());
        // The number keeps the cases' files apart and the extension is taken from the suggestion:
        // the second case, "Report.pdf", writes to "out1.pdf".
        answer = (dir / ("out" + std::to_string(n++) + "." + c.suggested.substr(c.suggested.rfind('.') + 1))).string();
        suggested.clear();
        const TabResult reply = dispatch_command(state, c.id, c.params);
        ASSERT_TRUE(reply) << reply.error();
        EXPECT_EQ(reply->to_compact(), c.reply);
        EXPECT_EQ(suggested, std::vector<std::string>{c.suggested});
        std::ifstream in(answer, std::ios::binary);
        // Sized to the expected signature and filled with zeros, so a missing or shorter file
        // fails the comparison.
        std::string head(c.head.size(), '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        EXPECT_EQ(head, c.head);
        EXPECT_EQ(state.status_notice, std::optional<std::string>("Exported " + answer));
    }
    EXPECT_EQ(state.session.file_path, std::nullopt) << "an export leaves the document where it was";

    // With a destination the command runs as given.
    const std::string direct = (dir / "direct.pdf").string();
    const TabResult ran = dispatch_command(state, "file.exportPdf", json::Value::object({{"path", direct}}));
    ASSERT_TRUE(ran) << ran.error();
    // Nothing was asked, so the reply has no "pending" entry.
    EXPECT_FALSE(ran->get("pending"));
    EXPECT_TRUE(fs::exists(direct));

    struct Named {
        std::string format;
        std::string suggested;
    };
    for (const Named& c : {Named{"pdf-compact", "Report.pdf"}, Named{"wordml2003", "Report.xml"},
                           Named{"odt", "Report.odt"}, Named{"xml", "Report.xml"}}) {
        SCOPED_TRACE(c.format);
        suggested.clear();
        // The format is part of the file name because two of them share an extension:
        // "named-wordml2003.xml" and "named-xml.xml" would otherwise be one file.
        answer = (dir / ("named-" + c.format + "." + std::string(export_extension(c.format)))).string();
        export_format_by_name(state, c.format);
        EXPECT_EQ(suggested, std::vector<std::string>{c.suggested});
        EXPECT_TRUE(fs::exists(answer));
    }
    std::ifstream word2003(dir / "named-wordml2003.xml");
    const std::string text((std::istreambuf_iterator<char>(word2003)), std::istreambuf_iterator<char>());
    // The root element tells Word 2003 XML from the other format that is also written as .xml.
    EXPECT_NE(text.find("<w:wordDocument "), std::string::npos);

    // A cancel, or another document in the tab or another tab in front, writes nothing.
    const ExportPurpose asked{"pdf", state.workspace.active_tab, state.session.generation};
    EXPECT_EQ(handle_file_dialog_answer(state, asked, std::nullopt)->to_compact(), R"({"cancelled":true})");
    const std::string stale = (dir / "stale.pdf").string();
    // The first purpose differs only in its generation and the second only in its tab, so each
    // check has to refuse by itself.
    for (const ExportPurpose& changed : {ExportPurpose{"pdf", asked.tab, asked.generation + 1},
                                         ExportPurpose{"pdf", asked.tab + 1, asked.generation}}) {
        // Cleared each round, so the notice compared below cannot be left over from the round
        // before.
        state.status_notice.reset();
        EXPECT_EQ(handle_file_dialog_answer(state, changed, stale)->to_compact(), R"({"cancelled":true})");
        EXPECT_EQ(state.status_notice,
                  std::optional<std::string>("The export was cancelled because the active document changed."));
        EXPECT_FALSE(fs::exists(stale));
    }

    // Print to PDF keeps the panel's choices and adds the path.
    const std::string printed = (dir / "printed.pdf").string();
    // The purpose carries the print parameters while the dialog is open, and the path joins them
    // when the answer comes.
    const PrintPdfPurpose print{json::Value::object({{"pages", "1"}})};
    const DialogReply done = handle_file_dialog_answer(state, print, printed);
    ASSERT_TRUE(done) << done.error();
    EXPECT_TRUE(fs::exists(printed));
    EXPECT_EQ(handle_file_dialog_answer(state, print, std::nullopt)->to_compact(), R"({"cancelled":true})");
    fs::remove_all(dir);
}


// The black-and-white copy goes through the encoder the Options name; without one it says so and
// writes nothing.
TEST(FileDialogs, TheBlackAndWhitePdfUsesTheConfiguredEncoder)
{
    if (std::system("command -v python3 >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 runs the stand-in encoder";
    const fs::path dir = fs::temp_directory_path() / ("calvera-bilevel-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    AppState state = blank_state();
    ASSERT_TRUE(engine::execute(state.session, "text.insert", json::Value::object({{"text", "Scanned look"}})));
    const std::string out = (dir / "bw.pdf").string();

    // Runs before any encoder is set. The same call is repeated below with the setting in place,
    // so the setting alone makes the difference.
    const DialogReply refused = export_copy_flow(state, "pdf-bilevel", state.workspace.active_tab,
                                                 state.session.generation, out);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "The JBIG2 encoder is not configured or is unavailable.");
    EXPECT_FALSE(fs::exists(out));

    const fs::path encoder = dir / "encoder";
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before anything runs it.
    std::ofstream(encoder) << calvera::testing::jbig2_stand_in_script("good");
    // Adds the execute permission, which a newly written file does not have.
    fs::permissions(encoder, fs::perms::owner_all);
    set_text_setting(state.ui, kJbig2EncoderKey, encoder.string());
    const DialogReply written = export_copy_flow(state, "pdf-bilevel", state.workspace.active_tab,
                                                 state.session.generation, out);
    ASSERT_TRUE(written) << written.error();
    std::ifstream in(out, std::ios::binary);
    // Eight bytes, the length of "%PDF-1.4".
    std::string head(8, '\0');
    in.read(head.data(), 8);
    EXPECT_EQ(head, "%PDF-1.4");
    EXPECT_EQ(state.status_notice, std::optional<std::string>("Exported " + out));
    fs::remove_all(dir);
}

}
}
