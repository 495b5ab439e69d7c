// Tests that open the window on a virtual display: the whole program driven through its control
// channel, saving as it quits.

#include "display_driven_fixtures.h"

#include "base/env.h"
#include "control_client.h"
#include "formats/flow/pictures.h"
#include "json/value.h"
#include "render/picture.h"
#include "test_process.h"
#include "ui/system/clipboard.h"
#include "ui/shell/control_dispatch.h"
#include "engine/cmd/file/export.h"
#include "engine/executor.h"
#include "ui/frame/desktop_app.h"
#include "ui/shell/frame_host.h"
#include "ui/state/ui_state.h"
#include "xvfb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <thread>

namespace calvera::ui {
namespace {

using namespace display_driven_fixtures;
using testing::free_port;

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// The plain text LibreOffice reads from a file, with a private profile.
std::optional<std::string> soffice_text(const fs::path& soffice, const fs::path& file, const fs::path& scratch)
{
    const fs::path out = scratch / "soffice-out";
    fs::create_directories(out);
    // LibreOffice runs one instance per profile, so a profile under scratch keeps this conversion
    // from being handed to an office that is already open.
    testing::Child office({soffice.string(), "--headless", "-env:UserInstallation=file://" + (scratch / "profile").string(),
                           "--convert-to", "txt:Text", "--outdir", out.string(), file.string()},
                          testing::current_environment(), scratch.string());
    // A process that did not start or did not end within 120 seconds gives nullopt; after that the
    // output file decides, not the exit status.
    if (!office.started() || !office.wait(std::chrono::seconds(120)))
        return std::nullopt;
    // The converter names its output by the source's stem: closing.docx becomes
    // soffice-out/closing.txt.
    const fs::path text = out / (file.stem().string() + ".txt");
    if (!fs::exists(text))
        return std::nullopt;
    std::string read = testing::read_whole(text.string());
    if (read.starts_with("\xEF\xBB\xBF"))
        read.erase(0, 3);
    // Carriage returns go before the trailing newlines are trimmed, because the loop below stops
    // at any other character: "a\r\n" becomes "a\n", then "a".
    std::erase(read, '\r');
    while (!read.empty() && read.back() == '\n')
        read.pop_back();
    return read;
}

// The program with its file dialogs answered from the environment: the Save As dialog picks a
// path in the test's folder.
class DrivenDesktopSaving : public DrivenDesktop {
protected:
    std::vector<std::pair<std::string, std::string>> more_env() override
    {
        return {{std::string(kScriptedFileDialogsVariable), "path:" + (home / "closing.docx").string()}};
    }

    // Focus comes first so that the text reaches the document. The whole document text is
    // compared, so the document must be empty beforehand.
    void type_words(const std::string& words)
    {
        request("ui.focus");
        request("ui.text", json::Value::object({{"text", words}}));
        const json::Value text = poll_until([&] { return request("document.text"); }, [&](const json::Value& r) {
            return r.get("result") && *r.get("result")->get("text") == json::Value(words);
        });
        ASSERT_EQ(*text.get("result")->get("text"), json::Value(words)) << text.to_compact();
    }
};

// The document has no file yet, so answering "save" leads on to the Save As dialog, which the
// environment answers with closing.docx. The process has to end with status 0 after that.
TEST_F(DrivenDesktopSaving, QuittingSavesThroughTheDialogBeforeTheWindowCloses)
{
    const std::string words = "Words written before closing";
    type_words(words);
    EXPECT_EQ(request("app.quit").get("result")->to_compact(), R"({"pending":"saveChanges"})");
    EXPECT_EQ(request("ui.inspect").get("result")->get("dialog")->to_compact(), R"({"dialog":"saveChanges"})");
    const json::Value saved = request("ui.saveChanges", json::Value::object({{"answer", "save"}}));
    EXPECT_TRUE(saved.get("ok") && *saved.get("ok") == json::Value(true)) << saved.to_compact();
    // Waiting for the exit comes before looking at the file, so the file is read only once nothing
    // is still writing it.
    auto ended = child->wait(std::chrono::seconds(60));
    ASSERT_TRUE(ended) << child->err_so_far();
    EXPECT_EQ(ended->status, 0) << ended->err;
    const fs::path file = home / "closing.docx";
    ASSERT_TRUE(fs::exists(file));
    // The skip stands after the checks of the exit status and the file, so those still count where
    // LibreOffice is not installed.
    const std::optional<std::string> soffice = testing::find_program("soffice");
    if (!soffice)
        GTEST_SKIP() << "no LibreOffice to read the saved file";
    // A failed conversion gives nullopt, which equals no string, so it fails here too.
    EXPECT_EQ(soffice_text(*soffice, file, home), words);
}

TEST_F(DrivenDesktopSaving, CancellingTheQuitKeepsTheProgramAndTheWords)
{
    const std::string words = "Words that must stay";
    type_words(words);
    EXPECT_EQ(request("app.quit").get("result")->to_compact(), R"({"pending":"saveChanges"})");
    EXPECT_EQ(request("ui.saveChanges", json::Value::object({{"answer", "cancel"}})).get("result")->to_compact(),
              R"({"done":false})");
    // An empty result means the time ran out with the process still running, so a passing run
    // spends the full 1.5 seconds here.
    EXPECT_FALSE(child->wait(std::chrono::milliseconds(1500))) << "the program stays";
    EXPECT_EQ(*request("document.text").get("result")->get("text"), json::Value(words));
    // A null dialog shows that the question was closed, not left waiting for another answer.
    EXPECT_EQ(request("ui.inspect").get("result")->get("dialog")->to_compact(), "null");
    EXPECT_FALSE(fs::exists(home / "closing.docx"));
}

}
}
